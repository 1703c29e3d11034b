// The drawable surface as the blitter sees it: a pixel-format word, a pixel buffer addressed
// through a row table, a size and a signed offset, up to four further run-length planes, and the
// drawing operations. Every image, the screen and the proxy frames implement it.
//
// Coordinates: pixel (0, 0) of a frame lies at its offset, so its bounds are {offset x,
// offset y, offset x + width, offset y + height}. Operations take frame coordinates; kernels and
// row loops work in buffer coordinates (offset removed).
//
// Pixel (x, y) of the buffer is at pixels + (rowTable[y] + x) * bytesPerPixel; the pitch is
// rowTable[1], in pixels. Run-length planes have row tables of byte offsets instead.
#pragma once

#include <cstdint>

#include "blit/Clip.h"
#include "blit/Color.h"
#include "object/Object.h"

class CBlitType;
class CPalette;
class CRenderableObject;

// Bits of the pixel-format word that the blitter reads.
enum : uint32_t {
  kFormat8 = 0x020,   // palette indices
  kFormat16 = 0x040,  // 5-6-5
  kFormat24 = 0x080,  // bytes blue, green, red
  kFormat32 = 0x100,  // bytes blue, green, red, alpha
  kFormatDepthMask = 0x1E0,
  kFormatRunLength5Level = 0x002,       // five planes of indices, 8 bits per pixel
  kFormatRunLengthTranslucent = 0x004,  // opaque plus translucent planes, 16 and 24 bits
  kFormatRunLengthSpare = 0x008,        // part of the kernel key; no frame sets it
  kFormatKindMask = 0x00E,
  kFormatCompressedMask = 0x006,  // such a frame cannot be drawn into
  kFormatKeyMask = 0x1EE,         // bits that take part in kernel selection
};

// 8, 16, 24 or 32 for the depth bits of a format word; 0 when none is set.
int32_t FormatBitsPerPixel(uint32_t format);
int32_t FormatBytesPerPixel(uint32_t format);
// The depth bit of 8, 16, 24 or 32 bits per pixel; 0 for any other depth.
uint32_t FormatDepthBits(int32_t bitsPerPixel);

// A registered abstract class whose record names no parent: a root beside CObject, so frames
// inherit none of the root object's reflected properties.
class CFrameInterface : public CObject {
 public:
  CFrameInterface() = default;
  ~CFrameInterface() override = default;
  static ClassInfo* SGetClassInfo();
  ClassInfo* GetClassInfo() const override { return SGetClassInfo(); }
  uint32_t GetMemoryUsage() override = 0;

  // Draws sourceRect of source (source coordinates) into destRect of this frame with the blit
  // type; false when this frame holds no pixels or clipping leaves nothing.
  virtual bool Blit(CFrameInterface* source, const CRect& sourceRect, const CRect& destRect,
                    CBlitType* blitType) = 0;
  // The renderer's answer: whether it drew.
  virtual bool DrawRenderable(CRenderableObject* renderable) = 0;

  virtual void ClearRect(const CRect& rect) = 0;
  virtual void ClearAll() = 0;
  virtual void FillAll(const CColor& colour) = 0;
  virtual void FillBytes(uint8_t value) = 0;
  virtual void FillRect(const CRect& rect, const CColor& colour) = 0;

  virtual int32_t GetBitsPerPixel() { return FormatBitsPerPixel(GetFormat()); }
  virtual int32_t GetBytesPerPixel() { return FormatBytesPerPixel(GetFormat()); }
  // The pixel buffer (plane 0 of a run-length frame); null when the frame holds none.
  virtual uint8_t* GetPixels() = 0;
  // The buffer, after telling the frame that rect (pixel coordinates, as the kernels write it)
  // will be written; dirty-rectangle frames mark it.
  virtual uint8_t* GetPixelsForWrite(const CRect& rect) {
    (void)rect;
    return GetPixels();
  }
  virtual uint8_t* GetPlane1() { return nullptr; }
  virtual uint8_t* GetPlane2() { return nullptr; }
  virtual uint8_t* GetPlane3() { return nullptr; }
  virtual uint8_t* GetPlane4() { return nullptr; }
  virtual void GetBounds(CRect& rect);
  // The frame that holds the pixels; a proxy passes the question on to its source.
  virtual CFrameInterface* GetFrame() { return this; }
  virtual uint32_t GetFormat() = 0;
  virtual int32_t GetHeight() = 0;
  virtual int32_t GetPitch();
  virtual int32_t GetWidthShift() = 0;
  virtual int32_t GetHeightShift() = 0;
  virtual int32_t GetOffsetX() = 0;
  virtual int32_t GetOffsetY() = 0;
  virtual int32_t GetWidth() = 0;
  virtual const uint32_t* GetRowTable() = 0;
  virtual const uint32_t* GetPlane1RowTable() { return nullptr; }
  virtual const uint32_t* GetPlane2RowTable() { return nullptr; }
  virtual const uint32_t* GetPlane3RowTable() { return nullptr; }
  virtual const uint32_t* GetPlane4RowTable() { return nullptr; }
  // Bytes readable at the data of plane 0 to 4. The run-length decoders never read past it, so
  // a frame that answers 0 for a present plane draws nothing from it.
  virtual uint32_t GetPlaneDataSize(int32_t plane) {
    (void)plane;
    return 0;
  }

