/*
 * Builds, assigns, measures, compares, searches and slices strings, and hands out their raw
 * buffers. A string holds one counted reference to a block, either fresh from New or the shared
 * empty one from EmptyRef, and Release gives it back. Comparisons and searches walk 8-bit text
 * directly or go through a DStringView, which hides the width. Setters and conversions build a new
 * block before they release the old one, or write in place when the string is the sole owner and
 * has the room. A writer gets a buffer, fills it and can then set the length with ReleaseBuffer.
 */
#include "core/DString.h"

#include <cctype>
#include <cwctype>

#include "core/CharRoutines.h"
#include "core/DStringBlock.h"
#include "core/SmallBlockAllocator.h"

using namespace dstring_block;

static_assert(sizeof(DString) == sizeof(void*), "a DString is one pointer");

namespace {

// Constant-initialised, so strings built during static initialisation of other files find
// it ready. Its count starts at 1 and it is never freed.
DStringBlock g_EmptyBlock = {1, 0, 0, {0, 0, 0}};

// The largest capacity whose block size still fits the 32-bit size field.
constexpr uint32_t kMaxCapacity = 0x7FFFFFF0u;

}  // namespace

// Counted like any other block, so callers can Release it without asking which block they hold.
// While a string is on it the count is 2 or more, so the sole-owner tests fail and writers stay
// off it.
DStringBlock* dstring_block::EmptyRef() {
  AddRef(&g_EmptyBlock);
  return &g_EmptyBlock;
}

// The returned block carries one reference that belongs to the caller. Capacity 5 takes 5 + 10 =
// 15 bytes as 8-bit text; as UTF-16 it takes 2 * 5 + 12 = 22, with size field 11.
DStringBlock* dstring_block::New(uint32_t capacity, bool wide) {
  if (capacity > kMaxCapacity) ExitOutOfMemory();
  const size_t bytes = wide ? 2 * size_t(capacity) + 12 : size_t(capacity) + 10;
  auto* block = static_cast<DStringBlock*>(GetSmallBlockAllocator()->Alloc(bytes));
  block->refCount = 1;
  block->sizeField = wide ? 2 * capacity + 1 : capacity;
  block->wide = wide ? 1 : 0;
  if (wide) {
    block->text[0] = 0;
    // With a terminator at both ends the block reads as empty at once, and a caller that fills the
    // whole capacity need not write one of its own.
    WideText(block)[capacity] = 0;
    WideText(block)[0] = 0;
  } else {
    NarrowText(block)[capacity] = 0;
    NarrowText(block)[0] = 0;
  }
  return block;
}

void dstring_block::Release(DStringBlock* block) {
  // Free needs the block's size, which is worked out from the block itself, so the size field and
  // wide flag must stay as New set them.
  if (--block->refCount == 0 && block != &g_EmptyBlock) GetSmallBlockAllocator()->Free(block, Bytes(block));
}

// The view borrows the text and keeps the length measured now, so it must not outlive the string
// or a change to it.
DStringView ViewOf(const DString& s) {
  DStringView view{nullptr, nullptr, s.GetLength()};
  if (s.IsWide()) {
    view.wide = s.GetData();
  } else {
    view.narrow = reinterpret_cast<const uint8_t*>(s.GetText());
  }
  return view;
}

DStringView ViewOf(const char* text) {
  if (!text) text = "";
  return DStringView{reinterpret_cast<const uint8_t*>(text), nullptr,
                     static_cast<uint32_t>(std::strlen(text))};
}

