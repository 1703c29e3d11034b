// Worms: creatures that crawl over the cells of one glyph, eat the pieces the player placed,
// grow, split and die. A kind of worm is a style sheet; a live worm is a chain of cells from
// head to tail with its head sliding between the first two and a length counted in cells
// (neighbouring cells are 1.0 apart whatever their distance on screen). The level in
// progress owns the live worms and stores them with a suspended game.
#pragma once

#include <cstdint>

#include "blit/Color.h"
#include "core/MathTables.h"
#include "object/ResourceList.h"
#include "script/Prop.h"
#include "script/Script.h"

class CTazelPrimitive;
class CShape2D;
class Polygon2D;

enum : int32_t {
  WORM_CANT_EAT_PIECES = 0,
  WORM_EATS_ONLY_WHEN_TRAPPED = 1,
  WORM_EATS_WHENEVER = 2,
  WORM_EATS_EVERY_CHANCE = 3,
};

class CTazelWormStyleSheet : public CObject {
  DECLARE_CLASS_INFO(CTazelWormStyleSheet, CObject)
 public:
  CTazelWormStyleSheet();
  ~CTazelWormStyleSheet() override;

  float m_fMoveRate = 2.0f;
  float m_fSpawnLength = 1.5f;
  int32_t m_SpawnSound = 0;
  int32_t m_SpawnParticles = 0;
  int32_t m_BodyTexture = 0;
  float m_fCurvature = 0.8f;
  CColor m_BodyColor;
  float m_fGrowRate = 0.2f;
  float m_fMaxChangeRate = 1.0f;
  float m_fMaxLength = 5.0f;
  uint8_t m_bSplitAtMaxLength = 0;
  CProp* m_pPropAtSplit = nullptr;
  int32_t m_SplitSound = 0;
  int32_t m_SplitParticles = 0;
  int32_t m_WhenHeEats = WORM_EATS_ONLY_WHEN_TRAPPED;
  float m_fTimeToEat = 6.0f;
  float m_fGrowthAfterEating = 0.5f;
  int32_t m_EatingSound = 0;
  float m_fEatingSoundPeriod = 0.8f;
  int32_t m_EatingParticles = 0;
  float m_fEatingParticlesPeriod = 0.8f;
  int32_t m_FinishEatingSound = 0;
  int32_t m_FinishEatingParticles = 0;
  uint8_t m_bHeadDiesWhenCut = 0;
  uint8_t m_bTailDiesWhenCut = 1;
  uint8_t m_bDiesWhenTrapped = 0;
  uint8_t m_bFillsOnDeath = 0;
  int32_t m_DeathSound = 0;
  int32_t m_DeathParticles = 0;
  float m_fMinLength = 0.1f;
  CProp* m_pSquishProp = nullptr;
  int32_t m_SquishSound = 0;
  int32_t m_SquishParticles = 0;
  int32_t m_HeadSequence = 0;
  int32_t m_EatingSequence = 0;
  int32_t m_TailSequence = 0;
  float m_fMaxBodyAngleChangeRate = 6.2831855f;  // radians a second
  float m_fEatPointToNeckDistance = 9.0f;

 private:
  static void RegisterProperties(ClassInfo* info);
};

using CWormStyleSheetList = CResourceList<CTazelWormStyleSheet>;
// "WormStyleSheet" files under "Resources/Worms".
CWormStyleSheetList& GetWormStyleSheetList();
// "Cant Eat Pieces", "Only When Trapped", "Whenever", "Every Chance He Gets".
VirtualArray& GetWormEatingModeNames();

class CTazelWormWaypoint : public CObject {
  DECLARE_CLASS_INFO(CTazelWormWaypoint, CObject)
 public:
  CTazelWormWaypoint();
  ~CTazelWormWaypoint() override;

  // The glyph's open cell at the grid position, else its closed one; null when neither.
  CTazelPrimitive* GetPrimitive();
  // Origin when there is no cell.
  FPoint GetPosition();
  void SetCell(uint32_t glyph, CTazelPrimitive* cell);

  uint32_t m_GlyphIndex = 0;
  uint32_t m_U = 0;
  uint32_t m_V = 0;
  uint32_t m_W = 0;
  float m_fDrawnAngle = 1.5707964f;         // not stored
  CTazelPrimitive* m_pPrimitive = nullptr;  // not stored, not owned

