/*
 * Checks the tiled blit, which repeats a source frame over a destination rectangle, through exact
 * pixel values. Each test paints a tile whose colours encode their own column and row, blits it,
 * then reads single pixels to learn which tile pixel landed there.
 */
#include "vector/TiledBlitType.h"

#include <gtest/gtest.h>

#include "blit/BlitDispatch.h"
#include "frame/Frame.h"

namespace {

// A 24-bit tile w x 1 whose column x holds blue x + 1 (never the colour key).
void MakeTile(CFrame& tile, int32_t w, int32_t h) {
  tile.Create(w, h, 24);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x)
      tile.SetPixel(x, y, CColor::CColorRGBA(0, uint8_t(y), uint8_t(x + 1), 255));
  }
}

}  // namespace

TEST(TiledBlitType, PhaseShiftsTheFirstColumn) {
  CFrame tile, dest;
  MakeTile(tile, 16, 1);
  dest.Create(40, 2, 24);
  ASSERT_TRUE(dest.Blit(&tile, CRect{0, 0, 16, 1}, CRect{0, 0, 40, 2}, GetTiledBlitType()));
  EXPECT_EQ(dest.GetPixelValue(0, 0), 1u);
  EXPECT_EQ(dest.GetPixelValue(16, 0), 1u);
  // 39 = 2 * 16 + 7, so tile column 7 with blue 8; row 1 repeats the tile's only row.
  EXPECT_EQ(dest.GetPixelValue(39, 1), 8u);

  dest.ClearAll();
  // The source's left edge is a phase and may run past the tile: destination column x shows tile
  // column (x - 2 + 5) % 16.
  ASSERT_TRUE(dest.Blit(&tile, CRect{5, 0, 21, 1}, CRect{2, 0, 40, 1}, GetTiledBlitType()));
  EXPECT_EQ(dest.GetPixelValue(1, 0), 0u);
  EXPECT_EQ(dest.GetPixelValue(2, 0), 6u);    // tile column 5
  EXPECT_EQ(dest.GetPixelValue(12, 0), 16u);  // tile column 15
  EXPECT_EQ(dest.GetPixelValue(13, 0), 1u);   // the next tile starts
  EXPECT_EQ(dest.GetPixelValue(2, 1), 0u);

  // A phase of many whole tiles lands where its remainder does.
  dest.ClearAll();
  dest.Blit(&tile, CRect{16 * 1000 + 5, 0, 16 * 1000 + 21, 1}, CRect{2, 0, 40, 1}, GetTiledBlitType());
  EXPECT_EQ(dest.GetPixelValue(2, 0), 6u);
}

TEST(TiledBlitType, NarrowRectanglesEmptySourcesAndTheMaskAlpha) {
  CFrame tile, dest;
  MakeTile(tile, 4, 2);
  dest.Create(10, 10, 24);
  dest.Blit(&tile, CRect{0, 0, 4, 2}, CRect{3, 1, 6, 6}, GetTiledBlitType());
  for (int32_t y = 0; y < 10; ++y) {
    for (int32_t x = 0; x < 10; ++x) {
      const bool inside = x >= 3 && x < 6 && y >= 1 && y < 6;
      // Blue is the low byte and green the next: pixel (4, 2) shows tile column 1, row 1, so 2 | 1
      // << 8 = 258.
      const uint32_t expected = inside ? uint32_t(x - 3 + 1) | uint32_t((y - 1) % 2) << 8 : 0u;
      EXPECT_EQ(dest.GetPixelValue(x, y), expected) << x << "," << y;
    }
  }

  CFrame empty;
  dest.ClearAll();
  TileBlitKernel(&empty, CRect{0, 0, 0, 0}, &dest, CRect{0, 0, 10, 10}, GetTiledBlitType());
  EXPECT_EQ(dest.GetPixelValue(0, 0), 0u);

  CBlitType* mask = GetTransparentMaskBlitType();
  mask->SetAlpha(0.75f);
  // The blit types are shared objects, so both alphas go back to 1 below for later tests.
  GetTiledBlitType()->SetAlpha(0.0f);
  dest.Blit(&tile, CRect{0, 0, 4, 2}, CRect{0, 0, 10, 10}, GetTiledBlitType());
  EXPECT_EQ(mask->GetAlpha(), 0.75f);  // lent to the tiles and given back
  GetTiledBlitType()->SetAlpha(1.0f);
  mask->SetAlpha(1.0f);
}
