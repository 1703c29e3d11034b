/*
 * Measures an open polyline and turns a distance along it into a point, and draws the path in the
 * level editor. Length and position both walk the segments in point order, so distances from one
 * fit the other.
 */
#include "script/MovePath.h"

#include <cmath>

#include "core/Application.h"
#include "core/MathTables.h"
#include "frame/DirtyRectFrame.h"
#include "platform/ScreenFrame.h"
#include "vector/Polygon2DProperty.h"

namespace {

// Shared two-point diagonal; bounds and edges are rebuilt after the points because both derive
// from them.
const Polygon2D& DefaultPath() {
  static const Polygon2D s_Path = [] {
    Polygon2D polygon;
    const FPoint points[] = {{-50, 50}, {50, -50}};
    polygon.AppendPoints(points, 2);
    polygon.RebuildBounds();
    polygon.RebuildEdges();
    return polygon;
  }();
  return s_Path;
}

float SegmentLength(const FPoint& a, const FPoint& b) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

CPropMovePath::CPropMovePath() {
  ConstructOwnProperties();
  GetPolygonRef().CopyFrom(DefaultPath());
}

CPropMovePath::~CPropMovePath() { DestructOwnProperties(); }

float CPropMovePath::GetPathLength() {
  const Polygon2D& polygon = GetPolygonRef();
  float length = 0.0f;
  for (uint32_t i = 1; i < polygon.GetCount(); ++i)
    length += SegmentLength(polygon.GetPoint(i - 1), polygon.GetPoint(i));
  return length;
}

// For points (0,0), (30,0), (30,40) and distance 50, the first segment uses up 30 and t is 20 /
// 40, giving (30,20). A path without points gives the fixed point (400,300).
void CPropMovePath::GetPositionAtDistance(float distance, FPoint& out) {
  const Polygon2D& polygon = GetPolygonRef();
  const uint32_t count = polygon.GetCount();
  if (count == 0) {
    out = {400.0f, 300.0f};
    return;
  }
  float before = 0.0f;
  for (uint32_t i = 0; i + 1 < count; ++i) {
    const FPoint& a = polygon.GetPoint(i);
    const FPoint& b = polygon.GetPoint(i + 1);
    const float length = SegmentLength(a, b);
    // The length test avoids dividing by zero when a negative distance meets two equal leading
    // points.
    if (before + length > distance && length > 0.0f) {
      const float t = (distance - before) / length;
      out = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
      return;
    }
    before += length;
  }
  out = polygon.GetPoint(count - 1);
}

bool CPropMovePath::HitTestPoint(const CIntPair& point) { return IsNearOutline(point, 8.0f); }

void CPropMovePath::DrawEditorIcon() {
  if (!IsLevelEditorWindowOpen()) return;
  CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
  if (!target) return;
  const CColor colour =
      IsSelected() ? CColor::CColorRGBA(255, 255, 0, 255) : CColor::CColorRGBA(255, 255, 255, 128);
  const CIntPair& at = GetInitialPositionRef();
  const Polygon2D& polygon = GetPolygonRef();
  polygon.DrawForEditor(target, float(at.x), float(at.y), colour, nullptr, 0);
  // Edge i - 1 ends at point i, where two strokes 8 long, turned 144 degrees either way from the
  // edge's angle, form an arrowhead.
  for (uint32_t i = 1; i < polygon.GetCount() && i - 1 < polygon.GetEdgeCount(); ++i) {
    const Polygon2DEdge& edge = polygon.GetEdge(i - 1);
    const float angle = TableAtan2(edge.normalX, edge.normalY) - MathConstants::kHalfPi;
    const FPoint tip{polygon.GetPoint(i).x + at.x, polygon.GetPoint(i).y + at.y};
    for (float turn : {0.8f, -0.8f}) {
      float s, c;
      TableSinCos(angle + turn * MathConstants::kPi, &s, &c);
      target->DrawLine(int32_t(tip.x), int32_t(tip.y), int32_t(tip.x + 8 * c), int32_t(tip.y + 8 * s), colour,
                       1);
    }
  }
}

void CPropMovePath::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Editor");
  // The "Polygon" property is looked up by name and may be absent; the default passed is a static
  // that outlives it.
  if (auto* polygon = static_cast<CPolygon2DProperty*>(info->FindProperty("Polygon")))
    polygon->SetDefaultPolygon(&DefaultPath());
}

IMPLEMENT_CLASS(CPropMovePath, 1.0f, &CPropMovePath::RegisterProperties);
