/*
 * Takes a blit from two frames and their rectangles down to spans of pixels. PrepareBlitRects
 * clips against the destination and moves both rectangles to buffer coordinates; RunBlitKernel
 * then asks the blit type for a kernel and calls it. The kernels here choose a span by the blit
 * type's alpha and let ForEachRow apply it. ClipKernelRects and PrepareKernelViews share one
 * trimming helper. The alpha row is process-wide state, set before the rows run.
 */
#include "blit/BlitDispatch.h"

#include <cstring>
#include <utility>

#include "blit/BlendArithmetic.h"
#include "blit/BlitTables.h"
#include "blit/FrameInterface.h"
#include "blit/RowLoops.h"
#include "blit/SpanKernels.h"
#include "blit/VectorSpans.h"

// Row 255 maps each channel to itself (255 * c / 255 = c) and matches a blit type's initial level
// of 255. Only the address is taken here, so the table need not be filled yet.
const uint32_t* AlphaLevelRow = AlphaMultiplyTable[255];
const uint8_t* CurrentBlitPalette = nullptr;
uint32_t BlitTint = 0xFFFFFFFFu;

namespace {

template <typename Sequence>
struct ClampRows;
template <std::size_t... I>
struct ClampRows<std::index_sequence<I...>> {
  // Worked out by the compiler: entry 200 is 200, entry 300 is 255. Two channels add up to 510 at
  // most, so 512 entries cover each sum without a range test.
  static constexpr uint32_t kValues[sizeof...(I)] = {(I < 255 ? uint32_t(I) : 255u)...};
};

}  // namespace

const uint32_t (&ClampTable512)[512] = ClampRows<std::make_index_sequence<512>>::kValues;

void SetAlphaLevelRow(const CBlitType* blitType) {
  // SetAlpha keeps the level within 0..255, so the index needs no check. At level 128, entry 200
  // of the row is 128 * 200 / 255 = 100.
  AlphaLevelRow = AlphaMultiplyTable[blitType->GetAlphaLevel()];
}

namespace {

// The trimming of ClipKernelRects on answers already asked; the pixels and row tables are
// those of the two frames.
bool TrimKernelRects(CFrameInterface* source, const uint8_t* sourcePixels, const uint32_t* sourceRows,
                     CRect& sourceRect, CFrameInterface* dest, const uint8_t* destPixels,
                     const uint32_t* destRows, CRect& destRect) {
  // A run-length source may lack plane 0 and still draw its other planes.
  const bool plainSource = (source->GetFormat() & kFormatCompressedMask) == 0;
  if ((plainSource && (sourcePixels == nullptr || sourceRows == nullptr)) || destPixels == nullptr ||
      destRows == nullptr) {
    return false;
  }
  // The two rectangles are meant to be of one size; a larger one is cut to the other.
  if (destRect.GetWidth() > sourceRect.GetWidth()) destRect.right = destRect.left + sourceRect.GetWidth();
  if (destRect.GetHeight() > sourceRect.GetHeight()) destRect.bottom = destRect.top + sourceRect.GetHeight();
  // The destination is now no larger than the source, so this second cut makes the sizes equal. A
  // 10x8 source and a 16x6 destination both end as 10x6. Only right and bottom move, which keeps
  // the top-left corners paired.
  if (sourceRect.GetWidth() > destRect.GetWidth()) sourceRect.right = sourceRect.left + destRect.GetWidth();
  if (sourceRect.GetHeight() > destRect.GetHeight())
    sourceRect.bottom = sourceRect.top + destRect.GetHeight();
  // The sizes agree by now, so testing the source rectangle also covers an empty or inverted
  // destination.
  if (sourceRect.GetWidth() <= 0 || sourceRect.GetHeight() <= 0) return false;
  const int32_t sourceWidth = source->GetWidth(), sourceHeight = source->GetHeight();
  const int32_t destWidth = dest->GetWidth(), destHeight = dest->GetHeight();
  // Both already inside their buffers, the common case: nothing to cut.
  if (sourceRect.left >= 0 && sourceRect.top >= 0 && sourceRect.right <= sourceWidth &&
      sourceRect.bottom <= sourceHeight && destRect.left >= 0 && destRect.top >= 0 &&
      destRect.right <= destWidth && destRect.bottom <= destHeight) {
    return true;
  }
  const CRect sourceBuffer{0, 0, sourceWidth, sourceHeight};
  const CRect destBuffer{0, 0, destWidth, destHeight};
  // The rectangle held to the buffer goes last and its partner second, so the two calls swap them.
  // If the source clip leaves nothing, the destination clip is not run.
  return ClipBlitRects(sourceBuffer, destRect, sourceRect) && ClipBlitRects(destBuffer, sourceRect, destRect);
}

size_t UnitOf(CFrameInterface* frame) {
  const int32_t bytes = frame->GetBytesPerPixel();
  // A pixel size outside 1..4 becomes 1, so offsets and pitch then count in bytes.
  return bytes >= 1 && bytes <= 4 ? size_t(bytes) : 1;
}

}  // namespace

bool ClipKernelRects(CFrameInterface* source, CRect& sourceRect, CFrameInterface* dest, CRect& destRect) {
  // Asks for the destination's pixels with GetPixels, so trimming by itself requests no write
  // access.
  return TrimKernelRects(source, source->GetPixels(), source->GetRowTable(), sourceRect, dest,
                         dest->GetPixels(), dest->GetRowTable(), destRect);
}

