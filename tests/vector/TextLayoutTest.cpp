/*
 * Checks how CFont breaks, aligns, measures and caches text, by drawing a text through the layout
 * calls on one canvas and its expected lines, each placed by hand, on another, then comparing the
 * pixels. Limits are built from widths the font itself measures, so the expected breaks follow
 * from the text and not from fixed glyph sizes. The base fixture writes the font files before it
 * makes the font, and the paragraph fixture then derives its margins from that font. Measuring or
 * drawing comes before a line step is read, because the step changes once a glyph exists.
 */
#include <algorithm>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "FontTestData.h"
#include "frame/Frame.h"
#include "vector/Font.h"

using fonttest::FontDataFolder;

namespace {

constexpr int32_t kCanvasWidth = 320;
constexpr int32_t kCanvasHeight = 200;

// A cleared 32-bit frame that serves as either the drawn or the expected picture. Each instance
// has the same size, which is why the comparison can loop over the constants.
struct Canvas {
  Canvas() {
    frame.Create(kCanvasWidth, kCanvasHeight, 32);
    frame.ClearAll();
  }
  // Stops at the first differing pixel, so a failure says that the pictures differ but not where.
  bool operator==(Canvas& other) {
    for (int32_t y = 0; y < kCanvasHeight; ++y)
      for (int32_t x = 0; x < kCanvasWidth; ++x)
        if (frame.GetPixelValue(x, y) != other.frame.GetPixelValue(x, y)) return false;
    return true;
  }
  // Compares with a newly cleared canvas, so the check holds whatever pixel value ClearAll leaves.
  bool IsBlank() {
    Canvas empty;
    return *this == empty;
  }
  CFrame frame;
};

class TextLayoutTest : public FontDataFolder {
 protected:
  void SetUp() override {
    FontDataFolder::SetUp();
    WriteDefaultFonts();
    // The family is looked up when the font is made, so after the files exist.
    m_pFont = std::make_unique<CFont>();
  }
  // Valid only after SetUp, which makes the font.
  CFont& Font() { return *m_pFont; }
  int32_t Width(const char* text) { return Font().GetTextWidth(text); }
  // The canvas with each line drawn by itself at its position.
  struct Line {
    int32_t x, y;
    const char* text;
    // The default lets an expected line be written as position and text alone when it is
    // left-aligned.
    int32_t alignment = CFont::kAlignLeft;
  };
  // Uses DrawCString, which draws one line at a given position, so the expected picture does not
  // depend on the breaking and wrapping under test.
  void DrawExpected(Canvas& canvas, std::initializer_list<Line> lines) {
    for (const Line& line : lines)
      Font().DrawCString(&canvas.frame, line.x, line.y, line.text, line.alignment, 0);
  }
  // Asks the font each time instead of keeping the value, since the step of a font without glyphs
  // differs from the later one.
  int32_t Step() { return Font().GetLineStep(); }

  std::unique_ptr<CFont> m_pFont;
};

}  // namespace

