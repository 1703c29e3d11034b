/*
 * Runs the editor's asset, dependency and list browser windows, and the skin preview, without a
 * screen, against three small resource lists built in memory. The fixture opens each window under
 * one root window. Tests then press buttons, send key codes or call Update, and read back cells,
 * rows and the settings file. The lists, their registry entries and the load-time globals are
 * shared by all tests in the process, so the fixture resets them before each test. Time moves only
 * where a test sets the fake clock or a simulated load advances it.
 */
#include "editor/AssetBrowser.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../ui/TestFont.h"
#include "core/ConfigFile.h"
#include "editor/AssetDependencyBrowser.h"
#include "editor/ListBrowserWindow.h"
#include "editor/SkinBrowseView.h"
#include "object/FileNameRequest.h"
#include "object/IntProperty.h"
#include "object/ListFolderTree.h"
#include "object/ListRegistry.h"
#include "object/ResourceList.h"
#include "object/ResourceReferenceProperty.h"
#include "platform/Keyboard.h"
#include "port/Clock.h"
#include "support/TestSupport.h"
#include "ui/Button.h"
#include "ui/FramedWindow.h"
#include "ui/Header.h"
#include "ui/ListBox.h"
#include "ui/Menu.h"
#include "ui/SkinTheme.h"

// Items of the browsers' test lists: a picture has a width, a holder refers to a picture.
class CBrowserPicture : public CObject {
  DECLARE_CLASS_INFO(CBrowserPicture, CObject)
 public:
  CBrowserPicture() { ConstructOwnProperties(); }
  ~CBrowserPicture() override { DestructOwnProperties(); }
  // The same 40 is passed when the property is registered, and MakeWidthView uses it for a picture
  // that is not loaded, so a reload does not change the width of a default picture's cell. Change
  // all three together.
  int32_t m_Width = 40;
  static void RegisterProperties(ClassInfo* info) {
    info->AddProperty(new CIntProperty("Width", PROPERTY_OFFSET(CBrowserPicture, m_Width), 4, 0,
                                       kPropertyShown, 40, nullptr, 0, 0));
  }
};
IMPLEMENT_CLASS(CBrowserPicture, 1.0f, &CBrowserPicture::RegisterProperties);

namespace browsertest {

// Has an effect only while g_pClock is set. SetUp puts it back to 0, so a slow load in one test
// does not carry over to the next.
int g_LoadMs = 0;  // how long a load takes on the fake clock
// Points at a clock on the stack of the running test. TearDown clears it so that loads in later
// tests do not advance a clock that no longer exists.
port::FakeClock* g_pClock = nullptr;

// A resource list that needs no files: a load simply makes a new object. The two public members
// let a test choose what the list reports about itself.
template <class T>
class TestList : public CResourceList<T> {
 public:
  TestList() : CResourceList<T>("Object") {}
  // Ignores both names and makes an object with default properties, so values set before an unload
  // do not come back. The clock advances first, which makes the load appear to take g_LoadMs: 30
  // becomes 30000 microseconds.
  CObject* CreateObjectFromFile(const char*, const char*, CObject** out) override {
    if (g_pClock && g_LoadMs > 0) g_pClock->AdvanceMicroseconds(int64_t(g_LoadMs) * 1000);
    T* object = new T;
    object->ResetAllPropertiesToDefault();
    if (out) *out = object;
    return object;
  }
  // Carries a view factory's address as an integer. It stays 0 for a list without a factory, which
  // the asset browser then shows as plain names.
  uintptr_t GetRegistryTag() override { return m_Tag; }
  bool HoldsObjects() const override { return m_bHoldsObjects; }
  uintptr_t m_Tag = 0;
  // Switched off for a single call in the dependency browser test and then set back, because the
  // list outlives the test.
  bool m_bHoldsObjects = true;
};

// Declared ahead of its definition because the holder's property registration below needs the
// list's address.
TestList<CBrowserPicture>& Pictures();

}  // namespace browsertest

class CBrowserHolder : public CObject {
  DECLARE_CLASS_INFO(CBrowserHolder, CObject)
 public:
  CBrowserHolder() { ConstructOwnProperties(); }
  ~CBrowserHolder() override { DestructOwnProperties(); }
  // Both references are item indices in Pictures(). The initial 0 is therefore a real index, and
  // whether it counts as a reference depends on the name of item 0.
  int32_t m_Picture = 0;
  int32_t m_Backdrop = 0;
  static void RegisterProperties(ClassInfo* info) {
    // Calling Pictures() builds the list on first use, so registration does not depend on the
    // order in which static objects are initialised.
    info->AddProperty(new CResourceReferenceProperty("Picture", PROPERTY_OFFSET(CBrowserHolder, m_Picture), 4,
                                                     PROPERTY_OFFSET(CBrowserHolder, m_Picture),
                                                     &browsertest::Pictures(), kPropertyShown, nullptr));
    info->AddProperty(new CResourceReferenceProperty("Backdrop", PROPERTY_OFFSET(CBrowserHolder, m_Backdrop),
                                                     4, PROPERTY_OFFSET(CBrowserHolder, m_Backdrop),
                                                     &browsertest::Pictures(), kPropertyShown, nullptr));
  }
};
IMPLEMENT_CLASS(CBrowserHolder, 1.0f, &CBrowserHolder::RegisterProperties);

