#pragma once

// Per-pixel formulas shared by the span kernels, the format conversions and the
// row routines. Several of them differ from one another only in rounding, and
// each is reproduced bit for bit, so none may be "simplified" into another:
// Blend565 rounds down with 5/6-bit weights, the four-pixel blend rounds to
// nearest with 31/63 denominators, Blend24 truncates towards zero.
//
// Pixel layouts: 16-bit 5-6-5 (red 11-15, green 5-10, blue 0-4); 24-bit bytes
// blue, green, red; 32-bit bytes blue, green, red, alpha. Values passed by word
// keep the same order from the low byte up (a 24-bit value is 0x00RRGGBB).
// Buffers are byte pointers read without alignment assumptions.

#include <cstdint>
#include <cstring>

extern const uint32_t Expand5To8[32];
extern const uint32_t Expand6To8[64];

inline uint32_t PixelLoad16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

inline void PixelStore16(uint8_t* p, uint32_t v) {
  const uint16_t w = static_cast<uint16_t>(v);
  std::memcpy(p, &w, 2);
}

inline uint32_t PixelLoad24(const uint8_t* p) {
  return p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
}

inline void PixelStore24(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
}

inline uint32_t PixelLoad32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

inline void PixelStore32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// 5-6-5 to blue, green, red bytes (0x00RRGGBB).
inline uint32_t Expand565To24(uint32_t p) {
  return Expand5To8[p & 31] | (Expand6To8[(p >> 5) & 63] << 8) | (Expand5To8[(p >> 11) & 31] << 16);
}

// Scalar blend: weights a >> 3 (red, blue) and a >> 2 (green), steps rounded down (arithmetic
// shifts of the signed products). Inline: every 16-bit span calls it per pixel.
inline uint32_t Blend565(uint32_t d, uint32_t s, uint32_t a) {
  d &= 0xFFFF;
  s &= 0xFFFF;
  const int32_t a5 = static_cast<int32_t>(a >> 3);
  const int32_t a6 = static_cast<int32_t>(a >> 2);
  const int32_t rd = static_cast<int32_t>(d >> 11), gd = static_cast<int32_t>((d >> 5) & 63),
                bd = static_cast<int32_t>(d & 31);
  const int32_t rs = static_cast<int32_t>(s >> 11), gs = static_cast<int32_t>((s >> 5) & 63),
                bs = static_cast<int32_t>(s & 31);
  const int32_t r = rd + (((rs - rd) * a5) >> 5);
  const int32_t g = gd + (((gs - gd) * a6) >> 6);
  const int32_t b = bd + (((bs - bd) * a5) >> 5);
  return static_cast<uint32_t>((r << 11) | (g << 5) | b);
}

// The four-pixel blend's per-pixel rule, rounded to nearest with the 31 and 63 denominators
// ((v + (v >> 5)) >> 5 is floor(Y / 31 + 1/2) for every Y here); exact at a = 255 and a = 0.
inline uint32_t Blend565Mmx(uint32_t d, uint32_t s, uint32_t a) {
  const uint32_t a6 = (a & 0xFF) >> 2;
  const uint32_t a5 = a6 >> 1;
  auto channel5 = [a5](uint32_t cs, uint32_t cd) {
    const uint32_t v = cs * a5 + cd * (31 - a5) + 16;
    return (v + (v >> 5)) >> 5;
  };
  const uint32_t x = ((s >> 5) & 63) * a6 + ((d >> 5) & 63) * (63 - a6);
  const uint32_t y = 16 * x + 512;
  const uint32_t g = ((y + (y >> 6)) >> 10) & 63;
  return (channel5((s >> 11) & 31, (d >> 11) & 31) << 11) | (g << 5) | channel5(s & 31, d & 31);
}

void Blend565x4(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int groups);
void Blend565x4Const(uint8_t* dst, const uint8_t* src, uint32_t alpha, int groups);
// valuePair holds the value in both halves, alphaWord the alpha byte in all four bytes.
void Fill565x4(uint8_t* dst, uint32_t valuePair, uint32_t alphaWord, int groups);
// Each alpha byte is scaled to (a * level) >> 8 first.
void Blend565x4Scaled(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, uint32_t level, int groups);

// Each byte d + trunc((s - d) * a / 256).
inline uint32_t Blend24(uint32_t d, uint32_t s, uint32_t a) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int32_t dc = static_cast<int32_t>((d >> shift) & 0xFF);
    const int32_t sc = static_cast<int32_t>((s >> shift) & 0xFF);
    out |= static_cast<uint32_t>(dc + (sc - dc) * static_cast<int32_t>(a) / 256) << shift;
  }
  return out;
}

// 24-bit d towards the colour bytes of 32-bit s: d + trunc(((s - d) * a + 255) / 256).
uint32_t BlendArgbOver24(uint32_t d, uint32_t s, uint32_t a);

// 5-6-5 d under 32-bit s whose own alpha is scaled by scale; repacked through PackColor565.
uint32_t BlendArgbOver565(uint32_t d, uint32_t s, uint32_t scale);

// Spans over n 32-bit source pixels. The Level and tinted forms read AlphaLevelRow,
// BlitTint and ClampTable512 of the current blit.
void SpanArgbOver24(uint8_t* dst, const uint8_t* src, int n);
void SpanArgbOver24Level(uint8_t* dst, const uint8_t* src, int n);
void SpanArgbOver32Level(uint8_t* dst, const uint8_t* src, int n);
void SpanTintedArgbOver32(uint8_t* dst, const uint8_t* src, int n);
void SpanTintedArgbAdd32(uint8_t* dst, const uint8_t* src, int n);

// Row conversions shared by several blit types: 5-6-5 to 32 bits with alpha 255,
// 5-6-5 to 24 bits skipping the key 0, palette indices to 32 bits skipping index 0.
void Span565To32(uint8_t* dst, const uint8_t* src, int n);
void Span565To24Keyed(uint8_t* dst, const uint8_t* src, int n);
void SpanPalette8To32Keyed(uint8_t* dst, const uint8_t* src, int n, const uint8_t* palette);
