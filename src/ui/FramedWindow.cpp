/*
 * Gives windows a frame with a title bar, close and transparency buttons, and moving and resizing
 * by mouse, and builds message boxes, keyboard-driven dialogs, picture windows and windows with a
 * grip strip on top of that. A decoration object, from the skin theme or else the classic one,
 * paints the frame and sets the title height used as the top inset. A drag settles on its first
 * call which edges it moves; resizes pass through SetRect, which keeps the minimum size and puts
 * the title buttons back. Edges travel as bits: 1 left, 2 top, 4 right, 8 bottom.
 */
#include "ui/FramedWindow.h"

#include <algorithm>

#include "blit/NormalBlitType.h"
#include "core/LocalizedString.h"
#include "frame/Frame.h"
#include "frame/ProxyFrame.h"
#include "platform/SystemQueries.h"
#include "ui/Button.h"
#include "ui/SkinTheme.h"
#include "vector/Font.h"

namespace {

CLocalizedString g_CloseHint("Close", "Hint of a window's close button");
CLocalizedString g_OkLabel("OK", "Default button of a message box");

// Plain texts: the caption stands for Transparent.
constexpr const char* kTransparencyCaption = "T";
constexpr const char* kTransparencyHint = "Transparent Background Toggle";
constexpr const char* kPictureWindowName = "CJPictureWindow";

constexpr int32_t kTitleButtonSize = 13;
// Pixels a message may span on one line before the message box wraps it.
constexpr int32_t kMessageWidth = 500;

// Left and top count as inside, right and bottom do not: a span from 10 to 20 holds 10 but not 20.
bool Contains(const CRect& r, CJPoint p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Starts at the top left of rect and crops the last column and row instead of shrinking them: a
// texture 64 wide over a width of 150 gives pieces of 64, 64 and 22. An empty texture must be
// turned away, since a step of 0 would never end the loops.
void Tile(CFrameInterface* target, CFrame* texture, const CRect& rect) {
  if (!texture || rect.left >= rect.right || rect.top >= rect.bottom) return;
  CFrameInterface* source = texture;
  const int32_t w = source->GetWidth();
  const int32_t h = source->GetHeight();
  if (w <= 0 || h <= 0) return;
  for (int32_t y = rect.top; y < rect.bottom; y += h) {
    for (int32_t x = rect.left; x < rect.right; x += w) {
      const int32_t cw = std::min(w, rect.right - x);
      const int32_t ch = std::min(h, rect.bottom - y);
      target->Blit(source, CRect{0, 0, cw, ch}, CRect{x, y, x + cw, y + ch}, GetNormalBlitType());
    }
  }
}

// The handler first, then the box closes at its next update.
class CThenCloseCallback : public CCallback {
 public:
  CThenCloseCallback(CCallback* handler, CJWindow* box) : m_pHandler(handler), m_pBox(box) {}
  ~CThenCloseCallback() override { delete m_pHandler; }
  void Invoke() override {
    // m_pBox is used after the handler returns, so a handler must not delete the box, which would
    // take this record with it.
    if (m_pHandler) m_pHandler->Invoke();
    m_pBox->CloseLater();
  }

 private:
  CCallback* m_pHandler;  // owned
  CJWindow* m_pBox;       // the box owns this record through its button
};

// Lines of whole words no wider than width, joined by "\n".
DString WrapToWidth(CFont* font, const DString& text, int32_t width) {
  DString out;
  DString rest = text;
  while (!rest.IsEmpty()) {
    DString line;
    const int32_t taken = font->BreakLine(rest, width, &line, true);
    // No progress ends the wrapping and drops the rest; going on would loop forever on the same
    // text.
    if (taken <= 0) break;
    // Trailing blanks and breaks go because the join below adds its own break. A line left empty
    // in the middle still adds one, so it stays as a blank line.
    while (line.GetLength() > 0 &&
           (line.GetAt(line.GetLength() - 1) == ' ' || line.GetAt(line.GetLength() - 1) == '\n'))
      line = line.Left(line.GetLength() - 1);
    if (!out.IsEmpty()) out += '\n';
    out += line;
    rest = rest.MidFrom(uint32_t(taken));
  }
  return out;
}

// Cursor numbers of the edge kinds, hover then drag.
int32_t EdgeCursor(uint32_t edges, bool dragging) {
  // Corners are tested before single edges, since a corner also has a left or right bit. Right and
  // bottom together, 4 + 8, give 11 on hover and 12 in a drag; no edge gives 0 either way.
  int32_t hover = 0;
  const bool left = edges & 1, top = edges & 2, right = edges & 4, bottom = edges & 8;
  if ((top && left) || (bottom && right)) {
    hover = 11;
  } else if ((top && right) || (bottom && left)) {
    hover = 13;
  } else if (left || right) {
    hover = 7;
  } else if (top || bottom) {
    hover = 9;
  }
  return hover == 0 ? 0 : hover + (dragging ? 1 : 0);
}

}  // namespace

// ---- Decorations -------------------------------------------------------------------------

CFont* CJFrameDecoration::GetTitleFont() { return m_pWindow->GetFont(); }

// Must agree with the positions in DrawBack: a line height of 16 gives 16 + 4 * 3 + 2 = 30 here,
// while the bar there ends at 28 and the first line under it is at 29.
int32_t CJClassicFrameDecoration::GetTitleHeight() {
  if (m_pWindow->GetTitle().IsEmpty()) return 0;
  const int32_t h = JWindowLineHeight(m_pWindow->GetFont());
  return h + 4 * (h / 5) + 2;
}

void CJClassicFrameDecoration::DrawBack(CFrameInterface* target) {
  CJFramedWindow* w = m_pWindow;
  const int32_t width = w->GetWidth(), height = w->GetHeight();
  const CRect all{0, 0, width, height};
  // A transparent window skips this fill and the title texture, but still gets its frame, title
  // text and the lines below it.
  if (!w->IsTransparent()) {
    if (CFrame* texture = w->GetWindowTexture()) {
      Tile(target, texture, all);
    } else {
      target->FillRect(all, w->GetColour(CJWindow::kColourBackground));
    }
  }
  DrawJWindowFrame(w->GetFont(), target, all, true, 15, 0);
  if (w->GetTitle().IsEmpty()) return;
  const int32_t line = JWindowLineHeight(w->GetFont());
  const int32_t y = line + 4 * (line / 5);
  // The active texture decides whether there is a bar at all; an inactive window falls back to it
  // when it has no texture of its own.
  CFrame* activeTitle = CJWindow::GetSharedTexture(true, true);
  if (activeTitle) {
    const CRect bar{3, 3, width - 3, y};
    if (bar.right > bar.left && bar.bottom > bar.top && !w->IsTransparent()) {
      CFrame* tile = w->IsFrameActive() ? activeTitle : CJWindow::GetSharedTexture(false, true);
      Tile(target, tile ? tile : activeTitle, bar);
    }
  }
  w->DrawTitle(target, width / 2, 2 * (line / 5) + 1, CFont::kAlignCentre);
  const bool paletted = GetDefaultFrameBitDepth() == 8;
  const CRect first{1, y + 1, width, y + 2}, second{1, y + 2, width, y + 3};
  if (paletted) {
    target->FillRectBlended(first, CJWindow::GetTitleLineColour(true, 0));
    target->FillRectBlended(second, CJWindow::GetTitleLineColour(true, 1));
  } else {
    target->FillRect(first, CJWindow::GetTitleLineColour(false, 0));
    target->FillRect(second, CJWindow::GetTitleLineColour(false, 1));
  }
}

// ---- Framed window -----------------------------------------------------------------------

CJFramedWindow::CJFramedWindow(CJWindow* parent) : CJPanelWindow(parent) { Init(); }

CJFramedWindow::CJFramedWindow(CJWindow* parent, const DString& title) : CJPanelWindow(parent, title) {
  Init();
}

// Runs from the constructors, so virtual calls made here do not reach overrides in derived
// classes. The classic decoration steps in when there is no theme or the theme returns none,
// because drawing and GetTitleFont use the pointer unchecked.
void CJFramedWindow::Init() {
  CSkinTheme* theme = GetTheme();
  m_pDecoration = theme ? theme->CreateFrameLook(this) : nullptr;
  if (!m_pDecoration) m_pDecoration = new CJClassicFrameDecoration(this);
  if (!m_Title.IsEmpty() && m_pFont) {
    SetSize(std::max(GetWidth(), m_pFont->GetStringWidth(m_Title) + 3),
            std::max(GetHeight(), JWindowLineHeight(m_pFont)));
  }
  SetLineSpacing(2);
  // The size reached here, at least 10 each way, becomes the smallest one; SetRect enforces it
  // once the window is resizable.
  m_MinWidth = std::max(GetWidth(), 10);
  m_MinHeight = std::max(GetHeight(), 10);
}

// The decoration belongs to the window, also when the theme created it.
CJFramedWindow::~CJFramedWindow() { delete m_pDecoration; }

CFont* CJFramedWindow::GetTitleFont() { return m_pDecoration->GetTitleFont(); }
void CJFramedWindow::DrawDecorationBack(CFrameInterface* target) { m_pDecoration->DrawBack(target); }
void CJFramedWindow::DrawDecorationFront(CFrameInterface* target) { m_pDecoration->DrawFront(target); }

int32_t CJFramedWindow::GetTopInset() { return m_pDecoration ? m_pDecoration->GetTitleHeight() : 0; }

// The order sets the layers: the front decoration covers whatever the panel draws.
void CJFramedWindow::Draw(COffsetClippedProxyFrame* target) {
  DrawDecorationBack(target);
  CJPanelWindow::Draw(target);
  DrawDecorationFront(target);
}

void CJFramedWindow::AddCloseButton() {
  if (m_pCloseButton) return;
  m_pCloseButton = new CJButton(this, "X", nullptr);
  m_pCloseButton->SetSize(kTitleButtonSize, kTitleButtonSize);
  m_pCloseButton->SetFocusable(false);
  m_pCloseButton->SetToolTipText(g_CloseHint.GetText(), 1);
  AddChild(m_pCloseButton, 3, nullptr, 2, 2, kPlaceNoGrow | kPlacePixelGaps);
}

void CJFramedWindow::AddResizeControl() {
  if (m_pResizeControl) return;
  // Also switches on edge dragging, edge cursors and the minimum size in SetRect.
  m_bResizable = true;
  m_pResizeControl = new CJResizeControl(this);
  AddChild(m_pResizeControl, 4, nullptr, 1, 1, kPlaceNoGrow | kPlacePixelGaps);
}

void CJFramedWindow::AddTransparencyButton() {
  if (m_pTransparencyButton) return;
  m_pTransparencyButton = new CJSwitchButton(this, kTransparencyCaption, nullptr);
  m_pTransparencyButton->SetSize(kTitleButtonSize, kTitleButtonSize);
  m_pTransparencyButton->SetFocusable(false);
  m_pTransparencyButton->SetChecked(m_bTransparent);
  m_pTransparencyButton->SetToolTipText(kTransparencyHint, 1);
  AddChild(m_pTransparencyButton, 3, nullptr, 2, 2, kPlaceNoGrow | kPlacePixelGaps);
  // AddChild used the same placement as for the close button; this moves the switch clear of it.
  PlaceTitleButtons();
}

// Runs after size changes so that the controls follow. The switch is first placed like the close
// button, then moved 5 pixels to its left: with the close button at x 180 and a switch 13 wide it
// lands at 180 - 5 - 13 = 162.
void CJFramedWindow::PlaceTitleButtons() {
  if (m_pCloseButton) m_pCloseButton->Place(3, nullptr, 2, 2, kPlaceNoGrow | kPlacePixelGaps);
  if (m_pTransparencyButton) {
    m_pTransparencyButton->Place(3, nullptr, 2, 2, kPlaceNoGrow | kPlacePixelGaps);
    if (m_pCloseButton) {
      m_pTransparencyButton->MoveToX(m_pCloseButton->GetRect().left - 5 - m_pTransparencyButton->GetWidth());
    }
    m_pTransparencyButton->SetChecked(m_bTransparent);
  }
  if (m_pResizeControl) m_pResizeControl->Place(4, nullptr, 1, 1, kPlaceNoGrow | kPlacePixelGaps);
}

void CJFramedWindow::SetRect(const CRect& rect) {
  CRect r = rect;
  // The minimum pushes out the right and bottom edges and leaves left and top as asked.
  // ResizeByDrag corrects this when the left or top edge is the one being dragged.
  if (m_bResizable) {
    if (r.GetWidth() < m_MinWidth) r.right = r.left + m_MinWidth;
    if (r.GetHeight() < m_MinHeight) r.bottom = r.top + m_MinHeight;
  }
  CJPanelWindow::SetRect(r);
  PlaceTitleButtons();
}

// Applies a dragged rectangle and undoes the shift the minimum causes. Say the window spans x 100
// to 300, the minimum is 150 and the left edge is dragged to 200: SetRect yields 200 to 350, dx
// becomes 300 - 350 = -50, and the result is 150 to 300 with the right edge unmoved.
void CJFramedWindow::ResizeByDrag(const CRect& rect, uint32_t edges, CJPoint pointer) {
  SetRect(rect);
  const CRect got = m_Rect;
  int32_t dx = 0, dy = 0;
  // A dragged left or top edge that the minimum stopped: the other edge stays put.
  if ((edges & 1) && got.right != rect.right) dx = rect.right - got.right;
  if ((edges & 2) && got.bottom != rect.bottom) dy = rect.bottom - got.bottom;
  if (dx || dy) CJPanelWindow::SetRect(CRect{got.left + dx, got.top + dy, got.right + dx, got.bottom + dy});
  // Distance between where the dragged edge was asked to go and where it ended, -50 in the example
  // above. The pointer is moved by as much, so that it stays with the edge it holds.
  const int32_t cx = (edges & 1) ? m_Rect.left - rect.left : (edges & 4) ? m_Rect.right - rect.right : 0;
  const int32_t cy = (edges & 2) ? m_Rect.top - rect.top : (edges & 8) ? m_Rect.bottom - rect.bottom : 0;
  if (cx || cy) SetCursorPosClient(pointer.x + cx, pointer.y + cy);
  // The shift above went straight to the base's SetRect, which does not place the buttons.
  PlaceTitleButtons();
}

// Takes a point relative to the window. An edge is 2 units deep, a unit being a fifth of the line
// height, and up to 6 units from a corner a hit on one edge takes the neighbouring one too. With a
// line height of 16 the unit is 3: in a large window (15, 4) sets top as 4 <= 6, then left as 15
// <= 18, giving 3. Mask 10 means top or bottom, mask 5 left or right.
uint32_t CJFramedWindow::HitTestEdges(CJPoint p) {
  const int32_t u = JWindowLineHeight(m_pFont) / 5;
  const int32_t w = GetWidth(), h = GetHeight();
  uint32_t bits = 0;
  if (p.x <= 2 * u) bits |= 1;
  if (p.y <= 2 * u) bits |= 2;
  if (p.x >= w - 2 * u) bits |= 4;
  if (p.y >= h - 2 * u) bits |= 8;
  if (p.x <= 6 * u && (bits & 10)) bits |= 1;
  if (p.y <= 6 * u && (bits & 5)) bits |= 2;
  if (p.x >= w - 6 * u && (bits & 10)) bits |= 4;
  if (p.y >= h - 6 * u && (bits & 5)) bits |= 8;
  return bits;
}

bool CJFramedWindow::OnMouseDown(int32_t button, CJPoint point) {
  if (CJPanelWindow::OnMouseDown(button, point)) return true;
  // A press inside the clip rectangle is claimed even if the panel had no use for it; a release is
  // not.
  return Contains(m_ClipRect, point);
}

bool CJFramedWindow::OnMouseUp(int32_t button, CJPoint point) {
  return CJPanelWindow::OnMouseUp(button, point) ? 1 : 0;
}

bool CJFramedWindow::OnMouseMove(CJPoint point, CJPoint moveInfo, int32_t& cursor) {
  if (CJPanelWindow::OnMouseMove(point, moveInfo, cursor)) return true;
  return Contains(m_ClipRect, point);
}

bool CJFramedWindow::OnDrag(CJPoint point, CJPoint moveInfo, uint32_t buttonBits, int32_t& cursor) {
  if (!(buttonBits & 1)) return CJPanelWindow::OnDrag(point, moveInfo, buttonBits, cursor);
  // The first call only settles the kind of drag and moves nothing. m_DragEdges then holds until
  // OnDragEnd, so a resize goes on even when the pointer leaves the edge.
  if (!m_bDragging) {
    if (!Contains(m_ClipRect, point)) return false;
    m_bDragging = true;
    m_DragEdges =
        m_bResizable ? HitTestEdges(CJPoint{point.x - m_ScreenRect.left, point.y - m_ScreenRect.top}) : 0;
    if (m_DragEdges) cursor = EdgeCursor(m_DragEdges, true);
    return true;
  }
  if (m_DragEdges) {
    cursor = EdgeCursor(m_DragEdges, true);
    // moveInfo is added to the current rectangle, so it counts as the step since the last call,
    // not the distance from the start.
    CRect r = m_Rect;
    if (m_DragEdges & 1) r.left += moveInfo.x;
    if (m_DragEdges & 4) r.right += moveInfo.x;
    if (m_DragEdges & 2) r.top += moveInfo.y;
    if (m_DragEdges & 8) r.bottom += moveInfo.y;
    if (!(r == m_Rect)) ResizeByDrag(r, m_DragEdges, point);
    return true;
  }
  if (m_bMovable) {
    if (moveInfo.x || moveInfo.y) MoveTo(m_Rect.left + moveInfo.x, m_Rect.top + moveInfo.y);
    return true;
  }
  return CJPanelWindow::OnDrag(point, moveInfo, buttonBits, cursor);
}

void CJFramedWindow::OnDragEnd(CJPoint point, uint32_t buttonBit) {
  // Without this reset the next drag would skip its hit test and keep the old edges.
  m_bDragging = false;
  m_DragEdges = 0;
  CJPanelWindow::OnDragEnd(point, buttonBit);
}

int32_t CJFramedWindow::GetCursorAt(CJPoint point) {
  if (m_bResizable) {
    // Here point is taken as relative to the window, whereas OnDrag has to subtract m_ScreenRect
    // first.
    if (const uint32_t edges = HitTestEdges(point)) return EdgeCursor(edges, false);
  }
  return CJPanelWindow::GetCursorAt(point);
}

void CJFramedWindow::OnChildNotify(CJWindow* child, int32_t code) {
  if (code == 0 && child && child == m_pCloseButton) {
    // The reporting button is a child of this window, so closing is put off rather than done
    // inside its call.
    CloseLater();
    return;
  }
  if (code == 0 && child && child == m_pTransparencyButton) {
    SetTransparent(!m_bTransparent);
    m_pTransparencyButton->SetChecked(m_bTransparent);
    return;
  }
  CJPanelWindow::OnChildNotify(child, code);
}

// ---- Resize control ----------------------------------------------------------------------

namespace {
const DString& ResizeGlyph() {
  static const DString s_Glyph(u"\u2044");
  return s_Glyph;
}
}  // namespace

CJResizeControl::CJResizeControl(CJWindow* parent) : CJWindow(parent, "Resize Control") {
  const int32_t side = m_pFont ? std::max(m_pFont->GetStringWidth(ResizeGlyph()), 1) : 8;
  SetSize(side, side);
}

void CJResizeControl::Draw(COffsetClippedProxyFrame* target) {
  if (m_pFont) m_pFont->DrawText(target, GetScrollX(), GetScrollY(), ResizeGlyph(), CFont::kAlignLeft, 0);
}

int32_t CJResizeControl::GetCursorAt(CJPoint) { return 11; }

bool CJResizeControl::OnDrag(CJPoint point, CJPoint moveInfo, uint32_t buttonBits, int32_t& cursor) {
  if (!(buttonBits & 1) || !m_pParent) return false;
  cursor = 12;
  const CRect r = m_pParent->GetRect();
  const CRect moved{r.left, r.top, r.right + moveInfo.x, r.bottom + moveInfo.y};
  if (auto* framed = dynamic_cast<CJFramedWindow*>(m_pParent)) {
    // This 12 is the edge bits 4 and 8, right and bottom; the cursor 12 above is the drag form of
    // 11. A parent of another class gets the bare rectangle, without the pointer correction.
    framed->ResizeByDrag(moved, 12, point);
  } else {
    m_pParent->SetRect(moved);
  }
  return true;
}

// ---- Message box -------------------------------------------------------------------------

CJMessageBox::CJMessageBox(CJWindow* parent, const DString& title, const DString& text, CJWindow* attachTo,
                           const char* okLabel, CCallback* onOk, bool closeAfterHandler)
    : CJFramedWindow(parent, title) {
  m_bStopsInput = true;
  DString shown = text;
  // The whole text is measured first, so one that fits is shown unchanged.
  if (m_pFont && m_pFont->GetStringWidth(text) > kMessageWidth)
    shown = WrapToWidth(m_pFont, text, kMessageWidth);
  auto* message = new CJStaticText(this, shown);
  AddChild(message, 1, nullptr, kDefaultGap, kDefaultGap, 0);
  m_pOkButton = new CJButton(this, okLabel ? DString(okLabel) : DString(g_OkLabel), nullptr);
  m_pOkButton->SizeToTitle();
  // With closeAfterHandler the handler goes into a record that owns it and closes the box
  // afterwards; otherwise the button gets the handler itself.
  if (onOk) m_pOkButton->SetClickHandler(closeAfterHandler ? new CThenCloseCallback(onOk, this) : onOk);
  AddChild(m_pOkButton, 12, message, kDefaultGap, kDefaultGap, 0);
  m_pOkButton->SetHotKey(13);
  m_pLastButton = m_pOkButton;
  // Without attachTo the box is not placed here, which leaves that to the caller.
  if (attachTo) {
    attachTo->AddChildInFront(this, 6, nullptr, kDefaultGap, kDefaultGap, 0);
    attachTo->BringChildToFront(this);
  }
}

// Each button is placed relative to the one before it, through m_pLastButton, starting from OK.
// The wrapper takes ownership of the handler; null is allowed and gives a button that just closes
// the box.
CJButton* CJMessageBox::AddButton(const char* label, CCallback* handler) {
  auto* button = new CJButton(this, label, nullptr);
  button->SizeToTitle();
  button->SetClickHandler(new CThenCloseCallback(handler, this));
  AddChild(button, 13, m_pLastButton, kDefaultGap, kDefaultGap, 0);
  m_pLastButton = button;
  return button;
}

bool CJMessageBox::OnKeyDown(int32_t key) {
  if (CJFramedWindow::OnKeyDown(key)) return true;
  // 27 counts as OK, not as a refusal, even when AddButton has added other choices.
  if ((key == 13 || key == 27) && m_pOkButton) {
    m_pOkButton->Press();
    return true;
  }
  return false;
}

void CJMessageBox::OnChildNotify(CJWindow* child, int32_t code) {
  // Code 0 from any child closes the box, so the base's close and transparency cases, which also
  // need code 0, do not run here.
  if (code == 0 && child) {
    CloseLater();
    return;
  }
  CJFramedWindow::OnChildNotify(child, code);
}

// ---- Dialog base -------------------------------------------------------------------------

CJContentHostWindow::CJContentHostWindow(CJWindow* parent) : CJFramedWindow(parent) { SetMovable(false); }

CJContentHostWindow::CJContentHostWindow(CJWindow* parent, const DString& title)
    : CJFramedWindow(parent, title) {
  // A drag that holds no edge therefore goes on to the panel instead of moving the dialog.
  SetMovable(false);
}

bool CJContentHostWindow::OnKeyDown(int32_t key) {
  if (CJFramedWindow::OnKeyDown(key)) return true;
  switch (key) {
    case 6:   // Up
    case 11:  // Left
      FocusPrevious();
      return true;
    case 10:  // Down
    case 12:  // Right
      FocusNext();
      return true;
    case 13:
      // An active, enabled button that is the first child takes the key before the default button;
      // other children are not looked at.
      if (auto* active = dynamic_cast<CJButton*>(m_pFirstChild);
          active && active->IsActive() && active->IsEnabled()) {
        active->Press();
        return true;
      }
      if (m_pDefaultButton && m_pDefaultButton->IsEnabled()) {
        m_pDefaultButton->Press();
        return true;
      }
      return false;
    case 27:
      if (m_pCancelButton && m_pCancelButton->IsEnabled()) {
        m_pCancelButton->Press();
        return true;
      }
      return false;
    default:
      return false;
  }
}

// ---- Picture window ----------------------------------------------------------------------

CJPictureWindow::CJPictureWindow(CJWindow* parent, CFrame* frame, int32_t x, int32_t y)
    : CJContentHostWindow(parent, DString(kPictureWindowName)) {
  SetLineSpacing(2);
  SetPicture(frame, x, y);
}

// The window takes the picture's size; null clears the picture but keeps the present size.
void CJPictureWindow::SetPicture(CFrame* frame, int32_t x, int32_t y) {
  m_pPicture = frame;
  m_X = x;
  m_Y = y;
  if (frame) {
    CFrameInterface* f = frame;
    SetSize(f->GetWidth(), f->GetHeight());
  }
}

// Bypasses the framed and panel drawing, so no frame or title is painted. CJWindow draws last and
// so lies over the picture.
void CJPictureWindow::Draw(COffsetClippedProxyFrame* target) {
  if (m_pPicture) {
    CFrameInterface* source = m_pPicture;
    const int32_t w = source->GetWidth(), h = source->GetHeight();
    target->Blit(source, CRect{0, 0, w, h}, CRect{m_X, m_Y, m_X + w, m_Y + h}, GetNormalBlitType());
  }
  CJWindow::Draw(target);
}

// Goes past the framed window's handling, so a drag neither moves nor resizes this window.
bool CJPictureWindow::OnDrag(CJPoint point, CJPoint moveInfo, uint32_t buttonBits, int32_t& cursor) {
  return CJWindow::OnDrag(point, moveInfo, buttonBits, cursor);
}

// ---- Grip window -------------------------------------------------------------------------

CJGripWindow::CJGripWindow(CJWindow* parent, int32_t orientation)
    : CJFramedWindow(parent), m_Orientation(orientation) {
  const int32_t u = JWindowLineHeight(m_pFont) / 5;
  // The spacings are stored in 8 bits, hence the cap at 127 before the cast. A line height of 16
  // gives 6 and 3.
  m_nSpacingX = int8_t(std::min(2 * u, 127));
  m_nSpacingY = int8_t(std::min(u, 127));
}

int32_t CJGripWindow::GetStripWidth() { return 8 * (JWindowLineHeight(m_pFont) / 5); }

// Orientation 1 puts the strip across the top, below the title; orientation 0 puts it at the left,
// through GetLeftInset.
int32_t CJGripWindow::GetTopInset() {
  return CJFramedWindow::GetTopInset() + (m_Orientation == 1 ? GetStripWidth() : 0);
}

int32_t CJGripWindow::GetLeftInset() { return m_Orientation == 0 ? GetStripWidth() : 0; }

void CJGripWindow::DrawDecorationBack(CFrameInterface* target) { CJFramedWindow::DrawDecorationBack(target); }

void CJGripWindow::Draw(COffsetClippedProxyFrame* target) {
  DrawDecorationBack(target);
  const int32_t u = JWindowLineHeight(m_pFont) / 5;
  const int32_t strip = GetStripWidth();
  const int32_t top = CJFramedWindow::GetTopInset();
  // Two raised grooves along the strip.
  for (int32_t i = 0; i < 2; ++i) {
    // The grooves cover units 2 to 4 and 5 to 7 of the 8 in the strip: with a unit of 3, pixels 6
    // to 12 and 15 to 21 of 24. A line height under 5 makes the unit 0, and the test below then
    // skips the empty rectangles.
    const int32_t at = 2 * u + i * 3 * u;
    const CRect line = m_Orientation == 0 ? CRect{at, top + 2 * u, at + 2 * u, GetHeight() - 2 * u}
                                          : CRect{2 * u, top + at, GetWidth() - 2 * u, top + at + 2 * u};
    if (line.right > line.left && line.bottom > line.top && at + 2 * u <= strip)
      DrawJWindowFrame(m_pFont, target, line, true, 15, 0);
  }
  // Calls CJWindow directly, so the panel's drawing and the front decoration are left out.
  CJWindow::Draw(target);
}
