// The span sets of 5-6-5 runs that the run-length decoders also call by type, so that a
// kernel drawing with them picks its spans once per blit instead of once per run. Internal to
// the blitter's span and run-length files; the span table's entries are built from the same
// types.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "blit/Blend565Groups.h"
#include "blit/BlendArithmetic.h"
#include "blit/BlitDispatch.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace span_sets {

// A run's bytes (up to 126) in 16-byte moves, the last one overlapping the one before; short
// runs in one or two moves of their own size. No library call for a copy this short.
[[gnu::always_inline]] inline void CopyRunBytes(uint8_t* d, const uint8_t* s, size_t bytes) {
#if defined(__SSE2__)
  if (bytes >= 16) {
    const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + bytes - 16));
    for (size_t at = 0; at + 16 < bytes; at += 16)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + at),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + bytes - 16), last);
    return;
  }
#endif
  if (bytes >= 8) {
    uint64_t a, b;
    std::memcpy(&a, s, 8);
    std::memcpy(&b, s + bytes - 8, 8);
    std::memcpy(d, &a, 8);
    std::memcpy(d + bytes - 8, &b, 8);
  } else if (bytes >= 4) {
    uint32_t a, b;
    std::memcpy(&a, s, 4);
    std::memcpy(&b, s + bytes - 4, 4);
    std::memcpy(d, &a, 4);
    std::memcpy(d + bytes - 4, &b, 4);
  } else if (bytes >= 2) {
    uint16_t a;
    std::memcpy(&a, s, 2);
    std::memcpy(d, &a, 2);
  }
}

struct Plain16 {
  [[gnu::always_inline]] static void Literal(uint8_t* d, const uint8_t* s, const uint8_t*, int n) {
    CopyRunBytes(d, s, 2 * size_t(n));
  }
  static void Fill(uint8_t* d, uint32_t v, uint32_t, int n) {
    for (int i = 0; i < n; ++i) PixelStore16(d + 2 * i, v);
  }
};

// Four-pixel groups from the run's start, then the scalar formula for the rest (on lanes, as
// Blend565 computes it per pixel).
struct Alpha565Mmx {
  [[gnu::always_inline]] static void Literal(uint8_t* d, const uint8_t* s, const uint8_t* a, int n) {
    const int grouped = n & ~3;
    BlendGroups(d, s, 0, a, 0, 256, grouped);
    BlendTail(d + 2 * grouped, s + 2 * grouped, 0, a + grouped, nullptr, 0, n - grouped);
  }
  [[gnu::always_inline]] static void Fill(uint8_t* d, uint32_t v, uint32_t a, int n) {
    const int grouped = n & ~3;
    a &= 0xFF;
    BlendGroups(d, nullptr, v & 0xFFFF, nullptr, a, 256, grouped);
    BlendTail(d + 2 * grouped, nullptr, v & 0xFFFF, nullptr, nullptr, a, n - grouped);
  }
#if defined(__SSE2__)
  // The same where WideRunReach(n) pixels of each stream may be touched (n at least 1).
  [[gnu::always_inline]] static void LiteralWide(uint8_t* d, const uint8_t* s, const uint8_t* a, int n) {
    BlendRunWide(d, s, 0, a, 0, n);
  }
  [[gnu::always_inline]] static void FillWide(uint8_t* d, uint32_t v, uint32_t a, int n) {
    BlendRunWide(d, nullptr, v & 0xFFFF, nullptr, a & 0xFF, n);
  }
#endif
};

struct Level565Mmx {
  [[gnu::always_inline]] static void Literal(uint8_t* d, const uint8_t* s, const uint8_t*, int n) {
    const uint32_t level = AlphaLevelRow[255];
    const int grouped = n & ~3;
    BlendGroups(d, s, 0, nullptr, level & 0xFF, 256, grouped);
    BlendTail(d + 2 * grouped, s + 2 * grouped, 0, nullptr, nullptr, level, n - grouped);
  }
  [[gnu::always_inline]] static void Fill(uint8_t* d, uint32_t v, uint32_t, int n) {
    const uint32_t level = AlphaLevelRow[255];
    const int grouped = n & ~3;
    BlendGroups(d, nullptr, v & 0xFFFF, nullptr, level & 0xFF, 256, grouped);
    BlendTail(d + 2 * grouped, nullptr, v & 0xFFFF, nullptr, nullptr, level, n - grouped);
  }
};

// Literal groups scale each alpha by the level with a shift (a * L) >> 8, while the
// remainder and fill runs use the table row R[a]: the two differ in rounding.
struct ScaledAlpha565Mmx {
  [[gnu::always_inline]] static void Literal(uint8_t* d, const uint8_t* s, const uint8_t* a, int n) {
    const int grouped = n & ~3;
    BlendGroups(d, s, 0, a, 0, AlphaLevelRow[255] & 0xFF, grouped);
    BlendTail(d + 2 * grouped, s + 2 * grouped, 0, a + grouped, AlphaLevelRow, 0, n - grouped);
  }
  [[gnu::always_inline]] static void Fill(uint8_t* d, uint32_t v, uint32_t a, int n) {
    const uint32_t w = AlphaLevelRow[a & 0xFF];
    const int grouped = n & ~3;
    BlendGroups(d, nullptr, v & 0xFFFF, nullptr, w & 0xFF, 256, grouped);
    BlendTail(d + 2 * grouped, nullptr, v & 0xFFFF, nullptr, nullptr, w, n - grouped);
  }
};

}  // namespace span_sets
