// Every player of this installation in one object, `CPlayerProfileSet`, kept in the object
// text file "Player.dat" in the program folder: the players, the current one, the
// high-score table and a random number naming this player data.
//
// The run's set loads the file once, on first use, and writes it back at fixed moments
// (players added or deleted, suspended games saved or deleted, levels unlocked, an explicit
// save) and at exit; after a cheat nothing is written for the rest of the run.
//
// A file that exists but cannot be read is never written over: it is renamed to the first
// free name of "Player.dat.bad", "Player.dat.bad1", ..., the person is told once, and the
// run starts without players. When even the rename fails, the run saves nothing. A file
// read only in part (lines the reader passed over) is copied to that name before anything
// saves over it, with a word to the person. A save that fails is told once per run; the
// game goes on and every later save tries again.
#pragma once

#include <cstdint>

#include "core/DString.h"
#include "object/ClassInfo.h"
#include "object/Object.h"
#include "player/PlayerProfile.h"
#include "script/Script.h"

class CPlayerProfileSet : public CObject {
  DECLARE_CLASS_INFO(CPlayerProfileSet, CObject)
 public:
  static constexpr const char* kFileName = "Player.dat";
  static constexpr uint32_t kNoPlayer = 0xFFFFFFFFu;
  static constexpr uint32_t kMaxHighScores = 100;

  CPlayerProfileSet();
  // The set that loaded "Player.dat" saves it first.
  ~CPlayerProfileSet() override;
  void AfterRead(CObjectSlot* slot) override;

  // The run's set, loaded from "Player.dat" on first use.
  static CPlayerProfileSet* GetInstance();
  // A test's own set in place of the run's; null goes back.
  static void SetInstanceForTest(CPlayerProfileSet* set);

  // Reads "Player.dat" into this set and makes the set the file's keeper (it saves at
  // destruction). Missing: an empty set. Unreadable: kept aside and reported, an empty set.
  void LoadPlayerFile();

  CPlayerProfile* GetCurrentProfile() const { return GetProfile(m_CurrentPlayerIndex); }
  uint32_t GetCurrentPlayerIndex() const { return m_CurrentPlayerIndex; }
  uint32_t GetPlayerCount() const { return m_Profiles.m_Count; }
  CPlayerProfile* GetProfile(uint32_t index) const { return m_Profiles.GetAt(index); }
  // "{Nobody}" past the end.
  const DString& GetPlayerName(uint32_t index) const;
  void SetCurrentPlayer(uint32_t index);
  void AddPlayer(const DString& name);
  void DeletePlayer(uint32_t index);

  // Writes "Player.dat" unless saving is off; true when the file holds the set.
  bool Save();
  // The exit path's saver: the run's set, when it was made, keeps every change.
  static void SaveRunSetAtExit();
  static void ResetSaveFailureReportForTest();
  // Reads the file again, a damaged one handled as at the first load.
  void Reload();
  bool GetFileName(DString& out) const {
    out = kFileName;
    return true;
  }
  void DisableSaveDueToCheat() { m_bSaveDisabledDueToCheat = 1; }
  // Every player's records, and a record for every level of the sets there are now.
  void UnlockAllLevels();
  // A level set the player deleted: every player's records, suspended games and attempts of it
  // go, then the player data is saved. The set's entry stays in the list for the run, so no other
  // index moves.
  void ForgetLevelSet(int32_t levelSet);
  bool IsSaveDisabledDueToCheat() const { return m_bSaveDisabledDueToCheat != 0; }
  // Off for the run when an unreadable file could not be kept aside.
  bool IsSaveDisabledForDamage() const { return m_bSaveDisabledForDamage; }
  uint32_t GetPlayerDataGuid() const { return m_PlayerDataGuid; }

  void AddHighScore(const DString& name, uint32_t score);
  uint32_t GetHighScoreCount() const { return m_HighScores.m_Count; }
  CHighScoreData* GetHighScore(uint32_t index) const { return m_HighScores.GetAt(index); }
  int32_t FindHighScoreOfLastGame(const CPlayerProfile* profile) const;

  float GetBestLevelStatistic(int32_t kind, int32_t levelSet, uint32_t level) const;
  int32_t GetPlayerIndexForBestLevelStatistic(int32_t kind, int32_t levelSet, uint32_t level) const;
  float GetTotal(int32_t) const { return 0.0f; }
  int32_t GetPlayerIndexRankedByTotal(int32_t kind, uint32_t rank) const;

  uint32_t m_CurrentPlayerIndex = 0;
  TOwnedArray<CPlayerProfile> m_Profiles;
  TOwnedArray<CHighScoreData> m_HighScores;
  uint32_t m_PlayerDataGuid = 0;
  uint8_t m_bSaveDisabledDueToCheat = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
  void ReadPlayerFile();
  // The run's set (or a test's) gives the board its current player's profile.
  bool m_bKeepsPlayerFile = false;
  bool m_bSaveDisabledForDamage = false;
};

// The current player's profile of the run's set, or null.
CPlayerProfile* GetCurrentPlayerProfile();

// The run's set, then the run's level in progress, so that the set outlives it at exit.
void LoadRunPlayerData();
// The current player's "rank" moved by delta, wrapping over the rank list.
void ChangeCurrentPlayerRank(int32_t delta);
// At exit: a game in play (or paused) is suspended into the current profile, unless it is
// the tutorial's or one is kept already (the exit path's savers then write the files).
void SuspendGameInPlay();
