/*
 * Encodes small frames into run-length rows and checks the exact code bytes, the plane that each
 * alpha lands in, and that encoded frames draw the same as plain ones. A test usually fills a
 * frame with MakeFrame and runs Encode, then either reads codes back with Row or compares DrawOnto
 * results with DrawKeyed. The palettes, colour tables, minimum fill length and encoding switch are
 * global, so the fixture sets them before each test, and tests that change them rely on that
 * reset. Random pictures come from fixed seeds and repeat between runs.
 */
#include "frame/RunLengthEncode.h"

#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blit/BlendArithmetic.h"
#include "blit/BlitDispatch.h"
#include "blit/BlitTables.h"
#include "blit/Palette.h"
#include "blit/RunLength.h"
#include "frame/BitDepth.h"
#include "frame/Frame.h"
#include "frame/FrameProcessStep.h"

namespace {

// A game palette of random colours (entry 0 black), the default palette as its 15-bit inverse
// over entries 1 to 254, and the blitter's tables built from them; all emptied afterwards.
class RunLengthTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::mt19937 rng(7);
    CPalette& game = GetGamePalette();
    game.SetKind(CPalette::kColors);
    // Index 0 is what the encoder treats as transparent in 8-bit frames. It is kept out of the
    // inverse table below, so no opaque colour can convert to it and vanish.
    game.SetEntry(0, 0, 0, 0);
    for (int32_t i = 1; i < 256; ++i) game.SetEntry(i, uint8_t(rng()), uint8_t(rng()), uint8_t(rng()));
    GetDefaultPalette().BuildInverseTable(&game, CPalette::kInverse555, 1, 255);
    // The palettes must be filled before this point, since the blitter's tables are derived from
    // them.
    BuildBlitColorTables();
    BuildPaletteColorTables(game);
    // A run has to be longer than this to become a fill: nine equal pixels do, eight do not.
    SetMinimumFillLength(8);
    SetRunLengthEncodingEnabled(1);
  }
  void TearDown() override {
    // Several tests change the minimum, so it is put back here rather than at the end of each one,
    // where a failed ASSERT would skip it.
    SetMinimumFillLength(8);
    CPalette empty;
    BuildPaletteColorTables(empty);
    GetGamePalette().SetKind(CPalette::kEmpty);
    GetDefaultPalette().SetKind(CPalette::kEmpty);
  }
};

CFrame* MakeFrame(CFrame& frame, int32_t width, int32_t height, int32_t bits,
                  const std::vector<uint8_t>& bytes) {
  frame.Create(width, height, bits);
  // Copies no more than the plane holds, and a shorter list leaves the remaining pixels as Create
  // made them. Rows are taken to follow each other without padding. The frame is returned so that
  // callers can chain SetOffset.
  std::memcpy(frame.GetPixels(), bytes.data(), std::min<size_t>(bytes.size(), frame.GetPlaneDataSize(0)));
  return &frame;
}

// Runs one run-length step, with a depth step added on request, and returns the chain's answer.
// True does not prove that the frame was encoded: with encoding switched off, or with an empty
// frame, the chain also succeeds, so callers check the format as well.
bool Encode(CFrame& frame, int32_t targetDepth, bool withDepthStep = false, bool dither = false) {
  CFrameProcessStep chain;
  chain.SetTargetDepth(targetDepth);
  chain.AddStep(kFrameStepRunLength);
  if (withDepthStep) chain.InsertStep(new CBitDepthStep(dither, targetDepth));
  return chain.ApplyChain(&frame);
}

std::vector<uint8_t> Row(const CFrame& frame, int32_t plane, int32_t y) {
  CFrame& f = const_cast<CFrame&>(frame);
  RunPlane p = GetRunPlane(&f, plane);
  // A row has no end mark of its own. It stops where the next one starts, and the last row stops
  // at the end of the plane. Offsets count from the start of the plane, including its 4-byte size.
  const uint32_t end = y + 1 < f.GetHeight() ? p.rows[y + 1] : p.size;
  return std::vector<uint8_t>(p.data + p.rows[y], p.data + end);
}

