// The pixel format through which the vector renderers write 32-bit frames: AGG hands it spans
// of one colour with a coverage per pixel, and it mixes the colour in by one of four blend
// modes, chosen by the renderable's flag bits 0 (additive) and 1 (compose destination alpha).
//
// Pixels and colours are 4 bytes blue, green, red, alpha. Every mode works in integers and
// carries thresholds: a pixel whose weighted alpha is about 1.6 % or less is skipped and one at
// about 98.4 % or more is replaced by one store (the destination-alpha modes skip below 256 and
// replace from 64770 of 65025). Clipping happens before, in AGG's clipping base renderer.
// Pixels are reached through the frame's rendering buffer (its row table).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <agg_basics.h>
#include <agg_color_rgba.h>

#include "vector/AggRenderingBuffer.h"

namespace shapeblend {

inline int32_t Clamp255(int32_t v) { return v > 255 ? 255 : v; }

inline void Replace(uint8_t* d, const uint8_t* s) { std::memcpy(d, s, 4); }

// Flag bits 0: normal, the destination's alpha ignored.
struct BlendNormal {
  static constexpr bool kOpaqueReplaces = true;  // an opaque colour at full coverage is stored
  static void Covered(uint8_t* d, const uint8_t* s, int32_t cover) {
    const int32_t w = s[3] * cover;
    if (w >= 64005) return Replace(d, s);
    if (w <= 1020) return;
    for (int i = 0; i < 3; ++i) d[i] = uint8_t(((s[i] - d[i]) * w + (d[i] << 16)) >> 16);
  }
  static void Full(uint8_t* d, const uint8_t* s) {
    const int32_t a = s[3];
    if (a <= 4) return;
    if (a >= 251) return Replace(d, s);
    for (int i = 0; i < 3; ++i) d[i] = uint8_t(((s[i] - d[i]) * a + (d[i] << 8)) >> 8);
  }
};

// Flag bits 1: additive; the alpha byte never changes.
struct BlendAdditive {
  static constexpr bool kOpaqueReplaces = false;
  static void Covered(uint8_t* d, const uint8_t* s, int32_t cover) {
    const int32_t w = s[3] * cover;
    if (w < 1021) return;
    for (int i = 0; i < 3; ++i) d[i] = uint8_t(Clamp255(d[i] + ((s[i] * w) >> 16)));
  }
  static void Full(uint8_t* d, const uint8_t* s) {
    const int32_t a = s[3];
    if (a <= 4) return;
    for (int i = 0; i < 3; ++i) d[i] = uint8_t(Clamp255(d[i] + ((s[i] * a) >> 8)));
  }
};

// Flag bits 2: normal onto a destination whose alpha is composed.
struct BlendAlphaDest {
  static constexpr bool kOpaqueReplaces = true;
  static void Covered(uint8_t* d, const uint8_t* s, int32_t cover) {
    const int32_t w = s[3] * cover;
    if (w < 256) return;
    if (w >= 64770) return Replace(d, s);
    const int32_t da = d[3];
    if (da == 0) {
      std::memcpy(d, s, 3);
      d[3] = uint8_t((w + 255) >> 8);
    } else if (da == 255) {
      for (int i = 0; i < 3; ++i) d[i] = uint8_t(((s[i] - d[i]) * w + (d[i] << 16)) >> 16);
    } else {
      const int32_t k = 255 - (w >> 8);
      const int32_t n = da * 256 - ((da * w) >> 8) + w;
      for (int i = 0; i < 3; ++i) d[i] = uint8_t((d[i] * k * da + s[i] * w) / n);
      d[3] = uint8_t(n >> 8);
    }
  }
  static void Full(uint8_t* d, const uint8_t* s) {
    const int32_t a = s[3];
    if (a < 2) return;
    const int32_t da = d[3];
    if (a >= 254 || da == 0) return Replace(d, s);
    if (da == 255) {
      for (int i = 0; i < 3; ++i) d[i] = uint8_t(((s[i] - d[i]) * a + (d[i] << 8)) >> 8);
      return;
    }
    const int32_t n = (256 - a) * da + 256 * a;
    for (int i = 0; i < 3; ++i) d[i] = uint8_t((d[i] * (255 - a) * da + s[i] * a * 255) / n);
    d[3] = uint8_t(n >> 8);
  }
};

// Flag bits 3: additive onto a destination whose alpha is composed.
struct BlendAdditiveAlphaDest {
  static constexpr bool kOpaqueReplaces = false;
  static void Covered(uint8_t* d, const uint8_t* s, int32_t cover) {
    const int32_t w = (s[3] * cover + 255) >> 8;
    if (w <= 1) return;
    Weighted(d, s, w);
  }
  static void Full(uint8_t* d, const uint8_t* s) {
    if (s[3] <= 1) return;
    Weighted(d, s, s[3]);
  }

