/*
 * Serves stream calls from one buffer described by a position, a used size and a capacity. Reads
 * stop at the used size, while a write past the capacity goes through Grow, which moves the
 * contents into a larger owned buffer. A registry maps ids to streams so that a stream can travel
 * as a name: MakeMemoryFileName enters it, and taking it by name or destroying it ends the entry.
 * The loaders at the end fill a new stream from an open or a named file.
 */
#include "core/MemoryFile.h"

#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "core/FileOpen.h"
#include "core/LineScan.h"

namespace {

const char kMemoryPrefix[] = "~CFileBuf 0x";
constexpr uint32_t kMemoryPrefixLength = sizeof(kMemoryPrefix) - 1;

// Allocated once and never destroyed, so a stream destroyed during program exit can still erase
// its entry.
std::unordered_map<uint32_t, CMemoryFile*>& GetRegistry() {
  static auto* registry = new std::unordered_map<uint32_t, CMemoryFile*>;
  return *registry;
}

uint32_t g_NextId = 1;

int HexValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  return -1;
}

}  // namespace

CMemoryFile::CMemoryFile() = default;

CMemoryFile::CMemoryFile(void* buffer, uint32_t size, bool owns)
    : m_UsedSize(size), m_Capacity(size), m_Buffer(static_cast<uint8_t*>(buffer)), m_OwnsBuffer(owns) {}

CMemoryFile::~CMemoryFile() {
  // The entry goes first, so no name can lead to a destroyed stream.
  if (m_RegistryId != 0) {
    GetRegistry().erase(m_RegistryId);
  }
  Close();
}

// Takes the largest of the request, 1.5 times the capacity and the capacity plus 4, worked out in
// 64 bits and capped at UINT32_MAX. From capacity 0 a request for 1 gives 4; from 100 a request
// for 101 gives 150. On failure the old buffer and all fields stay as they were.
bool CMemoryFile::Grow(uint32_t bytes) {
  uint32_t capacity = bytes;
  uint64_t half = static_cast<uint64_t>(m_Capacity) + m_Capacity / 2;
  uint64_t four = static_cast<uint64_t>(m_Capacity) + 4;
  if (half > capacity) {
    capacity = half > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(half);
  }
  if (four > capacity) {
    capacity = four > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(four);
  }
  auto* fresh = static_cast<uint8_t*>(std::malloc(capacity));
  if (fresh == nullptr) {
    return false;
  }
  if (m_UsedSize > 0 && m_Buffer != nullptr) {
    std::memcpy(fresh, m_Buffer, m_UsedSize < bytes ? m_UsedSize : bytes);
  }
  // A borrowed buffer is only copied from; its owner still has to free it.
  if (m_OwnsBuffer) {
    std::free(m_Buffer);
  }
  m_Buffer = fresh;
  m_Capacity = capacity;
  m_OwnsBuffer = true;
  return true;
}

void CMemoryFile::Reserve(uint32_t bytes) {
  // A borrowed buffer is left in place here and is replaced only when a write needs more room.
  if (m_Capacity >= bytes || (!m_OwnsBuffer && m_Capacity > 0)) {
    return;
  }
  Grow(bytes);
}

uint32_t CMemoryFile::Write(const void* bytes, uint32_t count) {
  if (count == 0) {
    return 0;
  }
  // Subtracting keeps the test itself from overflowing; past it, position + count fits in 32 bits.
  if (count > UINT32_MAX - m_Position) {
    return 0;
  }
  uint32_t end = m_Position + count;
  // Grow must run before the used size is raised, because it copies that many bytes out of the old
  // buffer.
  if (end > m_Capacity) {
    if (!Grow(end)) {
      return 0;
    }
  }
  if (end > m_UsedSize) {
    m_UsedSize = end;
  }
  std::memcpy(m_Buffer + m_Position, bytes, count);
  m_Position = end;
  return count;
}

uint32_t CMemoryFile::Read(void* bytes, uint32_t count) {
  if (m_Position >= m_UsedSize) {
    return 0;
  }
  uint32_t left = m_UsedSize - m_Position;
  uint32_t n = count < left ? count : left;
  std::memcpy(bytes, m_Buffer + m_Position, n);
  m_Position += n;
  return n;
}

bool CMemoryFile::SeekRelative(int32_t offset) {
  // Unsigned wraparound makes negative offsets work: position 10 with offset -4 gives 6.
  m_Position += static_cast<uint32_t>(offset);
  return true;
}

bool CMemoryFile::Seek(uint32_t position) {
  m_Position = position;
  return true;
}

bool CMemoryFile::Close() {
  if (m_OwnsBuffer) {
    std::free(m_Buffer);
  }
  m_Position = 0;
  m_UsedSize = 0;
  m_Capacity = 0;
  m_Buffer = nullptr;
  m_OwnsBuffer = false;
  return true;
}

