/*
 * Holds the level sets and the list that finds and loads them. A set reads its current level index
 * from the player profile, and an empty set gets a copied template level when first asked for one.
 * The list loads files under its own folder directly; others are loaded with fatal data errors
 * caught, then stripped of objects whose classes are refused, and a file that fails is remembered
 * as damaged until the source is set again. The free functions at the end lead from the game
 * manager's set index to the current set and its current level.
 */
#include "game/LevelSet.h"

#include <algorithm>
#include <string>

#include "core/FatalError.h"
#include "core/FileOpen.h"
#include "core/FileUtils.h"
#include "core/MessageBox.h"
#include "game/BoardServices.h"
#include "game/LevelSetCache.h"
#include "game/LevelStyleSheet.h"
#include "game/manager/GameManager.h"
#include "object/ArrayProperty.h"
#include "object/DataBuildLog.h"
#include "object/DynamicProperties.h"
#include "object/IntProperty.h"
#include "object/ObjectPointerProperty.h"
#include "object/StringProperty.h"
#include "player/PlayerProfileSet.h"

namespace {

// Null until RegisterProperties runs. One descriptor serves every set, which is why each call
// through it passes the set as the owner.
ArrayProperty* g_pLevelArray = nullptr;

// The character after the prefix must end the path or be a slash, so with folder "Levels" the path
// "levels/a" matches but "Levels2/a" does not. An empty folder matches nothing.
bool StartsWithFolder(const DString& path, const DString& folder) {
  const uint32_t length = folder.GetLength();
  if (length == 0 || path.CompareNoCaseN(folder, length) != 0) return false;
  const uint16_t next = path.GetAt(length);
  return next == 0 || next == '/' || next == '\\';
}

// The log outlives the run, so a fault met again at the next start is not written twice.
void ReportLevelDataFault(const char* source, const char* text) {
  CDataBuildLog& log = GetDataBuildLog();
  if (!log.Contains(source, text)) log.Add(source, text);
}

// The path is taken by value, so lowering it leaves the caller's string as it was. Keys of the
// damaged sets are made and looked up through here, which makes the match ignore case.
std::string LowerPath(DString path) {
  path.MakeLower();
  return path.GetText();
}

// Told once per file and run; the set stays out of every list of sets until the next start.
void ReportDamagedSet(const DString& path, const std::string& report) {
  // The report's first paragraph says what is wrong; the rest is written for the data's
  // authors. A junk file's text is cut short.
  constexpr size_t kMostShown = 240;
  std::string reason = report;
  // The first line of the report is its title and is dropped. A report without a line break
  // therefore becomes empty and gets the fallback sentence below.
  const size_t titleEnd = reason.find('\n');
  reason.erase(0, titleEnd == std::string::npos ? reason.size() : titleEnd + 1);
  // npos is the largest size_t, so the minimum picks whichever blank line comes first, in either
  // line-ending style, and stays npos only when neither is present.
  const size_t paragraphEnd = std::min(reason.find("\n\n"), reason.find("\r\n\r\n"));
  if (paragraphEnd != std::string::npos) reason.erase(paragraphEnd);
  if (reason.size() > kMostShown) reason = reason.substr(0, kMostShown) + "...";
  if (reason.empty()) reason = "It holds no level set.";
  ReportLevelDataFault(path.GetText(), ("damaged level set, not loaded: " + reason).c_str());
  std::string text = "The level set \"";
  text += path.GetText();
  text += "\" could not be read, so it is left out of the game. The file is kept as it is.\n\n";
  text += reason;
  ShowMessageBox("Level Sets", text.c_str());
}

// Repeats of the same source and class are dropped by the log check, so the log can hold fewer
// lines than the number of objects removed.
void LogRefused(const DString& source, const ClassInfo* info) {
  std::string text = "untrusted data: removed ";
  text += info->GetName();
  ReportLevelDataFault(source.GetText(), text.c_str());
}

uint32_t ScrubFields(void* storage, ClassInfo* info, uint32_t first, uint32_t end, const DString& source);
uint32_t ScrubDescriptor(void* owner, CProperty* descriptor, const DString& source);

// Walks the object's registered properties first and then its dynamic ones. The object itself is
// not tested against the refusal rule, only what it owns; the result counts the removals in the
// whole tree below it.
uint32_t ScrubObject(CObject* object, const DString& source) {
  ClassInfo* info = object->GetClassInfo();
  uint32_t removed = ScrubFields(object, info, 0, info->GetPropertyCount(), source);
  if (CDynamicPropertyStore* store = object->GetDynamicPropertyStore()) {
    for (uint32_t i = 0; i < store->GetCount(); ++i) {
      CProperty* descriptor = store->GetPropertyAt(i);
      removed += ScrubDescriptor(CDynamicPropertyStore::AsObject(descriptor, store->GetStorageAt(i)),
                                 descriptor, source);
    }
  }
  return removed;
}

// One descriptor's owned objects: refused ones go, the others are walked in turn.
uint32_t ScrubDescriptor(void* owner, CProperty* descriptor, const DString& source) {
  uint32_t removed = 0;
  if (auto* pointer = dynamic_cast<CObjectPointerProperty*>(descriptor)) {
    CObject* child = pointer->GetPointer(owner);
    if (child == nullptr) return 0;
    if (IsClassRefusedInUntrustedData(child->GetClassInfo())) {
      LogRefused(source, child->GetClassInfo());
      // Clearing the pointer cuts off the whole subtree, so it counts as one removal and nothing
      // beneath it is walked or logged.
      pointer->SetPointer(owner, nullptr);
      return 1;
    }
    return ScrubObject(child, source);
  }
  if (auto* array = dynamic_cast<ArrayProperty*>(descriptor)) {
    auto* element = dynamic_cast<CObjectPointerProperty*>(array->GetElementProperty());
    if (element == nullptr) return 0;
    // Runs from the last element to the first because a removal shifts the later ones down. With 3
    // elements the slots visited are 2, 1, 0; removing slot 1 leaves slot 0 where the loop expects
    // it.
    for (uint32_t i = array->GetCount(owner); i > 0; --i) {
      void* slot = array->GetElement(owner, i - 1);
      CObject* child = element->GetPointer(slot);
      if (child == nullptr) continue;
      if (IsClassRefusedInUntrustedData(child->GetClassInfo())) {
        LogRefused(source, child->GetClassInfo());
        array->RemoveElementAt(owner, i - 1);
        ++removed;
      } else {
        removed += ScrubObject(child, source);
      }
    }
  }
  return removed;
}

// Covers the half-open range from first up to end. Indices without a descriptor are skipped, and a
// null class counts as nothing removed.
uint32_t ScrubFields(void* storage, ClassInfo* info, uint32_t first, uint32_t end, const DString& source) {
  if (info == nullptr) return 0;
  uint32_t removed = 0;
  for (uint32_t i = first; i < end; ++i)
    if (CProperty* descriptor = info->GetProperty(i)) removed += ScrubDescriptor(storage, descriptor, source);
  return removed;
}

CPropTazelLevelStyleSheet* MakeDefaultLevel() {
  auto* level = new CPropTazelLevelStyleSheet();
  level->ResetAllPropertiesToDefault();
  return level;
}

// A copy of the first level of the set named "Template" (the list's first set when none is
// so named); a default level when that set has none.
CPropTazelLevelStyleSheet* CopyTemplateLevel(const CPropTazelLevelSet* asking) {
  CTazelLevelSetList& list = GetLevelSetList();
  const int32_t index = list.Find("Template");
  CPropTazelLevelSet* source = list.GetAt(index < 0 ? 0 : index);
  // The count is tested before GetLevel, because GetLevel on an empty set would insert a template
  // copy and so come back here without end when the template set is itself empty.
  CPropTazelLevelStyleSheet* first =
      source != nullptr && source->GetNumLevels() > 0 ? source->GetLevel(0) : nullptr;
  if (first != nullptr) {
    if (CObject* copy = first->Clone()) {
      auto* level = static_cast<CPropTazelLevelStyleSheet*>(copy);
      level->DistributeRevealText();
      return level;
    }
  }
  ReportLevelDataFault(asking->GetName().GetText(),
                       "no level in the \"Template\" level set: a default level");
  return MakeDefaultLevel();
}

}  // namespace

