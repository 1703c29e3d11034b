// Choosing and editing level sets from the menus.
#include "ContentKit.h"
#include "editor/SelectLevelSetWindow.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "script/PropButton.h"

namespace content {

namespace {

// The sets the selection lists. "!None" is the list's first entry, which the selection never
// shows; the others come in their sort ranks.
void AddSet(const char* name, int32_t sortRank, int levels) {
  CPropTazelLevelSet* set = ContentLevelSet(name);
  set->SetSortRank(sortRank);
  for (int i = static_cast<int>(set->GetNumLevels()); i < levels; ++i) {
    auto* level = new CPropTazelLevelStyleSheet;
    level->ResetAllPropertiesToDefault();
    level->m_Name.Format("%s %d", name, i + 1);
    set->InsertLevel(static_cast<uint32_t>(i), level);
  }
}

}  // namespace

void WriteLevelSetWindowFiles() {}

void WriteLevelSetWindowObjects() {
  ContentLevelSet("!None");
  AddSet("Classic", 0, 3);
  AddSet("Relaxed", 1, 2);

  CPlayfieldLayer* front = ContentLayer(ContentLayout("MenuMain"), "Front");
  auto* open = new CStatementOpenSelectLevelSetWindow;
  open->m_bEditorMode = 0;  // the menu chooses a set to play
  front->AppendProp(Button("Level Sets", "Level Sets", 400, 490, open));
}

}  // namespace content
