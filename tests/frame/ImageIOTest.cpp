/*
 * Checks how images get from files into frames and back: the registry of readers, the search for
 * an image by name, loading a TGA, and JPEG coding through libjpeg or an external converter.
 * Inputs are built in memory or in a temporary data folder, and results are compared as pixels or
 * as file bytes. JPEG is lossy, so decoded samples are mostly compared within a tolerance.
 * Registered readers, the converter setting and the default bit depth last beyond a test, so each
 * test that changes one puts it back.
 */
#include "frame/ImageIO.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <jpeglib.h>

#include "blit/BlendArithmetic.h"
#include "blit/BlitTables.h"
#include "blit/Palette.h"
#include "core/FileOpen.h"
#include "core/FileUtils.h"
#include "core/MemoryFile.h"
#include "frame/Frame.h"
#include "frame/FrameProcessStep.h"
#include "frame/PaletteHolder.h"
#include "frame/TgaFileIO.h"
#include "support/TestSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

// An uncompressed 24-bit TGA, bottom row first, of width x 1 pixels of colour (b, g, r) + i.
std::string RawTga(int width, uint8_t type = 2) {
  // The 18-byte header has the image type in byte 2 (2 is raw, 10 run-length), width and height
  // from bytes 12 and 14, low byte first, and the bits per pixel in byte 16. Only the low byte of
  // the width is filled, so it has to stay below 256.
  std::string file = {0, 0, char(type), 0, 0, 0, 0, 0, 0, 0, 0, 0, char(width), 0, 1, 0, 24, 0};
  for (int i = 0; i < width; ++i) file += {char(10 + i), char(20 + i), char(30 + i)};
  return file;
}

// Bytes of a JPEG made by libjpeg itself: components 1, 3 or 4, every sample (x * 7 + y * 3 + c * 50).
Bytes MakeJpeg(int width, int height, int components, int quality = 95) {
  jpeg_compress_struct codec;
  jpeg_error_mgr errors;
  codec.err = jpeg_std_error(&errors);
  jpeg_create_compress(&codec);
  // Starting from null makes libjpeg allocate the buffer and grow it as needed. Pointer and size
  // are final only after jpeg_finish_compress, and destroying the codec does not release the
  // buffer, hence the copy and the free at the end.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&codec, &buffer, &size);
  codec.image_width = JDIMENSION(width);
  codec.image_height = JDIMENSION(height);
  codec.input_components = components;
  codec.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
  jpeg_set_defaults(&codec);
  jpeg_set_quality(&codec, quality, TRUE);
  jpeg_start_compress(&codec, TRUE);
  std::vector<uint8_t> row(size_t(width) * components);
  while (codec.next_scanline < codec.image_height) {
    for (int x = 0; x < width; ++x) {
      // Samples wrap at 256. A 16 x 8 image in three components stays below that (15 x 7 + 7 x 3 +
      // 100 = 226), so it is smooth enough to be compared closely after lossy coding; wider ones
      // have hard jumps.
      for (int c = 0; c < components; ++c)
        row[size_t(x) * components + c] = uint8_t(x * 7 + codec.next_scanline * 3 + c * 50);
    }
    JSAMPROW pointer = row.data();
    jpeg_write_scanlines(&codec, &pointer, 1);
  }
  jpeg_finish_compress(&codec);
  jpeg_destroy_compress(&codec);
  Bytes bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

std::string AsString(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The pixel buffer comes from DecodeJPEG and belongs to the caller, who releases it with
// std::free.
uint8_t* DecodeBytes(const Bytes& bytes, int32_t& width, int32_t& height) {
  CFile file;
  file.Attach(new CMemoryFile(const_cast<uint8_t*>(bytes.data()), uint32_t(bytes.size()), false), kOpenRead);
  return DecodeJPEG(file, width, height);
}

// A CFile over a memory stream that the test reads back.
struct MemoryOutput {
  MemoryOutput() { file.Attach(stream = new CMemoryFile, kOpenCreate | kOpenWrite); }
  Bytes Contents() const { return Bytes(stream->GetBuffer(), stream->GetBuffer() + stream->GetSize()); }
  CFile file;
  CMemoryFile* stream;
};

// A 16-bit frame and the 24-bit frame of the same colours.
void MakeTwinFrames(CFrame& frame24, CFrame& frame16) {
  BuildBlitColorTables();
  ASSERT_TRUE(frame24.Create(16, 8, 24));
  ASSERT_TRUE(frame16.Create(16, 8, 16));
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) {
      // Red and blue stay within 5 bits and green within 6 (at most 30, 31 and 56), so the packed
      // pixel loses nothing. The 24-bit twin gets the same values widened by the tables, which
      // have to be built first.
      const uint32_t red = uint32_t(x * 2), green = uint32_t(y * 8), blue = 31;
      uint8_t* p = frame24.GetPixels() + (y * 16 + x) * 3;
      p[0] = uint8_t(Expand5To8[blue]), p[1] = uint8_t(Expand6To8[green]), p[2] = uint8_t(Expand5To8[red]);
      const uint16_t packed = uint16_t(red << 11 | green << 5 | blue);
      std::memcpy(frame16.GetPixels() + (y * 16 + x) * 2, &packed, 2);
    }
  }
}

