#include "ui/Button.h"

#include <algorithm>

#include "core/Message.h"
#include "frame/Frame.h"
#include "frame/ProxyFrame.h"
#include "platform/InputMessages.h"
#include "vector/Font.h"

namespace {

CJButton::EditorOpenQuery g_EditorOpen = nullptr;

bool Contains(const CRect& r, CJPoint p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

int32_t TitleWidthOrXXX(CFont* font, const DString& title) {
  if (!font) return 0;
  return title.IsEmpty() ? font->GetTextWidth("XXX") : font->GetStringWidth(title);
}

}  // namespace

void SendInterfaceSound(const char* name) {
  CPlaySoundMessage message(name);
  SendMessageToHandlers(message);
}

void CJButton::SetLevelEditorOpenQuery(EditorOpenQuery query) { g_EditorOpen = query; }

CJButton::CJButton(CJWindow* parent) : CJWindow(parent) { JoinRing(nullptr); }

CJButton::CJButton(CJWindow* parent, const DString& title, CJButton* leader) : CJWindow(parent, title) {
  JoinRing(leader);
}

CJButton::CJButton(CJWindow* parent, const char* title, CJButton* leader) : CJWindow(parent, title) {
  JoinRing(leader);
}

void CJButton::JoinRing(CJButton* leader) {
  m_bOwnToolTip = true;
  m_bHandlesOwnHotKey = true;
  m_bAlwaysOutlined = true;
  m_bFocusable = leader == nullptr;
  if (!leader) return;
  m_pNextSwitch = leader->m_pNextSwitch ? leader->m_pNextSwitch : leader;
  leader->m_pNextSwitch = this;
  leader->m_bFocusable = false;
}

CJButton::~CJButton() {
  // Leave the ring so that no member points at a deleted button.
  if (InRing()) {
    CJButton* before = m_pNextSwitch;
    while (before->m_pNextSwitch != this) before = before->m_pNextSwitch;
    before->m_pNextSwitch = m_pNextSwitch == before ? nullptr : m_pNextSwitch;
  }
  delete m_pClick;
  delete m_pDoubleClick;
  delete m_pRightClick;
}

void CJButton::SetClickHandler(CCallback* record) {
  if (record != m_pClick) delete m_pClick;
  m_pClick = record;
}
void CJButton::SetDoubleClickHandler(CCallback* record) {
  if (record != m_pDoubleClick) delete m_pDoubleClick;
  m_pDoubleClick = record;
}
void CJButton::SetRightClickHandler(CCallback* record) {
  if (record != m_pRightClick) delete m_pRightClick;
  m_pRightClick = record;
}

void CJButton::SetToolTipText(const char* text, int32_t kind) {
  m_ToolTip = text ? DString(text) : DString();
  m_ToolTipKind = kind;
}

void CJButton::SizeToTitle() {
  const int32_t spacing = m_nLineSpacing;
  SetSize(TitleWidthOrXXX(m_pFont, m_Title) + 2 * spacing + 2, JWindowLineHeight(m_pFont) + 2 * spacing + 2);
}

void CJButton::SetChecked(bool checked) {
  m_Checked = checked ? 1 : 0;
  if (!InRing()) return;
  m_bFocusable = checked;
  if (!checked) return;
  for (CJButton* other = m_pNextSwitch; other && other != this; other = other->m_pNextSwitch) {
    if (other->IsChecked()) other->SetChecked(false);
  }
}

bool CJButton::WasClicked() {
  const bool clicked = m_bClicked;
  m_bClicked = false;
  return clicked;
}

void CJButton::Press() {
  PlayPressSound();
  Fire();
}

void CJButton::Fire() {
  m_bClicked = true;
  if (IsShown()) m_bFlash = true;
  if (m_pClick) {
    m_pClick->Invoke();
  } else {
    NotifyParent(0);
  }
}

void CJButton::PlayPressSound() { SendInterfaceSound("UI/Button Action.wav"); }

bool CJButton::InHitArea(CJPoint screenPoint) {
  const CJPoint p{screenPoint.x - m_ScreenRect.left, screenPoint.y - m_ScreenRect.top};
  return p.x >= 0 && p.x < GetWidth() && p.y >= 0 && p.y < GetHeight();
}

bool CJButton::OnMouseDown(int32_t button, CJPoint point) {
  if (button == 0 && m_bPressed) return true;
  if (CJWindow::OnMouseDown(button, point)) return true;
  if (button == 1) {
    if (!m_pRightClick) return false;
    m_pRightClick->Invoke();
    return true;
  }
  if (button != 0 || !InHitArea(point)) return false;
  m_PressPoint = ToContentPoint(point);
  m_bPressed = m_bHover = true;
  if (m_bRepeatWhileHeld) StartMouseRepeat(0, 0);
  return true;
}

bool CJButton::OnMouseUp(int32_t button, CJPoint point) {
  const bool handled = CJWindow::OnMouseUp(button, point);
  if (button != 0 || !m_bPressed) return handled;
  m_bPressed = false;
  if (m_bHover && !IsMouseRepeating()) Press();
  return true;
}

bool CJButton::OnMouseRepeat(int32_t, CJPoint) {
  Press();
  return true;
}

bool CJButton::OnDoubleClick(int32_t button, CJPoint point, bool& alsoPress) {
  if (CJWindow::OnDoubleClick(button, point, alsoPress)) return true;
  if (button != 0 || !m_pDoubleClick) return false;
  m_pDoubleClick->Invoke();
  return true;
}

bool CJButton::OnMouseMove(CJPoint point, CJPoint moveInfo, int32_t& cursor) {
  if (CJWindow::OnMouseMove(point, moveInfo, cursor)) return true;
  const bool was = m_bHover;
  m_bHover = Contains(m_ScreenRect, point) && InHitArea(point);
  if (m_bHover && !was && IsEnabledInTree()) OnHoverStart();
  return false;
}

bool CJButton::OnKeyDown(int32_t key) {
  if (!g_EditorOpen || !g_EditorOpen()) return CJWindow::OnKeyDown(key);
  if (key == 32) {
    Press();
    return true;
  }
  if (InRing() && (key == 11 || key == 12)) {
    CJButton* target = m_pNextSwitch;
    if (key == 11) {
      target = this;
      while (target->m_pNextSwitch != this) target = target->m_pNextSwitch;
    }
    if (m_pParent) m_pParent->BringChildToFront(target);
    target->Press();
    return true;
  }
  return CJWindow::OnKeyDown(key);
}

bool CJButton::OnHotKey() {
  if (!m_bEnabled) return false;
  Press();
  return true;
}

void CJButton::RefreshCommandState() {
  if (m_pClick && m_pClick->HasEnabledQuery()) m_bEnabled = m_pClick->IsCommandEnabled();
}

bool CJButton::ShowToolTip(CJPoint point) {
  if (!InHitArea(point)) return m_pParent ? m_pParent->ShowToolTip(point) : false;
  if (m_ToolTip.IsEmpty()) return CJWindow::ShowToolTip(point);
  ShowToolTipText(m_ToolTipKind, m_ToolTip, -1, -1);
  return true;
}

void CJButton::Draw(COffsetClippedProxyFrame* target) {
  // The classic look: the window texture, the title, the bevel.
  const int32_t d = IsDown() ? 1 : 0;
  const int32_t sx = GetScrollX(), sy = GetScrollY();
  if (!m_bTransparent) {
    if (CFrame* texture = GetWindowTexture()) {
      CFrameInterface* source = texture;
      for (int32_t y = 0; y < GetHeight(); y += std::max(1, source->GetHeight()))
        for (int32_t x = 0; x < GetWidth(); x += std::max(1, source->GetWidth()))
          target->BlitAt(source, x + sx, y + sy, nullptr);
    }
  }
  const int32_t spacing = m_nLineSpacing;
  const int32_t y = (GetHeight() - JWindowLineHeight(m_pFont)) / 2 + d;
  const int32_t x = m_TitleAlignment == 0   ? spacing + d + 1
                    : m_TitleAlignment == 2 ? GetWidth() - spacing + d - 1
                                            : GetWidth() / 2 + d;
  DrawTitle(target, x + sx, y + sy, m_TitleAlignment);
  DrawJWindowFrame(m_pFont, target, CRect{sx, sy, GetWidth() + sx, GetHeight() + sy}, d == 0, 15, 0);
  m_bFlash = false;
  CJWindow::Draw(target);
}

void CJButton::FlipAndReport(bool newState) {
  PlayPressSound();
  SetChecked(newState);
  m_bClicked = true;
  if (IsShown()) m_bFlash = true;
  if (m_pClick) {
    m_pClick->Invoke();
  } else {
    NotifyParent(0);
  }
}

void CJSwitchButton::Press() {
  if (IsChecked() && InRing()) return;
  FlipAndReport(!IsChecked());
}

void CJSwitchButton::PlayPressSound() { SendInterfaceSound("UI/Button Switch.wav"); }

bool CJSwitchButton::OnHotKey() {
  if (!m_bEnabled) return false;
  if (!IsChecked()) Press();
  return true;
}

void CJToggleButton::Press() { FlipAndReport(!IsChecked()); }
void CJToggleButton::PlayPressSound() { SendInterfaceSound("UI/Button Switch.wav"); }

// ---- Check box -------------------------------------------------------------------------

CJCheckBox::CJCheckBox(CJWindow* parent) : CJButton(parent) { Layout(); }

CJCheckBox::CJCheckBox(CJWindow* parent, const char* title, CJButton* leader)
    : CJButton(parent, title, leader) {
  Layout();
}

CJCheckBox::CJCheckBox(CJWindow* parent, const DString& title, uint8_t* variable, CJButton* leader)
    : CJButton(parent, title, leader), m_pVariable(variable) {
  Layout();
}

void CJCheckBox::Layout() {
  m_BoxSize = JWindowLineHeight(m_pFont) + 2;
  m_bAlwaysOutlined = false;
  m_bBoxOnRight = false;
  SetSize(m_BoxSize + TitleWidthOrXXX(m_pFont, m_Title) + 1,
          std::max(JWindowLineHeight(m_pFont) + 2, m_BoxSize));
  if (m_pVariable) SetChecked(*m_pVariable != 0);
}

void CJCheckBox::SetTitle(const DString& text) {
  CJWindow::SetTitle(text);
  if (m_BoxSize)
    SetSize(m_BoxSize + TitleWidthOrXXX(m_pFont, m_Title) + 1,
            std::max(JWindowLineHeight(m_pFont) + 2, m_BoxSize));
}

void CJCheckBox::Press() {
  if (IsChecked() && InRing()) return;
  const bool next = !IsChecked();
  if (m_pVariable) *m_pVariable = next ? 1 : 0;
  FlipAndReport(next);
}

void CJCheckBox::PlayPressSound() { SendInterfaceSound("UI/Button Switch.wav"); }

void CJCheckBox::DrawBox(CFrameInterface* target, int32_t x, int32_t y) {
  DrawJWindowFrame(m_pFont, target, CRect{x, y, x + m_BoxSize, y + m_BoxSize}, false, 15, 1);
}

void CJCheckBox::DrawCross(CFrameInterface* target, int32_t x, int32_t y) {
  const CColor& c = m_Colors[kColourBackground];
  target->DrawLineThin(x + 1, y + 1, x + m_BoxSize - 2, y + m_BoxSize - 2, c);
  target->DrawLineThin(x + m_BoxSize - 2, y + 1, x + 1, y + m_BoxSize - 2, c);
}

void CJCheckBox::DrawCheckTitle(CFrameInterface* target) {
  DrawTitle(target, (m_bBoxOnRight ? -1 : m_BoxSize) + GetScrollX(), 1 + GetScrollY(), 0);
}

void CJCheckBox::Draw(COffsetClippedProxyFrame* target) {
  {
    CFadedDrawing fade(m_pFont, !IsEnabledInTree());
    DrawCheckTitle(target);
    const int32_t x = (m_bBoxOnRight && m_pFont ? m_pFont->GetStringWidth(m_Title) + 1 : 0) + GetScrollX();
    const int32_t y = GetScrollY();
    if (m_bHover && m_bPressed) {
      DrawBoxPressed(target, x, y);
    } else if (IsChecked()) {
      DrawBoxPressed(target, x, y);
      DrawCross(target, x, y);
    } else if (m_bHover) {
      DrawBoxHover(target, x, y);
    } else {
      DrawBox(target, x, y);
    }
  }
  m_bFlash = false;
  CJWindow::Draw(target);
}

// ---- Static text -----------------------------------------------------------------------

CJStaticText::CJStaticText(CJWindow* parent) : CJWindow(parent) { Construct(); }

CJStaticText::CJStaticText(CJWindow* parent, const DString& text) : CJWindow(parent) {
  Construct();
  SetTitle(text);
}

CJStaticText::CJStaticText(CJWindow* parent, const char* text) : CJWindow(parent) {
  Construct();
  SetTitle(DString(text));
}

void CJStaticText::Construct() {
  m_bNeedsLayout = true;
  SetHeight(JWindowLineHeight(m_pFont) + 2 * m_nLineSpacing + 2);
}

void CJStaticText::Layout() {
  if (!m_bNeedsLayout || !m_pFont) return;
  const int32_t spacing = m_nLineSpacing;
  if (m_WrapWidth != -1) {
    const int32_t width = m_WrapWidth - 2 * spacing;
    const int32_t w = m_pFont->GetWrappedTextWidth(&m_Title, width, 0, m_Style[0], m_Style[1], m_Style[2],
                                                   m_Style[3], m_Style[4], m_Style[5]);
    const int32_t h = m_pFont->DrawTextWrapped(nullptr, 0, 0, m_Title, width, 0, m_Style[0]);
    SetSize(w + 2 * spacing + 2, h + 2 * spacing + 2);
  } else if (m_Title.FindChar('\n') >= 0) {
    m_bMultiLine = true;
    SetSize(m_pFont->GetStringWidthByLines(m_Title) + 2 * spacing + 2,
            m_pFont->GetTextBlockHeight(m_Title, 2 * (JWindowLineHeight(m_pFont) / 5)) + 2 * spacing + 2);
  } else {
    m_bMultiLine = false;
    const int32_t width = TitleWidthOrXXX(m_pFont, m_Title) + 2 * spacing;
    if (width > GetWidth()) SetSize(width, JWindowLineHeight(m_pFont) + 2 * spacing + 2);
  }
  if (m_MaxHeight != -1 && GetHeight() > m_MaxHeight) SetHeight(m_MaxHeight);
}

void CJStaticText::SetTitle(const DString& text) {
  const bool changed = !(text == m_Title);
  CJWindow::SetTitle(text);
  if (changed) Layout();
}

void CJStaticText::SetFont(CFont* font) {
  CJWindow::SetFont(font);
  SetSize(0, 0);
  Layout();
}

void CJStaticText::SetAlignmentAndLayout(int32_t alignment) {
  m_Style[0] = alignment;
  Layout();
}

void CJStaticText::SetWrap(int32_t wrapWidth, int32_t maximumHeight) {
  m_WrapWidth = wrapWidth;
  m_MaxHeight = maximumHeight;
  Layout();
}

void CJStaticText::SetToolTip(const char* text, int32_t kind, bool atTitle) {
  m_ToolTip = text ? DString(text) : DString();
  m_ToolTipKind = kind;
  m_bToolTipAtTitle = atTitle;
}

void CJStaticText::Draw(COffsetClippedProxyFrame* target) {
  const int32_t spacing = m_nLineSpacing;
  const int32_t sx = GetScrollX(), sy = GetScrollY();
  if (m_WrapWidth != -1 && m_pFont) {
    m_pFont->DrawTextWrapped(target, spacing + sx, spacing + 1 + sy, m_Title, m_WrapWidth - 2 * spacing, 0,
                             m_Style[0]);
  } else {
    const int32_t a = m_Style[0];
    const int32_t x = a == 0 ? spacing : a == 1 ? GetWidth() / 2 : GetWidth() - spacing - 1;
    if (!m_bMultiLine) {
      DrawTitle(target, x + sx, spacing + 1 + sy, a);
    } else if (m_pFont) {
      m_pFont->DrawLines(target, x + sx, spacing + 1 + sy, m_Title, spacing, a);
    }
  }
  CJWindow::Draw(target);
}

bool CJStaticText::ShowToolTip(CJPoint point) {
  DString text;
  const bool cut =
      !m_bMultiLine && m_WrapWidth == -1 && m_pFont && m_pFont->GetStringWidth(m_Title) > GetWidth();
  if (cut) text = m_Title;
  if (!m_ToolTip.IsEmpty()) {
    if (!text.IsEmpty()) text.Append("\n");
    text.Append(m_ToolTip);
  }
  if (text.IsEmpty()) return CJWindow::ShowToolTip(point);
  int32_t x = -1, y = -1;
  if (cut || m_bToolTipAtTitle) {
    const int32_t a = m_Style[0];
    x = m_ScreenRect.left + (a == 0   ? m_nLineSpacing
                             : a == 1 ? GetWidth() / 2
                                      : std::max(0, GetWidth() - m_nLineSpacing - 1));
    y = m_ScreenRect.top + m_nLineSpacing + 1;
  }
  ShowToolTipText(m_ToolTipKind, text, x, y);
  return true;
}

bool CJStaticText::WantsAutoHotKey() {
  static bool s_bAsking = false;
  if (s_bAsking) return false;
  CJWindow* next = GetNextSibling();
  if (!next || !next->IsFocusable()) return false;
  s_bAsking = true;
  const bool siblingWants = next->WantsAutoHotKey();
  s_bAsking = false;
  return !siblingWants;
}
