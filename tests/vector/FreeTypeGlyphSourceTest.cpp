/*
 * Glyph cells rendered by CFreeTypeFont are checked pixel by pixel against cells that
 * RenderDirectly builds from its own FreeType calls on the host font file, with ExpectCell doing
 * the comparison. The fixture puts a copy of the same font into a test data folder, and the tests
 * open it there, damage it, or pack it into a zip archive. The fonts share one FreeType library
 * and a live count, so no font may be left over when a test expects the library to be absent.
 * Fatal errors are caught with CaptureExit and read back as message boxes.
 */
#include "vector/FreeTypeGlyphSource.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include FT_GLYPH_H

#include "FontTestData.h"
#include "blit/Color.h"
#include "core/ZipTestArchives.h"
#include "frame/Frame.h"

using fonttest::FontDataFolder;
using testsupport::CaptureExit;
using testsupport::FatalCapture;

namespace {

// FreeType asked directly, from the host file: what a glyph cell must hold.
struct ExpectedCell {
  int32_t width, height, offsetY, left, top;  // left, top: where the bitmap sits in the cell
  int32_t bitmapWidth, bitmapRows;
  std::vector<uint8_t> coverage;  // bitmapWidth x bitmapRows
  int32_t ascent;
};

// Uses a library and face of its own, so the expected cell does not depend on the library that the
// fonts under test share. The size is in 26.6 fixed point, 64 units to the point.
ExpectedCell RenderDirectly(uint32_t code, FT_F26Dot6 size) {
  ExpectedCell cell{};
  FT_Library library;
  EXPECT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face;
  EXPECT_EQ(FT_New_Face(library, fonttest::kDejaVuSans, 0, &face), 0);
  // At 72 dpi a point is one pixel, so a size of 1280 (20 x 64) gives an em of 20 pixels.
  FT_Set_Char_Size(face, size, size, 72, 72);
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  EXPECT_EQ(FT_Load_Glyph(face, FT_Get_Char_Index(face, code), FT_LOAD_NO_BITMAP | FT_LOAD_RENDER), 0);
  const FT_Bitmap& bitmap = face->glyph->bitmap;
  // Shifting by 6 turns 26.6 values into whole pixels, rounding down. The descender is negative
  // below the baseline, so it is negated after the shift: -320 becomes -5, and the descent is 5.
  int32_t ascent = int32_t(face->size->metrics.ascender >> 6);
  int32_t descent = -int32_t(face->size->metrics.descender >> 6);
  int32_t advance = int32_t(face->glyph->advance.x >> 6);
  cell.bitmapWidth = int32_t(bitmap.width);
  cell.bitmapRows = int32_t(bitmap.rows);
  // The advance keeps a cell open for glyphs without a bitmap, and the 1 keeps the size above zero
  // even if the advance is zero too.
  cell.width = std::max(cell.bitmapWidth, std::max(advance, 1));
  cell.height = std::max(ascent + descent, std::max(cell.bitmapRows, 1));
  // The cell hangs below the origin by its descent: a descent of 5 gives -4, so frame rows start
  // at -4.
  cell.offsetY = 1 - descent;
  cell.left = face->glyph->bitmap_left;
  // bitmap_top counts upwards from the baseline while cell rows count downwards from the ascent.
  // With an ascent of 19 and a bitmap_top of 15 the bitmap starts in row 4; a glyph taller than
  // the ascent gives a negative row.
  cell.top = ascent - face->glyph->bitmap_top;
  cell.ascent = ascent;
  // FreeType's rows are pitch bytes apart, which may be more than the width, so the copy packs
  // them to exactly bitmapWidth bytes.
  for (int32_t y = 0; y < cell.bitmapRows; ++y)
    for (int32_t x = 0; x < cell.bitmapWidth; ++x)
      cell.coverage.push_back(bitmap.buffer[y * bitmap.pitch + x]);
  // The bitmap belongs to the face's glyph slot, so the coverage has to be copied before this
  // call, and the face goes before its library.
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return cell;
}

// Every pixel of the cell: the colour with the coverage as alpha inside the bitmap (cut to
// the cell), all zero elsewhere.
void ExpectCell(CFrame& frame, const ExpectedCell& cell, const CColor& colour, const char* what) {
  // Depth and size are asserted before the pixel loop, which would otherwise compare meaningless
  // positions. A failed ASSERT leaves this helper but not the calling test.
  ASSERT_EQ(frame.GetBitsPerPixel(), 32) << what;
  ASSERT_EQ(frame.GetWidth(), cell.width) << what;
  ASSERT_EQ(frame.GetHeight(), cell.height) << what;
  EXPECT_EQ(frame.GetOffsetX(), 0) << what;
  EXPECT_EQ(frame.GetOffsetY(), cell.offsetY) << what;
  // Mismatches are counted and reported once, so a shifted glyph gives one failure instead of
  // hundreds.
  int32_t mismatches = 0;
  for (int32_t y = 0; y < cell.height; ++y) {
    for (int32_t x = 0; x < cell.width; ++x) {
      int32_t bx = x - cell.left, by = y - cell.top;
      uint32_t expected = 0;
      // The colour's own alpha is dropped and the coverage takes its place: (200, 100, 50) at
      // coverage 128 is 0x80C86432. Fully uncovered pixels inside the bitmap therefore keep the
      // colour with alpha 0, unlike the all-zero pixels outside it.
      if (bx >= 0 && by >= 0 && bx < cell.bitmapWidth && by < cell.bitmapRows)
        expected = (colour.GetARGB() & 0xFFFFFF) | uint32_t(cell.coverage[by * cell.bitmapWidth + bx]) << 24;
      // GetPixelValue takes frame coordinates, so the cell row is moved by the vertical offset.
      if (frame.GetPixelValue(x, y + cell.offsetY) != expected) ++mismatches;
    }
  }
  EXPECT_EQ(mismatches, 0) << what;
}

class FreeTypeGlyphSourceTest : public FontDataFolder {
 protected:
  void SetUp() override {
    FontDataFolder::SetUp();
    WriteFont("DejaVuSans.ttf");
  }
};

}  // namespace

