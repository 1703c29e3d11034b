/*
 * Forwards a request for the debug font to the installed function, or gives null.
 */
#include "vector/DebugFont.h"

namespace {

DebugFontSource g_DebugFontSource = nullptr;

}  // namespace

void SetDebugFontSource(DebugFontSource source) { g_DebugFontSource = source; }

CFont* GetEngineDebugFont() { return g_DebugFontSource != nullptr ? g_DebugFontSource() : nullptr; }
