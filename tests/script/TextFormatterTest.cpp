/*
 * Checks how a formatter replaces the identifiers in a pattern with the text of its segments. The
 * cases build a formatter, evaluate it through Format and compare the resulting text, including
 * the limit that ends a replacement which would go on for ever. The last test loads a translation
 * table to fix the order of translation and replacement.
 */
#include "script/TextFormatter.h"

#include <gtest/gtest.h>

#include "script/GenericExpressions.h"

namespace {

CExpressionText* Text(const char* text) {
  auto* constant = new CExpressionText;
  constant->m_Constant = text;
  return constant;
}

// Evaluates with no prop and zero seconds, so it suits only expressions that need neither.
DString Format(CExpressionLocalizedTextFormatter& formatter) {
  CExpressionValue value;
  CExpression::EvaluateForProp(&formatter, value, nullptr, 0.0f);
  return value.GetText();
}

}  // namespace

TEST(TextFormatter, Cases) {
  {
    CExpressionLocalizedTextFormatter formatter;
    formatter.SetFormattingString("Plain words");
    EXPECT_STREQ(Format(formatter).GetText(), "Plain words");
  }
  {
    CExpressionLocalizedTextFormatter formatter;
    // One segment fills every place its identifier appears, a segment without an expression leaves
    // an error text, and an identifier that is not in the pattern has no effect.
    formatter.SetFormattingString("%n and %n and %n; %x");
    formatter.AddSegment("%n", Text("7"));
    formatter.AddSegment("%x", nullptr);
    formatter.AddSegment("%absent", Text("z"));
    EXPECT_STREQ(Format(formatter).GetText(), "7 and 7 and 7; [Error: TextFormatterSegment is empty]");
  }
  {
    CExpressionLocalizedTextFormatter formatter;
    formatter.SetFormattingString("[A]");
    formatter.AddSegment("A", Text("xA"));
    const DString result = Format(formatter);
    // 101 expansions, each adding one x, the identifier still in place.
    EXPECT_EQ(result.GetLength(), 2u + 101u + 1u);
    // The bracket is at 0 and the x's at 1 to 101, so the last x starts the match.
    EXPECT_EQ(result.FindText("xA]"), 101);
  }
  {
    CExpressionLocalizedTextFormatter formatter;
    formatter.SetFormattingString("end");
    formatter.AddSegment("", Text("-"));
    const DString result = Format(formatter);
    EXPECT_EQ(result.GetLength(), 101u + 3u);
    CExpressionLocalizedTextFormatter empty;
    empty.AddSegment("", Text("-"));
    // No pattern was set here, and the result stays empty although there is a segment.
    EXPECT_TRUE(Format(empty).IsEmpty());
  }
  {
    CExpressionLocalizedTextFormatter formatter;
    formatter.SetFormattingString("a=$a b=$b");
    auto* half = new CExpressionNumber;
    half->m_fValue = 0.5f;
    formatter.AddSegment("$a", half);
    formatter.AddSegment("$b", Text("12"));
    EXPECT_STREQ(Format(formatter).GetText(), "a=0.5 b=12");
  }
}

#include "core/LocalizedString.h"
#include "support/TestSupport.h"

TEST(TextFormatter, ThePatternIsTranslatedBeforeThePiecesGoIn) {
  // The folder becomes the current one, which lets the table load by its bare name.
  testsupport::TempDataFolder folder;
  folder.Write("Local.txt", "ENGLISH: Score: %s[END]\r\nLOCALIZED: Points : %s[END]\r\n");
  ASSERT_TRUE(LocalizationTable.Load("Local.txt", false));
  CExpressionLocalizedTextFormatter formatter;
  formatter.SetFormattingString("Score: %s");
  formatter.AddSegment("%s", Text("12"));
  // The table knows the pattern with %s still in it; had the 12 gone in first, "Score: 12" would
  // have found no entry.
  EXPECT_STREQ(Format(formatter).GetText(), "Points : 12");
  // The table is global and would otherwise translate texts in later tests.
  LocalizationTable.Clear();
}
