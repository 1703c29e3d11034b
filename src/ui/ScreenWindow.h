// The root of the window tree: as large as the screen frame, drawn over it after the game's
// own drawing. Every update it turns the keyboard and mouse state into calls on the tree and
// it owns the program's one tool tip.
#pragma once

#include "frame/ProxyFrame.h"
#include "platform/GameBase.h"
#include "ui/JWindow.h"

class CScreenWindow : public CJWindow, public CRootWindow {
 public:
  CScreenWindow(CFrameInterface* frame, CFont* defaultFont);
  ~CScreenWindow() override;

  void Update(float seconds) override;
  void Draw(COffsetClippedProxyFrame* target) override;
  bool OnKeyDown(int32_t key) override;
  bool IsScreenWindow() override { return true; }
  bool ShowToolTip(CJPoint point) override;
  void SetMouseCursor(int32_t cursor) override { ApplyCursor(cursor); }
  void ShowRootToolTip(int32_t kind, const DString& text, int32_t x, int32_t y) override;
  void ShowStyledToolTip(CJWindow* style, int32_t highlightStart, const DString& text, int32_t x, int32_t y,
                         int32_t highlightLength) override;

  // Draws the tree and the tool tip onto the target frame.
  void DrawTree() override;
  CJWindow* GetTreeWindow() override { return this; }
  void UpdateTree(float seconds) override { Update(seconds); }
  // The window takes the frame's bounds; a null frame draws nothing.
  void SetTargetFrame(CFrameInterface* frame) override;
  void DestroyTree() override { Destroy(); }
  void AddTopLevelWindow(CJWindow* window, bool modal) override;
  void HideToolTip();
  // A tip belongs to the window that asked for it and goes when that window dies or is no
  // longer shown.
  void ForgetToolTipOwner(CJWindow* window);
  bool GetToolTipRect(CRect& rect) const;
  const DString& GetToolTipText() const { return m_ToolTip; }

 private:
  void ApplyCursor(int32_t cursor);
  void RefreshCursor();
  void PressButton(uint32_t b, CJPoint point, uint32_t now);
  void ReleaseButton(uint32_t b, CJPoint point, uint32_t now);

  COffsetClippedProxyFrame m_Surface;
  CFrameInterface* m_pTarget;
  uint32_t m_LastInputTime = 0;
  bool m_bSavedEngineCursor = false;
  DString m_ToolTip;
  CRect m_ToolTipBox{0, 0, 0, 0};
  CFont* m_pToolTipFont = nullptr;  // not owned
  CColor m_ToolTipFill;
  CColor m_ToolTipOutline;
  CColor m_ToolTipText;
  bool m_bToolTipHighlight = false;
  CJWindow* m_pToolTipOwner = nullptr;  // not owned; cleared by its destructor
  int32_t m_HighlightLine = 0;
  int32_t m_HighlightStartX = 0;
  int32_t m_HighlightEndX = 0;
  int32_t m_LastX = 0;
  int32_t m_LastY = 0;
  int32_t m_Cursor = 0;
  uint32_t m_NextRepeat = 0;
  uint32_t m_CurrentButton = 0;
  uint32_t m_PreviousButtons = 0;
  uint32_t m_SeenPresses[5] = {};  // the mouse's press counts at the last update
  uint32_t m_TypedModifiers = 0;   // of the queued character being handed out
  bool m_bTypedFromQueue = false;
};

// The current screen window: the first one constructed, cleared by its destructor.
CScreenWindow* GetScreenWindow();
