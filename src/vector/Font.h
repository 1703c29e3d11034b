// CFont: the engine's only text renderer.
//
// A font is a registered object kept in the font list: a TrueType file (an entry of the
// font-file list), a point size, a colour, a blit type and an all-capitals switch. Each
// character is rendered once, when it is first asked for, into a coloured anti-aliased glyph
// frame that the font keeps in a table indexed by character code; drawing is then one blit
// per character and measuring is table lookups, so a text is always measured with the
// advances it is drawn with.
//
// Codes below 20 (control characters such as "\n") are neither drawn nor measured and do not
// move the pen. Codes above 0xFFFF stand for their low 16 bits, as the glyph source renders
// them, so the table never holds more than 65536 records. A glyph that cannot be rendered
// leaves its record empty and is tried again at its next request; a font file that cannot be
// opened ends the program at the first glyph.
//
// Changing the family, the point size or the all-capitals switch releases every glyph;
// changing the colour does not, so glyphs made earlier keep their colour.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "blit/Color.h"
#include "core/DString.h"
#include "object/Object.h"

class CBlitType;
class CFrame;
class CFrameInterface;
class CFreeTypeFont;

struct CFontGlyph {
  CFrame* m_pFrame = nullptr;  // owned by the font's table; null until generated or when generation failed
  uint32_t m_Advance = 0;      // the cell's width: the pen moves by this much
  uint32_t m_InkBottom = 0;    // one past the lowest cell row with alpha >= 4; 0 for an empty cell
};

// The one-entry cache of the wrapped-text layout.
struct CWrappedTextCache {
  const DString* m_pKey = nullptr;  // not owned; null: empty
  DString m_Text;
  int32_t m_Width = 0;
  int32_t m_Spacing = 0;
  int32_t m_FirstAlignment = 0;
  int32_t m_FirstLeftMargin = 0;
  int32_t m_FirstRightMargin = 0;
  int32_t m_OtherAlignment = 0;
  int32_t m_OtherLeftMargin = 0;
  int32_t m_OtherRightMargin = 0;
  int32_t m_Height = 0;
  int32_t m_LineCount = 0;
  int32_t m_WidestRight = 0;
  int32_t m_LastRight = 0;
};

class CFont : public CObject {
  DECLARE_CLASS_INFO(CFont, CObject)

 public:
  enum : int32_t {
    kAlignLeft = 0,
    kAlignCentre = 1,
    kAlignRight = 2,
  };

  CFont();
  ~CFont() override;

  // Records are valid until the table grows (a request for a higher code).
  virtual const CFontGlyph& GetCharGlyph(uint8_t code);
  virtual const CFontGlyph& GetWideCharGlyph(uint16_t code);
  virtual const CFontGlyph& GetGlyph(uint32_t code);
  // Back to the state of a fresh font (no face, no glyphs, no remembered layout); the table
  // keeps its size.
  virtual void ReleaseGlyphs();

  void BeforeRead() override;
  // Drops the face, so the next glyph reopens the file with the current settings.
  void AddEditorPanels(CPropertyWindow* window) override;

  CFrame* GetGlyphFrame(uint32_t code);
  uint32_t GetCharWidth(uint32_t code);
  // The face's ascent; callers use it as the font's height.
  int32_t GetLineHeight();
  // From one text line to the next: ascent + 1 - descent once any glyph exists.
  int32_t GetLineStep();
  // Below the baseline, where the toolkit underlines a title's hot key: the line step.
  int32_t GetBaselineOffset() { return GetLineStep(); }
  int32_t GetTextBlockHeight(const DString& text, int32_t spacing);
  int32_t GetTextBlockHeight(const char* text, int32_t spacing);
  // The point size rounded up.
  int32_t GetPointSize();
  float GetPointSizeValue() const { return m_PointSize; }
  // Widths of the first count characters (-1: all of them).
  int32_t GetTextWidth(const char* text, int32_t count = -1);
  int32_t GetWideTextWidth(const char16_t* text, int32_t count = -1);
  int32_t GetStringWidth(const DString& text, int32_t count = -1);
  // The widest line, the "\n" not measured.
  int32_t GetStringWidthByLines(const DString& text);
  int32_t GetStringWidthByLines(const char* text);
  // The tallest glyph frame; codes below 20 and missing glyphs count 0.
  int32_t GetStringHeight(const DString& text);
  int32_t GetMaxInkBottom(const DString& text);
  // Characters of code 32 or more.
  int32_t CountPrintable(const DString& text);

