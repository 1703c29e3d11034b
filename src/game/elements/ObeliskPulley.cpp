/*
 * Shows success reaching the obelisk as a weight flying onto a pulley rope, and gives scripts
 * their statements and expression for feeding, resetting, pausing and reading the tower. A success
 * statement either adds to the obelisk directly or clones a pulley onto the hud layer. That pulley
 * runs a state machine in Update: it finds the obelisk and any rival pulley, flies its weight in,
 * pays in the success, then follows the tower until it stands still and fades out. Rope geometry
 * is derived from the obelisk's visual percentage, so the tower drives the rope. Pulleys share
 * work by reading each other's state, and a latecomer gives up its own rope.
 */
#include "game/elements/ObeliskPulley.h"

#include <algorithm>
#include <cmath>

#include "frame/DirtyRectFrame.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "game/elements/Obelisk.h"
#include "object/BoolProperty.h"
#include "object/FloatProperty.h"
#include "object/IntProperty.h"
#include "object/ObjectPointerProperty.h"
#include "object/ResourceReferenceProperty.h"
#include "platform/ScreenFrame.h"
#include "platform/sound/AudioObjects.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "vector/Shape2D.h"
#include "vector/TexturedRenderer.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// Index 0 means that no sound is set, so it is skipped before the audio list is asked.
void PlayAudioItem(int32_t index) {
  if (index != 0) GetAudioList().PlayAudio(index, CAudioPlayParams{1.0f, 1.0f});
}

// Elapsed share of a span; a span of 0 (or less) is over at once.
float Share(float elapsed, float span) { return span > 0.0f ? std::clamp(elapsed / span, 0.0f, 1.0f) : 1.0f; }

// Rounds to nearest by adding 0.5 before the cast truncates: 127.5 becomes 128, and the clamp
// keeps 255 at 255.5, which still fits a byte. NaN and infinities become 0, since casting them
// would be undefined.
uint8_t Alpha(float value) {
  return static_cast<uint8_t>(std::clamp(std::isfinite(value) ? value : 0.0f, 0.0f, 255.0f) + 0.5f);
}

// Weighting both ends gives exactly a at t = 0 and exactly b at t = 1 for finite points.
FPoint Lerp(const FPoint& a, const FPoint& b, float t) {
  return {a.x * (1.0f - t) + b.x * t, a.y * (1.0f - t) + b.y * t};
}

// The play screen's "hud" layer: the serving layout's, else the topmost one on the stack, since a
// statement may run from an overlay over the play screen (the developers' panel).
CPlayfieldLayer* HudLayer() {
  const DString name("hud");
  if (CPlayfieldLayout* layout = GetCurrentPlayfieldLayout())
    if (CPlayfieldLayer* hud = layout->FindLayer(name)) return hud;
  CPlayfieldStack& stack = GetPlayfieldStack();
  // The test decrements before the body runs, so i goes from count - 1 down to 0 without the
  // unsigned counter wrapping, and an empty stack skips the loop.
  for (uint32_t i = stack.GetCount(); i-- > 0;)
    if (CPlayfieldLayout* layout = stack.GetLayout(i))
      if (CPlayfieldLayer* hud = layout->FindLayer(name)) return hud;
  return nullptr;
}

}  // namespace

// Weight

CPropTazelWeight::CPropTazelWeight() {
  ConstructOwnProperties();
  // The same pair is registered below as the default of "Offset"; change both together.
  m_Offset = CFloatPair{2.0f, -15.0f};
}
CPropTazelWeight::~CPropTazelWeight() { DestructOwnProperties(); }

void CPropTazelWeight::Draw() {
  CProp::Draw();
  FPoint at;
  GetPosition(at);
  // The pivot may be negative (its y heads for -15 by default), and casting a negative float
  // straight to unsigned is undefined. Going through int32_t keeps the bit pattern of the signed
  // value.
  BlitSequenceFrameAndRecord(m_Sequence, 0, at.x, at.y, m_fRotation, m_fScale, m_Colour, 0,
                             static_cast<uint32_t>(static_cast<int32_t>(std::lround(m_Pivot.x))),
                             static_cast<uint32_t>(static_cast<int32_t>(std::lround(m_Pivot.y))));
}

