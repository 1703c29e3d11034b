/*
 * Decides where a named file comes from or goes to: a memory file, a compressed block, a plain
 * file on disk or a mounted archive. CFile_Open sorts out the special cases and attaches a stream
 * to the CFile; ordinary names go through OpenPolicy, which sets the order in which disk and
 * archives are tried. The data folder, archives switch, archive provider and open hook are
 * process-wide state that affects later opens. Compressed output is gathered in memory and reaches
 * disk only through WriteCompressedOnClose.
 */
#include "core/FileOpen.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/CompressedBlock.h"
#include "core/FileUtils.h"
#include "core/Hooks.h"
#include "core/MemoryFile.h"
#include "core/Profiling.h"
#include "core/ZipFileSystem.h"
#include "port/FileSystem.h"

namespace {

// Null selects CZipFileSystem in GetArchiveProvider.
CArchiveProvider* g_ArchiveProvider = nullptr;
bool g_ArchivesSwitch = false;

char g_DataFolder[256] = ".";

FileOpenHook g_Hook = nullptr;
bool g_NotificationSwitch = false;
int32_t g_SuspendCount = 0;

constexpr uint32_t kCompressLevel = 6;

CProfileZone g_OpenZone("CFile_Open", 1);
CProfileZone g_EnumeratedArchivesZone("OpenFromPreEnumeratedZipArchiveTree");
CProfileZone g_PlainFirstZone("OpenFileTryFOpenFirst");
CProfileZone g_ArchivesZone("OpenFromZipArchiveTree");
CProfileZone g_NeverFoundZone("OpenNeverFound");
CProfileZone g_FopenZone("fopen");

// Reports opens for reading only, and only at a suspend count of exactly zero. The "Music/" test
// is case-sensitive and matches anywhere in the name.
void Notify(const char* name, uint32_t flags) {
  if (g_Hook != nullptr && g_NotificationSwitch && g_SuspendCount == 0 && (flags & kOpenRead) != 0 &&
      (flags & kOpenNoNotify) == 0 && std::strstr(name, "Music/") == nullptr) {
    g_Hook(name);
  }
}

DString PathFor(const char* name, uint32_t flags) {
  return (flags & kOpenUnchangedName) != 0 ? DString(name) : GetDataPath(name);
}

CStdioFileStream* TryOpen(const char* path, const char* mode) {
  auto stream = std::make_unique<CStdioFileStream>();
  // The unique_ptr frees the stream when the open fails; on success the caller takes ownership.
  return stream->OpenPath(path, mode) ? stream.release() : nullptr;
}

CStdioFileStream* OpenStdio(const char* name, uint32_t flags) {
  CProfileZoneScope zone(g_FopenZone);
  bool unchanged = (flags & kOpenUnchangedName) != 0;
  // Both bits must be set, so opening for reading never changes a file's read-only state.
  if ((flags & (kOpenClearReadOnly | kOpenWrite)) == (kOpenClearReadOnly | kOpenWrite)) {
    DString path = PathFor(name, flags);
    if (IsReadOnlyFile(path.GetText())) {
      SetReadOnlyFile(path.GetText(), false);
    }
  }
  // Write without create or append is an update: "r+b" needs an existing file and keeps its
  // contents, while "wb" would empty it.
  bool writing = (flags & kOpenWrite) != 0 && (flags & (kOpenCreate | kOpenAppend)) != 0;
  if (!writing) {
    const char* mode = (flags & kOpenWrite) != 0 ? "r+b" : "rb";
    if (!unchanged) {
      // The data folder is tried first, then the name as given, so a relative name can also be
      // found from the current directory.
      if (CStdioFileStream* stream = TryOpen(GetDataPath(name).GetText(), mode)) {
        return stream;
      }
    }
    return TryOpen(name, mode);
  }
  // Append wins when create is set as well, so existing contents stay.
  const char* mode = (flags & kOpenAppend) != 0 ? "ab" : "wb";
  DString path = PathFor(name, flags);
  CStdioFileStream* stream = TryOpen(path.GetText(), mode);
  // Folders are made only after a failed open of a path that does not exist; a file that is there
  // but cannot be opened creates nothing.
  if (stream == nullptr && (flags & kOpenCreateFolders) != 0 && !port::PathExists(path.GetText())) {
    std::string folder = path.GetText();
    // The index found in the normalized copy is used to cut the original, so both must have the
    // same length. A slash at index 0 leaves no folder to create.
    size_t slash = port::NormalizeSeparators(folder.c_str()).rfind('/');
    if (slash != std::string::npos && slash > 0) {
      folder.resize(slash);
      CreateFolderChain(folder.c_str());
      stream = TryOpen(path.GetText(), mode);
    }
  }
  return stream;
}

CFileStream* OpenPolicy(const char* name, uint32_t flags) {
  Notify(name, flags);
  CArchiveProvider& archives = GetArchiveProvider();
  // Unchanged names are host paths and are not looked up in archives.
  bool askArchives = g_ArchivesSwitch && (flags & kOpenUnchangedName) == 0;
  bool plainAllowed = (flags & kOpenArchivesOnly) == 0;
  if ((flags & kOpenWrite) != 0) {
    if ((flags & kOpenCreate) != 0) {
      // The first semicolon splits archive from member: "pack.zip;maps/a.txt" writes "maps/a.txt"
      // into "pack.zip". This happens whether or not the archives switch is on.
      if (const char* semicolon = std::strchr(name, ';')) {
        std::string archive(name, static_cast<size_t>(semicolon - name));
        return archives.OpenArchiveWriter(archive.c_str(), semicolon + 1);
      }
      if (askArchives) {
        if (CFileStream* stream = archives.OpenInArchives(name, flags)) {
          return stream;
        }
      }
    }
    // Reached by updates and appends without create directly, and by create when no archive took
    // the name.
    return plainAllowed ? OpenStdio(name, flags) : nullptr;
  }
  if ((flags & kOpenRead) == 0) {
    return nullptr;
  }
  if (askArchives) {
    CProfileZoneScope zone(g_EnumeratedArchivesZone);
    // Reading asks the archives twice: first limited by kOpenEnumeratedOnly, ahead of the disk,
    // and again without that limit once the disk has failed.
    if (CFileStream* stream = archives.OpenInArchives(name, flags | kOpenEnumeratedOnly)) {
      return stream;
    }
  }
  if (plainAllowed) {
    CProfileZoneScope zone(g_PlainFirstZone);
    if (CFileStream* stream = OpenStdio(name, flags)) {
      return stream;
    }
  }
  if (askArchives) {
    CProfileZoneScope zone(g_ArchivesZone);
    if (CFileStream* stream = archives.OpenInArchives(name, flags)) {
      return stream;
    }
  }
  CProfileZoneScope zone(g_NeverFoundZone);
  return nullptr;
}

}  // namespace

