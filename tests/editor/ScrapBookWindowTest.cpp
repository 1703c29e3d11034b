// The scrap book window over the shared scrap data and the object clipboard.
#include "editor/ScrapBookWindow.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../ui/TestFont.h"
#include "core/Clipboard.h"
#include "core/ClipboardData.h"
#include "editor/ScrapBook.h"
#include "object/DynamicProperties.h"
#include "object/ObjectClipboard.h"
#include "object/StringProperty.h"
#include "support/TestSupport.h"
#include "ui/Button.h"
#include "ui/ListBox.h"

namespace {

std::vector<std::string> g_Reports;

// Members are destroyed only after TearDown has run, so m_Folder still exists while the remaining
// windows are closed and the scraps are written.
class ScrapBookWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_Reports.clear();
    CJWindow::SetDefaultFont(&m_Font);
    CJWindow::SetSettingsFileName("./Editor.INI");
    m_Root.SetRectXYWH(0, 0, 800, 600);
    m_Root.SetActive(true);
    SetScrapBookReport([](const DString& text) { g_Reports.push_back(text.GetText()); });
    // Scrap book and clipboard report into the same list, so an empty g_Reports means that neither
    // of them complained.
    CObjectClipboard::SetReportHandler([](const std::string& text) { g_Reports.push_back(text); });
    SetClipboardText(DString());
  }
  void TearDown() override {
    while (m_Root.GetFirstChild()) m_Root.GetFirstChild()->Close();
    SetScrapBookReport(nullptr);
    CObjectClipboard::SetReportHandler(nullptr);
    CJWindow::SetDefaultFont(nullptr);
  }
  CScrapBookWindow* Open() { return CreateScrapBookWindow(&m_Root); }
  // A row is the scrap's number, its text and its comment with tabs between them. A scrap without
  // a comment still ends in a tab.
  static std::vector<std::string> Rows(CScrapBookWindow* window) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < window->GetRows().GetCount(); ++i)
      out.emplace_back(window->GetRows().GetItemNameText(i));
    return out;
  }

  testsupport::TempDataFolder m_Folder;
  CTestFont m_Font;
  CJWindow m_Root{nullptr};
};

TEST_F(ScrapBookWindowTest, AddPutsTheNewestFirstAndShowsTextAndComments) {
  CScrapBookWindow* window = Open();
  ASSERT_NE(window, nullptr);
  EXPECT_STREQ(window->GetTitleText(), "Scrap Book");
  window->OnAdd();  // an empty clipboard adds nothing
  EXPECT_TRUE(Rows(window).empty());

  SetClipboardText(DString("first words"));
  window->OnAdd();
  CStringWrappedInAnObject noted(DString("second words"));
  void* comment = GetOrCreateDynamicField(&noted, GetCommentProperty());
  ASSERT_NE(comment, nullptr);
  *static_cast<DString*>(comment) = DString("keep this");
  GetClipboard()->CopyObject(&noted);  // a text object travels as plain text, without its comment
  window->OnAdd();
  // Inserting into the data directly goes round the clipboard, so this copy keeps its comment
  // field. The object itself lives on the stack, so a clone is handed over. The window took no
  // part in the insert and is refreshed by hand.
  window->GetData()->InsertFirst(noted.Clone(0, -1));
  window->Refresh();

  // Rows count from 1 and scraps from 0. Each insert goes to the front, so "first words", added
  // first, ends as row 3 and is scrap 2.
  EXPECT_EQ(Rows(window), (std::vector<std::string>{"1\tsecond words\tkeep this", "2\tsecond words\t",
                                                    "3\tfirst words\t"}));
  EXPECT_EQ(window->GetRows().GetItemDescription(0), DString("keep this"));
  EXPECT_NE(dynamic_cast<CStringWrappedInAnObject*>(window->GetData()->GetScrap(2)), nullptr)
      << "text is kept as a text object";
  EXPECT_EQ(window->GetListBox()->GetSelectedId(), 0) << "after an add";

  // The bottom row follows the window's size.
  window->SetRectXYWH(10, 10, 400, 300);
  CJButton* deleteButton = window->GetDeleteButton();
  // Child rectangles are relative to the window: it stands at y 10, yet the bottom edge used here
  // is its height of 300, not 310.
  EXPECT_EQ(deleteButton->GetRect().top, 300 - deleteButton->GetHeight() - window->GetSpacingX());
  EXPECT_EQ(window->GetCopyButton()->GetRect().top, deleteButton->GetRect().top);
  EXPECT_EQ(window->GetListBox()->GetRect().right, 400 - window->GetSpacingX());
}