void CPropTazelWeight::RegisterProperties(ClassInfo* info) {
  using T = CPropTazelWeight;
  info->SetCategory("Tazel");
  info->AddProperty(new CResourceReferenceProperty("Sequence Index", PROPERTY_OFFSET(T, m_Sequence),
                                                   sizeof(int32_t), 0, &GetSequenceList(), kPropertyShown,
                                                   nullptr));
  info->AddProperty(new CFloatProperty("Scale", "", PROPERTY_OFFSET(T, m_fScale), sizeof(float), 0,
                                       kPropertyShown, 1.0f, nullptr, 0.0f, 0.0f, 0.0f));
  info->AddProperty(new CFloatPairProperty("Offset", PROPERTY_OFFSET(T, m_Offset), sizeof(CFloatPair), 0,
                                           kPropertyShown, 2.0f, -15.0f, nullptr));
}

IMPLEMENT_CLASS(CPropTazelWeight, 1.0f, &CPropTazelWeight::RegisterProperties);

// Pulley

CPropTazelObeliskPulley::CPropTazelObeliskPulley() { ConstructOwnProperties(); }

CPropTazelObeliskPulley::~CPropTazelObeliskPulley() {
  // The weight is this pulley's own clone, made in STATE_STARTING, and no layer is given it here,
  // so it is deleted with the pulley. It is null if the pulley never got that far or had nothing
  // to clone.
  delete m_pWeight;
  DestructOwnProperties();
}

// Length of the weight's side of the rope. It grows as the tower rises: with an initial length of
// 100 and a slide range of 100, a visual level of 50 gives 150. The level is clamped to 0..100 so
// the rope stays within the slide range, and without an obelisk the initial length is used.
float CPropTazelObeliskPulley::RopeLength() {
  if (!m_pObelisk) return m_fInitialRopeLength;
  const float v = std::clamp(m_pObelisk->Progress().m_fVisualSuccessPercent, 0.0f, 100.0f);
  return m_fInitialRopeLength + v * m_pObelisk->m_fTowerSlideRange / 100.0f;
}

// Pixels the tower still has to climb, the counterpart of RopeLength: what one side loses the
// other gains. A slide range of 100 at a visual level of 25 leaves 75; at 100, or without an
// obelisk, nothing is left.
float CPropTazelObeliskPulley::RemainingRise() {
  if (!m_pObelisk) return 0.0f;
  const float v = std::clamp(m_pObelisk->Progress().m_fVisualSuccessPercent, 0.0f, 100.0f);
  return m_pObelisk->m_fTowerSlideRange - v * m_pObelisk->m_fTowerSlideRange / 100.0f;
}

// Pays in the success and the bonus shapes; without an obelisk nothing happens. It keeps no record
// of having run, so the states decide when it is called.
void CPropTazelObeliskPulley::Deliver() {
  if (m_pObelisk) m_pObelisk->AddSuccessWithBonus(m_fSuccess, m_BonusShapes);
}

void CPropTazelObeliskPulley::Remove() { MarkForDeletion(); }

// The weight always takes the alpha, the pulley's own colour only when the flag is set. Callers
// wanting an opaque weight must set its colour again afterwards.
void CPropTazelObeliskPulley::SetAlphas(float alpha, bool pulley) {
  if (pulley) m_Colour = CColor::CColorRGBA(255, 255, 255, Alpha(alpha));
  if (m_pWeight) m_pWeight->m_Colour = CColor::CColorRGBA(255, 255, 255, Alpha(alpha));
}

