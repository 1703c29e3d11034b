/*
 * Exercises the bookkeeping that lets a frame redraw and copy just the areas that changed. The
 * grid tests mark, merge, clear and walk 32-pixel cells directly. The frame tests go through
 * drawing calls, which leave marks in a main grid, used when the background is restored, and in
 * the grids of history slots, used when the frame is presented to a target. Blit modes decide
 * whether a call marks, draws, or draws inside dirty runs. The order of restore, draw, present and
 * history advance matters throughout, because a slot's cells are copied on two of its presents
 * before they are spent. The last tests repeat this for frames whose coordinates are shifted by an
 * offset.
 */
#include "frame/DirtyRectFrame.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blit/Clip.h"
#include "blit/Color.h"
#include "blit/NormalBlitType.h"
#include "blit/Palette.h"
#include "frame/BlitX.h"
#include "frame/ProxyFrame.h"
#include "vector/FillRenderer.h"
#include "vector/OutlineRenderer.h"
#include "vector/Shape2D.h"
#include "vector/TexturedRenderer.h"

namespace {

// Compares the four edges exactly, so two empty rectangles at different places count as different.
bool SameRect(const CRect& a, const CRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Each cell remembers the touched rectangle inside it, measured from the cell's own corner. The
// walk turns these parts back into grid coordinates and reports the rows from the top down.
TEST(DirtyGrid, MarksKeepExactPartsAndMergeWholeCellsIntoRuns) {
  CDirtyGrid grid;
  // Sizes round up to whole cells: 100 / 32 gives 4 columns and 70 / 32 gives 3 rows, so the last
  // column and row reach past the edges.
  grid.SetSize(100, 70);
  EXPECT_EQ(grid.GetColumns(), 4u);
  EXPECT_EQ(grid.GetRows(), 3u);
  // Pixel (40, 40) lies in cell (1, 1), which starts at (32, 32), so the part is stored as 8 to 9
  // on both axes.
  grid.MarkRect(CRect{40, 40, 41, 41});
  ASSERT_TRUE(grid.IsCellDirty(1, 1));
  EXPECT_TRUE(SameRect(grid.GetCellPart(1, 1), CRect{8, 8, 9, 9}));
  grid.MarkRect(CRect{0, 0, 64, 32});
  EXPECT_TRUE(SameRect(grid.GetCellPart(0, 0), CRect{0, 0, 32, 32}));
  EXPECT_TRUE(SameRect(grid.GetCellPart(1, 0), CRect{0, 0, 32, 32}));
  EXPECT_TRUE(SameRect(grid.GetCellPart(1, 1), CRect{8, 8, 9, 9}));

  std::vector<CRect> runs;
  grid.ForEachRun([&](const CRect& r) { runs.push_back(r); });
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_TRUE(SameRect(runs[0], CRect{0, 0, 64, 32}));  // two whole cells, one rectangle
  EXPECT_TRUE(SameRect(runs[1], CRect{40, 40, 41, 41}));

  CDirtyGrid outside;
  outside.SetSize(64, 64);
  // Right and bottom edges are exclusive and columns 0 and 1 end at x = 64, so a mark starting at
  // 64 touches no cell. The next one ends before 0 and must be dropped as well, not pulled into
  // cell (0, 0).
  outside.MarkRect(CRect{64, 0, 80, 10});
  outside.MarkRect(CRect{-20, -20, -1, -1});
  EXPECT_FALSE(outside.AnyDirty());

  CDirtyGrid other;
  other.SetSize(100, 70);
  other.MarkRect(CRect{36, 36, 38, 38});
  other.MarkRect(CRect{99, 69, 100, 70});
  // A union keeps one bounding rectangle per cell. In cell (1, 1) the parts 8 to 9 and 4 to 6
  // become 4 to 9, which also takes in pixels that neither grid marked.
  grid.UnionWith(other);
  EXPECT_TRUE(SameRect(grid.GetCellPart(1, 1), CRect{4, 4, 9, 9}));
  EXPECT_TRUE(grid.IsCellDirty(3, 2));
  // Clearing works on whole cells: a single pixel's rectangle wipes all of cell (0, 0), while its
  // neighbour in the same former run stays dirty.
  grid.ClearRect(CRect{0, 0, 1, 1});
  EXPECT_FALSE(grid.IsCellDirty(0, 0));
  EXPECT_TRUE(grid.IsCellDirty(1, 0));
}

// A walk over the cells an area touches gives, once clipped to the area, exactly the clipped runs
// of the whole grid's walk, and the counts of dirty cells follow every change.
TEST(DirtyGrid, AWalkOverAnAreaGivesTheWholeWalksRunsInsideIt) {
  // A fixed seed makes every run of the test repeat the same rounds, so the round number in a
  // failure message is enough to find it again.
  std::mt19937 rng(9);
  // The rectangles are copied because clipping changes them in place. Those left without width or
  // height are dropped, so both lists compare entry by entry, in the order of the walk.
  auto clipped = [](std::vector<CRect> runs, const CRect& area) {
    std::vector<CRect> out;
    for (CRect r : runs)
      if (ClipRectToRect(area, r) && r.left < r.right && r.top < r.bottom) out.push_back(r);
    return out;
  };
  for (int round = 0; round < 300; ++round) {
    CDirtyGrid grid;
    grid.SetSize(200, 150);
    for (int i = int(rng() % 12); i-- > 0;) {
      // Positions run from -20 to 219 across and -20 to 159 down on a 200 by 150 grid, so some
      // marks hang over an edge or miss the grid altogether.
      const int x = int(rng() % 240) - 20, y = int(rng() % 180) - 20;
      // Whole cells now and then, so that runs cross several cells.
      const int w = rng() % 3 == 0 ? 64 + int(rng() % 3) * 32 : 1 + int(rng() % 50), h = 1 + int(rng() % 40);
      // Masking with ~31 rounds down to a cell border, for negative values too: 45 becomes 32 and
      // -20 becomes -32.
      grid.MarkRect(rng() % 3 == 0 ? CRect{x & ~31, y & ~31, (x & ~31) + w, (y & ~31) + 32}
                                   : CRect{x, y, x + w, y + h});
      if (rng() % 5 == 0) grid.ClearRect(CRect{x, y, x + 20, y + 20});
    }
    // Counts the cells one by one, independently of the grid's own counter, which has to stay
    // right through overlapping marks and clears of cells that were already clean.
    uint32_t dirty = 0;
    for (uint32_t r = 0; r < grid.GetRows(); ++r)
      for (uint32_t c = 0; c < grid.GetColumns(); ++c) dirty += grid.IsCellDirty(c, r);
    ASSERT_EQ(grid.GetDirtyCount(), dirty) << "round " << round;
    ASSERT_EQ(grid.AnyDirty(), dirty != 0);
    std::vector<CRect> all;
    grid.ForEachRun([&](const CRect& r) { all.push_back(r); });
    for (int a = 0; a < 5; ++a) {
      const int x = int(rng() % 240) - 20, y = int(rng() % 180) - 20;
      const CRect area{x, y, x + 1 + int(rng() % 120), y + 1 + int(rng() % 90)};
      std::vector<CRect> inside;
      grid.ForEachRunIn(area, [&](const CRect& r) { inside.push_back(r); });
      // Both lists are clipped, since the walk over an area may report runs that stick out of it.
      // What has to agree is the part inside.
      const std::vector<CRect> expected = clipped(all, area), got = clipped(inside, area);
      ASSERT_EQ(got.size(), expected.size()) << "round " << round << ", area " << a;
      for (size_t i = 0; i < got.size(); ++i) ASSERT_TRUE(SameRect(got[i], expected[i])) << round << " " << i;
    }
    // The copy starts with marks of its own, so CopyFrom must replace the old cells and their
    // count. If it merged instead, cell (0, 0) would stay dirty in rounds where the source has it
    // clean.
    CDirtyGrid copy;
    copy.SetSize(200, 150);
    copy.MarkRect(CRect{0, 0, 5, 5});
    copy.UnionWith(grid);
    copy.CopyFrom(grid);
    EXPECT_EQ(copy.GetDirtyCount(), grid.GetDirtyCount());
    grid.ClearAll();
    EXPECT_FALSE(grid.AnyDirty());
    grid.ForEachRun([&](const CRect&) { ADD_FAILURE() << "a clean grid has no runs"; });
  }
}

// Gives each test a frame with no marks left, a target of the same size and a small opaque red
// sprite.
class DirtyFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Frame.Create(96, 64, 32));
    ASSERT_TRUE(m_Target.Create(96, 64, 32));
    ASSERT_TRUE(m_Sprite.Create(4, 4, 32));
    m_Sprite.FillAll(CColor::CColorRGBA(255, 0, 0, 255));
    // Restoring empties the main grid even with no background set. The first present then uses up
    // the slot's pending marks and the second its repeat copy, so a test sees nothing but its own
    // marks.
    m_Frame.RestoreBackground();
    m_Frame.Present(&m_Target, GetNormalBlitType());
    m_Frame.Present(&m_Target, GetNormalBlitType());
  }
  // Collects the dirty rectangles of the grids named by the flags, in frame coordinates.
  std::vector<CRect> Dirty(uint32_t flags) {
    std::vector<CRect> rects;
    m_Frame.VisitDirtyCells(rects, flags);
    return rects;
  }
  CDirtyRectFrame m_Frame;
  CFrame m_Target;
  CFrame m_Sprite;
};

