// Loading shared libraries at run time and the path of the running program.
#pragma once

#include <string>

namespace port {

using LibraryHandle = void*;

// Loads the library at an exact path; null on failure.
LibraryHandle OpenLibrary(const char* path);
// The address of an exported symbol, or null.
void* FindLibrarySymbol(LibraryHandle library, const char* name);
void CloseLibrary(LibraryHandle library);
// The loader's last error text, for diagnostics.
std::string LastLibraryError();

// Absolute path of the running executable; empty when it cannot be found.
std::string GetExecutablePath();

}  // namespace port
