// The process's command line and its switches.
#pragma once

#include "core/DString.h"

// Stored once at start-up before any switch is queried.
void SetCommandLineText(const char* text);
const DString& GetCommandLineText();
// Whether the first case-insensitive occurrence of the switch ends the command line or is
// followed by a tab, blank, CR or LF.
bool HasCommandLineSwitch(const char* switchText);
