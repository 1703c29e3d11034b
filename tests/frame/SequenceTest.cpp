/*
 * Checks how a sequence is built from a folder of images, kept in a cache file and read back, and
 * how its properties, text form and binary form behave with good and damaged data. Most tests
 * write images below Resources/-Name, call LoadOrBuild and compare frames by their red value,
 * which tells the images apart. LoadFromCache, ReadProperties and BuildFromImages are also called
 * alone where one half of that path is under test. Later tests put sequences into a list and play
 * them in a preview. Frame depth, JPEG use, data folder and open archives are process-wide, so the
 * fixture sets or restores them around each test.
 */
#include "frame/Sequence.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "blit/BlitType.h"
#include "blit/Color.h"
#include "core/CompressedBlock.h"
#include "core/File.h"
#include "core/FileOpen.h"
#include "core/FileUtils.h"
#include "core/MemoryFile.h"
#include "core/ZipFileSystem.h"
#include "core/ZipTestArchives.h"
#include "frame/Frame.h"
#include "frame/FrameCacheSettings.h"
#include "frame/FrameProcessStep.h"
#include "frame/FrameProcessSteps.h"
#include "frame/SequenceList.h"
#include "frame/SequencePreview.h"
#include "frame/SequenceTestFiles.h"
#include "frame/TgaFileIO.h"
#include "object/BoolProperty.h"
#include "object/ClassInfo.h"
#include "object/IntProperty.h"
#include "object/ListRegistry.h"
#include "object/ObjectBinary.h"
#include "object/ObjectFile.h"
#include "object/ObjectText.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

using sequencetest::ReadAll;
using sequencetest::WriteImage;
using sequencetest::WriteText;

// Cache freshness depends on file dates. Moving a date back sets up the order a test needs without
// waiting for the clock.
void Age(const std::string& path, int seconds) {
  fs::last_write_time(path, fs::last_write_time(path) - std::chrono::seconds(seconds));
}

// Pixel positions include the frame's offset, so the offset is added to reach the pixel one in
// from the top left corner. The frame must not be null and must be at least 2 x 2.
uint8_t RedOf(CFrame* frame) {
  CColor colour;
  frame->GetPixel(frame->GetOffsetX() + 1, frame->GetOffsetY() + 1, colour);
  return colour.GetRed();
}

// The cast is unchecked: T has to be the descriptor's real class, and the name must match the
// registered one letter for letter, as in \"Crop Clor 0\".
template <typename T>
T* Descriptor(const char* name) {
  return static_cast<T*>(CSequence::SGetClassInfo()->FindProperty(name));
}

// The cache file is named after the sequence without the dash that its image folder carries.
const char* kCache = "Cache/Resources/Walk.Sequence";

class SequenceTest : public ::testing::Test {
 protected:
  // Colours are compared exactly, which lossy JPEG storage would not allow. The depth and data
  // folder found here are kept for TearDown.
  void SetUp() override {
    SetFrameCacheNoJPEG(true);
    m_PreviousDepth = GetDefaultFrameBitDepth();
    m_PreviousDataFolder = GetDataFolder();
    SetDefaultFrameBitDepth(32);
  }
  void TearDown() override {
    // An archive left open could serve its cache to the next test, which uses the same sequence
    // names.
    CloseArchives();
    SetDataFolder(m_PreviousDataFolder.c_str());
    SetFrameCacheNoJPEG(false);
    SetDefaultFrameBitDepth(m_PreviousDepth);
  }
  // Frames of one colour each, red 10, 20, ... in name order.
  void MakeSequence(const char* name, int32_t frames) {
    // Two digits keep name order equal to number order. Red fits a byte up to 25 frames (250); a
    // 26th would wrap from 260 to 4.
    for (int32_t i = 0; i < frames; ++i) {
      char file[64];
      std::snprintf(file, sizeof file, "Resources/-%s/f%02d.tga", name, i);
      WriteImage(file, static_cast<uint8_t>(10 * (i + 1)));
    }
  }
  testsupport::TempDataFolder m_Folder;
  uint32_t m_PreviousDepth = 0;
  std::string m_PreviousDataFolder;
};

