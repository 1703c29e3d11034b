/*
 * Arranges a row of tabs above a stack of pages and shows one page at a time; a second class runs
 * several commands as one. Pages and tab rectangles are parallel lists joined by index, and the
 * rectangles are empty while the tabs are hidden. A change of tabs or visibility goes through the
 * strip height, then the tab layout, then the page sizes, because each later step uses the height.
 * Mouse and keyboard both end in SelectTab(), which swaps the visible page.
 */
#include "ui/TabControl.h"

#include <algorithm>

#include "frame/ProxyFrame.h"
#include "platform/Keyboard.h"
#include "ui/Button.h"
#include "vector/Font.h"

namespace {

// Without a keyboard object the answer is false, so the Tab key then moves forward.
bool ShiftHeld() {
  CKeyboard* keyboard = GetKeyboard();
  return keyboard && (keyboard->IsKeyDown(42) || keyboard->IsKeyDown(54));
}

CRect Intersect(const CRect& a, const CRect& b) {
  CRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
  // Rectangles that do not meet give an empty one, not a negative width: 0 to 10 against 20 to 30
  // becomes 20 to 20.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

}  // namespace

CJTabControl::CJTabControl(CJWindow* parent) : CJWindow(parent, "~CJTabControl") { ComputeStripHeight(); }

CJTabControl::~CJTabControl() = default;

void CJTabControl::ComputeStripHeight() {
  // A line height of 12 with a spacing of 3 gives 12 + 6 + 2 = 20; hidden tabs take no room.
  m_StripHeight = m_bShowTabs ? JWindowLineHeight(m_pFont) + 2 * m_nLineSpacing + 2 : 0;
}

void CJTabControl::SetShowTabs(bool show) {
  m_bShowTabs = show;
  ComputeStripHeight();
  if (!show) m_TabRects.clear();
  LayoutTabs();
  SizePages();
}

uint32_t CJTabControl::AddTab(CJWindow* window) {
  const uint32_t index = uint32_t(m_Tabs.size());
  // Nothing is added, and the index returned is one past the last page.
  if (!window) return index;
  // The font or spacing may have changed since the last calculation, and AddChild() below places
  // the page by this height.
  ComputeStripHeight();
  m_Tabs.push_back(window);
  AddChild(window, 1, nullptr, 0, m_StripHeight, kPlacePixelGaps | kPlaceNoGrow);
  if (index > 0) m_Tabs[index - 1]->SetVisible(false, 0);
  m_CurrentTab = index;
  LayoutTabs();
  SizePages();
  return index;
}

void CJTabControl::LayoutTabs() {
  m_OverlapStep = 0;
  if (!m_bShowTabs) {
    m_TabRects.clear();
    return;
  }
  m_TabRects.resize(m_Tabs.size());
  int32_t x = 0;
  for (size_t i = 0; i < m_Tabs.size(); ++i) {
    const int32_t titleWidth = m_pFont ? m_pFont->GetStringWidth(m_Tabs[i]->GetTitle()) : 0;
    const int32_t width = titleWidth + 2 * m_nLineSpacing + 2;
    m_TabRects[i] = CRect{x, 0, x + width, m_StripHeight};
    x += width;
  }
  const int32_t count = int32_t(m_Tabs.size());
  const int32_t controlWidth = GetWidth();
  // A control without a width is left alone, and at least two tabs are needed because the excess
  // is divided by count - 1.
  if (x > controlWidth && controlWidth >= 1 && count >= 2) {
    const int32_t excess = x - controlWidth;
    m_OverlapStep = excess / (count - 1);
    // Tabs 300 wide in all in a control of 240 have an excess of 60: of three tabs the second
    // moves left 30 and the third 60, ending exactly at 240. Multiplying before dividing keeps the
    // remainder, which repeated use of m_OverlapStep would lose.
    for (int32_t i = 1; i < count; ++i) m_TabRects[size_t(i)].Offset(-(i * excess) / (count - 1), 0);
  }
}

// Keeps each page's corner and changes its size only; a control shorter than the strip gives pages
// of height 0.
void CJTabControl::SizePages() {
  const int32_t h = std::max(0, GetHeight() - m_StripHeight);
  for (CJWindow* page : m_Tabs) {
    const CRect& r = page->GetRect();
    page->SetRect(CRect{r.left, r.top, r.left + GetWidth(), r.top + h});
  }
}

void CJTabControl::SetRect(const CRect& rect) {
  CJWindow::SetRect(rect);
  // The overlap depends on the control's width, so a resize has to place the tabs again.
  if (m_bShowTabs) LayoutTabs();
  SizePages();
}

void CJTabControl::SelectTab(uint32_t index, bool silent) {
  // Choosing the current tab again is ignored, and so makes no sound.
  if (index == m_CurrentTab || index >= m_Tabs.size()) return;
  if (!silent) SendInterfaceSound("UI/Button Switch.wav");
  CJWindow* shown = m_Tabs[index];
  // The new page appears before the old one is hidden, so the control is not left without a
  // visible page in between.
  shown->SetVisible(true, 0);
  BringChildToFront(shown);
  if (m_CurrentTab < m_Tabs.size()) m_Tabs[m_CurrentTab]->SetVisible(false, 0);
  m_CurrentTab = index;
}

void CJTabControl::SelectTabWindow(CJWindow* window) {
  for (uint32_t i = 0; i < m_Tabs.size(); ++i)
    if (m_Tabs[i] == window) SelectTab(i, true);
}

void CJTabControl::NextTab(bool silent) {
  if (m_Tabs.empty()) return;
  SelectTab(m_CurrentTab + 1 >= m_Tabs.size() ? 0 : m_CurrentTab + 1, silent);
}

void CJTabControl::PreviousTab(bool silent) {
  if (m_Tabs.empty()) return;
  // The index is unsigned, so 0 is tested before subtracting; from the first tab it wraps to the
  // last.
  SelectTab(m_CurrentTab == 0 ? uint32_t(m_Tabs.size() - 1) : m_CurrentTab - 1, silent);
}

bool CJTabControl::OnMouseDown(int32_t button, CJPoint point) {
  if (m_bShowTabs && button == 0) {
    const CJPoint p = ToContentPoint(point);
    if (p.y < m_StripHeight) {
      // Goes backwards so that where two tabs overlap, the later one takes the press.
      for (size_t i = m_TabRects.size(); i-- > 0;) {
        const CRect& r = m_TabRects[i];
        if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) {
          SelectTab(uint32_t(i), false);
          return true;
        }
      }
    }
  }
  return CJWindow::OnMouseDown(button, point);
}

