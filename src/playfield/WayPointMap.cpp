/*
 * A graph of way points joined by segments, with an A* search that finds routes through it. The
 * map owns both, and they refer to each other by index, so a removal renumbers whatever refers to
 * a later one. A quadtree over the truncated positions answers position and rectangle queries and
 * has to be kept in step with the way points. A route request borrows a point list from a cache,
 * its two ends are snapped to way points, and one shared search works out the points between them.
 * The request is then walked point by point until its list is handed back.
 */
#include "playfield/WayPointMap.h"

#include <algorithm>
#include <cmath>

#include "blit/Clip.h"
#include "blit/Color.h"
#include "blit/FrameInterface.h"
#include "core/Profiling.h"
#include "object/ArrayProperty.h"
#include "object/BoolProperty.h"
#include "object/FloatProperty.h"
#include "object/IntProperty.h"
#include "object/ObjectBinary.h"
#include "object/ObjectFile.h"
#include "object/ObjectPointerProperty.h"
#include "object/ObjectReferenceProperty.h"
#include "vector/Font.h"
#include "vector/FontList.h"

namespace {

CProfileZone g_AddZone("PathData_AddWayPoint");
CProfileZone g_ConnectZone("PathData_CreateConnections");
CProfileZone g_FindZone("PathData_FindPath");
CProfileZone g_RemoveZone("PathData_RemoveWayPoint");
CProfileZone g_SearchZone("CPathAStar__FindPath");

// Set when the two classes register their properties, and null until then. The lists grow and
// shrink through these properties, so a class must be registered before one of its lists is
// resized.
ArrayProperty* g_pPointArray = nullptr;
ArrayProperty* g_pListArray = nullptr;

float Distance(const FPoint& a, const FPoint& b) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  return std::sqrt(dx * dx + dy * dy);
}

// The fraction is dropped and the result stops at 2^32 - 1. A squared distance of 3481.9 becomes
// 3481 and so still passes a limit of 59 * 59 = 3481.
uint32_t SquaredDistance(const FPoint& a, const FPoint& b) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float d = dx * dx + dy * dy;
  return d >= 4294967295.0f ? 0xFFFFFFFFu : static_cast<uint32_t>(d);
}

// Cuts toward zero, so 0.5 and -0.5 both give 0. The comparisons are negated so that a value that
// is no number fails the first one and gives INT32_MIN, where a plain cast would be undefined, as
// it would be for a value out of range.
int32_t Truncate(float value) {
  if (!(value > -2147483648.0f)) return INT32_MIN;
  if (!(value < 2147483647.0f)) return INT32_MAX;
  return static_cast<int32_t>(value);
}

// For coordinates added up in 64 bits: near the ends of the range the sum stops at the limit and
// does not wrap to the other side.
int32_t ClampToInt32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

CUIntProperty* HiddenUInt(const char* name, uint32_t offset, uint32_t defaultValue) {
  return new CUIntProperty(name, offset, sizeof(uint32_t), 0, kPropertyHidden, defaultValue, nullptr, 0, 0);
}

CFloatProperty* HiddenFloat(const char* name, uint32_t offset) {
  return new CFloatProperty(name, "", offset, sizeof(float), 0, kPropertyHidden, 0.0f, nullptr, 0.0f, 0.0f,
                            0.0f);
}

}  // namespace

// Way points

void CPathWayPoint::WriteCustomPropBin(CObjectFile* file) {
  // The base part goes first, then the count, then the segment indexes, which is the order
  // ReadCustomPropBin expects.
  CObject::WriteCustomPropBin(file);
  const uint32_t count = static_cast<uint32_t>(m_Connections.size());
  WritePropertyBytes(file, &count, 4);
  for (uint32_t index : m_Connections) WritePropertyBytes(file, &index, 4);
}

bool CPathWayPoint::ReadCustomPropBin(CObjectFile* file) {
  if (!CObject::ReadCustomPropBin(file)) return false;
  uint32_t count = 0;
  if (!ReadPropertyBytes(file, &count, 4)) return false;
  // Each index takes four bytes: a count the record cannot hold is refused before anything
  // is allocated for it.
  if (static_cast<int64_t>(count) * 4 > PropertyBytesLeft(file)) return false;
  // The indexes are taken as stored. The segments are not loaded yet at this point, so the map
  // checks them at the end of its own read.
  m_Connections.assign(count, 0);
  for (uint32_t i = 0; i < count; ++i)
    if (!ReadPropertyBytes(file, &m_Connections[i], 4)) return false;
  return true;
}

// Searches this way point's own connections and gives the index of the segment in the map, or -1
// when none of them joins the two.
int32_t CPathWayPoint::FindConnection(CWayPointMap* map, uint32_t a, uint32_t b) const {
  for (uint32_t segmentIndex : m_Connections) {
    CPathLineSegment* segment = map->GetSegment(segmentIndex);
    if (segment && segment->Joins(a, b)) return static_cast<int32_t>(segmentIndex);
  }
  return -1;
}

// Gives false and changes nothing when the two are the same, the other does not exist, or this way
// point already has the connection. On success both ends list the same segment index, so the route
// search can cross it in either direction.
bool CPathWayPoint::ConnectTo(CWayPointMap* map, uint32_t ownIndex, uint32_t otherIndex) {
  if (ownIndex == otherIndex) return false;
  CPathWayPoint* other = map->GetWayPoint(otherIndex);
  if (!other || FindConnection(map, ownIndex, otherIndex) >= 0) return false;
  int32_t segmentIndex = other->FindConnection(map, ownIndex, otherIndex);
  if (segmentIndex < 0) {
    auto* segment = new CPathLineSegment;
    // Has to run before the two index assignments, because it fills in both indexes itself by
    // looking up the positions.
    segment->SetEndpoints(map, GetPosition(), other->GetPosition());
    // Ends that share a truncated position still name the two way points asked for.
    segment->m_AIndex = ownIndex;
    segment->m_BIndex = otherIndex;
    // The map owns the segment from here on; the way points hold just its index.
    segmentIndex = static_cast<int32_t>(map->AppendSegment(segment));
  }
  m_Connections.push_back(static_cast<uint32_t>(segmentIndex));
  other->m_Connections.push_back(static_cast<uint32_t>(segmentIndex));
  return true;
}

