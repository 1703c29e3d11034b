// Run-length sources through every blit type that draws them, not only "Transparent Mask":
// well-formed planes whose last run is a fill (the value's bytes are the plane's last bytes)
// and damaged or random planes. The planes live in exactly sized buffers, so the sanitizer
// build catches any read past them; the destination's guards and untouched border catch any
// write outside the rectangle.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BlitTestFrame.h"
#include "blit/BlendArithmetic.h"
#include "blit/BlitDispatch.h"
#include "blit/BlitTables.h"
#include "blit/BrightnessBlitTypes.h"
#include "blit/LightBlitTypes.h"
#include "blit/NormalBlitType.h"
#include "blit/Palette.h"
#include "blit/WrapBlitType.h"
#include "frame/Frame.h"

using blittest::CRunRowWriter;
using blittest::CTestFrame;
using blittest::kFiveLevel8;
using blittest::kTranslucent16;
using blittest::kTranslucent24;

namespace {

// The type is borrowed from its getter. FilledTables and the drawing code each call AllTypes
// themselves and rely on getting the same objects, whose palettes stay filled in between.
struct NamedType {
  const char* name;
  CBlitType* type;
};

std::vector<NamedType> AllTypes() {
  return {{"Transparent Mask", GetTransparentMaskBlitType()},
          {"Normal", GetNormalBlitType()},
          {"Blend Amplify Light", GetAmplifyLightBlitType()},
          {"Blend Black Bias", GetBlackBiasBlitType()},
          {"Brighten", GetBrightenBlitType()},
          {"Darken", GetDarkenBlitType()},
          {"Convert555", GetConvert555BlitType()},
          {"Brighten555", GetBrighten555BlitType()},
          {"Darken555", GetDarken555BlitType()},
          {"Wrap", GetWrapBlitType()},
          {"Wrap Vertical", GetWrapVerticalBlitType()},
          {"Wrap Horizontal", GetWrapHorizontalBlitType()}};
}

// The depth bits are tried from 8 upwards, and a format with none of the three counts as 32 bits.
uint32_t DepthOfFormat(uint32_t format) {
  return (format & kFormat8) ? 8 : (format & kFormat16) ? 16 : (format & kFormat24) ? 24 : 32;
}

// Fills every table the kernels may read, so that no kernel skips its work for want of data;
// empties them again afterwards.
class FilledTables {
 public:
  // The generator has a fixed seed, so the tables are the same in every run. The game palette is
  // local, as it only serves to build the derived colour tables.
  FilledTables() {
    std::mt19937 rng(77);
    BuildBlitColorTables();
    CPalette game;
    game.SetKind(CPalette::kColors);
    Randomise(game, rng);
    BuildPaletteColorTables(game);
    for (CPalette* table : {&LookupTableA, &LookupTableB}) {
      table->SetKind(CPalette::kPairTable);
      Randomise(*table, rng);
    }
    ColourIndexMap565.SetKind(CPalette::kInverse565);
    Randomise(ColourIndexMap565, rng);
    for (const NamedType& t : AllTypes()) {
      // Every type gets a pair table, whether it reads colours or pairs.
      t.type->GetPalette()->SetKind(CPalette::kPairTable);
      Randomise(*t.type->GetPalette(), rng);
    }
  }
  // Tables and blit types outlive the test, so palette, alpha and brightness go back to neutral
  // values. As a destructor this also runs when an ASSERT has left DrawThroughEveryType halfway,
  // with a reduced alpha still set.
  ~FilledTables() {
    for (CPalette* table : {&LookupTableA, &LookupTableB, &ColourIndexMap565})
      table->SetKind(CPalette::kEmpty);
    for (const NamedType& t : AllTypes()) {
      t.type->GetPalette()->SetKind(CPalette::kEmpty);
      t.type->SetAlpha(1.0f);
      if (auto* levelled = dynamic_cast<CBrightnessBlitType*>(t.type)) levelled->SetBrightnessLevel(0);
    }
    CPalette empty;
    BuildPaletteColorTables(empty);
  }

