// Push buttons, switch and toggle buttons, check boxes and static texts.
#pragma once

#include "object/Callback.h"
#include "ui/JWindow.h"

class CJButtonLook;
class CJTextLook;

// Base of the buttons below. It owns its look and its three callback records, which the destructor
// deletes; images and ring neighbours are not owned.
class CJButton : public CJWindow {
 public:
  explicit CJButton(CJWindow* parent);
  CJButton(CJWindow* parent, const DString& title, CJButton* leader);
  CJButton(CJWindow* parent, const char* title, CJButton* leader);
  ~CJButton() override;

  virtual void SizeToTitle();
  virtual void SetTitleAlignment(int32_t alignment) { m_TitleAlignment = alignment; }
  virtual void SetChecked(bool checked);
  virtual bool IsChecked() { return m_Checked != 0; }
  // True if a press came since the last call; for code that polls instead of setting a handler.
  virtual bool WasClicked();
  // Sound plus Fire. Mouse, repeat, keys and hot key all come through here, so a subclass changes
  // what a press does by overriding this one method.
  virtual void Press();
  // The silent part of a press: marks and callback, without the sound.
  virtual void Fire();
  virtual void PlayPressSound();
  virtual void OnHoverStart() {}
  virtual bool LookQuery(int32_t value);
  virtual bool IsImagePixelHit(CJPoint point, CFrame* image);

  void Draw(COffsetClippedProxyFrame* target) override;
  bool OnDoubleClick(int32_t button, CJPoint point, bool& alsoPress) override;
  bool OnMouseDown(int32_t button, CJPoint point) override;
  bool OnMouseUp(int32_t button, CJPoint point) override;
  bool OnMouseRepeat(int32_t button, CJPoint point) override;
  bool OnMouseMove(CJPoint point, CJPoint moveInfo, int32_t& cursor) override;
  bool OnKeyDown(int32_t key) override;
  bool OnHotKey() override;
  void RefreshCommandState() override;
  bool ShowToolTip(CJPoint point) override;
  bool WantsAutoHotKey() override { return true; }

  // Each deletes the record it replaces.
  void SetClickHandler(CCallback* record);
  void SetDoubleClickHandler(CCallback* record);
  void SetRightClickHandler(CCallback* record);
  // The button keeps ownership, and the pointer goes stale once another record is set.
  CCallback* GetClickHandler() const { return m_pClick; }
  bool HasClickHandler() const { return m_pClick != nullptr; }
  void SetRepeatWhileHeld(bool repeat) { m_bRepeatWhileHeld = repeat; }
  void SetToolTipText(const char* text, int32_t kind);
  // hotKeyIndex: the character of the tip to underline, -1 for none; an index given without
  // an underline flag underlines.
  void SetToolTip(const char* text, int32_t hotKeyIndex, int32_t kind, bool underline = false);
  // The images are not owned. With place the button moves to (x, y) plus the images' top left.
  void SetImages(CFrame* normal, CFrame* pressed, CFrame* hover, bool place, int32_t x, int32_t y);
  // Stored without resizing: SetImages does not count this image, so it should fit within the
  // others.
  void SetDisabledImage(CFrame* image) { m_pDisabledImage = image; }
  // Also empties the tool tip.
  void SetShowTitle(bool show);
  bool GetShowTitle() const { return m_bShowTitle; }
  CFrame* GetNormalImage() const { return m_pNormalImage; }
  CFrame* GetPressedImage() const { return m_pPressedImage; }
  CFrame* GetHoverImage() const { return m_pHoverImage; }
  CFrame* GetDisabledImage() const { return m_pDisabledImage; }
  int32_t GetTitleAlignment() const { return m_TitleAlignment; }
  const DString& GetToolTip() const { return m_ToolTip; }
  int32_t GetToolTipHotKeyIndex() const { return m_ToolTipHotKey; }
  bool GetToolTipUnderline() const { return m_bToolTipUnderline; }
  CJButton* GetNextSwitch() const { return m_pNextSwitch; }
  bool IsPressed() const { return m_bPressed; }
  bool IsHovered() const { return m_bHover; }
  // Down means held with the mouse still over it, flashing after a press, or checked. A button
  // held with the mouse dragged off it looks raised again.
  bool IsDown() const { return (m_bPressed && m_bHover) || m_bFlash || m_Checked; }

 protected:
  bool InHitArea(CJPoint screenPoint);
  // A lone button has a null link, so a true answer means at least one other member and lets
  // callers walk the links without a null check.
  bool InRing() const { return m_pNextSwitch && m_pNextSwitch != this; }
  // The checked counterpart of Press and Fire together, used by the switch, toggle and check box
  // classes.
  void FlipAndReport(bool newState);

