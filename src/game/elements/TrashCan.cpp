/*
 * Runs a can that catches a shape dropped from a mouse and crunches it between two mallets.
 * HandleMessage takes the shape off the mouse and stores it as the target. Update then drives the
 * state machine: idle, charging, ready, compacting, rebounding and back to charging, with a
 * disabled state beside it. SetRetraction sets where the mallets go and how fast, MoveMallets
 * takes one step per Update, and a state ends once there is nothing left to move. State, distance
 * and target sit in the level in progress, while the mallet clones belong to the can.
 */
#include "game/elements/TrashCan.h"

#include <algorithm>
#include <cmath>

#include "core/Random.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "game/BoardState.h"
#include "game/Shape.h"
#include "game/elements/Falcons.h"
#include "game/elements/MouseParty.h"
#include "game/elements/ShapeHintEye.h"
#include "game/manager/GameManager.h"
#include "object/BoolProperty.h"
#include "object/FloatProperty.h"
#include "object/IntProperty.h"
#include "object/ObjectPointerProperty.h"
#include "object/ResourceReferenceProperty.h"
#include "platform/InputMessages.h"
#include "platform/sound/AudioObjects.h"
#include "player/LevelInProgress.h"
#include "playfield/PlayfieldLayout.h"
#include "script/PropFrameSequence.h"

namespace {

// Index 0 means no sound is set, so an unassigned sound property stays silent.
void PlayAudioItem(int32_t index) {
  if (index != 0) GetAudioList().PlayAudio(index, CAudioPlayParams{1.0f, 1.0f});
}

// The two flags are independent: one glyph can be in transition while another is in play, and the
// idle can waits for inPlay without busy.
struct SBoardState {
  bool busy = false;
  bool inPlay = false;
};

SBoardState ReadBoard() {
  SBoardState state;
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  for (uint32_t g = 0; g < board->GetNumGlyphs(); ++g) {
    // The range test counts the statuses between GLYPH_TRANSITION and GLYPH_FORCE_SCROLL as busy
    // too, so it depends on the order of that enum.
    const int32_t status = board->GetGlyphStatus(g)->m_Status;
    if (status >= GLYPH_TRANSITION && status <= GLYPH_FORCE_SCROLL) state.busy = true;
    if (status == GLYPH_EDIT_PLAY) state.inPlay = true;
  }
  return state;
}

}  // namespace

CPropTazelTrashCan* FindVisibleTrashCan() {
  return dynamic_cast<CPropTazelTrashCan*>(
      GetPlayfieldStack().FindVisiblePropOfClass(CPropTazelTrashCan::SGetClassInfo()));
}

// Mallets take their base from here, so (400, 300) stands in when no can is visible.
FPoint GetTrashCanPosition() {
  FPoint at{400.0f, 300.0f};
  if (CPropTazelTrashCan* can = FindVisibleTrashCan()) can->GetPosition(at);
  return at;
}

CPropTazelTrashCan* GetGameTrashCan() {
  return dynamic_cast<CPropTazelTrashCan*>(GetGameManager().GetKeyProp(KEY_PROP_TRASH_CAN));
}

// Mallet

CPropTazelMallet::CPropTazelMallet() { ConstructOwnProperties(); }
CPropTazelMallet::~CPropTazelMallet() { DestructOwnProperties(); }

// Must run before SetDistance, which measures from m_Base. Without a visible can it returns early
// and leaves the base and position as they were.
void CPropTazelMallet::Attach() {
  m_pTrashCan = FindVisibleTrashCan();
  if (!m_pTrashCan) return;
  m_Base = GetTrashCanPosition();
  MarkDirtyArea();
  SetPosition(m_Base);
  MarkDirtyArea();
}

// Places the mallet at its base plus the jiggle, moved out by the distance. With the base at x
// 400, no jiggle and a distance of 160, a left mallet sits at 240 and a right one at 560.
void CPropTazelMallet::SetDistance(float distance) {
  if (!std::isfinite(distance)) distance = 0.0f;
  FPoint at{m_Base.x + m_JiggleOffset.x, m_Base.y + m_JiggleOffset.y};
  at.x += m_Side == SIDE_LEFT ? -distance : distance;
  // Marked before and after the move, so both the area left behind and the new one get redrawn.
  MarkDirtyArea();
  SetPosition(at);
  MarkDirtyArea();
  // Kept without side or jiggle, so Update can place the mallet again with a new offset and no
  // drift builds up.
  m_fDistance = distance;
}

