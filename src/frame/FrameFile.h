// The two stored forms of a frame: the frame record (header, buffers and row tables as they
// are in memory, inside a sequence's binary form) and the frame cache file (pixels at 32 bits,
// compressed losslessly, or as JPEG plus an alpha plane when that is clearly smaller).
#pragma once

#include <cstdint>

#include "core/DString.h"

class CFile;
class CFrame;

enum : uint8_t { kFrameRecordVersion = 53 };
// Above this a record's block size is damage, not data.
constexpr uint32_t kFrameRecordMaxBlock = 16000000;

bool WriteFrameRecord(CFrame* frame, CFile& file);
// False for another version or a record that stops short or does not fit its frame. A block
// size above the limit is a damaged data set and ends the program with its report.
bool ReadFrameRecord(CFrame* frame, CFile& file);

// The 32-bit pixel body of a plain 32-bit frame whose pitch equals its width.
bool WriteFramePixels32(CFrame* frame, CFile& file, int32_t jpegQuality, bool forceLossless);
// Replaces the frame's storage (and drops its palette) by a plain 32-bit frame from the body.
bool ReadFramePixels32(CFrame* frame, CFile& file);

// "Cache/<folder>/<name>.Frame".
DString GetFrameCachePath(const char* folder, const char* name);
bool SaveFrameCache(CFrame* frame, const char* folder, const char* name, int32_t jpegQuality,
                    bool forceLossless);
bool LoadFrameCache(CFrame* frame, const char* folder, const char* name);

// The JPEG form is kept only when it saves about 5 % and 200 bytes.
bool PreferJpegCacheForm(uint32_t jpegBytes, uint32_t losslessBytes);

// Alpha as the cache keeps it: multiples of step, the top values rounded to 255, and the
// smallest non-zero values raised to step.
uint8_t QuantizeCacheAlpha(uint8_t value, int32_t step);
