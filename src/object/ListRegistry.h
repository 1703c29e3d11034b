// The registry of resource lists: every list that has a name joins it, so the engine can
// act on all lists at once (point them at their folders, load, build, unload, dispose) and
// find, for any object, the list and file that hold it. A list that dies leaves the registry
// (the registry itself lives until the process ends, after every list). The registry is itself
// a named list whose items are the lists, in registration order.
#pragma once

#include <cstdint>
#include <vector>

#include "core/DString.h"
#include "object/NamedList.h"

class CObject;
class CResourceListBase;

struct CListRegistryEntry {
  DString m_ListName;
  DString m_FolderName;                  // may be empty
  CResourceListBase* m_pList = nullptr;  // not owned
  uintptr_t m_Tag = 0;
  uint8_t m_bUnloadWhenIdle = 0;
};

class CListRegistry : public SortableVirtualArray {
 public:
  CListRegistry() = default;
  CListRegistry(const CListRegistry&) = delete;
  CListRegistry& operator=(const CListRegistry&) = delete;

  // The first call also installs the registry's file-name handler. Answers the new index.
  int32_t RegisterList(const char* listName, const char* folderName, CResourceListBase* list, uintptr_t tag,
                       uint8_t flag);
  // Removes every entry of the list; the others keep their order.
  void ForgetList(const CResourceListBase* list);
  // The first entry of the list, or null; valid until the next registration.
  CListRegistryEntry* FindEntryForList(const CResourceListBase* list);
  int32_t IndexOfList(const CResourceListBase* list) const;
  CResourceListBase* GetListAt(int32_t index) const;
  bool FindObject(CObject* object, int32_t& listIndex, int32_t& itemIndex) const;
  bool GetFilePathOfObject(CObject* object, DString& out) const;
  // 1 or 0 when a list that keeps its items in one file saved the object (or failed to), -1
  // when no such list holds it.
  int32_t SaveObjectInListFile(CObject* object) const;

  // Every list with a folder name enumerates that folder on first use.
  void PointListsAtFolders();
  void ClearAllLoadFlags();
  void DisposeOfAll();
  void LoadAll(bool withReferences);
  void BuildAll(bool withReferences, const CResourceListBase* skipA = nullptr,
                const CResourceListBase* skipB = nullptr, const CResourceListBase* skipC = nullptr);
  void UnloadIdle(float seconds);
  void KeepAllLoadedItems();
  void SetUnloadWhenIdle(const CResourceListBase* list, bool on);

  const char* GetItemNameText(int32_t index) const override;
  DString GetItemName(int32_t index) const override;
  int32_t GetCount() const override { return static_cast<int32_t>(m_Entries.size()); }

 private:
  std::vector<CListRegistryEntry> m_Entries;
};

CListRegistry& GetListRegistry();
