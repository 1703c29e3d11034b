/*
 * Edits a vector outline by mouse and by command, on a copy of the shape taken from a source.
 * Apart from paste, changes are made to the copy and then handed back whole through Report. A
 * press adds a point while an outline is being drawn; otherwise it picks or inserts a point and
 * starts a drag, whose moves shift the selection and whose release may merge the dragged point.
 * The selection holds point indices, which lose their meaning when points are added or removed.
 */
#include "vector/EditableShape2D.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/MathTables.h"
#include "object/ClassInfo.h"
#include "vector/Shape2DProperty.h"
#include "vector/ShapeEditInput.h"

namespace {

const float kGrabDistance = 8.0f;
const float kMergeDistance = 4.0f;
const float kCurveDistance = 10.0f;
const float kAlignDistance = 16.0f;
const float kRefindDistance = 0.1f;

const CShape2D& EmptyShape() {
  static const CShape2D s_Empty(1, 10);
  return s_Empty;
}

}  // namespace

CShape2DContainer::CShape2DContainer() { ConstructOwnProperties(); }

CShape2DContainer::~CShape2DContainer() { DestructOwnProperties(); }

void CShape2DContainer::RegisterProperties(ClassInfo* info) {
  info->AddProperty(new CShape2DProperty("Shape", PROPERTY_OFFSET(CShape2DContainer, m_Shape),
                                         sizeof(CShape2D), 0, kPropertyShown, &EmptyShape(), 0));
}

IMPLEMENT_CLASS(CShape2DContainer, 1.0f, &CShape2DContainer::RegisterProperties);

// Passes the whole shape, not the difference, and does nothing without a source. In a drag newStep
// is 1 for the move that begins a step and 0 for those that continue it.
void CEditableShape2D::Report(int32_t newStep) {
  if (m_pSource) m_pSource->SetShape(*this, newStep);
}

// Copies the source's shape and drops any drawing, selection or drag that refers to the old
// points. The pointer is kept for later reports, so the source must stay alive while it is set
// here.
void CEditableShape2D::SetSource(CShape2DSource* source) {
  m_pSource = source;
  if (source)
    CopyFrom(source->GetShape());
  else
    Clear();
  m_bAdding = false;
  m_Selection.clear();
  m_bMouseDown = false;
  m_bMergePending = false;
}

void CEditableShape2D::SelectAll() {
  m_Selection.clear();
  for (uint32_t i = 0; i < GetPointCount(); ++i) m_Selection.push_back(int32_t(i));
  m_bStepBegun = false;
}

bool CEditableShape2D::IsSelected(int32_t index) const {
  return std::find(m_Selection.begin(), m_Selection.end(), index) != m_Selection.end();
}

void CEditableShape2D::ToggleSelected(int32_t index) {
  auto found = std::find(m_Selection.begin(), m_Selection.end(), index);
  if (found != m_Selection.end())
    m_Selection.erase(found);
  else
    m_Selection.push_back(index);
  m_bStepBegun = false;
}

void CEditableShape2D::SelectNext() {
  const int32_t count = int32_t(GetPointCount());
  if (count < 2) return;
  // With more than two points the last index is left out of the cycle; in a closed outline it
  // repeats point 0. Five points give 0, 1, 2, 3 and then 0 again. An empty selection counts as 0,
  // so the first call selects 1.
  const int32_t limit = count > 2 ? count - 1 : count;
  const int32_t i = m_Selection.empty() ? 0 : m_Selection.front();
  m_Selection.assign(1, i + 1 >= limit ? 0 : i + 1);
  m_bStepBegun = false;
}

void CEditableShape2D::SelectPrevious() {
  const int32_t count = int32_t(GetPointCount());
  if (count < 2) return;
  const int32_t limit = count > 2 ? count - 1 : count;
  const int32_t i = m_Selection.empty() ? 0 : m_Selection.front();
  m_Selection.assign(1, i <= 0 ? limit - 1 : i - 1);
  m_bStepBegun = false;
}

