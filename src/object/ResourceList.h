// Resource lists: the named objects of one class that live as files in one folder.
//
// A list learns the names of its files when its folder is enumerated and creates, reads and
// keeps an object only when somebody asks for that item; items nobody has used for a while
// can be unloaded again. Naming the folder (SetSource) leaves the enumeration pending, and
// the first operation that reads the entries runs it, so start-up touches no directory.
//
// Enumeration lists every file of the list's types below the folder (and, when there are
// none, the "property" files of the matching cache folder), turns each path into an item
// name (relative to the folder, without extension and without one leading '-' of its file
// name: Resources/-Title.Object is the item Title), sorts the names without case and keeps
// the first of names that differ only in case. Lookups are then binary searches; items
// appended later turn the list back to linear search.
//
// An item whose file refers back to the item while it is being read is a data fault that
// ends the program with its own report; so is a file that breaks off or is damaged inside
// its text (the report names the file, the line and what was missing). A file that cannot be
// opened, or holds an object of another class, leaves the item without an object, and the
// next use tries again. A loaded item is saved straight back, bringing the shipped data to
// the current form; lists of files from outside the data load with LoadItemFile instead.
//
// CResourceListBase holds everything that does not depend on the item class; the template
// CResourceList<T> only adds the typed access.
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/DString.h"
#include "object/NamedList.h"
#include "object/Object.h"

class CListFolderTree;
class CFileNameRequest;
class CObject;
class ClassInfo;

struct CListItemLoadStats {
  uint32_t m_LastUseTick = 0;  // millisecond tick of the last use
  uint32_t m_UsesSinceLoad = 0;
  uint32_t m_TotalUses = 0;
  uint32_t m_Loads = 0;
  uint32_t m_Unloads = 0;
  uint32_t m_Reserved = 0;
  uint8_t m_bKeep = 0;
  uint8_t m_bLoadedByLoadAll = 0;
  uint8_t m_bReferencesLoaded = 0;
};

struct CResourceListEntry {
  DString m_Name;  // relative path without extension, '/' between folders
  CObject* m_pObject = nullptr;
  uint8_t m_bLoading = 0;
  CListItemLoadStats m_Stats;
};

class CResourceListBase : public SortableVirtualArray {
 public:
  CResourceListBase(const CResourceListBase&) = delete;
  CResourceListBase& operator=(const CResourceListBase&) = delete;
  ~CResourceListBase() override;

  const char* GetItemNameText(int32_t index) const override;
  DString GetItemName(int32_t index) const override;
  int32_t Find(const DString& name, int32_t hint = -1) const override;
  // Aliases count as well.
  int32_t Find(const char* name, int32_t hint = -1) const override;
  DString GetListName() const override;
  const char* GetFolderName() const override;
  bool HoldsObjects() const override { return true; }
  CObject* GetObjectAt(int32_t index) override { return GetObject(index); }
  ClassInfo* GetItemClass(int32_t index) override;
  bool IsItemLoaded(int32_t index) const override;
  bool IsItemLoading(int32_t index) const override;
  CListFolderTree* GetFolderTree() override;
  void LoadItemAndReferences(int32_t index) override;
  void RemoveAll() override;
  int32_t AddItem(const DString& name) override;
  int32_t AddItem(const char* name) override { return AddItem(DString(name)); }
  CFileNameRequest* CreateFileRequest() override;
  int32_t AddCopyOf(CObject* object, CFileNameRequest* request) override;
  int32_t GetCount() const override;
  bool IsResourceList() const override { return true; }

  virtual CListItemLoadStats* GetItemStats(int32_t index);
  virtual CObject* GetLoadedAt(int32_t index) { return GetObject(index); }
  // Deletes the item's object; the entry stays.
  virtual void UnloadItem(int32_t index);
  virtual void ClearLoadFlags();
  virtual bool IsLoadedByLoadAll(int32_t index);
  virtual bool IsKept(int32_t index);
  virtual void SetKept(int32_t index, bool keep);
  // The class of the list's items.
  virtual ClassInfo* GetItemClassInfo() const = 0;
  // False while the folder is not enumerated or when the list does not hold the object.
  virtual bool GetFilePathOfObject(CObject* object, DString& out);
  // Lists whose items share one file save an item by writing that file: 1 saved, 0 failed; -1
  // for an object that is no item of such a list.
  virtual int32_t SaveItemInListFile(CObject*) { return -1; }
  // -1 while the folder is not enumerated.
  virtual int32_t IndexOfObject(CObject* object);
  virtual bool IsEnumerated() const { return !m_bEnumerationPending; }
  // Names the folder and leaves its enumeration pending; a list name also registers the list.
  virtual void SetSource(const char* listName, const char* folder, uint32_t flags);
  virtual void Register(const char* listName, const char* folderName);