// Picks a new random offset per update until the jiggle time is used up, spends one update
// clearing the flag, then lets the offset die down.
void CPropTazelMallet::Update(float seconds) {
  CProp::Update(seconds);
  const FPoint before = m_JiggleOffset;
  if (m_bJiggling && m_fJiggleClock < m_fJiggleTime) {
    m_fJiggleClock += seconds;
    // abs keeps the lower bound below the upper one when the spread is set to a negative number.
    const int32_t spread = std::abs(m_JiggleSpread);
    CRandom& random = GetGlobalRandom();
    m_JiggleOffset.x = static_cast<float>(random.RandomRange(-spread, spread));
    m_JiggleOffset.y = static_cast<float>(random.RandomRange(-spread, spread));
  } else if (m_bJiggling) {
    m_bJiggling = 0;
  } else {
    // Drops the fraction, halves, and adds 0.5, so the offset comes to rest at 0.5 and not at 0: 8
    // goes to 4.5, 2.5, 1.5, 0.5 and stays there. A negative one ends there too: -8, -3.5, -0.5,
    // 0.5.
    m_JiggleOffset.x = static_cast<float>(static_cast<int32_t>(m_JiggleOffset.x) / 2) + 0.5f;
    m_JiggleOffset.y = static_cast<float>(static_cast<int32_t>(m_JiggleOffset.y) / 2) + 0.5f;
  }
  // Once the offset rests, this test stops the mallet from being moved and redrawn on each update.
  if (m_JiggleOffset.x != before.x || m_JiggleOffset.y != before.y) SetDistance(m_fDistance);
}

void CPropTazelMallet::Draw() {
  CProp::Draw();
  FPoint at;
  GetPosition(at);
  BlitSequenceFrameAndRecord(m_Sequence, 0, at.x, at.y, 0.0f, 1.0f, ColorWhite, 0, 0, 0);
}

void CPropTazelMallet::RegisterProperties(ClassInfo* info) {
  using T = CPropTazelMallet;
  info->SetCategory("Tazel");
  info->AddProperty(new CResourceReferenceProperty("Mallet Sequence", PROPERTY_OFFSET(T, m_Sequence),
                                                   sizeof(int32_t), 0, &GetSequenceList(), kPropertyShown,
                                                   nullptr));
  info->AddProperty(new CBoolProperty("Should Mallet Start Ready", PROPERTY_OFFSET(T, m_bStartReady),
                                      sizeof(uint8_t), 0, kPropertyShown, 0, nullptr));
  // The mallet compares only with SIDE_LEFT, so the other value sends it to the right.
  auto* side = new CUIntProperty("Comes From Side Of Screen", PROPERTY_OFFSET(T, m_Side), sizeof(uint32_t), 0,
                                 kPropertyShown, 0, nullptr, 0, 1);
  side->AddNamedValue(SIDE_LEFT, "From Left Side Of Screen");
  side->AddNamedValue(SIDE_RIGHT, "From Right Side Of Screen");
  info->AddProperty(side);
  info->AddProperty(new CFloatProperty("Time To Jiggle", "Seconds", PROPERTY_OFFSET(T, m_fJiggleTime),
                                       sizeof(float), 0, kPropertyShown, 0.75f, nullptr, 0.0f, 0.0f, 0.0f));
  info->AddProperty(new CIntProperty("Distance Jiggle Spreads", "pixels", PROPERTY_OFFSET(T, m_JiggleSpread),
                                     sizeof(int32_t), 0, kPropertyShown, 1, nullptr, 0, 0));
}

IMPLEMENT_CLASS(CPropTazelMallet, 1.0f, &CPropTazelMallet::RegisterProperties);

// Trash can

CPropTazelTrashCan::CPropTazelTrashCan() { ConstructOwnProperties(); }

// The clones are not registered as properties, so they are deleted by hand here.
CPropTazelTrashCan::~CPropTazelTrashCan() {
  delete m_pLeft;
  delete m_pRight;
  DestructOwnProperties();
}

// Needs a level in progress, since the record is a member of it and not of the can.
CTrashCanProgress& CPropTazelTrashCan::Progress() { return CLevelInProgress::GetInstance()->m_TrashCan; }

// Skips a mallet that has not been cloned yet. The action is a plain function pointer, so a lambda
// passed here cannot capture anything.
void CPropTazelTrashCan::EachMallet(void (*action)(CPropTazelMallet*)) {
  if (m_pLeft) action(m_pLeft);
  if (m_pRight) action(m_pRight);
}

