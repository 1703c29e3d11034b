#include "blit/RunLength.h"

#include <cstring>

#include "blit/BlendArithmetic.h"
#include "blit/FrameInterface.h"
#include "blit/SpanKernels.h"

RunPlane GetRunPlane(CFrameInterface* frame, int32_t plane) {
  RunPlane result;
  switch (plane) {
    case 0:
      result.data = frame->GetPixels();
      result.rows = frame->GetRowTable();
      break;
    case 1:
      result.data = frame->GetPlane1();
      result.rows = frame->GetPlane1RowTable();
      break;
    case 2:
      result.data = frame->GetPlane2();
      result.rows = frame->GetPlane2RowTable();
      break;
    case 3:
      result.data = frame->GetPlane3();
      result.rows = frame->GetPlane3RowTable();
      break;
    case 4:
      result.data = frame->GetPlane4();
      result.rows = frame->GetPlane4RowTable();
      break;
    default:
      return result;
  }
  result.size = frame->GetPlaneDataSize(plane);
  result.rowCount = frame->GetHeight();
  return result;
}

bool IsFullWidthRunSource(CFrameInterface* source, const CRect& sourceRect) {
  return sourceRect.left == 0 && sourceRect.right == source->GetWidth();
}

namespace {

uint32_t LoadValue(const uint8_t* p, uint32_t bytes) {
  switch (bytes) {
    case 1:
      return p[0];
    case 2:
      return PixelLoad16(p);
    case 3:
      return PixelLoad24(p);
    default:
      return 0;
  }
}

// One row of runs. x is the destination column of source column 0; runs are cut to
// [left, right). kClipped adds the tests for runs that start left of left, which a full-width
// source never has. A run whose data or alpha bytes would pass the plane's end ends the row.
template <bool kClipped>
void DecodeRow(const uint8_t* p, const uint8_t* end, const uint8_t* a, const uint8_t* alphaEnd, int32_t x,
               int32_t left, int32_t right, uint8_t* destRow, const SpanKernelSet& spans) {
  const uint32_t unit = spans.sourceUnit;
  const uint32_t destUnit = spans.destUnit;
  while (x < right && p < end) {
    uint32_t control = *p++;
    if (control & 0x80) {
      x += int32_t(control & 0x7F);
      continue;
    }
    const int32_t n = int32_t(control & 0x3F);
    const bool literal = (control & 0x40) != 0;
    const size_t values = literal ? size_t(n) : 1;
    if (size_t(end - p) < values * unit) return;
    if (a != nullptr && size_t(alphaEnd - a) < values) return;
    int32_t skip = 0;
    if (kClipped && x < left) skip = left - x < n ? left - x : n;
    const int32_t stop = x + n < right ? x + n : right;
    const int32_t count = stop - (x + skip);
    if (count > 0) {
      uint8_t* out = destRow + size_t(x + skip) * destUnit;
      if (literal) {
        spans.literal[count](out, p + size_t(skip) * unit, a != nullptr ? a + skip : nullptr, count);
      } else {
        spans.fill[count](out, LoadValue(p, unit), a != nullptr ? *a : 0, count);
      }
    }
    p += values * unit;
    if (a != nullptr) a += values;
    x += n;
  }
}

// The start of a plane's row, or null when the row or its offset lies outside the plane.
const uint8_t* RowStart(const RunPlane& plane, int32_t row) {
  if (row < 0 || row >= plane.rowCount || plane.rows[row] >= plane.size) return nullptr;
  return plane.data + plane.rows[row];
}

}  // namespace

