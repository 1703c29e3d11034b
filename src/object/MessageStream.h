// The message stream: a growable buffer written bit by bit and byte by byte and read back in
// the same order. Bits pack from the lowest free bit of the last byte upward; every byte-level
// value starts on a fresh byte, little-endian. Messages start with the type of a named handler,
// sent as a reference into the stream's handler list. References to items of named lists send
// the list's count once and each item's name once per stream, so the receiver can map the
// sender's indices onto its own list.
//
// Bit reads past the end never fail (missing bytes read as 0xCF); byte-level reads past the
// end answer false and change nothing. Counts and lengths taken from a stream are checked
// against the bytes that remain before anything is allocated.
#pragma once

#include <cstdint>
#include <vector>

#include "core/DString.h"
#include "core/Message.h"
#include "object/NamedList.h"

class CMessageStream;

// Base of the named message handlers. Constructing one enters it in the program-wide
// registry, so handlers are static objects registered at start-up.
class CMessageHandlerRegistration {
 public:
  CMessageHandlerRegistration(const char* name, uint32_t mask);
  virtual ~CMessageHandlerRegistration();
  CMessageHandlerRegistration(const CMessageHandlerRegistration&) = delete;
  CMessageHandlerRegistration& operator=(const CMessageHandlerRegistration&) = delete;

  virtual uint32_t GetQuery() { return 0; }
  // Reads the message body.
  virtual void Read(CMessageStream& stream) = 0;
  virtual void OnAddedToStream(CMessageStream& stream);

  const char* GetName() const { return m_pName; }
  uint32_t GetMask() const { return m_Mask; }

 private:
  const char* m_pName;
  uint32_t m_Mask;
};

// A handler built from a read function and an optional added-to-stream function.
class CFunctionMessageHandler : public CMessageHandlerRegistration {
 public:
  using ReadFunction = void (*)(CMessageStream& stream);
  using AddedFunction = void (*)(CMessageStream& stream);

  CFunctionMessageHandler(const char* name, uint32_t mask, ReadFunction read, AddedFunction added = nullptr);

  void Read(CMessageStream& stream) override;
  void OnAddedToStream(CMessageStream& stream) override;

 private:
  ReadFunction m_pRead;
  AddedFunction m_pAdded;
};

// Per list id: the count sent or received, and which indices have had their names sent (when
// writing) or what local index a sent index maps to (when reading). Forgets everything when an
// item is added to any resource list, since that may shift indices.
class CListReferenceTable : public CMessageHandler {
 public:
  CListReferenceTable();

  bool HandleMessage(CMessage& message) override;
  void Clear();
  // A table that keeps its entries over list changes; whoever owns it resets it in step
  // with the stream's other side.
  void SetFollowsListChanges(bool follows) { m_bFollowsListChanges = follows; }
  void CopyFrom(const CListReferenceTable& other) { m_Lists = other.m_Lists; }

  struct ListEntry {
    bool m_bCountKnown = false;
    uint32_t m_Count = 0;
    std::vector<int32_t> m_Indices;  // writing: 1 when the name was sent; reading: local index or -1
  };
  ListEntry& GetEntry(int32_t listId);

 private:
  std::vector<ListEntry> m_Lists;  // indexed by list id
  uint32_t m_ItemAddedType;
  bool m_bFollowsListChanges = true;
};

class CMessageStream {
 public:
  CMessageStream();
  ~CMessageStream();
  CMessageStream(const CMessageStream&) = delete;
  CMessageStream& operator=(const CMessageStream&) = delete;

  // Writing.
  void WriteBits(uint32_t value, uint32_t n);  // n of 0 to 32, least significant bit first
  void WriteBit(bool flag);
  void WriteByte(uint8_t value);
  void WriteU16(uint16_t value);
  void WriteU32(uint32_t value);
  void WriteU64(uint64_t value);
  void WriteDouble(double value);
  void WriteBytes(const void* data, uint32_t n);
  void WriteText(const char* text);
  void WriteString(const DString& text);
  void WriteRange(int32_t value, int32_t lo, int32_t hi);
  void WriteListItemReference(int32_t index, VirtualArray& list);
  void BeginMessage(CMessageHandlerRegistration* handler, uint32_t mode);
  // y is coded in x's range when both of its bounds are 0.
  void WritePoint(float x, float y, int32_t lo, int32_t hi, int32_t yLo, int32_t yHi);
  void WriteFile(const char* fileName, uint32_t openFlags);

