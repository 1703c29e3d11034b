/*
 * Holds one window pointer and updates the separate open flag in the same setter, so the two
 * agree.
 */
#include "editor/LevelEditorSwitches.h"

#include "core/Application.h"

namespace {

CLevelEditorWindow* g_pEditorWindow = nullptr;

}  // namespace

CLevelEditorWindow* GetLevelEditorWindow() { return g_pEditorWindow; }

void SetLevelEditorWindow(CLevelEditorWindow* window) {
  g_pEditorWindow = window;
  SetLevelEditorWindowOpen(window != nullptr);
}
