// Way-point maps: way points at float positions joined by line segments, with a point
// quadtree for finding way points near a position, and an A* search for a route between
// two points. The route request and its result list are stored classes of their own.
#pragma once

#include <cstdint>
#include <vector>

#include "core/MathTables.h"
#include "object/Object.h"
#include "object/PairProperty.h"
#include "script/PropPlugins.h"

class CFrameInterface;
class CWayPointMap;

class CPathWayPoint : public CObject {
  DECLARE_CLASS_INFO(CPathWayPoint, CObject)
 public:
  CPathWayPoint() { ConstructOwnProperties(); }
  ~CPathWayPoint() override { DestructOwnProperties(); }
  void WriteCustomPropBin(CObjectFile* file) override;
  bool ReadCustomPropBin(CObjectFile* file) override;

  bool ConnectTo(CWayPointMap* map, uint32_t ownIndex, uint32_t otherIndex);
  // The segment joining a and b among this way point's connections, or -1.
  int32_t FindConnection(CWayPointMap* map, uint32_t a, uint32_t b) const;
  void RemoveConnectionsTo(CWayPointMap* map, uint32_t index);
  FPoint GetPosition() const { return {m_fX, m_fY}; }

  uint32_t m_Flags = 0;
  float m_fX = 0.0f;
  float m_fY = 0.0f;
  std::vector<uint32_t> m_Connections;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CPathLineSegment : public CObject {
  DECLARE_CLASS_INFO(CPathLineSegment, CObject)
 public:
  enum : uint32_t {
    STATE_MASK = 30,
    STATE_UNTESTED = 2,
    STATE_BLOCKED = 4,
    STATE_OPEN = 8,
    STATE_OPEN_TOO = 16
  };
  static constexpr uint32_t kNoWayPoint = 0xFFFFFFFFu;

  CPathLineSegment() { ConstructOwnProperties(); }
  ~CPathLineSegment() override { DestructOwnProperties(); }

  void SetEndpoints(CWayPointMap* map, const FPoint& a, const FPoint& b);
  uint32_t GetOtherEnd(uint32_t index) const { return m_AIndex == index ? m_BIndex : m_AIndex; }
  bool Touches(uint32_t index) const { return m_AIndex == index || m_BIndex == index; }
  bool Joins(uint32_t a, uint32_t b) const {
    return (m_AIndex == a && m_BIndex == b) || (m_AIndex == b && m_BIndex == a);
  }
  uint32_t GetState() const { return m_Flags & STATE_MASK; }
  void SetState(uint32_t state) { m_Flags = (m_Flags & ~uint32_t(STATE_MASK)) | (state & STATE_MASK); }

  uint32_t m_Flags = STATE_UNTESTED;
  float m_fMaxPassWidth = 0.0f;
  float m_fLength = 0.0f;
  float m_fAngleAToB = 0.0f;
  uint32_t m_AIndex = kNoWayPoint;
  uint32_t m_BIndex = kNoWayPoint;

 private:
  static void RegisterProperties(ClassInfo* info);
};

// Callers derive from it: which ways are blocked and what each costs.
class CPathCostFunction {
 public:
  virtual ~CPathCostFunction() = default;
  virtual bool IsBlocked(const FPoint& from, const FPoint& to, FPoint* out);
  virtual float GetCostFactor(const FPoint& from, const FPoint& to);
  float m_fGoalRadius = 0.0f;
  float m_fVerticalScale = 1.0f;
  uint8_t m_Flags[4] = {1, 0, 0, 0};
};

class CFPointList : public CObject {
  DECLARE_CLASS_INFO(CFPointList, CObject)
 public:
  CFPointList() { ConstructOwnProperties(); }
  ~CFPointList() override { DestructOwnProperties(); }
  void AddPoint(const CFloatPair& point);
  uint32_t GetPointCount() const { return m_Count; }
  CFloatPair GetPoint(uint32_t index) const { return index < m_Count ? m_pPoints[index] : CFloatPair{0, 0}; }
  void RemovePoint(uint32_t index);
  void Empty();
  void Draw(CFrameInterface* frame);

  uint8_t m_bIsAvailable = 1;
  CFloatPair* m_pPoints = nullptr;
  uint32_t m_Count = 0;
  uint32_t m_Capacity = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CWayPointPath;

class CPathPointListListCache : public CObject {
  DECLARE_CLASS_INFO(CPathPointListListCache, CObject)
 public:
  CPathPointListListCache() { ConstructOwnProperties(); }
  ~CPathPointListListCache() override { DestructOwnProperties(); }
  void AcquireList(CWayPointPath* path);
  uint32_t GetListCount() const { return m_Count; }

