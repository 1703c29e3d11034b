/*
 * Drives the window that edits the levels of a level set, using small sets written to a temporary
 * folder. Each test picks a set and its current level, opens the window, selects a row and presses
 * buttons or keys, then checks the set's level names and current index. The index must follow the
 * same level through every insertion, deletion and move. Closing the window saves the set, so the
 * tests also look at the files and at the settings that the next window reads. The clipboard
 * outlives a window, which lets levels pass from one set to another.
 */
#include "editor/LevelSetEditorWindow.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "../ui/TestFont.h"
#include "core/Application.h"
#include "core/ConfigFile.h"
#include "core/FileOpen.h"
#include "game/LevelSet.h"
#include "game/LevelSetCache.h"
#include "game/LevelStyleSheet.h"
#include "game/manager/GameManager.h"
#include "object/ObjectClipboard.h"
#include "platform/Keyboard.h"
#include "player/PlayerProfileSet.h"
#include "support/TestSupport.h"
#include "ui/Button.h"
#include "ui/Header.h"
#include "ui/ListBox.h"

namespace {

// Names the levels after the set and counts from 0, so "Five" holds "Five 0" to "Five 4" and a
// name in a check tells both origin and starting place. The set exists only to be saved and is
// deleted here.
void WriteSet(const std::string& path, const char* name, int levels, bool userMade) {
  CPropTazelLevelSet* set = userMade ? new CPropTazelLevelSetUserMade() : new CPropTazelLevelSet();
  set->SetName(DString(name));
  for (int i = 0; i < levels; ++i) {
    auto* level = new CPropTazelLevelStyleSheet();
    level->m_Name.Format("%s %d", name, i);
    set->InsertLevel(static_cast<uint32_t>(i), level);
  }
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  EXPECT_TRUE(set->SaveToFile(DString(path.c_str()), kOpenUnchangedName)) << path;
  delete set;
}

// Works with relative paths throughout; they name the same files as m_Folder.Read does. The player
// profiles, level set list and game manager are shared by the program, so what SetUp changes there
// is undone in TearDown.
class LevelSetEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    CJWindow::SetDefaultFont(&m_Font);
    m_Root.SetRectXYWH(0, 0, 800, 600);
    m_Root.SetActive(true);
    // The set that Insert takes its new level from; the tests recognise it by the name "Template
    // 0".
    WriteSet("Resources/LevelSets/Template.VarnelOrv", "Template", 1, false);
    WriteSet("Levels/Five.VarnelOrv", "Five", 5, true);
    WriteSet("Levels/One.VarnelOrv", "One", 1, true);
    WriteSet("Levels/Three.VarnelOrv", "Three", 3, true);
    SetSettingsFileForTest();
    m_Players.AddPlayer(DString("Ann"));
    m_Players.SetCurrentPlayer(0);
    CPlayerProfileSet::SetInstanceForTest(&m_Players);
    // As the game starts it: registered, so that saves find the sets' files.
    GetLevelSetList().SetSource("VarnelOrv", "Resources/LevelSets", 0);
    GetLevelSetList().GetCount();
  }
  // Closes the windows first, since closing may save and needs the sets and the player. The
  // profile pointer is cleared because m_Players goes away with the fixture.
  void TearDown() override {
    while (m_Root.GetFirstChild()) m_Root.GetFirstChild()->Close();
    CPlayerProfileSet::SetInstanceForTest(nullptr);
    CPropTazelLevelSetInfoCache::DestroyInstance();
    GetLevelSetList().SetSource(nullptr, "Resources/NoLevelSets", 0);
    GetLevelSetList().GetCount();
    GetGameManager().m_LevelSetIndex = 0;
    // Global as well, and left set if a test stops between switching it on and off.
    SetApplicationClosing(false);
    CJWindow::SetDefaultFont(nullptr);
  }
  // Keeps the window sizes and column widths in the temporary folder, so each test begins without
  // saved ones.
  void SetSettingsFileForTest() { CJWindow::SetSettingsFileName("./Editor.INI"); }
  // Makes the named set the current one and chooses its current level. It returns null if the list
  // has no such set. It must come before Open, which works on the current set.
  CPropTazelLevelSet* UseSet(const char* name, int32_t current) {
    GetGameManager().SetLevelSetIndex(GetLevelSetList().Find(name));
    CPropTazelLevelSet* set = GetCurrentLevelSet();
    if (set) set->SetCurrentLevelIndex(current);
    return set;
  }
  CLevelSetEditorWindow* Open() { return OpenLevelSetEditorWindow(&m_Root); }
  std::vector<std::string> Names(CPropTazelLevelSet* set) {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < set->GetNumLevels(); ++i)
      out.emplace_back(set->GetLevel(int32_t(i))->m_Name.GetText());
    return out;
  }
  void Press(CLevelSetEditorWindow* window, int32_t which) { window->GetButton(which)->Press(); }

  // Declared first, so the folder exists before the other members are built and is removed after
  // they are gone.
  testsupport::TempDataFolder m_Folder;
  CTestFont m_Font;
  CJWindow m_Root{nullptr};
  CPlayerProfileSet m_Players;
};

