/*
 * Draws and drives controls that map a value in a range to pixels and back: a slider, a progress
 * bar and scroll bars with drawn or image parts. The slider works out its thumb from the value
 * each time, but the scroll bar caches part rectangles and a pixels-per-unit factor, so a change
 * of size, range or position must be followed by a new layout. Input ends in SetValue or
 * SetPosition, which store the value and notify the parent unless told to be quiet; a scroll bar
 * then also scrolls its linked window. Drawing adds the window's own scroll offset so that the
 * parts stay in place.
 */
#include "ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "blit/NormalBlitType.h"
#include "frame/BlitX.h"
#include "frame/Frame.h"
#include "frame/ProxyFrame.h"
#include "vector/Font.h"

namespace {

// Right and bottom edges are outside, so two parts that share an edge never both claim a point.
bool Contains(const CRect& r, CJPoint p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Cursor table indices.
enum : int32_t {
  kSetXCursor = 2,
  kCanMoveXCursor = 7,
  kMovingXCursor = 8,
  kCanMoveYCursor = 9,
  kMovingYCursor = 10,
  kPageUpCursor = 16,
  kPageDownCursor = 18,
  kPageLeftCursor = 20,
  kPageRightCursor = 22,
};

// Repeats the texture from the rectangle's top left corner and crops the last column and row: a 64
// pixel texture over a width of 100 gives pieces of 64 and 36. An empty texture must be refused,
// as a step of zero would never end the loops.
void TileBox(CFrameInterface* target, CFrame* texture, const CRect& rect) {
  if (!texture) return;
  CFrameInterface* source = texture;
  const int32_t w = source->GetWidth(), h = source->GetHeight();
  if (w <= 0 || h <= 0) return;
  for (int32_t y = rect.top; y < rect.bottom; y += h)
    for (int32_t x = rect.left; x < rect.right; x += w) {
      const int32_t cw = std::min(w, rect.right - x), ch = std::min(h, rect.bottom - y);
      target->Blit(source, CRect{0, 0, cw, ch}, CRect{x, y, x + cw, y + ch}, GetNormalBlitType());
    }
}

}  // namespace

// ---- Slider ----------------------------------------------------------------------------

CJSlider::CJSlider(CJWindow* parent, int32_t count, int32_t step) : CJWindow(parent, "~CJSlider") {
  m_bFocusable = true;
  m_bAlwaysOutlined = true;
  SetSliderRange(count, step);
  const int32_t unit = JWindowLineHeight(m_pFont) / 5;
  const int32_t width =
      m_pFont ? m_pFont->GetTextWidth(m_Title.IsEmpty() ? "XXXXXXXXXXXX" : m_Title.GetText()) : 0;
  // Two units of padding on each side plus a pixel of border: a line height of 20 gives a unit of
  // 4 and a height of 20 + 16 + 2 = 38.
  SetSize(width + 4 * unit + 2, JWindowLineHeight(m_pFont) + 4 * unit + 2);
}

// Lowering the count can pull the value down to the new last position, and this happens without a
// notification.
void CJSlider::SetSliderRange(int32_t count, int32_t step) {
  m_Count = std::max(count, 1);
  // A step of 0 picks about a twentieth of the count, at least 1: count 101 gives 111 / 20 = 5,
  // count 5 gives 1.
  m_Step = step != 0 ? step : std::max((count + 10) / 20, 1);
  if (m_Value > m_Count - 1) m_Value = m_Count - 1;
}

// Stores the value unclamped; the drag and key handlers limit it to 0..m_Count - 1 first, and
// other callers need to do the same or the thumb leaves the slider. The parent hears only of real
// changes.
void CJSlider::SetValue(int32_t value, bool quiet) {
  const bool changed = value != m_Value;
  m_Value = value;
  if (changed && !quiet) NotifyParent(1);
}

// Scales the value to the thumb's free travel, rounded to nearest by adding half the divisor:
// travel 102, count 5, value 1 gives (102 + 2) / 4 = 26. A count of 1 returns early because the
// divisor would be 0.
int32_t CJSlider::ThumbOffset() {
  if (m_Count <= 1) return 0;
  const int32_t d = GetWidth() - JWindowLineHeight(m_pFont) - 1;
  return (d * m_Value + (m_Count - 1) / 2) / (m_Count - 1);
}

// Takes the slider's whole box in rect and narrows it to the thumb; top and bottom stay as passed,
// so the caller chooses the coordinate system.
void CJSlider::GetThumbRect(CRect& rect) {
  rect.left += ThumbOffset();
  rect.right = rect.left + JWindowLineHeight(m_pFont) + 1;
}

void CJSlider::DrawFocusFrame(CFrameInterface* target, const CColor& colour) {
  const int32_t px = ThumbOffset(), h = JWindowLineHeight(m_pFont);
  // One pixel outside the thumb on each side; the thumb itself is h + 1 wide.
  target->DrawRectOutline(
      CRect{m_Rect.left + px - 1, m_Rect.top - 1, m_Rect.left + px + h + 2, m_Rect.bottom + 1}, colour);
}

bool CJSlider::OnDrag(CJPoint point, CJPoint moveInfo, uint32_t buttonBits, int32_t& cursor) {
  if (!(buttonBits & 1)) return CJWindow::OnDrag(point, moveInfo, buttonBits, cursor);
  cursor = kMovingXCursor;
  const int32_t h = JWindowLineHeight(m_pFont);
  const int32_t d = GetWidth() - h - 1;
  int32_t value = 0;
  // The inverse of ThumbOffset, with the thumb's middle under the mouse: line height 20, travel
  // 102, count 5 and a mouse 60 pixels in give (51 + 4 * 50) / 102 = 2. A slider too narrow for
  // any travel stays at 0, and the clamp covers a mouse dragged beyond the ends.
  if (d > 0) value = (d / 2 + (m_Count - 1) * (point.x - (h + 1) / 2 - m_ScreenRect.left)) / d;
  SetValue(std::clamp(value, 0, m_Count - 1), false);
  return true;
}

// The base window gets the key first. Keys 5 and 14 go to the ends, 11 and 12 move by m_Step and
// stop there; these keys count as handled even when the value can't move further.
bool CJSlider::OnKeyDown(int32_t key) {
  if (CJWindow::OnKeyDown(key)) return true;
  switch (key) {
    case 5:
      SetValue(0, false);
      return true;
    case 11:
      SetValue(std::max(m_Value - m_Step, 0), false);
      return true;
    case 12:
      SetValue(m_Value + m_Step < m_Count ? m_Value + m_Step : m_Count - 1, false);
      return true;
    case 14:
      SetValue(m_Count - 1, false);
      return true;
    default:
      return false;
  }
}

// One step per event whatever the size of delta; 0 counts as a step down.
bool CJSlider::OnMouseWheel(int32_t delta, CJPoint) { return OnKeyDown(delta < 1 ? 11 : 12); }

int32_t CJSlider::GetCursorAt(CJPoint point) {
  CRect thumb{0, 0, GetWidth(), GetHeight()};
  GetThumbRect(thumb);
  // The thumb lies inside the slider's area, so it has to be tested first.
  if (Contains(thumb, point)) return kCanMoveXCursor;
  if (point.x >= 0 && point.y >= 0 && point.x < GetWidth() && point.y < GetHeight()) return kSetXCursor;
  return CJWindow::GetCursorAt(point);
}

void CJSlider::Draw(COffsetClippedProxyFrame* target) {
  {
    // The inner block destroys the fade object before CJWindow::Draw runs, so the fade covers only
    // the groove and thumb.
    CFadedDrawing fade(m_pFont, !IsEnabledInTree() || m_bLooksDisabled);
    const int32_t unit = JWindowLineHeight(m_pFont) / 5;
    const int32_t sx = GetScrollX(), sy = GetScrollY();
    DrawJWindowFrame(m_pFont, target,
                     CRect{sx, 2 * unit + 1 + sy, m_ContentWidth + sx, m_ContentHeight - 1 - 2 * unit + sy},
                     false, 15, 1);
    // A dark line with a light one directly below it makes the groove look engraved.
    target->FillRectBlended(
        CRect{unit + sx, GetHeight() / 2 + sy, GetWidth() - unit + 1 + sx, GetHeight() / 2 + 1 + sy},
        CColor::CColorRGBA(0, 0, 0, 160));
    target->FillRectBlended(
        CRect{unit + sx, GetHeight() / 2 + 1 + sy, GetWidth() - unit + 1 + sx, GetHeight() / 2 + 2 + sy},
        CColor::CColorRGBA(255, 255, 255, 48));
    CRect thumb{sx, sy, GetWidth() + sx, GetHeight() + sy};
    GetThumbRect(thumb);
    if (!m_bTransparent) TileBox(target, GetWindowTexture(), thumb);
    DrawJWindowFrame(m_pFont, target, thumb, true, 15, 1);
  }
  CJWindow::Draw(target);
}

// ---- Progress bar ----------------------------------------------------------------------

CJProgressBar::CJProgressBar(CJWindow* parent, float minimum, float maximum)
    : CJWindow(parent, "~CJProgressBar"), m_Minimum(minimum), m_Maximum(maximum) {
  const int32_t unit = JWindowLineHeight(m_pFont) / 5;
  SetSize((m_pFont ? m_pFont->GetTextWidth("XXXXXXXXXXXX") : 0) + 4 * unit + 2,
          JWindowLineHeight(m_pFont) + 4 * unit + 2);
  SetValue(minimum);
}

// Not limited to 0..1, which Draw takes care of. A descending range works too: from 10 to 0, the
// value 5 gives -5 / -10 = 0.5.
float CJProgressBar::ValueToFraction(float v) const {
  const float span = m_Maximum - m_Minimum;
  return span != 0.0f ? (v - m_Minimum) / span : 0.0f;  // an empty range shows nothing filled
}

void CJProgressBar::SetProgressRange(float minimum, float maximum) {
  m_Minimum = minimum;
  m_Maximum = maximum;
  // Setting the same value again refreshes the fraction and the label, both of which depend on the
  // range.
  SetValue(m_Value);
}

void CJProgressBar::SetLabel(const char* format) {
  m_Label = format ? DString(format) : DString();
  SetValue(m_Value);
}

// The first %g or %d in the label becomes the value and the second the maximum, with %d rounded:
// "%d of %d" at 2.6 of 10 reads "3 of 10". With no label the title is left alone.
void CJProgressBar::SetValue(float value) {
  m_Value = value;
  m_Fraction = ValueToFraction(value);
  if (m_Label.IsEmpty()) return;
  // Works on a copy so that m_Label keeps its placeholders for the next value.
  DString text(m_Label);
  DString g;
  auto replaceFirst = [&](const char* placeholder, const DString& with) {
    const int32_t at = text.FindText(placeholder);
    if (at < 0) return;
    // Both placeholders are two characters long. Since the label is searched and never used as a
    // format string, missing or extra placeholders do no harm.
    text.Delete(uint32_t(at), 2);
    text.Insert(uint32_t(at), with);
  };
  g.Format("%g", double(value));
  replaceFirst("%g", g);
  g.Format("%g", double(m_Maximum));
  replaceFirst("%g", g);
  g.Format("%d", int32_t(std::lround(value)));
  replaceFirst("%d", g);
  g.Format("%d", int32_t(std::lround(m_Maximum)));
  replaceFirst("%d", g);
  SetTitle(text);
}

void CJProgressBar::Draw(COffsetClippedProxyFrame* target) {
  const int32_t unit = JWindowLineHeight(m_pFont) / 5;
  const int32_t sx = GetScrollX(), sy = GetScrollY();
  const int32_t y0 = 2 * unit + 1, y1 = GetHeight() - 1 - 2 * unit;
  const float filled = float(GetWidth() - 2) * m_Fraction;
  // Limits the fill to the space inside the border: width 202 at a fraction of 0.25 fills 50
  // pixels. A fraction that isn't finite counts as 0, because converting it to an integer is
  // undefined.
  const int32_t f = std::min(GetWidth() - 2, std::max(0, std::isfinite(filled) ? int32_t(filled) : 0));
  if (f > 0) target->FillRect(CRect{1 + sx, y0 + 1 + sy, 1 + f + sx, y1 - 1 + sy}, m_Colors[kColourFill]);
  DrawJWindowFrame(m_pFont, target, CRect{sx, y0 + sy, GetWidth() + sx, y1 + sy}, false, 15, 1);
  if (!m_Title.IsEmpty())
    DrawTitle(target, GetWidth() / 2 + sx, (GetHeight() - JWindowLineHeight(m_pFont)) / 2 + sy, 1);
  CJWindow::Draw(target);
}

// ---- Scroll bar ------------------------------------------------------------------------

CJScrollBar::CJScrollBar(CJWindow* parent, int32_t orientation)
    : CJWindow(parent, "~CJScrollBar"), m_Orientation(orientation) {
  if (IsVertical()) {
    CJWindow::SetSize(kScrollBarSize, 415);
  } else {
    CJWindow::SetSize(415, kScrollBarSize);
  }
  // During construction this class's own layout runs, even when an image scroll bar is being
  // built.
  LayoutParts();
}

// Arrows are squares as long as the bar is thick, with the track between them: a vertical bar of
// 15 by 200 has its track from 15 to 185. Measuring the second arrow from the bottom right corner
// suits both orientations.
void CJScrollBar::LayoutParts() {
  const int32_t w = GetWidth(), h = GetHeight();
  const int32_t a = IsVertical() ? w : h;
  m_Track = IsVertical() ? CRect{0, a, w, h - a} : CRect{a, 0, w - a, h};
  m_First = CRect{0, 0, a, a};
  m_Second = CRect{w - a, h - a, w, h};
  LayoutThumb();
}

// Derives the thumb and m_PixelsPerUnit from the track, range and position. It doesn't clamp the
// position, so callers must bring that into range for the thumb to stay on the track.
void CJScrollBar::LayoutThumb() {
  const float range = m_Maximum - m_Minimum;
  m_Thumb = m_Track;
  if (m_bAutoHide) SetVisible(range >= 1.0f, 0);
  const int32_t length = IsVertical() ? m_Track.GetHeight() : m_Track.GetWidth();
  // Written as a negation so that a NaN range also ends here, along with zero and negative ones.
  if (!(range > 0.0f)) {
    // Nothing to scroll: the thumb fills the track.
    m_PixelsPerUnit = 0.0f;
    return;
  }
  // The thumb takes the share of the track that the visible part has of the whole: track 100 and
  // range 300 give 100 * 100 / 400 = 25 pixels. The remaining 75 pixels cover 300 units, so
  // m_PixelsPerUnit is 0.25. At least 9 pixels are kept so the thumb can still be grabbed.
  const double t0 = double(length) * double(length) / (double(range) + double(length));
  const int32_t t = std::max(int32_t(std::min(t0, 1e9)), 9);
  m_PixelsPerUnit = float(length - t) / range;
  const int32_t start = int32_t((m_Position - m_Minimum) * m_PixelsPerUnit);
  if (IsVertical()) {
    m_Thumb.top = m_Track.top + start;
    m_Thumb.bottom = m_Thumb.top + t;
  } else {
    m_Thumb.left = m_Track.left + start;
    m_Thumb.right = m_Thumb.left + t;
  }
}

// Moves the position into the new range without notifying the parent or scrolling the linked
// window. The second layout is needed because the first used the old position.
void CJScrollBar::SetScrollRange(float minimum, float maximum) {
  m_Minimum = minimum;
  m_Maximum = maximum;
  LayoutThumb();
  if (m_Position > m_Maximum) m_Position = m_Maximum;
  if (m_Position < m_Minimum) m_Position = m_Minimum;
  LayoutThumb();
}

void CJScrollBar::SetPosition(float position, bool quiet) {
  if (position == m_Position) return;
  if (position > m_Maximum) position = m_Maximum;
  if (position < m_Minimum) position = m_Minimum;
  m_Position = position;
  LayoutThumb();
  // Quiet skips the linked window as well as the parent.
  if (quiet) return;
  NotifyParent(1);
  if (m_pLinked) {
    if (IsVertical()) {
      // The window scrolls by whole pixels while m_Position keeps its fraction, so slow drags
      // still add up.
      m_pLinked->SetScrollY(int32_t(m_Position));
    } else {
      m_pLinked->SetScrollX(int32_t(m_Position));
    }
  }
}

void CJScrollBar::SetLinkedWindow(CJWindow* window) {
  m_pLinked = window;
  if (window) SyncWithWindow(window);
}

// Takes range and position from the window, the opposite direction to SetPosition. It writes
// m_Position directly, which avoids a notification and scrolling the window in return.
void CJScrollBar::SyncWithWindow(CJWindow* window) {
  if (!window) return;
  if (IsVertical()) {
    const int32_t content = window->GetScrollContentHeight();
    const int32_t height = window->GetHeight();
    // Brings back a window scrolled past its end, for instance after content was removed: content
    // 500, height 200 and scroll 350 become scroll 300.
    if (content && window->GetScrollY() + height > content) window->SetScrollY(content - height);
    if (content > height) {
      SetScrollRange(0.0f, float(content - height));
      m_Position = std::clamp(float(window->GetScrollY()), m_Minimum, m_Maximum);
      LayoutThumb();
      SetSteps(10.0f, float(height));
    } else {
      // Everything fits, so the empty range makes the thumb fill the track, or hides the bar if
      // m_bAutoHide is set.
      SetScrollRange(0.0f, 0.0f);
      m_Position = 0.0f;
      LayoutThumb();
    }
  } else {
    const int32_t width = window->GetWidth();
    SetScrollRange(0.0f, float(window->GetScrollContentWidth() - width));
    m_Position = std::clamp(float(window->GetScrollX()), m_Minimum, m_Maximum);
    LayoutThumb();
    SetSteps(10.0f, float(width));
  }
}

// A bar linked to its own parent ignores the requested place and docks along the edge of the
// parent's client area; other bars keep the rectangle given.
void CJScrollBar::SetRect(const CRect& rect) {
  CJWindow::SetRect(rect);
  LayoutParts();
  CJWindow* parent = GetParent();
  if (!parent || m_pLinked != parent || m_bLayingOut) return;
  // Guards against re-entry, since placing the bar or syncing with the parent may lead back here.
  // It must be cleared on every way out below.
  m_bLayingOut = true;
  // The parent's scroll offset is added so the bar stays at the edge while the content moves.
  CRect docked = IsVertical() ? CRect{parent->GetClientWidth() + parent->GetScrollX(), parent->GetScrollY(),
                                      parent->GetClientWidth() + parent->GetScrollX() + kScrollBarSize,
                                      parent->GetScrollY() + parent->GetClientHeight()}
                              : CRect{parent->GetScrollX(), parent->GetClientHeight() + parent->GetScrollY(),
                                      parent->GetScrollX() + parent->GetClientWidth(),
                                      parent->GetClientHeight() + parent->GetScrollY() + kScrollBarSize};
  if (!(docked == m_Rect)) CJWindow::SetRect(docked);
  LayoutParts();
  SyncWithWindow(parent);
  m_bLayingOut = false;
}

void CJScrollBar::SetSize(int32_t width, int32_t height) {
  CJWindow::SetSize(width, height);
  LayoutParts();
}

// The order matters: the thumb lies within the track, so it is tested first, and what remains of
// the track is then before or after it. Comparing with the thumb's leading edge is therefore
// enough.
int32_t CJScrollBar::PartAt(CJPoint p) {
  if (Contains(m_First, p)) return kFirstArrow;
  if (Contains(m_Second, p)) return kSecondArrow;
  if (Contains(m_Thumb, p)) return kThumb;
  if (!Contains(m_Track, p)) return kNone;
  if (IsVertical()) return p.y > m_Thumb.top ? kPageForward : kPageBack;
  return p.x > m_Thumb.left ? kPageForward : kPageBack;
}

// Other buttons are swallowed. A press on the thumb only records it, and OnMouseMove does the
// moving; arrows and track step once here, and SetPosition keeps the result in range.
bool CJScrollBar::OnMouseDown(int32_t button, CJPoint point) {
  if (button != 0) return true;
  const int32_t part = PartAt(ToContentPoint(point));
  float next = m_Position;
  switch (part) {
    case kFirstArrow:
      next -= m_LineStep;
      break;
    case kSecondArrow:
      next += m_LineStep;
      break;
    case kThumb:
      m_Pressed = kThumb;
      return true;
    case kPageForward:
      next += m_PageStep;
      break;
    case kPageBack:
      next -= m_PageStep;
      break;
    default:
      return true;
  }
  m_Pressed = part;
  SetPosition(next, false);
  StartMouseRepeat(0, 0);
  return true;
}

bool CJScrollBar::OnMouseUp(int32_t button, CJPoint point) {
  // Ends the press wherever the mouse is by now.
  if (button == 0 && m_Pressed != kNone) {
    m_Pressed = kNone;
    return true;
  }
  return CJWindow::OnMouseUp(button, point);
}

bool CJScrollBar::OnMouseMove(CJPoint point, CJPoint moveInfo, int32_t& cursor) {
  if (m_Pressed != kThumb) return false;
  const int32_t d = IsVertical() ? moveInfo.y : moveInfo.x;
  // Turns pixels into units: 5 pixels at 0.25 pixels per unit move by 20. The factor is 0 when
  // there is nothing to scroll, and the test then prevents a division by zero.
  if (m_PixelsPerUnit > 0.0f) SetPosition(m_Position + float(d) / m_PixelsPerUnit, false);
  cursor = IsVertical() ? kMovingYCursor : kMovingXCursor;
  (void)point;
  return true;
}

bool CJScrollBar::OnMouseWheel(int32_t delta, CJPoint) {
  // A positive delta moves towards the start, by twelve line steps per notch: 120 units for a line
  // step of 10.
  SetPosition(m_Position - float(delta) * m_LineStep * 12.0f, false);
  return true;
}

int32_t CJScrollBar::GetCursorAt(CJPoint point) {
  const bool v = IsVertical();
  switch (PartAt(point)) {
    case kThumb:
      return v ? kCanMoveYCursor : kCanMoveXCursor;
    case kFirstArrow:
      // Each arrow's cursor slot comes just before the paging slot of the same direction, such as
      // 15 before 16.
      return v ? 15 : 19;
    case kSecondArrow:
      return v ? 17 : 21;
    case kPageBack:
      return v ? kPageUpCursor : kPageLeftCursor;
    case kPageForward:
      return v ? kPageDownCursor : kPageRightCursor;
    default:
      return CJWindow::GetCursorAt(point);
  }
}

// Trims a rectangle that reaches into the bar from one side, leaving a pixel free: with a vertical
// bar from 100 to 115, a rectangle from 50 to 110 ends at 99. One that spans the bar completely
// stays as it is. Returns whether rect changed.
bool CJScrollBar::ClipRectToBar(CRect& rect, CJPoint origin) {
  CRect bar = m_ScreenRect;
  // Brings the bar's screen rectangle into the coordinates of rect, whose zero point is origin.
  bar.Offset(-origin.x, -origin.y);
  if (bar.left >= rect.right || bar.right <= rect.left || bar.top >= rect.bottom || bar.bottom <= rect.top) {
    return false;
  }
  const CRect before = rect;
  if (IsVertical()) {
    if (rect.left >= bar.left && rect.left < bar.right) {
      // The limit keeps a rectangle lying wholly within the bar from turning inside out; it
      // becomes empty.
      rect.left = std::min(bar.right + 1, rect.right);
    } else if (rect.right > bar.left && rect.right <= bar.right) {
      rect.right = std::max(bar.left - 1, rect.left);
    }
  } else {
    if (rect.top >= bar.top && rect.top < bar.bottom) {
      rect.top = std::min(bar.bottom + 1, rect.bottom);
    } else if (rect.bottom > bar.top && rect.bottom <= bar.bottom) {
      rect.bottom = std::max(bar.top - 1, rect.top);
    }
  }
  return !(rect == before);
}

void CJScrollBar::DrawBox(CFrameInterface* target, const CRect& rect, const DString* glyph, bool raised) {
  if (!m_bTransparent) TileBox(target, GetWindowTexture(), rect);
  DrawJWindowFrame(m_pFont, target, rect, raised, 15, 0);
  if (glyph && m_pFont) {
    // A pressed box shifts its glyph a pixel right and down.
    const int32_t shift = raised ? 0 : 1;
    const int32_t w = m_pFont->GetStringWidth(*glyph);
    m_pFont->DrawText(target, rect.left + (rect.GetWidth() - w) / 2 + shift, rect.top + 2 + shift, *glyph,
                      CFont::kAlignLeft, 0);
  }
}

void CJScrollBar::DrawTrack(CFrameInterface* target, const CRect& rect, const CColor&, const CColor&,
                            bool raised) {
  DrawBox(target, rect, nullptr, raised);
  target->FillRectBlended(rect, CColor::CColorRGBA(0, 0, 0, 128));
  // The darkening also covered the frame drawn by DrawBox, so the frame is drawn again on top.
  DrawJWindowFrame(m_pFont, target, rect, raised, 15, 0);
}

void CJScrollBar::DrawFirstArrow(CFrameInterface* target, const CRect& rect, const DString* glyph,
                                 bool raised) {
  DrawBox(target, rect, glyph, raised);
}

void CJScrollBar::DrawSecondArrow(CFrameInterface* target, const CRect& rect, const DString* glyph,
                                  bool raised) {
  DrawBox(target, rect, glyph, raised);
}

void CJScrollBar::DrawThumb(CFrameInterface* target, const CRect& rect) {
  DrawBox(target, rect, nullptr, true);
}

void CJScrollBar::Draw(COffsetClippedProxyFrame* target) {
  static const DString kUp(u"\u25B2");
  static const DString kDown(u"\u25BC");
  static const DString kLeft(u"\u25C4");
  static const DString kRight(u"\u25BA");
  const int32_t sx = GetScrollX(), sy = GetScrollY();
  auto moved = [&](CRect r) {
    r.Offset(sx, sy);
    return r;
  };
  // The track comes first because the thumb is drawn over it. An arrow is raised unless it is the
  // pressed part.
  DrawTrack(target, moved(m_Track), m_Colors[kColourFocus], m_Colors[kColourHighlight], false);
  DrawFirstArrow(target, moved(m_First), IsVertical() ? &kUp : &kLeft, m_Pressed != kFirstArrow);
  DrawSecondArrow(target, moved(m_Second), IsVertical() ? &kDown : &kRight, m_Pressed != kSecondArrow);
  DrawThumb(target, moved(m_Thumb));
  CJWindow::Draw(target);
}

// ---- Image scroll bar --------------------------------------------------------------------

namespace {
// Draws at the image's own size from the rectangle's corner; the rectangle's right and bottom are
// not used. The image must not be null.
void BlitImage(CFrameInterface* target, CFrame* image, const CRect& rect) {
  CFrameInterface* source = image;
  const int32_t w = source->GetWidth(), h = source->GetHeight();
  target->Blit(source, CRect{0, 0, w, h}, CRect{rect.left, rect.top, rect.left + w, rect.top + h},
               GetNormalBlitType());
}
}  // namespace

CJImageScrollBar::CJImageScrollBar(CJWindow* parent, int32_t orientation)
    : CJScrollBar(parent, orientation) {}

void CJImageScrollBar::SetArrowImages(CFrame* first, CFrame* firstPressed) {
  m_pFirstImage = first;
  m_pFirstPressedImage = firstPressed;
  // The normal image sets the arrow's length, so the parts are laid out again; the pressed image
  // has no say in it.
  LayoutParts();
}

void CJImageScrollBar::SetSecondArrowImages(CFrame* second, CFrame* secondPressed) {
  m_pSecondImage = second;
  m_pSecondPressedImage = secondPressed;
  LayoutParts();
}

void CJImageScrollBar::DrawTrack(CFrameInterface* target, const CRect& rect, const CColor&, const CColor&,
                                 bool) {
  if (m_bOutline) target->DrawRectOutline(rect, m_OutlineColour);
}

void CJImageScrollBar::DrawFirstArrow(CFrameInterface* target, const CRect& rect, const DString* glyph,
                                      bool raised) {
  // Without a pressed image the normal one serves for both states, and without either the drawn
  // arrow of the base class appears.
  CFrame* image = !raised && m_pFirstPressedImage ? m_pFirstPressedImage : m_pFirstImage;
  if (image) {
    BlitImage(target, image, rect);
  } else {
    CJScrollBar::DrawFirstArrow(target, rect, glyph, raised);
  }
}

void CJImageScrollBar::DrawSecondArrow(CFrameInterface* target, const CRect& rect, const DString* glyph,
                                       bool raised) {
  CFrame* image = !raised && m_pSecondPressedImage ? m_pSecondPressedImage : m_pSecondImage;
  if (image) {
    BlitImage(target, image, rect);
  } else {
    CJScrollBar::DrawSecondArrow(target, rect, glyph, raised);
  }
}

void CJImageScrollBar::DrawThumb(CFrameInterface* target, const CRect& rect) {
  CFrameInterface* source = m_pThumbImage;
  if (!source || source->GetWidth() <= 0 || source->GetHeight() <= 0) {
    CJScrollBar::DrawThumb(target, rect);
    return;
  }
  if (rect.GetWidth() <= 0 || rect.GetHeight() <= 0) return;
  // Stretches the image over the thumb, each direction by itself: a 16 by 32 image on a 16 by 48
  // thumb is scaled by 1 and 1.5.
  CBlitXParams stretch(m_pThumbImage, float(rect.left), float(rect.top), 0.0f,
                       float(rect.GetWidth()) / float(source->GetWidth()),
                       float(rect.GetHeight()) / float(source->GetHeight()),
                       CColor::CColorRGBA(255, 255, 255, 255), 0, float(source->GetOffsetX()),
                       float(source->GetOffsetY()), 1);
  stretch.Draw(target);
}

// Each arrow is as long as its image along the bar, or square without one, so the ends may differ:
// images 20 and 12 high on a bar of 200 leave a track from 20 to 188.
void CJImageScrollBar::LayoutParts() {
  const int32_t w = GetWidth(), h = GetHeight();
  const int32_t plain = IsVertical() ? w : h;
  auto length = [&](CFrame* image) {
    if (!image) return plain;
    CFrameInterface* f = image;
    return IsVertical() ? f->GetHeight() : f->GetWidth();
  };
  const int32_t a = length(m_pFirstImage), b = length(m_pSecondImage);
  if (IsVertical()) {
    m_First = CRect{0, 0, w, a};
    m_Second = CRect{0, h - b, w, h};
    m_Track = CRect{0, a, w, h - b};
  } else {
    m_First = CRect{0, 0, a, h};
    m_Second = CRect{w - b, 0, w, h};
    m_Track = CRect{a, 0, w - b, h};
  }
  LayoutThumb();
}
