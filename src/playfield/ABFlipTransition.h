// The screen turned over like a board spinning about its vertical centre line: A narrows as it
// turns away, a lit edge strip shows the board's thickness, B widens on the far side. The turn
// accelerates uniformly from rest; faces and edge are shaded by one directional light.
#pragma once

#include <cstdint>

#include "blit/Color.h"
#include "playfield/ABTransition.h"

class CABFlipTransition : public CABTransition {
  DECLARE_CLASS_INFO(CABFlipTransition, CABTransition)
 public:
  // Colours are set again after the fields are built.
  CABFlipTransition() {
    ConstructOwnProperties();
    m_UnderlayColour = CColor::CColorRGBA(8, 4, 0, 255);
  }
  ~CABFlipTransition() override { DestructOwnProperties(); }
  void Update(float seconds) override;
  bool IsFinished() override { return m_bFinished; }
  void Draw(CFrameInterface* target) override;
  void Begin() override;

  // Radians, held at pi once reached.
  float GetAngle() const;
  // Of a unit normal under the light, 0 to 1.
  float GetBrightness(float nx, float ny) const;

  float m_fRotationAcceleration = 0.5235988f;  // radians/s/s
  int32_t m_EdgeSequence = 0;
  CColor m_UnderlayColour = CColor::CColorRGBA(8, 4, 0, 255);
  float m_fLightAngle = -0.1745329f;  // radians
  float m_fAmbientLight = 0.2f;
  float m_fElapsed = 0.0f;
  bool m_bFinished = false;
  int32_t m_StartSound = 0;
  int32_t m_FinishSound = 0;
  bool m_bFinishSoundPlayed = false;

 private:
  static void RegisterProperties(ClassInfo* info);
};
