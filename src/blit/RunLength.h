// Run-length sources. A run-length frame is only ever a source; its planes are byte streams
// with a row table of byte offsets, one entry per source row. A row is a sequence of control
// bytes, each followed by its data, from source column 0 to the row's width:
//
//   1nnnnnnn  skip n pixels (0 to 127)
//   01nnnnnn  literal run of n pixels (0 to 63), followed by n values
//   00nnnnnn  fill run of n pixels (0 to 63), followed by one value
//
// Values take 1 byte (8-bit), 2 bytes (5-6-5) or 3 bytes (blue, green, red).
//
// Kind 2 (five-level, 8-bit): planes 0 to 4 of indices. At full opacity plane 0 is copied and
// planes 4, 3, 2, 1 are blended at levels 1 to 4; a lower alpha step moves every plane one level
// weaker and drops those that fall past level 4.
// Kind 4 (translucent, 16 and 24 bits): plane 0 holds the opaque runs, plane 4 the translucent
// runs and plane 3 their alpha bytes (one per literal pixel, one per fill run) with its own row
// table.
//
// The decoders trust nothing: a row-table entry outside its plane, a run that overshoots the
// plane's end or the row's width, or alpha bytes running out end the row there. Nothing is read
// outside the planes (as far as the frame reports their sizes) nor written outside the
// destination rectangle.
#pragma once

#include <cstddef>
#include <cstdint>

#include "blit/BlitDispatch.h"
#include "blit/FrameInterface.h"

struct SpanKernelSet;  // blit/SpanKernels.h

// One plane as the decoders read it.
struct RunPlane {
  const uint8_t* data = nullptr;
  const uint32_t* rows = nullptr;
  uint32_t size = 0;     // bytes readable at data
  int32_t rowCount = 0;  // entries of rows

  bool IsPresent() const { return data != nullptr && rows != nullptr; }
};

// Plane 0 to 4 of a frame.
RunPlane GetRunPlane(CFrameInterface* frame, int32_t plane);

// Plane 3 of a translucent frame holds alpha bytes, not runs.
inline bool IsRunPlane(uint32_t format, int32_t plane) {
  return plane >= 0 && plane <= 4 && !(plane == 3 && (format & kFormatRunLengthTranslucent) != 0);
}

// Calls visit(start column, length) for each literal and fill run of a row, in order, up to
// width columns; damaged data ends the row as the decoders do.
template <typename Visit>
void ForEachRunInRow(const RunPlane& plane, int32_t row, int32_t valueBytes, int32_t width, Visit&& visit);

// True when sourceRect spans the source's whole width, so runs need no clipping at the left.
bool IsFullWidthRunSource(CFrameInterface* source, const CRect& sourceRect);

// Decodes every row of sourceRect from plane into destRect, the runs through spans (whose units
// give the value size and the destination's bytes per pixel). alpha is the matching alpha plane,
// or null for sets without an alpha stream. fullWidth: IsFullWidthRunSource.
void DrawRunPlane(const RunPlane& plane, const RunPlane* alpha, const CRect& sourceRect,
                  CFrameInterface* dest, const CRect& destRect, const SpanKernelSet& spans, bool fullWidth);

// The five-level walker: the planes go to slots by the alpha step (slot step gets plane 0, the
// following slots planes 4, 3, 2, 1) and slot k draws through slotSpans[k]; a step above 4
// draws nothing.
void DrawFiveLevelRunFrame(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                           const CRect& destRect, int32_t alphaStep, const SpanKernelSet* const slotSpans[5]);

// The translucent walker: plane 0 through opaque, then plane 4 with plane 3's alpha bytes
// through translucent.
void DrawTranslucentRunFrame(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                             const CRect& destRect, const SpanKernelSet& opaque,
                             const SpanKernelSet& translucent);

// The "Transparent Mask" kernels of run-length sources.
void RunLengthBlit8To8(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*);
void RunLengthBlit8To16(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*);
void RunLengthBlit16To16Mmx(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*);
void RunLengthBlit16To16(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*);
void RunLengthBlit16To32(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*);
void RunLengthBlit24To24(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*);
void RunLengthBlit24To32(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*);

template <typename Visit>
void ForEachRunInRow(const RunPlane& plane, int32_t row, int32_t valueBytes, int32_t width, Visit&& visit) {
  if (!plane.IsPresent() || row < 0 || row >= plane.rowCount || plane.rows[row] >= plane.size) return;
  const uint8_t* p = plane.data + plane.rows[row];
  const uint8_t* end = plane.data + plane.size;
  int32_t x = 0;
  while (x < width && p < end) {
    uint32_t control = *p++;
    if (control & 0x80) {
      x += int32_t(control & 0x7F);
      continue;
    }
    int32_t n = int32_t(control & 0x3F);
    size_t need = size_t((control & 0x40) ? n : 1) * size_t(valueBytes);
    if (size_t(end - p) < need) return;
    p += need;
    if (n > 0) visit(x, x + n > width ? width - x : n);
    x += n;
  }
}