TEST_F(FreeTypeGlyphSourceTest, GlyphCellsMatchFreeTypeItself) {
  const CColor colour = CColor::CColorRGBA(200, 100, 50, 255);
  struct Case {
    uint32_t code;
    float points;
    const char* what;
  };
  // 'j' has a negative left bearing, 'f' and the italic-free 'W' reach their advance, the
  // space has no bitmap, 0x10041 is looked up as 'A'.
  for (const Case& c : {Case{'A', 20.0f, "A at 20"}, Case{'j', 31.0f, "j at 31"}, Case{'f', 9.0f, "f at 9"},
                        Case{'W', 12.5f, "W at 12.5 (800 in 26.6)"}, Case{' ', 20.0f, "space"},
                        Case{0xE9, 16.0f, "e acute"}, Case{0x10041, 20.0f, "0x10041"}}) {
    // A new font for each case, because the ascent is 0 until the first glyph has been rendered
    // and the check below relies on that.
    CFreeTypeFont font("Resources/Fonts/DejaVuSans.ttf", c.points);
    EXPECT_EQ(font.GetAscent(), 0) << c.what;
    CFrame frame;
    ASSERT_TRUE(font.RenderGlyph(frame, c.code, colour)) << c.what;
    // The mask mirrors the 16-bit lookup: 0x10041 & 0xFFFF is 0x41, the letter 'A'.
    ExpectedCell cell = RenderDirectly(c.code & 0xFFFF, FT_F26Dot6(c.points * 64.0f));
    ExpectCell(frame, cell, colour, c.what);
    EXPECT_EQ(font.GetAscent(), cell.ascent) << c.what;
  }
}

TEST_F(FreeTypeGlyphSourceTest, ASpaceIsATransparentCell) {
  CFreeTypeFont font("Resources/Fonts/DejaVuSans.ttf", 20.0f);
  CFrame frame;
  ASSERT_TRUE(font.RenderGlyph(frame, ' ', CColor::CColorRGBA(255, 255, 255, 255)));
  EXPECT_FALSE(frame.HasVisiblePixels());
  // A width above 1 shows that the cell got the advance and not just the minimum size.
  EXPECT_GT(frame.GetWidth(), 1);
  EXPECT_LT(frame.GetOffsetY(), 0);
}

