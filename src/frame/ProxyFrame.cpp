/*
 * Frames that stand in front of another frame and change what is drawn into it: clipped, shifted,
 * both, or faded. The plain proxy passes calls to m_pSource and falls back to false, zero, null or
 * no action without one; the others override what they have to change. Source coordinates are a
 * shifting proxy's coordinates minus its offset. A source can itself be a proxy, so the changes
 * add up along a chain. Values altered on a renderable or blit type for one call are put back
 * afterwards.
 */
#include "frame/ProxyFrame.h"

#include <cmath>

#include "blit/BlitType.h"
#include "frame/Frame.h"

IMPLEMENT_CLASS(CProxyFrame, 1.0f, nullptr);
IMPLEMENT_CLASS(CClippedProxyFrame, 0.0f, nullptr);
IMPLEMENT_CLASS(COffsetProxyFrame, 0.0f, nullptr);
IMPLEMENT_CLASS(COffsetClippedProxyFrame, 1.0f, nullptr);
IMPLEMENT_CLASS(COpacityProxyFrame, 1.0f, nullptr);

// Picks the remap by the frame's real type. A proxy changes the rectangle in its own way and comes
// back here with its source, until a CFrame does the work. Null and other kinds of frame are
// ignored, since dynamic_cast of null gives null, so callers need no check of their own.
void RemapFrameRect(CFrameInterface* frame, const CRect& rect, CPalette* remap) {
  if (auto* proxy = dynamic_cast<CProxyFrame*>(frame)) {
    proxy->RemapRect(rect, remap);
  } else if (auto* plain = dynamic_cast<CFrame*>(frame)) {
    plain->RemapRect(rect, remap);
  }
}

namespace {

CFloatRect ToFloatRect(const CRect& rect) {
  return CFloatRect{float(rect.left), float(rect.top), float(rect.right), float(rect.bottom)};
}

// Shortens the line by changing the end points in place; false means that nothing is left to draw.
// The line's width takes no part in this.
bool ClipWideLine(const CRect& clip, float& x1, float& y1, float& x2, float& y2) {
  return ClipLineToRectFloat(ToFloatRect(clip), x1, y1, x2, y2);
}

}  // namespace

// The call text is pasted behind m_pSource->, so it can name the parameters of the signature.
// Without a source the fallback is returned and output parameters, such as the colour of GetPixel,
// stay untouched.
#define PROXY_FORWARD(result, call, fallback) \
  result { return m_pSource ? m_pSource->call : fallback; }
#define PROXY_FORWARD_VOID(signature, call) \
  signature {                               \
    if (m_pSource) m_pSource->call;         \
  }

// The 4 is counted with or without a source, so three plain proxies stacked on a frame report the
// frame's usage plus 12.
uint32_t CProxyFrame::GetMemoryUsage() { return m_pSource ? m_pSource->GetMemoryUsage() + 4 : 4; }

PROXY_FORWARD(bool CProxyFrame::Blit(CFrameInterface* source, const CRect& sourceRect, const CRect& destRect,
                                     CBlitType* blitType),
              Blit(source, sourceRect, destRect, blitType), false)
PROXY_FORWARD(bool CProxyFrame::DrawRenderable(CRenderableObject* renderable), DrawRenderable(renderable),
              false)
PROXY_FORWARD_VOID(void CProxyFrame::ClearRect(const CRect& rect), ClearRect(rect))
PROXY_FORWARD_VOID(void CProxyFrame::ClearAll(), ClearAll())
PROXY_FORWARD_VOID(void CProxyFrame::FillAll(const CColor& colour), FillAll(colour))
PROXY_FORWARD_VOID(void CProxyFrame::FillBytes(uint8_t value), FillBytes(value))
PROXY_FORWARD_VOID(void CProxyFrame::FillRect(const CRect& rect, const CColor& colour),
                   FillRect(rect, colour))
