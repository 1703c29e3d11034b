// The level in progress: everything about the level being played that its data does not
// hold (the board per glyph, worms, the conveyor, the obelisk and the trash can, the hint
// eye's timers, falcon counters, the score, the carried shape and the attempt's
// statistics). One instance serves the whole run; a suspended game is a clone of it kept
// in a profile, and resuming copies the clone back, so everything that must survive is a
// stored property and everything else (board power-ups, worms stomped) is left behind.
//
// The board part (glyph lists, worms, scroll, power-ups) is the game's `CLevelInProgressBoard`;
// this class stores it, and the run's instance is the board the game sees from its first use.
#pragma once

#include <cstdint>

#include "game/BoardState.h"
#include "game/elements/ElementProgress.h"
#include "object/ClassInfo.h"
#include "object/Object.h"
#include "object/PairProperty.h"
#include "player/LevelAttempt.h"
#include "script/Script.h"

class CProp;

class CLevelInProgress : public CObject, public CLevelInProgressBoard {
  DECLARE_CLASS_INFO(CLevelInProgress, CObject)
 public:
  // Shape actions (RecordShapeAction).
  enum : int32_t {
    ACTION_PUT_BACK = 0,
    ACTION_CRUSHED = 1,
    ACTION_PLACED = 2,
    ACTION_FOLD_OUT = 3,
    ACTION_HAWKED_FROM_CONVEYOR = 4,
    ACTION_HAWKED_FROM_BOARD = 5,
    ACTION_OBELISKED = 6,
    ACTION_POWER_UP_USED = 7,
    ACTION_WHEEL_ROTATED = 8,
    ACTION_CLICK_ROTATED = 9,
  };
  enum : int32_t { HINT_NO_POWER_UP = 0, HINT_RAMP_UP = 1, HINT_FULL = 2, HINT_DECAY = 3 };

  CLevelInProgress();
  ~CLevelInProgress() override;

  // The run's instance; made on first use, after the player data has been loaded.
  static CLevelInProgress* GetInstance();
  // A test's own instance in place of the run's; null goes back.
  static void SetInstanceForTest(CLevelInProgress* level);

  static int32_t GetCurrentLevelScore();
  static void SetCurrentLevelScore(int32_t score);
  static CObeliskProgress& GetObeliskProgress();

  void RecordShapeAction(int32_t kind, int32_t styleSheet);
  void AddTime(float seconds);
  // The board's view of the attempt: this record's score, play time and lightning counts.
  int32_t GetAttemptScore() override { return m_CurrentLevelScore; }
  void AddPlayTime(float seconds) override {
    m_fTimeSinceLastAction += seconds;
    m_LevelStats.m_fPlayTime += seconds;
  }
  float GetPlayTime() override { return m_LevelStats.m_fPlayTime; }
  void RecordChainLightning(uint32_t filled) override {
    ++m_LevelStats.m_ChainLightningsUsed;
    m_LevelStats.m_LightningFilled += filled;
  }
  void ResetForLevelStart();
  CPerShapeStats* FindOrAddShapeStats(int32_t styleSheet);
  void CountShapesLeftOnConveyor();

  // Takes the shape over; the one carried before is deleted.
  void SetShapeOnSystemMouse(CProp* shape);

  CLevelAttempt m_LevelStats;
  int32_t m_CurrentLevelScore = 0;
  CObeliskProgress m_Obelisk;
  CTrashCanProgress m_TrashCan;
  CProp* m_pShapeOnSystemMouse = nullptr;  // owned
  uint32_t m_NumFalconsGenerated = 0;
  uint32_t m_NumFalconLights = 0;
  float m_fFalconSecondsSinceLastGeneration = 0.0f;
  int32_t m_ShapeHintEyeState = HINT_NO_POWER_UP;
  float m_fTimeRemaining = 0.0f;
  float m_fRampUpTime = 0.0f;
  float m_fFullHintTime = 0.0f;
  float m_fDecayTime = 0.0f;
  float m_fTimeSinceLastAction = 0.0f;
  uint8_t m_bWheelRotatedPiece = 0;
  uint8_t m_bClickRotatedPiece = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
};

// "Score" (kind 1): the running score while there is a current player; everything else 0.
float GetRecentLevelResult(int32_t kind);