  virtual uint32_t GetAuxiliaryInfo(int32_t, int32_t) { return 0; }
  virtual void LoadItem(int32_t index);
  // LoadItemFile with the save back.
  virtual CObject* CreateObjectFromFile(const char* folder, const char* name, CObject** outObject);
  virtual uintptr_t GetRegistryTag() { return 0; }
  virtual void OnItemEvent(int32_t) {}
  virtual void GetItemFilePath(DString& out, int32_t index);
  virtual bool UsesObjectReferences() { return false; }
  // A further folder (a host path) enumerated after the list's own.
  virtual const char* GetSecondFolder() { return nullptr; }
  virtual uint32_t GetOpenFlags() { return 0; }
  virtual void DeleteAllEntries();

  // folder "A|B" searches A/B and names the items relative to A.
  void EnumerateFolder(const char* folder, uint32_t flags);
  // Loads folder/name + the file extension; null when it cannot be opened or holds an
  // object of another class. A damaged text ends the program with its report. saveBack: a
  // loaded item is saved back to its file.
  CObject* LoadItemFile(const char* folder, const char* name, CObject** outObject, bool saveBack);
  // The item's object, loaded on first use. An index past the end means item 0; an empty
  // list gives null.
  CObject* GetObject(int32_t index);
  int32_t AddWithObject(CObject* object, const DString& name);
  int32_t AddEntry(const DString& name);
  void LoadAll();
  // The first extension of the type list, or "." without types.
  DString GetFileExtension() const;
  int32_t FindIncludingAliases(const char* name, int32_t hint) const;
  // The target must exist: a missing one ends the program through the not-found report.
  void AddAlias(const char* alias, const char* targetName);
  // The name of a request without the list's extension; the object is a copy of the
  // request's object or a new object of its class.
  int32_t AddFromFileRequest(CFileNameRequest* request);

  void KeepLoadedItems();
  void UnloadAll();
  void LoadAllItems(bool withReferences);
  // Loads every item that the data build log does not list yet, and records it there.
  void BuildAllItems(bool withReferences);
  // Unloads what was not used for that long (0 or less: 180 seconds); item 0 and kept
  // items stay.
  void UnloadIdleItems(float seconds);

  const char* GetTypeList() const { return m_pTypeList; }
  // Comma-separated extensions of the items' files; the text must outlive the list.
  void SetTypeList(const char* types) { m_pTypeList = types ? types : ""; }
  const DString& GetSearchFolder() const { return m_SearchFolder; }

 protected:
  CResourceListBase(const char* listName, const char* folderName, const char* typeList);

  // Runs the enumeration that SetSource left pending, through EnumeratePending.
  void RunPendingEnumeration() const;
  // A list whose items come from elsewhere than a folder reads them here.
  virtual void EnumeratePending(const char* folder, uint32_t flags) { EnumerateFolder(folder, flags); }
  CResourceListEntry* EntryAt(int32_t index) const;
  // The entry an index stands for: past the end, item 0; null for an empty list.
  int32_t ResolveIndex(int32_t index) const;
  std::vector<DString> GetExtensions() const;
  void RebuildFolderTree();
  DString GetDisplayName() const;

  struct AliasEntry {
    DString m_Alias;
    int32_t m_Index;
  };
  std::vector<AliasEntry> m_Aliases;

  std::vector<std::unique_ptr<CResourceListEntry>> m_Entries;
  DString m_Folder;
  DString m_SearchFolder;
  const char* m_pListName = nullptr;  // not owned
  std::unique_ptr<CListFolderTree> m_pFolderTree;
  uint8_t m_bEnumerationPending = 0;
  DString m_PendingFolder;
  uint32_t m_PendingFlags = 0;
  const char* m_pTypeList;  // comma-separated types; not owned
};

template <typename T>
class CResourceList : public CResourceListBase {
 public:
  // No name, nothing pending.
  explicit CResourceList(const char* typeList = "Object") : CResourceListBase(nullptr, nullptr, typeList) {}
  // Registers the list under its name.
  CResourceList(const char* listName, const char* folderName, const char* typeList = "Object")
      : CResourceListBase(listName, folderName, typeList) {}

  T* GetAt(int32_t index) { return static_cast<T*>(GetObject(index)); }
  ClassInfo* GetItemClassInfo() const override { return T::SGetClassInfo(); }

  // The generic list of named objects of any class, built on first use without name or
  // folder; the game points it at its folder during start-up.
  static CResourceList<CObject>& GetObjectList() requires std::same_as<T, CObject> {
    static CResourceList<CObject> s_List;
    return s_List;
  }
};

// The one function that lists call as they load each item (the game's loading display);
// null for none.
void SetListLoadingCallback(void (*callback)());
