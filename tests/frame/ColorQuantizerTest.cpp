/*
 * Checks the chain from counted colours to a palette and on to dithered indices. Pixels are
 * counted in a histogram of 64 x 64 x 64 cells, QuantizeHistogram cuts the occupied cells into
 * boxes and gives one mean colour per box, and CPalette places those colours between black and
 * white. The error diffusion is compared with a plain full-image version written here. Colour
 * bytes run blue, green, red in the histogram and quantiser, but red, green, blue in the palette
 * and dither calls, so the tests swap them where the two meet.
 */
#include "blit/ColorQuantizer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "blit/Palette.h"
#include "frame/Frame.h"

namespace {

using Rgb = std::array<uint8_t, 3>;  // bytes 0, 1, 2: blue, green, red

std::vector<Rgb> Quantize(const CColorHistogram& histogram, int32_t wanted) {
  // The buffer has room for one colour more than wanted and is filled with a marker, so a write
  // past the last colour found shows up. found starts at -1 to prove that the call sets it, even
  // to 0.
  std::vector<uint8_t> out(size_t(std::max(wanted, 0)) * 3 + 3, 0xEE);
  int32_t found = -1;
  EXPECT_EQ(QuantizeHistogram(histogram, wanted, out.data(), found), 0);
  EXPECT_GE(found, 0);
  EXPECT_LE(found, std::max(wanted, 0));
  EXPECT_EQ(out[size_t(found) * 3], 0xEE) << "written past the colours found";
  std::vector<Rgb> colours;
  for (int32_t i = 0; i < found; ++i) colours.push_back({out[3 * i], out[3 * i + 1], out[3 * i + 2]});
  return colours;
}

// Cells given by their 6-bit coordinates on axes 0, 1, 2.
void AddCell(CColorHistogram& histogram, int a0, int a1, int a2, int count = 1) {
  // A cell covers four neighbouring byte values, so coordinate 63 stands for 252 to 255 and is
  // added as 252.
  for (int i = 0; i < count; ++i) histogram.AddColor(uint8_t(a0 * 4), uint8_t(a1 * 4), uint8_t(a2 * 4));
}

}  // namespace

TEST(ColorHistogram, CountsCellsOfFramePixels) {
  CColorHistogram histogram;
  // Each byte loses its two lowest bits and axis 0 weighs most: 255 becomes 63 and counts 4096
  // cells a step, 7 becomes 1 and counts 64.
  EXPECT_EQ(CColorHistogram::CellIndex(255, 0, 0), 63u * 4096);
  EXPECT_EQ(CColorHistogram::CellIndex(0, 7, 0), 64u);
  EXPECT_EQ(CColorHistogram::CellIndex(0, 0, 255), 63u);
  // AddColor returns the cell's count after adding.
  EXPECT_EQ(histogram.AddColor(1, 2, 3), 1u);
  EXPECT_EQ(histogram.AddColor(3, 1, 0), 2u);  // the same 6-bit cell
  histogram.Clear();
  EXPECT_EQ(histogram.GetCount(0), 0u);

  for (int bits : {24, 32}) {
    SCOPED_TRACE(bits);
    CFrame frame;
    ASSERT_TRUE(frame.Create(3, 2, bits));
    uint8_t* p = frame.GetPixels();
    const int bytes = bits / 8;
    for (int i = 0; i < 6; ++i) {
      p[i * bytes] = 200;  // blue
      p[i * bytes + 1] = uint8_t(i < 4 ? 100 : 20);
      p[i * bytes + 2] = 8;  // red
      // The fourth byte differs from pixel to pixel, yet the counts below stay at 4 and 2: it must
      // not enter the cell.
      if (bytes == 4) p[i * bytes + 3] = uint8_t(i * 40);
    }
    histogram.Clear();
    histogram.AddFramePixels(frame);
    EXPECT_EQ(histogram.GetCount(CColorHistogram::CellIndex(200, 100, 8)), 4u);
    EXPECT_EQ(histogram.GetCount(CColorHistogram::CellIndex(200, 20, 8)), 2u);
  }

  CFrame other;
  ASSERT_TRUE(other.Create(4, 4, 16));
  other.FillBytes(0x55);
  histogram.Clear();
  histogram.AddFramePixels(other);
  // Asking for one colour is enough to show that the histogram is empty, as a single counted pixel
  // would give one.
  int32_t found = -1;
  uint8_t out[3];
  EXPECT_EQ(QuantizeHistogram(histogram, 1, out, found), 0);
  EXPECT_EQ(found, 0) << "a 16-bit frame adds nothing";
}