// Goes from the back so that an erase does not shift entries still to be looked at. The segment
// stays in the map and in the other way point's connections.
void CPathWayPoint::RemoveConnectionsTo(CWayPointMap* map, uint32_t index) {
  for (size_t i = m_Connections.size(); i-- > 0;) {
    CPathLineSegment* segment = map->GetSegment(m_Connections[i]);
    if (segment && segment->Touches(index)) m_Connections.erase(m_Connections.begin() + static_cast<long>(i));
  }
}

void CPathWayPoint::RegisterProperties(ClassInfo* info) {
  info->AddProperty(HiddenUInt("Flags", PROPERTY_OFFSET(CPathWayPoint, m_Flags), 0));
  info->AddProperty(HiddenFloat("Position X", PROPERTY_OFFSET(CPathWayPoint, m_fX)));
  info->AddProperty(HiddenFloat("Position Y", PROPERTY_OFFSET(CPathWayPoint, m_fY)));
}

IMPLEMENT_CLASS(CPathWayPoint, 1.0f, &CPathWayPoint::RegisterProperties);

// Segments

void CPathLineSegment::SetEndpoints(CWayPointMap* map, const FPoint& a, const FPoint& b) {
  m_Flags |= 1;
  // Looked up by truncated position, so both way points must be in the lookup already. Two ends
  // that truncate to the same pair get the same index.
  m_AIndex = map->FindWayPointAt(a);
  m_BIndex = map->FindWayPointAt(b);
  // Brings the angle from atan2 into the range from 0 up to, but not including, a full turn. From
  // (0, 0) to (0, -10) it gives a quarter turn below zero, stored as three quarters of a turn,
  // about 4.71. A tiny negative angle can round to exactly a full turn when one is added, which
  // the second test brings back to 0.
  float angle = std::atan2(b.y - a.y, b.x - a.x);
  if (angle < 0.0f) angle += MathConstants::kTwoPi;
  if (angle >= MathConstants::kTwoPi) angle -= MathConstants::kTwoPi;
  m_fAngleAToB = angle;
  m_fLength = Distance(a, b);
}

void CPathLineSegment::RegisterProperties(ClassInfo* info) {
  info->AddProperty(HiddenUInt("Flags", PROPERTY_OFFSET(CPathLineSegment, m_Flags), STATE_UNTESTED));
  info->AddProperty(HiddenFloat("MaxPassWidth", PROPERTY_OFFSET(CPathLineSegment, m_fMaxPassWidth)));
  info->AddProperty(HiddenFloat("Length", PROPERTY_OFFSET(CPathLineSegment, m_fLength)));
  info->AddProperty(HiddenFloat("AngleAToB", PROPERTY_OFFSET(CPathLineSegment, m_fAngleAToB)));
  info->AddProperty(HiddenUInt("AIndex", PROPERTY_OFFSET(CPathLineSegment, m_AIndex), kNoWayPoint));
  info->AddProperty(HiddenUInt("BIndex", PROPERTY_OFFSET(CPathLineSegment, m_BIndex), kNoWayPoint));
}

IMPLEMENT_CLASS(CPathLineSegment, 3.0f, &CPathLineSegment::RegisterProperties);

// Cost function

bool CPathCostFunction::IsBlocked(const FPoint&, const FPoint&, FPoint*) { return false; }
float CPathCostFunction::GetCostFactor(const FPoint&, const FPoint&) { return 0.0f; }

// Point lists

void CFPointList::AddPoint(const CFloatPair& point) {
  // The point is written only if the array really grew; when SetCount leaves the count as it was,
  // the point is dropped and the list stays valid.
  const uint32_t count = m_Count;
  g_pPointArray->SetCount(this, count + 1);
  if (m_Count == count + 1) m_pPoints[count] = point;
}

void CFPointList::RemovePoint(uint32_t index) {
  if (index < m_Count) g_pPointArray->RemoveElementAt(this, index);
}

void CFPointList::Empty() { g_pPointArray->SetCount(this, 0); }

void CFPointList::Draw(CFrameInterface* frame) {
  // One point makes no line, so a list that holds just the start way point is not drawn at all.
  if (!frame || m_Count < 2) return;
  const CColor line = CColor::CColorRGBA(200, 150, 20, 255);
  const CColor mark = CColor::CColorRGBA(200, 205, 20, 255);
  for (uint32_t i = 0; i + 1 < m_Count; ++i)
    frame->DrawLine(Truncate(m_pPoints[i].x), Truncate(m_pPoints[i].y), Truncate(m_pPoints[i + 1].x),
                    Truncate(m_pPoints[i + 1].y), line, 1);
  // A second pass, so that the marks lie on top of the lines.
  for (uint32_t i = 0; i < m_Count; ++i) {
    const int32_t x = Truncate(m_pPoints[i].x), y = Truncate(m_pPoints[i].y);
    frame->FillRectCoords(x - 1, y - 1, x + 2, y + 2, mark);
  }
}

void CFPointList::RegisterProperties(ClassInfo* info) {
  info->AddProperty(new CBoolProperty("Is Available", PROPERTY_OFFSET(CFPointList, m_bIsAvailable), 1, 0,
                                      kPropertyHidden, 1, nullptr));
  info->AddProperty(
      g_pPointArray = new ArrayProperty(
          "Point", PROPERTY_OFFSET(CFPointList, m_Count), sizeof(uint32_t),
          PROPERTY_OFFSET(CFPointList, m_Capacity), sizeof(uint32_t), PROPERTY_OFFSET(CFPointList, m_pPoints),
          sizeof(CFloatPair*), "m_PointList", true,
          new CFloatPairProperty("Point", 0, sizeof(CFloatPair), 0, kPropertyHidden, 0, 0, nullptr),
          kPropertyHidden, nullptr));
}

IMPLEMENT_CLASS(CFPointList, 1.0f, &CFPointList::RegisterProperties);

// Gives the path the first list marked available and adds a list when none is. If the array cannot
// grow the path is left without a list, so the caller has to check for one.
void CPathPointListListCache::AcquireList(CWayPointPath* path) {
  if (!path) return;
  // Done before the scan, so the path's old list counts as available and can be handed straight
  // back to it. Points from an earlier route are lost either way.
  path->ReleasePointList();
  CFPointList* list = nullptr;
  for (uint32_t i = 0; i < m_Count && !list; ++i)
    if (m_ppLists[i] && m_ppLists[i]->m_bIsAvailable) list = m_ppLists[i];
  if (!list) {
    const uint32_t count = m_Count;
    g_pListArray->SetCount(this, count + 1);
    if (m_Count != count + 1) return;
    list = new CFPointList;
    m_ppLists[count] = list;
  }
  list->ResetAllPropertiesToDefault();
  list->Empty();
  // Must follow the reset, which sets this flag along with the other properties. A list still
  // marked available would be given to the next path while this one is using it.
  list->m_bIsAvailable = 0;
  path->SetPointList(list);
}

