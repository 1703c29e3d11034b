/*
 * Moves and draws an arrow that peeks in from one side of the screen, jiggles, flies and sticks,
 * as the current trap dictates. Each update takes one reading of the trap and runs the case for
 * the present state: waiting, engaged, shooting, stuck, then waiting again; an engaged arrow whose
 * countdown runs out goes back to waiting without a shot. The timers and flags carry over between
 * updates, so a transition must leave them as the next state expects. Drawing picks its sequence
 * from the same state, and the registered properties supply the distances, times, sounds and
 * sequences.
 */
#include "game/elements/Arrow.h"

#include "core/Random.h"
#include "frame/BlitX.h"
#include "frame/DirtyRectFrame.h"
#include "frame/Frame.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "game/elements/GamePlayMode.h"
#include "game/elements/Trap.h"
#include "game/manager/GameManager.h"
#include "object/BoolProperty.h"
#include "object/FloatProperty.h"
#include "object/IntProperty.h"
#include "object/NamedList.h"
#include "object/ResourceReferenceProperty.h"
#include "platform/ScreenFrame.h"
#include "platform/sound/AudioObjects.h"
#include "script/PropFrameSequence.h"

namespace {

// clang-format off
const SStaticArrayPair kSides[] = {
    {CPropTazelArrow::FROM_LEFT, "From Left Side Of Screen"},
    {CPropTazelArrow::FROM_RIGHT, "From Right Side Of Screen"},
    {0, nullptr},
};
// clang-format on

VirtualArray& GetArrowSideNames() {
  // Built on first use and kept, because the side property registered below holds its address. The
  // entry with the null name ends the table.
  static CStaticArrayList s_List(kSides);
  return s_List;
}

// Gates both Update and Draw: with arrows off in the play mode, state and timers stand still and
// resume where they stopped.
bool ArrowsShown() { return GetCurrentGamePlayMode()->m_bShowTrapArrows != 0; }

// What the arrow follows of the trap; a missing trap reads as one at rest.
struct STrapReading {
  // Engages a waiting arrow once it reaches m_fTimePressedToEngage; at zero or less it lets an
  // engaged one go.
  float m_fCountdown = 0.0f;
  bool m_bFiring = false;
  // Shortens the pause between jiggles as it rises, and frees a stuck arrow at zero or less.
  float m_fPlatformLevel = 0.0f;
};

STrapReading ReadTrap() {
  STrapReading reading;
  if (CPropTazelTrap* trap = GetGameManager().GetTrap()) {
    reading.m_fCountdown = trap->GetCountdown();
    reading.m_bFiring = trap->HasFireBegun();
    reading.m_fPlatformLevel = trap->GetPlatformLevel();
  }
  return reading;
}

// The size passed is that of an int32_t, so the field at the offset must be that wide; Float and
// Bool below likewise fix a float and a single byte.
CResourceReferenceProperty* Reference(const char* name, uint32_t offset, VirtualArray* list) {
  return new CResourceReferenceProperty(name, offset, sizeof(int32_t), 0, list, kPropertyShown, nullptr);
}

CFloatProperty* Float(const char* name, const char* units, uint32_t offset, float value) {
  return CFloatPropertyWithUnits(name, units, offset, sizeof(float), 0, kPropertyShown, value, nullptr, 0.0f,
                                 0.0f, 0.0f);
}

CBoolProperty* Bool(const char* name, uint32_t offset, uint8_t value) {
  return new CBoolProperty(name, offset, 1, 0, kPropertyShown, value, nullptr);
}

}  // namespace

CPropTazelArrow::CPropTazelArrow() { ConstructOwnProperties(); }
CPropTazelArrow::~CPropTazelArrow() { DestructOwnProperties(); }

// An index of zero or less means no sound, so sound properties may stay unset.
void CPropTazelArrow::PlayAudio(int32_t index) {
  if (index > 0) GetAudioList().PlayAudio(index, CAudioPlayParams{});
}

