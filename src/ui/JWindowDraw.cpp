// Drawing the window tree: children back to front in two layers, each in its own content
// coordinates and cut to its visible part; titles with their hot-key underline; the bevel.
#include <algorithm>
#include <cmath>

#include "blit/BlitDispatch.h"
#include "blit/BlitType.h"
#include "blit/NormalBlitType.h"
#include "core/VirtualArray.h"
#include "frame/Frame.h"
#include "frame/ProxyFrame.h"
#include "ui/JWindow.h"
#include "ui/SkinTheme.h"
#include "vector/Font.h"

namespace {

struct SharedTextures {
  CFrame* m_pActive = nullptr;
  CFrame* m_pActiveTitle = nullptr;
  CFrame* m_pInactive = nullptr;
  CFrame* m_pInactiveTitle = nullptr;
};

SharedTextures& Textures() {
  static SharedTextures s_Textures;
  return s_Textures;
}

// Lays copies of the texture from the rectangle's top left corner and cuts the last column and row
// to fit: a texture 64 wide over 150 pixels gives pieces of 64, 64 and 22. A null texture or an
// empty rectangle draws nothing.
void TileTexture(CFrameInterface* target, CFrame* texture, const CRect& rect) {
  if (!texture || rect.left >= rect.right || rect.top >= rect.bottom) return;
  CFrameInterface* source = texture;
  const int32_t w = source->GetWidth();
  const int32_t h = source->GetHeight();
  // A zero width or height would keep the loops below from advancing.
  if (w <= 0 || h <= 0) return;
  for (int32_t y = rect.top; y < rect.bottom; y += h) {
    for (int32_t x = rect.left; x < rect.right; x += w) {
      const int32_t cw = std::min(w, rect.right - x);
      const int32_t ch = std::min(h, rect.bottom - y);
      target->Blit(source, CRect{0, 0, cw, ch}, CRect{x, y, x + cw, y + ch}, GetNormalBlitType());
    }
  }
}

}  // namespace

// A missing inactive texture is replaced here by its active counterpart, so readers need no
// fallback of their own.
void CJWindow::SetWindowTextures(CFrame* active, CFrame* activeTitle, CFrame* inactive,
                                 CFrame* inactiveTitle) {
  SharedTextures& t = Textures();
  t.m_pActive = active;
  t.m_pActiveTitle = activeTitle;
  t.m_pInactive = inactive ? inactive : active;
  t.m_pInactiveTitle = inactiveTitle ? inactiveTitle : activeTitle;
}

// Fills a slot when its name is in the list and the loaded item is a CFrame; other slots stay null
// and get the fallback in SetWindowTextures. A null list therefore clears the textures in use.
void CJWindow::LoadWindowTextures(VirtualArray* imageList) {
  CFrame* found[4] = {nullptr, nullptr, nullptr, nullptr};
  static const char* const kNames[4] = {"Window Texture", "Window Title Tile", "Inactive Window Texture",
                                        "Inactive Window Title Tile"};
  for (int32_t i = 0; imageList && i < 4; ++i) {
    const int32_t index = imageList->Find(kNames[i]);
    if (index < 0 || index >= imageList->GetCount()) continue;
    imageList->LoadItemAndReferences(index);
    CObject* object = imageList->GetItemObject(index);
    if (object && object->IsKindOf(CFrame::SGetClassInfo())) found[i] = static_cast<CFrame*>(object);
  }
  SetWindowTextures(found[0], found[1], found[2], found[3]);
}

CFrame* CJWindow::GetSharedTexture(bool active, bool title) {
  const SharedTextures& t = Textures();
  if (title) return active ? t.m_pActiveTitle : t.m_pInactiveTitle;
  return active ? t.m_pActive : t.m_pInactive;
}

namespace {
CColor g_TitleLines[2][2] = {
    {CColor::CColorRGBA(96, 96, 96, 255), CColor::CColorRGBA(224, 224, 224, 255)},
    {CColor::CColorRGBA(0, 0, 0, 96), CColor::CColorRGBA(255, 255, 255, 96)},
};
}  // namespace

void CJWindow::SetTitleLineColours(const CColor& first, const CColor& second, const CColor& palettedFirst,
                                   const CColor& palettedSecond) {
  g_TitleLines[0][0] = first;
  g_TitleLines[0][1] = second;
  g_TitleLines[1][0] = palettedFirst;
  g_TitleLines[1][1] = palettedSecond;
}

const CColor& CJWindow::GetTitleLineColour(bool paletted, int32_t which) {
  return g_TitleLines[paletted ? 1 : 0][which ? 1 : 0];
}

CFrame* CJWindow::GetWindowTexture() {
  if (m_pTheme) {
    if (CFrame* themed = m_pTheme->GetWindowTexture(this)) return themed;
  }
  return GetSharedTexture(IsFrameActive(), false);
}

