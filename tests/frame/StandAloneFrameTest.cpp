/*
 * Exercises stand-alone frames from their registered options through the build chain, the side
 * file and the lists that find, build and preview them. Options are changed through the class's
 * property objects, so the side effects of a change are part of what is checked. Sources are small
 * images written into a temporary folder, and builds leave their side files and cache files there
 * too. Several settings are process-wide, such as the JPEG switch, the default bit depth and the
 * level editor flag, so the fixture and the tests reset them before the next test runs.
 */
#include "frame/StandAloneFrame.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blit/BlitDispatch.h"
#include "blit/BlitType.h"
#include "blit/Color.h"
#include "blit/LightBlitTypes.h"
#include "core/Application.h"
#include "core/DString.h"
#include "core/ObjectFileNames.h"
#include "frame/Frame.h"
#include "frame/FrameCacheSettings.h"
#include "frame/FrameProcessStep.h"
#include "frame/ImageIO.h"
#include "frame/RunLengthEncode.h"
#include "frame/TgaFileIO.h"
#include "object/BoolProperty.h"
#include "object/ClassInfo.h"
#include "object/ClassList.h"
#include "object/IntProperty.h"
#include "object/ObjectSaveLoad.h"
#include "object/ResourceReferenceProperty.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// The zero defaults differ from the quality and fill length each case expects, so a build that
// never reached the reader would show up.
struct ProbeSettings {
  bool forceLossless = false;
  uint32_t quality = 0;
  uint32_t fillLength = 0;
};

// A source image that reads the process-wide build settings while the build runs.
class CProbeImageIO : public CTGAFileIO {
  DECLARE_CLASS_INFO(CProbeImageIO, CTGAFileIO)

 public:
  // An extension of its own, so that a build which finds a .PRB source comes here while .tga
  // sources do not.
  const char* GetExtension() override { return ".PRB"; }
  int32_t ReadFrame(CFrame* frame, const uint8_t* bytes, uint32_t size, const char* path,
                    int32_t depth) override {
    // Taken during the read, while the frame's options are in force; once BuildFromSource has
    // returned, the old settings are back and there is nothing left to see.
    s_Seen = {IsFrameCacheForceLossless(), GetFrameCacheJPEGQuality(), GetMinimumFillLength()};
    return CTGAFileIO::ReadFrame(frame, bytes, size, path, depth);
  }

  // Static, so the test can look at it whichever instance of the class did the reading.
  static inline ProbeSettings s_Seen;
};

IMPLEMENT_CLASS(CProbeImageIO, 1.0f, nullptr);

// A 32-bit source of one opaque colour with a transparent border of one pixel.
void WriteSource(const std::string& path, uint8_t red, int32_t size = 12) {
  CFrame frame;
  ASSERT_TRUE(frame.Create(size, size, 32));
  CColor colour;
  colour.Set(red, 40, 60, 255);
  // The right and bottom edges are exclusive: size 12 gives an opaque square of 10 by 10, size 40
  // one of 38 by 38.
  frame.FillRect(CRect{1, 1, size - 1, size - 1}, colour);
  fs::create_directories(fs::path(path).parent_path());
  ASSERT_TRUE(WriteFrameAsTGA(&frame, path.c_str(), 0));
}

// Callers cast and use the result without a check, so the name must match a registered property
// exactly and the cast must match its type.
CProperty* PropertyNamed(const char* name) { return CStandAloneFrame::SGetClassInfo()->FindProperty(name); }

// Goes through the property rather than setting a flag bit directly, because the reactions to a
// change (matching the blit type, rebuilding in the level editor) hang on the property.
void SetOption(CStandAloneFrame& frame, const char* name, bool on) {
  static_cast<CBitFlagProperty*>(PropertyNamed(name))->SetValue(&frame, on);
}

void SetBlitTypeName(CStandAloneFrame& frame, const char* name) {
  static_cast<CResourceReferencePropertyBase*>(PropertyNamed("Blit Type"))
      ->SetFromName(&frame, DString(name));
}

