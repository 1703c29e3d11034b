/*
 * Implements a list of named items that stand for files in a folder, with each object created only
 * when it is first asked for. SetSource just notes the folder; the first access that needs the
 * entries runs the pending enumeration, and EnumerateFolder turns the paths it finds into sorted
 * relative names without extension. GetObject then loads an item through LoadItem and LoadItemFile
 * and stamps its use, which UnloadIdleItems later reads to free objects while their entries stay.
 * The list owns the objects and deletes them itself. Indexes are positions in the entry array, so
 * they hold only until entries are sorted or removed.
 */
#include "object/ResourceList.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "core/CharRoutines.h"
#include "core/FatalError.h"
#include "core/FileEnumeration.h"
#include "core/FileUtils.h"
#include "core/Hooks.h"
#include "core/LoadingConsole.h"
#include "core/ObjectFileNames.h"
#include "object/ClassInfo.h"
#include "object/DataBuildLog.h"
#include "object/FileNameRequest.h"
#include "object/ListFolderTree.h"
#include "object/ListRegistry.h"
#include "object/ObjectSaveLoad.h"
#include "object/ObjectText.h"
#include "port/Clock.h"

namespace {
void (*g_ListLoadingCallback)() = nullptr;
}  // namespace

void SetListLoadingCallback(void (*callback)()) {
  // LoadItem calls this after each load attempt, failed ones included; null switches it off.
  g_ListLoadingCallback = callback;
  NoteHookInstalled("SetListLoadingCallback", callback != nullptr);
}

namespace {

// Orders without regard to case, so "Tree" and "tree" are one key in the set.
struct NoCaseLess {
  bool operator()(const std::string& a, const std::string& b) const {
    return CompareNoCaseText(a.c_str(), b.c_str()) < 0;
  }
};

// Receives enumerated paths as new entries; a path seen once (in any case) is not taken
// again, so a file both on disk and in an archive gives one entry.
class CEntryCollector : public CFileNameSet {
 public:
  explicit CEntryCollector(CResourceListBase& list) : m_List(list) {}
  uint32_t Count() override { return static_cast<uint32_t>(m_Seen.size()); }
  void Add(const char* name, const CFileInformation&) override {
    m_Seen.insert(name);
    // The path goes in whole as the item name; EnumerateFolder cuts it down to a relative name
    // once the collecting is done.
    m_List.AddEntry(DString(name));
  }
  bool Contains(const char* name) override { return m_Seen.count(name) != 0; }