// BreakLine returns how many characters it consumed and hands out the line without the space or
// break that ended it. A width equal to the limit does not fit: at exactly the width of "one " no
// whole word is taken, one unit more takes four characters.
TEST_F(TextLayoutTest, BreakLineTakesWholeWordsWhileTheyStayBelowTheWidth) {
  const int32_t one = Width("one "), oneTwo = Width("one two");
  struct Case {
    const char* text;
    int32_t width;
    // When set, a first word that does not fit may be split. At the width of "one " that yields
    // the three letters and leaves the space. Once a word is on the line, the next one is not
    // split: "one two" at its own width still gives "one".
    bool breakLongWords;
    // Counts the consumed space or line break too: "one two\nthree four" without a limit takes 8,
    // seven characters of text and the break.
    int32_t taken;
    const char* line;
  };
  // A width of -1 means no limit, so only a line break ends the line. Leading spaces stay in the
  // line, trailing ones are consumed but dropped: "one   two" with room for two spaces takes 5 and
  // leaves the third space for the next line.
  for (const Case& c : {
           Case{"one two", one, false, 0, ""},
           Case{"one two", one, true, 3, "one"},
           Case{"one two", one + 1, false, 4, "one"},
           Case{"one two", oneTwo, true, 4, "one"},
           Case{"one two", oneTwo + 1, false, 7, "one two"},
           Case{"one two\nthree four", -1, false, 8, "one two"},
           Case{"one\ntwo", oneTwo + 1, false, 4, "one"},
           Case{"\ntwo", oneTwo, false, 1, ""},
           Case{"abcdef\nx", Width("abc"), true, 0, ""},
           Case{"  one", oneTwo, false, 5, "  one"},
           Case{"one   two", one + Width(" ") + 1, false, 5, "one"},
           Case{"", -1, true, 0, ""},
           Case{"one", 0, true, 0, ""},
           Case{"W", 1, true, 0, ""},
       }) {
    // Made anew for each case, because BreakLine appends to the string it is given.
    DString line;
    EXPECT_EQ(Font().BreakLine(DString(c.text), c.width, &line, c.breakLongWords), c.taken)
        << c.text << " at " << c.width;
    EXPECT_STREQ(line.GetText(), c.line) << c.text << " at " << c.width;
    // Without an output string the count must stay the same, so callers can measure only.
    EXPECT_EQ(Font().BreakLine(DString(c.text), c.width, nullptr, c.breakLongWords), c.taken) << c.text;
  }

  // Wide text breaks the same way; the line out is appended to.
  DString line("> ");
  // The prefix already in the line does not count against the width; otherwise "one " would no
  // longer fit here.
  EXPECT_EQ(Font().BreakLine(DString(u"one two\x263A"), one + 1, &line, false), 4);
  EXPECT_STREQ(line.GetText(), "> one");
}

TEST_F(TextLayoutTest, WrappedTextDrawsOneLinePerBreak) {
  // A word is measured with its space, so "one two" fits only where "one two " does.
  const int32_t width = Width("one two ") + 1;
  const int32_t step = Step() + 3;
  Canvas drawn, expected;
  // The returned height includes the spacing below the last line as well: two lines give two full
  // steps of line step plus 3.
  EXPECT_EQ(Font().DrawTextWrapped(&drawn.frame, 10, 5, "one two three", width, 3, CFont::kAlignLeft),
            2 * step);
  DrawExpected(expected, {{10, 5, "one two"}, {10, 5 + step, "three"}});
  EXPECT_TRUE(drawn == expected);
  // A null frame lays out the text and returns the same height without drawing.
  EXPECT_EQ(Font().DrawTextWrapped(nullptr, 10, 5, DString("one two three"), width, 3, CFont::kAlignLeft),
            2 * step);
  // "one two " with its space is not below this limit, so each word gets its own line.
  EXPECT_EQ(Font().DrawTextWrapped(nullptr, 10, 5, "one two three", Width("one two"), 3, CFont::kAlignLeft),
            3 * step);

  // Right alignment: each line's right edge at x.
  Canvas right, rightExpected;
  Font().DrawTextWrapped(&right.frame, 300, 5, DString("one two three"), width, 0, CFont::kAlignRight);
  DrawExpected(rightExpected,
               {{300, 5, "one two", CFont::kAlignRight}, {300, 5 + Step(), "three", CFont::kAlignRight}});
  EXPECT_TRUE(right == rightExpected);

  // A letter, two breaks and a letter: the empty line takes its step.
  Canvas breaks, breaksExpected;
  // Three lines are counted although the middle one draws nothing, which puts "b" two steps below
  // "a".
  EXPECT_EQ(Font().DrawTextWrapped(&breaks.frame, 10, 5, "a\n\nb", 200, 2, CFont::kAlignLeft),
            3 * (Step() + 2));
  DrawExpected(breaksExpected, {{10, 5, "a"}, {10, 5 + 2 * (Step() + 2), "b"}});
  EXPECT_TRUE(breaks == breaksExpected);

  // Spaces beyond what the previous line took start the next line.
  Canvas spaces, spacesExpected;
  Font().DrawTextWrapped(&spaces.frame, 10, 5, "ab      c", Width("ab ") + 1, 0, CFont::kAlignLeft);
  DrawExpected(spacesExpected, {{10, 5, "ab"}, {10, 5 + Step(), "  c"}});
  EXPECT_TRUE(spaces == spacesExpected);
}

