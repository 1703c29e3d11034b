// The zip archive file system: game data served from archives of stored entries.
//
// Archives are mounted into trees of mount points. Each root is searched as a unit, from
// the last root to the first; inside a root the archive responsible for a name is the one
// on the deepest node along the name's folder path. InitFileSystem builds the roots in
// this order, so later ones win:
//   1. the program file itself, else "<data>.ZIP", else "<data>.DAT" (mounted at "/");
//   2. every "*.GVK" archive of the current folder, one root each, in case-insensitive
//      order (a name in two of them is served by the one that sorts last);
//   3. every "*.zip" below the data folder, all in one root, each mounted as the folder of
//      its own name (Levels.zip serves Levels/), loaded on first use, and writable.
//
// An archive's central directory is read once into memory; lookups are binary searches of
// a name index without case. Entries must be stored (method 0): a compressed entry ends
// the program with the "Compressed Zip File Found" report. Entry data is located from the
// entry's own local header, as every zip tool writes it. A damaged archive (a bad record,
// a count or offset that does not fit the file, overlapping entries, names that leave the
// archive's folder with "..") is never mounted: loading fails, which is fatal only for an
// archive that was promised to exist (a deferred data-folder archive).
//
// Writing: an entry of a writable archive opened with 0x3 is moved to the end of the
// archive, rewritten in place, and the central directory is written again when the last
// entry stream closes. A name "archive;entry" appends a new entry to an archive file
// (OpenArchiveWriter); only archives that are mounted or lie inside the data folder are
// accepted, and only entry names that stay inside the archive.
//
// Archives are mounted, enumerated and written on the main thread; an entry may be read on
// another one (streamed music), so each archive serialises the use of its shared file.
//
// The parts live in their own files: ZipArchive.cpp the archive directory, ZipStreams.cpp the
// entry and append streams, ZipFileSystem.cpp the mount tree and the start-up; ZipInternal.h
// holds what they share.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/DString.h"
#include "core/File.h"
#include "core/FileOpen.h"

class CFileNameSet;
class CFileTypeFilter;
class CZipEntryStream;

constexpr uint32_t kZipLocalSignature = 0x04034B50;
constexpr uint32_t kZipCentralSignature = 0x02014B50;
constexpr uint32_t kZipEndSignature = 0x06054B50;
constexpr uint32_t kZipOwnEndSignature = 0x06055647;  // "GV\5\6", the system's own

// One central record in memory: the full name (mount prefix + entry name) and the 42
// record bytes after the signature.
struct CZipDirectoryEntry {
  static constexpr uint32_t kRecordSize = 42;

  std::string FullName;
  uint8_t Record[kRecordSize] = {};
  uint32_t DataStart = 0;  // from the local header's own name and extra lengths
  bool InUse = false;
  bool Enumerated = false;

  uint16_t Get16(uint32_t at) const { return static_cast<uint16_t>(Record[at] | (Record[at + 1] << 8)); }
  uint32_t Get32(uint32_t at) const {
    return Record[at] | (Record[at + 1] << 8) | (Record[at + 2] << 16) |
           (static_cast<uint32_t>(Record[at + 3]) << 24);
  }
  void Set16(uint32_t at, uint16_t value);
  void Set32(uint32_t at, uint32_t value);

  uint16_t GetMethod() const { return Get16(6); }
  uint16_t GetTime() const { return Get16(8); }
  uint16_t GetDate() const { return Get16(10); }
  uint32_t GetCRC() const { return Get32(12); }
  uint32_t GetCompressedSize() const { return Get32(16); }
  uint32_t GetSize() const { return Get32(20); }
  uint16_t GetNameLength() const { return Get16(24); }
  uint16_t GetExtraLength() const { return Get16(26); }
  uint16_t GetCommentLength() const { return Get16(28); }
  uint32_t GetLocalOffset() const { return Get32(38); }
  // The entry name as stored in the archive (without the mount prefix).
  const char* GetStoredName() const { return FullName.c_str() + (FullName.size() - GetNameLength()); }
  uint32_t GetDataEnd() const { return DataStart + GetCompressedSize(); }
};

