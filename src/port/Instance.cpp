#include "port/Instance.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace port {

namespace {
int g_LockFd = -1;
pid_t g_LockOwner = 0;  // a forked child sees the descriptor but holds no lock

// -1: the file cannot be made there; 0: another process holds the lock; 1: taken.
// A POSIX record lock belongs to this process alone: a forked child (SDL's message box
// helper) does not hold it, and it goes when this process ends, whatever its children do.
int LockIn(const std::string& folder, const std::string& leaf) {
  if (folder.empty()) return -1;
  std::string path = folder;
  if (path.back() != '/') path += '/';
  path += leaf + ".lock";
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (fcntl(fd, F_SETLK, &lock) != 0) {
    int error = errno;
    close(fd);
    return error == EACCES || error == EAGAIN ? 0 : -1;
  }
  g_LockFd = fd;
  g_LockOwner = getpid();
  return 1;
}

}  // namespace

bool AcquireSingleInstanceLock(const char* name, const char* fallbackFolder) {
  if (g_LockFd >= 0 && g_LockOwner == getpid()) return true;
  if (g_LockFd >= 0) {
    close(g_LockFd);
    g_LockFd = -1;
  }
  std::string leaf = name != nullptr ? name : "Trovel";
  for (char& c : leaf) {
    if (c == '/' || c == '\\') c = '_';
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  int result = runtime != nullptr && *runtime != 0 ? LockIn(runtime, leaf) : -1;
  if (result < 0) {
    // Unset, missing or not writable: the program folder keeps the lock instead.
    result = LockIn(fallbackFolder != nullptr && *fallbackFolder != 0 ? fallbackFolder : ".", leaf);
  }
  // Nowhere to keep a lock at all: do not refuse to start for that.
  return result != 0;
}

void ReleaseSingleInstanceLock() {
  if (g_LockFd >= 0) {
    close(g_LockFd);  // closing drops the record lock
    g_LockFd = -1;
  }
}

}  // namespace port
