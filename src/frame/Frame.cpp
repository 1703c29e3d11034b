/*
 * Holds an image as one plain pixel plane, or as run-length planes that can be read pixel by pixel
 * but not drawn on. The creation methods set size, format, planes and row tables together, and the
 * code after them relies on these agreeing. Callers pass frame coordinates; the drawing methods
 * clip them to GetBounds, subtract the offset, and find rows through a table of starts counted in
 * pixels. Blits go from Blit through PrepareBlitRects and BlitCore to a kernel picked by
 * RunBlitKernel. An optional palette is attached to the frame as a dynamic property.
 */
#include "frame/Frame.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cmath>
#include <cstring>
#include <string>

#include "blit/BlendArithmetic.h"
#include "blit/BlitDispatch.h"
#include "blit/BlitTables.h"
#include "blit/NormalBlitType.h"
#include "blit/Palette.h"
#include "blit/RunLength.h"
#include "blit/SpanKernels.h"
#include "blit/WrapBlitType.h"
#include "core/CpuInfo.h"
#include "core/DString.h"
#include "core/FatalError.h"
#include "core/ObjectFileNames.h"
#include "core/Profiling.h"
#include "frame/AntialiasedLine.h"
#include "frame/PaletteHolder.h"
#include "object/ObjectPointerProperty.h"
#include "object/Property.h"
#include "port/MessageBox.h"
#include "vector/OutlineRenderer.h"
#include "vector/TiledBlitType.h"

namespace {

void FillRowOpaque(uint8_t* row, int32_t width, int32_t bytes, uint32_t value);

// The largest shift whose power of two does not exceed value: 640 gives 9, since 512 <= 640 <
// 1024. Values of 1 or less give 0, and the limit of 30 keeps 1 << (shift + 1) inside a signed
// 32-bit integer.
int32_t Log2Floor(int32_t value) {
  int32_t shift = 0;
  while (shift < 30 && (1 << (shift + 1)) <= value) ++shift;
  return shift;
}

}  // namespace

// Clears the whole format word and keeps the vectors' capacity for the planes about to be stored.
// Free differs on both points: it releases the memory and leaves the format flags outside its mask
// set.
void CFrame::Reset() {
  m_pBorrowedPixels = nullptr;
  m_BorrowedBytes = 0;
  for (int32_t i = 0; i < 5; ++i) {
    m_Planes[i].clear();
    m_RowTables[i].clear();
  }
  m_Width = m_Height = 0;
  m_WidthShift = m_HeightShift = 0;
  m_Format = 0;
}

void CFrame::Start(int32_t width, int32_t height, uint32_t format) {
  Reset();
  m_Width = width;
  m_Height = height;
  m_WidthShift = Log2Floor(width);
  m_HeightShift = Log2Floor(height);
  m_Format = format;
}

// Makes a plain frame with zeroed pixels packed at a pitch of width, and puts the offset back to
// 0,0 even when nothing else changes. Returns false for an unknown depth, a side above 32767 or an
// empty area; the old storage is gone by then.
bool CFrame::Create(int32_t width, int32_t height, int32_t bitsPerPixel) {
  const uint32_t depth = FormatDepthBits(bitsPerPixel);
  m_OffsetX = m_OffsetY = 0;
  // A frame that already has this size and depth keeps its storage and its old picture, so a
  // caller that needs blank pixels must clear them. Borrowed pixels rule this path out, because
  // the frame has to end up owning its plane.
  if (depth != 0 && width == m_Width && height == m_Height &&
      (m_Format & (kFormatDepthMask | kFormatKindMask)) == depth && !m_Planes[0].empty() &&
      m_pBorrowedPixels == nullptr) {
    return true;
  }
  Free();
  // The size fields are 16 bits wide.
  if (width < 0 || height < 0 || width > 32767 || height > 32767) return false;
  m_Width = width;
  m_Height = height;
  m_WidthShift = Log2Floor(width);
  m_HeightShift = Log2Floor(height);
  m_Format |= depth;
  if (depth == 0) return false;
  m_Planes[0].assign(size_t(width) * size_t(height) * size_t(bitsPerPixel / 8), 0);
  if (height > 0) {
    // At least two entries, so that entry 1 can be read as the pitch even when the frame is one
    // row high.
    m_RowTables[0].resize(size_t(std::max(height, 2)));
    for (size_t y = 0; y < m_RowTables[0].size(); ++y) m_RowTables[0][y] = uint32_t(y) * uint32_t(width);
  }
  return !m_Planes[0].empty();
}

void CFrame::Free() {
  m_pBorrowedPixels = nullptr;
  m_BorrowedBytes = 0;
  for (int32_t i = 0; i < 5; ++i) {
    m_Planes[i].clear();
    m_Planes[i].shrink_to_fit();
    m_RowTables[i].clear();
    m_RowTables[i].shrink_to_fit();
  }
  m_Width = m_Height = 0;
  m_WidthShift = m_HeightShift = 0;
  m_Format &= ~uint32_t(kFormatDepthMask | kFormatCompressedMask | kFormatBorrowed);
}

void CFrame::MoveOffset(int32_t dx, int32_t dy) { SetOffset(m_OffsetX + dx, m_OffsetY + dy); }

// Copies run-length planes into the frame. The checks come before Start, so a refused call leaves
// the old contents alone. Each plane that has data needs a row table of at least height entries,
// and entries past height are dropped.
bool CFrame::CreateRunLength(int32_t width, int32_t height, uint32_t format,
                             const std::vector<uint8_t> planes[5], const std::vector<uint32_t> rowTables[5]) {
  if (width < 1 || height < 1 || width > 32767 || height > 32767 || FormatBitsPerPixel(format) == 0 ||
      (format & kFormatCompressedMask) == 0) {
    return false;
  }
  for (int32_t i = 0; i < 5; ++i) {
    if (!planes[i].empty() && rowTables[i].size() < size_t(height)) return false;
  }
  Start(width, height, format);
  for (int32_t i = 0; i < 5; ++i) {
    if (planes[i].empty()) continue;
    m_Planes[i] = planes[i];
    m_RowTables[i].assign(rowTables[i].begin(), rowTables[i].begin() + height);
  }
  return true;
}

