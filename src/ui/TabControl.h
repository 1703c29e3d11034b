// One of several pages under a strip of tabs, and the command that runs a list of commands.
// A tab's title is its page's title; pages are the control's children.
#pragma once

#include <vector>

#include "object/Callback.h"
#include "ui/JWindow.h"

class CJTabControl : public CJWindow {
 public:
  explicit CJTabControl(CJWindow* parent);
  ~CJTabControl() override;

  void Draw(COffsetClippedProxyFrame* target) override;
  bool OnMouseDown(int32_t button, CJPoint point) override;
  bool OnKeyDown(int32_t key) override;
  void SetRect(const CRect& rect) override;

  // Adds the page as a child under the strip and shows it; returns its index.
  uint32_t AddTab(CJWindow* window);
  // Unless silent, a change plays the switch sound.
  void SelectTab(uint32_t index, bool silent);
  void SelectTabWindow(CJWindow* window);
  void NextTab(bool silent);
  void PreviousTab(bool silent);
  void SetShowTabs(bool show);

  bool GetShowTabs() const { return m_bShowTabs; }
  uint32_t GetTabCount() const { return uint32_t(m_Tabs.size()); }
  uint32_t GetCurrentTab() const { return m_CurrentTab; }
  CJWindow* GetTabWindow(uint32_t index) const { return index < m_Tabs.size() ? m_Tabs[index] : nullptr; }
  int32_t GetStripHeight() const { return m_StripHeight; }
  int32_t GetOverlapStep() const { return m_OverlapStep; }
  // In the control's coordinates; empty while the tabs are hidden.
  CRect GetTabRect(uint32_t index) const {
    return index < m_TabRects.size() ? m_TabRects[index] : CRect{0, 0, 0, 0};
  }

 private:
  void ComputeStripHeight();
  void LayoutTabs();
  void SizePages();

  bool m_bShowTabs = true;
  std::vector<CJWindow*> m_Tabs;  // children, not owned here
  std::vector<CRect> m_TabRects;
  int32_t m_StripHeight = 0;
  uint32_t m_CurrentTab = 0;
  int32_t m_OverlapStep = 0;
};

// Runs its commands in order; owns them.
class CJCommandList : public CCallback {
 public:
  explicit CJCommandList(CCallback* first = nullptr);
  ~CJCommandList() override;
  CJCommandList(const CJCommandList&) = delete;
  CJCommandList& operator=(const CJCommandList&) = delete;

  void Add(CCallback* command);
  void Invoke() override;
  bool IsCommandEnabled() override;
  bool HasEnabledQuery() override;
  size_t GetCount() const { return m_Commands.size(); }

 private:
  std::vector<CCallback*> m_Commands;
};
