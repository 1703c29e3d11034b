/*
 * Turns mouse, wheel, key and menu input into edits of m_Shape and draws that shape with its
 * points and curve handles. Mouse events pass through ToShape, which makes a screen position
 * relative to the window and hands it to ScreenToShape; Draw has no inverse of that mapping and
 * derives one by probing two positions. The context menu's commands refer directly to m_Shape, so
 * the menu must not outlive the tool, and a hidden child window of the menu tells the tool when
 * the menu goes.
 */
#include "ui/Shape2DEditorTool.h"

#include <cmath>

#include "blit/Color.h"
#include "frame/ProxyFrame.h"
#include "platform/Keyboard.h"
#include "ui/Cursors.h"
#include "ui/EditorToolHooks.h"
#include "ui/Menu.h"
#include "vector/OutlineRenderer.h"
#include "vector/ShapeEditInput.h"

namespace {

const float kDegree = 0.017453292f;
const float kMenuDistance = 10.0f;
const float kAddPointDistance = 5.0f;

}  // namespace

// A child of the open menu: it goes when the menu goes.
class CMenuCloser : public CJWindow {
 public:
  CMenuCloser(CJWindow* parent, CShape2DEditorTool* tool) : CJWindow(parent), m_pTool(tool) {
    // Never shown: the window exists for the sake of its destructor.
    SetVisible(false, 0);
  }
  ~CMenuCloser() override {
    if (m_pTool) m_pTool->OnMenuClosed();
  }
  // Not owned. The tool's destructor sets it to null, so that closing the menu does not call into
  // a tool that is going away.
  CShape2DEditorTool* m_pTool;
};

CShape2DEditorTool::CShape2DEditorTool(CJWindow* parent) : CJWindow(parent) {
  SetTitleFromText("Shape2DEditorTool");
}

CShape2DEditorTool::~CShape2DEditorTool() {
  // The menu's commands point here: the menu goes first.
  if (m_pMenuCloser) {
    m_pMenuCloser->m_pTool = nullptr;
    // Kept in a local because the members are cleared before Destroy runs.
    CJPopupMenu* menu = m_pMenu;
    m_pMenuCloser = nullptr;
    m_pMenu = nullptr;
    if (menu) menu->Destroy();
  }
}

void CShape2DEditorTool::OnMenuClosed() {
  m_pMenuCloser = nullptr;
  m_pMenu = nullptr;
  // The marks were set by OpenContextMenu to show what its commands apply to, so they go with the
  // menu.
  m_Shape.m_HoverPoint = -1;
  m_Shape.m_HoverSegment = -1;
}

CShapePoint CShape2DEditorTool::ToShape(CJPoint screenPoint) {
  CShapePoint p{0.0f, 0.0f};
  ScreenToShape(p, CJPoint{screenPoint.x - m_ScreenRect.left, screenPoint.y - m_ScreenRect.top});
  return p;
}

CShapePoint CShape2DEditorTool::MouseInShape() {
  int32_t x = 0, y = 0;
  GetMouse()->GetPosition(&x, &y);
  return ToShape(CJPoint{x, y});
}

// The shape gets the press first. Button 1 opens the menu only if the shape declined it; a
// declined button 0 is reported as unhandled, and other buttons are swallowed.
bool CShape2DEditorTool::OnMouseDown(int32_t button, CJPoint point) {
  if (m_Shape.OnMouseDown(button, ToShape(point))) return true;
  if (button == 1) {
    OpenContextMenu(CJPoint{point.x - m_ScreenRect.left, point.y - m_ScreenRect.top});
    return true;
  }
  return button != 0;
}

bool CShape2DEditorTool::OnMouseUp(int32_t button, CJPoint point) {
  return m_Shape.OnMouseUp(button, ToShape(point));
}

bool CShape2DEditorTool::OnMouseMove(CJPoint point, CJPoint, int32_t& cursor) {
  const CShapePoint p = ToShape(point);
  const bool handled = m_Shape.OnMouseMove(p);
  // Asked after the shape has processed the move, so the cursor reflects the new state.
  cursor = GetShapeCursor(p);
  return handled;
}

bool CShape2DEditorTool::OnDrag(CJPoint point, CJPoint moveInfo, uint32_t, int32_t& cursor) {
  // A drag needs no separate path, since the shape itself knows whether the mouse is down.
  return OnMouseMove(point, moveInfo, cursor);
}

bool CShape2DEditorTool::OnMouseWheel(int32_t steps, CJPoint) {
  const bool shift = ShapeEditShiftDown();
  if (ShapeEditControlDown()) {
    // With Control, 64 steps double the size and 64 steps back halve it again. Shift makes a step
    // count as ten: 3 steps scale by 2^(30/64), about 1.38. Without Control the wheel rotates by 1
    // or 10 degrees a step.
    const float notch = std::pow(2.0f, 1.0f / 64.0f);
    m_Shape.Scale(std::pow(shift ? std::pow(notch, 10.0f) : notch, float(steps)));
  } else {
    m_Shape.Rotate(float(steps) * (shift ? 10.0f : 1.0f) * kDegree);
  }
  return true;
}

