/*
 * Picks one spawner, lets it count down and, when its time is up, clones a template power-up onto
 * an open cell of the first glyph that has one. From then on the clone runs itself through Update:
 * it waits on its cell, then either flies to the belt once a shape covers that cell or expires.
 * The board is the shared state, since the spawner reads belt items, glyph states and earlier
 * power-ups from it and adds the new one to it. The belt item is inserted at the moment of
 * covering and held at scale 0 during the flight, so its place is taken before it can be seen.
 */
#include "game/elements/PowerUps.h"

#include <algorithm>
#include <cmath>

#include "blit/Color.h"
#include "core/Random.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "game/BoardPrimitive.h"
#include "game/BoardServices.h"
#include "game/BoardState.h"
#include "game/Conveyor.h"
#include "game/GameServices.h"
#include "game/LevelProp.h"
#include "game/LevelStyleSheet.h"
#include "game/TazelData.h"
#include "game/elements/FloatingScore.h"
#include "game/elements/GamePlayMode.h"
#include "game/elements/MouseParty.h"
#include "game/manager/GameManager.h"
#include "object/FloatProperty.h"
#include "object/IntProperty.h"
#include "object/ObjectPointerProperty.h"
#include "object/ResourceReferenceProperty.h"
#include "object/StaticInit.h"
#include "platform/sound/AudioObjects.h"
#include "playfield/ParticleSystem.h"
#include "playfield/PlayfieldLayout.h"
#include "script/PropPluginKinds.h"

namespace {

// Null when no conveyor is visible, which both callers test for before using the result.
CPropTazelShapeConveyor* VisibleConveyor() {
  return static_cast<CPropTazelShapeConveyor*>(
      GetPlayfieldStack().FindVisiblePropOfClass(CPropTazelShapeConveyor::SGetClassInfo()));
}

// Counts from the board's item list rather than the conveyor prop, so it does not depend on a
// conveyor being visible.
uint32_t CountPowerUpsOnBelt() {
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  uint32_t count = 0;
  for (uint32_t i = 0; i < board->GetNumConveyorItems(); ++i)
    if (board->GetConveyorItem(i)->GetPowerUp()) ++count;
  return count;
}

// A glyph in a transition, its reveal words or its scrolling.
bool IsAnyGlyphBusy() {
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  for (uint32_t g = 0; g < board->GetNumGlyphs(); ++g) {
    const CGlyphStatus* status = board->GetGlyphStatus(g);
    // The range test takes in each status whose value lies between the two names, so the order of
    // the GLYPH_ enumerators matters: a new one placed between them also holds back spawning.
    if (status && status->m_Status >= GLYPH_TRANSITION && status->m_Status <= GLYPH_FORCE_SCROLL) return true;
  }
  return false;
}

// The default passed to this helper or to Plain repeats the member's initialiser in the header;
// change both together.
CFloatProperty* Seconds(const char* name, uint32_t offset, float value) {
  return new CFloatProperty(name, "seconds", offset, sizeof(float), 0, kPropertyShown, value, nullptr, 0.0f,
                            0.0f, 0.0f);
}

CFloatProperty* Plain(const char* name, uint32_t offset, float value) {
  return new CFloatProperty(name, offset, sizeof(float), 0, kPropertyShown, value, nullptr, 0.0f, 0.0f, 0.0f);
}

CResourceReferenceProperty* SequenceReference(const char* name, uint32_t offset) {
  return new CResourceReferenceProperty(name, offset, sizeof(int32_t), 0, &GetSequenceList(), kPropertyShown,
                                        nullptr);
}

void InstallPowerUps() { SetGameList("PowerUpStyleSheet", &GetPowerUpStyleSheetList()); }

const CStaticInitCall s_InstallPowerUps(&InstallPowerUps);

}  // namespace

void UpdatePowerUpSpawner(CPropTazelLevelStyleSheet* level, float seconds) {
  CObject* spawner = level ? level->m_pPowerUpSpawner : nullptr;
  // Without play modes the defaults have no spawner: the player is not even asked.
  if (!spawner && GetPlayModeList().GetCount() > 0)
    spawner = GetCurrentGamePlayMode()->m_pDefaultPowerUpSpawner;
  // The cast gives null both for a missing spawner and for an object of another class, and in
  // either case nothing runs.
  if (auto* own = dynamic_cast<CPowerUpPowerUpSpawner*>(spawner)) own->Update(seconds);
}

