/*
 * Lets a script switch the game manager's mode: a statement holds the mode as a property, shown by
 * name through a shared list, and passes it to SetMode when executed.
 */
#include "editor/GameManagerVocabulary.h"

#include "editor/GameManager.h"
#include "object/ClassInfo.h"
#include "object/ResourceReferenceProperty.h"

namespace {

// The list ends at the null name, not at the value 0, which is also MODE_UNDEFINED. New modes must
// go before that last entry.
const SStaticArrayPair kModeNames[] = {{CGameManager::MODE_UNDEFINED, "Undefined (do not use)"},
                                       {CGameManager::MODE_IDLE, "Idle"},
                                       {CGameManager::MODE_LEVEL_EDIT_PROPS, "Level Edit Props"},
                                       {CGameManager::MODE_LEVEL_EDIT_GLYPHS, "Level Edit Glyphs"},
                                       {CGameManager::MODE_PAUSE, "Pause Game"},
                                       {CGameManager::MODE_PLAY, "Play Game"},
                                       {0, nullptr}};

}  // namespace

CStaticArrayList& GetGameManagerModeNames() {
  // Created on the first call and kept for the program's lifetime, so the property registered
  // below can hold its address.
  static CStaticArrayList s_List(kModeNames);
  return s_List;
}

CStatementSetGameManagerMode::CStatementSetGameManagerMode() { ConstructOwnProperties(); }
CStatementSetGameManagerMode::~CStatementSetGameManagerMode() { DestructOwnProperties(); }

void CStatementSetGameManagerMode::Execute(ScriptExecutionContext&) { GetGameManager().SetMode(m_ModeToSet); }

void CStatementSetGameManagerMode::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Tazel");
  // Stored as a plain int32_t at the member's offset; the size given here must match m_ModeToSet.
  info->AddProperty(new CResourceReferenceProperty("Mode To Set", PROPERTY_OFFSET(ThisClass, m_ModeToSet),
                                                   sizeof(int32_t), 0, &GetGameManagerModeNames(),
                                                   kPropertyShown, nullptr));
}

IMPLEMENT_CLASS(CStatementSetGameManagerMode, 1.0f, &CStatementSetGameManagerMode::RegisterProperties);