// These defaults let a provider leave out enumeration and time queries; it then simply reports
// nothing.
CArchiveProvider::~CArchiveProvider() = default;
void CArchiveProvider::EnumerateInArchives(CFileNameSet&, const CFileTypeFilter&) {}
bool CArchiveProvider::IsNewerInArchives(const char*, const char*) { return false; }
uint64_t CArchiveProvider::GetTimeInArchives(const char*, uint32_t) { return 0; }
bool CArchiveProvider::GetArchivePathOf(const char*, DString&) { return false; }

CFileStream* CNoArchiveProvider::OpenInArchives(const char*, uint32_t) { return nullptr; }
CFileStream* CNoArchiveProvider::OpenArchiveWriter(const char*, const char*) { return nullptr; }
bool CNoArchiveProvider::ContainsName(const char*, uint32_t) { return false; }
// False means no answer, so IsFileWritable goes on to check the disk.
bool CNoArchiveProvider::IsWritableInArchives(const char*, bool&) { return false; }
void CNoArchiveProvider::CloseAll() {}

// Returns the former provider so that a caller can put it back; null there stands for the default.
// Nothing is deleted.
CArchiveProvider* SetArchiveProvider(CArchiveProvider* provider) {
  CArchiveProvider* previous = g_ArchiveProvider;
  g_ArchiveProvider = provider;
  return previous;
}

CArchiveProvider& GetArchiveProvider() {
  return g_ArchiveProvider != nullptr ? *g_ArchiveProvider : CZipFileSystem::Get();
}

void SetArchivesSwitch(bool on) { g_ArchivesSwitch = on; }
bool IsArchivesSwitchOn() { return g_ArchivesSwitch; }

void CloseArchives() {
  GetArchiveProvider().CloseAll();
  // Later opens skip the archives until SetArchivesSwitch turns them on again.
  g_ArchivesSwitch = false;
}

