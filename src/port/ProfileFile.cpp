/*
 * Reads and changes INI settings by loading the whole file as lines on each call; no lines are
 * kept between calls. FindSection narrows them to one section and KeyLine picks keys out of it,
 * for reading and writing alike, so both agree on which line counts when a name occurs twice: the
 * first. A change edits the line list, and WriteLines then writes all of it to a temporary file
 * that takes the old one's place. Single values, as text or integer, are looked up through
 * ReadProfileValue.
 */
#include "port/ProfileFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <strings.h>
#include <unistd.h>

#include "port/FileSystem.h"
#include "port/SaveFile.h"

namespace port {

namespace {

// Names are looked up without case like every other file ("config.ini" finds "Config.INI");
// a file that does not exist yet keeps the case it was given.
std::string NativePath(const char* fileName) { return ResolvePath(fileName != nullptr ? fileName : ""); }

std::string Trim(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r')) --end;
  return text.substr(begin, end - begin);
}

bool SameName(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// A text editor may put UTF-8's byte-order mark before the first line; it is no part of
// the first section or comment.
constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

struct SLines {
  std::vector<std::string> m_Lines;
  bool m_bMarked = false;  // the file began with the mark, which a rewrite keeps
};

SLines ReadLines(const std::string& path, bool* exists) {
  SLines read;
  std::ifstream in(path, std::ios::binary);
  *exists = static_cast<bool>(in);
  if (!in) return read;
  std::string line;
  // getline cuts at LF and the CR is dropped, so files with either line ending read alike; a last
  // line without an ending still counts.
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The mark is taken off only while no line is stored yet; left on, it would hide a '[' at the
    // start of the first section header.
    if (read.m_Lines.empty() && line.compare(0, 3, kUtf8Mark) == 0) {
      line.erase(0, 3);
      read.m_bMarked = true;
    }
    read.m_Lines.push_back(line);
  }
  return read;
}

// "[name]" lines open a section; anything after the closing bracket is ignored.
bool SectionName(const std::string& line, std::string* name) {
  std::string t = Trim(line);
  if (t.size() < 2 || t[0] != '[') return false;
  size_t close = t.find(']');
  if (close == std::string::npos) return false;
  *name = Trim(t.substr(1, close - 1));
  return true;
}

// Splits at the first '=', so the value may hold more of them: url = "a=b" gives key url and value
// a=b.
bool KeyLine(const std::string& line, std::string* key, std::string* value) {
  std::string t = Trim(line);
  if (t.empty() || t[0] == ';') return false;
  size_t eq = t.find('=');
  if (eq == std::string::npos) return false;
  *key = Trim(t.substr(0, eq));
  if (value != nullptr) {
    std::string v = Trim(t.substr(eq + 1));
    // The size check keeps a lone quote as a value instead of stripping it as both ends of a pair.
    if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) v = v.substr(1, v.size() - 2);
    *value = v;
  }
  return true;
}

// The range [first, end) of lines inside the section (after its header); first = -1 when absent.
void FindSection(const std::vector<std::string>& lines, const char* section, long* header, long* end) {
  *header = -1;
  *end = static_cast<long>(lines.size());
  std::string name;
  // After the match the next header of whatever name ends the section, so a later section of the
  // same name is not looked at. With [A], x=1, [B] and a search for a, header is 0 and end is 2.
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!SectionName(lines[i], &name)) continue;
    if (*header >= 0) {
      *end = static_cast<long>(i);
      return;
    }
    if (SameName(name, section)) *header = static_cast<long>(i);
  }
}

const char* SkipBlanks(const char* text) {
  while (text != nullptr && (*text == ' ' || *text == '\t')) ++text;
  return text;
}

bool WriteLines(const std::string& path, const SLines& read) {
  const std::vector<std::string>& lines = read.m_Lines;
  std::filesystem::path target(path);
  std::string temp;
  int fd = CreateTemporarySave(path, &temp);
  if (fd < 0) return false;
  std::string text = read.m_bMarked ? kUtf8Mark : "";
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  bool ok = WriteSaveBytes(fd, text.data(), text.size());
  ok = ok && SyncSave(fd);
  // The descriptor is closed even after a failed write, and a failing close counts as a failed
  // save, since some write errors are only reported there.
  if (close(fd) != 0) ok = false;
  if (ok) {
    // Keep the old file's permissions (a settings file made writable stays so).
    std::error_code ec;
    // Permissions go on the temporary file before FinishSave puts it under the real name; a
    // failure to set them does not fail the save.
    auto perms = std::filesystem::status(target, ec).permissions();
    if (!ec && std::filesystem::exists(target, ec)) {
      std::filesystem::permissions(temp, perms | std::filesystem::perms::owner_write, ec);
    } else {
      std::filesystem::permissions(temp,
                                   std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                       std::filesystem::perms::group_read |
                                       std::filesystem::perms::others_read,
                                   ec);
    }
  }
  ok = FinishSave(temp, path, ok);
  ForgetFolderListing(path.c_str());
  return ok;
}

}  // namespace

