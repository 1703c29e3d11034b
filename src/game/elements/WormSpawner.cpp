/*
 * Puts worms on the board over time and sends stompers to squash them. The spawner's Update runs a
 * countdown; when it ends, the number of open cells inside the click area decides whether a worm
 * comes, and a weighted draw over the spawn infos decides its kind. Weights depend on how many
 * worms of the kind are alive, so each spawn changes the next draw. The statement clones one
 * stomper per living worm and must give it a start point, position and target before its first
 * step. From there the stomper is a state machine: launch, flight with hover, fall and stomp, with
 * flying off as the way out once its worm is gone.
 */
#include "game/elements/WormSpawner.h"

#include <cmath>

#include "core/Random.h"
#include "frame/SequenceList.h"
#include "game/BoardPrimitive.h"
#include "game/BoardState.h"
#include "game/LevelProp.h"
#include "object/ArrayProperty.h"
#include "object/FloatProperty.h"
#include "object/IntProperty.h"
#include "object/ObjectPointerProperty.h"
#include "object/ResourceReferenceProperty.h"
#include "object/StaticInit.h"
#include "platform/sound/AudioObjects.h"
#include "playfield/PlayfieldLayout.h"
#include "script/PropFrameSequence.h"
#include "vector/Polygon2D.h"

namespace {

// Index 0 stands for no sound, so callers can pass a sound field without testing it first.
void PlayAudio(int32_t index) {
  if (index != 0) GetAudioList().PlayAudio(index, CAudioPlayParams{});
}

// The step is 0.1 unless given; ratios need a finer one, as the spawn-again chance does with 0.01.
CFloatProperty* Float(const char* name, const char* units, uint32_t offset, float value, float low,
                      float high, float step = 0.1f) {
  return CFloatPropertyWithUnits(name, units, offset, sizeof(float), 0, kPropertyShown, value, nullptr, low,
                                 high, step);
}

CUIntProperty* Count(const char* name, uint32_t offset, uint32_t value, uint32_t low, uint32_t high) {
  return new CUIntProperty(name, offset, sizeof(uint32_t), 0, kPropertyShown, value, nullptr, low, high);
}

CFloatPairProperty* Pair(const char* name, uint32_t offset, float x, float y) {
  return new CFloatPairProperty(name, offset, sizeof(CFloatPair), 0, kPropertyShown, x, y, nullptr);
}

// The field holds an int32_t index into the given list, not a pointer.
CResourceReferenceProperty* Reference(const char* name, uint32_t offset, VirtualArray* list) {
  return new CResourceReferenceProperty(name, offset, sizeof(int32_t), 0, list, kPropertyShown, nullptr);
}

// Set when the spawner's properties are registered, and used by AddSpawnInfo to resize the array,
// so registration has to come first.
ArrayProperty* g_pSpawnInfoArray = nullptr;

float Length(float x, float y) { return std::sqrt(x * x + y * y); }

}  // namespace

// Kinds

CWormTypeSpawnInfo::CWormTypeSpawnInfo() { ConstructOwnProperties(); }
CWormTypeSpawnInfo::~CWormTypeSpawnInfo() { DestructOwnProperties(); }

// The adjustment is subtracted once per living worm, so a negative one raises the weight. With
// weight 3, adjustment -1 and a maximum of 3, the result is 3, 4 and 5 for zero, one and two
// worms, then 0 from three on. A maximum of 0 keeps the kind from being drawn at all. The result
// is never below zero, which the draw in SpawnWeightedWorm relies on for its running total.
float CWormTypeSpawnInfo::GetWeight() {
  const uint32_t n = CountWormsOfStyle(m_StyleSheet);
  if (n >= m_MaxToSpawn) return 0.0f;
  const float weight = m_fSpawnWeight - static_cast<float>(n) * m_fWeightAdjustmentPerWorm;
  return weight < 0.0f ? 0.0f : weight;
}

