/*
 * Implements the base window: a tree of siblings ordered front to back, with the geometry, focus,
 * hot keys and mouse capture that rest on it. Input enters at a parent and is offered to its
 * children from the front, ending at one that stops input; what no child takes falls to the window
 * itself. In an active window the first child is the active one, so the focus is a path of first
 * children and moves when BringChildToFront rotates the list. SetRect turns parent-relative
 * rectangles into screen and clip rectangles for the whole subtree, and hit testing relies on
 * those. Default font, line spacing, focus visibility and mouse repeat are shared by all windows.
 */
#include "ui/JWindow.h"

#include <algorithm>

#include "core/CharRoutines.h"
#include "core/Message.h"
#include "platform/InputMessages.h"
#include "platform/Keyboard.h"
#include "platform/SystemQueries.h"
#include "ui/ScreenWindow.h"
#include "ui/SkinTheme.h"
#include "vector/Font.h"

namespace {

struct ToolkitState {
  CFont* m_pDefaultFont = nullptr;
  void* m_pImageList = nullptr;
  // 255 means not chosen yet; the first window constructed replaces it.
  int32_t m_LineSpacingDefault = 255;
  bool m_bKeyboardFocusVisible = false;
};

// A local static is built at first use, so windows created during static initialisation find it
// ready.
ToolkitState& Toolkit() {
  static ToolkitState s_State;
  return s_State;
}

// Both conversions cover ASCII letters only; other codes pass unchanged.
int32_t ToUpper(int32_t ch) { return (ch >= 'a' && ch <= 'z') ? ch - 'a' + 'A' : ch; }
int32_t ToLower(int32_t ch) { return (ch >= 'A' && ch <= 'Z') ? ch - 'A' + 'a' : ch; }

// Right and bottom edges lie outside, so a point on the border of two adjoining windows belongs to
// just one of them.
bool Contains(const CRect& r, CJPoint p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// With no keyboard object Shift counts as released, so Tab moves forward.
bool ShiftHeld() {
  CKeyboard* keyboard = GetKeyboard();
  return keyboard && (keyboard->IsKeyDown(42) || keyboard->IsKeyDown(54));
}

void SendSound(const char* name) {
  CPlaySoundMessage message(name);
  SendMessageToHandlers(message);
}

}  // namespace

int32_t JWindowLineHeight(CFont* font) { return font ? font->GetLineHeight() : 0; }

void CJWindow::SetDefaultFont(CFont* font) { Toolkit().m_pDefaultFont = font; }
CFont* CJWindow::GetDefaultFont() { return Toolkit().m_pDefaultFont; }
// The pointer is cast back without a check, so it must have been made from a VirtualArray pointer.
void CJWindow::SetImageList(void* imageList) {
  Toolkit().m_pImageList = imageList;
  LoadWindowTextures(static_cast<VirtualArray*>(imageList));
}
void* CJWindow::GetImageList() { return Toolkit().m_pImageList; }
bool CJWindow::IsKeyboardFocusVisible() { return Toolkit().m_bKeyboardFocusVisible; }
void CJWindow::SetKeyboardFocusVisible(bool visible) { Toolkit().m_bKeyboardFocusVisible = visible; }
const CColor& CJWindow::GetSharedHighlightColour() {
  static const CColor s_Highlight = CColor::CColorRGBA(63, 154, 255, 255);
  return s_Highlight;
}

CJWindow::CJWindow(CJWindow* parent) { Construct(parent); }

CJWindow::CJWindow(CJWindow* parent, const DString& name) {
  Construct(parent);
  SetTitle(name);
}

CJWindow::CJWindow(CJWindow* parent, const char* name) {
  Construct(parent);
  SetTitle(DString(name));
}

// Common part of the constructors. It takes theme and transparency from the parent but does not
// link the window into it; that is AddChild's work.
void CJWindow::Construct(CJWindow* parent) {
  ClearHotKey();
  m_bCloseRequested = false;
  m_pFont = Toolkit().m_pDefaultFont;
  m_pTheme = nullptr;
  if (parent) SetTheme(parent->GetTheme());
  // InitWindow is called through the theme below, so a default theme has to exist before a window
  // without a themed parent is made.
  if (!m_pTheme) SetTheme(GetDefaultTheme());
  m_nSpacingX = m_nSpacingY = int8_t(-1);
  SetBackgroundColourRGB(186, 186, 186);
  SetTextColourRGB(0, 0, 0);
  SetFocusColourRGB(96, 86, 79);
  SetFillColourRGB(101, 91, 85);
  SetOutlineColourRGB(0, 0, 0);
  SetHighlightColour(GetSharedHighlightColour());
  // Runs after the default colours are in place, so what the theme sets here is not overwritten by
  // them.
  m_pTheme->InitWindow(this, parent);
  m_bParseAmpersand = true;
  if (parent) m_bTransparent = parent->m_bTransparent;
  // Spacing counts in fifths of the line height, with the fraction dropped: a height of 17 gives a
  // unit of 3, a spacing of 12 and a first line spacing of 6.
  const int32_t unit = JWindowLineHeight(m_pFont) / 5;
  m_nSpacingX = m_nSpacingY = int8_t(unit * 4);
  if (Toolkit().m_LineSpacingDefault == 255) Toolkit().m_LineSpacingDefault = unit * 2;
  m_nLineSpacing = int8_t(Toolkit().m_LineSpacingDefault);
}

// Settings are saved while the children still exist. Each child's own destructor takes it out of
// the list, which is what ends the loop, and only then does the window leave its parent.
CJWindow::~CJWindow() {
  if (CScreenWindow* screen = GetScreenWindow()) screen->ForgetToolTipOwner(this);
  if (m_pSettingsSection) SaveSettings(m_pSettingsSection, m_bSaveSize);
  while (m_pFirstChild) m_pFirstChild->Destroy();
  if (m_pParent) m_pParent->RemoveChild(this);
  delete m_pScrollState;
  m_pScrollState = nullptr;
}

void CJWindow::Update(float dt) {
  for (CJWindow* child = m_pFirstChild; child;) {
    // Read before the call because a child may delete itself in its Update. It must not delete
    // this next sibling, which would leave the saved pointer dangling.
    CJWindow* next = child->m_pNextSibling;
    child->Update(dt);
    child = next;
  }
  if (m_pScrollState && m_pScrollState->m_bScrollBarsEnabled) UpdateScrollBars();
  // Has to stay last: Close normally deletes the window, so no member may be touched afterwards.
  if (m_bCloseRequested) Close();
}

bool CJWindow::Close() {
  Destroy();
  return true;
}

// Ends in delete this, so the window must come from new. Capture is cancelled first, while the
// derived object is still whole and its OnCaptureLost can run; clearing the repeat keeps the
// shared record from pointing at a dead window.
void CJWindow::Destroy() {
  if (m_nCapturedButtons) CancelCapture();
  if (GetMouseRepeatWindow() == this) ClearMouseRepeat();
  delete this;
}

// Closes from the back and gives up at the first child that refuses. A Close that returns true
// must have removed the child from the list, or this loop does not end.
bool CJWindow::CloseChildren() {
  while (m_pLastChild) {
    if (!m_pLastChild->Close()) return false;
  }
  return true;
}

// Reaches every visible, enabled child up to the first that stops input, without ending at a
// success. The flag is copied before the call, since the child may be gone after it.
bool CJWindow::BroadcastToChildren(intptr_t a, intptr_t b) {
  bool any = false;
  for (CJWindow* child = m_pFirstChild; child;) {
    CJWindow* next = child->m_pNextSibling;
    const bool stops = child->m_bStopsInput;
    if (child->m_bVisible && child->m_bEnabled && child->BroadcastToChildren(a, b)) any = true;
    if (stops) break;
    child = next;
  }
  return any;
}

void CJWindow::SetActive(bool active) {
  m_bActive = active;
  // Only the front child follows, which keeps a single active path down the tree. Losing activity
  // also ends a drag, but unlike CancelCapture it leaves the pointer where it is.
  if (m_pFirstChild) m_pFirstChild->SetActive(active);
  if (!active && m_nCapturedButtons) {
    OnCaptureLost(m_nCapturedButtons);
    m_nCapturedButtons = 0;
  }
}

void CJWindow::OnVisibilityChanged(bool) {}

void CJWindow::OnChildNotify(CJWindow* child, int32_t code) {
  // Code 2 stops at the first parent; other codes climb on with the original child still named as
  // the sender.
  if (code == 2 || !m_pParent) return;
  m_pParent->OnChildNotify(child, code);
}

// Offers the command to visible children from the front until one handles it or one that stops
// input has been asked. The base window does nothing itself, so overrides do the real work.
#define JWINDOW_CLIPBOARD_COMMAND(Name)                                           \
  bool CJWindow::Name() {                                                         \
    for (CJWindow* child = m_pFirstChild; child; child = child->m_pNextSibling) { \
      if (child->m_bVisible && child->Name()) return true;                        \
      if (child->m_bStopsInput) break;                                            \
    }                                                                             \
    return false;                                                                 \
  }
JWINDOW_CLIPBOARD_COMMAND(Cut)
JWINDOW_CLIPBOARD_COMMAND(Copy)
JWINDOW_CLIPBOARD_COMMAND(Paste)
JWINDOW_CLIPBOARD_COMMAND(Delete)
#undef JWINDOW_CLIPBOARD_COMMAND

void CJWindow::SetVisible(bool visible, int32_t focusMode) {
  if (visible == m_bVisible) return;
  m_bVisible = visible;
  OnVisibilityChanged(visible);
  // Mode 1 moves the focus as well: a window shown comes to the front, and one hidden gives way to
  // the sibling behind it. Being last in the list, it has none, and the order stays.
  if (focusMode != 1 || !m_pParent) return;
  if (visible) {
    m_pParent->BringChildToFront(this);
  } else if (m_pNextSibling) {
    m_pParent->BringChildToFront(m_pNextSibling);
  }
}

bool CJWindow::IsShown() { return IsVisible() && (!m_pParent || m_pParent->IsShown()); }

void CJWindow::RefreshCommandState() {
  for (CJWindow* child = m_pFirstChild; child; child = child->m_pNextSibling) child->RefreshCommandState();
}

// The question climbs until an override such as CJFramedWindow answers; failing that, the root's
// own active flag decides.
bool CJWindow::IsFrameActive() { return m_pParent ? m_pParent->IsFrameActive() : m_bActive; }

// ---- Tree ------------------------------------------------------------------------------

void CJWindow::LinkLast(CJWindow* child) {
  // Touches the links only; activation and geometry are left to the caller. The child must not be
  // in another list, because it is not taken out of one here.
  child->m_pParent = this;
  child->m_pNextSibling = nullptr;
  child->m_pPrevSibling = m_pLastChild;
  if (m_pLastChild) {
    m_pLastChild->m_pNextSibling = child;
  } else {
    m_pFirstChild = child;
  }
  m_pLastChild = child;
}

void CJWindow::LinkFirst(CJWindow* child) {
  child->m_pParent = this;
  child->m_pPrevSibling = nullptr;
  child->m_pNextSibling = m_pFirstChild;
  if (m_pFirstChild) {
    m_pFirstChild->m_pPrevSibling = child;
  } else {
    m_pLastChild = child;
  }
  m_pFirstChild = child;
}

void CJWindow::Unlink(CJWindow* child) {
  if (child->m_pPrevSibling) {
    child->m_pPrevSibling->m_pNextSibling = child->m_pNextSibling;
  } else {
    m_pFirstChild = child->m_pNextSibling;
  }
  if (child->m_pNextSibling) {
    child->m_pNextSibling->m_pPrevSibling = child->m_pPrevSibling;
  } else {
    m_pLastChild = child->m_pPrevSibling;
  }
  // Clearing the links lets the window be linked again and keeps its destructor from calling a
  // parent it has left.
  child->m_pParent = child->m_pNextSibling = child->m_pPrevSibling = nullptr;
}

namespace {
// A window's front child should be one that takes the focus.
void MakeFrontFocusable(CJWindow* window) {
  CJWindow* first = window->GetFirstChild();
  if (!first || (first->IsFocusable() && first->IsVisible())) return;
  CJWindow* focusable = first->NextFocusable();
  if (!focusable) return;
  // The flag belongs to the whole toolkit, so its old value is restored once the order is changed.
  const bool wasVisible = CJWindow::IsKeyboardFocusVisible();
  CJWindow::SetKeyboardFocusVisible(true);
  window->BringChildToFront(focusable);
  CJWindow::SetKeyboardFocusVisible(wasVisible);
}
}  // namespace

// Puts the child behind its siblings, so it gets the focus only as the first child of an active
// window. The parent's standing placement flags are added to those passed in.
void CJWindow::AddChild(CJWindow* child, int32_t mode, CJWindow* anchor, int32_t gapX, int32_t gapY,
                        uint32_t flags) {
  if (!child) return;
  flags |= m_nChildPlaceFlags;
  // Done before linking, because BringChildToFront on an inactive window also raises that window
  // within its parent.
  MakeFrontFocusable(child);
  const bool wasEmpty = m_pFirstChild == nullptr;
  LinkLast(child);
  if (mode != 0) {
    child->Place(mode, anchor, gapX, gapY, flags);
  } else {
    // The rectangle stays the same, but its screen and clip forms depend on the parent and must be
    // worked out again.
    child->SetRect(child->m_Rect);
  }
  if (!(flags & kPlaceNoGrow)) GrowToFit(child, (flags & kPlaceGrowNoMargin) ? 0 : kDefaultGap);
  if (wasEmpty && m_bActive) child->SetActive(true);
}

// Unlike AddChild it does not grow the parent, and in an active parent the new child takes the
// focus from the old front one.
void CJWindow::AddChildInFront(CJWindow* child, int32_t mode, CJWindow* anchor, int32_t gapX, int32_t gapY,
                               uint32_t flags) {
  if (!child) return;
  flags |= m_nChildPlaceFlags;
  MakeFrontFocusable(child);
  CJWindow* oldFirst = m_pFirstChild;
  LinkFirst(child);
  if (mode != 0) {
    child->Place(mode, anchor, gapX, gapY, flags);
  } else {
    child->SetRect(child->m_Rect);
  }
  if (m_bActive) {
    if (oldFirst) oldFirst->SetActive(false);
    child->SetActive(true);
  }
}

// Detaches without deleting, so the caller holds the window afterwards. If it was active, the new
// front child takes over.
void CJWindow::RemoveChild(CJWindow* child) {
  if (!child || child->m_pParent != this) return;
  Unlink(child);
  if (child->m_bActive) {
    if (m_pFirstChild) m_pFirstChild->SetActive(true);
    child->SetActive(false);
  }
}

void CJWindow::BringChildToFront(CJWindow* child) {
  if (!child || child->m_pParent != this || child->m_bActive) return;
  // Raises the ancestors first, so the whole path up to the root comes forward. This window may
  // become active on the way, which the later tests of m_bActive rely on.
  if (!m_bActive && m_pParent) m_pParent->BringChildToFront(this);
  if (m_pFirstChild == child) return;
  if (m_bActive && m_pFirstChild) m_pFirstChild->SetActive(false);
  // Rotate: the windows in front of the child move, in their order, behind the last one.
  CJWindow* oldFirst = m_pFirstChild;
  CJWindow* oldLast = m_pLastChild;
  // Not null, as the child is not the first. With A B C D and C chosen, B becomes the last, D is
  // joined to A, and the order is C D A B.
  CJWindow* newLast = child->m_pPrevSibling;
  oldLast->m_pNextSibling = oldFirst;
  oldFirst->m_pPrevSibling = oldLast;
  newLast->m_pNextSibling = nullptr;
  child->m_pPrevSibling = nullptr;
  m_pFirstChild = child;
  m_pLastChild = newLast;
  if (m_bActive) child->SetActive(true);
}

// Removing and adding again also hands on the focus if the child had it. Mode 0 keeps its
// rectangle, and the no-grow flag keeps the parent's size.
void CJWindow::SendChildToBack(CJWindow* child) {
  if (!child || child->m_pParent != this || m_pFirstChild == m_pLastChild) return;
  RemoveChild(child);
  AddChild(child, 0, nullptr, kDefaultGap, kDefaultGap, kPlaceNoGrow);
}

// Walks the siblings in a ring, starting behind this window and ending when it comes back to it.
// Null therefore means that no other visible sibling takes the focus; disabled ones are not
// skipped.
CJWindow* CJWindow::NextFocusable() {
  if (!m_pParent) return nullptr;
  for (CJWindow* w = m_pNextSibling ? m_pNextSibling : m_pParent->m_pFirstChild; w && w != this;
       w = w->m_pNextSibling ? w->m_pNextSibling : m_pParent->m_pFirstChild) {
    if (w->m_bFocusable && w->m_bVisible) return w;
  }
  return nullptr;
}

CJWindow* CJWindow::PreviousFocusable() {
  if (!m_pParent) return nullptr;
  for (CJWindow* w = m_pPrevSibling ? m_pPrevSibling : m_pParent->m_pLastChild; w && w != this;
       w = w->m_pPrevSibling ? w->m_pPrevSibling : m_pParent->m_pLastChild) {
    if (w->m_bFocusable && w->m_bVisible) return w;
  }
  return nullptr;
}

void CJWindow::NotifyParent(int32_t code) {
  if (m_pParent) m_pParent->OnChildNotify(this, code);
}

CJWindow* CJWindow::GetRoot() {
  CJWindow* w = this;
  while (w->m_pParent) w = w->m_pParent;
  return w;
}

// Null while the tree is not attached to a screen window, so callers have to test it.
CJWindow* CJWindow::GetScreenRoot() {
  CJWindow* root = GetRoot();
  return root->IsScreenWindow() ? root : nullptr;
}

// Adds the window beside this one, at the front of the parent's list, and not at the root; a
// window with no parent takes it as its own child.
void CJWindow::AddToTopLevel(CJWindow* window, int32_t mode) {
  (m_pParent ? m_pParent : this)->AddChildInFront(window, mode, nullptr, kDefaultGap, kDefaultGap, 0);
}

void CJWindow::AddModalToTopLevel(CJWindow* window, int32_t mode) {
  if (!window) return;
  // Set before the window is linked. The input loops end at a child with this flag, so siblings
  // behind it get no presses or keys while it is in front.
  window->m_bStopsInput = true;
  AddToTopLevel(window, mode);
}

// Compares with the children's own rectangles, so the point must be in content coordinates. The
// front child wins where several overlap.
CJWindow* CJWindow::ChildAtContentPoint(CJPoint point) {
  for (CJWindow* child = m_pFirstChild; child; child = child->m_pNextSibling) {
    if (child->m_bVisible && Contains(child->m_Rect, point)) return child;
  }
  return nullptr;
}

// Searches direct children only, by the stored title. A title given as "&Open" with ampersand
// parsing on is stored as "Open" and must be looked up that way.
CJWindow* CJWindow::FindChildByTitle(const DString& text) {
  for (CJWindow* child = m_pFirstChild; child; child = child->m_pNextSibling) {
    if (child->m_Title == text) return child;
  }
  return nullptr;
}

CJWindow* CJWindow::FindChildByTitle(const char* text) { return FindChildByTitle(DString(text)); }

// Searches all descendants for exactly the same screen rectangle; mere overlap does not count. The
// excepted window is passed over, but its children are still compared.
bool CJWindow::IsPlaceTaken(const CRect& screenRect, CJWindow* except) {
  for (CJWindow* child = m_pFirstChild; child; child = child->m_pNextSibling) {
    if (child->IsPlaceTaken(screenRect, except)) return true;
    if (child != except && child->m_ScreenRect == screenRect) return true;
  }
  return false;
}

// ---- Geometry --------------------------------------------------------------------------

void CJWindow::SetRect(const CRect& rect) {
  m_Rect = rect;
  // A content size set in the scroll state takes precedence; 0 means the content is as large as
  // the window.
  m_ContentWidth = GetScrollContentWidth() ? GetScrollContentWidth() : rect.GetWidth();
  m_ContentHeight = GetScrollContentHeight() ? GetScrollContentHeight() : rect.GetHeight();
  m_ScreenRect = m_ClipRect = m_Rect;
  if (m_pParent) {
    // Child rectangles are relative to the parent's content. With the parent at screen x 100 and
    // scrolled by 20, a child at 30 lands at 110.
    m_ScreenRect.Offset(m_pParent->m_ScreenRect.left - m_pParent->GetScrollX(),
                        m_pParent->m_ScreenRect.top - m_pParent->GetScrollY());
    const CRect& clip = m_pParent->m_ClipRect;
    CRect c{std::max(m_ScreenRect.left, clip.left), std::max(m_ScreenRect.top, clip.top),
            std::min(m_ScreenRect.right, clip.right), std::min(m_ScreenRect.bottom, clip.bottom)};
    // An empty overlap becomes the zero rectangle, which contains no point, so a window clipped
    // away is not hit.
    m_ClipRect = (c.left < c.right && c.top < c.bottom) ? c : CRect{0, 0, 0, 0};
  }
  m_VisibleRect = m_ClipRect;
  // The same clip expressed in the window's own content coordinates, as drawing uses it. For a
  // window at screen x 110, clipped at 115 and not scrolled, it starts at 5.
  m_VisibleRect.Offset(GetScrollX() - m_ScreenRect.left, GetScrollY() - m_ScreenRect.top);
  if (m_pScrollState && m_pScrollState->m_bScrollBarsEnabled) UpdateScrollBars();
  // Each child keeps its own rectangle, but its screen position and clip follow from the ones just
  // set, so moving a window has to run through the whole subtree.
  for (CJWindow* child = m_pFirstChild; child; child = child->m_pNextSibling) child->SetRect(child->m_Rect);
}

void CJWindow::SetSize(int32_t width, int32_t height) {
  SetRect(CRect{m_Rect.left, m_Rect.top, m_Rect.left + width, m_Rect.top + height});
}

void CJWindow::MoveTo(int32_t x, int32_t y) { SetRectXYWH(x, y, GetWidth(), GetHeight()); }
void CJWindow::MoveToX(int32_t x) { MoveTo(x, m_Rect.top); }
void CJWindow::MoveToY(int32_t y) { MoveTo(m_Rect.left, y); }
void CJWindow::SetWidth(int32_t w) { SetSize(w, GetHeight()); }
void CJWindow::SetHeight(int32_t h) { SetSize(GetWidth(), h); }

// Only widens; a shorter text leaves the width as it is.
void CJWindow::SetWidthToText(const DString& text) {
  if (!m_pFont) return;
  const int32_t width = m_pFont->GetStringWidth(text);
  if (width > GetWidth()) SetWidth(width);
}

// A vertical bar takes away width and a horizontal one height, which is why each method asks for
// the bar of the other direction.
int32_t CJWindow::GetClientWidth() {
  const bool bar = m_pScrollState && m_pScrollState->m_pVerticalBar;
  return GetWidth() - (bar ? kScrollBarSize : 0) - GetLeftInset();
}

int32_t CJWindow::GetClientHeight() {
  const bool bar = m_pScrollState && m_pScrollState->m_pHorizontalBar;
  return GetHeight() - (bar ? kScrollBarSize : 0) - GetTopInset();
}

// Gives the unclipped part of the client area in content coordinates. A width of 200 with a left
// inset of 10, no bar and a margin of 5 spans 15 to 195. On false the caller's rectangle is left
// untouched.
bool CJWindow::GetVisibleClientRect(int32_t marginX, int32_t marginY, CRect& rect) {
  CRect client{m_ScreenRect.left + GetLeftInset() + marginX, m_ScreenRect.top + GetTopInset() + marginY,
               m_ScreenRect.left + GetLeftInset() + GetClientWidth() - marginX,
               m_ScreenRect.top + GetTopInset() + GetClientHeight() - marginY};
  CRect c{std::max(client.left, m_ClipRect.left), std::max(client.top, m_ClipRect.top),
          std::min(client.right, m_ClipRect.right), std::min(client.bottom, m_ClipRect.bottom)};
  if (c.left >= c.right || c.top >= c.bottom) return false;
  c.Offset(GetScrollX() - m_ScreenRect.left, GetScrollY() - m_ScreenRect.top);
  rect = c;
  return true;
}

// For a window at screen x 100 scrolled by 40, screen x 130 is content x 70.
CJPoint CJWindow::ToContentPoint(CJPoint p) const {
  return CJPoint{p.x - m_ScreenRect.left + GetScrollX(), p.y - m_ScreenRect.top + GetScrollY()};
}

CJScrollState* CJWindow::GetScrollState() {
  if (!m_pScrollState) m_pScrollState = new CJScrollState;
  return m_pScrollState;
}

// Deletes the state once every field is back at its default, so a pointer from GetScrollState must
// not be held across this call.
void CJWindow::ReleaseScrollStateIfEmpty() {
  const CJScrollState* s = m_pScrollState;
  if (s && !s->m_ScrollX && !s->m_ScrollY && !s->m_ContentWidth && !s->m_ContentHeight &&
      !s->m_bScrollBarsEnabled && !s->m_pVerticalBar && !s->m_pHorizontalBar) {
    delete m_pScrollState;
    m_pScrollState = nullptr;
  }
}

// ---- State -----------------------------------------------------------------------------

bool CJWindow::IsEnabledInTree() const { return m_bEnabled && (!m_pParent || m_pParent->m_bEnabled); }

void CJWindow::SetTransparent(bool transparent) {
  m_bTransparent = transparent;
  for (CJWindow* child = m_pFirstChild; child; child = child->m_pNextSibling)
    child->SetTransparent(transparent);
}

// The factor counts fifths of the line height: height 15 and factor 2 give 6. The result also
// becomes the default for windows made later.
void CJWindow::SetLineSpacing(int32_t factor) {
  const int32_t spacing = JWindowLineHeight(m_pFont) / 5 * factor;
  m_nLineSpacing = int8_t(spacing);
  Toolkit().m_LineSpacingDefault = spacing;
}

int32_t CJWindow::GetSpacingUnit() { return JWindowLineHeight(m_pFont) / 5; }

// Null keeps the present font. Spacing already worked out from the old font is not changed.
void CJWindow::SetFont(CFont* font) {
  if (font) m_pFont = font;
}

// ---- Titles and hot keys ---------------------------------------------------------------

void CJWindow::SetTitle(const DString& text) {
  DString copy(text);  // the text may be our own title
  m_Title.Empty();
  // Position 255 stands for no marked character; the methods below test for it before choosing
  // one.
  m_nHotKeyPos = 255;
  m_nHotKeyLen = 0;
  m_cHotKey = 0;
  if (copy.IsEmpty()) return;
  m_Title = copy;
  if (!m_bParseAmpersand) return;
  // A single ampersand marks the next character as the hot key: "&Save" becomes "Save" with key S
  // at position 0.
  const int32_t i = m_Title.FindChar('&');
  if (i < 0) return;
  m_nHotKeyPos = uint8_t(i);
  m_Title.Delete(uint32_t(i), 1);
  // A character of code 1 right behind the ampersand is dropped too, so the mark falls on the
  // character after it.
  if (m_Title.GetAt(uint32_t(i)) == 1) m_Title.Delete(uint32_t(i), 1);
  const int32_t j = m_Title.FindChar('&');
  // A second ampersand closes a marked range without setting a key. "Press &F1& now" becomes
  // "Press F1 now" with 2 characters marked from position 6.
  if (j >= 0) {
    m_nHotKeyLen = uint8_t(j - i);
    m_Title.Delete(uint32_t(j), 1);
    m_cHotKey = 0;
    return;
  }
  m_nHotKeyLen = 1;
  m_cHotKey = uint8_t(ToUpper(m_Title.GetAt(uint32_t(i))));
}

void CJWindow::SetTitleFromInteger(int32_t n) {
  DString text;
  text.Format("%d", n);
  SetTitle(text);
}

void CJWindow::SetTitleFromFloat(float x) {
  DString text;
  // This format writes six decimals, so 1.5 gives "1.500000".
  text.Format("%f", double(x));
  SetTitle(text);
}

void CJWindow::SetTitleFromCharacter(int32_t ch) { SetTitle(DString(ch, 1)); }

// Sets the key alone; the marked position in the title does not change.
void CJWindow::SetHotKey(int32_t ch) { m_cHotKey = uint8_t(ToUpper(ch)); }

bool CJWindow::ClearHotKey() {
  m_nHotKeyPos = 255;
  m_nHotKeyLen = 0;
  m_cHotKey = 0;
  return false;
}

void CJWindow::SetHotKeyFromTitle(int32_t ch) {
  // A mark already in the title wins. Otherwise the capital is searched first, so A in "Save As"
  // marks position 5 and not the small letter at 1. If neither is found, the window gets no key.
  if (m_nHotKeyPos != 255) return;
  int32_t at = m_Title.FindChar(ToUpper(ch) & 0xFF);
  if (at < 0) at = m_Title.FindChar(ToLower(ch) & 0xFF);
  if (at < 0) return;
  m_nHotKeyPos = uint8_t(at);
  m_nHotKeyLen = 1;
  m_cHotKey = uint8_t(ToUpper(ch));
}

// Differs from SetHotKeyFromTitle in that the key is set in every case: a key the title does not
// contain is appended to it in brackets.
void CJWindow::SetHotKeyWithLabel(int32_t key) {
  const int32_t k = ToUpper(key);
  int32_t position = m_nHotKeyPos;
  int32_t length = 1;
  if (position == 255) {
    position = m_Title.FindChar(k & 0xFF);
    if (position < 0) position = m_Title.FindChar(ToLower(k) & 0xFF);
    if (position < 0) {
      const char* name = nullptr;
      switch (k) {
        case 5:
          name = "Home";
          break;
        case 7:
          name = "Page Up";
          break;
        case 13:
          name = "Enter";
          break;
        case 14:
          name = "End";
          break;
        case 15:
          name = "Page Down";
          break;
        case 17:
          name = "Delete";
          break;
        case 21:
          name = "F7";
          break;
        case 28:
          name = "F6";
          break;
        default:
          break;
      }
      DString label = name ? DString(name) : DString(k, 1);
      DString extended(m_Title);
      extended.Append(" (");
      // Taken before the label is appended, so it points just behind the bracket. "Close" with key
      // 13 becomes "Close (Enter)", marked from 7 over 5 characters.
      position = int32_t(extended.GetLength());
      extended.Append(label);
      extended.Append(")");
      const bool parse = m_bParseAmpersand;
      m_bParseAmpersand = false;  // the label is taken as it stands
      SetTitle(extended);
      m_bParseAmpersand = parse;
      length = int32_t(label.GetLength());
    }
  }
  // Stored last, because SetTitle above clears all three fields. The position is held to 254 since
  // 255 means none.
  m_cHotKey = uint8_t(k);
  m_nHotKeyPos = uint8_t(std::min(position, 254));
  m_nHotKeyLen = uint8_t(length);
}

// Gives each willing child without a key the first free character of its title, front child first.
// "Open" gets O, and "Options" behind it gets P at position 1. A title with no free character
// leaves the child without one.
void CJWindow::AssignHotKeys() {
  // Looks at all children, so a key set by hand on a later child is respected as well.
  auto taken = [this](int32_t upper) {
    for (CJWindow* w = m_pFirstChild; w; w = w->m_pNextSibling)
      if (w->m_cHotKey == upper) return true;
    return false;
  };
  for (CJWindow* child = m_pFirstChild; child; child = child->m_pNextSibling) {
    if (child->m_cHotKey || !child->WantsAutoHotKey()) continue;
    const DString& title = child->GetTitle();
    // Positions are kept in one byte in which 255 means none, so characters further on are not
    // considered.
    const uint32_t length = std::min<uint32_t>(title.GetLength(), 254);
    for (uint32_t i = 0; i < length; ++i) {
      const int32_t ch = int32_t(title.GetAt(i));
      // A hot key is one byte; the key codes below 33 are the toolkit's special keys.
      if (ch <= 32 || ch > 255) continue;
      const int32_t upper = ToUpper(ch);
      if (taken(upper)) continue;
      child->SetHotKey(upper);
      child->m_nHotKeyPos = uint8_t(i);
      child->m_nHotKeyLen = 1;
      break;
    }
  }
}

// ---- Input -----------------------------------------------------------------------------

bool CJWindow::OnDoubleClick(int32_t button, CJPoint point, bool& alsoPress) {
  for (CJWindow* child = m_pFirstChild; child; child = child->m_pNextSibling) {
    const bool stops = child->m_bStopsInput;
    // The front child, if it stops input, is asked even when the point lies outside it, so a modal
    // window learns of clicks beside it.
    const bool skip = !child->m_bVisible || !child->m_bEnabled ||
                      (!Contains(child->m_ClipRect, point) && (child != m_pFirstChild || !stops));
    if (!skip && child->OnDoubleClick(button, point, alsoPress)) return true;
    if (stops) break;
  }
  return false;
}

bool CJWindow::OnMouseDown(int32_t button, CJPoint point) {
  bool broughtForward = false;
  for (CJWindow* child = m_pFirstChild; child;) {
    // Saved before the rotation below, so the walk ends where the old order ended and does not go
    // round to children already asked.
    CJWindow* next = child->m_pNextSibling;
    const bool stops = child->m_bStopsInput;
    const bool skip = !child->m_bVisible || !child->m_bEnabled ||
                      (!Contains(child->m_ClipRect, point) && (child != m_pFirstChild || !stops));
    if (!skip) {
      // Raises at most one child per press, and only where children can overlap; elsewhere their
      // order does not affect what is seen.
      if (child != m_pFirstChild && !broughtForward && ChildrenOverlap()) {
        broughtForward = true;
        BringChildToFront(child);
      }
      if (child->OnMouseDown(button, point)) return true;
    }
    if (stops) break;
    child = next;
  }
  // CancelCapture puts the pointer back to this place.
  m_DownPoint = point;
  int32_t cursor = -1;
  const bool wasActive = m_bActive;
  // The press is given to OnDrag as a drag without movement, before the capture bit is set; true
  // means the window wants the drag that follows.
  if (!OnDrag(point, CJPoint{}, 1u << button, cursor)) return false;
  // If OnDrag cost the window its active state, as when it opened another window, no capture is
  // taken, because the release would belong elsewhere.
  if (wasActive && !m_bActive) return true;
  m_nCapturedButtons |= uint8_t(1u << button);
  if (cursor >= 0) SetMouseCursor(cursor);
  return true;
}

bool CJWindow::OnMouseUp(int32_t button, CJPoint point) {
  const uint32_t bit = 1u << button;
  if (m_nCapturedButtons & bit) {
    // Cleared before OnDragEnd, so the handler sees the button as released already.
    m_nCapturedButtons &= uint8_t(~bit);
    OnDragEnd(point, bit);
    return true;
  }
  for (CJWindow* child = m_pFirstChild; child; child = child->m_pNextSibling) {
    const bool stops = child->m_bStopsInput;
    // Children are asked without regard to position or visibility, because the one holding the
    // capture may no longer be under the pointer.
    if (child->OnMouseUp(button, point)) return true;
    if (stops) break;
  }
  return false;
}

bool CJWindow::OnMouseMove(CJPoint point, CJPoint moveInfo, int32_t& cursor) {
  // A captured drag comes before the children. The bits can combine: buttons 0 and 1 held together
  // give 3.
  if (m_nCapturedButtons && OnDrag(point, moveInfo, m_nCapturedButtons, cursor)) return true;
  bool hovered = false;
  for (CJWindow* child = m_pFirstChild; child; child = child->m_pNextSibling) {
    const bool stops = child->m_bStopsInput;
    if (child->m_bVisible && (child->m_bEnabled || child->m_bHoverWhenDisabled)) {
      const bool inside = Contains(child->m_ClipRect, point);
      // Children hidden under the hovered one get no move. Those the pointer is outside of still
      // do, so that a captured child can follow its drag.
      const bool covered = hovered && inside && ChildrenOverlap();
      if (inside && !hovered) {
        hovered = true;
        // A child with children of its own is left to show the tip from its own OnMouseMove,
        // unless it asks to own it.
        if (!child->m_pFirstChild || child->m_bOwnToolTip) child->ShowToolTip(point);
        cursor = child->GetCursorAt(
            CJPoint{point.x - child->m_ScreenRect.left, point.y - child->m_ScreenRect.top});
      }
      if (!covered && child->OnMouseMove(point, moveInfo, cursor)) return true;
    }
    if (stops) break;
  }
  if (m_pFirstChild && !hovered && m_bVisible && m_bEnabled && Contains(m_ClipRect, point))
    ShowToolTip(point);
  return false;
}

// Declining here makes OnMouseDown return false, so the press goes on to the windows behind.
bool CJWindow::OnDrag(CJPoint, CJPoint, uint32_t, int32_t&) { return false; }
void CJWindow::OnDragEnd(CJPoint, uint32_t) {}
void CJWindow::OnCaptureLost(uint32_t) {}

bool CJWindow::OnMouseWheel(int32_t delta, CJPoint point) {
  for (CJWindow* child = m_pFirstChild; child; child = child->m_pNextSibling) {
    const bool stops = child->m_bStopsInput;
    // The active child gets the wheel even when the pointer is elsewhere. Children come before
    // this window's own bars, so an inner list scrolls before the outer one.
    if (child->m_bVisible && child->m_bEnabled && (Contains(child->m_ClipRect, point) || child->m_bActive) &&
        child->OnMouseWheel(delta, point)) {
      return true;
    }
    if (stops) break;
  }
  if (m_pScrollState && m_pScrollState->m_bScrollBarsEnabled) {
    if (m_pScrollState->m_pVerticalBar && m_pScrollState->m_pVerticalBar->OnMouseWheel(delta, point))
      return true;
    if (m_pScrollState->m_pHorizontalBar && m_pScrollState->m_pHorizontalBar->OnMouseWheel(delta, point)) {
      return true;
    }
  }
  return false;
}

bool CJWindow::OnKeyDown(int32_t key) {
  for (CJWindow* child = m_pFirstChild; child; child = child->m_pNextSibling) {
    const bool stops = child->m_bStopsInput;
    // Keys go down the active path first, so the innermost window has first say and its parents
    // see only what it leaves.
    if (child->m_bActive && child->m_bVisible && child->m_bEnabled && child->OnKeyDown(key)) return true;
    if (stops) break;
  }
  if (m_bActive && key == 9) {
    // With one child or none there is nowhere to move, so Tab is left to the window above.
    if (m_pFirstChild == m_pLastChild) return false;
    if (!ShiftHeld()) {
      FocusNext();
      return true;
    }
    SetKeyboardFocusVisible(true);
    CJWindow* previous = m_pFirstChild->PreviousFocusable();
    if (!previous) return false;
    BringChildToFront(previous);
    return true;
  }
  // Escape during a drag abandons it; without a capture the key is passed on.
  if (key == 27 && m_nCapturedButtons) {
    CancelCapture();
    return true;
  }
  return false;
}

void CJWindow::FocusNext() {
  if (!m_pFirstChild) return;
  SetKeyboardFocusVisible(true);
  CJWindow* next = m_pFirstChild->NextFocusable();
  if (next) BringChildToFront(next);
}

void CJWindow::FocusPrevious() {
  if (!m_pFirstChild) return;
  SetKeyboardFocusVisible(true);
  CJWindow* previous = m_pFirstChild->PreviousFocusable();
  if (previous) BringChildToFront(previous);
}

bool CJWindow::OnCharacter(int32_t key) {
  if (!m_pFirstChild) return false;
  const int32_t upper = ToUpper(key);
  CJWindow* target = nullptr;
  bool matched = false;
  for (CJWindow* child = m_pFirstChild; child; child = child->m_pNextSibling) {
    // The child's own subtree sees the character before its hot key is compared, so a text field
    // can take a letter that is also a key.
    if (child->OnCharacter(key)) return true;
    CJWindow* candidate = child;
    if (child->m_cHotKey && child->m_cHotKey == upper) {
      if (!child->m_bFocusable && !child->m_bHandlesOwnHotKey) {
        // A label that takes no focus passes its key to the next focusable sibling, such as the
        // field it describes.
        if (CJWindow* behind = child->NextFocusable()) candidate = behind;
      }
      matched = true;
      if (candidate->m_bEnabled) {
        target = candidate;
        break;
      }
      child = candidate;
    }
    if (child->m_bStopsInput) break;
  }
  if (target) {
    // A window that is not shown keeps its order, but the hot key still works.
    if (IsShown()) BringChildToFront(target);
    target->OnHotKey();
    return true;
  }
  // The key belongs to a disabled child: it is used up with an error sound, so no other window
  // reacts to it.
  if (matched) {
    SendSound("Player Error.wav");
    return true;
  }
  return false;
}

// Moves the pointer back to where the press began. The bits are cleared before OnCaptureLost,
// which gets them as an argument instead.
void CJWindow::CancelCapture() {
  SetCursorPosClient(m_DownPoint.x, m_DownPoint.y);
  const uint32_t bits = m_nCapturedButtons;
  m_nCapturedButtons = 0;
  OnCaptureLost(bits);
}

namespace {
// A single record for the whole toolkit, as only one window can repeat at a time. The window is
// not owned; Destroy clears the record when that window goes.
struct MouseRepeat {
  CJWindow* m_pWindow = nullptr;
  int32_t m_Delay = 0;
  int32_t m_Interval = 0;
  bool m_bFired = false;
};
MouseRepeat& Repeat() {
  static MouseRepeat s_Repeat;
  return s_Repeat;
}
}  // namespace

// Replaces a repeat already running, whichever window it belonged to, and resets the fired flag.
void CJWindow::StartMouseRepeat(int32_t initialDelayMs, int32_t intervalMs) {
  Repeat() = MouseRepeat{this, initialDelayMs, intervalMs, false};
}
bool CJWindow::IsMouseRepeating() { return Repeat().m_bFired; }
CJWindow* CJWindow::GetMouseRepeatWindow() { return Repeat().m_pWindow; }
void CJWindow::GetMouseRepeatTimes(int32_t& delayMs, int32_t& intervalMs) {
  delayMs = Repeat().m_Delay;
  intervalMs = Repeat().m_Interval;
}
void CJWindow::NoteMouseRepeatFired() { Repeat().m_bFired = true; }
void CJWindow::ClearMouseRepeat() { Repeat() = MouseRepeat{}; }

void CJWindow::ShowToolTipText(int32_t, const DString& text, int32_t x, int32_t y) {
  // Passes -1 as the start, where the highlighted form gives a real position. Without a screen
  // root no tip appears.
  if (CJWindow* screen = GetScreenRoot()) screen->ShowStyledToolTip(this, -1, text, x, y, 1);
}
void CJWindow::ShowToolTipTextHighlighted(const DString& text, int32_t x, int32_t y, int32_t start,
                                          int32_t length) {
  if (CJWindow* screen = GetScreenRoot()) screen->ShowStyledToolTip(this, start, text, x, y, length);
}
void CJWindow::ShowRootToolTip(int32_t, const DString&, int32_t, int32_t) {}
// Fallback for roots without styled tips: owner and highlight are dropped and the plain text goes
// to ShowRootToolTip.
void CJWindow::ShowStyledToolTip(CJWindow*, int32_t, const DString& text, int32_t x, int32_t y, int32_t) {
  ShowRootToolTip(1, text, x, y);
}

void CJWindow::SetMouseCursor(int32_t cursor) {
  // The request climbs from parent to parent until an override applies it; a plain root lets it
  // drop.
  if (m_pParent) m_pParent->SetMouseCursor(cursor);
}

int32_t CJWindow::GetCursorAt(CJPoint) { return 0; }

// The base window has no tip of its own and asks its parent; false means that nobody up to the
// root showed one.
bool CJWindow::ShowToolTip(CJPoint point) { return m_pParent ? m_pParent->ShowToolTip(point) : false; }
