/*
 * Checks the way point graph: connecting points by distance, searching routes, storing maps as
 * binary records, renumbering after a removal and debug drawing. Most tests build a small map in
 * memory, search it either through the map's FindPath with a request and a list cache, or directly
 * by index through the shared search, and look at the resulting point list. The search object is
 * shared by all tests, so one that fails must leave it usable for the next. WriteRecord and
 * ReadRecord carry maps through a memory file for the storage tests.
 */
#include "playfield/WayPointMap.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "core/MemoryFile.h"
#include "frame/Frame.h"
#include "object/ObjectBinary.h"
#include "object/ObjectFile.h"
#include "object/ObjectReferenceProperty.h"

namespace {

// Gives every segment the same factor, whatever its ends, so a test can look for the limit at
// which a segment is refused.
class FactorCost : public CPathCostFunction {
 public:
  explicit FactorCost(float factor) : m_fFactor(factor) {}
  float GetCostFactor(const FPoint&, const FPoint&) override { return m_fFactor; }
  float m_fFactor;
};

// The bytes are copied into the string while the file is still open, because the buffer belongs to
// its stream.
std::string WriteRecord(CObject& object) {
  CObjectFile file;
  file.OpenOnStream(new CMemoryFile, kOpenWrite, true);
  object.WriteBinary(&file);
  auto* memory = static_cast<CMemoryFile*>(file.GetStream());
  return std::string(reinterpret_cast<const char*>(memory->GetBuffer()), memory->GetSize());
}

// The stream stands at its end after the write, so it has to go back to 0 before reading. A broken
// record shows as false.
bool ReadRecord(CObject& object, const std::string& bytes) {
  CObjectFile file;
  auto* memory = new CMemoryFile;
  memory->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  memory->Seek(0);
  file.OpenOnStream(memory, kOpenRead, true);
  return CObject_ReadBin(&object, &file);
}

}  // namespace

TEST(WayPointMap, ARequestRefersToItsBorrowedListWithoutOwningIt) {
  auto* path = dynamic_cast<CObjectReferenceProperty*>(CWayPointPath::SGetClassInfo()->FindProperty("Path"));
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->GetRequiredClass(), CFPointList::SGetClassInfo());
  CWayPointPath request;
  {
    CFPointList list;
    // The list lives only in this block. Its destruction must reset the request's reference to
    // null, or the request would point at a dead object.
    path->SetReference(&request, &list);
    EXPECT_EQ(request.GetPointList(), &list);
  }
  EXPECT_EQ(request.GetPointList(), nullptr);
}

TEST(WayPointMap, ConnectionsWithinTheDistance) {
  CWayPointMap map;
  map.AddWayPoint({0, 0}, true);
  map.AddWayPoint({50, 0}, true);
  map.AddWayPoint({100, 0}, true);
  // Neighbours 50 apart are joined by the default distance, while the outer two, 100 apart, are
  // not, which leaves two segments and not three.
  ASSERT_EQ(map.GetSegmentCount(), 2u);
  EXPECT_GE(map.GetWayPoint(1)->FindConnection(&map, 0, 1), 0);
  EXPECT_GE(map.GetWayPoint(1)->FindConnection(&map, 1, 2), 0);
  EXPECT_LT(map.GetWayPoint(0)->FindConnection(&map, 0, 2), 0);
  // Connecting a pair that is already joined, or a point to itself, is refused and adds nothing.
  EXPECT_FALSE(map.GetWayPoint(0)->ConnectTo(&map, 0, 1));
  EXPECT_FALSE(map.GetWayPoint(0)->ConnectTo(&map, 0, 0));
  EXPECT_EQ(map.GetSegment(0)->m_Flags, 3u);
  // The lookup forgives an offset of 0.7 but not one of a whole unit.
  EXPECT_EQ(map.FindWayPointAt({50.7f, 0.2f}), 1u);
  EXPECT_EQ(map.FindWayPointAt({51, 0}), CWayPointMap::kNotFound);
}

