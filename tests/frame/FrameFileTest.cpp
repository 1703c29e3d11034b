/*
 * Frames are written to memory files and read back, first as whole records with header, planes and
 * row table, then as 32-bit pixel bodies and as cache files on disk. MemoryOut collects the bytes,
 * a test may alter some of them, and MemoryIn hands them to the reader. Damaged input must come
 * back as false, except for an oversized block, which ends the program. Tests that compare colours
 * exactly switch JPEG off around the write, since that form is lossy.
 */
#include "frame/FrameFile.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "blit/Color.h"
#include "blit/NormalBlitType.h"
#include "core/CompressedBlock.h"
#include "core/File.h"
#include "core/FileOpen.h"
#include "core/MemoryFile.h"
#include "frame/Frame.h"
#include "frame/FrameCacheSettings.h"
#include "frame/ImageIO.h"
#include "support/TestSupport.h"

namespace {

// A memory file holding bytes, read from the start.
struct MemoryIn {
  explicit MemoryIn(const std::vector<uint8_t>& bytes) {
    // One byte more than needed keeps the allocation non-empty for an empty vector.
    void* copy = std::malloc(bytes.size() + 1);
    std::memcpy(copy, bytes.data(), bytes.size());
    file.Attach(new CMemoryFile(copy, uint32_t(bytes.size()), true), kOpenRead);
  }
  CFile file;
};

// The stream pointer is kept beside the file so that Bytes can look at the buffer directly,
// wherever the file position stands. It is used only while the file is attached to it.
struct MemoryOut {
  MemoryOut() : stream(new CMemoryFile) { file.Attach(stream, kOpenWrite | kOpenRead); }
  std::vector<uint8_t> Bytes() const {
    return {stream->GetBuffer(), stream->GetBuffer() + stream->GetSize()};
  }
  CMemoryFile* stream;
  CFile file;
};

// Stores the value low byte first, so 16000001 becomes 01 24 F4 00. The vector must already hold
// four bytes from the given index.
void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(value >> (8 * i));
}

TEST(FrameRecord, PlainAndRunLengthFramesComeBackByteForByte) {
  CFrame plain;
  ASSERT_TRUE(plain.Create(5, 3, 16));
  for (int i = 0; i < 30; ++i) plain.GetPixels()[i] = uint8_t(i * 7);
  plain.SetOffset(-2, 4);
  MemoryOut out;
  ASSERT_TRUE(WriteFrameRecord(&plain, out.file));
  std::vector<uint8_t> bytes = out.Bytes();
  // The header takes 36 bytes, the 5 x 3 pixels at two bytes each take 30, and the row table has
  // one four-byte entry per row.
  ASSERT_EQ(bytes.size(), 36u + 30u + 3u * 4u);
  EXPECT_EQ(bytes[0], 53);
  EXPECT_EQ(bytes[1], 16);
  EXPECT_EQ(bytes[2] | bytes[3] << 8, 2) << "minus the offset";

  CFrame back;
  MemoryIn in(bytes);
  ASSERT_TRUE(ReadFrameRecord(&back, in.file));
  EXPECT_EQ(back.GetWidth(), 5);
  EXPECT_EQ(back.GetHeight(), 3);
  EXPECT_EQ(back.GetOffsetX(), -2);
  EXPECT_EQ(back.GetOffsetY(), 4);
  EXPECT_EQ(back.GetBitsPerPixel(), 16);
  EXPECT_EQ(std::memcmp(back.GetPixels(), plain.GetPixels(), 30), 0);

  // Planes 0 and 2 have data and the others are empty. An empty plane must come back as a null
  // pointer, which the last expectation checks on plane 1.
  std::vector<uint8_t> planes[5] = {{1, 2, 3, 4, 5, 6}, {}, {9, 9, 9}, {}, {}};
  std::vector<uint32_t> rows[5] = {{0, 3}, {}, {0, 1}, {}, {}};
  CFrame runs;
  ASSERT_TRUE(runs.CreateRunLength(4, 2, kFormat16 | kFormatRunLengthTranslucent, planes, rows));
  MemoryOut out2;
  ASSERT_TRUE(WriteFrameRecord(&runs, out2.file));
  CFrame runsBack;
  MemoryIn in2(out2.Bytes());
  ASSERT_TRUE(ReadFrameRecord(&runsBack, in2.file));
  EXPECT_EQ(runsBack.GetFormat(), runs.GetFormat());
  ASSERT_NE(runsBack.GetPlane2(), nullptr);
  EXPECT_EQ(runsBack.GetPlane2()[2], 9);
  EXPECT_EQ(runsBack.GetRowTable()[1], 3u);
  EXPECT_EQ(runsBack.GetPlane1(), nullptr);
}