  // alignment: kAlignLeft, kAlignCentre (on x), kAlignRight (right edge at x), anything else
  // left. A fixed-cell character of 20 or more draws every character centred in a box of its
  // advance, as digits of a score are drawn.
  void DrawText(CFrameInterface* frame, int32_t x, int32_t y, const DString& text, int32_t alignment,
                uint32_t fixedCell);
  void DrawCString(CFrameInterface* frame, int32_t x, int32_t y, const char* text, int32_t alignment,
                   uint32_t fixedCell);
  void DrawTextAligned(CFrameInterface* frame, int32_t x, int32_t y, const DString& text) {
    DrawText(frame, x, y, text, kAlignLeft, 0);
  }
  void DrawNumber(CFrameInterface* frame, int32_t x, int32_t y, int32_t value, int32_t alignment);
  // Zero-fills the box the text would cover: its width by the rounded-up point size.
  void ClearTextArea(CFrameInterface* frame, int32_t x, int32_t y, const char* text, int32_t alignment);
  void ClearNumberArea(CFrameInterface* frame, int32_t x, int32_t y, int32_t value, int32_t alignment);

  // Text layout. Widths are compared unsigned, so a negative width (-1) lets every line
  // fit. Twins taking zero-terminated 8-bit text wrap it in a temporary DString.

  // Appends to line (when given) the whole words of text whose running width stays below
  // width, ending after a word that carries a "\n"; breaks inside a word only when not even
  // the first one fits and breakLongWords is set. Returns the characters taken.
  int32_t BreakLine(const DString& text, int32_t width, DString* line, bool breakLongWords);
  // One line per piece of the text split at "\n"; bottom receives the y below the last.
  int32_t DrawLines(CFrameInterface* frame, int32_t x, int32_t y, const DString& text, int32_t spacing,
                    int32_t alignment, int32_t* bottom = nullptr);
  int32_t DrawLines(CFrameInterface* frame, int32_t x, int32_t y, const char* text, int32_t spacing,
                    int32_t alignment, int32_t* bottom = nullptr);
  // Returns the height used; a null frame only measures.
  int32_t DrawTextWrapped(CFrameInterface* frame, int32_t x, int32_t y, const DString& text, int32_t width,
                          int32_t spacing, int32_t alignment);
  int32_t DrawTextWrapped(CFrameInterface* frame, int32_t x, int32_t y, const char* text, int32_t width,
                          int32_t spacing, int32_t alignment);
  // The first indentedLines lines (0: all of them) are moved right and narrowed by indent.
  int32_t DrawIndentedText(CFrameInterface* frame, int32_t x, int32_t y, const char* text, int32_t width,
                           int32_t indent, int32_t indentedLines, int32_t spacing, int32_t alignment);
  // One paragraph whose first line has its own alignment and margins; y moves below it.
  // Returns the number of lines; a null frame only measures.
  int32_t DrawParagraph(CFrameInterface* frame, int32_t x, int32_t& y, const DString& text, int32_t width,
                        int32_t spacing, int32_t firstAlignment, int32_t firstLeft, int32_t firstRight,
                        int32_t otherAlignment, int32_t otherLeft, int32_t otherRight);
  int32_t DrawParagraph(CFrameInterface* frame, int32_t x, int32_t& y, const char* text, int32_t width,
                        int32_t spacing, int32_t firstAlignment, int32_t firstLeft, int32_t firstRight,
                        int32_t otherAlignment, int32_t otherLeft, int32_t otherRight);
  // Every piece of the text split at "\n" as a paragraph of its own, one below the other.
  int32_t DrawTextInRect(CFrameInterface* frame, int32_t x, int32_t y, const DString& text, int32_t width,
                         int32_t spacing, int32_t firstAlignment, int32_t firstLeft, int32_t firstRight,
                         int32_t otherAlignment, int32_t otherLeft, int32_t otherRight);
  int32_t DrawTextInRect(CFrameInterface* frame, int32_t x, int32_t y, const char* text, int32_t width,
                         int32_t spacing, int32_t firstAlignment, int32_t firstLeft, int32_t firstRight,
                         int32_t otherAlignment, int32_t otherLeft, int32_t otherRight);
  // The lines of one paragraph without drawing. widestRight grows to the largest right edge
  // of a line, lastRight receives the last line's; either may be null.
  int32_t MeasureParagraph(const DString& text, int32_t width, int32_t spacing, int32_t firstAlignment,
                           int32_t firstLeft, int32_t firstRight, int32_t otherAlignment, int32_t otherLeft,
                           int32_t otherRight, int32_t* widestRight, int32_t* lastRight);
  int32_t MeasureParagraph(const char* text, int32_t width, int32_t spacing, int32_t firstAlignment,
                           int32_t firstLeft, int32_t firstRight, int32_t otherAlignment, int32_t otherLeft,
                           int32_t otherRight, int32_t* widestRight, int32_t* lastRight);
  // The text as DrawTextInRect lays it out, remembered for the last text object and
  // parameters asked about, so asking every frame costs one comparison.
  int32_t GetWrappedTextHeight(const DString* text, int32_t width, int32_t spacing, int32_t firstAlignment,
                               int32_t firstLeft, int32_t firstRight, int32_t otherAlignment,
                               int32_t otherLeft, int32_t otherRight);
  int32_t GetWrappedLineCount(const DString* text, int32_t width, int32_t spacing, int32_t firstAlignment,
                              int32_t firstLeft, int32_t firstRight, int32_t otherAlignment,
                              int32_t otherLeft, int32_t otherRight);
  int32_t GetWrappedTextWidth(const DString* text, int32_t width, int32_t spacing, int32_t firstAlignment,
                              int32_t firstLeft, int32_t firstRight, int32_t otherAlignment,
                              int32_t otherLeft, int32_t otherRight);
  int32_t GetWrappedLastRight(const DString* text, int32_t width, int32_t spacing, int32_t firstAlignment,
                              int32_t firstLeft, int32_t firstRight, int32_t otherAlignment,
                              int32_t otherLeft, int32_t otherRight);
  int32_t GetWrappedCStringHeight(const char* text, int32_t width, int32_t spacing, int32_t firstAlignment,
                                  int32_t firstLeft, int32_t firstRight, int32_t otherAlignment,
                                  int32_t otherLeft, int32_t otherRight);
  int32_t GetWrappedCStringLineCount(const char* text, int32_t width, int32_t spacing, int32_t firstAlignment,
                                     int32_t firstLeft, int32_t firstRight, int32_t otherAlignment,
                                     int32_t otherLeft, int32_t otherRight);
  int32_t GetWrappedCStringWidth(const char* text, int32_t width, int32_t spacing, int32_t firstAlignment,
                                 int32_t firstLeft, int32_t firstRight, int32_t otherAlignment,
                                 int32_t otherLeft, int32_t otherRight);
  int32_t GetWrappedCStringLastRight(const char* text, int32_t width, int32_t spacing, int32_t firstAlignment,
                                     int32_t firstLeft, int32_t firstRight, int32_t otherAlignment,
                                     int32_t otherLeft, int32_t otherRight);
  // The wrapped lines joined by "\n", into out.
  DString& SplitIntoLines(DString& out, const DString& text, int32_t width);
  int32_t CountWrappedLines(const char* text, int32_t width);

