/*
 * Reveals B with worms that each seek the nearest pixel still unlike B, burn a stroke of B up to
 * it and leave a fading trail. No map of progress is kept: the target's own pixels, compared with
 * B's, tell what is left, so the target must keep its content between draws. Each draw therefore
 * paints B over the last draw's glow, moves the worms by the time held in m_fElapsed, and draws
 * the trails last. Begin must run first to set up the worms; the transition ends when every worm
 * has stopped and its trail has aged away.
 */
#include "playfield/ABLaserWormTransition.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "blit/ColorProperty.h"
#include "core/Random.h"
#include "frame/Frame.h"
#include "object/ArrayProperty.h"
#include "object/FloatProperty.h"
#include "object/IntProperty.h"
#include "object/NamedList.h"
#include "object/ResourceReferenceProperty.h"
#include "playfield/ABTransitionPixels.h"
#include "vector/FillRenderer.h"
#include "vector/Shape2D.h"
#include "vector/TexturedRenderer.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
// The control distance that makes a cubic a quarter circle.
constexpr float kKappa = 4.0f / 3.0f * (1.4142135f - 1.0f);
// A worm's moves in one draw; far beyond any real frame, it only guards against a stall.
constexpr int kMaxMovesPerDraw = 1 << 20;

const SStaticArrayPair kSpawnTypes[] = {{0, "From Center"}, {1, "From Edges"}, {2, "From Top"},
                                        {3, "From Bottom"}, {4, "Random"},     {0, nullptr}};
const SStaticArrayPair kMoveTypes[] = {{0, "Normal"},
                                       {1, "Perfer Straight Line"},
                                       {2, "Perfer Turning"},
                                       {3, "Perfer Scatter"},
                                       {4, "Perfer Initial Position"},
                                       {5, "Perfer Stay Apart"},
                                       {6, "Perfer Stay Together"},
                                       {0, nullptr}};
// Static, so that the address given to the property in RegisterProperties stays valid.
CStaticArrayList& SpawnTypeList() {
  static CStaticArrayList s_List(kSpawnTypes);
  return s_List;
}
CStaticArrayList& MoveTypeList() {
  static CStaticArrayList s_List(kMoveTypes);
  return s_List;
}

FPoint operator+(FPoint a, FPoint b) { return FPoint{a.x + b.x, a.y + b.y}; }
FPoint operator-(FPoint a, FPoint b) { return FPoint{a.x - b.x, a.y - b.y}; }
FPoint operator*(FPoint a, float k) { return FPoint{a.x * k, a.y * k}; }
float Length(FPoint a) { return std::sqrt(a.x * a.x + a.y * a.y); }
// A zero vector comes back unchanged instead of being divided by zero. BuildTrailPiece needs this
// when a neighbour is missing and the point itself is passed in its place.
FPoint Unit(FPoint a) {
  const float length = Length(a);
  return length > 0.0f ? a * (1.0f / length) : a;
}
// A quarter turn of u: (1, 0) gives (0, -1), the upper side where y grows downwards.
FPoint Normal(FPoint u) { return FPoint{u.y, -u.x}; }

float Random(float lo, float hi) { return GetGlobalRandom().RandomFloatRange(lo, hi); }

void MoveTo(CShape2D& shape, FPoint p) { shape.MoveTo(p.x, p.y); }
void LineTo(CShape2D& shape, FPoint p) { shape.LineTo(p.x, p.y); }
void CurveTo(CShape2D& shape, FPoint c1, FPoint c2, FPoint end) {
  shape.Curve4To(c1.x, c1.y, c2.x, c2.y, end.x, end.y);
}

float AngleOf(FPoint u) {
  float angle = std::atan2(u.y, u.x);
  if (angle < 0.0f) angle += kTwoPi;
  return angle;
}

void FillTextured(CShape2D& shape, CFrameInterface* texture, CFrameInterface* target) {
  auto* frame = dynamic_cast<CFrame*>(texture);
  if (frame == nullptr || target == nullptr) return;
  CShape2DTexturedShapeRenderer renderer;
  renderer.m_pTexture = frame;
  renderer.m_pShape = &shape;
  target->DrawRenderable(&renderer);
}