TEST_F(DirtyFrameTest, ModeZeroMarksWithoutDrawingAndModeOneDraws) {
  EXPECT_FALSE(m_Frame.IsDirty(CDirtyRectFrame::DIRTY_MAIN | CDirtyRectFrame::DIRTY_EVERY_SLOT));
  CRect spriteRect{0, 0, 4, 4};
  m_Frame.SetBlitMode(0);
  ASSERT_TRUE(m_Frame.Blit(&m_Sprite, spriteRect, CRect{10, 10, 14, 14}, GetNormalBlitType()));
  // The mask drops the top byte, so the comparison looks at the colour alone, written as red,
  // green, blue. Zero here means that the blit left the pixel as it was.
  EXPECT_EQ(m_Frame.GetPixelValue(11, 11) & 0xFFFFFF, 0u);
  ASSERT_EQ(Dirty(CDirtyRectFrame::DIRTY_MAIN).size(), 1u);
  EXPECT_TRUE(SameRect(Dirty(CDirtyRectFrame::DIRTY_MAIN)[0], CRect{10, 10, 14, 14}));

  m_Frame.SetBlitMode(1);
  ASSERT_TRUE(m_Frame.Blit(&m_Sprite, spriteRect, CRect{50, 40, 54, 44}, GetNormalBlitType()));
  EXPECT_EQ(m_Frame.GetPixelValue(51, 41) & 0xFFFFFF, 0xFF0000u);
  EXPECT_TRUE(m_Frame.IsDirty(CDirtyRectFrame::DIRTY_CURRENT_SLOT));
}