int32_t CEditableShape2D::FindNearestPoint(const CShapePoint& position, float radius,
                                           int32_t excluded) const {
  if (!m_pSource) return -1;
  const int32_t count = int32_t(GetPointCount());
  int32_t otherEnd = -1;
  // The ends of a closed outline lie on the same spot, so excluding one must exclude the other;
  // otherwise a dragged end would find its own twin as a merge target.
  if (excluded >= 0 && IsClosed()) {
    if (excluded == 0) otherEnd = count - 1;
    if (excluded == count - 1) otherEnd = 0;
  }
  // Squared distances are compared. A radius of FLT_MAX overflows to infinity here, so any finite
  // distance passes, which BeginDragAt uses to search without a limit.
  float best = radius * radius;
  int32_t found = -1;
  for (int32_t i = 0; i < count; ++i) {
    if (i == excluded || i == otherEnd) continue;
    const float dx = GetPoint(uint32_t(i)).x - position.x;
    const float dy = GetPoint(uint32_t(i)).y - position.y;
    const float d = dx * dx + dy * dy;
    if (d < best) {
      best = d;
      found = i;
    }
  }
  return found;
}

int32_t CEditableShape2D::FindSegment(const CShapePoint& position, float distance, float* t) const {
  if (!m_pSource) return -1;
  float hit = 0.0f;
  float best = distance;
  // A distance of zero or less searches without passing a limit. t is written even when no segment
  // is found, so test the returned index first.
  const int32_t segment = distance > 0.0f ? HitTestPath(position, hit, &best) : HitTestPath(position, hit);
  if (t) *t = hit;
  return segment;
}

bool CEditableShape2D::OnMouseDown(int32_t button, const CShapePoint& position) {
  if (button == 0 && !m_bAdding && GetPointCount() > 0) return BeginDragAt(position);
  if (button == 0) {
    m_BandAnchor = position;
    m_BandVector = CShapePoint{0.0f, 0.0f};
    if (!m_bAdding) {
      m_bAdding = true;
      Clear();
      m_Selection.clear();
    }
    if (GetPointCount() == 0) {
      MoveToPoint(position);
    } else if (GetPointCount() == 1) {
      LineToPoint(position);
    } else if (FindNearestPoint(position, kGrabDistance, -1) == 0) {
      ClosePolygon();
      m_bAdding = false;
    } else {
      LineToPoint(position);
    }
    Report(GetPointCount() >= 2 ? 1 : 0);
    return true;
  }
  if (button == 1 && m_bAdding && GetPointCount() > 0) {
    m_bMouseDown = false;
    // Button 1 ends the drawing. With Shift held the outline stays open, and nothing is reported
    // because its points were reported as they were added.
    if (!ShapeEditShiftDown()) {
      ClosePolygon();
      Report(1);
    }
    m_bAdding = false;
    return true;
  }
  return false;
}

bool CEditableShape2D::BeginDragAt(const CShapePoint& position) {
  int32_t i = FindNearestPoint(position, kGrabDistance, -1);
  const bool control = ShapeEditControlDown();
  // A press on a selected point keeps the whole selection, so that several points can be dragged
  // together.
  if (i >= 0 && !control) {
    if (!IsSelected(i)) {
      m_Selection.assign(1, i);
      m_bStepBegun = false;
    }
  } else if (i >= 0) {
    ToggleSelected(i);
  } else if (control) {
    return true;
  } else {
    m_Selection.clear();
    if (!m_pSource) return false;
    float t = 0.0f;
    const int32_t segment = FindSegment(position, kGrabDistance, &t);
    if (segment < 0 || !SplitSegment(uint32_t(segment), t)) return false;
    Report(1);
    // SplitSegment is used only for success, so the new point is looked up as the one nearest the
    // press, at any distance.
    i = FindNearestPoint(position, FLT_MAX, -1);
    if (i < 0) return false;
    m_Selection.assign(1, i);
    m_bStepBegun = false;
  }
  StartDrag(i, position);
  return true;
}

