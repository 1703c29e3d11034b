/*
 * Fills the list of sequences from disk and creates its items on demand. Init gathers names from
 * both the source folders and the cache files, so a sequence that has only one of the two is still
 * listed, and merges them into one sorted set without duplicates. CreateItem later reads the
 * properties of one name and then loads or builds its frames with a private copy of the list's
 * processing chain. Names in the list carry no '-' before their last component; the code here
 * strips it when enumerating and puts it back when forming file paths.
 */
#include "frame/SequenceList.h"

#include <algorithm>
#include <vector>

#include "core/FileEnumeration.h"
#include "core/FileUtils.h"
#include "core/LoadingConsole.h"
#include "frame/SequencePreview.h"
#include "object/ListRegistry.h"
#include "object/ObjectSaveLoad.h"

namespace {

// Keeps names in the order they are found and does not reject repeats; Init removes those after
// sorting.
class CNameCollector : public CFileNameSet {
 public:
  uint32_t Count() override { return static_cast<uint32_t>(m_Names.size()); }
  void Add(const char* name, const CFileInformation&) override { m_Names.emplace_back(name); }
  bool Contains(const char* name) override {
    return std::any_of(m_Names.begin(), m_Names.end(),
                       [name](const DString& held) { return held.CompareNoCaseToText(name) == 0; });
  }
  std::vector<DString> m_Names;
};

// The item name of an enumerated path: without the prefix and the suffix, and without the
// '-' that begins its last component.
DString ItemNameOf(const DString& path, const DString& prefix, const DString& suffix) {
  // With the prefix "F/", the folder "F/Sub/-N" becomes "Sub/N". The cache file
  // "Cache/F/Sub/N.Sequence" gives the same name with its own prefix and suffix, which is what
  // lets Init match the two.
  DString name = path;
  if (name.GetLength() >= prefix.GetLength() && name.Left(prefix.GetLength()).CompareNoCase(prefix) == 0) {
    name = name.MidFrom(prefix.GetLength());
  }
  if (!suffix.IsEmpty() && name.GetLength() >= suffix.GetLength() &&
      name.MidFrom(name.GetLength() - suffix.GetLength()).CompareNoCase(suffix) == 0) {
    name = name.Left(name.GetLength() - suffix.GetLength());
  }
  // Stays -1 when there is no separator, so start becomes 0 and the whole name is the last
  // component.
  int32_t separator = -1;
  for (uint32_t i = 0; i < name.GetLength(); ++i) {
    if (name.GetAt(i) == '/' || name.GetAt(i) == '\\') separator = static_cast<int32_t>(i);
  }
  const uint32_t start = static_cast<uint32_t>(separator + 1);
  if (start < name.GetLength() && name.GetAt(start) == '-') name.Delete(start, 1);
  return name;
}

CVisitorBase* MakeSequencePreview(CResourceListBase* list, int32_t index) {
  return new CSequencePreview(list, index);
}

}  // namespace