// Moves the rope by one frame while the tower rises. The tower side is recomputed from the visual
// level, and the distance it moved turns the wheel. The remaining rise also sets the swing, which
// therefore dies away as the tower nears the top.
void CPropTazelObeliskPulley::RopeStep(float seconds) {
  FPoint at;
  GetPosition(at);
  const float old = m_ObeliskEnd.y;
  const float rise = RemainingRise();
  m_ObeliskEnd.y = at.y + rise + m_fObeliskRopeLengthOffset;
  if (m_fWheelRadius > 0.0f) {
    // Distance moved over the wheel's circumference, in degrees. With a radius of 25 the
    // circumference is about 157, so an end that climbs 10 pixels turns the wheel back by about 23
    // degrees. The two corrections below add or remove a single turn, enough for steps shorter
    // than one circumference.
    m_fWheelAngle -= (old - m_ObeliskEnd.y) / (m_fWheelRadius * 2.0f * kPi) * 360.0f;
    if (m_fWheelAngle < 0.0f) m_fWheelAngle += 360.0f;
    if (m_fWheelAngle > 360.0f) m_fWheelAngle -= 360.0f;
    if (!std::isfinite(m_fWheelAngle)) m_fWheelAngle = 0.0f;
  }
  // An end that did not move since the last step is the sign that the rise is over. Raising then
  // gives way to fading; a pulley already fading stays in its state, and sound and swing are left
  // alone in both cases.
  if (old == m_ObeliskEnd.y) {
    if (m_State == STATE_RAISING) m_State = STATE_FADING;
    return;
  }
  // The timer advances only in steps where the rope moves, so the clacks stop with the tower.
  if (m_fClackTimer >= m_fTimeToPlayClack) {
    PlayAudioItem(m_ClackSound);
    m_fClackTimer = 0.0f;
  } else {
    m_fClackTimer += seconds;
  }
  const float length = RopeLength();
  // Phase speed in radians per second: with the default factors a remaining rise of 100 gives 100
  // * 0.005 + 4 = 4.5, and close to the top it settles at 4.
  m_fSwingPhase += (rise * m_fRopeLengthSwingFactor + m_fMinimumSwingRate) * seconds;
  // The amplitude shrinks with the remaining rise and with a longer rope: a rise of 100 on a
  // length of 100 gives at most 0.25 radians, a rise of 50 on 150 about 0.08. A length of 0 must
  // not be divided by.
  m_fSwingAngle = length > 0.0f ? std::sin(m_fSwingPhase) * m_fRopeSwingAngleDamper * rise / length : 0.0f;
  if (!std::isfinite(m_fSwingAngle)) m_fSwingAngle = 0.0f;
  m_RopePoint = {at.x - m_fWheelRadius + length * std::sin(m_fSwingAngle),
                 at.y + length * std::cos(m_fSwingAngle)};
  if (m_pWeight) {
    m_pWeight->SetPosition(m_RopePoint);
    const float dx = m_RopePoint.x - (at.x - m_fWheelRadius);
    const float dy = m_RopePoint.y - at.y;
    // A rope hanging straight down has an atan2 of 90 degrees, so taking 90 off leaves the weight
    // upright there.
    m_pWeight->m_fRotation = std::atan2(dy, dx) * 180.0f / kPi - 90.0f;
  }
}