namespace browsertest {

// A view as wide as the picture's "Width".
class WidthView : public CVisitorBase {
 public:
  WidthView(CResourceListBase* list, int32_t index, int32_t width)
      : CVisitorBase(list, index), m_Width(width) {}
  void Draw(CFrameInterface*, int32_t, int32_t) override {}
  void Update(float) override {}
  // The height is fixed at 30, so only the width varies between cells in the layout tests.
  void GetBounds(CRect& bounds) override { bounds = CRect{0, 0, m_Width, 30}; }
  int32_t m_Width;
};

int g_Factories = 0;
// Does not force a load: a picture that is not in memory gets a view 40 wide. The cast is
// unchecked, so this factory may only be the tag of a list of CBrowserPicture.
CVisitorBase* MakeWidthView(CResourceListBase* list, int32_t index) {
  ++g_Factories;
  auto* picture = static_cast<CBrowserPicture*>(list->GetLoadedAt(index));
  return new WidthView(list, index, picture ? picture->m_Width : 40);
}
// Stands for a factory that declines to make a view, which the browser must answer with a name
// view.
CVisitorBase* MakeNoView(CResourceListBase*, int32_t) { return nullptr; }

// A static local gives one list per process at a fixed address, which both the registry and the
// holder's properties keep relying on between tests.
TestList<CBrowserPicture>& Pictures() {
  static TestList<CBrowserPicture> s_List;
  return s_List;
}
TestList<CBrowserHolder>& Holders() {
  static TestList<CBrowserHolder> s_List;
  return s_List;
}
// Holds the same class as Pictures() but leaves its tag at 0, so the two differ only in having a
// view factory.
TestList<CBrowserPicture>& Plain() {
  static TestList<CBrowserPicture> s_List;
  return s_List;
}

// Registration happens once per process although SetUp runs for every test. The tag is set before
// Register so that it is in place when the list enters the registry.
void RegisterOnce() {
  static bool s_Done = false;
  if (s_Done) return;
  s_Done = true;
  Pictures().m_Tag = reinterpret_cast<uintptr_t>(&MakeWidthView);
  Pictures().Register("Browser Pictures", "");
  Holders().Register("Browser Holders", "");
  Plain().Register("Browser Plain", "");
}

class Browsers : public ::testing::Test {
 protected:
  // Registration comes first because the lists must be in the registry before a window looks for
  // them. Emptying the lists makes item indices start afresh, so tests can rely on which item is
  // number 0.
  void SetUp() override {
    RegisterOnce();
    CJWindow::SetDefaultFont(&m_Font);
    CJWindow::SetSettingsFileName("./Browser.INI");
    m_Root.SetRectXYWH(0, 0, 800, 600);
    m_Root.SetActive(true);
    for (auto* list :
         {static_cast<CResourceListBase*>(&Pictures()), static_cast<CResourceListBase*>(&Holders()),
          static_cast<CResourceListBase*>(&Plain())})
      list->RemoveAll();
    g_LoadMs = 0;
    g_Factories = 0;
    GetKeyboard()->Reset(false);
  }
  // Close has to take the window out of the root, or this loop would not end. The windows go
  // before the default font is cleared, since the font is a member of the fixture and dies with
  // it.
  void TearDown() override {
    while (m_Root.GetFirstChild()) m_Root.GetFirstChild()->Close();
    CJWindow::SetDefaultFont(nullptr);
    g_pClock = nullptr;
  }
  // Loaded: in memory with a width; not loaded: an entry whose load makes the object.
  int32_t AddPicture(const char* name, int32_t width, bool loaded = true) {
    auto* picture = new CBrowserPicture;
    picture->m_Width = width;
    const int32_t index = Pictures().AddWithObject(picture, DString(name));
    if (!loaded) Pictures().UnloadItem(index);
    return index;
  }
  // Passing an action text selects picker mode and leaving it out selects list chooser mode. The
  // title matters beyond display, since the window's settings are stored in a section of that
  // name.
  CAssetBrowserWindow* Open(VirtualArray* list, const char* title = "Image Browser",
                            const char* action = nullptr, CCallback* onChosen = nullptr) {
    auto* window = new CAssetBrowserWindow(
        nullptr, DString(title),
        action ? CAssetBrowserWindow::kModePicker : CAssetBrowserWindow::kModeListChooser, action, onChosen,
        list);
    m_Root.AddToTopLevel(window, 0);
    return window;
  }
  std::vector<std::string> CellNames(CImageBrowserWindow* grid) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < grid->GetCellCount(); ++i) out.emplace_back(grid->GetCell(i)->m_Name.GetText());
    return out;
  }
  // Returns the first match, or -1 if no cell has the name. Folder cells are searched as well as
  // items.
  int32_t CellNamed(CImageBrowserWindow* grid, const char* name) {
    for (int32_t i = 0; i < grid->GetCellCount(); ++i)
      if (grid->GetCell(i)->m_Name == name) return i;
    return -1;
  }
  // Items and folders share one range of ids, with the folders after the items: with five items
  // the search starts at id 5 and ends at the first id without a node. FAIL leaves only this
  // helper, so the calling test carries on after it.
  void SelectFolder(CAssetBrowserWindow* window, const char* path) {
    CListFolderTree* tree = window->GetImageBrowser()->GetTree();
    for (int32_t entry = tree->GetItemCount(); tree->GetNode(entry); ++entry) {
      DString full;
      tree->GetFullPath(full, entry);
      if (full == path) {
        window->SelectFolder(entry);
        EXPECT_EQ(window->GetFolderTreeBox()->GetSelectedId(), entry) << path;
        return;
      }
    }
    FAIL() << "no folder " << path;
  }

  // Members are destroyed in reverse order, so the root window goes first, then the font, then the
  // folder. Keep this order, as the windows use the font.
  testsupport::TempDataFolder m_Folder;
  CTestFont m_Font;
  CJWindow m_Root{nullptr};
};

