/*
 * Runs a shape conveyor by hand and checks how often shapes come, which extras they carry, how
 * they pack along the path, how clicks move them between belt and mouse, and how statements, the
 * lightning destroyer and the debug display work with it. Time passes through explicit Update
 * calls, so a test picks its own steps. The items are kept by the board, not the belt: tests add
 * them through m_Belt and read them through m_Board, where index 0 is the item nearest the end. A
 * distance runs along the path from its start at y 20, so distance 280 is y 300.
 */
#include "game/Conveyor.h"

#include <cstdio>

#include <gtest/gtest.h>

#include "../ui/TestFont.h"
#include "BoardTestSupport.h"
#include "core/Random.h"
#include "frame/DirtyRectFrame.h"
#include "game/ClickArea.h"
#include "game/LevelProp.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "game/ShapeSearch.h"
#include "game/elements/MouseParty.h"
#include "object/ArrayProperty.h"
#include "platform/InputMessages.h"
#include "platform/ScreenFrame.h"
#include "playfield/PlayfieldLayer.h"
#include "script/PropServices.h"
#include "vector/FontList.h"

using namespace boardtest;

namespace {

constexpr uint32_t kRhombuses = 6;

// A vertical belt 500 pixels long at (50, 20), a level playing the "Rhombuses" set.
class Conveyor : public BoardFixture {
 protected:
  void SetUp() override {
    BoardFixture::SetUp();
    GetLevelSetList().SetSource(nullptr, "Resources/NoLevelSets", 0);
    GetLevelSetList().GetCount();
    auto* set = new CPropTazelLevelSet;
    // The set put into the list holds this sheet; the pointer is kept so that a test can change
    // rates and chances in the middle of play, and it is of no use after RemoveAll.
    m_Level = new CPropTazelLevelStyleSheet;
    m_Level->SetRecentlyEditedGlyph(0);
    m_Level->m_ShapeSetToPlay = uint32_t(GetShapePlaySetList().Find("Rhombuses"));
    set->InsertLevel(0, m_Level);
    GetLevelSetList().AddWithObject(set, DString("Test"));
    auto* layout = new CPlayfieldLayout;
    auto* layer = new CPlayfieldLayer;
    m_Prop = new CPropTazelLevel;
    m_Prop->SetName(DString("play level"));
    m_Prop->SetPlayMode(true);
    layer->AddProp(m_Prop);
    AddClickAreaEverywhere(layer);
    layout->AddLayer(layer);
    GetPlayfieldStack().Push(layout);
    m_Services.Hold(KEY_PROP_LEVEL, m_Prop);
    // The belt is on no layer. It is known as the current conveyor through the services alone, so
    // the tests must update, click and draw it themselves.
    m_Services.Hold(KEY_PROP_CONVEYOR, &m_Belt);
    m_Board.SetUpGlyphs(1);
    m_Board.GetGlyphStatus(0)->m_Status = GLYPH_EDIT_PLAY;
    // Local points again: at position (50, 20) the belt runs from y 20 down to y 520.
    const FPoint path[] = {{0.0f, 0.0f}, {0.0f, 500.0f}};
    m_Belt.GetPolygonRef().Clear();
    m_Belt.GetPolygonRef().AppendPoints(path, 2);
    m_Belt.SetInitialPositionInt(CIntPair{50, 20});
    m_Belt.SetPosition(FPoint{50.0f, 20.0f});
    m_Lone = ShapeStyle("Single Rhombus");
  }
  void TearDown() override {
    // The board's items go while the belt, the level and its style sheet still exist.
    m_Board.ClearConveyor();
    GetPlayfieldStack().Clear();
    GetLevelSetList().RemoveAll();
    BoardFixture::TearDown();
  }
  // Makes a shape at the start of the belt. The caller owns it until the belt takes it; the style
  // and place are set before the primitives are built.
  CPropTazelShape* Lone() {
    auto* shape = new CPropTazelShape;
    shape->SetStyleSheetIndex(m_Lone);
    shape->SetAngleAndPosition(0.0f, FPoint{50.0f, 20.0f});
    shape->BuildPrimitives();
    return shape;
  }
  float Distance(uint32_t i) { return m_Board.GetConveyorItem(i)->GetDistance(); }
  bool Click(float x, float y) {
    CMouseDownMessage down(1, CMessagePoint{int32_t(x), int32_t(y)}, 0);
    m_Belt.HandleMessage(&down);
    // The handled mark is how the belt says that it used the click; a click it refuses comes back
    // with the mark at 0.
    return down.m_Handled != 0;
  }
  CBoardManager m_Services;
  CPropTazelLevelStyleSheet* m_Level = nullptr;
  CPropTazelLevel* m_Prop = nullptr;
  CPropTazelShapeConveyor m_Belt;
  int32_t m_Lone = 0;
};

TEST_F(Conveyor, IntervalsFollowTheRateAndTheAcceleration) {
  OpenCell(0, kRhombuses, 3, 3, 0);
  const float normal[] = {1.9f, 2.35f, 2.85f, 3.35f, 5.0f};
  // About half the normal times, but a table of its own: half of 2.35 is 1.175, while 1.2 is
  // expected.
  const float accelerated[] = {0.95f, 1.2f, 1.42f, 1.65f, 2.5f};
  for (uint32_t rate = 0; rate < 5; ++rate) {
    m_Level->m_ConveyorGenerateRate = rate;
    m_Level->m_fMaxConveyorFullnessForAcceleratedGeneration = 25.0f;
    EXPECT_FLOAT_EQ(m_Belt.GetGenerationInterval(), accelerated[rate]) << "an empty belt, rate " << rate;
    // The empty belt's fullness of 0 was below the limit of 25 but is not below 0, and no count of
    // playable shapes is less than 0. The next step raises that second limit to 1, which the count
    // of 0 is below.
    m_Level->m_fMaxConveyorFullnessForAcceleratedGeneration = 0.0f;
    m_Level->m_AccelerateWhenPlayableIsLess = 0;
    EXPECT_FLOAT_EQ(m_Belt.GetGenerationInterval(), normal[rate]) << "rate " << rate;
    m_Level->m_AccelerateWhenPlayableIsLess = 1;
    EXPECT_FLOAT_EQ(m_Belt.GetGenerationInterval(), accelerated[rate])
        << "no playable shape in play, rate " << rate;
  }
  m_Level->m_ConveyorGenerateRate = 5;
  EXPECT_FLOAT_EQ(m_Belt.GetGenerationInterval(), 9e9f);
  // Back to a rate with an interval of 2.85 seconds, so that the 9e9 expected below comes from the
  // full belt and not from the rate.
  m_Level->m_ConveyorGenerateRate = 2;
  for (int i = 0; i < 200; ++i) m_Belt.AddItem(Lone());
  for (int i = 0; i < 100; ++i) m_Belt.Update(10.0f);
  EXPECT_FLOAT_EQ(m_Belt.GetFullness(), 1.0f);
  EXPECT_FLOAT_EQ(m_Belt.GetGenerationInterval(), 9e9f) << "a full belt";
}

TEST_F(Conveyor, ChainLightningAndFoldOutChances) {
  OpenCell(0, kRhombuses, 3, 3, 0);
  // A fixed seed makes the counts below the same on each run.
  GetGlobalRandom().Seed(1234);
  auto generate = [&](int count, int& lightning, int& foldOut, int& both) {
    lightning = foldOut = both = 0;
    for (int i = 0; i < count; ++i) {
      // The belt is emptied every round, so item 0 is the shape just made and the entry is free
      // for it.
      m_Board.ClearConveyor();
      m_Belt.GenerateNextShape();
      ASSERT_EQ(m_Board.GetNumConveyorItems(), 1u);
      CPropTazelShape* shape = m_Board.GetConveyorItem(0)->GetShape();
      const bool l = shape->GetChainLightningIndex() != CPropTazelShape::CHAIN_LIGHTNING_NOT_FOUND;
      const bool f = shape->HasFoldOut();
      lightning += l;
      foldOut += f;
      both += l && f;
    }
  };
  int lightning, foldOut, both;
  m_Level->m_ChainLightningChance = 10;
  m_Level->m_FoldOutChance = 0;
  m_Belt.SetMinChainLightningPercent(30);
  // Of 1000 shapes the chance of 10 alone would give about 100 and the two numbers added about
  // 400; the tolerance of 50 around 300 shuts out both.
  generate(1000, lightning, foldOut, both);
  EXPECT_NEAR(lightning, 300, 50) << "the larger of chance and minimum";
  EXPECT_EQ(foldOut, 0);
  m_Level->m_ChainLightningChance = 100;
  m_Level->m_FoldOutChance = 100;
  generate(50, lightning, foldOut, both);
  EXPECT_EQ(both, 50) << "fold-out 100 keeps both";
  // With lightning at 100 and fold-out at 99 nearly every shape would earn both. Below 100 a shape
  // keeps just one of them, at about even odds, hence some 500 of each in 1000.
  m_Level->m_FoldOutChance = 99;
  generate(1000, lightning, foldOut, both);
  EXPECT_EQ(both, 0);
  EXPECT_NEAR(lightning, 500, 60);
  EXPECT_NEAR(foldOut, 500, 60);
}

TEST_F(Conveyor, ItemsPackAgainstTheEndAtTheSpacing) {
  m_Belt.AddItem(Lone());
  m_Belt.AddItem(Lone());
  m_Belt.SetEnabled(true);
  for (int i = 0; i < 100; ++i) m_Belt.Update(1.0f);
  CWrappedPropOnConveyor* first = m_Board.GetConveyorItem(0);
  CWrappedPropOnConveyor* second = m_Board.GetConveyorItem(1);
  // Extents reach from the shape's position to its edges along the belt. If they were 20 each, the
  // first item would stop at 500 - 20 - 4 = 476 and the second at 476 - 20 - 20 - 4 = 432.
  EXPECT_NEAR(Distance(0), 500.0f - first->GetLowerExtent() - 4.0f, 0.01f);
  EXPECT_NEAR(Distance(0) - Distance(1), first->GetUpperExtent() + second->GetLowerExtent() + 4.0f, 0.01f);
  FPoint at;
  first->GetShape()->GetPosition(at);
  EXPECT_NEAR(at.y, 20.0f + Distance(0), 0.01f);
  EXPECT_GT(m_Belt.GetFullness(), 0.0f);
}

TEST_F(Conveyor, ABlockedEntryStopsGeneration) {
  OpenCell(0, kRhombuses, 3, 3, 0);
  m_Belt.Reset();
  m_Belt.SetEnabled(false);
  m_Belt.AddItem(Lone());
  // No time passes, so the belt takes stock of its items without carrying the new one out of the
  // entry zone.
  m_Belt.Update(0.0f);
  EXPECT_TRUE(m_Belt.IsEntryBlocked()) << "a new item sits in the entry zone";
  m_Belt.SetEnabled(true);
  m_Belt.SetPause(0.0f);
  // A shape is long overdue and the pause is 0, which leaves the blocked entry as the reason that
  // none comes.
  m_Board.m_fSecondsSinceGeneration = 9e9f;
  m_Belt.SetEnabled(true);
  // A belt that does not move keeps its entry blocked.
  m_Level->m_fConveyorBeltSpeedModifier = 0.0f;
  for (int i = 0; i < 5; ++i) m_Belt.Update(0.5f);
  EXPECT_EQ(m_Board.GetNumConveyorItems(), 1u);
}

TEST_F(Conveyor, AfterResetTheFirstShapeComesInTheSecondUpdate) {
  OpenCell(0, kRhombuses, 3, 3, 0);
  m_Belt.Reset();
  // Reset makes a shape overdue at once but also sets a pause. The first update uses up the pause,
  // and the second brings the shape.
  EXPECT_FLOAT_EQ(m_Board.m_fSecondsSinceGeneration, 9e9f);
  m_Belt.Update(1.0f / 60.0f);
  EXPECT_EQ(m_Board.GetNumConveyorItems(), 0u) << "the pause";
  m_Belt.Update(1.0f / 60.0f);
  EXPECT_EQ(m_Board.GetNumConveyorItems(), 1u);
  EXPECT_EQ(m_Board.GetConveyorItem(0)->GetShape()->GetStyleSheetIndex(), m_Lone);
}

TEST_F(Conveyor, PutBackInsideTheRadiusWithRoom) {
  CPropTazelShape* carried = Lone();
  // The distance that counts is the one to the belt's line at x 50: 70 pixels away is refused, and
  // 30 is accepted below.
  carried->SetAngleAndPosition(0.0f, FPoint{50.0f + 70.0f, 300.0f});
  EXPECT_FALSE(m_Belt.PutBack(carried)) << "outside the radius";
  carried->SetAngleAndPosition(0.0f, FPoint{50.0f + 30.0f, 300.0f});
  ASSERT_TRUE(m_Belt.PutBack(carried));
  EXPECT_NEAR(Distance(0), 280.0f, 0.01f);
  CPropTazelShape* next = Lone();
  // At y 302 the distance is 282, past the 280 of the shape already there, so this one is put in
  // before it and takes index 0.
  next->SetAngleAndPosition(0.0f, FPoint{50.0f, 302.0f});
  ASSERT_TRUE(m_Belt.PutBack(next));
  EXPECT_EQ(m_Board.GetConveyorItem(0)->GetShape(), next) << "nearer the end";
  m_Belt.SetEnabled(false);
  // The two were put down 2 pixels apart and overlap. Even an update of no time on a stopped belt
  // pushes them apart to the spacing.
  m_Belt.Update(0.0f);
  CWrappedPropOnConveyor* front = m_Board.GetConveyorItem(0);
  CWrappedPropOnConveyor* back = m_Board.GetConveyorItem(1);
  EXPECT_GE(Distance(0) - Distance(1) + 0.01f, front->GetUpperExtent() + back->GetLowerExtent() + 4.0f);

  m_Board.ClearConveyor();
  for (int i = 0; i < 200; ++i) m_Belt.AddItem(Lone());
  for (int i = 0; i < 100; ++i) m_Belt.Update(10.0f);
  // A refused shape stays with the caller, so the test keeps it in a unique_ptr and passes the
  // bare pointer.
  std::unique_ptr<CPropTazelShape> more(Lone());
  more->SetAngleAndPosition(0.0f, FPoint{50.0f, 300.0f});
  EXPECT_FALSE(m_Belt.PutBack(more.get())) << "no room";
}

TEST_F(Conveyor, ClicksTakeShapesOnlyInsideTheBeltArea) {
  OpenCell(0, kRhombuses, 3, 3, 0);
  m_Belt.AddItem(Lone());
  m_Belt.Update(0.0f);
  FPoint at;
  m_Board.GetConveyorItem(0)->GetShape()->GetPosition(at);
  // The bounds are exclusive: x 110 is 60 pixels from the belt's line and y 535 is 15 past its
  // end, and both are out, while a tenth of a pixel less is in.
  EXPECT_FALSE(m_Belt.IsInBeltArea(FPoint{110.0f, 100.0f}));
  EXPECT_FALSE(m_Belt.IsInBeltArea(FPoint{100.0f, 535.0f}));
  EXPECT_TRUE(m_Belt.IsInBeltArea(FPoint{109.9f, 534.9f}));
  EXPECT_FALSE(Click(110.0f, at.y)) << "x 110 is off the belt";
  ASSERT_TRUE(Click(at.x + 40.0f, at.y)) << "the nearest shape within 100 pixels";
  EXPECT_EQ(m_Board.GetNumConveyorItems(), 0u);
  CPropTazelShape* carried = MouseParty::GetShapeOnMouse(-1);
  ASSERT_NE(carried, nullptr);
  // The click puts back the carried shape, at the shape's own position, so it is first moved over
  // the belt.
  carried->SetAngleAndPosition(0.0f, FPoint{50.0f, 200.0f});
  EXPECT_TRUE(Click(50.0f, 200.0f)) << "a carried shape goes back";
  EXPECT_EQ(MouseParty::GetShapeOnMouse(-1), nullptr);
  EXPECT_EQ(m_Board.GetNumConveyorItems(), 1u);
  EXPECT_EQ(m_InProgress.FindOrAddShapeStats(m_Lone)->m_PutBack, 1u);
  // The shape put back lies right under the next click and would be taken, were it not for the
  // glyph's status.
  m_Board.GetGlyphStatus(0)->m_Status = GLYPH_TRANSITION;
  EXPECT_FALSE(Click(50.0f, 200.0f)) << "nothing while a glyph changes";
}

TEST_F(Conveyor, AZeroWeightPowerUpNeverComes) {
  // The list of probabilities is resized through its property descriptor, which is found by the
  // field offset of the list's count.
  ClassInfo* info = m_Level->GetClassInfo();
  ArrayProperty* entries = nullptr;
  for (uint32_t i = 0; i < info->GetPropertyCount() && !entries; ++i)
    if (info->GetProperty(i) &&
        info->GetProperty(i)->GetFieldOffset() ==
            PROPERTY_OFFSET(CPropTazelLevelStyleSheet, m_PowerUpProbabilities.m_Count))
      entries = dynamic_cast<ArrayProperty*>(info->GetProperty(i));
  ASSERT_NE(entries, nullptr);
  EXPECT_EQ(m_Belt.CreatePowerUp(), nullptr) << "no entries";
  entries->SetCount(m_Level, 2);
  ASSERT_EQ(m_Level->m_PowerUpProbabilities.m_Count, 2u);
  // Pairs of kind and weight: kind 5 has weight 0 and kind 6 has weight 10. The zero weight stands
  // first, where the lowest draw would find it if it took up any room.
  const uint32_t weights[][2] = {{5, 0}, {6, 10}};
  for (uint32_t i = 0; i < 2; ++i) {
    CPowerUpProbability* entry = m_Level->m_PowerUpProbabilities.GetAt(i);
    if (!entry) m_Level->m_PowerUpProbabilities.m_pData[i] = entry = new CPowerUpProbability;
    entry->m_PowerUp = weights[i][0];
    entry->m_AppearanceProbability = weights[i][1];
  }
  GetGlobalRandom().Seed(99);
  for (int i = 0; i < 200; ++i) {
    // The caller owns the new power-up.
    std::unique_ptr<CPropTazelPowerUp> powerUp(m_Belt.CreatePowerUp());
    ASSERT_NE(powerUp, nullptr);
    EXPECT_EQ(powerUp->m_Kind, 6);
  }
  m_Level->m_PowerUpProbabilities.GetAt(1)->m_AppearanceProbability = 0;
  EXPECT_EQ(m_Belt.CreatePowerUp(), nullptr) << "all weights 0";
}

TEST_F(Conveyor, StatementsReachTheCurrentConveyorOnly) {
  CStatementAddShapeToConveyor add;
  add.m_pShape = Lone();
  // With no current conveyor the statement does nothing, and its shape stays usable for the second
  // run below.
  m_Services.Hold(KEY_PROP_CONVEYOR, nullptr);
  CStatement::ExecuteForProp(&add, nullptr, 0.0f);
  EXPECT_EQ(m_Board.GetNumConveyorItems(), 0u);
  m_Services.Hold(KEY_PROP_CONVEYOR, &m_Belt);
  CStatement::ExecuteForProp(&add, nullptr, 0.0f);
  ASSERT_EQ(m_Board.GetNumConveyorItems(), 1u);
  EXPECT_NE(m_Board.GetConveyorItem(0)->GetShape(), add.m_pShape) << "a clone, never the statement's own";
  CStatementSetMinChainLightningPercent percent;
  percent.m_Percent = 40;
  CStatement::ExecuteForProp(&percent, nullptr, 0.0f);
  EXPECT_EQ(m_Belt.GetMinChainLightningPercent(), 40u);
  CStatementSetTimeToPauseAutomaticConveyorAdding pause;
  pause.m_fTimeToPause = 2.0f;
  CStatement::ExecuteForProp(&pause, nullptr, 0.0f);
  EXPECT_FLOAT_EQ(m_Belt.GetPause(), 2.0f);
  CStatementResetConveyor reset;
  CStatement::ExecuteForProp(&reset, nullptr, 0.0f);
  EXPECT_EQ(m_Board.GetNumConveyorItems(), 0u);
  // Reset also takes back the 40 percent set by the statement above.
  EXPECT_EQ(m_Belt.GetMinChainLightningPercent(), 0u);
}

TEST_F(Conveyor, TheLightningDestroyerClearsTheBeltFromItsStartThenFades) {
  CPropTazelLightningDestroyer lightning;
  m_Belt.AddItem(Lone());
  m_Belt.AddItem(Lone());
  CPropTazelShape* nearEnd = m_Board.GetConveyorItem(0)->GetShape();
  // Seven steps of 0.125 make 0.875 seconds with no item gone. The next step reaches 1.125 and
  // removes the first, so the animation ends between the two.
  for (int i = 0; i < 7; ++i) lightning.Update(0.125f);
  EXPECT_EQ(m_Board.GetNumConveyorItems(), 2u) << "the animation runs first";
  lightning.Update(0.25f);
  ASSERT_EQ(m_Board.GetNumConveyorItems(), 1u);
  // Index 0 is the end of the belt; finding the same shape there shows that the item behind it was
  // the one removed.
  EXPECT_EQ(m_Board.GetConveyorItem(0)->GetShape(), nearEnd) << "the start end goes first";
  lightning.Update(0.25f);
  lightning.Update(0.25f);
  EXPECT_EQ(m_Board.GetNumConveyorItems(), 0u);
  EXPECT_FALSE(lightning.IsDestroying());
  // The belt is empty, but the destroyer stays for its fade, which is over within the next 0.3
  // seconds.
  EXPECT_FALSE(lightning.IsMarkedForDeletion());
  lightning.Update(0.1f);
  lightning.Update(0.1f);
  lightning.Update(0.1f);
  EXPECT_TRUE(lightning.IsMarkedForDeletion());
}

}  // namespace