  virtual void DrawLineThin(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const CColor& colour) = 0;
  virtual void DrawLine(float x1, float y1, float x2, float y2, const CColor& colour, float width) = 0;
  // False, with transparent black, outside the frame or where nothing can be read.
  virtual bool GetPixel(int32_t x, int32_t y, CColor& colour) = 0;
  // The raw stored value; 0 is the colour key.
  virtual uint32_t GetPixelValue(int32_t x, int32_t y) = 0;
  virtual void SetPixel(int32_t x, int32_t y, const CColor& colour) = 0;
  virtual bool IsPixelSet(int32_t x, int32_t y) = 0;
  virtual void FillRectBlended(const CRect& rect, const CColor& colour) = 0;
  virtual CPalette* GetAttachedPalette() { return nullptr; }
  virtual bool HasAttachedPalette() { return false; }
  // The level a picture copied here is shown at (the screen: its brightness times its fade);
  // false for a frame that shows nothing by itself.
  virtual bool GetOutputLevel(float& level) {
    (void)level;
    return false;
  }

  // Helpers on top of the operations above.
  bool BlitAt(CFrameInterface* source, int32_t x, int32_t y, CBlitType* blitType);
  bool BlitAtClipped(CFrameInterface* source, int32_t x, int32_t y, const CRect& clipRect,
                     CBlitType* blitType);
  bool BlitRectAt(CFrameInterface* source, const CRect& sourceRect, int32_t x, int32_t y,
                  CBlitType* blitType);
  void FillRectCoords(int32_t left, int32_t top, int32_t right, int32_t bottom, const CColor& colour);
  void FillRectBlendedCoords(int32_t left, int32_t top, int32_t right, int32_t bottom, const CColor& colour);
  void ClearRectCoords(int32_t left, int32_t top, int32_t right, int32_t bottom);
  void DrawRectOutline(const CRect& rect, const CColor& colour);
  void DrawRectOutlineCoords(int32_t left, int32_t top, int32_t right, int32_t bottom, const CColor& colour);
  void DrawBevelRect(const CRect& rect, const CColor& lightColour, const CColor& darkColour);
  int32_t GetRight() { return GetWidth() + GetOffsetX(); }
  int32_t GetHotSpotX() { return -GetOffsetX(); }
  int32_t GetBytesPerPixelOrOne();
  bool IsPowerOfTwoSized();
  void FillRectGradientVertical(const CRect& rect, const CColor& topColour, const CColor& bottomColour);
  void FillRectGradientHorizontal(const CRect& rect, const CColor& leftColour, const CColor& rightColour);
  // The outline of source placed at (x, y) plus its offset; for a run-length source the outline
  // of its covered area.
  void DrawFrameOutline(CFrameInterface* source, int32_t x, int32_t y, const CColor& colour);
};

// Everything that draws itself into a frame with a colour, a position and flags.
class CRenderableObject : public CObject {
  DECLARE_CLASS_INFO(CRenderableObject, CObject)

 public:
  enum : uint32_t {
    kFlagAdditive = 1,  // the transform blit adds instead of blending
    kFlagMirrorX = 4,
    kFlagMirrorY = 8,
  };

  CRenderableObject() = default;
  ~CRenderableObject() override = default;

  // True when it drew (or tried to), false when there was nothing to draw.
  virtual bool Render(CFrameInterface* frame) = 0;
  // Renders into a 1 x 1 frame over (x, y) and answers whether the pixel changed; the pixel read
  // back goes to colour when one is given.
  virtual bool HitTest(int32_t x, int32_t y, CColor* colour);

  uint32_t m_Flags = 0;
  CColor m_Colour = ColorWhite;  // tint; its alpha is the opacity
  float m_X = 0.0f;
  float m_Y = 0.0f;
  uint8_t m_Visible = 1;
  uint8_t m_Clipped = 0;
  CRect m_ClipRect{0, 0, 0, 0};  // read only while m_Clipped is 1
  // Set by a frame around one draw: no pixel outside it is written, while the shape, its spans
  // and its drawn bounds are worked out as without it, so the pixels inside come out as an
  // unlimited draw gives them. Frame coordinates; read only while m_PixelClipped is 1.
  uint8_t m_PixelClipped = 0;
  CRect m_PixelClipRect{0, 0, 0, 0};
};