TEST_F(Browsers, CellsAreAtLeastEightyWideCentredAndGrowTwoOnEverySide) {
  struct Case {
    int32_t width;
    uint32_t cell;
    int32_t offset;
  };
  // The offset is half of what is missing to 80, rounded down, plus 2, and the cell is the view
  // plus that offset on both sides. Width 61 lacks 19, so the offset is 9 + 2 = 11 and the cell 61
  // + 22 = 83. From 80 up only the border of 2 remains, so 200 gives 204.
  const Case cases[] = {{0, 84, 42}, {60, 84, 12}, {61, 83, 11}, {79, 83, 2}, {80, 84, 2}, {200, 204, 2}};
  for (const Case& c : cases) AddPicture(("W" + std::to_string(c.width)).c_str(), c.width);
  CAssetBrowserWindow* window = Open(&Pictures());
  CImageBrowserWindow* grid = window->GetImageBrowser();
  for (const Case& c : cases) {
    const CBrowseCell* cell = grid->GetCell(CellNamed(grid, ("W" + std::to_string(c.width)).c_str()));
    ASSERT_NE(cell, nullptr) << c.width;
    EXPECT_EQ(cell->m_Width, c.cell) << c.width;
    EXPECT_EQ(cell->m_ViewOffsetX, c.offset) << c.width;
    EXPECT_EQ(cell->m_ViewOffsetY, 2) << c.width;
    EXPECT_FALSE(cell->m_bPending);
  }
}

