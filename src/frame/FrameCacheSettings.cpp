/*
 * Keeps four process-wide cache switches in plain globals, stored as given and without locking,
 * and derives the cache file extension from the compression switch and the default frame depth.
 */
#include "frame/FrameCacheSettings.h"

#include "frame/Frame.h"

namespace {

bool g_bCompressed = true;
bool g_bNoJpeg = false;
bool g_bForceLossless = false;
uint32_t g_JpegQuality = 65;

}  // namespace

void SetFrameCacheCompression(bool on) { g_bCompressed = on; }
bool IsFrameCacheCompressed() { return g_bCompressed; }
void SetFrameCacheNoJPEG(bool noJpeg) { g_bNoJpeg = noJpeg; }
bool IsFrameCacheNoJPEG() { return g_bNoJpeg; }
void SetFrameCacheForceLossless(bool forceLossless) { g_bForceLossless = forceLossless; }
bool IsFrameCacheForceLossless() { return g_bForceLossless; }
void SetFrameCacheJPEGQuality(uint32_t quality) { g_JpegQuality = quality; }
uint32_t GetFrameCacheJPEGQuality() { return g_JpegQuality; }

const char* GetFrameCacheExtension() {
  // Compression is tested first, so the default frame depth matters here only while compression is
  // off.
  if (g_bCompressed) return "FRAME";
  switch (GetDefaultFrameBitDepth()) {
    case 8:
      return "frm";
    case 16:
      return "frm16";
    case 24:
      return "frm24";
    case 32:
      return "frm32";
    default:
      return "";
  }
}
