// The debug log: trace lines that are of use to a developer and no one else. They go to the
// file named by $TROVEL_DEBUG_LOG, or nowhere; tests catch them with a sink.
#pragma once

namespace port {

void WriteDebugLog(const char* line);
// Null puts the file (or nothing) back.
using DebugLogSink = void (*)(const char* line);
void SetDebugLogSink(DebugLogSink sink);

}  // namespace port
