// What the game's tests share: a player and game manager of the test's own, and level sets
// written into the test's data folder through the engine's own writer.
#pragma once

#include <map>
#include <string>

#include "GameManagerState.h"
#include "game/BoardServices.h"

class CPropTazelLevelSet;

namespace gametest {

// While alive, the game manager as the level sets ask it (put back after), with a player when
// SetPlayer says so.
class FakeLevelSetServices : public CPlayerProfileView {
 public:
  FakeLevelSetServices() { SetCurrentProfileView(nullptr); }
  ~FakeLevelSetServices() override { SetCurrentProfileView(nullptr); }
  void SetPlayer(bool on) { SetCurrentProfileView(on ? this : nullptr); }

  int32_t GetIntegerVariable(const char* name) override {
    auto found = m_Variables.find(name);
    return found != m_Variables.end() ? found->second : 0;
  }
  void SetIntegerVariable(const char* name, int32_t value) override { m_Variables[name] = value; }
  CPlayerLevelStatsView* GetLevelStats(int32_t, int32_t) override { return nullptr; }

  GameManagerState m_Manager;
  std::map<std::string, int32_t> m_Variables;
};

// A set of the given class with levels named "<name> 0", "<name> 1", ...
CPropTazelLevelSet* MakeSet(const char* name, int levels, bool userMade);
// Saves the set to the path (relative to the current folder) and deletes it.
void WriteSet(CPropTazelLevelSet* set, const std::string& path);

}  // namespace gametest