PROXY_FORWARD(int32_t CProxyFrame::GetBitsPerPixel(), GetBitsPerPixel(), 0)
PROXY_FORWARD(int32_t CProxyFrame::GetBytesPerPixel(), GetBytesPerPixel(), 0)
PROXY_FORWARD(uint8_t* CProxyFrame::GetPixels(), GetPixels(), nullptr)
PROXY_FORWARD(uint8_t* CProxyFrame::GetPixelsForWrite(const CRect& rect), GetPixelsForWrite(rect), nullptr)
PROXY_FORWARD(uint8_t* CProxyFrame::GetPlane1(), GetPlane1(), nullptr)
PROXY_FORWARD(uint8_t* CProxyFrame::GetPlane2(), GetPlane2(), nullptr)
PROXY_FORWARD(uint8_t* CProxyFrame::GetPlane3(), GetPlane3(), nullptr)
PROXY_FORWARD(uint8_t* CProxyFrame::GetPlane4(), GetPlane4(), nullptr)
PROXY_FORWARD(CFrameInterface* CProxyFrame::GetFrame(), GetFrame(), nullptr)
PROXY_FORWARD(uint32_t CProxyFrame::GetFormat(), GetFormat(), 0)
PROXY_FORWARD(int32_t CProxyFrame::GetHeight(), GetHeight(), 0)
PROXY_FORWARD(int32_t CProxyFrame::GetPitch(), GetPitch(), 0)
PROXY_FORWARD(int32_t CProxyFrame::GetWidthShift(), GetWidthShift(), 0)
PROXY_FORWARD(int32_t CProxyFrame::GetHeightShift(), GetHeightShift(), 0)
PROXY_FORWARD(int32_t CProxyFrame::GetOffsetX(), GetOffsetX(), 0)
PROXY_FORWARD(int32_t CProxyFrame::GetOffsetY(), GetOffsetY(), 0)
PROXY_FORWARD(int32_t CProxyFrame::GetWidth(), GetWidth(), 0)
PROXY_FORWARD(const uint32_t* CProxyFrame::GetRowTable(), GetRowTable(), nullptr)
PROXY_FORWARD(const uint32_t* CProxyFrame::GetPlane1RowTable(), GetPlane1RowTable(), nullptr)
PROXY_FORWARD(const uint32_t* CProxyFrame::GetPlane2RowTable(), GetPlane2RowTable(), nullptr)
PROXY_FORWARD(const uint32_t* CProxyFrame::GetPlane3RowTable(), GetPlane3RowTable(), nullptr)
PROXY_FORWARD(const uint32_t* CProxyFrame::GetPlane4RowTable(), GetPlane4RowTable(), nullptr)
PROXY_FORWARD(uint32_t CProxyFrame::GetPlaneDataSize(int32_t plane), GetPlaneDataSize(plane), 0)
PROXY_FORWARD_VOID(void CProxyFrame::DrawLineThin(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                                  const CColor& colour),
                   DrawLineThin(x1, y1, x2, y2, colour))
PROXY_FORWARD_VOID(void CProxyFrame::DrawLine(float x1, float y1, float x2, float y2, const CColor& colour,
                                              float width),
                   DrawLine(x1, y1, x2, y2, colour, width))
PROXY_FORWARD(bool CProxyFrame::GetPixel(int32_t x, int32_t y, CColor& colour), GetPixel(x, y, colour), false)
PROXY_FORWARD(uint32_t CProxyFrame::GetPixelValue(int32_t x, int32_t y), GetPixelValue(x, y), 0)
PROXY_FORWARD_VOID(void CProxyFrame::SetPixel(int32_t x, int32_t y, const CColor& colour),
                   SetPixel(x, y, colour))
PROXY_FORWARD(bool CProxyFrame::IsPixelSet(int32_t x, int32_t y), IsPixelSet(x, y), false)
PROXY_FORWARD_VOID(void CProxyFrame::FillRectBlended(const CRect& rect, const CColor& colour),
                   FillRectBlended(rect, colour))

void CProxyFrame::GetBounds(CRect& rect) {
  // Unlike the forwarded getters, this one sets its output parameter even without a source, so
  // that the caller gets an empty rectangle and not an uninitialised one.
  if (m_pSource) {
    m_pSource->GetBounds(rect);
  } else {
    rect = CRect{0, 0, 0, 0};
  }
}

