// Every shipped level played to its win through the window's message queue, a set per program:
// the level chosen as the map's dot chooses it, "Play" on the menu, the shapes aimed from the
// board's open cells, and "Menu" on the level-complete screen back to the next one.
#include <string>

#include <gtest/gtest.h>

#include "LevelPlayer.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "player/PlayerProfile.h"
#include "player/PlayerRecords.h"

namespace {

class ShippedLevelsTest : public LevelPlayer {
 protected:
  void PlayEveryLevelOf(const char* name) {
    CGameBase* game = StartWithNewPlayer();
    ASSERT_NE(game, nullptr);
    const int32_t index = GetLevelSetList().Find(name);
    ASSERT_GT(index, 0) << name;
    CPropTazelLevelSet* set = GetLevelSetList().GetAt(index);
    ASSERT_NE(set, nullptr);
    ASSERT_GT(set->GetNumLevels(), 0u);
    CPlayerProfile* player = CPlayerProfileSet::GetInstance()->GetCurrentProfile();
    for (uint32_t level = 0; level < set->GetNumLevels(); ++level) {
      ChooseLevelSet(name);
      GetCurrentLevelSet()->SetCurrentLevelIndex(static_cast<int32_t>(level));
      PressPlay();
      ASSERT_EQ(TopName(), "PlayGame") << name << " " << level + 1;
      ASSERT_EQ(GetCurrentLevelStyleSheet(), set->GetLevel(static_cast<int32_t>(level)))
          << name << " " << level + 1;
      EXPECT_TRUE(PlayToWin()) << set->GetLevel(static_cast<int32_t>(level))->m_Name.GetText() << " not won, "
                               << TopName() << " on top";
      CPlayerLevelStats* stats = player->FindLevelStats(index, static_cast<int32_t>(level));
      ASSERT_NE(stats, nullptr);
      EXPECT_EQ(stats->GetSuccesses(), 1u) << name << " " << level + 1;
      ClickAt(510, 405);  // "Menu"
      Step(5);
      ASSERT_EQ(TopName(), "MenuMain");
    }
    delete game;
  }
};

// clang-format off
TEST_F(ShippedLevelsTest, Demo)        { PlayEveryLevelOf("Demo"); }
TEST_F(ShippedLevelsTest, Tutorial)    { PLAY_IN_OWN_PROCESS(PlayEveryLevelOf("Tutorial")); }
TEST_F(ShippedLevelsTest, Anubis)      { PLAY_IN_OWN_PROCESS(PlayEveryLevelOf("Anubis")); }
TEST_F(ShippedLevelsTest, Isis)        { PLAY_IN_OWN_PROCESS(PlayEveryLevelOf("Isis")); }
TEST_F(ShippedLevelsTest, Ra)          { PLAY_IN_OWN_PROCESS(PlayEveryLevelOf("Ra")); }
TEST_F(ShippedLevelsTest, Tutankhamun) { PLAY_IN_OWN_PROCESS(PlayEveryLevelOf("Tutankhamun")); }
TEST_F(ShippedLevelsTest, Bonus1)      { PLAY_IN_OWN_PROCESS(PlayEveryLevelOf("Bonus1")); }
TEST_F(ShippedLevelsTest, Bonus2)      { PLAY_IN_OWN_PROCESS(PlayEveryLevelOf("Bonus2")); }
// clang-format on

}  // namespace
