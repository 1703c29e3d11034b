// The in-game level editor: a window over the whole screen that selects, moves, rotates,
// scales, groups, copies and pastes the props of the layout under the screen stack. A layout
// edit (F6) works on the layout list's own object and saves it when the editor closes; a
// live edit (F7) works on the running copies and saves nothing.
#pragma once

#include <cstdint>

#include "blit/Clip.h"
#include "editor/SelectedProps.h"
#include "object/ListFolderTree.h"
#include "object/NamedList.h"
#include "object/PairProperty.h"
#include "object/PointerToBeNulled.h"
#include "ui/FramedWindow.h"
#include "ui/JWindow.h"
#include "ui/PolygonEditor.h"
#include "ui/Shape2DEditorTool.h"

class CEditorToolPalette;
class CJButton;
class CJListBoxFrame;
class CJTextEdit;
class CLevelEditorWindow;
class CPlayfieldLayout;
class CProp;
class CPropShape;

// A tool of the level editor: not among the editor's children, it gets the editor's input
// first while it is the editor's sub-window.
template <typename ToolBase>
class CEditorToolWindow : public ToolBase {
 public:
  explicit CEditorToolWindow(const char* name);
  CLevelEditorWindow* GetEditorWindow() const { return m_pEditor; }
  // Whether the tool could work on the first selected prop now.
  virtual bool UpdateEnabledState() = 0;
  // Takes the first selected prop as the tool becomes the sub-window.
  virtual void TakeProp() = 0;
  // The prop the tool works on; null once it died or was let go.
  CProp* GetEditedProp() const;
  void ReleaseProp() { m_Prop.Set(nullptr); }

 protected:
  CLevelEditorWindow* m_pEditor = nullptr;  // not owned
  CWeakObjectPointer m_Prop;
};

class CEditorPolygonTool : public CEditorToolWindow<CPolygonEditor>, public CPolygonEditTarget {
 public:
  CEditorPolygonTool();
  void ScreenToPolygon(FPoint& out, CJPoint mouse) override;
  const Polygon2D& GetPolygon() override;
  void SetPolygon(const Polygon2D& polygon) override;
  void Update(float seconds) override;
  bool UpdateEnabledState() override;
  void TakeProp() override;

 private:
  Polygon2D* m_pEdited = nullptr;  // the prop's own polygon
  Polygon2D m_Empty;
};

class CEditorShapeTool : public CEditorToolWindow<CShape2DEditorTool>, public CShape2DSource {
 public:
  CEditorShapeTool();
  ~CEditorShapeTool() override;
  void ScreenToShape(CShapePoint& out, CJPoint position) override;
  const CShape2D& GetShape() override;
  void SetShape(const CShape2D& shape, int32_t newStep) override;
  void Update(float seconds) override;
  bool UpdateEnabledState() override;
  void TakeProp() override;

 private:
  CPropShape* EditedShape() const;
  CShape2D m_Empty{1, 10};
};

class CLevelEditorWindow : public CJWindow {
 public:
  explicit CLevelEditorWindow(bool liveEdit);
  ~CLevelEditorWindow() override;

  void Update(float seconds) override;
  void Draw(COffsetClippedProxyFrame* target) override;
  bool OnDoubleClick(int32_t button, CJPoint point, bool& alsoPress) override;
  bool OnMouseDown(int32_t button, CJPoint point) override;
  bool OnMouseUp(int32_t button, CJPoint point) override;
  bool OnMouseMove(CJPoint point, CJPoint moveInfo, int32_t& cursor) override;
  bool OnDrag(CJPoint point, CJPoint moveInfo, uint32_t buttonBits, int32_t& cursor) override;
  void OnDragEnd(CJPoint point, uint32_t buttonBit) override;
  void OnCaptureLost(uint32_t buttonBits) override;
  bool OnMouseWheel(int32_t delta, CJPoint point) override;
  bool OnKeyDown(int32_t key) override;
  bool Cut() override;
  bool Copy() override;
  bool Paste() override;
  // The menu's Delete and the delete half of Cut remove the selected props.
  bool Delete() override;

  bool IsLiveEdit() const { return m_bLiveEdit; }
  // The menus close the editor at its next update, outside their own handling; the
  // typed-command watcher stays off.
  void RequestClose() { m_bCloseByMenu = true; }
  // The selection, looking layer names up in the edited layout.
  CSelectedProps& GetSelection();
  CEditorToolPalette* GetPalette() const { return m_pPalette; }
  CEditorPolygonTool* GetPolygonTool() const { return m_pPolygonTool; }
  CEditorShapeTool* GetShapeTool() const { return m_pShapeTool; }
  CJWindow* GetSubWindow() const { return m_pSubWindow; }
  void SetSubWindow(CJWindow* window);
  void CloseSubWindow();
  bool IsRubberBandActive() const { return m_BandStart.x != -1 || m_BandStart.y != -1; }
  CRect GetRubberBand() const;

