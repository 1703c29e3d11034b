/*
 * Checks translatable text constants and the table that translates them. A CLocalizedString
 * registers a record with its address, comment and flags; loading "Local.txt" reads pairs of
 * English and localized text and replaces the registered constants through those records. A text
 * the table lacks is appended to the file for a translator to fill in. Errors in the file end the
 * program, so those tests catch the exit and read the error boxes. The table and the records are
 * shared by the whole program, which is why the fixture restores them after each test.
 */
#include "core/LocalizedString.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/FileOpen.h"
#include "core/SmallBlockAllocator.h"
#include "support/TestSupport.h"

namespace {

// Matches by address, not by text, since several constants may hold the same text with different
// comments. Gives -1 if the string has no record.
int FindRecord(const DString* string) {
  for (uint32_t i = 0; i < GetLocalizedStringCount(); ++i) {
    if (GetLocalizedStringRecord(i).pString == string) return static_cast<int>(i);
  }
  return -1;
}

TEST(LocalizedString, ConstantsRegisterWithTheirComment) {
  // The duration and number texts register theirs during static initialisation.
  bool foundThousands = false;
  // Searches the whole list, because the order of static initialisation across source files is not
  // fixed and the index cannot be known.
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
    // An ASSERT, because -1 would be used as an index right below.
    ASSERT_GE(index, 0);
    EXPECT_STREQ(GetLocalizedStringRecord(index).pComment, "menu button");
    EXPECT_EQ(GetLocalizedStringRecord(index).flags, 2u);

    // A translation replaces the text through the record.
    *GetLocalizedStringRecord(index).pString = DString("Jouer");
    EXPECT_STREQ(play.GetText(), "Jouer");
    EXPECT_STREQ(play.GetEnglish(), "Play");

    // An empty text gets no record, so the count has risen by one, for "Play".
    CLocalizedString empty("");
    EXPECT_EQ(FindRecord(&empty), -1);
    EXPECT_EQ(GetLocalizedStringCount(), before + 1);
  }
  // A constant that goes away takes its record with it.
  EXPECT_EQ(GetLocalizedStringCount(), before);

  // Takes the same kind of arguments but never enters the list, so no translation can reach it.
  const CTextConstant constant("Fixed", "never translated", 0);
  EXPECT_STREQ(constant.GetText(), "Fixed");
  EXPECT_EQ(FindRecord(&constant), -1);
}

}  // namespace

namespace {

// Each test loads its own "Local.txt" in a temporary folder; afterwards every constant of
// the program is English again and the table is empty.
class LocalizationTableTest : public ::testing::Test {
 protected:
  // Runs while the temporary folder still exists, so the empty file can be loaded from it.
  // LocalizeAll comes last, when the table is already cleared, so no pair from the finished test
  // is applied again.
  void TearDown() override {
    m_Folder.Write("Local.txt", "");
    LocalizationTable.Load("Local.txt", false);
    LocalizationTable.Clear();
    LocalizationTable.LocalizeAll();
  }

