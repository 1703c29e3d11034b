/*
 * Runs the falcons a player sends to carry shapes off a conveyor or the board. The generator's
 * Update feeds a clock; when it passes the light interval the perch gains a light, and a full set
 * of lights becomes one falcon in stock. Sending a falcon clones a template, takes one from the
 * stock and gives the clone a target; the generator then updates, draws, owns and finally deletes
 * it. A falcon follows a curve that meets the target halfway, grabs the shape when close and flies
 * out. Stock, light count and clock live in CLevelInProgress, so perch and generator work on the
 * same numbers.
 */
#include "game/elements/Falcons.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "blit/Color.h"
#include "core/Application.h"
#include "core/DString.h"
#include "frame/DirtyRectFrame.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "game/BoardServices.h"
#include "game/BoardState.h"
#include "game/Conveyor.h"
#include "game/LevelProp.h"
#include "game/Shape.h"
#include "game/elements/MouseParty.h"
#include "game/manager/GameManager.h"
#include "object/FloatProperty.h"
#include "object/IntProperty.h"
#include "object/ObjectPointerProperty.h"
#include "object/ResourceReferenceProperty.h"
#include "platform/InputMessages.h"
#include "platform/ScreenFrame.h"
#include "platform/sound/AudioObjects.h"
#include "player/LevelInProgress.h"
#include "playfield/PlayfieldLayout.h"
#include "script/PropFrameSequence.h"
#include "vector/Font.h"
#include "vector/FontList.h"

