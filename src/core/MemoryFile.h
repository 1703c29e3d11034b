// A stream over a byte buffer in memory. Files opened whole (0x200) and the contents of
// compressed files live in one; engine code also builds data in one with the ordinary CFile
// writers and then takes the buffer, or hands the stream to code that opens files by name
// through a memory-buffer name ("~CFileBuf 0x" + eight hex digits + "/" + display name).
// The digits are an id in a registry of live memory streams, never an address: a name whose
// id names no live stream opens nothing.
//
// An owned buffer is malloc'd and may grow; a borrowed one is never freed, and a write that
// would pass its end first copies it into an owned buffer.
#pragma once

#include <cstdint>

#include "core/File.h"

class CMemoryFile : public CFileStream {
 public:
  CMemoryFile();
  // Over an existing buffer of size bytes; owns: a malloc'd buffer the stream takes over.
  CMemoryFile(void* buffer, uint32_t size, bool owns);
  ~CMemoryFile() override;

  bool IsInMemory() override { return true; }
  uint32_t Write(const void* bytes, uint32_t count) override;
  uint32_t Read(void* bytes, uint32_t count) override;
  bool SeekRelative(int32_t offset) override;
  bool Seek(uint32_t position) override;
  int32_t Tell() override { return static_cast<int32_t>(m_Position); }
  uint32_t GetSize() override { return m_UsedSize; }
  bool Close() override;
  bool HasDirectAccess() override { return true; }
  // The bytes at the position, advancing past them; null (and no move) when fewer than
  // count bytes remain.
  const uint8_t* ReadDirect(uint32_t count) override;
  // Read GetSize first: that many bytes are valid. The stream is empty afterwards.
  uint8_t* TakeBuffer() override;
  bool ReadLine(DString& line) override;
  bool ReadLineWide(DString& line) override;
  bool ReadLineInPlace(const char*& text, uint32_t& length, DString& spare,
                       int32_t* start = nullptr) override;

  void Reserve(uint32_t bytes);
  void AttachOwned(void* buffer, uint32_t size);
  void AttachBorrowed(void* buffer, uint32_t size);
  void Truncate();
  void ResetWithCapacity(uint32_t bytes);
  void CopyFrom(const CMemoryFile& other);
  bool Equals(const CMemoryFile& other) const;

  uint32_t GetCapacity() const { return m_Capacity; }
  uint32_t GetPosition() const { return m_Position; }
  const uint8_t* GetBuffer() const { return m_Buffer; }
  bool OwnsBuffer() const { return m_OwnsBuffer; }

 private:
  friend DString MakeMemoryFileName(CMemoryFile* stream, const char* displayName);
  friend CMemoryFile* TakeMemoryFileByName(const char* name);
  bool Grow(uint32_t bytes);

  uint32_t m_Position = 0;
  uint32_t m_UsedSize = 0;
  uint32_t m_Capacity = 0;
  uint8_t* m_Buffer = nullptr;
  bool m_OwnsBuffer = false;
  uint32_t m_RegistryId = 0;  // 0 while the stream has no memory-buffer name
};

// Registers the stream (once) and names it: "~CFileBuf 0x" + its id + "/" + displayName.
DString MakeMemoryFileName(CMemoryFile* stream, const char* displayName);
// The id of a memory-buffer name; false when the name is not one.
bool ParseMemoryFileName(const char* name, uint32_t& id);
// The live stream a memory-buffer name stands for, taken out of the registry (the caller
// now owns it); null for any other name.
CMemoryFile* TakeMemoryFileByName(const char* name);
// Deletes the registered stream a memory-buffer name stands for; false when none is.
bool RemoveMemoryFileByName(const char* name);

// The bytes from the file's position to its end, in a new stream; null when they cannot be
// allocated.
CMemoryFile* LoadRemainingIntoBuffer(CFile& file);
CMemoryFile* LoadWholeFile(const char* name, uint32_t flags);