TEST_F(LevelSetEditor, RowsButtonsAndColumnsAsBuilt) {
  UseSet("Three", 1);
  CLevelSetEditorWindow* window = Open();
  ASSERT_NE(window, nullptr);
  EXPECT_STREQ(window->GetTitleText(), "Levels");
  EXPECT_TRUE(window->StopsInput());
  EXPECT_TRUE(window->IsEditable());
  ASSERT_EQ(window->GetRows().GetCount(), 3);
  // Rows show the number from 1, then the name, with a tab after each, so index 1 reads "2" and
  // "Three 1".
  EXPECT_EQ(window->GetRows().GetItemName(1), "2\tThree 1\t");
  EXPECT_EQ(window->GetSelectedRow(), 1) << "the current level";
  // The null entries are the two move buttons, whose titles contain arrow characters and are
  // checked one by one below.
  const char* titles[] = {"Edit", nullptr, nullptr, "Insert", "Delete", "Copy", "Copy All", "Paste"};
  for (int32_t i = 0; i < CLevelSetEditorWindow::kButtonCount; ++i)
    if (titles[i]) EXPECT_STREQ(window->GetButton(i)->GetTitleText(), titles[i]) << i;
  const DString up = window->GetButton(CLevelSetEditorWindow::kMoveUp)->GetTitle();
  EXPECT_EQ(up.GetAt(0), 0x25B2);
  EXPECT_EQ(up.Mid(1, 9), " Move Up ");
  // The nine characters of " Move Up " fill positions 1 to 9, which puts the second arrow at 10.
  EXPECT_EQ(up.GetAt(10), 0x25B2);
  EXPECT_EQ(window->GetButton(CLevelSetEditorWindow::kMoveDown)->GetTitle().GetAt(0), 0x25BC);
  // At least the window's own widths, and never narrower than the label with its arrows.
  for (auto [which, least] :
       {std::pair{CLevelSetEditorWindow::kMoveUp, 85}, {CLevelSetEditorWindow::kMoveDown, 100}}) {
    CJButton* button = window->GetButton(which);
    // A separate button with the same title shows how wide the label needs to be in the test font.
    CJButton sized(nullptr, button->GetTitle(), nullptr);
    sized.SizeToTitle();
    EXPECT_EQ(button->GetWidth(), std::max(least, sized.GetWidth())) << which;
  }
  EXPECT_EQ(window->GetHeader()->GetColumnTitle(0), "#");
  EXPECT_EQ(window->GetHeader()->GetColumnWidth(0), 30);
  EXPECT_EQ(window->GetHeader()->GetColumnWidth(1), 190);

  window->SetSize(120, 100);  // kept by the close below
  window->GetHeader()->SetColumnWidth(0, 44, true);
  window->GetHeader()->SetColumnWidth(1, 222, true);
  // Closing writes the size and the widths, which the next window reads back.
  window->Close();
  EXPECT_EQ(ReadConfigInt("./Editor.INI", "Levels", "# Column Width", 0), 44);
  EXPECT_EQ(ReadConfigInt("./Editor.INI", "Levels", "Name Column Width", 0), 222);
  CLevelSetEditorWindow* again = Open();
  EXPECT_EQ(again->GetHeader()->GetColumnWidth(0), 44);
  EXPECT_EQ(again->GetHeader()->GetColumnWidth(1), 222);
  // A size saved smaller than the window's content still shows every button.
  for (int32_t i = 0; i < CLevelSetEditorWindow::kButtonCount; ++i)
    EXPECT_LE(again->GetButton(i)->GetScreenRect().right, again->GetScreenRect().right) << i;
}

