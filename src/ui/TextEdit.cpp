/*
 * Implements a one-line text field and a number field that wraps one with up and down buttons. A
 * typed character is tried on a copy of the text, checked against the limits, and then committed:
 * kept and reported, kept silently while a number is still being typed, or undone. The selection
 * lies between anchor and extent in either order, and the caret moves with the extent. The number
 * field leaves its title to the inner edit and turns button, wheel, key and drag input into steps.
 * Both report a change to their parent with code 1.
 */
#include "ui/TextEdit.h"

#include <algorithm>
#include <string>

#include "core/Clipboard.h"
#include "frame/ProxyFrame.h"
#include "platform/Keyboard.h"
#include "port/Clock.h"
#include "ui/Button.h"
#include "vector/Font.h"

namespace {

// One mode for every text field: switching it in one switches it in all.
bool g_bInsertMode = true;

bool KeyDown(uint32_t scanCode) {
  CKeyboard* keyboard = GetKeyboard();
  return keyboard && keyboard->IsKeyDown(scanCode);
}
bool ShiftDown() { return KeyDown(42) || KeyDown(54); }
bool ControlDown() { return KeyDown(29) || KeyDown(285); }

void ErrorSound() { SendInterfaceSound("Player Error.wav"); }

enum : int32_t { kTextCursor = 1, kMovingYCursor = 10 };

}  // namespace

bool CJTextEdit::IsInsertMode() { return g_bInsertMode; }
void CJTextEdit::SetInsertMode(bool insert) { g_bInsertMode = insert; }

CJTextEdit::CJTextEdit(CJWindow* parent) : CJWindow(parent) { Construct(); }

CJTextEdit::CJTextEdit(CJWindow* parent, const DString& title) : CJWindow(parent) {
  // Set before the title, so that an ampersand in the starting text is kept as text; Construct()
  // would be too late.
  m_bParseAmpersand = false;
  CJWindow::SetTitle(title);
  Construct();
}

CJTextEdit::~CJTextEdit() = default;

void CJTextEdit::Construct() {
  m_bFocusable = true;
  m_bAlwaysOutlined = true;
  m_bParseAmpersand = false;
  // A width that is already set is kept. Otherwise there is room for twelve X's, or for the title
  // and four more.
  if (GetWidth() == 0 && m_pFont) {
    SetWidth(m_Title.IsEmpty()
                 ? m_pFont->GetTextWidth("XXXXXXXXXXXX")
                 : m_pFont->GetStringWidth(m_Title) + m_nLineSpacing + 1 + m_pFont->GetTextWidth("XXXX"));
  }
  SetHeight(JWindowLineHeight(m_pFont) + 2 * m_nLineSpacing + 2);
  m_Caret = m_Extent = Length();
  m_Anchor = 0;
}

// Ends outside the text are pulled in: -3 and 99 on a text of five become 0 and 5. The anchor may
// lie after the extent.
void CJTextEdit::SetSelection(int32_t anchor, int32_t extent) {
  m_Anchor = std::clamp(anchor, 0, Length());
  m_Caret = m_Extent = std::clamp(extent, 0, Length());
}

// Mode 0 lets Shift decide, mode 1 drops the selection, and mode 2 extends it from the anchor. The
// index is not checked, so callers have to clamp it.
void CJTextEdit::MoveCaret(int32_t index, int32_t mode) {
  if (mode == 0) {
    if (!ShiftDown()) {
      m_Caret = m_Anchor = m_Extent = index;
      return;
    }
    mode = 2;
  }
  m_Caret = m_Extent = index;
  if (mode == 1) m_Anchor = index;
}

bool CJTextEdit::FitsLimits(const DString& text) {
  // A maximum length of 0 means no limit.
  if (m_MaxLength && int32_t(text.GetLength()) > m_MaxLength) return false;
  if (m_bFitWidth && m_pFont && m_pFont->GetStringWidth(text) > GetWidth() - 2) return false;
  return true;
}

bool CJTextEdit::IsTextAcceptable(const DString& text) {
  // Two zero bounds mean that no range is set, so every text passes; an empty text passes under
  // any range.
  if ((m_Minimum == 0.0f && m_Maximum == 0.0f) || text.IsEmpty()) return true;
  const double value = text.ToFloat();
  if (value < m_Minimum || value > m_Maximum) {
    ErrorSound();
    return false;
  }
  return true;
}