void CWormTypeSpawnInfo::RegisterProperties(ClassInfo* info) {
  using T = CWormTypeSpawnInfo;
  info->AddProperty(Reference("Style Sheet", PROPERTY_OFFSET(T, m_StyleSheet), &GetWormStyleSheetList()));
  info->AddProperty(Count("Max to Spawn of Type", PROPERTY_OFFSET(T, m_MaxToSpawn), 3, 0, 0));
  info->AddProperty(Float("Spawn Weight", "", PROPERTY_OFFSET(T, m_fSpawnWeight), 3.0f, 0.01f, 1000.0f));
  info->AddProperty(Float("Weight Adjustment per Worm", "", PROPERTY_OFFSET(T, m_fWeightAdjustmentPerWorm),
                          -1.0f, -10.0f, 10.0f));
}

IMPLEMENT_CLASS(CWormTypeSpawnInfo, 1.0f, &CWormTypeSpawnInfo::RegisterProperties);

// Spawner

CWormSpawner::CWormSpawner() { ConstructOwnProperties(); }
CWormSpawner::~CWormSpawner() { DestructOwnProperties(); }

void CWormSpawner::Update(float seconds) {
  CRandom& random = GetGlobalRandom();
  // A restart places the opening worms without looking at the open cells, then starts the initial
  // wait. It returns at once so that this step's time is not taken off that wait.
  if (m_bRestart) {
    m_bRestart = 0;
    for (uint32_t i = 0; i < m_NumToSpawnAtStart; ++i) SpawnWeightedWorm();
    m_fTimer = m_fInitialWait;
    return;
  }
  m_fTimer -= seconds;
  if (m_fTimer >= 0.0f) return;
  // With 3 needed and 6 to decrease, fewer than 3 open cells give no worm, 9 or more always lead
  // to a draw, and 6 cells give a chance of (6 - 3) / 6, one half.
  const uint32_t n = CountOpenPrimitivesInClickArea();
  const uint32_t needed = m_NumOpenNeeded;
  const uint32_t decrease = m_NumOpenToDecreaseRate;
  // The sum is taken in 64 bits so that two large 32-bit settings cannot wrap round to a small
  // threshold.
  if (uint64_t{n} >= uint64_t{needed} + decrease) {
    SpawnWeightedWorm();
  } else if (n >= needed) {
    // decrease > 0 here: with 0 the first test took every count from needed on.
    if (random.RandomFloatRange(0.0f, 1.0f) < static_cast<float>(n - needed) / static_cast<float>(decrease))
      SpawnWeightedWorm();
  }
  // A new wait is drawn whether or not a worm was spawned, so a crowded board is looked at again
  // only after a full wait.
  m_fTimer = random.RandomFloatRange(m_fMinTimeBetweenSpawns, m_fMaxTimeBetweenSpawns);
  // Now and then the wait just drawn is replaced by one of at most a second, which makes worms
  // come in quick succession. The open cells are still checked when it ends.
  if (random.RandomFloatRange(0.0f, 1.0f) < m_fChanceToSpawnAgain)
    m_fTimer = random.RandomFloatRange(0.0f, 1.0f);
}

// Draws one kind in proportion to its weight in a single pass. Each kind is tried against the
// total of those not yet passed over: with weights 3 and 1 the first has a chance of 3/4, and if
// it fails the total drops to 1 and the second gets 1/1. Taking the failed weight off the total is
// what keeps the overall shares right.
void CWormSpawner::SpawnWeightedWorm() {
  float total = 0.0f;
  for (uint32_t i = 0; i < m_SpawnInfo.m_Count; ++i)
    if (CWormTypeSpawnInfo* kind = m_SpawnInfo.m_pData[i]) total += kind->GetWeight();
  // Covers an empty list as well as kinds that are all at their maximum, and keeps the division
  // below from having a zero total.
  if (total == 0.0f) return;
  CRandom& random = GetGlobalRandom();
  for (uint32_t i = 0; i < m_SpawnInfo.m_Count; ++i) {
    CWormTypeSpawnInfo* kind = m_SpawnInfo.m_pData[i];
    if (!kind) continue;
    const float weight = kind->GetWeight();
    if (weight > 0.0f && random.Chance(weight / total)) {
      SpawnWormOfType(i);
      return;
    }
    total -= weight;
  }
}

