/*
 * Runs a drop-down as two list boxes over one source: a one-row display inside the frame and a
 * pop-up under the root window. OpenPopup saves the display's selection, then fills and places the
 * pop-up. While it is open, its notifications come to the frame and move the display's selection
 * with it. EndPopup either confirms this with notification 0 or puts the saved selection back.
 * Frame and pop-up hold plain pointers to each other, and each path that parts them clears the
 * links, so neither reaches a destroyed partner.
 */
#include "ui/DropDown.h"

#include <algorithm>

#include "blit/NormalBlitType.h"
#include "core/VirtualArray.h"
#include "frame/Frame.h"
#include "frame/ProxyFrame.h"
#include "ui/Button.h"
#include "vector/Font.h"

CJListBoxPopup::CJListBoxPopup(CJWindow* parent, CJListBoxFrame* owner, CListItemSource* source)
    : CJListBox(parent, source, 999999, 1), m_pOwner(owner) {
  m_bStopsInput = true;
  m_bTransparent = false;
}

CJListBoxPopup::~CJListBoxPopup() {
  // The pop-up may go first when the tree that holds both is destroyed.
  if (m_pOwner && m_pOwner->m_pPopup == this) m_pOwner->m_pPopup = nullptr;
}

void CJListBoxPopup::Draw(COffsetClippedProxyFrame* target) {
  if (!m_bTransparent) {
    // Coordinates here include the scroll offset: a height of 100 scrolled by 40 is filled from y
    // 40 to 140.
    const CRect all{GetScrollX(), GetScrollY(), GetWidth() + GetScrollX(), GetHeight() + GetScrollY()};
    if (CFrame* texture = GetWindowTexture()) {
      CRect bounds;
      texture->GetBounds(bounds);
      // The step is at least 1, so a texture with empty bounds cannot stall the loop.
      for (int32_t y = all.top; y < all.bottom; y += std::max(bounds.GetHeight(), 1)) {
        for (int32_t x = all.left; x < all.right; x += std::max(bounds.GetWidth(), 1)) {
          // The last tile is cut to fit: a 64 pixel texture over 150 pixels ends with a piece of
          // 22.
          const int32_t w = std::min(bounds.GetWidth(), all.right - x),
                        h = std::min(bounds.GetHeight(), all.bottom - y);
          target->Blit(texture, CRect{bounds.left, bounds.top, bounds.left + w, bounds.top + h},
                       CRect{x, y, x + w, y + h}, GetNormalBlitType());
        }
      }
    } else {
      target->FillRect(all, m_Colors[kColourBackground]);
    }
  }
  DrawContents(target, true);
}

void CJListBoxPopup::ExpandRow(int32_t row) {
  // SetActive would otherwise detach and close the pop-up if it lost the active state while being
  // expanded, resized and moved.
  m_bExpanding = true;
  CJListBox::ExpandRow(row);
  MeasureContentNow();
  FitWidth();
  CJWindow* root = GetRoot();
  if (root && root != this && m_Rect.right > root->GetWidth())
    MoveToX(std::max(root->GetWidth() - GetWidth(), 0));
  m_bExpanding = false;
}

void CJListBoxPopup::NotifyParent(int32_t code) {
  if (m_pOwner) m_pOwner->OnChildNotify(this, code);
}

bool CJListBoxPopup::OnKeyDown(int32_t key) {
  if (m_pOwner && key == 27) {
    m_pOwner->EndPopup(false);
    return true;
  }
  if (m_pOwner && (key == 13 || key == 20) && GetSelectedRow() >= 0) {  // Enter, F4
    m_pOwner->EndPopup(true);
    return true;
  }
  return CJListBox::OnKeyDown(key);
}

bool CJListBoxPopup::OnMouseDown(int32_t button, CJPoint point) {
  const CRect& c = GetClipRect();
  if (m_pOwner && !(point.x >= c.left && point.x < c.right && point.y >= c.top && point.y < c.bottom)) {
    m_pOwner->EndPopup(false);
    return true;
  }
  m_bPressed = button == 0;
  CJListBox::OnMouseDown(button, point);
  return true;
}