bool CJTextEdit::HasValueRange() const { return m_Minimum != 0.0f || m_Maximum != 0.0f; }

// A number on its way into the range: typed a digit at a time, 150 passes through 1 and 15,
// and an emptied field is about to be filled. Such a text stays, unreported, until it is in
// range or the field is left.
bool CJTextEdit::IsTextPending(const DString& text) const {
  if (!HasValueRange()) return false;
  // An empty field or a lone sign or point is not a number yet, so it is caught before the
  // conversion.
  if (text.IsEmpty() || text == "-" || text == "." || text == "-.") return true;
  const double value = text.ToFloat();
  // With a range of 100 to 200, 15 is pending, but 250 and -5 are not, since further digits cannot
  // bring them in. The last test mirrors this for negative ranges: -15 is pending for -200 to
  // -100.
  if (m_Minimum > 0.0f && value >= 0.0 && value < m_Minimum) return true;
  return m_Maximum < 0.0f && value <= 0.0 && value > m_Maximum;
}

void CJTextEdit::ReportUnlessPending() {
  if (IsTextPending(m_Title)) return;
  // Recorded before the parent is told, because its handler may call back into this field.
  m_Accepted = m_Title;
  NotifyParent(1);
}

// With a range of 100 to 200, typing 0 after 25 makes 250, which is refused, and 25 comes back.
// The restore goes through SetTitle(), so it also selects the whole text.
void CJTextEdit::Commit(const DString& oldText) {
  if (IsTextPending(m_Title)) return;
  if (IsTextAcceptable(m_Title)) {
    m_Accepted = m_Title;
    NotifyParent(1);
  } else {
    SetTitle(oldText);
  }
}

void CJTextEdit::SettlePendingText() {
  if (!IsTextPending(m_Title)) return;
  const bool number = !m_Title.IsEmpty() && m_Title != "-" && m_Title != "." && m_Title != "-.";
  if (!number) {
    // There is no number to move into the range, so the last accepted text returns without a
    // report.
    SetTitle(m_Accepted);
    return;
  }
  ErrorSound();
  // Picks the nearer bound: 15 becomes 100 in a range of 100 to 200, and -15 becomes -100 in -200
  // to -100. SetTitle() tells nobody, hence the report that follows.
  SetTitle(FormatNumber(m_Title.ToFloat() < m_Minimum ? m_Minimum : m_Maximum));
  ReportUnlessPending();
}

DString CJTextEdit::FormatNumber(double value) {
  DString text;
  text.Format("%f", value);
  // "%f" pads six decimals, which a narrow field scrolls to: "00000".
  const char* raw = text.GetText();
  std::string trimmed = raw ? raw : "";
  // Zeros are cut only after a point: 1.500000 becomes 1.5 and 100.000000 becomes 100, while a
  // text without a point keeps its zeros.
  if (trimmed.find('.') != std::string::npos) {
    while (!trimmed.empty() && trimmed.back() == '0') trimmed.pop_back();
    if (!trimmed.empty() && trimmed.back() == '.') trimmed.pop_back();
  }
  // A tiny negative number prints as -0.000000 and is trimmed to -0.
  if (trimmed == "-0") trimmed = "0";
  return DString(trimmed.c_str());
}

// False means the character itself was refused. A field that cannot be edited, or a text that has
// become too long, still counts the key as handled.
bool CJTextEdit::TypeCharacter(int32_t c, const DString& oldText) {
  if (!m_bEditable) return true;
  const bool digit = c == '.' || c == '-' || (c >= '0' && c <= '9');
  if (m_Refused.FindChar(c) >= 0 || (m_bNumbersOnly && !digit)) {
    ErrorSound();
    return false;
  }
  // Edited as a copy, so a text over the limits leaves the title, caret and selection untouched.
  DString text(m_Title);
  int32_t start = m_Caret;
  if (m_Anchor != m_Extent) {
    start = std::min(m_Anchor, m_Extent);
    text.Delete(uint32_t(start), uint32_t(std::abs(m_Extent - m_Anchor)));
    text.InsertChar(uint32_t(start), c);
  } else if (g_bInsertMode || m_Caret >= Length()) {
    // At the end of the text overtype has nothing to replace, so it inserts too.
    text.InsertChar(uint32_t(m_Caret), c);
  } else {
    text.Delete(uint32_t(m_Caret), 1);
    text.InsertChar(uint32_t(m_Caret), c);
  }
  if (!FitsLimits(text)) {
    ErrorSound();
  } else {
    m_Title = text;
    m_Caret = m_Anchor = m_Extent = start + 1;
  }
  Commit(oldText);
  return true;
}