// A difference of up to 5 in each of the first three bytes still counts as revealed: 100 against
// 105 does, 100 against 106 does not. Places where A and B look alike are thus never sought. The
// fourth byte is not compared.
bool IsUnrevealed(const uint8_t* t, const uint8_t* b) {
  return std::abs(t[0] - b[0]) > 5 || std::abs(t[1] - b[1]) > 5 || std::abs(t[2] - b[2]) > 5;
}

CColorProperty* TrailColourElement() {
  auto* element =
      new CColorProperty("Colors/Color", 0, sizeof(CColor), 0, kPropertyShown, 255, 240, 0, 128, nullptr);
  element->SetShowAlpha(true);
  return element;
}

}  // namespace

// A stopped worm keeps the transition open until its trail is empty, so that Draw runs again and
// paints B over the last glow. With no worms the answer is true.
bool CABLaserWormTransition::IsFinished() {
  for (const CLaserWorm& worm : m_Worms)
    if (!worm.m_bStopped || !worm.m_Trail.empty()) return false;
  return true;
}

// Worms left from an earlier run survive the resize, so the loop sets their state afresh. Without
// B the size counts as 0 by 0.
void CABLaserWormTransition::Begin() {
  m_Worms.resize(m_LaserCount);
  const float w = m_pFrameB ? static_cast<float>(m_pFrameB->GetWidth()) : 0.0f;
  const float h = m_pFrameB ? static_cast<float>(m_pFrameB->GetHeight()) : 0.0f;
  const float r = m_fBurnRadius;
  const FPoint centre{w / 2.0f, h / 2.0f};
  for (CLaserWorm& worm : m_Worms) {
    FPoint spawn = centre;
    switch (m_SpawnType) {
      case kFromCenter: {
        const float d = Random(0.0f, r);
        const float a = Random(0.0f, kTwoPi);
        spawn = centre + FPoint{-d * std::sin(a), d * std::cos(a)};
        break;
      }
      case kFromEdges: {
        // t is a distance along the outline, clockwise from the top left corner, so long sides get
        // more worms. For 800 by 600, t = 1000 is past the top's 800 and lands on the right side
        // at y = 200. The spawn lies one burn radius outside the picture.
        const float t = Random(0.0f, 2.0f * (w + h));
        if (t <= w)
          spawn = FPoint{t, -r};
        else if (t <= w + h)
          spawn = FPoint{w + r, t - w};
        else if (t <= 2.0f * w + h)
          spawn = FPoint{t - (w + h), h + r};
        else
          spawn = FPoint{-r, t - (2.0f * w + h)};
        break;
      }
      case kFromTop:
        spawn = FPoint{Random(0.0f, w), -r};
        break;
      case kFromBottom:
        spawn = FPoint{Random(0.0f, w), h + r};
        break;
      case kRandom: {
        // y is drawn before x; swapping the two would change where a given run of random numbers
        // puts the worm.
        const float y = Random(0.0f, h);
        spawn = FPoint{Random(0.0f, w), y};
        break;
      }
      default:
        break;
    }
    worm.m_Position = worm.m_Target = worm.m_Start = spawn;
    worm.m_LastDirection = FPoint{0.0f, 0.0f};
    worm.m_fTimeBudget = worm.m_fTrailAged = 0.0f;
    worm.m_bStopped = 0;
    worm.m_bNeedsTarget = 1;
    std::vector<CLaserWormTrailPoint>().swap(worm.m_Trail);
  }
  m_fElapsed = 0.0f;
  m_bTrailDrawn = 0;
  // The time a head takes to burn the desired length: 400 pixels at 700 pixels/s give 0.57
  // seconds. Points older than this are dropped by AgeTrail.
  m_fTrailLifetime = static_cast<float>(m_DesiredTrailLength) / m_fBurnMoveRate;
}

