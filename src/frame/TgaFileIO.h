// TGA files: every source image of the game is one.
//
// Read: true-colour images of 24 or 32 bits, uncompressed (image type 2, and type 9, which is
// read the same way) or run-length encoded (type 10), into frames of 8, 16, 24 or 32 bits.
// Written: always run-length encoded, lowest row first; 8-bit frames as type 9 with a 256-entry
// colour map, 24- and 32-bit frames as type 10, 16-bit frames through a 24-bit copy.
// A run-length packet never crosses the end of a row, so each row is coded by itself.
//
// Reading never trusts the header's size: a file whose data cannot hold the rows it claims is
// refused before anything is allocated, and decoding stops at the end of the bytes it was
// given. A packet that runs past the end of its row is the fatal corrupt-file report.
#pragma once

#include <cstdint>

#include "frame/ImageIO.h"

class CFrame;
class CPalette;

struct TGAHeader {
  uint8_t m_IdLength;
  uint8_t m_ColorMapType;
  uint8_t m_ImageType;
  uint16_t m_ColorMapFirst;
  uint16_t m_ColorMapLength;
  uint8_t m_ColorMapEntrySize;
  uint16_t m_OriginX;
  uint16_t m_OriginY;
  uint16_t m_Width;
  uint16_t m_Height;
  uint8_t m_PixelDepth;
  uint8_t m_Descriptor;  // 0x20: the first stored row is the top row
};

enum : uint32_t { kTGAHeaderSize = 18 };

// Parses the 18 header bytes; true when the header describes an image this reader takes.
bool ParseTGAHeader(const uint8_t* raw, TGAHeader& header);

// Fills the frame from a whole TGA file in memory. A frame without pixels or of another size is
// re-created at the image's size with depth bits per pixel; otherwise it keeps its depth. 8-bit
// frames take the nearest colours of palette (the default palette when null). Answers the image
// width, or 0 when the bytes are not a readable TGA or the frame depth is not supported.
int32_t DecodeTGAIntoFrame(CFrame* frame, const uint8_t* bytes, uint32_t size, const char* path,
                           CPalette* palette, int32_t depth);

// Decodes one run-length row of pixelCount pixels into destination (pixelCount x pixelBytes
// bytes). Answers the source position after the row, or null when the data ends first. A row
// whose packets hold more pixels than the row is the fatal corrupt-file report naming row.
const uint8_t* DecodeTGARow(const uint8_t* source, const uint8_t* sourceEnd, uint8_t* destination,
                            int32_t pixelDepth, int32_t pixelCount, const char* path, int32_t row);

// Writes the frame as a run-length TGA file (the caller's open flags, with 0x3 added). The
// whole file is encoded first and a failed write keeps the file that was there.
bool WriteFrameAsTGA(CFrame* frame, const char* path, uint32_t flags);

// Encode one row of pixelCount pixels into destination (at least twice the row's bytes);
// answer the encoded byte count.
uint32_t EncodeTGARow8(uint8_t* destination, const uint8_t* pixels, int32_t pixelCount);
uint32_t EncodeTGARow24(uint8_t* destination, const uint8_t* pixels, int32_t pixelCount);
uint32_t EncodeTGARow32(uint8_t* destination, const uint8_t* pixels, int32_t pixelCount);
// The raw packet's length at pixels: up to the first pixel that equals the one after it, at
// most limit, at least 1.
int32_t CountRawPixels(const uint8_t* pixels, int32_t pixelBytes, int32_t limit);

class CTGAFileIO : public CFrameImageIO {
  DECLARE_CLASS_INFO(CTGAFileIO, CFrameImageIO)

 public:
  CTGAFileIO() = default;
  ~CTGAFileIO() override = default;

  bool WriteFrame(CFrame* frame, const char* path, uint32_t flags) override;
  bool ForceRebuild() override { return false; }
  const char* GetExtension() override { return ".TGA"; }
  bool IsUncompressed(const char* path, uint32_t flags) override;
  int32_t ReadFrame(CFrame* frame, const uint8_t* bytes, uint32_t size, const char* path,
                    int32_t depth) override;
  uint32_t GetBitDepth(const uint8_t* bytes, uint32_t size) override;
};
