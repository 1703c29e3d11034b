// One program-wide byte, 0 at start: while it is set, presenting the screen waits for the
// vertical blank. The game root loads it from "VSynch"; a script statement switches it.
#pragma once

#include <cstdint>

uint8_t GetVSynchSwitch();
void SetVSynchSwitch(uint8_t value);
