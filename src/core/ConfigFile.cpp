/*
 * Reads and writes typed settings by section and key through the port's profile routines. Numbers
 * and flags are written as text by way of WriteConfigString, the one place where the free
 * functions store a value. CConfigFile adds a remembered file name and section and forwards to the
 * free functions, encoding wide text that has no narrow form. Marker bytes (value 1) are stripped
 * from sections, keys and values before they reach the port.
 */
#include "core/ConfigFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/CharRoutines.h"
#include "core/FileUtils.h"
#include "port/ProfileFile.h"

namespace {

const char kMarker = '\x01';

// Null counts as empty text. hadMarker, if given, reports whether at least one marker was dropped,
// which ReadConfigString needs to restore them.
std::string WithoutMarker(const char* text, bool* hadMarker = nullptr) {
  std::string out;
  bool had = false;
  for (const char* p = text != nullptr ? text : ""; *p != 0; ++p) {
    if (*p == kMarker) {
      had = true;
    } else {
      out.push_back(*p);
    }
  }
  if (hadMarker != nullptr) *hadMarker = had;
  return out;
}

std::string SectionText(const char* section) {
  return WithoutMarker(SkipWhitespace(section != nullptr ? section : ""));
}

// Clears the read-only attribute ahead of a write, which it would otherwise block; the attribute
// is not set again afterwards.
void MakeWritable(const char* file) {
  if (file != nullptr && IsReadOnlyFile(file)) {
    SetReadOnlyFile(file, false);
  }
}

// Cuts the text to fit and always terminates it: capacity 4 turns "abcdef" into "abc". Capacity
// must be at least 1, as 0 would wrap in the subtraction.
void CopyLimited(char* destination, const char* source, size_t capacity) {
  size_t n = std::strlen(source);
  if (n > capacity - 1) n = capacity - 1;
  std::memcpy(destination, source, n);
  destination[n] = 0;
}

}  // namespace

int32_t ReadConfigInt(const char* file, const char* section, const char* key, int32_t defaultValue) {
  return port::GetPrivateProfileInt(SectionText(section).c_str(), WithoutMarker(key).c_str(), defaultValue,
                                    file);
}

bool ReadConfigBool(const char* file, const char* section, const char* key, bool defaultValue) {
  // Any positive number counts as true; 0 and negative numbers are false.
  return ReadConfigInt(file, section, key, defaultValue ? 1 : 0) > 0;
}

float ReadConfigFloat(const char* file, const char* section, const char* key, float defaultValue) {
  char buffer[20];
  // The default travels as text in the same buffer that receives the answer, so a missing key and
  // a stored value are parsed alike. Text that does not start with a number gives 0, not the
  // default.
  std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(defaultValue));
  ReadConfigString(file, section, key, buffer, sizeof buffer);
  return static_cast<float>(std::strtod(buffer, nullptr));
}

// The buffer works both ways: it holds the default on entry and the result on return, so callers
// must fill it with terminated text first.
void ReadConfigString(const char* file, const char* section, const char* key, char* buffer, uint32_t size) {
  if (buffer == nullptr || size == 0) return;
  bool markedDefault = false;
  std::string cleanDefault = WithoutMarker(buffer, &markedDefault);
  // The port writes to a separate buffer because the caller's may have to take a marker before
  // each character.
  std::string work(size, '\0');
  port::GetPrivateProfileString(SectionText(section).c_str(), WithoutMarker(key).c_str(),
                                cleanDefault.c_str(), work.data(), size, file);
  const char* result = work.c_str();
  if (!markedDefault) {
    CopyLimited(buffer, result, size);
    return;
  }
  uint32_t out = 0;
  // Each step needs room for a marker, a character and the final zero. With size 5, "ab" becomes
  // marker, a, marker, b, zero; a third character would be dropped.
  for (const char* p = result; *p != 0 && out + 2 < size; ++p) {
    buffer[out++] = kMarker;
    buffer[out++] = *p;
  }
  buffer[out] = 0;
}

bool WriteConfigString(const char* file, const char* section, const char* key, const char* value) {
  MakeWritable(file);
  return port::WritePrivateProfileString(SectionText(section).c_str(), WithoutMarker(key).c_str(),
                                         WithoutMarker(value).c_str(), file);
}

bool WriteConfigInt(const char* file, const char* section, const char* key, int32_t value) {
  // The longest value, -2147483648, takes 11 characters and a terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return WriteConfigString(file, section, key, text);
}

