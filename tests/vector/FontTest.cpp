/*
 * Checks a single font from its settings to its pixels: properties are set as text, the first
 * glyph request opens the face, and glyphs are then cached, measured and drawn. Size and capitals
 * settings throw the cached glyphs away, while a new colour leaves them standing, so the order of
 * setting and drawing matters in these tests. Expected values come from a separately opened face,
 * from sums of glyph widths, or from a second canvas drawn in a simpler way. The last test covers
 * a font file that cannot be opened, which ends the program at the first glyph and not when the
 * font is set up.
 */
#include "vector/Font.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "FontTestData.h"
#include "blit/BlitDispatch.h"
#include "blit/NormalBlitType.h"
#include "frame/Frame.h"
#include "object/ClassInfo.h"
#include "object/Property.h"
#include "vector/FreeTypeGlyphSource.h"

using fonttest::FontDataFolder;
using testsupport::CaptureExit;
using testsupport::FatalCapture;

namespace {

// Sets a value by way of the class's property table, as text from a file would, so the property's
// side effects run too. An unknown name fails the test but returns from this helper alone; the
// caller goes on.
void SetProperty(CFont& font, const char* name, const char* text) {
  CProperty* property = CFont::SGetClassInfo()->FindProperty(name);
  ASSERT_NE(property, nullptr) << name;
  property->ValueFromText(&font, DString(text), nullptr);
}

// The font's object text file.
std::string TextOf(CFont& font) {
  testsupport::TempDataFolder folder;
  // The text goes through a real file, so a comparison covers SaveToFile as well as the property
  // values.
  EXPECT_TRUE(font.SaveToFile(DString(folder.File("Font.FONT.TXT").c_str()), kOpenUnchangedName));
  return folder.Read("Font.FONT.TXT");
}

// The rectangle of every pixel that is not 0, {0, 0, 0, 0} for none.
CRect InkOf(CFrame& frame) {
  // Starts inside out, with the left and top at the far edges and the right and bottom at 0, so
  // the first inked pixel replaces all four. Right and bottom are exclusive: one pixel at (3, 4)
  // gives {3, 4, 4, 5}.
  CRect ink{frame.GetWidth(), frame.GetHeight(), 0, 0};
  for (int32_t y = 0; y < frame.GetHeight(); ++y) {
    for (int32_t x = 0; x < frame.GetWidth(); ++x) {
      if (frame.GetPixelValue(x, y) == 0) continue;
      ink = CRect{std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1),
                  std::max(ink.bottom, y + 1)};
    }
  }
  // A found pixel makes the right edge at least 1, so 0 can only mean that there was none.
  return ink.right == 0 ? CRect{0, 0, 0, 0} : ink;
}

// A cleared 32-bit canvas.
struct Canvas {
  Canvas() {
    frame.Create(240, 80, 32);
    frame.ClearAll();
  }
  // Compares raw pixel values over the size fixed in the constructor; the two loops must follow if
  // that size changes.
  bool operator==(Canvas& other) {
    for (int32_t y = 0; y < 80; ++y)
      for (int32_t x = 0; x < 240; ++x)
        if (frame.GetPixelValue(x, y) != other.frame.GetPixelValue(x, y)) return false;
    return true;
  }
  CRect Ink() { return InkOf(frame); }
  CFrame frame;
};

class FontTest : public FontDataFolder {
 protected:
  void SetUp() override {
    FontDataFolder::SetUp();
    // A new font looks its default family up in the font-file list, so the files have to be
    // written and listed before a test constructs one.
    WriteDefaultFonts();
  }
};

}  // namespace

