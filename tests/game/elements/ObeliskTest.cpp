// The obelisk: success, the fall timer and its warnings, the maximum and its magic shapes,
// throwing from the insets, the lazy fit searches; the pulley and the obelisk statements.
#include "game/elements/Obelisk.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ElementAudio.h"
#include "frame/DirtyRectFrame.h"
#include "frame/Frame.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "game/BoardServices.h"
#include "game/BoardTestSupport.h"
#include "game/GameManagerState.h"
#include "game/Shape.h"
#include "game/ShapeStyleSheet.h"
#include "game/TestPlayerData.h"
#include "game/elements/ObeliskPulley.h"
#include "platform/InputMessages.h"
#include "platform/ScreenFrame.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"

namespace {

// Drives an obelisk whose questions to the board are answered from plain fields, while its
// progress sits in the fixture's player data, where tests read it and also write it to jump
// straight to a state. Time moves only through explicit updates, mostly in steps of 1/64 s, which
// a float holds exactly. A throw test adds kinds, raises the tower, releases the mouse, updates
// once so an inset is fitted and lit, then presses and runs until the shape lands. The pulley
// tests add a two-layer playfield, where a statement creates pulleys that are stepped apart from
// the obelisk. The drawing tests make a local screen the current frame and unset it before it goes
// out of scope.
constexpr float kStep = 1.0f / 64.0f;

// An obelisk over a board of the test's making: every inset fits at (300, 300) and the board
// takes every throw.
class CTestObelisk : public CPropTazelObelisk {
 public:
  bool HasBoard() override { return true; }
  bool IsBoardBusy() override { return m_bBusy; }
  // Stays at 1 until a test raises it, so the board counts as unchanged between updates and
  // finished fit searches need no repeat.
  int64_t GetBoardStamp() override { return m_Stamp; }
  bool FindTightestFit(CPropTazelShape*, FPoint& point, float& angle) override {
    point = {300.0f, 300.0f};
    angle = 0.0f;
    return m_bFits;
  }
  // True means the shape now belongs to m_Placed, which deletes it with the fixture; false leaves
  // ownership with the caller.
  bool PlaceThrownShape(CPropTazelShape* shape) override {
    if (!m_bPlaces) return false;
    m_Placed.emplace_back(shape);
    return true;
  }
  // Tells only empty from filled: 0 without kinds, 1 with one kind or twelve. Growing the list
  // later would not change the key, so the tests add all their kinds before the first update.
  int32_t GetPlaySetKey() override { return m_Kinds.empty() ? 0 : 1; }
  void GetPlaySetKinds(std::vector<int32_t>& out) override { out = m_Kinds; }

