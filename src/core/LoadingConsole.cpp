/*
 * Lays out progress text at a moving cursor and hands every measurement, fill and draw to one
 * replaceable target. DrawMessage asks CurrentTarget for it on each call, so a target set through
 * SetLoadingConsoleTarget takes effect with the next message. The cursor lives in the shared
 * CLoadingMessages object, while the setting and the target are file-wide.
 */
#include "core/LoadingConsole.h"

#include "core/Application.h"
#include "port/ConsoleText.h"

namespace {

// The main window's own picture.
class CWindowConsoleTarget : public CLoadingConsoleTarget {
 public:
  bool HasFont() const override { return port::ConsoleText::IsReady(); }
  void MeasureText(const char* text, int32_t* pWidth, int32_t* pHeight) override {
    port::ConsoleText::Measure(text, pWidth, pHeight);
  }
  void FillBlack(int32_t x, int32_t y, int32_t width, int32_t height) override {
    port::ConsoleText::FillRect(x, y, width, height, false);
  }
  void DrawText(int32_t x, int32_t y, const char* text) override { port::ConsoleText::Draw(x, y, text); }
  void Flush() override { port::ConsoleText::Flush(); }
};

CLoadingConsoleTarget* g_pTarget = nullptr;

// The fallback is built on first use. An installed target is only borrowed and must stay alive
// until it is replaced.
CLoadingConsoleTarget* CurrentTarget() {
  static CWindowConsoleTarget s_WindowTarget;
  return g_pTarget != nullptr ? g_pTarget : &s_WindowTarget;
}
bool g_bSettingOn = false;

}  // namespace

void CLoadingMessages::SetArea(int32_t width, int32_t height) {
  m_Width = width;
  m_Height = height;
  m_bEnabled = true;
}

int32_t CLoadingMessages::DrawMessage(const char* text, bool endLine, int32_t extraX) {
  CLoadingConsoleTarget* target = CurrentTarget();
  if (!m_bEnabled || !g_bSettingOn || MainWindowHandle() == nullptr || !target->HasFont()) {
    return 0;
  }
  if (text == nullptr) text = "";
  int32_t width = 0, height = 0;
  target->MeasureText(text, &width, &height);
  // With m_Width 100, the cursor at 60 and a text 50 wide, 110 passes the edge, so the text starts
  // a line lower at x 1.
  if (m_CursorX + m_Indent + width > m_Width) {
    m_CursorY += height;
    m_CursorX = 1;
  }
  // Tested after the wrap, since the wrap itself can push the line past the lower edge. Adding the
  // hint's height puts the pending text below the hint.
  if (m_CursorY + height > m_Height) {
    target->FillBlack(0, 0, m_Width, m_Height);
    m_CursorX = 1;
    m_CursorY = 1;
    int32_t hintWidth = 0, hintHeight = 0;
    target->MeasureText(kExitHint, &hintWidth, &hintHeight);
    target->FillBlack(m_CursorX, m_CursorY, hintWidth, hintHeight);
    target->DrawText(m_CursorX, m_CursorY, kExitHint);
    m_CursorY += hintHeight;
  }
  m_CursorX += extraX;
  target->FillBlack(m_CursorX + m_Indent, m_CursorY, width, height);
  target->DrawText(m_CursorX + m_Indent, m_CursorY, text);
  m_CursorX += width;
  if (endLine) {
    m_CursorY += height;
    m_CursorX = 1;
  }
  target->Flush();
  return width;
}

CLoadingMessages& GetLoadingMessages() {
  static CLoadingMessages s_Messages;
  return s_Messages;
}

CLoadingConsoleTarget* SetLoadingConsoleTarget(CLoadingConsoleTarget* target) {
  CLoadingConsoleTarget* previous = g_pTarget;
  g_pTarget = target;
  return previous;
}

void SetLoadingMessagesSetting(bool on) { g_bSettingOn = on; }
bool IsLoadingMessagesSettingOn() { return g_bSettingOn; }
