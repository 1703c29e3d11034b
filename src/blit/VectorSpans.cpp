#include "blit/VectorSpans.h"

#include <cstdint>
#include <cstring>

#include "blit/BlitDispatch.h"
#include "blit/BlitTables.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

void Round24To565Plain(uint8_t* dst, const uint8_t* src, int32_t n) {
  for (int32_t i = 0; i < n; ++i, src += 3)
    PixelStore16(dst + 2 * i, Blue5Table[src[0]] + Green565Table[src[1]] + Red565Table[src[2]]);
}

#if defined(__SSE2__)

inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Four 16-bit values held in the low halves of 32-bit lanes, packed into the low 8 bytes. SSE2
// packs only with signed saturation, so the values are sign-extended first to keep their bits.
inline __m128i PackLow16(__m128i a, __m128i b) {
  a = _mm_srai_epi32(_mm_slli_epi32(a, 16), 16);
  b = _mm_srai_epi32(_mm_slli_epi32(b, 16), 16);
  return _mm_packs_epi32(a, b);
}

inline __m128i Truncate4(__m128i p) {
  const __m128i b = _mm_and_si128(_mm_srli_epi32(p, 3), _mm_set1_epi32(0x001F));
  const __m128i g = _mm_and_si128(_mm_srli_epi32(p, 5), _mm_set1_epi32(0x07E0));
  const __m128i r = _mm_and_si128(_mm_srli_epi32(p, 8), _mm_set1_epi32(0xF800));
  return _mm_or_si128(_mm_or_si128(b, g), r);
}

// round(c * steps / 255) for channel values in 16-bit lanes: (c * steps + 127) / 255, the
// division by 255 done as (v * 0x8081) >> 23, exact for every 16-bit v.
inline __m128i RoundChannel8(__m128i c, int16_t steps) {
  const __m128i v = _mm_add_epi16(_mm_mullo_epi16(c, _mm_set1_epi16(steps)), _mm_set1_epi16(127));
  return _mm_srli_epi16(_mm_mulhi_epu16(v, _mm_set1_epi16(int16_t(0x8081))), 7);
}

// Four 24-bit pixels starting at the first byte of v (16 bytes loaded; the last 4 unused), one
// in each 32-bit lane with a stray byte on top.
inline __m128i Gather24(__m128i v) {
  return _mm_unpacklo_epi64(_mm_unpacklo_epi32(v, _mm_srli_si128(v, 3)),
                            _mm_unpacklo_epi32(_mm_srli_si128(v, 6), _mm_srli_si128(v, 9)));
}

// Eight 24-bit pixels, four in each of a and b, to eight 5-6-5 values.
inline __m128i Round8(__m128i a, __m128i b) {
  const __m128i byteMask = _mm_set1_epi32(0xFF);
  auto channel = [&](int shift) {
    return _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(a, shift), byteMask),
                           _mm_and_si128(_mm_srli_epi32(b, shift), byteMask));
  };
  const __m128i blue = RoundChannel8(channel(0), 31);
  const __m128i green = RoundChannel8(channel(8), 63);
  const __m128i red = RoundChannel8(channel(16), 31);
  return _mm_or_si128(_mm_or_si128(blue, _mm_slli_epi16(green, 5)), _mm_slli_epi16(red, 11));
}

#endif

}  // namespace

void SpanPalette8To565Sse2(uint8_t* dst, const uint8_t* src, int32_t n) {
  int32_t i = 0;
#if defined(__SSE2__)
  // Eight entries gathered into one register, lane by lane, and stored at once.
  for (; i + 8 <= n; i += 8) {
    const uint8_t* s = src + i;
    __m128i v = _mm_cvtsi32_si128(int32_t(Palette565Table[s[0]] & 0xFFFF));
    v = _mm_insert_epi16(v, int32_t(Palette565Table[s[1]]), 1);
    v = _mm_insert_epi16(v, int32_t(Palette565Table[s[2]]), 2);
    v = _mm_insert_epi16(v, int32_t(Palette565Table[s[3]]), 3);
    v = _mm_insert_epi16(v, int32_t(Palette565Table[s[4]]), 4);
    v = _mm_insert_epi16(v, int32_t(Palette565Table[s[5]]), 5);
    v = _mm_insert_epi16(v, int32_t(Palette565Table[s[6]]), 6);
    v = _mm_insert_epi16(v, int32_t(Palette565Table[s[7]]), 7);
    Store(dst + 2 * i, v);
  }
#endif
  for (; i < n; ++i) PixelStore16(dst + 2 * i, Palette565Table[src[i]]);
}