 private:
  CResourceListBase& m_List;
  std::set<std::string, NoCaseLess> m_Seen;
};

bool EndsWithNoCase(const DString& text, const DString& suffix) {
  uint32_t length = text.GetLength();
  uint32_t suffixLength = suffix.GetLength();
  // An empty suffix counts as no match, and the length test keeps the subtraction below from
  // wrapping under zero.
  if (suffixLength == 0 || suffixLength > length) return false;
  return text.MidFrom(length - suffixLength).CompareNoCase(suffix) == 0;
}

bool StartsWithNoCase(const DString& text, const DString& prefix) {
  uint32_t prefixLength = prefix.GetLength();
  return prefixLength <= text.GetLength() && text.CompareNoCaseN(prefix, prefixLength) == 0;
}

void StripSuffixNoCase(DString& text, const DString& suffix) {
  if (EndsWithNoCase(text, suffix)) text = text.Left(text.GetLength() - suffix.GetLength());
}

// A shipped item whose text breaks off or is damaged: the data cannot be used as it stands.
[[noreturn]] void ReportDamagedItemFile(const DString& path, const STextReadFailure& failure) {
  std::string text = "The file \"";
  text += path.GetText();
  text += "\" is damaged: at line " + std::to_string(failure.m_Line) + " " + failure.m_What + ".";
  text += "\n\nRestore the file from the game's installation, or mend it where the line says.";
  ExitWithFatalDataError("Fatal Error", text.c_str());
}

bool IsPathItselfName(const DString& name) {
  uint16_t first = name.GetAt(0);
  return first == '.' || first == '/' || first == '\\';
}

// Index of the last '/' or '\', or -1.
int32_t LastSeparator(const DString& path) {
  // i stays one above the character looked at, so the unsigned counter can stop at 0. For "a/b"
  // the match comes at i = 2 and gives 1.
  for (uint32_t i = path.GetLength(); i > 0; --i) {
    uint16_t c = path[i - 1];
    if (c == '/' || c == '\\') return static_cast<int32_t>(i - 1);
  }
  return -1;
}

// folder + '/' + rest; an empty folder adds no separator, so the result stays relative.
DString JoinPath(const DString& folder, const DString& rest) {
  if (folder.IsEmpty()) return rest;
  DString path = folder;
  path.AppendChar('/');
  path.AppendString(rest);
  return path;
}

// folder/name + extension, or the same with a '-' before the name when only that file
// exists: enumeration drops that '-' from item names, and the file must still be found.
DString ItemFilePath(const DString& folder, const DString& name, const DString& extension) {
  DString fileName = name;
  fileName.AppendString(extension);
  DString path = JoinPath(folder, fileName);
  // The plain name wins over the dashed one, and for both of them the disk and the archives are
  // asked.
  if (PathExists(path.GetText(), 0) || FileExistsInArchives(path.GetText(), 0)) return path;
  DString dashed("-");
  dashed.AppendString(fileName);
  DString dashedPath = JoinPath(folder, dashed);
  if (PathExists(dashedPath.GetText(), 0) || FileExistsInArchives(dashedPath.GetText(), 0)) return dashedPath;
  // Neither file exists, as for a new item about to be saved: it gets the name without the dash.
  return path;
}

// Takes the extension without its dot, which is why callers cut it off with MidFrom(1).
void EnumerateExtension(CFileNameSet& target, const DString& folder, const DString& extension,
                        uint32_t flags) {
  DString filterFolder = folder;
  if (filterFolder.IsNotEmpty()) filterFolder.AppendChar('/');
  CFileTypeFilter filter;
  filter.InitForExtension(filterFolder.GetText(), extension.GetText());
  filter.SetFlags(1);
  EnumerateFiles(target, filter, flags);
}

}  // namespace

CResourceListBase::CResourceListBase(const char* listName, const char* folderName, const char* typeList)
    : m_pTypeList(typeList ? typeList : "") {
  // A list built without a name stays out of the registry until SetSource or Register gives it
  // one.
  if (listName) Register(listName, folderName);
}

CResourceListBase::~CResourceListBase() {
  // Leaves the registry before the objects go, so nothing can look up a list that is half torn
  // down.
  GetListRegistry().ForgetList(this);
  DeleteAllEntries();
}

void CResourceListBase::RunPendingEnumeration() const {
  if (!m_bEnumerationPending) return;
  // Entries are read through const operations; enumerating is what gives them.
  CResourceListBase* self = const_cast<CResourceListBase*>(this);
  // Cleared before the call, because anything in the enumeration that reads entries comes back to
  // this function and would otherwise start it again.
  self->m_bEnumerationPending = 0;
  // A copy of its own keeps the text valid during the call even if SetSource replaces
  // m_PendingFolder meanwhile.
  DString folder = m_PendingFolder;
  self->EnumeratePending(folder.GetText(), m_PendingFlags);
}

// Gives null for an index out of range, unlike ResolveIndex, which falls back to the first item.
// The pointer survives growth of the array, since the array holds pointers to the entries, but not
// removal of the entry.
CResourceListEntry* CResourceListBase::EntryAt(int32_t index) const {
  RunPendingEnumeration();
  if (index < 0 || static_cast<size_t>(index) >= m_Entries.size()) return nullptr;
  return m_Entries[static_cast<size_t>(index)].get();
}

int32_t CResourceListBase::ResolveIndex(int32_t index) const {
  int32_t count = GetCount();
  if (count <= 0) return -1;
  // The cast turns a negative index into a huge one, so one comparison catches both ends. With 5
  // items, 3 stays 3, while 7 and -1 both become 0; only an empty list gives -1.
  return static_cast<uint32_t>(index) >= static_cast<uint32_t>(count) ? 0 : index;
}