// Points the converter at a path that does not exist, so that the tests have to go through the
// library. Clearing it afterwards keeps the setting from reaching other tests.
class NoConverter : public testing::Test {
 protected:
  void SetUp() override { SetImageConverter("/nonexistent/convert", "/nonexistent"); }
  void TearDown() override { SetImageConverter(nullptr, nullptr); }
};

}  // namespace

TEST(ImageIORegistry, OnlyTheTgaReaderIsRegistered) {
  ASSERT_EQ(GetImageIOCount(), 1u);
  EXPECT_STREQ(GetImageIOExtension(0), ".TGA");
  EXPECT_EQ(GetImageIOExtension(1), nullptr);
  for (const char* extension : {".TGA", ".tga", ".Tga"}) {
    CFrameImageIO* io = CreateImageIOForExtension(extension);
    ASSERT_NE(io, nullptr) << extension;
    EXPECT_NE(dynamic_cast<CTGAFileIO*>(io), nullptr);
    EXPECT_STREQ(io->GetClassInfo()->GetName(), "CTGAFileIO");
    delete io;
  }
  EXPECT_EQ(CreateImageIOForExtension(".JPG"), nullptr);
  // The case of the extension does not matter, but its dot does.
  EXPECT_EQ(CreateImageIOForExtension("TGA"), nullptr);
  EXPECT_EQ(CreateImageIOForWriting("Art", "Logo", ".BMP"), nullptr);
  CFrameImageIO* writer = CreateImageIOForWriting("Art", "Logo", ".TGA");
  ASSERT_NE(writer, nullptr);
  EXPECT_STREQ(writer->GetPath().GetText(), "Art/Logo.TGA");
  delete writer;
  writer = CreateImageIOForWriting(nullptr, "Logo", ".TGA");
  EXPECT_STREQ(writer->GetPath().GetText(), "Logo.TGA");
  delete writer;
}

