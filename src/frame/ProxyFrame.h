// Proxy frames hold no pixels: every operation goes on to a source frame, and each kind changes
// only what it exists for on the way (a clip, an offset, an opacity). Proxies chain, the source
// of one may be another, and a call runs down the chain to the frame with the pixels. A proxy
// never owns its source; the source must outlive every call made through the proxy.
//
// Queries (format, size, row tables, planes) and ClearRect/ClearAll/FillBytes always reach the
// source unchanged: a proxy moves and cuts drawing, not the picture of the frame below it.
// ClearRectMapped is the clear that does go through the kind's mapping.
//
// An operation that reaches a proxy before its source is set does nothing and answers 0.
#pragma once

#include <cstdint>

#include "blit/FrameInterface.h"

class CPalette;

class CProxyFrame : public CFrameInterface {
  DECLARE_CLASS_INFO(CProxyFrame, CFrameInterface)

 public:
  CProxyFrame() = default;
  explicit CProxyFrame(CFrameInterface* source) : m_pSource(source) {}
  ~CProxyFrame() override = default;
  CProxyFrame(const CProxyFrame&) = delete;
  CProxyFrame& operator=(const CProxyFrame&) = delete;

  uint32_t GetMemoryUsage() override;
  bool Blit(CFrameInterface* source, const CRect& sourceRect, const CRect& destRect,
            CBlitType* blitType) override;
  bool DrawRenderable(CRenderableObject* renderable) override;

  void ClearRect(const CRect& rect) override;
  void ClearAll() override;
  void FillAll(const CColor& colour) override;
  void FillBytes(uint8_t value) override;
  void FillRect(const CRect& rect, const CColor& colour) override;

  int32_t GetBitsPerPixel() override;
  int32_t GetBytesPerPixel() override;
  uint8_t* GetPixels() override;
  uint8_t* GetPixelsForWrite(const CRect& rect) override;
  uint8_t* GetPlane1() override;
  uint8_t* GetPlane2() override;
  uint8_t* GetPlane3() override;
  uint8_t* GetPlane4() override;
  void GetBounds(CRect& rect) override;
  CFrameInterface* GetFrame() override;
  uint32_t GetFormat() override;
  int32_t GetHeight() override;
  int32_t GetPitch() override;
  int32_t GetWidthShift() override;
  int32_t GetHeightShift() override;
  int32_t GetOffsetX() override;
  int32_t GetOffsetY() override;
  int32_t GetWidth() override;
  const uint32_t* GetRowTable() override;
  const uint32_t* GetPlane1RowTable() override;
  const uint32_t* GetPlane2RowTable() override;
  const uint32_t* GetPlane3RowTable() override;
  const uint32_t* GetPlane4RowTable() override;
  uint32_t GetPlaneDataSize(int32_t plane) override;

  void DrawLineThin(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const CColor& colour) override;
  void DrawLine(float x1, float y1, float x2, float y2, const CColor& colour, float width) override;
  bool GetPixel(int32_t x, int32_t y, CColor& colour) override;
  uint32_t GetPixelValue(int32_t x, int32_t y) override;
  void SetPixel(int32_t x, int32_t y, const CColor& colour) override;
  bool IsPixelSet(int32_t x, int32_t y) override;
  void FillRectBlended(const CRect& rect, const CColor& colour) override;

  // Applies a 256-entry remap palette to the indices of a rectangle.
  virtual void RemapRect(const CRect& rect, CPalette* remap);
  virtual void SetSourceFrame(CFrameInterface* source) { m_pSource = source; }
  // The kind's mapping applied to rect, then the source's ClearRect.
  virtual void ClearRectMapped(const CRect& rect);

  CFrameInterface* GetSourceFrame() const { return m_pSource; }

 protected:
  CFrameInterface* m_pSource = nullptr;  // not owned
};

// RemapRect on any frame kind that has it (proxies and plain frames); other kinds ignore it.
void RemapFrameRect(CFrameInterface* frame, const CRect& rect, CPalette* remap);

// Keeps all drawing inside a clip rectangle given in the source's coordinates.
class CClippedProxyFrame : public CProxyFrame {
  DECLARE_CLASS_INFO(CClippedProxyFrame, CProxyFrame)

