// "LevelSetCache.dat": a summary of level sets (display name and level count by item name)
// so that menus can show user-made sets without loading them. An item is made the first time
// a set is asked for and refreshed when the game saves that set; the cache is saved by the
// exit path's savers, rewriting the file only when its text changed. A damaged file is
// forgotten.
#pragma once

#include <cstdint>

#include "core/DString.h"
#include "object/Object.h"
#include "script/Script.h"

class CPropTazelLevelSet;

class CPropTazelLevelSetInfoCacheItem : public CObject {
  DECLARE_CLASS_INFO(CPropTazelLevelSetInfoCacheItem, CObject)
 public:
  CPropTazelLevelSetInfoCacheItem() { ConstructOwnProperties(); }
  ~CPropTazelLevelSetInfoCacheItem() override { DestructOwnProperties(); }

  uint32_t m_NumberOfLevelsInSet = 1;
  DString m_FriendlyName;
  DString m_FileName;  // the set's item name in the level-set list

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CPropTazelLevelSetInfoCache : public CObject {
  DECLARE_CLASS_INFO(CPropTazelLevelSetInfoCache, CObject)
 public:
  static constexpr const char* kFileName = "LevelSetCache.dat";

  CPropTazelLevelSetInfoCache() { ConstructOwnProperties(); }
  ~CPropTazelLevelSetInfoCache() override { DestructOwnProperties(); }

  // Made and loaded from the file on first use.
  static CPropTazelLevelSetInfoCache* GetInstance();
  // Saves the cache (clearing the file's read-only flag first) and frees it; the next
  // GetInstance reads the file again. Nothing when no cache was made.
  static void DestroyInstance();

  // The item for a set's item name; made from the loaded set when missing. Null when the
  // list has no such set.
  CPropTazelLevelSetInfoCacheItem* FindOrAddItem(const DString& fileName);
  CPropTazelLevelSetInfoCacheItem* FindItem(const DString& fileName) const;
  // Brings the item of a saved set up to date (made when missing).
  void RefreshItem(const DString& fileName, const CPropTazelLevelSet& set);
  uint32_t GetNumItems() const { return m_Items.m_Count; }

 private:
  static void RegisterProperties(ClassInfo* info);
  CPropTazelLevelSetInfoCacheItem* AppendItem(const DString& fileName);

  TOwnedArray<CPropTazelLevelSetInfoCacheItem> m_Items;
};
