/*
 * Checks the preview rows for fonts, frames and sequences, and the image window in which frames
 * and sequences are shown. The font test reads the drawn grid directly. The image tests follow a
 * click from the view to the callback or parent, and resolve list items to views through a
 * factory. The sequence test opens a real property window, plays and steps the preview, places a
 * coordinate, exports the frames and reads the saved file back. Default fonts, the frame bit depth
 * and the registered handlers are global state, so the tests restore them or register them once.
 */
#include "editor/PreviewRows.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../support/TestSupport.h"
#include "../ui/TestFont.h"
#include "core/ObjectFileNames.h"
#include "editor/AssetBrowser.h"
#include "frame/Sequence.h"
#include "frame/SequenceExport.h"
#include "frame/SequencePreview.h"
#include "object/ListRegistry.h"
#include "object/ObjectPointerProperty.h"
#include "object/ResourceList.h"
#include "ui/Button.h"
#include "ui/FramedWindow.h"
#include "ui/Menu.h"
#include "ui/ScreenWindow.h"

namespace {

// Glyphs as wide as asked: a grid of sixteen of them can outgrow any frame.
class CWideGlyphFont : public CFont {
 public:
  // One block serves as the glyph for every code, so the width given here alone decides how wide
  // the font's cells must be.
  explicit CWideGlyphFont(int32_t width) {
    SetKnownLineHeight(10);
    m_Block.Create(width, 8, 32);
    m_Glyph.m_pFrame = &m_Block;
    m_Glyph.m_Advance = uint32_t(width);
  }
  // The glyph merely borrows m_Block, so its pointer is cleared before either member is destroyed.
  ~CWideGlyphFont() override { m_Glyph.m_pFrame = nullptr; }
  const CFontGlyph& GetCharGlyph(uint8_t) override { return m_Glyph; }
  const CFontGlyph& GetWideCharGlyph(uint16_t) override { return m_Glyph; }
  const CFontGlyph& GetGlyph(uint32_t) override { return m_Glyph; }

 private:
  CFrame m_Block;
  CFontGlyph m_Glyph;
};

}  // namespace

TEST(FontPreviewRow, SixteenBySixteenCellsOfTheWidestGlyphAndBothPointSizes) {
  CTestFont pageFont;
  // The default font is a global pointer to a local object, so it has to be reset before pageFont
  // goes out of scope.
  CJWindow::SetDefaultFont(&pageFont);
  // The depth is global too; it is saved here and put back at the end so that later tests see the
  // value they expect.
  const uint32_t depth = GetDefaultFrameBitDepth();
  SetDefaultFrameBitDepth(32);
  {
    CJWindow page(nullptr);
    page.SetRectXYWH(0, 0, 600, 600);
    CWideGlyphFont shown(7);
    CFontPreviewRow row(&shown);
    EXPECT_STREQ(row.GetCategory().GetText(), "Load");
    row.Build(&page, nullptr, &shown, nullptr);
    // W: the wider glyph of the two fonts (7 against 4); H: both point sizes (12 + 12).
    EXPECT_EQ(row.GetCellWidth(), 7);
    EXPECT_EQ(row.GetCellHeight(), 24);
    ASSERT_NE(row.GetPicture(), nullptr);
    // Sixteen cells of 7 make 112 pixels across, and sixteen of 24 make 384 down.
    EXPECT_EQ(row.GetPicture()->GetWidth(), 16 * 7);
    EXPECT_EQ(row.GetPicture()->GetHeight(), 16 * 24);
    CFrame& grid = const_cast<CFrame&>(row.GetGrid());
    // Cells are 7 wide, so the second one starts at x = 7. Pixel (7, 0) is its corner, and (8, 1),
    // one step in along the diagonal, must still be transparent.
    CColor corner, beside;
    // The first 20 codes show only their white corner.
    ASSERT_TRUE(grid.GetPixel(7, 0, corner));
    ASSERT_TRUE(grid.GetPixel(8, 1, beside));
    EXPECT_EQ(corner.GetRed(), 255);
    EXPECT_EQ(beside.GetAlpha(), 0);
    EXPECT_STREQ(page.GetFirstChild()->GetTitleText(), "Preview:");
  }
  {
    CJWindow page(nullptr);
    CWideGlyphFont huge(3000);
    CFontPreviewRow row(&huge);
    // Sixteen cells of 3000 would need a grid 48000 pixels wide, so Build has to go on without a
    // picture.
    row.Build(&page, nullptr, &huge, nullptr);
    EXPECT_EQ(row.GetPicture(), nullptr);  // no picture beyond the largest frame
  }
  SetDefaultFrameBitDepth(depth);
  CJWindow::SetDefaultFont(nullptr);
}

