/*
 * Runs the level set window, its New dialog, its Delete and Download buttons and the summary cache
 * against real files in a temporary folder. The base fixture writes five sets, opens windows under
 * one root, presses their buttons and reads the outcome from rows, message boxes and files. The
 * set list, game manager, cache, players and desktop opener are shared by the whole process, so
 * TearDown puts them back. Windows that close after their handler leave the root only at its next
 * Update. A second fixture adds players and a simulated restart, to check that records follow a
 * set and not its index.
 */
#include "editor/SelectLevelSetWindow.h"

#include <climits>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "../ui/TestFont.h"
#include "core/Application.h"
#include "core/ChannelDataFile.h"
#include "core/FileOpen.h"
#include "core/FileUtils.h"
#include "core/ObjectFileNames.h"
#include "editor/LevelEditorVocabulary.h"
#include "game/LevelSet.h"
#include "game/LevelSetCache.h"
#include "game/LevelSetContent.h"
#include "game/LevelStyleSheet.h"
#include "game/elements/GameStateStatements.h"
#include "game/manager/GameManager.h"
#include "player/LevelInProgress.h"
#include "player/LevelSetInfoCache.h"
#include "player/PlayerProfileSet.h"
#include "player/PlayerRecords.h"
#include "port/MessageBox.h"
#include "port/Process.h"
#include "port/SaveFile.h"
#include "port/Window.h"
#include "support/TestSupport.h"
#include "ui/Button.h"
#include "ui/Header.h"
#include "ui/ListBox.h"
#include "ui/TextEdit.h"

namespace {

// The name stored in the set is independent of the file's name. "Levels/Mine.VarnelOrv" holds "My
// Own": rows show the stored name, while the list and the delete question use the file's. Levels
// are named by position, such as "Alpha 0" to "Alpha 2".
void WriteSet(const std::string& path, const char* name, int levels, int sortRank, bool userMade) {
  CPropTazelLevelSet* set = userMade ? new CPropTazelLevelSetUserMade() : new CPropTazelLevelSet();
  set->SetName(DString(name));
  set->SetSortRank(sortRank);
  for (int i = 0; i < levels; ++i) {
    auto* level = new CPropTazelLevelStyleSheet();
    level->m_Name.Format("%s %d", name, i);
    set->InsertLevel(static_cast<uint32_t>(i), level);
  }
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  EXPECT_TRUE(set->SaveToFile(DString(path.c_str()), kOpenUnchangedName)) << path;
  delete set;
}

std::vector<std::string> g_Opened;
// Notes the address and claims success, so that a test opens no browser.
bool RecordOpen(const char* path) {
  g_Opened.emplace_back(path);
  return true;
}
bool FailOpen(const char* path) {
  g_Opened.emplace_back(path);
  return false;
}

// Answers that the archives hold exactly one file.
class OneNameArchives : public CArchiveProvider {
 public:
  // Puts itself in as the archive provider for as long as it lives and hands the place back when
  // destroyed, so it has to be a local of the test that needs it.
  explicit OneNameArchives(const char* name) : m_Name(name), m_pPrevious(SetArchiveProvider(this)) {}
  ~OneNameArchives() override { SetArchiveProvider(m_pPrevious); }
  CFileStream* OpenInArchives(const char*, uint32_t) override { return nullptr; }
  CFileStream* OpenArchiveWriter(const char*, const char*) override { return nullptr; }
  // A part of the name is enough, so "Story" also answers for
  // "Resources/LevelSets/Story.VarnelOrv". Only this membership answer is simulated; opening a
  // file in the archives gives nothing.
  bool ContainsName(const char* name, uint32_t) override {
    return std::string(name).find(m_Name) != std::string::npos;
  }
  bool IsWritableInArchives(const char*, bool&) override { return false; }
  void CloseAll() override {}

 private:
  const char* m_Name;
  CArchiveProvider* m_pPrevious;
};

class LevelSetSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    CJWindow::SetDefaultFont(&m_Font);
    m_Root.SetRectXYWH(0, 0, 800, 600);
    m_Root.SetActive(true);
    SetLevelSetWindowRootForTest(&m_Root);
    // A cache left from another test would describe the sets of a folder that is gone.
    CLevelSetInfoCache::DiscardInstanceForTest();
    g_Opened.clear();
    m_PreviousOpener = port::SetDesktopOpener(&RecordOpen);
    // The list's first entry, which no row shows.
    WriteSet("Resources/LevelSets/!None.VarnelOrv", "!None", 0, 0, false);
    WriteSet("Resources/LevelSets/Alpha.VarnelOrv", "Alpha", 3, 0, false);
    WriteSet("Resources/LevelSets/Story.VarnelOrv", "Story", 5, 1, false);
    WriteSet("Resources/LevelSets/Template.VarnelOrv", "Template", 1, 9, false);
    // The one user-made set, and the one outside Resources. Its rank of 5 places it between Story
    // with 1 and Template with 9.
    WriteSet("Levels/Mine.VarnelOrv", "My Own", 2, 5, true);
  }
  // Windows go first, while the font, root and list they use are still in place. The list is then
  // pointed at a folder without sets, so that no item of this test's folder stays behind.
  void TearDown() override {
    while (m_Root.GetFirstChild()) m_Root.GetFirstChild()->Close();
    port::SetDesktopOpener(m_PreviousOpener);
    SetLevelSetWindowRootForTest(nullptr);
    CLevelSetInfoCache::DiscardInstanceForTest();
    CPropTazelLevelSetInfoCache::DestroyInstance();
    GetLevelSetList().SetSource(nullptr, "Resources/NoLevelSets", 0);
    GetLevelSetList().GetCount();
    GetGameManager().m_LevelSetIndex = 0;
    CJWindow::SetDefaultFont(nullptr);
  }
  // As the game starts it: registered, so that saves find the sets' files.
  CTazelLevelSetList& StartList() {
    GetLevelSetList().SetSource("VarnelOrv", "Resources/LevelSets", 0);
    // The result is not used; the call is made for its effect on the list after the new source is
    // set.
    GetLevelSetList().GetCount();
    return GetLevelSetList();
  }
  // Starts the list over on each call, so a set index taken before may not hold afterwards.
  // LevelSetsOverRestarts::Window opens without that.
  CSelectLevelSetWindow* Open(bool editorMode) {
    StartList();
    auto* window = new CSelectLevelSetWindow(nullptr, editorMode);
    m_Root.AddToTopLevel(window, 6);
    return window;
  }
  // A row reads name, level count and won levels with tabs between them, as in "Story\t5\t2".
  std::vector<std::string> RowTexts(CSelectLevelSetWindow* window) {
    std::vector<std::string> out;
    CJListBox* box = window->GetListBox();
    for (int32_t r = 0; r < box->GetRowCount(); ++r) {
      DString text;
      box->GetRowText(text, r);
      out.emplace_back(text.GetText());
    }
    return out;
  }
  // Looks at the front child alone, so it gives null as soon as another kind of window lies over
  // the box.
  CJMessageBox* Box() { return dynamic_cast<CJMessageBox*>(m_Root.GetFirstChild()); }
  std::string BoxTitle() { return Box() ? Box()->GetTitleText() : ""; }
  std::string BoxText() {
    if (!Box()) return "";
    for (CJWindow* w = Box()->GetFirstChild(); w; w = w->GetNextSibling()) {
      if (!dynamic_cast<CJStaticText*>(w)) continue;
      std::string text = w->GetTitleText();
      // Line breaks in the box become spaces, so the expected texts do not depend on where the
      // message is broken.
      for (char& c : text) c = c == '\n' ? ' ' : c;
      return text;
    }
    return "";
  }
  void CloseBoxes() {
    while (Box()) Box()->Close();
  }
  // Compares pointers and never follows the one it is given, so it may be asked about a window
  // that has already been destroyed.
  bool IsOpen(CJWindow* window) {
    for (CJWindow* w = m_Root.GetFirstChild(); w; w = w->GetNextSibling())
      if (w == window) return true;
    return false;
  }
  // Searches all children, because an error box may lie in front of the dialog.
  CNewLevelSetDialog* NewDialog() {
    for (CJWindow* w = m_Root.GetFirstChild(); w; w = w->GetNextSibling())
      if (auto* d = dynamic_cast<CNewLevelSetDialog*>(w)) return d;
    return nullptr;
  }
  // The tab belongs to the prefix compared, so "Story" does not match a row named "Story Two". The
  // result is -1 when no row has the name, which the tests check with EXPECT_LT.
  int32_t RowOfName(CSelectLevelSetWindow* window, const char* name) {
    std::vector<std::string> rows = RowTexts(window);
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].rfind(std::string(name) + "\t", 0) == 0) return static_cast<int32_t>(i);
    return -1;
  }

  testsupport::TempDataFolder m_Folder;
  CTestFont m_Font;
  CJWindow m_Root{nullptr};
  port::DesktopOpener m_PreviousOpener = nullptr;
};

