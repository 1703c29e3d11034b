/*
 * Finds module files through the dynamic linker, picks the temporary folder and changes the
 * current folder, reporting failure as an empty path or false.
 */
#include "port/ModulePath.h"

#include <cstdlib>

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include "port/DynamicLibrary.h"
#include "port/FileSystem.h"

namespace port {

std::string GetModulePath(const void* address) {
  if (address == nullptr) return GetExecutablePath();
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr || *info.dli_fname == 0) return std::string();
  // Resolves links and relative parts; realpath allocates the result, so it is freed after the
  // copy.
  char* resolved = realpath(info.dli_fname, nullptr);
  if (resolved == nullptr) return std::string();
  std::string path(resolved);
  std::free(resolved);
  return path;
}

std::string GetEngineModulePath() {
  // Its own address identifies the module it is linked into.
  return GetModulePath(reinterpret_cast<const void*>(&GetEngineModulePath));
}

std::string GetTempFolder() {
  const char* folder = std::getenv("TMPDIR");
  // "/var/tmp//" becomes "/var/tmp", while "/" stays.
  std::string path = folder != nullptr && *folder != 0 ? folder : "/tmp";
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool SetCurrentFolder(const char* path) {
  if (path == nullptr || *path == 0 || chdir(path) != 0) return false;
  ForgetRelativeListings();
  return true;
}

}  // namespace port
