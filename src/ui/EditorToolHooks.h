// What the shape and polygon tools need of the level editor above the toolkit: the window
// their context menus belong to and the way back for the mouse when Escape ends a drag.
// Until installed menus go to the tool's own root and Escape leaves the mouse alone.
#pragma once

#include <functional>

#include "object/Callback.h"

class CJWindow;

void SetEditorToolHooks(CJWindow* (*editorWindow)(), void (*returnMouse)());
// The level editor's window, else the fallback's root.
CJWindow* GetEditorToolMenuOwner(CJWindow* fallback);
void ReturnMouseToEditorWindow();

// A menu command over two functions; no test: always enabled.
class CFunctionCommand : public CCallback {
 public:
  CFunctionCommand(std::function<void()> run, std::function<bool()> enabled = nullptr)
      : m_Run(std::move(run)), m_Enabled(std::move(enabled)) {}
  void Invoke() override {
    if (m_Run) m_Run();
  }
  bool IsCommandEnabled() override { return !m_Enabled || m_Enabled(); }
  bool HasEnabledQuery() override { return bool(m_Enabled); }

 private:
  std::function<void()> m_Run;
  std::function<bool()> m_Enabled;
};