void DrawRunPlane(const RunPlane& plane, const RunPlane* alpha, const CRect& sourceRect,
                  CFrameInterface* dest, const CRect& destRect, const SpanKernelSet& spans, bool fullWidth) {
  if (!plane.IsPresent() || (alpha != nullptr && !alpha->IsPresent())) return;
  uint8_t* pixels = dest->GetPixelsForWrite(destRect);
  const uint32_t* destRows = dest->GetRowTable();
  if (pixels == nullptr || destRows == nullptr) return;
  const size_t destPitch = size_t(dest->GetPitch()) * spans.destUnit;
  uint8_t* destRow = pixels + size_t(destRows[destRect.top]) * spans.destUnit;
  const int32_t x0 = destRect.left - sourceRect.left;
  const int32_t height = destRect.bottom - destRect.top;
  for (int32_t j = 0; j < height; ++j, destRow += destPitch) {
    const int32_t y = sourceRect.top + j;
    const uint8_t* row = RowStart(plane, y);
    if (row == nullptr) continue;
    const uint8_t* alphaRow = nullptr;
    const uint8_t* alphaEnd = nullptr;
    if (alpha != nullptr) {
      alphaRow = RowStart(*alpha, y);
      if (alphaRow == nullptr) continue;
      alphaEnd = alpha->data + alpha->size;
    }
    if (fullWidth) {
      DecodeRow<false>(row, plane.data + plane.size, alphaRow, alphaEnd, x0, destRect.left, destRect.right,
                       destRow, spans);
    } else {
      DecodeRow<true>(row, plane.data + plane.size, alphaRow, alphaEnd, x0, destRect.left, destRect.right,
                      destRow, spans);
    }
  }
}

void DrawFiveLevelRunFrame(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                           const CRect& destRect, int32_t alphaStep,
                           const SpanKernelSet* const slotSpans[5]) {
  if (alphaStep < 0 || alphaStep > 4) return;
  // Slot alphaStep takes plane 0, the slots after it planes 4, 3, 2 and 1 as far as they reach.
  static const int32_t kPlaneOrder[5] = {0, 4, 3, 2, 1};
  int32_t slotPlane[5] = {-1, -1, -1, -1, -1};
  for (int32_t i = 0; alphaStep + i <= 4; ++i) slotPlane[alphaStep + i] = kPlaneOrder[i];
  const bool fullWidth = IsFullWidthRunSource(source, sourceRect);
  for (int32_t slot = 0; slot < 5; ++slot) {
    if (slotPlane[slot] < 0) continue;
    RunPlane plane = GetRunPlane(source, slotPlane[slot]);
    if (plane.IsPresent())
      DrawRunPlane(plane, nullptr, sourceRect, dest, destRect, *slotSpans[slot], fullWidth);
  }
}

void DrawTranslucentRunFrame(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                             const CRect& destRect, const SpanKernelSet& opaque,
                             const SpanKernelSet& translucent) {
  const bool fullWidth = IsFullWidthRunSource(source, sourceRect);
  RunPlane plane0 = GetRunPlane(source, 0);
  if (plane0.IsPresent()) DrawRunPlane(plane0, nullptr, sourceRect, dest, destRect, opaque, fullWidth);
  RunPlane plane4 = GetRunPlane(source, 4);
  if (!plane4.IsPresent()) return;
  RunPlane plane3 = GetRunPlane(source, 3);
  DrawRunPlane(plane4, &plane3, sourceRect, dest, destRect, translucent, fullWidth);
}

namespace {

// Rectangles trimmed to both frames; false when nothing is left.
bool PrepareRunKernel(CFrameInterface* source, CRect& sourceRect, CFrameInterface* dest, CRect& destRect) {
  return ClipKernelRects(source, sourceRect, dest, destRect);
}

// 24-bit runs onto 32 bits, as 5-6-5 runs go onto 32 bits: opaque runs with alpha 255,
// translucent runs with their alpha byte stored as the destination alpha.
void Opaque24To32Literal(uint8_t* dst, const uint8_t* src, const uint8_t*, int n) {
  for (int i = 0; i < n; ++i, dst += 4, src += 3) PixelStore32(dst, PixelLoad24(src) | 0xFF000000u);
}
void Opaque24To32Fill(uint8_t* dst, uint32_t value, uint32_t, int n) {
  const uint32_t pixel = (value & 0xFFFFFFu) | 0xFF000000u;
  for (int i = 0; i < n; ++i, dst += 4) PixelStore32(dst, pixel);
}
void Alpha24To32Literal(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int n) {
  for (int i = 0; i < n; ++i, dst += 4, src += 3)
    PixelStore32(dst, PixelLoad24(src) | uint32_t(alpha[i]) << 24);
}
void Alpha24To32Fill(uint8_t* dst, uint32_t value, uint32_t alpha, int n) {
  const uint32_t pixel = (value & 0xFFFFFFu) | (alpha & 255) << 24;
  for (int i = 0; i < n; ++i, dst += 4) PixelStore32(dst, pixel);
}

struct Rgb24To32Sets {
  SpanKernelSet opaque;
  SpanKernelSet translucent;
  Rgb24To32Sets() {
    FillSpanKernelSet(opaque, Opaque24To32Literal, Opaque24To32Fill, 3, 4);
    FillSpanKernelSet(translucent, Alpha24To32Literal, Alpha24To32Fill, 3, 4);
  }
};

const Rgb24To32Sets& GetRgb24To32Sets() {
  static const Rgb24To32Sets sets;
  return sets;
}

void DrawTranslucent16To16(CFrameInterface* source, CRect sourceRect, CFrameInterface* dest, CRect destRect,
                           CBlitType* blitType, bool mmx) {
  if (!PrepareRunKernel(source, sourceRect, dest, destRect)) return;
  if (blitType->GetAlpha() == 1.0f) {
    DrawTranslucentRunFrame(source, sourceRect, dest, destRect, SpanKernelTable[SpanPlain16],
                            SpanKernelTable[mmx ? SpanAlpha565Mmx : SpanAlpha565]);
  } else {
    SetAlphaLevelRow(blitType);
    DrawTranslucentRunFrame(source, sourceRect, dest, destRect,
                            SpanKernelTable[mmx ? SpanLevel565Mmx : SpanLevel565],
                            SpanKernelTable[mmx ? SpanScaledAlpha565Mmx : SpanScaledAlpha565]);
  }
}

}  // namespace

