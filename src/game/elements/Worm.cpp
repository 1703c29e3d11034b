/*
 * Moves, feeds, cuts, splits and draws the worms that crawl over a level's board. A worm is a
 * chain of waypoints, head cell first, with neighbours counted as distance 1; its body covers the
 * stretch from m_fCurrentOffset to m_fCurrentOffset plus m_fCurrentLength. Update handles cuts
 * first, then eating or moving, then growth and splitting. Crawling lowers the offset below 0,
 * where AdvanceHead picks the next cell and sets it back to 1. Death is just the flag
 * m_bMarkedForDeletion, so the object stays usable after Die returns.
 */
#include "game/elements/Worm.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>
#include <vector>

#include "blit/ColorProperty.h"
#include "core/Profiling.h"
#include "core/Random.h"
#include "frame/BlitX.h"
#include "frame/DirtyRectFrame.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "game/BoardPrimitive.h"
#include "game/BoardServices.h"
#include "game/BoardState.h"
#include "game/ClickArea.h"
#include "game/GameServices.h"
#include "game/GridTypes.h"
#include "game/LevelProp.h"
#include "game/LevelSet.h"
#include "game/Shape.h"
#include "game/TazelData.h"
#include "game/elements/FloatingScore.h"
#include "game/manager/GameManager.h"
#include "object/ArrayProperty.h"
#include "object/BoolProperty.h"
#include "object/FloatProperty.h"
#include "object/IntProperty.h"
#include "object/NamedList.h"
#include "object/ObjectPointerProperty.h"
#include "object/ResourceReferenceProperty.h"
#include "object/StaticInit.h"
#include "platform/Keyboard.h"
#include "platform/ScreenFrame.h"
#include "platform/sound/AudioObjects.h"
#include "player/LevelInProgress.h"
#include "player/PlayerProfileSet.h"
#include "playfield/ParticlePlugin.h"
#include "playfield/ParticleSystem.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "script/PropServices.h"
#include "vector/Polygon2D.h"
#include "vector/Shape2D.h"
#include "vector/TexturedRenderer.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kHalfPi = 1.5707964f;

// Set by CTazelWorm::RegisterProperties. InsertWaypoint and RemoveWaypointAt resize the waypoint
// array through it, so the class has to be registered before a worm gets its first waypoint.
ArrayProperty* g_pWaypointArray = nullptr;

// clang-format off
const SStaticArrayPair kEatingModes[] = {
    {WORM_CANT_EAT_PIECES, "Cant Eat Pieces"}, {WORM_EATS_ONLY_WHEN_TRAPPED, "Only When Trapped"},
    {WORM_EATS_WHENEVER, "Whenever"}, {WORM_EATS_EVERY_CHANCE, "Every Chance He Gets"}, {0, nullptr},
};
// clang-format on

void PlaySound(int32_t index) {
  // Index 0 stands for no sound, which lets callers pass style sheet values straight through
  // without a test.
  if (index != 0) GetAudioList().PlayAudio(index, CAudioPlayParams{});
}

void StartParticles(int32_t index, const FPoint& at) {
  if (index != 0) SpawnParticleSystemAt(at, static_cast<uint32_t>(index), true);
}

FPoint Blend(const FPoint& a, const FPoint& b, float t) {
  return FPoint{a.x * (1.0f - t) + b.x * t, a.y * (1.0f - t) + b.y * t};
}

float WrapAngle(float angle) {
  if (angle < 0.0f) angle += kTwoPi;
  if (angle >= kTwoPi) angle -= kTwoPi;
  return angle;
}

CFloatProperty* Float(const char* name, const char* units, uint32_t offset, float value, float low,
                      float high, float step = 0.1f) {
  return CFloatPropertyWithUnits(name, units, offset, sizeof(float), 0, kPropertyShown, value, nullptr, low,
                                 high, step);
}

CResourceReferenceProperty* Reference(const char* name, uint32_t offset, VirtualArray* list,
                                      const char* defaultName = nullptr,
                                      uint32_t visibility = kPropertyShown) {
  return new CResourceReferenceProperty(name, offset, sizeof(int32_t), 0, list, visibility, defaultName);
}

CBoolProperty* Bool(const char* name, uint32_t offset, uint8_t value, uint32_t visibility = kPropertyShown) {
  return new CBoolProperty(name, offset, 1, 0, visibility, value, nullptr);
}

}  // namespace

// Style sheets

CTazelWormStyleSheet::CTazelWormStyleSheet() { ConstructOwnProperties(); }
CTazelWormStyleSheet::~CTazelWormStyleSheet() { DestructOwnProperties(); }

void CTazelWormStyleSheet::RegisterProperties(ClassInfo* info) {
  using S = CTazelWormStyleSheet;
  VirtualArray* sounds = &GetAudioList();
  VirtualArray* particles = &GetParticleSystemList();
  VirtualArray* sequences = &GetSequenceList();
  info->AddProperty(Float("Move Rate", "Length/sec", PROPERTY_OFFSET(S, m_fMoveRate), 2.0f, 0.0f, 100.0f));
  // SpawnWorm raises this to the minimum length if it is smaller.
  info->AddProperty(Float("Spawn Length", "Length", PROPERTY_OFFSET(S, m_fSpawnLength), 1.5f, 0.1f, 100.0f));
  info->AddProperty(Reference("Spawn Sound", PROPERTY_OFFSET(S, m_SpawnSound), sounds));
  info->AddProperty(Reference("Spawn Particles", PROPERTY_OFFSET(S, m_SpawnParticles), particles));
  info->AddProperty(
      Reference("Body/Body Texture", PROPERTY_OFFSET(S, m_BodyTexture), sequences, "Default Snake Body"));
  info->AddProperty(Float("Body/Curvature", "", PROPERTY_OFFSET(S, m_fCurvature), 0.8f, 0.0f, 1.0f, 0.05f));
  auto* colour = new CColorProperty("Body/Color", PROPERTY_OFFSET(S, m_BodyColor), sizeof(CColor), 0,
                                    kPropertyShown, 255, 255, 255, 255, nullptr);
  colour->SetShowAlpha(true);
  info->AddProperty(colour);
  // The range allows negative rates: such a worm shrinks until Update finds it below the minimum
  // length and kills it.
  info->AddProperty(
      Float("Growth/Grow Rate", "Length/sec", PROPERTY_OFFSET(S, m_fGrowRate), 0.2f, -100.0f, 100.0f));
  // Limits how fast the real length follows the desired one, so a meal's growth shows gradually
  // rather than as a jump.
  info->AddProperty(Float("Growth/Max Change Rate", "Length/sec", PROPERTY_OFFSET(S, m_fMaxChangeRate), 1.0f,
                          0.01f, 1000.0f));
  info->AddProperty(Float("Growth/Max Length", "", PROPERTY_OFFSET(S, m_fMaxLength), 5.0f, 1.0f, 1000.0f));
  info->AddProperty(Bool("Split/Split at Max Length", PROPERTY_OFFSET(S, m_bSplitAtMaxLength), 0));
  info->AddProperty(new CObjectPointerProperty("Split/Prop To Generate at Split",
                                               PROPERTY_OFFSET(S, m_pPropAtSplit), sizeof(CObject*), 0,
                                               CProp::SGetClassInfo(), kPropertyShown));
  info->AddProperty(Reference("Split/Split Sound", PROPERTY_OFFSET(S, m_SplitSound), sounds));
  info->AddProperty(Reference("Split/Split Particles", PROPERTY_OFFSET(S, m_SplitParticles), particles));
  info->AddProperty(Reference("Eating/When he Eat", PROPERTY_OFFSET(S, m_WhenHeEats),
                              &GetWormEatingModeNames(), "Only When Trapped"));
  info->AddProperty(Float("Eating/Time to Eat", "", PROPERTY_OFFSET(S, m_fTimeToEat), 6.0f, 0.1f, 60.0f));
  // Added to the desired length once for each finished meal.
  info->AddProperty(
      Float("Eating/Growth After Eating", "", PROPERTY_OFFSET(S, m_fGrowthAfterEating), 0.5f, 0.0f, 10.0f));
  info->AddProperty(Reference("Eating/Eating Sound", PROPERTY_OFFSET(S, m_EatingSound), sounds));
  info->AddProperty(
      Float("Eating/Eating Sound Period", "", PROPERTY_OFFSET(S, m_fEatingSoundPeriod), 0.8f, 0.01f, 10.0f));
  info->AddProperty(Reference("Eating/Eating Particles", PROPERTY_OFFSET(S, m_EatingParticles), particles));
  info->AddProperty(Float("Eating/Eating Particles Period", "", PROPERTY_OFFSET(S, m_fEatingParticlesPeriod),
                          0.8f, 0.01f, 10.0f));
  info->AddProperty(Reference("Eating/Finish Eating Sound", PROPERTY_OFFSET(S, m_FinishEatingSound), sounds));
  info->AddProperty(
      Reference("Eating/Finish Eating Particles", PROPERTY_OFFSET(S, m_FinishEatingParticles), particles));
  info->AddProperty(Bool("Death/Head Dies When Cut", PROPERTY_OFFSET(S, m_bHeadDiesWhenCut), 0));
  info->AddProperty(Bool("Death/Tail Dies When Cut", PROPERTY_OFFSET(S, m_bTailDiesWhenCut), 1));
  info->AddProperty(Bool("Death/Dies When Trapped", PROPERTY_OFFSET(S, m_bDiesWhenTrapped), 0));
  info->AddProperty(Bool("Death/Fills Primitive on Death", PROPERTY_OFFSET(S, m_bFillsOnDeath), 0));
  info->AddProperty(Reference("Death/Death Sound", PROPERTY_OFFSET(S, m_DeathSound), sounds));
  info->AddProperty(Reference("Death/Death Particles", PROPERTY_OFFSET(S, m_DeathParticles), particles));
  // Below this length Update kills the worm. CheckCuts also uses it to decide whether the part
  // behind a cut is long enough to become a worm.
  info->AddProperty(Float("Death/Min Length", "", PROPERTY_OFFSET(S, m_fMinLength), 0.1f, 0.0f, 1.0f));
  info->AddProperty(new CObjectPointerProperty("Squish/Spawn at Head When Squished",
                                               PROPERTY_OFFSET(S, m_pSquishProp), sizeof(CObject*), 0,
                                               CProp::SGetClassInfo(), kPropertyShown));
  info->AddProperty(Reference("Squish/Squish Sound", PROPERTY_OFFSET(S, m_SquishSound), sounds));
  info->AddProperty(Reference("Squish/Squish Particles", PROPERTY_OFFSET(S, m_SquishParticles), particles));
  info->AddProperty(Reference("Body/Head Sequence Index", PROPERTY_OFFSET(S, m_HeadSequence), sequences,
                              "Default Snake Head"));
  info->AddProperty(Reference("Body/Eating Sequence Index", PROPERTY_OFFSET(S, m_EatingSequence), sequences,
                              "Default Snake Head"));
  info->AddProperty(Reference("Body/Tail Sequence Index", PROPERTY_OFFSET(S, m_TailSequence), sequences,
                              "Default Snake Tail"));
  info->AddProperty(Float("Body/Max Body Angle Change Rate", "rad/s",
                          PROPERTY_OFFSET(S, m_fMaxBodyAngleChangeRate), 6.2831855f, 0.0f, 31.415928f,
                          0.01f));
  // Both limits are 0, which leaves the value unbounded, as with the run-time lengths of the worm
  // further down.
  info->AddProperty(Float("Eat Point To Neck Distance", "", PROPERTY_OFFSET(S, m_fEatPointToNeckDistance),
                          9.0f, 0.0f, 0.0f));
}