TEST(ImageIOFind, FindsTheRegisteredKindAndRefusesTwoImagesOfOneName) {
  testsupport::TempDataFolder folder;
  folder.Write("Art/Logo.tga", RawTga(2));
  folder.Write("Art/Logo.JPG", "jpeg");
  CFrameImageIO* io = FindImageFile("Art", "Logo", 0);
  ASSERT_NE(io, nullptr) << "the JPG file is not a registered kind and does not count";
  // The path is put together from the name asked for and the registered extension, so it says .TGA
  // although the file on disk ends in .tga.
  EXPECT_STREQ(io->GetPath().GetText(), "Art/Logo.TGA");
  delete io;
  EXPECT_EQ(FindImageFile("Art", "Missing", 0), nullptr);
  EXPECT_EQ(FindImageFile(nullptr, "Logo", 0), nullptr);

  CJPEGFileIO jpeg;
  // With a second kind registered, Logo.JPG counts and the name is ambiguous. The registry is
  // given a pointer to a local object, so it is unregistered before the first ASSERT, which could
  // leave the test early.
  RegisterImageIO(&jpeg);
  testsupport::FatalCapture capture;
  const int code = testsupport::CaptureExit([] { delete FindImageFile("Art", "Logo", 0); });
  UnregisterImageIO(&jpeg);
  EXPECT_EQ(code, -1);
  ASSERT_EQ(capture.Boxes().size(), 1u);
  EXPECT_EQ(capture.Boxes()[0].Title, "Fatal Error loading a frame");
  EXPECT_EQ(
      capture.Boxes()[0].Text,
      "\"Art/Logo.TGA\" has more than one image file of the same name saved in the same directior.  The game "
      "cannont tell which one you want.  Please delete or more one of them.");
  EXPECT_EQ(GetImageIOCount(), 1u);
}

TEST(ImageIOLoad, RewritesAnUncompressedTgaAsRunLengthBeforeReadingIt) {
  testsupport::TempDataFolder folder;
  folder.Write("Pic.TGA", RawTga(3));
  CFrameImageIO* io = FindImageFile(nullptr, "Pic", 0);
  ASSERT_NE(io, nullptr);
  CFrame frame;
  CPalette palette;
  palette.SetKind(CPalette::kColors);
  frame.SetPalette(palette);
  // An empty chain is not the same as none: a null chain would run the default steps over the
  // frame.
  CFrameProcessStep noSteps;
  ASSERT_TRUE(io->LoadFrame(&frame, &noSteps, 0));
  EXPECT_EQ(frame.GetAttachedPalette(), nullptr) << "the old palette goes";
  EXPECT_EQ(frame.GetWidth(), 3);
  EXPECT_EQ(frame.GetBitsPerPixel(), 24) << "read at the file's own depth";
  EXPECT_EQ(std::memcmp(frame.GetPixels(), RawTga(3).data() + 18, 9), 0);
  const std::string rewritten = folder.Read("Pic.TGA");
  ASSERT_GE(rewritten.size(), 18u);
  EXPECT_EQ(rewritten[2], 10);
  // A packet byte below 128 announces that many plus one literal pixels. So 1 is followed by two
  // pixels and 0 by one, and the three pixels keep their order and values.
  EXPECT_EQ(rewritten.substr(18), std::string({1, 10, 20, 30, 11, 21, 31, 0, 12, 22, 32}));
  // A second load finds it compressed and leaves the file alone; the chain runs over the frame.
  CFrameProcessStep centre;
  ASSERT_TRUE(centre.AddStep(kFrameStepCentreHotSpot));
  ASSERT_TRUE(io->LoadFrame(&frame, &centre, 0));
  EXPECT_EQ(folder.Read("Pic.TGA"), rewritten);
  EXPECT_EQ(frame.GetOffsetX(), -1);
  delete io;
}

// The reader knows the file as Art/Logo.TGA while the disk has Art/logo.tga. Where names are
// case-sensitive, writing to the reader's path would leave two files, so the folder is listed to
// show that one remains, under its old name and now of type 10.
TEST(ImageIOLoad, TheRewriteReplacesTheFileWhateverTheCaseOfItsName) {
  testsupport::TempDataFolder folder;
  folder.Write("Art/logo.tga", RawTga(2));
  CFrameImageIO* io = FindImageFile("Art", "Logo", 0);
  ASSERT_NE(io, nullptr);
  CFrame frame;
  CFrameProcessStep noSteps;
  ASSERT_TRUE(io->LoadFrame(&frame, &noSteps, 0));
  delete io;
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.File("Art"))) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"logo.tga"});
  EXPECT_EQ(folder.Read("Art/logo.tga")[2], 10);
}

