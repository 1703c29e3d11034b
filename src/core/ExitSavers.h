// What the player did is kept however the game ends. The process leaves through
// port::PortExitProcess, which runs no static destructors, so the objects that keep the
// player's files save them here instead: the close path (Quit, the window's close button,
// Alt+F4, a termination signal) runs the savers once, in the fixed order of their slots,
// after the application object is gone. A fatal report ends the run without them: its data
// may be half read, and the files keep what the last save wrote.
#pragma once

enum class EExitSaver {
  kPlayerData,         // "Player.dat", with every change since the last save
  kLevelSetCache,      // "LevelSetCache.dat"
  kLevelSetSummaries,  // "Levelsets.dat"
  kCount
};

using ExitSaverFunction = void (*)();

// Installs the saver of the slot (null removes it); each layer's hooks install their own.
void SetExitSaver(EExitSaver slot, ExitSaverFunction saver);
// Runs every installed saver in slot order; a call from inside a saver does nothing.
void RunExitSavers();
