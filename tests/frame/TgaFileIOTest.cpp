/*
 * Checks reading and writing of TGA images byte by byte, with files assembled in memory so that
 * every header field and packet is under the test's control. Header, TestPixel and MakeTga build
 * the input, Decode turns it into a frame, and Encode runs a single row encoder on its own. The
 * reading tests go from well-formed files to truncated and randomly damaged ones; the writing
 * tests compare the output with literal bytes or read it back. Cases that touch the disk use a
 * temporary folder, and fatal errors are caught by a capture object instead of ending the program.
 */
#include "frame/TgaFileIO.h"

#include <array>
#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blit/BlitTables.h"
#include "blit/Palette.h"
#include "core/FileOpen.h"
#include "frame/Frame.h"
#include "support/TestSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds the 18-byte header. Sizes are stored low byte first, so a width of 30000 (0x7530) becomes
// 0x30, 0x75. The colour map fields and the origin stay zero.
Bytes Header(uint8_t type, uint16_t width, uint16_t height, uint8_t depth, uint8_t descriptor = 0,
             uint8_t idLength = 0, uint8_t mapType = 0) {
  return {idLength,
          mapType,
          type,
          0,
          0,
          0,
          0,
          0,
          0,
          0,
          0,
          0,
          uint8_t(width),
          uint8_t(width >> 8),
          uint8_t(height),
          uint8_t(height >> 8),
          depth,
          descriptor};
}

std::string AsString(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Pixel (x, y) of the test image, blue, green, red, alpha; (1, 0) is black.
std::array<uint8_t, 4> TestPixel(int x, int y) {
  // Black with a non-zero alpha separates the two rules for transparency: a 32-bit file must keep
  // the 77, a 24-bit file must turn this pixel transparent.
  if (x == 1 && y == 0) return {0, 0, 0, 77};
  // Blue changes with x, so neighbours in a row differ and a swapped row or column shows. Pixel
  // (3, 2), for example, is 13, 22, 36, 123.
  return {uint8_t(10 + x), uint8_t(20 + y), uint8_t(30 + x * y), uint8_t(100 + x + 10 * y)};
}

// A 4 x 3 image: rows stored in file order (bottom first unless topFirst), as raw pixel data
// or as run-length packets (one raw packet and one run per row, the run covering the last two
// pixels when they are equal, which they are not here, so two raw packets per row).
Bytes MakeTga(uint8_t type, uint8_t depth, bool topFirst, uint8_t idLength = 0) {
  const int width = 4, height = 3, pixelBytes = depth / 8;
  // Descriptor bit 0x20 marks rows stored from the top; without it the first stored row is the
  // bottom one.
  Bytes file = Header(type, width, height, depth, topFirst ? 0x20 : 0, idLength);
  file.insert(file.end(), idLength, 0xAB);
  for (int r = 0; r < height; ++r) {
    // Converts the stored row to a picture row: bottom first, stored row 0 holds y = 2.
    const int y = topFirst ? r : height - 1 - r;
    // Type 10 alone gets packet headers. Type 9 is written as plain pixels like type 2, which is
    // how the reader is expected to take it.
    if (type == 10) file.push_back(1);  // raw packet of 2
    for (int x = 0; x < width; ++x) {
      // Starts the row's second raw packet; the header holds the count less one.
      if (type == 10 && x == 2) file.push_back(1);
      auto p = TestPixel(x, y);
      // At 24 bits the fourth byte, alpha, is left out.
      file.insert(file.end(), p.begin(), p.begin() + pixelBytes);
    }
  }
  return file;
}

// Returns the decoder's own code; the tests below expect 4 for the 4 x 3 image and 0 for input
// that is refused.
int32_t Decode(CFrame& frame, const Bytes& file, int32_t depth, CPalette* palette = nullptr,
               const char* path = "x.TGA") {
  return DecodeTGAIntoFrame(&frame, file.data(), uint32_t(file.size()), path, palette, depth);
}

// Fits 32-bit frames alone. The row table counts in pixels, so x is added before the sum is scaled
// to bytes.
std::array<uint8_t, 4> Pixel32(CFrame& frame, int x, int y) {
  std::array<uint8_t, 4> p;
  std::memcpy(p.data(), frame.GetPixels() + (size_t(frame.GetRowTable()[y]) + x) * 4, 4);
  return p;
}

// The worst case is a single 8-bit pixel, which takes a header and a value, twice its size. The
// buffer has two spare bytes beyond that limit, and the count is checked before the result is cut
// to length.
Bytes Encode(uint32_t (*encoder)(uint8_t*, const uint8_t*, int32_t), const Bytes& row, int pixelBytes) {
  Bytes out(row.size() * 2 + 2, 0xEE);
  const uint32_t count = encoder(out.data(), row.data(), int32_t(row.size() / pixelBytes));
  EXPECT_LE(count, row.size() * 2);
  out.resize(count);
  return out;
}

}  // namespace

