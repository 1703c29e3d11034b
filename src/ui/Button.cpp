/*
 * Turns mouse, key and hot key input into presses of buttons, and sizes and draws buttons, check
 * boxes and text labels. A press ends in the click callback or, without one, in a notice to the
 * parent. Buttons linked through m_pNextSwitch form a one-way ring in which checking one unchecks
 * the others. A press also leaves two marks: m_bFlash, which the next drawing shows and clears,
 * and m_bClicked, which WasClicked reads and clears. A plain button is painted by a look object
 * that the theme may supply, while check boxes and image buttons mostly paint themselves.
 */
#include "ui/Button.h"

#include <algorithm>

#include "blit/NormalBlitType.h"
#include "core/Application.h"
#include "core/Message.h"
#include "frame/Frame.h"
#include "frame/ProxyFrame.h"
#include "platform/InputMessages.h"
#include "ui/Callback.h"
#include "ui/SkinTheme.h"
#include "vector/Font.h"

namespace {

// The right and bottom edges lie outside: a rectangle from 10 to 20 contains 10 but not 20, so
// touching rectangles never share a point.
bool Contains(const CRect& r, CJPoint p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// At (x, y) with its hot spot, faded below an alpha of 1.
void BlitImageAt(CFrameInterface* target, CFrame* image, int32_t x, int32_t y, float alpha) {
  // Callers pass image slots that may be empty, so a null image simply draws nothing.
  if (!target || !image) return;
  CRect bounds;
  image->GetBounds(bounds);
  // The bounds are relative to the hot spot and may start below zero: with a left of -4 and x of
  // 10 the image lands at 6. Both rectangles have the same size, so nothing is scaled.
  const CRect to{x + bounds.left, y + bounds.top, x + bounds.right, y + bounds.bottom};
  if (alpha >= 1.0f) {
    target->Blit(image, bounds, to, GetNormalBlitType());
    return;
  }
  // The proxy stands in front of the target for this one blit, so the target itself keeps no
  // fading state.
  COpacityProxyFrame faded(target, alpha);
  faded.Blit(image, bounds, to, GetNormalBlitType());
}

// An empty title is measured as "XXX" so that an untitled control still gets a usable width.
// Without a font the width is 0.
int32_t TitleWidthOrXXX(CFont* font, const DString& title) {
  if (!font) return 0;
  return title.IsEmpty() ? font->GetTextWidth("XXX") : font->GetStringWidth(title);
}

}  // namespace

void SendInterfaceSound(const char* name) {
  // The message is a local and ends with this call, so a handler must not keep a pointer to it.
  CPlaySoundMessage message(name);
  SendMessageToHandlers(message);
}

CJButton::CJButton(CJWindow* parent) : CJWindow(parent) { JoinRing(nullptr); }

CJButton::CJButton(CJWindow* parent, const DString& title, CJButton* leader) : CJWindow(parent, title) {
  JoinRing(leader);
}

CJButton::CJButton(CJWindow* parent, const char* title, CJButton* leader) : CJWindow(parent, title) {
  JoinRing(leader);
}

// Shared by the constructors: picks the look, sets the window flags and links the button behind
// the leader, if there is one. A look from the theme wins; the classic one fills in when the theme
// is missing or returns null.
void CJButton::JoinRing(CJButton* leader) {
  CSkinTheme* theme = GetTheme();
  m_pLook = theme ? theme->CreateButtonLook(this) : nullptr;
  if (!m_pLook) m_pLook = new CJButtonLook(this);
  m_bOwnToolTip = true;
  m_bHandlesOwnHotKey = true;
  m_bAlwaysOutlined = true;
  // A lone button takes the focus itself. In a ring the focus belongs to the checked member, so a
  // joining button and its leader both give it up here and SetChecked hands it out.
  m_bFocusable = leader == nullptr;
  if (!leader) return;
  // The new button goes in right after its leader. A leader without a ring closes one of two: A to
  // B to A. Adding C with leader A then gives A to C to B to A, so the order is not the order of
  // creation.
  m_pNextSwitch = leader->m_pNextSwitch ? leader->m_pNextSwitch : leader;
  leader->m_pNextSwitch = this;
  leader->m_bFocusable = false;
}

CJButton::~CJButton() {
  delete m_pLook;
  m_pLook = nullptr;
  // Leave the ring so that no member points at a deleted button.
  if (InRing()) {
    // The links run one way, so the member before this one is found by walking round until a link
    // points back here.
    CJButton* before = m_pNextSwitch;
    while (before->m_pNextSwitch != this) before = before->m_pNextSwitch;
    // In a ring of two the other button would be left pointing at itself, so its link becomes
    // null. In a larger ring the previous member takes over this button's link.
    before->m_pNextSwitch = m_pNextSwitch == before ? nullptr : m_pNextSwitch;
  }
  delete m_pClick;
  delete m_pDoubleClick;
  delete m_pRightClick;
}

void CJButton::SetClickHandler(CCallback* record) {
  // Setting the record that is already held must not delete it, or the member would be left
  // pointing at freed memory. The two setters below keep the same rule.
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

void CJButton::SetToolTipText(const char* text, int32_t kind) { SetToolTip(text, -1, kind, false); }

void CJButton::SetToolTip(const char* text, int32_t hotKeyIndex, int32_t kind, bool underline) {
  m_ToolTip = text ? DString(text) : DString();
  m_ToolTipKind = kind;
  m_ToolTipHotKey = hotKeyIndex;
  // An index alone switches the underline on. The flag without an index has no effect in
  // ShowToolTip, which asks for both.
  m_bToolTipUnderline = underline || hotKeyIndex != -1;
}

void CJButton::SetShowTitle(bool show) {
  m_bShowTitle = show;
  SetToolTip(nullptr, -1, 1, false);
}

void CJButton::SizeToTitle() { m_pLook->SizeToTitle(); }

// Answers false when there is no look to ask.
bool CJButton::LookQuery(int32_t value) { return m_pLook && m_pLook->Query(value); }

// The scroll position turns a point in the window into a point in the image. After SetImages
// placed images whose left edge is -3, window x 0 tests image x -3.
bool CJButton::IsImagePixelHit(CJPoint point, CFrame* image) {
  return image && image->IsPixelSet(point.x + GetScrollX(), point.y + GetScrollY());
}

// Sizes the button to the union of its images plus the line spacing on each side, then lets the
// parent grow round it. An image 20 by 10 with a spacing of 2 makes the button 24 by 14.
void CJButton::SetImages(CFrame* normal, CFrame* pressed, CFrame* hover, bool place, int32_t x, int32_t y) {
  m_pNormalImage = normal;
  m_pPressedImage = pressed;
  m_pHoverImage = hover;
  CRect all{0, 0, 0, 0};
  for (CFrame* image : {normal, pressed, hover}) {
    if (!image) continue;
    CRect bounds;
    image->GetBounds(bounds);
    UnionRect(all, bounds);
  }
  // A pressed image or placing drops the spacing and the outline. This has to come before the size
  // is worked out, which then is that of the images alone.
  if (pressed) {
    m_nLineSpacing = 0;
    m_bAlwaysOutlined = false;
  }
  if (place) {
    m_nLineSpacing = 0;
    m_bAlwaysOutlined = false;
  }
  const int32_t spacing = m_nLineSpacing;
  SetSize(all.GetWidth() + 2 * spacing, all.GetHeight() + 2 * spacing);
  if (place) {
    MoveTo(x + all.left, y + all.top);
    // Scrolling by the union's top left makes up for the move above: the hot spot still falls on
    // (x, y) in the parent, even when the images start left of or above it.
    SetScrollPosition(all.left, all.top);
  }
  if (m_pParent) m_pParent->GrowToFit(this, kDefaultGap);
  // A button with images may not show its title, so the title becomes the tool tip unless a tip is
  // already set. A hot key position of 255 means none and turns into -1.
  if (m_ToolTip.IsEmpty() && !m_Title.IsEmpty()) {
    const int32_t hotKey = m_nHotKeyPos == 255 ? -1 : m_nHotKeyPos;
    m_ToolTip = m_Title;
    m_ToolTipKind = 1;
    m_ToolTipHotKey = hotKey;
    m_bToolTipUnderline = hotKey != -1;
  }
}

void CJButton::SetChecked(bool checked) {
  m_Checked = checked ? 1 : 0;
  if (!InRing()) return;
  // The focus follows the check mark, so keyboard focus reaches the ring through its checked
  // member.
  m_bFocusable = checked;
  if (!checked) return;
  // Each call made here passes false and returns above before reaching this loop, so the recursion
  // is one level deep.
  for (CJButton* other = m_pNextSwitch; other && other != this; other = other->m_pNextSwitch) {
    if (other->IsChecked()) other->SetChecked(false);
  }
}

// Reading clears the mark, so a click is reported to one caller once, however many clicks came
// before.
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
  // Both marks are set before the callback runs, so a callback that asks WasClicked sees this
  // click. No member is used after the callback or the notice.
  m_bClicked = true;
  // Drawing clears the flash. A hidden button is not drawn, and a flash set now would show up
  // late, when the button appears.
  if (IsShown()) m_bFlash = true;
  if (m_pClick) {
    m_pClick->Invoke();
  } else {
    NotifyParent(0);
  }
}

void CJButton::PlayPressSound() { SendInterfaceSound("UI/Button Action.wav"); }

// Tests the window's rectangle first. With both a pressed and a hover image the point must also
// hit a set pixel of the pressed image, which gives the button the shape of its picture.
bool CJButton::InHitArea(CJPoint screenPoint) {
  const CJPoint p{screenPoint.x - m_ScreenRect.left, screenPoint.y - m_ScreenRect.top};
  if (p.x < 0 || p.x >= GetWidth() || p.y < 0 || p.y >= GetHeight()) return false;
  return !(m_pPressedImage && m_pHoverImage) || IsImagePixelHit(p, m_pPressedImage);
}

bool CJButton::OnMouseDown(int32_t button, CJPoint point) {
  // A second left press while the button is held is swallowed, so neither the press point nor the
  // repeat starts over.
  if (button == 0 && m_bPressed) return true;
  if (CJWindow::OnMouseDown(button, point)) return true;
  if (button == 1) {
    // Without a right-click handler the click is left unhandled and the caller learns that from
    // false.
    if (!m_pRightClick) return false;
    m_pRightClick->Invoke();
    return true;
  }
  if (button != 0 || !InHitArea(point)) return false;
  m_PressPoint = ToContentPoint(point);
  // The hover flag is set here as well, because a release may follow without any mouse move in
  // between and OnMouseUp fires on that flag.
  m_bPressed = m_bHover = true;
  if (m_bRepeatWhileHeld) StartMouseRepeat(0, 0);
  return true;
}

bool CJButton::OnMouseUp(int32_t button, CJPoint point) {
  const bool handled = CJWindow::OnMouseUp(button, point);
  if (button != 0 || !m_bPressed) return handled;
  // Cleared before Press, so the callback finds the button already up.
  m_bPressed = false;
  // Dragging off the button before letting go cancels the press. With repeating on, OnMouseRepeat
  // has already pressed, and one more press on release would be one too many.
  if (m_bHover && !IsMouseRepeating()) Press();
  return true;
}

bool CJButton::OnMouseRepeat(int32_t, CJPoint) {
  // Every repeat is a full press, with sound, callback and marks.
  Press();
  return true;
}

// The base class is asked first, and alsoPress is left as the base class set it. Without a
// double-click handler the event counts as unhandled.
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
  // OnHoverStart runs on the change from outside to inside, not on each move, and a disabled
  // button or one under a disabled parent stays quiet.
  if (m_bHover && !was && IsEnabledInTree()) OnHoverStart();
  // Returning false although the hover state may have changed tells the caller that the move
  // itself was not consumed.
  return false;
}

