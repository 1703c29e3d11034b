/*
 * Keeps a vector path as two lists: commands, and the points those commands consume in order. A
 * command's points are found by adding up ShapeCommandPointCount over the commands before it, so
 * an edit to one list usually needs a matching edit to the other. GetSegment does that lookup and
 * returns a copy holding start, controls and end, from which the splitting, trimming, measuring
 * and hit testing code works. AddToPath replays the commands into an AGG path, with curves
 * flattened into lines.
 */
#include "vector/Shape2D.h"

#include <cmath>

#include <agg_curves.h>

// A segment's start is not counted, because it is the end point of an earlier command. A cubic
// thus takes two controls and an end, a quadratic one control and an end. Unknown commands take
// nothing, so walks over the point list pass them without moving.
uint32_t ShapeCommandPointCount(uint32_t command) {
  switch (command) {
    case kShapeMoveTo:
    case kShapeLineTo:
      return 1;
    case kShapeCurve4:
      return 3;
    case kShapeCurve3:
      return 2;
    default:
      return 0;
  }
}

namespace {

CShapePoint operator+(CShapePoint a, CShapePoint b) { return {a.x + b.x, a.y + b.y}; }
CShapePoint operator-(CShapePoint a, CShapePoint b) { return {a.x - b.x, a.y - b.y}; }
CShapePoint operator*(CShapePoint a, float f) { return {a.x * f, a.y * f}; }
CShapePoint operator*(float f, CShapePoint a) { return {f * a.x, f * a.y}; }
CShapePoint operator/(CShapePoint a, float f) { return {a.x / f, a.y / f}; }

float Length(CShapePoint v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// Distance from p to the chord a-b; improves t and best only when strictly closer.
bool HitTestChord(CShapePoint a, CShapePoint b, CShapePoint p, float& t, float& best) {
  const CShapePoint ab = b - a;
  const float length = Length(ab);
  // A zero-length chord keeps the zero vector here, which avoids dividing by zero; the branch
  // below then measures to a.
  const CShapePoint u = length == 0.0f ? ab : ab / length;
  const CShapePoint ap = p - a;
  float f = 0.0f;
  float distance;
  // The projection as a fraction of the chord. For a = (0,0), b = (10,0), p = (4,3) f is 0.4, and
  // the cross product below gives the distance 3.
  if (length != 0.0f) f = (ap.x * u.x + ap.y * u.y) / length;
  if (length == 0.0f || f < 0.0f) {
    f = 0.0f;
    distance = Length(ap);
  } else if (f > 1.0f) {
    f = 1.0f;
    distance = Length(p - b);
  } else {
    distance = std::fabs(ap.x * u.y - ap.y * u.x);
  }
  // Written as a negated comparison so that a distance that is not a number is turned down too.
  if (!(distance < best)) return false;
  best = distance;
  t = f;
  return true;
}

// AGG's subdivision recurses up to 32 levels: a curve spanning billions of units (or holding
// a non-finite point) would flatten into billions of vertices, so such a curve is drawn as
// the chord to its end point.
bool IsFlattenable(const double* coordinates, int count) {
  // The negated <= also catches not-a-number, for which the plain comparison is false.
  for (int i = 0; i < count; ++i)
    if (!(std::fabs(coordinates[i]) <= 1.0e9)) return false;
  return true;
}

template <class Curve>
void AppendCurve(agg::path_storage& storage, Curve& curve) {
  curve.rewind(0);
  double x, y;
  bool first = true;
  unsigned command;
  while (!agg::is_stop(command = curve.vertex(&x, &y))) {
    // The curve's first vertex is its own start point. It opens a path only in an empty storage;
    // elsewhere it becomes a line to the current position, so the outline continues instead of
    // breaking into a new part.
    if (first && storage.total_vertices() == 0) {
      storage.move_to(x, y);
    } else {
      storage.line_to(x, y);
    }
    first = false;
  }
}

}  // namespace

CShape2D::CShape2D(int32_t fillRule, uint32_t reserve) : m_FillRule(fillRule) {
  m_Points.Reserve(reserve);
  m_Commands.Reserve(reserve);
}

CShape2D::CShape2D(const CShape2D& other) : m_FillRule(other.m_FillRule) { CopyFrom(other); }

CShape2D& CShape2D::operator=(const CShape2D& other) {
  if (this != &other) {
    m_FillRule = other.m_FillRule;
    CopyFrom(other);
  }
  return *this;
}

void CShape2D::Clear() {
  m_Points.Clear();
  m_Commands.Clear();
}

void CShape2D::CopyFrom(const CShape2D& other) {
  if (this == &other) return;
  Clear();
  m_FillRule = other.m_FillRule;
  for (uint32_t i = 0; i < other.GetPointCount(); ++i)
    if (!m_Points.Add(other.m_Points[i])) break;
  for (uint32_t i = 0; i < other.GetCommandCount(); ++i)
    if (!m_Commands.Add(other.m_Commands[i])) break;
}

// Adds a command with its points, or nothing at all. Room in both lists is reserved before either
// is touched, so a refused allocation cannot leave a command without its points. The sum is taken
// in 64 bits so that it cannot wrap. The drawing methods below ignore the result, so a command
// that finds no room is dropped whole.
bool CShape2D::Append(uint32_t command, const CShapePoint* points, uint32_t count) {
  uint64_t needed = static_cast<uint64_t>(m_Points.GetCount()) + count;
  if (needed > UINT32_MAX || !m_Points.Reserve(static_cast<uint32_t>(needed)) ||
      !m_Commands.Reserve(m_Commands.GetCount() + 1))
    return false;
  for (uint32_t i = 0; i < count; ++i) m_Points.Add(points[i]);
  m_Commands.Add(command);
  return true;
}

void CShape2D::RemovePoints(uint32_t index, uint32_t count) {
  // The index stays the same because the later points slide down into it after each removal.
  for (uint32_t i = 0; i < count; ++i) m_Points.RemoveAt(index);
}

void CShape2D::MoveTo(float x, float y) {
  CShapePoint point{x, y};
  Append(kShapeMoveTo, &point, 1);
}

void CShape2D::LineTo(float x, float y) {
  CShapePoint point{x, y};
  Append(kShapeLineTo, &point, 1);
}

void CShape2D::Curve3To(float controlX, float controlY, float endX, float endY) {
  CShapePoint points[2] = {{controlX, controlY}, {endX, endY}};
  Append(kShapeCurve3, points, 2);
}

void CShape2D::Curve3ToPoints(const CShapePoint& control, const CShapePoint& end) {
  CShapePoint points[2] = {control, end};
  Append(kShapeCurve3, points, 2);
}

void CShape2D::Curve4To(float control1X, float control1Y, float control2X, float control2Y, float endX,
                        float endY) {
  CShapePoint points[3] = {{control1X, control1Y}, {control2X, control2Y}, {endX, endY}};
  Append(kShapeCurve4, points, 3);
}

void CShape2D::Curve4ToPoints(const CShapePoint& control1, const CShapePoint& control2,
                              const CShapePoint& end) {
  CShapePoint points[3] = {control1, control2, end};
  Append(kShapeCurve4, points, 3);
}

// Closes with an ordinary line back to the very first point of the shape, not to the latest move.
// An empty shape is left alone.
void CShape2D::ClosePolygon() {
  if (m_Points.IsEmpty()) return;
  CShapePoint first = m_Points[0];
  Append(kShapeLineTo, &first, 1);
}

void CShape2D::SetPoint(uint32_t index, const CShapePoint& point) {
  if (index < GetPointCount()) m_Points[index] = point;
}

void CShape2D::InsertPoint(uint32_t index, float x, float y) { m_Points.InsertAt(index, CShapePoint{x, y}); }

// Compares the first and last points of the whole list, with a tolerance of 0.2 units held as its
// square to save the root. Ends at (0,0) and (0.1,0.1) give 0.02 and count as closed.
bool CShape2D::IsClosed() const {
  if (GetPointCount() < 2 || GetCommandCount() == 0 || m_Commands[0] != kShapeMoveTo) return false;
  const CShapePoint d = m_Points[GetPointCount() - 1] - m_Points[0];
  return d.x * d.x + d.y * d.y < 0.04f;
}

// Finds the command that owns a point and, if asked, the point's place within it. With a move
// followed by a cubic, point 3 gives command 1 and position 2, the curve's end. Returns -1 when
// the index lies past all the commands' points, and position is then not written.
int32_t CShape2D::PointToCommand(uint32_t pointIndex, uint32_t* position) const {
  uint32_t first = 0;
  for (uint32_t c = 0; c < GetCommandCount(); ++c) {
    const uint32_t used = ShapeCommandPointCount(m_Commands[c]);
    if (pointIndex < first + used) {
      if (position) *position = pointIndex - first;
      return static_cast<int32_t>(c);
    }
    first += used;
  }
  return -1;
}

// Gathers one command's geometry by walking the commands before it. For move, cubic, line, index 2
// gives first point 4, start at point 3 and end at point 4. A command with nothing before it
// starts at (0,0). It fails, leaving segment untouched, if the index is too high or the point list
// is shorter than the commands call for.
bool CShape2D::GetSegment(uint32_t commandIndex, CShape2DSegment& segment) const {
  if (commandIndex >= GetCommandCount()) return false;
  uint32_t p = 0;
  CShapePoint end{0.0f, 0.0f};
  for (uint32_t c = 0; c < commandIndex; ++c) {
    const uint32_t used = ShapeCommandPointCount(m_Commands[c]);
    // A command without points does not move the pen, so the end reached so far stays.
    if (used == 0) continue;
    p += used;
    if (p > GetPointCount()) return false;
    end = m_Points[p - 1];
  }
  const uint32_t kind = m_Commands[commandIndex];
  if (p + ShapeCommandPointCount(kind) > GetPointCount()) return false;
  segment = CShape2DSegment{};
  segment.m_Kind = kind;
  segment.m_Start = end;
  segment.m_End = end;
  segment.m_FirstPoint = p;
  switch (kind) {
    case kShapeMoveTo:
    case kShapeLineTo:
      segment.m_End = m_Points[p];
      break;
    case kShapeCurve4:
      segment.m_Control1 = m_Points[p];
      segment.m_Control2 = m_Points[p + 1];
      segment.m_End = m_Points[p + 2];
      break;
    case kShapeCurve3:
      segment.m_Control1 = m_Points[p];
      segment.m_End = m_Points[p + 1];
      break;
    default:
      break;
  }
  return true;
}

// Bezier curves written out in powers of t, with t = 0 at the start and t = 1 at the end. A
// quadratic from (0,0) by (5,10) to (10,0) gives (5,5) at t = 0.5. A move has no extent and yields
// its end for every t.
CShapePoint CShape2D::EvaluateSegment(const CShape2DSegment& segment, float t) {
  const CShapePoint s = segment.m_Start, e = segment.m_End;
  const CShapePoint c1 = segment.m_Control1, c2 = segment.m_Control2;
  switch (segment.m_Kind) {
    case kShapeLineTo:
      return s + t * (e - s);
    case kShapeCurve3:
      return s + (2.0f * t) * (c1 - s) + (t * t) * (e - 2.0f * c1 + s);
    case kShapeCurve4:
      return s + (3.0f * t) * (c1 - s) + (3.0f * t * t) * (c2 - 2.0f * c1 + s) +
             (t * t * t) * (e - 3.0f * c2 + 3.0f * c1 - s);
    default:
      return e;
  }
}

// The derivative by t, not a unit vector. Splitting and trimming depend on its length: dividing it
// by the curve's order, 2 or 3, gives the offset to a neighbouring control point.
CShapePoint CShape2D::SegmentTangent(const CShape2DSegment& segment, float t) {
  const CShapePoint s = segment.m_Start, e = segment.m_End;
  const CShapePoint c1 = segment.m_Control1, c2 = segment.m_Control2;
  switch (segment.m_Kind) {
    case kShapeLineTo:
      return e - s;
    case kShapeCurve3:
      return 2.0f * (c1 - s) + (2.0f * t) * (e - 2.0f * c1 + s);
    case kShapeCurve4:
      return 3.0f * (c1 - s) + (6.0f * t) * (c2 - 2.0f * c1 + s) +
             (3.0f * t * t) * (e - 3.0f * c2 + 3.0f * c1 - s);
    default:
      return {0.0f, 0.0f};
  }
}

float CShape2D::SegmentLength(const CShape2DSegment& segment) {
  switch (segment.m_Kind) {
    case kShapeLineTo:
      return Length(segment.m_End - segment.m_Start);
    case kShapeCurve3:
    case kShapeCurve4: {
      float length = 0.0f;
      CShapePoint previous = EvaluateSegment(segment, 0.0f);
      // Curves are measured as 40 chords at steps of 0.025. The last chord uses the stored end
      // point, so rounding in the evaluation cannot shift it.
      for (int k = 1; k <= 40; ++k) {
        const CShapePoint next = k == 40 ? segment.m_End : EvaluateSegment(segment, float(k) * 0.025f);
        length += Length(next - previous);
        previous = next;
      }
      return length;
    }
    default:
      return 0.0f;
  }
}

CShapePoint CShape2D::GetPointAt(uint32_t commandIndex, float t) const {
  CShape2DSegment segment;
  // An index without a segment falls back to the last point of the shape, or to the origin when
  // there are no points.
  if (GetSegment(commandIndex, segment)) return EvaluateSegment(segment, t);
  if (GetPointCount() == 0) return {0.0f, 0.0f};
  return m_Points[GetPointCount() - 1];
}

bool CShape2D::DeleteSegment(uint32_t commandIndex) {
  CShape2DSegment segment;
  if (!GetSegment(commandIndex, segment)) return false;
  // The opening move must stay while other commands follow, since it supplies their start.
  if (segment.m_Kind == kShapeMoveTo && commandIndex == 0 && GetCommandCount() >= 2) return false;
  m_Commands.RemoveAt(commandIndex);
  RemovePoints(segment.m_FirstPoint, ShapeCommandPointCount(segment.m_Kind));
  // A move left in front of the gap is shifted to the deleted segment's end, so the next segment
  // keeps its shape. Deleting the first line of (0,0), (10,0), (10,10) leaves a move to (10,0) and
  // a line to (10,10). After any other command, the next segment simply starts at the end before
  // the gap.
  if (commandIndex > 0 && m_Commands[commandIndex - 1] == kShapeMoveTo && segment.m_FirstPoint > 0)
    m_Points[segment.m_FirstPoint - 1] = segment.m_End;
  return true;
}

bool CShape2D::DeletePoint(uint32_t pointIndex) {
  uint32_t position = 0;
  const int32_t owner = PointToCommand(pointIndex, &position);
  if (owner < 0) return false;
  const uint32_t c = static_cast<uint32_t>(owner);
  switch (m_Commands[c]) {
    case kShapeMoveTo: {
      // A move that holds the last point has nothing to hand its role to, so it goes together with
      // its command.
      if (pointIndex + 1 == GetPointCount()) {
        m_Points.RemoveAt(pointIndex);
        m_Commands.RemoveAt(c);
        return true;
      }
      // The start cannot just vanish, so the following point is deleted in its place and its
      // position given to the move. The value is saved first because the deletion removes it.
      const CShapePoint next = m_Points[pointIndex + 1];
      if (!DeletePoint(pointIndex + 1)) return false;
      m_Points[pointIndex] = next;
      return true;
    }
    case kShapeLineTo:
      m_Points.RemoveAt(pointIndex);
      m_Commands.RemoveAt(c);
      return true;
    case kShapeCurve4:
      if (position < 2) {
        // Either control of a cubic can go; the one left serves as the quadratic's control. The
        // kind must change with the point, or later commands would read points shifted by one.
        m_Commands[c] = kShapeCurve3;
        m_Points.RemoveAt(pointIndex);
        return true;
      }
      break;
    case kShapeCurve3:
      if (position == 0) {
        m_Commands[c] = kShapeLineTo;
        m_Points.RemoveAt(pointIndex);
        return true;
      }
      break;
    default:
      return false;
  }
  // A curve's end point: a following line goes with it, and the curve drops one order.
  if (c + 1 < GetCommandCount() && m_Commands[c + 1] == kShapeLineTo) {
    m_Commands.RemoveAt(c + 1);
    // This removes the curve's end and lets the line's point slide into the same index, where the
    // removal below takes it. With a cubic on points 1 to 3 and a line on 4, deleting 3 leaves a
    // quadratic on points 1 and 2.
    m_Points.RemoveAt(pointIndex);
  }
  m_Commands[c] = m_Commands[c] == kShapeCurve4 ? kShapeCurve3 : kShapeLineTo;
  m_Points.RemoveAt(pointIndex);
  return false;
}

// Changes a segment's kind while its start and end stay put; only control points are added,
// dropped or moved. Asking for the present kind succeeds at once. Moves cannot be converted, nor
// can anything be turned into a move.
bool CShape2D::SetSegmentKind(uint32_t commandIndex, uint32_t kind) {
  CShape2DSegment segment;
  if (!GetSegment(commandIndex, segment)) return false;
  if (segment.m_Kind == kind) return true;
  const CShapePoint s = segment.m_Start, e = segment.m_End;
  const CShapePoint c1 = segment.m_Control1, c2 = segment.m_Control2;
  const uint32_t p = segment.m_FirstPoint;
  // A line made cubic gains two points, the largest growth here. Reserving first means a lack of
  // memory is met before anything has changed.
  if (!m_Points.Reserve(GetPointCount() + 2)) return false;
  switch (kind) {
    case kShapeLineTo:
      if (segment.m_Kind == kShapeCurve4) {
        // Only the controls go; the end point behind them slides down to p.
        RemovePoints(p, 2);
      } else if (segment.m_Kind == kShapeCurve3) {
        RemovePoints(p, 1);
      } else {
        return false;
      }
      break;
    case kShapeCurve3:
      if (segment.m_Kind == kShapeLineTo) {
        // The midpoint as control keeps the curve on the old straight line.
        m_Points.InsertAt(p, (s + e) / 2.0f);
      } else if (segment.m_Kind == kShapeCurve4) {
        m_Points.RemoveAt(p + 1);
        // Each control of the cubic gives its own estimate of the quadratic's control, and the two
        // are averaged. For (0,0), (2,2), (4,2), (6,0) both give (3,3). A cubic that was not
        // raised from a quadratic is only approximated.
        m_Points[p] = ((s + 1.5f * (c1 - s)) + (e + 1.5f * (c2 - e))) / 2.0f;
      } else {
        return false;
      }
      break;
    case kShapeCurve4:
      if (segment.m_Kind == kShapeLineTo) {
        m_Points.InsertAt(p, s + (e - s) / 3.0f);
        m_Points.InsertAt(p + 1, s + 2.0f * (e - s) / 3.0f);
      } else if (segment.m_Kind == kShapeCurve3) {
        // Raises the order without changing the shape: each new control lies two thirds of the way
        // from an end to the old control. Control (3,3) between (0,0) and (6,0) becomes (2,2) and
        // (4,2).
        m_Points[p] = s + 2.0f * (c1 - s) / 3.0f;
        m_Points.InsertAt(p + 1, e - 2.0f * (e - c1) / 3.0f);
      } else {
        return false;
      }
      break;
    default:
      return false;
  }
  m_Commands[commandIndex] = kind;
  return true;
}

// Cuts a segment at t into two of the same kind that together trace the same path. The second
// command goes right after the first, and its points are inserted behind the first half's.
bool CShape2D::SplitSegment(uint32_t commandIndex, float t) {
  CShape2DSegment segment;
  if (!GetSegment(commandIndex, segment)) return false;
  const uint32_t kind = segment.m_Kind;
  if (kind != kShapeLineTo && kind != kShapeCurve3 && kind != kShapeCurve4) return false;
  // Room for the worst case, a cubic with three more points, is taken up front so that the inserts
  // below do not run out halfway.
  if (!m_Points.Reserve(GetPointCount() + 3) || !m_Commands.Reserve(GetCommandCount() + 1)) return false;
  const CShapePoint s = segment.m_Start, e = segment.m_End;
  const CShapePoint c1 = segment.m_Control1, c2 = segment.m_Control2;
  const CShapePoint b = EvaluateSegment(segment, t);
  const CShapePoint d = SegmentTangent(segment, t);
  const uint32_t p = segment.m_FirstPoint;
  m_Commands.InsertAt(commandIndex + 1, kind);
  switch (kind) {
    case kShapeLineTo:
      m_Points.InsertAt(p + 1, e);
      m_Points[p] = b;
      break;
    case kShapeCurve4:
      // The controls beside the cut lie on its tangent, a third of the derivative scaled by each
      // half's share of t. The outer controls are the old ones drawn towards their ends by the
      // same share.
      m_Points.InsertAt(p + 3, b + d * (1.0f - t) / 3.0f);
      m_Points.InsertAt(p + 4, e + (c2 - e) * (1.0f - t));
      m_Points.InsertAt(p + 5, e);
      m_Points[p] = s + (c1 - s) * t;
      m_Points[p + 1] = b - d * t / 3.0f;
      m_Points[p + 2] = b;
      break;
    default:
      // As for the cubic, but a quadratic's derivative is divided by 2, and each half has a single
      // control.
      m_Points.InsertAt(p + 2, b + d * (1.0f - t) / 2.0f);
      m_Points.InsertAt(p + 3, e);
      m_Points[p] = s + (c1 - s) * t;
      m_Points[p + 1] = b;
      break;
  }
  return true;
}

bool CShape2D::HitTestSegment(uint32_t commandIndex, const CShapePoint& point, float& t,
                              float& bestDistance) const {
  CShape2DSegment segment;
  if (!GetSegment(commandIndex, segment)) return false;
  switch (segment.m_Kind) {
    case kShapeLineTo:
      return HitTestChord(segment.m_Start, segment.m_End, point, t, bestDistance);
    case kShapeCurve3:
    case kShapeCurve4: {
      bool improved = false;
      CShapePoint previous = EvaluateSegment(segment, 0.0f);
      for (int k = 1; k <= 99; ++k) {
        const CShapePoint next = EvaluateSegment(segment, float(k) * 0.01f);
        float f = 0.0f;
        if (HitTestChord(previous, next, point, f, bestDistance)) {
          // Turns a place on the chord into a parameter of the whole curve: halfway along chord 26
          // gives 0.255. Each chord competes with the best distance so far, so t ends up at the
          // closest one.
          t = (float(k - 1) + f) * 0.01f;
          improved = true;
        }
        previous = next;
      }
      return improved;
    }
    default:
      return false;
  }
}

int32_t CShape2D::HitTestPath(const CShapePoint& point, float& t, float* bestDistance) const {
  float unlimited = 9e9f;
  float& best = bestDistance ? *bestDistance : unlimited;
  int32_t found = -1;
  for (uint32_t c = 0; c < GetCommandCount(); ++c)
    if (HitTestSegment(c, point, t, best)) found = static_cast<int32_t>(c);
  return found;
}

// Removes amount segments from the front, where the fraction is a share of the next segment's
// parameter. An amount of 2.25 deletes two segments and cuts a quarter off the third. Moves are
// stepped over and cost nothing.
void CShape2D::TrimStart(float amount) {
  if (GetCommandCount() == 0) return;
  uint32_t i = 0;
  CShape2DSegment segment;
  while (amount > 0.0f && GetSegment(i, segment)) {
    if (segment.m_Kind == kShapeMoveTo) {
      ++i;
      continue;
    }
    if (amount >= 1.0f) {
      amount -= 1.0f;
      // The index is not advanced, because the next command slides into this place.
      DeleteSegment(i);
      continue;
    }
    const float t = amount;
    const uint32_t p = segment.m_FirstPoint;
    const CShapePoint b = EvaluateSegment(segment, t);
    const CShapePoint d = SegmentTangent(segment, t);
    switch (segment.m_Kind) {
      case kShapeLineTo:
        // The segment's start is stored as the point before its own, so that one is moved. With p
        // at 0 there is no such point to move.
        if (p > 0) m_Points[p - 1] = segment.m_Start + t * (segment.m_End - segment.m_Start);
        break;
      case kShapeCurve3:
        if (p > 0) m_Points[p - 1] = b;
        // What remains is the second half of a split at t, so its controls follow the same
        // formulas as in SplitSegment.
        m_Points[p] = b + d * (1.0f - t) / 2.0f;
        break;
      case kShapeCurve4:
        if (p > 0) m_Points[p - 1] = b;
        m_Points[p] = b + d * (1.0f - t) / 3.0f;
        m_Points[p + 1] = segment.m_End + (segment.m_Control2 - segment.m_End) * (1.0f - t);
        break;
      default:
        break;
    }
    return;
  }
}

// The counterpart of TrimStart, working from the last command down and leaving command 0 in place.
// Going backwards keeps the lower indices valid after a deletion. An amount of 1.25 deletes the
// last segment and cuts the one before it at t = 0.75.
void CShape2D::TrimEnd(float amount) {
  CShape2DSegment segment;
  for (int64_t i = int64_t(GetCommandCount()) - 1; i >= 1 && amount > 0.0f; --i) {
    if (!GetSegment(uint32_t(i), segment) || segment.m_Kind == kShapeMoveTo) continue;
    if (amount >= 1.0f) {
      amount -= 1.0f;
      DeleteSegment(uint32_t(i));
      continue;
    }
    const float s = 1.0f - amount;
    const uint32_t p = segment.m_FirstPoint;
    const CShapePoint b = EvaluateSegment(segment, s);
    const CShapePoint d = SegmentTangent(segment, s);
    const CShapePoint start = segment.m_Start;
    switch (segment.m_Kind) {
      case kShapeLineTo:
        // The end is drawn back towards the start: a line from 0 to 10 trimmed by 0.3 ends at 7.
        m_Points[p] = segment.m_End - amount * (segment.m_End - start);
        break;
      case kShapeCurve3:
        // Keeps the first half of a split at s, so the start stays and the controls are drawn
        // towards it.
        m_Points[p] = start + (segment.m_Control1 - start) * s;
        m_Points[p + 1] = b;
        break;
      case kShapeCurve4:
        m_Points[p] = start + (segment.m_Control1 - start) * s;
        m_Points[p + 1] = b - d * s / 3.0f;
        m_Points[p + 2] = b;
        break;
      default:
        break;
    }
    return;
  }
}

// Turns a length into the segment count that TrimEnd expects. With two lines of length 10 after a
// move, trimming 15 takes one whole line and half the other, so TrimEnd gets 1.5. On a curve the
// last fraction is a share of the parameter, which only approximates a share of its length.
void CShape2D::TrimEndByLength(float length) {
  float remaining = length;
  float units = 0.0f;
  CShape2DSegment segment;
  for (int64_t c = int64_t(GetCommandCount()) - 1; c >= 0; --c) {
    if (!GetSegment(uint32_t(c), segment)) continue;
    const float segmentLength = SegmentLength(segment);
    if (segmentLength > remaining) {
      TrimEnd(units + remaining / segmentLength);
      return;
    }
    units += 1.0f;
    remaining -= segmentLength;
  }
  TrimEnd(units);
}

// Adds to whatever the storage already holds. The walk keeps its own running point index and last
// end point, which AGG curves need as their start. It stops at the first command whose points are
// missing, keeping what was drawn before it.
void CShape2D::AddToPath(agg::path_storage& storage) const {
  uint32_t p = 0;
  CShapePoint last{0.0f, 0.0f};
  for (uint32_t c = 0; c < GetCommandCount(); ++c) {
    const uint32_t kind = m_Commands[c];
    const uint32_t used = ShapeCommandPointCount(kind);
    if (p + used > GetPointCount()) return;
    const CShapePoint* q = &m_Points[p];
    switch (kind) {
      case kShapeMoveTo:
        storage.move_to(q[0].x, q[0].y);
        break;
      case kShapeLineTo:
        storage.line_to(q[0].x, q[0].y);
        break;
      case kShapeCurve4: {
        const double v[8] = {last.x, last.y, q[0].x, q[0].y, q[1].x, q[1].y, q[2].x, q[2].y};
        if (IsFlattenable(v, 8)) {
          agg::curve4 curve(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
          AppendCurve(storage, curve);
        } else {
          storage.line_to(q[2].x, q[2].y);
        }
        break;
      }
      case kShapeCurve3: {
        const double v[6] = {last.x, last.y, q[0].x, q[0].y, q[1].x, q[1].y};
        if (IsFlattenable(v, 6)) {
          agg::curve3 curve(v[0], v[1], v[2], v[3], v[4], v[5]);
          AppendCurve(storage, curve);
        } else {
          storage.line_to(q[1].x, q[1].y);
        }
        break;
      }
      default:
        break;
    }
    // Commands without points leave the last position alone, so a curve after one still starts in
    // the right place.
    if (used) last = q[used - 1];
    p += used;
  }
}