TEST_F(TextLayoutTest, WordsLongerThanTheWidth) {
  // A long word breaks inside; the rest wraps on.
  const int32_t width = Width("aaaa") + 1;
  Canvas drawn, expected;
  // Eight letters at a limit of four split into 4 and 4, and the short word takes the third line.
  EXPECT_EQ(Font().DrawTextWrapped(&drawn.frame, 10, 5, "aaaaaaaa aa", width, 0, CFont::kAlignLeft),
            3 * Step());
  DrawExpected(expected, {{10, 5, "aaaa"}, {10, 5 + Step(), "aaaa"}, {10, 5 + 2 * Step(), "aa"}});
  EXPECT_TRUE(drawn == expected);
  EXPECT_EQ(Font().CountWrappedLines("aaaaaaaa aa", width), 3);

  // Not even one character fits.
  Canvas nothing;
  // The layout ends when a line can take no character, since repeating it would never advance. The
  // height is then 0, while CountWrappedLines below still reports one line.
  EXPECT_EQ(Font().DrawTextWrapped(&nothing.frame, 10, 5, "W", Width("W") - 1, 0, CFont::kAlignLeft), 0);
  EXPECT_TRUE(nothing.IsBlank());
  EXPECT_EQ(Font().CountWrappedLines("W", Width("W") - 1), 1);

  // A word that carries a "\n" is never broken: the text ends there.
  Canvas newline, newlineExpected;
  // The first line takes "ab ", then the next word is too wide and takes nothing. The height stays
  // at one step and "ij" is not reached.
  EXPECT_EQ(Font().DrawTextWrapped(&newline.frame, 10, 5, "ab abcdefgh\nij", Width("ab ") + 1, 0,
                                   CFont::kAlignLeft),
            Step());
  DrawExpected(newlineExpected, {{10, 5, "ab"}});
  EXPECT_TRUE(newline == newlineExpected);
}

// DrawLines takes no width and splits at line breaks only. The final break ends the third line and
// does not open a fourth.
TEST_F(TextLayoutTest, LinesSplitAtBreaks) {
  int32_t bottom = 0;
  Canvas drawn, expected;
  EXPECT_EQ(
      Font().DrawLines(&drawn.frame, 150, 5, DString("one\n\ntwo three\n"), 4, CFont::kAlignCentre, &bottom),
      3);
  // The bottom is the top plus one step and spacing per line, the empty line and the last one
  // included.
  EXPECT_EQ(bottom, 5 + 3 * (Step() + 4));
  DrawExpected(expected, {{150, 5, "one", CFont::kAlignCentre},
                          {150, 5 + 2 * (Step() + 4), "two three", CFont::kAlignCentre}});
  EXPECT_TRUE(drawn == expected);

  Canvas empty;
  EXPECT_EQ(Font().DrawLines(&empty.frame, 150, 5, "", 4, CFont::kAlignLeft, &bottom), 0);
  // With no lines the bottom is still written, as the top itself, replacing the value from the
  // call before.
  EXPECT_EQ(bottom, 5);
  EXPECT_EQ(Font().DrawLines(&empty.frame, 150, 5, "\n", 4, CFont::kAlignLeft), 1);
  EXPECT_TRUE(empty.IsBlank());
}

// "aaa bbb ccc" laid out with a first line that holds only "aaa" from x + 5, and other
// lines that hold "bbb ccc" from x.
class ParagraphTest : public TextLayoutTest {
 protected:
  // The base SetUp must run first, as the widths need its font. The added 1 makes each text fit,
  // because a line has to stay below its limit.
  void SetUp() override {
    TextLayoutTest::SetUp();
    firstWidth = Width("aaa ") + 1;
    width = Width("bbb ccc") + 1;
    // Chosen so that the first line's room, width minus the left margin 5 and this right margin,
    // is exactly firstWidth.
    firstRight = width - 5 - firstWidth;
    // The layout described above needs a margin that is not negative; a fatal failure here keeps
    // the test body from running.
    ASSERT_GE(firstRight, 0);
  }
  int32_t firstWidth = 0, width = 0, firstRight = 0;
};

