/*
 * Moves a platform towards the fullness of a conveyor at a limited speed, with looping sounds
 * while it moves, and runs a timed chain of warning and fire scripts once the platform has gone
 * all the way. Update does this in order: read the conveyor, move the platform, tell the conveyor
 * how far it is inset, then step the countdown, which depends on the new level. The eyes prop
 * reads the same level from the game's trap to choose its frame. Two statements let scripts reset
 * that trap or silence it.
 */
#include "game/elements/Trap.h"

#include <algorithm>
#include <cmath>

#include "blit/Color.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "game/BoardServices.h"
#include "game/Conveyor.h"
#include "game/elements/GamePlayMode.h"
#include "game/manager/GameManager.h"
#include "object/FloatProperty.h"
#include "object/ObjectPointerProperty.h"
#include "object/ResourceReferenceProperty.h"
#include "object/StringProperty.h"
#include "platform/sound/AudioObjects.h"
#include "platform/sound/Sound.h"
#include "platform/sound/SoundList.h"
#include "player/PlayerProfileSet.h"
#include "playfield/PlayfieldLayout.h"

namespace {

// Index 0 means no sound is set, so callers can pass an unset property.
void PlayAudioItem(int32_t index) {
  if (index != 0) GetAudioList().PlayAudio(index, CAudioPlayParams{1.0f, 1.0f});
}

// This mode setting gates both the countdown and the eyes: while it is off, no warning or fire
// script runs.
bool ShowsTrapArrows() { return GetCurrentGamePlayMode()->m_bShowTrapArrows != 0; }

}  // namespace

CPropTazelTrap* GetGameTrap() { return GetGameManager().GetTrap(); }

// Trap

CPropTazelTrap::CPropTazelTrap() { ConstructOwnProperties(); }

CPropTazelTrap::~CPropTazelTrap() {
  // The copies are the device's sounds: hand them back without playing end sounds.
  for (CSound** loop : {&m_pUpLoop, &m_pDownLoop}) {
    if (*loop != nullptr) {
      CSound::StopAndDelete(*loop);
      GetSoundList().ReleaseSoundCopy(loop == &m_pUpLoop ? m_PlatformUpLoop : m_PlatformDownLoop);
      *loop = nullptr;
    }
  }
  DestructOwnProperties();
}

// Does nothing when the loop isn't playing, so it can be called at every update and the end sound
// is heard once per stop.
void CPropTazelTrap::StopLoop(bool up) {
  CSound*& loop = up ? m_pUpLoop : m_pDownLoop;
  if (loop == nullptr) return;
  CSound::StopAndDelete(loop);
  // The index must still be the one the copy was taken with in StartLoop, so changing the loop
  // property while it plays would release the wrong item.
  GetSoundList().ReleaseSoundCopy(up ? m_PlatformUpLoop : m_PlatformDownLoop);
  loop = nullptr;
  PlayAudioItem(up ? m_PlatformUpEndSound : m_PlatformDownEndSound);
}

// Called at every update while the platform moves. The opposite loop is stopped first, even when
// the trap is disabled, so the two directions never sound together.
void CPropTazelTrap::StartLoop(bool up) {
  StopLoop(!up);
  CSound*& loop = up ? m_pUpLoop : m_pDownLoop;
  const int32_t sound = up ? m_PlatformUpLoop : m_PlatformDownLoop;
  // A loop already playing is left alone; otherwise each frame of movement would restart it and
  // repeat the begin sound.
  if (!m_bEnabled || loop != nullptr || sound == 0) return;
  loop = GetSoundList().GetSoundCopy(sound);
  // Without a copy there is no begin sound either, and the next moving update tries again.
  if (loop == nullptr) return;
  loop->SetLooping(true);
  loop->Play(0);
  PlayAudioItem(up ? m_PlatformUpBeginSound : m_PlatformDownBeginSound);
}

void CPropTazelTrap::StopLoopingSounds() {
  StopLoop(true);
  StopLoop(false);
}

// Disabling also clears the countdown at the next Update, but the platform keeps following the
// conveyor without sound.
void CPropTazelTrap::SetEnabled(bool enabled) {
  m_bEnabled = enabled ? 1 : 0;
  if (!enabled) StopLoopingSounds();
}

// Enables the trap whatever SetEnabled last said. Sounds aren't started here; they return when the
// platform next moves.
void CPropTazelTrap::OnLayoutUncovered() {
  CProp::OnLayoutUncovered();
  m_bEnabled = 1;
}

