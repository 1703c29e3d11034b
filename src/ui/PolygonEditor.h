// The window through which a designer reshapes a prop's outline on the playfield: a working
// copy of the outline with a point selection, handed back to its client after every change.
// The derived window maps mouse positions to outline coordinates; the client draws the outline.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/JWindow.h"
#include "vector/Polygon2D.h"

class CJPopupMenu;

class CPolygonEditTarget {
 public:
  virtual ~CPolygonEditTarget() = default;
  virtual const Polygon2D& GetPolygon() = 0;
  // The client copies the polygon.
  virtual void SetPolygon(const Polygon2D& polygon) = 0;
};

class CPolygonEditor : public CJWindow {
 public:
  explicit CPolygonEditor(CJWindow* parent);
  ~CPolygonEditor() override;

  // mouse is relative to the window.
  virtual void ScreenToPolygon(FPoint& out, CJPoint mouse) = 0;

  void SetTarget(CPolygonEditTarget* client);
  CPolygonEditTarget* GetTarget() const { return m_pClient; }
  void EndEdit() { EndNewPolygon(); }
  void EndNewPolygon();

  void SelectAll();
  void SelectNext();
  void SelectPrevious();
  void MoveSelection(float dx, float dy);
  void FlipOrder();
  void FlipHorizontally();
  void FlipVertically();
  void Rotate(float radians);
  void SmartAlign();
  void DeleteSelected();
  CJPopupMenu* OpenMenu(CJPoint mouse);
  void OnMenuClosed();

  bool CutCommand(int32_t flag);
  bool CopyCommand(int32_t flag);
  bool PasteCommand(int32_t flag);
  bool DeleteCommand(int32_t flag);

  void Draw(COffsetClippedProxyFrame* target) override;
  bool OnMouseDown(int32_t button, CJPoint point) override;
  bool OnMouseUp(int32_t button, CJPoint point) override;
  bool OnMouseMove(CJPoint point, CJPoint moveInfo, int32_t& cursor) override;
  bool OnDrag(CJPoint point, CJPoint moveInfo, uint32_t buttonBits, int32_t& cursor) override;
  bool OnKeyDown(int32_t key) override;
  bool Cut() override { return CutCommand(1); }
  bool Copy() override { return CopyCommand(1); }
  bool Paste() override { return PasteCommand(1); }
  bool Delete() override { return DeleteCommand(1); }
  int32_t GetCursorAt(CJPoint point) override;
  int32_t GetPolygonCursor(const FPoint& position);

  const Polygon2D& GetWorkingPolygon() const { return m_Polygon; }
  const std::vector<uint32_t>& GetSelection() const { return m_Selection; }
  bool IsDrawingNewPolygon() const { return m_bDrawingNew; }
  bool IsDragging() const { return m_bDragging; }
  bool IsMergePending() const { return m_bMergePending; }
  void SetVerticalScale(float scale) { m_VerticalScale = scale; }

 protected:
  FPoint ToPolygon(CJPoint screenPoint);
  void Notify();
  bool IsSelected(uint32_t index) const;
  FPoint SelectionCentre() const;
  // Selects every point when none is; true when it did, to clear again afterwards.
  bool SelectAllIfNone();
  int32_t NearPoint(const FPoint& p, int32_t excluded) const;

  Polygon2D m_Polygon;
  CPolygonEditTarget* m_pClient = nullptr;  // not owned
  float m_VerticalScale = 1.0f;
  bool m_bMergePending = false;
  bool m_bDrawingNew = false;
  bool m_bDragging = false;
  FPoint m_Anchor{0.0f, 0.0f};
  FPoint m_DragSum{0.0f, 0.0f};
  FPoint m_LastMouse{0.0f, 0.0f};
  std::vector<uint32_t> m_Selection;
  CJPopupMenu* m_pMenu = nullptr;
  class CPolygonMenuCloser* m_pMenuCloser = nullptr;
};
