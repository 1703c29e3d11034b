// Framed windows: a title bar drawn by the theme's frame look, a close button, edge resizing
// with a minimum size, and the modal message box built on them. Presses that fall inside a
// framed window and no child takes are consumed, so the windows behind never see them.
#pragma once

#include "object/Callback.h"
#include "ui/Menu.h"

class CFrame;
class CJButton;
class CJFramedWindow;
class CJSwitchButton;
class VirtualArray;

// The look of one framed window, made by its theme and deleted with it.
class CJFrameDecoration {
 public:
  explicit CJFrameDecoration(CJFramedWindow* window) : m_pWindow(window) {}
  virtual ~CJFrameDecoration() = default;
  CJFrameDecoration(const CJFrameDecoration&) = delete;
  CJFrameDecoration& operator=(const CJFrameDecoration&) = delete;

  virtual bool Query() { return false; }
  virtual void DrawBack(CFrameInterface* target) { (void)target; }
  virtual void DrawFront(CFrameInterface* target) { (void)target; }
  virtual CFont* GetTitleFont();
  virtual int32_t GetTitleHeight() { return 0; }

 protected:
  CJFramedWindow* m_pWindow;  // not owned
};

// Background, bevel and title bar of the shared textures; no background with the
// transparent-background switch on.
class CJClassicFrameDecoration : public CJFrameDecoration {
 public:
  using CJFrameDecoration::CJFrameDecoration;
  void DrawBack(CFrameInterface* target) override;
  int32_t GetTitleHeight() override;
};

class CJFramedWindow : public CJPanelWindow {
 public:
  explicit CJFramedWindow(CJWindow* parent);
  CJFramedWindow(CJWindow* parent, const DString& title);
  ~CJFramedWindow() override;

  virtual void DrawDecorationBack(CFrameInterface* target);
  virtual void DrawDecorationFront(CFrameInterface* target);
  virtual CFont* GetTitleFont();

  void Draw(COffsetClippedProxyFrame* target) override;
  bool OnMouseDown(int32_t button, CJPoint point) override;
  bool OnMouseUp(int32_t button, CJPoint point) override;
  bool OnDrag(CJPoint point, CJPoint moveInfo, uint32_t buttonBits, int32_t& cursor) override;
  void OnDragEnd(CJPoint point, uint32_t buttonBit) override;
  bool OnMouseMove(CJPoint point, CJPoint moveInfo, int32_t& cursor) override;
  void OnChildNotify(CJWindow* child, int32_t code) override;
  void SetRect(const CRect& rect) override;
  int32_t GetTopInset() override;
  int32_t GetCursorAt(CJPoint point) override;
  bool IsFrameActive() override { return m_bActive; }

  void AddCloseButton();
  // The "T" switch that flips the transparent background of the window and its children.
  void AddTransparencyButton();
  CJSwitchButton* GetTransparencyButton() const { return m_pTransparencyButton; }
  // The corner grip; the window becomes resizable and keeps its minimum size.
  void AddResizeControl();
  CJWindow* GetResizeControl() const { return m_pResizeControl; }
  void SetResizable(bool resizable) { m_bResizable = resizable; }
  bool IsResizable() const { return m_bResizable; }
  void SetMovable(bool movable) { m_bMovable = movable; }
  void SetMinWidth(int32_t w) { m_MinWidth = w; }
  void SetMinHeight(int32_t h) { m_MinHeight = h; }
  int32_t GetMinWidth() const { return m_MinWidth; }
  int32_t GetMinHeight() const { return m_MinHeight; }
  CJButton* GetCloseButton() const { return m_pCloseButton; }
  // Edge bits of a point in window coordinates: 1 left, 2 top, 4 right, 8 bottom.
  uint32_t HitTestEdges(CJPoint point);
  // Takes the rectangle; where the minimum size changed it, the edges outside the mask stay
  // put and the pointer moves by the same correction.
  void ResizeByDrag(const CRect& rect, uint32_t edges, CJPoint pointer);

