/*
 * Gives scripts their hold on the game manager: statements that set its mode and level set, clear
 * the glyph selection and drop what follows the mouse, and an expression that tests for play mode.
 * For each class IMPLEMENT_CLASS takes a RegisterProperties function, which sets the category and
 * describes the members that data may fill. The constructors and destructors bracket those members
 * with ConstructOwnProperties and DestructOwnProperties. At run time Execute or Evaluate reads the
 * members and acts on the shared manager or selection, so the objects keep no copy of the
 * manager's state.
 */
#include "game/manager/GameManagerVocabulary.h"

#include "game/LevelSet.h"
#include "game/manager/GameManager.h"
#include "object/ClassInfo.h"
#include "object/ObjectPointerProperty.h"
#include "object/ResourceReferenceProperty.h"
#include "script/ExpressionValue.h"
#include "script/PropFrameSequence.h"
#include "script/SmallProps.h"

namespace {

// The closing entry has the number 0, as MODE_UNDEFINED does, so only its null name tells it from
// a real mode. New modes go before it.
const SStaticArrayPair kModeNames[] = {{CGameManager::MODE_UNDEFINED, "Undefined (do not use)"},
                                       {CGameManager::MODE_IDLE, "Idle"},
                                       {CGameManager::MODE_LEVEL_EDIT_PROPS, "Level Edit Props"},
                                       {CGameManager::MODE_LEVEL_EDIT_GLYPHS, "Level Edit Glyphs"},
                                       {CGameManager::MODE_PAUSE, "Pause Game"},
                                       {CGameManager::MODE_PLAY, "Play Game"},
                                       {0, nullptr}};

}  // namespace

// The list is built on the first call and lives until the program ends, so its address can be
// handed to a property during class registration.
CStaticArrayList& GetGameManagerModeNames() {
  static CStaticArrayList s_List(kModeNames);
  return s_List;
}

CStatementSetGameManagerMode::CStatementSetGameManagerMode() { ConstructOwnProperties(); }
CStatementSetGameManagerMode::~CStatementSetGameManagerMode() { DestructOwnProperties(); }

void CStatementSetGameManagerMode::Execute(ScriptExecutionContext&) { GetGameManager().SetMode(m_ModeToSet); }

void CStatementSetGameManagerMode::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Tazel");
  info->AddProperty(new CResourceReferenceProperty("Mode To Set", PROPERTY_OFFSET(ThisClass, m_ModeToSet),
                                                   sizeof(int32_t), 0, &GetGameManagerModeNames(),
                                                   kPropertyShown, nullptr));
}

IMPLEMENT_CLASS(CStatementSetGameManagerMode, 1.0f, &CStatementSetGameManagerMode::RegisterProperties);

CStatementSetGameManagerLevelSet::CStatementSetGameManagerLevelSet() { ConstructOwnProperties(); }
CStatementSetGameManagerLevelSet::~CStatementSetGameManagerLevelSet() { DestructOwnProperties(); }

// A fixed choice gives way to a computed one: with m_LevelSet 2 and an expression that yields 5,
// index 5 is set. The expression is evaluated at each execution, so the same statement can pick
// another set next time.
void CStatementSetGameManagerLevelSet::Execute(ScriptExecutionContext& context) {
  int32_t index = m_LevelSet;
  if (m_pIndexExpression != nullptr) {
    CExpressionValue value;
    m_pIndexExpression->Evaluate(context, value);
    index = value.GetInt();
  }
  GetGameManager().SetLevelSetIndex(index);
}

void CStatementSetGameManagerLevelSet::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Tazel");
  info->AddProperty(new CResourceReferenceProperty("Level Set", PROPERTY_OFFSET(ThisClass, m_LevelSet),
                                                   sizeof(int32_t), 0, &GetLevelSetList(), kPropertyShown,
                                                   nullptr));
  // While this pointer stays null, Execute falls back on the fixed "Level Set" choice.
  info->AddProperty(new CObjectPointerProperty(
      "Optional Level Set Index Expression", PROPERTY_OFFSET(ThisClass, m_pIndexExpression), sizeof(CObject*),
      0, CExpression::SGetClassInfo(), kPropertyShown));
}

IMPLEMENT_CLASS(CStatementSetGameManagerLevelSet, 1.0f,
                &CStatementSetGameManagerLevelSet::RegisterProperties);

CExpressionIsInGameManagerModePlay::CExpressionIsInGameManagerModePlay() { ConstructOwnProperties(); }
CExpressionIsInGameManagerModePlay::~CExpressionIsInGameManagerModePlay() { DestructOwnProperties(); }

void CExpressionIsInGameManagerModePlay::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  out.SetBool(GetGameManager().GetMode() == CGameManager::MODE_PLAY);
}

void CExpressionIsInGameManagerModePlay::RegisterProperties(ClassInfo* info) { info->SetCategory("Tazel"); }

IMPLEMENT_CLASS(CExpressionIsInGameManagerModePlay, 1.0f,
                &CExpressionIsInGameManagerModePlay::RegisterProperties);

CStatementClearGameManagerSelection::CStatementClearGameManagerSelection() { ConstructOwnProperties(); }
CStatementClearGameManagerSelection::~CStatementClearGameManagerSelection() { DestructOwnProperties(); }

void CStatementClearGameManagerSelection::Execute(ScriptExecutionContext&) { GetGlyphSelection().Clear(); }

void CStatementClearGameManagerSelection::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Tazel Editor");
}

IMPLEMENT_CLASS(CStatementClearGameManagerSelection, 1.0f,
                &CStatementClearGameManagerSelection::RegisterProperties);

CStatementTrashPrimitiveOrShapeAttachedToMouseOrGroupSelection::
    CStatementTrashPrimitiveOrShapeAttachedToMouseOrGroupSelection() {
  ConstructOwnProperties();
}
CStatementTrashPrimitiveOrShapeAttachedToMouseOrGroupSelection::
    ~CStatementTrashPrimitiveOrShapeAttachedToMouseOrGroupSelection() {
  DestructOwnProperties();
}

// Both pointers are nulled because the manager tests them on later updates and mouse releases, and
// a stale one would be used or deleted again. If the decal tool is still active, the next
// EditUpdate builds a new decal, and that is when a changed m_DecalIndex is read.
void CStatementTrashPrimitiveOrShapeAttachedToMouseOrGroupSelection::Execute(ScriptExecutionContext&) {
  CGameManager& manager = GetGameManager();
  delete manager.m_pAttachedDecal;
  manager.m_pAttachedDecal = nullptr;
  delete manager.m_pAttachedMarker;
  manager.m_pAttachedMarker = nullptr;
}

void CStatementTrashPrimitiveOrShapeAttachedToMouseOrGroupSelection::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Tazel");
}

IMPLEMENT_CLASS(CStatementTrashPrimitiveOrShapeAttachedToMouseOrGroupSelection, 1.0f,
                &CStatementTrashPrimitiveOrShapeAttachedToMouseOrGroupSelection::RegisterProperties);
