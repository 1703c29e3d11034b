// What the game's parts ask of each other, shown in the running game on the shipped content: a
// disabled menu button's tool tip, button labels midway up their buttons, the glow transition
// over the board in play, and the font of the scores that float up from a placement.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PlayDriver.h"
#include "frame/Frame.h"
#include "game/ABGlowTransition.h"
#include "game/BoardPrimitive.h"
#include "game/BoardState.h"
#include "game/LevelProp.h"
#include "game/Shape.h"
#include "game/TazelData.h"
#include "game/elements/FloatingScore.h"
#include "game/manager/GameManager.h"
#include "platform/Keyboard.h"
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
  static uint32_t Pixel(int32_t x, int32_t y) {
    const CColor c = At(x, y);
    return static_cast<uint32_t>(c.GetRed()) << 16 | static_cast<uint32_t>(c.GetGreen()) << 8 | c.GetBlue();
  }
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

// The label's lit rows in each button of the screen on top lie midway between its top and
// bottom edges (capitals and descenders allowed for), on the menu and on the players' screen,
// whose buttons are of other heights.
TEST_F(RunningGame, ButtonLabelsSitMidwayUpTheirButtons) {
  CGameBase* game = StartWithNewPlayer();
  ASSERT_NE(game, nullptr);
  const auto checkScreen = [this](const char* screen) {
    MoveTo(2, 598);  // over no button
    Step(3);
    ASSERT_EQ(TopName(), screen);
    CPlayfieldLayout* top = GetPlayfieldStack().GetTopLayout();
    int checked = 0;
    for (uint32_t l = 0; l < top->GetLayerCount(); ++l)
      for (uint32_t i = 0; i < top->GetLayer(l)->GetPropCount(); ++i) {
        auto* button = dynamic_cast<CPropButton*>(top->GetLayer(l)->GetProp(i));
        if (!button || !button->IsVisible() || button->m_ButtonText.m_Text.IsEmpty()) continue;
        FPoint at;
        button->GetPosition(at);
        const CRect box = button->GetPolygonRef().GetBoundsAt(at);
        int inkTop = box.bottom, inkBottom = box.top - 1;
        for (int y = box.top + 1; y < box.bottom - 1; ++y)
          for (int x = box.left + 1; x < box.right - 1; ++x) {
            const CColor c = At(x, y);
            if (std::min({c.GetRed(), c.GetGreen(), c.GetBlue()}) < 200) continue;
            inkTop = std::min(inkTop, y);
            inkBottom = std::max(inkBottom, y);
          }
        ASSERT_LE(inkTop, inkBottom) << screen << ": no label drawn in " << button->GetName().GetText();
        const float inkMiddle = (inkTop + inkBottom) / 2.0f, boxMiddle = (box.top + box.bottom - 1) / 2.0f;
        EXPECT_NEAR(inkMiddle, boxMiddle, 3.0f) << screen << ": " << button->GetName().GetText();
        ++checked;
      }
    EXPECT_GE(checked, 3) << screen;
  };
  checkScreen("MenuMain");
  ClickAt(400, 270);  // "Players"
  checkScreen("Players");
  delete game;
}

