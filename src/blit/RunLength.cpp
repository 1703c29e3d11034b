/*
 * Draws run-length coded frames onto plain pixel frames. Each RunLengthBlit function trims its
 * rectangles, picks span sets for the two pixel formats and the blit's alpha, and passes them to
 * the five-level or the translucent walker. The walkers fetch planes with GetRunPlane, find each
 * row through the plane's row table and leave the control bytes to DecodeRow, which cuts runs to
 * the destination rectangle and has a span function write the pixels. Spans come from a table
 * indexed by run length or, on the Mmx route, from a type bound at compile time. Sets that scale
 * by the blit's alpha read a shared row, so SetAlphaLevelRow has to run before the walker.
 */
#include "blit/RunLength.h"

#include <cstring>

#include "blit/Blend565Groups.h"
#include "blit/BlendArithmetic.h"
#include "blit/FrameInterface.h"
#include "blit/SpanKernels.h"
#include "blit/SpanSets.h"

// An index outside 0 to 4 leaves the default RunPlane, whose null pointers fail IsPresent. Callers
// test that, so a missing plane and a wrong index are both simply not drawn.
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

// The right edge counts too: on a source 64 wide, columns 0 to 64 qualify but 0 to 32 do not. The
// second case takes the clipped decoder, which gives the same pixels at the cost of one more test
// per run.
bool IsFullWidthRunSource(CFrameInterface* source, const CRect& sourceRect) {
  return sourceRect.left == 0 && sourceRect.right == source->GetWidth();
}

