/*
 * Places a polygon at a prop's position and answers clicks, rectangle selection and circle
 * collisions against it. Polygon points are stored relative to the prop, so each test first moves
 * the query into that frame or the points out of it. Collision and drawing in play use the current
 * position, while the editor's hit tests use the initial one. The base class handles any shape,
 * and the derived classes add a fill, a one-sided rule or statements to run. The helpers at the
 * top do the geometry that the classes share.
 */
#include "script/PolygonProps.h"

#include <cmath>

#include "blit/Clip.h"
#include "blit/ColorProperty.h"
#include "frame/DirtyRectFrame.h"
#include "object/BoolProperty.h"
#include "object/FloatProperty.h"
#include "object/ObjectPointerProperty.h"
#include "platform/ScreenFrame.h"
#include "script/PropPluginKinds.h"
#include "script/PropPlugins.h"
#include "script/PropServices.h"
#include "script/Script.h"
#include "vector/FillRenderer.h"
#include "vector/Polygon2DProperty.h"
#include "vector/Shape2D.h"

namespace {

const Polygon2D& DefaultSquare() {
  static const Polygon2D s_Square = [] {
    Polygon2D polygon;
    // A square of 100 by 100 centred on the prop.
    const FPoint points[] = {{-50, -50}, {50, -50}, {50, 50}, {-50, 50}};
    polygon.AppendPoints(points, 4);
    polygon.Close();
    return polygon;
  }();
  return s_Square;
}

const Polygon2D& DefaultOpen() {
  static const Polygon2D s_Open = [] {
    Polygon2D polygon;
    // The y axis points down, so the middle point at -10 lies 30 pixels above the two ends at 20.
    // The points run from left to right, which makes the edge normals face up and the upper side
    // the solid one.
    const FPoint points[] = {{-50, 20}, {0, -10}, {50, 20}};
    polygon.AppendPoints(points, 3);
    // This shape stays open, so Close is not called and the bounds and edges are rebuilt
    // explicitly.
    polygon.RebuildBounds();
    polygon.RebuildEdges();
    return polygon;
  }();
  return s_Open;
}

const CColor& HalfWhite() {
  static const CColor s_Colour = CColor::CColorRGBA(255, 255, 255, 128);
  return s_Colour;
}

FPoint ToFloat(const CIntPair& p) { return {static_cast<float>(p.x), static_cast<float>(p.y)}; }

// Each cross product tells on which side of one segment an end of the other lies; the segments
// cross when both pairs have opposite signs. For (0,0)-(10,0) and (5,-5)-(5,5) the values are 50,
// -50, -50 and 50, so they cross.
bool SegmentsCross(FPoint a, FPoint b, FPoint c, FPoint d) {
  auto cross = [](FPoint o, FPoint p, FPoint q) {
    return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
  };
  const float d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
  auto onSegment = [](FPoint p, FPoint q, FPoint r) {
    return std::fmin(p.x, q.x) <= r.x && r.x <= std::fmax(p.x, q.x) && std::fmin(p.y, q.y) <= r.y &&
           r.y <= std::fmax(p.y, q.y);
  };
  // A zero means that the end lies on the other segment's line, and the box test then tells
  // whether it lies within the segment. Segments that only touch, or that overlap on one line,
  // therefore count as crossing.
  return (d1 == 0 && onSegment(c, d, a)) || (d2 == 0 && onSegment(c, d, b)) ||
         (d3 == 0 && onSegment(a, b, c)) || (d4 == 0 && onSegment(a, b, d));
}

// The point of the outline (placed at position) nearest to point within reach, and the edge
// it lies on; false when no edge comes that near.
bool NearestOutlinePoint(const Polygon2D& polygon, const FPoint& position, const FPoint& point, float reach,
                         FPoint& nearest, int32_t& edgeIndex) {
  const FPoint local{point.x - position.x, point.y - position.y};
  float along = 0.0f;
  edgeIndex = polygon.FindNearestPoint(local, reach, nullptr, -1, &along);
  if (edgeIndex < 0) return false;
  // Edge i starts at point i, so one index serves both lookups. With a normal of (0, -1) the edge
  // runs to the right, and an along of 12 gives a point 12 pixels right of its start.
  const Polygon2DEdge& edge = polygon.GetEdge(static_cast<uint32_t>(edgeIndex));
  const FPoint& start = polygon.GetPoint(static_cast<uint32_t>(edgeIndex));
  // An edge runs along its normal turned a quarter back.
  nearest = {position.x + start.x - edge.normalY * along, position.y + start.y + edge.normalX * along};
  return true;
}

// The swept circle against the outline at position; the centre at the contact.
bool SweepCircle(const Polygon2D& polygon, const FPoint& position, const FPoint& centre, float radius,
                 const FPoint& motion, FPoint* contact) {
  // Written as a negated comparison so that a NaN radius is refused along with a negative one.
  if (!Polygon2D::IsFinitePoint(centre.x, centre.y) || !Polygon2D::IsFinitePoint(motion.x, motion.y) ||
      !(radius >= 0.0f))
    return false;
  CVector2D step;
  if (!step.Set(motion)) return false;
  Polygon2DContact found;
  if (!polygon.CollideCircle(position, centre, radius, step, found)) return false;
  // The contact is written only on a hit, and the caller may pass null when the yes or no is
  // enough.
  if (contact) *contact = {found.pointX, found.pointY};
  return true;
}

// A script slot may be left empty; a null statement then does nothing, so the event handlers need
// no check of their own.
void RunForProp(CStatement* statement, CProp* prop) {
  if (statement) CStatement::ExecuteForProp(statement, prop, 0.0f);
}

CPolygon2DProperty* g_pPolygonProperty = nullptr;

}  // namespace

