// The transformed blit's bilinear span generator, apart so that its test can hold it against
// AGG's own. Only the frames' transformed blit and that test include it: AGG stays out of the
// public headers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <agg_basics.h>
#include <agg_color_rgba.h>
#include <agg_image_filters.h>
#include <agg_rendering_buffer.h>
#include <agg_span_interpolator_linear.h>
#include <agg_trans_affine.h>
#include <emmintrin.h>

// AGG's bilinear filter over a 32-bit image whose edges repeat (its span_image_filter_rgba_bilinear
// on image_accessor_clone), to the same bytes: the four weights are products of the two
// subpixel weights, so the sum is taken across (the two texels of a row, 16-bit) then down (the
// two rows, 32-bit), four channels in a register. Texels inside the image are read directly;
// near the edges each of the four is taken at its coordinates held to the image, as the
// accessor does.
class CBlitXBilinear {
 public:
  typedef agg::rgba8 color_type;
  typedef agg::span_interpolator_linear<agg::trans_affine> Interpolator;

  CBlitXBilinear(const agg::rendering_buffer& image, Interpolator& interpolator)
      : m_Image(image), m_Interpolator(interpolator) {}
  void prepare() {}
  void generate(color_type* span, int x, int y, unsigned len) {
    // Pixel centres; the filter's own offsets are those of a plain span_image_filter.
    m_Interpolator.begin(x + 0.5, y + 0.5, len);
    const int w = int(m_Image.width()), h = int(m_Image.height());
    const __m128i zero = _mm_setzero_si128();
    const __m128i round = _mm_set1_epi32(1 << 15);
    do {
      int xh, yh;
      m_Interpolator.coordinates(&xh, &yh);
      xh -= agg::image_subpixel_scale / 2;
      yh -= agg::image_subpixel_scale / 2;
      const int xl = xh >> agg::image_subpixel_shift, yl = yh >> agg::image_subpixel_shift;
      const int fx = xh & agg::image_subpixel_mask, fy = yh & agg::image_subpixel_mask;
      __m128i top, bottom;  // two texels each, blue, green, red, alpha bytes
      if (xl >= 0 && yl >= 0 && xl < w - 1 && yl < h - 1) {
        top = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(m_Image.row_ptr(yl) + 4 * xl));
        bottom = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(m_Image.row_ptr(yl + 1) + 4 * xl));
      } else {
        top = _mm_unpacklo_epi32(Texel(xl, yl), Texel(xl + 1, yl));
        bottom = _mm_unpacklo_epi32(Texel(xl, yl + 1), Texel(xl + 1, yl + 1));
      }
      const __m128i across = _mm_set_epi16(short(fx), short(fx), short(fx), short(fx), short(256 - fx),
                                           short(256 - fx), short(256 - fx), short(256 - fx));
      __m128i t = _mm_mullo_epi16(_mm_unpacklo_epi8(top, zero), across);
      __m128i b = _mm_mullo_epi16(_mm_unpacklo_epi8(bottom, zero), across);
      // Each row's two texels summed (at most 255 x 256: a 16-bit lane holds it).
      t = _mm_add_epi16(t, _mm_srli_si128(t, 8));
      b = _mm_add_epi16(b, _mm_srli_si128(b, 8));
      const __m128i rows = _mm_unpacklo_epi64(t, b);
      const __m128i down = _mm_set_epi16(short(fy), short(fy), short(fy), short(fy), short(256 - fy),
                                         short(256 - fy), short(256 - fy), short(256 - fy));
      const __m128i lo = _mm_mullo_epi16(rows, down), hi = _mm_mulhi_epu16(rows, down);
      __m128i sum = _mm_add_epi32(_mm_unpacklo_epi16(lo, hi), _mm_unpackhi_epi16(lo, hi));
      sum = _mm_srli_epi32(_mm_add_epi32(sum, round), 16);
      // Blue, green, red, alpha to the colour's red, green, blue, alpha.
      __m128i words = _mm_packs_epi32(sum, sum);
      words = _mm_shufflelo_epi16(words, _MM_SHUFFLE(3, 0, 1, 2));
      const int bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
      std::memcpy(span, &bytes, 4);
      ++span;
      ++m_Interpolator;
    } while (--len);
  }

 private:
  __m128i Texel(int x, int y) const {
    x = std::clamp(x, 0, int(m_Image.width()) - 1);
    y = std::clamp(y, 0, int(m_Image.height()) - 1);
    int32_t v;
    std::memcpy(&v, m_Image.row_ptr(y) + 4 * x, 4);
    return _mm_cvtsi32_si128(v);
  }
  const agg::rendering_buffer& m_Image;
  Interpolator& m_Interpolator;
};
