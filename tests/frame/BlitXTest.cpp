/*
 * Exercises CBlitXParams from construction to drawn pixels. A typical test builds a small
 * two-colour source and a flat target, fills in the parameters, calls Draw and then checks the
 * pixels, m_DrawnBounds and the counters that tell a plain span blit from a rasterised,
 * transformed one. Expected pixels come from arithmetic in double or from a second frame made
 * another way. The smoothing switches, the tint and the counters are globals, so the fixture puts
 * the switches back and tests compare counter differences. Near the end the global new and delete
 * are replaced to count allocations, which affects the whole program.
 */
#include "frame/BlitX.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blit/BlitDispatch.h"
#include "blit/Color.h"
#include "frame/DirtyRectFrame.h"
#include "frame/Frame.h"
#include "frame/FrameProperties.h"
#include "object/ClassInfo.h"
#include "object/ClassList.h"

namespace {

const CColor kA = CColor::CColorRGBA(200, 40, 10, 255);
const CColor kB = CColor::CColorRGBA(20, 90, 220, 255);
const CColor kBackground = CColor::CColorRGBA(16, 32, 48, 255);

// 8 x 4: colour A on the top row and the two left columns, B elsewhere, so every rotation and
// mirror image differs.
void MakeSource(CFrame& frame, int32_t bits = 32) {
  // A failed ASSERT in a helper returns from the helper alone; the calling test goes on with the
  // frame as it is.
  ASSERT_TRUE(frame.Create(8, 4, bits));
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 8; ++x) frame.SetPixel(x, y, (x < 2 || y == 0) ? kA : kB);
}

void MakeTarget(CFrame& frame, int32_t size = 24) {
  ASSERT_TRUE(frame.Create(size, size, 32));
  frame.FillAll(kBackground);
}

// Coordinates are the frame's own, offset included: with an offset of (-3, -1) the first pixel is
// read at (-3, -1).
uint32_t Pixel(CFrame& frame, int32_t x, int32_t y) {
  CColor c;
  frame.GetPixel(x, y, c);
  return c.GetARGB();
}

// Walks coordinates from 0, which cover the whole picture only while both frames have a zero
// offset, as the frames passed here do.
bool SameFrames(CFrame& a, CFrame& b) {
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return false;
  for (int32_t y = 0; y < a.GetHeight(); ++y)
    for (int32_t x = 0; x < a.GetWidth(); ++x)
      if (Pixel(a, x, y) != Pixel(b, x, y)) return false;
  return true;
}

// The tables below fill this in field order. x and y say where the pivot lands in the target,
// angle is in degrees, and the pivot is in source pixels, before scaling.
struct Transform {
  float x, y, angle, scaleX, scaleY;
  uint32_t flags;
  float pivotX, pivotY;
};

// The pixel a nearest-neighbour draw puts at (px, py): the source pixel under the pixel's
// centre mapped back, or the background outside the image.
uint32_t Expected(CFrame& source, const Transform& t, int32_t px, int32_t py) {
  // Undoes the draw from the target inwards: take off the position, turn by the negated angle,
  // mirror, divide by the scale, add the pivot. For a quarter turn at (14, 3), the centre of
  // target pixel (13, 3) lies at (-0.5, 0.5) from the position; turned back that is (0.5, 0.5), so
  // the pixel shows source pixel (0, 0).
  const double a = -double(float(t.angle * 0.017453292f));
  const double qx = px + 0.5 - t.x, qy = py + 0.5 - t.y;
  double rx = qx * std::cos(a) - qy * std::sin(a);
  double ry = qx * std::sin(a) + qy * std::cos(a);
  // The mirror comes after the turn back because it acts along the source's own axes; swapped, a
  // mirrored quarter turn would flip the other axis.
  if (t.flags & CBlitXParams::kFlagMirrorX) rx = -rx;
  if (t.flags & CBlitXParams::kFlagMirrorY) ry = -ry;
  const double sx = rx / t.scaleX + t.pivotX - source.GetOffsetX();
  const double sy = ry / t.scaleY + t.pivotY - source.GetOffsetY();
  // sx and sy count from the image's first column and row here, so the test is half open against
  // width and height; the offset is added again below because GetPixel wants it.
  if (sx < 0 || sy < 0 || sx >= source.GetWidth() || sy >= source.GetHeight()) return kBackground.GetARGB();
  return Pixel(source, int32_t(std::floor(sx)) + source.GetOffsetX(),
               int32_t(std::floor(sy)) + source.GetOffsetY());
}