  // The commands.
  void MoveSelectionBy(int32_t dx, int32_t dy) { GetSelection().MoveSelectionBy(dx, dy); }
  void SpreadSelection(float distance) { GetSelection().SpreadSelection(distance); }
  void SelectAll() { GetSelection().SelectAll(); }
  void BringSelectedPropsForward() { GetSelection().BringForward(); }
  void BringSelectedPropsToFront() { GetSelection().BringToFront(); }
  void SendSelectedPropsToBack() { GetSelection().SendToBack(); }
  void SendSelectedPropsBackward() { GetSelection().SendBackward(); }
  void GroupSelectedProps();
  void UngroupSelectedProps() { GetSelection().UngroupSelectedProps(); }
  void MoveSelectedPropsToCurrentLayer() { GetSelection().MoveSelectedPropsToCurrentLayer(); }
  void EditSelectedPropProperties();
  void EditLevelProperties();
  void OpenCommandMenu();
  void OpenInsertPropWindow();
  void DeleteSelectedProps();
  // Every prop of the edited layout goes, each as a selected prop would.
  void DeleteAll();
  bool HasSelection();
  // What a prop about to be deleted must not leave behind: a property window on it or on
  // anything inside it, its place in the property history, a tool holding it.
  void ForgetPropBeforeDelete(CProp* prop);

 private:
  bool PasteSelection(CSelectedProps* pasted);

  CJWindow* m_pSubWindow = nullptr;  // one of the tools, not owned here
  CEditorToolPalette* m_pPalette = nullptr;
  CEditorPolygonTool* m_pPolygonTool = nullptr;
  CEditorShapeTool* m_pShapeTool = nullptr;
  CSelectedProps m_Selection;
  CIntPair m_BandStart{-1, -1};
  CIntPair m_BandEnd{-1, -1};
  bool m_bLiveEdit = false;
  bool m_bCloseByMenu = false;
};

// Asks for the class and the name of a prop to insert at a point of the edited layout.
class CInsertPropDialog : public CJFramedWindow {
 public:
  CInsertPropDialog(CJWindow* parent, const CIntPair& point);
  ~CInsertPropDialog() override;

  bool OnKeyDown(int32_t key) override;
  void OnChildNotify(CJWindow* child, int32_t code) override;

  void Ok();
  void Cancel();
  CNamedPointerList& GetClassNames() { return m_ClassNames; }
  CJListBoxFrame* GetClassList() const { return m_pClassList; }
  CJTextEdit* GetNameField() const { return m_pNameField; }
  CJButton* GetOkButton() const { return m_pOk; }
  // Chooses the entry whose text is given; false when there is none.
  bool ChooseClass(const char* text);
  static CInsertPropDialog* GetOpen();

 private:
  CIntPair m_Point;
  CNamedPointerList m_ClassNames;  // "(none)" first, then the prop classes with their indexes
  CNamedPointerList m_Names;
  CListFolderTree m_Tree{&m_ClassNames};
  CJListBoxFrame* m_pClassList = nullptr;
  CJTextEdit* m_pNameField = nullptr;
  CJButton* m_pOk = nullptr;
  CJButton* m_pCancel = nullptr;
  int32_t m_Chosen = 0;
};

// editLayout: true for a layout edit, false for a live edit. Does nothing when an editor is
// open already.
void OpenLevelEditor(bool editLayout);
// Saves a layout edit first; a layout that cannot be saved keeps the editor open with a box.
// True when the editor closed (or none was open).
bool CloseLevelEditor();
void SelectPropInLevelEditor(CProp* prop, int32_t mode);
// The index of the layer holding the prop under the mouse, -1 when none.
int32_t GetHoveredLayerIndex();
// The edited layout: the screen stack's background layout.
CPlayfieldLayout* GetEditedLayout();
// Saves the layout to its file, refusing (with a box) a file outside the data folder. False
// when nothing was written.
bool SaveEditedLayout(CPlayfieldLayout* layout);
// The game closes with the editors open: the property window's owner, the edited layout (not a
// live edit) and the set of an open "Levels" window are saved as their own closing would have
// saved them.
void SaveOpenEditsAtExit();
// A layout's file must stay inside the data folder: relative, no "..", no control character,
// and no link that leads outside.
bool IsLayoutFileNameSafe(const DString& fileName);

// The editor's answers to the game's keys and to the tools, installed at program load.
void InstallLevelEditorHooks();