TEST_F(Browsers, AListWithoutFactoryShowsOneNamePerRowAndNoPlaceholder) {
  for (const char* name : {"One", "Two", "Three"})
    Plain().UnloadItem(Plain().AddWithObject(new CBrowserPicture, DString(name)));
  CAssetBrowserWindow* window = Open(&Plain());
  CImageBrowserWindow* grid = window->GetImageBrowser();
  ASSERT_EQ(grid->GetCellCount(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    // A name view is 1000 wide, and the border of 2 on each side makes 1004.
    EXPECT_EQ(grid->GetCell(i)->m_Width, 1004u);
    EXPECT_FALSE(grid->GetCell(i)->m_bPending);
    EXPECT_EQ(grid->GetCell(i)->m_X, grid->GetCell(0)->m_X) << "a row each";
  }
  EXPECT_GT(grid->GetCell(1)->m_Y, grid->GetCell(0)->m_Y);
  EXPECT_FALSE(Plain().IsItemLoaded(0)) << "names need no load";
}

TEST_F(Browsers, AutoLoadWaitsFifteenHundredThenTwiceTheLastLoadAtMostTenSeconds) {
  port::FakeClock clock(1'000'000, 5000);
  g_pClock = &clock;
  for (int i = 0; i < 10; ++i) AddPicture(("P" + std::to_string(i)).c_str(), 40, false);
  CAssetBrowserWindow* window = Open(&Pictures());
  CImageBrowserWindow* grid = window->GetImageBrowser();
  ASSERT_EQ(grid->GetCellCount(), 10);
  for (int32_t i = 0; i < 10; ++i) EXPECT_TRUE(grid->GetCell(i)->m_bPending) << i;
  // The clock starts at tick 5000, and the first wait is 1500, so nothing may load before 6500.
  // The next step checks the tick just before that.
  EXPECT_EQ(grid->GetAutoLoadDueTime(), 6500u);
  clock.SetTicks(6499);
  grid->Update(0.0f);
  EXPECT_TRUE(grid->GetCell(0)->m_bPending);
  g_LoadMs = 30;
  clock.SetTicks(6500);
  grid->Update(0.0f);
  EXPECT_FALSE(grid->GetCell(0)->m_bPending) << "the first pending cell";
  // The load starts at 6500 and itself takes 30, so the wait counts from its end at 6530 and lasts
  // twice 30.
  EXPECT_EQ(grid->GetAutoLoadDueTime(), 6530u + 60u);
  g_LoadMs = 6000;
  clock.SetTicks(6590);
  grid->Update(0.0f);
  EXPECT_FALSE(grid->GetCell(1)->m_bPending);
  // Loading from 6590 for 6000 ends at 12590. Twice the load would be 12000, which the limit cuts
  // to 10000.
  EXPECT_EQ(grid->GetAutoLoadDueTime(), 12590u + 10000u);
  // Across the tick's wrap the wait still holds.
  g_LoadMs = 0;
  // Loads now take no time, so the due time equals the current tick. Cells 2 and 3 are loaded by
  // hand, which leaves cell 4 as the first pending one for the Update below.
  clock.SetTicks(0xFFFFFFF0u);
  grid->LoadCell(2);
  EXPECT_EQ(grid->GetAutoLoadDueTime(), 0xFFFFFFF0u + 0u);
  grid->LoadCell(3);
  clock.SetTicks(0xFFFFFFFFu);
  grid->Update(0.0f);
  EXPECT_FALSE(grid->GetCell(4)->m_bPending) << "due";
  // At tick 0 with a load of no length, the plain sum would be 0, so this is the case where the
  // due time has to be moved off that value.
  clock.SetTicks(0);
  grid->LoadCell(5);
  EXPECT_NE(grid->GetAutoLoadDueTime(), 0u) << "a due time is never 0";
}

TEST_F(Browsers, SelectingAPendingCellLoadsItAtOnceAndLoadNowLoadsTheRest) {
  // g_pClock stays null here, so the loads do not advance this clock.
  port::FakeClock clock;
  for (int i = 0; i < 4; ++i) AddPicture(("P" + std::to_string(i)).c_str(), 40, false);
  CAssetBrowserWindow* window = Open(&Pictures());
  CImageBrowserWindow* grid = window->GetImageBrowser();
  // Turning automatic loading off ensures that only the selection and the button can load a cell
  // in the steps below.
  window->GetAutoLoadBox()->Press();
  EXPECT_FALSE(grid->IsAutoLoad());
  EXPECT_EQ(ReadConfigInt("./Browser.INI", "Image Browser", "Auto Load", 1), 0);
  grid->SelectCell(2);
  EXPECT_FALSE(grid->GetCell(2)->m_bPending);
  EXPECT_TRUE(grid->GetCell(1)->m_bPending);
  // The button's state is brought up to date in Update, so the window is updated before each check
  // of it.
  window->Update(0.0f);
  EXPECT_TRUE(window->GetLoadNowButton()->IsEnabled());
  window->GetLoadNowButton()->Press();
  EXPECT_FALSE(grid->HasPendingCells());
  window->Update(0.0f);
  EXPECT_FALSE(window->GetLoadNowButton()->IsEnabled());
}

TEST_F(Browsers, KeysMoveTheSelectionWithinTheCells) {
  for (const char* name : {"A", "B", "C"}) AddPicture(name, 40);
  CAssetBrowserWindow* window = Open(&Pictures());
  CImageBrowserWindow* grid = window->GetImageBrowser();
  grid->OnKeyDown(10);
  EXPECT_EQ(grid->GetSelectedCell(), 2) << "Down with no selection: the last";
  grid->SelectCell(-1);
  grid->OnKeyDown(6);
  EXPECT_EQ(grid->GetSelectedCell(), 0) << "Up with no selection: the first";
  grid->OnKeyDown(6);
  EXPECT_EQ(grid->GetSelectedCell(), 0) << "Up at the first keeps it";
  grid->OnKeyDown(12);
  EXPECT_EQ(grid->GetSelectedCell(), 1);
  grid->SelectCell(2);
  grid->OnKeyDown(10);
  EXPECT_EQ(grid->GetSelectedCell(), 2);
}

TEST_F(Browsers, FoldersOpenFromTheirCellsAndBackspaceCtrlAndAltWork) {
  AddPicture("Top", 40);
  AddPicture("Glyphs/Desert/Sun", 40);
  AddPicture("Glyphs/Desert/Dune", 40);
  AddPicture("Glyphs/Moon", 40);
  AddPicture("Menus/Back", 40);
  CAssetBrowserWindow* window = Open(&Pictures());
  CImageBrowserWindow* grid = window->GetImageBrowser();
  // Folders come before items, whatever order they were added in: Top was added first and is
  // listed last.
  EXPECT_EQ(CellNames(grid), (std::vector<std::string>{"Glyphs", "Menus", "Top"})) << "no parent at the root";
  grid->SelectCell(0);
  grid->OnKeyDown(13);
  EXPECT_EQ(CellNames(grid), (std::vector<std::string>{"", "Desert", "Moon"}));
  EXPECT_EQ(grid->GetCurrentFolderPath(), "Glyphs");
  grid->SelectCell(0);  // "Parent Folder"
  grid->OnKeyDown(13);
  EXPECT_EQ(CellNames(grid), (std::vector<std::string>{"Glyphs", "Menus", "Top"}));

  SelectFolder(window, "Glyphs/Desert");
  EXPECT_EQ(CellNames(grid), (std::vector<std::string>{"Glyphs", "Sun", "Dune"}))
      << "the parent, then the items";
  window->OnKeyDown(8);
  EXPECT_EQ(grid->GetCurrentFolderPath(), "Glyphs") << "Backspace goes up";
  window->OnKeyDown(8);
  EXPECT_EQ(grid->GetCurrentFolderPath(), "");
  window->OnKeyDown(8);
  EXPECT_EQ(grid->GetCurrentFolderPath(), "") << "nothing above the root";

  // The key must be down while the folder is being selected, since that is when the grid decides
  // what to list. It is released at once so that the next selection is not affected.
  GetKeyboard()->KeyDown(56);
  SelectFolder(window, "Glyphs");
  GetKeyboard()->KeyUp(56);
  EXPECT_EQ(CellNames(grid), (std::vector<std::string>{"Sun", "Dune", "Moon"}))
      << "Alt: items below, no folders";
  GetKeyboard()->KeyDown(29);
  SelectFolder(window, "Menus");
  GetKeyboard()->KeyUp(29);
  // The three cells from the Alt selection stay, and the folder's own cells follow, starting with
  // its parent at index 3.
  EXPECT_EQ(CellNames(grid), (std::vector<std::string>{"Sun", "Dune", "Moon", "", "Back"})) << "Ctrl appends";
  EXPECT_EQ(grid->GetCell(3)->m_Node, window->GetImageBrowser()->GetTree()->GetRoot())
      << "Menus' parent, the root";
}

TEST_F(Browsers, SettingsAreWrittenAtOnceInTheSectionOfTheTitle) {
  AddPicture("A", 40);
  CAssetBrowserWindow* window = Open(&Pictures());
  EXPECT_EQ(window->GetSplitBar()->GetRect().left, 130);
  EXPECT_STREQ(window->GetPopupToggle()->GetTitleText(), "<");
  EXPECT_TRUE(window->GetSplitBar()->IsVisible());
  window->GetPopupToggle()->Press();
  EXPECT_TRUE(window->IsPopupTree());
  EXPECT_FALSE(window->GetSplitBar()->IsVisible());
  EXPECT_EQ(window->GetPopupToggle()->GetTitle().GetAt(0), 0x25BC);
  EXPECT_EQ(ReadConfigInt("./Browser.INI", "Image Browser", "Popup Tree", 0), 1);
  window->GetPopupToggle()->Press();
  // The second press does not bring back the initial text: the toggle starts with a plain
  // character and shows arrow characters once it has been pressed.
  EXPECT_EQ(window->GetPopupToggle()->GetTitle().GetAt(0), 0x25C4);
  EXPECT_TRUE(window->GetSplitBar()->IsVisible());

  // Dragging the bar: clamped to its range, written as "Split Bar Pos".
  CSplitBar* bar = window->GetSplitBar();
  int32_t cursor = 0;
  const CRect& r = bar->GetScreenRect();
  // The pointer is 50 to the right of the bar's left edge with no grab offset, so the bar moves
  // from 130 to 180. The same call with 0 in place of 1 is refused below.
  EXPECT_TRUE(bar->OnDrag(CJPoint{r.left + 50, r.top + 5}, CJPoint{}, 1, cursor));
  EXPECT_EQ(cursor, 8);
  EXPECT_EQ(bar->GetRect().left, 180);
  EXPECT_EQ(ReadConfigInt("./Browser.INI", "Image Browser", "Split Bar Pos", 0), 180);
  EXPECT_FALSE(bar->OnDrag(CJPoint{r.left + 50, r.top + 5}, CJPoint{}, 0, cursor));
  window->Close();

  CAssetBrowserWindow* again = Open(&Pictures());
  EXPECT_EQ(again->GetSplitBar()->GetRect().left, 180);
  EXPECT_TRUE(again->GetAutoLoadBox()->IsChecked());
  again->Close();
  CAssetBrowserWindow* other = Open(&Pictures(), "Browser Pictures Browser", "Select");
  EXPECT_EQ(other->GetSplitBar()->GetRect().left, 130) << "each title its own section";
}

TEST_F(Browsers, TheContextMenuOffersOpenDependenciesAndCreate) {
  AddPicture("A", 40);
  CAssetBrowserWindow* window = Open(&Pictures());
  CImageBrowserWindow* grid = window->GetImageBrowser();
  grid->OnKeyDown(18);
  // The menu opens as the root's first child, in front of the browser window.
  auto* menu = dynamic_cast<CJPopupMenu*>(m_Root.GetFirstChild());
  ASSERT_NE(menu, nullptr);
  std::vector<std::string> titles;
  for (CJWindow* w = menu->GetFirstChild(); w; w = w->GetNextSibling())
    titles.emplace_back(w->GetTitleText());
  // The titles are compared letter by letter, so the spelling here has to follow the menu's own.
  EXPECT_EQ(titles,
            (std::vector<std::string>{"Open", "Brows Asset Dependencies", "Create new BrowserPicture"}));
  menu->Close();

  // A created item is shown selected.
  grid->CreateNewAsset();
  CFileNameRequest* request = grid->GetNewItemRequest();
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(request->m_Title, "Create new BrowserPicture");
  // Filling in the path and invoking the callback does what accepting the dialog would do. The
  // path names a folder that does not exist yet, and the grid must move into it to show the new
  // item.
  request->m_RelativePath = "Fresh/New One";
  request->GetCallback()->Invoke();
  const int32_t made = Pictures().Find("Fresh/New One");
  ASSERT_GE(made, 0);
  EXPECT_EQ(grid->GetCurrentFolderPath(), "Fresh");
  const CBrowseCell* cell = grid->GetCell(grid->GetSelectedCell());
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->m_Node, made);
}