TEST(FrameRecord, OtherVersionsShortRecordsAndBadRowsReadAsFalse) {
  CFrame plain;
  ASSERT_TRUE(plain.Create(4, 2, 32));
  MemoryOut out;
  ASSERT_TRUE(WriteFrameRecord(&plain, out.file));
  const std::vector<uint8_t> good = out.Bytes();

  std::vector<uint8_t> version = good;
  version[0] = 52;
  MemoryIn in(version);
  CFrame back;
  EXPECT_FALSE(ReadFrameRecord(&back, in.file));
  // The header is consumed before the version is refused, so the position stands at 36 and not at
  // 0.
  EXPECT_EQ(in.file.Tell(), 36);

  // The good record is 36 + 32 + 8 = 76 bytes. The cuts fall inside the header, right after it,
  // inside the pixels and one byte before the end of the row table.
  for (size_t cut : {size_t(10), size_t(36), size_t(40), good.size() - 1}) {
    std::vector<uint8_t> shortRecord(good.begin(), good.begin() + cut);
    MemoryIn cutIn(shortRecord);
    EXPECT_FALSE(ReadFrameRecord(&back, cutIn.file)) << cut;
  }
  std::vector<uint8_t> outside = good;
  // The table starts at 36 + 32, and row 1 is its second entry. Starting at 5, a row of 4 pixels
  // would need pixel 8, but the plane ends at 7.
  PutU32(outside, 36 + 32 + 4, 5);  // row 1 starts past the pixels
  MemoryIn outsideIn(outside);
  EXPECT_FALSE(ReadFrameRecord(&back, outsideIn.file));
  std::vector<uint8_t> wide = good;
  // Two rows of 9 pixels need 18, while the plane holds 8.
  wide[6] = 9;  // a width the block cannot hold
  MemoryIn wideIn(wide);
  EXPECT_FALSE(ReadFrameRecord(&back, wideIn.file));
}

// Kernels read a plain frame from any row's entry onwards, a pitch (entry 1) at a time: a
// table whose entries each fit their own row can still send that walk past the plane.
TEST(FrameRecord, RowTablesAreCheckedAsTheKernelsWalkThem) {
  CFrame plain;
  ASSERT_TRUE(plain.Create(4, 4, 32));
  MemoryOut out;
  ASSERT_TRUE(WriteFrameRecord(&plain, out.file));
  const std::vector<uint8_t> good = out.Bytes();
  const size_t table = 36 + 4 * 4 * 4;
  struct Case {
    const char* label;
    std::vector<uint32_t> rows;
    bool loads;
  };
  // The plane holds 16 pixels, and a walk from row y ends at rows[y] + (3 - y) * rows[1] + 4. The
  // regular table ends exactly at 16. The refused ones end later: 0 + 3 * 12 + 4 = 40, 12 + 3 * 4
  // + 4 = 28, 9 + 4 + 4 = 17 from row 2, and 0 + 3 * 5 + 4 = 19.
  for (const Case& c :
       {Case{"regular", {0, 4, 8, 12}, true}, Case{"one row repeated", {0, 0, 0, 0}, true},
        Case{"overlapping rows", {0, 2, 4, 6}, true}, Case{"wide pitch", {0, 12, 0, 0}, false},
        Case{"late first row", {12, 4, 8, 12}, false}, Case{"row past the walk", {0, 4, 9, 12}, false},
        Case{"pitch past the end", {0, 5, 10, 12}, false}}) {
    SCOPED_TRACE(c.label);
    std::vector<uint8_t> bytes = good;
    for (size_t y = 0; y < 4; ++y) PutU32(bytes, table + 4 * y, c.rows[y]);
    MemoryIn in(bytes);
    CFrame back;
    ASSERT_EQ(ReadFrameRecord(&back, in.file), c.loads);
    if (!c.loads) {
      EXPECT_EQ(back.GetPixels(), nullptr);
      continue;
    }
    // What loads can be drawn whole, from every first row.
    CFrame target;
    ASSERT_TRUE(target.Create(8, 8, 32));
    // A different first row makes the blit start from a different table entry, which is where an
    // unchecked table would lead it astray.
    for (int32_t top = 0; top < 4; ++top) {
      const CRect source{0, top, 4, 4};
      const CRect dest{0, top, 4, 4};
      EXPECT_TRUE(target.Blit(&back, source, dest, GetNormalBlitType()));
    }
  }
}