// Takes the caller's vectors by swapping instead of copying: on success the caller is left with
// this frame's emptied vectors, on failure both sides are unchanged. Run data is not decoded here,
// only its row count is checked; LookupRun does its own bounds checks when it reads.
bool CFrame::AdoptStoredPlanes(int32_t width, int32_t height, uint32_t format, std::vector<uint8_t> planes[5],
                               std::vector<uint32_t> rowTables[5]) {
  const int32_t bytesPerPixel = FormatBytesPerPixel(format);
  if (width < 0 || height < 0 || width > 32767 || height > 32767 || bytesPerPixel == 0) return false;
  for (int32_t i = 0; i < 5; ++i) {
    if (!planes[i].empty() && rowTables[i].size() < size_t(height)) return false;
  }
  if ((format & kFormatCompressedMask) == 0) {
    // Plain kernels address rows through the table without checks: every row must fit.
    for (int32_t i = 1; i < 5; ++i) {
      if (!planes[i].empty()) return false;
    }
    if (height > 0 && planes[0].empty()) return false;
    // Row loops start at any row's entry and step by the pitch (entry 1) from there to the
    // last row, so that whole walk must stay inside the plane, not only each entry's own row.
    const uint64_t units = planes[0].size() / size_t(bytesPerPixel);
    // With one row there may be no entry 1 to read, so the width stands in for the pitch.
    const uint64_t pitch = height > 1 ? uint64_t(rowTables[0][1]) : uint64_t(width);
    for (int32_t y = 0; y < height; ++y) {
      // A 4 x 3 frame with entries 0, 4, 8 and 12 stored pixels passes: row 0 gives 0 + 2 * 4 + 4
      // = 12. An entry of 9 for row 2 gives 9 + 0 + 4 = 13 and is refused. The sums are 64-bit, so
      // large entries cannot wrap round to a small total.
      if (uint64_t(rowTables[0][y]) + uint64_t(height - 1 - y) * pitch + uint64_t(width) > units)
        return false;
    }
  }
  Start(width, height, format);
  for (int32_t i = 0; i < 5; ++i) {
    m_Planes[i].swap(planes[i]);
    m_RowTables[i].swap(rowTables[i]);
  }
  return true;
}

// The offset is the frame coordinate of pixel 0,0 and is subtracted to reach pixel coordinates. It
// is kept in 16 bits, so callers must stay within -32768 to 32767.
void CFrame::SetOffset(int32_t x, int32_t y) {
  m_OffsetX = int16_t(x);
  m_OffsetY = int16_t(y);
}

// Replaces all flags outside the depth and kind masks with those given; it does not add to them.
// Depth and kind describe how the stored planes are laid out, so they cannot be changed from here.
void CFrame::SetFormatFlags(uint32_t flags) {
  m_Format =
      (m_Format & (kFormatDepthMask | kFormatKindMask)) | (flags & ~(kFormatDepthMask | kFormatKindMask));
}

CFrame::CFrame() {
  static CProfileZone s_Zone("CFrame_CFrame");
  CProfileZoneScope scope(s_Zone);
}

// Plain pixels are counted from size and depth, run-length planes from their stored bytes plus
// four bytes per row. The sum is made in 64 bits and capped at the largest 32-bit value.
uint32_t CFrame::GetMemoryUsage() {
  uint64_t bytes = GetClassInfo()->GetObjectSize();
  if (!IsCompressed()) {
    bytes += uint64_t(GetBytesPerPixel()) * uint64_t(m_Height) * uint64_t(m_Width);
  } else {
    for (int32_t i = 0; i < 5; ++i) bytes += m_Planes[i].size();
    bytes += 4 * uint64_t(m_Height);
  }
  return uint32_t(std::min<uint64_t>(bytes, 0xFFFFFFFFu));
}

uint32_t CFrame::GetPlaneDataSize(int32_t plane) {
  if (plane < 0 || plane > 4) return 0;
  // While pixels are borrowed m_Planes[0] is empty, so the size of plane 0 has to come from
  // PixelBytes.
  return uint32_t(plane == 0 ? PixelBytes() : m_Planes[plane].size());
}

// Draws into memory owned by someone else, in the size and depth the frame already has. The
// frame's own pixels are discarded, and the caller must keep the memory alive until the borrowing
// ends. A refused call changes nothing.
bool CFrame::BorrowPixels(uint8_t* pixels, int32_t pitchPixels, size_t bytes) {
  const size_t unit = size_t(GetBytesPerPixel());
  if (pixels == nullptr || IsCompressed() || unit == 0 || m_Width <= 0 || m_Height <= 0 ||
      pitchPixels < m_Width ||
      (size_t(pitchPixels) * size_t(m_Height - 1) + size_t(m_Width)) * unit > bytes) {
    return false;
  }
  m_Planes[0].clear();
  m_Planes[0].shrink_to_fit();
  m_pBorrowedPixels = pixels;
  m_BorrowedBytes = bytes;
  m_RowTables[0].resize(size_t(std::max(m_Height, 2)));
  for (size_t y = 0; y < m_RowTables[0].size(); ++y) m_RowTables[0][y] = uint32_t(y) * uint32_t(pitchPixels);
  return true;
}