TEST(WayPointMap, RouteListsEachWayPointOnce) {
  CWayPointMap map;
  for (int i = 0; i < 4; ++i) map.AddWayPoint({float(i * 50), 0}, true);
  CWayPointPath request;
  CPathPointListListCache cache;
  CPathCostFunction cost;
  // Ends need not lie on way points: {1, 1} snaps to the first one, so the list starts at x 0 and
  // not at 1.
  request.SetEndpoints({1, 1}, {150, 0});
  ASSERT_TRUE(map.FindPath(&request, &cache, &cost));
  CFPointList* list = request.GetPointList();
  ASSERT_EQ(list->GetPointCount(), 4u);
  EXPECT_EQ(list->GetPoint(0).x, 0.0f);
  EXPECT_EQ(list->GetPoint(1).x, 50.0f);
  EXPECT_EQ(list->GetPoint(3).x, 150.0f);
  EXPECT_EQ(map.GetSegment(0)->GetState(), uint32_t(CPathLineSegment::STATE_OPEN));

  // Neighbours give two points.
  request.SetEndpoints({0, 0}, {50, 0});
  ASSERT_TRUE(map.FindPath(&request, &cache, &cost));
  EXPECT_EQ(request.GetPointList()->GetPointCount(), 2u);
  EXPECT_EQ(cache.GetListCount(), 1u);  // the given-back list is reused

  request.SetEndpoints({0, 0}, {2, 2});  // both ends snap to the same way point
  // A route needs two different way points, so the call returns false although the list still
  // receives the single shared point.
  EXPECT_FALSE(map.FindPath(&request, &cache, &cost));
  EXPECT_EQ(request.GetPointList()->GetPointCount(), 1u);

  request.SetEndpoints({0, 0}, {80, 0});  // a goal within the connection distance still routes
  EXPECT_TRUE(map.FindPath(&request, &cache, &cost));
}

TEST(WayPointMap, CostFactorsAndGoalRadius) {
  // The two factors sit on either side of the limit: 99.4 still lets the segment through, 99.5
  // closes it, and the only route with it.
  for (float factor : {99.4f, 99.5f}) {
    CWayPointMap map;
    map.AddWayPoint({0, 0}, true);
    map.AddWayPoint({50, 0}, true);
    FactorCost cost(factor);
    CFPointList list;
    EXPECT_EQ(GetSharedPathSearch().FindPath(&map, 0, 1, &list, &cost), factor < 99.5f) << factor;
  }
  // The points are not connected, so only the goal radius can make the search succeed. The scale
  // cuts the vertical reach to at most 10 * 0.5 = 5: 6 below is out, although the straight
  // distance of about 7.2 is under 10, and 4 below is in.
  for (int dy : {6, 4}) {
    CWayPointMap map;
    map.AddWayPoint({100, 100}, false);
    map.AddWayPoint({96, float(100 + dy)}, false);  // 4 left of the goal, dy below
    map.AddWayPoint({0, 0}, false);
    CPathCostFunction cost;
    cost.m_fGoalRadius = 10.0f;
    cost.m_fVerticalScale = 0.5f;
    CFPointList list;
    EXPECT_EQ(GetSharedPathSearch().FindPath(&map, 1, 0, &list, &cost), dy == 4) << dy;
  }
}

TEST(WayPointMap, EqualCostsExpandFirstInFirstOut) {
  // Two routes of equal length around a square; the first connection's side is taken.
  CWayPointMap map;
  map.AddWayPoint({0, 0}, false);
  map.AddWayPoint({50, 0}, false);
  map.AddWayPoint({0, 50}, false);
  map.AddWayPoint({50, 50}, false);
  // The order of these calls decides the result. Both routes cost 100, and the side connected
  // first, through {50, 0}, is the one expected below.
  map.ConnectPositions({0, 0}, {50, 0});
  map.ConnectPositions({0, 0}, {0, 50});
  map.ConnectPositions({50, 0}, {50, 50});
  map.ConnectPositions({0, 50}, {50, 50});
  CPathCostFunction cost;
  CFPointList list;
  ASSERT_TRUE(GetSharedPathSearch().FindPath(&map, 0, 3, &list, &cost));
  ASSERT_EQ(list.GetPointCount(), 3u);
  EXPECT_EQ(list.GetPoint(1).x, 50.0f);
  EXPECT_EQ(list.GetPoint(1).y, 0.0f);
}