void SpanBlendOver32Sse2(uint8_t* dst, const uint8_t* src, int32_t n, uint32_t level) {
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i levels = _mm_set1_epi32(int32_t(level));
  const __m128i four = _mm_set1_epi32(4);
  const __m128i copyBelow = _mm_set1_epi32(250);
  for (; i + 4 <= n; i += 4) {
    const __m128i s = Load(src + 4 * i);
    // (alpha * level) >> 8 in each 32-bit lane; the product fits the low 16 bits.
    const __m128i a = _mm_srli_epi32(_mm_mullo_epi16(_mm_srli_epi32(s, 24), levels), 8);
    const __m128i skip = _mm_cmplt_epi32(a, four);
    const __m128i copy = _mm_cmpgt_epi32(a, copyBelow);
    const int skipMask = _mm_movemask_epi8(skip);
    if (skipMask == 0xFFFF) continue;
    if (_mm_movemask_epi8(copy) == 0xFFFF) {
      Store(dst + 4 * i, s);
      continue;
    }
    const __m128i d = Load(dst + 4 * i);
    __m128i half = _mm_srli_epi32(a, 1);
    half = _mm_or_si128(half, _mm_slli_epi32(half, 16));
    const __m128i halfLow = _mm_unpacklo_epi32(half, half);
    const __m128i halfHigh = _mm_unpackhi_epi32(half, half);
    const __m128i dLow = _mm_unpacklo_epi8(d, zero), dHigh = _mm_unpackhi_epi8(d, zero);
    // (s - d) * half stays within +-31875; the arithmetic shift rounds down as the plain form.
    const __m128i low = _mm_add_epi16(
        dLow, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(_mm_unpacklo_epi8(s, zero), dLow), halfLow), 7));
    const __m128i high = _mm_add_epi16(
        dHigh,
        _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(_mm_unpackhi_epi8(s, zero), dHigh), halfHigh), 7));
    __m128i out = _mm_packus_epi16(low, high);
    out = _mm_or_si128(_mm_and_si128(copy, s), _mm_andnot_si128(copy, out));
    out = _mm_or_si128(_mm_and_si128(skip, d), _mm_andnot_si128(skip, out));
    Store(dst + 4 * i, out);
  }
#endif
  for (; i < n; ++i) BlendOver32(dst + 4 * i, src + 4 * i, BlendWeight32(src + 4 * i, level));
}

void SpanTruncate32To565Sse2(uint8_t* dst, const uint8_t* src, int32_t n) {
  int32_t i = 0;
#if defined(__SSE2__)
  for (; i + 8 <= n; i += 8) {
    Store(dst + 2 * i, PackLow16(Truncate4(Load(src + 4 * i)), Truncate4(Load(src + 4 * i + 16))));
  }
  if (i + 4 <= n) {
    const __m128i v = Truncate4(Load(src + 4 * i));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + 2 * i), PackLow16(v, v));
    i += 4;
  }
#endif
  for (; i < n; ++i) PixelStore16(dst + 2 * i, Truncate32To565(src + 4 * i));
}

void SpanRound24To565Sse2(uint8_t* dst, const uint8_t* src, int32_t n) {
  int32_t i = 0;
#if defined(__SSE2__)
  // Each load reads 16 bytes for 12, so a group runs only while 2 more pixels follow it.
  for (; i + 10 <= n; i += 8) {
    Store(dst + 2 * i, Round8(Gather24(Load(src + 3 * i)), Gather24(Load(src + 3 * i + 12))));
  }
  if (i + 6 <= n) {
    const __m128i a = Gather24(Load(src + 3 * i));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + 2 * i), Round8(a, a));
    i += 4;
  }
#endif
  Round24To565Plain(dst + 2 * i, src + 3 * i, n - i);
}