bool CJListBoxPopup::OnMouseUp(int32_t button, CJPoint point) {
  // Read and cleared before the base handles the release, so a release counts as a choice only
  // when button 0 also went down in the pop-up.
  const bool wasPressed = m_bPressed && button == 0;
  m_bPressed = false;
  const bool handled = CJListBox::OnMouseUp(button, point);
  if (!wasPressed || !m_pOwner || GetSelectedRow() < 0) return handled;
  const Row& row = GetRow(GetSelectedRow());
  if (row.m_bHasChildren) {
    if (row.m_bExpanded) {
      CollapseRow(GetSelectedRow());
    } else {
      ExpandRow(GetSelectedRow());
    }
    return true;
  }
  m_pOwner->EndPopup(true);
  return true;
}

void CJListBoxPopup::SetActive(bool active) {
  CJListBox::SetActive(active);
  if (!active && !m_bExpanding && m_pOwner && m_pOwner->m_pPopup == this) {
    // Both links go before the delayed close, so the frame can open a new pop-up meanwhile; the
    // display keeps the selection it last followed.
    CJListBoxFrame* owner = m_pOwner;
    m_pOwner = nullptr;
    owner->m_pPopup = nullptr;
    CloseLater();
  }
}

CJListBoxFrame::CJListBoxFrame(CJWindow* parent, CListItemSource* source, int32_t widthUnits,
                               CListBoxFilter* filter)
    : CJWindow(parent) {
  m_pButton = CreateDropButton();
  // With a line height of 20 a unit is 4 pixels: 30 units give 120, and a 20 pixel button leaves
  // the display 25 units. The minimum of 1 keeps the division valid for tiny fonts.
  const int32_t unit = std::max(JWindowLineHeight(m_pFont) / 5, 1);
  const int32_t width = JWindowLineHeight(m_pFont) / 5 * widthUnits;
  m_pDisplay =
      new CJListBox(this, static_cast<CListItemSource*>(nullptr), (width - m_pButton->GetWidth()) / unit, 1);
  m_pDisplay->SetSource(source, filter, false);
  Construct(widthUnits);
}

CJListBoxFrame::CJListBoxFrame(CJWindow* parent, VirtualArray* list, int32_t widthUnits,
                               CListBoxFilter* filter)
    : CJWindow(parent) {
  m_pButton = CreateDropButton();
  const int32_t unit = std::max(JWindowLineHeight(m_pFont) / 5, 1);
  const int32_t width = JWindowLineHeight(m_pFont) / 5 * widthUnits;
  m_pDisplay = new CJListBox(this, list, filter, (width - m_pButton->GetWidth()) / unit, 1);
  m_bListBased = true;
  Construct(widthUnits);
}

void CJListBoxFrame::Construct(int32_t) {
  m_bFocusable = true;
  m_bAlwaysOutlined = true;
  m_nSpacingX = 0;
  m_pDisplay->SetFlatDrawing(!m_bTreePopup);
  m_pDisplay->SetFocusable(false);
  m_pDisplay->SetVisibleRows(1);
  // The display fits its width to its content (which the source form knows only now); growing
  // round it before the button is placed would squeeze it by the button's width.
  m_pDisplay->FitWidth();
  const int32_t fitted = m_pDisplay->GetWidth();
  AddChild(m_pDisplay, 0, nullptr, kDefaultGap, kDefaultGap, kPlaceGrowNoMargin);
  AddChild(m_pButton, 13, m_pDisplay, -1, kDefaultGap, kPlaceGrowNoMargin | kPlacePixelGaps);
  const CRect at = GetRect();
  // Display and button overlap by one pixel to share a border: 100 and 20 make 119, from which
  // SetRect gets 100 back for the display and puts the button at 99.
  SetRectXYWH(at.left, at.top, fitted + m_pButton->GetWidth() - 1, GetHeight());
  BringChildToFront(m_pDisplay);
}