 private:
  static void RegisterProperties(ClassInfo* info);
};

// A worm is held in the level in progress's list of props; it draws through the board, not
// a layer, so only its own fields are stored.
class CTazelWorm : public CProp {
  DECLARE_CLASS_INFO(CTazelWorm, CProp)
 public:
  CTazelWorm();
  ~CTazelWorm() override;

  void Update(float seconds) override;
  void Draw() override;
  // Marks the cells' bounds, grown by the sprites' reach, on the current dirty-rectangle frame.
  virtual void InvalidateArea();
  // The body as cubic curves through the cell centres from the tail cell to the head cell.
  void BuildBodyPath(CShape2D& path);

  CTazelWormStyleSheet* GetStyleSheet();
  uint32_t GetWaypointCount() const { return m_Waypoints.m_Count; }
  CTazelWormWaypoint* GetWaypoint(uint32_t index) const { return m_Waypoints.GetAt(index); }
  // Takes ownership; at the given place (-1 the end).
  void InsertWaypoint(CTazelWormWaypoint* waypoint, int32_t index = -1);
  void RemoveWaypointAt(uint32_t index);

  float GetChainDistance(uint32_t index) const;
  FPoint GetHeadPoint();
  FPoint GetTailPoint(uint32_t* outIndex = nullptr);
  FPoint GetPointAlongBody(float distance);
  float GetBodyAngle(uint32_t index);
  FPoint GetWaypointDirection(uint32_t index);
  bool IsPrimitiveInBody(const CTazelPrimitive* primitive);
  void SpawnParticlesAlongBody(int32_t definition);

  bool AdvanceHead();
  void RetreatHead();
  void EatHeadPrimitive();
  void TurnBodyAngles(float seconds);
  // Cuts where placed pieces lie on the body, tail first.
  void CheckCuts();
  // The waypoints beyond a chain distance as a new worm of the same kind and depth, owned by
  // the caller; null when the body ends before it.
  CTazelWorm* SplitOffTail(float distance);
  void TruncateAt(float distance);
  void Reverse();
  void SplitAtMaxLength();
  void KillWithScore();
  void SpawnSquishProp(const FPoint& point);
  // Fills the covered cells when the kind says so, then the death effects; marked for deletion.
  void Die();

  // The level deletes and skips props by the prop's mark: a worm's is its own stored flag.
  void MarkForDeletion() override { m_bMarkedForDeletion = 1; }
  bool IsMarkedForDeletion() override { return m_bMarkedForDeletion != 0 || CProp::IsMarkedForDeletion(); }
  void MarkWormForDeletion() { m_bMarkedForDeletion = 1; }
  bool IsWormMarkedForDeletion() const { return m_bMarkedForDeletion != 0; }

  float m_fEatCompletion = 0.0f;
  float m_fEatingSoundTimer = 0.0f;      // not stored
  float m_fEatingParticlesTimer = 0.0f;  // not stored
  float m_fDesiredLength = 1.0f;
  float m_fCurrentOffset = 0.0f;
  float m_fCurrentLength = 0.0f;
  int32_t m_WormDepth = 0;
  TOwnedArray<CTazelWormWaypoint> m_Waypoints;
  int32_t m_StyleSheet = 0;
  uint8_t m_bMarkedForDeletion = 0;
  uint8_t m_bBackingUp = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
  void Eat(float seconds);
  void AwardKill();
};

// Whether a level is current, and the click area's outline (empty before the first area is
// shown), as the worms see them.
bool HasWormLevel();
const Polygon2D* GetWormClickArea();
// Living worms (not marked for deletion) of the level in progress of the kind.
uint32_t CountWormsOfStyle(int32_t styleIndex);

// A worm of the kind on the open cell with the most open neighbours near the point, added to
// the level in progress; null when there is no level or no such cell.
CTazelWorm* SpawnWorm(const FPoint& point, int32_t styleIndex);
// A worm of a random kind at the mouse (a developer key).
void SpawnWormAtMouse();
// The open neighbours of a cell among the glyph's open cells.
uint32_t CountOpenNeighbours(uint32_t glyph, const CTazelPrimitive* cell);
