/*
 * Serves small requests from per-size pools and large ones from the heap, and ends the program
 * when a large request fails. Each pool threads its free blocks into a list that Grow refills one
 * chunk at a time, and gives its chunks back only when no block is out. Alloc and Free both find
 * the pool from the stated size. A thread-local file name, set by COutOfMemoryFileScope, lets the
 * final report say what was being loaded.
 */
#include "core/SmallBlockAllocator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/FatalError.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the sanitizer by a macro, Clang through __has_feature, which gets an #if of its
// own because a compiler without it could not parse the call.
#define TROVEL_POOL_POISONING 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TROVEL_POOL_POISONING 1
#endif
#endif

#if defined(TROVEL_POOL_POISONING)
#include <sanitizer/asan_interface.h>
#endif

namespace {

// Links live in the first bytes of chunks and free blocks. Blocks of a 4-byte multiple need
// not be pointer-aligned, so links are copied rather than dereferenced.
void* LoadLink(const void* at) {
  void* link;
  std::memcpy(&link, at, sizeof link);
  return link;
}

void StoreLink(void* at, void* link) { std::memcpy(at, &link, sizeof link); }

// Under the address sanitizer free blocks are poisoned, so that a use after release is
// reported even though the block stays inside a live chunk.
void Poison(void* block, size_t bytes) {
#if defined(TROVEL_POOL_POISONING)
  ASAN_POISON_MEMORY_REGION(block, bytes);
#else
  (void)block;
  (void)bytes;
#endif
}

void Unpoison(void* block, size_t bytes) {
#if defined(TROVEL_POOL_POISONING)
  ASAN_UNPOISON_MEMORY_REGION(block, bytes);
#else
  (void)block;
  (void)bytes;
#endif
}

constexpr uint32_t kLinkBytes = sizeof(void*);
constexpr uint32_t kChunkBytes = 4000;

}  // namespace

uint64_t SmallBlockReservedBytes = 0;
uint64_t SmallBlockUsedBytes = 0;

CFixedBlockPool::CFixedBlockPool()
    : m_BlockSize(kLinkBytes),
      m_ChunkList(nullptr),
      m_FreeList(nullptr),
      m_BlocksPerChunk(64),
      m_TotalBlocks(0),
      m_BlocksInUse(0) {}

CFixedBlockPool::~CFixedBlockPool() { ReleaseChunksIfIdle(); }

void CFixedBlockPool::ReleaseChunksIfIdle() {
  if (m_BlocksInUse != 0) return;
  void* chunk = m_ChunkList;
  while (chunk) {
    // The link is read before the delete that destroys it.
    void* previous = LoadLink(chunk);
    Unpoison(chunk, kLinkBytes + size_t(m_BlockSize) * m_BlocksPerChunk);
    ::operator delete(chunk);
    chunk = previous;
  }
  m_ChunkList = nullptr;
  // The list pointed into the deleted chunks; null makes the next Alloc call Grow.
  m_FreeList = nullptr;
  m_TotalBlocks = 0;
}

void CFixedBlockPool::SetBlockSize(uint32_t bytes) { m_BlockSize = bytes < kLinkBytes ? kLinkBytes : bytes; }

void CFixedBlockPool::SetBlocksPerChunk(uint32_t count) { m_BlocksPerChunk = count; }

void CFixedBlockPool::SetChunkBytes(uint32_t bytes) {
  // The block size must be set first, as it is the divisor: 4000 bytes hold 8 blocks of 500. The
  // chunk's own link comes on top.
  m_BlocksPerChunk = bytes / m_BlockSize;
  if (m_BlocksPerChunk == 0) m_BlocksPerChunk = 1;
}

void CFixedBlockPool::Grow() {
  const size_t blockBytes = m_BlockSize;
  auto* chunk = static_cast<unsigned char*>(::operator new(kLinkBytes + blockBytes * m_BlocksPerChunk));
  StoreLink(chunk, m_ChunkList);
  m_ChunkList = chunk;
  unsigned char* first = chunk + kLinkBytes;
  for (uint32_t i = 0; i < m_BlocksPerChunk; ++i) {
    unsigned char* block = first + i * blockBytes;
    StoreLink(block, i + 1 < m_BlocksPerChunk ? block + blockBytes : nullptr);
  }
  // Alloc calls Grow only with an empty free list, so overwriting it loses no block.
  m_FreeList = first;
  m_TotalBlocks += m_BlocksPerChunk;
  // Poisoned last, because the loop above writes links into the blocks.
  Poison(first, blockBytes * m_BlocksPerChunk);
}

void* CFixedBlockPool::Alloc() {
  if (!m_FreeList) Grow();
  ++m_BlocksInUse;
  void* block = m_FreeList;
  // The block must be readable before the next line loads its link.
  Unpoison(block, m_BlockSize);
  m_FreeList = LoadLink(block);
  return block;
}

void CFixedBlockPool::Free(void* block) {
  --m_BlocksInUse;
  // The link is written before the block is poisoned. The block freed last is the first to be
  // handed out again.
  StoreLink(block, m_FreeList);
  m_FreeList = block;
  Poison(block, m_BlockSize);
}