void CProxyFrame::RemapRect(const CRect& rect, CPalette* remap) { RemapFrameRect(m_pSource, rect, remap); }

// There is nothing to map in the plain proxy. The clipping and shifting proxies override this to
// change the rectangle before it reaches the source's ClearRect.
void CProxyFrame::ClearRectMapped(const CRect& rect) { ClearRect(rect); }

CClippedProxyFrame::CClippedProxyFrame(CFrameInterface* source) : CProxyFrame(source) {
  if (source) source->GetBounds(m_ClipRect);
}

// The clip starts again as the whole source, so a narrower one has to be set after this call. A
// null source leaves the old clip in place.
void CClippedProxyFrame::SetSourceFrame(CFrameInterface* source) {
  m_pSource = source;
  if (source) source->GetBounds(m_ClipRect);
}

// Changes the caller's rectangles. Both are passed to the clipping so that a cut in the
// destination can be matched in the source. Blit works on copies, for callers whose rectangles
// must survive.
bool CClippedProxyFrame::BlitInPlace(CFrameInterface* source, CRect& sourceRect, CRect& destRect,
                                     CBlitType* blitType) {
  if (!m_pSource || !ClipBlitRects(m_ClipRect, sourceRect, destRect)) return false;
  return m_pSource->Blit(source, sourceRect, destRect, blitType);
}

bool CClippedProxyFrame::Blit(CFrameInterface* source, const CRect& sourceRect, const CRect& destRect,
                              CBlitType* blitType) {
  CRect s = sourceRect, d = destRect;
  return BlitInPlace(source, s, d, blitType);
}

// DrawRenderable has no clip parameter, so the clip travels in the renderable's own fields. They
// are replaced for this one call and put back whether or not anything was drawn, because the
// renderable belongs to the caller.
bool CClippedProxyFrame::DrawRenderable(CRenderableObject* renderable) {
  if (!m_pSource || !renderable) return false;
  const CRect savedRect = renderable->m_ClipRect;
  const uint8_t savedClipped = renderable->m_Clipped;
  renderable->m_ClipRect = m_ClipRect;
  renderable->m_Clipped = 1;
  const bool drawn = m_pSource->DrawRenderable(renderable);
  renderable->m_ClipRect = savedRect;
  renderable->m_Clipped = savedClipped;
  return drawn;
}

void CClippedProxyFrame::FillRect(const CRect& rect, const CColor& colour) {
  CRect r = rect;
  if (m_pSource && ClipRectToRect(m_ClipRect, r)) m_pSource->FillRect(r, colour);
}

void CClippedProxyFrame::FillRectBlended(const CRect& rect, const CColor& colour) {
  CRect r = rect;
  if (m_pSource && ClipRectToRect(m_ClipRect, r)) m_pSource->FillRectBlended(r, colour);
}

void CClippedProxyFrame::RemapRect(const CRect& rect, CPalette* remap) {
  CRect r = rect;
  // m_pSource is not checked here because RemapFrameRect accepts null.
  if (ClipRectToRect(m_ClipRect, r)) RemapFrameRect(m_pSource, r, remap);
}

void CClippedProxyFrame::ClearRectMapped(const CRect& rect) {
  CRect r = rect;
  if (m_pSource && ClipRectToRect(m_ClipRect, r)) m_pSource->ClearRect(r);
}

// Answers the clip cut down to the source: a clip from 50 to 150 over a source 100 wide gives 50
// to 100. If the two do not meet, the result shrinks to zero width and height. Without a source
// the clip is returned as it stands.
void CClippedProxyFrame::GetBounds(CRect& rect) {
  rect = m_ClipRect;
  if (!m_pSource) return;
  CRect source;
  m_pSource->GetBounds(source);
  if (!ClipRectToRect(source, rect)) {
    rect.right = rect.left;
    rect.bottom = rect.top;
  }
}

// The end points are by-value parameters, so shortening them here does not reach the caller.
void CClippedProxyFrame::DrawLineThin(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const CColor& colour) {
  if (m_pSource && ClipLineToRect(m_ClipRect, x1, y1, x2, y2))
    m_pSource->DrawLineThin(x1, y1, x2, y2, colour);
}