TEST(ColorQuantizer, EmptyHistogramOrNoWantedColoursGiveNothing) {
  CColorHistogram histogram;
  EXPECT_TRUE(Quantize(histogram, 254).empty());
  AddCell(histogram, 1, 2, 3);
  EXPECT_TRUE(Quantize(histogram, 0).empty());
  EXPECT_TRUE(Quantize(histogram, -5).empty());
}

TEST(ColorQuantizer, OneCellGivesItsColourTimesFour) {
  CColorHistogram histogram;
  AddCell(histogram, 5, 40, 63, 17);
  EXPECT_EQ(Quantize(histogram, 254), (std::vector<Rgb>{{20, 160, 252}}));
}

TEST(ColorQuantizer, EveryCellGetsItsOwnBoxWhenEnoughAreWanted) {
  CColorHistogram histogram;
  std::mt19937 random(7);
  std::set<Rgb> cells;
  while (cells.size() < 60) {
    const Rgb cell{uint8_t(random() % 64), uint8_t(random() % 64), uint8_t(random() % 64)};
    // Only a new cell is added, so the loop ends with exactly 60 occupied cells. Their counts vary
    // from 1 to 5, which must not shift a colour that has a box to itself.
    if (cells.insert(cell).second) AddCell(histogram, cell[0], cell[1], cell[2], int(random() % 5) + 1);
  }
  std::set<Rgb> expected;
  for (const Rgb& c : cells) expected.insert({uint8_t(c[0] * 4), uint8_t(c[1] * 4), uint8_t(c[2] * 4)});
  // With 254 wanted the cutting has to stop at 60, since a box of one cell cannot be split.
  for (int32_t wanted : {60, 254}) {
    const std::vector<Rgb> colours = Quantize(histogram, wanted);
    EXPECT_EQ(colours.size(), 60u) << wanted;
    EXPECT_EQ(std::set<Rgb>(colours.begin(), colours.end()), expected) << wanted;
  }
}

TEST(ColorQuantizer, SplitsTheBoxOfLargestVarianceFirst) {
  // Blue cells 0 and 1 lie close together, 40 and 60 far apart: the first cut parts the pairs,
  // the second the far pair. Colours come in the order the boxes were made.
  CColorHistogram histogram;
  for (int a0 : {0, 1, 40, 60}) AddCell(histogram, a0, 0, 0);
  // The means are taken in cells and then multiplied by 4: cells 0 and 1 give 0.5 * 4 = 2, cells
  // 40 and 60 give 50 * 4 = 200.
  EXPECT_EQ(Quantize(histogram, 2), (std::vector<Rgb>{{2, 0, 0}, {200, 0, 0}}));
  EXPECT_EQ(Quantize(histogram, 3), (std::vector<Rgb>{{2, 0, 0}, {160, 0, 0}, {240, 0, 0}}));
}

TEST(ColorQuantizer, BoxesOfEqualVarianceSplitInHeapOrder) {
  // Four pairs of neighbouring blue cells: the halves {0,1,20,21} and {40,41,60,61} tie, so the
  // first made is split first; then all pairs tie at variance 0 and the heap's order decides
  // which pair splits next: {40,41}, then {60,61}.
  CColorHistogram histogram;
  for (int a0 : {0, 1, 20, 21, 40, 41, 60, 61}) AddCell(histogram, a0, 0, 0);
  auto blues = [&](int32_t wanted) {
    std::vector<int> out;
    for (const Rgb& c : Quantize(histogram, wanted)) out.push_back(c[0]);
    return out;
  };
  // When a box is split, its lower half keeps its place and the upper half goes to the end. {0, 1}
  // and {40, 41} stay in places 0 and 1, while {20, 21} and {60, 61} follow as 82 and 242. The
  // fifth colour then turns 162 into 160 and appends 164.
  EXPECT_EQ(blues(4), (std::vector<int>{2, 162, 82, 242}));
  EXPECT_EQ(blues(5), (std::vector<int>{2, 160, 82, 242, 164}));
  EXPECT_EQ(blues(6), (std::vector<int>{2, 160, 82, 240, 164, 244}));
}

TEST(ColorQuantizer, EqualCostsCutTheLowerAxis) {
  // A square on axes 1 and 2: both cuts cost the same, so axis 1 is cut.
  CColorHistogram histogram;
  for (int a1 : {0, 10}) {
    for (int a2 : {0, 10}) AddCell(histogram, 30, a1, a2);
  }
  // Axis 2 stays whole in both boxes, so its mean is 5 * 4 = 20, while axis 1 comes out as 0 and
  // 40.
  EXPECT_EQ(Quantize(histogram, 2), (std::vector<Rgb>{{120, 0, 20}, {120, 40, 20}}));
}

