/*
 * Blends and converts rows of pixels between 5-6-5, 24-bit, 32-bit and palette forms, and defines
 * the tables that widen 5- and 6-bit channels to bytes. The four-pixel blends all pass to
 * BlendGroups, where a null pointer selects a constant source or alpha. The ARGB spans take an
 * alpha for each pixel, then skip, copy or blend it by thresholds that differ between spans. Some
 * also depend on tables and a tint set up for the current blit, which must be ready before the
 * call. No span clips: both buffers must hold n pixels.
 */
#include "blit/BlendArithmetic.h"

#include "blit/Blend565Groups.h"
#include "blit/BlitDispatch.h"
#include "blit/BlitTables.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Entry 11 is 91 rather than the rounded 90; stored pixels depend on it.
const uint32_t Expand5To8[32] = {0,   8,   16,  25,  33,  41,  49,  58,  66,  74,  82,
                                 91,  99,  107, 115, 123, 132, 140, 148, 156, 165, 173,
                                 181, 189, 197, 206, 214, 222, 230, 239, 247, 255};

namespace {

// Rounds i * 255 / 63 to nearest in integers by doubling both sides: i = 32 gives 16383 / 126 =
// 130, where the exact value is 129.5.
constexpr uint32_t RoundedExpand6(uint32_t i) { return (i * 255 * 2 + 63) / 126; }

// One byte lane of Blend24-style steps: d + trunc(t / 256).
inline int32_t TruncDiv256(int32_t t) { return t / 256; }

inline uint32_t Channel(uint32_t p, int shift) { return (p >> shift) & 0xFF; }

}  // namespace

const uint32_t Expand6To8[64] = {
#define E(i) RoundedExpand6(i)
    E(0),  E(1),  E(2),  E(3),  E(4),  E(5),  E(6),  E(7),  E(8),  E(9),  E(10), E(11), E(12),
    E(13), E(14), E(15), E(16), E(17), E(18), E(19), E(20), E(21), E(22), E(23), E(24), E(25),
    E(26), E(27), E(28), E(29), E(30), E(31), E(32), E(33), E(34), E(35), E(36), E(37), E(38),
    E(39), E(40), E(41), E(42), E(43), E(44), E(45), E(46), E(47), E(48), E(49), E(50), E(51),
    E(52), E(53), E(54), E(55), E(56), E(57), E(58), E(59), E(60), E(61), E(62), E(63)
#undef E
};

void Blend565x4(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int groups) {
  // The zeros are unused while src and alpha are given, and 256 leaves the alpha bytes unscaled.
  BlendGroups(dst, src, 0, alpha, 0, 256, groups * 4);
}

void Blend565x4Const(uint8_t* dst, const uint8_t* src, uint32_t alpha, int groups) {
  BlendGroups(dst, src, 0, nullptr, alpha & 0xFF, 256, groups * 4);
}

void Fill565x4(uint8_t* dst, uint32_t valuePair, uint32_t alphaWord, int groups) {
  // BlendGroups repeats the value and the alpha across its lanes itself, so one half and one byte
  // are enough.
  BlendGroups(dst, nullptr, valuePair & 0xFFFF, nullptr, alphaWord & 0xFF, 256, groups * 4);
}

void Blend565x4Scaled(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, uint32_t level, int groups) {
  // The mask keeps the level within 0 to 255, so scaling is applied on every call. Level 255 turns
  // alpha 255 into 254, whose weights 63 and 31 still copy the source exactly.
  BlendGroups(dst, src, 0, alpha, 0, level & 0xFF, groups * 4);
}

uint32_t BlendArgbOver24(uint32_t d, uint32_t s, uint32_t a) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int32_t dc = static_cast<int32_t>(Channel(d, shift));
    const int32_t sc = static_cast<int32_t>(Channel(s, shift));
    // The 255 is added before truncation, so steps up and down differ: at a = 128, 0 towards 10
    // moves by 5, but 10 towards 0 moves by only 4. With a = 255, 0 towards 255 arrives at 255
    // exactly.
    const int32_t c = dc + TruncDiv256((sc - dc) * static_cast<int32_t>(a) + 255);
    out |= static_cast<uint32_t>(c) << shift;
  }
  return out;
}

uint32_t BlendArgbOver565(uint32_t d, uint32_t s, uint32_t scale) {
  // Rounded up, so the alpha is 0 only when the product is 0, and 255 stays 255 for a scale of 255
  // or 256.
  const int32_t a = static_cast<int32_t>(((s >> 24) * scale + 255) >> 8);
  // Blue, green, red, to match the source bytes picked by 8 * i below. Blending happens on full
  // bytes, and precision is dropped only when the result is packed.
  const int32_t e[3] = {static_cast<int32_t>(Expand5To8[d & 31]),
                        static_cast<int32_t>(Expand6To8[(d >> 5) & 63]),
                        static_cast<int32_t>(Expand5To8[(d >> 11) & 31])};
  int32_t c[3];
  for (int i = 0; i < 3; ++i) {
    const int32_t sc = static_cast<int32_t>(Channel(s, 8 * i));
    c[i] = e[i] + TruncDiv256((sc - e[i]) * a + 255);
  }
  return PackColor565(c[2], c[1], c[0]);
}

void SpanArgbOver24(uint8_t* dst, const uint8_t* src, int n) {
  for (int i = 0; i < n; ++i, dst += 3, src += 4) {
    const uint32_t s = PixelLoad32(src);
    const uint32_t a = s >> 24;
    // From 253 up the source is copied without reading the destination; alpha 0 leaves the
    // destination as it is.
    if (a >= 253)
      PixelStore24(dst, s & 0xFFFFFF);
    else if (a != 0)
      PixelStore24(dst, BlendArgbOver24(PixelLoad24(dst), s, a));
  }
}

