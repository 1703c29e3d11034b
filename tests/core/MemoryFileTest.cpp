/*
 * Exercises the in-memory stream: growth, seeking past the end, narrow and wide line reading,
 * direct reads, and who owns the buffer. The line tests feed the same bytes to different readers
 * and compare the results, including the position each reader stops at. The ownership tests
 * separate buffers the stream allocated from buffers it only borrows, since that decides who frees
 * the memory and whether it may grow.
 */
#include "core/MemoryFile.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/File.h"

namespace {

TEST(MemoryFile, GrowthAndSeeks) {
  CMemoryFile stream;
  char bytes[16] = "0123456789abcde";
  EXPECT_EQ(stream.Write(bytes, 10), 10u);
  EXPECT_EQ(stream.GetCapacity(), 10u);
  stream.Write(bytes, 1);
  // Eleven bytes are needed, but the capacity goes from 10 to 15, half as much again, so that
  // small writes do not reallocate each time.
  EXPECT_EQ(stream.GetCapacity(), 15u);

  CMemoryFile sparse;
  // A write after seeking past the end counts the gap in the size: 5 skipped plus 2 written gives
  // 7.
  sparse.Seek(5);
  sparse.Write(bytes, 2);
  EXPECT_EQ(sparse.GetSize(), 7u);
  char out[4];
  sparse.Seek(6);
  EXPECT_EQ(sparse.Read(out, 4), 1u);
  EXPECT_EQ(sparse.Read(out, 4), 0u);
  sparse.Seek(100);
  EXPECT_EQ(sparse.Read(out, 1), 0u);
}

TEST(MemoryFile, LineReaders) {
  CMemoryFile stream;
  // A carriage return with a line feed after it is one line end, but the reverse order is two,
  // hence the empty second line. The last line needs no line end to be returned.
  stream.Write("a\n\rb\r\nc\rd", 9);
  stream.Seek(0);
  std::vector<std::string> lines;
  DString line;
  while (stream.ReadLine(line)) {
    lines.emplace_back(line.GetText());
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "", "b", "c", "d"}));

  // The leading 0xFEFF is the byte order mark and is not part of the text, so the first line has
  // length 2. The stray byte written after the units is half a unit and must not produce a fourth
  // line.
  const uint16_t units[] = {0xFEFF, 'h', 'i', 13, 10, 0x263A, 10, 'z'};
  CMemoryFile wide;
  wide.Write(units, sizeof(units));
  wide.Write("\x01", 1);  // a stray last byte
  wide.Seek(0);
  ASSERT_TRUE(wide.ReadLineWide(line));
  EXPECT_EQ(line.GetLength(), 2u);
  EXPECT_EQ(line.GetAt(0), 'h');
  ASSERT_TRUE(wide.ReadLineWide(line));
  EXPECT_TRUE(line.IsWide());
  EXPECT_EQ(line.GetAt(0), 0x263A);
  ASSERT_TRUE(wide.ReadLineWide(line));
  EXPECT_EQ(line.GetAt(0), 'z');
  EXPECT_FALSE(wide.ReadLineWide(line));

  // A string that held UTF-16 text takes 8-bit lines as 8-bit text.
  ASSERT_TRUE(line.IsWide());
  stream.Seek(0);
  ASSERT_TRUE(stream.ReadLine(line));
  EXPECT_FALSE(line.IsWide());
  EXPECT_STREQ(line.GetText(), "a");
  DString wideLine(u"\u263A\u263A");
  CFileStream plain;  // the seeking line reader over a stream with no data
  EXPECT_FALSE(plain.ReadLine(wideLine));
}

