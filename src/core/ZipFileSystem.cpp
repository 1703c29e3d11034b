#include "core/ZipFileSystem.h"

#include "core/ByteOrder.h"
#include "core/CharRoutines.h"
#include "core/FatalError.h"
#include "core/FileEnumeration.h"
#include "core/FileUtils.h"
#include "core/LoadingConsole.h"
#include "core/StringList.h"
#include "core/ProgramPaths.h"
#include "port/Exit.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kLocalHeaderSize = 30;
constexpr uint32_t kCentralHeaderSize = 46;
constexpr uint32_t kEndRecordSize = 22;
constexpr uint32_t kNoOffset = 0xFFFFFFFFu;
constexpr uint32_t kArchiveOpenFlags = kOpenArchiveFile | kOpenRead;
constexpr uint32_t kGvkSlot = 80;  // bytes per listed "GVK" name, terminator included


bool IsEndSignature(uint32_t signature) {
  return signature == kZipEndSignature || signature == kZipOwnEndSignature;
}

bool ReadExactly(CFile& file, void* bytes, uint32_t count) { return file.Read(bytes, count) == count; }
bool WriteExactly(CFile& file, const void* bytes, uint32_t count) { return file.Write(bytes, count) == count; }

bool ReadSignature(CFile& file, uint32_t& signature) {
  uint8_t bytes[4];
  if (!ReadExactly(file, bytes, 4)) {
    return false;
  }
  signature = ReadLE32(bytes);
  return true;
}

bool WriteSignature(CFile& file, uint32_t signature) {
  uint8_t bytes[4];
  PutLE32(bytes, signature);
  return WriteExactly(file, bytes, 4);
}

// Tools put an archive comment of up to 65,535 bytes after the end record, so the record
// is searched for backwards; a candidate counts only when its comment reaches the end of
// the file exactly, so end signatures inside the comment are passed over.
bool FindEndRecord(CFile& file, uint64_t fileSize, uint64_t& offset, uint32_t& signature, uint8_t (&record)[18]) {
  if (fileSize < kEndRecordSize) {
    return false;
  }
  const uint64_t tailSize = std::min<uint64_t>(fileSize, kEndRecordSize + 0xFFFFu);
  std::vector<uint8_t> tail(static_cast<size_t>(tailSize));
  if (!file.Seek(static_cast<uint32_t>(fileSize - tailSize)) ||
      !ReadExactly(file, tail.data(), static_cast<uint32_t>(tailSize))) {
    return false;
  }
  for (size_t at = tail.size() - kEndRecordSize + 1; at-- > 0;) {
    uint32_t found = ReadLE32(tail.data() + at);
    if (IsEndSignature(found) && at + kEndRecordSize + ReadLE16(tail.data() + at + 20) == tail.size()) {
      offset = fileSize - tailSize + at;
      signature = found;
      std::memcpy(record, tail.data() + at + 4, sizeof(record));
      return true;
    }
  }
  return false;
}

std::string Normalized(const char* name) {
  std::string result = name != nullptr ? name : "";
  std::replace(result.begin(), result.end(), '\\', '/');
  return result;
}

// Length of the folder part: up to and including the last '/'.
uint32_t FolderLength(const std::string& name) {
  size_t slash = name.rfind('/');
  return slash == std::string::npos ? 0 : static_cast<uint32_t>(slash + 1);
}

bool StartsWithNoCase(const std::string& text, const char* prefix, size_t length) {
  return text.size() >= length && CompareNoCaseTextN(text.c_str(), prefix, static_cast<uint32_t>(length)) == 0;
}

// A name that stays inside its folder: relative, no ".." component, no drive, no NUL.
bool IsContainedName(const char* bytes, size_t length) {
  if (length == 0 || std::memchr(bytes, 0, length) != nullptr || bytes[0] == '/' || bytes[0] == '\\' ||
      (length > 1 && bytes[1] == ':')) {
    return false;
  }
  size_t start = 0;
  for (size_t i = 0; i <= length; ++i) {
    if (i == length || bytes[i] == '/' || bytes[i] == '\\') {
      if (i - start == 2 && bytes[start] == '.' && bytes[start + 1] == '.') {
        return false;
      }
      start = i + 1;
    }
  }
  return true;
}

[[noreturn]] void FatalZipReport(const char* title, const char* format, const char* first, const char* second) {
  DString text;
  text.Format(format, first, second);
  ExitWithFatalDataError(title, text.GetText());
}

}  // namespace

void CZipDirectoryEntry::Set16(uint32_t at, uint16_t value) { PutLE16(Record + at, value); }
void CZipDirectoryEntry::Set32(uint32_t at, uint32_t value) { PutLE32(Record + at, value); }

CZipArchive::~CZipArchive() { Clear(); }

bool CZipArchive::Init(const char* path, bool writable, const char* prefix, bool defer, uint32_t flags) {
  Clear();
  m_Path = path != nullptr ? path : "";
  m_Prefix = Normalized(prefix);
  if (m_Prefix == "/") {
    m_Prefix.clear();
  }
  m_Writable = writable;
  m_OpenFlags = flags;
  if (defer) {
    return true;
  }
  m_KeepOpen = true;
  return Load();
}

DString CZipArchive::GetHostPath() const {
  return (m_OpenFlags & kOpenUnchangedName) != 0 ? DString(m_Path.c_str()) : GetDataPath(m_Path.c_str());
}

void CZipArchive::Clear() {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  // Streams still open are finished first, so that a rewritten entry keeps its directory.
  std::vector<CZipEntryStream*> streams = m_Streams;
  for (CZipEntryStream* stream : streams) {
    stream->Close();
    stream->Detach();
  }
  m_Streams.clear();
  CloseFile();
  m_Entries.clear();
  m_NameIndex.clear();
  m_Loaded = false;
  m_Modified = false;
  m_Stale = false;
  m_UseCount = 0;
  m_EndSignature = kZipEndSignature;
}