bool CJTextEdit::OnKeyDown(int32_t key) {
  // Taken before any change, as the text Commit() goes back to.
  const DString oldText(m_Title);
  switch (key) {
    case 1:
      m_Anchor = 0;
      m_Caret = m_Extent = Length();
      return true;
    case 5:
      MoveCaret(0, 0);
      return true;
    case 7:
      // Twenty single steps through the same handler, so Shift extends the selection and the start
      // of the text stops the movement.
      for (int i = 0; i < 20; ++i) OnKeyDown(11);
      return true;
    case 8:
      // A selection goes first, wherever the caret is.
      if (m_Anchor == m_Extent) {
        if (m_Caret == 0) return true;
        // Mode 1 drops the selection even with Shift held; DeleteText() then removes the one
        // character now after the caret.
        MoveCaret(m_Caret - 1, 1);
      }
      DeleteText(true);
      Commit(oldText);
      return true;
    case 11:
      MoveCaret(std::max(m_Caret - 1, 0), 0);
      return true;
    case 12:
      MoveCaret(std::min(m_Caret + 1, Length()), 0);
      return true;
    case 14:
      MoveCaret(Length(), 0);
      return true;
    case 15:
      for (int i = 0; i < 20; ++i) OnKeyDown(12);
      return true;
    case 16:
      // Combined with Shift or Control the key does not switch the mode. It is returned as
      // unhandled, except with Shift in a field that cannot be edited.
      if (ShiftDown()) return !m_bEditable;
      if (ControlDown()) return false;
      g_bInsertMode = !g_bInsertMode;
      return true;
    case 17:
      DeleteText(true);
      Commit(oldText);
      return true;
    default:
      break;
  }
  if (key < 32) return false;
  return TypeCharacter(key, oldText);
}

// With doIt false it only answers whether there is something to copy; the cut, paste and delete
// methods follow the same pattern.
bool CJTextEdit::CopyText(bool doIt) {
  if (!m_bClipboardAllowed || m_Anchor == m_Extent) return false;
  if (doIt) {
    const int32_t start = std::min(m_Anchor, m_Extent);
    DString part;
    // Cuts off the end first and then the front: for 2 to 4 in "abcdef" it takes "abcd" and drops
    // two, leaving "cd".
    part.SetLeftOf(m_Title, uint32_t(std::max(m_Anchor, m_Extent)));
    part.Delete(0, uint32_t(start));
    SetClipboardText(part);
  }
  return true;
}

bool CJTextEdit::CutText(bool doIt) {
  if (!m_bClipboardAllowed || !CopyText(doIt)) return false;
  // Follows the copy because deleting collapses the selection.
  if (doIt) DeleteText(true);
  return true;
}

bool CJTextEdit::PasteText(bool doIt) {
  if (!m_bClipboardAllowed || !ClipboardHoldsText()) return false;
  if (doIt) {
    DeleteText(true);
    TypeText(GetClipboardText());
  }
  return true;
}

bool CJTextEdit::DeleteText(bool doIt) {
  if (!doIt) return true;
  if (m_Anchor == m_Extent) {
    if (m_Caret < Length() && m_bEditable) {
      m_Title.Delete(uint32_t(m_Caret), 1);
      m_Anchor = m_Extent = m_Caret;
      ReportUnlessPending();
    }
    return true;
  }
  const int32_t start = std::min(m_Anchor, m_Extent);
  // In a field that cannot be edited the text stays, but the selection still collapses to its
  // start.
  if (m_bEditable) m_Title.Delete(uint32_t(start), uint32_t(std::abs(m_Extent - m_Anchor)));
  m_Caret = m_Anchor = m_Extent = start;
  ReportUnlessPending();
  return true;
}

