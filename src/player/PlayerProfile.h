// One player's lasting data: name, difficulty and play mode, a statistics record per level
// met (which carries the level's lock state), named integer variables that the game flow and
// the editors keep per player, and up to two suspended games, one for the game's own level
// sets and one for user-made ones.
#pragma once

#include <cstdint>

#include "core/DString.h"
#include "object/ClassInfo.h"
#include "object/Object.h"
#include "player/PlayerRecords.h"
#include "script/Script.h"

// {0 "Normal", 1 "Insane"}.
CStaticArrayList& GetDifficultyNames();

class CPlayerProfile : public CObject {
  DECLARE_CLASS_INFO(CPlayerProfile, CObject)
 public:
  enum : int32_t { DIFFICULTY_NORMAL = 0, DIFFICULTY_INSANE = 1 };

  CPlayerProfile();
  ~CPlayerProfile() override;
  // Drops what names a level set that is gone and takes "level set" to where its set now is.
  void AfterRead(CObjectSlot* slot) override;
  // Keeps the name of the "level set" variable's set beside it.
  void BeforeWrite() override;

  // The level-set list sorts its sets at every start, while a set made during a run is added
  // at its end: an index kept from one run to the next may name another set. The records and
  // attempts name their set in the file; the "level set" variable keeps the name of its set in
  // a second variable, named kLevelSetNamePrefix + the set's item name, whose value is the
  // index it was written for (an older program that moves "level set" leaves it stale, and it
  // is then not followed).
  static constexpr const char* kLevelSetNamePrefix = "level set name:";
  // Removes every record, suspended game and completed attempt of the level set.
  void ForgetLevelSet(int32_t levelSet);

  // First variable of that name, ignoring case; 0 / null when there is none.
  int32_t GetIntegerVariable(const char* name);
  void SetIntegerVariable(const char* name, int32_t value);
  CProfileVariable* FindVariable(const char* name) const;

  // Never null: a level met for the first time gets a record, locked.
  CPlayerLevelStats* GetLevelStats(int32_t levelSet, int32_t level);
  CPlayerLevelStats* FindLevelStats(int32_t levelSet, uint32_t level) const;
  CPlayerLevelStats* CreateLevelStats(int32_t levelSet, uint32_t level);
  // 0 without a record; none is made.
  float GetLevelStatistic(int32_t kind, int32_t levelSet, uint32_t level) const;
  // Records with "Successes" or "Best Win Score" not 0, over every level set.
  uint32_t CountPlayedLevels();
  // A completed attempt of the level in progress, and the attempt counted on the level's
  // record (LEVEL_RESULT_*).
  void RecordLevelResult(int32_t result);

  int32_t GetDifficulty() const { return m_Difficulty; }
  void SetDifficulty(int32_t value) { m_Difficulty = value; }
  int32_t GetCurrentPlayMode() const { return m_CurrentPlayMode; }
  void SetCurrentPlayMode(int32_t index) { m_CurrentPlayMode = index; }

  bool HasSuspendedGame(bool userMade) const;
  // A clone of the level in progress into the slot of the current level set's kind, then
  // the player data is saved.
  void SaveSuspendedGame(bool unused = false);
  // Copies the suspended level back and has the next level reset rebuild from it; false
  // when the slot is empty. The suspended game stays.
  bool ResumeSuspendedGame(bool userMade);
  void DeleteSuspendedGame(bool userMade);
  CSuspendedGame* GetSuspendedGame(bool userMade) const {
    return userMade ? m_pSuspendedGameUserMade : m_pSuspendedGame;
  }
  float GetTotal(int32_t) const { return 0.0f; }

  DString m_Name;
  uint32_t m_PersonalBest = 0;
  int32_t m_Difficulty = DIFFICULTY_NORMAL;
  TOwnedArray<CPlayerLevelStats> m_LevelStats;
  TOwnedArray<CProfileVariable> m_ProfileVariables;
  TOwnedArray<CCompletedLevelAttempt> m_LevelAttempts;
  uint32_t m_LastGameScore = 0;                        // not stored; set at the end of a game
  CSuspendedGame* m_pSuspendedGame = nullptr;          // owned
  CSuspendedGame* m_pSuspendedGameUserMade = nullptr;  // owned
  int32_t m_CurrentPlayMode = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
  CProfileVariable* FindLevelSetNameVariable() const;
  // "level set" from the name beside it, when the name still goes with it.
  void FollowLevelSetName();
  void ReplaceSuspendedGame(bool userMade, CSuspendedGame* game);
};