void CZipArchive::EnsureLoaded() {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  if (m_Stale && m_Streams.empty()) {
    bool keepOpen = m_KeepOpen;
    Clear();
    m_KeepOpen = keepOpen;
  }
  if (m_Loaded || m_Loading) {
    return;
  }
  if (!Load()) {
    FatalZipReport("FATAL ERROR IN ZIP", "There is something wrong with %s.  It may be an empty or damaged archive.",
                   m_Path.c_str(), nullptr);
  }
}

bool CZipArchive::Load() {
  struct LoadingFlag {
    bool& flag;
    explicit LoadingFlag(bool& f) : flag(f) { flag = true; }
    ~LoadingFlag() { flag = false; }
  } loading(m_Loading);

  bool keepOpen = m_KeepOpen;
  Clear();
  m_KeepOpen = keepOpen;
  auto file = std::make_unique<CFile>();
  if (!CFile_Open(*file, m_Path.c_str(), m_OpenFlags | kArchiveOpenFlags)) {
    return false;
  }
  const uint64_t fileSize = file->GetSize();
  uint32_t count = 0;
  uint64_t directoryOffset = kNoOffset;
  uint64_t directoryEnd = 0;
  uint32_t signature = 0;
  uint64_t endOffset = 0;
  uint8_t end[18];
  if (FindEndRecord(*file, fileSize, endOffset, signature, end)) {
    if (ReadLE32(end + 12) != kNoOffset) {
      m_EndSignature = signature;
      count = ReadLE16(end + 6);
      directoryOffset = ReadLE32(end + 12);
      directoryEnd = endOffset;
      // Every record needs its fixed part inside the directory area.
      if (directoryOffset > directoryEnd || ReadLE32(end + 8) > directoryEnd - directoryOffset ||
          uint64_t{count} * kCentralHeaderSize > directoryEnd - directoryOffset) {
        return false;
      }
    }
  }
  if (directoryOffset == kNoOffset) {
    // No usable end record: walk the local headers to the central directory, then count
    // its records up to an end signature.
    uint64_t position = 0;
    for (;;) {
      if (position + 4 > fileSize || !file->Seek(static_cast<uint32_t>(position)) ||
          !ReadSignature(*file, signature)) {
        return false;
      }
      if (signature == kZipCentralSignature) {
        break;
      }
      uint8_t header[26];
      if (signature != kZipLocalSignature || !ReadExactly(*file, header, sizeof(header))) {
        return false;
      }
      position += kLocalHeaderSize + uint64_t{ReadLE32(header + 14)} + ReadLE16(header + 22) + ReadLE16(header + 24);
    }
    directoryOffset = position;
    for (;;) {
      if (position + 4 > fileSize || !file->Seek(static_cast<uint32_t>(position)) ||
          !ReadSignature(*file, signature)) {
        return false;
      }
      if (IsEndSignature(signature)) {
        m_EndSignature = signature;
        break;
      }
      uint8_t record[CZipDirectoryEntry::kRecordSize];
      if (signature != kZipCentralSignature || !ReadExactly(*file, record, sizeof(record))) {
        return false;
      }
      position += kCentralHeaderSize + uint64_t{ReadLE16(record + 24)} + ReadLE16(record + 26) + ReadLE16(record + 28);
      ++count;
    }
    directoryEnd = position;
  }

  m_Entries.reserve(count);
  if (!file->Seek(static_cast<uint32_t>(directoryOffset))) {
    Clear();
    return false;
  }
  uint64_t position = directoryOffset;
  while (m_Entries.size() < count) {
    if (!ReadSignature(*file, signature)) {
      Clear();
      return false;
    }
    if (IsEndSignature(signature)) {
      break;
    }
    auto entry = std::make_unique<CZipDirectoryEntry>();
    if (signature != kZipCentralSignature || !ReadExactly(*file, entry->Record, CZipDirectoryEntry::kRecordSize)) {
      Clear();
      return false;
    }
    uint32_t nameLength = entry->GetNameLength();
    position += kCentralHeaderSize + uint64_t{nameLength} + entry->GetExtraLength() + entry->GetCommentLength();
    if (position > directoryEnd) {
      Clear();
      return false;
    }
    std::string name(nameLength, '\0');
    if (!ReadExactly(*file, name.data(), nameLength) || !IsContainedName(name.data(), name.size())) {
      Clear();
      return false;
    }
    if (entry->GetMethod() != 0) {
      FatalZipReport("Compressed Zip File Found",
                     "%s has been created using an unsupported type of compression.  All zip archives must be "
                     "created with compression set to none or a type of compression supported by the game engine.",
                     m_Path.c_str(), nullptr);
    }
    entry->FullName = m_Prefix + name;
    m_Entries.push_back(std::move(entry));
    if (!file->Seek(static_cast<uint32_t>(position))) {
      Clear();
      return false;
    }
  }

  // Locate every entry's data from its own local header; the data must lie before the
  // directory and entries must not share bytes.
  for (auto& entry : m_Entries) {
    uint64_t offset = entry->GetLocalOffset();
    uint8_t header[26];
    if (offset + kLocalHeaderSize > directoryOffset || !file->Seek(static_cast<uint32_t>(offset)) ||
        !ReadSignature(*file, signature) || signature != kZipLocalSignature ||
        !ReadExactly(*file, header, sizeof(header))) {
      Clear();
      return false;
    }
    uint64_t dataStart = offset + kLocalHeaderSize + ReadLE16(header + 22) + ReadLE16(header + 24);
    if (entry->GetCompressedSize() != entry->GetSize() || dataStart + entry->GetSize() > directoryOffset) {
      Clear();
      return false;
    }
    entry->DataStart = static_cast<uint32_t>(dataStart);
  }
  SortEntries();
  for (size_t i = 1; i < m_Entries.size(); ++i) {
    if (m_Entries[i - 1]->GetDataEnd() > m_Entries[i]->GetLocalOffset()) {
      Clear();
      return false;
    }
  }
  m_Loaded = true;
  if (m_KeepOpen) {
    m_File = std::move(file);
    m_FileWritable = false;
  }
  return true;
}