void CEditableShape2D::StartDrag(int32_t index, const CShapePoint& position) {
  m_DraggedPoint = index;
  m_bMergePending = false;
  m_bMergeCloses = false;
  m_bMouseDown = true;
  m_LastMouse = position;
}

bool CEditableShape2D::OnMouseMove(const CShapePoint& position) {
  const float dx = position.x - m_LastMouse.x;
  const float dy = position.y - m_LastMouse.y;
  m_LastMouse = position;
  m_BandVector = CShapePoint{position.x - m_BandAnchor.x, position.y - m_BandAnchor.y};
  if (!m_bMouseDown) return false;
  DragSelection(dx, dy);
  bool closes = false;
  // The merge is only noted here and carried out on release, so moving away before letting go
  // drops it.
  m_bMergePending = FindMergeTarget(position, closes);
  m_bMergeCloses = closes;
  return true;
}

void CEditableShape2D::DragSelection(float dx, float dy) {
  // An empty selection drags the whole shape. The indices are filled in during the loop because
  // DragPoint asks IsSelected and would otherwise move some points twice.
  const bool temporary = m_Selection.empty();
  if (temporary)
    for (uint32_t i = 0; i < GetPointCount(); ++i) m_Selection.push_back(int32_t(i));
  const std::vector<int32_t> selection = m_Selection;
  for (int32_t index : selection) DragPoint(index, dx, dy);
  Report(m_bStepBegun ? 0 : 1);
  m_bStepBegun = true;
  if (temporary) m_Selection.clear();
}

void CEditableShape2D::DragPoint(int32_t index, float dx, float dy) {
  const int32_t count = int32_t(GetPointCount());
  if (index < 0 || index >= count) return;
  // Read before the move, which can separate the two ends.
  const bool closed = IsClosed();
  uint32_t place = 0;
  const int32_t command = PointToCommand(uint32_t(index), &place);
  auto move = [this](int32_t i, float x, float y) {
    const CShapePoint p = GetPoint(uint32_t(i));
    SetPoint(uint32_t(i), CShapePoint{p.x + x, p.y + y});
  };
  if (command >= 0) {
    const uint32_t kind = GetCommand(uint32_t(command));
    // place is the point's position within its command. A cubic curve has two controls and then
    // its end, so place 2 gives 2 + 1 == 3 and marks the end.
    const bool isEnd = place + 1 == ShapeCommandPointCount(kind);
    // The cubic controls on either side of an end point, index - 1 and index + 1, travel with it.
    // Selected ones are skipped, as the loop in DragSelection moves them itself.
    if (isEnd && kind == kShapeCurve4 && !IsSelected(index - 1)) move(index - 1, dx, dy);
    if (isEnd && uint32_t(command) + 1 < GetCommandCount() &&
        GetCommand(uint32_t(command) + 1) == kShapeCurve4 && index + 1 < count && !IsSelected(index + 1))
      move(index + 1, dx, dy);
  }
  move(index, dx, dy);
  if (closed) {
    // The other end gets a copy of the moved point rather than the same shift, so both hold
    // identical coordinates and the outline stays closed.
    if (index == 0 && count > 1 && !IsSelected(count - 1)) SetPoint(uint32_t(count - 1), GetPoint(0));
    if (index == count - 1 && index != 0 && !IsSelected(0)) SetPoint(0, GetPoint(uint32_t(index)));
  }
}

bool CEditableShape2D::FindMergeTarget(const CShapePoint& position, bool& closes) const {
  closes = false;
  if (!m_bMouseDown || m_Selection.size() != 1) return false;
  const int32_t j = FindNearestPoint(position, kMergeDistance, m_DraggedPoint);
  if (j < 0) return false;
  const int32_t last = int32_t(GetPointCount()) - 1;
  const bool draggedEnd = m_DraggedPoint == 0 || m_DraggedPoint == last;
  const bool targetEnd = j == 0 || j == last;
  // Joining the two ends of an open outline closes it; any other merge deletes the dragged point.
  // With 6 points, dragging 5 onto 0 closes, and dragging 5 onto 2 deletes 5.
  closes = draggedEnd && targetEnd && j != m_DraggedPoint && !IsClosed();
  return true;
}

