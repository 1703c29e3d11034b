/*
 * Steps a timed hint strength through ramp up, full and decay, and turns it into three hint limits
 * blended between the play mode's default and power-up values. GiveHint starts or refreshes a run,
 * Update advances it and writes the limits, and drawing works the strength back out of the blended
 * distance, so it shows what the last Update left. State and clocks are reached through pointers
 * into the level in progress, while the pulse ratio passes through the board: Update writes it and
 * GetEyeFrame reads it. The statement at the end finds an eye and gives it the mode's three
 * durations.
 */
#include "game/elements/ShapeHintEye.h"

#include <algorithm>
#include <cmath>

#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "game/BoardServices.h"
#include "game/BoardState.h"
#include "game/LevelProp.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "game/elements/GamePlayMode.h"
#include "game/manager/GameManager.h"
#include "object/FloatProperty.h"
#include "object/ObjectPointerProperty.h"
#include "object/ResourceReferenceProperty.h"
#include "player/LevelInProgress.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"

namespace {

constexpr float kTwoPi = 6.28318530718f;
// A clock of more ticks than this would only hang the draw.
constexpr uint32_t kMostTicks = 1000;

CPropTazelLevel* LevelProp() { return GetGameManager().GetLevelProp(); }

// Needed ahead of std::clamp, which hands a NaN straight back because both of its comparisons
// fail.
float Finite(float value) { return std::isfinite(value) ? value : 0.0f; }

}  // namespace

// Pointers into the level in progress, not copies: a write through them changes the level itself.
// Each user gathers them afresh with Times() and keeps them only for the call.
struct CPropTazelShapeHintEye::STimes {
  int32_t* m_pState;
  float* m_pRemaining;
  float* m_pRampUp;
  float* m_pFull;
  float* m_pDecay;
};

CPropTazelShapeHintEye::STimes CPropTazelShapeHintEye::Times() {
  CLevelInProgress* level = CLevelInProgress::GetInstance();
  return {&level->m_ShapeHintEyeState, &level->m_fTimeRemaining, &level->m_fRampUpTime,
          &level->m_fFullHintTime, &level->m_fDecayTime};
}

CPropTazelShapeHintEye::CPropTazelShapeHintEye() { ConstructOwnProperties(); }
CPropTazelShapeHintEye::~CPropTazelShapeHintEye() { DestructOwnProperties(); }

int32_t CPropTazelShapeHintEye::GetState() { return *Times().m_pState; }
float CPropTazelShapeHintEye::GetTimeRemaining() { return *Times().m_pRemaining; }

void CPropTazelShapeHintEye::GiveHint(float rampUp, float full, float decay) {
  STimes t = Times();
  switch (*t.m_pState) {
    // Already at full strength: only the remaining time starts again. The stored durations stay,
    // so the decay that follows still uses the earlier decay time.
    case STATE_FULL:
      *t.m_pRemaining = Finite(full);
      break;
    case STATE_DECAY:
      *t.m_pRemaining = *t.m_pDecay > 0.0f ? Finite(*t.m_pRemaining / *t.m_pDecay * rampUp) : 0.0f;
      *t.m_pState = STATE_RAMP_UP;
      break;
    // Also taken during a ramp up, which then starts over: remaining equals the whole ramp, so the
    // strength begins at 0 again.
    default:
      *t.m_pRemaining = *t.m_pRampUp = Finite(rampUp);
      *t.m_pFull = Finite(full);
      *t.m_pDecay = Finite(decay);
      *t.m_pState = STATE_RAMP_UP;
      break;
  }
}

// The phase goes back to 0 only when pulsing turns on, so repeated calls with true don't make the
// pulse jump.
void CPropTazelShapeHintEye::SetPulsing(bool on) {
  if (on && !m_bPulsing) m_fPulsePhase = 0.0f;
  m_bPulsing = on;
}

// Runs an optional script with this eye as its prop. Begin must come before Execute, so that the
// statement starts fresh each time.
void CPropTazelShapeHintEye::RunEvent(CStatement* statement) {
  if (!statement) return;
  ScriptExecutionContext context;
  context.m_pProp = this;
  statement->Begin();
  statement->Execute(context);
}

