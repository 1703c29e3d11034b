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
inline __m128i BlendLanes(__m128i d, __m128i s, __m128i a) {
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
inline void BlendGroups(uint8_t* dst, const uint8_t* src, uint32_t value, const uint8_t* alpha,
                        uint32_t oneAlpha, uint32_t level, int pixels) {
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