TEST_F(FontTest, ANewFontHasItsDefaults) {
  CFont font;
  EXPECT_EQ(font.GetGlyphCount(), 256u);
  // The table has its 256 entries from the start, but no font file is opened until a glyph or a
  // measure needs it.
  EXPECT_FALSE(font.HasFace());
  EXPECT_EQ(font.GetBlitType(), GetTransparentMaskBlitType());
  EXPECT_EQ(font.GetPointSize(), 12);
  EXPECT_EQ(GetFontFileList().GetText(font.GetFontFileIndex()), std::string("Resources/Fonts/!default.ttf"));
  EXPECT_EQ(font.GetColor().GetARGB(), 0xFFFFFFFFu);
  // The colour is written even at its default; family, blit type, size and capitals are left out.
  EXPECT_EQ(TextOf(font), "CFont\r\n{\r\n\tGenerated Color=255,255,255,255\r\n}\r\n");
  EXPECT_STREQ(font.GetClassInfo()->GetName(), "CFont");
  EXPECT_EQ(font.GetClassInfo()->GetParent(), CObject::SGetClassInfo());
}

TEST_F(FontTest, GlyphsAreMadeOnceAndMeasuredWithTheirAdvances) {
  CFont font;
  SetProperty(font, "Point Size", "20");
  const CFontGlyph& a = font.GetGlyph('A');
  ASSERT_NE(a.m_pFrame, nullptr);
  CFrame* frameA = a.m_pFrame;
  EXPECT_TRUE(font.HasFace());
  // The advance is the width of the cell, which is why the text widths below are plain sums.
  EXPECT_EQ(a.m_Advance, uint32_t(frameA->GetWidth()));
  // The same pointer means that the glyph came from the cache and was not rendered again.
  EXPECT_EQ(font.GetGlyph('A').m_pFrame, frameA);
  EXPECT_EQ(font.GetCharGlyph('A').m_pFrame, frameA);
  EXPECT_EQ(font.GetWideCharGlyph('A').m_pFrame, frameA);

  const int32_t wa = int32_t(font.GetCharWidth('A')), wv = int32_t(font.GetCharWidth('V'));
  EXPECT_GT(wa, 8);
  EXPECT_EQ(font.GetCharWidth('\n'), 0u);
  // Code 19 is the control character written as \x13 below: it has no frame and no width.
  EXPECT_EQ(font.GetCharWidth(19), 0u);
  EXPECT_EQ(font.GetGlyphFrame(19), nullptr);
  EXPECT_EQ(font.GetGlyphFrame('A'), frameA);

  struct Case {
    const char* text;
    int32_t count;
    int32_t width;
  };
  // There is no kerning: AVA is two A widths and one V width. A count of -1 takes the whole text,
  // a count of 9 stops at the end of a two-letter string, and the newline, tab and \x13 add
  // nothing.
  for (const Case& c : {Case{"AVA", -1, 2 * wa + wv}, Case{"AVA", 2, wa + wv}, Case{"AVA", 0, 0},
                        Case{"AV", 9, wa + wv}, Case{"A\nV\t\x13", -1, wa + wv}, Case{"", -1, 0}}) {
    EXPECT_EQ(font.GetTextWidth(c.text, c.count), c.width) << c.text << " " << c.count;
    EXPECT_EQ(font.GetStringWidth(DString(c.text), c.count), c.width) << c.text;
  }
  EXPECT_EQ(font.GetWideTextWidth(u"AVA", 2), wa + wv);
  // This character lies beyond the first 256 entries, so measuring it already grows the table that
  // is checked further down.
  EXPECT_EQ(font.GetStringWidth(DString(u"AV\x263A")), wa + wv + int32_t(font.GetCharWidth(0x263A)));
  // The widest line counts, here AVA in the middle; a newline at the end adds nothing.
  EXPECT_EQ(font.GetStringWidthByLines(DString("AV\nAVA\nV")), 2 * wa + wv);
  EXPECT_EQ(font.GetStringWidthByLines("V\n"), wv);
  // Counted are A, the space, B and 0xE9; \x15 and the newline are not.
  EXPECT_EQ(font.CountPrintable(DString("A\x15 B\n\xE9")), 4);
  // The extra 2 is added to each of the three lines, the last one included. An empty text still
  // takes one line here, whereas GetStringHeight gives 0 for it.
  EXPECT_EQ(font.GetTextBlockHeight("a\nb\nc", 2), (font.GetLineStep() + 2) * 3);
  EXPECT_EQ(font.GetTextBlockHeight(DString(""), 0), font.GetLineStep());
  EXPECT_EQ(font.GetStringHeight(DString("A\n")), frameA->GetHeight());
  EXPECT_EQ(font.GetStringHeight(DString("")), 0);

  // 'g' reaches below the baseline, 'A' does not; the ink bottom counts from the cell's top.
  int32_t bottomA = int32_t(font.GetGlyph('A').m_InkBottom);
  // A capital stands on the baseline, so its ink ends exactly one ascent below the cell's top.
  EXPECT_EQ(bottomA, font.GetLineHeight());
  EXPECT_GT(font.GetMaxInkBottom(DString("Ag")), bottomA);
  // A space has no ink, which is reported as 0.
  EXPECT_EQ(font.GetGlyph(' ').m_InkBottom, 0u);

  // The table grows to the highest code asked for; codes above 0xFFFF are their low 16 bits.
  CFrame* smiley = font.GetGlyph(0x263A).m_pFrame;
  EXPECT_EQ(font.GetGlyphCount(), 0x263Bu);
  // 0x1263A without its upper bits is 0x263A, so no new entry is made. The same cut keeps the
  // table at 0x10000 entries or fewer, however large the code.
  EXPECT_EQ(font.GetGlyph(0x1263A).m_pFrame, smiley);
  EXPECT_EQ(font.GetGlyph(0xFFFFFFFFu).m_pFrame, font.GetGlyph(0xFFFF).m_pFrame);
  EXPECT_EQ(font.GetGlyphCount(), 0x10000u);
}

