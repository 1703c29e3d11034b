/*
 * Builds larger frame operations from a few primitives, mainly Blit, FillRect and DrawLineThin, so
 * positioned blits, outlines, bevels and gradients need no pixel access of their own. Rectangles
 * are half open, with right and bottom one past the last pixel, while line ends are inclusive,
 * hence the - 1 where one becomes the other. The format functions convert between format bits and
 * pixel depths. HitTest lets an object render into a tiny CFrame and looks for a change.
 */
#include "blit/FrameInterface.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "blit/RunLength.h"
#include "frame/Frame.h"

ClassInfo* CFrameInterface::SGetClassInfo() {
  static ClassInfo* s_pRecord = nullptr;
  if (!s_pRecord) {
    // The result of new is dropped: the record reaches s_pRecord through the address given to the
    // constructor.
    new ClassInfo(&s_pRecord, "CFrameInterface", 2.0f, nullptr,
                  static_cast<uint32_t>(sizeof(CFrameInterface)), true, nullptr, nullptr, nullptr);
  }
  return s_pRecord;
}
static CClassRegistrar s_FrameInterfaceRegistrar(&CFrameInterface::SGetClassInfo);

IMPLEMENT_ABSTRACT_CLASS(CRenderableObject, 1.0f, nullptr);

int32_t FormatBitsPerPixel(uint32_t format) {
  switch (format & kFormatDepthMask) {
    case kFormat8:
      return 8;
    case kFormat16:
      return 16;
    case kFormat24:
      return 24;
    case kFormat32:
      return 32;
    default:
      return 0;
  }
}

int32_t FormatBytesPerPixel(uint32_t format) { return FormatBitsPerPixel(format) / 8; }

uint32_t FormatDepthBits(int32_t bitsPerPixel) {
  switch (bitsPerPixel) {
    case 8:
      return kFormat8;
    case 16:
      return kFormat16;
    case 24:
      return kFormat24;
    case 32:
      return kFormat32;
    default:
      return 0;
  }
}

void CFrameInterface::GetBounds(CRect& rect) {
  rect.left = GetOffsetX();
  rect.top = GetOffsetY();
  rect.right = rect.left + GetWidth();
  rect.bottom = rect.top + GetHeight();
}

int32_t CFrameInterface::GetPitch() {
  const uint32_t* rows = GetRowTable();
  if (rows == nullptr) return GetWidth();
  // The pitch counts pixels, like the row table. Rows starting at 0, 12 and 24 give 12 even for a
  // frame 10 wide; with a single row there is no second start to read, so the width stands in.
  return GetHeight() > 1 ? int32_t(rows[1]) : GetWidth();
}

bool CFrameInterface::BlitAt(CFrameInterface* source, int32_t x, int32_t y, CBlitType* blitType) {
  CRect sourceRect;
  source->GetBounds(sourceRect);
  // The bounds include the source's own offset, so x and y shift it rather than set the corner: a
  // 10 x 10 source with offset (5, 3) blitted at (100, 50) goes to (105, 53) up to (115, 63).
  CRect destRect = sourceRect;
  destRect.Offset(x, y);
  return Blit(source, sourceRect, destRect, blitType);
}

bool CFrameInterface::BlitAtClipped(CFrameInterface* source, int32_t x, int32_t y, const CRect& clipRect,
                                    CBlitType* blitType) {
  CRect sourceRect;
  source->GetBounds(sourceRect);
  CRect destRect = sourceRect;
  destRect.Offset(x, y);
  if (!ClipBlitRects(clipRect, sourceRect, destRect)) return false;
  return Blit(source, sourceRect, destRect, blitType);
}

bool CFrameInterface::BlitRectAt(CFrameInterface* source, const CRect& sourceRect, int32_t x, int32_t y,
                                 CBlitType* blitType) {
  CRect destRect = sourceRect;
  destRect.Offset(x, y);
  return Blit(source, sourceRect, destRect, blitType);
}

void CFrameInterface::FillRectCoords(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                     const CColor& colour) {
  FillRect(CRect{left, top, right, bottom}, colour);
}