void CClippedProxyFrame::DrawLine(float x1, float y1, float x2, float y2, const CColor& colour, float width) {
  if (m_pSource && ClipWideLine(m_ClipRect, x1, y1, x2, y2))
    m_pSource->DrawLine(x1, y1, x2, y2, colour, width);
}

// A pixel outside the clip is dropped. The three pixel queries below treat such a pixel just as
// they treat a missing source, with false or 0.
void CClippedProxyFrame::SetPixel(int32_t x, int32_t y, const CColor& colour) {
  if (m_pSource && Contains(x, y)) m_pSource->SetPixel(x, y, colour);
}

bool CClippedProxyFrame::GetPixel(int32_t x, int32_t y, CColor& colour) {
  return m_pSource && Contains(x, y) && m_pSource->GetPixel(x, y, colour);
}

uint32_t CClippedProxyFrame::GetPixelValue(int32_t x, int32_t y) {
  return m_pSource && Contains(x, y) ? m_pSource->GetPixelValue(x, y) : 0;
}

bool CClippedProxyFrame::IsPixelSet(int32_t x, int32_t y) {
  return m_pSource && Contains(x, y) && m_pSource->IsPixelSet(x, y);
}

// Only the destination moves; sourceRect refers to the frame being drawn. With an offset of (100,
// 50), a destination starting at (120, 60) lands at (20, 10) in the source frame. The caller's
// destRect is changed even when there is no source.
bool COffsetProxyFrame::BlitInPlace(CFrameInterface* source, const CRect& sourceRect, CRect& destRect,
                                    CBlitType* blitType) {
  destRect.Offset(-m_OffsetX, -m_OffsetY);
  return m_pSource && m_pSource->Blit(source, sourceRect, destRect, blitType);
}

bool COffsetProxyFrame::Blit(CFrameInterface* source, const CRect& sourceRect, const CRect& destRect,
                             CBlitType* blitType) {
  CRect d = destRect;
  return BlitInPlace(source, sourceRect, d, blitType);
}

// Moves the renderable, not the target, for the length of the call. The saved position is stored
// back, because subtracting and then adding a float offset need not return the exact starting
// value.
bool COffsetProxyFrame::DrawRenderable(CRenderableObject* renderable) {
  if (!m_pSource || !renderable) return false;
  const float savedX = renderable->m_X, savedY = renderable->m_Y;
  renderable->m_X -= float(m_OffsetX);
  renderable->m_Y -= float(m_OffsetY);
  const bool drawn = m_pSource->DrawRenderable(renderable);
  renderable->m_X = savedX;
  renderable->m_Y = savedY;
  return drawn;
}

void COffsetProxyFrame::FillRect(const CRect& rect, const CColor& colour) {
  if (m_pSource) m_pSource->FillRect(Mapped(rect), colour);
}

void COffsetProxyFrame::FillRectBlended(const CRect& rect, const CColor& colour) {
  if (m_pSource) m_pSource->FillRectBlended(Mapped(rect), colour);
}

void COffsetProxyFrame::RemapRect(const CRect& rect, CPalette* remap) {
  RemapFrameRect(m_pSource, Mapped(rect), remap);
}

void COffsetProxyFrame::ClearRectMapped(const CRect& rect) {
  if (m_pSource) m_pSource->ClearRect(Mapped(rect));
}

void COffsetProxyFrame::DrawLineThin(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const CColor& colour) {
  if (m_pSource)
    m_pSource->DrawLineThin(x1 - m_OffsetX, y1 - m_OffsetY, x2 - m_OffsetX, y2 - m_OffsetY, colour);
}

void COffsetProxyFrame::DrawLine(float x1, float y1, float x2, float y2, const CColor& colour, float width) {
  if (!m_pSource) return;
  const float ox = float(m_OffsetX), oy = float(m_OffsetY);
  m_pSource->DrawLine(x1 - ox, y1 - oy, x2 - ox, y2 - oy, colour, width);
}

void COffsetProxyFrame::SetPixel(int32_t x, int32_t y, const CColor& colour) {
  if (m_pSource) m_pSource->SetPixel(x - m_OffsetX, y - m_OffsetY, colour);
}