// Marks the area both before and after the move: the first mark gets the old picture erased, the
// second gets the new one drawn. An unchanged position marks nothing.
void CPropTazelArrow::MoveTo(const FPoint& point) {
  FPoint at;
  GetPosition(at);
  if (at.x == point.x && at.y == point.y) return;
  MarkDirtyArea();
  SetPosition(point);
  MarkDirtyArea();
}

// Offsets count from m_Rest, not from the given point, so repeated jiggles never drift; an axis
// that is off keeps the point's value. Without random, each offset flips the toggle: with only x
// on, spread 1 and rest at 15, x goes 14, 16, 14.
FPoint CPropTazelArrow::ApplyJiggle(const FPoint& point, bool random, bool x, bool y) {
  const int32_t spread = m_JiggleSpread;
  auto offset = [&]() -> float {
    if (random) return static_cast<float>(GetGlobalRandom().RandomRange(-spread, spread));
    m_bJiggleToggle = m_bJiggleToggle ? 0 : 1;
    return static_cast<float>(m_bJiggleToggle ? spread : -spread);
  };
  FPoint out = point;
  if (x) out.x = m_Rest.x + offset();
  if (y) out.y = m_Rest.y + offset();
  return out;
}

void CPropTazelArrow::ResetJiggle() {
  m_fJigglePause = 0.0f;
  m_bJiggling = 0;
  m_fJiggleTimer = 0.0f;
  m_bJiggleSoundPlayed = 0;
  // The first flip turns this to 0, so a regular jiggle starts on the negative side.
  m_bJiggleToggle = 1;
}

void CPropTazelArrow::Update(float seconds) {
  if (!ArrowsShown()) return;
  // Drawn while still unset, then kept: no state clears it, so later shots fly the same distance.
  if (m_fStickDistance <= 0.0f)
    m_fStickDistance = GetGlobalRandom().RandomFloatRange(m_fMinStickDistance, m_fMaxStickDistance);
  CProp::Update(seconds);
  const STrapReading trap = ReadTrap();
  const float sign = m_Side == FROM_RIGHT ? -1.0f : 1.0f;
  const float peek = static_cast<float>(m_PeekPixels);
  // A zero engage time peeks all the way in one step instead of dividing by it.
  const float engageStep = m_fTimeToEngage > 0.0f ? seconds / m_fTimeToEngage : 1.0f;
  FPoint at;
  GetPosition(at);

  switch (m_State) {
    case STATE_WAITING:
      // Plays the peek backwards, using up the time the engaged state added. The trap is not
      // consulted until this is done, so the arrow cannot engage again halfway.
      if (m_fEngageTimer > 0.0f) {
        m_fEngageTimer -= seconds;
        at.x -= sign * engageStep * peek;
        MoveTo(at);
        break;
      }
      {
        // Snaps to the starting place, which removes any error left by uneven steps or a jiggle,
        // and also brings back an arrow that was stuck.
        FPoint initial;
        GetInitialPositionFloat(initial);
        at.x = initial.x;
        MoveTo(at);
      }
      if (m_Side == FROM_RIGHT) m_fAngle = 180.0f;
      if (m_fTimePressedToEngage <= trap.m_fCountdown) {
        PlayAudio(m_DisengageSound);
        m_State = STATE_ENGAGED;
        // A shot can cut a jiggle short and leave its flags set; they are cleared here before the
        // next engagement.
        ResetJiggle();
      }
      break;

    case STATE_ENGAGED:
      // The peek runs to its end before countdown or firing is looked at. With 15 pixels and 1
      // second, an update of 0.1 seconds moves 1.5 pixels.
      if (m_fEngageTimer < m_fTimeToEngage) {
        m_fEngageTimer += seconds;
        at.x += sign * engageStep * peek;
        MoveTo(at);
        if (m_fEngageTimer >= m_fTimeToEngage) {
          // The place reached here is the centre of the coming jiggles and where each of them
          // ends.
          GetPosition(m_Rest);
          m_fJigglePause = 0.0f;
        }
        break;
      }
      if (trap.m_fCountdown <= 0.0f) {
        m_State = STATE_WAITING;
        ResetJiggle();
        PlayAudio(m_EngageSound);
      }
      // Tested after the countdown, so firing wins when both hold in one update.
      if (trap.m_bFiring) m_State = STATE_SHOOTING;
      if (m_bJiggling) {
        if (m_fJiggleTimer < m_fJiggleDuration) {
          if (!m_bJiggleSoundPlayed) {
            PlayAudio(m_JiggleSound);
            m_bJiggleSoundPlayed = 1;
          }
          m_fJiggleTimer += seconds;
          MoveTo(ApplyJiggle(at, m_bJiggleRandomly != 0, m_bJiggleX != 0, m_bJiggleY != 0));
        } else {
          ResetJiggle();
          MoveTo(m_Rest);
        }
      } else if ((1.0f - trap.m_fPlatformLevel) * m_fMaxTimeBetweenJiggles <= m_fJigglePause) {
        m_bJiggling = 1;
      } else {
        m_fJigglePause += seconds;
      }
      break;

    case STATE_SHOOTING:
      if (m_fShotDelayTimer < m_fDelayShot) {
        m_fShotDelayTimer += seconds;
        break;
      }
      // Keeps the sound to one per shot, since this state runs over many updates.
      if (!m_bShotSoundPlayed) {
        PlayAudio(m_ShotSound);
        m_bShotSoundPlayed = 1;
      }
      {
        const float step = seconds * m_fFlightSpeed;
        at.x += sign * step;
        MoveTo(at);
        // Summed without the sign, so the comparison with the stick distance works for either
        // side.
        m_fDistanceFlown += step;
      }
      if (m_fDistanceFlown >= m_fStickDistance) {
        PlayAudio(m_StuckSound);
        if (m_StuckEffectSequence != 0)
          SpawnFrameSequenceProp(this, DString("effects"), m_StuckEffectSequence);
        m_State = STATE_STUCK;
      }
      break;

    case STATE_STUCK:
      if (trap.m_fPlatformLevel <= 0.0f) {
        m_State = STATE_WAITING;
        m_fShotDelayTimer = 0.0f;
        // At zero the waiting state skips the slide back and puts the arrow straight at its
        // starting place.
        m_fEngageTimer = 0.0f;
        m_fDistanceFlown = 0.0f;
        m_bShotSoundPlayed = 0;
      }
      break;
  }
}

