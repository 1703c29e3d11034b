// Particle systems: emitters the designers author as named objects of the particle-system list.
// The list's items are templates, never run themselves; a prop's plug-in runs a copy of the
// same class that points at its template, reads every setting from it and keeps only its own
// run-time state. Particles live in a pool the running copy allocates once and move between
// its live and free lists by relinking; nothing is allocated per particle.
#pragma once

#include <cstdint>

#include "blit/Color.h"
#include "object/NamedList.h"
#include "object/ResourceList.h"
#include "script/Prop.h"
#include "vector/Polygon2D.h"

class CFrame;
class CFrameInterface;
class CParticleDefinition;
class CParticleSystem;

// Keys spread evenly over t in [0, 1]; the caller keeps t in [0, 0.9999].
template <typename T>
struct TKeyArray {
  T* m_pData = nullptr;
  uint32_t m_Count = 0;
  uint32_t m_Capacity = 0;
};

float EvaluateKeyCurve(const TKeyArray<float>& keys, float t, float defaultValue);
// Red, green and blue blended separately, into floats.
void EvaluateColourCurve(const TKeyArray<CColor>& keys, float t, float& red, float& green, float& blue);

// Replaces a key array of a particle definition or system, named by its property ("Scales",
// "Generate Counts"); false when the object has no such array or it cannot grow.
bool SetParticleKeys(CObject* owner, const char* name, const float* values, uint32_t count);
bool SetParticleColourKeys(CObject* owner, const char* name, const CColor* values, uint32_t count);

// One particle of a running system's pool.
class CParticle : public CObject {
  DECLARE_CLASS_INFO(CParticle, CObject)
 public:
  CParticle();
  ~CParticle() override;

  // Ages nothing: the life parameter, the motion and the angle for one frame.
  void Update(float seconds);
  void Draw(CFrameInterface* target);
  // The colour (alpha included) and scale it is drawn with now; false when it is not drawn.
  bool GetLook(CColor& colour, float& scale) const;

  float m_X = 0.0f, m_Y = 0.0f;
  float m_VX = 0.0f, m_VY = 0.0f;
  float m_Age = 0.0f;
  float m_Angle = 0.0f;  // degrees, 0 up, 90 right
  float m_Life = 0.0f;   // age over the lifetime, within [0, 0.9999]
  CParticleSystem* m_pOwner = nullptr;
  CParticleDefinition* m_pDefinition = nullptr;
  CFrame* m_pImage = nullptr;
  CParticle* m_pNext = nullptr;
};

class CParticleDefinition : public CParticle {
  DECLARE_CLASS_INFO(CParticleDefinition, CParticle)
 public:
  enum : uint32_t { BLEND_INTENSE = 0, BLEND_NORMAL = 1 };
  enum : uint32_t { START_FACE_MOVING = 0, START_FACE_RANDOM = 1 };
  enum : uint32_t { TURN_FACE_MOVING_PLUS_OFFSET = 0, TURN_FACE_ABSOLUTE = 1, TURN_ADD_RELATIVE = 2 };

  CParticleDefinition();
  ~CParticleDefinition() override;
  void AfterRead(CObjectSlot* replacementSlot) override;
  // The intense flag follows the blend mode.
  void UpdateIntenseFlag() { m_bIntense = m_BlendMode == BLEND_INTENSE ? 1 : 0; }