// Style sheets

CPropTazelPowerUpStyleSheet::CPropTazelPowerUpStyleSheet() { ConstructOwnProperties(); }
CPropTazelPowerUpStyleSheet::~CPropTazelPowerUpStyleSheet() { DestructOwnProperties(); }

void CPropTazelPowerUpStyleSheet::RegisterProperties(ClassInfo* info) {
  using T = CPropTazelPowerUpStyleSheet;
  info->SetCategory("Tazel");
  info->AddProperty(SequenceReference("Conveyor Icon Sequence", PROPERTY_OFFSET(T, m_ConveyorIconSequence)));
  info->AddProperty(new CObjectPointerProperty("On Selection Statement",
                                               PROPERTY_OFFSET(T, m_pOnSelectionStatement), sizeof(CObject*),
                                               0, CStatement::SGetClassInfo(), kPropertyShown));
  info->AddProperty(new CObjectPointerProperty("Tool Tip", PROPERTY_OFFSET(T, m_pToolTip), sizeof(CObject*),
                                               0, CPropPluginToolTip::SGetClassInfo(), kPropertyShown));
}

IMPLEMENT_CLASS(CPropTazelPowerUpStyleSheet, 1.0f, &CPropTazelPowerUpStyleSheet::RegisterProperties);

// The local static is built by the first call, so even a caller running during static
// initialisation gets a finished list.
CPowerUpStyleSheetList& GetPowerUpStyleSheetList() {
  static CPowerUpStyleSheetList s_List("PowerUpStyleSheet");
  return s_List;
}

CPropTazelPowerUpStyleSheet* GetPowerUpStyleSheet(int32_t kind) {
  CPowerUpStyleSheetList& list = GetPowerUpStyleSheetList();
  return kind >= 0 && kind < list.GetCount() ? list.GetAt(kind) : nullptr;
}

// A null power-up and a kind outside the list both give null, so one test by the caller covers
// both.
CPropTazelPowerUpStyleSheet* GetStyleSheet(CPropTazelPowerUp* powerUp) {
  return powerUp ? GetPowerUpStyleSheet(powerUp->m_Kind) : nullptr;
}

// Spawner

CPowerUpPowerUpSpawner::CPowerUpPowerUpSpawner() { ConstructOwnProperties(); }
CPowerUpPowerUpSpawner::~CPowerUpPowerUpSpawner() { DestructOwnProperties(); }

// Counts down, waits until no glyph is busy, spawns and draws the next interval. The countdown is
// rearmed even when SpawnOnBoard places nothing, so a full board or a missing template costs a
// whole interval rather than being retried on the next call.
void CPowerUpPowerUpSpawner::Update(float seconds) {
  CPropTazelShapeConveyor* conveyor = VisibleConveyor();
  // A belt filled to the limit freezes the countdown where it is instead of resetting it. With the
  // default 0.45, a belt reporting 0.5 holds it, and it resumes from the same value once the belt
  // has emptied below the limit. Without a visible conveyor the time simply runs.
  if (!conveyor || conveyor->GetPowerUpFullness() < m_fShareOfBeltToStopSpawner) m_fCountdown -= seconds;
  // A busy glyph delays only the spawn, not the countdown, so a spawn that has fallen due happens
  // on the first update after the glyphs settle.
  if (IsAnyGlyphBusy() || m_fCountdown > 0.0f) return;
  SpawnOnBoard();
  float next = GetGlobalRandom().RandomFloatRange(m_fMinTimeBetweenSpawns, m_fMaxTimeBetweenSpawns);
  // With the defaults, a draw of 6 seconds becomes 26 as soon as one power-up is on the belt.
  if (CountPowerUpsOnBelt() >= m_PowerUpsOnConveyorToSlowSpawn) next += m_fTimeToSlowSpawnsIfTooMany;
  // A broken interval would stop the spawner for good or spawn every frame.
  m_fCountdown = std::isfinite(next) ? next : m_fMaxTimeBetweenSpawns;
}

