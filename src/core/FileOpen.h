// Opening files by name.
//
// A name normally means a path relative to the data folder ("Data" once the file system
// has started; "." before). One name may be served by a memory buffer, a plain file or an
// entry of a mounted archive; the open policy decides in a fixed order:
//   - a memory-buffer name opens the memory stream it names;
//   - writing from empty (kOpenCreate | kOpenWrite): a name "archive;entry" appends an
//     entry to that archive, otherwise the mounted archives (when any are mounted), then a
//     plain file;
//   - updating or appending (kOpenWrite without kOpenCreate): a plain file;
//   - reading: archive entries already reported by a folder enumeration, then the plain
//     file (the data path first, then the name unchanged), then every mounted archive.
// kOpenUnchangedName uses the name unchanged and skips the archives; kOpenArchivesOnly
// never opens a plain file. Names of two or more characters that begin with '/', '\' or
// "./", or whose second character is ':', are absolute: they are opened unchanged
// (kOpenUnchangedName and kOpenNoNotify are added). kOpenInMemory loads the whole file
// into memory; kOpenCompressed reads or writes one compressed block.
#pragma once

#include <cstdint>

#include "core/DString.h"
#include "core/File.h"

class CFileNameSet;
class CFileTypeFilter;

enum : uint32_t {
  kOpenCreate = 0x1,  // with kOpenWrite: the file is written from empty
  kOpenWrite = 0x2,
  kOpenRead = 0x4,
  kOpenOwnHandle = 0x10,      // an archive entry gets its own handle on its archive file
  kOpenUnchangedName = 0x20,  // no data folder in front, no archive lookup
  kOpenArchivesOnly = 0x40,
  kOpenNoNotify = 0x80,
  kOpenCreateFolders = 0x100,  // a write-open that fails for missing folders creates them
  kOpenInMemory = 0x200,
  kOpenArchiveFile = 0x400,  // carried by the archive reader's own opens
  kOpenCompressed = 0x800,
  kOpenClearReadOnly = 0x1000,
  kOpenAppend = 0x2000,
  kOpenEnumeratedOnly = 0x8000,  // only archive entries that an enumeration reported
};

// The mounted archives, as the open policy and the file services see them: the zip file
// system unless a caller installs another provider.
class CArchiveProvider {
 public:
  virtual ~CArchiveProvider();
  // A stream over the entry that serves name (for reading, or for writing with
  // kOpenWrite), or null when no mounted archive holds it.
  virtual CFileStream* OpenInArchives(const char* name, uint32_t flags) = 0;
  // A stream that appends the new entry entryName to the archive file archiveName.
  virtual CFileStream* OpenArchiveWriter(const char* archiveName, const char* entryName) = 0;
  virtual bool ContainsName(const char* name, uint32_t flags) = 0;
  // True when an archive holds the entry; writable then says whether it may be written.
  virtual bool IsWritableInArchives(const char* name, bool& writable) = 0;
  virtual void CloseAll() = 0;
  // Reports the entries (or folders) that match the data-relative filter.
  virtual void EnumerateInArchives(CFileNameSet& target, const CFileTypeFilter& filter);
  // True when an archive mounted under a folder holds name and its file is newer than other.
  virtual bool IsNewerInArchives(const char* name, const char* other);
  // The entry's time, else the archive file's last-write time; 0 when no archive answers.
  virtual uint64_t GetTimeInArchives(const char* name, uint32_t which);
  // The path of the archive file that holds name; false when none does.
  virtual bool GetArchivePathOf(const char* name, DString& path);
};

// No archives: nothing is held, opened or appended to.
class CNoArchiveProvider : public CArchiveProvider {
 public:
  CFileStream* OpenInArchives(const char* name, uint32_t flags) override;
  CFileStream* OpenArchiveWriter(const char* archiveName, const char* entryName) override;
  bool ContainsName(const char* name, uint32_t flags) override;
  bool IsWritableInArchives(const char* name, bool& writable) override;
  void CloseAll() override;
};

// The provider stays owned by the caller; null restores the zip file system. Returns the
// previous one.
CArchiveProvider* SetArchiveProvider(CArchiveProvider* provider);
CArchiveProvider& GetArchiveProvider();

// On while at least one archive is mounted; the policy asks the archives only then.
void SetArchivesSwitch(bool on);
bool IsArchivesSwitchOn();
// Closes every mounted archive and turns the archives switch off.
void CloseArchives();

// At most 255 characters are kept.
void SetDataFolder(const char* folder);
const char* GetDataFolder();
// The data folder, a '/' unless the folder is empty or ends with a separator, the name.
DString GetDataPath(const char* name);
bool IsAbsoluteFileName(const char* name);
// flags with kOpenUnchangedName and kOpenNoNotify added when the name is absolute.
uint32_t AddAbsoluteNameBits(const char* name, uint32_t flags);

// Opens the file by name; the file's previous stream is closed first. A null or empty name
// fails and leaves the file as it was.
bool CFile_Open(CFile& file, const char* name, uint32_t flags);

// True when the file begins with the UTF-16 byte-order mark (0xFF 0xFE); keeps the position.
bool DetectUnicodeText(CFile& file);

// The open notification: called with the name of read-opens (without kOpenNoNotify,
// outside "Music/") while notification is on and not suspended. It is off in this system.
using FileOpenHook = void (*)(const char* name);
void SetFileOpenHook(FileOpenHook hook);
void SetFileOpenNotification(bool on);
void SuspendFileOpenNotification();
void ResumeFileOpenNotification();

// Whether the name can be written: the archive's answer when a mounted archive holds it,
// otherwise whether its path can be written.
bool IsFileWritable(const char* name, uint32_t flags);

// Opens with (flags & kOpenUnchangedName) | kOpenNoNotify | kOpenRead and closes again.
bool CanOpenFile(const char* name, uint32_t flags);
bool CopyFileThroughStreams(const char* sourceName, uint32_t sourceFlags, const char* targetName,
                            uint32_t targetFlags, CopyProgressCallback progress = nullptr);

// The compress-on-close step of CFile::Close: writes the stream's whole contents as one
// compressed block (zlib level 6) to name. False, and the data dropped, when name cannot
// be opened or the write fails.
bool WriteCompressedOnClose(const DString& name, uint32_t flags, CFileStream& stream);
