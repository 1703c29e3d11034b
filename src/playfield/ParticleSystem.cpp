/*
 * Simulates and draws particles that are emitted according to a template system's settings.
 * UpdateParticles turns elapsed time into a number of owed particles, takes that many from a free
 * list, places and launches them, then ages the live ones and returns the expired to the free
 * list. Both lists are threaded through one pool allocated on the first emitting step. A running
 * system reads its settings from m_pTemplate, so SetTemplate must come before updates have any
 * effect. Drawing walks the live list, and the same walk also marks dirty rectangles.
 */
#include "playfield/ParticleSystem.h"

#include <cmath>
#include <new>

#include "blit/ColorProperty.h"
#include "core/Application.h"
#include "core/Profiling.h"
#include "core/Random.h"
#include "frame/BlitX.h"
#include "frame/DirtyRectDrawingSwitch.h"
#include "frame/DirtyRectFrame.h"
#include "frame/Frame.h"
#include "frame/SequenceList.h"
#include "object/ArrayProperty.h"
#include "object/BoolProperty.h"
#include "object/FloatProperty.h"
#include "object/ObjectPointerProperty.h"
#include "object/ResourceReferenceProperty.h"
#include "platform/ScreenFrame.h"
#include "vector/Polygon2DProperty.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.295776f;

// Raised only while MarkParticleRectangles calls DrawParticles, which then leaves the frame's blit
// mode as the marking code set it.
bool g_bParticleMarking = false;

CProfileZone s_UpdateZone("ParticleSystem_UpdateParticles");
CProfileZone s_DrawZone("ParticleSystem_Draw");

// Keeps the result below 1, so that multiplying by the number of key spans and rounding down
// cannot land on the last key, which has no successor.
float ClampLife(float t) { return t < 0.0f ? 0.0f : (t > 0.9999f ? 0.9999f : t); }

// The neighbouring keys of t and how far t lies between them.
bool FindKeys(uint32_t count, float t, uint32_t& i, float& along) {
  // Keys are spread evenly over 0 to 1. For 4 keys and t = 0.5 there are 3 spans: i = floor(1.5) =
  // 1 and along = (0.5 - 1/3) * 3 = 0.5, halfway from key 1 to key 2. Below two keys there is no
  // pair to give, and the outputs stay untouched.
  if (count < 2) return false;
  const float steps = static_cast<float>(count - 1);
  i = count == 2 ? 0 : static_cast<uint32_t>(std::floor(steps * t));
  // Callers read key i + 1, so i may be at most count - 2 even when t reaches 1.
  if (i > count - 2) i = count - 2;
  along = (t - static_cast<float>(i) / steps) * steps;
  return true;
}

uint8_t ToByte(float value) {
  // Written as a negated comparison so that NaN gives 0 as well, because converting NaN or a
  // negative float to a byte is undefined.
  if (!(value > 0.0f)) return 0;
  return value >= 255.0f ? 255 : static_cast<uint8_t>(value);
}

// 32-bit float fields and arrays of them.
CProperty* FloatField(const char* name, const char* units, uint32_t offset, float value, float minimum,
                      float maximum) {
  return CFloatPropertyWithUnits(name, units, offset, sizeof(float), 0, kPropertyShown, value, nullptr,
                                 minimum, maximum, 0.0f);
}

template <typename Owner, typename T>
ArrayProperty* KeyArray(const char* name, const char* memberName, uint32_t countOffset,
                        uint32_t capacityOffset, uint32_t dataOffset, CProperty* element) {
  return new ArrayProperty(name, countOffset, sizeof(uint32_t), capacityOffset, sizeof(uint32_t), dataOffset,
                           sizeof(T*), memberName, true, element, kPropertyShown, nullptr);
}

// Passes the offsets of the count, capacity and data pointer inside one key array member, so the
// property system can resize and fill the array without knowing its C++ type.
#define PARTICLE_KEYS(Owner, T, member, name, memberName, element)                                      \
  KeyArray<Owner, T>(name, memberName, PROPERTY_OFFSET(Owner, member.m_Count),                          \
                     PROPERTY_OFFSET(Owner, member.m_Capacity), PROPERTY_OFFSET(Owner, member.m_pData), \
                     element)

// Set when CParticleSystem registers its properties. AddDefinition uses it to grow the array and
// does not test it for null.
ArrayProperty* g_pDefinitionArray = nullptr;

// clang-format off
const SStaticArrayPair kBlendModes[] = {{0, "Intense"}, {1, "Normal"}, {0, nullptr}};
// The entry with the null name closes the table and is not a choice.
const SStaticArrayPair kInitialDirections[] = {
    {0, "Face Moving Direction"}, {1, "Face Random Direction"}, {0, nullptr}};
const SStaticArrayPair kDirectionsOverTime[] = {
    {0, "Face Moving Direction Plus Offset"}, {1, "Face Absolute Angle"}, {2, "Add Relative Angle"},
    {0, nullptr}};
const SStaticArrayPair kDrawOrders[] = {
    {0, "Draw Before Owning Prop"}, {1, "Draw After Owning Prop"}, {0, nullptr}};
const SStaticArrayPair kEmitFrom[] = {
    {0, "Emit From Inside Polygon"},
    {1, "Emit From Egde Of Polygon"},
    {2, "Emit Tracing Egde Of Polygon"},
    {3, "Emit Tracing Egde Of Polygon - Skip last line segment"},
    {4, "Emit From Particle System Position"},
    {0, nullptr}};
