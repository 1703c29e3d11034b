// Files and folders on the host. Engine names use '/' or '\' between folders and are
// compared without case; the host is case-sensitive, so every lookup tries the exact path
// first and then resolves each component against the folder's listing, ignoring case.
// Folder listings used for that are cached per folder and read again when the folder
// changes (its modification time moves, or this process created, renamed or deleted
// something in it). On the main thread each listed folder is also watched for changes, so
// that while none is noticed a name missing from the listings is known missing without
// asking the disk (see the change notices in FileSystem.cpp).
// Files opened for replacing are written to a temporary file in the same folder and
// renamed over the target only after a complete write.
// File times are Windows file times: 100-nanosecond units since 1601-01-01 UTC.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace port {

// The name with every '\' turned into '/'.
std::string NormalizeSeparators(const char* path);

// The host path that the engine name stands for: the exact path when it exists, otherwise
// each component resolved without case as far as matching entries exist; components that
// exist nowhere keep the case they were given (so that new files keep it).
std::string ResolvePath(const char* path);

// An open host file. Files opened with mode "wb" replace their target on a successful
// close; a failed write or close leaves the old file in place.
class HostFile {
 public:
  HostFile() = default;
  ~HostFile();
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;

  // mode is one of "rb", "r+b", "wb", "ab". Opening for writing fails on a read-only file.
  bool Open(const char* path, const char* mode);
  // Takes a handle opened elsewhere; it is not closed by this object.
  void Wrap(std::FILE* handle);
  bool IsOpen() const { return m_Handle != nullptr; }
  bool OwnsHandle() const { return m_Owned; }
  std::FILE* Handle() const { return m_Handle; }
  // Gives an owned handle away (null when the handle is not owned). A pending replacement
  // is committed at once: the handle then writes straight into the target.
  std::FILE* Release();

  size_t Write(const void* bytes, size_t count);
  size_t Read(void* bytes, size_t count);
  bool Seek(int64_t offset, int whence);
  int64_t Tell() const;
  bool SetSize(uint64_t size);
  // The size of an owned file opened for reading only, from the descriptor (no seek, and
  // the handle's buffer is kept); -1 for other handles, whose size comes from seeking.
  int64_t ReadOnlySize() const;
  // count bytes at offset, leaving the handle where it is: one positioned read for a file
  // opened for reading only; other handles seek and read (and so move). The bytes read.
  size_t ReadAt(uint64_t offset, void* bytes, size_t count);
  // Flushes and closes an owned handle (committing a replacement), forgets a wrapped one.
  // False when anything written was lost.
  bool Close();

 private:
  std::FILE* m_Handle = nullptr;
  bool m_Owned = false;
  bool m_WriteFailed = false;
  bool m_ReadOnly = false;  // opened with "rb"
  std::string m_TempPath;   // set while a replacement is pending
  std::string m_TargetPath;
};

struct FolderEntry {
  std::string Name;
  bool IsFolder = false;
  bool IsLink = false;     // a symbolic link; the other fields describe its target
  bool IsSpecial = false;  // neither a file nor a folder (a pipe, a device, a socket)
  uint64_t Size = 0;
  uint64_t WriteTime = 0;  // file time
  uint64_t Device = 0;     // with Inode, names the file or folder itself whatever the path
  uint64_t Inode = 0;
};

// The entries of a folder (resolved without case), without "." and "..", in the host's
// order. False when the folder cannot be read.
bool ListFolder(const char* path, std::vector<FolderEntry>& entries);

// Creation (the inode change time stands in), last-access and last-write file times.
bool GetFileTimes(const char* path, uint64_t& creation, uint64_t& access, uint64_t& write);
uint64_t GetCurrentFileTime();

struct CivilTime {
  int Year = 1980;  // full year
  int Month = 1;    // 1..12
  int Day = 1;      // 1..31
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
};
// The current local time.
CivilTime GetLocalTimeNow();
// A local time as a file time in UTC; 0 when it does not name a time.
uint64_t LocalTimeToFileTime(const CivilTime& local);

// The absolute path with every symbolic link, "." and ".." taken out; empty when the
// path does not exist.
std::string CanonicalPath(const char* path);
// The device and inode of what the path names (links followed).
bool GetFileIdentity(const char* path, uint64_t& device, uint64_t& inode);

bool PathExists(const char* path);
bool IsFolder(const char* path);
// Creates one folder; its parent must exist.
bool MakeFolder(const char* path);
bool RemoveFile(const char* path);
// Gives the file a new name in place; fails, changing nothing, when the new name exists.
bool RenameFileNoReplace(const char* from, const char* to);
// Forgets the cached listing of the folder that holds path (after changes made elsewhere).
void ForgetFolderListing(const char* path);
// The current folder moved: the listings of relative names are read again. Every change of
// the current folder goes through SetCurrentFolder, which calls this.
void ForgetRelativeListings();
// The read-only attribute is the absence of the owner's write permission.
bool GetReadOnly(const char* path, bool& readOnly);
bool SetReadOnly(const char* path, bool readOnly);

}  // namespace port
