#include "blit/BlitDispatch.h"

#include <cstring>
#include <utility>

#include "blit/BlendArithmetic.h"
#include "blit/BlitTables.h"
#include "blit/FrameInterface.h"
#include "blit/RunLength.h"
#include "blit/SpanKernels.h"
#include "core/CpuInfo.h"

const uint32_t* AlphaLevelRow = AlphaMultiplyTable[255];
const uint8_t* CurrentBlitPalette = nullptr;
uint32_t BlitTint = 0xFFFFFFFFu;

namespace {

template <typename Sequence>
struct ClampRows;
template <std::size_t... I>
struct ClampRows<std::index_sequence<I...>> {
  static constexpr uint32_t kValues[sizeof...(I)] = {(I < 255 ? uint32_t(I) : 255u)...};
};

}  // namespace

const uint32_t (&ClampTable512)[512] = ClampRows<std::make_index_sequence<512>>::kValues;

void SetAlphaLevelRow(const CBlitType* blitType) { AlphaLevelRow = AlphaMultiplyTable[blitType->GetAlphaLevel()]; }

bool ClipKernelRects(CFrameInterface* source, CRect& sourceRect, CFrameInterface* dest, CRect& destRect) {
  // A run-length source may lack plane 0 and still draw its other planes.
  const bool plainSource = (source->GetFormat() & kFormatCompressedMask) == 0;
  if ((plainSource && (source->GetPixels() == nullptr || source->GetRowTable() == nullptr)) ||
      dest->GetPixels() == nullptr || dest->GetRowTable() == nullptr) {
    return false;
  }
  // The two rectangles are meant to be of one size; a larger one is cut to the other.
  if (destRect.GetWidth() > sourceRect.GetWidth()) destRect.right = destRect.left + sourceRect.GetWidth();
  if (destRect.GetHeight() > sourceRect.GetHeight()) destRect.bottom = destRect.top + sourceRect.GetHeight();
  if (sourceRect.GetWidth() > destRect.GetWidth()) sourceRect.right = sourceRect.left + destRect.GetWidth();
  if (sourceRect.GetHeight() > destRect.GetHeight()) sourceRect.bottom = sourceRect.top + destRect.GetHeight();
  if (sourceRect.GetWidth() <= 0 || sourceRect.GetHeight() <= 0) return false;
  const CRect sourceBuffer{0, 0, source->GetWidth(), source->GetHeight()};
  const CRect destBuffer{0, 0, dest->GetWidth(), dest->GetHeight()};
  return ClipBlitRects(sourceBuffer, destRect, sourceRect) && ClipBlitRects(destBuffer, sourceRect, destRect);
}

bool PrepareBlitRects(CFrameInterface* source, CRect& sourceRect, CFrameInterface* dest, CRect& destRect) {
  if (source == nullptr || dest->GetPixels() == nullptr) return false;
  sourceRect.Offset(-source->GetOffsetX(), -source->GetOffsetY());
  CRect bounds;
  dest->GetBounds(bounds);
  if (!ClipBlitRects(bounds, sourceRect, destRect)) return false;
  destRect.Offset(-dest->GetOffsetX(), -dest->GetOffsetY());
  return true;
}

bool RunBlitKernel(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest, const CRect& destRect,
                   CBlitType* blitType) {
  if (blitType == nullptr) return false;
  BlitKernel kernel = blitType->SelectKernel(source, dest);
  if (kernel == nullptr) return false;
  kernel(source, sourceRect, dest, destRect, blitType);
  return true;
}