// clang-format on

const Polygon2D& DefaultEmitterPolygon() {
  // Built once, on first use. It serves both as the starting polygon of each new system and as the
  // default of the registered property, so the two agree.
  static Polygon2D s_Diamond = [] {
    Polygon2D diamond;
    const FPoint corners[] = {{0.0f, -6.0f}, {6.0f, 0.0f}, {0.0f, 6.0f}, {-6.0f, 0.0f}};
    diamond.AppendPoints(corners, 4);
    diamond.Close();
    return diamond;
  }();
  return s_Diamond;
}

// Restores a dirty-rectangle frame's blit mode and marking flags however the caller leaves.
class CFrameModeKeeper {
 public:
  // A null frame is accepted: the saved values are then 0 and the destructor does nothing.
  explicit CFrameModeKeeper(CDirtyRectFrame* frame)
      : m_pFrame(frame),
        m_Mode(frame ? frame->GetBlitMode() : 0),
        m_Flags(frame ? frame->GetDirtyFlags() : 0) {}
  ~CFrameModeKeeper() {
    if (m_pFrame) {
      m_pFrame->SetBlitMode(m_Mode);
      m_pFrame->SetDirtyFlags(m_Flags);
    }
  }
  // A copy would restore the saved state a second time, possibly over a change made in between.
  CFrameModeKeeper(const CFrameModeKeeper&) = delete;
  CFrameModeKeeper& operator=(const CFrameModeKeeper&) = delete;

 private:
  CDirtyRectFrame* m_pFrame;
  uint32_t m_Mode;
  uint32_t m_Flags;
};

}  // namespace

// Blends linearly between the two keys around t. With keys 0, 10, 20 and t = 0.75, i is 1 and
// along is 0.5, giving 15. No keys gives the caller's default, and a single key holds for the
// whole life.
float EvaluateKeyCurve(const TKeyArray<float>& keys, float t, float defaultValue) {
  if (keys.m_Count == 0 || !keys.m_pData) return defaultValue;
  if (keys.m_Count == 1) return keys.m_pData[0];
  uint32_t i = 0;
  float along = 0.0f;
  FindKeys(keys.m_Count, t, i, along);
  return keys.m_pData[i] + along * (keys.m_pData[i + 1] - keys.m_pData[i]);
}

// Works like EvaluateKeyCurve on each channel, with white when there are no keys. The alpha of the
// colour keys is not read; GetLook takes alpha from its own curve.
void EvaluateColourCurve(const TKeyArray<CColor>& keys, float t, float& red, float& green, float& blue) {
  if (keys.m_Count == 0 || !keys.m_pData) {
    red = green = blue = 255.0f;
    return;
  }
  const CColor& first = keys.m_pData[0];
  if (keys.m_Count == 1) {
    red = first.GetRed();
    green = first.GetGreen();
    blue = first.GetBlue();
    return;
  }
  uint32_t i = 0;
  float along = 0.0f;
  FindKeys(keys.m_Count, t, i, along);
  const CColor& a = keys.m_pData[i];
  const CColor& b = keys.m_pData[i + 1];
  // The bytes are widened to float before subtracting so that falling values work: from 200 to 100
  // at along = 0.5 gives 150.
  auto blend = [along](uint8_t x, uint8_t y) {
    return static_cast<float>(x) + along * (static_cast<float>(y) - static_cast<float>(x));
  };
  red = blend(a.GetRed(), b.GetRed());
  green = blend(a.GetGreen(), b.GetGreen());
  blue = blend(a.GetBlue(), b.GetBlue());
}

namespace {
template <typename T>
bool SetKeysOf(CObject* owner, const char* name, const T* values, uint32_t count) {
  if (!owner) return false;
  auto* array = dynamic_cast<ArrayProperty*>(owner->GetClassInfo()->FindProperty(DString(name), nullptr));
  // Only the element size is compared, not the type, so the caller must choose the function that
  // matches the named array. A mismatch in size would make the copy below write past its elements.
  if (!array || array->GetElementProperty()->GetElementSize() != sizeof(T)) return false;
  array->SetCount(owner, count, -1, true);
  // The array may fail to reach the requested size, so the count is read back before any element
  // is written.
  if (array->GetCount(owner) != count) return false;
  for (uint32_t i = 0; i < count; ++i) *static_cast<T*>(array->GetElement(owner, i)) = values[i];
  return true;
}
}  // namespace

bool SetParticleKeys(CObject* owner, const char* name, const float* values, uint32_t count) {
  return SetKeysOf(owner, name, values, count);
}

bool SetParticleColourKeys(CObject* owner, const char* name, const CColor* values, uint32_t count) {
  return SetKeysOf(owner, name, values, count);
}

bool IsParticleMarkingOn() { return g_bParticleMarking; }

CStaticArrayList& GetParticleBlendModeNames() {
  static CStaticArrayList s_List(kBlendModes);
  return s_List;
}
CStaticArrayList& GetParticleInitialDirectionNames() {
  static CStaticArrayList s_List(kInitialDirections);
  return s_List;
}
CStaticArrayList& GetParticleDirectionOverTimeNames() {
  static CStaticArrayList s_List(kDirectionsOverTime);
  return s_List;
}
CStaticArrayList& GetParticleDrawOrderNames() {
  static CStaticArrayList s_List(kDrawOrders);
  return s_List;
}
CStaticArrayList& GetParticleEmitFromNames() {
  static CStaticArrayList s_List(kEmitFrom);
  return s_List;
}