// Runs one step of the state machine. The pulley's area is marked dirty before and after the step,
// so that both the place it leaves and the place it reaches are redrawn. A non-finite time counts
// as 0, which keeps it out of the timers.
void CPropTazelObeliskPulley::Update(float seconds) {
  CProp::Update(seconds);
  if (IsMarkedForDeletion()) return;
  if (!std::isfinite(seconds)) seconds = 0.0f;
  MarkDirtyArea();
  FPoint at;
  GetPosition(at);
  switch (m_State) {
    case STATE_STARTING: {
      m_pObelisk = dynamic_cast<CPropTazelObelisk*>(
          GetPlayfieldStack().FindVisiblePropOfClass(CPropTazelObelisk::SGetClassInfo()));
      if (m_pObelisk) {
        // Must come before the rope ends are first measured below, as they are read from the
        // visual level.
        m_pObelisk->HoldAtVisualLevel();
        m_ObeliskEnd = {at.x + m_fWheelRadius, at.y + RemainingRise() + m_fObeliskRopeLengthOffset};
      }
      CPropTazelObeliskPulley* other = nullptr;
      if (CPlayfieldLayer* hud = HudLayer()) {
        for (uint32_t i = 0; i < hud->GetPropCount() && !other; ++i) {
          auto* pulley = dynamic_cast<CPropTazelObeliskPulley*>(hud->GetProp(i));
          if (pulley && pulley != this && !pulley->IsMarkedForDeletion()) other = pulley;
        }
      }
      // A pulley that is fading no longer counts as a rival, so this one sets up its own rope.
      if (!other || other->m_State == STATE_FADING) {
        m_State = STATE_WEIGHT_TO_ROPE;
      } else if (other->m_State == STATE_WEIGHT_TO_ROPE) {
        // The other weight is still on its way and has not paid in yet, so this success rides
        // along and arrives with it.
        other->m_fSuccess += m_fSuccess;
        m_bRopeShown = false;
        m_State = STATE_HANDING_OVER;
      } else {
        m_bRopeShown = false;
        m_State = STATE_HANDING_OVER;
        // In its other states the rival will not pay in for this pulley, so the amount goes to the
        // obelisk at once and the weight's flight is only for show.
        Deliver();
      }
      // Checked last so that it overrides the choice above: a tower shown at full height has no
      // rise left to pull, and the weight flies straight to the tower's end of the rope.
      if (m_pObelisk && m_pObelisk->Progress().m_fVisualSuccessPercent >= 100.0f)
        m_State = STATE_WEIGHT_TO_OBELISK;
      m_RopePoint = {at.x - m_fWheelRadius, at.y + RopeLength()};
      // Cloned only now because the start point is filled in by the statement after the pulley
      // itself was cloned.
      if (m_pWeightToClone && !m_pWeight) {
        m_pWeight = dynamic_cast<CPropTazelWeight*>(m_pWeightToClone->Clone());
        if (m_pWeight) m_pWeight->SetPosition(m_WeightStart);
      }
      break;
    }
    // Fade-in and flight run on separate timers, and the state lasts until both are past their
    // spans: with the defaults of 1 and 2 seconds the flight decides.
    case STATE_WEIGHT_TO_ROPE: {
      if (m_fFadeTimer <= m_fSecondsToFadeIn) {
        SetAlphas(255.0f * Share(m_fFadeTimer, m_fSecondsToFadeIn), true);
        // SetAlphas has just faded the weight along with the pulley; in flight it has to be fully
        // visible.
        if (m_pWeight) m_pWeight->m_Colour = CColor::CColorRGBA(255, 255, 255, 255);
        m_fFadeTimer += seconds;
      }
      // The tower may move during the flight, so both rope heights are taken afresh. The x values
      // stay as STATE_STARTING set them.
      m_ObeliskEnd.y = at.y + RemainingRise() + m_fObeliskRopeLengthOffset;
      m_RopePoint.y = at.y + RopeLength();
      if (m_fFlightTimer <= m_fWeightFlyTime) {
        const float t = Share(m_fFlightTimer, m_fWeightFlyTime);
        if (m_pWeight) {
          // The pivot slides from the weight's origin to its hanging offset during the flight:
          // halfway, an offset of (2, -15) gives (1, -7.5).
          m_pWeight->m_Pivot = {t * m_pWeight->m_Offset.x, t * m_pWeight->m_Offset.y};
          m_pWeight->SetPosition(Lerp(m_WeightStart, m_RopePoint, t));
        }
        m_fFlightTimer += seconds;
      }
      if (m_fFadeTimer > m_fSecondsToFadeIn && m_fFlightTimer > m_fWeightFlyTime) {
        // The last flight step used the time before its increment, so its share can be just short
        // of 1; this closes the gap.
        if (m_pWeight) m_pWeight->SetPosition(m_RopePoint);
        if (m_pObelisk) {
          Deliver();
          PlayAudioItem(m_RaisingSound);
        }
        m_Colour = CColor::CColorRGBA(255, 255, 255, 255);
        // The fade-out uses the same timer and takes 0 as its first step.
        m_fFadeTimer = 0.0f;
        m_State = STATE_RAISING;
      }
      break;
    }
    case STATE_FADING:
      // The timer is 0 when fading begins, which ties the sound to the start of the fade.
      if (m_fFadeTimer == 0.0f) PlayAudioItem(m_FadingSound);
      if (m_fFadeTimer <= m_fSecondsToFadeOut) {
        SetAlphas(255.0f * (1.0f - Share(m_fFadeTimer, m_fSecondsToFadeOut)), true);
        m_fFadeTimer += seconds;
      } else {
        Remove();
        break;
      }
      // The rope keeps following the tower while it fades, should the tower still move.
      RopeStep(seconds);
      break;
    case STATE_RAISING:
      // RopeStep itself ends this state, once the tower's end of the rope stands still.
      RopeStep(seconds);
      break;
    case STATE_HANDING_OVER: {
      // The fade timer serves as the flight timer here, so the weight vanishes just as it arrives.
      // Without a weight there is nothing to show and the pulley goes at once.
      if (m_pWeight && m_fFadeTimer <= m_fWeightFlyTime) {
        // Looked up again in each step, so no pointer to another pulley is held between frames. If
        // none is found, the weight heads for this pulley's own rope point.
        auto* first = dynamic_cast<CPropTazelObeliskPulley*>(
            GetPlayfieldStack().FindVisiblePropOfClass(CPropTazelObeliskPulley::SGetClassInfo()));
        const FPoint rope = first ? first->m_RopePoint : m_RopePoint;
        const float t = Share(m_fFadeTimer, m_fWeightFlyTime);
        SetAlphas(255.0f * (1.0f - t), true);
        m_pWeight->SetPosition(Lerp(m_WeightStart, rope, t));
        m_fFadeTimer += seconds;
      } else {
        Remove();
      }
      break;
    }
    case STATE_WEIGHT_TO_OBELISK: {
      if (m_fFlightTimer <= m_fWeightFlyTime) {
        const float t = Share(m_fFlightTimer, m_fWeightFlyTime);
        if (m_pWeight) m_pWeight->SetPosition(Lerp(m_WeightStart, m_ObeliskEnd, t));
        m_fFlightTimer += seconds;
        // True only in the step that carries the timer past the flight time, as later steps take
        // the branches below; this state therefore pays in once, on arrival.
        if (m_fFlightTimer > m_fWeightFlyTime) Deliver();
      } else if (m_fFadeTimer <= m_fSecondsToFadeOut) {
        if (m_pWeight)
          m_pWeight->m_Colour = CColor::CColorRGBA(
              255, 255, 255, Alpha(255.0f * (1.0f - Share(m_fFadeTimer, m_fSecondsToFadeOut))));
        m_fFadeTimer += seconds;
      } else {
        Remove();
      }
      break;
    }
    default:
      break;
  }
  MarkDirtyArea();
}