bool CEditableShape2D::OnMouseUp(int32_t button, const CShapePoint&) {
  if (button != 0 || !m_bMouseDown) return false;
  if (m_bMergePending) {
    if (m_bMergeCloses) {
      SetPoint(GetPointCount() - 1, GetPoint(0));
    } else {
      DeletePoint(uint32_t(m_DraggedPoint));
    }
    m_Selection.clear();
    m_bMergePending = false;
    Report(1);
  }
  m_bMouseDown = false;
  return true;
}

void CEditableShape2D::DeletePointAndDeselect(int32_t index) {
  if (index < 0 || uint32_t(index) >= GetPointCount()) return;
  DeletePoint(uint32_t(index));
  m_Selection.erase(std::remove(m_Selection.begin(), m_Selection.end(), index), m_Selection.end());
  Report(1);
  m_bStepBegun = false;
}

void CEditableShape2D::DeleteSelectedPoints() {
  // Positions are collected first because a deletion shifts the indices after it. Each point is
  // then found again within 0.1, and one no longer there is skipped.
  std::vector<CShapePoint> positions;
  for (int32_t index : m_Selection)
    if (index >= 0 && uint32_t(index) < GetPointCount()) positions.push_back(GetPoint(uint32_t(index)));
  for (const CShapePoint& p : positions) {
    const int32_t i = FindNearestPoint(p, kRefindDistance, -1);
    if (i >= 0) DeletePoint(uint32_t(i));
  }
  Report(1);
  m_Selection.clear();
}

// flag 1 carries out the command; other values only ask whether it is possible, which it is not
// during drawing. The clipboard commands below use flag in the same way.
bool CEditableShape2D::DeleteAll(int32_t flag) {
  if (m_bAdding) return false;
  if (flag == 1) {
    Clear();
    Report(1);
    m_Selection.clear();
  }
  return true;
}

bool CEditableShape2D::CanIncreaseCurveOrder(int32_t segment) const {
  if (segment < 0 || uint32_t(segment) >= GetCommandCount()) return false;
  const uint32_t kind = GetCommand(uint32_t(segment));
  return kind == kShapeLineTo || kind == kShapeCurve3;
}

bool CEditableShape2D::CanDecreaseCurveOrder(int32_t segment) const {
  if (segment < 0 || uint32_t(segment) >= GetCommandCount()) return false;
  const uint32_t kind = GetCommand(uint32_t(segment));
  return kind == kShapeCurve3 || kind == kShapeCurve4;
}

void CEditableShape2D::IncreaseCurveOrder(int32_t segment) {
  if (!CanIncreaseCurveOrder(segment)) return;
  const uint32_t kind = GetCommand(uint32_t(segment));
  SetSegmentKind(uint32_t(segment), kind == kShapeLineTo ? kShapeCurve3 : kShapeCurve4);
  Report(1);
}

void CEditableShape2D::DecreaseCurveOrder(int32_t segment) {
  if (!CanDecreaseCurveOrder(segment)) return;
  const uint32_t kind = GetCommand(uint32_t(segment));
  SetSegmentKind(uint32_t(segment), kind == kShapeCurve3 ? kShapeLineTo : kShapeCurve3);
  Report(1);
}

void CEditableShape2D::IncreaseCurveOrderAt(const CShapePoint& position) {
  const int32_t segment = FindSegment(position, kCurveDistance);
  if (segment < 0 || !CanIncreaseCurveOrder(segment)) return;
  const uint32_t kind = GetCommand(uint32_t(segment));
  // The steps of IncreaseCurveOrder are repeated here so that the control point is in place before
  // the single Report. For a quadratic curve the segment's first point is that control.
  SetSegmentKind(uint32_t(segment), kind == kShapeLineTo ? kShapeCurve3 : kShapeCurve4);
  CShape2DSegment geometry;
  if (GetCommand(uint32_t(segment)) == kShapeCurve3 && GetSegment(uint32_t(segment), geometry))
    SetPoint(geometry.m_FirstPoint, position);  // the curve bends through the pointer
  Report(1);
}