// Starts at GetNext because the chain object itself is just the head and not a step; a chain
// without steps gives an empty list.
std::vector<int32_t> StepKinds(const CFrameProcessStep& chain) {
  std::vector<int32_t> kinds;
  for (const CFrameProcessStep* step = chain.GetNext(); step != nullptr; step = step->GetNext())
    kinds.push_back(step->GetKind());
  return kinds;
}

// Builds run without JPEG and at 16 bits, which the checks on bit depth and colour rely on.
// Relative paths in the tests resolve inside m_Folder, which outlives TearDown because it is a
// member.
class StandAloneFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetFrameCacheNoJPEG(true);
    m_PreviousDepth = GetDefaultFrameBitDepth();
    SetDefaultFrameBitDepth(16);
  }
  void TearDown() override {
    // The JPEG switch goes back to false, the bit depth to the value read in SetUp.
    SetFrameCacheNoJPEG(false);
    SetDefaultFrameBitDepth(m_PreviousDepth);
  }
  testsupport::TempDataFolder m_Folder;
  uint32_t m_PreviousDepth = 0;
};

// Pins the names, their order and the defaults. Side files refer to options by name, so a renamed
// option would no longer be read from an existing one.
TEST_F(StandAloneFrameTest, TheClassRegistersItsOptionsInOrderWithTheirDefaults) {
  ClassInfo* info = CStandAloneFrame::SGetClassInfo();
  EXPECT_STREQ(info->GetName(), "CStandAloneFrame");
  EXPECT_EQ(info->GetParent(), CFrame::SGetClassInfo());
  const char* const names[] = {"Run Length Encode",  "RLE All Copy",      "Crop Color 0",   "Do Dither",
                               "Change Bit Depth",   "Loss Less 2",       "JPEG Quality 2", "Center Hot Spot",
                               "Blended With Black", "Load Black Biased", "Blit Type"};
  // Counting from the inherited properties keeps the indexes right when the parent class gains or
  // loses one.
  const uint32_t first = info->GetInheritedPropertyCount();
  ASSERT_EQ(info->GetPropertyCount(), first + 11);
  for (uint32_t i = 0; i < 11; ++i) EXPECT_STREQ(info->GetProperty(first + i)->GetName().GetText(), names[i]);
  EXPECT_EQ(PropertyNamed("Change Bit Depth")->GetVisibility(), 0u);
  EXPECT_EQ(PropertyNamed("Run Length Encode")->GetVisibility(), 1u);
  // FindText returns the position of the match, so this fixes where the phrase starts and not
  // merely that it occurs.
  EXPECT_EQ(PropertyNamed("JPEG Quality 2")->GetDescription().FindText("quality of the lossy compression"),
            18);
  EXPECT_GT(PropertyNamed("RLE All Copy")->GetDescription().FindText("no Fills"), 0);

  CObject* made = info->CreateObject();
  ASSERT_NE(made, nullptr);
  auto* frame = static_cast<CStandAloneFrame*>(made);
  // Compares the whole flag word, so the options left out here, such as Loss Less 2, Center Hot
  // Spot and Load Black Biased, must be off by default.
  EXPECT_EQ(frame->GetFlags(), kStandAloneRunLengthEncode | kStandAloneCropColor0 | kStandAloneDither |
                                   kStandAloneChangeBitDepth | kStandAloneBlendedWithBlack);
  EXPECT_EQ(frame->GetJPEGQuality(), 80u);
  EXPECT_EQ(frame->GetBlitTypeIndex(), FindBlitTypeIndex("Transparent Mask"));
  EXPECT_EQ(frame->GetBlitType(), GetTransparentMaskBlitType());
  delete made;
}

