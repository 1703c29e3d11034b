// A compressed block: the marker byte 1, the compressed and uncompressed sizes (32-bit
// little-endian each), then one zlib stream. Whole files opened with 0x800 hold one block;
// frame and sequence caches place blocks inside their own formats.
#pragma once

#include <cstdint>

class CFile;

// Compresses size bytes at the file's position. A compression failure still writes a header
// whose compressed size is 0; the answer is then false, as it is for a short write.
bool WriteCompressedBlock(CFile& file, const void* bytes, uint32_t size, int level);

// The uncompressed bytes of the block at the file's position (malloc'd; the caller frees
// them) and their count. Null when the first byte is not the marker (that byte stays read),
// when the sizes cannot be right for the data present, or when the data does not uncompress
// to exactly the stored size.
uint8_t* ReadCompressedBlock(CFile& file, uint32_t& size);