// The random point is merely a hint: SpawnWorm looks for a suitable open cell near it, and may
// find none, in which case no worm appears.
void CWormSpawner::SpawnWormOfType(uint32_t index) {
  CWormTypeSpawnInfo* kind = m_SpawnInfo.GetAt(index);
  if (!kind) return;
  CRandom& random = GetGlobalRandom();
  const float x = random.RandomFloatRange(100.0f, 700.0f);
  const float y = random.RandomFloatRange(0.0f, 500.0f);
  SpawnWorm(FPoint{x, y}, kind->m_StyleSheet);
}

// Takes ownership of the info in either case: it is stored in the new last slot, or deleted when
// the array did not grow.
void CWormSpawner::AddSpawnInfo(CWormTypeSpawnInfo* info) {
  const uint32_t count = m_SpawnInfo.m_Count;
  g_pSpawnInfoArray->SetCount(this, count + 1, -1);
  if (m_SpawnInfo.m_Count != count + 1) {
    delete info;
    return;
  }
  // Growing the array may have put an object in the new slot; it is freed before the slot is
  // overwritten. Deleting null does nothing.
  delete m_SpawnInfo.m_pData[count];
  m_SpawnInfo.m_pData[count] = info;
}

// The array property is given the list's count, capacity and data fields directly, so SetCount
// through it changes m_SpawnInfo in the object passed in.
void CWormSpawner::RegisterProperties(ClassInfo* info) {
  using T = CWormSpawner;
  info->AddProperty(g_pSpawnInfoArray = new ArrayProperty(
                        "Info by Type", PROPERTY_OFFSET(T, m_SpawnInfo.m_Count), sizeof(uint32_t),
                        PROPERTY_OFFSET(T, m_SpawnInfo.m_Capacity), sizeof(uint32_t),
                        PROPERTY_OFFSET(T, m_SpawnInfo.m_pData), sizeof(CWormTypeSpawnInfo**), "m_SpawnInfo",
                        false,
                        new CObjectPointerProperty("Worm Type", 0, sizeof(CObject*), 0,
                                                   CWormTypeSpawnInfo::SGetClassInfo(), kPropertyShown),
                        kPropertyShown, nullptr));
  info->AddProperty(Count("Num to Spawn at Start", PROPERTY_OFFSET(T, m_NumToSpawnAtStart), 0, 0, 0));
  info->AddProperty(Float("Initial Wait before Spawning", "seconds", PROPERTY_OFFSET(T, m_fInitialWait), 3.0f,
                          0.01f, 1000.0f));
  info->AddProperty(
      Float("Min Time Between Spawns", "", PROPERTY_OFFSET(T, m_fMinTimeBetweenSpawns), 5.0f, 0.0f, 360.0f));
  info->AddProperty(
      Float("Max Time Between Spawns", "", PROPERTY_OFFSET(T, m_fMaxTimeBetweenSpawns), 15.0f, 0.0f, 360.0f));
  info->AddProperty(Count("Num Open Pieces Needed to Spawn", PROPERTY_OFFSET(T, m_NumOpenNeeded), 3, 0, 100));
  info->AddProperty(Count("Num Open Pieces to Decrease Spawn Rate",
                          PROPERTY_OFFSET(T, m_NumOpenToDecreaseRate), 6, 0, 100));
  info->AddProperty(Float("Chance To Spawn Again Immediately", "ratio",
                          PROPERTY_OFFSET(T, m_fChanceToSpawnAgain), 0.01f, 0.0f, 1.0f, 0.01f));
}

IMPLEMENT_CLASS(CWormSpawner, 1.0f, &CWormSpawner::RegisterProperties);

