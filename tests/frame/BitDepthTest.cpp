/*
 * Converts frames between pixel depths and checks the pixels, offsets and format flags that come
 * out, for plain frames first and run-length frames after. Plain cases fill a frame with a
 * repeating byte pattern and apply a single depth step. Run-length cases compare the control bytes
 * of the layers before and after, then blit the result. The last test feeds random bytes to the
 * layer converter and the blitter to check that sizes and row offsets stay within bounds. The
 * palettes are shared globals that the fixture fills before each test and empties after it.
 */
#include "frame/BitDepth.h"

#include <cstring>
#include <random>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "blit/BlendArithmetic.h"
#include "blit/BlitDispatch.h"
#include "blit/BlitTables.h"
#include "blit/Palette.h"
#include "blit/RunLength.h"
#include "frame/Frame.h"
#include "frame/FrameProcessStep.h"
#include "frame/RunLengthEncode.h"

namespace {

class BitDepthTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CPalette& game = GetGamePalette();
    game.SetKind(CPalette::kColors);
    // Red rises while green falls, so the palette holds few greys and many colours have no exact
    // entry. It must be filled before the inverse table is built from it.
    for (int32_t i = 0; i < 256; ++i) game.SetEntry(i, uint8_t(i), uint8_t(255 - i), uint8_t(i / 2));
    GetDefaultPalette().BuildInverseTable(&game, CPalette::kInverse555, 1, 255);
    BuildBlitColorTables();
  }
  void TearDown() override {
    GetGamePalette().SetKind(CPalette::kEmpty);
    GetDefaultPalette().SetKind(CPalette::kEmpty);
  }
};

// Repeats the pattern over the whole plane byte by byte, so it may hold several pixels or cut
// across them.
void Fill(CFrame& frame, int32_t width, int32_t height, int32_t bits, const std::vector<uint8_t>& pixel) {
  frame.Create(width, height, bits);
  for (uint32_t i = 0; i < frame.GetPlaneDataSize(0); ++i) frame.GetPixels()[i] = pixel[i % pixel.size()];
}

bool Convert(CFrame& frame, int32_t depth, bool dither = false) {
  return CBitDepthStep(dither, depth).Apply(&frame, CRect{});
}

// Returns a copy, or an empty vector if the frame lacks that layer.
std::vector<uint8_t> Plane(CFrame& frame, int32_t plane) {
  RunPlane p = GetRunPlane(&frame, plane);
  return p.data ? std::vector<uint8_t>(p.data, p.data + p.size) : std::vector<uint8_t>{};
}

// Each row's control bytes, in order, of a layer of value size unit.
std::vector<uint8_t> Controls(CFrame& frame, int32_t plane, int32_t unit) {
  std::vector<uint8_t> controls;
  RunPlane p = GetRunPlane(&frame, plane);
  for (int32_t y = 0; y < frame.GetHeight(); ++y) {
    // Row offsets count bytes from the start of the plane, including its leading size field.
    const uint8_t* at = p.data + p.rows[y];
    for (int32_t x = 0; x < frame.GetWidth();) {
      const uint8_t c = *at++;
      controls.push_back(c);
      // A set top bit skips up to 127 pixels and carries no values. Otherwise the low six bits are
      // the run length, and bit 0x40 tells single values from one repeated value. With 4-byte
      // values, 0x45 is five pixels in 20 bytes and 0x05 five pixels in 4. Nothing is
      // bounds-checked here, so use it on well-formed layers only.
      if (c & 0x80) {
        x += c & 0x7F;
      } else {
        x += c & 0x3F;
        at += size_t((c & 0x40) ? (c & 0x3F) : 1) * size_t(unit);
      }
    }
  }
  return controls;
}

}  // namespace