TEST_F(ScrapBookWindowTest, TwoWindowsShareTheScrapsAndTheLastCloseWritesTheFile) {
  CScrapBookWindow* first = Open();
  CScrapBookWindow* second = Open();
  EXPECT_EQ(first->GetData(), second->GetData());
  SetClipboardText(DString("shared"));
  first->OnAdd();
  // The add went through the first window. The second one picks up the new scrap in its own
  // Update.
  second->Update(0.0f);
  EXPECT_EQ(Rows(second), (std::vector<std::string>{"1\tshared\t"}));

  // Delete and Copy need a selected row; Copy leaves the scrap in the book.
  second->GetListBox()->SelectRow(-1, true);
  second->OnDelete();
  second->OnCopy();
  EXPECT_EQ(second->GetData()->GetCount(), 1u);
  // With other text on the clipboard, "shared" can come back only through OnCopy.
  SetClipboardText(DString("other"));
  second->GetListBox()->SelectItemById(0, true);
  second->OnCopy();
  EXPECT_EQ(GetClipboardText(), DString("shared"));
  EXPECT_EQ(second->GetData()->GetCount(), 1u);

  first->Close();
  EXPECT_FALSE(m_Folder.Exists(CScrapBookData::kFileName)) << "the second window still holds the scraps";
  // Row 0 is still selected from the copy above, so this delete has a row to work on and empties
  // the book.
  second->OnDelete();
  EXPECT_EQ(second->GetData()->GetCount(), 0u);
  second->Close();
  ASSERT_TRUE(m_Folder.Exists(CScrapBookData::kFileName));

  // A close writes the file even when nothing changed.
  std::filesystem::remove(m_Folder.File(CScrapBookData::kFileName));
  Open()->Close();
  EXPECT_TRUE(m_Folder.Exists(CScrapBookData::kFileName));
  EXPECT_TRUE(g_Reports.empty());
}

TEST_F(ScrapBookWindowTest, TheClipboardIsDescribedAgainOnlyWhenItChanges) {
  CScrapBookWindow* window = Open();
  SetClipboardText(DString("plain"));
  EXPECT_EQ(window->GetClipboardDescription(), DString("plain"));

  const char broken[] = "CNoSuchClass {\n";
  // The terminating zero of the array is left out of the size.
  PutClipboardData("CObject", broken, sizeof(broken) - 1);
  // Each pass asks again as a drawn frame would. The clipboard does not change in between, so the
  // failed read must be remembered and not tried five times.
  for (int frame = 0; frame < 5; ++frame) EXPECT_TRUE(window->GetClipboardDescription().IsEmpty());
  EXPECT_EQ(g_Reports.size(), 1u) << "a text that cannot be read is reported once";

  {
    CScrapBookData data;  // any object that is no text travels as object text
    data.InsertFirst(new CStringWrappedInAnObject(DString("inside")));
    // The data is destroyed at the end of this block, so the description below has to come from
    // what the clipboard holds.
    GetClipboard()->CopyObject(&data);
  }
  // Describing the clipboard must not count as a change to it, or every description would call for
  // the next one.
  const uint32_t change = GetClipboardChangeCount();
  DString description = window->GetClipboardDescription();
  EXPECT_FALSE(description.IsEmpty());
  EXPECT_EQ(GetClipboardChangeCount(), change);
  EXPECT_EQ(window->GetClipboardDescription(), description);
  EXPECT_EQ(g_Reports.size(), 1u);

  SetClipboardText(DString());
  EXPECT_TRUE(window->GetClipboardDescription().IsEmpty()) << "an empty clipboard";
}

}  // namespace