void CZipArchive::SortEntries() {
  std::stable_sort(m_Entries.begin(), m_Entries.end(), [](const auto& a, const auto& b) {
    return a->GetLocalOffset() < b->GetLocalOffset();
  });
  m_NameIndex.resize(m_Entries.size());
  for (uint32_t i = 0; i < m_NameIndex.size(); ++i) {
    m_NameIndex[i] = i;
  }
  std::stable_sort(m_NameIndex.begin(), m_NameIndex.end(), [this](uint32_t a, uint32_t b) {
    return CompareNoCaseText(m_Entries[a]->FullName.c_str(), m_Entries[b]->FullName.c_str()) < 0;
  });
}

bool CZipArchive::MatchesMountPrefix(const char* name, uint32_t length, bool allowShorter) const {
  if (length < m_Prefix.size()) {
    return allowShorter && CompareNoCaseTextN(name, m_Prefix.c_str(), length) == 0;
  }
  return CompareNoCaseTextN(name, m_Prefix.c_str(), static_cast<uint32_t>(m_Prefix.size())) == 0;
}

CZipDirectoryEntry* CZipArchive::FindEntry(const char* name, uint32_t* lowerBound) const {
  auto at = std::lower_bound(m_NameIndex.begin(), m_NameIndex.end(), name, [this](uint32_t index, const char* key) {
    return CompareNoCaseText(m_Entries[index]->FullName.c_str(), key) < 0;
  });
  if (lowerBound != nullptr) {
    *lowerBound = static_cast<uint32_t>(at - m_NameIndex.begin());
  }
  if (at == m_NameIndex.end() || CompareNoCaseText(m_Entries[*at]->FullName.c_str(), name) != 0) {
    return nullptr;
  }
  return m_Entries[*at].get();
}

bool CZipArchive::Contains(const char* name) {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  std::string normal = Normalized(name);
  if (!MatchesMountPrefix(normal.c_str(), FolderLength(normal), false)) return false;
  EnsureLoaded();
  return m_Loaded && MatchesMountPrefix(normal.c_str(), FolderLength(normal), false) &&
         FindEntry(normal.c_str()) != nullptr;
}

bool CZipArchive::OpenFile(bool forWriting) {
  if (m_File && m_File->IsOpen() && (m_FileWritable || !forWriting)) {
    return true;
  }
  CloseFile();
  auto file = std::make_unique<CFile>();
  uint32_t flags = m_OpenFlags | kArchiveOpenFlags | (forWriting ? uint32_t{kOpenWrite} : 0u);
  if (!CFile_Open(*file, m_Path.c_str(), flags)) {
    return false;
  }
  m_File = std::move(file);
  m_FileWritable = forWriting;
  return true;
}

void CZipArchive::CloseFile() {
  if (m_File) {
    m_File->Close();
    m_File.reset();
  }
  m_FileWritable = false;
}

bool CZipArchive::MoveEntryToEnd(uint32_t index) {
  uint32_t last = static_cast<uint32_t>(m_Entries.size()) - 1;
  if (index >= last) {
    return true;
  }
  CZipDirectoryEntry& moving = *m_Entries[index];
  uint32_t to = moving.GetLocalOffset();
  uint32_t from = m_Entries[index + 1]->GetLocalOffset();
  uint32_t end = m_Entries[last]->GetDataEnd();
  if (!m_File->MoveDown(to, from, end - from)) {
    return false;
  }
  uint32_t distance = from - to;
  for (uint32_t i = index + 1; i <= last; ++i) {
    CZipDirectoryEntry& entry = *m_Entries[i];
    entry.Set32(38, entry.GetLocalOffset() - distance);
    entry.DataStart -= distance;
  }
  moving.Set32(38, end - distance);
  SortEntries();
  return true;
}

bool CZipArchive::WriteLocalHeader(const CZipDirectoryEntry& entry) {
  if (!m_File || !m_File->Seek(entry.GetLocalOffset()) || !WriteSignature(*m_File, kZipLocalSignature)) {
    return false;
  }
  // The local header's 26 bytes are the record's from "version needed" to "extra length".
  return WriteExactly(*m_File, entry.Record + 2, 26) &&
         WriteExactly(*m_File, entry.GetStoredName(), entry.GetNameLength());
}

bool CZipArchive::WriteCentralDirectory() {
  uint32_t start = m_Entries.empty() ? 0 : m_Entries.back()->GetDataEnd();
  if (!m_File->Seek(start)) {
    return false;
  }
  bool ok = true;
  for (const auto& entry : m_Entries) {
    // Records are written with their names only: extra fields and comments are dropped.
    uint8_t record[CZipDirectoryEntry::kRecordSize];
    std::memcpy(record, entry->Record, sizeof(record));
    PutLE16(record + 26, 0);
    PutLE16(record + 28, 0);
    ok = ok && WriteSignature(*m_File, kZipCentralSignature) && WriteExactly(*m_File, record, sizeof(record)) &&
         WriteExactly(*m_File, entry->GetStoredName(), entry->GetNameLength());
  }
  uint32_t end = static_cast<uint32_t>(m_File->Tell());
  uint8_t record[18] = {};
  uint32_t count = static_cast<uint32_t>(std::min<size_t>(m_Entries.size(), 0xFFFF));
  PutLE16(record + 4, count);
  PutLE16(record + 6, count);
  PutLE32(record + 8, end - start);
  PutLE32(record + 12, start);
  ok = ok && WriteSignature(*m_File, m_EndSignature) && WriteExactly(*m_File, record, sizeof(record));
  if (ok) {
    m_File->SetSize(end + kEndRecordSize);
    m_Modified = false;
  }
  return ok;
}