// A covered layout must not leave a loop sounding, so both are stopped before the trap is
// disabled.
void CPropTazelTrap::OnLayoutCovered() {
  CProp::OnLayoutCovered();
  StopLoopingSounds();
  m_bEnabled = 0;
}

// Puts the platform at its start at once and forgets the countdown and the fired steps. The
// conveyor and the enabled flag stay, so the next Update moves the platform towards the current
// fullness again. Loops that were playing end with their end sounds.
void CPropTazelTrap::Reset() {
  StopLoop(false);
  StopLoop(true);
  std::fill(std::begin(m_bFired), std::end(m_bFired), uint8_t{0});
  m_fPlatformLevel = m_fTargetLevel = m_fCountdown = m_fSettleTime = 0.0f;
}

void CPropTazelTrap::Update(float seconds) {
  if (m_pConveyor == nullptr)
    m_pConveyor =
        dynamic_cast<CPropTazelShapeConveyor*>(GetPlayfieldStack().FindVisiblePropByName(m_ConveyorName));
  // The conveyor is looked up by name until found, then kept. Until then nothing moves or counts,
  // and the base class update doesn't run.
  if (m_pConveyor == nullptr) return;
  const float fullness = m_pConveyor->GetFullness();
  // A broken reading must not carry into the platform's position.
  m_fTargetLevel = std::isfinite(fullness) ? std::clamp(fullness, 0.0f, 1.0f) : 0.0f;
  const float diff = m_fTargetLevel - m_fPlatformLevel;
  // The rate is in percent of the whole travel per second: 20 for 0.05 seconds gives a step of
  // 0.01, so a full trip takes 5 seconds.
  const float step = seconds * m_fPlatformDownRate * 0.01f;
  // Level 0 is the start position and 1 the end, so a falling level means the platform goes up.
  const bool up = diff < 0.0f;
  // Never steps past the target: with 0.004 left and a step of 0.01 it moves just 0.004. Without
  // this the platform would swing around its goal.
  const float move = up ? std::max(diff, -step) : std::min(diff, step);
  const float level = std::clamp(m_fPlatformLevel + move, 0.0f, 1.0f);
  // Close enough counts as arrived. The loops play on for 0.1 seconds, so a conveyor that fills in
  // small jerks doesn't make the sound stop and start.
  if (std::fabs(diff) < 0.0001f) {
    m_fSettleTime += seconds;
    if (m_fSettleTime > 0.1f) {
      StopLoop(false);
      StopLoop(true);
    }
    // Snaps to the exact value. The countdown waits for a level of 1.0, which a platform resting
    // at 0.99995 would never reach.
    m_fPlatformLevel = m_fTargetLevel;
  } else {
    m_fSettleTime = 0.0f;
    // Marked before and after the move, so that both the old and the new place of the platform are
    // redrawn.
    MarkDirtyArea();
    // A frame time that isn't finite leaves a NaN level, which std::clamp lets through; the
    // platform then keeps its last position.
    if (std::isfinite(level)) m_fPlatformLevel = level;
    MarkDirtyArea();
    StartLoop(up);
  }
  // Vertical distance travelled so far: with start y 0, end y 40 and level 0.5 the inset is 20.
  m_pConveyor->SetPlatformInset((m_PlatformEndOffset.y - m_PlatformStartOffset.y) * m_fPlatformLevel);
  UpdateCountdown(seconds);
  CProp::Update(seconds);
}

// Runs an optional script with the trap as its prop. With begin false, the statement is executed
// without being started afresh.
void CPropTazelTrap::RunStep(CStatement* statement, bool begin) {
  if (statement == nullptr) return;
  ScriptExecutionContext context;
  context.m_pProp = this;
  if (begin) statement->Begin();
  statement->Execute(context);
}