  bool m_bBusy = false;
  int64_t m_Stamp = 1;
  bool m_bFits = true;
  bool m_bPlaces = true;
  std::vector<int32_t> m_Kinds;
  std::vector<std::unique_ptr<CPropTazelShape>> m_Placed;
};

// A one-frame sequence, 20 x 10 pixels of opaque red. Red matters to the drawing test, because its
// grey form has equal channels and cannot be mistaken for the lit one. The frame is public so that
// a test can recreate it in another size and colour.
class CSolid : public CSequence {
 public:
  CSolid() {
    m_Frame.Create(20, 10, 32);
    m_Frame.FillAll(CColor::CColorRGBA(200, 0, 0, 255));
  }
  uint32_t GetFrameCount() override { return 1; }
  CFrame* GetFrame(uint32_t index) override { return index == 0 ? &m_Frame : nullptr; }
  CFrame m_Frame;
};

class ObeliskTest : public ::testing::Test {
 protected:
  // Registers the obelisk as the key prop and gives each of its sounds a distinct name, so a test
  // can ask for one sound by that name. Reset comes last and starts each test from clean progress.
  void SetUp() override {
    m_Audio.SetUp({"Maxed", "Stopped", "First Warning", "Second Warning", "Up 0", "Up 1", "Up 2", "Throw",
                   "Placed", "Used Up"});
    GetGameManager().SetKeyProp(KEY_PROP_OBELISK, &m_Obelisk);
    m_Obelisk.m_ProgressMaxedOutAudio = CElementAudio::Audio("Maxed");
    m_Obelisk.m_ProgressStoppedAudio = CElementAudio::Audio("Stopped");
    m_Obelisk.m_FirstFallWarningAudio = CElementAudio::Audio("First Warning");
    m_Obelisk.m_SecondFallWarningAudio = CElementAudio::Audio("Second Warning");
    m_Obelisk.m_ThrowShapeAudio = CElementAudio::Audio("Throw");
    m_Obelisk.m_ThrownShapePlacedAudio = CElementAudio::Audio("Placed");
    m_Obelisk.m_AllUsedUpAudio = CElementAudio::Audio("Used Up");
    m_Obelisk.Reset();
  }
  void TearDown() override {
    GetShapeStyleSheetList().RemoveAll();
    boardtest::BoardContentInstalled() = false;  // the next board test puts its kinds back
    GetSequenceList().RemoveAll();
    m_Audio.TearDown();
  }
  // Runs a whole number of steps, the one nearest to the time asked for. The half step taken off
  // the limit does the rounding: 1.1 s is 70.4 steps, and the loop makes 70 of them, or 1.094 s.
  void Run(float seconds) {
    for (float t = 0.0f; t < seconds - kStep * 0.5f; t += kStep) m_Obelisk.Update(kStep);
  }
  // n kinds, each with a centre sequence, so each has an inset.
  void AddInsets(uint32_t n) {
    // The empty entry goes in first, here and in the style sheet list, so that no real sequence or
    // kind takes its place at the front.
    GetSequenceList().AddWithObject(new CSequence, DString("!None"));
    const int32_t sequence = GetSequenceList().AddWithObject(new CSolid, DString("Centre"));
    GetShapeStyleSheetList().AddWithObject(new CPropTazelShapeStyleSheet, DString("!None"));
    for (uint32_t i = 0; i < n; ++i) {
      auto* sheet = new CPropTazelShapeStyleSheet;
      sheet->m_CenterSequence = sequence;
      sheet->AddMatchingAngle(0.0f);
      m_Obelisk.m_Kinds.push_back(
          GetShapeStyleSheetList().AddWithObject(sheet, DString(("Kind " + std::to_string(i)).c_str())));
    }
  }
  // Reaches the maximum and lets the first release go.
  void RaiseToMaximum() {
    m_Obelisk.SetFallPause(true);
    m_Obelisk.AddSuccess(100.0f);
    Run(10.5f);
    m_Obelisk.SetFallPause(false);
    ASSERT_EQ(Progress().m_State, CObeliskProgress::STATE_AT_MAXIMUM);
    Release();
  }
  // Progress belongs to the player's level, not to the obelisk object, so writing through this
  // reference changes what the obelisk sees at its next call.
  CObeliskProgress& Progress() { return m_Player.m_Level.m_Obelisk; }
  // The press point of inset i.
  FPoint InsetPoint(uint32_t i) {
    const FPoint tower = m_Obelisk.GetTowerPosition();
    ObeliskInset* inset = m_Obelisk.GetInset(i);
    return {tower.x + inset->m_fX, tower.y + inset->m_fY};
  }
  // Cuts the point to whole pixels, so an inset at a fractional position is pressed slightly up
  // and to the left of its exact point.
  void Press(const FPoint& at) {
    CMouseDownMessage down(1, CMessagePoint{static_cast<int32_t>(at.x), static_cast<int32_t>(at.y)});
    m_Obelisk.HandleMessage(&down);
  }
  void Release() {
    CMouseUpMessage up(1, CMessagePoint{0, 0});
    m_Obelisk.HandleMessage(&up);
  }

