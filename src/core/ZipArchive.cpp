// The archive directory: reading it, finding names in it, rewriting entries in place and
// enumerating its entries. The helpers every part of the zip file system shares are here too.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/ByteOrder.h"
#include "core/CharRoutines.h"
#include "core/FatalError.h"
#include "core/FileEnumeration.h"
#include "core/FileUtils.h"
#include "core/ZipFileSystem.h"
#include "core/ZipInternal.h"

namespace zip_internal {

// Two end signatures are accepted. Load remembers which one it met, and WriteCentralDirectory
// writes the same one back.
bool IsEndSignature(uint32_t signature) {
  return signature == kZipEndSignature || signature == kZipOwnEndSignature;
}

// A short read counts as a failure, so a truncated archive is noticed at the first missing byte.
bool ReadExactly(CFile& file, void* bytes, uint32_t count) { return file.Read(bytes, count) == count; }
bool WriteExactly(CFile& file, const void* bytes, uint32_t count) {
  return file.Write(bytes, count) == count;
}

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
bool FindEndRecord(CFile& file, uint64_t fileSize, uint64_t& offset, uint32_t& signature,
                   uint8_t (&record)[18]) {
  if (fileSize < kEndRecordSize) {
    return false;
  }
  // At most 22 + 65,535 = 65,557 bytes are read, the longest record and comment together.
  const uint64_t tailSize = std::min<uint64_t>(fileSize, kEndRecordSize + 0xFFFFu);
  std::vector<uint8_t> tail(static_cast<size_t>(tailSize));
  if (!file.Seek(static_cast<uint32_t>(fileSize - tailSize)) ||
      !ReadExactly(file, tail.data(), static_cast<uint32_t>(tailSize))) {
    return false;
  }
  // Starts at the last offset where a whole record fits and runs down to 0, since the test comes
  // before the decrement. In a tail of 100 bytes the first candidate is 78; without a comment 78 +
  // 22 + 0 = 100 makes it valid.
  for (size_t at = tail.size() - kEndRecordSize + 1; at-- > 0;) {
    uint32_t found = ReadLE32(tail.data() + at);
    if (IsEndSignature(found) && at + kEndRecordSize + ReadLE16(tail.data() + at + 20) == tail.size()) {
      offset = fileSize - tailSize + at;
      signature = found;
      // The copy leaves out the signature, so offsets into record are 4 lower than in the file.
      std::memcpy(record, tail.data() + at + 4, sizeof(record));
      return true;
    }
  }
  return false;
}

// The key of the name hash: names equal without case (CompareNoCaseText) have the same key.
std::string FoldedName(const char* name) {
  std::string folded = name != nullptr ? name : "";
  for (char& c : folded) {
    c = static_cast<char>(FoldDown(static_cast<unsigned char>(c)));
  }
  return folded;
}

std::string Normalized(const char* name) {
  std::string result = name != nullptr ? name : "";
  std::replace(result.begin(), result.end(), '\\', '/');
  return result;
}

// Length of the folder part: up to and including the last '/'.
uint32_t FolderLength(const std::string& name) {
  // "Fonts/Title" gives 6, and a name without a folder gives 0.
  size_t slash = name.rfind('/');
  return slash == std::string::npos ? 0 : static_cast<uint32_t>(slash + 1);
}

bool StartsWithNoCase(const std::string& text, const char* prefix, size_t length) {
  return text.size() >= length &&
         CompareNoCaseTextN(text.c_str(), prefix, static_cast<uint32_t>(length)) == 0;
}

// A name that stays inside its folder: relative, no ".." component, no drive, no NUL.
bool IsContainedName(const char* bytes, size_t length) {
  if (length == 0 || std::memchr(bytes, 0, length) != nullptr || bytes[0] == '/' || bytes[0] == '\\' ||
      (length > 1 && bytes[1] == ':')) {
    return false;
  }
  size_t start = 0;
  // The loop runs one step past the last byte so that the final component is tested too. "a/.." is
  // refused at i = 4 with start = 2, while "a/..b" passes because its component has three
  // characters.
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

[[noreturn]] void FatalZipReport(const char* title, const char* format, const char* first,
                                 const char* second) {
  DString text;
  text.Format(format, first, second);
  ExitWithFatalDataError(title, text.GetText());
}

}  // namespace zip_internal

using namespace zip_internal;

void CZipDirectoryEntry::Set16(uint32_t at, uint16_t value) { PutLE16(Record + at, value); }
void CZipDirectoryEntry::Set32(uint32_t at, uint32_t value) { PutLE32(Record + at, value); }

CZipArchive::~CZipArchive() { Clear(); }

bool CZipArchive::Init(const char* path, bool writable, const char* prefix, bool defer, uint32_t flags) {
  Clear();
  m_Path = path != nullptr ? path : "";
  m_Prefix = Normalized(prefix);
  // A lone "/" means the root. Names inside the archive have no leading '/', so they are mounted
  // as they stand.
  if (m_Prefix == "/") {
    m_Prefix.clear();
  }
  m_Writable = writable;
  m_OpenFlags = flags;
  // A deferred archive is not touched until EnsureLoaded needs it. A damaged one is then fatal,
  // whereas the immediate load below reports false to the caller.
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
  // Release erases streams from m_Streams, so the loop walks a copy that such a call cannot
  // invalidate.
  for (CZipEntryStream* stream : streams) {
    stream->Close();
    stream->Detach();
  }
  m_Streams.clear();
  // The file and the entries go only after the streams, because finishing a rewritten entry makes
  // Release write the central directory from both.
  CloseFile();
  m_Entries.clear();
  m_NameIndex.clear();
  m_NameHash.clear();
  m_Loaded = false;
  m_Modified = false;
  m_Stale = false;
  m_UseCount = 0;
  m_EndSignature = kZipEndSignature;
}

void CZipArchive::EnsureLoaded() {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  // Open streams hold pointers to the entries, so a stale directory is kept until the last of them
  // is gone.
  if (m_Stale && m_Streams.empty()) {
    bool keepOpen = m_KeepOpen;
    Clear();
    m_KeepOpen = keepOpen;
  }
  // The lock is recursive, so the loading thread itself can come back here; m_Loading stops it
  // from starting a second load. Such a call returns with nothing loaded, which is why the callers
  // test m_Loaded afterwards.
  if (m_Loaded || m_Loading) {
    return;
  }
  if (!Load()) {
    FatalZipReport("FATAL ERROR IN ZIP",
                   "There is something wrong with %s.  It may be an empty or damaged archive.",
                   m_Path.c_str(), nullptr);
  }
}

bool CZipArchive::Load() {
  // Clears the flag on every way out of the function, the early failures included.
  struct LoadingFlag {
    bool& flag;
    explicit LoadingFlag(bool& f) : flag(f) { flag = true; }
    ~LoadingFlag() { flag = false; }
  } loading(m_Loading);

  bool keepOpen = m_KeepOpen;
  Clear();
  m_KeepOpen = keepOpen;
  // The file stays local until the whole directory has passed its checks, so a failed load leaves
  // no open handle in m_File.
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
    // An end record whose directory offset is kNoOffset is treated like a missing one and leads to
    // the walk below.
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
    // Each step reads one signature: a central one ends the walk, and anything but a local one
    // means damage.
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
      // The next header follows this one's fixed part, data, name and extra field. A header at 0
      // with 100 data bytes, a 5-byte name and no extra field leads to 30 + 100 + 5 = 135. The sum
      // is 64-bit, so an absurd size runs past fileSize and fails instead of wrapping round.
      position +=
          kLocalHeaderSize + uint64_t{ReadLE32(header + 14)} + ReadLE16(header + 22) + ReadLE16(header + 24);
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
      position += kCentralHeaderSize + uint64_t{ReadLE16(record + 24)} + ReadLE16(record + 26) +
                  ReadLE16(record + 28);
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
  // The count is an upper limit, as an end signature met earlier also finishes the list.
  while (m_Entries.size() < count) {
    if (!ReadSignature(*file, signature)) {
      Clear();
      return false;
    }
    if (IsEndSignature(signature)) {
      break;
    }
    auto entry = std::make_unique<CZipDirectoryEntry>();
    if (signature != kZipCentralSignature ||
        !ReadExactly(*file, entry->Record, CZipDirectoryEntry::kRecordSize)) {
      Clear();
      return false;
    }
    uint32_t nameLength = entry->GetNameLength();
    position +=
        kCentralHeaderSize + uint64_t{nameLength} + entry->GetExtraLength() + entry->GetCommentLength();
    // Tested before the name is read, so a record with false lengths cannot reach beyond the
    // directory.
    if (position > directoryEnd) {
      Clear();
      return false;
    }
    std::string name(nameLength, '\0');
    if (!ReadExactly(*file, name.data(), nameLength) || !IsContainedName(name.data(), name.size())) {
      Clear();
      return false;
    }
    // Entries are read straight from the archive's bytes, so only method 0, stored, is accepted.
    // Another method ends the program instead of returning false.
    if (entry->GetMethod() != 0) {
      FatalZipReport(
          "Compressed Zip File Found",
          "%s has been created using an unsupported type of compression.  All zip archives must be "
          "created with compression set to none or a type of compression supported by the game engine.",
          m_Path.c_str(), nullptr);
    }
    entry->FullName = m_Prefix + name;
    m_Entries.push_back(std::move(entry));
    // Skips the extra field and the comment, which were not read.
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
    // The local extra field may differ in length from the one in the central record, so the
    // lengths come from the local header. Offset 200 with an 8-byte name and 4 extra bytes puts
    // the data at 200 + 30 + 8 + 4 = 242.
    uint64_t dataStart = offset + kLocalHeaderSize + ReadLE16(header + 22) + ReadLE16(header + 24);
    if (entry->GetCompressedSize() != entry->GetSize() || dataStart + entry->GetSize() > directoryOffset) {
      Clear();
      return false;
    }
    entry->DataStart = static_cast<uint32_t>(dataStart);
  }
  SortEntries();
  // With the entries in file order, comparing neighbours is enough to rule out any overlap.
  // MoveEntryToEnd relies on this when it shifts whole ranges.
  for (size_t i = 1; i < m_Entries.size(); ++i) {
    if (m_Entries[i - 1]->GetDataEnd() > m_Entries[i]->GetLocalOffset()) {
      Clear();
      return false;
    }
  }
  m_Loaded = true;
  // Opened without kOpenWrite, so the kept handle is marked read-only and OpenFile replaces it
  // when a rewrite begins.
  if (m_KeepOpen) {
    m_File = std::move(file);
    m_FileWritable = false;
  }
  return true;
}

void CZipArchive::SortEntries() {
  // Keeps three structures in step: m_Entries in file order, m_NameIndex with entry positions in
  // name order, and m_NameHash from the folded name to a position in m_NameIndex. It has to run
  // again whenever offsets change, since the positions in the other two refer to m_Entries.
  std::stable_sort(m_Entries.begin(), m_Entries.end(),
                   [](const auto& a, const auto& b) { return a->GetLocalOffset() < b->GetLocalOffset(); });
  m_NameIndex.resize(m_Entries.size());
  for (uint32_t i = 0; i < m_NameIndex.size(); ++i) {
    m_NameIndex[i] = i;
  }
  std::stable_sort(m_NameIndex.begin(), m_NameIndex.end(), [this](uint32_t a, uint32_t b) {
    return CompareNoCaseText(m_Entries[a]->FullName.c_str(), m_Entries[b]->FullName.c_str()) < 0;
  });
  m_NameHash.clear();
  m_NameHash.reserve(m_NameIndex.size());
  for (uint32_t at = 0; at < m_NameIndex.size(); ++at) {
    // emplace keeps the first of equal keys. Both sorts are stable, so of names equal without case
    // the one earliest in the file is found.
    m_NameHash.emplace(FoldedName(m_Entries[m_NameIndex[at]]->FullName.c_str()), at);
  }
}

// allowShorter accepts a folder above the mount point: with the prefix "Data/Art/", the folder
// "Data/" matches on its 5 characters. Callers that look for a file pass false, as a file there
// cannot belong to this archive.
bool CZipArchive::MatchesMountPrefix(const char* name, uint32_t length, bool allowShorter) const {
  if (length < m_Prefix.size()) {
    return allowShorter && CompareNoCaseTextN(name, m_Prefix.c_str(), length) == 0;
  }
  return CompareNoCaseTextN(name, m_Prefix.c_str(), static_cast<uint32_t>(m_Prefix.size())) == 0;
}

CZipDirectoryEntry* CZipArchive::FindEntry(const char* name, uint32_t* lowerBound) const {
  // A plain lookup goes through the hash. The binary search runs only for callers that want a
  // position.
  if (lowerBound == nullptr) {
    auto found = m_NameHash.find(FoldedName(name));
    return found != m_NameHash.end() ? m_Entries[m_NameIndex[found->second]].get() : nullptr;
  }
  // The position is set on a miss too. Among "Art/a" and "Fonts/b", the key "Fonts/" gives 1 and a
  // null entry, which is where an enumeration of that folder starts.
  auto at =
      std::lower_bound(m_NameIndex.begin(), m_NameIndex.end(), name, [this](uint32_t index, const char* key) {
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
  // Tested before EnsureLoaded, so a name outside the mount does not cause a deferred archive to
  // be read.
  if (!MatchesMountPrefix(normal.c_str(), FolderLength(normal), false)) return false;
  EnsureLoaded();
  return m_Loaded && MatchesMountPrefix(normal.c_str(), FolderLength(normal), false) &&
         FindEntry(normal.c_str()) != nullptr;
}

bool CZipArchive::OpenFile(bool forWriting) {
  // A writable handle also serves readers, but a read-only one is closed and reopened for writing.
  // Streams that share the old handle would lose it, so OpenEntry asks for writing only while no
  // stream is open.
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
  m_WindowSize = 0;
  return true;
}

void CZipArchive::CloseFile() {
  if (m_File) {
    m_File->Close();
    m_File.reset();
  }
  m_FileWritable = false;
  m_WindowSize = 0;
}

// Gives the entry the last place in the file, where its new data can grow. The old bytes are not
// kept, as the later entries slide down over them. With entries at 0, 100 and 250 and the data
// ending at 300, moving the first shifts 200 bytes down by 100: the others land at 0 and 150, and
// the moved one gets offset 200.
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
    // 38 is the place of the local header offset in the record, the value that GetLocalOffset
    // reads.
    entry.Set32(38, entry.GetLocalOffset() - distance);
    entry.DataStart -= distance;
  }
  moving.Set32(38, end - distance);
  // The moved entry now has the highest offset. Its DataStart is still the old one, and OpenEntry
  // sets it afterwards.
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
  // The directory goes right behind the last entry's data, over whatever stood there. back() is
  // the last entry in the file only because SortEntries keeps that order.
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
    ok = ok && WriteSignature(*m_File, kZipCentralSignature) &&
         WriteExactly(*m_File, record, sizeof(record)) &&
         WriteExactly(*m_File, entry->GetStoredName(), entry->GetNameLength());
  }
  uint32_t end = static_cast<uint32_t>(m_File->Tell());
  uint8_t record[18] = {};
  // The count fields hold 16 bits, so a larger number is capped at 0xFFFF.
  uint32_t count = static_cast<uint32_t>(std::min<size_t>(m_Entries.size(), 0xFFFF));
  PutLE16(record + 4, count);
  PutLE16(record + 6, count);
  PutLE32(record + 8, end - start);
  PutLE32(record + 12, start);
  ok = ok && WriteSignature(*m_File, m_EndSignature) && WriteExactly(*m_File, record, sizeof(record));
  if (ok) {
    // Cuts off what is left of a longer old directory. m_Modified is cleared only here, so a
    // failed write leaves it set.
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
  // With kOpenEnumeratedOnly, an entry that no enumeration has reported counts as missing.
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
      // A move that broke off halfway leaves offsets that no longer fit the file, so the directory
      // is dropped and read again at the next use.
      CloseFile();
      Clear();
      return nullptr;
    }
    uint16_t date = 0;
    uint16_t time = 0;
    GetDosDateTimeNow(date, time);
    // The entry starts out empty: both sizes and the checksum are 0 and the method is stored. The
    // extra and comment lengths are cleared as well, because WriteLocalHeader writes nothing after
    // the name.
    entry->Set32(16, 0);
    entry->Set32(20, 0);
    entry->Set16(10, date);
    entry->Set16(8, time);
    entry->Set32(12, 0);
    entry->Set16(6, 0);
    entry->Set16(26, 0);
    entry->Set16(28, 0);
    // Must follow the move, which changed the local offset, and the clearing of the extra field,
    // which puts the data directly behind the name.
    entry->DataStart = entry->GetLocalOffset() + kLocalHeaderSize + entry->GetNameLength();
    // Set before the header is written, since the file already differs from its central directory.
    // Release writes the new directory when the last sharing stream closes.
    m_Modified = true;
    if (!WriteLocalHeader(*entry)) {
      return nullptr;
    }
  } else if (writing) {
    // An entry can only be rewritten from the start: kOpenWrite without kOpenCreate is refused.
    return nullptr;
  }
  auto stream = std::make_unique<CZipEntryStream>(this, entry, flags);
  // A stream without its own handle shares m_File and is counted in m_UseCount. For a fresh
  // rewrite, OpenFile(false) keeps the writable handle opened above.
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
  // The caller owns the stream from here on. m_Streams keeps a bare pointer to it until Release
  // removes it.
  return stream.release();
}

