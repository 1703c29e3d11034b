// Placing windows by mode, growing parents to hold children, rows of buttons, remembering a
// window's place in the settings file, and scrolling with scroll-bar children.
#include <algorithm>

#include "core/ConfigFile.h"
#include "core/DString.h"
#include "core/InputQueries.h"
#include "platform/SystemQueries.h"
#include "ui/JWindow.h"
#include "ui/Slider.h"

namespace {

struct PlaceState {
  DString m_SettingsFile;
};

PlaceState& Shared() {
  static PlaceState s_State;
  return s_State;
}

// A window's own scroll bars scroll the window they belong to.
CJWindow* MakeWindowScrollBar(CJWindow* owner, bool vertical) {
  auto* bar = new CJScrollBar(owner, vertical ? 1 : 0);
  bar->SetLinkedWindow(owner);
  return bar;
}

// The cast holds because UpdateScrollBars passes bars made by MakeWindowScrollBar. A negative
// range counts as 0.
void SetWindowScrollBar(CJWindow* bar, int32_t range, int32_t value) {
  auto* scrollBar = static_cast<CJScrollBar*>(bar);
  scrollBar->SetScrollRange(0.0f, float(std::max(range, 0)));
  if (int32_t(scrollBar->GetPosition()) != value) scrollBar->SetPosition(float(value), true);
}

}  // namespace

void CJWindow::SetSettingsFileName(const char* name) { Shared().m_SettingsFile = name; }
const char* CJWindow::GetSettingsFileName() { return Shared().m_SettingsFile.GetText(); }