 private:
  static void Randomise(CPalette& palette, std::mt19937& rng) {
    for (uint32_t i = 0; i < palette.GetDataSize(); ++i) palette.GetData()[i] = static_cast<uint8_t>(rng());
  }
};

// planes holds the bytes of each plane and rows the offset at which each row starts in it; a plane
// with both empty is absent. Translucent formats keep opaque runs in plane 0, translucent runs in
// plane 4 and their alpha bytes in plane 3. The five-level format uses all five planes for runs.
struct RunSource {
  std::string name;
  uint32_t format;
  int32_t width;
  int32_t height;
  std::vector<uint8_t> planes[5];
  std::vector<uint32_t> rows[5];
};

// Draws the source through every run-length kernel of every blit type that has one for its
// format, at several alphas and positions, and checks that nothing outside the rectangle moved.
void DrawThroughEveryType(const RunSource& s) {
  CFrame source;
  // Damaged planes must be accepted here as well: their contents are only put to the test when a
  // kernel decodes them.
  ASSERT_TRUE(source.CreateRunLength(s.width, s.height, s.format, s.planes, s.rows)) << s.name;
  const uint32_t depth = DepthOfFormat(s.format);
  const uint32_t kind = s.format & kFormatKindMask;
  for (const NamedType& t : AllTypes()) {
    if (auto* levelled = dynamic_cast<CBrightnessBlitType*>(t.type)) levelled->SetBrightnessLevel(16);
    for (uint32_t destDepth : {8u, 16u, 24u, 32u}) {
      // Not every type has a kernel for every pair, and a missing one is no failure.
      if (t.type->FindKernel(depth, kind, destDepth, 0) == nullptr) continue;
      for (float alpha : {1.0f, 0.999f, 0.5f, 0.2f}) {
        t.type->SetAlpha(alpha);
        // Four spare columns on each side and one spare row above and below. The left edge moves
        // from column 1 to 7, so for a source 5 wide the last position covers columns 7 to 11 of
        // 13 and never meets the frame's own clipping.
        CTestFrame dest(s.width + 8, s.height + 2, int32_t(destDepth));
        // Repeats the byte 0x5A over the depth: the shift is 24 for 8 bits and 0 for 32.
        const uint32_t background = 0x5A5A5A5Au >> (32 - destDepth);
        dest.FillValue(background);
        const std::string where = s.name + " via " + t.name + " onto " + std::to_string(destDepth) +
                                  " at alpha " + std::to_string(alpha);
        // The draws pile up on the same frame without a new fill, because only the border is
        // checked and not the picture.
        for (int32_t shift = -3; shift <= 3; ++shift) {
          const CRect whole{0, 0, s.width, s.height};
          const CRect at{4 + shift, 1, 4 + shift + s.width, 1 + s.height};
          EXPECT_TRUE(dest.Blit(&source, whole, at, t.type)) << where;
        }
        // Leaves out the first and last source column, so decoding has to begin and stop inside a
        // row. Below three columns the rectangle would be empty.
        if (s.width > 2)
          dest.Blit(&source, CRect{1, 0, s.width - 1, s.height}, CRect{5, 1, 3 + s.width, 1 + s.height},
                    t.type);
        for (int32_t x = 0; x < dest.GetWidth(); ++x) {
          ASSERT_EQ(dest.Value(x, 0), background) << where;
          ASSERT_EQ(dest.Value(x, s.height + 1), background) << where;
        }
        ASSERT_TRUE(dest.GuardsIntact()) << where;
      }
      t.type->SetAlpha(1.0f);
    }
  }
}

// A table for a plane of one row starting at byte 0, or an empty one for an absent plane.
std::vector<uint32_t> FirstRow(bool present) {
  return present ? std::vector<uint32_t>{0} : std::vector<uint32_t>{};
}

}  // namespace

TEST(RunLengthSources, FillsEndingAPlaneReadOnlyTheirValue) {
  FilledTables tables;
  std::vector<RunSource> cases;
  {
    RunSource s{"five-level fills in every plane", kFiveLevel8, 5, 1, {}, {}};
    s.planes[0] = CRunRowWriter(1).Fill(5, 9).Bytes();
    // Plane p skips p pixels and fills the rest: plane 3 skips three and fills two with 13. The
    // value is the last byte of each plane, so reading one byte more leaves the buffer.
    for (int p = 1; p < 5; ++p) s.planes[p] = CRunRowWriter(1).Skip(p).Fill(5 - p, uint32_t(10 + p)).Bytes();
    for (int p = 0; p < 5; ++p) s.rows[p] = FirstRow(true);
    cases.push_back(s);
  }
  for (uint32_t format : {kTranslucent16, kTranslucent24}) {
    const int32_t unit = int32_t(DepthOfFormat(format) / 8);
    const std::string bits = std::to_string(unit * 8);
    RunSource opaqueLast{bits + "-bit opaque fill last", format, 5, 1, {}, {}};
    opaqueLast.planes[0] = CRunRowWriter(unit).Skip(2).Fill(3, 0xF81F).Bytes();
    opaqueLast.rows[0] = FirstRow(true);
    cases.push_back(opaqueLast);

    RunSource translucentLast{bits + "-bit translucent fill last", format, 5, 1, {}, {}};
    // Plane 0 covers columns 0 and 1, plane 4 columns 2 to 4. Together they fill the row without
    // overlap.
    translucentLast.planes[0] = CRunRowWriter(unit).Fill(2, 0x07E0).Skip(3).Bytes();
    translucentLast.planes[4] = CRunRowWriter(unit).Skip(2).Fill(3, 0x001F).Bytes();
    // Taking one alpha byte per pixel, as a literal does, would read two bytes past this plane.
    translucentLast.planes[3] = {0x80};  // one alpha byte for the fill
    for (int p : {0, 3, 4}) translucentLast.rows[p] = FirstRow(true);
    cases.push_back(translucentLast);

    RunSource literalLast{bits + "-bit translucent literal last", format, 5, 1, {}, {}};
    literalLast.planes[0] = CRunRowWriter(unit).Fill(3, 0x07E0).Skip(2).Bytes();
    literalLast.planes[4] = CRunRowWriter(unit).Skip(3).Literal({0x1234, 0x4321}).Bytes();
    // A literal needs one alpha byte per pixel, so both bytes are used and the plane ends with the
    // row.
    literalLast.planes[3] = {0x10, 0xF0};
    for (int p : {0, 3, 4}) literalLast.rows[p] = FirstRow(true);
    cases.push_back(literalLast);
  }
  for (const RunSource& s : cases) DrawThroughEveryType(s);

  // The values themselves arrive whole.
  CFrame five;
  const std::vector<uint8_t> fivePlanes[5] = {CRunRowWriter(1).Skip(1).Fill(2, 0xC3).Bytes()};
  const std::vector<uint32_t> fiveRows[5] = {{0}};
  ASSERT_TRUE(five.CreateRunLength(3, 1, kFiveLevel8, fivePlanes, fiveRows));
  CTestFrame d8(3, 1, 8);
  // The exact values need full alpha, which DrawThroughEveryType has set again after its last
  // draw.
  d8.BlitAt(&five, 0, 0, GetTransparentMaskBlitType());
  EXPECT_EQ(d8.Value(0, 0), 0u);
  EXPECT_EQ(d8.Value(2, 0), 0xC3u);
  CFrame sixteen;
  // The two bytes of 0xABCD differ, so a half-read or swapped value would show.
  const std::vector<uint8_t> sixteenPlanes[5] = {CRunRowWriter(2).Skip(1).Fill(2, 0xABCD).Bytes()};
  ASSERT_TRUE(sixteen.CreateRunLength(3, 1, kTranslucent16, sixteenPlanes, fiveRows));
  CTestFrame d16(3, 1, 16);
  d16.BlitAt(&sixteen, 0, 0, GetTransparentMaskBlitType());
  EXPECT_EQ(d16.Value(1, 0), 0xABCDu);
  EXPECT_EQ(d16.Value(2, 0), 0xABCDu);
}

