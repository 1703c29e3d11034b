/*
 * Keeps one process-wide byte, initially 1, behind a getter and setter.
 */
#include "frame/DirtyRectDrawingSwitch.h"

namespace {
uint8_t g_DirtyRectDrawing = 1;
}

uint8_t GetDirtyRectDrawingSwitch() { return g_DirtyRectDrawing; }
void SetDirtyRectDrawingSwitch(uint8_t value) { g_DirtyRectDrawing = value; }