void CEditableShape2D::DecreaseCurveOrderAt(const CShapePoint& position) {
  const int32_t segment = FindSegment(position, kCurveDistance);
  if (segment >= 0) DecreaseCurveOrder(segment);
}

// Takes the box around all points, curve controls included, and rounds its centre to whole units.
// In the default rounding mode halves go to the even number: x from 0 to 5 gives 2.5 and so 2.
CShapePoint CEditableShape2D::GetCentre() const {
  const uint32_t count = GetPointCount();
  if (count == 0) return CShapePoint{0.0f, 0.0f};
  float minX = GetPoint(0).x, maxX = minX, minY = GetPoint(0).y, maxY = minY;
  for (uint32_t i = 1; i < count; ++i) {
    minX = std::min(minX, GetPoint(i).x);
    maxX = std::max(maxX, GetPoint(i).x);
    minY = std::min(minY, GetPoint(i).y);
    maxY = std::max(maxY, GetPoint(i).y);
  }
  return CShapePoint{std::nearbyint((minX + maxX) * 0.5f), std::nearbyint((minY + maxY) * 0.5f)};
}

void CEditableShape2D::Scale(float factor) {
  const CShapePoint c = GetCentre();
  for (uint32_t i = 0; i < GetPointCount(); ++i) {
    const CShapePoint p = GetPoint(i);
    SetPoint(i, CShapePoint{c.x + (p.x - c.x) * factor, c.y + (p.y - c.y) * factor});
  }
  Report(1);
}

void CEditableShape2D::FlipHorizontally() {
  const CShapePoint c = GetCentre();
  for (uint32_t i = 0; i < GetPointCount(); ++i)
    SetPoint(i, CShapePoint{c.x - (GetPoint(i).x - c.x), GetPoint(i).y});
  Report(1);
}

void CEditableShape2D::FlipVertically() {
  const CShapePoint c = GetCentre();
  for (uint32_t i = 0; i < GetPointCount(); ++i)
    SetPoint(i, CShapePoint{GetPoint(i).x, c.y - (GetPoint(i).y - c.y)});
  Report(1);
}

void CEditableShape2D::MoveCentreTo(const CShapePoint& centre) {
  const CShapePoint now = GetCentre();
  const float dx = centre.x - now.x, dy = centre.y - now.y;
  for (uint32_t i = 0; i < GetPointCount(); ++i)
    SetPoint(i, CShapePoint{GetPoint(i).x + dx, GetPoint(i).y + dy});
  Report(1);
}

void CEditableShape2D::Rotate(float radians) {
  const CShapePoint c = GetCentre();
  float s = 0.0f, k = 1.0f;
  TableSinCos(radians, &s, &k);
  for (uint32_t i = 0; i < GetPointCount(); ++i) {
    const float dx = GetPoint(i).x - c.x, dy = GetPoint(i).y - c.y;
    SetPoint(i, CShapePoint{c.x + k * dx - s * dy, c.y + s * dx + k * dy});
  }
  // The rotated points can span a box with another centre, so the shape is shifted back to the old
  // one. MoveCentreTo also makes the report for the rotation.
  MoveCentreTo(c);
}