// Comparing the rows shows what each option does to the chain: cropping owns kind 6, centring kind
// 2 and black bias kind 4, while kind 8 (run length) and kind 11 (depth) go when encoding and
// depth change are off. With no depth step there is nothing to dither, so that row expects false
// although Do Dither is still on. The black biased row keeps kind 7 even with Blended With Black
// off.
TEST_F(StandAloneFrameTest, TheOptionsSteerTheBuildChain) {
  struct Case {
    const char* what;
    std::vector<const char*> on, off;
    std::vector<int32_t> kinds;
    bool dithers;
  };
  const Case cases[] = {
      {"defaults over the default chain", {}, {}, {3, 6, 7, 8, 11}, true},
      {"no dither", {}, {"Do Dither"}, {3, 6, 7, 8, 11}, false},
      {"no depth change, no encoding", {}, {"Change Bit Depth", "Run Length Encode"}, {3, 6, 7}, false},
      {"centred, not cropped", {"Center Hot Spot"}, {"Crop Color 0"}, {2, 3, 7, 8, 11}, true},
      {"not blended with black", {}, {"Blended With Black"}, {3, 6, 8, 11}, true},
      {"black biased", {"Load Black Biased"}, {"Blended With Black"}, {3, 4, 6, 7, 8, 11}, true},
  };
  for (const Case& c : cases) {
    CStandAloneFrame frame;
    for (const char* name : c.on) SetOption(frame, name, true);
    for (const char* name : c.off) SetOption(frame, name, false);
    CFrameProcessStep chain;
    chain.AddStep(kFrameStepDarkCut);
    frame.MakeBuildChain(nullptr, chain);
    EXPECT_EQ(StepKinds(chain), c.kinds) << c.what;
    EXPECT_EQ(chain.DepthStepDithers(), c.dithers) << c.what;
  }

  // A given chain is copied, not changed, and its depth step and encoding give way to the options.
  CFrameProcessStep given;
  // Added as depth, encoding, palette but read back as 8, 10, 11: the chain sorts its steps by
  // kind, not by the order of the calls. Kind 10, the palette step, has no option of its own and
  // must survive the copy.
  given.AddStep(kFrameStepBitDepth);
  given.AddStep(kFrameStepRunLength);
  given.AddStep(kFrameStepPaletteFromColours);
  CStandAloneFrame frame;
  CFrameProcessStep chain;
  frame.MakeBuildChain(&given, chain);
  EXPECT_EQ(StepKinds(chain), (std::vector<int32_t>{6, 7, 8, 10, 11}));
  EXPECT_TRUE(chain.DepthStepDithers());
  EXPECT_EQ(StepKinds(given), (std::vector<int32_t>{8, 10, 11}));
}

// The frame's options are lent to the process-wide settings for the length of a build. The frame's
// default quality of 80 differs from the process-wide 65, so both the lending and the return can
// be seen even in the default case.
TEST_F(StandAloneFrameTest, ABuildUsesTheFramesCacheOptionsAndPutsTheSettingsBack) {
  CProbeImageIO prototype;
  RegisterImageIO(&prototype);
  struct Case {
    const char* what;
    bool lossless, allCopy, runLength;
    uint32_t quality;
    uint32_t fillLength;
  };
  // All copy raises the minimum fill length from 8 to 64, but just when the frame is also
  // run-length encoded; the last row has it on without encoding and expects 8.
  const Case cases[] = {
      {"defaults", false, false, true, 80, 8},
      {"lossless at quality 37", true, false, true, 37, 8},
      {"all copy", false, true, true, 80, 64},
      {"all copy without encoding", false, true, false, 80, 8},
  };
  int index = 0;
  for (const Case& c : cases) {
    // A source name for each case, so no build meets the side file or cache of the case before.
    const std::string name = "Probe" + std::to_string(index++);
    WriteSource("Resources/" + name + ".PRB", 200);
    CStandAloneFrame frame;
    SetOption(frame, "Loss Less 2", c.lossless);
    SetOption(frame, "RLE All Copy", c.allCopy);
    SetOption(frame, "Run Length Encode", c.runLength);
    static_cast<CUIntProperty*>(PropertyNamed("JPEG Quality 2"))->SetValue(&frame, c.quality);
    // Cleared for each case, or the values left by the previous one could pass for this one's.
    CProbeImageIO::s_Seen = {};
    EXPECT_TRUE(frame.BuildFromSource("Resources", name.c_str(), nullptr, 1, 0)) << c.what;
    EXPECT_EQ(CProbeImageIO::s_Seen.forceLossless, c.lossless) << c.what;
    EXPECT_EQ(CProbeImageIO::s_Seen.quality, c.quality) << c.what;
    EXPECT_EQ(CProbeImageIO::s_Seen.fillLength, c.fillLength) << c.what;
    EXPECT_FALSE(IsFrameCacheForceLossless()) << c.what;
    EXPECT_EQ(GetFrameCacheJPEGQuality(), 65u) << c.what;
    EXPECT_EQ(GetMinimumFillLength(), 8u) << c.what;
  }
  // A failed build puts them back too.
  CStandAloneFrame missing;
  // Both options are set to values that differ from the process-wide ones, so a build that
  // returned early without putting them back would be noticed.
  SetOption(missing, "Loss Less 2", true);
  SetOption(missing, "RLE All Copy", true);
  EXPECT_FALSE(missing.BuildFromSource("Resources", "Nothing", nullptr, 1, 0));
  EXPECT_FALSE(IsFrameCacheForceLossless());
  EXPECT_EQ(GetMinimumFillLength(), 8u);
  // The prototype lives on this stack frame and must be unregistered before it goes. The checks
  // above are EXPECTs, which do not return early, so this line is reached even when one fails.
  UnregisterImageIO(&prototype);
}

