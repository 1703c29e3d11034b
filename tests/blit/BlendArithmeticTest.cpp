/*
 * Pins down the exact rounding of the pixel blends on 5-6-5, 24-bit and 32-bit colour, and the
 * alpha limits at which spans skip, blend or copy. Single pixels are checked first against
 * hand-computed values, then the four-pixel forms against Blend565Mmx, and finally both 5-6-5
 * blends against closed formulas over each channel. Span tests push one pixel through small byte
 * buffers. The levelled and tinted spans also read the globals AlphaLevelRow and BlitTint, so
 * these must be set before a call and put back afterwards.
 */
#include "blit/BlendArithmetic.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "blit/BlitDispatch.h"
#include "blit/BlitTables.h"

namespace {

// There is no mask here, so p must hold just 16 bits; anything higher would show up in the red
// value.
uint32_t R(uint32_t p) { return p >> 11; }
uint32_t G(uint32_t p) { return (p >> 5) & 63; }
uint32_t B(uint32_t p) { return p & 31; }

// Runs a 32-bit-source span over one pixel and answers the destination afterwards.
template <class Span>
uint32_t OnePixel32(Span span, uint32_t dst, uint32_t src) {
  uint8_t d[4], s[4];
  PixelStore32(d, dst);
  PixelStore32(s, src);
  span(d, s, 1);
  return PixelLoad32(d);
}

template <class Span>
uint32_t OnePixel24(Span span, uint32_t dst, uint32_t src) {
  // The destination has exactly three bytes, so the span and the store may touch no fourth one,
  // while the source pixel still takes four.
  uint8_t d[3], s[4];
  PixelStore24(d, dst);
  PixelStore32(s, src);
  span(d, s, 1);
  return PixelLoad24(d);
}

// Saves both globals and restores them on leaving the scope. The member initialisers run before
// the constructor body, so the old row is stored before it is replaced. A test may reassign either
// global later and the restore still holds. The level indexes a table row and must lie in 0 to
// 255.
struct LevelScope {
  const uint32_t* saved = AlphaLevelRow;
  uint32_t savedTint = BlitTint;
  explicit LevelScope(int level) { AlphaLevelRow = AlphaMultiplyTable[level]; }
  ~LevelScope() {
    AlphaLevelRow = saved;
    BlitTint = savedTint;
  }
};

}  // namespace

TEST(BlendArithmetic, ExpansionTables) {
  EXPECT_EQ(Expand5To8[0], 0u);
  // Not the nearest value: 11 * 255 / 31 is 90.48, yet the table holds 91. The 6-bit table below
  // does follow plain rounding.
  EXPECT_EQ(Expand5To8[11], 91u);
  EXPECT_EQ(Expand5To8[31], 255u);
  for (uint32_t i = 0; i < 64; ++i)
    EXPECT_EQ(Expand6To8[i], static_cast<uint32_t>(i * 255.0 / 63.0 + 0.5)) << i;
  EXPECT_EQ(Expand565To24(0xFFFF), 0xFFFFFFu);
  EXPECT_EQ(Expand565To24(11), 91u);
}

TEST(BlendArithmetic, Blend565RoundsDownWithShortWeights) {
  // Alpha 255 shortens to 31 of 32 for red and blue and 63 of 64 for green, so white is missed by
  // one step: 31 * 31 / 32 gives 30 and 63 * 63 / 64 gives 62.
  const uint32_t up = Blend565(0x0000, 0xFFFF, 255);
  EXPECT_EQ(R(up), 30u);
  EXPECT_EQ(G(up), 62u);
  EXPECT_EQ(B(up), 30u);
  // Downwards the floor helps: 31 + floor(-961 / 32) is 31 - 31, so black is reached exactly.
  EXPECT_EQ(Blend565(0xFFFF, 0x0000, 255), 0x0000u);
  // This form divides by 31 and 63 instead of 32 and 64, so full alpha lands on the source.
  EXPECT_EQ(Blend565Mmx(0x0000, 0xFFFF, 255), 0xFFFFu);
  EXPECT_EQ(Blend565Mmx(0x1234, 0xFFFF, 0), 0x1234u);

  // Alpha 7: red and blue stay, green moves by floor(diff / 64), that is 0 or -1.
  for (uint32_t d : {0x0000u, 0x8410u, 0xF81Fu, 0x07E0u}) {
    for (uint32_t s : {0x0000u, 0xFFFFu, 0x4208u}) {
      const uint32_t r = Blend565(d, s, 7);
      EXPECT_EQ(R(r), R(d));
      EXPECT_EQ(B(r), B(d));
      const int move = static_cast<int>(G(r)) - static_cast<int>(G(d));
      EXPECT_EQ(move, G(s) >= G(d) ? 0 : -1) << std::hex << d << " " << s;
    }
  }
}