bool CJButton::OnKeyDown(int32_t key) {
  // The editor keys of buttons work only while the level editor window is open.
  if (!IsLevelEditorWindowOpen()) return CJWindow::OnKeyDown(key);
  if (key == 32) {
    Press();
    return true;
  }
  // Key 12 goes along the link and key 11 against it, which takes a walk round the ring. With A to
  // C to B to A, from A key 12 presses C and key 11 presses B.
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
  // A callback without an enabled query leaves m_bEnabled as it was, so a state set by hand
  // survives.
  if (m_pClick && m_pClick->HasEnabledQuery()) m_bEnabled = m_pClick->IsCommandEnabled();
}

bool CJButton::ShowToolTip(CJPoint point) {
  // A point on an unset pixel of a shaped button belongs to what lies behind it, so the parent
  // gets to show its own tip.
  if (!InHitArea(point)) return m_pParent ? m_pParent->ShowToolTip(point) : false;
  if (m_ToolTip.IsEmpty()) return CJWindow::ShowToolTip(point);
  if (m_ToolTipHotKey != -1 && m_bToolTipUnderline) {
    ShowToolTipTextHighlighted(m_ToolTip, -1, -1, m_ToolTipHotKey, 1);
  } else {
    ShowToolTipText(m_ToolTipKind, m_ToolTip, -1, -1);
  }
  return true;
}

