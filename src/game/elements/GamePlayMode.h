// Play modes: named tuning of how generous play is (how often and what the conveyor brings,
// how far the shape-hint eye reaches, trap arrows, the default power-up spawner). Each player
// plays in one of them, kept in the profile as an index into the play-mode list; game code asks
// for the current mode whenever it needs a value.
#pragma once

#include <cstdint>

#include "object/ResourceList.h"
#include "script/Script.h"

class CTazelGamePlayMode : public CObject {
  DECLARE_CLASS_INFO(CTazelGamePlayMode, CObject)
 public:
  static constexpr float kNeverStopGenerating = 9'000'000'000.0f;

  CTazelGamePlayMode();
  ~CTazelGamePlayMode() override;

  float m_fMaxDistanceWithPowerUp;
  float m_fDistancePerAngleDifferenceWithPowerUp;
  float m_fMaxTrashHintDistanceWithPowerUp;
  float m_fMaxDistanceDefault;
  float m_fDistancePerAngleDifferenceDefault;
  float m_fMaxTrashHintDistanceDefault;
  uint32_t m_MinimumEyeFrameIndex;
  float m_fTimeToRampUp;
  float m_fTimeToRemainFull;
  float m_fTimeToDecay;
  float m_fNormal[5];       // fastest to slowest, seconds between generations
  float m_fAccelerated[5];  // likewise
  float m_fChanceToGiveRandomShape;
  float m_fChanceToGivePlayableNotPresent;
  uint8_t m_bRandomShapeMustBePlayable;
  uint32_t m_TicketsForShapeMagic;
  float m_fStopGeneratingIfFull;
  uint8_t m_bShowTrapArrows;
  // Owned; embedded in the mode's file.
  CObject* m_pDefaultPowerUpSpawner = nullptr;

 private:
  static void RegisterProperties(ClassInfo* info);
};

using CPlayModeList = CResourceList<CTazelGamePlayMode>;
// "TazelGamePlayMode" files; handed to the game's start-up, which opens "Resources/PlayModes".
CPlayModeList& GetPlayModeList();

// The mode in force: the current player's entry (an index past the end means the first), the
// first entry without a player, and a mode with every default when the list is empty. Never
// null.
CTazelGamePlayMode* GetCurrentGamePlayMode();
// 0 without a current player.
uint32_t GetCurrentGamePlayModeIndex();
// Nothing without a current player; saved with the profiles.
void SetCurrentGamePlayModeIndex(uint32_t index);

class CStatementSetGamePlayMode : public CStatement {
  DECLARE_CLASS_INFO(CStatementSetGamePlayMode, CStatement)
 public:
  CStatementSetGamePlayMode();
  ~CStatementSetGamePlayMode() override;
  void Execute(ScriptExecutionContext& context) override;

  int32_t m_Mode = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CExpressionIsGamePlayMode : public CExpression {
  DECLARE_CLASS_INFO(CExpressionIsGamePlayMode, CExpression)
 public:
  CExpressionIsGamePlayMode();
  ~CExpressionIsGamePlayMode() override;
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;

  int32_t m_Mode = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
};