namespace {

// A root that records the tool tips shown through it.
class CTipRoot : public CJWindow {
 public:
  CTipRoot() : CJWindow(nullptr) {}
  bool IsScreenWindow() override { return true; }
  void ShowStyledToolTip(CJWindow*, int32_t, const DString& text, int32_t, int32_t, int32_t) override {
    m_Tips.emplace_back(text.GetText());
  }
  std::vector<std::string> m_Tips;
};

// Takes clicks left of x = 5 (relative to where it is drawn); 20 x 10 from (-4, -2).
class CClickView : public CVisitorBase {
 public:
  // Belongs to no list, hence the null list and the index of -1.
  CClickView() : CVisitorBase(nullptr, -1) {}
  void Draw(CFrameInterface*, int32_t, int32_t) override {}
  void Update(float seconds) override { m_Elapsed += seconds; }
  bool OnClick(int32_t event, int32_t x, int32_t y) override {
    // The click is recorded before it is judged, so a refused click can be inspected as well.
    m_Last = {event, x, y};
    return x < 5;
  }
  // The bounds start left of and above the origin, so the image must shift the view by (4, 2) to
  // show all of it. The size is 16 + 4 by 8 + 2.
  void GetBounds(CRect& bounds) override { bounds = CRect{-4, -2, 16, 8}; }
  std::vector<int32_t> m_Last;
  float m_Elapsed = 0.0f;
};

class CCountingCallback : public CCallback {
 public:
  // The counter belongs to the test and must outlive the callback, which writes through the
  // pointer.
  explicit CCountingCallback(int* count) : m_pCount(count) {}
  void Invoke() override { ++*m_pCount; }
  int* m_pCount;
};

// Records its children's notifications.
class CNotedParent : public CJWindow {
 public:
  explicit CNotedParent(CJWindow* parent) : CJWindow(parent) {}
  void OnChildNotify(CJWindow*, int32_t code) override { m_Codes.push_back(code); }
  std::vector<int32_t> m_Codes;
};

// Eight frames of 20 x 10 without files.
class CEightFrames : public CSequence {
 public:
  CEightFrames() {
    for (CFrame& f : m_Frames) f.Create(20, 10, 32);
  }
  // The index is unsigned, so a negative number passed in wraps to a large one and also gives
  // null.
  CFrame* GetFrame(uint32_t index) override { return index < 8 ? &m_Frames[index] : nullptr; }
  uint32_t GetFrameCount() override { return 8; }
  void GetBounds(CRect& bounds) override { bounds = CRect{0, 0, 20, 10}; }

 private:
  CFrame m_Frames[8];
};

class PictureRows : public ::testing::Test {
 protected:
  void SetUp() override {
    CJWindow::SetDefaultFont(&m_Font);
    m_Root.SetRectXYWH(0, 0, 800, 600);
  }
  void TearDown() override {
    // The property window goes first, then the windows already closed, then the root's children.
    // The default font is cleared last, while m_Font still exists, so no window outlives the font
    // it may draw with.
    if (CEditorPropertyWindow* w = GetCurrentPropertyWindow()) w->Destroy();
    DeleteClosedPropertyWindows();
    m_Root.CloseChildren();
    CJWindow::SetDefaultFont(nullptr);
  }
  CTestFont m_Font;
  testsupport::TempDataFolder m_Folder;
  CTipRoot m_Root;
};

}  // namespace

