// Free space of the file system that holds a path.
#pragma once

#include <cstdint>

namespace port {

// False when the query fails (the caller decides what a failed query means).
bool QueryFreeDiskBytes(const char* path, uint64_t* freeBytes);

// Tests replace the answer: a negative value makes the query fail; clear restores.
void SetFreeDiskBytesForTest(int64_t bytes);
void ClearFreeDiskBytesForTest();

}  // namespace port