CJListBoxFrame::~CJListBoxFrame() {
  if (m_pPopup) {
    CJListBoxPopup* popup = m_pPopup;
    m_pPopup = nullptr;
    // The pop-up is a child of the root, so it can outlive the frame; its owner link is cleared
    // first to keep its destructor away from this object.
    popup->m_pOwner = nullptr;
    popup->Destroy();
  }
}

CJButton* CJListBoxFrame::CreateDropButton() {
  auto* button = new CJButton(this, DString(u"\u25BC"), nullptr);
  button->SetFocusable(false);
  button->SizeToTitle();
  return button;
}

int32_t CJListBoxFrame::GetSelectedId() { return m_pDisplay->GetSelectedId(); }
void CJListBoxFrame::GetSelectedText(DString& out) { m_pDisplay->GetSelectedText(out); }

bool CJListBoxFrame::SelectItemById(int32_t id, bool silent) {
  return m_pDisplay->SelectItemById(id, silent);
}

// Whatever child is asked for, the display stays in front, so the button cannot take its place.
void CJListBoxFrame::BringChildToFront(CJWindow*) { CJWindow::BringChildToFront(m_pDisplay); }

void CJListBoxFrame::SetTreePopup(bool tree) {
  m_bTreePopup = tree;
  m_pDisplay->SetFlatDrawing(!tree);
}

void CJListBoxFrame::SetSource(CListItemSource* source, CListBoxFilter* filter) {
  m_pDisplay->SetSource(source, filter, false);
  if (m_pPopup) m_pPopup->SetSource(source, filter, false);
}

void CJListBoxFrame::SetList(VirtualArray* list, CListBoxFilter* filter) {
  m_pDisplay->SetList(list, filter);
  if (m_pPopup) m_pPopup->SetSource(m_pDisplay->GetSource(), filter, false);
}

void CJListBoxFrame::Refresh() {
  m_pDisplay->Refresh();
  if (m_pPopup) m_pPopup->Refresh();
}

void CJListBoxFrame::SetSortMode(int32_t mode) {
  m_pDisplay->SetSortMode(mode);
  if (m_pPopup) m_pPopup->SetSortMode(mode);
}

void CJListBoxFrame::SetRect(const CRect& rect) {
  CJWindow::SetRect(rect);
  if (!m_pButton || !m_pDisplay) return;
  const int32_t bw = m_pButton->GetWidth();
  const int32_t displayWidth = GetWidth() - bw + 1;
  const int32_t m = JWindowLineHeight(m_pFont) / 5 + 1;
  if (displayWidth > 4) m_pDisplay->SetSize(displayWidth, m_pDisplay->GetRowHeight() + 2 * m);
  m_pButton->SetRectXYWH(GetWidth() - bw, 0, bw, GetHeight());
}