class Chosen : public CCallback {
 public:
  // Keeps only a pointer, so the counter has to outlive the window that may invoke the callback.
  explicit Chosen(int* count) : m_pCount(count) {}
  void Invoke() override { ++*m_pCount; }
  int* m_pCount;
};

TEST_F(Browsers, ThePickerPreselectsEnablesSelectOnlyOnALeafAndChoosesOnce) {
  AddPicture("Glyphs/Sun", 40);
  const int32_t moon = AddPicture("Glyphs/Moon", 40);
  AddPicture("Top", 40);
  int chosen = 0;
  CAssetBrowserWindow* picker = Open(&Pictures(), "Browser Pictures Browser", "Select", new Chosen(&chosen));
  EXPECT_EQ(picker->GetListChooser(), nullptr);
  // Selecting an item inside a folder also opens that folder, so cell 0 is now its parent and Sun
  // and Moon follow.
  picker->SelectItem(moon);
  CImageBrowserWindow* grid = picker->GetImageBrowser();
  EXPECT_EQ(picker->GetChosenItem(), moon);
  EXPECT_TRUE(picker->GetActionButton()->IsEnabled());
  grid->SelectCell(0);  // the parent folder
  EXPECT_FALSE(picker->GetActionButton()->IsEnabled());
  grid->SelectCell(CellNamed(grid, "Moon"));
  EXPECT_STREQ(picker->GetNameText()->GetTitleText(), "Moon");
  picker->GetActionButton()->Press();
  EXPECT_EQ(chosen, 1);
  // Pressing the button runs the callback at once, but the window stays until the root's next
  // Update, so it is not destroyed inside its own button handler.
  EXPECT_EQ(m_Root.GetFirstChild(), picker) << "closes after its handler";
  m_Root.Update(0.0f);
  EXPECT_EQ(m_Root.GetFirstChild(), nullptr);
  EXPECT_EQ(chosen, 1);
}