namespace {

// fold 1 folds up, -1 folds down, 0 leaves the character alone.
int Fold(int c, int fold) { return fold > 0 ? FoldUp(c) : fold < 0 ? FoldDown(c) : c; }

// Compares at most count characters after the rule every comparison starts with (an empty
// string sorts before a non-empty one): the difference of the first unequal values, or
// with signOnly -1/+1.
int CompareViews(const DStringView& a, const DStringView& b, uint32_t count, int fold, bool signOnly) {
  // This rule runs before count is looked at, so an empty string differs from a non-empty one even
  // when count is 0.
  if (a.length == 0) return b.length == 0 ? 0 : -1;
  if (b.length == 0) return 1;
  for (uint32_t i = 0; i < count; ++i) {
    // Past its end a text reads as 0, so "ab" against "abc" meets 0 and 'c' at index 2 and sorts
    // first. Equal texts reach 0 together and leave the loop, which is why UINT32_MAX can serve as
    // "no limit".
    const int ca = Fold(i < a.length ? a[i] : 0, fold);
    const int cb = Fold(i < b.length ? b[i] : 0, fold);
    if (ca != cb) {
      if (signOnly) return ca < cb ? -1 : 1;
      return ca - cb;
    }
    if (ca == 0) break;
  }
  return 0;
}

// CompareViews for two 8-bit texts, read up to their terminators instead of measured first;
// one loop per fold, so the loop itself does not ask which.
template <int kFold>
int CompareNarrowFolded(const uint8_t* a, const uint8_t* b, uint32_t count, bool signOnly) {
  if (a[0] == 0) return b[0] == 0 ? 0 : -1;
  if (b[0] == 0) return 1;
  for (uint32_t i = 0; i < count; ++i) {
    const int ca = Fold(a[i], kFold);
    const int cb = Fold(b[i], kFold);
    if (ca != cb) {
      if (signOnly) return ca < cb ? -1 : 1;
      return ca - cb;
    }
    if (ca == 0) break;
  }
  return 0;
}

int CompareNarrow(const uint8_t* a, const uint8_t* b, uint32_t count, int fold, bool signOnly) {
  if (fold > 0) return CompareNarrowFolded<1>(a, b, count, signOnly);
  if (fold < 0) return CompareNarrowFolded<-1>(a, b, count, signOnly);
  return CompareNarrowFolded<0>(a, b, count, signOnly);
}

const uint8_t* NarrowOf(const char* text) { return reinterpret_cast<const uint8_t*>(text ? text : ""); }

int32_t FindView(const DStringView& haystack, const DStringView& needle, uint32_t start, int fold) {
  // Tested before the empty needle, so an empty needle is found at start only when start lies
  // inside the text; an empty haystack gives -1.
  if (start >= haystack.length) return -1;
  if (needle.length == 0) return static_cast<int32_t>(start);
  if (needle.length > haystack.length) return -1;
  for (uint32_t i = start; i + needle.length <= haystack.length; ++i) {
    uint32_t k = 0;
    while (k < needle.length && Fold(haystack[i + k], fold) == Fold(needle[k], fold)) ++k;
    if (k == needle.length) return static_cast<int32_t>(i);
  }
  return -1;
}

uint32_t StrNLen(const char* text, uint32_t count) {
  if (count <= 32) {
    // Short texts (names, values, lines of object text) end sooner than memchr starts up.
    uint32_t n = 0;
    while (n < count && text[n] != 0) ++n;
    return n;
  }
  const void* end = std::memchr(text, 0, count);
  return end ? static_cast<uint32_t>(static_cast<const char*>(end) - text) : count;
}

// Values below 256 go to the byte functions, whose argument must fit an unsigned char; larger
// units go to the wide ones. Both follow the current C locale.
bool IsUpperChar(uint16_t c) { return c < 256 ? std::isupper(c) != 0 : std::iswupper(c) != 0; }
bool IsLowerChar(uint16_t c) { return c < 256 ? std::islower(c) != 0 : std::iswlower(c) != 0; }

}  // namespace

DString::DString() : m_Block(EmptyRef()) {}

DString::DString(const DString& other) : m_Block(other.m_Block) { AddRef(m_Block); }

// The source moves to the shared empty block, not to null, because methods such as GetText read
// m_Block without a check.
DString::DString(DString&& other) noexcept : m_Block(other.m_Block) { other.m_Block = EmptyRef(); }

DString::DString(std::nullptr_t) : m_Block(EmptyRef()) {}