// An expected depth of 0 stands for a header that must be refused. The last case has a valid type
// and depth but declares a colour map, which is enough to reject it.
TEST(TgaHeader, AcceptsTrueColourTypesAtTwentyFourAndThirtyTwoBits) {
  struct Case {
    Bytes header;
    uint32_t depth;
  } cases[] = {
      {Header(2, 1, 1, 24), 24}, {Header(9, 1, 1, 32), 32}, {Header(10, 1, 1, 32), 32},
      {Header(10, 1, 1, 16), 0}, {Header(2, 1, 1, 8), 0},   {Header(1, 1, 1, 24), 0},
      {Header(3, 1, 1, 24), 0},  {Header(11, 1, 1, 24), 0}, {Header(2, 1, 1, 24, 0, 0, 1), 0},
  };
  CTGAFileIO io;
  for (const Case& c : cases) {
    TGAHeader header;
    EXPECT_EQ(ParseTGAHeader(c.header.data(), header), c.depth != 0) << "type " << int(c.header[2]);
    EXPECT_EQ(io.GetBitDepth(c.header.data(), uint32_t(c.header.size())), c.depth)
        << "type " << int(c.header[2]);
  }
  // One byte short of a full header.
  EXPECT_EQ(io.GetBitDepth(cases[0].header.data(), 17), 0u);
  EXPECT_STREQ(io.GetExtension(), ".TGA");
  EXPECT_FALSE(io.ForceRebuild());
}

// However the rows are stored and packed, the frame must come out the same, with row 0 at the top.
TEST(TgaRead, TypesDepthsAndRowOrders) {
  for (uint8_t type : {2, 9, 10}) {
    for (uint8_t depth : {24, 32}) {
      for (bool topFirst : {false, true}) {
        SCOPED_TRACE(testing::Message()
                     << "type " << int(type) << " depth " << int(depth) << " top " << topFirst);
        CFrame frame;
        ASSERT_EQ(Decode(frame, MakeTga(type, depth, topFirst), 32), 4);
        ASSERT_EQ(frame.GetWidth(), 4);
        ASSERT_EQ(frame.GetHeight(), 3);
        ASSERT_EQ(frame.GetBitsPerPixel(), 32);
        for (int y = 0; y < 3; ++y) {
          for (int x = 0; x < 4; ++x) {
            auto want = TestPixel(x, y);
            // Without alpha in the file, black is transparent and everything else opaque.
            if (depth == 24) want[3] = (x == 1 && y == 0) ? 0 : 255;
            EXPECT_EQ(Pixel32(frame, x, y), want) << x << "," << y;
          }
        }
      }
    }
  }
}

TEST(TgaRead, ConvertsIntoEveryFrameDepth) {
  BuildBlitColorTables();
  const Bytes file = MakeTga(2, 32, true);
  CFrame frame24;
  ASSERT_EQ(Decode(frame24, file, 24), 4);
  const auto p = TestPixel(2, 1);
  // Pixel (2, 1) is number 4 + 2 = 6 in the buffer, so its three bytes start at offset 18.
  EXPECT_EQ(std::memcmp(frame24.GetPixels() + (4 + 2) * 3, p.data(), 3), 0);

  CFrame frame16;
  ASSERT_EQ(Decode(frame16, file, 16), 4);
  uint16_t packed;
  std::memcpy(&packed, frame16.GetPixels() + (4 + 2) * 2, 2);
  EXPECT_EQ(packed, PackColor565(p[2], p[1], p[0]));

  CPalette palette;
  palette.SetKind(CPalette::kColors);
  // White everywhere else leaves entries 0 and 7 as the exact matches, so getting 7 proves that
  // entry 0 was passed over.
  for (int i = 0; i < 256; ++i) palette.SetEntry(i, 255, 255, 255);
  palette.SetEntry(0, p[2], p[1], p[0]);  // entry 0 is never chosen for a colour
  palette.SetEntry(7, p[2], p[1], p[0]);
  CFrame frame8;
  ASSERT_EQ(Decode(frame8, file, 8, &palette), 4);
  EXPECT_EQ(frame8.GetPixels()[4 + 2], 7);
  EXPECT_EQ(frame8.GetPixels()[1], 0) << "black is index 0";

  CFrame unsupported;
  // A frame depth outside 8, 16, 24 and 32 is refused.
  EXPECT_EQ(Decode(unsupported, file, 12), 0);
}