IMPLEMENT_CLASS(CTazelWormStyleSheet, 1.0f, &CTazelWormStyleSheet::RegisterProperties);

// The list is built on the first call, so code that runs during static initialisation, such as
// InstallWormList, can use it whatever the order of the files.
CWormStyleSheetList& GetWormStyleSheetList() {
  static CWormStyleSheetList s_List("WormStyleSheet");
  return s_List;
}

VirtualArray& GetWormEatingModeNames() {
  static CStaticArrayList s_List(kEatingModes);
  return s_List;
}

// Waypoints

CTazelWormWaypoint::CTazelWormWaypoint() { ConstructOwnProperties(); }
CTazelWormWaypoint::~CTazelWormWaypoint() { DestructOwnProperties(); }

// Looks the cell up by glyph and grid position on first use and keeps the pointer. Open cells are
// searched before closed ones, since a waypoint may lie on a cell that has been closed since. A
// failed search leaves the pointer null, so the next call searches again.
CTazelPrimitive* CTazelWormWaypoint::GetPrimitive() {
  if (m_pPrimitive) return m_pPrimitive;
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  m_pPrimitive = board->FindOpenPrimitive(m_GlyphIndex, m_U, m_V, m_W);
  if (!m_pPrimitive) m_pPrimitive = board->FindClosedPrimitive(m_GlyphIndex, m_U, m_V, m_W);
  return m_pPrimitive;
}

// A waypoint whose cell can't be found reports the origin, so callers can't tell that apart from a
// cell at 0, 0.
FPoint CTazelWormWaypoint::GetPosition() {
  CTazelPrimitive* cell = GetPrimitive();
  return cell ? cell->GetPositionRef() : FPoint{0.0f, 0.0f};
}

// Stores the grid position as well as the pointer, so that the two agree. The glyph comes from the
// caller because the same grid position can be looked up under several glyphs.
void CTazelWormWaypoint::SetCell(uint32_t glyph, CTazelPrimitive* cell) {
  m_GlyphIndex = glyph;
  m_U = cell->GetGridU();
  m_V = cell->GetGridV();
  m_W = cell->GetGridW();
  m_pPrimitive = cell;
}

// The cell pointer isn't among the properties; GetPrimitive finds it again from the glyph index
// and the three grid numbers.
void CTazelWormWaypoint::RegisterProperties(ClassInfo* info) {
  using W = CTazelWormWaypoint;
  info->AddProperty(new CUIntProperty("Debug/Glyph Index", PROPERTY_OFFSET(W, m_GlyphIndex), sizeof(uint32_t),
                                      0, kPropertyRunTimeState, 0, nullptr, 0, 0));
  info->AddProperty(new CUIntProperty("Grid Position U", PROPERTY_OFFSET(W, m_U), sizeof(uint32_t), 0,
                                      kPropertyShown, 0, nullptr, 0, 0));
  info->AddProperty(new CUIntProperty("Grid Position V", PROPERTY_OFFSET(W, m_V), sizeof(uint32_t), 0,
                                      kPropertyShown, 0, nullptr, 0, 0));
  info->AddProperty(new CUIntProperty("Grid Position W", PROPERTY_OFFSET(W, m_W), sizeof(uint32_t), 0,
                                      kPropertyShown, 0, nullptr, 0, 0));
}

IMPLEMENT_CLASS(CTazelWormWaypoint, 1.0f, &CTazelWormWaypoint::RegisterProperties);

// Worms

CTazelWorm::CTazelWorm() { ConstructOwnProperties(); }
CTazelWorm::~CTazelWorm() { DestructOwnProperties(); }

CTazelWormStyleSheet* CTazelWorm::GetStyleSheet() { return GetWormStyleSheetList().GetAt(m_StyleSheet); }

// Takes ownership of the waypoint: it ends up in the array or is deleted if the array could not
// grow. A negative index, or one at or past the end, appends.
void CTazelWorm::InsertWaypoint(CTazelWormWaypoint* waypoint, int32_t index) {
  const uint32_t count = m_Waypoints.m_Count;
  const int32_t at = index < 0 || uint32_t(index) >= count ? -1 : index;
  g_pWaypointArray->SetCount(this, count + 1, at);
  if (m_Waypoints.m_Count != count + 1) {
    delete waypoint;
    return;
  }
  const uint32_t slot = at < 0 ? count : uint32_t(at);
  // Whatever the array property put in the new slot is deleted before being replaced, or it would
  // leak.
  delete m_Waypoints.m_pData[slot];
  m_Waypoints.m_pData[slot] = waypoint;
}

