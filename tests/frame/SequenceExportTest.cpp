/*
 * Exports small sequences to numbered BMP images and checks the images, the converter that is run
 * on them and the report of the last export. The fixture builds three frames from files in a
 * temporary folder, the middle one unreadable, and a shell script written by the test can take the
 * converter's place. The handler shares two globals with the fixture: Build sets them after
 * loading, and SaveAsAVI must come after that. Results are then read back from disk and from the
 * one global report.
 */
#include "frame/SequenceExport.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blit/Color.h"
#include "core/ObjectFileNames.h"
#include "frame/Frame.h"
#include "frame/FrameCacheSettings.h"
#include "frame/Sequence.h"
#include "frame/SequenceTestFiles.h"
#include "frame/TgaFileIO.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

CSequence* g_NamedSequence = nullptr;
std::string g_SequenceFile;

// Null is refused first, because g_NamedSequence is null between tests and would otherwise match a
// null object.
bool NameTestSequence(CObject* object, DString& fileName) {
  if (object == nullptr || object != g_NamedSequence) return false;
  fileName = g_SequenceFile.c_str();
  return true;
}

using sequencetest::ReadAll;
using sequencetest::WriteImage;
using sequencetest::WriteText;

// Each byte goes through uint8_t because char may be signed: 0xFF would otherwise widen to
// 0xFFFFFFFF and spoil the upper bits.
uint32_t Le32(const std::string& bytes, size_t at) {
  return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
         uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

struct Bmp {
  uint32_t width = 0, height = 0, bits = 0;
  std::string bytes;
  // Blue, green, red of a pixel counted from the top row.
  uint32_t Pixel(uint32_t x, uint32_t y) const {
    // Rows are padded to a multiple of four bytes: a width of 7 needs 21 and takes 24.
    const uint32_t rowBytes = (width * 3 + 3) & ~3u;
    // Pixels follow 54 bytes of headers, bottom row first, so y = 0 is the last row stored.
    const size_t at = 54 + size_t(height - 1 - y) * rowBytes + x * 3;
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16;
  }
};

// A missing, short or foreign file gives zero sizes, which makes the size checks fail. Pixel needs
// a picture that was really read.
Bmp ReadBmp(const std::string& path) {
  Bmp bmp;
  bmp.bytes = ReadAll(path);
  if (bmp.bytes.size() < 54 || bmp.bytes[0] != 'B' || bmp.bytes[1] != 'M') return bmp;
  bmp.width = Le32(bmp.bytes, 18);
  bmp.height = Le32(bmp.bytes, 22);
  bmp.bits = uint32_t(uint8_t(bmp.bytes[28]));
  return bmp;
}

// A fake converter beside the program: it notes where it ran, its arguments and the files it
// found, and ends with the given status.
void WriteConverter(const std::string& path, int status) {
  // The log goes one folder up, so the listing of the export folder does not contain it.
  WriteText(path,
            "#!/bin/sh\n{ pwd; echo \"$@\"; ls; } > ../converter.log\nexit " + std::to_string(status) + "\n");
  // Without the execute right the script could not be started.
  fs::permissions(path, fs::perms::owner_all);
}

class SequenceExportTest : public ::testing::Test {
 protected:
  // The handler is registered once per process and stays there for later tests, hence the static
  // flag. What it answers depends on the globals alone.
  void SetUp() override {
    static bool s_Registered = false;
    if (!s_Registered) RegisterFileNameHandler(&NameTestSequence);
    s_Registered = true;
    SetFrameCacheNoJPEG(true);
    m_PreviousDepth = GetDefaultFrameBitDepth();
    SetDefaultFrameBitDepth(32);
    SetVideoExportProgramFolder(m_Folder.Path().c_str());
  }
  // The named sequence is a local of the test body and is already destroyed here, so the pointer
  // must not survive into the next test.
  void TearDown() override {
    g_NamedSequence = nullptr;
    SetVideoExportProgramFolder(nullptr);
    SetFrameCacheNoJPEG(false);
    SetDefaultFrameBitDepth(m_PreviousDepth);
  }
  // Frames of two sizes with centred hot spots and an unreadable image between them.
  void Build(CSequence& sequence, const char* name, int32_t extra = 0) {
    // A value of 1 for extra turns the sizes 4 x 2 and 6 x 4 into the odd 5 x 3 and 7 x 5.
    const std::string folder = std::string("Resources/-") + name;
    WriteImage(folder + "/f00.tga", 10, 4 + extra, 2 + extra);
    WriteText(folder + "/f01.tga", "not an image");
    WriteImage(folder + "/f02.tga", 30, 6 + extra, 4 + extra);
    ASSERT_TRUE(sequence.LoadOrBuild("Resources", name, nullptr));
    ASSERT_EQ(sequence.GetFrameCount(), 3u);
    ASSERT_EQ(sequence.GetFrame(1), nullptr);
    g_NamedSequence = &sequence;
    g_SequenceFile = folder + "/Properties.txt";
  }
  std::string Export(const char* name, int i) const {
    char file[64];
    std::snprintf(file, sizeof file, "AVIs/Resources/-%s/%04d.BMP", name, i);
    return m_Folder.File(file);
  }

  testsupport::TempDataFolder m_Folder;
  uint32_t m_PreviousDepth = 0;
};

}  // namespace

TEST(SequenceExport, FrameRateIsTruncatedToAtLeastOne) {
  // Fractions are cut, not rounded (1.9 gives 1, 24.9 gives 24), and 0.5, 0 and -3 are raised to
  // 1.
  const float rates[] = {0.5f, 1.9f, 24.9f, 15.0f, 0.0f, -3.0f};
  const int32_t expected[] = {1, 1, 24, 15, 1, 1};
  for (size_t i = 0; i < sizeof rates / sizeof rates[0]; ++i)
    EXPECT_EQ(GetVideoExportFrameRate(rates[i]), expected[i]);
}

