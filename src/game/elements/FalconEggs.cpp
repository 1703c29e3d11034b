// Falcon eggs and the falcon vocabulary: rewards paid into the stock or as eggs that tumble
// down the side of the screen to the perch, the light reset, the pause and two readings.
#include <algorithm>
#include <cmath>

#include "blit/Color.h"
#include "core/Random.h"
#include "frame/SequenceList.h"
#include "game/elements/Falcons.h"
#include "object/BoolProperty.h"
#include "object/FloatProperty.h"
#include "object/ObjectPointerProperty.h"
#include "object/ResourceReferenceProperty.h"
#include "platform/sound/AudioObjects.h"
#include "player/LevelInProgress.h"
#include "playfield/PlayfieldLayout.h"
#include "script/ExpressionValue.h"
#include "script/PropFrameSequence.h"

namespace {

void PlayAudioItem(int32_t index) {
  if (index != 0) GetAudioList().PlayAudio(index, CAudioPlayParams{1.0f, 1.0f});
}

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

// Keeps a broken speed from carrying a NaN into the egg's position.
float Finite(float value) { return std::isfinite(value) ? value : 0.0f; }

}  // namespace

// Egg

CPropTazelFalconEgg::CPropTazelFalconEgg() { ConstructOwnProperties(); }
CPropTazelFalconEgg::~CPropTazelFalconEgg() { DestructOwnProperties(); }

