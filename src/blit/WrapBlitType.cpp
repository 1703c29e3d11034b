/*
 * Fills a destination rectangle by repeating a source frame, with one set of kernels per wrapped
 * blit type. A kernel picks a wrap mode and a pixel operation; WrapRows then maps each destination
 * row to a source row through a Wrapper and copies or converts it in stretches that end at the
 * source's right edge. Run-length destinations take another path: WrapRecolour565 walks their
 * control bytes and replaces the colours in place. The constructors hand the kernel tables to
 * AddKernels, and the three getters each keep one shared instance.
 */
#include "blit/WrapBlitType.h"

#include <algorithm>
#include <cstring>

#include "blit/BlendArithmetic.h"
#include "blit/FrameInterface.h"
#include "blit/RunLength.h"

namespace {

// Wraps a position onto 0..size-1: by the mask for a power-of-two size, else by the size.
struct Wrapper {
  int32_t size;
  int32_t mask;  // -1 when size is not a power of two

  Wrapper(int32_t shift, int32_t actualSize) : size(actualSize), mask(-1) {
    // The range test keeps the shift itself defined, and the comparison rejects a shift that does
    // not match the real size, so a wrong shift falls back to the division.
    if (shift >= 0 && shift < 31 && (int32_t{1} << shift) == actualSize) mask = actualSize - 1;
  }
  int32_t operator()(int32_t v) const {
    // The mask also wraps negative positions: for size 8, -1 & 7 gives 7.
    if (mask >= 0) return v & mask;
    const int32_t r = v % size;
    // C++ remainders take the sign of v: for size 6, -1 % 6 is -1, which becomes 5.
    return r < 0 ? r + size : r;
  }
};

// Vertical still repeats columns, but counts them from column 0 instead of the source rectangle's
// left edge. Horizontal leaves rows unwrapped.
enum class WrapMode { Both, Vertical, Horizontal };

// Row table entries count pixels, not bytes, so Row multiplies them by unit.
struct Source {
  const uint8_t* pixels;
  const uint32_t* rows;
  int32_t width;
  int32_t height;
  int32_t unit;
  const uint8_t* Row(int32_t y) const { return pixels + static_cast<size_t>(rows[y]) * unit; }
};

// Callers must stop on false. Refusing empty frames here is what keeps Wrapper and WrapRows from
// dividing by a zero width or height.
bool GetSource(CFrameInterface* frame, Source& s) {
  s.pixels = frame->GetPixels();
  s.rows = frame->GetRowTable();
  s.width = frame->GetWidth();
  s.height = frame->GetHeight();
  s.unit = frame->GetBytesPerPixel();
  return s.pixels != nullptr && s.rows != nullptr && s.width > 0 && s.height > 0 && s.unit > 0;
}

// Per-pixel store of one source pixel (at its address) into the destination; null copies the
// unit unchanged.
using PixelOp = void (*)(uint8_t* dest, const uint8_t* source, uint32_t level);

// The 24-bit source has no alpha, so the stored pixel is made opaque.
void Copy24To32(uint8_t* d, const uint8_t* s, uint32_t) { PixelStore32(d, PixelLoad24(s) | 0xFF000000u); }
void Blend32(uint8_t* d, const uint8_t* s, uint32_t level) {
  PixelStore32(d, BlendArgb32Level(PixelLoad32(d), PixelLoad32(s), level));
}

// A null op means a raw copy, which needs both frames to have the same pixel size; the callers see
// to that. With an op, the units may differ, as in 24 to 32 bits.
void WrapRows(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest, const CRect& destRect,
              WrapMode mode, PixelOp op, uint32_t level) {
  Source src;
  if (!GetSource(source, src)) return;
  uint8_t* dpixels = dest->GetPixelsForWrite(destRect);
  const uint32_t* drows = dest->GetRowTable();
  const int32_t dunit = dest->GetBytesPerPixel();
  if (dpixels == nullptr || drows == nullptr || dunit <= 0) return;
  const Wrapper wrapX(source->GetWidthShift(), src.width);
  const Wrapper wrapY(source->GetHeightShift(), src.height);
  const int32_t width = destRect.GetWidth();
  const int32_t height = destRect.GetHeight();
  // A wrapped row repeats every source height: once built it is copied whole to the rows that
  // take the same source row, unless the two frames share pixels.
  const bool reuse = op == nullptr && mode != WrapMode::Horizontal && source->GetPixels() != dpixels;
  // Rows that follow each other in memory repeat as one block: the built rows are copied in
  // doubling blocks, a few calls instead of one per row.
  const size_t rowBytes = static_cast<size_t>(width) * dunit;
  // Blocks work only if the built rows lie back to back, so the distance between two rows must
  // equal the rectangle's width: a rectangle narrower than its frame fails here and is copied row
  // by row.
  bool block = reuse && height > src.height && destRect.top + 1 < dest->GetHeight() &&
               static_cast<size_t>(drows[destRect.top + 1] - drows[destRect.top]) * dunit == rowBytes;
  // One matching pair of rows is not enough; a single row out of sequence turns block copying off.
  for (int32_t y = 1; block && y < height; ++y)
    block = drows[destRect.top + y] == drows[destRect.top] + static_cast<uint32_t>(y) * (rowBytes / dunit);
  // In block mode only the first source height of rows is built here; the loop at the end fills
  // the rest.
  const int32_t builtRows = block ? src.height : height;
  for (int32_t y = 0; y < builtRows; ++y) {
    int32_t sy = sourceRect.top + y;
    if (mode == WrapMode::Horizontal) {
      // The destination row keeps its old pixels.
      if (sy < 0 || sy >= src.height) continue;
    } else {
      sy = wrapY(sy);
    }
    const uint8_t* srow = src.Row(sy);
    uint8_t* drow = dpixels + (static_cast<size_t>(drows[destRect.top + y]) + destRect.left) * dunit;
    // Row y and row y - src.height take the same source row, and the earlier one is already
    // finished in this pass, so it can serve as the copy's origin.
    if (reuse && y >= src.height) {
      const uint8_t* built =
          dpixels + (static_cast<size_t>(drows[destRect.top + y - src.height]) + destRect.left) * dunit;
      std::memcpy(drow, built, static_cast<size_t>(width) * dunit);
      continue;
    }
    // Stretches of consecutive source columns, up to the source's right edge each.
    for (int32_t x = 0; x < width;) {
      // Only the first stretch can start inside the source. With source width 8, left 3 and width
      // 20, the stretches are 5 pixels from column 3, then 8 and 7 from column 0.
      const int32_t column = mode == WrapMode::Vertical ? x % src.width : wrapX(sourceRect.left + x);
      const int32_t n = std::min(width - x, src.width - column);
      uint8_t* d = drow + static_cast<size_t>(x) * dunit;
      const uint8_t* s = srow + static_cast<size_t>(column) * src.unit;
      if (op == nullptr) {
        std::memcpy(d, s, static_cast<size_t>(n) * src.unit);
      } else {
        for (int32_t i = 0; i < n; ++i)
          op(d + static_cast<size_t>(i) * dunit, s + static_cast<size_t>(i) * src.unit, level);
      }
      x += n;
    }
  }
  if (!block) return;
  uint8_t* first = dpixels + (static_cast<size_t>(drows[destRect.top]) + destRect.left) * dunit;
  const size_t total = rowBytes * static_cast<size_t>(height);
  // Every block starts at a whole number of source heights, so it repeats from the first row.
  for (size_t done = rowBytes * static_cast<size_t>(src.height); done < total;) {
    // The finished part doubles each time: with 64 source rows and 200 to fill, done goes 64, 128,
    // 200. As n never exceeds done, the two ranges of the memcpy do not overlap.
    const size_t n = std::min(done, total - done);
    std::memcpy(first + done, first, n);
    done += n;
  }
}

template <WrapMode Mode>
void WrapCopyOf(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                const CRect& destRect, CBlitType*) {
  // The raw copy steps by the source unit on one side and the destination unit on the other, so
  // unequal sizes are refused.
  if (dest->GetBytesPerPixel() != source->GetBytesPerPixel()) return;
  WrapRows(source, sourceRect, dest, destRect, Mode, nullptr, 0);
}

template <WrapMode Mode>
void WrapCopy24To32Of(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                      const CRect& destRect, CBlitType*) {
  WrapRows(source, sourceRect, dest, destRect, Mode, Copy24To32, 0);
}

// Walks one run-length plane of the destination and rewrites the colours of its runs.
void RecolourPlane(uint8_t* data, const RunPlane& plane, int32_t frameWidth, int32_t frameHeight,
                   const Source& src, const Wrapper& wrapX, const Wrapper& wrapY, const CRect& sourceRect) {
  // The plane may hold fewer rows than the frame; the extra frame rows have no run data to change.
  const int32_t rows = frameHeight < plane.rowCount ? frameHeight : plane.rowCount;
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* srow = src.Row(wrapY(sourceRect.top + r));
    uint32_t pos = plane.rows[r];
    int32_t x = sourceRect.left;
    int32_t covered = 0;
    // Each turn consumes at least the control byte, so even zero-length runs reach the end of the
    // plane.
    while (covered < frameWidth && pos < plane.size) {
      const uint8_t control = data[pos++];
      // The top bit marks a run without colours, with a 7-bit length; otherwise 6 bits hold the
      // length. So 0x83 passes 3 pixels, 0x43 is followed by 3 colours (6 bytes), and 0x05 by one
      // colour for 5 pixels.
      const int32_t n = control & (control & 0x80 ? 0x7F : 0x3F);
      if (control & 0x80) {
        x += n;
      } else if (control & 0x40) {
        // A run whose colours would reach past the plane ends the row before anything is written.
        if (pos + 2u * n > plane.size) break;
        for (int32_t i = 0; i < n; ++i) std::memcpy(data + pos + 2 * i, srow + 2 * wrapX(x + i), 2);
        pos += 2u * n;
        x += n;
      } else {
        if (pos + 2u > plane.size) break;
        // The run has room for one colour only, so all its pixels take the texture's colour at the
        // run's first column.
        std::memcpy(data + pos, srow + 2 * wrapX(x), 2);
        pos += 2;
        x += n;
      }
      covered += n;
    }
  }
}

}  // namespace