  CElementAudio m_Audio;
  gametest::TestPlayerData m_Player;
  gametest::GameManagerState m_Manager;
  // Declared last and therefore destroyed first, while the player data and the manager state it
  // was used with still exist.
  CTestObelisk m_Obelisk;
};

TEST_F(ObeliskTest, SuccessIsRefusedWhenFallingNotPositiveOrGrowPaused) {
  struct Case {
    const char* what;
    int32_t state;
    float amount;
    bool growPause;
  };
  for (const Case& c : {Case{"falling", CObeliskProgress::STATE_FALLING, 20.0f, false},
                        Case{"zero", CObeliskProgress::STATE_RISING, 0.0f, false},
                        Case{"negative", CObeliskProgress::STATE_RISING, -5.0f, false},
                        Case{"grow pause", CObeliskProgress::STATE_RISING, 20.0f, true}}) {
    m_Obelisk.Reset();
    Progress().m_State = c.state;
    m_Obelisk.SetGrowPause(c.growPause);
    m_Obelisk.AddSuccess(c.amount);
    EXPECT_EQ(Progress().m_fSuccessLevel, 0.0f) << c.what;
    // 9e9 is the timer's switched-off value. A refused success must leave the timer off as well as
    // the level at zero, or the tower would later start to fall for nothing.
    EXPECT_EQ(Progress().m_fSecondsUntilAutoDecrease, 9e9f) << c.what;
  }
  // Also has to lift the grow pause left by the last case, or the next success would be refused.
  m_Obelisk.Reset();
  // 150 is cut to 100. Reaching the top this way is silent; only a further success on a full level
  // plays the sound, and it still refills the timer from 1 to 3 seconds.
  m_Obelisk.AddSuccess(150.0f);
  EXPECT_EQ(Progress().m_fSuccessLevel, 100.0f);
  EXPECT_FALSE(CElementAudio::Playing("Maxed"));
  Progress().m_fSecondsUntilAutoDecrease = 1.0f;
  m_Obelisk.AddSuccess(5.0f);
  EXPECT_TRUE(CElementAudio::Playing("Maxed"));
  EXPECT_EQ(Progress().m_fSuccessLevel, 100.0f);
  EXPECT_EQ(Progress().m_fSecondsUntilAutoDecrease, 3.0f);
}

TEST_F(ObeliskTest, MoveUpSoundFollowsTheLevelOnlyWithTwoOrMore) {
  m_Obelisk.SetMoveUpAudios({CElementAudio::Audio("Up 0")});
  m_Obelisk.AddSuccessWithBonus(10.0f, 0);
  m_Obelisk.AddSuccess(10.0f);
  EXPECT_EQ(Progress().m_fSuccessLevel, 20.0f);  // applied, but silent
  EXPECT_FALSE(CElementAudio::Playing("Up 0"));
  m_Obelisk.SetMoveUpAudios(
      {CElementAudio::Audio("Up 0"), CElementAudio::Audio("Up 1"), CElementAudio::Audio("Up 2")});
  // The level goes from 20 to 60. The index is scaled by the number of sounds less one, so with
  // three sounds only a level of 100 reaches the last.
  m_Obelisk.AddSuccess(40.0f);  // 60 %: floor(2 x 0.6) = 1
  EXPECT_TRUE(CElementAudio::Playing("Up 1"));
  EXPECT_FALSE(CElementAudio::Playing("Up 2"));
}

TEST_F(ObeliskTest, TimerRunsOutIntoAFallUnlessBusyOrPaused) {
  m_Obelisk.AddSuccess(50.0f);
  // Refilled every frame before the frame's count-down.
  m_Obelisk.m_bBusy = true;
  Run(5.0f);
  // One step short of 3 because the refill comes first and the count-down follows in the same
  // update. The fall pause below works differently: it freezes the timer where it stands.
  EXPECT_FLOAT_EQ(Progress().m_fSecondsUntilAutoDecrease, 3.0f - kStep);
  m_Obelisk.m_bBusy = false;
  m_Obelisk.SetFallPause(true);
  Run(5.0f);
  EXPECT_FLOAT_EQ(Progress().m_fSecondsUntilAutoDecrease, 3.0f - kStep);
  EXPECT_EQ(Progress().m_State, CObeliskProgress::STATE_RISING);
  m_Obelisk.SetFallPause(false);
  // 191 steps are left on the timer and this runs 198, so the fall has just begun when the state
  // is checked. The success level drops to zero at once, while the visible level sinks slowly.
  Run(3.1f);
  EXPECT_EQ(Progress().m_State, CObeliskProgress::STATE_FALLING);
  EXPECT_TRUE(CElementAudio::Playing("Stopped"));
  EXPECT_EQ(Progress().m_fSuccessLevel, 0.0f);
  // Falling at 1 % a second from 50 %, then rising with the timer off.
  Run(51.0f);
  EXPECT_EQ(Progress().m_State, CObeliskProgress::STATE_RISING);
  EXPECT_EQ(Progress().m_fVisualSuccessPercent, 0.0f);
  EXPECT_EQ(Progress().m_fSecondsUntilAutoDecrease, 9e9f);
}

TEST_F(ObeliskTest, WarningsOnlyAboveTenPercent) {
  Progress().m_fSuccessLevel = 50.0f;
  // Exactly 10 is not enough for a warning: the limit itself still counts as low, and the tower
  // goes on rising towards 50.
  Progress().m_fVisualSuccessPercent = 10.0f;
  Progress().m_fSecondsUntilAutoDecrease = 1.0f;
  m_Obelisk.Update(kStep);
  EXPECT_GT(Progress().m_fVisualSuccessPercent, 10.0f);  // still rising
  EXPECT_FALSE(CElementAudio::Playing("First Warning"));
  // At 30 the same kind of update warns. The level is still 50, so the tower has 20 to climb, and
  // its standing still shows that the warning zone holds it back.
  Progress().m_fVisualSuccessPercent = 30.0f;
  Progress().m_fSecondsUntilAutoDecrease = 0.75f;  // slot 10
  m_Obelisk.Update(kStep);
  EXPECT_TRUE(CElementAudio::Playing("First Warning"));
  EXPECT_TRUE(CElementAudio::Playing("Second Warning"));
  EXPECT_LE(Progress().m_fVisualSuccessPercent, 30.0f);  // no rise in the warning zone
}

TEST_F(ObeliskTest, MaximumComesWhenTheTowerCatchesUpAndSwallowsPressesUntilARelease) {
  AddInsets(1);
  Progress().m_AccumulatedMagicShapes = 3;
  m_Obelisk.SetFallPause(true);
  m_Obelisk.AddSuccess(100.0f);
  // 634 steps, or 9.906 s: just too short for the visible level to reach 100, although the success
  // level has been there since the call. The 13 steps that follow bring the total to 10.109 s.
  Run(9.9f);
  EXPECT_EQ(Progress().m_State, CObeliskProgress::STATE_RISING);
  Run(0.2f);
  ASSERT_EQ(Progress().m_State, CObeliskProgress::STATE_AT_MAXIMUM);
  // The 3 accumulated shapes are added to 10 that come with the maximum, and the accumulator is
  // emptied so that they cannot be paid out twice.
  EXPECT_EQ(Progress().m_RemainingMagicShapes, 13u);
  EXPECT_EQ(Progress().m_AccumulatedMagicShapes, 0u);
  EXPECT_EQ(m_Player.m_Level.m_LevelStats.m_ObelisksRaised, 1u);
  m_Obelisk.Update(kStep);  // the round robin fits the inset
  ASSERT_TRUE(m_Obelisk.GetInset(0)->m_bLit);
  // The inset is lit, so only the missing release can explain why this press does nothing. The
  // same press after the release throws.
  Press(InsetPoint(0));
  EXPECT_EQ(m_Player.Count(&CPerShapeStats::m_Obelisked), 0u);
  Release();
  Press(InsetPoint(0));
  EXPECT_TRUE(m_Obelisk.GetInset(0)->m_bThrown);
  EXPECT_EQ(Progress().m_RemainingMagicShapes, 12u);
  EXPECT_TRUE(CElementAudio::Playing("Throw"));
  EXPECT_EQ(m_Player.Count(&CPerShapeStats::m_Obelisked), 1u);
}

TEST_F(ObeliskTest, PressingAThrownInsetQueuesThrowsAndTheLastLandingFalls) {
  AddInsets(1);
  RaiseToMaximum();
  // Written after the climb, because reaching the maximum sets this count itself.
  Progress().m_RemainingMagicShapes = 3;
  m_Obelisk.Update(kStep);
  Press(InsetPoint(0));
  Press(InsetPoint(0));
  Press(InsetPoint(0));
  // The first press throws and the other two wait. A waiting throw takes its shape only when it
  // starts, so the count goes 3, 2 after the press, and 1 once the first landing launches the
  // next.
  EXPECT_EQ(m_Obelisk.GetInset(0)->m_QueuedThrows, 2u);
  Run(1.1f);
  EXPECT_EQ(m_Obelisk.m_Placed.size(), 1u);
  EXPECT_TRUE(m_Obelisk.GetInset(0)->m_bThrown);  // the queued one follows at once
  EXPECT_EQ(Progress().m_RemainingMagicShapes, 1u);
  // Long enough for both remaining flights of about one second each. The fall starts when the last
  // shape lands, not when the count reaches zero at its launch.
  Run(2.2f);
  EXPECT_EQ(m_Obelisk.m_Placed.size(), 3u);
  EXPECT_EQ(Progress().m_State, CObeliskProgress::STATE_FALLING);
  EXPECT_TRUE(m_Obelisk.FellFromMaximum());
  EXPECT_TRUE(CElementAudio::Playing("Used Up"));
  EXPECT_TRUE(CElementAudio::Playing("Placed"));
  // A pulley cannot hold a tower that fell from its maximum.
  m_Obelisk.HoldAtVisualLevel();
  EXPECT_EQ(Progress().m_State, CObeliskProgress::STATE_FALLING);
}

TEST_F(ObeliskTest, AFlightTimeOfZeroLandsAtOnce) {
  AddInsets(1);
  RaiseToMaximum();
  // With no duration there is no fraction of the flight to work out. The shape must still end on
  // the fitted point, so its x is read back as the 300 given by FindTightestFit.
  m_Obelisk.m_fFlyIntoPlace = 0.0f;
  m_Obelisk.Update(kStep);
  Press(InsetPoint(0));
  ASSERT_TRUE(m_Obelisk.GetInset(0)->m_bThrown);
  m_Obelisk.Update(kStep);
  EXPECT_EQ(m_Obelisk.m_Placed.size(), 1u);
  FPoint at;
  m_Obelisk.m_Placed[0]->GetPosition(at);
  EXPECT_EQ(at.x, 300.0f);
}

TEST_F(ObeliskTest, WithNoShapesLeftAPressOnlyRecordsTheAction) {
  AddInsets(1);
  RaiseToMaximum();
  Progress().m_RemainingMagicShapes = 0;
  m_Obelisk.Update(kStep);
  Press(InsetPoint(0));
  EXPECT_FALSE(m_Obelisk.GetInset(0)->m_bThrown);
  // The statistic counts the press on a lit inset, not the throw, so it rises even though no shape
  // leaves the tower.
  EXPECT_EQ(m_Player.Count(&CPerShapeStats::m_Obelisked), 1u);
}

TEST_F(ObeliskTest, FitsAreSearchedForTheHoveredInsetAndOneMoreOnlyAfterABoardChange) {
  // Twelve insets make the limit meaningful: searching them all after a board change would cost
  // twelve searches in one update instead of at most two.
  AddInsets(12);
  m_Obelisk.m_fTowerSlideRange = 96.0f;  // a vertical scale of 1: the insets sit on whole pixels
  RaiseToMaximum();
  CMouseMovedMessage move(0, CMessagePoint{0, 0}, CMessagePoint{0, 0});
  const FPoint over = InsetPoint(5);
  move.m_X = static_cast<int32_t>(over.x);
  move.m_Y = static_cast<int32_t>(over.y);
  m_Obelisk.HandleMessage(&move);
  ASSERT_EQ(m_Obelisk.GetHoveredInset(), 5);
  // Twenty-four updates are two full rounds over the twelve insets. The next twenty-four, with the
  // stamp unchanged, must therefore add no search at all.
  for (int i = 0; i < 24; ++i) m_Obelisk.Update(kStep);  // every inset fitted once at this stamp
  uint64_t before = m_Obelisk.GetFitSearchCount();
  for (int i = 0; i < 24; ++i) m_Obelisk.Update(kStep);
  EXPECT_EQ(m_Obelisk.GetFitSearchCount(), before);
  for (int i = 0; i < 24; ++i) {
    // A new stamp makes the earlier fits stale. Each update may then search for the hovered inset
    // and for the one whose turn it is, which gives the limit of 2.
    ++m_Obelisk.m_Stamp;
    before = m_Obelisk.GetFitSearchCount();
    m_Obelisk.Update(kStep);
    EXPECT_LE(m_Obelisk.GetFitSearchCount() - before, 2u);
  }
}

TEST_F(ObeliskTest, WithoutInsetsTheScaleStaysAndTheOldRateNameLoads) {
  // The scale is worked out from the insets. With none there is nothing to derive it from, so the
  // loaded value has to survive the update.
  m_Obelisk.m_fEmbeddedShapeScale = 0.7f;
  m_Obelisk.Update(kStep);
  EXPECT_EQ(m_Obelisk.m_fEmbeddedShapeScale, 0.7f);
  EXPECT_EQ(m_Obelisk.GetInsetCount(), 0u);

  testsupport::TempDataFolder folder;
  const DString path(folder.File("Obelisk.txt").c_str());
  {
    CPropTazelObelisk obelisk;
    obelisk.m_fMaxVisualSuccessIncrease = 33.0f;
    ASSERT_TRUE(obelisk.SaveToFile(path, kOpenUnchangedName));
  }
  std::string text = folder.Read("Obelisk.txt");
  const size_t at = text.find("Max Visual Success Increase");
  ASSERT_NE(at, std::string::npos);
  // 27 is the length of the current field name. Only the name in the saved text changes, so the 33
  // must come back through the older spelling.
  text.replace(at, 27, "Max Success Change Rate");
  folder.Write("Obelisk.txt", text);
  CPropTazelObelisk loaded;
  ASSERT_TRUE(loaded.LoadFromFile(path, kOpenUnchangedName));
  EXPECT_EQ(loaded.m_fMaxVisualSuccessIncrease, 33.0f);
}

TEST_F(ObeliskTest, TheTowerShowsItsInsetsGreyUntilLitAndRedrawsOnlyWhatChanged) {
  AddInsets(1);
  const int32_t tower = GetSequenceList().AddWithObject(new CSolid, DString("Tower"));
  // Replaces the small red frame with a 40 x 200 blue one, so a sampled pixel shows by its colour
  // whether it came from the tower or from the inset.
  static_cast<CSolid*>(GetSequenceList().GetAt(tower))->m_Frame.Create(40, 200, 32);
  static_cast<CSolid*>(GetSequenceList().GetAt(tower))->m_Frame.FillAll(CColor::CColorRGBA(0, 0, 255, 255));
  m_Obelisk.m_TowerSequence = tower;
  m_Obelisk.m_EmbeddedShapesOffset = CFloatPair{10.0f, 150.0f};
  m_Obelisk.m_fTowerSlideRange = 8.0f;  // one inset of no height: a vertical scale of 1
  m_Obelisk.m_fMaxInsetShapeWidth = 20.0f;
  m_Obelisk.SetPosition(FPoint{100.0f, 300.0f});
  CDirtyRectFrame screen;
  screen.Create(800, 600, 32);
  screen.SetBlitMode(1);
  SetCurrentDirtyRectFrame(&screen);
  auto colour = [&screen](int x, int y) {
    CColor c;
    screen.GetPixel(x, y, c);
    return std::vector<int>{c.GetRed(), c.GetGreen(), c.GetBlue()};
  };
  m_Obelisk.Update(kStep);
  m_Obelisk.Draw();
  // The sample lies 15 right of and 155 below the tower's position, 5 pixels past the inset offset
  // of (10, 150) both ways.
  const std::vector<int> grey = colour(115, 455);
  EXPECT_EQ(grey[0], grey[1]);  // the inset's grey form
  EXPECT_GT(grey[0], 0);
  EXPECT_EQ(colour(130, 310), (std::vector<int>{0, 0, 255}));  // the tower
  // Lit at the maximum: only the inset's part of the tower is sent to the screen again.
  m_Obelisk.SetFallPause(true);
  Progress().m_fSuccessLevel = Progress().m_fVisualSuccessPercent = 100.0f;
  Progress().m_State = CObeliskProgress::STATE_AT_MAXIMUM;
  // Drops the marks left by the first update and draw, so the grid shows only what the change to
  // lit adds.
  screen.ClearDirtyGrid();
  m_Obelisk.Update(kStep);
  ASSERT_TRUE(m_Obelisk.GetInset(0)->m_bLit);
  const CDirtyGrid& grid = screen.GetMainGrid();
  // Risen by the slide range of 8 pixels.
  EXPECT_TRUE(grid.IsCellDirty(115 / 32, 447 / 32));
  EXPECT_FALSE(grid.IsCellDirty(130 / 32, 310 / 32));
  m_Obelisk.Draw();
  EXPECT_EQ(colour(115, 447), (std::vector<int>{200, 0, 0}));
  m_Obelisk.DrawEditorIcon();
  // The current frame is a global pointer to a local object, so it must be unset before the screen
  // is destroyed.
  SetCurrentDirtyRectFrame(nullptr);
}

// Pulleys and statements

class PulleyTest : public ObeliskTest {
 protected:
  void SetUp() override {
    ObeliskTest::SetUp();
    auto* layout = new CPlayfieldLayout;
    auto* board = new CPlayfieldLayer;
    m_pHud = new CPlayfieldLayer;
    m_pHud->SetName(DString("hud"));
    layout->AddLayer(board);
    layout->AddLayer(m_pHud);
    GetPlayfieldStack().Push(layout);
    board->AddProp(&m_Obelisk);
    m_Template.m_pWeightToClone = new CPropTazelWeight;
    m_Template.m_fSecondsToFadeIn = 0.5f;
    m_Template.m_fWeightFlyTime = 1.0f;
    m_Statement.m_pPulleyToClone = static_cast<CPropTazelObeliskPulley*>(m_Template.Clone());
    m_Statement.m_fSuccessAmount = 20.0f;
  }
  void TearDown() override {
    // The layer must not delete the fixture's obelisk.
    if (CPlayfieldLayout* layout = GetPlayfieldStack().GetTopLayout())
      layout->GetLayer(0)->DetachProp(&m_Obelisk);
    GetPlayfieldStack().Clear();
    ObeliskTest::TearDown();
  }
  void Execute() {
    ScriptExecutionContext context;
    context.m_pProp = &m_Obelisk;
    m_Statement.Execute(context);
  }
  // Updates only the hud layer, so the obelisk's own timer and climb stand still and its level
  // changes only when a pulley delivers. Marked props are deleted after all updates, from the
  // back, so that a removal does not shift an index still to be visited.
  void Step(int frames) {
    for (int i = 0; i < frames; ++i) {
      for (uint32_t p = 0; p < m_pHud->GetPropCount(); ++p) m_pHud->GetProp(p)->Update(kStep);
      for (uint32_t p = m_pHud->GetPropCount(); p-- > 0;)
        if (m_pHud->GetProp(p)->IsMarkedForDeletion()) m_pHud->DeleteProp(m_pHud->GetProp(p));
    }
  }