bool COffsetProxyFrame::GetPixel(int32_t x, int32_t y, CColor& colour) {
  return m_pSource && m_pSource->GetPixel(x - m_OffsetX, y - m_OffsetY, colour);
}

uint32_t COffsetProxyFrame::GetPixelValue(int32_t x, int32_t y) {
  return m_pSource ? m_pSource->GetPixelValue(x - m_OffsetX, y - m_OffsetY) : 0;
}

bool COffsetProxyFrame::IsPixelSet(int32_t x, int32_t y) {
  return m_pSource && m_pSource->IsPixelSet(x - m_OffsetX, y - m_OffsetY);
}

// The opposite direction to drawing: the offset is added, to express the source's bounds in this
// proxy's coordinates. A source from 0 to 64 with an offset of 100 spans 100 to 164. Without a
// source the result is an empty rectangle at the offset.
void COffsetProxyFrame::GetBounds(CRect& rect) {
  CProxyFrame::GetBounds(rect);
  rect.Offset(m_OffsetX, m_OffsetY);
}

COffsetClippedProxyFrame::COffsetClippedProxyFrame() = default;

COffsetClippedProxyFrame::COffsetClippedProxyFrame(CFrameInterface* source) { SetSourceFrame(source); }

// m_Clipped keeps the clip and m_Offset the shift, while m_pSource is the real target, so that
// most methods apply both changes themselves and draw directly. m_Offset points at this object's
// own m_Clipped; a memberwise copy would still point into the other object. A new source also
// resets the clip to its full bounds, so SetClipRect has to come afterwards.
void COffsetClippedProxyFrame::SetSourceFrame(CFrameInterface* source) {
  m_Offset.SetSourceFrame(&m_Clipped);
  m_Clipped.SetSourceFrame(source);
  m_pSource = source;
}

void COffsetClippedProxyFrame::SetOffset(int32_t x, int32_t y) { m_Offset.SetOffset(x, y); }

// The rectangle comes in this proxy's coordinates and is stored in the source's, using the offset
// of this moment. SetOffset therefore has to come first: with an offset of 100, a clip from 110 to
// 150 is stored as 10 to 50, and a later offset of 200 would move it to 210 to 250.
void COffsetClippedProxyFrame::SetClipRect(const CRect& rect) {
  CRect clip = rect;
  clip.Offset(-m_Offset.GetOffsetX(), -m_Offset.GetOffsetY());
  m_Clipped.SetClipRect(clip);
}

// Shifts first and clips second, because the area from m_Clipped is in source coordinates. It
// works on the caller's rectangle, so the drawing methods hand in a copy, and they draw only when
// it answers true.
bool COffsetClippedProxyFrame::MapRect(CRect& rect) {
  rect.Offset(-m_Offset.GetOffsetX(), -m_Offset.GetOffsetY());
  CRect area;
  m_Clipped.GetBounds(area);
  return ClipRectToRect(area, rect);
}

// The right and bottom edges lie outside: in an area from 0 to 64, x = 63 is a hit and x = 64 is
// not. The point is shifted even when the answer is false.
bool COffsetClippedProxyFrame::MapPoint(int32_t& x, int32_t& y) {
  x -= m_Offset.GetOffsetX();
  y -= m_Offset.GetOffsetY();
  CRect area;
  m_Clipped.GetBounds(area);
  return x >= area.left && x < area.right && y >= area.top && y < area.bottom;
}

// The same shift and clip as MapRect, but for a pair of rectangles that must be cut together. Both
// of the caller's rectangles are changed.
bool COffsetClippedProxyFrame::BlitInPlace(CFrameInterface* source, CRect& sourceRect, CRect& destRect,
                                           CBlitType* blitType) {
  if (!m_pSource) return false;
  destRect.Offset(-m_Offset.GetOffsetX(), -m_Offset.GetOffsetY());
  CRect area;
  m_Clipped.GetBounds(area);
  if (!ClipBlitRects(area, sourceRect, destRect)) return false;
  return m_pSource->Blit(source, sourceRect, destRect, blitType);
}

