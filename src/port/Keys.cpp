/*
 * Translates SDL key events into the numbers Windows code expects, and Unicode characters into
 * Windows-1252 bytes. One key press can pass through several of these functions: its SDL scancode
 * gives the PC scan code, scancode and keycode together give the virtual key, and that virtual key
 * with the modifier state gives a control character. The functions keep no state and do not call
 * each other, so they can be used in any order. The key functions answer 0 for no match, but the
 * character conversion answers -1, because 0 is a valid byte there.
 */
#include "port/Keys.h"

#include <SDL.h>

namespace port {

// Depends on the physical key alone, so the keyboard layout plays no part. Adding 256 keeps apart
// keys that share a low byte: Enter is 0x1C and keypad Enter 0x11C, keypad 4 is 0x4B and the left
// arrow 0x14B. A caller can take the low byte as the code and bit 8 as the extended flag.
uint32_t ScancodeToPcScanCode(int sdlScancode) {
  const uint32_t E = 256;
  // clang-format off
  switch (sdlScancode) {
    case SDL_SCANCODE_A: return 0x1E;
    case SDL_SCANCODE_B: return 0x30;
    case SDL_SCANCODE_C: return 0x2E;
    case SDL_SCANCODE_D: return 0x20;
    case SDL_SCANCODE_E: return 0x12;
    case SDL_SCANCODE_F: return 0x21;
    case SDL_SCANCODE_G: return 0x22;
    case SDL_SCANCODE_H: return 0x23;
    case SDL_SCANCODE_I: return 0x17;
    case SDL_SCANCODE_J: return 0x24;
    case SDL_SCANCODE_K: return 0x25;
    case SDL_SCANCODE_L: return 0x26;
    case SDL_SCANCODE_M: return 0x32;
    case SDL_SCANCODE_N: return 0x31;
    case SDL_SCANCODE_O: return 0x18;
    case SDL_SCANCODE_P: return 0x19;
    case SDL_SCANCODE_Q: return 0x10;
    case SDL_SCANCODE_R: return 0x13;
    case SDL_SCANCODE_S: return 0x1F;
    case SDL_SCANCODE_T: return 0x14;
    case SDL_SCANCODE_U: return 0x16;
    case SDL_SCANCODE_V: return 0x2F;
    case SDL_SCANCODE_W: return 0x11;
    case SDL_SCANCODE_X: return 0x2D;
    case SDL_SCANCODE_Y: return 0x15;
    case SDL_SCANCODE_Z: return 0x2C;
    case SDL_SCANCODE_1: return 0x02;
    case SDL_SCANCODE_2: return 0x03;
    case SDL_SCANCODE_3: return 0x04;
    case SDL_SCANCODE_4: return 0x05;
    case SDL_SCANCODE_5: return 0x06;
    case SDL_SCANCODE_6: return 0x07;
    case SDL_SCANCODE_7: return 0x08;
    case SDL_SCANCODE_8: return 0x09;
    case SDL_SCANCODE_9: return 0x0A;
    case SDL_SCANCODE_0: return 0x0B;
    case SDL_SCANCODE_RETURN: return 0x1C;
    case SDL_SCANCODE_ESCAPE: return 0x01;
    case SDL_SCANCODE_BACKSPACE: return 0x0E;
    case SDL_SCANCODE_TAB: return 0x0F;
    case SDL_SCANCODE_SPACE: return 0x39;
    case SDL_SCANCODE_MINUS: return 0x0C;
    case SDL_SCANCODE_EQUALS: return 0x0D;
    case SDL_SCANCODE_LEFTBRACKET: return 0x1A;
    case SDL_SCANCODE_RIGHTBRACKET: return 0x1B;
    case SDL_SCANCODE_BACKSLASH: return 0x2B;
    // The key beside Enter on ISO keyboards shares its code with the backslash of ANSI keyboards,
    // so the two cannot be told apart by the result.
    case SDL_SCANCODE_NONUSHASH: return 0x2B;
    case SDL_SCANCODE_SEMICOLON: return 0x27;
    case SDL_SCANCODE_APOSTROPHE: return 0x28;
    case SDL_SCANCODE_GRAVE: return 0x29;
    case SDL_SCANCODE_COMMA: return 0x33;
    case SDL_SCANCODE_PERIOD: return 0x34;
    case SDL_SCANCODE_SLASH: return 0x35;
    case SDL_SCANCODE_CAPSLOCK: return 0x3A;
    case SDL_SCANCODE_F1: return 0x3B;
    case SDL_SCANCODE_F2: return 0x3C;
    case SDL_SCANCODE_F3: return 0x3D;
    case SDL_SCANCODE_F4: return 0x3E;
    case SDL_SCANCODE_F5: return 0x3F;
    case SDL_SCANCODE_F6: return 0x40;
    case SDL_SCANCODE_F7: return 0x41;
    case SDL_SCANCODE_F8: return 0x42;
    case SDL_SCANCODE_F9: return 0x43;
    case SDL_SCANCODE_F10: return 0x44;
    // F11 and F12 do not follow on from F10 at 0x44, because 0x45 and 0x46 belong to Pause and
    // Scroll Lock.
    case SDL_SCANCODE_F11: return 0x57;
    case SDL_SCANCODE_F12: return 0x58;
    case SDL_SCANCODE_PRINTSCREEN: return E + 0x37;
    case SDL_SCANCODE_SCROLLLOCK: return 0x46;
    case SDL_SCANCODE_PAUSE: return 0x45;
    case SDL_SCANCODE_INSERT: return E + 0x52;
    case SDL_SCANCODE_HOME: return E + 0x47;
    case SDL_SCANCODE_PAGEUP: return E + 0x49;
    case SDL_SCANCODE_DELETE: return E + 0x53;
    case SDL_SCANCODE_END: return E + 0x4F;
    case SDL_SCANCODE_PAGEDOWN: return E + 0x51;
    case SDL_SCANCODE_RIGHT: return E + 0x4D;
    case SDL_SCANCODE_LEFT: return E + 0x4B;
    case SDL_SCANCODE_DOWN: return E + 0x50;
    case SDL_SCANCODE_UP: return E + 0x48;
    // Pause and Num Lock share 0x45, and only the added 256 separates them: Pause gives 0x45, Num
    // Lock 0x145.
    case SDL_SCANCODE_NUMLOCKCLEAR: return E + 0x45;
    case SDL_SCANCODE_KP_DIVIDE: return E + 0x35;
    case SDL_SCANCODE_KP_MULTIPLY: return 0x37;
    case SDL_SCANCODE_KP_MINUS: return 0x4A;
    case SDL_SCANCODE_KP_PLUS: return 0x4E;
    case SDL_SCANCODE_KP_ENTER: return E + 0x1C;
    case SDL_SCANCODE_KP_1: return 0x4F;
    case SDL_SCANCODE_KP_2: return 0x50;
    case SDL_SCANCODE_KP_3: return 0x51;
    case SDL_SCANCODE_KP_4: return 0x4B;
    case SDL_SCANCODE_KP_5: return 0x4C;
    case SDL_SCANCODE_KP_6: return 0x4D;
    case SDL_SCANCODE_KP_7: return 0x47;
    case SDL_SCANCODE_KP_8: return 0x48;
    case SDL_SCANCODE_KP_9: return 0x49;
    case SDL_SCANCODE_KP_0: return 0x52;
    case SDL_SCANCODE_KP_PERIOD: return 0x53;
    case SDL_SCANCODE_NONUSBACKSLASH: return 0x56;
    case SDL_SCANCODE_APPLICATION: return E + 0x5D;
    case SDL_SCANCODE_LCTRL: return 0x1D;
    case SDL_SCANCODE_LSHIFT: return 0x2A;
    case SDL_SCANCODE_LALT: return 0x38;
    case SDL_SCANCODE_LGUI: return E + 0x5B;
    case SDL_SCANCODE_RCTRL: return E + 0x1D;
    case SDL_SCANCODE_RSHIFT: return 0x36;
    case SDL_SCANCODE_RALT: return E + 0x38;
    case SDL_SCANCODE_RGUI: return E + 0x5C;
    default: return 0;
  }
  // clang-format on
}

// Tries the character first and the position second, so the order of the tests matters. On a
// German layout the key at the US Y position has keycode 'z' and gives 'Z'; testing the scancode
// first would give 'Y'. SDL reports letters in lower case while virtual keys use the capitals,
// hence the shift from 'a' to 'A'.
uint32_t KeyToVirtualKey(int sdlScancode, int sdlKeycode) {
  if (sdlKeycode >= 'a' && sdlKeycode <= 'z') return static_cast<uint32_t>(sdlKeycode - 'a' + 'A');
  if (sdlKeycode >= '0' && sdlKeycode <= '9') return static_cast<uint32_t>(sdlKeycode);
  // clang-format off
  switch (sdlKeycode) {
    // The VK_OEM names follow the US layout, so a punctuation character picks the key that carries
    // it there, wherever it sits on the user's keyboard.
    case ';': return VK_OEM_1;
    case '=': return VK_OEM_PLUS;
    case ',': return VK_OEM_COMMA;
    case '-': return VK_OEM_MINUS;
    case '.': return VK_OEM_PERIOD;
    case '/': return VK_OEM_2;
    case '`': return VK_OEM_3;
    case '[': return VK_OEM_4;
    case '\\': return VK_OEM_5;
    case ']': return VK_OEM_6;
    case '\'': return VK_OEM_7;
    default: break;
  }
  // clang-format on
  if (sdlScancode >= SDL_SCANCODE_F1 && sdlScancode <= SDL_SCANCODE_F12) {
    return VK_F1 + static_cast<uint32_t>(sdlScancode - SDL_SCANCODE_F1);
  }
  // SDL numbers F13 to F24 in a block apart from F1 to F12, while the virtual keys run on without
  // a gap. The 12 bridges that: F13 gives 0x70 + 12 + 0 = 0x7C.
  if (sdlScancode >= SDL_SCANCODE_F13 && sdlScancode <= SDL_SCANCODE_F24) {
    return VK_F1 + 12 + static_cast<uint32_t>(sdlScancode - SDL_SCANCODE_F13);
  }
  // SDL places keypad 0 after keypad 9, so only 1 to 9 can be computed: keypad 1 gives 0x61 and
  // keypad 9 gives 0x69. Keypad 0 has its own case below.
  if (sdlScancode >= SDL_SCANCODE_KP_1 && sdlScancode <= SDL_SCANCODE_KP_9) {
    return VK_NUMPAD0 + 1 + static_cast<uint32_t>(sdlScancode - SDL_SCANCODE_KP_1);
  }
  // Reached when the keycode is none of the characters above, as on a Cyrillic layout. The key
  // then counts as the US letter at its position, so shortcuts on letters still work there.
  if (sdlScancode >= SDL_SCANCODE_A && sdlScancode <= SDL_SCANCODE_Z) {
    return 'A' + static_cast<uint32_t>(sdlScancode - SDL_SCANCODE_A);
  }
  // The same fallback for the digit row: on a French layout the first key has keycode '&' and
  // still gives '1'. As on the keypad, SDL puts 0 after 9, so it is handled in the switch.
  if (sdlScancode >= SDL_SCANCODE_1 && sdlScancode <= SDL_SCANCODE_9) {
    return '1' + static_cast<uint32_t>(sdlScancode - SDL_SCANCODE_1);
  }
  // clang-format off
  switch (sdlScancode) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_RETURN: return VK_RETURN;
    case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE: return VK_BACK;
    case SDL_SCANCODE_TAB: return VK_TAB;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
    case SDL_SCANCODE_PRINTSCREEN: return VK_SNAPSHOT;
    case SDL_SCANCODE_SCROLLLOCK: return VK_SCROLL;
    case SDL_SCANCODE_PAUSE: return VK_PAUSE;
    case SDL_SCANCODE_INSERT: return VK_INSERT;
    case SDL_SCANCODE_HOME: return VK_HOME;
    case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
    case SDL_SCANCODE_DELETE: return VK_DELETE;
    case SDL_SCANCODE_END: return VK_END;
    case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
    case SDL_SCANCODE_RIGHT: return VK_RIGHT;
    case SDL_SCANCODE_LEFT: return VK_LEFT;
    case SDL_SCANCODE_DOWN: return VK_DOWN;
    case SDL_SCANCODE_UP: return VK_UP;
    case SDL_SCANCODE_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
    case SDL_SCANCODE_KP_PERIOD: return VK_DECIMAL;
    case SDL_SCANCODE_NONUSBACKSLASH: return VK_OEM_102;
    case SDL_SCANCODE_APPLICATION: return VK_APPS;
    // Left and right Control, Shift and Alt merge into one virtual key each; the scan code still
    // tells them apart. The two GUI keys stay separate.
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return VK_CONTROL;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return VK_SHIFT;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return VK_MENU;
    case SDL_SCANCODE_LGUI: return VK_LWIN;
    case SDL_SCANCODE_RGUI: return VK_RWIN;
    // From here on, punctuation keys fall back to their US position when the layout puts another
    // character on them.
    case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
    case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
    case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
    case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
    case SDL_SCANCODE_BACKSLASH: return VK_OEM_5;
    case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
    case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
    case SDL_SCANCODE_GRAVE: return VK_OEM_3;
    case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
    case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH: return VK_OEM_2;
    default: return 0;
  }
  // clang-format on
}