// The one list that indexes such as a plug-in's m_ParticleSystem refer to. It is created on the
// first call, so it can be used while other static objects are still being built.
CResourceList<CParticleSystem>& GetParticleSystemList() {
  static CResourceList<CParticleSystem> s_List("ParticleSystem");
  return s_List;
}

// CParticle

CParticle::CParticle() { ConstructOwnProperties(); }
CParticle::~CParticle() { DestructOwnProperties(); }

void CParticle::Update(float seconds) {
  const CParticleDefinition* def = m_pDefinition;
  if (!def) return;
  // Life is age as a fraction of the lifetime: 0.5 seconds into a 2 second life gives 0.25. A
  // lifetime of zero or less avoids the division and uses the end of each curve.
  m_Life = def->m_fTimeToLive > 0.0f ? ClampLife(m_Age / def->m_fTimeToLive) : 0.9999f;
  const float speed = EvaluateKeyCurve(def->m_Speeds, m_Life, 1.0f);
  // The speed curve scales only the movement of this step. The stored velocity is unchanged by it,
  // so the multipliers do not build up from step to step, and gravity is not scaled.
  m_X += speed * m_VX * seconds;
  m_Y += speed * m_VY * seconds;
  m_VY += def->m_fGravity * seconds;
  const float angle = EvaluateKeyCurve(def->m_Angles, m_Life, 1.0f);
  switch (def->m_DirectionOverTime) {
    case CParticleDefinition::TURN_FACE_MOVING_PLUS_OFFSET:
      // Zero degrees points up and angles grow clockwise, with y growing downward: velocity (0,
      // -1) gives 0 and (1, 0) gives 90.
      m_Angle = std::atan2(m_VX, -m_VY) * kRadiansToDegrees + angle;
      break;
    case CParticleDefinition::TURN_FACE_ABSOLUTE:
      m_Angle = angle;
      break;
    case CParticleDefinition::TURN_ADD_RELATIVE:
      // In this mode the curve value is a turning rate in degrees per second, whereas the other
      // two modes set the angle outright.
      m_Angle += angle * seconds;
      break;
    default:
      break;
  }
  // Points the velocity along the new angle and keeps its length. Subtracting 90 undoes the
  // convention above: an angle of 90 becomes theta 0, which moves right.
  if (def->m_bChangeMoveDirectionWithAngle) {
    const float length = std::sqrt(m_VX * m_VX + m_VY * m_VY);
    const float theta = (m_Angle - 90.0f) * kDegreesToRadians;
    m_VX = std::cos(theta) * length;
    m_VY = std::sin(theta) * length;
  }
}

// Returns false when there is nothing to see: no definition, or an alpha or scale that is not
// above zero. The colour is then not written, so callers must not use the outputs.
bool CParticle::GetLook(CColor& colour, float& scale) const {
  const CParticleDefinition* def = m_pDefinition;
  if (!def) return false;
  const float alpha = EvaluateKeyCurve(def->m_Alphas, m_Life, 255.0f);
  if (!(alpha > 0.0f)) return false;
  scale = EvaluateKeyCurve(def->m_Scales, m_Life, 1.0f);
  if (!(scale > 0.0f)) return false;
  float red = 255.0f, green = 255.0f, blue = 255.0f;
  EvaluateColourCurve(def->m_Colours, m_Life, red, green, blue);
  colour = CColor::CColorRGBA(ToByte(red), ToByte(green), ToByte(blue), ToByte(alpha));
  return true;
}

void CParticle::Draw(CFrameInterface* target) {
  if (!target || !m_pImage) return;
  CColor colour;
  float scale = 1.0f;
  if (!GetLook(colour, scale)) return;
  // The definition can be used without a test because GetLook has already returned false when
  // there is none.
  const uint32_t flags = m_pDefinition->m_bIntense ? CBlitXParams::kFlagAdditive : 0u;
  CBlitXParams params(m_pImage, m_X, m_Y, m_Angle, scale, scale, colour, flags, 0.0f, 0.0f, 1);
  target->DrawRenderable(&params);
}

IMPLEMENT_CLASS(CParticle, 1.0f, nullptr);

// CParticleDefinition

CParticleDefinition::CParticleDefinition() {
  ConstructOwnProperties();
  // Runs after the properties have their defaults, so that the flag starts out in step with them.
  UpdateIntenseFlag();
}
CParticleDefinition::~CParticleDefinition() { DestructOwnProperties(); }

void CParticleDefinition::AfterRead(CObjectSlot* replacementSlot) {
  CParticle::AfterRead(replacementSlot);
  // The flag that CParticle::Draw reads is not a registered property, so it has to be refreshed
  // once the registered ones have been read.
  UpdateIntenseFlag();
}

