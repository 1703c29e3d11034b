// The X display the port's X11 helpers (raw mice, the clipboard selection) open beside SDL.
#pragma once

#include <string>

namespace port {

// The display SDL drew its window on, or the one it would use; empty when SDL's video is not
// X11.
std::string SdlDisplayName();

}  // namespace port
