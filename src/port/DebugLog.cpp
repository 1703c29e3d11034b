/*
 * Passes each line to the sink if one is set, and otherwise appends it to the file named in the
 * environment.
 */
#include "port/DebugLog.h"

#include <cstdio>
#include <cstdlib>

namespace port {

namespace {
DebugLogSink g_Sink = nullptr;
}

void WriteDebugLog(const char* line) {
  if (line == nullptr) return;
  if (g_Sink != nullptr) {
    g_Sink(line);
    return;
  }
  const char* path = std::getenv("TROVEL_DEBUG_LOG");
  if (path == nullptr || *path == '\0') return;
  if (std::FILE* file = std::fopen(path, "a")) {
    std::fprintf(file, "%s\n", line);
    // Closing after each line writes it out at once, so it survives a later crash.
    std::fclose(file);
  }
}

void SetDebugLogSink(DebugLogSink sink) { g_Sink = sink; }

}  // namespace port