bool IsClassRefusedInUntrustedData(const ClassInfo* info) {
  return info != nullptr && info->GetOutsideReach() != 0;
}

uint32_t RemoveUntrustedScriptObjects(CObject* object, const DString& source) {
  return object != nullptr ? ScrubObject(object, source) : 0;
}

// Without a player the index starts at -1, which GetLevel later turns into 0 when the current
// level is asked for.
CPropTazelLevelSet::CPropTazelLevelSet() {
  ConstructOwnProperties();
  CPlayerProfile* player = GetCurrentPlayerProfile();
  m_CurrentLevelIndex = player != nullptr ? player->GetIntegerVariable("level index") : -1;
}

CPropTazelLevelSet::~CPropTazelLevelSet() { DestructOwnProperties(); }

// An index of -1 means the current level; any other index out of range falls back to the first, so
// 7 in a set of 3 gives level 0. Null comes back only when an empty set could not be given a
// level.
CPropTazelLevelStyleSheet* CPropTazelLevelSet::GetLevel(int32_t index) {
  if (m_Levels.m_Count == 0) {
    if (InsertLevel(0, CopyTemplateLevel(this)) < 0) return nullptr;
    m_CurrentLevelIndex = 0;
    return m_Levels.m_pData[0];
  }
  if (index == -1) {
    // Only the member is corrected here. The profile keeps its stored index, and
    // GetCurrentLevelIndex will read that value back.
    if (m_CurrentLevelIndex < 0 || static_cast<uint32_t>(m_CurrentLevelIndex) >= m_Levels.m_Count)
      m_CurrentLevelIndex = 0;
    index = m_CurrentLevelIndex;
  }
  if (index < 0 || static_cast<uint32_t>(index) >= m_Levels.m_Count) index = 0;
  return m_Levels.m_pData[index];
}