// Builds the same picture with and without fills and tells the two apart by the size of the
// encoded data.
TEST_F(StandAloneFrameTest, AllCopyEncodesWithoutFills) {
  WriteSource("Resources/Filled.tga", 200, 40);
  WriteSource("Resources/Copied.tga", 200, 40);
  CStandAloneFrame filled, copied;
  SetOption(copied, "RLE All Copy", true);
  // Dithering would break the equal pixels up anyway.
  SetOption(filled, "Do Dither", false);
  SetOption(copied, "Do Dither", false);
  ASSERT_TRUE(filled.BuildFromSource("Resources", "Filled", nullptr, 1, 0));
  ASSERT_TRUE(copied.BuildFromSource("Resources", "Copied", nullptr, 1, 0));
  ASSERT_NE(filled.GetFormat() & kFormatRunLengthTranslucent, 0u);
  ASSERT_NE(copied.GetFormat() & kFormatRunLengthTranslucent, 0u);
  // A row of 38 equal pixels is one short fill code, or 38 literal values.
  EXPECT_LT(filled.GetPlaneDataSize(0), 38u * 10u);
  // The literal pixels alone take 38 * 38 * 2 = 2888 bytes, against fewer than 380, under ten a
  // row, for the filled frame.
  EXPECT_GE(copied.GetPlaneDataSize(0), 38u * 38u * 2u);
  CColor colour;
  // GetPixel takes coordinates that include the frame's offset, so the offset is added to reach a
  // point well inside the opaque square.
  copied.GetPixel(copied.GetOffsetX() + 20, copied.GetOffsetY() + 20, colour);
  EXPECT_GT(colour.GetRed(), 190);
}

// The flag and the blit type are two views of one choice, and a change to either must update the
// other. Choosing a type other than the black bias one clears the flag, and clearing the flag
// falls back to Transparent Mask.
TEST_F(StandAloneFrameTest, LoadBlackBiasedAndTheBlitTypeKeepEachOtherInStep) {
  CStandAloneFrame frame;
  const int32_t blackBias = FindBlitTypeIndex("Blend Black Bias");
  ASSERT_GE(blackBias, 0);
  SetOption(frame, "Load Black Biased", true);
  EXPECT_EQ(frame.GetBlitTypeIndex(), blackBias);
  EXPECT_EQ(frame.GetBlitType(), GetBlackBiasBlitType());

  SetBlitTypeName(frame, "Transparent Mask");
  EXPECT_FALSE(frame.HasFlag(kStandAloneLoadBlackBiased));
  SetBlitTypeName(frame, "Blend Black Bias");
  EXPECT_TRUE(frame.HasFlag(kStandAloneLoadBlackBiased));
  SetBlitTypeName(frame, "Normal");
  EXPECT_FALSE(frame.HasFlag(kStandAloneLoadBlackBiased));
  EXPECT_EQ(frame.GetBlitType(), GetBlitTypeById(FindBlitTypeIndex("Normal")));

  SetOption(frame, "Load Black Biased", true);
  SetOption(frame, "Load Black Biased", false);
  EXPECT_EQ(frame.GetBlitTypeIndex(), FindBlitTypeIndex("Transparent Mask"));
  // The flag is already off here, so clearing it again must not run the fallback to Transparent
  // Mask and overwrite the chosen type.
  SetBlitTypeName(frame, "Normal");
  SetOption(frame, "Load Black Biased", false);
  EXPECT_EQ(frame.GetBlitTypeIndex(), FindBlitTypeIndex("Normal")) << "an unchanged flag does nothing";
}

