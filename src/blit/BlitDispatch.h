// Blit dispatch, kernels and row loops: the moving half of the blitter.
//
// A frame's blit clips the two rectangles, asks the blit type for the kernel of the format pair
// and calls it. A kernel picks the opaque path (alpha exactly 1.0) or the translucent one, sets
// the shared blit state below and runs a row loop; the row loop walks the rows and hands each one
// (or each run of a run-length row, RunLength.h) to a span.
//
// The shared state is process-wide: kernels are not reentrant and a span must not start another
// blit. Everything runs on the main thread.
//
// Rectangles given to a kernel are in buffer coordinates, right and bottom exclusive, of equal
// size; the destination one lies inside the destination and is not empty. Kernels of this file
// also clip the source rectangle to the source's buffer, so a caller's source rectangle that
// reaches outside the source never makes them read outside it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "blit/BlitType.h"
#include "blit/Clip.h"

class CFrameInterface;

// The row of AlphaMultiplyTable for the blit type's alpha level (entry a = a * level / 255);
// set by translucent paths and left as it is afterwards.
extern const uint32_t* AlphaLevelRow;
// The 768-byte palette of an 8-bit source while an 8-to-24 or 8-to-32 kernel runs, else null.
extern const uint8_t* CurrentBlitPalette;
// The colour of the renderable being drawn: bytes blue, green, red, alpha from the low byte up.
extern uint32_t BlitTint;
// Entry i = min(i, 255): clamps the sum of two channels. Constant data, usable before start-up.
extern const uint32_t (&ClampTable512)[512];

// Per-row span of a row loop: x is the destination rectangle's left edge and y the current
// destination row, for spans that depend on the position.
using RowSpan = void (*)(uint8_t* dest, const uint8_t* source, int32_t count, const uint8_t* palette,
                         int32_t x, int32_t y);

// Runs span over every row: width = destRect width, the source pointer starting at (source left,
// source top) and the destination at (dest left, dest top), each stepped by its frame's pitch.
void RunRowLoop(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                const CRect& destRect, const uint8_t* palette, RowSpan span);

// Trims both rectangles so that the source one lies inside the source's buffer (and the
// destination one inside the destination's); false when nothing is left, or when a plain source
// or the destination holds no pixels. Every kernel that reads the source at its rectangle calls
// it first.
bool ClipKernelRects(CFrameInterface* source, CRect& sourceRect, CFrameInterface* dest, CRect& destRect);

// One frame as a row loop walks it, each of its answers asked once per blit.
struct KernelView {
  uint8_t* pixels = nullptr;
  const uint32_t* rows = nullptr;
  size_t unit = 1;   // bytes per pixel, 1 when the format names none
  size_t pitch = 0;  // bytes from one row to the next
  uint8_t* At(int32_t x, int32_t y) const { return pixels + (size_t(rows[y]) + size_t(x)) * unit; }
};
// ClipKernelRects, then the source's view and the destination's with its pixels asked for
// writing (a dirty-rectangle frame marks the trimmed destination rectangle).
bool PrepareKernelViews(CFrameInterface* source, CRect& sourceRect, CFrameInterface* dest, CRect& destRect,
                        KernelView& from, KernelView& to);

// Points AlphaLevelRow at the row of the blit type's alpha level.
void SetAlphaLevelRow(const CBlitType* blitType);

// The dispatch of a frame's blit, steps before the kernel: false when dest holds no pixels or
// clipping leaves nothing; on true both rectangles are in buffer coordinates.
bool PrepareBlitRects(CFrameInterface* source, CRect& sourceRect, CFrameInterface* dest, CRect& destRect);
// Selects the kernel and runs it; false when the blit type has none for the pair.
bool RunBlitKernel(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                   const CRect& destRect, CBlitType* blitType);

// The copy types of the frames' transform blit, 32-bit onto 32-bit only: tinted alpha (A) and
// tinted additive (B). Both read BlitTint.
class CBlitType32To32A : public CBlitType {
 public:
  CBlitType32To32A();
  ~CBlitType32To32A() override;
};
class CBlitType32To32B : public CBlitType {
 public:
  CBlitType32To32B();
  ~CBlitType32To32B() override;
};
void TintedBlit32To32(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*);
void TintedAddBlit32To32(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*);
// Their SSE2 twins, the same bytes four pixels at a time.
void TintedBlit32To32Sse2(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*);
void TintedAddBlit32To32Sse2(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*);

// The "Transparent Mask" type and its kernels, which most callers of the dispatch draw with.
#include "blit/TransparentMaskBlitType.h"