void CPropTazelTrashCan::StopMalletJiggles() {
  EachMallet([](CPropTazelMallet* mallet) { mallet->StopJiggle(); });
}

// Works out the speed once, from the present distance, so the whole leg takes the given time.
// Charging from 35 to 160 in 15 seconds gives about 8.3 pixels a second; crunching from 160 to 0
// in 0.2 gives 800.
void CPropTazelTrashCan::SetRetraction(float target, float time) {
  CTrashCanProgress& p = Progress();
  p.m_fRetractionTarget = target;
  // A time of 0 (or less) moves the mallets there at once.
  p.m_fRetractionSpeed = time > 0.0f ? std::fabs(target - p.m_fRetractionDistance) / time : 9e9f;
  // A tiny time can overflow the division; the same cap then applies.
  if (!std::isfinite(p.m_fRetractionSpeed)) p.m_fRetractionSpeed = 9e9f;
}

// Returns false only when the mallets were already at the target on entry; the step that arrives
// still returns true. At 800 pixels a second and 0.0625 second updates, 160 goes to 110, 60, 10
// and 0, and the fifth call returns false. While idle it moves nothing and returns true.
bool CPropTazelTrashCan::MoveMallets(float seconds) {
  CTrashCanProgress& p = Progress();
  if (p.m_State == CTrashCanProgress::STATE_IDLE) return true;
  const float diff = p.m_fRetractionTarget - p.m_fRetractionDistance;
  if (diff == 0.0f) return false;
  const float step = seconds * p.m_fRetractionSpeed;
  // Written as a negated less-than so that a NaN step lands on the target too. Landing assigns the
  // target itself, which makes the exact comparison with 0 above reliable.
  if (!(step < std::fabs(diff)))
    p.m_fRetractionDistance = p.m_fRetractionTarget;
  else
    p.m_fRetractionDistance += diff > 0.0f ? step : -step;
  if (m_pLeft) m_pLeft->SetDistance(p.m_fRetractionDistance);
  if (m_pRight) m_pRight->SetDistance(p.m_fRetractionDistance);
  return true;
}

// Enters a state with its sound, jiggle and retraction. Asking for the current state does nothing,
// so a running move is not restarted. Idle has no case here: just the state changes and the
// retraction stays as it was.
void CPropTazelTrashCan::SetState(int32_t state) {
  CTrashCanProgress& p = Progress();
  if (state == p.m_State) return;
  switch (state) {
    case CTrashCanProgress::STATE_READY:
      // Each entry into ready starts the pause over, so a shape held through an interruption gets
      // the full pause and its sound again.
      p.m_fTimePausing = 0.0f;
      m_bPauseSoundPlayed = 0;
      // Coming from disabled, the mallets use the release time. Coming from charging they already
      // stand at the ready distance, so nothing moves.
      SetRetraction(m_fReadyDistance,
                    p.m_State == CTrashCanProgress::STATE_DISABLED ? m_fReleaseTime : m_fChargeTime);
      break;
    case CTrashCanProgress::STATE_CHARGING:
      PlayAudioItem(m_ReboundSound);
      SetRetraction(m_fReadyDistance, m_fChargeTime);
      break;
    case CTrashCanProgress::STATE_COMPACTING:
      SetRetraction(0.0f, m_fCrunchTime);
      break;
    case CTrashCanProgress::STATE_REBOUNDING:
      EachMallet([](CPropTazelMallet* mallet) { mallet->StartJiggle(); });
      SetRetraction(m_fIdleDistance, m_fReboundTime);
      break;
    case CTrashCanProgress::STATE_DISABLED:
      SetRetraction(m_fDisabledDistance, m_fRetractTime);
      break;
    default:
      break;
  }
  // Stored last, because the ready case above still needs the state being left.
  p.m_State = state;
}

// Drops a held shape without the squish effect and puts the distance back to 0, then starts either
// ready or idle.
void CPropTazelTrashCan::Reset() {
  CTrashCanProgress& p = Progress();
  p.SetShapeTarget(nullptr);
  p.m_fRetractionDistance = p.m_fRetractionTarget = p.m_fTimePausing = 0.0f;
  // Set first so that SetState sees a change even if the can was ready, and picks the release
  // time: by default 0 to 160 in 1 second.
  p.m_State = CTrashCanProgress::STATE_DISABLED;
  if (!m_bStartReady)
    p.m_State = CTrashCanProgress::STATE_IDLE;
  else
    SetState(CTrashCanProgress::STATE_READY);
  StopMalletJiggles();
}

