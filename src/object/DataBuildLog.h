// The data build log remembers which build steps have finished, one line per step in
// "Data Build Log.txt" (beside the program, not in the data folder). Each addition is
// appended to the file at once, so a build that is stopped keeps every line written before
// and a later build skips those steps. Entries compare without case.
#pragma once

#include <vector>

#include "core/DString.h"

class CDataBuildLog {
 public:
  static constexpr const char* kFileName = "Data Build Log.txt";

  // Reads the file; a missing file gives an empty log.
  CDataBuildLog();

  bool Contains(const char* text) const;
  // The entry "first: second" (just one part when the other is empty).
  bool Contains(const char* first, const char* second) const;
  void Add(const char* text);
  void Add(const char* first, const char* second);

  void SetEnabled(bool enabled) { m_bEnabled = enabled; }
  bool IsEnabled() const { return m_bEnabled; }
  size_t GetCount() const { return m_Entries.size(); }

 private:
  std::vector<DString> m_Entries;
  bool m_bEnabled = true;
};

CDataBuildLog& GetDataBuildLog();