TEST(ImageIOLoad, WithoutAChainTheDefaultFrameChainRuns) {
  testsupport::TempDataFolder folder;
  // A run-length 32-bit pixel of alpha 4 beside an opaque one: the default chain's alpha floor
  // clears the faint one and its crop keeps only the opaque pixel.
  folder.Write("Faint.TGA", std::string({0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2,        0,
                                         1, 0, 32, 0, 1, 9, 9, 9, 4, 7, 7, 7, char(255)}));
  const uint32_t depth = GetDefaultFrameBitDepth();
  // The load below is checked with EXPECT and not ASSERT, since an early return would skip
  // restoring the depth and deleting the reader.
  SetDefaultFrameBitDepth(32);
  CFrameImageIO* io = CreateImageIOForWriting(nullptr, "Faint", ".TGA");
  CFrame frame;
  EXPECT_TRUE(io->LoadFrame(&frame, nullptr, 0));
  delete io;
  SetDefaultFrameBitDepth(depth);
  EXPECT_EQ(frame.GetWidth(), 1);
  // The crop removed column 0. An offset of 1 keeps the remaining pixel at the x it had in the
  // file.
  EXPECT_EQ(frame.GetOffsetX(), 1);
}

TEST(ImageIOLoad, AWriteProtectedUncompressedTgaIsFatal) {
  testsupport::TempDataFolder folder;
  folder.Write("Locked.TGA", RawTga(2));
  SetReadOnlyFile(folder.File("Locked.TGA").c_str(), true);
  CFrameImageIO* io = CreateImageIOForWriting(nullptr, "Locked", ".TGA");
  CFrame frame;
  testsupport::FatalCapture capture;
  EXPECT_EQ(testsupport::CaptureExit([&] { io->LoadFrame(&frame, nullptr, 0); }), -1);
  delete io;
  SetReadOnlyFile(folder.File("Locked.TGA").c_str(), false);
  ASSERT_EQ(capture.Boxes().size(), 1u);
  EXPECT_EQ(capture.Boxes()[0].Title, "Fatal Error loading a frame");
  EXPECT_EQ(
      capture.Boxes()[0].Text,
      "'Locked.TGA' is an uncompressed TGA and is write protected.  The game automatically creates "
      "compressed "
      "TGAs when it finds uncompressed ones.  This TGA was checked into source safe without being run in the "
      "game.  You need to check it out and re-run the game.");
  EXPECT_EQ(folder.Read("Locked.TGA"), RawTga(2));
}

TEST(ImageIOLoad, MissingAndBrokenFilesAnswerFalse) {
  testsupport::TempDataFolder folder;
  std::string truncated = RawTga(4);
  // Four pixels take 18 + 12 = 30 bytes. Cutting 2 leaves a valid header of the uncompressed type
  // with an incomplete last pixel, so the load must fail before the rewrite touches the file.
  truncated.resize(truncated.size() - 2);
  folder.Write("Short.TGA", truncated);
  folder.Write("Junk.TGA", "junk");
  folder.Write("Empty.TGA", "");
  for (const char* name : {"Short", "Junk", "Empty", "Absent"}) {
    CFrameImageIO* io = CreateImageIOForWriting(nullptr, name, ".TGA");
    CFrame frame;
    EXPECT_FALSE(io->LoadFrame(&frame, nullptr, 0)) << name;
    delete io;
  }
  EXPECT_EQ(folder.Read("Short.TGA"), truncated) << "an unreadable file is not rewritten";
}

