// Loading shared libraries at run time and the path of the running program.
#pragma once

#include <string>

namespace port {

using LibraryHandle = void*;

enum class LibraryFileState { Present, Missing, Damaged };
// Whether a library file is there and whole: its ELF headers, program headers, segments
// and sections all lie inside the file. A truncated library would otherwise load and then
// die of a bus error on the first touch of a missing page.
LibraryFileState CheckLibraryFile(const char* path);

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