namespace {

// Runs row(dest row, source row, width) over the rectangles after trimming them to the frames.
template <typename Row>
void ForEachRow(CFrameInterface* source, CRect sourceRect, CFrameInterface* dest, CRect destRect, Row&& row) {
  if (!ClipKernelRects(source, sourceRect, dest, destRect)) return;
  const size_t sourceBytes = size_t(source->GetBytesPerPixelOrOne());
  const size_t destBytes = size_t(dest->GetBytesPerPixelOrOne());
  const uint8_t* src = source->GetPixels() +
                       (size_t(source->GetRowTable()[sourceRect.top]) + size_t(sourceRect.left)) * sourceBytes;
  uint8_t* dst = dest->GetPixelsForWrite(destRect) +
                 (size_t(dest->GetRowTable()[destRect.top]) + size_t(destRect.left)) * destBytes;
  const size_t sourcePitch = size_t(source->GetPitch()) * sourceBytes;
  const size_t destPitch = size_t(dest->GetPitch()) * destBytes;
  const int32_t width = destRect.GetWidth();
  for (int32_t y = destRect.top; y < destRect.bottom; ++y, src += sourcePitch, dst += destPitch) {
    row(dst, src, width, destRect.left, y);
  }
}

// The palette data of the blit type when it holds 256 colours, else null.
const uint8_t* BlitPalette(CBlitType* blitType) {
  CPalette* palette = blitType->GetPalette();
  return palette->GetData() != nullptr && palette->GetDataSize() >= 768 ? palette->GetData() : nullptr;
}

// Kernels whose output does not depend on the alpha still set the level row on the translucent
// path, as every kernel does.
void NoteAlpha(CBlitType* blitType) {
  if (blitType->GetAlpha() != 1.0f) SetAlphaLevelRow(blitType);
}

// The 8-to-24 and 8-to-32 kernels hold the palette as CurrentBlitPalette while they draw. An
// empty palette has no colours to draw with: nothing is drawn.
template <typename Row>
void WithBlitPalette(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest, const CRect& destRect,
                     CBlitType* blitType, Row&& row) {
  NoteAlpha(blitType);
  const uint8_t* palette = BlitPalette(blitType);
  if (palette == nullptr) return;
  CurrentBlitPalette = palette;
  ForEachRow(source, sourceRect, dest, destRect,
             [&](uint8_t* dst, const uint8_t* src, int32_t width, int32_t, int32_t) { row(dst, src, width, palette); });
  CurrentBlitPalette = nullptr;
}

// Per pixel of 32-bit pixels: a below 4 skips, 251 and more copies, else each byte moves by
// (s - d) * (a / 2) / 128 rounded down.
inline void BlendOver32(uint8_t* dst, const uint8_t* src, uint32_t a) {
  if (a < 4) return;
  if (a >= 251) {
    std::memcpy(dst, src, 4);
    return;
  }
  const int32_t half = int32_t(a >> 1);
  for (int i = 0; i < 4; ++i) {
    int32_t d = dst[i];
    int32_t value = d + (((int32_t(src[i]) - d) * half) >> 7);
    dst[i] = uint8_t(value < 0 ? 0 : value > 255 ? 255 : value);
  }
}

using PixelSpan = void (*)(uint8_t* dst, const uint8_t* src, int n);

// The two paths of a kernel whose rows are one span each: opaque at alpha exactly 1.0, else the
// translucent span with the level row set.
void RunSpanByAlpha(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest, const CRect& destRect,
                    CBlitType* blitType, PixelSpan opaque, PixelSpan translucent) {
  PixelSpan span = opaque;
  if (blitType->GetAlpha() != 1.0f) {
    SetAlphaLevelRow(blitType);
    span = translucent;
  }
  ForEachRow(source, sourceRect, dest, destRect,
             [span](uint8_t* dst, const uint8_t* src, int32_t width, int32_t, int32_t) { span(dst, src, width); });
}

}  // namespace

void RunRowLoop(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest, const CRect& destRect,
                const uint8_t* palette, RowSpan span) {
  ForEachRow(source, sourceRect, dest, destRect,
             [&](uint8_t* dst, const uint8_t* src, int32_t width, int32_t x, int32_t y) {
               span(dst, src, width, palette, x, y);
             });
}

void TransparentBlit8To8(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                         const CRect& destRect, CBlitType* blitType) {
  NoteAlpha(blitType);
  ForEachRow(source, sourceRect, dest, destRect, [](uint8_t* dst, const uint8_t* src, int32_t width, int32_t, int32_t) {
    for (int32_t i = 0; i < width; ++i) {
      if (src[i] != 0) dst[i] = src[i];
    }
  });
}

void TransparentBlit8To16(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                          const CRect& destRect, CBlitType* blitType) {
  NoteAlpha(blitType);
  ForEachRow(source, sourceRect, dest, destRect, [](uint8_t* dst, const uint8_t* src, int32_t width, int32_t, int32_t) {
    for (int32_t i = 0; i < width; ++i) {
      if (src[i] != 0) PixelStore16(dst + 2 * i, Palette565Table[src[i]]);
    }
  });
}

