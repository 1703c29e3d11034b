/*
 * Draws a source rectangle onto a destination frame, with one kernel for each pair of pixel
 * depths. A kernel first settles what holds for the whole blit (the noted alpha, the palette or
 * the blend level), then has a row function run over the rows, which gets the destination and
 * source pointers and the width in pixels. Pixels are drawn in place, so one that is skipped
 * simply keeps what the destination held. The table near the end ties the depth pairs to these
 * kernels and to the run-length ones, and the constructor registers it after completing the span
 * table.
 */
#include "blit/TransparentMaskBlitType.h"

#include <cstring>

#include "blit/BlendArithmetic.h"
#include "blit/BlitDispatch.h"
#include "blit/BlitTables.h"
#include "blit/FrameInterface.h"
#include "blit/RowLoops.h"
#include "blit/RunLength.h"
#include "blit/SpanKernels.h"
#include "blit/VectorSpans.h"

namespace {

// The palette data of the blit type when it holds 256 colours, else null.
const uint8_t* BlitPalette(CBlitType* blitType) {
  CPalette* palette = blitType->GetPalette();
  // 768 is 256 colours of 3 bytes. A shorter palette counts as none, since index 255 reads bytes
  // 765 to 767.
  return palette->GetData() != nullptr && palette->GetDataSize() >= 768 ? palette->GetData() : nullptr;
}

// The 8-to-24 and 8-to-32 kernels hold the palette as CurrentBlitPalette while they draw. An
// empty palette has no colours to draw with: nothing is drawn.
template <typename Row>
void WithBlitPalette(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                     const CRect& destRect, CBlitType* blitType, Row&& row) {
  // Comes before the palette check, so the alpha is noted even when nothing is drawn.
  NoteAlpha(blitType);
  const uint8_t* palette = BlitPalette(blitType);
  if (palette == nullptr) return;
  // Set only around the row loop and cleared after it, so no pointer to this palette outlives the
  // blit. A row function must not start another blit of this kind, which would leave the pointer
  // null for the remaining rows.
  CurrentBlitPalette = palette;
  ForEachRow(source, sourceRect, dest, destRect,
             [&](uint8_t* dst, const uint8_t* src, int32_t width, int32_t, int32_t) {
               row(dst, src, width, palette);
             });
  CurrentBlitPalette = nullptr;
}

// The level the 32-to-32 weight scales the source alpha by: 256 (the alpha as it is) on the
// opaque path, else the level row's entry 255 with the row set.
uint32_t BlendLevel32(CBlitType* blitType) {
  // 256 rather than 255 because the weight is (alpha * level) >> 8: 255 * 256 >> 8 stays 255,
  // while a level of 255 would already lower it to 254.
  if (blitType->GetAlpha() == 1.0f) return 256;
  // Must precede the read below, which takes its value from the row set here.
  SetAlphaLevelRow(blitType);
  return AlphaLevelRow[255];
}

}  // namespace

void TransparentBlit8To8(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                         const CRect& destRect, CBlitType* blitType) {
  NoteAlpha(blitType);
  ForEachRow(source, sourceRect, dest, destRect,
             [](uint8_t* dst, const uint8_t* src, int32_t width, int32_t, int32_t) {
               for (int32_t i = 0; i < width; ++i) {
                 // The index itself is copied, with no colour conversion, so both frames need the
                 // same palette for the colours to match.
                 if (src[i] != 0) dst[i] = src[i];
               }
             });
}

void TransparentBlit8To16(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                          const CRect& destRect, CBlitType* blitType) {
  NoteAlpha(blitType);
  ForEachRow(source, sourceRect, dest, destRect,
             [](uint8_t* dst, const uint8_t* src, int32_t width, int32_t, int32_t) {
               for (int32_t i = 0; i < width; ++i) {
                 // The key is the index, not the colour: another index whose table entry is 0 is
                 // still drawn, as black.
                 if (src[i] != 0) PixelStore16(dst + 2 * i, Palette565Table[src[i]]);
               }
             });
}