TEST(RunLengthSources, DamagedPlanesStayInsideForEveryBlitType) {
  FilledTables tables;
  // Two fills of 63 pixels each for rows that are only 8 wide. The first case also points its rows
  // at offsets 1000 and 0xFFFFFFFF, far outside the plane.
  const std::vector<uint8_t> longFill = CRunRowWriter(2).Fill(63, 0xFFFF).Fill(63, 0xFFFF).Bytes();
  // Eight pixels that would need eight alpha bytes. The cases using it supply two: with row
  // offsets 0 and 1 the rows find two and one, and with offset 77 the second row finds none.
  const std::vector<uint8_t> literal8 = CRunRowWriter(2).Literal({1, 2, 3, 4, 5, 6, 7, 8}).Bytes();
  // clang-format off
  std::vector<RunSource> cases = {
      {"row table outside the plane", kTranslucent16, 8, 2, {longFill}, {{1000, 0xFFFFFFFFu}}},
      {"runs longer than the row", kTranslucent16, 8, 2, {longFill}, {{0, 0}}},
      {"literal cut by the plane's end", kTranslucent16, 8, 2, {{0x40 | 20, 0xFF, 0xFF, 0xFF}}, {{0, 0}}},
      {"only a control byte", kTranslucent24, 8, 2, {{0x05}}, {{0, 0}}},
      {"alpha bytes run out", kTranslucent16, 8, 2, {{0x88}, {}, {}, {1, 2}, literal8}, {{0, 0}, {}, {}, {0, 1}, {0, 0}}},
      {"alpha row outside", kTranslucent24, 8, 2, {{0x88}, {}, {}, {1, 2}, literal8}, {{0, 0}, {}, {}, {0, 77}, {0, 0}}},
      {"five-level overshoot", kFiveLevel8, 8, 2, {CRunRowWriter(1).Fill(63, 3).Literal({1, 2, 3}).Bytes()}, {{0, 2}}},
      {"five-level truncated", kFiveLevel8, 8, 2, {{0x7F, 1, 2}, {0x3F}, {}, {}, {0x45, 1}}, {{0, 0}, {0, 0}, {}, {}, {0, 1}}},
  };
  // clang-format on
  std::mt19937 random(4321);
  // Taken in turn by the trial number, so the 60 trials give each format 20 sources.
  const uint32_t formats[] = {kFiveLevel8, kTranslucent16, kTranslucent24};
  for (int trial = 0; trial < 60; ++trial) {
    RunSource s{
        "random trial " + std::to_string(trial), formats[trial % 3], int32_t(1 + random() % 20), 3, {}, {}};
    for (int p = 0; p < 5; ++p) {
      // About a quarter of the planes stay empty, with no row table either.
      if (random() % 4 == 0) continue;
      s.planes[p].resize(size_t(1 + random() % 40));
      for (auto& b : s.planes[p]) b = uint8_t(random());
      // Offsets go up to 47 while a plane has at most 40 bytes, so some rows start past the end.
      // The generator has a fixed seed, so a failing trial comes back under the same number.
      for (int y = 0; y < s.height; ++y) s.rows[p].push_back(uint32_t(random() % 48));
    }
    cases.push_back(s);
  }
  for (const RunSource& s : cases) DrawThroughEveryType(s);
}
