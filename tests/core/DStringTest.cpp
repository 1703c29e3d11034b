/*
 * Checks fixed cases of a string class that holds 8-bit or 16-bit text in blocks which copies
 * share until one of them is written to. Sharing is observed from outside, by comparing text
 * pointers before and after an operation. Contents are compared as C strings while the text is
 * narrow, and unit by unit where it is wide. Many checks sit on a boundary, such as a position at
 * the end, a count of zero, a null text or a capacity that just suffices. The expected capacities
 * are part of the checked behaviour, so a change of the growth rule shows up here.
 */
#include "core/DString.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

// Blocks are identified through the text pointer: strings that share a block share it.
const void* BlockOf(const DString& s) { return s.GetText(); }

// Wide text cannot be checked with EXPECT_STREQ against a narrow literal, so it is copied into a
// u16string first.
std::u16string Units(const DString& s) {
  std::u16string out;
  for (uint32_t i = 0; i < s.GetLength(); ++i) out += static_cast<char16_t>(s[i]);
  return out;
}

// Seven empty strings are made and released in each of 1000 rounds while reference stays alive. If
// those releases could free the common block, the pointer checks or the last two lines would no
// longer hold.
TEST(DString, EmptyStringsShareOneBlockThatSurvivesReleases) {
  const DString reference;
  for (int i = 0; i < 1000; ++i) {
    DString a;
    DString b(nullptr);
    DString c(static_cast<const char*>(nullptr));
    DString d("abc", 0);
    DString e("");
    // Position 5 lies past the four characters, while the next line asks for no characters at a
    // valid position; both must end in the common empty block.
    DString f = DString("abcd").Mid(5, 1);
    DString g = DString("abcd").Mid(1, 0);
    for (const DString* s : {&a, &b, &c, &d, &e, &f, &g}) {
      EXPECT_EQ(BlockOf(*s), BlockOf(reference));
      EXPECT_EQ(s->GetLength(), 0u);
      EXPECT_EQ(s->GetCapacity(), 0u);
    }
  }
  EXPECT_TRUE(reference.IsEmpty());
  EXPECT_STREQ(reference.GetText(), "");
}

TEST(DString, CopyThenAppendLeavesTheOriginalAndGivesAnExactCapacity) {
  const DString original("hello");
  DString copy(original);
  EXPECT_EQ(BlockOf(copy), BlockOf(original));
  // The block is shared at this point, so the append has to move copy to a block of its own. That
  // block has room for exactly the 12 characters of "hello, world".
  copy.AppendText(", world");
  EXPECT_STREQ(original.GetText(), "hello");
  EXPECT_STREQ(copy.GetText(), "hello, world");
  EXPECT_EQ(copy.GetCapacity(), copy.GetLength());
  EXPECT_EQ(original.GetCapacity(), 5u);

  DString assigned;
  assigned = original;
  EXPECT_EQ(BlockOf(assigned), BlockOf(original));
  assigned = assigned;
  EXPECT_STREQ(assigned.GetText(), "hello");
}

TEST(DString, ConstructionForms) {
  EXPECT_STREQ(DString("abcdef", 3).GetText(), "abc");
  EXPECT_EQ(DString("abcdef", 3).GetCapacity(), 3u);
  EXPECT_STREQ(DString('x', 3).GetText(), "xxx");
  const DString repeatedWide(0x263A, 2);
  EXPECT_TRUE(repeatedWide.IsWide());
  EXPECT_EQ(Units(repeatedWide), u"\u263A\u263A");
  // For wide text the second argument is a capacity and not a length: there is room for 4 units,
  // while the text has 2. The byte size of 6 counts the terminator, (2 + 1) * 2.
  const DString wide(u"ab", 4);
  EXPECT_TRUE(wide.IsWide());
  EXPECT_EQ(wide.GetCapacity(), 4u);
  EXPECT_EQ(wide.GetLength(), 2u);
  EXPECT_EQ(wide.GetByteSize(), 6u);
  // Each count limits its own text, so only "cd" is taken from "cde".
  EXPECT_STREQ(DString::DStringConcat("ab", 2, "cde", 2).GetText(), "abcd");
}

