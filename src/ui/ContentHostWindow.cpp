/*
 * Builds a fixed dialog base that first offers each key to the framed window, then turns the rest
 * into focus moves or button presses.
 */
#include "ui/ContentHostWindow.h"

#include "ui/Button.h"

CJContentHostWindow::CJContentHostWindow(CJWindow* parent, const DString& title)
    : CJFramedWindow(parent, title) {
  SetMovable(false);
}

bool CJContentHostWindow::OnKeyDown(int32_t key) {
  if (CJFramedWindow::OnKeyDown(key)) return true;
  switch (key) {
    case 6:
    case 11:
      FocusPrevious();
      return true;
    case 10:
    case 12:
      FocusNext();
      return true;
    case 13: {
      // Only the first child is tried; unless it is an active, enabled button, Enter falls through
      // to the default button.
      auto* active = dynamic_cast<CJButton*>(m_pFirstChild);
      if (active && active->IsActive() && active->IsEnabled()) {
        active->Press();
        return true;
      }
      if (m_pDefaultButton && m_pDefaultButton->IsEnabled()) {
        m_pDefaultButton->Press();
        return true;
      }
      return false;
    }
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
