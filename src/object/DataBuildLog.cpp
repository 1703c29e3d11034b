/*
 * Loads the logged lines into memory once, on construction, and answers lookups from that copy; a
 * new line goes to both memory and file. While the log is disabled, lookups answer false and
 * additions are dropped.
 */
#include "object/DataBuildLog.h"

#include "core/File.h"
#include "core/FileOpen.h"

namespace {

constexpr uint32_t kReadFlags = kOpenRead | kOpenInMemory | kOpenUnchangedName;
constexpr uint32_t kAppendFlags = kOpenAppend | kOpenUnchangedName | kOpenWrite;

// "Mesh" and "Door" give "Mesh: Door"; an empty or null part also drops the separator.
DString JoinParts(const char* first, const char* second) {
  DString joined(first ? first : "");
  if (second && *second) {
    if (joined.IsNotEmpty()) joined.AppendText(": ");
    joined.AppendText(second);
  }
  return joined;
}

}  // namespace

CDataBuildLog::CDataBuildLog() {
  CFile file;
  if (!CFile_Open(file, kFileName, kReadFlags)) return;
  DString line;
  while (file.ReadLine(line)) {
    if (line.IsNotEmpty()) m_Entries.push_back(line);
  }
  file.Close();
}

bool CDataBuildLog::Contains(const char* text) const {
  if (!m_bEnabled) return false;
  for (const DString& entry : m_Entries)
    if (entry.CompareNoCaseToText(text ? text : "") == 0) return true;
  return false;
}

bool CDataBuildLog::Contains(const char* first, const char* second) const {
  return Contains(JoinParts(first, second).GetText());
}

void CDataBuildLog::Add(const char* text) {
  if (!m_bEnabled || !text || !*text || Contains(text)) return;
  // Remembered before the file is opened, so a repeat in this run is recognised even if the file
  // cannot be written.
  m_Entries.emplace_back(text);
  CFile file;
  if (!CFile_Open(file, kFileName, kAppendFlags)) return;
  file.WriteLineC(text);
  file.Close();
}

void CDataBuildLog::Add(const char* first, const char* second) { Add(JoinParts(first, second).GetText()); }

CDataBuildLog& GetDataBuildLog() {
  static CDataBuildLog s_Log;
  return s_Log;
}