void TransparentBlit8To24(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                          const CRect& destRect, CBlitType* blitType) {
  WithBlitPalette(source, sourceRect, dest, destRect, blitType,
                  [](uint8_t* dst, const uint8_t* src, int32_t width, const uint8_t* palette) {
                    for (int32_t i = 0; i < width; ++i) {
                      // Index 10 copies palette bytes 30 to 32, in the palette's own byte order.
                      if (src[i] != 0) std::memcpy(dst + 3 * i, palette + 3 * src[i], 3);
                    }
                  });
}

void TransparentBlit8To32(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                          const CRect& destRect, CBlitType* blitType) {
  WithBlitPalette(source, sourceRect, dest, destRect, blitType,
                  [](uint8_t* dst, const uint8_t* src, int32_t width, const uint8_t* palette) {
                    SpanPalette8To32Keyed(dst, src, width, palette);
                  });
}

void TransparentBlit16To16(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                           const CRect& destRect, CBlitType* blitType) {
  NoteAlpha(blitType);
  ForEachRow(source, sourceRect, dest, destRect,
             [](uint8_t* dst, const uint8_t* src, int32_t width, int32_t, int32_t) {
               for (int32_t i = 0; i < width; ++i) {
                 uint32_t value = PixelLoad16(src + 2 * i);
                 // Here the key is the colour value, so a source pixel of pure black cannot be
                 // drawn.
                 if (value != 0) PixelStore16(dst + 2 * i, value);
               }
             });
}

void TransparentBlit16To24(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                           const CRect& destRect, CBlitType* blitType) {
  NoteAlpha(blitType);
  ForEachRow(source, sourceRect, dest, destRect,
             [](uint8_t* dst, const uint8_t* src, int32_t width, int32_t, int32_t) {
               Span565To24Keyed(dst, src, width);
             });
}

void TransparentBlit16To32(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                           const CRect& destRect, CBlitType* blitType) {
  NoteAlpha(blitType);
  ForEachRow(source, sourceRect, dest, destRect,
             [](uint8_t* dst, const uint8_t* src, int32_t width, int32_t, int32_t) {
               Span565To32(dst, src, width);
             });
}

void TransparentBlit24To24(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                           const CRect& destRect, CBlitType* blitType) {
  NoteAlpha(blitType);
  ForEachRow(source, sourceRect, dest, destRect,
             [](uint8_t* dst, const uint8_t* src, int32_t width, int32_t, int32_t) {
               // These pixels have neither key nor alpha, so the row is copied whole, black
               // included.
               std::memcpy(dst, src, size_t(width) * 3);
             });
}

void TransparentBlit24To32(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                           const CRect& destRect, CBlitType* blitType) {
  NoteAlpha(blitType);
  ForEachRow(source, sourceRect, dest, destRect,
             [](uint8_t* dst, const uint8_t* src, int32_t width, int32_t, int32_t) {
               for (int32_t i = 0; i < width; ++i)
                 PixelStore32(dst + 4 * i, PixelLoad24(src + 3 * i) | 0xFF000000u);
             });
}

void TransparentBlit32To24(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                           const CRect& destRect, CBlitType* blitType) {
  // Hands over both span functions and leaves the alpha to RunSpanByAlpha, so no level is prepared
  // here.
  RunSpanByAlpha(source, sourceRect, dest, destRect, blitType, SpanArgbOver24, SpanArgbOver24Level);
}

void TransparentBlit32To32(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                           const CRect& destRect, CBlitType* blitType) {
  const uint32_t level = BlendLevel32(blitType);
  ForEachRow(source, sourceRect, dest, destRect,
             [level](uint8_t* dst, const uint8_t* src, int32_t width, int32_t, int32_t) {
               for (int32_t i = 0; i < width; ++i) {
                 // The skip and copy limits apply to the scaled weight. With level 128, alpha 7
                 // gives 3 and is skipped, while alpha 255 gives 127 and blends: from 100 towards
                 // 200 it adds 100 * 63 >> 7 = 49.
                 BlendOver32(dst + 4 * i, src + 4 * i, BlendWeight32(src + 4 * i, level));
               }
             });
}