// Runs one state per update. Launch draws the random start values without moving, flying moves the
// egg and picks the next state, and each bounce takes one update in place before flight goes on.
// Arrival pays out and ends the egg. The area is marked dirty before and after, so that both the
// old and the new place are redrawn.
void CPropTazelFalconEgg::Update(float seconds) {
  MarkDirtyArea();
  CProp::Update(seconds);
  FPoint p;
  GetPosition(p);
  CRandom& random = GetGlobalRandom();
  switch (m_State) {
    case STATE_LAUNCH:
      // With no visible generator the target keeps the value it had. The target's y is the height
      // at which the egg arrives.
      if (CPropTazelFalconGenerator* generator = FindVisibleFalconGenerator())
        m_Target = FPoint{generator->m_PerchPosition.x, generator->m_PerchPosition.y};
      // Screen y grows downwards, so a negative fall speed throws the egg up first; the registered
      // defaults range from -50 to 20.
      m_fFallSpeed = random.RandomFloatRange(m_fMinStartFallSpeed, m_fMaxStartFallSpeed);
      m_fHorizontalSpeed = random.RandomFloatRange(m_fMinStartHorizontalSpeed, m_fMaxStartHorizontalSpeed);
      m_fSpin = random.RandomFloatRange(m_fMinStartRotation, m_fMaxStartRotation);
      m_fAngle = random.RandomFloatRange(0.0f, 360.0f);
      m_State = STATE_FLYING;
      break;
    case STATE_FLYING:
      // The position moves with the speeds from before this update; acceleration and drag show in
      // the next one.
      p.x += Finite(seconds * m_fHorizontalSpeed);
      p.y += Finite(seconds * m_fFallSpeed);
      // Spin is in turns per second: 4 turns per second over 0.02 seconds add 28.8 degrees. The
      // wrap below corrects by one turn, which is enough while a single update turns the egg by
      // less than a full circle.
      m_fAngle = Finite(m_fAngle + seconds * m_fSpin * 360.0f);
      if (m_fAngle > 360.0f)
        m_fAngle -= 360.0f;
      else if (m_fAngle < 0.0f)
        m_fAngle += 360.0f;
      // Only falling is capped; a rising egg has a negative speed and passes a positive maximum
      // unchanged. With an acceleration of 500, an update of 0.02 seconds adds 10.
      m_fFallSpeed = std::min(Finite(m_fFallSpeed + seconds * m_fFallAcceleration), m_fMaxFallSpeed);
      // Drag is applied once per update and isn't scaled by seconds: at 0.985, a speed of 100 is
      // down to about 40 after 60 updates.
      m_fHorizontalSpeed = Finite(m_fHorizontalSpeed * m_fHorizontalDrag);
      m_fSpin = Finite(m_fSpin * m_fRotationDrag);
      if (p.x <= m_fMinX) {
        p.x = m_fMinX;
        m_State = STATE_WALL_BOUNCE;
      } else if (p.x >= m_fMaxX) {
        p.x = m_fMaxX;
        m_State = STATE_WALL_BOUNCE;
      }
      SetPosition(p);
      // Later tests win: reaching the floor replaces a wall bounce, and reaching the target
      // replaces both. With the floor at 500 and a target at 480, the egg arrives without a floor
      // bounce. The flag limits the egg to one floor bounce, since it can stay below that line
      // from then on and would otherwise bounce again and again.
      if (p.y >= m_fFloorY && !m_bFloorBounced) m_State = STATE_FLOOR_BOUNCE;
      if (p.y >= m_Target.y) m_State = STATE_ARRIVAL;
      break;
    case STATE_WALL_BOUNCE:
      PlayAudioItem(m_BounceSound);
      // The direction is turned and the speed drawn anew from the outer half of the start range:
      // with limits of -100 and 100, an egg going left leaves at 50 to 100 and any other at -100
      // to -50. Staying clear of zero keeps it from hanging at the wall.
      if (m_fHorizontalSpeed < 0.0f)
        m_fHorizontalSpeed =
            random.RandomFloatRange(0.5f * m_fMaxStartHorizontalSpeed, m_fMaxStartHorizontalSpeed);
      else
        m_fHorizontalSpeed =
            random.RandomFloatRange(m_fMinStartHorizontalSpeed, 0.5f * m_fMinStartHorizontalSpeed);
      // The fall reverses and keeps a fraction of its speed: falling at 400 with a factor of 0.25
      // becomes rising at 100, and a rising egg is sent down.
      m_fFallSpeed = -m_fFallSpeed * m_fBounceFactor;
      m_fSpin = m_fSpin >= 0.0f ? random.RandomFloatRange(-m_fMaxRotationsPerSecond, 0.0f)
                                : random.RandomFloatRange(0.0f, m_fMaxRotationsPerSecond);
      m_State = STATE_FLYING;
      break;
    case STATE_FLOOR_BOUNCE:
      m_bFloorBounced = 1;
      PlayAudioItem(m_BounceSound);
      if (CPropTazelFalconGenerator* generator = GetGameFalconGenerator()) {
        if (CPropTazelFalconPerch* perch = generator->GetPerch()) {
          FPoint at;
          perch->GetPosition(at);
          // The egg falls again from rest while its sideways speed is set towards the perch: 60
          // pixels to go with a drag of 0.985 gives 60 * 1.985, about 119 pixels per second.
          // Without a generator or perch, both speeds stay as they were.
          m_fFallSpeed = 0.0f;
          m_fHorizontalSpeed = Finite((at.x - p.x) * (1.0f + m_fHorizontalDrag));
        }
      }
      m_State = STATE_FLYING;
      break;
    case STATE_ARRIVAL:
      if (CPropTazelFalconGenerator* generator = GetGameFalconGenerator()) {
        PlayAudioItem(m_AwardSound);
        // The falcon is counted only if there is a perch to receive it, while the sound needs just
        // the generator. The egg is removed in every case.
        if (CPropTazelFalconPerch* perch = generator->GetPerch()) {
          CLevelInProgress::GetInstance()->m_NumFalconsGenerated += 1;
          perch->MarkDirtyArea();
          if (m_AddFalconEffect > 0) SpawnFrameSequenceProp(perch, DString("hud"), m_AddFalconEffect);
        }
      }
      MarkForDeletion();
      break;
    default:
      break;
  }
  MarkDirtyArea();
}

void CPropTazelFalconEgg::Draw() {
  CProp::Draw();
  if (m_EggSequence <= 0) return;
  FPoint at;
  GetPosition(at);
  BlitSequenceFrameAndRecord(m_EggSequence, 0, at.x, at.y, m_fAngle, m_fScale, ColorWhite, 0, 0, 0);
}