// Splits the comma-separated type list and puts a dot before each part, skipping empty parts:
// "a,,b" gives ".a" and ".b".
std::vector<DString> CResourceListBase::GetExtensions() const {
  std::vector<DString> extensions;
  const char* p = m_pTypeList;
  while (*p) {
    const char* end = p;
    while (*end && *end != ',') ++end;
    if (end > p) {
      DString extension(".");
      extension.AppendTextN(p, static_cast<uint32_t>(end - p));
      extensions.push_back(extension);
    }
    // Steps over a comma but stays on the terminator, which ends the outer loop.
    p = *end ? end + 1 : end;
  }
  return extensions;
}

// The first type listed is the one used to build item file paths. With no types the result is a
// lone ".", which CreateFileRequest recognises by its length.
DString CResourceListBase::GetFileExtension() const {
  std::vector<DString> extensions = GetExtensions();
  return extensions.empty() ? DString(".") : extensions.front();
}

DString CResourceListBase::GetDisplayName() const {
  if (m_pListName) return DString(m_pListName);
  // A list that was given no name of its own may still be known to the registry under one.
  CListRegistryEntry* entry = GetListRegistry().FindEntryForList(this);
  return entry ? entry->m_ListName : DString();
}

// The text belongs to the entry, so it must not be used after the entry is renamed or removed. A
// bad index gives null here, where GetItemName gives an empty string.
const char* CResourceListBase::GetItemNameText(int32_t index) const {
  CResourceListEntry* entry = EntryAt(index);
  return entry ? entry->m_Name.GetText() : nullptr;
}

DString CResourceListBase::GetItemName(int32_t index) const {
  CResourceListEntry* entry = EntryAt(index);
  return entry ? entry->m_Name : DString();
}

int32_t CResourceListBase::GetCount() const {
  RunPendingEnumeration();
  return static_cast<int32_t>(m_Entries.size());
}

// Looks at the real item names only; the overload for plain text also tries the aliases.
int32_t CResourceListBase::Find(const DString& name, int32_t hint) const {
  RunPendingEnumeration();
  return SortableVirtualArray::Find(name, hint);
}

int32_t CResourceListBase::Find(const char* name, int32_t hint) const {
  return FindIncludingAliases(name, hint);
}

int32_t CResourceListBase::FindIncludingAliases(const char* name, int32_t hint) const {
  RunPendingEnumeration();
  // Real names come first, so an alias equal to an item's name never hides that item.
  int32_t index = SortableVirtualArray::Find(name, hint);
  if (index >= 0) return index;
  for (const AliasEntry& alias : m_Aliases)
    if (alias.m_Alias.CompareNoCaseToText(name ? name : "") == 0) return alias.m_Index;
  return -1;
}

// Stores the target's index as found now, not its name, so the alias holds only as long as the
// target keeps its position.
void CResourceListBase::AddAlias(const char* alias, const char* targetName) {
  int32_t index = FindOrReport(targetName);
  m_Aliases.push_back(AliasEntry{DString(alias), index});
}

DString CResourceListBase::GetListName() const { return DString(m_pListName ? m_pListName : ""); }

const char* CResourceListBase::GetFolderName() const {
  // m_Folder is filled in by the enumeration, so a pending one has to run before it is read.
  RunPendingEnumeration();
  return m_Folder.GetText();
}

// Loads the item if needed, because the class is read from the object itself.
ClassInfo* CResourceListBase::GetItemClass(int32_t index) {
  CObject* object = GetObject(index);
  return object ? object->GetClassInfo() : nullptr;
}

bool CResourceListBase::IsItemLoaded(int32_t index) const {
  CResourceListEntry* entry = EntryAt(index);
  return entry && entry->m_pObject;
}

bool CResourceListBase::IsItemLoading(int32_t index) const {
  CResourceListEntry* entry = EntryAt(index);
  return entry && entry->m_bLoading;
}

CListFolderTree* CResourceListBase::GetFolderTree() {
  RunPendingEnumeration();
  return m_pFolderTree.get();
}

