/*
 * Checks the compressed block format by writing to memory, inspecting the header and reading back.
 * A block is a marker byte of 1, two 32-bit sizes (compressed, then uncompressed) and the
 * compressed data from offset 9. The refusal tests alter one part of a good block at a time.
 */
#include "core/CompressedBlock.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/File.h"
#include "core/MemoryFile.h"

namespace {

struct BlockFile {
  // Kept as a pointer beside the file so that tests can inspect the raw bytes written through it.
  CMemoryFile* Stream = new CMemoryFile;
  CFile File;
  BlockFile() { File.Attach(Stream, 0); }
};

TEST(CompressedBlock, RoundTrips) {
  for (uint32_t size : {0u, 1u, 100000u}) {
    std::vector<uint8_t> input(size, 0);
    BlockFile block;
    ASSERT_TRUE(WriteCompressedBlock(block.File, input.data(), size, 6)) << size;
    uint32_t compressed = 0, stored = 0;
    std::memcpy(&compressed, block.Stream->GetBuffer() + 1, 4);
    std::memcpy(&stored, block.Stream->GetBuffer() + 5, 4);
    EXPECT_EQ(block.Stream->GetBuffer()[0], 1);
    EXPECT_EQ(stored, size);
    EXPECT_EQ(block.Stream->GetSize(), 9 + compressed);
    if (size == 100000) {
      EXPECT_LT(compressed, 1000u);
    }
    block.File.Seek(0);
    // Starts with a wrong value to show that the reader sets it, even to 0 for an empty block.
    uint32_t outSize = 12345;
    uint8_t* output = ReadCompressedBlock(block.File, outSize);
    // An empty block still yields a buffer, because null is the sign of failure.
    ASSERT_NE(output, nullptr) << size;
    EXPECT_EQ(outSize, size);
    EXPECT_TRUE(size == 0 || std::memcmp(output, input.data(), size) == 0);
    std::free(output);
  }
}

TEST(CompressedBlock, RefusesDamage) {
  std::string text(5000, 'r');
  BlockFile good;
  ASSERT_TRUE(WriteCompressedBlock(good.File, text.data(), 5000, 9));
  std::string bytes(reinterpret_cast<const char*>(good.Stream->GetBuffer()), good.Stream->GetSize());

  auto tryRead = [](const std::string& data, int32_t* position = nullptr) {
    BlockFile block;
    block.File.Write(data.data(), static_cast<uint32_t>(data.size()));
    block.File.Seek(0);
    uint32_t size = 0;
    uint8_t* output = ReadCompressedBlock(block.File, size);
    if (position != nullptr) {
      *position = block.File.Tell();
    }
    bool read = output != nullptr;
    // The buffer is released with free, which also accepts the null of a refused block.
    std::free(output);
    return read;
  };
  EXPECT_TRUE(tryRead(bytes));

  int32_t position = -1;
  std::string notMarked = bytes;
  notMarked[0] = 2;
  EXPECT_FALSE(tryRead(notMarked, &position));
  // A wrong marker ends the read at once: only that byte has been consumed.
  EXPECT_EQ(position, 1);

  std::string damaged = bytes;
  // Offset 12 lies inside the compressed data, so the header remains valid and the damage has to
  // be found while decompressing.
  damaged[12] ^= 0x55;
  EXPECT_FALSE(tryRead(damaged)) << "damaged data";
  EXPECT_FALSE(tryRead(bytes.substr(0, bytes.size() - 3))) << "truncated";

  auto withSizes = [&](uint32_t compressed, uint32_t uncompressed) {
    std::string changed = bytes;
    std::memcpy(changed.data() + 1, &compressed, 4);
    std::memcpy(changed.data() + 5, &uncompressed, 4);
    return changed;
  };
  uint32_t compressed = static_cast<uint32_t>(bytes.size() - 9);
  EXPECT_FALSE(tryRead(withSizes(0xFFFFFFF0u, 5000))) << "compressed size past the end";
  EXPECT_FALSE(tryRead(withSizes(compressed, 0xFFFFFFF0u))) << "absurd uncompressed size";
  EXPECT_FALSE(tryRead(withSizes(compressed, 6000))) << "claims more than it holds";
  EXPECT_FALSE(tryRead(withSizes(compressed, 4000))) << "claims less than it holds";
}

}  // namespace