TEST(ColorQuantizer, SumsOverMillionsOfPixelsDoNotWrap) {
  // Sums of squares here pass 2^32; the close pair must still share a box.
  CColorHistogram histogram;
  // A single cell already adds at least 2 * 63 * 63 * 2000000, about 1.6e10, against 2^32 at about
  // 4.3e9.
  for (int a0 : {0, 1, 63}) AddCell(histogram, a0, 63, 63, 2000000);
  EXPECT_EQ(Quantize(histogram, 2), (std::vector<Rgb>{{2, 252, 252}, {252, 252, 252}}));
}

TEST(PaletteFromHistogram, KeepsBlackAndWhiteAroundExactColours) {
  // All values are multiples of 4, so each equals its cell's colour and must come back without
  // loss.
  const std::vector<Rgb> wanted = {{8, 100, 200}, {0, 0, 252}, {44, 44, 44}, {200, 12, 96}, {252, 248, 0}};
  CColorHistogram histogram;
  for (size_t i = 0; i < wanted.size(); ++i) {
    for (size_t n = 0; n <= i; ++n) histogram.AddColor(wanted[i][0], wanted[i][1], wanted[i][2]);
  }
  CPalette palette;
  // Set to another kind first, to show that building turns the palette into one of plain colours.
  palette.SetKind(CPalette::kRemap);
  // Starts at entry 1 and asks for 254 colours, which leaves entries 0 and 255 to black and white.
  palette.BuildFromHistogram(histogram, 1, 254);
  ASSERT_EQ(palette.GetKind(), CPalette::kColors);
  uint8_t r, g, b;
  palette.GetEntry(0, r, g, b);
  EXPECT_EQ(Rgb({b, g, r}), Rgb({0, 0, 0}));
  palette.GetEntry(255, r, g, b);
  EXPECT_EQ(Rgb({b, g, r}), Rgb({255, 255, 255}));
  std::set<Rgb> entries;
  for (int i = 1; i <= int(wanted.size()); ++i) {
    palette.GetEntry(i, r, g, b);
    entries.insert({b, g, r});
  }
  EXPECT_EQ(entries, std::set<Rgb>(wanted.begin(), wanted.end()));
  for (const Rgb& c : wanted) {
    const uint8_t index = palette.FindColor(c[2], c[1], c[0], 1, 255);
    palette.GetEntry(index, r, g, b);
    EXPECT_EQ(Rgb({b, g, r}), c) << "exact colour lost";
  }
  for (int i = int(wanted.size()) + 1; i < 255; ++i) {
    palette.GetEntry(i, r, g, b);
    EXPECT_EQ(r | g | b, 0) << "entry " << i << " of fewer colours than wanted";
  }
}

TEST(PaletteFromHistogram, ManyColoursFillOnlyTheRangeAsked) {
  CColorHistogram histogram;
  // Cell coordinates run from 1 to 62, so no box can average to black and a black entry can only
  // mean an unfilled one. The first two coordinates alone give far more than 254 different cells.
  for (int i = 0; i < 4096; ++i) AddCell(histogram, 1 + i % 62, 1 + (i / 62) % 62, 1 + (i * 7) % 62);
  CPalette palette;
  palette.BuildFromHistogram(histogram, 1, 254);
  uint8_t r, g, b;
  palette.GetEntry(0, r, g, b);
  EXPECT_EQ(r | g | b, 0);
  palette.GetEntry(255, r, g, b);
  EXPECT_EQ(r & g & b, 255);
  for (int i = 1; i < 255; ++i) {
    palette.GetEntry(i, r, g, b);
    EXPECT_NE(r | g | b, 0) << "entry " << i << " left unfilled";
  }

  // A range running past the table's end is cut at entry 255.
  palette.BuildFromHistogram(histogram, 200, 254);
  for (int i = 0; i < 200; ++i) {
    palette.GetEntry(i, r, g, b);
    EXPECT_EQ(r | g | b, 0) << i;
  }
  palette.GetEntry(255, r, g, b);
  // Entry 255 now holds a fitted colour, at most 62 * 4 = 248 per byte, in place of white.
  EXPECT_NE(Rgb({b, g, r}), Rgb({255, 255, 255}));
  // Entry 256 does not exist, so the result must be just the black table with white at the end,
  // built by hand below.
  palette.BuildFromHistogram(histogram, 256, 10);
  CPalette blank;
  blank.SetKind(CPalette::kColors);
  std::memset(blank.GetData(), 0, 768);
  blank.SetEntry(255, 255, 255, 255);
  EXPECT_FALSE(palette.Differs(blank)) << "a start past the table writes no colour";
}