// Alt wins over the other modifiers, so Ctrl+Alt+A gives 0 and not 1. A letter without Control
// also gives 0, since its character comes from text input.
uint32_t ControlCharacterOfKey(uint32_t virtualKey, bool control, bool alt) {
  if (alt) {
    return 0;
  }
  // Ctrl+A gives 1 and Ctrl+Z gives 26. Some results match those of other keys: Ctrl+H gives 8
  // like Backspace, and Ctrl+M gives 13 like Enter.
  if (control && virtualKey >= 'A' && virtualKey <= 'Z') {
    return virtualKey - 'A' + 1;
  }
  // clang-format off
  switch (virtualKey) {
    case VK_BACK: return 8;
    case VK_TAB: return control ? 0 : 9;
    case VK_RETURN: return control ? 10 : 13;
    case VK_ESCAPE: return 27;
    default: return 0;
  }
  // clang-format on
}

// Characters below 0x80 and from 0xA0 to 0xFF have the same number in both sets and pass straight
// through. The rest are looked up in the table for bytes 0x80 to 0x9F.
int UnicodeToCp1252(uint32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
    return static_cast<int>(c);
  }
  // The index plus 0x80 is the byte: 0x2019 stands at index 18 and gives 0x92. A 0 marks a byte
  // without a character, so U+0081 gives -1, although Cp1252ToUnicode turns byte 0x81 into U+0081.
  static const uint16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                     0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  for (int i = 0; i < 32; ++i) {
    if (kHigh[i] != 0 && kHigh[i] == c) {
      return 0x80 + i;
    }
  }
  return -1;
}

}  // namespace port
