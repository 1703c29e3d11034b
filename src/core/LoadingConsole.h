// The loading console writes progress lines straight onto the main window while data
// loads and the message loop is blocked. It draws only when enabled, with a main window,
// a drawing target for it and the "Enable Loading Messages" setting on; until then it is
// silent. Lines run left to right and wrap; when the next line would pass the lower edge
// the area is cleared to black and starts again with the exit hint on its first line.
#pragma once

#include <cstdint>

// What the console draws with: a surface of the main window and the console's font
// ("Arial", 12 pixels, normal weight). Without another target the console draws on the
// main window's picture once the screen has one.
class CLoadingConsoleTarget {
 public:
  virtual ~CLoadingConsoleTarget() = default;
  virtual bool HasFont() const = 0;
  virtual void MeasureText(const char* text, int32_t* pWidth, int32_t* pHeight) = 0;
  virtual void FillBlack(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
  // In the default text colours, top-left at (x, y).
  virtual void DrawText(int32_t x, int32_t y, const char* text) = 0;
  // Makes the drawing show at once.
  virtual void Flush() = 0;
};

class CLoadingMessages {
 public:
  static constexpr const char* kExitHint = "*** Press Alt-F4 to exit ***";

  void Enable() { m_bEnabled = true; }
  // Sets the area used on the main window, in pixels, and enables.
  void SetArea(int32_t width, int32_t height);
  // Draws text at the cursor, extraX further right; endLine moves to the next line after
  // it. Answers the text's width, or 0 when nothing was drawn.
  int32_t DrawMessage(const char* text, bool endLine, int32_t extraX = 0);

  bool IsEnabled() const { return m_bEnabled; }
  int32_t GetCursorX() const { return m_CursorX; }
  int32_t GetCursorY() const { return m_CursorY; }

 private:
  bool m_bEnabled = false;
  int32_t m_Width = 0;
  int32_t m_Height = 0;
  int32_t m_CursorY = 1;
  int32_t m_CursorX = 1;
  int32_t m_IndentStep = 10;
  int32_t m_Indent = 0;
};

CLoadingMessages& GetLoadingMessages();

// Returns the previous target; null goes back to the main window's picture.
CLoadingConsoleTarget* SetLoadingConsoleTarget(CLoadingConsoleTarget* target);
// The "Enable Loading Messages" setting (group "Debug", off by default).
void SetLoadingMessagesSetting(bool on);
bool IsLoadingMessagesSettingOn();