// Takes ints so that code bytes such as 0x83 can be listed without a cast on each.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  return std::vector<uint8_t>(values.begin(), values.end());
}

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The destination's bytes after drawing source at (x, y) with "Transparent Mask" onto a
// patterned frame.
std::vector<uint8_t> DrawOnto(CFrame& source, int32_t depth, int32_t x, int32_t y,
                              const CRect* part = nullptr) {
  CFrame dest;
  // Smaller than many of the sources, which reach 140 pixels in width and may start at negative
  // positions, so clipping at the edges is exercised too.
  dest.Create(90, 40, depth);
  // The factor is odd, so the pattern runs through 256 different bytes before it repeats. Pixels
  // that should stay untouched thus have a recognisable background, and a shifted or stray write
  // shows up in the comparison.
  for (uint32_t i = 0; i < dest.GetPlaneDataSize(0); ++i) dest.GetPixels()[i] = uint8_t(i * 37 + 11);
  if (part != nullptr) {
    dest.BlitRectAt(&source, *part, x, y, GetTransparentMaskBlitType());
  } else {
    dest.BlitAt(&source, x, y, GetTransparentMaskBlitType());
  }
  return std::vector<uint8_t>(dest.GetPixels(), dest.GetPixels() + dest.GetPlaneDataSize(0));
}

// A plain 16-bit frame as the keyed 32-bit frame it stands for (value 0 transparent, everything
// else opaque): plain 16-bit frames draw onto 32 bits without their colour key.
void MakeKeyed32(CFrame& keyed, CFrame& plain) {
  keyed.Create(plain.GetWidth(), plain.GetHeight(), 32);
  keyed.SetOffset(plain.GetOffsetX(), plain.GetOffsetY());
  for (int32_t i = 0; i < plain.GetWidth() * plain.GetHeight(); ++i) {
    const uint8_t* from = plain.GetPixels() + size_t(i) * 2;
    const uint32_t value = PixelLoad16(from);
    // Zero stays zero in all four bytes and so transparent; other values get alpha 255.
    PixelStore32(keyed.GetPixels() + size_t(i) * 4, value == 0 ? 0 : Expand565To24(value) | 0xFF000000u);
  }
}

// What drawing the plain frame shows when its zero values are transparent.
std::vector<uint8_t> DrawKeyed(CFrame& plain, int32_t depth, int32_t x, int32_t y,
                               const CRect* part = nullptr) {
  // Depth 32 goes through MakeKeyed32, which reads two bytes per pixel, so the plain frame must be
  // 16-bit there. Other depths draw the frame directly.
  if (depth != 32) return DrawOnto(plain, depth, x, y, part);
  CFrame keyed;
  MakeKeyed32(keyed, plain);
  return DrawOnto(keyed, depth, x, y, part);
}

// Random rows of transparent gaps, runs of one value and noise.
std::vector<uint8_t> RandomRuns(std::mt19937& rng, size_t pixels, int32_t bytes, bool alphaNoise) {
  std::vector<uint8_t> out;
  while (out.size() < pixels * size_t(bytes)) {
    // Kind 0 is a transparent gap, 1 repeats one value and 2 draws a new value for each pixel.
    const int32_t kind = int32_t(rng() % 3);
    // About one run in four may reach 150 pixels, beyond what a single code can count; the rest
    // stay at 12 or fewer, close to the usual minimum fill.
    const int32_t length = 1 + int32_t(rng() % (rng() % 4 == 0 ? 150 : 12));
    uint8_t value[4] = {uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), uint8_t(rng())};
    for (int32_t i = 0; i < length; ++i) {
      if (kind == 2) {
        for (int32_t b = 0; b < bytes; ++b) value[b] = uint8_t(rng());
      }
      for (int32_t b = 0; b < bytes; ++b) out.push_back(kind == 0 ? 0 : value[b]);
      if (bytes == 4 && kind != 0 && !alphaNoise) out.back() = 255;
      // Keeps coloured 8- and 16-bit pixels from being zero by chance, which would turn them
      // transparent. For 16 bits the high byte is the one raised.
      if (bytes < 4 && kind != 0 && out.back() == 0) out.back() = 1;
    }
  }
  // The last run may overshoot, so it is cut. Runs also continue across row ends, which the
  // encoder must split because it codes each row separately.
  out.resize(pixels * size_t(bytes));
  return out;
}

}  // namespace

