/*
 * Checks the clipping helpers for rectangles, source and destination pairs, and lines, with cases
 * small enough to work out by hand. The helpers take their coordinates by reference, so the same
 * variables hold the input before a call and the clipped result after it. Rectangles are
 * half-open: right and bottom lie just outside, so a line clipped to 0..20 ends on 19.
 */
#include "blit/Clip.h"

#include <gtest/gtest.h>

TEST(ClipRectToRect, TouchingAnEdgeLeavesNothing) {
  CRect clip{0, 0, 100, 100};
  // The top, 100, equals the clip's bottom, which is already outside, so the two share no row.
  CRect rect{10, 100, 20, 120};
  EXPECT_FALSE(ClipRectToRect(clip, rect));
}

TEST(ClipRectToRect, AlreadyEmptyInsideIsKept) {
  CRect clip{0, 0, 100, 100};
  // Left 50 lies past right 40, so this covers no pixels. A true answer therefore does not promise
  // that there is something to draw.
  CRect rect{50, 10, 40, 20};
  EXPECT_TRUE(ClipRectToRect(clip, rect));
  EXPECT_EQ(rect, (CRect{50, 10, 40, 20}));
}

TEST(ClipRectToRect, ClipsEverySide) {
  CRect clip{0, 0, 100, 100};
  CRect rect{-5, -6, 105, 106};
  EXPECT_TRUE(ClipRectToRect(clip, rect));
  EXPECT_EQ(rect, clip);
}

TEST(ClipBlitRects, MovesTheSourceWithTheDestination) {
  CRect clip{0, 0, 100, 100};
  // Five columns hang over the left edge. Cutting them moves the source's left from 0 to 5 as
  // well, so the remaining pixels stay paired.
  CRect dest{-5, 0, 10, 10};
  CRect source{0, 0, 15, 10};
  EXPECT_TRUE(ClipBlitRects(clip, source, dest));
  EXPECT_EQ(dest, (CRect{0, 0, 10, 10}));
  EXPECT_EQ(source, (CRect{5, 0, 15, 10}));

  // Ten columns and 20 rows are cut at the far edges, so the 20 by 25 source shrinks to 10 by 5.
  CRect dest2{90, 95, 110, 120};
  CRect source2{0, 0, 20, 25};
  EXPECT_TRUE(ClipBlitRects(clip, source2, dest2));
  EXPECT_EQ(dest2, (CRect{90, 95, 100, 100}));
  EXPECT_EQ(source2, (CRect{0, 0, 10, 5}));
}

TEST(ClipBlitRects, NothingLeftAnswersFalse) {
  CRect clip{0, 0, 100, 100};
  CRect dest{-20, 0, -10, 10};
  CRect source{0, 0, 10, 10};
  EXPECT_FALSE(ClipBlitRects(clip, source, dest));
}

TEST(ClipLineToRect, Cases) {
  struct Case {
    const char* name;
    int32_t x1, y1, x2, y2;
    bool result;
    int32_t ex1, ey1, ex2, ey2;
  };
  const CRect rect{0, 0, 20, 20};
  // Rejected lines must come back unchanged. The corner case has slope 1 and reaches row 0 only at
  // column 25, beyond the right edge.
  const Case cases[] = {
      {"inside", 1, 2, 3, 4, true, 1, 2, 3, 4},
      {"vertical", 5, -10, 5, 10, true, 5, 0, 5, 10},
      {"vertical both out", 5, -10, 5, 30, true, 5, 0, 5, 19},
      {"horizontal", -3, 4, 30, 4, true, 0, 4, 19, 4},
      {"diagonal above", -5, -5, 30, -1, false, -5, -5, 30, -1},
      {"misses the corner", 15, -10, 30, 5, false, 15, -10, 30, 5},
      {"diagonal through", -10, -10, 30, 30, true, 0, 0, 19, 19},
      {"from inside to the right", 10, 10, 40, 10, true, 10, 10, 19, 10},
  };
  for (const Case& c : cases) {
    int32_t x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    EXPECT_EQ(ClipLineToRect(rect, x1, y1, x2, y2), c.result) << c.name;
    EXPECT_EQ(x1, c.ex1) << c.name;
    EXPECT_EQ(y1, c.ey1) << c.name;
    EXPECT_EQ(x2, c.ex2) << c.name;
    EXPECT_EQ(y2, c.ey2) << c.name;
  }
}

TEST(ClipLineToRect, SteepLinesStayDefined) {
  const CRect rect{0, 0, 20, 20};
  auto inside = [&](int32_t x, int32_t y) {
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
  };
  // Spans near the 32-bit limits: the slopes must not overflow on the way to the edges.
  int32_t x1 = 0, y1 = -2000000000, x2 = 1, y2 = 2000000000;
  ASSERT_TRUE(ClipLineToRect(rect, x1, y1, x2, y2));
  EXPECT_TRUE(inside(x1, y1)) << x1 << "," << y1;
  EXPECT_TRUE(inside(x2, y2)) << x2 << "," << y2;
  EXPECT_EQ(y1, 0);
  EXPECT_EQ(y2, 19);
  // The crossing may round to column 0 or 1, so just the order is fixed.
  EXPECT_LE(x1, x2);
  int32_t a = -2000000000, b = 5, c = 2000000000, d = 6;
  ASSERT_TRUE(ClipLineToRect(rect, a, b, c, d));
  EXPECT_TRUE(inside(a, b)) << a << "," << b;
  EXPECT_TRUE(inside(c, d)) << c << "," << d;
  EXPECT_EQ(a, 0);
  EXPECT_EQ(c, 19);
  EXPECT_GE(b, 5);
  EXPECT_LE(b, d);
  EXPECT_LE(d, 6);
}

TEST(ClipLineToRectFloat, ClipsToTheFarEdgesMinusOne) {
  const CFloatRect rect{0.0f, 0.0f, 20.0f, 20.0f};
  float x1 = -3.0f, y1 = 4.0f, x2 = 30.0f, y2 = 4.0f;
  EXPECT_TRUE(ClipLineToRectFloat(rect, x1, y1, x2, y2));
  EXPECT_FLOAT_EQ(x1, 0.0f);
  EXPECT_FLOAT_EQ(x2, 19.0f);
  float a = -5.0f, b = -5.0f, c = 30.0f, d = -1.0f;
  EXPECT_FALSE(ClipLineToRectFloatWrapper(rect, a, b, c, d));
  // The point test accepts values up to but not including 20, while clipped lines stop at 19.
  EXPECT_TRUE(IsPointInFloatRect(rect, 0.0f, 19.5f));
  EXPECT_FALSE(IsPointInFloatRect(rect, 20.0f, 5.0f));
}