class CZipArchive {
 public:
  CZipArchive() = default;
  ~CZipArchive();
  CZipArchive(const CZipArchive&) = delete;
  CZipArchive& operator=(const CZipArchive&) = delete;

  // prefix "/" is the root (stored empty); otherwise it ends with '/'. Without defer the
  // directory is read at once and the file stays open.
  bool Init(const char* path, bool writable, const char* prefix, bool defer, uint32_t flags);
  // Loads a deferred directory; a failure is fatal ("FATAL ERROR IN ZIP").
  void EnsureLoaded();
  bool MatchesMountPrefix(const char* name, uint32_t length, bool allowShorter) const;
  CZipDirectoryEntry* FindEntry(const char* name, uint32_t* lowerBound = nullptr) const;
  // Reads a deferred archive's directory first, so names are known before anything opens.
  bool Contains(const char* name);
  void Clear();

  CFileStream* OpenEntry(const char* name, uint32_t flags);
  void Enumerate(CFileNameSet& target, const CFileTypeFilter& filter);

  bool IsLoaded() const { return m_Loaded; }
  bool IsWritable() const { return m_Writable; }
  bool HasOpenStreams() const { return !m_Streams.empty(); }
  bool IsModified() const { return m_Modified; }
  const std::string& GetPath() const { return m_Path; }
  // The host path of the archive file.
  DString GetHostPath() const;
  const std::string& GetPrefix() const { return m_Prefix; }
  uint32_t GetEntryCount() const { return static_cast<uint32_t>(m_Entries.size()); }
  // In storage order (ascending local header offset).
  const CZipDirectoryEntry& GetEntry(uint32_t index) const { return *m_Entries[index]; }
  uint32_t GetEndSignature() const { return m_EndSignature; }
  // The directory is read again on next use (the file was changed behind it).
  void MarkStale() { m_Stale = true; }

 private:
  friend class CZipEntryStream;

  bool Load();
  void SortEntries();
  bool OpenFile(bool forWriting);
  void CloseFile();
  bool MoveEntryToEnd(uint32_t index);
  bool WriteLocalHeader(const CZipDirectoryEntry& entry);
  bool WriteCentralDirectory();
  void Release(CZipEntryStream& stream);
  void EnumerateEntries(CFileNameSet& target, const CFileTypeFilter& filter, const char* extension);

  bool m_Loaded = false;
  bool m_Modified = false;
  bool m_KeepOpen = false;
  bool m_Loading = false;
  bool m_Stale = false;
  bool m_FileWritable = false;
  std::unique_ptr<CFile> m_File;
  // Bytes of the archive file read ahead for the streams that share its handle, so that small
  // entries opened one after another cost one read of the file per window, not per entry.
  // Forgotten whenever the handle is opened or closed; unused while the file is writable.
  std::unique_ptr<uint8_t[]> m_Window;
  uint32_t m_WindowStart = 0;  // offset in the archive file
  uint32_t m_WindowSize = 0;
  std::string m_Path;
  std::string m_Prefix;
  std::vector<std::unique_ptr<CZipDirectoryEntry>> m_Entries;  // storage order
  std::vector<uint32_t> m_NameIndex;                           // by full name, without case
  // Full name folded to lower case -> the entry FindEntry's search gives (the first of names
  // equal without case, in the name index's order).
  std::unordered_map<std::string, uint32_t> m_NameHash;
  uint32_t m_UseCount = 0;  // streams sharing m_File
  uint32_t m_OpenFlags = 0;
  uint32_t m_EndSignature = kZipEndSignature;
  bool m_Writable = false;
  std::vector<CZipEntryStream*> m_Streams;  // every live stream, shared or not
  std::recursive_mutex m_Lock;              // the shared file, the streams and the directory
};

// A stream over one entry, reading and writing the archive file in place.
class CZipEntryStream : public CFileStream {
 public:
  CZipEntryStream(CZipArchive* archive, CZipDirectoryEntry* entry, uint32_t flags);
  ~CZipEntryStream() override;