TEST_F(RunLengthTest, RowsBecomeSkipFillAndLiteralCodes) {
  // A code with bit 0x80 skips up to 127 pixels. With 0x40 it is followed by up to 63 literal
  // values, and with neither bit it repeats the one value after it up to 63 times. So 0x83, 0x09,
  // 5, 0x41, 7 means skip 3, nine times 5, then a single 7.
  struct Case {
    const char* name;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> codes;
  };
  const std::vector<uint8_t> nine5 = Bytes({5, 5, 5, 5, 5, 5, 5, 5, 5});
  const std::vector<uint8_t> eight5 = Bytes({5, 5, 5, 5, 5, 5, 5, 5});
  // Seventy different values exceed one literal code, so they split into 63 (0x40 + 63 = 0x7F) and
  // 7 (0x47).
  std::vector<uint8_t> distinct(70), distinctCodes = {0x7F};
  for (int32_t i = 0; i < 70; ++i) distinct[size_t(i)] = uint8_t(i + 1);
  distinctCodes.insert(distinctCodes.end(), distinct.begin(), distinct.begin() + 63);
  distinctCodes.push_back(0x47);
  distinctCodes.insert(distinctCodes.end(), distinct.begin() + 63, distinct.end());
  // Long stretches split at the code limits: 200 transparent pixels become 0xFF for 127 and 0xC9
  // for 73, and 100 equal ones become fills of 63 (0x3F) and 37 (0x25). A run that is too short
  // for a fill joins the literal next to it, as in 0x49 for eight 5s and a 7.
  const std::vector<Case> cases = {
      {"a fill longer than the minimum", Concat(Concat(Bytes({0, 0, 0}), nine5), Bytes({7})),
       Bytes({0x83, 0x09, 5, 0x41, 7})},
      {"a run of exactly the minimum stays literal", Concat(Concat(Bytes({0, 0, 0}), eight5), Bytes({7})),
       Concat(Concat(Bytes({0x83, 0x49}), eight5), Bytes({7}))},
      {"transparent beyond one skip code", std::vector<uint8_t>(200, 0), Bytes({0xFF, 0xC9})},
      {"fills of at most 63", std::vector<uint8_t>(100, 9), Bytes({0x3F, 9, 0x25, 9})},
      {"literals of at most 63", distinct, distinctCodes},
      {"a literal ends before a long run", Concat(Bytes({1, 2}), nine5), Bytes({0x42, 1, 2, 0x09, 5})},
      {"a short tail after a fill is literal", Concat(nine5, Bytes({5, 0, 3})),
       Bytes({0x0A, 5, 0x81, 0x41, 3})},
  };
  for (const Case& c : cases) {
    CFrame frame;
    // Two equal rows, so Row finds one end from the next row's offset and the other from the plane
    // size.
    MakeFrame(frame, int32_t(c.pixels.size()), 2, 8, Concat(c.pixels, c.pixels));
    ASSERT_TRUE(Encode(frame, 8)) << c.name;
    EXPECT_EQ(frame.GetFormat(), uint32_t(kFormat8 | kFormatRunLength5Level)) << c.name;
    EXPECT_EQ(Row(frame, 0, 0), c.codes) << c.name;
    EXPECT_EQ(Row(frame, 0, 1), c.codes) << c.name;
    RunPlane plane = GetRunPlane(&frame, 0);
    uint32_t size = 0;
    // The plane begins with its own total size in bytes, counting these four, which is why the
    // first row starts at offset 4.
    std::memcpy(&size, plane.data, 4);
    EXPECT_EQ(size, plane.size) << c.name;
    EXPECT_EQ(plane.rows[0], 4u) << c.name;
    EXPECT_EQ(plane.rows[1], 4u + c.codes.size()) << c.name;
  }
}