void CPathPointListListCache::RegisterProperties(ClassInfo* info) {
  info->AddAlias("CActivePathData");
  info->AddProperty(g_pListArray = new ArrayProperty(
                        "Point List", PROPERTY_OFFSET(CPathPointListListCache, m_Count), sizeof(uint32_t),
                        PROPERTY_OFFSET(CPathPointListListCache, m_Capacity), sizeof(uint32_t),
                        PROPERTY_OFFSET(CPathPointListListCache, m_ppLists), sizeof(CFPointList**),
                        "m_PathList", false,
                        new CObjectPointerProperty("Point", 0, sizeof(CObject*), 0,
                                                   CFPointList::SGetClassInfo(), kPropertyHidden),
                        kPropertyHidden, nullptr));
}

IMPLEMENT_CLASS(CPathPointListListCache, 7.0f, &CPathPointListListCache::RegisterProperties);

// Route requests

CWayPointPath::~CWayPointPath() {
  // Must come while m_Path still refers to the list. A list that is not handed back stays marked
  // as in use, and the cache would not give it out again.
  ReleasePointList();
  DestructOwnProperties();
}

// Starts the request afresh and gives up any earlier route. The travel limit is twice the straight
// distance: from (0, 0) to (30, 40) the length is 50 and the limit 100.
void CWayPointPath::SetEndpoints(const CFloatPair& start, const CFloatPair& end) {
  m_Start = start;
  m_End = end;
  m_fLength = Distance({start.x, start.y}, {end.x, end.y});
  m_fMaxDistToTravel = 2.0f * m_fLength;
  m_NumFailedPaths = 0;
  m_MaxFailedPaths = 1;
  m_fDistSoFar = 0.0f;
  ReleasePointList();
  // Point 0 of a route is the way point the start was snapped to, so the first point to move to is
  // 1.
  m_PosToMoveIndex = 1;
}

// The list is not destroyed, just marked available for the next AcquireList, so a pointer to it
// kept elsewhere may soon show another path's points.
void CWayPointPath::ReleasePointList() {
  if (CFPointList* list = GetPointList()) list->m_bIsAvailable = 1;
  m_Path.Set(nullptr);
}

void CWayPointPath::SetPointList(CFPointList* list) {
  // Setting the list the path already has must not release it, or the cache could hand it to a
  // second path as well.
  if (list != GetPointList()) ReleasePointList();
  m_Path.Set(list);
}

// True means that the index moved, not that a point is left. With 3 points and index 1, two calls
// give true and leave the index at 3, where GetNextPointSmoothed has no point to give; the third
// call releases the list and gives false.
bool CWayPointPath::AdvanceToNextPoint() {
  CFPointList* path = GetPointList();
  if (path && m_PosToMoveIndex < path->GetPointCount()) {
    ++m_PosToMoveIndex;
    return true;
  }
  ReleasePointList();
  return false;
}

bool CWayPointPath::GetNextPointSmoothed(CFloatPair& out, CPathCostFunction* cost, uint32_t extra) {
  (void)extra;
  CFPointList* path = GetPointList();
  if (!path || m_PosToMoveIndex >= path->GetPointCount()) return false;
  // A point is considered for removal only while it has a neighbour on each side, so the first and
  // the last point of the route stay.
  while (cost && m_PosToMoveIndex >= 1 && m_PosToMoveIndex + 1 < path->GetPointCount()) {
    const CFloatPair before = path->GetPoint(m_PosToMoveIndex - 1);
    const CFloatPair after = path->GetPoint(m_PosToMoveIndex + 1);
    FPoint hit;
    const FPoint a{before.x, before.y}, b{after.x, after.y};
    if (!(cost->IsBlocked(a, b, &hit) && cost->GetCostFactor(a, b) <= 1.0f)) break;
    // The index stays where it is and the next point slides into it. With points A, B, C, D and
    // index 1, removing B makes C the current point, which is then tested between A and D.
    path->RemovePoint(m_PosToMoveIndex);
  }
  out = path->GetPoint(m_PosToMoveIndex);
  return true;
}

void CWayPointPath::Draw(CFrameInterface* frame) {
  if (CFPointList* path = GetPointList()) path->Draw(frame);
}

void CWayPointPath::RegisterProperties(ClassInfo* info) {
  info->AddAlias("CFindPathParams");
  info->AddProperty(new CFloatPairProperty("Start Point", PROPERTY_OFFSET(CWayPointPath, m_Start),
                                           sizeof(CFloatPair), 0, kPropertyHidden, 0, 0, nullptr));
  info->AddProperty(new CFloatPairProperty("End Point", PROPERTY_OFFSET(CWayPointPath, m_End),
                                           sizeof(CFloatPair), 0, kPropertyHidden, 0, 0, nullptr));
  info->AddProperty(HiddenFloat("Length", PROPERTY_OFFSET(CWayPointPath, m_fLength)));
  info->AddProperty(HiddenFloat("Max Dist To Travel", PROPERTY_OFFSET(CWayPointPath, m_fMaxDistToTravel)));
  info->AddProperty(HiddenUInt("Num Failed Paths", PROPERTY_OFFSET(CWayPointPath, m_NumFailedPaths), 0));
  info->AddProperty(HiddenUInt("Max Failed Paths", PROPERTY_OFFSET(CWayPointPath, m_MaxFailedPaths), 0));
  info->AddProperty(HiddenUInt("Pos To Move Index", PROPERTY_OFFSET(CWayPointPath, m_PosToMoveIndex), 0));
  info->AddProperty(HiddenFloat("Dist So Far", PROPERTY_OFFSET(CWayPointPath, m_fDistSoFar)));
  info->AddProperty(new CObjectReferenceProperty("Path", PROPERTY_OFFSET(CWayPointPath, m_Path),
                                                 static_cast<uint32_t>(sizeof(CWeakObjectPointer)), 0,
                                                 CFPointList::SGetClassInfo(), kPropertyHidden));
}

IMPLEMENT_CLASS(CWayPointPath, 3.0f, &CWayPointPath::RegisterProperties);

// The map

