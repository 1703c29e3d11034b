// The process-wide settings of frame caches: whether caches are compressed, whether the
// JPEG form may be used, the JPEG quality and whether a build forces the lossless form.
// The start-up switches them from the command line; stand-alone frames change quality and
// lossless for their own build and put them back after.
#pragma once

#include <cstdint>

void SetFrameCacheCompression(bool on);
bool IsFrameCacheCompressed();
void SetFrameCacheNoJPEG(bool noJpeg);
bool IsFrameCacheNoJPEG();
void SetFrameCacheForceLossless(bool forceLossless);
bool IsFrameCacheForceLossless();
void SetFrameCacheJPEGQuality(uint32_t quality);
uint32_t GetFrameCacheJPEGQuality();
// "FRAME" while caches are compressed, otherwise by the default frame depth ("frm",
// "frm16", "frm24", "frm32"; "" for any other depth).
const char* GetFrameCacheExtension();
