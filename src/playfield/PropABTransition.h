// A screen transition played over a rectangle of the playfield between two snapshots of what
// the playfield drew: markers on the layers take frame A and frame B and remove themselves; the
// prop then runs and draws the transition, waiting for a trigger, reversing and looping.
#pragma once

#include <cstdint>

#include "core/DString.h"
#include "frame/Frame.h"
#include "object/PairProperty.h"
#include "script/Prop.h"
#include "script/Script.h"

class CABTransition;

class CPropABTransition : public CProp {
  DECLARE_CLASS_INFO(CPropABTransition, CProp)
 public:
  CPropABTransition();
  ~CPropABTransition() override;

  void StartScript() override;
  void Update(float seconds) override;
  void Draw() override;
  void DrawEditorIcon() override;

  // 0 snapshots A (and the result shows A), 1 snapshots B.
  void CaptureFrame(uint32_t which);
  void BeginOnce();
  void StartNextRun();
  // Lets the transition run; it begins once both snapshots exist.
  void Trigger() { m_bRunning = 1; }
  bool IsRunning() const { return m_bRunning != 0; }
  bool HasBegun() const { return m_bBegun != 0; }
  bool LastRunForward() const { return m_bLastRunForward != 0; }
  CFrame& GetFrameA() { return m_FrameA; }
  CFrame& GetFrameB() { return m_FrameB; }
  CFrame& GetResultFrame() { return m_Result; }

  CABTransition* m_pTransition = nullptr;
  CIntPair m_UpperLeft{0, 0};
  CIntPair m_LowerRight{400, 300};
  uint8_t m_bWaitForTrigger = 0;
  uint8_t m_bReverse = 0;
  float m_fTimeBetweenReverse = 0.0f;
  uint8_t m_bLoop = 0;
  float m_fTimeBetweenLoops = 0.0f;

 private:
  static void RegisterProperties(ClassInfo* info);
  bool HasBothSnapshots() { return m_FrameA.GetWidth() > 0 && m_FrameB.GetWidth() > 0; }

  CFrame m_FrameA;
  CFrame m_FrameB;
  CFrame m_Result;
  uint8_t m_bBegun = 0;
  uint8_t m_bRunning = 0;
  float m_fSecondsSinceFinished = 0.0f;
  uint8_t m_bLastRunForward = 1;
};

class CPropABTransitionMarker : public CProp {
  DECLARE_CLASS_INFO(CPropABTransitionMarker, CProp)
 public:
  CPropABTransitionMarker() { ConstructOwnProperties(); }
  ~CPropABTransitionMarker() override { DestructOwnProperties(); }
  void Update(float) override {}
  void Draw() override;
  void DrawEditorIcon() override;

  DString m_TransitionPropName;
  uint32_t m_WhichFrame = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CStatementTriggerABTransition : public CStatement {
  DECLARE_CLASS_INFO(CStatementTriggerABTransition, CStatement)
 public:
  CStatementTriggerABTransition() { ConstructOwnProperties(); }
  ~CStatementTriggerABTransition() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;
  DString m_PropName;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CStatementHideLayer : public CStatement {
  DECLARE_CLASS_INFO(CStatementHideLayer, CStatement)
 public:
  CStatementHideLayer() { ConstructOwnProperties(); }
  ~CStatementHideLayer() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;
  DString m_LayerName;

 private:
  static void RegisterProperties(ClassInfo* info);
};
