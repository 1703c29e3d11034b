// The shape-hint eye: runs the shape-hint power-up (ramp up, full, decay), publishes the hint
// reach that goes with its strength (from the play mode's default set to its power-up set) and
// shows the strength as an eye that opens wider, ringed by a clock of ticks that count down
// the full period. Its timing lives in the level in progress, so a resumed level keeps it.
#pragma once

#include <cstdint>

#include "script/Prop.h"
#include "script/Script.h"

class CPropTazelShapeHintEye : public CProp {
  DECLARE_CLASS_INFO(CPropTazelShapeHintEye, CProp)
 public:
  enum : int32_t { STATE_NO_POWER_UP = 0, STATE_RAMP_UP = 1, STATE_FULL = 2, STATE_DECAY = 3 };

  CPropTazelShapeHintEye();
  ~CPropTazelShapeHintEye() override;
  void Update(float seconds) override;
  void Draw() override;

  void GiveHint(float rampUp, float full, float decay);
  void SetPulsing(bool on);
  bool IsPulsing() const { return m_bPulsing; }

  float GetMaxDistance() const { return m_fMaxDistance; }
  float GetDistancePerAngle() const { return m_fDistancePerAngle; }
  float GetMaxTrashDistance() const { return m_fMaxTrashDistance; }
  int32_t GetState();
  float GetTimeRemaining();
  // The eye frame and the lit ticks the next draw shows; -1 without an eye sequence.
  int32_t GetEyeFrame();
  uint32_t CountLitTicks();

  int32_t m_EyeSequence = 0;
  int32_t m_TickSequence = 0;
  int32_t m_TickGlowSequence = 0;
  float m_fTickRadius = 1.2f;
  CStatement* m_pBeginDecayStatement = nullptr;    // owned
  CStatement* m_pEndOfPowerUpStatement = nullptr;  // owned

 protected:
  // The level prop's board-busy flag, and the current level's "Forced Shape Hint Level" (0
  // without a level prop), unless a test answers instead.
  virtual bool IsBoardBusy();
  virtual float GetForcedHintLevel();

 private:
  static void RegisterProperties(ClassInfo* info);
  struct STimes;
  STimes Times();
  void RunEvent(CStatement* statement);
  float ShownStrength();
  bool IsTickLit(uint32_t tick, float strength);

  float m_fMaxDistance = 45.0f;
  float m_fDistancePerAngle = 0.25f;
  float m_fMaxTrashDistance = 125.0f;
  bool m_bPulsing = false;
  float m_fPulsePhase = 0.0f;
};

class CStatementGiveShapeHintingPowerup : public CStatement {
  DECLARE_CLASS_INFO(CStatementGiveShapeHintingPowerup, CStatement)
 public:
  CStatementGiveShapeHintingPowerup();
  ~CStatementGiveShapeHintingPowerup() override;
  void Execute(ScriptExecutionContext& context) override;
};

// The eye on the current playfield layout, else null.
CPropTazelShapeHintEye* FindShapeHintEye();
// The eye the hint code reads: the first visible one.
CPropTazelShapeHintEye* FindVisibleShapeHintEye();
