// Sliders, progress bars and scroll bars.
#pragma once

#include "ui/JWindow.h"

// Declares controls that show or set a value along a line: an integer slider, a progress bar, a
// scroll bar and a scroll bar drawn from images. The slider keeps an integer value beside its
// count and step, while the progress bar keeps a float beside its range and a stored fraction. The
// scroll bar keeps a float position together with the rectangles of its parts. Its parts are drawn
// and laid out by virtual methods, so the image variant replaces pictures and layout but inherits
// the range, the position and the mouse handling.
class CJSlider : public CJWindow {
 public:
  // step 0: (count + 10) / 20, at least 1.
  CJSlider(CJWindow* parent, int32_t count, int32_t step);

  virtual void SetValue(int32_t value, bool quiet);
  virtual int32_t GetValue() { return m_Value; }

  void Draw(COffsetClippedProxyFrame* target) override;
  bool LooksDisabled() override { return m_bLooksDisabled; }
  void DrawFocusFrame(CFrameInterface* target, const CColor& colour) override;
  bool OnDrag(CJPoint point, CJPoint moveInfo, uint32_t buttonBits, int32_t& cursor) override;
  bool OnMouseWheel(int32_t delta, CJPoint point) override;
  bool OnKeyDown(int32_t key) override;
  int32_t GetCursorAt(CJPoint point) override;

  // Takes a count of positions, not a top value: a slider from 0 to 3333 is given 3334.
  void SetSliderRange(int32_t count, int32_t step);
  void GetThumbRect(CRect& rect);
  int32_t GetCount() const { return m_Count; }
  int32_t GetStep() const { return m_Step; }
  // LooksDisabled() returns this flag alone and does not ask whether the window is enabled, so
  // whoever wants the look has to set it.
  bool m_bLooksDisabled = false;

 private:
  int32_t ThumbOffset();
  int32_t m_Value = 0;
  int32_t m_Count = 1;
  int32_t m_Step = 1;
};

class CJProgressBar : public CJWindow {
 public:
  CJProgressBar(CJWindow* parent, float maximum) : CJProgressBar(parent, 0.0f, maximum) {}
  CJProgressBar(CJWindow* parent, float minimum, float maximum);

  virtual void SetValue(float value);
  // The cast drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
  virtual int32_t GetValueAsInteger() { return int32_t(m_Value); }
  virtual float GetValue() { return m_Value; }
  void Draw(COffsetClippedProxyFrame* target) override;
  // Lets code that holds a plain CJWindow feed the bar a number; the number becomes the value, not
  // a caption.
  void SetTitleFromInteger(int32_t n) override { SetValue(float(n)); }

  void SetProgressRange(float minimum, float maximum);
  // Also puts the minimum back to 0, so a bar that starts elsewhere needs SetProgressRange().
  void SetMaximum(float maximum) { SetProgressRange(0.0f, maximum); }
  void SetLabel(const char* format);
  float ValueToFraction(float v) const;
  float GetFraction() const { return m_Fraction; }

 private:
  DString m_Label;
  float m_Value = 0.0f;
  // GetFraction() returns this stored number without calculating, so a change of value or range
  // has to bring it up to date.
  float m_Fraction = 0.0f;
  float m_Minimum = 0.0f;
  float m_Maximum = 1.0f;
};

class CJScrollBar : public CJWindow {
 public:
  // Unscoped and based on int32_t, so a part can be held in m_Pressed, which starts as kNone.
  enum : int32_t {
    kNone = 0,
    kThumb = 1,
    kFirstArrow = 2,
    kSecondArrow = 3,
    kPageBack = 4,
    kPageForward = 5
  };

  // orientation 1: vertical.
  CJScrollBar(CJWindow* parent, int32_t orientation);

  virtual void DrawTrack(CFrameInterface* target, const CRect& rect, const CColor& a, const CColor& b,
                         bool raised);
  virtual void DrawFirstArrow(CFrameInterface* target, const CRect& rect, const DString* glyph, bool raised);
  virtual void DrawSecondArrow(CFrameInterface* target, const CRect& rect, const DString* glyph, bool raised);
  virtual void DrawThumb(CFrameInterface* target, const CRect& rect);
  virtual void LayoutParts();
  virtual void LayoutThumb();