TEST(FrameRecord, ABlockAboveTheLimitEndsTheProgramWithItsReport) {
  CFrame plain;
  ASSERT_TRUE(plain.Create(4, 2, 32));
  MemoryOut out;
  ASSERT_TRUE(WriteFrameRecord(&plain, out.file));
  std::vector<uint8_t> bytes = out.Bytes();
  // Only this header field changes; the record keeps its real length of 76 bytes.
  PutU32(bytes, 24, 16000001);
  // The capture has to exist before the read, so that the message box shown on the way out is
  // recorded.
  testsupport::FatalCapture capture;
  MemoryIn in(bytes);
  CFrame back;
  EXPECT_EQ(testsupport::CaptureExit([&] { ReadFrameRecord(&back, in.file); }), -1);
  ASSERT_FALSE(capture.Boxes().empty());
  EXPECT_EQ(capture.Boxes().back().Title, "Fatal Error loading a frame");
  EXPECT_EQ(capture.Boxes().back().Text, "The *.frm file is corrupt, change the FRAME_FILE_VERSION number.");
}

TEST(FramePixels32, AlphaQuantisingAndTheFormChoice) {
  // With a step of 4, values are rounded down to a multiple of 4, as 127 becomes 124. The ends
  // differ: 1 becomes 4, so a faint pixel does not vanish, and 253 and above become fully opaque.
  const uint8_t in[] = {0, 1, 5, 127, 252, 253, 254, 255};
  const uint8_t expected[] = {0, 4, 4, 124, 252, 255, 255, 255};
  for (size_t i = 0; i < sizeof in; ++i) EXPECT_EQ(QuantizeCacheAlpha(in[i], 4), expected[i]) << int(in[i]);
  // The first size must be clearly smaller than the second: 93 percent is not enough, 92 percent
  // is.
  EXPECT_FALSE(PreferJpegCacheForm(9300, 10000));
  EXPECT_TRUE(PreferJpegCacheForm(9200, 10000));
}

TEST(FramePixels32, AOnePixelLosslessBodyHoldsThePlanesThenTheSize) {
  SetFrameCacheNoJPEG(true);
  CFrame frame;
  ASSERT_TRUE(frame.Create(1, 1, 32));
  const uint8_t pixel[4] = {10, 20, 30, 255};
  std::memcpy(frame.GetPixels(), pixel, 4);
  MemoryOut out;
  ASSERT_TRUE(WriteFramePixels32(&frame, out.file, 65, false));
  SetFrameCacheNoJPEG(false);
  std::vector<uint8_t> bytes = out.Bytes();
  // The first byte names the form: 1 for lossless, 0 for the JPEG body built further down. The
  // reader below starts after it.
  ASSERT_EQ(bytes[0], 1);
  MemoryIn in(std::vector<uint8_t>(bytes.begin() + 1, bytes.end()));
  uint32_t size = 0;
  uint8_t* planes = ReadCompressedBlock(in.file, size);
  ASSERT_NE(planes, nullptr);
  ASSERT_EQ(size, 4u);
  // A pixel lies in memory as blue, green, red, alpha, while the planes are stored red first. So
  // 10, 20, 30 comes out as 30, 20, 10.
  EXPECT_EQ(std::vector<uint8_t>(planes, planes + 4), (std::vector<uint8_t>{30, 20, 10, 255}));
  // The block is allocated with malloc and belongs to the caller.
  std::free(planes);
  int32_t w = 0, h = 0;
  // The size follows directly after the block, so this also shows that the block reader stops
  // exactly at the block's end.
  in.file.ReadInt(w).ReadInt(h);
  EXPECT_EQ(w, 1);
  EXPECT_EQ(h, 1);
}

TEST(FrameCache, ALosslessCacheGivesThePixelsBackWithQuantisedAlphaAndItsOffset) {
  testsupport::TempDataFolder folder;
  SetFrameCacheNoJPEG(true);
  CFrame frame;
  ASSERT_TRUE(frame.Create(7, 5, 32));
  for (int i = 0; i < 7 * 5 * 4; ++i) frame.GetPixels()[i] = uint8_t(i * 13 + 1);
  frame.SetOffset(-3, 2);
  ASSERT_TRUE(SaveFrameCache(&frame, "Resources/Icons", "Star", 65, false));
  EXPECT_TRUE(folder.Exists("Cache/Resources/Icons/Star.Frame"));
  CFrame back;
  ASSERT_TRUE(LoadFrameCache(&back, "Resources/Icons", "Star"));
  SetFrameCacheNoJPEG(false);
  EXPECT_EQ(back.GetOffsetX(), -3);
  EXPECT_EQ(back.GetOffsetY(), 2);
  ASSERT_EQ(back.GetWidth(), 7);
  for (int i = 0; i < 7 * 5 * 4; ++i) {
    uint8_t expected = frame.GetPixels()[i];
    // Every fourth byte is alpha, which the cache stores quantised; the colour bytes must match
    // exactly.
    if (i % 4 == 3) expected = QuantizeCacheAlpha(expected, 4);
    ASSERT_EQ(back.GetPixels()[i], expected) << i;
  }
  EXPECT_FALSE(LoadFrameCache(&back, "Resources/Icons", "Missing"));
}

