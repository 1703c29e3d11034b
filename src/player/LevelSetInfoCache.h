// "Levelsets.dat": the summaries that the level-set selection shows (display name, sort rank,
// level count by set file name), so that listing the sets does not load every one of them.
// Items are appended in the order sets are first met and never removed. The file is read on
// first use and written once, by the game's exit path, through the atomic save of the file
// layer; a damaged file gives an empty cache that refills as sets are listed.
#pragma once

#include <cstdint>

#include "core/DString.h"
#include "object/Object.h"
#include "script/Script.h"

class CLevelSetInfoCacheItem : public CObject {
  DECLARE_CLASS_INFO(CLevelSetInfoCacheItem, CObject)
 public:
  CLevelSetInfoCacheItem() { ConstructOwnProperties(); }
  ~CLevelSetInfoCacheItem() override { DestructOwnProperties(); }

  DString m_FileName;  // the file part of the set's item name in the level-set list
  DString m_DisplayName;
  int32_t m_SortRank = 0;
  uint32_t m_TotalLevelsInSet = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CLevelSetInfoCache : public CObject {
  DECLARE_CLASS_INFO(CLevelSetInfoCache, CObject)
 public:
  static constexpr const char* kFileName = "Levelsets.dat";

  CLevelSetInfoCache() { ConstructOwnProperties(); }
  ~CLevelSetInfoCache() override { DestructOwnProperties(); }

  // Made and loaded from the file on first use.
  static CLevelSetInfoCache* GetInstance();
  // The exit path: clears a read-only attribute, saves the file and frees the cache; the next
  // GetInstance reads the file again. False when the save failed; true without a cache.
  static bool SaveAndDestroyInstance();
  // Frees the cache without saving (a test's fresh run).
  static void DiscardInstanceForTest();

  // Reads the file again; a missing or damaged one empties the cache.
  void Reload();
  // The item of a set file name (case ignored); a new one is summarised from the set the
  // level-set list finds under that name, left empty when it finds none.
  CLevelSetInfoCacheItem* FindOrAdd(const DString& fileName);
  // FindOrAdd of the entry's file part, brought up to date when the entry is loaded. Null for
  // an index outside the list.
  CLevelSetInfoCacheItem* Refresh(int32_t levelSetIndex);

  uint32_t GetCount() const { return m_LevelSets.m_Count; }
  CLevelSetInfoCacheItem* GetItem(uint32_t i) const { return m_LevelSets.GetAt(i); }

 private:
  static void RegisterProperties(ClassInfo* info);

  TOwnedArray<CLevelSetInfoCacheItem> m_LevelSets;
};
