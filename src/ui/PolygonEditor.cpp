/*
 * Edits a private copy of a client's polygon with mouse, keys and a pop-up menu, and sends the
 * whole polygon back through Notify after a change. SetTarget loads the copy and resets the state.
 * Mouse input either places points of a new outline, while m_bDrawingNew is set, or selects,
 * inserts and drags points of an existing one. The editing commands share m_Selection, a list of
 * point indexes, and many fall back to the whole outline when it is empty. Indexes shift when
 * points are removed, so code that removes points clears the selection afterwards.
 */
#include "ui/PolygonEditor.h"

#include <algorithm>
#include <cmath>

#include "blit/Color.h"
#include "core/MathTables.h"
#include "frame/ProxyFrame.h"
#include "platform/Keyboard.h"
#include "ui/Cursors.h"
#include "ui/EditorToolHooks.h"
#include "ui/Menu.h"
#include "vector/PolygonPoints.h"
#include "vector/ShapeEditInput.h"

namespace {

// The square of a radius of 10, so that distances can be compared without a root. An offset of (6,
// 7) gives 85 and is near; (6, 8) gives exactly 100 and is not, as NearPoint tests with less-than.
const float kNearSquared = 100.0f;
const float kNearOutline = 10.0f;
// Applied to x and y separately, with the limit itself included.
const float kAlignDistance = 16.0f;

}  // namespace

// Invisible child of the pop-up menu whose destructor tells the editor that the menu is gone, so
// the editor does not keep a dangling m_pMenu.
class CPolygonMenuCloser : public CJWindow {
 public:
  CPolygonMenuCloser(CJWindow* parent, CPolygonEditor* editor) : CJWindow(parent), m_pEditor(editor) {
    SetVisible(false, 0);
  }
  ~CPolygonMenuCloser() override {
    if (m_pEditor) m_pEditor->OnMenuClosed();
  }
  CPolygonEditor* m_pEditor;
};

CPolygonEditor::CPolygonEditor(CJWindow* parent) : CJWindow(parent) { SetTitleFromText("PolygonEditor"); }

CPolygonEditor::~CPolygonEditor() {
  if (m_pMenuCloser) {
    // Detached before the menu is destroyed, or the closer would call back into a half-destroyed
    // editor. The menu has to go too, because its commands capture this editor.
    m_pMenuCloser->m_pEditor = nullptr;
    CJPopupMenu* menu = m_pMenu;
    m_pMenuCloser = nullptr;
    m_pMenu = nullptr;
    if (menu) menu->Destroy();
  }
}

void CPolygonEditor::OnMenuClosed() {
  m_pMenuCloser = nullptr;
  m_pMenu = nullptr;
}

// A null client leaves an empty polygon. The selection is dropped because its indexes belong to
// the previous outline, and the client is not notified of its own data.
void CPolygonEditor::SetTarget(CPolygonEditTarget* client) {
  m_pClient = client;
  if (client)
    m_Polygon.CopyFrom(client->GetPolygon());
  else
    m_Polygon.Clear();
  m_bDrawingNew = false;
  m_bDragging = false;
  m_bMergePending = false;
  m_Selection.clear();
}

void CPolygonEditor::Notify() {
  if (m_pClient) m_pClient->SetPolygon(m_Polygon);
}

FPoint CPolygonEditor::ToPolygon(CJPoint screenPoint) {
  FPoint p{0.0f, 0.0f};
  // ScreenToPolygon works from the window's own corner, so the window position is taken off first.
  ScreenToPolygon(p, CJPoint{screenPoint.x - m_ScreenRect.left, screenPoint.y - m_ScreenRect.top});
  return p;
}

bool CPolygonEditor::IsSelected(uint32_t index) const {
  return std::find(m_Selection.begin(), m_Selection.end(), index) != m_Selection.end();
}