// Chooses a cell, then clones the template onto it. The checks that can fail come before
// AddBoardPowerUp, so the board never receives a half-prepared power-up.
void CPowerUpPowerUpSpawner::SpawnOnBoard() {
  if (!GetGameManager().GetLevelProp()) return;
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  uint32_t glyph = 0;
  while (glyph < board->GetNumGlyphs() && board->GetNumOpenPrimitives(glyph) == 0) ++glyph;
  // The search ran past the last glyph, so no glyph has an open cell.
  if (glyph >= board->GetNumGlyphs()) return;
  const uint32_t open = board->GetNumOpenPrimitives(glyph);
  CRandom& random = GetGlobalRandom();
  uint32_t k = random.Random(open);
  for (uint32_t i = 0; i < board->GetNumBoardPowerUps(); ++i) {
    auto* other = dynamic_cast<CPropTazelPowerupPowerup*>(board->GetBoardPowerUp(i));
    // Only one new draw is made, and it may land on a taken index again. With 5 open cells and
    // index 2 taken, a first draw of 2 is replaced by whatever comes next, even another 2.
    if (other && other->m_OpenPrimitiveIndex == k) {
      k = random.Random(open);  // taken as it comes
      break;
    }
  }
  auto* template_ = dynamic_cast<CPropTazelPowerupPowerup*>(GetPowerupPowerupToClone());
  CTazelPrimitive* primitive = board->GetOpenPrimitive(glyph, k);
  if (!template_ || !primitive) return;
  auto* powerUp = dynamic_cast<CPropTazelPowerupPowerup*>(template_->Clone());
  if (!powerUp) return;
  powerUp->SetPosition(primitive->GetPositionRef());
  powerUp->SetPrimitive(primitive, glyph);
  // Later spawns compare their draw with this index, so it has to be stored for the check above to
  // work.
  powerUp->m_OpenPrimitiveIndex = k;
  board->AddBoardPowerUp(powerUp);
}

void CPowerUpPowerUpSpawner::RegisterProperties(ClassInfo* info) {
  using T = CPowerUpPowerUpSpawner;
  info->SetCategory("Tazel");
  info->AddProperty(Seconds("Min Time Between Spawns", PROPERTY_OFFSET(T, m_fMinTimeBetweenSpawns), 2.0f));
  info->AddProperty(Seconds("Max Time Between Spawns", PROPERTY_OFFSET(T, m_fMaxTimeBetweenSpawns), 10.0f));
  info->AddProperty(new CUIntProperty("Number of Power Ups On Conveyor To Slow Spawn",
                                      PROPERTY_OFFSET(T, m_PowerUpsOnConveyorToSlowSpawn), sizeof(uint32_t),
                                      0, kPropertyShown, 1, nullptr, 0, 0));
  info->AddProperty(
      Plain("Time To Slow Spawns If Too Many", PROPERTY_OFFSET(T, m_fTimeToSlowSpawnsIfTooMany), 20.0f));
  info->AddProperty(new CFloatProperty("Percent Zero To One To Stop Spawner",
                                       PROPERTY_OFFSET(T, m_fShareOfBeltToStopSpawner), sizeof(float), 0,
                                       kPropertyShown, 0.45f, nullptr, 0.0f, 1.0f, 0.05f));
}

IMPLEMENT_CLASS(CPowerUpPowerUpSpawner, 1.0f, &CPowerUpPowerUpSpawner::RegisterProperties);

// Board power-up

CPropTazelPowerupPowerup::CPropTazelPowerupPowerup() { ConstructOwnProperties(); }
CPropTazelPowerupPowerup::~CPropTazelPowerupPowerup() { DestructOwnProperties(); }

void CPropTazelPowerupPowerup::SetPrimitive(CTazelPrimitive* primitive, uint32_t glyph) {
  m_Primitive.Set(primitive);
  m_Glyph = glyph;
}

// The downcast relies on SetPrimitive being the one place that fills the pointer. The result can
// be null, and UpdateOnBoard tests for it.
CTazelPrimitive* CPropTazelPowerupPowerup::GetPrimitive() const {
  return static_cast<CTazelPrimitive*>(m_Primitive.Get());
}

CPropTazelPowerUp* CPropTazelPowerupPowerup::GetTarget() const {
  return static_cast<CPropTazelPowerUp*>(m_Target.Get());
}

