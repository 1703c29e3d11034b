/*
 * Keeps one process-wide command line text and searches it for switches; the text must be set
 * before the queries.
 */
#include "core/CommandLine.h"

#include <cstring>

namespace {

DString& CommandLineText() {
  static DString s_Text;
  return s_Text;
}

}  // namespace

void SetCommandLineText(const char* text) { CommandLineText() = text != nullptr ? text : ""; }

const DString& GetCommandLineText() { return CommandLineText(); }

bool HasCommandLineSwitch(const char* switchText) {
  if (switchText == nullptr || *switchText == 0) return false;
  const DString& line = CommandLineText();
  // Only this first hit is tested: with "-logfile -log", asking for "-log" finds the "-log" inside
  // "-logfile" and answers false.
  int32_t found = line.FindTextNoCase(switchText);
  if (found < 0) return false;
  uint16_t next = line.GetAt(static_cast<uint32_t>(found) + static_cast<uint32_t>(std::strlen(switchText)));
  return next == 0 || next == '\t' || next == ' ' || next == '\r' || next == '\n';
}
