// The demo level's elements in play on the shipped content, driven through the window's
// message queue as a player drives them: the shape hint taken from the belt opens the eye to
// the power-up's reach, a falcon from the perch carries off a belt shape, the trash can crushes
// a shape and sends away the falcon that was after it, the obelisk at its maximum throws a
// magic shape onto the glyph, and the trap over a belt left full fires and ends the attempt.
#include <cmath>
#include <cstdio>
#include <optional>

#include <gtest/gtest.h>

#include "GameFixture.h"
#include "core/Application.h"
#include "frame/Frame.h"
#include "game/BoardServices.h"
#include "game/BoardState.h"
#include "game/Conveyor.h"
#include "game/Shape.h"
#include "game/elements/ElementProgress.h"
#include "game/elements/Falcons.h"
#include "game/elements/MouseParty.h"
#include "game/elements/Obelisk.h"
#include "game/elements/ShapeHintEye.h"
#include "game/elements/Trap.h"
#include "game/elements/TrashCan.h"
#include "game/manager/GameManager.h"
#include "object/PointerToBeNulled.h"
#include "platform/MainWindow.h"
#include "player/LevelAttempt.h"
#include "player/LevelInProgress.h"
#include "player/PlayerProfileSet.h"
#include "player/PlayerRecords.h"
#include "playfield/PlayfieldLayout.h"
#include "port/Clock.h"
#include "port/Window.h"
#include "script/PropPluginKinds.h"

namespace {

class ElementsLevelTest : public GameFixture {
 protected:
  void Step(int count = 1) {
    for (int i = 0; i < count; ++i) {
      m_Clock->AdvanceMicroseconds(16667);
      RunMainLoopPass();
    }
  }
  void Post(uint32_t message, uintptr_t wParam) {
    port::PostWindowMessage(MainWindowHandle(), message, wParam, port::MakeLParam(m_X, m_Y));
  }
  void MoveTo(int x, int y) {
    m_X = x;
    m_Y = y;
    Post(port::WM_MOUSEMOVE, 0);
    Step(2);
  }
  void Press() {
    Post(port::WM_LBUTTONDOWN, port::MK_LBUTTON);
    Step(2);
  }
  void Release() {
    Post(port::WM_LBUTTONUP, 0);
    Step(2);
  }
  void ClickAt(int x, int y) {
    MoveTo(x, y);
    Press();
    Release();
  }
  // The shape on the belt nearest its end, once it has come some way down; null when none has.
  static CPropTazelShape* BeltShape(float below = 150.0f) {
    CLevelInProgressBoard* board = GetLevelInProgressBoard();
    for (uint32_t i = 0; i < board->GetNumConveyorItems(); ++i)
      if (CPropTazelShape* shape = board->GetConveyorItem(i)->GetShape()) {
        FPoint at;
        shape->GetPosition(at);
        if (at.y > below) return shape;
      }
    return nullptr;
  }
  CPropTazelShape* WaitForBeltShape() {
    CPropTazelShape* shape = nullptr;
    for (int i = 0; i < 1200 && (shape = BeltShape()) == nullptr; ++i) Step();
    return shape;
  }
  static CPropTazelPowerUp* BeltPowerUp() {
    CLevelInProgressBoard* board = GetLevelInProgressBoard();
    for (uint32_t i = 0; i < board->GetNumConveyorItems(); ++i)
      if (CPropTazelPowerUp* powerUp = board->GetConveyorItem(i)->GetPowerUp()) return powerUp;
    return nullptr;
  }
  static FPoint At(CProp* prop) {
    FPoint at;
    prop->GetPosition(at);
    return at;
  }
  // The attempt's count of one shape action over every kind of shape.
  static uint32_t Actions(uint32_t CPerShapeStats::*field) {
    const auto& stats = CLevelInProgress::GetInstance()->m_LevelStats.m_ShapeStats;
    uint32_t total = 0;
    for (uint32_t i = 0; i < stats.m_Count; ++i)
      if (const CPerShapeStats* record = stats.GetAt(i)) total += record->*field;
    return total;
  }
  static CProp* Visible(ClassInfo* info) { return GetPlayfieldStack().FindVisiblePropOfClass(info); }

  void PlayTheElements();

