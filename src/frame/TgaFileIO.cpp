/*
 * Converts between TGA bytes and frame pixels. Reading goes from ParseTGAHeader through the size
 * checks of DecodeTGAIntoFrame and then row by row: DecodeTGARow unpacks a run-length row into a
 * buffer, and ConvertRow changes the row to the frame's depth. Writing goes the other way:
 * WriteFrameAsTGA gathers header, optional colour map and encoded rows in one vector and hands it
 * over in a single call. The CTGAFileIO methods are thin entries to these functions and keep no
 * state between calls.
 */
#include "frame/TgaFileIO.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "blit/BlitTables.h"
#include "blit/Palette.h"
#include "core/ByteOrder.h"
#include "core/DString.h"
#include "core/FatalError.h"
#include "core/FileOpen.h"
#include "frame/Frame.h"

IMPLEMENT_CLASS(CTGAFileIO, 1.0f, nullptr);

namespace {

// The kType values are compared with the whole image type byte, while kDescriptorTopFirst is a
// single bit tested inside the descriptor byte.
enum : uint8_t {
  kTypeTrueColor = 2,
  kTypeColorMappedRle = 9,
  kTypeTrueColorRle = 10,
  kDescriptorTopFirst = 0x20,
};

// Low byte first: 300 (0x012C) is appended as 2C 01. Bits above the sixteenth are dropped.
void AppendLittle16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(uint8_t(value));
  out.push_back(uint8_t(value >> 8));
}

// DecodeTGARow relies on this not returning: its next step would write the packet's pixels past
// the end of the row. A null path is shown as an empty name.
[[noreturn]] void ReportCorruptRow(const char* path, int32_t row) {
  DString text;
  text.Format("The TGA you loaded '%s' is corrupt (line %d).", path != nullptr ? path : "", row);
  ExitWithFatalDataError("FATAL ERROR", text.GetText());
}

// One stored row (blue, green, red[, alpha]) into a frame row of frameBits bits per pixel.
void ConvertRow(const uint8_t* source, int32_t sourceBytes, uint8_t* destination, int32_t frameBits,
                int32_t width, CPalette* palette) {
  for (int32_t x = 0; x < width; ++x, source += sourceBytes) {
    const uint8_t blue = source[0], green = source[1], red = source[2];
    const bool black = (blue | green | red) == 0;
    switch (frameBits) {
      case 8:
        // Black is fixed to index 0 without a palette search; other colours take the index
        // FindColor answers.
        destination[x] = black ? 0 : palette->FindColor(red, green, blue, 1, 256);
        break;
      case 16: {
        const uint32_t packed = PackColor565(red, green, blue);
        // Stored low byte first, whatever the byte order of the machine.
        destination[x * 2] = uint8_t(packed);
        destination[x * 2 + 1] = uint8_t(packed >> 8);
        break;
      }
      case 24:
        // Both sides hold blue, green, red in that order, so three bytes copy straight over and a
        // source alpha is dropped.
        std::memcpy(destination + x * 3, source, 3);
        break;
      default:
        std::memcpy(destination + x * 4, source, 3);
        // A 24-bit source has no alpha, so one is derived from the colour: 0 for black, 255 for
        // anything else.
        destination[x * 4 + 3] = sourceBytes == 4 ? source[3] : (black ? 0 : 255);
        break;
    }
  }
}

// Whole pixels compared: 3 or 4 bytes.
bool SamePixel(const uint8_t* a, const uint8_t* b, int32_t pixelBytes) {
  return std::memcmp(a, b, pixelBytes) == 0;
}

// Greedy: at each position it measures the run of equal pixels and writes either a repeat packet
// or a raw one. With pixels A B B the output is 00 A, then 81 B; with A B C it is 01 A B, then 00
// C.
uint32_t EncodeTrueColorRow(uint8_t* destination, const uint8_t* pixels, int32_t pixelCount,
                            int32_t pixelBytes) {
  uint8_t* out = destination;
  int32_t p = 0;
  while (p < pixelCount) {
    // Counts the pixels after the current one, so the look-ahead stays inside the row and a packet
    // holds at most 128 pixels, the most its seven count bits can express.
    const int32_t limit = std::min(127, pixelCount - p - 1);
    const uint8_t* pixel = pixels + p * pixelBytes;
    int32_t k = 0;
    while (k < limit && SamePixel(pixel, pixel + (k + 1) * pixelBytes, pixelBytes)) ++k;
    // Two equal pixels already pay off: a repeat packet costs one header byte and one pixel, less
    // than two raw pixels of 3 or 4 bytes.
    if (k >= 1) {
      *out++ = uint8_t(0x80 | k);
      std::memcpy(out, pixel, pixelBytes);
      out += pixelBytes;
      p += k + 1;
    } else {
      // The raw packet stops before the next equal pair, which then starts a repeat packet. For
      // the last pixel of the row limit is 0 and the count still comes back as 1, so p moves on.
      const int32_t n = CountRawPixels(pixel, pixelBytes, limit);
      *out++ = uint8_t(n - 1);
      std::memcpy(out, pixel, size_t(n) * pixelBytes);
      out += n * pixelBytes;
      p += n;
    }
  }
  return uint32_t(out - destination);
}

}  // namespace