  int32_t m_Sequence = 0;
  float m_fGravity = 0.0f;
  TKeyArray<float> m_Scales;
  TKeyArray<CColor> m_Colours;
  TKeyArray<float> m_Alphas;
  TKeyArray<float> m_Speeds;
  uint32_t m_DirectionOverTime = TURN_FACE_MOVING_PLUS_OFFSET;
  uint32_t m_InitialDirection = START_FACE_MOVING;
  uint8_t m_bChangeMoveDirectionWithAngle = 0;
  TKeyArray<float> m_Angles;
  uint32_t m_BlendMode = BLEND_INTENSE;
  uint8_t m_bIntense = 1;
  float m_fTimeToLive = 1.0f;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CParticleSystem : public CProp {
  DECLARE_CLASS_INFO(CParticleSystem, CProp)
 public:
  enum : uint32_t { DRAW_BEFORE_OWNER = 0, DRAW_AFTER_OWNER = 1 };
  enum : uint32_t {
    EMIT_INSIDE_POLYGON = 0,
    EMIT_EDGE = 1,
    EMIT_TRACING_EDGE = 2,
    EMIT_TRACING_EDGE_SKIP_LAST = 3,
    EMIT_SYSTEM_POSITION = 4,
  };
  // Draws inside the emitter's bounds before "Emit From Inside Polygon" gives up and emits at
  // the system's position: an outline around no whole pixel has no point inside.
  static constexpr uint32_t kInsideDraws = 64;

  CParticleSystem();
  ~CParticleSystem() override;

  using CProp::GetPosition;
  using CProp::SetPosition;

  void UpdateParticles(float seconds) override;
  void Draw() override;
  void DrawEditorIcon() override;
  // The emitter polygon, and appending another outline's points to it.
  Polygon2D* GetPolygon() override;
  void SetPolygon(Polygon2D* polygon) override;

  virtual void SetPosition(float x, float y);
  virtual void GetPosition(float& x, float& y);
  // Makes the free list's head a live particle of that definition of the template.
  virtual bool InitParticle(CParticle* particle, uint32_t definitionIndex);

  bool IsActive();
  bool IsGenerating();
  void DrawParticles();
  // Marks the rectangles the live particles cover on the current dirty-rectangle frame without
  // drawing them; the frame keeps its blit mode and marking flags.
  void MarkParticleRectangles();
  void DrawEmitterForEditor();
  void AccumulateEmission(float seconds);
  void EmitParticles(uint32_t count);
  void AgeParticles(float seconds);
  // Once per running system; false when it has a pool or the heap refuses.
  bool AllocateParticlePool(uint32_t count);
  // The most particles one pool holds, whatever the rate and lifetimes ask for.
  static constexpr uint32_t kMaxPoolSize = 100000;

  // The template's definition at index, none past the count.
  CParticleDefinition* GetDefinition(uint32_t index) const;
  uint32_t GetDefinitionCount() const { return m_Definitions.m_Count; }
  void AddDefinition(CParticleDefinition* definition);

  CParticleSystem* GetTemplate() const { return m_pTemplate; }
  // A new template forgets the outline lengths measured on the old one.
  void SetTemplate(CParticleSystem* source);
  void Restart() {
    m_fElapsed = 0.0f;
    m_fAccumulator = 0.0f;
  }
  uint32_t CountLiveParticles() const;
  CParticle* GetLiveParticles() const { return m_pLive; }
  uint32_t GetPoolSize() const { return m_PoolSize; }
  float GetElapsed() const { return m_fElapsed; }
  float GetAccumulator() const { return m_fAccumulator; }
  void SetAccumulator(float owed) { m_fAccumulator = owed; }
  float GetTracePhase() const { return m_fTracePhase; }
  bool IsActiveFlagSet() const { return m_bActive != 0; }
  void StopGenerating() { m_bActive = 0; }
  float GetX() const { return m_fX; }
  float GetY() const { return m_fY; }
  Polygon2D& GetEmitterPolygon() { return m_EmitterPolygon; }

  // Settings (read from the template by a running copy).
  TKeyArray<float> m_GenerateCounts;
  float m_fHowLongToGenerate = 4.0f;
  float m_fSpeed = 16.0f;
  float m_fSpeedRange = 0.0f;
  float m_fAngleMinimum = -179.0f;
  float m_fAngleMaximum = 180.0f;
  float m_fEmitterAngleOffset = 0.0f;
  uint32_t m_DrawOrder = DRAW_BEFORE_OWNER;
  uint32_t m_EmitFrom = EMIT_INSIDE_POLYGON;
  float m_fTimeToTrace = 1.0f;

 private:
  static void RegisterProperties(ClassInfo* info);
  // The point of the template's outline at a fraction of its length; false: no point.
  bool OutlinePointAt(float fraction, bool skipLastSegment, FPoint& out);

  Polygon2D m_EmitterPolygon;
  TKeyArray<CParticleDefinition*> m_Definitions;

  float m_fElapsed = 0.0f;
  float m_fOutlineLength = -9e9f;
  float m_fOutlineLengthWithoutLast = -9e9f;
  CParticleSystem* m_pTemplate = nullptr;
  uint32_t m_NextDefinition = 0;
  float m_fAccumulator = 0.0f;
  CParticle* m_pLive = nullptr;
  CParticle* m_pFree = nullptr;
  uint32_t m_PoolSize = 0;
  CParticle* m_pPool = nullptr;
  float m_fX = 300.0f, m_fY = 0.0f;
  uint8_t m_bActive = 1;
  float m_fTracePhase = 0.0f;
};

CResourceList<CParticleSystem>& GetParticleSystemList();

CStaticArrayList& GetParticleBlendModeNames();
CStaticArrayList& GetParticleInitialDirectionNames();
CStaticArrayList& GetParticleDirectionOverTimeNames();
CStaticArrayList& GetParticleDrawOrderNames();
CStaticArrayList& GetParticleEmitFromNames();

// Set while a system draws its particles only to mark where they cover.
bool IsParticleMarkingOn();
