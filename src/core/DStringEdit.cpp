// Editing and path operations of DString. Each makes the string the sole owner of a block
// with the capacity it needs before it writes. Sources that point into the string's own
// block are kept alive by a second reference while the block is replaced.
#include <cctype>

#include "core/CharRoutines.h"
#include "core/DString.h"
#include "core/DStringBlock.h"
#include "core/SmallBlockAllocator.h"

using namespace dstring_block;

namespace {

uint32_t TextLength(const char* text) { return text ? static_cast<uint32_t>(std::strlen(text)) : 0; }

// The scan stops at the terminator or after count bytes, so text needs no terminator within count.
// "ab" with a count of 5 gives 2, "abcdef" with 3 gives 3.
uint32_t TextLengthN(const char* text, uint32_t count) {
  if (!text) return 0;
  const void* end = std::memchr(text, 0, count);
  return end ? static_cast<uint32_t>(static_cast<const char*>(end) - text) : count;
}

// The test runs before the addition, so a capacity can never wrap round to a small number. With a
// = UINT32_MAX - 1, b = 1 passes and b = 2 exits.
uint32_t CheckedSum(uint32_t a, uint32_t b) {
  if (b > UINT32_MAX - a) ExitOutOfMemory();
  return a + b;
}

bool IsPathSeparator(uint16_t c) { return c == '/' || c == '\\'; }

// The prefix and suffix tests fold down.
bool MatchesFoldDown(const DStringView& text, uint32_t start, const DStringView& part) {
  // Nothing here checks bounds: the caller must have made sure that start + part.length stays
  // within text.
  for (uint32_t i = 0; i < part.length; ++i) {
    if (FoldDown(text[start + i]) != FoldDown(part[i])) return false;
  }
  return true;
}

// An empty part counts as no match, so true means that something was removed. The length test has
// to come before the match, which reads text without a bound.
bool StripPrefixView(DString& s, const DStringView& part) {
  const DStringView text = ViewOf(s);
  if (part.length == 0 || part.length > text.length || !MatchesFoldDown(text, 0, part)) return false;
  s = s.MidFrom(part.length);
  return true;
}

bool StripSuffixView(DString& s, const DStringView& part) {
  const DStringView text = ViewOf(s);
  if (part.length == 0 || part.length > text.length) return false;
  // Cannot wrap, since a longer part was turned away above. A text of 8 units and a part of 4 are
  // compared from index 4.
  const uint32_t at = text.length - part.length;
  if (!MatchesFoldDown(text, at, part)) return false;
  // Neither view is read from here on, so it does not matter whether this call moves the block; at
  // is an index and stays valid.
  s.GetBuffer(0);
  s.ReleaseBuffer(static_cast<int32_t>(at));
  return true;
}

}  // namespace

