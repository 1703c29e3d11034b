// The base of every window and control of the engine's own window toolkit. Windows form one
// tree of rectangles over the game screen; the screen window is its root. The first child is
// the frontmost: input goes from the first child backwards, drawing from the last forwards.
// Windows are built in code and never stored.
#pragma once

#include <cstdint>

#include "blit/Clip.h"
#include "blit/Color.h"
#include "core/DString.h"

class CFont;
class CFrame;
class CFrameInterface;
class COffsetClippedProxyFrame;
class CSkinTheme;
class CJWindow;
class VirtualArray;

struct CJPoint {
  int32_t x = 0;
  int32_t y = 0;
};

// One per window that scrolls; made on first use.
struct CJScrollState {
  int32_t m_ScrollX = 0;
  int32_t m_ScrollY = 0;
  int32_t m_ContentWidth = 0;  // 0: that axis does not scroll
  int32_t m_ContentHeight = 0;
  bool m_bScrollBarsEnabled = false;
  CJWindow* m_pVerticalBar = nullptr;
  CJWindow* m_pHorizontalBar = nullptr;
};

class CJWindow {
 public:
  enum : int32_t {
    kColourText = 0,
    kColourBackground = 1,
    kColourHighlight = 2,
    kColourFocus = 3,
    kColourFill = 4,
    kColourOutline = 5,
    kColourCount = 6,
  };
  enum : int32_t { kScrollBarSize = 15 };
  // Placement flags (the low three bits of a placement).
  enum : uint32_t {
    kPlaceNoGrow = 1,     // the parent does not grow to fit the child
    kPlacePixelGaps = 2,  // gaps are pixels, not fifths of the line height
    kPlaceGrowNoMargin = 4,
  };
  static constexpr int32_t kDefaultGap = -1000;

  explicit CJWindow(CJWindow* parent);
  CJWindow(CJWindow* parent, const DString& name);
  CJWindow(CJWindow* parent, const char* name);
  CJWindow(const CJWindow&) = delete;
  CJWindow& operator=(const CJWindow&) = delete;
  virtual ~CJWindow();