namespace {

// Gives the one value of a fill run as a number, so the span need not reread the stream for each
// pixel. Units of 1, 2 and 3 bytes are known; others give 0.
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

// The spans of a run through the set's table, entry by run length.
struct TableSpans {
  // Held by reference, so the set must outlive the draw call that this object is built for.
  const SpanKernelSet& set;
  uint32_t SourceUnit() const { return set.sourceUnit; }
  uint32_t DestUnit() const { return set.destUnit; }
  void Literal(uint8_t* d, const uint8_t* s, const uint8_t* a, int32_t n) const {
    // DecodeRow passes a count between 1 and 63, because a run length has six bits and clipping
    // only shortens it. The index therefore stays inside the 64 entries.
    set.literal[n](d, s, a, n);
  }
  void Fill(uint8_t* d, uint32_t v, uint32_t a, int32_t n) const { set.fill[n](d, v, a, n); }
  // With this false, DecodeRow drops its wide branch at compile time, and the two empty methods
  // below exist only to complete the interface.
  static constexpr bool kWide = false;
  void LiteralWide(uint8_t*, const uint8_t*, const uint8_t*, int32_t) const {}
  void FillWide(uint8_t*, uint32_t, uint32_t, int32_t) const {}
};

// The spans of one set type called straight, the same code as every entry of its table row.
template <class Set, uint32_t kSourceUnit, uint32_t kDestUnit>
struct TypedSpans {
  uint32_t SourceUnit() const { return kSourceUnit; }
  uint32_t DestUnit() const { return kDestUnit; }
  void Literal(uint8_t* d, const uint8_t* s, const uint8_t* a, int32_t n) const { Set::Literal(d, s, a, n); }
  void Fill(uint8_t* d, uint32_t v, uint32_t a, int32_t n) const { Set::Fill(d, v, a, n); }
  // Sets with a form that may touch pixels past the run (WideRunReach) where they exist.
  static constexpr bool kWide = requires(uint8_t * d, const uint8_t* s) { Set::LiteralWide(d, s, s, 1); };
  [[gnu::always_inline]] void LiteralWide(uint8_t* d, const uint8_t* s, const uint8_t* a, int32_t n) const {
    if constexpr (kWide) Set::LiteralWide(d, s, a, n);
  }
  // kWide is decided by LiteralWide alone, so a set that offers LiteralWide must offer FillWide as
  // well, or this fails to compile.
  [[gnu::always_inline]] void FillWide(uint8_t* d, uint32_t v, uint32_t a, int32_t n) const {
    if constexpr (kWide) Set::FillWide(d, v, a, n);
  }
};

// One row of runs. x is the destination column of source column 0; runs are cut to
// [left, right). kClipped adds the tests for runs that start left of left, which a full-width
// source never has. A run whose data or alpha bytes would pass the plane's end ends the row.
// Columns up to rowEnd (the destination's width) exist: a wide span form may read them and
// write them back unchanged.
template <bool kClipped, class Spans>
void DecodeRow(const uint8_t* p, const uint8_t* end, const uint8_t* a, const uint8_t* alphaEnd, int32_t x,
               int32_t left, int32_t right, int32_t rowEnd, uint8_t* destRow, const Spans& spans) {
  const uint32_t unit = spans.SourceUnit();
  const uint32_t destUnit = spans.DestUnit();
  // A row has no end mark. It stops once the columns reach right or the plane's bytes run out, so
  // runs beyond the right edge are not even parsed.
  while (x < right && p < end) {
    uint32_t control = *p++;
    // A skip has no values and no alpha bytes, so only x moves. Gaps above 127 take several
    // control bytes: 300 pixels are 127 + 127 + 46.
    if (control & 0x80) {
      x += int32_t(control & 0x7F);
      continue;
    }
    const int32_t n = int32_t(control & 0x3F);
    const bool literal = (control & 0x40) != 0;
    // The number of values is also the number of alpha bytes. With 2-byte values, control 0x45 is
    // a literal of 5 pixels taking 10 data bytes and 5 alpha bytes, while 0x05 fills 5 pixels from
    // 2 data bytes and 1 alpha byte.
    const size_t values = literal ? size_t(n) : 1;
    // Both length tests come before any drawing, so a run that is cut short in either stream
    // leaves no pixels behind.
    if (size_t(end - p) < values * unit) return;
    if (a != nullptr && size_t(alphaEnd - a) < values) return;
    int32_t skip = 0;
    // Pixels hidden at the left, at most the whole run. With left 0 and n 10, x = -3 gives skip 3
    // and count 7; x = -20 gives skip 10 and count 0, so nothing is drawn but the data is still
    // stepped over.
    if (kClipped && x < left) skip = left - x < n ? left - x : n;
    const int32_t stop = x + n < right ? x + n : right;
    const int32_t count = stop - (x + skip);
    if constexpr (Spans::kWide) {
#if defined(__SSE2__)
      if (count > 0) {
        // The wide form may touch reach pixels rather than count, so each buffer it uses must hold
        // that many from the run's first visible pixel. If one does not, control falls through to
        // the exact spans below.
        const int32_t reach = WideRunReach(count);
        uint8_t* out = destRow + size_t(x + skip) * destUnit;
        if (x + skip + reach <= rowEnd) {
          if (!literal) {
            // A fill reads a single value and a single alpha byte, both tested above, so the
            // destination's row end is the only extra limit.
            spans.FillWide(out, LoadValue(p, unit), a != nullptr ? *a : 0, count);
            p += values * unit;
            if (a != nullptr) a += values;
            x += n;
            continue;
          }
          const uint8_t* from = p + size_t(skip) * unit;
          // A literal also loads source values and alpha bytes past the run. Those may belong to
          // later runs, which does no harm as long as they lie inside their planes.
          if (size_t(end - from) >= size_t(reach) * unit &&
              (a == nullptr || alphaEnd - (a + skip) >= reach)) {
            spans.LiteralWide(out, from, a != nullptr ? a + skip : nullptr, count);
            p += values * unit;
            if (a != nullptr) a += values;
            x += n;
            continue;
          }
        }
      }
#endif
    }
    if (count > 0) {
      uint8_t* out = destRow + size_t(x + skip) * destUnit;
      if (literal) {
        spans.Literal(out, p + size_t(skip) * unit, a != nullptr ? a + skip : nullptr, count);
      } else {
        spans.Fill(out, LoadValue(p, unit), a != nullptr ? *a : 0, count);
      }
    }
    // Both streams advance by the coded length, not by the visible count. A clipped run would
    // otherwise leave p in the middle of its values, and the next value would be taken for a
    // control byte.
    p += values * unit;
    if (a != nullptr) a += values;
    x += n;
  }
}

// The start of a plane's row, or null when the row or its offset lies outside the plane.
const uint8_t* RowStart(const RunPlane& plane, int32_t row) {
  // The row number is tested before it indexes the table. The table gives only where a row starts,
  // so the end of the plane is the one byte limit that DecodeRow gets.
  if (row < 0 || row >= plane.rowCount || plane.rows[row] >= plane.size) return nullptr;
  return plane.data + plane.rows[row];
}

}  // namespace