void CTazelWorm::RemoveWaypointAt(uint32_t index) {
  if (index < m_Waypoints.m_Count) g_pWaypointArray->RemoveElementAt(this, index);
}

// Neighbouring waypoints are 1 apart whatever their distance on screen, so the distance is the
// index itself, held to the last waypoint. Passing a huge index therefore gives the length of the
// whole chain.
float CTazelWorm::GetChainDistance(uint32_t index) const {
  const uint32_t count = m_Waypoints.m_Count;
  if (count == 0) return 0.0f;
  return static_cast<float>(index < count - 1 ? index : count - 1);
}

// The offset is the head's distance back from waypoint 0: at 0 the head is on that cell, at 1 on
// the cell of waypoint 1, at 0.25 three quarters of the way from the second to the first.
FPoint CTazelWorm::GetHeadPoint() {
  const uint32_t count = m_Waypoints.m_Count;
  if (count == 0) return FPoint{0.0f, 0.0f};
  if (count < 2) return m_Waypoints.m_pData[0]->GetPosition();
  return Blend(m_Waypoints.m_pData[0]->GetPosition(), m_Waypoints.m_pData[1]->GetPosition(),
               m_fCurrentOffset);
}

// Works from the far end of the chain. With 4 waypoints, offset 0.25 and length 1.5, the chain
// reaches 2.75 past the head, so 1.25 is spare. One step takes k from 3 to 2 and leaves 0.25,
// which puts the tail a quarter of the way from waypoint 2 to waypoint 1, at chain distance 1.75.
// outIndex gets the waypoint at or just behind the tail.
FPoint CTazelWorm::GetTailPoint(uint32_t* outIndex) {
  const uint32_t count = m_Waypoints.m_Count;
  if (count == 0) {
    if (outIndex) *outIndex = 0;
    return FPoint{0.0f, 0.0f};
  }
  const float d = static_cast<float>(count - 1) - m_fCurrentOffset;
  // The chain is no longer than the body, so the tail rests on the last waypoint. This happens
  // while a new worm is still crawling out of its first cell.
  if (count == 1 || d <= m_fCurrentLength) {
    if (outIndex) *outIndex = count - 1;
    return m_Waypoints.m_pData[count - 1]->GetPosition();
  }
  uint32_t k = count - 1;
  float e = d - m_fCurrentLength;
  while (e > 1.0f && k >= 2) {
    e -= 1.0f;
    --k;
  }
  if (e > 1.0f) e = 1.0f;
  if (outIndex) *outIndex = k;
  return Blend(m_Waypoints.m_pData[k]->GetPosition(), m_Waypoints.m_pData[k - 1]->GetPosition(), e);
}

// The distance is measured from the head, not from waypoint 0, which is why the offset is added.
// Distances beyond the chain give the tail point.
FPoint CTazelWorm::GetPointAlongBody(float distance) {
  const uint32_t count = m_Waypoints.m_Count;
  if (count < 2) return count ? m_Waypoints.m_pData[0]->GetPosition() : FPoint{0.0f, 0.0f};
  float s = distance + m_fCurrentOffset;
  for (uint32_t i = 0; i + 1 < count; ++i) {
    if (s < 1.0f)
      return Blend(m_Waypoints.m_pData[i]->GetPosition(), m_Waypoints.m_pData[i + 1]->GetPosition(), s);
    s -= 1.0f;
  }
  return GetTailPoint();
}

// The angle points towards the head. An inner waypoint uses the line between its two neighbours,
// which gives a smooth bend; the two ends use their one neighbour. A lone waypoint has no
// direction and gets the default of 0, 1, an angle of pi/2.
float CTazelWorm::GetBodyAngle(uint32_t index) {
  const uint32_t count = m_Waypoints.m_Count;
  auto at = [&](uint32_t i) { return m_Waypoints.m_pData[i]->GetPosition(); };
  FPoint v{0.0f, 1.0f};
  if (index > 0 && index + 1 < count) {
    const FPoint before = at(index - 1);
    const FPoint after = at(index + 1);
    v = FPoint{before.x - after.x, before.y - after.y};
    // The neighbours coincide when the worm turned back onto the cell it came from. The line
    // between them then has no direction, so a sideways one is used and the body loops round
    // there.
    if (v.x == 0.0f && v.y == 0.0f) {
      const FPoint here = at(index);
      const FPoint d{before.x - here.x, before.y - here.y};
      v = FPoint{d.y, -d.x};  // turned by -pi/2
    }
  } else if (index > 0 && index == count - 1) {
    const FPoint before = at(index - 1);
    const FPoint here = at(index);
    v = FPoint{before.x - here.x, before.y - here.y};
  } else if (index == 0 && count >= 2) {
    const FPoint head = at(0);
    const FPoint next = at(1);
    v = FPoint{head.x - next.x, head.y - next.y};
  }
  return WrapAngle(std::atan2(v.y, v.x));
}

// Uses the drawn angle, which TurnBodyAngles moves step by step, not the exact one from
// GetBodyAngle, so curves built on it turn gradually.
FPoint CTazelWorm::GetWaypointDirection(uint32_t index) {
  const CTazelWormWaypoint* waypoint = m_Waypoints.GetAt(index);
  if (!waypoint) return FPoint{0.0f, 1.0f};
  return FPoint{std::cos(waypoint->m_fDrawnAngle), std::sin(waypoint->m_fDrawnAngle)};
}

// Checks the whole chain, including waypoints that lie ahead of the head or behind the tail.
bool CTazelWorm::IsPrimitiveInBody(const CTazelPrimitive* primitive) {
  for (uint32_t i = 0; i < m_Waypoints.m_Count; ++i)
    if (m_Waypoints.m_pData[i] && m_Waypoints.m_pData[i]->GetPrimitive() == primitive) return true;
  return false;
}

void CTazelWorm::SpawnParticlesAlongBody(int32_t definition) {
  for (uint32_t i = 0; i < m_Waypoints.m_Count; ++i)
    if (m_Waypoints.m_pData[i]) StartParticles(definition, m_Waypoints.m_pData[i]->GetPosition());
}

// Each early return leaves the rest of the step undone, so the order matters: cuts are settled
// before anything moves, and the deletion flag is tested again after each call that may set it.
void CTazelWorm::Update(float seconds) {
  if (m_bMarkedForDeletion) return;
  if (m_Waypoints.m_Count == 0) {
    m_bMarkedForDeletion = 1;
    return;
  }
  CTazelWormStyleSheet* sheet = GetStyleSheet();
  if (!sheet) return;
  CheckCuts();
  if (m_bMarkedForDeletion) return;
  // Marks the old place of the body for redrawing; the call at the end marks the new one. Without
  // both, parts of the worm would be left behind on screen.
  InvalidateArea();
  TurnBodyAngles(seconds);
  const float move = sheet->m_fMoveRate * seconds;

  // A cell whose playable depth differs from m_WormDepth, the depth of the cell the worm was
  // spawned on, counts as covered by a piece.
  CTazelPrimitive* head = m_Waypoints.m_pData[0]->m_pPrimitive;
  if (head && head->GetPlayableDepth() != m_WormDepth) {
    if (sheet->m_WhenHeEats == WORM_CANT_EAT_PIECES) {
      m_bBackingUp = 1;
    } else if (m_fCurrentOffset - move <= 0.5f) {
      // The head waits here as soon as this step would bring the offset to 0.5 or less. Below 0.5
      // CheckCuts treats the head's cell as lying on the body and would squash the worm on its own
      // meal.
      Eat(seconds);
      return;
    }
  }

  // Reached when the head isn't eating, so a meal that was broken off starts again from zero.
  m_fEatCompletion = 0.0f;
  bool choose = false;
  if (m_bBackingUp) {
    m_fCurrentOffset += move;
    // With a single waypoint there is no cell to back up to, so the worm looks for a new way at
    // once.
    const float end = m_Waypoints.m_Count == 1 ? 0.0f : 1.0f;
    if (m_fCurrentOffset >= end) {
      m_bBackingUp = 0;
      // RetreatHead must run before AdvanceHead: it makes the cell the head has just reached
      // waypoint 0, and the search for a new way starts from that cell.
      RetreatHead();
      choose = true;
    }
  } else {
    m_fCurrentOffset -= move;
    choose = m_fCurrentOffset < 0.0f;
  }
  // A trapped worm dies or crawls backwards. The offset has usually gone just below 0 by then and
  // is brought back to 0, so the head stays on the chain.
  if (choose && !AdvanceHead()) {
    if (sheet->m_bDiesWhenTrapped) {
      Die();
    } else {
      m_bBackingUp = 1;
      if (m_fCurrentOffset < 0.0f) m_fCurrentOffset = 0.0f;
    }
  }
  if (m_bMarkedForDeletion) return;

  // Growth acts on the desired length, and the real one follows at its own rate. With the default
  // rates a step of 0.05 seconds raises the desired length by 0.01 and lets the real length change
  // by up to 0.05.
  m_fDesiredLength += seconds * sheet->m_fGrowRate;
  if (m_fDesiredLength > sheet->m_fMaxLength) m_fDesiredLength = sheet->m_fMaxLength;
  const float change =
      std::fmin(std::fabs(m_fCurrentLength - m_fDesiredLength), seconds * sheet->m_fMaxChangeRate);
  if (m_fCurrentLength < m_fDesiredLength) m_fCurrentLength += change;
  if (m_fCurrentLength > m_fDesiredLength) m_fCurrentLength -= change;

  // Both lengths must have reached the maximum, because the desired one gets there first.
  // TruncateAt then halves both, so the split doesn't repeat on the next step.
  if (sheet->m_bSplitAtMaxLength && m_fDesiredLength >= sheet->m_fMaxLength &&
      m_fCurrentLength >= m_fDesiredLength)
    SplitAtMaxLength();
  if (m_fCurrentLength < sheet->m_fMinLength) Die();
  InvalidateArea();
}