// CPropPolygon

CPropPolygon::CPropPolygon() {
  ConstructOwnProperties();
  // The class's default: a derived class may have set its own on the inherited descriptor.
  auto* descriptor = static_cast<CPolygon2DProperty*>(GetClassInfo()->FindProperty("Polygon"));
  // This runs before the constructor of a derived class, so a class with another starting shape
  // has to put it in afterwards, as CPropPolygonOpen does.
  if (descriptor) descriptor->ResetToDefault(this);
}

CPropPolygon::~CPropPolygon() { DestructOwnProperties(); }

void CPropPolygon::Update(float seconds) { CProp::Update(seconds); }

void CPropPolygon::SetPolygon(Polygon2D* polygon) {
  // The points are copied and the caller keeps its polygon. Null leaves the shape as it was, and
  // the address test matters because GetPolygon hands out m_Polygon itself, which may come
  // straight back.
  if (polygon && polygon != &m_Polygon) m_Polygon.CopyFrom(*polygon);
}

bool CPropPolygon::CollideCircle(const FPoint& centre, float radius, FPoint* contact) {
  if (!Polygon2D::IsFinitePoint(centre.x, centre.y) || !(radius >= 0.0f)) return false;
  FPoint position;
  GetPosition(position);
  FPoint nearest;
  int32_t edge = -1;
  const bool touching = NearestOutlinePoint(m_Polygon, position, centre, radius, nearest, edge);
  // A circle wholly inside a closed outline overlaps it too; its contact is the nearest
  // point of the outline all the same.
  if (!touching) {
    // A circle of radius 10 at the middle of the default square is 50 pixels from every side, so
    // the search above finds nothing and only this test sees the overlap. An open line has no
    // inside and stops here.
    if (!m_Polygon.IsClosed() || !m_Polygon.ContainsPoint(centre.x - position.x, centre.y - position.y))
      return false;
    // The huge reach lifts the limit that made the first search fail, so the nearest edge is found
    // however deep the centre lies.
    NearestOutlinePoint(m_Polygon, position, centre, 1.0e30f, nearest, edge);
  }
  if (contact) *contact = nearest;
  return true;
}

// The arguments are not checked here because SweepCircle refuses values that are not finite and a
// bad radius.
bool CPropPolygon::CollideCircleMoving(const FPoint& centre, float radius, const FPoint& motion,
                                       FPoint* contact) {
  FPoint position;
  GetPosition(position);
  return SweepCircle(m_Polygon, position, centre, radius, motion, contact);
}

// This goes by the cached position while the circle tests use the current one, so the two can
// disagree while those positions differ.
bool CPropPolygon::ContainsPoint(const FPoint& point) {
  FPoint cached;
  GetCachedPosition(cached);
  return m_Polygon.ContainsPoint(point.x - cached.x, point.y - cached.y);
}

bool CPropPolygon::IsOffScreen() {
  FPoint position;
  GetPosition(position);
  const CRect& bounds = m_Polygon.GetBounds();
  const int32_t dx = static_cast<int32_t>(std::nearbyint(position.x));
  const int32_t dy = static_cast<int32_t>(std::nearbyint(position.y));
  // With bounds from -50 to 50, a prop at x 849 is off screen (-50 + 849 = 799) and one at 848 is
  // not; on the left, -49 is the first position that is off. The limits lie just inside the edges,
  // so a sliver at the border counts as off screen.
  return bounds.left + dx >= 799 || bounds.right + dx <= 1 || bounds.top + dy >= 599 ||
         bounds.bottom + dy <= 1;
}

