/*
 * Keeps one table of resource lists and runs operations across it, such as loading, building,
 * unloading and saving. Lists enter through RegisterList, whose first call also hooks the registry
 * into the object file name and save handlers; from then on those requests are passed to the lists
 * in registration order until one answers. Entries hold plain list pointers, so a list has to be
 * taken out with ForgetList before it is destroyed.
 */
#include "object/ListRegistry.h"

#include "core/LoadingConsole.h"
#include "core/ObjectFileNames.h"
#include "object/ResourceList.h"

namespace {

bool RegistryFileNameHandler(CObject* object, DString& fileName) {
  return GetListRegistry().GetFilePathOfObject(object, fileName);
}

int32_t RegistrySaveHandler(CObject* object) { return GetListRegistry().SaveObjectInListFile(object); }

void DrawConsoleLine(const DString& text) { GetLoadingMessages().DrawMessage(text.GetText(), true); }

const char* ReferencesPhrase(bool withReferences) {
  return withReferences ? "and the items they reference" : "";
}

}  // namespace

int32_t CListRegistry::RegisterList(const char* listName, const char* folderName, CResourceListBase* list,
                                    uintptr_t tag, uint8_t flag) {
  // The flag is shared by the whole process, so the two handlers are registered once however many
  // lists follow.
  static bool s_HandlerInstalled = false;
  if (!s_HandlerInstalled) {
    s_HandlerInstalled = true;
    RegisterFileNameHandler(&RegistryFileNameHandler);
    RegisterObjectSaveHandler(&RegistrySaveHandler);
  }
  CListRegistryEntry entry;
  entry.m_ListName = listName ? listName : "";
  entry.m_FolderName = folderName ? folderName : "";
  entry.m_pList = list;
  entry.m_Tag = tag;
  entry.m_bUnloadWhenIdle = flag;
  m_Entries.push_back(entry);
  // The index returned is the entry's position at this moment; ForgetList moves later entries
  // down, so with three lists, removing index 0 turns index 2 into 1.
  return static_cast<int32_t>(m_Entries.size()) - 1;
}

void CListRegistry::ForgetList(const CResourceListBase* list) {
  std::erase_if(m_Entries, [list](const CListRegistryEntry& entry) { return entry.m_pList == list; });
}

// The pointer leads into m_Entries and goes stale once a list is registered or forgotten. Use it
// at once, as SetUnloadWhenIdle does.
CListRegistryEntry* CListRegistry::FindEntryForList(const CResourceListBase* list) {
  int32_t index = IndexOfList(list);
  return index < 0 ? nullptr : &m_Entries[static_cast<size_t>(index)];
}

int32_t CListRegistry::IndexOfList(const CResourceListBase* list) const {
  for (size_t i = 0; i < m_Entries.size(); ++i)
    if (m_Entries[i].m_pList == list) return static_cast<int32_t>(i);
  return -1;
}

CResourceListBase* CListRegistry::GetListAt(int32_t index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return m_Entries[static_cast<size_t>(index)].m_pList;
}

// The first list that holds the object wins. Both output indexes are left untouched when the
// answer is false.
bool CListRegistry::FindObject(CObject* object, int32_t& listIndex, int32_t& itemIndex) const {
  for (size_t i = 0; i < m_Entries.size(); ++i) {
    int32_t item = m_Entries[i].m_pList->IndexOfObject(object);
    if (item >= 0) {
      listIndex = static_cast<int32_t>(i);
      itemIndex = item;
      return true;
    }
  }
  return false;
}

bool CListRegistry::GetFilePathOfObject(CObject* object, DString& out) const {
  for (const CListRegistryEntry& entry : m_Entries)
    if (entry.m_pList->GetFilePathOfObject(object, out)) return true;
  return false;
}

int32_t CListRegistry::SaveObjectInListFile(CObject* object) const {
  for (const CListRegistryEntry& entry : m_Entries) {
    const int32_t saved = entry.m_pList->SaveItemInListFile(object);
    // A negative result means this list did not take the object, so the search goes on. Zero or
    // more, whatever it reports, is final and goes back to the caller.
    if (saved >= 0) return saved;
  }
  return -1;
}