CFileStream* CZipArchive::OpenEntry(const char* name, uint32_t flags) {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  EnsureLoaded();
  std::string normal = Normalized(name);
  if (!m_Loaded || !MatchesMountPrefix(normal.c_str(), FolderLength(normal), false) || m_Entries.empty() ||
      normal.empty()) {
    return nullptr;
  }
  CZipDirectoryEntry* entry = FindEntry(normal.c_str());
  if (entry == nullptr || ((flags & kOpenEnumeratedOnly) != 0 && !entry->Enumerated)) {
    return nullptr;
  }
  bool writing = (flags & kOpenWrite) != 0;
  if ((flags & kOpenCreate) != 0) {
    // Rewriting moves bytes of other entries: no other stream may be reading them.
    if (!m_Writable || !m_Streams.empty() || !OpenFile(true)) {
      return nullptr;
    }
    uint32_t index = 0;
    while (m_Entries[index].get() != entry) {
      ++index;
    }
    if (!MoveEntryToEnd(index)) {
      CloseFile();
      Clear();
      return nullptr;
    }
    uint16_t date = 0;
    uint16_t time = 0;
    GetDosDateTimeNow(date, time);
    entry->Set32(16, 0);
    entry->Set32(20, 0);
    entry->Set16(10, date);
    entry->Set16(8, time);
    entry->Set32(12, 0);
    entry->Set16(6, 0);
    entry->Set16(26, 0);
    entry->Set16(28, 0);
    entry->DataStart = entry->GetLocalOffset() + kLocalHeaderSize + entry->GetNameLength();
    m_Modified = true;
    if (!WriteLocalHeader(*entry)) {
      return nullptr;
    }
  } else if (writing) {
    return nullptr;
  }
  auto stream = std::make_unique<CZipEntryStream>(this, entry, flags);
  if (!stream->m_OwnHandle) {
    if (!OpenFile(false)) {
      return nullptr;
    }
    entry->InUse = true;
    ++m_UseCount;
    stream->m_File = m_File.get();
  } else {
    stream->m_OwnFile = std::make_unique<CFile>();
    if (!CFile_Open(*stream->m_OwnFile, m_Path.c_str(), m_OpenFlags | kArchiveOpenFlags)) {
      return nullptr;
    }
    stream->m_File = stream->m_OwnFile.get();
  }
  m_Streams.push_back(stream.get());
  return stream.release();
}

void CZipArchive::Release(CZipEntryStream& stream) {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  m_Streams.erase(std::remove(m_Streams.begin(), m_Streams.end(), &stream), m_Streams.end());
  if (stream.m_OwnHandle) {
    return;
  }
  if (m_UseCount > 0) {
    --m_UseCount;
  }
  if (stream.m_Entry != nullptr) {
    stream.m_Entry->InUse = false;
  }
  if (m_UseCount > 0 || !m_File) {
    return;
  }
  if (m_Modified && m_FileWritable) {
    WriteCentralDirectory();
    CloseFile();
  } else if (!m_KeepOpen || m_FileWritable) {
    CloseFile();
  }
}

void CZipArchive::EnumerateEntries(CFileNameSet& target, const CFileTypeFilter& filter, const char* extension) {
  std::string folder = Normalized(filter.GetFolder());
  if (!MatchesMountPrefix(folder.c_str(), static_cast<uint32_t>(folder.size()), true)) {
    return;
  }
  uint32_t mode = filter.GetRecursionMode();
  const char* prefix = filter.GetNamePrefix();
  size_t prefixLength = std::strlen(prefix);
  uint32_t position = 0;
  FindEntry(folder.c_str(), &position);
  std::string previous;
  for (; position < m_NameIndex.size(); ++position) {
    CZipDirectoryEntry& entry = *m_Entries[m_NameIndex[position]];
    const std::string& name = entry.FullName;
    if (!StartsWithNoCase(name, folder.c_str(), folder.size())) {
      break;
    }
    std::string rest = name.substr(folder.size());
    if (!filter.ListsFolders()) {
      if (rest.empty() || rest.back() == '/' || !NameHasExtension(name.c_str(), extension)) {
        continue;
      }
      size_t lastSlash = rest.rfind('/');
      if (lastSlash != std::string::npos) {
        if (mode != 0 && mode != 1) {
          continue;
        }
        if (mode == 1 && (rest[0] == '-' || rest.find("/-") < lastSlash)) {
          continue;
        }
      }
      const char* reported = filter.WantsBareNames() ? name.c_str() + FolderLength(name) : name.c_str();
      uint64_t time = DosDateTimeToFileTime(entry.GetDate(), entry.GetTime());
      entry.Enumerated = target.AddIfNew(reported, entry.GetSize(), static_cast<uint32_t>(time),
                                         static_cast<uint32_t>(time >> 32));
      continue;
    }
    size_t start = 0;
    for (size_t slash = rest.find('/'); slash != std::string::npos; slash = rest.find('/', start)) {
      std::string component = rest.substr(start, slash - start);
      if (StartsWithNoCase(component, prefix, prefixLength) && !component.empty()) {
        std::string result = filter.WantsBareNames() ? component : name.substr(0, folder.size() + slash);
        if (CompareNoCaseText(result.c_str(), previous.c_str()) != 0) {
          target.AddIfNew(result.c_str(), 0, 0, 0);
          previous = result;
        }
      }
      if (mode != 0 && mode != 1) {
        break;
      }
      if (mode == 1 && !component.empty() && component[0] == '-') {
        break;
      }
      start = slash + 1;
    }
  }
}

