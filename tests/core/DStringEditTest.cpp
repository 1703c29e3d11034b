/*
 * Exercises the editing side of the string class: appending, splicing, trimming, replacing and
 * path building. Copies may share text, so an edit must leave other holders unchanged. A string is
 * narrow or wide, and the tests fix which operations widen it. Several cases pass a string its own
 * text, which must still be readable while the string is rebuilt.
 */
#include <string>

#include <gtest/gtest.h>

#include "core/DString.h"

namespace {

TEST(DStringEdit, AppendsKeepSharersAndFollowWidthRules) {
  DString s("ab");
  const DString shared(s);
  s += 'c';
  s += "de";
  s.AppendTextN("fgh", 2);
  s.AppendRepeated('-', 3);
  EXPECT_STREQ(s.GetText(), "abcdefg---");
  EXPECT_STREQ(shared.GetText(), "ab");
  // Appending grows the block to exactly the new length, with no spare room.
  EXPECT_EQ(s.GetCapacity(), s.GetLength());
  s += static_cast<const char*>(nullptr);
  EXPECT_STREQ(s.GetText(), "abcdefg---");

  DString narrow("ab");
  // A wide source widens the result even though "cd" would fit in narrow characters.
  narrow.AppendLeftOf(DString(u"cd"), 2);
  EXPECT_TRUE(narrow.IsWide());
  EXPECT_EQ(narrow.Compare(DString("abcd")), 0);

  DString lowUnits("x");
  // Raw units behave differently from a wide string: the text stays narrow while each unit fits a
  // byte, and 0x263A is the first that does not.
  lowUnits.AppendWideN(u"yz", 2);
  EXPECT_FALSE(lowUnits.IsWide());
  EXPECT_STREQ(lowUnits.GetText(), "xyz");
  lowUnits.AppendWideChar(0x263A);
  EXPECT_TRUE(lowUnits.IsWide());
  EXPECT_EQ(lowUnits.GetAt(3), 0x263A);
  lowUnits.AppendText("!");
  EXPECT_EQ(lowUnits.GetAt(4), '!');

  DString empty;
  empty.AppendString(DString(u"w"));
  EXPECT_TRUE(empty.IsWide());

  DString repeated("a");
  repeated.AppendRepeated(0x263A, 2);
  EXPECT_TRUE(repeated.IsWide());
  EXPECT_EQ(repeated.GetLength(), 3u);
}

TEST(DStringEdit, AppendingAStringToItselfOrItsOwnText) {
  DString s("abc");
  s += s;
  EXPECT_STREQ(s.GetText(), "abcabc");
  // The argument points into the block that is about to grow, so its characters must be taken
  // before that block is given up.
  s.AppendText(s.GetText() + 3);
  EXPECT_STREQ(s.GetText(), "abcabcabc");
  DString path("dir");
  path.AppendPathText(path.GetText());
  EXPECT_STREQ(path.GetText(), "dir/dir");
  path.SetPath(path.GetText(), "x");
  EXPECT_STREQ(path.GetText(), "dir/dir/x");
}

TEST(DStringEdit, ShortenedTextLeavesNoStaleTail) {
  DString s("abcdef");
  s.TrimRight();
  s.SetText("ab");
  // The append has to end the text anew; otherwise characters of "abcdef" could show up after the
  // X.
  s.AppendChar('X');
  EXPECT_STREQ(s.GetText(), "abX");
}

TEST(DStringEdit, SetAtNeverWritesPastTheBlock) {
  DString s("abc");
  // Writing 0 inside the text cuts it there.
  s.SetAt(1, 0);
  EXPECT_STREQ(s.GetText(), "a");
  DString t("abc");
  t.SetAt(3, 'd');  // at the end: grows
  EXPECT_STREQ(t.GetText(), "abcd");
  t.SetAt(10, 'z');  // past the end: ignored
  EXPECT_STREQ(t.GetText(), "abcd");
  DString e;
  e.SetAt(0, 'q');
  EXPECT_STREQ(e.GetText(), "q");
}

TEST(DStringEdit, SpliceOperations) {
  DString s("abcd");
  s.Delete(1, 2);
  EXPECT_STREQ(s.GetText(), "ad");
  DString t("abcd");
  t.Insert(4, DString("x"));
  EXPECT_STREQ(t.GetText(), "abcdx");
  // A position past the end is treated as the end.
  t.Insert(100, DString("y"));
  EXPECT_STREQ(t.GetText(), "abcdxy");
  // The argument order differs from Insert: text first, then position. The result is the number of
  // characters inserted.
  EXPECT_EQ(t.InsertText("12", 1), 2u);
  EXPECT_STREQ(t.GetText(), "a12bcdxy");
  t.InsertChar(0, 0x263A);
  EXPECT_TRUE(t.IsWide());
  EXPECT_EQ(t.GetAt(0), 0x263A);
  // The count of 100 is cut to what follows position 1, so just the first character and the "!"
  // remain.
  t.Replace(1, 100, DString("!"));
  EXPECT_EQ(t.GetLength(), 2u);
  EXPECT_EQ(t.GetAt(1), '!');

  DString r("aXa");
  // Scanning resumes after the inserted text; otherwise replacing "a" with "aa" would match its
  // own output for ever.
  EXPECT_EQ(r.ReplaceAll("a", DString("aa")), 2u);
  EXPECT_STREQ(r.GetText(), "aaXaa");
  // An empty pattern replaces nothing.
  EXPECT_EQ(r.ReplaceAll("", DString("z")), 0u);
  DString nc("One one ONE");
  EXPECT_EQ(nc.ReplaceAllNoCase("one", DString("1")), 3u);
  EXPECT_STREQ(nc.GetText(), "1 1 1");
  DString fromStart("a.a.a");
  // The search starts at index 1, which spares the "a" at 0.
  EXPECT_EQ(fromStart.ReplaceAllString(DString("a"), DString("b"), 1), 2u);
  EXPECT_STREQ(fromStart.GetText(), "a.b.b");
  DString first("x-x");
  EXPECT_TRUE(first.ReplaceFirstText("x", "yy"));
  EXPECT_STREQ(first.GetText(), "yy-x");
  EXPECT_FALSE(first.ReplaceFirstText("q", "z"));
  EXPECT_TRUE(first.ReplaceFirst(DString("x"), DString(), 0));
  EXPECT_STREQ(first.GetText(), "yy-");

  DString sep;
  // A separator goes in only between two non-empty parts, so neither the first part nor the empty
  // one adds any.
  sep.AppendWithSeparatorText(", ", "a");
  sep.AppendWithSeparatorText(", ", "");
  sep.AppendWithSeparator(", ", DString("b"));
  sep.AppendWithSeparatorString(DString(" & "), DString("c"));
  EXPECT_STREQ(sep.GetText(), "a, b & c");
}

TEST(DStringEdit, CaseAndWhitespace) {
  DString s("ab \t\r\n");
  s.TrimRight();
  EXPECT_STREQ(s.GetText(), "ab");
  DString blank(" \t\n");
  blank.TrimLeft();
  EXPECT_TRUE(blank.IsEmpty());
  DString left("  x ");
  // Trimming must not reach this copy, which may share its text.
  const DString shared(left);
  left.TrimLeft();
  left.TrimRight();
  EXPECT_STREQ(left.GetText(), "x");
  EXPECT_STREQ(shared.GetText(), "  x ");

  DString digits("a1b2");
  digits.KeepOnlyChars("0123456789");
  EXPECT_STREQ(digits.GetText(), "12");
  DString spaced(" a b\tc\n");
  spaced.RemoveWhitespace();
  EXPECT_STREQ(spaced.GetText(), "abc");
  // 0xE9 is outside ASCII and passes through both conversions unchanged.
  DString mixed("aB\xE9z");
  mixed.MakeUpper();
  EXPECT_STREQ(mixed.GetText(), "AB\xE9Z");
  mixed.MakeLower();
  EXPECT_STREQ(mixed.GetText(), "ab\xE9z");
  mixed.CapitalizeFirst();
  EXPECT_STREQ(mixed.GetText(), "Ab\xE9z");
  DString slashes("a\\b\\c");
  slashes.ReplaceChar('\\', '/');
  EXPECT_STREQ(slashes.GetText(), "a/b/c");

  DString roomy("abcdefgh");
  roomy.TrimRight();
  roomy.SetText("ab");
  roomy.FreeExtra();
  // After a shorter text is set, giving back the spare room leaves a capacity equal to the length
  // of 2.
  EXPECT_EQ(roomy.GetCapacity(), 2u);
}

TEST(DStringEdit, PrefixesAndSuffixes) {
  DString readme("README.TXT");
  EXPECT_TRUE(readme.StripSuffixText(".txt"));
  EXPECT_STREQ(readme.GetText(), "README");
  DString dot(".txt");
  EXPECT_TRUE(dot.StripSuffixText(".txt"));
  EXPECT_TRUE(dot.IsEmpty());
  EXPECT_FALSE(DString("a").StripSuffixText(""));
  // The suffix is longer than the text, so it cannot match although the last letters agree.
  EXPECT_FALSE(DString("a").StripSuffixText("ba"));

  DString sounds("Sounds/Click");
  EXPECT_TRUE(sounds.StripPrefixText("SOUNDS/"));
  EXPECT_STREQ(sounds.GetText(), "Click");
  EXPECT_FALSE(sounds.StripPrefixText("Clicks"));
  EXPECT_TRUE(sounds.StripPrefix(DString("cl")));
  EXPECT_STREQ(sounds.GetText(), "ick");
  // A wide suffix matches narrow text, and case is ignored here too.
  EXPECT_TRUE(sounds.StripSuffix(DString(u"CK")));
  EXPECT_STREQ(sounds.GetText(), "i");
}

TEST(DStringEdit, Paths) {
  struct Case {
    const char* start;
    const char* name;
    const char* expected;
  };
  // A slash is added only if the folder is non-empty and does not already end in one. A null name
  // still gets the slash, giving "a/".
  for (const Case& c :
       {Case{"", "n", "n"}, Case{"a/", "n", "a/n"}, Case{"a", "n", "a/n"}, Case{"a", nullptr, "a/"}}) {
    DString s(c.start);
    s.AppendPathText(c.name);
    EXPECT_STREQ(s.GetText(), c.expected) << c.start;
  }
  DString p;
  p.SetPath("Data/Sounds", "Click.wav");
  EXPECT_STREQ(p.GetText(), "Data/Sounds/Click.wav");
  p.SetPath("", "Click.wav");
  EXPECT_STREQ(p.GetText(), "Click.wav");
  p.SetPathWithSuffix("Cache/", "Frame", ".frm16");
  EXPECT_STREQ(p.GetText(), "Cache/Frame.frm16");
  DString wide(u"\u263A");
  wide.SetPath("a", "b");
  EXPECT_FALSE(wide.IsWide());
  EXPECT_STREQ(wide.GetText(), "a/b");

  DString folder, name;
  // The split is at the last separator of either kind; the earlier backslash stays in the folder.
  DString::SplitPathText("Data\\Images/logo.tga", &folder, &name);
  EXPECT_STREQ(folder.GetText(), "Data\\Images");
  EXPECT_STREQ(name.GetText(), "logo.tga");
  DString::SplitPathText("logo.tga", &folder, &name);
  EXPECT_TRUE(folder.IsEmpty());
  EXPECT_STREQ(name.GetText(), "logo.tga");
  // A null output is skipped, so a caller can ask for one half only.
  DString::SplitPathText("dir/", &folder, nullptr);
  EXPECT_STREQ(folder.GetText(), "dir");
  DString whole("a/b/c");
  // The source is also the folder output, so the name must be taken before the source is
  // overwritten.
  whole.SplitPath(&whole, &name);
  EXPECT_STREQ(whole.GetText(), "a/b");
  EXPECT_STREQ(name.GetText(), "c");

  DString derived;
  // The source's file name becomes a folder marked with '-', under its own folder:
  // "Images/logo.tga" gives "Images/-logo.tga". A null suffix adds nothing.
  derived.SetDerivedPath("Cache", "Images/logo.tga", "Frames", ".frm16");
  EXPECT_STREQ(derived.GetText(), "Cache/Images/-logo.tga/Frames.frm16");
  derived.SetDerivedPath("Cache", "logo.tga", "S", nullptr);
  EXPECT_STREQ(derived.GetText(), "Cache/-logo.tga/S");
}

}  // namespace
