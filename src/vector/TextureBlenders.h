// The texture counterparts of the shape blend modes: each mixes a texel, tinted by the
// renderable's colour, into a 32-bit pixel, with the same integer arithmetic and the same kind
// of skip and replace thresholds as the solid modes. The textured renderers write through
// CTexturePixelFormat; anything else that mixes images by the renderable flags may call the
// blenders directly.
//
// Texels, colours and pixels are 4 bytes blue, green, red, alpha. A blender has two rules:
// Covered (d, t, c, coverage) for rasterised spans and Full (d, t, c) for spans without
// coverage, whose anti-aliasing lies in the texel's own alpha. The tinted byte i is
// (t[i] x c[i]) >> 8.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <agg_basics.h>
#include <agg_color_rgba.h>

#include "vector/AggRenderingBuffer.h"

namespace textureblend {

inline int32_t Clamp255(int32_t v) { return v > 255 ? 255 : v; }

inline int32_t Tinted(const uint8_t* t, const uint8_t* c, int i) { return (t[i] * c[i]) >> 8; }

inline void MixBytes16(uint8_t* d, const int32_t s[3], int32_t w) {
  for (int i = 0; i < 3; ++i) d[i] = uint8_t(((s[i] - d[i]) * w + (d[i] << 16)) >> 16);
}

// Flag bits 0 with opaque white: the texel as it stands, no tint multiplications.
struct BlendTexture {
  static void Covered(uint8_t* d, const uint8_t* t, const uint8_t*, int32_t cover) {
    const int32_t w = t[3] * cover;
    if (w <= 1020) return;
    if (w >= 64005) return void(std::memcpy(d, t, 4));
    const int32_t s[3] = {t[0], t[1], t[2]};
    MixBytes16(d, s, w);
  }
  static void Full(uint8_t* d, const uint8_t* t, const uint8_t*) {
    const int32_t a = t[3];
    if (a <= 4) return;
    if (a >= 251) return void(std::memcpy(d, t, 4));
    for (int i = 0; i < 3; ++i) d[i] = uint8_t(((t[i] - d[i]) * a + (d[i] << 8)) >> 8);
  }
};

// Flag bits 0 with any other colour.
struct BlendTextureTinted {
  static void Covered(uint8_t* d, const uint8_t* t, const uint8_t* c, int32_t cover) {
    Weighted(d, t, c, (t[3] * c[3] * cover) >> 8);
  }
  static void Full(uint8_t* d, const uint8_t* t, const uint8_t* c) { Weighted(d, t, c, t[3] * c[3]); }

 private:
  static void Weighted(uint8_t* d, const uint8_t* t, const uint8_t* c, int32_t w) {
    if (w <= 1020) return;
    const int32_t s[3] = {Tinted(t, c, 0), Tinted(t, c, 1), Tinted(t, c, 2)};
    if (w >= 64005) {
      for (int i = 0; i < 3; ++i) d[i] = uint8_t(s[i]);
      d[3] = 0;
      return;
    }
    MixBytes16(d, s, w);
  }
};

// Flag bits 1: additive; the alpha byte never changes.
struct BlendTextureAdditive {
  static void Covered(uint8_t* d, const uint8_t* t, const uint8_t* c, int32_t cover) {
    Weighted(d, t, c, (t[3] * c[3] * cover) >> 8);
  }
  static void Full(uint8_t* d, const uint8_t* t, const uint8_t* c) { Weighted(d, t, c, t[3] * c[3]); }

 private:
  static void Weighted(uint8_t* d, const uint8_t* t, const uint8_t* c, int32_t w) {
    if (w <= 1020) return;
    for (int i = 0; i < 3; ++i) d[i] = uint8_t(Clamp255(d[i] + ((Tinted(t, c, i) * w) >> 16)));
  }
};

// Flag bits 2: normal onto a destination whose alpha is composed. The tint rounds up here.
struct BlendTextureAlphaDest {
  static void Covered(uint8_t* d, const uint8_t* t, const uint8_t* c, int32_t cover) {
    Weighted(d, t, c, (t[3] * c[3] * cover + 255) >> 8);
  }
  static void Full(uint8_t* d, const uint8_t* t, const uint8_t* c) { Weighted(d, t, c, t[3] * c[3]); }