// Resolves the gaps, works out a position from the mode, moves the window and then lets the parent
// grow around it. Mode 0, an unknown mode, or a mode that lacks its anchor or previous sibling
// leaves the window where it is.
void CJWindow::Place(int32_t mode, CJWindow* anchor, int32_t gapX, int32_t gapY, uint32_t flags) {
  CJWindow* parent = m_pParent;
  if (parent) flags |= parent->m_nChildPlaceFlags;
  if (mode == 0) return;
  CJWindow* previous = m_pPrevSibling;
  // The first window of a column has nothing above it and goes to the parent's top left corner
  // instead.
  if (mode == 8 && !previous) mode = 1;
  // Gaps count in fifths of the line height unless kPlacePixelGaps is set: with height 20 a gap of
  // 3 becomes 12 pixels.
  const int32_t unit = JWindowLineHeight(m_pFont) / 5;
  const int32_t parentSpacingX = parent ? parent->m_nSpacingX : m_nSpacingX;
  const int32_t parentSpacingY = parent ? parent->m_nSpacingY : m_nSpacingY;
  if (gapX == kDefaultGap) {
    switch (mode) {
      case 1:
      case 2:
      case 3:
      case 4:
      case 23:
        gapX = parentSpacingX;
        break;
      case 9:
      case 10:
      case 19:
      case 22:
        gapX = 0;
        break;
      default:
        gapX = parentSpacingY;
        break;
    }
  } else if (!(flags & kPlacePixelGaps)) {
    gapX *= unit;
  }
  // Resolved after gapX, because outside modes 9, 10 and 22 a default gapY copies the finished
  // gapX.
  if (gapY == kDefaultGap) {
    switch (mode) {
      case 9:
      case 10:
        gapY = parentSpacingY;
        break;
      case 22:
        gapY = 1;
        break;
      default:
        gapY = gapX;
        break;
    }
  } else if (!(flags & kPlacePixelGaps)) {
    gapY *= unit;
  }

  const int32_t w = GetWidth();
  const int32_t h = GetHeight();
  const int32_t pw = parent ? parent->GetWidth() : 0;
  const int32_t ph = parent ? parent->GetHeight() : 0;
  const int32_t top = parent ? parent->GetTopInset() : 0;
  const int32_t left = parent ? parent->GetLeftInset() : 0;
  const int32_t visibleW = parent ? parent->m_ClipRect.GetWidth() : 0;
  const int32_t visibleH = parent ? parent->m_ClipRect.GetHeight() : 0;
  // Modes that come in pairs: the odd one uses the anchor, the even one the previous sibling.
  auto other = [&](int32_t anchorMode) -> CJWindow* { return mode == anchorMode ? anchor : previous; };
  int32_t x = m_Rect.left, y = m_Rect.top;
  CJWindow* o = nullptr;
  switch (mode) {
    case 1:
      x = left + gapX;
      y = top + gapY;
      break;
    case 2:
      x = pw - w - gapX;
      y = top + gapY;
      break;
    case 3:
      x = pw - w - gapX;
      y = gapY;
      break;
    case 4:
      x = pw - w - gapX;
      y = ph - h - gapY;
      break;
    case 5:
      x = left + gapX;
      y = top + gapY;
      // Flag 8 keeps the window inside the parent: in a parent 200 wide, a window 60 wide at 170
      // moves to 140. One larger than the parent starts at 0, which also keeps std::clamp from
      // getting an upper bound below 0.
      if (flags & 8) {
        x = w >= pw ? 0 : std::clamp(x, 0, pw - w);
        y = h >= ph ? 0 : std::clamp(y, 0, ph - h);
      }
      break;
    case 6:
      x = (visibleW - w) / 2;
      y = (visibleH - h) / 2;
      if (y + h > visibleH) y = visibleH - h;
      break;
    case 7:
    case 8:
      if (!(o = other(7))) return;
      x = o->m_Rect.left;
      y = o->m_Rect.bottom + gapY;
      break;
    case 9:
    case 10:
      if (!(o = other(9))) return;
      x = o->m_Rect.right - w + gapX;
      y = o->m_Rect.bottom + gapY;
      break;
    case 11:
    case 12:
      if (!(o = other(11))) return;
      x = (visibleW - w) / 2;
      y = o->m_Rect.bottom + gapY;
      break;
    case 13:
    case 14:
      if (!(o = other(13))) return;
      x = o->m_Rect.right + gapX;
      y = o->m_Rect.top;
      break;
    case 15:
    case 16:
      if (!(o = other(15))) return;
      x = o->m_Rect.right + gapX;
      y = o->m_Rect.top - (h - o->GetHeight()) / 2;
      break;
    case 17:
    case 18:
      if (!(o = other(17))) return;
      x = o->m_Rect.right + gapX;
      y = o->m_Rect.bottom - h;
      break;
    case 19:
      // Docks a strip of the parent's full height just past its right edge. GrowToFit then widens
      // the parent to take it in, so a caller that wants the width unchanged narrows the parent
      // first, as CJListBox::LayOutScrolling does.
      SetHeight(ph);
      x = pw;
      y = 0;
      break;
    case 20:
    case 21:
      // In this pair, and in those starting at 24 and 26, the even mode takes the anchor and the
      // odd one the previous sibling.
      if (!(o = other(20))) return;
      x = o->m_Rect.left - w - gapX;
      y = o->m_Rect.top;
      break;
    case 22: {
      // Opens at the pointer, flipped to its other side where the screen root has too little room:
      // with a root 800 wide, the pointer at 760 and a width of 100, the left edge becomes 660
      // plus the gap.
      int32_t px = 0, py = 0;
      GetInputMousePosition(&px, &py);
      CJWindow* root = GetScreenRoot();
      const int32_t rootW = root ? root->GetWidth() : 0;
      const int32_t rootH = root ? root->GetHeight() : 0;
      if (rootW - px < w && px - w >= 0) px -= w;
      if (rootH - py < h && py - h >= 0) py -= h;
      x = px + gapX;
      y = py + gapY;
      int32_t xs = x, ys = y;
      if (parent) {
        if (xs + w > pw) xs = pw - w;
        if (ys + h > ph) ys = ph - h;
      }
      xs = std::max(xs, 0);
      ys = std::max(ys, 0);
      // The pointer moves by the same amount as the window was pushed back, so it keeps its place
      // relative to it.
      if (xs != x || ys != y) SetCursorPosClient(px + xs - x, py + ys - y);
      x = xs;
      y = ys;
      break;
    }
    case 23:
      x = gapX;
      y = ph - h - gapY;
      break;
    case 24:
    case 25:
      if (!(o = other(24))) return;
      x = o->m_Rect.left + (o->GetWidth() - w) / 2;
      y = o->m_Rect.top - h - gapY;
      break;
    case 26:
    case 27:
      if (!(o = other(26))) return;
      x = o->m_Rect.left + (o->GetWidth() - w) / 2;
      y = o->m_Rect.top + (o->GetHeight() - h) / 2;
      break;
    default:
      return;
  }
  // Moved first, because GrowToFit reads the new m_Rect.
  MoveTo(x, y);
  if (parent && !(flags & kPlaceNoGrow))
    parent->GrowToFit(this, (flags & kPlaceGrowNoMargin) ? 0 : kDefaultGap);
}

