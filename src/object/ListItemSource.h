// What the toolkit's list and tree boxes read their rows from. Entries are integer ids that
// only the source interprets; the boxes ask for the root, walk children and fetch texts.
#pragma once

#include <cstdint>

#include "core/DString.h"

class VirtualArray;

class CListItemSource {
 public:
  virtual ~CListItemSource() = default;

  virtual int32_t GetRoot() = 0;
  virtual int32_t GetParent(int32_t entry) = 0;
  virtual void GetEntryText(DString& out, int32_t entry) = 0;
  // Base: the entry text.
  virtual void GetEntryDisplayText(DString& out, int32_t entry);
  // Empty for the root; otherwise the parent's full path, a '/' unless the parent is the
  // root, then the entry text.
  virtual void GetFullPath(DString& out, int32_t entry);
  virtual int32_t GetChildCount(int32_t entry) = 0;
  virtual int32_t GetChild(int32_t entry, int32_t index) = 0;
  // The named list shown, when there is one.
  virtual VirtualArray* GetList();
  virtual int32_t Query(int32_t argument);
  virtual bool IsEntryEnabled(int32_t entry);
  virtual bool IsEntrySelectable(int32_t entry);
};
