/*
 * Keeps the sounds found below one folder, each entry owning a sound that the device made for it.
 * Scan empties the list, collects the file names, makes a deferred sound for each, sorts the
 * entries and builds the folder tree, so it has to run before a lookup can succeed. FindSound
 * turns names into indices, and EntryAt turns a bad index into null for the calls that take one.
 * What GetSound hands out stays the list's own; indices and such pointers last at the longest
 * until RemoveAll or the next Scan.
 */
#include "platform/sound/SoundList.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "core/CharRoutines.h"
#include "core/FileEnumeration.h"
#include "core/Profiling.h"
#include "object/ListFolderTree.h"
#include "platform/sound/SoundDevice.h"

namespace {

CProfileZone g_FindZone("SoundReFinding");
// Entered and left at once for each failed lookup, so the zone records misses and no time of its
// own.
CProfileZone g_NeverFoundZone("SoundReFinding_NeverFound");

// Orders the enumerated names without case, so two paths that differ only in case count as one
// file.
struct NoCaseLess {
  bool operator()(const std::string& a, const std::string& b) const {
    return CompareNoCaseText(a.c_str(), b.c_str()) < 0;
  }
};

class CSoundFileNames : public CFileNameSet {
 public:
  uint32_t Count() override { return static_cast<uint32_t>(m_Names.size()); }
  void Add(const char* name, const CFileInformation&) override { m_Names.insert(name); }
  bool Contains(const char* name) override { return m_Names.count(name) != 0; }

  std::set<std::string, NoCaseLess> m_Names;
};

// The file filter gets extensions without their dot: ".wav" becomes "wav", and "wav" stays as it
// is.
const char* SkipDot(const char* extension) { return extension[0] == '.' ? extension + 1 : extension; }

// The name with ".wav" for ".ogg" or the reverse, taken from the first dot of its
// file-name part; empty when it has neither.
std::string OtherExtensionName(const char* name) {
  const char* fileName = name;
  for (const char* p = name; *p != 0; ++p)
    if (*p == '/' || *p == '\\') fileName = p + 1;
  // The search starts after the last slash, so a dot in a folder name does no harm:
  // "v1.2/Click.WAV" gives "v1.2/Click.ogg". The whole rest from the first dot must match, so
  // "a.b.wav" gives nothing.
  const char* dot = std::strchr(fileName, '.');
  if (dot == nullptr) return {};
  const char* other = nullptr;
  if (CompareNoCaseText(dot, ".wav") == 0) other = ".ogg";
  if (CompareNoCaseText(dot, ".ogg") == 0) other = ".wav";
  if (other == nullptr) return {};
  return std::string(name, static_cast<size_t>(dot - name)) + other;
}

}  // namespace

CSoundList::CSoundList() = default;

CSoundList::~CSoundList() { RemoveAll(); }

// An entry does not delete its sound when it is freed, so the sounds go first. Aliases hold
// indices into the entries and would point at the wrong items if they stayed.
void CSoundList::RemoveAll() {
  for (std::unique_ptr<Entry>& entry : m_Entries) CSound::StopAndDelete(entry->m_pSound);
  m_Entries.clear();
  m_Aliases.clear();
  if (m_pFolderTree != nullptr) m_pFolderTree->SetList(this);
}

DString CSoundList::EntryPath(const Entry& entry) const {
  DString path = m_Folder;
  path += "/";
  path += entry.m_Name;
  return path;
}

// Makes a sound that knows its path but is not yet read. Its list index stays unset until NoteUse
// or LoadItem sets it.
CSound* CSoundList::NewDeferredSound(const Entry& entry) const {
  CSound* sound = GetSoundDevice()->CreateSound();
  sound->Load(EntryPath(entry).GetText(), false, true, 0);
  return sound;
}

// The index must be the entry's own; it is written into the sound at each use because sounds are
// made before sorting gives them their final place.
void CSoundList::NoteUse(Entry& entry, int32_t index) {
  ++entry.m_Stats.m_Loads;
  ++entry.m_Stats.m_TotalUses;
  ++entry.m_Stats.m_UsesSinceLoad;
  entry.m_pSound->SetListIndex(index);
}