bool COffsetClippedProxyFrame::Blit(CFrameInterface* source, const CRect& sourceRect, const CRect& destRect,
                                    CBlitType* blitType) {
  CRect s = sourceRect, d = destRect;
  return BlitInPlace(source, s, d, blitType);
}

// Shifts the position here and leaves the clip to m_Clipped, whose rectangle is in source
// coordinates just like the shifted position. Going through m_Offset as well would apply the shift
// twice.
bool COffsetClippedProxyFrame::DrawRenderable(CRenderableObject* renderable) {
  if (!m_pSource || !renderable) return false;
  const float savedX = renderable->m_X, savedY = renderable->m_Y;
  renderable->m_X -= float(m_Offset.GetOffsetX());
  renderable->m_Y -= float(m_Offset.GetOffsetY());
  const bool drawn = m_Clipped.DrawRenderable(renderable);
  renderable->m_X = savedX;
  renderable->m_Y = savedY;
  return drawn;
}

void COffsetClippedProxyFrame::FillRect(const CRect& rect, const CColor& colour) {
  CRect r = rect;
  if (m_pSource && MapRect(r)) m_pSource->FillRect(r, colour);
}

void COffsetClippedProxyFrame::FillRectBlended(const CRect& rect, const CColor& colour) {
  CRect r = rect;
  if (m_pSource && MapRect(r)) m_pSource->FillRectBlended(r, colour);
}

void COffsetClippedProxyFrame::RemapRect(const CRect& rect, CPalette* remap) {
  CRect r = rect;
  if (m_pSource && MapRect(r)) RemapFrameRect(m_pSource, r, remap);
}

void COffsetClippedProxyFrame::ClearRectMapped(const CRect& rect) {
  CRect r = rect;
  if (m_pSource && MapRect(r)) m_pSource->ClearRect(r);
}

// The points are shifted before they are clipped; testing unshifted points against the source's
// area would cut off the wrong part of the line.
void COffsetClippedProxyFrame::DrawLineThin(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                            const CColor& colour) {
  if (!m_pSource) return;
  const int32_t ox = m_Offset.GetOffsetX(), oy = m_Offset.GetOffsetY();
  x1 -= ox;
  x2 -= ox;
  y1 -= oy;
  y2 -= oy;
  CRect area;
  m_Clipped.GetBounds(area);
  if (ClipLineToRect(area, x1, y1, x2, y2)) m_pSource->DrawLineThin(x1, y1, x2, y2, colour);
}

void COffsetClippedProxyFrame::DrawLine(float x1, float y1, float x2, float y2, const CColor& colour,
                                        float width) {
  if (!m_pSource) return;
  const float ox = float(m_Offset.GetOffsetX()), oy = float(m_Offset.GetOffsetY());
  x1 -= ox;
  x2 -= ox;
  y1 -= oy;
  y2 -= oy;
  CRect area;
  m_Clipped.GetBounds(area);
  if (ClipWideLine(area, x1, y1, x2, y2)) m_pSource->DrawLine(x1, y1, x2, y2, colour, width);
}

void COffsetClippedProxyFrame::SetPixel(int32_t x, int32_t y, const CColor& colour) {
  // MapPoint rewrites x and y in place, and && evaluates it before the call on its right, so the
  // source receives its own coordinates.
  if (m_pSource && MapPoint(x, y)) m_pSource->SetPixel(x, y, colour);
}

bool COffsetClippedProxyFrame::GetPixel(int32_t x, int32_t y, CColor& colour) {
  return m_pSource && MapPoint(x, y) && m_pSource->GetPixel(x, y, colour);
}

uint32_t COffsetClippedProxyFrame::GetPixelValue(int32_t x, int32_t y) {
  return m_pSource && MapPoint(x, y) ? m_pSource->GetPixelValue(x, y) : 0;
}

bool COffsetClippedProxyFrame::IsPixelSet(int32_t x, int32_t y) {
  return m_pSource && MapPoint(x, y) && m_pSource->IsPixelSet(x, y);
}

// The reverse of MapRect: the visible area, already cut to the source, is moved back into this
// proxy's coordinates.
void COffsetClippedProxyFrame::GetBounds(CRect& rect) {
  m_Clipped.GetBounds(rect);
  rect.Offset(m_Offset.GetOffsetX(), m_Offset.GetOffsetY());
}

