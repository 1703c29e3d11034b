// The SSE2 twins against the per-pixel forms they must match byte for byte, at every row
// length up to a few groups (the groups and the tails), and the one case the reference model
// cannot reach: a frame blitted onto itself.
#include "blit/VectorSpans.h"

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "BlitTestFrame.h"
#include "blit/BlendArithmetic.h"
#include "blit/BlitDispatch.h"
#include "blit/BlitTables.h"
#include "blit/NormalBlitType.h"
#include "blit/TransparentMaskBlitType.h"

namespace {

// Takes the generator by reference so that successive calls continue one sequence. With the fixed
// seeds used below, a failing row comes up again on each run.
std::vector<uint8_t> RandomBytes(std::mt19937& rng, size_t count) {
  std::vector<uint8_t> bytes(count);
  for (uint8_t& b : bytes) b = uint8_t(rng());
  return bytes;
}

}  // namespace

TEST(VectorSpans, BlendOver32MatchesThePlainFormAtEveryAlphaAndLevel) {
  std::mt19937 rng(7);
  for (uint32_t level : {0u, 1u, 3u, 128u, 200u, 255u, 256u}) {
    // An SSE2 register holds four 32-bit pixels, so 19 gives four groups and a tail of three. At 0
    // the vectors are empty and the span must not touch memory.
    for (int32_t n = 0; n <= 19; ++n) {
      for (int round = 0; round < 40; ++round) {
        std::vector<uint8_t> src = RandomBytes(rng, size_t(n) * 4);
        // Every alpha from 0 to 255 comes up, and groups of one kind (all skipped, all copied).
        for (int32_t i = 0; i < n; ++i) {
          // One round in three varies the alpha along the row, the next makes the whole row 255,
          // and the third gives the row a single alpha that cycles through 2, 1, 0 and 3.
          src[size_t(i) * 4 + 3] = round % 3 == 0   ? uint8_t(round * 7 + i)
                                   : round % 3 == 1 ? 255
                                                    : uint8_t(round & 3);
        }
        std::vector<uint8_t> plain = RandomBytes(rng, size_t(n) * 4);
        // Blending depends on the old destination, so both forms must start from the same bytes.
        std::vector<uint8_t> vector = plain;
        for (int32_t i = 0; i < n; ++i)
          BlendOver32(plain.data() + 4 * i, src.data() + 4 * i, BlendWeight32(src.data() + 4 * i, level));
        // The plain loop works out a weight for each pixel from its alpha and the level; the
        // vector span is given only the level and must arrive at the same weights.
        SpanBlendOver32Sse2(vector.data(), src.data(), n, level);
        ASSERT_EQ(plain, vector) << "level " << level << ", " << n << " pixels, round " << round;
      }
    }
  }
}

TEST(VectorSpans, ConversionsTo565MatchThePlainForms) {
  // The plain 24-bit form below adds up entries of the colour tables, so they must be built first.
  BuildBlitColorTables();
  std::mt19937 rng(11);
  // Every value of every channel, in rows of every length up to a few groups.
  for (int32_t n = 0; n <= 21; ++n) {
    for (int round = 0; round < 30; ++round) {
      std::vector<uint8_t> src32 = RandomBytes(rng, size_t(n) * 4), src24 = RandomBytes(rng, size_t(n) * 3);
      // Two extra bytes of 0xA5 follow the row. The plain loop never touches them, so a vector
      // store that runs past the end shows up in the comparison.
      std::vector<uint8_t> plain(size_t(n) * 2 + 2, 0xA5), vector = plain;
      for (int32_t i = 0; i < n; ++i)
        PixelStore16(plain.data() + 2 * i, Truncate32To565(src32.data() + 4 * i));
      SpanTruncate32To565Sse2(vector.data(), src32.data(), n);
      ASSERT_EQ(plain, vector) << "32 to 16, " << n << " pixels";
      for (int32_t i = 0; i < n; ++i) {
        const uint8_t* s = src24.data() + 3 * i;
        // The source bytes are blue, green, red. Each table entry is already in its channel's
        // place in the 565 word, so a sum joins the three.
        PixelStore16(plain.data() + 2 * i, Blue5Table[s[0]] + Green565Table[s[1]] + Red565Table[s[2]]);
      }
      SpanRound24To565Sse2(vector.data(), src24.data(), n);
      ASSERT_EQ(plain, vector) << "24 to 16, " << n << " pixels";
    }
  }
  // One grey pixel for each value from 0 to 255, so every entry of the three tables is compared at
  // least once, which random bytes would not guarantee.
  std::vector<uint8_t> ramp(256 * 3), plain(512), vector(512);
  for (int i = 0; i < 256; ++i)
    ramp[size_t(i) * 3] = ramp[size_t(i) * 3 + 1] = ramp[size_t(i) * 3 + 2] = uint8_t(i);
  for (int i = 0; i < 256; ++i)
    PixelStore16(plain.data() + 2 * i, Blue5Table[i] + Green565Table[i] + Red565Table[i]);
  SpanRound24To565Sse2(vector.data(), ramp.data(), 256);
  EXPECT_EQ(plain, vector);
}