// The order of the passes matters. Glow still on the target would read as unrevealed pixels, so
// all trails are painted over before any worm searches, and before ageing drops points whose glow
// is still on screen. New glow goes on only after all worms have moved, or it would mislead the
// worms still to come.
void CABLaserWormTransition::Draw(CFrameInterface* target) {
  if (IsFinished()) return;
  if (m_bTrailDrawn) {
    for (CLaserWorm& worm : m_Worms) RepaintTrail(worm, target);
    m_bTrailDrawn = 0;
  }
  for (CLaserWorm& worm : m_Worms) UpdateWorm(worm, m_fElapsed, target);
  m_fElapsed = 0.0f;
  for (CLaserWorm& worm : m_Worms) DrawTrail(worm, target);
  m_bTrailDrawn = 1;
}

// Gives the point around which the next target is sought; the move type works only by shifting
// this point away from the worm. Until the first burn m_LastDirection is zero, so the types that
// use it add no shift of their own.
FPoint CABLaserWormTransition::PreferredPoint(const CLaserWorm& worm) const {
  const float r = m_fBurnRadius, k = m_fMoveTypeStrength;
  const FPoint position = worm.m_Position;
  switch (m_MoveType) {
    case kStraightLine:
      return position + worm.m_LastDirection * (r * k);
    case kTurning:
      return position - worm.m_LastDirection * (0.15f * r * k);
    case kScatter: {
      // Looks back n points along the trail, or to its oldest point if it is shorter. Strength 1
      // gives n = 10: a trail of 25 points yields index 14, one of 4 yields index 0.
      const auto n = static_cast<uint32_t>(k * 10.0f);
      FPoint p = position;
      const auto count = static_cast<uint32_t>(worm.m_Trail.size());
      if (count > 0) {
        const CLaserWormTrailPoint& point = worm.m_Trail[count - 1 - std::min(n, count - 1)];
        p = FPoint{point.x, point.y};
      }
      p = p - worm.m_LastDirection * (0.1f * r);
      const float m = static_cast<float>(n) * r;
      if (m != 0.0f && Length(p - position) > m) p = position + (p - position) * (1.0f / m);
      return p;
    }
    case kInitialPosition:
      if (position.x != worm.m_Start.x || position.y != worm.m_Start.y)
        return position + Unit(worm.m_Start - position) * (r * k);
      return position;
    // The push from GetSeparation is at most one burn radius long; the strength k plays no part in
    // this type or the next.
    case kStayApart:
      return position + GetSeparation(worm);
    case kStayTogether:
      return position - GetSeparation(worm);
    default:
      return position;
  }
}

