#include "editor/PreviewRows.h"

#include <algorithm>

#include "blit/NormalBlitType.h"
#include "ui/Button.h"
#include "ui/FramedWindow.h"
#include "vector/Font.h"
#include "vector/FontPreviewHook.h"

namespace {

constexpr int32_t kFirstDrawnCode = 20;
constexpr int32_t kLargestFrameSide = 32767;

// "Preview:" under the row above and as wide, else at the page's first place.
CJWindow* AddPreviewLabel(CJWindow* page, CJWindow* labelAbove) {
  auto* label = new CJStaticText(page, "Preview:");
  label->SetAlignment(CFont::kAlignRight);
  if (labelAbove) {
    page->AddChild(label, 7, labelAbove, CJWindow::kDefaultGap, CJWindow::kDefaultGap, 0);
    label->SetWidth(labelAbove->GetWidth());
  } else {
    page->AddChild(label, 1, nullptr, CJWindow::kDefaultGap, CJWindow::kDefaultGap, 0);
  }
  return label;
}

int32_t GlyphWidth(CFont* font, int32_t code) {
  if (!font || code < kFirstDrawnCode) return 0;
  CFrame* glyph = font->GetCharGlyph(uint8_t(code)).m_pFrame;
  return glyph ? static_cast<CFrameInterface*>(glyph)->GetWidth() : 0;
}

void DrawGlyph(CFrame& grid, CFont* font, int32_t code, int32_t x, int32_t y, int32_t cellWidth) {
  if (!font || code < kFirstDrawnCode) return;
  CFrameInterface* glyph = font->GetCharGlyph(uint8_t(code)).m_pFrame;
  if (!glyph) return;
  const int32_t w = glyph->GetWidth(), h = glyph->GetHeight();
  const int32_t left = x + (cellWidth - w) / 2;
  CBlitType* type = font->GetBlitType() ? font->GetBlitType() : GetNormalBlitType();
  grid.Blit(glyph, CRect{0, 0, w, h}, CRect{left, y, left + w, y + h}, type);
}

}  // namespace

void CFontPreviewRow::Build(CJWindow* page, CJWindow* labelAbove, CObject*, CObject*) {
  if (!page || !m_pFont) return;
  m_pReferenceFont = page->GetFont();
  CJWindow* label = AddPreviewLabel(page, labelAbove);
  int32_t widest = 0;
  for (int32_t code = 0; code < 256; ++code)
    widest = std::max({widest, GlyphWidth(m_pFont, code), GlyphWidth(m_pReferenceFont, code)});
  const int32_t upper = m_pFont->GetPointSize();
  const int32_t lower = m_pReferenceFont ? m_pReferenceFont->GetPointSize() : 0;
  m_CellWidth = widest;
  m_CellHeight = upper + lower;
  // A grid the frame cannot hold gets no picture.
  if (m_CellWidth <= 0 || m_CellHeight <= 0 || 16 * int64_t(m_CellWidth) > kLargestFrameSide ||
      16 * int64_t(m_CellHeight) > kLargestFrameSide)
    return;
  if (!m_Grid.Create(16 * m_CellWidth, 16 * m_CellHeight, int32_t(GetDefaultFrameBitDepth()))) return;
  CColor white;
  white.Set(255, 255, 255, 255);
  for (int32_t r = 0; r < 16; ++r) {
    for (int32_t c = 0; c < 16; ++c) {
      const int32_t code = 16 * r + c;
      const int32_t x = c * m_CellWidth, y = r * m_CellHeight;
      m_Grid.SetPixel(x, y, white);
      DrawGlyph(m_Grid, m_pFont, code, x, y, m_CellWidth);
      DrawGlyph(m_Grid, m_pReferenceFont, code, x, y + upper, m_CellWidth);
    }
  }
  m_pPicture = new CJPictureWindow(page, &m_Grid, 0, 0);
  page->AddChild(m_pPicture, 13, label, CJWindow::kDefaultGap, CJWindow::kDefaultGap, 0);
}

void InstallPreviewRows() {
  SetFontPreviewRowMaker([](CPropertyWindow* window, CFont* font) {
    if (auto* w = dynamic_cast<CEditorPropertyWindow*>(window)) w->AddCustomRow(new CFontPreviewRow(font));
  });
}