// A cell counts when its position point lies in the area, however much of its shape sticks out.
// Without a level, click area or board the count is 0, which still meets a needed count of 0 in
// Update.
uint32_t CountOpenPrimitivesInClickArea() {
  if (!HasWormLevel()) return 0;
  const Polygon2D* area = GetWormClickArea();
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  if (!area || !board) return 0;
  uint32_t n = 0;
  for (uint32_t g = 0; g < board->GetNumGlyphs(); ++g)
    for (uint32_t i = 0; i < board->GetNumOpenPrimitives(g); ++i)
      if (const CTazelPrimitive* cell = board->GetOpenPrimitive(g, i))
        if (area->ContainsPoint(cell->GetPositionRef().x, cell->GetPositionRef().y)) ++n;
  return n;
}

// Stomper

CWormStomper::CWormStomper() { ConstructOwnProperties(); }
CWormStomper::~CWormStomper() {
  m_Target.Set(nullptr);
  DestructOwnProperties();
}

// A worm marked for deletion counts as gone, so a stomper does not go on chasing or score a worm
// that has already died. The cast holds because targets are set as worms.
CTazelWorm* CWormStomper::GetTargetWorm() const {
  auto* worm = static_cast<CTazelWorm*>(m_Target.Get());
  return worm && !worm->IsWormMarkedForDeletion() ? worm : nullptr;
}

// The edges themselves are inside. Launch clamps targets to a wider box, so a target at x = 760 is
// never reached before hovering begins: crossing 725 starts it.
bool CWormStomper::IsOutsideHoverArea() {
  FPoint at;
  GetPosition(at);
  return at.x < 25.0f || at.x > 725.0f || at.y < 50.0f || at.y > 550.0f;
}

// The spin speeds up as the hover timer fills. With 1 rotation a second and 3 added, it goes from
// 360 to 1440 degrees a second. A hover time of 0 adds nothing and avoids the division.
void CWormStomper::Spin(float seconds) {
  const float hover = m_fTimeToHover != 0.0f ? m_fHoverTimer / m_fTimeToHover : 0.0f;
  m_fAngle += (hover * m_fAddedRotationsPerSecond + m_fRotationsPerSecond) * seconds * 360.0f;
  // The twirl sounds once per full turn, at the moment the angle wraps.
  if (m_fAngle >= 360.0f) {
    PlayAudio(m_TwirlingSound);
    m_fAngle -= 360.0f;
  }
}

void CWormStomper::Update(float seconds) {
  CProp::Update(seconds);
  // The area is marked before and after the step, so that both the place the stomper leaves and
  // the one it moves to are redrawn.
  MarkDirtyArea();
  Step(seconds);
  MarkDirtyArea();
}

