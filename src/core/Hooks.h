// The roles that a lower layer defines and a higher one fills (docs/ENGINEERING.md lists them).
// Each setter notes here, under its own name, whether its hook is installed, so the running game
// can be asked which are. A role whose unset default would be wrong behaviour asks for its hook
// with RequireHook on first use: a fatal error that names the hook, never a silent default.
#pragma once

#include <string>
#include <vector>

void NoteHookInstalled(const char* name, bool installed);
bool IsHookInstalled(const char* name);
bool WasHookEverInstalled(const char* name);
// Sorted by name.
std::vector<std::string> GetInstalledHookNames();
// Also those installed for a while only (a loading display's), sorted by name.
std::vector<std::string> GetEverInstalledHookNames();
// Ends the program with a fatal error naming the hook when it is not installed.
void RequireHook(const char* name);