bool CPropTazelShapeHintEye::IsBoardBusy() {
  CPropTazelLevel* level = LevelProp();
  return level && level->IsBoardBusy();
}

// Asks the style sheet only when there is a level prop; without either, the forced level is 0 and
// leaves the strength alone.
float CPropTazelShapeHintEye::GetForcedHintLevel() {
  if (!LevelProp()) return 0.0f;
  CPropTazelLevelStyleSheet* sheet = GetCurrentLevelStyleSheet();
  return sheet ? sheet->m_fForcedShapeHintLevel : 0.0f;
}

void CPropTazelShapeHintEye::Update(float seconds) {
  CProp::Update(seconds);
  // While the board is busy the clocks, the pulse and the published limits all stand still; only
  // the base class update has run.
  if (IsBoardBusy()) return;
  if (!std::isfinite(seconds)) seconds = 0.0f;
  bool changed = false;
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  if (m_bPulsing) {
    m_fPulsePhase += seconds;
    // The ratio swings between 0.3 and 1.0. A cosine of phase 0 is 1, so a pulse starts from the
    // open eye, and the absolute value repeats it about every 0.42 seconds.
    board->m_fShapeHintPulseRatio = std::fabs(std::cos(7.5f * m_fPulsePhase)) * 0.7f + 0.3f;
    changed = true;
  } else {
    board->m_fShapeHintPulseRatio = 1.0f;
  }
  STimes t = Times();
  float s = 0.0f;
  switch (*t.m_pState) {
    // The strength is taken before the clock steps. With a ramp of 2 seconds and 0.5 remaining it
    // is (2 - 0.5) / 2 = 0.75.
    case STATE_RAMP_UP:
      // A ramp of no time is full at once.
      s = *t.m_pRampUp > 0.0f ? (*t.m_pRampUp - *t.m_pRemaining) / *t.m_pRampUp : 1.0f;
      *t.m_pRemaining -= seconds;
      // Time overrun isn't carried into the next phase: the full period starts with its whole
      // length.
      if (*t.m_pRemaining <= 0.0f) {
        *t.m_pRemaining = *t.m_pFull;
        *t.m_pState = STATE_FULL;
      }
      break;
    case STATE_FULL:
      *t.m_pRemaining -= seconds;
      if (*t.m_pRemaining <= 0.0f) {
        *t.m_pRemaining = *t.m_pDecay;
        *t.m_pState = STATE_DECAY;
        // Runs after the state and clock are set, so a hint given by the script acts on the decay
        // phase and isn't overwritten here.
        RunEvent(m_pBeginDecayStatement);
      }
      s = 1.0f;
      break;
    case STATE_DECAY:
      // Strength falls in step with the clock: 1 second remaining of 4 gives 0.25. A decay of no
      // time is over at once, without a division by zero.
      s = *t.m_pDecay > 0.0f ? *t.m_pRemaining / *t.m_pDecay : 0.0f;
      *t.m_pRemaining -= seconds;
      if (*t.m_pRemaining <= 0.0f) {
        *t.m_pRemaining = 0.0f;
        *t.m_pState = STATE_NO_POWER_UP;
        // The state is already back to no power-up, so a script that gives a new hint starts a
        // full new ramp.
        RunEvent(m_pEndOfPowerUpStatement);
      }
      break;
    default:
      break;
  }
  if (*t.m_pState != STATE_NO_POWER_UP) changed = true;
  s = std::clamp(Finite(s), 0.0f, 1.0f);
  const float h = std::clamp(Finite(GetForcedHintLevel()), 0.0f, 1.0f);
  // Raises the floor without passing 1: a forced level of 0.4 turns strength 0 into 0.4, 0.5 into
  // 0.7, and leaves 1 as it is.
  if (h > 0.0f) s = (1.0f - h) * s + h;
  CTazelGamePlayMode* mode = GetCurrentGamePlayMode();
  // With a default of 45, a power-up value of 105 and strength 0.5, the distance is 45 + 0.5 * 60
  // = 75. The other two limits blend the same way.
  m_fMaxDistance =
      mode->m_fMaxDistanceDefault + s * (mode->m_fMaxDistanceWithPowerUp - mode->m_fMaxDistanceDefault);
  m_fDistancePerAngle =
      mode->m_fDistancePerAngleDifferenceDefault +
      s * (mode->m_fDistancePerAngleDifferenceWithPowerUp - mode->m_fDistancePerAngleDifferenceDefault);
  m_fMaxTrashDistance = mode->m_fMaxTrashHintDistanceDefault +
                        s * (mode->m_fMaxTrashHintDistanceWithPowerUp - mode->m_fMaxTrashHintDistanceDefault);
  if (changed) MarkDirtyArea();
}