// Zero stands for no sequence, and Draw then shows nothing of its own.
int32_t CPropTazelArrow::GetStateSequence() const {
  switch (m_State) {
    case STATE_WAITING:
      return m_IdleSequence;
    case STATE_ENGAGED:
      return m_DrawnSequence;
    case STATE_SHOOTING:
      return m_ShotSequence;
    case STATE_STUCK:
      return m_StuckSequence;
  }
  return 0;
}

void CPropTazelArrow::Draw() {
  if (!ArrowsShown()) return;
  CProp::Draw();
  const int32_t index = GetStateSequence();
  CSequence* sequence = index != 0 ? GetSequenceList().GetAt(index) : nullptr;
  // Only the first frame is used, so a longer sequence does not animate here.
  CFrame* frame = sequence && sequence->GetFrameCount() > 0 ? sequence->GetFrame(0) : nullptr;
  CFrameInterface* target = GetCurrentDirtyRectFrame();
  if (!frame || !target) return;
  FPoint at;
  GetPosition(at);
  CBlitXParams params(frame, at.x, at.y, m_fAngle, m_fScaleFactor, m_fScaleFactor,
                      CColor::CColorRGBA(255, 255, 255, 255), 0, 0.0f, 0.0f, 1);
  target->DrawRenderable(&params);
}