TEST_F(Browsers, AFactoryWithoutAViewGivesANameView) {
  CListRegistryEntry* entry = GetListRegistry().FindEntryForList(&Pictures());
  ASSERT_NE(entry, nullptr);
  entry->m_Tag = reinterpret_cast<uintptr_t>(&MakeNoView);
  AddPicture("A", 40);
  CAssetBrowserWindow* window = Open(&Pictures());
  // Restored before the first check, because a failing ASSERT returns from the test and would
  // leave the registry with the wrong factory for later tests.
  entry->m_Tag = reinterpret_cast<uintptr_t>(&MakeWidthView);
  ASSERT_EQ(window->GetImageBrowser()->GetCellCount(), 1);
  EXPECT_EQ(window->GetImageBrowser()->GetCell(0)->m_Width, 1004u);
}

// ---- Dependency browser ------------------------------------------------------------------

std::vector<std::string> Rows(CNamedPointerList& rows) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < rows.GetCount(); ++i) out.emplace_back(rows.GetItemNameText(i));
  return out;
}

// The position depends on the order of registration, so tests look it up instead of fixing a
// number. An unregistered list gives -1.
int32_t RegistryIndexOf(VirtualArray* list) {
  for (int32_t i = 0; i < GetListRegistry().GetCount(); ++i)
    if (GetListRegistry().GetListAt(i) == list) return i;
  return -1;
}

TEST_F(Browsers, ReferrersAndReferencesAreRowsOfFourFields) {
  AddPicture("!None", 40);
  const int32_t sun = AddPicture("Glyphs/Sun", 40);
  AddPicture("Lonely", 40);
  auto* holder = new CBrowserHolder;
  holder->m_Picture = sun;
  holder->m_Backdrop = 0;
  const int32_t keeper = Holders().AddWithObject(holder, DString("Levels/Keeper"));

  CReferrerCollector referrers;
  referrers.Collect(&Pictures(), sun);
  // The fields, separated by tabs, are the list's title, the item's short name, the property that
  // refers, and the item's full path.
  EXPECT_EQ(Rows(referrers.GetRows()),
            (std::vector<std::string>{"Browser Holders\tKeeper\tPicture\tLevels/Keeper"}));
  ASSERT_EQ(referrers.GetEntries().size(), 1u);
  EXPECT_EQ(referrers.GetEntries()[0].m_Item, keeper);
  referrers.Collect(&Pictures(), Pictures().Find("Lonely"));
  EXPECT_TRUE(referrers.GetRows().GetCount() == 0) << "nothing refers to it";

  CReferenceCollector references;
  references.Collect(holder);
  EXPECT_EQ(Rows(references.GetRows()),
            (std::vector<std::string>{"Browser Pictures\tSun\tPicture\tGlyphs/Sun"}))
      << "item 0 named \"!None\" is no reference";
  references.Collect(Pictures().GetAt(sun));
  EXPECT_EQ(references.GetRows().GetCount(), 0);

  // An ordinary first item is a reference like any other.
  Pictures().RemoveAll();
  AddPicture("First", 40);
  references.Collect(holder);
  EXPECT_EQ(Rows(references.GetRows()).size(), 2u);
}

