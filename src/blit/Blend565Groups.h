// The four-pixel 5-6-5 blends of the MMX-form span sets, inline so that the fixed-length spans
// unroll them. Internal to the blitter's span and blend files.
#pragma once

#include <cstdint>
#include <cstring>

#include "blit/BlendArithmetic.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__SSE2__)
// The per-pixel rule on eight 16-bit lanes; every intermediate value fits in 16 bits.
[[gnu::always_inline]] inline __m128i BlendLanes(__m128i d, __m128i s, __m128i a) {
  const __m128i m31 = _mm_set1_epi16(31), m63 = _mm_set1_epi16(63);
  const __m128i a6 = _mm_srli_epi16(a, 2);
  const __m128i a5 = _mm_srli_epi16(a6, 1);
  auto channel5 = [&](__m128i cs, __m128i cd) {
    const __m128i v =
        _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(cs, a5), _mm_mullo_epi16(cd, _mm_sub_epi16(m31, a5))),
                      _mm_set1_epi16(16));
    return _mm_srli_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 5)), 5);
  };
  const __m128i r = channel5(_mm_srli_epi16(s, 11), _mm_srli_epi16(d, 11));
  const __m128i b = channel5(_mm_and_si128(s, m31), _mm_and_si128(d, m31));
  const __m128i gs = _mm_and_si128(_mm_srli_epi16(s, 5), m63), gd = _mm_and_si128(_mm_srli_epi16(d, 5), m63);
  const __m128i x = _mm_add_epi16(_mm_mullo_epi16(gs, a6), _mm_mullo_epi16(gd, _mm_sub_epi16(m63, a6)));
  const __m128i y = _mm_add_epi16(_mm_slli_epi16(x, 4), _mm_set1_epi16(512));
  const __m128i g = _mm_and_si128(_mm_srli_epi16(_mm_add_epi16(y, _mm_srli_epi16(y, 6)), 10), m63);
  return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, 11), _mm_slli_epi16(g, 5)), b);
}
#endif

// The four-pixel blends over `pixels` pixels (a multiple of 4): source pixels from src, or the
// one value when src is null; alpha bytes from alpha, or the one alpha when it is null; each
// alpha scaled to (a * level) >> 8 unless level is 256.
[[gnu::always_inline]] inline void BlendGroups(uint8_t* dst, const uint8_t* src, uint32_t value,
                                               const uint8_t* alpha, uint32_t oneAlpha, uint32_t level,
                                               int pixels) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i values = _mm_set1_epi16(static_cast<int16_t>(value));
  auto alphas = [&](__m128i bytes) {
    __m128i a = alpha ? _mm_unpacklo_epi8(bytes, zero) : _mm_set1_epi16(static_cast<int16_t>(oneAlpha));
    if (level != 256) a = _mm_srli_epi16(_mm_mullo_epi16(a, _mm_set1_epi16(static_cast<int16_t>(level))), 8);
    return a;
  };
  for (; i + 8 <= pixels; i += 8) {
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + 2 * i));
    const __m128i s = src ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 2 * i)) : values;
    const __m128i a = alphas(alpha ? _mm_loadl_epi64(reinterpret_cast<const __m128i*>(alpha + i)) : zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * i), BlendLanes(d, s, a));
  }
  // A last single group: four lanes loaded and stored, the others ignored.
  if (i + 4 <= pixels) {
    const __m128i d = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(dst + 2 * i));
    const __m128i s = src ? _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + 2 * i)) : values;
    int32_t four = 0;
    if (alpha) std::memcpy(&four, alpha + i, 4);
    const __m128i a = alphas(_mm_cvtsi32_si128(four));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + 2 * i), BlendLanes(d, s, a));
    i += 4;
  }
#endif
  for (; i < pixels; ++i) {
    uint32_t a = alpha ? alpha[i] : oneAlpha;
    if (level != 256) a = (a * level) >> 8;
    const uint32_t sp = src ? PixelLoad16(src + 2 * i) : value;
    PixelStore16(dst + 2 * i, Blend565Mmx(PixelLoad16(dst + 2 * i), sp, a));
  }
}

#if defined(__SSE2__)
// Blend565's rule on eight 16-bit lanes: each channel moves by its difference times the weight,
// shifted right arithmetically; every product fits 16 bits.
[[gnu::always_inline]] inline __m128i BlendLanesFloor(__m128i d, __m128i s, __m128i a) {
  const __m128i m31 = _mm_set1_epi16(31), m63 = _mm_set1_epi16(63);
  const __m128i a5 = _mm_srli_epi16(a, 3), a6 = _mm_srli_epi16(a, 2);
  const __m128i rd = _mm_srli_epi16(d, 11), rs = _mm_srli_epi16(s, 11);
  const __m128i gd = _mm_and_si128(_mm_srli_epi16(d, 5), m63), gs = _mm_and_si128(_mm_srli_epi16(s, 5), m63);
  const __m128i bd = _mm_and_si128(d, m31), bs = _mm_and_si128(s, m31);
  const __m128i r = _mm_add_epi16(rd, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(rs, rd), a5), 5));
  const __m128i g = _mm_add_epi16(gd, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(gs, gd), a6), 6));
  const __m128i b = _mm_add_epi16(bd, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(bs, bd), a5), 5));
  return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, 11), _mm_slli_epi16(g, 5)), b);
}

// Count 16-bit pixels (1 to 3) as the low lanes of one word, put together in registers: a word
// stored in parts and read back whole would wait for the parts.
template <int Count>
[[gnu::always_inline]] inline uint64_t LoadPixels16(const uint8_t* p) {
  uint64_t v = PixelLoad16(p);
  if (Count >= 2) v |= uint64_t(PixelLoad16(p + 2)) << 16;
  if (Count >= 3) v |= uint64_t(PixelLoad16(p + 4)) << 32;
  return v;
}