TEST_F(FreeTypeGlyphSourceTest, TheLibraryLivesWhileAFaceIsOpen) {
  ASSERT_FALSE(CFreeTypeFont::HasLibrary());
  auto first = std::make_unique<CFreeTypeFont>("Resources/Fonts/DejaVuSans.ttf", 12.0f);
  // The different spelling must find the same file, as font paths ignore case.
  auto second = std::make_unique<CFreeTypeFont>("resources/fonts/dejavusans.TTF", 30.0f);
  EXPECT_EQ(CFreeTypeFont::GetLiveCount(), 2);
  // One font is still alive here, so the library must survive; it goes with the last one.
  first.reset();
  EXPECT_TRUE(CFreeTypeFont::HasLibrary());
  second.reset();
  EXPECT_FALSE(CFreeTypeFont::HasLibrary());
  EXPECT_EQ(CFreeTypeFont::GetLiveCount(), 0);

  // After a complete shutdown the next font has to start the library again, and rendering proves
  // that it works.
  CFreeTypeFont third("Resources/Fonts/DejaVuSans.ttf", 12.0f);
  EXPECT_TRUE(CFreeTypeFont::HasLibrary());
  CFrame frame;
  EXPECT_TRUE(third.RenderGlyph(frame, 'Q', CColor::CColorRGBA(1, 2, 3, 255)));
}

TEST_F(FreeTypeGlyphSourceTest, AMissingOrDamagedFileIsAFatalReport) {
  // 200 bytes hold the 12-byte header and fewer than twelve 16-byte table records, so the file
  // starts like a font but has no table data.
  std::string truncated = m_FontBytes.substr(0, 200);
  WriteData("Resources/Fonts/Truncated.ttf", truncated);
  WriteData("Resources/Fonts/Text.ttf", "This is no font at all.\r\n");
  WriteData("Resources/Fonts/Empty.ttf", "");
  for (const char* path : {"Resources/Fonts/Missing.ttf", "Resources/Fonts/Truncated.ttf",
                           "Resources/Fonts/Text.ttf", "Resources/Fonts/Empty.ttf", ""}) {
    // A fresh capture for each path keeps the box count at one.
    FatalCapture capture;
    EXPECT_EQ(CaptureExit([&] { CFreeTypeFont font(path, 12.0f); }), 1) << path;
    ASSERT_EQ(capture.Boxes().size(), 1u) << path;
    EXPECT_EQ(capture.Boxes()[0].Title, "FATAL ERROR");
    // The text and the zero error value are the same for all five causes; the path is what tells
    // the reports apart.
    EXPECT_EQ(capture.Boxes()[0].Text,
              std::string(path) + " is not a font file or could not be opened\n  error = 0x0000\n");
    // A failed open must leave no count and no library behind, or the next path would start from a
    // different state.
    EXPECT_EQ(CFreeTypeFont::GetLiveCount(), 0);
    EXPECT_FALSE(CFreeTypeFont::HasLibrary());
  }
}

TEST_F(FreeTypeGlyphSourceTest, DamagedGlyphDataFailsOnlyThatGlyph) {
  std::string damaged = fonttest::WithoutOutlines(m_FontBytes);
  WriteData("Resources/Fonts/NoOutlines.ttf", damaged);
  CFreeTypeFont font("Resources/Fonts/NoOutlines.ttf", 20.0f);
  for (uint32_t code : {uint32_t('A'), uint32_t('g'), uint32_t(0x263A)}) {
    CFrame frame;
    EXPECT_FALSE(font.RenderGlyph(frame, code, CColor::CColorRGBA(9, 9, 9, 255))) << code;
  }
  // Failed glyphs return false without ending the program or closing the face.
  EXPECT_EQ(CFreeTypeFont::GetLiveCount(), 1);
}

TEST_F(FreeTypeGlyphSourceTest, FacesReadFromZipArchives) {
  // With the loose file gone, the single entry in the list can come only from the archive.
  std::remove(m_Folder.File("Data/Resources/Fonts/DejaVuSans.ttf").c_str());
  m_Folder.Write("Data.ZIP", ziptest::Build({ziptest::Entry("Resources/Fonts/Zipped.ttf", m_FontBytes)}));
  InitFileSystem("Data", false, true);
  RefillFontFileList();
  ASSERT_EQ(GetFontFileList().GetCount(), 1);
  DString path;
  // The search takes a bare file name in any case, and the list gives back the full path with its
  // stored spelling.
  GetFontFileList().GetString(GetFontFileList().Find("ZIPPED.TTF"), path);
  EXPECT_STREQ(path.GetText(), "Resources/Fonts/Zipped.ttf");

  CFreeTypeFont font(path.GetText(), 20.0f);
  CFrame frame;
  ASSERT_TRUE(font.RenderGlyph(frame, 'A', CColor::CColorRGBA(10, 20, 30, 255)));
  ExpectCell(frame, RenderDirectly('A', 20 * 64), CColor::CColorRGBA(10, 20, 30, 255), "zipped A");
  CloseArchives();
}