// A set keeps at least one level, and the current level cannot be deleted. Deleting row 1 while
// "Five 3" is current moves its index from 3 to 2.
TEST_F(LevelSetEditor, DeleteRefusesTheLastAndTheCurrentLevel) {
  CPropTazelLevelSet* one = UseSet("One", 0);
  CLevelSetEditorWindow* window = Open();
  window->SelectRow(0);
  Press(window, CLevelSetEditorWindow::kDelete);
  EXPECT_EQ(one->GetNumLevels(), 1u);
  window->Close();

  CPropTazelLevelSet* five = UseSet("Five", 3);
  window = Open();
  window->SelectRow(3);
  Press(window, CLevelSetEditorWindow::kDelete);
  EXPECT_EQ(five->GetNumLevels(), 5u);
  window->SelectRow(1);
  Press(window, CLevelSetEditorWindow::kDelete);
  EXPECT_EQ(Names(five), (std::vector<std::string>{"Five 0", "Five 2", "Five 3", "Five 4"}));
  EXPECT_EQ(five->GetCurrentLevelIndex(), 2) << "still Five 3";
}

// Follows "Five 2" as the current level: up to row 1, down twice to row 3, then to row 4 when
// another level moves past it.
TEST_F(LevelSetEditor, MovingKeepsTheCurrentLevelAndShiftArrowsMoveToo) {
  CPropTazelLevelSet* five = UseSet("Five", 2);
  CLevelSetEditorWindow* window = Open();
  window->SelectRow(2);
  Press(window, CLevelSetEditorWindow::kMoveUp);
  EXPECT_EQ(Names(five)[1], "Five 2");
  EXPECT_EQ(five->GetCurrentLevelIndex(), 1);
  EXPECT_EQ(window->GetSelectedRow(), 1);
  EXPECT_EQ(window->GetRows().GetItemName(1), "2\tFive 2\t");

  CKeyboard* keyboard = GetKeyboard();
  ASSERT_NE(keyboard, nullptr);
  keyboard->KeyDown(42);
  EXPECT_TRUE(window->OnKeyDown(10));
  EXPECT_TRUE(window->OnKeyDown(10));
  keyboard->KeyUp(42);
  EXPECT_EQ(Names(five)[3], "Five 2");
  EXPECT_EQ(five->GetCurrentLevelIndex(), 3);
  // The row above the current one moved down past it: the index still follows "Five 2".
  window->SelectRow(4);
  // The other Shift key works too. "Five 4" goes from row 4 to 3 and changes places with "Five 2",
  // whose index rises from 3 to 4.
  keyboard->KeyDown(54);
  window->OnKeyDown(6);
  keyboard->KeyUp(54);
  EXPECT_EQ(Names(five)[3], "Five 4");
  EXPECT_EQ(five->GetCurrentLevelIndex(), 4);
  window->SelectRow(0);
  Press(window, CLevelSetEditorWindow::kMoveUp);
  EXPECT_EQ(Names(five)[0], "Five 0") << "nothing above the first";
}

// Without a selection the new level goes to the end and the current index stays 2; with row 0
// selected it goes in front and the index becomes 3.
TEST_F(LevelSetEditor, InsertWithoutSelectionAppendsTheTemplateLevel) {
  CPropTazelLevelSet* three = UseSet("Three", 2);
  CLevelSetEditorWindow* window = Open();
  window->GetListBox()->SelectRow(-1, true);
  window->GetListBox()->SelectItemById(-1, true);
  // The check makes no sense if the list box insists on a selected row, so the test is skipped
  // then.
  if (window->GetSelectedRow() >= 0) GTEST_SKIP() << "the list keeps a selection";
  Press(window, CLevelSetEditorWindow::kInsert);
  ASSERT_EQ(three->GetNumLevels(), 4u);
  EXPECT_EQ(Names(three)[3], "Template 0");
  EXPECT_EQ(three->GetCurrentLevelIndex(), 2);
  window->SelectRow(0);
  Press(window, CLevelSetEditorWindow::kInsert);
  EXPECT_EQ(Names(three)[0], "Template 0");
  EXPECT_EQ(three->GetCurrentLevelIndex(), 3);
}