TEST_F(ParagraphTest, TheFirstLineHasItsOwnMarginsAndAlignment) {
  Canvas drawn, expected;
  int32_t y = 5;
  EXPECT_EQ(Font().DrawParagraph(&drawn.frame, 10, y, "aaa bbb ccc", width, 2, CFont::kAlignLeft, 5,
                                 firstRight, CFont::kAlignLeft, 0, 0),
            2);
  // DrawParagraph moves y past the paragraph, ready for the next one, and returns the line count
  // separately.
  EXPECT_EQ(y, 5 + 2 * (Step() + 2));
  DrawExpected(expected, {{15, 5, "aaa"}, {10, 5 + Step() + 2, "bbb ccc"}});
  EXPECT_TRUE(drawn == expected);

  // Centred on the middle of its own width; right-aligned at the right margin.
  Canvas aligned, alignedExpected;
  y = 5;
  EXPECT_EQ(Font().DrawParagraph(&aligned.frame, 10, y, DString("aaa bbb ccc"), width, 0, CFont::kAlignCentre,
                                 5, firstRight, CFont::kAlignRight, 0, 0),
            2);
  // The first line starts at 10 + 5 and is centred in firstWidth; the other line ends at 10 +
  // width.
  DrawExpected(alignedExpected, {{15 + firstWidth / 2, 5, "aaa", CFont::kAlignCentre},
                                 {10 + width, 5 + Step(), "bbb ccc", CFont::kAlignRight}});
  EXPECT_TRUE(aligned == alignedExpected);

  // Each paragraph starts with the first-line settings again, one below the other.
  Canvas rect, rectExpected;
  EXPECT_EQ(Font().DrawTextInRect(&rect.frame, 10, 5, "aaa bbb ccc\naaa", width, 1, CFont::kAlignLeft, 5,
                                  firstRight, CFont::kAlignLeft, 0, 0),
            3);
  DrawExpected(rectExpected,
               {{15, 5, "aaa"}, {10, 5 + Step() + 1, "bbb ccc"}, {15, 5 + 2 * (Step() + 1), "aaa"}});
  EXPECT_TRUE(rect == rectExpected);
}

TEST_F(ParagraphTest, MeasuringReportsTheRightEdges) {
  struct Case {
    int32_t firstAlignment, otherAlignment;
    // Edges are measured from the paragraph's left side. A centred line ends at the margin plus
    // half the sum of text and room: text 30 in room 40 ends at 35, plus 5 gives 40. The alignment
    // value 9 measures like left.
    int32_t firstRightEdge, otherRightEdge;
  };
  const int32_t aaa = Width("aaa"), bbbccc = Width("bbb ccc");
  for (const Case& c : {Case{CFont::kAlignLeft, CFont::kAlignLeft, 5 + aaa, bbbccc},
                        Case{CFont::kAlignCentre, CFont::kAlignRight, 5 + (aaa + firstWidth) / 2, width},
                        Case{CFont::kAlignRight, 9, 5 + firstWidth, bbbccc}}) {
    int32_t widest = 0, last = 0;
    EXPECT_EQ(Font().MeasureParagraph("aaa bbb ccc", width, 7, c.firstAlignment, 5, firstRight,
                                      c.otherAlignment, 0, 0, &widest, &last),
              2);
    EXPECT_EQ(widest, std::max(c.firstRightEdge, c.otherRightEdge)) << c.firstAlignment;
    EXPECT_EQ(last, c.otherRightEdge) << c.firstAlignment;
    EXPECT_EQ(Font().MeasureParagraph(DString("aaa bbb ccc"), width, 7, c.firstAlignment, 5, firstRight,
                                      c.otherAlignment, 0, 0, nullptr, nullptr),
              2);
  }
}