void CPropTazelFalconEgg::RegisterProperties(ClassInfo* info) {
  using T = CPropTazelFalconEgg;
  info->SetCategory("Tazel");
  info->AddProperty(SequenceReference("Egg Sequence", PROPERTY_OFFSET(T, m_EggSequence)));
  info->AddProperty(SequenceReference("Add Falcon Effect Sequence", PROPERTY_OFFSET(T, m_AddFalconEffect)));
  info->AddProperty(AudioReference("Bounce Sound", PROPERTY_OFFSET(T, m_BounceSound)));
  info->AddProperty(AudioReference("Award Sound", PROPERTY_OFFSET(T, m_AwardSound)));
  info->AddProperty(
      Number("Max Fall Speed", "Pixels Per Second", PROPERTY_OFFSET(T, m_fMaxFallSpeed), 800.0f));
  info->AddProperty(Number("Fall Acceleration", "", PROPERTY_OFFSET(T, m_fFallAcceleration), 500.0f));
  info->AddProperty(Number("Fraction To Multiply Bounce", "", PROPERTY_OFFSET(T, m_fBounceFactor), 0.25f));
  info->AddProperty(Number("Horizontal Drag", "", PROPERTY_OFFSET(T, m_fHorizontalDrag), 0.985f));
  info->AddProperty(
      Number("Max Rotations Per Second", "", PROPERTY_OFFSET(T, m_fMaxRotationsPerSecond), 4.0f));
  info->AddProperty(Number("Rotation Drag", "", PROPERTY_OFFSET(T, m_fRotationDrag), 0.99f));
  info->AddProperty(
      Number("Percent Chance To Bounce", "", PROPERTY_OFFSET(T, m_fChanceToBounce), 0.5f, 0.0f, 1.0f));
  info->AddProperty(Number("Min X Value", "pixels", PROPERTY_OFFSET(T, m_fMinX), 10.0f));
  info->AddProperty(Number("Max X Value", "pixels", PROPERTY_OFFSET(T, m_fMaxX), 100.0f));
  info->AddProperty(Number("Starting Values/Min Starting Fall Speed", "",
                           PROPERTY_OFFSET(T, m_fMinStartFallSpeed), -50.0f));
  info->AddProperty(
      Number("Starting Values/Max Starting Fall Speed", "", PROPERTY_OFFSET(T, m_fMaxStartFallSpeed), 20.0f));
  info->AddProperty(Number("Starting Values/Min Starting Horizontal Speed", "",
                           PROPERTY_OFFSET(T, m_fMinStartHorizontalSpeed), -100.0f));
  info->AddProperty(Number("Starting Values/Max Starting Horizontal Speed", "",
                           PROPERTY_OFFSET(T, m_fMaxStartHorizontalSpeed), 100.0f));
  info->AddProperty(Number("Starting Values/Min Starting Rotation Per Sec", "rotations per second",
                           PROPERTY_OFFSET(T, m_fMinStartRotation), -4.0f));
  info->AddProperty(Number("Starting Values/Max Starting Rotation Per Sec", "rotations per second",
                           PROPERTY_OFFSET(T, m_fMaxStartRotation), 4.0f));
  info->AddProperty(Number("Scale", "", PROPERTY_OFFSET(T, m_fScale), 0.5f));
  info->AddProperty(
      Number("Final Y Position To Bounce Off", "pixels", PROPERTY_OFFSET(T, m_fFloorY), 500.0f));
}

IMPLEMENT_CLASS(CPropTazelFalconEgg, 1.0f, &CPropTazelFalconEgg::RegisterProperties);

// Statements and expressions

CStatementAwardFalcons::CStatementAwardFalcons() { ConstructOwnProperties(); }
CStatementAwardFalcons::~CStatementAwardFalcons() { DestructOwnProperties(); }

// Pays out in one of two ways: without an egg the count goes to the generator at once, with one it
// becomes that many clones, each adding its falcon on arrival. The count is 1 when no expression
// is set. Zero or less makes no eggs but is passed to the generator as it is.
void CStatementAwardFalcons::Execute(ScriptExecutionContext& context) {
  int32_t count = 1;
  if (m_pNumberOfFalcons) {
    CExpressionValue value;
    m_pNumberOfFalcons->Evaluate(context, value);
    count = value.GetInt();
  }
  CProp* prop = context.m_pProp;
  // Played once per statement, whatever the count.
  if (m_EffectSequence > 0 && prop) SpawnFrameSequenceProp(prop, DString("hud"), m_EffectSequence);
  if (!m_pEgg) {
    if (CPropTazelFalconGenerator* generator = GetGameFalconGenerator()) generator->AwardFalcons(count);
  } else if (count > 0) {
    CPlayfieldLayout* layout = GetCurrentPlayfieldLayout();
    FPoint at{400.0f, 300.0f};
    if (prop) prop->GetPosition(at);
    for (int32_t i = 0; i < count && layout; ++i) {
      // Cloning leaves the statement's egg untouched for the next run. The clones share one start
      // point and part only because each draws its own speeds in its first update.
      auto* egg = static_cast<CProp*>(m_pEgg->Clone());
      if (!egg) break;
      egg->SetPosition(at);
      // A layout without a "hud" layer takes no egg.
      if (!layout->AddPropToLayersNamed(egg, DString("hud"))) delete egg;
    }
  }
  Finish(context);
}