bool CPropPolygon::HitTestPoint(const CIntPair& point) {
  // An unselected shape that is off screen gets the base class's icon in the editor, so the click
  // is tested against the base class too.
  if (IsOffScreen()) return CProp::HitTestPoint(point);
  const CIntPair& at = GetInitialPositionRef();
  return m_Polygon.ContainsPoint(static_cast<float>(point.x - at.x), static_cast<float>(point.y - at.y));
}

bool CPropPolygon::IsNearOutline(const CIntPair& point, float limit) {
  const CIntPair& at = GetInitialPositionRef();
  const FPoint local{static_cast<float>(point.x - at.x), static_cast<float>(point.y - at.y)};
  float distance = 0.0f;
  // The result is an edge index and 0 is a valid one, so only a negative value means that nothing
  // is near.
  return m_Polygon.FindNearestPoint(local, limit, &distance, -1, nullptr) >= 0;
}

bool CPropPolygon::HitTestRect(const CRect& rect) {
  // One corner is enough to catch a rectangle wholly inside the polygon, where no polygon point is
  // in the rectangle and no edges cross.
  if (HitTestPoint(CIntPair{rect.left, rect.top})) return true;
  // Sweeping the rectangle's edges across it meets the polygon exactly when the polygon
  // meets the rectangle: a point of it inside, or an edge crossing the rectangle's outline.
  const FPoint at = ToFloat(GetInitialPositionRef());
  const uint32_t count = m_Polygon.GetCount();
  const FPoint corners[4] = {{float(rect.left), float(rect.top)},
                             {float(rect.right), float(rect.top)},
                             {float(rect.right), float(rect.bottom)},
                             {float(rect.left), float(rect.bottom)}};
  for (uint32_t i = 0; i < count; ++i) {
    const FPoint p{m_Polygon.GetPoint(i).x + at.x, m_Polygon.GetPoint(i).y + at.y};
    // This catches a polygon wholly inside the rectangle; the borders count as inside.
    if (p.x >= rect.left && p.x <= rect.right && p.y >= rect.top && p.y <= rect.bottom) return true;
    // The last point has no successor. A closed polygon repeats its first point at the end, so its
    // closing side is still tested.
    if (i + 1 < count) {
      const FPoint q{m_Polygon.GetPoint(i + 1).x + at.x, m_Polygon.GetPoint(i + 1).y + at.y};
      for (int c = 0; c < 4; ++c)
        if (SegmentsCross(p, q, corners[c], corners[(c + 1) % 4])) return true;
    }
  }
  return false;
}

void CPropPolygon::DrawEditorIcon() {
  CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
  if (!target) return;
  const CIntPair& at = GetInitialPositionRef();
  // A selected prop is drawn at its initial position, where the hit tests look for it, and an
  // unselected one at its current position.
  if (IsSelected()) {
    const CColor cross = CColor::CColorRGBA(0, 180, 84, 255);
    target->DrawLine(at.x - 32, at.y + 4, at.x + 32, at.y - 4, cross, 1);
    target->DrawLine(at.x - 4, at.y - 32, at.x + 4, at.y + 32, cross, 1);
    m_Polygon.DrawForEditor(target, float(at.x), float(at.y), CColor::CColorRGBA(0, 255, 0, 255), nullptr, 0);
    return;
  }
  if (IsOffScreen()) CProp::DrawEditorIcon();
  FPoint position;
  GetPosition(position);
  m_Polygon.DrawForEditor(target, position.x, position.y, HalfWhite(), nullptr, 0);
}

void CPropPolygon::RegisterProperties(ClassInfo* info) {
  // The default is passed by address, which stays valid because DefaultSquare returns a static
  // that lasts until the program ends.
  info->AddProperty(g_pPolygonProperty =
                        new CPolygon2DProperty("Polygon", PROPERTY_OFFSET(CPropPolygon, m_Polygon),
                                               sizeof(Polygon2D), kPropertyShown, &DefaultSquare()));
}

IMPLEMENT_CLASS(CPropPolygon, 1.0f, &CPropPolygon::RegisterProperties);

// Closed reactive