void CJTextEdit::TypeText(const DString& text) {
  // Sent as key presses, so pasted text meets the same checks as typing: "1a2" in an empty
  // numbers-only field gives "12" and one error sound.
  for (uint32_t i = 0; i < text.GetLength(); ++i) OnKeyDown(text.GetAt(i));
}

int32_t CJTextEdit::CharIndexAtX(int32_t x) {
  if (x < 0 || x >= GetWidth() || !m_pFont) return 0;
  const int32_t xs = x + m_ScrollOffset;
  // Searches from the end for the longest prefix that starts being hit two pixels before its edge.
  // With characters 10 wide, 19 gives index 2 and 15 gives index 1.
  for (int32_t i = Length(); i >= 1; --i) {
    if (m_pFont->GetStringWidth(m_Title, i) - 2 < xs) return i;
  }
  return 0;
}

void CJTextEdit::ScrollToShow(int32_t left, int32_t right, int32_t visibleWidth, int32_t textWidth) {
  const int32_t e = std::max(right, textWidth);
  // After a deletion this pulls the text right again, so that no empty space is left behind its
  // end.
  if (m_ScrollOffset && e - m_ScrollOffset < visibleWidth) m_ScrollOffset = e - visibleWidth;
  if (left < m_ScrollOffset) m_ScrollOffset = left;
  // With 50 visible pixels and a caret at 80 to 81, the offset becomes 81 - 50 + 1 = 32.
  if (right - m_ScrollOffset >= visibleWidth) m_ScrollOffset = right - visibleWidth + 1;
  // Comes last because it overrides the rest: a text that fits starts at the left edge.
  if (textWidth < visibleWidth) m_ScrollOffset = 0;
}

bool CJTextEdit::OnMouseDown(int32_t button, CJPoint point) {
  if (CJWindow::OnMouseDown(button, point)) return true;
  if (button != 0) return false;
  const int32_t index = CharIndexAtX(point.x - m_ScreenRect.left);
  if (KeyDown(42) || KeyDown(54)) {
    // The anchor stays where it was, so a Shift press extends the selection.
    m_Caret = m_Extent = index;
  } else {
    m_Caret = m_Anchor = m_Extent = index;
  }
  return true;
}

bool CJTextEdit::OnDrag(CJPoint point, CJPoint moveInfo, uint32_t buttonBits, int32_t& cursor) {
  if (!(buttonBits & 1)) return CJWindow::OnDrag(point, moveInfo, buttonBits, cursor);
  // Moves the free end only; the anchor is still where the press put it.
  m_Caret = m_Extent = CharIndexAtX(point.x - m_ScreenRect.left);
  return true;
}

int32_t CJTextEdit::GetCursorAt(CJPoint point) {
  return IsEnabledInTree() ? kTextCursor : CJWindow::GetCursorAt(point);
}

void CJTextEdit::SetActive(bool active) {
  if (active) {
    // Everything is selected on entry, so the first character typed replaces the old text.
    m_Anchor = 0;
    m_Caret = m_Extent = Length();
  } else if (m_bActive) {
    // A half-typed number is settled before the base class handles the change, and only if the
    // field was really active.
    SettlePendingText();
  }
  CJWindow::SetActive(active);
}

void CJTextEdit::SetTitle(const DString& text) {
  m_ScrollOffset = 0;
  CJWindow::SetTitle(text);
  // Text set by code counts as accepted, with no range check and no report to the parent.
  m_Accepted = m_Title;
  m_Anchor = 0;
  m_Caret = m_Extent = Length();
}

