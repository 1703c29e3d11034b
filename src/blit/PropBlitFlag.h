// The engine-wide blit flag that props set before they draw (CProp::FlagBlit). The particle
// plug-in saves, clears and restores it around its particles; the blitter does not read it.
#pragma once

#include <cstdint>

uint8_t GetPropBlitFlag();
void SetPropBlitFlag(uint8_t value);
