// The texture blend modes on known pixels: skip and replace thresholds, the tint, each
// destination-alpha case, with and without coverage. Bytes are blue, green, red, alpha.
#include "vector/TextureBlenders.h"

#include <array>
#include <cstdint>
#include <type_traits>

#include <gtest/gtest.h>

namespace {

using Bytes = std::array<uint8_t, 4>;
using ApplyFn = Bytes (*)(Bytes, const Bytes&, const Bytes&, int32_t);

// coverage -1 applies the rule without coverage.
template <class Blend>
Bytes Apply(Bytes d, const Bytes& t, const Bytes& c, int32_t coverage) {
  // A negative coverage cannot be a real one, so it picks the rule that takes no coverage
  // argument. Zero would still go to Covered.
  if (coverage < 0) {
    Blend::Full(d.data(), t.data(), c.data());
  } else {
    Blend::Covered(d.data(), t.data(), c.data(), coverage);
  }
  // The pixel came in by value, so the blend wrote to a local copy. Returning it lets one table
  // row feed a blend and be compared without touching the table.
  return d;
}

// One row of the table, filled by position, so the field order must match the rows. The mode text
// only labels failures; the function pointer decides which blend runs, and the two must be kept in
// step by hand.
struct BlendCase {
  const char* mode;
  ApplyFn apply;
  // All three use the byte order blue, green, red, alpha. A colour of {128, 255, 64, 200}
  // therefore scales blue by 128 and red by 64, the reverse of how agg::rgba8 is written in the
  // second test.
  Bytes pixel, texel, colour;
  int32_t coverage;
  // Exact bytes, rounding included. In the second row blue is 10 + (190 * 250 * 255 >> 16) = 10 +
  // 184 = 194. In the fifth, without coverage, it is 255 + (-255 * 128 >> 8) = 255 - 128 = 127,
  // because the negative product rounds down. A change that rounds differently breaks these rows.
  Bytes expected;
};

// clang-format off
const BlendCase kCases[] = {
    // Colour white: the texel as it is; 251 x 255 = 64005 replaces, alpha byte included.
    {"BlendTexture", Apply<textureblend::BlendTexture>, {10, 20, 30, 77}, {200, 100, 50, 255}, {255, 255, 255, 255}, 251, {200, 100, 50, 255}},
    {"BlendTexture", Apply<textureblend::BlendTexture>, {10, 20, 30, 77}, {200, 100, 50, 255}, {255, 255, 255, 255}, 250, {194, 97, 49, 77}},
    {"BlendTexture", Apply<textureblend::BlendTexture>, {10, 20, 30, 77}, {200, 100, 50, 4}, {255, 255, 255, 255}, 255, {10, 20, 30, 77}},
    {"BlendTexture", Apply<textureblend::BlendTexture>, {10, 20, 30, 77}, {200, 100, 50, 5}, {255, 255, 255, 255}, 255, {13, 21, 30, 77}},
    {"BlendTexture", Apply<textureblend::BlendTexture>, {255, 20, 30, 77}, {0, 100, 50, 128}, {255, 255, 255, 255}, -1, {127, 60, 40, 77}},
    {"BlendTexture", Apply<textureblend::BlendTexture>, {10, 20, 30, 77}, {200, 100, 50, 251}, {255, 255, 255, 255}, -1, {200, 100, 50, 251}},
    {"BlendTexture", Apply<textureblend::BlendTexture>, {10, 20, 30, 77}, {200, 100, 50, 4}, {255, 255, 255, 255}, -1, {10, 20, 30, 77}},
    // Tinted: a replaced pixel gets alpha 0.
    {"BlendTextureTinted", Apply<textureblend::BlendTextureTinted>, {10, 20, 30, 77}, {200, 100, 50, 255}, {128, 255, 64, 200}, 255, {79, 81, 16, 77}},
    {"BlendTextureTinted", Apply<textureblend::BlendTextureTinted>, {10, 20, 30, 77}, {200, 100, 50, 255}, {255, 255, 255, 254}, 255, {199, 99, 49, 0}},
    {"BlendTextureTinted", Apply<textureblend::BlendTextureTinted>, {10, 20, 30, 77}, {200, 100, 50, 255}, {255, 255, 255, 254}, -1, {199, 99, 49, 0}},
    {"BlendTextureTinted", Apply<textureblend::BlendTextureTinted>, {10, 20, 30, 77}, {200, 100, 50, 100}, {128, 255, 64, 200}, -1, {37, 44, 24, 77}},
    {"BlendTextureTinted", Apply<textureblend::BlendTextureTinted>, {10, 20, 30, 77}, {200, 100, 50, 4}, {255, 255, 255, 255}, 255, {10, 20, 30, 77}},
    // Additive saturates and never touches the alpha byte.
    {"BlendTextureAdditive", Apply<textureblend::BlendTextureAdditive>, {100, 200, 250, 9}, {200, 100, 50, 255}, {255, 255, 255, 128}, 255, {198, 249, 255, 9}},
    {"BlendTextureAdditive", Apply<textureblend::BlendTextureAdditive>, {100, 200, 250, 9}, {200, 100, 50, 255}, {255, 255, 255, 128}, -1, {199, 249, 255, 9}},
    {"BlendTextureAdditive", Apply<textureblend::BlendTextureAdditive>, {100, 200, 250, 9}, {200, 100, 50, 4}, {255, 255, 255, 255}, 255, {100, 200, 250, 9}},
    // Destination alpha: empty, opaque and half-transparent pixels, replace and skip.
    {"BlendTextureAlphaDest", Apply<textureblend::BlendTextureAlphaDest>, {10, 20, 30, 0}, {200, 100, 50, 128}, {255, 128, 255, 255}, 255, {200, 50, 50, 128}},
    {"BlendTextureAlphaDest", Apply<textureblend::BlendTextureAlphaDest>, {10, 20, 30, 255}, {200, 100, 50, 128}, {255, 128, 255, 255}, 255, {104, 34, 39, 255}},
    {"BlendTextureAlphaDest", Apply<textureblend::BlendTextureAlphaDest>, {10, 20, 30, 128}, {200, 100, 50, 128}, {255, 128, 255, 255}, 255, {135, 39, 43, 191}},
    {"BlendTextureAlphaDest", Apply<textureblend::BlendTextureAlphaDest>, {10, 20, 30, 128}, {200, 100, 50, 255}, {255, 128, 255, 255}, 255, {200, 50, 50, 255}},
    {"BlendTextureAlphaDest", Apply<textureblend::BlendTextureAlphaDest>, {10, 20, 30, 128}, {200, 100, 50, 255}, {255, 128, 255, 255}, 253, {198, 49, 49, 253}},
    {"BlendTextureAlphaDest", Apply<textureblend::BlendTextureAlphaDest>, {10, 20, 30, 128}, {200, 100, 50, 1}, {255, 128, 255, 255}, 255, {10, 20, 30, 128}},
    {"BlendTextureAlphaDest", Apply<textureblend::BlendTextureAlphaDest>, {10, 20, 30, 128}, {200, 100, 50, 128}, {255, 128, 255, 255}, -1, {136, 39, 43, 191}},
    {"BlendTextureAdditiveAlphaDest", Apply<textureblend::BlendTextureAdditiveAlphaDest>, {10, 20, 30, 0}, {200, 100, 50, 128}, {255, 128, 255, 255}, 255, {199, 50, 49, 127}},
    {"BlendTextureAdditiveAlphaDest", Apply<textureblend::BlendTextureAdditiveAlphaDest>, {100, 200, 250, 255}, {200, 100, 50, 128}, {255, 128, 255, 255}, 255, {198, 224, 255, 255}},
    {"BlendTextureAdditiveAlphaDest", Apply<textureblend::BlendTextureAdditiveAlphaDest>, {10, 20, 30, 100}, {200, 100, 50, 255}, {255, 128, 255, 255}, 255, {202, 57, 60, 254}},
    {"BlendTextureAdditiveAlphaDest", Apply<textureblend::BlendTextureAdditiveAlphaDest>, {10, 20, 30, 100}, {200, 100, 50, 1}, {255, 128, 255, 255}, 255, {10, 20, 30, 100}},
    {"BlendTextureAdditiveAlphaDest", Apply<textureblend::BlendTextureAdditiveAlphaDest>, {10, 20, 30, 0}, {200, 100, 50, 128}, {255, 128, 255, 255}, -1, {199, 50, 49, 128}},
    {"BlendTextureAdditiveAlphaDest", Apply<textureblend::BlendTextureAdditiveAlphaDest>, {100, 200, 250, 255}, {200, 100, 50, 128}, {255, 128, 255, 255}, -1, {199, 225, 255, 255}},
    {"BlendTextureAdditiveAlphaDest", Apply<textureblend::BlendTextureAdditiveAlphaDest>, {10, 20, 30, 100}, {200, 100, 50, 128}, {255, 128, 255, 255}, -1, {206, 65, 72, 128}},
    {"BlendTextureAdditiveAlphaDest", Apply<textureblend::BlendTextureAdditiveAlphaDest>, {10, 20, 30, 100}, {200, 100, 50, 1}, {255, 128, 255, 255}, -1, {10, 20, 30, 100}},
};
// clang-format on

}  // namespace