CPropPolygonClosedReactive::CPropPolygonClosedReactive() { ConstructOwnProperties(); }
CPropPolygonClosedReactive::~CPropPolygonClosedReactive() { DestructOwnProperties(); }
// The handlers pass this prop along, so the statement acts on the polygon that was latched to or
// released.
void CPropPolygonClosedReactive::OnLatched() { RunForProp(m_pLatchedStatement, this); }
void CPropPolygonClosedReactive::OnReleased() { RunForProp(m_pReleasedStatement, this); }

void CPropPolygonClosedReactive::RegisterProperties(ClassInfo* info) {
  info->SetDisplayName("Polygon Closed For Script");
  // The slot is registered as an object pointer, and the class info given with it names CStatement
  // as the class of object it holds.
  auto* latched = new CObjectPointerProperty(
      "Script To Execute when Latched on", PROPERTY_OFFSET(CPropPolygonClosedReactive, m_pLatchedStatement),
      sizeof(CObject*), 0, CStatement::SGetClassInfo(), kPropertyShown);
  latched->SetDescription("A Statement to be executed when Tobb's tongue latches to a platform");
  info->AddProperty(latched);
  auto* released =
      new CObjectPointerProperty("Script To Execute when Released from",
                                 PROPERTY_OFFSET(CPropPolygonClosedReactive, m_pReleasedStatement),
                                 sizeof(CObject*), 0, CStatement::SGetClassInfo(), kPropertyShown);
  released->SetDescription("A Statement to be executed when Tobb's tongue releases froma platform");
  info->AddProperty(released);
}

IMPLEMENT_CLASS(CPropPolygonClosedReactive, 1.0f, &CPropPolygonClosedReactive::RegisterProperties);

// Filled

CPropPolygonFilled::CPropPolygonFilled() {
  ConstructOwnProperties();
  // Alpha 24 of 255 is about 9 percent, so the fill is faint. The same four numbers are the
  // default in RegisterProperties and must change together with these.
  m_Color = CColor::CColorRGBA(255, 255, 255, 24);
}

CPropPolygonFilled::~CPropPolygonFilled() { DestructOwnProperties(); }

void CPropPolygonFilled::Draw() {
  DrawFilled(m_Color);
  // Drawn after the fill so that the tooltip lies on top of it.
  if (PropHasToolTip(this)) DrawToolTip();
}

void CPropPolygonFilled::DrawFilled(const CColor& colour) {
  CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
  Polygon2D& polygon = GetPolygonRef();
  const uint32_t count = polygon.GetCount();
  // With fewer than two points there is no outline to follow, and the GetPoint(0) below needs at
  // least one.
  if (!target || count < 2) return;
  FPoint position;
  GetPosition(position);
  CShape2D shape(1, 10);
  // For the default square with its five stored points, this takes point 0, the loop adds points 1
  // to 3, and ClosePolygon draws the side back to the start.
  shape.MoveTo(polygon.GetPoint(0).x + position.x, polygon.GetPoint(0).y + position.y);
  // The last point repeats the first.
  for (uint32_t i = 1; i + 1 < count; ++i)
    shape.LineTo(polygon.GetPoint(i).x + position.x, polygon.GetPoint(i).y + position.y);
  shape.ClosePolygon();
  CShape2DFillRenderer renderer;
  // The renderer holds a pointer to the local shape, so the shape is declared first and is
  // destroyed after it.
  renderer.m_pShape = &shape;
  // The packed value has alpha in the top byte, while CColorRGBA takes it last. The default colour
  // packs as 0x18FFFFFF, and the shift by 24 gives back 0x18, which is 24.
  const uint32_t argb = colour.GetARGB();
  renderer.m_Colour =
      CColor::CColorRGBA(uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(argb >> 24));
  // The clip rectangle is filled in before clipping is switched on, which keeps the fill within
  // the target.
  target->GetBounds(renderer.m_ClipRect);
  renderer.m_Clipped = 1;
  target->DrawRenderable(&renderer);
}

void CPropPolygonFilled::DrawEditorIcon() {
  CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
  if (!target) return;
  const CIntPair& at = GetInitialPositionRef();
  // The editor shows only the outline, since a fill this faint would be hard to see, and it does
  // so at the initial position.
  GetPolygonRef().DrawForEditor(target, float(at.x), float(at.y),
                                IsSelected() ? CColor::CColorRGBA(0, 255, 0, 255) : HalfWhite(), nullptr, 0);
}

