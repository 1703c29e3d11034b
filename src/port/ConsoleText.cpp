/*
 * Draws text by software into the presenter's pixels with a FreeType font that is loaded once, on
 * first use. Draw measures the text, fills its cell white through FillRect and then sets the black
 * glyph pixels. FillRect adds its area to the shared g_Dirty rectangle, and nothing is presented
 * until Flush hands that rectangle to the presenter.
 */
#include "port/ConsoleText.h"

#include <ft2build.h>

#include "port/MessageBox.h"
#include "port/Presenter.h"
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>

namespace port {

namespace {

const char* const kFontFiles[] = {
    "/usr/share/fonts/truetype/msttcorefonts/Arial.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/TTF/DejaVuSans.ttf",
};

// Owns the FreeType library and one face. Any failure in the constructor leaves the face null,
// which IsReady and Measure check for.
class Font {
 public:
  Font() {
    if (FT_Init_FreeType(&m_Library) != 0) {
      m_Library = nullptr;
      return;
    }
    for (const char* file : kFontFiles) {
      // The first file that opens wins, so the order of kFontFiles is the order of preference.
      if (FT_New_Face(m_Library, file, 0, &m_Face) == 0) break;
      m_Face = nullptr;
    }
    if (m_Face != nullptr && FT_Set_Pixel_Sizes(m_Face, 0, 12) != 0) {
      FT_Done_Face(m_Face);
      m_Face = nullptr;
    }
  }
  ~Font() {
    // The face has to go first, because FT_Done_FreeType also destroys the faces that belong to
    // the library.
    if (m_Face != nullptr) FT_Done_Face(m_Face);
    if (m_Library != nullptr) FT_Done_FreeType(m_Library);
  }
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  FT_Face Face() const { return m_Face; }
  int32_t LineHeight() const {
    // FreeType gives these metrics in 1/64 pixel, so the shift by 6 yields whole pixels: 896
    // becomes 14.
    return m_Face != nullptr ? static_cast<int32_t>(m_Face->size->metrics.height >> 6) : 0;
  }
  int32_t Ascender() const {
    return m_Face != nullptr ? static_cast<int32_t>(m_Face->size->metrics.ascender >> 6) : 0;
  }

 private:
  FT_Library m_Library = nullptr;
  FT_Face m_Face = nullptr;
};

Font& GetFont() {
  static Font font;
  return font;
}

// The area drawn since the last Flush, with right and bottom exclusive; the edges mean nothing
// while any is false.
struct Dirty {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool any = false;
} g_Dirty;

void MarkDirty(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (!g_Dirty.any) {
    g_Dirty = {left, top, right, bottom, true};
    return;
  }
  // Grows to the bounding box of both areas: (0, 0, 10, 10) joined with (20, 5, 30, 15) becomes
  // (0, 0, 30, 15).
  g_Dirty.left = std::min(g_Dirty.left, left);
  g_Dirty.top = std::min(g_Dirty.top, top);
  g_Dirty.right = std::max(g_Dirty.right, right);
  g_Dirty.bottom = std::max(g_Dirty.bottom, bottom);
}

// Pure black or white in any of the surface's depths (the unused top bit of a 5-5-5
// pixel is ignored by the display).
void PutPixel(Presenter* presenter, int32_t x, int32_t y, bool white) {
  // Glyph pixels arrive here unclipped, so this test is what keeps Draw from writing outside the
  // surface.
  if (x < 0 || y < 0 || x >= presenter->Width() || y >= presenter->Height()) return;
  uint8_t* row = presenter->Pixels() + static_cast<intptr_t>(y) * presenter->Pitch();
  const int bytes = presenter->BitsPerPixel() / 8;
  uint8_t* pixel = row + static_cast<intptr_t>(x) * bytes;
  std::memset(pixel, white ? 0xFF : 0x00, static_cast<size_t>(bytes));
}

uint32_t GlyphAdvance(FT_Face face, unsigned char c) {
  // A character that fails to load counts as zero width, matching Draw, which skips it without
  // moving the pen.
  if (FT_Load_Char(face, Cp1252ToUnicode(c), FT_LOAD_DEFAULT) != 0) return 0;
  return static_cast<uint32_t>(face->glyph->advance.x >> 6);
}

}  // namespace

bool ConsoleText::IsReady() {
  Presenter* presenter = GetPresenter();
  return GetFont().Face() != nullptr && presenter != nullptr && presenter->IsOpen() &&
         presenter->Pixels() != nullptr;
}

// Needs only the font, not a presenter. Null text has width 0 but still reports the line height,
// and either output pointer may be null.
void ConsoleText::Measure(const char* text, int32_t* pWidth, int32_t* pHeight) {
  FT_Face face = GetFont().Face();
  int32_t width = 0;
  if (face != nullptr && text != nullptr) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
      width += static_cast<int32_t>(GlyphAdvance(face, *p));
    }
  }
  if (pWidth != nullptr) *pWidth = width;
  if (pHeight != nullptr) *pHeight = GetFont().LineHeight();
}

void ConsoleText::FillRect(int32_t x, int32_t y, int32_t width, int32_t height, bool white) {
  if (!IsReady() || width <= 0 || height <= 0) return;
  Presenter* presenter = GetPresenter();
  int32_t left = std::max(x, 0), top = std::max(y, 0);
  int32_t right = std::min(x + width, presenter->Width()), bottom = std::min(y + height, presenter->Height());
  for (int32_t row = top; row < bottom; ++row) {
    for (int32_t column = left; column < right; ++column) PutPixel(presenter, column, row, white);
  }
  // An area clipped away entirely must not be marked, as its crossed edges would distort the
  // joined rectangle.
  if (left < right && top < bottom) MarkDirty(left, top, right, bottom);
}

void ConsoleText::Draw(int32_t x, int32_t y, const char* text) {
  if (!IsReady() || text == nullptr) return;
  int32_t width = 0, height = 0;
  Measure(text, &width, &height);
  FillRect(x, y, width, height, true);
  Presenter* presenter = GetPresenter();
  FT_Face face = GetFont().Face();
  // y is the top of the cell, while FreeType places glyphs relative to the baseline, which lies
  // one ascender below it.
  const int32_t baseline = y + GetFont().Ascender();
  int32_t penX = x;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
    if (FT_Load_Char(face, Cp1252ToUnicode(*p), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) continue;
    const FT_GlyphSlot glyph = face->glyph;
    const FT_Bitmap& bitmap = glyph->bitmap;
    for (uint32_t row = 0; row < bitmap.rows; ++row) {
      const unsigned char* bits = bitmap.buffer + static_cast<intptr_t>(row) * bitmap.pitch;
      for (uint32_t column = 0; column < bitmap.width; ++column) {
        // Mono bitmaps pack eight pixels to a byte, leftmost in the highest bit: column 10 is byte
        // 1, mask 0x20.
        if ((bits[column >> 3] & (0x80 >> (column & 7))) != 0) {
          PutPixel(presenter, penX + glyph->bitmap_left + static_cast<int32_t>(column),
                   baseline - glyph->bitmap_top + static_cast<int32_t>(row), false);
        }
      }
    }
    penX += static_cast<int32_t>(glyph->advance.x >> 6);
  }
}

void ConsoleText::Flush() {
  if (!g_Dirty.any) return;
  if (IsReady()) {
    PresentRect rect{g_Dirty.left, g_Dirty.top, g_Dirty.right, g_Dirty.bottom};
    GetPresenter()->Present(&rect, 1);
  }
  // Cleared even when nothing could be presented, so an old area is not carried over to a later
  // surface.
  g_Dirty.any = false;
}

}  // namespace port