void SetDataFolder(const char* folder) {
  if (folder == nullptr) {
    folder = "";
  }
  std::strncpy(g_DataFolder, folder, sizeof(g_DataFolder) - 1);
  // strncpy writes no terminator when the text fills the space, so the last byte is set here; a
  // folder is cut to 255 characters.
  g_DataFolder[sizeof(g_DataFolder) - 1] = 0;
}

const char* GetDataFolder() { return g_DataFolder; }

DString GetDataPath(const char* name) {
  DString path(g_DataFolder);
  uint32_t length = path.GetLength();
  // Adds a slash only where one is missing: "data" and "data/" both give "data/a.txt". An empty
  // data folder adds none, since that would turn a relative name into a rooted one.
  if (length > 0 && g_DataFolder[length - 1] != '/' && g_DataFolder[length - 1] != '\\') {
    path.AppendChar('/');
  }
  path.AppendText(name != nullptr ? name : "");
  return path;
}

bool IsAbsoluteFileName(const char* name) {
  if (name == nullptr || name[0] == 0 || name[1] == 0) {
    return false;
  }
  // Names beginning with "./" count as absolute too, while a single character such as "/" does
  // not.
  return name[0] == '/' || name[0] == '\\' || name[1] == ':' || (name[0] == '.' && name[1] == '/');
}

uint32_t AddAbsoluteNameBits(const char* name, uint32_t flags) {
  // An absolute name therefore bypasses both the archives and the open hook.
  return IsAbsoluteFileName(name) ? flags | kOpenUnchangedName | kOpenNoNotify : flags;
}

bool DetectUnicodeText(CFile& file) {
  int32_t position = file.Tell();
  uint8_t mark[2] = {0, 0};
  bool read = file.Seek(0) && file.Read(mark, 2) == 2;
  // The caller's position is restored whether or not the read worked; a negative position becomes
  // 0.
  file.Seek(position >= 0 ? static_cast<uint32_t>(position) : 0);
  return read && mark[0] == 0xFF && mark[1] == 0xFE;
}

void CFile::DetectTextMark() {
  int32_t position = Tell();
  uint8_t mark[3] = {0, 0, 0};
  const uint32_t read = Seek(0) ? Read(mark, 3) : 0;
  Seek(position >= 0 ? static_cast<uint32_t>(position) : 0);
  // Two bytes are enough here, so a file holding just the mark is recognized; the other mark needs
  // all three.
  m_Unicode = read >= 2 && mark[0] == 0xFF && mark[1] == 0xFE;
  m_Utf8Marked = read == 3 && mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF;
}

// Cases are tried in a fixed order: memory name, compressed write, compressed read, load into
// memory, then the ordinary policy. The compressed read calls this function again with its flags
// removed, so the recursion is one level deep.
bool CFile_Open(CFile& file, const char* name, uint32_t flags) {
  if (name == nullptr || name[0] == 0) {
    return false;
  }
  // Before the names change: a compress-on-close stream still writes to its own name.
  file.Close();
  file.m_Name.SetText(name);
  file.m_LineCount = 0;
  file.m_SmallReads = 0;
  file.m_DirectReadBytes = 0;
  file.m_Unicode = false;
  file.m_Utf8Marked = false;

  uint32_t id = 0;
  if (ParseMemoryFileName(name, id)) {
    bool attached = file.Attach(TakeMemoryFileByName(name), flags);
    if (attached) {
      file.DetectTextMark();
    }
    return attached;
  }

  if ((flags & (kOpenCompressed | kOpenWrite)) == (kOpenCompressed | kOpenWrite)) {
    file.m_SecondName.SetText(name);
    // The disk is not touched at open; writes collect in memory.
    return file.Attach(new CMemoryFile, flags);
  }

  if ((flags & (kOpenCompressed | kOpenRead)) == (kOpenCompressed | kOpenRead)) {
    if (!CFile_Open(file, name, flags & ~(kOpenCompressed | kOpenInMemory))) {
      return false;
    }
    uint32_t size = 0;
    if (uint8_t* bytes = ReadCompressedBlock(file, size)) {
      bool unicode = file.m_Unicode;
      bool attached = file.Attach(new CMemoryFile(bytes, size, true), flags);
      file.m_Unicode = unicode;
      return attached;
    }
    // The file held no readable block, so it is served as it stands, from the start again because
    // the attempt may have moved the position.
    file.Seek(0);
    if ((flags & kOpenInMemory) == 0) {
      return true;
    }
    // The argument is evaluated before Attach runs, so the bytes are read from the old stream
    // before it is replaced.
    bool attached = file.Attach(LoadRemainingIntoBuffer(file), flags);
    if (attached) {
      file.DetectTextMark();
    }
    return attached;
  }

  if ((flags & kOpenInMemory) != 0) {
    bool attached = file.Attach(LoadWholeFile(name, flags & ~kOpenInMemory), flags);
    if (attached) {
      file.DetectTextMark();
    }
    return attached;
  }

  CProfileZoneScope zone(g_OpenZone);
  flags = AddAbsoluteNameBits(name, flags);
  if (!file.Attach(OpenPolicy(name, flags), flags)) {
    return false;
  }
  file.DetectTextMark();
  return true;
}

