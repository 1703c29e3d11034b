// The statistics of one attempt at a level, with a record per shape style met.
#pragma once

#include <cstdint>

#include "object/ClassInfo.h"
#include "object/Object.h"
#include "script/Script.h"

// An action that ends a move adds 1 to its count here and the seconds since the last action to the
// matching time. The two rotation counts have no time of their own.
class CPerShapeStats : public CObject {
  DECLARE_CLASS_INFO(CPerShapeStats, CObject)
 public:
  CPerShapeStats();
  ~CPerShapeStats() override;

  int32_t m_StyleSheet = 0;
  uint32_t m_FoldOuts = 0;
  uint32_t m_Placed = 0;
  uint32_t m_PutBack = 0;
  uint32_t m_Obelisked = 0;
  uint32_t m_HawkedFromBoard = 0;
  uint32_t m_HawkedFromConveyor = 0;
  // Its time is kept in m_fTimeThrowingAway.
  uint32_t m_Crushed = 0;
  uint32_t m_WheelRotated = 0;
  uint32_t m_ClickRotated = 0;
  float m_fTimePlacing = 0.0f;  // seconds, as every time here
  float m_fTimeFoldingOut = 0.0f;
  float m_fTimePuttingBack = 0.0f;
  float m_fTimeThrowingAway = 0.0f;
  float m_fTimeHawkingConveyor = 0.0f;
  float m_fTimeHawkingBoard = 0.0f;
  float m_fTimeObelisking = 0.0f;
  // Recounted from the conveyor on each count, not added up over the attempt.
  uint32_t m_LeftOnConveyor = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CLevelAttempt : public CObject {
  DECLARE_CLASS_INFO(CLevelAttempt, CObject)
 public:
  CLevelAttempt();
  ~CLevelAttempt() override;

  int32_t m_LevelSet = 0;
  uint32_t m_WhichLevel = 0;
  uint32_t m_ChainLightningsUsed = 0;
  uint32_t m_LightningFilled = 0;
  uint32_t m_ObelisksRaised = 0;
  uint32_t m_WormsStomped = 0;  // not stored
  uint32_t m_PiecesEatenByWorm = 0;
  float m_fPlayTime = 0.0f;
  uint32_t m_PowerUpsUsed = 0;
  float m_fTimeUsingPowerUps = 0.0f;
  // Holds at most one record per style sheet when filled through FindOrAddShapeStats. Slots can be
  // null, so readers check before use.
  TOwnedArray<CPerShapeStats> m_ShapeStats;

 private:
  static void RegisterProperties(ClassInfo* info);
};