// Draws back to front: rope, wheel, bracket, weight, knot. A hidden rope also hides the wheel and
// bracket, while the weight and the knot are still drawn.
void CPropTazelObeliskPulley::Draw() {
  CProp::Draw();
  FPoint at;
  GetPosition(at);
  CSequence* rope = m_RopeTexture != 0 ? GetSequenceList().GetAt(m_RopeTexture) : nullptr;
  if (rope && rope->GetFrameCount() > 0 && m_bRopeShown) {
    if (CDirtyRectFrame* target = GetCurrentDirtyRectFrame()) {
      // The rope is one open path: from the tower's end up to the wheel's right side, over the
      // top, and down to the weight. Screen y grows downwards, so the negative angles below run
      // over the top of the wheel.
      CShape2D path(0, 80);
      path.MoveTo(m_ObeliskEnd.x, m_ObeliskEnd.y);
      path.LineTo(at.x + m_fWheelRadius, at.y);
      // The arc ends where the swinging rope leaves the wheel. Hanging straight, it stops at -pi
      // after 32 points; a swing of 0.25 radians carries it on to 35 points, and a negative swing
      // ends it sooner.
      const float stop = -kPi - m_fSwingAngle;
      for (int32_t i = 0; i < 64; ++i) {
        const float b = -static_cast<float>(i) * kPi / 32.0f;
        // Written as a negation so that a NaN stop also ends the arc; the count of 64 limits it to
        // less than one full turn.
        if (!(b > stop)) break;
        path.LineTo(at.x + m_fWheelRadius * std::cos(b), at.y + m_fWheelRadius * std::sin(b));
      }
      path.LineTo(m_RopePoint.x, m_RopePoint.y);
      CShape2DTexturedOutlineRenderer renderer;
      renderer.m_pTexture = rope->GetFrame(0);
      renderer.m_pShape = &path;
      renderer.m_Colour = m_Colour;
      target->DrawRenderable(&renderer);
    }
  }
  if (m_bRopeShown) {
    BlitSequenceFrameAndRecord(m_WheelSequence, 0, at.x, at.y, m_fWheelAngle, m_fScale, m_Colour, 0, 0, 0);
    BlitSequenceFrameAndRecord(m_BracketSequence, 0, at.x, at.y, 0.0f, m_fScale, m_Colour, 0, 0, 0);
  }
  // The weight is held by the pulley and not added to a layer here, so it has to be drawn from
  // here.
  if (m_pWeight) m_pWeight->Draw();
  BlitSequenceFrameAndRecord(m_RopeKnotSequence, 0, m_ObeliskEnd.x, m_ObeliskEnd.y, 0.0f, m_fScale, m_Colour,
                             0, 0, 0);
}