TEST_F(DirtyFrameTest, APresentCopiesTheSlotsCellsOnceMoreOnItsNextUseAndThenNot) {
  // With a single slot, each present is that slot's next use, with no need to advance the history
  // in between.
  m_Frame.SetHistoryCount(1);
  CRect spriteRect{0, 0, 4, 4};
  ASSERT_TRUE(m_Frame.Blit(&m_Sprite, spriteRect, CRect{10, 10, 14, 14}, GetNormalBlitType()));
  m_Frame.Present(&m_Target, GetNormalBlitType());
  EXPECT_EQ(m_Target.GetPixelValue(11, 11) & 0xFFFFFF, 0xFF0000u);

  // The presented grid copies the cells again on the slot's next present...
  m_Target.ClearAll();
  m_Frame.Present(&m_Target, GetNormalBlitType());
  EXPECT_EQ(m_Target.GetPixelValue(11, 11) & 0xFFFFFF, 0xFF0000u);
  // ...and then no more.
  m_Target.ClearAll();
  m_Frame.Present(&m_Target, GetNormalBlitType());
  EXPECT_EQ(m_Target.GetPixelValue(11, 11) & 0xFFFFFF, 0u);
}

// A target shown at a level of its own, as the screen is.
class CLevelledFrame : public CFrame {
 public:
  // Returning true tells the caller that the level written to the parameter is to be used.
  bool GetOutputLevel(float& level) override {
    level = m_Level;
    return true;
  }
  // Tests change it directly between two presents, without marking anything on the frame.
  float m_Level = 1.0f;
};

TEST_F(DirtyFrameTest, AChangedOutputLevelCopiesEverythingAndEverySlotFlagReachesAllSlots) {
  CLevelledFrame target;
  ASSERT_TRUE(target.Create(96, 64, 32));
  m_Frame.SetHistoryCount(2);
  m_Frame.FillAll(CColor::CColorRGBA(0, 0, 255, 255));
  m_Frame.Present(&target, GetNormalBlitType());
  m_Frame.AdvanceHistory();
  m_Frame.Present(&target, GetNormalBlitType());
  // With two slots, the second advance comes back to the first one. The present that follows is
  // that slot's second, which spends its repeat copy, so the present after the clear finds nothing
  // to do.
  m_Frame.AdvanceHistory();
  m_Frame.Present(&target, GetNormalBlitType());
  target.ClearAll();
  m_Frame.Present(&target, GetNormalBlitType());
  EXPECT_EQ(target.GetPixelValue(90, 60) & 0xFFFFFF, 0u);  // nothing changed, nothing copied

  // No cell is dirty at this point, so the new level alone must bring the whole picture over. The
  // pixel is still full blue afterwards: the level is not worked into the copied values.
  target.m_Level = 0.5f;
  m_Frame.Present(&target, GetNormalBlitType());
  EXPECT_EQ(target.GetPixelValue(90, 60) & 0xFFFFFF, 0x0000FFu);

  CRect r{0, 0, 2, 2};
  // Both slots must receive the mark, not just the current one, or the other would later present
  // without this change.
  m_Frame.MarkDirty(CDirtyRectFrame::DIRTY_EVERY_SLOT, &r);
  EXPECT_TRUE(m_Frame.GetPendingGrid(0).AnyDirty());
  EXPECT_TRUE(m_Frame.GetPendingGrid(1).AnyDirty());
  EXPECT_TRUE(m_Frame.IsDirty(CDirtyRectFrame::DIRTY_EVERY_SLOT));
}