TEST(Jpeg, DecodesOneAndThreeComponentsAndRefusesOthers) {
  int32_t width = -1, height = -1;
  uint8_t* grey = DecodeBytes(MakeJpeg(16, 8, 1), width, height);
  ASSERT_NE(grey, nullptr);
  EXPECT_EQ(width, 16);
  EXPECT_EQ(height, 8);
  for (int i = 0; i < 16 * 8; ++i) {
    ASSERT_EQ(grey[i * 3], grey[i * 3 + 1]);
    ASSERT_EQ(grey[i * 3], grey[i * 3 + 2]);
  }
  // The sample at x 5, y 2 went in as 35 + 6 = 41; coding may move it by up to 3.
  EXPECT_NEAR(grey[(2 * 16 + 5) * 3], 5 * 7 + 2 * 3, 3);
  std::free(grey);

  uint8_t* colour = DecodeBytes(MakeJpeg(16, 8, 3), width, height);
  ASSERT_NE(colour, nullptr);
  // Red, green, blue in the file become blue, green, red.
  const uint8_t* p = colour + (3 * 16 + 4) * 3;
  EXPECT_NEAR(p[2], 4 * 7 + 3 * 3, 6);
  EXPECT_NEAR(p[1], 4 * 7 + 3 * 3 + 50, 6);
  EXPECT_NEAR(p[0], 4 * 7 + 3 * 3 + 100, 6);
  std::free(colour);

  EXPECT_EQ(DecodeBytes(MakeJpeg(8, 8, 4), width, height), nullptr);
  // The width was 16 after the decode above, so the 0 shows that a refused image resets it.
  EXPECT_EQ(width, 0);
  EXPECT_EQ(DecodeBytes(Bytes{}, width, height), nullptr);
  EXPECT_EQ(DecodeBytes(Bytes{'n', 'o', 't', ' ', 'j', 'p', 'g'}, width, height), nullptr);
}

TEST(Jpeg, AnEarlyEndDecodesAndAHugeHeaderDoesNot) {
  const Bytes whole = MakeJpeg(64, 64, 3);
  int32_t width = 0, height = 0;
  uint8_t* pixels = DecodeBytes(Bytes(whole.begin(), whole.begin() + whole.size() * 2 / 3), width, height);
  ASSERT_NE(pixels, nullptr) << "missing data is the end of the image";
  EXPECT_EQ(width, 64);
  EXPECT_EQ(height, 64);
  std::free(pixels);

  // The same file claiming 30000 x 30000 pixels: refused before any pixel buffer is made.
  Bytes huge = whole;
  bool patched = false;
  for (size_t i = 0; i + 8 < huge.size(); ++i) {
    if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
      // After the FF C0 marker come two length bytes and one for the precision, then the height at
      // i + 5 and the width at i + 7, high byte first. At three bytes a pixel the claimed size is
      // 2,700,000,000 bytes, more than a signed 32-bit integer holds.
      huge[i + 5] = huge[i + 7] = uint8_t(30000 >> 8);
      huge[i + 6] = huge[i + 8] = uint8_t(30000 & 0xFF);
      patched = true;
      break;
    }
  }
  ASSERT_TRUE(patched);
  EXPECT_EQ(DecodeBytes(huge, width, height), nullptr);
  EXPECT_EQ(width, 0);
}

TEST(Jpeg, DamagedBytesFailOrDecodeButNeverOverrun) {
  std::mt19937 random(99);
  for (int components : {1, 3}) {
    const Bytes good = MakeJpeg(24, 16, components);
    for (int i = 0; i < 200; ++i) {
      // The fixed seed repeats the same damage on every run with the same library. The length may
      // be anything from 0 to the whole file, so the loop below has to skip an empty buffer, where
      // size() - 1 would wrap around.
      Bytes damaged(good.begin(),
                    good.begin() + std::uniform_int_distribution<size_t>(0, good.size())(random));
      for (int flips = 0; flips < 4 && !damaged.empty(); ++flips) {
        damaged[std::uniform_int_distribution<size_t>(0, damaged.size() - 1)(random)] = uint8_t(random());
      }
      int32_t width = -1, height = -1;
      uint8_t* pixels = DecodeBytes(damaged, width, height);
      // A null result and a size of 0 x 0 have to come together, so a caller may test either.
      EXPECT_EQ(pixels == nullptr, width == 0 && height == 0);
      std::free(pixels);
    }
  }
}

