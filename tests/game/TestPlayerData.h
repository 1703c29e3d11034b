// What the board and its elements record goes to the player data itself: a level in progress
// and a profile set of the test's own while this lives, with one player unless asked for none.
// The set writes nothing unless a test turns its saves on. The board the test installed stays
// the board.
#pragma once

#include <filesystem>

#include "game/BoardState.h"
#include "player/LevelInProgress.h"
#include "player/PlayerProfileSet.h"

namespace gametest {

class TestPlayerData {
 public:
  explicit TestPlayerData(bool player = true) {
    CLevelInProgressBoard* board = GetLevelInProgressBoard();
    CLevelInProgress::SetInstanceForTest(&m_Level);
    SetLevelInProgressBoard(board);
    m_Players.m_bSaveDisabledDueToCheat = 1;
    CPlayerProfileSet::SetInstanceForTest(&m_Players);
    if (player) m_Players.AddPlayer(DString("Tester"));
  }
  ~TestPlayerData() {
    CLevelInProgressBoard* board = GetLevelInProgressBoard();
    CPlayerProfileSet::SetInstanceForTest(nullptr);
    CLevelInProgress::SetInstanceForTest(nullptr);
    SetLevelInProgressBoard(board == &m_Level ? nullptr : board);
  }
  TestPlayerData(const TestPlayerData&) = delete;
  TestPlayerData& operator=(const TestPlayerData&) = delete;

  // From then on the set writes "Player.dat" in the current folder (when its text changed).
  void TurnSavesOn() { m_Players.m_bSaveDisabledDueToCheat = 0; }
  // Whether "Player.dat" is there; a test removes it to see the next save.
  static bool PlayerFileWritten() { return std::filesystem::exists(CPlayerProfileSet::kFileName); }
  static void RemovePlayerFile() { std::filesystem::remove(CPlayerProfileSet::kFileName); }
  void SetPlayer(bool on) { m_Players.SetCurrentPlayer(on ? 0 : CPlayerProfileSet::kNoPlayer); }
  // A count of the level's shape records over every style sheet, e.g. &CPerShapeStats::m_Crushed.
  uint32_t Count(uint32_t CPerShapeStats::*field) const {
    uint32_t total = 0;
    const TOwnedArray<CPerShapeStats>& stats = m_Level.m_LevelStats.m_ShapeStats;
    for (uint32_t i = 0; i < stats.m_Count; ++i)
      if (stats.m_pData[i]) total += stats.m_pData[i]->*field;
    return total;
  }

  CLevelInProgress m_Level;
  CPlayerProfileSet m_Players;
};

}  // namespace gametest
