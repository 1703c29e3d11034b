// The engine-wide switch for dirty-rectangle drawing: on (1) at start. While it is off, props
// do not mark the area they would cover.
#pragma once

#include <cstdint>

uint8_t GetDirtyRectDrawingSwitch();
void SetDirtyRectDrawingSwitch(uint8_t value);
