/*
 * Packs values into one growing buffer and reads them back with mirrored code, so each read must
 * use the same kind, bounds and order as its write. BeginMessage writes a handler reference, the
 * caller writes the body, and ReadAndDispatchMessage turns the reference back into a handler whose
 * Read takes the body. Handler and list references share one scheme, with a table for each
 * direction recording what has already been sent or received. Handlers are added before the first
 * message, because the count of their list is sent once and then kept until the tables are
 * cleared.
 */
#include "object/MessageStream.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/FatalError.h"
#include "core/File.h"
#include "core/FileOpen.h"
#include "object/ObjectText.h"

namespace {

// A sender can claim any count; more items than this in one list is a broken stream.
constexpr uint32_t kMaxListCount = 50000;

// The vector is built on first use, so static handlers in any source file can register during
// start-up whatever order they are constructed in. It is complete before the first static handler
// is, and so is destroyed after it.
std::vector<CMessageHandlerRegistration*>& HandlerRegistry() {
  static std::vector<CMessageHandlerRegistration*> s_Registry;
  return s_Registry;
}

// Sets the lowest n bits, so 3 gives 7. A shift by 32 is undefined for a 32-bit value, hence the
// separate case.
uint32_t LowMask(uint32_t n) { return n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1; }

// Tells a plausible handler name from stray bytes: at least two characters, all printable ASCII.
// ReportListError picks its message by this.
bool IsPrintableName(const char* name) {
  size_t length = std::strlen(name);
  if (length < 2) return false;
  for (size_t i = 0; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < ' ' || c > '~') return false;
  }
  return true;
}

}  // namespace

uint32_t CountBits(uint32_t value) {
  uint32_t n = 0;
  while (value) {
    ++n;
    value >>= 1;
  }
  return n;
}

// Keeps the pointer and not a copy, so the name must live as long as the handler. Null becomes ""
// because AddHandlers compares names with strcmp.
CMessageHandlerRegistration::CMessageHandlerRegistration(const char* name, uint32_t mask)
    : m_pName(name ? name : ""), m_Mask(mask) {
  HandlerRegistry().push_back(this);
}

// Leaves the registry only. A stream that took this handler still holds its pointer, so the
// handler must outlive that stream.
CMessageHandlerRegistration::~CMessageHandlerRegistration() {
  auto& registry = HandlerRegistry();
  auto it = std::find(registry.begin(), registry.end(), this);
  if (it != registry.end()) registry.erase(it);
}

void CMessageHandlerRegistration::OnAddedToStream(CMessageStream&) {}

CFunctionMessageHandler::CFunctionMessageHandler(const char* name, uint32_t mask, ReadFunction read,
                                                 AddedFunction added)
    : CMessageHandlerRegistration(name, mask), m_pRead(read), m_pAdded(added) {}

void CFunctionMessageHandler::Read(CMessageStream& stream) {
  if (m_pRead) m_pRead(stream);
}

void CFunctionMessageHandler::OnAddedToStream(CMessageStream& stream) {
  if (m_pAdded) m_pAdded(stream);
}

CListReferenceTable::CListReferenceTable()
    : m_ItemAddedType(RegisterMessageType("CItemAddedToVirtualArrayMessage")) {}

bool CListReferenceTable::HandleMessage(CMessage& message) {
  if (m_bFollowsListChanges && message.GetType() == m_ItemAddedType) Clear();
  return false;
}

void CListReferenceTable::Clear() { m_Lists.clear(); }

// Grows the table on demand, and ids below 0 use slot 0. The reference is good only until a later
// call grows the vector.
CListReferenceTable::ListEntry& CListReferenceTable::GetEntry(int32_t listId) {
  uint32_t slot = listId < 0 ? 0 : static_cast<uint32_t>(listId);
  if (slot >= m_Lists.size()) m_Lists.resize(slot + 1);
  return m_Lists[slot];
}

const char* CMessageStream::CHandlerList::GetItemNameText(int32_t index) const {
  CMessageHandlerRegistration* handler =
      index < 0 ? nullptr : m_Stream.GetHandlerAt(static_cast<uint32_t>(index));
  return handler ? handler->GetName() : nullptr;
}

DString CMessageStream::CHandlerList::GetItemName(int32_t index) const {
  return DString(GetItemNameText(index));
}

int32_t CMessageStream::CHandlerList::GetCount() const {
  return static_cast<int32_t>(m_Stream.GetHandlerCount());
}