void CWormStomper::Step(float dt) {
  FPoint at;
  GetPosition(at);
  CTazelWorm* worm = GetTargetWorm();
  // Refreshed while the worm lives; once it is gone, the last value remains for the fall to aim
  // at.
  if (worm) m_LastHeadPoint = worm->GetHeadPoint();
  switch (m_State) {
    case STATE_LAUNCH: {
      PlayAudio(m_StartFlightSound);
      if (!worm) {
        m_State = STATE_FLY_OFF;
        break;
      }
      m_Velocity = m_StartVelocity;
      m_fScaleVelocity = m_fStartScaleVelocity;
      m_fScale = m_fStartAndFinishScale;
      FPoint target = m_LastHeadPoint;
      // The target is pushed away from the point (400, 300) because the stomper is drawn as if
      // above the board. With a multiplier of 0.25, a head at x = 600 gives 650; one at 720 gives
      // 800, which the clamp brings back to 775.
      target.x += (target.x - 400.0f) * m_fPerspectiveMultiplier;
      target.y += (target.y - 300.0f) * m_fPerspectiveMultiplier;
      target.x = std::fmin(std::fmax(target.x, 25.0f), 775.0f);
      target.y = std::fmin(std::fmax(target.y, 25.0f), 575.0f);
      m_TargetPoint = CFloatPair{target.x, target.y};
      float dx = target.x - m_StartPoint.x, dy = target.y - m_StartPoint.y;
      m_fDistanceToTarget = Length(dx, dy);
      // A stomper launched right on its target has no direction; dx and dy then stay 0 and so does
      // its velocity.
      if (m_fDistanceToTarget > 0.0f) {
        dx /= m_fDistanceToTarget;
        dy /= m_fDistanceToTarget;
      }
      // From here on m_StartPoint holds the unit direction of flight, no longer a place, so it
      // cannot be read as the launch position afterwards.
      m_StartPoint = CFloatPair{dx, dy};
      m_Velocity.x *= dx;
      m_Velocity.y *= dy;
      m_State = STATE_FLIGHT;
      break;
    }
    case STATE_FLIGHT: {
      Spin(dt);
      // The flight steers for the point fixed at launch, not for the moving head; the fall makes
      // up the difference.
      const float dx = m_TargetPoint.x - at.x, dy = m_TargetPoint.y - at.y;
      const float distance = Length(dx, dy);
      // A distance larger than in the step before means the target has been passed. The flag stays
      // set through the rest of the flight, even if the stomper drifts closer again.
      if (distance > m_fDistanceToTarget || IsOutsideHoverArea()) m_bHovering = true;
      m_fDistanceToTarget = distance;
      // The pull grows with the distance, like a spring, and the scale is drawn towards 1 in the
      // same way. The pull is scaled by dt, but the velocity itself is distance per step and is
      // added whole below.
      m_Velocity.x += dx * dt * 0.02f;
      m_Velocity.y += dy * dt * 0.02f;
      m_fScaleVelocity += (1.0f - m_fScale) * dt * 0.02f;
      if (m_bHovering) {
        // If the hover time has also run out in this step, the fall state set below replaces this
        // one, and the fall looks for the worm again.
        if (!worm) m_State = STATE_FLY_OFF;
        m_Velocity.x *= m_VelocityDamper.x;
        m_Velocity.y *= m_VelocityDamper.y;
        m_fScaleVelocity *= m_fScaleVelocityDamper;
        if (m_fHoverTimer < m_fTimeToHover) {
          m_fHoverTimer += dt;
        } else {
          // Scale and position are taken one velocity ahead because the lines after this block
          // still move the stomper by that much; the fall thus starts from where it really is.
          m_fFallStartScale = m_fScale + m_fScaleVelocity;
          m_FallStartPoint = CFloatPair{at.x + m_Velocity.x, at.y + m_Velocity.y};
          m_State = STATE_FALL;
        }
      }
      SetPosition(FPoint{at.x + m_Velocity.x, at.y + m_Velocity.y});
      m_fScale += m_fScaleVelocity;
      break;
    }
    case STATE_FALL: {
      if (m_fFallTimer >= m_fTimeToFall) {
        m_State = STATE_STOMP;
        break;
      }
      Spin(dt);
      m_fFallTimer += dt;
      // A worm that went in this step is still aimed at where its head was last seen.
      const FPoint head = m_LastHeadPoint;
      if (!worm) m_State = STATE_FLY_OFF;
      // Each step covers its share of the whole way from the fall's start, not of what is left.
      // With 0.5 seconds to fall and steps of 0.05, each moves a tenth of the way. The head is
      // read anew each step, so a crawling worm bends the path.
      const float share = m_fTimeToFall != 0.0f ? dt / m_fTimeToFall : 1.0f;
      SetPosition(
          FPoint{at.x + (head.x - m_FallStartPoint.x) * share, at.y + (head.y - m_FallStartPoint.y) * share});
      m_fScale += (m_fStartAndFinishScale - m_fFallStartScale) * share;
      break;
    }
    case STATE_STOMP: {
      if (worm) {
        PlayAudio(m_StompSound);
        worm->KillWithScore();
        // Dropping the target makes the kill, its sound and the squish effect happen once; later
        // steps in this state just fade the stomper out.
        m_Target.Set(nullptr);
        if (m_SquishSequence != 0) SpawnFrameSequenceProp(this, DString("effects"), m_SquishSequence);
      }
      if (m_fPauseTimer >= m_fTimeToPause) {
        MarkForDeletion();
        break;
      }
      m_fPauseTimer += dt;
      // The share left is held at 0 once the pause is over, so the alpha cannot go negative in the
      // cast. After 0.25 of a 1 second pause it is 0.75, which gives an alpha of 191. A pause of 0
      // is caught above, before the division.
      const float left = m_fPauseTimer >= m_fTimeToPause ? 0.0f : 1.0f - m_fPauseTimer / m_fTimeToPause;
      m_Colour = CColor::CColorRGBA(255, 255, 255, static_cast<uint8_t>(std::lround(left * 255.0f)));
      break;
    }
    default: {
      Spin(dt);
      // A stomper at rest would never leave the screen: it takes off upwards.
      if (m_Velocity.x == 0.0f && m_Velocity.y == 0.0f) m_Velocity.y = -1.0f;
      // The speed doubles each step until it reaches the limit, so it may end above it: with a
      // limit of 20, a speed of 12 becomes 24 and then stays.
      if (Length(m_Velocity.x, m_Velocity.y) < m_fMaxSpeedToFlyOff) {
        m_Velocity.x *= 2.0f;
        m_Velocity.y *= 2.0f;
      }
      const FPoint next{at.x + m_Velocity.x, at.y + m_Velocity.y};
      SetPosition(next);
      // The margin of 50 lets the stomper leave the 800 by 600 screen before it is removed.
      if (next.x < -50.0f || next.x > 850.0f || next.y < -50.0f || next.y > 650.0f) MarkForDeletion();
      break;
    }
  }
}

