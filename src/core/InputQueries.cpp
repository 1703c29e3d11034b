#include "core/InputQueries.h"

namespace {

KeyDownQuery g_KeyDown = nullptr;
MousePositionQuery g_MousePosition = nullptr;

}  // namespace

void SetInputQueries(KeyDownQuery keyDown, MousePositionQuery mousePosition) {
  g_KeyDown = keyDown;
  g_MousePosition = mousePosition;
}

bool IsInputKeyDown(uint32_t key) { return g_KeyDown != nullptr && g_KeyDown(key); }

void GetInputMousePosition(int32_t* pX, int32_t* pY) {
  if (g_MousePosition != nullptr) {
    g_MousePosition(pX, pY);
    return;
  }
  if (pX) *pX = 0;
  if (pY) *pY = 0;
}
