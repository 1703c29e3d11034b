#include "port/Instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace port {

namespace {
int g_LockFd = -1;
}

bool AcquireSingleInstanceLock(const char* name, const char* fallbackFolder) {
  if (g_LockFd >= 0) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string folder = (runtime != nullptr && *runtime != 0) ? runtime : (fallbackFolder != nullptr ? fallbackFolder : ".");
  std::string leaf = name != nullptr ? name : "Trovel";
  for (char& c : leaf) {
    if (c == '/' || c == '\\') c = '_';
  }
  std::string path = folder + "/" + leaf + ".lock";
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    // Nowhere to keep a lock: do not refuse to start for that.
    return true;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return false;
  }
  g_LockFd = fd;
  return true;
}

void ReleaseSingleInstanceLock() {
  if (g_LockFd >= 0) {
    flock(g_LockFd, LOCK_UN);
    close(g_LockFd);
    g_LockFd = -1;
  }
}

}  // namespace port