  // Where the last accepted left press fell, in content coordinates rather than on the screen.
  CJPoint m_PressPoint;
  // Set from an accepted left press until its release, even while the mouse is elsewhere. Together
  // with m_bHover it decides whether the release counts.
  bool m_bPressed = false;
  bool m_bHover = false;
  bool m_bClicked = false;
  bool m_bFlash = false;
  int32_t m_Checked = 0;
  int32_t m_TitleAlignment = 1;
  // Next member of the ring, or null outside a ring. Following it from any member leads back to
  // that member.
  CJButton* m_pNextSwitch = nullptr;
  DString m_ToolTip;
  int32_t m_ToolTipKind = 1;
  // Index of a character in m_ToolTip, not a key code; -1 for none.
  int32_t m_ToolTipHotKey = -1;
  bool m_bToolTipUnderline = false;
  bool m_bRepeatWhileHeld = false;
  CCallback* m_pClick = nullptr;
  CCallback* m_pDoubleClick = nullptr;
  // A right click is consumed just when this is set.
  CCallback* m_pRightClick = nullptr;
  CFrame* m_pNormalImage = nullptr;
  CFrame* m_pPressedImage = nullptr;
  CFrame* m_pHoverImage = nullptr;
  CFrame* m_pDisabledImage = nullptr;
  // Matters for a button with a normal image; without one the title is drawn anyway.
  bool m_bShowTitle = false;
  CJButtonLook* m_pLook = nullptr;

 private:
  friend class CJButtonLook;
  // Called once from each constructor. A second call would leak the look.
  void JoinRing(CJButton* leader);
};

// Flips its checked state on each press; in a ring, a radio button.
class CJSwitchButton : public CJButton {
 public:
  CJSwitchButton(CJWindow* parent, const char* title, CJButton* leader) : CJButton(parent, title, leader) {}
  // Outside a ring it flips; in a ring it can switch on but not off.
  void Press() override;
  void PlayPressSound() override;
  bool OnHotKey() override;
};

// Flips on every press, in a ring or not.
class CJToggleButton : public CJButton {
 public:
  CJToggleButton(CJWindow* parent, const char* title, CJButton* leader) : CJButton(parent, title, leader) {}
  // In a ring a press on the checked member unchecks it, which leaves no member checked.
  void Press() override;
  void PlayPressSound() override;
};

// A button drawn as a box beside its title, optionally tied to a byte. Draw puts the picture
// together from the virtual steps below, so a subclass can replace the box, the cross or the title
// separately. With a leader it works as a radio button.
class CJCheckBox : public CJButton {
 public:
  explicit CJCheckBox(CJWindow* parent);
  CJCheckBox(CJWindow* parent, const char* title, CJButton* leader);
  CJCheckBox(CJWindow* parent, const DString& title, uint8_t* variable, CJButton* leader);

  // This and the hover step fall back on DrawBox, so overriding DrawBox alone changes the box in
  // all its states.
  virtual void DrawBoxPressed(CFrameInterface* target, int32_t x, int32_t y) { DrawBox(target, x, y); }
  virtual void DrawBoxHover(CFrameInterface* target, int32_t x, int32_t y) { DrawBox(target, x, y); }
  virtual void DrawBox(CFrameInterface* target, int32_t x, int32_t y);
  virtual void DrawCross(CFrameInterface* target, int32_t x, int32_t y);
  virtual void DrawCheckTitle(CFrameInterface* target);

  void Draw(COffsetClippedProxyFrame* target) override;
  void SetTitle(const DString& text) override;
  void SizeToTitle() override;
  void Press() override;
  void PlayPressSound() override;

  uint8_t* GetVariable() const { return m_pVariable; }
  int32_t GetBoxSize() const { return m_BoxSize; }
  bool IsBoxOnRight() const { return m_bBoxOnRight; }

 protected:
  // Sets the number without resizing the window; the caller has to set a fitting size afterwards.
  void SetBoxSize(int32_t size) { m_BoxSize = size; }

 private:
  void Layout();
  void SizeToBoxAndTitle();

  bool m_bBoxOnRight = false;
  // Read once during construction and written as 0 or 1 on a press. It is not owned and must
  // outlive the check box. SetChecked does not write it.
  uint8_t* m_pVariable = nullptr;
  // Side of the square box in pixels; also the x at which the title starts.
  int32_t m_BoxSize = 0;
};

// A label that fits its size to its text. The setters with WithoutLayout, and SetAlignment, change
// a value and leave the size as it is, which suits several changes in a row that end with one
// laying out.
class CJStaticText : public CJWindow {
 public:
  explicit CJStaticText(CJWindow* parent);
  CJStaticText(CJWindow* parent, const DString& text);
  CJStaticText(CJWindow* parent, const char* text);
  ~CJStaticText() override;