void CResourceListBase::LoadItemAndReferences(int32_t index) {
  int32_t resolved = ResolveIndex(index);
  if (resolved < 0) return;
  EntryAt(resolved)->m_Stats.m_bLoadedByLoadAll = 1;
  CObject* object = GetObject(resolved);
  // Looked up again, since loading may have changed the entries.
  CResourceListEntry* entry = EntryAt(resolved);
  if (!entry || entry->m_Stats.m_bReferencesLoaded) return;
  // Set before the visit, so references that lead back to this item stop at the check above
  // instead of going round for ever.
  entry->m_Stats.m_bReferencesLoaded = 1;
  if (object) object->VisitProperties();
}

void CResourceListBase::RemoveAll() {
  RunPendingEnumeration();
  DeleteAllEntries();
  RebuildFolderTree();
}

void CResourceListBase::DeleteAllEntries() {
  while (!m_Entries.empty()) {
    // The entry leaves the array before its object is deleted, so a destructor that searches the
    // list does not meet the dying object.
    std::unique_ptr<CResourceListEntry> entry = std::move(m_Entries.back());
    m_Entries.pop_back();
    delete entry->m_pObject;
  }
}

CListItemLoadStats* CResourceListBase::GetItemStats(int32_t index) {
  CResourceListEntry* entry = EntryAt(index);
  return entry ? &entry->m_Stats : nullptr;
}

// Frees the object but keeps the entry, so indexes stay valid and the next GetObject loads it
// afresh. The keep mark is lost as well, while the load and use totals remain.
void CResourceListBase::UnloadItem(int32_t index) {
  CResourceListEntry* entry = EntryAt(index);
  if (!entry) return;
  CObject* object = entry->m_pObject;
  // Cleared before the delete, so IndexOfObject can no longer find the object while its destructor
  // runs.
  entry->m_pObject = nullptr;
  entry->m_bLoading = 0;
  delete object;
  entry->m_Stats.m_bKeep = 0;
  entry->m_Stats.m_bLoadedByLoadAll = 0;
  entry->m_Stats.m_bReferencesLoaded = 0;
  ++entry->m_Stats.m_Unloads;
}

// Goes through the entries directly, so a list still waiting for its enumeration is not made to
// run it.
void CResourceListBase::ClearLoadFlags() {
  for (auto& entry : m_Entries) {
    entry->m_Stats.m_bLoadedByLoadAll = 0;
    entry->m_Stats.m_bReferencesLoaded = 0;
  }
}

bool CResourceListBase::IsLoadedByLoadAll(int32_t index) {
  CResourceListEntry* entry = EntryAt(index);
  return entry && entry->m_Stats.m_bLoadedByLoadAll;
}

bool CResourceListBase::IsKept(int32_t index) {
  CResourceListEntry* entry = EntryAt(index);
  return entry && entry->m_Stats.m_bKeep;
}

void CResourceListBase::SetKept(int32_t index, bool keep) {
  if (CResourceListEntry* entry = EntryAt(index)) entry->m_Stats.m_bKeep = keep ? 1 : 0;
}

bool CResourceListBase::GetFilePathOfObject(CObject* object, DString& out) {
  int32_t index = IndexOfObject(object);
  if (index < 0) return false;
  GetItemFilePath(out, index);
  return true;
}

int32_t CResourceListBase::IndexOfObject(CObject* object) {
  // Returns without starting a pending enumeration, which would only bring in entries with no
  // objects to match.
  if (m_bEnumerationPending || !object) return -1;
  for (size_t i = 0; i < m_Entries.size(); ++i)
    if (m_Entries[i]->m_pObject == object) return static_cast<int32_t>(i);
  return -1;
}

// Only records the folder and flags; files are looked up at the first access that needs the
// entries. A null list name leaves the name and registration as they are.
void CResourceListBase::SetSource(const char* listName, const char* folder, uint32_t flags) {
  m_PendingFolder = folder ? folder : "";
  m_PendingFlags = flags;
  m_bEnumerationPending = 1;
  if (listName) {
    m_pListName = listName;
    GetListRegistry().RegisterList(listName, nullptr, this, GetRegistryTag(), 0);
  }
}

void CResourceListBase::Register(const char* listName, const char* folderName) {
  m_pListName = listName;
  GetListRegistry().RegisterList(listName, folderName, this, GetRegistryTag(), 0);
}