TEST_F(RunLengthTest, SixteenBitValuesAndTheSettings) {
  CFrame frame;
  // One transparent pixel and two of value 0x1234, stored low byte first.
  std::vector<uint8_t> pixels = {0, 0, 0x34, 0x12, 0x34, 0x12};
  MakeFrame(frame, 3, 1, 16, pixels);
  frame.SetOffset(-4, 9);
  const int32_t savedBefore = GetRunLengthMemorySaved();
  ASSERT_TRUE(Encode(frame, 16));
  EXPECT_EQ(frame.GetFormat(), uint32_t(kFormat16 | kFormatRunLengthTranslucent));
  EXPECT_EQ(Row(frame, 0, 0), Bytes({0x81, 0x42, 0x34, 0x12, 0x34, 0x12}));
  EXPECT_EQ(frame.GetOffsetX(), -4);
  EXPECT_EQ(frame.GetOffsetY(), 9);
  // The saving can be negative: 6 bytes of pixels became 10, made up of the 4-byte size, two codes
  // and two 16-bit values.
  EXPECT_EQ(GetRunLengthMemorySaved() - savedBefore, 6 - 10);

  EXPECT_FALSE(Encode(frame, 16));  // already encoded: left alone
  EXPECT_EQ(Row(frame, 0, 0), Bytes({0x81, 0x42, 0x34, 0x12, 0x34, 0x12}));

  CFrame other;
  MakeFrame(other, 3, 1, 16, pixels);
  // With a minimum of 1 the pair is now long enough for a fill, so 0x02 and a single value replace
  // 0x42 and two values.
  SetMinimumFillLength(1);
  ASSERT_TRUE(Encode(other, 16));
  EXPECT_EQ(Row(other, 0, 0), Bytes({0x81, 0x02, 0x34, 0x12}));

  CFrame plain;
  MakeFrame(plain, 3, 1, 16, pixels);
  // With the switch off the chain still reports success but leaves the frame plain. It is switched
  // on again right after the call so that later encodes work.
  SetRunLengthEncodingEnabled(0);
  EXPECT_TRUE(Encode(plain, 16));
  SetRunLengthEncodingEnabled(1);
  EXPECT_EQ(plain.GetFormat(), uint32_t(kFormat16));

  CFrame empty;
  EXPECT_TRUE(Encode(empty, 16));
  EXPECT_EQ(empty.GetPixels(), nullptr);
}

namespace {

// Which planes of a run-length frame cover pixel x of row 0 (by the blitter's own run walker).
std::string PlanesCovering(CFrame& frame, int32_t x) {
  // The digits appear in the order the planes are visited, so "43" means planes 4 and 3 both cover
  // the pixel and plane 0 does not.
  std::string planes;
  // Frames passed here are still 32-bit, so each stored value takes four bytes. A wrong unit would
  // make the walker read colour bytes as codes.
  const int32_t unit = 4;
  for (int32_t plane : {0, 4, 3, 2, 1}) {
    bool covered = false;
    ForEachRunInRow(GetRunPlane(&frame, plane), 0, unit, frame.GetWidth(),
                    [&](int32_t start, int32_t length) {
                      if (x >= start && x < start + length) covered = true;
                    });
    if (covered) planes += char('0' + plane);
  }
  return planes;
}

}  // namespace

