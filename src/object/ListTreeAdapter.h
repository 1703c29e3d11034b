// A named list shown as a flat tree: one root (-1) whose children are the list's items in
// list order (item i is entry i), with names left whole. The adapter neither owns nor
// watches the list; it reads it on every call.
#pragma once

#include "object/ListItemSource.h"

class VirtualArray;

class CListTreeAdapter : public CListItemSource {
 public:
  explicit CListTreeAdapter(VirtualArray* list) : m_pList(list) {}

  int32_t GetRoot() override { return -1; }
  int32_t GetParent(int32_t) override { return -1; }
  void GetEntryText(DString& out, int32_t entry) override;
  void GetEntryDisplayText(DString& out, int32_t entry) override;
  int32_t GetChildCount(int32_t entry) override;
  int32_t GetChild(int32_t entry, int32_t index) override;
  VirtualArray* GetList() override { return m_pList; }
  bool IsEntryEnabled(int32_t entry) override;
  bool IsEntrySelectable(int32_t entry) override;

 private:
  bool IsItem(int32_t entry) const;

  VirtualArray* m_pList;
};