namespace {

// Draws one plane from top to bottom. The rectangles must already be clipped: the height comes
// from destRect, while sourceRect supplies only its left and top.
template <class Spans>
void DrawRunPlaneWith(const RunPlane& plane, const RunPlane* alpha, const CRect& sourceRect,
                      CFrameInterface* dest, const CRect& destRect, const Spans& spans, bool fullWidth) {
  // An alpha plane that was asked for but is absent stops the draw before the destination is
  // opened for writing.
  if (!plane.IsPresent() || (alpha != nullptr && !alpha->IsPresent())) return;
  uint8_t* pixels = dest->GetPixelsForWrite(destRect);
  const uint32_t* destRows = dest->GetRowTable();
  if (pixels == nullptr || destRows == nullptr) return;
  // Pitch and row table entries count pixels, so both are scaled by the destination unit: a pitch
  // of 640 is 1280 bytes at 2 bytes per pixel.
  const size_t destPitch = size_t(dest->GetPitch()) * spans.DestUnit();
  uint8_t* destRow = pixels + size_t(destRows[destRect.top]) * spans.DestUnit();
  // This is where source column 0 would land, and it may be negative. With sourceRect.left 10 and
  // destRect.left 4 it is -6, so source columns 0 to 9 fall on -6 to 3 and are cut.
  const int32_t x0 = destRect.left - sourceRect.left;
  const int32_t height = destRect.bottom - destRect.top;
  // The frame's width, not destRect.right: wide spans may touch columns beyond the rectangle but
  // not beyond the row.
  const int32_t rowEnd = dest->GetWidth();
  for (int32_t j = 0; j < height; ++j, destRow += destPitch) {
    const int32_t y = sourceRect.top + j;
    const uint8_t* row = RowStart(plane, y);
    // A bad offset costs only its own row; the loop header still moves destRow on, so later rows
    // stay in place.
    if (row == nullptr) continue;
    const uint8_t* alphaRow = nullptr;
    const uint8_t* alphaEnd = nullptr;
    if (alpha != nullptr) {
      alphaRow = RowStart(*alpha, y);
      if (alphaRow == nullptr) continue;
      alphaEnd = alpha->data + alpha->size;
    }
    // With a full-width source x0 equals destRect.left, so no run can start left of it and the
    // left test can be left out.
    if (fullWidth) {
      DecodeRow<false>(row, plane.data + plane.size, alphaRow, alphaEnd, x0, destRect.left, destRect.right,
                       rowEnd, destRow, spans);
    } else {
      DecodeRow<true>(row, plane.data + plane.size, alphaRow, alphaEnd, x0, destRect.left, destRect.right,
                      rowEnd, destRow, spans);
    }
  }
}

// One source row of a plane into its destination row; damaged data ends the row as in DecodeRow.
template <bool kClipped, class Spans>
void DecodePlaneRow(const RunPlane& plane, const RunPlane* alpha, int32_t y, int32_t x0,
                    const CRect& destRect, int32_t rowEnd, uint8_t* destRow, const Spans& spans) {
  const uint8_t* row = RowStart(plane, y);
  if (row == nullptr) return;
  const uint8_t* alphaRow = nullptr;
  const uint8_t* alphaEnd = nullptr;
  if (alpha != nullptr) {
    alphaRow = RowStart(*alpha, y);
    // Without alpha bytes the translucent runs of this row have no weights, so the row is left out
    // altogether.
    if (alphaRow == nullptr) return;
    alphaEnd = alpha->data + alpha->size;
  }
  DecodeRow<kClipped>(row, plane.data + plane.size, alphaRow, alphaEnd, x0, destRect.left, destRect.right,
                      rowEnd, destRow, spans);
}

// Row by row, the opaque runs of a row and then its translucent ones, while the row is at hand:
// each pixel sees the two planes in the same order as plane after plane.
template <bool kClipped, class Opaque, class Translucent>
void DrawTranslucentRows(const RunPlane* plane0, const RunPlane* plane4, const RunPlane& plane3,
                         const CRect& sourceRect, uint8_t* pixels, const uint32_t* destRows, size_t pitch,
                         const CRect& destRect, int32_t rowEnd, const Opaque& opaque,
                         const Translucent& translucent) {
  const int32_t x0 = destRect.left - sourceRect.left;
  // Each half steps by its own unit. The set pairs used here have equal units, so both pointers
  // follow the same row; a pair with different units would not address the same pixels.
  const size_t opaqueUnit = opaque.DestUnit(), translucentUnit = translucent.DestUnit();
  uint8_t* opaqueRow = pixels + size_t(destRows[destRect.top]) * opaqueUnit;
  uint8_t* translucentRow = pixels + size_t(destRows[destRect.top]) * translucentUnit;
  const int32_t height = destRect.bottom - destRect.top;
  for (int32_t j = 0; j < height;
       ++j, opaqueRow += pitch * opaqueUnit, translucentRow += pitch * translucentUnit) {
    const int32_t y = sourceRect.top + j;
    // The opaque half has to come first, because blending spans read the destination and must find
    // this row's opaque pixels already there.
    if (plane0 != nullptr)
      DecodePlaneRow<kClipped>(*plane0, nullptr, y, x0, destRect, rowEnd, opaqueRow, opaque);
    if (plane4 != nullptr)
      DecodePlaneRow<kClipped>(*plane4, &plane3, y, x0, destRect, rowEnd, translucentRow, translucent);
  }
}

template <class Opaque, class Translucent>
void DrawTranslucentRunFrameWith(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                                 const CRect& destRect, const Opaque& opaque,
                                 const Translucent& translucent) {
  const RunPlane plane0 = GetRunPlane(source, 0);
  const RunPlane plane4 = GetRunPlane(source, 4);
  // Plane 3 is of use only together with plane 4, so it is not fetched without it. The empty
  // RunPlane then keeps translucentPart false.
  const RunPlane plane3 = plane4.IsPresent() ? GetRunPlane(source, 3) : RunPlane{};
  const bool opaquePart = plane0.IsPresent(), translucentPart = plane4.IsPresent() && plane3.IsPresent();
  if (!opaquePart && !translucentPart) return;
  uint8_t* pixels = dest->GetPixelsForWrite(destRect);
  const uint32_t* destRows = dest->GetRowTable();
  if (pixels == nullptr || destRows == nullptr) return;
  const size_t pitch = size_t(dest->GetPitch());
  // A null pointer tells DrawTranslucentRows to leave that half out, so a frame with only opaque
  // or only translucent runs still draws.
  const RunPlane* first = opaquePart ? &plane0 : nullptr;
  const RunPlane* second = translucentPart ? &plane4 : nullptr;
  if (IsFullWidthRunSource(source, sourceRect)) {
    DrawTranslucentRows<false>(first, second, plane3, sourceRect, pixels, destRows, pitch, destRect,
                               dest->GetWidth(), opaque, translucent);
  } else {
    DrawTranslucentRows<true>(first, second, plane3, sourceRect, pixels, destRows, pitch, destRect,
                              dest->GetWidth(), opaque, translucent);
  }
}

}  // namespace

