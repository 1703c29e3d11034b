// Paths the system gives the program: the file of a loaded module, the temporary folder,
// and the current folder.
#pragma once

#include <string>

namespace port {

// The file of the module that holds address (any function or object of it); the running
// executable when address is null. Empty when it cannot be found.
std::string GetModulePath(const void* address);
// The file of the module that holds the engine itself (Trovel.bin, or a test program that
// links the engine).
std::string GetEngineModulePath();
// $TMPDIR when set, else /tmp; without a trailing separator.
std::string GetTempFolder();
bool SetCurrentFolder(const char* path);

}  // namespace port
