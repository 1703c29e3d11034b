// Text drawn straight onto the main window's picture while the game loads and its
// message loop is blocked: the presenter's back surface, shown at once. Glyphs come from
// a sans-serif system font at 12 pixels (Arial where installed, else DejaVu Sans),
// rendered without smoothing so that they read the same in every pixel format.
#pragma once

#include <cstdint>

namespace port {

class ConsoleText {
 public:
  // Ready while a font is loaded and the presenter has a surface to draw on.
  static bool IsReady();
  // Width and line height of 8-bit (Windows-1252) text.
  static void Measure(const char* text, int32_t* pWidth, int32_t* pHeight);
  static void FillRect(int32_t x, int32_t y, int32_t width, int32_t height, bool white);
  // Black glyphs on white cells, top-left at (x, y).
  static void Draw(int32_t x, int32_t y, const char* text);
  // Shows everything drawn since the last flush.
  static void Flush();
};

}  // namespace port