// Centre of the bounding box, not the average of the points. Indexes past the end are skipped, and
// with none left the result is (0, 0).
FPoint CPolygonEditor::SelectionCentre() const {
  bool any = false;
  float minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (uint32_t i : m_Selection) {
    if (i >= m_Polygon.GetCount()) continue;
    const FPoint& p = m_Polygon.GetPoint(i);
    if (!any) {
      minX = maxX = p.x;
      minY = maxY = p.y;
      any = true;
    }
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  if (!any) return FPoint{0.0f, 0.0f};
  // Rounding keeps whole coordinates whole when points are mirrored: x from 0 to 9 gives 4.5,
  // which becomes 4 in the default rounding mode, and 9 then mirrors to -1.
  return FPoint{std::nearbyint((minX + maxX) * 0.5f), std::nearbyint((minY + maxY) * 0.5f)};
}

// Returns true when it made the selection itself, which tells the caller to clear it again when
// done.
bool CPolygonEditor::SelectAllIfNone() {
  if (!m_Selection.empty()) return false;
  SelectAll();
  return true;
}

// Index of the vertex within the radius, or -1. A dragged point must be passed as excluded, since
// it would otherwise find itself at distance 0.
int32_t CPolygonEditor::NearPoint(const FPoint& p, int32_t excluded) const {
  float squared = 0.0f;
  const int32_t v = m_Polygon.FindNearestVertex(p, &squared, excluded);
  return v >= 0 && squared < kNearSquared ? v : -1;
}

bool CPolygonEditor::OnMouseDown(int32_t button, CJPoint point) {
  const FPoint p = ToPolygon(point);
  m_LastMouse = p;
  if (button == 1) {
    if (m_bDrawingNew)
      EndNewPolygon();
    else
      OpenMenu(CJPoint{point.x - m_ScreenRect.left, point.y - m_ScreenRect.top});
    return true;
  }
  if (button != 0) return false;
  if (!m_bDrawingNew && m_Polygon.GetCount() > 0) {
    const bool control = ShapeEditControlDown();
    const int32_t v = NearPoint(p, -1);
    if (v >= 0) {
      if (!control) {
        // Pressing a point that is already selected keeps the whole selection, so a group can be
        // dragged by any of its members.
        if (!IsSelected(uint32_t(v))) m_Selection.assign(1, uint32_t(v));
      } else if (IsSelected(uint32_t(v))) {
        m_Selection.erase(std::find(m_Selection.begin(), m_Selection.end(), uint32_t(v)));
      } else {
        m_Selection.push_back(uint32_t(v));
      }
      m_bDragging = true;
      m_bMergePending = false;
      return true;
    }
    // Missing a point with Control held keeps the selection collected so far.
    if (control) return true;
    m_Selection.clear();
    float distance = 0.0f;
    int32_t edge = m_Polygon.FindNearestPoint(p, kNearOutline, &distance, -1, nullptr);
    if (edge < 0 || distance >= kNearOutline || m_Polygon.GetCount() >= Polygon2D::kMaxPoints) return false;
    // The last index is treated as index 0: with five stored points, 4 becomes 0 and the inserted
    // point is selected as index 1.
    if (uint32_t(edge) == m_Polygon.GetCount() - 1) edge = 0;
    const uint32_t before = m_Polygon.GetCount();
    m_Polygon.InsertPoint(p.x, p.y, edge);
    if (m_Polygon.GetCount() == before) return false;  // a point the outline refused
    m_Selection.assign(1, uint32_t(edge) + 1);
    // The new point is selected and dragged at once, so one press can both insert and position it.
    m_bDragging = true;
    m_bMergePending = false;
    Notify();
    return true;
  }
  // The anchor is the point just placed. Restarting the sum here makes the preview line in Draw
  // begin at it.
  m_Anchor = p;
  m_DragSum = FPoint{0.0f, 0.0f};
  if (!m_bDrawingNew) {
    m_bDrawingNew = true;
    m_Polygon.Clear();
    m_Selection.clear();
  }
  m_Polygon.InsertPoint(p.x, p.y, -1);
  Notify();
  return true;
}

bool CPolygonEditor::OnMouseMove(CJPoint point, CJPoint, int32_t& cursor) {
  const FPoint p = ToPolygon(point);
  const FPoint d{p.x - m_LastMouse.x, p.y - m_LastMouse.y};
  m_LastMouse = p;
  m_DragSum.x += d.x;
  m_DragSum.y += d.y;
  cursor = GetPolygonCursor(p);
  if (!m_bDragging) return false;
  MoveSelection(d.x, d.y);
  // Recomputed on every move of a drag, so pulling the point away from its neighbour again cancels
  // the merge.
  m_bMergePending = m_Selection.size() == 1 && m_Selection[0] < m_Polygon.GetCount() &&
                    NearPoint(m_Polygon.GetPoint(m_Selection[0]), int32_t(m_Selection[0])) >= 0;
  return true;
}

bool CPolygonEditor::OnDrag(CJPoint point, CJPoint moveInfo, uint32_t, int32_t& cursor) {
  return OnMouseMove(point, moveInfo, cursor);
}

bool CPolygonEditor::OnMouseUp(int32_t button, CJPoint) {
  if (button != 0) return false;
  const bool was = m_bDragging;
  if (m_bDragging && m_bMergePending && m_Selection.size() == 1) {
    // Merging means removing the dragged point; the one it was dropped on stays where it is.
    m_Polygon.RemovePoint(m_Selection[0]);
    m_Selection.clear();
    Notify();
  }
  m_bMergePending = false;
  m_bDragging = false;
  return was;
}

void CPolygonEditor::EndNewPolygon() {
  m_bDragging = false;
  if (m_bDrawingNew) {
    // Holding Shift leaves the outline open. No notification is needed then, because each point
    // was sent when it was placed.
    if (!ShapeEditShiftDown()) {
      m_Polygon.Close();
      Notify();
    }
    m_bDrawingNew = false;
  }
}

// With nothing selected the whole outline moves. A closed polygon of five stored points moves 0 to
// 3 here.
void CPolygonEditor::MoveSelection(float dx, float dy) {
  if (m_Selection.empty()) {
    uint32_t count = m_Polygon.GetCount();
    if (m_Polygon.IsClosed() && count > 0) --count;  // the closing copy follows point 0
    for (uint32_t i = 0; i < count; ++i) m_Polygon.MovePoint(i, dx, dy);
  } else {
    for (uint32_t i : m_Selection) m_Polygon.MovePoint(i, dx, dy);
  }
  Notify();
}

void CPolygonEditor::SelectAll() {
  const uint32_t count = m_Polygon.GetCount();
  // From three points up the last stored one is left out: five points select 0 to 3, while two
  // select both.
  const uint32_t n = count >= 3 ? count - 1 : count;
  m_Selection.clear();
  for (uint32_t i = 0; i < n; ++i) m_Selection.push_back(i);
}

void CPolygonEditor::SelectNext() {
  const uint32_t count = m_Polygon.GetCount();
  if (count < 2) return;
  const uint32_t m = count > 2 ? count - 1 : count;
  // A multiple selection continues from its first member, and an empty one counts as index 0. With
  // five points the step wraps after 3, so 3 leads to 0.
  const uint32_t c = m_Selection.empty() ? 0 : m_Selection.front();
  m_Selection.assign(1, c + 1 >= m ? 0 : c + 1);
}

void CPolygonEditor::SelectPrevious() {
  const uint32_t count = m_Polygon.GetCount();
  if (count < 2) return;
  const uint32_t m = count > 2 ? count - 1 : count;
  const uint32_t c = m_Selection.empty() ? 0 : m_Selection.front();
  // Wraps the other way: with five points 0 leads to 3, as does an index beyond the usable range.
  m_Selection.assign(1, c == 0 || c > m ? m - 1 : c - 1);
}

void CPolygonEditor::FlipOrder() {
  const bool temporary = SelectAllIfNone();
  const size_t n = m_Selection.size();
  // Swaps positions from both ends inwards, in selection order: for 0, 1, 2, 3 it exchanges 0 with
  // 3 and 1 with 2. The indexes keep their places and just the coordinates move. The test of n
  // avoids wrapping below zero when the polygon is empty.
  for (size_t a = 0, b = n ? n - 1 : 0; a < b; ++a, --b) {
    if (m_Selection[a] >= m_Polygon.GetCount() || m_Selection[b] >= m_Polygon.GetCount()) continue;
    const FPoint pa = m_Polygon.GetPoint(m_Selection[a]);
    const FPoint pb = m_Polygon.GetPoint(m_Selection[b]);
    m_Polygon.SetPoint(m_Selection[a], pb.x, pb.y);
    m_Polygon.SetPoint(m_Selection[b], pa.x, pa.y);
  }
  Notify();
  if (temporary) m_Selection.clear();
}

void CPolygonEditor::FlipHorizontally() {
  const bool temporary = SelectAllIfNone();
  const FPoint c = SelectionCentre();
  for (uint32_t i : m_Selection)
    if (i < m_Polygon.GetCount())
      m_Polygon.SetPoint(i, 2.0f * c.x - m_Polygon.GetPoint(i).x, m_Polygon.GetPoint(i).y);
  Notify();
  if (temporary) m_Selection.clear();
}

void CPolygonEditor::FlipVertically() {
  const bool temporary = SelectAllIfNone();
  const FPoint c = SelectionCentre();
  for (uint32_t i : m_Selection)
    if (i < m_Polygon.GetCount())
      m_Polygon.SetPoint(i, m_Polygon.GetPoint(i).x, 2.0f * c.y - m_Polygon.GetPoint(i).y);
  Notify();
  if (temporary) m_Selection.clear();
}

void CPolygonEditor::Rotate(float radians) {
  const bool temporary = SelectAllIfNone();
  const FPoint c = SelectionCentre();
  const float s = m_VerticalScale != 0.0f ? m_VerticalScale : 1.0f;
  float sine = 0.0f, cosine = 1.0f;
  TableSinCos(radians, &sine, &cosine);
  for (uint32_t i : m_Selection) {
    if (i >= m_Polygon.GetCount()) continue;
    const FPoint p = m_Polygon.GetPoint(i);
    // The vertical scale is divided out before the turn and put back after it, so the rotation
    // happens in evenly scaled space. With scale 2 and sine 1, an offset of (0, 4) becomes (0, 2),
    // turns to (-2, 0) and stays so after scaling. A scale of 0 is replaced by 1 above.
    const float dx = p.x - c.x, dy = (p.y - c.y) / s;
    m_Polygon.SetPoint(i, c.x + cosine * dx - sine * dy, c.y + s * (sine * dx + cosine * dy));
  }
  Notify();
  if (temporary) m_Selection.clear();
}

// Pulls points with nearly equal x or y onto their common mean. For x values 0, 10 and 40 the
// first pass finds 10 close to 0, so both become 5 and 40 stays. Later passes read the positions
// already changed, so the selection order can affect the result.
void CPolygonEditor::SmartAlign() {
  if (m_Selection.size() < 2) SelectAll();
  const uint32_t count = m_Polygon.GetCount();
  for (uint32_t a : m_Selection) {
    if (a >= count) continue;
    const FPoint A = m_Polygon.GetPoint(a);
    float sumX = A.x, sumY = A.y;
    int32_t nearX = 0, nearY = 0;
    for (uint32_t b : m_Selection) {
      if (b == a || b >= count) continue;
      const FPoint B = m_Polygon.GetPoint(b);
      if (std::fabs(B.x - A.x) <= kAlignDistance) sumX += B.x, ++nearX;
      if (std::fabs(B.y - A.y) <= kAlignDistance) sumY += B.y, ++nearY;
    }
    if (!nearX && !nearY) continue;
    // The point itself is part of the sum, hence the added one, which also rules out dividing by
    // zero.
    const float meanX = sumX / float(nearX + 1), meanY = sumY / float(nearY + 1);
    for (uint32_t j : m_Selection) {
      if (j >= count) continue;
      FPoint P = m_Polygon.GetPoint(j);
      if (nearX && std::fabs(P.x - A.x) <= kAlignDistance) P.x = meanX;
      if (nearY && std::fabs(P.y - A.y) <= kAlignDistance) P.y = meanY;
      m_Polygon.SetPoint(j, P.x, P.y);
    }
  }
  Notify();
  m_Selection.clear();
}

void CPolygonEditor::DeleteSelected() {
  // Positions are collected first because each removal shifts the indexes behind it. Every point
  // is then found again by its place.
  std::vector<FPoint> positions;
  for (uint32_t i : m_Selection)
    if (i < m_Polygon.GetCount()) positions.push_back(m_Polygon.GetPoint(i));
  for (const FPoint& p : positions) {
    float squared = 0.0f;
    const int32_t v = m_Polygon.FindNearestVertex(p, &squared, -1);
    if (v >= 0 && squared <= kNearSquared) m_Polygon.RemovePoint(uint32_t(v));
  }
  Notify();
  m_Selection.clear();
}

// A flag other than 1 just asks whether the command is available; 1 carries it out. The other
// clipboard commands follow the same rule.
bool CPolygonEditor::CopyCommand(int32_t flag) {
  if (m_bDrawingNew) return false;
  if (flag != 1) return true;
  CPolygonPoints points;
  if (!m_Selection.empty()) {
    const FPoint c = SelectionCentre();
    for (uint32_t i : m_Selection)
      if (i < m_Polygon.GetCount())
        points.Append(m_Polygon.GetPoint(i).x - c.x, m_Polygon.GetPoint(i).y - c.y);
  } else {
    points.m_IsWhole = 1;
    for (uint32_t i = 0; i < m_Polygon.GetCount(); ++i)
      points.Append(m_Polygon.GetPoint(i).x, m_Polygon.GetPoint(i).y);
  }
  ShapeEditCopyObject(&points);
  return true;
}

bool CPolygonEditor::PasteCommand(int32_t flag) {
  if (m_bDrawingNew || !ShapeEditClipboardHolds(CPolygonPoints::SGetClassInfo())) return false;
  if (flag != 1) return true;
  CObject* object = ShapeEditPasteObject(CPolygonPoints::SGetClassInfo());
  if (auto* points = dynamic_cast<CPolygonPoints*>(object)) {
    if (points->m_IsWhole) {
      m_Polygon.Clear();
      m_Selection.clear();
      for (uint32_t i = 0; i < points->GetCount(); ++i)
        m_Polygon.InsertPoint(points->GetX(i), points->GetY(i), -1);
      Notify();
    } else if (points->GetCount() == m_Selection.size() && !m_Selection.empty()) {
      const FPoint c = SelectionCentre();
      for (uint32_t k = 0; k < points->GetCount(); ++k)
        m_Polygon.SetPoint(m_Selection[k], c.x + points->GetX(k), c.y + points->GetY(k));
      Notify();
    }
  }
  // The pasted object belongs to this method and is deleted whether or not it could be applied.
  delete object;
  return true;
}

bool CPolygonEditor::CutCommand(int32_t flag) {
  if (!CopyCommand(0)) return false;
  if (flag == 1) {
    CopyCommand(1);
    DeleteCommand(1);
  }
  return true;
}

// Clears the whole outline whatever is selected; DeleteSelected is the one that removes single
// points.
bool CPolygonEditor::DeleteCommand(int32_t flag) {
  if (m_bDrawingNew) return false;
  if (flag == 1) {
    m_Polygon.Clear();
    Notify();
    m_Selection.clear();
  }
  return true;
}

// Keys are left to others while a new outline is being drawn. Shift makes the moves ten times
// larger and reverses the stepping of key 9; Alt reverses the turns.
bool CPolygonEditor::OnKeyDown(int32_t key) {
  if (m_bDrawingNew) return false;
  const bool shift = ShapeEditShiftDown();
  const float sign = ShapeEditAltDown() ? -1.0f : 1.0f;
  const float step = shift ? 10.0f : 1.0f;
  switch (key) {
    case 6:
      MoveSelection(0.0f, -step);
      return true;
    case 10:
      MoveSelection(0.0f, step);
      return true;
    case 11:
      MoveSelection(-step, 0.0f);
      return true;
    case 12:
      MoveSelection(step, 0.0f);
      return true;
    case 9:
      if (shift)
        SelectPrevious();
      else
        SelectNext();
      return true;
    case 17:
      if (m_Selection.empty()) {
        m_Polygon.Clear();
        Notify();
      } else {
        DeleteSelected();
      }
      return true;
    case 18: {
      int32_t x = 0, y = 0;
      GetMouse()->GetPosition(&x, &y);
      OpenMenu(CJPoint{x - m_ScreenRect.left, y - m_ScreenRect.top});
      return true;
    }
    case 27:
      // Ends a drag but keeps the movement made so far. Without a drag the key is passed on.
      if (!m_bDragging) return false;
      ReturnMouseToEditorWindow();
      m_bDragging = false;
      return true;
    case 65:
    case 97:
      SelectAll();
      return true;
    case 70:
    case 102:
      FlipOrder();
      return true;
    case 72:
    case 104:
      FlipHorizontally();
      return true;
    case 86:
    case 118:
      FlipVertically();
      return true;
    case 76:
    case 108:
      SmartAlign();
      return true;
    case 82:
    case 114:
      Rotate(sign * MathConstants::kTwoPi / 8.0f);
      return true;
    default:
      break;
  }
  if (key >= 48 && key <= 57) {
    // Number of parts a full turn is divided into, indexed by digit: 3 to 9 stand for themselves,
    // and 0, 1 and 2 for 10, 11 and 12. Digit 3 turns by 120 degrees and digit 0 by 36.
    static const float kParts[10] = {10, 11, 12, 3, 4, 5, 6, 7, 8, 9};
    Rotate(sign * MathConstants::kTwoPi / kParts[key - 48]);
    return true;
  }
  return false;
}

CJPopupMenu* CPolygonEditor::OpenMenu(CJPoint) {
  CJWindow* owner = GetEditorToolMenuOwner(this);
  if (!owner) return nullptr;
  // The old menu must go before the new pointers are stored, because its closer resets m_pMenu and
  // m_pMenuCloser through OnMenuClosed.
  if (m_pMenu) m_pMenu->Destroy();
  auto* menu = new CJPopupMenu(owner);
  auto add = [menu](const char* title, std::function<void()> run) {
    menu->AddEntry(new CJMenuEntry(menu, title, new CFunctionCommand(std::move(run)), 0));
  };
  auto turn = [this](float parts) {
    // Alt is read when the command runs, not when the menu is built, while parts is captured by
    // value.
    return [this, parts] { Rotate((ShapeEditAltDown() ? -1.0f : 1.0f) * MathConstants::kTwoPi / parts); };
  };
  add("Select &All Points", [this] { SelectAll(); });
  add("Select Next Point  &Tab&", [this] { SelectNext(); });
  menu->AddSeparator();
  add("&Flip Order/Normal", [this] { FlipOrder(); });
  add("Flip &Horizontally", [this] { FlipHorizontally(); });
  add("Flip &Vertically", [this] { FlipVertically(); });
  menu->AddSeparator();
  add("Rotate 1/&6th Turn", turn(6.0f));
  add("Rotate 1/&8th Turn", turn(8.0f));
  add("Rotate 1/&12th Turn", turn(12.0f));
  add("Smart A&lign", [this] { SmartAlign(); });
  m_pMenuCloser = new CPolygonMenuCloser(menu, this);
  // Added after the entries, so AddEntry and AddSeparator see just entries as first and last child
  // while the menu is built.
  menu->AddChild(m_pMenuCloser, 0, nullptr, 0, 0, 0);
  m_pMenu = menu;
  owner->AddToTopLevel(menu, 0);
  return menu;
}

// Follows the order of tests in OnMouseDown, so the cursor announces what a press would do: grab a
// point, insert one on the outline if there is room and Control is up, or start a new polygon when
// there is none.
int32_t CPolygonEditor::GetPolygonCursor(const FPoint& p) {
  if (m_bDrawingNew) return kJWindowCursorAddPoint;
  if (m_bDragging) {
    const bool merges = m_Selection.size() == 1 && NearPoint(p, int32_t(m_Selection[0])) >= 0;
    return merges ? kJWindowCursorDelete : 6;
  }
  if (NearPoint(p, -1) >= 0) return 6;
  float distance = 0.0f;
  if (!ShapeEditControlDown() && m_Polygon.GetCount() > 0 &&
      m_Polygon.FindNearestPoint(p, kNearOutline, &distance, -1, nullptr) >= 0 && distance < kNearOutline)
    return m_Polygon.GetCount() < Polygon2D::kMaxPoints ? kJWindowCursorAddPoint : 0;
  return m_Polygon.GetCount() == 0 ? kJWindowCursorNewPolygon : 0;
}

// Unlike ToPolygon, this takes a point already relative to the window.
int32_t CPolygonEditor::GetCursorAt(CJPoint point) {
  FPoint p{0.0f, 0.0f};
  ScreenToPolygon(p, point);
  return GetPolygonCursor(p);
}

void CPolygonEditor::Draw(COffsetClippedProxyFrame* target) {
  if (!target) return;
  FPoint origin{0.0f, 0.0f};
  ScreenToPolygon(origin, CJPoint{0, 0});
  // The polygon position of the window's corner, negated, turns polygon coordinates into window
  // ones: with the corner at (100, 50), a point at (130, 60) is drawn at (30, 10).
  const float ox = -origin.x, oy = -origin.y;
  if (m_bDrawingNew)
    target->DrawLine(m_Anchor.x + ox, m_Anchor.y + oy, m_Anchor.x + m_DragSum.x + ox,
                     m_Anchor.y + m_DragSum.y + oy, CColor::CColorRGBA(200, 200, 200, 255), 1.0f);
  const CColor white = CColor::CColorRGBA(255, 255, 255, 255);
  for (uint32_t i = 0; i < m_Polygon.GetCount(); ++i) {
    const FPoint& q = m_Polygon.GetPoint(i);
    const float x = q.x + ox, y = q.y + oy;
    if (IsSelected(i)) {
      // Selected points get a box, red while releasing the button would merge the point away; the
      // others get a dot of two by two pixels.
      target->DrawRectOutlineCoords(int32_t(x - 2.0f), int32_t(y - 2.0f), int32_t(x + 4.0f),
                                    int32_t(y + 4.0f),
                                    m_bMergePending ? CColor::CColorRGBA(255, 0, 0, 255) : white);
    } else {
      const int32_t px = int32_t(x), py = int32_t(y);
      target->SetPixel(px, py, white);
      target->SetPixel(px + 1, py, white);
      target->SetPixel(px, py + 1, white);
      target->SetPixel(px + 1, py + 1, white);
    }
  }
}
