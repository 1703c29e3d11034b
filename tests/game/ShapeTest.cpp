/*
 * Checks single shapes: turning, drawing, extents, lying exactly on a cell, fading when covered,
 * and surviving a save and load. Most tests set up a shape from a style sheet or from an open
 * board cell, run one operation, and compare its primitives or the pixels of a small frame. A
 * frame has to be made current before anything is drawn, and props must be on the playfield stack
 * before a shape can find them.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "BoardTestSupport.h"
#include "core/FileOpen.h"
#include "game/elements/ShapeHintEye.h"

using namespace boardtest;

namespace {

class Shapes : public BoardFixture {
 protected:
  // Each call resets the same m_Shape, so pointers from earlier calls refer to that shape too and
  // see its new state.
  CPropTazelShape* Kite(float angle = 0.0f) {
    m_Shape.SetStyleSheetIndex(ShapeStyle("Single Kite"));
    m_Shape.SetAngleAndPosition(angle, FPoint{32.0f, 32.0f});
    m_Shape.BuildPrimitives();
    return &m_Shape;
  }
  CPropTazelShape m_Shape;
};

// Stepping -1 from index 0 wraps to 3, whose 270 degrees become a target of -270, with direction
// 0. Stepping 2 from there gives 5 modulo 4 = 1, with direction 1. A kind without angles has
// nothing to step through, so its target is 0 rather than the 40 it stood at.
TEST_F(Shapes, RotateStepsThroughTheMatchingAnglesNegated) {
  // Declared before the shape so that it is destroyed after it, since the shape uses it as an
  // override.
  CPropTazelShapeStyleSheet sheet;
  for (float angle : {0.0f, 90.0f, 180.0f, 270.0f}) sheet.AddMatchingAngle(angle);
  CPropTazelShape shape;
  shape.SetStyleSheetOverride(&sheet);
  shape.Rotate(-1);
  EXPECT_EQ(shape.GetMatchingAngleIndex(), 3);
  EXPECT_FLOAT_EQ(shape.GetTargetAngle(), -270.0f);
  EXPECT_EQ(shape.GetRotationDirection(), 0);
  shape.Rotate(2);
  EXPECT_EQ(shape.GetMatchingAngleIndex(), 1);
  EXPECT_EQ(shape.GetRotationDirection(), 1);
  CPropTazelShapeStyleSheet none;
  CPropTazelShape still;
  still.SetStyleSheetOverride(&none);
  still.SetAngleAndPosition(40.0f, FPoint{0, 0});
  still.Rotate(1);
  EXPECT_FLOAT_EQ(still.GetTargetAngle(), 0.0f);
}

TEST_F(Shapes, TurningFollowsTheDirectionTheWayRound) {
  CPropTazelShape* shape = Kite(20.0f);
  shape->SetTargetAngle(10.0f, 0);
  shape->Update(0.01f);
  EXPECT_GT(shape->GetAngle(), 20.0f);  // the long way up, 350 degrees
  // Direction 1 turns downwards. One turn a second is 3.6 degrees in 0.01 s, which takes 20 to
  // 16.4.
  Kite(20.0f)->SetTargetAngle(10.0f, 1);
  shape->Update(0.01f);
  EXPECT_NEAR(shape->GetAngle(), 16.4f, 1e-4f);  // at least one turn a second
  // At 3.6 degrees a step, 12.8 comes next and then less than a full step is left, so the shape
  // must stop on 10 instead of passing it in the many updates that follow.
  for (int i = 0; i < 100; ++i) shape->Update(0.01f);
  EXPECT_FLOAT_EQ(shape->GetAngle(), 10.0f);
  // The primitives follow the angle.
  EXPECT_NEAR(shape->GetPrimitive(0)->GetAngle(), Kite(10.0f)->GetPrimitive(0)->GetAngle(), 1e-4f);
}

TEST_F(Shapes, WithoutACenterSequenceTheShapeDrawsItsPrimitives) {
  CDirtyRectFrame frame;
  frame.Create(64, 64, 32);
  SetCurrentDirtyRectFrame(&frame);
  CPropTazelShape* shape = Kite();
  // The pixel is sampled at the primitive's own position, which need not be the shape's (32, 32).
  const FPoint at = shape->GetPrimitive(0)->GetPositionRef();
  shape->DrawInList();
  CColor pixel;
  frame.GetPixel(int32_t(at.x), int32_t(at.y), pixel);
  EXPECT_GT(pixel.GetBlue(), 0);
  EXPECT_EQ(pixel.GetGreen(), 0);
}

TEST_F(Shapes, SymmetryAndExtentsOfAKind) {
  CPropTazelShapeStyleSheet* sheet = GetShapeStyleSheetList().GetAt(ShapeStyle("Single Square"));
  // An order of 0 reads as 1, so that a turn can be divided by it. The shared sheet gets 4 again
  // below.
  sheet->m_SymmetryOrder = 0;
  EXPECT_EQ(sheet->GetSymmetryOrder(), 1u);
  sheet->m_SymmetryOrder = 4;
  const float upper = sheet->GetUpperExtent();
  const float lower = sheet->GetLowerExtent();
  EXPECT_GT(upper, 0.0f);
  EXPECT_GT(lower, 0.0f);
  // This third request must use the stored extents: one measurement serves both the upper and the
  // lower.
  sheet->GetUpperExtent();
  EXPECT_EQ(sheet->GetExtentMeasureCount(), 1u);
  // A kind without matching angles is measured at 0.
  CPropTazelShapeStyleSheet bare;
  bare.AddPrimitive(CreateBoardPrimitive(1, 1, 1, 2, PRIMITIVE_TRANSITION));
  // With the same kind of cell and the same origin, the bare sheet can differ from the square's
  // only in having no angles.
  bare.m_OffsetToOrigin = sheet->m_OffsetToOrigin;
  EXPECT_FLOAT_EQ(bare.GetUpperExtent(), upper);
  CPropTazelShape empty;
  EXPECT_FLOAT_EQ(empty.GetUpperExtent(), 0.0f);
}

TEST_F(Shapes, AOnePrimitiveShapeLiesExactlyOnItsCell) {
  m_Board.SetUpGlyphs(1);
  // clang-format off
  const struct { uint32_t grid, u, v, w; } cells[] = {
      {0, 2, 3, 4}, {1, 2, 2, 3}, {2, 1, 1, 5}, {3, 2, 3, 1}, {4, 3, 1, 2}, {5, 2, 5, 4}, {6, 4, 4, 2}};
  // clang-format on
  for (const auto& c : cells) {
    CTazelPrimitive* cell = OpenCell(0, c.grid, c.u, c.v, c.w, 2);
    std::unique_ptr<CPropTazelShape> shape(CPropTazelShape::CreateFromPrimitive(cell));
    ASSERT_EQ(shape->GetPrimitiveCount(), 1u) << c.grid;
    const CTazelPrimitive* own = shape->GetPrimitive(0);
    EXPECT_NEAR(own->GetPositionRef().x, cell->GetPositionRef().x, 1e-3f) << c.grid;
    EXPECT_NEAR(own->GetPositionRef().y, cell->GetPositionRef().y, 1e-3f) << c.grid;
    // The added half degree lets angles on either side of a full turn agree: a difference of 359.8
    // becomes 360.3, which wraps to 0.3. Without it, 359.8 would count as far apart.
    const float turn = std::fmod(std::fabs(own->GetAngle() - cell->GetAngle()) + 0.5f, 360.0f);
    EXPECT_LT(turn, 1.0f) << c.grid;
    EXPECT_TRUE(own->IsAt(c.u, c.v, c.w));
    EXPECT_EQ(own->GetGridType(), c.grid);
    EXPECT_TRUE(shape->IsMatchedToBoard());
    EXPECT_EQ(shape->GetPlayedDepth(), 2);
    EXPECT_EQ(shape->GetBoardPrimitive(0), cell);
    EXPECT_EQ(shape->GetBoardPrimitive(1), cell);  // past the end: primitive 0
    EXPECT_EQ(shape->GetScoreFactor(), 1);
  }
  CPropTazelShape none;
  // With no primitive 0 to fall back on, the result is null.
  EXPECT_EQ(none.GetBoardPrimitive(0), nullptr);
}

TEST_F(Shapes, DeepShapesWaitThenFadeOrGo) {
  m_Manager.GiveBoard(64, 64);
  CDirtyRectFrame* cache = m_Manager.m_LevelProp.GetBoardCache();
  ASSERT_NE(cache, nullptr);
  // A fading shape is redrawn into the level's board cache: the late update draws where it is
  // marked.
  cache->ClearDirtyGrid();
  auto redrawn = [&] { return cache->IsDirty(CDirtyRectFrame::DIRTY_MAIN); };
  CPropTazelShape* shape = Kite();
  // Depth 1 means one layer lies above. Three updates of 0.1 s stay within the delay, so alpha is
  // still 1 and the cache is not marked.
  shape->SetPlayedDepth(1);
  for (int i = 0; i < 3; ++i) shape->UpdateDeepFade(0.1f);
  EXPECT_FLOAT_EQ(shape->GetAlpha(), 1.0f);
  EXPECT_FALSE(redrawn());
  shape->UpdateDeepFade(1.0f);  // past the delay
  EXPECT_NEAR(shape->GetAlpha(), 0.95f, 1e-5f);
  EXPECT_TRUE(redrawn());
  // The update past the delay took 0.05. At that rate 0.25 is reached after 14 more, so 40 updates
  // show that fading stops there.
  for (int i = 0; i < 40; ++i) shape->UpdateDeepFade(1.0f);
  EXPECT_NEAR(shape->GetAlpha(), 0.25f, 1e-4f);
  EXPECT_FALSE(shape->IsMarkedForDeletion());

  // With this switch on, fading goes on past 0.25 and ends in deletion. It is set only after the
  // lower limit has been checked, as both use the same shape.
  m_pData->m_bRemoveDeepShapes = 1;
  for (int i = 0; i < 10; ++i) shape->UpdateDeepFade(1.0f);
  EXPECT_TRUE(shape->IsMarkedForDeletion());
  CPropTazelShape top;
  // Depth 0 is the top layer, which stays opaque however much time passes.
  top.SetPlayedDepth(0);
  top.UpdateDeepFade(5.0f);
  top.UpdateDeepFade(5.0f);
  EXPECT_FLOAT_EQ(top.GetAlpha(), 1.0f);
}

// The carried shape shows its closest landing when the hint eye reaches it; one found farther
// away shows nothing and the eye stops pulsing.
TEST_F(Shapes, TheCarriedPreviewShowsTheClosestLandingWithinTheEyesReach) {
  constexpr uint32_t kRhombuses = 6;
  m_Manager.PlayGrid(int32_t(kRhombuses));
  GetCurrentLevelStyleSheet()->SetRecentlyEditedGlyph(0);  // one glyph to fill
  CDirtyRectFrame frame;
  frame.Create(200, 200, 32);
  SetCurrentDirtyRectFrame(&frame);
  CPlayfieldLayout* layout = new CPlayfieldLayout;
  auto* layer = new CPlayfieldLayer;
  layout->AddLayer(layer);
  auto* level = new CPropTazelLevel;
  level->SetName(DString("play level"));
  level->SetPlayMode(true);
  layer->AddProp(level);
  AddClickAreaEverywhere(layer);
  auto* eye = new CPropTazelShapeHintEye;
  layer->AddProp(eye);
  GetPlayfieldStack().Push(layout);
  m_Board.SetUpGlyphs(1);
  m_Board.GetGlyphStatus(0)->m_Status = GLYPH_EDIT_PLAY;
  CTazelPrimitive* cell = OpenCell(0, kRhombuses, 3, 3, 0);
  std::unique_ptr<CPropTazelShape> shape(CPropTazelShape::CreateFromPrimitive(cell));
  const struct {
    float away;
    bool shown;
  } cases[] = {{20.0f, true}, {200.0f, false}};
  for (const auto& c : cases) {
    shape->SetAngleAndPosition(0.0f, FPoint{cell->GetPositionRef().x + c.away, cell->GetPositionRef().y});
    // The eye starts in the opposite state, so DrawCarried has to switch it in both cases; doing
    // nothing would fail.
    eye->SetPulsing(!c.shown);
    shape->DrawCarried();
    EXPECT_EQ(eye->IsPulsing(), c.shown) << c.away << " px from the landing";
  }
  // The base fixture is used directly here, so the shared stack is emptied by hand to keep these
  // props out of the next test.
  GetPlayfieldStack().Clear();
}

}  // namespace

namespace {

TEST_F(Shapes, AKindsCellOutsideItsTilingIsLeftOut) {
  CPropTazelShapeStyleSheet sheet;
  sheet.AddPrimitive(CreateBoardPrimitive(6, 1, 1, 0, PRIMITIVE_TRANSITION));
  auto* broken = new CTazelPrimitive;
  broken->ResetAllPropertiesToDefault();
  broken->SetGridPosition(12, 0, 0, 0);
  sheet.AddPrimitive(broken);
  CPropTazelShape shape;
  shape.SetStyleSheetOverride(&sheet);
  shape.SetAngleAndPosition(0.0f, FPoint{0.0f, 0.0f});
  // Only the valid cell is built: the one with grid type 12 is skipped and reported in the log,
  // and the rest of the shape still works.
  EXPECT_EQ(shape.GetPrimitiveCount(), 1u);
  EXPECT_NE(m_Folder.Read("Data Build Log.txt").find("Shape style sheet: cell (12, 0, 0, 0) skipped"),
            std::string::npos);
}

}  // namespace

namespace {

TEST_F(Shapes, APlacedShapeKeepsItsRunTimeStateThroughAFile) {
  m_Board.SetUpGlyphs(2);
  CTazelPrimitive* cell = OpenCell(1, 0, 2, 3, 4, 3);
  std::unique_ptr<CPropTazelShape> shape(CPropTazelShape::CreateFromPrimitive(cell));
  shape->SetGlyphIndex(1);
  shape->SetHasFoldOut();
  // With a single primitive the pick can only be index 0, which makes the value after loading
  // predictable.
  shape->PickChainLightningPrimitive();
  ASSERT_TRUE(shape->SaveToFile(DString("shape.txt"), kOpenUnchangedName));
  CPropTazelShape loaded;
  ASSERT_TRUE(loaded.LoadFromFile(DString("shape.txt"), kOpenUnchangedName));
  EXPECT_EQ(loaded.GetStyleSheetIndex(), ShapeStyle("Single Kite"));
  EXPECT_FLOAT_EQ(loaded.GetAngle(), shape->GetAngle());
  EXPECT_EQ(loaded.GetGlyphIndex(), 1u);
  EXPECT_TRUE(loaded.IsMatchedToBoard());
  EXPECT_TRUE(loaded.HasFoldOut());
  EXPECT_EQ(loaded.GetPlayedDepth(), 3);
  EXPECT_EQ(loaded.GetChainLightningIndex(), 0u);
  ASSERT_EQ(loaded.GetPrimitiveCount(), 1u);
  EXPECT_TRUE(loaded.GetPrimitive(0)->IsAt(2, 3, 4));
  // The loaded shape points at the very same board cell, so the link is found again on the board,
  // where the cell must still be.
  EXPECT_EQ(loaded.GetBoardPrimitive(0), cell);
  // Files keep no movement; the shape stands where its primitives were laid out, so its next
  // update does not lay them out again somewhere else.
  FPoint was, is;
  shape->GetPosition(was);
  loaded.GetPosition(is);
  EXPECT_FLOAT_EQ(is.x, was.x);
  EXPECT_FLOAT_EQ(is.y, was.y);
  const FPoint cellAt = loaded.GetPrimitive(0)->GetPositionRef();
  // No time passes in this update, so a changed position could only come from laying the
  // primitives out again.
  loaded.Update(0.0f);
  EXPECT_FLOAT_EQ(loaded.GetPrimitive(0)->GetPositionRef().x, cellAt.x);
  EXPECT_FLOAT_EQ(loaded.GetPrimitive(0)->GetPositionRef().y, cellAt.y);
}

TEST_F(Shapes, TheEditorsGridViewsDrawInsideTheBoardOnly) {
  CDirtyRectFrame frame;
  frame.Create(64, 64, 32);
  frame.FillRect(CRect{0, 0, 64, 64}, CColor::CColorRGBA(255, 255, 255, 255));
  SetCurrentDirtyRectFrame(&frame);
  CTazelGridType* rhombuses = GetGridType(6);
  // The board is the level prop's: its position and the size of its board picture.
  auto countDrawn = [&](int32_t size, CIntPair at) {
    // The frame is wiped to white before each count, so a pixel with less than full red was drawn
    // in this round.
    frame.FillRect(CRect{0, 0, 64, 64}, CColor::CColorRGBA(255, 255, 255, 255));
    m_Manager.GiveBoard(size, size, at);
    rhombuses->DrawTemplate();
    CColor pixel;
    uint32_t drawn = 0;
    for (int32_t y = 0; y < 64; ++y)
      for (int32_t x = 0; x < 64; ++x) drawn += frame.GetPixel(x, y, pixel) && pixel.GetRed() < 255;
    return drawn;
  };
  EXPECT_GT(countDrawn(64, CIntPair{0, 0}), 0u);
  // No cell's centre lies 7 pixels inside this one.
  EXPECT_EQ(countDrawn(20, CIntPair{0, 0}), 0u);
  EXPECT_EQ(countDrawn(64, CIntPair{-100, -100}), 0u) << "the board moved away with the level";
  CColor pixel;

  CDirtyRectFrame links;
  links.Create(64, 64, 32);
  // A fresh, unfilled frame is used, where an alpha of 0 shows that nothing has been drawn yet.
  SetCurrentDirtyRectFrame(&links);
  rhombuses->DrawNeighbourLinks();
  links.GetPixel(24, 14, pixel);
  EXPECT_EQ(pixel.GetAlpha(), 0);  // the switch is off
  // The switch is global, so it is turned off again straight after the one call that needs it.
  SetShowConnectionsOn(true);
  rhombuses->DrawNeighbourLinks();
  SetShowConnectionsOn(false);
  bool red = false;
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x < 64; ++x)
      red = red || (links.GetPixel(x, y, pixel) && pixel.GetRed() == 255 && pixel.GetGreen() == 0);
  EXPECT_TRUE(red);
}

}  // namespace