int32_t CSoundList::Scan(const char* listName, const char* folder, const char* extension1,
                         const char* extension2) {
  m_Folder = folder;
  m_ListName = listName;
  m_FolderPath = folder;
  m_FolderPath += "/";
  // Removes the old sounds, entries and aliases before any new name is added; a second Scan
  // replaces the list and does not extend it.
  RemoveAll();

  CFileTypeFilter filter;
  filter.InitForExtension(m_FolderPath.GetText(), SkipDot(extension1));
  if (extension2 != nullptr) filter.AddExtension(SkipDot(extension2));
  CSoundFileNames found;
  EnumerateFiles(found, filter, 0);

  uint32_t prefixLength = m_FolderPath.GetLength();
  for (const std::string& path : found.m_Names) {
    std::unique_ptr<Entry> entry = std::make_unique<Entry>();
    const char* name = path.c_str();
    // Cuts the folder off: with "Sounds/" (7 characters), "Sounds/UI/Click.wav" becomes
    // "UI/Click.wav". A path that does not start with the folder is kept whole.
    if (path.size() >= prefixLength && CompareNoCaseTextN(name, m_FolderPath.GetText(), prefixLength) == 0)
      name += prefixLength;
    entry->m_Name = name;
    m_Entries.push_back(std::move(entry));
  }
  for (std::unique_ptr<Entry>& entry : m_Entries) entry->m_pSound = NewDeferredSound(*entry);
  // Sorting moves only the entry pointers, so each sound stays with its name. The list may be
  // marked as sorted only after this, and the folder tree is built from the final order.
  std::stable_sort(m_Entries.begin(), m_Entries.end(),
                   [](const std::unique_ptr<Entry>& a, const std::unique_ptr<Entry>& b) {
                     return a->m_Name.CompareNoCase(b->m_Name) < 0;
                   });
  SetSorted(true);
  m_pFolderTree = std::make_unique<CListFolderTree>(this);
  return GetCount();
}

CSoundList::Entry* CSoundList::EntryAt(int32_t index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return m_Entries[static_cast<size_t>(index)].get();
}

// The text belongs to the entry and ends with it; an index out of range gives an empty text.
const char* CSoundList::GetItemNameText(int32_t index) const {
  Entry* entry = EntryAt(index);
  return entry != nullptr ? entry->m_Name.GetText() : "";
}

DString CSoundList::GetItemName(int32_t index) const {
  Entry* entry = EntryAt(index);
  return entry != nullptr ? entry->m_Name : DString();
}

bool CSoundList::IsItemLoaded(int32_t index) const {
  Entry* entry = EntryAt(index);
  return entry != nullptr && entry->m_pSound != nullptr && entry->m_pSound->IsLoaded();
}

// Tries the name and the aliases first and the swapped extension only after both fail. A null name
// answers -1 without being counted as a miss.
int32_t CSoundList::FindSound(const char* name) const {
  CProfileZoneScope zone(g_FindZone);
  if (name == nullptr) return -1;
  int32_t index = FindIncludingAliases(name);
  if (index >= 0) return index;
  std::string other = OtherExtensionName(name);
  if (!other.empty()) index = FindIncludingAliases(other.c_str());
  if (index < 0) {
    g_NeverFoundZone.Enter();
    g_NeverFoundZone.Leave();
  }
  return index;
}

// Real item names come before aliases, so an alias cannot hide a file; of two equal aliases the
// first one added wins.
int32_t CSoundList::FindIncludingAliases(const char* name) const {
  int32_t index = Find(name);
  if (index >= 0) return index;
  for (const Alias& alias : m_Aliases)
    if (alias.m_Name.CompareNoCaseToText(name) == 0) return alias.m_Index;
  return -1;
}

bool CSoundList::AddAlias(const char* alias, const char* targetName) {
  if (alias == nullptr || targetName == nullptr) return false;
  // Only real item names are searched, so an alias cannot name another alias, nor a file by its
  // other extension.
  int32_t index = Find(targetName);
  if (index < 0) return false;
  m_Aliases.push_back(Alias{DString(alias), index});
  return true;
}