// Spends the worm's time budget on moves: pick a target, scan to within burn range if it is far,
// then burn up to it. Time that cannot pay for a whole burn stays in the budget for the next draw.
// m_fTrailAged records how much of that unspent time the trail has already aged by, so that it is
// not counted twice.
void CABLaserWormTransition::UpdateWorm(CLaserWorm& worm, float seconds, CFrameInterface* target) {
  const float e = seconds;
  const float r = m_fBurnRadius;
  worm.m_fTimeBudget += seconds;
  // Ages the trail by the time left over and empties the budget. A stopped worm comes through here
  // on each draw, which is what lets its trail run out.
  auto stop = [&]() {
    AgeTrail(worm, worm.m_fTimeBudget - worm.m_fTrailAged);
    worm.m_fTimeBudget = 0.0f;
    worm.m_fTrailAged = 0.0f;
  };
  if (worm.m_bStopped) {
    stop();
    return;
  }
  for (int move = 0; move < kMaxMovesPerDraw; ++move) {
    // The target is checked again on each pass because another worm may have burnt over it since
    // it was chosen.
    if (worm.m_bNeedsTarget || !IsRevealedAt(worm.m_Target, target, m_pFrameB)) {
      const FPoint preferred = PreferredPoint(worm);
      // Pixels too near to aim at are taken last, so none is left when the worm stops.
      if (!FindNearestUnrevealed(preferred, worm.m_Target, target, m_pFrameB, 0.67f * r) &&
          !FindNearestUnrevealed(preferred, worm.m_Target, target, m_pFrameB, 0.0f)) {
        worm.m_bStopped = 1;
        stop();
        return;
      }
      worm.m_bNeedsTarget = 0;
    }
    FPoint d = worm.m_Target - worm.m_Position;
    float length = Length(d);
    FPoint direction = length > 0.0f ? d * (1.0f / length) : d;
    // Out of burn range the worm moves at the scan rate and reveals nothing. It aims 0.1 inside
    // the radius, so that rounding cannot leave it just outside and fail the burn test below.
    if (length > r) {
      // The move is held to this draw's time, not to what is left of the budget, so the budget may
      // drop below zero and is made up by later draws. With radius 8, a target 98 away and 1/60
      // second, the worm covers 30 of the 90.1 pixels at 1800 pixels/s and goes on in the next
      // draw.
      const float t = std::min((length - (r - 0.1f)) / m_fScanMoveRate, e);
      worm.m_Position = worm.m_Position + direction * (t * m_fScanMoveRate);
      worm.m_fTimeBudget -= t;
      AgeTrail(worm, t - worm.m_fTrailAged);
      worm.m_fTrailAged = 0.0f;
      d = worm.m_Target - worm.m_Position;
      length = Length(d);
      direction = length > 0.0f ? d * (1.0f / length) : d;
    }
    const float t = length / m_fBurnMoveRate;
    // A burn is done whole or not at all. Six pixels at 700 pixels/s cost 0.0086 seconds: a budget
    // of 0.016 pays for one such stroke and keeps 0.0074.
    if (length <= r && t <= worm.m_fTimeBudget) {
      worm.m_fTimeBudget -= t;
      // Ageing comes before BurnSegment, because the point that BurnSegment adds must start at age
      // 0.
      AgeTrail(worm, t - worm.m_fTrailAged);
      worm.m_fTrailAged = 0.0f;
      // Must run before the position is moved, since the stroke goes from m_Position to m_Target.
      BurnSegment(worm, target);
      worm.m_Position = worm.m_Target;
      worm.m_LastDirection = direction;
      worm.m_bNeedsTarget = 1;
      continue;
    }
    // The trail goes on fading while the worm waits. In the example it ages by 0.0074 now, and the
    // next burn adds only the remaining 0.0012.
    const float wait = worm.m_fTimeBudget - worm.m_fTrailAged;
    if (wait > 0.0f) {
      AgeTrail(worm, wait);
      worm.m_fTrailAged += wait;
    }
    return;
  }
}

// Searches rows outwards from the preferred point, upper row first, for the closest pixel at least
// minimumDistance away. On equal distance the first one found wins. If none is found, out keeps
// its old value; if the two pictures share no area, the answer is false and the worm stops.
bool CABLaserWormTransition::FindNearestUnrevealed(const FPoint& preferred, FPoint& out,
                                                   CFrameInterface* target, CFrameInterface* frameB,
                                                   float minimumDistance) {
  const Pixels32 t = ReadPixels32(target), b = ReadPixels32(frameB);
  const int32_t w = CommonWidth({&t, &b}), h = CommonHeight({&t, &b});
  if (w <= 0 || h <= 0) return false;
  float best = FLT_MAX;
  bool found = false;
  const float m2 = minimumDistance * minimumDistance;
  const auto y0 = static_cast<int32_t>(preferred.y);
  // Far enough to cover every row even when the preferred point lies above or below the picture: y
  // = -8 with height 600 gives a reach of 608.
  const auto reach = static_cast<int32_t>(std::max(preferred.y, static_cast<float>(h) - preferred.y));
  for (int32_t dy = 0; dy <= reach; ++dy) {
    const auto dy2 = static_cast<float>(dy) * static_cast<float>(dy);
    // Squared distances: a row this far away cannot hold a pixel closer than the best one, and
    // later rows are farther still.
    if (dy2 >= best) break;
    for (int side = 0; side < (dy > 0 ? 2 : 1); ++side) {
      const int32_t y = side == 0 ? y0 - dy : y0 + dy;
      if (y < 0 || y >= h) continue;
      const uint32_t* rowT = t.Row(y);
      const uint32_t* rowB = b.Row(y);
      for (int32_t x = 0; x < w; ++x) {
        if (!IsUnrevealed(reinterpret_cast<const uint8_t*>(rowT + x),
                          reinterpret_cast<const uint8_t*>(rowB + x)))
          continue;
        // Cut to whole pixels, as y0 is, so distances are those between pixel positions.
        const auto dx = static_cast<float>(static_cast<int32_t>(preferred.x - static_cast<float>(x)));
        const float d2 = dx * dx + dy2;
        if (d2 < best && d2 >= m2) {
          best = d2;
          out = FPoint{static_cast<float>(x), static_cast<float>(y)};
          found = true;
        }
      }
    }
  }
  return found;
}