void TransparentBlit8To24(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                          const CRect& destRect, CBlitType* blitType) {
  WithBlitPalette(source, sourceRect, dest, destRect, blitType,
                  [](uint8_t* dst, const uint8_t* src, int32_t width, const uint8_t* palette) {
                    for (int32_t i = 0; i < width; ++i) {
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
  ForEachRow(source, sourceRect, dest, destRect, [](uint8_t* dst, const uint8_t* src, int32_t width, int32_t, int32_t) {
    for (int32_t i = 0; i < width; ++i) {
      uint32_t value = PixelLoad16(src + 2 * i);
      if (value != 0) PixelStore16(dst + 2 * i, value);
    }
  });
}

void TransparentBlit16To24(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                           const CRect& destRect, CBlitType* blitType) {
  NoteAlpha(blitType);
  ForEachRow(source, sourceRect, dest, destRect, [](uint8_t* dst, const uint8_t* src, int32_t width, int32_t, int32_t) {
    Span565To24Keyed(dst, src, width);
  });
}

void TransparentBlit16To32(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                           const CRect& destRect, CBlitType* blitType) {
  NoteAlpha(blitType);
  ForEachRow(source, sourceRect, dest, destRect, [](uint8_t* dst, const uint8_t* src, int32_t width, int32_t, int32_t) {
    Span565To32(dst, src, width);
  });
}

void TransparentBlit24To24(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                           const CRect& destRect, CBlitType* blitType) {
  NoteAlpha(blitType);
  ForEachRow(source, sourceRect, dest, destRect, [](uint8_t* dst, const uint8_t* src, int32_t width, int32_t, int32_t) {
    std::memcpy(dst, src, size_t(width) * 3);
  });
}

void TransparentBlit24To32(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                           const CRect& destRect, CBlitType* blitType) {
  NoteAlpha(blitType);
  ForEachRow(source, sourceRect, dest, destRect, [](uint8_t* dst, const uint8_t* src, int32_t width, int32_t, int32_t) {
    for (int32_t i = 0; i < width; ++i) PixelStore32(dst + 4 * i, PixelLoad24(src + 3 * i) | 0xFF000000u);
  });
}

void TransparentBlit32To24(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                           const CRect& destRect, CBlitType* blitType) {
  RunSpanByAlpha(source, sourceRect, dest, destRect, blitType, SpanArgbOver24, SpanArgbOver24Level);
}

void TransparentBlit32To32(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                           const CRect& destRect, CBlitType* blitType) {
  if (blitType->GetAlpha() == 1.0f) {
    ForEachRow(source, sourceRect, dest, destRect, [](uint8_t* dst, const uint8_t* src, int32_t width, int32_t, int32_t) {
      for (int32_t i = 0; i < width; ++i) BlendOver32(dst + 4 * i, src + 4 * i, src[4 * i + 3]);
    });
  } else {
    SetAlphaLevelRow(blitType);
    const uint32_t level = AlphaLevelRow[255];
    ForEachRow(source, sourceRect, dest, destRect,
               [level](uint8_t* dst, const uint8_t* src, int32_t width, int32_t, int32_t) {
                 for (int32_t i = 0; i < width; ++i) {
                   BlendOver32(dst + 4 * i, src + 4 * i, (uint32_t(src[4 * i + 3]) * level) >> 8);
                 }
               });
  }
}

void TransparentBlit32To16(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                           const CRect& destRect, CBlitType* blitType) {
  NoteAlpha(blitType);
  ForEachRow(source, sourceRect, dest, destRect, [](uint8_t* dst, const uint8_t* src, int32_t width, int32_t, int32_t) {
    for (int32_t i = 0; i < width; ++i) {
      PixelStore16(dst + 2 * i, BlendArgbOver565(PixelLoad16(dst + 2 * i), PixelLoad32(src + 4 * i), 255));
    }
  });
}

CTransparentMaskBlitType::CTransparentMaskBlitType() {
  CompleteSpanKernelTable();
  AddKernel(8, 0, 8, 0, TransparentBlit8To8);
  AddKernel(8, 0, 16, 0, TransparentBlit8To16);
  AddKernel(8, 0, 24, 0, TransparentBlit8To24);
  AddKernel(8, 0, 32, 0, TransparentBlit8To32);
  AddKernel(16, 0, 16, 0, TransparentBlit16To16);
  AddKernel(16, 0, 24, 0, TransparentBlit16To24);
  AddKernel(16, 0, 32, 0, TransparentBlit16To32);
  AddKernel(24, 0, 24, 0, TransparentBlit24To24);
  AddKernel(24, 0, 32, 0, TransparentBlit24To32);
  AddKernel(32, 0, 24, 0, TransparentBlit32To24);
  AddKernel(32, 0, 32, 0, TransparentBlit32To32);
  AddKernel(32, 0, 16, 0, TransparentBlit32To16);
  AddKernel(8, 2, 8, 0, RunLengthBlit8To8);
  AddKernel(8, 2, 16, 0, RunLengthBlit8To16);
  AddKernel(16, 4, 16, 0, GetCpuInfo().HasMMX() ? RunLengthBlit16To16Mmx : RunLengthBlit16To16);
  AddKernel(16, 4, 32, 0, RunLengthBlit16To32);
  AddKernel(24, 4, 24, 0, RunLengthBlit24To24);
  AddKernel(24, 4, 32, 0, RunLengthBlit24To32);
}

CTransparentMaskBlitType::~CTransparentMaskBlitType() = default;

CTransparentMaskBlitType* GetTransparentMaskBlitType() {
  static CTransparentMaskBlitType blitType;
  return &blitType;
}

void TintedBlit32To32(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                      const CRect& destRect, CBlitType* blitType) {
  RunSpanByAlpha(source, sourceRect, dest, destRect, blitType, SpanTintedArgbOver32, SpanArgbOver32Level);
}

void TintedAddBlit32To32(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                         const CRect& destRect, CBlitType* blitType) {
  RunSpanByAlpha(source, sourceRect, dest, destRect, blitType, SpanTintedArgbAdd32, SpanArgbOver32Level);
}

CBlitType32To32A::CBlitType32To32A() { AddKernel(32, 0, 32, 0, TintedBlit32To32); }
CBlitType32To32A::~CBlitType32To32A() = default;
CBlitType32To32B::CBlitType32To32B() { AddKernel(32, 0, 32, 0, TintedAddBlit32To32); }
CBlitType32To32B::~CBlitType32To32B() = default;
