// Shared by the player-data tests: the game's lists that the records name items of, filled
// with the test's own, and a folder that the run's profile set and level in progress are
// pointed at for one test.
#pragma once

#include <memory>
#include <string>

#include "player/LevelInProgress.h"
#include "player/PlayerProfileSet.h"
#include "support/TestSupport.h"

namespace playertest {

// While alive: level sets "Set Zero" .. "Set Three" of four levels each ("Set Zero" and
// "Set Three" user-made), shape style sheets "Shape A" .. "Shape D" and ten playfield layouts.
class TestLists {
 public:
  TestLists();
  ~TestLists();
};

// A temporary program folder with the lists filled; the test's own set and level in
// progress stand in for the run's while it lives.
class PlayerFolder {
 public:
  PlayerFolder();
  ~PlayerFolder();
  testsupport::TempDataFolder& Folder() { return m_Folder; }
  // A set that loads "Player.dat" from the folder as the run's does, and is the run's.
  CPlayerProfileSet* LoadSet();
  // Saves (as at exit) and forgets the set.
  void CloseSet();
  CPlayerProfileSet* Set() { return m_pSet.get(); }
  CLevelInProgress& Level() { return *m_pLevel; }

 private:
  testsupport::TempDataFolder m_Folder;
  TestLists m_Lists;
  std::unique_ptr<CPlayerProfileSet> m_pSet;
  std::unique_ptr<CLevelInProgress> m_pLevel;
};

}  // namespace playertest
