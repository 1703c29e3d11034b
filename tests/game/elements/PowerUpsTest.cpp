// Power-ups on the belt (their picture's extents and hit mask, growing back, selection, the
// random kind) and on the board (the spawner and a board power-up taken by a placed shape).
#include "game/elements/PowerUps.h"

#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/Random.h"
#include "frame/Frame.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "game/BoardTestSupport.h"
#include "game/ClickArea.h"
#include "game/Conveyor.h"
#include "game/LevelProp.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "game/Shape.h"
#include "game/ShapeSearch.h"
#include "game/TazelData.h"
#include "game/TestPlayerData.h"
#include "game/elements/MouseParty.h"
#include "object/ArrayProperty.h"
#include "platform/InputMessages.h"
#include "playfield/PlayfieldLayer.h"
#include "script/PropPluginKinds.h"

using namespace boardtest;

namespace {

constexpr uint32_t kRhombuses = 6;

// A 20 x 10 picture with its origin at (10, 4); only its left half is opaque.
class CIconSequence : public CSequence {
 public:
  // The offset puts the origin inside the picture, so pixels are addressed from x -10 to 9 and y
  // -4 to 5. The loops fill x -10 to -1 on all ten rows, which leaves x 0 to 9 transparent for the
  // hit tests.
  CIconSequence() {
    m_Frame.Create(20, 10, 32);
    m_Frame.SetOffset(-10, -4);
    for (int32_t y = -4; y < 6; ++y)
      for (int32_t x = -10; x < 0; ++x) m_Frame.SetPixel(x, y, CColor::CColorRGBA(255, 0, 0, 255));
  }
  uint32_t GetFrameCount() override { return 1; }
  CFrame* GetFrame(uint32_t index) override { return index == 0 ? &m_Frame : nullptr; }
  CFrame m_Frame;
};

// Counts its runs and keeps the prop from the context, so a test can check both that an effect ran
// and which prop it ran for.
class CCountStatement : public CStatement {
 public:
  void Execute(ScriptExecutionContext& context) override {
    ++m_Runs;
    m_pProp = context.m_pProp;
  }
  int m_Runs = 0;
  CProp* m_pProp = nullptr;
};

// A level of two glyphs on a layer with a vertical belt of 500 pixels at (50, 20); two power-up
// kinds, the first with the icon.
class PowerUps : public BoardFixture {
 protected:
  void SetUp() override {
    BoardFixture::SetUp();
    // A plain sequence goes in first so that the icon does not get index 0, which the extents test
    // treats as having no picture.
    GetSequenceList().AddWithObject(new CSequence, DString("!None"));
    m_Icon = GetSequenceList().AddWithObject(new CIconSequence, DString("Icon"));
    // The order gives the kinds their numbers: Hint is kind 0 and Falcons is kind 1. Only kind 0
    // gets an icon and a selection statement below, so kind 1 serves as the kind without a
    // picture.
    for (const char* name : {"Hint", "Falcons"}) {
      auto* sheet = new CPropTazelPowerUpStyleSheet;
      GetPowerUpStyleSheetList().AddWithObject(sheet, DString(name));
      m_Sheets.push_back(sheet);
    }
    m_Sheets[0]->m_ConveyorIconSequence = m_Icon;
    m_Sheets[0]->m_pOnSelectionStatement = m_pStatement = new CCountStatement;

    GetLevelSetList().SetSource(nullptr, "Resources/NoLevelSets", 0);
    GetLevelSetList().GetCount();
    auto* set = new CPropTazelLevelSet;
    m_pLevel = new CPropTazelLevelStyleSheet;
    m_pLevel->SetRecentlyEditedGlyph(0);
    m_pLevel->m_ShapeSetToPlay = uint32_t(GetShapePlaySetList().Find("Rhombuses"));
    set->InsertLevel(0, m_pLevel);
    GetLevelSetList().AddWithObject(set, DString("Test"));

    auto* layout = new CPlayfieldLayout;
    m_pLayer = new CPlayfieldLayer;
    m_pProp = new CPropTazelLevel;
    m_pProp->SetPlayMode(true);
    m_pLayer->AddProp(m_pProp);
    m_pBelt = new CPropTazelShapeConveyor;
    const FPoint path[] = {{0.0f, 0.0f}, {0.0f, 500.0f}};
    m_pBelt->GetPolygonRef().AppendPoints(path, 2);
    m_pBelt->SetInitialPositionInt(CIntPair{50, 20});
    m_pBelt->SetPosition(FPoint{50.0f, 20.0f});
    m_pLayer->AddProp(m_pBelt);
    AddClickAreaEverywhere(m_pLayer);
    layout->AddLayer(m_pLayer);
    GetPlayfieldStack().Push(layout);
    m_Manager.Hold(KEY_PROP_LEVEL, m_pProp);
    m_Board.SetUpGlyphs(2);
    // Both glyphs start in play because the spawner holds back while a glyph is in its transition.
    // A test that wants the waiting case changes the status itself.
    for (uint32_t g = 0; g < 2; ++g) m_Board.GetGlyphStatus(g)->m_Status = GLYPH_EDIT_PLAY;
  }
  // The board lets go of its power-ups and belt items before the playfield stack is cleared. The
  // style sheet and sequence lists are emptied after that, since power-ups look up their kind and
  // icon there.
  void TearDown() override {
    m_Board.ClearBoardPowerUps();
    m_Board.ClearConveyor();
    GetPlayfieldStack().Clear();
    GetLevelSetList().RemoveAll();
    GetPowerUpStyleSheetList().DeleteAllEntries();
    GetSequenceList().RemoveAll();
    BoardFixture::TearDown();
  }
  // The level's probability entries: {weight, kind}.
  void Chances(std::initializer_list<std::pair<uint32_t, uint32_t>> entries) {
    // The list is resized through its reflected property, found by comparing field offsets with
    // that of the array's count. A property at that offset which is not an ArrayProperty casts to
    // null, and the search goes on.
    ClassInfo* info = m_pLevel->GetClassInfo();
    ArrayProperty* list = nullptr;
    for (uint32_t i = 0; i < info->GetPropertyCount() && !list; ++i)
      if (info->GetProperty(i) &&
          info->GetProperty(i)->GetFieldOffset() ==
              PROPERTY_OFFSET(CPropTazelLevelStyleSheet, m_PowerUpProbabilities.m_Count))
        list = dynamic_cast<ArrayProperty*>(info->GetProperty(i));
    // A failed assert returns from this helper only; the calling test carries on.
    ASSERT_NE(list, nullptr);
    // Going through a count of 0 drops the entries of an earlier call, so a test may call this
    // several times with different weights.
    list->SetCount(m_pLevel, 0);
    list->SetCount(m_pLevel, uint32_t(entries.size()));
    uint32_t i = 0;
    for (auto [weight, kind] : entries) {
      CPowerUpProbability* entry = m_pLevel->m_PowerUpProbabilities.GetAt(i);
      // A slot can still be null after the resize, so the entry is created here before its weight
      // and kind are written.
      if (!entry) m_pLevel->m_PowerUpProbabilities.m_pData[i] = entry = new CPowerUpProbability;
      entry->m_AppearanceProbability = weight;
      entry->m_PowerUp = kind;
      ++i;
    }
  }
  // A one-cell shape placed on the cell.
  CPropTazelShape* PlaceOn(CTazelPrimitive* cell, uint32_t glyph) {
    CPropTazelShape* shape = CPropTazelShape::CreateFromPrimitive(cell);
    shape->SetGlyphIndex(glyph);
    shape->SetPlacementStamp(1);
    // The cell is closed for the glyph only when PlayOneDepth returns true. The shape is added to
    // the glyph's placed shapes in either case.
    if (cell->PlayOneDepth(shape)) m_Board.ClosePrimitive(glyph, cell);
    m_Board.AddPlacedShape(glyph, shape);
    return shape;
  }
  // Replaces the prototype that the spawner's power-ups are made from. The player data holds the
  // new one and the next call deletes it, so callers must not. Set its fields before the spawner
  // runs, or the power-up on the board will not have them.
  CPropTazelPowerupPowerup* Template() {
    auto* prototype = new CPropTazelPowerupPowerup;
    delete m_pData->m_pPowerupPowerupToClone1;
    m_pData->m_pPowerupPowerupToClone1 = prototype;
    return prototype;
  }
  CPropTazelPowerupPowerup* BoardPowerUp(uint32_t i) {
    return dynamic_cast<CPropTazelPowerupPowerup*>(m_Board.GetBoardPowerUp(i));
  }