namespace {

constexpr float kDegrees = 180.0f / std::numbers::pi_v<float>;

// Index 0 stands for no sound, so an audio property left at 0 stays silent.
void PlayAudioItem(int32_t index) {
  if (index != 0) GetAudioList().PlayAudio(index, CAudioPlayParams{1.0f, 1.0f});
}

// An index of 0 or below means no sequence. FrameCount and FramesPerSecond turn the null into 0,
// so code that divides or takes a modulo by their results has to check for 0 first.
CSequence* SequenceAt(int32_t index) { return index > 0 ? GetSequenceList().GetAt(index) : nullptr; }

uint32_t FrameCount(int32_t index) {
  CSequence* sequence = SequenceAt(index);
  return sequence ? sequence->GetFrameCount() : 0;
}

float FramesPerSecond(int32_t index) {
  CSequence* sequence = SequenceAt(index);
  return sequence ? sequence->GetFramesPerSecond() : 0.0f;
}

FPoint ToPoint(const CFloatPair& pair) { return FPoint{pair.x, pair.y}; }

float Distance(const FPoint& a, const FPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// A glyph in a transition, its reveal words or its scrolling.
bool IsAnyGlyphBusy() {
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  for (uint32_t g = 0; g < board->GetNumGlyphs(); ++g) {
    const CGlyphStatus* status = board->GetGlyphStatus(g);
    // This is a range test, so it relies on the order of the status enum: a value inserted between
    // the two bounds counts as busy too. Glyphs with no status are skipped.
    if (status && status->m_Status >= GLYPH_TRANSITION && status->m_Status <= GLYPH_FORCE_SCROLL) return true;
  }
  return false;
}

// Returns a reference into CLevelInProgress, so Stock() += 1 changes the stored count itself. The
// count is unsigned; check for 0 before subtracting, as Launch does.
uint32_t& Stock() { return CLevelInProgress::GetInstance()->m_NumFalconsGenerated; }

CResourceReferenceProperty* SequenceReference(const char* name, uint32_t offset) {
  return new CResourceReferenceProperty(name, offset, sizeof(int32_t), 0, &GetSequenceList(), kPropertyShown,
                                        nullptr);
}

CResourceReferenceProperty* AudioReference(const char* name, uint32_t offset) {
  return new CResourceReferenceProperty(name, offset, sizeof(int32_t), 0, &GetAudioList(), kPropertyShown,
                                        nullptr);
}

CFloatProperty* Number(const char* name, const char* units, uint32_t offset, float value,
                       float minimum = 0.0f, float maximum = 0.0f) {
  return new CFloatProperty(name, units, offset, sizeof(float), 0, kPropertyShown, value, nullptr, minimum,
                            maximum, 0.0f);
}

CFloatPairProperty* Pair(const char* name, uint32_t offset) {
  return new CFloatPairProperty(name, offset, sizeof(CFloatPair), 0, kPropertyShown, 0.0f, 0.0f, nullptr);
}

}  // namespace

CPropTazelFalconGenerator* FindVisibleFalconGenerator() {
  return static_cast<CPropTazelFalconGenerator*>(
      GetPlayfieldStack().FindVisiblePropOfClass(CPropTazelFalconGenerator::SGetClassInfo()));
}

CPropTazelFalconGenerator* GetGameFalconGenerator() {
  // The dynamic_cast gives null when the key prop is missing or of another class, so callers need
  // a null check.
  return dynamic_cast<CPropTazelFalconGenerator*>(GetGameManager().GetKeyProp(KEY_PROP_FALCON_GENERATOR));
}

// Perch

CPropTazelFalconPerch::CPropTazelFalconPerch() { ConstructOwnProperties(); }
CPropTazelFalconPerch::~CPropTazelFalconPerch() { DestructOwnProperties(); }

// Refreshes the hover state, then banks a pending light. Without a generator the radius is 0, and
// as the distance test is a strict less-than, no mouse can then count as hovering.
void CPropTazelFalconPerch::Update(float seconds) {
  (void)seconds;
  CPropTazelFalconGenerator* generator = m_pOwner ? m_pOwner : FindVisibleFalconGenerator();
  const float radius = generator ? generator->m_fSelectionRadius : 0.0f;
  FPoint at;
  GetPosition(at);
  auto near = [&](int32_t mouse) {
    const CIntPair p = MouseParty::GetMousePosition(mouse);
    return Distance(FPoint{static_cast<float>(p.x), static_cast<float>(p.y)}, at) < radius;
  };
  bool hovered = false;
  const uint32_t mice = MouseParty::GetNumMice();
  // With fewer than two mice the position is asked for with index -1; otherwise the mice are tried
  // by index until one lies within the radius.
  if (mice < 2)
    hovered = near(-1);
  else
    for (uint32_t i = 0; i < mice && !hovered; ++i) hovered = near(static_cast<int32_t>(i));
  if (hovered != (m_bHovered != 0)) {
    m_bHovered = hovered ? 1 : 0;
    MarkDirtyArea();
  }
  // GenerateLight raises this flag and the generator updates the perch right after, so a light is
  // normally banked in the same tick. Clearing the flag makes one request count once.
  if (m_PendingLight) {
    MarkDirtyArea();
    m_PendingLight = 0;
    uint32_t& lights = CLevelInProgress::GetInstance()->m_NumFalconLights;
    lights += 1;
    // With a five-frame light sequence the count runs 1, 2, 3, 4, and the fifth light adds a
    // falcon and starts again at 0. Without a light sequence the frame count is 0, so a single
    // light is enough for a falcon.
    if (lights >= FrameCount(m_LightSequence)) {
      Stock() += 1;
      lights = 0;
    }
    MarkDirtyArea();
  }
}

void CPropTazelFalconPerch::Draw() {
  FPoint at;
  GetPosition(at);
  if (m_GeneratedSequence > 0)
    BlitSequenceFrameAndRecord(m_GeneratedSequence, 0, at.x, at.y, 0.0f, 1.0f, ColorWhite, 0, 0, 0);
  CFont* font = m_CountFont > 0 ? GetFontList().GetAt(m_CountFont) : nullptr;
  CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
  if (font && target) {
    DString text;
    text.Format("%d", static_cast<int32_t>(Stock()));
    const int32_t width = font->GetStringWidth(text);
    // Half the text width is taken off to centre the number: an anchor at x = 100 and a width of
    // 30 start the text at 85.
    const auto x = static_cast<int32_t>(std::lround(at.x + m_FontOffset.x)) - width / 2;
    const auto y = static_cast<int32_t>(std::lround(at.y + m_FontOffset.y));
    font->DrawText(target, x, y, text, CFont::kAlignLeft, 0);
  }
  // The light count doubles as the frame index, which works because Update resets it on reaching
  // the number of frames. The lights position is used as it stands, while the font offset is added
  // to the perch position.
  if (m_LightSequence > 0)
    BlitSequenceFrameAndRecord(m_LightSequence,
                               static_cast<int32_t>(CLevelInProgress::GetInstance()->m_NumFalconLights),
                               m_LightsPosition.x, m_LightsPosition.y, 0.0f, 1.0f, ColorWhite, 0, 0, 0);
  if (m_bHovered && m_HoverSequence > 0)
    BlitSequenceFrameAndRecord(m_HoverSequence, 0, at.x, at.y, 0.0f, 1.0f, ColorWhite, 0, 0, 0);
}

void CPropTazelFalconPerch::RegisterProperties(ClassInfo* info) {
  using T = CPropTazelFalconPerch;
  info->SetCategory("Tazel");
  info->AddAlias("CPropTazelBeetleHouse");
  info->AddProperty(Pair("Generating Lights Position", PROPERTY_OFFSET(T, m_LightsPosition)));
  info->AddProperty(Pair("Font Offset", PROPERTY_OFFSET(T, m_FontOffset)));
  info->AddProperty(SequenceReference("Hover Sequence", PROPERTY_OFFSET(T, m_HoverSequence)));
  info->AddProperty(SequenceReference("Light Sequence", PROPERTY_OFFSET(T, m_LightSequence)));
  info->AddProperty(SequenceReference("Generated Sequence", PROPERTY_OFFSET(T, m_GeneratedSequence)));
  info->AddProperty(new CResourceReferenceProperty("Falcon Count Font", PROPERTY_OFFSET(T, m_CountFont),
                                                   sizeof(int32_t), 0, &GetFontList(), kPropertyShown,
                                                   nullptr));
}

IMPLEMENT_CLASS(CPropTazelFalconPerch, 1.0f, &CPropTazelFalconPerch::RegisterProperties);

// Falcon

CPropTazelFalcon::CPropTazelFalcon() { ConstructOwnProperties(); }

// From Grab until it lets go, the falcon owns its shape, so destroying it in mid-flight destroys
// the carried shape as well. A shape it is still chasing is left alone.
CPropTazelFalcon::~CPropTazelFalcon() {
  // A grabbed shape left the belt or the board for good.
  if (m_bCarrying) delete GetTarget();
  m_Target.Set(nullptr);
  DestructOwnProperties();
}

CPropTazelShape* CPropTazelFalcon::GetTarget() const { return static_cast<CPropTazelShape*>(m_Target.Get()); }

// A non-null conveyor says the shape rides a belt; otherwise a glyph of 0 or more says where it
// lies on the board, and -1 means no glyph. Grab relies on this to take the shape from the right
// place. Setting a target does not pass ownership.
void CPropTazelFalcon::SetTarget(CPropTazelShape* shape, CPropTazelShapeConveyor* conveyor, int32_t glyph) {
  m_Target.Set(shape);
  m_pTargetConveyor = conveyor;
  m_TargetGlyph = glyph;
}

// Gives up the shape but not the flight: the clock runs on and the falcon flies the rest of its
// curve. With m_bCarrying cleared, neither the destructor nor the leaving state will delete the
// shape.
void CPropTazelFalcon::ReleaseTarget() {
  m_State = STATE_LEAVING;
  // A carried shape that is given up belongs to whoever took it (the trash can).
  m_bCarrying = 0;
  m_Target.Set(nullptr);
  m_pTargetConveyor = nullptr;
}

// Quadratic through three points: p0 at t = 0, p1 at t = 0.5 and p2 at t = 1. The weights add up
// to 1 for any t; at t = 0.25 they are 0.375, 0.75 and -0.125. Beyond t = 1 the curve carries on
// past p2, which lets a leaving falcon keep going until it is off the screen.
FPoint CPropTazelFalcon::CurvePoint(const FPoint& p0, const FPoint& p1, const FPoint& p2, float t) {
  const float a = 2.0f * (t - 1.0f) * (t - 0.5f);
  const float b = 1.0f - (2.0f * t - 1.0f) * (2.0f * t - 1.0f);
  const float c = 2.0f * t * (t - 0.5f);
  return FPoint{a * p0.x + b * p1.x + c * p2.x, a * p0.y + b * p1.y + c * p2.y};
}

void CPropTazelFalcon::PlayFlapIfDue() {
  if (m_fFlightFrame < m_fFlapFrame) {
    m_bFlapSoundPlayed = 0;
  } else if (!m_bFlapSoundPlayed) {
    PlayAudioItem(m_FlapSound);
    m_bFlapSoundPlayed = 1;
  }
}

// Picks the wing frame from the distance left while approaching, or from elapsed time while
// leaving. Both ways keep the result within the sequence before the flap sound is checked.
void CPropTazelFalcon::AdvanceFlightFrame(float seconds, float distance, bool byDistance) {
  const uint32_t n = FrameCount(m_FlightSequence);
  const float f = FramesPerSecond(m_FlightSequence);
  // Without frames the modulo below would divide by zero.
  if (n == 0) {
    m_fFlightFrame = 0.0f;
    return;
  }
  if (byDistance) {
    // The wings beat with the distance still to fly.
    const float steps = f > 0.0f ? std::floor(distance * m_fFlightTime / f) : 0.0f;
    const double sum = std::isfinite(steps) ? double(steps) + double(m_fFlapFrame) : 0.0;
    // Clamping comes before the cast because converting a double outside the int64 range is
    // undefined behaviour.
    const auto whole = static_cast<int64_t>(std::clamp(sum, -1e15, 1e15));
    // The second modulo keeps the remainder non-negative even for a negative sum. Example with 12
    // frames at 25 per second, a flight time of 5 and a distance of 100: 20 steps plus a flap
    // frame of 9 make 29, the remainder is 5 and the frame is 7. At distance 95 it is 8, so frames
    // count upwards as the falcon closes in.
    const int64_t mod = ((whole % int64_t(n)) + int64_t(n)) % int64_t(n);
    int64_t frame = int64_t(n) - mod;
    if (frame >= int64_t(n)) frame = 0;
    m_fFlightFrame = static_cast<float>(frame);
  } else {
    m_fFlightFrame += f * seconds;
    // Wrapping goes back to exactly 0 and drops any fraction past the end.
    if (!std::isfinite(m_fFlightFrame) || m_fFlightFrame >= static_cast<float>(n)) m_fFlightFrame = 0.0f;
  }
  PlayFlapIfDue();
}

// Takes the shape over from its conveyor or board place and turns the falcon towards the exit.
// From here the falcon is responsible for deleting the shape.
void CPropTazelFalcon::Grab(CPropTazelShape* target) {
  FPoint at;
  FPoint shapeAt;
  GetPosition(at);
  target->GetPosition(shapeAt);
  // Keeps the gap between shape and falcon at the moment of the grab, so the leaving state can
  // move both together without a jump.
  m_GrabOffset = FPoint{shapeAt.x - at.x, shapeAt.y - at.y};
  if (m_pTargetConveyor) {
    m_pTargetConveyor->RemoveShape(target);
  } else if (m_TargetGlyph >= 0) {
    if (CPropTazelLevel* level = GetGameManager().GetLevelProp())
      level->RemovePlacedShape(static_cast<uint32_t>(m_TargetGlyph), target);
  }
  if (MouseParty::GetShapeOnMouse(-1) == target) MouseParty::SetShapeOnMouse(nullptr, -1);
  m_bCarrying = 1;
  // The wings resume at the flap frame. The sound flag was cleared when the attack began, so the
  // next time-driven step can sound a flap at once.
  m_fFlightFrame = m_fFlapFrame;
  m_State = STATE_LEAVING;
  PlayAudioItem(m_AttackSound);
  const uint32_t primitives = target->GetPrimitiveCount();
  // Shapes of 0 or 1 primitives get the small effect, 2 to 4 the medium one, and 5 or more the
  // large one.
  const int32_t effect = primitives < 2 ? m_SmallEffect : primitives < 5 ? m_MediumEffect : m_LargeEffect;
  if (effect > 0) SpawnFrameSequenceProp(target, DString("effects"), effect);
  if (CPropTazelFalconGenerator* generator = FindVisibleFalconGenerator()) {
    // Other falcons after the same shape are sent away, so that one falcon alone carries it and
    // later deletes it.
    for (uint32_t i = 0; i < generator->GetNumFlyingFalcons(); ++i) {
      CPropTazelFalcon* other = generator->GetFlyingFalcon(i);
      if (other && other != this && other->GetTarget() == target) other->ReleaseTarget();
    }
  }
}

// Moves the falcon along its curve first and then runs its state. As t is taken before this tick's
// seconds are added to the clock, the position trails the clock by one tick.
void CPropTazelFalcon::Update(float seconds) {
  CProp::Update(seconds);
  MarkDirtyArea();
  // A flight time of 0 or less flies the whole path at once.
  const float flightTime = m_fFlightTime > 1e-3f ? m_fFlightTime : 1e-3f;
  const float t = m_fFlightClock / flightTime;
  float d = 0.0f;
  CPropTazelShape* target = GetTarget();
  if (m_State == STATE_LAUNCHED) {
    PlayAudioItem(m_SpawnSound);
    if (CPropTazelFalconGenerator* generator = FindVisibleFalconGenerator()) {
      // Both ends of the path are copied at launch, so moving the generator's positions later does
      // not bend the path of a falcon already in the air.
      m_P2 = ToPoint(generator->m_ExitPosition);
      m_P0 = ToPoint(generator->m_SpawnPosition);
    }
    if (target) {
      target->GetPosition(m_P1);
      // Targets in the right part of the screen move the start along with them: a target at x =
      // 500 shifts it 100 to the right.
      if (m_P1.x > 400.0f) m_P0.x += m_P1.x - 400.0f;
      if (m_P1.y < 300.0f) m_P0.y -= m_P1.y;
    } else {
      m_P1 = m_P2;
    }
  } else {
    // If the main mouse picks the shape up before the grab, the player keeps it. The state is now
    // leaving, so the switch below takes that branch in this same tick.
    if (target && MouseParty::GetShapeOnMouse(-1) == target && !m_bCarrying) {
      ReleaseTarget();
      target = nullptr;
    }
    float extent = 0.0f;
    FPoint targetAt{0.0f, 0.0f};
    if (target) {
      target->GetPosition(targetAt);
      extent = target->GetUpperExtent() * 2.0f / 3.0f;
      // The middle of the curve follows the target, so a shape moving on a belt is still met at t
      // = 0.5. Once the falcon is leaving the point stays fixed; a carried shape moves with the
      // falcon, and following it would feed the falcon's own motion back into the path.
      if (m_State != STATE_LEAVING) m_P1 = FPoint{targetAt.x - 20.0f, targetAt.y - 20.0f - extent};
    }
    FPoint old;
    GetPosition(old);
    const FPoint now = CurvePoint(m_P0, m_P1, m_P2, t);
    if (std::isfinite(now.x) && std::isfinite(now.y)) SetPosition(now);
    // The angle follows the last step: straight left gives 0 degrees and straight towards larger y
    // gives -90. The floor rises from -35 at t = 0 through -8.75 at t = 0.25 to 0 at t = 0.5, so a
    // downward tilt levels out before the target is reached. Past the midpoint the angle is held
    // at 0.
    float angle = std::atan2(old.x - now.x, now.y - old.y) * kDegrees - 90.0f;
    const float floor = -140.0f * (t - 0.5f) * (t - 0.5f);
    if (angle < floor) angle = floor;
    if (t > 0.5f) angle = 0.0f;
    if (std::isfinite(angle)) m_fAngle = angle;
    // The 20-pixel shift mirrors the one in m_P1, so the distance comes to 0 when the falcon sits
    // on the middle point of its curve.
    if (target) d = Distance(FPoint{now.x + 20.0f, now.y + 20.0f}, FPoint{targetAt.x, targetAt.y - extent});
    if (!std::isfinite(d)) d = 0.0f;
  }

  switch (m_State) {
    case STATE_LAUNCHED: {
      const uint32_t frames = FrameCount(m_WakeUpSequence);
      m_fWakeUpClock += FramesPerSecond(m_WakeUpSequence) * seconds;
      const float last = frames > 0 ? static_cast<float>(frames - 1) : 0.0f;
      // Written as a negated comparison so that a NaN clock also falls back to the last frame. The
      // state lasts for a single update.
      if (!(m_fWakeUpClock <= last)) m_fWakeUpClock = last;
      m_State = STATE_FLYING;
      break;
    }
    case STATE_FLYING: {
      m_fFlightClock += seconds;
      // The time limit covers conveyor targets; a falcon sent to a board shape keeps flying
      // towards it however long it takes.
      if (!target || (m_pTargetConveyor && m_fFlightClock >= m_fMaxFlightTime)) {
        ReleaseTarget();
        break;
      }
      const float attackFps = FramesPerSecond(m_AttackSequence);
      // Share of the flight that the attack animation fills. Ten frames at 10 per second last 1
      // second, or 0.2 of a 5-second flight, so the attack starts at t = 0.3 and its length ends
      // at the midpoint, where the shape is met. A rate of 0 starts the attack at t = 0.5.
      m_fAttackFraction =
          attackFps > 0.0f ? static_cast<float>(FrameCount(m_AttackSequence)) / attackFps / flightTime : 0.0f;
      if (t >= 0.5f - m_fAttackFraction) {
        PlayAudioItem(m_FlapSound);
        m_State = STATE_ATTACKING;
        m_bFlapSoundPlayed = 0;
      } else {
        AdvanceFlightFrame(seconds, d, true);
      }
      break;
    }
    case STATE_ATTACKING: {
      m_fFlightClock += seconds;
      if (!target) {
        ReleaseTarget();
        break;
      }
      const uint32_t n = FrameCount(m_AttackSequence);
      const float f = FramesPerSecond(m_AttackSequence);
      if (n > 0) {
        const float steps = f > 0.0f ? std::floor(d * m_fFlightTime / f) : 0.0f;
        const auto whole =
            static_cast<int64_t>(std::isfinite(steps) ? std::clamp(steps, -1e15f, 1e15f) : 0.0f);
        // Distance drives the attack frame as well, but the end is capped rather than wrapped.
        // With 10 frames at 10 per second and a flight time of 5, distance 12 gives 6 steps and
        // frame 4; distance 0 gives 10, which is cut to the last frame, 9.
        const int64_t frame = int64_t(n) - ((whole % int64_t(n)) + int64_t(n)) % int64_t(n);
        m_fAttackFrame = static_cast<float>(std::min<int64_t>(frame, int64_t(n) - 1));
      }
      // Within 10 pixels counts as contact, since ticks seldom land exactly on the target point.
      if (d < 10.0f) Grab(target);
      break;
    }
    case STATE_LEAVING: {
      m_fFlightClock += seconds;
      FPoint at;
      GetPosition(at);
      if (m_bCarrying && target) target->SetPosition(FPoint{at.x + m_GrabOffset.x, at.y + m_GrabOffset.y});
      // The falcon lives on while it is inside the 800 by 600 area widened by 50 pixels on each
      // side, so it does not vanish at the very edge.
      if (at.x >= -50.0f && at.x <= 850.0f && at.y >= -50.0f && at.y <= 650.0f) {
        AdvanceFlightFrame(seconds, 0.0f, false);
        if (target) target->MarkDirtyArea();
        MarkDirtyArea();
      } else {
        // The shape has left with its falcon and goes first. Clearing the flag keeps the
        // destructor from deleting it a second time; the falcon itself is deleted by the generator
        // once it sees the deletion mark.
        if (m_bCarrying) delete target;
        m_bCarrying = 0;
        m_Target.Set(nullptr);
        MarkForDeletion();
      }
      break;
    }
    default:
      break;
  }
}

// Draws by state, putting the shape down before the falcon so that the bird covers it.
void CPropTazelFalcon::Draw() {
  CProp::Draw();
  FPoint at;
  GetPosition(at);
  switch (m_State) {
    case STATE_LAUNCHED:
      if (m_WakeUpSequence > 0) {
        if (m_fWakeUpClock >= 8.0f && m_IdleSequence > 0)
          BlitSequenceFrameAndRecord(m_IdleSequence, 0, at.x, at.y, 180.0f, m_fScale, ColorWhite, 0, 0, 0);
        CPropTazelFalconGenerator* generator = FindVisibleFalconGenerator();
        // Waking up is shown at the perch, not at the falcon's own position, which Launch has set
        // to the spawn point.
        const FPoint perch = generator ? ToPoint(generator->m_PerchPosition) : at;
        BlitSequenceFrameAndRecord(m_WakeUpSequence, static_cast<int32_t>(m_fWakeUpClock), perch.x, perch.y,
                                   0.0f, 1.0f, ColorWhite, 0, 0, 0);
      }
      break;
    case STATE_FLYING:
    case STATE_LEAVING:
      // A grabbed shape has been taken off the belt or board, so the falcon draws it itself.
      if (m_State == STATE_LEAVING && m_bCarrying)
        if (CPropTazelShape* carried = GetTarget()) carried->DrawOnBoard();
      if (m_FlightSequence > 0)
        BlitSequenceFrameAndRecord(m_FlightSequence, static_cast<int32_t>(m_fFlightFrame), at.x, at.y,
                                   m_fAngle, m_fScale, ColorWhite, 0, 0, 0);
      break;
    case STATE_ATTACKING:
      if (m_pTargetConveyor)
        if (CPropTazelShape* target = GetTarget()) target->DrawInList();
      if (m_AttackSequence > 0)
        BlitSequenceFrameAndRecord(m_AttackSequence, static_cast<int32_t>(m_fAttackFrame), at.x, at.y,
                                   m_fAngle, m_fScale, ColorWhite, 0, 0, 0);
      break;
    default:
      break;
  }
}

void CPropTazelFalcon::RegisterProperties(ClassInfo* info) {
  using T = CPropTazelFalcon;
  info->SetCategory("Tazel");
  info->AddAlias("CPropTazelBeetle");
  info->AddProperty(SequenceReference("Idle Sequence", PROPERTY_OFFSET(T, m_IdleSequence)));
  info->AddProperty(SequenceReference("Wake Up Sequence", PROPERTY_OFFSET(T, m_WakeUpSequence)));
  // The property is called a walk, but the sequence serves the flying and leaving states.
  info->AddProperty(SequenceReference("Walk Sequence", PROPERTY_OFFSET(T, m_FlightSequence)));
  info->AddProperty(SequenceReference("Attack Sequence", PROPERTY_OFFSET(T, m_AttackSequence)));
  info->AddProperty(Number("Scale Factor", "", PROPERTY_OFFSET(T, m_fScale), 1.0f));
  info->AddProperty(Number("Max Flight Time", "seconds", PROPERTY_OFFSET(T, m_fMaxFlightTime), 10.0f));
  info->AddProperty(Number("Flight Time", "seconds", PROPERTY_OFFSET(T, m_fFlightTime), 5.0f));
  // This one value has three uses: it is the frame that triggers the flap sound, it shifts the
  // distance-driven wing frames, and it is where the wings resume after a grab.
  info->AddProperty(Number("Frame Offset For Flight to Attack Transition", "frames",
                           PROPERTY_OFFSET(T, m_fFlapFrame), 9.0f));
  info->AddProperty(SequenceReference("Small Shape Attacked Sequence", PROPERTY_OFFSET(T, m_SmallEffect)));
  info->AddProperty(SequenceReference("Medium Shape Attacked Sequence", PROPERTY_OFFSET(T, m_MediumEffect)));
  info->AddProperty(SequenceReference("Large Shape Attacked Sequence", PROPERTY_OFFSET(T, m_LargeEffect)));
  info->AddProperty(AudioReference("Flapping Wings Sound", PROPERTY_OFFSET(T, m_FlapSound)));
  info->AddProperty(AudioReference("Attack Shape Sound", PROPERTY_OFFSET(T, m_AttackSound)));
  info->AddProperty(AudioReference("Spawn Sound", PROPERTY_OFFSET(T, m_SpawnSound)));
}

IMPLEMENT_CLASS(CPropTazelFalcon, 1.0f, &CPropTazelFalcon::RegisterProperties);

// Generator

CPropTazelFalconGenerator::CPropTazelFalconGenerator() { ConstructOwnProperties(); }

// The generator owns its perch and its falcons. Deleting a falcon that is carrying a shape deletes
// that shape too.
CPropTazelFalconGenerator::~CPropTazelFalconGenerator() {
  delete m_pPerch;
  m_pPerch = nullptr;
  for (CPropTazelFalcon* falcon : m_Falcons) delete falcon;
  m_Falcons.clear();
  DestructOwnProperties();
}

void CPropTazelFalconGenerator::StartScript() {
  CProp::StartScript();
  // The first light comes about a second after the script starts.
  CLevelInProgress::GetInstance()->m_fFalconSecondsSinceLastGeneration = m_fLightTime - 1.0f;
}

void CPropTazelFalconGenerator::PlayNoFalconsSound() { PlayAudioItem(m_NoFalconsSound); }
void CPropTazelFalconGenerator::PlayAttachSound() { PlayAudioItem(m_AttachSound); }

// Creates a falcon at the spawn point and hands it to m_Falcons, which owns it. The caller gets a
// borrowed pointer and must set the target before the next update, because the launched state
// builds the path from it.
CPropTazelFalcon* CPropTazelFalconGenerator::Launch(CPropTazelShape* shape) {
  // A stock of 0 would wrap to four billion falcons: nothing goes and nothing is recorded.
  if (!shape || !m_pFalconTemplate || Stock() == 0) return nullptr;
  auto* falcon = dynamic_cast<CPropTazelFalcon*>(m_pFalconTemplate->Clone());
  if (!falcon) return nullptr;
  // The stock is charged after the clone has succeeded, so a failed launch costs nothing.
  Stock() -= 1;
  if (m_pPerch) m_pPerch->MarkDirtyArea();
  falcon->SetPosition(ToPoint(m_SpawnPosition));
  m_Falcons.push_back(falcon);
  return falcon;
}

// Returns false with nothing spent or recorded when no falcon can be launched. The glyph of -1
// marks the target as not lying on the board.
bool CPropTazelFalconGenerator::SendFalconToConveyorShape(CPropTazelShapeConveyor* conveyor,
                                                          CPropTazelShape* shape) {
  CPropTazelFalcon* falcon = Launch(shape);
  if (!falcon) return false;
  falcon->SetTarget(shape, conveyor, -1);
  CLevelInProgress::GetInstance()->RecordShapeAction(CLevelInProgress::ACTION_HAWKED_FROM_CONVEYOR,
                                                     shape->GetStyleSheetIndex());
  return true;
}

// The null conveyor makes Grab remove the shape through its glyph, and also exempts this flight
// from the time limit.
bool CPropTazelFalconGenerator::SendFalconToBoardShape(uint32_t glyph, CPropTazelShape* shape) {
  CPropTazelFalcon* falcon = Launch(shape);
  if (!falcon) return false;
  falcon->SetTarget(shape, nullptr, static_cast<int32_t>(glyph));
  CLevelInProgress::GetInstance()->RecordShapeAction(CLevelInProgress::ACTION_HAWKED_FROM_BOARD,
                                                     shape->GetStyleSheetIndex());
  return true;
}

CPropTazelFalcon* CPropTazelFalconGenerator::FindFalconTargeting(CPropTazelShape* shape,
                                                                 CPropTazelFalcon* except) {
  // Falcons that have given up hold a null target, so searching for null would wrongly match one
  // of them.
  if (!shape) return nullptr;
  for (CPropTazelFalcon* falcon : m_Falcons)
    if (falcon != except && falcon->GetTarget() == shape) return falcon;
  return nullptr;
}

// Cancels a light that is still pending. Lights already banked and the generation clock stay as
// they are.
void CPropTazelFalconGenerator::ResetLight() {
  if (!m_pPerch) return;
  m_pPerch->MarkDirtyArea();
  m_pPerch->SetPendingLight(false);
}

// Adds straight to the stock and does not apply m_MaxFalcons, which limits the generation of
// lights. Nothing is added before the perch exists or for a count of 0 or less.
void CPropTazelFalconGenerator::AwardFalcons(int32_t count) {
  if (!m_pPerch) return;
  for (int32_t i = 0; i < count; ++i) {
    Stock() += 1;
    m_pPerch->MarkDirtyArea();
  }
}

// The clock restarts even with a full stock, so no time is saved up: after a falcon is sent, the
// next light has to wait out what remains of the current interval. Comparing as 64-bit signed
// values keeps a negative maximum from turning into a huge unsigned one.
void CPropTazelFalconGenerator::GenerateLight() {
  CLevelInProgress::GetInstance()->m_fFalconSecondsSinceLastGeneration = 0.0f;
  if (m_pPerch && static_cast<int64_t>(Stock()) < static_cast<int64_t>(m_MaxFalcons))
    m_pPerch->SetPendingLight(true);
}

// Falcons are updated before the perch and the pause checks, so those in the air keep flying while
// light generation is paused or the board is busy.
void CPropTazelFalconGenerator::Update(float seconds) {
  for (size_t i = 0; i < m_Falcons.size();) {
    CPropTazelFalcon* falcon = m_Falcons[i];
    falcon->Update(seconds);
    if (falcon->IsMarkedForDeletion()) {
      // Erasing moves the next falcon into slot i, so the index advances when the falcon is kept
      // and stays put otherwise.
      m_Falcons.erase(m_Falcons.begin() + static_cast<std::ptrdiff_t>(i));
      delete falcon;
    } else {
      ++i;
    }
  }
  // The perch is cloned on the first update that finds a template. Until then the light clock
  // stands still and AwardFalcons does nothing.
  if (!m_pPerch) {
    if (!m_pPerchTemplate) return;
    m_pPerch = dynamic_cast<CPropTazelFalconPerch*>(m_pPerchTemplate->Clone());
    if (!m_pPerch) return;
    m_pPerch->SetPosition(ToPoint(m_PerchPosition));
    m_pPerch->SetOwner(this);
  }
  auto* level = GetGameManager().GetLevelProp();
  if (!m_bPaused && !(level && level->IsBoardBusy())) {
    float& clock = CLevelInProgress::GetInstance()->m_fFalconSecondsSinceLastGeneration;
    clock += seconds;
    // The clock must exceed the interval, and GenerateLight sets it to 0 instead of subtracting
    // the interval, so at most one light comes per update however long the tick is.
    if (clock > m_fLightTime) GenerateLight();
  }
  m_pPerch->Update(seconds);
}

// Lets a press on the perch pick up a falcon or put it back. Presses are ignored while a glyph is
// busy or while that mouse already holds a shape.
void CPropTazelFalconGenerator::HandleMessage(CMessage* message) {
  if (!message || message->GetType() != MouseDownMessageType()) return;
  auto* down = static_cast<CMouseDownMessage*>(message);
  if (!(down->m_Buttons & 1) || IsAnyGlyphBusy()) return;
  const int32_t index = GetMessageMouseIndex(message);
  // An index that has not joined the mouse party is treated as -1.
  const int32_t mouse = MouseParty::HasJoined(index) ? index : -1;
  if (MouseParty::GetShapeOnMouse(mouse)) return;
  const float d = Distance(FPoint{static_cast<float>(down->m_X), static_cast<float>(down->m_Y)},
                           ToPoint(m_PerchPosition));
  // The negated test also turns away a NaN distance.
  if (!(d < m_fSelectionRadius)) return;
  if (MouseParty::IsFalconAttachedToMouse(mouse)) {
    MouseParty::SetFalconAttachedToMouse(false, mouse);
    const int32_t cursor = GetSequenceList().Find("Menu Cursor");
    if (cursor >= 0) MouseParty::SetCurrentCursor(GetSequenceList().GetAt(cursor));
  } else if (Stock() > 0) {
    PlayAttachSound();
    MouseParty::SetFalconAttachedToMouse(true, mouse);
    message->m_Handled = 1;
  } else {
    PlayNoFalconsSound();
  }
}

void CPropTazelFalconGenerator::Draw() {
  // In the level editor a small cross, 8 pixels to either side, marks the perch position even
  // before a perch has been cloned.
  if (IsLevelEditorWindowOpen()) {
    if (CDirtyRectFrame* target = GetCurrentDirtyRectFrame()) {
      const auto x = static_cast<int32_t>(m_PerchPosition.x);
      const auto y = static_cast<int32_t>(m_PerchPosition.y);
      const CColor yellow = CColor::CColorRGBA(255, 255, 0, 255);
      target->DrawLineThin(x - 8, y, x + 8, y, yellow);
      target->DrawLineThin(x, y - 8, x, y + 8, yellow);
    }
  }
  if (m_pPerch) m_pPerch->Draw();
  // Drawn after the perch so that falcons pass in front of it.
  for (CPropTazelFalcon* falcon : m_Falcons) falcon->Draw();
}

void CPropTazelFalconGenerator::DrawEditorIcon() { CProp::DrawEditorIcon(); }

void CPropTazelFalconGenerator::RegisterProperties(ClassInfo* info) {
  using T = CPropTazelFalconGenerator;
  info->SetCategory("Tazel");
  info->AddAlias("CPropTazelBeetleGenerator");
  // StartScript sets the clock to this time less 1 second, so the minimum of 1.5 makes it start at
  // 0.5 and the default of 20 at 19.
  info->AddProperty(
      Number("Time To Generate One Light", "seconds", PROPERTY_OFFSET(T, m_fLightTime), 20.0f, 1.5f, 1e9f));
  info->AddProperty(new CObjectPointerProperty("Falcon To Clone", PROPERTY_OFFSET(T, m_pFalconTemplate),
                                               sizeof(CObject*), 0, CPropTazelFalcon::SGetClassInfo(),
                                               kPropertyShown));
  info->AddProperty(new CObjectPointerProperty("Falcon Perch To Clone", PROPERTY_OFFSET(T, m_pPerchTemplate),
                                               sizeof(CObject*), 0, CPropTazelFalconPerch::SGetClassInfo(),
                                               kPropertyShown));
  info->AddProperty(new CIntProperty("Max Falcons", PROPERTY_OFFSET(T, m_MaxFalcons), sizeof(int32_t), 0,
                                     kPropertyShown, 15, nullptr, 0, 0));
  info->AddProperty(
      Number("Falcon Selection Radius", "pixels", PROPERTY_OFFSET(T, m_fSelectionRadius), 24.0f));
  info->AddProperty(Pair("Perchs/Falcon Perch Position", PROPERTY_OFFSET(T, m_PerchPosition)));
  info->AddProperty(Pair("Falcon Spawn Position", PROPERTY_OFFSET(T, m_SpawnPosition)));
  info->AddProperty(Pair("Falcon Exit Position", PROPERTY_OFFSET(T, m_ExitPosition)));
  info->AddProperty(AudioReference("No Falcons Sound", PROPERTY_OFFSET(T, m_NoFalconsSound)));
  info->AddProperty(AudioReference("Attach Falcon To Mouse Sound", PROPERTY_OFFSET(T, m_AttachSound)));
}

IMPLEMENT_CLASS(CPropTazelFalconGenerator, 1.0f, &CPropTazelFalconGenerator::RegisterProperties);