TEST_F(PictureRows, AFrameTakesItsSizeAndAnEmptyOneAThreeHundredSquareAroundItsOrigin) {
  struct Case {
    int32_t width, height, offsetX, offsetY;
    int32_t windowW, windowH, originX, originY;
  };
  // A frame offset of (-5, -3) puts the view origin at (5, 3), so the picture starts at the
  // window's top left. The frame without pixels gets a 300 square with its origin in the middle,
  // at 150.
  const Case cases[] = {{40, 30, -5, -3, 40, 30, 5, 3}, {0, 0, 0, 0, 300, 300, 150, 150}};
  for (const Case& c : cases) {
    CJWindow page(&m_Root);
    CFrame frame;
    // A zero width leaves the frame uncreated, which is the empty case.
    if (c.width) ASSERT_TRUE(frame.Create(c.width, c.height, 32));
    frame.SetOffset(c.offsetX, c.offsetY);
    CFramePreviewRow row(&frame);
    EXPECT_TRUE(row.GetCategory().IsEmpty()) << "the General page";
    row.Build(&page, nullptr, &frame, nullptr);
    ASSERT_NE(row.GetImage(), nullptr);
    EXPECT_STREQ(page.GetFirstChild()->GetTitleText(), "Preview:");
    EXPECT_EQ(row.GetImage()->GetWidth(), c.windowW) << c.width;
    EXPECT_EQ(row.GetImage()->GetHeight(), c.windowH) << c.width;
    EXPECT_EQ(row.GetImage()->GetViewOrigin().x, c.originX) << c.width;
    EXPECT_EQ(row.GetImage()->GetViewOrigin().y, c.originY) << c.width;
    EXPECT_EQ(row.GetImage()->GetDrawPosition().x, c.originX) << c.width;
  }
}

TEST_F(PictureRows, TheImageOffersClicksToItsViewThenItsCallbackThenItsParent) {
  auto* parent = new CNotedParent(nullptr);
  m_Root.AddChild(parent, 0, nullptr, 0, 0, CJWindow::kPlaceNoGrow);
  parent->SetRectXYWH(0, 0, 400, 400);
  auto* image = new CWindowedBrowsableImage(parent);
  parent->AddChild(image, 0, nullptr, 0, 0, CJWindow::kPlaceNoGrow);
  auto* view = new CClickView;
  image->SetView(view);
  // With no size given, the window takes the size of the view's bounds, and the origin is the
  // bounds' left edge negated.
  EXPECT_EQ(image->GetWidth(), 20);
  EXPECT_EQ(image->GetViewOrigin().x, 4);
  image->MoveTo(100, 50);
  m_Root.Update(0.5f);
  EXPECT_FLOAT_EQ(view->m_Elapsed, 0.5f);
  const CRect& screen = image->GetScreenRect();
  ASSERT_EQ(screen.left, 100);

  // Left of 5 the view takes it; the point is relative to where the view is drawn.
  EXPECT_TRUE(image->OnMouseDown(0, CJPoint{screen.left + 4 + 2, screen.top + 2 + 1}));
  // The view is drawn at (4, 2) inside the image, so a click at (6, 3) reaches it as (2, 1).
  EXPECT_EQ(view->m_Last, (std::vector<int32_t>{0, 2, 1}));
  EXPECT_TRUE(parent->m_Codes.empty());
  // Then the parent hears code 0, or the callback runs instead; other buttons go unhandled.
  const CJPoint right{screen.left + 4 + 10, screen.top + 3};
  // Here x is 10 in the view's terms, not left of 5, so the view refuses and the click moves on to
  // the parent.
  EXPECT_TRUE(image->OnMouseDown(0, right));
  EXPECT_EQ(parent->m_Codes, std::vector<int32_t>{0});
  int clicks = 0;
  image->SetClickCallback(new CCountingCallback(&clicks));
  EXPECT_TRUE(image->OnMouseDown(0, right));
  // The callback ran in place of the parent's notification; the size check at the end of this
  // block confirms that the parent heard nothing more.
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(image->OnMouseDown(1, right));
  image->SetClickCallback(nullptr);
  // With activation off, even the button that worked before goes unhandled once the view has
  // refused it.
  image->SetActivateOnClick(false);
  EXPECT_FALSE(image->OnMouseDown(0, right));
  EXPECT_EQ(parent->m_Codes.size(), 1u);

  // A larger window centres the view; a fixed position wins.
  image->SetSize(100, 60);
  // The spare width is 100 - 20 = 80 and the spare height 60 - 10 = 50. Half of each is added to
  // the view origin, giving 4 + 40 and 2 + 25.
  EXPECT_EQ(image->GetDrawPosition().x, 4 + 40);
  EXPECT_EQ(image->GetDrawPosition().y, 2 + 25);
  image->SetCentring(false, true);
  // Without horizontal centring, x falls back to the view origin alone.
  EXPECT_EQ(image->GetDrawPosition().x, 4);
  image->SetFixedPosition(7, 8);
  EXPECT_EQ(image->GetDrawPosition().x, 7);
  EXPECT_EQ(image->GetDrawPosition().y, 8);

  // The tool tip: its own text, else the parent's answer.
  EXPECT_FALSE(image->ShowToolTip(right));
  image->SetToolTip(DString("Drag me"), 1);
  EXPECT_TRUE(image->ShowToolTip(right));
  EXPECT_EQ(m_Root.m_Tips, std::vector<std::string>{"Drag me"});
}