// Called by Update in place of a move, so the head stands still until the meal is over. The
// completion count isn't cleared here; Update does that once the head is no longer held at a
// covered cell.
void CTazelWorm::Eat(float seconds) {
  CTazelWormStyleSheet* sheet = GetStyleSheet();
  m_fEatCompletion += seconds;
  if (m_fEatCompletion < sheet->m_fTimeToEat) {
    m_fEatingSoundTimer += seconds;
    // The first sound comes after one full period, not at the first bite. With the defaults, 6
    // seconds of eating and a period of 0.8, it plays about seven times.
    if (m_fEatingSoundTimer > sheet->m_fEatingSoundPeriod) {
      PlaySound(sheet->m_EatingSound);
      m_fEatingSoundTimer = 0.0f;
    }
    m_fEatingParticlesTimer += seconds;
    if (m_fEatingParticlesTimer > sheet->m_fEatingParticlesPeriod) {
      StartParticles(sheet->m_EatingParticles, GetHeadPoint());
      m_fEatingParticlesTimer = 0.0f;
    }
    return;
  }
  StartParticles(sheet->m_FinishEatingParticles, m_Waypoints.m_pData[0]->GetPosition());
  PlaySound(sheet->m_FinishEatingSound);
  EatHeadPrimitive();
  m_fDesiredLength += sheet->m_fGrowthAfterEating;
  // A score is lowered only for a current profile and never drops below 0: with a score of 30 and
  // a penalty of 50, the result is 0.
  if (GetCurrentPlayerProfile()) {
    const int32_t score = CLevelInProgress::GetCurrentLevelScore();
    if (score > 0) {
      const int32_t penalty = static_cast<int32_t>(GetWormEatsPrimitivePenalty());
      CLevelInProgress::SetCurrentLevelScore(score > penalty ? score - penalty : 0);
    }
  }
}

void CTazelWorm::EatHeadPrimitive() {
  CTazelWormWaypoint* waypoint = m_Waypoints.GetAt(0);
  CTazelPrimitive* cell = waypoint ? waypoint->GetPrimitive() : nullptr;
  if (!cell) return;
  const uint32_t glyph = waypoint->m_GlyphIndex;
  // The top shape is broken up while it is still placed on the board. RemoveTopPlacedShape then
  // hands over the shape to delete; a null result does no harm there.
  if (CPropTazelShape* top = cell->FindTopPlacedShape(glyph)) top->BreakIntoPrimitives(3);
  delete cell->RemoveTopPlacedShape(glyph);
  ++CLevelInProgress::GetInstance()->m_LevelStats.m_PiecesEatenByWorm;
}

// Sorts the neighbours of the head's cell into four lists by preference and picks at random from
// the first one that isn't empty. Returns false with the chain unchanged if there is nowhere to
// go. The new cell is looked up under the glyph of waypoint 0, so a worm stays on its glyph.
bool CTazelWorm::AdvanceHead() {
  CTazelWormStyleSheet* sheet = GetStyleSheet();
  CTazelWormWaypoint* first = m_Waypoints.GetAt(0);
  CTazelPrimitive* head = first ? first->GetPrimitive() : nullptr;
  if (!sheet || !head) return false;
  const int32_t own = sheet->m_WhenHeEats;
  // A worm of one waypoint treats closed cells as a last resort whatever its mode, so a fresh worm
  // leaves through open cells if it can.
  const int32_t e = m_Waypoints.m_Count == 1 ? WORM_EATS_ONLY_WHEN_TRAPPED : own;
  // The list of free open cells, open cells of the body and closed cells for each mode.
  static const int32_t kLists[4][3] = {{0, 1, -1}, {0, 1, 2}, {0, 1, 0}, {1, 2, 0}};
  // Lower numbers are tried first. The row 0, 1, 2 takes a closed cell only when no free cell and
  // no body cell is left; 0, 1, 0 treats closed cells like free ones; 1, 2, 0 prefers them; -1
  // leaves them out. An unknown mode uses row 1.
  const int32_t* lists = kLists[e >= 0 && e < 4 ? e : 1];
  std::vector<CTazelPrimitive*> candidates[4];
  const CTazelGridType* grid = GetGridType(static_cast<int32_t>(head->GetGridType()));
  // The neighbours are read from the grid type's template, not from the board. Their grid
  // positions then serve to find the real cells.
  const CTazelPrimitive* pattern =
      grid && head->GetGridW() < grid->GetTilesPerCell()
          ? grid->GetTemplatePrimitive(static_cast<int32_t>(head->GetGridU()),
                                       static_cast<int32_t>(head->GetGridV()), head->GetGridW())
          : nullptr;
  CTazelPrimitive* behind = m_Waypoints.m_Count > 1 ? m_Waypoints.m_pData[1]->GetPrimitive() : nullptr;
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  const uint32_t glyph = first->m_GlyphIndex;
  for (uint32_t i = 0; pattern && i < pattern->GetNeighbourCount(); ++i) {
    const CTazelPrimitive* next = pattern->GetNeighbour(i);
    if (!next) continue;
    const uint32_t u = next->GetGridU(), v = next->GetGridV(), w = next->GetGridW();
    if (CTazelPrimitive* open = board->FindOpenPrimitive(glyph, u, v, w)) {
      // An open cell at another depth than the head's is not a way out, even for a worm that eats.
      if (open->GetPlayableDepth() != head->GetPlayableDepth()) continue;
      if (open == behind)
        candidates[3].push_back(open);
      else
        candidates[IsPrimitiveInBody(open) ? lists[1] : lists[0]].push_back(open);
    } else if (own != WORM_CANT_EAT_PIECES) {
      if (CTazelPrimitive* closed = board->FindClosedPrimitive(glyph, u, v, w)) {
        if (closed == behind)
          candidates[3].push_back(closed);
        else if (lists[2] >= 0)
          candidates[lists[2]].push_back(closed);
      }
    }
  }
  CTazelPrimitive* chosen = nullptr;
  for (const std::vector<CTazelPrimitive*>& list : candidates) {
    if (list.empty()) continue;
    chosen = list[GetGlobalRandom().Random(static_cast<uint32_t>(list.size()))];
    break;
  }
  if (!chosen) return false;

  const uint32_t count = m_Waypoints.m_Count;
  // Decides whether the chain must grow. With length 1.5 and 3 waypoints, the distance 1 is too
  // short, so a fourth is added; with 4 waypoints the distance 2 is enough, and the last cell can
  // be dropped by shifting the others back.
  if (GetChainDistance(count >= 2 ? count - 2 : 0) < m_fCurrentLength) {
    auto* waypoint = new CTazelWormWaypoint;
    waypoint->SetCell(glyph, chosen);
    InsertWaypoint(waypoint, 0);
    if (m_Waypoints.m_Count > 2) {
      // The new head waypoint starts with its neighbour's drawn angle and is turned from there by
      // TurnBodyAngles, so the head doesn't snap round.
      waypoint->m_fDrawnAngle = m_Waypoints.m_pData[1]->m_fDrawnAngle;
    } else if (m_Waypoints.m_Count == 2) {
      // The second waypoint gives the worm its first real direction, so both angles are set
      // outright instead of being turned slowly from their start values.
      const float a0 = GetBodyAngle(0);
      const float a1 = GetBodyAngle(1);
      m_Waypoints.m_pData[0]->m_fDrawnAngle = a0;
      m_Waypoints.m_pData[1]->m_fDrawnAngle = a1;
    }
  } else {
    // Runs from the tail forwards so that each cell is read before it is overwritten. The drawn
    // angles move along with the cells, which keeps the visible curve still. The glyph needs no
    // copying, as it is the same along the chain.
    for (uint32_t i = count - 1; i >= 1; --i) {
      CTazelWormWaypoint* to = m_Waypoints.m_pData[i];
      const CTazelWormWaypoint* from = m_Waypoints.m_pData[i - 1];
      to->m_pPrimitive = from->m_pPrimitive;
      to->m_U = from->m_U;
      to->m_V = from->m_V;
      to->m_W = from->m_W;
      to->m_fDrawnAngle = from->m_fDrawnAngle;
    }
    m_Waypoints.m_pData[0]->SetCell(glyph, chosen);
  }
  // The head is now one whole step from its new goal. What the offset had gone below 0 is dropped:
  // -0.03 becomes 1, not 0.97.
  m_fCurrentOffset = m_Waypoints.m_Count == 1 ? 0.0f : 1.0f;
  return true;
}