TEST_F(DirtyFrameTest, RestoringTheBackgroundRepaintsOnlyDirtyCells) {
  CFrame background;
  ASSERT_TRUE(background.Create(96, 64, 32));
  background.FillAll(CColor::CColorRGBA(0, 255, 0, 255));
  // The main grid is clean after SetUp, yet the next restore has to paint every cell, so setting a
  // background must itself make the whole frame due for repainting.
  m_Frame.SetBackground(&background);
  m_Frame.RestoreBackground();
  EXPECT_EQ(m_Frame.GetPixelValue(5, 5) & 0xFFFFFF, 0x00FF00u);
  EXPECT_FALSE(m_Frame.IsDirty(CDirtyRectFrame::DIRTY_MAIN));

  m_Frame.SetBlitMode(1);
  ASSERT_TRUE(m_Frame.Blit(&m_Sprite, CRect{0, 0, 4, 4}, CRect{2, 2, 6, 6}, GetNormalBlitType()));
  m_Frame.SetPixel(80, 50, CColor::CColorRGBA(255, 255, 255, 255));
  // The picture changes behind the frame's back, without another SetBackground call. Cells (0, 0)
  // and (2, 1) were drawn on and turn blue, while pixel (40, 40) in the untouched cell (1, 1)
  // keeps the old green.
  background.FillAll(CColor::CColorRGBA(0, 0, 255, 255));  // only dirty cells take the new picture
  m_Frame.RestoreBackground();
  EXPECT_EQ(m_Frame.GetPixelValue(3, 3) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(m_Frame.GetPixelValue(80, 50) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(m_Frame.GetPixelValue(40, 40) & 0xFFFFFF, 0x00FF00u);
  // The background is a local that is destroyed before the frame, a member of the fixture, so it
  // is detached first.
  m_Frame.SetBackground(nullptr);
}

// The copy from the background marks nothing, so a slot presents what was drawn since its last
// present and what it presented then, not also what was drawn before that.
TEST_F(DirtyFrameTest, ARestoreFromTheBackgroundMarksNoSlot) {
  CFrame background;
  ASSERT_TRUE(background.Create(96, 64, 32));
  m_Frame.SetHistoryCount(1);
  m_Frame.SetBackground(&background);
  m_Frame.RestoreBackground();
  // Two presents, because the first leaves a repeat copy behind. After them the slot holds nothing
  // from the full restore.
  m_Frame.Present(&m_Target, GetNormalBlitType());
  m_Frame.Present(&m_Target, GetNormalBlitType());
  ASSERT_FALSE(m_Frame.IsDirty(CDirtyRectFrame::DIRTY_EVERY_SLOT));

  ASSERT_TRUE(m_Frame.Blit(&m_Sprite, CRect{0, 0, 4, 4}, CRect{2, 2, 6, 6}, GetNormalBlitType()));
  m_Frame.Present(&m_Target, GetNormalBlitType());
  // This puts the background back over the first blit and empties the main grid. If it also marked
  // the slot, the list below would hold a second rectangle at (2, 2).
  m_Frame.RestoreBackground();
  EXPECT_FALSE(m_Frame.IsDirty(CDirtyRectFrame::DIRTY_MAIN));
  ASSERT_TRUE(m_Frame.Blit(&m_Sprite, CRect{0, 0, 4, 4}, CRect{50, 40, 54, 44}, GetNormalBlitType()));
  const std::vector<CRect> pending = Dirty(CDirtyRectFrame::DIRTY_CURRENT_SLOT);
  ASSERT_EQ(pending.size(), 1u) << "the new blit's mark only";
  EXPECT_TRUE(SameRect(pending[0], CRect{50, 40, 54, 44}));
  // The restored cell still reaches the target, from the presented grid.
  m_Target.FillAll(CColor::CColorRGBA(255, 255, 255, 255));
  m_Frame.Present(&m_Target, GetNormalBlitType());
  EXPECT_EQ(m_Target.GetPixelValue(3, 3) & 0xFFFFFF, 0u);
  EXPECT_EQ(m_Target.GetPixelValue(51, 41) & 0xFFFFFF, 0xFF0000u);
  m_Frame.SetBackground(nullptr);
}

// A translucent fill, as a bevel draws one each frame over a still background: its cells are
// marked like a plain fill's, so each frame's restore takes the last one away and the picture
// stays as one fill makes it, on the frame and on the target.
TEST_F(DirtyFrameTest, ABlendedFillIsMarkedSoRepeatedFramesDoNotPileItUp) {
  CFrame background;
  ASSERT_TRUE(background.Create(96, 64, 32));
  background.FillAll(CColor::CColorRGBA(40, 40, 40, 255));
  m_Frame.SetHistoryCount(1);
  m_Frame.SetBackground(&background);
  const CColor light = CColor::CColorRGBA(255, 255, 255, 64);
  // One pixel high and 60 wide, so it crosses three cells in row 1. Pixel (50, 40) lies on it and
  // (50, 41) just below, where the background must stay at 40, or 0x28, per channel.
  const CRect bevel{10, 40, 70, 41};
  uint32_t once = 0;
  for (int frame = 0; frame < 6; ++frame) {
    m_Frame.RestoreBackground();
    m_Frame.FillRectBlended(bevel, light);
    m_Frame.Present(&m_Target, GetNormalBlitType());
    // The first frame's result is the reference. Without marks the restore would skip these cells,
    // and each further pass would blend over the last one and come out brighter.
    if (frame == 0) once = m_Frame.GetPixelValue(50, 40) & 0xFFFFFF;
  }
  EXPECT_NE(once, 0x282828u) << "the fill blended nothing";
  EXPECT_EQ(m_Frame.GetPixelValue(50, 40) & 0xFFFFFF, once);
  EXPECT_EQ(m_Target.GetPixelValue(50, 40) & 0xFFFFFF, once);
  EXPECT_EQ(m_Frame.GetPixelValue(50, 41) & 0xFFFFFF, 0x282828u);

  // The modes as for a plain fill: 0 marks only, 2 draws only inside dirty runs.
  m_Frame.RestoreBackground();
  m_Frame.SetBlitMode(0);
  m_Frame.FillRectBlended(CRect{2, 2, 6, 6}, light);
  EXPECT_EQ(m_Frame.GetPixelValue(3, 3) & 0xFFFFFF, 0x282828u);
  EXPECT_TRUE(m_Frame.GetMainGrid().IsCellDirty(0, 0));
  m_Frame.SetBlitMode(2);
  // The fill spans cells 0 and 1 of the top row, but just the marked part of cell 0 is dirty.
  // Pixel (3, 3) is blended and (36, 3), in cell 1, is left alone.
  m_Frame.FillRectBlended(CRect{2, 2, 40, 6}, light);
  EXPECT_EQ(m_Frame.GetPixelValue(3, 3) & 0xFFFFFF, once) << "inside the marked run";
  EXPECT_EQ(m_Frame.GetPixelValue(36, 3) & 0xFFFFFF, 0x282828u) << "outside every dirty run";
  m_Frame.SetBlitMode(1);
  m_Frame.SetBackground(nullptr);
}

TEST_F(DirtyFrameTest, ARendererMarksOnlyWhatItDrewAndDrawsOnlyInDirtyRunsInModeTwo) {
  CShape2D line(1, 10);
  line.MoveTo(20, 20);
  line.LineTo(60, 20);
  CShape2DOutlineRenderer outline;
  outline.m_pShape = &line;
  outline.m_Width = 4.0f;
  outline.m_Colour = CColor::CColorRGBA(0, 255, 0, 255);
  const uint32_t blank = m_Frame.GetPixelValue(40, 20);

  // Mode 0 still has to run the renderer far enough to learn its bounds, because those bounds are
  // what gets marked.
  m_Frame.SetBlitMode(0);
  m_Frame.DrawRenderable(&outline);
  EXPECT_EQ(m_Frame.GetPixelValue(40, 20), blank) << "measured, not drawn";
  // Copied now, since the later draws write this field again and are compared with it.
  const CRect drawn = outline.m_DrawnBounds;
  EXPECT_LE(drawn.left, 20);
  EXPECT_GE(drawn.right, 60);
  EXPECT_LE(drawn.bottom - drawn.top, 8);
  // The line crosses the cell border at x = 32, so its mark is held as parts of two cells. They
  // meet at that border and come back as one rectangle equal to the bounds.
  ASSERT_EQ(Dirty(CDirtyRectFrame::DIRTY_MAIN).size(), 1u);
  EXPECT_TRUE(SameRect(Dirty(CDirtyRectFrame::DIRTY_MAIN)[0], drawn));

  // Removes the marks of the measuring pass. Otherwise the whole line would count as dirty and the
  // stripe would limit nothing.
  m_Frame.ClearDirtyGrid();
  CRect stripe{30, 0, 40, 64};
  m_Frame.MarkDirty(CDirtyRectFrame::DIRTY_MAIN, &stripe);
  m_Frame.SetBlitMode(2);
  m_Frame.DrawRenderable(&outline);
  EXPECT_NE(m_Frame.GetPixelValue(35, 20), blank);
  // Pixel 50 is in the same cell as pixel 35, columns 32 to 63, but the stripe marked that cell
  // only up to 40. Drawing is held to the marked part, not to the whole cell.
  EXPECT_EQ(m_Frame.GetPixelValue(50, 20), blank) << "outside the dirty runs nothing is drawn";
  EXPECT_EQ(outline.m_Clipped, 0) << "the renderer's own clip comes back";
  // The bounds describe the whole line even when most of it was clipped away.
  EXPECT_TRUE(SameRect(outline.m_DrawnBounds, drawn));

  m_Frame.SetBlitMode(1);
  m_Frame.DrawRenderable(&outline);
  EXPECT_NE(m_Frame.GetPixelValue(50, 20), blank);
}

// In mode 2 a renderer draws once, and only the dirty runs inside what it draws change: there
// they hold what drawing it in mode 1 gives, elsewhere what was there before. Scattered marks
// (cells touched in part, whole strips, holes between them), at frame offsets, for the three
// kinds of renderer the game draws with.
TEST(DirtyFrameRenderables, ModeTwoChangesTheDirtyRunsAsModeOneAndNothingElse) {
  CFrame sprite, texture;
  ASSERT_TRUE(sprite.Create(40, 24, 32));
  ASSERT_TRUE(texture.Create(16, 16, 32));
  // Alpha runs from 128 to 245 and is never opaque, so a pixel blended twice, or over the wrong
  // colour, gives a different value and is caught.
  for (int32_t y = 0; y < 24; ++y)
    for (int32_t x = 0; x < 40; ++x)
      sprite.SetPixel(x, y, CColor::CColorRGBA(uint8_t(x * 6), uint8_t(y * 10), 200, uint8_t(128 + x * 3)));
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x)
      texture.SetPixel(x, y, CColor::CColorRGBA(uint8_t(x * 16), 90, uint8_t(y * 16), uint8_t(160 + y * 5)));
  CShape2D blob(1, 10);
  blob.MoveTo(30, 20);
  blob.Curve4To(120, 0, 160, 90, 90, 110);
  blob.Curve4To(40, 120, 0, 60, 30, 20);
  CShape2D body(1, 10);
  body.MoveTo(20, 100);
  body.Curve4To(60, 20, 110, 130, 170, 40);

  CShape2DFillRenderer fill;
  fill.m_pShape = &blob;
  fill.m_Colour = CColor::CColorRGBA(20, 200, 90, 170);
  CShape2DTexturedOutlineRenderer outline;
  outline.m_pShape = &body;
  outline.m_pTexture = &texture;
  CBlitXParams turned(&sprite, 100.0f, 60.0f, 33.0f, 1.7f, 1.2f, ColorWhite, 0, 0.0f, 0.0f, 1);
  // Pairs a renderer with the name shown in failures. The same objects are drawn in every round,
  // so a clip left behind by one draw would spoil the next.
  struct Kind {
    const char* name;
    CRenderableObject* renderable;
  };
  const Kind kinds[] = {{"fill", &fill}, {"textured outline", &outline}, {"transformed sprite", &turned}};

  std::mt19937 rng(21);
  for (int round = 0; round < 20; ++round) {
    for (const Kind& kind : kinds) {
      // Every third round uses no offset. The others shift each axis by -20 to 19, so frame
      // coordinates and cell borders usually do not line up.
      const int32_t ox = round % 3 == 0 ? 0 : int32_t(rng() % 40) - 20;
      const int32_t oy = round % 3 == 0 ? 0 : int32_t(rng() % 40) - 20;
      // Both frames start with the same pixels. One is drawn in mode 2 and the other in mode 1, to
      // supply the values expected inside the runs.
      CDirtyRectFrame drawn, expected;
      for (CDirtyRectFrame* f : {&drawn, &expected}) {
        ASSERT_TRUE(f->Create(200, 150, 32));
        f->SetOffset(ox, oy);
        for (int32_t y = 0; y < 150; ++y)
          for (int32_t x = 0; x < 200; ++x)
            f->SetPixel(x + ox, y + oy, CColor::CColorRGBA(uint8_t(x), uint8_t(y), uint8_t(x ^ y), 255));
        // Painting the pattern pixel by pixel marked the cells, so the grid is emptied or the
        // entire frame would be one dirty area.
        f->ClearDirtyGrid();
      }
      std::vector<uint32_t> before(200 * 150);
      for (int32_t y = 0; y < 150; ++y)
        for (int32_t x = 0; x < 200; ++x) before[size_t(y) * 200 + x] = drawn.GetPixelValue(x + ox, y + oy);
      for (int i = 1 + int(rng() % 8); i-- > 0;) {
        const int32_t x = int32_t(rng() % 200) + ox, y = int32_t(rng() % 150) + oy;
        // The second form is a strip of three cells' width, aligned in frame coordinates. It
        // covers whole cells at offset 0 and cuts through them at most others.
        const CRect r = rng() % 2 ? CRect{x, y, x + 1 + int32_t(rng() % 70), y + 1 + int32_t(rng() % 50)}
                                  : CRect{x & ~31, y & ~31, (x & ~31) + 96, (y & ~31) + 32};
        drawn.MarkDirty(CDirtyRectFrame::DIRTY_MAIN, &r);
      }
      expected.SetBlitMode(1);
      expected.DrawRenderable(kind.renderable);
      drawn.SetBlitMode(2);
      drawn.SetDirtyFlags(0);
      drawn.DrawRenderable(kind.renderable);
      EXPECT_EQ(kind.renderable->m_Clipped, 0) << "the renderer's own clip comes back";
      // Flattens the runs into one flag per pixel, so each pixel can be checked against the right
      // source.
      std::vector<uint8_t> inRun(200 * 150, 0);
      // The grid's last cells reach past the frame's edges.
      drawn.GetMainGrid().ForEachRun([&](const CRect& r) {
        for (int32_t y = r.top; y < std::min(r.bottom, 150); ++y)
          for (int32_t x = r.left; x < std::min(r.right, 200); ++x) inRun[size_t(y) * 200 + x] = 1;
      });
      for (int32_t y = 0; y < 150; ++y)
        for (int32_t x = 0; x < 200; ++x) {
          const bool run = inRun[size_t(y) * 200 + x] != 0;
          // The arrays are indexed by pixel and the frames are read in frame coordinates. At
          // offset (5, -3), pixel (10, 10) is entry 2010 and is read at (15, 7).
          const uint32_t want = run ? expected.GetPixelValue(x + ox, y + oy) : before[size_t(y) * 200 + x];
          ASSERT_EQ(drawn.GetPixelValue(x + ox, y + oy), want)
              << kind.name << ", round " << round << " at " << x << ", " << y
              << (run ? " (in a run)" : " (outside the runs)");
        }
    }
  }
}

// Every marking operation at a frame offset: the rectangle given in frame coordinates lands in
// the cells of its pixels (frame coordinates minus the offset) and comes back out of
// VisitDirtyCells in frame coordinates again.
TEST(DirtyFrameOffset, MarksLandOnThePixelsOfTheFrameCoordinates) {
  CFrame sprite;
  ASSERT_TRUE(sprite.Create(1, 1, 32));
  sprite.FillAll(CColor::CColorRGBA(255, 0, 0, 255));
  CPalette remap;
  remap.SetKind(CPalette::kRemap);
  const CColor red = CColor::CColorRGBA(255, 0, 0, 255);
  // One marking operation and the mark it should leave. The lambdas capture nothing, as a plain
  // function pointer requires, so whatever they need comes in as a parameter.
  struct Case {
    const char* name;
    void (*run)(CDirtyRectFrame& frame, int32_t x, int32_t y, CFrame& sprite, CPalette& remap,
                const CColor& red);
    CRect pixels;  // the mark in pixel coordinates, for a call at frame position (x, y)
  };
  const Case cases[] = {
      {"MarkDirty",
       [](CDirtyRectFrame& f, int32_t x, int32_t y, CFrame&, CPalette&, const CColor&) {
         // Names both the main grid and the current slot, because the loop below checks both for
         // every case.
         const CRect r{x, y, x + 1, y + 1};
         f.MarkDirty(CDirtyRectFrame::DIRTY_MAIN | CDirtyRectFrame::DIRTY_CURRENT_SLOT, &r);
       },
       {40, 40, 41, 41}},
      {"Blit",
       [](CDirtyRectFrame& f, int32_t x, int32_t y, CFrame& s, CPalette&, const CColor&) {
         f.Blit(&s, CRect{0, 0, 1, 1}, CRect{x, y, x + 1, y + 1}, GetNormalBlitType());
       },
       {40, 40, 41, 41}},
      {"FillRect",
       [](CDirtyRectFrame& f, int32_t x, int32_t y, CFrame&, CPalette&, const CColor& c) {
         f.FillRect(CRect{x, y, x + 1, y + 1}, c);
       },
       {40, 40, 41, 41}},
      {"SetPixel",
       [](CDirtyRectFrame& f, int32_t x, int32_t y, CFrame&, CPalette&, const CColor& c) {
         f.SetPixel(x, y, c);
       },
       {40, 40, 41, 41}},
      {"DrawLineThin",
       [](CDirtyRectFrame& f, int32_t x, int32_t y, CFrame&, CPalette&, const CColor& c) {
         f.DrawLineThin(x, y, x, y, c);
       },
       {40, 40, 41, 41}},
      {"DrawLine",
       [](CDirtyRectFrame& f, int32_t x, int32_t y, CFrame&, CPalette&, const CColor& c) {
         // A line of no length and width 1 is expected to mark one pixel more on each side than
         // the thin line does, hence 39 to 42.
         f.DrawLine(float(x), float(y), float(x), float(y), c, 1.0f);
       },
       {39, 39, 42, 42}},
      {"GetPixelsForWrite (pixel coordinates, as the kernels ask)",
       [](CDirtyRectFrame& f, int32_t x, int32_t y, CFrame&, CPalette&, const CColor&) {
         // This call takes pixel coordinates, so the offset is removed first: at offset -40 the
         // frame position is 0 and 0 - (-40) gives 40.
         const int32_t px = x - f.GetOffsetX(), py = y - f.GetOffsetY();
         f.GetPixelsForWrite(CRect{px, py, px + 1, py + 1});
       },
       {40, 40, 41, 41}},
      {"ClearRectAndMark",
       [](CDirtyRectFrame& f, int32_t x, int32_t y, CFrame&, CPalette&, const CColor&) {
         f.ClearRectAndMark(CRect{x, y, x + 1, y + 1});
       },
       {40, 40, 41, 41}},
      {"RemapRect through the frame interface",
       [](CDirtyRectFrame& f, int32_t x, int32_t y, CFrame&, CPalette& r, const CColor&) {
         RemapFrameRect(&f, CRect{x, y, x + 1, y + 1}, &r);
       },
       {40, 40, 41, 41}},
  };
  // No shift, a shift by exactly one cell, and one that is negative and off the cell borders.
  // Forgetting the offset would go unnoticed in the first case but not in the others.
  const int32_t offsets[][2] = {{0, 0}, {32, 0}, {-40, 8}};
  for (const auto& offset : offsets) {
    for (const Case& c : cases) {
      CDirtyRectFrame frame;
      ASSERT_TRUE(frame.Create(96, 64, 32));
      frame.SetOffset(offset[0], offset[1]);
      // Empties both grids, so that what is found afterwards comes from the one operation under
      // test.
      frame.ClearDirtyGrid();
      frame.ClearHistorySlot();
      // Adding 40 to the offset always hits pixel (40, 40), which is in cell (1, 1). At offset
      // (-40, 8) the call is made at frame position (0, 48).
      c.run(frame, offset[0] + 40, offset[1] + 40, sprite, remap, red);
      const std::string where =
          std::string(c.name) + " at offset " + std::to_string(offset[0]) + ", " + std::to_string(offset[1]);
      std::vector<CRect> pixels;
      frame.GetMainGrid().ForEachRun([&](const CRect& r) { pixels.push_back(r); });
      ASSERT_EQ(pixels.size(), 1u) << where;
      EXPECT_TRUE(SameRect(pixels[0], c.pixels)) << where;
      EXPECT_TRUE(frame.GetPendingGrid(0).IsCellDirty(1, 1)) << where;
      std::vector<CRect> visited;
      frame.VisitDirtyCells(visited, CDirtyRectFrame::DIRTY_MAIN);
      ASSERT_EQ(visited.size(), 1u) << where;
      // The grid reports pixels and VisitDirtyCells reports frame coordinates, so the expected
      // mark is shifted by the offset: {40, 40, 41, 41} becomes {0, 48, 1, 49} at (-40, 8).
      CRect expected = c.pixels;
      expected.Offset(offset[0], offset[1]);
      EXPECT_TRUE(SameRect(visited[0], expected)) << where;
    }
  }
}

// A frame that is not at (0, 0): what changes is restored from the background at its pixels and
// presented at its frame coordinates on the target.
TEST(DirtyFrameOffset, RestoreAndPresentFollowTheOffset) {
  CDirtyRectFrame frame;
  ASSERT_TRUE(frame.Create(64, 64, 32));
  // The frame now covers 32 to 96 across and 16 to 80 down on the target, while pixel (0, 0) of
  // the background still belongs to the frame's own first pixel.
  frame.SetOffset(32, 16);
  frame.SetHistoryCount(1);
  CFrame background, target;
  ASSERT_TRUE(background.Create(64, 64, 32));
  ASSERT_TRUE(target.Create(128, 96, 32));
  background.FillAll(CColor::CColorRGBA(0, 255, 0, 255));
  frame.SetBackground(&background);
  frame.RestoreBackground();
  frame.Present(&target, GetNormalBlitType());
  frame.Present(&target, GetNormalBlitType());
  EXPECT_EQ(target.GetPixelValue(32, 16) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(target.GetPixelValue(31, 16) & 0xFFFFFF, 0u) << "nothing left of the frame";
  target.ClearAll();

  // In pixels this is (8, 4) to (12, 8), inside cell (0, 0). Position (44, 20) falls in the same
  // cell and must stay empty, so the copy follows the marked part. Position (8, 4) on the target
  // is where the fill would land if the offset were lost.
  frame.FillRect(CRect{40, 20, 44, 24}, CColor::CColorRGBA(255, 0, 0, 255));
  EXPECT_EQ(frame.GetPixelValue(40, 20) & 0xFFFFFF, 0xFF0000u);
  frame.Present(&target, GetNormalBlitType());
  EXPECT_EQ(target.GetPixelValue(40, 20) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(target.GetPixelValue(43, 23) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(target.GetPixelValue(44, 20) & 0xFFFFFF, 0u) << "only what changed is copied";
  EXPECT_EQ(target.GetPixelValue(8, 4) & 0xFFFFFF, 0u);

  frame.RestoreBackground();
  EXPECT_EQ(frame.GetPixelValue(40, 20) & 0xFFFFFF, 0x00FF00u);
  // The restore marked no slot, so the green reaches the target through the repeat copy of the
  // cells presented just before.
  frame.Present(&target, GetNormalBlitType());
  EXPECT_EQ(target.GetPixelValue(40, 20) & 0xFFFFFF, 0x00FF00u);
  frame.SetBackground(nullptr);
}

// RemapRect through the frame interface reaches the dirty frame's own operation: the cells are
// marked in every mode, and the remap still happens when the mode draws nothing.
TEST(DirtyFrameOffset, RemappingMarksAndRemapsInEveryMode) {
  CPalette halve;
  halve.SetKind(CPalette::kRemap);
  // Maps each value to half of it, so a single pass turns 100 into 50 and a second one would show
  // as 25.
  for (int32_t i = 0; i < 256; ++i) halve.GetData()[i] = uint8_t(i / 2);
  for (uint32_t mode : {0u, 1u, 2u}) {
    CDirtyRectFrame frame;
    // At 8 bits a pixel is one byte, so GetPixelValue gives the remapped value itself.
    ASSERT_TRUE(frame.Create(64, 64, 8));
    frame.FillBytes(100);
    frame.ClearDirtyGrid();
    frame.ClearHistorySlot();
    frame.SetBlitMode(mode);
    frame.SetDirtyFlags(0);
    // The rectangle starts at x = 40, in cell (1, 0). Pixel 39 is in that cell too but outside the
    // rectangle, so it must keep its 100. The marks are expected even though the dirty flags are
    // 0.
    RemapFrameRect(&frame, CRect{40, 8, 42, 10}, &halve);
    EXPECT_EQ(frame.GetPixelValue(41, 9), 50u) << mode;
    EXPECT_EQ(frame.GetPixelValue(39, 9), 100u) << mode;
    EXPECT_TRUE(frame.GetMainGrid().IsCellDirty(1, 0)) << mode;
    EXPECT_TRUE(frame.GetPendingGrid(0).IsCellDirty(1, 0)) << mode;
  }
}

}  // namespace
