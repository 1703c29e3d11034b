/*
 * Connects fonts to the generic resource list: the list hands out a factory, the factory builds a
 * preview for one item, and the preview looks up its font once, on construction. Drawing and
 * bounds both use the glyph of "A".
 */
#include "vector/FontList.h"

#include "blit/Clip.h"
#include "blit/FrameInterface.h"
#include "frame/Frame.h"

namespace {

CVisitorBase* MakeFontItemPreview(CResourceListBase* list, int32_t index) {
  return new CFontItemPreview(list, index);
}

// Index 0 is tested first, so a later font whose name contains "none" still gets its preview.
bool NamesNoFont(CResourceListBase* list, int32_t index) {
  return index == 0 && list->GetItemName(0).FindTextNoCase("none") >= 0;
}

}  // namespace

// The null test must precede NamesNoFont, which dereferences the list; dynamic_cast turns an
// object of another type into null.
CFontItemPreview::CFontItemPreview(CResourceListBase* list, int32_t index)
    : CVisitorBase(list, index),
      m_pFont(list == nullptr || NamesNoFont(list, index) ? nullptr
                                                          : dynamic_cast<CFont*>(list->GetObject(index))) {}

void CFontItemPreview::Draw(CFrameInterface* frame, int32_t x, int32_t y) {
  if (m_pFont == nullptr) return;
  if (CFrame* glyph = m_pFont->GetGlyphFrame('A')) frame->BlitAt(glyph, x, y, m_pFont->GetBlitType());
}

void CFontItemPreview::GetBounds(CRect& bounds) {
  bounds = CRect{0, 0, 0, 0};
  if (m_pFont == nullptr) return;
  if (CFrame* glyph = m_pFont->GetGlyphFrame('A')) glyph->GetBounds(bounds);
}

void CFontList::Init(const char* listName, const char* folder, uint32_t flags) {
  SetSource(nullptr, folder, flags);
  Register(listName, folder);
}

ItemPreviewFactory CFontList::GetPreviewFactory() { return &MakeFontItemPreview; }

CFontList& GetFontList() {
  static CFontList s_List;
  return s_List;
}