// Moves each cell one place towards the head, reading from the front so that none is lost. The
// last waypoint keeps its cell, so the last two then share one. Drawn angles stay put and are
// turned later by TurnBodyAngles.
void CTazelWorm::RetreatHead() {
  for (uint32_t i = 0; i + 1 < m_Waypoints.m_Count; ++i) {
    CTazelWormWaypoint* to = m_Waypoints.m_pData[i];
    const CTazelWormWaypoint* from = m_Waypoints.m_pData[i + 1];
    to->m_pPrimitive = from->m_pPrimitive;
    to->m_U = from->m_U;
    to->m_V = from->m_V;
    to->m_W = from->m_W;
  }
  m_fCurrentOffset = 0.0f;
}

// Turns each drawn angle towards its true angle the shorter way, by no more than the rate allows.
// At the default rate a step of 0.05 seconds permits about 0.31 radians.
void CTazelWorm::TurnBodyAngles(float seconds) {
  CTazelWormStyleSheet* sheet = GetStyleSheet();
  if (!sheet) return;
  const float most = seconds * sheet->m_fMaxBodyAngleChangeRate;
  for (uint32_t i = 0; i < m_Waypoints.m_Count; ++i) {
    CTazelWormWaypoint* waypoint = m_Waypoints.m_pData[i];
    float d = GetBodyAngle(i) - waypoint->m_fDrawnAngle;
    if (d > kPi) d -= kTwoPi;
    if (d < -kPi) d += kTwoPi;
    // A turn within 0.05 of a half turn goes the positive way whichever sign it had: -3.1 becomes
    // about 3.18. Small changes of the angle near a half turn therefore can't make the body swing
    // to and fro.
    if (d < -3.0915927f) d += kTwoPi;
    float turn = 0.0f;
    if (d > 0.0f) turn = std::fmin(d, most);
    if (d < 0.0f) turn = std::fmax(d, -most);
    waypoint->m_fDrawnAngle = WrapAngle(waypoint->m_fDrawnAngle + turn);
  }
}

namespace {

bool LevelIsCurrent() { return HasWormLevel(); }

// A copy of the template at the end of the current layout's last layer; with no layer to take
// it the copy is destroyed.
CProp* PlaceCopy(CProp* prop, const FPoint& at, bool initialToo) {
  if (!prop) return nullptr;
  CPlayfieldLayout* layout = GetCurrentPlayfieldLayout();
  CPlayfieldLayer* layer =
      layout && layout->GetLayerCount() ? layout->GetLayer(layout->GetLayerCount() - 1) : nullptr;
  // Checked before the clone is made, so leaving here has nothing to clean up.
  if (!layer) return nullptr;
  CObject* copy = prop->Clone();
  if (!copy) return nullptr;
  // Clone returns a plain object, so its kind is checked before the cast to CProp below.
  if (!copy->IsKindOf(CProp::SGetClassInfo())) {
    delete copy;
    return nullptr;
  }
  auto* placed = static_cast<CProp*>(copy);
  if (initialToo) placed->SetInitialPosition(at);
  placed->SetPosition(at);
  layer->AddProp(placed);
  return placed;
}

}  // namespace

// Each covered cell blocks the stretch half a step either side of its waypoint. Say the offset is
// 0.2, the length 3 and waypoint 2 is covered: the piece spans 1.5 to 2.5, a tail of 0.7 is split
// off from 2.5, and the front is cut at 1.4, which leaves it 1.2 long.
void CTazelWorm::CheckCuts() {
  CTazelWormStyleSheet* sheet = GetStyleSheet();
  if (!sheet) return;
  // Taken before any cut, since TruncateAt may remove the waypoints and the squish prop needs the
  // place where the head was.
  const FPoint headBefore = GetHeadPoint();
  uint32_t cuts = 0;
  bool tailSurvived = false;
  // Goes from the tail to the head, so a cut doesn't disturb the part still to be checked.
  // TruncateAt can remove waypoints during the loop, which is why the index is tested again
  // inside.
  for (uint32_t i = m_Waypoints.m_Count; i-- > 0;) {
    if (i >= m_Waypoints.m_Count) continue;
    CTazelPrimitive* cell = m_Waypoints.m_pData[i]->GetPrimitive();
    if (!cell || cell->GetPlayableDepth() == m_WormDepth) continue;
    const float s = GetChainDistance(i);
    const float a = s - 0.5f;
    const float b = s + 0.5f;
    // The body doesn't reach into the covered stretch, so nothing is squashed. This also spares an
    // eating head that stopped at offset 0.5 or a little more.
    if (m_fCurrentOffset >= b || m_fCurrentOffset + m_fCurrentLength <= a) continue;
    ++cuts;
    const float r = m_fCurrentOffset + m_fCurrentLength - b;
    if (r > sheet->m_fMinLength && r > 0.1f) {
      // Has to come before TruncateAt, which drops the waypoints that the tail copies.
      CTazelWorm* tail = SplitOffTail(b);
      if (tail && LevelIsCurrent()) {
        GetLevelInProgressBoard()->AddWorm(tail);
        if (sheet->m_bTailDiesWhenCut) {
          tail->Die();
        } else {
          // The new worm starts at offset 0.5 from the covered cell, just outside the blocked
          // stretch, so the same piece doesn't cut it again. Backing up takes it away from there.
          tail->m_bBackingUp = 1;
          tailSurvived = true;
        }
      } else {
        // Deleting null is harmless, so this serves both a missing tail and one that has no level
        // to live in.
        delete tail;
      }
    }
    StartParticles(sheet->m_SquishParticles, cell->GetPositionRef());
    PlaySound(sheet->m_SquishSound);
    TruncateAt(a - 0.1f);
  }
  if (cuts > 0 && sheet->m_bHeadDiesWhenCut) {
    // If TruncateAt has already used up the whole worm, it gave the points and emptied the chain;
    // the test keeps them from being given twice.
    if (m_Waypoints.m_Count > 0) AwardKill();
    Die();
  }
  // The prop appears only if the worm is finished and no tail lives on.
  if (sheet->m_pSquishProp && !tailSurvived && m_bMarkedForDeletion) SpawnSquishProp(headBefore);
}