// The lower layer is drawn first so that children marked m_bOnTopLayer cover it whatever their
// place among the siblings.
void CJWindow::Draw(COffsetClippedProxyFrame* target) {
  DrawChildren(target, false);
  DrawChildren(target, true);
  // With both bars present the square where they meet belongs to neither, so it is filled with the
  // window texture. Adding the scroll position to content coordinates keeps it fixed in the
  // window's corner.
  if (m_pScrollState && m_pScrollState->m_pVerticalBar && m_pScrollState->m_pHorizontalBar) {
    const int32_t sx = GetScrollX();
    const int32_t sy = GetScrollY();
    TileTexture(target, GetWindowTexture(),
                CRect{GetLeftInset() + GetClientWidth() + sx, GetTopInset() + GetClientHeight() + sy,
                      GetWidth() + sx, GetHeight() + sy});
  }
}

// Walks from the last child to the first, so the first child ends up in front. The same target
// goes down the whole recursion; its offset, clip and source frame are therefore set around the
// child's Draw and put back to this window's values afterwards.
void CJWindow::DrawChildren(COffsetClippedProxyFrame* target, bool topLayer) {
  if (!target) return;
  for (CJWindow* child = m_pLastChild; child; child = child->m_pPrevSibling) {
    if (child->m_bOnTopLayer != topLayer) continue;
    // Sent once, ahead of the visibility test, so a hidden or fully clipped child gets it too.
    if (!child->m_bFirstDrawNotified) {
      child->m_bFirstDrawNotified = true;
      child->OnChildNotify(nullptr, 2);
    }
    if (child->m_ClipRect.right < 1 || child->m_ClipRect.bottom < 1 || !child->m_bVisible) continue;
    CFrameInterface* source = target->GetSourceFrame();
    // The fade wraps whatever the target draws to now, which may be an ancestor's fade. It lives
    // on the stack, so the old source must be back in place before the loop body ends.
    COpacityProxyFrame fade(source, child->m_fOpacity);
    if (child->m_fOpacity != 1.0f) target->SetSourceFrame(&fade);
    // The offset is the content coordinate that falls on screen 0: a child at screen 100 scrolled
    // by 30 gives 30 - 100 = -70.
    target->SetOffset(child->GetScrollX() - child->m_ScreenRect.left,
                      child->GetScrollY() - child->m_ScreenRect.top);
    target->SetClipRect(child->m_VisibleRect);
    child->Draw(target);
    if (child->m_fOpacity != 1.0f) target->SetSourceFrame(source);
    // Focus frame and outline lie around the child, in this window's coordinates.
    target->SetOffset(GetScrollX() - m_ScreenRect.left, GetScrollY() - m_ScreenRect.top);
    target->SetClipRect(m_VisibleRect);
    if ((child->m_bFocusable || child->m_bAlwaysOutlined) && child->m_bActive && IsKeyboardFocusVisible()) {
      child->DrawFocusFrame(target, m_Colors[kColourFocus]);
    } else if (child->m_bAlwaysOutlined) {
      child->DrawFocusFrame(target, m_Colors[kColourOutline]);
    }
  }
}

// The outline lies one pixel outside m_Rect, which is in the parent's coordinates, so the target
// must carry the parent's offset and clip.
void CJWindow::DrawFocusFrame(CFrameInterface* target, const CColor& colour) {
  target->DrawRectOutline(CRect{m_Rect.left - 1, m_Rect.top - 1, m_Rect.right + 1, m_Rect.bottom + 1},
                          colour);
}

CFadedDrawing::CFadedDrawing(CFont* font, bool faded) : CFadedDrawing(font, faded, 0.4f, 0.6f) {}

// Lowers the alpha of blit types that other drawing shares, for as long as this object lives; the
// old values are kept for the destructor.
CFadedDrawing::CFadedDrawing(CFont* font, bool faded, float maskAlpha, float glyphAlpha) {
  if (!faded) return;
  m_pMask = GetTransparentMaskBlitType();
  m_MaskAlpha = m_pMask->GetAlpha();
  m_pMask->SetAlpha(maskAlpha);
  CBlitType* glyph = font ? font->GetBlitType() : nullptr;
  // When the font draws with the mask blit type itself, it keeps maskAlpha rather than having it
  // overwritten by glyphAlpha.
  if (glyph && glyph != m_pMask) {
    m_pGlyph = glyph;
    m_GlyphAlpha = glyph->GetAlpha();
    glyph->SetAlpha(glyphAlpha);
  }
}

// Objects must end in the reverse order of their creation: an inner one saves the outer one's
// lowered alpha and restores exactly that.
CFadedDrawing::~CFadedDrawing() {
  if (m_pGlyph) m_pGlyph->SetAlpha(m_GlyphAlpha);
  if (m_pMask) m_pMask->SetAlpha(m_MaskAlpha);
}

