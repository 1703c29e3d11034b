// The base of every list of named items.
//
// VirtualArray owns no items: every list keeps its items its own way and answers a small set
// of virtual operations (count, item name, find by name); the base adds the rest on top of
// them:
// - lookup by name, all comparisons without case: the caller's hint first, then a binary
//   search when the list is sorted or a linear one when not, and as a last resort a match on
//   the file-name part of the names (a sought "Fonts/Title" finds an item "Title");
// - a small process-unique list id, taken on first request and given back when the list
//   dies, so ids stay small and are reused (the message stream names lists by id);
// - the fatal not-found report for a name that a caller must find, and the duplicate-name
//   check.
// The optional operations (loading, folders, item actions, editing) answer fixed defaults
// here; resource lists and editors give them meaning.
#pragma once

#include <cstdint>
#include <string>

#include "core/DString.h"
#include "core/Message.h"

class CObject;
class ClassInfo;
class CListFolderTree;
class CFileNameRequest;

// The file that the object loaders are reading, for messages; "Program.EXE" at start-up.
extern DString LastFileOpened;

class VirtualArray {
 public:
  VirtualArray() = default;
  // A copy is a new list: it takes an id of its own when asked.
  VirtualArray(const VirtualArray&) {}
  VirtualArray& operator=(const VirtualArray&) { return *this; }
  virtual ~VirtualArray();

  virtual const char* GetItemNameText(int32_t index) const = 0;
  virtual DString GetItemName(int32_t index) const = 0;
  virtual void* GetItemTag(int32_t index) const;
  virtual const DString& GetItemDescription(int32_t index) const;
  virtual DString GetItemDisplayName(int32_t index) const;
  virtual void SetItemDescription(int32_t index, const DString& description);
  // Index of the item, or -1. hint: where the caller expects the name, or -1.
  virtual int32_t Find(const DString& name, int32_t hint = -1) const = 0;
  virtual int32_t Find(const char* name, int32_t hint = -1) const = 0;
  // As Find, but a missing name ends the program through the not-found report.
  virtual int32_t FindOrReport(const DString& name, int32_t hint = -1) const;
  virtual int32_t FindOrReport(const char* name, int32_t hint = -1) const;
  virtual DString GetListName() const;
  virtual const char* GetFolderName() const;
  virtual bool HoldsObjects() const;
  virtual CObject* GetObjectAt(int32_t index);
  virtual ClassInfo* GetItemClass(int32_t index);
  virtual CObject* GetItemObject(int32_t index);
  virtual bool IsItemLoaded(int32_t index) const;
  virtual bool IsItemLoading(int32_t index) const;
  virtual CListFolderTree* GetFolderTree();
  virtual void LoadItemAndReferences(int32_t index);
  virtual bool HasItemAction() const;
  virtual const char* GetItemActionName() const;
  virtual void DoItemAction(int32_t index);
  virtual void DoItemActionAlternate(int32_t index);
  virtual void RemoveAll();
  // New index, or -1 when the list cannot add items.
  virtual int32_t AddItem(const DString& name);
  virtual int32_t AddItem(const char* name);
  virtual CFileNameRequest* CreateFileRequest();
  // Whether the list makes new items itself, without a file-name dialog; enabled (true on the
  // way in) may be cleared to show the reference editor's button disabled.
  virtual bool CanCreateNewItem(bool& enabled);
  // The new item's index, or -1.
  virtual int32_t CreateNewItem(int32_t unused);
  // Adds a copy of an object, or of what a file-name request names; new index or -1.
  virtual int32_t AddCopyOf(CObject* object, CFileNameRequest* request);
  virtual int32_t GetExtraCount() const;
  virtual bool IsItemFlagged(int32_t index) const;
  virtual void RemoveAt(int32_t index);
  virtual void Swap(int32_t first, int32_t second);
  virtual int32_t GetCount() const = 0;
  virtual bool IsItemEnabled(int32_t index) const;
  virtual void SetItemEnabled(int32_t index, bool enabled);
  virtual bool IsItemSelectable(int32_t index) const;
  virtual bool IsResourceList() const;
  // Binary searches; the items must be in ascending order of name without case.
  virtual int32_t FindSortedByName(const DString& name, int32_t hint) const;
  virtual int32_t FindSortedByText(const char* name, int32_t hint) const;
  virtual int32_t FindSortedOrFileName(const DString& name, int32_t hint) const;
  virtual int32_t FindSortedOrFileNameText(const char* name, int32_t hint) const;
  // Linear search on the file-name parts (after the last '/' or '\\'); first match wins.
  virtual int32_t FindByFileName(const DString& name) const;
  virtual int32_t FindByFileNameText(const char* name) const;

  // The list id, taken on first request.
  int32_t GetId() const;
  // Ends the program through the duplicate-name report when two items share a file name.
  void CheckForDuplicateNames() const;
  // Tells the message handlers that an item was added; true when one took the message.
  bool NotifyItemAdded(int32_t index);

  // Hinted linear search by name, then the file-name fallback.
  int32_t FindLinear(const DString& name, int32_t hint) const;

 protected:
  mutable int32_t m_Id = -1;
};

// The file that the object loaders are reading, as the fatal reports quote it.
DString GetLastFileOpenedForReports();

// Appends a report text with its "%s" replaced by a, then b ("%%" gives '%'). Nothing else is
// interpreted, so translated texts cannot smuggle in other conversions.
void AppendReportText(std::string& out, const char* format, const char* a, const char* b = nullptr);

// Id of the broadcast message type that NotifyItemAdded sends.
int32_t GetItemAddedMessageType();

// How many returned list ids wait to be taken again: the ids' tests start from none.
int32_t CountReturnedListIdsForTest();

class CItemAddedToVirtualArrayMessage : public CMessage {
 public:
  CItemAddedToVirtualArrayMessage(VirtualArray* list, int32_t index);
  VirtualArray* m_pList;
  int32_t m_Index;
};

// A list whose owner may declare its items sorted: lookups are then binary searches.
class SortableVirtualArray : public VirtualArray {
 public:
  using VirtualArray::Find;
  int32_t Find(const DString& name, int32_t hint = -1) const override;
  int32_t Find(const char* name, int32_t hint = -1) const override;

  bool IsSorted() const { return m_bSorted != 0; }
  // Set only while the items are in ascending order of name without case.
  void SetSorted(bool sorted) { m_bSorted = sorted ? 1 : 0; }

 protected:
  uint8_t m_bSorted = 0;
};