const uint8_t* CMemoryFile::ReadDirect(uint32_t count) {
  // The first test keeps the subtraction from wrapping when a seek has gone past the used size.
  if (m_Position > m_UsedSize || count > m_UsedSize - m_Position) {
    return nullptr;
  }
  const uint8_t* bytes = m_Buffer + m_Position;
  m_Position += count;
  return bytes;
}

uint8_t* CMemoryFile::TakeBuffer() {
  uint8_t* buffer = m_Buffer;
  // Pointer and ownership are dropped before Close, which would otherwise free the bytes being
  // handed out.
  m_Buffer = nullptr;
  m_OwnsBuffer = false;
  Close();
  return buffer;
}

// Hands out a pointer into the buffer instead of a copy. The text has no terminator of its own, so
// callers must use length, and it is valid only until the buffer is replaced or freed.
bool CMemoryFile::ReadLineInPlace(const char*& text, uint32_t& length, DString&, int32_t* start) {
  if (m_Position >= m_UsedSize) {
    return false;
  }
  if (start != nullptr) {
    *start = static_cast<int32_t>(m_Position);
  }
  // The text stops at a NUL, as a line read into a string does; the line goes on to its end.
  uint32_t end = FindLineEnd(m_Buffer, m_Position, m_UsedSize, true);
  text = reinterpret_cast<const char*>(m_Buffer + m_Position);
  length = end - m_Position;
  if (end < m_UsedSize && m_Buffer[end] == 0) {
    end = FindLineEnd(m_Buffer, end, m_UsedSize, false);
  }
  m_Position = end;
  // At most one CR and then one LF are skipped, so a CR LF pair ends one line and a blank line
  // after it is still returned.
  if (m_Position < m_UsedSize && m_Buffer[m_Position] == '\r') {
    ++m_Position;
  }
  if (m_Position < m_UsedSize && m_Buffer[m_Position] == '\n') {
    ++m_Position;
  }
  return true;
}

bool CMemoryFile::ReadLine(DString& line) {
  if (m_Position >= m_UsedSize) {
    return false;
  }
  uint32_t end = FindLineEnd(m_Buffer, m_Position, m_UsedSize, false);
  line.SetTextN(reinterpret_cast<const char*>(m_Buffer + m_Position), end - m_Position);
  m_Position = end;
  if (m_Position < m_UsedSize && m_Buffer[m_Position] == '\r') {
    ++m_Position;
  }
  if (m_Position < m_UsedSize && m_Buffer[m_Position] == '\n') {
    ++m_Position;
  }
  return true;
}

bool CMemoryFile::ReadLineWide(DString& line) {
  if (m_Position >= m_UsedSize) {
    return false;
  }
  // Units are put together from two bytes, low byte first, so neither the buffer's alignment nor
  // the processor's byte order matters.
  auto unitAt = [this](uint32_t at) { return static_cast<uint16_t>(m_Buffer[at] | (m_Buffer[at + 1] << 8)); };
  auto hasUnit = [this](uint32_t at) { return at < m_UsedSize && m_UsedSize - at >= 2; };
  // A byte order mark is skipped at the start of any line, not just at the start of the stream.
  if (hasUnit(m_Position) && unitAt(m_Position) == 0xFEFF) {
    m_Position += 2;
  }
  DString text;
  uint32_t end = m_Position;
  while (hasUnit(end) && unitAt(end) != 13 && unitAt(end) != 10) {
    end += 2;
  }
  uint32_t count = (end - m_Position) / 2;
  if (count > 0) {
    std::vector<char16_t> units(count);
    for (uint32_t i = 0; i < count; ++i) {
      units[i] = static_cast<char16_t>(unitAt(m_Position + 2 * i));
    }
    text.SetWideTextN(units.data(), count);
  }
  m_Position = end;
  if (hasUnit(m_Position) && unitAt(m_Position) == 13) {
    m_Position += 2;
  }
  if (hasUnit(m_Position) && unitAt(m_Position) == 10) {
    m_Position += 2;
  }
  // With one odd byte left, the next call would otherwise return an extra empty line; moving to
  // the end makes it answer false.
  if (m_Position < m_UsedSize && !hasUnit(m_Position)) {
    m_Position = m_UsedSize;  // a stray last byte is not half a character
  }
  line = text;
  return true;
}

// Close frees a buffer the stream already owns, so the new one must not be that same buffer.
void CMemoryFile::AttachOwned(void* buffer, uint32_t size) {
  Close();
  m_Buffer = static_cast<uint8_t*>(buffer);
  m_UsedSize = size;
  m_Capacity = size;
  m_OwnsBuffer = true;
}

void CMemoryFile::AttachBorrowed(void* buffer, uint32_t size) {
  Close();
  m_Buffer = static_cast<uint8_t*>(buffer);
  m_UsedSize = size;
  m_Capacity = size;
  m_OwnsBuffer = false;
}