// raw must hold at least kTGAHeaderSize bytes; callers check that first. The fields are copied one
// by one because the struct may contain padding that the stored header lacks. They are filled in
// even when the answer is false.
bool ParseTGAHeader(const uint8_t* raw, TGAHeader& header) {
  header.m_IdLength = raw[0];
  header.m_ColorMapType = raw[1];
  header.m_ImageType = raw[2];
  header.m_ColorMapFirst = ReadLE16(raw + 3);
  header.m_ColorMapLength = ReadLE16(raw + 5);
  header.m_ColorMapEntrySize = raw[7];
  header.m_OriginX = ReadLE16(raw + 8);
  header.m_OriginY = ReadLE16(raw + 10);
  header.m_Width = ReadLE16(raw + 12);
  header.m_Height = ReadLE16(raw + 14);
  header.m_PixelDepth = raw[16];
  header.m_Descriptor = raw[17];
  const bool typeKnown = header.m_ImageType == kTypeTrueColor || header.m_ImageType == kTypeColorMappedRle ||
                         header.m_ImageType == kTypeTrueColorRle;
  // A colour map type of 0 also means that no map lies between the id bytes and the pixels, which
  // DecodeTGAIntoFrame counts on when it computes dataStart.
  return header.m_ColorMapType == 0 && typeKnown && (header.m_PixelDepth == 24 || header.m_PixelDepth == 32);
}

const uint8_t* DecodeTGARow(const uint8_t* source, const uint8_t* sourceEnd, uint8_t* destination,
                            int32_t pixelDepth, int32_t pixelCount, const char* path, int32_t row) {
  const int32_t pixelBytes = pixelDepth / 8;
  int32_t count = 0;
  while (count < pixelCount) {
    if (source >= sourceEnd) return nullptr;
    const uint8_t packet = *source++;
    // The low seven bits hold the count less one, the top bit selects repeat or raw: 0x82 repeats
    // the next pixel three times, 0x02 is followed by three separate pixels.
    const int32_t n = (packet & 0x7F) + 1;
    // Must come before the copies below, which trust that n pixels fit into the rest of the row.
    if (count + n > pixelCount) ReportCorruptRow(path, row);
    uint8_t* out = destination + size_t(count) * pixelBytes;
    if (packet & 0x80) {
      if (sourceEnd - source < pixelBytes) return nullptr;
      for (int32_t i = 0; i < n; ++i) std::memcpy(out + i * pixelBytes, source, pixelBytes);
      source += pixelBytes;
    } else {
      const size_t bytes = size_t(n) * pixelBytes;
      if (size_t(sourceEnd - source) < bytes) return nullptr;
      std::memcpy(out, source, bytes);
      source += bytes;
    }
    count += n;
  }
  return source;
}