  testsupport::TempDataFolder m_Folder;
};

TEST_F(LocalizationTableTest, TranslationsReplaceConstantsKeyedByTextAndComment) {
  // The constants are made before the load, because loading is what translates those already
  // registered.
  CLocalizedString play("Play");
  CLocalizedString backButton("Back", "menu button");
  CLocalizedString back("Back");
  CLocalizedString twoLines("Line one\ntwo");
  // Covers what the format allows: text after [END] is ignored on a localized line, keywords may
  // be in lower case, and a comment in parentheses belongs to the key. A text may run over several
  // lines, and its CR LF then matches "\n" in the constant.
  m_Folder.Write("Local.txt",
                 "ENGLISH: Play[END]\r\nLOCALIZED: Jouer[END] anything\r\n\r\n\r\n"
                 "english: Back[END] (menu button)\r\nLOCALIZED: Retour[END]\r\n\r\n"
                 "ENGLISH: Line one\r\ntwo[END]\r\nLOCALIZED: Ligne un\r\ndeux[END]\r\n");
  EXPECT_TRUE(LocalizationTable.Load("Local.txt", false));
  EXPECT_TRUE(IsLocalizationLoaded());
  EXPECT_STREQ(play.GetText(), "Jouer");
  EXPECT_STREQ(backButton.GetText(), "Retour");
  // The file has "Back" just with the comment "menu button", so the constant without a comment
  // finds no translation.
  EXPECT_STREQ(back.GetText(), "Back");
  EXPECT_STREQ(twoLines.GetText(), "Ligne un\ndeux");
  EXPECT_STREQ(play.GetEnglish(), "Play");

  // A second pass looks the constants up by their English text again.
  LocalizationTable.LocalizeAll();
  EXPECT_STREQ(play.GetText(), "Jouer");
}

TEST_F(LocalizationTableTest, AMissingTextIsAppendedOnceAndFoundAfterwards) {
  m_Folder.Write("Local.txt", "ENGLISH: Play[END]\r\nLOCALIZED: Jouer[END]\r\n");
  ASSERT_TRUE(LocalizationTable.Load("Local.txt", false));
  DString text("Quit the game");
  // A text that is not found stays as it is and is written to the file with its English as the
  // localized version, ready to be edited.
  LocalizationTable.Lookup(text, "title", 0);
  EXPECT_STREQ(text.GetText(), "Quit the game");
  const std::string appended = "ENGLISH: Quit the game[END] (title)\r\nLOCALIZED: Quit the game[END]\r\n\r\n";
  const std::string contents = m_Folder.Read("Local.txt");
  EXPECT_NE(contents.find(appended), std::string::npos);

  DString again("Quit the game");
  LocalizationTable.Lookup(again, "title", 0);
  // The first lookup also added the text to the table in memory, so the second finds it and does
  // not write again.
  EXPECT_EQ(m_Folder.Read("Local.txt"), contents);

  // The appended entry reads back as an entry of its own.
  ASSERT_TRUE(LocalizationTable.Load("Local.txt", false));
  DString reread("Quit the game");
  const uint32_t pairs = LocalizationTable.GetPairCount();
  LocalizationTable.Lookup(reread, "title", 0);
  // A lookup that missed would have added a pair, so an unchanged count proves the entry was read
  // from the file.
  EXPECT_EQ(LocalizationTable.GetPairCount(), pairs);
}

TEST_F(LocalizationTableTest, WithoutAFileTextsStayEnglish) {
  CLocalizedString play("Play");
  EXPECT_FALSE(LocalizationTable.Load("Local.txt", false));
  EXPECT_FALSE(LocalizationTable.IsLoaded());
  EXPECT_STREQ(play.GetText(), "Play");
  DString text("Anything");
  // Without a loaded file a missing text is not recorded, and so no "Local.txt" comes into being.
  LocalizationTable.Lookup(text, nullptr, 0);
  EXPECT_STREQ(text.GetText(), "Anything");
  EXPECT_FALSE(m_Folder.Exists("Local.txt"));
}

TEST_F(LocalizationTableTest, AMissingTokenIsReportedWithItsText) {
  m_Folder.Write("Local.txt", "ENGLISH: %d of %d[END]\r\nLOCALIZED: %d sur[END]\r\n");
  testsupport::FatalCapture capture;
  const int code = testsupport::CaptureExit([] { LocalizationTable.Load("Local.txt", false); });
  EXPECT_EQ(code, -1);
  ASSERT_EQ(capture.Boxes().size(), 1u);
  EXPECT_EQ(capture.Boxes()[0].Title, "Error in localization text");
  EXPECT_EQ(capture.Boxes()[0].Text,
            "Error in localization text at line 2.  Bad Localization.  Localized version of the string is "
            "missing the \"%d\" token  The problem occured in the line with english text of \"%d of %d\"");

  DString english("%s[name] has %d%% and 5% more");
  // Tokens may change their order in a translation. The "5%" followed by a space is plain text, so
  // "more" may become "plus" without an error.
  LocalizationTable.CheckTokens(-1, english, DString("%d%% %s[name] 5% plus"));
  SetLocalizationTokenCheck(false);
  LocalizationTable.CheckTokens(-1, english, DString("none"));
  // The switch is global and must be on again for the tests that follow.
  SetLocalizationTokenCheck(true);
  // Still the one box from the load above: neither the reordered tokens nor the unchecked text
  // added another.
  EXPECT_EQ(capture.Boxes().size(), 1u);
}

// A "Local.txt" too large to hold (a 3 GB sparse file; the heap limited as a small machine
// would be) ends the program with a report that names the file it could not load.
TEST_F(LocalizationTableTest, AFileTooLargeToHoldIsNamedInTheOutOfMemoryReport) {
  struct Case {
    const char* path;
    const char* start;
    const char* named;
  };
  // The first file is nothing but zeros in the current folder. The second lies in the data folder
  // and begins with a valid entry, so memory runs out in the middle of a text.
  for (const Case& c : {Case{"Local.txt", "", "Local.txt"},
                        Case{"Data/Local.txt", "ENGLISH: Play[END]\r\nLOCALIZED: Jouer[END]\r\n\r\nENGLISH: ",
                             "Data/Local.txt"}}) {
    SCOPED_TRACE(c.path);
    // Removes what the first case left behind, so that the second load has to go on to the data
    // folder.
    std::filesystem::remove(m_Folder.File("Local.txt"));
    m_Folder.Write(c.path, c.start);
    std::filesystem::resize_file(m_Folder.File(c.path), 3ull << 30);
    SetDataFolder("Data");
    // 8 MB against a 3 GB file, so the load fails early without using up the machine's memory.
    SetAllocationLimitForTest(8u << 20);
    testsupport::FatalCapture capture;
    const int code = testsupport::CaptureExit([] { LocalizationTable.Load("Local.txt", false); });
    // The limit and the folder are reset before the checks, which allocate strings themselves and
    // may leave the test.
    SetAllocationLimitForTest(0);
    SetDataFolder(".");
    EXPECT_EQ(code, -1);
    ASSERT_EQ(capture.Boxes().size(), 1u);
    EXPECT_EQ(capture.Boxes()[0].Title, "Out of memory... exiting.");
    EXPECT_EQ(capture.Boxes()[0].Text,
              std::string("NO MEM\n\"") + c.named + "\" could not be loaded: it does not fit in memory.");
  }
  // Outside a load the report stays as it was.
  testsupport::FatalCapture capture;
  EXPECT_EQ(testsupport::CaptureExit([] { ExitOutOfMemory(); }), -1);
  ASSERT_EQ(capture.Boxes().size(), 1u);
  EXPECT_EQ(capture.Boxes()[0].Text, "NO MEM");
}

TEST_F(LocalizationTableTest, StrayLinesAreAllReportedBeforeTheProgramEnds) {
  // "Hello" and "World" stand where an entry should begin. "Open" lacks its [END], so its text
  // runs on into the localized line and the file ends before that entry is complete.
  m_Folder.Write("Local.txt",
                 "Hello\r\nENGLISH: Play[END]\r\nLOCALIZED: Jouer[END]\r\nWorld\r\n"
                 "ENGLISH: Open\r\nLOCALIZED: Ouvrir[END]\r\n");
  testsupport::FatalCapture capture;
  const int code = testsupport::CaptureExit([] { LocalizationTable.Load("Local.txt", false); });
  EXPECT_EQ(code, -1);
  // Five reports from one load: reading goes on after an error so that a translator sees them all,
  // and the exit comes at the end. An ASSERT, as the boxes are indexed below.
  ASSERT_EQ(capture.Boxes().size(), 5u);
  EXPECT_EQ(capture.Boxes()[0].Text,
            "Error in localization text at line 1.  Was expecting to find a line starting with \"ENGLISH: \" "
            "but instead found \"Hello\".  ");
  EXPECT_NE(
      capture.Boxes()[1].Text.find("line 4.  Was expecting to find a line starting with \"ENGLISH: \" but "
                                   "instead found \"World\""),
      std::string::npos);
  EXPECT_NE(
      capture.Boxes()[2].Text.find("Found the begining of a new line before the previous line was properly "
                                   "terminated.  The previous line is mising a proper \"[END]\"."),
      std::string::npos);
  // "ENGLISH: Open" takes in the next line; the localised line is then missing.
  EXPECT_NE(
      capture.Boxes()[3].Text.find("line 6.  Was expecting to find a line starting with \"LOCALIZED: \" but "
                                   "instead found \"\".  "),
      std::string::npos);
  EXPECT_NE(
      capture.Boxes()[4].Text.find("Could not find the \"[END]\" in the localized version of the string\""),
      std::string::npos);
}

TEST_F(LocalizationTableTest, PseudoLocalisationDecoratesEveryCharacter) {
  CLocalizedString play("Play");
  // The flag value 1 keeps this constant out of pseudo-localization.
  CLocalizedString kept("Keep", nullptr, 1);
  m_Folder.Write("Local.txt", "");
  // True asks for pseudo-localization; it works with an empty file, since the decorated text is
  // made from the English.
  ASSERT_TRUE(LocalizationTable.Load("Local.txt", true));
  EXPECT_TRUE(IsPseudoLocalizing());
  EXPECT_TRUE(IsPseudoLocalized(play));
  EXPECT_FALSE(IsPseudoLocalized(kept));
  // Each of the ten characters, the added ones at both ends included, has \x01 in front, which
  // makes 20 units. The literal is split before "a" because \x01a would be read as one hex escape.
  const std::u16string expected =
      u"\x01\u00CA\x01l\x01 \x01P\x01l\x01"
      u"a\x01y\x01 \x01\u00D5\x01\u2194";
  // An ASSERT, so the loop below cannot index past a shorter text.
  ASSERT_EQ(play.GetLength(), expected.size());
  for (uint32_t i = 0; i < play.GetLength(); ++i) EXPECT_EQ(play[i], expected[i]) << i;

  // Tokens are treated as one character: "%d", "<BR>" and "%1[x y]" get a single mark in front and
  // stay whole inside, even at the space between the brackets.
  DString tokens("%d<BR>%1[x y]");
  PseudoLocalize(tokens);
  const std::u16string tokenText = u"\x01\u00CA\x01l\x01 \x01%d\x01<BR>\x01%1[x y]\x01 \x01\u00D5\x01\u2194";
  ASSERT_EQ(tokens.GetLength(), tokenText.size());
  for (uint32_t i = 0; i < tokens.GetLength(); ++i) EXPECT_EQ(tokens[i], tokenText[i]) << i;
}

}  // namespace