// Keeps the buffer, its capacity and its ownership, so later writes reuse the storage.
void CMemoryFile::Truncate() {
  m_Position = 0;
  m_UsedSize = 0;
}

void CMemoryFile::ResetWithCapacity(uint32_t bytes) {
  // Close brings the capacity to 0, so Reserve allocates even if the old buffer was borrowed.
  Close();
  Reserve(bytes);
}

void CMemoryFile::CopyFrom(const CMemoryFile& other) {
  if (&other == this) {
    // A real copy leaves the position after the last byte written; copying onto itself ends the
    // same way.
    m_Position = m_UsedSize;
    return;
  }
  Truncate();
  if (other.m_UsedSize > 0) {
    Write(other.m_Buffer, other.m_UsedSize);
  }
}

// Compares used bytes only, not position or capacity. Streams without a buffer equal nothing, not
// even each other.
bool CMemoryFile::Equals(const CMemoryFile& other) const {
  return m_UsedSize == other.m_UsedSize && m_Buffer != nullptr && other.m_Buffer != nullptr &&
         std::memcmp(m_Buffer, other.m_Buffer, m_UsedSize) == 0;
}

DString MakeMemoryFileName(CMemoryFile* stream, const char* displayName) {
  if (stream == nullptr) {
    return DString();
  }
  auto& registry = GetRegistry();
  if (stream->m_RegistryId == 0) {
    // After the counter wraps, 0 (the mark of an unnamed stream) and ids still registered are
    // passed over.
    while (g_NextId == 0 || registry.count(g_NextId) != 0) {
      ++g_NextId;
    }
    stream->m_RegistryId = g_NextId++;
    registry[stream->m_RegistryId] = stream;
  }
  char digits[9];
  static const char hex[] = "0123456789ABCDEF";
  for (int i = 0; i < 8; ++i) {
    // Highest digit first, with shifts from 28 down to 0: id 0x1A becomes 0000001A.
    digits[i] = hex[(stream->m_RegistryId >> (28 - 4 * i)) & 0xF];
  }
  digits[8] = 0;
  DString name(kMemoryPrefix);
  name.AppendText(digits);
  name.AppendChar('/');
  name.AppendText(displayName != nullptr ? displayName : "");
  return name;
}

bool ParseMemoryFileName(const char* name, uint32_t& id) {
  if (name == nullptr || std::strncmp(name, kMemoryPrefix, kMemoryPrefixLength) != 0) {
    return false;
  }
  uint32_t value = 0;
  for (uint32_t i = 0; i < 8; ++i) {
    // A name that ends early fails here at its NUL, so nothing after the terminator is read.
    int digit = HexValue(name[kMemoryPrefixLength + i]);
    if (digit < 0) {
      return false;
    }
    value = (value << 4) | static_cast<uint32_t>(digit);
  }
  id = value;
  return true;
}

CMemoryFile* TakeMemoryFileByName(const char* name) {
  uint32_t id = 0;
  if (!ParseMemoryFileName(name, id)) {
    return nullptr;
  }
  auto& registry = GetRegistry();
  auto found = registry.find(id);
  if (found == registry.end()) {
    return nullptr;
  }
  CMemoryFile* stream = found->second;
  registry.erase(found);
  // With the id cleared, the destructor leaves the registry alone and a later naming registers the
  // stream afresh.
  stream->m_RegistryId = 0;
  return stream;
}

bool RemoveMemoryFileByName(const char* name) {
  CMemoryFile* stream = TakeMemoryFileByName(name);
  delete stream;
  return stream != nullptr;
}

CMemoryFile* LoadRemainingIntoBuffer(CFile& file) {
  int32_t position = file.Tell();
  uint32_t size = file.GetSize();
  // The largest size stands for a file too large for 32 bits: a load of part of it would
  // pass for the whole.
  if (size == 0xFFFFFFFFu) {
    return nullptr;
  }
  // Size 100 at position 40 leaves 60; a negative position, or one at or past the end, leaves 0.
  uint32_t left =
      position >= 0 && static_cast<uint32_t>(position) < size ? size - static_cast<uint32_t>(position) : 0;
  // malloc(0) may return null, which would look like a failed allocation, so an empty remainder
  // still asks for one byte.
  auto* bytes = static_cast<uint8_t*>(std::malloc(left != 0 ? left : 1));
  if (bytes == nullptr) {
    return nullptr;
  }
  // After a short read the stream's size is what arrived, not what was asked for.
  uint32_t got = left != 0 ? file.Read(bytes, left) : 0;
  return new CMemoryFile(bytes, got, true);
}

CMemoryFile* LoadWholeFile(const char* name, uint32_t flags) {
  CFile file;
  if (!CFile_Open(file, name, flags)) {
    return nullptr;
  }
  return LoadRemainingIntoBuffer(file);
}