// Each byte is measured alone, so a small step in a high byte does not count as a huge one:
// 0xFF102030 against 0xFF112230 gives 2.
int32_t MaxChannelDifference(uint32_t a, uint32_t b) {
  int32_t worst = 0;
  for (int shift = 0; shift < 32; shift += 8)
    worst = std::max(worst, std::abs(int32_t((a >> shift) & 0xFF) - int32_t((b >> shift) & 0xFF)));
  return worst;
}

// Smoothing off unless a case turns it on; restored afterwards.
class BlitXTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The values must be saved before they are zeroed; in the other order TearDown would leave
    // both switches at 0 and the later test of their defaults would fail.
    m_Layer = BlitXSmoothSwitchLayer;
    m_Props = BlitXSmoothSwitchProps;
    BlitXSmoothSwitchLayer = 0;
    BlitXSmoothSwitchProps = 0;
  }
  void TearDown() override {
    BlitXSmoothSwitchLayer = m_Layer;
    BlitXSmoothSwitchProps = m_Props;
  }
  uint8_t m_Layer = 0, m_Props = 0;
};

}  // namespace

TEST_F(BlitXTest, CreatedByNameWithTheDefaults) {
  CObject* object = GetClassList()->CreateObjectByName("CBlitXParams", 0, -1, false);
  auto* params = dynamic_cast<CBlitXParams*>(object);
  ASSERT_NE(params, nullptr);
  EXPECT_EQ(params->m_pSource, nullptr);
  EXPECT_EQ(params->m_ScaleX, 1.0f);
  EXPECT_EQ(params->m_ScaleY, 1.0f);
  EXPECT_EQ(params->m_Angle, 0.0f);
  EXPECT_EQ(params->m_Colour.GetARGB(), 0xFFFFFFFFu);
  EXPECT_EQ(params->m_Flags, 0u);
  EXPECT_EQ(params->m_Visible, 1);
  EXPECT_EQ(params->m_Clipped, 0);
  EXPECT_EQ(params->m_DrawnBounds, (CRect{0, 0, 0, 0}));
  // The object belongs to the caller, so the test has to delete it.
  delete object;
}

