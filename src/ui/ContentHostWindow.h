// The dialog base of the framed windows: a default button that Enter presses when the active
// child does not react, and a cancel button that Escape presses. Not movable.
#pragma once

#include "ui/FramedWindow.h"

class CJButton;

class CJContentHostWindow : public CJFramedWindow {
 public:
  CJContentHostWindow(CJWindow* parent, const DString& title);

  bool OnKeyDown(int32_t key) override;

  void SetDefaultButton(CJButton* button) { m_pDefaultButton = button; }
  void SetCancelButton(CJButton* button) { m_pCancelButton = button; }
  CJButton* GetDefaultButton() const { return m_pDefaultButton; }
  CJButton* GetCancelButton() const { return m_pCancelButton; }

 private:
  CJButton* m_pDefaultButton = nullptr;  // a child, not owned
  CJButton* m_pCancelButton = nullptr;   // a child, not owned
};
