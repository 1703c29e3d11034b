// The program-wide pool for small blocks. Every request of up to the largest pooled size
// (500 bytes for the program's allocator) is served from a pool of fixed-size blocks of its
// 4-byte size class; larger requests go to the heap. There is no per-block header: the
// caller states the size again when it frees, so a block costs exactly its rounded size.
//
// A free block holds the link to the next free block, so on a 64-bit build the smallest
// block is pointer-sized: the 0- to 8-byte classes all hand out 8-byte blocks.
//
// Nothing here is locked. Use it from the main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

class CFixedBlockPool {
 public:
  CFixedBlockPool();
  ~CFixedBlockPool();
  CFixedBlockPool(const CFixedBlockPool&) = delete;
  CFixedBlockPool& operator=(const CFixedBlockPool&) = delete;

  void* Alloc();
  void Free(void* block);

  void SetBlockSize(uint32_t bytes);  // raised to the smallest block that holds a link
  void SetBlocksPerChunk(uint32_t count);
  void SetChunkBytes(uint32_t bytes);  // blocks per chunk = bytes / block size

  uint32_t GetBlockSize() const { return m_BlockSize; }
  uint32_t GetBlocksPerChunk() const { return m_BlocksPerChunk; }
  uint32_t GetTotalBlocks() const { return m_TotalBlocks; }
  uint32_t GetBlocksInUse() const { return m_BlocksInUse; }

  // Frees every chunk, but only while no block is in use: blocks still referenced during
  // shutdown stay valid.
  void ReleaseChunksIfIdle();

 private:
  void Grow();

  uint32_t m_BlockSize;
  void* m_ChunkList;  // newest chunk; each chunk starts with a link to the one before it
  void* m_FreeList;   // each free block starts with a link to the next free block
  uint32_t m_BlocksPerChunk;
  uint32_t m_TotalBlocks;
  uint32_t m_BlocksInUse;
};

class CSmallBlockAllocator {
 public:
  explicit CSmallBlockAllocator(uint32_t largestSize);
  ~CSmallBlockAllocator();
  CSmallBlockAllocator(const CSmallBlockAllocator&) = delete;
  CSmallBlockAllocator& operator=(const CSmallBlockAllocator&) = delete;

  void* Alloc(size_t bytes);
  // bytes must be the size the block was allocated with. Null does nothing.
  void Free(void* block, size_t bytes);

  // Fills SmallBlockReservedBytes and SmallBlockUsedBytes.
  void GetStatistics() const;

  uint32_t GetLargestPooledSize() const { return m_LargestPooledSize; }
  uint32_t GetPoolCount() const { return m_PoolCount; }
  const CFixedBlockPool& GetPool(uint32_t index) const { return m_Pools[index]; }
  static uint32_t SizeClass(size_t bytes) { return static_cast<uint32_t>((bytes + 3) / 4); }

  // The exit-time step: pools with nothing in use give their chunks back to the heap.
  void ReleaseIdlePools();

 private:
  uint32_t m_LargestPooledSize;
  uint32_t m_PoolCount;
  CFixedBlockPool* m_Pools;
};

// Totals of the last CSmallBlockAllocator::GetStatistics, in bytes.
extern uint64_t SmallBlockReservedBytes;
extern uint64_t SmallBlockUsedBytes;

// The program's allocator (largest pooled size 500), created on first call. It stays valid
// until the process ends, so strings released by static destructors still free safely.
CSmallBlockAllocator* GetSmallBlockAllocator();

// A heap allocation that never returns null: on failure the program reports
// "Out of memory... exiting." and ends with exit code -1.
void* AllocateOrExit(size_t bytes);
// The report and exit behind AllocateOrExit, for callers whose request cannot be met.
[[noreturn]] void ExitOutOfMemory();

// While alive, an out-of-memory report on this thread names the file being loaded.
class COutOfMemoryFileScope {
 public:
  explicit COutOfMemoryFileScope(const char* fileName);
  ~COutOfMemoryFileScope();
  COutOfMemoryFileScope(const COutOfMemoryFileScope&) = delete;
  COutOfMemoryFileScope& operator=(const COutOfMemoryFileScope&) = delete;

 private:
  const char* m_Previous;
  char* m_Name;
};

// Tests: heap requests above this many bytes fail as if memory ran out (0: no limit).
void SetAllocationLimitForTest(size_t bytes);