 private:
  void Init();
  void PlaceTitleButtons();

  CJButton* m_pCloseButton = nullptr;
  CJWindow* m_pResizeControl = nullptr;
  CJSwitchButton* m_pTransparencyButton = nullptr;
  bool m_bResizable = false;
  bool m_bMovable = true;
  CJFrameDecoration* m_pDecoration = nullptr;
  int32_t m_MinWidth = 10;
  int32_t m_MinHeight = 10;
  uint32_t m_DragEdges = 0;
  bool m_bDragging = false;
};

// The grip in a framed window's lower right corner: dragging it moves the right and bottom
// edges of its parent.
class CJResizeControl : public CJWindow {
 public:
  explicit CJResizeControl(CJWindow* parent);
  void Draw(COffsetClippedProxyFrame* target) override;
  bool OnDrag(CJPoint point, CJPoint moveInfo, uint32_t buttonBits, int32_t& cursor) override;
  int32_t GetCursorAt(CJPoint point) override;
};

class CJMessageBox : public CJFramedWindow {
 public:
  // A null label is "OK"; with closeAfterHandler the OK button runs the handler and then
  // closes the box at its next update.
  CJMessageBox(CJWindow* parent, const DString& title, const DString& text, CJWindow* attachTo,
               const char* okLabel, CCallback* onOk, bool closeAfterHandler);
  // Runs the handler (when given), then closes the box at its next update.
  CJButton* AddButton(const char* label, CCallback* handler);
  bool OnKeyDown(int32_t key) override;
  void OnChildNotify(CJWindow* child, int32_t code) override;
  CJButton* GetOkButton() const { return m_pOkButton; }

 private:
  CJButton* m_pOkButton = nullptr;
  CJButton* m_pLastButton = nullptr;
};

// The dialog base: arrow keys walk the focus, Enter presses the active child or the default
// button, Escape the cancel button. Not movable.
class CJContentHostWindow : public CJFramedWindow {
 public:
  explicit CJContentHostWindow(CJWindow* parent);
  CJContentHostWindow(CJWindow* parent, const DString& title);
  bool OnKeyDown(int32_t key) override;
  void SetDefaultButton(CJButton* button) { m_pDefaultButton = button; }
  void SetCancelButton(CJButton* button) { m_pCancelButton = button; }
  CJButton* GetDefaultButton() const { return m_pDefaultButton; }
  CJButton* GetCancelButton() const { return m_pCancelButton; }

 protected:
  CJButton* m_pDefaultButton = nullptr;  // children, not owned here
  CJButton* m_pCancelButton = nullptr;
};

// Shows one frame (not owned) at an offset; neither moved nor resized by dragging.
class CJPictureWindow : public CJContentHostWindow {
 public:
  CJPictureWindow(CJWindow* parent, CFrame* frame, int32_t x, int32_t y);
  void SetPicture(CFrame* frame, int32_t x, int32_t y);
  CFrame* GetPicture() const { return m_pPicture; }
  void Draw(COffsetClippedProxyFrame* target) override;
  bool OnDrag(CJPoint point, CJPoint moveInfo, uint32_t buttonBits, int32_t& cursor) override;

 private:
  CFrame* m_pPicture = nullptr;
  int32_t m_X = 0;
  int32_t m_Y = 0;
};

// A framed window with a grip strip: on the left (orientation 0) or at the top (1).
class CJGripWindow : public CJFramedWindow {
 public:
  CJGripWindow(CJWindow* parent, int32_t orientation);
  void Draw(COffsetClippedProxyFrame* target) override;
  int32_t GetTopInset() override;
  int32_t GetLeftInset() override;
  void DrawDecorationBack(CFrameInterface* target) override;
  int32_t GetOrientation() const { return m_Orientation; }
  int32_t GetStripWidth();

 private:
  int32_t m_Orientation;
};