TEST_F(RunLengthTest, ThirtyTwoBitFramesSplitByAlpha) {
  // The values sit on both sides of each limit, so a limit that is off by one changes at least one
  // expected plane.
  const std::vector<int> alphas = {255, 230, 229, 179, 178, 128, 127, 77, 76, 26, 25, 0, 251, 250, 6, 5};
  std::vector<uint8_t> pixels;
  for (int alpha : alphas) pixels.insert(pixels.end(), {10, 20, 30, uint8_t(alpha)});
  const int32_t width = int32_t(alphas.size());

  CFrame five;
  MakeFrame(five, width, 1, 32, pixels);
  ASSERT_TRUE(Encode(five, 8));
  EXPECT_EQ(five.GetFormat(), uint32_t(kFormat32 | kFormatRunLength5Level));
  // Alpha 230 and up goes to plane 0, 179 to 229 to plane 4, 128 to 178 to plane 3, 77 to 127 to
  // plane 2 and 26 to 76 to plane 1. From 25 down the pixel is dropped.
  const std::vector<std::string> fiveLevel = {"0", "0", "4", "4", "3", "3", "2", "2",
                                              "1", "1", "",  "",  "0", "0", "",  ""};
  for (int32_t x = 0; x < width; ++x)
    EXPECT_EQ(PlanesCovering(five, x), fiveLevel[size_t(x)]) << "alpha " << alphas[size_t(x)];

  CFrame translucent;
  MakeFrame(translucent, width, 1, 32, pixels);
  ASSERT_TRUE(Encode(translucent, 16));
  EXPECT_EQ(translucent.GetFormat(), uint32_t(kFormat32 | kFormatRunLengthTranslucent));
  for (int32_t x = 0; x < width; ++x) {
    const int alpha = alphas[size_t(x)];
    // The translucent form has just two limits. Above 250 a pixel counts as opaque, from 6 to 250
    // it is stored in planes 4 and 3 together, and at 5 or less it is dropped.
    const std::string expected = alpha > 250 ? "0" : alpha > 5 ? "43" : "";
    EXPECT_EQ(PlanesCovering(translucent, x), expected) << "alpha " << alpha;
  }
  EXPECT_EQ(translucent.GetPlane1(), nullptr);
  EXPECT_EQ(translucent.GetPlane2(), nullptr);

  CFrame faint;
  // The alphas 5, 0 and 4 are all too faint to keep. Plane 0 still exists and holds a skip of 3,
  // while the planes with nothing to draw are not allocated.
  MakeFrame(faint, 3, 1, 32, {1, 2, 3, 5, 1, 2, 3, 0, 9, 9, 9, 4});
  ASSERT_TRUE(Encode(faint, 16));
  EXPECT_EQ(Row(faint, 0, 0), Bytes({0x83}));
  for (uint8_t* plane : {faint.GetPlane1(), faint.GetPlane2(), faint.GetPlane3(), faint.GetPlane4()}) {
    EXPECT_EQ(plane, nullptr);
  }
}

TEST_F(RunLengthTest, FillsFollowTheTargetDepth) {
  // Two colours one 5-6-5 step apart in red only at the low bits, then one alpha step apart.
  std::vector<uint8_t> pixels;
  // Red alternates between 120 and 121, which both give 15 in five bits. Compared as 32-bit values
  // the pixels would differ and become ten literals.
  for (int32_t i = 0; i < 10; ++i) pixels.insert(pixels.end(), {40, 80, uint8_t(120 + (i & 1)), 255});
  CFrame frame;
  MakeFrame(frame, 10, 1, 32, pixels);
  ASSERT_TRUE(Encode(frame, 16));
  // One code and one 4-byte value: the frame keeps its 32-bit pixels, and the target depth just
  // decides which of them count as equal.
  ASSERT_EQ(Row(frame, 0, 0).size(), 5u);  // one fill: the 5-6-5 values are equal
  EXPECT_EQ(Row(frame, 0, 0)[0], 10);

  std::vector<uint8_t> soft;
  for (int32_t i = 0; i < 10; ++i)
    soft.insert(soft.end(), {40, 80, 120, uint8_t(i < 5 ? 100 : 101 + 8 * (i & 1))});
  CFrame translucent;
  MakeFrame(translucent, 10, 1, 32, soft);
  ASSERT_TRUE(Encode(translucent, 16));
  // Layer 4 splits where the top five bits of alpha change; layer 3 matches it code for code.
  const std::vector<uint8_t> layer4 = Row(translucent, 4, 0);
  EXPECT_EQ(layer4, Row(translucent, 3, 0));
  // The alphas run 100 five times, then 109, 101, 109, 101, 109. Divided by 8 they give 12 or 13,
  // so the longest equal run is five, below the minimum, and the row is one literal of ten 4-byte
  // values.
  EXPECT_EQ(layer4.size(), 1u + 4 * 10u);  // no fill: 100 and 101 share their top bits, 109 does not

  CFrame eight;
  MakeFrame(eight, 10, 1, 32, soft);
  ASSERT_TRUE(Encode(eight, 8));
  // At target 8 the differing alphas no longer break the run, and the fill keeps the first pixel's
  // value, alpha 100 included.
  EXPECT_EQ(Row(eight, 2, 0), Bytes({0x0A, 40, 80, 120, 100}));  // alpha 76 to 127: one fill by palette index
}