bool CJTabControl::OnKeyDown(int32_t key) {
  if (m_bShowTabs && key == 9 && !m_Tabs.empty()) {
    if (ShiftHeld()) {
      PreviousTab(false);
    } else {
      NextTab(false);
    }
    return true;
  }
  return CJWindow::OnKeyDown(key);
}

void CJTabControl::Draw(COffsetClippedProxyFrame* target) {
  if (!target) return;
  // Kept because each tab narrows the clip rectangle, and the pages need the full one back.
  const CRect whole = m_VisibleRect;
  const size_t count = std::min(m_Tabs.size(), m_TabRects.size());
  if (m_bShowTabs) {
    CFrameInterface* source = target->GetSourceFrame();
    COpacityProxyFrame faded(source, 0.8f);
    for (size_t i = 0; i < count; ++i) {
      const bool current = i == m_CurrentTab;
      CRect r = m_TabRects[i];
      int32_t inset = m_nLineSpacing;
      if (!current) {
        r.Offset(0, 1);
        // An overlapped tab loses left padding first: spacing 4 with a step of 3 leaves 1, and
        // larger steps leave 0.
        inset = std::max(0, m_nLineSpacing - m_OverlapStep);
      }
      CRect clip = r;
      // With tabs at 0 to 100 and 70 to 170, the first stops at 70 unless it is current; if it is,
      // the second starts at 100.
      if (!current && i + 1 < count) clip.right = m_TabRects[i + 1].left;
      if (i > 0 && i - 1 == m_CurrentTab) clip.left = m_TabRects[i - 1].right;
      target->SetClipRect(Intersect(clip, whole));
      if (!current) target->SetSourceFrame(&faded);
      DrawJWindowFrame(m_pFont, target, r, current, 7, 0);
      if (m_pFont)
        m_pFont->DrawText(target, r.left + inset + 1, r.top + m_nLineSpacing + 1, m_Tabs[i]->GetTitle(),
                          CFont::kAlignLeft, 0);
      // Must be undone before the local proxy goes out of scope, or the target would keep a
      // pointer to it.
      if (!current) target->SetSourceFrame(source);
    }
    target->SetClipRect(whole);
  }
  CJWindow::Draw(target);
  if (m_bShowTabs) {
    const int32_t w = GetWidth(), h = GetHeight();
    DrawJWindowFrame(m_pFont, target, CRect{0, m_StripHeight, w, h}, true, 13, 0);
    if (m_CurrentTab < count) {
      const CRect& c = m_TabRects[m_CurrentTab];
      // These two frames leave out the span below the current tab, so the tab looks joined to its
      // page.
      if (m_CurrentTab > 0) DrawJWindowFrame(m_pFont, target, CRect{0, m_StripHeight, c.left, h}, true, 2, 0);
      if (c.right <= w) DrawJWindowFrame(m_pFont, target, CRect{c.right, m_StripHeight, w, h}, true, 2, 0);
    }
  }
}

CJCommandList::CJCommandList(CCallback* first) {
  // Null is dropped here and in Add(), so the loops need no check. The list deletes what it holds,
  // so add a command once and do not delete it elsewhere.
  if (first) m_Commands.push_back(first);
}

CJCommandList::~CJCommandList() {
  for (CCallback* command : m_Commands) delete command;
}

void CJCommandList::Add(CCallback* command) {
  if (command) m_Commands.push_back(command);
}

void CJCommandList::Invoke() {
  // A command may add to the list while it runs; index, never iterators.
  for (size_t i = 0; i < m_Commands.size(); ++i) m_Commands[i]->Invoke();
}

// One disabled command disables the whole list; an empty list counts as enabled.
bool CJCommandList::IsCommandEnabled() {
  for (CCallback* command : m_Commands)
    if (!command->IsCommandEnabled()) return false;
  return true;
}

bool CJCommandList::HasEnabledQuery() {
  for (CCallback* command : m_Commands)
    if (command->HasEnabledQuery()) return true;
  return false;
}
