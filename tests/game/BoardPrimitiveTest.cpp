/*
 * Checks one board cell at a time: the outline built from its style sheet, its saved form, the
 * depth it loses to a placed shape and the pixels it draws for each type. The drawing tests share
 * one path: Square sets up the fixture's single cell at the middle, and DrawAndProbe draws it into
 * a frame of its own and reads the pixel there. A second fixture gives the square style picture
 * sequences, so that cells draw frames in place of the fallback fill.
 */
#include <gtest/gtest.h>

#include "BoardTestSupport.h"
#include "core/FileOpen.h"
#include "frame/Frame.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"

using namespace boardtest;

namespace {

class BoardPrimitives : public BoardFixture {
 protected:
  // A square cell at the middle of a 64 x 64 target.
  CTazelPrimitive* Square(int32_t type, int32_t depth) {
    // The same cell serves every call, so it is reset first; otherwise a setting of the last case,
    // such as an angle, would carry over.
    m_Cell.ResetAllPropertiesToDefault();
    m_Cell.SetStyleSheetIndex(PrimitiveStyle("Square"));
    m_Cell.SetPosition(32.0f, 32.0f);
    m_Cell.SetColor(CColor::CColorRGBA(0, 200, 0, 255));
    m_Cell.SetPrimitiveType(type);
    m_Cell.SetPlayableDepth(depth);
    // Comes last because setting a property such as the angle does not by itself rebuild the
    // outline.
    m_Cell.RebuildOutline();
    return &m_Cell;
  }
  // Alpha is masked off, so the result is plain RGB and a cell that leaves its centre undrawn
  // reads as 0.
  uint32_t DrawAndProbe(CTazelPrimitive* cell) {
    CDirtyRectFrame frame;
    frame.Create(64, 64, 32);
    SetCurrentDirtyRectFrame(&frame);
    cell->Draw();
    // The frame is a local, so the global pointer to it must be cleared before it goes out of
    // scope.
    SetCurrentDirtyRectFrame(nullptr);
    CColor pixel;
    frame.GetPixel(32, 32, pixel);
    return pixel.GetARGB() & 0xFFFFFF;
  }
  CTazelPrimitive m_Cell;
};

TEST_F(BoardPrimitives, OutlinePointsGrowClockwiseFromUpInShapeWidths) {
  CPropTazelShapePrimitiveStyleSheet sheet;
  sheet.AddPoint(0.0f, 1.0f);
  Polygon2D outline;
  sheet.BuildOutline(outline, 0.0f);
  ASSERT_EQ(outline.GetCount(), 2u);  // closed: the first point repeats
  EXPECT_NEAR(outline.GetPoint(0).x, 0.0f, 1e-4f);
  // y grows downward, so -28 is above the centre; the turn of 90 below takes the same point to 28
  // on the right.
  EXPECT_NEAR(outline.GetPoint(0).y, -28.0f, 1e-4f);
  sheet.BuildOutline(outline, 90.0f);
  EXPECT_NEAR(outline.GetPoint(0).x, 28.0f, 1e-4f);
  EXPECT_NEAR(outline.GetPoint(0).y, 0.0f, 1e-4f);
  CPropTazelShapePrimitiveStyleSheet empty;
  // The outline still holds two points from the build before, so a count of 0 shows that building
  // starts by dropping the old ones.
  empty.BuildOutline(outline, 0.0f);
  EXPECT_EQ(outline.GetCount(), 0u);
  empty.m_SymmetryOrder = 0;
  // A stored order of 0 reads as 1, so callers never see zero.
  EXPECT_EQ(empty.GetSymmetryOrder(), 1u);
}

TEST_F(BoardPrimitives, ANewCellDiffersFromItsDefaultsUntilReset) {
  CTazelPrimitive cell;
  EXPECT_EQ(cell.GetPlayableDepth(), 0);
  // The grid fields of a new cell hold all bits set, which no reset cell has; a reset makes them 0
  // and the depth 1.
  EXPECT_EQ(cell.GetGridType(), 0xFFFFFFFFu);
  EXPECT_EQ(cell.GetGridU(), 0xFFFFFFFFu);
  EXPECT_EQ(cell.GetGridW(), 0xFFFFFFFFu);
  EXPECT_TRUE(cell.IsOutlineDirty());
  cell.ResetAllPropertiesToDefault();
  EXPECT_EQ(cell.GetPlayableDepth(), 1);
  EXPECT_EQ(cell.GetGridType(), 0u);
  EXPECT_EQ(cell.GetGridV(), 0u);
}

TEST_F(BoardPrimitives, SavedCellsReadBackWithTheirGridAndDepth) {
  CTazelPrimitive fresh;
  ASSERT_TRUE(fresh.SaveToFile(DString("fresh.txt"), kOpenUnchangedName));
  CTazelPrimitive reset;
  reset.ResetAllPropertiesToDefault();
  reset.SetStyleSheetIndex(PrimitiveStyle("Rhombus"));
  reset.SetPrimitiveType(PRIMITIVE_COMPLETE_8);
  ASSERT_TRUE(reset.SaveToFile(DString("reset.txt"), kOpenUnchangedName));

  // Each file is read into a cell that starts in the opposite state, a reset one here and a new
  // one below, so a value that loading failed to carry over would show.
  CTazelPrimitive a;
  a.ResetAllPropertiesToDefault();
  ASSERT_TRUE(a.LoadFromFile(DString("fresh.txt"), kOpenUnchangedName));
  EXPECT_EQ(a.GetGridType(), 0xFFFFFFFFu);
  EXPECT_EQ(a.GetPlayableDepth(), 0);
  CTazelPrimitive b;
  ASSERT_TRUE(b.LoadFromFile(DString("reset.txt"), kOpenUnchangedName));
  EXPECT_EQ(b.GetGridType(), 0u);
  EXPECT_EQ(b.GetGridU(), 0u);
  EXPECT_EQ(b.GetPlayableDepth(), 1);
  EXPECT_EQ(b.GetStyleSheetIndex(), PrimitiveStyle("Rhombus"));
  EXPECT_EQ(b.GetPrimitiveType(), PRIMITIVE_COMPLETE_8);
  // The type is stored in the text by its name, not as a number.
  EXPECT_NE(m_Folder.Read("reset.txt").find("Complete 8"), std::string::npos);
}

TEST_F(BoardPrimitives, PlayingADepthClosesTheCellAtZero) {
  CPropTazelShape shape;
  CTazelPrimitive cell;
  cell.SetPlayableDepth(1);
  // The result is true just when the last depth goes, and the shape is given the depth that
  // remains: 1 leaves 0 and true, 3 leaves 2 and false.
  EXPECT_TRUE(cell.PlayOneDepth(&shape));
  EXPECT_EQ(cell.GetPlayableDepth(), 0);
  EXPECT_EQ(shape.GetPlayedDepth(), 0);
  cell.SetPlayableDepth(3);
  EXPECT_FALSE(cell.PlayOneDepth(&shape));
  EXPECT_EQ(cell.GetPlayableDepth(), 2);
  EXPECT_EQ(shape.GetPlayedDepth(), 2);
  cell.RestoreOneDepth(0, &shape);
  EXPECT_EQ(cell.GetPlayableDepth(), 3);
}

TEST_F(BoardPrimitives, TheAngleAccessorAloneDoesNotTurnTheOutline) {
  CTazelPrimitive* cell = Square(PRIMITIVE_EDIT_PLAY, 1);
  // A copy, not a reference, since the rebuild below changes the points.
  const FPoint before = cell->GetOutline().GetPoint(0);
  cell->SetAngle(45.0f);
  EXPECT_FLOAT_EQ(cell->GetOutline().GetPoint(0).x, before.x);
  cell->RebuildOutline();
  EXPECT_NE(cell->GetOutline().GetPoint(0).x, before.x);
  EXPECT_EQ(cell->GetCornerCount(), 4u);
  EXPECT_TRUE(cell->ContainsPoint(FPoint{32.0f, 32.0f}));
  EXPECT_FALSE(cell->ContainsPoint(FPoint{60.0f, 60.0f}));
}

TEST_F(BoardPrimitives, SequenceFramesFollowTheAngle) {
  // Angle 270 is the start of the sequence and angle 0 three quarters through it. The fraction is
  // scaled by the frame count less one, so nine frames give 8 x 0.75 = 6.
  EXPECT_EQ(CTazelPrimitive::SequenceFrameForAngle(270.0f, 9), 0u);
  EXPECT_EQ(CTazelPrimitive::SequenceFrameForAngle(0.0f, 9), 6u);  // floor(8 x 0.75)
  // With no frames there is no last frame to scale by, and the answer is 0.
  EXPECT_EQ(CTazelPrimitive::SequenceFrameForAngle(0.0f, 0), 0u);
}

TEST_F(BoardPrimitives, TheTopPlacedShapeIsTheOneWithTheLeastPlayedDepth) {
  m_Board.SetUpGlyphs(1);
  CTazelPrimitive* cell = OpenCell(0, 6, 2, 2, 0, 3);
  auto place = [&](int32_t played) {
    CPropTazelShape* shape = CPropTazelShape::CreateFromPrimitive(cell);
    shape->SetPlayedDepth(played);
    m_Board.AddPlacedShape(0, shape);
    return shape;
  };
  // Played depths 2 and 1 make the second shape the top. Adding 0 and then -1 leaves the 0 on top:
  // a negative depth does not count, nor does a shape marked for deletion.
  place(2);
  CPropTazelShape* one = place(1);
  EXPECT_EQ(cell->FindTopPlacedShape(0), one);
  CPropTazelShape* zero = place(0);
  place(-1);
  EXPECT_EQ(cell->FindTopPlacedShape(0), zero);
  zero->MarkForDeletion();
  EXPECT_NE(cell->FindTopPlacedShape(0), zero);
  EXPECT_EQ(OpenCell(0, 6, 3, 3, 0)->FindTopPlacedShape(0), nullptr);

  // Taking it off goes through the level prop: one depth back and out of the list.
  m_Board.GetOpenPrimitive(0, 0)->SetPlayableDepth(0);
  // With its depth at 0 the cell is moved to the closed list, so the removal has to reopen it as
  // well as give back one depth.
  m_Board.ClosePrimitive(0, cell);
  const uint32_t changes = m_Manager.m_LevelProp.GetBoardChangeCount();
  CPropTazelShape* top = cell->RemoveTopPlacedShape(0);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(m_Manager.m_LevelProp.GetBoardChangeCount(), changes + 1);
  EXPECT_EQ(m_Board.FindGlyphOfPlacedShape(top), -1);
  EXPECT_EQ(cell->GetPlayableDepth(), 1);
  EXPECT_EQ(m_Board.FindOpenPrimitive(0, 2, 2, 0), cell);
  // The removed shape is in no list of the board any more, so the test deletes it.
  delete top;
}

TEST_F(BoardPrimitives, EachTypeDrawsItsOwnWay) {
  // The table has a single entry, for depth 1: 10, 20, 30 reads back as 0x0A141E. The cell's own
  // 0, 200, 0 reads as 0x00C800.
  SetOpenFilledColours({CColor::CColorRGBA(10, 20, 30, 255)});
  // clang-format off
  const struct { int32_t type, depth; uint32_t centre; } cases[] = {
      {PRIMITIVE_UNDEFINED, 1, 0},
      {PRIMITIVE_EDIT_PLAY, 1, 0},             // an outline only
      {PRIMITIVE_START_SCROLL, -1, 0},
      {PRIMITIVE_START_SCROLL, 1, 0x0A141E},   // the first designer colour
      {PRIMITIVE_FORCE_SCROLL, 0, 0xFF00FF},   // no colour for depth 0: magenta
      {PRIMITIVE_FORCE_SCROLL, 2, 0xFF00FF},   // past the table
      {9, 1, 0x00C800},                        // the cell's own colour
      {PRIMITIVE_REVEAL_WORDS, 1, 0x00C800},   // no sequence: the fallback fill
      {PRIMITIVE_COMPLETE, 1, 0x00C800},
      {PRIMITIVE_COMPLETE_8, 1, 0x00C800},
  };
  // clang-format on
  for (const auto& c : cases)
    EXPECT_EQ(DrawAndProbe(Square(c.type, c.depth)), c.centre) << "type " << c.type << " depth " << c.depth;
  // Type 2, the cells of shapes: the blended purple fill.
  const uint32_t shape = DrawAndProbe(Square(PRIMITIVE_TRANSITION, 1));
  // The blend is checked by its balance, not an exact value: some red, more blue, and no green
  // from the cell's own colour.
  EXPECT_GT((shape >> 16) & 0xFF, 0u);
  EXPECT_EQ((shape >> 8) & 0xFF, 0u);
  EXPECT_GT(shape & 0xFF, (shape >> 16) & 0xFF);
}

}  // namespace