bool PrepareKernelViews(CFrameInterface* source, CRect& sourceRect, CFrameInterface* dest, CRect& destRect,
                        KernelView& from, KernelView& to) {
  // These fields are filled before the trimming can fail; after a false return the views are
  // incomplete and must not be walked.
  from.pixels = source->GetPixels();
  from.rows = source->GetRowTable();
  to.rows = dest->GetRowTable();
  if (!TrimKernelRects(source, from.pixels, from.rows, sourceRect, dest, dest->GetPixels(), to.rows,
                       destRect))
    return false;
  from.unit = UnitOf(source);
  // The frame's pitch counts pixels: a pitch of 640 at 4 bytes per pixel gives 2560 bytes.
  from.pitch = size_t(source->GetPitch()) * from.unit;
  to.unit = UnitOf(dest);
  to.pitch = size_t(dest->GetPitch()) * to.unit;
  // Comes last because TrimKernelRects has by now cut destRect: the write request covers just the
  // area to be drawn, and a blit trimmed to nothing never makes one.
  to.pixels = dest->GetPixelsForWrite(destRect);
  return to.pixels != nullptr;
}

bool PrepareBlitRects(CFrameInterface* source, CRect& sourceRect, CFrameInterface* dest, CRect& destRect) {
  // The source may be null, but dest must not be, as it is used without a test.
  if (source == nullptr || dest->GetPixels() == nullptr) return false;
  // Subtracting the frame's offset gives buffer coordinates: with an offset of 10, a left edge of
  // 12 becomes 2. The source rectangle is not held to the source's buffer here; kernels do that
  // through ClipKernelRects. It stays shifted even when the function returns false.
  sourceRect.Offset(-source->GetOffsetX(), -source->GetOffsetY());
  CRect bounds;
  dest->GetBounds(bounds);
  if (!ClipBlitRects(bounds, sourceRect, destRect)) return false;
  // Must follow the clip, since the bounds and the caller's rectangle are compared before the
  // destination's offset is removed.
  destRect.Offset(-dest->GetOffsetX(), -dest->GetOffsetY());
  return true;
}

bool RunBlitKernel(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                   const CRect& destRect, CBlitType* blitType) {
  // True means that a kernel was called, not that it changed pixels.
  if (blitType == nullptr) return false;
  BlitKernel kernel = blitType->SelectKernel(source, dest);
  if (kernel == nullptr) return false;
  kernel(source, sourceRect, dest, destRect, blitType);
  return true;
}

void RunSpanByAlpha(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                    const CRect& destRect, CBlitType* blitType, PixelSpan opaque, PixelSpan translucent) {
  PixelSpan span = opaque;
  // The float is compared, not the level: an alpha of 0.999 rounds to level 255 yet still takes
  // the translucent span. The opaque path leaves AlphaLevelRow as the last translucent blit set
  // it.
  if (blitType->GetAlpha() != 1.0f) {
    SetAlphaLevelRow(blitType);
    span = translucent;
  }
  ForEachRow(
      source, sourceRect, dest, destRect,
      [span](uint8_t* dst, const uint8_t* src, int32_t width, int32_t, int32_t) { span(dst, src, width); });
}

void RunRowLoop(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                const CRect& destRect, const uint8_t* palette, RowSpan span) {
  // The palette is passed to the span as given, null included; CurrentBlitPalette is neither read
  // nor set.
  ForEachRow(source, sourceRect, dest, destRect,
             [&](uint8_t* dst, const uint8_t* src, int32_t width, int32_t x, int32_t y) {
               span(dst, src, width, palette, x, y);
             });
}

void TintedBlit32To32(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                      const CRect& destRect, CBlitType* blitType) {
  RunSpanByAlpha(source, sourceRect, dest, destRect, blitType, SpanTintedArgbOver32, SpanArgbOver32Level);
}

void TintedAddBlit32To32(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                         const CRect& destRect, CBlitType* blitType) {
  // Differs from TintedBlit32To32 in the opaque span only; at an alpha other than 1.0 both run the
  // same span.
  RunSpanByAlpha(source, sourceRect, dest, destRect, blitType, SpanTintedArgbAdd32, SpanArgbOver32Level);
}

// Four pixels at a time read ahead of what the plain forms have written: a frame blitted onto
// itself keeps the plain order.
void TintedBlit32To32Sse2(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                          const CRect& destRect, CBlitType* blitType) {
  if (source == dest) return TintedBlit32To32(source, sourceRect, dest, destRect, blitType);
  RunSpanByAlpha(source, sourceRect, dest, destRect, blitType, SpanTintedArgbOver32Sse2,
                 SpanArgbOver32LevelSse2);
}

void TintedAddBlit32To32Sse2(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                             const CRect& destRect, CBlitType* blitType) {
  if (source == dest) return TintedAddBlit32To32(source, sourceRect, dest, destRect, blitType);
  RunSpanByAlpha(source, sourceRect, dest, destRect, blitType, SpanTintedArgbAdd32Sse2,
                 SpanArgbOver32LevelSse2);
}

namespace {

// The sole pair is 32-bit kind 0 onto 32-bit kind 0. With this table alone, other pairs find no
// kernel and RunBlitKernel returns false.
constexpr KernelRegistration kTintedKernels[] = {{32, 0, 32, 0, TintedBlit32To32, TintedBlit32To32Sse2}};
constexpr KernelRegistration kTintedAddKernels[] = {
    {32, 0, 32, 0, TintedAddBlit32To32, TintedAddBlit32To32Sse2}};

}  // namespace

// The plain or SSE2 kernel is settled here, once per blit type object, not at each blit.
CBlitType32To32A::CBlitType32To32A() { AddKernels(kTintedKernels); }
CBlitType32To32A::~CBlitType32To32A() = default;
CBlitType32To32B::CBlitType32To32B() { AddKernels(kTintedAddKernels); }
CBlitType32To32B::~CBlitType32To32B() = default;