TEST_F(Browsers, TheBrowserFollowsARowToItsItemAndRemembersTheList) {
  AddPicture("!None", 40);
  const int32_t sun = AddPicture("Glyphs/Sun", 40);
  auto* holder = new CBrowserHolder;
  holder->m_Picture = sun;
  const int32_t keeper = Holders().AddWithObject(holder, DString("Keeper"));
  // A name that no list has is stored first, and the window is opened with -1 for list and item,
  // so that it has to fall back on the setting.
  WriteConfigString("./Browser.INI", "Asset Dependency Browser", "Selected List", "No Such List");
  CAssetDependencyBrowser* browser = OpenAssetDependencyBrowser(&m_Root, -1, -1);
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(browser->GetChosenList(), GetListRegistry().GetListAt(0)) << "an unknown stored list: the first";
  browser->SelectListAndItem(RegistryIndexOf(&Pictures()), sun);
  EXPECT_EQ(browser->GetChosenList(), &Pictures());
  char stored[100] = "";
  ReadConfigString("./Browser.INI", "Asset Dependency Browser", "Selected List", stored, sizeof stored);
  EXPECT_STREQ(stored, "Browser Pictures");
  ASSERT_EQ(browser->GetReferrerList()->GetRowCount(), 1);
  EXPECT_EQ(browser->GetReferrerHeader()->GetColumnCount(), 4);
  EXPECT_EQ(browser->GetReferrerHeader()->GetColumnWidth(2), 90);

  // Following the referrer row.
  browser->GetReferrerList()->SelectRow(0, true);
  // The row list's notification is sent by hand. The browser then switches to the holder's list
  // and searches again, so the rows on both sides now belong to Keeper.
  browser->OnChildNotify(browser->GetReferrerList(), 0);
  EXPECT_EQ(browser->GetChosenList(), &Holders());
  EXPECT_EQ(browser->GetItemList()->GetSelectedId(), keeper);
  // Keeper's Picture refers to the sun. Its Backdrop is still 0, the item named "!None", and adds
  // no row.
  ASSERT_EQ(browser->GetReferenceList()->GetRowCount(), 1);
  EXPECT_EQ(browser->GetReferrerList()->GetRowCount(), 0);

  // A list that holds no objects still lists referrers; its references are empty.
  Pictures().m_bHoldsObjects = false;
  browser->SelectListAndItem(RegistryIndexOf(&Pictures()), sun);
  // Set back before the checks, as the list is shared with the other tests.
  Pictures().m_bHoldsObjects = true;
  EXPECT_EQ(browser->GetReferrerList()->GetRowCount(), 1);
  EXPECT_EQ(browser->GetReferenceList()->GetRowCount(), 0);
  EXPECT_FALSE(browser->GetEditButton()->IsEnabled());
}

TEST_F(Browsers, ACloseDuringTheSearchActsAfterIt) {
  AddPicture("Sun", 40);
  CAssetDependencyBrowser* browser = OpenAssetDependencyBrowser(&m_Root, RegistryIndexOf(&Pictures()), -1);
  ASSERT_NE(browser, nullptr);
  // The close request arrives while the search pumps the messages.
  struct Closer {
    // The untyped argument is the browser given to SetStopQuery. Returning false lets the search
    // go on, so it is still using the browser after Close was called and the close must be put
    // off.
    static bool Stop(void* b) {
      static_cast<CAssetDependencyBrowser*>(b)->Close();
      return false;
    }
  };
  browser->GetReferrers().SetStopQuery(&Closer::Stop, browser);
  browser->SelectListAndItem(RegistryIndexOf(&Pictures()), 0);
  EXPECT_EQ(m_Root.GetFirstChild(), browser) << "still open after the search";
  m_Root.Update(0.0f);
  EXPECT_EQ(m_Root.GetFirstChild(), nullptr);
}

// ---- List browser ------------------------------------------------------------------------