void CEditableShape2D::SmartAlign() {
  if (m_Selection.size() < 2) SelectAll();
  const std::vector<int32_t> selection = m_Selection;
  const uint32_t count = GetPointCount();
  // Each point starts from positions that earlier ones have already changed. For x values 0, 10
  // and 20, point 0 averages with 10 and both go to 5; point 1, now at 5, then reaches 20, 15
  // away, and all three become 10.
  for (int32_t a : selection) {
    if (a < 0 || uint32_t(a) >= count) continue;
    const CShapePoint A = GetPoint(uint32_t(a));
    float sumX = A.x, sumY = A.y;
    int32_t partnersX = 0, partnersY = 0;
    for (int32_t b : selection) {
      if (b == a || b < 0 || uint32_t(b) >= count) continue;
      const CShapePoint B = GetPoint(uint32_t(b));
      if (std::fabs(A.x - B.x) <= kAlignDistance) sumX += B.x, ++partnersX;
      if (std::fabs(A.y - B.y) <= kAlignDistance) sumY += B.y, ++partnersY;
    }
    if (partnersX == 0 && partnersY == 0) continue;
    const float newX = partnersX ? sumX / float(partnersX + 1) : A.x;
    const float newY = partnersY ? sumY / float(partnersY + 1) : A.y;
    for (int32_t p : selection) {
      if (p < 0 || uint32_t(p) >= count) continue;
      CShapePoint P = GetPoint(uint32_t(p));
      if (std::fabs(A.x - P.x) <= kAlignDistance) P.x = newX;
      if (std::fabs(A.y - P.y) <= kAlignDistance) P.y = newY;
      SetPoint(uint32_t(p), P);
    }
  }
  Report(1);
}

// Opens a closed outline at the start of segment s. If that point is (100, 50), the new path
// starts at (104, 48) and ends at (96, 52), a gap of 8 by 4.
void CEditableShape2D::BreakShape(int32_t s) {
  const uint32_t commands = GetCommandCount();
  if (s <= 0 || uint32_t(s) >= commands || commands < 2) return;
  CShape2D opened(m_FillRule, GetPointCount() + 4);
  CShape2DSegment first;
  if (!GetSegment(uint32_t(s), first)) return;
  opened.MoveTo(first.m_Start.x + 4.0f, first.m_Start.y - 2.0f);
  // Segments s .. the last, then 1 .. s - 1; the end of the last one pulled back.
  std::vector<uint32_t> order;
  // With commands 0 to 4 and s = 3 the order is 3, 4, 1, 2.
  for (uint32_t i = uint32_t(s); i < commands; ++i) order.push_back(i);
  for (uint32_t i = 1; i < uint32_t(s); ++i) order.push_back(i);
  order.erase(std::remove_if(order.begin(), order.end(),
                             [this](uint32_t i) { return GetCommand(i) == kShapeMoveTo; }),
              order.end());
  for (size_t n = 0; n < order.size(); ++n) {
    CShape2DSegment segment;
    if (!GetSegment(order[n], segment)) continue;
    CShapePoint end = segment.m_End;
    if (n + 1 == order.size()) end = CShapePoint{end.x - 4.0f, end.y + 2.0f};
    switch (segment.m_Kind) {
      case kShapeCurve4:
        opened.Curve4ToPoints(segment.m_Control1, segment.m_Control2, end);
        break;
      case kShapeCurve3:
        opened.Curve3ToPoints(segment.m_Control1, end);
        break;
      default:
        opened.LineToPoint(end);
        break;
    }
  }
  CopyFrom(opened);
  m_Selection.clear();
  Report(1);
}

bool CEditableShape2D::CopyToClipboard(int32_t flag) {
  if (m_bAdding) return false;
  if (flag == 1) {
    CShape2DContainer container;
    container.m_Shape.CopyFrom(*this);
    ShapeEditCopyObject(&container);
  }
  return true;
}

bool CEditableShape2D::CutToClipboard(int32_t flag) {
  if (m_bAdding) return false;
  if (flag == 1) {
    // The copy must come first, since DeleteAll empties the shape.
    CopyToClipboard(1);
    DeleteAll(1);
  }
  return true;
}

bool CEditableShape2D::PasteFromClipboard(int32_t flag) {
  if (m_bAdding || !ShapeEditClipboardHolds(CShape2DContainer::SGetClassInfo())) return false;
  if (flag == 1) {
    CObject* object = ShapeEditPasteObject(CShape2DContainer::SGetClassInfo());
    if (auto* container = dynamic_cast<CShape2DContainer*>(object)) {
      if (m_pSource) m_pSource->SetShape(container->m_Shape, 1);
    }
    // The pasted object is owned here, and its shape has been handed on by now; deleting null does
    // nothing.
    delete object;
  }
  return true;
}