void CJButton::Draw(COffsetClippedProxyFrame* target) {
  m_pLook->Draw(target);
  // The look reads the flash through IsDown, so it is cleared after the look has drawn. That shows
  // a quick press as down for one drawing.
  m_bFlash = false;
  CJWindow::Draw(target);
}

// ---- The classic look --------------------------------------------------------------------

void CJButtonLook::SizeToTitle() {
  CJButton* b = m_pButton;
  const int32_t spacing = b->m_nLineSpacing;
  b->SetSize(TitleWidthOrXXX(b->m_pFont, b->m_Title) + 2 * spacing + 2,
             JWindowLineHeight(b->m_pFont) + 2 * spacing + 2);
}

void CJButtonLook::Draw(COffsetClippedProxyFrame* target) {
  CJButton* b = m_pButton;
  // While the button is down, d shifts the normal image and the title one pixel right and down.
  const int32_t d = b->IsDown() ? 1 : 0;
  const int32_t sx = b->GetScrollX(), sy = b->GetScrollY();
  const int32_t spacing = b->m_nLineSpacing;
  // The texture is skipped when a normal image without spacing fills the button anyway.
  if (!b->m_bTransparent && !(b->m_pNormalImage && spacing == 0)) {
    if (CFrame* texture = b->GetWindowTexture()) {
      CFrameInterface* source = texture;
      // A texture that reports a size of 0 would keep these loops from advancing, hence the step
      // of at least 1.
      for (int32_t y = 0; y < b->GetHeight(); y += std::max(1, source->GetHeight()))
        for (int32_t x = 0; x < b->GetWidth(); x += std::max(1, source->GetWidth()))
          target->BlitAt(source, x + sx, y + sy, GetNormalBlitType());
    }
  }
  if (b->m_pNormalImage || b->m_pPressedImage) {
    const bool enabled = b->IsEnabledInTree();
    // The disabled image goes underneath at full strength, and the usual image is then laid over
    // it at 0.4.
    if (!enabled) BlitImageAt(target, b->m_pDisabledImage, spacing + sx, spacing + sy, 1.0f);
    const float alpha = enabled ? 1.0f : 0.4f;
    // With a pressed image set, the picture appears just while the button is down and is not
    // shifted. The normal image takes the other branch.
    if (b->m_pPressedImage) {
      if (d) BlitImageAt(target, b->m_pPressedImage, spacing + sx, spacing + sy, alpha);
    } else {
      BlitImageAt(target, b->m_pNormalImage, spacing + d + sx, spacing + d + sy, alpha);
    }
  }
  if (!b->m_pNormalImage || b->m_bShowTitle) {
    const int32_t y = (b->GetHeight() - JWindowLineHeight(b->m_pFont)) / 2 + d;
    // For alignment 0 this is the left end of the text, for 2 the right end, otherwise the middle.
    // In a raised button 100 wide with a spacing of 2 these are 3, 97 and 50.
    const int32_t x = b->m_TitleAlignment == 0   ? spacing + d + 1
                      : b->m_TitleAlignment == 2 ? b->GetWidth() - spacing + d - 1
                                                 : b->GetWidth() / 2 + d;
    b->DrawTitle(target, x + sx, y + sy, b->m_TitleAlignment);
  }
  if (!b->m_pPressedImage) {
    // A hover image takes the place of the frame: such a button has no border and shows its image
    // under the mouse.
    if (b->m_pHoverImage) {
      if (b->m_bHover) BlitImageAt(target, b->m_pHoverImage, spacing + sx, spacing + sy, 1.0f);
    } else {
      DrawJWindowFrame(b->m_pFont, target, CRect{sx, sy, b->GetWidth() + sx, b->GetHeight() + sy}, d == 0, 15,
                       0);
    }
  }
}