// Runs the waiting phase: it advances the animation, then checks for a covering shape, and only
// then for old age. Because the covered case returns first, a shape placed in the very update in
// which the time runs out still wins the power-up.
void CPropTazelPowerupPowerup::UpdateOnBoard(float seconds) {
  m_fAge += seconds;
  MarkDirtyArea();
  if (m_OnBoardSequence > 0) {
    CSequence* sequence = GetSequenceList().GetAt(m_OnBoardSequence);
    const float count = sequence ? static_cast<float>(sequence->GetFrameCount()) : 0.0f;
    if (count > 0.0f) {
      m_fFramePosition += sequence->GetFramesPerSecond() * seconds;
      // Draw converts this position to an integer, which is undefined for NaN or infinity, so a
      // bad frame rate restarts the animation instead.
      if (!std::isfinite(m_fFramePosition)) m_fFramePosition = 0.0f;
      // Wraps by remainder and keeps the fraction, so a long update does not upset the timing:
      // with 8 frames, 8.5 becomes 0.5, while 7.9 stays as it is.
      if (std::floor(m_fFramePosition) >= count) m_fFramePosition = std::fmod(m_fFramePosition, count);
    }
  }
  CTazelPrimitive* primitive = GetPrimitive();
  if (primitive && primitive->FindTopPlacedShape(m_Glyph) && !IsMarkedForDeletion()) {
    CPropTazelShapeConveyor* conveyor = VisibleConveyor();
    CPropTazelPowerUp* target = conveyor ? conveyor->InsertPowerUpAtFirstGap() : nullptr;
    // Without an item on the belt there is nothing to fly to, so the power-up ends here with no
    // sound, particles or score.
    if (!target) {
      m_State = STATE_GONE;
      return;
    }
    m_Target.Set(target);
    // The flight and the floating score both start from the cell's position at this moment.
    m_Start = primitive->GetPositionRef();
    // Hides the belt item at once, as the first flight update comes only with the next call of
    // Update.
    target->m_fScale = 0.0f;
    m_State = STATE_FLYING;
    if (const int32_t audio = GetSquishPowerupPowerupAudio())
      GetAudioList().PlayAudio(audio, CAudioPlayParams{1.0f, 1.0f});
    if (m_FlyingParticles) StartPropParticles(this, m_FlyingParticles);
    SpawnFloatingScore(static_cast<int32_t>(GetPowerupPowerupPoints()), &m_Start);
    MarkDirtyArea();
    return;
  }
  if (m_fAge > m_fMaxSecondsAlive) m_State = STATE_GONE;
  // The last two seconds pulse between 0 and 1, about once every 0.63 seconds. Before that,
  // brightness climbs by 2 per second, so a new power-up is fully visible after half a second.
  if (m_fAge > m_fMaxSecondsAlive - 2.0f)
    m_fBrightness = 0.5f + 0.5f * std::sin(10.0f * (m_fAge - m_fMaxSecondsAlive - 2.0f));
  else
    m_fBrightness = std::clamp(m_fBrightness + 2.0f * seconds, 0.0f, 1.0f);
  // std::clamp lets NaN through, and lround in Draw has no defined result for it.
  if (!std::isfinite(m_fBrightness)) m_fBrightness = 0.0f;
  MarkDirtyArea();
}

void CPropTazelPowerupPowerup::Update(float seconds) {
  CProp::Update(seconds);
  switch (m_State) {
    case STATE_ON_BOARD:
      UpdateOnBoard(seconds);
      break;
    case STATE_FLYING: {
      CPropTazelPowerUp* target = GetTarget();
      // The belt item can vanish during the flight, which leaves the watched pointer null; the
      // power-up then gives up.
      if (!target) {
        m_State = STATE_GONE;
        break;
      }
      // Written again on each flight update, so that the item stays hidden even if something else
      // changes its scale meanwhile.
      target->m_fScale = 0.0f;
      if (m_fFlightTimer < m_fTimeToFlyToTarget) {
        m_fFlightTimer += seconds;
        // The division is reached only while the timer is below the flight time, so a flight time
        // of 0 never divides.
        const float t = std::clamp(m_fFlightTimer / m_fTimeToFlyToTarget, 0.0f, 1.0f);
        FPoint to;
        // The target's position is read afresh each time because the item may move. At t = 0.4, a
        // start x of 100 and a target x of 300 give 180.
        target->GetPosition(to);
        SetPosition(FPoint{m_Start.x * (1.0f - t) + to.x * t, m_Start.y * (1.0f - t) + to.y * t});
      }
      // A flight time of 0 or less arrives at once.
      if (!(m_fFlightTimer < m_fTimeToFlyToTarget)) {
        // The negated comparison also holds for a NaN flight time, which would otherwise leave the
        // power-up in flight for good.
        m_State = STATE_ARRIVED;
        m_fFadeTimer = 0.0f;
      }
      break;
    }
    case STATE_ARRIVED:
      MarkForDeletion();
      if (m_fFadeTimer < m_fTimeToFade)
        m_fFadeTimer += seconds;
      else
        m_State = STATE_GONE;
      break;
    case STATE_GONE:
      // The transitions to this state only set it, so the deletion mark follows on the next
      // Update.
      MarkForDeletion();
      break;
    default:
      break;
  }
}