void CParticleDefinition::RegisterProperties(ClassInfo* info) {
  using D = CParticleDefinition;
  info->AddProperty(
      FloatField("Time To Live", "seconds", PROPERTY_OFFSET(D, m_fTimeToLive), 1.0f, 0.0f, 9000000000.0f));
  info->AddProperty(new CResourceReferenceProperty("Sequence", PROPERTY_OFFSET(D, m_Sequence),
                                                   sizeof(int32_t), 0, &GetSequenceList(), kPropertyShown,
                                                   "ParticleBasicBlur"));
  info->AddProperty(new CResourceReferenceProperty("Draw Blend Mode", PROPERTY_OFFSET(D, m_BlendMode),
                                                   sizeof(uint32_t), 0, &GetParticleBlendModeNames(),
                                                   kPropertyShown, "Intense"));
  info->AddProperty(FloatField("Gravity", "pixels per second per second", PROPERTY_OFFSET(D, m_fGravity),
                               0.0f, 0.0f, 0.0f));
  // In this and the other key arrays the element property has offset 0, since a key is a bare
  // value and not a member of a struct.
  info->AddProperty(PARTICLE_KEYS(D, float, m_Scales, "Scale/Scales", "m_ScaleArray",
                                  new CFloatProperty("Scale/Scale", 0, sizeof(float), 0, kPropertyShown, 1.0f,
                                                     nullptr, 0.0f, 0.0f, 0.0f)));
  auto* colour =
      new CColorProperty("Color/Color", 0, sizeof(CColor), 0, kPropertyShown, 255, 255, 255, 255, nullptr);
  colour->SetShowAlpha(true);
  info->AddProperty(PARTICLE_KEYS(D, CColor, m_Colours, "Color/Colors", "m_ColorArray", colour));
  info->AddProperty(PARTICLE_KEYS(D, float, m_Alphas, "Alpha/Alphas", "m_AlphaArray",
                                  new CFloatProperty("Alpha/Alpha", 0, sizeof(float), 0, kPropertyShown,
                                                     255.0f, nullptr, 0.0f, 255.0f, 0.0f)));
  info->AddProperty(PARTICLE_KEYS(D, float, m_Speeds, "Speed/Speed Multipliers", "m_SpeedScaleArray",
                                  new CFloatProperty("Speed/Speed Multiplier", 0, sizeof(float), 0,
                                                     kPropertyShown, 1.0f, nullptr, 0.0f, 0.0f, 0.0f)));
  info->AddProperty(new CResourceReferenceProperty(
      "Angle/Initial Direction", PROPERTY_OFFSET(D, m_InitialDirection), sizeof(uint32_t), 0,
      &GetParticleInitialDirectionNames(), kPropertyShown, nullptr));
  info->AddProperty(new CResourceReferenceProperty(
      "Angle/Direction Over Time", PROPERTY_OFFSET(D, m_DirectionOverTime), sizeof(uint32_t), 0,
      &GetParticleDirectionOverTimeNames(), kPropertyShown, nullptr));
  info->AddProperty(new CBoolProperty("Angle/Change Move Direction With Angle",
                                      PROPERTY_OFFSET(D, m_bChangeMoveDirectionWithAngle), 1, 0,
                                      kPropertyShown, 0, nullptr));
  info->AddProperty(PARTICLE_KEYS(D, float, m_Angles, "Angle/Angles", "m_AngleArray",
                                  new CFloatProperty("Angle/Angle", 0, sizeof(float), 0, kPropertyShown, 0.0f,
                                                     nullptr, 0.0f, 0.0f, 0.0f)));
}

IMPLEMENT_CLASS(CParticleDefinition, 1.0f, &CParticleDefinition::RegisterProperties);

// CParticleSystem

CParticleSystem::CParticleSystem() {
  ConstructOwnProperties();
  m_EmitterPolygon.CopyFrom(DefaultEmitterPolygon());
}

CParticleSystem::~CParticleSystem() {
  // The live and free lists both point into this one array, so it is freed as a whole and
  // particles must never be deleted singly.
  delete[] m_pPool;
  m_pPool = nullptr;
  m_pLive = m_pFree = nullptr;
  DestructOwnProperties();
}

CParticleDefinition* CParticleSystem::GetDefinition(uint32_t index) const {
  return index < m_Definitions.m_Count && m_Definitions.m_pData ? m_Definitions.m_pData[index] : nullptr;
}

// Takes ownership of the definition even on failure. Growth is judged by the count, and if it did
// not rise by one the definition is deleted, so the caller must not go on using the pointer
// without checking.
void CParticleSystem::AddDefinition(CParticleDefinition* definition) {
  const uint32_t count = m_Definitions.m_Count;
  const int32_t index = g_pDefinitionArray->AppendElement(this);
  if (m_Definitions.m_Count != count + 1) {
    delete definition;  // the array could not grow
    return;
  }
  *static_cast<CObject**>(g_pDefinitionArray->GetElement(this, static_cast<uint32_t>(index))) = definition;
}

void CParticleSystem::SetTemplate(CParticleSystem* source) {
  if (source != m_pTemplate) {
    // The outline lengths are cached for the old template's polygon. This value, far below any
    // real length, tells OutlinePointAt to measure again.
    m_fOutlineLength = -9e9f;
    m_fOutlineLengthWithoutLast = -9e9f;
  }
  m_pTemplate = source;
}

void CParticleSystem::SetPosition(float x, float y) {
  m_fX = x;
  m_fY = y;
}

void CParticleSystem::GetPosition(float& x, float& y) {
  x = m_fX;
  y = m_fY;
}

Polygon2D* CParticleSystem::GetPolygon() { return &m_EmitterPolygon; }