// Adds this proxy's shift to the offset the source reports, where the plain proxy passes on the
// source's value alone.
int32_t COffsetClippedProxyFrame::GetOffsetX() {
  return (m_pSource ? m_pSource->GetOffsetX() : 0) + m_Offset.GetOffsetX();
}

int32_t COffsetClippedProxyFrame::GetOffsetY() {
  return (m_pSource ? m_pSource->GetOffsetY() : 0) + m_Offset.GetOffsetY();
}

// Scales the alpha and keeps the colour channels. In the default rounding mode nearbyint takes
// halves to the even number: 255 at opacity 0.5 is 127.5 and becomes 128, while 5 gives 2.5 and
// becomes 2. The test against 255 keeps an opacity above 1 from wrapping round in the byte.
CColor COpacityProxyFrame::Faded(const CColor& colour) const {
  const float alpha = std::nearbyint(float(colour.GetAlpha()) * m_Opacity);
  const uint8_t level = alpha >= 255.0f ? 255 : uint8_t(alpha);
  return CColor::CColorRGBA(colour.GetRed(), colour.GetGreen(), colour.GetBlue(), level);
}

// The opacity travels in the blit type, so a null one is refused. Factors multiply along a chain:
// two proxies at 0.5 draw at a quarter of the caller's alpha. Restoring the old value matters, as
// further blits with the same object would otherwise get fainter each time.
bool COpacityProxyFrame::Blit(CFrameInterface* source, const CRect& sourceRect, const CRect& destRect,
                              CBlitType* blitType) {
  if (DrawsNothing() || !m_pSource || !blitType) return false;
  const float saved = blitType->GetAlpha();
  blitType->SetAlpha(saved * m_Opacity);
  const bool drawn = m_pSource->Blit(source, sourceRect, destRect, blitType);
  blitType->SetAlpha(saved);
  return drawn;
}

// Fades the renderable through its own colour. The fraction is dropped here, so an alpha of 255 at
// opacity 0.5 becomes 127. The whole saved colour is put back afterwards, not just its alpha.
bool COpacityProxyFrame::DrawRenderable(CRenderableObject* renderable) {
  if (DrawsNothing() || !m_pSource || !renderable) return false;
  const CColor saved = renderable->m_Colour;
  const float alpha = float(saved.GetAlpha()) * m_Opacity;
  renderable->m_Colour.SetForGamePalette(saved.GetRed(), saved.GetGreen(), saved.GetBlue(),
                                         alpha >= 255.0f ? 255 : uint8_t(alpha));
  const bool drawn = m_pSource->DrawRenderable(renderable);
  renderable->m_Colour = saved;
  return drawn;
}

// DrawsNothing is asked first, so that a proxy with nothing to show leaves the source untouched.
// The fills, lines and pixels below follow the same pattern.
void COpacityProxyFrame::FillAll(const CColor& colour) {
  if (!DrawsNothing() && m_pSource) m_pSource->FillAll(Faded(colour));
}

void COpacityProxyFrame::FillRect(const CRect& rect, const CColor& colour) {
  if (!DrawsNothing() && m_pSource) m_pSource->FillRect(rect, Faded(colour));
}

void COpacityProxyFrame::FillRectBlended(const CRect& rect, const CColor& colour) {
  if (!DrawsNothing() && m_pSource) m_pSource->FillRectBlended(rect, Faded(colour));
}

void COpacityProxyFrame::DrawLineThin(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const CColor& colour) {
  if (!DrawsNothing() && m_pSource) m_pSource->DrawLineThin(x1, y1, x2, y2, Faded(colour));
}

void COpacityProxyFrame::DrawLine(float x1, float y1, float x2, float y2, const CColor& colour, float width) {
  if (!DrawsNothing() && m_pSource) m_pSource->DrawLine(x1, y1, x2, y2, Faded(colour), width);
}

void COpacityProxyFrame::SetPixel(int32_t x, int32_t y, const CColor& colour) {
  if (!DrawsNothing() && m_pSource) m_pSource->SetPixel(x, y, Faded(colour));
}
