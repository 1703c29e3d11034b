// The player data's link answers from the game manager: a resume asked by the player data is
// the manager's next level reset, once.
#include "editor/PlayerGameLink.h"

#include <gtest/gtest.h>

#include "game/LevelObjectResets.h"
#include "game/elements/GamePlayMode.h"
#include "game/manager/GameManager.h"

namespace {

int g_Rebuilds = 0;

TEST(PlayerGameLink, TheInstalledLinkIsTheGameManagers) {
  CPlayerGameLink& link = GetPlayerGameLink();
  CGameManager& manager = GetGameManager();
  EXPECT_EQ(link.GetPlayModeList(), static_cast<VirtualArray*>(&GetPlayModeList()));

  const int32_t previousSet = manager.GetLevelSetIndex();
  link.SetLevelSetIndex(3);
  EXPECT_EQ(manager.GetLevelSetIndex(), 3);
  EXPECT_EQ(link.GetLevelSetIndex(), 3);
  manager.SetLevelSetIndex(previousSet);

  struct Case {
    int32_t mode;
    bool inPlay;
  };
  for (const Case c :
       {Case{CGameManager::MODE_IDLE, false}, Case{CGameManager::MODE_LEVEL_EDIT_GLYPHS, false},
        Case{CGameManager::MODE_PAUSE, true}, Case{CGameManager::MODE_PLAY, true}}) {
    manager.m_Mode = c.mode;
    EXPECT_EQ(link.IsGameInPlay(), c.inPlay) << c.mode;
  }
  manager.m_Mode = CGameManager::MODE_IDLE;
}

TEST(PlayerGameLink, AResumeTakesTheNextLevelResetOnce) {
  CPlayerGameLink& link = GetPlayerGameLink();
  CGameManager& manager = GetGameManager();
  g_Rebuilds = 0;
  SetLevelObjectStep(LEVEL_RESUME_LEVEL, [](CProp*) { ++g_Rebuilds; });
  static CProp s_Level;
  CProp* const previous = manager.m_pKeyProps[KEY_PROP_LEVEL];
  manager.m_pKeyProps[KEY_PROP_LEVEL] = &s_Level;

  link.SetResumePending();
  EXPECT_TRUE(manager.IsResumePending());
  manager.ResetLevelObjects();
  manager.ResetLevelObjects();
  EXPECT_EQ(g_Rebuilds, 1);
  EXPECT_FALSE(link.TakeResumePending());

  link.SetResumePending();
  EXPECT_TRUE(link.TakeResumePending());
  EXPECT_FALSE(manager.IsResumePending()) << "taking it clears the manager's flag";

  manager.m_pKeyProps[KEY_PROP_LEVEL] = previous;
  SetLevelObjectStep(LEVEL_RESUME_LEVEL, nullptr);
}

}  // namespace