void CParticleSystem::SetPolygon(Polygon2D* polygon) {
  // Adds points to the present ones and does not replace them. Its own polygon is refused, because
  // the points being read would belong to the array that is growing.
  if (polygon && polygon != &m_EmitterPolygon)
    m_EmitterPolygon.AppendPoints(polygon->GetPoints(), polygon->GetCount());
}

uint32_t CParticleSystem::CountLiveParticles() const {
  uint32_t count = 0;
  for (CParticle* p = m_pLive; p; p = p->m_pNext) ++count;
  return count;
}

bool CParticleSystem::IsGenerating() {
  if (!m_pTemplate) return false;
  const float duration = m_pTemplate->m_fHowLongToGenerate;
  // A duration of zero or less never ends by itself. With a duration of 4, an elapsed time of 3
  // gives 0.75 and is still generating; 4 gives 1 and is not.
  return duration <= 0.0f || m_fElapsed / duration < 1.0f;
}

// A system that has stopped generating stays active until its last live particle has expired, so
// the effect is not cut off in view.
bool CParticleSystem::IsActive() { return (IsGenerating() && m_bActive) || m_pLive != nullptr; }

void CParticleSystem::UpdateParticles(float seconds) {
  CProfileZoneScope zone(s_UpdateZone);
  const bool marking = GetCurrentDirtyRectFrame() && GetDirtyRectDrawingSwitch();
  // Where the particles are now gets repainted once they have moved.
  if (marking) MarkParticleRectangles();
  if (m_pTemplate) {
    // Avoids dividing by zero below; a trace time of zero becomes a very short one.
    const float trace = m_pTemplate->m_fTimeToTrace == 0.0f ? 0.0001f : m_pTemplate->m_fTimeToTrace;
    m_fTracePhase += seconds / trace;
    // Passing the end starts the outline again at 0 and drops the overshoot. With a trace time of
    // 2, a step of 0.5 seconds moves the phase by 0.25.
    if (m_fTracePhase > 1.0f) m_fTracePhase = 0.0f;
  }
  AccumulateEmission(seconds);
  if (m_fAccumulator >= 1.0f) {
    const double owed = std::floor(static_cast<double>(m_fAccumulator));
    // Only whole particles are emitted, and the fraction stays in the accumulator. The cap is
    // needed because converting a double too large for uint32_t is undefined.
    EmitParticles(owed > 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(owed));
  }
  // Comes after emission, so particles born in this step are aged and moved by the full step too.
  AgeParticles(seconds);
  if (marking) MarkParticleRectangles();
}

void CParticleSystem::MarkParticleRectangles() {
  CDirtyRectFrame* frame = GetCurrentDirtyRectFrame();
  if (!frame) return;
  // Puts the blit mode and flags back on leaving, so marking does not affect the real drawing that
  // uses the same frame.
  CFrameModeKeeper keeper(frame);
  frame->SetBlitMode(0);
  frame->SetDirtyFlags(5);
  g_bParticleMarking = true;
  // Marking goes through the real drawing path, so the marked areas come from the same positions,
  // angles and scales as the picture.
  DrawParticles();
  g_bParticleMarking = false;
}

void CParticleSystem::AccumulateEmission(float seconds) {
  if (!m_bActive || !m_pTemplate) return;
  const CParticleSystem& source = *m_pTemplate;
  const float duration = source.m_fHowLongToGenerate;
  const bool editorOpen = IsLevelEditorWindowOpen();
  // Without a duration the first count is a burst and not a rate: a count of 30 makes 30 particles
  // owed at once. It has to be tested before elapsed time is advanced, as that is what keeps later
  // steps from repeating it. With the level editor open the burst is repeated after about a
  // second.
  if (duration <= 0.0f) {
    if (editorOpen && m_fElapsed > 1.0f) m_fElapsed = 0.0f;
    if (m_fElapsed <= 0.0f && source.m_GenerateCounts.m_Count > 0 && source.m_GenerateCounts.m_pData)
      m_fAccumulator = source.m_GenerateCounts.m_pData[0];
  }
  m_fElapsed += seconds;
  if (duration > 0.0f) {
    const float ratio = m_fElapsed / duration;
    if (ratio >= 1.0f) {
      if (editorOpen) m_fElapsed = 0.0f;
      // Past the duration nothing more is owed. With the editor open the clock goes back to zero,
      // so the effect loops while it is being looked at.
      return;
    }
    // The curve gives particles per second. A rate of 10 over a 0.25 second step adds 2.5, of
    // which UpdateParticles emits 2 and carries 0.5 on.
    m_fAccumulator += EvaluateKeyCurve(source.m_GenerateCounts, ClampLife(ratio), 1.0f) * seconds;
  }
  // The pool is sized for the highest rate, taken as at least 500, held for the longest lifetime.
  // Rates up to 500 with a 2 second life give 500 * 2 + 1 = 1001 particles. It is not resized
  // while it exists; when the free list is empty, emission waits.
  if (!m_pPool) {
    float rate = 500.0f;
    for (uint32_t i = 0; i < source.m_GenerateCounts.m_Count; ++i)
      if (source.m_GenerateCounts.m_pData[i] > rate) rate = source.m_GenerateCounts.m_pData[i];
    float lifetime = 0.0f;
    for (uint32_t i = 0; i < source.GetDefinitionCount(); ++i)
      if (CParticleDefinition* def = source.GetDefinition(i))
        if (def->m_fTimeToLive > lifetime) lifetime = def->m_fTimeToLive;
    if (rate > 0.0f && lifetime > 0.0f) {
      const double wanted = std::trunc(static_cast<double>(rate) * static_cast<double>(lifetime)) + 1.0;
      AllocateParticlePool(wanted >= kMaxPoolSize ? kMaxPoolSize : static_cast<uint32_t>(wanted));
    }
  }
}

