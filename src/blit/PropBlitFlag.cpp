/*
 * Holds one byte shared by the whole process, initially 0.
 */
#include "blit/PropBlitFlag.h"

namespace {
uint8_t g_PropBlitFlag = 0;
}

uint8_t GetPropBlitFlag() { return g_PropBlitFlag; }
void SetPropBlitFlag(uint8_t value) { g_PropBlitFlag = value; }
