// The row loops the kernels share: both rectangles trimmed to the frames, then one call per row
// with the row pointers. Kernels of a blit type build on these; nothing outside the blitter
// needs them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "blit/BlitDispatch.h"
#include "blit/FrameInterface.h"

// Runs row(dest row, source row, width, dest left, dest row index) over rectangles already
// trimmed by PrepareKernelViews.
template <typename Row>
void ForEachTrimmedRow(const KernelView& from, const CRect& sourceRect, const KernelView& to,
                       const CRect& destRect, Row&& row) {
  const uint8_t* src = from.At(sourceRect.left, sourceRect.top);
  uint8_t* dst = to.At(destRect.left, destRect.top);
  const int32_t width = destRect.GetWidth();
  for (int32_t y = destRect.top; y < destRect.bottom; ++y, src += from.pitch, dst += to.pitch) {
    row(dst, src, width, destRect.left, y);
  }
}

// Runs row(dest row, source row, width, dest left, dest row index) over the rectangles after
// trimming them to the frames.
template <typename Row>
void ForEachRow(CFrameInterface* source, CRect sourceRect, CFrameInterface* dest, CRect destRect, Row&& row) {
  KernelView from, to;
  if (!PrepareKernelViews(source, sourceRect, dest, destRect, from, to)) return;
  ForEachTrimmedRow(from, sourceRect, to, destRect, row);
}

// Kernels whose output does not depend on the alpha still set the level row on the translucent
// path, as every kernel does.
inline void NoteAlpha(CBlitType* blitType) {
  if (blitType->GetAlpha() != 1.0f) SetAlphaLevelRow(blitType);
}

using PixelSpan = void (*)(uint8_t* dst, const uint8_t* src, int n);

// The two paths of a kernel whose rows are one span each: opaque at alpha exactly 1.0, else the
// translucent span with the level row set.
void RunSpanByAlpha(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                    const CRect& destRect, CBlitType* blitType, PixelSpan opaque, PixelSpan translucent);