bool CShape2DEditorTool::OnKeyDown(int32_t key) {
  // While points are being added no key is handled here, so none can alter the half-built shape.
  if (m_Shape.IsAdding()) return false;
  const CShapePoint mouse = MouseInShape();
  const bool shift = ShapeEditShiftDown();
  const float step = shift ? 10.0f : 1.0f;
  switch (key) {
    case 6:
      m_Shape.DragSelection(0.0f, -step);
      return true;
    case 10:
      m_Shape.DragSelection(0.0f, step);
      return true;
    case 11:
      m_Shape.DragSelection(-step, 0.0f);
      return true;
    case 12:
      m_Shape.DragSelection(step, 0.0f);
      return true;
    case 9:
      if (shift)
        m_Shape.SelectPrevious();
      else
        m_Shape.SelectNext();
      return true;
    case 17:
      // With nothing selected the key is reported as unhandled.
      if (m_Shape.GetSelection().empty()) return false;
      m_Shape.DeleteSelectedPoints();
      return true;
    case 27:
      // Cancels a press in progress; without one the key stays unhandled.
      if (!m_Shape.IsMouseDown()) return false;
      ReturnMouseToEditorWindow();
      m_Shape.CancelMouseDown();
      return true;
    case 43:
    case 61:
      // 1.1892071 is the fourth root of 2 and 0.8408964 its inverse: four presses double the size,
      // and one press each way restores it.
      m_Shape.Scale(shift ? 2.0f : 1.1892071f);
      return true;
    case 45:
      m_Shape.Scale(shift ? 0.5f : 0.8408964f);
      return true;
    case 46:
      m_Shape.IncreaseCurveOrderAt(mouse);
      return true;
    case 44:
      m_Shape.DecreaseCurveOrderAt(mouse);
      return true;
    case 65:
    case 97:
      // Shift is read from the keyboard, not from the letter's case, so a capital typed without
      // Shift still selects all.
      if (shift)
        m_Shape.Deselect();
      else
        m_Shape.SelectAll();
      return true;
    case 68:
    case 100:
      m_Shape.Deselect();
      return true;
    case 72:
    case 104:
      m_Shape.FlipHorizontally();
      return true;
    case 86:
    case 118:
      m_Shape.FlipVertically();
      return true;
    case 76:
    case 108:
      m_Shape.SmartAlign();
      return true;
    case 82:
    case 114:
      m_Shape.Rotate((shift ? -5.0f : 5.0f) * kDegree);
      return true;
    default:
      break;
  }
  if (key >= 48 && key <= 57) {
    // Indexed by digit but meant for the order of the key row: 1 to 5 turn by -90, -45, -15, -5
    // and -1 degrees, 6 to 9 and then 0 by 1, 5, 15, 45 and 90. Key 52, the digit 4, reads entry 4
    // and turns by -5.
    static const float kDigitDegrees[10] = {90, -90, -45, -15, -5, -1, 1, 5, 15, 45};
    m_Shape.Rotate(kDigitDegrees[key - 48] * kDegree);
    return true;
  }
  if (key == 18) {
    int32_t x = 0, y = 0;
    GetMouse()->GetPosition(&x, &y);
    OpenContextMenu(CJPoint{x - m_ScreenRect.left, y - m_ScreenRect.top});
    return true;
  }
  return false;
}

bool CShape2DEditorTool::CutCommand(int32_t flag) {
  if (m_Shape.IsAdding()) return false;
  // Any other flag changes nothing and just answers that cutting is possible, which it is unless
  // points are being added.
  if (flag == 1) {
    m_Shape.CopyToClipboard(1);
    m_Shape.DeleteAll(1);
  }
  return true;
}

bool CShape2DEditorTool::CopyCommand(int32_t flag) { return m_Shape.CopyToClipboard(flag); }
bool CShape2DEditorTool::PasteCommand(int32_t flag) { return m_Shape.PasteFromClipboard(flag); }
bool CShape2DEditorTool::DeleteCommand(int32_t flag) { return m_Shape.DeleteAll(flag); }

CJWindow* CShape2DEditorTool::GetContextMenuOwner() { return GetEditorToolMenuOwner(this); }

