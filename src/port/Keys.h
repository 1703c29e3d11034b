// Keyboard tables: SDL's key numbers to the PC set-1 scan codes and Windows virtual keys
// that the engine's keyboard state and key messages are built on.
#pragma once

#include <cstdint>

namespace port {

enum : uint32_t {
  VK_BACK = 0x08,
  VK_TAB = 0x09,
  VK_RETURN = 0x0D,
  VK_SHIFT = 0x10,
  VK_CONTROL = 0x11,
  VK_MENU = 0x12,
  VK_PAUSE = 0x13,
  VK_CAPITAL = 0x14,
  VK_ESCAPE = 0x1B,
  VK_SPACE = 0x20,
  VK_PRIOR = 0x21,
  VK_NEXT = 0x22,
  VK_END = 0x23,
  VK_HOME = 0x24,
  VK_LEFT = 0x25,
  VK_UP = 0x26,
  VK_RIGHT = 0x27,
  VK_DOWN = 0x28,
  VK_SNAPSHOT = 0x2C,
  VK_INSERT = 0x2D,
  VK_DELETE = 0x2E,
  VK_LWIN = 0x5B,
  VK_RWIN = 0x5C,
  VK_APPS = 0x5D,
  VK_NUMPAD0 = 0x60,
  VK_MULTIPLY = 0x6A,
  VK_ADD = 0x6B,
  VK_SUBTRACT = 0x6D,
  VK_DECIMAL = 0x6E,
  VK_DIVIDE = 0x6F,
  VK_F1 = 0x70,
  VK_NUMLOCK = 0x90,
  VK_SCROLL = 0x91,
  VK_OEM_1 = 0xBA,
  VK_OEM_PLUS = 0xBB,
  VK_OEM_COMMA = 0xBC,
  VK_OEM_MINUS = 0xBD,
  VK_OEM_PERIOD = 0xBE,
  VK_OEM_2 = 0xBF,
  VK_OEM_3 = 0xC0,
  VK_OEM_4 = 0xDB,
  VK_OEM_5 = 0xDC,
  VK_OEM_6 = 0xDD,
  VK_OEM_7 = 0xDE,
  VK_OEM_102 = 0xE2,
};

// The key's PC scan code, with 256 added for extended (E0-prefixed) keys; 0 when the key
// has none. sdlScancode is an SDL_Scancode value.
uint32_t ScancodeToPcScanCode(int sdlScancode);

// The Windows virtual key of a key; 0 when it has none. Letters and digits follow the
// keyboard layout (sdlKeycode), keys without a character follow their position.
uint32_t KeyToVirtualKey(int sdlScancode, int sdlKeycode);

// The character Windows makes for a key that SDL's text input leaves out (Backspace,
// Tab, Enter, Escape, and Ctrl with a letter); 0 for every other key.
uint32_t ControlCharacterOfKey(uint32_t virtualKey, bool control, bool alt);

// Windows-1252 byte of a Unicode character, or -1 when it has none.
int UnicodeToCp1252(uint32_t codepoint);

}  // namespace port
