// Callback records bound to an owner's member functions, and the small helper windows the
// controls and dialogs share: a child that calls back when its window goes away, fades, and
// separators.
#pragma once

#include "object/Callback.h"
#include "ui/JWindow.h"

template <typename Owner>
class CMemberCallback : public CCallback {
 public:
  using Member = void (Owner::*)();
  using Query = bool (Owner::*)();

  CMemberCallback(Owner* object, Member member, Query enabledQuery = nullptr)
      : m_pObject(object), m_Member(member), m_Query(enabledQuery) {}

  void Invoke() override {
    if (m_pObject && m_Member) (m_pObject->*m_Member)();
  }
  bool IsCommandEnabled() override { return m_Query ? (m_pObject->*m_Query)() : true; }
  bool HasEnabledQuery() override { return m_Query != nullptr; }

 private:
  Owner* m_pObject;  // not owned
  Member m_Member;
  Query m_Query;
};

template <typename Owner>
CCallback* MakeCallback(Owner* object, void (Owner::*member)(), bool (Owner::*query)() = nullptr) {
  return new CMemberCallback<Owner>(object, member, query);
}

// Runs its callback when it is destroyed, by itself or with the window it was added to.
class CJCloseCallbackWindow : public CJWindow {
 public:
  explicit CJCloseCallbackWindow(CCallback* callback) : CJWindow(nullptr), m_pCallback(callback) {}
  ~CJCloseCallbackWindow() override;
  void Destroy() override;

 private:
  CCallback* m_pCallback;
};

// Animate their parent's opacity on every update.
class CJFadeWindow : public CJWindow {
 public:
  void Update(float dt) override;

 protected:
  enum class Kind { kIn, kOut, kOutAndClose };
  CJFadeWindow(Kind kind, float duration);

 private:
  Kind m_Kind;
  float m_Rate;
  float m_Remaining;
};

class CJFadeInWindow : public CJFadeWindow {
 public:
  explicit CJFadeInWindow(float duration) : CJFadeWindow(Kind::kIn, duration) {}
};

class CJFadeOutWindow : public CJFadeWindow {
 public:
  explicit CJFadeOutWindow(float duration) : CJFadeWindow(Kind::kOut, duration) {}
};

class CJFadeOutAndCloseWindow : public CJFadeWindow {
 public:
  explicit CJFadeOutAndCloseWindow(float duration) : CJFadeWindow(Kind::kOutAndClose, duration) {}
};

// A one-pixel line or a sunken groove; a requested size of 0 stretches to the parent less a
// one-pixel margin.
class CJSeparator : public CJWindow {
 public:
  CJSeparator(CJWindow* parent, int32_t width, int32_t height);
  void Draw(COffsetClippedProxyFrame* target) override;
  void SetRect(const CRect& rect) override;
  void FitToParent();

 private:
  int32_t m_RequestedWidth;
  int32_t m_RequestedHeight;
};

// A rectangle of four zeros counts as none and becomes a copy of other.
void UnionRect(CRect& rect, const CRect& other);
inline bool IsPointInSize(CJPoint size, CJPoint point) {
  return point.x >= 0 && point.x < size.x && point.y >= 0 && point.y < size.y;
}
inline CRect SizeToRect(CJPoint size) { return CRect{0, 0, size.x, size.y}; }
inline void SetRectWidth(CRect& rect, int32_t w) { rect.right = rect.left + w; }
inline void SetRectHeight(CRect& rect, int32_t h) { rect.bottom = rect.top + h; }
inline CJPoint PointDifference(CJPoint a, CJPoint b) { return CJPoint{a.x - b.x, a.y - b.y}; }
