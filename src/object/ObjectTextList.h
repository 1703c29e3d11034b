// A resource list whose items are the named objects of one object text file, instead of one
// file each in a folder. The file holds entries, each a "Name=" line and the object's text
// with its class line:
//
//   Name=UI/Click Twice
//   CAudioSeriesFromSet
//   {
//   	...
//   }
//
// Naming the file (SetSource with the file as the folder) leaves its reading pending; the
// first use lists the names and where each object starts, and an item's object is read on
// its first use. Items added with their objects (AddWithObject) join the file's; after
// SortAndDropDuplicates the list is in name order and, of items with equal names, the file's
// (then the earlier) stays. Items without an entry in the file are kept loaded. An item is
// saved by writing the whole file again: the file's items, and the saved one, which joins the
// file when it had no entry there.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "object/ResourceList.h"

class CObjectTextListBase : public CResourceListBase {
 public:
  // Lists the file's names and where their objects start; the items already there stay.
  void ReadNames(const char* file);
  void LoadItem(int32_t index) override;
  // Items without an entry in the file have no text to come back from.
  void UnloadItem(int32_t index) override;
  void SortAndDropDuplicates();
  // The file's entries are forgotten with the items.
  void DeleteAllEntries() override;
  // An item's file is the list's file.
  bool GetFilePathOfObject(CObject* object, DString& out) override;
  int32_t SaveItemInListFile(CObject* object) override;
  const DString& GetFileName() const { return m_File; }
  // A file of the name, or none yet: a folder of that name holds no items.
  bool HasListFile() const;

 protected:
  CObjectTextListBase() : CResourceListBase(nullptr, nullptr, "") {}
  void EnumeratePending(const char* file, uint32_t) override { ReadNames(file); }

 private:
  DString m_File;
  std::unordered_map<std::string, uint32_t> m_Starts;  // folded item name -> offset of its class line
};

template <typename T>
class CObjectTextList : public CObjectTextListBase {
 public:
  T* GetAt(int32_t index) { return static_cast<T*>(GetObject(index)); }
  ClassInfo* GetItemClassInfo() const override { return T::SGetClassInfo(); }
};