void CJTextEdit::Draw(COffsetClippedProxyFrame* target) {
  {
    // The inner block ends the fading before the base class draws.
    CFadedDrawing fade(m_pFont, !IsEnabledInTree());
    DrawJWindowFrame(
        m_pFont, target,
        CRect{GetScrollX(), GetScrollY(), m_ContentWidth + GetScrollX(), m_ContentHeight + GetScrollY()},
        false, 15, 1);
    CRect client;
    if (GetVisibleClientRect(1, 1, client) && m_pFont) {
      const int32_t length = Length();
      const int32_t caret = std::clamp(m_Caret, 0, length);
      if (m_bActive && m_bEnabled && m_Anchor != m_Extent) {
        const int32_t lo = std::clamp(std::min(m_Anchor, m_Extent), 0, length);
        const int32_t hi = std::clamp(std::max(m_Anchor, m_Extent), 0, length);
        // Filled before the text is drawn, so that the characters lie on top.
        target->FillRect(
            CRect{client.left + m_pFont->GetStringWidth(m_Title, lo) - m_ScrollOffset, client.top,
                  client.left + m_pFont->GetStringWidth(m_Title, hi) - m_ScrollOffset, client.bottom},
            m_Colors[kColourFill]);
      }
      m_pFont->DrawText(target, client.left - m_ScrollOffset, client.top + m_nLineSpacing, m_Title,
                        CFont::kAlignLeft, 0);
      if (m_bActive) {
        const int32_t textWidth = m_pFont->GetStringWidth(m_Title);
        const int32_t x = m_pFont->GetStringWidth(m_Title, caret);
        ScrollToShow(x, x + 1, client.GetWidth(), textWidth);
        // One bit of the tick count makes the caret blink: shown for 256 ticks, hidden for 256.
        if (port::PortTickCount() & 0x100) {
          if (!g_bInsertMode && caret < length) {
            const int32_t w = m_pFont->GetStringWidth(m_Title, caret + 1) - x;
            // The overtype block is as wide as the character it covers, so it may need more
            // scrolling than the thin caret did.
            ScrollToShow(x, x + w, client.GetWidth(), textWidth);
            target->FillRect(CRect{client.left + x - m_ScrollOffset, client.top,
                                   client.left + x + w - m_ScrollOffset, client.bottom},
                             m_Colors[kColourHighlight]);
          } else {
            target->FillRect(CRect{client.left + x - m_ScrollOffset, client.top,
                                   client.left + x - m_ScrollOffset + 1, client.bottom},
                             m_Colors[kColourHighlight]);
          }
        }
      }
    }
  }
  CJWindow::Draw(target);
}

// ---- Number field ----------------------------------------------------------------------

CJNumberField::CJNumberField(CJWindow* parent) : CJWindow(parent) { Construct("19999"); }

CJNumberField::CJNumberField(CJWindow* parent, const char* title, const char* sample)
    : CJWindow(parent, title) {
  Construct(sample);
}

CJNumberField::~CJNumberField() { delete m_pChange; }

void CJNumberField::Construct(const char* sample) {
  m_nSpacingX = 0;
  m_bFocusable = true;
  m_bAlwaysOutlined = true;
  // From here on the title calls go to the edit, which starts with the window's own title.
  m_pEdit = new CJTextEdit(this, m_Title);
  m_pEdit->SetFocusable(false);
  m_pEdit->SetNumbersOnly(true);
  m_pEdit->SetWidth((m_pFont ? m_pFont->GetTextWidth(sample ? sample : "") : 0) + 4);
  AddChild(m_pEdit, 0, nullptr, kDefaultGap, kDefaultGap, kPlaceGrowNoMargin);
  const int32_t h = std::max(GetHeight(), m_pEdit->GetHeight());
  // A height of 20 gives buttons 15 wide and 11 high; rounding up lets the two cover the full
  // height.
  const int32_t bw = h * 3 / 4, bh = (h + 2) / 2;
  auto makeButton = [&](const char16_t* glyph) {
    auto* button = new CJButton(this, DString(glyph), nullptr);
    button->SetFocusable(false);
    button->SetRepeatWhileHeld(true);
    button->SetSize(bw, bh);
    return button;
  };
  m_pUp = makeButton(u"\u25B2");
  AddChild(m_pUp, 14, nullptr, 0, 0, kPlaceGrowNoMargin | kPlacePixelGaps);
  m_pDown = makeButton(u"\u25BC");
  AddChild(m_pDown, 8, nullptr, 0, kDefaultGap, kPlaceGrowNoMargin | kPlacePixelGaps);
  // Set after both buttons are placed, so that they touch.
  m_pDown->MoveToY(m_pUp->GetRect().bottom);
  BringChildToFront(m_pEdit);
}

// Ignores which child was asked for and raises the edit, which therefore stays in front of the
// buttons.
void CJNumberField::BringChildToFront(CJWindow*) { CJWindow::BringChildToFront(m_pEdit); }

