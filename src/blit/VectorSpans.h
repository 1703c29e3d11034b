// The vector twins of the hottest spans: SSE2, four pixels at a time, each giving exactly the
// bytes of its plain form (the inline per-pixel functions below, which also finish the rows).
// x86-64 always has SSE2; elsewhere the twins run the plain forms.
#pragma once

#include <cstdint>
#include <cstring>

#include "blit/BlendArithmetic.h"

// 32-bit pixel over 32-bit pixel by weight a: below 4 skips, 251 and more copies the pixel, else
// every byte d (alpha included) becomes d + ((s - d) * (a / 2)) / 128, rounded down. The result
// lies between d and s, so it needs no clamp.
inline void BlendOver32(uint8_t* dst, const uint8_t* src, uint32_t a) {
  if (a < 4) return;
  if (a >= 251) {
    std::memcpy(dst, src, 4);
    return;
  }
  const int32_t half = int32_t(a >> 1);
  for (int i = 0; i < 4; ++i) {
    int32_t d = dst[i];
    dst[i] = uint8_t(d + (((int32_t(src[i]) - d) * half) >> 7));
  }
}

// The weight of a source pixel for a level of 0 to 256: (source alpha * level) / 256, so 256
// leaves the source alpha as it is.
inline uint32_t BlendWeight32(const uint8_t* src, uint32_t level) { return (uint32_t(src[3]) * level) >> 8; }

// 32-bit blue, green, red, alpha to 5-6-5 by keeping each channel's high bits.
inline uint32_t Truncate32To565(const uint8_t* s) {
  return (uint32_t(s[0]) >> 3) + ((uint32_t(s[1]) >> 2) << 5) + ((uint32_t(s[2]) >> 3) << 11);
}

// n palette indices to 5-6-5 through Palette565Table (the low 16 bits of its entries), four at a
// store.
void SpanPalette8To565Sse2(uint8_t* dst, const uint8_t* src, int32_t n);

// n pixels of BlendOver32 with the weights of BlendWeight32 (level 0 to 256).
void SpanBlendOver32Sse2(uint8_t* dst, const uint8_t* src, int32_t n, uint32_t level);
// n pixels of Truncate32To565.
void SpanTruncate32To565Sse2(uint8_t* dst, const uint8_t* src, int32_t n);
// n 24-bit pixels to 5-6-5, each channel rounded to nearest as the channel tables do; only once
// the tables are built (before that the tables hold 0 and the plain form must run).
void SpanRound24To565Sse2(uint8_t* dst, const uint8_t* src, int32_t n);

// The copy types' spans (BlendArithmetic.h) four pixels at a time: SpanArgbOver32Level with
// the weights of AlphaLevelRow, which must be a row of AlphaMultiplyTable (the weights are
// computed from its level), and the two tinted spans reading BlitTint.
void SpanArgbOver32LevelSse2(uint8_t* dst, const uint8_t* src, int n);
void SpanTintedArgbOver32Sse2(uint8_t* dst, const uint8_t* src, int n);
void SpanTintedArgbAdd32Sse2(uint8_t* dst, const uint8_t* src, int n);
