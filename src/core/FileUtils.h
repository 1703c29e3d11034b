// Path texts and small file-system services. Paths are 8-bit texts; '/' and '\' both
// separate folders and the system writes '/'. The text routines work on the caller's
// buffer and take its size: a result that would not fit leaves the buffer unchanged and
// answers false.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/DString.h"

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

// Host-path queries. File times are Windows file times (100 ns units since 1601, UTC).

// A search for path (which may hold '*' and '?' in its file-name part) finds something.
bool FileExists(const char* path);
// which: 1 creation, 2 last access, anything else last write; 0 when unavailable.
uint64_t GetFileTimeOf(const char* path, uint32_t which);
// True when path (or, with wildcards, any file it matches) was written after other.
bool IsNewerPaths(const char* path, const char* other);
// The current local time in DOS form, as zip tools write it.
void GetDosDateTimeNow(uint16_t& date, uint16_t& time);
// DOS date and time taken as local time, as a file time in UTC.
uint64_t DosDateTimeToFileTime(uint16_t date, uint16_t time);
// pattern holds one integer placeholder; out is the first result, from 0 up, that names no
// file. False (out empty) when the pattern does not hold exactly one.
bool MakeUniqueName(DString& out, const char* pattern);

// Data-relative services: the path is the name unchanged with 0x20, else its data path.
bool RemoveFile(const char* name, uint32_t flags);
// Renames a file; fails, changing nothing, when the new name exists. Both names as flags say.
bool RenameFileNoReplace(const char* from, const char* to, uint32_t flags);
// The path without a trailing '/' exists (file or folder).
bool PathExists(const char* name, uint32_t flags);
bool CreateFolder(const char* name, uint32_t flags);
bool IsNewer(const char* name, uint32_t flags, const char* other, uint32_t otherFlags);
bool IsNewerNames(const char* name, const char* other);
uint64_t GetFileTime(const char* name, uint32_t flags, uint32_t which);
// The host path that holds name: the archive file when the last mounted root holds it.
DString ResolveDiskPath(const char* name, uint32_t flags);
// MakeUniqueName on the data path of pattern; the data folder is cut from the front again
// unless 0x20.
bool MakeUniqueDataName(DString& out, const char* pattern, uint32_t flags);
bool FileExistsInArchives(const char* name, uint32_t flags);
const char* GetCacheFolderName();