namespace {

// Full-image Floyd-Steinberg with an error per pixel number: the shares that the ring wraps
// into the next row's first pixel land there here too.
std::vector<uint8_t> ReferenceDither(const std::vector<float>& rgb, uint32_t width, float radius,
                                     CPalette& entries, CPalette& search) {
  const size_t pixels = rgb.size() / 3;
  // The last pixel still spreads to the row below it, up to index pixels + width, so the array
  // runs past the image.
  std::vector<float> error((pixels + width + 2) * 3, 0.0f);
  std::vector<uint8_t> out;
  auto choose = [&](const float c[3], float chosen[3]) {
    uint8_t level[3];
    for (int k = 0; k < 3; ++k) level[k] = uint8_t(std::clamp<long>(std::lrint(c[k] * 255.0f), 0, 255));
    // One palette is searched for the index and the other supplies the colour whose error is
    // spread; they may differ.
    const uint8_t index = search.FindColor(level[0], level[1], level[2], 1, 256);
    uint8_t r, g, b;
    entries.GetEntry(index, r, g, b);
    chosen[0] = float(r) * 0.003921569f;
    chosen[1] = float(g) * 0.003921569f;
    chosen[2] = float(b) * 0.003921569f;
    return index;
  };
  for (size_t i = 0; i < pixels; ++i) {
    const float* input = &rgb[i * 3];
    float corrected[3], chosen[3];
    // The stored error is chosen less corrected, so it is subtracted: a pixel that came out too
    // dark brightens its neighbours.
    for (int k = 0; k < 3; ++k) corrected[k] = std::clamp(input[k] - error[i * 3 + k], 0.0f, 1.0f);
    uint8_t index = choose(corrected, chosen);
    float distance = 0.0f;
    // The distance is measured from the pixel's own input, not the corrected value. Beyond the
    // radius the choice is made anew from the input, and the error carried to this pixel is
    // dropped.
    for (int k = 0; k < 3; ++k) distance += (input[k] - chosen[k]) * (input[k] - chosen[k]);
    if (distance > radius * radius) {
      std::copy(input, input + 3, corrected);
      index = choose(corrected, chosen);
    }
    out.push_back(index);
    const size_t x = i % width;
    auto spread = [&](size_t to, float share) {
      for (int k = 0; k < 3; ++k) error[to * 3 + k] += share * (chosen[k] - corrected[k]);
    };
    // The four shares are 7, 3, 5 and 1 sixteenths and add up to 1. The two guarded ones are lost
    // at the left and right edge.
    spread(i + 1, 0.4375f);
    if (x > 0) spread(i + width - 1, 0.1875f);
    spread(i + width, 0.3125f);
    if (x + 1 < width) spread(i + width + 1, 0.0625f);
  }
  return out;
}

void FillLevelsPalette(CPalette& palette) {
  palette.SetKind(CPalette::kColors);
  std::memset(palette.GetData(), 0, 768);
  const uint8_t levels[] = {0, 90, 170, 255};
  // Entries 1 to 64 hold each mix of four levels, red changing fastest: i = 27 gives entry 28 with
  // red 255, green 170 and blue 90. The others stay black.
  for (int i = 0; i < 64; ++i) palette.SetEntry(1 + i, levels[i & 3], levels[(i >> 2) & 3], levels[i >> 4]);
}

}  // namespace

TEST(ErrorDiffusionDither, MatchesFullImageDiffusion) {
  CPalette palette;
  FillLevelsPalette(palette);
  std::mt19937 random(11);
  // Reaches a little below 0 and above 1, so the clamping is compared too.
  std::uniform_real_distribution<float> unit(-0.05f, 1.05f);
  struct Case {
    uint32_t width, height;
    float radius;
  };
  for (const Case& c :
       {Case{1, 9, 0.5f}, Case{2, 5, 0.5f}, Case{7, 6, 0.5f}, Case{7, 6, 100.8f}, Case{16, 3, 0.1f}}) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " radius " << c.radius);
    std::vector<float> rgb(size_t(c.width) * c.height * 3);
    for (float& v : rgb) v = unit(random);
    CErrorDiffusionDither dither(c.width, c.radius, &palette, &palette);
    std::vector<uint8_t> got;
    for (size_t i = 0; i < rgb.size(); i += 3)
      got.push_back(dither.DitherToIndex(rgb[i], rgb[i + 1], rgb[i + 2]));
    EXPECT_EQ(got, ReferenceDither(rgb, c.width, c.radius, palette, palette));
  }
}