void DrawRunPlane(const RunPlane& plane, const RunPlane* alpha, const CRect& sourceRect,
                  CFrameInterface* dest, const CRect& destRect, const SpanKernelSet& spans, bool fullWidth) {
  DrawRunPlaneWith(plane, alpha, sourceRect, dest, destRect, TableSpans{spans}, fullWidth);
}

void DrawFiveLevelRunFrame(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                           const CRect& destRect, int32_t alphaStep,
                           const SpanKernelSet* const slotSpans[5]) {
  if (alphaStep < 0 || alphaStep > 4) return;
  // Slot alphaStep takes plane 0, the slots after it planes 4, 3, 2 and 1 as far as they reach.
  static const int32_t kPlaneOrder[5] = {0, 4, 3, 2, 1};
  // -1 marks a slot that gets no plane, which is the case for the slots before alphaStep.
  int32_t slotPlane[5] = {-1, -1, -1, -1, -1};
  // With alphaStep 2, slot 2 gets plane 0, slot 3 plane 4 and slot 4 plane 3; planes 2 and 1 are
  // dropped. With 0 all five planes are placed.
  for (int32_t i = 0; alphaStep + i <= 4; ++i) slotPlane[alphaStep + i] = kPlaneOrder[i];
  const bool fullWidth = IsFullWidthRunSource(source, sourceRect);
  // Slots go upwards, so plane 0 is drawn first and the other planes are laid over it.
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
  DrawTranslucentRunFrameWith(source, sourceRect, dest, destRect, TableSpans{opaque},
                              TableSpans{translucent});
}

