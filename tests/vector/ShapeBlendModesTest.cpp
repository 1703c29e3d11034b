// The four solid blend modes of the shape pixel format, at their thresholds.
#include <gtest/gtest.h>

#include <cstring>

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