TEST(ErrorDiffusionDither, FarChoiceIsRequantisedFromThePixelsOwnColour) {
  CPalette palette;
  palette.SetKind(CPalette::kColors);
  std::memset(palette.GetData(), 0, 768);
  // All entries but this one are black, so index 1 means black and 2 means white.
  palette.SetEntry(2, 255, 255, 255);
  for (float radius : {0.5f, 10.0f}) {
    SCOPED_TRACE(radius);
    CErrorDiffusionDither dither(3, radius, &palette, &palette);
    EXPECT_EQ(dither.DitherToIndex(0.45f, 0.45f, 0.45f), 1);
    // The carried error lifts 0.35 over half way: white, which lies far from 0.35.
    EXPECT_EQ(dither.DitherToIndex(0.35f, 0.35f, 0.35f), radius < 1.0f ? 1 : 2);
    float r = 0.5f, g = 0.5f, b = 0.5f;
    dither.BeginPixel(r, g, b);
    // Radius 0.5 chose black from 0.35, so 0.153 is added and 0.653 expected; radius 10 kept white
    // from 0.547, so 0.198 is taken off, leaving about 0.302.
    const float carried = radius < 1.0f ? 0.5f - 0.4375f * (0.0f - 0.35f)
                                        : 0.5f - 0.4375f * (1.0f - (0.35f - 0.4375f * (0.0f - 0.45f)));
    EXPECT_FLOAT_EQ(r, std::clamp(carried, 0.0f, 1.0f));
  }
}

TEST(ErrorDiffusionDither, OwnQuantisationKeepsTheMeanAndNoPalettesAnswerZero) {
  const uint32_t width = 64, height = 8;
  CErrorDiffusionDither dither(width, 0.5f, nullptr, nullptr);
  double sum = 0.0;
  std::set<float> levels;
  for (uint32_t i = 0; i < width * height; ++i) {
    float r = 0.43f, g = 0.43f, b = 0.43f;
    dither.BeginPixel(r, g, b);
    // The order of calls for a caller with its own quantiser: BeginPixel applies the carried
    // error, then quantise and call DiffuseError, and quantise again for as long as it returns
    // true.
    do {
      r = float(int(r * 31.0f)) * 0.032258064f;
      g = float(int(g * 31.0f)) * 0.032258064f;
      b = float(int(b * 31.0f)) * 0.032258064f;
    } while (dither.DiffuseError(r, g, b));
    sum += g;
    levels.insert(g);
  }
  // 0.43 * 31 = 13.33, so the output may only mix 13 / 31 = 0.419 and 14 / 31 = 0.452, in such
  // shares that the mean stays at 0.43.
  EXPECT_EQ(levels.size(), 2u) << "two neighbouring levels";
  EXPECT_NEAR(sum / (width * height), 0.43, 0.002);

  // A width of 0 must also be accepted.
  CErrorDiffusionDither bare(0, 0.5f, nullptr, nullptr);
  EXPECT_EQ(bare.DitherToIndex(0.2f, 0.9f, 0.4f), 0);
  EXPECT_EQ(bare.DitherToIndex(0.7f, 0.1f, 1.0f), 0);
}

TEST(MoveArrayElement, MovesOneElementAndShiftsTheRest) {
  struct Case {
    // The destination comes before the source, as in the call: to 1, from 3 lifts out the 3 and
    // moves 1 and 2 up one place.
    uint32_t to, from;
    std::vector<uint32_t> expected;
  };
  const Case cases[] = {
      {3, 3, {0, 1, 2, 3, 4}}, {4, 0, {1, 2, 3, 4, 0}}, {0, 4, {4, 0, 1, 2, 3}},
      {3, 1, {0, 2, 3, 1, 4}}, {1, 3, {0, 3, 1, 2, 4}},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> values = {0, 1, 2, 3, 4};
    MoveArrayElement(values.data(), sizeof(uint32_t), c.to, c.from);
    EXPECT_EQ(values, c.expected) << "to " << c.to << " from " << c.from;
  }
  // A size that is no machine word shows that elements move as blocks of bytes.
  char text[] = "abcdefghi";  // elements of three bytes
  MoveArrayElement(text, 3, 0, 2);
  EXPECT_STREQ(text, "ghiabcdef");
}