TEST_F(ParagraphTest, AFirstLineThatTakesNothingStaysEmpty) {
  // Too narrow for the first word: the word goes to the next line.
  Canvas drawn, expected;
  int32_t y = 5;
  // With no left margin this leaves the first line just the width of "a", too little for the word.
  const int32_t narrowRight = width - Width("a");
  EXPECT_EQ(Font().DrawParagraph(&drawn.frame, 10, y, "aaa", width, 0, CFont::kAlignLeft, 0, narrowRight,
                                 CFont::kAlignLeft, 0, 0),
            2);
  DrawExpected(expected, {{10, 5 + Step(), "aaa"}});
  EXPECT_TRUE(drawn == expected);
  // Start values that the call has to overwrite.
  int32_t widest = 3, last = 9;
  EXPECT_EQ(Font().MeasureParagraph("aaa", width, 0, CFont::kAlignLeft, 0, narrowRight, CFont::kAlignLeft, 0,
                                    0, &widest, &last),
            2);
  EXPECT_EQ(widest, Width("aaa"));
  EXPECT_EQ(last, Width("aaa"));

  // An empty text counts the narrow first line, and nothing at equal widths.
  y = 5;
  // The left margin of 10 makes the first line narrower than the others, and that alone makes it
  // count; with both margins 0 the call below counts nothing and leaves y alone.
  EXPECT_EQ(
      Font().DrawParagraph(nullptr, 10, y, "", 100, 3, CFont::kAlignLeft, 10, 0, CFont::kAlignLeft, 0, 0), 1);
  EXPECT_EQ(y, 5 + Step() + 3);
  y = 5;
  EXPECT_EQ(
      Font().DrawParagraph(nullptr, 10, y, "", 100, 3, CFont::kAlignLeft, 0, 0, CFont::kAlignLeft, 0, 0), 0);
  EXPECT_EQ(y, 5);
}

// The cache is keyed by the address of the string object, and also keeps a copy of the text to
// notice changes made in place.
TEST_F(ParagraphTest, TheWrappedTextCacheServesTheSameTextAndLayout) {
  CWrappedTextCache& cache = Font().GetWrappedTextCache();
  EXPECT_EQ(cache.m_pKey, nullptr);
  DString text("aaa bbb ccc\naaa");
  auto height = [&](const DString* t, int32_t spacing) {
    return Font().GetWrappedTextHeight(t, width, spacing, CFont::kAlignLeft, 5, firstRight, CFont::kAlignLeft,
                                       0, 0);
  };
  // Here spacing counts only between lines, so three lines have two gaps, unlike the heights that
  // the drawing calls return.
  const int32_t real = 3 * Step() + 2 * 4;
  EXPECT_EQ(height(&text, 4), real);
  EXPECT_EQ(cache.m_pKey, &text);
  EXPECT_EQ(
      Font().GetWrappedLineCount(&text, width, 4, CFont::kAlignLeft, 5, firstRight, CFont::kAlignLeft, 0, 0),
      3);
  EXPECT_EQ(
      Font().GetWrappedTextWidth(&text, width, 4, CFont::kAlignLeft, 5, firstRight, CFont::kAlignLeft, 0, 0),
      Width("bbb ccc"));
  EXPECT_EQ(
      Font().GetWrappedLastRight(&text, width, 4, CFont::kAlignLeft, 5, firstRight, CFont::kAlignLeft, 0, 0),
      5 + Width("aaa"));

  // A hit answers from the cache without measuring again.
  cache.m_Height = -77;
  // A height of -77 cannot come from measuring this text, so getting it back proves that the
  // stored result was used.
  EXPECT_EQ(height(&text, 4), -77);

  // Any change measures again: a parameter, the text changed in place, an equal text in
  // another object, new glyphs.
  EXPECT_EQ(height(&text, 5), 3 * Step() + 2 * 5);
  cache.m_Height = -77;
  // The address stays the same, so only the comparison with the stored copy can reveal this
  // change.
  text.AppendText("\naaa");
  EXPECT_EQ(height(&text, 5), 4 * Step() + 3 * 5);
  EXPECT_STREQ(cache.m_Text.GetText(), "aaa bbb ccc\naaa\naaa");
  cache.m_Height = -77;
  // Equal text at another address counts as a miss.
  const DString copy(text);
  EXPECT_EQ(height(&copy, 5), 4 * Step() + 3 * 5);
  cache.m_Height = -77;
  Font().ReleaseGlyphs();
  // Measured first: a fresh font's line step is its ascent until a glyph exists.
  const int32_t afterRelease = height(&copy, 5);
  EXPECT_EQ(afterRelease, 4 * Step() + 3 * 5);

  // The zero-terminated twins measure the same.
  EXPECT_EQ(Font().GetWrappedCStringHeight("aaa bbb ccc\naaa", width, 4, CFont::kAlignLeft, 5, firstRight,
                                           CFont::kAlignLeft, 0, 0),
            real);
  EXPECT_EQ(Font().GetWrappedCStringLineCount("aaa bbb ccc\naaa\n", width, 4, CFont::kAlignLeft, 5,
                                              firstRight, CFont::kAlignLeft, 0, 0),
            3);
  EXPECT_EQ(Font().GetWrappedCStringWidth("aaa bbb ccc\naaa", width, 4, CFont::kAlignLeft, 5, firstRight,
                                          CFont::kAlignLeft, 0, 0),
            Width("bbb ccc"));
  EXPECT_EQ(Font().GetWrappedCStringLastRight("aaa bbb ccc\naaa", width, 4, CFont::kAlignLeft, 5, firstRight,
                                              CFont::kAlignLeft, 0, 0),
            5 + Width("aaa"));

  // Nothing to lay out: no height whatever the spacing, and no edge left over from before.
  const DString empty;
  // Zero lines must not be treated as minus one gap, which would turn a spacing of 9 into a height
  // of -9.
  for (int32_t spacing : {0, 9, -9}) {
    EXPECT_EQ(height(&empty, spacing), 0) << spacing;
    EXPECT_EQ(Font().GetWrappedLastRight(&empty, width, spacing, 0, 0, 0, 0, 0, 0), 0) << spacing;
  }
  EXPECT_EQ(height(nullptr, 4), 0);
}