CMessageStream::CMessageStream() : m_HandlerList(*this) {}

// The buffer comes from realloc and so goes back through free. The handlers are not owned and are
// left alone.
CMessageStream::~CMessageStream() {
  delete m_pReadTable;
  delete m_pWriteTable;
  std::free(m_pBuffer);
}

// Returns the start of n new bytes, which the caller must fill. The pointer holds until the next
// call, which may move the buffer. Capacity at least doubles when it grows: with 100 bytes of room
// and 90 used, asking for 20 gives 200.
uint8_t* CMessageStream::Reserve(uint32_t n) {
  // The sum is taken in 64 bits because a 32-bit one could wrap and pass the limit check.
  uint64_t needed = static_cast<uint64_t>(m_Size) + n;
  if (needed > 0xFFFFFFFFu) {
    ExitWithFatalDataError("Fatal Error", "A message stream grew beyond 4 GB.");
  }
  if (needed > m_Capacity) {
    uint64_t capacity = std::max<uint64_t>(needed, static_cast<uint64_t>(m_Capacity) * 2);
    capacity = std::min<uint64_t>(capacity, 0xFFFFFFFFu);
    auto* buffer = static_cast<uint8_t*>(std::realloc(m_pBuffer, static_cast<size_t>(capacity)));
    if (!buffer) {
      ExitWithFatalDataError("Fatal Error", "Out of memory while writing a message stream.");
    }
    m_pBuffer = buffer;
    m_Capacity = static_cast<uint32_t>(capacity);
  }
  // Gives up the free bits of the last byte; they stay zero and the reader skips them in the same
  // way.
  m_WriteBits = 0;
  uint8_t* at = m_pBuffer + m_Size;
  m_Size += n;
  return at;
}

// Fills the last byte first, then whole bytes, then starts a partial one. Writing 5 in 3 bits
// makes byte 5 with 5 bits free; writing 45 in 6 bits then puts its low 5 bits (13) above them,
// giving 5 + 104 = 109, and the last bit starts a new byte holding 1.
void CMessageStream::WriteBits(uint32_t value, uint32_t n) {
  if (n > 32) n = 32;
  uint64_t bits = value & LowMask(n);
  if (n > 0 && m_WriteBits > 0) {
    uint32_t take = std::min(n, m_WriteBits);
    // OR is enough because the free bits of a partial byte are still zero.
    m_pBuffer[m_Size - 1] |= static_cast<uint8_t>((bits & LowMask(take)) << (8 - m_WriteBits));
    bits >>= take;
    n -= take;
    m_WriteBits -= take;
  }
  while (n >= 8) {
    *Reserve(1) = static_cast<uint8_t>(bits);
    bits >>= 8;
    n -= 8;
  }
  if (n > 0) {
    *Reserve(1) = static_cast<uint8_t>(bits);
    // This has to follow Reserve, which sets the free-bit count to 0.
    m_WriteBits = 8 - n;
  }
}

void CMessageStream::WriteBit(bool flag) { WriteBits(flag ? 1 : 0, 1); }

void CMessageStream::WriteByte(uint8_t value) { *Reserve(1) = value; }