int32_t DecodeTGAIntoFrame(CFrame* frame, const uint8_t* bytes, uint32_t size, const char* path,
                           CPalette* palette, int32_t depth) {
  TGAHeader header;
  // The size test has to stand before ParseTGAHeader, which reads all 18 bytes without knowing the
  // length.
  if (frame == nullptr || bytes == nullptr || size < kTGAHeaderSize || !ParseTGAHeader(bytes, header))
    return 0;
  const int32_t width = header.m_Width;
  const int32_t height = header.m_Height;
  const int32_t pixelBytes = header.m_PixelDepth / 8;
  const uint32_t dataStart = kTGAHeaderSize + header.m_IdLength;
  // Refusing dataStart > size here keeps the unsigned subtraction size - dataStart below from
  // wrapping round.
  if (width == 0 || height == 0 || dataStart > size) return 0;
  const bool runLength = header.m_ImageType == kTypeTrueColorRle;
  // 64 bits, because 65535 x 65535 pixels of 4 bytes would overflow 32. For run-length data the
  // bound is far lower: a row of 300 pixels at 24 bits needs at least 3 packets of 4 bytes, 12 in
  // all.
  const uint64_t rowBytes = uint64_t(width) * pixelBytes;
  // The least data that can hold every row: packets of at most 128 pixels, each a header byte
  // and at least one pixel. Checked before the frame is allocated from the header's size.
  const uint64_t needed =
      runLength ? uint64_t(height) * ((width + 127) / 128) * (1 + pixelBytes) : rowBytes * height;
  if (size - dataStart < needed) return 0;

  // A frame that is kept ignores depth and is overwritten in place, so a later return of 0 can
  // leave it partly filled.
  const bool keep = frame->GetPixels() != nullptr && (frame->GetFormat() & kFormatCompressedMask) == 0 &&
                    frame->GetWidth() == width && frame->GetHeight() == height;
  if (!keep && !frame->Create(width, height, depth)) return 0;
  const int32_t frameBits = frame->GetBitsPerPixel();
  if (frameBits != 8 && frameBits != 16 && frameBits != 24 && frameBits != 32) return 0;
  const int32_t frameBytes = frameBits / 8;
  if (palette == nullptr) palette = &GetDefaultPalette();

  // Uncompressed rows are converted straight from the input and need no buffer.
  std::vector<uint8_t> rowBuffer(runLength ? size_t(rowBytes) : 0);
  const uint8_t* source = bytes + dataStart;
  const uint8_t* end = bytes + size;
  const bool topFirst = (header.m_Descriptor & kDescriptorTopFirst) != 0;
  uint8_t* pixels = frame->GetPixels();
  const uint32_t* rows = frame->GetRowTable();
  for (int32_t r = 0; r < height; ++r) {
    // Without the top-first bit the first stored row is the bottom one: in an image 3 high, r = 0
    // goes to row 2.
    const int32_t destRow = topFirst ? r : height - 1 - r;
    const uint8_t* row = source;
    if (runLength) {
      source = DecodeTGARow(source, end, rowBuffer.data(), header.m_PixelDepth, width, path, destRow);
      if (source == nullptr) return 0;
      row = rowBuffer.data();
    } else {
      // No end test is needed here, since the size check above covered height full rows.
      source += rowBytes;
    }
    // The row table holds offsets in pixels, hence the factor frameBytes.
    ConvertRow(row, pixelBytes, pixels + size_t(rows[destRow]) * frameBytes, frameBits, width, palette);
  }
  return width;
}

int32_t CountRawPixels(const uint8_t* pixels, int32_t pixelBytes, int32_t limit) {
  int32_t n = 0;
  while (n < limit && !SamePixel(pixels + n * pixelBytes, pixels + (n + 1) * pixelBytes, pixelBytes)) ++n;
  return std::max(n, 1);
}

// A run must be at least three pixels long, as two equal bytes gain nothing. Otherwise a raw
// packet takes the next limit pixels without looking for runs inside them: 1 2 2 2 2 becomes 03 1
// 2 2 2, then 00 2.
uint32_t EncodeTGARow8(uint8_t* destination, const uint8_t* pixels, int32_t pixelCount) {
  uint8_t* out = destination;
  int32_t p = 0;
  while (p < pixelCount) {
    const int32_t limit = std::min(127, pixelCount - p - 1);
    int32_t k = 0;
    while (k < limit && pixels[p + k + 1] == pixels[p]) ++k;
    if (k >= 2) {
      *out++ = uint8_t(0x80 | k);
      *out++ = pixels[p];
      p += k + 1;
    } else {
      // limit is 0 at the last pixel; taking 1 instead keeps the loop moving.
      const int32_t n = std::max(limit, 1);
      *out++ = uint8_t(n - 1);
      std::memcpy(out, pixels + p, n);
      out += n;
      p += n;
    }
  }
  return uint32_t(out - destination);
}

uint32_t EncodeTGARow24(uint8_t* destination, const uint8_t* pixels, int32_t pixelCount) {
  return EncodeTrueColorRow(destination, pixels, pixelCount, 3);
}

uint32_t EncodeTGARow32(uint8_t* destination, const uint8_t* pixels, int32_t pixelCount) {
  return EncodeTrueColorRow(destination, pixels, pixelCount, 4);
}

