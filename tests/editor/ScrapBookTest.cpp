// The scrap book's file: round trips, one shared copy for every window, and a damaged file
// that is kept aside and reported once instead of being written over.
#include "editor/ScrapBook.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "object/ObjectClipboard.h"
#include "support/TestSupport.h"

namespace {

std::vector<std::string> g_Reports;

class ScrapBook : public ::testing::Test {
 protected:
  void SetUp() override {
    g_Reports.clear();
    SetScrapBookReport([](const DString& text) { g_Reports.push_back(text.GetText()); });
  }
  void TearDown() override { SetScrapBookReport(nullptr); }
  testsupport::TempDataFolder folder;
};

TEST_F(ScrapBook, ScrapsSurviveTheLastCloseAndTheNewestComesFirst) {
  CScrapBookData* first = AcquireScrapBookData();
  CScrapBookData* second = AcquireScrapBookData();  // a second window shares the copy
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->GetCount(), 0u);
  first->InsertFirst(new CStringWrappedInAnObject(DString("older")));
  second->InsertFirst(new CStringWrappedInAnObject(DString("newer")));
  ReleaseScrapBookData();
  EXPECT_FALSE(folder.Exists(CScrapBookData::kFileName));  // one window still open
  ReleaseScrapBookData();
  ASSERT_TRUE(folder.Exists(CScrapBookData::kFileName));

  CScrapBookData* again = AcquireScrapBookData();
  ASSERT_EQ(again->GetCount(), 2u);
  auto* top = dynamic_cast<CStringWrappedInAnObject*>(again->GetScrap(0));
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->m_String, DString("newer"));
  again->DeleteScrap(0);
  again->DeleteScrap(5);  // no such scrap
  EXPECT_EQ(again->GetCount(), 1u);
  ReleaseScrapBookData();
  EXPECT_TRUE(g_Reports.empty());
}

TEST_F(ScrapBook, ADamagedFileIsKeptAsideUnderAFreeNameAndReportedOnce) {
  for (const char* keptAs : {"Scrap Book.object.txt.bad", "Scrap Book.object.txt.bad1"}) {
    folder.Write(CScrapBookData::kFileName, "CScrapBookData {\n  Scraps = { broken");
    CScrapBookData* data = AcquireScrapBookData();
    EXPECT_EQ(data->GetCount(), 0u);
    EXPECT_FALSE(data->IsSaveDisabled());
    ReleaseScrapBookData();
    EXPECT_TRUE(folder.Exists(keptAs)) << keptAs;
    EXPECT_EQ(folder.Read(keptAs), "CScrapBookData {\n  Scraps = { broken");
  }
  EXPECT_EQ(g_Reports.size(), 2u);  // once per damaged file
  ASSERT_FALSE(g_Reports.empty());
  EXPECT_NE(g_Reports[0].find("Scrap Book.object.txt.bad"), std::string::npos);
}

}  // namespace
