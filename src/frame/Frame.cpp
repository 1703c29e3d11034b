#include "frame/Frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "blit/BlendArithmetic.h"
#include "blit/BlitDispatch.h"
#include "blit/BlitTables.h"
#include "blit/RunLength.h"
#include "blit/SpanKernels.h"
#include "blit/WrapBlitType.h"
#include "core/DString.h"
#include "core/FatalError.h"
#include "core/SystemServices.h"
#include "platform/CpuInfo.h"
#include "port/MessageBox.h"

namespace {


int32_t Log2Floor(int32_t value) {
  int32_t shift = 0;
  while (shift < 30 && (1 << (shift + 1)) <= value) ++shift;
  return shift;
}

}  // namespace

void CFrame::Reset() {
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

bool CFrame::Create(int32_t width, int32_t height, int32_t bitsPerPixel) {
  uint32_t depth = FormatDepthBits(bitsPerPixel);
  if (depth == 0 || width < 1 || height < 1 || width > 32767 || height > 32767) return false;
  if (width == m_Width && height == m_Height && (m_Format & (kFormatDepthMask | kFormatKindMask)) == depth &&
      !m_Planes[0].empty()) {
    return true;
  }
  Start(width, height, depth);
  m_Planes[0].assign(size_t(width) * size_t(height) * size_t(bitsPerPixel / 8), 0);
  m_RowTables[0].resize(size_t(height));
  for (int32_t y = 0; y < height; ++y) m_RowTables[0][size_t(y)] = uint32_t(y) * uint32_t(width);
  return true;
}

bool CFrame::CreateRunLength(int32_t width, int32_t height, uint32_t format, const std::vector<uint8_t> planes[5],
                             const std::vector<uint32_t> rowTables[5]) {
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

void CFrame::SetOffset(int32_t x, int32_t y) {
  m_OffsetX = int16_t(x);
  m_OffsetY = int16_t(y);
}

void CFrame::SetFormatFlags(uint32_t flags) {
  m_Format = (m_Format & (kFormatDepthMask | kFormatKindMask)) | (flags & ~(kFormatDepthMask | kFormatKindMask));
}

uint32_t CFrame::GetMemoryUsage() {
  size_t bytes = sizeof(CFrame);
  for (int32_t i = 0; i < 5; ++i) bytes += m_Planes[i].capacity() + m_RowTables[i].capacity() * sizeof(uint32_t);
  return uint32_t(bytes);
}

uint32_t CFrame::GetPlaneDataSize(int32_t plane) {
  if (plane < 0 || plane > 4) return 0;
  return uint32_t(m_Planes[plane].size());
}

bool CFrame::Blit(CFrameInterface* source, const CRect& sourceRect, const CRect& destRect, CBlitType* blitType) {
  CRect s = sourceRect, d = destRect;
  if (!PrepareBlitRects(source, s, this, d)) return false;
  BlitCore(source, s, d, blitType);
  return true;
}

void CFrame::BlitCore(CFrameInterface* source, const CRect& sourceRect, const CRect& destRect, CBlitType* blitType) {
  if (RunBlitKernel(source, sourceRect, this, destRect, blitType)) return;
  if (IsCompressed()) {
    ExitWithFatalDataError("Blitting To A Compressed Frame Error",
                           "The game is trying to Blit to a compressed frame.\nThis is possiblly a programming issue, "
                           "but just as likely a problem in the settings of a CFrames' property file.");
  }
  if ((source->GetFormat() & kFormatCompressedMask) != 0 && blitType == GetWrapBlitType()) {
    std::string text =
        "The game is trying to Blit Wrapped (tile) a compressed frame.  This is possiblly a programming issue, but "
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

void CFrame::DrawRenderable(CRenderableObject* renderable) {
  if (renderable != nullptr) renderable->Render(this);
}

uint8_t* CFrame::PixelAddress(int32_t x, int32_t y) {
  if (IsCompressed() || m_Planes[0].empty()) return nullptr;
  x -= m_OffsetX;
  y -= m_OffsetY;
  if (x < 0 || y < 0 || x >= m_Width || y >= m_Height) return nullptr;
  return m_Planes[0].data() + (size_t(m_RowTables[0][size_t(y)]) + size_t(x)) * size_t(GetBytesPerPixel());
}

void CFrame::StoreColour(uint8_t* pixel, const CColor& colour) {
  switch (GetBytesPerPixel()) {
    case 1:
      pixel[0] = (colour.GetFlags() & CColor::kPaletteIndexValid) ? colour.GetCachedPaletteIndex() : 0;
      break;
    case 2:
      PixelStore16(pixel, colour.Get565());
      break;
    case 3:
      std::memcpy(pixel, colour.Get24(), 3);
      break;
    case 4:
      PixelStore32(pixel, colour.GetARGB());
      break;
    default:
      break;
  }
}

void CFrame::ClearRect(const CRect& rect) {
  if (GetPixels() == nullptr || IsCompressed()) return;
  CRect bounds, r = rect;
  GetBounds(bounds);
  if (!ClipRectToRect(bounds, r)) return;
  r.Offset(-m_OffsetX, -m_OffsetY);
  const size_t bytes = size_t(GetBytesPerPixel());
  for (int32_t y = r.top; y < r.bottom; ++y) {
    std::memset(m_Planes[0].data() + (size_t(m_RowTables[0][size_t(y)]) + size_t(r.left)) * bytes, 0,
                size_t(r.GetWidth()) * bytes);
  }
}

void CFrame::ClearAll() { std::fill(m_Planes[0].begin(), m_Planes[0].end(), 0); }

void CFrame::FillBytes(uint8_t value) { std::fill(m_Planes[0].begin(), m_Planes[0].end(), value); }

void CFrame::FillAll(const CColor& colour) {
  if (GetPixels() == nullptr || IsCompressed()) return;
  FillRect(CRect{m_OffsetX, m_OffsetY, m_OffsetX + m_Width, m_OffsetY + m_Height}, colour);
}

void CFrame::FillRect(const CRect& rect, const CColor& colour) {
  if (GetPixels() == nullptr || IsCompressed()) return;
  CRect r{std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
          std::max(rect.top, rect.bottom)};
  CRect bounds;
  GetBounds(bounds);
  if (!ClipRectToRect(bounds, r) || r.GetWidth() <= 0 || r.GetHeight() <= 0) return;
  for (int32_t y = r.top; y < r.bottom; ++y) {
    uint8_t* pixel = PixelAddress(r.left, y);
    const size_t bytes = size_t(GetBytesPerPixel());
    for (int32_t x = r.left; x < r.right; ++x, pixel += bytes) StoreColour(pixel, colour);
  }
}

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
          PixelStore24(pixel, Blend24(PixelLoad24(pixel), value, alpha));
        }
        break;
      }
      default:
        if (alpha >= 128) {
          for (int32_t x = 0; x < width; ++x) StoreColour(pixel + x, colour);
        }
        break;
    }
  }
}

