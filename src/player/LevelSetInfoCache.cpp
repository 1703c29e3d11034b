/*
 * Keeps one lazily made cache of level-set summaries, looked up by file name without regard to
 * case. GetInstance makes the object and fills it through Reload, FindOrAdd and Refresh then add
 * or update items from the level-set list, and SaveAndDestroyInstance writes the file and frees
 * the object. The array grows through the descriptor that RegisterProperties stores in
 * g_pLevelSets, so the class has to be registered before an item is added.
 */
#include "player/LevelSetInfoCache.h"

#include <string>

#include "core/FatalError.h"
#include "core/FileOpen.h"
#include "core/FileUtils.h"
#include "game/LevelSet.h"
#include "object/ArrayProperty.h"
#include "object/IntProperty.h"
#include "object/ObjectPointerProperty.h"
#include "object/StringProperty.h"

namespace {

// Like "Player.dat": the name as written, relative to the program folder.
constexpr uint32_t kReadFlags = kOpenUnchangedName | kOpenInMemory;
constexpr uint32_t kWriteFlags = kOpenUnchangedName;

// Null until RegisterProperties has run; FindOrAdd changes the array's length through it.
ArrayProperty* g_pLevelSets = nullptr;
CLevelSetInfoCache* g_pInstance = nullptr;

// A plain function with an untyped argument, the form in which Reload can hand a member call to
// RunCatchingFatalDataErrors.
bool LoadBody(void* user) {
  return static_cast<CLevelSetInfoCache*>(user)->LoadFromFile(DString(CLevelSetInfoCache::kFileName),
                                                              kReadFlags);
}

}  // namespace

void CLevelSetInfoCacheItem::RegisterProperties(ClassInfo* info) {
  using Self = CLevelSetInfoCacheItem;
  info->AddProperty(new CStringProperty("File Name", PROPERTY_OFFSET(Self, m_FileName), sizeof(DString), 0,
                                        kPropertyShown, "", nullptr));
  info->AddProperty(new CStringProperty("Display Name", PROPERTY_OFFSET(Self, m_DisplayName), sizeof(DString),
                                        0, kPropertyShown, "", nullptr));
  info->AddProperty(new CIntProperty("Sort Rank", PROPERTY_OFFSET(Self, m_SortRank), sizeof(int32_t), 0,
                                     kPropertyShown, 0, nullptr, 0, 0));
  info->AddProperty(new CUIntProperty("Total Levels In Set", PROPERTY_OFFSET(Self, m_TotalLevelsInSet),
                                      sizeof(uint32_t), 0, kPropertyShown, 0, nullptr, 0, 0));
}

IMPLEMENT_CLASS(CLevelSetInfoCacheItem, 1.0f, &CLevelSetInfoCacheItem::RegisterProperties);

void CLevelSetInfoCache::RegisterProperties(ClassInfo* info) {
  using Self = CLevelSetInfoCache;
  info->AddProperty(g_pLevelSets = new ArrayProperty(
                        "Level Sets", PROPERTY_OFFSET(Self, m_LevelSets.m_Count), sizeof(uint32_t),
                        PROPERTY_OFFSET(Self, m_LevelSets.m_Capacity), sizeof(uint32_t),
                        PROPERTY_OFFSET(Self, m_LevelSets.m_pData), sizeof(CLevelSetInfoCacheItem**),
                        "m_LevelSets", true,
                        new CObjectPointerProperty("Level Set", 0, sizeof(CObject*), 0,
                                                   CLevelSetInfoCacheItem::SGetClassInfo(), kPropertyShown),
                        kPropertyShown, nullptr));
}

IMPLEMENT_CLASS(CLevelSetInfoCache, 1.0f, &CLevelSetInfoCache::RegisterProperties);

CLevelSetInfoCache* CLevelSetInfoCache::GetInstance() {
  if (g_pInstance == nullptr) {
    g_pInstance = new CLevelSetInfoCache();
    // The pointer is set before the read, so a GetInstance call made while reading gets this
    // object and not a second one.
    g_pInstance->Reload();
  }
  return g_pInstance;
}