  virtual void SetTheme(CSkinTheme* theme) { m_pTheme = theme; }
  virtual CSkinTheme* GetTheme() { return m_pTheme; }
  virtual void Update(float dt);
  // The target's offset and clip are set to the window's content and visible part.
  virtual void Draw(COffsetClippedProxyFrame* target);
  virtual bool LooksDisabled() { return false; }
  virtual void CloseLater() { m_bCloseRequested = true; }
  virtual bool Close();
  virtual void Destroy();
  virtual bool CloseChildren();
  virtual void DrawFocusFrame(CFrameInterface* target, const CColor& colour);
  virtual bool OnDoubleClick(int32_t button, CJPoint point, bool& alsoPress);
  virtual bool OnMouseDown(int32_t button, CJPoint point);
  virtual bool OnMouseUp(int32_t button, CJPoint point);
  virtual bool OnMouseRepeat(int32_t button, CJPoint point) { return OnMouseDown(button, point); }
  virtual bool OnMouseMove(CJPoint point, CJPoint moveInfo, int32_t& cursor);
  virtual bool OnDrag(CJPoint point, CJPoint moveInfo, uint32_t buttonBits, int32_t& cursor);
  virtual void OnDragEnd(CJPoint point, uint32_t buttonBit);
  virtual void OnCaptureLost(uint32_t buttonBits);
  virtual bool BroadcastToChildren(intptr_t a, intptr_t b);
  virtual bool OnMouseWheel(int32_t delta, CJPoint point);
  virtual bool OnKeyDown(int32_t key);
  virtual bool OnCharacter(int32_t key);
  virtual bool OnHotKey() { return false; }
  virtual void SetActive(bool active);
  virtual void OnVisibilityChanged(bool visible);
  virtual void OnChildNotify(CJWindow* child, int32_t code);
  virtual bool Cut();
  virtual bool Copy();
  virtual bool Paste();
  virtual bool Delete();
  virtual void SetVisible(bool visible, int32_t focusMode);
  virtual bool IsVisible() { return m_bVisible; }
  virtual bool IsShown();
  virtual void RefreshCommandState();
  virtual bool IsFrameActive();
  virtual void AddChild(CJWindow* child, int32_t mode, CJWindow* anchor, int32_t gapX, int32_t gapY,
                        uint32_t flags);
  virtual void AddChildInFront(CJWindow* child, int32_t mode, CJWindow* anchor, int32_t gapX, int32_t gapY,
                               uint32_t flags);
  virtual void RemoveChild(CJWindow* child);
  virtual bool ChildrenOverlap() { return true; }
  virtual void BringChildToFront(CJWindow* child);
  virtual void SendChildToBack(CJWindow* child);
  virtual CJWindow* NextFocusable();
  virtual CJWindow* PreviousFocusable();
  virtual void NotifyParent(int32_t code);
  virtual bool IsScreenWindow() { return false; }
  virtual void SetHotKey(int32_t ch);
  virtual void SetHotKeyFromTitle(int32_t ch);
  virtual void SetHotKeyWithLabel(int32_t key);
  virtual uint8_t GetHotKey() { return m_cHotKey; }
  virtual bool ClearHotKey();
  virtual void SetTitle(const DString& text);
  virtual const char* GetTitleText() { return m_Title.GetText(); }
  virtual const DString& GetTitle() { return m_Title; }
  virtual CFont* GetFont() { return m_pFont; }
  virtual void SetFont(CFont* font);
  virtual int32_t GetTitleAsInteger() { return m_Title.ToInt(); }
  virtual float GetTitleAsFloat() { return float(m_Title.ToFloat()); }
  virtual void SetTitleFromInteger(int32_t n);
  virtual void SetTitleFromFloat(float x);
  virtual void SetTextColour(const CColor& colour) { m_Colors[kColourText] = colour; }
  virtual void SetTextColourRGB(uint8_t r, uint8_t g, uint8_t b) { m_Colors[kColourText].Set(r, g, b, 255); }
  virtual const CColor& GetTextColour() { return m_Colors[kColourText]; }
  virtual void SetBackgroundColourRGB(uint8_t r, uint8_t g, uint8_t b) {
    m_Colors[kColourBackground].Set(r, g, b, 255);
  }
  virtual void SetHighlightColour(const CColor& colour) { m_Colors[kColourHighlight] = colour; }
  virtual const CColor& GetHighlightColour() { return m_Colors[kColourHighlight]; }
  virtual void SetFocusColourRGB(uint8_t r, uint8_t g, uint8_t b) {
    m_Colors[kColourFocus].Set(r, g, b, 255);
  }
  virtual void SetFillColourRGB(uint8_t r, uint8_t g, uint8_t b) { m_Colors[kColourFill].Set(r, g, b, 255); }
  virtual void SetOutlineColourRGB(uint8_t r, uint8_t g, uint8_t b) {
    m_Colors[kColourOutline].Set(r, g, b, 255);
  }
  virtual void SetRect(const CRect& rect);
  virtual const CRect& GetRect() { return m_Rect; }
  virtual void SetSize(int32_t width, int32_t height);
  virtual int32_t GetTopInset() { return 0; }
  virtual int32_t GetLeftInset() { return 0; }
  virtual void Place(int32_t mode, CJWindow* anchor, int32_t gapX, int32_t gapY, uint32_t flags);
  virtual void GrowToFit(CJWindow* child, int32_t margin);
  virtual bool IsPlaceTaken(const CRect& screenRect, CJWindow* except);
  virtual bool HasChildren() { return m_pFirstChild != nullptr; }
  virtual void LoadSettings(const char* section, bool withSize);
  virtual void SaveSettings(const char* section, bool withSize);
  virtual int32_t GetCursorAt(CJPoint point);
  virtual bool ShowToolTip(CJPoint point);
  virtual CFrame* GetWindowTexture();
  virtual bool WantsAutoHotKey() { return false; }
  virtual void DrawTitle(CFrameInterface* target, int32_t x, int32_t y, int32_t alignment);
  virtual void UpdateScrollBars();