void CFrame::DrawLineThin(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const CColor& colour) {
  if (GetPixels() == nullptr || IsCompressed()) return;
  CRect bounds;
  GetBounds(bounds);
  if (!ClipLineToRect(bounds, x1, y1, x2, y2)) return;
  const int32_t dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int32_t sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int32_t error = dx + dy;
  for (;;) {
    if (uint8_t* pixel = PixelAddress(x1, y1)) StoreColour(pixel, colour);
    if (x1 == x2 && y1 == y2) break;
    const int32_t twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x1 += sx;
    }
    if (twice <= dx) {
      error += dx;
      y1 += sy;
    }
  }
}

void CFrame::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const CColor& colour, int32_t width) {
  if (width <= 1) {
    DrawLineThin(x1, y1, x2, y2, colour);
    return;
  }
  // A wide line as parallel thin lines across its width.
  const bool steep = std::abs(y2 - y1) > std::abs(x2 - x1);
  for (int32_t i = -(width / 2); i < width - width / 2; ++i) {
    if (steep) {
      DrawLineThin(x1 + i, y1, x2 + i, y2, colour);
    } else {
      DrawLineThin(x1, y1 + i, x2, y2 + i, colour);
    }
  }
}

void CFrame::GetPixel(int32_t x, int32_t y, CColor& colour) {
  const uint8_t* pixel = PixelAddress(x, y);
  if (pixel == nullptr) {
    colour.SetOpaqueBlack();
    return;
  }
  switch (GetBytesPerPixel()) {
    case 1: {
      uint8_t red, green, blue;
      GetGamePalette().GetEntry(pixel[0], red, green, blue);
      colour.Set(red, green, blue, 255);
      colour.SetCachedPaletteIndex(pixel[0]);
      break;
    }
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
      break;
  }
}

uint32_t CFrame::GetPixelValue(int32_t x, int32_t y) {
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
  if (!IsCompressed()) return GetPixelValue(x, y) != 0;
  x -= m_OffsetX;
  y -= m_OffsetY;
  if (x < 0 || y < 0 || x >= m_Width || y >= m_Height) return false;
  bool set = false;
  for (int32_t plane = 0; plane < 5 && !set; ++plane) {
    if (!IsRunPlane(m_Format, plane)) continue;
    ForEachRunInRow(GetRunPlane(this, plane), y, GetBytesPerPixelOrOne(), m_Width,
                    [&](int32_t start, int32_t length) { set = set || (x >= start && x < start + length); });
  }
  return set;
}
