// The lasting state of the obelisk and the trash can: records that the level in progress
// embeds, so that a suspended game keeps the obelisk's height, its magic shapes and the
// shape caught in the can.
#pragma once

#include <cstdint>

#include "object/ClassInfo.h"
#include "object/Object.h"

class CProp;

class CObeliskProgress : public CObject {
  DECLARE_CLASS_INFO(CObeliskProgress, CObject)
 public:
  enum : int32_t { STATE_RISING = 0, STATE_FALLING = 1, STATE_AT_MAXIMUM = 2 };

  CObeliskProgress();
  ~CObeliskProgress() override;

  float m_fSuccessLevel = 0.0f;
  float m_fVisualSuccessPercent = 0.0f;
  int32_t m_State = STATE_RISING;
  float m_fSecondsUntilAutoDecrease = 0.0f;
  uint32_t m_RemainingMagicShapes = 0;
  uint32_t m_AccumulatedMagicShapes = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CTrashCanProgress : public CObject {
  DECLARE_CLASS_INFO(CTrashCanProgress, CObject)
 public:
  enum : int32_t {
    STATE_IDLE = 0,
    STATE_READY = 1,
    STATE_CHARGING = 2,
    STATE_COMPACTING = 3,
    STATE_REBOUNDING = 4,
    STATE_DISABLED = 5,
  };

  CTrashCanProgress();
  ~CTrashCanProgress() override;

  // Owned; the shape caught in the can, or null.
  CProp* GetShapeTarget() const { return m_pShapeTarget; }
  // Takes the shape over; the one held before is deleted.
  void SetShapeTarget(CProp* shape);

  CProp* m_pShapeTarget = nullptr;
  int32_t m_State = STATE_IDLE;
  float m_fTimePausing = 0.0f;
  float m_fRetractionDistance = 0.0f;  // pixels each mallet stands out; 0: the mallets meet
  float m_fRetractionTarget = 0.0f;    // pixels
  float m_fRetractionSpeed = 0.0f;     // pixels per second

 private:
  static void RegisterProperties(ClassInfo* info);
};