TEST_F(FontTest, PointSizesRoundUpAndSizeTheFace) {
  CFont font;
  for (auto [text, rounded] : {std::pair{"12", 12}, {"12.4", 13}, {"3", 3}, {"71.01", 72}, {"12.5", 13}}) {
    // A new size has to discard the glyphs of the previous round, or the W measured below would
    // still have the old size.
    SetProperty(font, "Point Size", text);
    EXPECT_EQ(font.GetPointSize(), rounded) << text;
    // The face is sized with the fraction kept, while GetPointSize reports the next whole number:
    // 12.4 points are rendered, 13 are reported.
    float points = float(std::atof(text));
    CFreeTypeFont face("Resources/Fonts/!default.ttf", points);
    CFrame expected;
    ASSERT_TRUE(face.RenderGlyph(expected, 'W', font.GetColor()));
    CFrame* drawn = font.GetGlyphFrame('W');
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->GetWidth(), expected.GetWidth()) << text;
    EXPECT_EQ(drawn->GetHeight(), expected.GetHeight()) << text;
    EXPECT_EQ(font.GetLineHeight(), face.GetAscent()) << text;
  }
  // 12.4 and 12.5 both report 13, but are sized at 793 and 800 in 26.6 units.
  SetProperty(font, "Point Size", "13");
  int32_t at13 = font.GetGlyphFrame('W')->GetWidth();
  SetProperty(font, "Point Size", "12.4");
  EXPECT_EQ(font.GetPointSize(), 13);
  // 13 points are 832 units of 1/64, and 12.4 points are 793.6, cut to 793. The W is therefore
  // narrower although both settings report 13.
  EXPECT_LT(font.GetGlyphFrame('W')->GetWidth(), at13);
}

TEST_F(FontTest, LineStepIsTheAscentUntilAGlyphExists) {
  CFont fresh;
  SetProperty(fresh, "Point Size", "30");
  CFreeTypeFont face("Resources/Fonts/!default.ttf", 30.0f);
  CFrame cell;
  ASSERT_TRUE(face.RenderGlyph(cell, 'A', fresh.GetColor()));
  const int32_t ascent = face.GetAscent();
  // Turns the cell's offset back into the descent: an offset of -6 means 7 rows.
  const int32_t descent = 1 - cell.GetOffsetY();
  EXPECT_GT(descent, 0);
  // The order of these two calls is the point. The first finds no glyph and answers with the
  // ascent, but leaves one behind, so the second can include the descent: with an ascent of 28 and
  // a descent of 7, first 28 and then 22.
  EXPECT_EQ(fresh.GetLineStep(), ascent);
  EXPECT_EQ(fresh.GetLineStep(), ascent + 1 - descent);
  EXPECT_EQ(fresh.GetLineHeight(), ascent);

  CFont other;
  SetProperty(other, "Point Size", "30");
  // Asking for the line height makes a glyph as well, so here the very first line step is already
  // the smaller one.
  EXPECT_EQ(other.GetLineHeight(), ascent);
  EXPECT_EQ(other.GetLineStep(), ascent + 1 - descent);
  // Releasing returns the font to its fresh state, so the line step is the plain ascent again.
  other.ReleaseGlyphs();
  EXPECT_FALSE(other.HasFace());
  EXPECT_EQ(other.GetGlyphCount(), 256u);
  EXPECT_EQ(other.GetLineStep(), ascent);
}

