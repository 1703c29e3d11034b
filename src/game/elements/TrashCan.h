// The trash can takes a shape that fits nowhere: dropped on the can it is caught, and two
// mallets from the left and the right crunch it after a pause. The mallets then rebound and
// recharge before the can takes another shape. The can's state, the mallets' distance and the
// caught shape live in the level in progress, so a resumed level has them where they were.
#pragma once

#include <cstdint>

#include "core/MathTables.h"
#include "game/elements/ElementProgress.h"
#include "script/PolygonProps.h"
#include "script/Prop.h"
#include "script/Script.h"

class CPropTazelShape;
class CPropTazelTrashCan;

class CPropTazelMallet : public CProp {
  DECLARE_CLASS_INFO(CPropTazelMallet, CProp)
 public:
  enum : uint32_t { SIDE_LEFT = 0, SIDE_RIGHT = 1 };

  CPropTazelMallet();
  ~CPropTazelMallet() override;
  void Update(float seconds) override;
  void Draw() override;

  void Attach();
  void SetDistance(float distance);
  void StartJiggle() {
    m_bJiggling = 1;
    m_fJiggleClock = 0.0f;
  }
  void StopJiggle() {
    m_bJiggling = 0;
    m_fJiggleClock = 0.0f;
  }
  bool IsJiggling() const { return m_bJiggling != 0; }
  const FPoint& GetJiggleOffset() const { return m_JiggleOffset; }
  float GetDistance() const { return m_fDistance; }

  int32_t m_Sequence = 0;
  uint8_t m_bStartReady = 0;
  uint32_t m_Side = SIDE_LEFT;
  float m_fJiggleTime = 0.75f;
  int32_t m_JiggleSpread = 1;

 private:
  static void RegisterProperties(ClassInfo* info);
  CPropTazelTrashCan* m_pTrashCan = nullptr;
  FPoint m_Base{0.0f, 0.0f};
  FPoint m_JiggleOffset{0.0f, 0.0f};
  float m_fDistance = 0.0f;
  uint8_t m_bJiggling = 0;
  float m_fJiggleClock = 0.0f;
};

class CPropTazelTrashCan : public CPropPolygon {
  DECLARE_CLASS_INFO(CPropTazelTrashCan, CPropPolygon)
 public:
  CPropTazelTrashCan();
  ~CPropTazelTrashCan() override;
  void StartScript() override {}
  void HandleMessage(CMessage* message) override;
  void Update(float seconds) override;
  void Draw() override;

  void Reset();
  void SetEnabled(bool enabled);
  bool IsEnabled() const { return m_bEnabled != 0; }
  void StopMalletJiggles();
  void SetState(int32_t state);
  int32_t GetState() { return Progress().m_State; }
  void SetRetraction(float target, float time);
  bool MoveMallets(float seconds);
  // The level in progress's record, else the can's own.
  CTrashCanProgress& Progress();
  CPropTazelMallet* GetMallet(uint32_t side) const {
    return side == 0 ? m_pLeft : side == 1 ? m_pRight : nullptr;
  }

  CPropTazelMallet* m_pLeftTemplate = nullptr;   // owned
  CPropTazelMallet* m_pRightTemplate = nullptr;  // owned
  int32_t m_SquishSequence = 0;
  int32_t m_DropSound = 0;
  int32_t m_ChargedSound = 0;
  int32_t m_PauseSound = 0;
  int32_t m_ReleaseSound = 0;
  int32_t m_SquishSound = 0;
  int32_t m_ReboundSound = 0;
  uint8_t m_bStartReady = 0;
  float m_fReadyDistance = 160.0f;
  float m_fIdleDistance = 35.0f;
  float m_fDisabledDistance = 0.0f;
  float m_fChargeTime = 15.0f;
  float m_fPauseTime = 1.0f;
  float m_fCrunchTime = 0.2f;
  float m_fResetTime = 2.0f;
  float m_fRetractTime = 1.0f;
  float m_fReleaseTime = 1.0f;
  float m_fReboundTime = 0.25f;

 private:
  static void RegisterProperties(ClassInfo* info);
  void EachMallet(void (*action)(CPropTazelMallet*));

  CPropTazelMallet* m_pLeft = nullptr;   // owned clone
  CPropTazelMallet* m_pRight = nullptr;  // owned clone
  uint8_t m_bPauseSoundPlayed = 0;
  uint8_t m_bEnabled = 1;
};

class CStatementResetTrashCan : public CStatement {
  DECLARE_CLASS_INFO(CStatementResetTrashCan, CStatement)
 public:
  CStatementResetTrashCan();
  ~CStatementResetTrashCan() override;
  void Execute(ScriptExecutionContext& context) override;
};

class CStatementSetTrashCanEnabled : public CStatement {
  DECLARE_CLASS_INFO(CStatementSetTrashCanEnabled, CStatement)
 public:
  CStatementSetTrashCanEnabled();
  ~CStatementSetTrashCanEnabled() override;
  void Execute(ScriptExecutionContext& context) override;
  uint8_t m_bEnable = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
};

// The visible trash can's position, else (400, 300).
FPoint GetTrashCanPosition();
CPropTazelTrashCan* FindVisibleTrashCan();
// The game manager's trash can; null without one.
CPropTazelTrashCan* GetGameTrashCan();
