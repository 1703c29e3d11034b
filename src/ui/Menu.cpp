/*
 * Builds menu behaviour on top of windows: entries are child windows, and choosing one either
 * opens its sub-menu or runs its callback. A sub-menu changes hands as it opens: Choose moves it
 * from m_pSubMenu to m_pOpenSubMenu, links it back through m_pOwnerEntry and has the containing
 * menu place it, and Close reverses this. Running a command hides the menu, invokes the callback
 * and then closes upwards from menu to owner entry, until a menu has no owner or declines to
 * close.
 */
#include "ui/Menu.h"

#include "blit/NormalBlitType.h"
#include "frame/Frame.h"
#include "frame/ProxyFrame.h"
#include "vector/Font.h"

bool CJPanelWindow::ShowToolTip(CJPoint) {
  ShowToolTipText(0, DString(), -1, -1);
  return true;
}

// ---- Entries ---------------------------------------------------------------------------

CJMenuItem::CJMenuItem(CJWindow* parent) : CJWindow(parent) {
  m_bFocusable = true;
  m_bHoverWhenDisabled = true;
}

// A stored sub-menu is deleted with its entry. An open one is just unlinked, since its Close would
// otherwise write through a dangling owner pointer.
CJMenuItem::~CJMenuItem() {
  delete m_pCallback;
  delete m_pSubMenu;
  if (m_pOpenSubMenu) m_pOpenSubMenu->m_pOwnerEntry = nullptr;
}

bool CJMenuItem::CloseMenuChain() {
  auto* menu = dynamic_cast<CJMenu*>(GetParent());
  return menu ? menu->CloseUp() : false;
}

void CJMenuItem::SetSubMenu(CJMenu* popup, bool showArrow) {
  // The entry owns the popup it is given, so the stored one it replaces is deleted here. A
  // different sub-menu that is open at the time is left alone.
  if (m_pSubMenu != popup) delete m_pSubMenu;
  if (m_pOpenSubMenu == popup) m_pOpenSubMenu = nullptr;
  m_pSubMenu = popup;
  m_bShowArrow = showArrow;
}

void CJMenuItem::Choose() {
  auto* menu = dynamic_cast<CJMenu*>(GetParent());
  if (m_pSubMenu) {
    CJMenu* sub = m_pSubMenu;
    // While the sub-menu is open this stays null, which keeps the destructor from deleting a
    // window that now has a place in the window tree.
    m_pSubMenu = nullptr;
    m_pOpenSubMenu = sub;
    sub->m_pOwnerEntry = this;
    sub->SetVisible(true, 0);
    if (menu) menu->PlaceSubMenu(this, sub);
    return;
  }
  // Hiding comes first so that a pop-up is already gone from view while its command runs; on a
  // menu bar Hide does nothing. The chain is closed last, even when the callback is absent or
  // disabled.
  if (menu) menu->Hide();
  if (m_pCallback && m_pCallback->IsCommandEnabled()) m_pCallback->Invoke();
  CloseMenuChain();
}

void CJMenuItem::Draw(COffsetClippedProxyFrame* target) {
  CJWindow::Draw(target);
  // A bar's menus open downwards and its entries are only as wide as their titles: the
  // sideways arrow would be drawn over the title.
  if (m_bShowArrow && m_pFont && !dynamic_cast<CJMenuBar*>(GetParent())) {
    static const DString kArrow(u"\u25BA");
    const int32_t w = m_pFont->GetStringWidth(kArrow);
    // Right-aligns the arrow inside the padding: a content width of 100, padding 2 and an arrow 8
    // wide give x = 90 before scrolling.
    m_pFont->DrawText(target, m_ContentWidth - m_nLineSpacing - w + GetScrollX(),
                      m_nLineSpacing + GetScrollY(), kArrow, CFont::kAlignLeft, 0);
  }
}

bool CJMenuItem::OnMouseMove(CJPoint point, CJPoint, int32_t&) {
  if (Inside(point) && m_bFocusable) {
    m_bHovered = true;
    // Key 13 chooses the front child, so this makes the pointer and the keyboard act on the same
    // entry.
    if (GetParent()) GetParent()->BringChildToFront(this);
    return true;
  }
  m_bHovered = false;
  return false;
}

bool CJMenuItem::OnMouseDown(int32_t button, CJPoint point) {
  if (CJWindow::OnMouseDown(button, point)) return true;
  // The press counts only for an entry with a stored sub-menu. A plain command waits for the
  // release in OnMouseUp, so the pointer can still be moved off it.
  if ((button == 0 || button == 1) && m_pSubMenu && m_bActive && m_bFocusable && m_bEnabled &&
      Inside(point)) {
    Choose();
    return true;
  }
  return false;
}