// position is relative to the window. Returns null, leaving an open menu alone, when there is no
// owner to put the menu in.
CJPopupMenu* CShape2DEditorTool::OpenContextMenu(CJPoint position) {
  CJWindow* owner = GetContextMenuOwner();
  if (!owner) return nullptr;
  // The old menu goes before the new hover marks are set, because its closer clears the marks and
  // m_pMenu through OnMenuClosed.
  if (m_pMenu) m_pMenu->Destroy();
  CShapePoint p{0.0f, 0.0f};
  ScreenToShape(p, position);
  // The commands below capture this reference, which stays valid because the tool's destructor
  // destroys the menu first.
  CEditableShape2D& shape = m_Shape;
  auto* menu = new CJPopupMenu(owner);
  auto add = [menu](const char* title, std::function<void()> run, std::function<bool()> enabled = nullptr) {
    menu->AddEntry(new CJMenuEntry(menu, title, new CFunctionCommand(std::move(run), std::move(enabled)), 0));
  };
  const int32_t point = shape.FindNearestPoint(p, kMenuDistance, -1);
  if (point >= 0) {
    shape.m_HoverPoint = point;
    add(
        "&Del&ete Point", [&shape, point] { shape.DeletePointAndDeselect(point); },
        [&shape, point] { return uint32_t(point) < shape.GetPointCount(); });
    menu->AddSeparator();
  }
  const int32_t segment = shape.FindSegment(p, kMenuDistance);
  if (segment >= 0) {
    shape.m_HoverSegment = segment;
    add(
        "&> Increase Curve Order", [&shape, segment] { shape.IncreaseCurveOrder(segment); },
        [&shape, segment] { return shape.CanIncreaseCurveOrder(segment); });
    add(
        "&< Decrease Curve Order", [&shape, segment] { shape.DecreaseCurveOrder(segment); },
        [&shape, segment] { return shape.CanDecreaseCurveOrder(segment); });
    menu->AddSeparator();
  }
  add("Select &All Points", [&shape] { shape.SelectAll(); });
  add("Select Next Point  &Tab&", [&shape] { shape.SelectNext(); });
  menu->AddSeparator();
  add("Flip &Horizontally", [&shape] { shape.FlipHorizontally(); });
  add("Flip &Vertically", [&shape] { shape.FlipVertically(); });
  // The two factors are the square root of 2 and its inverse, so up followed by down restores the
  // size and two steps up double it.
  add("&+ Scale Up", [&shape] { shape.Scale(1.4142135f); });
  add("&- Scale Down", [&shape] { shape.Scale(0.7071068f); });
  // In radians, about 29 degrees.
  add("&Rotate (can use 0-9)", [&shape] { shape.Rotate(0.5f); });
  add("Smart A&lign", [&shape] { shape.SmartAlign(); });
  if (shape.GetCommandCount() > 2 && shape.IsClosed() && shape.GetSource()) {
    float t = 0.0f;
    int32_t broken = shape.FindSegment(p, 0.0f, &t);
    if (broken >= 0) {
      // Past the middle of a segment the break moves on to the next command, and after the last it
      // wraps to 1, not 0. With 5 commands and t at 0.8, segment 2 gives 3 and segment 4 gives 1.
      if (t > 0.5f) broken = uint32_t(broken) + 1 >= shape.GetCommandCount() ? 1 : broken + 1;
      menu->AddSeparator();
      add("Break Shape", [&shape, broken] { shape.BreakShape(broken); });
    }
  }
  // Made a child of the menu, so that it is destroyed along with it however the menu closes.
  m_pMenuCloser = new CMenuCloser(menu, this);
  menu->AddChild(m_pMenuCloser, 0, nullptr, 0, 0, 0);
  m_pMenu = menu;
  owner->AddToTopLevel(menu, 0);
  return menu;
}

// The tests run by priority: adding, then a held mouse button, then a point in reach, then a
// segment. A point thus wins over the segment it lies on, and holding Control suppresses the
// add-point cursor.
int32_t CShape2DEditorTool::GetShapeCursor(const CShapePoint& p) {
  if (m_Shape.IsAdding()) return kJWindowCursorAddPoint;
  if (m_Shape.IsMouseDown()) {
    bool closes = false;
    if (!m_Shape.FindMergeTarget(p, closes)) return 6;
    return closes ? kJWindowCursorNewPolygon : kJWindowCursorDelete;
  }
  if (m_Shape.FindNearestPoint(p, kMenuDistance, -1) >= 0) return 6;
  if (!ShapeEditControlDown() && m_Shape.GetSource() && m_Shape.FindSegment(p, kAddPointDistance) >= 0)
    return kJWindowCursorAddPoint;
  return m_Shape.GetPointCount() == 0 ? kJWindowCursorNewPolygon : 0;
}

int32_t CShape2DEditorTool::GetCursorAt(CJPoint point) {
  CShapePoint p{0.0f, 0.0f};
  // Unlike ToShape, this takes the point as already relative to the window.
  ScreenToShape(p, point);
  return GetShapeCursor(p);
}