void CFrameInterface::FillRectBlendedCoords(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                            const CColor& colour) {
  if (left <= right && top <= bottom) FillRectBlended(CRect{left, top, right, bottom}, colour);
}

void CFrameInterface::ClearRectCoords(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  ClearRect(CRect{left, top, right, bottom});
}

void CFrameInterface::DrawRectOutline(const CRect& rect, const CColor& colour) {
  // The corners may come in either order: {10, 20, 2, 5} is drawn as 2..10 by 5..20, with the
  // strips inside it, the right one on column 9.
  int32_t l = std::min(rect.left, rect.right);
  int32_t r = std::max(rect.left, rect.right);
  int32_t t = std::min(rect.top, rect.bottom);
  int32_t b = std::max(rect.top, rect.bottom);
  FillRect(CRect{l, t, r, t + 1}, colour);
  FillRect(CRect{l, b - 1, r, b}, colour);
  FillRect(CRect{l, t, l + 1, b}, colour);
  FillRect(CRect{r - 1, t, r, b}, colour);
}

void CFrameInterface::DrawRectOutlineCoords(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                            const CColor& colour) {
  DrawRectOutline(CRect{left, top, right, bottom}, colour);
}

void CFrameInterface::DrawBevelRect(const CRect& rect, const CColor& lightColour, const CColor& darkColour) {
  int32_t l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
  // The order of the lines settles the shared corners: the left line repaints the bottom left one
  // light, and the right line repaints the top right one dark.
  DrawLineThin(l, t, r - 1, t, lightColour);
  DrawLineThin(l, b - 1, r - 1, b - 1, darkColour);
  DrawLineThin(l, t, l, b - 1, lightColour);
  DrawLineThin(r - 1, t, r - 1, b - 1, darkColour);
}

int32_t CFrameInterface::GetBytesPerPixelOrOne() {
  int32_t bytes = GetBytesPerPixel();
  return bytes >= 1 && bytes <= 4 ? bytes : 1;
}

bool CFrameInterface::IsPowerOfTwoSized() {
  int32_t ws = GetWidthShift(), hs = GetHeightShift();
  // The range test must come first, as a negative shift is undefined and 1 << 31 does not fit an
  // int. Shifts 6 and 5 match a 64 x 32 frame.
  if (ws < 0 || ws > 30 || hs < 0 || hs > 30) return false;
  return (1 << ws) == GetWidth() && (1 << hs) == GetHeight();
}

namespace {

// The colour at step i of steps from a to b, each channel stepped as a float and rounded.
CColor GradientColour(const CColor& a, const CColor& b, int32_t i, int32_t steps) {
  auto channel = [&](uint8_t from, uint8_t to) {
    float step = (float(to) - float(from)) / float(steps);
    // Going from 0 to 255 in 4 steps gives 0, 64, 128 and 191. Both callers stop at i = steps - 1,
    // one step short of the end colour, and for an empty rectangle their loops do not run, so
    // steps is never 0 here.
    float value = std::nearbyint(float(from) + step * float(i));
    return uint8_t(std::clamp(value, 0.0f, 255.0f));
  };
  CColor colour = a;
  colour.Set(channel(a.GetRed(), b.GetRed()), channel(a.GetGreen(), b.GetGreen()),
             channel(a.GetBlue(), b.GetBlue()), 255);
  return colour;
}

}  // namespace

void CFrameInterface::FillRectGradientVertical(const CRect& rect, const CColor& topColour,
                                               const CColor& bottomColour) {
  int32_t steps = rect.bottom - rect.top;
  for (int32_t y = rect.top; y < rect.bottom; ++y) {
    DrawLineThin(rect.left, y, rect.right - 1, y,
                 GradientColour(topColour, bottomColour, y - rect.top, steps));
  }
}

void CFrameInterface::FillRectGradientHorizontal(const CRect& rect, const CColor& leftColour,
                                                 const CColor& rightColour) {
  int32_t steps = rect.right - rect.left;
  for (int32_t x = rect.left; x < rect.right; ++x) {
    DrawLineThin(x, rect.top, x, rect.bottom - 1,
                 GradientColour(leftColour, rightColour, x - rect.left, steps));
  }
}

