/*
 * Compares the mouse and keyboard state with that of the last update and turns the differences
 * into calls on the window tree: pointer move, wheel, double clicks, button changes and repeats,
 * then queued characters. Press counts back up the button state, so a click begun and ended
 * between two updates still arrives. Drawing is a separate path: DrawTree fits the root to its
 * target frame, draws the tree, then the tool tip over it. The tip's box, font and colours are
 * worked out when it is shown and reused until it is hidden.
 */
#include "ui/ScreenWindow.h"

#include <algorithm>

#include "core/Message.h"
#include "frame/Frame.h"
#include "platform/GameBase.h"
#include "platform/InputMessages.h"
#include "platform/Keyboard.h"
#include "platform/SystemQueries.h"
#include "port/Clock.h"
#include "ui/Cursors.h"
#include "vector/Font.h"

namespace {

CScreenWindow* g_pScreenWindow = nullptr;

// The right and bottom edges lie outside: a rectangle from 0 to 10 holds 9 but not 10, and an
// empty one holds nothing.
bool Contains(const CRect& r, int32_t x, int32_t y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

}  // namespace

CScreenWindow* GetScreenWindow() { return g_pScreenWindow; }

CScreenWindow::CScreenWindow(CFrameInterface* frame, CFont* defaultFont)
    : CJWindow(nullptr, "~CScreenWindow"), m_pTarget(frame) {
  if (!g_pScreenWindow) g_pScreenWindow = this;
  // Read before the cursor is switched on, so that the destructor can put back the earlier state.
  m_bSavedEngineCursor = GetMouse()->IsEngineCursorVisible();
  GetMouse()->ShowEngineCursor();
  ClearMouseRepeat();
  if (defaultFont) {
    SetDefaultFont(defaultFont);
    SetFont(defaultFont);
  }
  GetKeyboard()->Reset(false);
  GetKeyboard()->FlushTypedChars(false);
  SetTargetFrame(frame);
  m_bActive = true;
  GetMouse()->GetPosition(&m_LastX, &m_LastY);
  // Presses made before this window existed count as seen and are not replayed. A button still
  // held does arrive as a press at the first update, because m_PreviousButtons starts at 0.
  for (uint32_t b = 0; b < 5; ++b) m_SeenPresses[b] = GetMouse()->GetPressCount(b);
  m_LastInputTime = port::PortTickCount();
}

CScreenWindow::~CScreenWindow() {
  // Children first, while this is still the screen window they ask for.
  while (GetFirstChild()) GetFirstChild()->Destroy();
  if (m_pFont && GetDefaultFont() == m_pFont) SetDefaultFont(nullptr);  // the font may not outlive us
  GetMouse()->SetEngineCursorVisible(m_bSavedEngineCursor);
  GetKeyboard()->Reset(false);
  GetKeyboard()->FlushTypedChars(false);
  if (g_pScreenWindow == this) g_pScreenWindow = nullptr;
}

// A negative number means no change. m_Cursor is stored even when there is no image for it, so the
// lookup is not repeated until another number comes.
void CScreenWindow::ApplyCursor(int32_t cursor) {
  if (cursor < 0 || cursor == m_Cursor) return;
  m_Cursor = cursor;
  CCursorSequence* image = GetJWindowCursor(cursor);
  if (image && image != GetMouse()->GetCursorImage()) GetMouse()->SetCursorImage(image, true, false, false);
}

// Replays a move of zero distance at the last position, because a click or key may have changed
// what lies under a pointer that stands still.
void CScreenWindow::RefreshCursor() {
  int32_t cursor = GetCursorAt(CJPoint{m_LastX, m_LastY});
  CJWindow::OnMouseMove(CJPoint{m_LastX, m_LastY}, CJPoint{}, cursor);
  ApplyCursor(cursor);
}

void CScreenWindow::PressButton(uint32_t b, CJPoint point, uint32_t now) {
  m_LastInputTime = now;
  SetKeyboardFocusVisible(false);
  m_CurrentButton = b;
  // Cleared before the press is handed out: a repeat window found afterwards was set by this press
  // and is not left over from an earlier one.
  ClearMouseRepeat();
  OnMouseDown(int32_t(b), point);
  if (GetMouseRepeatWindow()) {
    int32_t delay = 0, interval = 0;
    GetMouseRepeatTimes(delay, interval);
    // A delay of 0 stands for the keyboard's own: 0.5 seconds becomes 500 ticks.
    if (delay == 0) delay = int32_t(GetKeyRepeatDelaySeconds() * 1000.0f);
    m_NextRepeat = now + uint32_t(std::max(delay, 0));
  }
  RefreshCursor();
}

void CScreenWindow::ReleaseButton(uint32_t b, CJPoint point, uint32_t now) {
  m_CurrentButton = b;
  m_LastInputTime = now;
  OnMouseUp(int32_t(b), point);
  RefreshCursor();
  // Comes after OnMouseUp, and the release of any button ends the repeat, not just that of the
  // button which started it.
  ClearMouseRepeat();
}

void CScreenWindow::Update(float seconds) {
  CMouse* mouse = GetMouse();
  const uint32_t now = port::PortTickCount();
  int32_t x = 0, y = 0;
  mouse->GetPosition(&x, &y);
  if (x != m_LastX || y != m_LastY) {
    int32_t cursor = GetCursorAt(CJPoint{x, y});  // over no window: the screen's own
    const CJPoint move{x - m_LastX, y - m_LastY};
    // Stored before the move is handed out, so a tool tip requested from a move handler is placed
    // by the new position.
    m_LastX = x;
    m_LastY = y;
    CJWindow::OnMouseMove(CJPoint{x, y}, move, cursor);
    ApplyCursor(cursor);
    m_LastInputTime = now;
  }
  const CJPoint position{x, y};
  if (const int32_t steps = mouse->TakeWheelSteps()) OnMouseWheel(steps, position);

  uint32_t buttons = mouse->GetButtons();
  // Runs before the button loop because it can still take a press away. A handled double click
  // clears its bit in buttons, so no OnMouseDown follows; with alsoPress set, or without a
  // handler, the bit stays and the press goes out as usual.
  for (uint32_t b = 0; b < 5; ++b) {
    const uint32_t bit = 1u << b;
    if (!mouse->ConsumeDoubleClick(bit)) continue;
    bool alsoPress = false;
    if (OnDoubleClick(int32_t(b), position, alsoPress) && !alsoPress) {
      buttons &= ~bit;
      m_SeenPresses[b] = mouse->GetPressCount(b);  // the press went into the double click
    } else {
      mouse->RestoreButtons(buttons & bit);  // still held: no release at the next frame
    }
  }
  for (uint32_t b = 0; b < 5; ++b) {
    const uint32_t bit = 1u << b;
    const bool wasDown = (m_PreviousButtons & bit) != 0;
    const bool isDown = (buttons & bit) != 0;
    // A press since the last update that the state alone may not show: a click made and
    // undone between two frames, or a release and a new press.
    const bool pressed = mouse->GetPressCount(b) != m_SeenPresses[b];
    m_SeenPresses[b] = mouse->GetPressCount(b);
    const CMousePoint down = mouse->GetPressPoint(b);
    const CMousePoint up = mouse->GetReleasePoint(b);
    if (isDown && wasDown && !pressed) {
      CJWindow* target = GetMouseRepeatWindow();
      // The signed difference keeps working when the tick count wraps: now 5 and m_NextRepeat
      // 0xFFFFFFFB give 10, which is due.
      if (target && b == m_CurrentButton && int32_t(now - m_NextRepeat) >= 0) {
        // Outside the target's clip rectangle the call is skipped but the next time is still set,
        // so coming back causes no burst of missed repeats.
        if (Contains(target->GetClipRect(), x, y)) target->OnMouseRepeat(int32_t(b), position);
        int32_t delay = 0, interval = 0;
        GetMouseRepeatTimes(delay, interval);
        if (interval == 0) interval = int32_t(GetKeyRepeatIntervalSeconds() * 1000.0f);
        m_NextRepeat = now + uint32_t(std::max(interval, 1));
        NoteMouseRepeatFired();
      }
      continue;
    }
    // The old press is closed before a new one is opened, so windows get matching pairs. If the
    // button was down, is up now and was pressed in between, the release goes out at the new
    // press's point, and then the branch below sends that new press and its release.
    if (wasDown && (!isDown || pressed)) {
      // Released before the latest press: its own point is gone unless it was the last release.
      ReleaseButton(b, !pressed ? position : isDown ? CJPoint{up.x, up.y} : CJPoint{down.x, down.y}, now);
    }
    if (isDown) {
      PressButton(b, position, now);
    } else if (pressed) {
      // The whole click happened between two updates; the recorded points keep it where it was
      // made even if the pointer has moved on.
      PressButton(b, CJPoint{down.x, down.y}, now);
      ReleaseButton(b, CJPoint{up.x, up.y}, now);
    }
  }
  m_PreviousButtons = buttons;

  CKeyboard* keyboard = GetKeyboard();
  while (keyboard->GetTypedCount() > 0) {
    uint32_t modifiers = 0;
    const uint32_t character = keyboard->TakeTypedChar(&modifiers);
    m_LastInputTime = now;
    // A key's modifiers are those held when it was typed: Control may be up again by now.
    m_TypedModifiers = modifiers;
    m_bTypedFromQueue = true;
    // With Alt held, OnCharacter gets the first chance, and a character it handles never reaches
    // OnKeyDown.
    if (!((modifiers & CKeyboard::MODIFIER_ALT) && OnCharacter(int32_t(character)))) {
      OnKeyDown(int32_t(character));
      RefreshCursor();
    }
    m_bTypedFromQueue = false;
  }
  CJWindow::Update(seconds);
}

// The key is offered to the tree, then to OnCharacter, then to the message handlers; the clipboard
// commands come last, so any of the others can override them. Outside the queue loop
// m_TypedModifiers is stale, so the message is then built from the key alone.
bool CScreenWindow::OnKeyDown(int32_t key) {
  if (CJWindow::OnKeyDown(key)) return true;
  if (OnCharacter(key)) return true;
  CCharacterTypedMessage message = m_bTypedFromQueue ? CCharacterTypedMessage(uint32_t(key), m_TypedModifiers)
                                                     : CCharacterTypedMessage(uint32_t(key));
  if (SendMessageToHandlers(message)) return true;
  const bool shift = (message.m_Modifiers & CKeyboard::MODIFIER_SHIFT) != 0;
  const bool control = (message.m_Modifiers & CKeyboard::MODIFIER_CONTROL) != 0;
  switch (key) {
    case 3:
    case 4:
      return Copy();
    case 16:
      // Shift is tested first and wins when Control is held too.
      if (shift) return Paste();
      if (control) return Copy();
      return false;
    case 17:
      return shift ? Cut() : Delete();
    case 22:
      return Paste();
    case 24:
      return Cut();
    default:
      return false;
  }
}

// The root has no tip of its own: a request that gets here takes down the current tip and counts
// as handled.
bool CScreenWindow::ShowToolTip(CJPoint) {
  HideToolTip();
  return true;
}

void CScreenWindow::ForgetToolTipOwner(CJWindow* window) {
  // A null window is ignored because a null owner marks a root tip, which belongs to no window.
  if (window && window == m_pToolTipOwner) HideToolTip();
}

void CScreenWindow::HideToolTip() {
  m_pToolTipOwner = nullptr;
  // The empty text is what marks the tip as gone: Draw and GetToolTipRect both test it.
  m_ToolTip.Empty();
  m_ToolTipBox = CRect{0, 0, 0, 0};
  m_bToolTipHighlight = false;
}

void CScreenWindow::ShowRootToolTip(int32_t, const DString& text, int32_t x, int32_t y) {
  ShowStyledToolTip(nullptr, -1, text, x, y, 1);
}

void CScreenWindow::ShowStyledToolTip(CJWindow* style, int32_t highlightStart, const DString& text, int32_t x,
                                      int32_t y, int32_t highlightLength) {
  // A repeated request for the same tip changes nothing, so the tip stays where it first appeared
  // instead of following the pointer.
  if (text == m_ToolTip && style == m_pToolTipOwner) return;
  HideToolTip();
  CFont* font = style && style->GetFont() ? style->GetFont() : m_pFont;
  if (text.IsEmpty() || !font) return;
  m_pToolTipOwner = style;
  m_ToolTip = text;
  m_pToolTipFont = font;
  if (style) {
    m_ToolTipFill = style->GetColour(kColourFill);
    // A colour without alpha draws opaque.
    if (m_ToolTipFill.GetAlpha() == 0) {
      m_ToolTipFill.Set(uint8_t(m_ToolTipFill.GetARGB() >> 16), uint8_t(m_ToolTipFill.GetARGB() >> 8),
                        uint8_t(m_ToolTipFill.GetARGB()), 255);
    }
    m_ToolTipOutline = style->GetColour(kColourOutline);
    m_ToolTipText = style->GetColour(kColourText);
  } else {
    m_ToolTipFill = CColor::CColorRGBA(255, 255, 225, 255);
    m_ToolTipOutline = CColor::CColorRGBA(0, 0, 0, 255);
    m_ToolTipText = CColor::CColorRGBA(0, 0, 0, 255);
  }
  // An x of -1 asks for a place by the pointer, and the y passed in is then ignored.
  if (x == -1) {
    // Below the pointer: by the height of the cursor's frame, 20 without a cursor.
    int32_t below = 20;
    CMouseRect frame{0, 0, 0, 0};
    if (CCursorSequence* cursor = GetMouse()->GetCursorImage()) {
      if (cursor->GetFrameBounds(cursor->GetCurrentFrame(), &frame)) below = frame.bottom - frame.top;
    }
    x = m_LastX;
    y = m_LastY + below;
  }
  // Eight tenths of the width, 640 of 800. Draw must wrap at the same width, or the lines would no
  // longer fit the box measured here.
  const int32_t wrap = GetWidth() * 8 / 10;
  const int32_t w = std::min(font->GetStringWidthByLines(text), wrap);
  int32_t h = font->DrawTextWrapped(nullptr, 0, 0, text, wrap, 0, 0);
  if (highlightStart != -1) {
    const int32_t count = int32_t(text.GetLength());
    const int32_t first = std::clamp(highlightStart, 0, count);
    // Both ends are kept inside the text: start 8 and length 5 in a text of 10 give 8 to 10. A
    // negative length gives an empty range, which Draw skips.
    const int32_t last = std::clamp(highlightStart + std::max(highlightLength, 0), first, count);
    m_bToolTipHighlight = true;
    m_HighlightLine = font->GetLineHeight() + 1;
    m_HighlightStartX = font->GetStringWidth(text, first);
    m_HighlightEndX = font->GetStringWidth(text, last);
    // The highlight is a line one pixel high at line height + 1, so the box must reach line height
    // + 2 to contain it.
    h = std::max(h, font->GetLineHeight() + 2);
  }
  // The lower limit is applied last, so a tip too large for the window keeps its top left corner
  // visible. In a width of 800, a tip 100 wide asked for at 750 moves to 697.
  x = std::max(2, std::min(x, GetWidth() - 3 - w));
  y = std::max(2, std::min(y, GetHeight() - 3 - h));
  m_ToolTipBox = CRect{x, y, x + w, y + h};
}

bool CScreenWindow::GetToolTipRect(CRect& rect) const {
  if (m_ToolTip.IsEmpty()) return false;
  rect = m_ToolTipBox;
  return true;
}

void CScreenWindow::Draw(COffsetClippedProxyFrame* target) {
  if (!IsVisible()) return;
  CJWindow::Draw(target);
  // Walks from the owner up to the root; a hidden window on the way, or a chain that ends before
  // the root, takes the tip down. A root tip has no owner and skips the loop.
  for (CJWindow* w = m_pToolTipOwner; w && w != this; w = w->GetParent()) {
    if (!w->IsVisible() || !w->GetParent()) {
      HideToolTip();
      break;
    }
  }
  if (m_ToolTip.IsEmpty() || !m_pToolTipFont) return;
  // Drawing the children can leave their offset and clip on the target, while the tip's box is in
  // the root's coordinates.
  target->SetOffset(0, 0);
  target->SetClipRect(m_VisibleRect);
  const CRect box{m_ToolTipBox.left - 1, m_ToolTipBox.top - 1, m_ToolTipBox.right + 1,
                  m_ToolTipBox.bottom + 1};
  target->FillRect(box, m_ToolTipFill);
  target->DrawRectOutline(box, m_ToolTipOutline);
  m_pToolTipFont->DrawTextWrapped(target, m_ToolTipBox.left, m_ToolTipBox.top, m_ToolTip, GetWidth() * 8 / 10,
                                  0, 0);
  if (m_bToolTipHighlight && m_HighlightEndX > m_HighlightStartX) {
    const int32_t y = m_ToolTipBox.top + m_HighlightLine;
    target->FillRect(
        CRect{m_ToolTipBox.left + m_HighlightStartX, y, m_ToolTipBox.left + m_HighlightEndX, y + 1},
        m_ToolTipText);
  }
}

void CScreenWindow::SetTargetFrame(CFrameInterface* frame) {
  m_pTarget = frame;
  m_Surface.SetSourceFrame(frame);
  // Without a frame the window keeps its last rectangle; DrawTree then returns early.
  if (frame) {
    CRect bounds;
    frame->GetBounds(bounds);
    SetRect(bounds);
  }
}

void CScreenWindow::DrawTree() {
  if (!m_pTarget) return;
  CRect bounds;
  m_pTarget->GetBounds(bounds);
  // The frame may have changed size since the last draw, so the bounds are compared each time and
  // the tree is laid out again only on a difference.
  if (!(bounds == m_Rect)) SetRect(bounds);
  m_Surface.SetSourceFrame(m_pTarget);
  m_Surface.SetOffset(0, 0);
  m_Surface.SetClipRect(m_VisibleRect);
  Draw(&m_Surface);
}

void CScreenWindow::AddTopLevelWindow(CJWindow* window, bool modal) {
  if (modal) {
    AddModalToTopLevel(window, 6);
  } else {
    AddToTopLevel(window, 0);
  }
}