// The common end of the append operations. The count is in units of the source's own width, and a
// caller that passes wide units above 255 must ask for makeWide to keep them whole.
void DString::AppendUnits(const void* units, bool wideUnits, uint32_t count, bool makeWide) {
  if (count == 0) return;
  DString keep;
  // This must come before MakeWide and MakeUnique, either of which may replace the block. While
  // keep shares the old block, the sole-owner step has to write into another one, so the source
  // and target of the memcpy cannot overlap.
  if (Holds(m_Block, units)) keep = *this;
  if (makeWide) MakeWide();
  const uint32_t length = GetLength();
  const uint32_t total = CheckedSum(length, count);
  MakeUnique(total);
  // The block's width decides here, not makeWide: a string that is already wide stays wide when
  // narrow text is added, and each byte is widened.
  if (m_Block->wide) {
    char16_t* out = WideText(m_Block) + length;
    if (wideUnits) {
      std::memcpy(out, units, count * sizeof(char16_t));
    } else {
      const auto* in = static_cast<const uint8_t*>(units);
      for (uint32_t i = 0; i < count; ++i) out[i] = in[i];
    }
  } else {
    uint8_t* out = NarrowText(m_Block) + length;
    if (wideUnits) {
      const auto* in = static_cast<const char16_t*>(units);
      // In this file wide units reach a narrow block only from AppendWideN, which has seen that
      // none is above 255, so the cast loses nothing.
      for (uint32_t i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(in[i]);
    } else {
      std::memcpy(out, units, count);
    }
  }
  // The copies above bring no terminator with them, and length is found by scanning for one.
  SetUnit(m_Block, total, 0);
}

// Setting a unit to 0 below the capacity ends the text there: SetAt(2, 0) on "abcd" leaves "ab".
void DString::SetAt(uint32_t index, int character) {
  const uint16_t unit = CharUnit(character);
  if (unit > 255) MakeWide();
  // Read after MakeWide, which may have put another block in place.
  const uint32_t capacity = Capacity(m_Block);
  if (index >= capacity) {
    // The slot at the capacity holds the terminator that bounds every scan; writing there
    // or beyond would overrun the block. Only an append at the end grows the block.
    if (unit == 0 || index != GetLength()) return;
    // Here index equals both the length and the old capacity: SetAt(4, 'x') on a full block of 4
    // asks for 5 and fills slot 4.
    MakeUnique(index + 1);
  } else {
    // Asking for the present capacity keeps the spare room while making sure that other strings
    // sharing the block do not see the change.
    MakeUnique(capacity);
  }
  SetUnit(m_Block, index, unit);
}

void DString::AppendChar(char character) { AppendUnits(&character, false, 1, false); }

DString& DString::operator+=(char character) {
  AppendChar(character);
  return *this;
}

void DString::AppendWideChar(char16_t character) { AppendWideN(&character, 1); }

void DString::AppendText(const char* text) { AppendTextN(text, TextLength(text)); }

DString& DString::operator+=(const char* text) {
  if (text) AppendText(text);
  return *this;
}

void DString::AppendTextN(const char* text, uint32_t count) {
  count = TextLengthN(text, count);
  if (count == 0) return;
  if (IsEmpty()) {
    SetTextN(text, count);
    return;
  }
  AppendUnits(text, false, count, false);
}

void DString::AppendWideN(const char16_t* wideText, uint32_t count) {
  if (!wideText || count == 0) return;
  uint32_t n = 0;
  // Starts from the current width, so a wide string stays wide and a narrow one is widened only if
  // some unit up to the terminator or count is above 255.
  bool needsWide = m_Block->wide;
  for (; n < count && wideText[n]; ++n) needsWide = needsWide || wideText[n] > 255;
  AppendUnits(wideText, true, n, needsWide);
}

void DString::AppendLeftOf(const DString& other, uint32_t count) {
  const uint32_t otherLength = other.GetLength();
  if (count > otherLength) count = otherLength;
  if (count == 0) return;
  if (IsEmpty()) {
    SetLeftOf(other, count);
    return;
  }
  // The string may be appended to itself, since AppendUnits notices a source inside its own block.
  // A wide source widens the result even if the units taken would fit in bytes.
  AppendUnits(Text(other.m_Block), other.IsWide(), count, other.IsWide());
}

DString& DString::AppendString(const DString& other) {
  AppendLeftOf(other, other.GetLength());
  return *this;
}

DString& DString::operator+=(const DString& other) { return AppendString(other); }

void DString::Append(const DString& other) { AppendString(other); }

void DString::AppendRepeated(int character, uint32_t count) {
  const uint16_t unit = CharUnit(character);
  // A zero unit would end the text at its first copy, so it is refused.
  if (count == 0 || unit == 0) return;
  if (unit > 255) MakeWide();
  const uint32_t length = GetLength();
  const uint32_t total = CheckedSum(length, count);
  MakeUnique(total);
  for (uint32_t i = length; i < total; ++i) SetUnit(m_Block, i, unit);
  SetUnit(m_Block, total, 0);
}

// The separator goes only between two texts that are not empty: "a" and "b" with ", " give "a, b",
// an empty string becomes "b", and an empty text adds nothing.
void DString::AppendWithSeparatorText(const char* separator, const char* text) {
  const uint32_t textLength = TextLength(text);
  if (textLength == 0) return;
  DString keep;
  if (Holds(m_Block, text) || Holds(m_Block, separator)) keep = *this;
  if (IsNotEmpty()) {
    const uint32_t separatorLength = TextLength(separator);
    Reserve(CheckedSum(CheckedSum(GetLength(), separatorLength), textLength));
    AppendTextN(separator, separatorLength);
  }
  AppendTextN(text, textLength);
}

void DString::AppendWithSeparator(const char* separator, const DString& other) {
  if (other.IsEmpty()) return;
  // The copy holds the value from before the separator is added, in case other is this string: "a"
  // joined to itself with "-" gives "a-a", not "a-a-".
  DString keep(other);
  if (IsNotEmpty()) {
    const uint32_t separatorLength = TextLength(separator);
    Reserve(CheckedSum(CheckedSum(GetLength(), separatorLength), other.GetLength()));
    AppendTextN(separator, separatorLength);
  }
  AppendString(keep);
}

void DString::AppendWithSeparatorString(const DString& separator, const DString& other) {
  if (other.IsEmpty()) return;
  // Both arguments may be this string, and the first append would change them before the second
  // one reads.
  DString keepSeparator(separator);
  DString keep(other);
  if (IsNotEmpty()) {
    Reserve(CheckedSum(CheckedSum(GetLength(), keepSeparator.GetLength()), keep.GetLength()));
    AppendString(keepSeparator);
  }
  AppendString(keep);
}

uint32_t DString::InsertText(const char* text, uint32_t index) {
  const DString inserted(text);
  Replace(index, 0, inserted);
  return inserted.GetLength();
}

// The new text is built in a separate string and assigned last, so replacement may be this string
// itself. Replacing 3 units at index 2 of "abcdef" with "X" joins "ab", "X" and "f".
void DString::Replace(uint32_t index, uint32_t count, const DString& replacement) {
  const uint32_t length = GetLength();
  if (index > length) index = length;
  // After both clamps index + count cannot overflow, and a count of UINT32_MAX means up to the
  // end.
  if (count > length - index) count = length - index;
  DString result = Left(index);
  const DString tail = MidFrom(index + count);
  // With an empty left part the first append that adds anything goes through SetLeftOf instead of
  // AppendUnits, so no room is reserved ahead.
  if (result.IsNotEmpty()) {
    result.Reserve(CheckedSum(CheckedSum(index, replacement.GetLength()), tail.GetLength()));
  }
  result.AppendString(replacement);
  result.AppendString(tail);
  *this = result;
}

void DString::Insert(uint32_t index, const DString& other) { Replace(index, 0, other); }

void DString::InsertChar(uint32_t index, int character) { Replace(index, 0, DString(character, 1)); }

void DString::Delete(uint32_t index, uint32_t count) {
  if (count == 0) return;
  Replace(index, count, DString());
}

bool DString::ReplaceFirst(const DString& find, const DString& replacement, uint32_t start) {
  const int32_t at = FindString(find, start);
  if (at < 0) return false;
  Replace(static_cast<uint32_t>(at), find.GetLength(), replacement);
  return true;
}

bool DString::ReplaceFirstText(const char* find, const char* replacement, uint32_t start) {
  return ReplaceFirstTextWith(find, DString(replacement), start);
}

bool DString::ReplaceFirstTextWith(const char* find, const DString& replacement, uint32_t start) {
  const int32_t at = FindText(find, start);
  if (at < 0) return false;
  Replace(static_cast<uint32_t>(at), TextLength(find), replacement);
  return true;
}

// Calls find with a start index until it returns a negative one, and resumes behind the inserted
// text, so a replacement that contains the needle is not replaced again. Turning "a" into "aa" in
// "aa" replaces at 0, resumes at 2, replaces there and ends with "aaaa" and a count of 2.
template <typename Finder>
uint32_t DString::ReplaceEach(Finder find, uint32_t findLength, const DString& replacement, uint32_t start) {
  // An empty needle would be found again at every position.
  if (findLength == 0) return 0;
  // The replacement may be this string, which changes with every round.
  const DString with(replacement);
  const uint32_t withLength = with.GetLength();
  uint32_t count = 0;
  for (int32_t at; (at = find(start)) >= 0;) {
    Replace(static_cast<uint32_t>(at), findLength, with);
    start = static_cast<uint32_t>(at) + withLength;
    ++count;
  }
  return count;
}

uint32_t DString::ReplaceAll(const char* find, const DString& replacement, uint32_t start) {
  // A copy, because find may point into the text that the loop is replacing.
  const DString needle(find);
  return ReplaceEach([&](uint32_t from) { return FindString(needle, from); }, needle.GetLength(), replacement,
                     start);
}

uint32_t DString::ReplaceAllNoCase(const char* find, const DString& replacement, uint32_t start) {
  const DString needle(find);
  // Whatever FindNoCase matches, the part taken out has the needle's length.
  return ReplaceEach([&](uint32_t from) { return FindNoCase(needle, from); }, needle.GetLength(), replacement,
                     start);
}

uint32_t DString::ReplaceAllString(const DString& find, const DString& replacement, uint32_t start) {
  const DString needle(find);
  return ReplaceEach([&](uint32_t from) { return FindString(needle, from); }, needle.GetLength(), replacement,
                     start);
}

uint32_t DString::ReplaceAllStringNoCase(const DString& find, const DString& replacement, uint32_t start) {
  const DString needle(find);
  return ReplaceEach([&](uint32_t from) { return FindNoCase(needle, from); }, needle.GetLength(), replacement,
                     start);
}

namespace {

// Rewrites every character through map (returning 0 drops it) after making the string its
// block's sole owner; nothing is touched when no character changes.
template <typename Map>
void RewriteChars(DString& s, Map map) {
  const uint32_t length = s.GetLength();
  uint32_t first = 0;
  for (; first < length; ++first) {
    // A dropped character maps to 0, which differs from every unit before the terminator, so this
    // test finds drops as well as changes.
    if (map(s[first]) != s[first]) break;
  }
  if (first == length) return;
  s.MakeUnique(s.GetCapacity());
  const bool wide = s.IsWide();
  void* text = wide ? static_cast<void*>(s.GetWideBuffer(0)) : static_cast<void*>(s.GetBuffer(0));
  auto* narrow = static_cast<uint8_t*>(text);
  auto* wideText = static_cast<char16_t*>(text);
  // The text is packed in place. Because out never passes i, no unit is overwritten before it is
  // read: dropping the spaces of "a b c" starts at 1, moves b to 1 and c to 2, and ends with a
  // length of 3.
  uint32_t out = first;
  for (uint32_t i = first; i < length; ++i) {
    const uint16_t c = map(wide ? wideText[i] : narrow[i]);
    if (c == 0) continue;
    if (wide) {
      wideText[out++] = c;
    } else {
      // A narrow block is not widened here; it takes the low byte of what map returns.
      narrow[out++] = static_cast<uint8_t>(c);
    }
  }
  s.ReleaseBuffer(static_cast<int32_t>(out));
}

}  // namespace

void DString::ReplaceChar(char from, char to) {
  const uint16_t f = CharUnit(from);
  const uint16_t t = CharUnit(to);
  // A zero target would make RewriteChars drop the characters instead of replacing them.
  if (f == 0 || t == 0) return;
  RewriteChars(*this, [f, t](uint16_t c) { return c == f ? t : c; });
}

void DString::RemoveWhitespace() {
  RewriteChars(*this, [](uint16_t c) { return IsWhitespaceChar(c) ? uint16_t(0) : c; });
}

void DString::KeepOnlyChars(const char* allowed) {
  // The set must be a copy, since allowed may point into the block being rewritten.
  const DString set(allowed);
  RewriteChars(*this, [&set](uint16_t c) { return set.FindChar(c) >= 0 ? c : uint16_t(0); });
}

void DString::MakeUpper() {
  RewriteChars(*this, [](uint16_t c) { return static_cast<uint16_t>(FoldUp(c)); });
}

void DString::MakeLower() {
  RewriteChars(*this, [](uint16_t c) { return static_cast<uint16_t>(FoldDown(c)); });
}

void DString::CapitalizeFirst() {
  if (IsEmpty() || StartsWithUpper()) return;
  const uint16_t c = UnitAt(m_Block, 0);
  // std::toupper is defined only for unsigned char values and EOF.
  if (c > 255) return;
  const int upper = std::toupper(c);
  if (upper != c) SetAt(0, upper);
}

void DString::TrimRight() {
  const uint32_t length = GetLength();
  uint32_t n = length;
  while (n > 0 && IsWhitespaceChar(UnitAt(m_Block, n - 1))) --n;
  if (n == length) return;
  // Other strings may share the block and must keep their trailing whitespace. The index n stays
  // valid, as the text itself is unchanged.
  MakeUnique(Capacity(m_Block));
  SetUnit(m_Block, n, 0);
}

void DString::TrimLeft() {
  const uint32_t n = CountLeadingWhitespace();
  if (n > 0) *this = MidFrom(n);
}

bool DString::StripPrefixText(const char* prefix) { return StripPrefixView(*this, ViewOf(prefix)); }

bool DString::StripPrefix(const DString& prefix) {
  const DString keep(prefix);
  return StripPrefixView(*this, ViewOf(keep));
}

bool DString::StripSuffixText(const char* suffix) { return StripSuffixView(*this, ViewOf(suffix)); }

bool DString::StripSuffix(const DString& suffix) {
  const DString keep(suffix);
  return StripSuffixView(*this, ViewOf(keep));
}

// Moves the text into a block of exactly its length. A narrow text of 5 units in a block of
// capacity 64 goes from 74 bytes to 15.
void DString::FreeExtra() {
  const uint32_t length = GetLength();
  if (length == 0) {
    Reset();
    return;
  }
  if (length >= Capacity(m_Block)) return;
  DStringBlock* block = New(length, m_Block->wide);
  // New has already set the terminator at length, so only the units are copied, and this must
  // happen before the old block is released.
  std::memcpy(Text(block), Text(m_Block), length * (m_Block->wide ? 2u : 1u));
  Release(m_Block);
  m_Block = block;
}

void DString::AppendPathN(const char* text, uint32_t count) {
  count = TextLengthN(text, count);
  DString keep;
  if (text && Holds(m_Block, text)) keep = *this;
  const uint32_t length = GetLength();
  // Only '/' counts as a separator already in place. An empty string gets none, while an empty
  // text still adds one: "a" becomes "a/".
  if (length > 0 && UnitAt(m_Block, length - 1) != '/') {
    Reserve(CheckedSum(length, CheckedSum(count, 1)));
    AppendChar('/');
  }
  AppendTextN(text, count);
}

void DString::AppendPath(const DString& other) {
  // If other is this string, the '/' added below would become part of it; with the copy, "a" gives
  // "a/a".
  const DString keep(other);
  const uint32_t length = GetLength();
  if (length > 0 && UnitAt(m_Block, length - 1) != '/') {
    Reserve(CheckedSum(length, CheckedSum(keep.GetLength(), 1)));
    AppendChar('/');
  }
  AppendString(keep);
}

void DString::AppendPathText(const char* text) { AppendPathN(text, TextLength(text)); }

void DString::SetPath(const char* folder, const char* name) { SetPathWithSuffix(folder, name, nullptr); }

void DString::SetPathWithSuffix(const char* folder, const char* name, const char* suffix) {
  // A part may point into this string's block: a second reference keeps that block alive
  // while the new text is written into another.
  DString keep;
  if (Holds(m_Block, folder) || Holds(m_Block, name) || Holds(m_Block, suffix)) keep = *this;
  const uint32_t folderLength = TextLength(folder);
  const uint32_t nameLength = TextLength(name);
  const uint32_t suffixLength = TextLength(suffix);
  const bool separator = folderLength > 0 && folder[folderLength - 1] != '/';
  // The extra 1 is room for the separator, counted even when folder already ends in one. "data",
  // "a" and ".png" need 4 + 1 + 4 + 1 = 10, the length of "data/a.png".
  const uint32_t total = CheckedSum(CheckedSum(folderLength, nameLength), CheckedSum(suffixLength, 1));
  SetNarrowBuffer(total);
  char* out = GetBuffer(0);
  uint32_t at = 0;
  // A null part has length 0, and the test keeps the null pointer away from memcpy.
  if (folderLength) std::memcpy(out, folder, folderLength);
  at += folderLength;
  if (separator) out[at++] = '/';
  if (nameLength) std::memcpy(out + at, name, nameLength);
  at += nameLength;
  if (suffixLength) std::memcpy(out + at, suffix, suffixLength);
  at += suffixLength;
  ReleaseBuffer(static_cast<int32_t>(at));
}

// Cuts at the last '/' or '\', which goes into neither part: "a/b/c.png" gives "a/b" and "c.png".
// Without a separator the folder is empty and the name is the whole text.
void DString::SplitPathText(const char* path, DString* folder, DString* name) {
  const DString whole(path);
  const uint32_t length = whole.GetLength();
  uint32_t nameStart = length;
  while (nameStart > 0 && !IsPathSeparator(whole[nameStart - 1])) --nameStart;
  // Both parts are finished before either output is written, so path may point into one of the
  // output strings.
  const DString namePart = whole.MidFrom(nameStart);
  const DString folderPart = nameStart > 0 ? whole.Left(nameStart - 1) : DString();
  if (name) *name = namePart;
  if (folder) *folder = folderPart;
}

void DString::SplitPath(DString* folder, DString* name) const {
  // SplitPathText reads 8-bit text, so a copy is narrowed and this string keeps its width.
  DString narrow(*this);
  narrow.MakeNarrow();
  SplitPathText(narrow.GetText(), folder, name);
}

// Root "r", path "a/b.txt", subfolder "s" and suffix ".x" give "r/a/-b.txt/s.x". The arguments are
// copied or split before the buffer is set, since they may point into this string.
void DString::SetDerivedPath(const char* root, const char* path, const char* subfolder, const char* suffix) {
  const DString rootText(root);
  const DString subfolderText(subfolder);
  const DString suffixText(suffix);
  DString folder;
  DString name;
  SplitPathText(path, &folder, &name);
  // The 4 covers the '-' and up to three separators; the example above needs 1 + 1 + 5 + 4 + 1 + 2
  // = 14.
  const uint32_t total = CheckedSum(
      CheckedSum(CheckedSum(rootText.GetLength(), folder.GetLength()), CheckedSum(name.GetLength(), 4)),
      CheckedSum(subfolderText.GetLength(), suffixText.GetLength()));
  SetNarrowBuffer(total);
  SetText(rootText.GetText());
  // An empty folder still leaves a '/' after the root, and the next call then adds no second one:
  // "r/-b.txt".
  AppendPath(folder);
  AppendPathN("-", 1);
  AppendString(name);
  AppendPathN(subfolderText.GetText(), subfolderText.GetLength());
  AppendString(suffixText);
}
