/*
 * Checks the rank prop: the order of its style sheet's stored fields, where rank and gender come
 * from, which pictures are chosen, hiding, the flash tint and what is left when no player is
 * there. A test sets variables on the fixture's player, calls Update with a time step and then
 * reads the prop's getters. Update has to come first, because a freshly reset prop reports rank
 * -1. The style sheet list is shared by the whole program, so the fixture empties it before and
 * after each test.
 */
#include "game/elements/TazelRank.h"

#include <cmath>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "game/TestPlayerData.h"
#include "object/ClassInfo.h"
#include "object/ClassList.h"
#include "object/Property.h"
#include "script/ExpressionTestSupport.h"
#include "script/GenericExpressions.h"

namespace {

using scripttest::Number;

class Ranks : public ::testing::Test {
 protected:
  void SetUp() override { GetRankStyleSheetList().DeleteAllEntries(); }
  void TearDown() override { GetRankStyleSheetList().DeleteAllEntries(); }
  gametest::TestPlayers m_Player;
};

TEST_F(Ranks, StyleSheetsStoreTheirFieldsInTheFileOrder) {
  ClassInfo* info = CTazelRankStyleSheet::SGetClassInfo();
  const char* const stored[] = {"Male Base Sequence",      "Female Base Sequence", "Male Overlay Sequence",
                                "Female Overlay Sequence", "Male Title",           "Female Title",
                                "Male Description",        "Female Description"};
  ASSERT_GE(info->GetPropertyCount(), 8u);
  // Counting back from the end lets the base class gain properties without breaking the test. The
  // count check above must stay an assertion: with fewer than 8 properties this unsigned
  // subtraction would wrap.
  const uint32_t first = info->GetPropertyCount() - 8u;  // after the base's own
  for (uint32_t i = 0; i < 8; ++i) EXPECT_STREQ(info->GetProperty(first + i)->GetName().GetText(), stored[i]);
  ClassInfo* prop = CTazelRank::SGetClassInfo();
  ASSERT_EQ(prop->GetPropertyCount() >= 3u, true);
  EXPECT_NE(prop->FindProperty("Optional Specific Rank Index"), nullptr);
  EXPECT_NE(prop->FindProperty("Invisible If"), nullptr);
}

TEST_F(Ranks, AProfileWithoutVariablesShowsRankZeroAsAMan) {
  CTazelRank rank;
  rank.ResetAllPropertiesToDefault();
  EXPECT_EQ(rank.GetRank(), -1);
  rank.Update(0.1f);
  EXPECT_EQ(rank.GetRank(), 0);
  EXPECT_EQ(rank.GetGender(), 0);
  EXPECT_FALSE(rank.IsFlashing());

  CTazelRankStyleSheet sheet;
  sheet.m_MaleBase = 4;
  sheet.m_MaleOverlay = 5;
  sheet.m_FemaleBase = 6;
  sheet.m_FemaleOverlay = 7;
  struct Case {
    int32_t gender, base, overlay;
  };
  // Gender 0 takes the male pair and 1 the female pair. Other values, 2 and -3 here, get no base
  // (0) but still the male overlay 5. The -9 put in beforehand shows that both outputs are
  // written.
  const Case cases[] = {{0, 4, 5}, {1, 6, 7}, {2, 0, 5}, {-3, 0, 5}};
  for (const Case& c : cases) {
    int32_t base = -9, overlay = -9;
    CTazelRank::GetPictures(sheet, c.gender, base, overlay);
    EXPECT_EQ(base, c.base) << c.gender;
    EXPECT_EQ(overlay, c.overlay) << c.gender;
  }
  // A base at the list's first item (none) leaves only the overlay.
  sheet.m_MaleBase = 0;
  int32_t base = -9, overlay = -9;
  CTazelRank::GetPictures(sheet, 0, base, overlay);
  EXPECT_EQ(base, 0);
  EXPECT_EQ(overlay, 5);
  // A negative overlay index comes back as 0, the same answer as for the first item.
  sheet.m_MaleOverlay = -1;
  CTazelRank::GetPictures(sheet, 0, base, overlay);
  EXPECT_EQ(overlay, 0);
}

TEST_F(Ranks, ASpecificRankIndexWinsAndInvisibleIfHidesButStillUpdates) {
  m_Player.SetVariable("rank", 1);
  m_Player.SetVariable("gender", 1);
  CTazelRank rank;
  rank.ResetAllPropertiesToDefault();
  // The profile says rank 1, so a result of 3 can come only from this expression. Gender has no
  // such override here and is still read from the profile.
  rank.m_pSpecificRankIndex = Number(3.0f);
  rank.m_pInvisibleIf = Number(1.0f);
  rank.Update(0.1f);
  EXPECT_EQ(rank.GetRank(), 3);
  EXPECT_EQ(rank.GetGender(), 1);
  EXPECT_TRUE(rank.IsHidden());
  rank.Draw();  // hidden: nothing to draw and no list to read

  // Changing the number in place is enough: IsHidden gives the new answer without another Update.
  static_cast<CExpressionNumber*>(rank.m_pInvisibleIf)->m_fValue = 0.0f;
  EXPECT_FALSE(rank.IsHidden());
}

TEST_F(Ranks, FlashingPulsesFromDarkToBrightYellow) {
  m_Player.SetVariable("flashcaste", 1);
  CTazelRank rank;
  rank.ResetAllPropertiesToDefault();
  // A step of zero leaves the flash at its start, the dark end of the pulse.
  rank.Update(0.0f);
  ASSERT_TRUE(rank.IsFlashing());
  CColor tint = rank.GetTint();
  EXPECT_EQ(tint.GetRed(), 150);
  EXPECT_EQ(tint.GetGreen(), 150);
  EXPECT_EQ(tint.GetBlue(), 75);
  EXPECT_EQ(tint.GetAlpha(), 255);
  // At the bright end blue is still half of red and green: 75 to 150 before, 125 to 250 now.
  rank.Update(0.1309f);
  tint = rank.GetTint();
  EXPECT_EQ(tint.GetRed(), 250);
  EXPECT_EQ(tint.GetGreen(), 250);
  EXPECT_EQ(tint.GetBlue(), 125);

  // This clears the player's variable only. The prop notices at its next Update, which also puts
  // the flash time back to 0 and the tint to white.
  ClearRankFlash();
  EXPECT_EQ(m_Player.Variable("flashcaste"), 0);
  rank.Update(0.1f);
  EXPECT_FALSE(rank.IsFlashing());
  EXPECT_EQ(rank.GetFlashTime(), 0.0f);
  tint = rank.GetTint();
  EXPECT_EQ(tint.GetRed(), 255);
  EXPECT_EQ(tint.GetBlue(), 255);
}

TEST_F(Ranks, WithoutAPlayerThePropKeepsItsStateAndClearingDoesNothing) {
  CTazelRank rank;
  rank.ResetAllPropertiesToDefault();
  m_Player.SetVariable("rank", 2);
  rank.Update(0.1f);
  m_Player.SetPlayer(false);
  ClearRankFlash();
  // Written while no player is there, so the Update below must not pick it up: the rank stays at
  // the 2 read before.
  m_Player.SetVariable("rank", 5);
  rank.Update(0.1f);
  EXPECT_EQ(rank.GetRank(), 2);

  CTazelRank never;
  never.ResetAllPropertiesToDefault();
  never.Update(0.1f);
  EXPECT_EQ(never.GetRank(), -1);
  never.Draw();  // never saw a player: draws nothing
}

}  // namespace