TEST(BlendArithmetic, MmxBlendStaysWithinTwoOfScalar) {
  for (uint32_t a = 0; a < 256; a += 3) {
    for (uint32_t v = 0; v < 0x10000; v += 997) {
      // The multiplier scatters the source values, so each destination meets a source unrelated to
      // it in a repeatable way.
      const uint32_t d = v, s = (v * 7919u) & 0xFFFF;
      const uint32_t m = Blend565Mmx(d, s, a), p = Blend565(d, s, a);
      // The casts to int matter: an unsigned difference below zero would wrap to a huge number.
      EXPECT_LE(std::abs(int(R(m)) - int(R(p))), 2);
      EXPECT_LE(std::abs(int(G(m)) - int(G(p))), 2);
      EXPECT_LE(std::abs(int(B(m)) - int(B(p))), 2);
    }
  }
}

TEST(BlendArithmetic, FourPixelFormsAgreeWithTheirPixelRule) {
  uint8_t dst[16], src[16], ref[16];
  const uint8_t alpha[8] = {0, 40, 128, 255, 7, 200, 99, 250};
  for (int i = 0; i < 8; ++i) {
    PixelStore16(dst + 2 * i, 0x1111u * (i + 1));
    PixelStore16(src + 2 * i, 0xF00Fu ^ (i * 0x0841u));
  }
  // The blends write in place, so the starting destination is kept here both to compute expected
  // values and to reset dst between calls.
  std::copy(dst, dst + 16, ref);
  // The last argument counts groups of four pixels, not pixels: 2 covers all eight.
  Blend565x4(dst, src, alpha, 2);
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(PixelLoad16(dst + 2 * i),
              Blend565Mmx(PixelLoad16(ref + 2 * i), PixelLoad16(src + 2 * i), alpha[i]));

  std::copy(ref, ref + 16, dst);
  // Each alpha is first scaled by 128 / 256, so 255 acts as 127 and 40 as 20.
  Blend565x4Scaled(dst, src, alpha, 128, 2);
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(PixelLoad16(dst + 2 * i),
              Blend565Mmx(PixelLoad16(ref + 2 * i), PixelLoad16(src + 2 * i), (alpha[i] * 128u) >> 8));

  std::copy(ref, ref + 16, dst);
  // The colour is given twice in one word and the alpha once per byte. One group changes four
  // pixels, and the other four must keep their values.
  Fill565x4(dst, 0xABCDABCD, 0x60606060, 1);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(PixelLoad16(dst + 2 * i), Blend565Mmx(PixelLoad16(ref + 2 * i), 0xABCD, 0x60));
  for (int i = 4; i < 8; ++i)
    EXPECT_EQ(PixelLoad16(dst + 2 * i), PixelLoad16(ref + 2 * i)) << "past the groups";
}

TEST(BlendArithmetic, Blend24TruncatesTowardsZero) {
  // 255 * 255 / 256 is 254.004, cut to 254 in both directions: up from 0 stops at 0xFE, down from
  // 255 stops at 1. A floor would have reached 0 on the way down.
  EXPECT_EQ(Blend24(0x000000, 0xFFFFFF, 255), 0xFEFEFEu);
  EXPECT_EQ(Blend24(0xFFFFFF, 0x000000, 255), 0x010101u);
  EXPECT_EQ(Blend24(0x102030, 0x405060, 0), 0x102030u);
  // One positive and one negative step of the same size move by different amounts.
  EXPECT_EQ(BlendArgbOver24(0x00, 0x80, 128), 0x40u);
  // Going up, 128 * 128 / 256 moves by 64; going down, the same size of step moves by 63 and ends
  // at 65.
  EXPECT_EQ(BlendArgbOver24(0x80, 0x00, 128), 0x41u);
}

