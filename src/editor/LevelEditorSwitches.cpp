#include "editor/LevelEditorSwitches.h"

#include "core/FileUtils.h"
#include "script/PropServices.h"

namespace {

CLevelEditorWindow* g_pEditorWindow = nullptr;
bool g_bEditorEnabled = false;
bool g_bEditorEnabledTested = false;

}  // namespace

bool IsLevelEditorEnabled() {
  if (!g_bEditorEnabledTested) {
    g_bEditorEnabled = FileExists("Enable Unsupported Level Editor.txt");
    g_bEditorEnabledTested = true;
  }
  return g_bEditorEnabled;
}

CLevelEditorWindow* GetLevelEditorWindow() { return g_pEditorWindow; }

void SetLevelEditorWindow(CLevelEditorWindow* window) {
  g_pEditorWindow = window;
  SetLevelEditorWindowOpen(window != nullptr);
}

void ResetLevelEditorEnabledForTest() {
  g_bEditorEnabled = false;
  g_bEditorEnabledTested = false;
}