void CPropPolygonFilled::RegisterProperties(ClassInfo* info) {
  auto* colour = new CColorProperty("Color", PROPERTY_OFFSET(CPropPolygonFilled, m_Color), sizeof(CColor), 0,
                                    kPropertyShown, 255, 255, 255, 24, nullptr);
  colour->SetShowAlpha(true);
  info->AddProperty(colour);
}

IMPLEMENT_CLASS(CPropPolygonFilled, 1.0f, &CPropPolygonFilled::RegisterProperties);

// One-sided

CPropPolygonOpen::CPropPolygonOpen() {
  ConstructOwnProperties();
  // This has to follow the base constructor, which has just reset the polygon to its descriptor's
  // default.
  GetPolygonRef().CopyFrom(DefaultOpen());
}
CPropPolygonOpen::~CPropPolygonOpen() { DestructOwnProperties(); }

bool CPropPolygonOpen::HitTestPoint(const CIntPair& point) {
  if (IsOffScreen()) return CProp::HitTestPoint(point);
  // An open line has no inside to click in, so a click within 8 pixels of it counts as a hit.
  return IsNearOutline(point, 8.0f);
}

// A platform is solid on the side its edges' normals face (the editor draws them): a circle
// touches it from that side only, and a circle going up passes through it, unless "Allow
// Collisions Going Up" is set.
bool CPropPolygonOpen::CollideCircle(const FPoint& centre, float radius, FPoint* contact) {
  if (!Polygon2D::IsFinitePoint(centre.x, centre.y) || !(radius >= 0.0f)) return false;
  FPoint position;
  GetPosition(position);
  Polygon2D& polygon = GetPolygonRef();
  FPoint nearest;
  int32_t edge = -1;
  // There is no second test for a centre inside the shape, as the base class has, because an open
  // line encloses nothing.
  if (!NearestOutlinePoint(polygon, position, centre, radius, nearest, edge)) return false;
  if (!m_bAllowCollisionsGoingUp) {
    const Polygon2DEdge& normal = polygon.GetEdge(static_cast<uint32_t>(edge));
    // The sign of this dot product tells the side. With normal (0, -1) and nearest point (100,
    // 200), a centre at y 195 gives 5 and collides, while one at 205 gives -5 and does not. A
    // centre exactly on the line gives 0 and collides.
    if ((centre.x - nearest.x) * normal.normalX + (centre.y - nearest.y) * normal.normalY < 0.0f)
      return false;
  }
  if (contact) *contact = nearest;
  return true;
}

bool CPropPolygonOpen::CollideCircleMoving(const FPoint& centre, float radius, const FPoint& motion,
                                           FPoint* contact) {
  // Negative y is upward. Level motion has a y of 0 and still goes on to the sweep.
  if (!m_bAllowCollisionsGoingUp && motion.y < 0.0f) return false;
  FPoint position;
  GetPosition(position);
  return SweepCircle(GetPolygonRef(), position, centre, radius, motion, contact);
}

// A click at least "Click Below Buffer" pixels below the platform's line, where the line spans
// the click's x, asks to drop through it.
bool CPropPolygonOpen::CanPassThrough(const FPoint& clickPoint) {
  if (!Polygon2D::IsFinitePoint(clickPoint.x, clickPoint.y)) return false;
  FPoint position;
  GetPosition(position);
  const Polygon2D& polygon = GetPolygonRef();
  const float x = clickPoint.x - position.x;
  for (uint32_t i = 0; i + 1 < polygon.GetCount(); ++i) {
    const FPoint& a = polygon.GetPoint(i);
    const FPoint& b = polygon.GetPoint(i + 1);
    // A vertical segment has no single height at x and would divide by zero below, so it is
    // skipped. Both ends are included, so a click exactly at a joint is tested against both
    // neighbours.
    if (x < std::fmin(a.x, b.x) || x > std::fmax(a.x, b.x) || a.x == b.x) continue;
    // With the default line at (400, 300), a click at x 375 gives a local x of -25 and a line
    // height of 20 - 30 * 25 / 50 + 300 = 305. With the default buffer of 20, a click at y 325
    // drops through and one at 324 does not.
    const float lineY = a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x) + position.y;
    if (clickPoint.y - lineY >= m_fClickBelowBuffer) return true;
  }
  return false;
}