void CListRegistry::PointListsAtFolders() {
  // Lists registered with a null or empty folder name keep the source they have.
  for (const CListRegistryEntry& entry : m_Entries)
    if (entry.m_FolderName.IsNotEmpty()) entry.m_pList->SetSource(nullptr, entry.m_FolderName.GetText(), 0);
}

void CListRegistry::ClearAllLoadFlags() {
  for (const CListRegistryEntry& entry : m_Entries) entry.m_pList->ClearLoadFlags();
}

void CListRegistry::DisposeOfAll() {
  // Runs from the last registered list to the first, the reverse of LoadAll and BuildAll.
  for (size_t i = m_Entries.size(); i > 0; --i) {
    CResourceListBase* list = m_Entries[i - 1].m_pList;
    DString line;
    line.Format("Disposing of all items in the \"%s\" list...", m_Entries[i - 1].m_ListName.GetText());
    DrawConsoleLine(line);
    list->UnloadAll();
  }
  DrawConsoleLine("Finished disposing of all items in all lists.");
}

void CListRegistry::LoadAll(bool withReferences) {
  // The size and the entry are read again on each pass, so a list registered while another loads
  // does not break the loop and is itself loaded at the end.
  for (size_t i = 0; i < m_Entries.size(); ++i) {
    DString line;
    line.Format("Loading all items in the \"%s\" list %s", m_Entries[i].m_ListName.GetText(),
                ReferencesPhrase(withReferences));
    DrawConsoleLine(line);
    m_Entries[i].m_pList->LoadAllItems(withReferences);
  }
}

// The lists given as skipA to skipC are passed over without a console line. A null argument skips
// nothing as long as the registered lists are not null.
void CListRegistry::BuildAll(bool withReferences, const CResourceListBase* skipA,
                             const CResourceListBase* skipB, const CResourceListBase* skipC) {
  for (size_t i = 0; i < m_Entries.size(); ++i) {
    CResourceListBase* list = m_Entries[i].m_pList;
    if (list == skipA || list == skipB || list == skipC) continue;
    DString line;
    line.Format("Build all items in the \"%s\" list %s", m_Entries[i].m_ListName.GetText(),
                ReferencesPhrase(withReferences));
    DrawConsoleLine(line);
    list->BuildAllItems(withReferences);
  }
}

// Touches only entries whose flag is non-zero, as set at registration or later by
// SetUnloadWhenIdle; seconds is handed to each such list unchanged.
void CListRegistry::UnloadIdle(float seconds) {
  for (size_t i = 0; i < m_Entries.size(); ++i)
    if (m_Entries[i].m_bUnloadWhenIdle) m_Entries[i].m_pList->UnloadIdleItems(seconds);
}

void CListRegistry::KeepAllLoadedItems() {
  for (const CListRegistryEntry& entry : m_Entries) entry.m_pList->KeepLoadedItems();
}

void CListRegistry::SetUnloadWhenIdle(const CResourceListBase* list, bool on) {
  // A list that is not registered is ignored silently.
  if (CListRegistryEntry* entry = FindEntryForList(list)) entry->m_bUnloadWhenIdle = on ? 1 : 0;
}

// The text belongs to the entry's own string, so it should be used before entries are added or
// removed. GetItemName returns a DString by value instead, and an empty one rather than null for
// an index out of range.
const char* CListRegistry::GetItemNameText(int32_t index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return m_Entries[static_cast<size_t>(index)].m_ListName.GetText();
}

DString CListRegistry::GetItemName(int32_t index) const {
  if (index < 0 || index >= GetCount()) return DString();
  return m_Entries[static_cast<size_t>(index)].m_ListName;
}

CListRegistry& GetListRegistry() {
  // Never destroyed: lists built before it still leave it from their destructors at exit.
  static CListRegistry* s_pRegistry = new CListRegistry;
  return *s_pRegistry;
}
