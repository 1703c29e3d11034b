/*
 * Answers free-space queries from statvfs, or from a preset test value while the override is on.
 */
#include "port/Disk.h"

#include <sys/statvfs.h>

namespace port {

namespace {
bool g_Overridden = false;
int64_t g_TestBytes = 0;
}  // namespace

bool QueryFreeDiskBytes(const char* path, uint64_t* freeBytes) {
  if (g_Overridden) {
    if (g_TestBytes < 0) return false;
    *freeBytes = static_cast<uint64_t>(g_TestBytes);
    return true;
  }
  struct statvfs info;
  // An empty path means the current directory, while a null path fails. On failure freeBytes is
  // left untouched.
  if (path == nullptr || statvfs(*path != 0 ? path : ".", &info) != 0) return false;
  *freeBytes = static_cast<uint64_t>(info.f_bavail) * static_cast<uint64_t>(info.f_frsize);
  return true;
}

void SetFreeDiskBytesForTest(int64_t bytes) {
  g_Overridden = true;
  g_TestBytes = bytes;
}

void ClearFreeDiskBytesForTest() { g_Overridden = false; }

}  // namespace port