 private:
  static void Weighted(uint8_t* d, const uint8_t* t, const uint8_t* c, int32_t w) {
    if (w <= 255) return;
    int32_t s[3];
    for (int i = 0; i < 3; ++i) s[i] = (t[i] * c[i] + 255) >> 8;
    const int32_t da = d[3];
    if (w >= 64770 || da == 0) {
      for (int i = 0; i < 3; ++i) d[i] = uint8_t(s[i]);
      d[3] = uint8_t(w >= 64770 ? 255 : (w + 255) >> 8);
    } else if (da == 255) {
      MixBytes16(d, s, w);
    } else {
      const int32_t k = (255 - (w >> 8)) * da;
      const int32_t n = da * 256 - ((da * w) >> 8) + w;
      for (int i = 0; i < 3; ++i) d[i] = uint8_t((k * d[i] + s[i] * w) / n);
      d[3] = uint8_t(n >> 8);
    }
  }
};

// Flag bits 3: additive onto a destination whose alpha is composed.
struct BlendTextureAdditiveAlphaDest {
  static void Covered(uint8_t* d, const uint8_t* t, const uint8_t* c, int32_t cover) {
    const int32_t w = (t[3] * c[3] * cover) >> 8;  // 0..65025
    if (w <= 255) return;
    const int32_t da = d[3];
    if (da == 0) return Cover(d, t, c, (w + 255) >> 8);
    if (da == 255) {
      for (int i = 0; i < 3; ++i) d[i] = uint8_t(Clamp255(d[i] + ((Tinted(t, c, i) * w) >> 16)));
      return;
    }
    Compose(d, t, c, da, (w + 255) >> 8);
  }
  static void Full(uint8_t* d, const uint8_t* t, const uint8_t* c) {
    const int32_t w = (t[3] * c[3] + 255) >> 8;  // 0..255
    if (w < 2) return;
    const int32_t da = d[3];
    if (da == 0) return Cover(d, t, c, w);
    if (da > 254) {
      for (int i = 0; i < 3; ++i) d[i] = uint8_t(Clamp255(d[i] + ((Tinted(t, c, i) * w) >> 8)));
      return;
    }
    Compose(d, t, c, da, w);
  }

 private:
  static void Cover(uint8_t* d, const uint8_t* t, const uint8_t* c, int32_t alpha) {
    for (int i = 0; i < 3; ++i) d[i] = uint8_t(Tinted(t, c, i));
    d[3] = uint8_t(alpha);
  }
  // w8 is the weight in 0..255.
  static void Compose(uint8_t* d, const uint8_t* t, const uint8_t* c, int32_t da, int32_t w8) {
    const int32_t m = std::max(da, w8);
    for (int i = 0; i < 3; ++i) d[i] = uint8_t(Clamp255((d[i] * da + Tinted(t, c, i) * w8) / m));
    d[3] = uint8_t(m);
  }
};

}  // namespace textureblend

// Writes 32-bit pixels through an AGG rendering buffer, mixing in the texels that AGG's span
// generators and image outline renderer hand over, tinted by the colour it holds. The blend mode
// is the type parameter. Without coverages a span is blended by the mode's rule without
// coverage (a single coverage below full, which nothing here produces, counts as covered).
template <class Blend>
class CTexturePixelFormat {
 public:
  typedef agg::rgba8 color_type;
  typedef agg::int8u value_type;
  typedef CAggRenderingBuffer::row_data row_data;

  CTexturePixelFormat(CAggRenderingBuffer& buffer, const agg::rgba8& colour)
      : m_pBuffer(&buffer), m_Colour{colour.b, colour.g, colour.r, colour.a} {}

  unsigned width() const { return m_pBuffer->width(); }
  unsigned height() const { return m_pBuffer->height(); }

  void blend_color_hspan(int x, int y, unsigned length, const color_type* texels, const agg::int8u* covers,
                         agg::int8u cover = agg::cover_full) {
    uint8_t* d = m_pBuffer->row_ptr(y) + 4 * x;
    for (unsigned i = 0; i < length; ++i, d += 4) Apply(d, texels[i], covers ? covers + i : nullptr, cover);
  }
  void blend_color_vspan(int x, int y, unsigned length, const color_type* texels, const agg::int8u* covers,
                         agg::int8u cover = agg::cover_full) {
    for (unsigned i = 0; i < length; ++i)
      Apply(m_pBuffer->row_ptr(y + int(i)) + 4 * x, texels[i], covers ? covers + i : nullptr, cover);
  }

 private:
  void Apply(uint8_t* d, const color_type& texel, const agg::int8u* covers, agg::int8u cover) const {
    const uint8_t t[4] = {texel.b, texel.g, texel.r, texel.a};
    if (covers) {
      Blend::Covered(d, t, m_Colour, *covers);
    } else if (cover == agg::cover_full) {
      Blend::Full(d, t, m_Colour);
    } else {
      Blend::Covered(d, t, m_Colour, cover);
    }
  }

  CAggRenderingBuffer* m_pBuffer;
  uint8_t m_Colour[4];  // blue, green, red, alpha
};

// Runs draw.template operator()<Blend>() with the texture blend mode of the renderable's flag
// bits 0 (additive) and 1 (compose destination alpha) and its colour.
template <class Draw>
void WithTextureBlendMode(uint32_t flags, const agg::rgba8& colour, Draw&& draw) {
  switch (flags & 3) {
    case 0:
      if (colour.r == 255 && colour.g == 255 && colour.b == 255 && colour.a == 255) {
        draw.template operator()<textureblend::BlendTexture>();
      } else {
        draw.template operator()<textureblend::BlendTextureTinted>();
      }
      break;
    case 1:
      draw.template operator()<textureblend::BlendTextureAdditive>();
      break;
    case 2:
      draw.template operator()<textureblend::BlendTextureAlphaDest>();
      break;
    default:
      draw.template operator()<textureblend::BlendTextureAdditiveAlphaDest>();
      break;
  }
}
