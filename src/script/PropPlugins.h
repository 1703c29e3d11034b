// The plug-ins that hang on a prop as dynamic properties, created on demand, saved with the
// prop and deleted with it. Particle systems and the sequence player live above this folder:
// they reach props through the services below, and with none installed a prop has neither.
#pragma once

#include <cstdint>

#include "core/MathTables.h"
#include "object/Object.h"
#include "object/PairProperty.h"
#include "object/PointerToBeNulled.h"

class CObjectPointerProperty;
class CProp;
class Polygon2D;

// A pointer that reads null once its target is destroyed.
CObjectPointerProperty* GetPropScriptProperty();
CObjectPointerProperty* GetPropMovementProperty();
// The slots of the particle-system plug-in and the sequence player, kept in their place among
// the prop's plug-ins; the classes that fill them live above this folder.
CObjectPointerProperty* GetPropParticleSystemProperty();
CObjectPointerProperty* GetPropSequencePlayerProperty();

// A prop's position and velocity once it moves, and the path it follows.
class CPropPluginMovement : public CObject {
  DECLARE_CLASS_INFO(CPropPluginMovement, CObject)
 public:
  CPropPluginMovement();
  ~CPropPluginMovement() override;

  virtual void Update(float seconds);

  static CPropPluginMovement* FindForProp(CProp* prop);
  // A new plug-in starts at the prop's integer initial position, so the prop does not jump.
  static CPropPluginMovement* FindOrCreateForProp(CProp* prop);

  FPoint GetPositionPoint() const { return {m_Position.x, m_Position.y}; }
  void SetPositionPoint(const FPoint& point) { m_Position = {point.x, point.y}; }
  FPoint GetVelocity() const { return m_Velocity; }
  void SetVelocity(const FPoint& velocity) { m_Velocity = velocity; }
  float GetDistanceAlongPath() const { return m_fDistanceAlongPath; }
  void SetDistanceAlongPath(float distance) { m_fDistanceAlongPath = distance; }
  // Held weakly: a path that dies reads as none.
  CProp* GetMovePath() const;
  void SetMovePath(CProp* path);
  // Where the prop's area was last marked for drawing. TakeMove answers whether the prop has
  // moved since, with that place in from, and records the present position as marked.
  void SetMarkedPosition(const FPoint& point) {
    m_Marked = point;
    m_bMarked = true;
  }
  bool TakeMove(FPoint& from);

 private:
  static void RegisterProperties(ClassInfo* info);

  float m_fDistanceAlongPath = 0.0f;
  CFloatPair m_Position{400.0f, 300.0f};
  FPoint m_Velocity{0.0f, 0.0f};
  CWeakObjectPointer m_MovePath;
  FPoint m_Marked{0.0f, 0.0f};  // not stored
  bool m_bMarked = false;       // not stored; a copied plug-in has marked nothing yet
};

void SetPropMovementPosition(CProp* prop, const FPoint& point);
void SetPropMovementPosition(CProp* prop, const CIntPair& point);
void SetPropMovementVelocity(CProp* prop, const FPoint& velocity);
void SetPropMovePath(CProp* prop, CProp* path);
CProp* GetPropMovePath(CProp* prop);
float GetPropDistanceAlongPath(CProp* prop);
// Without a plug-in, one is made at (0, 0), not at the prop's position.
void SetPropDistanceAlongPath(CProp* prop, float distance);

// The prop's target (the target plug-in), null when it has none or the target died.
CProp* GetPropTarget(CProp* prop);

// The particle-system plug-in as props use it.
class CPropParticleService {
 public:
  virtual ~CPropParticleService() = default;
  virtual bool HasPlugin(CProp* prop) = 0;
  virtual void UpdateParticles(CProp* prop, float seconds) = 0;
  virtual bool AreSystemsComplete(CProp* prop) = 0;
  virtual Polygon2D* GetPolygon(CProp* prop) = 0;
  virtual void SetPolygon(CProp* prop, Polygon2D* polygon) = 0;
  virtual CIntPair GetEmitterPosition(CProp* prop) = 0;
  virtual void DrawEditorMarker(CProp* prop) = 0;
  // The running system (a prop itself), started from the stored one when none runs; null
  // without a plug-in.
  virtual CProp* GetActiveSystemForProp(CProp* prop) = 0;
  // 0 "Draw Before Owning Prop", 1 "Draw After Owning Prop".
  virtual uint32_t GetDrawOrder(CProp* system) = 0;
};

// The sequence player as props use it.
class CPropSequenceService {
 public:
  virtual ~CPropSequenceService() = default;
  virtual bool HasPlayer(CProp* prop) = 0;
  virtual void Update(CProp* prop, float seconds) = 0;
  virtual void Draw(CProp* prop) = 0;
};

// Null: none installed. The caller keeps the service alive while it is installed.
void SetPropParticleService(CPropParticleService* service);
CPropParticleService* GetPropParticleService();
void SetPropSequenceService(CPropSequenceService* service);
CPropSequenceService* GetPropSequenceService();

// The tool-tip plug-in's per-prop operations; nothing for a prop without one.
void UpdatePropToolTip(CProp* prop, float seconds);
void DrawPropToolTip(CProp* prop);
bool PropHasToolTip(CProp* prop);