// Replaces all entries with the files found now, deleting the objects of the old ones, so object
// pointers and indexes taken earlier are no longer valid.
void CResourceListBase::EnumerateFolder(const char* folder, uint32_t flags) {
  m_bEnumerationPending = 0;
  DString message("Enumerating ");
  message.AppendString(GetDisplayName());
  message.AppendText("...");
  GetLoadingMessages().DrawMessage(message.GetText(), true);

  std::vector<DString> extensions = GetExtensions();
  std::vector<DString> suffixes = extensions;

  DeleteAllEntries();
  m_Folder = folder ? folder : "";
  m_SearchFolder = m_Folder;
  // A '|' splits the folder into the part names are relative to and the part searched. "data|maps"
  // searches "data/maps" but leaves m_Folder as "data", so "data/maps/one" is named "maps/one".
  // Without it the two folders are the same.
  int32_t bar = m_Folder.FindChar('|');
  if (bar >= 0) {
    DString before = m_Folder.Left(static_cast<uint32_t>(bar));
    m_SearchFolder = JoinPath(before, m_Folder.MidFrom(static_cast<uint32_t>(bar) + 1));
    m_Folder = before;
  }

  CEntryCollector collector(*this);
  for (const DString& extension : extensions)
    EnumerateExtension(collector, m_SearchFolder, extension.MidFrom(1), flags);

  DString prefix = m_Folder;
  prefix.AppendChar('/');
  // When the folder yields nothing, the same folder below the cache folder is searched for
  // "property" files. Prefix and suffixes change along with it, so the items get the same names as
  // they would from the real files.
  if (m_Entries.empty()) {
    DString cacheSuffix;
    cacheSuffix.Format(".%s", "property");
    suffixes.push_back(cacheSuffix);
    DString cacheFolder(GetCacheFolderName());
    prefix = JoinPath(cacheFolder, m_Folder);
    prefix.AppendChar('/');
    EnumerateExtension(collector, JoinPath(cacheFolder, m_SearchFolder), DString("property"), flags);
  }

  for (auto& entry : m_Entries) {
    DString& name = entry->m_Name;
    // With folder "data" and type "obj", "data/sub/-tree.obj" becomes "sub/-tree" here and in the
    // next step, and finally "sub/tree".
    if (StartsWithNoCase(name, prefix)) name = name.MidFrom(prefix.GetLength());
    for (const DString& suffix : suffixes) StripSuffixNoCase(name, suffix);
    int32_t separator = LastSeparator(name);
    uint32_t fileStart = static_cast<uint32_t>(separator + 1);
    // Only a dash at the start of the file name goes, not one on a folder. ItemFilePath tries the
    // dashed file again when the plain one does not exist.
    if (name.GetAt(fileStart) == '-') name.Delete(fileStart, 1);
  }

  if (const char* second = GetSecondFolder()) {
    // Marks where the second folder's entries begin. They lose only their extension and keep their
    // path, so the cleanup above must not have touched them.
    size_t before = m_Entries.size();
    for (const DString& extension : extensions)
      EnumerateExtension(collector, DString(second), extension.MidFrom(1), flags + 32);
    for (size_t i = before; i < m_Entries.size(); ++i)
      for (const DString& extension : extensions) StripSuffixNoCase(m_Entries[i]->m_Name, extension);
  }

  if (m_Entries.size() >= 2) {
    // The stable sort leaves equal names in the order they were found, so the removal below keeps
    // the first one: an earlier extension wins over a later one.
    std::stable_sort(m_Entries.begin(), m_Entries.end(),
                     [](const auto& a, const auto& b) { return a->m_Name.CompareNoCase(b->m_Name) < 0; });
  }
  m_bSorted = 1;
  // Runs from the back, so erasing an entry does not shift the pairs still to be compared. Each
  // entry equal to the one before it goes.
  for (size_t i = m_Entries.size(); i > 1; --i) {
    if (m_Entries[i - 1]->m_Name.CompareNoCase(m_Entries[i - 2]->m_Name) == 0) {
      delete m_Entries[i - 1]->m_pObject;
      m_Entries.erase(m_Entries.begin() + static_cast<std::ptrdiff_t>(i - 1));
    }
  }
  // Comes last, when names and order are final.
  RebuildFolderTree();
}

