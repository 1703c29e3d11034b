#include "core/FileUtils.h"

#include "port/FileSystem.h"

#include <cstring>
#include <string>

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool AppendWith(char* buffer, size_t size, const char* part, char separator) {
  if (buffer == nullptr || size == 0) {
    return false;
  }
  if (part == nullptr) {
    part = "";
  }
  size_t length = std::strlen(buffer);
  bool addSeparator = length > 0 && !IsSeparator(buffer[length - 1]);
  size_t partLength = std::strlen(part);
  if (length + (addSeparator ? 1 : 0) + partLength + 1 > size) {
    return false;
  }
  if (addSeparator) {
    buffer[length++] = separator;
  }
  std::memcpy(buffer + length, part, partLength + 1);
  return true;
}

}  // namespace

bool PathAppend(char* buffer, size_t size, const char* part) { return AppendWith(buffer, size, part, '/'); }

bool PathAppendBackslash(char* buffer, size_t size, const char* part) {
  return AppendWith(buffer, size, part, '\\');
}

bool MakePathInBuffer(char* buffer, size_t size, const char* folder, const char* name) {
  if (buffer == nullptr || size == 0) {
    return false;
  }
  size_t folderLength = folder != nullptr ? std::strlen(folder) : 0;
  if (folderLength + 1 > size) {
    return false;
  }
  std::string saved = buffer;
  std::memcpy(buffer, folder != nullptr ? folder : "", folderLength + 1);
  if (!PathAppend(buffer, size, name)) {
    std::memcpy(buffer, saved.c_str(), saved.size() + 1);
    return false;
  }
  return true;
}

const char* GetFileNamePart(const char* path) {
  if (path == nullptr) {
    return "In Path Name Null!";
  }
  const char* name = path;
  for (const char* p = path; *p != 0; ++p) {
    if (IsSeparator(*p)) {
      name = p + 1;
    }
  }
  return name;
}

char* GetFileNamePart(char* path) {
  if (path == nullptr) {
    return nullptr;
  }
  return path + (GetFileNamePart(static_cast<const char*>(path)) - path);
}

void RemoveFileNamePart(char* path) {
  if (path != nullptr) {
    *GetFileNamePart(path) = 0;
  }
}

const char* FindExtension(const char* path) {
  if (path == nullptr) {
    return nullptr;
  }
  const char* name = GetFileNamePart(path);
  const char* dot = std::strrchr(name, '.');
  return dot != nullptr ? dot : name + std::strlen(name);
}

char* FindExtension(char* path) {
  if (path == nullptr) {
    return nullptr;
  }
  return path + (FindExtension(static_cast<const char*>(path)) - path);
}

bool ReplaceExtension(char* path, size_t size, const char* extension) {
  if (path == nullptr) {
    return false;
  }
  char* at = FindExtension(path);
  size_t keep = static_cast<size_t>(at - path);
  size_t length = extension != nullptr ? std::strlen(extension) : 0;
  if (keep + length + 1 > size) {
    return false;
  }
  std::memcpy(at, extension != nullptr ? extension : "", length + 1);
  return true;
}

bool IsReadOnlyFile(const char* path) {
  bool readOnly = false;
  return path != nullptr && port::GetReadOnly(path, readOnly) && readOnly;
}

void SetReadOnlyFile(const char* path, bool on) {
  bool readOnly = false;
  if (path != nullptr && port::GetReadOnly(path, readOnly) && readOnly != on) {
    port::SetReadOnly(path, on);
  }
}

bool IsPathWritable(const char* path) {
  if (path == nullptr || path[0] == 0) {
    return false;
  }
  if (port::PathExists(path)) {
    return !IsReadOnlyFile(path);
  }
  std::string folder = port::NormalizeSeparators(path);
  size_t slash = folder.rfind('/');
  folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash == 0 ? 1 : slash);
  return port::IsFolder(folder.c_str());
}

bool CreateFolderChain(const char* path) {
  if (path == nullptr) {
    return false;
  }
  std::string full = port::NormalizeSeparators(path);
  if (!full.empty() && full.back() == '/') {
    full.pop_back();
  }
  if (full.empty()) {
    return false;
  }
  for (;;) {
    if (port::MakeFolder(full.c_str())) {
      return true;
    }
    if (port::IsFolder(full.c_str())) {
      return true;
    }
    // Walk up until a missing folder can be made, then try the whole chain again.
    std::string part = full;
    for (;;) {
      size_t slash = part.rfind('/');
      if (slash == std::string::npos || slash == 0) {
        return false;
      }
      part.resize(slash);
      if (port::MakeFolder(part.c_str())) {
        break;
      }
    }
  }
}