// ---- Image check boxes -------------------------------------------------------------------

void CJImageCheckBox::SetBoxImage(int32_t which, CFrame* image) {
  if (which < 0 || which > kCheckedTitle) return;
  m_pImages[which] = image;
  // Just the box and cross images, up to kCross, count for the size. The title images are
  // backgrounds and leave it alone.
  if (which <= kCross) SizeToImages();
}

// The widest image becomes the box size and the tallest sets the height. Images 14 and 16 wide
// beside a title of 50 give a box of 16 and a width of 67.
void CJImageCheckBox::SizeToImages() {
  int32_t box = 0, height = 0;
  for (int32_t i = 0; i <= kCross; ++i) {
    if (!m_pImages[i]) continue;
    CRect bounds;
    m_pImages[i]->GetBounds(bounds);
    box = std::max(box, bounds.GetWidth());
    height = std::max(height, bounds.GetHeight());
  }
  SetBoxSize(box);
  SetSize(TitleWidthOrXXX(m_pFont, m_Title) + box + 1, height);
}

void CJImageCheckBox::DrawBoxPressed(CFrameInterface* target, int32_t x, int32_t y) {
  if (m_pImages[kPressedBox]) {
    BlitImageAt(target, m_pImages[kPressedBox], x, y, 1.0f);
  } else {
    // The base class draws a pressed box through the virtual DrawBox, so this ends in the normal
    // box image if there is one.
    CJCheckBox::DrawBoxPressed(target, x, y);
  }
}