TEST(TgaRead, KeepsAFrameOfTheImageSizeAndSkipsTheIdField) {
  CFrame frame;
  ASSERT_TRUE(frame.Create(4, 3, 24));
  const uint8_t* pixels = frame.GetPixels();
  // The frame already has the image's size, so its buffer is reused and the requested 32 bits are
  // ignored. The 200 id bytes must be skipped, or the first packet would be read from the filler.
  ASSERT_EQ(Decode(frame, MakeTga(10, 32, false, 200), 32), 4);
  EXPECT_EQ(frame.GetBitsPerPixel(), 24) << "a frame of the right size keeps its depth";
  EXPECT_EQ(frame.GetPixels(), pixels);
  const auto p = TestPixel(3, 2);
  EXPECT_EQ(std::memcmp(frame.GetPixels() + (8 + 3) * 3, p.data(), 3), 0);

  // Twelve pixels again but in another shape: width and height have to match, not just the pixel
  // count, so the frame is made anew at the requested depth.
  ASSERT_TRUE(frame.Create(2, 6, 24));
  ASSERT_EQ(Decode(frame, MakeTga(2, 24, false), 32), 4);
  EXPECT_EQ(frame.GetWidth(), 4);
  EXPECT_EQ(frame.GetHeight(), 3);
  EXPECT_EQ(frame.GetBitsPerPixel(), 32);
}

TEST(TgaRead, RunPacketsAcrossRowsAreReportedWithTheRow) {
  struct Case {
    bool topFirst;
    int storedRow;
    int expectedLine;
  } cases[] = {{false, 0, 2}, {false, 2, 0}, {true, 1, 1}};
  for (const Case& c : cases) {
    // The high bit marks a run and the low seven bits hold the length less one, so 0x84 repeats
    // its pixel five times and 0x81 twice.
    Bytes file = Header(10, 4, 3, 24, c.topFirst ? 0x20 : 0);
    for (int r = 0; r < 3; ++r) {
      // A run of 5 in a row of 4 pixels, or a row of two runs of 2.
      const Bytes row = r == c.storedRow ? Bytes{0x84, 1, 2, 3} : Bytes{0x81, 1, 2, 3, 0x81, 4, 5, 6};
      file.insert(file.end(), row.begin(), row.end());
    }
    testsupport::FatalCapture capture;
    CFrame frame;
    // A run past the end of its row is a fatal error that exits with -1, unlike a file that is too
    // short, which gives 0.
    EXPECT_EQ(testsupport::CaptureExit([&] { Decode(frame, file, 32, nullptr, "Art/Broken.TGA"); }), -1);
    ASSERT_EQ(capture.Boxes().size(), 1u);
    EXPECT_EQ(capture.Boxes()[0].Title, "FATAL ERROR");
    EXPECT_EQ(capture.Boxes()[0].Text, "The TGA you loaded 'Art/Broken.TGA' is corrupt (line " +
                                           std::to_string(c.expectedLine) + ").");
  }
}