 private:
  static void Weighted(uint8_t* d, const uint8_t* s, int32_t w) {
    const int32_t da = d[3];
    if (da == 0) {
      std::memcpy(d, s, 3);
      d[3] = uint8_t(w);
    } else if (da == 255) {
      for (int i = 0; i < 3; ++i) d[i] = uint8_t(Clamp255(d[i] + ((s[i] * w) >> 8)));
    } else {
      const int32_t m = std::max(da, w);
      for (int i = 0; i < 3; ++i) d[i] = uint8_t(Clamp255((w * s[i] + d[i] * da) / m));
      d[3] = uint8_t(m);
    }
  }
};

}  // namespace shapeblend

// Writes 32-bit pixels through an AGG rendering buffer; the blend mode is the type parameter.
// Besides its own names it answers to the names AGG's renderers call.
template <class Blend>
class CShapePixelFormat {
 public:
  typedef agg::rgba8 color_type;
  typedef agg::int8u value_type;
  typedef CAggRenderingBuffer::row_data row_data;

  explicit CShapePixelFormat(CAggRenderingBuffer& buffer) : m_pBuffer(&buffer) {}

  unsigned width() const { return m_pBuffer->width(); }
  unsigned height() const { return m_pBuffer->height(); }

  // Without coverages every pixel counts as fully covered.
  void BlendSolidHSpan(int x, int y, unsigned length, const color_type& colour, const agg::int8u* covers) {
    const uint8_t s[4] = {colour.b, colour.g, colour.r, colour.a};
    uint8_t* d = m_pBuffer->row_ptr(y) + 4 * x;
    if constexpr (Blend::kOpaqueReplaces) {
      // An opaque colour replaces every fully covered pixel: those stretches are stores of one
      // word, the rest is blended as usual.
      if (colour.a == 255) {
        uint32_t word;
        std::memcpy(&word, s, 4);
        for (unsigned i = 0; i < length;) {
          if (covers && covers[i] != agg::cover_full) {
            Blend::Covered(d + 4 * i, s, covers[i]);
            ++i;
            continue;
          }
          unsigned end = i + 1;
          if (covers) {
            while (end < length && covers[end] == agg::cover_full) ++end;
          } else {
            end = length;
          }
          for (; i < end; ++i) std::memcpy(d + 4 * i, &word, 4);
        }
        return;
      }
    }
    if (covers) {
      for (unsigned i = 0; i < length; ++i, d += 4) Blend::Covered(d, s, covers[i]);
    } else {
      for (unsigned i = 0; i < length; ++i, d += 4) Blend::Full(d, s);
    }
  }
  void BlendSolidVSpan(int x, int y, unsigned length, const color_type& colour, const agg::int8u* covers) {
    const uint8_t s[4] = {colour.b, colour.g, colour.r, colour.a};
    for (unsigned i = 0; i < length; ++i)
      Apply(m_pBuffer->row_ptr(y + int(i)) + 4 * x, s, covers ? covers + i : nullptr);
  }
  // The renderers produce only spans with coverages, so runs of one coverage draw nothing.
  void BlendHLine(int, int, unsigned, const color_type&, agg::int8u) {}

  void blend_solid_hspan(int x, int y, unsigned length, const color_type& colour, const agg::int8u* covers) {
    BlendSolidHSpan(x, y, length, colour, covers);
  }
  void blend_solid_vspan(int x, int y, unsigned length, const color_type& colour, const agg::int8u* covers) {
    BlendSolidVSpan(x, y, length, colour, covers);
  }
  void blend_hline(int x, int y, unsigned length, const color_type& colour, agg::int8u cover) {
    BlendHLine(x, y, length, colour, cover);
  }

 private:
  static void Apply(uint8_t* d, const uint8_t* s, const agg::int8u* cover) {
    if (cover) {
      Blend::Covered(d, s, *cover);
    } else {
      Blend::Full(d, s);
    }
  }

  CAggRenderingBuffer* m_pBuffer;
};

// Runs draw.template operator()<Blend>() with the blend mode of the renderable's flag bits 0
// (additive) and 1 (compose destination alpha).
template <class Draw>
void WithShapeBlendMode(uint32_t flags, Draw&& draw) {
  switch (flags & 3) {
    case 0:
      draw.template operator()<shapeblend::BlendNormal>();
      break;
    case 1:
      draw.template operator()<shapeblend::BlendAdditive>();
      break;
    case 2:
      draw.template operator()<shapeblend::BlendAlphaDest>();
      break;
    default:
      draw.template operator()<shapeblend::BlendAdditiveAlphaDest>();
      break;
  }
}