DString::DString(const char* text) : m_Block(nullptr) {
  if (!text || !*text) {
    m_Block = EmptyRef();
    return;
  }
  const uint32_t length = static_cast<uint32_t>(std::strlen(text));
  m_Block = New(length, false);
  std::memcpy(NarrowText(m_Block), text, length);
}

DString::DString(const char* text, uint32_t count) : m_Block(nullptr) {
  if (!text || count == 0) {
    m_Block = EmptyRef();
    return;
  }
  // Capacity is count even when a NUL ends the text sooner: count 10 over "abc" gives length 3 in
  // a block for 10.
  m_Block = New(count, false);
  const uint32_t n = StrNLen(text, count);
  std::memcpy(NarrowText(m_Block), text, n);
  NarrowText(m_Block)[n] = 0;
}

DString::DString(const char16_t* wideText) : m_Block(nullptr) {
  if (!wideText || !*wideText) {
    m_Block = EmptyRef();
    return;
  }
  const uint32_t length = WideStrLen(wideText);
  m_Block = New(length, true);
  std::memcpy(WideText(m_Block), wideText, length * sizeof(char16_t));
}

DString::DString(const char16_t* wideText, uint32_t count) : m_Block(nullptr) {
  if (!wideText || count == 0) {
    m_Block = EmptyRef();
    return;
  }
  m_Block = New(count, true);
  WideStrNCpy(WideText(m_Block), wideText, count);
}

DString::DString(int character, uint32_t count) : m_Block(nullptr) {
  const uint16_t unit = CharUnit(character);
  // Character 0 is the terminator, so repeating it can only give the empty string.
  if (count == 0 || unit == 0) {
    m_Block = EmptyRef();
    return;
  }
  m_Block = New(count, unit > 255);
  for (uint32_t i = 0; i < count; ++i) SetUnit(m_Block, i, unit);
}

// Takes the counts as they are, without looking for a NUL, so each pointer needs that many
// readable bytes. A null pointer counts as an empty piece.
DString DString::DStringConcat(const char* text1, uint32_t count1, const char* text2, uint32_t count2) {
  if (!text1) count1 = 0;
  if (!text2) count2 = 0;
  if (count1 + count2 == 0) return DString();
  DStringBlock* block = New(count1 + count2, false);
  if (count1) std::memcpy(NarrowText(block), text1, count1);
  if (count2) std::memcpy(NarrowText(block) + count1, text2, count2);
  return DString(block);
}

DString::~DString() {
  if (m_Block) Release(m_Block);
  m_Block = nullptr;
}

DString& DString::operator=(const DString& other) {
  if (m_Block != other.m_Block) {
    // Taken before the release, so the incoming block has its new reference before the old one
    // goes.
    AddRef(other.m_Block);
    Release(m_Block);
    m_Block = other.m_Block;
  }
  return *this;
}

DString& DString::operator=(DString&& other) noexcept {
  if (this != &other) {
    // If both strings share a block, each holds a reference, so this release cannot bring the
    // count to 0.
    Release(m_Block);
    m_Block = other.m_Block;
    other.m_Block = EmptyRef();
  }
  return *this;
}

void DString::Assign(const DString& other) { *this = other; }

void DString::SetText(const char* text) {
  if (!text) {
    Reset();
    return;
  }
  SetTextN(text, static_cast<uint32_t>(std::strlen(text)));
}

DString& DString::AssignText(const char* text) {
  SetText(text);
  return *this;
}

void DString::SetTextN(const char* text, uint32_t count) {
  if (!text || count == 0) {
    Reset();
    return;
  }
  const uint32_t n = StrNLen(text, count);
  // The room is checked against count, not the measured n, so a short text under a large count can
  // still get a new block.
  if (m_Block->refCount <= 1 && !m_Block->wide && m_Block->sizeField >= count) {
    // memmove, because text may point into this very block, as when a string is set to its own
    // tail.
    std::memmove(NarrowText(m_Block), text, n);
    NarrowText(m_Block)[n] = 0;
    return;
  }
  // Built before the old block goes, since text may lie inside it.
  DStringBlock* block = New(count, false);
  std::memcpy(NarrowText(block), text, n);
  NarrowText(block)[n] = 0;
  Release(m_Block);
  m_Block = block;
}

