// Settings in INI files. The free functions take the file, the section and the key; a
// CConfigFile bundles a file and a section. Values are written at once, there is no
// cache. The marker character 0x01 never reaches a settings file: it is removed from
// sections, keys, values and defaults before every read and write.
#pragma once

#include <cstdint>
#include <string>

#include "core/DString.h"

int32_t ReadConfigInt(const char* file, const char* section, const char* key, int32_t defaultValue);
bool ReadConfigBool(const char* file, const char* section, const char* key, bool defaultValue);
float ReadConfigFloat(const char* file, const char* section, const char* key, float defaultValue);
// buffer holds the default on entry and the value on return, terminated within size.
void ReadConfigString(const char* file, const char* section, const char* key, char* buffer, uint32_t size);

// Each writer first clears the file's read-only attribute.
bool WriteConfigInt(const char* file, const char* section, const char* key, int32_t value);
bool WriteConfigBool(const char* file, const char* section, const char* key, bool value);
bool WriteConfigFloat(const char* file, const char* section, const char* key, float value);
bool WriteConfigString(const char* file, const char* section, const char* key, const char* value);

// ".\\%s.CFG" in the current folder when local is set, else "%sCD.INI".
DString GetConfigFileName(const char* name, bool local);

class CConfigFile {
 public:
  CConfigFile();
  CConfigFile(const char* fileName, const char* section);

  void SetFileName(const char* name);
  void SetSection(const char* name);
  const char* GetFileName() const { return m_FileName.c_str(); }
  const char* GetSection() const { return m_Section.c_str(); }

  // value's current text is the default; UTF-16 text travels in its "UNICODE-HEX<" form.
  void ReadString(const char* key, DString& value) const;
  bool WriteString(const char* key, const char* text) const;
  bool WriteStringValue(const char* key, const DString& value) const;
  bool WriteStringInSection(const char* section, const char* key, const char* text) const;
  bool WriteStringInSection(const char* section, const char* key, const DString& value) const;
  bool WriteInt(const char* key, int32_t value) const;
  int32_t ReadInt(const char* key, int32_t defaultValue) const;
  bool ReadBool(const char* key, bool defaultValue) const;
  bool WriteBool(const char* key, bool value) const;
  float ReadFloat(const char* key, float defaultValue) const;
  bool WriteFloat(const char* key, float value) const;

 private:
  std::string m_FileName;
  std::string m_Section;
};

// The program's settings file: ".\\Config.INI", section "Options", until the engine
// start-up names the per-program file.
CConfigFile& GetSettingsFile();