TEST_F(LevelSetSelection, RowsLeaveOutTheFirstEntrySortByRankAndNewIsOnlyInEditorMode) {
  CSelectLevelSetWindow* player = Open(false);
  CTazelLevelSetList& list = GetLevelSetList();
  // Five files make five list items but four rows, since item 0 is never shown.
  ASSERT_EQ(list.GetCount(), 5);
  const DString first(GetFileNamePart(list.GetItemNameText(0)));
  std::vector<std::string> rows = RowTexts(player);
  ASSERT_EQ(rows.size(), 4u);
  for (const std::string& row : rows) EXPECT_EQ(row.find(first.GetText()), std::string::npos) << row;
  EXPECT_EQ(player->GetNewButton(), nullptr);
  EXPECT_EQ(player->FindChildByTitle("New"), nullptr);
  CJHeader* header = player->GetHeader();
  ASSERT_EQ(header->GetColumnCount(), 3);
  EXPECT_EQ(header->GetColumnTitle(0), "Name");
  EXPECT_EQ(header->GetColumnWidth(0), 260);
  EXPECT_EQ(header->GetColumnTitle(1), "Levels");
  EXPECT_EQ(header->GetColumnWidth(1), 90);
  EXPECT_EQ(header->GetColumnTitle(2), "Completed");
  EXPECT_EQ(header->GetColumnWidth(2), 120);
  player->Close();

  CSelectLevelSetWindow* editor = Open(true);
  ASSERT_NE(editor->GetNewButton(), nullptr);
  EXPECT_EQ(editor->GetNewButton()->GetToolTip(), "Create your own set of levels");
}

TEST_F(LevelSetSelection, RowsShowNameLevelsAndTheCurrentPlayersWonLevels) {
  CPlayerProfileSet players;
  players.AddPlayer(DString("Ann"));
  players.SetCurrentPlayer(0);
  // The players live on this test's stack, so the instance pointer is cleared again before the
  // end.
  CPlayerProfileSet::SetInstanceForTest(&players);
  CTazelLevelSetList& list = StartList();
  const int32_t story = list.Find("Story");
  players.GetCurrentProfile()->CreateLevelStats(story, 0)->m_Successes = 2;
  players.GetCurrentProfile()->CreateLevelStats(story, 3)->m_Successes = 1;
  // Three levels have a record, but the last one has no wins. The column must read 2: neither the
  // 3 records nor the 3 wins (2 + 1 + 0) added up.
  players.GetCurrentProfile()->CreateLevelStats(story, 4)->m_Successes = 0;
  CSelectLevelSetWindow* window = Open(false);
  EXPECT_GE(RowOfName(window, "Story"), 0);
  EXPECT_EQ(RowTexts(window)[size_t(RowOfName(window, "Story"))], "Story\t5\t2");
  // Filling the window must look records up without creating them. A creating lookup would raise
  // this count, since Story has five levels and only three records.
  const uint32_t records = players.GetCurrentProfile()->m_LevelStats.m_Count;
  window->Fill();
  EXPECT_EQ(players.GetCurrentProfile()->m_LevelStats.m_Count, records) << "listing makes no records";
  CPlayerProfileSet::SetInstanceForTest(nullptr);
  // Without players the window still lists the sets, with 0 won levels.
  window->Fill();
  EXPECT_EQ(RowTexts(window)[size_t(RowOfName(window, "Story"))], "Story\t5\t0");
}

TEST_F(LevelSetSelection, EditorModeLeavesOutSetsInsideArchives) {
  // It stays in place for both windows, so the mode alone decides whether Story is listed.
  OneNameArchives archives("Story");
  CSelectLevelSetWindow* editor = Open(true);
  EXPECT_LT(RowOfName(editor, "Story"), 0);
  editor->Close();
  CSelectLevelSetWindow* player = Open(false);
  EXPECT_GE(RowOfName(player, "Story"), 0);
}

TEST_F(LevelSetSelection, EqualRanksGoByTheSortedTextAndExtremeRanksDoNotOverflow) {
  WriteSet("Resources/LevelSets/Zed.VarnelOrv", "zed", 1, 1, false);
  // Comparing ranks by subtraction would overflow here: INT_MIN minus any positive rank does not
  // fit in an int.
  WriteSet("Resources/LevelSets/Low.VarnelOrv", "Lowest", 1, INT_MIN, false);
  WriteSet("Resources/LevelSets/High.VarnelOrv", "Highest", 1, INT_MAX, false);
  CSelectLevelSetWindow* window = Open(false);
  std::vector<std::string> names;
  for (const std::string& row : RowTexts(window)) names.push_back(row.substr(0, row.find('\t')));
  // The ranks in this order are INT_MIN, 0, 1, 1, 5, 9 and INT_MAX. Story and zed share rank 1 and
  // are placed by their text.
  const std::vector<std::string> expected = {"Lowest", "Alpha",    "Story",  "zed",
                                             "My Own", "Template", "Highest"};
  EXPECT_EQ(names, expected);
}

