// What the input layer, the message pump and the game base answer for the folders below
// them, installed at program load.
#include "core/EventPump.h"
#include "core/InputQueries.h"
#include "object/StaticInit.h"
#include "platform/Keyboard.h"
#include "platform/MessagePump.h"

namespace {

bool KeyboardKeyDown(uint32_t key) { return GetKeyboard()->IsKeyDown(key); }

void MousePosition(int32_t* pX, int32_t* pY) {
  int32_t x = 0, y = 0;
  GetMouse()->GetPosition(&x, &y);
  if (pX) *pX = x;
  if (pY) *pY = y;
}

void InstallPlatformHooks() {
  SetInputQueries(&KeyboardKeyDown, &MousePosition);
  SetEventPump(&ProcessSystemEvents);
}

const CStaticInitCall s_InstallPlatformHooks(&InstallPlatformHooks);

}  // namespace
