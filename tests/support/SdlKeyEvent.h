// A key event as SDL delivers it, for the tests that feed the window's event path as a person
// types: each key down and up its own event, with the modifiers held at that moment.
#pragma once

#include <cstdint>
#include <cstring>

#include <SDL.h>

namespace testsupport {

inline SDL_Event SdlKeyEvent(uint32_t type, SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod = KMOD_NONE,
                             uint8_t repeat = 0) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = type;
  e.key.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat;
  e.key.keysym.scancode = scancode;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  return e;
}

}  // namespace testsupport