TEST(DString, SetAtAboveByteRangeWidensAndMakeNarrowStars) {
  DString s("abc");
  const DString shared(s);
  // 0x263A does not fit in a byte, so the whole string changes to 16-bit units. The sharer must
  // keep its narrow block.
  s.SetAt(0, 0x263A);
  EXPECT_TRUE(s.IsWide());
  EXPECT_EQ(s.GetLength(), 3u);
  EXPECT_EQ(s.GetAt(0), 0x263A);
  EXPECT_STREQ(shared.GetText(), "abc");
  // MakeNarrow puts '*' where a unit does not fit in a byte, whereas TruncateToNarrow below keeps
  // the low byte, so 0x263A becomes 0x3A.
  s.MakeNarrow();
  EXPECT_FALSE(s.IsWide());
  EXPECT_STREQ(s.GetText(), "*bc");

  DString t(u"\u263Axy");
  t.TruncateToNarrow();
  EXPECT_EQ(t.GetByteAt(0), 0x3A);
}

TEST(DString, ComparisonsFollowTheSignRuleAcrossWidths) {
  const DString narrowB("b");
  const DString wideA(u"a");
  EXPECT_GT(narrowB.Compare(wideA), 0);
  EXPECT_LT(wideA.Compare(narrowB), 0);

  // Byte 0xE9 and unit U+00E9 are the same character. Reading the byte as a signed char would make
  // them differ, in comparisons and in searches alike.
  const DString narrowE9("\xE9");
  const DString wideE9(u"\u00E9");
  EXPECT_EQ(narrowE9.Compare(wideE9), 0);
  EXPECT_EQ(wideE9.Compare(narrowE9), 0);
  EXPECT_EQ(DString(u"x\u00E9y").FindString(narrowE9), 1);
  EXPECT_EQ(DString("x\xE9y").FindString(wideE9), 1);

  // These lines expect exactly -1, 0 or 1 and not just a sign. A null text counts as empty, so "a"
  // is greater than it.
  EXPECT_EQ(DString().Compare(DString("a")), -1);
  EXPECT_EQ(DString("a").Compare(DString()), 1);
  EXPECT_EQ(DString().Compare(DString()), 0);
  EXPECT_EQ(DString("a").CompareToText(nullptr), 1);
  EXPECT_EQ(DString("abc").Compare(DString("abd")), -1);
  EXPECT_EQ(DString("\xFF").Compare(DString("a")), 1);  // bytes compare unsigned

  // The two widths order '_' (0x5F) differently: it is below 'a' (0x61) but above 'A' (0x41).
  // Narrow text therefore compares as lower case and wide text as upper case, and using one fold
  // for both would change sort orders.
  EXPECT_LT(DString("_").CompareNoCase(DString("a")), 0);
  EXPECT_GT(DString(u"_").CompareNoCase(DString(u"a")), 0);
  EXPECT_EQ(DString("ABC").CompareNoCase(DString("abc")), 0);
  EXPECT_EQ(DString(u"ABC").CompareNoCaseToText("abc"), 0);
  // Only the first three characters count, so X and y are not reached; with a count of 0 any two
  // texts are equal.
  EXPECT_EQ(DString("abcX").CompareNoCaseN(DString("ABCy"), 3), 0);
  EXPECT_EQ(DString("abc").CompareNoCaseN(DString("zzz"), 0), 0);
  EXPECT_EQ(DString("abcd").CompareN(DString("abzz"), 2), 0);

  // EqualsNoCase answers as CompareNoCase == 0 does, also past an equal start.
  const char* const texts[] = {"",           "a",          "A",         "ab",
                               "Item Count", "item count", "Item Coun", "Item CountX",
                               "\xC9t\xE9",  "\xE9T\xC9",  "_",         "Values"};
  for (const char* a : texts) {
    for (const char* b : texts) {
      // The expected value comes from CompareNoCase itself, so the check is that both methods
      // agree on each pair, not what the answer is.
      EXPECT_EQ(DString(a).EqualsNoCase(DString(b)), DString(a).CompareNoCase(DString(b)) == 0)
          << a << " / " << b;
    }
    EXPECT_EQ(DString(a).EqualsNoCase(DString(u"ab")), DString(a).CompareNoCase(DString(u"ab")) == 0) << a;
  }
}