  void DrawChildren(COffsetClippedProxyFrame* target, bool topLayer);

  // Tree.
  CJWindow* GetRoot();
  CJWindow* GetScreenRoot();
  CJWindow* GetParent() const { return m_pParent; }
  CJWindow* GetFirstChild() const { return m_pFirstChild; }
  CJWindow* GetLastChild() const { return m_pLastChild; }
  CJWindow* GetNextSibling() const { return m_pNextSibling; }
  CJWindow* GetPrevSibling() const { return m_pPrevSibling; }
  void AddToTopLevel(CJWindow* window, int32_t mode);
  void AddModalToTopLevel(CJWindow* window, int32_t mode);
  CJWindow* ChildAtContentPoint(CJPoint point);
  CJWindow* FindChildByTitle(const DString& text);
  CJWindow* FindChildByTitle(const char* text);

  // Geometry.
  void MoveTo(int32_t x, int32_t y);
  void MoveToX(int32_t x);
  void MoveToY(int32_t y);
  void SetWidth(int32_t w);
  void SetHeight(int32_t h);
  void SetRectXYWH(int32_t x, int32_t y, int32_t w, int32_t h) { SetRect(CRect{x, y, x + w, y + h}); }
  int32_t GetWidth() const { return m_Rect.GetWidth(); }
  int32_t GetHeight() const { return m_Rect.GetHeight(); }
  void SetWidthToText(const DString& text);
  void MakeSameWidth(CJWindow* first, CJWindow* last, int32_t alignment);
  void ArrangeRow(CJWindow* first, CJWindow* last, int32_t leftOffset, bool alignBottom, bool sameWidth,
                  int32_t gap);
  int32_t GetClientWidth();
  int32_t GetClientHeight();
  bool GetVisibleClientRect(int32_t marginX, int32_t marginY, CRect& rect);
  const CRect& GetScreenRect() const { return m_ScreenRect; }
  const CRect& GetClipRect() const { return m_ClipRect; }
  const CRect& GetVisibleRect() const { return m_VisibleRect; }
  CJPoint ToContentPoint(CJPoint screenPoint) const;
  CJPoint GetScrollOffset() const { return CJPoint{GetScrollX(), GetScrollY()}; }
  int32_t GetScrollX() const { return m_pScrollState ? m_pScrollState->m_ScrollX : 0; }
  int32_t GetScrollY() const { return m_pScrollState ? m_pScrollState->m_ScrollY : 0; }
  int32_t GetScrollContentWidth() const { return m_pScrollState ? m_pScrollState->m_ContentWidth : 0; }
  int32_t GetScrollContentHeight() const { return m_pScrollState ? m_pScrollState->m_ContentHeight : 0; }
  CJScrollState* GetScrollState();
  void SetScrollRange(int32_t contentWidth, int32_t contentHeight);
  void SetScrollPosition(int32_t x, int32_t y);
  void SetScrollX(int32_t x);
  void SetScrollY(int32_t y);
  void SetScrollBarsEnabled(bool enabled);

