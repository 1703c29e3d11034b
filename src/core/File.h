// The file handle and the byte streams behind it.
//
// Every reader and writer of the engine's formats goes through a CFile. The CFile owns one
// CFileStream: a host file (CStdioFileStream), a memory buffer (CMemoryFile) or an archive
// entry. Values go to the stream exactly as they lie in memory on a little-endian machine,
// with no padding or tags; strings in binary form are a 32-bit byte length and the bytes.
// Text files end lines with CR LF and indent with tabs: after each line end the writer adds
// one tab per indent level, and Unindent steps back over the last tab so that a closing
// line stands one level further out.
//
// Text is read as 8-bit Windows-1252, or as UTF-16 when the file begins with its byte-order
// mark. A file that begins with UTF-8's mark (a text editor's save) is decoded when its first
// line is read from the head: to 8-bit text when every character has a Windows-1252 byte,
// otherwise to UTF-16. Binary reads of such a file see its bytes as they are.
//
// A closed CFile answers every operation with a neutral value (0, false, -1, null) and
// reports nothing; readers then leave their targets unchanged.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "core/DString.h"
#include "port/FileSystem.h"

class CFileStream {
 public:
  CFileStream() = default;
  virtual ~CFileStream();
  CFileStream(const CFileStream&) = delete;
  CFileStream& operator=(const CFileStream&) = delete;

  virtual bool IsInMemory();
  virtual uint32_t Write(const void* bytes, uint32_t count);
  virtual uint32_t Read(void* bytes, uint32_t count);
  virtual bool SeekRelative(int32_t offset);
  virtual bool Seek(uint32_t position);
  virtual int32_t Tell();
  virtual uint32_t GetSize();
  virtual void SetSize(uint32_t size);
  // False when data written to the stream was lost.
  virtual bool Close();
  virtual bool HasDirectAccess();
  virtual const uint8_t* ReadDirect(uint32_t count);
  // The buffer, allocated with malloc, now belongs to the caller.
  virtual uint8_t* TakeBuffer();
  virtual int32_t Reserved(int32_t first, int32_t second);
  // One 8-bit line; CR, LF, CR LF, LF CR and CR CR LF all end a line.
  virtual bool ReadLine(DString& line);
  virtual bool ReadLineWide(DString& line);
  // The line ReadLine gives (up to its first NUL), left where the stream holds it when it can:
  // the text stays valid until the stream is next used. Streams without a buffer of their own
  // read it into spare. start, when given, receives the position of the line's first byte
  // (what Tell answered before the read), so that a reader needs no Tell of its own.
  virtual bool ReadLineInPlace(const char*& text, uint32_t& length, DString& spare, int32_t* start = nullptr);
  // Bytes after the position that the stream already holds, so certainly there; 0 when it
  // holds none. Bounds checks answer from them without asking the host for the size.
  virtual uint32_t GetBytesAhead();

  // CRC-32 (IEEE 802.3) of the whole stream; leaves the position at the end.
  uint32_t ComputeCRC32();

 protected:
  // The line reader over Read, Seek, Tell and GetSize: reads ahead in one block and seeks
  // back to just after the line end.
  bool ReadLineBySeeking(DString& line);
};

// A host file. Every stream the open policy returns owns its handle.
//
// Lines are read through a read-ahead block of the stream's own, so that reading a text file
// line by line costs no seek back: the handle runs ahead of the stream's position while the
// block holds unread bytes. Tell, Seek and Read inside the block answer from it; any other use
// of the handle first puts the handle back at the stream's position.
class CStdioFileStream : public CFileStream {
 public:
  CStdioFileStream() = default;
  ~CStdioFileStream() override;

  // Opens the host path with an fopen mode ("rb", "r+b", "wb", "ab").
  bool OpenPath(const char* path, const char* mode);
  // A stream over a handle opened elsewhere; the stream does not close it.
  static CStdioFileStream* WrapHandle(std::FILE* handle);
  // Gives an owned handle away; null when the stream does not own one.
  std::FILE* ReleaseHandle();
  bool HasHandle() const { return m_File.IsOpen(); }