// Gives the frame a plane of its own again, with the same size and depth. Create zeroes the new
// plane and the offset, so the borrowed picture is not carried over.
void CFrame::StopBorrowing() {
  if (m_pBorrowedPixels == nullptr) return;
  const int32_t width = m_Width, height = m_Height, bits = int32_t(GetBytesPerPixel()) * 8;
  Create(width, height, bits);
}

bool CFrame::Blit(CFrameInterface* source, const CRect& sourceRect, const CRect& destRect,
                  CBlitType* blitType) {
  CRect s = sourceRect, d = destRect;
  if (!PrepareBlitRects(source, s, this, d)) return false;
  BlitCore(source, s, d, blitType);
  return true;
}

// Hands the prepared rectangles back to the caller but draws from the ones first asked for,
// because the virtual form prepares its own copies and must not start from rectangles that were
// already prepared.
bool CFrame::Blit(CFrameInterface* source, CRect& sourceRect, CRect& destRect, CBlitType* blitType) {
  const CRect asked = sourceRect, to = destRect;
  if (!PrepareBlitRects(source, sourceRect, this, destRect)) return false;
  // The virtual form draws, so a class that blits its own way still does.
  return static_cast<CFrameInterface*>(this)->Blit(source, asked, to, blitType);
}

// Expects rectangles that are already prepared. When no kernel takes the combination, a compressed
// target ends the program and a wrapped or tiled blit from a compressed source shows a warning;
// other combinations return without drawing.
void CFrame::BlitCore(CFrameInterface* source, const CRect& sourceRect, const CRect& destRect,
                      CBlitType* blitType) {
  if (RunBlitKernel(source, sourceRect, this, destRect, blitType)) return;
  if (IsCompressed()) {
    ExitWithFatalDataError(
        "Blitting To A Compressed Frame Error",
        "The game is trying to Blit to a compressed frame.\nThis is possiblly a programming issue, "
        "but just as likely a problem in the settings of a CFrames' property file.");
  }
  if ((source->GetFormat() & kFormatCompressedMask) != 0 &&
      (blitType == GetWrapBlitType() || blitType == GetTiledBlitType())) {
    std::string text =
        "The game is trying to Blit Wrapped (tile) a compressed frame.  This is possiblly a programming "
        "issue, but "
        "just as likely a problem in the settings of a CFrames' property file.";
    DString fileName;
    if (GetFileNameForObject(source, fileName)) {
      text += "  The frame with the problem is ";
      text += fileName.GetText();
    }
    // A warning, not a fatal error: the game carries on without the tiles.
    port::PortMessageBox("Warning", text.c_str(), port::MB_OK | port::MB_ICONWARNING);
  }
}

bool CFrame::DrawRenderable(CRenderableObject* renderable) {
  return renderable != nullptr && renderable->Render(this);
}

// Address of a pixel given in frame coordinates, or null when the frame is compressed, has no
// pixels or does not contain the point. Row entries count pixels, so the byte size multiplies the
// whole sum: at offset 10,20 in a 640-wide 32-bit frame, point 13,22 is pixel 3,2, at byte (1280 +
// 3) * 4 = 5132.
uint8_t* CFrame::PixelAddress(int32_t x, int32_t y) {
  if (IsCompressed() || PixelData() == nullptr) return nullptr;
  x -= m_OffsetX;
  y -= m_OffsetY;
  if (x < 0 || y < 0 || x >= m_Width || y >= m_Height) return nullptr;
  return PixelData() + (size_t(m_RowTables[0][size_t(y)]) + size_t(x)) * size_t(GetBytesPerPixel());
}

// Turns a colour into the number stored for one pixel at this depth. Callers that fill many pixels
// fetch it once, since an 8-bit frame may need a palette search for it.
uint32_t CFrame::ColourValue(const CColor& colour) {
  switch (GetBytesPerPixel()) {
    case 1: {
      if (colour.GetFlags() & CColor::kPaletteIndexValid) return colour.GetCachedPaletteIndex();
      // The search runs on a copy, so an index found here is not cached in the caller's colour.
      CColor lookup = colour;
      return lookup.GetPaletteIndex();
    }
    case 2:
      return colour.Get565();
    case 3:
      return colour.GetARGB() & 0xFFFFFFu;
    default:
      return colour.GetARGB();
  }
}

void CFrame::StoreValue(uint8_t* pixel, uint32_t value) {
  switch (GetBytesPerPixel()) {
    case 1:
      pixel[0] = uint8_t(value);
      break;
    case 2:
      PixelStore16(pixel, value);
      break;
    case 3:
      PixelStore24(pixel, value);
      break;
    case 4:
      PixelStore32(pixel, value);
      break;
    default:
      break;
  }
}

void CFrame::StoreColour(uint8_t* pixel, const CColor& colour) { StoreValue(pixel, ColourValue(colour)); }

void CFrame::ClearRect(const CRect& rect) {
  if (GetPixels() == nullptr || IsCompressed()) return;
  CRect bounds, r = rect;
  GetBounds(bounds);
  // The bounds are in frame coordinates, so clipping has to come before the offset is subtracted.
  // After both steps the row table can be indexed without further checks.
  if (!ClipRectToRect(bounds, r)) return;
  r.Offset(-m_OffsetX, -m_OffsetY);
  const size_t bytes = size_t(GetBytesPerPixel());
  for (int32_t y = r.top; y < r.bottom; ++y) {
    std::memset(PixelData() + (size_t(m_RowTables[0][size_t(y)]) + size_t(r.left)) * bytes, 0,
                size_t(r.GetWidth()) * bytes);
  }
}

void CFrame::ClearAll() { std::fill(PixelData(), PixelData() + PixelBytes(), uint8_t(0)); }

void CFrame::FillBytes(uint8_t value) { std::fill(PixelData(), PixelData() + PixelBytes(), value); }