void CJListBoxFrame::OpenPopup() {
  if (m_pPopup) return;
  m_SavedId = m_pDisplay->GetSelectedId();
  CJWindow* root = GetRoot();
  CListItemSource* source = m_pDisplay->GetSource();
  auto* popup = new CJListBoxPopup(root, this, nullptr);
  popup->SetSortMode(m_pDisplay->GetSortMode());
  popup->SetSource(source, m_pDisplay->GetFilter(), false);
  int32_t rows = popup->GetRowCount();
  if (m_bListBased) {
    rows = std::min(rows, 14);
  } else {
    if (popup->HasFolders()) {
      // Folders can unfold into more rows, so room is kept for them: 3 rows become 33 and are cut
      // to 20. A list of fewer than 15 items gets only its present rows.
      VirtualArray* list = source ? source->GetList() : nullptr;
      if (!list || list->GetCount() >= 15) rows += 30;
    }
    rows = std::min(rows, 20);
  }
  popup->SetVisibleRows(rows);
  popup->SelectItemById(m_SavedId, true);
  popup->CentreSelection();
  root->AddChild(popup, 0, nullptr, kDefaultGap, kDefaultGap, kPlaceNoGrow);
  // Below the frame if it fits, else above, else against the root's bottom edge. With a root 300
  // high, a frame from 100 to 120 and a pop-up of 250, below ends at 370 and above starts at -150,
  // so y is 50.
  int32_t y = m_ScreenRect.bottom;
  if (y + popup->GetHeight() > root->GetHeight()) {
    y = m_ScreenRect.top - popup->GetHeight();
    if (y < 0) y = root->GetHeight() - popup->GetHeight();
  }
  popup->FitWidth();
  popup->SetRectXYWH(m_ScreenRect.left, y, std::max(popup->GetWidth(), GetWidth()), popup->GetHeight());
  // Assigned late, so neither OnChildNotify nor the pop-up's SetActive takes it for the open
  // pop-up while it is filled and placed.
  m_pPopup = popup;
  root->BringChildToFront(popup);
}

void CJListBoxFrame::ClosePopup(bool keepSelection) {
  if (!m_pPopup) return;
  CJListBoxPopup* popup = m_pPopup;
  m_pPopup = nullptr;
  popup->m_pOwner = nullptr;
  popup->Destroy();
  if (!keepSelection) m_pDisplay->SelectItemById(m_SavedId, false);
}

void CJListBoxFrame::EndPopup(bool chosen) {
  CJListBoxPopup* popup = m_pPopup;
  if (!popup) return;
  m_pPopup = nullptr;
  popup->m_pOwner = nullptr;
  popup->CloseLater();
  // The display has followed the moves in the pop-up, so cancelling must put the old choice back.
  if (!chosen) m_pDisplay->SelectItemById(m_SavedId, false);
  if (m_pParent) m_pParent->BringChildToFront(this);
  if (chosen) NotifyParent(0);
}

bool CJListBoxFrame::OnMouseDown(int32_t button, CJPoint point) {
  const CRect& d = m_pDisplay->GetClipRect();
  if (m_bTreePopup && button == 0 && point.x >= d.left && point.x < d.right && point.y >= d.top &&
      point.y < d.bottom) {
    OpenPopup();
    return true;
  }
  return CJWindow::OnMouseDown(button, point);
}

bool CJListBoxFrame::OnMouseUp(int32_t button, CJPoint point) {
  const bool handled = CJWindow::OnMouseUp(button, point);
  if (m_pButton->WasClicked()) OpenPopup();
  return handled;
}

bool CJListBoxFrame::OnKeyDown(int32_t key) {
  if (m_pPopup) {
    // Enter here keeps the selection without notification 0, unlike a choice made in the pop-up.
    if (key == 13) {
      ClosePopup(true);
      BringChildToFront(m_pDisplay);
      return true;
    }
    return CJWindow::OnKeyDown(key);
  }
  if (key == 20) {  // F4
    OpenPopup();
    return true;
  }
  if (key == 6 || key == 10) {
    OpenPopup();
    if (m_pPopup) m_pPopup->OnKeyDown(key);
    return true;
  }
  if (key == 13 && m_bEnterNotifies) {
    NotifyParent(0);
    return true;
  }
  return CJWindow::OnKeyDown(key);
}

void CJListBoxFrame::OnChildNotify(CJWindow* child, int32_t code) {
  if (child == m_pDisplay) {
    NotifyParent(code);  // 0 too: a double click on the display
    return;
  }
  if (child && child == m_pPopup) {
    // The code is not passed on; what the display reports for this change arrives at the branch
    // above and goes to the parent.
    m_pDisplay->SelectItemById(m_pPopup->GetSelectedId(), false);
    return;
  }
  if (child == m_pButton) return;  // the release opens the pop-up
  CJWindow::OnChildNotify(child, code);
}
