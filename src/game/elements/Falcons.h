// Falcons: the level earns them one light at a time at a perch; a player takes one on the mouse
// and clicks a shape on the belt or on the board, and the falcon flies in from the side,
// swoops on the shape and carries it off the screen. The stock, the lights and the light clock
// live in the level in progress, so a suspended game keeps them. Eggs that scripts award pop
// out at a prop, bounce down the side of the screen and become a falcon at the perch.
//
// Older data names the classes after beetles; those names load into these classes.
#pragma once

#include <cstdint>
#include <vector>

#include "object/PairProperty.h"
#include "object/PointerToBeNulled.h"
#include "script/Prop.h"
#include "script/Script.h"

class CPropTazelFalcon;
class CPropTazelFalconGenerator;
class CPropTazelShape;
class CPropTazelShapeConveyor;

class CPropTazelFalconPerch : public CProp {
  DECLARE_CLASS_INFO(CPropTazelFalconPerch, CProp)
 public:
  CPropTazelFalconPerch();
  ~CPropTazelFalconPerch() override;

  void Update(float seconds) override;
  void Draw() override;

  bool HasPendingLight() const { return m_PendingLight != 0; }
  void SetPendingLight(bool pending) { m_PendingLight = pending ? 1 : 0; }
  bool IsHovered() const { return m_bHovered != 0; }
  // The generator whose selection radius the hover test uses; else the visible one's.
  void SetOwner(CPropTazelFalconGenerator* owner) { m_pOwner = owner; }

  CFloatPair m_LightsPosition{0.0f, 0.0f};  // screen pixels
  CFloatPair m_FontOffset{0.0f, 0.0f};
  int32_t m_HoverSequence = 0;
  int32_t m_LightSequence = 0;
  int32_t m_GeneratedSequence = 0;
  int32_t m_CountFont = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
  int32_t m_PendingLight = 0;
  uint8_t m_bHovered = 0;
  CPropTazelFalconGenerator* m_pOwner = nullptr;
};

class CPropTazelFalcon : public CProp {
  DECLARE_CLASS_INFO(CPropTazelFalcon, CProp)
 public:
  enum : int32_t { STATE_LAUNCHED = 0, STATE_FLYING = 1, STATE_ATTACKING = 2, STATE_LEAVING = 3 };

  CPropTazelFalcon();
  ~CPropTazelFalcon() override;

  void Update(float seconds) override;
  void Draw() override;

  // Gives the shape up: the falcon leaves along its path.
  void ReleaseTarget();
  void SetTarget(CPropTazelShape* shape, CPropTazelShapeConveyor* conveyor, int32_t glyph);
  CPropTazelShape* GetTarget() const;
  int32_t GetState() const { return m_State; }
  bool IsCarrying() const { return m_bCarrying != 0; }
  float GetAngle() const { return m_fAngle; }
  // The path through P0 (t = 0), P1 (t = 0.5) and P2 (t = 1), carried on past t = 1.
  static FPoint CurvePoint(const FPoint& p0, const FPoint& p1, const FPoint& p2, float t);
  const FPoint& GetStartPoint() const { return m_P0; }

  int32_t m_IdleSequence = 0;
  int32_t m_WakeUpSequence = 0;
  int32_t m_FlightSequence = 0;
  int32_t m_AttackSequence = 0;
  float m_fScale = 1.0f;
  int32_t m_SmallEffect = 0;
  int32_t m_MediumEffect = 0;
  int32_t m_LargeEffect = 0;
  float m_fMaxFlightTime = 10.0f;  // seconds
  float m_fFlightTime = 5.0f;      // seconds
  float m_fFlapFrame = 9.0f;       // frames
  int32_t m_SpawnSound = 0;
  int32_t m_FlapSound = 0;
  int32_t m_AttackSound = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
  void Grab(CPropTazelShape* target);
  void AdvanceFlightFrame(float seconds, float distance, bool byDistance);
  void PlayFlapIfDue();

