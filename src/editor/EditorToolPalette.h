// The level editor's control panel: its menus, the layout being edited, what lies under the
// mouse, how many props are selected, the "Edit Polygon" switch and the layer rows, where the
// layer to edit, the layers shown and the layers themselves are chosen.
#pragma once

#include <cstdint>
#include <vector>

#include "object/NamedList.h"
#include "ui/Button.h"
#include "ui/FramedWindow.h"

class CFrame;
class CJListBoxFrame;
class CJMenuBar;
class CLevelEditorWindow;
class CPlayfieldLayer;

class CEditorLayerToggle : public CJCheckBox {
 public:
  explicit CEditorLayerToggle(CJWindow* parent);
  void Draw(COffsetClippedProxyFrame* target) override;

  bool m_bEditing = false;
  CFrame* m_pUnticked = nullptr;
  CFrame* m_pTicked = nullptr;
  CFrame* m_pDisabled = nullptr;
  CFrame* m_pEditingUnticked = nullptr;
  CFrame* m_pEditingTicked = nullptr;
};

class CEditorLayerPanel : public CJWindow {
 public:
  explicit CEditorLayerPanel(CJWindow* parent);
  // Empties the editor's selection: its entries may name layers that are being rebuilt.
  ~CEditorLayerPanel() override;
  void OnChildNotify(CJWindow* child, int32_t code) override;

  void BuildRows();
  uint32_t GetRowCount() const { return uint32_t(m_Buttons.size()); }
  CJButton* GetButton(uint32_t row) const { return row < m_Buttons.size() ? m_Buttons[row] : nullptr; }
  CEditorLayerToggle* GetToggle(uint32_t row) const {
    return row < m_Toggles.size() ? m_Toggles[row] : nullptr;
  }
  // The row's title: the layer's name, "Layer n" for an unnamed one.
  static DString RowTitle(CPlayfieldLayer* layer, uint32_t index);

 private:
  std::vector<CJButton*> m_Buttons;
  std::vector<CEditorLayerToggle*> m_Toggles;
};

class CEditorToolPalette : public CJGripWindow {
 public:
  explicit CEditorToolPalette(CLevelEditorWindow* editor);
  ~CEditorToolPalette() override;

  void Update(float seconds) override;
  void Draw(COffsetClippedProxyFrame* target) override;
  bool OnKeyDown(int32_t key) override;
  void OnChildNotify(CJWindow* child, int32_t code) override;

  void Refresh();
  // The menu bar takes the palette's keys; adding the palette to a window puts a focusable
  // child (the layout list) in front, so the editor calls this once the palette is in place.
  void FocusMenuBar();
  // A new layer after the index (-1: after the current layer; past the end: appended), named
  // when a name is given; null without an edited layout.
  CPlayfieldLayer* AddLayer(const DString* name, int32_t index);
  void RemoveCurrentLayer();
  void SetHoverText(const DString& text);
  void SetSelectionText(const DString& text);

  CJStaticText* GetTitleText() const { return m_pTitle; }
  CJStaticText* GetHoverText() const { return m_pHover; }
  CJStaticText* GetSelectionText() const { return m_pSelection; }
  CJListBoxFrame* GetLayoutList() const { return m_pLayoutList; }
  CEditorLayerPanel* GetLayerPanel() const { return m_pLayerPanel; }
  CJButton* GetAddButton() const { return m_pAdd; }
  CJButton* GetRemoveButton() const { return m_pRemove; }
  CJCheckBox* GetEditPolygonBox() const { return m_pEditPolygon; }
  CJMenuBar* GetMenuBar() const { return m_pMenuBar; }
  // Where the asterisk for the layer row of the hovered prop goes, in palette coordinates:
  // right of the row's layer button, wherever the palette's font has put the rows.
  CJPoint HoverMarkPoint(int32_t layerIndex) const;
  // The layout chosen in the list becomes the edited one; a layout edit saves the old one
  // first and stays put when that fails. False when nothing changed.
  bool SwitchToLayout(int32_t index);

 private:
  void BuildContents();
  void BuildMenus();
  void BuildLayerPanel();
  void OnEditPolygonChanged();

  CLevelEditorWindow* m_pEditor;  // the parent
  CNamedPointerList m_LayoutNames;
  CJMenuBar* m_pMenuBar = nullptr;
  CJStaticText* m_pTitle = nullptr;
  CJListBoxFrame* m_pLayoutList = nullptr;
  CJStaticText* m_pHover = nullptr;
  CJStaticText* m_pSelection = nullptr;
  CJCheckBox* m_pEditPolygon = nullptr;
  CJStaticText* m_pLayersLabel = nullptr;
  CJButton* m_pAdd = nullptr;
  CJButton* m_pRemove = nullptr;
  CEditorLayerPanel* m_pLayerPanel = nullptr;
  bool m_bBuilt = false;
};