TEST(WayPointMap, OverTheNodePoolFailsCleanly) {
  CWayPointMap map;
  // A star of 1000 leaves around the start, the goal far away behind the last leaf.
  map.AddWayPoint({0, 0}, false);
  // Leaves get indexes 1 to 1000, so way point 1000 is the last leaf and the goal behind it is
  // 1001. Passing false leaves the linking to ConnectTo, so the start really has 1000 neighbours
  // to open at once.
  for (int i = 0; i < 1000; ++i) {
    const uint32_t leaf = map.AddWayPoint({float(10 + i), 5000.0f}, false);
    map.GetWayPoint(0)->ConnectTo(&map, 0, leaf);
  }
  const uint32_t goal = map.AddWayPoint({-9000, -9000}, false);
  map.GetWayPoint(1000)->ConnectTo(&map, 1000, goal);
  CPathCostFunction cost;
  CFPointList list;
  EXPECT_FALSE(GetSharedPathSearch().FindPath(&map, 0, goal, &list, &cost));
  EXPECT_EQ(list.GetPointCount(), 0u);
  // The search is usable again afterwards.
  CWayPointMap small;
  small.AddWayPoint({0, 0}, true);
  small.AddWayPoint({10, 0}, true);
  EXPECT_TRUE(GetSharedPathSearch().FindPath(&small, 0, 1, &list, &cost));
}

TEST(WayPointMap, BinaryRoundTripAndBrokenRecords) {
  CWayPointMap map;
  // Set before the points are added, because connections are made as each one arrives. 60 is
  // within 70, but the diagonal of about 85 is not, so the map has two segments.
  map.m_MaxDistToConnect = 70;
  map.AddWayPoint({0, 0}, true);
  map.AddWayPoint({60, 0}, true);
  map.AddWayPoint({60, 60}, true);
  const std::string bytes = WriteRecord(map);
  CWayPointMap copy;
  ASSERT_TRUE(ReadRecord(copy, bytes));
  EXPECT_EQ(copy.m_MaxDistToConnect, 70u);
  ASSERT_EQ(copy.GetWayPointCount(), 3u);
  EXPECT_EQ(copy.GetSegmentCount(), map.GetSegmentCount());
  EXPECT_EQ(copy.FindWayPointAt({60, 60}), 2u);
  EXPECT_EQ(copy.GetWayPoint(1)->m_Connections, map.GetWayPoint(1)->m_Connections);
  // Writing the copy again and comparing bytes also covers fields that are not checked one by one.
  EXPECT_EQ(WriteRecord(copy), bytes);

  // Every truncation fails the read; so does an index past its array.
  for (size_t cut = 0; cut < bytes.size(); cut += 7) {
    CWayPointMap broken;
    EXPECT_FALSE(ReadRecord(broken, bytes.substr(0, cut))) << cut;
  }
  CWayPointMap bad;
  bad.AddWayPoint({0, 0}, false);
  // Pushed straight into the list, since ConnectTo could not make a connection to a segment that
  // does not exist.
  bad.GetWayPoint(0)->m_Connections.push_back(5);
  CWayPointMap readBack;
  EXPECT_FALSE(ReadRecord(readBack, WriteRecord(bad)));
}

