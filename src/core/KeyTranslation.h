// The engine's key codes of virtual keys, which the message pump adds to the typed keys.
#pragma once

#include <cstdint>

// Engine key codes of virtual keys (2 to 30); 0 for keys without one. Tab counts only
// while a Ctrl key is held.
uint32_t TranslateVirtualKey(uint32_t virtualKey);
