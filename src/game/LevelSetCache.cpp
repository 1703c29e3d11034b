/*
 * Keeps one program-wide table of level-set summaries, looked up by item name. GetInstance loads
 * it and DestroyInstance writes it back; changes made in between stay in memory until then.
 * FindOrAddItem answers a known name from the table and goes to the level-set list just for a
 * missing one, while RefreshItem overwrites an entry from a set the caller already holds. Both add
 * through AppendItem, which needs the array property that registration leaves in g_pItemArray.
 */
#include "game/LevelSetCache.h"

#include <string>

#include "core/FatalError.h"
#include "core/FileUtils.h"
#include "game/LevelSet.h"
#include "object/ArrayProperty.h"
#include "object/IntProperty.h"
#include "object/ObjectPointerProperty.h"
#include "object/ObjectSaveLoad.h"
#include "object/StringProperty.h"

namespace {

ArrayProperty* g_pItemArray = nullptr;
CPropTazelLevelSetInfoCache* g_pInstance = nullptr;

}  // namespace

void CPropTazelLevelSetInfoCacheItem::RegisterProperties(ClassInfo* info) {
  using Self = CPropTazelLevelSetInfoCacheItem;
  info->AddProperty(new CUIntProperty("Number Of Levels In Set", PROPERTY_OFFSET(Self, m_NumberOfLevelsInSet),
                                      sizeof(uint32_t), 0, kPropertyShown, 1, nullptr, 0, 0));
  info->AddProperty(new CStringProperty("Friendly Name", PROPERTY_OFFSET(Self, m_FriendlyName),
                                        sizeof(DString), 0, kPropertyShown, "", nullptr));
  info->AddProperty(new CStringProperty("File Name", PROPERTY_OFFSET(Self, m_FileName), sizeof(DString), 0,
                                        kPropertyShown, "", nullptr));
}

IMPLEMENT_CLASS(CPropTazelLevelSetInfoCacheItem, 1.0f, &CPropTazelLevelSetInfoCacheItem::RegisterProperties);

void CPropTazelLevelSetInfoCache::RegisterProperties(ClassInfo* info) {
  using Self = CPropTazelLevelSetInfoCache;
  // The property works on the count, capacity and data fields of m_Items themselves, so a resize
  // through it shows in m_Items.m_Count, which AppendItem checks.
  info->AddProperty(
      g_pItemArray = new ArrayProperty(
          "Level Set Cache Infos", PROPERTY_OFFSET(Self, m_Items.m_Count), sizeof(uint32_t),
          PROPERTY_OFFSET(Self, m_Items.m_Capacity), sizeof(uint32_t), PROPERTY_OFFSET(Self, m_Items.m_pData),
          sizeof(CPropTazelLevelSetInfoCacheItem**), "m_LevelSetCacheInfoArray", true,
          new CObjectPointerProperty("Level Set Cache Info", 0, sizeof(CObject*), 0,
                                     CPropTazelLevelSetInfoCacheItem::SGetClassInfo(), kPropertyShown),
          kPropertyShown, nullptr));
}

IMPLEMENT_CLASS(CPropTazelLevelSetInfoCache, 1.0f, &CPropTazelLevelSetInfoCache::RegisterProperties);

CPropTazelLevelSetInfoCache* CPropTazelLevelSetInfoCache::GetInstance() {
  if (g_pInstance == nullptr) {
    g_pInstance = new CPropTazelLevelSetInfoCache();
    // Only a cache: a file the reader refuses, or reads only in part, is forgotten and
    // written anew at exit.
    std::string report;
    // A false result and a caught fatal data error end the same way: the reset drops the items the
    // load had already put in, and the run goes on with an empty table.
    if (!RunCatchingFatalDataErrors(
            [](void* cache) {
              return static_cast<CPropTazelLevelSetInfoCache*>(cache)->LoadFromFile(DString(kFileName),
                                                                                    0x220);
            },
            g_pInstance, &report))
      g_pInstance->ResetAllPropertiesToDefault();
  }
  return g_pInstance;
}

void CPropTazelLevelSetInfoCache::DestroyInstance() {
  CPropTazelLevelSetInfoCache* cache = g_pInstance;
  if (cache == nullptr) return;
  // Cleared before the save and the delete, so the global never points at a freed cache.
  g_pInstance = nullptr;
  if (IsReadOnlyFile(kFileName)) SetReadOnlyFile(kFileName, false);
  cache->SaveToFile(DString(kFileName), 0x20);
  delete cache;
}

// Linear search that ignores case, so "./Levels/A.VarnelOrv" also finds "./levels/a.varnelorv".
// Empty slots are skipped, and the first match wins.
CPropTazelLevelSetInfoCacheItem* CPropTazelLevelSetInfoCache::FindItem(const DString& fileName) const {
  for (uint32_t i = 0; i < m_Items.m_Count; ++i) {
    CPropTazelLevelSetInfoCacheItem* item = m_Items.m_pData[i];
    if (item != nullptr && item->m_FileName.CompareNoCase(fileName) == 0) return item;
  }
  return nullptr;
}

// Callers search first: nothing here stops a second item of the same name, and FindItem would
// return just the earlier one. With 4 items the count goes to 5 and the new item lands in slot 4;
// a count that did not change means the array could not grow.
CPropTazelLevelSetInfoCacheItem* CPropTazelLevelSetInfoCache::AppendItem(const DString& fileName) {
  const uint32_t count = m_Items.m_Count;
  g_pItemArray->SetCount(this, count + 1);
  if (m_Items.m_Count != count + 1) return nullptr;
  auto* item = new CPropTazelLevelSetInfoCacheItem();
  item->m_FileName = fileName;
  m_Items.m_pData[count] = item;
  return item;
}

CPropTazelLevelSetInfoCacheItem* CPropTazelLevelSetInfoCache::FindOrAddItem(const DString& fileName) {
  if (CPropTazelLevelSetInfoCacheItem* found = FindItem(fileName)) return found;
  CTazelLevelSetList& list = GetLevelSetList();
  const int32_t index = list.Find(fileName);
  // The set is fetched before the append, so a set that is unknown or cannot be read leaves no
  // half-filled item behind.
  CPropTazelLevelSet* set = index >= 0 ? list.GetAt(index) : nullptr;
  if (set == nullptr) return nullptr;
  CPropTazelLevelSetInfoCacheItem* item = AppendItem(fileName);
  if (item == nullptr) return nullptr;
  item->m_FriendlyName = set->GetName();
  item->m_NumberOfLevelsInSet = set->GetNumLevels();
  return item;
}

void CPropTazelLevelSetInfoCache::RefreshItem(const DString& fileName, const CPropTazelLevelSet& set) {
  CPropTazelLevelSetInfoCacheItem* item = FindItem(fileName);
  if (item == nullptr) item = AppendItem(fileName);
  if (item == nullptr) return;
  item->m_FriendlyName = set.GetName();
  item->m_NumberOfLevelsInSet = set.GetNumLevels();
}
