// Text layout of CFont: lines split at "\n", lines broken at a width, paragraphs whose first
// line has its own margins, and the one-entry cache of a wrapped text's measurements.
//
// Line breaking works on words: a run of characters other than space, "\n" and the end,
// together with the space or "\n" that ends it; a space where a word would begin is a word
// of its own. A line takes whole words while their running width stays below the width
// (compared unsigned, so -1 lets everything fit), ends after a word that carries a "\n",
// and breaks inside a word only when not even the first word fits. Widths come from the
// glyph table, so measuring never renders a glyph twice.
//
// Every walk runs over a bounded view of 8-bit or UTF-16 units, so pieces of a text split
// at "\n" are laid out in place without copies.
#include <cstring>
#include <type_traits>

#include "vector/Font.h"

namespace {

// Both characters are taken out of the running text by the layout: a space may be trimmed or
// skipped at a line's edge, and a newline ends a line without adding to its width.
constexpr uint32_t kSpace = ' ';
constexpr uint32_t kNewline = '\n';

// Positions past the end read as the terminator.
template <typename Char>
struct TextUnits {
  // The view borrows its characters and owns nothing, so the string behind it must stay alive and
  // unchanged while the view is in use.
  const Char* text;
  uint32_t length;

  // The cast to unsigned keeps bytes above 127 from turning into huge codes: 0xE9 in a signed char
  // would widen to 0xFFFFFFE9 instead of 233. A zero unit inside the text reads just like the end.
  uint32_t At(uint32_t index) const {
    return index < length ? static_cast<std::make_unsigned_t<Char>>(text[index]) : 0;
  }
  // An index at or past the end gives an empty view rather than a wrapped length, so a walk may
  // ask for the rest after its last unit.
  TextUnits From(uint32_t index) const {
    return index < length ? TextUnits{text + index, length - index} : TextUnits{text + length, 0};
  }
  TextUnits Left(uint32_t count) const { return TextUnits{text, count < length ? count : length}; }
};

// Null becomes an empty text, so a walk over it finds nothing to take.
TextUnits<char> UnitsOf(const char* text) {
  if (text == nullptr) return TextUnits<char>{"", 0};
  return TextUnits<char>{text, static_cast<uint32_t>(std::strlen(text))};
}

// Runs f with the string's units in their own width.
template <typename F>
decltype(auto) WithUnits(const DString& text, F&& f) {
  // The callback is compiled once for each character width, and both versions must return the same
  // type. The view points into the text, so the callback must not change that string.
  if (text.IsWide()) return f(TextUnits<char16_t>{text.GetData(), text.GetLength()});
  return f(TextUnits<char>{text.GetText(), text.GetLength()});
}

void AppendUnits(DString& out, TextUnits<char> units) {
  if (units.length != 0) out.AppendTextN(units.text, units.length);
}

void AppendUnits(DString& out, TextUnits<char16_t> units) {
  if (units.length != 0) out.AppendWideN(units.text, units.length);
}

// Copies a piece into a string of its own, since DrawText takes a DString and not a view.
template <typename Char>
DString StringOf(TextUnits<Char> units) {
  DString out;
  AppendUnits(out, units);
  return out;
}

// Sums of widths and margins are done unsigned and turned back here, so they wrap modulo 2^32
// where signed arithmetic would be undefined.
int32_t Wrapping(uint32_t value) { return static_cast<int32_t>(value); }

int32_t WrappingSub(int32_t a, int32_t b) {
  return Wrapping(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

int32_t WrappingAdd(int32_t a, int32_t b) {
  return Wrapping(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// A word of length zero stands for the end of the text. It is also the neutral starting value in
// BreakUnits, where adding it changes nothing.
struct Word {
  uint32_t length = 0;  // with the space or "\n" that ends it
  uint32_t width = 0;   // with an ending space, without an ending "\n"
  bool endsLine = false;
};

// Measures one word from the start of the view. "a  b" with two spaces gives "a ", then " ", then
// "b", so extra spaces are taken or left one at a time.
template <typename Char>
Word ScanWord(CFont& font, TextUnits<Char> text) {
  Word word;
  if (text.At(0) == kSpace) {
    word.length = 1;
    word.width = font.GetCharWidth(kSpace);
    return word;
  }
  uint32_t code;
  while ((code = text.At(word.length)) != 0 && code != kSpace && code != kNewline) {
    word.width += font.GetCharWidth(code);
    ++word.length;
  }
  // The space counts towards the width even when it will end the line, so "abcd " at 10 per
  // character needs more than 50, not more than 40.
  if (code == kSpace) {
    word.width += font.GetCharWidth(kSpace);
    ++word.length;
  } else if (code == kNewline) {
    word.endsLine = true;
    ++word.length;
  }
  return word;
}

// Returns how many units the line uses up, including the space or newline that ends it; the caller
// goes on from there. Zero means that nothing was taken, as for an empty text. With breakLongWords
// false, a first word that is too wide is left for the caller to place elsewhere.
template <typename Char>
uint32_t BreakUnits(CFont& font, TextUnits<Char> text, int32_t width, DString* line, bool breakLongWords) {
  const uint32_t limit = static_cast<uint32_t>(width);
  uint32_t taken = 0;
  uint32_t used = 0;
  Word pending;
  if (text.At(0) != 0) {
    // Each pass takes the word scanned in the pass before, once its width is known to fit; the
    // first pass takes an empty word. With 10 per character and a limit of 50, "ab cd" gives 30
    // for "ab ", then 30 + 20 = 50, which is not below 50, so 3 units are taken.
    while (used + pending.width < limit) {
      taken += pending.length;
      used += pending.width;
      if (pending.endsLine) break;
      pending = ScanWord(font, text.From(taken));
      // At the end of the text the scanned word is empty and would fit again and again, so the
      // loop must stop here.
      if (text.At(taken) == 0) break;
    }
  }
  if (taken == 0 && !pending.endsLine && breakLongWords) {
    uint32_t sum = 0;
    uint32_t count = 0;
    // Counts single characters while their sum stays below the limit. "abcdef" at 10 each with a
    // limit of 35 reaches 40 on the fourth character, so 3 are taken. If the first character
    // already reaches the limit, the count stays zero.
    for (uint32_t code; (code = text.At(count)) != 0; ++count) {
      sum += font.GetCharWidth(code);
      if (sum >= limit) break;
    }
    taken = count;
  }
  // The words taken lie side by side from the start.
  if (line != nullptr) {
    // The text is appended, so a caller that reuses the string between lines has to empty it
    // first. Trimming affects the string but not the returned count, which still covers the
    // trimmed units.
    AppendUnits(*line, text.Left(taken));
    line->TrimRight();
  }
  return taken;
}

// Moves past at most limit spaces and returns the new position. It stops by itself at the end,
// where the view reads as zero.
template <typename Char>
uint32_t SkipSpaces(TextUnits<Char> text, uint32_t position, uint32_t limit) {
  for (uint32_t skipped = 0; skipped < limit && text.At(position) == kSpace; ++skipped) ++position;
  return position;
}

// Each piece of the text between "\n"s; an empty text has none and a final "\n" adds none.
template <typename Char, typename F>
void ForEachPiece(TextUnits<Char> text, F&& f) {
  uint32_t start = 0;
  // The length rules here, not a zero unit. "a\n\nb" gives "a", an empty piece and "b", so blank
  // lines in the middle are kept.
  while (start < text.length) {
    uint32_t end = start;
    while (end < text.length && text.At(end) != kNewline) ++end;
    f(TextUnits<Char>{text.text + start, end - start});
    start = end + 1;
  }
}

// Draws one line per piece without any breaking at a width. A null frame still counts the lines
// and moves y, which makes the same walk usable for measuring.
template <typename Char>
int32_t DrawLineUnits(CFont& font, CFrameInterface* frame, int32_t x, int32_t& y, TextUnits<Char> text,
                      int32_t spacing, int32_t alignment) {
  int32_t lines = 0;
  ForEachPiece(text, [&](TextUnits<Char> piece) {
    if (frame != nullptr) font.DrawText(frame, x, y, StringOf(piece), alignment, 0);
    ++lines;
    // The spacing is added after the last line too. With a line step of 20 and a spacing of 2, two
    // lines from y = 100 are drawn at 100 and 122, and y ends at 144.
    y += font.GetLineStep() + spacing;
  });
  return lines;
}

// Lines of width - indent drawn at x + indent until indentedLines lines are drawn (0: all).
template <typename Char>
int32_t WrapUnits(CFont& font, CFrameInterface* frame, int32_t x, int32_t y, TextUnits<Char> text,
                  int32_t width, int32_t indent, int32_t indentedLines, int32_t spacing, int32_t alignment) {
  uint32_t position = 0;
  // Before the first line any number of leading spaces may be skipped; later lines have a smaller
  // allowance.
  uint32_t skipLimit = text.length;
  int32_t height = 0;
  DString line;
  for (;;) {
    position = SkipSpaces(text, position, skipLimit);
    line.Empty();
    // Subtracting with wrap keeps a width of -1 practically unlimited under an indent: -1 - 10 is
    // -11, which BreakUnits reads as 4294967285.
    const uint32_t taken = BreakUnits(font, text.From(position), WrappingSub(width, indent), &line, true);
    // Every other pass moves the position forward, so the walk ends. The height returned includes
    // the spacing below the last line.
    if (taken == 0) return height;
    position += taken;
    // The next line may drop at most as many leading spaces as this line took units: after a line
    // of 3 units, up to 3 spaces go and a fourth stays.
    skipLimit = taken;
    if (frame != nullptr) font.DrawText(frame, WrappingAdd(x, indent), y + height, line, alignment, 0);
    height += font.GetLineStep() + spacing;
    // With a count of 2, the indent falls to 0 after the second line, and the following lines
    // start at x with the full width. A count of 0 never gets decremented, so the indent stays for
    // the whole text.
    if (indentedLines != 0 && --indentedLines == 0) indent = 0;
  }
}

// One paragraph's settings, filled by position in several places. All fields have the same type,
// so changing their order here without changing those lists would swap values with no compile
// error.
struct ParagraphLayout {
  int32_t width;
  int32_t spacing;
  int32_t firstAlignment;
  int32_t firstLeft;
  int32_t firstRight;
  int32_t otherAlignment;
  int32_t otherLeft;
  int32_t otherRight;

  // Compares every field, so a setting added here also takes part in the cache test, provided
  // LayoutOf fills it from the cache.
  bool operator==(const ParagraphLayout&) const = default;
};

// Rebuilds the settings a cached measurement was made with, so that LookUpWrappedText can compare
// them in one step.
ParagraphLayout LayoutOf(const CWrappedTextCache& cache) {
  return ParagraphLayout{cache.m_Width,           cache.m_Spacing,          cache.m_FirstAlignment,
                         cache.m_FirstLeftMargin, cache.m_FirstRightMargin, cache.m_OtherAlignment,
                         cache.m_OtherLeftMargin, cache.m_OtherRightMargin};
}

// What a paragraph walk reports besides drawing: all optional.
struct ParagraphExtent {
  // Added to, not set, so it can point straight at a caller's y.
  int32_t* advance = nullptr;  // grows by the height of the lines
  int32_t* widestRight = nullptr;
  int32_t* lastRight = nullptr;

  // Lets the walk skip measuring each finished line when nobody asked for the edges, as in plain
  // drawing.
  bool WantsRightEdges() const { return widestRight != nullptr || lastRight != nullptr; }
  // The widest edge only ever grows, so the caller must give it a starting value, and one value
  // can gather several paragraphs. The last edge is simply overwritten by each line.
  void RecordRight(int32_t right) const {
    if (widestRight != nullptr && right > *widestRight) *widestRight = right;
    if (lastRight != nullptr) *lastRight = right;
  }
};

// Where a line of lineWidth starts (for DrawText's own alignment) and where its text ends.
int32_t AlignedX(int32_t alignment, uint32_t lineWidth) {
  if (alignment == CFont::kAlignCentre) return Wrapping(lineWidth >> 1);
  if (alignment == CFont::kAlignRight) return Wrapping(lineWidth);
  return 0;
}

// Measured from the line's left margin. A text 60 wide in a line of 200 ends at 60 when left
// aligned, at (60 + 200) / 2 = 130 when centred, and at 200 when right aligned.
int32_t RightEdge(int32_t alignment, uint32_t lineWidth, int32_t textWidth) {
  if (alignment == CFont::kAlignCentre) return Wrapping((static_cast<uint32_t>(textWidth) + lineWidth) >> 1);
  if (alignment == CFont::kAlignRight) return Wrapping(lineWidth);
  return textWidth;
}

// Lays out one paragraph for drawing, for measuring, or both, and returns its number of lines.
// Line one uses the first margins and alignment; every later line uses the others, including one
// that follows a newline inside the text. With a null frame nothing is drawn but the line breaks
// are the same.
template <typename Char>
int32_t WalkParagraph(CFont& font, CFrameInterface* frame, int32_t x, int32_t y, TextUnits<Char> text,
                      const ParagraphLayout& layout, const ParagraphExtent& extent) {
  const uint32_t otherWidth = static_cast<uint32_t>(layout.width) - static_cast<uint32_t>(layout.otherLeft) -
                              static_cast<uint32_t>(layout.otherRight);
  uint32_t lineWidth = static_cast<uint32_t>(layout.width) - static_cast<uint32_t>(layout.firstLeft) -
                       static_cast<uint32_t>(layout.firstRight);
  int32_t alignment = layout.firstAlignment;
  int32_t margin = layout.firstLeft;
  int32_t lines = 0;
  int32_t advance = 0;
  uint32_t position = 0;
  uint32_t skipLimit = text.length;
  DString line;
  for (;;) {
    position = SkipSpaces(text, position, skipLimit);
    line.Empty();
    // A first line narrower than the others may not split a word, because the word may fit whole
    // on the next line. With width 200 and a first left margin of 40, a word 180 wide leaves the
    // 160 line empty and goes on line two.
    const bool atOtherWidth = lineWidth >= otherWidth;
    const uint32_t taken = BreakUnits(font, text.From(position), Wrapping(lineWidth), &line, atOtherWidth);
    if (taken == 0) {
      // When the narrow first line took nothing, its leading spaces are already gone, so the
      // second try starts at the same place. When the line already had the other width, a retry
      // could do no better and the paragraph ends.
      skipLimit = 0;
      if (atOtherWidth) break;
      // A first line narrower than the rest that takes nothing stays empty.
      extent.RecordRight(0);
    } else {
      position += taken;
      skipLimit = taken;
      // DrawText gets the anchor for the alignment, not the text's left edge: the middle of the
      // line for centred text, its right end for right-aligned text.
      const int32_t lineX = WrappingAdd(WrappingAdd(x, margin), AlignedX(alignment, lineWidth));
      if (frame != nullptr) font.DrawText(frame, lineX, y + advance, line, alignment, 0);
      if (extent.WantsRightEdges()) {
        extent.RecordRight(WrappingAdd(margin, RightEdge(alignment, lineWidth, font.GetStringWidth(line))));
      }
    }
    // An empty first line counts and takes up height as well. So an empty paragraph has one line
    // when its first line is narrower than the others, and none otherwise.
    ++lines;
    advance += font.GetLineStep() + layout.spacing;
    lineWidth = otherWidth;
    alignment = layout.otherAlignment;
    margin = layout.otherLeft;
  }
  // Written once, after the last line. The y used for drawing is a copy, so it is safe for this
  // pointer to refer to the caller's own y.
  if (extent.advance != nullptr) *extent.advance += advance;
  return lines;
}

// Each piece between newlines is a paragraph of its own and starts again with the first margins.
// The walk adds its height to the local y, which puts the next piece below it.
template <typename Char>
int32_t DrawParagraphs(CFont& font, CFrameInterface* frame, int32_t x, int32_t y, TextUnits<Char> text,
                       const ParagraphLayout& layout) {
  int32_t lines = 0;
  ForEachPiece(text, [&](TextUnits<Char> piece) {
    lines += WalkParagraph(font, frame, x, y, piece, layout, ParagraphExtent{&y});
  });
  return lines;
}

}  // namespace

// Returns the units used, counted in the string's own width (bytes or UTF-16 units), so a caller
// can continue from that index. The line may be null when just the count is needed; otherwise the
// text is added to what it already holds.
int32_t CFont::BreakLine(const DString& text, int32_t width, DString* line, bool breakLongWords) {
  return Wrapping(
      WithUnits(text, [&](auto units) { return BreakUnits(*this, units, width, line, breakLongWords); }));
}

int32_t CFont::DrawLines(CFrameInterface* frame, int32_t x, int32_t y, const DString& text, int32_t spacing,
                         int32_t alignment, int32_t* bottom) {
  const int32_t lines = WithUnits(
      text, [&](auto units) { return DrawLineUnits(*this, frame, x, y, units, spacing, alignment); });
  // By now y has moved past every line and its spacing, so this is where a following line would
  // start.
  if (bottom != nullptr) *bottom = y;
  return lines;
}

int32_t CFont::DrawLines(CFrameInterface* frame, int32_t x, int32_t y, const char* text, int32_t spacing,
                         int32_t alignment, int32_t* bottom) {
  return DrawLines(frame, x, y, DString(text), spacing, alignment, bottom);
}

// Returns the height with spacing after each line: three lines at a step of 20 and a spacing of 2
// give 66, while GetWrappedTextHeight gives 64 for three lines.
int32_t CFont::DrawTextWrapped(CFrameInterface* frame, int32_t x, int32_t y, const DString& text,
                               int32_t width, int32_t spacing, int32_t alignment) {
  return WithUnits(text, [&](auto units) {
    return WrapUnits(*this, frame, x, y, units, width, 0, 0, spacing, alignment);
  });
}

int32_t CFont::DrawTextWrapped(CFrameInterface* frame, int32_t x, int32_t y, const char* text, int32_t width,
                               int32_t spacing, int32_t alignment) {
  return DrawTextWrapped(frame, x, y, DString(text), width, spacing, alignment);
}

// Works on the C string in place, without building a DString; null draws nothing and returns 0.
int32_t CFont::DrawIndentedText(CFrameInterface* frame, int32_t x, int32_t y, const char* text, int32_t width,
                                int32_t indent, int32_t indentedLines, int32_t spacing, int32_t alignment) {
  return WrapUnits(*this, frame, x, y, UnitsOf(text), width, indent, indentedLines, spacing, alignment);
}

// The whole text is one paragraph: a newline ends a line, but the next line uses the other
// margins. The caller's y is moved below the last line, ready for a further paragraph.
int32_t CFont::DrawParagraph(CFrameInterface* frame, int32_t x, int32_t& y, const DString& text,
                             int32_t width, int32_t spacing, int32_t firstAlignment, int32_t firstLeft,
                             int32_t firstRight, int32_t otherAlignment, int32_t otherLeft,
                             int32_t otherRight) {
  const ParagraphLayout layout{width,      spacing,        firstAlignment, firstLeft,
                               firstRight, otherAlignment, otherLeft,      otherRight};
  return WithUnits(text, [&](auto units) {
    return WalkParagraph(*this, frame, x, y, units, layout, ParagraphExtent{&y});
  });
}

int32_t CFont::DrawParagraph(CFrameInterface* frame, int32_t x, int32_t& y, const char* text, int32_t width,
                             int32_t spacing, int32_t firstAlignment, int32_t firstLeft, int32_t firstRight,
                             int32_t otherAlignment, int32_t otherLeft, int32_t otherRight) {
  return DrawParagraph(frame, x, y, DString(text), width, spacing, firstAlignment, firstLeft, firstRight,
                       otherAlignment, otherLeft, otherRight);
}

// Unlike DrawParagraph, this splits at newlines first, so each piece begins with the first margins
// and alignment. The caller's y does not change; the result is the total number of lines.
int32_t CFont::DrawTextInRect(CFrameInterface* frame, int32_t x, int32_t y, const DString& text,
                              int32_t width, int32_t spacing, int32_t firstAlignment, int32_t firstLeft,
                              int32_t firstRight, int32_t otherAlignment, int32_t otherLeft,
                              int32_t otherRight) {
  const ParagraphLayout layout{width,      spacing,        firstAlignment, firstLeft,
                               firstRight, otherAlignment, otherLeft,      otherRight};
  return WithUnits(text, [&](auto units) { return DrawParagraphs(*this, frame, x, y, units, layout); });
}

int32_t CFont::DrawTextInRect(CFrameInterface* frame, int32_t x, int32_t y, const char* text, int32_t width,
                              int32_t spacing, int32_t firstAlignment, int32_t firstLeft, int32_t firstRight,
                              int32_t otherAlignment, int32_t otherLeft, int32_t otherRight) {
  return DrawTextInRect(frame, x, y, DString(text), width, spacing, firstAlignment, firstLeft, firstRight,
                        otherAlignment, otherLeft, otherRight);
}

// Runs the same walk as DrawParagraph without a frame, so its line count matches a draw with the
// same settings. The widest edge is raised from whatever value the caller passes in, so it needs
// to be set beforehand.
int32_t CFont::MeasureParagraph(const DString& text, int32_t width, int32_t spacing, int32_t firstAlignment,
                                int32_t firstLeft, int32_t firstRight, int32_t otherAlignment,
                                int32_t otherLeft, int32_t otherRight, int32_t* widestRight,
                                int32_t* lastRight) {
  const ParagraphLayout layout{width,      spacing,        firstAlignment, firstLeft,
                               firstRight, otherAlignment, otherLeft,      otherRight};
  const ParagraphExtent extent{nullptr, widestRight, lastRight};
  return WithUnits(text,
                   [&](auto units) { return WalkParagraph(*this, nullptr, 0, 0, units, layout, extent); });
}

int32_t CFont::MeasureParagraph(const char* text, int32_t width, int32_t spacing, int32_t firstAlignment,
                                int32_t firstLeft, int32_t firstRight, int32_t otherAlignment,
                                int32_t otherLeft, int32_t otherRight, int32_t* widestRight,
                                int32_t* lastRight) {
  return MeasureParagraph(DString(text), width, spacing, firstAlignment, firstLeft, firstRight,
                          otherAlignment, otherLeft, otherRight, widestRight, lastRight);
}

// Gives the stored measurements, redoing them when the text or a setting differs. The reference
// points at the font's single entry, so the next lookup with other arguments overwrites what it
// shows. Null text gets a separate blank entry and leaves the stored one alone.
const CWrappedTextCache& CFont::LookUpWrappedText(const DString* text, int32_t width, int32_t spacing,
                                                  int32_t firstAlignment, int32_t firstLeft,
                                                  int32_t firstRight, int32_t otherAlignment,
                                                  int32_t otherLeft, int32_t otherRight) {
  static const CWrappedTextCache kNothing;
  if (text == nullptr) return kNothing;
  const ParagraphLayout layout{width,      spacing,        firstAlignment, firstLeft,
                               firstRight, otherAlignment, otherLeft,      otherRight};
  CWrappedTextCache& cache = m_WrappedTextCache;
  // The address alone is not enough: a string can change in place, or a new one can occupy the
  // same address. The stored copy is compared too. Equal text at another address is measured
  // again.
  if (cache.m_pKey == text && text->Compare(cache.m_Text) == 0 && LayoutOf(cache) == layout) return cache;

  cache.m_pKey = text;
  cache.m_Text = *text;
  cache.m_Width = width;
  cache.m_Spacing = spacing;
  cache.m_FirstAlignment = firstAlignment;
  cache.m_FirstLeftMargin = firstLeft;
  cache.m_FirstRightMargin = firstRight;
  cache.m_OtherAlignment = otherAlignment;
  cache.m_OtherLeftMargin = otherLeft;
  cache.m_OtherRightMargin = otherRight;
  // Both edges need a reset: the widest one is only ever raised, and the last one is not written
  // at all when the text has no lines.
  cache.m_WidestRight = 0;
  cache.m_LastRight = 0;
  const ParagraphExtent extent{nullptr, &cache.m_WidestRight, &cache.m_LastRight};
  int32_t lines = 0;
  WithUnits(cache.m_Text, [&](auto units) {
    ForEachPiece(units,
                 [&](auto piece) { lines += WalkParagraph(*this, nullptr, 0, 0, piece, layout, extent); });
  });
  cache.m_LineCount = lines;
  // Spacing counts only between lines: three lines at a step of 20 and a spacing of 2 give 60 + 4
  // = 64. Without the test, no lines would give minus one spacing.
  cache.m_Height = lines > 0 ? GetLineStep() * lines + (lines - 1) * spacing : 0;
  return cache;
}

// This and the three getters after it read the same cache entry, so asking for several values with
// the same string and settings measures once.
int32_t CFont::GetWrappedTextHeight(const DString* text, int32_t width, int32_t spacing,
                                    int32_t firstAlignment, int32_t firstLeft, int32_t firstRight,
                                    int32_t otherAlignment, int32_t otherLeft, int32_t otherRight) {
  return LookUpWrappedText(text, width, spacing, firstAlignment, firstLeft, firstRight, otherAlignment,
                           otherLeft, otherRight)
      .m_Height;
}

int32_t CFont::GetWrappedLineCount(const DString* text, int32_t width, int32_t spacing,
                                   int32_t firstAlignment, int32_t firstLeft, int32_t firstRight,
                                   int32_t otherAlignment, int32_t otherLeft, int32_t otherRight) {
  return LookUpWrappedText(text, width, spacing, firstAlignment, firstLeft, firstRight, otherAlignment,
                           otherLeft, otherRight)
      .m_LineCount;
}

// This is the furthest right edge from x, left margin included, rather than the widest text: a
// right-aligned text 60 wide in a line of 200 without margins gives 200.
int32_t CFont::GetWrappedTextWidth(const DString* text, int32_t width, int32_t spacing,
                                   int32_t firstAlignment, int32_t firstLeft, int32_t firstRight,
                                   int32_t otherAlignment, int32_t otherLeft, int32_t otherRight) {
  return LookUpWrappedText(text, width, spacing, firstAlignment, firstLeft, firstRight, otherAlignment,
                           otherLeft, otherRight)
      .m_WidestRight;
}

int32_t CFont::GetWrappedLastRight(const DString* text, int32_t width, int32_t spacing,
                                   int32_t firstAlignment, int32_t firstLeft, int32_t firstRight,
                                   int32_t otherAlignment, int32_t otherLeft, int32_t otherRight) {
  return LookUpWrappedText(text, width, spacing, firstAlignment, firstLeft, firstRight, otherAlignment,
                           otherLeft, otherRight)
      .m_LastRight;
}

// The temporary string's address becomes the cache key, so a later call hits the cache only if its
// own temporary lands at the same address with the same text. The result is a plain number and
// outlives the string.
int32_t CFont::GetWrappedCStringHeight(const char* text, int32_t width, int32_t spacing,
                                       int32_t firstAlignment, int32_t firstLeft, int32_t firstRight,
                                       int32_t otherAlignment, int32_t otherLeft, int32_t otherRight) {
  const DString key(text);
  return GetWrappedTextHeight(&key, width, spacing, firstAlignment, firstLeft, firstRight, otherAlignment,
                              otherLeft, otherRight);
}

int32_t CFont::GetWrappedCStringLineCount(const char* text, int32_t width, int32_t spacing,
                                          int32_t firstAlignment, int32_t firstLeft, int32_t firstRight,
                                          int32_t otherAlignment, int32_t otherLeft, int32_t otherRight) {
  const DString key(text);
  return GetWrappedLineCount(&key, width, spacing, firstAlignment, firstLeft, firstRight, otherAlignment,
                             otherLeft, otherRight);
}

int32_t CFont::GetWrappedCStringWidth(const char* text, int32_t width, int32_t spacing,
                                      int32_t firstAlignment, int32_t firstLeft, int32_t firstRight,
                                      int32_t otherAlignment, int32_t otherLeft, int32_t otherRight) {
  const DString key(text);
  return GetWrappedTextWidth(&key, width, spacing, firstAlignment, firstLeft, firstRight, otherAlignment,
                             otherLeft, otherRight);
}

int32_t CFont::GetWrappedCStringLastRight(const char* text, int32_t width, int32_t spacing,
                                          int32_t firstAlignment, int32_t firstLeft, int32_t firstRight,
                                          int32_t otherAlignment, int32_t otherLeft, int32_t otherRight) {
  const DString key(text);
  return GetWrappedLastRight(&key, width, spacing, firstAlignment, firstLeft, firstRight, otherAlignment,
                             otherLeft, otherRight);
}

// Rewrites the text with a newline at each break. With 10 per character and a width of 50, "ab cd"
// becomes "ab\ncd". Leading spaces are not skipped here as they are in the drawing walks.
DString& CFont::SplitIntoLines(DString& out, const DString& text, int32_t width) {
  // A copy shares the block, and keeps the text when out is the text itself.
  const DString source(text);
  out.Empty();
  WithUnits(source, [&](auto units) {
    for (uint32_t position = 0;;) {
      const uint32_t taken = BreakUnits(*this, units.From(position), width, nullptr, true);
      if (taken == 0) break;
      // The spaces and newline that end the line are dropped from the output but still counted in
      // taken, so a newline in the text is replaced by the one added below, not doubled.
      uint32_t kept = taken;
      while (kept > 0 &&
             (units.At(position + kept - 1) == kSpace || units.At(position + kept - 1) == kNewline)) {
        --kept;
      }
      AppendUnits(out, units.From(position).Left(kept));
      position += taken;
      // Added only between lines, so "ab\n" comes out as "ab" without a final newline.
      if (position < units.length) out.AppendChar('\n');
    }
  });
  return out;
}

// The body runs at least once, so an empty or null text counts as one line. A final newline adds
// none: "a\n" is used up in one pass and gives 1.
int32_t CFont::CountWrappedLines(const char* text, int32_t width) {
  const TextUnits<char> units = UnitsOf(text);
  int32_t count = 0;
  uint32_t position = 0;
  uint32_t taken;
  do {
    taken = BreakUnits(*this, units.From(position), width, nullptr, true);
    position += taken;
    ++count;
  } while (taken > 0 && position < units.length);
  return count;
}
