// The player data of a test's own. `TestPlayers`: a profile set, the current one while this
// lives, with one player ("Tester") unless asked for none. `TestPlayerData`: that and a level
// in progress, so what the board and its elements record goes to the player data itself. The
// set writes nothing unless a test turns its saves on. The board the test installed stays the
// board.
#pragma once

#include <algorithm>
#include <filesystem>
#include <vector>

#include "game/BoardState.h"
#include "player/LevelInProgress.h"
#include "player/PlayerProfileSet.h"

namespace gametest {

class TestPlayers {
 public:
  explicit TestPlayers(bool player = true) {
    m_Players.m_bSaveDisabledDueToCheat = 1;
    CPlayerProfileSet::SetInstanceForTest(&m_Players);
    if (player) m_Players.AddPlayer(DString("Tester"));
  }
  ~TestPlayers() { CPlayerProfileSet::SetInstanceForTest(nullptr); }
  TestPlayers(const TestPlayers&) = delete;
  TestPlayers& operator=(const TestPlayers&) = delete;

  // From then on the set writes "Player.dat" in the current folder (when its text changed).
  void TurnSavesOn() { m_Players.m_bSaveDisabledDueToCheat = 0; }
  // Whether "Player.dat" is there; a test removes it to see the next save.
  static bool PlayerFileWritten() { return std::filesystem::exists(CPlayerProfileSet::kFileName); }
  static void RemovePlayerFile() { std::filesystem::remove(CPlayerProfileSet::kFileName); }
  // The first player current, or nobody.
  void SetPlayer(bool on) {
    if (on) Profile();
    m_Players.SetCurrentPlayer(on ? 0 : CPlayerProfileSet::kNoPlayer);
  }
  // The first player, made when there is none; it stays current or not as it was.
  CPlayerProfile& Profile() {
    if (m_Players.GetPlayerCount() == 0) {
      m_Players.AddPlayer(DString("Tester"));
      m_Players.SetCurrentPlayer(CPlayerProfileSet::kNoPlayer);
    }
    return *m_Players.GetProfile(0);
  }
  int32_t Variable(const char* name) { return Profile().GetIntegerVariable(name); }
  void SetVariable(const char* name, int32_t value) { Profile().SetIntegerVariable(name, value); }
  // The record of a level, when the game made one.
  bool HasRecord(int32_t set, uint32_t level) { return Profile().FindLevelStats(set, level) != nullptr; }
  bool IsLocked(int32_t set, int32_t level) { return Profile().GetLevelStats(set, level)->IsLocked(); }
  // Levels 0 to last of the set open, the rest up to count locked.
  void OpenUpTo(int32_t set, int32_t last, int32_t count = 0) {
    for (int32_t i = 0; i < std::max(count, last + 1); ++i) {
      CPlayerLevelStats* stats = Profile().GetLevelStats(set, i);
      if (i <= last)
        stats->Unlock();
      else
        stats->Lock();
    }
  }
  // The results of the finished levels, in order.
  std::vector<int32_t> Results() {
    std::vector<int32_t> results;
    const TOwnedArray<CCompletedLevelAttempt>& attempts = Profile().m_LevelAttempts;
    for (uint32_t i = 0; i < attempts.m_Count; ++i)
      if (attempts.m_pData[i]) results.push_back(attempts.m_pData[i]->m_Result);
    return results;
  }

  CPlayerProfileSet m_Players;
};

class TestPlayerData : public TestPlayers {
 public:
  explicit TestPlayerData(bool player = true) : TestPlayers(player) {
    CLevelInProgressBoard* board = GetLevelInProgressBoard();
    CLevelInProgress::SetInstanceForTest(&m_Level);
    SetLevelInProgressBoard(board);
  }
  ~TestPlayerData() {
    CLevelInProgressBoard* board = GetLevelInProgressBoard();
    CLevelInProgress::SetInstanceForTest(nullptr);
    SetLevelInProgressBoard(board == &m_Level ? nullptr : board);
  }
  // A count of the level's shape records over every style sheet, e.g. &CPerShapeStats::m_Crushed.
  uint32_t Count(uint32_t CPerShapeStats::*field) const {
    uint32_t total = 0;
    const TOwnedArray<CPerShapeStats>& stats = m_Level.m_LevelStats.m_ShapeStats;
    for (uint32_t i = 0; i < stats.m_Count; ++i)
      if (stats.m_pData[i]) total += stats.m_pData[i]->*field;
    return total;
  }

  CLevelInProgress m_Level;
};

}  // namespace gametest