void CTazelWorm::AwardKill() {
  const FPoint head = GetHeadPoint();
  SpawnFloatingScore(static_cast<int32_t>(GetWormKilledPoints()), &head);
  ++CLevelInProgress::GetInstance()->m_LevelStats.m_WormsStomped;
}

void CTazelWorm::KillWithScore() {
  if (m_Waypoints.m_Count > 0) AwardKill();
  Die();
}

// x is a distance along the chain from waypoint 0, like the offset, and not a distance from the
// head. If no more than 0.1 of the body would be left, the whole worm dies.
void CTazelWorm::TruncateAt(float x) {
  CTazelWormStyleSheet* sheet = GetStyleSheet();
  if (x <= m_fCurrentOffset + 0.1f) {
    // The kill comes before the waypoints are removed, because the score position, the death
    // particles and the filling of cells read them.
    KillWithScore();
    while (m_Waypoints.m_Count > 0) RemoveWaypointAt(m_Waypoints.m_Count - 1);
    return;
  }
  // The body already ends before x, so neither the lengths nor the waypoints change.
  if (m_fCurrentOffset + m_fCurrentLength <= x) return;
  float along = 0.0f;
  for (uint32_t k = 0; k < m_Waypoints.m_Count; ++k) {
    along += k + 1 < m_Waypoints.m_Count ? 1.0f : 0.0f;
    if (along <= x) continue;
    const float length = std::fmin(x - m_fCurrentOffset, sheet ? sheet->m_fMaxLength : x - m_fCurrentOffset);
    m_fCurrentLength = length;
    // The desired length is cut too, or the worm would at once grow back to its old size.
    m_fDesiredLength = length;
    while (m_Waypoints.m_Count > k + 2) RemoveWaypointAt(m_Waypoints.m_Count - 1);
    return;
  }
}

// Builds a new worm from the part of the body behind x, or returns null if there is none. The
// caller owns it. This worm isn't changed, so the caller has to follow up with TruncateAt or the
// two bodies overlap.
CTazelWorm* CTazelWorm::SplitOffTail(float x) {
  if (m_fCurrentOffset + m_fCurrentLength <= x) return nullptr;
  CTazelWormStyleSheet* sheet = GetStyleSheet();
  CTazelWorm* tail = nullptr;
  float before = 0.0f;
  for (uint32_t i = 0; i < m_Waypoints.m_Count; ++i) {
    const float after = before + (i + 1 < m_Waypoints.m_Count ? 1.0f : 0.0f);
    if (after > x) {
      const CTazelWormWaypoint* from = m_Waypoints.m_pData[i];
      if (!tail) {
        tail = new CTazelWorm;
        tail->m_StyleSheet = m_StyleSheet;
        tail->m_WormDepth = m_WormDepth;
        // x falls inside the step from waypoint i to the next. For x at 2.5 the copy starts with
        // waypoint 2, which lies at 2, so its offset is 0.5 and its head is exactly at the cut.
        tail->m_fCurrentOffset = x - before;
        const float rest = m_fCurrentOffset + m_fCurrentLength - x;
        const float length = sheet ? std::fmin(rest, sheet->m_fMaxLength) : rest;
        tail->m_fCurrentLength = length;
        tail->m_fDesiredLength = length;
      }
      auto* copy = new CTazelWormWaypoint;
      copy->m_GlyphIndex = from->m_GlyphIndex;
      copy->m_U = from->m_U;
      copy->m_V = from->m_V;
      copy->m_W = from->m_W;
      copy->m_pPrimitive = from->m_pPrimitive;
      tail->InsertWaypoint(copy);
    }
    before = after;
  }
  return tail;
}

// Head and tail change places without the body moving. The new offset is what was spare behind the
// tail: with a chain of 4, offset 0.25 and length 3, it becomes 0.75. It must be worked out from
// the old offset and before any change to the chain's length.
void CTazelWorm::Reverse() {
  m_fCurrentOffset = GetChainDistance(0xFFFFFFFFu) - (m_fCurrentLength + m_fCurrentOffset);
  const uint32_t count = m_Waypoints.m_Count;
  for (uint32_t i = 0; i < count / 2; ++i)
    std::swap(m_Waypoints.m_pData[i], m_Waypoints.m_pData[count - 1 - i]);
}

void CTazelWorm::SplitAtMaxLength() {
  CTazelWormStyleSheet* sheet = GetStyleSheet();
  if (!sheet) return;
  // GetPointAlongBody adds the offset itself, so it gets half the length, while the cut below
  // needs the offset included. With offset 0.4 and length 5 the cut is at 2.9 and both halves are
  // 2.5 long.
  if (sheet->m_pPropAtSplit)
    PlaceCopy(sheet->m_pPropAtSplit, GetPointAlongBody(m_fCurrentLength * 0.5f), false);
  const float middle = m_fCurrentLength * 0.5f + m_fCurrentOffset;
  // Done before the cut so that the particles appear along the whole worm, not just its front
  // half.
  SpawnParticlesAlongBody(sheet->m_SplitParticles);
  PlaySound(sheet->m_SplitSound);
  if (LevelIsCurrent()) {
    if (CTazelWorm* half = SplitOffTail(middle)) {
      GetLevelInProgressBoard()->AddWorm(half);
      // Turned round so that it crawls away from the cut instead of following the front half.
      half->Reverse();
    }
  }
  TruncateAt(middle);
}

void CTazelWorm::SpawnSquishProp(const FPoint& point) {
  CTazelWormStyleSheet* sheet = GetStyleSheet();
  if (sheet) PlaceCopy(sheet->m_pSquishProp, point, true);
}

// Plays the death effects and sets the flag; waypoints are left alone, and no points are given,
// which is the job of KillWithScore and CheckCuts. With the fill option, each cell the body covers
// first gets a piece of its own.
void CTazelWorm::Die() {
  CTazelWormStyleSheet* sheet = GetStyleSheet();
  if (sheet && sheet->m_bFillsOnDeath) {
    CLevelInProgressBoard* board = GetLevelInProgressBoard();
    const uint32_t count = m_Waypoints.m_Count;
    for (uint32_t i = 0; i < count; ++i) {
      // Inner cells count as covered. An end cell does only if the body reaches within half a step
      // of it: the head at offset 0.5 or less, the tail up to at least half a step before the last
      // waypoint.
      bool covered = true;
      if (i == 0)
        covered = m_fCurrentOffset <= 0.5f;
      else if (i == count - 1)
        covered = GetChainDistance(i - 1) + 0.5f <= m_fCurrentOffset + m_fCurrentLength;
      CTazelWormWaypoint* waypoint = m_Waypoints.m_pData[i];
      CTazelPrimitive* cell = covered ? waypoint->GetPrimitive() : nullptr;
      // Leaves out cells whose playable depth is already below the worm's.
      if (!cell || cell->GetPlayableDepth() < m_WormDepth) continue;
      CPropTazelShape* piece = CPropTazelShape::CreateFromPrimitive(cell);
      if (!piece) continue;
      piece->SetGlyphIndex(waypoint->m_GlyphIndex);
      // The cell is closed on the board only when PlayOneDepth reports true; the piece is added to
      // the placed shapes in either case.
      if (cell->PlayOneDepth(piece)) board->ClosePrimitive(waypoint->m_GlyphIndex, cell);
      board->AddPlacedShape(waypoint->m_GlyphIndex, piece);
      if (CPropTazelLevel* level = GetGameManager().GetLevelProp()) level->RedrawShapeIntoBoardCache(piece);
    }
  }
  if (sheet) {
    SpawnParticlesAlongBody(sheet->m_DeathParticles);
    PlaySound(sheet->m_DeathSound);
  }
  m_bMarkedForDeletion = 1;
}

