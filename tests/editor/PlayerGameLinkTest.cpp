// The player data's link answers from the game manager: a resume asked by the player data is
// the manager's next level reset, once.
#include "editor/PlayerGameLink.h"

#include <gtest/gtest.h>

#include "game/elements/GamePlayMode.h"
#include "game/elements/Obelisk.h"
#include "game/manager/GameManager.h"

namespace {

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

// The obelisk tells them apart: a resume only clears its pauses, a fresh start its height.
TEST(PlayerGameLink, AResumeTakesTheNextLevelResetOnce) {
  CPlayerGameLink& link = GetPlayerGameLink();
  CGameManager& manager = GetGameManager();
  CPropTazelObelisk obelisk;
  CProp* const previous = manager.m_pKeyProps[KEY_PROP_OBELISK];
  manager.m_pKeyProps[KEY_PROP_OBELISK] = &obelisk;
  obelisk.Progress().m_fVisualSuccessPercent = 55.0f;
  obelisk.SetPauses(true);

  link.SetResumePending();
  EXPECT_TRUE(manager.IsResumePending());
  manager.ResetLevelObjects();
  EXPECT_FALSE(obelisk.IsFallPaused());
  EXPECT_EQ(obelisk.Progress().m_fVisualSuccessPercent, 55.0f) << "resumed";
  manager.ResetLevelObjects();
  EXPECT_EQ(obelisk.Progress().m_fVisualSuccessPercent, 0.0f) << "the next start is fresh";
  EXPECT_FALSE(link.TakeResumePending());

  link.SetResumePending();
  EXPECT_TRUE(link.TakeResumePending());
  EXPECT_FALSE(manager.IsResumePending()) << "taking it clears the manager's flag";

  manager.m_pKeyProps[KEY_PROP_OBELISK] = previous;
}

}  // namespace
