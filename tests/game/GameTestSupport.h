// What the game's tests share: a player and game manager of the test's own, and level sets
// written into the test's data folder through the engine's own writer.
#pragma once

#include <string>

#include "GameManagerState.h"
#include "TestPlayerData.h"

class CPropTazelLevelSet;

namespace gametest {

// While alive, the game manager as the level sets ask it (put back after), and player data of
// the test's own, with a player when SetPlayer says so.
class LevelSetServices : public TestPlayers {
 public:
  LevelSetServices() : TestPlayers(false) {}
  GameManagerState m_Manager;
};

// A set of the given class with levels named "<name> 0", "<name> 1", ...
CPropTazelLevelSet* MakeSet(const char* name, int levels, bool userMade);
// Saves the set to the path (relative to the current folder) and deletes it.
void WriteSet(CPropTazelLevelSet* set, const std::string& path);

}  // namespace gametest