// Disabling takes effect at once. Enabling just sets the flag, and the next Update leaves the
// disabled state.
void CPropTazelTrashCan::SetEnabled(bool enabled) {
  m_bEnabled = enabled ? 1 : 0;
  if (!enabled && Progress().m_State != CTrashCanProgress::STATE_DISABLED)
    SetState(CTrashCanProgress::STATE_DISABLED);
}

// Order matters: the busy check comes first, then the clones are made, then the mallets move, and
// the switch judges the result of that move.
void CPropTazelTrashCan::Update(float seconds) {
  // Keeps NaN or infinity out of the pause clock and the mallets' jiggle clocks.
  if (!std::isfinite(seconds)) seconds = 0.0f;
  CPropPolygon::Update(seconds);
  CTrashCanProgress& p = Progress();
  const SBoardState board = ReadBoard();
  // A busy board interrupts whatever the mallets were doing. The shape target is kept, so a caught
  // shape waits until the can has charged again. As the left clone must exist, a restored state
  // survives the first Update.
  if (board.busy && m_bEnabled && m_pLeft && p.m_State != CTrashCanProgress::STATE_IDLE)
    p.m_State = CTrashCanProgress::STATE_IDLE;
  for (uint32_t side = 0; side < 2; ++side) {
    CPropTazelMallet* source = side == 0 ? m_pLeftTemplate : m_pRightTemplate;
    CPropTazelMallet*& clone = side == 0 ? m_pLeft : m_pRight;
    // A side is cloned once. If no mallet came of it, the next Update tries again.
    if (!source || clone) continue;
    clone = dynamic_cast<CPropTazelMallet*>(source->Clone());
    if (!clone) continue;
    clone->Attach();
    clone->StopJiggle();
    // Uses the distance from the level's record, so the clones of a resumed level appear where the
    // mallets stood.
    clone->SetDistance(p.m_fRetractionDistance);
  }
  if (m_pLeft) m_pLeft->Update(seconds);
  if (m_pRight) m_pRight->Update(seconds);
  const bool moving = MoveMallets(seconds);
  switch (p.m_State) {
    case CTrashCanProgress::STATE_IDLE:
      // Charging waits until the board is still and has a glyph in play. It starts from the
      // present distance and takes the full charge time.
      if (!board.busy && board.inPlay) {
        PlayAudioItem(m_ReboundSound);
        SetRetraction(m_fReadyDistance, m_fChargeTime);
        p.m_State = CTrashCanProgress::STATE_CHARGING;
      }
      break;
    case CTrashCanProgress::STATE_READY:
      // A shape may be dropped before the mallets are ready; the pause begins only when they have
      // stopped.
      if (moving || !p.GetShapeTarget()) break;
      if (!m_bPauseSoundPlayed) {
        m_bPauseSoundPlayed = 1;
        PlayAudioItem(m_PauseSound);
      }
      // With a pause of 1 second and updates of 0.25, four updates fill the clock and the fifth
      // releases the mallets.
      if (p.m_fTimePausing < m_fPauseTime) {
        p.m_fTimePausing += seconds;
        break;
      }
      PlayAudioItem(m_ReleaseSound);
      SetRetraction(0.0f, m_fCrunchTime);
      p.m_State = CTrashCanProgress::STATE_COMPACTING;
      break;
    case CTrashCanProgress::STATE_CHARGING:
      if (!moving) {
        PlayAudioItem(m_ChargedSound);
        SetState(CTrashCanProgress::STATE_READY);
      }
      break;
    case CTrashCanProgress::STATE_COMPACTING:
      if (!moving) {
        // The effect is spawned from the shape, so this has to come before the target is cleared
        // below.
        if (CProp* shape = p.GetShapeTarget()) {
          if (m_SquishSequence != 0) SpawnFrameSequenceProp(shape, DString("effects"), m_SquishSequence);
        }
        PlayAudioItem(m_SquishSound);
        EachMallet([](CPropTazelMallet* mallet) { mallet->StartJiggle(); });
        SetRetraction(m_fIdleDistance, m_fReboundTime);
        p.m_State = CTrashCanProgress::STATE_REBOUNDING;
        MarkDirtyArea();
        p.SetShapeTarget(nullptr);
        MarkDirtyArea();
      }
      break;
    case CTrashCanProgress::STATE_REBOUNDING:
      // Both the move back and the jiggle must be over, whichever takes longer: by default 0.25
      // seconds of rebound against 0.75 of jiggle.
      if (!moving && !(m_pLeft && m_pLeft->IsJiggling()) && !(m_pRight && m_pRight->IsJiggling()))
        SetState(CTrashCanProgress::STATE_CHARGING);
      break;
    case CTrashCanProgress::STATE_DISABLED:
      if (m_bEnabled) SetState(CTrashCanProgress::STATE_READY);
      break;
    default:
      break;
  }
}

