// Display modes as the screen's mode table sees them.
#pragma once

#include <cstdint>
#include <vector>

namespace port {

struct DisplayMode {
  uint32_t width, height, bitsPerPixel;
};

// Every mode of the main display, as the video driver lists them; empty without video.
std::vector<DisplayMode> GetDisplayModes();
// The desktop's colour depth in bits (0 when unknown).
uint32_t GetDesktopDepth();
// The desktop's size and depth (all 0 when unknown); with test modes, the largest of them at the
// test's desktop depth.
DisplayMode GetDesktopMode();

// Tests replace what the driver reports (an empty list with depth 0 restores the driver).
void SetDisplayModesForTest(const std::vector<DisplayMode>& modes, uint32_t desktopDepth);

}  // namespace port