TEST_F(FreeTypeGlyphSourceTest, TheScanFindsTrueTypeFilesOnce) {
  WriteFont("Sub/Other.TTF");
  WriteFont("-old/Retired.ttf");
  WriteData("Resources/Fonts/Readme.txt", "text");
  WriteData("Elsewhere/Outside.ttf", m_FontBytes);
  ScanFontFiles();
  std::vector<std::string> names;
  for (int32_t i = 0; i < GetFontFileList().GetCount(); ++i) names.push_back(GetFontFileList().GetText(i));
  // The order of the scan is not part of the check.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{"Resources/Fonts/DejaVuSans.ttf", "Resources/Fonts/Sub/Other.TTF"}));
  EXPECT_GE(GetFontFileList().Find("other.ttf"), 0);

  // A second scan leaves a filled list as it is, so a font added afterwards stays unknown.
  WriteFont("Later.ttf");
  ScanFontFiles();
  EXPECT_EQ(GetFontFileList().GetCount(), 2);
  EXPECT_LT(GetFontFileList().Find("Later.ttf"), 0);
}

TEST_F(FreeTypeGlyphSourceTest, AFaceWithoutAUnicodeMapEndsTheProgramAtItsFirstGlyph) {
  // Without "cmap" FreeType would still make a Unicode map from the glyph names in "post".
  std::string font = m_FontBytes;
  for (const char* tag : {"cmap", "post"}) {
    size_t at = font.find(tag);
    // The tag must lie in the table directory, a 12-byte header and up to 40 records of 16 bytes,
    // and not in glyph data. A tag that is not found gives npos and fails here too.
    ASSERT_LT(at, size_t(12 + 16 * 40)) << tag;
    // The tables become "cmaq" and "posq", names FreeType does not look for, while offsets and
    // lengths stay valid and the face still opens.
    font[at + 3] = 'q';
  }
  WriteData("Resources/Fonts/NoMap.ttf", font);
  CFreeTypeFont face("Resources/Fonts/NoMap.ttf", 12.0f);
  FatalCapture capture;
  CFrame frame;
  EXPECT_EQ(CaptureExit([&] { face.RenderGlyph(frame, 'A', CColor::CColorRGBA(1, 1, 1, 255)); }), 1);
  ASSERT_EQ(capture.Boxes().size(), 1u);
  EXPECT_EQ(capture.Boxes()[0].Title, "FATAL ERROR");
  // rfind from position 0 tests for a prefix, so the error number itself is left open.
  EXPECT_EQ(capture.Boxes()[0].Text.rfind("Invalid charmap.\n\n  error = 0x", 0), 0u)
      << capture.Boxes()[0].Text;
}

TEST_F(FreeTypeGlyphSourceTest, AGlyphTooLargeForACellIsNotRendered) {
  // 16 font units to the em: a 72-point capital would be thousands of pixels wide.
  std::string font = m_FontBytes;
  size_t head = font.find("head");
  ASSERT_LT(head, size_t(12 + 16 * 40));
  // A directory record holds tag, checksum, offset and length, four bytes each, so the table's
  // offset is 8 bytes in.
  size_t table = fonttest::BigEndian32(font, head + 8);
  // Bytes 18 and 19 of "head" are the big-endian units per em, here 0x0010 = 16. At 72 points one
  // unit is then 4.5 pixels, and a glyph 1400 units wide would take 6300.
  font[table + 18] = 0;
  font[table + 19] = 16;
  WriteData("Resources/Fonts/Huge.ttf", font);
  CFreeTypeFont face("Resources/Fonts/Huge.ttf", 72.0f);
  CFrame frame;
  EXPECT_FALSE(face.RenderGlyph(frame, 'A', CColor::CColorRGBA(1, 1, 1, 255)));
  // At 12 points the capital is about a thousand pixels: within the largest cell, but dozens
  // of ems, which no usable font draws (and which costs a crafted face seconds a glyph).
  CFreeTypeFont small("Resources/Fonts/Huge.ttf", 12.0f);
  EXPECT_FALSE(small.RenderGlyph(frame, 'A', CColor::CColorRGBA(1, 1, 1, 255)));
  // The same size with the real em succeeds, so the refusals above come from the glyph's extent
  // and not from the point size.
  CFreeTypeFont normal("Resources/Fonts/DejaVuSans.ttf", 72.0f);
  EXPECT_TRUE(normal.RenderGlyph(frame, 'A', CColor::CColorRGBA(1, 1, 1, 255)));
}