void CJNumberField::SetTitle(const DString& text) {
  // The edit does not exist while the base class is being built, so the window's own title serves
  // until then.
  if (m_pEdit) {
    m_pEdit->SetTitle(text);
  } else {
    CJWindow::SetTitle(text);
  }
}

const char* CJNumberField::GetTitleText() {
  return m_pEdit ? m_pEdit->GetTitleText() : CJWindow::GetTitleText();
}
const DString& CJNumberField::GetTitle() { return m_pEdit ? m_pEdit->GetTitle() : CJWindow::GetTitle(); }

void CJNumberField::SetRange(int32_t minimum, int32_t maximum, int32_t step) {
  m_Minimum = float(minimum);
  m_Maximum = float(maximum);
  m_Step = float(step);
  // The edit needs the same bounds so that typed numbers obey them as steps do.
  m_pEdit->SetValueRange(m_Minimum, m_Maximum);
}

void CJNumberField::SetLimits(float minimum, float maximum, float step) {
  m_Minimum = minimum;
  m_Maximum = maximum;
  m_Step = step;
  m_pEdit->SetValueRange(m_Minimum, m_Maximum);
}

void CJNumberField::SetChangeCallback(CCallback* record) {
  // The field owns its callback; setting the same one again must not delete it.
  if (record != m_pChange) delete m_pChange;
  m_pChange = record;
}

void CJNumberField::SetToolTip(const char* text, int32_t kind) {
  m_ToolTip = text ? DString(text) : DString();
  m_ToolTipKind = kind;
}

void CJNumberField::FireChange() {
  // The callback runs before the parent hears of the change.
  if (m_pChange) m_pChange->Invoke();
  NotifyParent(1);
}

void CJNumberField::Step(float delta) {
  // Starts from the text as shown, so a half-typed number counts too. From 9 with a step of 3 and
  // a top of 10, the result is 12, cut to 10 with the error sound.
  float v = float(m_pEdit->GetTitle().ToFloat()) + delta;
  if (m_Minimum != 0.0f || m_Maximum != 0.0f) {
    if (v < m_Minimum) {
      ErrorSound();
      v = m_Minimum;
    }
    if (v > m_Maximum) {
      ErrorSound();
      v = m_Maximum;
    }
  }
  m_pEdit->SetTitle(CJTextEdit::FormatNumber(v));
  // SetTitle() does not notify, so the change is announced here, even when the bound left the
  // number as it was.
  FireChange();
}

void CJNumberField::OnChildNotify(CJWindow* child, int32_t code) {
  if (child == m_pEdit) {
    if (code == 1) {
      // An edit made by typing is announced just as a step is; other codes pass to the parent
      // unchanged.
      FireChange();
    } else {
      NotifyParent(code);
    }
  } else if (child == m_pUp) {
    Step(m_Step);
  } else if (child == m_pDown) {
    Step(-m_Step);
  }
}

bool CJNumberField::OnKeyDown(int32_t key) {
  // The key counts as handled whatever the button returns.
  if (key == 6) return m_pUp->OnHotKey() || true;
  if (key == 10) return m_pDown->OnHotKey() || true;
  return CJWindow::OnKeyDown(key);
}

bool CJNumberField::OnMouseWheel(int32_t delta, CJPoint) {
  (delta < 1 ? m_pDown : m_pUp)->OnHotKey();
  return true;
}

bool CJNumberField::OnDrag(CJPoint point, CJPoint moveInfo, uint32_t buttonBits, int32_t& cursor) {
  if (CJWindow::OnDrag(point, moveInfo, buttonBits, cursor)) return true;
  if (!(buttonBits & 2)) return false;
  cursor = kMovingYCursor;
  // Moving down lowers the number: 3 pixels down with a step of 5 subtracts 15.
  if (moveInfo.y != 0) Step(-float(moveInfo.y) * m_Step);
  return true;
}

bool CJNumberField::ShowToolTip(CJPoint point) {
  // With no text of its own, the field leaves the tip to the base class.
  if (m_ToolTip.IsEmpty()) return CJWindow::ShowToolTip(point);
  ShowToolTipText(m_ToolTipKind, m_ToolTip, -1, -1);
  return true;
}