void SetFileOpenHook(FileOpenHook hook) {
  g_Hook = hook;
  NoteHookInstalled("SetFileOpenHook", hook != nullptr);
}
void SetFileOpenNotification(bool on) { g_NotificationSwitch = on; }
// Suspensions nest, and each needs exactly one resume: a surplus resume leaves the count at -1,
// which silences the hook as well.
void SuspendFileOpenNotification() { ++g_SuspendCount; }
void ResumeFileOpenNotification() { --g_SuspendCount; }

bool CanOpenFile(const char* name, uint32_t flags) {
  CFile file;
  // Performs a real open for reading, without notifying the hook. Of the caller's flags only
  // kOpenUnchangedName is kept.
  return CFile_Open(file, name, (flags & kOpenUnchangedName) | kOpenNoNotify | kOpenRead);
}

bool IsFileWritable(const char* name, uint32_t flags) {
  flags = AddAbsoluteNameBits(name, flags);
  bool writable = false;
  if (g_ArchivesSwitch && (flags & kOpenUnchangedName) == 0 &&
      GetArchiveProvider().IsWritableInArchives(name, writable)) {
    return writable;
  }
  return IsPathWritable(PathFor(name, flags).GetText());
}

bool CFile::SaveCopyTo(const char* name, uint32_t flags, CopyProgressCallback progress) {
  CFile target;
  if (!CFile_Open(target, name, flags | kOpenWrite | kOpenCreate)) {
    return false;
  }
  bool copied = CopyTo(target, progress);
  // Close comes first in the condition so that it runs even after a failed copy, and its own
  // failure counts, since compressed output is written only then.
  return target.Close() && copied;
}

bool CopyFileThroughStreams(const char* sourceName, uint32_t sourceFlags, const char* targetName,
                            uint32_t targetFlags, CopyProgressCallback progress) {
  CFile source;
  if (!CFile_Open(source, sourceName, sourceFlags | kOpenRead)) {
    return false;
  }
  return source.SaveCopyTo(targetName, targetFlags, progress);
}

bool WriteCompressedOnClose(const DString& name, uint32_t flags, CFileStream& stream) {
  uint32_t size = stream.GetSize();
  const uint8_t* bytes = nullptr;
  std::unique_ptr<uint8_t[]> copy;
  // Direct access spares a second copy of the data; if it yields no pointer, the stream is read
  // into a buffer instead.
  if (stream.HasDirectAccess() && stream.Seek(0)) {
    bytes = stream.ReadDirect(size);
  }
  if (bytes == nullptr) {
    copy.reset(new uint8_t[size != 0 ? size : 1]);
    if (!stream.Seek(0) || stream.Read(copy.get(), size) != size) {
      return false;
    }
    bytes = copy.get();
  }
  // Compress into memory first so that a failure never replaces the file on disk.
  CFile block;
  block.Attach(new CMemoryFile, 0);
  if (!WriteCompressedBlock(block, bytes, size, kCompressLevel)) {
    return false;
  }
  CFile target;
  // Without kOpenCompressed removed, this open would collect the block in another memory file
  // instead of writing it out.
  if (!CFile_Open(target, name.GetText(), flags & ~(kOpenCompressed | kOpenInMemory))) {
    return false;
  }
  uint32_t blockSize = block.GetSize();
  // Writing left the position at the end of the block, so it is rewound before reading it back.
  block.Seek(0);
  const uint8_t* blockBytes = block.ReadDirect(blockSize);
  bool written = blockBytes != nullptr && target.Write(blockBytes, blockSize) == blockSize;
  return target.Close() && written;
}
