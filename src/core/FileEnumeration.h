// Folder enumeration: how resource lists and the archive start-up discover files.
//
// An enumeration walks the data folder on disk first and then the mounted archives, and
// reports every name it finds to a CFileNameSet through AddIfNew. Because the set is asked
// whether it holds a name before the name is added (without case), a file that exists
// both on disk and in an archive, or twice in different case, is reported once, and the
// disk copy wins. Names are reported with '/' between folders, relative to the data
// folder (or to the folder given with 0x20), or bare when the filter asks for that.
//
// On disk a name matches when it begins with the filter's prefix and ends with "." and
// one of its extensions (an empty extension matches every name), all without case.
// Recursion mode 1 (the default) descends into subfolders except those whose names begin
// with '-' ("-old" folders hold retired data); mode 0 descends everywhere; any other mode
// stays in the folder. Only folders without a '.' in their names are entered, and names
// that begin with '.' are never reported.
#pragma once

#include <cstdint>

#include "core/DString.h"

struct CFileInformation {
  uint32_t Size = 0;
  uint32_t TimeLow = 0;  // file time, low half
  uint32_t TimeHigh = 0;

  uint64_t GetTime() const { return (static_cast<uint64_t>(TimeHigh) << 32) | TimeLow; }
  static CFileInformation Make(uint32_t size, uint64_t time) {
    return CFileInformation{size, static_cast<uint32_t>(time), static_cast<uint32_t>(time >> 32)};
  }
};

// What receives enumerated names.
class CFileNameSet {
 public:
  virtual ~CFileNameSet() = default;
  virtual uint32_t Count() = 0;
  virtual void Add(const char* name, const CFileInformation& information) = 0;
  virtual bool Contains(const char* name) = 0;

  // Adds the name when the set does not hold it yet; true when it was added.
  bool AddIfNew(const char* name, uint32_t size, uint32_t timeLow, uint32_t timeHigh);
};

// Counts what it is given; never holds a name, so every report counts.
class CFileCounter : public CFileNameSet {
 public:
  uint32_t Count() override { return m_Count; }
  void Add(const char* name, const CFileInformation& information) override;
  bool Contains(const char* name) override;

 private:
  uint32_t m_Count = 0;
};

// Names copied into fixed slots of a caller's buffer (slot i at i * stride), with each
// size in values[i] when values is given. Once capacity names are stored the rest are
// dropped. A name longer than longest ends the program with the "Illegal file name"
// report.
class CFixedNameArray : public CFileNameSet {
 public:
  CFixedNameArray(char* names, uint32_t* values, uint32_t stride, uint32_t capacity, uint32_t longest);

  uint32_t Count() override { return m_Count; }
  void Add(const char* name, const CFileInformation& information) override;
  bool Contains(const char* name) override;

 private:
  uint32_t m_Count = 0;
  uint32_t m_Capacity;
  uint32_t m_NextIndex = 0;
  uint32_t m_Longest;
  char* m_Names;
  uint32_t* m_Values;
  uint32_t m_Stride;  // bytes per name slot
};

class CFileTypeFilter {
 public:
  static constexpr uint32_t kMaxExtensions = 5;

  CFileTypeFilter() = default;

  // Files with one extension (a leading '.' is dropped) in folder ("" or ending with '/').
  void InitForExtension(const char* folder, const char* extension);
  // Folders in folder; with dashPrefix only those whose names begin with '-'.
  void InitForFolders(const char* folder, bool dashPrefix);
  // Ignored once kMaxExtensions are held.
  void AddExtension(const char* extension);
  void SetFlags(uint32_t recursionMode) { m_RecursionMode = recursionMode; }
  void SetNameForm(uint32_t nameForm) { m_NameForm = nameForm; }
  void SetFolder(const char* folder) { m_Folder = folder; }
  void SetNamePrefix(const char* prefix) { m_NamePrefix = prefix; }

  uint32_t GetRecursionMode() const { return m_RecursionMode; }
  bool ListsFolders() const { return m_FolderMode != 0; }
  bool WantsBareNames() const { return m_NameForm != 0; }
  const char* GetFolder() const { return m_Folder != nullptr ? m_Folder : ""; }
  const char* GetNamePrefix() const { return m_NamePrefix != nullptr ? m_NamePrefix : ""; }
  uint32_t GetExtensionCount() const { return m_ExtensionCount; }
  const DString& GetExtension(uint32_t index) const { return m_Extensions[index]; }

 private:
  uint32_t m_RecursionMode = 1;
  uint32_t m_FolderMode = 0;
  uint32_t m_NameForm = 0;
  const char* m_Folder = nullptr;      // not owned
  const char* m_NamePrefix = nullptr;  // not owned
  uint32_t m_ExtensionCount = 0;
  DString m_Extensions[kMaxExtensions];
};

// Enumerates the disk and then the mounted archives into target; returns its count
// afterwards. With 0x20 the filter's folder is a host path used unchanged.
uint32_t EnumerateFiles(CFileNameSet& target, const CFileTypeFilter& filter, uint32_t flags);
// Into fixed slots of stride bytes; names longer than stride - 1 are fatal.
uint32_t EnumerateIntoArray(const CFileTypeFilter& filter, char* names, uint32_t* values, uint32_t stride,
                            uint32_t capacity, uint32_t flags);

// Whether name ends with "." and extension, without case (an empty extension: always).
bool NameHasExtension(const char* name, const char* extension);