  uint32_t Write(const void* bytes, uint32_t count) override;
  uint32_t Read(void* bytes, uint32_t count) override;
  bool SeekRelative(int32_t offset) override;
  bool Seek(uint32_t position) override;
  int32_t Tell() override;
  uint32_t GetSize() override;
  void SetSize(uint32_t size) override;
  bool Close() override;
  bool ReadLine(DString& line) override;
  // The text lies in the read-ahead block.
  bool ReadLineInPlace(const char*& text, uint32_t& length, DString& spare,
                       int32_t* start = nullptr) override;
  uint32_t GetBytesAhead() override;
  // count bytes at position without moving the stream; archive entries read their data so.
  uint32_t ReadAt(uint32_t position, void* bytes, uint32_t count);

 private:
  // Moves the unread bytes to the front of the block and reads more behind them; false when
  // the handle gives nothing more.
  bool ReadAhead();
  // Puts the handle back at the stream's position and forgets the block.
  void DropReadAhead();
  // Where the next line lies in the block, as offsets from the position.
  struct SLineSpan {
    uint32_t Length = 0;      // bytes before the line end
    uint32_t TextLength = 0;  // bytes before the first NUL or the line end
    uint32_t Consumed = 0;    // the line with its line end
  };
  bool FindLine(SLineSpan& span);
  // ReadLineInPlace for a line that needs the block refilled, holds a NUL or ends the data.
  [[gnu::noinline]] bool ReadLineInPlaceScanning(const char*& text, uint32_t& length, int32_t* start);

  port::HostFile m_File;
  std::unique_ptr<char[]> m_Ahead;
  uint32_t m_AheadCapacity = 0;
  uint32_t m_AheadUsed = 0;  // bytes in the block
  uint32_t m_AheadRead = 0;  // bytes of it already taken
  int64_t m_AheadStart = 0;  // file position of the block's first byte
  bool m_AheadActive = false;
};

using CopyProgressCallback = void (*)(float fraction);

class CFile {
 public:
  CFile();
  virtual ~CFile();
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  // False when data written to the stream was lost (a replaced file then keeps its old
  // contents). Closing a closed file does nothing and answers true.
  virtual bool Close();

  bool Attach(CFileStream* stream, uint32_t flags);
  CFileStream* Detach();
  bool IsOpen() const { return m_Stream != nullptr; }
  CFileStream* GetStream() const { return m_Stream; }

  DString GetName() const { return m_Name; }
  // Asked by text readers only: a UTF-8 mark at the head of the file is settled first.
  bool IsUnicode() {
    if (m_Utf8Marked) ReadPastUtf8Mark();
    return m_Unicode;
  }
  uint32_t GetFlags() const { return m_Flags; }
  uint32_t GetLineCount() const { return m_LineCount; }
  uint32_t GetSmallReadCount() const { return m_SmallReads; }
  uint32_t GetDirectReadBytes() const { return m_DirectReadBytes; }

  uint32_t Write(const void* bytes, uint32_t count);
  uint32_t Read(void* bytes, uint32_t count);
  bool SeekRelative(int32_t offset);
  bool Seek(uint32_t position);
  int32_t Tell();
  uint32_t GetSize();
  void SetSize(uint32_t size);
  // See CFileStream::GetBytesAhead; 0 while closed.
  uint32_t GetBytesAhead();
  bool HasDirectAccess();
  const uint8_t* ReadDirect(uint32_t count);
  uint8_t* TakeBuffer();

  CFile& WriteBool(bool value);
  CFile& WriteChar(int8_t value);
  CFile& WriteUChar(uint8_t value);
  CFile& WriteInt(int32_t value);
  CFile& WriteUInt(uint32_t value);
  CFile& WriteLong(int32_t value);
  CFile& WriteULong(uint32_t value);
  CFile& WriteFloat(float value);
  CFile& WriteDouble(double value);
  CFile& WriteInt64(int64_t value);
  CFile& WriteUInt64(uint64_t value);
  CFile& WriteByte(uint8_t value);

  CFile& ReadBool(bool& value);
  CFile& ReadChar(int8_t& value);
  CFile& ReadUChar(uint8_t& value);
  CFile& ReadInt(int32_t& value);
  CFile& ReadUInt(uint32_t& value);
  CFile& ReadLong(int32_t& value);
  CFile& ReadULong(uint32_t& value);
  CFile& ReadFloat(float& value);
  CFile& ReadDouble(double& value);
  CFile& ReadInt64(int64_t& value);
  CFile& ReadUInt64(uint64_t& value);