TEST_F(RunLengthTest, OtherTargetDepthsLeaveThirtyTwoBitFramesPlain) {
  for (int32_t target : {24, 32}) {
    CFrame frame;
    MakeFrame(frame, 2, 1, 32, {1, 2, 3, 255, 4, 5, 6, 100});
    EXPECT_FALSE(Encode(frame, target)) << target;
    EXPECT_EQ(frame.GetFormat(), uint32_t(kFormat32)) << target;
    CFrame rgb;
    MakeFrame(rgb, 2, 1, 24, {1, 2, 3, 4, 5, 6});
    EXPECT_FALSE(Encode(rgb, target)) << target;
    EXPECT_EQ(rgb.GetFormat(), uint32_t(kFormat24)) << target;
  }
  CFrame rgb;
  MakeFrame(rgb, 2, 1, 24, {1, 2, 3, 4, 5, 6});
  // With a depth step in the chain, the 24-bit frame that stayed plain above is encoded and ends
  // up at 16 bits.
  EXPECT_TRUE(Encode(rgb, 16, true));
  EXPECT_EQ(rgb.GetFormat(), uint32_t(kFormat16 | kFormatRunLengthTranslucent));
}

TEST_F(RunLengthTest, EncodedFramesDrawLikeTheirPlainSources) {
  std::mt19937 rng(12345);
  // One pixel, a part that may reach past the right or bottom of the source, and one that starts
  // before its left and top edges.
  const CRect parts[] = {{0, 0, 1, 1}, {3, 1, 50, 9}, {-8, -3, 30, 5}};
  for (int32_t trial = 0; trial < 40; ++trial) {
    const int32_t width = 1 + int32_t(rng() % 140), height = 1 + int32_t(rng() % 9);
    // From 0 to 100, so fills range from very frequent to rare. The setting may change the codes
    // but never the picture.
    const uint32_t minimum = std::vector<uint32_t>{0, 1, 3, 8, 100}[rng() % 5];
    SetMinimumFillLength(minimum);
    const int32_t x = int32_t(rng() % 60) - 20, y = int32_t(rng() % 40) - 5;
    for (int32_t bits : {8, 16}) {
      const std::vector<uint8_t> pixels = RandomRuns(rng, size_t(width) * size_t(height), bits / 8, false);
      CFrame plain, encoded;
      // Both frames get the same offset, so a draw that ignored it in the encoded form would land
      // elsewhere and differ.
      MakeFrame(plain, width, height, bits, pixels)->SetOffset(-3, 2);
      MakeFrame(encoded, width, height, bits, pixels)->SetOffset(-3, 2);
      ASSERT_TRUE(Encode(encoded, bits));
      // Each depth is drawn onto itself and onto one deeper target: 8 onto 8 and 16, 16 onto 16
      // and 32.
      for (int32_t depth : {bits, bits == 8 ? 16 : 32}) {
        const std::string label = "trial " + std::to_string(trial) + " " + std::to_string(bits) + " onto " +
                                  std::to_string(depth) + " minimum fill " + std::to_string(minimum);
        EXPECT_EQ(DrawOnto(encoded, depth, x, y), DrawKeyed(plain, depth, x, y)) << label;
        for (const CRect& part : parts) {
          EXPECT_EQ(DrawOnto(encoded, depth, x, y, &part), DrawKeyed(plain, depth, x, y, &part)) << label;
        }
      }
    }
    // 32-bit pictures: the five-level form at 8 bits against the plain 8-bit conversion (alpha 25
    // and below dropped), the translucent form at 16 bits against the plain 16-bit conversion.
    std::vector<uint8_t> pixels = RandomRuns(rng, size_t(width) * size_t(height), 4, true);
    for (int32_t target : {8, 16}) {
      std::vector<uint8_t> reference = pixels;
      for (size_t i = 0; i < reference.size(); i += 4) {
        // A plain 16-bit frame has no alpha to compare with, so alpha is forced to 0 or 255 here:
        // 127 becomes 0 and 128 becomes 255. Translucent runs have a test of their own.
        if (target == 16) reference[i + 3] = reference[i + 3] > 127 ? 255 : 0;
        const bool dropped = target == 8 ? reference[i + 3] <= 25 : reference[i + 3] == 0;
        // Black is the colour key of plain 16-bit frames; runs draw it.
        if (!dropped && target == 16 && PackColor565(reference[i + 2], reference[i + 1], reference[i]) == 0) {
          // Index i is blue. 8 is the smallest amount that survives the cut to five bits, so the
          // pixel becomes nearly black but no longer zero.
          reference[i] = 8;
        }
        // Dropped pixels lose their colour as well as their alpha, so both frames start from
        // identical bytes.
        if (dropped) std::fill(reference.begin() + i, reference.begin() + i + 4, 0);
      }
      CFrame plain, encoded;
      MakeFrame(plain, width, height, 32, reference);
      MakeFrame(encoded, width, height, 32, reference);
      CBitDepthStep(false, target).Apply(&plain, CRect{});
      // The plain conversion ignores alpha: dropped pixels become the colour key.
      for (size_t i = 0; i < reference.size() / 4; ++i) {
        // Needed at 8 bits only: black may map to a palette index other than 0, since entry 0 is
        // not in the inverse table. At 16 bits a dropped pixel is already zero after packing.
        if (reference[i * 4 + 3] == 0 && target == 8) plain.GetPixels()[i] = 0;
      }
      ASSERT_TRUE(Encode(encoded, target, true));
      ASSERT_EQ(encoded.GetBitsPerPixel(), target);
      const std::string label = "trial " + std::to_string(trial) + " 32 at " + std::to_string(target);
      for (int32_t depth : {16, 32}) {
        if (target == 8 && depth == 32) continue;  // the five-level form draws onto 8 and 16 bits
        EXPECT_EQ(DrawOnto(encoded, depth, x, y), DrawKeyed(plain, depth, x, y))
            << label << " onto " << depth;
      }
    }
  }
}