// Sizes are checked against the bytes at hand before a frame is created, so a false header cannot
// ask for gigabytes: 30000 x 30000 at four bytes a pixel is 3.6 billion bytes.
TEST(TgaRead, TruncatedAndOversizedFilesFailWithoutAllocating) {
  Bytes raw = MakeTga(2, 32, false);
  Bytes rle = MakeTga(10, 24, false);
  // Claims 30000 x 30000 pixels with a few bytes of data.
  Bytes huge = Header(10, 30000, 30000, 32);
  // One run packet of 128 pixels, far from enough to fill even the first row.
  huge.insert(huge.end(), {0xFF, 1, 2, 3, 4});
  Bytes hugeRaw = Header(2, 30000, 30000, 32);
  hugeRaw.resize(hugeRaw.size() + 64, 7);
  Bytes idPastEnd = Header(2, 1, 1, 24, 0, 200);
  // The id claims 200 bytes, but 100 follow the header.
  idPastEnd.resize(18 + 100);
  struct Case {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"header only", Bytes(raw.begin(), raw.begin() + 18)},
      {"short header", Bytes(raw.begin(), raw.begin() + 10)},
      {"raw, one byte missing", Bytes(raw.begin(), raw.end() - 1)},
      {"run-length, last pixel cut", Bytes(rle.begin(), rle.end() - 2)},
      {"run-length, last packet header only", Bytes(rle.begin(), rle.end() - 6)},
      {"zero width", Header(2, 0, 3, 24)},
      {"huge run-length", huge},
      {"huge raw", hugeRaw},
      {"id past the end", idPastEnd},
  };
  // The run-length cuts both hit the last packet, two pixels of three bytes: taking 2 bytes leaves
  // its final pixel incomplete, taking 6 leaves just the header.
  for (const Case& c : cases) {
    CFrame frame;
    EXPECT_EQ(Decode(frame, c.bytes, 32), 0) << c.name;
    // Tests for names that begin with "huge"; those frames must still have no pixel buffer.
    if (std::string(c.name).rfind("huge", 0) == 0) {
      EXPECT_EQ(frame.GetPixels(), nullptr) << c.name;
    }
  }
  CTGAFileIO io;
  CFrame frame;
  EXPECT_EQ(io.ReadFrame(&frame, raw.data(), uint32_t(raw.size()), "x.TGA", 32), 4);
  // Thirty bytes hold the header and three of the twelve pixels. The frame already has the right
  // size from the read above, so the shortage must be found without a new allocation.
  EXPECT_EQ(io.ReadFrame(&frame, raw.data(), 30, "x.TGA", 32), 0);
}

TEST(TgaRead, DamagedBytesFailOrReportButNeverOverrun) {
  // The fixed seed repeats the same damage from run to run, so a failure can be reproduced.
  std::mt19937 random(1234);
  testsupport::FatalCapture capture;
  for (uint8_t type : {2, 10}) {
    for (uint8_t depth : {24, 32}) {
      // Three id bytes put the id length and the skip over it within reach of the damage as well.
      const Bytes good = MakeTga(type, depth, false, 3);
      for (int i = 0; i < 300; ++i) {
        // Cuts the file at a random length, from empty to complete, before up to three bytes are
        // replaced. An empty file has no byte to replace, hence the check in the loop.
        Bytes damaged(good.begin(),
                      good.begin() + std::uniform_int_distribution<size_t>(0, good.size())(random));
        for (int flips = 0; flips < 3 && !damaged.empty(); ++flips) {
          damaged[std::uniform_int_distribution<size_t>(0, damaged.size() - 1)(random)] = uint8_t(random());
        }
        // Exact-size copies, so that the sanitizer sees any read past the end.
        CFrame frame;
        const int code = testsupport::CaptureExit([&] { Decode(frame, damaged, 32); });
        // Two outcomes are allowed: the decoder returns, whatever its code, or it stops with the
        // corrupt-file error.
        EXPECT_TRUE(code == INT32_MIN || code == -1);
        if (code == -1) {
          ASSERT_FALSE(capture.Boxes().empty());
          // The capture spans the whole test and collects the boxes of earlier rounds, so the
          // latest one is checked.
          EXPECT_EQ(capture.Boxes().back().Title, "FATAL ERROR");
        }
      }
    }
  }
}