// Runs each step once as the countdown passes its delay, with a strict comparison. A long frame
// can pass several delays, and their scripts then run in the same call.
void CPropTazelTrap::UpdateCountdown(float seconds) {
  auto idle = [this] {
    std::fill(std::begin(m_bFired), std::end(m_bFired), uint8_t{0});
    m_fCountdown = 0.0f;
  };
  // Disabled or with the arrows off, the countdown is wiped rather than paused.
  if (!m_bEnabled || !ShowsTrapArrows()) return idle();
  // Until firing begins, a platform that leaves the end position cancels everything: at 3.2
  // seconds with all three warnings given, a level of 0.99 sends the countdown back to 0. Once the
  // begin-fire step has run, the chain goes on to the end whatever the platform does.
  if (m_fPlatformLevel < 1.0f && !m_bFired[FIRED_BEGIN]) return idle();
  m_fCountdown += seconds;
  struct Step {
    uint32_t flag;
    float delay;
    CStatement* event;
  };
  const Step warnings[] = {{FIRED_FIRST, m_fFirstWarningDelay, m_pFirstWarningEvent},
                           {FIRED_SECOND, m_fSecondWarningDelay, m_pSecondWarningEvent},
                           {FIRED_FINAL, m_fFinalWarningDelay, m_pFinalWarningEvent}};
  for (const Step& step : warnings) {
    if (m_bFired[step.flag] || !(m_fCountdown > step.delay)) continue;
    // Set before the script runs, so that a script which resets the trap isn't undone by this
    // write afterwards. The fire steps below do the same.
    m_bFired[step.flag] = 1;
    RunStep(step.event, false);
  }
  if (!m_bFired[FIRED_BEGIN] && m_fCountdown > m_fBeginFireDelay) {
    m_bFired[FIRED_BEGIN] = 1;
    RunStep(m_pBeginFireEvent, true);
  }
  if (!m_bFired[FIRED_END] && m_fCountdown > m_fEndFireDelay) {
    // The last step. The flags stay set, so nothing runs again until a reset or the idle path
    // clears them.
    m_bFired[FIRED_END] = 1;
    // The level is lost on time.
    if (CPlayerProfile* profile = GetCurrentPlayerProfile())
      profile->RecordLevelResult(LEVEL_RESULT_LOST_ON_TIME);
    // Comes after the result is recorded, so the script finds the loss already in the profile. It
    // runs without a current player too.
    RunStep(m_pEndFireEvent, true);
  }
}

// The platform is drawn first and the base over it. The platform lies on the straight line between
// its offsets: start y 0, end y 40 and level 0.25 put it 10 below the prop's own y.
void CPropTazelTrap::DrawTrap() {
  FPoint at;
  GetPosition(at);
  const float level = m_fPlatformLevel;
  if (m_PlatformSequence != 0)
    BlitSequenceAtFraction(
        m_PlatformSequence, 0.0f,
        at.x + m_PlatformStartOffset.x + (m_PlatformEndOffset.x - m_PlatformStartOffset.x) * level,
        at.y + m_PlatformStartOffset.y + (m_PlatformEndOffset.y - m_PlatformStartOffset.y) * level, 0.0f,
        1.0f, ColorWhite, 0, 0, 0);
  if (m_BaseSequence != 0)
    BlitSequenceAtFraction(m_BaseSequence, 0.0f, at.x + m_BaseOffset.x, at.y + m_BaseOffset.y, 0.0f, 1.0f,
                           ColorWhite, 0, 0, 0);
}

void CPropTazelTrap::Draw() {
  DrawTrap();
  CProp::Draw();
}

void CPropTazelTrap::DrawEditorIcon() {
  DrawTrap();
  CProp::DrawEditorIcon();
}

