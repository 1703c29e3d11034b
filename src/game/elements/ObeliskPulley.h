// The little show that raises the obelisk from a script: a pulley fades in, a weight flies from
// where the success happened onto its rope, the success goes to the obelisk, the rope runs over
// the wheel while the tower rises and the weight swings, then it all fades away. A second
// success while a weight is still flying rides along with the first. Also the statements and
// the expression that act on the obelisk.
#pragma once

#include <cstdint>

#include "blit/Color.h"
#include "object/PairProperty.h"
#include "script/Prop.h"
#include "script/Script.h"

class CPropTazelObelisk;

class CPropTazelWeight : public CProp {
  DECLARE_CLASS_INFO(CPropTazelWeight, CProp)
 public:
  CPropTazelWeight();
  ~CPropTazelWeight() override;
  void Draw() override;

  int32_t m_Sequence = 0;
  float m_fScale = 1.0f;
  CFloatPair m_Offset{2.0f, -15.0f};
  float m_fRotation = 0.0f;  // degrees
  CColor m_Colour = ColorWhite;
  FPoint m_Pivot{0.0f, 0.0f};

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CPropTazelObeliskPulley : public CProp {
  DECLARE_CLASS_INFO(CPropTazelObeliskPulley, CProp)
 public:
  enum : int32_t {
    STATE_STARTING = 0,
    STATE_WEIGHT_TO_ROPE = 1,
    STATE_RAISING = 2,
    STATE_FADING = 3,
    STATE_HANDING_OVER = 4,
    STATE_WEIGHT_TO_OBELISK = 5,
  };

  CPropTazelObeliskPulley();
  ~CPropTazelObeliskPulley() override;
  void Update(float seconds) override;
  void Draw() override;

  int32_t GetState() const { return m_State; }
  float GetSuccessAmount() const { return m_fSuccess; }
  CPropTazelWeight* GetWeight() const { return m_pWeight; }
  const FPoint& GetWeightRopePoint() const { return m_RopePoint; }
  bool IsRopeShown() const { return m_bRopeShown; }

  int32_t m_BracketSequence = 0;
  int32_t m_WheelSequence = 0;
  int32_t m_RopeTexture = 0;
  int32_t m_RopeKnotSequence = 0;
  int32_t m_RaisingSound = 0;
  int32_t m_ClackSound = 0;
  int32_t m_FadingSound = 0;
  float m_fTimeToPlayClack = 0.5f;
  CPropTazelWeight* m_pWeightToClone = nullptr;  // owned
  float m_fSecondsToFadeIn = 1.0f;
  float m_fSecondsToFadeOut = 2.0f;
  float m_fScale = 1.0f;
  float m_fInitialRopeLength = 100.0f;
  float m_fWheelRadius = 25.0f;
  float m_fWeightFlyTime = 2.0f;
  float m_fMinimumSwingRate = 4.0f;
  float m_fRopeLengthSwingFactor = 0.005f;
  float m_fRopeSwingAngleDamper = 0.25f;
  float m_fObeliskRopeLengthOffset = 25.0f;

  // Set by the statement that clones the pulley.
  float m_fSuccess = 0.0f;
  uint32_t m_BonusShapes = 0;
  FPoint m_WeightStart{400.0f, 300.0f};

 private:
  static void RegisterProperties(ClassInfo* info);
  float RopeLength();
  float RemainingRise();
  void Deliver();
  void RopeStep(float seconds);
  void Remove();
  void SetAlphas(float alpha, bool pulley);

  CPropTazelObelisk* m_pObelisk = nullptr;
  CPropTazelWeight* m_pWeight = nullptr;  // owned
  int32_t m_State = STATE_STARTING;
  CColor m_Colour = CColor::CColorRGBA(255, 255, 255, 0);
  float m_fClackTimer = 0.0f;
  float m_fFadeTimer = 0.0f;
  float m_fFlightTimer = 0.0f;
  FPoint m_ObeliskEnd{800.0f, 600.0f};
  FPoint m_RopePoint{400.0f, 300.0f};
  float m_fSwingAngle = 0.0f;  // radians
  float m_fSwingPhase = 0.0f;  // radians
  float m_fWheelAngle = 0.0f;  // degrees
  bool m_bRopeShown = true;
};

class CStatementObeliskSuccess : public CStatement {
  DECLARE_CLASS_INFO(CStatementObeliskSuccess, CStatement)
 public:
  CStatementObeliskSuccess();
  ~CStatementObeliskSuccess() override;
  void Execute(ScriptExecutionContext& context) override;

  float m_fSuccessAmount = 1.0f;
  uint32_t m_BonusShapes = 0;
  CPropTazelObeliskPulley* m_pPulleyToClone = nullptr;  // owned
  uint8_t m_bAbsolute = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CStatementObeliskReset : public CStatement {
  DECLARE_CLASS_INFO(CStatementObeliskReset, CStatement)
 public:
  CStatementObeliskReset();
  ~CStatementObeliskReset() override;
  void Execute(ScriptExecutionContext& context) override;
};

class CStatementSetObeliskFallPause : public CStatement {
  DECLARE_CLASS_INFO(CStatementSetObeliskFallPause, CStatement)
 public:
  CStatementSetObeliskFallPause();
  ~CStatementSetObeliskFallPause() override;
  void Execute(ScriptExecutionContext& context) override;
  uint8_t m_bPause = 1;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CStatementSetObeliskGrowPause : public CStatement {
  DECLARE_CLASS_INFO(CStatementSetObeliskGrowPause, CStatement)
 public:
  CStatementSetObeliskGrowPause();
  ~CStatementSetObeliskGrowPause() override;
  void Execute(ScriptExecutionContext& context) override;
  uint8_t m_bPause = 1;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CExpressionGetObeliskPercent : public CExpression {
  DECLARE_CLASS_INFO(CExpressionGetObeliskPercent, CExpression)
 public:
  CExpressionGetObeliskPercent();
  ~CExpressionGetObeliskPercent() override;
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;
};