// Enlarges but does not shrink. The growth passes up through the ancestors until one is already
// large enough or its parent's m_nChildPlaceFlags hold kPlaceNoGrow.
void CJWindow::GrowToFit(CJWindow* child, int32_t margin) {
  if (!child) return;
  margin = margin == kDefaultGap ? m_nSpacingX : margin * (JWindowLineHeight(m_pFont) / 5);
  const int32_t w = std::max(GetWidth(), child->m_Rect.right + margin);
  const int32_t h = std::max(GetHeight(), child->m_Rect.bottom + margin);
  if (w == GetWidth() && h == GetHeight()) return;
  SetSize(w, h);
  if (m_pParent && !(m_pParent->m_nChildPlaceFlags & kPlaceNoGrow)) m_pParent->GrowToFit(this, kDefaultGap);
}

// last must be reachable from first through m_pNextSibling. For the windows before last, alignment
// 1 keeps their centres and 2 their right edges: growing by 20 moves them 10 or 20 to the left.
void CJWindow::MakeSameWidth(CJWindow* first, CJWindow* last, int32_t alignment) {
  if (!first || !last) return;
  int32_t w = 0;
  for (CJWindow* s = first; s; s = s->m_pNextSibling) {
    w = std::max(w, s->GetWidth());
    if (s == last) break;
  }
  last->SetWidth(w);
  for (CJWindow* s = first; s && s != last; s = s->m_pNextSibling) {
    const int32_t growth = w - s->GetWidth();
    s->SetWidth(w);
    if (alignment == 1) s->MoveToX(s->m_Rect.left - growth / 2);
    if (alignment == 2) s->MoveToX(s->m_Rect.left - growth);
  }
}

// Centres the row in the space right of leftOffset. With a width of 300, three buttons of 60 and a
// gap of 10, the total is 200 and the row starts at 50; a leftOffset of 40 makes that 70. A gap of
// -999 stands for m_nSpacingY.
void CJWindow::ArrangeRow(CJWindow* first, CJWindow* last, int32_t leftOffset, bool alignBottom,
                          bool sameWidth, int32_t gap) {
  if (!first || !last) return;
  if (gap == -999) gap = m_nSpacingY;
  if (sameWidth) MakeSameWidth(first, last, 0);
  int32_t total = 0;
  for (CJWindow* s = first; s; s = s->m_pNextSibling) {
    total += s->GetWidth() + (s == first ? 0 : gap);
    if (s == last) break;
  }
  int32_t x = (GetWidth() - total - leftOffset) / 2 + leftOffset;
  const int32_t rowY = GetHeight() - first->GetHeight() - m_nSpacingX;
  for (CJWindow* s = first; s; s = s->m_pNextSibling) {
    s->MoveTo(x, alignBottom ? rowY : s->m_Rect.top);
    x += s->GetWidth() + gap;
    if (s == last) break;
  }
}