bool CJMenuItem::OnMouseUp(int32_t button, CJPoint point) {
  if (CJWindow::OnMouseUp(button, point)) return true;
  if ((button == 0 || button == 1) && m_bActive && m_bFocusable && m_bEnabled && Inside(point)) {
    Choose();
    return true;
  }
  return false;
}

bool CJMenuItem::OnCharacter(int32_t key) {
  if (CJWindow::OnCharacter(key)) return true;
  if (!m_pSubMenu) return false;
  // A closed sub-menu may handle the character without being shown, so its enabled states are
  // refreshed here instead of by SetActive.
  m_pSubMenu->RefreshCommandState();
  return m_pSubMenu->OnCharacter(key);
}

bool CJMenuItem::OnHotKey() {
  Choose();
  return true;
}

void CJMenuItem::RefreshCommandState() {
  // Without an enabled query the state is left as it is, so one set by hand is not overwritten.
  if (m_pCallback && m_pCallback->HasEnabledQuery()) SetEnabled(m_pCallback->IsCommandEnabled());
}

CJMenuEntry::CJMenuEntry(CJWindow* parent, const char* title, CCallback* callback, int32_t hotKey)
    : CJMenuItem(parent) {
  // The entry owns the callback from here on: ~CJMenuItem deletes it.
  m_pCallback = callback;
  SetTitleFromText(title);
  if (hotKey) SetHotKeyWithLabel(hotKey);
}

void CJMenuEntry::SetTitle(const DString& text) {
  CJWindow::SetTitle(text);
  // The size follows the text: a title 60 wide with padding 2 makes the entry 64 wide. Without a
  // font the width is the padding alone.
  SetSize((m_pFont ? m_pFont->GetStringWidth(m_Title) : 0) + 2 * m_nLineSpacing,
          JWindowLineHeight(m_pFont) + 2 * m_nLineSpacing);
}

void CJMenuEntry::Draw(COffsetClippedProxyFrame* target) {
  const int32_t sx = GetScrollX(), sy = GetScrollY();
  if (m_bActive && m_bHovered) {
    // The fill goes down before the title, which it would otherwise darken.
    target->FillRectBlended(CRect{sx, sy, m_ContentWidth + sx, m_ContentHeight + sy},
                            CColor::CColorRGBA(0, 0, 0, 128));
  }
  DrawTitle(target, m_nLineSpacing + sx, m_nLineSpacing + sy, 0);
  CJMenuItem::Draw(target);
}

// Has no parent until it is added to a menu. Being unfocusable, it fails the hover and click tests
// of CJMenuItem.
CJMenuSeparator::CJMenuSeparator() : CJMenuItem(nullptr) {
  m_bFocusable = false;
  m_bEnabled = false;
  SetSize(1, 4);
}

void CJMenuSeparator::Draw(COffsetClippedProxyFrame* target) {
  DrawJWindowFrame(
      m_pFont, target,
      CRect{GetScrollX(), GetScrollY(), m_ContentWidth + GetScrollX(), m_ContentHeight + GetScrollY()}, false,
      15, 0);
}

// ---- Menus -----------------------------------------------------------------------------

CJMenu::CJMenu(CJWindow* parent) : CJPanelWindow(parent, "Menu") {
  m_nSpacingX = 2;
  m_nSpacingY = 0;
  m_nLineSpacing = 0;
}

void CJMenu::Draw(COffsetClippedProxyFrame* target) {
  const CRect content{GetScrollX(), GetScrollY(), m_ContentWidth + GetScrollX(),
                      m_ContentHeight + GetScrollY()};
  if (!m_bTransparent) {
    if (CFrame* texture = GetWindowTexture()) {
      CFrameInterface* source = texture;
      const int32_t w = source->GetWidth(), h = source->GetHeight();
      // Tiles the texture over the content. A zero width or height is ruled out because the loops
      // would then never advance.
      for (int32_t y = content.top; w > 0 && h > 0 && y < content.bottom; y += h)
        for (int32_t x = content.left; x < content.right; x += w)
          target->BlitAt(source, x, y, GetNormalBlitType());
    }
  }
  DrawJWindowFrame(m_pFont, target, content, true, 15, 0);
  CJWindow::Draw(target);
}

void CJMenu::SetActive(bool active) {
  RefreshCommandState();
  CJWindow::SetActive(active);
}

// A menu opened from an entry is handed back, not destroyed: it becomes the stored sub-menu again,
// replacing and deleting any other put there meanwhile. Clearing the links makes a later Close
// take the base path.
bool CJMenu::Close() {
  if (CJMenuItem* owner = m_pOwnerEntry) {
    if (owner->m_pSubMenu && owner->m_pSubMenu != this) delete owner->m_pSubMenu;
    owner->m_pSubMenu = this;
    owner->m_pOpenSubMenu = nullptr;
    m_pOwnerEntry = nullptr;
    if (m_pParent) m_pParent->RemoveChild(this);
    return true;
  }
  return CJWindow::Close();
}

