// Editing a shape in the editors: a working copy of the owner's shape with a point selection
// and the state of one mouse gesture. Every change is handed back to the owner (the source)
// with a flag that says whether it starts a new undo step, so one drag is one step.
#pragma once

#include <cstdint>
#include <vector>

#include "object/Object.h"
#include "vector/Shape2D.h"

class ClassInfo;

// The owner of the shape being edited.
class CShape2DSource {
 public:
  virtual ~CShape2DSource() = default;
  virtual const CShape2D& GetShape() = 0;
  // newStep 0: the change continues the step before it.
  virtual void SetShape(const CShape2D& shape, int32_t newStep) = 0;
};

// A shape on its way through the object clipboard.
class CShape2DContainer : public CObject {
  DECLARE_CLASS_INFO(CShape2DContainer, CObject)

 public:
  CShape2DContainer();
  ~CShape2DContainer() override;

  CShape2D m_Shape{1, 10};

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CEditableShape2D : public CShape2D {
 public:
  CEditableShape2D() : CShape2D(1, 10) {}

  void SetSource(CShape2DSource* source);
  CShape2DSource* GetSource() const { return m_pSource; }

  void SelectAll();
  void Deselect() { m_Selection.clear(); }
  void SelectNext();
  void SelectPrevious();
  bool IsSelected(int32_t index) const;
  const std::vector<int32_t>& GetSelection() const { return m_Selection; }

  // Positions in shape coordinates; buttons 0 left, 1 right.
  bool OnMouseDown(int32_t button, const CShapePoint& position);
  bool OnMouseMove(const CShapePoint& position);
  bool OnMouseUp(int32_t button, const CShapePoint& position);
  int32_t FindNearestPoint(const CShapePoint& position, float radius, int32_t excluded) const;
  bool FindMergeTarget(const CShapePoint& position, bool& closes) const;
  // The segment nearest within the distance (none: any distance), or -1; needs a source.
  int32_t FindSegment(const CShapePoint& position, float distance, float* t = nullptr) const;

  void DragSelection(float dx, float dy);
  void DeletePointAndDeselect(int32_t index);
  void DeleteSelectedPoints();
  // flag 1 performs; anything else only asks.
  bool DeleteAll(int32_t flag);

  bool CanIncreaseCurveOrder(int32_t segment) const;
  bool CanDecreaseCurveOrder(int32_t segment) const;
  void IncreaseCurveOrder(int32_t segment);
  void DecreaseCurveOrder(int32_t segment);
  void IncreaseCurveOrderAt(const CShapePoint& position);
  void DecreaseCurveOrderAt(const CShapePoint& position);

  void Scale(float factor);
  void Rotate(float radians);
  void FlipHorizontally();
  void FlipVertically();
  void MoveCentreTo(const CShapePoint& centre);
  CShapePoint GetCentre() const;
  void SmartAlign();
  void BreakShape(int32_t segment);

  bool CopyToClipboard(int32_t flag);
  bool CutToClipboard(int32_t flag);
  bool PasteFromClipboard(int32_t flag);

  // Leaves a drag without applying a pending merge.
  void CancelMouseDown() { m_bMouseDown = false; }

  bool IsAdding() const { return m_bAdding; }
  bool IsMouseDown() const { return m_bMouseDown; }
  bool IsMergePending() const { return m_bMergePending; }
  CShapePoint GetBandAnchor() const { return m_BandAnchor; }
  CShapePoint GetBandVector() const { return m_BandVector; }
  int32_t m_HoverSegment = -1;
  int32_t m_HoverPoint = -1;

 private:
  void Report(int32_t newStep);
  bool BeginDragAt(const CShapePoint& position);
  void StartDrag(int32_t index, const CShapePoint& position);
  void DragPoint(int32_t index, float dx, float dy);
  void ToggleSelected(int32_t index);

  CShape2DSource* m_pSource = nullptr;  // not owned
  int32_t m_DraggedPoint = -1;
  bool m_bMergePending = false;
  bool m_bMergeCloses = false;
  bool m_bAdding = false;
  CShapePoint m_LastMouse{0.0f, 0.0f};
  bool m_bMouseDown = false;
  CShapePoint m_BandAnchor{0.0f, 0.0f};
  CShapePoint m_BandVector{0.0f, 0.0f};
  bool m_bStepBegun = false;
  std::vector<int32_t> m_Selection;
};
