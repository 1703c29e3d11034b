/*
 * Draws overlays into small 32-bit frames and reads single pixels back to see what was drawn and
 * where. Overlays are collected in an options object, which draws them in turn with optional text
 * substitutions and, on request, with position markers. Other tests write options to a resource
 * file that a starting game loads, or let a preview combine them with a picture of the same name.
 * Images and options go into lists shared by the whole process, so tests look them up by name or
 * count from the index they started at.
 */
#include "ui/FrameOverlays.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestFont.h"
#include "frame/Frame.h"
#include "frame/ProxyFrame.h"
#include "frame/StandAloneFrame.h"
#include "object/StartupLists.h"
#include "platform/GameBase.h"
#include "platform/MainWindow.h"
#include "platform/ScreenFrame.h"
#include "port/Display.h"
#include "port/Presenter.h"
#include "port/Window.h"
#include "support/TestSupport.h"

namespace {

// Records each draw and whether it came through an opacity proxy.
class CRecordingOverlay : public CFrameOverlayOverlay {
  DECLARE_CLASS_INFO(CRecordingOverlay, CFrameOverlayOverlay)

 public:
  CRecordingOverlay() { ConstructOwnProperties(); }
  ~CRecordingOverlay() override { DestructOwnProperties(); }
  // Keeps the result of the latest draw only, while the count adds up over several passes.
  void Draw(const CFrameOverlayContext& context) override {
    ++draws;
    proxied = dynamic_cast<COpacityProxyFrame*>(context.m_pTarget) != nullptr;
  }
  int draws = 0;
  bool proxied = false;
};
IMPLEMENT_CLASS(CRecordingOverlay, 0.0f, nullptr);

// Gives each letter its own red value, from 10 for A to 10 + 25 * 9 = 235 for Z. All fit in a byte
// and none is 0, so a letter can't be mistaken for the black background.
CColor LetterColour(int32_t letter) { return CColor::CColorRGBA(uint8_t(10 + letter * 9), 40, 50, 255); }

}  // namespace

TEST(FrameOverlays, ConditionalOpacityAndOrder) {
  CFrameOverlayOptions options;
  auto* conditional = new CConditionalFrameOverlay;
  auto* whenSet = new CRecordingOverlay;
  auto* whenEmpty = new CRecordingOverlay;
  conditional->m_StringToCheck = "%s[Lives]";
  conditional->m_pWhenNotEmpty = whenSet;
  conditional->m_pWhenEmpty = whenEmpty;
  auto* faded = new CRecordingOverlay;
  faded->m_fOpacity = 0.5f;
  auto* plain = new CRecordingOverlay;
  options.AddOverlay(conditional);
  options.AddOverlay(nullptr);  // skipped
  options.AddOverlay(faded);
  options.AddOverlay(plain);
  // The null entry is skipped when drawing but still takes a place in the count.
  EXPECT_EQ(options.GetOverlayCount(), 4u);

  CFrame target;
  target.Create(16, 16, 32);
  CStringSubstitutions subs;
  subs.Add(DString("%S[lives]"), 0);  // placeholders ignore case
  options.DrawOverlays(&target, &subs, false);
  EXPECT_EQ(whenEmpty->draws, 1);  // "0" counts as empty
  EXPECT_EQ(whenSet->draws, 0);
  // An opacity of 0.5 sends the drawing through a proxy; the plain overlay gets the target itself.
  EXPECT_TRUE(faded->proxied);
  EXPECT_FALSE(plain->proxied);

  CStringSubstitutions three;
  three.Add(DString("%s[Lives]"), 1234567);
  DString text("Lives: %s[LIVES]!");
  three.Apply(text);
  // A substituted number is written with separators between groups of three digits.
  EXPECT_STREQ(text.GetText(), "Lives: 1,234,567!");
  options.DrawOverlays(&target, &three, false);
  // The same options now take the other branch, since the text is no longer "0".
  EXPECT_EQ(whenSet->draws, 1);
}