// Adding 255 before the shift lets full alpha at level 256 stay 255. Example for one channel:
// alpha 128 at level 128 gives a = 64, and dest 100 with source 200 becomes 100 + 6655 / 256 =
// 125.
uint32_t BlendArgb32Level(uint32_t dest, uint32_t source, uint32_t level) {
  const int32_t a = static_cast<int32_t>(((source >> 24) * level + 255) >> 8);
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const int32_t dc = static_cast<int32_t>((dest >> shift) & 0xFF);
    const int32_t sc = static_cast<int32_t>((source >> shift) & 0xFF);
    // The division truncates toward zero, so falling channels round differently from rising ones:
    // 200 toward 100 at a = 64 gives 200 - 24 = 176. For levels up to 256 the result stays between
    // dc and sc, so no bits spill into the next channel.
    out |= static_cast<uint32_t>(dc + ((sc - dc) * a + 255) / 256) << shift;
  }
  return out;
}

void WrapCopy(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest, const CRect& destRect,
              CBlitType* blitType) {
  WrapCopyOf<WrapMode::Both>(source, sourceRect, dest, destRect, blitType);
}

void WrapCopy24To32(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                    const CRect& destRect, CBlitType* blitType) {
  WrapCopy24To32Of<WrapMode::Both>(source, sourceRect, dest, destRect, blitType);
}

