#include "port/FileSystem.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace port {

namespace {

bool StatPath(const std::string& path, struct stat& info) { return ::stat(path.c_str(), &info) == 0; }

bool Exists(const std::string& path) {
  struct stat info;
  return StatPath(path, info);
}

// The entry of folder whose name equals name without case; empty when there is none.
std::string FindNoCase(const std::string& folder, const std::string& name) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) {
    return std::string();
  }
  std::string found;
  while (dirent* entry = ::readdir(dir)) {
    if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

bool IsReadOnlyPath(const std::string& path) {
  struct stat info;
  return StatPath(path, info) && (info.st_mode & S_IWUSR) == 0;
}

// The path to open for writing: an existing file under any case, else the resolved folders
// with the name as given.
std::string WriteTarget(const std::string& path) { return Exists(path) ? path : ResolvePath(path.c_str()); }

unsigned g_TempCounter = 0;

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
  if (!reading && IsReadOnlyPath(target)) {
    errno = EACCES;
    return false;
  }
  if (reading || updating || appending) {
    m_Handle = std::fopen(target.c_str(), mode);
    m_Owned = m_Handle != nullptr;
    return m_Owned;
  }

  size_t slash = target.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  struct stat old;
  bool hadTarget = StatPath(target, old);
  int fd = -1;
  std::string temp;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = folder + "." + name + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(++g_TempCounter);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) {
      return false;
    }
  }
  if (fd < 0) {
    return false;
  }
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
    std::fflush(m_Handle);
    if (::rename(m_TempPath.c_str(), m_TargetPath.c_str()) != 0) {
      ::unlink(m_TempPath.c_str());
    }
    m_TempPath.clear();
    m_TargetPath.clear();
  }
  std::FILE* handle = m_Handle;
  m_Handle = nullptr;
  m_Owned = false;
  m_WriteFailed = false;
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
    ok = std::fclose(m_Handle) == 0 && ok;
    if (!m_TempPath.empty()) {
      if (!ok || ::rename(m_TempPath.c_str(), m_TargetPath.c_str()) != 0) {
        ::unlink(m_TempPath.c_str());
        ok = false;
      }
    }
  }
  m_Handle = nullptr;
  m_Owned = false;
  m_WriteFailed = false;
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
  return !target.empty() && ::mkdir(target.c_str(), 0777) == 0;
}

bool RemoveFile(const char* path) {
  std::string target = ResolvePath(path);
  return !target.empty() && ::unlink(target.c_str()) == 0;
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