void CPropTazelObeliskPulley::RegisterProperties(ClassInfo* info) {
  using T = CPropTazelObeliskPulley;
  info->SetCategory("Tazel");
  // These properties hold int32_t indexes into the given list; for the sounds and the rope
  // texture, 0 stands for none.
  auto reference = [info](const char* name, uint32_t offset, VirtualArray* list) {
    info->AddProperty(
        new CResourceReferenceProperty(name, offset, sizeof(int32_t), 0, list, kPropertyShown, nullptr));
  };
  auto number = [info](const char* name, const char* units, uint32_t offset, float value) {
    info->AddProperty(new CFloatProperty(name, units, offset, sizeof(float), 0, kPropertyShown, value,
                                         nullptr, 0.0f, 0.0f, 0.0f));
  };
  reference("Bracket Sequence", PROPERTY_OFFSET(T, m_BracketSequence), &GetSequenceList());
  reference("Wheel Sequence", PROPERTY_OFFSET(T, m_WheelSequence), &GetSequenceList());
  reference("Rope Texture", PROPERTY_OFFSET(T, m_RopeTexture), &GetSequenceList());
  reference("Rope Knot Sequence", PROPERTY_OFFSET(T, m_RopeKnotSequence), &GetSequenceList());
  reference("Raising Sound", PROPERTY_OFFSET(T, m_RaisingSound), &GetAudioList());
  reference("Clack Sound", PROPERTY_OFFSET(T, m_ClackSound), &GetAudioList());
  reference("Fading Sound", PROPERTY_OFFSET(T, m_FadingSound), &GetAudioList());
  number("Time To Play Clack", "seconds", PROPERTY_OFFSET(T, m_fTimeToPlayClack), 0.5f);
  info->AddProperty(new CObjectPointerProperty("Weight To Clone", PROPERTY_OFFSET(T, m_pWeightToClone),
                                               sizeof(CObject*), 0, CPropTazelWeight::SGetClassInfo(),
                                               kPropertyShown));
  number("Seconds To Fade In", "", PROPERTY_OFFSET(T, m_fSecondsToFadeIn), 1.0f);
  number("Seconds To Fade Out", "", PROPERTY_OFFSET(T, m_fSecondsToFadeOut), 2.0f);
  number("Scale", "", PROPERTY_OFFSET(T, m_fScale), 1.0f);
  number("Initial Rope Length Left Side", "pixels", PROPERTY_OFFSET(T, m_fInitialRopeLength), 100.0f);
  number("Pulley/Wheel Radius", "pixels", PROPERTY_OFFSET(T, m_fWheelRadius), 25.0f);
  number("Weight/Time To Fly Into Place", "seconds", PROPERTY_OFFSET(T, m_fWeightFlyTime), 2.0f);
  number("Weight/Minimum Swing Rate", "", PROPERTY_OFFSET(T, m_fMinimumSwingRate), 4.0f);
  number("Weight/Rope Length Swing Factor", "", PROPERTY_OFFSET(T, m_fRopeLengthSwingFactor), 0.005f);
  number("Weight/Rope Swing Angle Damper", "", PROPERTY_OFFSET(T, m_fRopeSwingAngleDamper), 0.25f);
  number("Obelisk/Obelisk Rope Length Offset", "pixels", PROPERTY_OFFSET(T, m_fObeliskRopeLengthOffset),
         25.0f);
}