TEST_F(SequenceTest, FramesFollowTheImageNamesWithoutCaseAndTheCacheLoadsBack) {
  // The files are written out of name order, and A.tga alone is 6 x 5, so red 10 and width 6 at
  // index 0 show that the right image came first.
  WriteImage("Resources/-Walk/b.TGA", 20);
  WriteImage("Resources/-Walk/A.tga", 10, 6, 5);
  WriteImage("Resources/-Walk/c.TGA", 30);
  CSequence sequence;
  ASSERT_TRUE(sequence.LoadOrBuild("Resources", "Walk", nullptr));
  ASSERT_EQ(sequence.GetFrameCount(), 3u);
  EXPECT_EQ(RedOf(sequence.GetFrame(0)), 10);
  EXPECT_EQ(RedOf(sequence.GetFrame(1)), 20);
  EXPECT_EQ(RedOf(sequence.GetFrame(2)), 30);
  // An index equal to the count gives null instead of reading past the end.
  EXPECT_EQ(sequence.GetFrame(3), nullptr);
  EXPECT_TRUE(m_Folder.Exists("Resources/-Walk/Properties.txt"));
  ASSERT_TRUE(m_Folder.Exists(kCache));
  // Built frames are the ones read back, at the default depth.
  EXPECT_EQ(sequence.GetFrame(0)->GetFormat() & kFormatDepthMask, uint32_t(kFormat32));
  EXPECT_EQ(sequence.GetFrame(0)->GetWidth(), 6);

  // Without its images the sequence still comes from the cache, frame for frame.
  fs::remove_all("Resources/-Walk");
  // The folder comes back empty, without Properties.txt as well, so whatever loads now must come
  // from the cache.
  fs::create_directories("Resources/-Walk");
  CSequence cached;
  ASSERT_TRUE(cached.LoadOrBuild("Resources", "Walk", nullptr));
  ASSERT_EQ(cached.GetFrameCount(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(RedOf(cached.GetFrame(i)), RedOf(sequence.GetFrame(i))) << i;
    EXPECT_EQ(cached.GetFrame(i)->GetOffsetX(), sequence.GetFrame(i)->GetOffsetX()) << i;
  }
  CRect a, b;
  sequence.GetBounds(a);
  cached.GetBounds(b);
  EXPECT_EQ(a.left, b.left);
  EXPECT_EQ(a.bottom, b.bottom);
  // The hot spot is centred by default.
  EXPECT_EQ(cached.GetFrame(0)->GetOffsetX(), -3);
}

// The cache's text block: the sequence, then its frame infos, with the frames built at the image
// depth and the run-length encoding left to the read.
TEST_F(SequenceTest, TheCacheRecordsTheFrameRectanglesAndTheEncoding) {
  // The two sizes differ so that the numbers in the text below can belong to one frame only.
  WriteImage("Resources/-Walk/a.tga", 10, 4, 3);
  WriteImage("Resources/-Walk/b.tga", 20, 6, 5);
  CSequence sequence;
  ASSERT_TRUE(sequence.LoadOrBuild("Resources", "Walk", nullptr));
  CFile file;
  ASSERT_TRUE(CFile_Open(file, kCache, kOpenRead));
  uint32_t size = 0;
  // The block is returned in a buffer that the caller releases with free, after the text has been
  // copied out.
  uint8_t* bytes = ReadCompressedBlock(file, size);
  ASSERT_NE(bytes, nullptr);
  const std::string text(reinterpret_cast<char*>(bytes), size);
  std::free(bytes);
  // Searching backwards from position 0 can match there alone, so this tests that the text starts
  // with the class name.
  EXPECT_EQ(text.rfind("CSequence", 0), 0u) << text;
  EXPECT_NE(text.find("CSequenceFrameInfoList"), std::string::npos) << text;
  EXPECT_NE(text.find("WasRLE=1"), std::string::npos) << text;
  // The second frame starts where the first ends.
  EXPECT_NE(text.find("Left=4"), std::string::npos) << text;
  // The frames lie side by side: the first spans 0 to 4, the second starts at 4 and is 6 wide, so
  // it ends at 10.
  EXPECT_NE(text.find("Right=10"), std::string::npos) << text;
  EXPECT_NE(text.find("Bottom=5"), std::string::npos) << text;
}

TEST_F(SequenceTest, PropertiesThatCanNeitherBeReadNorWrittenAreFatal) {
  // A folder takes the place of the file, so the name exists but can be neither opened for reading
  // nor written.
  fs::create_directories("Resources/-Locked/Properties.txt");
  testsupport::FatalCapture capture;
  CSequence sequence;
  // The fatal path ends in an exit. CaptureExit turns that into a return value, here -1, so the
  // test can go on and look at the message box.
  EXPECT_EQ(testsupport::CaptureExit([&] { sequence.ReadProperties("Resources", "Locked"); }), -1);
  ASSERT_EQ(capture.Boxes().size(), 1u);
  EXPECT_EQ(capture.Boxes()[0].Title, "Can't Read Or Save Properties");
  EXPECT_NE(capture.Boxes()[0].Text.find("The sequence \"Resources/Locked\" has no Properties.txt"),
            std::string::npos);
}

TEST_F(SequenceTest, ANewerImageOrPropertiesFileRebuildsTheCache) {
  WriteImage("Resources/-Walk/a.tga", 10);
  CSequence first;
  ASSERT_TRUE(first.LoadOrBuild("Resources", "Walk", nullptr));
  EXPECT_FLOAT_EQ(first.GetFramesPerSecond(), 15.0f);
  // Now the cache is 100 seconds old and both of its sources 200, so it counts as current until
  // one of them is written again.
  Age(kCache, 100);
  Age("Resources/-Walk/Properties.txt", 200);
  Age("Resources/-Walk/a.tga", 200);

  WriteImage("Resources/-Walk/a.tga", 99);
  CSequence second;
  ASSERT_TRUE(second.LoadOrBuild("Resources", "Walk", nullptr));
  EXPECT_EQ(RedOf(second.GetFrame(0)), 99);
  // The rebuild gave the cache a new date. The same order is set up again, so that this time the
  // properties file alone is newer.
  Age(kCache, 100);
  Age("Resources/-Walk/a.tga", 200);

  WriteText("Resources/-Walk/Properties.txt", "CSequence\n{\n\tFrames Per Second=5\n}\n");
  CSequence third;
  ASSERT_TRUE(third.LoadOrBuild("Resources", "Walk", nullptr));
  EXPECT_FLOAT_EQ(third.GetFramesPerSecond(), 5.0f);
  // The rebuild must leave a cache that is no older than its sources, or every load would build
  // again.
  EXPECT_FALSE(third.IsCacheOutOfDate("Resources", "Walk"));
}

TEST_F(SequenceTest, UnreadableImagesKeepTheirPlacesAsNullFrames) {
  // Files that cannot be decoded still count as frames, which keeps the indexes of the others in
  // step with the image names.
  WriteText("Resources/-Walk/a.tga", "not an image");
  WriteText("Resources/-Walk/b.tga", "nor this");
  CSequence sequence;
  ASSERT_TRUE(sequence.LoadOrBuild("Resources", "Walk", nullptr));
  ASSERT_EQ(sequence.GetFrameCount(), 2u);
  EXPECT_EQ(sequence.GetFrame(0), nullptr);
  EXPECT_EQ(sequence.GetFrame(1), nullptr);
  CRect bounds;
  sequence.GetBounds(bounds);
  // With no frame to measure, the rectangle is inverted, left above right. Its limits are not
  // uniform: left has five nines and the other three have six. Code that uses bounds must expect
  // this for a sequence of null frames.
  EXPECT_EQ(bounds.left, 99999);
  EXPECT_EQ(bounds.top, 999999);
  EXPECT_EQ(bounds.right, -999999);
  EXPECT_EQ(bounds.bottom, -999999);

  // The cache is the text block alone; it still gives the two null frames.
  CSequence again;
  // LoadFromCache has no images to fall back on, so success here shows that the cache itself
  // records the two places.
  ASSERT_TRUE(again.LoadFromCache("Resources", "Walk"));
  EXPECT_EQ(again.GetFrameCount(), 2u);
  EXPECT_EQ(again.GetFrame(1), nullptr);
}

TEST_F(SequenceTest, AFolderWithoutImagesLeavesTheSequenceEmpty) {
  fs::create_directories("Resources/-Empty");
  CSequence sequence;
  // No images and no cache mean failure, and lookups by time or fraction must then give null for a
  // count of zero.
  EXPECT_FALSE(sequence.LoadOrBuild("Resources", "Empty", nullptr));
  EXPECT_EQ(sequence.GetFrameCount(), 0u);
  EXPECT_EQ(sequence.GetFrameAtTime(), nullptr);
  EXPECT_EQ(sequence.GetFrameAtFraction(0.5f), nullptr);
}

TEST_F(SequenceTest, OldPropertyNamesAreReadOrSkipped) {
  testsupport::FatalCapture capture;
  // Blit types are looked up by name, so the expectations do not depend on their order in the
  // list.
  const int32_t blackBias = GetBlitTypeList()->Find("Blend Black Bias");
  struct Case {
    const char* lines;
    int32_t blitType;
  } cases[] = {
      {"\tLoad Black Bias=1\n", blackBias},
      {"\tLoad Black Bias=0\n", GetBlitTypeList()->Find("Transparent Mask")},
      {"\tQuality2=7\n\tDither=1\n\tFixed Width=3\n", GetBlitTypeList()->Find("Transparent Mask")},
  };
  // Every case rewrites the file and reads it into a new sequence, so no setting carries over. The
  // old bias line selects a blit type when it is 1; with 0, or with names that are skipped, the
  // default stays.
  for (const Case& c : cases) {
    WriteText("Resources/-Old/Properties.txt", std::string("CSequence\n{\n") + c.lines + "}\n");
    CSequence sequence;
    sequence.ReadProperties("Resources", "Old");
    EXPECT_EQ(sequence.GetBlitTypeIndex(), c.blitType) << c.lines;
  }
  // Old names must not end in a fatal message either.
  EXPECT_TRUE(capture.Boxes().empty());
}

TEST_F(SequenceTest, TheDefaultChainAndTheOptionsThatChangeIt) {
  CFrameProcessStep* chain = GetDefaultSequenceChain();
  EXPECT_TRUE(chain->HasStep(kFrameStepAlphaFloor));
  EXPECT_TRUE(chain->HasStep(kFrameStepCropToContent));
  EXPECT_TRUE(chain->HasStep(kFrameStepRemoveBlackBlending));
  EXPECT_TRUE(chain->HasStep(kFrameStepBitDepth));
  EXPECT_TRUE(chain->HasStep(kFrameStepRunLength));
  EXPECT_FALSE(chain->HasStep(kFrameStepCentreHotSpot));

  CSequence sequence;
  // Starting from the defaults leaves the two options set below as the sole differences.
  sequence.ResetAllPropertiesToDefault();
  Descriptor<CBitFlagProperty>("Use 8 Bit Alpha")->SetValue(&sequence, true);
  Descriptor<CBitFlagProperty>("Crop Clor 0")->SetValue(&sequence, false);
  // The options add and remove steps in this copy, so the default chain keeps the steps checked
  // above.
  CFrameProcessStep own;
  CFrameProcessStep::CopyChainInto(GetDefaultSequenceChain(), &own);
  sequence.BuildProcessingChain(&own);
  EXPECT_TRUE(own.HasStep(kFrameStepCentreHotSpot));
  EXPECT_TRUE(own.DepthStepDithers());
  EXPECT_TRUE(own.HasStep(kFrameStepRunLength));  // the translucent form is stored as kind 8
  EXPECT_FALSE(own.HasStep(kFrameStepCropToContent));
  auto* floor = static_cast<CAlphaFloorStep*>(own.FindStep(kFrameStepAlphaFloor));
  ASSERT_NE(floor, nullptr);
  EXPECT_EQ(floor->GetThreshold(), 3u);

  EXPECT_STREQ(GetSequenceCacheExtension(), "SEQUENCE");
  // Compressed and plain caches have different extensions, so one is not taken for the other. The
  // switch is global and the fixture does not restore it, so the test turns it on again itself.
  SetFrameCacheCompression(false);
  EXPECT_STREQ(GetSequenceCacheExtension(), "seq32");
  SetFrameCacheCompression(true);
}

TEST_F(SequenceTest, OffsetsMoveTheFramesWithoutARebuild) {
  MakeSequence("Walk", 2);
  CSequence sequence;
  ASSERT_TRUE(sequence.LoadOrBuild("Resources", "Walk", nullptr));
  CFrame* frame = sequence.GetFrame(0);
  const int32_t x = frame->GetOffsetX();
  CRect before;
  sequence.GetBounds(before);
  auto* offset = Descriptor<CIntProperty>("X Offset");
  // Two changes in a row show that the earlier one is undone first: 3 and then 5 must move the
  // frame by 5, not by 8.
  offset->SetValue(&sequence, 3);
  offset->SetValue(&sequence, 5);
  // The same pointer as before proves that the frames were moved in place and not rebuilt.
  EXPECT_EQ(sequence.GetFrame(0), frame);
  EXPECT_EQ(frame->GetOffsetX(), x - 5);
  CRect after;
  sequence.GetBounds(after);
  EXPECT_EQ(after.left, before.left - 5);
  EXPECT_EQ(after.top, before.top);
}

TEST_F(SequenceTest, FrameLookups) {
  MakeSequence("Walk", 4);
  CSequence sequence;
  ASSERT_TRUE(sequence.LoadOrBuild("Resources", "Walk", nullptr));
  // With four frames, 1.0 would reach index 4 and is held at 3, 0.5 gives 2, and a negative
  // fraction is held at 0.
  EXPECT_EQ(sequence.GetFrameAtFraction(1.0f), sequence.GetFrame(3));
  EXPECT_EQ(sequence.GetFrameAtFraction(0.5f), sequence.GetFrame(2));
  EXPECT_EQ(sequence.GetFrameAtFraction(-1.0f), sequence.GetFrame(0));
  CFrame stranger;
  // An unknown frame gives 0, the same answer as the first frame, so a result of 0 does not prove
  // that the frame belongs to the sequence.
  EXPECT_EQ(sequence.IndexOfFrame(&stranger), 0u);
  EXPECT_EQ(sequence.IndexOfFrame(sequence.GetFrame(2)), 2u);
  EXPECT_NE(sequence.GetFrameAtTime(), nullptr);
  EXPECT_GT(sequence.GetMemoryUsage(), CSequence::SGetClassInfo()->GetObjectSize() + 16);
}

// Damaged caches fail or lose their frames; they never read outside what the file holds.
TEST_F(SequenceTest, DamagedCachesFailCleanly) {
  MakeSequence("Walk", 3);
  {
    CSequence sequence;
    ASSERT_TRUE(sequence.LoadOrBuild("Resources", "Walk", nullptr));
  }
  const std::string good = ReadAll(kCache);
  // The fixed lengths and positions below, up to 12 from the start and 8 from the end, need a file
  // longer than this.
  ASSERT_GT(good.size(), 40u);
  std::vector<std::string> damaged;
  // Cuts fall inside the first few bytes, in the middle and one byte before the end.
  for (size_t length : {size_t(0), size_t(1), size_t(5), size_t(9), good.size() / 2, good.size() - 1}) {
    damaged.push_back(good.substr(0, length));
  }
  for (size_t at : {size_t(1), size_t(5), size_t(12), good.size() / 3, good.size() - 8}) {
    std::string bytes = good;
    // Exclusive or with a value other than zero is certain to change the byte, whatever it held.
    bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
    damaged.push_back(bytes);
  }
  std::string huge = good;
  // Bytes 1 to 8 all become 0xFF, so a size stored there turns huge and must be refused before
  // memory or data is taken for it.
  for (int i = 1; i < 9; ++i) huge[static_cast<size_t>(i)] = '\xFF';
  damaged.push_back(huge);
  for (size_t i = 0; i < damaged.size(); ++i) {
    WriteText(kCache, damaged[i]);
    CSequence sequence;
    // Either result is allowed, since some damage hits pixels and some the structure. A load that
    // succeeds may hold null frames, but a frame that exists must have a real width.
    if (sequence.LoadFromCache("Resources", "Walk")) {
      for (uint32_t f = 0; f < sequence.GetFrameCount(); ++f) {
        if (CFrame* frame = sequence.GetFrame(f)) {
          EXPECT_GT(frame->GetWidth(), 0) << i;
        }
      }
    }
  }
  // The cache form also goes through any stream.
  CSequence sequence;
  CMemoryFile* stream = new CMemoryFile;
  {
    // The loop left a damaged file behind, so the good bytes go back before the source is loaded.
    WriteText(kCache, good);
    CSequence source;
    ASSERT_TRUE(source.LoadFromCache("Resources", "Walk"));
    CFile file;
    file.Attach(stream, kOpenWrite | kOpenRead);
    ASSERT_TRUE(source.WriteCache(file, 80, true, true));
    // Writing left the position at the end, so reading has to start over from 0.
    ASSERT_TRUE(file.Seek(0));
    ASSERT_TRUE(sequence.ReadCache(file));
    EXPECT_EQ(sequence.GetFrameCount(), 3u);
  }
}

TEST_F(SequenceTest, TheBinaryFormKeepsFramesAndRefusesImpossibleCounts) {
  MakeSequence("Walk", 3);
  CSequence sequence;
  ASSERT_TRUE(sequence.LoadOrBuild("Resources", "Walk", nullptr));
  CObjectFile out;
  ASSERT_TRUE(out.OpenOnStream(new CMemoryFile, 3, true));
  sequence.WriteBinary(&out);
  // The size is taken before TakeBuffer, which hands the bytes to the test; they are released with
  // free once copied into the vector.
  const uint32_t size = out.GetSize();
  uint8_t* bytes = out.TakeBuffer();
  out.Close();
  ASSERT_NE(bytes, nullptr);
  std::vector<uint8_t> record(bytes, bytes + size);
  std::free(bytes);

  const auto read = [](std::vector<uint8_t> data, CSequence& target) {
    // The memory file is told to own its bytes, so it gets a malloc copy and the vector stays
    // untouched for the next case. The extra byte avoids a request for zero bytes.
    auto* copy = static_cast<uint8_t*>(std::malloc(data.size() + 1));
    std::memcpy(copy, data.data(), data.size());
    CObjectFile in;
    if (!in.OpenOnStream(new CMemoryFile(copy, static_cast<uint32_t>(data.size()), true), 4, true))
      return false;
    const bool ok = CObject_ReadBin(&target, &in);
    in.Close();
    return ok;
  };
  CSequence copy;
  ASSERT_TRUE(read(record, copy));
  ASSERT_EQ(copy.GetFrameCount(), 3u);
  EXPECT_EQ(RedOf(copy.GetFrame(2)), 30);

  // The frame count is the first 3 after the two header floats.
  size_t at = 8;
  // Looks for the bytes 3, 0, 0, 0, the little-endian form of three frames. The bound at + 4 keeps
  // the four reads inside the record.
  while (at + 4 <= record.size() &&
         !(record[at] == 3 && record[at + 1] == 0 && record[at + 2] == 0 && record[at + 3] == 0))
    ++at;
  ASSERT_LT(at + 4, record.size());
  std::vector<uint8_t> huge = record;
  // FF FF FF 7F is 2147483647, the largest signed 32-bit count and far more than the record can
  // hold.
  huge[at] = huge[at + 1] = huge[at + 2] = 0xFF;
  huge[at + 3] = 0x7F;
  CSequence refused;
  EXPECT_FALSE(read(huge, refused));
  EXPECT_EQ(refused.GetFrameCount(), 0u);
  // Even with one byte missing the read fails, and frames that were complete before the cut are
  // not kept.
  for (size_t cut : {record.size() - 1, record.size() / 2, size_t(30)}) {
    CSequence truncated;
    EXPECT_FALSE(read(std::vector<uint8_t>(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(cut)),
                      truncated))
        << cut;
    EXPECT_EQ(truncated.GetFrame(0), nullptr);
  }
}

// Lines that no kind can take must end the read, not be handed back for ever; counts
// named in text are bounded by what the text still holds.
TEST_F(SequenceTest, TextThatNoPropertyConsumesOrThatNamesHugeCountsFailsOrIsRefused) {
  // The text is written into a memory file and rewound, because the object file reads from the
  // current position. The result is that of the reader itself, so a case can expect failure and
  // still check what was stored.
  const auto read = [](CObject& object, const std::string& text) {
    auto* memory = new CMemoryFile;
    memory->Write(text.data(), static_cast<uint32_t>(text.size()));
    memory->Seek(0);
    CObjectFile file;
    if (!file.OpenOnStream(memory, kOpenRead, true)) return false;
    const bool ok = Object_ReadAsciiNoReset(&object, &file, false);
    file.Close();
    return ok;
  };
  struct Case {
    const char* label;
    std::string body;
    bool ok;
    uint32_t count;
  };
  // An element line without a class fails but leaves the one element it added. Through the base
  // name the line is a plain count: 300000000 is more than the remaining text could fill and
  // becomes 0 without failing, while 2 is accepted. The block form refuses the huge count in the
  // same way.
  for (const Case& c :
       {Case{"an element line that names no class", "Frame Infos=x\r\n", false, 1},
        Case{"the same after good lines", "WasRLE=1\r\nFrame Infos=x\r\nFPS=3\r\n", false, 1},
        Case{"a huge count through a base name", "A::Frame Infos=300000000\r\n", true, 0},
        Case{"a count the rest can hold", "A::Frame Infos=2\r\nWasRLE=1\r\n", true, 2},
        Case{"a huge block count", "Frame Infos=Array\r\n{\r\nItem Count=300000000\r\n}\r\n", true, 0},
        Case{"an element with its block", "Frame Info=CFrameInfo\r\n{\r\nTop=5\r\n}\r\n", true, 1}}) {
    SCOPED_TRACE(c.label);
    CSequenceFrameInfoList list;
    // The reader does not reset the object, so the list is brought to its defaults first.
    list.ResetAllPropertiesToDefault();
    EXPECT_EQ(read(list, "CSequenceFrameInfoList\r\n{\r\n" + c.body + "}\r\n"), c.ok);
    EXPECT_EQ(list.GetCount(), c.count);
  }

  // A cache whose text holds such a line fails to load, so the sequence is rebuilt.
  const std::string text = "CSequence\r\n{\r\n}\r\nCSequenceFrameInfoList\r\n{\r\nFrame Infos=x\r\n}\r\n";
  // No build has run in this test, so the cache folder does not exist yet.
  fs::create_directories(fs::path(kCache).parent_path());
  {
    CFile file;
    ASSERT_TRUE(CFile_Open(file, kCache, kOpenWrite | kOpenCreate | kOpenUnchangedName));
    // The text is packed like a real cache block, so the load fails over the line in the text and
    // not over the packing.
    ASSERT_TRUE(WriteCompressedBlock(file, text.data(), static_cast<uint32_t>(text.size()), 9));
    ASSERT_TRUE(file.Close());
  }
  CSequence damaged;
  EXPECT_FALSE(damaged.LoadFromCache("Resources", "Walk"));
}

// The frame count has no name in text; a line that sets it anyway cannot name frames that
// the sequence does not hold, so writing it never walks frames that do not exist.
TEST_F(SequenceTest, AFrameCountFromTextNamesOnlyTheFramesHeld) {
  MakeSequence("Walk", 3);
  struct Case {
    const char* text;
    bool built;
    uint32_t count;
  };
  // The count ends as the smaller of the number named and the frames held: 4000000000 gives 0
  // without frames and 3 with three, while 1 cuts three frames down to 1.
  for (const Case& c : {Case{"{\r\n=4000000000\r\n}\r\n", false, 0},
                        Case{"{\r\n=4000000000\r\n}\r\n", true, 3}, Case{"{\r\n=1\r\n}\r\n", true, 1}}) {
    SCOPED_TRACE(c.text);
    CSequence sequence;
    if (c.built) {
      ASSERT_TRUE(sequence.LoadOrBuild("Resources", "Walk", nullptr));
    }
    auto* memory = new CMemoryFile;
    memory->Write(c.text, static_cast<uint32_t>(std::strlen(c.text)));
    memory->Seek(0);
    CObjectFile in;
    ASSERT_TRUE(in.OpenOnStream(memory, kOpenRead, true));
    ASSERT_TRUE(Object_ReadAsciiNoReset(&sequence, &in, false));
    in.Close();
    EXPECT_EQ(sequence.GetFrameCount(), c.count);

    CObjectFile out;
    ASSERT_TRUE(out.OpenOnStream(new CMemoryFile, 3, true));
    sequence.WriteBinary(&out);
    const uint32_t size = out.GetSize();
    // A small record shows that the writer followed the corrected count and not the four thousand
    // million from the text.
    EXPECT_LT(size, 4096u);
    uint8_t* bytes = out.TakeBuffer();
    out.Close();
    CObjectFile back;
    // The memory file takes over the buffer from TakeBuffer, so it is not freed here.
    ASSERT_TRUE(back.OpenOnStream(new CMemoryFile(bytes, size, true), 4, true));
    CSequence copy;
    EXPECT_TRUE(CObject_ReadBin(&copy, &back));
    back.Close();
    EXPECT_EQ(copy.GetFrameCount(), c.count);
  }
}

// A cache inside an archive is used whatever the dates, and is never rebuilt.
TEST_F(SequenceTest, ACacheInAnArchiveIsUsedAndNeverRebuilt) {
  WriteImage("Resources/-Walk/a.tga", 10);
  {
    CSequence built;
    ASSERT_TRUE(built.LoadOrBuild("Resources", "Walk", nullptr));
  }
  const std::string cache = ReadAll(kCache);
  // With the loose file gone, the copy in the archive is the sole cache left.
  fs::remove(kCache);
  // A folder archive serves its entries below a folder of its own name.
  m_Folder.Write("Cache.zip", ziptest::Build({{"Resources/Walk.Sequence", cache}}));
  // The archive was created after the file system started, so it has to be started again to find
  // it.
  CloseArchives();
  InitFileSystem(".", true, false);
  // This image is newer than the cache and has red 99. Reading 10 below proves that the date was
  // ignored.
  WriteImage("Resources/-Walk/a.tga", 99);

  CSequence sequence;
  ASSERT_TRUE(FileExistsInArchives(kCache, 0)) << "known before anything opened it";
  EXPECT_TRUE(sequence.LoadOrBuild("Resources", "Walk", nullptr));
  ASSERT_EQ(sequence.GetFrameCount(), 1u);
  EXPECT_EQ(RedOf(sequence.GetFrame(0)), 10);
  {
    testsupport::FatalCapture capture;
    // Called directly, the build has to stop: it cannot write its result back into the archive.
    // The message is compared as a whole, spelling included.
    EXPECT_EQ(testsupport::CaptureExit([&] { sequence.BuildFromImages("Resources", "Walk", nullptr); }), -1);
    ASSERT_EQ(capture.Boxes().size(), 1u);
    EXPECT_EQ(capture.Boxes()[0].Title, "Fatal Error loading a sequence");
    EXPECT_EQ(capture.Boxes()[0].Text,
              "Sequence \"Cache/Resources/Walk.Sequence\" could not be re-built because it is storred in an "
              "achive");
  }
}

// Adds a sequence list to the fixture. The registry must forget the list before the member is
// destroyed, or it would keep a pointer to a dead object, so that comes first in TearDown.
class SequenceListTest : public SequenceTest {
 protected:
  void TearDown() override {
    GetListRegistry().ForgetList(&m_List);
    SequenceTest::TearDown();
  }
  CSequenceList m_List;
};

TEST_F(SequenceListTest, TheListFindsFoldersAndCacheOnlySequencesAndRebuildsOnAnEdit) {
  MakeSequence("Walk", 2);
  MakeSequence("Run", 1);
  {
    CSequence built;
    ASSERT_TRUE(built.LoadOrBuild("Resources", "Run", nullptr));
  }
  // Renaming the cache makes two cases from one: Jump has a cache but no image folder, and Run has
  // a folder but no cache. The list must show both, in name order.
  fs::rename("Cache/Resources/Run.Sequence", "Cache/Resources/Jump.Sequence");
  m_List.Init("Sequence Test List", "Resources", 0);
  ASSERT_EQ(m_List.GetCount(), 3);
  EXPECT_STREQ(m_List.GetItemNameText(0), "Jump");
  EXPECT_STREQ(m_List.GetItemNameText(1), "Run");
  EXPECT_STREQ(m_List.GetItemNameText(2), "Walk");

  // Jump has no images at all, so its single frame can come from the renamed cache alone.
  CSequence* jump = m_List.GetAt(0);
  ASSERT_NE(jump, nullptr);
  EXPECT_EQ(jump->GetFrameCount(), 1u);

  CSequence* walk = m_List.GetAt(2);
  ASSERT_NE(walk, nullptr);
  ASSERT_EQ(walk->GetFrameCount(), 2u);
  DString path;
  m_List.GetItemFilePath(path, 2);
  EXPECT_STREQ(path.GetText(), "Resources/-Walk/Properties.txt");

  // An edit saves the properties and rebuilds at once; an unchanged value does nothing.
  EXPECT_EQ(walk->GetFrame(0)->GetOffsetX(), -2);
  const std::string before = ReadAll("Resources/-Walk/Properties.txt");
  // The value is already true, so the file must stay as it was, byte for byte.
  Descriptor<CBitFlagProperty>("Center Hot Spot")->SetValue(walk, true);
  EXPECT_EQ(ReadAll("Resources/-Walk/Properties.txt"), before);
  // A real change writes the file and rebuilds into the same object: walk stays valid, and its
  // first frame moves from offset -2 to 0. Frame pointers fetched earlier should not be relied on
  // after such an edit.
  Descriptor<CBitFlagProperty>("Center Hot Spot")->SetValue(walk, false);
  EXPECT_NE(ReadAll("Resources/-Walk/Properties.txt").find("Center Hot Spot=0"), std::string::npos);
  ASSERT_EQ(walk->GetFrameCount(), 2u);
  EXPECT_EQ(walk->GetFrame(0)->GetOffsetX(), 0);
}

TEST_F(SequenceListTest, ThePreviewAnimatesAndPlacesCoordinates) {
  MakeSequence("Eight", 8);
  MakeSequence("Ten", 10);
  m_List.Init(nullptr, "Resources", 0);
  ASSERT_EQ(m_List.GetCount(), 2);
  CSequencePreview eight(&m_List, 0);
  ASSERT_NE(eight.GetSequence(), nullptr);
  ASSERT_EQ(eight.GetSequence()->GetFrameCount(), 8u);

  // Setting frame 5's point creates eight points, all (0, 0) but the sixth.
  eight.SetShowCoordinates(1);
  EXPECT_FALSE(eight.EditCoordinate(0, 2, 1));  // still playing
  eight.Pause();
  // Five steps from frame 0 lead to frame 5. Pausing comes first because points cannot be edited
  // during play.
  for (int i = 0; i < 5; ++i) eight.NextFrame();
  // Index 1 is refused and index 0 accepted while SetShowCoordinates is 1.
  EXPECT_FALSE(eight.EditCoordinate(1, 2, 1));
  ASSERT_TRUE(eight.EditCoordinate(0, 2, 1));
  CSequenceOfCoordinates* points = GetSequenceCoordinates(eight.GetSequence());
  ASSERT_NE(points, nullptr);
  ASSERT_EQ(points->GetCount(), 8u);
  for (uint32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(points->GetAt(i).x, i == 5 ? 2 : 0) << i;
    EXPECT_EQ(points->GetAt(i).y, i == 5 ? 1 : 0) << i;
  }
  CFrame stranger;
  EXPECT_EQ(GetSequenceCoordinates(&stranger), nullptr);

  // The marker shows only on its own frame.
  CFrame target;
  ASSERT_TRUE(target.Create(40, 40, 32));
  // Recognises the marker by a pixel with full red and green above an opaque one without red. The
  // opaque alpha tells that lower pixel from an empty target.
  const auto markerAt = [&target](int32_t x, int32_t y) {
    CColor colour;
    target.GetPixel(x, y, colour);
    CColor below;
    target.GetPixel(x, y + 1, below);
    return colour.GetRed() == 255 && colour.GetGreen() == 255 && below.GetRed() == 0 &&
           below.GetAlpha() == 255;
  };
  eight.Draw(&target, 20, 20);
  // The point is relative to where the sequence is drawn: (20, 20) plus (2, 1) gives (22, 21).
  EXPECT_TRUE(markerAt(22, 21));
  // Without clearing, the marker from the first drawing would still be found.
  target.ClearAll();
  eight.NextFrame();
  eight.Draw(&target, 20, 20);
  EXPECT_FALSE(markerAt(22, 21));

  // Next on the last frame gives frame 0; previous on frame 0 the last.
  eight.NextFrame();
  EXPECT_FLOAT_EQ(eight.GetCurrentFrame(), 7.0f);
  eight.NextFrame();
  EXPECT_FLOAT_EQ(eight.GetCurrentFrame(), 0.0f);
  eight.PreviousFrame();
  EXPECT_FLOAT_EQ(eight.GetCurrentFrame(), 7.0f);

  // The points travel with the properties file.
  ASSERT_TRUE(eight.GetSequence()->SaveToFile(DString("Resources/-Eight/Properties.txt"), 0));
  // A fresh sequence reads nothing but the properties, so the points it shows must come from the
  // saved file.
  CSequence reread;
  reread.ReadProperties("Resources", "Eight");
  CSequenceOfCoordinates* again = GetSequenceCoordinates(&reread);
  ASSERT_NE(again, nullptr);
  ASSERT_EQ(again->GetCount(), 8u);
  EXPECT_EQ(again->GetAt(5).x, 2);
  EXPECT_EQ(again->GetAt(5).y, 1);

  CSequencePreview ten(&m_List, 1);
  // One second at the default 15 frames per second is 15 frames; with ten frames this wraps round
  // to 5.
  ten.Advance(1.0f);
  EXPECT_FLOAT_EQ(ten.GetCurrentFrame(), 5.0f);
  ten.Pause();
  // While paused, time passes without moving the frame.
  ten.Advance(1.0f);
  EXPECT_FLOAT_EQ(ten.GetCurrentFrame(), 5.0f);
  CRect bounds;
  ten.GetBounds(bounds);
  CRect own;
  ten.GetSequence()->GetBounds(own);
  EXPECT_EQ(bounds.left, own.left);
  EXPECT_EQ(bounds.right, own.right);
}

}  // namespace
