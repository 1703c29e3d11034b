/*
 * Fills a destination rectangle with copies of a source frame. The constructor registers one
 * kernel for the listed pairs of depths and formats. That kernel walks a grid of tiles, clips each
 * to the rectangle and hands it on as an ordinary blit with the shared mask type, whose alpha it
 * borrows for the duration.
 */
#include "vector/TiledBlitType.h"

#include "blit/BlitDispatch.h"
#include "blit/FrameInterface.h"
#include "frame/Frame.h"

CTiledBlitType::CTiledBlitType() {
  static constexpr uint32_t kPairs[][4] = {
      {8, 0, 8, 0}, {16, 0, 16, 0}, {24, 0, 24, 0}, {32, 0, 32, 0}, {24, 0, 32, 0},
      {8, 4, 8, 0}, {16, 4, 16, 0}, {24, 4, 24, 0}, {24, 4, 32, 0},
  };
  for (const auto& pair : kPairs) AddKernel(pair[0], pair[1], pair[2], pair[3], &TileBlitKernel);
}

CTiledBlitType::~CTiledBlitType() = default;

CTiledBlitType* GetTiledBlitType() {
  static CTiledBlitType s_Tiled;
  return &s_Tiled;
}

namespace {

// Built at program load, as the one instance must be before anything draws with it.
[[maybe_unused]] CTiledBlitType* const s_BuiltAtLoad = GetTiledBlitType();

void BlitTile(CFrameInterface* source, const CRect& tileSource, CFrameInterface* dest, const CRect& tileDest,
              CBlitType* mask) {
  // A CFrame destination goes through its own BlitCore; other destinations go straight to the
  // kernel dispatch.
  if (auto* frame = dynamic_cast<CFrame*>(dest)) {
    frame->BlitCore(source, tileSource, tileDest, mask);
  } else {
    RunBlitKernel(source, tileSource, dest, tileDest, mask);
  }
}

}  // namespace

void TileBlitKernel(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                    const CRect& destRect, CBlitType* blitType) {
  (void)blitType;
  const int32_t w = source->GetWidth(), h = source->GetHeight();
  if (w <= 0 || h <= 0) return;
  // A phase of whole tiles puts the tiles where a smaller one does; reducing it keeps the loop
  // short whatever the caller passes.
  const int32_t phaseLeft = sourceRect.left > 0 ? sourceRect.left % w : sourceRect.left;
  const int32_t phaseTop = sourceRect.top > 0 ? sourceRect.top % h : sourceRect.top;
  const int32_t l = destRect.left, t = destRect.top;
  // 64-bit spans and tile positions keep the loop sums from overflowing for rectangles near the
  // int32 limits.
  const int64_t spanX = int64_t(destRect.right) - l, spanY = int64_t(destRect.bottom) - t;

  CBlitType* mask = GetTransparentMaskBlitType();
  // The mask type is shared, so its alpha must be put back after the loop.
  const float savedAlpha = mask->GetAlpha();
  mask->SetAlpha(GetTiledBlitType()->GetAlpha());
  // With w 32, left 70 and a span of 50, the phase is 6 and tiles start at -6 and 26.
  for (int64_t ty = -int64_t(phaseTop); ty < spanY; ty += h) {
    for (int64_t tx = -int64_t(phaseLeft); tx < spanX; tx += w) {
      CRect tileDest{int32_t(l + tx), int32_t(t + ty), int32_t(l + tx + w), int32_t(t + ty + h)};
      CRect tileSource{0, 0, w, h};
      if (!ClipBlitRects(destRect, tileSource, tileDest)) continue;
      BlitTile(source, tileSource, dest, tileDest, mask);
    }
  }
  mask->SetAlpha(savedAlpha);
}