TEST(FrameCache, DamagedBodiesReadAsFalse) {
  SetFrameCacheNoJPEG(true);
  CFrame frame;
  ASSERT_TRUE(frame.Create(3, 3, 32));
  MemoryOut out;
  ASSERT_TRUE(WriteFramePixels32(&frame, out.file, 65, true));
  SetFrameCacheNoJPEG(false);
  const std::vector<uint8_t> good = out.Bytes();
  std::vector<uint8_t> sizeLie = good;
  // The last eight bytes are width and height. A width of 4 asks for 4 * 3 * 4 = 48 plane bytes
  // where 36 were stored.
  PutU32(sizeLie, sizeLie.size() - 8, 4);  // width no longer matches the planes
  std::vector<uint8_t> form = good;
  form[0] = 7;
  // Three missing bytes leave the height incomplete.
  std::vector<uint8_t> cut(good.begin(), good.end() - 3);
  for (const auto& bytes : {sizeLie, form, cut}) {
    MemoryIn in(bytes);
    CFrame back;
    EXPECT_FALSE(ReadFramePixels32(&back, in.file));
  }
}

}  // namespace

namespace {

TEST(FramePixels32, AJpegBodyGetsItsAlphaPlaneBack) {
  const int32_t w = 16, h = 8;
  std::vector<uint8_t> colour(size_t(w) * h * 3, 0);
  for (size_t i = 0; i < colour.size(); i += 3) colour[i] = 200;  // red, given first
  MemoryOut jpeg;
  ASSERT_TRUE(EncodeJPEG(jpeg.file, colour.data(), w, h, true, 95));
  std::vector<uint8_t> stream = jpeg.Bytes();

  std::vector<uint8_t> alpha(size_t(w) * h);
  for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = uint8_t(i % 2 ? 255 : 0);
  std::vector<uint8_t> deltas = alpha;
  // Runs from the back so that the left neighbour is still the original value. Alpha 0, 255, 0,
  // 255 becomes 0, 255, 1, 255, wrapping modulo 256.
  for (size_t i = deltas.size(); i-- > 1;) deltas[i] = uint8_t(deltas[i] - deltas[i - 1]);
  MemoryOut block;
  ASSERT_TRUE(WriteCompressedBlock(block.file, deltas.data(), uint32_t(deltas.size()), 9));

  std::vector<uint8_t> body = {0, 0, 0, 0, 0};
  // The stored length counts its own four bytes as well as the stream.
  PutU32(body, 1, uint32_t(4 + stream.size()));
  body.insert(body.end(), stream.begin(), stream.end());
  std::vector<uint8_t> alphaBlock = block.Bytes();
  body.insert(body.end(), alphaBlock.begin(), alphaBlock.end());
  MemoryIn in(body);
  CFrame back;
  ASSERT_TRUE(ReadFramePixels32(&back, in.file));
  ASSERT_EQ(back.GetWidth(), w);
  ASSERT_EQ(back.GetBitsPerPixel(), 32);
  for (size_t i = 0; i < alpha.size(); ++i) ASSERT_EQ(back.GetPixels()[i * 4 + 3], alpha[i]) << i;
  // JPEG is lossy, so red is only near 200. It was first in the encoder's input and is third in
  // the frame.
  EXPECT_NEAR(back.GetPixels()[2], 200, 8);

  std::vector<uint8_t> broken = body;
  // The stream starts at byte 5, so this damages its sixth byte. Cutting to 40 bytes then leaves
  // 35 bytes of stream and no alpha block.
  broken[10] ^= 0xFF;
  broken.resize(40);
  MemoryIn brokenIn(broken);
  EXPECT_FALSE(ReadFramePixels32(&back, brokenIn.file));
}

TEST(FrameCache, WithJpegAllowedTheCacheStillComesBack) {
  testsupport::TempDataFolder folder;
  CFrame frame;
  ASSERT_TRUE(frame.Create(64, 64, 32));
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      uint8_t* p = frame.GetPixels() + (y * 64 + x) * 4;
      p[0] = uint8_t((x * 37 + y * 11) & 255);
      p[1] = uint8_t((x * y) & 255);
      p[2] = uint8_t((x ^ y) * 4);
      p[3] = 255;
    }
  // The writer is free to pick either form here, so only what holds for both is checked: the size
  // and full alpha.
  ASSERT_TRUE(SaveFrameCache(&frame, "Art", "Noise", 90, false));
  CFrame back;
  ASSERT_TRUE(LoadFrameCache(&back, "Art", "Noise"));
  EXPECT_EQ(back.GetWidth(), 64);
  EXPECT_EQ(back.GetPixels()[3], 255);
}

}  // namespace
