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
  void Draw(COffsetClippedProxyFrame* target) override;
  void ExpandRow(int32_t row) override;
  bool OnKeyDown(int32_t key) override;
  bool OnMouseDown(int32_t button, CJPoint point) override;
  bool OnMouseUp(int32_t button, CJPoint point) override;
  void SetActive(bool active) override;

  friend class CJListBoxFrame;

 private:
  CJListBoxFrame* m_pOwner;  // not owned
  bool m_bPressed = false;
  bool m_bExpanding = false;
};

class CJListBoxFrame : public CJWindow {
 public:
  CJListBoxFrame(CJWindow* parent, CListItemSource* source, int32_t widthUnits,
                 CListBoxFilter* filter = nullptr);
  // Over a plain list, through the display's flat adapter.
  CJListBoxFrame(CJWindow* parent, VirtualArray* list, int32_t widthUnits, CListBoxFilter* filter = nullptr);
  ~CJListBoxFrame() override;

  virtual int32_t GetSelectedId();
  virtual void GetSelectedText(DString& out);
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
  void SetTreePopup(bool tree);
  void SetSource(CListItemSource* source, CListBoxFilter* filter);
  void SetList(VirtualArray* list, CListBoxFilter* filter);
  void Refresh();
  void SetSortMode(int32_t mode);
  bool m_bEnterNotifies = false;

 private:
  friend class CJListBoxPopup;
  // From inside the pop-up's own input handling: it closes itself at its next update.
  void EndPopup(bool chosen);
  void Construct(int32_t widthUnits);

  CJListBox* m_pDisplay = nullptr;
  CJListBoxPopup* m_pPopup = nullptr;
  CJButton* m_pButton = nullptr;
  bool m_bTreePopup = false;
  bool m_bListBased = false;  // over a plain list: pop-ups of at most 14 rows
  int32_t m_SavedId = -1;
};

// A drop-down whose display also opens the pop-up, for sources with folders.
class CJTreeBoxFrame : public CJListBoxFrame {
 public:
  CJTreeBoxFrame(CJWindow* parent, CListItemSource* source, int32_t widthUnits,
                 CListBoxFilter* filter = nullptr)
      : CJListBoxFrame(parent, source, widthUnits, filter) {
    SetTreePopup(true);
  }
  CJTreeBoxFrame(CJWindow* parent, VirtualArray* list, int32_t widthUnits, CListBoxFilter* filter = nullptr)
      : CJListBoxFrame(parent, list, widthUnits, filter) {
    SetTreePopup(true);
  }
};