// Reverses the blend of the maximum distance: 75 between 45 and 105 gives 0.5 again. The result
// therefore includes the forced level, not just the power-up.
float CPropTazelShapeHintEye::ShownStrength() {
  CTazelGamePlayMode* mode = GetCurrentGamePlayMode();
  const float span = mode->m_fMaxDistanceWithPowerUp - mode->m_fMaxDistanceDefault;
  // Equal distances leave nothing to show.
  if (span == 0.0f || !std::isfinite(span)) return 0.0f;
  return std::clamp(Finite((m_fMaxDistance - mode->m_fMaxDistanceDefault) / span), 0.0f, 1.0f);
}

int32_t CPropTazelShapeHintEye::GetEyeFrame() {
  CSequence* eye = m_EyeSequence != 0 ? GetSequenceList().GetAt(m_EyeSequence) : nullptr;
  if (!eye || eye->GetFrameCount() == 0) return -1;
  const int32_t n = static_cast<int32_t>(eye->GetFrameCount()) - 1;
  int32_t m =
      static_cast<int32_t>(std::min<uint32_t>(GetCurrentGamePlayMode()->m_MinimumEyeFrameIndex, INT32_MAX));
  // A minimum beyond the last frame would make the span negative, so it falls back to frame 0.
  if (m > n) m = 0;
  const float ratio = std::clamp(Finite(GetLevelInProgressBoard()->m_fShapeHintPulseRatio), 0.0f, 1.0f);
  const float frame = static_cast<float>(m + static_cast<int32_t>((n - m) * ShownStrength())) * ratio;
  return std::clamp(static_cast<int32_t>(std::lround(frame)), 0, n);
}

bool CPropTazelShapeHintEye::IsTickLit(uint32_t tick, float strength) {
  const float total = GetCurrentGamePlayMode()->m_fTimeToRemainFull;
  STimes t = Times();
  if (*t.m_pState == STATE_RAMP_UP) return strength * total > static_cast<float>(tick);
  if (*t.m_pState == STATE_FULL) return *t.m_pRemaining > static_cast<float>(tick);
  return false;
}

uint32_t CPropTazelShapeHintEye::CountLitTicks() {
  const float total = GetCurrentGamePlayMode()->m_fTimeToRemainFull;
  const float strength = ShownStrength();
  uint32_t lit = 0;
  // Must keep the same bounds as the loop in Draw, or the count would differ from the ticks shown.
  // A total of 2.5 makes three ticks.
  for (uint32_t i = 0; static_cast<float>(i) < total && i < kMostTicks; ++i)
    lit += IsTickLit(i, strength) ? 1 : 0;
  return lit;
}

void CPropTazelShapeHintEye::Draw() {
  if (IsMarkedForDeletion()) return;
  FPoint at;
  GetPosition(at);
  const int32_t frame = GetEyeFrame();
  if (frame >= 0)
    BlitSequenceFrameAndRecord(m_EyeSequence, frame, at.x, at.y, 0.0f, 1.0f, ColorWhite, 0, 0, 0);
  const float total = GetCurrentGamePlayMode()->m_fTimeToRemainFull;
  // Written as a negated test so that a NaN total leaves too, as does zero, before the division
  // below.
  if (!(total > 0.0f)) return;
  const float strength = ShownStrength();
  for (uint32_t i = 0; static_cast<float>(i) < total && i < kMostTicks; ++i) {
    // One tick per second of the full period, spread over the circle. Tick 0 sits at (x, y -
    // radius); with 12 ticks, tick 3 has a quarter turn and sits at (x + radius, y).
    const float a = static_cast<float>(i) * kTwoPi / total;
    const int32_t sequence = IsTickLit(i, strength) ? m_TickGlowSequence : m_TickSequence;
    BlitSequenceFrameAndRecord(sequence, 0, at.x + std::sin(a) * m_fTickRadius,
                               at.y - std::cos(a) * m_fTickRadius, 0.0f, 1.0f, ColorWhite, 0, 0, 0);
  }
}