  // State.
  void SetEnabled(bool enabled) { m_bEnabled = enabled; }
  bool IsEnabled() const { return m_bEnabled; }
  bool IsEnabledInTree() const;
  bool IsActive() const { return m_bActive; }
  void SetStopsInput(bool stops) { m_bStopsInput = stops; }
  bool StopsInput() const { return m_bStopsInput; }
  void SetTransparent(bool transparent);
  bool IsTransparent() const { return m_bTransparent; }
  bool IsFocusable() const { return m_bFocusable; }
  void SetFocusable(bool focusable) { m_bFocusable = focusable; }
  float GetOpacity() const { return m_fOpacity; }
  void SetOpacity(float opacity) { m_fOpacity = opacity; }
  void SetParseAmpersand(bool parse) { m_bParseAmpersand = parse; }
  void SetLineSpacing(int32_t factor);
  // This window's own spacing around its text, leaving the toolkit's default alone.
  void SetLineSpacingPixels(int32_t pixels) {
    m_nLineSpacing = int8_t(pixels < 0 ? 0 : pixels > 127 ? 127 : pixels);
  }
  int32_t GetLineSpacing() const { return m_nLineSpacing; }
  int32_t GetSpacingX() const { return m_nSpacingX; }
  int32_t GetSpacingY() const { return m_nSpacingY; }
  // One fifth of the font's line height: the toolkit's unit of spacing.
  int32_t GetSpacingUnit();
  uint8_t GetHotKeyPos() const { return m_nHotKeyPos; }
  uint8_t GetHotKeyLen() const { return m_nHotKeyLen; }
  const CColor& GetColour(int32_t index) const { return m_Colors[index]; }
  uint32_t GetCapturedButtons() const { return m_nCapturedButtons; }
  void SetChildPlaceFlags(uint32_t flags) { m_nChildPlaceFlags = flags; }
  // The section LoadSettings recorded; null when the window does not save its settings.
  const char* GetSettingsSection() const { return m_pSettingsSection; }

  // Titles.
  void SetTitleFromText(const char* text) { SetTitle(DString(text)); }
  void SetTitleFromCharacter(int32_t ch);
  void ClearTitle() { SetTitle(DString()); }

  // Input and focus.
  void FocusNext();
  void FocusPrevious();
  void CancelCapture();
  // Asks the screen window to call OnMouseRepeat while the current button stays down; 0 takes
  // the system's delay and interval.
  void StartMouseRepeat(int32_t initialDelayMs, int32_t intervalMs);
  static bool IsMouseRepeating();
  static CJWindow* GetMouseRepeatWindow();
  static void GetMouseRepeatTimes(int32_t& delayMs, int32_t& intervalMs);
  // The screen window: a repeat fired, or the button went up or down anew.
  static void NoteMouseRepeatFired();
  static void ClearMouseRepeat();
  // Forwards to the screen window's tool-tip service when the root is a screen window.
  void ShowToolTipText(int32_t kind, const DString& text, int32_t x, int32_t y);
  // The same with the characters from start to start + length underlined.
  void ShowToolTipTextHighlighted(const DString& text, int32_t x, int32_t y, int32_t start, int32_t length);
  virtual void ShowRootToolTip(int32_t kind, const DString& text, int32_t x, int32_t y);
  // The tip takes its font and colours from the style window (the caller).
  virtual void ShowStyledToolTip(CJWindow* style, int32_t highlightStart, const DString& text, int32_t x,
                                 int32_t y, int32_t highlightLength);
  // Shows a cursor of the cursor table at once; the screen window at the root does it.
  virtual void SetMouseCursor(int32_t cursor);
  // Each child that has no hot key and wants one gets the first character of its title that
  // no child of this window has taken yet, underlined.
  void AssignHotKeys();

  // The toolkit's shared state, handed over by the application.
  static void SetDefaultFont(CFont* font);
  static CFont* GetDefaultFont();
  static void SetImageList(void* imageList);
  static void* GetImageList();
  static bool IsKeyboardFocusVisible();
  static void SetKeyboardFocusVisible(bool visible);
  static const CColor& GetSharedHighlightColour();
  // The settings file that windows remember their place in.
  static void SetSettingsFileName(const char* name);
  static const char* GetSettingsFileName();
  // The shared window textures: active and inactive backgrounds and title tiles. An absent
  // inactive one falls back to the active one.
  static void SetWindowTextures(CFrame* active, CFrame* activeTitle, CFrame* inactive, CFrame* inactiveTitle);
  static CFrame* GetSharedTexture(bool active, bool title);
  // The four textures by name from an image list ("Window Texture", "Window Title Tile",
  // "Inactive Window Texture", "Inactive Window Title Tile"); all null without a list.
  static void LoadWindowTextures(VirtualArray* imageList);
  // The two one-pixel lines under a classic title bar: one pair for true-colour screens, one
  // (blended) for paletted ones.
  static void SetTitleLineColours(const CColor& first, const CColor& second, const CColor& palettedFirst,
                                  const CColor& palettedSecond);
  static const CColor& GetTitleLineColour(bool paletted, int32_t which);

