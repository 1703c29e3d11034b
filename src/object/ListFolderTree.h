// A named list seen as a tree of folders: item names are relative paths ("Menus/Main/Back"
// is the item Back in the folder Menus/Main), and the tree splits them at '/' so that list
// and tree boxes can browse a large list by folder.
//
// One integer addresses both kinds of entry: a value below the item count of the last
// rebuild is an item index, and folder nodes take the values from that count upwards (the
// root is the first of them). The tree keeps nothing but the last rebuild, so its owner
// calls SetList again after items are added or removed.
#pragma once

#include <cstdint>
#include <vector>

#include "core/DString.h"
#include "object/ListItemSource.h"

class VirtualArray;

struct CListFolderNode {
  DString m_Name;                     // the root holds the list's name
  std::vector<int32_t> m_Subfolders;  // node numbers, in creation order
  std::vector<int32_t> m_Items;       // item indexes, ascending
  int32_t m_Parent = -1;              // node number; -1 for the root
};

class CListFolderTree : public CListItemSource {
 public:
  explicit CListFolderTree(VirtualArray* list);

  void SetList(VirtualArray* list);

  int32_t GetRoot() override;
  int32_t GetParent(int32_t entry) override;
  void GetEntryText(DString& out, int32_t entry) override;
  void GetEntryDisplayText(DString& out, int32_t entry) override;
  int32_t GetChildCount(int32_t entry) override;
  int32_t GetChild(int32_t entry, int32_t index) override;
  bool IsEntryEnabled(int32_t entry) override;
  bool IsEntrySelectable(int32_t entry) override;

  int32_t GetItemCount() const { return m_ItemCount; }
  bool IsItem(int32_t entry) const { return entry >= 0 && entry < m_ItemCount; }
  // The node of a folder entry, or null for an item or an unknown value.
  const CListFolderNode* GetNode(int32_t entry) const;

 private:
  int32_t NodeEntry(int32_t node) const { return m_ItemCount + node; }
  int32_t FindOrCreateFolder(const DString& path);

  VirtualArray* m_pList = nullptr;
  int32_t m_ItemCount = 0;
  std::vector<CListFolderNode> m_Nodes;  // node 0 is the root
  std::vector<int32_t> m_ItemFolders;    // the node of each item
};