// A player turns the kite from the belt with the wheel until it lies as an open cell does, then
// clicks inside that cell as drawn, not on the point the cell is kept at.
TEST_F(RunningGame, AKiteTurnedByTheWheelIsPlacedByAClickInsideTheCell) {
  CGameBase* game = StartWithNewPlayer();
  ASSERT_NE(game, nullptr);
  ChooseLevelSet("Anubis");
  PressPlay();
  ASSERT_EQ(TopName(), "PlayGame");
  ASSERT_TRUE(PickUpBeltShape());
  CPropTazelShape* kite = Carried();
  ASSERT_NE(kite, nullptr);
  ASSERT_EQ(kite->GetPrimitiveCount(), 1u);
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  const auto turnedAlike = [](float a, float b) { return std::fabs(std::remainder(a - b, 360.0f)) < 1.0f; };
  // The first open cell that lies otherwise than the kite came.
  CTazelPrimitive* cell = nullptr;
  for (uint32_t c = 0; c < board->GetNumOpenPrimitives(0) && !cell; ++c)
    if (!turnedAlike(board->GetOpenPrimitive(0, c)->GetAngle(), kite->GetPrimitive(0)->GetAngle()))
      cell = board->GetOpenPrimitive(0, c);
  ASSERT_NE(cell, nullptr);
  // Aim at the middle of the cell's outline, where a person looks.
  FPoint middle{0.0f, 0.0f};
  const Polygon2D& outline = cell->GetOutline();
  const uint32_t corners = cell->GetCornerCount();
  ASSERT_GT(corners, 2u);
  for (uint32_t i = 0; i < corners; ++i) {
    middle.x += outline.GetPoint(i).x / float(corners);
    middle.y += outline.GetPoint(i).y / float(corners);
  }
  const int x = int(std::lround(cell->GetPositionRef().x + middle.x));
  const int y = int(std::lround(cell->GetPositionRef().y + middle.y));
  ASSERT_TRUE(cell->ContainsPoint({float(x), float(y)}));
  MoveTo(x, y);
  for (int notch = 0; notch < 6 && !turnedAlike(kite->GetPrimitive(0)->GetAngle(), cell->GetAngle());
       ++notch) {
    port::PostWindowMessage(MainWindowHandle(), port::WM_MOUSEWHEEL, uintptr_t(120) << 16,
                            port::MakeLParam(x, y));
    Step(40);  // the turn runs its course
  }
  ASSERT_TRUE(turnedAlike(kite->GetPrimitive(0)->GetAngle(), cell->GetAngle()))
      << kite->GetPrimitive(0)->GetAngle() << " against " << cell->GetAngle();
  LeftClick();
  Step(5);
  EXPECT_EQ(Carried(), nullptr) << "the kite stayed on the mouse";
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

// The arrow drawn over the menu and the play screen covers only its own pixels: around its
// tip, where the picture is transparent, the screen shows what it shows without the cursor.
TEST_F(RunningGame, TheMouseCursorShowsTheScreenThroughItsTransparentPixels) {
  CGameBase* game = StartWithNewPlayer();
  ASSERT_NE(game, nullptr);
  const auto checkAt = [this](int x, int y) {
    MoveTo(x, y);
    // The arrow, its tip at the top left of its picture; no cursor shows while a glyph comes in.
    CMouseRect cursor{};
    const auto arrowShown = [&] {
      if (!GetMouse()->GetCursorRect(&cursor)) return false;
      const CColor fill = At(cursor.left + 1, cursor.top + 4);
      return fill.GetRed() > 245 && std::abs(fill.GetGreen() - 214) < 8 && std::abs(fill.GetBlue() - 120) < 8;
    };
    ASSERT_TRUE(WaitUntil(300, arrowShown)) << TopName() << ": no arrow at the mouse";
    // The triangle above the arrow's left edge is transparent in its picture.
    std::vector<CIntPair> outside;
    for (int dy = 0; dy < 20; ++dy)
      for (int dx = dy + 1; dx < 20; ++dx) outside.push_back({cursor.left + dx, cursor.top + dy});
    std::vector<uint32_t> withCursor;
    for (const CIntPair& p : outside) withCursor.push_back(Pixel(p.x, p.y));
    MoveTo(x > 400 ? 40 : 760, y > 300 ? 40 : 560);  // the cursor goes elsewhere
    Step(2);
    int covered = 0;
    for (size_t i = 0; i < outside.size(); ++i) covered += withCursor[i] != Pixel(outside[i].x, outside[i].y);
    EXPECT_EQ(covered, 0) << TopName() << ": the cursor's transparent pixels hid the screen";
  };
  checkAt(600, 450);
  PressPlay();
  ASSERT_EQ(TopName(), "PlayGame");
  checkAt(600, 450);
  delete game;
}

}  // namespace