std::string ReadProfileValue(const char* section, const char* key, const char* fileName, bool* found) {
  *found = false;
  if (section == nullptr || key == nullptr) return std::string();
  bool exists = false;
  const std::vector<std::string> lines = ReadLines(NativePath(fileName), &exists).m_Lines;
  long header = -1, end = 0;
  FindSection(lines, SkipBlanks(section), &header, &end);
  if (header < 0) return std::string();
  std::string k, v;
  for (long i = header + 1; i < end; ++i) {
    if (KeyLine(lines[static_cast<size_t>(i)], &k, &v) && SameName(k, key)) {
      *found = true;
      return v;
    }
  }
  return std::string();
}

uint32_t GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                                 uint32_t size, const char* fileName) {
  if (buffer == nullptr || size == 0) return 0;
  std::string result;
  if (key == nullptr && section != nullptr) {
    bool exists = false;
    const std::vector<std::string> lines = ReadLines(NativePath(fileName), &exists).m_Lines;
    long header = -1, end = 0;
    FindSection(lines, SkipBlanks(section), &header, &end);
    std::string k;
    for (long i = header < 0 ? end : header + 1; i < end; ++i) {
      if (KeyLine(lines[static_cast<size_t>(i)], &k, nullptr)) {
        result += k;
        result.push_back(0);
      }
    }
    if (size < 2) {
      buffer[0] = 0;
      return 0;
    }
    // Two bytes stay reserved for the terminators. Keys a and bc make the 5 characters a, 0, b, c,
    // 0; a buffer of 5 takes the first 3, then two zeros, and 3 is returned.
    size_t n = std::min<size_t>(result.size(), size - 2);
    std::memcpy(buffer, result.data(), n);
    buffer[n] = 0;
    buffer[n + 1] = 0;
    return static_cast<uint32_t>(n);
  }
  bool found = false;
  // A null section is reported as not found, so it yields the default.
  result = ReadProfileValue(section, key, fileName, &found);
  if (!found) {
    result = defaultValue != nullptr ? defaultValue : "";
    while (!result.empty() && (result.back() == ' ' || result.back() == '\t')) result.pop_back();
  }
  size_t n = std::min<size_t>(result.size(), size - 1);
  std::memcpy(buffer, result.data(), n);
  buffer[n] = 0;
  return static_cast<uint32_t>(n);
}

int32_t GetPrivateProfileInt(const char* section, const char* key, int32_t defaultValue,
                             const char* fileName) {
  bool found = false;
  std::string value = ReadProfileValue(section, key, fileName, &found);
  if (!found) return defaultValue;
  const char* p = value.c_str();
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  int64_t n = 0;
  while (*p >= '0' && *p <= '9') {
    n = n * 10 + (*p++ - '0');
    // The cap inside the loop keeps n * 10 within 64 bits however many digits follow. 4294967295
    // passes the cap and comes out as -1, its 32-bit pattern.
    if (n > 0xFFFFFFFFll) n = 0xFFFFFFFFll;
  }
  return static_cast<int32_t>(static_cast<uint32_t>(negative ? -n : n));
}

bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* fileName) {
  if (section == nullptr || fileName == nullptr || *fileName == 0) return false;
  section = SkipBlanks(section);
  std::string path = NativePath(fileName);
  bool exists = false;
  SLines read = ReadLines(path, &exists);
  std::vector<std::string>& lines = read.m_Lines;
  long header = -1, end = 0;
  FindSection(lines, section, &header, &end);

  if (key == nullptr) {
    // Nothing to remove counts as success, and the file isn't rewritten.
    if (header < 0) return true;
    lines.erase(lines.begin() + header, lines.begin() + end);
    return WriteLines(path, read);
  }
  if (header < 0) {
    if (value == nullptr) return true;
    lines.push_back(std::string("[") + section + "]");
    lines.push_back(std::string(key) + "=" + value);
    return WriteLines(path, read);
  }
  std::string k;
  for (long i = header + 1; i < end; ++i) {
    if (KeyLine(lines[static_cast<size_t>(i)], &k, nullptr) && SameName(k, key)) {
      if (value == nullptr) {
        lines.erase(lines.begin() + i);
      } else {
        // k is the key as the file spells it, so a write with other case keeps that spelling.
        lines[static_cast<size_t>(i)] = k + "=" + value;
      }
      return WriteLines(path, read);
    }
  }
  if (value == nullptr) return true;
  // New keys go below the section's last line that isn't blank, so the blank lines before the next
  // header stay there. With [A] at 0, a=1 at 1, a blank at 2 and [B] at 3, end is 3 and the key
  // goes in at 2.
  long insert = end;
  while (insert > header + 1 && Trim(lines[static_cast<size_t>(insert - 1)]).empty()) --insert;
  lines.insert(lines.begin() + insert, std::string(key) + "=" + value);
  return WriteLines(path, read);
}

}  // namespace port