TEST_F(RunLengthTest, TranslucentRunsBlendLikeThePlainPicture) {
  std::mt19937 rng(99);
  const int32_t width = 120, height = 6;
  // Alpha is left random here, so the draw really blends and the two results can match only
  // approximately.
  const std::vector<uint8_t> pixels = RandomRuns(rng, size_t(width) * size_t(height), 4, true);
  CFrame plain, encoded;
  MakeFrame(plain, width, height, 32, pixels);
  MakeFrame(encoded, width, height, 32, pixels);
  ASSERT_TRUE(Encode(encoded, 16, true));
  // Onto 32 bits translucent runs store their colour and alpha for a later composition instead
  // of blending, so the 16-bit draw is the one to compare.
  const std::vector<uint8_t> want = DrawOnto(plain, 16, 3, 2), got = DrawOnto(encoded, 16, 3, 2);
  ASSERT_EQ(want.size(), got.size());
  // Holds the largest difference in a single colour channel over the whole destination, so one
  // badly wrong pixel cannot hide in an average.
  int32_t worst = 0;
  for (size_t i = 0; i < want.size(); i += 2) {
    // Both values are widened to 8 bits per channel first. One step of red or blue then counts as
    // about 8 and one of green as about 4, which puts the limit of 12 in proportion.
    const uint32_t a = Expand565To24(PixelLoad16(&want[i])), b = Expand565To24(PixelLoad16(&got[i]));
    for (int32_t shift = 0; shift < 24; shift += 8) {
      worst = std::max(worst, std::abs(int32_t((a >> shift) & 255) - int32_t((b >> shift) & 255)));
    }
  }
  // 5-6-5 steps of the source, and alphas that a fill shares by their top five bits.
  EXPECT_LE(worst, 12);
}