  CBoardManager m_Manager;
  gametest::TestPlayerData m_Player;
  int32_t m_Icon = 0;
  // Indexed by kind number. The pointers are borrowed from the style sheet list, which TearDown
  // empties.
  std::vector<CPropTazelPowerUpStyleSheet*> m_Sheets;
  CCountStatement* m_pStatement = nullptr;
  CPropTazelLevelStyleSheet* m_pLevel = nullptr;
  CPlayfieldLayer* m_pLayer = nullptr;
  CPropTazelLevel* m_pProp = nullptr;
  CPropTazelShapeConveyor* m_pBelt = nullptr;
};

TEST_F(PowerUps, ExtentsAndHitsComeFromFrameZeroOfTheIcon) {
  CPropTazelPowerUp powerUp;
  powerUp.SetPosition(FPoint{100.0f, 100.0f});
  EXPECT_EQ(powerUp.GetIconFrame(),
            m_Sheets[0]->m_ConveyorIconSequence > 0 ? GetSequenceList().GetAt(m_Icon)->GetFrame(0) : nullptr);
  // The origin lies 4 rows down in a picture 10 rows high, so 4 pixels are in front of it and 6
  // behind.
  EXPECT_FLOAT_EQ(powerUp.GetFrontExtent(), 4.0f);
  EXPECT_FLOAT_EQ(powerUp.GetBackExtent(), 6.0f);
  // With the power-up at (100, 100), the point (95, 100) is pixel (-5, 0) in the opaque half, and
  // (105, 100) is pixel (5, 0) in the transparent half. The point (95, 110) is row 10, past the
  // last row, 5.
  EXPECT_TRUE(powerUp.HitTestPoint(CIntPair{95, 100}));
  EXPECT_FALSE(powerUp.HitTestPoint(CIntPair{105, 100})) << "a transparent pixel";
  EXPECT_FALSE(powerUp.HitTestPoint(CIntPair{95, 110})) << "below the picture";
  powerUp.m_fScale = 0.5f;
  EXPECT_FLOAT_EQ(powerUp.GetFrontExtent() + powerUp.GetBackExtent(), 5.0f);
  // At half scale a point 3 left and 1 below the origin stands for pixel (-6, 2), which is opaque.
  // The height of 10 shrinks to 5 in the same way.
  EXPECT_TRUE(powerUp.HitTestPoint(CIntPair{97, 101}));
  powerUp.m_fScale = 0.0f;
  EXPECT_FALSE(powerUp.HitTestPoint(CIntPair{100, 100}));

  // A kind without a picture, or outside the list, has no extent and no hit.
  for (int32_t kind : {1, 7, -1}) {
    // Kind 1 has a style sheet but no icon, 7 is past the two kinds and -1 is before them. All
    // three must give a null frame, not a read outside the list.
    CPropTazelPowerUp other;
    other.m_Kind = kind;
    EXPECT_EQ(other.GetIconFrame(), nullptr) << kind;
    EXPECT_FLOAT_EQ(other.GetFrontExtent() + other.GetBackExtent(), 0.0f) << kind;
    EXPECT_FALSE(other.HitTestPoint(CIntPair{400, 300})) << kind;
  }
}

TEST_F(PowerUps, ScaleZeroGrowsBackInTheExpandTimeAndAtOnceWithoutOne) {
  CPropTazelPowerUp powerUp;
  powerUp.m_fScale = 0.0f;
  // Nine steps of 0.05 make 0.45 seconds, short of the half second that growing takes; the tenth
  // step reaches it.
  for (int i = 0; i < 9; ++i) powerUp.Update(0.05f);
  EXPECT_LT(powerUp.m_fScale, 1.0f);
  powerUp.Update(0.05f);
  EXPECT_NEAR(powerUp.m_fScale, 1.0f, 1e-5f);
  m_pData->m_fTimeForPowerupToExpand = 0.0f;
  powerUp.m_fScale = 0.0f;
  // With an expand time of 0 even a step of 0 seconds must end at full scale, the case where a
  // plain division of step by time would be 0 / 0.
  powerUp.Update(0.0f);
  EXPECT_FLOAT_EQ(powerUp.m_fScale, 1.0f);
}

TEST_F(PowerUps, APressOnTheBeltRunsTheEffectOnceAndAdds250WithoutAFloatingScore) {
  m_Sheets[0]->m_pToolTip = new CPropPluginToolTip;
  auto* powerUp = new CPropTazelPowerUp;
  ASSERT_TRUE(m_pBelt->AddItem(powerUp));
  // The tool tip was put on the style sheet before this, because the power-up makes its own hover
  // text from the sheet in its first update.
  powerUp->Update(0.0f);
  ASSERT_NE(powerUp->m_pToolTip, nullptr) << "the first update made the hover text";
  // The belt is updated before the position is read, so that the press is aimed at where the belt
  // has put the item.
  m_pBelt->Update(0.0f);
  FPoint at;
  powerUp->GetPosition(at);
  const uint32_t props = m_pLayer->GetPropCount();
  // The press goes 2 pixels left of the origin because the icon is opaque only there; a press on
  // the origin itself would meet a transparent pixel.
  CMouseDownMessage down(1, CMessagePoint{int32_t(at.x) - 2, int32_t(at.y)}, 0);
  m_pBelt->HandleMessage(&down);
  EXPECT_TRUE(down.m_Handled);
  EXPECT_EQ(m_pStatement->m_Runs, 1);
  // The pointer is only compared here, not followed, since the press has already taken the item
  // off the belt.
  EXPECT_EQ(m_pStatement->m_pProp, powerUp);
  EXPECT_EQ(m_Board.GetNumConveyorItems(), 0u);
  EXPECT_EQ(m_Player.m_Level.m_CurrentLevelScore, 250);
  EXPECT_EQ(m_Player.m_Level.m_LevelStats.m_PowerUpsUsed, 1u);
  EXPECT_EQ(m_pLayer->GetPropCount(), props) << "no floating score";
}

TEST_F(PowerUps, TheRandomKindIsTheFirstWhoseRunningTotalIsAboveTheDraw) {
  // A fixed seed makes the draws, and so the counts below, the same on each run.
  GetGlobalRandom().Seed(77);
  // The running totals are 0 and 20. No draw is below 0, so kind 0 cannot win, and each draw from
  // 0 to 19 falls to kind 1.
  Chances({{0, 0}, {20, 1}});
  for (int i = 0; i < 200; ++i) {
    // The caller owns what CreatePowerUp returns until it is added to a belt, hence the
    // unique_ptr.
    std::unique_ptr<CPropTazelPowerUp> powerUp(m_pBelt->CreatePowerUp());
    ASSERT_NE(powerUp, nullptr);
    ASSERT_EQ(powerUp->m_Kind, 1) << "a weight of 0 never wins";
  }
  // The totals are now 20 and 21, so only a draw of 20 gives kind 1. Over 2100 draws that is about
  // 100, and the limits of 60 and 140 leave room for chance.
  Chances({{20, 0}, {1, 1}});
  int second = 0;
  for (int i = 0; i < 2100; ++i) {
    std::unique_ptr<CPropTazelPowerUp> powerUp(m_pBelt->CreatePowerUp());
    second += powerUp->m_Kind == 1;
  }
  EXPECT_GT(second, 60);
  EXPECT_LT(second, 140) << "one time in 21";
  Chances({{0, 0}});
  EXPECT_EQ(m_pBelt->CreatePowerUp(), nullptr) << "weights of 0 make nothing";
}

TEST_F(PowerUps, TheSpawnerWaitsOutTransitionsAndUsesTheFirstGlyphWithOpenCells) {
  Template();
  // Both open cells are on glyph 1, so a power-up can appear only if the spawner moves on past
  // glyph 0. The array keeps the order in which they were opened, which m_OpenPrimitiveIndex is
  // checked against.
  CTazelPrimitive* cells[] = {OpenCell(1, kRhombuses, 3, 3, 0), OpenCell(1, kRhombuses, 4, 3, 0)};
  CPowerUpPowerUpSpawner spawner;
  // Equal limits take the chance out of the time between spawns, so the countdown after a spawn is
  // exactly 2.
  spawner.m_fMinTimeBetweenSpawns = spawner.m_fMaxTimeBetweenSpawns = 2.0f;
  m_Board.GetGlyphStatus(0)->m_Status = GLYPH_TRANSITION;
  spawner.Update(0.01f);
  EXPECT_EQ(m_Board.GetNumBoardPowerUps(), 0u) << "a glyph in its transition";
  m_Board.GetGlyphStatus(0)->m_Status = GLYPH_EDIT_PLAY;
  spawner.Update(0.01f);
  ASSERT_EQ(m_Board.GetNumBoardPowerUps(), 1u) << "the countdown started at 0";
  CPropTazelPowerupPowerup* first = BoardPowerUp(0);
  EXPECT_EQ(first->GetPrimitive(), cells[first->m_OpenPrimitiveIndex]) << "glyph 0 has no open cell";
  FPoint at;
  first->GetPosition(at);
  EXPECT_FLOAT_EQ(at.x, cells[first->m_OpenPrimitiveIndex]->GetPositionRef().x);
  EXPECT_FLOAT_EQ(spawner.GetCountdown(), 2.0f);

  // With as many power-ups on the belt as the slow-down count, 20 seconds more.
  ASSERT_TRUE(m_pBelt->AddItem(new CPropTazelPowerUp));
  // Setting the countdown to 0 makes the next spawn due without waiting. The new countdown is then
  // the usual 2 seconds plus 20 for the item on the belt, 22 in all.
  spawner.SetCountdown(0.0f);
  spawner.Update(0.0f);
  EXPECT_EQ(m_Board.GetNumBoardPowerUps(), 2u);
  EXPECT_FLOAT_EQ(spawner.GetCountdown(), 22.0f);
}

TEST_F(PowerUps, ABoardPowerUpCoveredOnItsLastFrameIsTakenFliesToTheBeltAndScores500) {
  // Taking a board power-up makes a belt power-up of a random kind, so the level needs an entry
  // with some weight for the flight to have a target.
  Chances({{20, 0}});
  CTazelPrimitive* cell = OpenCell(0, kRhombuses, 3, 3, 0);
  Template()->m_fMaxSecondsAlive = 3.0f;
  CPowerUpPowerUpSpawner spawner;
  spawner.Update(0.0f);
  ASSERT_EQ(m_Board.GetNumBoardPowerUps(), 1u);
  CPropTazelPowerupPowerup* onBoard = BoardPowerUp(0);
  onBoard->Update(0.25f);
  EXPECT_FLOAT_EQ(onBoard->GetBrightness(), 0.5f) << "fading in over half a second";
  // This brings the age to 2.75 of 3 seconds. The step of 0.3 after the shape is placed would end
  // at 3.05, so the test passes only if being covered counts before running out of time.
  onBoard->Update(2.5f);
  PlaceOn(cell, 0);
  onBoard->Update(0.3f);  // past its life in the frame it is covered
  ASSERT_EQ(onBoard->GetState(), CPropTazelPowerupPowerup::STATE_FLYING);
  CPropTazelPowerUp* target = onBoard->GetTarget();
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(m_Board.GetNumConveyorItems(), 1u);
  EXPECT_FLOAT_EQ(target->m_fScale, 0.0f);
  EXPECT_EQ(m_Player.m_Level.m_CurrentLevelScore, 500);
  for (int i = 0; i < 16; ++i) {
    // The target is updated first in each step. Left alone it would grow by a tenth per step, so a
    // scale that stays at 0 shows that the flight holds it back until the arrival.
    target->Update(0.05f);
    onBoard->Update(0.05f);
    if (onBoard->GetState() == CPropTazelPowerupPowerup::STATE_FLYING) {
      EXPECT_FLOAT_EQ(target->m_fScale, 0.0f);
    }
  }
  FPoint from, to;
  onBoard->GetPosition(from);
  target->GetPosition(to);
  EXPECT_EQ(onBoard->GetState(), CPropTazelPowerupPowerup::STATE_ARRIVED);
  EXPECT_NEAR(from.y, to.y, 0.01f);
  EXPECT_TRUE(onBoard->IsMarkedForDeletion());
  // Ten steps cover the full half second of growth, so the scale ends at 1 however much it grew in
  // the loop above.
  for (int i = 0; i < 10; ++i) target->Update(0.05f);
  EXPECT_NEAR(target->m_fScale, 1.0f, 1e-5f);
}

TEST_F(PowerUps, WithoutAKindToMakeACoveredPowerUpGoesAndAnUncoveredOneExpires) {
  CTazelPrimitive* cell = OpenCell(0, kRhombuses, 3, 3, 0);
  Template()->m_fTimeToFlyToTarget = 0.0f;
  CPowerUpPowerUpSpawner spawner;
  spawner.Update(0.0f);
  // The glyph has a single open cell, so making a second spawn due puts both power-ups on it.
  spawner.SetCountdown(0.0f);
  spawner.Update(0.0f);
  ASSERT_EQ(m_Board.GetNumBoardPowerUps(), 2u) << "two may share a cell";
  PlaceOn(cell, 0);
  BoardPowerUp(0)->Update(0.1f);
  EXPECT_EQ(BoardPowerUp(0)->GetState(), CPropTazelPowerupPowerup::STATE_GONE) << "no probability entries";
  EXPECT_EQ(m_Player.m_Level.m_CurrentLevelScore, 0);

  // An uncovered one blinks through its last two seconds and is gone after four.
  CPropTazelPowerupPowerup* other = BoardPowerUp(1);
  m_Board.ReopenPrimitive(0, cell);
  // With an entry present, a covered power-up would fly to the belt. GONE can then only come from
  // running out of time.
  Chances({{20, 0}});
  other->SetPrimitive(nullptr, 0);
  // Forty steps of 0.1 add up to about the four seconds of life, and the 0.11 after them takes the
  // age clearly past it whatever the rounding.
  for (int i = 0; i < 40; ++i) other->Update(0.1f);
  EXPECT_NE(other->GetState(), CPropTazelPowerupPowerup::STATE_GONE);
  other->Update(0.11f);
  EXPECT_EQ(other->GetState(), CPropTazelPowerupPowerup::STATE_GONE);
  other->Update(0.0f);
  EXPECT_TRUE(other->IsMarkedForDeletion());
}

}  // namespace

