// The drop-down list box: a one-row list showing the current choice and a drop button that
// opens a pop-up list above every other window.
#pragma once

#include "ui/ListBox.h"

class CJButton;
class CJListBoxFrame;

class CJListBoxPopup : public CJListBox {
 public:
  CJListBoxPopup(CJWindow* parent, CJListBoxFrame* owner, CListItemSource* source);
  ~CJListBoxPopup() override;

  void NotifyParent(int32_t code) override;
  bool OnKeyDown(int32_t key) override;
  bool OnMouseDown(int32_t button, CJPoint point) override;
  bool OnMouseUp(int32_t button, CJPoint point) override;
  void SetActive(bool active) override;

  friend class CJListBoxFrame;

 private:
  CJListBoxFrame* m_pOwner;  // not owned
  bool m_bPressed = false;
};

class CJListBoxFrame : public CJWindow {
 public:
  CJListBoxFrame(CJWindow* parent, CListItemSource* source, int32_t widthUnits);
  ~CJListBoxFrame() override;

  virtual int32_t GetSelectedId();
  virtual CJButton* CreateDropButton();

  bool OnMouseDown(int32_t button, CJPoint point) override;
  bool OnMouseUp(int32_t button, CJPoint point) override;
  bool OnKeyDown(int32_t key) override;
  void OnChildNotify(CJWindow* child, int32_t code) override;
  void BringChildToFront(CJWindow* child) override;
  void SetRect(const CRect& rect) override;

  bool SelectItemById(int32_t id, bool silent);
  void OpenPopup();
  void ClosePopup(bool keepSelection);
  CJListBox* GetDisplay() const { return m_pDisplay; }
  CJListBoxPopup* GetPopup() const { return m_pPopup; }
  CJButton* GetDropButton() const { return m_pButton; }
  void SetTreePopup(bool tree) { m_bTreePopup = tree; }
  bool m_bEnterNotifies = false;

 private:
  friend class CJListBoxPopup;
  // From inside the pop-up's own input handling: it closes itself at its next update.
  void EndPopup(bool chosen);

  CJListBox* m_pDisplay = nullptr;
  CJListBoxPopup* m_pPopup = nullptr;
  CJButton* m_pButton = nullptr;
  bool m_bTreePopup = false;
  int32_t m_SavedId = -1;
};