TEST(FrameOverlays, TextMadeOfImagesSkipsTheLetterAfterQ) {
  CStandAloneFrameList& images = GetStandAloneFrameList();
  // The shared list may already hold images, so the letters are addressed relative to this index.
  const int32_t first = images.GetCount();
  for (int32_t letter = 0; letter < 26; ++letter) {
    auto* frame = new CFrame;
    frame->Create(4, 4, 32);
    frame->FillAll(LetterColour(letter));
    std::string name = "Test Letter " + std::string(1, char('A' + letter));
    images.AddWithObject(frame, DString(name.c_str()));
  }
  ASSERT_EQ(images.GetCount(), first + 26);
  ASSERT_NE(images.GetAt(first), nullptr);
  CFrameOverlayTextMadeOfImagesOverlay overlay;
  // Only the image of A is named; the other letters are found by their distance from it, so the 26
  // images must lie in the list in alphabetical order without gaps.
  overlay.m_PictureOfAnA = first;
  // Small letters use the images of the capitals. The U after the Q is left out, so three images
  // are drawn for four letters.
  overlay.m_TextString.m_Text = "quiz";
  overlay.m_BoundsWidth = 100;
  CFrame target;
  target.Create(40, 4, 32);
  target.FillAll(CColor::CColorRGBA(0, 0, 0, 255));
  CFrameOverlayContext context;
  context.m_pTarget = &target;
  overlay.Draw(context);
  // Each image is 4 pixels wide with 2 pixels of spacing, so the letters are sampled at x = 1, 7
  // and 13.
  const int32_t advance = 4 + 2;
  const int32_t expected[] = {'Q' - 'A', 'I' - 'A', 'Z' - 'A'};
  for (int32_t i = 0; i < 3; ++i) {
    CColor got;
    ASSERT_TRUE(target.GetPixel(i * advance + 1, 1, got));
    EXPECT_EQ(got.GetRed(), LetterColour(expected[i]).GetRed()) << i;
  }
  CColor after;
  // At x = 19 a fourth letter would show; black proves that the U left no image behind.
  ASSERT_TRUE(target.GetPixel(3 * advance + 1, 1, after));
  EXPECT_EQ(after.GetRed(), 0);

  // Too wide for the bounds: the spacing shrinks until the letters fit.
  target.FillAll(CColor::CColorRGBA(0, 0, 0, 255));
  overlay.m_TextString.m_Text = "ABC";
  // Three letters need 4 + 2 + 4 + 2 + 4 = 16 pixels with full spacing. In 12 they fit only with
  // none, which puts C on pixels 8 to 11.
  overlay.m_BoundsWidth = 12;
  overlay.m_Justification = 2;
  overlay.Draw(context);
  CColor last;
  ASSERT_TRUE(target.GetPixel(11, 1, last));
  EXPECT_EQ(last.GetRed(), LetterColour(2).GetRed());
}

TEST(FrameOverlays, MarkersFoundInAnyCaseAndDrawnOnlyWithMarkers) {
  CFrameOverlayOptions options;
  auto* marker = new CFrameOverlayPositionMarker;
  marker->m_ID = "Score";
  auto* button = new CFrameOverlayButton;
  button->m_ID = "Start";
  button->m_Position = CIntPair{2, 2};
  button->m_Size = CIntPair{6, 4};
  options.AddOverlay(marker);
  options.AddOverlay(button);
  EXPECT_EQ(options.FindMarker(DString("START")), button);
  EXPECT_EQ(options.FindMarker(DString("score")), marker);
  EXPECT_EQ(options.FindMarker(DString("Missing")), nullptr);
  // The button covers x from 2 to 7 and y from 2 to 5: position plus size is the first pixel
  // outside, so x = 8 misses it.
  EXPECT_EQ(options.MarkerAt(CIntPair{7, 5}), button);
  EXPECT_EQ(options.MarkerAt(CIntPair{8, 5}), nullptr);
  // The marker was given no position or size, so this point relies on the defaults, as does the
  // pixel read at 305, 305 below.
  EXPECT_EQ(options.MarkerAt(CIntPair{300, 300}), marker);

  DString description;
  marker->m_Title.m_Text = "A very long title";
  marker->GetDescription(description, nullptr);
  // The description takes the first 10 characters of the title.
  EXPECT_STREQ(description.GetText(), "CFrameOverlayPositionMarker Score: A very lon");

  CFrame target;
  target.Create(400, 400, 32);
  target.FillAll(CColor::CColorRGBA(0, 0, 0, 255));
  options.DrawOverlays(&target, nullptr, false);
  CColor got;
  ASSERT_TRUE(target.GetPixel(305, 305, got));
  EXPECT_EQ(got.GetRed(), 0);
  options.DrawOverlays(&target, nullptr, true);
  ASSERT_TRUE(target.GetPixel(305, 305, got));
  // The marker covers what lies beneath it: the preview test reads the same 127 over a red of 200.
  EXPECT_EQ(got.GetRed(), 127);
}

namespace {

class OverlayStartup : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Previous = port::SetPresenter(&m_Presenter);
    port::SetDisplayModesForTest({{800, 600, 32}}, 32);
    ResetScreenModeFallbacks();
    ASSERT_NE(port::CreateMainWindow("Test", nullptr, kCreationStyle, kAppWindowExStyle), nullptr);
  }
  // The window is destroyed while the fake presenter is still installed. The presenter is then
  // unset, because it is a member of the fixture and dies with it.
  void TearDown() override {
    port::DestroyMainWindow();
    port::SetDisplayModesForTest({}, 0);
    port::SetPresenter(nullptr);
    port::ClearMessageQueue();
  }
  testsupport::TempDataFolder m_Folder;
  port::FakePresenter m_Presenter;
  port::Presenter* m_Previous = nullptr;
};