  CPlayfieldLayer* m_pHud = nullptr;
  CPropTazelObeliskPulley m_Template;
  CStatementObeliskSuccess m_Statement;
};

TEST_F(PulleyTest, TwoSuccessesInQuickSuccessionDeliverOneCombinedSuccess) {
  Execute();
  Step(2);
  Execute();
  Step(2);
  ASSERT_EQ(m_pHud->GetPropCount(), 2u);
  auto* first = dynamic_cast<CPropTazelObeliskPulley*>(m_pHud->GetProp(0));
  auto* second = dynamic_cast<CPropTazelObeliskPulley*>(m_pHud->GetProp(1));
  // The second pulley finds the first still on its way, passes its 20 over and shows no rope. The
  // first then carries 20 + 20 = 40, and the obelisk gets nothing until the weight arrives.
  EXPECT_EQ(second->GetState(), CPropTazelObeliskPulley::STATE_HANDING_OVER);
  EXPECT_FALSE(second->IsRopeShown());
  EXPECT_EQ(first->GetSuccessAmount(), 40.0f);
  EXPECT_EQ(Progress().m_fSuccessLevel, 0.0f);
  Step(70);
  EXPECT_EQ(Progress().m_fSuccessLevel, 40.0f);
  EXPECT_EQ(m_pHud->GetPropCount(), 1u);  // the second has gone
}

TEST_F(PulleyTest, AFullObeliskTurnsTheSuccessIntoMagicShapes) {
  RaiseToMaximum();
  const uint32_t before = Progress().m_RemainingMagicShapes;
  Execute();
  Step(2);
  auto* pulley = dynamic_cast<CPropTazelObeliskPulley*>(m_pHud->GetProp(0));
  EXPECT_EQ(pulley->GetState(), CPropTazelObeliskPulley::STATE_WEIGHT_TO_OBELISK);
  // 70 steps are 1.094 s, enough for the weight's flight time of 1 s. At the maximum the delivery
  // adds shapes instead of raising the level.
  Step(70);
  EXPECT_EQ(Progress().m_RemainingMagicShapes, before + 4);  // no bonus given: 4
}

TEST_F(PulleyTest, AbsoluteLevelAddsOnlyTheDifferenceAndPausesClear) {
  delete m_Statement.m_pPulleyToClone;
  // Must be nulled after the delete, since Execute reads this pointer. Without a pulley the
  // success reaches the obelisk within the call, so no stepping is needed before the checks.
  m_Statement.m_pPulleyToClone = nullptr;
  m_Statement.m_bAbsolute = 1;
  m_Statement.m_fSuccessAmount = 30.0f;
  // The target of 30 is already passed at 40, and an absolute success never lowers the level. From
  // 25 it adds just the missing 5.
  Progress().m_fSuccessLevel = 40.0f;
  Execute();
  EXPECT_EQ(Progress().m_fSuccessLevel, 40.0f);
  Progress().m_fSuccessLevel = 25.0f;
  Execute();
  EXPECT_EQ(Progress().m_fSuccessLevel, 30.0f);

  CStatementSetObeliskFallPause fall;
  CStatementSetObeliskGrowPause grow;
  ScriptExecutionContext context;
  // Both statements pause unless told otherwise. They come after the success checks because a grow
  // pause would refuse those successes.
  fall.Execute(context);
  grow.Execute(context);
  EXPECT_TRUE(m_Obelisk.IsFallPaused());
  EXPECT_TRUE(m_Obelisk.IsGrowPaused());
  fall.m_bPause = grow.m_bPause = 0;
  fall.Execute(context);
  grow.Execute(context);
  EXPECT_FALSE(m_Obelisk.IsFallPaused());
  EXPECT_FALSE(m_Obelisk.IsGrowPaused());
  CExpressionGetObeliskPercent percent;
  CExpressionValue value;
  percent.Evaluate(context, value);
  // The obelisk was never updated here, so its tower has not moved; the 30 is the success level,
  // not the visible one.
  EXPECT_EQ(value.GetFloat(), 30.0f);
}

}  // namespace