void CMessageStream::WriteU16(uint16_t value) {
  uint8_t* at = Reserve(2);
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

// Shifting out single bytes fixes the order as little-endian whatever the processor's own order
// is.
void CMessageStream::WriteU32(uint32_t value) {
  uint8_t* at = Reserve(4);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

void CMessageStream::WriteU64(uint64_t value) {
  WriteU32(static_cast<uint32_t>(value));
  WriteU32(static_cast<uint32_t>(value >> 32));
}

void CMessageStream::WriteDouble(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  WriteU64(bits);
}

void CMessageStream::WriteBytes(const void* data, uint32_t n) {
  if (!data || n == 0) return;
  std::memcpy(Reserve(n), data, n);
}

void CMessageStream::WriteText(const char* text) {
  if (!text) text = "";
  uint32_t length = static_cast<uint32_t>(std::strlen(text));
  // The terminator is copied too, since ReadText finds the end of the text by it.
  std::memcpy(Reserve(length + 1), text, length + 1);
}

void CMessageStream::WriteString(const DString& text) {
  if (!text.IsWide()) {
    WriteText(text.GetText());
    return;
  }
  const char16_t* units = text.GetData();
  uint32_t length = text.GetLength();
  // Stored low byte first, this mark becomes FF FE, by which ReadString tells a wide text from a
  // narrow one.
  WriteU16(0xFEFF);
  for (uint32_t i = 0; i < length; ++i) WriteU16(units[i]);
  WriteU16(0);
}

// Writes the distance from the lower bound in as few bits as the range allows. A value outside the
// range is sent as the nearest bound. The bounds are not sent, so the reader must pass the same
// two; equal bounds cost no bits.
void CMessageStream::WriteRange(int32_t value, int32_t lo, int32_t hi) {
  if (lo == hi && value == lo) return;
  if (hi < lo) std::swap(lo, hi);
  value = std::clamp(value, lo, hi);
  // The differences are taken in 64 bits because the full int32_t range would overflow a signed
  // 32-bit subtraction.
  uint32_t d = static_cast<uint32_t>(static_cast<int64_t>(value) - lo);
  uint32_t r = static_cast<uint32_t>(static_cast<int64_t>(hi) - lo);
  uint32_t n = CountBits(r);
  if (r == LowMask(n)) {
    WriteBits(d, n);
    return;
  }
  // When the range does not fill its n bits, the low n - 1 bits go first and a last bit only where
  // two values share them. For 0 to 4, m is 4: 1, 2 and 3 take two bits, while 0 and 4 both send
  // 00 and need a third bit to tell them apart.
  uint32_t m = 1u << (n - 1);
  WriteBits(d & (m - 1), n - 1);
  if (d >= r + 1 - m && d <= m - 1) return;
  WriteBit(d >= m);
}

// The result lies within the bounds even for damaged or exhausted data, because the extra bit is
// read only when adding m stays within the range. ReadListItemReference relies on this to index
// its table.
int32_t CMessageStream::ReadRange(int32_t lo, int32_t hi) {
  if (lo == hi) return lo;
  if (hi < lo) std::swap(lo, hi);
  uint32_t r = static_cast<uint32_t>(static_cast<int64_t>(hi) - lo);
  uint32_t n = CountBits(r);
  uint32_t v;
  if (r == LowMask(n)) {
    v = ReadBits(n);
  } else {
    uint32_t m = 1u << (n - 1);
    v = ReadBits(n - 1);
    if (!(v >= r + 1 - m && v <= m - 1) && ReadBit()) v += m;
  }
  return static_cast<int32_t>(static_cast<int64_t>(lo) + v);
}

// The read position already stands past a partly read byte, so leftover bits come from the byte
// before it. The position advances past the end of the data too, and Remaining then answers 0.
uint32_t CMessageStream::ReadBits(uint32_t n) {
  if (n > 32) n = 32;
  uint64_t result = 0;
  uint32_t shift = 0;
  if (n > 0 && m_ReadBits > 0) {
    uint32_t take = std::min(n, m_ReadBits);
    uint32_t byte = ByteAt(m_ReadPosition - 1);
    result = (byte >> (8 - m_ReadBits)) & LowMask(take);
    shift = take;
    n -= take;
    m_ReadBits -= take;
  }
  while (n >= 8) {
    result |= static_cast<uint64_t>(ByteAt(m_ReadPosition)) << shift;
    ++m_ReadPosition;
    shift += 8;
    n -= 8;
  }
  if (n > 0) {
    result |= static_cast<uint64_t>(ByteAt(m_ReadPosition) & LowMask(n)) << shift;
    ++m_ReadPosition;
    m_ReadBits = 8 - n;
  }
  return static_cast<uint32_t>(result);
}

// Succeeds even past the end, where the filler byte supplies the bit; a flag starting a byte there
// reads as true.
bool CMessageStream::ReadBit(bool& out) {
  out = ReadBits(1) != 0;
  return true;
}

// Checks the length before touching any state, so a failed read leaves both the position and the
// leftover bits as they were.
bool CMessageStream::ReadBytes(void* out, uint32_t n) {
  if (Remaining() < n) return false;
  m_ReadBits = 0;
  if (n > 0) std::memcpy(out, m_pBuffer + m_ReadPosition, n);
  m_ReadPosition += n;
  return true;
}

bool CMessageStream::ReadByte(uint8_t& out) { return ReadBytes(&out, 1); }

bool CMessageStream::ReadU16(uint16_t& out) {
  uint8_t bytes[2];
  if (!ReadBytes(bytes, 2)) return false;
  out = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
  return true;
}

bool CMessageStream::ReadU32(uint32_t& out) {
  uint8_t bytes[4];
  if (!ReadBytes(bytes, 4)) return false;
  out = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
        (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
  return true;
}

bool CMessageStream::ReadU64(uint64_t& out) {
  // Checking all eight bytes first keeps a short stream from losing the low half before the high
  // half fails.
  if (!CanRead(8)) return false;
  uint32_t low = 0, high = 0;
  ReadU32(low);
  ReadU32(high);
  out = (static_cast<uint64_t>(high) << 32) | low;
  return true;
}

bool CMessageStream::ReadDouble(double& out) {
  uint64_t bits;
  if (!ReadU64(bits)) return false;
  std::memcpy(&out, &bits, sizeof out);
  return true;
}

const char* CMessageStream::ReadText() {
  uint32_t remaining = Remaining();
  if (remaining == 0) return "";
  const uint8_t* start = m_pBuffer + m_ReadPosition;
  if (start[0] != 0 && remaining >= 2 && start[0] == 0xFF && start[1] == 0xFE) {
    ExitWithFatalDataError("Programming BUG",
                           "Error 368:  A UNICODE string was found where the code was expecting an ASCII "
                           "string. This is a bug in ht e programming.");
  }
  // The search stops at the end of the data, so a missing terminator cannot lead it beyond the
  // buffer.
  const void* end = std::memchr(start, 0, remaining);
  if (!end) return "";
  m_ReadBits = 0;
  m_ReadPosition += static_cast<uint32_t>(static_cast<const uint8_t*>(end) - start) + 1;
  return reinterpret_cast<const char*>(start);
}

bool CMessageStream::ReadString(DString& out) {
  uint32_t remaining = Remaining();
  const uint8_t* start = m_pBuffer + m_ReadPosition;
  if (remaining >= 2 && start[0] == 0xFF && start[1] == 0xFE) {
    uint32_t units = 0;
    bool terminated = false;
    // Counts units up to the zero unit before allocating. A wide "Hi" takes 8 bytes: the mark, two
    // units and the terminator, so units is 2 and the position moves by 2 + 4 + 2.
    for (uint32_t at = 2; at + 1 < remaining; at += 2, ++units) {
      if (start[at] == 0 && start[at + 1] == 0) {
        terminated = true;
        break;
      }
    }
    if (!terminated) return false;
    std::vector<char16_t> wide(units + 1, 0);
    for (uint32_t i = 0; i < units; ++i) {
      wide[i] = static_cast<char16_t>(start[2 + 2 * i] | (start[3 + 2 * i] << 8));
    }
    out = DString(wide.data(), units);
    m_ReadBits = 0;
    m_ReadPosition += 2 + 2 * units + 2;
    return true;
  }
  out = DString(ReadText());
  return true;
}

void CMessageStream::WritePoint(float x, float y, int32_t lo, int32_t hi, int32_t yLo, int32_t yHi) {
  if (yLo == 0 && yHi == 0) {
    yLo = lo;
    yHi = hi;
  }
  WriteRange(static_cast<int32_t>(std::lround(x)), lo, hi);
  WriteRange(static_cast<int32_t>(std::lround(y)), yLo, yHi);
}

void CMessageStream::ReadPoint(float& x, float& y, int32_t lo, int32_t hi, int32_t yLo, int32_t yHi) {
  if (yLo == 0 && yHi == 0) {
    yLo = lo;
    yHi = hi;
  }
  x = static_cast<float>(ReadRange(lo, hi));
  y = static_cast<float>(ReadRange(yLo, yHi));
}

// A file that cannot be opened is sent as length 0, just like an empty one, and ReadFile answers
// true to that without creating a file.
void CMessageStream::WriteFile(const char* fileName, uint32_t openFlags) {
  CFile file;
  if (!CFile_Open(file, fileName, openFlags | kOpenRead)) {
    WriteU32(0);
    return;
  }
  uint32_t length = file.GetSize();
  file.Seek(0);
  WriteU32(length);
  uint8_t* at = Reserve(length);
  uint32_t got = length ? file.Read(at, length) : 0;
  // The length is already written, so a short read is padded with zeros to keep the following
  // values in place.
  if (got < length) std::memset(at + got, 0, length - got);
}

bool CMessageStream::ReadFile(const char* fileName, uint32_t openFlags) {
  uint32_t length = 0;
  if (!ReadU32(length)) return false;
  if (length == 0) return true;
  if (Remaining() < length) {
    // A length beyond the data is a broken stream: write nothing and leave the bytes.
    m_ReadPosition -= 4;
    return false;
  }
  const uint8_t* data = m_pBuffer + m_ReadPosition;
  // The position moves past the contents before the file is opened, so a failure on disk still
  // leaves the stream at the next value.
  m_ReadPosition += length;
  CFile file;
  if (!CFile_Open(file, fileName, openFlags | kOpenCreate | kOpenWrite)) return false;
  bool complete = file.Write(data, length) == length;
  return file.Close() && complete;
}

void CMessageStream::ReportListError(VirtualArray& list, const char* name) {
  const char* dispatching = m_pDispatching ? m_pDispatching->GetName() : "(NULL)";
  // An unknown handler is a fatal protocol error, while for another list the lookup is repeated
  // through the list's own FindOrReport.
  if (&list == &m_HandlerList) {
    bool printable = IsPrintableName(name);
    DString text("Encountered fatal error while trying to process a message from a networked computer.  ");
    if (printable) {
      text += "A message of type \"";
      text += name;
      text +=
          "\" was received but no handler for such a message could be found.  "
          "This usually means you do not have the same version of the game as the other networked "
          "computer.  But this could also mean there is an error in the \"";
      text += dispatching;
      text += "\" message handler code.";
    } else {
      text += "Received an improperly formatted message of type \"";
      text += dispatching;
      text +=
          "\"  This usually means there is a bug in the code that generates and/or handles message of "
          "that type.";
    }
    text += "\r\n\r\nThis error could also be caused by a disruption in the network link.";
    ExitWithFatalDataError(
        printable ? "Missing network message handler" : "Improperly formatted network message",
        text.GetText());
  }
  // While the list reports, LastFileOpened names the message being dispatched as the source; the
  // old value is put back afterwards.
  DString previous = LastFileOpened;
  LastFileOpened = DString("Networked Computer ");
  LastFileOpened += dispatching;
  list.FindOrReport(name, -1);
  LastFileOpened = previous;
}

// Sends the count on the first use of a list, the index if there is a choice, and the name on the
// first use of an item. For item 2 of 5, the first reference takes four count bytes, two index
// bits and the name on a fresh byte; the next takes just the two bits.
void CMessageStream::WriteListItemReference(int32_t index, VirtualArray& list) {
  if (!m_pWriteTable) m_pWriteTable = NewTable();
  CListReferenceTable::ListEntry& entry = m_pWriteTable->GetEntry(list.GetId());
  if (!entry.m_bCountKnown) {
    int32_t count = list.GetCount();
    // The count is kept from the first use, since both sides derive the width of the index from
    // it.
    entry.m_Count = count < 0 ? 0 : static_cast<uint32_t>(count);
    entry.m_bCountKnown = true;
    entry.m_Indices.assign(entry.m_Count, 0);
    WriteU32(entry.m_Count);
    m_bListDependent = true;
  }
  if (entry.m_Count > 1) WriteRange(index, 0, static_cast<int32_t>(entry.m_Count - 1));
  // Clamped just as WriteRange clamps, so the name that is sent and marked belongs to the index
  // the reader sees.
  uint32_t slot =
      entry.m_Count > 1 ? static_cast<uint32_t>(std::clamp<int32_t>(index, 0, entry.m_Count - 1)) : 0;
  if (slot >= entry.m_Indices.size()) entry.m_Indices.resize(slot + 1, 0);
  if (!entry.m_Indices[slot]) {
    WriteText(list.GetItemNameText(slot));
    entry.m_Indices[slot] = 1;
    m_bListDependent = true;
  }
}

// Maps the sender's index to a local one by name. If the sender's item 2 is item 7 here, the first
// reference finds 7 by name, and later ones take it from the table without reading a name.
int32_t CMessageStream::ReadListItemReference(VirtualArray& list) {
  if (!m_pReadTable) m_pReadTable = NewTable();
  CListReferenceTable::ListEntry& entry = m_pReadTable->GetEntry(list.GetId());
  if (!entry.m_bCountKnown) {
    uint32_t count = 0;
    ReadU32(count);
    // The limit is checked before the count sizes the table, so a damaged count cannot cause a
    // huge allocation.
    if (count > kMaxListCount) {
      ReportListError(list, "");
      return -1;
    }
    entry.m_Count = count;
    entry.m_bCountKnown = true;
    // There is at least one slot, because a list of one or no items sends no index and uses slot
    // 0.
    entry.m_Indices.assign(count ? count : 1, -1);
  }
  uint32_t sent =
      entry.m_Count > 1 ? static_cast<uint32_t>(ReadRange(0, static_cast<int32_t>(entry.m_Count - 1))) : 0;
  if (entry.m_Indices[sent] < 0) {
    const char* name = ReadText();
    int32_t local = list.Find(name, -1);
    if (local < 0) {
      ReportListError(list, name);
      return -1;
    }
    entry.m_Indices[sent] = local;
  }
  return entry.m_Indices[sent];
}

// Starts the message on a fresh byte, matching the bits dropped in ReadAndDispatchMessage. A
// handler not in this stream writes nothing, and the caller is not told, so it must have been
// added first.
void CMessageStream::BeginMessage(CMessageHandlerRegistration* handler, uint32_t mode) {
  if (mode == 0 || mode == 1 || mode == 4) m_bListDependent = true;
  auto it = std::find(m_Handlers.begin(), m_Handlers.end(), handler);
  if (it == m_Handlers.end()) return;
  m_WriteBits = 0;
  WriteListItemReference(static_cast<int32_t>(it - m_Handlers.begin()), m_HandlerList);
}

bool CMessageStream::ReadAndDispatchMessage() {
  m_ReadBits = 0;
  if (!CanRead(1)) return false;
  const uint32_t start = m_ReadPosition;
  int32_t index = ReadListItemReference(m_HandlerList);
  CMessageHandlerRegistration* handler = index < 0 ? nullptr : GetHandlerAt(static_cast<uint32_t>(index));
  if (!handler) return false;
  // The outer handler is put back after Read, so a handler that dispatches another message still
  // has its own name in later error reports.
  CMessageHandlerRegistration* previous = m_pDispatching;
  m_pDispatching = handler;
  handler->Read(*this);
  m_pDispatching = previous;
  // A message that took no byte (a one-handler list sends no index, and the body found too
  // few bytes to read) would be read again from the same bytes for ever: the rest is no
  // message.
  return m_ReadPosition != start;
}

// Empties the stream but keeps the buffer and both list tables, so later messages still leave out
// counts and names already sent.
void CMessageStream::Clear() {
  m_ConsumedTotal += m_ReadPosition;
  m_Size = 0;
  m_WriteBits = 0;
  m_ReadPosition = 0;
  m_ReadBits = 0;
  m_bListDependent = false;
}

// The read table stays as it is. Bytes that carry a count or a name decode correctly again only
// with the table as it was when they were first read.
void CMessageStream::RewindRead() {
  m_ReadPosition = 0;
  m_ReadBits = 0;
}

// The stream at the other end must reset at the same point, or one side sends counts and names the
// other does not expect.
void CMessageStream::ResetListTables() {
  if (m_pReadTable) {
    m_pReadTable->Clear();
  } else {
    m_pReadTable = NewTable();
  }
  if (m_pWriteTable) {
    m_pWriteTable->Clear();
  } else {
    m_pWriteTable = NewTable();
  }
}

CListReferenceTable* CMessageStream::NewTable() const {
  auto* table = new CListReferenceTable;
  table->SetFollowsListChanges(m_bTablesFollowChanges);
  return table;
}

void CMessageStream::SetListTablesFollowChanges(bool follows) {
  m_bTablesFollowChanges = follows;
  if (m_pReadTable) m_pReadTable->SetFollowsListChanges(follows);
  if (m_pWriteTable) m_pWriteTable->SetFollowsListChanges(follows);
}

// Takes the registered handlers that have every bit of the mask. Sorting by name makes the order
// independent of start-up order, so programs with the same handlers and the same calls agree on
// indices.
void CMessageStream::AddHandlers(uint32_t mask) {
  auto& registry = HandlerRegistry();
  std::stable_sort(registry.begin(), registry.end(),
                   [](const CMessageHandlerRegistration* a, const CMessageHandlerRegistration* b) {
                     return std::strcmp(a->GetName(), b->GetName()) < 0;
                   });
  for (CMessageHandlerRegistration* handler : registry) {
    if ((handler->GetMask() & mask) != mask) continue;
    // Handlers already present are skipped and new ones go at the end, so a further call leaves
    // existing indices unchanged.
    if (std::find(m_Handlers.begin(), m_Handlers.end(), handler) != m_Handlers.end()) continue;
    m_Handlers.push_back(handler);
    // Based on the highest index: five handlers have 4 as the highest, which needs 3 bits.
    m_BitsPerHandlerIndex = CountBits(static_cast<uint32_t>(m_Handlers.size() - 1));
    // The callback must not create or destroy handlers, because this loop is walking the shared
    // registry.
    handler->OnAddedToStream(*this);
  }
}