struct CWayPointMap::Node {
  // A copy of the way point's position, truncated. A way point that moves would no longer match
  // its node, so a move calls for RebuildLookup.
  int32_t x, y;
  uint32_t m_Index;
  Node* m_pParent = nullptr;
  Node* m_pChildren[4] = {nullptr, nullptr, nullptr, nullptr};
  // 0: x >= and y >=; 1: x < and y >=; 2: x < and y <; 3: x >= and y <.
  int Quadrant(int32_t px, int32_t py) const {
    // Equal coordinates count as greater, so a second way point at the same truncated position
    // goes to child 0. Seen from a node at (100, 100), the point (90, 120) belongs to child 1 and
    // (90, 80) to child 2.
    if (py >= y) return px >= x ? 0 : 1;
    return px < x ? 2 : 3;
  }
  // Deletes the whole subtree, so deleting the root frees the lookup.
  ~Node() {
    for (Node* child : m_pChildren) delete child;
  }
};

CWayPointMap::~CWayPointMap() {
  Clear();
  DestructOwnProperties();
}

// The lookup has to go too, since its nodes hold indexes into the way-point list emptied here.
void CWayPointMap::Clear() {
  for (CPathWayPoint* point : m_WayPoints) delete point;
  for (CPathLineSegment* segment : m_Segments) delete segment;
  m_WayPoints.clear();
  m_Segments.clear();
  DeleteLookup();
}

void CWayPointMap::DeleteLookup() {
  delete m_pLookup;
  m_pLookup = nullptr;
}

// Walks down from the root to the first empty child. Nothing is balanced: the depth depends on the
// order of insertion, and way points added along a diagonal line form a chain.
void CWayPointMap::InsertLookup(uint32_t index) {
  CPathWayPoint* point = m_WayPoints[index];
  auto* node = new Node{Truncate(point->m_fX), Truncate(point->m_fY), index};
  if (!m_pLookup) {
    m_pLookup = node;
    return;
  }
  Node* at = m_pLookup;
  for (;;) {
    const int q = at->Quadrant(node->x, node->y);
    if (!at->m_pChildren[q]) {
      at->m_pChildren[q] = node;
      node->m_pParent = at;
      return;
    }
    at = at->m_pChildren[q];
  }
}

void CWayPointMap::RebuildLookup() {
  DeleteLookup();
  // Inserting in index order puts the lowest index nearest the root, so of several way points at
  // one truncated position FindWayPointAt gives the first.
  for (uint32_t i = 0; i < m_WayPoints.size(); ++i) InsertLookup(i);
}

// Takes the segment. The index returned holds until a removal closes a gap below it.
uint32_t CWayPointMap::AppendSegment(CPathLineSegment* segment) {
  m_Segments.push_back(segment);
  return static_cast<uint32_t>(m_Segments.size() - 1);
}

uint32_t CWayPointMap::AddWayPoint(const CFloatPair& position, bool connect) {
  CProfileZoneScope zone(g_AddZone);
  auto* point = new CPathWayPoint;
  point->m_fX = position.x;
  point->m_fY = position.y;
  m_WayPoints.push_back(point);
  const uint32_t index = static_cast<uint32_t>(m_WayPoints.size() - 1);
  // Must come before connecting: CreateConnections finds the neighbours through the lookup, and a
  // new segment looks up both its ends there.
  InsertLookup(index);
  if (connect) CreateConnections(index);
  return index;
}

void CWayPointMap::QueryRect(int32_t left, int32_t top, int32_t right, int32_t bottom,
                             std::vector<uint32_t>& out) const {
  struct Walk {
    static void Visit(const Node* node, int64_t l, int64_t t, int64_t r, int64_t b,
                      std::vector<uint32_t>& out) {
      if (!node) return;
      // The left and top edges belong to the rectangle, the right and bottom edges do not: from 0
      // to 10 takes in 0 but not 10.
      if (l <= node->x && node->x < r && t <= node->y && node->y < b) out.push_back(node->m_Index);
      const int64_t x = node->x, y = node->y;
      // A child is visited only where its quadrant can meet the rectangle, which is first cut at
      // the node's own lines. With a node at (50, 50) and a rectangle from 40 to 60 both ways,
      // child 1 searches x from 40 up to 50 and y from 50 to 60.
      if (x <= r && y <= b) Visit(node->m_pChildren[0], std::max(l, x), std::max(t, y), r, b, out);
      if (x >= l && y <= b) Visit(node->m_pChildren[1], l, std::max(t, y), std::min(r, x), b, out);
      if (x >= l && y >= t) Visit(node->m_pChildren[2], l, t, std::min(r, x), std::min(b, y), out);
      if (x <= r && y >= t) Visit(node->m_pChildren[3], std::max(l, x), t, r, std::min(b, y), out);
    }
  };
  Walk::Visit(m_pLookup, left, top, right, bottom, out);
}

void CWayPointMap::CreateConnections(uint32_t index) {
  CProfileZoneScope zone(g_ConnectZone);
  CPathWayPoint* point = GetWayPoint(index);
  if (!point) return;
  const int32_t x = Truncate(point->m_fX), y = Truncate(point->m_fY);
  const int64_t reach = m_MaxDistToConnect;
  std::vector<uint32_t> found;
  // The rectangle is a coarse first choice; the distance test below rounds off its corners. With a
  // reach of 59 the limit is 3481: a way point 40 away on both axes gives 3200 and is connected,
  // one 45 away on both gives 4050 and is not.
  QueryRect(ClampToInt32(int64_t{x} - reach), ClampToInt32(int64_t{y} - reach),
            ClampToInt32(int64_t{x} + reach), ClampToInt32(int64_t{y} + reach), found);
  // Multiplied in 64 bits, because the square of a large distance from a stored map would wrap in
  // 32.
  const uint64_t limit = static_cast<uint64_t>(m_MaxDistToConnect) * m_MaxDistToConnect;
  for (uint32_t other : found) {
    // The way point is in the lookup itself, so the query can return it too.
    if (other == index) continue;
    if (SquaredDistance(point->GetPosition(), m_WayPoints[other]->GetPosition()) <= limit)
      point->ConnectTo(this, index, other);
  }
}

// One walk down is enough, because equal truncated positions take the same branch at every node. A
// match is by truncated position: (10.2, 5.9) finds a way point at (10.8, 5.1).
uint32_t CWayPointMap::FindWayPointAt(const FPoint& point) const {
  const int32_t x = Truncate(point.x), y = Truncate(point.y);
  const Node* at = m_pLookup;
  while (at) {
    if (at->x == x && at->y == y) return at->m_Index;
    at = at->m_pChildren[at->Quadrant(x, y)];
  }
  return kNotFound;
}

