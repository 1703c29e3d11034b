// The entry streams, which read and write an entry in place in its archive file, and the
// append stream, which adds a new entry at the end of an archive file.
#include <algorithm>
#include <cstring>
#include <new>

#include "core/ByteOrder.h"
#include "core/ZipFileSystem.h"
#include "core/ZipInternal.h"

using namespace zip_internal;

// A stream opened for writing never counts as having its own handle, even when kOpenOwnHandle is
// passed, so its reads and writes take the archive's lock. m_Position is an offset in the archive
// file, not in the entry, and starts at the entry's first data byte.
CZipEntryStream::CZipEntryStream(CZipArchive* archive, CZipDirectoryEntry* entry, uint32_t flags)
    : m_OwnHandle((flags & kOpenOwnHandle) != 0 && (flags & kOpenWrite) == 0),
      m_Position(entry->DataStart),
      m_Entry(entry),
      m_Archive(archive),
      m_Flags(flags) {}

CZipEntryStream::~CZipEntryStream() { Close(); }

// Cuts the stream off without writing a header or calling Release on the archive. Since it marks
// the stream closed, a later Close or the destructor returns at once, and reads, writes and seeks
// fail on the null m_Entry.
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

// Clamps the request to the entry's end, then takes one of three ways: small reads go through a
// block in memory, larger ones or those of a writable archive go straight to ReadAt, and a file
// that is no CStdioFileStream is sought and read.
uint32_t CZipEntryStream::Read(void* bytes, uint32_t count) {
  auto lock = LockShared();
  if (m_Entry == nullptr || m_File == nullptr || m_Position >= DataEnd()) {
    return 0;
  }
  count = std::min(count, DataEnd() - m_Position);
  if (count == 0) {
    return 0;
  }
  uint32_t got = 0;
  auto* host = dynamic_cast<CStdioFileStream*>(m_File->GetStream());
  // No block while the archive is open for writing: its bytes may change under it.
  if (host != nullptr && (m_Flags & kOpenWrite) == 0 && m_Archive != nullptr && !m_Archive->m_FileWritable &&
      count < kEntryBlockSize) {
    // Streams on the archive's own handle share its window; one with a handle of its own
    // keeps a block of its entry.
    const bool shared = !m_OwnHandle && m_File == m_Archive->m_File.get();
    std::unique_ptr<uint8_t[]>& block = shared ? m_Archive->m_Window : m_Block;
    uint32_t& blockStart = shared ? m_Archive->m_WindowStart : m_BlockStart;
    uint32_t& blockSize = shared ? m_Archive->m_WindowSize : m_BlockSize;
    const uint32_t capacity = shared ? kArchiveWindowSize : kEntryBlockSize;
    // The sum is 64 bits wide so that it cannot wrap. With a window at 1000 holding 65536 bytes, a
    // read of 600 at 66000 needs 65000 + 600 = 65600 bytes, so the block is refilled from 66000.
    const bool inside =
        block && m_Position >= blockStart && m_Position - blockStart + uint64_t{count} <= blockSize;
    if (!inside) {
      if (!block) {
        block.reset(new (std::nothrow) uint8_t[capacity]);
      }
      blockStart = m_Position;
      // Emptied before the refill, so that a failed allocation leaves a block of size 0 and the
      // read returns 0 instead of using stale bytes.
      blockSize = 0;
      if (block) {
        // The window runs on past this entry into the ones stored after it.
        const uint32_t want = shared ? capacity : std::min(capacity, DataEnd() - m_Position);
        blockSize = host->ReadAt(m_Position, block.get(), want);
      }
    }
    const uint32_t offset = m_Position - blockStart;
    got = blockSize > offset ? std::min(count, blockSize - offset) : 0;
    if (got > 0) {
      std::memcpy(bytes, block.get() + offset, got);
    }
  } else if (host != nullptr) {
    got = host->ReadAt(m_Position, bytes, count);
  } else if (m_File->Seek(m_Position)) {
    got = m_File->Read(bytes, count);
  }
  m_Position += got;
  return got;
}