void CFrame::FillAll(const CColor& colour) {
  if (GetPixels() == nullptr || IsCompressed()) return;
  const uint32_t value = ColourValue(colour);
  const size_t bytes = size_t(GetBytesPerPixel());
  // Goes row by row because a borrowed plane's pitch can be wider than the frame; the bytes
  // between the rows are left as they are. The value is stored without blending, whatever the
  // colour's alpha.
  for (int32_t y = 0; y < m_Height; ++y) {
    FillRowOpaque(PixelData() + size_t(m_RowTables[0][size_t(y)]) * bytes, m_Width, int32_t(bytes), value);
  }
}

namespace {

// One row of a 32-bit translucent fill: each byte p becomes p + (((c - p) * (a >> 1)) >> 7), as
// the 16-bit lanes of the packed form compute it. Below alpha 252 the product stays inside 16
// bits and the result between p and c, so it needs no clamping.
// One row of stores of value, a pixel of bytes bytes.
void FillRowOpaque(uint8_t* row, int32_t width, int32_t bytes, uint32_t value) {
  switch (bytes) {
    case 1:
      std::memset(row, int(value), size_t(width));
      break;
    case 2:
      for (int32_t x = 0; x < width; ++x) PixelStore16(row + 2 * x, value);
      break;
    case 3:
      for (int32_t x = 0; x < width; ++x) PixelStore24(row + 3 * x, value);
      break;
    case 4:
      for (int32_t x = 0; x < width; ++x) PixelStore32(row + 4 * x, value);
      break;
    default:
      break;
  }
}

// Blends all four bytes, alpha included, towards the colour. At alpha 128 halfAlpha is 64, so a
// byte of 100 moving towards 200 becomes 100 + ((100 * 64) >> 7) = 150. Four pixels go at a time
// where SSE2 exists, and the plain loop finishes the remaining ones with the same arithmetic.
void FillRowTranslucent32(uint8_t* row, int32_t width, const uint8_t lanes[4], int32_t halfAlpha) {
  int32_t x = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i colour =
      _mm_setr_epi16(lanes[0], lanes[1], lanes[2], lanes[3], lanes[0], lanes[1], lanes[2], lanes[3]);
  const __m128i weight = _mm_set1_epi16(int16_t(halfAlpha));
  for (; x + 4 <= width; x += 4) {
    uint8_t* at = row + size_t(x) * 4;
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    __m128i low = _mm_unpacklo_epi8(pixels, zero);
    __m128i high = _mm_unpackhi_epi8(pixels, zero);
    low = _mm_add_epi16(low, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(colour, low), weight), 7));
    high = _mm_add_epi16(high, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(colour, high), weight), 7));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_packus_epi16(low, high));
  }
#endif
  for (uint8_t* pixel = row + size_t(x) * 4; x < width; ++x, pixel += 4) {
    for (int32_t c = 0; c < 4; ++c) {
      const int32_t p = pixel[c];
      pixel[c] = uint8_t(p + (((int32_t(lanes[c]) - p) * halfAlpha) >> 7));
    }
  }
}

}  // namespace

// Accepts rectangles with swapped corners. Alpha counts only at 16 and 32 bits; 8- and 24-bit
// pixels are overwritten even at alpha 0.
void CFrame::FillRect(const CRect& rect, const CColor& colour) {
  if (GetPixels() == nullptr || IsCompressed()) return;
  CRect r{std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
          std::max(rect.top, rect.bottom)};
  CRect bounds;
  GetBounds(bounds);
  if (!ClipRectToRect(bounds, r) || r.GetWidth() <= 0 || r.GetHeight() <= 0) return;
  r.Offset(-m_OffsetX, -m_OffsetY);
  const uint32_t alpha = colour.GetAlpha();
  const size_t bytes = size_t(GetBytesPerPixel());
  const uint32_t value = ColourValue(colour);
  // Thirty-two-bit fills treat alpha below 4 as nothing and 252 or more as solid. In between,
  // halfAlpha is at most 125, and 255 * 125 = 31875 fits the signed 16-bit lanes of
  // FillRowTranslucent32.
  if (bytes == 4 && alpha < 4) return;
  const bool opaque =
      bytes == 1 || bytes == 3 || (bytes == 2 && alpha == 255) || (bytes == 4 && alpha >= 252);
  const SpanKernelSet& blend565 = SpanKernelTable[GetCpuInfo().HasMMX() ? SpanAlpha565Mmx : SpanAlpha565];
  const uint8_t lanes[4] = {colour.GetBlue(), colour.GetGreen(), colour.GetRed(), colour.GetAlpha()};
  for (int32_t y = r.top; y < r.bottom; ++y) {
    uint8_t* pixel = PixelData() + (size_t(m_RowTables[0][size_t(y)]) + size_t(r.left)) * bytes;
    const int32_t width = r.GetWidth();
    if (opaque) {
      FillRowOpaque(pixel, width, int32_t(bytes), value);
    } else if (bytes == 2) {
      // The general kernel (entry 63) handles a row of any length.
      blend565.fill[63](pixel, value, alpha, width);
    } else {
      FillRowTranslucent32(pixel, width, lanes, int32_t(alpha >> 1));
    }
  }
}