TEST(DString, SearchBounds) {
  const DString s("abcba");
  // The last argument gives the direction, 1 forwards and 0 backwards. A start at the length, here
  // 5, finds nothing. Backwards from 3 the search passes "bcb" and reaches the 'a' at 0.
  EXPECT_EQ(s.FindChar('a', 5, 1), -1);
  EXPECT_EQ(s.FindChar('a', 4, 0), 4);
  EXPECT_EQ(s.FindChar('a', 3, 0), 0);
  EXPECT_EQ(s.FindChar('c', 0, 1), 2);
  // An empty search text matches right at the start position.
  EXPECT_EQ(s.FindString(DString(), 2), 2);
  EXPECT_EQ(s.FindString(DString("b"), 2), 3);
  EXPECT_EQ(s.FindText("cb"), 2);
  EXPECT_EQ(s.FindTextNoCase("CB"), 2);
  EXPECT_EQ(s.FindText("zz"), -1);
  EXPECT_EQ(DString("x\xC9").FindTextNoCase("\xE9"), -1);  // fold down touches only A-Z
  EXPECT_EQ(DString(u"aBc").FindNoCase(DString("bC")), 1);
  EXPECT_EQ(s.CountChar('b'), 2u);
  // Two line feeds make three lines: the empty rest after the last one counts too.
  EXPECT_EQ(DString("a\nb\n").CountLines(), 3u);
}

TEST(DString, Substrings) {
  const DString s("abcd");
  // A count beyond the end is cut to the two characters left.
  EXPECT_STREQ(s.Mid(2, 100).GetText(), "cd");
  EXPECT_TRUE(s.Mid(5, 1).IsEmpty());
  EXPECT_TRUE(s.Mid(4, 1).IsEmpty());
  EXPECT_STREQ(s.Left(2).GetText(), "ab");
  EXPECT_STREQ(s.MidFrom(1).GetText(), "bcd");
  // A part that covers the whole string is no new text but another sharer of the same block.
  // Right(10) on three characters counts as the whole as well.
  EXPECT_EQ(BlockOf(s.MidFrom(0)), BlockOf(s));
  EXPECT_EQ(BlockOf(s.Mid(0, 4)), BlockOf(s));
  const DString abc("abc");
  EXPECT_EQ(BlockOf(abc.Right(10)), BlockOf(abc));
  EXPECT_STREQ(abc.Right(2).GetText(), "bc");

  DString before, after;
  // Only the first '=' splits; later ones stay in the second part. Without a match the whole text
  // goes to before, and after is cleared of its old value.
  DString("key=value=x").SplitAtChar(before, after, '=');
  EXPECT_STREQ(before.GetText(), "key");
  EXPECT_STREQ(after.GetText(), "value=x");
  DString("plain").SplitAtChar(before, after, '=');
  EXPECT_STREQ(before.GetText(), "plain");
  EXPECT_TRUE(after.IsEmpty());
  DString self("a:b");
  // The string is its own first output, so the second part must be taken before self is
  // overwritten.
  self.SplitAtChar(self, after, ':');
  EXPECT_STREQ(self.GetText(), "a");
  EXPECT_STREQ(after.GetText(), "b");
}

TEST(DString, AssignmentAndBuffers) {
  DString s("a long enough text");
  const uint32_t capacity = s.GetCapacity();
  const void* block = BlockOf(s);
  s.SetText("short");
  EXPECT_EQ(BlockOf(s), block);  // sole owner with room keeps its block
  EXPECT_EQ(s.GetCapacity(), capacity);
  s.Empty();
  EXPECT_EQ(BlockOf(s), block);
  EXPECT_TRUE(s.IsEmpty());

  DString wide(u"\u263A");
  // Narrow text set on a wide string makes it narrow again.
  wide.SetText("abc");
  EXPECT_FALSE(wide.IsWide());
  EXPECT_STREQ(wide.GetText(), "abc");

  DString buffer;
  char* out = buffer.GetBuffer(10);
  // Exactly ten bytes are written with no terminator; ReleaseBuffer(4) then ends the text after
  // "0123".
  std::memcpy(out, "0123456789", 10);
  buffer.ReleaseBuffer(4);
  EXPECT_STREQ(buffer.GetText(), "0123");
  EXPECT_EQ(buffer.GetCapacity(), 10u);
  buffer.ReleaseBuffer(1000);  // clamped to the capacity
  // The length stays 4 and does not become 10, because the text still ends at the terminator set
  // by the first release.
  EXPECT_EQ(buffer.GetLength(), 4u);

  DString sole("keep me");
  const void* soleBlock = BlockOf(sole);
  // A sole owner with enough room gets its own block back, with the old text still in it.
  EXPECT_EQ(sole.GetBufferDiscard(3), soleBlock);
  EXPECT_STREQ(sole.GetText(), "keep me");
  const DString sharer(sole);
  // The block is now shared, so a fresh one is handed out. It keeps the old capacity of 7 although
  // only 3 was asked for.
  char* fresh = sole.GetBufferDiscard(3);
  EXPECT_NE(static_cast<const void*>(fresh), soleBlock);
  EXPECT_EQ(sole.GetCapacity(), 7u);
  // Four bytes include the terminator, which is why no ReleaseBuffer follows.
  std::memcpy(fresh, "new", 4);
  EXPECT_STREQ(sole.GetText(), "new");
  EXPECT_STREQ(sharer.GetText(), "keep me");
  DString nothing;
  EXPECT_EQ(nothing.GetBufferDiscard(0), BlockOf(DString()));
  DString wideBuffer(u"\u263A\u263A");
  std::memcpy(wideBuffer.GetBufferDiscard(2), "ok", 3);
  EXPECT_FALSE(wideBuffer.IsWide());
  EXPECT_STREQ(wideBuffer.GetText(), "ok");

  DString shared("xyz");
  const DString other(shared);
  shared.Reserve(2);  // enough room already: stays shared
  EXPECT_EQ(BlockOf(shared), BlockOf(other));
  // Asking for no extra room still has to separate the block from its sharer, since the caller
  // writes through the pointer.
  shared.GetBuffer(0)[0] = 'X';
  EXPECT_STREQ(other.GetText(), "xyz");
  EXPECT_STREQ(shared.GetText(), "Xyz");
}

