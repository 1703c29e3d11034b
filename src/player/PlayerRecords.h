// The records of a player's profile: level statistics with the level's lock state, named
// integer variables, suspended games, completed attempts and high-score entries, with the
// tables of statistic kinds and their text forms.
#pragma once

#include <cstdint>

#include "core/DString.h"
#include "object/ClassInfo.h"
#include "object/NamedList.h"
#include "object/Object.h"
#include "object/ResourceReferenceProperty.h"
#include "player/LevelAttempt.h"

class CLevelInProgress;

// A reference to an item of a list the game provides (level sets, play modes, shape style
// sheets), found through the player data's link. A name the list no longer holds falls back
// to the first item: a player's own file must not end the run over a renamed level set. A
// record's level set is the exception: one that is gone, or a blank name (a record of no set),
// reads as -1, so that the profile drops the record instead of filing it under another set.
class CPlayerListReferenceProperty : public CResourceReferencePropertyBase {
 public:
  using ListGetter = VirtualArray* (*)();
  CPlayerListReferenceProperty(const char* name, uint32_t offset, ListGetter list, uint32_t visibility);
  CProperty* Clone() override { return new CPlayerListReferenceProperty(*this); }
  VirtualArray* GetList(void*) override { return m_pGetList(); }
  void ValueFromText(void* object, const DString& text, CObjectFile* file) override;
  // A blank name, or one that a list with items does not hold, reads as -1.
  void SetGoneNameGivesNone() { m_bGoneGivesNone = true; }

 private:
  ListGetter m_pGetList;
  bool m_bGoneGivesNone = false;
};

// The reference of a level-statistics record or an attempt to its level set.
CPlayerListReferenceProperty* NewRecordLevelSetReference(const char* name, uint32_t offset);

// The game's lists that stored records name items of.
VirtualArray* GetLevelSetListForRecords();
VirtualArray* GetPlayModeListForRecords();
VirtualArray* GetShapeStyleSheetListForRecords();
// The number of levels of the level set at that index; 0 when there is none.
uint32_t GetNumLevelsOfLevelSet(int32_t levelSet);

// Statistic kinds and the other kind tables of the player data.
enum : int32_t {
  STAT_BEST_WIN_TIME = 0,
  STAT_BEST_WIN_PERCENT = 1,
  STAT_BEST_SCORE = 2,
  STAT_ATTEMPTS = 3,
  STAT_SUCCESSES = 4,
  STAT_LOSSES = 5,
  STAT_LOST_BY_TIME = 6,
  STAT_LOST_BY_DYING = 7,
  STAT_PLAY_TIME = 8,
};
CStaticArrayList& GetLevelStatisticNames();
CStaticArrayList& GetTotalNames();
CStaticArrayList& GetRecentLevelResultNames();
CStaticArrayList& GetSuspendedGameStatisticNames();

DString FormatLevelStatistic(int32_t kind, float value);
DString FormatRecentLevelResult(int32_t kind, float value);
DString FormatTotal(int32_t kind, float value);
DString FormatSuspendedGameStatistic(int32_t kind, float value);

// The result of a finished level, as a completed attempt records it.
enum : int32_t { LEVEL_RESULT_WON = 0, LEVEL_RESULT_LOST_ON_TIME = 1, LEVEL_RESULT_QUIT = 2 };

class CPlayerLevelStats : public CObject {
  DECLARE_CLASS_INFO(CPlayerLevelStats, CObject)
 public:
  // The stored "Locked" state.
  enum : int32_t { LOCK_UNDEFINED = 0, LOCK_LOCKED = 1, LOCK_UNLOCKED = 2 };

  CPlayerLevelStats();
  ~CPlayerLevelStats() override;

  void Lock() { m_Locked = LOCK_LOCKED; }
  void Unlock() { m_Locked = LOCK_UNLOCKED; }
  bool IsLocked() const { return m_Locked == LOCK_LOCKED; }
  bool IsNotLocked() const { return m_Locked != LOCK_LOCKED; }
  // 0 for "Losses" and for kinds outside the table.
  float GetStatistic(int32_t kind) const;

  int32_t m_LevelSet = 0;
  uint32_t m_LevelWithinSet = 0xFFFFFFFFu;
  uint32_t m_Attempts = 0;
  uint32_t m_TimeFailures = 0;
  uint32_t m_Deaths = 0;
  uint32_t m_Successes = 0;
  float m_fTotalPlayTime = 0.0f;   // seconds
  float m_fBestWinTime = 0.0f;     // seconds; 0: none yet
  float m_fBestWinPercent = 0.0f;  // fraction; not stored
  uint32_t m_BestWinScore = 0;
  int32_t m_Locked = LOCK_UNDEFINED;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CProfileVariable : public CObject {
  DECLARE_CLASS_INFO(CProfileVariable, CObject)
 public:
  CProfileVariable();
  ~CProfileVariable() override;

  DString m_Name;
  int32_t m_Value = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CSuspendedGame : public CObject {
  DECLARE_CLASS_INFO(CSuspendedGame, CObject)
 public:
  CSuspendedGame();
  ~CSuspendedGame() override;
  // Takes the level over.
  void SetLevel(CLevelInProgress* level);

  CLevelInProgress* m_pSuspendedLevel = nullptr;  // owned

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CCompletedLevelAttempt : public CObject {
  DECLARE_CLASS_INFO(CCompletedLevelAttempt, CObject)
 public:
  CCompletedLevelAttempt();
  ~CCompletedLevelAttempt() override;

  int32_t m_Result = 0;  // 0 "Won", 1 "Died", 2 "Quit"
  int32_t m_Mode = 0;
  CLevelAttempt m_Data;
  DString m_VersionNumber;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CHighScoreData : public CObject {
  DECLARE_CLASS_INFO(CHighScoreData, CObject)
 public:
  CHighScoreData();
  ~CHighScoreData() override;

  DString m_Name;
  uint32_t m_Score = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
};