void CZipArchive::Enumerate(CFileNameSet& target, const CFileTypeFilter& filter) {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  uint32_t count = std::max<uint32_t>(filter.GetExtensionCount(), 1);
  for (uint32_t e = 0; e < count; ++e) {
    EnsureLoaded();
    if (!m_Loaded) {
      return;
    }
    EnumerateEntries(target, filter, filter.GetExtensionCount() > 0 ? filter.GetExtension(e).GetText() : "");
  }
}

CZipEntryStream::CZipEntryStream(CZipArchive* archive, CZipDirectoryEntry* entry, uint32_t flags)
    : m_OwnHandle((flags & kOpenOwnHandle) != 0 && (flags & kOpenWrite) == 0),
      m_Position(entry->DataStart),
      m_Entry(entry),
      m_Archive(archive),
      m_Flags(flags) {}

CZipEntryStream::~CZipEntryStream() { Close(); }

void CZipEntryStream::Detach() {
  if (m_OwnFile) {
    m_OwnFile->Close();
    m_OwnFile.reset();
  }
  m_File = nullptr;
  m_Entry = nullptr;
  m_Archive = nullptr;
  m_Closed = true;
}

uint32_t CZipEntryStream::Read(void* bytes, uint32_t count) {
  auto lock = LockShared();
  if (m_Entry == nullptr || m_File == nullptr || m_Position >= DataEnd()) {
    return 0;
  }
  count = std::min(count, DataEnd() - m_Position);
  if (count == 0 || !m_File->Seek(m_Position)) {
    return 0;
  }
  uint32_t got = m_File->Read(bytes, count);
  m_Position += got;
  return got;
}

uint32_t CZipEntryStream::Write(const void* bytes, uint32_t count) {
  auto lock = LockShared();
  if (m_Entry == nullptr || m_File == nullptr || (m_Flags & kOpenWrite) == 0 || count > 0xFFFFFFFFu - m_Position ||
      !m_File->Seek(m_Position)) {
    return 0;
  }
  uint32_t written = m_File->Write(bytes, count);
  m_Position += written;
  if (m_Position - m_Entry->DataStart > m_Entry->GetSize()) {
    m_Entry->Set32(16, m_Position - m_Entry->DataStart);
    m_Entry->Set32(20, m_Position - m_Entry->DataStart);
  }
  return written;
}

bool CZipEntryStream::Seek(uint32_t position) {
  if (m_Entry == nullptr || position > m_Entry->GetSize()) {
    return false;
  }
  m_Position = m_Entry->DataStart + position;
  return true;
}

bool CZipEntryStream::SeekRelative(int32_t offset) {
  if (m_Entry == nullptr) {
    return false;
  }
  int64_t target = int64_t{m_Position} + offset;
  if (target < m_Entry->DataStart || target > DataEnd()) {
    return false;
  }
  m_Position = static_cast<uint32_t>(target);
  return true;
}

int32_t CZipEntryStream::Tell() {
  return m_Entry != nullptr ? static_cast<int32_t>(m_Position - m_Entry->DataStart) : -1;
}

uint32_t CZipEntryStream::GetSize() { return m_Entry != nullptr ? m_Entry->GetSize() : 0; }

void CZipEntryStream::SetSize(uint32_t size) {
  if (m_Entry == nullptr || (m_Flags & kOpenWrite) == 0) {
    return;
  }
  m_Entry->Set32(16, size);
  m_Entry->Set32(20, size);
  m_Position = std::min(m_Position, DataEnd());
}

std::unique_lock<std::recursive_mutex> CZipEntryStream::LockShared() {
  if (m_Archive == nullptr || m_OwnHandle) {
    return std::unique_lock<std::recursive_mutex>();
  }
  return std::unique_lock<std::recursive_mutex>(m_Archive->m_Lock);
}

bool CZipEntryStream::Close() {
  if (m_Closed) {
    return true;
  }
  auto lock = m_Archive != nullptr ? std::unique_lock<std::recursive_mutex>(m_Archive->m_Lock)
                                   : std::unique_lock<std::recursive_mutex>();
  m_Closed = true;
  bool ok = true;
  if (m_Entry != nullptr && m_Archive != nullptr && (m_Flags & kOpenWrite) != 0) {
    m_Entry->Set32(12, ComputeCRC32());
    ok = m_Archive->WriteLocalHeader(*m_Entry);
  }
  if (m_Archive != nullptr) {
    m_Archive->Release(*this);
  }
  if (m_OwnFile) {
    m_OwnFile->Close();
    m_OwnFile.reset();
  }
  m_File = nullptr;
  return ok;
}

CZipAppendStream::~CZipAppendStream() { Close(); }

bool CZipAppendStream::Open(const char* archiveName, const char* entryName) {
  m_ArchiveName = archiveName;
  m_EntryName = entryName;
  if (!CFile_Open(m_File, archiveName, kOpenUnchangedName | kOpenRead | kOpenWrite)) {
    return false;
  }
  uint64_t size = m_File.GetSize();
  uint32_t signature = 0;
  if (size < kEndRecordSize || !m_File.Seek(static_cast<uint32_t>(size - kEndRecordSize)) ||
      !ReadSignature(m_File, signature) || !IsEndSignature(signature) ||
      !ReadExactly(m_File, m_EndRecord, sizeof(m_EndRecord))) {
    m_File.Close();
    return false;
  }
  uint64_t directorySize = ReadLE32(m_EndRecord + 8);
  uint64_t directoryOffset = ReadLE32(m_EndRecord + 12);
  if (directoryOffset + directorySize > size - kEndRecordSize || ReadLE16(m_EndRecord + 4) == 0xFFFF ||
      ReadLE16(m_EndRecord + 6) == 0xFFFF) {
    m_File.Close();
    return false;
  }
  m_Directory.resize(static_cast<size_t>(directorySize));
  if (!m_File.Seek(static_cast<uint32_t>(directoryOffset)) ||
      !ReadExactly(m_File, m_Directory.data(), static_cast<uint32_t>(directorySize))) {
    m_File.Close();
    return false;
  }
  m_LocalOffset = static_cast<uint32_t>(directoryOffset);
  uint8_t header[26] = {};
  PutLE16(header, 10);
  PutLE16(header + 22, static_cast<uint32_t>(m_EntryName.size()));
  // The old directory is held in memory; the file ends where the new data begins, so its
  // size always tells how much data was written.
  if (!m_File.Seek(m_LocalOffset) || !WriteSignature(m_File, kZipLocalSignature) ||
      !WriteExactly(m_File, header, sizeof(header)) ||
      !WriteExactly(m_File, m_EntryName.data(), static_cast<uint32_t>(m_EntryName.size()))) {
    m_File.Close();
    return false;
  }
  m_DataStart = m_LocalOffset + kLocalHeaderSize + static_cast<uint32_t>(m_EntryName.size());
  m_File.SetSize(m_DataStart);
  m_Open = true;
  return true;
}