// The angle, scale and colour are those left by the last step, so the fade after a stomp shows
// here through the colour's alpha.
void CWormStomper::Draw() {
  if (m_StomperSequence == 0) return;
  FPoint at;
  GetPosition(at);
  BlitSequenceFrameAndRecord(m_StomperSequence, 0, at.x, at.y, m_fAngle, m_fScale, m_Colour, 0, 0, 0);
}

void CWormStomper::RegisterProperties(ClassInfo* info) {
  using T = CWormStomper;
  VirtualArray* sequences = &GetSequenceList();
  VirtualArray* sounds = &GetAudioList();
  info->AddProperty(
      Reference("Sequences/Stomper Sequence", PROPERTY_OFFSET(T, m_StomperSequence), sequences));
  info->AddProperty(
      Reference("Sequences/Squish Effect Sequence", PROPERTY_OFFSET(T, m_SquishSequence), sequences));
  info->AddProperty(Reference("Sounds/Start Flight Sound", PROPERTY_OFFSET(T, m_StartFlightSound), sounds));
  info->AddProperty(Reference("Sounds/Twirling Sound", PROPERTY_OFFSET(T, m_TwirlingSound), sounds));
  info->AddProperty(Reference("Sounds/Stomp Sound", PROPERTY_OFFSET(T, m_StompSound), sounds));
  info->AddProperty(
      Float("Start And Finish Scale", "", PROPERTY_OFFSET(T, m_fStartAndFinishScale), 0.5f, 0.0f, 0.0f));
  info->AddProperty(
      Float("Perspective Multiplier", "", PROPERTY_OFFSET(T, m_fPerspectiveMultiplier), 0.25f, 0.0f, 0.0f));
  info->AddProperty(
      Float("Distance To Start Hover", "", PROPERTY_OFFSET(T, m_fDistanceToStartHover), 15.0f, 0.0f, 0.0f));
  info->AddProperty(
      Float("Time To Hover And Speed Up", "Seconds", PROPERTY_OFFSET(T, m_fTimeToHover), 1.5f, 0.0f, 0.0f));
  info->AddProperty(Pair("X and Y Starting Velocity", PROPERTY_OFFSET(T, m_StartVelocity), 50.0f, 45.0f));
  info->AddProperty(
      Float("Z Starting Velocity", "", PROPERTY_OFFSET(T, m_fStartScaleVelocity), 0.01f, 0.0f, 0.0f));
  info->AddProperty(Pair("X and Y Velocity Damper", PROPERTY_OFFSET(T, m_VelocityDamper), 0.975f, 0.975f));
  // A value above 1 makes the scale change faster while hovering, by a hundredth each step with
  // 1.01, whereas the x and y dampers of 0.975 slow the movement down.
  info->AddProperty(
      Float("Z Velocity Damper", "", PROPERTY_OFFSET(T, m_fScaleVelocityDamper), 1.01f, 0.0f, 0.0f));
  info->AddProperty(Float("Time To Fall", "", PROPERTY_OFFSET(T, m_fTimeToFall), 0.5f, 0.0f, 0.0f));
  info->AddProperty(
      Float("Time To Pause On Board", "", PROPERTY_OFFSET(T, m_fTimeToPause), 1.0f, 0.0f, 0.0f));
  info->AddProperty(
      Float("Rotations Per Second", "", PROPERTY_OFFSET(T, m_fRotationsPerSecond), 1.0f, 0.0f, 0.0f));
  info->AddProperty(Float("Added Rotations Per Second At Full Speed Up", "",
                          PROPERTY_OFFSET(T, m_fAddedRotationsPerSecond), 3.0f, 0.0f, 0.0f));
  info->AddProperty(
      Float("Max Speed To Fly Off Screen", "", PROPERTY_OFFSET(T, m_fMaxSpeedToFlyOff), 20.0f, 0.0f, 0.0f));
}

