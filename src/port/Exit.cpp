/*
 * One process-wide hook sees the exit code before the process ends.
 */
#include "port/Exit.h"

#include <cstdio>
#include <cstdlib>

namespace port {

namespace {
ExitHook g_ExitHook = nullptr;
}

void PortExitProcess(int code) {
  if (g_ExitHook != nullptr) {
    g_ExitHook(code);
  }
  // Buffered output would be lost otherwise: _Exit runs no atexit handlers or static destructors.
  std::fflush(nullptr);
  std::_Exit(code);
}

ExitHook SetExitHook(ExitHook hook) {
  ExitHook previous = g_ExitHook;
  g_ExitHook = hook;
  return previous;
}

}  // namespace port
