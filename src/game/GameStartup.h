// The game's side of the start-up: what StartGame asks of the game before and after the
// main window exists.
#pragma once

class CGameBase;

// Registers the user level-set files with the desktop, the game as their opener.
void RegisterLevelSetFileType();
// Creates the game's application object (the engine start-up runs in its constructor).
CGameBase* StartGameApplication();