uint32_t CZipAppendStream::Write(const void* bytes, uint32_t count) { return m_Open ? m_File.Write(bytes, count) : 0; }
uint32_t CZipAppendStream::Read(void* bytes, uint32_t count) { return m_Open ? m_File.Read(bytes, count) : 0; }

bool CZipAppendStream::SeekRelative(int32_t offset) {
  if (!m_Open || int64_t{m_File.Tell()} + offset < m_DataStart) {
    return false;
  }
  return m_File.SeekRelative(offset);
}

bool CZipAppendStream::Seek(uint32_t position) {
  return m_Open && position <= 0xFFFFFFFFu - m_DataStart && m_File.Seek(m_DataStart + position);
}

int32_t CZipAppendStream::Tell() { return m_Open ? m_File.Tell() - static_cast<int32_t>(m_DataStart) : -1; }
uint32_t CZipAppendStream::GetSize() { return m_Open ? m_File.GetSize() - m_DataStart : 0; }

void CZipAppendStream::SetSize(uint32_t size) {
  if (m_Open && size <= 0xFFFFFFFFu - m_DataStart) {
    m_File.SetSize(m_DataStart + size);
  }
}

bool CZipAppendStream::Close() {
  if (!m_Open) {
    return true;
  }
  m_Open = false;
  uint32_t dataSize = m_File.GetSize() - m_DataStart;
  uint32_t nameLength = static_cast<uint32_t>(m_EntryName.size());
  uint8_t header[26] = {};
  PutLE16(header, 10);
  PutLE32(header + 14, dataSize);
  PutLE32(header + 18, dataSize);
  PutLE16(header + 22, nameLength);
  bool ok = m_File.Seek(m_LocalOffset) && WriteSignature(m_File, kZipLocalSignature) &&
            WriteExactly(m_File, header, sizeof(header));
  uint32_t directoryOffset = m_DataStart + dataSize;
  uint8_t record[CZipDirectoryEntry::kRecordSize] = {};
  PutLE16(record, 0x002A);
  PutLE16(record + 2, 10);
  PutLE32(record + 16, dataSize);
  PutLE32(record + 20, dataSize);
  PutLE16(record + 24, nameLength);
  PutLE32(record + 38, m_LocalOffset);
  ok = ok && m_File.Seek(directoryOffset) &&
       WriteExactly(m_File, m_Directory.data(), static_cast<uint32_t>(m_Directory.size())) &&
       WriteSignature(m_File, kZipCentralSignature) && WriteExactly(m_File, record, sizeof(record)) &&
       WriteExactly(m_File, m_EntryName.data(), nameLength);
  PutLE16(m_EndRecord + 4, ReadLE16(m_EndRecord + 4) + 1u);
  PutLE16(m_EndRecord + 6, ReadLE16(m_EndRecord + 6) + 1u);
  PutLE32(m_EndRecord + 8, ReadLE32(m_EndRecord + 8) + kCentralHeaderSize + nameLength);
  // The directory moved behind the new entry.
  PutLE32(m_EndRecord + 12, directoryOffset);
  ok = ok && WriteSignature(m_File, kZipOwnEndSignature) && WriteExactly(m_File, m_EndRecord, sizeof(m_EndRecord));
  ok = m_File.Close() && ok;
  m_Directory.clear();
  m_Directory.shrink_to_fit();
  if (CZipArchive* mounted = CZipFileSystem::Get().FindArchiveByPath(m_ArchiveName.c_str())) {
    mounted->MarkStale();
  }
  return ok;
}

CZipMountNode* CZipMountNode::FindChild(const char* name, uint32_t length) const {
  for (const auto& child : Children) {
    if (child->Name.GetLength() == length && CompareNoCaseTextN(child->Name.GetText(), name, length) == 0) {
      return child.get();
    }
  }
  return nullptr;
}

CZipFileSystem& CZipFileSystem::Get() {
  static CZipFileSystem* instance = new CZipFileSystem;
  return *instance;
}

bool CZipFileSystem::AddArchive(const char* path, bool newRoot, bool writable, const char* prefix, bool defer,
                                uint32_t flags) {
  std::unique_ptr<CZipMountNode> created;
  CZipMountNode* node = nullptr;
  if (newRoot || m_Roots.empty()) {
    created = std::make_unique<CZipMountNode>();
    node = created.get();
  } else {
    node = m_Roots.back().get();
  }
  std::string folders = Normalized(prefix);
  size_t start = 0;
  for (size_t slash = folders.find('/'); slash != std::string::npos; slash = folders.find('/', start)) {
    if (slash > start) {
      uint32_t length = static_cast<uint32_t>(slash - start);
      CZipMountNode* child = node->FindChild(folders.c_str() + start, length);
      if (child == nullptr) {
        auto made = std::make_unique<CZipMountNode>();
        made->Parent = node;
        made->Name.SetTextN(folders.c_str() + start, length);
        child = made.get();
        node->Children.push_back(std::move(made));
      }
      node = child;
    }
    start = slash + 1;
  }
  auto archive = std::make_unique<CZipArchive>();
  bool ok = archive->Init(path, writable, prefix, defer, flags);
  node->Archive = ok ? std::move(archive) : nullptr;
  if (ok && created) {
    m_Roots.push_back(std::move(created));
  }
  return ok;
}