void SpanArgbOver24Level(uint8_t* dst, const uint8_t* src, int n) {
  for (int i = 0; i < n; ++i, dst += 3, src += 4) {
    const uint32_t s = PixelLoad32(src);
    const uint32_t a = s >> 24;
    // This test is on the source's own alpha and the one below on the row's value: alpha 5 is
    // skipped whatever the row holds, while alpha 200 is copied if the row raises it to 251.
    if (a <= 5) continue;
    const uint32_t w = AlphaLevelRow[a];
    if (w > 250)
      PixelStore24(dst, s & 0xFFFFFF);
    else
      PixelStore24(dst, BlendArgbOver24(PixelLoad24(dst), s, w));
  }
}

namespace {

// d + floor((c - d) * a / 256) on the three colour bytes.
inline uint32_t FloorBlendColour(uint32_t d, uint32_t c, uint32_t a) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int32_t dc = static_cast<int32_t>(Channel(d, shift));
    const int32_t cc = static_cast<int32_t>(Channel(c, shift));
    // The arithmetic shift rounds down, so a falling channel moves at least one step for any
    // nonzero alpha: 1 towards 0 at a = 1 gives 0, where BlendArgbOver24 stays at 1. The top byte
    // of the result is 0.
    const int32_t v = dc + (((cc - dc) * static_cast<int32_t>(a)) >> 8);
    out |= static_cast<uint32_t>(v) << shift;
  }
  return out;
}

// Dividing by 256 and not 255 darkens slightly even with a white tint: 255 * 255 >> 8 is 254.
inline uint32_t TintColour(uint32_t s, uint32_t tint) {
  const uint32_t b = ((s & 0xFF) * (tint & 0xFF)) >> 8;
  const uint32_t g = (Channel(s, 8) * Channel(tint, 8)) >> 8;
  const uint32_t r = (Channel(s, 16) * Channel(tint, 16)) >> 8;
  return b | (g << 8) | (r << 16);
}

}  // namespace

void SpanArgbOver32Level(uint8_t* dst, const uint8_t* src, int n) {
  for (int i = 0; i < n; ++i, dst += 4, src += 4) {
    const uint32_t s = PixelLoad32(src);
    // Unlike the 24-bit Level span, both thresholds here apply to the row's value.
    const uint32_t a = AlphaLevelRow[s >> 24];
    if (a < 4) continue;
    if (a > 251)
      PixelStore32(dst, s);
    else
      PixelStore32(dst, FloorBlendColour(PixelLoad32(dst), s, a));
  }
}

namespace {

// The tinted spans: alpha = (source alpha * tint alpha) >> 8, below 4 skips; otherwise combine
// (destination, tinted colour, alpha) gives the new pixel.
template <class Combine>
void TintedSpan(uint8_t* dst, const uint8_t* src, int n, Combine combine) {
  // Read once: the stores go through a byte pointer, which may alias the global, so reading it in
  // the loop could mean a reload for each pixel.
  const uint32_t tint = BlitTint;
  for (int i = 0; i < n; ++i, dst += 4, src += 4) {
    const uint32_t s = PixelLoad32(src);
    // Two opaque alphas give 254, not 255, which the combine steps must allow for. A tint alpha of
    // 4 or less draws nothing, since even 4 * 255 >> 8 is 3.
    const uint32_t a = ((s >> 24) * (tint >> 24)) >> 8;
    if (a < 4) continue;
    PixelStore32(dst, combine(PixelLoad32(dst), TintColour(s, tint), a));
  }
}

}  // namespace

void SpanTintedArgbOver32(uint8_t* dst, const uint8_t* src, int n) {
  TintedSpan(dst, src, n, [](uint32_t d, uint32_t tinted, uint32_t a) {
    return a > 251 ? tinted : FloorBlendColour(d, tinted, a) | (d & 0xFF000000u);
  });
}

void SpanTintedArgbAdd32(uint8_t* dst, const uint8_t* src, int n) {
  TintedSpan(dst, src, n, [](uint32_t d, uint32_t tinted, uint32_t a) {
    // The destination keeps its alpha byte. Each table index is at most 255 + (254 * 254 >> 8) =
    // 507, which stays below 512.
    uint32_t out = d & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
      out |= ClampTable512[Channel(d, shift) + ((Channel(tinted, shift) * a) >> 8)] << shift;
    return out;
  });
}

void Span565To32(uint8_t* dst, const uint8_t* src, int n) {
  for (int i = 0; i < n; ++i, dst += 4, src += 2)
    PixelStore32(dst, Expand565To24(PixelLoad16(src)) | 0xFF000000u);
}

void Span565To24Keyed(uint8_t* dst, const uint8_t* src, int n) {
  for (int i = 0; i < n; ++i, dst += 3, src += 2) {
    const uint32_t s = PixelLoad16(src);
    if (s != 0) PixelStore24(dst, Expand565To24(s));
  }
}

void SpanPalette8To32Keyed(uint8_t* dst, const uint8_t* src, int n, const uint8_t* palette) {
  // Without a palette the row is left untouched.
  if (palette == nullptr) return;
  for (int i = 0; i < n; ++i, dst += 4) {
    const uint32_t index = src[i];
    // Entries are 3 bytes in blue, green, red order, so index 255 reads bytes 765 to 767 and the
    // palette must be that long.
    if (index != 0) PixelStore32(dst, PixelLoad24(palette + 3 * index) | 0xFF000000u);
  }
}