// The path SetTextMeasured takes when the block is shared, UTF-16 or too small, or when there is
// nothing to copy. count is taken as the length.
void DString::SetTextMeasuredInNewBlock(const char* text, uint32_t count) {
  if (!text || count == 0) {
    Reset();
    return;
  }
  const uint32_t n = count;
  // Built before the old block goes, since text may lie inside it.
  DStringBlock* block = New(count, false);
  std::memcpy(NarrowText(block), text, n);
  NarrowText(block)[n] = 0;
  Release(m_Block);
  m_Block = block;
}

// The temporary is complete before the old block goes, so wideText may lie inside this string.
void DString::SetWideText(const char16_t* wideText) { *this = DString(wideText); }

void DString::SetWideTextN(const char16_t* wideText, uint32_t count) { *this = DString(wideText, count); }

void DString::SetLeftOf(const DString& other, uint32_t count) { *this = other.Left(count); }

// Gives up the capacity and also a UTF-16 width, since the shared empty block is 8-bit. Empty
// keeps both for a sole owner.
void DString::Reset() {
  if (m_Block == &g_EmptyBlock) return;
  if (m_Block) Release(m_Block);
  m_Block = EmptyRef();
}

void DString::Empty() {
  if (m_Block->refCount <= 1) {
    SetUnit(m_Block, 0, 0);
  } else {
    Reset();
  }
}

uint32_t DString::GetLength() const { return Length(m_Block); }

uint32_t DString::GetByteLength() const { return GetLength() * (m_Block->wide ? 2 : 1); }

uint32_t DString::GetByteSize() const { return (GetLength() + 1) * (m_Block->wide ? 2 : 1); }

uint32_t DString::GetCapacity() const { return Capacity(m_Block); }

uint32_t DString::GetSpareCapacity() const { return GetCapacity() - GetLength(); }

bool DString::HasSpareCapacity() const { return GetLength() < GetCapacity(); }

uint16_t DString::GetAt(uint32_t index) const { return index < GetLength() ? UnitAt(m_Block, index) : 0; }

uint16_t DString::GetCharOrZero(uint32_t index) const { return IsEmpty() ? 0 : UnitAt(m_Block, index); }

uint16_t DString::operator[](uint32_t index) const { return UnitAt(m_Block, index); }

// The offset is in bytes, not characters: in a UTF-16 string character 3 starts at offset 6. The
// range is not checked.
uint8_t DString::GetByteAt(uint32_t byteOffset) const {
  return static_cast<const uint8_t*>(Text(m_Block))[byteOffset];
}

uint32_t DString::CountChar(int character, uint32_t start) const {
  const uint16_t unit = CharUnit(character);
  const uint32_t length = GetLength();
  uint32_t count = 0;
  for (uint32_t i = start; i < length; ++i) {
    if (UnitAt(m_Block, i) == unit) ++count;
  }
  return count;
}

// Line breaks plus one: "a\nb" has 2 lines, and an empty string has 1.
uint32_t DString::CountLines(uint32_t start) const { return CountChar('\n', start) + 1; }

bool DString::IsWhitespaceAt(uint32_t index) const {
  const uint16_t c = GetAt(index);
  return c != 0 && IsWhitespaceChar(c);
}

uint32_t DString::CountLeadingWhitespace() const {
  uint32_t n = 0;
  for (uint16_t c; (c = UnitAt(m_Block, n)) != 0 && IsWhitespaceChar(c);) ++n;
  return n;
}

bool DString::IsBlank() const {
  if (!m_Block->wide) {
    const uint8_t* p = NarrowText(m_Block);
    while (*p == '\t' || *p == ' ' || *p == '\r' || *p == '\n') ++p;
    return *p == 0;
  }
  return UnitAt(m_Block, CountLeadingWhitespace()) == 0;
}

bool DString::StartsWithUpper() const {
  const uint16_t c = UnitAt(m_Block, 0);
  return c != 0 && IsUpperChar(c);
}

