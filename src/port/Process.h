// Starting other programs. A program gets its arguments as a vector and is started
// directly with posix_spawn: never through a shell, never as one joined command line, so
// no argument can change what runs. Documents and web addresses open through xdg-open
// with the path as its one argument.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace port {

// 0 means no process.
using ProcessHandle = intptr_t;

struct SpawnRequest {
  std::string program;                 // a path, or a bare name looked up in PATH
  std::vector<std::string> arguments;  // without the program itself
  std::string workingFolder;           // empty: the current folder
  bool hidden = false;                 // output goes to /dev/null
};

// False when the program cannot be started (not found, not executable, bad folder).
bool SpawnProcess(const SpawnRequest& request, ProcessHandle* pProcess);
// True while the process has not ended; false for an unknown handle.
bool IsProcessRunning(ProcessHandle process);
// Waits for the end of the process; its exit code, or -1 when it is unknown or was killed.
int WaitForProcess(ProcessHandle process);

// Opens a document, folder or web address with the desktop's handler.
bool OpenWithDesktop(const char* path);

// Tests replace the desktop opener to see the path it would get (null restores xdg-open).
using DesktopOpener = bool (*)(const char* path);
DesktopOpener SetDesktopOpener(DesktopOpener opener);

}  // namespace port
