// When worms come and how they go. A level's worm spawner puts a few worms down when the level
// starts and then one now and then, while the glyphs inside the click area keep enough open
// cells, choosing the kind by weights that fall as more of a kind crawl about. The stomper is
// the answer: a statement sends one per living worm from a prop, each flies up towards the
// viewer, hovers spinning ever faster, falls onto its worm's head and kills it for points, then
// fades; one whose worm died first flies off the screen.
#pragma once

#include <cstdint>

#include "blit/Color.h"
#include "core/MathTables.h"
#include "game/elements/Worm.h"
#include "object/PairProperty.h"
#include "object/PointerToBeNulled.h"
#include "script/Prop.h"
#include "script/Script.h"

class CWormTypeSpawnInfo : public CObject {
  DECLARE_CLASS_INFO(CWormTypeSpawnInfo, CObject)
 public:
  CWormTypeSpawnInfo();
  ~CWormTypeSpawnInfo() override;

  // 0 once the kind has its most worms alive; else the weight moved by the living ones.
  float GetWeight();

  int32_t m_StyleSheet = 0;
  uint32_t m_MaxToSpawn = 3;
  float m_fSpawnWeight = 3.0f;
  float m_fWeightAdjustmentPerWorm = -1.0f;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CWormSpawner : public CObject {
  DECLARE_CLASS_INFO(CWormSpawner, CObject)
 public:
  CWormSpawner();
  ~CWormSpawner() override;

  virtual void Update(float seconds);
  // The next update spawns the start worms and arms the timer.
  void Restart() { m_bRestart = 1; }
  void SpawnWeightedWorm();
  void SpawnWormOfType(uint32_t index);
  // Takes ownership; appended to "Info by Type".
  void AddSpawnInfo(CWormTypeSpawnInfo* info);

  float m_fTimer = 0.0f;   // not stored
  uint8_t m_bRestart = 0;  // not stored
  float m_fInitialWait = 3.0f;
  float m_fMinTimeBetweenSpawns = 5.0f;
  float m_fMaxTimeBetweenSpawns = 15.0f;
  float m_fChanceToSpawnAgain = 0.01f;
  uint32_t m_NumToSpawnAtStart = 0;
  uint32_t m_NumOpenNeeded = 3;
  uint32_t m_NumOpenToDecreaseRate = 6;
  TOwnedArray<CWormTypeSpawnInfo> m_SpawnInfo;

 private:
  static void RegisterProperties(ClassInfo* info);
};

// Open cells of every glyph of the level in progress inside the click area; 0 without a level.
uint32_t CountOpenPrimitivesInClickArea();

class CWormStomper : public CProp {
  DECLARE_CLASS_INFO(CWormStomper, CProp)
 public:
  enum : int32_t { STATE_LAUNCH = 0, STATE_FLIGHT = 1, STATE_FALL = 2, STATE_STOMP = 3, STATE_FLY_OFF = 4 };

  CWormStomper();
  ~CWormStomper() override;

  void Update(float seconds) override;
  void Draw() override;

  void SetTargetWorm(CTazelWorm* worm) { m_Target.Set(worm); }
  // Null once the worm is destroyed or marked for deletion.
  CTazelWorm* GetTargetWorm() const;
  bool IsOutsideHoverArea();
  void SetStartPoint(const FPoint& point) { m_StartPoint = CFloatPair{point.x, point.y}; }

  int32_t m_StomperSequence = 0;
  int32_t m_SquishSequence = 0;
  int32_t m_StartFlightSound = 0;
  int32_t m_TwirlingSound = 0;
  int32_t m_StompSound = 0;
  float m_fStartAndFinishScale = 0.5f;
  float m_fPerspectiveMultiplier = 0.25f;
  float m_fDistanceToStartHover = 15.0f;
  float m_fTimeToHover = 1.5f;  // seconds
  CFloatPair m_StartVelocity{50.0f, 45.0f};
  float m_fStartScaleVelocity = 0.01f;
  CFloatPair m_VelocityDamper{0.975f, 0.975f};
  float m_fScaleVelocityDamper = 1.01f;
  float m_fTimeToFall = 0.5f;
  float m_fTimeToPause = 1.0f;
  float m_fRotationsPerSecond = 1.0f;
  float m_fAddedRotationsPerSecond = 3.0f;
  float m_fMaxSpeedToFlyOff = 20.0f;

  int32_t m_State = STATE_LAUNCH;
  CWeakObjectPointer m_Target;
  float m_fHoverTimer = 0.0f;
  CFloatPair m_StartPoint{0.0f, 0.0f};  // the flight direction once launched
  CFloatPair m_TargetPoint{0.0f, 0.0f};
  CFloatPair m_Velocity{1.0f, 1.0f};
  float m_fScaleVelocity = 1.0f;
  float m_fAngle = 0.0f;  // degrees
  float m_fScale = 1.0f;
  float m_fFallStartScale = 1.0f;
  CFloatPair m_FallStartPoint{0.0f, 0.0f};
  bool m_bHovering = false;
  float m_fFallTimer = 0.0f;
  float m_fPauseTimer = 0.0f;
  float m_fDistanceToTarget = 0.0f;
  CColor m_Colour = ColorWhite;

 private:
  static void RegisterProperties(ClassInfo* info);
  void Spin(float seconds);
  void Step(float seconds);
  FPoint m_LastHeadPoint{0.0f, 0.0f};  // where the worm's head was last seen
};

class CStatementStompWorms : public CStatement {
  DECLARE_CLASS_INFO(CStatementStompWorms, CStatement)
 public:
  CStatementStompWorms();
  ~CStatementStompWorms() override;
  void Execute(ScriptExecutionContext& context) override;

  CWormStomper* m_pStomperToClone = nullptr;  // owned
  int32_t m_SplinterEffectSequence = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
};