namespace {

// A weight that falls on its own (by its velocity or its script, away from a pulley) marks where
// it hung and where it is: it is seen to fall and leaves no picture of itself behind.
TEST_F(ObeliskTest, AFallingWeightMarksWhereItHungAndWhereItIs) {
  GetSequenceList().AddWithObject(new CSequence, DString("!None"));
  const int32_t solid = GetSequenceList().AddWithObject(new CSolid, DString("Weight"));
  CDirtyRectFrame screen;
  screen.Create(800, 600, 32);
  SetCurrentDirtyRectFrame(&screen);
  CPropTazelWeight weight;
  weight.m_Sequence = solid;
  weight.SetInitialPositionInt({300, 100});
  weight.SetVelocity(FPoint{0.0f, 2000.0f});
  // Placing the weight may have marked cells of its own, so the grid is cleared to leave only the
  // marks made by the fall.
  screen.ClearDirtyGrid();
  weight.ExecuteScript(0.1f);
  weight.Update(0.1f);  // 100 -> 300
  const CDirtyGrid& grid = screen.GetMainGrid();
  EXPECT_TRUE(grid.IsCellDirty(300 >> 5, 100 >> 5)) << "its old picture stays";
  EXPECT_TRUE(grid.IsCellDirty(300 >> 5, 300 >> 5)) << "it is not drawn where it fell to";
  // The marks are two separate spots, in rows 3 and 9 of the 32-pixel cells. Row 6 between them
  // stays untouched, which rules out one large rectangle over the whole path.
  EXPECT_FALSE(grid.IsCellDirty(300 >> 5, 200 >> 5));
  SetCurrentDirtyRectFrame(nullptr);
}

}  // namespace
