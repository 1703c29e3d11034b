/*
 * Cuts the start-up module's path into folder and base name and hands the pieces out through
 * caller buffers or strings. Each query asks the port layer for the path again, so nothing is kept
 * between calls. What goes through CopyToBuffer arrives whole or as an empty text, while the base
 * name is shortened to fit.
 */
#include "core/ProgramPaths.h"

#include <cstring>

#include "core/Application.h"
#include "port/ModulePath.h"

namespace {

bool CopyToBuffer(const std::string& text, char* buffer, uint32_t size) {
  if (buffer == nullptr || size == 0) return false;
  // The terminator needs room too: a text of 5 characters fits a size of 6, not 5.
  if (text.empty() || text.size() >= size) {
    buffer[0] = 0;
    return false;
  }
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return true;
}

std::string ModuleFilePath() { return port::GetModulePath(GetStartupModuleHandle()); }

// Index just past the folder part: after the last '\', or else after the last '/'.
size_t FolderLength(const std::string& path) {
  size_t slash = path.find_last_of('\\');
  if (slash == std::string::npos) slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string::npos : slash + 1;
}

}  // namespace

bool GetModuleFilePath(char* buffer, uint32_t size) { return CopyToBuffer(ModuleFilePath(), buffer, size); }

bool GetModuleFolder(char* buffer, uint32_t size) {
  std::string path = ModuleFilePath();
  size_t length = FolderLength(path);
  // A path without a separator is returned whole here, where GetModuleFolderText gives an empty
  // string.
  return CopyToBuffer(length == std::string::npos ? path : path.substr(0, length), buffer, size);
}

std::string GetModuleFolderText() {
  std::string path = ModuleFilePath();
  size_t length = FolderLength(path);
  return length == std::string::npos ? std::string() : path.substr(0, length);
}

bool GetModuleBaseName(char* buffer, uint32_t size) {
  if (buffer == nullptr || size == 0) return false;
  buffer[0] = 0;
  std::string path = ModuleFilePath();
  if (path.empty()) return false;
  size_t folder = FolderLength(path);
  std::string name = folder == std::string::npos ? path : path.substr(folder);
  // Without a '.' or blank the whole name stays; "Tool v1.2.exe" becomes "Tool".
  name = name.substr(0, name.find_first_of(". "));
  // One byte is kept for the terminator; a cut name still counts as success.
  size_t count = name.size() < size - 1 ? name.size() : size - 1;
  std::memcpy(buffer, name.data(), count);
  buffer[count] = 0;
  return true;
}

bool SetCurrentFolderFromModule() {
  std::string path = ModuleFilePath();
  size_t length = FolderLength(path);
  return port::SetCurrentFolder((length == std::string::npos ? path : path.substr(0, length)).c_str());
}

bool GetTempFolder(char* buffer, uint32_t size) {
  return CopyToBuffer(port::GetTempFolder() + "/", buffer, size);
}