// Positions and distances from a stored map may be anything: a position that is no number
// fails the read, and far-out ones and a huge connection distance keep every search in range.
TEST(WayPointMap, StoredExtremesReadSafely) {
  CWayPointMap nan;
  nan.AddWayPoint({0, 0}, false);
  nan.GetWayPoint(0)->m_fY = std::nanf("");
  CWayPointMap readBack;
  EXPECT_FALSE(ReadRecord(readBack, WriteRecord(nan)));

  CWayPointMap far;
  // The largest distance and coordinates beyond the 32-bit integer range would overflow if they
  // were turned into integers unchecked.
  far.m_MaxDistToConnect = 0xFFFFFFFFu;
  far.AddWayPoint({-3.0e9f, 1.0e30f}, false);
  far.AddWayPoint({2.5e9f, -2.5e9f}, false);
  far.AddWayPoint({10, 10}, false);
  CWayPointMap copy;
  ASSERT_TRUE(ReadRecord(copy, WriteRecord(far)));
  copy.CreateConnections(2);
  CPathCostFunction cost;
  uint32_t index = CWayPointMap::kNotFound;
  // The radius is about 1.7e10, yet the answer must be the point less than 3 units away and not a
  // far-out one.
  EXPECT_TRUE(copy.FindNearestWayPoint({12, 12}, 4.0f * 4294967295.0f, &cost, index, false));
  EXPECT_EQ(index, 2u);
  EXPECT_FALSE(copy.FindNearestWayPoint({-2.0e9f, 3.0e9f}, 5.0f, &cost, index, false));
}

TEST(WayPointMap, RemovingRenumbers) {
  CWayPointMap map;
  map.AddWayPoint({0, 0}, true);
  map.AddWayPoint({50, 0}, true);
  map.AddWayPoint({100, 0}, true);
  CPathCostFunction cost;
  // Removing point 0 also drops its segment and moves the others down by one: the segment that
  // joined 1 and 2 now joins 0 and 1. The search afterwards shows that the stored indexes agree.
  map.RemoveWayPoint({0, 0}, false, &cost);
  ASSERT_EQ(map.GetWayPointCount(), 2u);
  ASSERT_EQ(map.GetSegmentCount(), 1u);
  EXPECT_TRUE(map.GetSegment(0)->Joins(0, 1));
  EXPECT_EQ(map.FindWayPointAt({100, 0}), 1u);
  CFPointList list;
  EXPECT_TRUE(GetSharedPathSearch().FindPath(&map, 0, 1, &list, &cost));
}

TEST(WayPointMap, ARequestThatOutlivesItsCacheHoldsNoList) {
  CWayPointPath request;
  {
    CPathPointListListCache cache;
    cache.AcquireList(&request);
    EXPECT_NE(request.GetPointList(), nullptr);
  }
  EXPECT_EQ(request.GetPointList(), nullptr);
  EXPECT_FALSE(request.AdvanceToNextPoint());
}

TEST(WayPointMap, DebugDrawingFollowsItsSwitches) {
  CWayPointMap map;
  map.AddWayPoint({10, 10}, true);
  map.AddWayPoint({40, 10}, true);
  CFrame frame;
  frame.Create(64, 32, 32);
  map.DrawDebug(&frame);
  CColor pixel;
  frame.GetPixel(10, 10, pixel);
  EXPECT_EQ(pixel.GetRed(), 0);  // both switches off: nothing drawn
  SetWayPointDrawSwitch(true);
  map.DrawDebug(&frame);
  // Turned off again right after drawing, because the switch is global and a failed check would
  // not undo it.
  SetWayPointDrawSwitch(false);
  frame.GetPixel(9, 9, pixel);
  EXPECT_EQ(pixel.GetRed(), 255);  // the way point's square
  EXPECT_EQ(pixel.GetBlue(), 20);
  // x 25 is halfway between the points at 10 and 40, clear of both squares.
  frame.GetPixel(25, 10, pixel);
  EXPECT_GT(pixel.GetRed(), 0);                // the segment between them
  EXPECT_EQ(pixel.GetRed(), pixel.GetBlue());  // untested: grey
  CPathCostFunction cost;
  CFPointList list;
  // The route gives the search and the list something to draw; these last calls only have to run
  // through, and no pixel is checked.
  ASSERT_TRUE(GetSharedPathSearch().FindPath(&map, 0, 1, &list, &cost));
  GetSharedPathSearch().DrawDebug(&frame);
  list.Draw(&frame);
}