  // Safe to leave without a layout for unwrapped text, whose measured size does not depend on the
  // alignment.
  virtual void SetAlignment(int32_t alignment) { m_Style[0] = alignment; }
  virtual void SetTitleWithoutLayout(const DString& text) { CJWindow::SetTitle(text); }
  virtual void SetFontWithoutLayout(CFont* font) { CJWindow::SetFont(font); }

  void Draw(COffsetClippedProxyFrame* target) override;
  void SetTitle(const DString& text) override;
  void SetFont(CFont* font) override;
  bool ShowToolTip(CJPoint point) override;
  bool WantsAutoHotKey() override;

  void SetAlignmentAndLayout(int32_t alignment);
  // The wrapped text's other style words: the first line's left and right margins, and the
  // following lines' alignment and margins. Each lays out again.
  void SetStyleWords(int32_t firstLeft, int32_t firstRight);
  void SetStyleWords(int32_t otherAlignment, int32_t otherLeft, int32_t otherRight);
  const int32_t* GetStyleWords() const { return m_Style; }
  void SetWrap(int32_t wrapWidth, int32_t maximumHeight);
  void SetToolTip(const char* text, int32_t kind, bool atTitle);
  bool IsMultiLine() const { return m_bMultiLine; }

 private:
  void Construct();
  void Layout();

  DString m_ToolTip;
  int32_t m_ToolTipKind = 1;
  bool m_bToolTipAtTitle = false;
  // Set by Layout from the line breaks in the title. Wrapped text does not use it, as Draw looks
  // at m_WrapWidth first.
  bool m_bMultiLine = false;
  bool m_bNeedsLayout = true;
  // Full width in pixels including the spacing on both sides; -1 turns wrapping off.
  int32_t m_WrapWidth = -1;
  int32_t m_MaxHeight = -1;
  // Word 0 is the alignment, used for wrapped and unwrapped text alike. Words 1 to 5 matter just
  // for wrapped text.
  int32_t m_Style[6] = {0, 0, 0, 0, 0, 0};
  CJTextLook* m_pLook = nullptr;
};

// A check box whose box, cross and title backgrounds are images; a missing image falls back to
// the check box's own drawing.
class CJImageCheckBox : public CJCheckBox {
 public:
  // The order counts: the values index m_pImages, and SetBoxImage and SizeToImages treat those up
  // to kCross as the images that set the size. A new box image belongs before kCross.
  enum : int32_t {
    kPressedBox = 0,
    kHoverBox,
    kThirdBox,
    kNormalBox,
    kCross,
    kUncheckedTitle,
    kCheckedTitle
  };
  explicit CJImageCheckBox(CJWindow* parent) : CJCheckBox(parent) {}
  CJImageCheckBox(CJWindow* parent, const char* title, CJButton* leader)
      : CJCheckBox(parent, title, leader) {}
  void DrawBoxPressed(CFrameInterface* target, int32_t x, int32_t y) override;
  void DrawBoxHover(CFrameInterface* target, int32_t x, int32_t y) override;
  void DrawBox(CFrameInterface* target, int32_t x, int32_t y) override;
  void DrawCross(CFrameInterface* target, int32_t x, int32_t y) override;
  void DrawCheckTitle(CFrameInterface* target) override;
  virtual void SizeToImages();
  // The first five are followed by SizeToImages.
  void SetBoxImage(int32_t which, CFrame* image);

 private:
  // Not owned, like the images of the other buttons. The length has to match the enum above.
  CFrame* m_pImages[7] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
};

// A button drawn from one image per state: 0 pressed or checked, 1 hover, 2 disabled, 3 normal.
class CJImageButton : public CJButton {
 public:
  explicit CJImageButton(CJWindow* parent) : CJButton(parent) {}
  CJImageButton(CJWindow* parent, const char* title, CJButton* leader) : CJButton(parent, title, leader) {}
  // Called from Draw when the state changes, so an override can react to it. It must still store
  // the state, because Draw picks the image from m_State right after.
  virtual void SetState(int32_t state) { m_State = state; }
  virtual void SizeToImages();
  virtual void DrawStateImage(CFrameInterface* target, CFrame* image, int32_t x, int32_t y);
  void Draw(COffsetClippedProxyFrame* target) override;
  // Empty so that no focus frame is painted over the image.
  void DrawFocusFrame(CFrameInterface*, const CColor&) override {}
  void SetStateImage(int32_t state, CFrame* image);
  int32_t GetState() const { return m_State; }

 private:
  CFrame* m_pStateImages[4] = {nullptr, nullptr, nullptr, nullptr};
  int32_t m_State = 3;
};

// Sends an interface sound to the message handlers.
void SendInterfaceSound(const char* name);