// Takes ownership of the level in every case, so the caller must not touch it after a -1. A null
// level stands for a template copy, and a position past the end appends: 9 in a set of 3 becomes
// 3.
int32_t CPropTazelLevelSet::InsertLevel(uint32_t at, CPropTazelLevelStyleSheet* level) {
  if (level == nullptr) level = CopyTemplateLevel(this);
  const uint32_t count = m_Levels.m_Count;
  if (at > count) at = count;
  g_pLevelArray->SetCount(this, count + 1, static_cast<int32_t>(at));
  // The count tells whether the array grew. Without this test a failed growth would lead to a
  // write past the last slot.
  if (m_Levels.m_Count != count + 1) {
    delete level;
    return -1;
  }
  m_Levels.m_pData[at] = level;
  return static_cast<int32_t>(at);
}

// The current index is left alone; if it now lies past the end, the next GetLevel(-1) resets it to
// 0.
void CPropTazelLevelSet::DeleteLevel(uint32_t index) {
  if (index < m_Levels.m_Count) g_pLevelArray->RemoveElementAt(this, index);
}

// Only the pointers trade places, so the current index keeps its position and may now mean the
// other level.
void CPropTazelLevelSet::SwapLevels(uint32_t first, uint32_t second) {
  if (first >= m_Levels.m_Count || second >= m_Levels.m_Count) return;
  CPropTazelLevelStyleSheet* held = m_Levels.m_pData[first];
  m_Levels.m_pData[first] = m_Levels.m_pData[second];
  m_Levels.m_pData[second] = held;
}

// Reads the profile each time, so a change of player or of the variable shows up here. Without a
// player the member stays unchanged.
int32_t CPropTazelLevelSet::GetCurrentLevelIndex() {
  CPlayerProfile* player = GetCurrentPlayerProfile();
  if (player == nullptr) return -1;
  m_CurrentLevelIndex = player->GetIntegerVariable("level index");
  return m_CurrentLevelIndex;
}

void CPropTazelLevelSet::SetCurrentLevelIndex(int32_t index) {
  CPlayerProfile* player = GetCurrentPlayerProfile();
  if (player == nullptr) return;
  player->SetIntegerVariable("level index", index);
  m_CurrentLevelIndex = index;
}

void CPropTazelLevelSet::RegisterProperties(ClassInfo* info) {
  using Self = CPropTazelLevelSet;
  info->AddProperty(new CStringProperty("Name", PROPERTY_OFFSET(Self, m_Name), sizeof(DString), 0,
                                        kPropertyShown, "", nullptr));
  info->AddProperty(new CIntProperty("Sort Rank", PROPERTY_OFFSET(Self, m_SortRank), sizeof(int32_t), 0,
                                     kPropertyShown, 0, nullptr, 0, 0));
  info->AddProperty(
      g_pLevelArray = new ArrayProperty(
          "Levels/Levels", PROPERTY_OFFSET(Self, m_Levels.m_Count), sizeof(uint32_t),
          PROPERTY_OFFSET(Self, m_Levels.m_Capacity), sizeof(uint32_t),
          PROPERTY_OFFSET(Self, m_Levels.m_pData), sizeof(CPropTazelLevelStyleSheet**),
          "m_pLevelStyleSheetArray", true,
          new CObjectPointerProperty("Levels/Level", 0, sizeof(CObject*), 0,
                                     CPropTazelLevelStyleSheet::SGetClassInfo(), kPropertyShown),
          kPropertyShown, nullptr));
}