 protected:
  void Construct(CJWindow* parent);
  void LinkLast(CJWindow* child);
  void LinkFirst(CJWindow* child);
  void Unlink(CJWindow* child);
  void ReleaseScrollStateIfEmpty();

  CRect m_Rect{0, 0, 0, 0};
  CRect m_ClipRect{0, 0, 0, 0};
  CRect m_ScreenRect{0, 0, 0, 0};
  int32_t m_ContentWidth = 0;
  int32_t m_ContentHeight = 0;
  CRect m_VisibleRect{0, 0, 0, 0};
  uint32_t m_nChildPlaceFlags = 0;
  CSkinTheme* m_pTheme = nullptr;
  DString m_Title;
  const char* m_pSettingsSection = nullptr;
  bool m_bSaveSize = false;
  uint8_t m_nHotKeyPos = 255;
  uint8_t m_nHotKeyLen = 0;
  uint8_t m_cHotKey = 0;
  bool m_bActive = false;
  bool m_bFocusable = false;
  bool m_bOwnToolTip = false;
  bool m_bHandlesOwnHotKey = false;
  bool m_bVisible = true;
  bool m_bEnabled = true;
  bool m_bHoverWhenDisabled = false;
  bool m_bAlwaysOutlined = false;
  bool m_bStopsInput = false;
  bool m_bTransparent = false;
  bool m_bOnTopLayer = false;
  bool m_bFirstDrawNotified = false;
  uint8_t m_nCapturedButtons = 0;
  float m_fOpacity = 1.0f;
  CJPoint m_DownPoint;
  int8_t m_nSpacingX = 0;
  int8_t m_nSpacingY = 0;
  int8_t m_nLineSpacing = 0;
  bool m_bParseAmpersand = true;
  CFont* m_pFont = nullptr;
  CColor m_Colors[kColourCount];
  CJWindow* m_pParent = nullptr;
  CJWindow* m_pFirstChild = nullptr;
  CJWindow* m_pLastChild = nullptr;
  CJWindow* m_pNextSibling = nullptr;
  CJWindow* m_pPrevSibling = nullptr;
  bool m_bCloseRequested = false;
  CJScrollState* m_pScrollState = nullptr;
  DString m_SettingsSectionText;  // the section's characters, kept alive for m_pSettingsSection
};

// The line height of a font, 0 without one.
int32_t JWindowLineHeight(CFont* font);

// The bevel border: up to line height / 5 rings inwards from rect. sides: 1 left, 2 top,
// 4 right, 8 bottom. style 0 is the soft bevel, 1 the strong one.
void DrawJWindowFrame(CFont* font, CFrameInterface* target, const CRect& rect, bool raised, uint32_t sides,
                      int32_t style);

// Fades titles and text for a while (alpha 0.4 for the mask blit type, 0.6 for the font's own
// blend) and gives both their own alpha back when it ends.
class CFadedDrawing {
 public:
  CFadedDrawing(CFont* font, bool faded);
  CFadedDrawing(CFont* font, bool faded, float maskAlpha, float glyphAlpha);
  ~CFadedDrawing();
  CFadedDrawing(const CFadedDrawing&) = delete;
  CFadedDrawing& operator=(const CFadedDrawing&) = delete;

 private:
  class CBlitType* m_pMask = nullptr;
  class CBlitType* m_pGlyph = nullptr;
  float m_MaskAlpha = 1.0f;
  float m_GlyphAlpha = 1.0f;
};
