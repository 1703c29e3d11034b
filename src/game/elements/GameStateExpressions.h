// Script expressions that read the state of the game: the current level set and level, their
// names and sizes, glyph names, the player's rank texts, the metashapes and shapes in play and
// whether a level's reveal text has been earned. They only read, except that the reveal text
// creates a missing level record.
#pragma once

#include <cstdint>

#include "script/Script.h"

#define TAZEL_STATE_EXPRESSION_BODY(Class)                                        \
  DECLARE_CLASS_INFO(Class, CExpression)                                          \
 public:                                                                          \
  Class() { ConstructOwnProperties(); }                                           \
  ~Class() override { DestructOwnProperties(); }                                  \
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override; \
                                                                                  \
 private:                                                                         \
  static void RegisterProperties(ClassInfo* info);                                \
                                                                                  \
 public:

// No properties.
#define TAZEL_STATE_EXPRESSION(Class)  \
  class Class : public CExpression {   \
    TAZEL_STATE_EXPRESSION_BODY(Class) \
  }

// One sub-expression read as an integer.
#define TAZEL_STATE_EXPRESSION_WITH_INDEX(Class) \
  class Class : public CExpression {             \
    TAZEL_STATE_EXPRESSION_BODY(Class)           \
    CExpression* m_pIndex = nullptr;             \
  }

// One reference into a resource list, held as the item's index.
#define TAZEL_STATE_EXPRESSION_WITH_REFERENCE(Class) \
  class Class : public CExpression {                 \
    TAZEL_STATE_EXPRESSION_BODY(Class)               \
    int32_t m_Reference = 0;                         \
  }

TAZEL_STATE_EXPRESSION(CExpressionGetNumberOfGlyphs);
TAZEL_STATE_EXPRESSION(CExpressionGetLevelSetName);
TAZEL_STATE_EXPRESSION(CExpressionGetNumberOfLevelSets);
TAZEL_STATE_EXPRESSION(CExpressionGetCurrentEditingLevel);
TAZEL_STATE_EXPRESSION(CExpressionGetLevelName);
TAZEL_STATE_EXPRESSION(CExpressionGetNumberOfLevels);
TAZEL_STATE_EXPRESSION_WITH_REFERENCE(CExpressionGetNumberOfLevelsInSpecificLevelSet);
TAZEL_STATE_EXPRESSION_WITH_INDEX(CExpressionGetGlyphName);
TAZEL_STATE_EXPRESSION(CExpressionGetCurrentEditingGlyph);
TAZEL_STATE_EXPRESSION_WITH_INDEX(CExpressionGetNumberOfPrimitives);
TAZEL_STATE_EXPRESSION_WITH_INDEX(CExpressionPlayerRankTitle);
TAZEL_STATE_EXPRESSION_WITH_INDEX(CExpressionPlayerRankDescription);
TAZEL_STATE_EXPRESSION(CExpressionGetNumberOfMetaShapesOnLevel);
TAZEL_STATE_EXPRESSION(CExpressionGetCurrentMetaShapeOnLevel);
TAZEL_STATE_EXPRESSION(CExpressionGetCurrentLevelGridIndex);
TAZEL_STATE_EXPRESSION_WITH_REFERENCE(CExpressionSpecificGridIndex);
TAZEL_STATE_EXPRESSION(CExpressionIsCurrentMetaShapeCompleted);
TAZEL_STATE_EXPRESSION_WITH_REFERENCE(CExpressionIsCurrentLevelSet);
TAZEL_STATE_EXPRESSION(CExpressionIsCurrentLevelLastInSet);
TAZEL_STATE_EXPRESSION(CExpressionDoesEnableUnsupportedLevelEditorTextFileExist);
TAZEL_STATE_EXPRESSION_WITH_REFERENCE(CExpressionGetNumAvailableShapes);
TAZEL_STATE_EXPRESSION_WITH_REFERENCE(CExpressionGetNumPlacesToFitShape);
TAZEL_STATE_EXPRESSION_WITH_REFERENCE(CExpressionGetSpecificLevelSetIndex);
TAZEL_STATE_EXPRESSION_WITH_INDEX(CExpressionGetSpecificLevelSetNameFromIndex);
TAZEL_STATE_EXPRESSION(CExpressionGetNumCompletedLevels);
TAZEL_STATE_EXPRESSION(CExpressionIsFalconAttachedToMouse);

class CExpressionGetRevealTextForLevelIfRevealed : public CExpression {
  TAZEL_STATE_EXPRESSION_BODY(CExpressionGetRevealTextForLevelIfRevealed)
  int32_t m_LevelSet = 0;
  CExpression* m_pLevelIndex = nullptr;
};

// The marker file's answer is looked up once per run; tests start over.
void ForgetEnableUnsupportedLevelEditorFileForTest();