CSmallBlockAllocator::CSmallBlockAllocator(uint32_t largestSize)
    : m_LargestPooledSize((largestSize + 3) / 4 * 4),
      m_PoolCount((m_LargestPooledSize + 3) / 4 + 1),
      m_Pools(new CFixedBlockPool[m_PoolCount]) {
  // Pool i serves size class i: a largest size of 500 makes 126 pools, indexes 0 to 125, with pool
  // 0 for requests of 0 bytes.
  for (uint32_t i = 0; i < m_PoolCount; ++i) {
    m_Pools[i].SetBlockSize(i * 4);
    m_Pools[i].SetChunkBytes(kChunkBytes);
  }
}

CSmallBlockAllocator::~CSmallBlockAllocator() { delete[] m_Pools; }

namespace {
size_t g_AllocationLimit = 0;
thread_local const char* t_LoadingFileName = nullptr;
}  // namespace

void* CSmallBlockAllocator::Alloc(size_t bytes) {
  if (bytes > m_LargestPooledSize) {
    void* block =
        g_AllocationLimit != 0 && bytes > g_AllocationLimit ? nullptr : ::operator new(bytes, std::nothrow);
    if (!block) ExitOutOfMemory();
    return block;
  }
  return m_Pools[SizeClass(bytes)].Alloc();
}

void CSmallBlockAllocator::Free(void* block, size_t bytes) {
  if (!block) return;
  // This must stay the same test as in Alloc: 500 bytes belong to pool 125, 501 to the heap.
  if (bytes > m_LargestPooledSize) {
    ::operator delete(block);
    return;
  }
  m_Pools[SizeClass(bytes)].Free(block);
}

void CSmallBlockAllocator::GetStatistics() const {
  SmallBlockReservedBytes = 0;
  SmallBlockUsedBytes = 0;
  for (uint32_t i = 0; i < m_PoolCount; ++i) {
    const CFixedBlockPool& pool = m_Pools[i];
    // Counts rounded block sizes; chunk links and large heap blocks are left out.
    SmallBlockReservedBytes += uint64_t(pool.GetTotalBlocks()) * pool.GetBlockSize();
    SmallBlockUsedBytes += uint64_t(pool.GetBlocksInUse()) * pool.GetBlockSize();
  }
}

void CSmallBlockAllocator::ReleaseIdlePools() {
  for (uint32_t i = 0; i < m_PoolCount; ++i) m_Pools[i].ReleaseChunksIfIdle();
}

namespace {

CSmallBlockAllocator* g_Allocator = nullptr;

void ReleaseIdlePoolsAtExit() { g_Allocator->ReleaseIdlePools(); }

}  // namespace

CSmallBlockAllocator* GetSmallBlockAllocator() {
  if (!g_Allocator) {
    // Never destroyed: static destructors of other files may still release strings after
    // the exit routine has run, and their pools must still be there.
    g_Allocator = new CSmallBlockAllocator(500);
    // Registered once, at creation. Requests can still be served afterwards, since a pool without
    // chunks grows again.
    std::atexit(ReleaseIdlePoolsAtExit);
  }
  return g_Allocator;
}

void ExitOutOfMemory() {
  // Without a file name this call must end the program, since the code below needs the name.
  if (t_LoadingFileName == nullptr) ExitWithFatalDataError("Out of memory... exiting.", "NO MEM");
  // Built without the heap that has just run out.
  static thread_local char text[1200];
  std::snprintf(text, sizeof text, "NO MEM\n\"%s\" could not be loaded: it does not fit in memory.",
                t_LoadingFileName);
  ExitWithFatalDataError("Out of memory... exiting.", text);
}

void* AllocateOrExit(size_t bytes) {
  // malloc(0) may return null, which would look like a failure, so at least 1 byte is asked for.
  void* block =
      g_AllocationLimit != 0 && bytes > g_AllocationLimit ? nullptr : std::malloc(bytes ? bytes : 1);
  if (!block) ExitOutOfMemory();
  return block;
}

COutOfMemoryFileScope::COutOfMemoryFileScope(const char* fileName)
    : m_Previous(t_LoadingFileName), m_Name(nullptr) {
  const char* name = fileName != nullptr ? fileName : "";
  const size_t length = std::strlen(name) + 1;
  // With its own copy the scope does not depend on the caller's string. If the copy fails, the
  // outer name stays in force.
  m_Name = static_cast<char*>(std::malloc(length));
  if (m_Name) {
    std::memcpy(m_Name, name, length);
    t_LoadingFileName = m_Name;
  }
}

COutOfMemoryFileScope::~COutOfMemoryFileScope() {
  // Restored before the free, so the thread's name never points at freed text. Nested scopes must
  // end in reverse order.
  t_LoadingFileName = m_Previous;
  std::free(m_Name);
}

void SetAllocationLimitForTest(size_t bytes) { g_AllocationLimit = bytes; }