void CResourceListBase::RebuildFolderTree() {
  if (!m_pFolderTree)
    m_pFolderTree = std::make_unique<CListFolderTree>(this);
  else
    m_pFolderTree->SetList(this);
}

// An index out of range gives the first item, and an empty list gives null. The result is also
// null when the load fails; the entry then stays unloaded and the next call tries again.
CObject* CResourceListBase::GetObject(int32_t index) {
  int32_t resolved = ResolveIndex(index);
  if (resolved < 0) return nullptr;
  CResourceListEntry* entry = EntryAt(resolved);
  // The mark is still set only if loading this item led back to it, for example when its file
  // needs a second item whose file needs the first. Going on would recurse without end.
  if (entry->m_bLoading) {
    DString text("Got stuck in an infinite loop while trying to load \"");
    text.AppendString(entry->m_Name);
    text.AppendText(
        "\".  This is usually caused by that file refering to itself.  The actions in this file need to be "
        "re-scripted to go through a canned object or relay or some other indirect method");
    ExitWithFatalDataError("Fatal Error", text.GetText());
  }
  if (!entry->m_pObject) {
    LoadItem(resolved);
    // Loading can change the entries (a nested enumeration); look the item up again.
    entry = EntryAt(resolved);
    if (!entry) return nullptr;
  }
  // UnloadIdleItems measures idle time from this tick, so each access through here puts off the
  // unloading.
  entry->m_Stats.m_LastUseTick = port::PortTickCount();
  ++entry->m_Stats.m_UsesSinceLoad;
  ++entry->m_Stats.m_TotalUses;
  return entry->m_pObject;
}

// Does nothing for an item that is loaded or being loaded, so it can be called without checking
// first.
void CResourceListBase::LoadItem(int32_t index) {
  CResourceListEntry* entry = EntryAt(index);
  if (!entry || entry->m_pObject || entry->m_bLoading) return;
  entry->m_bLoading = 1;
  // A name that starts with a dot or a separator is a path already and is not put below the list's
  // folder.
  DString path = IsPathItselfName(entry->m_Name) ? entry->m_Name : JoinPath(m_Folder, entry->m_Name);
  // The name may hold subfolders, so the joined path is split afresh: "data" and "sub/tree" become
  // folder "data/sub" and name "tree".
  int32_t separator = LastSeparator(path);
  DString folder = separator < 0 ? DString() : path.Left(static_cast<uint32_t>(separator));
  DString name = path.MidFrom(static_cast<uint32_t>(separator + 1));
  CObject* object = CreateObjectFromFile(folder.GetText(), name.GetText(), &entry->m_pObject);
  // The returned value decides what the entry holds, whatever was put in the slot during the load;
  // a failed load leaves null.
  entry->m_pObject = object;
  entry->m_bLoading = 0;
  ++entry->m_Stats.m_Loads;
  // Starts again for the new object; GetObject then counts the access that caused the load as the
  // first use.
  entry->m_Stats.m_UsesSinceLoad = 0;
  if (g_ListLoadingCallback) g_ListLoadingCallback();
}

CObject* CResourceListBase::CreateObjectFromFile(const char* folder, const char* name, CObject** outObject) {
  // Asks for the file to be written back after a successful load; a caller that must leave it
  // untouched passes false to LoadItemFile.
  return LoadItemFile(folder, name, outObject, true);
}