TEST_F(FontTest, AllCapitalsShareTheCapitalRecord) {
  CFont font;
  // Makes a small letter first, so that the setting has an old glyph to discard.
  font.GetGlyphFrame('a');
  SetProperty(font, "Generate All Caps", "1");
  EXPECT_FALSE(font.HasFace());
  EXPECT_EQ(font.GetGlyphFrame('a'), font.GetGlyphFrame('A'));
  EXPECT_EQ(font.GetGlyphFrame('z'), font.GetGlyphFrame('Z'));
  // These are the small and the capital e acute. They keep separate glyphs, since the folding does
  // not reach beyond the ASCII letters.
  EXPECT_NE(font.GetGlyphFrame(0xE9), font.GetGlyphFrame(0xC9));
  EXPECT_EQ(font.GetTextWidth("abc"), font.GetTextWidth("ABC"));
}

TEST_F(FontTest, DrawingPlacesGlyphsByTheirCells) {
  CFont font;
  SetProperty(font, "Point Size", "20");
  SetProperty(font, "Generated Color", "255,0,0,255");
  const int32_t wa = int32_t(font.GetCharWidth('A')), wv = int32_t(font.GetCharWidth('V'));
  CFrame* cellA = font.GetGlyphFrame('A');

  // The capital sits on the baseline: ink ends at y + 1 - descent + ascent.
  Canvas one;
  font.DrawCString(&one.frame, 10, 5, "A", CFont::kAlignLeft, 0);
  CRect ink = one.Ink();
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.right, 10 + wa);
  EXPECT_EQ(ink.bottom, 5 + cellA->GetOffsetY() + font.GetLineHeight());
  // Soft edges may be darker but must stay pure red, so green and blue are checked on each pixel,
  // and the brightest red shows that the colour reaches nearly full strength.
  CColor brightest = CColor::CColorRGBA(0, 0, 0, 0);
  for (int32_t y = ink.top; y < ink.bottom; ++y) {
    for (int32_t x = ink.left; x < ink.right; ++x) {
      CColor pixel;
      one.frame.GetPixel(x, y, pixel);
      EXPECT_EQ(pixel.GetGreen(), 0);
      EXPECT_EQ(pixel.GetBlue(), 0);
      if (pixel.GetRed() > brightest.GetRed()) brightest = pixel;
    }
  }
  EXPECT_GE(brightest.GetRed(), 250);

  // The screen depths draw the same cells.
  for (int32_t depth : {16, 24}) {
    CFrame screen;
    screen.Create(240, 80, depth);
    font.DrawCString(&screen, 10, 5, "A", CFont::kAlignLeft, 0);
    CRect drawn = InkOf(screen);
    // The sides may lose faint edge pixels at these depths but must not spread; the bottom row has
    // to match exactly.
    EXPECT_GE(drawn.left, ink.left) << depth;
    EXPECT_LE(drawn.right, ink.right) << depth;
    EXPECT_EQ(drawn.bottom, ink.bottom) << depth;
    CColor pixel;
    screen.GetPixel(ink.left + (ink.right - ink.left) / 2, ink.bottom - 1, pixel);
    EXPECT_EQ(pixel.GetBlue(), 0) << depth;
  }

  // Alignment moves the pen by the width; control characters neither draw nor move.
  Canvas left;
  // The reference for the wide-character text below. Half the width is cut to a whole pixel: a
  // width of 27 moves the pen 13 to the left, to 87.
  font.DrawCString(&left.frame, 100 - (wa + wv) / 2, 20, "AV", CFont::kAlignLeft, 0);
  struct Case {
    int32_t x, alignment;
    const char* text;
    int32_t leftX;
  };
  // An alignment that is none of the three draws as left. The \x01 stands in a literal of its own
  // because the A after it would otherwise be read as another hex digit of the escape.
  for (const Case& c : {Case{100, CFont::kAlignCentre, "AV", 100 - (wa + wv) / 2},
                        Case{100, CFont::kAlignRight, "AV", 100 - wa - wv}, Case{100, 7, "AV", 100},
                        Case{100, CFont::kAlignLeft, "A\nV", 100},
                        Case{100, CFont::kAlignCentre,
                             "\x01"
                             "A\rV",
                             100 - (wa + wv) / 2}}) {
    Canvas drawn, expected;
    font.DrawCString(&drawn.frame, c.x, 20, c.text, c.alignment, 0);
    font.DrawCString(&expected.frame, c.leftX, 20, "AV", CFont::kAlignLeft, 0);
    EXPECT_TRUE(drawn == expected) << c.text << " alignment " << c.alignment;
  }
  Canvas wide;
  font.DrawText(&wide.frame, 100, 20, DString(u"AV"), CFont::kAlignCentre, 0);
  EXPECT_TRUE(wide == left);
  Canvas empty;
  // Empty texts must leave the canvas untouched even when centred, with a fixed cell or without.
  font.DrawCString(&empty.frame, 100, 20, "", CFont::kAlignCentre, '0');
  font.DrawText(&empty.frame, 100, 20, DString(), CFont::kAlignCentre, 0);
  EXPECT_EQ(empty.Ink().right, 0);
}

