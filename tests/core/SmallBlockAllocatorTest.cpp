/*
 * Follows blocks through an allocator that rounds small requests up to 4-byte size classes, each
 * with its own pool, and passes requests above 500 bytes on to the heap. Pools grow a chunk at a
 * time, hand a freed block out again first and give chunks back only when no block is in use.
 * Callers must pass the size again when freeing, because it selects the pool. The last test
 * simulates an exhausted heap and expects the program to exit.
 */
#include "core/SmallBlockAllocator.h"

#include <cstdint>
#include <cstdlib>

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace {

TEST(SmallBlockAllocator, SizeClassesAndPools) {
  CSmallBlockAllocator allocator(500);
  EXPECT_EQ(allocator.GetLargestPooledSize(), 500u);
  EXPECT_EQ(allocator.GetPoolCount(), 126u);
  EXPECT_EQ(CSmallBlockAllocator::SizeClass(0), 0u);
  // The class is the size divided by 4, rounded up: 497 to 500 give 125 and 0 gives 0, so classes
  // 0 to 125 make 126 pools.
  for (size_t n = 497; n <= 500; ++n) EXPECT_EQ(CSmallBlockAllocator::SizeClass(n), 125u) << n;
  EXPECT_EQ(allocator.GetPool(125).GetBlockSize(), 500u);
  EXPECT_EQ(allocator.GetPool(125).GetBlocksPerChunk(), 8u);
  EXPECT_EQ(allocator.GetPool(3).GetBlockSize(), 12u);
  // A free block holds a pointer, so the smallest classes hand out pointer-sized blocks.
  EXPECT_EQ(allocator.GetPool(0).GetBlockSize(), sizeof(void*));

  // A request for 0 bytes still takes a real block from pool 0 and must be freed like any other.
  void* zero = allocator.Alloc(0);
  EXPECT_EQ(allocator.GetPool(0).GetBlocksInUse(), 1u);
  allocator.Free(zero, 0);
  EXPECT_EQ(allocator.GetPool(0).GetBlocksInUse(), 0u);

  void* blocks[4];
  for (size_t i = 0; i < 4; ++i) blocks[i] = allocator.Alloc(497 + i);
  EXPECT_EQ(allocator.GetPool(125).GetBlocksInUse(), 4u);
  EXPECT_EQ(allocator.GetPool(125).GetTotalBlocks(), 8u);
  for (size_t i = 0; i < 4; ++i) allocator.Free(blocks[i], 497 + i);

  void* large = allocator.Alloc(501);
  ASSERT_NE(large, nullptr);
  allocator.GetStatistics();
  // GetStatistics refreshes the global totals, so it must run before they are read.
  EXPECT_EQ(SmallBlockUsedBytes, 0u);  // the 501-byte block is not pooled
  allocator.Free(large, 501);
  // Null is accepted for a pooled size and for a heap size alike.
  allocator.Free(nullptr, 12);
  allocator.Free(nullptr, 1000);
}

TEST(SmallBlockAllocator, ChunksHandOutAscendingAddressesAndReuseTheLastFreed) {
  CSmallBlockAllocator allocator(500);
  const CFixedBlockPool& pool = allocator.GetPool(4);
  EXPECT_EQ(pool.GetTotalBlocks(), 0u);
  auto* first = static_cast<unsigned char*>(allocator.Alloc(16));
  // The first request brings in a whole chunk: 250 blocks of 16 bytes, or 4000 bytes.
  EXPECT_EQ(pool.GetTotalBlocks(), 250u);
  auto* second = static_cast<unsigned char*>(allocator.Alloc(14));
  auto* third = static_cast<unsigned char*>(allocator.Alloc(13));
  EXPECT_EQ(second, first + 16);
  EXPECT_EQ(third, second + 16);

  allocator.Free(second, 16);
  EXPECT_EQ(allocator.Alloc(16), second);

  allocator.GetStatistics();
  EXPECT_EQ(SmallBlockReservedBytes, 250u * 16u);
  // Usage counts whole blocks, so the requests for 14 and 13 bytes count as 16 each.
  EXPECT_EQ(SmallBlockUsedBytes, 3u * 16u);

  // Filling a chunk grows a second one.
  unsigned char* blocks[250];
  // Three blocks are already out, so 250 more need 253 and overflow the first chunk.
  for (auto& block : blocks) block = static_cast<unsigned char*>(allocator.Alloc(16));
  EXPECT_EQ(pool.GetTotalBlocks(), 500u);
  for (auto& block : blocks) allocator.Free(block, 16);
  allocator.Free(first, 16);
  allocator.Free(second, 16);
  allocator.Free(third, 16);
  allocator.ReleaseIdlePools();
  EXPECT_EQ(pool.GetTotalBlocks(), 0u);
}

TEST(SmallBlockAllocator, APoolInUseKeepsItsChunks) {
  CFixedBlockPool pool;
  pool.SetBlockSize(24);
  pool.SetChunkBytes(100);
  // 100 / 24 gives 4 whole blocks; the remaining 4 bytes are not used.
  EXPECT_EQ(pool.GetBlocksPerChunk(), 4u);
  void* block = pool.Alloc();
  pool.ReleaseChunksIfIdle();
  EXPECT_EQ(pool.GetTotalBlocks(), 4u);
  pool.Free(block);
  pool.ReleaseChunksIfIdle();
  EXPECT_EQ(pool.GetTotalBlocks(), 0u);
}

TEST(SmallBlockAllocator, ProgramAllocatorIsShared) {
  CSmallBlockAllocator* allocator = GetSmallBlockAllocator();
  EXPECT_EQ(allocator, GetSmallBlockAllocator());
  EXPECT_EQ(allocator->GetLargestPooledSize(), 500u);
}

TEST(SmallBlockAllocator, AllocateOrExitReportsOutOfMemoryAndExitsWithMinusOne) {
  void* block = AllocateOrExit(64);
  ASSERT_NE(block, nullptr);
  std::free(block);
  // The heap's refusal is simulated (the address sanitizer aborts on impossible sizes); the
  // pool's large blocks take the same way out.
  SetAllocationLimitForTest(1u << 20);
  testsupport::FatalCapture capture;
  const int code = testsupport::CaptureExit([] { AllocateOrExit(2u << 20); });
  const int pooled = testsupport::CaptureExit([] { GetSmallBlockAllocator()->Alloc(2u << 20); });
  // The limit applies to the whole process, so it is lifted before the checks and later tests
  // allocate normally.
  SetAllocationLimitForTest(0);
  EXPECT_EQ(code, -1);
  EXPECT_EQ(pooled, -1);
  ASSERT_EQ(capture.Boxes().size(), 2u);
  EXPECT_EQ(capture.Boxes()[0].Title, "Out of memory... exiting.");
  EXPECT_EQ(capture.Boxes()[0].Text, "NO MEM");
}

}  // namespace