void CShape2DEditorTool::Draw(COffsetClippedProxyFrame* target) {
  if (!target) return;
  CShapePoint o{0.0f, 0.0f}, m{0.0f, 0.0f};
  // Recovers the scale from two probes: if 10000 pixels span 5000 shape units, z is 2, and a point
  // 3 units right of o lands at pixel 6. The horizontal scale serves both axes, so the mapping
  // must scale them alike and must not rotate.
  ScreenToShape(o, CJPoint{0, 0});
  ScreenToShape(m, CJPoint{10000, 10000});
  const float span = m.x - o.x;
  // Written as a negated comparison so that a NaN span is rejected as well.
  if (!(std::fabs(span) > 1e-6f) || !std::isfinite(span)) return;  // a mapping that shows nothing
  const float z = 10000.0f / span;
  auto toWindow = [&](const CShapePoint& q) { return CShapePoint{(q.x - o.x) * z, (q.y - o.y) * z}; };
  const CEditableShape2D& shape = m_Shape;
  if (shape.IsAdding()) {
    const CShapePoint a = toWindow(shape.GetBandAnchor());
    const CShapePoint b = toWindow(CShapePoint{shape.GetBandAnchor().x + shape.GetBandVector().x,
                                               shape.GetBandAnchor().y + shape.GetBandVector().y});
    target->DrawLine(a.x, a.y, b.x, b.y, CColor::CColorRGBA(200, 200, 200, 255), 1.0f);
  }
  const CColor green = CColor::CColorRGBA(0, 255, 0, 255);
  const CColor yellow = CColor::CColorRGBA(255, 255, 0, 255);
  for (uint32_t c = 0; c < shape.GetCommandCount(); ++c) {
    CShape2DSegment segment;
    if (!shape.GetSegment(c, segment) || segment.m_Kind == kShapeMoveTo) continue;
    const CShapePoint s = toWindow(segment.m_Start), e = toWindow(segment.m_End);
    if (segment.m_Kind == kShapeLineTo) {
      target->DrawLine(s.x, s.y, e.x, e.y, green, 1.0f);
      continue;
    }
    const CShapePoint c1 = toWindow(segment.m_Control1), c2 = toWindow(segment.m_Control2);
    CShape2D curve(1, 4);
    // The curve is rebuilt in window coordinates, so its line width does not grow with the zoom.
    curve.MoveToPoint(s);
    if (segment.m_Kind == kShapeCurve4)
      curve.Curve4ToPoints(c1, c2, e);
    else
      curve.Curve3ToPoints(c1, e);
    CShape2DOutlineRenderer outline;
    outline.m_Colour = green;
    outline.m_Width = int32_t(c) == shape.m_HoverSegment ? 2.0f : 1.0f;
    outline.m_pShape = &curve;
    target->DrawRenderable(&outline);
    // Handles: with two control points each end is joined to its own, with one control point both
    // ends are joined to it.
    if (segment.m_Kind == kShapeCurve4) {
      target->DrawLine(s.x, s.y, c1.x, c1.y, yellow, 1.0f);
      target->DrawLine(c2.x, c2.y, e.x, e.y, yellow, 1.0f);
    } else {
      target->DrawLine(s.x, s.y, c1.x, c1.y, yellow, 1.0f);
      target->DrawLine(c1.x, c1.y, e.x, e.y, yellow, 1.0f);
    }
  }
  for (uint32_t i = 0; i < shape.GetPointCount(); ++i) {
    const CShapePoint q = shape.GetPoint(i);
    const CColor colour = int32_t(i) == shape.m_HoverPoint ? CColor::CColorRGBA(255, 96, 96, 255)
                                                           : CColor::CColorRGBA(255, 255, 255, 255);
    if (shape.IsSelected(int32_t(i))) {
      const CShapePoint w = toWindow(q);
      const int32_t x = int32_t(w.x), y = int32_t(w.y);
      target->DrawRectOutlineCoords(x - 2, y - 2, x + 4, y + 4,
                                    shape.IsMergePending() ? CColor::CColorRGBA(255, 0, 0, 255) : colour);
    } else {
      // Truncating before scaling puts the four pixels on the corners of the whole shape unit
      // around the point. An offset of 3.7 at a zoom of 8 gives 24 and 32, so the marks spread as
      // the zoom grows.
      const int32_t x0 = int32_t(std::trunc(q.x - o.x) * z), x1 = int32_t(std::trunc(q.x - o.x + 1.0f) * z);
      const int32_t y0 = int32_t(std::trunc(q.y - o.y) * z), y1 = int32_t(std::trunc(q.y - o.y + 1.0f) * z);
      target->SetPixel(x0, y0, colour);
      target->SetPixel(x1, y0, colour);
      target->SetPixel(x0, y1, colour);
      target->SetPixel(x1, y1, colour);
    }
  }
}