// The window's present values serve as defaults, so a missing key changes nothing. Size comes
// first because the position checks need the final width and height.
void CJWindow::LoadSettings(const char* section, bool withSize) {
  m_SettingsSectionText = section ? DString(section) : DString(m_Title);
  // Points into m_SettingsSectionText, so that string must be set first and kept unchanged.
  m_pSettingsSection = m_SettingsSectionText.GetText();
  m_bSaveSize = withSize;
  const char* file = GetSettingsFileName();
  const char* s = m_pSettingsSection;
  if (withSize) {
    const int32_t w = ReadConfigInt(file, s, "Width", GetWidth());
    const int32_t h = ReadConfigInt(file, s, "Height", GetHeight());
    if (w >= 1 && h >= 1) SetSize(w, h);
  }
  int32_t x = ReadConfigInt(file, s, "Position X", m_Rect.left);
  int32_t y = ReadConfigInt(file, s, "Position Y", m_Rect.top);
  const bool show = ReadConfigInt(file, s, "Show Window", m_bVisible ? 1 : 0) != 0;
  SetTransparent(ReadConfigInt(file, s, "Transparent Window", m_bTransparent ? 1 : 0) != 0);
  const int32_t w = GetWidth(), h = GetHeight();
  if (m_pParent) {
    // The parent's visible part, moved from screen to parent coordinates. The tests pull back a
    // window that lies beyond it and leave a partly visible one alone.
    CRect v = m_pParent->m_ClipRect;
    v.Offset(-m_pParent->m_ScreenRect.left, -m_pParent->m_ScreenRect.top);
    if (x > v.right) x = v.right - w;
    if (y > v.bottom) y = v.bottom - h;
    if (x + w < v.left) x = v.left;
    if (y + h < v.top) y = v.top;
  } else {
    if (x + w < 0) x = 0;
    if (y + h < 0) y = 0;
    if (CJWindow* screen = GetScreenRoot(); screen && screen != this) {
      if (x > screen->GetWidth() - 1) x = screen->GetWidth() - w;
      if (y > screen->GetHeight() - 1) y = screen->GetHeight() - h;
    }
  }
  if (x != m_Rect.left || y != m_Rect.top) MoveTo(x, y);
  if (show != m_bVisible) SetVisible(show, 1);
  if (m_pParent) {
    // Equal settings would stack windows exactly on top of each other.
    for (int guard = 0; guard < 1000 && m_pParent->IsPlaceTaken(m_ScreenRect, this); ++guard) {
      MoveTo(m_Rect.left + 10, m_Rect.top + 10);
    }
  }
}

void CJWindow::SaveSettings(const char* section, bool withSize) {
  const DString name = section ? DString(section) : DString(m_Title);
  const char* file = GetSettingsFileName();
  const char* s = name.GetText();
  if (withSize) {
    WriteConfigInt(file, s, "Width", GetWidth());
    WriteConfigInt(file, s, "Height", GetHeight());
  }
  WriteConfigInt(file, s, "Position X", m_Rect.left);
  WriteConfigInt(file, s, "Position Y", m_Rect.top);
  WriteConfigInt(file, s, "Show Window", m_bVisible ? 1 : 0);
  WriteConfigInt(file, s, "Transparent Window", m_bTransparent ? 1 : 0);
}

// The comparison must come before the fields are overwritten. Calling SetRect with the same
// rectangle lays the window out again for the new range.
void CJWindow::SetScrollRange(int32_t contentWidth, int32_t contentHeight) {
  CJScrollState* s = GetScrollState();
  const bool changed = s->m_ContentWidth != contentWidth || s->m_ContentHeight != contentHeight;
  s->m_ContentWidth = contentWidth;
  s->m_ContentHeight = contentHeight;
  ReleaseScrollStateIfEmpty();
  if (changed) SetRect(m_Rect);
}

// A content size of 0 means no upper limit on that axis. The lower limit is applied last, so
// content smaller than the client area ends at 0: with 500 of content and 200 visible, 400 becomes
// 300; with 150 of content, -50 becomes 0.
void CJWindow::SetScrollPosition(int32_t x, int32_t y) {
  CJScrollState* s = GetScrollState();
  const int32_t barV = s->m_pVerticalBar ? kScrollBarSize : 0;
  const int32_t barH = s->m_pHorizontalBar ? kScrollBarSize : 0;
  if (s->m_ContentWidth && GetWidth() - barV - GetLeftInset() + x > s->m_ContentWidth) {
    x = s->m_ContentWidth - GetClientWidth();
  }
  if (s->m_ContentHeight && GetHeight() - barH - GetTopInset() + y > s->m_ContentHeight) {
    y = s->m_ContentHeight - GetClientHeight();
  }
  s->m_ScrollX = std::max(x, 0);
  s->m_ScrollY = std::max(y, 0);
  ReleaseScrollStateIfEmpty();
  SetRect(m_Rect);
}