 public:
  CClippedProxyFrame() = default;
  // The clip starts as the source's bounds.
  explicit CClippedProxyFrame(CFrameInterface* source);

  // Cuts both rectangles to the clip in place, as the caller's own; false when nothing is left.
  bool BlitInPlace(CFrameInterface* source, CRect& sourceRect, CRect& destRect, CBlitType* blitType);
  bool Blit(CFrameInterface* source, const CRect& sourceRect, const CRect& destRect,
            CBlitType* blitType) override;
  bool DrawRenderable(CRenderableObject* renderable) override;
  void FillRect(const CRect& rect, const CColor& colour) override;
  void FillRectBlended(const CRect& rect, const CColor& colour) override;
  void RemapRect(const CRect& rect, CPalette* remap) override;
  void ClearRectMapped(const CRect& rect) override;
  // The clip cut to the source's bounds; zero-sized when they do not meet.
  void GetBounds(CRect& rect) override;
  // The clip's own size, not cut to the source.
  int32_t GetWidth() override { return m_ClipRect.right - m_ClipRect.left; }
  int32_t GetHeight() override { return m_ClipRect.bottom - m_ClipRect.top; }
  void DrawLineThin(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const CColor& colour) override;
  void DrawLine(float x1, float y1, float x2, float y2, const CColor& colour, float width) override;
  void SetPixel(int32_t x, int32_t y, const CColor& colour) override;
  // Outside the clip: false, and the colour is left as it was.
  bool GetPixel(int32_t x, int32_t y, CColor& colour) override;
  uint32_t GetPixelValue(int32_t x, int32_t y) override;
  bool IsPixelSet(int32_t x, int32_t y) override;

  // Resets the clip to the new source's bounds.
  void SetSourceFrame(CFrameInterface* source) override;
  // Taken as given: not checked, not cut to the source.
  void SetClipRect(const CRect& rect) { m_ClipRect = rect; }
  const CRect& GetClipRect() const { return m_ClipRect; }

 private:
  bool Contains(int32_t x, int32_t y) const {
    return x >= m_ClipRect.left && x < m_ClipRect.right && y >= m_ClipRect.top && y < m_ClipRect.bottom;
  }

  CRect m_ClipRect{0, 0, 0, 0};
};

// Moves all coordinates: a point (x, y) on the proxy is (x - ox, y - oy) on the source.
class COffsetProxyFrame : public CProxyFrame {
  DECLARE_CLASS_INFO(COffsetProxyFrame, CProxyFrame)

 public:
  COffsetProxyFrame() = default;
  COffsetProxyFrame(CFrameInterface* source, int32_t x, int32_t y)
      : CProxyFrame(source), m_OffsetX(x), m_OffsetY(y) {}

  bool BlitInPlace(CFrameInterface* source, const CRect& sourceRect, CRect& destRect, CBlitType* blitType);
  bool Blit(CFrameInterface* source, const CRect& sourceRect, const CRect& destRect,
            CBlitType* blitType) override;
  bool DrawRenderable(CRenderableObject* renderable) override;
  void FillRect(const CRect& rect, const CColor& colour) override;
  void FillRectBlended(const CRect& rect, const CColor& colour) override;
  void RemapRect(const CRect& rect, CPalette* remap) override;
  void ClearRectMapped(const CRect& rect) override;
  void DrawLineThin(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const CColor& colour) override;
  void DrawLine(float x1, float y1, float x2, float y2, const CColor& colour, float width) override;
  void SetPixel(int32_t x, int32_t y, const CColor& colour) override;
  bool GetPixel(int32_t x, int32_t y, CColor& colour) override;
  uint32_t GetPixelValue(int32_t x, int32_t y) override;
  bool IsPixelSet(int32_t x, int32_t y) override;
  void GetBounds(CRect& rect) override;
  // The proxy's own offset, not added to the source's.
  int32_t GetOffsetX() override { return m_OffsetX; }
  int32_t GetOffsetY() override { return m_OffsetY; }

  void SetOffset(int32_t x, int32_t y) {
    m_OffsetX = x;
    m_OffsetY = y;
  }

