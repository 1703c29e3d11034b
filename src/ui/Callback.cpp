/*
 * Supplies the bodies of the shared helper windows: one that runs its callback on Destroy, a fade
 * that steps its parent's opacity, and a separator that can stretch to its parent. The fade adds a
 * signed rate times the elapsed time, so one path serves both directions. The separator remembers
 * its requested size, so a 0 keeps stretching through later SetRect calls.
 */
#include "ui/Callback.h"

#include <algorithm>

#include "frame/ProxyFrame.h"

CJCloseCallbackWindow::~CJCloseCallbackWindow() { delete m_pCallback; }

void CJCloseCallbackWindow::Destroy() {
  // Once only: the record is gone before the window is.
  CCallback* callback = m_pCallback;
  // Cleared before Invoke, so a Destroy reached again from the callback finds null and cannot run
  // or delete it twice.
  m_pCallback = nullptr;
  if (callback) callback->Invoke();
  delete callback;
  CJWindow::Destroy();
}

CJFadeWindow::CJFadeWindow(Kind kind, float duration)
    : CJWindow(nullptr), m_Kind(kind), m_Remaining(duration) {
  // A duration of 0.5 gives a rate of 2, a full fade in that time.
  const float rate = duration > 0.0f ? 1.0f / duration : 1e30f;
  m_Rate = kind == Kind::kIn ? rate : -rate;
}

void CJFadeWindow::Update(float dt) {
  if (CJWindow* parent = GetParent()) {
    // Kept unclamped for the zero test: 0.1 less 0.2 gives -0.1, stored as 0 and counted as
    // reached.
    const float unlimited = parent->GetOpacity() + dt * m_Rate;
    parent->SetOpacity(std::clamp(unlimited, 0.0f, 1.0f));
    const bool reachedZero = unlimited <= 0.0f;
    if (m_Kind == Kind::kOut && reachedZero) CloseLater();
    if (m_Kind == Kind::kOutAndClose && reachedZero) parent->CloseLater();
    m_Remaining -= dt;
    if (m_Remaining <= 0.0f) {
      if (m_Kind == Kind::kOutAndClose) parent->CloseLater();
      CloseLater();
    }
  }
  CJWindow::Update(dt);
}

CJSeparator::CJSeparator(CJWindow* parent, int32_t width, int32_t height)
    : CJWindow(parent), m_RequestedWidth(width), m_RequestedHeight(height) {
  if (width && height) {
    SetSize(width, height);
  } else {
    FitToParent();
  }
}

void CJSeparator::FitToParent() {
  int32_t left = m_Rect.left, top = m_Rect.top, width = m_RequestedWidth, height = m_RequestedHeight;
  if (width == 0) {
    width = GetParent() ? GetParent()->GetWidth() - 2 : 2;
    left = 1;
  }
  if (height == 0) {
    height = GetParent() ? GetParent()->GetHeight() - 2 : 2;
    top = 1;
  }
  // Goes to the base directly, because this class's own SetRect would call back here.
  if (!(m_Rect == CRect{left, top, left + width, top + height}))
    CJWindow::SetRect(CRect{left, top, left + width, top + height});
}

void CJSeparator::SetRect(const CRect& rect) {
  CJWindow::SetRect(rect);
  if (m_RequestedWidth == 0 || m_RequestedHeight == 0) FitToParent();
}

void CJSeparator::Draw(COffsetClippedProxyFrame* target) {
  CJWindow::Draw(target);
  if (GetHeight() == 1 || GetWidth() == 1) {
    target->DrawLineThin(0, 0, m_ContentWidth - 1, m_ContentHeight - 1, m_Colors[kColourFocus]);
  } else {
    DrawJWindowFrame(m_pFont, target, CRect{0, 0, m_ContentWidth, m_ContentHeight}, false, 15, 0);
  }
}

void UnionRect(CRect& rect, const CRect& other) {
  if (rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0) {
    rect = other;
    return;
  }
  rect.left = std::min(rect.left, other.left);
  rect.top = std::min(rect.top, other.top);
  rect.right = std::max(rect.right, other.right);
  rect.bottom = std::max(rect.bottom, other.bottom);
}