namespace {

// Frames of 8 x 8 pixels, frame i filled with red 10 x (i + 1).
class CRedSequence : public CBandSequence {
 public:
  // With the offset of -4 a frame drawn at 32, 32 covers 28 to 35 on both axes, so the probed
  // pixel falls inside it.
  explicit CRedSequence(uint32_t count) : CBandSequence(count, 8, 8) {
    for (auto& frame : m_Frames) frame->SetOffset(-4, -4);  // drawn about its centre
  }
};

class SequenceDrawing : public BoardPrimitives {
 protected:
  void SetUp() override {
    BoardPrimitives::SetUp();
    // Index 0 stands for no sequence, so a filler takes it and "Nine" gets an index that counts as
    // set.
    GetSequenceList().AddWithObject(new CRedSequence(1), "!None");
    GetSequenceList().AddWithObject(new CRedSequence(9), "Nine");
    m_Sheet = GetPrimitiveStyleSheetList().GetAt(PrimitiveStyle("Square"));
    m_Sheet->m_ShapeSequence = GetSequenceList().Find("Nine");
    m_Sheet->m_AfterRevealMainSequence = GetSequenceList().Find("Nine");
  }
  void TearDown() override {
    // The style sheets outlive the test, as the board content is installed once per process. Left
    // set, these indices would point into an emptied list and later tests would lose the fallback
    // fill.
    m_Sheet->m_ShapeSequence = 0;
    m_Sheet->m_AfterRevealMainSequence = 0;
    GetSequenceList().RemoveAll();
    BoardPrimitives::TearDown();
  }
  // Borrowed from the style sheet list, which keeps it.
  CPropTazelShapePrimitiveStyleSheet* m_Sheet = nullptr;
};

TEST_F(SequenceDrawing, CellsShowTheFrameOfTheirAngle) {
  CTazelPrimitive* cell = Square(PRIMITIVE_REVEAL_WORDS, 1);
  cell->SetColor(CColor::CColorRGBA(255, 255, 255, 255));
  // Frame 6 is filled with red 10 x 7 = 70; the shift leaves just the red byte.
  EXPECT_EQ(DrawAndProbe(cell) >> 16, 70u);  // frame 6
  cell->SetAngle(270.0f);
  // No outline rebuild is needed here, since the frame is picked from the angle when the cell
  // draws.
  EXPECT_EQ(DrawAndProbe(cell) >> 16, 10u);  // frame 0
  cell->SetPrimitiveType(PRIMITIVE_COMPLETE_8);
  EXPECT_EQ(DrawAndProbe(cell) >> 16, 10u);
  // After the reveal: the first frame whatever the angle.
  cell->SetAngle(0.0f);
  cell->SetPrimitiveType(PRIMITIVE_COMPLETE);
  // Angle 0 gave red 70 above, so 10 here shows that this type does not use the angle.
  EXPECT_EQ(DrawAndProbe(cell) >> 16, 10u);
}

}  // namespace