 private:
  CRect Mapped(const CRect& rect) const {
    return CRect{rect.left - m_OffsetX, rect.top - m_OffsetY, rect.right - m_OffsetX,
                 rect.bottom - m_OffsetY};
  }

  int32_t m_OffsetX = 0;
  int32_t m_OffsetY = 0;
};

// An offset and a clip at once: the drawing target of windows and overlays, which draw in their
// own coordinates, moved to their place and cut to their visible area. Points are moved first,
// then clipped against the clip area (the clip cut to the source's bounds, asked anew per call).
class COffsetClippedProxyFrame : public CProxyFrame {
  DECLARE_CLASS_INFO(COffsetClippedProxyFrame, CProxyFrame)

 public:
  COffsetClippedProxyFrame();
  explicit COffsetClippedProxyFrame(CFrameInterface* source);

  bool BlitInPlace(CFrameInterface* source, CRect& sourceRect, CRect& destRect, CBlitType* blitType);
  bool Blit(CFrameInterface* source, const CRect& sourceRect, const CRect& destRect,
            CBlitType* blitType) override;
  bool DrawRenderable(CRenderableObject* renderable) override;
  void FillRect(const CRect& rect, const CColor& colour) override;
  void FillRectBlended(const CRect& rect, const CColor& colour) override;
  void RemapRect(const CRect& rect, CPalette* remap) override;
  void ClearRectMapped(const CRect& rect) override;
  void DrawLineThin(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const CColor& colour) override;
  void DrawLine(float x1, float y1, float x2, float y2, const CColor& colour, float width) override;
  void SetPixel(int32_t x, int32_t y, const CColor& colour) override;
  bool GetPixel(int32_t x, int32_t y, CColor& colour) override;
  uint32_t GetPixelValue(int32_t x, int32_t y) override;
  bool IsPixelSet(int32_t x, int32_t y) override;
  void GetBounds(CRect& rect) override;
  int32_t GetWidth() override { return m_Clipped.GetWidth(); }
  int32_t GetHeight() override { return m_Clipped.GetHeight(); }
  // The source's offset plus the proxy's.
  int32_t GetOffsetX() override;
  int32_t GetOffsetY() override;

  void SetSourceFrame(CFrameInterface* source) override;
  void SetOffset(int32_t x, int32_t y);
  // The rectangle is in the proxy's coordinates: the offset in force now is subtracted, and a
  // later SetOffset does not move the clip, so callers set the offset first.
  void SetClipRect(const CRect& rect);

 private:
  // The moved rectangle cut to the clip area; false when nothing is left.
  bool MapRect(CRect& rect);
  // The moved point, when it lies inside the clip area.
  bool MapPoint(int32_t& x, int32_t& y);

  COffsetProxyFrame m_Offset;    // holds the offset; its source is m_Clipped
  CClippedProxyFrame m_Clipped;  // holds the clip; its source is the proxy's source
};

// Fades everything drawn through it by an opacity factor. An opacity of 0, below 0 or not a
// number draws nothing at all.
class COpacityProxyFrame : public CProxyFrame {
  DECLARE_CLASS_INFO(COpacityProxyFrame, CProxyFrame)

 public:
  COpacityProxyFrame() = default;
  COpacityProxyFrame(CFrameInterface* source, float opacity) : CProxyFrame(source), m_Opacity(opacity) {}

  bool Blit(CFrameInterface* source, const CRect& sourceRect, const CRect& destRect,
            CBlitType* blitType) override;
  bool DrawRenderable(CRenderableObject* renderable) override;
  void FillAll(const CColor& colour) override;
  void FillRect(const CRect& rect, const CColor& colour) override;
  void FillRectBlended(const CRect& rect, const CColor& colour) override;
  void DrawLineThin(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const CColor& colour) override;
  void DrawLine(float x1, float y1, float x2, float y2, const CColor& colour, float width) override;
  void SetPixel(int32_t x, int32_t y, const CColor& colour) override;

  void SetOpacity(float opacity) { m_Opacity = opacity; }
  float GetOpacity() const { return m_Opacity; }

 private:
  bool DrawsNothing() const { return !(m_Opacity > 0.0f); }
  // The colour with alpha * opacity, rounded to nearest (halves to even).
  CColor Faded(const CColor& colour) const;

  float m_Opacity = 1.0f;
};