TEST_F(TextLayoutTest, SplitIntoLinesJoinsTheWrappedLines) {
  DString out("old");
  // The old content of the output is replaced, not appended to, and the same string is returned.
  EXPECT_STREQ(Font().SplitIntoLines(out, DString("abc def"), Width("abc d") + 1).GetText(), "abc\ndef");
  EXPECT_STREQ(Font().SplitIntoLines(out, DString("abc def"), -1).GetText(), "abc def");
  // Empty lines survive the joining, while the trailing spaces of a line do not.
  EXPECT_STREQ(Font().SplitIntoLines(out, DString("abc\n\ndef  "), -1).GetText(), "abc\n\ndef");
  EXPECT_STREQ(Font().SplitIntoLines(out, DString("W"), 1).GetText(), "");
  DString same("abc def");
  // Source and destination may be the same object.
  Font().SplitIntoLines(same, same, Width("abc d") + 1);
  EXPECT_STREQ(same.GetText(), "abc\ndef");
  DString wide;
  Font().SplitIntoLines(wide, DString(u"abc \x263A"), Width("abc ") + 1);
  EXPECT_TRUE(wide.IsWide());
  EXPECT_EQ(wide.Compare(DString(u"abc\n\x263A")), 0);

  EXPECT_EQ(Font().CountWrappedLines("abc def ghi", Width("abc d") + 1), 3);
  EXPECT_EQ(Font().CountWrappedLines("abc def ghi", -1), 1);
  EXPECT_EQ(Font().CountWrappedLines("abc\ndef", -1), 2);
}

TEST_F(TextLayoutTest, IndentedTextIndentsItsFirstLines) {
  const char* text = "aaa aaa aaa";
  // Leaves an indented line the room for one word: the 40 added here is what the indent takes
  // away.
  const int32_t width = Width("aaa ") + 1 + 40;
  // Guards the premise that a line without the indent holds two words.
  ASSERT_LT(Width("aaa aaa"), width);
  // Indented by 40 a line holds one word, the full width two.
  Canvas drawn, expected;
  // The 1 after the indent is the number of indented lines, so the second line returns to x = 10
  // and takes two words.
  EXPECT_EQ(Font().DrawIndentedText(&drawn.frame, 10, 5, text, width, 40, 1, 0, CFont::kAlignLeft),
            2 * Step());
  DrawExpected(expected, {{50, 5, "aaa"}, {10, 5 + Step(), "aaa aaa"}});
  EXPECT_TRUE(drawn == expected);

  Canvas all, allExpected;
  // A count of 0 indents each line, not none, so one word fits per line and the text needs three.
  EXPECT_EQ(Font().DrawIndentedText(&all.frame, 10, 5, text, width, 40, 0, 0, CFont::kAlignLeft), 3 * Step());
  DrawExpected(allExpected, {{50, 5, "aaa"}, {50, 5 + Step(), "aaa"}, {50, 5 + 2 * Step(), "aaa"}});
  EXPECT_TRUE(all == allExpected);
}