void RunLengthBlit8To8(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                       const CRect& destRect, CBlitType* blitType) {
  CRect s = sourceRect, d = destRect;
  if (!PrepareRunKernel(source, s, dest, d)) return;
  static const SpanKernelSet* const kSlots[5] = {
      &SpanKernelTable[SpanPlain8], &SpanKernelTable[SpanLookupA8], &SpanKernelTable[SpanLookupB8],
      &SpanKernelTable[SpanLookupBSwapped8], &SpanKernelTable[SpanLookupASwapped8]};
  DrawFiveLevelRunFrame(source, s, dest, d, blitType->GetAlphaStep(), kSlots);
}

void RunLengthBlit8To16(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                        const CRect& destRect, CBlitType* blitType) {
  CRect s = sourceRect, d = destRect;
  if (!PrepareRunKernel(source, s, dest, d)) return;
  static const SpanKernelSet* const kSlots[5] = {&SpanPalette8To565Set, &SpanPalette8To565Set,
                                                 &SpanPalette8To565Set, &SpanPalette8To565Set,
                                                 &SpanPalette8To565Set};
  DrawFiveLevelRunFrame(source, s, dest, d, blitType->GetAlphaStep(), kSlots);
}

void RunLengthBlit16To16Mmx(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                            const CRect& destRect, CBlitType* blitType) {
  DrawTranslucent16To16(source, sourceRect, dest, destRect, blitType, true);
}

void RunLengthBlit16To16(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                         const CRect& destRect, CBlitType* blitType) {
  DrawTranslucent16To16(source, sourceRect, dest, destRect, blitType, false);
}

void RunLengthBlit16To32(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                         const CRect& destRect, CBlitType* blitType) {
  CRect s = sourceRect, d = destRect;
  if (!PrepareRunKernel(source, s, dest, d)) return;
  SetAlphaLevelRow(blitType);
  DrawTranslucentRunFrame(source, s, dest, d, SpanOpaque565To32Set, SpanAlpha565To32Set);
}

void RunLengthBlit24To24(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                         const CRect& destRect, CBlitType* blitType) {
  CRect s = sourceRect, d = destRect;
  if (!PrepareRunKernel(source, s, dest, d)) return;
  if (blitType->GetAlpha() == 1.0f) {
    DrawTranslucentRunFrame(source, s, dest, d, SpanKernelTable[SpanPlain24], SpanKernelTable[SpanAlpha24]);
  } else {
    SetAlphaLevelRow(blitType);
    DrawTranslucentRunFrame(source, s, dest, d, SpanKernelTable[SpanLevel24],
                            SpanKernelTable[SpanScaledAlpha24]);
  }
}

void RunLengthBlit24To32(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                         const CRect& destRect, CBlitType* blitType) {
  CRect s = sourceRect, d = destRect;
  if (!PrepareRunKernel(source, s, dest, d)) return;
  SetAlphaLevelRow(blitType);
  const Rgb24To32Sets& sets = GetRgb24To32Sets();
  DrawTranslucentRunFrame(source, s, dest, d, sets.opaque, sets.translucent);
}
