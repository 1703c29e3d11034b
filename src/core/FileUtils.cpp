/*
 * Edits path texts in callers' buffers and answers questions about files on disk, in two layers.
 * The lower functions take host paths and go straight to the port layer. The upper ones take a
 * name with flags, turn it into a host path through PathOf, then call a lower function or the port
 * layer. A few of them also ask the archive provider, which gets the name as given and not the
 * host path. Apart from a profiling zone no state is kept here, so an answer describes the disk
 * only at the moment of the call.
 */
#include "core/FileUtils.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "core/CharRoutines.h"
#include "core/FileOpen.h"
#include "core/Profiling.h"
#include "port/FileSystem.h"

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

CProfileZone g_IsNewerZone("IsNewer");

bool HasWildcard(const char* text) { return std::strpbrk(text, "*?") != nullptr; }

// '*' any run, '?' any one character; without case.
bool WildcardMatch(const char* pattern, const char* name) {
  // Only the latest '*' is remembered: on a mismatch it swallows one more character and matching
  // restarts behind it. With "*.txt" and "a.b.txt" the '.' after 'a' matches, 't' fails against
  // 'b', and the restarts reach the second '.', where the rest fits. "*.*" needs a real dot, so it
  // does not match "readme".
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name != 0) {
    if (*pattern == '*') {
      star = pattern++;
      resume = name;
    } else if (*pattern != 0 && (*pattern == '?' || std::tolower(static_cast<unsigned char>(*pattern)) ==
                                                        std::tolower(static_cast<unsigned char>(*name)))) {
      ++pattern;
      ++name;
    } else if (star != nullptr) {
      pattern = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  // The name is used up here, so what is left of the pattern may only be '*', which also matches
  // an empty run.
  while (*pattern == '*') {
    ++pattern;
  }
  return *pattern == 0;
}

// The files (not folders, names not beginning with '.') that path matches, with their
// last-write times; a path without wildcards matches itself.
std::vector<port::FolderEntry> MatchFiles(const char* path) {
  std::vector<port::FolderEntry> result;
  if (path == nullptr || path[0] == 0) {
    return result;
  }
  std::string normal = port::NormalizeSeparators(path);
  const char* namePart = GetFileNamePart(path);
  // The offset is measured in path but cuts normal, which relies on normalizing to keep the text's
  // length. The folder keeps its trailing separator; a bare file name gives an empty folder and
  // lists "." instead.
  std::string folder = normal.substr(0, static_cast<size_t>(namePart - path));
  std::vector<port::FolderEntry> entries;
  if (!port::ListFolder(folder.empty() ? "." : folder.c_str(), entries)) {
    return result;
  }
  for (port::FolderEntry& entry : entries) {
    if (!entry.IsFolder && !entry.IsSpecial && entry.Name[0] != '.' &&
        WildcardMatch(namePart, entry.Name.c_str())) {
      result.push_back(std::move(entry));
    }
  }
  return result;
}

// Looks only at the flag, never at the form of the name. A caller that accepts absolute names must
// add the bit first, as CreateFolder does with AddAbsoluteNameBits.
DString PathOf(const char* name, uint32_t flags) {
  return (flags & kOpenUnchangedName) != 0 ? DString(name) : GetDataPath(name);
}

std::string WithoutTrailingSeparator(const char* path) {
  std::string result = path != nullptr ? path : "";
  if (!result.empty() && IsSeparator(result.back())) {
    result.pop_back();
  }
  return result;
}

// Where the single integer conversion of a name pattern is; false unless there is exactly
// one and no other conversion.
bool HasOneIntegerPlaceholder(const char* pattern) {
  int count = 0;
  for (const char* p = pattern; *p != 0; ++p) {
    if (*p != '%') {
      continue;
    }
    ++p;
    // "%%" is a literal percent sign and is not counted. Length modifiers, precision and '*' are
    // missing from the accepted set, so "%ld" or "%.3d" is refused: MakeUniqueName passes exactly
    // one int to the pattern.
    if (*p == '%') {
      continue;
    }
    while (*p != 0 && std::strchr("-+ #0123456789", *p) != nullptr) {
      ++p;
    }
    if (*p == 0 || std::strchr("diuxX", *p) == nullptr) {
      return false;
    }
    ++count;
  }
  return count == 1;
}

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
  // The sum counts the terminator: "Data" plus "a.txt" needs 4 + 1 + 5 + 1 = 11 bytes. The test
  // comes before the first write, which keeps the buffer unchanged on failure. An empty or null
  // part still adds the separator, so "Data" becomes "Data/".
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
  // The folder overwrites the buffer before it is known whether the name fits, so the old text is
  // kept for restoring. The buffer must therefore hold a terminated text on entry, and folder and
  // name must not point into it.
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

// Null gives null here and not the message text of the const overload, because callers write
// through the result. Adding the offset to path gives a writable pointer without a cast.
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
  // Searching only the file-name part keeps a dot in a folder name from counting: "maps.v2/readme"
  // has no extension. A name such as ".cfg" is all extension.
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
  // "a.tga" with ".dds" keeps 1 character and needs 1 + 4 + 1 = 6 bytes. A null extension copies
  // just the terminator, which cuts the old one off.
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
  // A bare name is judged by the current folder, and "/a" keeps its slash so that the root is
  // tested and not an empty text.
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
  // Each round either finishes, gives up or makes one more folder, so the loop ends. For "a/b/c"
  // with nothing there, the first round makes "a", the second "a/b" and the third the whole path.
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
      // Neither the first part of a relative path nor the root has a parent left to try, so the
      // chain cannot be made.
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

bool FileExists(const char* path) {
  if (path == nullptr || path[0] == 0) {
    return false;
  }
  // Without wildcards a folder counts as found too. The listing below likewise accepts folders and
  // names beginning with '.', which MatchFiles leaves out.
  if (!HasWildcard(GetFileNamePart(path))) {
    return port::PathExists(path);
  }
  std::string normal = port::NormalizeSeparators(path);
  const char* namePart = GetFileNamePart(path);
  std::string folder = normal.substr(0, static_cast<size_t>(namePart - path));
  std::vector<port::FolderEntry> entries;
  if (!port::ListFolder(folder.empty() ? "." : folder.c_str(), entries)) {
    return false;
  }
  for (const port::FolderEntry& entry : entries) {
    if (WildcardMatch(namePart, entry.Name.c_str())) {
      return true;
    }
  }
  return false;
}

uint64_t GetFileTimeOf(const char* path, uint32_t which) {
  uint64_t creation = 0;
  uint64_t access = 0;
  uint64_t write = 0;
  if (path == nullptr || port::IsFolder(path) || !port::GetFileTimes(path, creation, access, write)) {
    return 0;
  }
  return which == 1 ? creation : which == 2 ? access : write;
}

bool IsNewerPaths(const char* path, const char* other) {
  std::vector<port::FolderEntry> others = MatchFiles(other);
  // A missing other counts as time 0, so any matching file with a real time is newer. If other has
  // wildcards, only its first listed match is compared. Equal times are not newer.
  uint64_t otherTime = others.empty() ? 0 : others.front().WriteTime;
  std::vector<port::FolderEntry> matches = MatchFiles(path);
  for (const port::FolderEntry& entry : matches) {
    if (entry.WriteTime > otherTime) {
      return true;
    }
  }
  return false;
}

void GetDosDateTimeNow(uint16_t& date, uint16_t& time) {
  port::CivilTime now = port::GetLocalTimeNow();
  // The year has seven bits counted from 1980, hence the limit of 2107. 15 March 2024 packs as 44
  // << 9 | 3 << 5 | 15 = 22639; seconds are halved to fit five bits, so 31 reads back as 30.
  int year = now.Year < 1980 ? 1980 : now.Year > 2107 ? 2107 : now.Year;
  date = static_cast<uint16_t>(((year - 1980) << 9) | (now.Month << 5) | now.Day);
  time = static_cast<uint16_t>((now.Hour << 11) | (now.Minute << 5) | (now.Second / 2));
}

uint64_t DosDateTimeToFileTime(uint16_t date, uint16_t time) {
  port::CivilTime local;
  local.Year = 1980 + (date >> 9);
  local.Month = (date >> 5) & 0xF;
  local.Day = date & 0x1F;
  local.Hour = time >> 11;
  local.Minute = (time >> 5) & 0x3F;
  local.Second = (time & 0x1F) * 2;
  // The bit fields can hold values that no clock shows: month 0 or 15, hour 31, or a seconds field
  // of 30, which doubles to 60. Those give 0, as does an all-zero date.
  if (local.Month < 1 || local.Month > 12 || local.Day < 1 || local.Hour > 23 || local.Minute > 59 ||
      local.Second > 59) {
    return 0;
  }
  return port::LocalTimeToFileTime(local);
}

bool MakeUniqueName(DString& out, const char* pattern) {
  out.Empty();
  if (pattern == nullptr || !HasOneIntegerPlaceholder(pattern)) {
    return false;
  }
  for (int number = 0; number >= 0; ++number) {
    out.Format(pattern, number);
    if (!FileExists(out.GetText())) {
      return true;
    }
  }
  out.Empty();
  return false;
}

bool RemoveFile(const char* name, uint32_t flags) {
  return name != nullptr && port::RemoveFile(PathOf(name, flags).GetText());
}

bool RenameFileNoReplace(const char* from, const char* to, uint32_t flags) {
  return from && to && port::RenameFileNoReplace(PathOf(from, flags).GetText(), PathOf(to, flags).GetText());
}

bool PathExists(const char* name, uint32_t flags) {
  if (name == nullptr) {
    return false;
  }
  // The separator is dropped so that a folder can be named either way. An empty name without
  // kOpenUnchangedName asks about the data folder itself.
  std::string path = WithoutTrailingSeparator(PathOf(name, flags).GetText());
  return !path.empty() && port::PathExists(path.c_str());
}

bool CreateFolder(const char* name, uint32_t flags) {
  if (name == nullptr) {
    return false;
  }
  flags = AddAbsoluteNameBits(name, flags);
  if (PathExists(name, flags)) {
    return true;
  }
  return CreateFolderChain(WithoutTrailingSeparator(PathOf(name, flags).GetText()).c_str());
}

bool IsNewer(const char* name, uint32_t flags, const char* other, uint32_t otherFlags) {
  CProfileZoneScope zone(g_IsNewerZone);
  if (name == nullptr || other == nullptr) {
    return false;
  }
  // Plain files decide first; the archives are asked only when the disk does not already say
  // newer, and only while some are mounted.
  if (IsNewerPaths(PathOf(name, flags).GetText(), PathOf(other, otherFlags).GetText())) {
    return true;
  }
  return IsArchivesSwitchOn() && GetArchiveProvider().IsNewerInArchives(name, other);
}

bool IsNewerNames(const char* name, const char* other) { return IsNewer(name, 0, other, 0); }

uint64_t GetFileTime(const char* name, uint32_t flags, uint32_t which) {
  if (name == nullptr) {
    return 0;
  }
  uint64_t time = GetFileTimeOf(PathOf(name, flags).GetText(), which);
  if (time == 0) {
    time = GetArchiveProvider().GetTimeInArchives(name, which);
  }
  return time;
}

DString ResolveDiskPath(const char* name, uint32_t flags) {
  DString archive;
  // An archive that holds the name wins over a plain file of the same name. Its path is taken as
  // relative to the data folder, whatever flags say.
  if (name != nullptr && IsArchivesSwitchOn() && GetArchiveProvider().GetArchivePathOf(name, archive)) {
    return GetDataPath(archive.GetText());
  }
  return PathOf(name != nullptr ? name : "", flags);
}

bool MakeUniqueDataName(DString& out, const char* pattern, uint32_t flags) {
  if (pattern == nullptr || !MakeUniqueName(out, PathOf(pattern, flags).GetText())) {
    return false;
  }
  if ((flags & kOpenUnchangedName) == 0) {
    DString front = GetDataPath("");
    // The search ran on the full data path, but callers expect a name they can pass back to the
    // data-relative services: with the folder "Data", "Data/shot0.png" becomes "shot0.png".
    if (CompareNoCaseTextN(out.GetText(), front.GetText(), front.GetLength()) == 0) {
      out = out.MidFrom(front.GetLength());
    }
  }
  return true;
}

bool FileExistsInArchives(const char* name, uint32_t flags) {
  return name != nullptr && GetArchiveProvider().ContainsName(name, flags);
}

const char* GetCacheFolderName() { return "Cache"; }