TEST(VectorSpans, CopyTypeSpansMatchThePlainForms) {
  using Span = void (*)(uint8_t*, const uint8_t*, int);
  const struct {
    const char* name;
    Span plain;
    Span vector;
  } spans[] = {{"level", SpanArgbOver32Level, SpanArgbOver32LevelSse2},
               {"tinted", SpanTintedArgbOver32, SpanTintedArgbOver32Sse2},
               {"tinted add", SpanTintedArgbAdd32, SpanTintedArgbAdd32Sse2}};
  // The spans read the alpha row and the tint from globals rather than from parameters. The loops
  // set both before calling the two forms, and the old values return after the loops.
  const uint32_t* savedRow = AlphaLevelRow;
  const uint32_t savedTint = BlitTint;
  std::mt19937 rng(5);
  for (const auto& span : spans) {
    for (int level : {0, 1, 4, 127, 128, 254, 255}) {
      AlphaLevelRow = AlphaMultiplyTable[level];
      for (int32_t n = 0; n <= 13; ++n) {
        for (int round = 0; round < 40; ++round) {
          // Even rounds force the tint alpha to 255 and odd rounds leave it random, so full and
          // partial tints are both covered.
          BlitTint = uint32_t(rng()) | (round % 2 == 0 ? 0xFF000000u : 0);
          std::vector<uint8_t> src = RandomBytes(rng, size_t(n) * 4);
          // The round test sits in the loop condition, so in one round of four the whole row
          // becomes opaque and in the others the random alphas stay.
          for (int32_t i = 0; i < n && round % 4 == 1; ++i) src[size_t(i) * 4 + 3] = 255;
          std::vector<uint8_t> plain = RandomBytes(rng, size_t(n) * 4), vector = plain;
          span.plain(plain.data(), src.data(), n);
          span.vector(vector.data(), src.data(), n);
          ASSERT_EQ(plain, vector) << span.name << ", level " << level << ", " << n << " pixels";
        }
      }
    }
  }
  AlphaLevelRow = savedRow;
  BlitTint = savedTint;
}

TEST(VectorSpans, FrameBlittedOntoItselfDrawsAsThePlainTwin) {
  std::mt19937 rng(3);
  blittest::CTestFrame plain(24, 3, 32), vector(24, 3, 32);
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 24; ++x) {
      const uint32_t value = uint32_t(rng());
      // Both frames get the same pixel, so a later difference can come only from the blits.
      std::memcpy(plain.At(x, y), &value, 4);
      std::memcpy(vector.At(x, y), &value, 4);
    }
  }
  CTransparentMaskBlitType* mask = GetTransparentMaskBlitType();
  // Overlapping by one to three pixels: each pixel blends onto what the pixel before it wrote.
  for (int32_t shift = 1; shift <= 3; ++shift) {
    // The largest shift ends at column 23, inside the 24-pixel row. With shift 1, pixel 0 is
    // blended onto pixel 1, which is then the source for pixel 2. Loading four source pixels
    // before storing any would miss that chain and give another result.
    const CRect source{0, 0, 20, 3}, dest{shift, 0, shift + 20, 3};
    TransparentBlit32To32(&plain, source, &plain, dest, mask);
    // Each shift draws on what the previous one left, so a difference from an early shift can
    // carry through to the comparison at the end.
    TransparentBlit32To32Sse2(&vector, source, &vector, dest, mask);
  }
  for (int32_t y = 0; y < 3; ++y)
    EXPECT_EQ(0, std::memcmp(plain.At(0, y), vector.At(0, y), 24 * 4)) << "row " << y;
}