namespace {

CProfileZone g_WormDrawZone("TazelWorm_Draw");

CFrame* FrameNow(int32_t sequenceIndex) {
  CSequence* sequence = sequenceIndex > 0 ? GetSequenceList().GetAt(sequenceIndex) : nullptr;
  return sequence ? sequence->GetFrameAtTime() : nullptr;
}

// Sprites go through the transformed blit even unrotated, so the pivot rules stay the same.
void DrawSprite(CDirtyRectFrame* target, int32_t sequenceIndex, const CShapePoint& at, float radians) {
  CFrame* frame = FrameNow(sequenceIndex);
  if (!frame || !target) return;
  CBlitXParams params(frame, at.x, at.y, radians * 57.29578f, 1.0f, 1.0f, ColorWhite, 0, 0.0f, 0.0f, 1);
  target->DrawRenderable(&params);
}

float DirectionAngle(float x, float y) { return WrapAngle(std::atan2(y, x)); }

bool IsZero(float x, float y) { return x == 0.0f && y == 0.0f; }

}  // namespace

// Draws from the last waypoint to waypoint 0, the way the directions point. The handles are half
// the cell distance times the curvature: cells 50 apart with curvature 0.8 give handles of 20.
// Curvature 0 puts them on the ends and makes the body straight.
void CTazelWorm::BuildBodyPath(CShape2D& path) {
  const uint32_t count = m_Waypoints.m_Count;
  const CTazelWormStyleSheet* sheet = GetStyleSheet();
  if (count == 0) return;
  const float curvature = sheet ? sheet->m_fCurvature : 0.0f;
  FPoint p = m_Waypoints.m_pData[count - 1]->GetPosition();
  FPoint t = GetWaypointDirection(count - 1);
  path.MoveTo(p.x, p.y);
  for (uint32_t i = count - 1; i-- > 0;) {
    const FPoint q = m_Waypoints.m_pData[i]->GetPosition();
    if (q.x == p.x && q.y == p.y) continue;  // backed up onto the same cell: no curve, same tangent
    const FPoint ti = GetWaypointDirection(i);
    const float k = std::hypot(q.x - p.x, q.y - p.y) * curvature * 0.5f;
    path.Curve4To(p.x + t.x * k, p.y + t.y * k, q.x - ti.x * k, q.y - ti.y * k, q.x, q.y);
    p = q;
    t = ti;
  }
}

void CTazelWorm::Draw() {
  CProfileZoneScope zone(g_WormDrawZone);
  const uint32_t count = m_Waypoints.m_Count;
  CTazelWormStyleSheet* sheet = GetStyleSheet();
  if (count == 0 || !sheet) return;
  CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
  const FPoint head = GetHeadPoint();
  const float curvature = sheet->m_fCurvature;
  if (sheet->m_BodyTexture > 0 && target) {
    CShape2D path(1, 10);
    BuildBodyPath(path);
    // Each curve counts as 1 here, as in the chain, so this is the spare part behind the tail.
    // With 5 waypoints, offset 0.25 and length 3, it trims 0.75.
    path.TrimStart(static_cast<float>(count - 1) - m_fCurrentOffset - m_fCurrentLength);

    // The tail: where the trimmed path starts and the way its first curve leaves.
    CShape2DSegment segment;
    CShapePoint start = path.GetPointCount() ? path.GetPoint(0) : CShapePoint{head.x, head.y};
    float tailAngle = 0.0f;
    // Segment 1 is the first curve, since command 0 is the starting MoveTo.
    if (path.GetSegment(1, segment)) {
      start = segment.m_Start;
      float vx = segment.m_Control1.x - start.x, vy = segment.m_Control1.y - start.y;
      CShape2DSegment next;
      // A first curve with no handle gives no direction, so the next curve's start is tried before
      // falling back on the chord.
      if (IsZero(vx, vy) && path.GetCommandCount() > 2 && path.GetSegment(2, next)) {
        vx = next.m_Control1.x - next.m_Start.x;
        vy = next.m_Control1.y - next.m_Start.y;
      }
      // Straight curves (curvature 0) have their handles on their ends: the chord shows the way.
      if (IsZero(vx, vy)) {
        vx = segment.m_End.x - start.x;
        vy = segment.m_End.y - start.y;
      }
      tailAngle = DirectionAngle(vx, vy);
    }
    // Drawn before the body, and the head after it, so that the body overlaps the tail and the
    // head lies on top.
    DrawSprite(target, sheet->m_TailSequence, start, tailAngle);

    // First removes the stretch ahead of the head, then the neck distance, so that the head sprite
    // is attached behind the point that GetHeadPoint gives.
    path.TrimEnd(m_fCurrentOffset);
    path.TrimEndByLength(sheet->m_fEatPointToNeckDistance);
    // Only the starting point is left when the worm is shorter than the neck distance. The head is
    // then drawn over the tail, facing the same way.
    if (path.GetCommandCount() <= 1) {
      DrawSprite(target, sheet->m_HeadSequence, start, tailAngle);
    } else {
      CShape2DTexturedOutlineRenderer body;
      body.m_pTexture = FrameNow(sheet->m_BodyTexture);
      body.m_pShape = &path;
      if (body.m_pTexture) target->DrawRenderable(&body);
      const uint32_t last = path.GetCommandCount() - 1;
      path.GetSegment(last, segment);
      const CShapePoint neck = segment.m_End;
      float vx = neck.x - segment.m_Control2.x, vy = neck.y - segment.m_Control2.y;
      CShape2DSegment before;
      // The last curve's end gives the way the head faces. If its handle is on the end, the curve
      // before it is used, or the line from the tail when there is none.
      if (IsZero(vx, vy)) {
        if (path.GetCommandCount() > 2 && path.GetSegment(last - 1, before)) {
          vx = before.m_End.x - before.m_Control2.x;
          vy = before.m_End.y - before.m_Control2.y;
        } else {
          vx = neck.x - start.x;
          vy = neck.y - start.y;
        }
      }
      if (IsZero(vx, vy)) {
        vx = segment.m_End.x - segment.m_Start.x;
        vy = segment.m_End.y - segment.m_Start.y;
      }
      DrawSprite(target, sheet->m_HeadSequence, neck, DirectionAngle(vx, vy));
    }
  }

  // The game root's debug-outline flag, read where it is kept, so a worm draws it with no root.
  if (!target || !GetGameRootState().m_bEditorReveal) return;
  const CColor green = CColor::CColorRGBA(0, 255, 0, 128);
  const CColor yellow = CColor::CColorRGBA(255, 255, 0, 255);
  auto square = [&](const FPoint& at, float half) {
    target->FillRect(CRect{static_cast<int32_t>(at.x - half), static_cast<int32_t>(at.y - half),
                           static_cast<int32_t>(at.x + half), static_cast<int32_t>(at.y + half)},
                     green);
  };
  square(head, 4.0f);
  for (uint32_t i = 1; i < count; ++i) {
    const FPoint w0 = m_Waypoints.m_pData[i - 1]->GetPosition();
    const FPoint w1 = m_Waypoints.m_pData[i]->GetPosition();
    const FPoint t0 = GetWaypointDirection(i - 1);
    const FPoint t1 = GetWaypointDirection(i);
    // Same handle length as in BuildBodyPath, so the yellow lines show the handles that shape the
    // body.
    const float k = std::hypot(w1.x - w0.x, w1.y - w0.y) * curvature * 0.5f;
    square(w1, 2.0f);
    target->DrawLine(w0.x, w0.y, w0.x - t0.x * k, w0.y - t0.y * k, yellow, 1.0f);
    target->DrawLine(w1.x + t1.x * k, w1.y + t1.y * k, w1.x, w1.y, yellow, 1.0f);
  }
}

// Covers the whole chain and not just the visible body, so it holds wherever the body lies between
// waypoints. The margin of 16 is there because waypoints are centre points and the body and
// sprites reach beyond them.
void CTazelWorm::InvalidateArea() {
  const uint32_t count = m_Waypoints.m_Count;
  CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
  if (count == 0 || !target) return;
  int32_t left = 10000, top = 10000, right = -10000, bottom = -10000;
  for (uint32_t i = 0; i < count; ++i) {
    const FPoint at = m_Waypoints.m_pData[i]->GetPosition();
    const int32_t x = static_cast<int32_t>(std::lround(at.x));
    const int32_t y = static_cast<int32_t>(std::lround(at.y));
    left = std::min(left, x);
    top = std::min(top, y);
    right = std::max(right, x);
    bottom = std::max(bottom, y);
  }
  const CRect area{left - 16, top - 16, right + 16, bottom + 16};
  target->MarkDirty(5, &area);
}

