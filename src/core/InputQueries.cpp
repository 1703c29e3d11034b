/*
 * Forwards key and mouse queries to two installed function pointers, ending the program through
 * RequireHook when the needed one is null.
 */
#include "core/InputQueries.h"

#include "core/Hooks.h"

namespace {

KeyDownQuery g_KeyDown = nullptr;
MousePositionQuery g_MousePosition = nullptr;

}  // namespace

void SetInputQueries(KeyDownQuery keyDown, MousePositionQuery mousePosition) {
  g_KeyDown = keyDown;
  g_MousePosition = mousePosition;
  // Both must be given to count as installed; with either one null the hook is noted as absent.
  NoteHookInstalled("SetInputQueries", keyDown != nullptr && mousePosition != nullptr);
}

bool IsInputKeyDown(uint32_t key) {
  if (g_KeyDown == nullptr) RequireHook("SetInputQueries");
  return g_KeyDown(key);
}

void GetInputMousePosition(int32_t* pX, int32_t* pY) {
  if (g_MousePosition == nullptr) RequireHook("SetInputQueries");
  g_MousePosition(pX, pY);
}