// Pasting before row 1 puts three levels ahead of the current one, so its index goes from 2 to 5.
// The set copied from keeps its own three.
TEST_F(LevelSetEditor, PastingACopiedSetOfThreeBeforeTheCurrentLevelRaisesItByThree) {
  CPropTazelLevelSet* three = UseSet("Three", 0);
  CLevelSetEditorWindow* window = Open();
  Press(window, CLevelSetEditorWindow::kCopyAll);
  window->Close();
  CPropTazelLevelSet* five = UseSet("Five", 2);
  window = Open();
  window->SelectRow(1);
  Press(window, CLevelSetEditorWindow::kPaste);
  EXPECT_EQ(Names(five), (std::vector<std::string>{"Five 0", "Three 0", "Three 1", "Three 2", "Five 1",
                                                   "Five 2", "Five 3", "Five 4"}));
  EXPECT_EQ(five->GetCurrentLevelIndex(), 5);
  EXPECT_EQ(three->GetNumLevels(), 3u);

  // One level copied from one set and pasted into another.
  window->SelectRow(7);
  Press(window, CLevelSetEditorWindow::kCopy);
  window->Close();
  CPropTazelLevelSet* one = UseSet("One", 0);
  window = Open();
  window->SelectRow(0);
  Press(window, CLevelSetEditorWindow::kPaste);
  EXPECT_EQ(Names(one), (std::vector<std::string>{"Five 4", "One 0"}));
  EXPECT_EQ(one->GetCurrentLevelIndex(), 1);
}

// The button only asks for the close: the window is still a child of root until the next update,
// so its handler can finish. Choosing the current level closes the window and leaves the index
// alone.
TEST_F(LevelSetEditor, EditClosesAndSwitchesOnlyToAnotherLevel) {
  CPropTazelLevelSet* five = UseSet("Five", 2);
  CLevelSetEditorWindow* window = Open();
  window->SelectRow(2);
  Press(window, CLevelSetEditorWindow::kEdit);
  m_Root.Update(0.0f);
  EXPECT_EQ(m_Root.GetFirstChild(), nullptr);
  EXPECT_EQ(five->GetCurrentLevelIndex(), 2);
  window = Open();
  window->SelectRow(4);
  Press(window, CLevelSetEditorWindow::kEdit);
  EXPECT_EQ(m_Root.GetFirstChild(), window) << "closes after its handler";
  m_Root.Update(0.0f);
  EXPECT_EQ(m_Root.GetFirstChild(), nullptr);
  EXPECT_EQ(five->GetCurrentLevelIndex(), 4);
}

TEST_F(LevelSetEditor, AReadOnlySetStillEditsAndCopiesButChangesNothing) {
  chmod("Levels/Three.VarnelOrv", 0444);
  CPropTazelLevelSet* three = UseSet("Three", 0);
  CLevelSetEditorWindow* window = Open();
  // Root may write despite the file mode, and the set would then count as editable.
  if (window->IsEditable()) GTEST_SKIP() << "running as root";
  window->SelectRow(1);
  for (int32_t which : {CLevelSetEditorWindow::kMoveUp, CLevelSetEditorWindow::kMoveDown,
                        CLevelSetEditorWindow::kInsert, CLevelSetEditorWindow::kDelete})
    Press(window, which);
  EXPECT_EQ(Names(three), (std::vector<std::string>{"Three 0", "Three 1", "Three 2"}));
  Press(window, CLevelSetEditorWindow::kCopy);
  EXPECT_TRUE(GetClipboard()->HoldsObjectOfClass(CPropTazelLevelStyleSheet::SGetClassInfo()));
  Press(window, CLevelSetEditorWindow::kCopyAll);
  EXPECT_TRUE(GetClipboard()->HoldsObjectOfClass(CPropTazelLevelSet::SGetClassInfo()));
  // The clipboard holds a whole set by now, so only the write protection can keep the count at 3.
  Press(window, CLevelSetEditorWindow::kPaste);
  EXPECT_EQ(three->GetNumLevels(), 3u);
  Press(window, CLevelSetEditorWindow::kEdit);
  m_Root.Update(0.0f);
  // Choosing which level to edit changes no file, so it works here too and moves the index from 0
  // to 1.
  EXPECT_EQ(three->GetCurrentLevelIndex(), 1);
}

// The level is deleted in memory first. Closing while the application closes leaves "Three 2" in
// the file; a later ordinary close writes the set and it disappears.
TEST_F(LevelSetEditor, ClosingSavesTheSetButNotWhileTheApplicationCloses) {
  CPropTazelLevelSet* three = UseSet("Three", 0);
  CLevelSetEditorWindow* window = Open();
  window->SelectRow(2);
  Press(window, CLevelSetEditorWindow::kDelete);
  SetApplicationClosing(true);
  window->Close();
  EXPECT_NE(m_Folder.Read("Levels/Three.VarnelOrv").find("Three 2"), std::string::npos);
  SetApplicationClosing(false);
  // Nothing is changed in this second window; the save writes the deletion made through the first
  // one.
  window = Open();
  window->Close();
  EXPECT_EQ(three->GetNumLevels(), 2u);
  EXPECT_EQ(m_Folder.Read("Levels/Three.VarnelOrv").find("Three 2"), std::string::npos);
}

}  // namespace