CObject* CResourceListBase::LoadItemFile(const char* folder, const char* name, CObject** outObject,
                                         bool saveBack) {
  DString path = ItemFilePath(DString(folder), DString(name), GetFileExtension());
  // Forgets any earlier failure, so the one read below can only come from this load.
  ClearTextReadFailure();
  CObject* object = LoadObjectFromFile(path, GetOpenFlags(), false, outObject, UsesObjectReferences());
  if (!object) {
    const STextReadFailure& failure = GetTextReadFailure();
    // Damaged text ends the program with a message naming the line, while a load that fails with
    // no text error recorded just gives null.
    if (!failure.m_What.empty()) ReportDamagedItemFile(path, failure);
    return nullptr;
  }
  // A file of another class is no item of this list: its object would be used as the
  // list's class, and its file is not this list's to rewrite.
  if (!object->IsKindOf(GetItemClassInfo())) {
    // The slot may already hold the object, so it is cleared before the delete to leave no
    // dangling pointer.
    if (outObject) *outObject = nullptr;
    delete object;
    return nullptr;
  }
  if (saveBack) object->SaveToFile(path, 0);
  return object;
}

// Works from the name alone and loads nothing. A name that is a path itself only gets the
// extension, without the search for a dashed file.
void CResourceListBase::GetItemFilePath(DString& out, int32_t index) {
  DString name = GetItemName(index);
  if (IsPathItselfName(name)) {
    out = name;
    out.AppendString(GetFileExtension());
    return;
  }
  DString path = JoinPath(DString(GetFolderName()), name);
  int32_t separator = LastSeparator(path);
  DString folder = separator < 0 ? DString() : path.Left(static_cast<uint32_t>(separator));
  out = ItemFilePath(folder, path.MidFrom(static_cast<uint32_t>(separator + 1)), GetFileExtension());
}

// Takes over the object, which is deleted when the item is unloaded or the list emptied. A pending
// enumeration runs first, because running it later would wipe the new entry.
int32_t CResourceListBase::AddWithObject(CObject* object, const DString& name) {
  RunPendingEnumeration();
  auto entry = std::make_unique<CResourceListEntry>();
  entry->m_Name = name;
  entry->m_pObject = object;
  m_Entries.push_back(std::move(entry));
  // The entry sits at the end whatever its name, so the order can no longer be relied on.
  m_bSorted = 0;
  RebuildFolderTree();
  return static_cast<int32_t>(m_Entries.size()) - 1;
}

// Neither runs a pending enumeration nor rebuilds the folder tree: the collector calls this in the
// middle of an enumeration, which does the tree once at the end.
int32_t CResourceListBase::AddEntry(const DString& name) {
  auto entry = std::make_unique<CResourceListEntry>();
  entry->m_Name = name;
  m_Entries.push_back(std::move(entry));
  m_bSorted = 0;
  return static_cast<int32_t>(m_Entries.size()) - 1;
}

void CResourceListBase::LoadAll() {
  // The count is read on each pass, since loading can change the entries.
  for (int32_t i = 0; i < GetCount(); ++i) GetObject(i);
}

int32_t CResourceListBase::AddItem(const DString& name) {
  DString itemName = name;
  // Accepts the name with or without the extension, as item names are kept without it.
  StripSuffixNoCase(itemName, GetFileExtension());
  CObject* object = GetItemClassInfo()->CreateObject();
  if (!object) return -1;
  object->ResetAllPropertiesToDefault();
  int32_t index = AddWithObject(object, itemName);
  // The object is in the list by now, so GetFilePathOfObject can find its path.
  SaveObject(object);
  return index;
}

CFileNameRequest* CResourceListBase::CreateFileRequest() {
  DString extension = GetFileExtension();
  // A lone "." means the list has no file type, so there is no file to ask for.
  if (extension.GetLength() < 2) return nullptr;
  // Fills in m_Folder, which the request takes as its root.
  RunPendingEnumeration();
  CFileNameRequest* request = new CFileNameRequest;
  request->m_RootFolder = m_Folder;
  request->m_Extension = extension;
  request->m_pBaseClass = GetItemClassInfo();
  request->m_pChosenClass = GetItemClassInfo();
  request->m_ClassName = GetItemClassInfo()->GetNameWithoutPrefix();
  return request;
}

// The request carries the object to clone, so the first argument plays no part here.
int32_t CResourceListBase::AddCopyOf(CObject*, CFileNameRequest* request) {
  return request ? AddFromFileRequest(request) : -1;
}