void CWayPointMap::ConnectPositions(const FPoint& a, const FPoint& b) {
  const uint32_t ia = FindWayPointAt(a), ib = FindWayPointAt(b);
  if (ia == kNotFound || ib == kNotFound) return;
  m_WayPoints[ia]->ConnectTo(this, ia, ib);
}

// Use outIndex only when the result is true, since it can be written on failure as well. A cost
// function, when given, rules out way points whose line is blocked; reverse tests that line from
// the way point to the point.
bool CWayPointMap::FindNearestWayPoint(const FPoint& point, float radius, CPathCostFunction* cost,
                                       uint32_t& outIndex, bool reverse) const {
  if (!m_pLookup) return false;
  const int32_t x = Truncate(point.x), y = Truncate(point.y);
  // The radius is truncated too, so one below 1 gives an empty rectangle and finds nothing.
  const int64_t r = Truncate(radius);
  std::vector<uint32_t> found;
  // Far-out points and radii from a stored map keep the rectangle in range.
  QueryRect(ClampToInt32(int64_t{x} - r), ClampToInt32(int64_t{y} - r), ClampToInt32(int64_t{x} + r),
            ClampToInt32(int64_t{y} + r), found);
  // Squared distances stop at 2^32 - 1, so a larger limit admits them all.
  const float squared = radius * radius;
  const uint64_t limit = !(squared > 0.0f)          ? 0
                         : squared >= 4294967296.0f ? 4294967296ull
                                                    : static_cast<uint64_t>(squared);
  // Starts above the limit so that a way point exactly at the limit is still taken. With radius 4
  // the limit is 16 and best starts at 18; a way point at 17 is noted, but the final test turns it
  // down.
  uint64_t best = limit + 2;
  for (uint32_t index : found) {
    const FPoint there = m_WayPoints[index]->GetPosition();
    const uint64_t d = SquaredDistance(point, there);
    if (d >= best) continue;
    FPoint hit;
    // Asked only for a way point nearer than the best so far, which keeps the number of line tests
    // down.
    if (cost && (reverse ? cost->IsBlocked(there, point, &hit) : cost->IsBlocked(point, there, &hit)))
      continue;
    best = d;
    outIndex = index;
  }
  return best <= limit;
}

// Tries a small radius first and widens it only when nothing is found: 4, 59 and 236 with the
// default connecting distance. No cost function is passed, so the way point chosen may lie behind
// an obstacle.
bool CWayPointMap::SnapEndPoint(const FPoint& point, uint32_t& outIndex) const {
  // Every stage that finds a way point lets the request go on.
  const float radii[3] = {4.0f, static_cast<float>(m_MaxDistToConnect),
                          4.0f * static_cast<float>(m_MaxDistToConnect)};
  for (float radius : radii)
    if (FindNearestWayPoint(point, radius, nullptr, outIndex, false)) return true;
  return false;
}

// Gives false when an end finds no way point, both ends snap to the same one, or the search fails.
// The request may then still hold a list, either empty or with just the start way point, so
// callers have to go by the result and not by the list.
bool CWayPointMap::FindPath(CWayPointPath* request, CPathPointListListCache* cache, CPathCostFunction* cost) {
  CProfileZoneScope zone(g_FindZone);
  if (!request || !cache || !cost) return false;
  cache->AcquireList(request);
  CFPointList* list = request->GetPointList();
  if (!list) return false;
  uint32_t start = 0, goal = 0;
  if (!SnapEndPoint({request->m_Start.x, request->m_Start.y}, start)) return false;
  const CPathWayPoint* startPoint = m_WayPoints[start];
  list->AddPoint({startPoint->m_fX, startPoint->m_fY});
  if (!SnapEndPoint({request->m_End.x, request->m_End.y}, goal) || start == goal) return false;
  // The search lists the route from the start way point, which the list already holds.
  CFPointList route;
  if (!GetSharedPathSearch().FindPath(this, start, goal, &route, cost)) return false;
  for (uint32_t i = 1; i < route.GetPointCount(); ++i) list->AddPoint(route.GetPoint(i));
  return true;
}

void CWayPointMap::RemoveWayPoint(const FPoint& point, bool dropLookup, CPathCostFunction* cost) {
  CProfileZoneScope zone(g_RemoveZone);
  uint32_t index = 0;
  if (!FindNearestWayPoint(point, 1.0f, cost, index, false)) return;
  // Its segments go with it; higher way-point and segment indexes move down to close the gaps.
  std::vector<int64_t> segmentMap(m_Segments.size(), -1);
  std::vector<CPathLineSegment*> kept;
  for (size_t s = 0; s < m_Segments.size(); ++s) {
    CPathLineSegment* segment = m_Segments[s];
    // A missing segment is dropped together with those that touch the way point; both keep -1 in
    // segmentMap.
    if (!segment || segment->Touches(index)) {
      delete segment;
      continue;
    }
    // Ends above the removed way point move down by one: when way point 3 goes, 5 becomes 4 and 2
    // stays. An end without a way point keeps its marker, which is no index and must not be
    // counted down.
    if (segment->m_AIndex != CPathLineSegment::kNoWayPoint && segment->m_AIndex > index) --segment->m_AIndex;
    if (segment->m_BIndex != CPathLineSegment::kNoWayPoint && segment->m_BIndex > index) --segment->m_BIndex;
    // Old index to new. Of segments 0, 1 and 2, when 1 is removed the map reads 0, -1, 1.
    segmentMap[s] = static_cast<int64_t>(kept.size());
    kept.push_back(segment);
  }
  m_Segments.swap(kept);
  delete m_WayPoints[index];
  m_WayPoints.erase(m_WayPoints.begin() + index);
  // Rewrites each connection through segmentMap and leaves out the removed segments. Without this
  // the remaining way points would refer to the wrong segments.
  for (CPathWayPoint* wayPoint : m_WayPoints) {
    std::vector<uint32_t> connections;
    for (uint32_t s : wayPoint->m_Connections)
      if (s < segmentMap.size() && segmentMap[s] >= 0)
        connections.push_back(static_cast<uint32_t>(segmentMap[s]));
    wayPoint->m_Connections.swap(connections);
  }
  // With dropLookup, position queries find nothing until RebuildLookup runs. Otherwise the whole
  // lookup is made anew, because its nodes hold way-point indexes that have just moved.
  if (dropLookup) {
    DeleteLookup();
  } else {
    RebuildLookup();
  }
}

