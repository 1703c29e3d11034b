// The glyph editor's script vocabulary. The editor's screen is built in data from buttons,
// polygons and shapes whose scripts call these: they move colours, line widths and particle
// definitions between the game manager's editor settings and the prop that runs the script
// ("my prop"), open and close the property window, edit the current level's glyph and
// metashape lists, save the level set, preview a glyph's transitions and open the "Levels"
// window. Each does nothing when what it needs (the current set, level, glyph, the cached
// level prop, a prop of the right class) is missing.
//
// A change to the glyph list also lets go of what pointed into the old order: the selection
// (the props of the edited glyph), the undo history (which belongs to a glyph index) and the
// property history's entries on a deleted glyph; the level objects then restart on the new
// list, so the board shows the glyph that is now the edited one.
#pragma once

#include <cstdint>

#include "script/Script.h"

class CEditorPropertyWindow;

// A property window from the glyph editor: its owner is the current level set, the object
// the window's close saves (a level or glyph is held by no list of its own). Null when there
// is no object.
CEditorPropertyWindow* OpenGlyphEditorPropertyWindow(CObject* object);

#define TROVEL_EDITOR_STATEMENT(Name)                       \
  class Name : public CStatement {                          \
    DECLARE_CLASS_INFO(Name, CStatement)                    \
   public:                                                  \
    Name();                                                 \
    ~Name() override;                                       \
    void Execute(ScriptExecutionContext& context) override; \
                                                            \
   private:                                                 \
    static void RegisterProperties(ClassInfo* info);        \
  }

#define TROVEL_EDITOR_EXPRESSION(Name)                                              \
  class Name : public CExpression {                                                 \
    DECLARE_CLASS_INFO(Name, CExpression)                                           \
   public:                                                                          \
    Name();                                                                         \
    ~Name() override;                                                               \
    void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override; \
                                                                                    \
   private:                                                                         \
    static void RegisterProperties(ClassInfo* info);                                \
  }

TROVEL_EDITOR_STATEMENT(CStatementOpenPropertyEditorWindow);
TROVEL_EDITOR_STATEMENT(CStatementOpenPropertyEditorGlyph);
TROVEL_EDITOR_STATEMENT(CStatementClosePropertyEditor);
TROVEL_EDITOR_STATEMENT(CStatementSetEditorColorToMyColor);
TROVEL_EDITOR_STATEMENT(CStatementSetMyColorToEditorColor);
// True when my button's colour is the editor fill colour; no value when my prop is no button.
TROVEL_EDITOR_EXPRESSION(CExpressionIsMyColorTheEditorColor);
TROVEL_EDITOR_STATEMENT(CStatementSetMyLineWidthToEditorLineWidth);
TROVEL_EDITOR_STATEMENT(CStatementSetMyOutlineColorToEditorOutlineColor);
TROVEL_EDITOR_STATEMENT(CStatementSetMyParticleIndexToEditorParticleIndex);
TROVEL_EDITOR_STATEMENT(CStatementSetEditorParticleIndexToMyParticleIndex);
// Metashape 0 after the current metashape position.
TROVEL_EDITOR_STATEMENT(CStatementAddMetaShapeToLevel);
TROVEL_EDITOR_STATEMENT(CStatementDeleteMetaShapeFromLevel);
TROVEL_EDITOR_STATEMENT(
    CStatementSetMetaShapeIndexOfCurrentMetaShapeToMetaShapeIndexOfMetaShapeDisplayClosestToThisProp);
TROVEL_EDITOR_EXPRESSION(CExpressionIsNearestMetaShapeDiplayMetaShapeIndexTheCurrentMetaShapeIndex);
// The first visible metashape display shows its metashape as not completed again.
TROVEL_EDITOR_STATEMENT(CStatementClearMetaShapeDisplayCompleted);
TROVEL_EDITOR_STATEMENT(CStatementSaveCurrentLevelSet);
TROVEL_EDITOR_STATEMENT(CStatementDeleteGlyphFromLevel);
// A default glyph after the edited one; the edited glyph stays the same.
TROVEL_EDITOR_STATEMENT(CStatementAddGlyphToLevel);
// The edited glyph one place earlier or later; the edited index stays.
TROVEL_EDITOR_STATEMENT(CStatementMoveGlyphUp);
TROVEL_EDITOR_STATEMENT(CStatementMoveGlyphDown);
TROVEL_EDITOR_STATEMENT(CStatementOpenLevelSetEditorWindow);

class CStatementTestTransition : public CStatement {
  DECLARE_CLASS_INFO(CStatementTestTransition, CStatement)
 public:
  CStatementTestTransition();
  ~CStatementTestTransition() override;
  void Execute(ScriptExecutionContext& context) override;

  uint8_t m_bTestNextGlyphTransition = 0;  // else the reveal

 private:
  static void RegisterProperties(ClassInfo* info);
};