  int32_t m_State = STATE_LAUNCHED;
  int32_t m_TargetGlyph = -1;  // -1: not a placed shape
  CWeakObjectPointer m_Target;
  CPropTazelShapeConveyor* m_pTargetConveyor = nullptr;  // not owned
  uint8_t m_bCarrying = 0;  // the grabbed shape is the falcon's until it leaves the screen
  float m_fFlightClock = 0.0f;
  float m_fAngle = 0.0f;  // degrees
  float m_fAttackFrame = 0.0f;
  float m_fFlightFrame = 0.0f;
  float m_fWakeUpClock = 0.0f;
  float m_fAttackFraction = 0.0f;
  FPoint m_P0{0.0f, 0.0f};
  FPoint m_P1{0.0f, 0.0f};
  FPoint m_P2{0.0f, 0.0f};
  FPoint m_GrabOffset{0.0f, 0.0f};
  uint8_t m_bFlapSoundPlayed = 1;
};

class CPropTazelFalconGenerator : public CProp {
  DECLARE_CLASS_INFO(CPropTazelFalconGenerator, CProp)
 public:
  CPropTazelFalconGenerator();
  ~CPropTazelFalconGenerator() override;

  void StartScript() override;
  void HandleMessage(CMessage* message) override;
  void Update(float seconds) override;
  void Draw() override;
  void DrawEditorIcon() override;

  // Takes one falcon from the stock and sends it. False, with nothing launched or recorded,
  // when the stock is empty (two mice may both hold a falcon of a stock of one) or there is
  // no falcon to clone.
  bool SendFalconToConveyorShape(CPropTazelShapeConveyor* conveyor, CPropTazelShape* shape);
  bool SendFalconToBoardShape(uint32_t glyph, CPropTazelShape* shape);
  CPropTazelFalcon* FindFalconTargeting(CPropTazelShape* shape, CPropTazelFalcon* except = nullptr);
  void ResetLight();
  void AwardFalcons(int32_t count);
  void SetPaused(bool paused) { m_bPaused = paused ? 1 : 0; }
  bool IsPaused() const { return m_bPaused != 0; }
  CPropTazelFalconPerch* GetPerch() const { return m_pPerch; }
  uint32_t GetNumFlyingFalcons() const { return static_cast<uint32_t>(m_Falcons.size()); }
  CPropTazelFalcon* GetFlyingFalcon(uint32_t index) const {
    return index < m_Falcons.size() ? m_Falcons[index] : nullptr;
  }
  void PlayNoFalconsSound();
  void PlayAttachSound();

  float m_fLightTime = 20.0f;                         // seconds
  CPropTazelFalcon* m_pFalconTemplate = nullptr;      // owned
  CPropTazelFalconPerch* m_pPerchTemplate = nullptr;  // owned
  CFloatPair m_PerchPosition{0.0f, 0.0f};
  CFloatPair m_SpawnPosition{0.0f, 0.0f};
  CFloatPair m_ExitPosition{0.0f, 0.0f};
  int32_t m_MaxFalcons = 15;
  float m_fSelectionRadius = 24.0f;  // pixels
  int32_t m_NoFalconsSound = 0;
  int32_t m_AttachSound = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
  CPropTazelFalcon* Launch(CPropTazelShape* shape);
  void GenerateLight();

  CPropTazelFalconPerch* m_pPerch = nullptr;  // owned
  std::vector<CPropTazelFalcon*> m_Falcons;   // owned
  uint8_t m_bPaused = 0;
};

// The visible generator of the playfield stack; null without one.
CPropTazelFalconGenerator* FindVisibleFalconGenerator();
// The generator the game manager keeps; null without one.
CPropTazelFalconGenerator* GetGameFalconGenerator();

class CPropTazelFalconEgg : public CProp {
  DECLARE_CLASS_INFO(CPropTazelFalconEgg, CProp)
 public:
  enum : int32_t { STATE_LAUNCH = 0, STATE_FLYING, STATE_WALL_BOUNCE, STATE_FLOOR_BOUNCE, STATE_ARRIVAL };

  CPropTazelFalconEgg();
  ~CPropTazelFalconEgg() override;

