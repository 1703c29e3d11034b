/*
 * Checks that a blit whose source rectangle reaches past the source frame repeats the source
 * instead of reading outside it. Each test fills a small source with values that encode their own
 * position, blits it through one of the wrapping types, and compares raw destination values with
 * the position the wrap should have reached. Later tests cover 32-bit blending and run-length
 * destinations, where the blit recolours stored runs in place. Alpha set on a wrap type lasts
 * beyond one blit, so a test that changes it has to put it back.
 */
#include "blit/WrapBlitType.h"

#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "ReferenceModel.h"

using refmodel::GetRaw;
using refmodel::MakeFrame;
using refmodel::SetRaw;

namespace {

// Column goes in the high byte and row in the low byte, so a wrong value shows which source pixel
// was read. With coordinates up to 63 the largest value is 63 * 256 + 63 = 16191, which fits a
// 16-bit pixel.
uint32_t Pattern(int32_t x, int32_t y) { return static_cast<uint32_t>(x * 256 + y); }

}  // namespace

TEST(WrapBlitType, SourcePositionsWrap) {
  auto source = MakeFrame(64, 64, 16);
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x < 64; ++x) SetRaw(*source, x, y, Pattern(x, y));
  auto dest = MakeFrame(200, 100, 16);
  ASSERT_TRUE(dest->Blit(source.get(), CRect{10, 70, 210, 170}, CRect{0, 0, 200, 100}, GetWrapBlitType()));
  // The source rectangle starts at (10, 70) and the source is 64 high, so row 70 wraps to 70 - 64
  // = 6.
  EXPECT_EQ(GetRaw(*dest, 0, 0), Pattern(10, 6));
  EXPECT_EQ(GetRaw(*dest, 60, 0), Pattern(6, 6));
  // The far corner asks for source (209, 169), which wraps to (17, 41) after several repeats in x.
  EXPECT_EQ(GetRaw(*dest, 199, 99), Pattern((10 + 199) & 63, (70 + 99) & 63));
  // The whole frame, rows past the first source height included (copied as repeated blocks).
  int32_t wrong = 0;
  for (int32_t y = 0; y < 100; ++y)
    for (int32_t x = 0; x < 200; ++x) wrong += GetRaw(*dest, x, y) != Pattern((10 + x) & 63, (70 + y) & 63);
  EXPECT_EQ(wrong, 0);

  // The vertical type wraps rows but ignores the rectangle's left edge of 10: column 0 of the
  // destination gets column 0 of the source.
  dest->Blit(source.get(), CRect{10, 70, 210, 170}, CRect{0, 0, 200, 100}, GetWrapVerticalBlitType());
  EXPECT_EQ(GetRaw(*dest, 0, 0), Pattern(0, 6)) << "whole rows from column 0";
  EXPECT_EQ(GetRaw(*dest, 70, 0), Pattern(6, 6)) << "a wider destination repeats the row";

  // Clearing first matters: the earlier blits filled every row, and the check for untouched rows
  // below looks for zero.
  dest->FillBytes(0);
  dest->Blit(source.get(), CRect{10, 30, 210, 130}, CRect{0, 0, 200, 100}, GetWrapHorizontalBlitType());
  EXPECT_EQ(GetRaw(*dest, 60, 0), Pattern(6, 30));
  // Rows do not wrap here. Starting at 30, destination row 33 reads source row 63, the last one,
  // and row 34 would need row 64.
  EXPECT_EQ(GetRaw(*dest, 60, 33), Pattern(6, 63));
  EXPECT_EQ(GetRaw(*dest, 60, 34), 0u) << "rows past the source are left alone";
  EXPECT_EQ(GetWrapHorizontalBlitType()->FindKernel(32, 0, 32, 0), nullptr);
}