void CPropTazelTrap::RegisterProperties(ClassInfo* info) {
  using T = CPropTazelTrap;
  info->SetCategory("Tazel");
  auto sequence = [info](const char* name, uint32_t offset) {
    info->AddProperty(new CResourceReferenceProperty(name, offset, sizeof(int32_t), 0, &GetSequenceList(),
                                                     kPropertyShown, nullptr));
  };
  // Begin and end sounds are items of the audio list, while the loops below come from the sound
  // list. An index from one list means nothing in the other.
  auto audio = [info](const char* name, uint32_t offset) {
    info->AddProperty(new CResourceReferenceProperty(name, offset, sizeof(int32_t), 0, &GetAudioList(),
                                                     kPropertyShown, nullptr));
  };
  auto sound = [info](const char* name, uint32_t offset) {
    info->AddProperty(new CResourceReferenceProperty(name, offset, sizeof(int32_t), 0, &GetSoundList(),
                                                     kPropertyShown, nullptr));
  };
  auto pair = [info](const char* name, uint32_t offset) {
    info->AddProperty(
        new CFloatPairProperty(name, offset, sizeof(CFloatPair), 0, kPropertyShown, 0.0f, 0.0f, nullptr));
  };
  // Older files name a property by its bare name; the group was never stored.
  auto number = [info](const char* name, const char* units, uint32_t offset, float value,
                       const char* oldName = nullptr) {
    auto* property = new CFloatProperty(name, units, offset, sizeof(float), 0, kPropertyShown, value, nullptr,
                                        0.0f, 0.0f, 0.0f);
    if (oldName) property->SetOldName(oldName);
    info->AddProperty(property);
  };
  auto event = [info](const char* name, uint32_t offset, const char* oldName = nullptr) {
    auto* property = new CObjectPointerProperty(name, offset, sizeof(CObject*), 0,
                                                CStatement::SGetClassInfo(), kPropertyShown);
    if (oldName) property->SetOldName(oldName);
    info->AddProperty(property);
  };
  info->AddProperty(new CStringProperty("Conveyor Name", PROPERTY_OFFSET(T, m_ConveyorName), sizeof(DString),
                                        0, kPropertyShown, "", nullptr));
  sequence("Base/Base", PROPERTY_OFFSET(T, m_BaseSequence));
  pair("Base/Base Offset", PROPERTY_OFFSET(T, m_BaseOffset));
  sequence("Moving Platform/Moving Platform", PROPERTY_OFFSET(T, m_PlatformSequence));
  pair("Moving Platform/Moving Platform Start Offset", PROPERTY_OFFSET(T, m_PlatformStartOffset));
  pair("Moving Platform/Moving Platform End Offset", PROPERTY_OFFSET(T, m_PlatformEndOffset));
  number("Moving Platform/Platform Down Rate", "percent per second", PROPERTY_OFFSET(T, m_fPlatformDownRate),
         20.0f);
  number("Moving Platform/Platform Up Rate", "percent per second", PROPERTY_OFFSET(T, m_fPlatformUpRate),
         20.0f);
  audio("Moving Platform/Platform Down Begin Sound", PROPERTY_OFFSET(T, m_PlatformDownBeginSound));
  sound("Moving Platform/Moving Platform Down", PROPERTY_OFFSET(T, m_PlatformDownLoop));
  audio("Moving Platform/Platform Down End Sound", PROPERTY_OFFSET(T, m_PlatformDownEndSound));
  audio("Moving Platform/Platform Up Begin Sound", PROPERTY_OFFSET(T, m_PlatformUpBeginSound));
  sound("Moving Platform/Moving Platform Up", PROPERTY_OFFSET(T, m_PlatformUpLoop));
  audio("Moving Platform/Platform Up End Sound", PROPERTY_OFFSET(T, m_PlatformUpEndSound));
  number("Trap/Delay Until First Warning", "seconds", PROPERTY_OFFSET(T, m_fFirstWarningDelay), 0.1f);
  event("Trap/First Trap Warning Event", PROPERTY_OFFSET(T, m_pFirstWarningEvent));
  number("Trap/Delay Until Second Warning", "seconds", PROPERTY_OFFSET(T, m_fSecondWarningDelay), 1.5f);
  event("Trap/Second Trap Warning Event", PROPERTY_OFFSET(T, m_pSecondWarningEvent));
  number("Trap/Delay Until Final Warning", "seconds", PROPERTY_OFFSET(T, m_fFinalWarningDelay), 3.0f);
  event("Trap/Final Trap Warning Event", PROPERTY_OFFSET(T, m_pFinalWarningEvent));
  // A file with the old name "Trap Fire Delay" sets this begin delay, while the old "Trap Fire
  // Event" goes to the end-fire event below.
  number("Trap/Begin Fire Delay", "seconds", PROPERTY_OFFSET(T, m_fBeginFireDelay), 6.0f, "Trap Fire Delay");
  event("Trap/Begin Fire Event", PROPERTY_OFFSET(T, m_pBeginFireEvent));
  number("Trap/End Fire Delay", "seconds", PROPERTY_OFFSET(T, m_fEndFireDelay), 10.0f);
  event("Trap/End Fire Event", PROPERTY_OFFSET(T, m_pEndFireEvent), "Trap Fire Event");
  sequence("Dial/Rotating Dial", PROPERTY_OFFSET(T, m_DialSequence));
  pair("Dial/Rotating Dial Offset", PROPERTY_OFFSET(T, m_DialOffset));
  number("Dial/Dial Start Angle", "degrees", PROPERTY_OFFSET(T, m_fDialStartAngle), 0.0f);
  number("Dial/Dial End Angle", "degrees", PROPERTY_OFFSET(T, m_fDialEndAngle), 90.0f);
}

IMPLEMENT_CLASS(CPropTazelTrap, 1.0f, &CPropTazelTrap::RegisterProperties);

// Eyes

