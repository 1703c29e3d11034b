/*
 * Keeps two function pointers through which the tools reach the editor window and give the mouse
 * back; null means not installed.
 */
#include "ui/EditorToolHooks.h"

#include "core/Hooks.h"
#include "ui/JWindow.h"

namespace {

CJWindow* (*g_pEditorWindow)() = nullptr;
void (*g_pReturnMouse)() = nullptr;

}  // namespace

void SetEditorToolHooks(CJWindow* (*editorWindow)(), void (*returnMouse)()) {
  g_pEditorWindow = editorWindow;
  g_pReturnMouse = returnMouse;
  NoteHookInstalled("SetEditorToolHooks", editorWindow != nullptr);
}

CJWindow* GetEditorToolMenuOwner(CJWindow* fallback) {
  CJWindow* owner = g_pEditorWindow ? g_pEditorWindow() : nullptr;
  // Covers a missing hook and one that returns null.
  if (!owner) owner = fallback;
  return owner ? owner->GetRoot() : nullptr;
}

void ReturnMouseToEditorWindow() {
  if (g_pReturnMouse) g_pReturnMouse();
}
