// What the game's parts ask of each other, shown in the running game on the shipped content: a
// disabled menu button's tool tip, the glow transition over the board in play, and the font of
// the scores that float up from a placement.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "PlayDriver.h"
#include "frame/Frame.h"
#include "game/ABGlowTransition.h"
#include "game/LevelProp.h"
#include "game/TazelData.h"
#include "game/elements/FloatingScore.h"
#include "game/manager/GameManager.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "script/GenericExpressions.h"
#include "script/PropButton.h"
#include "script/PropPluginKinds.h"

namespace {

class RunningGame : public PlayDriver {
 protected:
  template <typename Prop>
  static Prop* FindOnTop() {
    CPlayfieldLayout* top = GetPlayfieldStack().GetTopLayout();
    for (uint32_t l = 0; top && l < top->GetLayerCount(); ++l)
      for (uint32_t i = 0; i < top->GetLayer(l)->GetPropCount(); ++i)
        if (auto* prop = dynamic_cast<Prop*>(top->GetLayer(l)->GetProp(i))) return prop;
    return nullptr;
  }
  static uint32_t Pixel(CFrame& frame, int32_t x, int32_t y) { return frame.GetPixelValue(x, y) & 0xFFFFFFu; }
};

TEST_F(RunningGame, ADisabledMenuButtonsTipShowsItsDisabledText) {
  CGameBase* game = StartWithNewPlayer();
  ASSERT_NE(game, nullptr);
  auto* play =
      dynamic_cast<CPropButton*>(GetPlayfieldStack().GetTopLayout()->FindPropByName(DString("Play")));
  ASSERT_NE(play, nullptr);
  auto* tip = new CPropPluginToolTip;
  tip->m_DisplayText.m_Localized = DString("Start the game");
  tip->m_DisabledDisplayText = DString("Make a player first");
  SetToolTipOfProp(play, tip);
  MoveTo(400, 330);
  Step(40);  // past the hover time
  EXPECT_TRUE(tip->IsShowing());
  EXPECT_EQ(std::string(tip->GetShownText(play).GetText()), "Start the game");
  auto* always = new CExpressionNumber;
  always->m_fValue = 1.0f;
  play->m_pDisableIf = always;
  Step(5);
  EXPECT_TRUE(play->IsDisabled());
  EXPECT_EQ(std::string(tip->GetShownText(play).GetText()), "Make a player first");
  delete game;
}

TEST_F(RunningGame, TheGlowOverTheBoardStartsFromTheBoardBackground) {
  CGameBase* game = StartWithNewPlayer();
  ASSERT_NE(game, nullptr);
  PressPlay();
  ASSERT_EQ(TopName(), "PlayGame");
  auto* level = dynamic_cast<CPropTazelLevel*>(GetGameManager().GetKeyProp(KEY_PROP_LEVEL));
  ASSERT_NE(level, nullptr);
  CFrame board, a, b;
  for (CFrame* frame : {&board, &a, &b}) ASSERT_TRUE(frame->Create(500, CPropTazelLevel::kBandHeight, 32));
  level->DrawBoardSequenceTiled(&board);
  CABGlowTransition glow;
  glow.Start(&a, &b);
  glow.Update(1.0f / 60.0f);  // the first step prepares the glow frames
  int differing = 0, black = 0;
  for (int32_t y = 0; y < CPropTazelLevel::kBandHeight; y += 17)
    for (int32_t x = 0; x < 500; x += 13) {
      differing += Pixel(glow.GetGlowFrameA(), x, y) != Pixel(board, x, y);
      black += Pixel(board, x, y) == 0;
    }
  EXPECT_EQ(differing, 0) << "glow frame A is the level's board background";
  EXPECT_LT(black, 10) << "the board background is not black, so the glow did not start from black";
  delete game;
}

TEST_F(RunningGame, AScoreFloatsUpInTheTuningDatasFloatingTextFont) {
  PLAY_IN_OWN_PROCESS({
    CGameBase* game = StartWithNewPlayer();
    ASSERT_NE(game, nullptr);
    PressPlay();
    ASSERT_EQ(TopName(), "PlayGame");
    const int32_t font = GetFloatingTextFont();
    ASSERT_GT(font, 0) << "the shipped floating text font is not the font list's first";
    ASSERT_NE(PlaceOneShape(), nullptr);
    ASSERT_TRUE(WaitUntil(180, [] { return FindOnTop<CPropTazelFloatingScore>() != nullptr; }))
        << "no score floated up";
    EXPECT_EQ(FindOnTop<CPropTazelFloatingScore>()->m_Font, font);
    delete game;
  });
}

}  // namespace
