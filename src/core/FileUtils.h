// Path texts and small file-system services. Paths are 8-bit texts; '/' and '\' both
// separate folders and the system writes '/'. The text routines work on the caller's
// buffer and take its size: a result that would not fit leaves the buffer unchanged and
// answers false.
#pragma once

#include <cstddef>

// Empty buffer: part; otherwise buffer, a '/' unless it ends with '/' or '\', then part.
bool PathAppend(char* buffer, size_t size, const char* part);
// The same with '\' as the separator added.
bool PathAppendBackslash(char* buffer, size_t size, const char* part);
bool MakePathInBuffer(char* buffer, size_t size, const char* folder, const char* name);

// After the last '/' or '\' (the whole path when there is none); "In Path Name Null!" for
// a null path.
const char* GetFileNamePart(const char* path);
char* GetFileNamePart(char* path);
// Cuts the path after its last separator; a path without one becomes empty.
void RemoveFileNamePart(char* path);
// The last '.' of the file-name part, or its terminator when it has none.
const char* FindExtension(const char* path);
char* FindExtension(char* path);
// Copies extension (with its '.') over FindExtension(path).
bool ReplaceExtension(char* path, size_t size, const char* extension);

// The read-only attribute; false when it cannot be read.
bool IsReadOnlyFile(const char* path);
// Sets or clears only the read-only attribute; nothing when the attributes cannot be read.
void SetReadOnlyFile(const char* path, bool on);

// An existing path is writable when it is not read-only; a missing one when its folder
// exists.
bool IsPathWritable(const char* path);

// Creates the folder and every missing folder above it; true when the folder exists
// afterwards.
bool CreateFolderChain(const char* path);
