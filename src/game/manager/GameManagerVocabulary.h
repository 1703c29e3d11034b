// The game manager's script vocabulary: the screens' data switch the manager between idle,
// the editors, pause and play, pick the level set and clear what the glyph editor holds.
#pragma once

#include <cstdint>

#include "object/NamedList.h"
#include "script/Script.h"

// "Undefined (do not use)", "Idle", "Level Edit Props", "Level Edit Glyphs", "Pause Game",
// "Play Game": the mode numbers 0 to 5.
CStaticArrayList& GetGameManagerModeNames();

class CStatementSetGameManagerMode : public CStatement {
  DECLARE_CLASS_INFO(CStatementSetGameManagerMode, CStatement)
 public:
  CStatementSetGameManagerMode();
  ~CStatementSetGameManagerMode() override;
  void Execute(ScriptExecutionContext& context) override;

  int32_t m_ModeToSet = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
};

// Picks the level set the manager plays: "Level Set", or the value of the optional index
// expression when there is one; a current player keeps it as "level set".
class CStatementSetGameManagerLevelSet : public CStatement {
  DECLARE_CLASS_INFO(CStatementSetGameManagerLevelSet, CStatement)
 public:
  CStatementSetGameManagerLevelSet();
  ~CStatementSetGameManagerLevelSet() override;
  void Execute(ScriptExecutionContext& context) override;

  int32_t m_LevelSet = 0;
  CExpression* m_pIndexExpression = nullptr;  // owned; may be null

 private:
  static void RegisterProperties(ClassInfo* info);
};

// True while the game is played (mode 5), not when paused.
class CExpressionIsInGameManagerModePlay : public CExpression {
  DECLARE_CLASS_INFO(CExpressionIsInGameManagerModePlay, CExpression)
 public:
  CExpressionIsInGameManagerModePlay();
  ~CExpressionIsInGameManagerModePlay() override;
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CStatementClearGameManagerSelection : public CStatement {
  DECLARE_CLASS_INFO(CStatementClearGameManagerSelection, CStatement)
 public:
  CStatementClearGameManagerSelection();
  ~CStatementClearGameManagerSelection() override;
  void Execute(ScriptExecutionContext& context) override;

 private:
  static void RegisterProperties(ClassInfo* info);
};

// Deletes the decal and the particle marker that follow the mouse; the selection stays.
class CStatementTrashPrimitiveOrShapeAttachedToMouseOrGroupSelection : public CStatement {
  DECLARE_CLASS_INFO(CStatementTrashPrimitiveOrShapeAttachedToMouseOrGroupSelection, CStatement)
 public:
  CStatementTrashPrimitiveOrShapeAttachedToMouseOrGroupSelection();
  ~CStatementTrashPrimitiveOrShapeAttachedToMouseOrGroupSelection() override;
  void Execute(ScriptExecutionContext& context) override;

 private:
  static void RegisterProperties(ClassInfo* info);
};