bool WriteConfigBool(const char* file, const char* section, const char* key, bool value) {
  return WriteConfigInt(file, section, key, value ? 1 : 0);
}

bool WriteConfigFloat(const char* file, const char* section, const char* key, float value) {
  char text[32];
  // "%g" keeps six significant digits, so 1234567 is stored as 1.23457e+06.
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return WriteConfigString(file, section, key, text);
}

DString GetConfigFileName(const char* name, bool local) {
  DString result;
  // The name "Game" gives "GameCD.INI" when local is false; a null name leaves just the fixed
  // parts.
  result.Format(local ? ".\\\\%s.CFG" : "%sCD.INI", name != nullptr ? name : "");
  return result;
}

CConfigFile::CConfigFile() : CConfigFile(".\\Config.INI", "Options") {}

CConfigFile::CConfigFile(const char* fileName, const char* section)
    : m_FileName(fileName != nullptr ? fileName : ""), m_Section(section != nullptr ? section : "") {}

void CConfigFile::SetFileName(const char* name) { m_FileName = name != nullptr ? name : ""; }

void CConfigFile::SetSection(const char* name) { m_Section = name != nullptr ? name : ""; }

// The value passed in is the default and is replaced by the result. It is brought into the form
// WriteStringInSection stores, hex-encoded if it has no narrow form, so default and stored text go
// through the same decoding at the end. The buffer limits both to 255 characters.
void CConfigFile::ReadString(const char* key, DString& value) const {
  DString storable = value.IsWide() && !value.FitsInNarrow() ? value.EncodeUnicodeHex() : value;
  if (storable.IsWide()) storable.MakeNarrow();
  char buffer[256];
  CopyLimited(buffer, storable.GetText(), sizeof buffer);
  ReadConfigString(m_FileName.c_str(), m_Section.c_str(), key, buffer, sizeof buffer);
  value = buffer;
  value.DecodeUnicodeHex();
}

bool CConfigFile::WriteString(const char* key, const char* text) const {
  return WriteConfigString(m_FileName.c_str(), m_Section.c_str(), key, text);
}

bool CConfigFile::WriteStringValue(const char* key, const DString& value) const {
  return WriteStringInSection(m_Section.c_str(), key, value);
}

bool CConfigFile::WriteStringInSection(const char* section, const char* key, const char* text) const {
  return WriteConfigString(m_FileName.c_str(), section, key, text);
}

// Wide text is hex-encoded only if narrowing would lose characters; otherwise it is stored as
// plain narrow text. ReadString reverses the encoding.
bool CConfigFile::WriteStringInSection(const char* section, const char* key, const DString& value) const {
  if (value.IsWide() && !value.FitsInNarrow()) {
    return WriteConfigString(m_FileName.c_str(), section, key, value.EncodeUnicodeHex().GetText());
  }
  // Narrowing works in place, so it is done on a copy and the caller's string stays as it was.
  DString narrow = value;
  if (narrow.IsWide()) narrow.MakeNarrow();
  return WriteConfigString(m_FileName.c_str(), section, key, narrow.GetText());
}

bool CConfigFile::WriteInt(const char* key, int32_t value) const {
  return WriteConfigInt(m_FileName.c_str(), m_Section.c_str(), key, value);
}

int32_t CConfigFile::ReadInt(const char* key, int32_t defaultValue) const {
  return ReadConfigInt(m_FileName.c_str(), m_Section.c_str(), key, defaultValue);
}

bool CConfigFile::ReadBool(const char* key, bool defaultValue) const {
  return ReadConfigBool(m_FileName.c_str(), m_Section.c_str(), key, defaultValue);
}

bool CConfigFile::WriteBool(const char* key, bool value) const {
  return WriteConfigBool(m_FileName.c_str(), m_Section.c_str(), key, value);
}

float CConfigFile::ReadFloat(const char* key, float defaultValue) const {
  return ReadConfigFloat(m_FileName.c_str(), m_Section.c_str(), key, defaultValue);
}

bool CConfigFile::WriteFloat(const char* key, float value) const {
  return WriteConfigFloat(m_FileName.c_str(), m_Section.c_str(), key, value);
}

// One shared object, built on the first call with the default file and section. A caller that
// changes its file name or section changes them for every later user.
CConfigFile& GetSettingsFile() {
  static CConfigFile settings;
  return settings;
}
