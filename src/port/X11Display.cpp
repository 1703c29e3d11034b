/*
 * Finds the name of the X display that SDL's video runs on, taking it from the main window's own
 * connection first and from DISPLAY when no window can tell.
 */
#include "port/X11Display.h"

#include <cstdlib>
#include <cstring>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include "port/Window.h"

namespace port {

std::string SdlDisplayName() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return "";
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return "";
  if (SDL_Window* window = static_cast<SDL_Window*>(GetMainWindow())) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11 &&
        info.info.x11.display != nullptr) {
      // The string belongs to the connection; the return value copies it.
      return DisplayString(info.info.x11.display);
    }
  }
  const char* name = std::getenv("DISPLAY");
  return name != nullptr ? name : "";
}

}  // namespace port
