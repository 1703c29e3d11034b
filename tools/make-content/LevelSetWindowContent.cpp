// Choosing and editing level sets from the menus.
#include "ContentKit.h"
#include "editor/SelectLevelSetWindow.h"
#include "game/LevelSet.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "script/PropButton.h"

namespace content {

void WriteLevelSetWindowFiles() {}

void WriteLevelSetWindowObjects() {
  // The list's first entry, which the selection never shows; the sets it lists are the
  // game's own.
  ContentLevelSet("!None");

  CPlayfieldLayer* front = ContentLayer(ContentLayout("MenuMain"), "Front");
  auto* open = new CStatementOpenSelectLevelSetWindow;
  open->m_bEditorMode = 0;  // the menu chooses a set to play
  front->AppendProp(Button("Level Sets", "Level Sets", 400, 490, open));
}

}  // namespace content