TEST(TextureBlenders, KnownPixels) {
  // Counts rows from zero so that a failure can be traced to its row, as several rows share the
  // same mode and coverage.
  int index = 0;
  for (const BlendCase& c : kCases) {
    // Comparing the arrays checks all four bytes, so a mode that should leave the alpha byte alone
    // fails if it writes it. EXPECT lets the remaining rows run after a mismatch.
    EXPECT_EQ(c.apply(c.pixel, c.texel, c.colour, c.coverage), c.expected)
        << "case " << index << " (" << c.mode << ", coverage " << c.coverage << ")";
    ++index;
  }
}

// Checks which blend type is chosen, without blending anything. Flag 1 selects additive, 2
// destination alpha, and both together the combined mode. Only with neither set does the colour
// matter: opaque white takes the plain blend, and a single channel at 254 is enough for the tinted
// one.
TEST(TextureBlenders, ModeFollowsFlagsAndColour) {
  struct ModeCase {
    uint32_t flags;
    // agg::rgba8 takes red, green, blue, alpha.
    agg::rgba8 colour;
    int expected;  // 0 texture, 1 tinted, 2 additive, 3 alpha dest, 4 additive alpha dest
  };
  // Flags 4 with white expects the plain mode, so bits other than 1 and 2 must not affect the
  // choice. The last row has a strong tint and still expects mode 4, because the flags come before
  // the colour.
  const ModeCase cases[] = {
      {0, agg::rgba8(255, 255, 255, 255), 0}, {0, agg::rgba8(255, 255, 255, 254), 1},
      {0, agg::rgba8(254, 255, 255, 255), 1}, {4, agg::rgba8(255, 255, 255, 255), 0},
      {1, agg::rgba8(255, 255, 255, 255), 2}, {2, agg::rgba8(255, 255, 255, 255), 3},
      {3, agg::rgba8(10, 20, 30, 40), 4},
  };
  for (const ModeCase& c : cases) {
    // No expected value is -1, so a chooser that never calls the lambda, or passes an unlisted
    // type, fails the comparison.
    int chosen = -1;
    // The chosen mode arrives as a template argument, not as a value, so the lambda has to compare
    // types. The five types are distinct, so at most one of the tests below assigns.
    WithTextureBlendMode(c.flags, c.colour, [&]<class Blend>() {
      if (std::is_same_v<Blend, textureblend::BlendTexture>) chosen = 0;
      if (std::is_same_v<Blend, textureblend::BlendTextureTinted>) chosen = 1;
      if (std::is_same_v<Blend, textureblend::BlendTextureAdditive>) chosen = 2;
      if (std::is_same_v<Blend, textureblend::BlendTextureAlphaDest>) chosen = 3;
      if (std::is_same_v<Blend, textureblend::BlendTextureAdditiveAlphaDest>) chosen = 4;
    });
    // The alpha is cast to int because an 8-bit channel would be streamed as a character.
    EXPECT_EQ(chosen, c.expected) << "flags " << c.flags << " alpha " << int(c.colour.a);
  }
}
