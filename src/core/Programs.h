// Other programs and documents: starting a program, asking whether it still runs, and
// opening a document with the desktop's handler.
#pragma once

#include <cstdint>
#include <vector>

#include "core/DString.h"

using ProcessHandle = intptr_t;

// Starts a program with its own argument vector, never through a shell: each argument
// reaches the program whole, whatever blanks or quotes it holds. '\' in the program path
// and the working folder (null: the current one) separate folders. hidden sends the
// program's output nowhere. The handle, when asked for, is 0 on failure.
bool RunProgram(const char* programPath, const std::vector<DString>& arguments, bool hidden,
                ProcessHandle* pProcess = nullptr, const char* workingFolder = nullptr);
bool IsProcessRunning(ProcessHandle process);
// A document, folder or web address, opened by the desktop's handler for it.
bool OpenDocument(const char* path);