// Unlike FillRect, it does not reorder swapped corners, so such a rectangle draws nothing. The
// rectangle stays in frame coordinates because PixelAddress subtracts the offset itself.
void CFrame::FillRectBlended(const CRect& rect, const CColor& colour) {
  if (GetPixels() == nullptr || IsCompressed()) return;
  CRect r = rect, bounds;
  GetBounds(bounds);
  if (!ClipRectToRect(bounds, r) || r.GetWidth() <= 0 || r.GetHeight() <= 0) return;
  const uint32_t alpha = colour.GetAlpha();
  const SpanKernelSet& blend565 = SpanKernelTable[GetCpuInfo().HasMMX() ? SpanAlpha565Mmx : SpanAlpha565];
  for (int32_t y = r.top; y < r.bottom; ++y) {
    uint8_t* pixel = PixelAddress(r.left, y);
    const int32_t width = r.GetWidth();
    switch (GetBytesPerPixel()) {
      case 2:
        // The general kernel (entry 63) handles a row of any length.
        blend565.fill[63](pixel, colour.Get565(), alpha, width);
        break;
      case 3:
      case 4: {
        const size_t bytes = size_t(GetBytesPerPixel());
        const uint32_t value = colour.GetARGB() & 0xFFFFFFu;
        for (int32_t x = 0; x < width; ++x, pixel += bytes) {
          // Three bytes are written at both depths, so the alpha byte of a 32-bit pixel keeps its
          // value while its colour is blended.
          PixelStore24(pixel, Blend24(PixelLoad24(pixel), value, alpha));
        }
        break;
      }
      default:
        // Palette pixels are not mixed here: from alpha 128 the colour is stored solid, below that
        // nothing is drawn.
        if (alpha >= 128) {
          for (int32_t x = 0; x < width; ++x) StoreColour(pixel + x, colour);
        }
        break;
    }
  }
}

// Steps one pixel at a time along the longer axis and adds the shorter length to an error sum;
// when that reaches the longer length, the other axis moves too. Both ends are drawn. From 0,0 to
// 5,2 the sum starts at 2, and the pixels are 0,0 1,0 2,1 3,1 4,2 5,2.
void CFrame::DrawLineThin(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const CColor& colour) {
  if (GetPixels() == nullptr || IsCompressed()) return;
  CRect bounds;
  GetBounds(bounds);
  if (!ClipLineToRect(bounds, x1, y1, x2, y2)) return;
  x1 -= m_OffsetX;
  x2 -= m_OffsetX;
  y1 -= m_OffsetY;
  y2 -= m_OffsetY;
  const uint32_t value = ColourValue(colour);
  const size_t bytes = size_t(GetBytesPerPixel());
  const int32_t dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  const int32_t sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  const bool steep = dy > dx;
  const int32_t major = steep ? dy : dx, minor = steep ? dx : dy;
  int32_t error = major / 2;
  int32_t x = x1, y = y1;
  for (int32_t i = 0; i <= major; ++i) {
    // GetBounds is virtual and a derived class may answer with a different rectangle, so each
    // pixel is also tested against the frame's real size.
    if (x >= 0 && y >= 0 && x < m_Width && y < m_Height) {
      StoreValue(PixelData() + (size_t(m_RowTables[0][size_t(y)]) + size_t(x)) * bytes, value);
    }
    error += minor;
    if (error >= major && major != 0) {
      error -= major;
      if (steep) {
        x += sx;
      } else {
        y += sy;
      }
    }
    if (steep) {
      y += sy;
    } else {
      x += sx;
    }
  }
}

void CFrame::DrawLine(float x1, float y1, float x2, float y2, const CColor& colour, float width) {
  if (GetPixels() == nullptr || IsCompressed()) return;
  // The width is used at 32 bits only; other depths get the antialiased line, which takes no
  // width.
  if (GetBitsPerPixel() != 32) {
    DrawAntialiasedLine(this, x1, y1, x2, y2, colour);
    return;
  }
  DrawWideLine(this, x1, y1, x2, y2, colour, width);
}

namespace {

// An uncovered result stands alike for a skipped column, a row that ends early and damaged data.
struct RunHit {
  bool covered = false;
  uint32_t value = 0;       // the pixel's value, little-endian, unit bytes
  uint32_t alphaIndex = 0;  // ordinal of its alpha byte: one per literal pixel, one per fill run
};

// The run of a row that covers column x, read with the decoders' distrust of damaged data.
RunHit LookupRun(const RunPlane& plane, int32_t row, int32_t unit, int32_t width, int32_t x) {
  RunHit hit;
  if (!plane.IsPresent() || row < 0 || row >= plane.rowCount || plane.rows[row] >= plane.size) return hit;
  const uint8_t* p = plane.data + plane.rows[row];
  const uint8_t* end = plane.data + plane.size;
  int32_t position = 0;
  uint32_t alphas = 0;
  while (position < width && p < end) {
    const uint32_t control = *p++;
    // The top bit marks a skip of up to 127 columns. Otherwise bit 0x40 tells a literal run of n
    // pixels from one value repeated n times. With one-byte pixels, 83 42 0A 0B 04 07 (hex) skips
    // columns 0 to 2, puts 0A and 0B in columns 3 and 4, and 07 in columns 5 to 8. Column 4 has
    // alpha index 1, column 6 has 2.
    if (control & 0x80) {
      position += int32_t(control & 0x7F);
      if (position > x) return hit;
      continue;
    }
    const bool literal = (control & 0x40) != 0;
    const int32_t n = int32_t(control & 0x3F);
    const size_t need = size_t(literal ? n : 1) * size_t(unit);
    if (size_t(end - p) < need) return hit;
    if (x >= position && x < position + n) {
      const uint8_t* value = literal ? p + size_t(x - position) * size_t(unit) : p;
      hit.covered = true;
      for (int32_t b = 0; b < unit; ++b) hit.value |= uint32_t(value[b]) << (8 * b);
      hit.alphaIndex = alphas + uint32_t(literal ? x - position : 0);
      return hit;
    }
    // The alpha count must advance for runs that are passed over too, or the index would point at
    // another run's alpha.
    alphas += literal ? uint32_t(n) : 1u;
    p += need;
    position += n;
  }
  return hit;
}

// The five-level form's planes in reading order.
constexpr int32_t kFiveLevelOrder[5] = {0, 4, 3, 2, 1};

}  // namespace

