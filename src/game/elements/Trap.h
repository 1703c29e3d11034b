// The trap over the conveyor: a platform that sinks as the belt fills, a countdown with three
// warnings and a fire once the belt is full, and the eyes that open as the platform sinks.
// What each step does is data: a statement per step.
#pragma once

#include <cstdint>

#include "core/DString.h"
#include "object/PairProperty.h"
#include "script/Prop.h"
#include "script/Script.h"

class CSound;
class CPropTazelShapeConveyor;

class CPropTazelTrap : public CProp {
  DECLARE_CLASS_INFO(CPropTazelTrap, CProp)
 public:
  enum : uint32_t { FIRED_BEGIN = 0, FIRED_END, FIRED_FIRST, FIRED_SECOND, FIRED_FINAL, FIRED_COUNT };

  CPropTazelTrap();
  ~CPropTazelTrap() override;

  void Update(float seconds) override;
  void OnLayoutUncovered() override;
  void OnLayoutCovered() override;
  void Draw() override;
  void DrawEditorIcon() override;
  virtual void UpdateCountdown(float seconds);

  // Enabled only while the board is still.
  void SetEnabled(bool enabled);
  bool IsEnabled() const { return m_bEnabled != 0; }
  void Reset();
  void StopLoopingSounds();
  // Clicks on the belt and the obelisk are ignored from here on.
  bool HasFireBegun() const { return m_bFired[FIRED_BEGIN] != 0; }
  bool HasFired(uint32_t step) const { return step < FIRED_COUNT && m_bFired[step] != 0; }
  // 0 with the platform at the top .. 1 fully down, following the belt's fullness.
  float GetPlatformLevel() const { return m_fPlatformLevel; }
  // Seconds counted towards firing; 0 while not counting.
  float GetCountdown() const { return m_fCountdown; }
  bool IsDownLoopPlaying() const { return m_pDownLoop != nullptr; }
  bool IsUpLoopPlaying() const { return m_pUpLoop != nullptr; }

  DString m_ConveyorName;
  int32_t m_BaseSequence = 0;
  int32_t m_PlatformSequence = 0;
  int32_t m_DialSequence = 0;
  CFloatPair m_BaseOffset{0.0f, 0.0f};
  CFloatPair m_PlatformStartOffset{0.0f, 0.0f};
  CFloatPair m_PlatformEndOffset{0.0f, 0.0f};
  CFloatPair m_DialOffset{0.0f, 0.0f};
  float m_fDialStartAngle = 0.0f;
  float m_fDialEndAngle = 90.0f;
  float m_fFirstWarningDelay = 0.1f;
  float m_fSecondWarningDelay = 1.5f;
  float m_fFinalWarningDelay = 3.0f;
  float m_fBeginFireDelay = 6.0f;
  float m_fEndFireDelay = 10.0f;
  // Owned.
  CStatement* m_pFirstWarningEvent = nullptr;
  CStatement* m_pSecondWarningEvent = nullptr;
  CStatement* m_pFinalWarningEvent = nullptr;
  CStatement* m_pBeginFireEvent = nullptr;
  CStatement* m_pEndFireEvent = nullptr;
  int32_t m_PlatformDownBeginSound = 0;
  int32_t m_PlatformDownLoop = 0;
  int32_t m_PlatformDownEndSound = 0;
  int32_t m_PlatformUpBeginSound = 0;
  int32_t m_PlatformUpLoop = 0;
  int32_t m_PlatformUpEndSound = 0;
  float m_fPlatformDownRate = 20.0f;
  float m_fPlatformUpRate = 20.0f;

 private:
  static void RegisterProperties(ClassInfo* info);
  void DrawTrap();
  void StartLoop(bool up);
  void StopLoop(bool up);
  void RunStep(CStatement* statement, bool begin);

  // The visible belt named "Conveyor Name": the platform sinks with its fullness and covers
  // its end.
  CPropTazelShapeConveyor* m_pConveyor = nullptr;
  float m_fPlatformLevel = 0.0f;
  float m_fTargetLevel = 0.0f;
  float m_fCountdown = 0.0f;
  float m_fSettleTime = 0.0f;
  uint8_t m_bFired[FIRED_COUNT] = {};
  CSound* m_pUpLoop = nullptr;    // owned
  CSound* m_pDownLoop = nullptr;  // owned
  uint8_t m_bEnabled = 0;
};

class CPropTazelTrapEyes : public CProp {
  DECLARE_CLASS_INFO(CPropTazelTrapEyes, CProp)
 public:
  CPropTazelTrapEyes();
  ~CPropTazelTrapEyes() override;
  void Update(float seconds) override;
  void Draw() override;

  int32_t GetShownFrame() const { return m_Frame; }

  int32_t m_OpeningEyesSequence = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
  int32_t m_Frame = -1;
  float m_fClock = 0.0f;
};

class CStatementResetTrap : public CStatement {
  DECLARE_CLASS_INFO(CStatementResetTrap, CStatement)
 public:
  CStatementResetTrap();
  ~CStatementResetTrap() override;
  void Execute(ScriptExecutionContext& context) override;
};

class CStatementStopTrapLoopingSounds : public CStatement {
  DECLARE_CLASS_INFO(CStatementStopTrapLoopingSounds, CStatement)
 public:
  CStatementStopTrapLoopingSounds();
  ~CStatementStopTrapLoopingSounds() override;
  void Execute(ScriptExecutionContext& context) override;
};

// The game manager's cached trap; null without one.
CPropTazelTrap* GetGameTrap();