void WrapBlend32(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                 const CRect& destRect, CBlitType* blitType) {
  // At full opacity pixels are copied whole, source alpha byte included, without weighing by that
  // alpha. The blending path below weighs by it and stores 255 as the result's alpha.
  if (blitType->GetAlpha() == 1.0f) {
    WrapRows(source, sourceRect, dest, destRect, WrapMode::Both, nullptr, 0);
    return;
  }
  WrapRows(source, sourceRect, dest, destRect, WrapMode::Both, Blend32,
           static_cast<uint32_t>(blitType->GetAlphaLevel()));
}

void WrapRecolour565(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest, const CRect&,
                     CBlitType*) {
  Source src;
  // Colours are moved as two-byte units, so only a source with two-byte pixels fits.
  if (!GetSource(source, src) || src.unit != 2) return;
  const Wrapper wrapX(source->GetWidthShift(), src.width);
  const Wrapper wrapY(source->GetHeightShift(), src.height);
  uint8_t* planeData[2] = {dest->GetPixels(), dest->GetPlane4()};
  const int32_t planeIndex[2] = {0, 4};
  for (int i = 0; i < 2; ++i) {
    const RunPlane plane = GetRunPlane(dest, planeIndex[i]);
    // Either plane may be missing; the other is still recoloured.
    if (planeData[i] == nullptr || !plane.IsPresent()) continue;
    RecolourPlane(planeData[i], plane, dest->GetWidth(), dest->GetHeight(), src, wrapX, wrapY, sourceRect);
  }
}