TEST_F(Conveyor, TheDebugDisplayShowsThePackedRunsAndTheSpawnLine) {
  GetFontList().RemoveAll();
  GetFontList().AddWithObject(new CTestFont, "!None");
  GetFontList().AddWithObject(new CTestFont, "Debug");  // font 1
  m_Belt.AddItem(Lone());
  m_Belt.AddItem(Lone());
  m_Belt.SetEnabled(true);
  for (int i = 0; i < 100; ++i) m_Belt.Update(1.0f);
  float seconds = 0, interval = 0, fullness = 0, items = 0;
  const DString text = m_Belt.GetDebugOverlayText();
  // A result of 4 means that the fixed words matched up to the last number. The tolerances of
  // 0.005 below allow for values printed with two decimals.
  ASSERT_EQ(std::sscanf(text.GetText(), "Spawn: %f of %g - Fullness: %f/%f", &seconds, &interval, &fullness,
                        &items),
            4)
      << text.GetText();
  EXPECT_NEAR(fullness, m_Belt.GetFullness(), 0.005f);
  EXPECT_NEAR(items, m_Belt.GetItemFullness(), 0.005f);

  CDirtyRectFrame screen;
  screen.Create(800, 600, 32);
  // The frame in use is remembered and put back at the end, because screen is a local and must not
  // stay installed after the test.
  CDirtyRectFrame* previous = GetInstalledDirtyRectFrame();
  SetCurrentDirtyRectFrame(&screen);
  auto at = [&](int32_t x, int32_t y) {
    CColor c;
    screen.GetPixel(x, y, c);
    return int32_t(c.GetRed());
  };
  auto draw = [&](bool debug) {
    // A middle grey lets one pixel test show both kinds of drawing: bars and text come out lighter
    // than 100, the box behind the text darker.
    screen.FillAll(CColor::CColorRGBA(100, 100, 100, 255));
    GetGameRootState().m_bEditorReveal = debug ? 1 : 0;
    // The reveal flag is global, so it is raised for this one call and lowered at once.
    m_Belt.DrawToolTip();
    GetGameRootState().m_bEditorReveal = 0;
  };
  draw(false);
  EXPECT_EQ(at(47, 515), 100);
  EXPECT_EQ(at(51, 25), 100);
  draw(true);
  // The end of the belt is at (50, 520): x 47 and x 53 are 3 pixels to either side of its line,
  // where the two runs are drawn apart from each other.
  EXPECT_GT(at(47, 515), 150) << "the packed run along the end of the belt";
  EXPECT_GT(at(53, 515), 150) << "the run of all items";
  EXPECT_EQ(at(51, 25), 255) << "the text at the belt";
  EXPECT_LT(at(49, 30), 100) << "over its darkened box";
  SetCurrentDirtyRectFrame(previous);
  GetFontList().RemoveAll();
}