void CZipArchive::Release(CZipEntryStream& stream) {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  m_Streams.erase(std::remove(m_Streams.begin(), m_Streams.end(), &stream), m_Streams.end());
  // These streams were never counted in m_UseCount, so they must not lower it.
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
  // The directory has to be written before the handle closes, and only once the last sharing
  // stream is done with it.
  if (m_Modified && m_FileWritable) {
    WriteCentralDirectory();
    CloseFile();
  } else if (!m_KeepOpen || m_FileWritable) {
    // A writable handle is closed even when m_KeepOpen is set; the next OpenEntry opens the
    // archive read-only again.
    CloseFile();
  }
}

void CZipArchive::EnumerateEntries(CFileNameSet& target, const CFileTypeFilter& filter,
                                   const char* extension) {
  std::string folder = Normalized(filter.GetFolder());
  if (!MatchesMountPrefix(folder.c_str(), static_cast<uint32_t>(folder.size()), true)) {
    return;
  }
  uint32_t mode = filter.GetRecursionMode();
  const char* prefix = filter.GetNamePrefix();
  size_t prefixLength = std::strlen(prefix);
  uint32_t position = 0;
  // The result is ignored: only the position of the first name not before the folder matters.
  FindEntry(folder.c_str(), &position);
  std::string previous;
  for (; position < m_NameIndex.size(); ++position) {
    CZipDirectoryEntry& entry = *m_Entries[m_NameIndex[position]];
    const std::string& name = entry.FullName;
    if (!StartsWithNoCase(name, folder.c_str(), folder.size())) {
      // Names are sorted, so those that share the folder stand together and the first other name
      // ends the search.
      break;
    }
    std::string rest = name.substr(folder.size());
    if (!filter.ListsFolders()) {
      if (rest.empty() || rest.back() == '/' || !NameHasExtension(name.c_str(), extension)) {
        continue;
      }
      size_t lastSlash = rest.rfind('/');
      if (lastSlash != std::string::npos) {
        // Mode 0 takes files from all subfolders and mode 1 skips folders whose name begins with
        // '-'. Any other mode lists the folder's own files only.
        if (mode != 0 && mode != 1) {
          continue;
        }
        // "Art/-old/a.txt" is skipped, as "/-" at 3 lies before the last slash at 8. "Art/-a.txt"
        // is kept, because there the '-' begins the file name and both positions are 3.
        if (mode == 1 && (rest[0] == '-' || rest.find("/-") < lastSlash)) {
          continue;
        }
      }
      const char* reported = filter.WantsBareNames() ? name.c_str() + FolderLength(name) : name.c_str();
      uint64_t time = DosDateTimeToFileTime(entry.GetDate(), entry.GetTime());
      // Remembers AddIfNew's answer for OpenEntry's kOpenEnumeratedOnly test.
      entry.Enumerated = target.AddIfNew(reported, entry.GetSize(), static_cast<uint32_t>(time),
                                         static_cast<uint32_t>(time >> 32));
      continue;
    }
    size_t start = 0;
    // Folders are derived from the entry names, one for each '/' in the rest. For the folder
    // "Data/", the name "Data/Art/Old/x.txt" gives "Data/Art" and "Data/Art/Old" in mode 0, or
    // "Art" and "Old" as bare names.
    for (size_t slash = rest.find('/'); slash != std::string::npos; slash = rest.find('/', start)) {
      std::string component = rest.substr(start, slash - start);
      if (StartsWithNoCase(component, prefix, prefixLength) && !component.empty()) {
        std::string result = filter.WantsBareNames() ? component : name.substr(0, folder.size() + slash);
        // Neighbouring entries often lie in the same folder, so a repeat of the last result is
        // skipped without asking the set.
        if (CompareNoCaseText(result.c_str(), previous.c_str()) != 0) {
          target.AddIfNew(result.c_str(), 0, 0, 0);
          previous = result;
        }
      }
      if (mode != 0 && mode != 1) {
        break;
      }
      // The '-' folder itself has been reported by now; only the folders inside it are left out.
      if (mode == 1 && !component.empty() && component[0] == '-') {
        break;
      }
      start = slash + 1;
    }
  }
}

void CZipArchive::Enumerate(CFileNameSet& target, const CFileTypeFilter& filter) {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  // A filter without extensions still gets one pass, with an empty extension.
  uint32_t count = std::max<uint32_t>(filter.GetExtensionCount(), 1);
  for (uint32_t e = 0; e < count; ++e) {
    EnsureLoaded();
    if (!m_Loaded) {
      return;
    }
    EnumerateEntries(target, filter, filter.GetExtensionCount() > 0 ? filter.GetExtension(e).GetText() : "");
  }
}