// Sides of 3 and 5 are not powers of two and the rectangle starts at negative coordinates, so
// masking with size - 1 cannot find the source pixel here.
TEST(WrapBlitType, SourcesOfOtherSizesStayInside) {
  auto source = MakeFrame(3, 5, 24);
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 3; ++x) SetRaw(*source, x, y, Pattern(x, y));
  auto dest = MakeFrame(10, 12, 32);
  for (CBlitType* type :
       {static_cast<CBlitType*>(GetWrapBlitType()), static_cast<CBlitType*>(GetWrapVerticalBlitType()),
        static_cast<CBlitType*>(GetWrapHorizontalBlitType())})
    dest->Blit(source.get(), CRect{-7, -9, 3, 3}, CRect{0, 0, 10, 12}, type);
  EXPECT_EQ(GetRaw(*dest, 0, 0) >> 24, 0xFFu) << "24 onto 32 gets alpha 255";
}

TEST(WrapBlitType, Blend32) {
  auto source = MakeFrame(2, 1, 32);
  auto dest = MakeFrame(2, 1, 32);
  SetRaw(*source, 0, 0, 0x00FF00FF);
  SetRaw(*source, 1, 0, 0x80FF00FF);
  SetRaw(*dest, 0, 0, 0x20406080);
  SetRaw(*dest, 1, 0, 0x20406080);
  CWrapBlitType* wrap = GetWrapBlitType();
  dest->Blit(source.get(), CRect{0, 0, 2, 1}, CRect{0, 0, 2, 1}, wrap);
  EXPECT_EQ(GetRaw(*dest, 0, 0), 0x00FF00FFu) << "alpha 1 copies the alpha byte too";
  // The previous blit overwrote both pixels, so the destination is set again before the blended
  // pass.
  SetRaw(*dest, 0, 0, 0x20406080);
  SetRaw(*dest, 1, 0, 0x20406080);
  wrap->SetAlpha(0.5f);
  dest->Blit(source.get(), CRect{0, 0, 2, 1}, CRect{0, 0, 2, 1}, wrap);
  // Restored before the checks, since the alpha stays on the type object and would turn later
  // plain copies into blends.
  wrap->SetAlpha(1.0f);
  EXPECT_EQ(GetRaw(*dest, 0, 0), 0xFF406080u) << "source alpha 0 leaves the colour, alpha becomes 255";
  // Alpha 0.5 corresponds to level 128, which is combined with the source pixel's own alpha of
  // 0x80.
  EXPECT_EQ(GetRaw(*dest, 1, 0), BlendArgb32Level(0x20406080, 0x80FF00FF, 128));
  EXPECT_EQ(GetRaw(*dest, 1, 0) >> 24, 0xFFu);

  EXPECT_EQ(BlendArgb32Level(0x00000000, 0x00FFFFFF, 255), 0xFF000000u);
  // Rounding is not symmetric: white blended towards black at full alpha stops at 2, while black
  // towards white reaches 255.
  EXPECT_EQ(BlendArgb32Level(0x00FFFFFF, 0xFF000000, 255), 0xFF020202u) << "truncation towards zero";
  EXPECT_EQ(BlendArgb32Level(0x00000000, 0xFFFFFFFF, 255), 0xFFFFFFFFu);
}