TEST(Jpeg, EncodesColourAndGrey) {
  const int width = 8, height = 4;
  Bytes rgb(size_t(width) * height * 3);
  for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = 200, rgb[i + 1] = 100, rgb[i + 2] = 50;
  for (bool colour : {true, false}) {
    MemoryOutput out;
    ASSERT_TRUE(EncodeJPEG(out.file, rgb.data(), width, height, colour, 90));
    int32_t w = 0, h = 0;
    uint8_t* back = DecodeBytes(out.Contents(), w, h);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(w, width);
    ASSERT_EQ(h, height);
    if (colour) {
      EXPECT_NEAR(back[2], 200, 4);
      EXPECT_NEAR(back[1], 100, 4);
      EXPECT_NEAR(back[0], 50, 4);
    } else {
      // The usual luma weights give 59.8 + 58.7 + 5.7 = 124.2, cut to 124.
      const int grey = int(0.299 * 200 + 0.587 * 100 + 0.114 * 50);
      EXPECT_NEAR(back[0], grey, 2);
      EXPECT_EQ(back[0], back[2]);
    }
    std::free(back);
  }
  MemoryOutput out;
  EXPECT_FALSE(EncodeJPEG(out.file, nullptr, 8, 8, true, 90));
  EXPECT_FALSE(EncodeJPEG(out.file, rgb.data(), 0, 8, true, 90));
  EXPECT_EQ(out.stream->GetSize(), 0u);
}

TEST(Jpeg, ReadsIntoFramesFromFilesAndBytes) {
  testsupport::TempDataFolder folder;
  const Bytes jpeg = MakeJpeg(12, 5, 3);
  folder.Write("Logo.jpg", AsString(jpeg));
  CFrame frame;
  ASSERT_TRUE(frame.Create(3, 3, 8));
  ASSERT_TRUE(LoadJPEGFileIntoFrame(&frame, folder.File("Logo.jpg").c_str(), kOpenUnchangedName));
  EXPECT_EQ(frame.GetWidth(), 12);
  EXPECT_EQ(frame.GetHeight(), 5);
  EXPECT_EQ(frame.GetBitsPerPixel(), 24);
  EXPECT_FALSE(LoadJPEGFileIntoFrame(&frame, "Absent.jpg", 0));

  CJPEGFileIO io;
  CFrame fromBytes;
  EXPECT_EQ(io.ReadFrame(&fromBytes, jpeg.data(), uint32_t(jpeg.size()), "Logo.jpg", 24), 12);
  EXPECT_EQ(std::memcmp(fromBytes.GetPixels(), frame.GetPixels(), 12 * 5 * 3), 0);
  // ReadFrame answers the width, or 0 on failure. Ten bytes end before the size is known, unlike a
  // file cut inside its image data, which still decodes.
  EXPECT_EQ(io.ReadFrame(&fromBytes, jpeg.data(), 10, "Logo.jpg", 24), 0);
  EXPECT_STREQ(io.GetExtension(), ".JPG");
  EXPECT_FALSE(io.IsUncompressed("Logo.jpg", 0));
  EXPECT_EQ(io.GetBitDepth(jpeg.data(), 4), 24u);
}

TEST_F(NoConverter, TheLibraryWritesSixteenBitFramesAsTheirTwentyFourBitTwins) {
  CFrame frame24, frame16;
  MakeTwinFrames(frame24, frame16);
  // The offset moves only the frame coordinates, so the bytes written must not change with it.
  frame16.SetOffset(-8, -4);
  MemoryOutput from24, from16;
  ASSERT_TRUE(WriteFrameAsJPEG(&frame24, from24.file, 90, true));
  ASSERT_TRUE(WriteFrameAsJPEG(&frame16, from16.file, 90, true));
  EXPECT_EQ(from16.Contents(), from24.Contents());

  MemoryOutput refused;
  EXPECT_FALSE(WriteFrameAsJPEG(&frame24, refused.file, 90, false));
  EXPECT_EQ(refused.stream->GetSize(), 0u) << "without the converter and without fallback nothing is written";
}

