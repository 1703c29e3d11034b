// Objects hung on a frame on demand that cache something derived from its pixels: halved
// copies for drawing it scaled down (mip levels), its largest alpha value, and a dark,
// half-opaque shadow copy. Each sits in a dynamic object-pointer property of CFrameInterface
// that owns it, so it dies with its frame; none is ever written to a file.
//
// Only plain 24- and 32-bit frames are halved and only plain 32- and 24-bit frames get a
// shadow: frames of other depths (or run-length frames) get no levels (every level is the base
// frame) and no shadow frame (the property reports its source), so nothing ever draws a frame
// without pixels in their place.
#pragma once

#include <cstdint>

#include "object/Object.h"

class CFrame;
class CFrameInterface;
class CObjectPointerProperty;

class CMipMapFrameProperty : public CObject {
  DECLARE_CLASS_INFO(CMipMapFrameProperty, CObject)

 public:
  static constexpr int32_t kLevelCount = 12;

  CMipMapFrameProperty();
  ~CMipMapFrameProperty() override;

  // Level 0 is half the base, each further level half the one before; a level that cannot be
  // halved is the frame before it. Every distinct frame (the base included) is then cropped to
  // its content.
  void BuildMipLevels(CFrame* base);
  // The frame to draw for the scales, which are changed in place to apply to that frame. The
  // scales are compared by size, so a negative (mirroring) scale picks like a positive one.
  CFrame* SelectMipLevel(float& scaleX, float& scaleY);

  CFrame* GetBaseFrame() const { return m_pBase; }
  void SetBaseFrame(CFrame* base) { m_pBase = base; }
  CFrame* GetLevel(int32_t index) const {
    return index >= 0 && index < kLevelCount ? m_pLevels[index] : nullptr;
  }

  static CObjectPointerProperty* GetFrameProperty();
  // Objects alive in the process.
  static int32_t GetLiveCount();

 private:
  void FreeLevels();

  CFrame* m_pBase = nullptr;  // not owned
  CFrame* m_pLevels[kLevelCount] = {};
};

class CMaxAlphaFrameProperty : public CObject {
  DECLARE_CLASS_INFO(CMaxAlphaFrameProperty, CObject)

 public:
  CMaxAlphaFrameProperty();
  ~CMaxAlphaFrameProperty() override;

  // The largest alpha of a 32-bit frame (plain or run-length, read from its runs); 255 for
  // every other depth; 0 for a 32-bit frame without pixels.
  void ComputeMaxAlpha(CFrameInterface* frame);
  uint32_t GetMaxAlpha() const { return m_MaxAlpha; }

  static CObjectPointerProperty* GetFrameProperty();

 private:
  uint32_t m_MaxAlpha = 255;
};

class CWithShadowFrameProperty : public CObject {
  DECLARE_CLASS_INFO(CWithShadowFrameProperty, CObject)

 public:
  CWithShadowFrameProperty();
  ~CWithShadowFrameProperty() override;

  // A new shadow of source replaces the old one; without one (a depth that has no shadow) the
  // shadow frame stays null.
  void RebuildShadow(CFrame* source);
  CFrame* GetSourceFrame() const { return m_pSource; }
  void SetSourceFrame(CFrame* source) { m_pSource = source; }
  CFrame* GetShadowFrame() const { return m_pShadow; }
  // The shadow, or the source when it has none.
  CFrame* GetFrameToDraw() const { return m_pShadow ? m_pShadow : m_pSource; }

  static CObjectPointerProperty* GetFrameProperty();
  // Deletes the frame's shadow object, when it has one.
  static void RemoveFrom(CFrameInterface* frame);

 private:
  CFrame* m_pSource = nullptr;  // not owned
  CFrame* m_pShadow = nullptr;  // owned
};

// Each attaches and builds its object on the first request for a frame; null for no frame
// and when the slot holds an object of another class.
CMipMapFrameProperty* GetMipMapProperty(CFrame* frame);
CMaxAlphaFrameProperty* GetMaxAlphaProperty(CFrameInterface* frame);
CWithShadowFrameProperty* GetShadowProperty(CFrame* frame);

// destination becomes source at half its width and height, each channel of a 2 x 2 block
// averaged with rounding, its offset halved toward zero. False, destination untouched, for a
// source that is 1 x 1, has an odd or zero side, or is not a plain 24- or 32-bit frame.
bool HalveFrame(CFrame* destination, CFrame* source);
// destination becomes a dark, half-opaque 32-bit copy of a plain 32-bit source (a 24-bit source
// gives a copy of its pixels), at the source's offset. False, destination untouched, for other
// depths and run-length frames.
bool BuildShadowFrame(CFrame* destination, CFrame* source);