// Pins how pixels are split into packets. At 24 and 32 bits two equal pixels already make a run,
// while at 8 bits it takes three, because a run of two would save nothing over two literal values.
TEST(TgaEncode, PacketChoice) {
  const Bytes a{1, 2, 3}, b{4, 5, 6};
  auto join = [](std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  EXPECT_EQ(Encode(EncodeTGARow24, a, 3), join({{0}, a})) << "one pixel: raw packet with header 0";
  EXPECT_EQ(Encode(EncodeTGARow24, join({b, a, a}), 3), join({{0}, b, {0x81}, a}));
  // The raw packet stops before the equal pair, so three literals (header 2) are followed by a run
  // of two.
  EXPECT_EQ(Encode(EncodeTGARow24, join({a, b, a, b, b}), 3), join({{2}, a, b, a, {0x81}, b}));
  Bytes many;
  for (int i = 0; i < 200; ++i) many.insert(many.end(), a.begin(), a.end());
  // A packet holds at most 128 pixels, so 200 become a run of 128 (0xFF) and one of 72 (0xC7).
  EXPECT_EQ(Encode(EncodeTGARow24, many, 3), join({{0xFF}, a, {0xC7}, a}));

  const Bytes p32{1, 2, 3, 4}, q32{1, 2, 3, 5};
  EXPECT_EQ(Encode(EncodeTGARow32, join({p32, q32, q32}), 4), join({{0}, p32, {0x81}, q32}))
      << "alpha counts";

  // The raw packet takes 9 and the first 7, and the last pixel gets a packet of its own.
  EXPECT_EQ(Encode(EncodeTGARow8, {9, 7, 7}, 1), (Bytes{1, 9, 7, 0, 7})) << "two equal 8-bit pixels stay raw";
  EXPECT_EQ(Encode(EncodeTGARow8, {5, 5, 5, 6}, 1), (Bytes{0x82, 5, 0, 6}));
  EXPECT_EQ(Encode(EncodeTGARow8, Bytes(200, 3), 1), (Bytes{0xFF, 3, 0xC7, 3}));
  EXPECT_EQ(Encode(EncodeTGARow8, {4}, 1), (Bytes{0, 4}));
  // The last argument is the number of pixels after the first: 2 for three pixels, 0 for a single
  // one, which still counts as one raw pixel.
  EXPECT_EQ(CountRawPixels(join({a, b, b}).data(), 3, 2), 1);
  EXPECT_EQ(CountRawPixels(a.data(), 3, 0), 1);
}

TEST(TgaWrite, RoundTripsAndWritesTheDocumentedHeader) {
  testsupport::TempDataFolder folder;
  for (int depth : {24, 32}) {
    SCOPED_TRACE(depth);
    CFrame source;
    ASSERT_EQ(Decode(source, MakeTga(2, 32, false), depth), 4);
    ASSERT_TRUE(WriteFrameAsTGA(&source, "Out.TGA", 0));
    const std::string written = folder.Read("Out.TGA");
    ASSERT_GE(written.size(), 18u);
    // Output is run-length packed with descriptor 0, so rows are stored bottom first even though
    // the frame has row 0 at the top.
    EXPECT_EQ(written.substr(0, 18), AsString(Header(10, 4, 3, uint8_t(depth))));
    CFrame back;
    const Bytes bytes(written.begin(), written.end());
    ASSERT_EQ(Decode(back, bytes, depth), 4);
    EXPECT_EQ(std::memcmp(back.GetPixels(), source.GetPixels(), size_t(12) * (depth / 8)), 0);
  }

  BuildBlitColorTables();
  CFrame frame16;
  ASSERT_TRUE(frame16.Create(2, 1, 16));
  const uint16_t red = uint16_t(PackColor565(255, 0, 0));
  // Sets the first pixel alone; the second stays zero and is expected as black in the file.
  std::memcpy(frame16.GetPixels(), &red, 2);
  // The offset must neither shift the written picture nor be lost by writing.
  frame16.SetOffset(-5, 3);
  ASSERT_TRUE(WriteFrameAsTGA(&frame16, "Sixteen.TGA", 0));
  EXPECT_EQ(frame16.GetOffsetX(), -5);
  // A 16-bit frame is written at 24 bits. Red and black come out as two raw packets of one pixel
  // each, blue first: 0, 0 0 255 and 0, 0 0 0.
  EXPECT_EQ(folder.Read("Sixteen.TGA"),
            AsString({0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 24, 0, 0, 0, 0, 255, 0, 0, 0, 0}));
}

TEST(TgaWrite, EightBitFramesCarryTheirPaletteOrAGreyRamp) {
  testsupport::TempDataFolder folder;
  CFrame frame;
  ASSERT_TRUE(frame.Create(3, 1, 8));
  frame.GetPixels()[0] = 2;
  frame.GetPixels()[1] = 2;
  frame.GetPixels()[2] = 2;
  ASSERT_TRUE(WriteFrameAsTGA(&frame, "Grey.TGA", 0));
  std::string grey = folder.Read("Grey.TGA");
  // Header, 256 palette entries of three bytes, and a single run packet of two bytes.
  ASSERT_EQ(grey.size(), 18u + 768 + 2);
  EXPECT_EQ(grey.substr(0, 18), AsString({0, 1, 9, 0, 0, 0, 1, 24, 0, 0, 0, 0, 3, 0, 1, 0, 8, 0}));
  // Without a palette, entry n of the ramp is grey n; this looks at the middle byte of entry 200.
  EXPECT_EQ(uint8_t(grey[18 + 3 * 200 + 1]), 200);
  EXPECT_EQ(grey.substr(18 + 768), AsString({0x82, 2}));

  CPalette palette;
  palette.SetKind(CPalette::kColors);
  palette.SetEntry(2, 10, 20, 30);
  frame.SetPalette(palette);
  ASSERT_TRUE(WriteFrameAsTGA(&frame, "Palette.TGA", 0));
  std::string mapped = folder.Read("Palette.TGA");
  ASSERT_EQ(mapped.size(), grey.size());
  // Entry 2 starts six bytes into the table.
  EXPECT_EQ(mapped.substr(18 + 6, 3), AsString({30, 20, 10})) << "entries as stored: blue, green, red";
}

TEST(TgaWrite, RunLengthFramesAreWrittenFromTheirTopLeftPixel) {
  testsupport::TempDataFolder folder;
  // Row y: skip y pixels, one literal pixel of index 7, skip the rest of the 5.
  std::vector<uint8_t> planes[5];
  std::vector<uint32_t> rows[5];
  for (int y = 0; y < 3; ++y) {
    // The row's start is noted before its four bytes are added, giving offsets 0, 4 and 8.
    rows[0].push_back(uint32_t(planes[0].size()));
    // 0x80 plus a count skips pixels and 0x41 introduces one literal. For row 1 that is skip 1,
    // pixel 7, skip 3, five pixels in all.
    planes[0].insert(planes[0].end(), {uint8_t(0x80 | y), 0x41, 7, uint8_t(0x80 | (4 - y))});
  }
  CFrame frame;
  ASSERT_TRUE(frame.CreateRunLength(5, 3, kFormat8 | kFormatRunLength5Level, planes, rows));
  // A negative offset, so a writer that read from (0, 0) instead of the frame's own corner would
  // miss pixels.
  frame.SetOffset(-2, -1);
  ASSERT_TRUE(WriteFrameAsTGA(&frame, "Runs.TGA", 0));
  const std::string written = folder.Read("Runs.TGA");
  ASSERT_EQ(written.size(), 18u + 768 + 3 * 7);
  // Bottom row first. Row 2 reads 0 0 7 0 0 and is stored as a raw packet of four pixels and one
  // of a single pixel, seven bytes; skipped pixels are written as index 0.
  EXPECT_EQ(written.substr(18 + 768),
            AsString({3, 0, 0, 7, 0, 0, 0, 3, 0, 7, 0, 0, 0, 0, 3, 7, 0, 0, 0, 0, 0}));
}

// The frame has to be checked before the file is opened, since opening for writing would already
// empty an existing file or leave a new one behind.
TEST(TgaWrite, FramesThatCannotBeWrittenLeaveTheFile) {
  testsupport::TempDataFolder folder;
  folder.Write("Old.TGA", "old contents");
  CFrame empty;
  EXPECT_FALSE(WriteFrameAsTGA(&empty, "Old.TGA", 0));
  EXPECT_FALSE(WriteFrameAsTGA(nullptr, "Old.TGA", 0));
  EXPECT_FALSE(WriteFrameAsTGA(&empty, "New.TGA", 0));
  EXPECT_EQ(folder.Read("Old.TGA"), "old contents");
  EXPECT_FALSE(folder.Exists("New.TGA"));
  CFrame frame;
  ASSERT_TRUE(frame.Create(1, 1, 24));
  // A missing folder makes the write fail unless kOpenCreateFolders is passed.
  EXPECT_FALSE(WriteFrameAsTGA(&frame, "Missing Folder/x.TGA", 0));
  EXPECT_TRUE(WriteFrameAsTGA(&frame, "Made Folder/x.TGA", kOpenCreateFolders));
  EXPECT_TRUE(folder.Exists("Made Folder/x.TGA"));
}

// Type 10 is the one case here that counts as compressed. A file that is absent or too short to
// hold a header is reported as uncompressed, so true does not mean the file can be read.
TEST(TgaFile, IsUncompressedReadsTheHeader) {
  testsupport::TempDataFolder folder;
  folder.Write("Raw.TGA", AsString(MakeTga(2, 24, false)));
  folder.Write("Packed.TGA", AsString(MakeTga(10, 24, false)));
  folder.Write("Nine.TGA", AsString(MakeTga(9, 24, false)));
  folder.Write("Junk.TGA", "not an image");
  CTGAFileIO io;
  EXPECT_TRUE(io.IsUncompressed("Raw.TGA", 0));
  EXPECT_FALSE(io.IsUncompressed("Packed.TGA", 0));
  EXPECT_TRUE(io.IsUncompressed("Nine.TGA", 0));
  EXPECT_TRUE(io.IsUncompressed("Junk.TGA", 0));
  EXPECT_TRUE(io.IsUncompressed("Absent.TGA", 0));
}