// Alignment 1 centres the text on x, 2 ends it there, other values start it there. The three arrow
// and cross titles are small figures around x, y that ignore the alignment and need no font.
void CJWindow::DrawTitle(CFrameInterface* target, int32_t x, int32_t y, int32_t alignment) {
  const bool looksEnabled = m_bEnabled && (!m_pParent || m_pParent->m_bEnabled) && !LooksDisabled();
  CFadedDrawing fade(m_pFont, !looksEnabled);
  if (m_Title.IsEmpty()) return;
  const CColor& highlight = m_Colors[kColourHighlight];
  if (m_Title == "/\\") {
    for (int32_t dy = -2; dy <= 1; ++dy) target->SetPixel(x, y + dy, highlight);
    target->SetPixel(x - 1, y - 1, highlight);
    target->SetPixel(x + 1, y - 1, highlight);
    return;
  }
  if (m_Title == "\\/") {
    for (int32_t dy = -2; dy <= 1; ++dy) target->SetPixel(x, y + dy, highlight);
    target->SetPixel(x - 1, y, highlight);
    target->SetPixel(x + 1, y, highlight);
    return;
  }
  if (m_Title == "><") {
    target->DrawLineThin(x - 3, y - 2, x + 1, y + 2, highlight);
    target->DrawLineThin(x + 1, y - 2, x - 3, y + 2, highlight);
    return;
  }
  if (!m_pFont) return;
  const int32_t width = m_pFont->GetStringWidth(m_Title);
  if (alignment == 1) x -= width / 2;
  if (alignment == 2) x -= width;
  // Position 255 means no hot key. The underline starts one pixel into the key's letters and is
  // two pixels shorter than they are: with 20 pixels of text before it and the run ending at 30,
  // it starts at 21 and is 8 wide.
  if (looksEnabled && m_nHotKeyPos != 255) {
    const int32_t x0 = x + m_pFont->GetStringWidth(m_Title, m_nHotKeyPos) + 1;
    const int32_t y0 = std::min(y + m_pFont->GetBaselineOffset() + m_nLineSpacing / 2, GetHeight() - 1);
    const int32_t runEnd = m_pFont->GetStringWidth(m_Title, m_nHotKeyPos + m_nHotKeyLen);
    const int32_t w = runEnd - m_pFont->GetStringWidth(m_Title, m_nHotKeyPos) - 2;
    const uint8_t alpha = uint8_t(std::lround(255.0f * GetTransparentMaskBlitType()->GetAlpha()));
    if (w > 0) {
      target->FillRect(
          CRect{x0, y0, x0 + w, y0 + 1},
          CColor::CColorRGBA(highlight.GetRed(), highlight.GetGreen(), highlight.GetBlue(), alpha));
    }
  }
  m_pFont->DrawText(target, x, y, m_Title, CFont::kAlignLeft, 0);
}

// Draws nested one-pixel rings, a fifth of the line height in number: height 20 gives 4. The bits
// in sides choose edges: 1 left, 2 top, 4 right, 8 bottom. Raised puts the light colour on top and
// left; sunken swaps the two.
void DrawJWindowFrame(CFont* font, CFrameInterface* target, const CRect& rect, bool raised, uint32_t sides,
                      int32_t style) {
  const int32_t rings = JWindowLineHeight(font) / 5;
  if (!target || rings <= 0 || rect.right <= rect.left || rect.bottom <= rect.top) return;
  const bool paletted = GetDefaultFrameBitDepth() == 8;
  CColor light, dark;
  if (paletted) {
    const uint8_t l = style == 1 ? 245 : 200;
    const uint8_t d = style == 1 ? 40 : 80;
    light.SetForGamePalette(l, l, l, 255);
    dark.SetForGamePalette(d, d, d, 255);
  } else {
    light = CColor::CColorRGBA(255, 255, 255, style == 1 ? 48 : 24);
    dark = CColor::CColorRGBA(0, 0, 0, style == 1 ? 160 : 128);
  }
  const CColor& topLeft = raised ? light : dark;
  const CColor& bottomRight = raised ? dark : light;
  const int32_t minimum = paletted ? 3 : 4;
  CRect r = rect;
  for (int32_t ring = 0; ring < rings; ++ring) {
    auto fill = [&](const CRect& part, const CColor& colour) {
      if (part.right <= part.left || part.bottom <= part.top) return;
      if (paletted) {
        target->FillRect(part, colour);
      } else {
        target->FillRectBlended(part, colour);
      }
    };
    if (sides & 2) fill(CRect{r.left, r.top, r.right, r.top + 1}, topLeft);
    if (sides & 1) fill(CRect{r.left, r.top, r.left + 1, r.bottom}, topLeft);
    // The right edge leaves its end pixels to the top and bottom edges, since blending a pixel
    // twice would show.
    if (sides & 4) fill(CRect{r.right - 1, r.top + 1, r.right, r.bottom - 1}, bottomRight);
    if (sides & 8) fill(CRect{r.left + 1, r.bottom - 1, r.right, r.bottom}, bottomRight);
    r = CRect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    if (r.GetWidth() < minimum || r.GetHeight() < minimum) break;
  }
}