// Reads a pixel in frame coordinates. Depths without stored alpha report 255, and a point outside
// the frame gives transparent black and false.
bool CFrame::GetPixel(int32_t x, int32_t y, CColor& colour) {
  if (IsCompressed()) return GetCompressedPixel(x - m_OffsetX, y - m_OffsetY, colour);
  const uint8_t* pixel = PixelAddress(x, y);
  if (pixel == nullptr) {
    colour = ColorTransparentBlack;
    return false;
  }
  switch (GetBytesPerPixel()) {
    case 1:
      colour.SetFromPaletteIndex(pixel[0]);
      break;
    case 2: {
      const uint32_t rgb = Expand565To24(PixelLoad16(pixel));
      colour.Set(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255);
      break;
    }
    case 3:
      colour.Set(pixel[2], pixel[1], pixel[0], 255);
      break;
    case 4:
      colour.Set(pixel[2], pixel[1], pixel[0], pixel[3]);
      break;
    default:
      colour = ColorTransparentBlack;
      return false;
  }
  return true;
}

// Takes pixel coordinates, the offset already subtracted. A point inside the frame that no run
// covers still returns true in both supported forms, as palette index 0 or as a colour with alpha
// 0.
bool CFrame::GetCompressedPixel(int32_t x, int32_t y, CColor& colour) {
  colour = ColorTransparentBlack;
  if (x < 0 || y < 0 || x >= m_Width || y >= m_Height) return false;
  if (m_Format & kFormatRunLength5Level) {
    uint32_t index = 0;
    for (int32_t plane : kFiveLevelOrder) {
      const RunHit hit = LookupRun(GetRunPlane(this, plane), y, 1, m_Width, x);
      // A stored 0 counts as empty here, so the search goes on to the next plane; the first value
      // that is not 0 wins.
      if (hit.covered && hit.value != 0) {
        index = hit.value;
        break;
      }
    }
    colour.SetFromPaletteIndex(uint8_t(index));
    return true;
  }
  if ((m_Format & kFormatRunLengthTranslucent) == 0) return false;
  const int32_t unit = GetBytesPerPixelOrOne();
  auto toColour = [&](uint32_t value, uint8_t alpha) {
    if (unit == 2) {
      const uint32_t rgb = Expand565To24(value);
      colour.Set(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), alpha);
    } else {
      colour.Set(uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value), alpha);
    }
  };
  const RunHit opaque = LookupRun(GetRunPlane(this, 0), y, unit, m_Width, x);
  if (opaque.covered && opaque.value != 0) {
    toColour(opaque.value, 255);
    return true;
  }
  const RunHit translucent = LookupRun(GetRunPlane(this, 4), y, unit, m_Width, x);
  uint8_t alpha = 0;
  const RunPlane alphas = GetRunPlane(this, 3);
  if (translucent.covered && alphas.IsPresent() && y < alphas.rowCount) {
    // Plane 3 holds bare alpha bytes: a row starting at 20 and alpha index 2 read byte 22. The
    // 64-bit sum cannot wrap, and a position past the plane leaves alpha at 0.
    const uint64_t at = uint64_t(alphas.rows[y]) + translucent.alphaIndex;
    if (at < alphas.size) alpha = alphas.data[at];
  }
  toColour(translucent.covered ? translucent.value : 0, translucent.covered ? alpha : 0);
  return true;
}

// For a compressed frame the result is a mask, not a colour: all bits set where a run covers the
// point and 0 elsewhere. Run-length forms other than the five-level one and the 16-bit translucent
// one give 0.
uint32_t CFrame::GetPixelValue(int32_t x, int32_t y) {
  if (IsCompressed()) {
    const bool form16 = (m_Format & kFormatRunLengthTranslucent) != 0 && GetBitsPerPixel() == 16;
    if ((m_Format & kFormatRunLength5Level) == 0 && !form16) return 0;
    return IsCoveredByRuns(x - m_OffsetX, y - m_OffsetY) ? 0xFFFFFFFFu : 0u;
  }
  const uint8_t* pixel = PixelAddress(x, y);
  if (pixel == nullptr) return 0;
  switch (GetBytesPerPixel()) {
    case 1:
      return pixel[0];
    case 2:
      return PixelLoad16(pixel);
    case 3:
      return PixelLoad24(pixel);
    case 4:
      return PixelLoad32(pixel);
    default:
      return 0;
  }
}

void CFrame::SetPixel(int32_t x, int32_t y, const CColor& colour) {
  if (uint8_t* pixel = PixelAddress(x, y)) StoreColour(pixel, colour);
}

bool CFrame::IsPixelSet(int32_t x, int32_t y) {
  // Any stored bit counts on a plain frame, so opaque black is set at 32 bits, where the alpha
  // byte is not 0, but unset at 16 and 24 bits.
  if (!IsCompressed()) return GetPixelValue(x, y) != 0;
  const int32_t bits = GetBitsPerPixel();
  if ((m_Format & kFormatRunLength5Level) ? bits != 8 : bits == 32) return false;
  return IsCoveredByRuns(x - m_OffsetX, y - m_OffsetY);
}

bool CFrame::IsCoveredByRuns(int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x >= m_Width || y >= m_Height) return false;
  const int32_t unit = (m_Format & kFormatRunLength5Level) ? 1 : GetBytesPerPixelOrOne();
  for (int32_t plane = 0; plane < 5; ++plane) {
    // The translucent form keeps bare alpha bytes in plane 3, which LookupRun would misread as
    // control bytes, so planes without runs have to be passed over. Here a run covers its pixels
    // even if their value is 0, unlike in GetCompressedPixel.
    if (!IsRunPlane(m_Format, plane)) continue;
    if (LookupRun(GetRunPlane(this, plane), y, unit, m_Width, x).covered) return true;
  }
  return false;
}

