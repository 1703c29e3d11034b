/*
 * Checks the process-wide font list against a temporary folder: which files become fonts, when
 * they load, how item previews and glyph boxes draw, and what is left of a font whose outlines
 * cannot be rendered. The fixture writes the definition files before the list scans the folder.
 * Tests then look a font up by name, load it through GetAt and compare what it draws with a second
 * frame. The list, the glyph-box switch and the mouse outlive a test, so teardown empties the list
 * and turns the boxes off.
 */
#include "vector/FontList.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "FontTestData.h"
#include "blit/BlitDispatch.h"
#include "frame/Frame.h"
#include "object/ListRegistry.h"
#include "platform/Keyboard.h"

using fonttest::FontDataFolder;
using fonttest::FontText;
using fonttest::SamePixels;

namespace {

class FontListTest : public FontDataFolder {
 protected:
  void SetUp() override {
    FontDataFolder::SetUp();
    WriteDefaultFonts();
    WriteData("Resources/Fonts/!None.FONT.TXT", FontText(""));
    WriteData("Resources/Fonts/Editor.FONT.TXT", FontText("\tPoint Size=10\r\n"));
    // The lower-case suffix is found like the upper-case ones beside it, so the match ignores
    // case.
    WriteData(
        "Resources/Fonts/Title.font.txt",
        FontText("\tFont Family=DejaVuSans.ttf\r\n\tGenerated Color=0,0,255,255\r\n\tPoint Size=30\r\n"));
    // Lies in the same folder but lacks the FONT part of the suffix, so the count of 3 must not
    // include it.
    WriteData("Resources/Fonts/Notes.txt", "not a font");
    // The list registers once for the run; each test points it at its own folder.
    static bool s_Registered = false;
    if (!s_Registered) {
      s_Registered = true;
      GetFontList().Init("Fonts", "Resources|Fonts", 0);
    } else {
      GetFontList().SetSource(nullptr, "Resources|Fonts", 0);
    }
  }
  void TearDown() override {
    // Fonts leave first: they refer to their file by index into the font-file list, which the base
    // teardown empties and refills.
    GetFontList().RemoveAll();
    // A failed ASSERT can end a test with the boxes on, and the switch can only be toggled, so its
    // state is asked first.
    if (AreGlyphBoxesShown()) ToggleGlyphBoxes();
    FontDataFolder::TearDown();
  }
};

}  // namespace

TEST_F(FontListTest, TheListFindsAndLoadsItsFonts) {
  CFontList& list = GetFontList();
  CListRegistryEntry* entry = GetListRegistry().FindEntryForList(&list);
  ASSERT_NE(entry, nullptr);
  EXPECT_STREQ(entry->m_ListName.GetText(), "Fonts");
  EXPECT_STREQ(entry->m_FolderName.GetText(), "Resources|Fonts");
  EXPECT_EQ(entry->m_Tag, reinterpret_cast<uintptr_t>(CFontList::GetPreviewFactory()));

  ASSERT_EQ(list.GetCount(), 3);
  EXPECT_STREQ(list.GetItemNameText(0), "Fonts/!None");
  int32_t editor = list.FindIncludingAliases("editor", -1);
  int32_t title = list.Find("Title");
  ASSERT_GE(editor, 0);
  ASSERT_GE(title, 0);
  EXPECT_LT(list.Find("Notes"), 0);
  // Finding a font does not load it; this check has to stay ahead of GetAt, which does.
  EXPECT_FALSE(list.IsItemLoaded(title));
  CFont* titleFont = list.GetAt(title);
  ASSERT_NE(titleFont, nullptr);
  EXPECT_EQ(list.GetAt(title), titleFont);
  EXPECT_EQ(titleFont->GetPointSize(), 30);
  // The text gives red, green, blue, alpha, so 0,0,255,255 reads back as 0xFF0000FF in ARGB order.
  EXPECT_EQ(titleFont->GetColor().GetARGB(), 0xFF0000FFu);
  EXPECT_STREQ(GetFontFileList().GetText(titleFont->GetFontFileIndex()), "Resources/Fonts/DejaVuSans.ttf");
  EXPECT_EQ(list.GetAt(editor)->GetPointSize(), 10);
  EXPECT_GT(titleFont->GetCharWidth('M'), list.GetAt(editor)->GetCharWidth('M'));
}