bool DString::HasNoLowercase() const {
  for (uint32_t i = 0, c; (c = UnitAt(m_Block, i)) != 0; ++i) {
    if (IsLowerChar(static_cast<uint16_t>(c))) return false;
  }
  return true;
}

bool DString::FitsInNarrow() const {
  if (!m_Block->wide) return true;
  for (const char16_t* at = WideText(m_Block); *at; ++at) {
    if (*at > 255) return false;
  }
  return true;
}

// Two 8-bit strings give -1, 0 or 1. Once UTF-16 is involved the result is the difference of the
// first unequal units, so callers should test only the sign.
int DString::Compare(const DString& other) const {
  if (!IsWide() && !other.IsWide()) {
    return CompareNarrow(NarrowOf(GetText()), NarrowOf(other.GetText()), UINT32_MAX, 0, true);
  }
  return CompareViews(ViewOf(*this), ViewOf(other), UINT32_MAX, 0, !IsWide() && !other.IsWide());
}

// A null text compares as an empty one at either width.
int DString::CompareToText(const char* text) const {
  if (!IsWide()) return CompareNarrow(NarrowOf(GetText()), NarrowOf(text), UINT32_MAX, 0, true);
  return CompareViews(ViewOf(*this), ViewOf(text), UINT32_MAX, 0, !IsWide());
}

int DString::CompareN(const DString& other, uint32_t count) const {
  return CompareViews(ViewOf(*this), ViewOf(other), count, 0, !IsWide() && !other.IsWide());
}

int DString::CompareNToText(const char* text, uint32_t count) const {
  if (!IsWide()) return CompareNarrow(NarrowOf(GetText()), NarrowOf(text), count, 0, true);
  return CompareViews(ViewOf(*this), ViewOf(text), count, 0, !IsWide());
}

int DString::CompareNoCase(const DString& other) const {
  if (!IsWide() && !other.IsWide()) {
    return CompareNarrow(NarrowOf(GetText()), NarrowOf(other.GetText()), UINT32_MAX, -1, false);
  }
  // 8-bit pairs fold down, pairs with a UTF-16 string fold up. This shows in the order of
  // characters between 'Z' and 'a': '_' (95) sorts before 'a' as 97 but after it as 65.
  return CompareViews(ViewOf(*this), ViewOf(other), UINT32_MAX, !IsWide() && !other.IsWide() ? -1 : 1, false);
}

bool DString::EqualsNoCase(const DString& other) const {
  if (m_Block == other.m_Block) return true;
  if (IsWide() || other.IsWide()) return CompareNoCase(other) == 0;
  const uint8_t* a = NarrowOf(GetText());
  const uint8_t* b = NarrowOf(other.GetText());
  uint32_t i = 0;
  // No length check is needed: a NUL in both returns true, and a NUL in one is unequal and ends
  // the loop.
  while (a[i] == b[i]) {
    if (a[i] == 0) return true;
    ++i;
  }
  // Equal so far byte for byte; the rest decides with case folded (a text that ends where the
  // other goes on is not equal).
  return CompareNarrowFolded<-1>(a + i, b + i, UINT32_MAX, true) == 0;
}

int DString::CompareNoCaseToText(const char* text) const {
  if (!IsWide()) return CompareNarrow(NarrowOf(GetText()), NarrowOf(text), UINT32_MAX, -1, false);
  return CompareViews(ViewOf(*this), ViewOf(text), UINT32_MAX, IsWide() ? 1 : -1, false);
}

int DString::CompareNoCaseN(const DString& other, uint32_t count) const {
  // Without the test, a count of 0 would still tell an empty string from a non-empty one.
  return count == 0 ? 0 : CompareViews(ViewOf(*this), ViewOf(other), count, 1, false);
}

int DString::CompareNoCaseNToText(const char* text, uint32_t count) const {
  return count == 0 ? 0 : CompareViews(ViewOf(*this), ViewOf(text), count, 1, false);
}