template <int Count>
[[gnu::always_inline]] inline void StorePixels16(uint8_t* p, uint64_t v) {
  PixelStore16(p, uint32_t(v));
  if (Count >= 2) PixelStore16(p + 2, uint32_t(v >> 16));
  if (Count >= 3) PixelStore16(p + 4, uint32_t(v >> 32));
}

template <int Count>
[[gnu::always_inline]] inline void BlendTailLanes(uint8_t* dst, const uint8_t* src, uint32_t value,
                                                  const uint8_t* alpha, const uint32_t* row,
                                                  uint32_t weight) {
  const __m128i d = _mm_cvtsi64_si128(static_cast<int64_t>(LoadPixels16<Count>(dst)));
  const __m128i s = src != nullptr ? _mm_cvtsi64_si128(static_cast<int64_t>(LoadPixels16<Count>(src)))
                                   : _mm_set1_epi16(static_cast<int16_t>(value));
  __m128i a;
  if (alpha != nullptr) {
    uint64_t w = 0;
    for (int i = 0; i < Count; ++i)
      w |= uint64_t(row != nullptr ? row[alpha[i]] & 0xFFFF : alpha[i]) << (16 * i);
    a = _mm_cvtsi64_si128(static_cast<int64_t>(w));
  } else {
    a = _mm_set1_epi16(static_cast<int16_t>(weight));
  }
  StorePixels16<Count>(dst, static_cast<uint64_t>(_mm_cvtsi128_si64(BlendLanesFloor(d, s, a))));
}
#endif

#if defined(__SSE2__)
// Lanes 0 to n - 1 set, n = 0 to 8.
// clang-format off
alignas(16) inline constexpr uint16_t kLeadingLanes16[9][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0xFFFF, 0, 0, 0, 0, 0, 0, 0},
    {0xFFFF, 0xFFFF, 0, 0, 0, 0, 0, 0},
    {0xFFFF, 0xFFFF, 0xFFFF, 0, 0, 0, 0, 0},
    {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0, 0, 0, 0},
    {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0, 0, 0},
    {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0, 0},
    {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0},
    {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}};
// clang-format on

// A run's pixels in one pass of eight lanes at a time, the last chunk included, where the
// memory up to the next multiple of eight pixels may be read (source, alpha) and written back
// unchanged (destination): the four-pixel groups from the run's start take the rounded rule,
// the last 0 to 3 pixels Blend565's, lanes past the run keep the destination. The same results
// as BlendGroups followed by BlendTail, without their scalar ends. alpha null: oneAlpha.
[[gnu::always_inline]] inline void BlendRunWide(uint8_t* dst, const uint8_t* src, uint32_t value,
                                                const uint8_t* alpha, uint32_t oneAlpha, int pixels) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i values = _mm_set1_epi16(static_cast<int16_t>(value));
  const __m128i one = _mm_set1_epi16(static_cast<int16_t>(oneAlpha));
  int i = 0;
  for (; pixels - i > 8; i += 8) {
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + 2 * i));
    const __m128i s = src ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 2 * i)) : values;
    const __m128i a =
        alpha ? _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(alpha + i)), zero) : one;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * i), BlendLanes(d, s, a));
  }
  const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + 2 * i));
  const __m128i s = src ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 2 * i)) : values;
  const __m128i a =
      alpha ? _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(alpha + i)), zero) : one;
  const __m128i grouped =
      _mm_load_si128(reinterpret_cast<const __m128i*>(kLeadingLanes16[(pixels & ~3) - i]));
  const __m128i inRun = _mm_load_si128(reinterpret_cast<const __m128i*>(kLeadingLanes16[pixels - i]));
  const __m128i tail =
      _mm_or_si128(_mm_and_si128(inRun, BlendLanesFloor(d, s, a)), _mm_andnot_si128(inRun, d));
  const __m128i out =
      _mm_or_si128(_mm_and_si128(grouped, BlendLanes(d, s, a)), _mm_andnot_si128(grouped, tail));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * i), out);
}

// Pixels that BlendRunWide touches for a run of that many.
inline int32_t WideRunReach(int32_t pixels) { return ((pixels - 1) & ~7) + 8; }
#endif

// Blend565 over the last 0 to 3 pixels of a run, at the run's own offsets: source pixels from
// src, or the one value when src is null; weights alpha[i] (through row when row is not null),
// or weight when alpha is null.
[[gnu::always_inline]] inline void BlendTail(uint8_t* dst, const uint8_t* src, uint32_t value,
                                             const uint8_t* alpha, const uint32_t* row, uint32_t weight,
                                             int count) {
#if defined(__SSE2__) && defined(__x86_64__)
  switch (count) {
    case 1:
      return BlendTailLanes<1>(dst, src, value, alpha, row, weight);
    case 2:
      return BlendTailLanes<2>(dst, src, value, alpha, row, weight);
    case 3:
      return BlendTailLanes<3>(dst, src, value, alpha, row, weight);
    default:
      return;
  }
#else
  for (int i = 0; i < count; ++i) {
    const uint32_t w = alpha != nullptr ? (row != nullptr ? row[alpha[i]] : alpha[i]) : weight;
    PixelStore16(dst + 2 * i,
                 Blend565(PixelLoad16(dst + 2 * i), src != nullptr ? PixelLoad16(src + 2 * i) : value, w));
  }
#endif
}