TEST_F(FontTest, AFixedCellCentresEachCharacter) {
  CFont font;
  SetProperty(font, "Point Size", "24");
  const int32_t cell = int32_t(font.GetCharWidth('0'));
  const int32_t one = int32_t(font.GetCharWidth('1'));
  Canvas drawn, expected;
  font.DrawCString(&drawn.frame, 50, 10, "1", CFont::kAlignLeft, '0');
  // Half the room left in the cell goes before the character: a cell of 16 and a glyph of 12 move
  // it 2 to the right.
  font.DrawCString(&expected.frame, 50 + (cell - one) / 2, 10, "1", CFont::kAlignLeft, 0);
  EXPECT_TRUE(drawn == expected);

  // Two digits centred with the cell start one cell left of x.
  Canvas centred, shifted;
  font.DrawCString(&centred.frame, 120, 10, "11", CFont::kAlignCentre, '0');
  font.DrawCString(&shifted.frame, 120 - cell, 10, "11", CFont::kAlignLeft, '0');
  EXPECT_TRUE(centred == shifted);

  Canvas number, text;
  font.DrawNumber(&number.frame, 120, 10, -12, CFont::kAlignRight);
  font.DrawCString(&text.frame, 120, 10, "-12", CFont::kAlignRight, 0);
  EXPECT_TRUE(number == text);
  // Two blank canvases would be equal too, so the number must have left some ink.
  EXPECT_NE(number.Ink().right, 0);
}