void CWayPointMap::RemoveTemporaryWayPoints(bool removeFirst, const FPoint& first, uint32_t firstSegments,
                                            bool removeSecond, const FPoint& second, uint32_t secondSegments,
                                            CPathCostFunction* cost) {
  // Removes segments from the end down to the given count. The last one can go without moving any
  // other index, so it is enough to erase references to it. With 12 segments and a count of 10,
  // segment 11 goes first, then 10.
  auto trim = [this](uint32_t count) {
    while (m_Segments.size() > count) {
      const uint32_t gone = static_cast<uint32_t>(m_Segments.size() - 1);
      for (CPathWayPoint* point : m_WayPoints)
        for (size_t i = point->m_Connections.size(); i-- > 0;)
          if (point->m_Connections[i] == gone)
            point->m_Connections.erase(point->m_Connections.begin() + static_cast<long>(i));
      delete m_Segments.back();
      m_Segments.pop_back();
    }
  };
  // The second is taken out before the first, and each is followed by trimming to its own count.
  // In the other order, trimming to the first count could take segments that the second count
  // still includes.
  if (removeSecond) {
    RemoveWayPoint(second, false, cost);
    trim(secondSegments);
  }
  if (removeFirst) {
    RemoveWayPoint(first, false, cost);
    trim(firstSegments);
  }
}

void CWayPointMap::WriteCustomPropBin(CObjectFile* file) {
  CObject::WriteCustomPropBin(file);
  // Way points are stored before segments, so that a reader knows how many there are when it
  // checks the segments' ends. The lookup is not stored.
  const uint32_t points = GetWayPointCount();
  WritePropertyBytes(file, &points, 4);
  for (CPathWayPoint* point : m_WayPoints) point->WriteBinary(file);
  const uint32_t segments = GetSegmentCount();
  WritePropertyBytes(file, &segments, 4);
  for (CPathLineSegment* segment : m_Segments) segment->WriteBinary(file);
}

bool CWayPointMap::ReadCustomPropBin(CObjectFile* file) {
  // What the map held is gone even when the read fails. After a failure the map may be partly
  // filled and should not be used.
  Clear();
  if (!CObject::ReadCustomPropBin(file)) return false;
  uint32_t points = 0;
  // Every stored object takes well over four bytes, which bounds each count.
  if (!ReadPropertyBytes(file, &points, 4) || static_cast<int64_t>(points) * 4 > PropertyBytesLeft(file))
    return false;
  for (uint32_t i = 0; i < points; ++i) {
    auto* point = new CPathWayPoint;
    // Added to the map before it is read, so that a failed read leaves it where Clear or the
    // destructor will delete it.
    m_WayPoints.push_back(point);
    if (!CObject_ReadBin(point, file)) return false;
    // A position that is no number has no place in the lookup or in any distance.
    if (!std::isfinite(point->m_fX) || !std::isfinite(point->m_fY)) return false;
    // The lookup is built up as the way points arrive. The index i matches because the list was
    // empty at the start.
    InsertLookup(i);
  }
  uint32_t segments = 0;
  if (!ReadPropertyBytes(file, &segments, 4) || static_cast<int64_t>(segments) * 4 > PropertyBytesLeft(file))
    return false;
  for (uint32_t i = 0; i < segments; ++i) {
    auto* segment = new CPathLineSegment;
    m_Segments.push_back(segment);
    if (!CObject_ReadBin(segment, file)) return false;
    // An end must name a way point that was read or be marked as having none.
    const bool aOk = segment->m_AIndex < points || segment->m_AIndex == CPathLineSegment::kNoWayPoint;
    const bool bOk = segment->m_BIndex < points || segment->m_BIndex == CPathLineSegment::kNoWayPoint;
    if (!aOk || !bOk) return false;
  }
  // Possible only now that the number of segments is known, as the connections were read with the
  // way points.
  for (CPathWayPoint* point : m_WayPoints)
    for (uint32_t s : point->m_Connections)
      if (s >= segments) return false;
  return true;
}

void CWayPointMap::RegisterProperties(ClassInfo* info) {
  info->AddAlias("CPathData");
  info->AddProperty(new CUIntProperty("MinDistBetweenWayPoints",
                                      PROPERTY_OFFSET(CWayPointMap, m_MinDistBetweenWayPoints),
                                      sizeof(uint32_t), 0, kPropertyShown, 30, nullptr, 0, 0));
  // SnapEndPoint takes two of its radii from this value, so raising it also lets requests start
  // and end farther from a way point.
  info->AddProperty(new CUIntProperty("MaxDistToConnect", PROPERTY_OFFSET(CWayPointMap, m_MaxDistToConnect),
                                      sizeof(uint32_t), 0, kPropertyShown, 59, nullptr, 0, 0));
}

IMPLEMENT_CLASS(CWayPointMap, 12.0f, &CWayPointMap::RegisterProperties);

// A*

CPathAStar::CPathAStar(uint32_t poolSize) : m_Storage(poolSize), m_PoolSize(poolSize) {
  // Every node starts on the free list. The lists point into m_Storage, so its size must not
  // change afterwards.
  for (Node& node : m_Storage) Give(&node);
}

CPathAStar::~CPathAStar() = default;

CPathAStar::Node* CPathAStar::Take() {
  Node* node = m_pFree;
  if (!node) return nullptr;
  // Has to be read before the node is reset, which clears m_pNext.
  m_pFree = node->m_pNext;
  *node = Node{};
  return node;
}

void CPathAStar::Give(Node* node) {
  node->m_pNext = m_pFree;
  m_pFree = node;
}

// Keeps the open list in rising order of f, so its head is the next node to expand.
void CPathAStar::InsertOpen(Node* node) {
  // Before the first node of strictly greater f: equal f keeps first in, first out.
  Node** link = &m_pOpen;
  while (*link && !((*link)->f > node->f)) link = &(*link)->m_pNext;
  node->m_pNext = *link;
  *link = node;
}

void CPathAStar::RemoveOpen(Node* node) {
  // Follows the links rather than the nodes, so the head needs no case of its own. A node that is
  // not in the list changes nothing.
  for (Node** link = &m_pOpen; *link; link = &(*link)->m_pNext) {
    if (*link == node) {
      *link = node->m_pNext;
      node->m_pNext = nullptr;
      return;
    }
  }
}