namespace {

enum class CopySpan { Level, TintedOver, TintedAdd };

template <CopySpan kind>
void CopySpanSse2(uint8_t* dst, const uint8_t* src, int32_t n) {
  int32_t i = 0;
#if defined(__SSE2__)
  const uint32_t tint = BlitTint;
  const __m128i zero = _mm_setzero_si128();
  const __m128i factor = _mm_set1_epi32(int32_t(kind == CopySpan::Level ? AlphaLevelRow[255] : tint >> 24));
  // The tint's colour in 16-bit lanes for two pixels, alpha 0: tinted colours have alpha 0.
  const __m128i tint16 = _mm_unpacklo_epi8(_mm_set1_epi32(int32_t(tint & 0x00FFFFFFu)), zero);
  const __m128i colourMask = _mm_set1_epi32(0x00FFFFFF);
  const __m128i four = _mm_set1_epi32(4);
  const __m128i copyAbove = _mm_set1_epi32(251);
  const __m128i k256 = _mm_set1_epi16(256);
  for (; i + 4 <= n; i += 4) {
    const __m128i s = Load(src + 4 * i);
    const __m128i product = _mm_mullo_epi16(_mm_srli_epi32(s, 24), factor);  // fits 16 bits
    // The level row's entry a is a * level / 255 rounded down: (v * 0x8081) >> 23 for 16-bit v.
    const __m128i a = kind == CopySpan::Level
                          ? _mm_srli_epi16(_mm_mulhi_epu16(product, _mm_set1_epi32(int32_t(0x8081))), 7)
                          : _mm_srli_epi32(product, 8);
    const __m128i skip = _mm_cmplt_epi32(a, four);
    if (_mm_movemask_epi8(skip) == 0xFFFF) continue;
    const __m128i d = Load(dst + 4 * i);
    const __m128i weight = _mm_or_si128(a, _mm_slli_epi32(a, 16));
    const __m128i aLow = _mm_unpacklo_epi32(weight, weight), aHigh = _mm_unpackhi_epi32(weight, weight);
    __m128i cLow = _mm_unpacklo_epi8(s, zero), cHigh = _mm_unpackhi_epi8(s, zero);
    if (kind != CopySpan::Level) {
      cLow = _mm_srli_epi16(_mm_mullo_epi16(cLow, tint16), 8);
      cHigh = _mm_srli_epi16(_mm_mullo_epi16(cHigh, tint16), 8);
    }
    __m128i out;
    if (kind == CopySpan::TintedAdd) {
      // The tinted colour's alpha is 0, so the alpha byte gains nothing.
      const __m128i addLow = _mm_srli_epi16(_mm_mullo_epi16(cLow, aLow), 8);
      const __m128i addHigh = _mm_srli_epi16(_mm_mullo_epi16(cHigh, aHigh), 8);
      out = _mm_adds_epu8(d, _mm_packus_epi16(addLow, addHigh));
    } else {
      // d + ((c - d) * a >> 8) rounded down is (d * (256 - a) + c * a) >> 8, whose sum fits 16
      // unsigned bits.
      const __m128i dLow = _mm_unpacklo_epi8(d, zero), dHigh = _mm_unpackhi_epi8(d, zero);
      const __m128i low = _mm_srli_epi16(
          _mm_add_epi16(_mm_mullo_epi16(dLow, _mm_sub_epi16(k256, aLow)), _mm_mullo_epi16(cLow, aLow)), 8);
      const __m128i high = _mm_srli_epi16(
          _mm_add_epi16(_mm_mullo_epi16(dHigh, _mm_sub_epi16(k256, aHigh)), _mm_mullo_epi16(cHigh, aHigh)),
          8);
      out = _mm_and_si128(_mm_packus_epi16(low, high), colourMask);
      if (kind == CopySpan::TintedOver) out = _mm_or_si128(out, _mm_andnot_si128(colourMask, d));
      const __m128i copy = _mm_cmpgt_epi32(a, copyAbove);
      const __m128i whole = kind == CopySpan::Level ? s : _mm_packus_epi16(cLow, cHigh);
      out = _mm_or_si128(_mm_and_si128(copy, whole), _mm_andnot_si128(copy, out));
    }
    out = _mm_or_si128(_mm_and_si128(skip, d), _mm_andnot_si128(skip, out));
    Store(dst + 4 * i, out);
  }
#endif
  if (i >= n) return;
  if (kind == CopySpan::Level) SpanArgbOver32Level(dst + 4 * i, src + 4 * i, n - i);
  if (kind == CopySpan::TintedOver) SpanTintedArgbOver32(dst + 4 * i, src + 4 * i, n - i);
  if (kind == CopySpan::TintedAdd) SpanTintedArgbAdd32(dst + 4 * i, src + 4 * i, n - i);
}

}  // namespace

void SpanArgbOver32LevelSse2(uint8_t* dst, const uint8_t* src, int n) {
  CopySpanSse2<CopySpan::Level>(dst, src, n);
}
void SpanTintedArgbOver32Sse2(uint8_t* dst, const uint8_t* src, int n) {
  CopySpanSse2<CopySpan::TintedOver>(dst, src, n);
}
void SpanTintedArgbAdd32Sse2(uint8_t* dst, const uint8_t* src, int n) {
  CopySpanSse2<CopySpan::TintedAdd>(dst, src, n);
}