void CJWindow::SetScrollX(int32_t x) {
  if (x != GetScrollX()) SetScrollPosition(x, GetScrollY());
}

void CJWindow::SetScrollY(int32_t y) {
  if (y != GetScrollY()) SetScrollPosition(GetScrollX(), y);
}

void CJWindow::SetScrollBarsEnabled(bool enabled) {
  if (!enabled && !m_pScrollState) return;
  CJScrollState* s = GetScrollState();
  s->m_bScrollBarsEnabled = enabled;
  if (!enabled) {
    CJWindow* v = s->m_pVerticalBar;
    CJWindow* h = s->m_pHorizontalBar;
    // The pointers are cleared before Destroy, so nothing run by it can reach a bar on its way out
    // through them.
    s->m_pVerticalBar = s->m_pHorizontalBar = nullptr;
    if (v) v->Destroy();
    if (h) h->Destroy();
  }
  ReleaseScrollStateIfEmpty();
}

// Decides which bars are needed, creates or destroys them, and then places them. A bar takes room
// from the other axis: if bars were 16 wide, content 90 high in a window 100 high would need a
// vertical bar too once the width overflows, as 100 < 106.
void CJWindow::UpdateScrollBars() {
  CJScrollState* s = m_pScrollState;
  if (!s || !s->m_bScrollBarsEnabled) return;
  const int32_t w = GetWidth(), h = GetHeight();
  const int32_t cw = s->m_ContentWidth, ch = s->m_ContentHeight;
  const bool needV = h < ch || (h < ch + kScrollBarSize && w < cw);
  const bool needH = w < cw + (needV ? kScrollBarSize : 0);
  // needH and needV count as 0 or 1 here. A needed bar still stays away unless the window measures
  // more than three bar sizes along it and one across, plus one each for the other bar.
  const bool showV = needV && w > (1 + needH) * kScrollBarSize && h > (3 + needH) * kScrollBarSize;
  const bool showH = needH && h > (1 + needV) * kScrollBarSize && w > (3 + needV) * kScrollBarSize;
  // kPlaceNoGrow keeps the new bar from enlarging the window it serves. Removing a bar resets its
  // axis to 0, or the content would stay shifted with no bar to bring it back.
  auto manage = [&](CJWindow*& bar, bool show, bool vertical) {
    if (show && !bar) {
      bar = MakeWindowScrollBar(this, vertical);
      AddChild(bar, 0, nullptr, 0, 0, kPlaceNoGrow | kPlaceGrowNoMargin);
    } else if (!show && bar) {
      CJWindow* gone = bar;
      bar = nullptr;
      gone->Destroy();
      if (vertical) {
        s->m_ScrollY = 0;
      } else {
        s->m_ScrollX = 0;
      }
    }
  };
  manage(s->m_pVerticalBar, showV, true);
  manage(s->m_pHorizontalBar, showH, false);
  const int32_t sx = s->m_ScrollX, sy = s->m_ScrollY;
  // Both bars are settled by now, since their lengths depend on each other. They are children in
  // content coordinates, so the scroll position is added to hold them still at the window's edge.
  if (CJWindow* v = s->m_pVerticalBar) {
    CRect r{w - kScrollBarSize + sx, GetTopInset() + sy, w + sx,
            h - (s->m_pHorizontalBar ? kScrollBarSize : 0) + sy};
    if (!(v->m_Rect == r)) v->SetRect(r);
    // The range is the content less the part that shows: 500 of content in a window 200 high with
    // a top inset of 20 and no horizontal bar gives 320.
    SetWindowScrollBar(v, ch - (h - (s->m_pHorizontalBar ? kScrollBarSize : 0) - GetTopInset()), sy);
  }
  if (CJWindow* hb = s->m_pHorizontalBar) {
    CRect r{GetLeftInset() + sx, h - kScrollBarSize + sy, w - (s->m_pVerticalBar ? kScrollBarSize : 0) + sx,
            h + sy};
    if (!(hb->m_Rect == r)) hb->SetRect(r);
    SetWindowScrollBar(hb, cw - (w - (s->m_pVerticalBar ? kScrollBarSize : 0) - GetLeftInset()), sx);
  }
}