  uint32_t Write(const void* bytes, uint32_t count) override;
  uint32_t Read(void* bytes, uint32_t count) override;
  bool SeekRelative(int32_t offset) override;
  bool Seek(uint32_t position) override;
  int32_t Tell() override;
  uint32_t GetSize() override;
  void SetSize(uint32_t size) override;
  bool Close() override;

 private:
  friend class CZipArchive;
  uint32_t DataEnd() const { return m_Entry->DataStart + m_Entry->GetSize(); }
  // The archive is going away: the stream answers as a closed one from now on.
  void Detach();
  // Held while the stream uses the archive's shared file.
  std::unique_lock<std::recursive_mutex> LockShared();

  bool m_OwnHandle;
  uint32_t m_Position = 0;  // offset in the archive file
  CZipDirectoryEntry* m_Entry;
  CFile* m_File = nullptr;
  std::unique_ptr<CFile> m_OwnFile;
  CZipArchive* m_Archive;
  uint32_t m_Flags;
  bool m_Closed = false;
  // A read-only stream keeps the block it last read from the archive (a small entry whole),
  // so that the open's byte-order test and the reads after it cost one read of the file.
  std::unique_ptr<uint8_t[]> m_Block;
  uint32_t m_BlockStart = 0;  // offset in the archive file
  uint32_t m_BlockSize = 0;
};

// A new entry written at the end of an archive file; the directory follows it on close.
class CZipAppendStream : public CFileStream {
 public:
  CZipAppendStream() = default;
  ~CZipAppendStream() override;

  bool Open(const char* archiveName, const char* entryName);

  uint32_t Write(const void* bytes, uint32_t count) override;
  uint32_t Read(void* bytes, uint32_t count) override;
  bool SeekRelative(int32_t offset) override;
  bool Seek(uint32_t position) override;
  int32_t Tell() override;
  uint32_t GetSize() override;
  void SetSize(uint32_t size) override;
  bool Close() override;

 private:
  CFile m_File;
  std::string m_ArchiveName;
  std::string m_EntryName;
  std::vector<uint8_t> m_Directory;
  std::vector<uint8_t> m_Comment;  // the archive comment, written after the new end record
  uint8_t m_EndRecord[18] = {};
  uint32_t m_LocalOffset = 0;
  uint32_t m_DataStart = 0;
  bool m_Open = false;
};

struct CZipMountNode {
  CZipMountNode* Parent = nullptr;
  DString Name;
  std::vector<std::unique_ptr<CZipMountNode>> Children;
  std::unique_ptr<CZipArchive> Archive;

  CZipMountNode* FindChild(const char* name, uint32_t length) const;
};

class CZipFileSystem : public CArchiveProvider {
 public:
  static CZipFileSystem& Get();

  bool AddArchive(const char* path, bool newRoot, bool writable, const char* prefix, bool defer,
                  uint32_t flags);

  CFileStream* OpenInArchives(const char* name, uint32_t flags) override;
  CFileStream* OpenArchiveWriter(const char* archiveName, const char* entryName) override;
  bool ContainsName(const char* name, uint32_t flags) override;
  bool IsWritableInArchives(const char* name, bool& writable) override;
  void CloseAll() override;
  void EnumerateInArchives(CFileNameSet& target, const CFileTypeFilter& filter) override;
  bool IsNewerInArchives(const char* name, const char* other) override;
  uint64_t GetTimeInArchives(const char* name, uint32_t which) override;
  bool GetArchivePathOf(const char* name, DString& path) override;

  uint32_t GetRootCount() const { return static_cast<uint32_t>(m_Roots.size()); }
  // The archive whose file is path (as mounted, or its host path), or null.
  CZipArchive* FindArchiveByPath(const char* path) const;

 private:
  CZipFileSystem() = default;
  static CZipArchive* Responsible(const CZipMountNode& root, const std::string& name);

  std::vector<std::unique_ptr<CZipMountNode>> m_Roots;
};

// The file-system start-up: mounts the archives (see above) and sets the data folder.
void InitFileSystem(const char* dataFolder, bool skipArchives, bool skipFolderArchives);

// A stream that appends entryName to the archive file archiveName (used unchanged), or
// null when the archive or the name is refused or the file is not an archive.
CFileStream* OpenArchiveWriter(const char* archiveName, const char* entryName);