TEST_F(LevelSetSelection, SelectSetsTheManagersIndexAndClosesAfterItsHandler) {
  CSelectLevelSetWindow* window = Open(false);
  const int32_t story = GetLevelSetList().Find("Story");
  EXPECT_TRUE(window->GetListBox()->SelectRow(RowOfName(window, "Story"), true));
  window->GetSelectButton()->Press();
  EXPECT_EQ(GetGameManager().GetLevelSetIndex(), story);
  EXPECT_TRUE(IsOpen(window)) << "closes after the handler";
  // The Select handler has only asked for the close. Destroying the window inside its own button's
  // handler would pull it from under the running code, so the root does it in Update.
  m_Root.Update(0.0f);
  for (CJWindow* w = m_Root.GetFirstChild(); w; w = w->GetNextSibling()) EXPECT_NE(w, window);

  CSelectLevelSetWindow* again = Open(false);
  EXPECT_EQ(again->GetSelectedLevelSetIndex(), story) << "opens on the current set";
  again->OnKeyDown(27);
  m_Root.Update(0.0f);
  EXPECT_FALSE(IsOpen(again)) << "Escape presses Cancel";
}

// One window serves all the cases in order, so sets made by earlier cases stay in the list. The
// name check ignores case and a typed extension, and covers the shipped sets as well: "MINE",
// "mine.varnelorv" and "story" are all refused. For "Ending.VarnelOrv" the extension is not
// doubled in the file's name, but the set's own name stays as typed.
TEST_F(LevelSetSelection, NewSetNamesAreTrimmedCheckedAndNeverReplaceAFile) {
  struct Case {
    const char* typed;
    const char* error;       // the box text, or null when the set is made
    const char* registered;  // the list item made
    const char* setName;
  };
  const char* exists = "Can not create file.  File with same name already exists.";
  const char* bad =
      "A level set name can not begin with \".\" or \"-\" or contain / \\ : ; * ? \" > < | or control "
      "characters.";
  const Case cases[] = {
      {"  Fresh  ", nullptr, "./Levels/Fresh", "Fresh"},
      {"Ending.VarnelOrv", nullptr, "./Levels/Ending", "Ending.VarnelOrv"},
      {"MINE", exists, nullptr, nullptr},
      {"mine.varnelorv", exists, nullptr, nullptr},
      {"story", exists, nullptr, nullptr},
      {"   ", "You must specify a file name.", nullptr, nullptr},
      {".", bad, nullptr, nullptr},
      {"..", bad, nullptr, nullptr},
      {".hidden", bad, nullptr, nullptr},
      {"-rf", bad, nullptr, nullptr},
      {"a/b", bad, nullptr, nullptr},
      {"a\\b", bad, nullptr, nullptr},
      {"a:b", bad, nullptr, nullptr},
      {"a;b", bad, nullptr, nullptr},
      {"a*b", bad, nullptr, nullptr},
      {"a?b", bad, nullptr, nullptr},
      {"a\"b", bad, nullptr, nullptr},
      {"a>b", bad, nullptr, nullptr},
      {"a<b", bad, nullptr, nullptr},
      {"a|b", bad, nullptr, nullptr},
      {"a\tb", bad, nullptr, nullptr},
  };
  CSelectLevelSetWindow* window = Open(true);
  for (const Case& c : cases) {
    window->GetNewButton()->Press();
    CNewLevelSetDialog* dialog = NewDialog();
    ASSERT_NE(dialog, nullptr) << c.typed;
    EXPECT_EQ(std::string(dialog->GetTitleText()), "New Level Set");
    // Pasted text skips the typing filter.
    dialog->GetNameField()->SetTitle(DString(c.typed));
    // A refused name must not leave an item in the list, so the count is compared after the press.
    const int32_t before = GetLevelSetList().GetCount();
    dialog->GetSaveButton()->Press();
    if (c.error) {
      EXPECT_EQ(BoxTitle(), "Error") << c.typed;
      EXPECT_EQ(BoxText(), c.error) << c.typed;
      EXPECT_EQ(GetLevelSetList().GetCount(), before) << c.typed;
      CloseBoxes();
      EXPECT_EQ(NewDialog(), dialog) << "stays open: " << c.typed;
      // The text stays exactly as typed, so the player can correct it.
      EXPECT_EQ(std::string(dialog->GetNameField()->GetTitleText()), c.typed);
      dialog->Close();
      continue;
    }
    ASSERT_EQ(Box(), nullptr) << c.typed << ": " << BoxText();
    const int32_t made = GetLevelSetList().Find(c.registered);
    ASSERT_GE(made, 0) << c.typed;
    EXPECT_STREQ(GetLevelSetList().GetItemNameText(made), c.registered);
    EXPECT_EQ(GetLevelSetList().GetAt(made)->GetName(), c.setName);
    EXPECT_TRUE(GetLevelSetList().GetAt(made)->IsKindOf(CPropTazelLevelSetUserMade::SGetClassInfo()));
    // Skips the leading "./": "./Levels/Fresh" becomes "Levels/Fresh.VarnelOrv".
    std::string file = std::string(c.registered + 2) + ".VarnelOrv";
    EXPECT_TRUE(m_Folder.Exists(file)) << file;
    EXPECT_GE(RowOfName(window, c.setName), 0) << "refilled: " << c.typed;
    m_Root.Update(0.0f);
    EXPECT_EQ(NewDialog(), nullptr) << c.typed;
  }
  // Two cases aimed at this file's name. It still holds the set written in SetUp.
  const std::string mine = m_Folder.Read("Levels/Mine.VarnelOrv");
  EXPECT_NE(mine.find("My Own"), std::string::npos) << "never replaced";
}

TEST_F(LevelSetSelection, NoneOfTheTenRefusedCharactersCanBeTyped) {
  CSelectLevelSetWindow* window = Open(true);
  window->GetNewButton()->Press();
  CNewLevelSetDialog* dialog = NewDialog();
  ASSERT_NE(dialog, nullptr);
  CJTextEdit* field = dialog->GetNameField();
  // The dot and the minus are not among the ten: they are refused only at the start of a name,
  // which a filter on single keys cannot judge.
  for (char c : std::string("/\\:;*?\"><|")) field->OnKeyDown(c);
  EXPECT_STREQ(field->GetTitleText(), "");
  // An ordinary letter shows that the field takes keys at all, so the empty text above comes from
  // the filter.
  field->OnKeyDown('a');
  EXPECT_STREQ(field->GetTitleText(), "a");
}