  CFPointList** m_ppLists = nullptr;
  uint32_t m_Count = 0;
  uint32_t m_Capacity = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CWayPointPath : public CObject {
  DECLARE_CLASS_INFO(CWayPointPath, CObject)
 public:
  CWayPointPath() { ConstructOwnProperties(); }
  ~CWayPointPath() override;
  void SetEndpoints(const CFloatPair& start, const CFloatPair& end);
  bool AdvanceToNextPoint();
  bool GetNextPointSmoothed(CFloatPair& out, CPathCostFunction* cost, uint32_t extra);
  CFPointList* GetPointList() const { return static_cast<CFPointList*>(m_Path.Get()); }
  void ReleasePointList();
  void SetPointList(CFPointList* list);
  void Draw(CFrameInterface* frame);

  CFloatPair m_Start{0, 0};
  CFloatPair m_End{0, 0};
  float m_fLength = 0.0f;
  float m_fMaxDistToTravel = 0.0f;
  uint32_t m_NumFailedPaths = 0;
  uint32_t m_MaxFailedPaths = 0;
  uint32_t m_PosToMoveIndex = 0;
  float m_fDistSoFar = 0.0f;
  // Borrowed from a cache; held weakly, so a request that outlives its cache holds none.
  CWeakObjectPointer m_Path;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CWayPointMap : public CObject {
  DECLARE_CLASS_INFO(CWayPointMap, CObject)
 public:
  static constexpr uint32_t kNotFound = 0x7FFFFFFFu;

  CWayPointMap() { ConstructOwnProperties(); }
  ~CWayPointMap() override;
  void WriteCustomPropBin(CObjectFile* file) override;
  bool ReadCustomPropBin(CObjectFile* file) override;

  uint32_t AddWayPoint(const CFloatPair& position, bool connect);
  void CreateConnections(uint32_t index);
  void ConnectPositions(const FPoint& a, const FPoint& b);
  uint32_t FindWayPointAt(const FPoint& point) const;
  bool FindNearestWayPoint(const FPoint& point, float radius, CPathCostFunction* cost, uint32_t& outIndex,
                           bool reverse) const;
  bool FindPath(CWayPointPath* request, CPathPointListListCache* cache, CPathCostFunction* cost);
  void RemoveWayPoint(const FPoint& point, bool dropLookup, CPathCostFunction* cost);
  // For each flag that is set, the second first: the way point at that point goes, and the
  // segments past the given count.
  void RemoveTemporaryWayPoints(bool removeFirst, const FPoint& first, uint32_t firstSegments,
                                bool removeSecond, const FPoint& second, uint32_t secondSegments,
                                CPathCostFunction* cost);
  void Clear();
  // The way points and their segments coloured by state, and the quadtree's divisions, each
  // while its switch is on.
  void DrawDebug(CFrameInterface* frame);

  uint32_t GetWayPointCount() const { return static_cast<uint32_t>(m_WayPoints.size()); }
  uint32_t GetSegmentCount() const { return static_cast<uint32_t>(m_Segments.size()); }
  CPathWayPoint* GetWayPoint(uint32_t index) const {
    return index < m_WayPoints.size() ? m_WayPoints[index] : nullptr;
  }
  CPathLineSegment* GetSegment(uint32_t index) const {
    return index < m_Segments.size() ? m_Segments[index] : nullptr;
  }
  uint32_t AppendSegment(CPathLineSegment* segment);
  bool HasLookup() const { return m_pLookup != nullptr; }
  // Every way point whose truncated position lies in [left, right) x [top, bottom), in the
  // quadtree's order.
  void QueryRect(int32_t left, int32_t top, int32_t right, int32_t bottom, std::vector<uint32_t>& out) const;

  uint32_t m_MinDistBetweenWayPoints = 30;
  uint32_t m_MaxDistToConnect = 59;

 private:
  struct Node;
  static void RegisterProperties(ClassInfo* info);
  void InsertLookup(uint32_t index);
  void DeleteLookup();
  void RebuildLookup();
  bool SnapEndPoint(const FPoint& point, uint32_t& outIndex) const;

  std::vector<CPathWayPoint*> m_WayPoints;
  std::vector<CPathLineSegment*> m_Segments;
  Node* m_pLookup = nullptr;
};

// The A* search over a map, with a fixed pool of nodes.
class CPathAStar {
 public:
  explicit CPathAStar(uint32_t poolSize);
  ~CPathAStar();
  CPathAStar(const CPathAStar&) = delete;
  CPathAStar& operator=(const CPathAStar&) = delete;
  // The positions from the start way point to the goal appended to the list.
  bool FindPath(CWayPointMap* map, uint32_t start, uint32_t goal, CFPointList* list, CPathCostFunction* cost);
  uint32_t GetPoolSize() const { return m_PoolSize; }
  // The closed and open nodes with their links to their parents and their g, h and f.
  void DrawDebug(CFrameInterface* frame);

 private:
  struct Node {
    float g = 1.0e9f, h = 0.0f, f = 0.0f;
    CPathWayPoint* m_pWayPoint = nullptr;
    uint32_t m_Index = 0;
    Node* m_pParent = nullptr;
    Node* m_pNext = nullptr;
  };
  Node* Take();
  void Give(Node* node);
  void InsertOpen(Node* node);
  void RemoveOpen(Node* node);
  bool IsClosed(uint32_t index) const;
  Node* FindOpen(uint32_t index) const;
  // False when the pool ran out.
  bool Expand(CWayPointMap* map, Node* node, uint32_t goal, CPathCostFunction* cost);

  // Per way point of the current search: closed, and its open node; the lists stay the order.
  std::vector<uint8_t> m_Closed;
  std::vector<Node*> m_OpenByIndex;
  std::vector<Node> m_Storage;
  Node* m_pFree = nullptr;
  Node* m_pOpen = nullptr;
  Node* m_pClosed = nullptr;
  uint32_t m_PoolSize;
};

// The two debug-drawing switches, both off at start.
bool GetWayPointDrawSwitch();
void SetWayPointDrawSwitch(bool on);
bool GetWayPointLookupDrawSwitch();
void SetWayPointLookupDrawSwitch(bool on);

// The shared search of 900 nodes, made on the first request.
CPathAStar& GetSharedPathSearch();