TEST_F(FontTest, GlyphsKeepTheColourTheyWereMadeWith) {
  CFont font;
  SetProperty(font, "Point Size", "20");
  SetProperty(font, "Generated Color", "255,0,0,255");
  font.GetGlyph('A');
  SetProperty(font, "Generated Color", "0,255,0,128");
  // Unlike a new size, a new colour keeps the face and the glyphs already made.
  EXPECT_TRUE(font.HasFace());
  Canvas canvas;
  // The A comes red from the cache, while the B is made now and takes the green.
  font.DrawCString(&canvas.frame, 10, 10, "A", CFont::kAlignLeft, 0);
  font.DrawCString(&canvas.frame, 100, 10, "B", CFont::kAlignLeft, 0);
  // Making a glyph makes the colour opaque.
  EXPECT_EQ(font.GetColor().GetARGB(), 0xFF00FF00u);
  uint32_t redA = 0, greenB = 0, otherChannels = 0;
  for (int32_t y = 0; y < 80; ++y) {
    for (int32_t x = 0; x < 240; ++x) {
      CColor pixel;
      canvas.frame.GetPixel(x, y, pixel);
      redA += x < 100 ? pixel.GetRed() : 0;
      greenB += x >= 100 ? pixel.GetGreen() : 0;
      // Counts green on the A's side, red on the B's side and blue on both, so the smallest mixing
      // of the two colours shows up.
      otherChannels += (x < 100 ? pixel.GetGreen() : pixel.GetRed()) + pixel.GetBlue();
    }
  }
  EXPECT_GT(redA, 1000u);
  EXPECT_GT(greenB, 1000u);
  EXPECT_EQ(otherChannels, 0u);
}

TEST_F(FontTest, ClearingTheTextArea) {
  CFont font;
  // The cleared height is the reported size, so 15.5 points clear 16 rows.
  SetProperty(font, "Point Size", "15.5");
  const int32_t w = font.GetTextWidth("AV");
  for (auto [alignment, left] : {std::pair<int32_t, int32_t>{CFont::kAlignLeft, 100},
                                 {CFont::kAlignCentre, 100 - w / 2},
                                 {CFont::kAlignRight, 100 - w},
                                 {5, 100}}) {
    Canvas canvas;
    // Cleared pixels become 0, so the canvas starts white to tell them apart.
    canvas.frame.FillAll(ColorWhite);
    font.ClearTextArea(&canvas.frame, 100, 10, "AV", alignment);
    int32_t cleared = 0;
    for (int32_t y = 0; y < 80; ++y) {
      for (int32_t x = 0; x < 240; ++x) {
        bool inside = x >= left && x < left + w && y >= 10 && y < 10 + 16;
        cleared += canvas.frame.GetPixelValue(x, y) == 0;
        if (inside != (canvas.frame.GetPixelValue(x, y) == 0))
          ADD_FAILURE() << x << "," << y << " " << alignment;
      }
    }
    // The full count also shows that the rectangle was not cut off at an edge of the canvas.
    EXPECT_EQ(cleared, w * 16);
  }
  Canvas number;
  number.frame.FillAll(ColorWhite);
  font.ClearNumberArea(&number.frame, 0, 0, 42, CFont::kAlignLeft);
  // The area ends before x = width: the last column inside is cleared and the next one is still
  // white.
  EXPECT_EQ(number.frame.GetPixelValue(font.GetTextWidth("42") - 1, 15), 0u);
  EXPECT_NE(number.frame.GetPixelValue(font.GetTextWidth("42"), 15), 0u);
}