namespace {

class CPreviewThing : public CObject {
 public:
  int32_t m_Width = 0;
};

// The width grows with the index, so a test can tell from the window's size which item is shown:
// item 1 is 11 wide, item 0 is 10.
class CThingView : public CVisitorBase {
 public:
  CThingView(CResourceListBase* list, int32_t index) : CVisitorBase(list, index) {}
  void Draw(CFrameInterface*, int32_t, int32_t) override {}
  void Update(float) override {}
  void GetBounds(CRect& bounds) override { bounds = CRect{0, 0, 10 + GetIndex(), 5}; }
};
CVisitorBase* MakeThingView(CResourceListBase* list, int32_t index) { return new CThingView(list, index); }

class CThingList : public CResourceList<CObject> {
 public:
  // The tag carries the factory's address as an integer, and this is how an image that knows just
  // the list's name gets a view for an item.
  uintptr_t GetRegistryTag() override { return reinterpret_cast<uintptr_t>(&MakeThingView); }
};

}  // namespace

TEST_F(PictureRows, TheImageShowsAListItemByNameOrIndexThroughTheListsFactory) {
  // The list is registered under a global name, so it is static to outlive the test, and the flag
  // keeps a repeated run from registering it or adding its items twice.
  static CThingList s_Things;
  static bool s_Registered = false;
  if (!s_Registered) {
    s_Registered = true;
    s_Things.Register("Preview Things", "");
    s_Things.AddWithObject(new CObject, DString("Zero"));
    s_Things.AddWithObject(new CObject, DString("One"));
  }
  CWindowedBrowsableImage byName(&m_Root, "Preview Things", "One");
  ASSERT_NE(byName.GetView(), nullptr);
  EXPECT_EQ(byName.GetView()->GetIndex(), 1);
  EXPECT_EQ(byName.GetWidth(), 11);
  CWindowedBrowsableImage byIndex(&m_Root, "Preview Things", 0);
  ASSERT_NE(byIndex.GetView(), nullptr);
  EXPECT_EQ(byIndex.GetWidth(), 10);
  CWindowedBrowsableImage missing(&m_Root, "Preview Things", "None");
  EXPECT_EQ(missing.GetView(), nullptr);
  // The items have indexes 0 and 1, so 2 is the first index past the end.
  CWindowedBrowsableImage past(&m_Root, "Preview Things", 2);
  EXPECT_EQ(past.GetView(), nullptr);
  CWindowedBrowsableImage unknown(&m_Root, "No Such List", 0);
  EXPECT_EQ(unknown.GetView(), nullptr);
}

namespace {

// The file-name handler stays registered after the test, so this pointer decides which object it
// answers for; null switches it off.
CObject* g_pNamedSequence = nullptr;

bool NameTheSequence(CObject* object, DString& fileName) {
  // Other objects get false with fileName untouched, so their names are not affected by this
  // handler.
  if (!object || object != g_pNamedSequence) return false;
  fileName = "Resources/-Eight/Properties.txt";
  return true;
}

}  // namespace

