/*
 * Carries a save through a temporary file beside its target, so the old contents stay until the
 * new ones are complete. CreateTemporarySave hands out the descriptor and path, WriteSaveBytes and
 * SyncSave work on the descriptor, and the caller closes it before FinishSave renames or deletes
 * the file. Writing, flushing and renaming go through one shared table, g_Calls, which a test can
 * swap.
 */
#include "port/SaveFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "port/FileSystem.h"

namespace port {

namespace {

// Incremented before use, so the first number is 1, which fits the parser's refusal of a leading
// 0.
std::atomic<unsigned> g_Counter{0};

ssize_t RealWrite(int fd, const void* bytes, size_t count) { return ::write(fd, bytes, count); }
int RealSync(int fd) { return ::fsync(fd); }
int RealRename(const char* from, const char* to) { return ::rename(from, to); }
int RealSyncFolder(const char* folder) {
  int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  int result = ::fsync(fd);
  ::close(fd);
  return result;
}

SaveSystemCalls g_Calls = {RealWrite, RealSync, RealRename, RealSyncFolder};

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string LeafOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Checks the half-open range [from, to). The limit of 18 digits keeps the later std::stol within a
// 64-bit long.
bool AllDigits(const std::string& text, size_t from, size_t to) {
  if (from >= to || to - from > 18) return false;
  for (size_t i = from; i < to; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

// A live process of this user keeps its files; a dead one, or one of another user that
// took the id over since, does not.
bool IsRunningProcessOfThisUser(long pid) {
  if (pid <= 0) return false;
  if (pid == static_cast<long>(::getpid())) return true;
  // Signal 0 delivers nothing and only tests the id. A refusal for lack of permission still means
  // a live process, so only ESRCH ends the check here.
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return false;
  struct stat info;
  std::string proc = "/proc/" + std::to_string(pid);
  if (::stat(proc.c_str(), &info) != 0) {
    // No /proc: a process that answers the signal counts as ours.
    return ::kill(static_cast<pid_t>(pid), 0) == 0;
  }
  return info.st_uid == ::geteuid();
}

}  // namespace

std::string MakeTemporarySaveName(const std::string& targetPath) {
  size_t slash = targetPath.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : targetPath.substr(0, slash + 1);
  // For /s/a.sav in process 321 the first name is /s/.a.sav.tmp321-1. It stays in the target's
  // folder because a rename cannot cross file systems.
  return folder + "." + LeafOf(targetPath) + ".tmp" + std::to_string(::getpid()) + "-" +
         std::to_string(++g_Counter);
}

bool ParseTemporarySaveName(const std::string& leaf, std::string* targetLeaf, long* pid) {
  if (leaf.size() < 8 || leaf[0] != '.') return false;
  size_t dash = leaf.rfind('-');
  if (dash == std::string::npos || !AllDigits(leaf, dash + 1, leaf.size())) return false;
  // Works from the right: in .a.sav.tmp321-1 the dash is at 13 and the process id starts at 10, so
  // .tmp is at 6 and the target is the 5 characters from 1, a.sav.
  size_t digits = dash;
  while (digits > 0 && leaf[digits - 1] >= '0' && leaf[digits - 1] <= '9') --digits;
  if (!AllDigits(leaf, digits, dash) || digits < 5 || leaf.compare(digits - 4, 4, ".tmp") != 0) return false;
  if (leaf[digits] == '0' || leaf[dash + 1] == '0') return false;  // numbers never start with 0
  std::string target = leaf.substr(1, digits - 5);
  if (target.empty()) return false;
  if (targetLeaf != nullptr) *targetLeaf = target;
  if (pid != nullptr) *pid = std::stol(leaf.substr(digits, dash - digits));
  return true;
}

void RemoveLeftoverSaves(const std::string& folder, const std::string& targetLeaf) {
  const std::string base = folder.empty() ? std::string(".") : folder;
  DIR* dir = ::opendir(base.c_str());
  if (dir == nullptr) return;
  std::string prefix = base.back() == '/' ? base : base + "/";
  bool removed = false;
  while (dirent* entry = ::readdir(dir)) {
    std::string leaf = entry->d_name;
    std::string target;
    long pid = 0;
    if (!ParseTemporarySaveName(leaf, &target, &pid)) continue;
    if (!targetLeaf.empty() && target != targetLeaf) continue;
    // This process counts as running, so another save it has in progress keeps its file.
    if (IsRunningProcessOfThisUser(pid)) continue;
    std::string path = prefix + leaf;
    struct stat info;
    // lstat looks at the entry itself, so a symbolic link is passed over instead of followed.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) continue;
    if (::unlink(path.c_str()) == 0) removed = true;
  }
  ::closedir(dir);
  if (removed) ForgetFolderListing((prefix + ".").c_str());
}

int CreateTemporarySave(const std::string& targetPath, std::string* tempPath) {
  RemoveLeftoverSaves(FolderOf(targetPath), LeafOf(targetPath));
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temp = MakeTemporarySaveName(targetPath);
    // O_EXCL makes the open fail on a name that exists, so no file is overwritten; the next
    // attempt draws a new counter value.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      *tempPath = temp;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

bool WriteSaveBytes(int fd, const void* bytes, size_t count) {
  const char* p = static_cast<const char*>(bytes);
  while (count > 0) {
    // A write may take fewer bytes than asked, so the loop goes on from where it stopped. A result
    // of 0 counts as failure, or the loop might never end.
    ssize_t n = g_Calls.Write(fd, p, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

bool SyncSave(int fd) { return g_Calls.Sync(fd) == 0; }

bool FinishSave(const std::string& tempPath, const std::string& targetPath, bool ok) {
  // The rename swaps the file in one step, so the target holds either the old contents or the new.
  if (ok && g_Calls.Rename(tempPath.c_str(), targetPath.c_str()) == 0) {
    // Without this the rename may be lost in a power cut and the old file come back.
    // Some file systems cannot flush a folder; the new file is in place all the same.
    g_Calls.SyncFolder(FolderOf(targetPath).c_str());
    return true;
  }
  ::unlink(tempPath.c_str());
  return false;
}

SaveSystemCalls SetSaveSystemCallsForTest(const SaveSystemCalls* calls) {
  SaveSystemCalls previous = g_Calls;
  g_Calls = calls != nullptr ? *calls : RealSaveSystemCalls();
  return previous;
}

SaveSystemCalls RealSaveSystemCalls() { return {RealWrite, RealSync, RealRename, RealSyncFolder}; }

}  // namespace port
