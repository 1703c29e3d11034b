// Speed changes: stages that slow the game down or speed it up for a while. Over each stage
// the game's multiplier and the one for exempt objects slide in a straight line from the
// stage's own value to the next stage's (1.0 after the last). The game root keeps the current
// one and scales every time step by it.
#pragma once

#include <cstdint>

#include "object/Object.h"
#include "script/Script.h"

class CSpeedChangeCheckPoint : public CObject {
  DECLARE_CLASS_INFO(CSpeedChangeCheckPoint, CObject)
 public:
  CSpeedChangeCheckPoint();
  ~CSpeedChangeCheckPoint() override;

  float m_fTime = 1.0f;
  float m_fGeneralMultiplier = 0.5f;
  float m_fExemptMultiplier = 1.0f;
  CStatement* m_pOnStageEnter = nullptr;  // owned

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CSpeedChange : public CObject {
  DECLARE_CLASS_INFO(CSpeedChange, CObject)
 public:
  CSpeedChange();
  ~CSpeedChange() override;

  // Copies of the source's stages, its exempt flag, and inactive.
  void Assign(CSpeedChange& source);
  void Start();
  bool IsActive() const { return m_Current >= 0; }
  bool IsMovingObjectsExempt() const { return m_bMovingObjectsExempt != 0; }
  void Update(float seconds);
  void GotoCheckPoint(uint32_t index);
  float GetGeneralMultiplier() const;
  // Applied on top of the general step, gives exempt objects their own speed.
  float GetExemptMultiplier() const;

  uint32_t GetCheckPointCount() const { return m_CheckPoints.m_Count; }
  CSpeedChangeCheckPoint* GetCheckPoint(uint32_t index) const { return m_CheckPoints.GetAt(index); }
  // Takes ownership.
  void AddCheckPoint(CSpeedChangeCheckPoint* checkPoint);
  void DeleteCheckPoints();
  int32_t GetCurrent() const { return m_Current; }
  float GetTime() const { return m_fTime; }

  TOwnedArray<CSpeedChangeCheckPoint> m_CheckPoints;
  int32_t m_Current = -1;
  float m_fTime = 0.0f;
  uint8_t m_bMovingObjectsExempt = 1;

 private:
  static void RegisterProperties(ClassInfo* info);
  float Blend(float CSpeedChangeCheckPoint::*value) const;
};

class CStatementSetCurrentSpeedChange : public CStatement {
  DECLARE_CLASS_INFO(CStatementSetCurrentSpeedChange, CStatement)
 public:
  CStatementSetCurrentSpeedChange();
  ~CStatementSetCurrentSpeedChange() override;
  void Execute(ScriptExecutionContext& context) override;

  CSpeedChange m_SpeedChange;

 private:
  static void RegisterProperties(ClassInfo* info);
};

// The game's current speed change: the game root's own once it installs its source, else one
// kept here.
using SpeedChangeSource = CSpeedChange* (*)();
void SetCurrentSpeedChangeSource(SpeedChangeSource source);
CSpeedChange& GetCurrentSpeedChange();
// The game root's SetSpeedChange: the current one becomes a copy of the source, started.
void SetCurrentSpeedChange(CSpeedChange& source);
// The game root's time step: the speed change advanced by the unscaled step, then the step
// times its general multiplier (unchanged while it is inactive).
float ScaleTimeStep(CSpeedChange& change, float seconds);
// What the props and waits below read: its multipliers and flags, copied into the script
// folder's game-root state.
void PublishSpeedChange(const CSpeedChange& change);