TEST_F(NoConverter, JpegFilesAreWrittenWholeOrNotAtAll) {
  testsupport::TempDataFolder folder;
  CFrame frame24, frame16;
  MakeTwinFrames(frame24, frame16);
  CJPEGFileIO io;
  ASSERT_TRUE(io.WriteFrame(&frame24, "Shot.jpg", 0));
  CFrame back;
  ASSERT_TRUE(LoadJPEGFileIntoFrame(&back, "Shot.jpg", 0));
  EXPECT_EQ(back.GetWidth(), 16);

  folder.Write("Old.jpg", "old");
  CFrame empty;
  // A frame without pixels has to be refused before the target is opened for writing, or the old
  // file would be lost.
  EXPECT_FALSE(WriteJPEGFile(&empty, "Old.jpg", 90, 0));
  EXPECT_EQ(folder.Read("Old.jpg"), "old");

  // A file that cannot be opened leaves the writer's own text, and nothing else.
  EXPECT_FALSE(WriteJPEGFile(&frame24, "No Such Folder/Shot.jpg", 90, 0));
  EXPECT_EQ(GetJPEGWriteErrorText(), "JpegFile :\nCan't open No Such Folder/Shot.jpg\n");
}

TEST(JpegConverter, RunsTheConverterWithAnArgumentVectorInItsFolder) {
  testsupport::TempDataFolder folder;
  const Bytes made = MakeJpeg(4, 4, 3);
  folder.Write("Made.jpg", AsString(made));
  // The converter notes its arguments, one per line, and whether its input exists, then hands
  // back the prepared JPEG under the output name it was given.
  folder.Write("Tools/convert",
               "#!/bin/sh\n"
               "for a in \"$@\"; do echo \"$a\"; done > args.txt\n"
               "test -f \"$3\" && echo input >> args.txt\n"
               "cp ../Made.jpg \"$4\"\n");
  std::filesystem::permissions(folder.File("Tools/convert"), std::filesystem::perms::owner_all);
  // Output left over from an earlier run must not count.
  folder.Write("Tools/TempJPEGedFrame.jpg", "stale");
  SetImageConverter(folder.File("Tools/convert").c_str(), folder.File("Tools").c_str());
  ASSERT_TRUE(IsImageConverterAvailable());

  CFrame frame, frame16;
  MakeTwinFrames(frame, frame16);
  MemoryOutput out;
  // Fallback is off, so success and the exact bytes of Made.jpg can only come from the converter.
  EXPECT_TRUE(WriteFrameAsJPEG(&frame, out.file, 77, false));
  EXPECT_EQ(out.Contents(), made);
  // The file names have no folder because the converter runs inside its own. The last line proves
  // that the temporary TGA existed while it ran; both temporary files are gone afterwards.
  EXPECT_EQ(folder.Read("Tools/args.txt"), "-quality\n77\nTempFrameToJPEG.TGA\nTempJPEGedFrame.jpg\ninput\n");
  EXPECT_FALSE(folder.Exists("Tools/TempFrameToJPEG.TGA"));
  EXPECT_FALSE(folder.Exists("Tools/TempJPEGedFrame.jpg"));

  // A converter that fails (leaving only stale output) falls back to the library when allowed.
  folder.Write("Tools/convert", "#!/bin/sh\necho stale > TempJPEGedFrame.jpg\nexit 3\n");
  MemoryOutput failed, fallback;
  // The script leaves an output file but exits with 3. The exit status decides, so that file is
  // not passed on and nothing is written.
  EXPECT_FALSE(WriteFrameAsJPEG(&frame, failed.file, 90, false));
  EXPECT_EQ(failed.stream->GetSize(), 0u);
  EXPECT_TRUE(WriteFrameAsJPEG(&frame, fallback.file, 90, true));
  int32_t w = 0, h = 0;
  uint8_t* pixels = DecodeBytes(fallback.Contents(), w, h);
  EXPECT_NE(pixels, nullptr);
  std::free(pixels);
  SetImageConverter(nullptr, nullptr);
}
