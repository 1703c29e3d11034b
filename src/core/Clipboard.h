// Text on the system clipboard, in the engine's string form.
#pragma once

#include "core/DString.h"

// Replaces the clipboard's contents with the text (UTF-16 or Windows-1252).
void SetClipboardText(const DString& text);
// The clipboard's text, or the empty string. Characters that fit in 8 bits come back as
// Windows-1252 text; anything else as UTF-16.
DString GetClipboardText();
bool ClipboardHoldsText();