CZipArchive* CZipFileSystem::Responsible(const CZipMountNode& root, const std::string& name) {
  CZipArchive* best = root.Archive.get();
  const CZipMountNode* node = &root;
  uint32_t folderLength = FolderLength(name);
  size_t start = 0;
  for (size_t slash = name.find('/'); slash != std::string::npos && slash < folderLength;
       slash = name.find('/', start)) {
    node = node->FindChild(name.c_str() + start, static_cast<uint32_t>(slash - start));
    if (node == nullptr) {
      break;
    }
    if (node->Archive) {
      best = node->Archive.get();
    }
    start = slash + 1;
  }
  return best;
}

CFileStream* CZipFileSystem::OpenInArchives(const char* name, uint32_t flags) {
  std::string normal = Normalized(name);
  for (size_t i = m_Roots.size(); i-- > 0;) {
    if (CZipArchive* archive = Responsible(*m_Roots[i], normal)) {
      if (CFileStream* stream = archive->OpenEntry(normal.c_str(), flags)) {
        return stream;
      }
    }
  }
  return nullptr;
}

bool CZipFileSystem::ContainsName(const char* name, uint32_t) {
  std::string normal = Normalized(name);
  for (size_t i = m_Roots.size(); i-- > 0;) {
    if (CZipArchive* archive = Responsible(*m_Roots[i], normal)) {
      return archive->Contains(normal.c_str());
    }
  }
  return false;
}

bool CZipFileSystem::IsWritableInArchives(const char* name, bool& writable) {
  std::string normal = Normalized(name);
  for (size_t i = m_Roots.size(); i-- > 0;) {
    CZipArchive* archive = Responsible(*m_Roots[i], normal);
    if (archive != nullptr && archive->Contains(normal.c_str())) {
      writable = archive->IsWritable() && IsPathWritable(archive->GetHostPath().GetText());
      return true;
    }
  }
  return false;
}

bool CZipFileSystem::IsNewerInArchives(const char* name, const char* other) {
  std::string normal = Normalized(name);
  for (size_t i = m_Roots.size(); i-- > 0;) {
    CZipArchive* archive = Responsible(*m_Roots[i], normal);
    if (archive != nullptr && !archive->GetPrefix().empty()) {
      return archive->MatchesMountPrefix(normal.c_str(), static_cast<uint32_t>(normal.size()), false) &&
             IsNewerPaths(archive->GetHostPath().GetText(), GetDataPath(other).GetText());
    }
  }
  return false;
}

uint64_t CZipFileSystem::GetTimeInArchives(const char* name, uint32_t which) {
  std::string normal = Normalized(name);
  for (size_t i = m_Roots.size(); i-- > 0;) {
    if (CZipArchive* archive = Responsible(*m_Roots[i], normal)) {
      if (archive->Contains(normal.c_str())) {
        if (CZipDirectoryEntry* entry = archive->FindEntry(normal.c_str())) {
          return DosDateTimeToFileTime(entry->GetDate(), entry->GetTime());
        }
      }
      return GetFileTimeOf(archive->GetHostPath().GetText(), which);
    }
  }
  return 0;
}

bool CZipFileSystem::GetArchivePathOf(const char* name, DString& path) {
  if (m_Roots.empty()) {
    return false;
  }
  std::string normal = Normalized(name);
  CZipArchive* archive = Responsible(*m_Roots.back(), normal);
  if (archive == nullptr || !archive->Contains(normal.c_str())) {
    return false;
  }
  path.SetText(archive->GetPath().c_str());
  return true;
}

namespace {

std::string NodePath(const CZipMountNode& node) {
  std::string path;
  for (const CZipMountNode* at = &node; at != nullptr && at->Parent != nullptr; at = at->Parent) {
    path.insert(0, std::string(at->Name.GetText()) + (path.empty() ? "" : "/"));
  }
  return path;
}

void EnumerateNode(CZipMountNode& node, CFileNameSet& target, const CFileTypeFilter& filter) {
  uint32_t mode = filter.GetRecursionMode();
  const char* prefix = filter.GetNamePrefix();
  for (const auto& child : node.Children) {
    const char* name = child->Name.GetText();
    if (mode == 0 || (mode == 1 && name[0] != '-')) {
      EnumerateNode(*child, target, filter);
    }
    if (filter.ListsFolders() && CompareNoCaseTextN(name, prefix, static_cast<uint32_t>(std::strlen(prefix))) == 0) {
      std::string reported = filter.WantsBareNames() ? std::string(name) : NodePath(*child);
      target.AddIfNew(reported.c_str(), 0, 0, 0);
    }
  }
  if (node.Archive) {
    node.Archive->Enumerate(target, filter);
  }
}

CZipArchive* FindInNode(const CZipMountNode& node, const std::string& path) {
  if (node.Archive && (CompareNoCaseText(Normalized(node.Archive->GetPath().c_str()).c_str(), path.c_str()) == 0 ||
                       CompareNoCaseText(Normalized(node.Archive->GetHostPath().GetText()).c_str(), path.c_str()) == 0)) {
    return node.Archive.get();
  }
  for (const auto& child : node.Children) {
    if (CZipArchive* found = FindInNode(*child, path)) {
      return found;
    }
  }
  return nullptr;
}

std::string WithoutDotSlash(std::string path) {
  while (path.size() > 2 && path[0] == '.' && path[1] == '/') {
    path.erase(0, 2);
  }
  return path;
}

// Archive names of the append writer: a mounted archive, or a file inside the data folder.
bool IsAcceptedArchiveName(const std::string& name) {
  if (CZipFileSystem::Get().FindArchiveByPath(name.c_str()) != nullptr) {
    return true;
  }
  std::string path = WithoutDotSlash(name);
  if (!IsContainedName(path.data(), path.size())) {
    return false;
  }
  std::string data = WithoutDotSlash(Normalized(GetDataFolder()));
  while (!data.empty() && data.back() == '/') {
    data.pop_back();
  }
  if (data.empty() || data == ".") {
    return true;
  }
  if (!IsContainedName(data.data(), data.size())) {
    return false;
  }
  data += '/';
  return path.size() > data.size() && StartsWithNoCase(path, data.c_str(), data.size());
}

}  // namespace