IMPLEMENT_CLASS(CPropTazelObeliskPulley, 1.0f, &CPropTazelObeliskPulley::RegisterProperties);

// Statements

CStatementObeliskSuccess::CStatementObeliskSuccess() { ConstructOwnProperties(); }
CStatementObeliskSuccess::~CStatementObeliskSuccess() { DestructOwnProperties(); }

// With a pulley to clone, the success travels with it and reaches the obelisk later; otherwise it
// is added at once. The absolute setting is consulted only on the direct path. Without a hud layer
// the pulley path ends with nothing added.
void CStatementObeliskSuccess::Execute(ScriptExecutionContext& context) {
  if (m_pPulleyToClone) {
    CPlayfieldLayer* hud = HudLayer();
    if (!hud) return;
    auto* pulley = dynamic_cast<CPropTazelObeliskPulley*>(m_pPulleyToClone->Clone());
    if (!pulley) return;
    pulley->m_fSuccess = m_fSuccessAmount;
    pulley->m_BonusShapes = m_BonusShapes;
    // The weight sets out from the prop that runs the script; without one the start point stays as
    // the clone has it.
    if (context.m_pProp) context.m_pProp->GetPosition(pulley->m_WeightStart);
    // Comes after the fields are filled, since the pulley reads them once it is updated.
    hud->AddProp(pulley);
    return;
  }
  CPropTazelObelisk* obelisk = GetGameObelisk();
  if (!obelisk) return;
  if (!m_bAbsolute) {
    obelisk->AddSuccessWithBonus(m_fSuccessAmount, m_BonusShapes);
  } else {
    const float level = obelisk->Progress().m_fSuccessLevel;
    // Tops the level up to the amount: at 40 with an amount of 60 it adds 20. At 60 or above it
    // does nothing, and the bonus shapes are not given either. The comparison uses the success
    // level, not the visual level that the rope follows.
    if (level < m_fSuccessAmount) obelisk->AddSuccessWithBonus(m_fSuccessAmount - level, m_BonusShapes);
  }
}

void CStatementObeliskSuccess::RegisterProperties(ClassInfo* info) {
  using T = CStatementObeliskSuccess;
  info->SetCategory("Tazel");
  info->AddProperty(new CFloatProperty("Success Amount", "", PROPERTY_OFFSET(T, m_fSuccessAmount),
                                       sizeof(float), 0, kPropertyShown, 1.0f, nullptr, 0.0f, 0.0f, 0.0f));
  info->AddProperty(new CUIntProperty("Bonus Shapes", PROPERTY_OFFSET(T, m_BonusShapes), sizeof(uint32_t), 0,
                                      kPropertyShown, 0, nullptr, 0, 0));
  info->AddProperty(new CObjectPointerProperty("Obelisk Pulley To Clone",
                                               PROPERTY_OFFSET(T, m_pPulleyToClone), sizeof(CObject*), 0,
                                               CPropTazelObeliskPulley::SGetClassInfo(), kPropertyShown));
  info->AddProperty(new CBoolProperty("Success Is Absolute Level", PROPERTY_OFFSET(T, m_bAbsolute),
                                      sizeof(uint8_t), 0, kPropertyShown, 0, nullptr));
}