// Sends 8-bit pixels through the table. At 16 and 24 bits there are no indexes to look up, so the
// table's effect on one grey is measured and applied as a change of brightness; 32-bit pixels are
// left alone.
void CFrame::RemapRect(const CRect& rect, CPalette* remap) {
  if (GetPixels() == nullptr || IsCompressed() || remap == nullptr || remap->GetData() == nullptr ||
      remap->GetDataSize() < 256) {
    return;
  }
  CRect r = rect, bounds;
  GetBounds(bounds);
  if (!ClipRectToRect(bounds, r) || r.GetWidth() <= 0 || r.GetHeight() <= 0) return;
  r.Offset(-m_OffsetX, -m_OffsetY);
  const uint8_t* table = remap->GetData();
  const size_t bytes = size_t(GetBytesPerPixel());
  if (bytes == 1) {
    for (int32_t y = r.top; y < r.bottom; ++y) {
      uint8_t* pixel = PixelData() + size_t(m_RowTables[0][size_t(y)]) + size_t(r.left);
      for (int32_t x = 0; x < r.GetWidth(); ++x) pixel[x] = table[pixel[x]];
    }
    return;
  }
  if (bytes != 2 && bytes != 3) return;
  // The remap's effect on the game palette's middle grey, as a ratio of blue bytes.
  CPalette& game = GetGamePalette();
  const uint8_t grey = game.FindColor(128, 128, 128, 0, 256);
  uint8_t gr, gg, gb, mr, mg, mb;
  game.GetEntry(grey, gr, gg, gb);
  game.GetEntry(table[grey], mr, mg, mb);
  // A palette whose grey has no blue cannot say how much lighter the remap is: leave the pixels.
  if (gb == 0) return;
  // If the grey's blue byte is 128 and the remapped one 64, the ratio is 0.5, and a 16-bit frame
  // gets a black fill at alpha 127. A ratio of 1.5 gives a white fill at alpha 25.
  const float ratio = float(mb) / float(gb);
  if (bytes == 2) {
    if (ratio > 1.0f) {
      // The class is named to keep a derived FillRect override from running. It receives rect and
      // not r, because FillRect clips and subtracts the offset itself.
      CFrame::FillRect(
          rect, CColor::CColorRGBA(255, 255, 255, uint8_t(std::min(1.0f, (ratio - 1.0f) * 0.2f) * 255.0f)));
    } else {
      CFrame::FillRect(rect, CColor::CColorRGBA(0, 0, 0, uint8_t((1.0f - ratio) * 255.0f)));
    }
    return;
  }
  static float s_Ratio = -1.0f;
  static uint8_t s_Scale[256];
  // The scale table is shared by all frames and rebuilt when the ratio changes. A ratio of bytes
  // is not negative, so the starting -1 forces the first build. At 1.5 a byte of 200 would become
  // 300 and is held at 255.
  if (ratio != s_Ratio) {
    for (int32_t i = 0; i < 256; ++i)
      s_Scale[i] = uint8_t(std::min(255.0f, std::nearbyint(float(i) * ratio)));
    s_Ratio = ratio;
  }
  for (int32_t y = r.top; y < r.bottom; ++y) {
    uint8_t* pixel = PixelData() + (size_t(m_RowTables[0][size_t(y)]) + size_t(r.left)) * 3;
    for (int32_t x = 0; x < r.GetWidth() * 3; ++x) pixel[x] = s_Scale[pixel[x]];
  }
}

// Finds the smallest rectangle around the pixels that count, in pixel coordinates with exclusive
// right and bottom edges: one set pixel at 3,5 gives 3,5,4,6. If none counts, the rectangle is
// empty and the result false.
bool CFrame::GetContentBounds(CRect& out) {
  out = CRect{0, 0, m_Width, m_Height};
  auto counts = [this](int32_t x, int32_t y) {
    if (GetBitsPerPixel() == 32) {
      const uint8_t* pixel = PixelAddress(x + m_OffsetX, y + m_OffsetY);
      // The same limit as in FillRect: alpha below 4 is treated as invisible.
      return pixel != nullptr && pixel[3] >= 4;
    }
    return GetPixelValue(x + m_OffsetX, y + m_OffsetY) != 0;
  };
  auto rowCounts = [&](int32_t y) {
    for (int32_t x = 0; x < m_Width; ++x) {
      if (counts(x, y)) return true;
    }
    return false;
  };
  auto columnCounts = [&](int32_t x) {
    for (int32_t y = out.top; y < out.bottom; ++y) {
      if (counts(x, y)) return true;
    }
    return false;
  };
  int32_t top = 0;
  while (top < m_Height && !rowCounts(top)) ++top;
  if (top == m_Height) {
    out = CRect{0, 0, 0, 0};
    return false;
  }
  int32_t bottom = m_Height;
  while (bottom > top && !rowCounts(bottom - 1)) --bottom;
  // Must be stored before the columns are searched, since columnCounts reads out.top and
  // out.bottom to stay within the rows just found.
  out.top = top;
  out.bottom = bottom;
  int32_t left = 0;
  while (left < m_Width && !columnCounts(left)) ++left;
  int32_t right = m_Width;
  while (right > left && !columnCounts(right - 1)) --right;
  out.left = left;
  out.right = right;
  return true;
}