bool CJMenu::OnKeyDown(int32_t key) {
  if (key == 13 && m_pFirstChild) {
    if (auto* item = dynamic_cast<CJMenuItem*>(m_pFirstChild)) {
      item->Choose();
      return true;
    }
  }
  return CJWindow::OnKeyDown(key);
}

bool CJMenu::CloseUp() {
  if (!m_pParent) return false;
  // Read before Close, which clears m_pOwnerEntry. If a bar opened A and A opened B, a command in
  // B closes B, then A, and stops at the bar, whose Close returns false.
  CJMenuItem* owner = m_pOwnerEntry;
  if (!Close()) return false;
  return owner ? owner->CloseMenuChain() : true;
}

void CJMenu::AddSeparator() {
  auto* last = dynamic_cast<CJMenuItem*>(m_pLastChild);
  // Refuses a separator at the start of a menu or directly after another one.
  if (!last || last->IsSeparator()) return;
  AddEntry(new CJMenuSeparator);
}

void CJMenu::PlaceSubMenu(CJMenuItem* entry, CJMenu* popup) {
  CJWindow* root = GetRoot();
  int32_t x = entry->GetClipRect().right, y = entry->GetClipRect().top;
  // Flips to the left when the right side is too narrow and the left has room. With a root 800
  // wide, an entry ending at 700, a menu 120 wide and a popup 150 wide, x becomes 700 - 270 = 430
  // and the popup ends at 580, where the menu starts.
  if (root->GetWidth() - x < popup->GetWidth() && x - (GetWidth() + popup->GetWidth()) >= 0) {
    x -= GetWidth() + popup->GetWidth();
  }
  // Likewise moves the popup up until its bottom edge meets the entry's, provided its top stays at
  // 0 or below.
  if (root->GetHeight() - y < popup->GetHeight() && y - (popup->GetHeight() - entry->GetHeight()) >= 0) {
    y -= popup->GetHeight() - entry->GetHeight();
  }
  CJWindow* host = m_pParent ? m_pParent : this;
  host->AddChildInFront(popup, 5, nullptr, x, y, kPlacePixelGaps | 8);
}

CJPopupMenu::CJPopupMenu(CJWindow* parent) : CJMenu(parent) { m_bStopsInput = true; }

void CJPopupMenu::AddEntry(CJMenuItem* entry) {
  AddChild(entry, m_pFirstChild ? 8 : 1, nullptr, kDefaultGap, kDefaultGap, 0);
  // Run after each addition so that a wider title also stretches the earlier entries, and a
  // separator, created 1 wide, spans the menu.
  MakeSameWidth(m_pFirstChild, m_pLastChild, 0);
}

bool CJPopupMenu::OnMouseDown(int32_t button, CJPoint point) {
  if (CJWindow::OnMouseDown(button, point)) return true;
  const CRect& c = m_ClipRect;
  // A press outside closes the whole chain. The press is consumed either way.
  if (!(point.x >= c.left && point.x < c.right && point.y >= c.top && point.y < c.bottom)) CloseUp();
  return true;
}

bool CJPopupMenu::OnKeyDown(int32_t key) {
  switch (key) {
    case 6:
      FocusPrevious();
      return true;
    case 10:
      FocusNext();
      return true;
    case 27:
      // Closes this level alone, unlike a press outside.
      Close();
      return true;
    case 13:
      if (auto* item = dynamic_cast<CJMenuItem*>(m_pFirstChild)) item->Choose();
      return true;
    default:
      return CJWindow::OnKeyDown(key);
  }
}

void CJMenuBar::AddEntry(CJMenuItem* entry) {
  AddChild(entry, m_pFirstChild ? 14 : 1, nullptr, kDefaultGap, kDefaultGap, 0);
}

bool CJMenuBar::OnMouseDown(int32_t button, CJPoint point) {
  CJWindow::OnMouseDown(button, point);
  return true;
}

bool CJMenuBar::OnKeyDown(int32_t key) {
  switch (key) {
    case 11:
      FocusPrevious();
      return true;
    case 12:
      FocusNext();
      return true;
    case 13:
      if (auto* item = dynamic_cast<CJMenuItem*>(m_pFirstChild)) item->Choose();
      return true;
    default:
      return CJWindow::OnKeyDown(key);
  }
}

void CJMenuBar::PlaceSubMenu(CJMenuItem* entry, CJMenu* popup) {
  CJWindow* root = GetRoot();
  const int32_t x = entry->GetClipRect().left;
  int32_t y = entry->GetClipRect().bottom;
  // Goes above the entry when there is no room below: with a root 600 high, an entry from 580 to
  // 600 and a popup 100 high, y becomes 480.
  if (popup->GetHeight() + y > root->GetHeight()) y = entry->GetClipRect().top - popup->GetHeight();
  root->AddChildInFront(popup, 5, nullptr, x, y, kPlacePixelGaps | 8);
}