IMPLEMENT_CLASS(CWormStomper, 1.0f, &CWormStomper::RegisterProperties);

// Statement

CStatementStompWorms::CStatementStompWorms() { ConstructOwnProperties(); }
CStatementStompWorms::~CStatementStompWorms() { DestructOwnProperties(); }

void CStatementStompWorms::Execute(ScriptExecutionContext& context) {
  // The statement is finished before any stomper is launched, so the script does not wait for the
  // worms to be squashed, and the early returns below cannot hold it up.
  Finish(context);
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  if (!m_pStomperToClone || !HasWormLevel() || !board) return;
  // Without a prop running the script, the stompers start from the origin and no splinter effect
  // is shown.
  FPoint from{0.0f, 0.0f};
  if (context.m_pProp) context.m_pProp->GetPosition(from);
  if (board->GetNumWorms() > 0 && m_SplinterEffectSequence != 0 && context.m_pProp)
    SpawnFrameSequenceProp(context.m_pProp, DString("effects"), m_SplinterEffectSequence);
  CPlayfieldLayout* layout = GetCurrentPlayfieldLayout();
  // The test comes before the decrement, so an unsigned index starts at the last worm, ends after
  // worm 0 and does nothing when there are none.
  for (uint32_t i = board->GetNumWorms(); i-- > 0;) {
    auto* worm = dynamic_cast<CTazelWorm*>(board->GetWorm(i));
    if (!worm || worm->IsWormMarkedForDeletion() || !layout) continue;
    // Each worm gets its own clone; the configured stomper is a template and is never placed on
    // the playfield itself.
    auto* stomper = static_cast<CWormStomper*>(m_pStomperToClone->Clone());
    if (!stomper) continue;
    // The launch measures its direction from the start point while the flight moves from the
    // position, so both must be set to the same place.
    stomper->SetStartPoint(from);
    stomper->SetPosition(from);
    stomper->SetTargetWorm(worm);
    // Further "hud" layers get copies, which have no worm: they fly off.
    layout->AddPropToLayersNamed(stomper, DString("hud"));
  }
}

void CStatementStompWorms::RegisterProperties(ClassInfo* info) {
  using T = CStatementStompWorms;
  info->SetCategory("Tazel");
  info->AddProperty(new CObjectPointerProperty("Stomper To Clone", PROPERTY_OFFSET(T, m_pStomperToClone),
                                               sizeof(CObject*), 0, CWormStomper::SGetClassInfo(),
                                               kPropertyShown));
  info->AddProperty(Reference("Splinter Effect Sequence", PROPERTY_OFFSET(T, m_SplinterEffectSequence),
                              &GetSequenceList()));
}

IMPLEMENT_CLASS(CStatementStompWorms, 1.0f, &CStatementStompWorms::RegisterProperties);
