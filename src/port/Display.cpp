/*
 * Reports the modes, size and depth of SDL's display 0, or a test's replacements for them. Each
 * query checks the override first, so tests never start the video driver, and otherwise calls
 * InitVideo before asking SDL.
 */
#include "port/Display.h"

#include <SDL.h>

#include "port/Window.h"

namespace port {

namespace {
bool g_Overridden = false;
std::vector<DisplayMode> g_TestModes;
uint32_t g_TestDepth = 0;

// A two-byte 5-6-5 format gives 16, and a packed three-byte format gives 24.
uint32_t DepthOf(uint32_t format) {
  // SDL counts the unused byte of 8-8-8 formats out; Windows reports 32 for them.
  return SDL_BYTESPERPIXEL(format) == 4 ? 32u : static_cast<uint32_t>(SDL_BITSPERPIXEL(format));
}
}  // namespace

std::vector<DisplayMode> GetDisplayModes() {
  if (g_Overridden) return g_TestModes;
  std::vector<DisplayMode> modes;
  if (!InitVideo()) return modes;
  int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode mode;
    if (SDL_GetDisplayMode(0, i, &mode) == 0 && mode.w > 0 && mode.h > 0) {
      modes.push_back({static_cast<uint32_t>(mode.w), static_cast<uint32_t>(mode.h), DepthOf(mode.format)});
    }
  }
  return modes;
}

uint32_t GetDesktopDepth() {
  if (g_Overridden) return g_TestDepth;
  if (!InitVideo()) return 0;
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return 0;
  return DepthOf(mode.format);
}

DisplayMode GetDesktopMode() {
  if (g_Overridden) {
    DisplayMode largest{0, 0, g_TestDepth};
    for (const DisplayMode& mode : g_TestModes) {
      // The areas are compared in 64 bits so that the product cannot wrap. 800x600 (480,000)
      // replaces 640x480 (307,200), and of equal areas the first listed stays.
      if (uint64_t(mode.width) * mode.height > uint64_t(largest.width) * largest.height) {
        largest.width = mode.width;
        largest.height = mode.height;
      }
    }
    return largest;
  }
  if (!InitVideo()) return {0, 0, 0};
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0 || mode.w <= 0 || mode.h <= 0) return {0, 0, 0};
  return {static_cast<uint32_t>(mode.w), static_cast<uint32_t>(mode.h), DepthOf(mode.format)};
}

void SetDisplayModesForTest(const std::vector<DisplayMode>& modes, uint32_t desktopDepth) {
  // Either a mode or a depth turns the override on, so an empty list with depth 16 simulates a
  // display without modes.
  g_Overridden = !modes.empty() || desktopDepth != 0;
  g_TestModes = modes;
  g_TestDepth = desktopDepth;
}

}  // namespace port
