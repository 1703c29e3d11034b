/*
 * Objects attached to a frame hold data derived from it: smaller copies for drawing at reduced
 * scale, the highest alpha, and a dark half-opaque shadow copy. A getter builds the object on the
 * first request, and later requests for the mip levels find the same one. Where a derived frame
 * cannot be made, the drawing calls answer the source frame instead. The last test checks that
 * deleting a frame also removes its mip object.
 */
#include "frame/FrameProperties.h"

#include <vector>

#include <gtest/gtest.h>

#include "blit/Color.h"
#include "frame/Frame.h"
#include "object/ObjectPointerProperty.h"

namespace {

void Fill32(CFrame& frame, int32_t width, int32_t height, uint8_t alpha) {
  ASSERT_TRUE(frame.Create(width, height, 32));
  frame.FillAll(CColor::CColorRGBA(100, 150, 200, alpha));
}

}  // namespace

TEST(MipMapFrameProperty, LevelsFollowTheHalvingRule) {
  CFrame square;
  Fill32(square, 2, 2, 255);
  CMipMapFrameProperty* mip = GetMipMapProperty(&square);
  ASSERT_NE(mip, nullptr);
  EXPECT_EQ(mip->GetBaseFrame(), &square);
  CFrame* level0 = mip->GetLevel(0);
  ASSERT_NE(level0, &square);
  EXPECT_EQ(level0->GetWidth(), 1);
  EXPECT_EQ(level0->GetHeight(), 1);
  // A 1 x 1 level cannot be halved again, so the deeper levels repeat it.
  for (int32_t k = 1; k < CMipMapFrameProperty::kLevelCount; ++k) EXPECT_EQ(mip->GetLevel(k), level0);
  EXPECT_EQ(GetMipMapProperty(&square), mip);  // built once

  CFrame odd;
  Fill32(odd, 7, 4, 255);
  CMipMapFrameProperty* none = GetMipMapProperty(&odd);
  // The odd width of 7 rules out halving from the start, so the levels are the base frame itself,
  // and the scales passed in below stay unchanged.
  for (int32_t k = 0; k < CMipMapFrameProperty::kLevelCount; ++k) EXPECT_EQ(none->GetLevel(k), &odd);
  float sx = 0.1f, sy = 0.1f;
  EXPECT_EQ(none->SelectMipLevel(sx, sy), &odd);
  EXPECT_EQ(sx, 0.1f);

  // 8- and 16-bit frames would get levels without pixels: they get none.
  CFrame narrow;
  ASSERT_TRUE(narrow.Create(8, 8, 16));
  EXPECT_EQ(GetMipMapProperty(&narrow)->GetLevel(0), &narrow);
  CFrame half;
  EXPECT_FALSE(HalveFrame(&half, &narrow));
  EXPECT_EQ(half.GetPixels(), nullptr);
}