TEST_F(FontTest, ObjectTextWritesAndReadsTheProperties) {
  CFont font;
  // The bare lower-case name is matched to the listed file and is saved with its full path and its
  // own spelling.
  SetProperty(font, "Font Family", "dejavusans.ttf");
  SetProperty(font, "Blit Type", "Normal");
  SetProperty(font, "Generated Color", "10,20,30,40");
  SetProperty(font, "Point Size", "20.5");
  SetProperty(font, "Generate All Caps", "1");
  EXPECT_EQ(font.GetBlitType(), static_cast<CBlitType*>(GetNormalBlitType()));
  const std::string text = TextOf(font);
  EXPECT_EQ(text,
            "CFont\r\n{\r\n\tFont Family=Resources/Fonts/DejaVuSans.ttf\r\n\tBlit Type=Normal\r\n"
            "\tGenerated Color=10,20,30,40\r\n\tPoint Size=20.5\r\n\tGenerate All Caps=1\r\n}\r\n");

  CFont copy;
  // Gives the font a face and a glyph that the reading then has to drop.
  copy.GetGlyph('A');
  ASSERT_TRUE(copy.ReadFromText(DString(text.c_str())));
  EXPECT_FALSE(copy.HasFace());
  EXPECT_EQ(TextOf(copy), text);
  EXPECT_TRUE(copy.GeneratesAllCaps());
  EXPECT_EQ(copy.GetPointSize(), 21);

  // Reading starts from the defaults, and glyphs of the old settings go.
  CFont sized;
  SetProperty(sized, "Point Size", "40");
  int32_t wide = sized.GetGlyphFrame('W')->GetWidth();
  // The text has no point size, so the 40 falls back to 12 and the W must come out narrower.
  ASSERT_TRUE(sized.ReadFromText(DString("CFont\r\n{\r\n\tBlit Type=Blend Black Bias\r\n}\r\n")));
  EXPECT_EQ(sized.GetPointSize(), 12);
  EXPECT_LT(sized.GetGlyphFrame('W')->GetWidth(), wide);
  EXPECT_NE(sized.GetBlitType(), GetTransparentMaskBlitType());

  // A temporary blit type leaves the property alone.
  sized.SetBlitType(GetNormalBlitType());
  EXPECT_NE(TextOf(sized).find("Blit Type=Blend Black Bias"), std::string::npos);
  // Text that names another class is refused.
  EXPECT_FALSE(sized.ReadFromText(DString("CNotAFont\r\n{\r\n")));

  CFont settings;
  settings.CopySettingsFrom(&font);
  EXPECT_EQ(settings.GetPointSize(), 21);
  EXPECT_TRUE(settings.GeneratesAllCaps());
  EXPECT_EQ(settings.GetColor().GetARGB(), font.GetColor().GetARGB());
  // Size, capitals and colour are copied, but the blit type is not: the source has Normal and the
  // copy keeps its default.
  EXPECT_EQ(settings.GetBlitType(), GetTransparentMaskBlitType());
}

TEST_F(FontTest, OriginalPointSizeTravelsWithTheFont) {
  CProperty* original = CFont::GetOriginalPointSizeProperty();
  ASSERT_NE(original, nullptr);
  CFont font;
  ASSERT_TRUE(font.ReadFromText(DString("CFont\r\n{\r\n\tOriginalPointSize=18\r\n}\r\n")));
  // The value survives reading and saving, so it is not lost when a font file is written again.
  EXPECT_NE(TextOf(font).find("OriginalPointSize=18"), std::string::npos) << TextOf(font);
}

TEST_F(FontTest, AFontFileThatCannotBeOpenedEndsTheProgramAtTheFirstGlyph) {
  // Cut to 1000 bytes, the file is still listed by its name but cannot be opened as a font.
  WriteData("Resources/Fonts/Broken.ttf", m_FontBytes.substr(0, 1000));
  RefillFontFileList();
  struct Case {
    const char* family;
    bool removeFile;
    std::string report;
  };
  for (const Case& c :
       {Case{"Broken.ttf", false,
             "Resources/Fonts/Broken.ttf is not a font file or could not be opened\n  error = 0x0000\n"},
        Case{"DejaVuSans.ttf", true,
             "Resources/Fonts/DejaVuSans.ttf is not a font file or could not be opened\n  error = "
             "0x0000\n"}}) {
    CFont font;
    SetProperty(font, "Font Family", c.family);
    // Removed after the family was set, so the list still holds a name whose file is gone.
    if (c.removeFile) std::remove(m_Folder.File("Data/Resources/Fonts/DejaVuSans.ttf").c_str());
    FatalCapture capture;
    // Measuring is enough to ask for the first glyph, and that is where the program exits with
    // code 1; setting the family did not fail.
    EXPECT_EQ(CaptureExit([&] { font.GetTextWidth("A"); }), 1) << c.family;
    ASSERT_EQ(capture.Boxes().size(), 1u);
    EXPECT_EQ(capture.Boxes()[0].Title, "FATAL ERROR");
    EXPECT_EQ(capture.Boxes()[0].Text, c.report);
    EXPECT_FALSE(font.HasFace());
    // The face object that failed to open must be deleted again, not left behind.
    EXPECT_EQ(CFreeTypeFont::GetLiveCount(), 0);
  }
}