void CPropTazelArrow::RegisterProperties(ClassInfo* info) {
  using T = CPropTazelArrow;
  VirtualArray* sequences = &GetSequenceList();
  VirtualArray* sounds = &GetAudioList();
  info->AddProperty(Reference("Sequences/Idle Sequence", PROPERTY_OFFSET(T, m_IdleSequence), sequences));
  info->AddProperty(Reference("Sequences/Drawn Sequence", PROPERTY_OFFSET(T, m_DrawnSequence), sequences));
  info->AddProperty(Reference("Sequences/Shot Sequence", PROPERTY_OFFSET(T, m_ShotSequence), sequences));
  info->AddProperty(Reference("Sequences/Stuck Sequence", PROPERTY_OFFSET(T, m_StuckSequence), sequences));
  info->AddProperty(Reference("Sequences/Stuck Effect Sequence Index",
                              PROPERTY_OFFSET(T, m_StuckEffectSequence), sequences));
  info->AddProperty(Reference("Sounds/Engage Sound", PROPERTY_OFFSET(T, m_EngageSound), sounds));
  info->AddProperty(Reference("Sounds/Disengage Sound", PROPERTY_OFFSET(T, m_DisengageSound), sounds));
  info->AddProperty(Reference("Sounds/Shot Sound", PROPERTY_OFFSET(T, m_ShotSound), sounds));
  info->AddProperty(Reference("Sounds/Jiggle Sound", PROPERTY_OFFSET(T, m_JiggleSound), sounds));
  info->AddProperty(Reference("Sounds/Stuck Sound", PROPERTY_OFFSET(T, m_StuckSound), sounds));
  info->AddProperty(Bool("Should Jiggle Randomly", PROPERTY_OFFSET(T, m_bJiggleRandomly), 0));
  info->AddProperty(Bool("Should X Jiggle", PROPERTY_OFFSET(T, m_bJiggleX), 1));
  info->AddProperty(Bool("Should Y Jiggle", PROPERTY_OFFSET(T, m_bJiggleY), 0));
  info->AddProperty(Float("Scale Factor", "", PROPERTY_OFFSET(T, m_fScaleFactor), 1.0f));
  // The default is given by name and must match an entry of kSides.
  info->AddProperty(new CResourceReferenceProperty("Comes From Side Of Screen", PROPERTY_OFFSET(T, m_Side),
                                                   sizeof(uint32_t), 0, &GetArrowSideNames(), kPropertyShown,
                                                   "From Left Side Of Screen"));
  info->AddProperty(Float("Time Pressed To Engage", "", PROPERTY_OFFSET(T, m_fTimePressedToEngage), 0.25f));
  info->AddProperty(Float("Time To Engage Arrow", "Seconds", PROPERTY_OFFSET(T, m_fTimeToEngage), 1.0f));
  info->AddProperty(new CUIntProperty("Number Of Pixels To Peek On Engage", PROPERTY_OFFSET(T, m_PeekPixels),
                                      sizeof(uint32_t), 0, kPropertyShown, 15, nullptr, 0, 0));
  info->AddProperty(Float("Flight Speed", "Pixels Per Second", PROPERTY_OFFSET(T, m_fFlightSpeed), 800.0f));
  info->AddProperty(Float("Delay Shot", "Seconds", PROPERTY_OFFSET(T, m_fDelayShot), 0.0f));
  info->AddProperty(Float("Jiggle Duration", "Seconds", PROPERTY_OFFSET(T, m_fJiggleDuration), 0.5f));
  info->AddProperty(
      Float("Max Time Between Jiggles", "Seconds", PROPERTY_OFFSET(T, m_fMaxTimeBetweenJiggles), 20.0f));
  info->AddProperty(new CIntProperty("Distance Jiggle Spreads", PROPERTY_OFFSET(T, m_JiggleSpread),
                                     sizeof(int32_t), 0, kPropertyShown, 1, nullptr, 0, 0));
  // With the defaults a shot covers 200 to 500 pixels at 800 a second, so it flies for 0.25 to
  // 0.625 seconds.
  info->AddProperty(Float("Minimum Distance To Stick", "", PROPERTY_OFFSET(T, m_fMinStickDistance), 200.0f));
  info->AddProperty(Float("Maximum Distance To Stick", "", PROPERTY_OFFSET(T, m_fMaxStickDistance), 500.0f));
}

IMPLEMENT_CLASS(CPropTazelArrow, 1.0f, &CPropTazelArrow::RegisterProperties);