  std::optional<port::FakeClock> m_Clock;
  int m_X = 0, m_Y = 0;
};

void ElementsLevelTest::PlayTheElements() {
  CGameBase* game = CreateGameApplication();
  ASSERT_NE(game, nullptr);
  SetLevelInProgressBoard(CLevelInProgress::GetInstance());
  m_Clock.emplace(port::PortPerformanceCounter() + 1, port::PortTickCount() + 1);
  Step(10);
  ASSERT_EQ(TopName(), "MenuMain");
  MakePlayer([this](int x, int y) { ClickAt(x, y); }, [this] { Step(); }, "Ada");
  ChooseLevelSet("Demo");
  CPlayerProfile* player = CPlayerProfileSet::GetInstance()->GetCurrentProfile();
  ASSERT_NE(player, nullptr);
  ClickAt(400, 330);  // "Play"
  ASSERT_EQ(TopName(), "PlayGame");
  Step(10);
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  ASSERT_EQ(board->GetNumGlyphs(), 1u);
  auto* eye = static_cast<CPropTazelShapeHintEye*>(Visible(CPropTazelShapeHintEye::SGetClassInfo()));
  auto* generator =
      static_cast<CPropTazelFalconGenerator*>(Visible(CPropTazelFalconGenerator::SGetClassInfo()));
  auto* can = static_cast<CPropTazelTrashCan*>(Visible(CPropTazelTrashCan::SGetClassInfo()));
  CPropTazelObelisk* obelisk = GetGameObelisk();
  CPropTazelTrap* trap = GetGameTrap();
  ASSERT_TRUE(eye && generator && can && obelisk && trap);

  // The board power-up that the spawner puts on the glyph at once, and its hover text.
  CProp* ring = nullptr;
  for (int i = 0; i < 120 && !ring; ++i) {
    if (board->GetNumBoardPowerUps()) ring = board->GetBoardPowerUp(0);
    if (!ring) Step();
  }
  ASSERT_NE(ring, nullptr) << "no power-up on the board";
  CPropPluginToolTip* ringTip = CPropPluginToolTip::FindForProp(ring);
  ASSERT_NE(ringTip, nullptr);
  MoveTo(static_cast<int>(At(ring).x), static_cast<int>(At(ring).y));
  Step(30);
  EXPECT_TRUE(ringTip->IsShowing());
  EXPECT_EQ(ringTip->GetShownText(ring), "Cover this cell with a shape to win a power-up");

  // The shape hint the attempt starts with: its hover text, then taken from the belt.
  CPropTazelPowerUp* hint = BeltPowerUp();
  ASSERT_NE(hint, nullptr) << "no power-up on the belt at the start";
  for (int i = 0; i < 600 && At(hint).y < 120.0f; ++i) Step();
  CFrame* icon = hint->GetIconFrame();
  ASSERT_NE(icon, nullptr);
  // The picture's middle, moving down the belt while the pointer waits there.
  const auto middle = [&] {
    const FPoint at = At(hint);
    return std::make_pair(static_cast<int>(at.x) + icon->GetOffsetX() + icon->GetWidth() / 2,
                          static_cast<int>(at.y) + icon->GetOffsetY() + icon->GetHeight() / 2);
  };
  bool shown = false;
  for (int i = 0; i < 60 && !shown; ++i) {
    MoveTo(middle().first, middle().second);
    shown = hint->m_pToolTip && hint->m_pToolTip->IsShowing();
  }
  ASSERT_TRUE(shown) << "the hint's hover text never showed";
  EXPECT_EQ(hint->m_pToolTip->GetShownText(hint), "Shape hint: shows where a carried shape fits");
  ASSERT_EQ(eye->GetState(), CPropTazelShapeHintEye::STATE_NO_POWER_UP);
  EXPECT_FLOAT_EQ(eye->GetMaxDistance(), 45.0f);
  const int32_t score = CLevelInProgress::GetCurrentLevelScore();
  MoveTo(middle().first, middle().second);
  Press();
  Release();
  EXPECT_EQ(BeltPowerUp(), nullptr) << "the hint stayed on the belt";
  EXPECT_EQ(CLevelInProgress::GetCurrentLevelScore(), score + 250);
  EXPECT_EQ(eye->GetState(), CPropTazelShapeHintEye::STATE_RAMP_UP);
  Step(30);
  EXPECT_EQ(eye->GetState(), CPropTazelShapeHintEye::STATE_FULL);
  EXPECT_FLOAT_EQ(eye->GetMaxDistance(), 90.0f);
  EXPECT_FLOAT_EQ(eye->GetDistancePerAngle(), 0.5f);
  EXPECT_FLOAT_EQ(eye->GetMaxTrashDistance(), 250.0f);
  EXPECT_EQ(eye->CountLitTicks(), 20u);

  // A falcon from the perch at a belt shape: it grabs the shape and carries it off the screen.
  CLevelInProgress::GetInstance()->m_NumFalconsGenerated = 2;
  CPropTazelShape* prey = WaitForBeltShape();
  ASSERT_NE(prey, nullptr) << "the belt brought no shape";
  ClickAt(60, 570);
  ASSERT_TRUE(MouseParty::IsFalconAttachedToMouse(-1));
  ClickAt(static_cast<int>(At(prey).x), static_cast<int>(At(prey).y));
  ASSERT_EQ(generator->GetNumFlyingFalcons(), 1u) << "no falcon took off";
  EXPECT_EQ(CLevelInProgress::GetInstance()->m_NumFalconsGenerated, 1u);
  CWeakObjectPointer carried;
  carried.Set(prey);
  bool grabbed = false;
  for (int i = 0; i < 900 && generator->GetNumFlyingFalcons() > 0; ++i) {
    Step();
    grabbed = grabbed || (generator->GetNumFlyingFalcons() && generator->GetFlyingFalcon(0)->IsCarrying());
  }
  EXPECT_TRUE(grabbed);
  EXPECT_EQ(generator->GetNumFlyingFalcons(), 0u) << "the falcon never left the screen";
  EXPECT_EQ(carried.Get(), nullptr) << "the carried shape outlived the falcon";
  EXPECT_EQ(Actions(&CPerShapeStats::m_HawkedFromConveyor), 1u);

  // A falcon after a shape that a mouse drops on the ready can: the can crushes the shape and
  // the falcon leaves without it.
  ASSERT_EQ(can->GetState(), CTrashCanProgress::STATE_READY);
  CPropTazelShape* doomed = WaitForBeltShape();
  ASSERT_NE(doomed, nullptr);
  ClickAt(60, 570);
  ClickAt(static_cast<int>(At(doomed).x), static_cast<int>(At(doomed).y));
  ASSERT_EQ(generator->GetNumFlyingFalcons(), 1u);
  ASSERT_EQ(generator->GetFlyingFalcon(0)->GetTarget(), doomed);
  MoveTo(250, 545);
  // Taken off the belt by a mouse between two frames, as a party mouse takes it.
  CPropTazelShapeConveyor* belt = GetGameManager().GetConveyor();
  ASSERT_NE(belt, nullptr);
  ASSERT_TRUE(belt->RemoveShape(doomed));
  MouseParty::SetShapeOnMouse(doomed, -1);
  Press();
  EXPECT_EQ(MouseParty::GetShapeOnMouse(-1), nullptr) << "the can refused the shape";
  // Given up, the falcon may leave the screen, and the generator drop it, at once.
  EXPECT_EQ(generator->FindFalconTargeting(doomed), nullptr) << "the falcon still hunts the caught shape";
  Release();
  carried.Set(doomed);
  for (int i = 0; i < 120 && carried.Get(); ++i) Step();
  EXPECT_EQ(carried.Get(), nullptr) << "the can did not crush the shape";
  EXPECT_EQ(can->GetState(), CTrashCanProgress::STATE_REBOUNDING);
  EXPECT_EQ(Actions(&CPerShapeStats::m_Crushed), 1u);
  EXPECT_EQ(Actions(&CPerShapeStats::m_HawkedFromConveyor), 2u);

  // The obelisk at its maximum throws a magic shape that lands on the glyph.
  const uint32_t openBefore = board->GetNumOpenPrimitives(0);
  // Successes that keep coming, as a player placing shape after shape makes them.
  for (int i = 0; i < 1200 && obelisk->Progress().m_State != CObeliskProgress::STATE_AT_MAXIMUM; ++i) {
    if (i % 60 == 0) obelisk->AddSuccess(100.0f);
    Step();
  }
  ASSERT_EQ(obelisk->Progress().m_State, CObeliskProgress::STATE_AT_MAXIMUM);
  ClickAt(700, 300);  // the release the maximum waits for
  int lit = -1;
  for (uint32_t i = 0; i < obelisk->GetInsetCount() && lit < 0; ++i)
    if (obelisk->GetInset(i)->m_bLit) lit = static_cast<int>(i);
  ASSERT_GE(lit, 0) << "no magic shape fits the glyph";
  const FPoint tower = obelisk->GetTowerPosition();
  const uint32_t magic = obelisk->Progress().m_RemainingMagicShapes;
  ClickAt(static_cast<int>(tower.x + obelisk->GetInset(lit)->m_fX),
          static_cast<int>(tower.y + obelisk->GetInset(lit)->m_fY));
  EXPECT_EQ(obelisk->Progress().m_RemainingMagicShapes, magic - 1);
  for (int i = 0; i < 180 && board->GetNumOpenPrimitives(0) == openBefore; ++i) Step();
  EXPECT_LT(board->GetNumOpenPrimitives(0), openBefore) << "the thrown shape never landed";
  EXPECT_EQ(Actions(&CPerShapeStats::m_Obelisked), 1u);

  // Left alone the belt fills: the trap warns, fires and the attempt ends on the loss screen.
  MoveTo(700, 300);
  for (int i = 0; i < 60 * 300 && !trap->HasFireBegun(); ++i) Step();
  ASSERT_TRUE(trap->HasFireBegun()) << "the trap never fired";
  for (uint32_t warning :
       {CPropTazelTrap::FIRED_FIRST, CPropTazelTrap::FIRED_SECOND, CPropTazelTrap::FIRED_FINAL})
    EXPECT_TRUE(trap->HasFired(warning)) << "warning " << warning << " was skipped";
  for (int i = 0; i < 60 * 10 && TopName() == "PlayGame"; ++i) Step();
  EXPECT_EQ(TopName(), "LevelLost");
  CPlayerLevelStats* stats = player->FindLevelStats(GetGameManager().GetLevelSetIndex(), 0);
  EXPECT_TRUE(stats == nullptr || stats->m_Successes == 0u) << "a lost attempt counted as won";
  delete game;
}

// A program of its own: the game starts from nothing that earlier tests of this binary left.
TEST_F(ElementsLevelTest, TheDemoLevelsElementsPlayTheirPart) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        PlayTheElements();
        std::fflush(nullptr);
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