TEST(DString, MeasurementAndClassification) {
  EXPECT_TRUE(DString(" \t\r\n").IsBlank());
  EXPECT_TRUE(DString().IsBlank());
  EXPECT_FALSE(DString(" x ").IsBlank());
  EXPECT_EQ(DString("  \tx").CountLeadingWhitespace(), 3u);
  EXPECT_TRUE(DString(" x").IsWhitespaceAt(0));
  EXPECT_FALSE(DString().IsWhitespaceAt(0));
  EXPECT_TRUE(DString("Abc").StartsWithUpper());
  EXPECT_FALSE(DString("abc").StartsWithUpper());
  EXPECT_FALSE(DString().StartsWithUpper());
  EXPECT_TRUE(DString("AB1").HasNoLowercase());
  EXPECT_FALSE(DString("ABc").HasNoLowercase());
  // 0xFF is the last unit that fits in a byte and 0x100 the first that does not.
  EXPECT_TRUE(DString(u"\u00FFa").FitsInNarrow());
  EXPECT_FALSE(DString(u"\u0100").FitsInNarrow());
  // Reading at or past the end gives 0 instead of failing.
  EXPECT_EQ(DString("abc").GetAt(3), 0);
  EXPECT_EQ(DString("abc").GetAt(100), 0);
  // Two units of two bytes; unlike GetByteSize, the terminator is not counted.
  EXPECT_EQ(DString(u"ab").GetByteLength(), 4u);
  EXPECT_EQ(GetWhitespaceSet().GetLength(), 4u);
}

}  // namespace

// Texts of every short length copied into a block that holds them, from outside it and from
// inside it (one byte further on), and the registered-bytes test beside them.
TEST(DString, MeasuredTextsOfEveryLengthFitInPlace) {
  const std::string source = "0123456789abcdefghijklmnopqrstuvwxyz";
  // n runs from 1 to 34, so the longest read, n + 1 bytes from the second character, still ends
  // inside the 36 characters.
  for (uint32_t n = 1; n + 1 < source.size(); ++n) {
    DString s(source.c_str());
    // The source has no terminator after n bytes, so the length must come from the argument alone.
    s.SetTextMeasured(source.data() + 1, n);
    EXPECT_EQ(std::string(s.GetText()), source.substr(1, n)) << n;
    // True needs both the same bytes and the same length: a start one byte earlier or a count one
    // larger must fail.
    EXPECT_TRUE(s.HoldsBytes(source.data() + 1, n)) << n;
    EXPECT_FALSE(s.HoldsBytes(source.data(), n)) << n;
    EXPECT_FALSE(s.HoldsBytes(source.data() + 1, n + 1)) << n;
    DString forward(source.c_str());
    // Source and target overlap, shifted by one byte within the same block, so a copy that relies
    // on separate memory could spoil the text.
    forward.SetTextMeasured(forward.GetText() + 1, n);
    EXPECT_EQ(std::string(forward.GetText()), source.substr(1, n)) << n;
  }
}