void CFrameInterface::DrawFrameOutline(CFrameInterface* source, int32_t x, int32_t y, const CColor& colour) {
  x += source->GetOffsetX();
  y += source->GetOffsetY();
  int32_t w = source->GetWidth(), h = source->GetHeight();
  if ((source->GetFormat() & kFormatCompressedMask) == 0) {
    DrawLineThin(x, y, x + w, y, colour);
    DrawLineThin(x + w, y, x + w, y + h, colour);
    DrawLineThin(x + w, y + h, x, y + h, colour);
    DrawLineThin(x, y + h, x, y, colour);
    return;
  }
  if (h <= 0) return;
  // One entry per source row, however tall the frame: {leftmost, rightmost} covered column.
  struct Span {
    int32_t left;
    int32_t right;
  };
  std::vector<Span> rows(size_t(h), Span{999, 0});
  for (int32_t plane = 0; plane < 5; ++plane) {
    if (!IsRunPlane(source->GetFormat(), plane)) continue;
    RunPlane runs = GetRunPlane(source, plane);
    if (!runs.IsPresent()) continue;
    int32_t valueBytes = source->GetBytesPerPixelOrOne();
    for (int32_t row = 0; row < h && row < runs.rowCount; ++row) {
      ForEachRunInRow(runs, row, valueBytes, w, [&](int32_t start, int32_t length) {
        // Widened across runs and planes, so a row keeps its outermost covered columns and gaps
        // inside it do not show in the outline.
        rows[size_t(row)].left = std::min(rows[size_t(row)].left, start);
        rows[size_t(row)].right = std::max(rows[size_t(row)].right, start + length - 1);
      });
    }
  }
  // Rows -1 and h may be asked for and count as uncovered, which closes the outline at the frame's
  // top and bottom. A row that met no run still has left greater than right.
  auto covered = [&](int32_t row) {
    return row >= 0 && row < h && rows[size_t(row)].left <= rows[size_t(row)].right;
  };
  for (int32_t row = 0; row < h; ++row) {
    if (!covered(row)) continue;
    const Span& span = rows[size_t(row)];
    // Joins each end to the row above, or closes the shape with a level line if that row is empty.
    // Spans 4..6 and then 2..8 give a line over 4..6, slants from 4 to 2 and from 6 to 8, and a
    // closing line over 2..8.
    if (covered(row - 1)) {
      const Span& above = rows[size_t(row - 1)];
      DrawLineThin(x + above.left, y + row - 1, x + span.left, y + row, colour);
      DrawLineThin(x + above.right, y + row - 1, x + span.right, y + row, colour);
    } else {
      DrawLineThin(x + span.left, y + row, x + span.right, y + row, colour);
    }
    if (!covered(row + 1)) DrawLineThin(x + span.left, y + row, x + span.right, y + row, colour);
    SetPixel(x + span.left, y + row, colour);
    SetPixel(x + span.right, y + row, colour);
  }
}

// Renders into a 1 x 1 frame over (x, y) filled with a sentinel colour; a changed pixel is a hit.
bool CRenderableObject::HitTest(int32_t x, int32_t y, CColor* colour) {
  CFrame probe;
  // A probe that cannot be made counts as a miss; colour is left untouched, as on other misses.
  if (!probe.Create(1, 1, 32)) return false;
  // This offset puts the probe's one pixel at (x, y), so the object renders in its usual
  // coordinates and GetPixel reads the same point.
  probe.SetOffset(x, y);
  CColor sentinel = CColor::CColorRGBA(250, 0, 250, 0);
  probe.FillAll(sentinel);
  Render(&probe);
  CColor pixel;
  probe.GetPixel(x, y, pixel);
  if (pixel.SameChannels(sentinel)) return false;
  if (colour != nullptr) {
    *colour = pixel;
    colour->SetFlags(colour->GetFlags() & ~uint32_t(CColor::kUseDefaultPalette));
  }
  return true;
}