TEST(MipMapFrameProperty, SelectsByTheScale) {
  CFrame frame;
  Fill32(frame, 16, 16, 255);
  CMipMapFrameProperty* mip = GetMipMapProperty(&frame);
  struct Case {
    float scale;
    int32_t level;  // -1: the base frame
    float after;
  };
  // A 16 x 16 frame has levels of 8, 4, 2 and 1 pixels. The scale doubles with each level until it
  // exceeds one half: 0.2 becomes 0.4, then 0.8 at level 1. At 0.001 the last level ends the
  // search with 0.001 * 16 = 0.016. A mirrored scale is judged by its size and keeps its sign.
  const Case cases[] = {
      {0.6f, -1, 0.6f}, {0.5f, 0, 1.0f}, {0.2f, 1, 0.8f}, {-0.2f, 1, -0.8f}, {0.001f, 3, 0.016f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    float sx = c.scale, sy = c.scale;
    // Both scales are changed in place to suit the chosen level.
    CFrame* chosen = mip->SelectMipLevel(sx, sy);
    EXPECT_EQ(chosen, c.level < 0 ? &frame : mip->GetLevel(c.level));
    EXPECT_FLOAT_EQ(sx, c.after);
    EXPECT_FLOAT_EQ(sy, c.after);
  }
  // One axis large enough keeps the base.
  float sx = 0.2f, sy = 0.9f;
  EXPECT_EQ(mip->SelectMipLevel(sx, sy), &frame);
}

TEST(HalveFrame, AveragesBlocksAndHalvesTheOffset) {
  CFrame source, half;
  ASSERT_TRUE(source.Create(2, 2, 24));
  source.SetPixel(0, 0, CColor::CColorRGBA(0, 1, 255, 255));
  source.SetPixel(1, 0, CColor::CColorRGBA(1, 1, 255, 255));
  source.SetPixel(0, 1, CColor::CColorRGBA(0, 2, 255, 255));
  source.SetPixel(1, 1, CColor::CColorRGBA(1, 1, 254, 255));
  // Set after the pixels, because SetPixel counts the offset in and the coordinates above assume
  // zero.
  source.SetOffset(-5, 3);
  ASSERT_TRUE(HalveFrame(&half, &source));
  EXPECT_EQ(half.GetBitsPerPixel(), 24);
  CColor c;
  half.GetPixel(half.GetOffsetX(), half.GetOffsetY(), c);
  EXPECT_EQ(c.GetRed(), 1);    // (0 + 1 + 0 + 1 + 2) >> 2
  EXPECT_EQ(c.GetGreen(), 1);  // (1 + 1 + 2 + 1 + 2) >> 2
  EXPECT_EQ(c.GetBlue(), 255);
  // Dividing -5 by 2 drops the fraction and gives -2, where a right shift would give -3.
  EXPECT_EQ(half.GetOffsetX(), -2);  // toward zero
  EXPECT_EQ(half.GetOffsetY(), 1);
  CFrame one;
  Fill32(one, 1, 1, 255);
  EXPECT_FALSE(HalveFrame(&half, &one));
}

TEST(MaxAlphaFrameProperty, FromPixelsAndFromRuns) {
  CFrame clear, deep, opaque24;
  Fill32(clear, 4, 4, 0);
  EXPECT_EQ(GetMaxAlphaProperty(&clear)->GetMaxAlpha(), 0u);
  Fill32(deep, 4, 4, 0);
  deep.SetPixel(3, 2, CColor::CColorRGBA(1, 2, 3, 77));
  EXPECT_EQ(GetMaxAlphaProperty(&deep)->GetMaxAlpha(), 77u);
  // A 24-bit frame has no alpha channel and counts as fully opaque.
  ASSERT_TRUE(opaque24.Create(4, 4, 24));
  EXPECT_EQ(GetMaxAlphaProperty(&opaque24)->GetMaxAlpha(), 255u);

  // A 32-bit run-length frame: a fill run of alpha 90 and a literal run with alpha 140; the
  // pixel storage holds far fewer than width x height pixels.
  std::vector<uint8_t> planes[5];
  std::vector<uint32_t> rows[5];
  // The byte 0x42 is followed by two four-byte pixels, with alphas 140 and 30, so both values of a
  // literal run have to be looked at. Row 1 starts at index 15, the closing 0x88.
  planes[0] = {0x03, 1, 2, 3, 90, 0x85, 0x42, 4, 5, 6, 140, 7, 8, 9, 30, 0x88};
  rows[0] = {0, 15};
  CFrame runs;
  ASSERT_TRUE(runs.CreateRunLength(40, 2, kFormat32 | kFormatRunLengthTranslucent, planes, rows));
  EXPECT_EQ(GetMaxAlphaProperty(&runs)->GetMaxAlpha(), 140u);
  // A damaged run that claims more values than the plane holds is not read past its end.
  planes[0] = {0x50, 1, 2, 3, 250};
  rows[0] = {0, 0};
  CFrame broken;
  ASSERT_TRUE(broken.CreateRunLength(40, 2, kFormat32 | kFormatRunLengthTranslucent, planes, rows));
  EXPECT_EQ(GetMaxAlphaProperty(&broken)->GetMaxAlpha(), 0u);
}

TEST(WithShadowFrameProperty, DarkHalfOpaqueCopy) {
  CFrame source;
  ASSERT_TRUE(source.Create(4, 1, 32));
  source.SetOffset(2, -1);
  const uint8_t alphas[4] = {0, 1, 128, 255};
  // Pixel coordinates include the offset of 2, -1 set above.
  for (int32_t x = 0; x < 4; ++x) source.SetPixel(2 + x, -1, CColor::CColorRGBA(200, 51, 3, alphas[x]));
  CWithShadowFrameProperty* shadow = GetShadowProperty(&source);
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(shadow->GetSourceFrame(), &source);
  CFrame* frame = shadow->GetShadowFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetOffsetX(), 2);
  EXPECT_EQ(frame->GetOffsetY(), -1);
  // (255 - a) x c / 255 and a x 128 / 255, rounded half to even.
  const uint8_t expected[4][4] = {{200, 51, 3, 0}, {199, 51, 3, 1}, {100, 25, 1, 64}, {0, 0, 0, 128}};
  for (int32_t x = 0; x < 4; ++x) {
    SCOPED_TRACE(x);
    CColor c;
    frame->GetPixel(2 + x, -1, c);
    EXPECT_EQ(c.GetRed(), expected[x][0]);
    EXPECT_EQ(c.GetGreen(), expected[x][1]);
    EXPECT_EQ(c.GetBlue(), expected[x][2]);
    EXPECT_EQ(c.GetAlpha(), expected[x][3]);
  }
  CWithShadowFrameProperty::RemoveFrom(&source);
  EXPECT_FALSE(CWithShadowFrameProperty::GetFrameProperty()->IsAttachedTo(&source) &&
               CWithShadowFrameProperty::GetFrameProperty()->GetObject(&source) != nullptr);

  // No shadow for a 16-bit frame: the property answers its source.
  CFrame narrow;
  ASSERT_TRUE(narrow.Create(4, 4, 16));
  CWithShadowFrameProperty* none = GetShadowProperty(&narrow);
  EXPECT_EQ(none->GetShadowFrame(), nullptr);
  // Callers can draw this answer without testing for a missing shadow.
  EXPECT_EQ(none->GetFrameToDraw(), &narrow);
}

// The sanitizer build checks that the objects and their frames go with the frame.
TEST(FrameProperties, DieWithTheirFrame) {
  for (int i = 0; i < 3; ++i) {
    auto* frame = new CFrame;
    Fill32(*frame, 8, 8, 200);
    GetMipMapProperty(frame);
    GetMaxAlphaProperty(frame);
    // The rebuild replaces a shadow that already exists, so the old one has to go as well.
    GetShadowProperty(frame)->RebuildShadow(frame);
    // The count spans all live objects, so only the drop by one is compared, not a fixed number.
    const int32_t before = CMipMapFrameProperty::GetLiveCount();
    EXPECT_GE(before, 1);
    delete frame;
    EXPECT_EQ(CMipMapFrameProperty::GetLiveCount(), before - 1);
  }
}