  void Update(float seconds) override;
  void Draw() override;

  int32_t GetState() const { return m_State; }
  float GetFallSpeed() const { return m_fFallSpeed; }
  float GetHorizontalSpeed() const { return m_fHorizontalSpeed; }
  float GetSpin() const { return m_fSpin; }
  bool HasFloorBounced() const { return m_bFloorBounced != 0; }
  const FPoint& GetTargetPoint() const { return m_Target; }
  // Tests start an egg in flight.
  void SetFlight(float fallSpeed, float horizontalSpeed, float spin) {
    m_fFallSpeed = fallSpeed;
    m_fHorizontalSpeed = horizontalSpeed;
    m_fSpin = spin;
    m_State = STATE_FLYING;
  }

  int32_t m_EggSequence = 0;
  int32_t m_AddFalconEffect = 0;
  int32_t m_BounceSound = 0;
  int32_t m_AwardSound = 0;
  float m_fMaxFallSpeed = 800.0f;      // pixels per second
  float m_fFallAcceleration = 500.0f;  // pixels per second squared
  float m_fBounceFactor = 0.25f;
  float m_fHorizontalDrag = 0.985f;
  float m_fMaxRotationsPerSecond = 4.0f;
  float m_fRotationDrag = 0.99f;
  float m_fChanceToBounce = 0.5f;  // stored only
  float m_fMinX = 10.0f;
  float m_fMaxX = 100.0f;
  float m_fMinStartFallSpeed = -50.0f;
  float m_fMaxStartFallSpeed = 20.0f;
  float m_fMinStartHorizontalSpeed = -100.0f;
  float m_fMaxStartHorizontalSpeed = 100.0f;
  float m_fMinStartRotation = -4.0f;  // rotations per second
  float m_fMaxStartRotation = 4.0f;
  float m_fScale = 0.5f;
  float m_fFloorY = 500.0f;

 private:
  static void RegisterProperties(ClassInfo* info);
  FPoint m_Target{0.0f, 625.0f};
  int32_t m_State = STATE_LAUNCH;
  float m_fFallSpeed = 0.0f;
  float m_fHorizontalSpeed = 0.0f;
  float m_fSpin = 0.0f;   // rotations per second
  float m_fAngle = 0.0f;  // degrees
  uint8_t m_bFloorBounced = 0;
};

class CStatementAwardFalcons : public CStatement {
  DECLARE_CLASS_INFO(CStatementAwardFalcons, CStatement)
 public:
  CStatementAwardFalcons();
  ~CStatementAwardFalcons() override;
  void Execute(ScriptExecutionContext& context) override;

  CExpression* m_pNumberOfFalcons = nullptr;  // owned
  CPropTazelFalconEgg* m_pEgg = nullptr;      // owned
  int32_t m_EffectSequence = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CStatementResetFalconGenerator : public CStatement {
  DECLARE_CLASS_INFO(CStatementResetFalconGenerator, CStatement)
 public:
  CStatementResetFalconGenerator();
  ~CStatementResetFalconGenerator() override;
  void Execute(ScriptExecutionContext& context) override;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CStatementSetFalconGeneratorPause : public CStatement {
  DECLARE_CLASS_INFO(CStatementSetFalconGeneratorPause, CStatement)
 public:
  CStatementSetFalconGeneratorPause();
  ~CStatementSetFalconGeneratorPause() override;
  void Execute(ScriptExecutionContext& context) override;

  uint8_t m_bPaused = 1;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CExpressionGetNumFalcons : public CExpression {
  DECLARE_CLASS_INFO(CExpressionGetNumFalcons, CExpression)
 public:
  CExpressionGetNumFalcons();
  ~CExpressionGetNumFalcons() override;
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CExpressionIsFalconInFlight : public CExpression {
  DECLARE_CLASS_INFO(CExpressionIsFalconInFlight, CExpression)
 public:
  CExpressionIsFalconInFlight();
  ~CExpressionIsFalconInFlight() override;
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;

 private:
  static void RegisterProperties(ClassInfo* info);
};
