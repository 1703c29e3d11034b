// What every harness shares: a temporary folder to work in, fatal reports and exit requests
// caught as the system's own answers, and seeds written by the engine's own writers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Makes a fresh temporary folder the current folder (removed at exit) and routes message
// boxes and exit requests to the harness. When TROVEL_FUZZ_SEEDS names a folder, calls
// writeSeeds with it and ends the process instead.
void Start(void (*writeSeeds)(const std::string& folder));

// Runs fn; an exit that the system asks for (a fatal report) unwinds back here and is no
// finding. Memory left behind by such an exit is not reported as a leak: the real process
// would have ended there. True when fn returned normally.
template <typename Fn>
bool Run(Fn&& fn);

// Writes bytes to a file below the current folder, creating folders on the way.
void WriteFile(const std::string& name, const void* bytes, size_t size);
inline void WriteFile(const std::string& name, const std::string& bytes) {
  WriteFile(name, bytes.data(), bytes.size());
}
std::string ReadFile(const std::string& path);
// Removes a file or a folder tree below the current folder.
void Remove(const std::string& name);

// Seed folder helpers.
void WriteSeed(const std::string& folder, const std::string& name, const std::string& bytes);

struct ExitRequested {
  int Code;
};

void BeginTracking();
void EndTracking(bool exited);

template <typename Fn>
bool Run(Fn&& fn) {
  BeginTracking();
  try {
    fn();
  } catch (const ExitRequested&) {
    EndTracking(true);
    return false;
  }
  EndTracking(false);
  return true;
}

}  // namespace fuzz