// Takes definitions in turn, and m_NextDefinition carries the place over to the next call. With 2
// definitions and a count of 5 the order is 0, 1, 0, 1, 0, and the next call begins with 1.
void CParticleSystem::EmitParticles(uint32_t count) {
  if (!m_pTemplate) return;
  const uint32_t definitions = m_pTemplate->GetDefinitionCount();
  uint32_t passes = 0, skips = 0;
  while (count > 0) {
    // Ends early when the pool is used up, or when as many unusable definitions have been met as
    // the list has entries. The latter stops a list of nothing but empty definitions from using up
    // a huge count one by one.
    if (!m_pFree || definitions == 0 || skips >= definitions) break;
    const uint32_t index = m_NextDefinition;
    CParticleDefinition* def = m_pTemplate->GetDefinition(index);
    if (def && def->m_fTimeToLive > 0.0f) {
      // InitParticle takes the head of the free list, so m_pFree already points at the next
      // particle when the loop comes round.
      if (!InitParticle(m_pFree, index)) {
        m_fAccumulator = 0.0f;
        return;
      }
    } else {
      ++skips;
    }
    // An index left beyond the end of a shorter list yields no definition above, counts as a skip
    // and comes back to 0 here.
    if (++m_NextDefinition >= definitions) m_NextDefinition = 0;
    ++passes;
    --count;
  }
  // Skipped definitions are paid for as well as emitted particles. Whatever the loop did not reach
  // stays owed for a later step.
  m_fAccumulator -= static_cast<float>(passes);
}

// Finds the point at a given fraction of the outline's length, relative to the emitter. With
// segments of 10 and 30 and a fraction of 0.5 the target is 20: the first segment ends at 10, so
// the point lies (20 - 10) / 30, a third of the way, along the second. When it returns false, the
// particle starts at the system's own position.
bool CParticleSystem::OutlinePointAt(float fraction, bool skipLastSegment, FPoint& out) {
  const Polygon2D& polygon = m_pTemplate->m_EmitterPolygon;
  const uint32_t points = polygon.GetCount();
  if (points == 0) return false;
  auto segment = [&polygon](uint32_t i) {
    const FPoint& a = polygon.GetPoint(i);
    const FPoint& b = polygon.GetPoint(i + 1);
    return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
  };
  const uint32_t segments = points - 1;
  // Both lengths are measured once per template and then kept, since this can run for each emitted
  // particle.
  if (m_fOutlineLength < -1e9f) {
    float total = 0.0f, withoutLast = 0.0f;
    for (uint32_t i = 0; i < segments; ++i) {
      const float length = segment(i);
      total += length;
      if (i + 1 < segments) withoutLast += length;
    }
    m_fOutlineLength = total;
    m_fOutlineLengthWithoutLast = withoutLast;
  }
  if (points == 1) return false;
  const float target = fraction * (skipLastSegment ? m_fOutlineLengthWithoutLast : m_fOutlineLength);
  // At least two points are certain here, so segments is 1 or more and the unsigned subtraction
  // cannot wrap.
  const uint32_t walked = skipLastSegment ? segments - 1 : segments;
  float sum = 0.0f;
  for (uint32_t i = 0; i < walked; ++i) {
    const float length = segment(i);
    const float before = sum;
    sum += length;
    // The length test keeps segments between equal points out of the division below.
    if (sum > target && length > 0.0f) {
      const float along = (target - before) / length;
      const FPoint& a = polygon.GetPoint(i);
      const FPoint& b = polygon.GetPoint(i + 1);
      out = {a.x + (b.x - a.x) * along, a.y + (b.y - a.y) * along};
      return true;
    }
  }
  return false;
}