namespace {

// Rectangles trimmed to both frames; false when nothing is left.
bool PrepareRunKernel(CFrameInterface* source, CRect& sourceRect, CFrameInterface* dest, CRect& destRect) {
  // The rectangles are changed in place, so callers hand in copies of their const arguments.
  return ClipKernelRects(source, sourceRect, dest, destRect);
}

// 24-bit runs onto 32 bits, as 5-6-5 runs go onto 32 bits: opaque runs with alpha 255,
// translucent runs with their alpha byte stored as the destination alpha.
void Opaque24To32Literal(uint8_t* dst, const uint8_t* src, const uint8_t*, int n) {
  for (int i = 0; i < n; ++i, dst += 4, src += 3) PixelStore32(dst, PixelLoad24(src) | 0xFF000000u);
}
// The pixel is put together once per run. The mask clears the top byte, so the alpha there is
// exactly 255.
void Opaque24To32Fill(uint8_t* dst, uint32_t value, uint32_t, int n) {
  const uint32_t pixel = (value & 0xFFFFFFu) | 0xFF000000u;
  for (int i = 0; i < n; ++i, dst += 4) PixelStore32(dst, pixel);
}
// Nothing is blended: colour and alpha replace the destination pixel, so 0x102030 with alpha 0x80
// is stored as 0x80102030. alpha must not be null, which holds because translucent runs are
// decoded only with plane 3.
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
    // One function serves every run length, since these loops take their count at run time and do
    // nothing for 0.
    FillSpanKernelSet(opaque, Opaque24To32Literal, Opaque24To32Fill, 3, 4);
    FillSpanKernelSet(translucent, Alpha24To32Literal, Alpha24To32Fill, 3, 4);
  }
};

const Rgb24To32Sets& GetRgb24To32Sets() {
  // Built on the first call and shared afterwards; the language runs the constructor of a local
  // static only once, even with several threads.
  static const Rgb24To32Sets sets;
  return sets;
}

// Takes its rectangles by value so that clipping can change them. Full alpha copies opaque runs
// and blends translucent ones by their own alpha bytes; at any other alpha the opaque runs are
// blended too.
void DrawTranslucent16To16(CFrameInterface* source, CRect sourceRect, CFrameInterface* dest, CRect destRect,
                           CBlitType* blitType, bool mmx) {
  if (!PrepareRunKernel(source, sourceRect, dest, destRect)) return;
  using namespace span_sets;
  // The vector form's spans by type: one choice per blit, no call through the table per run.
  if (blitType->GetAlpha() == 1.0f) {
    if (mmx) {
      DrawTranslucentRunFrameWith(source, sourceRect, dest, destRect, TypedSpans<Plain16, 2, 2>{},
                                  TypedSpans<Alpha565Mmx, 2, 2>{});
    } else {
      DrawTranslucentRunFrame(source, sourceRect, dest, destRect, SpanKernelTable[SpanPlain16],
                              SpanKernelTable[SpanAlpha565]);
    }
  } else {
    // Must precede the drawing, because the Level and ScaledAlpha spans read the shared row as
    // each run is drawn.
    SetAlphaLevelRow(blitType);
    if (mmx) {
      DrawTranslucentRunFrameWith(source, sourceRect, dest, destRect, TypedSpans<Level565Mmx, 2, 2>{},
                                  TypedSpans<ScaledAlpha565Mmx, 2, 2>{});
    } else {
      DrawTranslucentRunFrame(source, sourceRect, dest, destRect, SpanKernelTable[SpanLevel565],
                              SpanKernelTable[SpanScaledAlpha565]);
    }
  }
}

}  // namespace

void RunLengthBlit8To8(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                       const CRect& destRect, CBlitType* blitType) {
  CRect s = sourceRect, d = destRect;
  if (!PrepareRunKernel(source, s, dest, d)) return;
  // Two tables serve four blend levels: slots 3 and 4 use tables B and A again with source and
  // destination exchanged. At alpha step 1 plane 0 moves to slot 1 and is blended through table A
  // instead of copied.
  static const SpanKernelSet* const kSlots[5] = {
      &SpanKernelTable[SpanPlain8], &SpanKernelTable[SpanLookupA8], &SpanKernelTable[SpanLookupB8],
      &SpanKernelTable[SpanLookupBSwapped8], &SpanKernelTable[SpanLookupASwapped8]};
  DrawFiveLevelRunFrame(source, s, dest, d, blitType->GetAlphaStep(), kSlots);
}

void RunLengthBlit8To16(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                        const CRect& destRect, CBlitType* blitType) {
  CRect s = sourceRect, d = destRect;
  if (!PrepareRunKernel(source, s, dest, d)) return;
  // All slots convert through the palette without blending. The alpha step therefore decides only
  // which planes appear, and where planes overlap the later slot overwrites the earlier.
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
  // Both sets overwrite the pixel: opaque runs store alpha 255, translucent runs the byte from
  // plane 3.
  DrawTranslucentRunFrame(source, s, dest, d, SpanOpaque565To32Set, SpanAlpha565To32Set);
}

void RunLengthBlit24To24(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                         const CRect& destRect, CBlitType* blitType) {
  CRect s = sourceRect, d = destRect;
  if (!PrepareRunKernel(source, s, dest, d)) return;
  // Full alpha uses the sets that do not read the level row, so the row is filled only on the
  // other branch.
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