// Catches the shape carried by the mouse that clicked inside the can's polygon. The mallets' state
// is not checked, so a drop during charging or rebounding is taken and crunched later.
void CPropTazelTrashCan::HandleMessage(CMessage* message) {
  // The type test has to come before the static_cast, which checks nothing itself.
  if (!message || message->GetType() != MouseDownMessageType()) return;
  auto* down = static_cast<CMouseDownMessage*>(message);
  if (ReadBoard().busy || !m_bEnabled || !(down->m_Buttons & 1)) return;
  const FPoint point{static_cast<float>(down->m_X), static_cast<float>(down->m_Y)};
  FPoint at;
  GetPosition(at);
  // The polygon is relative to the can: with the can at (400, 300), a click at (410, 300) is
  // tested as (10, 0).
  if (!GetPolygonRef().ContainsPoint(point.x - at.x, point.y - at.y)) return;
  // A mouse that has not joined the party is looked up as -1, and the same index must be used to
  // clear the shape below.
  const int32_t index =
      MouseParty::HasJoined(GetMessageMouseIndex(message)) ? GetMessageMouseIndex(message) : -1;
  CPropTazelShape* shape = MouseParty::GetShapeOnMouse(index);
  CTrashCanProgress& p = Progress();
  // The can holds one shape at a time; a second one stays on its mouse.
  if (!shape || p.GetShapeTarget()) return;
  MarkDirtyArea();
  PlayAudioItem(m_DropSound);
  p.SetShapeTarget(shape);
  CLevelInProgress::GetInstance()->RecordShapeAction(CLevelInProgress::ACTION_CRUSHED,
                                                     shape->GetStyleSheetIndex());
  MouseParty::SetShapeOnMouse(nullptr, index);
  if (auto* generator = dynamic_cast<CPropTazelFalconGenerator*>(
          GetPlayfieldStack().FindVisiblePropOfClass(CPropTazelFalconGenerator::SGetClassInfo()))) {
    // A falcon after this shape has to let go, since the can now holds it.
    if (CPropTazelFalcon* falcon = generator->FindFalconTargeting(shape)) falcon->ReleaseTarget();
  }
  // Moves the shape onto the can's own position and keeps its angle.
  shape->SetAngleAndPosition(shape->GetAngle(), at);
  if (CPropTazelShapeHintEye* eye = FindShapeHintEye()) eye->SetPulsing(false);
  MarkDirtyArea();
}

// The shape is drawn before the mallets, so they close over it. The mallets appear only once both
// clones exist.
void CPropTazelTrashCan::Draw() {
  CProp::Draw();
  if (auto* shape = dynamic_cast<CPropTazelShape*>(Progress().GetShapeTarget())) shape->DrawOnBoard();
  if (m_pLeft && m_pRight) {
    m_pLeft->Draw();
    m_pRight->Draw();
  }
}

