// The four solid blend modes of the shape pixel format, at their thresholds.
#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "vector/ShapePixelFormat.h"

namespace {

// Blends colour (r, g, b, a) into one pixel (bytes b, g, r, a) with the given coverage, or
// without coverage when cover is negative.
template <class Blend>
uint32_t BlendOne(uint32_t pixel, uint8_t r, uint8_t g, uint8_t b, uint8_t a, int cover) {
  uint8_t bytes[4];
  std::memcpy(bytes, &pixel, 4);
  CAggRenderingBuffer buffer;
  buffer.Attach(bytes, 1, 1, 4);
  CShapePixelFormat<Blend> format(buffer);
  const agg::int8u coverage = agg::int8u(cover);
  format.BlendSolidHSpan(0, 0, 1, agg::rgba8(r, g, b, a), cover < 0 ? nullptr : &coverage);
  std::memcpy(&pixel, bytes, 4);
  return pixel;
}

}  // namespace

TEST(ShapeBlendModes, ThresholdsSkipAndReplace) {
  using namespace shapeblend;
  struct Case {
    const char* name;
    uint32_t (*blend)(uint32_t, uint8_t, uint8_t, uint8_t, uint8_t, int);
    uint32_t pixel;
    uint8_t a;
    int cover;
    uint32_t expected;
  };
  const Case cases[] = {
      // Normal: w = 64005 replaces, alpha byte included; 63750 blends the colour bytes only.
      {"normal replace", &BlendOne<BlendNormal>, 0x10203040u, 255, 251, 0xFFC86432u},
      {"normal blend", &BlendOne<BlendNormal>, 0x10203040u, 255, 250, 0x10C36232u},
      {"normal skip at 1020", &BlendOne<BlendNormal>, 0x10203040u, 4, 255, 0x10203040u},
      {"normal blends at 1275", &BlendOne<BlendNormal>, 0x10203040u, 5, 255, 0x1023313Fu},
      {"normal uncovered skip", &BlendOne<BlendNormal>, 0x10203040u, 4, -1, 0x10203040u},
      {"normal uncovered replace", &BlendOne<BlendNormal>, 0x10203040u, 251, -1, 0xFBC86432u},
      {"normal uncovered blend", &BlendOne<BlendNormal>, 0x10203040u, 128, -1, 0x10744A39u},
      // Additive saturates and keeps the alpha byte.
      {"additive", &BlendOne<BlendAdditive>, 0x7F80F000u, 255, 255, 0x7FFFFF31u},
      {"additive skip", &BlendOne<BlendAdditive>, 0x7F80F000u, 4, 255, 0x7F80F000u},
      {"additive uncovered", &BlendOne<BlendAdditive>, 0x7F80F000u, 128, -1, 0x7FE4FF19u},
      // Destination alpha: onto alpha 0 the colour's bytes exactly, alpha (w + 255) >> 8.
      {"alpha dest onto clear", &BlendOne<BlendAlphaDest>, 0x00FFFFFFu, 100, 255, 0x64C86432u},
      {"alpha dest skip below 256", &BlendOne<BlendAlphaDest>, 0x00FFFFFFu, 1, 255, 0x00FFFFFFu},
      {"alpha dest replace", &BlendOne<BlendAlphaDest>, 0x80FFFFFFu, 255, 254, 0xFFC86432u},
      {"alpha dest onto opaque", &BlendOne<BlendAlphaDest>, 0xFF000000u, 128, 255, 0xFF633118u},
      {"alpha dest composes", &BlendOne<BlendAlphaDest>, 0x80000000u, 128, 255, 0xBF844221u},
      {"alpha dest uncovered onto clear", &BlendOne<BlendAlphaDest>, 0x00FFFFFFu, 100, -1, 0x64C86432u},
      {"alpha dest uncovered composes", &BlendOne<BlendAlphaDest>, 0x80000000u, 128, -1, 0xC0844221u},
      // Additive destination alpha: raises the alpha to the larger one.
      {"additive dest onto clear", &BlendOne<BlendAdditiveAlphaDest>, 0x00FFFFFFu, 200, 255, 0xC8C86432u},
      {"additive dest half", &BlendOne<BlendAdditiveAlphaDest>, 0x80404040u, 200, 255, 0xC8F08C5Au},
      {"additive dest opaque", &BlendOne<BlendAdditiveAlphaDest>, 0xFF404040u, 200, 255, 0xFFDC8E67u},
      {"additive dest skip", &BlendOne<BlendAdditiveAlphaDest>, 0x80404040u, 1, 255, 0x80404040u},
  };
  for (const Case& c : cases) EXPECT_EQ(c.blend(c.pixel, 200, 100, 50, c.a, c.cover), c.expected) << c.name;
}