IMPLEMENT_CLASS(CPropTazelLevelSet, 1.0f, &CPropTazelLevelSet::RegisterProperties);
IMPLEMENT_CLASS(CPropTazelLevelSetUserMade, 1.0f, nullptr);

// Both records describe the items of the old source: the index holds item numbers and the damaged
// keys hold paths, so they are cleared before the base class takes the new source.
void CTazelLevelSetList::SetSource(const char* listName, const char* folder, uint32_t flags) {
  m_UserLevelSetIndex.clear();
  m_DamagedSets.clear();
  CResourceList<CPropTazelLevelSet>::SetSource(listName, folder, flags);
}

bool CTazelLevelSetList::IsUntrustedItemName(const DString& name) {
  const uint16_t first = name.GetAt(0);
  return first == '.' || first == '/' || first == '\\';
}

CObject* CTazelLevelSetList::CreateObjectFromFile(const char* folder, const char* name, CObject** outObject) {
  const DString from(folder != nullptr ? folder : "");
  // Both tests look at the folder, not the item name. A folder such as "./Levels" starts with a
  // dot and takes the guarded path below even if the list's own folder is "Levels".
  if (!IsUntrustedItemName(from) && StartsWithFolder(from, m_Folder))
    return CResourceList<CPropTazelLevelSet>::CreateObjectFromFile(folder, name, outObject);

  // A player's own set, or one from elsewhere: read as it is, never written back for being
  // read, and whatever is wrong with it ends only its own load.
  DString source = from;
  if (!source.IsEmpty()) source.AppendChar('/');
  source.AppendText(name);
  DString path = source;
  path.AppendString(GetFileExtension());
  const std::string key = LowerPath(path);
  // A file that failed before is turned away without another read, so the player sees the message
  // box once.
  if (m_DamagedSets.count(key) != 0) return nullptr;
  // The callback captures nothing and gets a single void pointer, so its arguments and its result
  // travel in this struct.
  struct SLoad {
    CTazelLevelSetList* m_pList;
    const char* m_Folder;
    const char* m_Name;
    CObject** m_pOut;
    CObject* m_pObject;
  } load{this, folder, name, outObject, nullptr};
  std::string report;
  const bool loaded = RunCatchingFatalDataErrors(
      [](void* user) {
        auto* load = static_cast<SLoad*>(user);
        load->m_pObject = load->m_pList->LoadItemFile(load->m_Folder, load->m_Name, load->m_pOut, false);
        return load->m_pObject != nullptr;
      },
      &load, &report);
  if (!loaded) {
    // A read cut short leaves its half-read object behind; the entry must not keep it.
    if (outObject) *outObject = nullptr;
    // An empty report for a file that cannot be opened means the file is simply absent. That is
    // not recorded as damage, so a later request tries it again.
    if (!report.empty() || CanOpenFile(path.GetText(), kOpenUnchangedName)) {
      m_DamagedSets.insert(key);
      ReportDamagedSet(path, report);
    }
    return nullptr;
  }
  // Refused objects must go before the set is returned, since callers use it straight away.
  RemoveUntrustedScriptObjects(load.m_pObject, source);
  return load.m_pObject;
}

bool CTazelLevelSetList::IsDamagedItem(int32_t index) {
  if (m_DamagedSets.empty()) return false;
  DString path;
  GetItemFilePath(path, index);
  return m_DamagedSets.count(LowerPath(path)) != 0;
}

void CTazelLevelSetList::RebuildUserLevelSetIndex() {
  // Built once and kept until SetSource clears it. While no item qualifies the index stays empty,
  // so each call scans the list again.
  if (!m_UserLevelSetIndex.empty()) return;
  const int32_t count = GetCount();
  for (int32_t i = 0; i < count; ++i) {
    const DString name = GetItemName(i);
    if (name.CompareNoCaseToText("!None") == 0) continue;
    if (name.CompareNoCaseNToText("./Levels/", 9) != 0) continue;
    if (!IsLooseLevelSetFile(i)) continue;
    m_UserLevelSetIndex.push_back(i);
  }
}