// A point outside the area the two pictures share counts as not revealed.
bool CABLaserWormTransition::IsRevealedAt(const FPoint& point, CFrameInterface* target,
                                          CFrameInterface* frameB) {
  const Pixels32 t = ReadPixels32(target), b = ReadPixels32(frameB);
  const int32_t w = CommonWidth({&t, &b}), h = CommonHeight({&t, &b});
  const auto x = static_cast<int32_t>(std::nearbyint(point.x));
  const auto y = static_cast<int32_t>(std::nearbyint(point.y));
  if (x < 0 || y < 0 || x >= w || y >= h) return false;
  return !IsUnrevealed(t.Bytes(x, y), b.Bytes(x, y));
}

// Sums a push away from each other worm, weaker with distance, and caps the total at the burn
// radius. With radius 8, a worm 16 pixels to the left adds a push of 0.5 to the right.
FPoint CABLaserWormTransition::GetSeparation(const CLaserWorm& worm) const {
  const float r = m_fBurnRadius;
  FPoint s{0.0f, 0.0f};
  for (const CLaserWorm& other : m_Worms) {
    // Skips the worm itself, and any other on the very same spot, where the length would be 0 and
    // the division below would fail.
    if (other.m_Position.x == worm.m_Position.x && other.m_Position.y == worm.m_Position.y) continue;
    const FPoint v = worm.m_Position - other.m_Position;
    const float length = Length(v);
    s = s + v * (1.0f / length) * (r / length);
  }
  const float size = Length(s);
  if (size > 0.0f) s = s * (std::min(size, r) / size);
  return s;
}

// Fills with B a stroke of width 2r from the position to the target, round at the head and flat at
// the tail, then adds the target to the trail. The tail needs no cap after an adjoining stroke,
// whose round head already covers that spot.
void CABLaserWormTransition::BurnSegment(CLaserWorm& worm, CFrameInterface* target) {
  const float r = m_fBurnRadius;
  const FPoint p0 = worm.m_Position, p1 = worm.m_Target;
  // A stroke of no length still burns its round head, so the pixel under it is revealed.
  FPoint u = p1 - p0;
  u = Length(u) > 0.0f ? Unit(u) : FPoint{1.0f, 0.0f};
  const FPoint n = Normal(u);
  const float h = kKappa * r;
  CShape2D shape(1, 32);
  MoveTo(shape, p1 + n * r);
  CurveTo(shape, p1 + n * r + u * h, p1 + u * r + n * h, p1 + u * r);
  CurveTo(shape, p1 + u * r - n * h, p1 - n * r + u * h, p1 - n * r);
  LineTo(shape, p0 - n * r);
  LineTo(shape, p0 + n * r);
  shape.ClosePolygon();
  FillTextured(shape, m_pFrameB, target);
  worm.m_Trail.push_back(CLaserWormTrailPoint{p1.x, p1.y, 0.0f});
}

// Runs from the newest point to the oldest, so that erasing one does not shift those still to be
// visited.
void CABLaserWormTransition::AgeTrail(CLaserWorm& worm, float seconds) const {
  for (size_t i = worm.m_Trail.size(); i-- > 0;) {
    worm.m_Trail[i].age += seconds;
    if (worm.m_Trail[i].age > m_fTrailLifetime)
      worm.m_Trail.erase(worm.m_Trail.begin() + static_cast<ptrdiff_t>(i));
  }
}

