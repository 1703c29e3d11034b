// Script statements that drive the flow of play: which level set and level to play next,
// unlocking the next level and opening the next set, raising the player's rank, the level and
// glyph the editor works on, the scripted mouse cursor, power-ups on the belt, filling a cell and
// the rank voice-overs. Each finishes inside its Execute.
#pragma once

#include <cstdint>

#include "object/PairProperty.h"
#include "script/Script.h"

// The progression rules over the player's level records (missing records are created).
// -1 without a player or level sets; otherwise the level before the first locked one, or the
// set's last level when none is locked (0 when level 0 is locked).
int32_t GetLastPlayableLevelIndex(int32_t levelSet);
// Whether the record of the set's last level is not locked; false without a player.
bool IsLastLevelUnlocked(int32_t levelSet);
// The set's level count - 1; 0 without level sets.
int32_t GetLastLevelIndex(int32_t levelSet);
// Unlocks the record and saves the player data; nothing without a player.
void UnlockLevelForCurrentPlayer(int32_t levelSet, int32_t level);

#define TAZEL_STATE_STATEMENT_BODY(Class)                 \
  DECLARE_CLASS_INFO(Class, CStatement)                   \
 public:                                                  \
  Class() { ConstructOwnProperties(); }                   \
  ~Class() override { DestructOwnProperties(); }          \
  void Execute(ScriptExecutionContext& context) override; \
                                                          \
 private:                                                 \
  static void RegisterProperties(ClassInfo* info);        \
                                                          \
 public:

class CPropTazelPowerUp;

class CStatementSetCurrentEditingLevel : public CStatement {
  TAZEL_STATE_STATEMENT_BODY(CStatementSetCurrentEditingLevel)
  CExpression* m_pIndex = nullptr;
};

class CStatementSetCurrentEditingGlyph : public CStatement {
  TAZEL_STATE_STATEMENT_BODY(CStatementSetCurrentEditingGlyph)
  CExpression* m_pIndex = nullptr;
};

class CStatementSetCurrentMetaShapeOnLevel : public CStatement {
  TAZEL_STATE_STATEMENT_BODY(CStatementSetCurrentMetaShapeOnLevel)
  CExpression* m_pIndex = nullptr;
};

class CStatementForceSpawnPowerup : public CStatement {
  TAZEL_STATE_STATEMENT_BODY(CStatementForceSpawnPowerup)
};

class CStatementUnlockNextLevel : public CStatement {
  TAZEL_STATE_STATEMENT_BODY(CStatementUnlockNextLevel)
};

class CStatementSelectLevelForPlay : public CStatement {
  TAZEL_STATE_STATEMENT_BODY(CStatementSelectLevelForPlay)
};

class CStatementIncreaseRankIfNextLevelIsLocked : public CStatement {
  TAZEL_STATE_STATEMENT_BODY(CStatementIncreaseRankIfNextLevelIsLocked)
};

class CStatementSetMouseCursor : public CStatement {
  TAZEL_STATE_STATEMENT_BODY(CStatementSetMouseCursor)
  int32_t m_CursorSequence = 0;
};

class CStatementForceCreateObjectOnConveyor : public CStatement {
  TAZEL_STATE_STATEMENT_BODY(CStatementForceCreateObjectOnConveyor)
};

// Puts copies of its own power-up on the belt.
class CStatementAddPowerupToConveyor : public CStatement {
  TAZEL_STATE_STATEMENT_BODY(CStatementAddPowerupToConveyor)
  CPropTazelPowerUp* m_pPowerUp = nullptr;  // owned
};

// Fills the open cell nearest a screen point with a one-cell shape, without score or effects.
class CStatementFillInPrimitiveClosestTo : public CStatement {
  TAZEL_STATE_STATEMENT_BODY(CStatementFillInPrimitiveClosestTo)
  CIntPair m_ScreenPosition{400, 300};
};

class CStatementPlayRankVoiceOver : public CStatement {
  TAZEL_STATE_STATEMENT_BODY(CStatementPlayRankVoiceOver)
  CExpression* m_pIndex = nullptr;
};

// The level sets the rules name are looked up once per run; tests start over.
void ForgetProgressionLevelSetsForTest();