int32_t CResourceListBase::AddFromFileRequest(CFileNameRequest* request) {
  // The relative path is preferred because it keeps the subfolder the user chose; the bare name
  // would put the item at the top.
  DString name = request->m_RelativePath.IsNotEmpty() ? request->m_RelativePath : request->m_Name;
  StripSuffixNoCase(name, GetFileExtension());
  if (name.IsEmpty()) return -1;
  CObject* object = nullptr;
  if (request->GetObject()) {
    // Cloned because the list takes ownership of what it adds, while the request keeps its own
    // object.
    object = request->GetObject()->Clone();
  } else {
    ClassInfo* info = request->m_pChosenClass ? request->m_pChosenClass : GetItemClassInfo();
    object = info->CreateObject();
    if (object) object->ResetAllPropertiesToDefault();
  }
  if (!object) return -1;
  // The request may carry any class, so the object is checked before it enters the list and
  // deleted if it does not fit.
  if (!object->IsKindOf(GetItemClassInfo())) {
    delete object;
    return -1;
  }
  int32_t index = AddWithObject(object, name);
  SaveObject(object);
  NotifyItemAdded(index);
  return index;
}

// Shields what is loaded now from UnloadIdleItems. UnloadAll takes no notice of the mark.
void CResourceListBase::KeepLoadedItems() {
  for (int32_t i = 0; i < GetCount(); ++i)
    if (IsItemLoaded(i)) SetKept(i, true);
}

void CResourceListBase::UnloadAll() {
  // GetCount would start a pending enumeration, which is wasted work when nothing can be loaded
  // yet.
  if (!IsEnumerated()) return;
  for (int32_t i = 0; i < GetCount(); ++i)
    if (IsItemLoaded(i)) UnloadItem(i);
}

void CResourceListBase::LoadAllItems(bool withReferences) {
  for (int32_t i = 0; i < GetCount(); ++i) {
    GetLoadedAt(i);
    if (withReferences) LoadItemAndReferences(i);
  }
}

// Loads each item once and lets it go again, so a long list need not be in memory as a whole. The
// log keeps a list or item from being built twice.
void CResourceListBase::BuildAllItems(bool withReferences) {
  CDataBuildLog& log = GetDataBuildLog();
  DString listName = GetListName();
  if (log.Contains("All Items in list", listName.GetText())) return;
  for (int32_t i = 0; i < GetCount(); ++i) {
    // Remembered before the load, so items already in use stay loaded at the end of the pass.
    bool wasLoaded = IsItemLoaded(i);
    DString itemName = GetItemName(i);
    if (!wasLoaded && !log.Contains(listName.GetText(), itemName.GetText())) {
      GetLoadedAt(i);
      log.Add(listName.GetText(), itemName.GetText());
    }
    if (withReferences) LoadItemAndReferences(i);
    if (!wasLoaded) UnloadItem(i);
  }
  log.Add("All Items in list", listName.GetText());
}

void CResourceListBase::UnloadIdleItems(float seconds) {
  // Zero or a negative time stands for the default of 180 seconds.
  if (seconds <= 0.0f) seconds = 180.0f;
  // Ticks are compared in milliseconds: 2.5 seconds gives a limit of 2500.
  uint32_t limit = static_cast<uint32_t>(std::lround(static_cast<double>(seconds) * 1000.0));
  uint32_t now = port::PortTickCount();
  std::string names;
  int32_t unloaded = 0;
  // Starts at 1 because item 0 is what ResolveIndex falls back to for a bad index, so it stays
  // loaded.
  for (int32_t i = 1; i < GetCount(); ++i) {
    CResourceListEntry* entry = EntryAt(i);
    if (!entry->m_pObject || entry->m_Stats.m_bKeep) continue;
    // The unsigned difference stays right when the tick count wraps: last use 5 ticks before the
    // wrap and now 5 after it gives 10.
    if (now - entry->m_Stats.m_LastUseTick < limit) continue;
    names += GetFileNamePart(entry->m_Name.GetText());
    names += ",";
    UnloadItem(i);
    ++unloaded;
  }
  if (unloaded == 0) return;
  DString report;
  report.Format("<><> Unloaded %d Assets: ", unloaded);
  report.AppendText(names.c_str());
  GetLoadingMessages().DrawMessage(report.GetText(), true);
}