// Refuses a count that would carry the position past 32 bits. Both size fields grow only when the
// write ends beyond the recorded size: with data at 100, size 50 and position 140, writing 20
// bytes gives 160 - 100 = 60.
uint32_t CZipEntryStream::Write(const void* bytes, uint32_t count) {
  auto lock = LockShared();
  if (m_Entry == nullptr || m_File == nullptr || (m_Flags & kOpenWrite) == 0 ||
      count > 0xFFFFFFFFu - m_Position || !m_File->Seek(m_Position)) {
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

// The target is computed in 64 bits, so a negative offset cannot wrap. The entry's end is a valid
// position, where Read returns 0.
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

// Changes only the directory entry in memory; the local header in the file follows in Close. A
// position beyond the new end is pulled back to it.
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

// Locks the archive even for a stream with its own handle, which LockShared would not, because
// Release works on the archive. A second call returns true without doing anything.
bool CZipEntryStream::Close() {
  if (m_Closed) {
    return true;
  }
  auto lock = m_Archive != nullptr ? std::unique_lock<std::recursive_mutex>(m_Archive->m_Lock)
                                   : std::unique_lock<std::recursive_mutex>();
  m_Closed = true;
  bool ok = true;
  if (m_Entry != nullptr && m_Archive != nullptr && (m_Flags & kOpenWrite) != 0) {
    // The checksum must be in the entry before the local header is written from it.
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

// Everything needed from the old tail (end record, comment, directory) is read before the first
// write, because the new entry starts where the old directory stands. From then until Close the
// directory exists only in m_Directory.
bool CZipAppendStream::Open(const char* archiveName, const char* entryName) {
  m_ArchiveName = archiveName;
  m_EntryName = entryName;
  if (!CFile_Open(m_File, archiveName, kOpenUnchangedName | kOpenRead | kOpenWrite)) {
    return false;
  }
  uint64_t size = m_File.GetSize();
  uint32_t signature = 0;
  uint64_t endOffset = 0;
  // The end record stands before the archive comment that tools may write; the comment goes
  // after the new end record again.
  if (!FindEndRecord(m_File, size, endOffset, signature, m_EndRecord)) {
    m_File.Close();
    return false;
  }
  // m_EndRecord leaves out the 4-byte signature, so each offset is 4 less than in the zip format:
  // directory size at 8, directory offset at 12, comment length at 16.
  uint64_t directorySize = ReadLE32(m_EndRecord + 8);
  uint64_t directoryOffset = ReadLE32(m_EndRecord + 12);
  // Entry counts of 0xFFFF are refused because Close adds one to both 16-bit fields, which would
  // wrap to 0.
  if (directoryOffset + directorySize > endOffset || ReadLE16(m_EndRecord + 4) == 0xFFFF ||
      ReadLE16(m_EndRecord + 6) == 0xFFFF) {
    m_File.Close();
    return false;
  }
  m_Comment.resize(ReadLE16(m_EndRecord + 16));
  if (!m_Comment.empty() &&
      (!m_File.Seek(static_cast<uint32_t>(endOffset + kEndRecordSize)) ||
       !ReadExactly(m_File, m_Comment.data(), static_cast<uint32_t>(m_Comment.size())))) {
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
  // The header array also starts after the signature. Fields left at zero mean stored data; the
  // sizes are not known yet and are filled in by Close.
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
  // With the old directory at 1000 and an 8-character name, the data starts at 1000 + 30 + 8 =
  // 1038.
  m_DataStart = m_LocalOffset + kLocalHeaderSize + static_cast<uint32_t>(m_EntryName.size());
  m_File.SetSize(m_DataStart);
  m_Open = true;
  return true;
}

uint32_t CZipAppendStream::Write(const void* bytes, uint32_t count) {
  return m_Open ? m_File.Write(bytes, count) : 0;
}
uint32_t CZipAppendStream::Read(void* bytes, uint32_t count) {
  return m_Open ? m_File.Read(bytes, count) : 0;
}

// Only the lower bound is checked here, to keep the position out of the local header; the file
// decides about the upper one.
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

// Rewrites the local header with the final size, then writes the old directory, the new entry's
// record, the end record and the comment behind the data. m_Open is cleared first, so the
// destructor does not repeat this.
bool CZipAppendStream::Close() {
  if (!m_Open) {
    return true;
  }
  m_Open = false;
  // With data at 1038 and a file size of 1538 the entry holds 500 bytes, and the directory goes to
  // 1538.
  uint32_t dataSize = m_File.GetSize() - m_DataStart;
  uint32_t nameLength = static_cast<uint32_t>(m_EntryName.size());
  uint8_t header[26] = {};
  PutLE16(header, 10);
  PutLE32(header + 14, dataSize);
  PutLE32(header + 18, dataSize);
  PutLE16(header + 22, nameLength);
  // The name after the header is left alone: Open wrote it and its length has not changed.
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
  // One more entry in both counts, and a directory larger by one record: 46 + 8 = 54 bytes for an
  // 8-character name.
  PutLE16(m_EndRecord + 4, ReadLE16(m_EndRecord + 4) + 1u);
  PutLE16(m_EndRecord + 6, ReadLE16(m_EndRecord + 6) + 1u);
  PutLE32(m_EndRecord + 8, ReadLE32(m_EndRecord + 8) + kCentralHeaderSize + nameLength);
  // The directory moved behind the new entry.
  PutLE32(m_EndRecord + 12, directoryOffset);
  ok = ok && WriteSignature(m_File, kZipOwnEndSignature) &&
       WriteExactly(m_File, m_EndRecord, sizeof(m_EndRecord)) &&
       (m_Comment.empty() || WriteExactly(m_File, m_Comment.data(), static_cast<uint32_t>(m_Comment.size())));
  // Close is called first so that the file is closed even when an earlier write failed.
  ok = m_File.Close() && ok;
  m_Directory.clear();
  m_Directory.shrink_to_fit();
  m_Comment.clear();
  // An archive mounted from this path still holds the directory as it was before, so it is marked
  // stale, also after a failed write.
  if (CZipArchive* mounted = CZipFileSystem::Get().FindArchiveByPath(m_ArchiveName.c_str())) {
    mounted->MarkStale();
  }
  return ok;
}