TEST_F(BitDepthTest, ThirtyTwoBitsBecomeTwentyFourOnlyWhenOpaque) {
  CFrame soft;
  // The alpha of 249 alone keeps the frame at 32 bits; 250 still counts as opaque, as the next
  // frame shows. The step returns true in both cases, so callers must look at the depth.
  Fill(soft, 3, 2, 32, {1, 2, 3, 250, 4, 5, 6, 255, 7, 8, 9, 249});
  EXPECT_TRUE(Convert(soft, 24));
  EXPECT_EQ(soft.GetBitsPerPixel(), 32);

  CFrame opaque;
  Fill(opaque, 3, 2, 32, {1, 2, 3, 250, 4, 5, 6, 255});
  opaque.SetOffset(-7, 3);
  EXPECT_TRUE(Convert(opaque, 24));
  EXPECT_EQ(opaque.GetFormat(), uint32_t(kFormat24));
  EXPECT_EQ(opaque.GetOffsetX(), -7);
  EXPECT_EQ(opaque.GetOffsetY(), 3);
  EXPECT_EQ(std::vector<uint8_t>(opaque.GetPixels(), opaque.GetPixels() + 6),
            (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(opaque.GetPlaneDataSize(0), 18u);
}

TEST_F(BitDepthTest, FramesAtTheTargetAndUnconvertiblePairsStayAsTheyAre) {
  for (bool dither : {false, true}) {
    CFrame frame;
    Fill(frame, 4, 4, 16, {0x34, 0x12});
    // An unchanged pointer shows that the buffer was not reallocated, with dithering on or off.
    const uint8_t* before = frame.GetPixels();
    EXPECT_TRUE(Convert(frame, 16, dither));
    EXPECT_EQ(frame.GetPixels(), before);
    // Byte 30 starts the last of the 16 pixels, stored low byte first.
    EXPECT_EQ(PixelLoad16(frame.GetPixels() + 30), 0x1234u);
  }
  // Widening needs a palette or invented bits: never only a new depth over the old buffer.
  for (auto [from, to] : {std::pair{8, 16}, std::pair{8, 24}, std::pair{16, 24}, std::pair{24, 32}}) {
    CFrame frame;
    Fill(frame, 4, 4, from, {9, 8, 7});
    EXPECT_TRUE(Convert(frame, to));
    EXPECT_EQ(frame.GetBitsPerPixel(), from) << from << " to " << to;
  }
  // A frame without pixels just takes the new depth.
  CFrame empty;
  EXPECT_TRUE(Convert(empty, 16));
  EXPECT_EQ(empty.GetBitsPerPixel(), 16);
  EXPECT_EQ(empty.GetPixels(), nullptr);
}

TEST_F(BitDepthTest, PlainPixelsToPaletteIndices) {
  CPalette& palette = GetDefaultPalette();
  CFrame rgb;
  // Pixels are stored blue, green, red, which is why FindColor gets 100, 200, 40.
  Fill(rgb, 5, 3, 24, {40, 200, 100, 0, 0, 0});
  rgb.SetOffset(2, -2);
  EXPECT_TRUE(Convert(rgb, 8));
  ASSERT_EQ(rgb.GetFormat(), uint32_t(kFormat8));
  EXPECT_EQ(rgb.GetOffsetX(), 2);
  EXPECT_EQ(rgb.GetPixels()[0], palette.FindColor(100, 200, 40, 1, 255));
  EXPECT_EQ(rgb.GetPixels()[1], palette.FindColor(0, 0, 0, 1, 255));

  CFrame high;
  Fill(high, 2, 2, 16, {0x00, 0xF8});  // pure red
  EXPECT_TRUE(Convert(high, 8));
  EXPECT_EQ(high.GetPixels()[3], palette.FindColor(255, 0, 0, 1, 255));

  // Dithered: a colour between palette entries comes out as a mixture of them.
  CFrame grey;
  // No palette entry matches: red 100 comes with green 155, not 140.
  Fill(grey, 16, 16, 32, {100, 140, 100, 255});
  EXPECT_TRUE(Convert(grey, 8, true));
  std::set<uint8_t> indices(grey.GetPixels(), grey.GetPixels() + 256);
  EXPECT_GT(indices.size(), 1u);
}

TEST_F(BitDepthTest, DitheringToSixteenBitsMixesNeighbouringLevels) {
  CFrame grey;
  Fill(grey, 32, 32, 24, {128, 128, 128});
  EXPECT_TRUE(Convert(grey, 16, true));
  ASSERT_EQ(grey.GetFormat(), uint32_t(kFormat16));
  std::set<uint32_t> reds;
  double sum = 0;
  for (int32_t i = 0; i < 32 * 32; ++i) {
    // Red is the top five bits. Level 128 lies at 128 * 31 / 255 = 15.56, so dithering has to mix
    // 15 and 16, and the average over the frame must come back near 128.
    const uint32_t value = PixelLoad16(grey.GetPixels() + 2 * i);
    reds.insert(value >> 11);
    sum += Expand5To8[value >> 11];
  }
  EXPECT_EQ(reds, (std::set<uint32_t>{15, 16}));
  EXPECT_NEAR(sum / (32 * 32), 128.0, 2.0);

  CFrame plain;
  Fill(plain, 2, 1, 24, {128, 128, 128});
  EXPECT_TRUE(Convert(plain, 16));
  EXPECT_EQ(PixelLoad16(plain.GetPixels()), PackColor565(128, 128, 128));
}

TEST_F(BitDepthTest, RunLengthFramesKeepTheirRowStructure) {
  // Encoded for 16 bits but not yet converted: 4-byte values in the translucent form.
  CFrame frame;
  std::vector<uint8_t> pixels;
  // The row has 3 clear pixels, 12 opaque ones, 5 with alphas 75 to 79 and 10 at alpha 128. Both
  // rows are the same.
  for (int32_t i = 0; i < 30; ++i) {
    const uint8_t alpha = i < 3 ? 0 : i < 15 ? 255 : i < 20 ? uint8_t(60 + i) : 128;
    pixels.insert(pixels.end(), {uint8_t(i * 8), uint8_t(100 + (i < 15 ? 0 : i)), 50, alpha});
  }
  frame.Create(30, 2, 32);
  std::memcpy(frame.GetPixels(), pixels.data(), pixels.size());
  std::memcpy(frame.GetPixels() + pixels.size(), pixels.data(), pixels.size());
  frame.SetOffset(5, 6);
  CFrameProcessStep chain;
  // The target depth tells the encoder which form to produce; the pixels themselves stay 32-bit
  // until the conversion below.
  chain.SetTargetDepth(16);
  chain.AddStep(kFrameStepRunLength);
  ASSERT_TRUE(chain.ApplyChain(&frame));
  ASSERT_EQ(frame.GetFormat(), uint32_t(kFormat32 | kFormatRunLengthTranslucent));
  // Taken now because the conversion replaces the layers. Values shrink from 4 bytes to 3, but the
  // runs must not change.
  const std::vector<uint8_t> main = Controls(frame, 0, 4), translucent = Controls(frame, 4, 4);

  ConvertFrameTo24(&frame, &GetDefaultPalette(), false);
  ASSERT_EQ(frame.GetFormat(), uint32_t(kFormat24 | kFormatRunLengthTranslucent));
  EXPECT_EQ(frame.GetOffsetX(), 5);
  EXPECT_EQ(Controls(frame, 0, 3), main);
  EXPECT_EQ(Controls(frame, 4, 3), translucent);
  // Each layer starts with its own total size in 4 bytes, so the first row begins at offset 4.
  for (int32_t plane : {0, 3, 4}) {
    RunPlane p = GetRunPlane(&frame, plane);
    uint32_t size = 0;
    std::memcpy(&size, p.data, 4);
    EXPECT_EQ(size, p.size) << plane;
    EXPECT_EQ(p.rows[0], 4u) << plane;
  }
  // Layer 3 is now layer 4's alpha bytes: one per literal pixel, one per fill.
  const std::vector<uint8_t> alphas = Plane(frame, 3);
  // Clear and opaque pixels have no entry here, so the first alphas after the size field belong to
  // columns 15 to 19.
  EXPECT_EQ(std::vector<uint8_t>(alphas.begin() + 4, alphas.begin() + 4 + 5),
            (std::vector<uint8_t>{75, 76, 77, 78, 79}));

  // The blitter draws it: the opaque pixels exactly.
  CFrame dest;
  dest.Create(40, 10, 24);
  dest.BlitAt(&frame, 0, 0, GetTransparentMaskBlitType());
  // The frame's offset (5, 6) applies on top of the blit position, so column x of its first row
  // lands at column 5 + x of row 6.
  for (int32_t x = 3; x < 15; ++x) {
    const uint8_t* at = dest.GetPixels() + (size_t(6) * 40 + size_t(5 + x)) * 3;
    EXPECT_EQ(std::vector<uint8_t>(at, at + 3), (std::vector<uint8_t>{uint8_t(x * 8), 100, 50})) << x;
  }
}

TEST_F(BitDepthTest, DamagedRunLengthLayersNeverOverrun) {
  std::mt19937 rng(4242);
  // A missing layer has size 0, while a layer with no rows still keeps its 4-byte size field.
  EXPECT_EQ(ConvertRunLengthLayer(nullptr, 100, nullptr, 4, 4, true, kPayload32To8, nullptr), 0u);
  std::vector<uint8_t> empty(4, 0xEE);
  std::vector<uint32_t> none(1);
  EXPECT_EQ(ConvertRunLengthLayer(empty.data(), 4, none.data(), 4, 0, true, kPayload32To16, nullptr), 4u);
  for (int32_t trial = 0; trial < 300; ++trial) {
    const uint32_t size = 4 + rng() % 300;
    const int32_t width = 1 + int32_t(rng() % 200), height = 1 + int32_t(rng() % 20);
    std::vector<uint8_t> block(size);
    for (uint8_t& b : block) b = uint8_t(rng());
    std::vector<uint32_t> rows(static_cast<size_t>(height));
    // About a quarter of the row offsets are arbitrary, and the others may still point past the
    // end.
    for (uint32_t& r : rows) r = rng() % 4 == 0 ? rng() : 4 + rng() % size;
    const auto payload = ERunLengthPayload(rng() % 6);
    const bool keep = rng() % 2 == 0;
    const uint32_t out = ConvertRunLengthLayer(block.data(), size, rows.data(), width, height, keep, payload,
                                               &GetDefaultPalette());
    // The layer is rewritten in place, so the result must not outgrow the input. Every row offset
    // must stay within the new size, which is also written into the first four bytes.
    ASSERT_LE(out, size) << trial;
    for (uint32_t r : rows) ASSERT_LE(r, out) << trial;
    uint32_t stored = 0;
    std::memcpy(&stored, block.data(), 4);
    EXPECT_EQ(stored, out) << trial;
  }
  // A damaged frame converts and draws without reading outside its planes.
  for (int32_t trial = 0; trial < 50; ++trial) {
    std::vector<uint8_t> planes[5];
    std::vector<uint32_t> rows[5];
    for (int32_t plane : {0, 3, 4}) {
      planes[plane].resize(4 + rng() % 200);
      for (uint8_t& b : planes[plane]) b = uint8_t(rng());
      rows[plane].resize(6);
      // Offsets can reach up to 7 bytes past the plane's end.
      for (uint32_t& r : rows[plane]) r = rng() % uint32_t(planes[plane].size() + 8);
    }
    CFrame frame;
    ASSERT_TRUE(frame.CreateRunLength(50, 6, kFormat32 | kFormatRunLengthTranslucent, planes, rows));
    Convert(frame, 16);
    ASSERT_EQ(frame.GetBitsPerPixel(), 16);
    CFrame dest;
    dest.Create(60, 10, 16);
    // The 50 by 6 frame fits inside the destination at (2, 2), so clipping does not hide rows from
    // the blitter. The pixels drawn are arbitrary and not checked.
    dest.BlitAt(&frame, 2, 2, GetTransparentMaskBlitType());
  }
}
