#include "object/ObjectClipboard.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Clipboard.h"
#include "core/ClipboardData.h"
#include "script/PropCredits.h"

namespace {

std::vector<std::string> g_Reports;
void Collect(const std::string& report) { g_Reports.push_back(report); }

class Clipboard : public ::testing::Test {
 protected:
  void SetUp() override {
    g_Reports.clear();
    CObjectClipboard::SetReportHandler(&Collect);
    SetClipboardText(DString());
  }
  void TearDown() override { CObjectClipboard::SetReportHandler(nullptr); }
  CClipboard* clipboard = GetClipboard();
};

}  // namespace

TEST_F(Clipboard, StringObjectsTravelAsText) {
  ASSERT_NE(clipboard, nullptr);
  CStringWrappedInAnObject text(DString("Hello there"));
  clipboard->CopyObject(&text);
  EXPECT_EQ(std::string(GetClipboardText().GetText()), "Hello there");
  std::unique_ptr<CObject> pasted(clipboard->PasteObject(true));
  ASSERT_NE(pasted, nullptr);
  ASSERT_TRUE(pasted->IsKindOf(CStringWrappedInAnObject::SGetClassInfo()));
  EXPECT_EQ(std::string(static_cast<CStringWrappedInAnObject*>(pasted.get())->m_String.GetText()),
            "Hello there");
  EXPECT_EQ(clipboard->PasteObject(false), nullptr);
  EXPECT_FALSE(clipboard->HoldsObjectOfClass(CObject::SGetClassInfo()));
  DString description;
  pasted->GetDescription(description, "");
  EXPECT_EQ(std::string(description.GetText()), "Hello there");
}

TEST_F(Clipboard, ObjectsRoundTripAndGoOnceTextReplacesThem) {
  CPropDesignNote note;
  note.m_Lines[0] = DString("first line");
  clipboard->CopyObject(&note);
  EXPECT_TRUE(clipboard->HoldsObjectOfClass(CProp::SGetClassInfo()));
  EXPECT_TRUE(clipboard->HoldsObjectOfClass(CPropDesignNote::SGetClassInfo()));
  EXPECT_FALSE(clipboard->HoldsObjectOfClass(CStringWrappedInAnObject::SGetClassInfo()));
  std::unique_ptr<CObject> pasted(clipboard->PasteObject(false));
  ASSERT_NE(pasted, nullptr);
  ASSERT_EQ(pasted->GetClassInfo(), CPropDesignNote::SGetClassInfo());
  EXPECT_EQ(std::string(static_cast<CPropDesignNote*>(pasted.get())->m_Lines[0].GetText()), "first line");

  // Text put afterwards (as another program would) replaces the object.
  SetClipboardText(DString("plain"));
  EXPECT_EQ(clipboard->PasteObject(false), nullptr);
  std::unique_ptr<CObject> text(clipboard->PasteObject(true));
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->IsKindOf(CStringWrappedInAnObject::SGetClassInfo()));
  EXPECT_FALSE(clipboard->HoldsObjectOfClass(CProp::SGetClassInfo()));
  EXPECT_TRUE(g_Reports.empty());
}

TEST_F(Clipboard, BrokenObjectTextIsReportedOnceAndGivesNone) {
  const std::string cases[] = {
      "CNoSuchClassAnywhere\r\n{\r\n}\r\n",
      "garbage without braces",
      "",
  };
  for (const std::string& text : cases) {
    g_Reports.clear();
    PutClipboardData("CObject", text.data(), uint32_t(text.size()));
    EXPECT_EQ(clipboard->PasteObject(true), nullptr) << text;
    ASSERT_EQ(g_Reports.size(), 1u) << text;
    EXPECT_NE(g_Reports[0].find("Your Clipboard!!!!!!"), std::string::npos) << g_Reports[0];
    EXPECT_EQ(static_cast<CObjectClipboard*>(clipboard)->GetObjectClass(), nullptr);
    EXPECT_FALSE(clipboard->HoldsObjectOfClass(CObject::SGetClassInfo()));
  }
}