int32_t DString::FindChar(int character, uint32_t start, int forward) const {
  const uint16_t unit = CharUnit(character);
  const uint32_t length = GetLength();
  // This holds for backward searches too: to find the last match in the whole text, start at
  // length - 1, not at length.
  if (start >= length) return -1;
  if (forward) {
    for (uint32_t i = start; i < length; ++i) {
      if (UnitAt(m_Block, i) == unit) return static_cast<int32_t>(i);
    }
  } else {
    // The test comes before the decrement, so the unsigned index ends cleanly: start 2 visits 2, 1
    // and 0.
    for (uint32_t i = start + 1; i-- > 0;) {
      if (UnitAt(m_Block, i) == unit) return static_cast<int32_t>(i);
    }
  }
  return -1;
}

int32_t DString::FindString(const DString& needle, uint32_t start) const {
  return FindView(ViewOf(*this), ViewOf(needle), start, 0);
}

int32_t DString::FindNoCase(const DString& needle, uint32_t start) const {
  const bool narrow = !IsWide() && !needle.IsWide();
  return FindView(ViewOf(*this), ViewOf(needle), start, narrow ? -1 : 1);
}

int32_t DString::FindText(const char* needle, uint32_t start) const {
  return FindView(ViewOf(*this), ViewOf(needle), start, 0);
}

int32_t DString::FindTextNoCase(const char* needle, uint32_t start) const {
  return FindView(ViewOf(*this), ViewOf(needle), start, IsWide() ? 1 : -1);
}

DString DString::Mid(uint32_t index, uint32_t count) const {
  const uint32_t length = GetLength();
  if (index >= length || count == 0) return DString();
  // Written as a subtraction because index + count could wrap. Length 5, index 3 and count 10
  // leave 2 characters.
  if (count > length - index) count = length - index;
  if (index == 0 && count == length) return *this;
  DStringBlock* block = New(count, m_Block->wide);
  const size_t unitBytes = m_Block->wide ? 2 : 1;
  std::memcpy(Text(block), static_cast<const uint8_t*>(Text(m_Block)) + index * unitBytes, count * unitBytes);
  return DString(block);
}

DString DString::Left(uint32_t count) const { return Mid(0, count); }

DString DString::MidFrom(uint32_t index) const {
  if (index == 0) return *this;
  const uint32_t length = GetLength();
  if (index >= length) return DString();
  return Mid(index, length - index);
}

// The clamp keeps length - count from wrapping below 0; 10 characters of "abc" are the whole
// string.
DString DString::Right(uint32_t count) const {
  const uint32_t length = GetLength();
  if (count > length) count = length;
  return Mid(length - count, count);
}

// Splits at the first match and drops that character: "a=b=c" at '=' gives "a" and "b=c". Without
// a match, before gets the whole text and after is emptied.
void DString::SplitAtChar(DString& before, DString& after, int character) const {
  const int32_t at = FindChar(character, 0, 1);
  if (at < 0) {
    DString whole(*this);
    before = whole;
    after.Reset();
    return;
  }
  // Both halves exist before either output is touched, so before or after may be this string
  // itself.
  DString left = Left(static_cast<uint32_t>(at));
  DString right = MidFrom(static_cast<uint32_t>(at) + 1);
  before = left;
  after = right;
}

void DString::MakeWide() {
  if (m_Block->wide) return;
  const uint32_t length = GetLength();
  DStringBlock* block = New(length, true);
  const uint8_t* in = NarrowText(m_Block);
  char16_t* out = WideText(block);
  // Each byte becomes the unit of the same value, with no code page mapping, so MakeNarrow can
  // restore the text exactly.
  for (uint32_t i = 0; i < length; ++i) out[i] = in[i];
  out[length] = 0;
  Release(m_Block);
  m_Block = block;
}

namespace {

// Replaces the caller's block, which must be UTF-16. Unit 0x0141 becomes '*', or 0x41 with
// keepLowByte. The new block fits the text exactly, so spare capacity is lost.
void Narrow(DStringBlock*& current, bool keepLowByte) {
  const char16_t* in = WideText(current);
  uint32_t length = 0;
  while (in[length]) ++length;
  DStringBlock* block = New(length, false);
  uint8_t* out = NarrowText(block);
  for (uint32_t i = 0; i < length; ++i) {
    out[i] = keepLowByte || in[i] <= 255 ? static_cast<uint8_t>(in[i]) : static_cast<uint8_t>('*');
  }
  out[length] = 0;
  Release(current);
  current = block;
}

}  // namespace

