// The five texture blend modes through which the transformed blit mixes its image into a
// 32-bit frame. The blend arithmetic is the vector renderers' (vector/BlitXBlenders.cpp), one
// span blender per mode.
#pragma once

#include <cstdint>

#include <agg_basics.h>
#include <agg_color_rgba.h>

enum BlitXBlendMode : int32_t {
  kBlitXBlendPlain = 0,              // the texel by its own alpha, untinted
  kBlitXBlendTinted = 1,             // the texel tinted by the colour
  kBlitXBlendAdditive = 2,           // tinted, added
  kBlitXBlendAlphaDest = 3,          // tinted, composed with the destination's alpha
  kBlitXBlendAdditiveAlphaDest = 4,  // tinted, added, composed with the destination's alpha
  kBlitXBlendModeCount = 5,
};

// Mixes count texels into the 32-bit pixels at row (blue, green, red, alpha each), with one
// coverage per pixel from covers, or cover for all of them when covers is null. tint is the
// colour as blue, green, red, alpha.
using BlitXSpanBlender = void (*)(uint8_t* row, const agg::rgba8* texels, const uint8_t* covers,
                                  uint8_t cover, uint32_t count, const uint8_t tint[4]);

// Null outside the modes.
BlitXSpanBlender GetBlitXSpanBlender(BlitXBlendMode mode);
