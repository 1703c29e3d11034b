// The window through which a designer edits a shape: mouse, wheel, keys, the edit commands
// and a context menu go to its editable shape, and it draws the shape's segments, handles and
// points. The derived tool maps window positions to shape coordinates and sets the source.
#pragma once

#include <cstdint>

#include "ui/JWindow.h"
#include "vector/EditableShape2D.h"

class CJPopupMenu;

class CShape2DEditorTool : public CJWindow {
 public:
  explicit CShape2DEditorTool(CJWindow* parent);
  ~CShape2DEditorTool() override;

  // position is relative to the window.
  virtual void ScreenToShape(CShapePoint& out, CJPoint position) = 0;

  void Draw(COffsetClippedProxyFrame* target) override;
  bool OnMouseDown(int32_t button, CJPoint point) override;
  bool OnMouseUp(int32_t button, CJPoint point) override;
  bool OnMouseMove(CJPoint point, CJPoint moveInfo, int32_t& cursor) override;
  bool OnDrag(CJPoint point, CJPoint moveInfo, uint32_t buttonBits, int32_t& cursor) override;
  bool OnMouseWheel(int32_t steps, CJPoint point) override;
  bool OnKeyDown(int32_t key) override;
  bool Cut() override { return CutCommand(1); }
  bool Copy() override { return CopyCommand(1); }
  bool Paste() override { return PasteCommand(1); }
  bool Delete() override { return DeleteCommand(1); }
  int32_t GetCursorAt(CJPoint point) override;

  // flag 1 performs; anything else asks whether the command is available.
  bool CutCommand(int32_t flag);
  bool CopyCommand(int32_t flag);
  bool PasteCommand(int32_t flag);
  bool DeleteCommand(int32_t flag);

  // The context menu at a window position; the open menu or null.
  CJPopupMenu* OpenContextMenu(CJPoint position);
  // The window the menu goes on: the level editor's, else this tool's root.
  virtual CJWindow* GetContextMenuOwner();
  CJPopupMenu* GetOpenMenu() const { return m_pMenu; }
  void OnMenuClosed();
  // The cursor at a shape position: a toolkit cursor slot.
  int32_t GetShapeCursor(const CShapePoint& position);

  CEditableShape2D& GetEditableShape() { return m_Shape; }

 protected:
  CShapePoint ToShape(CJPoint screenPoint);
  CShapePoint MouseInShape();

  CEditableShape2D m_Shape;
  CJPopupMenu* m_pMenu = nullptr;  // in the tree while open
  class CMenuCloser* m_pMenuCloser = nullptr;
};