void TransparentBlit32To32Sse2(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                               const CRect& destRect, CBlitType* blitType) {
  // Four pixels at a time read ahead of what the plain form has written: a frame blitted onto
  // itself keeps the plain order.
  if (source == dest) {
    // The plain form works out the level itself, so nothing has to be set up before this call.
    TransparentBlit32To32(source, sourceRect, dest, destRect, blitType);
    return;
  }
  const uint32_t level = BlendLevel32(blitType);
  ForEachRow(source, sourceRect, dest, destRect,
             [level](uint8_t* dst, const uint8_t* src, int32_t width, int32_t, int32_t) {
               // A width of 10 takes two groups of four and two single pixels; the singles use the
               // plain form's own blend.
               SpanBlendOver32Sse2(dst, src, width, level);
             });
}

void TransparentBlit32To16(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                           const CRect& destRect, CBlitType* blitType) {
  NoteAlpha(blitType);
  ForEachRow(source, sourceRect, dest, destRect,
             [](uint8_t* dst, const uint8_t* src, int32_t width, int32_t, int32_t) {
               for (int32_t i = 0; i < width; ++i) {
                 PixelStore16(dst + 2 * i,
                              BlendArgbOver565(PixelLoad16(dst + 2 * i), PixelLoad32(src + 4 * i), 255));
               }
             });
}

namespace {

// The first and third numbers are the source and destination depths; the last field is an
// alternative kernel for the same pair, or null. Both kernels of a row must accept the same
// frames, as the SSE2 form does by handing a self-blit to the plain one.
constexpr KernelRegistration kKernels[] = {
    {8, 0, 8, 0, TransparentBlit8To8, nullptr},
    {8, 0, 16, 0, TransparentBlit8To16, nullptr},
    {8, 0, 24, 0, TransparentBlit8To24, nullptr},
    {8, 0, 32, 0, TransparentBlit8To32, nullptr},
    {16, 0, 16, 0, TransparentBlit16To16, nullptr},
    {16, 0, 24, 0, TransparentBlit16To24, nullptr},
    {16, 0, 32, 0, TransparentBlit16To32, nullptr},
    {24, 0, 24, 0, TransparentBlit24To24, nullptr},
    {24, 0, 32, 0, TransparentBlit24To32, nullptr},
    {32, 0, 24, 0, TransparentBlit32To24, nullptr},
    {32, 0, 32, 0, TransparentBlit32To32, TransparentBlit32To32Sse2},
    {32, 0, 16, 0, TransparentBlit32To16, nullptr},
    {8, 2, 8, 0, RunLengthBlit8To8, nullptr},
    {8, 2, 16, 0, RunLengthBlit8To16, nullptr},
    {16, 4, 16, 0, RunLengthBlit16To16, RunLengthBlit16To16Mmx},
    {16, 4, 32, 0, RunLengthBlit16To32, nullptr},
    {24, 4, 24, 0, RunLengthBlit24To24, nullptr},
    {24, 4, 32, 0, RunLengthBlit24To32, nullptr},
};

}  // namespace

CTransparentMaskBlitType::CTransparentMaskBlitType() {
  // Done before registering, so the run-length kernels find full rows: a run of 20 pixels uses
  // entry 20, which is filled here.
  CompleteSpanKernelTable();
  AddKernels(kKernels);
}

CTransparentMaskBlitType::~CTransparentMaskBlitType() = default;

CTransparentMaskBlitType* GetTransparentMaskBlitType() {
  // Constructed once, on the first call, even if several threads arrive together. The object stays
  // owned here, so callers must not delete it.
  static CTransparentMaskBlitType blitType;
  return &blitType;
}