void CPropTazelShapeHintEye::RegisterProperties(ClassInfo* info) {
  using T = CPropTazelShapeHintEye;
  info->SetCategory("Tazel");
  auto sequence = [info](const char* name, uint32_t offset) {
    info->AddProperty(new CResourceReferenceProperty(name, offset, sizeof(int32_t), 0, &GetSequenceList(),
                                                     kPropertyShown, nullptr));
  };
  sequence("Eye Sequence Index", PROPERTY_OFFSET(T, m_EyeSequence));
  sequence("Tick Sequence Index", PROPERTY_OFFSET(T, m_TickSequence));
  sequence("Tick Glow Sequence Index", PROPERTY_OFFSET(T, m_TickGlowSequence));
  info->AddProperty(new CFloatProperty("Tick Radius", "pixels", PROPERTY_OFFSET(T, m_fTickRadius),
                                       sizeof(float), 0, kPropertyShown, 1.2f, nullptr, 0.0f, 0.0f, 0.0f));
  info->AddProperty(new CObjectPointerProperty("Begin Decay Statement",
                                               PROPERTY_OFFSET(T, m_pBeginDecayStatement), sizeof(CObject*),
                                               0, CStatement::SGetClassInfo(), kPropertyShown));
  info->AddProperty(new CObjectPointerProperty("End Of Power Up Statement",
                                               PROPERTY_OFFSET(T, m_pEndOfPowerUpStatement), sizeof(CObject*),
                                               0, CStatement::SGetClassInfo(), kPropertyShown));
}

IMPLEMENT_CLASS(CPropTazelShapeHintEye, 1.0f, &CPropTazelShapeHintEye::RegisterProperties);

// Takes the first eye in layer order, visible or not, so a hint can be given to an eye that isn't
// showing.
CPropTazelShapeHintEye* FindShapeHintEye() {
  CPlayfieldLayout* layout = GetCurrentPlayfieldLayout();
  for (uint32_t l = 0; layout && l < layout->GetLayerCount(); ++l) {
    CPlayfieldLayer* layer = layout->GetLayer(l);
    for (uint32_t i = 0; i < layer->GetPropCount(); ++i)
      if (auto* eye = dynamic_cast<CPropTazelShapeHintEye*>(layer->GetProp(i))) return eye;
  }
  return nullptr;
}

CPropTazelShapeHintEye* FindVisibleShapeHintEye() {
  return dynamic_cast<CPropTazelShapeHintEye*>(
      GetPlayfieldStack().FindVisiblePropOfClass(CPropTazelShapeHintEye::SGetClassInfo()));
}

CStatementGiveShapeHintingPowerup::CStatementGiveShapeHintingPowerup() { ConstructOwnProperties(); }
CStatementGiveShapeHintingPowerup::~CStatementGiveShapeHintingPowerup() { DestructOwnProperties(); }

// Without an eye on the current layout the statement does nothing, and the level's hint clocks
// stay as they are.
void CStatementGiveShapeHintingPowerup::Execute(ScriptExecutionContext&) {
  CPropTazelShapeHintEye* eye = FindShapeHintEye();
  if (!eye) return;
  CTazelGamePlayMode* mode = GetCurrentGamePlayMode();
  eye->GiveHint(mode->m_fTimeToRampUp, mode->m_fTimeToRemainFull, mode->m_fTimeToDecay);
}

static void RegisterGiveHint(ClassInfo* info) { info->SetCategory("Tazel"); }
IMPLEMENT_CLASS(CStatementGiveShapeHintingPowerup, 1.0f, &RegisterGiveHint);