// Builds the part of the trail that belongs to one point: a disc if it stands alone, a strip with
// a round cap at an open end, or a bent strip between two neighbours. Strips reach halfway to each
// neighbour, where the next piece takes over; extra lengthens them so that pieces overlap. w is
// half the width.
void CABLaserWormTransition::BuildTrailPiece(CShape2D& shape, bool noNext, bool noPrevious,
                                             const FPoint& previous, const FPoint& point, const FPoint& next,
                                             float w, float extra) {
  shape.Clear();
  const FPoint p = point;
  const float h = kKappa * w;
  if (noNext && noPrevious) {
    MoveTo(shape, p + FPoint{0.0f, -w});
    CurveTo(shape, p + FPoint{h, -w}, p + FPoint{w, -h}, p + FPoint{w, 0.0f});
    CurveTo(shape, p + FPoint{w, h}, p + FPoint{h, w}, p + FPoint{0.0f, w});
    CurveTo(shape, p + FPoint{-h, w}, p + FPoint{-w, h}, p + FPoint{-w, 0.0f});
    CurveTo(shape, p + FPoint{-w, -h}, p + FPoint{-h, -w}, p + FPoint{0.0f, -w});
    shape.ClosePolygon();
    return;
  }
  // With a neighbour missing, its direction may be zero; the branches for open ends use just the
  // values of the side that exists.
  const FPoint u1 = Unit(p - previous), u2 = Unit(next - p);
  const FPoint n1 = Normal(u1), n2 = Normal(u2);
  const float d1 = Length(p - previous) * 0.5f + extra;
  const float d2 = Length(next - p) * 0.5f + extra;
  if (noPrevious) {
    MoveTo(shape, p + n2 * w);
    LineTo(shape, p + u2 * d2 + n2 * w);
    LineTo(shape, p + u2 * d2 - n2 * w);
    LineTo(shape, p - n2 * w);
    CurveTo(shape, p - n2 * w - u2 * h, p - u2 * w - n2 * h, p - u2 * w);
    CurveTo(shape, p - u2 * w + n2 * h, p + n2 * w - u2 * h, p + n2 * w);
    shape.ClosePolygon();
    return;
  }
  if (noNext) {
    MoveTo(shape, p + n1 * w);
    LineTo(shape, p - u1 * d1 + n1 * w);
    LineTo(shape, p - u1 * d1 - n1 * w);
    LineTo(shape, p - n1 * w);
    CurveTo(shape, p - n1 * w + u1 * h, p + u1 * w - n1 * h, p + u1 * w);
    CurveTo(shape, p + u1 * w + n1 * h, p + n1 * w + u1 * h, p + n1 * w);
    shape.ClosePolygon();
    return;
  }
  // Taken the short way round: from 350 to 10 degrees the plain difference is -340, corrected to
  // 20. Both angles lie within one turn, so one correction is enough.
  float turn = AngleOf(u2) - AngleOf(u1);
  if (turn > kPi) turn -= kTwoPi;
  if (turn < -kPi) turn += kTwoPi;
  // h suits a quarter circle, so the control distance is scaled by the turn: 90 degrees give h, 45
  // give half of it. A left or right turn sets the sign, which makes both side curves bend the
  // proper way round the point.
  const float k = turn / (kPi / 2.0f) * h;
  MoveTo(shape, p - u1 * d1 + n1 * w);
  LineTo(shape, p + n1 * w);
  CurveTo(shape, p + n1 * w + u1 * k, p + n2 * w - u2 * k, p + n2 * w);
  LineTo(shape, p + u2 * d2 + n2 * w);
  LineTo(shape, p + u2 * d2 - n2 * w);
  LineTo(shape, p - n2 * w);
  CurveTo(shape, p - n2 * w + u2 * k, p - n1 * w - u1 * k, p - n1 * w);
  LineTo(shape, p - u1 * d1 - n1 * w);
  shape.ClosePolygon();
}