void CJImageCheckBox::DrawBoxHover(CFrameInterface* target, int32_t x, int32_t y) {
  if (m_pImages[kHoverBox]) {
    BlitImageAt(target, m_pImages[kHoverBox], x, y, 1.0f);
  } else {
    DrawBox(target, x, y);
  }
}

void CJImageCheckBox::DrawBox(CFrameInterface* target, int32_t x, int32_t y) {
  if (m_pImages[kNormalBox]) {
    BlitImageAt(target, m_pImages[kNormalBox], x, y, 1.0f);
  } else {
    CJCheckBox::DrawBox(target, x, y);
  }
}

void CJImageCheckBox::DrawCross(CFrameInterface* target, int32_t x, int32_t y) {
  if (m_pImages[kCross]) {
    BlitImageAt(target, m_pImages[kCross], x, y, 1.0f);
  } else {
    CJCheckBox::DrawCross(target, x, y);
  }
}

void CJImageCheckBox::DrawCheckTitle(CFrameInterface* target) {
  if (m_pImages[kUncheckedTitle]) {
    // The checked background replaces the unchecked one when both are set; otherwise the unchecked
    // one serves both states. The text is drawn over it afterwards.
    CFrame* image =
        IsChecked() && m_pImages[kCheckedTitle] ? m_pImages[kCheckedTitle] : m_pImages[kUncheckedTitle];
    BlitImageAt(target, image, GetScrollX(), GetScrollY(), 1.0f);
  }
  CJCheckBox::DrawCheckTitle(target);
}

// ---- Image buttons -----------------------------------------------------------------------

void CJImageButton::SetStateImage(int32_t state, CFrame* image) {
  if (state >= 0 && state < 4) m_pStateImages[state] = image;
}

