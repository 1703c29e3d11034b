// The program's own paths: the start-up module's file, its folder and base name, and the
// system's temporary folder.
#pragma once

#include <cstdint>
#include <string>

// The file of the start-up module (the launcher's own program when the record names
// none). False, with an empty buffer, when the path cannot be found or does not fit.
bool GetModuleFilePath(char* buffer, uint32_t size);
// That path up to and including its last separator.
bool GetModuleFolder(char* buffer, uint32_t size);
// The same folder at any length; empty when the path cannot be found.
std::string GetModuleFolderText();
// The file name of that path, cut at its first '.' and its first blank.
bool GetModuleBaseName(char* buffer, uint32_t size);
bool SetCurrentFolderFromModule();
// The system's temporary folder, with a trailing separator.
bool GetTempFolder(char* buffer, uint32_t size);