namespace {

TEST_F(PowerUps, ABoardPowerUpsHoverTextWaitsWhileTheMouseCarriesAShape) {
  CPropTazelPowerupPowerup onBoard;
  auto* tip = new CPropPluginToolTip;
  SetToolTipOfProp(&onBoard, tip);
  // The timer is set past the hover time so that the first draw shows the text without any
  // waiting.
  tip->m_fHoverTimer = tip->m_fHoverTime + 1.0f;
  onBoard.DrawToolTip();
  EXPECT_TRUE(tip->IsShowing());
  auto shape = std::make_unique<CPropTazelShape>();
  MouseParty::SetShapeOnMouse(shape.get(), -1);
  onBoard.DrawToolTip();
  EXPECT_EQ(tip->m_fHoverTimer, 0.0f) << "the hover starts again once the shape is gone";
  // The mouse must let go of the shape before the unique_ptr deletes it at the end of the test, or
  // it would keep a dangling pointer.
  MouseParty::SetShapeOnMouse(nullptr, -1);
}

TEST_F(PowerUps, AFlightTimeOfZeroArrivesAtOnceAtTheTarget) {
  Chances({{20, 0}});
  CTazelPrimitive* cell = OpenCell(0, kRhombuses, 3, 3, 0);
  Template()->m_fTimeToFlyToTarget = 0.0f;
  CPowerUpPowerUpSpawner spawner;
  spawner.Update(0.0f);
  ASSERT_EQ(m_Board.GetNumBoardPowerUps(), 1u);
  CPropTazelPowerupPowerup* onBoard = BoardPowerUp(0);
  PlaceOn(cell, 0);
  // The first update after the cover only starts the flight, and the next one ends it. The finite
  // check at the end guards against a flight share worked out by dividing by a time of 0.
  onBoard->Update(0.02f);
  ASSERT_EQ(onBoard->GetState(), CPropTazelPowerupPowerup::STATE_FLYING);
  onBoard->Update(0.02f);
  EXPECT_EQ(onBoard->GetState(), CPropTazelPowerupPowerup::STATE_ARRIVED);
  FPoint at;
  onBoard->GetPosition(at);
  EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y));
}

}  // namespace