TEST_F(StandAloneFrameTest, ASideFileReadsItsOptionsAndSkipsObsoleteNames) {
  CStandAloneFrame written;
  SetOption(written, "Load Black Biased", true);
  static_cast<CUIntProperty*>(PropertyNamed("JPEG Quality 2"))->SetValue(&written, 55);
  fs::create_directories("Resources");
  ASSERT_TRUE(written.SaveToFile(DString("Resources/Old.txt"), 0));
  std::string text = m_Folder.Read("Resources/Old.txt");
  const size_t at = text.find("JPEG Quality 2");
  ASSERT_NE(at, std::string::npos) << text;
  // Inserting whole lines in front of an existing option leaves that option's own line intact.
  // Names like JPEG Quality and Loss Less are beginnings of current names, so a reader that
  // matched by prefix would end up with the wrong values.
  text.insert(at,
              "Remove Dead Alpha=1\nLoss Less=1\nJPEG Quality=20\nQuality=3\nImage Quality=4\nDither=0\n"
              "Remove Black Blending=1\nFinal Bit Depth=8\n");
  m_Folder.Write("Resources/Old.txt", text);

  testsupport::FatalCapture capture;
  CObject* object = nullptr;
  // CaptureExit gives INT32_MIN when the callback returns normally, so this and the empty box list
  // show that unknown names raise no fatal error.
  EXPECT_EQ(testsupport::CaptureExit(
                [&] { object = LoadObjectFromFile(DString("Resources/Old.txt"), 0, false, nullptr, false); }),
            INT32_MIN);
  EXPECT_TRUE(capture.Boxes().empty());
  ASSERT_NE(object, nullptr);
  auto* frame = dynamic_cast<CStandAloneFrame*>(object);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetJPEGQuality(), 55u);
  EXPECT_FALSE(frame->HasFlag(kStandAloneLossLess));
  EXPECT_TRUE(frame->HasFlag(kStandAloneDither));
  EXPECT_TRUE(frame->HasFlag(kStandAloneLoadBlackBiased));
  EXPECT_EQ(frame->GetBlitType(), GetBlackBiasBlitType());
  delete object;
}

// Covers the path from a name to a finished frame: Find gives an index, and GetObject builds the
// item on demand.
TEST_F(StandAloneFrameTest, TheListFindsAndBuildsItsItems) {
  WriteSource("Resources/Logo.tga", 200);
  WriteSource("Resources/Menu/-Button.tga", 90);
  CStandAloneFrameList list(CStandAloneFrame::SGetClassInfo());
  list.SetSource(nullptr, "Resources", 0);
  // The chain is set up on first use; finding items does not need it, getting an object does.
  EXPECT_FALSE(list.IsChainInitialised());
  const int32_t logo = list.Find("Logo");
  // The leading dash of the file name is not part of the item's name, and subfolders are joined
  // with a slash.
  const int32_t button = list.Find("Menu/Button");
  ASSERT_GE(logo, 0);
  ASSERT_GE(button, 0);

  auto* frame = dynamic_cast<CStandAloneFrame*>(list.GetObject(logo));
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(list.IsChainInitialised());
  EXPECT_EQ(StepKinds(list.GetChain()), (std::vector<int32_t>{3, 6, 7, 8, 11}));
  EXPECT_EQ(frame->GetBitsPerPixel(), 16);
  EXPECT_NE(frame->GetFormat() & kFormatRunLengthTranslucent, 0u);
  EXPECT_TRUE(m_Folder.Exists("Resources/Logo.txt"))
      << "a new stand-alone frame shows its options beside its source";
  EXPECT_TRUE(m_Folder.Exists("Cache/Resources/Logo.Frame"));
  CFrame* buttonFrame = dynamic_cast<CFrame*>(list.GetObject(button));
  ASSERT_NE(buttonFrame, nullptr);
  CColor colour;
  buttonFrame->GetPixel(buttonFrame->GetOffsetX() + 5, buttonFrame->GetOffsetY() + 5, colour);
  // Five bits of red put neighbouring 16-bit shades about 8 apart, and dithering may pick either
  // one.
  EXPECT_NEAR(colour.GetRed(), 90, 8);

  // A list given a chain builds through its own copy of it.
  WriteSource("Resources/Editor UI/Textures/Panel.tga", 120);
  CStandAloneFrameList textures(CStandAloneFrame::SGetClassInfo());
  {
    // The chain goes out of scope before the list is used, so the list would be left with a
    // dangling pointer if it kept the address instead of a copy.
    CFrameProcessStep chain;
    chain.AddStep(kFrameStepBitDepthDithered);
    textures.SetChain(&chain);
  }
  EXPECT_EQ(StepKinds(textures.GetChain()), (std::vector<int32_t>{11}));
  textures.SetSource(nullptr, "Resources/Editor UI/Textures", 0);
  auto* panel = dynamic_cast<CStandAloneFrame*>(textures.GetObject(textures.Find("Panel")));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->GetBitsPerPixel(), 16);
  // A list searches under its own source folder, so the image in Resources is unknown here and
  // Find gives -1.
  EXPECT_EQ(textures.Find("Logo"), -1);

  // No source and no cache: no item.
  EXPECT_EQ(list.CreateItem("Resources", "Missing"), nullptr);
}