  // Draws with another blit type for a while; the "Blit Type" property keeps its index.
  void SetBlitType(CBlitType* blitType) { m_pBlitType = blitType; }
  CBlitType* GetBlitType() const { return m_pBlitType; }
  // Point size, colour and the all-capitals switch.
  void CopySettingsFrom(CFont* other);
  // Reads the properties from object text; false when the text could not be read.
  bool ReadFromText(const DString& text);

  const CColor& GetColor() const { return m_Color; }
  int32_t GetFontFileIndex() const { return m_FontFileIndex; }
  bool GeneratesAllCaps() const { return m_bAllCaps != 0; }
  bool HasFace() const { return m_pFace != nullptr; }
  uint32_t GetGlyphCount() const { return static_cast<uint32_t>(m_Glyphs.size()); }
  CWrappedTextCache& GetWrappedTextCache() { return m_WrappedTextCache; }

  static void RegisterProperties(ClassInfo* info);
  // The dynamic "OriginalPointSize" descriptor (points), stored with every font.
  static CProperty* GetOriginalPointSizeProperty();

 protected:
  // For fonts that make their own glyphs and know their height.
  void SetKnownLineHeight(int32_t height) { m_LineHeight = height; }

 private:
  template <typename Char>
  int32_t SumAdvances(const Char* text, int32_t count);
  template <typename Char>
  void DrawCharacters(CFrameInterface* frame, int32_t x, int32_t y, const Char* text, int32_t alignment,
                      uint32_t fixedCell);
  void DrawGlyphBox(CFrameInterface* frame, int32_t penX, int32_t y, int32_t cell, uint32_t code,
                    CFrame* glyph);
  bool GenerateGlyph(CFontGlyph& record, uint32_t code);
  const CWrappedTextCache& LookUpWrappedText(const DString* text, int32_t width, int32_t spacing,
                                             int32_t firstAlignment, int32_t firstLeft, int32_t firstRight,
                                             int32_t otherAlignment, int32_t otherLeft, int32_t otherRight);
  void EnsureLineHeight();

  static void SetFontFamily(void* object, int32_t index);
  static void SetBlitTypeIndex(void* object, int32_t index);
  static void SetPointSize(void* object, float value);
  static void SetAllCaps(void* object, uint8_t value);

  std::unique_ptr<CFreeTypeFont> m_pFace;
  std::vector<CFontGlyph> m_Glyphs;
  int32_t m_LineHeight = 0;          // cached ascent in pixels; 0: not known yet
  CBlitType* m_pBlitType = nullptr;  // not owned
  int32_t m_BlitTypeIndex = 0;
  float m_PointSize = 12.0f;
  int32_t m_FontFileIndex = 0;
  uint8_t m_bAllCaps = 0;
  CColor m_Color;
  CWrappedTextCache m_WrappedTextCache;
};

// Flips the process-wide switch (off at start) that outlines every drawn glyph with its
// cell, pen row and ascent row, and labels the glyph under the mouse with its code in the
// "Editor" font.
void ToggleGlyphBoxes();
bool AreGlyphBoxesShown();