bool CPathAStar::IsClosed(uint32_t index) const { return index < m_Closed.size() && m_Closed[index]; }

CPathAStar::Node* CPathAStar::FindOpen(uint32_t index) const {
  return index < m_OpenByIndex.size() ? m_OpenByIndex[index] : nullptr;
}

// Opens the neighbours of one node. False means that the pool ran out, which ends the search; a
// node with no usable neighbour still gives true.
bool CPathAStar::Expand(CWayPointMap* map, Node* node, uint32_t goal, CPathCostFunction* cost) {
  CPathWayPoint* here = node->m_pWayPoint;
  CPathWayPoint* target = map->GetWayPoint(goal);
  for (uint32_t segmentIndex : here->m_Connections) {
    CPathLineSegment* segment = map->GetSegment(segmentIndex);
    if (!segment) continue;
    const uint32_t j = segment->GetOtherEnd(node->m_Index);
    CPathWayPoint* next = map->GetWayPoint(j);
    if (!next || IsClosed(j)) continue;
    // An untested segment counts as open once the search reaches it, and the new state stays in
    // the map for later searches and for DrawDebug.
    if (segment->GetState() == CPathLineSegment::STATE_UNTESTED)
      segment->SetState(CPathLineSegment::STATE_OPEN);
    const uint32_t state = segment->GetState();
    if (state != CPathLineSegment::STATE_OPEN && state != CPathLineSegment::STATE_OPEN_TOO) continue;
    const float factor = cost->GetCostFactor(here->GetPosition(), next->GetPosition());
    Node* fresh = Take();
    if (!fresh) return false;
    // A factor this high closes the segment to this search, but its state in the map stays open.
    // The next search asks the cost function again.
    if (factor >= 99.5f) {
      Give(fresh);
      continue;
    }
    fresh->m_pParent = node;
    fresh->m_pWayPoint = next;
    fresh->m_Index = j;
    // The factor scales the segment's length: with g 20 at the node, a factor of 1.5 and a length
    // of 40, the new g is 80.
    fresh->g = node->g + factor * segment->m_fLength;
    // The straight distance does not exceed the cost left as long as factors are at least 1.
    // Smaller factors can make the search settle for a dearer route, as closed nodes are not
    // opened again.
    fresh->h = Distance(next->GetPosition(), target->GetPosition());
    fresh->f = fresh->g + fresh->h;
    // A way point has at most one open node. A cheaper way to it is copied into that node, which
    // is then taken out and put back because its place depends on f. The new node returns to the
    // pool either way.
    if (Node* open = FindOpen(j)) {
      if (fresh->f < open->f) {
        open->m_pParent = fresh->m_pParent;
        open->g = fresh->g;
        open->h = fresh->h;
        open->f = fresh->f;
        RemoveOpen(open);
        InsertOpen(open);
      }
      Give(fresh);
      continue;
    }
    InsertOpen(fresh);
    m_OpenByIndex[j] = fresh;
    // Using the last free node already counts as running out, even though this neighbour was still
    // added.
    if (!m_pFree) return false;
  }
  return true;
}

// Points are appended to the list, which is not emptied first. With a goal radius the route may
// end at a way point near the goal instead of at the goal itself.
bool CPathAStar::FindPath(CWayPointMap* map, uint32_t start, uint32_t goal, CFPointList* list,
                          CPathCostFunction* cost) {
  CProfileZoneScope zone(g_SearchZone);
  // The nodes of the last search are given back here and not when it ended, so until the next
  // search DrawDebug can show them.
  while (m_pOpen) {
    Node* node = m_pOpen;
    m_pOpen = node->m_pNext;
    Give(node);
  }
  while (m_pClosed) {
    Node* node = m_pClosed;
    m_pClosed = node->m_pNext;
    Give(node);
  }
  CPathWayPoint* from = map ? map->GetWayPoint(start) : nullptr;
  CPathWayPoint* to = map ? map->GetWayPoint(goal) : nullptr;
  if (!from || !to || !list || !cost) return false;
  // Sized once for the whole search. Expand writes by way-point index, so a cost function must not
  // add or remove way points while the search runs.
  m_Closed.assign(map->GetWayPointCount(), 0);
  m_OpenByIndex.assign(map->GetWayPointCount(), nullptr);
  Node* first = Take();
  if (!first) return false;
  first->g = 0.0f;
  first->h = Distance(from->GetPosition(), to->GetPosition());
  first->f = first->h;
  first->m_pWayPoint = from;
  first->m_Index = start;
  m_pOpen = first;
  m_OpenByIndex[start] = first;
  const float radiusSquared = cost->m_fGoalRadius * cost->m_fGoalRadius;
  const float inverseScale = 1.0f / cost->m_fVerticalScale;
  for (;;) {
    Node* node = m_pOpen;
    // An empty open list means that everything reachable was tried without success.
    if (!node) return false;
    const float dx = to->m_fX - node->m_pWayPoint->m_fX;
    // Vertical distance is divided by the scale, which turns the goal circle into an ellipse. With
    // radius 10 and scale 0.5, a way point 6 across and 3 down counts as 6 and 6: 72 is below 100,
    // so the goal is reached.
    const float dy = (to->m_fY - node->m_pWayPoint->m_fY) * inverseScale;
    // With a radius of 0 only the goal way point itself ends the search.
    const bool reached = radiusSquared > 0.0f && dx * dx + dy * dy < radiusSquared;
    if (node->m_Index == goal || reached) {
      std::vector<const Node*> route;
      // The parents lead from the goal back to the start, so they are gathered first and added in
      // reverse.
      for (const Node* at = node; at; at = at->m_pParent) route.push_back(at);
      for (size_t i = route.size(); i-- > 0;)
        list->AddPoint({route[i]->m_pWayPoint->m_fX, route[i]->m_pWayPoint->m_fY});
      return true;
    }
    const bool expanded = Expand(map, node, goal, cost);
    // The node is still in the open list but may no longer be its head. With a cost factor of 0, a
    // node with f 100 can gain a neighbour with f 60, which is sorted in before it.
    RemoveOpen(node);
    m_OpenByIndex[node->m_Index] = nullptr;
    m_Closed[node->m_Index] = 1;
    // Moved to the closed list even when the pool ran out, so that the next search gets the node
    // back.
    node->m_pNext = m_pClosed;
    m_pClosed = node;
    if (!expanded) return false;
  }
}