bool CLevelSetInfoCache::SaveAndDestroyInstance() {
  CLevelSetInfoCache* cache = g_pInstance;
  if (cache == nullptr) return true;
  // Cleared first, so that GetInstance cannot hand out an object that is about to be freed. The
  // cache is freed even when the save fails.
  g_pInstance = nullptr;
  if (IsReadOnlyFile(kFileName)) SetReadOnlyFile(kFileName, false);
  const bool saved = cache->SaveToFile(DString(kFileName), kWriteFlags);
  delete cache;
  return saved;
}

void CLevelSetInfoCache::DiscardInstanceForTest() {
  delete g_pInstance;
  g_pInstance = nullptr;
}

void CLevelSetInfoCache::Reload() {
  if (!PathExists(kFileName, kOpenUnchangedName)) {
    ResetAllPropertiesToDefault();
    return;
  }
  // Only a cache: a file the reader refuses is forgotten, and rewritten at exit.
  std::string report;
  // A read can stop with some items already filled in, so a failed one is followed by a full
  // reset.
  if (!RunCatchingFatalDataErrors(&LoadBody, this, &report)) ResetAllPropertiesToDefault();
}

CLevelSetInfoCacheItem* CLevelSetInfoCache::FindOrAdd(const DString& fileName) {
  for (uint32_t i = 0; i < m_LevelSets.m_Count; ++i) {
    CLevelSetInfoCacheItem* item = m_LevelSets.m_pData[i];
    if (item != nullptr && item->m_FileName.CompareNoCase(fileName) == 0) return item;
  }
  // A name the list no longer finds keeps an empty summary: a get past the end would read
  // the list's first set. A set the list finds but cannot read gets none, so that it is
  // listed nowhere and asked for again at the next start.
  CTazelLevelSetList& list = GetLevelSetList();
  const int32_t index = list.Find(fileName);
  // Find gives -1 for an unknown name: set stays null and a blank item is added. With 5 sets,
  // index 3 and a null from GetAt, the next line returns null and nothing is added.
  CPropTazelLevelSet* set = index >= 0 && index < list.GetCount() ? list.GetAt(index) : nullptr;
  if (set == nullptr && index >= 0 && index < list.GetCount()) return nullptr;
  const uint32_t count = m_LevelSets.m_Count;
  g_pLevelSets->SetCount(this, count + 1);
  // With 4 items the count must now be 5 and the new slot is 4. If the array did not grow, this
  // leaves before an item is made, so there is nothing to free.
  if (m_LevelSets.m_Count != count + 1) return nullptr;
  auto* item = new CLevelSetInfoCacheItem();
  item->ResetAllPropertiesToDefault();
  item->m_FileName = fileName;
  // The array owns its elements, so whatever SetCount put into the new slot is freed before the
  // slot is overwritten; deleting null does nothing.
  delete m_LevelSets.m_pData[count];
  m_LevelSets.m_pData[count] = item;
  if (set != nullptr) {
    item->m_DisplayName = set->GetName();
    item->m_SortRank = set->GetSortRank();
    item->m_TotalLevelsInSet = set->GetNumLevels();
  }
  return item;
}

CLevelSetInfoCacheItem* CLevelSetInfoCache::Refresh(int32_t levelSetIndex) {
  CTazelLevelSetList& list = GetLevelSetList();
  if (levelSetIndex < 0 || levelSetIndex >= list.GetCount()) return nullptr;
  const DString name = list.GetItemName(levelSetIndex);
  CLevelSetInfoCacheItem* item = FindOrAdd(DString(GetFileNamePart(name.GetText())));
  // Only an entry that is already loaded is read again. For one that is not, the cached values
  // stand, which spares the load.
  if (item != nullptr && list.IsItemLoaded(levelSetIndex)) {
    if (CPropTazelLevelSet* set = list.GetAt(levelSetIndex)) {
      item->m_DisplayName = set->GetName();
      item->m_SortRank = set->GetSortRank();
      item->m_TotalLevelsInSet = set->GetNumLevels();
    }
  }
  return item;
}