TEST_F(Browsers, TheListBrowserProposesTheFolderOfTheSelectionAndSelectsTheNewItem) {
  const int32_t sun = AddPicture("Glyphs/Desert/Sun", 40);
  const int32_t top = AddPicture("Top", 40);
  // Written before the window is created, because the window takes its initial list from this
  // setting.
  WriteConfigString("./Browser.INI", "List Browser", "Selected List", "Browser Pictures");
  auto* browser = new CListBrowserWindow(nullptr);
  m_Root.AddToTopLevel(browser, 0);
  ASSERT_EQ(browser->GetChosenList(), &Pictures());
  ASSERT_NE(browser->GetRequest(), nullptr);
  EXPECT_TRUE(browser->GetNewButton()->IsEnabled());
  CJListBox* items = browser->GetItemList();
  items->ExpandAllRows();

  struct Case {
    int32_t entry;
    const char* folder;
  };
  CListFolderTree* tree = Pictures().GetFolderTree();
  // An item and the folder that holds it must propose the same location. GetParent gives the
  // folder's id, which the item list accepts like an item's.
  const Case cases[] = {{sun, "Glyphs/Desert"}, {tree->GetParent(sun), "Glyphs/Desert"}, {top, ""}};
  for (const Case& c : cases) {
    ASSERT_TRUE(items->SelectItemById(c.entry, true)) << c.folder;
    browser->GetNewButton()->Press();
    EXPECT_EQ(browser->GetRequest()->m_Location, c.folder) << c.entry;
    EXPECT_EQ(browser->GetRequest()->m_Title, "Create new BrowserPicture");
    // New starts without an object, whereas Duplicate below hands the request one to copy.
    EXPECT_EQ(browser->GetRequest()->GetObject(), nullptr);
    while (m_Root.GetFirstChild() != browser) m_Root.GetFirstChild()->Close();
  }

  // Duplicate copies the selected item; the new one is selected in the refreshed list.
  Pictures().GetAt(sun)->m_Width = 77;
  items->SelectItemById(sun, true);
  browser->GetDuplicateButton()->Press();
  CFileNameRequest* request = browser->GetRequest();
  ASSERT_NE(request->GetObject(), nullptr);
  request->m_RelativePath = "Glyphs/Desert/Sun Copy";
  request->GetCallback()->Invoke();
  const int32_t copy = Pictures().Find("Glyphs/Desert/Sun Copy");
  ASSERT_GE(copy, 0);
  EXPECT_EQ(Pictures().GetAt(copy)->m_Width, 77);
  EXPECT_EQ(browser->GetItemList()->GetSelectedId(), copy);
  // The old pointer is only compared here. Once the callback has run, the browser holds another
  // request, so fetch it again instead of keeping the pointer.
  EXPECT_NE(browser->GetRequest(), request) << "a fresh request";
}

TEST_F(Browsers, WithoutASelectionDuplicateDoesNothingAndNewKeepsTheFolder) {
  AddPicture("A", 40);
  WriteConfigString("./Browser.INI", "List Browser", "Selected List", "Browser Pictures");
  auto* browser = new CListBrowserWindow(nullptr);
  m_Root.AddToTopLevel(browser, 0);
  browser->GetItemList()->SelectItemById(-1, true);
  // The rest needs an empty selection, so the test is skipped where the list box does not allow
  // one.
  if (browser->GetItemList()->GetSelectedId() >= 0) GTEST_SKIP() << "the list keeps a selection";
  // The marker shows that New leaves the location alone when there is no selection to take a
  // folder from.
  browser->GetRequest()->m_Location = "Kept";
  browser->GetDuplicateButton()->Press();
  EXPECT_EQ(m_Root.GetFirstChild(), browser) << "no dialog";
  browser->GetNewButton()->Press();
  EXPECT_EQ(browser->GetRequest()->m_Location, "Kept");
  EXPECT_NE(m_Root.GetFirstChild(), browser) << "the dialog";
}

// ---- Skin view ---------------------------------------------------------------------------

TEST_F(Browsers, TheSkinSampleIsAWindowOfFourControlsRebuiltOnEveryThirdTenthOfASecond) {
  CBrowseSkinView view(nullptr, 0);
  ASSERT_NE(view.GetSample(), nullptr);
  EXPECT_STREQ(view.GetSample()->GetTitleText(), "Window");
  std::vector<std::string> titles;
  for (CJWindow* w = view.GetSample()->GetFirstChild(); w; w = w->GetNextSibling())
    if (w != view.GetSample()->GetCloseButton()) titles.emplace_back(w->GetTitleText());
  for (const char* t : {"Button", "Check Box", "Static Text", "Text Edit"})
    EXPECT_NE(std::find(titles.begin(), titles.end(), t), titles.end()) << t;
  CRect bounds;
  view.GetBounds(bounds);
  // The bounds reach 50 beyond the sample on every side, so the width and height each grow by 100
  // in total.
  EXPECT_EQ(bounds.left, -50);
  EXPECT_EQ(bounds.top, -50);
  EXPECT_EQ(bounds.right, view.GetSample()->GetWidth() + 50);
  EXPECT_EQ(bounds.bottom, view.GetSample()->GetHeight() + 50);
  // The constructor has already built a sample, so the builds are counted from here.
  const int32_t built = view.GetBuildCount();
  std::vector<int32_t> builds;
  for (int i = 0; i < 6; ++i) {
    view.Update(0.1f);
    builds.push_back(view.GetBuildCount() - built);
  }
  // Steps of 0.1 reach 0.3 at the third update, which rebuilds. The next rebuild comes at the
  // sixth, so the time starts over after each one.
  EXPECT_EQ(builds, (std::vector<int32_t>{0, 0, 1, 1, 1, 2}));
  CFrame frame;
  frame.Create(400, 300, 32);
  // No result is checked: the call only has to run through on a real frame.
  view.Draw(&frame, 60, 60);
}

}  // namespace browsertest
