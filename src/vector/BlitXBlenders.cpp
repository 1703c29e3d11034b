// The transformed blit of the frames mixes its images with the texture blend modes.
#include "frame/BlitXBlend.h"
#include "vector/TextureBlenders.h"

namespace {

// Makes one blend class into a plain function for the table below, with the blend chosen at
// compile time, so the pixel loop needs no call through a pointer.
template <class Blend>
void BlendSpan(uint8_t* row, const agg::rgba8* texels, const uint8_t* covers, uint8_t cover, uint32_t count,
               const uint8_t tint[4]) {
  for (uint32_t i = 0; i < count; ++i, row += 4) {
    // The members are read by name, so t is in blue, green, red, alpha order whatever the texel's
    // layout.
    const uint8_t t[4] = {texels[i].b, texels[i].g, texels[i].r, texels[i].a};
    if (covers != nullptr) {
      Blend::Covered(row, t, tint, covers[i]);
    } else if (cover == agg::cover_full) {
      Blend::Full(row, t, tint);
    } else {
      Blend::Covered(row, t, tint, cover);
    }
  }
}

// In the order of BlitXBlendMode.
constexpr BlitXSpanBlender kBlenders[kBlitXBlendModeCount] = {
    BlendSpan<textureblend::BlendTexture>,
    BlendSpan<textureblend::BlendTextureTinted>,
    BlendSpan<textureblend::BlendTextureAdditive>,
    BlendSpan<textureblend::BlendTextureAlphaDest>,
    BlendSpan<textureblend::BlendTextureAdditiveAlphaDest>,
};

}  // namespace

BlitXSpanBlender GetBlitXSpanBlender(BlitXBlendMode mode) {
  // A mode outside the table gives null instead of reading past it.
  return mode >= 0 && mode < kBlitXBlendModeCount ? kBlenders[mode] : nullptr;
}