void CPropPolygonOpen::DrawEditorIcon() {
  CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
  if (!target) return;
  const CColor colour = IsSelected() ? CColor::CColorRGBA(255, 255, 0, 255) : HalfWhite();
  FPoint position;
  GetPosition(position);
  Polygon2D& polygon = GetPolygonRef();
  polygon.DrawForEditor(target, position.x, position.y, colour, nullptr, 0);
  // There is one edge fewer than there are points; the second condition also keeps GetEdge within
  // range should the edge list be shorter than the points suggest.
  for (uint32_t i = 1; i < polygon.GetCount() && i - 1 < polygon.GetEdgeCount(); ++i) {
    const FPoint a{polygon.GetPoint(i - 1).x + position.x, polygon.GetPoint(i - 1).y + position.y};
    const FPoint b{polygon.GetPoint(i).x + position.x, polygon.GetPoint(i).y + position.y};
    target->DrawLine(int32_t(a.x), int32_t(a.y), int32_t(b.x), int32_t(b.y), colour, 1);
    const Polygon2DEdge& edge = polygon.GetEdge(i - 1);
    const FPoint middle{(a.x + b.x) / 2, (a.y + b.y) / 2};
    // A tick of 4 pixels from the middle of the edge along its normal shows which side is solid.
    target->DrawLine(int32_t(middle.x), int32_t(middle.y), int32_t(middle.x + 4 * edge.normalX),
                     int32_t(middle.y + 4 * edge.normalY), colour, 1);
  }
  if (IsOffScreen()) CProp::DrawEditorIcon();
}

void CPropPolygonOpen::RegisterProperties(ClassInfo* info) {
  info->SetDisplayName("Polygon One-sided");
  // The constructor sets the shape of a new object; this sets the property's default to the same
  // line, so that the two agree.
  if (auto* polygon = static_cast<CPolygon2DProperty*>(info->FindProperty("Polygon")))
    polygon->SetDefaultPolygon(&DefaultOpen());
  // The default of 20 repeats the field's initial value in the header, and the two should stay
  // equal.
  auto* buffer = CFloatPropertyWithUnits("Click Below Buffer", "Pixels",
                                         PROPERTY_OFFSET(CPropPolygonOpen, m_fClickBelowBuffer),
                                         sizeof(float), 0, kPropertyShown, 20.0f, nullptr, 0.0f, 0.0f, 0.0f);
  buffer->SetDescription(
      "One-sided poly's allow Tobb to jump down through them in certain circumstances.\nThis sets the "
      "distance "
      "that you must click below the this poly to pass through it\n");
  info->AddProperty(buffer);
  // The size is 1 because the flag is a uint8_t.
  info->AddProperty(new CBoolProperty("Allow Collisions Going Up",
                                      PROPERTY_OFFSET(CPropPolygonOpen, m_bAllowCollisionsGoingUp), 1, 0,
                                      kPropertyShown, 0, nullptr));
}

IMPLEMENT_CLASS(CPropPolygonOpen, 1.0f, &CPropPolygonOpen::RegisterProperties);

// One-sided reactive

CPropPolygonOpenReactive::CPropPolygonOpenReactive() { ConstructOwnProperties(); }
CPropPolygonOpenReactive::~CPropPolygonOpenReactive() { DestructOwnProperties(); }
// Landing and jumping off have separate slots, so either one can be left empty without affecting
// the other.
void CPropPolygonOpenReactive::OnLanded() { RunForProp(m_pLandedStatement, this); }
void CPropPolygonOpenReactive::OnReservedEvent(int32_t) {}
void CPropPolygonOpenReactive::OnJumpedFrom() { RunForProp(m_pJumpedStatement, this); }

void CPropPolygonOpenReactive::RegisterProperties(ClassInfo* info) {
  info->SetDisplayName("Polygon One-sided For Script");
  // Only the two script slots are added here; the buffer and the collision flag are registered by
  // the parent class.
  auto* landed = new CObjectPointerProperty("Script To Execute when Landed on",
                                            PROPERTY_OFFSET(CPropPolygonOpenReactive, m_pLandedStatement),
                                            sizeof(CObject*), 0, CStatement::SGetClassInfo(), kPropertyShown);
  landed->SetDescription("A Statement to be executed when Tobb lands on the polygon");
  info->AddProperty(landed);
  auto* jumped = new CObjectPointerProperty("Script To Execute when Jumped from",
                                            PROPERTY_OFFSET(CPropPolygonOpenReactive, m_pJumpedStatement),
                                            sizeof(CObject*), 0, CStatement::SGetClassInfo(), kPropertyShown);
  jumped->SetDescription("A Statement to be executed when Tobb jumps from the polygon");
  info->AddProperty(jumped);
}

IMPLEMENT_CLASS(CPropPolygonOpenReactive, 1.0f, &CPropPolygonOpenReactive::RegisterProperties);
