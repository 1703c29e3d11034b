/*
 * Checks CFile as a common front over memory streams, files in a temporary folder and a stream
 * that claims more bytes than it has. Writing tests attach a CMemoryFile, write through the CFile
 * and compare the raw bytes through the stream pointer they kept. Line tests read the same text by
 * copy and in place, against fixed tables and against a plain model of the line rule. Text, binary
 * reads and seeks share one position per file, so many checks depend on the order of the calls
 * before them.
 */
#include "core/File.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/CompressedBlock.h"
#include "core/FileOpen.h"
#include "core/MemoryFile.h"
#include "support/TestSupport.h"

namespace {

using testsupport::TempDataFolder;

// The size is passed on its own, so NUL bytes stay in the result instead of ending it. The stream
// pointer must still be valid, so callers use it while the CFile it was attached to is alive.
std::string Contents(CMemoryFile* stream) {
  return std::string(reinterpret_cast<const char*>(stream->GetBuffer()), stream->GetSize());
}

// inPlace: through ReadLineInPlace, which a host file answers from its read-ahead block, with
// each line's start as Tell gave it before the read.
std::vector<std::string> ReadAllLines(const TempDataFolder& folder, const std::string& bytes,
                                      bool inPlace = false) {
  // The same name is written again for each case, so one folder can serve a whole table of inputs.
  folder.Write("lines.txt", bytes);
  CFile file;
  EXPECT_TRUE(CFile_Open(file, "lines.txt", kOpenRead | kOpenUnchangedName));
  std::vector<std::string> lines;
  DString line(u"\u263A");  // a UTF-16 string must not confuse the 8-bit reader
  const char* text = nullptr;
  uint32_t length = 0;
  int32_t before = file.Tell();
  // Tell gives 0 or more on an open file and -1 on a closed one, so -2 matches neither and shows
  // up if the reader leaves start unset.
  int32_t start = -2;
  while (inPlace ? file.ReadLineInPlace(text, length, start) : file.ReadLine(line)) {
    if (inPlace) {
      EXPECT_EQ(start, before);
      lines.emplace_back(text, length);
    } else {
      EXPECT_FALSE(line.IsWide());
      lines.emplace_back(line.GetText(), line.GetLength());
    }
    // Keeps a reader that never reports the end from hanging the test; the check after the loop
    // then fails instead.
    if (lines.size() > 100) {
      break;
    }
    // Taken after the line has been consumed, so the next line must start exactly where this one
    // left the position.
    before = file.Tell();
  }
  // Reading again at the end must fail again, and the failed reads must not add to the line count.
  EXPECT_FALSE(inPlace ? file.ReadLineInPlace(text, length) : file.ReadLine(line));
  EXPECT_EQ(file.GetLineCount(), lines.size());
  return lines;
}

TEST(FileText, IndentedLinesAreByteExact) {
  auto* stream = new CMemoryFile;
  CFile file;
  ASSERT_TRUE(file.Attach(stream, 0));
  file.WriteLineC("Class");
  file.WriteLineC("{");
  file.Indent();
  file.Indent();
  file.Indent();
  file.WriteLine(DString("x"));
  file.Unindent();
  file.WriteLineC("}");
  // The two tabs at the end show that a line end already writes the indentation of the line to
  // come. After "x" that is three tabs, and Unindent takes one of them back before "}" is written.
  EXPECT_EQ(Contents(stream), "Class\r\n{\r\n\t\t\tx\r\n\t\t}\r\n\t\t");
  EXPECT_EQ(file.GetLineCount(), 4u);

  // With indentation off, a null text writes a bare line end without tabs, and Unindent changes
  // neither the bytes nor the depth, which stays 2.
  file.SetIndentation(false);
  file.WriteLineC(nullptr);
  file.Unindent();
  EXPECT_EQ(Contents(stream), "Class\r\n{\r\n\t\t\tx\r\n\t\t}\r\n\t\t\r\n");
  EXPECT_EQ(file.GetIndentDepth(), 2u);
}

// A UTF-16 string whose characters fit in 8 bits is written as plain text. One that does not fit
// becomes a hex form with the low byte of each unit first: U+263A gives 3A26.
TEST(FileText, StorableTextInAnEightBitFile) {
  auto* stream = new CMemoryFile;
  CFile file;
  file.Attach(stream, 0);
  DString narrowable(u"A");
  DString wide(u"\u263A");
  file.WriteLineStorable(narrowable);
  file.WriteTextStorable(wide);
  file.WriteTextStorable(DString("plain"));
  EXPECT_EQ(Contents(stream), "A\r\nUNICODE-HEX<3A26>plain");
}

TEST(FileText, ReadLineEndings) {
  TempDataFolder folder;
  struct Case {
    const char* Name;
    std::string Bytes;
    std::vector<std::string> Lines;
  };
  std::string long300(300, 'q');
  std::string at78(78, 'a');  // the first read takes 79 bytes: the CR is its last byte
  // 77 letters and two CRs fill the 79 bytes of the first read, which leaves the LF of the same
  // line end for the next one.
  std::string at77(77, 'a');
  // A line end at the very end of the data adds no empty line, so "a\rb\r" gives two lines. The
  // inputs with NULs pass an explicit length, because a plain C string would stop at the first
  // NUL; the 9 takes in the literal's own terminator as well.
  const Case cases[] = {
      {"CR LF, LF, LF LF", "a\r\nb\nc\n\nd", {"a", "b", "c", "", "d"}},
      {"CR CR LF", "a\r\r\nb", {"a", "b"}},
      {"LF CR", "a\n\rb", {"a", "b"}},
      {"lone CR", "a\rb\r", {"a", "b"}},
      {"no terminator", "last", {"last"}},
      {"empty file", "", {}},
      {"long line", long300 + "\r\nz", {long300, "z"}},
      {"CR LF split across reads", at78 + "\r\nnext\r\n", {at78, "next"}},
      {"CR CR LF split across reads", at77 + "\r\r\nnext", {at77, "next"}},
      {"CR at end of data", at78 + "\r", {at78}},
      {"NUL cuts the text, not the line", std::string("a\0b\r\nc\0\0", 9), {"a", "c"}},
      {"NUL first, CR LF after", std::string("\0\r\nz", 4), {"", "z"}},
  };
  // Both ways of reading are held to the same expected lines; only the in-place run also compares
  // line starts with Tell.
  for (const Case& c : cases) {
    EXPECT_EQ(ReadAllLines(folder, c.Bytes), c.Lines) << c.Name;
    EXPECT_EQ(ReadAllLines(folder, c.Bytes, true), c.Lines) << c.Name << ", in place";
  }
}

// The line rule, written out plainly: a line ends at the first CR or LF; CR with CR or LF and
// then LF is one line end, CR LF and LF CR are one, anything else is a single character; a
// last line without a line end counts when it holds a byte. Lines show up to a NUL.
std::vector<std::string> ModelLines(const std::string& bytes, std::vector<size_t>* ends = nullptr) {
  std::vector<std::string> lines;
  size_t at = 0;
  // Looking past the end gives NUL, which is neither CR nor LF, so a line end at the end of the
  // data cannot match a longer form than it has bytes for.
  auto byte = [&](size_t i) { return i < bytes.size() ? bytes[i] : '\0'; };
  while (at < bytes.size()) {
    size_t end = bytes.find_first_of("\r\n", at);
    if (end == std::string::npos) {
      // Going through c_str cuts the text at its first NUL, while the recorded end still covers
      // the bytes behind it.
      lines.push_back(bytes.substr(at).c_str());
      if (ends) ends->push_back(bytes.size());
      break;
    }
    lines.push_back(bytes.substr(at, end - at).c_str());
    char first = bytes[end], next0 = byte(end + 1), next1 = byte(end + 2);
    size_t consumed = 1;
    // The three-byte form has to be tried first. For CR LF LF it consumes all three; trying CR LF
    // first would leave an LF behind and give an extra empty line. CR CR without an LF after it
    // falls through to a single character.
    if (first == '\r' && (next0 == '\r' || next0 == '\n') && next1 == '\n') {
      consumed = 3;
    } else if ((first == '\r' && next0 == '\n') || (first == '\n' && next0 == '\r')) {
      consumed = 2;
    }
    at = end + consumed;
    if (ends) ends->push_back(std::min(at, bytes.size()));
  }
  return lines;
}

// Compares both readers with ModelLines on generated text. The seed is fixed, so a failing round
// can be repeated exactly.
TEST(FileText, ReadLineMatchesTheLineRuleOnRandomText) {
  TempDataFolder folder;
  uint32_t seed = 12345;
  auto next = [&seed]() { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  const char alphabet[] = {'a', 'b', '\r', '\n', '\r', '\n', '\0', '\t'};
  // The first 40 rounds use 0 to 199 bytes. The other 20 use 65533 to 65539 bytes, plus 0, 70000
  // or 140000 depending on the round.
  for (int round = 0; round < 60; ++round) {
    std::string bytes;
    // Lengths around the read-ahead block make lines and line ends straddle its refills.
    size_t length = round < 40 ? next() % 200 : 65536 - 3 + next() % 7 + (round % 3) * 70000;
    for (size_t i = 0; i < length; ++i) {
      // About one byte in sixteen comes from the CR, LF, NUL and tab part of the alphabet, with CR
      // and LF listed twice to make them more frequent. The rest are letters, so lines have some
      // length.
      bytes += next() % 16 == 0 ? alphabet[2 + next() % 6] : alphabet[next() % 2];
    }
    folder.Write("random.txt", bytes);
    CFile file;
    ASSERT_TRUE(CFile_Open(file, "random.txt", kOpenRead | kOpenUnchangedName));
    std::vector<std::string> lines;
    DString line;
    // A line uses up at least one byte, so having more lines than bytes means the reader is stuck;
    // the bound ends the loop and the comparison below fails.
    while (file.ReadLine(line) && lines.size() <= bytes.size()) {
      lines.emplace_back(line.GetText(), line.GetLength());
    }
    std::vector<size_t> ends;
    EXPECT_EQ(lines, ModelLines(bytes, &ends)) << "round " << round;

    // In place: the same texts, each line leaving the position right after its line end.
    ASSERT_TRUE(file.Seek(0));
    std::vector<std::string> inPlace;
    std::vector<size_t> positions;
    const char* text = nullptr;
    uint32_t textLength = 0;
    while (file.ReadLineInPlace(text, textLength) && inPlace.size() <= bytes.size()) {
      inPlace.emplace_back(text, textLength);
      positions.push_back(static_cast<size_t>(file.Tell()));
      // What the file holds read ahead may not reach past the end of the data, counted from the
      // position that Tell reports rather than from where the block was filled.
      EXPECT_LE(file.GetBytesAhead(), bytes.size() - positions.back());
    }
    EXPECT_EQ(inPlace, lines) << "round " << round;
    // Equal texts alone would not show a line end consumed one byte short or long; comparing
    // positions with the model does.
    EXPECT_EQ(positions, ends) << "round " << round;
  }
}

// Mixes line reads, byte reads and seeks on one file. Whatever a line read has fetched ahead must
// stay invisible to the other calls.
TEST(FileText, LinesAndOtherReadsShareOnePosition) {
  TempDataFolder folder;
  folder.Write("mixed.txt", "one\r\ntwo\r\nthree\r\nfour");
  CFile file;
  ASSERT_TRUE(CFile_Open(file, "mixed.txt", kOpenRead | kOpenUnchangedName));
  DString line;
  ASSERT_TRUE(file.ReadLine(line));
  EXPECT_STREQ(line.GetText(), "one");
  const int32_t second = file.Tell();
  // "one" and its CR LF are 5 bytes, so the position is 5 however much was fetched to find the
  // line end.
  EXPECT_EQ(second, 5);
  char bytes[4] = {};
  EXPECT_EQ(file.Read(bytes, 3), 3u);
  EXPECT_EQ(std::string(bytes, 3), "two");
  EXPECT_EQ(file.Tell(), 8);
  // The byte read stopped at 8, right before the CR LF that follows "two", so the next line is
  // empty.
  ASSERT_TRUE(file.ReadLine(line));
  EXPECT_STREQ(line.GetText(), "");
  ASSERT_TRUE(file.Seek(static_cast<uint32_t>(second)));
  ASSERT_TRUE(file.ReadLine(line));
  EXPECT_STREQ(line.GetText(), "two");
  EXPECT_EQ(file.GetSize(), 21u);
  // The position after "two" and its line end is 10, and 5 back is the start of "two" again. The
  // relative seek must count from the position the caller sees; asking for the size just before
  // must not have moved it.
  ASSERT_TRUE(file.SeekRelative(-5));
  ASSERT_TRUE(file.ReadLine(line));
  EXPECT_STREQ(line.GetText(), "two");
  ASSERT_TRUE(file.ReadLine(line));
  EXPECT_STREQ(line.GetText(), "three");
  EXPECT_EQ(file.Read(bytes, 4), 4u);
  EXPECT_EQ(std::string(bytes, 4), "four");
  EXPECT_FALSE(file.ReadLine(line));
  // Having hit the end is not permanent: a seek back makes lines readable again.
  ASSERT_TRUE(file.Seek(0));
  ASSERT_TRUE(file.ReadLine(line));
  EXPECT_STREQ(line.GetText(), "one");
}

TEST(FileText, ReadNonBlankLineAndReadLineC) {
  TempDataFolder folder;
  folder.Write("t.txt", " \t\r\n\r\nvalue\r\nlonger line\r\n");
  CFile file;
  ASSERT_TRUE(CFile_Open(file, "t.txt", kOpenRead | kOpenUnchangedName));
  DString line;
  // Skips the line of a space and a tab as well as the empty one.
  ASSERT_TRUE(file.ReadNonBlankLine(line));
  EXPECT_STREQ(line.GetText(), "value");
  char small[5];
  // "longer line" does not fit in 5 bytes, so the call fails. The line is consumed all the same,
  // which is why the next read finds nothing more.
  EXPECT_FALSE(file.ReadLineC(small, sizeof(small)));
  EXPECT_FALSE(file.ReadNonBlankLine(line));
}

TEST(FileStrings, LengthPrefixed) {
  auto* stream = new CMemoryFile;
  CFile file;
  file.Attach(stream, 0);
  file.WriteCString("");
  file.WriteCString("hello");
  // A string is stored as a 4-byte length, low byte first, then its text without a terminator: 4
  // bytes for "" and 4 + 5 for "hello", 13 in all.
  EXPECT_EQ(Contents(stream), std::string("\0\0\0\0\5\0\0\0hello", 13));

  file.Seek(0);
  char buffer[8] = "xxxxxxx";
  EXPECT_TRUE(file.ReadCString(buffer, sizeof(buffer)));
  EXPECT_STREQ(buffer, "");
  EXPECT_TRUE(file.ReadCString(buffer, sizeof(buffer)));
  EXPECT_STREQ(buffer, "hello");

  // A buffer one byte too small for the text and its terminator: refused, nothing read.
  file.Seek(4);
  char tight[5] = "zzzz";
  EXPECT_FALSE(file.ReadCString(tight, sizeof(tight)));
  EXPECT_EQ(errno, 34);
  EXPECT_STREQ(tight, "zzzz");
  // The buffer is untouched, but the length at 4 to 7 has been consumed, so the position is 8, at
  // the text itself. A retry with a larger buffer has to seek back first.
  EXPECT_EQ(file.Tell(), 8);

  // A stored length beyond the data: errno 34, and the next read starts after the length.
  file.Seek(0);
  // Overwrites the zero length of the first string, so the file now claims 1000 bytes of text
  // where 9 follow.
  file.WriteUInt(1000);
  file.Seek(0);
  EXPECT_FALSE(file.ReadCString(buffer, sizeof(buffer)));
  EXPECT_EQ(errno, 34);
  EXPECT_EQ(file.Tell(), 4);

  // Starts out non-null so that the check below proves the failing call sets the pointer to null.
  char* text = static_cast<char*>(std::malloc(3));
  file.Seek(0);
  EXPECT_FALSE(file.ReadCStringAlloc(&text));
  EXPECT_EQ(text, nullptr);
  file.Seek(4);
  EXPECT_TRUE(file.ReadCStringAlloc(&text));
  EXPECT_STREQ(text, "hello");
  // The text handed out on success belongs to the caller, who releases it with free.
  std::free(text);
}

// Writes one value of each kind and reads them back in the same order. The bytes carry no type
// marks, so a reader must know that order.
TEST(FileValues, PrimitivesRoundTripLittleEndian) {
  auto* stream = new CMemoryFile;
  CFile file;
  file.Attach(stream, 0);
  file.WriteBool(true).WriteChar(-2).WriteUChar(200).WriteInt(-5).WriteUInt(0x01020304u);
  file.WriteLong(7).WriteULong(8).WriteFloat(1.5f).WriteDouble(-2.25).WriteInt64(-9).WriteUInt64(1ull << 40);
  file.WriteByte(0xAB);
  // Three single bytes, five 4-byte values, three 8-byte values and the last byte: 48, with no
  // padding between them.
  EXPECT_EQ(stream->GetSize(), 1u + 1 + 1 + 4 * 5 + 8 * 3 + 1);
  // The unsigned value starts at 7, after three single bytes and the 4 of the int before it; its
  // lowest byte, 04, comes first.
  EXPECT_EQ(std::memcmp(stream->GetBuffer() + 7, "\x04\x03\x02\x01", 4), 0);

  file.Seek(0);
  bool b = false;
  int8_t c = 0;
  uint8_t uc = 0, byte = 0;
  int32_t i = 0, l = 0;
  uint32_t u = 0, ul = 0;
  float f = 0;
  double d = 0;
  int64_t i64 = 0;
  uint64_t u64 = 0;
  file.ReadBool(b).ReadChar(c).ReadUChar(uc).ReadInt(i).ReadUInt(u).ReadLong(l).ReadULong(ul);
  file.ReadFloat(f).ReadDouble(d).ReadInt64(i64).ReadUInt64(u64).ReadUChar(byte);
  EXPECT_TRUE(b);
  EXPECT_EQ(c, -2);
  EXPECT_EQ(uc, 200);
  EXPECT_EQ(i, -5);
  EXPECT_EQ(u, 0x01020304u);
  EXPECT_EQ(l, 7);
  EXPECT_EQ(ul, 8u);
  EXPECT_EQ(f, 1.5f);
  EXPECT_EQ(d, -2.25);
  EXPECT_EQ(i64, -9);
  EXPECT_EQ(u64, 1ull << 40);
  EXPECT_EQ(byte, 0xAB);

  // All 48 bytes have been read by now. A read at the end leaves the variable as it was, so a
  // caller can set a default beforehand.
  int32_t untouched = 42;
  file.ReadInt(untouched);
  EXPECT_EQ(untouched, 42);
}

// A CFile without a stream can be called without harm: the position is -1, sizes and counts are 0,
// and operations report failure. Close is the exception and succeeds, as there is nothing to
// close.
TEST(FileClosed, NeutralAnswers) {
  CFile file;
  char byte = 0;
  EXPECT_EQ(file.Tell(), -1);
  EXPECT_EQ(file.GetSize(), 0u);
  EXPECT_EQ(file.Read(&byte, 1), 0u);
  EXPECT_EQ(file.Write(&byte, 1), 0u);
  EXPECT_FALSE(file.Seek(0));
  EXPECT_FALSE(file.HasDirectAccess());
  EXPECT_EQ(file.TakeBuffer(), nullptr);
  DString line;
  EXPECT_FALSE(file.ReadLine(line));
  EXPECT_FALSE(file.Attach(nullptr, 0));
  EXPECT_TRUE(file.Close());
}

TEST(FileCounts, OpenFiles) {
  uint32_t before = GetOpenFileCount();
  {
    CFile a, b;
    a.Attach(new CMemoryFile, 0);
    b.Attach(new CMemoryFile, 0);
    EXPECT_EQ(GetOpenFileCount(), before + 2);
    // The maximum covers the whole run, and earlier tests may have had more files open, so it is
    // only bounded from below.
    EXPECT_GE(GetMaxOpenFileCount(), before + 2);
    // Attaching to a CFile that already has a stream replaces it: the old one is counted out as
    // the new one is counted in, and the total stays the same.
    a.Attach(new CMemoryFile, 0);
    EXPECT_EQ(GetOpenFileCount(), before + 2);
  }
  // Leaving the block destroys both files, which must count them out without an explicit Close.
  EXPECT_EQ(GetOpenFileCount(), before);
}

// 0xCBF43926 is the published check value of CRC-32 for these nine digits.
TEST(FileCrc, StandardCheckValue) {
  EXPECT_EQ(ComputeCRC32("123456789", 9), 0xCBF43926u);
  auto* stream = new CMemoryFile;
  CFile file;
  file.Attach(stream, 0);
  file.WriteTextC("123456789");
  EXPECT_EQ(stream->ComputeCRC32(), 0xCBF43926u);
  std::string big(200000, 'x');
  // Passing the CRC of the first part as the start value continues it, so two runs of 100000 equal
  // one of 200000. The bytes are all the same, so one pointer serves for both halves.
  EXPECT_EQ(ComputeCRC32(big.data(), 100000, ComputeCRC32(big.data(), 100000)),
            ComputeCRC32(big.data(), 200000));
}

TEST(FileWhole, ContentsEqualMoveDownCopyTo) {
  // Returns the raw stream for inspection and leaves the position at the end of what was written.
  auto make = [](const std::string& bytes, CFile& file) {
    auto* stream = new CMemoryFile;
    file.Attach(stream, 0);
    file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return stream;
  };
  CFile a, b, c, d;
  make("", a);
  make("", b);
  EXPECT_TRUE(a.ContentsEqual(b));
  make("abcdef", c);
  make("abcdeg", d);
  // The two differ in the last byte alone and both positions are at the end, so the comparison
  // cannot be starting from the current position.
  EXPECT_FALSE(c.ContentsEqual(d));
  EXPECT_FALSE(a.ContentsEqual(c));

  std::string bytes;
  for (int i = 0; i < 30; ++i) {
    bytes.push_back(static_cast<char>('A' + i));
  }
  CFile m;
  CMemoryFile* ms = make(bytes, m);
  // The arguments are destination, source and count. A destination above the source is refused;
  // the valid call copies 5 bytes from 20 to 10 and leaves the rest of the file, its length
  // included, as it was.
  EXPECT_FALSE(m.MoveDown(20, 10, 5));
  EXPECT_TRUE(m.MoveDown(10, 20, 5));
  std::string expected = bytes;
  expected.replace(10, 5, bytes.substr(20, 5));
  EXPECT_EQ(Contents(ms), expected);

  std::vector<float> calls;
  // A lambda can use a static without capturing it, so the progress callback stays free of
  // captures and still reaches the local vector.
  static std::vector<float>* s_calls = nullptr;
  s_calls = &calls;
  CFile target;
  CMemoryFile* ts = make("old bytes that are longer", target);
  ts->Truncate();
  EXPECT_TRUE(m.CopyTo(target, [](float f) { s_calls->push_back(f); }));
  EXPECT_EQ(Contents(ts), expected);
  // Progress starts at 0 and ends at 1 even for an empty source, as the later check shows; the
  // second 0 here comes with the data being copied.
  EXPECT_EQ(calls, (std::vector<float>{0.0f, 0.0f, 1.0f}));

  calls.clear();
  CFile empty, emptyTarget;
  make("", empty);
  make("", emptyTarget);
  EXPECT_TRUE(empty.CopyTo(emptyTarget, [](float f) { s_calls->push_back(f); }));
  EXPECT_EQ(calls, (std::vector<float>{0.0f, 1.0f}));

  // A target that takes nothing: the copy reports the short write.
  TempDataFolder folder;
  folder.Write("src.txt", "payload");
  CFile source, readOnlyTarget;
  ASSERT_TRUE(CFile_Open(source, "src.txt", kOpenRead | kOpenUnchangedName));
  ASSERT_TRUE(CFile_Open(readOnlyTarget, "src.txt", kOpenRead | kOpenUnchangedName));
  EXPECT_FALSE(source.CopyTo(readOnlyTarget));
}

// A stream that states a size but holds fewer bytes, as a file truncated while open or an
// archive entry cut short does.
class ShortStream : public CFileStream {
 public:
  ShortStream(std::string bytes, uint32_t statedSize) : m_Bytes(std::move(bytes)), m_StatedSize(statedSize) {}
  uint32_t Read(void* bytes, uint32_t count) override {
    // Seek accepts positions past the data, so the position is compared first; subtracting it
    // straight away would wrap to a huge count.
    uint32_t left = m_Position < m_Bytes.size() ? static_cast<uint32_t>(m_Bytes.size()) - m_Position : 0;
    uint32_t n = std::min(count, left);
    std::memcpy(bytes, m_Bytes.data() + m_Position, n);
    m_Position += n;
    return n;
  }
  bool Seek(uint32_t position) override {
    m_Position = position;
    return true;
  }
  bool SeekRelative(int32_t offset) override {
    // Unsigned addition wraps around, so a negative offset moves back: 10 plus the unsigned form
    // of -5 gives 5.
    m_Position += static_cast<uint32_t>(offset);
    return true;
  }
  int32_t Tell() override { return static_cast<int32_t>(m_Position); }
  // The one place where the stream misstates itself; Read goes by the bytes really held.
  uint32_t GetSize() override { return m_StatedSize; }

 private:
  std::string m_Bytes;
  uint32_t m_StatedSize;
  uint32_t m_Position = 0;
};

// The length is independent of the bytes given, so it can promise more than follows. It is copied
// in host byte order, which matches the stored form on a little-endian machine.
std::string LengthPrefixed(uint32_t length, const std::string& bytes) {
  return std::string(reinterpret_cast<const char*>(&length), 4) + bytes;
}

// Each block gives a different reader a stream that states 1000 bytes. Trusting the size instead
// of the count Read returns would yield made-up data or a loop without end.
TEST(ShortStreams, ReadersStopAtTheRealEndAndReportIt) {
  {
    CFile file;
    file.Attach(new ShortStream("", 1000), kOpenRead);
    DString line;
    EXPECT_FALSE(file.ReadLine(line));
  }
  {
    CFile file;
    file.Attach(new ShortStream("first\r\nlast", 1000), kOpenRead);
    DString line;
    ASSERT_TRUE(file.ReadLine(line));
    EXPECT_STREQ(line.GetText(), "first");
    ASSERT_TRUE(file.ReadLine(line));
    EXPECT_STREQ(line.GetText(), "last");
    EXPECT_FALSE(file.ReadLine(line));
  }
  {
    CFile source, target;
    source.Attach(new ShortStream("abc", 1000), kOpenRead);
    target.Attach(new CMemoryFile, 0);
    // 3 of the stated 1000 bytes arrive, and the copy must report that rather than succeed with a
    // short target.
    EXPECT_FALSE(source.CopyTo(target));
  }
  {
    CFile file;
    // A length of 5 fits both the buffer and the stated size, so nothing but the short read of 2
    // bytes can reveal the failure.
    file.Attach(new ShortStream(LengthPrefixed(5, "ab"), 1000), kOpenRead);
    char buffer[16];
    EXPECT_FALSE(file.ReadCString(buffer, sizeof(buffer)));
    EXPECT_EQ(errno, 34);
    file.Seek(0);
    char* text = nullptr;
    EXPECT_FALSE(file.ReadCStringAlloc(&text));
    EXPECT_EQ(text, nullptr);
  }
  {
    std::string header("\x01", 1);
    // After the first byte come the numbers 10 and 20 and then just three bytes of data, so the
    // block ends before it is complete.
    header += LengthPrefixed(10, "").substr(0, 4) + LengthPrefixed(20, "").substr(0, 4) + "xyz";
    CFile file;
    file.Attach(new ShortStream(header, 1000), kOpenRead);
    uint32_t size = 0;
    uint8_t* bytes = ReadCompressedBlock(file, size);
    EXPECT_EQ(bytes, nullptr);
    // Does nothing for the expected null, and releases the block if the check above failed.
    std::free(bytes);
  }
}

}  // namespace

// A file past 32 bits (sparse here, so it takes no disk) does not pass for a small one: its
// size is the largest there is, and a whole-file load refuses it instead of loading a part.
TEST(FileWhole, FilesPastFourGigabytesKeepTheLargestSize) {
  testsupport::TempDataFolder folder;
  folder.Write("big.bin", "start");
  // The low 32 bits of this size are 1073741834, a believable size of about 1 GB, so plain
  // truncation would go unnoticed by callers.
  std::filesystem::resize_file(folder.File("big.bin"), (uint64_t{5} << 30) + 10);
  CFile file;
  ASSERT_TRUE(CFile_Open(file, folder.File("big.bin").c_str(), kOpenRead | kOpenUnchangedName));
  EXPECT_EQ(file.GetSize(), 0xFFFFFFFFu);
  char bytes[5] = {};
  // The capped size does not stop ordinary reads from the start of the file.
  EXPECT_EQ(file.Read(bytes, 5), 5u);
  EXPECT_EQ(std::string(bytes, 5), "start");
  CFile whole;
  EXPECT_FALSE(
      CFile_Open(whole, folder.File("big.bin").c_str(), kOpenRead | kOpenUnchangedName | kOpenInMemory));
}