TEST(BlendArithmetic, ArgbOver565) {
  EXPECT_EQ(BlendArgbOver565(0x0000, 0xFFFFFFFF, 256), 0xFFFFu);
  // Compares two transparent sources with each other, which shows that their colour bits have no
  // influence, without claiming that the destination is kept.
  EXPECT_EQ(BlendArgbOver565(0x1234, 0x00FFFFFF, 256), BlendArgbOver565(0x1234, 0x00000000, 256));
  EXPECT_EQ(BlendArgbOver565(0xFFFF, 0x00000000, 0), 0xFFFFu);
}

TEST(BlendArithmetic, ArgbOver24Thresholds) {
  const uint32_t d = 0x102030;
  // Alpha 253 copies the source outright and 252 is still blended.
  EXPECT_EQ(OnePixel24(SpanArgbOver24, d, 0xFDAABBCC), 0xAABBCCu);
  EXPECT_EQ(OnePixel24(SpanArgbOver24, d, 0xFCAABBCC), BlendArgbOver24(d, 0xAABBCC, 252));
  // Makes sure the blend at 252 differs from a copy, so the check above can tell the two paths
  // apart.
  EXPECT_NE(OnePixel24(SpanArgbOver24, d, 0xFCAABBCC), 0xAABBCCu);
  EXPECT_EQ(OnePixel24(SpanArgbOver24, d, 0x00AABBCC), d);

  LevelScope half(128);
  EXPECT_EQ(OnePixel24(SpanArgbOver24Level, d, 0x05AABBCC), d) << "alpha 5 and below skip";
  // Row 128 turns alpha 255 into 128, so an opaque pixel becomes a half blend.
  EXPECT_EQ(OnePixel24(SpanArgbOver24Level, d, 0xFFAABBCC), BlendArgbOver24(d, 0xAABBCC, 128));
  // Row 255 leaves each alpha as it is, which lets the copy limit be tested directly. It lies
  // lower here than in the span without a level, where 252 still blends.
  AlphaLevelRow = AlphaMultiplyTable[255];
  EXPECT_EQ(OnePixel24(SpanArgbOver24Level, d, 0xFBAABBCC), 0xAABBCCu) << "251 is above 250";
  EXPECT_EQ(OnePixel24(SpanArgbOver24Level, d, 0xFAAABBCC), BlendArgbOver24(d, 0xAABBCC, 250));
}

TEST(BlendArithmetic, ArgbOver32LevelThresholds) {
  LevelScope full(255);
  const uint32_t d = 0x80102030;
  EXPECT_EQ(OnePixel32(SpanArgbOver32Level, d, 0xFCAABBCC), 0xFCAABBCCu) << "252 copies the whole pixel";
  const uint32_t blended = OnePixel32(SpanArgbOver32Level, d, 0xC8AABBCC);
  EXPECT_EQ(blended >> 24, 0u) << "a blend clears the alpha byte";
  // Alpha 0xC8 is 200: 48 + (156 * 200 >> 8) is 48 + 121, or 169.
  EXPECT_EQ(blended & 0xFF, 0x30u + (((0xCCu - 0x30u) * 200u) >> 8));
  EXPECT_EQ(OnePixel32(SpanArgbOver32Level, d, 0x03AABBCC), d);
  // Row 0 turns even an opaque alpha into 0, so the pixel is skipped.
  AlphaLevelRow = AlphaMultiplyTable[0];
  EXPECT_EQ(OnePixel32(SpanArgbOver32Level, d, 0xFFAABBCC), d);
}

