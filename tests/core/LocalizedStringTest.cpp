#include "core/LocalizedString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int FindRecord(const DString* string) {
  for (uint32_t i = 0; i < GetLocalizedStringCount(); ++i) {
    if (GetLocalizedStringRecord(i).pString == string) return static_cast<int>(i);
  }
  return -1;
}

TEST(LocalizedString, ConstantsRegisterWithTheirComment) {
  // The duration and number texts register theirs during static initialisation.
  bool foundThousands = false;
  for (uint32_t i = 0; i < GetLocalizedStringCount(); ++i) {
    const LocalizedStringRecord& record = GetLocalizedStringRecord(i);
    if (record.pComment && std::string(record.pComment) == "Thousands Separator") {
      foundThousands = true;
      EXPECT_STREQ(record.pString->GetText(), ",");
    }
  }
  EXPECT_TRUE(foundThousands);

  const uint32_t before = GetLocalizedStringCount();
  {
    CLocalizedString play("Play", "menu button", 2);
    EXPECT_STREQ(play.GetText(), "Play");
    EXPECT_STREQ(play.GetEnglish(), "Play");
    const int index = FindRecord(&play);
    ASSERT_GE(index, 0);
    EXPECT_STREQ(GetLocalizedStringRecord(index).pComment, "menu button");
    EXPECT_EQ(GetLocalizedStringRecord(index).flags, 2u);

    // A translation replaces the text through the record.
    *GetLocalizedStringRecord(index).pString = DString("Jouer");
    EXPECT_STREQ(play.GetText(), "Jouer");
    EXPECT_STREQ(play.GetEnglish(), "Play");

    CLocalizedString empty("");
    EXPECT_EQ(FindRecord(&empty), -1);
    EXPECT_EQ(GetLocalizedStringCount(), before + 1);
  }
  // A constant that goes away takes its record with it.
  EXPECT_EQ(GetLocalizedStringCount(), before);

  const CTextConstant constant("Fixed", "never translated", 0);
  EXPECT_STREQ(constant.GetText(), "Fixed");
  EXPECT_EQ(FindRecord(&constant), -1);
}

}  // namespace