TEST(WrapBlitType, RecoloursARunLengthDestination) {
  auto texture = MakeFrame(4, 2, 16);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 4; ++x) SetRaw(*texture, x, y, 0x1000u + Pattern(x, y));
  // Every plane needs a BeginRow for each row, even one that only skips, so that both planes and
  // the alpha agree on where rows begin.
  refmodel::RunPlaneBuilder opaque(2), translucent(2);
  refmodel::AlphaPlaneBuilder alpha;
  opaque.BeginRow();
  opaque.Skip(1);
  opaque.Literal({0xAAAA, 0xBBBB});
  opaque.Fill(3, 0xCCCC);
  opaque.BeginRow();
  opaque.Skip(6);
  translucent.BeginRow();
  alpha.BeginRow();
  translucent.Skip(6);
  translucent.BeginRow();
  alpha.BeginRow();
  translucent.Fill(6, 0xDDDD);
  alpha.Add(77);
  refmodel::RunPlaneBuilder* planes[5] = {&opaque, nullptr, nullptr, nullptr, &translucent};
  auto frame = refmodel::MakeRunFrame(6, 2, kFormat16 | kFormatRunLengthTranslucent, planes, &alpha);
  ASSERT_NE(frame, nullptr);
  // The blit rewrites the plane in place, so the original bytes are copied out beforehand.
  const std::vector<uint8_t> before(frame->GetPixels(), frame->GetPixels() + opaque.Bytes().size());
  frame->Blit(texture.get(), CRect{1, 1, 7, 3}, CRect{0, 0, 6, 2}, GetWrapBlitType());
  const uint8_t* p = frame->GetPixels();
  // Values are little-endian and sit between one-byte controls: skip at 0, literal control at 1,
  // its values at 2 and 4, fill control at 6, its value at 7.
  auto value = [&](size_t at) { return static_cast<uint32_t>(p[at] | (p[at + 1] << 8)); };
  EXPECT_EQ(p[0], before[0]) << "control bytes stay";
  // Row 0 takes texture row 1; x starts at 1, the skip moves it to 2.
  EXPECT_EQ(value(2), 0x1000u + Pattern(2, 1));
  EXPECT_EQ(value(4), 0x1000u + Pattern(3, 1));
  EXPECT_EQ(value(7), 0x1000u + Pattern(0, 1)) << "the fill takes the colour at its first column, wrapped";
  const uint8_t* t = frame->GetPlane4();
  const uint32_t row1 = frame->GetPlane4RowTable()[1];
  // Row 1 wraps to texture row 0 because 1 + 1 = 2 is the texture's height. The fill starts at
  // column 0, so it takes texture x = 1, stored just after the control byte.
  EXPECT_EQ(static_cast<uint32_t>(t[row1 + 1] | (t[row1 + 2] << 8)), 0x1000u + Pattern(1, 0));
  EXPECT_EQ(frame->GetPlane3()[0], 77) << "alpha bytes stay";

  // Rows of skips only change nothing.
  refmodel::RunPlaneBuilder skips(2);
  skips.BeginRow();
  skips.Skip(6);
  refmodel::RunPlaneBuilder* skipPlanes[5] = {&skips, nullptr, nullptr, nullptr, nullptr};
  auto empty = refmodel::MakeRunFrame(6, 1, kFormat16 | kFormatRunLengthTranslucent, skipPlanes);
  const uint8_t control = empty->GetPixels()[0];
  empty->Blit(texture.get(), CRect{0, 0, 6, 1}, CRect{0, 0, 6, 1}, GetWrapBlitType());
  EXPECT_EQ(empty->GetPixels()[0], control);
}

TEST(WrapBlitType, DamagedRunsAreRecolouredOnlyInsideThePlane) {
  auto texture = MakeFrame(4, 4, 16);
  // Texture row 0 holds 0x1111, so a wrongly recoloured byte would read 0x11 instead of 0x22.
  for (int32_t x = 0; x < 4; ++x) SetRaw(*texture, x, 0, 0x1111);
  std::vector<uint8_t> planes[5];
  std::vector<uint32_t> rows[5];
  planes[0] = {0x40 | 63, 0x22, 0x22, 0x7F};  // a literal of 63 values with one and a half stored
  rows[0] = {0, 1000};                        // the second row starts outside the plane
  CFrame frame;
  ASSERT_TRUE(frame.CreateRunLength(70, 2, kFormat16 | kFormatRunLengthTranslucent, planes, rows));
  frame.Blit(texture.get(), CRect{0, 0, 70, 2}, CRect{0, 0, 70, 2}, GetWrapBlitType());
  EXPECT_EQ(frame.GetPixels()[1], 0x22) << "a run that overshoots the plane is left as it is";
  EXPECT_EQ(frame.GetPixels()[3], 0x7F);
}