// Draws the same items through the preview and directly, then compares pixels. The previews come
// from the factory and are deleted by the test.
TEST_F(StandAloneFrameTest, ThePreviewDrawsTheItemWithItsBlitType) {
  WriteSource("Resources/Plain.tga", 200);
  WriteSource("Resources/Bright.tga", 200);
  // The class named in the side file decides what is built, so this item becomes a plain CFrame,
  // which has no blit type of its own for the preview to use.
  m_Folder.Write("Resources/Plain.txt", "CFrame\n{\n}\n");
  CStandAloneFrameList list(CStandAloneFrame::SGetClassInfo());
  list.SetSource(nullptr, "Resources", 0);
  ItemPreviewFactory factory = CStandAloneFrameList::GetPreviewFactory();
  EXPECT_EQ(list.GetRegistryTag(), reinterpret_cast<uintptr_t>(factory));

  const int32_t plain = list.Find("Plain");
  ASSERT_GE(plain, 0);
  CVisitorBase* preview = factory(&list, plain);
  CFrame* item = dynamic_cast<CFrame*>(list.GetObject(plain));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(dynamic_cast<CStandAloneFrame*>(item), nullptr) << "the side file names a plain frame";
  CRect bounds, expected;
  preview->GetBounds(bounds);
  item->GetBounds(expected);
  EXPECT_EQ(bounds.right - bounds.left, expected.right - expected.left);
  EXPECT_GT(bounds.right - bounds.left, 0);
  EXPECT_FALSE(preview->OnClick(1, 0, 0));
  CFrame target;
  ASSERT_TRUE(target.Create(30, 30, 16));
  preview->Draw(&target, 5, 5);
  CColor colour;
  // Drawn at (5, 5), so (10, 10) lies five pixels into the item, clear of the transparent border.
  target.GetPixel(10, 10, colour);
  EXPECT_GT(colour.GetRed(), 190);
  delete preview;

  const int32_t bright = list.Find("Bright");
  auto* frame = dynamic_cast<CStandAloneFrame*>(list.GetObject(bright));
  ASSERT_NE(frame, nullptr);
  SetBlitTypeName(*frame, "Blend Amplify Light");
  CFrame dark, masked;
  ASSERT_TRUE(dark.Create(30, 30, 16));
  ASSERT_TRUE(masked.Create(30, 30, 16));
  CColor grey;
  // A mid grey background, because on a uniform black one the blend and the plain mask could give
  // the same pixel.
  grey.Set(100, 100, 100, 255);
  dark.FillAll(grey);
  masked.FillAll(grey);
  preview = factory(&list, bright);
  preview->Draw(&dark, 5, 5);
  masked.BlitAt(frame, 5, 5, GetTransparentMaskBlitType());
  EXPECT_NE(dark.GetPixelValue(10, 10), masked.GetPixelValue(10, 10))
      << "drawn through the frame's own blit type";
  // Refilled first, since the blit above has already changed the pixels the light blend would
  // read.
  masked.FillAll(grey);
  masked.BlitAt(frame, 5, 5, GetAmplifyLightBlitType());
  EXPECT_EQ(dark.GetPixelValue(10, 10), masked.GetPixelValue(10, 10));
  delete preview;

  // The folder does not exist, so index 0 has no item; the preview must still give empty bounds
  // and accept a Draw.
  CStandAloneFrameList empty(CStandAloneFrame::SGetClassInfo());
  empty.SetSource(nullptr, "Nowhere", 0);
  preview = factory(&empty, 0);
  preview->GetBounds(bounds);
  EXPECT_EQ(bounds.right, 0);
  preview->Draw(&target, 0, 0);
  delete preview;
}