IMPLEMENT_CLASS(CStatementObeliskSuccess, 1.0f, &CStatementObeliskSuccess::RegisterProperties);

CStatementObeliskReset::CStatementObeliskReset() { ConstructOwnProperties(); }
CStatementObeliskReset::~CStatementObeliskReset() { DestructOwnProperties(); }

void CStatementObeliskReset::Execute(ScriptExecutionContext&) {
  if (CPropTazelObelisk* obelisk = GetGameObelisk()) obelisk->Reset();
}

static void RegisterObeliskReset(ClassInfo* info) { info->SetCategory("Tazel"); }
IMPLEMENT_CLASS(CStatementObeliskReset, 1.0f, &RegisterObeliskReset);

CStatementSetObeliskFallPause::CStatementSetObeliskFallPause() { ConstructOwnProperties(); }
CStatementSetObeliskFallPause::~CStatementSetObeliskFallPause() { DestructOwnProperties(); }

// The pause stays until something changes it, so resuming takes a second statement with "Pause"
// off; the registered default is on. Growing has its own flag and is not touched.
void CStatementSetObeliskFallPause::Execute(ScriptExecutionContext&) {
  if (CPropTazelObelisk* obelisk = GetGameObelisk()) obelisk->SetFallPause(m_bPause != 0);
}

void CStatementSetObeliskFallPause::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Tazel");
  info->AddProperty(new CBoolProperty("Pause", PROPERTY_OFFSET(CStatementSetObeliskFallPause, m_bPause),
                                      sizeof(uint8_t), 0, kPropertyShown, 1, nullptr));
}

IMPLEMENT_CLASS(CStatementSetObeliskFallPause, 1.0f, &CStatementSetObeliskFallPause::RegisterProperties);

CStatementSetObeliskGrowPause::CStatementSetObeliskGrowPause() { ConstructOwnProperties(); }
CStatementSetObeliskGrowPause::~CStatementSetObeliskGrowPause() { DestructOwnProperties(); }

// Counterpart of the fall pause with the same default of on; it sets only the grow flag, so
// stopping the tower both ways takes both statements.
void CStatementSetObeliskGrowPause::Execute(ScriptExecutionContext&) {
  if (CPropTazelObelisk* obelisk = GetGameObelisk()) obelisk->SetGrowPause(m_bPause != 0);
}

void CStatementSetObeliskGrowPause::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Tazel");
  info->AddProperty(new CBoolProperty("Pause", PROPERTY_OFFSET(CStatementSetObeliskGrowPause, m_bPause),
                                      sizeof(uint8_t), 0, kPropertyShown, 1, nullptr));
}

IMPLEMENT_CLASS(CStatementSetObeliskGrowPause, 1.0f, &CStatementSetObeliskGrowPause::RegisterProperties);

CExpressionGetObeliskPercent::CExpressionGetObeliskPercent() { ConstructOwnProperties(); }
CExpressionGetObeliskPercent::~CExpressionGetObeliskPercent() { DestructOwnProperties(); }

// Reports the success level itself, which can differ from the height shown while the tower catches
// up. Scripts get 0 when there is no obelisk, the same as for an empty tower.
void CExpressionGetObeliskPercent::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  CPropTazelObelisk* obelisk = GetGameObelisk();
  out.SetFloat(obelisk ? obelisk->Progress().m_fSuccessLevel : 0.0f);
}

static void RegisterObeliskPercent(ClassInfo* info) { info->SetCategory("Tazel"); }
IMPLEMENT_CLASS(CExpressionGetObeliskPercent, 1.0f, &RegisterObeliskPercent);