bool CParticleSystem::InitParticle(CParticle* particle, uint32_t definitionIndex) {
  // Only the head of the free list is accepted, because the unlinking below simply moves that head
  // forward.
  if (!m_pTemplate || !particle || particle != m_pFree) return false;
  CParticleDefinition* def = m_pTemplate->GetDefinition(definitionIndex);
  if (!def) return false;
  const CParticleSystem& source = *m_pTemplate;
  CRandom& random = GetGlobalRandom();

  particle->m_pDefinition = def;
  particle->m_pOwner = this;
  particle->m_Age = 0.0f;
  particle->m_Life = 0.0f;
  CSequence* sequence = GetSequenceList().GetAt(def->m_Sequence);
  // A missing or empty sequence leaves the image null. Such a particle still lives and ages, but
  // Draw passes over it.
  particle->m_pImage = sequence && sequence->GetFrameCount() > 0 ? sequence->GetFrame(0) : nullptr;

  // The free list must step on before m_pNext is overwritten with the live list's head, or the
  // remaining free particles would be lost. New particles go to the front, so the live list runs
  // from newest to oldest.
  m_pFree = particle->m_pNext;
  particle->m_pNext = m_pLive;
  m_pLive = particle;

  particle->m_X = m_fX;
  particle->m_Y = m_fY;
  FPoint offset{0.0f, 0.0f};
  bool hasOffset = false;
  switch (source.m_EmitFrom) {
    case EMIT_INSIDE_POLYGON: {
      const CRect bounds = source.m_EmitterPolygon.GetBoundsAt(FPoint{0.0f, 0.0f});
      // Picks random whole-number points in the bounding box until one falls inside the polygon.
      // The limit on tries keeps a very thin or empty shape from looping for ever; if all miss,
      // the particle starts at the system's position.
      for (uint32_t tries = 0; tries < kInsideDraws && !hasOffset; ++tries) {
        const float x = static_cast<float>(random.RandomRange(bounds.left, bounds.right));
        const float y = static_cast<float>(random.RandomRange(bounds.top, bounds.bottom));
        if (source.m_EmitterPolygon.ContainsPoint(x, y)) {
          offset = {x, y};
          hasOffset = true;
        }
      }
      break;
    }
    case EMIT_EDGE:
      hasOffset = OutlinePointAt(random.RandomFloatRange(0.0f, 1.0f), false, offset);
      break;
    case EMIT_TRACING_EDGE:
      hasOffset = OutlinePointAt(m_fTracePhase, false, offset);
      break;
    case EMIT_TRACING_EDGE_SKIP_LAST:
      hasOffset = OutlinePointAt(m_fTracePhase, true, offset);
      break;
    default:
      break;
  }
  if (hasOffset) {
    particle->m_X += offset.x;
    particle->m_Y += offset.y;
  }

  const float angle =
      random.RandomFloatRange(source.m_fAngleMinimum, source.m_fAngleMaximum) + source.m_fEmitterAngleOffset;
  // Emission angles use the same convention as CParticle::Update: 0 gives theta = -90 degrees and
  // so a velocity of (0, -speed), straight up.
  const float theta = (angle - 90.0f) * kDegreesToRadians;
  float speed = source.m_fSpeed;
  // The range is a percentage either way: a speed of 16 with a range of 50 gives something between
  // 8 and 24.
  if (source.m_fSpeedRange != 0.0f)
    speed *= 1.0f + 0.01f * random.RandomFloatRange(-source.m_fSpeedRange, source.m_fSpeedRange);
  particle->m_VX = std::cos(theta) * speed;
  particle->m_VY = std::sin(theta) * speed;
  // The random choice affects only how the image is turned; the direction of travel was fixed
  // above.
  if (def->m_InitialDirection == CParticleDefinition::START_FACE_RANDOM)
    particle->m_Angle = static_cast<float>(random.Random(360));
  else
    particle->m_Angle = std::atan2(particle->m_VX, -particle->m_VY) * kRadiansToDegrees;
  return true;
}

void CParticleSystem::AgeParticles(float seconds) {
  // Holds the address of the pointer that leads to the current particle, so unlinking works the
  // same for the first one as for the rest.
  CParticle** link = &m_pLive;
  while (CParticle* particle = *link) {
    particle->m_Age += seconds;
    const float lifetime = particle->m_pDefinition ? particle->m_pDefinition->m_fTimeToLive : 0.0f;
    // A particle with no definition has lifetime 0 and is released at once. The negated comparison
    // also releases one whose age is NaN, which would otherwise never expire.
    if (!(particle->m_Age < lifetime)) {
      *link = particle->m_pNext;
      particle->m_pNext = m_pFree;
      m_pFree = particle;
      // The link already leads to the following particle, so moving it on here would skip one.
      continue;
    }
    particle->Update(seconds);
    link = &particle->m_pNext;
  }
}

// Allocates once and refuses when a pool exists, because the lists point into the old one. Failure
// to get memory leaves both lists as they were, and with no free particle nothing is emitted.
bool CParticleSystem::AllocateParticlePool(uint32_t count) {
  if (m_pPool || count == 0) return false;
  CParticle* pool = new (std::nothrow) CParticle[count];
  if (!pool) return false;
  // Chains the array in order: for 3 particles, 0 leads to 1 and 1 to 2, and the last is joined to
  // the existing free list below.
  for (uint32_t i = 0; i + 1 < count; ++i) pool[i].m_pNext = &pool[i + 1];
  pool[count - 1].m_pNext = m_pFree;
  m_pFree = pool;
  m_pPool = pool;
  m_PoolSize = count;
  return true;
}

void CParticleSystem::Draw() {
  CProfileZoneScope zone(s_DrawZone);
  DrawParticles();
}

void CParticleSystem::DrawParticles() {
  CDirtyRectFrame* frame = GetCurrentDirtyRectFrame();
  if (!frame) return;
  const uint32_t mode = frame->GetBlitMode();
  // While marking, the mode chosen by MarkParticleRectangles has to stay in force, so it is
  // replaced only for real drawing.
  if (!g_bParticleMarking) frame->SetBlitMode(1);
  const uint8_t layer = BlitXSmoothSwitchLayer, props = BlitXSmoothSwitchProps;
  // The smoothing switches are globals shared with other drawing, so they are turned off for the
  // particles only and put back after the loop.
  BlitXSmoothSwitchLayer = 0;
  BlitXSmoothSwitchProps = 0;
  for (CParticle* particle = m_pLive; particle; particle = particle->m_pNext) particle->Draw(frame);
  BlitXSmoothSwitchLayer = layer;
  BlitXSmoothSwitchProps = props;
  frame->SetBlitMode(mode);
}

