#include "core/ExitSavers.h"

#include "core/Hooks.h"

namespace {

ExitSaverFunction g_Savers[static_cast<int>(EExitSaver::kCount)] = {};
bool g_bRunning = false;

}  // namespace

void SetExitSaver(EExitSaver slot, ExitSaverFunction saver) {
  const int index = static_cast<int>(slot);
  if (index >= 0 && index < static_cast<int>(EExitSaver::kCount)) g_Savers[index] = saver;
  bool any = false;
  for (ExitSaverFunction installed : g_Savers) any = any || installed != nullptr;
  NoteHookInstalled("SetExitSaver", any);
}

void RunExitSavers() {
  // A saver's message box pumps; a close met there must not start the savers over.
  if (g_bRunning) return;
  g_bRunning = true;
  for (ExitSaverFunction saver : g_Savers)
    if (saver != nullptr) saver();
  g_bRunning = false;
}