class StartedGame : public CGameBase {
 public:
  StartedGame() : CGameBase(1.0f / 60, 1.0f / 60, 1.0f / 15) {}
};

}  // namespace

TEST_F(OverlayStartup, TitleOptionsLoadThroughTheStartupList) {
  // The startup code reaches the list through this registration, so without it the file written
  // below would not be loaded.
  ASSERT_EQ(GetStartupList(kStartupListFrameOverlayOptions), &GetFrameOverlayOptionsList());
  {
    CFrameOverlayOptions written;
    auto* marker = new CFrameOverlayPositionMarker;
    marker->m_ID = "Play";
    written.AddOverlay(marker);
    written.AddOverlay(new CFrameOverlayTextOverlay);
    uint32_t size = 0;
    // The caller owns the returned buffer and releases it with std::free. It is copied by its
    // size, not up to a terminating zero.
    void* text = written.WriteTextToMemory(size);
    m_Folder.Write("Data/Resources/Title.FOO", std::string(static_cast<const char*>(text), size));
    std::free(text);
  }
  // Constructing the game is enough to load the startup lists, so the resource file has to be in
  // place before this line.
  StartedGame game;
  CResourceList<CFrameOverlayOptions>& list = GetFrameOverlayOptionsList();
  EXPECT_STREQ(list.GetListName().GetText(), "Frame Overlay Options");
  // The entry is named after the file without folder and extension.
  const int32_t index = list.Find("Title");
  ASSERT_GE(index, 0);
  CFrameOverlayOptions* options = list.GetAt(index);
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->GetOverlayCount(), 2u);
  ASSERT_NE(options->FindMarker(DString("play")), nullptr);
  // The overlays come back in the order in which they were added, with their own classes.
  EXPECT_TRUE(options->GetOverlay(1)->IsKindOf(CFrameOverlayTextOverlay::SGetClassInfo()));
}

TEST(FrameOverlays, PreviewsUseTheImageOfTheSameNameAndFollowEdits) {
  // The default depth is shared by the whole process, so it is kept here and put back at the end.
  const uint32_t depth = GetDefaultFrameBitDepth();
  SetDefaultFrameBitDepth(32);
  auto* picture = new CFrame;
  picture->Create(10, 8, 32);
  picture->FillAll(CColor::CColorRGBA(200, 0, 0, 255));
  GetStandAloneFrameList().AddWithObject(picture, DString("Preview Test Picture"));
  auto* options = new CFrameOverlayOptions;
  auto* marker = new CFrameOverlayPositionMarker;
  marker->m_Position = CIntPair{0, 0};
  marker->m_Size = CIntPair{2, 2};
  options->AddOverlay(marker);
  CFrameOverlayOptionsList& list = GetFrameOverlayOptionsList();
  const int32_t index = list.AddWithObject(options, DString("Preview Test Picture"));
  ASSERT_EQ(list.GetObject(index), options);
  ASSERT_GE(GetStandAloneFrameList().Find("Preview Test Picture"), 0);
  // The list's registry tag carries the address of its preview factory, so it has to be cast back
  // before the call.
  auto factory = reinterpret_cast<ItemPreviewFactory>(list.GetRegistryTag());
  std::unique_ptr<CVisitorBase> preview(factory(&list, index));
  CRect bounds;
  preview->GetBounds(bounds);
  // The preview takes its size from the picture, not from the overlays.
  EXPECT_EQ(bounds.GetWidth(), 10);
  EXPECT_EQ(bounds.GetHeight(), 8);
  CFrame* shown = static_cast<CFrameOverlayPreview*>(preview.get())->GetPreviewFrame();
  CColor got;
  shown->GetPixel(5, 5, got);
  EXPECT_EQ(got.GetRed(), 200);
  shown->GetPixel(1, 1, got);
  EXPECT_EQ(got.GetRed(), 127);  // markers are shown
  // The marker is changed directly, without telling the preview, which picks it up when it
  // rebuilds on a timer.
  marker->m_Position = CIntPair{5, 5};
  preview->Update(0.2f);
  preview->Update(0.2f);  // past a third of a second: rebuilt
  // The frame is fetched again, because the rebuild may have replaced the earlier one.
  shown = static_cast<CFrameOverlayPreview*>(preview.get())->GetPreviewFrame();
  shown->GetPixel(5, 5, got);
  EXPECT_EQ(got.GetRed(), 127);
  SetDefaultFrameBitDepth(depth);
}