uint32_t CTazelLevelSetList::GetNumUserLevelSets() {
  RebuildUserLevelSetIndex();
  return static_cast<uint32_t>(m_UserLevelSetIndex.size());
}

DString CTazelLevelSetList::GetUserLevelSetFileName(uint32_t index) {
  RebuildUserLevelSetIndex();
  if (index >= m_UserLevelSetIndex.size()) return DString();
  return GetItemName(m_UserLevelSetIndex[index]);
}

// Does not build the index itself, being const: it gives -1 until one of the other user-set
// queries has built it.
int32_t CTazelLevelSetList::GetLevelSetIndexOfUserLevelSet(uint32_t index) const {
  return index < m_UserLevelSetIndex.size() ? m_UserLevelSetIndex[index] : -1;
}

DString CTazelLevelSetList::GetUserLevelSetFriendlyName(uint32_t index) {
  RebuildUserLevelSetIndex();
  if (index >= m_UserLevelSetIndex.size()) return DString();
  const int32_t item = m_UserLevelSetIndex[index];
  const DString name = GetItemName(item);
  if (name.IsEmpty()) return DString();
  // A set already in memory answers for itself, so changes not yet in its file are seen. Otherwise
  // the info cache supplies the name without asking the list for the set.
  if (IsItemLoaded(item)) {
    CPropTazelLevelSet* set = GetAt(item);
    return set != nullptr ? set->GetName() : DString();
  }
  CPropTazelLevelSetInfoCacheItem* cached = CPropTazelLevelSetInfoCache::GetInstance()->FindOrAddItem(name);
  return cached != nullptr ? cached->m_FriendlyName : DString();
}

uint32_t CTazelLevelSetList::GetNumLevelsInUserLevelSet(uint32_t index) {
  RebuildUserLevelSetIndex();
  if (index >= m_UserLevelSetIndex.size()) return 0;
  const int32_t item = m_UserLevelSetIndex[index];
  const DString name = GetItemName(item);
  if (name.IsEmpty()) return 0;
  if (IsItemLoaded(item)) {
    CPropTazelLevelSet* set = GetAt(item);
    return set != nullptr ? set->GetNumLevels() : 0;
  }
  CPropTazelLevelSetInfoCacheItem* cached = CPropTazelLevelSetInfoCache::GetInstance()->FindOrAddItem(name);
  return cached != nullptr ? cached->m_NumberOfLevelsInSet : 0;
}

bool CTazelLevelSetList::IsLooseLevelSetFile(int32_t index) {
  DString path;
  GetItemFilePath(path, index);
  DString name = path;
  // The archive lookup is made without the leading "./", so "./Levels/a" is looked up as
  // "Levels/a". A set counts as loose when no archive holds that name.
  if (name.CompareNoCaseNToText("./", 2) == 0) name = name.MidFrom(2);
  return !FileExistsInArchives(name.GetText(), 0);
}

uint32_t CTazelLevelSetList::GetLoadedCount() const {
  uint32_t loaded = 0;
  const int32_t count = GetCount();
  for (int32_t i = 0; i < count; ++i)
    if (IsItemLoaded(i)) ++loaded;
  return loaded;
}

// The list is constructed on the first call, so code running during static initialisation can
// already use it.
CTazelLevelSetList& GetLevelSetList() {
  static CTazelLevelSetList s_List;
  return s_List;
}

CPropTazelLevelSet* GetCurrentLevelSet() {
  const int32_t index = GetGameManager().GetLevelSetIndex();
  return GetLevelSetList().GetAt(index < 0 ? 0 : index);
}

// Asking for level -1 selects the current one, and it can change the set: an empty set gains a
// template level here.
CPropTazelLevelStyleSheet* GetCurrentLevelStyleSheet() {
  CPropTazelLevelSet* set = GetCurrentLevelSet();
  return set != nullptr ? set->GetLevel(-1) : nullptr;
}

bool IsCurrentLevelSetUserMade() {
  CPropTazelLevelSet* set = GetCurrentLevelSet();
  return set != nullptr && set->IsKindOf(CPropTazelLevelSetUserMade::SGetClassInfo());
}