TEST_F(PictureRows, TheSequenceRowPlaysStepsAndPlacesThePointOfAPausedFrame) {
  // Property windows open on the screen window.
  CScreenWindow screen(nullptr, &m_Font);
  screen.SetRectXYWH(0, 0, 800, 600);
  static bool s_Handler = false;
  if (!s_Handler) {
    s_Handler = true;
    RegisterFileNameHandler(&NameTheSequence);
  }
  // The folder has to exist before the window closes, because the points are written into it then.
  std::filesystem::create_directories("Resources/-Eight");
  CEightFrames sequence;
  g_pNamedSequence = &sequence;
  CEditorPropertyWindow* window = OpenPropertyWindow(&sequence, &sequence);
  ASSERT_NE(window, nullptr);
  CSequencePreviewRow* row = nullptr;
  for (CCustomPropertyRow* r : window->GetCustomRows())
    if (auto* s = dynamic_cast<CSequencePreviewRow*>(r)) row = s;
  ASSERT_NE(row, nullptr);
  EXPECT_STREQ(row->GetCategory().GetText(), "Image");
  ASSERT_NE(row->GetCoordinatesBox(), nullptr);
  struct Tip {
    CJButton* button;
    const char* tip;
  };
  for (const Tip& t : {Tip{row->GetPlayButton(), "Play"}, Tip{row->GetPauseButton(), "Pause"},
                       Tip{row->GetPreviousButton(), "Previous"}, Tip{row->GetNextButton(), "Next"}})
    EXPECT_EQ(t.button->GetToolTip(), t.tip);
  // U+25BA is a right-pointing triangle. The caption is a symbol, so the tool tip carries the
  // word.
  EXPECT_EQ(row->GetPlayButton()->GetTitle().GetAt(0), 0x25BAu);
  EXPECT_TRUE(row->GetPlayButton()->IsChecked());
  CSequencePreview* preview = row->GetPreview();
  ASSERT_NE(preview, nullptr);
  EXPECT_TRUE(preview->IsPlaying());
  EXPECT_EQ(row->GetImage()->GetWidth(), 20);

  // Next while playing pauses, switches Pause on and advances one frame.
  row->GetNextButton()->Press();
  EXPECT_FALSE(preview->IsPlaying());
  EXPECT_TRUE(row->GetPauseButton()->IsChecked());
  EXPECT_FALSE(row->GetPlayButton()->IsChecked());
  EXPECT_FLOAT_EQ(preview->GetCurrentFrame(), 1.0f);
  row->GetPreviousButton()->Press();
  row->GetPreviousButton()->Press();
  // From frame 1 the first press gives 0, and the second wraps round to the last of the eight
  // frames, 7.
  EXPECT_FLOAT_EQ(preview->GetCurrentFrame(), 7.0f);

  // A paused click with the points shown places frame 5's point.
  for (int i = 0; i < 6; ++i) row->GetNextButton()->Press();
  // Six presses from frame 7 wrap to 0 and then go up to 5.
  ASSERT_FLOAT_EQ(preview->GetCurrentFrame(), 5.0f);
  // The points must be switched on and the preview paused for a click to place one; the steps
  // above already paused it.
  row->GetCoordinatesBox()->Press();
  // The sequence's bounds start at (0, 0), so an offset within the image is also the coordinate
  // that gets stored.
  const CRect& at = row->GetImage()->GetScreenRect();
  EXPECT_TRUE(row->GetImage()->OnMouseDown(0, CJPoint{at.left + 3, at.top + 4}));
  CSequenceOfCoordinates* points = GetSequenceCoordinates(&sequence);
  ASSERT_NE(points, nullptr);
  // The first click creates a point for each of the eight frames; the seven not clicked stay at
  // (0, 0).
  ASSERT_EQ(points->GetCount(), 8u);
  for (uint32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(points->GetAt(i).x, i == 5 ? 3 : 0) << i;
    EXPECT_EQ(points->GetAt(i).y, i == 5 ? 4 : 0) << i;
  }
  row->GetPlayButton()->Press();
  EXPECT_TRUE(preview->IsPlaying());

  // The "File" menu's "Save As AVI" runs the export.
  CJMenuItem* file = nullptr;
  for (CJWindow* w = window->GetMenuBar()->GetFirstChild(); w; w = w->GetNextSibling())
    if (w->GetTitle() == "File") file = dynamic_cast<CJMenuItem*>(w);
  ASSERT_NE(file, nullptr);
  ASSERT_NE(file->GetSubMenu(), nullptr);
  auto* save = dynamic_cast<CJMenuItem*>(file->GetSubMenu()->FindChildByTitle("Save As AVI"));
  ASSERT_NE(save, nullptr);
  // Set before the menu item is chosen, because choosing it runs the export at once, and cleared
  // afterwards because the setting is global.
  SetVideoExportProgramFolder(".");
  save->Choose();
  EXPECT_EQ(GetLastVideoExportReport().framesWritten, 8u);
  SetVideoExportProgramFolder(nullptr);

  // The points are saved with the sequence when the window closes.
  window->Finish();
  std::ifstream in("Resources/-Eight/Properties.txt");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Sequence of Coordinates"), std::string::npos) << text;
  EXPECT_NE(text.find("3, 4"), std::string::npos) << text;
  // The sequence is local, and a later object could be given the same address, so the handler must
  // stop answering for it.
  g_pNamedSequence = nullptr;
}