TEST_F(StandAloneFrameTest, TheProgramsTwoListsExist) {
  EXPECT_NE(&GetStandAloneFrameList(), &GetUserInterfaceTextureList());
  EXPECT_EQ(GetStandAloneFrameList().GetTypeList(), std::string("TGA"));
}

// The level editor's query and a file-name handler for one object only.
CObject* g_pKnownFrame = nullptr;
// Answers for the one frame a test has named and refuses the rest, so a null or unrelated object
// gets no file name from here.
bool KnownFrameFile(CObject* object, DString& fileName) {
  if (object == nullptr || object != g_pKnownFrame) return false;
  fileName = "Resources/Logo.txt";
  return true;
}

TEST_F(StandAloneFrameTest, OnlyTheLevelEditorRebuildsOnAChange) {
  // The handler is not unregistered, and a repeated run executes this body again in the same
  // process; the static keeps it from being added twice.
  static bool s_Registered = false;
  if (!s_Registered) RegisterFileNameHandler(&KnownFrameFile);
  s_Registered = true;

  WriteSource("Resources/Logo.tga", 200);
  CFrame* built =
      CFrame::LoadOrBuildFromFile("Resources", "Logo", nullptr, 1, 0, CStandAloneFrame::SGetClassInfo());
  auto* frame = dynamic_cast<CStandAloneFrame*>(built);
  ASSERT_NE(frame, nullptr);
  g_pKnownFrame = frame;
  const int32_t width = frame->GetWidth();
  const std::string side = m_Folder.Read("Resources/Logo.txt");

  // With the level editor closed, a changed option must touch neither the pixels nor the side
  // file, even though the handler knows the frame's file.
  SetOption(*frame, "Crop Color 0", false);
  EXPECT_EQ(frame->GetWidth(), width) << "outside the level editor nothing is rebuilt";
  EXPECT_EQ(m_Folder.Read("Resources/Logo.txt"), side);
  // Turned back on before the editor opens; otherwise the next switch to false would be no change
  // and would start no rebuild.
  SetOption(*frame, "Crop Color 0", true);

  SetLevelEditorWindowOpen(true);
  // Planted so that the rebuild has an old cache file to remove.
  m_Folder.Write("Cache/Resources/-Logo.frm16", "stale");
  // Uncropped, the frame keeps the full 12 pixels of the source instead of the 10 opaque ones.
  SetOption(*frame, "Crop Color 0", false);
  EXPECT_GT(frame->GetWidth(), width) << "the border is kept once cropping is off";
  EXPECT_NE(m_Folder.Read("Resources/Logo.txt").find("Crop Color 0=0"), std::string::npos);
  EXPECT_FALSE(m_Folder.Exists("Cache/Resources/-Logo.frm16"));

  // From here the handler refuses the frame, so turning cropping on changes the flag but leaves
  // the wide picture as it was.
  g_pKnownFrame = nullptr;
  SetOption(*frame, "Crop Color 0", true);
  EXPECT_GT(frame->GetWidth(), width) << "a frame without a file is not rebuilt";
  // The flag is process-wide; left on, option changes in later tests could start rebuilds.
  SetLevelEditorWindowOpen(false);
  delete frame;
}

}  // namespace