// Calls paint once for each trail point, oldest first. The one shape is cleared and rebuilt each
// time, so paint must finish with it before returning, and it must not change the trail being
// walked.
template <typename Paint>
void CABLaserWormTransition::VisitTrailPieces(CLaserWorm& worm, float radius, float extra, Paint paint) {
  const size_t count = worm.m_Trail.size();
  // Points this far apart, 32 pixels at radius 8, are treated as separate ends, so a long scan
  // leaves no glow across pixels that were not burnt.
  const float gap = 4.0f * m_fBurnRadius;
  CShape2D shape(1, 32);
  for (size_t i = 0; i < count; ++i) {
    const CLaserWormTrailPoint& here = worm.m_Trail[i];
    const FPoint p{here.x, here.y};
    FPoint previous = p, next = p;
    bool noPrevious = true, noNext = true;
    if (i > 0) {
      previous = FPoint{worm.m_Trail[i - 1].x, worm.m_Trail[i - 1].y};
      noPrevious = Length(p - previous) >= gap;
    }
    if (i + 1 < count) {
      next = FPoint{worm.m_Trail[i + 1].x, worm.m_Trail[i + 1].y};
      noNext = Length(next - p) >= gap;
    }
    BuildTrailPiece(shape, noNext, noPrevious, previous, p, next, radius, extra);
    paint(shape, here);
  }
}

// The glow is one pixel narrower on each side than the burnt stroke, and its pieces meet without
// added overlap. A desired length of 0 gives a lifetime of 0, for which the colour is that of age
// 0.
void CABLaserWormTransition::DrawTrail(CLaserWorm& worm, CFrameInterface* target) {
  if (target == nullptr) return;
  VisitTrailPieces(worm, m_fBurnRadius - 1.0f, 0.0f, [&](CShape2D& shape, const CLaserWormTrailPoint& point) {
    CShape2DFillRenderer renderer;
    renderer.m_pShape = &shape;
    GetTrailColor(m_fTrailLifetime > 0.0f ? point.age / m_fTrailLifetime : 0.0f, renderer.m_Colour);
    target->DrawRenderable(&renderer);
  });
}

// Must cover all that DrawTrail painted from the same points, hence one pixel more in radius and
// in length. Change the two sets of sizes together, or rims of glow stay behind and are taken for
// unrevealed pixels.
void CABLaserWormTransition::RepaintTrail(CLaserWorm& worm, CFrameInterface* target) {
  VisitTrailPieces(worm, m_fBurnRadius, 1.0f, [&](CShape2D& shape, const CLaserWormTrailPoint&) {
    FillTextured(shape, m_pFrameB, target);
  });
}

// Spreads the laser colour and the trail colours evenly over the lifetime and mixes the two stops
// around t.
void CABLaserWormTransition::GetTrailColor(float t, CColor& out) const {
  const uint32_t n = m_TrailColors.m_pData ? m_TrailColors.m_Count : 0;
  std::vector<CColor> stops;
  stops.reserve(n + 2);
  stops.push_back(m_LaserColour);
  for (uint32_t i = 0; i < n; ++i) stops.push_back(m_TrailColors.m_pData[i]);
  // Unless the last trail colour is already fully transparent, a transparent copy of it is added,
  // so the trail fades out instead of vanishing. This also ensures two stops, and so at least one
  // segment.
  if (n == 0 || stops.back().GetAlpha() > 0) {
    const CColor last = stops.back();
    stops.push_back(CColor::CColorRGBA(last.GetRed(), last.GetGreen(), last.GetBlue(), 0));
  }
  const auto segments = static_cast<int32_t>(stops.size()) - 1;
  // With two opaque trail colours there are four stops and three segments: t = 0.5 gives f = 1.5,
  // so i = 1 and q = 0.5, halfway between the trail colours. At t = 1 the clamp keeps i on the
  // last segment with q = 1, so i + 1 stays in range.
  const float f = static_cast<float>(segments) * t;
  const int32_t i = std::clamp(static_cast<int32_t>(std::floor(f)), 0, segments - 1);
  const float q = std::clamp(f - static_cast<float>(i), 0.0f, 1.0f);
  const CColor& a = stops[static_cast<size_t>(i)];
  const CColor& b = stops[static_cast<size_t>(i) + 1];
  auto mix = [q](uint8_t from, uint8_t to) {
    return static_cast<uint8_t>(
        static_cast<int32_t>(static_cast<float>(from) + (static_cast<float>(to) - from) * q));
  };
  out = CColor::CColorRGBA(mix(a.GetRed(), b.GetRed()), mix(a.GetGreen(), b.GetGreen()),
                           mix(a.GetBlue(), b.GetBlue()), mix(a.GetAlpha(), b.GetAlpha()));
}

