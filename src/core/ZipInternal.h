// What the parts of the zip file system share: record sizes, signatures and name rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/File.h"
#include "core/FileOpen.h"

namespace zip_internal {

constexpr uint32_t kLocalHeaderSize = 30;
constexpr uint32_t kCentralHeaderSize = 46;
constexpr uint32_t kEndRecordSize = 22;
constexpr uint32_t kNoOffset = 0xFFFFFFFFu;
constexpr uint32_t kArchiveOpenFlags = kOpenArchiveFile | kOpenRead;
constexpr uint32_t kEntryBlockSize = 4096;      // bytes an entry stream reads ahead
constexpr uint32_t kArchiveWindowSize = 65536;  // bytes an archive reads ahead for its streams

bool IsEndSignature(uint32_t signature);
bool ReadExactly(CFile& file, void* bytes, uint32_t count);
bool WriteExactly(CFile& file, const void* bytes, uint32_t count);
bool ReadSignature(CFile& file, uint32_t& signature);
bool WriteSignature(CFile& file, uint32_t signature);
bool FindEndRecord(CFile& file, uint64_t fileSize, uint64_t& offset, uint32_t& signature,
                   uint8_t (&record)[18]);
std::string FoldedName(const char* name);
std::string Normalized(const char* name);
uint32_t FolderLength(const std::string& name);
bool StartsWithNoCase(const std::string& text, const char* prefix, size_t length);
bool IsContainedName(const char* bytes, size_t length);
[[noreturn]] void FatalZipReport(const char* title, const char* format, const char* first,
                                 const char* second);

}  // namespace zip_internal