TEST(BlendArithmetic, TintedSpans) {
  LevelScope scope(255);
  BlitTint = 0xFFFFFFFF;
  // A tint of 255 still scales: 255 becomes 254, and alpha 255 becomes 254, which copies.
  EXPECT_EQ(OnePixel32(SpanTintedArgbOver32, 0x77000000, 0xFFFFFFFF), 0x00FEFEFEu);
  BlitTint = 0x80FFFFFF;
  const uint32_t half = OnePixel32(SpanTintedArgbOver32, 0x77000000, 0xFFFFFFFF);
  // Alpha becomes 255 * 128 >> 8 = 127 and the colour 254, so each channel over black is 254 * 127
  // >> 8 = 126, or 0x7E.
  EXPECT_EQ(half, 0x77000000u | 0x7E7E7Eu) << "blends keep the destination alpha";
  BlitTint = 0xFF804020;
  EXPECT_EQ(OnePixel32(SpanTintedArgbOver32, 0x11223344, 0x03FFFFFF), 0x11223344u) << "alpha below 4 skips";

  BlitTint = 0xFFFFFFFF;
  // 0x64 is 100; the tint makes it 99, and alpha 254 makes it 99 * 254 >> 8 = 98, or 0x62. Added
  // to 250 that passes 255 and stays there.
  const uint32_t add = OnePixel32(SpanTintedArgbAdd32, 0x12FAFAFA, 0xFF646464);
  EXPECT_EQ(add, 0x12FFFFFFu) << "additive never wraps";
  EXPECT_EQ(OnePixel32(SpanTintedArgbAdd32, 0x12000000, 0xFF646464), 0x12000000u | 0x626262u);
}

TEST(BlendArithmetic, ConversionSpans) {
  // Twelve bytes hold three 32-bit pixels; the 24-bit conversion uses the first nine.
  uint8_t d[12] = {};
  uint8_t s[6];
  PixelStore16(s, 0xFFFF);
  PixelStore16(s + 2, 0);
  PixelStore16(s + 4, 11);
  std::fill(d, d + 12, 0x55);
  Span565To24Keyed(d, s, 3);
  EXPECT_EQ(PixelLoad24(d), 0xFFFFFFu);
  EXPECT_EQ(PixelLoad24(d + 3), 0x555555u) << "key 0 keeps the destination";
  EXPECT_EQ(PixelLoad24(d + 6), 91u);
  Span565To32(d, s, 3);
  EXPECT_EQ(PixelLoad32(d + 4), 0xFF000000u) << "no key onto 32 bits";

  std::vector<uint8_t> palette(768);
  // Palette entries are three bytes each, so index 7 starts at byte 21. Its first byte ends up in
  // the low byte of the pixel.
  palette[3 * 7] = 1;
  palette[3 * 7 + 1] = 2;
  palette[3 * 7 + 2] = 3;
  const uint8_t idx[2] = {7, 0};
  std::fill(d, d + 8, 0x55);
  SpanPalette8To32Keyed(d, idx, 2, palette.data());
  EXPECT_EQ(PixelLoad32(d), 0xFF030201u);
  EXPECT_EQ(PixelLoad32(d + 4), 0x55555555u);
  SpanPalette8To32Keyed(d, idx, 2, nullptr);
  EXPECT_EQ(PixelLoad32(d), 0xFF030201u) << "no palette draws nothing";
}

