/*
 * Writes and reads zlib-compressed blocks at a file's current position. Both directions work on
 * whole blocks in memory, and the reader checks the header's sizes against the file before it
 * allocates anything.
 */
#include "core/CompressedBlock.h"

#include <cstdlib>

#include <zlib.h>

#include "core/File.h"

namespace {

constexpr uint8_t kBlockMarker = 1;
// Deflate cannot expand data by more than this factor, so a larger claim is damage.
constexpr uint64_t kMaxInflateRatio = 1032;

}  // namespace

bool WriteCompressedBlock(CFile& file, const void* bytes, uint32_t size, int level) {
  // Worst-case output size: 1000 bytes get 1010 + 12 = 1022. The 64-bit product keeps large sizes
  // from wrapping.
  uint64_t bound = static_cast<uint64_t>(size) * 101 / 100 + 12;
  uLongf compressedSize = static_cast<uLongf>(bound);
  auto* output = static_cast<Bytef*>(std::malloc(static_cast<size_t>(bound)));
  if (output == nullptr ||
      compress2(output, &compressedSize, static_cast<const Bytef*>(bytes), size, level) != Z_OK) {
    compressedSize = 0;
  }
  uint32_t stored = static_cast<uint32_t>(compressedSize);
  bool ok = file.Write(&kBlockMarker, 1) == 1;
  // The write stands before "&& ok" so that it still runs after an earlier one fell short.
  ok = file.Write(&stored, 4) == 4 && ok;
  ok = file.Write(&size, 4) == 4 && ok;
  if (stored > 0) {
    ok = file.Write(output, stored) == stored && ok;
  }
  std::free(output);
  return stored > 0 && ok;
}

uint8_t* ReadCompressedBlock(CFile& file, uint32_t& size) {
  uint8_t marker = 0;
  if (file.Read(&marker, 1) != 1 || marker != kBlockMarker) {
    return nullptr;
  }
  uint32_t compressedSize = 0;
  uint32_t uncompressedSize = 0;
  if (file.Read(&compressedSize, 4) != 4 || file.Read(&uncompressedSize, 4) != 4) {
    return nullptr;
  }
  // Set before the checks below, so size may be non-zero although null is returned.
  size = uncompressedSize;
  int32_t position = file.Tell();
  uint32_t fileSize = file.GetSize();
  // The position test must precede the subtraction, which would otherwise wrap. By the ratio test,
  // 10 compressed bytes may claim at most 10384.
  if (position < 0 || static_cast<uint32_t>(position) > fileSize ||
      compressedSize > fileSize - static_cast<uint32_t>(position) ||
      uncompressedSize > static_cast<uint64_t>(compressedSize) * kMaxInflateRatio + 64) {
    return nullptr;
  }
  // malloc(0) may return null, which would look like a lack of memory.
  auto* compressed = static_cast<Bytef*>(std::malloc(compressedSize != 0 ? compressedSize : 1));
  if (compressed == nullptr) {
    return nullptr;
  }
  if (file.Read(compressed, compressedSize) != compressedSize) {
    std::free(compressed);
    return nullptr;
  }
  auto* output = static_cast<uint8_t*>(std::malloc(uncompressedSize != 0 ? uncompressedSize : 1));
  if (output == nullptr) {
    std::free(compressed);
    return nullptr;
  }
  uLongf outputSize = uncompressedSize;
  int result = uncompress(output, &outputSize, compressed, compressedSize);
  std::free(compressed);
  if (result != Z_OK || outputSize != uncompressedSize) {
    std::free(output);
    return nullptr;
  }
  return output;
}