void CJImageButton::SizeToImages() {
  // Starting from the present size means that the button can grow here but not shrink.
  int32_t w = GetWidth(), h = GetHeight();
  for (CFrame* image : m_pStateImages) {
    if (!image) continue;
    CRect bounds;
    image->GetBounds(bounds);
    w = std::max(w, bounds.GetWidth());
    h = std::max(h, bounds.GetHeight());
  }
  SetSize(w, h);
  m_State = 3;
}

void CJImageButton::DrawStateImage(CFrameInterface* target, CFrame* image, int32_t x, int32_t y) {
  BlitImageAt(target, image, x, y, 1.0f);
}

// Works out the state anew on each drawing. Disabled comes first, then the flash of a recent
// press, then hover and check mark; a button held down with the mouse dragged off it shows as
// normal unless checked.
void CJImageButton::Draw(COffsetClippedProxyFrame* target) {
  int32_t state = m_State;
  if (!IsEnabledInTree()) {
    state = 2;
    m_bFlash = false;
  } else if (m_bFlash) {
    state = 0;
    m_bFlash = false;
  } else if (!m_bHover) {
    state = IsChecked() ? 0 : 3;
  } else {
    state = m_bPressed || IsChecked() ? 0 : 1;
  }
  // SetState is virtual, so it is called on a change and not on each drawing.
  if (state != m_State) SetState(state);
  // A state without an image borrows the normal one. If that is missing too, the button is drawn
  // like a plain one.
  CFrame* image = m_pStateImages[m_State] ? m_pStateImages[m_State] : m_pStateImages[3];
  if (!image) {
    CJButton::Draw(target);
    return;
  }
  CRect bounds;
  image->GetBounds(bounds);
  // Centres the image. Taking off bounds.left cancels what BlitImageAt adds: in a width of 40, an
  // image 30 wide with a left of -5 is passed x 10 and lands at 5.
  DrawStateImage(target, image, GetScrollX() + (GetWidth() - bounds.GetWidth()) / 2 - bounds.left,
                 GetScrollY() + (GetHeight() - bounds.GetHeight()) / 2 - bounds.top);
  CJWindow::Draw(target);
}

void CJButton::FlipAndReport(bool newState) {
  PlayPressSound();
  // The state changes before the callback runs, so the callback reads the new one, and in a ring
  // the other members are already unchecked.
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
  // Pressing the checked member of a ring does nothing, not even a sound, so a press cannot leave
  // the ring without a choice.
  if (IsChecked() && InRing()) return;
  FlipAndReport(!IsChecked());
}

void CJSwitchButton::PlayPressSound() { SendInterfaceSound("UI/Button Switch.wav"); }