TEST(BlendArithmetic, WideGroupsMatchThePixelRuleAtEveryAlpha) {
  uint32_t seed = 12345;
  // The comma expression advances the seed and then returns its upper 24 bits, since the low bits
  // of such a generator repeat quickly. The fixed seed makes a failure reproducible.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  for (uint32_t a = 0; a < 256; ++a) {
    uint8_t dst[32], src[32], ref[32], alpha[16];
    for (int i = 0; i < 16; ++i) {
      PixelStore16(dst + 2 * i, next());
      PixelStore16(src + 2 * i, next());
      // The sum wraps past 255, so each pixel position meets each alpha once over the outer loop,
      // and one group mixes different alphas.
      alpha[i] = static_cast<uint8_t>(a + i);
    }
    std::copy(dst, dst + 32, ref);
    Blend565x4(dst, src, alpha, 3);  // one wide step and one group of four, then untouched
    for (int i = 0; i < 12; ++i)
      ASSERT_EQ(PixelLoad16(dst + 2 * i),
                Blend565Mmx(PixelLoad16(ref + 2 * i), PixelLoad16(src + 2 * i), alpha[i]))
          << "alpha " << int(alpha[i]) << " pixel " << i;
    for (int i = 12; i < 16; ++i) ASSERT_EQ(PixelLoad16(dst + 2 * i), PixelLoad16(ref + 2 * i));
    std::copy(ref, ref + 32, dst);
    Blend565x4Scaled(dst, src, alpha, a, 4);
    for (int i = 0; i < 16; ++i)
      ASSERT_EQ(PixelLoad16(dst + 2 * i),
                Blend565Mmx(PixelLoad16(ref + 2 * i), PixelLoad16(src + 2 * i), (alpha[i] * a) >> 8));
    std::copy(ref, ref + 32, dst);
    Blend565x4Const(dst, src, a, 2);
    // Multiplying by 0x01010101 copies a into all four bytes without carries, as a stays below
    // 256. Byte 16 is pixel 8, so the constant blend and the fill each own one half of the buffer.
    Fill565x4(dst + 16, 0x5A5A5A5A, a * 0x01010101u, 2);
    for (int i = 0; i < 8; ++i)
      ASSERT_EQ(PixelLoad16(dst + 2 * i), Blend565Mmx(PixelLoad16(ref + 2 * i), PixelLoad16(src + 2 * i), a));
    for (int i = 8; i < 16; ++i)
      ASSERT_EQ(PixelLoad16(dst + 2 * i), Blend565Mmx(PixelLoad16(ref + 2 * i), 0x5A5A, a));
  }
}

TEST(Blend565Forms, EveryChannelPairAndAlphaMatchesTheClosedForms) {
  // C++ division cuts towards zero, so negative numerators are rounded away from it by hand: -1
  // over 64 becomes -(64 / 64) = -1. The divisor must be positive.
  auto floorDiv = [](int32_t n, int32_t d) { return n >= 0 ? n / d : -((-n + d - 1) / d); };
  struct Channel {
    const char* name;
    int32_t shift;
    int32_t maxValue;
  };
  const Channel channels[] = {{"blue", 0, 31}, {"green", 5, 63}, {"red", 11, 31}};
  for (const Channel& c : channels) {
    const bool six = c.maxValue == 63;
    for (int32_t a = 0; a < 256; ++a) {
      const int32_t weight = six ? a >> 2 : a >> 3;
      // The two shifts equal a >> 3, so both blends use the same weight and differ in divisor and
      // rounding.
      const int32_t mmxWeight = six ? a >> 2 : (a >> 2) >> 1;
      for (int32_t d = 0; d <= c.maxValue; ++d) {
        for (int32_t s = 0; s <= c.maxValue; ++s) {
          const uint32_t dp = uint32_t(d) << c.shift, sp = uint32_t(s) << c.shift;
          // For blue 0 to 31 at alpha 255 this gives 961 / 32 = 30, while the rounded form below
          // gives (2 * 961 + 31) / 62 = 31.
          const int32_t scalar = d + floorDiv((s - d) * weight, six ? 64 : 32);
          const int32_t y = s * mmxWeight + d * (c.maxValue - mmxWeight);
          const int32_t mmx = (2 * y + c.maxValue) / (2 * c.maxValue);  // floor(y / max + 1/2)
          // The other two channels are zero on both sides, so equality also proves that nothing
          // spills into a neighbouring channel.
          ASSERT_EQ(Blend565(dp, sp, uint32_t(a)) & 0xFFFF, uint32_t(scalar) << c.shift)
              << c.name << " d " << d << " s " << s << " a " << a;
          ASSERT_EQ(Blend565Mmx(dp, sp, uint32_t(a)) & 0xFFFF, uint32_t(mmx) << c.shift)
              << c.name << " d " << d << " s " << s << " a " << a;
        }
      }
    }
  }
}
