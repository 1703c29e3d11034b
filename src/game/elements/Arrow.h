// The trap arrow: it waits at the side of the screen, peeks in and jiggles while the trap
// counts down (more often the fuller the belt), shoots across and sticks when the trap fires,
// and goes back to waiting once the trap's platform is at the top again. Arrows act and draw
// only while the current play mode shows trap arrows.
//
// The trap is the game manager's (its countdown, firing flag and platform level); without one
// the arrow reads a trap at rest, so it waits and shows its idle look.
#pragma once

#include <cstdint>

#include "core/MathTables.h"
#include "script/Prop.h"

class CPropTazelArrow : public CProp {
  DECLARE_CLASS_INFO(CPropTazelArrow, CProp)
 public:
  enum EState : int32_t { STATE_WAITING = 0, STATE_ENGAGED = 1, STATE_SHOOTING = 2, STATE_STUCK = 3 };
  enum ESide : uint32_t { FROM_LEFT = 0, FROM_RIGHT = 1 };

  CPropTazelArrow();
  ~CPropTazelArrow() override;

  void Update(float seconds) override;
  void Draw() override;

  // The point jiggled about the rest position, on the axes asked for.
  FPoint ApplyJiggle(const FPoint& point, bool random, bool x, bool y);
  void ResetJiggle();

  int32_t GetState() const { return m_State; }
  float GetDrawAngle() const { return m_fAngle; }
  float GetStickDistance() const { return m_fStickDistance; }
  float GetDistanceFlown() const { return m_fDistanceFlown; }
  bool IsJiggling() const { return m_bJiggling != 0; }
  // The sequence drawn in the current state; 0 for none.
  int32_t GetStateSequence() const;

  // Sequence-list items; 0 is none.
  int32_t m_IdleSequence = 0;
  int32_t m_DrawnSequence = 0;
  int32_t m_ShotSequence = 0;
  int32_t m_StuckSequence = 0;
  int32_t m_StuckEffectSequence = 0;
  float m_fScaleFactor = 1.0f;
  float m_fTimePressedToEngage = 0.25f;  // trap countdown seconds
  float m_fTimeToEngage = 1.0f;          // seconds to peek in or out
  uint32_t m_Side = FROM_LEFT;
  uint32_t m_PeekPixels = 15;
  float m_fFlightSpeed = 800.0f;  // pixels per second
  float m_fDelayShot = 0.0f;      // seconds
  float m_fJiggleDuration = 0.5f;
  float m_fMaxTimeBetweenJiggles = 20.0f;  // seconds, with an empty belt
  int32_t m_JiggleSpread = 1;              // pixels
  // Audio-list items.
  int32_t m_DisengageSound = 0;
  int32_t m_EngageSound = 0;
  int32_t m_ShotSound = 0;
  int32_t m_StuckSound = 0;
  int32_t m_JiggleSound = 0;
  uint8_t m_bJiggleRandomly = 0;
  uint8_t m_bJiggleX = 1;
  uint8_t m_bJiggleY = 0;
  float m_fMinStickDistance = 200.0f;  // pixels
  float m_fMaxStickDistance = 500.0f;

 protected:
  virtual void PlayAudio(int32_t index);

 private:
  static void RegisterProperties(ClassInfo* info);
  void MoveTo(const FPoint& point);

  // Not stored.
  int32_t m_State = STATE_WAITING;
  float m_fAngle = 0.0f;  // degrees
  float m_fEngageTimer = 0.0f;
  float m_fShotDelayTimer = 0.0f;
  uint8_t m_bShotSoundPlayed = 0;
  FPoint m_Rest{0.0f, 0.0f};
  float m_fJigglePause = 0.0f;
  uint8_t m_bJiggling = 0;
  float m_fJiggleTimer = 0.0f;
  uint8_t m_bJiggleSoundPlayed = 0;
  uint8_t m_bJiggleToggle = 1;
  float m_fDistanceFlown = 0.0f;
  float m_fStickDistance = 0.0f;
};