bool CJSwitchButton::OnHotKey() {
  if (!m_bEnabled) return false;
  // The hot key switches on and never off. It still counts as handled when the button was on
  // already.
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

// The base constructor has joined the ring and m_pVariable is set by the time Layout runs, so a
// nonzero variable checks this box and unchecks the rest of its ring.
CJCheckBox::CJCheckBox(CJWindow* parent, const DString& title, uint8_t* variable, CJButton* leader)
    : CJButton(parent, title, leader), m_pVariable(variable) {
  Layout();
}

void CJCheckBox::Layout() {
  // A line height of 12 gives a box of 14.
  m_BoxSize = JWindowLineHeight(m_pFont) + 2;
  m_bAlwaysOutlined = false;
  m_bBoxOnRight = false;
  SizeToBoxAndTitle();
  if (m_pVariable) SetChecked(*m_pVariable != 0);
}

// A box of 14 and a title of 50 give a width of 65. The height takes the larger of text line and
// box, since images can make the box taller than the line.
void CJCheckBox::SizeToBoxAndTitle() {
  SetSize(m_BoxSize + TitleWidthOrXXX(m_pFont, m_Title) + 1,
          std::max(JWindowLineHeight(m_pFont) + 2, m_BoxSize));
}

void CJCheckBox::SizeToTitle() {
  // The button look's size has no room for the box and would cut the label short; a box
  // drawn from button images is drawn by the look, so the look sizes it.
  if (m_pNormalImage || m_pPressedImage) {
    CJButton::SizeToTitle();
  } else {
    SizeToBoxAndTitle();
  }
}

void CJCheckBox::SetTitle(const DString& text) {
  CJWindow::SetTitle(text);
  // A box size of 0 means that there is no measured box to lay out beside the title, so the size
  // stays.
  if (m_BoxSize) SizeToBoxAndTitle();
}

void CJCheckBox::Press() {
  if (IsChecked() && InRing()) return;
  const bool next = !IsChecked();
  // The variable is written before the callback runs, so code reached from the callback already
  // finds the new value.
  if (m_pVariable) *m_pVariable = next ? 1 : 0;
  FlipAndReport(next);
}

void CJCheckBox::PlayPressSound() { SendInterfaceSound("UI/Button Switch.wav"); }

void CJCheckBox::DrawBox(CFrameInterface* target, int32_t x, int32_t y) {
  DrawJWindowFrame(m_pFont, target, CRect{x, y, x + m_BoxSize, y + m_BoxSize}, false, 15, 1);
}

// Two diagonals kept one pixel inside the box: for a box of 14 at the origin they run from (1, 1)
// to (12, 12) and from (12, 1) to (1, 12).
void CJCheckBox::DrawCross(CFrameInterface* target, int32_t x, int32_t y) {
  const CColor& c = m_Colors[kColourBackground];
  target->DrawLineThin(x + 1, y + 1, x + m_BoxSize - 2, y + m_BoxSize - 2, c);
  target->DrawLineThin(x + m_BoxSize - 2, y + 1, x + 1, y + m_BoxSize - 2, c);
}

void CJCheckBox::DrawCheckTitle(CFrameInterface* target) {
  DrawTitle(target, (m_bBoxOnRight ? -1 : m_BoxSize) + GetScrollX(), 1 + GetScrollY(), 0);
}

void CJCheckBox::Draw(COffsetClippedProxyFrame* target) {
  if (m_pNormalImage || m_pPressedImage) {
    CJButton::Draw(target);
    return;
  }
  {
    // The inner block ends the life of this object before CJWindow::Draw is reached.
    CFadedDrawing fade(m_pFont, !IsEnabledInTree());
    DrawCheckTitle(target);
    const int32_t x = (m_bBoxOnRight && m_pFont ? m_pFont->GetStringWidth(m_Title) + 1 : 0) + GetScrollX();
    const int32_t y = GetScrollY();
    // While the mouse holds the box down it is drawn without a cross, whether checked or not. The
    // cross comes back on release or when the mouse leaves.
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
  // Construct goes first, since SetTitle lays out and may change the height that Construct sets.
  Construct();
  SetTitle(text);
}

CJStaticText::CJStaticText(CJWindow* parent, const char* text) : CJWindow(parent) {
  Construct();
  SetTitle(DString(text));
}

CJStaticText::~CJStaticText() { delete m_pLook; }

void CJStaticText::Construct() {
  CSkinTheme* theme = GetTheme();
  m_pLook = theme ? theme->CreateTextLook(this) : nullptr;
  if (!m_pLook) m_pLook = new CJTextLook(this);
  m_bNeedsLayout = true;
  SetHeight(JWindowLineHeight(m_pFont) + 2 * m_nLineSpacing + 2);
}

// Sizes the label in one of three ways: wrapped to m_WrapWidth, by its own line breaks, or as one
// line. Without a font it leaves the size alone.
void CJStaticText::Layout() {
  if (!m_bNeedsLayout || !m_pFont) return;
  const int32_t spacing = m_nLineSpacing;
  if (m_WrapWidth != -1) {
    // The spacing comes off both sides before measuring and goes back on after. A wrap width of
    // 200 with a spacing of 2 wraps at 196, and text measured as 150 by 30 makes a label of 156 by
    // 36.
    const int32_t width = m_WrapWidth - 2 * spacing;
    const int32_t w = m_pFont->GetWrappedTextWidth(&m_Title, width, 0, m_Style[0], m_Style[1], m_Style[2],
                                                   m_Style[3], m_Style[4], m_Style[5]);
    const int32_t h = m_pFont->GetWrappedTextHeight(&m_Title, width, 0, m_Style[0], m_Style[1], m_Style[2],
                                                    m_Style[3], m_Style[4], m_Style[5]);
    SetSize(w + 2 * spacing + 2, h + 2 * spacing + 2);
  } else if (m_Title.FindChar('\n') >= 0) {
    m_bMultiLine = true;
    SetSize(m_pFont->GetStringWidthByLines(m_Title) + 2 * spacing + 2,
            m_pFont->GetTextBlockHeight(m_Title, 2 * (JWindowLineHeight(m_pFont) / 5)) + 2 * spacing + 2);
  } else {
    m_bMultiLine = false;
    const int32_t width = TitleWidthOrXXX(m_pFont, m_Title) + 2 * spacing;
    // A single line widens the label but never narrows it, so a width given from outside survives
    // a shorter text.
    if (width > GetWidth()) SetSize(width, JWindowLineHeight(m_pFont) + 2 * spacing + 2);
  }
  // The height limit applies to all three ways; -1 means no limit.
  if (m_MaxHeight != -1 && GetHeight() > m_MaxHeight) SetHeight(m_MaxHeight);
}

void CJStaticText::SetTitle(const DString& text) {
  // Compared before the base class stores the new text, after which both would be equal.
  const bool changed = !(text == m_Title);
  CJWindow::SetTitle(text);
  if (changed) Layout();
}

void CJStaticText::SetFont(CFont* font) {
  CJWindow::SetFont(font);
  // Single-line layout does not shrink, so the old size has to go before a smaller font can take
  // effect.
  SetSize(0, 0);
  Layout();
}

void CJStaticText::SetAlignmentAndLayout(int32_t alignment) {
  m_Style[0] = alignment;
  Layout();
}

void CJStaticText::SetStyleWords(int32_t firstLeft, int32_t firstRight) {
  m_Style[1] = firstLeft;
  m_Style[2] = firstRight;
  Layout();
}

void CJStaticText::SetStyleWords(int32_t otherAlignment, int32_t otherLeft, int32_t otherRight) {
  m_Style[3] = otherAlignment;
  m_Style[4] = otherLeft;
  m_Style[5] = otherRight;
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
    m_pFont->DrawTextInRect(target, spacing + sx, spacing + 1 + sy, m_Title, m_WrapWidth - 2 * spacing, 0,
                            m_Style[0], m_Style[1], m_Style[2], m_Style[3], m_Style[4], m_Style[5]);
  } else {
    const int32_t a = m_Style[0];
    // As in the button look, x is the left end, the middle or the right end of the text. A width
    // of 100 and a spacing of 2 give 2, 50 and 97.
    const int32_t x = a == 0 ? spacing : a == 1 ? GetWidth() / 2 : GetWidth() - spacing - 1;
    if (!m_bMultiLine) {
      DrawTitle(target, x + sx, spacing + 1 + sy, a);
    } else if (m_pFont) {
      m_pFont->DrawLines(target, x + sx, spacing + 1 + sy, m_Title, spacing, a);
    }
  }
  CJWindow::Draw(target);
}

// A single-line title too wide for the label is shown in full in the tip, with the label's own tip
// on a new line below it.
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
  // A tip that completes a cut title is laid over the title itself. Otherwise x and y stay -1 and
  // no position is given.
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

// A label wants a hot key on behalf of the next sibling, when that one can take the focus but
// wants no hot key itself. Before a CJButton, which answers true, the label answers false.
bool CJStaticText::WantsAutoHotKey() {
  static bool s_bAsking = false;
  if (s_bAsking) return false;
  CJWindow* next = GetNextSibling();
  if (!next || !next->IsFocusable()) return false;
  // The sibling may be a static text that would ask its own sibling in turn. The flag is shared by
  // all labels and makes such a nested question answer false at once.
  s_bAsking = true;
  const bool siblingWants = next->WantsAutoHotKey();
  s_bAsking = false;
  return !siblingWants;
}
