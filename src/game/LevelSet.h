// Level sets: named, ordered lists of levels, one object text file each (".VarnelOrv"). The
// game ships its sets in "Resources/LevelSets"; players keep their own under "./Levels/".
// The program-wide level-set list finds and loads them; it also keeps the index of the
// user-made sets, built once per run the first time it is asked for.
//
// A set that does not come from the shipped folder (a user-made one, or one named by its own
// path, as a file opened from the desktop is) is data from outside: its load removes every
// script object that could reach beyond the level (ending the game, opening windows or
// addresses, uploading, deleting or saving player data, writing files), with a line in the
// data build log for each. Such a file is never written back for being read, and a damaged
// one (junk, cut short, naming what the data does not hold) ends no run: it is left out for
// the rest of the run, the player is told once which file it is, and the file stays as it is.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/DString.h"
#include "object/ResourceList.h"
#include "script/Script.h"

class CPropTazelLevelStyleSheet;

class CPropTazelLevelSet : public CObject {
  DECLARE_CLASS_INFO(CPropTazelLevelSet, CObject)
 public:
  // The current level index starts as the current player's "level index" (-1 without one).
  CPropTazelLevelSet();
  ~CPropTazelLevelSet() override;

  const DString& GetName() const { return m_Name; }
  void SetName(const DString& name) { m_Name = name; }
  int32_t GetSortRank() const { return m_SortRank; }
  void SetSortRank(int32_t rank) { m_SortRank = rank; }
  uint32_t GetNumLevels() const { return m_Levels.m_Count; }

  // Level i; -1: the current level. An index outside the levels reads level 0 (for -1 the
  // current index becomes 0). An empty set first gets a copy of the "Template" set's first
  // level, or a default level when that set has none.
  CPropTazelLevelStyleSheet* GetLevel(int32_t index);
  // Takes the level (null: a copy of the "Template" set's first level); an index past the end
  // appends. Answers the index, -1 when the array could not grow.
  int32_t InsertLevel(uint32_t at, CPropTazelLevelStyleSheet* level);
  // Deletes level i (below the count) and closes the gap.
  void DeleteLevel(uint32_t index);
  void RemoveLevel(uint32_t index) { DeleteLevel(index); }
  void SwapLevels(uint32_t first, uint32_t second);

  // From the player's "level index"; -1 (unchanged) without a player.
  int32_t GetCurrentLevelIndex();
  // Into the player's "level index" and the set; nothing without a player.
  void SetCurrentLevelIndex(int32_t index);

  // Marks a set that the player deleted during the run; not stored.
  bool IsDeleted() const { return m_bDeleted != 0; }
  void SetDeleted(bool deleted) { m_bDeleted = deleted ? 1 : 0; }

 private:
  static void RegisterProperties(ClassInfo* info);

  DString m_Name;
  int32_t m_SortRank = 0;
  int32_t m_CurrentLevelIndex = -1;
  uint8_t m_bDeleted = 0;
  TOwnedArray<CPropTazelLevelStyleSheet> m_Levels;
};

class CPropTazelLevelSetUserMade : public CPropTazelLevelSet {
  DECLARE_CLASS_INFO(CPropTazelLevelSetUserMade, CPropTazelLevelSet)
 public:
  CPropTazelLevelSetUserMade() { ConstructOwnProperties(); }
  ~CPropTazelLevelSetUserMade() override { DestructOwnProperties(); }
};

class CTazelLevelSetList : public CResourceList<CPropTazelLevelSet> {
 public:
  CTazelLevelSetList() : CResourceList<CPropTazelLevelSet>("VarnelOrv") {}

  // Also forgets the user-set index and the damaged sets.
  void SetSource(const char* listName, const char* folder, uint32_t flags) override;
  const char* GetSecondFolder() override { return "./Levels"; }
  CObject* CreateObjectFromFile(const char* folder, const char* name, CObject** outObject) override;

  // Builds the index of user-made sets unless it holds any entry.
  void RebuildUserLevelSetIndex();
  uint32_t GetNumUserLevelSets();
  // Empty text when i is not below the count.
  DString GetUserLevelSetFileName(uint32_t index);
  // The list index of user set i in the index as built so far; -1 past it.
  int32_t GetLevelSetIndexOfUserLevelSet(uint32_t index) const;
  DString GetUserLevelSetFriendlyName(uint32_t index);
  uint32_t GetNumLevelsInUserLevelSet(uint32_t index);
  // True when the item's file is not found inside an archive.
  bool IsLooseLevelSetFile(int32_t index);
  // How many items are loaded.
  uint32_t GetLoadedCount() const;
  // A set from outside that could not be read this run; its item gives no set.
  bool IsDamagedItem(int32_t index);

  // Names that come from outside the shipped folder: a path of their own ("./Levels/...",
  // a file named on the command line).
  static bool IsUntrustedItemName(const DString& name);

 private:
  std::vector<int32_t> m_UserLevelSetIndex;
  std::set<std::string> m_DamagedSets;  // their file paths, in lower case
};

CTazelLevelSetList& GetLevelSetList();

// The set at the game manager's level-set index; null when the list is empty.
CPropTazelLevelSet* GetCurrentLevelSet();
// The current level of the current set; null without a set.
CPropTazelLevelStyleSheet* GetCurrentLevelStyleSheet();
bool IsCurrentLevelSetUserMade();

// Removes, from an object loaded from outside data, every owned object whose class may reach
// beyond the level; one data build log line per object removed under source. Answers how
// many were removed.
uint32_t RemoveUntrustedScriptObjects(CObject* object, const DString& source);
// Whether objects of the class are refused in outside data: its class, or an ancestor,
// declared a reach beyond the level where it was registered (object/ClassInfo.h).
bool IsClassRefusedInUntrustedData(const ClassInfo* info);