bool CFrame::HasVisiblePixels() {
  if (GetPixels() == nullptr || IsCompressed()) return false;
  const size_t count = size_t(m_Width) * size_t(m_Height);
  const uint8_t* data = PixelData();
  if (PixelBytes() < count * size_t(GetBytesPerPixel())) return false;
  switch (GetBytesPerPixel()) {
    case 1:
    case 3:
      return std::any_of(data, data + count * size_t(GetBytesPerPixel()), [](uint8_t b) { return b != 0; });
    case 4:
      for (size_t i = 0; i < count; ++i) {
        // Any alpha above 0 counts here, a lower limit than the 4 used by GetContentBounds.
        if (data[i * 4 + 3] != 0) return true;
      }
      return false;
    default:
      return false;
  }
}

IMPLEMENT_CLASS(CFrame, 2.0f, nullptr);

namespace {

// Zero means that no depth was chosen, and the getter then reports 8.
uint32_t g_DefaultFrameBitDepth = 0;

CDynamicPropertyRegistrar s_PaletteRegistrar(CFrame::GetPaletteProperty(), CFrame::SGetClassInfo(), 0,
                                             nullptr);

}  // namespace

uint32_t GetDefaultFrameBitDepth() { return g_DefaultFrameBitDepth == 0 ? 8 : g_DefaultFrameBitDepth; }

void SetDefaultFrameBitDepth(uint32_t bits) { g_DefaultFrameBitDepth = bits; }

CObjectPointerProperty* CFrame::GetPaletteProperty() {
  // Built on first use, so the registrar above can ask for it during static initialisation. The
  // object is not destroyed at exit, which lets frames that die late still detach their palette.
  static CObjectPointerProperty* s_Property = new CObjectPointerProperty(
      "Palette", 0, sizeof(CObject*), 0, CPaletteHolder::SGetClassInfo(), kPropertyShown);
  return s_Property;
}

CFrame::~CFrame() {
  DetachPalette();
  Free();
}

// Returns null when there is no palette. The pointer leads into the attached holder, so it must
// not be used after that holder is gone.
CPalette* CFrame::GetAttachedPalette() {
  CObjectPointerProperty* property = GetPaletteProperty();
  if (!property->IsAttachedTo(this)) return nullptr;
  auto* holder = dynamic_cast<CPaletteHolder*>(property->GetObject(this));
  return holder ? &holder->GetPalette() : nullptr;
}

// Anything attached that is not a CPaletteHolder counts as missing and is replaced by a new, empty
// holder.
CPaletteHolder* CFrame::GetOrCreatePaletteHolder() {
  CObjectPointerProperty* property = GetPaletteProperty();
  if (property->IsAttachedTo(this)) {
    if (auto* holder = dynamic_cast<CPaletteHolder*>(property->GetObject(this))) return holder;
  }
  auto* holder = new CPaletteHolder;
  property->SetObject(this, holder);
  return holder;
}

void CFrame::SetPalette(const CPalette& palette) {
  GetOrCreatePaletteHolder()->GetPalette().CopyFrom(palette);
}

bool CFrame::DetachPalette() {
  CObjectPointerProperty* property = GetPaletteProperty();
  if (!property->IsAttachedTo(this)) return false;
  property->RemoveFromObject(this);
  return true;
}

// Makes this frame a plain copy of part of source, in the source's depth. A source that is a
// CFrame also passes on its side plane, if it has one at 16 bits, and its palette; other sources
// give pixels alone.
void CFrame::CreateFromRect(CFrameInterface* source, const CRect& rect) {
  const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
  Create(w, h, source->GetBitsPerPixel());
  if (w > 0 && h > 0 && GetPixels() != nullptr) {
    // Create may have kept the old picture, which would show wherever the blit writes nothing.
    ClearAll();
    CRect from = rect;
    // BlitCore is called without PrepareBlitRects, so the source's offset has to be subtracted
    // here. The new frame's own offset is 0 after Create.
    from.Offset(-source->GetOffsetX(), -source->GetOffsetY());
    BlitCore(source, from, CRect{0, 0, w, h}, GetNormalBlitType());
  }
  auto* plain = dynamic_cast<CFrame*>(source);
  if (plain == nullptr) return;
  const uint8_t* side = plain->GetSidePlane();
  if (side != nullptr && plain->GetBitsPerPixel() == 16 && !plain->IsCompressed() && w > 0 && h > 0) {
    // The side plane is addressed like the pixels: the rectangle moves to pixel coordinates, and
    // only its part on the source is copied.
    std::vector<uint8_t> copy(size_t(w) * size_t(h), 0);
    const size_t available = plain->m_Planes[4].size();
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        const int32_t sx = rect.left - plain->m_OffsetX + x, sy = rect.top - plain->m_OffsetY + y;
        if (sx < 0 || sy < 0 || sx >= plain->m_Width || sy >= plain->m_Height) continue;
        // The side plane has one byte per pixel and shares the source's pixel row table. The copy
        // is packed at w, which matches the row table Create made for this frame. Positions off
        // the source or past the end of the side plane stay 0.
        const size_t at = size_t(plain->m_RowTables[0][size_t(sy)]) + size_t(sx);
        if (at < available) copy[size_t(y) * size_t(w) + size_t(x)] = side[at];
      }
    }
    m_Planes[4] = std::move(copy);
  }
  if (CPalette* palette = plain->GetAttachedPalette()) SetPalette(*palette);
}

// The bounds are in the source's frame coordinates. The offset is set last because Create, called
// inside CreateFromRect, puts it back to 0,0.
void CFrame::CreateLike(CFrameInterface* source) {
  CRect bounds;
  source->GetBounds(bounds);
  CreateFromRect(source, bounds);
  SetOffset(source->GetOffsetX(), source->GetOffsetY());
}

// Gives back spare capacity without changing the contents. The vectors may move their data when
// they shrink, so pixel addresses fetched earlier must be fetched again.
void CFrame::CompactStorage() {
  if (m_Format & kFormatBorrowed) return;
  for (int32_t i = 0; i < 5; ++i) m_Planes[i].shrink_to_fit();
}