  void Draw(COffsetClippedProxyFrame* target) override;
  bool OnMouseDown(int32_t button, CJPoint point) override;
  bool OnMouseUp(int32_t button, CJPoint point) override;
  bool OnMouseMove(CJPoint point, CJPoint moveInfo, int32_t& cursor) override;
  bool OnMouseWheel(int32_t delta, CJPoint point) override;
  void SetRect(const CRect& rect) override;
  void SetSize(int32_t width, int32_t height) override;
  int32_t GetCursorAt(CJPoint point) override;

  void SetScrollRange(float minimum, float maximum);
  void SetPosition(float position, bool quiet);
  float GetPosition() const { return m_Position; }
  // Stores the two amounts and nothing else; the position and the layout stay as they are.
  void SetSteps(float line, float page) {
    m_LineStep = line;
    m_PageStep = page;
  }
  void SetLinkedWindow(CJWindow* window);
  void SyncWithWindow(CJWindow* window);
  int32_t PartAt(CJPoint contentPoint);
  bool ClipRectToBar(CRect& rect, CJPoint origin);
  void SetAutoHide(bool autoHide) { m_bAutoHide = autoHide; }
  // Any orientation other than 1 counts as horizontal.
  bool IsVertical() const { return m_Orientation == 1; }
  // A reference to the live member: a later layout changes what it shows, so copy it to compare
  // before and after.
  const CRect& GetTrackRect() const { return m_Track; }
  const CRect& GetThumbRect() const { return m_Thumb; }
  float GetPixelsPerUnit() const { return m_PixelsPerUnit; }

 protected:
  void DrawBox(CFrameInterface* target, const CRect& rect, const DString* glyph, bool raised);

  CRect m_Track{0, 0, 0, 0};
  CRect m_First{0, 0, 0, 0};
  CRect m_Second{0, 0, 0, 0};
  CRect m_Thumb{0, 0, 0, 0};
  // Has no default, so the constructor must set it before anything asks IsVertical().
  int32_t m_Orientation;
  float m_Minimum = 0.0f;
  float m_Maximum = 1000.0f;
  float m_Position = 0.0f;
  float m_LineStep = 1.0f;
  float m_PageStep = 10.0f;
  // Starts at zero, so code that divides by it has to check it first.
  float m_PixelsPerUnit = 0.0f;
  int32_t m_Pressed = kNone;
  CJWindow* m_pLinked = nullptr;  // not owned
  bool m_bAutoHide = false;
  bool m_bLayingOut = false;
};

// A scroll bar drawn from images; a part without its image draws as the plain bar's.
class CJImageScrollBar : public CJScrollBar {
 public:
  CJImageScrollBar(CJWindow* parent, int32_t orientation);

  void DrawTrack(CFrameInterface* target, const CRect& rect, const CColor& a, const CColor& b,
                 bool raised) override;
  void DrawFirstArrow(CFrameInterface* target, const CRect& rect, const DString* glyph, bool raised) override;
  void DrawSecondArrow(CFrameInterface* target, const CRect& rect, const DString* glyph,
                       bool raised) override;
  void DrawThumb(CFrameInterface* target, const CRect& rect) override;
  void LayoutParts() override;
  // Adds nothing to the base: the thumb is placed by the plain bar's rules, whatever its image.
  void LayoutThumb() override { CJScrollBar::LayoutThumb(); }

  // Giving a colour is also what turns the outline on.
  void SetOutline(const CColor& colour) {
    m_bOutline = 1;
    m_OutlineColour = colour;
  }
  void SetArrowImages(CFrame* first, CFrame* firstPressed);
  void SetSecondArrowImages(CFrame* second, CFrame* secondPressed);
  // Null brings back the plain thumb. The frame must stay alive for as long as the bar may draw
  // it.
  void SetThumbImage(CFrame* image) { m_pThumbImage = image; }

 private:
  // Images are not owned.
  CFrame* m_pFirstImage = nullptr;
  CFrame* m_pSecondImage = nullptr;
  CFrame* m_pFirstPressedImage = nullptr;
  CFrame* m_pSecondPressedImage = nullptr;
  CFrame* m_pThumbImage = nullptr;
  uint8_t m_bOutline = 0;
  CColor m_OutlineColour;
};
