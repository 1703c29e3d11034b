#include "port/FileSystem.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <pthread.h>
#include <strings.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "port/SaveFile.h"

namespace port {

namespace {

bool StatPath(const std::string& path, struct stat& info) { return ::stat(path.c_str(), &info) == 0; }

bool Exists(const std::string& path) {
  struct stat info;
  return StatPath(path, info);
}

constexpr uint64_t kUnixEpochFileTime = 116444736000000000ull;  // 1970-01-01 as a file time

uint64_t ToFileTime(const struct timespec& time) {
  if (time.tv_sec < 0) {
    return 0;
  }
  return kUnixEpochFileTime + static_cast<uint64_t>(time.tv_sec) * 10000000ull +
         static_cast<uint64_t>(time.tv_nsec) / 100u;
}

// Cache key of a folder: no trailing '/', "." for the current folder.
std::string FolderKey(const std::string& folder) {
  std::string key = folder;
  while (key.size() > 1 && key.back() == '/') {
    key.pop_back();
  }
  return key.empty() ? std::string(".") : key;
}

struct CachedListing {
  struct timespec Modified {};
  // The folder itself: a relative key names another folder after a change of the current one.
  dev_t Device = 0;
  ino_t Inode = 0;
  int64_t ReadAt = 0;         // wall-clock nanoseconds when the names were read
  uint64_t WatchedSince = 0;  // the notice generation the names were read in; 0: not watched
  std::vector<std::string> Names;
};

std::mutex g_ListingLock;
std::map<std::string, CachedListing> g_Listings;

// Change notices. Every folder listed on the main thread is watched by one inotify instance
// that raises kNoticeSignal on the main thread for each change. The kernel queues that signal
// inside the call that made the change, so it is taken before that call returns when the
// main thread made it (through this layer or behind its back), and at once, on whatever the
// main thread is doing, when another process did. While no notice is pending, a listing read
// after its watch was set is the folder as it is now, and a miss costs no system call. Any
// notice ends that for every listing (changes are rare; the next miss asks the folder once).
// Folders whose changes may come from elsewhere unseen (network and FUSE file systems) and
// listings read on other threads are always asked.
namespace notice {

std::atomic<bool> g_Pending{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
int g_Fd = -1;
bool g_Tried = false;
pthread_t g_Owner;
uint64_t g_Generation = 1;  // advanced when notices are taken and when the current folder moves

void OnNotice(int) { g_Pending.store(true, std::memory_order_relaxed); }

bool OnMainThread() { return static_cast<pid_t>(::syscall(SYS_gettid)) == ::getpid(); }

// A forked child has the instance but not its signals (they go to the parent's thread).
void ForgetInChild() {
  if (g_Fd >= 0) ::close(g_Fd);
  g_Fd = -1;
  g_Tried = false;
  ++g_Generation;
  g_Pending.store(false, std::memory_order_relaxed);
}

// The instance, made on the first listing read on the main thread; false when there is none.
// Called with g_ListingLock held.
bool Start() {
  if (g_Tried) return g_Fd >= 0 && pthread_equal(pthread_self(), g_Owner);
  if (!OnMainThread()) return false;
  g_Tried = true;
  static bool s_ForkNoted = false;  // survives into children, which inherit the handler
  if (!s_ForkNoted) s_ForkNoted = ::pthread_atfork(nullptr, nullptr, ForgetInChild) == 0;
  const int signal = SIGRTMIN + 6;
  int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return false;
  struct sigaction action {};
  action.sa_handler = OnNotice;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  struct f_owner_ex owner {};
  owner.type = F_OWNER_TID;
  owner.pid = static_cast<pid_t>(::syscall(SYS_gettid));
  int flags = ::fcntl(fd, F_GETFL);
  if (::sigaction(signal, &action, nullptr) != 0 || ::fcntl(fd, F_SETSIG, signal) != 0 ||
      ::fcntl(fd, F_SETOWN_EX, &owner) != 0 || flags < 0 || ::fcntl(fd, F_SETFL, flags | O_ASYNC) != 0) {
    ::close(fd);
    return false;
  }
  g_Owner = pthread_self();
  g_Fd = fd;
  return true;
}

// Takes the pending notices; called with g_ListingLock held, before any listing is trusted.
void Take() {
  if (g_Fd < 0 || !g_Pending.exchange(false, std::memory_order_acquire)) return;
  alignas(struct inotify_event) char events[4096];
  while (::read(g_Fd, events, sizeof events) > 0) {
  }
  ++g_Generation;
}

// File systems whose every change passes through this kernel.
bool IsLocal(const std::string& key) {
  struct statfs info;
  if (::statfs(key.c_str(), &info) != 0) return false;
  switch (static_cast<unsigned long>(info.f_type)) {
    case EXT4_SUPER_MAGIC:  // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case F2FS_SUPER_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
      return true;
    default:
      return false;
  }
}

// Set before the folder is read: a change after it is noticed, one before it is in the names.
uint64_t Watch(const std::string& key) {
  if (!Start() || !IsLocal(key)) return 0;
  constexpr uint32_t kMask =
      IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
  if (::inotify_add_watch(g_Fd, key.c_str(), kMask) < 0) return 0;
  return g_Generation;
}

bool IsCurrent(const CachedListing& listing) {
  return listing.WatchedSince == g_Generation && g_Fd >= 0 && pthread_equal(pthread_self(), g_Owner);
}

}  // namespace notice

int64_t WallNanoseconds(const struct timespec& time) {
  return static_cast<int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

int64_t WallNow() {
  struct timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  return WallNanoseconds(now);
}

// Folder times come from a coarse clock: a change made in the same tick as the one the
// listing saw would leave the time unchanged. A listing read well after its folder's last
// change cannot miss a later one, so only such a listing may answer that a name is missing.
constexpr int64_t kQuietNanoseconds = 50000000;

bool IsSettled(const CachedListing& listing) {
  return listing.ReadAt - WallNanoseconds(listing.Modified) >= kQuietNanoseconds;
}

bool IsCurrent(const CachedListing& listing, const struct stat& info) {
  return listing.Modified.tv_sec == info.st_mtim.tv_sec && listing.Modified.tv_nsec == info.st_mtim.tv_nsec &&
         listing.Device == info.st_dev && listing.Inode == info.st_ino;
}

CachedListing NewListing(const struct stat& info) {
  CachedListing listing;
  listing.Modified = info.st_mtim;
  listing.Device = info.st_dev;
  listing.Inode = info.st_ino;
  listing.ReadAt = WallNow();
  return listing;
}

bool ReadNames(const std::string& key, std::vector<std::string>& names) {
  DIR* dir = ::opendir(key.c_str());
  if (dir == nullptr) {
    return false;
  }
  while (dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      names.emplace_back(entry->d_name);
    }
  }
  ::closedir(dir);
  return true;
}

// The entry of folder whose name equals name without case; empty when there is none.
std::string FindNoCase(const std::string& folder, const std::string& name) {
  std::string key = FolderKey(folder);
  struct stat info;
  if (!StatPath(key, info) || !S_ISDIR(info.st_mode)) {
    return std::string();
  }
  std::lock_guard<std::mutex> lock(g_ListingLock);
  auto found = g_Listings.find(key);
  if (found == g_Listings.end() || !IsCurrent(found->second, info)) {
    CachedListing listing = NewListing(info);
    if (!ReadNames(key, listing.Names)) {
      g_Listings.erase(key);
      return std::string();
    }
    found = g_Listings.insert_or_assign(key, std::move(listing)).first;
  }
  for (const std::string& entry : found->second.Names) {
    if (::strcasecmp(entry.c_str(), name.c_str()) == 0) {
      return entry;
    }
  }
  return std::string();
}

// The cached listing of a folder (key as FolderKey), read when there is none; null when the
// folder cannot be read. validate: the listing is read again when the folder's modification
// time moved. Called with g_ListingLock held.
CachedListing* ListingOf(const std::string& key, bool validate) {
  auto found = g_Listings.find(key);
  if (found != g_Listings.end() && (!validate || notice::IsCurrent(found->second))) {
    return &found->second;
  }
  const uint64_t watched = notice::Watch(key);
  struct stat info;
  if (!StatPath(key, info) || !S_ISDIR(info.st_mode)) {
    return nullptr;
  }
  if (found != g_Listings.end() && IsCurrent(found->second, info) && IsSettled(found->second)) {
    found->second.WatchedSince = watched;
    return &found->second;
  }
  CachedListing listing = NewListing(info);
  listing.WatchedSince = watched;
  if (!ReadNames(key, listing.Names)) {
    g_Listings.erase(key);
    return nullptr;
  }
  return &g_Listings.insert_or_assign(key, std::move(listing)).first->second;
}

enum class NameMatch { kNone, kExact, kOtherCase };

NameMatch MatchName(const CachedListing& listing, const std::string& name) {
  NameMatch match = NameMatch::kNone;
  for (const std::string& entry : listing.Names) {
    if (entry == name) return NameMatch::kExact;
    if (match == NameMatch::kNone && ::strcasecmp(entry.c_str(), name.c_str()) == 0)
      match = NameMatch::kOtherCase;
  }
  return match;
}

// True when the cached listings prove that neither the exact path nor any case-resolved form
// of it exists: every folder on the way is listed with its exact name, and the folder where
// the name stops is listed as it is now (its modification time is the listing's). Only that
// last folder is asked (one stat); anything unusual answers false, and the caller looks on
// the disk as always.
bool IsKnownMissing(const std::string& normal) {
  if (normal.empty()) return false;
  std::string folder;
  size_t pos = 0;
  if (normal[0] == '/') {
    folder = "/";
    pos = 1;
  }
  std::lock_guard<std::mutex> lock(g_ListingLock);
  notice::Take();
  while (pos <= normal.size()) {
    size_t end = normal.find('/', pos);
    if (end == std::string::npos) end = normal.size();
    std::string part = normal.substr(pos, end - pos);
    if (part.empty() || part == "." || part == "..") return false;
    std::string key = FolderKey(folder);
    CachedListing* listing = ListingOf(key, false);
    if (listing == nullptr) return false;
    NameMatch match = MatchName(*listing, part);
    if (match == NameMatch::kNone) {
      listing = ListingOf(key, true);
      if (listing == nullptr) return false;
      match = MatchName(*listing, part);
      if (match == NameMatch::kNone) return notice::IsCurrent(*listing) || IsSettled(*listing);
    }
    if (match != NameMatch::kExact || end == normal.size()) return false;
    folder = folder.empty() || folder == "/" ? folder + part : folder + "/" + part;
    pos = end + 1;
  }
  return false;
}

// Our own change to an entry of a folder: its listing is read again on next use.
void ForgetParentListing(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
  std::lock_guard<std::mutex> lock(g_ListingLock);
  g_Listings.erase(FolderKey(folder));
}

bool IsReadOnlyPath(const std::string& path) {
  struct stat info;
  return StatPath(path, info) && (info.st_mode & S_IWUSR) == 0;
}

// The path to open for writing: an existing file under any case, else the resolved folders
// with the name as given.
std::string WriteTarget(const std::string& path) { return Exists(path) ? path : ResolvePath(path.c_str()); }

}  // namespace

std::string NormalizeSeparators(const char* path) {
  std::string result = path != nullptr ? path : "";
  for (char& c : result) {
    if (c == '\\') {
      c = '/';
    }
  }
  return result;
}

std::string ResolvePath(const char* path) {
  std::string normal = NormalizeSeparators(path);
  if (normal.empty() || Exists(normal)) {
    return normal;
  }
  std::string result;
  size_t pos = 0;
  if (normal[0] == '/') {
    result = "/";
    pos = 1;
  }
  bool resolving = true;
  while (pos <= normal.size()) {
    size_t end = normal.find('/', pos);
    if (end == std::string::npos) {
      end = normal.size();
    }
    std::string part = normal.substr(pos, end - pos);
    bool last = end == normal.size();
    if (resolving && !part.empty() && part != "." && part != "..") {
      std::string exact = result + part;
      if (!Exists(exact)) {
        std::string match = FindNoCase(result, part);
        if (match.empty()) {
          resolving = false;
        } else {
          part = match;
        }
      }
    }
    result += part;
    if (!last) {
      result += '/';
    }
    pos = end + 1;
  }
  return result;
}

HostFile::~HostFile() { Close(); }

bool HostFile::Open(const char* path, const char* mode) {
  Close();
  std::string normal = NormalizeSeparators(path);
  if (normal.empty()) {
    errno = ENOENT;
    return false;
  }
  bool reading = std::strcmp(mode, "rb") == 0;
  bool updating = std::strcmp(mode, "r+b") == 0;
  bool replacing = std::strcmp(mode, "wb") == 0;
  bool appending = std::strcmp(mode, "ab") == 0;
  if (!reading && !updating && !replacing && !appending) {
    errno = EINVAL;
    return false;
  }
  // A name that the folder listings already show missing costs no failed open.
  if ((reading || updating) && IsKnownMissing(normal)) {
    errno = ENOENT;
    return false;
  }
  std::string target = (reading || updating) ? normal : WriteTarget(normal);
  if (reading || updating) {
    if (!Exists(target)) {
      target = ResolvePath(normal.c_str());
    }
  }
  struct stat info;
  if (StatPath(target, info) && S_ISDIR(info.st_mode)) {
    errno = EISDIR;
    return false;
  }
  // A pipe or a device is no data file: reading one could block for ever.
  if (StatPath(target, info) && !S_ISREG(info.st_mode)) {
    errno = EINVAL;
    return false;
  }
  if (!reading && IsReadOnlyPath(target)) {
    errno = EACCES;
    return false;
  }
  if (reading || updating || appending) {
    bool created = appending && !Exists(target);
    m_Handle = std::fopen(target.c_str(), mode);
    m_Owned = m_Handle != nullptr;
    m_ReadOnly = m_Owned && reading;
    if (created && m_Owned) {
      ForgetParentListing(target);
    }
    return m_Owned;
  }

  size_t slash = target.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  struct stat old;
  bool hadTarget = StatPath(target, old);
  std::string temp;
  int fd = CreateTemporarySave(target, &temp);
  if (fd < 0) {
    return false;
  }
  ForgetParentListing(temp);
  if (hadTarget) {
    ::fchmod(fd, old.st_mode & 07777);
  }
  m_Handle = ::fdopen(fd, "wb");
  if (m_Handle == nullptr) {
    ::close(fd);
    ::unlink(temp.c_str());
    return false;
  }
  m_Owned = true;
  m_TempPath = temp;
  m_TargetPath = target;
  return true;
}

void HostFile::Wrap(std::FILE* handle) {
  Close();
  m_Handle = handle;
  m_Owned = false;
}

std::FILE* HostFile::Release() {
  if (!m_Owned) {
    return nullptr;
  }
  if (!m_TempPath.empty()) {
    bool ok = std::fflush(m_Handle) == 0 && !m_WriteFailed;
    ok = SyncSave(::fileno(m_Handle)) && ok;
    FinishSave(m_TempPath, m_TargetPath, ok);
    ForgetParentListing(m_TargetPath);
    m_TempPath.clear();
    m_TargetPath.clear();
  }
  std::FILE* handle = m_Handle;
  m_Handle = nullptr;
  m_Owned = false;
  m_WriteFailed = false;
  m_ReadOnly = false;
  return handle;
}

size_t HostFile::Write(const void* bytes, size_t count) {
  if (m_Handle == nullptr) {
    return 0;
  }
  size_t written = std::fwrite(bytes, 1, count, m_Handle);
  if (written != count) {
    m_WriteFailed = true;
  }
  return written;
}

size_t HostFile::Read(void* bytes, size_t count) {
  return m_Handle != nullptr ? std::fread(bytes, 1, count, m_Handle) : 0;
}

bool HostFile::Seek(int64_t offset, int whence) {
  return m_Handle != nullptr && ::fseeko(m_Handle, static_cast<off_t>(offset), whence) == 0;
}

int64_t HostFile::ReadOnlySize() const {
  struct stat info;
  if (m_Handle == nullptr || !m_Owned || !m_ReadOnly || ::fstat(::fileno(m_Handle), &info) != 0 ||
      !S_ISREG(info.st_mode)) {
    return -1;
  }
  return static_cast<int64_t>(info.st_size);
}

size_t HostFile::ReadAt(uint64_t offset, void* bytes, size_t count) {
  if (m_Handle == nullptr) {
    return 0;
  }
  if (!m_Owned || !m_ReadOnly) {
    return Seek(static_cast<int64_t>(offset), SEEK_SET) ? Read(bytes, count) : 0;
  }
  size_t done = 0;
  while (done < count) {
    ssize_t got = ::pread(::fileno(m_Handle), static_cast<char*>(bytes) + done, count - done,
                          static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

int64_t HostFile::Tell() const { return m_Handle != nullptr ? static_cast<int64_t>(::ftello(m_Handle)) : -1; }

bool HostFile::SetSize(uint64_t size) {
  if (m_Handle == nullptr || std::fflush(m_Handle) != 0) {
    return false;
  }
  return ::ftruncate(::fileno(m_Handle), static_cast<off_t>(size)) == 0;
}

bool HostFile::Close() {
  bool ok = !m_WriteFailed;
  if (m_Handle != nullptr && m_Owned) {
    ok = std::fflush(m_Handle) == 0 && ok;
    if (!m_TempPath.empty()) ok = SyncSave(::fileno(m_Handle)) && ok;
    ok = std::fclose(m_Handle) == 0 && ok;
    if (!m_TempPath.empty()) {
      ok = FinishSave(m_TempPath, m_TargetPath, ok);
      ForgetParentListing(m_TargetPath);
    }
  }
  m_Handle = nullptr;
  m_Owned = false;
  m_WriteFailed = false;
  m_ReadOnly = false;
  m_TempPath.clear();
  m_TargetPath.clear();
  return ok;
}

bool PathExists(const char* path) { return Exists(ResolvePath(path)); }

bool IsFolder(const char* path) {
  struct stat info;
  return StatPath(ResolvePath(path), info) && S_ISDIR(info.st_mode);
}

bool MakeFolder(const char* path) {
  std::string target = ResolvePath(path);
  if (target.empty() || ::mkdir(target.c_str(), 0777) != 0) {
    return false;
  }
  ForgetParentListing(target);
  return true;
}

bool RemoveFile(const char* path) {
  std::string target = ResolvePath(path);
  if (target.empty() || ::unlink(target.c_str()) != 0) {
    return false;
  }
  ForgetParentListing(target);
  return true;
}

bool RenameFileNoReplace(const char* from, const char* to) {
  std::string source = ResolvePath(from);
  std::string target = NormalizeSeparators(to);
  if (source.empty() || target.empty() || PathExists(target.c_str())) return false;
  // A hard link refuses an existing name atomically; where links are not offered the
  // existence test above has to do.
  bool moved = false;
  if (::link(source.c_str(), target.c_str()) == 0) {
    moved = ::unlink(source.c_str()) == 0;
    if (!moved) ::unlink(target.c_str());
  } else if (errno != EEXIST) {
    moved = ::rename(source.c_str(), target.c_str()) == 0;
  }
  ForgetParentListing(source);
  ForgetParentListing(target);
  return moved;
}

void ForgetFolderListing(const char* path) { ForgetParentListing(NormalizeSeparators(path)); }

void ForgetRelativeListings() {
  std::lock_guard<std::mutex> lock(g_ListingLock);
  for (auto it = g_Listings.begin(); it != g_Listings.end();) {
    it = it->first[0] == '/' ? std::next(it) : g_Listings.erase(it);
  }
  ++notice::g_Generation;
}

bool ListFolder(const char* path, std::vector<FolderEntry>& entries) {
  entries.clear();
  std::string folder = FolderKey(ResolvePath(path));
  std::vector<std::string> names;
  if (!ReadNames(folder, names)) {
    return false;
  }
  std::string prefix = folder == "/" ? folder : folder + "/";
  entries.reserve(names.size());
  for (std::string& name : names) {
    struct stat info;
    if (!StatPath(prefix + name, info)) {
      continue;
    }
    FolderEntry entry;
    struct stat own;
    entry.IsLink = ::lstat((prefix + name).c_str(), &own) == 0 && S_ISLNK(own.st_mode);
    entry.Name = std::move(name);
    entry.IsFolder = S_ISDIR(info.st_mode);
    entry.IsSpecial = !entry.IsFolder && !S_ISREG(info.st_mode);
    entry.Size = S_ISREG(info.st_mode) ? static_cast<uint64_t>(info.st_size) : 0;
    entry.WriteTime = ToFileTime(info.st_mtim);
    entry.Device = static_cast<uint64_t>(info.st_dev);
    entry.Inode = static_cast<uint64_t>(info.st_ino);
    entries.push_back(std::move(entry));
  }
  return true;
}

std::string CanonicalPath(const char* path) {
  std::string resolved = ResolvePath(path);
  char* real = ::realpath(resolved.empty() ? "." : resolved.c_str(), nullptr);
  if (real == nullptr) {
    return std::string();
  }
  std::string result = real;
  std::free(real);
  return result;
}

bool GetFileIdentity(const char* path, uint64_t& device, uint64_t& inode) {
  struct stat info;
  std::string resolved = ResolvePath(path);
  if (!StatPath(resolved.empty() ? "." : resolved, info)) {
    return false;
  }
  device = static_cast<uint64_t>(info.st_dev);
  inode = static_cast<uint64_t>(info.st_ino);
  return true;
}

bool GetFileTimes(const char* path, uint64_t& creation, uint64_t& access, uint64_t& write) {
  struct stat info;
  if (!StatPath(ResolvePath(path), info)) {
    return false;
  }
  creation = ToFileTime(info.st_ctim);
  access = ToFileTime(info.st_atim);
  write = ToFileTime(info.st_mtim);
  return true;
}

uint64_t GetCurrentFileTime() {
  struct timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  return ToFileTime(now);
}

CivilTime GetLocalTimeNow() {
  std::time_t now = std::time(nullptr);
  struct tm local;
  CivilTime result;
  if (::localtime_r(&now, &local) != nullptr) {
    result.Year = local.tm_year + 1900;
    result.Month = local.tm_mon + 1;
    result.Day = local.tm_mday;
    result.Hour = local.tm_hour;
    result.Minute = local.tm_min;
    result.Second = local.tm_sec;
  }
  return result;
}

uint64_t LocalTimeToFileTime(const CivilTime& local) {
  struct tm fields {};
  fields.tm_year = local.Year - 1900;
  fields.tm_mon = local.Month - 1;
  fields.tm_mday = local.Day;
  fields.tm_hour = local.Hour;
  fields.tm_min = local.Minute;
  fields.tm_sec = local.Second;
  fields.tm_isdst = -1;
  std::time_t seconds = std::mktime(&fields);
  if (seconds == static_cast<std::time_t>(-1) || seconds < 0) {
    return 0;
  }
  struct timespec time {};
  time.tv_sec = seconds;
  return ToFileTime(time);
}

bool GetReadOnly(const char* path, bool& readOnly) {
  struct stat info;
  if (!StatPath(ResolvePath(path), info)) {
    return false;
  }
  readOnly = (info.st_mode & S_IWUSR) == 0;
  return true;
}

bool SetReadOnly(const char* path, bool readOnly) {
  std::string target = ResolvePath(path);
  struct stat info;
  if (!StatPath(target, info)) {
    return false;
  }
  mode_t mode = info.st_mode & 07777;
  mode = readOnly ? (mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
  return ::chmod(target.c_str(), mode) == 0;
}

}  // namespace port
