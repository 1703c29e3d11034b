// The parts of A that differ from the board background light up as a soft glow, the glow turns
// into B's glow, and that fades into B. The two glow images are prepared a piece per frame
// (intensity, a blur along rows, one along columns, colouring) while nothing is drawn; the
// fades then run on the elapsed time, each with its own easing.
#pragma once

#include <cstdint>

#include "blit/Color.h"
#include "frame/Frame.h"
#include "object/ResourceList.h"
#include "playfield/ABTransition.h"

class CABGlowTransitionStyleSheet : public CObject {
  DECLARE_CLASS_INFO(CABGlowTransitionStyleSheet, CObject)
 public:
  enum { kLinear = 0, kBendIn = 1, kBendOut = 2, kSine = 3 };
  CABGlowTransitionStyleSheet() {
    ConstructOwnProperties();
    m_InnerGlowColour = CColor::CColorRGBA(255, 255, 240, 255);
    m_OuterGlowColour = CColor::CColorRGBA(255, 200, 32, 255);
  }
  ~CABGlowTransitionStyleSheet() override { DestructOwnProperties(); }

  float m_fTimeToFadeToGlowA = 0.7f;
  uint32_t m_WayToFadeToGlowA = 0;
  float m_fTimeToFadeToGlowB = 1.0f;
  uint32_t m_WayToFadeToGlowB = 0;
  float m_fTimeToFadeToB = 0.7f;
  uint32_t m_WayToFadeToB = 0;
  uint32_t m_BoardDiffForFullGlow = 24;
  uint32_t m_TransitionsDiffForFullGlow = 48;
  uint32_t m_BoardDiffToUseInbetween = 48;
  uint32_t m_FilterKernelSize = 16;
  CColor m_InnerGlowColour = CColor::CColorRGBA(255, 255, 240, 255);
  CColor m_OuterGlowColour = CColor::CColorRGBA(255, 200, 32, 255);

 private:
  static void RegisterProperties(ClassInfo* info);
};

CResourceList<CABGlowTransitionStyleSheet>& GetGlowStyleSheetList();

class CABGlowTransition : public CABTransition {
  DECLARE_CLASS_INFO(CABGlowTransition, CABTransition)
 public:
  CABGlowTransition() { ConstructOwnProperties(); }
  ~CABGlowTransition() override { DestructOwnProperties(); }
  void Update(float seconds) override;
  bool IsFinished() override { return m_Stage == 8; }
  void Draw(CFrameInterface* target) override;
  void Begin() override;

  CABGlowTransitionStyleSheet* GetStyleSheet();
  // Both glow frames start as the board background of the game manager's level prop, from
  // their top left (black without a level prop).
  void PrepareGlowFrames();
  void ComputeGlowIntensity(CFrame* glow, CFrameInterface* source, CFrameInterface* other);
  static void BlurAlphaRows(CFrame* frame, uint32_t kernelSize);
  static void BlurAlphaColumns(CFrame* frame, uint32_t kernelSize);
  void ColorizeGlowFrame(CFrame* glow, CFrameInterface* source, CFrameInterface* other);
  float Ease(float time, uint32_t way) const;

  int32_t GetStage() const { return m_Stage; }
  CFrame& GetGlowFrameA() { return m_GlowA; }
  CFrame& GetGlowFrameB() { return m_GlowB; }

  uint32_t m_StyleSheet = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
  void DoStageWork();

  uint8_t m_bSecondPass = 0;
  uint8_t m_bWorkDone = 0;
  CFrame m_GlowA;
  CFrame m_GlowB;
  float m_fElapsed = 0.0f;
  int32_t m_Stage = 0;
};