void CStatementAwardFalcons::RegisterProperties(ClassInfo* info) {
  using T = CStatementAwardFalcons;
  info->SetCategory("Tazel");
  info->AddProperty(new CObjectPointerProperty("Number Of Falcons", PROPERTY_OFFSET(T, m_pNumberOfFalcons),
                                               sizeof(CObject*), 0, CExpression::SGetClassInfo(),
                                               kPropertyShown));
  info->AddProperty(new CObjectPointerProperty("Egg To Clone", PROPERTY_OFFSET(T, m_pEgg), sizeof(CObject*),
                                               0, CPropTazelFalconEgg::SGetClassInfo(), kPropertyShown));
  info->AddProperty(SequenceReference("Effect Sequence", PROPERTY_OFFSET(T, m_EffectSequence)));
}

IMPLEMENT_CLASS(CStatementAwardFalcons, 1.0f, &CStatementAwardFalcons::RegisterProperties);

CStatementResetFalconGenerator::CStatementResetFalconGenerator() { ConstructOwnProperties(); }
CStatementResetFalconGenerator::~CStatementResetFalconGenerator() { DestructOwnProperties(); }

void CStatementResetFalconGenerator::Execute(ScriptExecutionContext& context) {
  // A missing generator makes this a no-op, but the statement still finishes, so the script can go
  // on.
  if (CPropTazelFalconGenerator* generator = GetGameFalconGenerator()) generator->ResetLight();
  Finish(context);
}

void CStatementResetFalconGenerator::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Tazel");
  // The class also answers to this second name, so script data using it depends on this line.
  info->AddAlias("CStatementResetBeetleGenerator");
}

IMPLEMENT_CLASS(CStatementResetFalconGenerator, 1.0f, &CStatementResetFalconGenerator::RegisterProperties);

CStatementSetFalconGeneratorPause::CStatementSetFalconGeneratorPause() { ConstructOwnProperties(); }
CStatementSetFalconGeneratorPause::~CStatementSetFalconGeneratorPause() { DestructOwnProperties(); }

void CStatementSetFalconGeneratorPause::Execute(ScriptExecutionContext& context) {
  if (CPropTazelFalconGenerator* generator = GetGameFalconGenerator()) generator->SetPaused(m_bPaused != 0);
  Finish(context);
}

void CStatementSetFalconGeneratorPause::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Tazel");
  // The default is 1, so a statement left as it comes pauses the generator; resuming needs the
  // value cleared.
  info->AddProperty(new CBoolProperty("Paused", PROPERTY_OFFSET(CStatementSetFalconGeneratorPause, m_bPaused),
                                      sizeof(uint8_t), 0, kPropertyShown, 1, nullptr));
}

IMPLEMENT_CLASS(CStatementSetFalconGeneratorPause, 1.0f,
                &CStatementSetFalconGeneratorPause::RegisterProperties);

CExpressionGetNumFalcons::CExpressionGetNumFalcons() { ConstructOwnProperties(); }
CExpressionGetNumFalcons::~CExpressionGetNumFalcons() { DestructOwnProperties(); }

void CExpressionGetNumFalcons::Evaluate(ScriptExecutionContext& context, CExpressionValue& out) {
  (void)context;
  // This is the counter an egg raises on arrival, so eggs still in the air aren't in it: after an
  // award of 3 eggs it grows by one as each reaches the perch.
  out.SetInt(static_cast<int32_t>(CLevelInProgress::GetInstance()->m_NumFalconsGenerated));
}

void CExpressionGetNumFalcons::RegisterProperties(ClassInfo* info) { info->SetCategory("Tazel"); }

IMPLEMENT_CLASS(CExpressionGetNumFalcons, 1.0f, &CExpressionGetNumFalcons::RegisterProperties);

CExpressionIsFalconInFlight::CExpressionIsFalconInFlight() { ConstructOwnProperties(); }
CExpressionIsFalconInFlight::~CExpressionIsFalconInFlight() { DestructOwnProperties(); }

void CExpressionIsFalconInFlight::Evaluate(ScriptExecutionContext& context, CExpressionValue& out) {
  (void)context;
  CPropTazelFalconGenerator* generator = GetGameFalconGenerator();
  // Without a generator the answer is false, not an error.
  out.SetBool(generator && generator->GetNumFlyingFalcons() > 0);
}

void CExpressionIsFalconInFlight::RegisterProperties(ClassInfo* info) { info->SetCategory("Tazel"); }

IMPLEMENT_CLASS(CExpressionIsFalconInFlight, 1.0f, &CExpressionIsFalconInFlight::RegisterProperties);