void CParticleSystem::DrawEditorIcon() {
  DrawParticles();
  CDirtyRectFrame* frame = GetCurrentDirtyRectFrame();
  const CIntPair& at = GetInitialPositionRef();
  const int32_t width = frame ? frame->GetWidth() : 800, height = frame ? frame->GetHeight() : 600;
  // The standard icon is added only when the position is within 8 pixels of the frame's edge or
  // beyond it: with a width of 800, x = 5 or x = 795 shows it and x = 400 does not.
  const bool wellInside = at.x >= 8 && at.x <= width - 8 && at.y >= 8 && at.y <= height - 8;
  if (!wellInside) CProp::DrawEditorIcon();
}

void CParticleSystem::DrawEmitterForEditor() {
  CDirtyRectFrame* frame = GetCurrentDirtyRectFrame();
  if (!frame) return;
  const int32_t x = static_cast<int32_t>(m_fX), y = static_cast<int32_t>(m_fY);
  static const CColor s_Cross = CColor::CColorRGBA(0, 255, 0, 192);
  static const CColor s_Outline = CColor::CColorRGBA(255, 255, 255, 128);
  frame->DrawLineThin(x - 24, y - 4, x + 24, y + 4, s_Cross);
  frame->DrawLineThin(x + 4, y - 24, x - 4, y + 24, s_Cross);
  // The outline comes from the template because that is the polygon particles are emitted from,
  // drawn here around the running system's position.
  if (m_pTemplate)
    m_pTemplate->m_EmitterPolygon.DrawForEditor(frame, static_cast<float>(x), static_cast<float>(y),
                                                s_Outline, nullptr, 0);
}

void CParticleSystem::RegisterProperties(ClassInfo* info) {
  using S = CParticleSystem;
  info->AddProperty(PARTICLE_KEYS(S, float, m_GenerateCounts, "How Many/Generate Counts",
                                  "m_NumberToGenerateEachSecondArray",
                                  new CFloatProperty("How Many/Generate Count", 0, sizeof(float), 0,
                                                     kPropertyShown, 10.0f, nullptr, 0.0f, 0.0f, 0.0f)));
  info->AddProperty(FloatField("How Long To Generate", "seconds", PROPERTY_OFFSET(S, m_fHowLongToGenerate),
                               4.0f, 0.0f, 0.0f));
  info->AddProperty(
      FloatField("Speed", "pixels per second", PROPERTY_OFFSET(S, m_fSpeed), 16.0f, 0.0f, 0.0f));
  info->AddProperty(
      FloatField("Speed Range", "percent", PROPERTY_OFFSET(S, m_fSpeedRange), 0.0f, 0.0f, 1000000.0f));
  // The minimum ranges from -180 to 0 and the maximum from 0 to 180, so values within these limits
  // always give InitParticle a range in rising order.
  info->AddProperty(FloatField("Angle Range Minimum", "degrees", PROPERTY_OFFSET(S, m_fAngleMinimum), -179.0f,
                               -180.0f, 0.0f));
  info->AddProperty(FloatField("Angle Range Maximum", "degrees", PROPERTY_OFFSET(S, m_fAngleMaximum), 180.0f,
                               0.0f, 180.0f));
  info->AddProperty(FloatField("Emitter Angle Offset", "degrees", PROPERTY_OFFSET(S, m_fEmitterAngleOffset),
                               0.0f, -360.0f, 360.0f));
  info->AddProperty(new CResourceReferenceProperty("Draw Order", PROPERTY_OFFSET(S, m_DrawOrder),
                                                   sizeof(uint32_t), 0, &GetParticleDrawOrderNames(),
                                                   kPropertyShown, nullptr));
  info->AddProperty(new CResourceReferenceProperty("Emit From", PROPERTY_OFFSET(S, m_EmitFrom),
                                                   sizeof(uint32_t), 0, &GetParticleEmitFromNames(),
                                                   kPropertyShown, nullptr));
  // The lower limit equals the value that UpdateParticles puts in place of zero.
  info->AddProperty(FloatField("Time To Trace", "seconds", PROPERTY_OFFSET(S, m_fTimeToTrace), 1.0f, 0.0001f,
                               9000000000.0f));
  info->AddProperty(new CPolygon2DProperty("Emitter Polygon", PROPERTY_OFFSET(S, m_EmitterPolygon),
                                           sizeof(Polygon2D), kPropertyShown, &DefaultEmitterPolygon()));
  // The property is also kept in g_pDefinitionArray, through which AddDefinition appends. Its
  // elements are pointers to CParticleDefinition objects and not plain values, unlike the key
  // arrays.
  info->AddProperty(g_pDefinitionArray = new ArrayProperty(
                        "Particles/Particle Definitions", PROPERTY_OFFSET(S, m_Definitions.m_Count),
                        sizeof(uint32_t), PROPERTY_OFFSET(S, m_Definitions.m_Capacity), sizeof(uint32_t),
                        PROPERTY_OFFSET(S, m_Definitions.m_pData), sizeof(CParticleDefinition**),
                        "m_pParticleDefinitionArray", false,
                        new CObjectPointerProperty("Particles/Particle Definition", 0, sizeof(CObject*), 0,
                                                   CParticleDefinition::SGetClassInfo(), kPropertyShown),
                        kPropertyShown, nullptr));
}

IMPLEMENT_CLASS(CParticleSystem, 1.0f, &CParticleSystem::RegisterProperties);
