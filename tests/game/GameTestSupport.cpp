/*
 * Builds a level set in memory, plain or user-made, and writes it to disk; the save takes the set
 * over, so its pointer is dead afterwards.
 */
#include "GameTestSupport.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"

namespace gametest {

CPropTazelLevelSet* MakeSet(const char* name, int levels, bool userMade) {
  CPropTazelLevelSet* set = userMade ? new CPropTazelLevelSetUserMade() : new CPropTazelLevelSet();
  set->SetName(DString(name));
  for (int i = 0; i < levels; ++i) {
    auto* level = new CPropTazelLevelStyleSheet();
    level->m_Name.Format("%s %d", name, i);
    set->InsertLevel(static_cast<uint32_t>(i), level);
  }
  return set;
}

void WriteSet(CPropTazelLevelSet* set, const std::string& path) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  EXPECT_TRUE(set->SaveToFile(DString(path.c_str()), 0x20)) << path;
  // Reached even when the save fails, since EXPECT_TRUE records the failure and carries on.
  delete set;
}

}  // namespace gametest