void CABLaserWormTransition::RegisterProperties(ClassInfo* info) {
  using T = CABLaserWormTransition;
  // The minimum of 1.5 keeps DrawTrail's radius, which is one less, above zero.
  info->AddProperty(CFloatPropertyWithUnits("Burn Radius", "pixels", PROPERTY_OFFSET(T, m_fBurnRadius),
                                            sizeof(float), 0, kPropertyShown, 8.0f, nullptr, 1.5f, 12.0f,
                                            1.0f));
  // This rate and the next are divisors in Begin and UpdateWorm, so their minimums must stay above
  // zero.
  info->AddProperty(CFloatPropertyWithUnits("Burn Move Rate", "pixels/s", PROPERTY_OFFSET(T, m_fBurnMoveRate),
                                            sizeof(float), 0, kPropertyShown, 700.0f, nullptr, 200.0f,
                                            3000.0f, 1.0f));
  info->AddProperty(CFloatPropertyWithUnits("Scan Move Rate", "pixels/s", PROPERTY_OFFSET(T, m_fScanMoveRate),
                                            sizeof(float), 0, kPropertyShown, 1800.0f, nullptr, 1200.0f,
                                            9000.0f, 1.0f));
  info->AddProperty(new CUIntProperty("Desired Trail Length", "pixels",
                                      PROPERTY_OFFSET(T, m_DesiredTrailLength), sizeof(uint32_t), 0,
                                      kPropertyShown, 400, nullptr, 0, 700));
  info->AddProperty(new CUIntProperty("Laser Count", PROPERTY_OFFSET(T, m_LaserCount), sizeof(uint32_t), 0,
                                      kPropertyShown, 4, nullptr, 1, 12));
  info->AddProperty(new CResourceReferenceProperty("Move Type", PROPERTY_OFFSET(T, m_MoveType),
                                                   sizeof(uint32_t), 0, &MoveTypeList(), kPropertyShown,
                                                   nullptr));
  info->AddProperty(new CFloatProperty("Move Type Strength", "", PROPERTY_OFFSET(T, m_fMoveTypeStrength),
                                       sizeof(float), 0, kPropertyShown, 1.0f, nullptr, 0.0f, 1.0f, 0.1f));
  // The default is given by name and has to match a text in kSpawnTypes.
  info->AddProperty(new CResourceReferenceProperty("Spawn Type", PROPERTY_OFFSET(T, m_SpawnType),
                                                   sizeof(uint32_t), 0, &SpawnTypeList(), kPropertyShown,
                                                   "Random"));
  info->AddProperty(new CColorProperty("Colors/Laser Color", PROPERTY_OFFSET(T, m_LaserColour),
                                       sizeof(CColor), 0, kPropertyShown, 255, 240, 96, 255, nullptr));
  // The array is described by the offsets of its count, capacity and data pointer; the element
  // property has offset 0 because each item is itself a CColor.
  info->AddProperty(new ArrayProperty("Colors/Trail Colors", PROPERTY_OFFSET(T, m_TrailColors.m_Count),
                                      sizeof(uint32_t), PROPERTY_OFFSET(T, m_TrailColors.m_Capacity),
                                      sizeof(uint32_t), PROPERTY_OFFSET(T, m_TrailColors.m_pData),
                                      sizeof(CColor*), "m_TrailColors", false, TrailColourElement(),
                                      kPropertyShown, nullptr));
}

IMPLEMENT_CLASS(CABLaserWormTransition, 0.0f, &CABLaserWormTransition::RegisterProperties);