// Lines left in the buffer are the lines the copying reader gives: each line end, a NUL that
// ends the text but not the line, and lines longer than one scan step, at every offset.
TEST(MemoryFile, LinesInPlaceMatchCopiedLines) {
  using namespace std::string_literals;
  const std::string texts[] = {
      "a\n\rb\r\nc\rd"s,
      "name=value\0hidden part of the line\r\nnext"s,
      "\0\r\n\t\t\tA fairly long line that spans several blocks=1\n\n"s,
      "0123456789abcdef\r\n0123456789abcde\n0123456789abcdefg"s,
  };
  for (const std::string& base : texts) {
    for (size_t shift = 0; shift < 17; ++shift) {
      const std::string text = std::string(shift, 'x') + base;
      // Both streams borrow the string's memory and are only read from, so the cast does not lead
      // to a write. The string must outlive them.
      CMemoryFile copied(const_cast<char*>(text.data()), static_cast<uint32_t>(text.size()), false);
      CMemoryFile inPlace(const_cast<char*>(text.data()), static_cast<uint32_t>(text.size()), false);
      DString line;
      DString spare;
      const char* at = nullptr;
      uint32_t length = 0;
      while (copied.ReadLine(line)) {
        const int32_t before = inPlace.Tell();
        // No stream position is -2, so a start that was never filled in would show up.
        int32_t start = -2;
        ASSERT_TRUE(inPlace.ReadLineInPlace(at, length, spare, &start));
        EXPECT_EQ(start, before);
        // The copied text is compared up to its first NUL, while the positions compared next show
        // that both readers skipped the rest of the line.
        EXPECT_EQ(std::string(at, length), line.GetText());
        EXPECT_EQ(inPlace.Tell(), copied.Tell());
      }
      EXPECT_FALSE(inPlace.ReadLineInPlace(at, length, spare));
    }
  }
}

TEST(MemoryFile, TakeBufferAndDirectReads) {
  CMemoryFile stream;
  stream.Write("bytes", 5);
  stream.Seek(1);
  const uint8_t* direct = stream.ReadDirect(3);
  ASSERT_NE(direct, nullptr);
  EXPECT_EQ(std::memcmp(direct, "yte", 3), 0);
  EXPECT_EQ(stream.GetPosition(), 4u);
  // Only one byte is left at position 4, so a request for two gives null and does not move the
  // position.
  EXPECT_EQ(stream.ReadDirect(2), nullptr);
  EXPECT_EQ(stream.GetPosition(), 4u);

  // The size has to be read first, because TakeBuffer leaves the stream empty. The caller then
  // owns the memory and releases it with std::free.
  uint32_t size = stream.GetSize();
  uint8_t* taken = stream.TakeBuffer();
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(taken), size), "bytes");
  EXPECT_EQ(stream.GetSize(), 0u);
  EXPECT_EQ(stream.GetBuffer(), nullptr);
  std::free(taken);
}

TEST(MemoryFile, BorrowedBuffersAreNeverGrownInPlace) {
  char outside[4] = {'a', 'b', 'c', 'd'};
  {
    CMemoryFile stream(outside, 4, false);
    stream.Reserve(100);
    EXPECT_EQ(stream.GetCapacity(), 4u);
    stream.Seek(2);
    stream.Write("XY", 2);
    EXPECT_EQ(std::memcmp(outside, "abXY", 4), 0);
    // The fifth byte does not fit the borrowed array, so the stream moves to memory of its own and
    // the array keeps its four bytes.
    stream.Write("Z", 1);
    EXPECT_TRUE(stream.OwnsBuffer());
    EXPECT_EQ(std::memcmp(stream.GetBuffer(), "abXYZ", 5), 0);
  }
  EXPECT_EQ(std::memcmp(outside, "abXY", 4), 0);
}

TEST(MemoryFile, CopyEqualsAndLoading) {
  CMemoryFile a, b;
  a.ResetWithCapacity(8);
  b.ResetWithCapacity(8);
  EXPECT_TRUE(a.Equals(b));
  a.Write("same", 4);
  EXPECT_FALSE(a.Equals(b));
  b.CopyFrom(a);
  EXPECT_TRUE(a.Equals(b));
  b.Truncate();
  EXPECT_EQ(b.GetSize(), 0u);
  EXPECT_EQ(b.GetCapacity(), 8u);

  CFile file;
  auto* source = new CMemoryFile;
  source->Write("0123456789", 10);
  file.Attach(source, 0);
  file.Seek(4);
  // Loading starts at the current position, so 10 - 4 = 6 bytes arrive. The caller deletes the
  // returned stream.
  CMemoryFile* rest = LoadRemainingIntoBuffer(file);
  ASSERT_NE(rest, nullptr);
  EXPECT_EQ(rest->GetSize(), 6u);
  EXPECT_EQ(std::memcmp(rest->GetBuffer(), "456789", 6), 0);
  delete rest;
}

}  // namespace