CSound* CSoundList::GetSound(int32_t index) {
  Entry* entry = EntryAt(index);
  if (entry == nullptr) return nullptr;
  NoteUse(*entry, index);
  return entry->m_pSound;
}

// The copy counts as a use of the item. Deleting it does not lower the count of copies; the holder
// also has to call ReleaseSoundCopy.
CSound* CSoundList::GetSoundCopy(int32_t index) {
  Entry* entry = EntryAt(index);
  if (entry == nullptr) return nullptr;
  NoteUse(*entry, index);
  CSound* copy = GetSoundDevice()->CreateSound();
  copy->CopyFrom(entry->m_pSound);
  ++entry->m_CopiesHandedOut;
  return copy;
}

void CSoundList::ReleaseSoundCopy(int32_t index) {
  Entry* entry = EntryAt(index);
  // The test for zero keeps the unsigned count from wrapping when there are more releases than
  // copies.
  if (entry != nullptr && entry->m_CopiesHandedOut > 0) --entry->m_CopiesHandedOut;
}

uint32_t CSoundList::GetCopiesHandedOut(int32_t index) const {
  Entry* entry = EntryAt(index);
  return entry != nullptr ? entry->m_CopiesHandedOut : 0;
}

void CSoundList::PreloadAll() {
  for (std::unique_ptr<Entry>& entry : m_Entries) entry->m_pSound->PreloadFileData();
}

void CSoundList::LoadItem(int32_t index) {
  Entry* entry = EntryAt(index);
  if (entry == nullptr) return;
  entry->m_pSound->PreloadFileData();
  entry->m_bLoaded = 1;
  entry->m_pSound->SetListIndex(index);
}

void CSoundList::PrepareItem(int32_t index) {
  Entry* entry = EntryAt(index);
  if (entry != nullptr) entry->m_pSound->PreloadFileData();
}

// Pointers that GetSound gave out earlier are dead after this. An item that is not loaded is left
// alone, as its sound is still to be read.
void CSoundList::ReloadItem(int32_t index) {
  Entry* entry = EntryAt(index);
  if (entry == nullptr || !entry->m_pSound->IsLoaded()) return;
  ++entry->m_Stats.m_Unloads;
  CSound::StopAndDelete(entry->m_pSound);
  entry->m_pSound = NewDeferredSound(*entry);
}

CListItemLoadStats* CSoundList::GetItemStats(int32_t index) {
  Entry* entry = EntryAt(index);
  return entry != nullptr ? &entry->m_Stats : nullptr;
}

uint32_t CSoundList::GetItemMemorySize(int32_t index) const {
  Entry* entry = EntryAt(index);
  return entry != nullptr ? entry->m_pSound->GetDataBytes() : 0;
}

CSound* CSoundList::GetSoundByName(const char* name) { return GetSound(FindSound(name)); }

bool CSoundList::PlaySound(int32_t index) {
  CSound* sound = GetSound(index);
  if (sound == nullptr) return false;
  return sound->Play(1);
}

bool CSoundList::PlaySoundByName(const char* name) { return PlaySound(FindSound(name)); }

// Compares item names only, without aliases or the swapped extension, so a name can fail here and
// still play through PlaySoundByName.
bool CSoundList::Contains(const char* name) const {
  if (name == nullptr) return false;
  for (const std::unique_ptr<Entry>& entry : m_Entries)
    if (entry->m_Name.CompareNoCaseToText(name) == 0) return true;
  return false;
}

DString CSoundList::GetPath(int32_t index) const {
  Entry* entry = EntryAt(index);
  if (entry == nullptr) return DString();
  DString path = m_FolderPath;
  path += entry->m_Name;
  return path;
}

DString CSoundList::GetPathByName(const char* name) const { return GetPath(FindSound(name)); }

CSoundList& GetSoundList() {
  static CSoundList s_List;
  return s_List;
}