  // Reading.
  uint32_t ReadBits(uint32_t n);
  bool ReadBit(bool& out);
  bool ReadBit() {
    bool bit = false;
    ReadBit(bit);
    return bit;
  }
  bool ReadByte(uint8_t& out);
  bool ReadU16(uint16_t& out);
  bool ReadU32(uint32_t& out);
  bool ReadU64(uint64_t& out);
  bool ReadDouble(double& out);
  bool ReadBytes(void* out, uint32_t n);
  // The text lies in the stream's buffer and stays valid until the next write. A text without
  // its terminator in the remaining bytes reads as "" and consumes nothing.
  const char* ReadText();
  bool ReadString(DString& out);
  int32_t ReadRange(int32_t lo, int32_t hi);
  int32_t ReadListItemReference(VirtualArray& list);
  // False, without a report, when no byte remains to start a message, and after a message
  // that consumed no byte (so that a loop over the messages ends).
  bool ReadAndDispatchMessage();
  void ReadPoint(float& x, float& y, int32_t lo, int32_t hi, int32_t yLo, int32_t yHi);
  bool ReadFile(const char* fileName, uint32_t openFlags);

  // State.
  void Clear();
  void RewindRead();
  bool CanRead(uint32_t n) const { return Remaining() >= n; }
  const uint8_t* GetData() const { return m_pBuffer; }
  uint32_t GetSize() const { return m_Size; }
  uint32_t GetReadPosition() const { return m_ReadPosition; }
  uint32_t GetReadBitState() const { return m_ReadBits; }
  // Resumes reading at a place read before; the caller restores the read table to match.
  void SetReadPosition(uint32_t position, uint32_t bits) {
    m_ReadPosition = position;
    m_ReadBits = bits;
  }
  // Null until the stream first reads a list reference.
  CListReferenceTable* GetReadTable() const { return m_pReadTable; }
  // Both tables, now and later, keep their entries over list changes.
  void SetListTablesFollowChanges(bool follows);
  uint64_t GetConsumedTotal() const { return m_ConsumedTotal; }
  bool IsListDependent() const { return m_bListDependent; }
  void ResetListTables();
  void AddHandlers(uint32_t mask);

  uint32_t GetHandlerCount() const { return static_cast<uint32_t>(m_Handlers.size()); }
  CMessageHandlerRegistration* GetHandlerAt(uint32_t index) const {
    return index < m_Handlers.size() ? m_Handlers[index] : nullptr;
  }
  VirtualArray& GetHandlerList() { return m_HandlerList; }
  uint32_t GetBitsPerHandlerIndex() const { return m_BitsPerHandlerIndex; }
  CMessageHandlerRegistration* GetDispatchingHandler() const { return m_pDispatching; }

 private:
  // The handler list as a named list: item i is handler i.
  class CHandlerList : public SortableVirtualArray {
   public:
    explicit CHandlerList(CMessageStream& stream) : m_Stream(stream) {}
    const char* GetItemNameText(int32_t index) const override;
    DString GetItemName(int32_t index) const override;
    int32_t GetCount() const override;

   private:
    CMessageStream& m_Stream;
  };

  uint32_t Remaining() const { return m_ReadPosition < m_Size ? m_Size - m_ReadPosition : 0; }
  uint8_t ByteAt(uint32_t position) const { return position < m_Size ? m_pBuffer[position] : 0xCF; }
  uint8_t* Reserve(uint32_t n);  // room for n more bytes at the size; starts a fresh byte
  void ReportListError(VirtualArray& list, const char* name);

  std::vector<CMessageHandlerRegistration*> m_Handlers;
  CHandlerList m_HandlerList;
  uint32_t m_BitsPerHandlerIndex = 0;
  uint8_t* m_pBuffer = nullptr;
  uint32_t m_Capacity = 0;
  bool m_bListDependent = false;
  uint32_t m_ReadPosition = 0;
  uint32_t m_ReadBits = 0;  // bits not yet read in the byte before the read position
  uint32_t m_Size = 0;
  uint32_t m_WriteBits = 0;  // bits still free in the last byte written
  uint64_t m_ConsumedTotal = 0;
  CListReferenceTable* m_pReadTable = nullptr;
  CListReferenceTable* m_pWriteTable = nullptr;
  CMessageHandlerRegistration* m_pDispatching = nullptr;
  bool m_bTablesFollowChanges = true;

  CListReferenceTable* NewTable() const;
};

// Number of bits needed for value: 0 for 0, else the position of its highest set bit plus one.
uint32_t CountBits(uint32_t value);