bool WriteFrameAsTGA(CFrame* frame, const char* path, uint32_t flags) {
  if (frame == nullptr) return false;
  const int32_t bits = frame->GetBitsPerPixel();
  // Such frames go through a plain copy and a second call. That call ends the recursion as long as
  // the copy is neither 16-bit nor compressed.
  if (bits == 16 || (frame->GetFormat() & kFormatCompressedMask) != 0) {
    CFrame copy;
    if (!CopyFramePlain(frame, bits == 16 ? 24 : bits, copy)) return false;
    return WriteFrameAsTGA(&copy, path, flags);
  }
  const int32_t width = frame->GetWidth();
  const int32_t height = frame->GetHeight();
  const uint8_t* pixels = frame->GetPixels();
  // Checked before the file is opened, so that a frame that cannot be written leaves the file.
  if (pixels == nullptr || width <= 0 || height <= 0) return false;
  if (bits != 8 && bits != 24 && bits != 32) return false;

  const bool mapped = bits == 8;
  std::vector<uint8_t> out;
  out.reserve(kTGAHeaderSize + (mapped ? 768 : 0) + size_t(width) * height * (bits / 8) * 2);
  out.push_back(0);
  out.push_back(mapped ? 1 : 0);
  out.push_back(mapped ? kTypeColorMappedRle : kTypeTrueColorRle);
  AppendLittle16(out, 0);
  AppendLittle16(out, mapped ? 256 : 0);
  out.push_back(mapped ? 24 : 0);
  AppendLittle16(out, 0);
  AppendLittle16(out, 0);
  AppendLittle16(out, uint32_t(width));
  AppendLittle16(out, uint32_t(height));
  out.push_back(uint8_t(bits));
  out.push_back(0);
  if (mapped) {
    CPalette* palette = frame->GetAttachedPalette();
    if (palette != nullptr && palette->GetKind() == CPalette::kColors) {
      out.insert(out.end(), palette->GetData(), palette->GetData() + 768);
    } else {
      // Without a colour palette the map is a grey ramp, entry i being i, i, i.
      for (int32_t i = 0; i < 256; ++i) out.insert(out.end(), 3, uint8_t(i));
    }
  }
  const int32_t pixelBytes = bits / 8;
  // Twice the row is the worst case: a row of one 8-bit pixel takes a header byte and the pixel.
  std::vector<uint8_t> encoded(size_t(width) * pixelBytes * 2);
  const uint32_t* rows = frame->GetRowTable();
  // The descriptor was written as 0, so the bottom row has to come first.
  for (int32_t y = height - 1; y >= 0; --y) {
    const uint8_t* row = pixels + size_t(rows[y]) * pixelBytes;
    uint32_t count = bits == 8    ? EncodeTGARow8(encoded.data(), row, width)
                     : bits == 24 ? EncodeTGARow24(encoded.data(), row, width)
                                  : EncodeTGARow32(encoded.data(), row, width);
    out.insert(out.end(), encoded.begin(), encoded.begin() + count);
  }
  return WriteWholeImageFile(path, flags, out.data(), uint32_t(out.size()));
}

bool CTGAFileIO::WriteFrame(CFrame* frame, const char* path, uint32_t flags) {
  return WriteFrameAsTGA(frame, path, flags);
}

// A file that cannot be opened, is too short or has a header the parser refuses also answers true.
bool CTGAFileIO::IsUncompressed(const char* path, uint32_t flags) {
  CFile file;
  if (!CFile_Open(file, path, flags | kOpenRead)) return true;
  uint8_t raw[20] = {};
  const uint32_t count = file.Read(raw, sizeof(raw));
  file.Close();
  TGAHeader header;
  if (count < kTGAHeaderSize || !ParseTGAHeader(raw, header)) return true;
  return header.m_ImageType != kTypeTrueColorRle;
}

int32_t CTGAFileIO::ReadFrame(CFrame* frame, const uint8_t* bytes, uint32_t size, const char* path,
                              int32_t depth) {
  return DecodeTGAIntoFrame(frame, bytes, size, path, nullptr, depth);
}

// The depth stored in the file, 24 or 32, not that of a frame it would be read into; 0 when the
// header is refused.
uint32_t CTGAFileIO::GetBitDepth(const uint8_t* bytes, uint32_t size) {
  TGAHeader header;
  if (bytes == nullptr || size < kTGAHeaderSize || !ParseTGAHeader(bytes, header)) return 0;
  return header.m_PixelDepth;
}
