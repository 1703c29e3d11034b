/*
 * Carries bytes, typed values, stored strings and text lines between callers and the one stream a
 * CFile holds, and counts open files across the process. CFile checks that a stream is there,
 * updates its own counters and forwards the call. The stream base class answers neutrally and
 * builds a checksum and a line reader on the virtual Read, Seek, Tell and GetSize. The stdio
 * stream scans lines in a read-ahead block instead, so its handle may stand ahead of the position
 * it reports until the block is dropped. Reading the first line can replace the stream by a
 * decoded copy in memory.
 */
#include "core/File.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/CompressedBlock.h"
#include "core/FileOpen.h"
#include "core/LineScan.h"
#include "core/MemoryFile.h"
#include "core/TextEncoding.h"

namespace {

// A music stream may close its file on the timer thread.
std::atomic<uint32_t> g_OpenFiles{0};
// The highest value g_OpenFiles has reached: Attach raises it and Close leaves it alone.
std::atomic<uint32_t> g_MaxOpenFiles{0};

// Requests below this many bytes are tallied in m_SmallReads. The size asked for decides, not the
// size that arrived.
constexpr uint32_t kSmallRead = 2000;
// Upper limit of the copy buffer; a smaller file gets a buffer of exactly its own size.
constexpr uint32_t kCopyChunk = 0x80000;
constexpr uint32_t kCompareChunk = 65536;
constexpr uint32_t kLineBlock = 65536;  // first read-ahead block of the line reader

// Each entry is one byte value pushed through eight shift steps of the reflected polynomial, so
// the checksum needs one lookup per byte. For 0x80 seven plain shifts leave 1 and the eighth gives
// 0xEDB88320 itself.
struct CrcTable {
  uint32_t Entries[256];
  CrcTable() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int bit = 0; bit < 8; ++bit) {
        c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      }
      Entries[i] = c;
    }
  }
};

// Built on the first call. The language makes that initialisation happen once even when two
// threads arrive together.
const CrcTable& GetCrcTable() {
  static const CrcTable table;
  return table;
}

// The memory comes from malloc, so the unique_ptr must release it with free rather than delete.
struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
using HeapBytes = std::unique_ptr<uint8_t, FreeDeleter>;

// malloc(0) may return null, which the callers would take for a failed allocation, so an empty
// request still asks for one byte.
HeapBytes AllocateBytes(uint32_t count) {
  return HeapBytes(static_cast<uint8_t*>(std::malloc(count != 0 ? count : 1)));
}

}  // namespace