// Fails in the manner of the C library's rename, which returns -1.
int FailingRename(const char*, const char*) { return -1; }

TEST_F(LevelSetSelection, AFailedSaveReportsTheFileKeepsTheDialogAndFreesTheName) {
  CSelectLevelSetWindow* window = Open(true);
  // Starts from the real calls and replaces only Rename, so every other call of the save does its
  // real work.
  port::SaveSystemCalls failing = port::RealSaveSystemCalls();
  failing.Rename = &FailingRename;
  const port::SaveSystemCalls previous = port::SetSaveSystemCallsForTest(&failing);
  window->GetNewButton()->Press();
  CNewLevelSetDialog* dialog = NewDialog();
  dialog->GetNameField()->SetTitle(DString("Locked"));
  dialog->GetSaveButton()->Press();
  // Put back before the checks, since a failed assertion would leave the failing calls in place
  // for later tests, and the second save below needs the real ones.
  port::SetSaveSystemCallsForTest(&previous);
  EXPECT_FALSE(m_Folder.Exists("Levels/Locked.VarnelOrv"));
  EXPECT_EQ(BoxTitle(), "Error");
  EXPECT_NE(BoxText().find("Locked.VarnelOrv"), std::string::npos) << BoxText();
  CloseBoxes();
  EXPECT_EQ(NewDialog(), dialog);
  EXPECT_LT(RowOfName(window, "Locked"), 0);
  // The same name again. Had the failed attempt left its item in the list, this press would report
  // that the file already exists.
  dialog->GetSaveButton()->Press();
  EXPECT_EQ(Box(), nullptr) << BoxText();
  EXPECT_TRUE(m_Folder.Exists("Levels/Locked.VarnelOrv"));
  EXPECT_GE(RowOfName(window, "Locked"), 0);
}

TEST_F(LevelSetSelection, DeleteAsksNamingTheFileAndOnlyItsDeleteButtonRemovesTheSet) {
  CSelectLevelSetWindow* window = Open(true);
  ASSERT_TRUE(window->GetListBox()->SelectRow(RowOfName(window, "My Own"), true));
  // Enter and Escape, 13 and 27, must both mean Cancel. The box's OK button carries that title, so
  // a hasty Enter deletes nothing.
  for (int32_t key : {13, 27}) {
    window->GetDeleteButton()->Press();
    EXPECT_EQ(BoxTitle(), "Delete Confirmation");
    // The question names the file, "Mine", and not the title "My Own" that the row shows.
    EXPECT_EQ(
        BoxText(),
        "Are you sure you want to permanently delete the \"Mine\" level set?  There is no way to undo this "
        "operation. All the levels in Mine will be erased.");
    ASSERT_NE(Box()->GetOkButton(), nullptr);
    EXPECT_STREQ(Box()->GetOkButton()->GetTitleText(), "Cancel");
    Box()->OnKeyDown(key);
    m_Root.Update(0.0f);
    EXPECT_EQ(Box(), nullptr) << key;
    EXPECT_TRUE(m_Folder.Exists("Levels/Mine.VarnelOrv")) << key;
  }
  window->GetDeleteButton()->Press();
  // The deleting button is found by its title, because GetOkButton gives Cancel here.
  auto* confirm = dynamic_cast<CJButton*>(Box()->FindChildByTitle("Delete"));
  ASSERT_NE(confirm, nullptr);
  confirm->Press();
  m_Root.Update(0.0f);
  EXPECT_FALSE(m_Folder.Exists("Levels/Mine.VarnelOrv"));
  EXPECT_LT(RowOfName(window, "My Own"), 0) << "gone at once";
  window->Close();

  // The next run finds no file.
  CLevelSetInfoCache::SaveAndDestroyInstance();
  // Open starts the list over, and the cache was written and destroyed just before, so a row for
  // the deleted set could only come from what is on disk.
  CSelectLevelSetWindow* next = Open(true);
  EXPECT_LT(RowOfName(next, "My Own"), 0);
}

TEST_F(LevelSetSelection, AShippedSetCannotBeDeleted) {
  CSelectLevelSetWindow* window = Open(true);
  ASSERT_TRUE(window->GetListBox()->SelectRow(RowOfName(window, "Story"), true));
  window->GetDeleteButton()->Press();
  EXPECT_EQ(BoxTitle(), "Delete");
  EXPECT_EQ(BoxText(), "The Story level set cannot be deleted.");
  CloseBoxes();
  // Called directly, without the button. The shipped file must survive this way in too.
  window->DeleteSelected();
  EXPECT_TRUE(m_Folder.Exists("Resources/LevelSets/Story.VarnelOrv"));
}