// The edge cases of the path choice, the visibility test and the refusals, one row each.
TEST_F(BlitXTest, EdgeCasesOfThePathChoice) {
  struct Case {
    const char* name;
    float x, y, angle, scaleX;
    uint8_t alpha;
    uint32_t flags;
    // 0 only measures: the rectangle is worked out but no pixel changes. 1 paints.
    uint8_t draw;
    bool result;
    bool draws;     // some target pixel changes
    int fast, agg;  // path counts added
    CRect drawn;    // expected drawn rectangle
  };
  // Rectangles are rounded outwards to whole pixels. At x 10.5 the 8 columns span 10.5 to 18.5,
  // hence 10 to 19. At 0.6 degrees the lower left corner moves left by 4 * 0.0105 to 3.96, hence
  // 3, and the lower right one falls to about 8.08, hence 9. The two measuring rows differ on
  // purpose: the transformed path returns true and counts nothing, while the fast path returns
  // false and still counts one blit.
  const Case cases[] = {
      {"alpha 5 x max 255 is invisible", 4, 4, 0, 1, 5, 0, 1, true, false, 0, 0, {0, 0, 0, 0}},
      {"alpha 6 draws", 4, 4, 0, 1, 6, 0, 1, true, true, 1, 0, {4, 4, 12, 8}},
      {"half-pixel x is transformed", 10.5f, 4, 0, 1, 255, 0, 1, true, true, 0, 1, {10, 4, 19, 8}},
      {"0.4 degrees is unrotated", 4, 4, 0.4f, 1, 255, 0, 1, true, true, 1, 0, {4, 4, 12, 8}},
      {"0.6 degrees is rotated", 4, 4, 0.6f, 1, 255, 0, 1, true, true, 0, 1, {3, 4, 12, 9}},
      {"mirror alone is transformed",
       4,
       8,
       0,
       1,
       255,
       CBlitXParams::kFlagMirrorY,
       1,
       true,
       true,
       0,
       1,
       {4, 4, 12, 8}},
      {"scale 0 is refused", 4, 4, 0, 0, 255, 0, 1, false, false, 0, 0, {0, 0, 0, 0}},
      {"measure on the transformed path", 4.5f, 4, 0, 1, 255, 0, 0, true, false, 0, 0, {4, 4, 13, 8}},
      {"measure on the fast path", 4, 4, 0, 1, 255, 0, 0, false, false, 1, 0, {4, 4, 12, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CFrame source, target, before;
    MakeSource(source);
    MakeTarget(target);
    MakeTarget(before);
    CBlitXParams params(&source, c.x, c.y, c.angle, c.scaleX, 1.0f,
                        CColor::CColorRGBA(255, 255, 255, c.alpha), c.flags, 0, 0, c.draw);
    // A rectangle that no row expects, so the rows with an empty result prove that Draw resets the
    // field even when it paints nothing.
    params.m_DrawnBounds = CRect{1, 2, 3, 4};
    // The path counts run on from earlier draws, so only their growth is compared;
    // TransformedBlitCount is set to 0 instead and must rise for either path.
    const BlitXPathCounts start = GetBlitXPathCounts();
    TransformedBlitCount = 0;
    EXPECT_EQ(params.Draw(&target), c.result);
    const BlitXPathCounts end = GetBlitXPathCounts();
    EXPECT_EQ(int(end.fast - start.fast), c.fast);
    EXPECT_EQ(int(end.rasterised - start.rasterised), c.agg);
    EXPECT_EQ(int(TransformedBlitCount), c.fast + c.agg);
    // The second target was filled alike and left alone, so any difference is the draw's doing.
    EXPECT_EQ(!SameFrames(target, before), c.draws);
    EXPECT_EQ(params.m_DrawnBounds, c.drawn);
  }
}

TEST_F(BlitXTest, MirrorsAboutThePivot) {
  CFrame source, target;
  MakeSource(source);
  MakeTarget(target);
  // Pivot on the source's middle row line: the mirror image lands on the same rows.
  CBlitXParams params(&source, 6, 10, 0, 1, 1, ColorWhite, CBlitXParams::kFlagMirrorY, 0, 2, 1);
  ASSERT_TRUE(params.Draw(&target));
  EXPECT_EQ(params.m_DrawnBounds, (CRect{6, 8, 14, 12}));
  for (int32_t x = 0; x < 8; ++x)
    for (int32_t y = 0; y < 4; ++y)
      EXPECT_EQ(Pixel(target, 6 + x, 8 + 3 - y), Pixel(source, x, y)) << x << "," << y;
}

TEST_F(BlitXTest, A24BitSourceBecomes32BitForGood) {
  CFrame source, target;
  MakeSource(source, 24);
  source.SetOffset(-3, -1);
  MakeTarget(target);
  CBlitXParams params(&source, 5, 5, 0, 1, 1, ColorWhite, 0, 0, 0, 1);
  EXPECT_TRUE(params.Draw(&target));
  // Draw converts the caller's own frame and not a copy, so the new depth outlasts the call, while
  // the offset and the colours have to survive it.
  EXPECT_EQ(source.GetBitsPerPixel(), 32);
  EXPECT_EQ(source.GetOffsetX(), -3);
  EXPECT_EQ(source.GetOffsetY(), -1);
  EXPECT_EQ(Pixel(source, -3, -1), kA.GetARGB());
  // The offset moves the image's corner to (5 - 3, 5 - 1) = (2, 4), so this is source column 7,
  // row 3, in the area of colour B.
  EXPECT_EQ(Pixel(target, 2 + 7, 4 + 3), kB.GetARGB());
}

// Nearest neighbour exactly; the two filters within 1 per channel where they sample on pixel
// centres.
TEST_F(BlitXTest, TransformedPixelsOfASmallFrame) {
  struct Case {
    const char* name;
    Transform t;
    int filter;  // 0 nearest, 1 bilinear, 2 Blackman
  };
  // For "scale 2", target pixel (5, 3) has its centre 3.5 right of and 0.5 below the position;
  // halved that is (1.75, 0.25), so it must show source pixel (1, 0).
  const Case cases[] = {
      {"rotate 90", {14, 3, 90, 1, 1, 0, 0, 0}, 0},
      {"rotate 180", {14, 9, 180, 1, 1, 0, 0, 0}, 0},
      {"rotate -90 about a pivot", {10, 10, -90, 1, 1, 0, 4, 2}, 0},
      {"scale 2", {2, 3, 0, 2, 2, 0, 0, 0}, 0},
      {"scale 2 and 1", {2, 3, 0, 2, 1, 0, 0, 0}, 0},
      {"mirror x", {3, 3, 0, 1, 1, CBlitXParams::kFlagMirrorX, 8, 0}, 0},
      {"mirror both, rotated 90",
       {12, 12, 90, 1, 1, CBlitXParams::kFlagMirrorX | CBlitXParams::kFlagMirrorY, 4, 2},
       0},
      {"rotate 180 bilinear", {14, 9, 180, 1, 1, 0, 0, 0}, 1},
      {"mirror x bilinear", {3, 3, 0, 1, 1, CBlitXParams::kFlagMirrorX, 8, 0}, 1},
      // A rotation's float sine puts samples 1/256 off the centres, where the wide filter reads
      // its neighbours: the half turn is taken as the two mirrors.
      {"half turn Blackman",
       {14, 9, 0, 1, 1,
        CBlitXParams::kFlagHighQuality | CBlitXParams::kFlagMirrorX | CBlitXParams::kFlagMirrorY, 0, 0},
       2},
      {"mirror y Blackman",
       {3, 9, 0, 1, 1, CBlitXParams::kFlagHighQuality | CBlitXParams::kFlagMirrorY, 0, 4},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CFrame source, target;
    MakeSource(source);
    MakeTarget(target);
    // Only the bilinear rows need the switch; the Blackman rows ask for their filter through
    // kFlagHighQuality in the flags, with smoothing left off.
    BlitXSmoothSwitchProps = c.filter == 1 ? 1 : 0;
    const Transform& t = c.t;
    CBlitXParams params(&source, t.x, t.y, t.angle, t.scaleX, t.scaleY, ColorWhite, t.flags, t.pivotX,
                        t.pivotY, 1);
    ASSERT_TRUE(params.Draw(&target));
    // The loop covers the whole target, so paint beyond the image's edge fails as well: Expected
    // answers the background there.
    for (int32_t y = 0; y < 24; ++y) {
      for (int32_t x = 0; x < 24; ++x) {
        const uint32_t want = Expected(source, t, x, y), got = Pixel(target, x, y);
        if (c.filter == 0) {
          ASSERT_EQ(got, want) << "at " << x << "," << y;
        } else {
          EXPECT_LE(MaxChannelDifference(got, want), 1)
              << "at " << x << "," << y << std::hex << " got " << got << " want " << want;
        }
      }
    }
  }
}

// Half size draws the first mip level: each pixel the rounded mean of a 2 x 2 block.
TEST_F(BlitXTest, HalfScaleDrawsTheFirstMipLevel) {
  CFrame source, target, half;
  MakeSource(source);
  MakeTarget(target);
  // Made apart from the draw, this is the level the result must equal exactly, so any further
  // filtering of it would show.
  ASSERT_TRUE(HalveFrame(&half, &source));
  CBlitXParams params(&source, 4, 4, 0, 0.5f, 0.5f, ColorWhite, 0, 0, 0, 1);
  ASSERT_TRUE(params.Draw(&target));
  EXPECT_EQ(params.m_DrawnBounds, (CRect{4, 4, 8, 6}));
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 4; ++x)
      EXPECT_EQ(Pixel(target, 4 + x, 4 + y), Pixel(half, x, y)) << x << "," << y;
  // The first pixels to the right of and below the 4 x 2 result must be untouched.
  EXPECT_EQ(Pixel(target, 8, 4), kBackground.GetARGB());
  EXPECT_EQ(Pixel(target, 4, 6), kBackground.GetARGB());

  // A centred hot spot: the level lands where the base would, about the same pivot.
  CFrame centred, other;
  MakeSource(centred);
  centred.SetOffset(-4, -2);
  MakeTarget(other);
  CBlitXParams about(&centred, 10, 10, 0, 0.5f, 0.5f, ColorWhite, 0, 1, 0, 1);
  ASSERT_TRUE(about.Draw(&other));
  // The y edges come out whole, -2 * 0.5 + 10 = 9 and 2 * 0.5 + 10 = 11, while x runs from 7.5 to
  // 11.5 and is widened to 7 and 12.
  EXPECT_EQ(about.m_DrawnBounds, (CRect{7, 9, 12, 11}));  // x: (-4 - 1) * 0.5 + 10 to (4 - 1) * 0.5 + 10
}

// The fast path picks its blit type by flag 1 and the colour, draws through the span blitter
// only, and reports the drawn rectangle cut to the clip, in the target's pixels.
TEST_F(BlitXTest, FastPathBlitTypes) {
  struct Case {
    const char* name;
    CColor colour;
    uint32_t flags;
    CBlitType* type;
  };
  static CBlitType32To32A s_Modulating;
  static CBlitType32To32B s_Additive;
  const Case cases[] = {
      {"white with alpha: the mask at that alpha", CColor::CColorRGBA(255, 255, 255, 128), 0,
       GetTransparentMaskBlitType()},
      {"additive", CColor::CColorRGBA(100, 255, 255, 255), CBlitXParams::kFlagAdditive, &s_Additive},
      {"tinted", CColor::CColorRGBA(100, 200, 50, 200), 0, &s_Modulating},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CFrame source, target, expected;
    MakeSource(source);
    MakeTarget(target);
    MakeTarget(expected);
    CBlitXParams params(&source, 5, 6, 0, 1, 1, c.colour, c.flags, 1, 1, 1);
    const BlitXPathCounts start = GetBlitXPathCounts();
    EXPECT_TRUE(params.Draw(&target));
    EXPECT_EQ(GetBlitXPathCounts().rasterised, start.rasterised);
    EXPECT_EQ(GetBlitXPathCounts().fast, start.fast + 1);
    // The reference blit below goes straight to BlitAt and not through CBlitXParams, so the tint
    // has to be set by hand first.
    BlitTint = c.colour.GetARGB();
    const float alpha = c.type->GetAlpha();
    // The mask type is one shared object, so its alpha is changed for this blit and put back at
    // once; otherwise the check for 1.0 below would see the test's own value.
    if (c.type == GetTransparentMaskBlitType()) c.type->SetAlpha(128.0f / 255.0f);
    // Position (5, 6) less the pivot (1, 1) gives the corner (4, 5).
    expected.BlitAt(&source, 4, 5, c.type);
    c.type->SetAlpha(alpha);
    EXPECT_TRUE(SameFrames(target, expected));
    // Draw must hand the shared mask type back at full alpha, or the next blit that uses it would
    // come out faint.
    EXPECT_EQ(GetTransparentMaskBlitType()->GetAlpha(), 1.0f);
  }

  CFrame source, target;
  MakeSource(source);
  ASSERT_TRUE(target.Create(20, 20, 32));
  // The target now covers 10 to 30 on both axes, so the sprite sticks out on the left and the clip
  // cuts it on the right and at the bottom.
  target.SetOffset(10, 10);
  CBlitXParams params(&source, 8, 12, 0, 1, 1, ColorWhite, 0, 0, 0, 1);
  params.m_Clipped = 1;
  params.m_ClipRect = CRect{0, 0, 14, 15};
  EXPECT_TRUE(params.Draw(&target));
  // {8, 12, 16, 16} cut to the clip and the target's bounds, then less the target's offset.
  EXPECT_EQ(params.m_DrawnBounds, (CRect{0, 2, 4, 5}));
  // Read in frame coordinates, this is source column 5, row 2, the last column inside the clip.
  EXPECT_EQ(Pixel(target, 13, 14), kB.GetARGB());
  CColor outside;
  target.GetPixel(14, 14, outside);
  // This target was not filled, so an alpha of 0 shows that the first column past the clip stayed
  // empty.
  EXPECT_EQ(outside.GetAlpha(), 0);
}

TEST_F(BlitXTest, TransformedDrawnRectangleIsCutToTheClip) {
  CFrame source, target;
  MakeSource(source);
  MakeTarget(target);
  CBlitXParams params(&source, 2.5f, 2, 0, 2, 2, ColorWhite, 0, 0, 0, 1);
  params.m_Clipped = 1;
  params.m_ClipRect = CRect{5, 0, 9, 4};
  EXPECT_TRUE(params.Draw(&target));
  // Unclipped, the doubled image would span x 2.5 to 18.5 and y 2 to 10; the clip leaves x 5 to 9
  // and y 2 to 4.
  EXPECT_EQ(params.m_DrawnBounds, (CRect{5, 2, 9, 4}));
  EXPECT_EQ(Pixel(target, 4, 3), kBackground.GetARGB());
  EXPECT_EQ(Pixel(target, 9, 3), kBackground.GetARGB());
  EXPECT_EQ(Pixel(target, 5, 4), kBackground.GetARGB());
  EXPECT_NE(Pixel(target, 6, 3), kBackground.GetARGB());
}

// Numbers that cannot be placed, matrices without an inverse and targets that cannot take
// 32-bit spans: the draw is refused and nothing is touched.
TEST_F(BlitXTest, UnsafeRequestsAreRefused) {
  struct Case {
    const char* name;
    // One scale serves both axes. The positions of 3e9 lie beyond 2147483647, the largest int32_t,
    // so they cannot be turned into pixel numbers.
    float x, scale, angle;
    int32_t targetBits;
  };
  // clang-format off
  const Case cases[] = {
      {"not a number", std::nanf(""), 1, 0, 32},
      {"infinite scale", 4, INFINITY, 0, 32},
      {"huge scale", 4, 1e30f, 0, 32},
      {"tiny scale through the mip levels", 4, 1e-30f, 0, 32},
      {"huge position", 3e9f, 1, 45, 32},
      {"huge whole position", -3e9f, 1, 0, 32},
      {"rotated onto 24 bits", 4, 1, 30, 24},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CFrame source, target, before;
    MakeSource(source);
    ASSERT_TRUE(target.Create(24, 24, c.targetBits));
    target.FillAll(kBackground);
    ASSERT_TRUE(before.Create(24, 24, c.targetBits));
    before.FillAll(kBackground);
    CBlitXParams params(&source, c.x, 4, c.angle, c.scale, c.scale, ColorWhite, 0, 0, 0, 1);
    const BlitXPathCounts start = GetBlitXPathCounts();
    // The return value is left unchecked here; a row passes when nothing was rasterised and the
    // target equals its untouched twin.
    params.Draw(&target);
    EXPECT_EQ(GetBlitXPathCounts().rasterised, start.rasterised);
    EXPECT_TRUE(SameFrames(target, before));
  }
  CFrame source;
  MakeSource(source);
  CBlitXParams self(&source, 1, 1, 0, 1, 1, ColorWhite, 0, 0, 0, 1);
  // A frame cannot be its own target: the draw would read pixels it has already changed.
  EXPECT_FALSE(self.Draw(&source));
}

TEST_F(BlitXTest, GetPixelAtMapsBackIntoTheSource) {
  CFrame source;
  // Red steps by 30 per column and green by 60 per row, so each opaque pixel has its own colour
  // and a wrong mapping cannot pass by chance.
  ASSERT_TRUE(source.Create(8, 4, 32));
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 8; ++x)
      source.SetPixel(x, y, CColor::CColorRGBA(uint8_t(x * 30), uint8_t(y * 60), 7, 255));
  source.SetPixel(5, 2, CColor::CColorRGBA(0, 0, 0, 0));
  struct Case {
    const char* name;
    Transform t;
    float px, py;
    int32_t sx, sy;  // -1: outside or transparent
  };
  // Points are taken as they are, with no half pixel added, and rounded after mapping: 12.2 - 10 =
  // 2.2 gives 2 and 11.7 - 10 = 1.7 gives 2. For the quarter turn, (9, 13) lies at (-1, 3) from
  // the position, which turns back to (3, 1). The transparent row hits pixel (5, 2), cleared
  // above, and has to count as a miss.
  const Case cases[] = {
      {"plain, rounded", {10, 10, 0, 1, 1, 0, 0, 0}, 12.2f, 11.7f, 2, 2},
      {"rotated 90", {10, 10, 90, 1, 1, 0, 0, 0}, 9, 13, 3, 1},
      {"rotated -90 about a pivot", {10, 10, -90, 1, 1, 0, 4, 2}, 9, 11, 3, 1},
      {"scaled 2", {10, 10, 0, 2, 2, 0, 0, 0}, 16, 12, 3, 1},
      {"scaled 0.5 and 2", {10, 10, 0, 0.5f, 2, 0, 0, 0}, 11.5f, 12, 3, 1},
      {"mirrored x", {10, 10, 0, 1, 1, CBlitXParams::kFlagMirrorX, 0, 0}, 7, 11, 3, 1},
      {"mirrored y", {10, 10, 0, 1, 1, CBlitXParams::kFlagMirrorY, 0, 0}, 13, 9, 3, 1},
      {"outside", {10, 10, 0, 1, 1, 0, 0, 0}, 30, 10, -1, -1},
      {"transparent pixel", {10, 10, 0, 1, 1, 0, 0, 0}, 15, 12, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Transform& t = c.t;
    CBlitXParams params(&source, t.x, t.y, t.angle, t.scaleX, t.scaleY, ColorWhite, t.flags, t.pivotX,
                        t.pivotY, 1);
    CColor colour;
    const bool hit = params.GetPixelAt(c.px, c.py, &colour);
    EXPECT_EQ(hit, c.sx >= 0);
    // On a miss there is no source pixel to compare with; sx is -1.
    if (c.sx >= 0) {
      EXPECT_EQ(colour.GetARGB(), Pixel(source, c.sx, c.sy));
    }
    // The table's points are positive, so the casts cut them down just as floor does. Both calls
    // pass a null colour, which asks for the hit alone.
    EXPECT_EQ(params.HitTest(int32_t(c.px), int32_t(c.py), nullptr),
              params.GetPixelAt(std::floor(c.px), std::floor(c.py), nullptr));
  }
}

TEST_F(BlitXTest, CountsPixelsOnBothPaths) {
  CFrame source, target;
  MakeSource(source);
  MakeTarget(target);
  // Differences of unsigned counts stay right even if the counter wraps. The draws add 8 * 4 = 32
  // pixels, then 12 * 8 = 96 for scales 1.5 and 2.
  const uint32_t before = BlitXPixelsDrawn;
  CBlitXParams fast(&source, 1, 1, 0, 1, 1, ColorWhite, 0, 0, 0, 1);
  fast.Draw(&target);
  EXPECT_EQ(BlitXPixelsDrawn - before, 32u);
  CBlitXParams scaled(&source, 1, 1, 0, 1.5f, 2, ColorWhite, 0, 0, 0, 1);
  scaled.Draw(&target);
  EXPECT_EQ(BlitXPixelsDrawn - before, 32u + 96u);
}

TEST(BlitXSmoothing, EitherSwitchTurnsItOn) {
  // A plain TEST and not the fixture, whose SetUp would zero the switches before their start
  // values could be read. The checks are EXPECTs, so a failure still reaches the lines that put
  // both values back.
  const uint8_t layer = BlitXSmoothSwitchLayer, props = BlitXSmoothSwitchProps;
  EXPECT_EQ(layer, 0);
  EXPECT_EQ(props, 1);
  EXPECT_TRUE(IsSmoothBlitOn());
  BlitXSmoothSwitchProps = 0;
  EXPECT_FALSE(IsSmoothBlitOn());
  BlitXSmoothSwitchLayer = 1;
  EXPECT_TRUE(IsSmoothBlitOn());
  BlitXSmoothSwitchLayer = layer;
  BlitXSmoothSwitchProps = props;
}

// Through a dirty-rectangle frame a rotated sprite marks the rectangle it reports, and in
// measuring mode it only marks.
TEST_F(BlitXTest, ADirtyRectangleFrameMarksTheDrawnRectangle) {
  CDirtyRectFrame frame;
  ASSERT_TRUE(frame.Create(96, 64, 32));
  CFrame sprite;
  MakeSource(sprite);
  CBlitXParams params(&sprite, 40.5f, 30, 45, 1, 1, ColorWhite, 0, 4, 2, 1);
  // Mode 0 only marks and mode 1 paints. The order matters: with painting first, the pixel read at
  // the end would already be set when mode 0 is checked.
  for (uint32_t mode : {0u, 1u}) {
    SCOPED_TRACE(mode);
    frame.ClearDirtyGrid();
    frame.SetBlitMode(mode);
    frame.DrawRenderable(&params);
    std::vector<CRect> rects;
    frame.VisitDirtyCells(rects, CDirtyRectFrame::DIRTY_MAIN);
    ASSERT_FALSE(rects.empty());
    // The dirty area may come back in several rectangles, so their union is compared with the one
    // the sprite reports.
    CRect marked = rects[0];
    for (const CRect& r : rects) {
      marked.left = std::min(marked.left, r.left);
      marked.top = std::min(marked.top, r.top);
      marked.right = std::max(marked.right, r.right);
      marked.bottom = std::max(marked.bottom, r.bottom);
    }
    EXPECT_EQ(marked, params.m_DrawnBounds);
    // The pivot is the sprite's centre, so at 45 degrees it reaches (4 + 2) * 0.7071 = 4.24 each
    // way: x from 36.26 to 44.74, y from 25.76 to 34.24, rounded outwards.
    EXPECT_EQ(params.m_DrawnBounds, (CRect{36, 25, 45, 35}));
    CColor centre;
    frame.GetPixel(40, 30, centre);
    EXPECT_EQ(centre.GetAlpha() != 0, mode == 1);
  }
}

namespace {
// The operators below serve the whole program, so counting is switched on only around the draws
// being measured.
bool g_CountAllocations = false;
int g_Allocations = 0;
}  // namespace

// Every plain form of new and delete, so that each block is freed by its own allocator.
void* CountedAllocation(size_t size) noexcept {
  if (g_CountAllocations) ++g_Allocations;
  // malloc may answer null for size 0, but operator new has to return a real pointer, so at least
  // one byte is asked for.
  return std::malloc(size ? size : 1);
}
void* operator new(size_t size) {
  // The throwing forms must not return null, so a failed malloc becomes bad_alloc here, while the
  // nothrow forms pass the null on.
  if (void* block = CountedAllocation(size)) return block;
  throw std::bad_alloc();
}
void* operator new[](size_t size) {
  if (void* block = CountedAllocation(size)) return block;
  throw std::bad_alloc();
}
void* operator new(size_t size, const std::nothrow_t&) noexcept { return CountedAllocation(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return CountedAllocation(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
void operator delete[](void* block, size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

// Once the working objects exist, a draw built on the stack allocates nothing on either path.
TEST_F(BlitXTest, ADrawOnTheStackDoesNotAllocate) {
  CFrame source, target;
  MakeSource(source);
  MakeTarget(target, 64);
  BlitXSmoothSwitchProps = 1;
  // Runs both paths before counting, with smoothing on as in the measured loop, so that buffers
  // and objects made on first use already exist.
  for (int warm = 0; warm < 2; ++warm) {
    CBlitXParams rotated(&source, 30.5f, 20, 30, 0.7f, 0.7f, ColorWhite, 0, 4, 2, 1);
    rotated.Draw(&target);
    CBlitXParams fast(&source, 3, 3, 0, 1, 1, ColorWhite, 0, 0, 0, 1);
    fast.Draw(&target);
  }
  g_Allocations = 0;
  g_CountAllocations = true;
  for (int i = 0; i < 10; ++i) {
    // Position and angle change on each turn, so the result does not rest on repeating one
    // identical draw.
    CBlitXParams rotated(&source, 30.5f + i, 20, 30.0f + i, 0.7f, 0.7f, ColorWhite, 0, 4, 2, 1);
    rotated.Draw(&target);
    CBlitXParams fast(&source, 3, 3 + i, 0, 1, 1, CColor::CColorRGBA(255, 255, 255, 128), 0, 0, 0, 1);
    fast.Draw(&target);
  }
  // Counting stops before the check, because the test library may allocate while it reports.
  g_CountAllocations = false;
  EXPECT_EQ(g_Allocations, 0);
}

// Random transforms, flags, clips and target offsets: nothing is written outside the drawn
// rectangle (and the clip), and the sanitizer build sees no access outside either frame.
TEST_F(BlitXTest, RandomDrawsStayInsideTheirRectangle) {
  // A fixed seed, so the same build repeats the same 400 draws and the traced index finds a
  // failing one again.
  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after a short run, and the small remainders taken
    // below would show it, so the lowest 8 are dropped.
    return seed >> 8;
  };
  auto uniform = [&](float lo, float hi) { return lo + (hi - lo) * float(next() % 10000) / 10000.0f; };
  CFrame source;
  MakeSource(source);
  source.SetOffset(-3, -1);
  for (int i = 0; i < 400; ++i) {
    SCOPED_TRACE(i);
    CFrame target, before;
    MakeTarget(target, 40);
    MakeTarget(before, 40);
    const int32_t ox = int32_t(next() % 21) - 10, oy = int32_t(next() % 21) - 10;
    target.SetOffset(ox, oy);
    // Both frames get the same offset so that one coordinate names the same pixel in each.
    before.SetOffset(ox, oy);
    BlitXSmoothSwitchProps = uint8_t(next() % 2);
    // Takes all combinations of the five lowest flag bits.
    const uint32_t flags = next() % 32;
    const CColor colour =
        CColor::CColorRGBA(uint8_t(next()), uint8_t(next()), 255, uint8_t(next() % 2 ? 255 : next()));
    // About a third of the draws get whole positions; without them the fast path, which needs
    // whole coordinates, would hardly be reached.
    const bool whole = next() % 3 == 0;
    CBlitXParams params(&source, whole ? float(int32_t(next() % 60) - 10) : uniform(-15, 55),
                        whole ? float(int32_t(next() % 60) - 10) : uniform(-15, 55),
                        next() % 4 == 0 ? 0 : uniform(-400, 400), next() % 4 == 0 ? 1 : uniform(0.05f, 4),
                        next() % 4 == 0 ? 1 : uniform(0.05f, 4), colour, flags, uniform(-6, 8),
                        uniform(-3, 5), 1);
    params.m_Clipped = uint8_t(next() % 2);
    // Left and top run from -15 to 34, right and bottom from -5 to 44, so some clips are empty or
    // inverted. No pixel can lie inside those, so any change at all then fails.
    params.m_ClipRect = CRect{int32_t(next() % 50) - 15, int32_t(next() % 50) - 15, int32_t(next() % 50) - 5,
                              int32_t(next() % 50) - 5};
    params.Draw(&target);
    // The fast path reports pixels, the transformed path frame coordinates: either holds.
    const CRect drawn = params.m_DrawnBounds;
    for (int32_t y = 0; y < 40; ++y) {
      for (int32_t x = 0; x < 40; ++x) {
        // Only pixels that differ from the untouched twin are examined; x and y count from the
        // frame's corner and the offset is added for reading.
        if (Pixel(target, x + ox, y + oy) == Pixel(before, x + ox, y + oy)) continue;
        const int32_t fx = x + ox, fy = y + oy;
        const bool inFrameRect = fx >= drawn.left && fx < drawn.right && fy >= drawn.top && fy < drawn.bottom;
        const bool inPixelRect = x >= drawn.left && x < drawn.right && y >= drawn.top && y < drawn.bottom;
        ASSERT_TRUE(inFrameRect || inPixelRect)
            << "pixel " << x << "," << y << " outside the drawn rectangle";
        if (params.m_Clipped) {
          // The clip is given in frame coordinates on both paths, so only fx and fy are held
          // against it.
          const CRect& c = params.m_ClipRect;
          ASSERT_TRUE(fx >= c.left && fx < c.right && fy >= c.top && fy < c.bottom)
              << "pixel " << x << "," << y;
        }
      }
    }
  }
}