CPropTazelTrapEyes::CPropTazelTrapEyes() { ConstructOwnProperties(); }
CPropTazelTrapEyes::~CPropTazelTrapEyes() { DestructOwnProperties(); }

// Opens the eyes along with the platform's travel, then loops the whole sequence while the
// platform stays at its end. If the trap or the sequence is missing, or the arrows are off, the
// last frame stays.
void CPropTazelTrapEyes::Update(float seconds) {
  CProp::Update(seconds);
  CPropTazelTrap* trap = GetGameTrap();
  CSequence* sequence = m_OpeningEyesSequence != 0 ? GetSequenceList().GetAt(m_OpeningEyesSequence) : nullptr;
  if (trap == nullptr || sequence == nullptr || !ShowsTrapArrows()) return;
  const auto count = static_cast<int32_t>(sequence->GetFrameCount());
  const float level = trap->GetPlatformLevel();
  int32_t frame = m_Frame;
  // At the start position the eyes aren't drawn at all; Draw skips negative frames.
  if (level <= 0.0f) {
    frame = -1;
  } else if (level < 1.0f) {
    // With 8 frames, level 0.5 shows frame 4 and level 0.99 frame 7. The upper limit guards
    // against a product that rounds up to the frame count.
    frame = std::min(static_cast<int32_t>(std::floor(static_cast<float>(count) * level)), count - 1);
    // Held at 0 while opening, so that the loop begins with frame 0 when the platform arrives.
    m_fClock = 0.0f;
  } else {
    // The clock counts frames, not seconds, at 15 per second: 8 frames repeat in just over half a
    // second. Reaching the frame count starts again from 0.
    frame = static_cast<int32_t>(std::floor(m_fClock));
    if (frame < count) {
      m_fClock += seconds * 15.0f;
    } else {
      frame = 0;
      m_fClock = 0.0f;
    }
  }
  // An empty sequence has no frame to show, and the wrap above would have left frame 0.
  if (count == 0) frame = -1;
  // Redraws only when the frame changes, with the area marked under both the old and the new
  // frame.
  if (frame != m_Frame) {
    MarkDirtyArea();
    m_Frame = frame;
    MarkDirtyArea();
  }
}

void CPropTazelTrapEyes::Draw() {
  if (m_OpeningEyesSequence == 0 || m_Frame < 0) return;
  FPoint at;
  GetPosition(at);
  BlitSequenceFrameAndRecord(m_OpeningEyesSequence, m_Frame, at.x, at.y, 0.0f, 1.0f, ColorWhite, 0, 0, 0);
}

void CPropTazelTrapEyes::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Tazel");
  info->AddProperty(new CResourceReferenceProperty(
      "Opening Eyes Sequence", PROPERTY_OFFSET(CPropTazelTrapEyes, m_OpeningEyesSequence), sizeof(int32_t), 0,
      &GetSequenceList(), kPropertyShown, nullptr));
}

IMPLEMENT_CLASS(CPropTazelTrapEyes, 1.0f, &CPropTazelTrapEyes::RegisterProperties);

// Statements

CStatementResetTrap::CStatementResetTrap() { ConstructOwnProperties(); }
CStatementResetTrap::~CStatementResetTrap() { DestructOwnProperties(); }

// Without a trap in the game this does nothing. Otherwise the countdown starts from zero, even
// when firing had begun.
void CStatementResetTrap::Execute(ScriptExecutionContext&) {
  if (CPropTazelTrap* trap = GetGameTrap()) trap->Reset();
}

static void RegisterResetTrap(ClassInfo* info) { info->SetCategory("Tazel"); }
IMPLEMENT_CLASS(CStatementResetTrap, 1.0f, &RegisterResetTrap);

CStatementStopTrapLoopingSounds::CStatementStopTrapLoopingSounds() { ConstructOwnProperties(); }
CStatementStopTrapLoopingSounds::~CStatementStopTrapLoopingSounds() { DestructOwnProperties(); }

// The trap stays enabled, so a loop starts again at the next update that moves the platform. The
// countdown isn't touched.
void CStatementStopTrapLoopingSounds::Execute(ScriptExecutionContext&) {
  if (CPropTazelTrap* trap = GetGameTrap()) trap->StopLoopingSounds();
}

static void RegisterStopTrapSounds(ClassInfo* info) { info->SetCategory("Tazel"); }
IMPLEMENT_CLASS(CStatementStopTrapLoopingSounds, 1.0f, &RegisterStopTrapSounds);
