/*
 * The tests write small one-colour TGA sources, let CFrame build frames from them and check the
 * cache files this leaves under Cache/. Source and cache are given different red values, so one
 * sampled pixel tells which of them was read. Order matters, because the choice rests on file
 * times: Age pushes a file into the past before the next build. The fixture switches JPEG off and
 * sets the default depth to 32, so that the sampled values come back exact.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "blit/Color.h"
#include "core/FileUtils.h"
#include "core/ZipFileSystem.h"
#include "core/ZipTestArchives.h"
#include "frame/BitDepth.h"
#include "frame/Frame.h"
#include "frame/FrameCacheSettings.h"
#include "frame/FrameFile.h"
#include "frame/FrameProcessStep.h"
#include "frame/TgaFileIO.h"
#include "object/ClassInfo.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// A 24-bit source image of one colour, written as the game's artists leave them.
void WriteSource(const char* path, uint8_t red, uint8_t green, uint8_t blue, int32_t size = 6) {
  CFrame frame;
  ASSERT_TRUE(frame.Create(size, size, 24));
  CColor colour;
  colour.Set(red, green, blue, 255);
  frame.FillAll(colour);
  fs::create_directories(fs::path(path).parent_path());
  // A failed assertion in this helper returns from the helper alone; the calling test goes on.
  ASSERT_TRUE(WriteFrameAsTGA(&frame, path, 0));
}

// GetPixel takes coordinates with the frame's offset included, so offset plus one is the second
// pixel of the second row.
uint8_t RedOf(CFrame& frame) {
  CColor colour;
  frame.GetPixel(frame.GetOffsetX() + 1, frame.GetOffsetY() + 1, colour);
  return colour.GetRed();
}

// The file must exist, since last_write_time throws otherwise.
void Age(const std::string& path, int seconds) {
  fs::last_write_time(path, fs::last_write_time(path) - std::chrono::seconds(seconds));
}

class FrameBuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetFrameCacheNoJPEG(true);
    // Read before the next line overwrites it; TearDown puts this value back.
    m_PreviousDepth = GetDefaultFrameBitDepth();
    SetDefaultFrameBitDepth(32);
  }
  void TearDown() override {
    SetFrameCacheNoJPEG(false);
    SetDefaultFrameBitDepth(m_PreviousDepth);
  }
  testsupport::TempDataFolder m_Folder;
  uint32_t m_PreviousDepth = 0;
};

TEST_F(FrameBuildTest, TheFirstBuildWritesTheCacheAndLaterBuildsLoadIt) {
  WriteSource("Resources/Logo.tga", 200, 10, 10);
  CFrame frame;
  ASSERT_TRUE(frame.BuildFromSource("Resources", "Logo", nullptr, 1, 0));
  EXPECT_TRUE(m_Folder.Exists("Cache/Resources/Logo.Frame"));
  EXPECT_EQ(RedOf(frame), 200);

  // Without its source the frame still comes from the cache.
  fs::remove("Resources/Logo.tga");
  CFrame again;
  ASSERT_TRUE(again.BuildFromSource("Resources", "Logo", nullptr, 1, 0));
  EXPECT_EQ(RedOf(again), 200);
  CFrame missing;
  EXPECT_FALSE(missing.BuildFromSource("Resources", "Nothing", nullptr, 1, 0));
}

TEST_F(FrameBuildTest, ANewerSourceOrSideFileRebuildsAndADashedSourceWins) {
  WriteSource("Resources/Logo.tga", 200, 10, 10);
  CFrame frame;
  ASSERT_TRUE(frame.BuildFromSource("Resources", "Logo", nullptr, 1, 0));
  // The cache goes 100 seconds into the past, so the source rewritten next is newer even where
  // file times are coarse.
  Age("Cache/Resources/Logo.Frame", 100);
  WriteSource("Resources/Logo.tga", 90, 10, 10);
  ASSERT_TRUE(frame.BuildFromSource("Resources", "Logo", nullptr, 1, 0));
  EXPECT_EQ(RedOf(frame), 90);

  // An older source is not read again.
  Age("Resources/Logo.tga", 1000);
  // Logo.tga gets red 1 while the cache holds 90, so the next build shows which was read. The copy
  // is aged again because overwriting may refresh its time.
  WriteSource("Resources/Other.tga", 1, 1, 1);
  fs::copy_file("Resources/Other.tga", "Resources/Logo.tga", fs::copy_options::overwrite_existing);
  Age("Resources/Logo.tga", 1000);
  ASSERT_TRUE(frame.BuildFromSource("Resources", "Logo", nullptr, 1, 0));
  EXPECT_EQ(RedOf(frame), 90);
  // Even an empty side file counts: its time alone makes the cache stale, and the rebuild picks up
  // the red 1 copied in earlier.
  m_Folder.Write("Resources/Logo.txt", "");
  ASSERT_TRUE(frame.BuildFromSource("Resources", "Logo", nullptr, 1, 0));
  EXPECT_EQ(RedOf(frame), 1) << "a newer side file rebuilds";

  // Logo.tga with red 1 is still there, so 33 can only come from the dashed file.
  WriteSource("Resources/-Logo.tga", 33, 10, 10);
  ASSERT_TRUE(frame.BuildFromSource("Resources", "Logo", nullptr, 1, 0));
  EXPECT_EQ(RedOf(frame), 33);
}

TEST_F(FrameBuildTest, LoadOrBuildMakesAFrameAndNothingWithoutASource) {
  WriteSource("Resources/Logo.tga", 200, 10, 10);
  CFrame* frame = CFrame::LoadOrBuildFromFile("Resources", "Logo", nullptr, 1, 0, nullptr);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(RedOf(*frame), 200);
  EXPECT_FALSE(m_Folder.Exists("Resources/Logo.txt")) << "a plain frame writes no side file";
  // The caller owns the returned frame.
  delete frame;
  EXPECT_EQ(CFrame::LoadOrBuildFromFile("Resources", "Missing", nullptr, 1, 0, nullptr), nullptr);
}

}  // namespace

namespace {

TEST_F(FrameBuildTest, TheCacheKeepsThirtyTwoBitsAndTheChainsDepthComesAfterTheLoad) {
  WriteSource("Resources/Logo.tga", 200, 10, 10);
  CFrameProcessStep chain;
  chain.InsertStep(new CBitDepthStep(false, 16));
  CFrame frame;
  ASSERT_TRUE(frame.BuildFromSource("Resources", "Logo", &chain, 1, 0));
  EXPECT_EQ(frame.GetBitsPerPixel(), 16);
  CFrame cached;
  // Reading the cache directly goes round the chain and shows the depth that was stored.
  ASSERT_TRUE(LoadFrameCache(&cached, "Resources", "Logo"));
  EXPECT_EQ(cached.GetBitsPerPixel(), 32);
  EXPECT_EQ(RedOf(cached), 200);
  CFrame again;
  ASSERT_TRUE(again.BuildFromSource("Resources", "Logo", &chain, 1, 0));
  EXPECT_EQ(again.GetBitsPerPixel(), 16) << "a load from the cache converts too";
}

}  // namespace

namespace {

TEST_F(FrameBuildTest, ACacheInAnArchiveIsLoadedWithoutLookingAtTheSource) {
  WriteSource("Resources/Logo.tga", 200, 10, 10);
  {
    CFrame built;
    ASSERT_TRUE(built.BuildFromSource("Resources", "Logo", nullptr, 1, 0));
  }
  const std::string cache = m_Folder.Read("Cache/Resources/Logo.Frame");
  // The loose cache file has to go, or the load could be answered without the archive.
  fs::remove("Cache/Resources/Logo.Frame");
  // The entry name has no Cache/ prefix; the archive itself stands for that folder.
  m_Folder.Write("Cache.zip", ziptest::Build({{"Resources/Logo.Frame", cache}}));
  CloseArchives();
  InitFileSystem(".", true, false);
  WriteSource("Resources/Logo.tga", 90, 10, 10);  // newer than anything in the archive
  CFrame frame;
  EXPECT_TRUE(frame.BuildFromSource("Resources", "Logo", nullptr, 1, 0));
  EXPECT_EQ(RedOf(frame), 200);
  EXPECT_FALSE(m_Folder.Exists("Cache/Resources/Logo.Frame")) << "nothing is rebuilt beside the archive";
  CloseArchives();
}

}  // namespace
