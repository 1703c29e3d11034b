// Menus: pop-up menus and menu bars whose children are entries; an entry may own a sub-menu,
// which is handed back to it whenever it closes, so sub-menus are built once.
#pragma once

#include "object/Callback.h"
#include "ui/JWindow.h"

// Clipboard commands go to the front child only; tool tips of the windows behind are hidden.
class CJPanelWindow : public CJWindow {
 public:
  using CJWindow::CJWindow;
  // With no front child these four return false, so an empty panel handles no clipboard command.
  bool Cut() override { return m_pFirstChild && m_pFirstChild->Cut(); }
  bool Copy() override { return m_pFirstChild && m_pFirstChild->Copy(); }
  bool Paste() override { return m_pFirstChild && m_pFirstChild->Paste(); }
  bool Delete() override { return m_pFirstChild && m_pFirstChild->Delete(); }
  bool ShowToolTip(CJPoint point) override;
};

class CJMenu;

// One row or title of a menu. A stored sub-menu takes precedence over the callback: Choose then
// opens it and does not invoke the command.
class CJMenuItem : public CJWindow {
 public:
  explicit CJMenuItem(CJWindow* parent);
  ~CJMenuItem() override;

  // Returns false when the parent is not a menu, or when a menu further up declines to close.
  virtual bool CloseMenuChain();
  virtual bool IsSeparator() { return false; }

  void Draw(COffsetClippedProxyFrame* target) override;
  bool OnMouseMove(CJPoint point, CJPoint moveInfo, int32_t& cursor) override;
  bool OnMouseDown(int32_t button, CJPoint point) override;
  bool OnMouseUp(int32_t button, CJPoint point) override;
  bool OnCharacter(int32_t key) override;
  bool OnHotKey() override;
  void RefreshCommandState() override;

  void SetSubMenu(CJMenu* popup, bool showArrow);
  void Choose();
  CJMenu* GetSubMenu() const { return m_pSubMenu; }
  CJMenu* GetOpenSubMenu() const { return m_pOpenSubMenu; }

 protected:
  friend class CJMenu;
  // The right and bottom edges are excluded: with left 10 and right 20, x = 10 is inside and x =
  // 20 is not, so adjoining entries never both match.
  bool Inside(CJPoint p) const {
    return p.x >= m_ClipRect.left && p.x < m_ClipRect.right && p.y >= m_ClipRect.top &&
           p.y < m_ClipRect.bottom;
  }
  bool m_bHovered = false;
  // The sub-menu while it is open, not deleted by the entry. CJMenu::Close moves it back to
  // m_pSubMenu, which is why CJMenu is a friend.
  CJMenu* m_pOpenSubMenu = nullptr;
  CCallback* m_pCallback = nullptr;
  CJMenu* m_pSubMenu = nullptr;
  bool m_bShowArrow = false;
};

class CJMenuEntry : public CJMenuItem {
 public:
  CJMenuEntry(CJWindow* parent, const char* title, CCallback* callback, int32_t hotKey);
  void SetTitle(const DString& text) override;
  void Draw(COffsetClippedProxyFrame* target) override;
};

class CJMenuSeparator : public CJMenuItem {
 public:
  CJMenuSeparator();
  void Draw(COffsetClippedProxyFrame* target) override;
  bool IsSeparator() override { return true; }
};

// Common base of pop-ups and bars. Derived classes decide how entries are laid out, and may change
// where sub-menus go, whether the menu hides and whether it closes.
class CJMenu : public CJPanelWindow {
 public:
  explicit CJMenu(CJWindow* parent);

  virtual void PlaceSubMenu(CJMenuItem* entry, CJMenu* subMenu);
  virtual void AddEntry(CJMenuItem* entry) = 0;
  virtual bool CloseUp();
  virtual void Hide() {}

  void Draw(COffsetClippedProxyFrame* target) override;
  void SetActive(bool active) override;
  bool Close() override;
  bool OnKeyDown(int32_t key) override;

  void AddSeparator();
  CJMenuItem* GetOwnerEntry() const { return m_pOwnerEntry; }

 protected:
  friend class CJMenuItem;
  // Set by Choose while this menu is open as a sub-menu, otherwise null. Close uses it to decide
  // whether to return the menu to an entry.
  CJMenuItem* m_pOwnerEntry = nullptr;
};

class CJPopupMenu : public CJMenu {
 public:
  explicit CJPopupMenu(CJWindow* parent);
  void AddEntry(CJMenuItem* entry) override;
  bool OnMouseDown(int32_t button, CJPoint point) override;
  bool OnKeyDown(int32_t key) override;
  void Hide() override { SetVisible(false, 1); }
};

class CJMenuBar : public CJMenu {
 public:
  explicit CJMenuBar(CJWindow* parent) : CJMenu(parent) {}
  void AddEntry(CJMenuItem* entry) override;
  // Declining to close ends CloseUp here, so the bar stays in place after a command.
  bool Close() override { return false; }
  bool OnMouseDown(int32_t button, CJPoint point) override;
  bool OnKeyDown(int32_t key) override;
  void PlaceSubMenu(CJMenuItem* entry, CJMenu* subMenu) override;
};