// Passing the result for one piece as crc for the next gives the checksum of both together,
// because the inversion at the end is undone by the one at the start. A count of 0 returns crc
// unchanged and never touches bytes.
uint32_t ComputeCRC32(const void* bytes, uint32_t count, uint32_t crc) {
  const CrcTable& table = GetCrcTable();
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  crc = ~crc;
  for (uint32_t i = 0; i < count; ++i) {
    crc = table.Entries[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  }
  return ~crc;
}

uint32_t GetOpenFileCount() { return g_OpenFiles; }
uint32_t GetMaxOpenFileCount() { return g_MaxOpenFiles; }

// ---------------------------------------------------------------------------------------

CFileStream::~CFileStream() = default;
// These defaults make a stream that overrides nothing look empty and unwritable. The -1 from Tell
// also makes ReadLineBySeeking give up at once.
bool CFileStream::IsInMemory() { return false; }
uint32_t CFileStream::Write(const void*, uint32_t) { return 0; }
uint32_t CFileStream::Read(void*, uint32_t) { return 0; }
bool CFileStream::SeekRelative(int32_t) { return false; }
bool CFileStream::Seek(uint32_t) { return false; }
int32_t CFileStream::Tell() { return -1; }
uint32_t CFileStream::GetSize() { return 0; }
void CFileStream::SetSize(uint32_t) {}
bool CFileStream::Close() { return true; }
bool CFileStream::HasDirectAccess() { return false; }
const uint8_t* CFileStream::ReadDirect(uint32_t) { return nullptr; }
uint8_t* CFileStream::TakeBuffer() { return nullptr; }
int32_t CFileStream::Reserved(int32_t, int32_t) { return 0; }
bool CFileStream::ReadLine(DString& line) { return ReadLineBySeeking(line); }
bool CFileStream::ReadLineWide(DString&) { return false; }
uint32_t CFileStream::GetBytesAhead() { return 0; }

// The position is taken before ReadLine moves it, so start is filled in even when no line follows.
// The text points into spare and lasts only as long as spare is left unchanged.
bool CFileStream::ReadLineInPlace(const char*& text, uint32_t& length, DString& spare, int32_t* start) {
  if (start != nullptr) {
    *start = Tell();
  }
  if (!ReadLine(spare)) {
    return false;
  }
  text = spare.GetText();
  length = spare.GetLength();
  return true;
}

// Returns 0 when the seek or the allocation fails, which is also the checksum of an empty stream.
uint32_t CFileStream::ComputeCRC32() {
  uint32_t crc = 0;
  if (!Seek(0)) {
    return crc;
  }
  HeapBytes chunk = AllocateBytes(kCompareChunk);
  if (!chunk) {
    return crc;
  }
  // Only a read of 0 bytes ends the loop; a short read is added to the checksum and reading goes
  // on.
  while (uint32_t got = Read(chunk.get(), kCompareChunk)) {
    // The leading :: is needed because the member of the same name hides the free function.
    crc = ::ComputeCRC32(chunk.get(), got, crc);
  }
  return crc;
}

// Reads a block from the line's start and looks for CR or LF. Without one it goes back and reads
// again with twice the room, and at the end it seeks to just behind the line end. A 100-byte line
// with a capacity of 80 is first read as 79 bytes, then again with room for 159.
bool CFileStream::ReadLineBySeeking(DString& line) {
  if (line.IsWide()) {
    line.Reset();  // the buffer below is filled as 8-bit text
  }
  line.Empty();
  uint32_t capacity = line.GetCapacity();
  if (capacity < 80) {
    capacity = 80;
  }
  for (;;) {
    int32_t start = Tell();
    if (start < 0) {
      return false;
    }
    char* buffer = line.GetBufferDiscard(capacity);
    // One byte stays free for the terminator written at buffer[got].
    uint32_t want = capacity - 1;
    uint32_t got = Read(buffer, want);
    buffer[got] = 0;
    const char* end = nullptr;
    for (uint32_t i = 0; i < got; ++i) {
      if (buffer[i] == '\r' || buffer[i] == '\n') {
        end = buffer + i;
        break;
      }
    }
    if (end == nullptr) {
      // A short read that brought some bytes has reached the end, so they are the last line even
      // without a line end.
      if (got < want && got > 0) {
        line.ReleaseBuffer(static_cast<int32_t>(got));
        return true;
      }
      line.ReleaseBuffer(0);
      // Back to the line's start, so that the larger read begins with the same first byte.
      Seek(static_cast<uint32_t>(start));
      // A read that came back short brought everything there is: a stream that stops
      // before its stated size (a truncated file or archive) must not grow the buffer
      // forever.
      if (got < want || static_cast<uint32_t>(Tell()) >= GetSize()) {
        return false;
      }
      capacity *= 2;
      continue;
    }
    uint32_t index = static_cast<uint32_t>(end - buffer);
    // The characters after the first line-end character; when they lie beyond this read,
    // fetch them so that a CR LF split across two reads stays one line end.
    char next[2] = {0, 0};
    uint32_t known = got - index - 1;
    if (known >= 2) {
      next[0] = end[1];
      next[1] = end[2];
    } else {
      if (known == 1) {
        next[0] = end[1];
      }
      // A read that came back short has met the end of the data, so the missing characters stay 0
      // and match no line end.
      if (got == want) {
        Seek(static_cast<uint32_t>(start) + got);
        Read(next + known, 2 - known);
      }
    }
    char first = *end;
    uint32_t consumed = 1;
    // The longest form is tested first. CR CR LF counts as one end of three characters, while CR
    // CR followed by a letter consumes one, and the second CR then ends an empty line on the next
    // call.
    if (first == '\r' && (next[0] == '\r' || next[0] == '\n') && next[1] == '\n') {
      consumed = 3;
    } else if ((first == '\r' && next[0] == '\n') || (first == '\n' && next[0] == '\r')) {
      consumed = 2;
    }
    line.ReleaseBuffer(static_cast<int32_t>(index));
    // Computed from the line's start, which also undoes the extra look-ahead read. A line "abc"
    // with CR LF at position 100 has index 3 and consumed 2, so the next line starts at 105.
    Seek(static_cast<uint32_t>(start) + index + consumed);
    return true;
  }
}

// ---------------------------------------------------------------------------------------

CStdioFileStream::~CStdioFileStream() { Close(); }

// Bytes of an earlier file must not answer reads of the new one. The block's memory stays and is
// used again.
bool CStdioFileStream::OpenPath(const char* path, const char* mode) {
  m_AheadActive = false;
  return m_File.Open(path, mode);
}

// The caller owns the returned stream and must delete it.
CStdioFileStream* CStdioFileStream::WrapHandle(std::FILE* handle) {
  auto* stream = new CStdioFileStream;
  stream->m_File.Wrap(handle);
  return stream;
}

// The block is dropped first, so the new owner finds the handle where the stream stood and not up
// to a block further on.
std::FILE* CStdioFileStream::ReleaseHandle() {
  DropReadAhead();
  return m_File.Release();
}

// With a block of 65536 bytes from position 0 and 120 of them taken, the handle goes back from
// 65536 to 120. The memory is kept for the next block.
void CStdioFileStream::DropReadAhead() {
  if (!m_AheadActive) {
    return;
  }
  m_AheadActive = false;
  // Also when the block is used up: an update stream needs a seek between reading and writing.
  m_File.Seek(m_AheadStart + m_AheadRead, SEEK_SET);
}

// Refills the block in three steps: discard the bytes already taken, grow if it is still full,
// then read behind what is left. Pointers into the block may be invalid afterwards. It also
// answers false when the block cannot grow.
bool CStdioFileStream::ReadAhead() {
  if (m_AheadRead > 0) {
    // With 65536 bytes held and 65000 taken, the last 536 move to the front and m_AheadStart
    // advances by 65000. The two ranges can overlap, hence memmove.
    if (m_AheadUsed > m_AheadRead) {
      std::memmove(m_Ahead.get(), m_Ahead.get() + m_AheadRead, m_AheadUsed - m_AheadRead);
    }
    m_AheadStart += m_AheadRead;
    m_AheadUsed -= m_AheadRead;
    m_AheadRead = 0;
  }
  // After the move above, a full block means that none of it was taken, so one line fills it all.
  // The first call also lands here, with both values 0.
  if (m_AheadUsed == m_AheadCapacity) {
    // Blocks double from 65536, so the largest is 0x80000000; doubling that again would wrap to 0
    // in 32 bits.
    if (m_AheadCapacity > 0x40000000u) {
      return false;
    }
    uint32_t capacity = m_AheadCapacity != 0 ? m_AheadCapacity * 2 : kLineBlock;
    // The larger block is complete before it replaces the old one, so a failed allocation leaves
    // the unread bytes intact.
    std::unique_ptr<char[]> bigger(new (std::nothrow) char[capacity]);
    if (!bigger) {
      return false;
    }
    if (m_AheadUsed > 0) {
      std::memcpy(bigger.get(), m_Ahead.get(), m_AheadUsed);
    }
    m_Ahead = std::move(bigger);
    m_AheadCapacity = capacity;
  }
  size_t got = m_File.Read(m_Ahead.get() + m_AheadUsed, m_AheadCapacity - m_AheadUsed);
  m_AheadUsed += static_cast<uint32_t>(got);
  return got > 0;
}

// Without the drop the bytes would land where the handle has read ahead to, not at the stream's
// position.
uint32_t CStdioFileStream::Write(const void* bytes, uint32_t count) {
  DropReadAhead();
  return static_cast<uint32_t>(m_File.Write(bytes, count));
}

// Takes what the block holds and fetches the rest straight from the handle. With 100 unread bytes
// and a count of 300, 100 are copied and 200 are read into the caller's buffer behind them.
uint32_t CStdioFileStream::Read(void* bytes, uint32_t count) {
  if (!m_AheadActive) {
    return static_cast<uint32_t>(m_File.Read(bytes, count));
  }
  uint32_t taken = std::min(count, m_AheadUsed - m_AheadRead);
  if (taken > 0) {
    std::memcpy(bytes, m_Ahead.get() + m_AheadRead, taken);
  }
  m_AheadRead += taken;
  // A block used up exactly stays active; the next Read takes 0 bytes from it and goes on to the
  // handle.
  if (taken == count) {
    return taken;
  }
  // The block is used up and the handle stands right behind it.
  m_AheadActive = false;
  return taken + static_cast<uint32_t>(m_File.Read(static_cast<char*>(bytes) + taken, count - taken));
}

uint32_t CStdioFileStream::ReadAt(uint32_t position, void* bytes, uint32_t count) {
  DropReadAhead();
  return static_cast<uint32_t>(m_File.ReadAt(position, bytes, count));
}

bool CStdioFileStream::SeekRelative(int32_t offset) {
  if (m_AheadActive) {
    // Computed in 64 bits, so a step back past the block's start gives a negative number instead
    // of wrapping to a large one.
    int64_t target = int64_t{m_AheadRead} + offset;
    if (target >= 0 && target <= m_AheadUsed) {
      m_AheadRead = static_cast<uint32_t>(target);
      return true;
    }
    // The handle must be back at the stream's position first, because SEEK_CUR counts from where
    // the handle stands.
    DropReadAhead();
  }
  return m_File.Seek(offset, SEEK_CUR);
}

bool CStdioFileStream::Seek(uint32_t position) {
  if (m_AheadActive) {
    // The end of the block is included: the position is then right where the handle stands, with
    // nothing left unread.
    if (position >= m_AheadStart && position <= m_AheadStart + m_AheadUsed) {
      m_AheadRead = static_cast<uint32_t>(position - m_AheadStart);
      return true;
    }
    // The target is absolute, so unlike in SeekRelative the handle need not be put back first.
    m_AheadActive = false;
  }
  return m_File.Seek(position, SEEK_SET);
}

int32_t CStdioFileStream::Tell() {
  if (m_AheadActive) {
    return static_cast<int32_t>(m_AheadStart + m_AheadRead);
  }
  return static_cast<int32_t>(m_File.Tell());
}

uint32_t CStdioFileStream::GetSize() {
  if (!m_File.IsOpen()) {
    return 0;
  }
  // A size past 32 bits does not wrap to a small one: such a file answers the largest size,
  // so that no reader takes it for the few bytes a wrapped size would say.
  auto fit = [](int64_t size) {
    return size <= 0 ? 0u : size >= int64_t{0xFFFFFFFF} ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
  };
  // A size known here saves seeking to the end and back.
  int64_t known = m_File.ReadOnlySize();
  if (known >= 0) {
    return fit(known);
  }
  // The handle's own position is put back as it was, so a read-ahead block stays valid.
  int64_t here = m_File.Tell();
  if (here < 0 || !m_File.Seek(0, SEEK_END)) {
    return 0;
  }
  int64_t size = m_File.Tell();
  m_File.Seek(here, SEEK_SET);
  return fit(size);
}

void CStdioFileStream::SetSize(uint32_t size) {
  // The block may hold bytes that the new size cuts off, so it must not answer later reads.
  DropReadAhead();
  m_File.SetSize(size);
}

// CFile::Close calls this and then deletes the stream, whose destructor calls it again, so a
// second call must do no harm.
bool CStdioFileStream::Close() {
  // A handle that lives on after the stream is left where the stream stood.
  if (!m_File.OwnsHandle()) {
    DropReadAhead();
  }
  m_AheadActive = false;
  // Text handed out by ReadLineInPlace points into this memory and ends with it.
  m_Ahead.reset();
  m_AheadCapacity = 0;
  return m_File.Close();
}

// The same lines and line ends as the seeking reader: a line ends at the first CR or LF; CR
// followed by CR or LF and then LF is one line end of three characters, CR LF and LF CR of
// two, anything else of one; bytes past the end count as 0; a last line without a line end
// is a line when it holds at least one byte.
bool CStdioFileStream::FindLine(SLineSpan& span) {
  if (!m_File.IsOpen()) {
    return false;
  }
  // The first line after plain reads starts an empty block at the handle's position; ReadAhead
  // fills it in the loop below.
  if (!m_AheadActive) {
    int64_t start = m_File.Tell();
    if (start < 0) {
      return false;
    }
    m_AheadStart = start;
    m_AheadUsed = 0;
    m_AheadRead = 0;
    m_AheadActive = true;
  }
  // Offsets from m_AheadRead, which stay valid while ReadAhead moves the block.
  uint32_t scanned = 0;
  uint32_t nul = UINT32_MAX;  // the line's first NUL
  uint32_t end = 0;
  for (;;) {
    const auto* from = reinterpret_cast<const uint8_t*>(m_Ahead.get()) + m_AheadRead;
    const uint32_t available = m_AheadUsed - m_AheadRead;
    uint32_t at = FindLineEnd(from, scanned, available, nul == UINT32_MAX);
    // A NUL does not end the line. Its place is kept, and the search goes on for line ends only.
    // For "ab", NUL, "cd", LF, the NUL is at 2 and the end at 5, giving TextLength 2, Length 5 and
    // Consumed 6.
    if (at < available && from[at] == 0) {
      nul = at;
      at = FindLineEnd(from, at + 1, available, false);
    }
    if (at < available) {
      end = at;
      break;
    }
    // Bytes already searched are skipped after the refill, so a long line is not scanned again
    // from its start.
    scanned = available;
    // No more data: what is unread forms the last line, and nothing unread means there is no line.
    if (!ReadAhead()) {
      if (available == 0) {
        return false;
      }
      span.Length = available;
      span.TextLength = std::min(nul, available);
      span.Consumed = available;
      return true;
    }
  }
  // The two characters after the first line-end character decide how many belong to it.
  while (m_AheadUsed - m_AheadRead < end + 3 && ReadAhead()) {
  }
  // Taken afresh, because ReadAhead may have moved the bytes or replaced the block.
  const char* text = m_Ahead.get() + m_AheadRead;
  const uint32_t available = m_AheadUsed - m_AheadRead;
  const char first = text[end];
  const char next0 = end + 1 < available ? text[end + 1] : 0;
  const char next1 = end + 2 < available ? text[end + 2] : 0;
  uint32_t consumed = 1;
  if (first == '\r' && (next0 == '\r' || next0 == '\n') && next1 == '\n') {
    consumed = 3;
  } else if ((first == '\r' && next0 == '\n') || (first == '\n' && next0 == '\r')) {
    consumed = 2;
  }
  // The read offset is not moved here. The callers first use the text at m_AheadRead and then add
  // Consumed.
  span.Length = end;
  span.TextLength = std::min(nul, end);
  span.Consumed = end + consumed;
  return true;
}

bool CStdioFileStream::ReadLine(DString& line) {
  if (line.IsWide()) {
    line.Reset();
  }
  line.Empty();
  SLineSpan span;
  if (!FindLine(span)) {
    return false;
  }
  // Copies the whole line with any NUL inside it, whereas ReadLineInPlace reports the length up to
  // the first NUL.
  line.SetTextN(m_Ahead.get() + m_AheadRead, span.Length);
  m_AheadRead += span.Consumed;
  return true;
}

bool CStdioFileStream::ReadLineInPlace(const char*& text, uint32_t& length, DString&, int32_t* start) {
  // The usual line: it and the two bytes after its end already lie in the block, without a NUL.
  if (m_AheadActive && m_File.IsOpen()) {
    const auto* from = reinterpret_cast<const uint8_t*>(m_Ahead.get()) + m_AheadRead;
    const uint32_t available = m_AheadUsed - m_AheadRead;
    const uint32_t end = FindLineEnd(from, 0, available, true);
    // The test for 3 comes first because available - 3 would wrap below it. The bound also rejects
    // a search that found nothing. With 5 bytes unread and the line end at 2 the line is taken
    // here; with 4 it goes to the scanning version.
    if (available >= 3 && end <= available - 3 && from[end] != 0) {
      const uint8_t first = from[end];
      const uint8_t next0 = from[end + 1];
      uint32_t consumed = 1;
      if (first == '\r' && (next0 == '\r' || next0 == '\n') && from[end + 2] == '\n') {
        consumed = 3;
      } else if ((first == '\r' && next0 == '\n') || (first == '\n' && next0 == '\r')) {
        consumed = 2;
      }
      text = reinterpret_cast<const char*>(from);
      length = end;
      if (start != nullptr) {
        *start = static_cast<int32_t>(m_AheadStart + m_AheadRead);
      }
      // Only the offset moves, so text stays valid until the block is next refilled or released.
      m_AheadRead += end + consumed;
      return true;
    }
  }
  return ReadLineInPlaceScanning(text, length, start);
}

bool CStdioFileStream::ReadLineInPlaceScanning(const char*& text, uint32_t& length, int32_t* start) {
  SLineSpan span;
  if (!FindLine(span)) {
    return false;
  }
  if (start != nullptr) {
    // As Tell answers: FindLine left the block active, the line at its read offset.
    *start = static_cast<int32_t>(m_AheadStart + m_AheadRead);
  }
  // Set after FindLine, which may have replaced the block. A line cut short at a NUL is still
  // consumed whole.
  text = m_Ahead.get() + m_AheadRead;
  length = span.TextLength;
  m_AheadRead += span.Consumed;
  return true;
}

uint32_t CStdioFileStream::GetBytesAhead() { return m_AheadActive ? m_AheadUsed - m_AheadRead : 0; }

// ---------------------------------------------------------------------------------------

CFile::CFile() = default;

// The result is lost here, so a caller that must know whether its data was written has to call
// Close itself. In a destructor the call reaches CFile's own Close, not a derived override.
CFile::~CFile() { Close(); }

bool CFile::Close() {
  if (m_Stream == nullptr) {
    return true;
  }
  bool ok = true;
  // Runs before the stream is closed, because the compressed output is made from what the stream
  // still holds.
  if ((m_Flags & (kOpenCompressed | kOpenWrite)) == (kOpenCompressed | kOpenWrite)) {
    ok = WriteCompressedOnClose(m_SecondName, m_Flags & ~kOpenCompressed, *m_Stream);
  }
  uint32_t open = g_OpenFiles.load();
  // Stops at 0, where a plain decrement would wrap to the largest value. A failed exchange reloads
  // open and tries again.
  while (open > 0 && !g_OpenFiles.compare_exchange_weak(open, open - 1)) {
  }
  CFileStream* stream = m_Stream;
  m_Stream = nullptr;
  ++m_SeekCount;
  // The stream's Close stands on the left so that it runs even when the compressed write has
  // failed.
  ok = stream->Close() && ok;
  delete stream;
  return ok;
}

// Takes ownership of stream. It must not be the one already held, since Close deletes that before
// the new one is stored.
bool CFile::Attach(CFileStream* stream, uint32_t flags) {
  Close();
  if (stream == nullptr) {
    return false;
  }
  m_Stream = stream;
  m_Flags = flags;
  ++m_SeekCount;
  uint32_t open = ++g_OpenFiles;
  uint32_t most = g_MaxOpenFiles.load();
  // With 5 open and a maximum of 3, the 5 is stored. If another thread stores 6 first, the
  // exchange fails, most becomes 6 and the loop ends.
  while (open > most && !g_MaxOpenFiles.compare_exchange_weak(most, open)) {
  }
  return true;
}

// The caller must now close and delete the stream. The compressed write that Close would do does
// not happen here.
CFileStream* CFile::Detach() {
  CFileStream* stream = m_Stream;
  m_Stream = nullptr;
  ++m_SeekCount;
  return stream;
}

uint32_t CFile::Write(const void* bytes, uint32_t count) {
  return m_Stream != nullptr ? m_Stream->Write(bytes, count) : 0;
}

void CFile::CountRead(uint32_t count) {
  if (count < kSmallRead) {
    ++m_SmallReads;
  }
}

uint32_t CFile::Read(void* bytes, uint32_t count) {
  if (m_Stream == nullptr) {
    return 0;
  }
  CountRead(count);
  return m_Stream->Read(bytes, count);
}

bool CFile::SeekRelative(int32_t offset) {
  // Counted even when the seek fails or the file is closed, so an unchanged count proves that no
  // seek was asked for.
  ++m_SeekCount;
  return m_Stream != nullptr && m_Stream->SeekRelative(offset);
}
bool CFile::Seek(uint32_t position) {
  ++m_SeekCount;
  return m_Stream != nullptr && m_Stream->Seek(position);
}
int32_t CFile::Tell() { return m_Stream != nullptr ? m_Stream->Tell() : -1; }
uint32_t CFile::GetSize() { return m_Stream != nullptr ? m_Stream->GetSize() : 0; }

uint32_t CFile::GetBytesAhead() { return m_Stream != nullptr ? m_Stream->GetBytesAhead() : 0; }

void CFile::SetSize(uint32_t size) {
  if (m_Stream != nullptr) {
    m_Stream->SetSize(size);
  }
}

bool CFile::HasDirectAccess() { return m_Stream != nullptr && m_Stream->HasDirectAccess(); }

const uint8_t* CFile::ReadDirect(uint32_t count) {
  if (m_Stream == nullptr) {
    return nullptr;
  }
  // Counts the bytes asked for, even when the stream answers null.
  m_DirectReadBytes += count;
  return m_Stream->ReadDirect(count);
}

uint8_t* CFile::TakeBuffer() { return m_Stream != nullptr ? m_Stream->TakeBuffer() : nullptr; }

// Returns the file so that calls can be chained. The byte count from Write is dropped, so code
// that must notice a short write calls Write directly.
CFile& CFile::WriteValue(const void* bytes, uint32_t size) {
  Write(bytes, size);
  return *this;
}

CFile& CFile::ReadValue(void* bytes, uint32_t size) {
  Read(bytes, size);
  return *this;
}

CFile& CFile::WriteBool(bool value) {
  uint8_t byte = value ? 1 : 0;
  return WriteValue(&byte, 1);
}
CFile& CFile::WriteChar(int8_t value) { return WriteValue(&value, 1); }
CFile& CFile::WriteUChar(uint8_t value) { return WriteValue(&value, 1); }
CFile& CFile::WriteInt(int32_t value) { return WriteValue(&value, 4); }
CFile& CFile::WriteUInt(uint32_t value) { return WriteValue(&value, 4); }
// A Long takes four bytes in the file, the same as an Int, whatever size the platform gives its
// own long.
CFile& CFile::WriteLong(int32_t value) { return WriteValue(&value, 4); }
CFile& CFile::WriteULong(uint32_t value) { return WriteValue(&value, 4); }
CFile& CFile::WriteFloat(float value) { return WriteValue(&value, 4); }
CFile& CFile::WriteDouble(double value) { return WriteValue(&value, 8); }
CFile& CFile::WriteInt64(int64_t value) { return WriteValue(&value, 8); }
CFile& CFile::WriteUInt64(uint64_t value) { return WriteValue(&value, 8); }
CFile& CFile::WriteByte(uint8_t value) { return WriteValue(&value, 1); }

// Goes through a byte because a bool may only hold 0 or 1, while a stored 2 must read as true. A
// failed read leaves value as it was.
CFile& CFile::ReadBool(bool& value) {
  uint8_t byte = 0;
  if (m_Stream != nullptr && Read(&byte, 1) == 1) {
    value = byte != 0;
  }
  return *this;
}
CFile& CFile::ReadChar(int8_t& value) { return ReadValue(&value, 1); }
CFile& CFile::ReadUChar(uint8_t& value) { return ReadValue(&value, 1); }
CFile& CFile::ReadInt(int32_t& value) { return ReadValue(&value, 4); }
CFile& CFile::ReadUInt(uint32_t& value) { return ReadValue(&value, 4); }
CFile& CFile::ReadLong(int32_t& value) { return ReadValue(&value, 4); }
CFile& CFile::ReadULong(uint32_t& value) { return ReadValue(&value, 4); }
CFile& CFile::ReadFloat(float& value) { return ReadValue(&value, 4); }
CFile& CFile::ReadDouble(double& value) { return ReadValue(&value, 8); }
CFile& CFile::ReadInt64(int64_t& value) { return ReadValue(&value, 8); }
CFile& CFile::ReadUInt64(uint64_t& value) { return ReadValue(&value, 8); }

// Null is stored as length 0, so it reads back as an empty string. "abc" takes 7 bytes: the length
// 3 in four bytes, then the letters.
void CFile::WriteCString(const char* text) {
  uint32_t length = text != nullptr ? static_cast<uint32_t>(std::strlen(text)) : 0;
  WriteUInt(length);
  Write(text, length);
}

namespace {

// Answers 0 at or past the end and when Tell fails, so the subtraction cannot wrap.
uint32_t RemainingBytes(CFile& file) {
  int32_t position = file.Tell();
  uint32_t size = file.GetSize();
  return position >= 0 && static_cast<uint32_t>(position) < size ? size - static_cast<uint32_t>(position) : 0;
}

}  // namespace

bool CFile::ReadCString(char* buffer, uint32_t bufferSize) {
  // Cleared first, so false with errno still 0 means that the file was closed.
  errno = 0;
  if (m_Stream == nullptr) {
    return false;
  }
  uint32_t length = 0;
  if (Read(&length, 4) != 4) {
    errno = ERANGE;
    return false;
  }
  // bufferSize is checked for 0 before 1 is taken from it, which would wrap. A buffer of 8 takes
  // at most 7 characters.
  if (length > RemainingBytes(*this) || bufferSize == 0 || length > bufferSize - 1) {
    errno = ERANGE;
    return false;
  }
  uint32_t got = Read(buffer, length);
  buffer[got] = 0;
  if (got != length) {
    errno = ERANGE;
    return false;
  }
  return true;
}

bool CFile::ReadCStringAlloc(char** text) {
  // The old pointer must be null or come from malloc; it is released even when the file is closed.
  std::free(*text);
  *text = nullptr;
  if (m_Stream == nullptr) {
    return false;
  }
  uint32_t length = 0;
  // The length is checked before memory is requested, so a damaged one cannot ask for gigabytes.
  if (Read(&length, 4) != 4 || length > RemainingBytes(*this)) {
    return false;
  }
  char* bytes = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
  if (bytes == nullptr) {
    return false;
  }
  if (Read(bytes, length) != length) {
    std::free(bytes);
    return false;
  }
  bytes[length] = 0;
  *text = bytes;
  return true;
}

void CFile::WriteText(const DString& text) {
  if (m_Unicode) {
    // Widening works on a copy, since the caller's string is const; each unit is then written as
    // two bytes.
    DString wide = text;
    wide.MakeWide();
    Write(wide.GetData(), wide.GetLength() * 2);
  } else {
    Write(text.GetText(), text.GetLength());
  }
}

void CFile::WriteTextC(const char* text) {
  if (text == nullptr) {
    return;
  }
  if (m_Unicode) {
    WriteText(DString(text));
  } else {
    Write(text, static_cast<uint32_t>(std::strlen(text)));
  }
}

void CFile::WriteTextStorable(const DString& text) {
  // Only wide text going into an 8-bit file needs the encoded form; otherwise WriteText stores it
  // directly.
  if (text.IsWide() && !m_Unicode) {
    WriteText(text.EncodeUnicodeHex());
  } else {
    WriteText(text);
  }
}

void CFile::WriteLineEnd() {
  // In UTF-16 text mode the line end and tabs are UTF-16 units too, so that the file stays
  // readable as UTF-16.
  uint32_t unit = m_Unicode ? 2 : 1;
  static const char kWideLineEnd[] = {'\r', 0, '\n', 0};
  // The length is given explicitly because the wide form contains zero bytes.
  Write(m_Unicode ? kWideLineEnd : "\r\n", 2 * unit);
  if (m_Indentation) {
    static const char kTabs[] = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
    static const char kWideTabs[] = {'\t', 0, '\t', 0, '\t', 0, '\t', 0, '\t', 0, '\t', 0, '\t', 0, '\t', 0};
    // Both tab strings are 16 bytes long. At depth 20 the 8-bit file gets 16 and 4 tabs, the wide
    // one 8, 8 and 4.
    uint32_t perWrite = m_Unicode ? 8 : 16;
    for (uint32_t left = m_IndentDepth; left > 0;) {
      uint32_t n = left < perWrite ? left : perWrite;
      Write(m_Unicode ? kWideTabs : kTabs, n * unit);
      left -= n;
    }
  }
  // The same counter also rises with each line read.
  ++m_LineCount;
}

void CFile::WriteLine(const DString& text) {
  WriteText(text);
  WriteLineEnd();
}

void CFile::WriteLineC(const char* text) {
  WriteTextC(text);
  WriteLineEnd();
}

void CFile::WriteLineStorable(const DString& text) {
  WriteTextStorable(text);
  WriteLineEnd();
}

// The tabs of the current line were already written at the old depth by the last line end, so the
// new level's tab is added at once.
void CFile::Indent() {
  if (m_Indentation) {
    ++m_IndentDepth;
    static const char kWideTab[] = {'\t', 0};
    Write(m_Unicode ? kWideTab : "\t", m_Unicode ? 2 : 1);
  }
}

// Meant to follow a line end directly, when the last thing written is a tab. At depth 2 it leaves
// the position behind the first tab, and the closing line overwrites the second.
void CFile::Unindent() {
  if (m_Indentation && m_IndentDepth > 0) {
    --m_IndentDepth;
    SeekRelative(m_Unicode ? -2 : -1);
  }
}

void CFile::ReadPastUtf8Mark() {
  // Cleared before anything can fail, so decoding is tried once; if it stops early, lines are read
  // from the bytes as they are.
  m_Utf8Marked = false;
  constexpr uint32_t kMark = 3;
  // A file open for writing keeps its stream; a line asked for inside the file (a position
  // found earlier) reads its bytes as they are.
  if (m_Flags & kOpenWrite) return;
  const int32_t position = Tell();
  const uint32_t size = GetSize();
  // Seek comes last, so a refusal by the earlier tests leaves the position alone.
  if (position < 0 || static_cast<uint32_t>(position) > kMark || size < kMark || !Seek(kMark)) return;
  std::string bytes(size - kMark, '\0');
  if (Read(bytes.data(), size - kMark) != size - kMark) {
    Seek(static_cast<uint32_t>(position));
    return;
  }
  const std::vector<uint32_t> codes = DecodeUtf8(bytes);
  // A single character without a Windows-1252 byte sends the whole text to UTF-16.
  bool narrow = true;
  for (uint32_t code : codes) {
    if (UnicodeToCp1252(code) < 0) {
      narrow = false;
      break;
    }
  }
  std::vector<uint8_t> text;
  if (narrow) {
    text.reserve(codes.size());
    for (uint32_t code : codes) text.push_back(static_cast<uint8_t>(UnicodeToCp1252(code)));
  } else {
    text.reserve(2 * codes.size() + 2);
    auto unit = [&](uint32_t u) {
      text.push_back(static_cast<uint8_t>(u));
      text.push_back(static_cast<uint8_t>(u >> 8));
    };
    // The mark is stored low byte first, as FF FE, so the buffer begins like a UTF-16 file.
    unit(0xFEFF);
    for (uint32_t code : codes) {
      // Codes past 16 bits become a surrogate pair. For 0x1F600 the rest is 0xF600, which gives
      // 0xD83D and 0xDE00.
      if (code >= 0x10000) {
        unit(0xD800 + ((code - 0x10000) >> 10));
        unit(0xDC00 + ((code - 0x10000) & 0x3FF));
      } else {
        unit(code);
      }
    }
  }
  // Allocated with malloc because TakeBuffer promises its caller memory of that kind. Empty text
  // still gets one byte, so null can only mean failure.
  void* buffer = std::malloc(text.empty() ? 1 : text.size());
  if (buffer == nullptr) {
    Seek(static_cast<uint32_t>(position));
    return;
  }
  if (!text.empty()) std::memcpy(buffer, text.data(), text.size());
  CFileStream* read = m_Stream;
  m_Stream = new CMemoryFile(buffer, static_cast<uint32_t>(text.size()), true);
  // Positions noted earlier refer to the undecoded bytes, so the swap counts as a seek.
  ++m_SeekCount;
  read->Close();
  delete read;
  m_Unicode = !narrow;
}

bool CFile::ReadLine(DString& line) {
  if (m_Stream == nullptr) {
    return false;
  }
  // Settled before m_Unicode is looked at, because decoding may set that flag and replace the
  // stream.
  if (m_Utf8Marked) {
    ReadPastUtf8Mark();
  }
  if (m_Unicode) {
    if (!m_Stream->ReadLineWide(line)) {
      return false;
    }
    ++m_LineCount;
    // Callers get a wide string only when the line has characters that need one.
    if (line.FitsInNarrow()) {
      line.MakeNarrow();
    }
    return true;
  }
  if (!m_Stream->ReadLine(line)) {
    return false;
  }
  ++m_LineCount;
  return true;
}

// Skipped blank lines still count in m_LineCount.
bool CFile::ReadNonBlankLine(DString& line) {
  while (ReadLine(line)) {
    if (!line.IsBlank()) {
      return true;
    }
  }
  return false;
}

bool CFile::ReadLineInPlace(const char*& text, uint32_t& length) {
  return ReadLineInPlaceSlowly(text, length, nullptr);
}

// False can mean the end of the data or a UTF-16 file; IsUnicode tells the two apart.
bool CFile::ReadLineInPlaceSlowly(const char*& text, uint32_t& length, int32_t* lineStart) {
  if (m_Utf8Marked) {
    ReadPastUtf8Mark();
  }
  if (m_Stream == nullptr || m_Unicode) {
    return false;
  }
  if (!m_Stream->ReadLineInPlace(text, length, m_LineSpare, lineStart)) {
    return false;
  }
  ++m_LineCount;
  return true;
}

bool CFile::ReadLineC(char* buffer, uint32_t size) {
  static DString* shared = new DString;
  if (!ReadLine(*shared)) {
    return false;
  }
  uint32_t length = shared->GetLength();
  // A line that does not fit is already consumed, so the next call returns the one after it. A
  // size of 10 takes 9 characters.
  if (buffer == nullptr || length + 1 > size) {
    return false;
  }
  std::memcpy(buffer, shared->GetText(), length);
  buffer[length] = 0;
  return true;
}

// An empty file reports 0 and 1 only. For 1200000 bytes the chunks are 524288, 524288 and 151424,
// reported as 0, about 0.44 and 0.87 before each, then 1.
bool CFile::CopyTo(CFile& target, CopyProgressCallback progress) {
  if (m_Stream == nullptr || !target.IsOpen() || !Seek(0) || !target.Seek(0)) {
    return false;
  }
  uint32_t size = GetSize();
  if (progress != nullptr) {
    progress(0.0f);
  }
  bool ok = true;
  if (size > 0) {
    uint32_t chunkSize = size < kCopyChunk ? size : kCopyChunk;
    HeapBytes chunk = AllocateBytes(chunkSize);
    if (!chunk) {
      return false;
    }
    for (uint32_t done = 0; done < size;) {
      if (progress != nullptr) {
        progress(static_cast<float>(done) / static_cast<float>(size));
      }
      uint32_t want = size - done < chunkSize ? size - done : chunkSize;
      // The stream is read directly here, bypassing Read, so the small-read tally is kept by hand.
      CountRead(want);
      uint32_t got = m_Stream->Read(chunk.get(), want);
      if (got != want || target.Write(chunk.get(), got) != got) {
        ok = false;
        break;
      }
      done += got;
    }
  }
  if (ok && progress != nullptr) {
    progress(1.0f);
  }
  return ok;
}

// The sizes are compared before any data is read. Neither file gets its former position back.
bool CFile::ContentsEqual(CFile& other) {
  uint32_t size = GetSize();
  if (m_Stream == nullptr || !other.IsOpen() || size != other.GetSize() || !Seek(0) || !other.Seek(0)) {
    return false;
  }
  if (size == 0) {
    return true;
  }
  uint32_t chunkSize = size < kCompareChunk ? size : kCompareChunk;
  HeapBytes mine = AllocateBytes(chunkSize);
  HeapBytes theirs = AllocateBytes(chunkSize);
  if (!mine || !theirs) {
    return false;
  }
  for (uint32_t done = 0; done < size;) {
    uint32_t want = size - done < chunkSize ? size - done : chunkSize;
    if (Read(mine.get(), want) != want || other.Read(theirs.get(), want) != want ||
        std::memcmp(mine.get(), theirs.get(), want) != 0) {
      return false;
    }
    done += want;
  }
  return true;
}

// Works from front to back, which is right only for a lower target: each write covers bytes that
// were already read. Moving 200 bytes from 100 to 40 writes 40 to 239 after the whole source is in
// memory. The file keeps its size, so a caller closing a gap trims the end itself.
bool CFile::MoveDown(uint32_t to, uint32_t from, uint32_t count) {
  if (m_Stream == nullptr || to > from) {
    return false;
  }
  if (to == from || count == 0) {
    return true;
  }
  uint32_t chunkSize = count < kCompareChunk ? count : kCompareChunk;
  HeapBytes chunk = AllocateBytes(chunkSize);
  if (!chunk) {
    return false;
  }
  for (uint32_t done = 0; done < count;) {
    uint32_t want = count - done < chunkSize ? count - done : chunkSize;
    if (!Seek(from + done) || Read(chunk.get(), want) != want || !Seek(to + done) ||
        Write(chunk.get(), want) != want) {
      return false;
    }
    done += want;
  }
  return true;
}