void CTazelWorm::RegisterProperties(ClassInfo* info) {
  using T = CTazelWorm;
  // The array property gets the places of the count, the capacity and the data pointer, and
  // manages all three; changing one by hand would leave them out of step.
  info->AddProperty(
      g_pWaypointArray = new ArrayProperty(
          "Debug/Waypoints", PROPERTY_OFFSET(T, m_Waypoints.m_Count), sizeof(uint32_t),
          PROPERTY_OFFSET(T, m_Waypoints.m_Capacity), sizeof(uint32_t),
          PROPERTY_OFFSET(T, m_Waypoints.m_pData), sizeof(CTazelWormWaypoint**), "m_pWaypoints", false,
          new CObjectPointerProperty("Waypoint", 0, sizeof(CObject*), 0, CTazelWormWaypoint::SGetClassInfo(),
                                     kPropertyRunTimeState),
          kPropertyRunTimeState, nullptr));
  info->AddProperty(Reference("Debug/Style Sheet", PROPERTY_OFFSET(T, m_StyleSheet), &GetWormStyleSheetList(),
                              nullptr, kPropertyRunTimeState));
  info->AddProperty(CFloatPropertyWithUnits("Debug/Desired Length", "", PROPERTY_OFFSET(T, m_fDesiredLength),
                                            sizeof(float), 0, kPropertyRunTimeState, 1.0f, nullptr, 0.0f,
                                            1000.0f, 0.1f));
  info->AddProperty(CFloatPropertyWithUnits("Debug/Current Length", "", PROPERTY_OFFSET(T, m_fCurrentLength),
                                            sizeof(float), 0, kPropertyRunTimeState, 0.0f, nullptr, 0.0f,
                                            0.0f, 0.1f));  // unbounded: a stored worm keeps its length
  info->AddProperty(CFloatPropertyWithUnits("Debug/Current Offset", "", PROPERTY_OFFSET(T, m_fCurrentOffset),
                                            sizeof(float), 0, kPropertyRunTimeState, 0.0f, nullptr, 0.0f,
                                            1.0f, 0.1f));
  info->AddProperty(CFloatPropertyWithUnits("Debug/Eat Completion", "", PROPERTY_OFFSET(T, m_fEatCompletion),
                                            sizeof(float), 0, kPropertyRunTimeState, 0.0f, nullptr, 0.0f,
                                            0.0f, 0.1f));  // unbounded: up to the time to eat
  info->AddProperty(new CIntProperty("Debug/Worm Depth", PROPERTY_OFFSET(T, m_WormDepth), sizeof(int32_t), 0,
                                     kPropertyRunTimeState, 0, nullptr, 0, 0));
  info->AddProperty(Bool("Debug/Backing Up", PROPERTY_OFFSET(T, m_bBackingUp), 0, kPropertyRunTimeState));
  info->AddProperty(
      Bool("Debug/Marked for Deletion", PROPERTY_OFFSET(T, m_bMarkedForDeletion), 0, kPropertyRunTimeState));
}

IMPLEMENT_CLASS(CTazelWorm, 1.0f, &CTazelWorm::RegisterProperties);

// Spawning

uint32_t CountOpenNeighbours(uint32_t glyph, const CTazelPrimitive* cell) {
  // Counts the neighbours of the cell that are open on the same glyph, at whatever depth, using
  // the template in the same way as AdvanceHead.
  const CTazelGridType* grid = GetGridType(static_cast<int32_t>(cell->GetGridType()));
  if (!grid || cell->GetGridW() >= grid->GetTilesPerCell()) return 0;
  const CTazelPrimitive* pattern = grid->GetTemplatePrimitive(
      static_cast<int32_t>(cell->GetGridU()), static_cast<int32_t>(cell->GetGridV()), cell->GetGridW());
  if (!pattern) return 0;
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  uint32_t open = 0;
  for (uint32_t i = 0; i < pattern->GetNeighbourCount(); ++i) {
    const CTazelPrimitive* next = pattern->GetNeighbour(i);
    if (next && board->FindOpenPrimitive(glyph, next->GetGridU(), next->GetGridV(), next->GetGridW())) ++open;
  }
  return open;
}

bool HasWormLevel() { return GetCurrentLevelSet() != nullptr && GetCurrentLevelStyleSheet() != nullptr; }

const Polygon2D* GetWormClickArea() { return &GetClickOnGlyphAreaPolygon(); }

uint32_t CountWormsOfStyle(int32_t styleIndex) {
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  uint32_t n = 0;
  // With no board the loop doesn't run and the count is 0. Worms that are marked for deletion are
  // left out although the board still lists them.
  for (uint32_t i = 0; board && i < board->GetNumWorms(); ++i) {
    auto* worm = dynamic_cast<CTazelWorm*>(board->GetWorm(i));
    if (worm && !worm->IsWormMarkedForDeletion() && worm->m_StyleSheet == styleIndex) ++n;
  }
  return n;
}

void SpawnWormAtMouse() {
  const int32_t kinds = GetWormStyleSheetList().GetCount();
  if (kinds <= 0) return;
  float x = 0.0f;
  float y = 0.0f;
  GetMouse()->GetPosition(&x, &y);
  SpawnWorm(FPoint{x, y}, static_cast<int32_t>(GetGlobalRandom().Random(static_cast<uint32_t>(kinds))));
}

// Picks the open cell with the most open neighbours inside the click area; the distance to the
// point only settles ties. A cell with 3 open neighbours far away beats one with 2 right beside
// the point. Returns null without a level or a suitable cell.
CTazelWorm* SpawnWorm(const FPoint& point, int32_t styleIndex) {
  if (!HasWormLevel()) return nullptr;
  const Polygon2D* area = GetWormClickArea();
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  CTazelPrimitive* best = nullptr;
  uint32_t bestGlyph = 0;
  uint32_t bestOpen = 0;
  float bestDistance = FLT_MAX;
  for (uint32_t g = 0; g < board->GetNumGlyphs(); ++g) {
    for (uint32_t i = 0; i < board->GetNumOpenPrimitives(g); ++i) {
      CTazelPrimitive* cell = board->GetOpenPrimitive(g, i);
      if (!cell) continue;
      const uint32_t open = CountOpenNeighbours(g, cell);
      // A cell with no open neighbour would trap the worm at once, so it isn't considered.
      if (open == 0 || open < bestOpen) continue;
      const FPoint& at = cell->GetPositionRef();
      if (!area->ContainsPoint(at.x, at.y)) continue;
      const float dx = at.x - point.x;
      const float dy = at.y - point.y;
      const float distance = dx * dx + dy * dy;
      // A better neighbour count wins whatever the distance, and the distance is then replaced
      // with it, so later ties are measured against the new cell. Squared distances are enough for
      // comparing.
      if (distance < bestDistance || open > bestOpen) {
        best = cell;
        bestGlyph = g;
        bestOpen = open;
        bestDistance = distance;
      }
    }
  }
  if (!best) return nullptr;
  auto* worm = new CTazelWorm;
  auto* waypoint = new CTazelWormWaypoint;
  waypoint->SetCell(bestGlyph, best);
  worm->InsertWaypoint(waypoint);
  worm->m_StyleSheet = styleIndex;
  // Fixes the depth that later tells Update and CheckCuts whether a cell has been covered.
  worm->m_WormDepth = best->GetPlayableDepth();
  board->AddWorm(worm);
  if (CTazelWormStyleSheet* sheet = worm->GetStyleSheet()) {
    StartParticles(sheet->m_SpawnParticles, worm->GetHeadPoint());
    PlaySound(sheet->m_SpawnSound);
    // Held to the minimum length, because Update kills a worm that is shorter. Setting both
    // lengths gives it full size from the start, though the body shows only as the chain grows.
    const float length = std::fmax(sheet->m_fSpawnLength, sheet->m_fMinLength);
    worm->m_fDesiredLength = length;
    worm->m_fCurrentLength = length;
  }
  return worm;
}

namespace {

void InstallWormList() { SetGameList("WormStyleSheet", &GetWormStyleSheetList()); }

const CStaticInitCall s_InstallWormList(&InstallWormList);

}  // namespace