TEST_F(RunLengthTest, DitheringChainsSpreadAFlatColourOverNeighbouringValues) {
  // Counts the different values stored in plane 0 by walking its codes directly; bytes is the size
  // of one stored value, 1 or 2.
  auto distinct = [](CFrame& frame, int32_t bytes) {
    std::set<uint32_t> values;
    RunPlane plane = GetRunPlane(&frame, 0);
    // The rows follow one another, each code followed by its values.
    const uint8_t* p = plane.data + 4;
    const uint8_t* end = plane.data + plane.size;
    while (p < end) {
      const uint8_t code = *p++;
      // A skip has no values after it, so the next byte is already a code.
      if (code & 0x80) continue;
      // A literal is followed by as many values as it counts, a fill by a single one. Stepping by
      // the fill's count would lose the place in the stream.
      const int32_t count = (code & 0x40) ? (code & 0x3F) : 1;
      for (int32_t i = 0; i < count; ++i, p += bytes) values.insert(bytes == 1 ? *p : PixelLoad16(p));
    }
    return values.size();
  };
  for (int32_t target : {8, 16}) {
    for (bool dither : {false, true}) {
      CFrame frame;
      std::vector<uint8_t> flat;
      // One opaque colour throughout, so more than one stored value can come only from dithering.
      for (int32_t i = 0; i < 24 * 8; ++i) flat.insert(flat.end(), {100, 130, 150, 255});
      MakeFrame(frame, 24, 8, 32, flat);
      // Dithering has to show in the encoded values themselves. Without it the whole frame must
      // come down to exactly one value at either depth.
      ASSERT_TRUE(Encode(frame, target, true, dither));
      const size_t values = distinct(frame, target / 8);
      if (dither) {
        EXPECT_GT(values, 1u) << target;
      } else {
        EXPECT_EQ(values, 1u) << target;
      }
    }
  }
}

// The step's mode decides a 24- or 32-bit frame's form wherever the blitter draws that form at
// the target depth (with the depth step after it); elsewhere the form the blitter draws there
// is taken, and at 24 and 32 bits the frame stays plain.
TEST_F(RunLengthTest, TheStepsModeChoosesTheFormWhereItCanBeDrawn) {
  const uint32_t kFive = kFormatRunLength5Level, kTranslucent = kFormatRunLengthTranslucent;
  struct Case {
    int32_t bits, mode, target;
    uint32_t format;  // after the depth step; 0: left plain at the source depth
  };
  // In the rows with a target of 8 or 16, both modes lead to the same form: five-level at 8 bits,
  // translucent at 16.
  const Case cases[] = {
      {32, 0, 8, kFormat8 | kFive},
      {32, 1, 8, kFormat8 | kFive},
      {24, 0, 8, kFormat8 | kFive},
      {24, 1, 8, kFormat8 | kFive},
      {32, 0, 16, kFormat16 | kTranslucent},
      {32, 1, 16, kFormat16 | kTranslucent},
      {24, 0, 16, kFormat16 | kTranslucent},
      {24, 1, 16, kFormat16 | kTranslucent},
      {32, 0, 24, 0},
      {32, 1, 24, 0},
      {32, 0, 32, 0},
      {32, 1, 32, 0},
      {24, 1, 24, 0},
  };
  for (const Case& c : cases) {
    CFrame frame;
    if (c.bits == 32) {
      // One opaque, one half-transparent and one empty pixel, so the alpha-dependent paths are
      // taken. The 24-bit frame below has no alpha and ends in a black pixel.
      MakeFrame(frame, 3, 1, 32, {1, 2, 3, 255, 4, 5, 6, 100, 0, 0, 0, 0});
    } else {
      MakeFrame(frame, 3, 1, 24, {1, 2, 3, 4, 5, 6, 0, 0, 0});
    }
    CFrameProcessStep chain;
    chain.SetTargetDepth(c.target);
    // The step is built by hand because Encode adds it by kind and offers no way to pass a mode.
    ASSERT_TRUE(chain.InsertStep(new CRunLengthEncodeStep(c.mode)));
    // A depth step is added only where the depth has to change.
    if (c.target != c.bits) {
      ASSERT_TRUE(chain.InsertStep(new CBitDepthStep(false, c.target)));
    }
    // The answer is not checked, because the table also holds targets that leave the frame plain;
    // the format decides.
    chain.ApplyChain(&frame);
    // A plain 32-bit frame with translucent pixels keeps its depth at target 24 too.
    const uint32_t expected = c.format != 0 ? c.format : FormatDepthBits(c.bits);
    // The masks keep just the depth and the run-length kind, so other format bits cannot fail the
    // comparison.
    EXPECT_EQ(frame.GetFormat() & (kFormatDepthMask | kFormatKindMask), expected)
        << c.bits << " bits, mode " << c.mode << ", target " << c.target;
  }
}