TEST(LevelSetDownloadAddress, OnlyAbsoluteWebAddressesWithAHostAndNoBlankOrControlCharacter) {
  struct Case {
    const char* address;
    bool accepted;
  };
  const Case cases[] = {
      {"https://example.org/levels/", true},
      {"http://example.org", true},
      {"HTTPS://Example.org/a?b=c", true},
      {"file:///etc/passwd", false},
      {"javascript:x", false},
      {"ftp://h/", false},
      {" https://h", false},
      {"https://h/a\x01b", false},
      {"https://h/a b", false},
      {"https://h/\x7f", false},
      {"https://", false},
      {"https:///path", false},
      {"https://:80/", false},
      {"-https://h", false},
      {"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsAcceptableDownloadAddress(DString(c.address)), c.accepted) << c.address;
}

TEST_F(LevelSetSelection, DownloadOpensOnlyWebAddressesAndThenClosesTheMainWindow) {
  struct Case {
    const char* address;
    bool opens;
  };
  // The literal with \x01 is in two parts because b is a hex digit: written together, "\x01b"
  // would be the single character 0x1b.
  const Case cases[] = {
      {"https://example.org/levels/", true},
      {"file:///etc/passwd", false},
      {"javascript:x", false},
      {"ftp://h/", false},
      {"https://h/a\x01"
       "b",
       false},
      {"", false},
  };
  // A close message left from an earlier test would be counted below.
  port::ClearMessageQueue();
  void* previousWindow = MainWindowHandle();
  // Only its address matters: it serves as a window handle that is not null.
  static int s_Window;
  SetMainWindowHandle(&s_Window);
  for (const Case& c : cases) {
    g_Opened.clear();
    // Written before the window is opened, so that the window finds this case's address.
    m_Folder.Write("ChannelData.dat", std::string("[Channel]\nAdditional Levels URL=") + c.address + "\n");
    CSelectLevelSetWindow* window = Open(false);
    EXPECT_STREQ(window->GetDownloadAddress().GetText(), c.address);
    window->GetDownloadButton()->Press();
    // Counts the WM_CLOSE messages while emptying the queue. The game asks its main window to
    // close only once the address has been handed over.
    int closes = 0;
    port::MSG m;
    while (port::PeekWindowMessage(&m)) closes += m.message == port::WM_CLOSE;
    if (c.opens) {
      ASSERT_EQ(g_Opened.size(), 1u) << c.address;
      EXPECT_EQ(g_Opened[0], c.address);
      EXPECT_EQ(closes, 1) << c.address;
      EXPECT_EQ(Box(), nullptr) << c.address;
    } else {
      EXPECT_TRUE(g_Opened.empty()) << c.address;
      EXPECT_EQ(closes, 0) << c.address;
      EXPECT_EQ(BoxTitle(), "Download") << c.address;
      EXPECT_EQ(BoxText(), "Visit the game's web site to download additional level sets.") << c.address;
    }
    CloseBoxes();
    window->Close();
  }
  // An opener that fails is reported and the game stays.
  port::SetDesktopOpener(&FailOpen);
  // The address is acceptable here, so the opener's failure alone keeps the game running. The box
  // then shows the address for the player to use by hand.
  m_Folder.Write("ChannelData.dat", "[Channel]\nAdditional Levels URL=https://example.org/levels/\n");
  CSelectLevelSetWindow* window = Open(false);
  window->GetDownloadButton()->Press();
  port::MSG m;
  int closes = 0;
  while (port::PeekWindowMessage(&m)) closes += m.message == port::WM_CLOSE;
  EXPECT_EQ(closes, 0);
  EXPECT_NE(BoxText().find("https://example.org/levels/"), std::string::npos) << BoxText();
  SetMainWindowHandle(previousWindow);
}

TEST_F(LevelSetSelection, DownloadReachesTheRealXdgOpenAsOneArgument) {
  ASSERT_EQ(system("command -v xdg-open >/dev/null"), 0) << "xdg-open (xdg-utils) is missing";
  // Null takes out the recording opener set in SetUp, so the press starts the real program.
  port::SetDesktopOpener(nullptr);
  const std::string record = m_Folder.File("opened.txt");
  // The script writes the number of its arguments and the first one. It writes to a ".part" file
  // and renames that when complete, so the waiting loop never reads half a line.
  m_Folder.Write("browser.sh", "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" > \"" + record +
                                   ".part\" && mv \"" + record + ".part\" \"" + record + "\"\n");
  chmod(m_Folder.File("browser.sh").c_str(), 0755);
  // xdg-open picks a desktop's own opener from such variables. With them cleared it falls back to
  // the program named in BROWSER.
  const char* names[] = {
      "BROWSER",         "DISPLAY",          "WAYLAND_DISPLAY",         "XDG_CURRENT_DESKTOP",
      "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"};
  // Holds only the variables that were set, so the others stay unset when these are put back.
  std::vector<std::pair<std::string, std::string>> saved;
  for (const char* name : names) {
    if (const char* v = getenv(name)) saved.emplace_back(name, v);
    unsetenv(name);
  }
  setenv("BROWSER", m_Folder.File("browser.sh").c_str(), 1);
  // An unquoted "&" would end the command in a shell. The expected "1|" followed by the whole
  // address shows that it arrived as one argument.
  m_Folder.Write("ChannelData.dat", "[Channel]\nAdditional Levels URL=https://example.org/levels/?a=1&b=2\n");
  CSelectLevelSetWindow* window = Open(false);
  window->GetDownloadButton()->Press();
  bool found = false;
  // The browser script runs in another process. The wait is at most 200 times 50 milliseconds, ten
  // seconds, and ends as soon as the file appears.
  for (int i = 0; i < 200 && !found; ++i) {
    found = m_Folder.Exists("opened.txt");
    if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  unsetenv("BROWSER");
  // The environment is restored before the assertion, which would leave the test early on a
  // failure.
  for (auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
  ASSERT_TRUE(found);
  EXPECT_EQ(m_Folder.Read("opened.txt"), "1|https://example.org/levels/?a=1&b=2\n");
}

TEST_F(LevelSetSelection, TheCacheKeepsFirstMetOrderIsWrittenAtExitAndSavesLoadsAfterARestart) {
  CSelectLevelSetWindow* window = Open(false);
  CLevelSetInfoCache* cache = CLevelSetInfoCache::GetInstance();
  ASSERT_EQ(cache->GetCount(), 4u);
  CTazelLevelSetList& list = GetLevelSetList();
  // Item 0 of the list has no summary, so summary i belongs to item i + 1. The order is the
  // list's, not the order by rank in which the rows are shown.
  for (uint32_t i = 0; i < 4; ++i)
    EXPECT_EQ(cache->GetItem(i)->m_FileName, DString(GetFileNamePart(list.GetItemNameText(int32_t(i) + 1))))
        << i;
  window->Close();
  EXPECT_FALSE(m_Folder.Exists("Levelsets.dat")) << "written only at exit";
  chmod("Levelsets.dat", 0444);
  EXPECT_TRUE(CLevelSetInfoCache::SaveAndDestroyInstance());
  const std::string text = m_Folder.Read("Levelsets.dat");
  EXPECT_NE(text.find("Level Sets"), std::string::npos);
  EXPECT_NE(text.find("Total Levels In Set"), std::string::npos);

  // A restart: a fresh list, nothing loaded; the rows come from the file.
  chmod("Levelsets.dat", 0444);
  StartList();
  CSelectLevelSetWindow* again = Open(false);
  // No set file has been loaded, so the 5 levels shown for Story can only come from the saved
  // summaries.
  EXPECT_EQ(GetLevelSetList().GetLoadedCount(), 0u);
  EXPECT_EQ(RowTexts(again)[size_t(RowOfName(again, "Story"))], "Story\t5\t0");
  EXPECT_TRUE(CLevelSetInfoCache::SaveAndDestroyInstance()) << "a read-only file is made writable";

  // A damaged file gives an empty cache that refills.
  m_Folder.Write("Levelsets.dat", "{{{ not an object \x01\x02");
  StartList();
  CSelectLevelSetWindow* third = Open(false);
  EXPECT_EQ(RowTexts(third).size(), 4u);
  // The unreadable text adds nothing: the four summaries are gathered again from the sets.
  EXPECT_EQ(CLevelSetInfoCache::GetInstance()->GetCount(), 4u);
}

TEST_F(LevelSetSelection, ANameTheListNoLongerFindsKeepsAnEmptySummary) {
  StartList();
  CLevelSetInfoCacheItem* item = CLevelSetInfoCache::GetInstance()->FindOrAdd(DString("Vanished"));
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->m_DisplayName.IsEmpty());
  EXPECT_EQ(item->m_TotalLevelsInSet, 0u);
  // Names are compared without regard to case, and a set that cannot be found still gets only one
  // summary.
  EXPECT_EQ(CLevelSetInfoCache::GetInstance()->FindOrAdd(DString("vanished")), item);
  // An index past the end gives null.
  EXPECT_EQ(CLevelSetInfoCache::GetInstance()->Refresh(99), nullptr);
}

TEST_F(LevelSetSelection, TheStatementOpensAWindowInItsModeAndDoesNotFinish) {
  StartList();
  // Both modes are set by hand, as a new statement starts in editor mode.
  for (uint8_t mode : {uint8_t(0), uint8_t(1)}) {
    CStatementOpenSelectLevelSetWindow statement;
    EXPECT_EQ(statement.m_bEditorMode, 1);
    statement.m_bEditorMode = mode;
    ScriptExecutionContext context;
    statement.Execute(context);
    auto* window = dynamic_cast<CSelectLevelSetWindow*>(m_Root.GetFirstChild());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->IsEditorMode(), mode != 0);
    // Opening the window does not complete the statement, so whoever runs it must not wait for it
    // to be done before going on.
    EXPECT_FALSE(statement.IsDone());
    window->Close();
  }
}

// What the players keep of a set goes with the set, not with its place in the list: a set made
// in a run is added at the list's end, and the next start sorts it among the others.
class LevelSetsOverRestarts : public LevelSetSelection {
 protected:
  // The list comes before the players, because "Player.dat" names sets that are looked up in it.
  // Ada is added here and not in StartPlayers, so after a restart she can only come from the file.
  void SetUp() override {
    LevelSetSelection::SetUp();
    CLevelInProgress::SetInstanceForTest(&m_Level);
    StartList();
    StartPlayers();
    m_pPlayers->AddPlayer(DString("Ada"));
  }
  void TearDown() override {
    CPlayerProfileSet::SetInstanceForTest(nullptr);
    // Destroying the players writes their file, so it happens before the base fixture takes the
    // list away.
    m_pPlayers.reset();
    CLevelInProgress::SetInstanceForTest(nullptr);
    LevelSetSelection::TearDown();
  }
  void StartPlayers() {
    m_pPlayers = std::make_unique<CPlayerProfileSet>();
    CPlayerProfileSet::SetInstanceForTest(m_pPlayers.get());
    m_pPlayers->LoadPlayerFile();
  }
  // As the program ends and starts again: the player data saved at exit, the sets found
  // afresh, "Player.dat" read and the manager following the current player.
  void Restart() {
    while (m_Root.GetFirstChild()) m_Root.GetFirstChild()->Close();
    // This writes "Player.dat" and has to come before StartList: the set indexes in the records
    // have meaning only in the old list, where they are turned into names.
    m_pPlayers.reset();
    CLevelSetInfoCache::SaveAndDestroyInstance();
    StartList();
    StartPlayers();
    GetGameManager().LoadSettings();
  }
  CPlayerProfile* Ada() { return m_pPlayers->GetCurrentProfile(); }
  // The window opened on the list as it stands in this run.
  CSelectLevelSetWindow* Window() {
    auto* window = new CSelectLevelSetWindow(nullptr, true);
    m_Root.AddToTopLevel(window, 6);
    return window;
  }
  // Update also removes a dialog or box that is still waiting to close after its handler.
  void Done(CSelectLevelSetWindow* window) {
    if (IsOpen(window)) window->Close();
    m_Root.Update(0.0f);
  }
  // A failed ASSERT leaves only this helper, not the test that called it, so the checks after a
  // Pick still run.
  void Pick(const char* name) {
    CSelectLevelSetWindow* window = Window();
    ASSERT_TRUE(window->GetListBox()->SelectRow(RowOfName(window, name), true)) << name;
    window->GetSelectButton()->Press();
    Done(window);
  }
  // "New", the name typed and saved.
  void MakeSet(const char* name) {
    CSelectLevelSetWindow* window = Window();
    window->GetNewButton()->Press();
    CNewLevelSetDialog* dialog = NewDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->GetNameField()->SetTitle(DString(name));
    dialog->GetSaveButton()->Press();
    EXPECT_EQ(Box(), nullptr) << BoxText();
    Done(window);
  }
  // "Delete" and the box's "Delete".
  void DeleteSet(const char* name) {
    CSelectLevelSetWindow* window = Window();
    ASSERT_TRUE(window->GetListBox()->SelectRow(RowOfName(window, name), true)) << name;
    window->GetDeleteButton()->Press();
    // With no box open this gives null and the assertion below fails, instead of a null box being
    // used.
    auto* confirm = Box() ? dynamic_cast<CJButton*>(Box()->FindChildByTitle("Delete")) : nullptr;
    ASSERT_NE(confirm, nullptr);
    confirm->Press();
    Done(window);
  }
  // The current set's first level won, as the board records a win.
  void WinFirstLevel() {
    GetCurrentLevelSet()->SetCurrentLevelIndex(0);
    // One m_Level serves the whole test, so what an earlier attempt left in its flags is cleared
    // before the win is recorded.
    m_Level.ClearAttemptFlags();
    m_Level.RecordLevelWon();
  }
  // Looks the set up by name on each call, so the same question can be asked before and after a
  // restart moves it. No record counts as 0 wins, and asking creates none.
  uint32_t Wins(const char* item, uint32_t level = 0) {
    const CPlayerLevelStats* stats = Ada()->FindLevelStats(GetLevelSetList().Find(item), level);
    return stats ? stats->m_Successes : 0;
  }

  CLevelInProgress m_Level;
  std::unique_ptr<CPlayerProfileSet> m_pPlayers;
};

TEST_F(LevelSetsOverRestarts, ANewSetThatSortsFirstIsStillTheChosenOneWithItsWinsAndGame) {
  Pick("Story");
  WinFirstLevel();
  MakeSet("Aardvark");
  Pick("Aardvark");
  CTazelLevelSetList& list = GetLevelSetList();
  const int32_t madeAt = GetGameManager().GetLevelSetIndex();
  ASSERT_STREQ(list.GetItemNameText(madeAt), "./Levels/Aardvark") << "added at the list's end";
  // A level in it, saved as the editor saves, so that its suspended game stays playable.
  CPropTazelLevelSet* made = GetCurrentLevelSet();
  // A null level still counts as one: the row below shows 1 level for the set.
  made->InsertLevel(0, nullptr);
  ASSERT_TRUE(SaveObject(made));
  WinFirstLevel();
  // An arbitrary value that a new game would not show, to recognise the resumed one.
  m_Level.m_LevelStats.m_PiecesEatenByWorm = 7;
  Ada()->SaveSuspendedGame();
  ASSERT_TRUE(Ada()->HasSuspendedGame(true));

  Restart();
  const int32_t sortedAt = list.Find("./Levels/Aardvark");
  ASSERT_GE(sortedAt, 0);
  // Without a change of place the test would prove nothing, since a bare index would then still
  // point to the right set.
  ASSERT_NE(sortedAt, madeAt) << "the next start sorts it before the shipped sets";
  EXPECT_EQ(GetGameManager().GetLevelSetIndex(), sortedAt);
  ASSERT_NE(GetCurrentLevelSet(), nullptr);
  EXPECT_STREQ(GetCurrentLevelSet()->GetName().GetText(), "Aardvark");
  EXPECT_EQ(Wins("./Levels/Aardvark"), 1u);
  EXPECT_EQ(Wins("Story"), 1u);
  EXPECT_EQ(Wins("Template"), 0u);
  CSelectLevelSetWindow* window = Window();
  EXPECT_EQ(window->GetSelectedLevelSetIndex(), sortedAt) << "the window opens on it";
  EXPECT_EQ(RowTexts(window)[size_t(RowOfName(window, "Aardvark"))], "Aardvark\t1\t1");
  Done(window);

  // Resumed, the game goes on in its own set.
  GetGameManager().SetLevelSetIndex(list.Find("Story"));
  ASSERT_TRUE(Ada()->ResumeSuspendedGame(true));
  EXPECT_EQ(GetGameManager().GetLevelSetIndex(), sortedAt);
  EXPECT_EQ(m_Level.m_LevelStats.m_PiecesEatenByWorm, 7u);

  // And at the start after that, with nothing changed in between.
  Restart();
  EXPECT_EQ(GetGameManager().GetLevelSetIndex(), sortedAt);
}

TEST_F(LevelSetsOverRestarts, ADeletedSetTakesItsRecordsAlongAndTheOthersKeepTheirs) {
  Pick("Story");
  WinFirstLevel();
  Pick("My Own");
  WinFirstLevel();
  Ada()->SaveSuspendedGame();
  ASSERT_EQ(Wins("./Levels/Mine"), 1u);
  ASSERT_TRUE(Ada()->HasSuspendedGame(true));
  DeleteSet("My Own");
  ASSERT_FALSE(m_Folder.Exists("Levels/Mine.VarnelOrv"));
  EXPECT_EQ(Wins("./Levels/Mine"), 0u);
  EXPECT_FALSE(Ada()->HasSuspendedGame(true));
  EXPECT_EQ(Wins("Story"), 1u);
  // Read while the players are still alive, so the file has to come from the delete and not from
  // the save at exit.
  const std::string saved = m_Folder.Read("Player.dat");
  EXPECT_EQ(saved.find("Level Set Name=./Levels/Mine"), std::string::npos) << "saved at once:\n" << saved;

  // A set made again under the freed name is a new one, in this run and the next.
  MakeSet("Mine");
  // The row is now "Mine": the new set's own name is the typed one, while the old set in the same
  // file was called "My Own".
  Pick("Mine");
  // Null, not a record with 0 wins: nothing at all may be left for the new set to inherit.
  EXPECT_EQ(Ada()->FindLevelStats(GetGameManager().GetLevelSetIndex(), 0), nullptr);
  Restart();
  EXPECT_STREQ(GetCurrentLevelSet()->GetName().GetText(), "Mine");
  EXPECT_EQ(Wins("./Levels/Mine"), 0u);
  EXPECT_EQ(Wins("Story"), 1u);
}

TEST_F(LevelSetsOverRestarts, AChoiceOfADeletedSetNamesNoOtherSetAtTheNextStart) {
  Pick("My Own");
  DeleteSet("My Own");
  // The new set has the same item name, "./Levels/Mine", as the chosen one had. A choice still
  // kept by name would now select it.
  MakeSet("Mine");
  Restart();
  EXPECT_EQ(GetGameManager().GetLevelSetIndex(), 0) << "where a new player starts";
}

TEST_F(LevelSetsOverRestarts, ASetDeletedUnderTheEditorIsNotWrittenBackBySaves) {
  Pick("My Own");
  const int32_t mine = GetGameManager().GetLevelSetIndex();
  // Unsaved edits are normally written when the set is left. Deleting the current set leaves it
  // too, and that must not bring the file back.
  GetGameManager().m_bUnsavedGlyphEdits = 1;
  DeleteSet("My Own");
  ASSERT_FALSE(m_Folder.Exists("Levels/Mine.VarnelOrv"));
  EXPECT_EQ(GetGameManager().GetLevelSetIndex(), 0) << "where a new player starts";
  EXPECT_EQ(Ada()->GetIntegerVariable("level set"), 0);
  EXPECT_FALSE(GetGameManager().HasUnsavedGlyphEdits());
  ASSERT_FALSE(m_Folder.Exists("Levels/Mine.VarnelOrv")) << "its edits were not saved on the way out";

  // Whatever still names it (another player's choice, a script), no save brings it back.
  struct Path {
    // The lambdas capture nothing, since they are stored as plain function pointers. That is why
    // the message box text goes into a static string.
    const char* what;
    void (*save)();
  };
  const Path paths[] = {
      {"the editor's save", [] { EXPECT_FALSE(GetGameManager().SaveCurrentLevelSet()); }},
      {"the save statement",
       [] {
         static std::string s_Box;
         s_Box.clear();
         port::MessageBoxSink previous =
             port::SetMessageBoxSink([](const char* title, const char* text, uint32_t) {
               s_Box = std::string(title) + ": " + text;
               return 1;
             });
         CStatementSaveCurrentLevelSet statement;
         ScriptExecutionContext context;
         statement.Execute(context);
         port::SetMessageBoxSink(previous);
         EXPECT_EQ(s_Box, "Save Level Set: The level set \"My Own\" was deleted and is not saved.");
       }},
      {"the save at exit", [] { GetGameManager().SaveGlyphEditsAtExit(); }},
      {"the save on leaving the set",
       [] { GetGameManager().SetLevelSetIndex(GetLevelSetList().Find("Story")); }},
  };
  for (const Path& path : paths) {
    // Each path starts from the same state, whatever the one before it cleared. The index is
    // written to the member directly, because SetLevelSetIndex is itself one of the saving paths.
    GetGameManager().m_LevelSetIndex = mine;
    GetGameManager().m_bUnsavedGlyphEdits = 1;
    path.save();
    EXPECT_FALSE(m_Folder.Exists("Levels/Mine.VarnelOrv")) << path.what;
  }
  Restart();
  EXPECT_EQ(GetLevelSetList().Find("./Levels/Mine"), -1);
}

// The window lists a set that this run has not loaded from its summary in "Levelsets.dat".
TEST_F(LevelSetsOverRestarts, TheLevelCountOfASetEditedInARunIsRightAtTheNextStart) {
  // My Own starts with 2 levels, so the rows must show 3 after the first round and 4 after the
  // second. Each round saves through the game manager and leaves the window shut until after the
  // restart.
  Pick("My Own");
  for (int added = 0; added < 2; ++added) {
    // Levels added in the editor and saved, the window not opened again in this run.
    GetCurrentLevelSet()->InsertLevel(0, nullptr);
    ASSERT_TRUE(GetGameManager().SaveCurrentLevelSet());
    Restart();
    // If the set were loaded, the row could take its count from the set and would say nothing
    // about the saved summary.
    ASSERT_FALSE(GetLevelSetList().IsItemLoaded(GetLevelSetList().Find("./Levels/Mine")));
    CSelectLevelSetWindow* window = Window();
    EXPECT_EQ(RowTexts(window)[size_t(RowOfName(window, "My Own"))],
              "My Own\t" + std::to_string(3 + added) + "\t0")
        << "after " << added + 1 << " added";
    Done(window);
  }
}

// These sets hold none of the story sets that the progression looks up: its records of them are
// kept under no set, and must come back under none, not as the first set's.
TEST_F(LevelSetsOverRestarts, RecordsOfAMissingStorySetComeBackUnderNoSet) {
  // The progression remembers the sets it has looked up. They are forgotten before the statement
  // so that they are sought in this list, and after it so that no later test gets them.
  ForgetProgressionLevelSetsForTest();
  Pick("Story");
  GetCurrentLevelSet()->SetCurrentLevelIndex(0);
  CStatementUnlockNextLevel unlock;
  ScriptExecutionContext context;
  unlock.Execute(context);
  ForgetProgressionLevelSetsForTest();
  // The index -1 is what Find gives for a set that is not in the list. All story sets that were
  // not found share it.
  ASSERT_NE(Ada()->FindLevelStats(-1, 0), nullptr) << "the missing sets' records";
  EXPECT_FALSE(Ada()->GetLevelStats(GetLevelSetList().Find("Story"), 1)->IsLocked());
  ASSERT_EQ(Ada()->FindLevelStats(0, 0), nullptr);

  Restart();
  // Story's records alone may come back. A record saved without a set name and read as index 0
  // would show up here.
  for (uint32_t i = 0; i < Ada()->m_LevelStats.m_Count; ++i) {
    const CPlayerLevelStats* stats = Ada()->m_LevelStats.m_pData[i];
    EXPECT_EQ(stats->m_LevelSet, GetLevelSetList().Find("Story"))
        << "record " << i << " of level " << stats->m_LevelWithinSet;
  }
  EXPECT_FALSE(Ada()->GetLevelStats(GetLevelSetList().Find("Story"), 1)->IsLocked());
  EXPECT_EQ(Ada()->FindLevelStats(-1, 0), nullptr);
}

// Files written before the set's name was kept, or by a program that keeps only the index.
TEST_F(LevelSetsOverRestarts, OlderFilesKeepTheirIndexAndRecordsOfSetsThatAreGoneAreDropped) {
  // Destroys Ada's players now, as their save would otherwise replace the file written below.
  m_pPlayers.reset();
  const auto record = [](const char* set, const char* wins) {
    return std::string("\t\t\tLevel Stats=CPlayerLevelStats\r\n\t\t\t{\r\n\t\t\t\tLevel Set Name=") + set +
           "\r\n\t\t\t\tLevel Within Set=0\r\n\t\t\t\tLocked=Unlocked\r\n\t\t\t\tSuccesses=" + wins +
           "\r\n\t\t\t}\r\n";
  };
  const auto variable = [](const std::string& name, int value) {
    return "\t\t\tVariable=CProfileVariable\r\n\t\t\t{\r\n\t\t\t\tName=" + name +
           "\r\n\t\t\t\tValue=" + std::to_string(value) + "\r\n\t\t\t}\r\n";
  };
  // Three records for level 0: Story with 2 wins, a set that is gone with 5, and one without a set
  // name with 3. The differing numbers show which one was read.
  const auto file = [&](const std::string& variables) {
    return "CPlayerProfileSet\r\n{\r\n\tPlayer List=Array\r\n\t{\r\n\t\tPlayer=CPlayerProfile\r\n\t\t{\r\n"
           "\t\t\tName=Ada\r\n\t\t\tLevel Stat List=Array\r\n\t\t\t{\r\n" +
           record("Story", "2") + record("./Levels/Gone", "5") + record("", "3") +
           "\t\t\t}\r\n\t\t\tVariable List=Array\r\n\t\t\t{\r\n" + variables +
           "\t\t\t}\r\n\t\t}\r\n\t}\r\n\tCurrent Player=0\r\n}\r\n";
  };
  const int32_t story = GetLevelSetList().Find("Story");
  const int32_t alpha = GetLevelSetList().Find("Alpha");
  struct Case {
    const char* what;
    std::string variables;
    int32_t chosen;
  };
  // The value kept with a set's name is the index at the time of writing, and the name counts only
  // while that equals "level set". With 2 and 2, Story is chosen wherever it now stands. With
  // Alpha's index against 4, the index has been moved since and wins. When both agree but the set
  // is gone, the choice falls back to 0, not to Alpha, which now has that index.
  const Case cases[] = {
      {"no name: the index stands", variable("level set", alpha), alpha},
      {"a name that goes with the index", variable("level set", 2) + variable("level set name:Story", 2),
       story},
      {"a name left stale by a program that moved the index",
       variable("level set", alpha) + variable("level set name:Story", 4), alpha},
      {"a name of a set that is gone",
       variable("level set", alpha) + variable("level set name:./Levels/Gone", alpha), 0},
  };
  for (const Case& c : cases) {
    m_Folder.Write("Player.dat", file(c.variables));
    StartPlayers();
    ASSERT_NE(Ada(), nullptr) << c.what;
    EXPECT_EQ(Ada()->GetIntegerVariable("level set"), c.chosen) << c.what;
    EXPECT_EQ(Ada()->m_LevelStats.m_Count, 1u)
        << c.what << ": the gone set's and no set's records are dropped";
    EXPECT_EQ(Ada()->GetLevelStatistic(STAT_SUCCESSES, story, 0), 2.0f) << c.what;
    EXPECT_EQ(Ada()->GetLevelStatistic(STAT_SUCCESSES, 0, 0), 0.0f)
        << c.what << ": nothing filed under set 0";
    // Writes the file that is read next. It also leaves no old players for StartPlayers to destroy
    // in the next round, which would save them over the newly written file.
    m_pPlayers.reset();
    const std::string saved = m_Folder.Read("Player.dat");
    EXPECT_EQ(saved.find("Gone"), std::string::npos) << c.what;
    // Whatever form the file had when read, it is saved with the name of the chosen set beside the
    // index.
    const std::string name = "level set name:" + std::string(GetLevelSetList().GetItemNameText(c.chosen));
    EXPECT_NE(saved.find("Name=" + name + "\r\n"), std::string::npos) << c.what << "\n" << saved;
  }
}

}  // namespace