namespace {
// One pair of switches for all maps.
bool g_bDrawWayPoints = false;
bool g_bDrawLookup = false;

// The choice made at the first call stands, also when there was no font to choose; the callers
// must expect null.
CFont* DebugFont() {
  // The smallest face of the font list below 999 points, chosen once.
  static CFont* s_pFont = [] {
    CFont* best = nullptr;
    int32_t bestSize = 999;
    for (int32_t i = 0; i < GetFontList().GetCount(); ++i) {
      CFont* font = GetFontList().GetAt(i);
      if (font && font->GetPointSize() < bestSize) {
        bestSize = font->GetPointSize();
        best = font;
      }
    }
    return best;
  }();
  return s_pFont;
}
}  // namespace

bool GetWayPointDrawSwitch() { return g_bDrawWayPoints; }
void SetWayPointDrawSwitch(bool on) { g_bDrawWayPoints = on; }
bool GetWayPointLookupDrawSwitch() { return g_bDrawLookup; }
void SetWayPointLookupDrawSwitch(bool on) { g_bDrawLookup = on; }

// Draws nothing without a lookup, even if the map has way points.
void CWayPointMap::DrawDebug(CFrameInterface* frame) {
  if (!frame || !m_pLookup) return;
  CRect clip;
  frame->GetBounds(clip);
  if (g_bDrawWayPoints) {
    for (CPathWayPoint* point : m_WayPoints) {
      const int32_t x = Truncate(point->m_fX), y = Truncate(point->m_fY);
      // Goes by the way point alone: a segment is drawn from whichever of its ends lies in the
      // clip area, and twice when both do.
      if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom) continue;
      for (uint32_t s : point->m_Connections) {
        CPathLineSegment* segment = GetSegment(s);
        CPathWayPoint* a = segment ? GetWayPoint(segment->m_AIndex) : nullptr;
        CPathWayPoint* b = segment ? GetWayPoint(segment->m_BIndex) : nullptr;
        if (!a || !b) continue;
        CColor colour;
        // clang-format off
        switch (segment->GetState()) {
          case CPathLineSegment::STATE_UNTESTED: colour = CColor::CColorRGBA(200, 200, 200, 255); break;
          case CPathLineSegment::STATE_BLOCKED: colour = CColor::CColorRGBA(200, 25, 20, 255); break;
          case CPathLineSegment::STATE_OPEN: colour = CColor::CColorRGBA(245, 210, 55, 255); break;
          case CPathLineSegment::STATE_OPEN_TOO: colour = CColor::CColorRGBA(55, 210, 55, 255); break;
          // Goes on to the next segment, so one in another state is not drawn.
          default: continue;
        }
        // clang-format on
        frame->DrawLine(Truncate(a->m_fX), Truncate(a->m_fY), Truncate(b->m_fX), Truncate(b->m_fY), colour,
                        1);
      }
      frame->FillRectCoords(x - 1, y - 1, x + 2, y + 2, CColor::CColorRGBA(255, 255, 20, 255));
    }
  }
  if (g_bDrawLookup) {
    struct Walk {
      static void Draw(CFrameInterface* frame, const Node* node, int32_t l, int32_t t, int32_t r, int32_t b) {
        if (!node) return;
        // Tells nodes in the clip area from those outside by colour. Unlike QueryRect this walk
        // leaves no branch out, so the whole tree is visited.
        const bool inside = l <= node->x && node->x < r && t <= node->y && node->y < b;
        const CColor line =
            inside ? CColor::CColorRGBA(200, 20, 25, 255) : CColor::CColorRGBA(20, 120, 190, 255);
        frame->DrawLineThin(node->x, t, node->x, b, line);
        frame->DrawLineThin(l, node->y, r, node->y, line);
        // Each child gets the part of the rectangle on its side of the node's lines, so its own
        // lines stop at those of its parent.
        Draw(frame, node->m_pChildren[0], std::max(l, node->x), std::max(t, node->y), r, b);
        Draw(frame, node->m_pChildren[1], l, std::max(t, node->y), std::min(r, node->x), b);
        Draw(frame, node->m_pChildren[2], l, t, std::min(r, node->x), std::min(b, node->y));
        Draw(frame, node->m_pChildren[3], std::max(l, node->x), t, r, std::min(b, node->y));
        const CColor mark =
            inside ? CColor::CColorRGBA(200, 200, 25, 255) : CColor::CColorRGBA(20, 20, 250, 255);
        frame->FillRectCoords(node->x - 2, node->y - 2, node->x + 3, node->y + 3, mark);
      }
    };
    Walk::Draw(frame, m_pLookup, clip.left, clip.top, clip.right, clip.bottom);
  }
}

// Shows the last search. Its nodes still point at that map's way points, which therefore must not
// have been deleted since.
void CPathAStar::DrawDebug(CFrameInterface* frame) {
  if (!frame) return;
  CFont* font = DebugFont();
  const CColor grey = CColor::CColorRGBA(128, 128, 128, 255);
  // Closed nodes first, so that the open ones are drawn over them.
  for (Node* list : {m_pClosed, m_pOpen}) {
    for (const Node* node = list; node; node = node->m_pNext) {
      if (!node->m_pWayPoint) continue;
      const int32_t x = Truncate(node->m_pWayPoint->m_fX), y = Truncate(node->m_pWayPoint->m_fY);
      // The start node has no parent and so no line.
      if (node->m_pParent && node->m_pParent->m_pWayPoint)
        frame->DrawLineThin(x, y, Truncate(node->m_pParent->m_pWayPoint->m_fX),
                            Truncate(node->m_pParent->m_pWayPoint->m_fY), grey);
      if (!font) continue;
      const int32_t size = font->GetPointSize();
      DString text;
      text.Format("G: %0.1f", double(node->g));
      font->DrawText(frame, x, y - size, text, 0, 0);
      text.Format("H: %0.1f", double(node->h));
      font->DrawText(frame, x, y, text, 0, 0);
      text.Format("F: %0.1f", double(node->f));
      font->DrawText(frame, x, y + size, text, 0, 0);
    }
  }
}

// One search for all maps, with 900 nodes. Each way point reached holds one, so a route that needs
// more than that fails. Since all callers share its lists, a cost function must not start another
// search from within one.
CPathAStar& GetSharedPathSearch() {
  static CPathAStar s_Search(900);
  return s_Search;
}