void CZipFileSystem::EnumerateInArchives(CFileNameSet& target, const CFileTypeFilter& filter) {
  std::string folder = Normalized(filter.GetFolder());
  for (size_t i = m_Roots.size(); i-- > 0;) {
    CZipMountNode* node = m_Roots[i].get();
    CZipMountNode* start = node->Archive ? node : nullptr;
    size_t from = 0;
    for (size_t slash = folder.find('/'); slash != std::string::npos && node != nullptr;
         slash = folder.find('/', from)) {
      node = node->FindChild(folder.c_str() + from, static_cast<uint32_t>(slash - from));
      if (node != nullptr && node->Archive) {
        start = node;
      }
      from = slash + 1;
    }
    if (start == nullptr) {
      start = node;
    }
    if (start != nullptr) {
      EnumerateNode(*start, target, filter);
    }
  }
}

CZipArchive* CZipFileSystem::FindArchiveByPath(const char* path) const {
  std::string normal = Normalized(path);
  for (const auto& root : m_Roots) {
    if (CZipArchive* found = FindInNode(*root, normal)) {
      return found;
    }
  }
  return nullptr;
}

void CZipFileSystem::CloseAll() { m_Roots.clear(); }

CFileStream* CZipFileSystem::OpenArchiveWriter(const char* archiveName, const char* entryName) {
  if (archiveName == nullptr || entryName == nullptr) {
    return nullptr;
  }
  std::string archive = Normalized(archiveName);
  std::string entry = Normalized(entryName);
  if (entry.size() > 255 || entry.find(';') != std::string::npos || entry.back() == '/' ||
      !IsContainedName(entry.data(), entry.size()) || !IsAcceptedArchiveName(archive)) {
    return nullptr;
  }
  // A mounted archive with streams or a pending directory would be overwritten under them.
  CZipArchive* mounted = FindArchiveByPath(archive.c_str());
  if (mounted != nullptr && (mounted->HasOpenStreams() || mounted->IsModified())) {
    return nullptr;
  }
  auto stream = std::make_unique<CZipAppendStream>();
  if (!stream->Open(archiveName, entry.c_str())) {
    return nullptr;
  }
  return stream.release();
}

CFileStream* OpenArchiveWriter(const char* archiveName, const char* entryName) {
  return CZipFileSystem::Get().OpenArchiveWriter(archiveName, entryName);
}

void InitFileSystem(const char* dataFolder, bool skipArchives, bool skipFolderArchives) {
  if (IsArchivesSwitchOn()) {
    port::PortExitProcess(-1);
  }
  const char* data = dataFolder != nullptr ? dataFolder : "";
  CZipFileSystem& zip = CZipFileSystem::Get();
  if (!skipArchives) {
    SetDataFolder(".");
    CFileTypeFilter gvk;
    gvk.InitForExtension("", "GVK");
    CFileCounter counter;
    uint32_t count = EnumerateFiles(counter, gvk, 0);
    std::vector<char> slots(static_cast<size_t>(count) * kGvkSlot + 1);
    count = EnumerateIntoArray(gvk, slots.data(), nullptr, kGvkSlot, count, 0);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < count; ++i) {
      names.emplace_back(slots.data() + static_cast<size_t>(i) * kGvkSlot);
    }
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
      return CompareNoCaseText(a.c_str(), b.c_str()) < 0;
    });

    std::vector<char> module(4096);
    bool mounted = GetModuleFilePath(module.data(), static_cast<uint32_t>(module.size())) &&
                   zip.AddArchive(module.data(), true, false, "/", false, kOpenUnchangedName);
    for (const char* extension : {".ZIP", ".DAT"}) {
      if (!mounted) {
        std::string name = std::string(data) + extension;
        mounted = zip.AddArchive(name.c_str(), true, false, "/", false, kOpenUnchangedName);
      }
    }
    if (mounted) {
      SetArchivesSwitch(true);
    }
    for (const std::string& name : names) {
      if (zip.AddArchive(name.c_str(), true, false, "/", false, kOpenUnchangedName)) {
        SetArchivesSwitch(true);
      }
    }
  }
  SetDataFolder(data);
  if (skipFolderArchives) {
    return;
  }
  CLoadingMessages& console = GetLoadingMessages();
  console.DrawMessage("Enumerating Zip Files", true);
  CStringList archives;
  CFileTypeFilter filter;
  filter.InitForExtension("", "zip");
  archives.FillWithFiles(filter, 0);
  if (archives.GetCount() == 0) {
    console.DrawMessage("No zip files found", true);
    return;
  }
  console.DrawMessage("Opening Zip Files and Retreiving File Lists", true);
  for (int32_t i = 0; i < archives.GetCount(); ++i) {
    std::string name = archives.GetText(i);
    std::string prefix = name.substr(0, name.size() >= 4 ? name.size() - 4 : 0) + "/";
    if (!zip.AddArchive(name.c_str(), i == 0, true, prefix.c_str(), true, 0)) {
      FatalZipReport("Bad Zip file", "Unable to open zip file %s %s . May be damaged file.", prefix.c_str(),
                     name.c_str());
    }
    SetArchivesSwitch(true);
  }
  console.DrawMessage("Done Opening Zip Files and Retreiving File Lists", true);
}