void CSequenceList::Init(const char* listName, const char* folder, uint32_t flags) {
  m_pListName = listName;
  if (listName != nullptr) GetListRegistry().RegisterList(listName, nullptr, this, GetRegistryTag(), 0);
  m_bEnumerationPending = 0;
  DString message("Enumerating ");
  message.AppendString(GetDisplayName());
  message.AppendText("...");
  GetLoadingMessages().DrawMessage(message.GetText(), true);

  // Old entries go first, so a repeated Init replaces the list instead of adding to it.
  DeleteAllEntries();
  m_Folder = folder != nullptr ? folder : "";
  m_SearchFolder = m_Folder;
  DString prefix = m_Folder;
  prefix.AppendChar('/');

  CNameCollector folders;
  CFileTypeFilter folderFilter;
  folderFilter.InitForFolders(prefix.GetText(), true);
  EnumerateFiles(folders, folderFilter, flags);

  DString cachePrefix(GetCacheFolderName());
  cachePrefix.AppendChar('/');
  cachePrefix.AppendString(prefix);
  CNameCollector caches;
  const char* extension = GetSequenceCacheExtension();
  // The extension is empty for a frame depth without a cache format; then only the source folders
  // supply names.
  if (*extension != '\0') {
    CFileTypeFilter cacheFilter;
    cacheFilter.InitForExtension(cachePrefix.GetText(), extension);
    EnumerateFiles(caches, cacheFilter, flags);
  }
  DString suffix(".");
  suffix.AppendText(extension);

  std::vector<DString> names;
  for (const DString& path : folders.m_Names) names.push_back(ItemNameOf(path, prefix, DString()));
  for (const DString& path : caches.m_Names) names.push_back(ItemNameOf(path, cachePrefix, suffix));
  // Sorting without regard to case brings equal names together for the duplicate check below.
  // Being stable, it keeps a folder's name ahead of the cache's, so the folder "Walk" and the
  // cache "walk" give one entry, "Walk".
  std::stable_sort(names.begin(), names.end(),
                   [](const DString& a, const DString& b) { return a.CompareNoCase(b) < 0; });
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0 && names[i].CompareNoCase(names[i - 1]) == 0) continue;
    AddEntry(names[i]);
  }
  SetSorted(true);
  RebuildFolderTree();
}

CObject* CSequenceList::CreateItem(const char* folder, const char* name, CObject** outObject) {
  DString path;
  path.Format("%s/-%s/Properties.txt", folder, name);
  CObject* object;
  {
    // With the flag set, the property setters do not save and rebuild for each value read. The
    // former value is put back, not 0, so that a load running inside another one leaves the flag
    // set for the outer one.
    const uint8_t saved = SequenceLoadingFlag();
    SequenceLoadingFlag() = 1;
    object = LoadObjectFromFile(path, 0, true, outObject, false);
    SequenceLoadingFlag() = saved;
  }
  // A file may hold an object of another class; it is dropped and a sequence with default
  // properties takes its place.
  if (object != nullptr && !object->IsKindOf(CSequence::SGetClassInfo())) {
    delete object;
    object = nullptr;
  }
  auto* sequence = object != nullptr ? static_cast<CSequence*>(object) : new CSequence;
  // Set again because the load may have stored an object that has just been deleted, and before
  // the frames are loaded.
  if (outObject != nullptr) *outObject = sequence;
  if (!m_bChainInitialised) {
    CFrameProcessStep::CopyChainInto(GetDefaultSequenceChain(), &m_Chain);
    m_bChainInitialised = 1;
  }
  // A sequence changes the chain to suit its own options, so it gets a copy; otherwise its
  // settings would carry over to the next item.
  CFrameProcessStep chain;
  CFrameProcessStep::CopyChainInto(&m_Chain, &chain);
  // The result is not checked: the caller gets a sequence even when no frames could be loaded.
  sequence->LoadOrBuild(folder, name, &chain);
  return sequence;
}

// Reverses ItemNameOf: the folder "F" and the item "Sub/N" give "F/Sub/-N/Properties.txt". The '-'
// goes after the last separator of the joined path, so it also lands correctly when the folder
// name is empty.
void CSequenceList::GetItemFilePath(DString& out, int32_t index) {
  DString item(GetFolderName());
  if (!item.IsEmpty()) item.AppendChar('/');
  item.AppendString(GetItemName(index));
  int32_t separator = -1;
  for (uint32_t i = 0; i < item.GetLength(); ++i) {
    if (item.GetAt(i) == '/' || item.GetAt(i) == '\\') separator = static_cast<int32_t>(i);
  }
  const uint32_t start = static_cast<uint32_t>(separator + 1);
  out = item.Left(start);
  out.AppendChar('-');
  out.AppendString(item.MidFrom(start));
  out.AppendText("/Properties.txt");
}

ItemPreviewFactory CSequenceList::GetPreviewFactory() { return &MakeSequencePreview; }

CSequenceList& GetSequenceList() {
  static CSequenceList s_List;
  return s_List;
}