// The defaults given here repeat the member initialisers in the class, so change both together.
// The size passed with an offset has to match the field's type.
void CPropTazelTrashCan::RegisterProperties(ClassInfo* info) {
  using T = CPropTazelTrashCan;
  info->SetCategory("Tazel");
  auto audio = [info](const char* name, uint32_t offset) {
    info->AddProperty(new CResourceReferenceProperty(name, offset, sizeof(int32_t), 0, &GetAudioList(),
                                                     kPropertyShown, nullptr));
  };
  auto number = [info](const char* name, const char* units, uint32_t offset, float value) {
    info->AddProperty(new CFloatProperty(name, units, offset, sizeof(float), 0, kPropertyShown, value,
                                         nullptr, 0.0f, 0.0f, 0.0f));
  };
  auto mallet = [info](const char* name, uint32_t offset) {
    info->AddProperty(new CObjectPointerProperty(name, offset, sizeof(CObject*), 0,
                                                 CPropTazelMallet::SGetClassInfo(), kPropertyShown));
  };
  info->AddProperty(new CResourceReferenceProperty("Shape Squished Sequence",
                                                   PROPERTY_OFFSET(T, m_SquishSequence), sizeof(int32_t), 0,
                                                   &GetSequenceList(), kPropertyShown, nullptr));
  audio("Sounds/Drop Shape On Trash Can Sound", PROPERTY_OFFSET(T, m_DropSound));
  audio("Sounds/Fully Charged Sound", PROPERTY_OFFSET(T, m_ChargedSound));
  audio("Sounds/Pause Before Release Sound", PROPERTY_OFFSET(T, m_PauseSound));
  audio("Sounds/Release Mallot Sound", PROPERTY_OFFSET(T, m_ReleaseSound));
  audio("Sounds/Squish Sound", PROPERTY_OFFSET(T, m_SquishSound));
  audio("Sounds/Rebound Sound", PROPERTY_OFFSET(T, m_ReboundSound));
  info->AddProperty(new CBoolProperty("Should Trash Can Start Ready", PROPERTY_OFFSET(T, m_bStartReady),
                                      sizeof(uint8_t), 0, kPropertyShown, 0, nullptr));
  mallet("Left Mallet To Clone", PROPERTY_OFFSET(T, m_pLeftTemplate));
  mallet("Right Mallet To Clone", PROPERTY_OFFSET(T, m_pRightTemplate));
  number("Distance From Squishing To Ready", "pixels", PROPERTY_OFFSET(T, m_fReadyDistance), 160.0f);
  number("Distance From Squishing To Idle", "pixels", PROPERTY_OFFSET(T, m_fIdleDistance), 35.0f);
  number("Distance From Squishing To Disabled", "pixels", PROPERTY_OFFSET(T, m_fDisabledDistance), 0.0f);
  number("Time To Fully Charge Mallets", "Seconds", PROPERTY_OFFSET(T, m_fChargeTime), 15.0f);
  number("Time To Pause Before Crunch", "Seconds", PROPERTY_OFFSET(T, m_fPauseTime), 1.0f);
  number("Time To Crunch Together", "Seconds", PROPERTY_OFFSET(T, m_fCrunchTime), 0.2f);
  number("Time To Rebound", "Seconds", PROPERTY_OFFSET(T, m_fReboundTime), 0.25f);
  number("Time To Reset", "Seconds", PROPERTY_OFFSET(T, m_fResetTime), 2.0f);
  number("Time To Retract", "Seconds", PROPERTY_OFFSET(T, m_fRetractTime), 1.0f);
  number("Time To Release", "Seconds", PROPERTY_OFFSET(T, m_fReleaseTime), 1.0f);
}

IMPLEMENT_CLASS(CPropTazelTrashCan, 1.0f, &CPropTazelTrashCan::RegisterProperties);

// Statements

CStatementResetTrashCan::CStatementResetTrashCan() { ConstructOwnProperties(); }
CStatementResetTrashCan::~CStatementResetTrashCan() { DestructOwnProperties(); }

// Acts on the game manager's can, not on a search for a visible one, and does nothing when there
// is none.
void CStatementResetTrashCan::Execute(ScriptExecutionContext&) {
  if (CPropTazelTrashCan* can = GetGameTrashCan()) can->Reset();
}

static void RegisterResetTrashCan(ClassInfo* info) { info->SetCategory("Tazel"); }
IMPLEMENT_CLASS(CStatementResetTrashCan, 1.0f, &RegisterResetTrashCan);

CStatementSetTrashCanEnabled::CStatementSetTrashCanEnabled() { ConstructOwnProperties(); }
CStatementSetTrashCanEnabled::~CStatementSetTrashCanEnabled() { DestructOwnProperties(); }

void CStatementSetTrashCanEnabled::Execute(ScriptExecutionContext&) {
  if (CPropTazelTrashCan* can = GetGameTrashCan()) can->SetEnabled(m_bEnable != 0);
}

void CStatementSetTrashCanEnabled::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Tazel");
  // The default is 0, so a statement left as it is disables the can.
  info->AddProperty(new CBoolProperty("Enable", PROPERTY_OFFSET(CStatementSetTrashCanEnabled, m_bEnable),
                                      sizeof(uint8_t), 0, kPropertyShown, 0, nullptr));
}

IMPLEMENT_CLASS(CStatementSetTrashCanEnabled, 1.0f, &CStatementSetTrashCanEnabled::RegisterProperties);