TEST(ShapeBlendModes, SpansRunAlongRowsAndColumns) {
  uint8_t bytes[3 * 3 * 4] = {};
  CAggRenderingBuffer buffer;
  buffer.Attach(bytes, 3, 3, 12);
  CShapePixelFormat<shapeblend::BlendNormal> format(buffer);
  const agg::int8u covers[3] = {255, 0, 255};
  format.BlendSolidHSpan(0, 0, 3, agg::rgba8(1, 2, 3, 255), covers);
  format.BlendSolidVSpan(2, 1, 2, agg::rgba8(4, 5, 6, 255), nullptr);
  format.BlendHLine(0, 2, 3, agg::rgba8(7, 8, 9, 255), 255);
  const uint8_t expected[3 * 3 * 4] = {3, 2, 1, 255, 0, 0, 0, 0, 3, 2, 1, 255,  //
                                       0, 0, 0, 0,   0, 0, 0, 0, 6, 5, 4, 255,  //
                                       0, 0, 0, 0,   0, 0, 0, 0, 6, 5, 4, 255};
  EXPECT_EQ(std::memcmp(bytes, expected, sizeof bytes), 0);
}

// Over random pixels, colours and coverages: additive never lowers a byte nor touches the
// alpha byte; destination alpha onto a clear pixel lands the colour exactly; additive
// destination alpha takes the larger alpha; no mode changes a pixel it skips.
TEST(ShapeBlendModes, InvariantsOverRandomPixels) {
  using namespace shapeblend;
  std::mt19937 random(20261221);
  for (int i = 0; i < 20000; ++i) {
    const uint32_t pixel = random();
    const uint8_t r = uint8_t(random()), g = uint8_t(random()), b = uint8_t(random()), a = uint8_t(random());
    const int cover = int(random() % 257) - 1;  // -1: no coverage array
    const uint32_t colourBgr = (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
    const int32_t w = cover < 0 ? a * 255 : a * cover;

    const uint32_t added = BlendOne<BlendAdditive>(pixel, r, g, b, a, cover);
    EXPECT_EQ(added >> 24, pixel >> 24);
    for (int shift : {0, 8, 16}) ASSERT_GE((added >> shift) & 0xFF, (pixel >> shift) & 0xFF) << i;

    const uint32_t clear = pixel & 0xFFFFFFu;
    const uint32_t composed = BlendOne<BlendAlphaDest>(clear, r, g, b, a, cover);
    if (w >= 256 && (cover >= 0 || a >= 2)) {
      ASSERT_EQ(composed & 0xFFFFFFu, colourBgr) << i;
      if (cover >= 0 && w < 64770) {
        ASSERT_EQ(composed >> 24, uint32_t((w + 255) >> 8)) << i;
      }
    }

    const uint32_t half = (pixel & 0xFFFFFFu) | (uint32_t(1 + random() % 254) << 24);
    const uint32_t raised = BlendOne<BlendAdditiveAlphaDest>(half, r, g, b, a, cover);
    const uint32_t wa = cover < 0 ? a : uint32_t((a * cover + 255) >> 8);
    if (wa > 1) {
      ASSERT_EQ(raised >> 24, std::max(half >> 24, wa)) << i;
    }

    const uint32_t normal = BlendOne<BlendNormal>(pixel, r, g, b, a, cover);
    if ((cover >= 0 && w <= 1020) || (cover < 0 && a <= 4)) {
      ASSERT_EQ(normal, pixel) << i;
    }
    if ((cover >= 0 && w >= 64005) || (cover < 0 && a >= 251)) {
      ASSERT_EQ(normal, colourBgr | (uint32_t(a) << 24)) << i;
    }
  }
}

// A span is each pixel blended by its own coverage, whatever the mode and colour: the stretches
// of full coverage an opaque colour stores whole come out as the per-pixel rule gives them.
TEST(ShapeBlendModes, ASpanBlendsEachPixelAsItsCoverageSays) {
  std::mt19937 rng(5);
  auto check = [&]<class Blend>(const char* mode) {
    for (int round = 0; round < 200; ++round) {
      const unsigned length = 1 + rng() % 40;
      std::vector<uint8_t> pixels(length * 4), expected;
      for (uint8_t& b : pixels) b = uint8_t(rng());
      std::vector<agg::int8u> covers(length);
      for (agg::int8u& c : covers) c = rng() % 3 ? agg::cover_full : agg::int8u(rng());
      const bool withCovers = rng() % 4 != 0;
      const uint8_t a = rng() % 2 ? 255 : uint8_t(rng());
      const uint8_t s[4] = {uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), a};
      expected = pixels;
      for (unsigned i = 0; i < length; ++i) {
        if (withCovers) {
          Blend::Covered(&expected[4 * i], s, covers[i]);
        } else {
          Blend::Full(&expected[4 * i], s);
        }
      }
      CAggRenderingBuffer buffer;
      buffer.Attach(pixels.data(), length, 1, int(length * 4));
      CShapePixelFormat<Blend> format(buffer);
      format.BlendSolidHSpan(0, 0, length, agg::rgba8(s[2], s[1], s[0], s[3]),
                             withCovers ? covers.data() : nullptr);
      ASSERT_EQ(pixels, expected) << mode << ", round " << round;
    }
  };
  check.operator()<shapeblend::BlendNormal>("normal");
  check.operator()<shapeblend::BlendAdditive>("additive");
  check.operator()<shapeblend::BlendAlphaDest>("alpha dest");
  check.operator()<shapeblend::BlendAdditiveAlphaDest>("additive alpha dest");
}