// The sprite shows only while waiting on the board; in the other states just the particles are
// drawn.
void CPropTazelPowerupPowerup::Draw() {
  if (m_State == STATE_ON_BOARD && m_OnBoardSequence > 0) {
    FPoint at;
    GetPosition(at);
    // Rounds to the nearest step, so a brightness of 0.5 gives 127.5 and then 128.
    const auto alpha = static_cast<uint8_t>(std::lround(std::clamp(m_fBrightness, 0.0f, 1.0f) * 255.0f));
    const CColor colour = CColor::CColorRGBA(255, 255, 255, alpha);
    BlitSequenceFrameAndRecord(m_OnBoardSequence, static_cast<int32_t>(m_fFramePosition), at.x, at.y, 0.0f,
                               m_fSequenceScale, colour, 0, 0, 0);
  }
  DrawPropParticles(this);
}

void CPropTazelPowerupPowerup::DrawToolTip() {
  if (MouseParty::GetShapeOnMouse(-1) == nullptr) {
    CProp::DrawToolTip();
  } else if (CPropPluginToolTip* tip = CPropPluginToolTip::FindForProp(this)) {
    // While a shape is on the mouse the tip is not drawn, and its timer is put back to 0 on each
    // call so that no earlier hover time is kept.
    tip->m_fHoverTimer = 0.0f;
  }
}

bool CPropTazelPowerupPowerup::HitTestPoint(const CIntPair& point) {
  FPoint at;
  GetPosition(at);
  const float dx = static_cast<float>(point.x) - at.x;
  const float dy = static_cast<float>(point.y) - at.y;
  // A circle of radius 16 around the position, edge excluded, whatever the sequence scale: an
  // offset of (10, 12) gives 244 and hits, while (16, 0) gives 256 and misses.
  return dx * dx + dy * dy < 256.0f;
}

void CPropTazelPowerupPowerup::RegisterProperties(ClassInfo* info) {
  using T = CPropTazelPowerupPowerup;
  info->SetCategory("Tazel");
  info->AddProperty(Plain("Max Number Of Seconds Alive", PROPERTY_OFFSET(T, m_fMaxSecondsAlive), 4.0f));
  info->AddProperty(new CUIntProperty("Open Primitive Index", PROPERTY_OFFSET(T, m_OpenPrimitiveIndex),
                                      sizeof(uint32_t), 0, kPropertyShown, 0, nullptr, 0, 0));
  info->AddProperty(SequenceReference("On Board Sequence", PROPERTY_OFFSET(T, m_OnBoardSequence)));
  info->AddProperty(Plain("Sequence Scale", PROPERTY_OFFSET(T, m_fSequenceScale), 1.0f));
  info->AddProperty(new CResourceReferenceProperty("Flying To Conveyor Particle System",
                                                   PROPERTY_OFFSET(T, m_FlyingParticles), sizeof(int32_t), 0,
                                                   &GetParticleSystemList(), kPropertyShown, nullptr));
  info->AddProperty(Plain("Time To Fly To Target", PROPERTY_OFFSET(T, m_fTimeToFlyToTarget), 0.75f));
  info->AddProperty(Plain("Time To Fade", PROPERTY_OFFSET(T, m_fTimeToFade), 0.2f));
}

IMPLEMENT_CLASS(CPropTazelPowerupPowerup, 1.0f, &CPropTazelPowerupPowerup::RegisterProperties);
