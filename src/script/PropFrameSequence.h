// A sequence of the global sequence list shown at the prop's position, rotated, scaled and
// tinted, played at the sequence's own rate; a condition may switch to an alternate sequence.
// The decal always shows its sequence's last frame.
#pragma once

#include <cstdint>

#include "blit/Color.h"
#include "core/DString.h"
#include "script/Prop.h"

class CExpression;
class CFrame;

class CPropFrameSequence : public CProp {
  DECLARE_CLASS_INFO(CPropFrameSequence, CProp)
 public:
  CPropFrameSequence();
  ~CPropFrameSequence() override;

  void Update(float seconds) override;
  void Draw() override;
  bool HitTestPoint(const CIntPair& point) override;
  void RotateBy(float degrees) override { m_fInitialAngle += degrees; }
  float GetScale() override { return m_fInitialScale; }
  void ScaleBy(float delta) override { m_fInitialScale += delta; }
  bool IsRecordedForGhost() override { return m_bRecordForGhost != 0; }

  int32_t GetCurrentSequence();
  float GetFramePosition() const { return m_fFramePosition; }
  void SetFramePosition(float position) { m_fFramePosition = position; }
  // Green when the prop sits on whole pixels (scale 1, a right angle, whole coordinates), else red.
  CColor GetPulseTint(int32_t alpha);

  uint32_t m_FrameSequence = 0;
  CColor m_Color;
  float m_fInitialAngle = 0.0f;
  float m_fInitialScale = 1.0f;
  CExpression* m_pUseAlternateIf = nullptr;
  uint32_t m_AlternateSequence = 0;
  uint8_t m_bRecordForGhost = 0;
  uint8_t m_bShouldAnimate = 0;
  uint8_t m_bDeleteWhenDone = 0;

 protected:
  float m_fFramePosition = 0.0f;
  // The drawing rule for sequence 0: only for designers.
  static bool ShowsSequenceZero();

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CPropDecal : public CPropFrameSequence {
  DECLARE_CLASS_INFO(CPropDecal, CPropFrameSequence)
 public:
  CPropDecal();
  ~CPropDecal() override;
  void Update(float seconds) override;
  void DrawEditorIcon() override;
};

// A one-shot animation at the source prop's position in the named layer of the top layout; the
// prop removes itself when its animation ends. Nothing when the layout has no such layer.
void SpawnFrameSequenceProp(CProp* source, const DString& layerName, int32_t sequenceIndex);

// Whether the point lands on a pixel of the frame drawn at (x, y) with the angle (degrees) and
// scale: the point is mapped back into the frame and hits a pixel whose alpha is not zero.
bool FrameHitAt(CFrame* frame, float x, float y, float angle, float scale, const CIntPair& point);