TEST_F(FontListTest, PreviewsDrawTheCapitalA) {
  CFontList& list = GetFontList();
  ItemPreviewFactory factory = CFontList::GetPreviewFactory();
  CFrame canvas, expected;
  canvas.Create(100, 60, 32);
  expected.Create(100, 60, 32);

  CVisitorBase* none = factory(&list, 0);
  EXPECT_EQ(static_cast<CFontItemPreview*>(none)->GetFont(), nullptr);
  none->Draw(&canvas, 10, 10);
  none->Update(0.5f);
  EXPECT_FALSE(none->OnClick(0, 10, 10));
  // Starts 2 wide, so a width of 0 shows that GetBounds really wrote the rectangle.
  CRect bounds{1, 2, 3, 4};
  none->GetBounds(bounds);
  EXPECT_EQ(bounds.right - bounds.left, 0);
  EXPECT_FALSE(canvas.HasVisiblePixels());
  delete none;

  int32_t title = list.Find("Title");
  CVisitorBase* preview = factory(&list, title);
  CFont* font = list.GetAt(title);
  ASSERT_EQ(static_cast<CFontItemPreview*>(preview)->GetFont(), font);
  preview->Draw(&canvas, 20, 15);
  expected.BlitAt(font->GetGlyphFrame('A'), 20, 15, GetTransparentMaskBlitType());
  EXPECT_TRUE(canvas.HasVisiblePixels());
  EXPECT_TRUE(SamePixels(canvas, expected));
  preview->GetBounds(bounds);
  CRect glyphBounds;
  font->GetGlyphFrame('A')->GetBounds(glyphBounds);
  EXPECT_EQ(bounds.left, glyphBounds.left);
  EXPECT_EQ(bounds.bottom, glyphBounds.bottom);
  delete preview;

  // Index 0 stands for no font only when its name says so.
  WriteData("Resources/Fonts/!None.FONT.TXT", "");
  std::remove(m_Folder.File("Data/Resources/Fonts/!None.FONT.TXT").c_str());
  // The rescan drops the deleted entry, which leaves a real font at index 0.
  list.SetSource(nullptr, "Resources|Fonts", 0);
  CVisitorBase* first = factory(&list, 0);
  EXPECT_NE(static_cast<CFontItemPreview*>(first)->GetFont(), nullptr);
  delete first;
}

TEST_F(FontListTest, GlyphBoxesLabelTheGlyphUnderTheMouse) {
  CFont* font = GetFontList().GetAt(GetFontList().Find("Title"));
  CFrame* cell = font->GetGlyphFrame('A');
  CFrame plain, boxed, hovered;
  for (CFrame* frame : {&plain, &boxed, &hovered}) frame->Create(120, 80, 32);
  font->DrawCString(&plain, 40, 30, "A", CFont::kAlignLeft, 0);

  ToggleGlyphBoxes();
  ASSERT_TRUE(AreGlyphBoxesShown());
  // Outside the cell, so this frame gets the boxes without the label.
  GetMouse()->SetPositionFromSystem(0, 0);
  font->DrawCString(&boxed, 40, 30, "A", CFont::kAlignLeft, 0);
  // The cell's offset is 1 minus the descent, so the cell starts above the pen's row: a descent of
  // 7 gives -6 and a top of 24.
  const int32_t top = 30 + cell->GetOffsetY();
  const int32_t right = 40 + cell->GetWidth();
  CColor pixel;
  boxed.GetPixel(40, top + 1, pixel);  // the left edge
  EXPECT_GT(pixel.GetBlue(), 50);
  boxed.GetPixel(right - 1, top + 1, pixel);  // the right edge
  EXPECT_GT(pixel.GetBlue(), 50);
  boxed.GetPixel(41, 30, pixel);  // the pen's row
  EXPECT_GT(pixel.GetGreen(), 50);
  boxed.GetPixel(41, top + font->GetLineHeight(), pixel);  // the ascent row
  EXPECT_GT(pixel.GetRed(), 50);

  GetMouse()->SetPositionFromSystem(45, top + 5);
  font->DrawCString(&hovered, 40, 30, "A", CFont::kAlignLeft, 0);
  const int32_t middle = 40 + cell->GetWidth() / 2;
  int32_t changed = 0;
  for (int32_t y = 0; y < 80; ++y) {
    for (int32_t x = 0; x < 120; ++x) {
      if (boxed.GetPixelValue(x, y) == hovered.GetPixelValue(x, y)) continue;
      ++changed;
      // The label may touch a 30 by 24 area centred on the cell: a middle of 54 allows x from 39
      // to 68.
      EXPECT_TRUE(x >= middle - 15 && x < middle + 15 && y >= top - 4 && y < top + 20) << x << "," << y;
    }
  }
  // Without this the loop would also pass if no label had been drawn.
  EXPECT_GT(changed, 100);

  ToggleGlyphBoxes();
  // Matching the first frame shows that the boxes were drawn on the target and not into the cached
  // glyph.
  CFrame again;
  again.Create(120, 80, 32);
  font->DrawCString(&again, 40, 30, "A", CFont::kAlignLeft, 0);
  EXPECT_TRUE(SamePixels(again, plain));
}

TEST_F(FontListTest, AGlyphThatCannotBeRenderedStaysEmpty) {
  std::string damaged = fonttest::WithoutOutlines(m_FontBytes);
  WriteFont("NoOutlines.ttf");
  WriteData("Resources/Fonts/NoOutlines.ttf", damaged);
  // The family name is looked up in the font-file list, so the damaged file must be listed before
  // the font is loaded.
  RefillFontFileList();
  WriteData("Resources/Fonts/Broken.FONT.TXT", FontText("\tFont Family=NoOutlines.ttf\r\n"));
  GetFontList().SetSource(nullptr, "Resources|Fonts", 0);
  CFont* font = GetFontList().GetAt(GetFontList().Find("Broken"));
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->GetGlyph('A').m_pFrame, nullptr);
  EXPECT_EQ(font->GetCharWidth('A'), 0u);
  EXPECT_EQ(font->GetTextWidth("AAA"), 0);
  CFrame canvas;
  canvas.Create(60, 40, 32);
  // Text and fixed cell both measure 0 here, so centring has to cope with empty widths.
  font->DrawCString(&canvas, 10, 10, "AAA", CFont::kAlignCentre, 'A');
  EXPECT_FALSE(canvas.HasVisiblePixels());
  // The face did open; a glyph that fails costs the font that glyph alone and does not end the
  // program.
  EXPECT_TRUE(font->HasFace());
}