// A converter that fails leaves every image, one per frame on the bounds' canvas.
TEST_F(SequenceExportTest, AFailingConverterLeavesTheFrames) {
  CSequence sequence;
  Build(sequence, "Walk");
  WriteConverter(m_Folder.File("Ravelo"), 3);
  sequence.SaveAsAVI();
  const VideoExportReport& report = GetLastVideoExportReport();
  EXPECT_EQ(report.framesWritten, 3u);
  EXPECT_TRUE(report.converterStarted);
  EXPECT_EQ(report.converterStatus, 3);
  EXPECT_FALSE(report.framesDeleted);

  CRect bounds;
  sequence.GetBounds(bounds);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const Bmp bmp = ReadBmp(Export("Walk", i));
    EXPECT_EQ(bmp.width, uint32_t(bounds.right - bounds.left));
    EXPECT_EQ(bmp.height, uint32_t(bounds.bottom - bounds.top));
    EXPECT_EQ(bmp.bits, 24u);
  }
  // The small frame sits by its offset on black; the missing frame is all black.
  CFrame* small = sequence.GetFrame(0);
  // With hot spots at half the size, the 4 x 2 frame starts at (-2, -1) and the bounds at (-3,
  // -2), so x0 and y0 are both 1.
  const uint32_t x0 = uint32_t(small->GetOffsetX() - bounds.left),
                 y0 = uint32_t(small->GetOffsetY() - bounds.top);
  const Bmp first = ReadBmp(Export("Walk", 0));
  // Red is the high byte: 0x0A is the 10 given to Build, and the second check takes the opposite
  // corner of the 4 x 2 frame.
  EXPECT_EQ(first.Pixel(x0, y0), 0x0A283Cu);
  EXPECT_EQ(first.Pixel(x0 + 3, y0 + 1), 0x0A283Cu);
  if (x0 > 0) EXPECT_EQ(first.Pixel(x0 - 1, y0), 0u);
  const Bmp missing = ReadBmp(Export("Walk", 1));
  for (uint32_t y = 0; y < missing.height; ++y)
    for (uint32_t x = 0; x < missing.width; ++x) EXPECT_EQ(missing.Pixel(x, y), 0u);
  EXPECT_EQ(ReadBmp(Export("Walk", 2)).Pixel(0, 0), 0x1E283Cu);
}

// The converter beside the program gets an argument vector in the export folder; after its
// success exactly the images written go, and a file that was there before stays.
TEST_F(SequenceExportTest, TheConverterRunsInTheExportFolderAndOnlyOurFilesGo) {
  CSequence sequence;
  Build(sequence, "Walk");
  WriteConverter(m_Folder.File("Ravelo"), 0);
  // Written before the export, so the clean-up meets a file that it did not create.
  WriteText(m_Folder.File("AVIs/Resources/-Walk/keep.txt"), "not ours");
  sequence.SaveAsAVI();
  const VideoExportReport& report = GetLastVideoExportReport();
  EXPECT_EQ(report.converterStatus, 0);
  EXPECT_TRUE(report.framesDeleted);
  const std::string log = ReadAll(m_Folder.File("AVIs/Resources/converter.log"));
  // The first line is the working folder, the second the arguments: the default 15 frames per
  // second and an output named after the folder, one level up.
  EXPECT_NE(log.find("AVIs/Resources/-Walk\n-f 15 -o ../-Walk\n"), std::string::npos) << log;
  EXPECT_NE(log.find("0000.BMP\n0001.BMP\n0002.BMP\n"), std::string::npos) << log;
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(fs::exists(Export("Walk", i)));
  EXPECT_TRUE(fs::exists(m_Folder.File("AVIs/Resources/-Walk/keep.txt")));
}

// With no converter beside the program ffmpeg makes the video, odd sizes included.
TEST_F(SequenceExportTest, FfmpegMakesAVideoOfThreeFrames) {
  CSequence sequence;
  Build(sequence, "Spin", 1);
  sequence.SaveAsAVI();
  const VideoExportReport& report = GetLastVideoExportReport();
  ASSERT_TRUE(report.converterStarted) << "ffmpeg must be installed (scripts/setup)";
  EXPECT_EQ(report.converterStatus, 0);
  const std::string video = m_Folder.File("AVIs/Resources/-Spin.avi");
  ASSERT_TRUE(fs::exists(video));
  const std::string probe = m_Folder.File("probe.txt");
  // ffprobe decodes the stream and prints the bare number of frames, so the unreadable image must
  // have become a frame of the video too.
  const std::string command =
      "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
      "stream=nb_read_frames -of csv=p=0 '" +
      video + "' > '" + probe + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << "ffprobe must be installed (scripts/setup)";
  EXPECT_EQ(ReadAll(probe), "3\n");
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(fs::exists(Export("Spin", i)));
}

TEST_F(SequenceExportTest, TheMenuActionExportsItsSequence) {
  CSequence sequence;
  Build(sequence, "Walk");
  WriteConverter(m_Folder.File("Ravelo"), 1);
  CSequenceSaveAsAVIAction action(&sequence);
  EXPECT_TRUE(action.IsEnabled());
  action.Invoke();
  EXPECT_EQ(GetLastVideoExportReport().framesWritten, 3u);
  // An export without frames still replaces the report: the 3 from the export before must not
  // remain.
  CSequence empty;
  empty.SaveAsAVI();
  EXPECT_EQ(GetLastVideoExportReport().framesWritten, 0u);
}
