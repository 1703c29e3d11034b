// INI files of sections and key=value lines, read and written the way the settings code
// expects of the platform's private-profile calls: sections and keys compared without
// case, values trimmed (one pair of matching quotes removed), every other line kept as
// it was, lines written with CR LF, and a rewrite that goes through a temporary file in
// the same folder renamed over the old one. Text is 8-bit and passed through unchanged; a
// UTF-8 byte-order mark at the head of the file is read past and kept by a rewrite.
// '\' and '/' both separate folders in file names.
#pragma once

#include <cstdint>
#include <string>

namespace port {

// Copies the value (or the default, less trailing blanks, when the file, section or key
// is missing) into buffer, cut to size - 1 characters and terminated; answers the
// number of characters copied. A null key lists the section's keys, each terminated,
// with a final extra terminator.
uint32_t GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                                 uint32_t size, const char* fileName);

// The value's leading integer (an optional sign and decimal digits; other text gives 0),
// or the default when the key is missing.
int32_t GetPrivateProfileInt(const char* section, const char* key, int32_t defaultValue,
                             const char* fileName);

// Sets the key (a null value removes it; a null key removes the whole section) and
// rewrites the file. False when the file cannot be written; the old file is then kept.
bool WritePrivateProfileString(const char* section, const char* key, const char* value, const char* fileName);

// The value as a std::string (tests and callers that do not want a buffer); found tells
// whether the key exists.
std::string ReadProfileValue(const char* section, const char* key, const char* fileName, bool* found);

}  // namespace port