void DString::MakeNarrow() {
  if (m_Block->wide) Narrow(m_Block, false);
}

void DString::TruncateToNarrow() {
  if (m_Block->wide) Narrow(m_Block, true);
}

// Keeps the text, but a new block has exactly count characters of room and can cut it: a shared
// "hello" with count 3 becomes "hel", while a sole owner with enough room returns untouched and
// keeps all 5.
void DString::MakeUnique(uint32_t count) {
  if (Capacity(m_Block) >= count && m_Block->refCount <= 1) return;
  DStringBlock* block = New(count, m_Block->wide);
  uint32_t length = GetLength();
  if (length > count) length = count;
  const size_t unitBytes = m_Block->wide ? 2 : 1;
  std::memcpy(Text(block), Text(m_Block), length * unitBytes);
  SetUnit(block, length, 0);
  Release(m_Block);
  m_Block = block;
}

// Like MakeUnique without the copy: a new block starts out empty, while a kept one still shows the
// old text.
void DString::PrepareBuffer(uint32_t count) {
  if (Capacity(m_Block) >= count && m_Block->refCount <= 1) return;
  DStringBlock* block = New(count, m_Block->wide);
  Release(m_Block);
  m_Block = block;
}

// The reset comes first because PrepareBuffer keeps the width of the current block.
void DString::SetNarrowBuffer(uint32_t count) {
  if (m_Block->wide) Reset();
  PrepareBuffer(count);
}

// Looks at room alone: a shared block that is large enough stays shared, so a caller about to
// write still needs MakeUnique.
void DString::Reserve(uint32_t count) {
  if (Capacity(m_Block) < count) MakeUnique(count);
}

char* DString::GetBuffer(uint32_t count) {
  const uint32_t capacity = Capacity(m_Block);
  // Asking for the larger of the two keeps a small count from cutting the text of a shared string.
  MakeUnique(capacity > count ? capacity : count);
  return static_cast<char*>(Text(m_Block));
}

char16_t* DString::GetWideBuffer(uint32_t count) {
  // Widening comes first because GetBuffer keeps the width it finds; count is in units, not bytes.
  MakeWide();
  return reinterpret_cast<char16_t*>(GetBuffer(count));
}

char* DString::GetBufferDiscard(uint32_t count) {
  // The caller writes 8-bit text; a UTF-16 block would read those bytes as units.
  if (m_Block->wide) Reset();
  const uint32_t capacity = Capacity(m_Block);
  // This can hand out the shared empty block, so after asking for 0 characters the caller must not
  // store text through the pointer.
  if (count == 0 && capacity == 0) return static_cast<char*>(Text(m_Block));
  PrepareBuffer(capacity > count ? capacity : count);
  return static_cast<char*>(Text(m_Block));
}

void DString::ReleaseBuffer(int32_t length) {
  // A negative length leaves the text to end at the terminator the writer stored.
  if (length < 0) return;
  const uint32_t capacity = Capacity(m_Block);
  const uint32_t at = static_cast<uint32_t>(length) < capacity ? static_cast<uint32_t>(length) : capacity;
  // Writes only when there is something to cut, so the shared empty block, which already holds 0
  // there, is left untouched.
  if (UnitAt(m_Block, at) != 0) SetUnit(m_Block, at, 0);
}

bool operator==(const DString& a, const DString& b) { return a.Compare(b) == 0; }

bool operator==(const DString& a, const char* b) { return a.CompareToText(b) == 0; }

bool operator<(const DString& a, const DString& b) { return a.Compare(b) < 0; }

const DString& GetWhitespaceSet() {
  // Built on the first call, so static initialisers in other files can use it as well.
  static const DString set("\t \r\n");
  return set;
}