namespace {

constexpr KernelRegistration kWrapKernels[] = {
    {8, 0, 8, 0, WrapCopy, nullptr},      {16, 0, 16, 0, WrapCopy, nullptr},
    {24, 0, 24, 0, WrapCopy, nullptr},    {24, 0, 32, 0, WrapCopy24To32, nullptr},
    {32, 0, 32, 0, WrapBlend32, nullptr}, {16, 0, 16, 4, WrapRecolour565, nullptr},
};

// The 32-bit entry is a plain copy here: unlike WrapBlend32, it uses neither the source alpha nor
// the blit type's alpha.
constexpr KernelRegistration kWrapVerticalKernels[] = {
    {8, 0, 8, 0, WrapCopyOf<WrapMode::Vertical>, nullptr},
    {16, 0, 16, 0, WrapCopyOf<WrapMode::Vertical>, nullptr},
    {24, 0, 24, 0, WrapCopyOf<WrapMode::Vertical>, nullptr},
    {24, 0, 32, 0, WrapCopy24To32Of<WrapMode::Vertical>, nullptr},
    {32, 0, 32, 0, WrapCopyOf<WrapMode::Vertical>, nullptr},
};

constexpr KernelRegistration kWrapHorizontalKernels[] = {
    {8, 0, 8, 0, WrapCopyOf<WrapMode::Horizontal>, nullptr},
    {16, 0, 16, 0, WrapCopyOf<WrapMode::Horizontal>, nullptr},
    {24, 0, 24, 0, WrapCopyOf<WrapMode::Horizontal>, nullptr},
    {24, 0, 32, 0, WrapCopy24To32Of<WrapMode::Horizontal>, nullptr},
};

}  // namespace

CWrapBlitType::CWrapBlitType() { AddKernels(kWrapKernels); }

CWrapBlitType::~CWrapBlitType() = default;

CWrapVerticalBlitType::CWrapVerticalBlitType() { AddKernels(kWrapVerticalKernels); }

CWrapVerticalBlitType::~CWrapVerticalBlitType() = default;

CWrapHorizontalBlitType::CWrapHorizontalBlitType() { AddKernels(kWrapHorizontalKernels); }

CWrapHorizontalBlitType::~CWrapHorizontalBlitType() = default;

// Built on the first call and shared by all callers, so settings made on it are seen by the next
// user too.
CWrapBlitType* GetWrapBlitType() {
  static CWrapBlitType wrap;
  return &wrap;
}

CWrapVerticalBlitType* GetWrapVerticalBlitType() {
  static CWrapVerticalBlitType wrap;
  return &wrap;
}

CWrapHorizontalBlitType* GetWrapHorizontalBlitType() {
  static CWrapHorizontalBlitType wrap;
  return &wrap;
}
