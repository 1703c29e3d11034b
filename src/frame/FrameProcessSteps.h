// The processing chain's pixel steps (FrameProcessStep.h has the chain). Steps that need 32-bit
// pixels answer false for any other frame and leave it untouched.
#pragma once

#include <cstdint>

#include "frame/FrameProcessStep.h"

// Moves the hot spot to the middle of the loaded image: the offsets lose half its size.
class CCentreHotSpotStep : public CFrameProcessStep {
 public:
  CCentreHotSpotStep() : CFrameProcessStep(kFrameStepCentreHotSpot) {}
  CFrameProcessStep* Clone() const override;
  bool Apply(CFrame* frame, const CRect& rect) override;
};

// 32 bits: alphas below the threshold become 0, colours kept.
class CAlphaFloorStep : public CFrameProcessStep {
 public:
  explicit CAlphaFloorStep(uint32_t threshold)
      : CFrameProcessStep(kFrameStepAlphaFloor), m_Threshold(threshold) {}
  CFrameProcessStep* Clone() const override;
  bool Apply(CFrame* frame, const CRect& rect) override;
  uint32_t GetThreshold() const { return m_Threshold; }

 private:
  uint32_t m_Threshold;
};

// Images drawn on black for an additive look: the brightest channel becomes the alpha. For an
// 8-bit target, near-black pixels become transparent instead.
class CBrightnessToAlphaStep : public CFrameProcessStep {
 public:
  CBrightnessToAlphaStep() : CFrameProcessStep(kFrameStepBrightnessToAlpha) {}
  CFrameProcessStep* Clone() const override;
  bool Apply(CFrame* frame, const CRect& rect) override;
};

// 32 bits: pixels whose brightest channel is below the threshold become 0.
class CDarkCutStep : public CFrameProcessStep {
 public:
  explicit CDarkCutStep(uint32_t threshold) : CFrameProcessStep(kFrameStepDarkCut), m_Threshold(threshold) {}
  CFrameProcessStep* Clone() const override;
  bool Apply(CFrame* frame, const CRect& rect) override;
  uint32_t GetThreshold() const { return m_Threshold; }

 private:
  uint32_t m_Threshold;
};

// Cuts the frame to its content and moves the offsets so that the kept pixels stay where they
// were; a frame with nothing visible loses its storage.
class CCropToContentStep : public CFrameProcessStep {
 public:
  CCropToContentStep() : CFrameProcessStep(kFrameStepCropToContent) {}
  CFrameProcessStep* Clone() const override;
  bool Apply(CFrame* frame, const CRect& rect) override;
};

// 32 bits: undoes colour that was multiplied by alpha (blended with black) in translucent
// pixels, as far as 8-bit channels allow.
class CRemoveBlackBlendingStep : public CFrameProcessStep {
 public:
  CRemoveBlackBlendingStep() : CFrameProcessStep(kFrameStepRemoveBlackBlending) {}
  CFrameProcessStep* Clone() const override;
  bool Apply(CFrame* frame, const CRect& rect) override;
};

// Gives the frame a palette of its own, quantised from its colours into entries 1 to 254.
class CPaletteFromColoursStep : public CFrameProcessStep {
 public:
  CPaletteFromColoursStep() : CFrameProcessStep(kFrameStepPaletteFromColours) {}
  CFrameProcessStep* Clone() const override;
  bool Apply(CFrame* frame, const CRect& rect) override;
};

// frame becomes a 32-bit copy of itself (same size and offsets), drawn through "Normal"; false,
// leaving it alone, when it has no pixels or is in run-length form.
bool MakeFrame32(CFrame& frame);

// Row y of a plain frame's pixels; null for a frame in run-length form or without pixels, and
// for a row that its buffer does not hold whole.
uint8_t* PlainFrameRow(CFrame& frame, int32_t y);
// Whether every row of the frame is there: a plain frame of that depth with all its pixels.
bool IsPlainFrameOfDepth(CFrame& frame, int32_t bits);