  // A 32-bit byte length, then the bytes, no terminator.
  void WriteCString(const char* text);
  // Reads a stored string into buffer (bufferSize bytes) and terminates it. When the
  // stored length does not fit the buffer or runs past the end of the data, errno is 34
  // (ERANGE), nothing after the length is read and the buffer is untouched.
  bool ReadCString(char* buffer, uint32_t bufferSize);
  // Frees *text (malloc'd), then reads a stored string into a new malloc'd buffer. A
  // length beyond the remaining bytes is refused (false, *text null).
  bool ReadCStringAlloc(char** text);

  void WriteText(const DString& text);
  void WriteTextC(const char* text);
  void WriteTextStorable(const DString& text);
  void WriteLine(const DString& text);
  void WriteLineC(const char* text);
  void WriteLineStorable(const DString& text);
  void Indent();
  void Unindent();
  void SetIndentation(bool on) { m_Indentation = on; }
  bool GetIndentation() const { return m_Indentation; }
  void DisableIndentation() { m_Indentation = false; }
  uint32_t GetIndentDepth() const { return m_IndentDepth; }

  bool ReadLine(DString& line);
  bool ReadNonBlankLine(DString& line);
  bool ReadLineC(char* buffer, uint32_t size);
  // ReadLine of 8-bit text without a copy where the stream allows: the text is valid until
  // the file is next used. UTF-16 files read through ReadLine.
  bool ReadLineInPlace(const char*& text, uint32_t& length);
  // The same, with the position of the line's start, as Tell would have answered before it.
  bool ReadLineInPlace(const char*& text, uint32_t& length, int32_t& lineStart) {
    if (m_Stream == nullptr || m_Unicode || m_Utf8Marked)
      return ReadLineInPlaceSlowly(text, length, &lineStart);
    if (!m_Stream->ReadLineInPlace(text, length, m_LineSpare, &lineStart)) return false;
    ++m_LineCount;
    return true;
  }
  // Counts every Seek, SeekRelative and attach: while it stands still, the position has only
  // moved forward, so a reader that saw it unchanged needs no Tell to know it made progress.
  uint32_t GetSeekCount() const { return m_SeekCount; }

  // Copies the whole of this file into target from the start; false on any short read or
  // write. progress, when given, sees 0, the fraction before each chunk, and 1.
  bool CopyTo(CFile& target, CopyProgressCallback progress = nullptr);
  bool ContentsEqual(CFile& other);
  // Moves count bytes at from down to the lower offset to.
  bool MoveDown(uint32_t to, uint32_t from, uint32_t count);
  // Opens name with flags | kOpenCreate | kOpenWrite and copies this file into it.
  bool SaveCopyTo(const char* name, uint32_t flags, CopyProgressCallback progress = nullptr);

 private:
  friend bool CFile_Open(CFile& file, const char* name, uint32_t flags);
  CFile& WriteValue(const void* bytes, uint32_t size);
  CFile& ReadValue(void* bytes, uint32_t size);
  void CountRead(uint32_t count);
  bool ReadLineInPlaceSlowly(const char*& text, uint32_t& length, int32_t* lineStart);
  void WriteLineEnd();
  // The byte-order marks of UTF-16 (little-endian) and UTF-8, looked for at the head.
  void DetectTextMark();
  // Replaces the stream by the decoded text after the mark (see the note at the top).
  void ReadPastUtf8Mark();

  CFileStream* m_Stream = nullptr;
  uint32_t m_IndentDepth = 0;
  bool m_Indentation = true;
  uint32_t m_Flags = 0;
  uint32_t m_SmallReads = 0;
  uint32_t m_DirectReadBytes = 0;
  bool m_Unicode = false;
  bool m_Utf8Marked = false;  // begins with UTF-8's mark, not yet decoded
  DString m_Name;
  DString m_SecondName;  // where a compress-on-close memory file is written when it closes
  uint32_t m_LineCount = 0;
  DString m_LineSpare;  // lines that the stream cannot leave in place
  uint32_t m_SeekCount = 0;
};

// Files open now, and the most ever open at once.
uint32_t GetOpenFileCount();
uint32_t GetMaxOpenFileCount();

uint32_t ComputeCRC32(const void* bytes, uint32_t count, uint32_t crc = 0);
