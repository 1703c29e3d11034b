// The conveyor: the belt on which shapes and power-ups arrive. Its path runs from the belt's
// start to its end; items move along it and pack against the end, leaving "Min Shape Spacing"
// between neighbours. It decides when a new shape comes and of which kind (a playable kind not
// on the belt, a random one, or the search's "shape magic"), lets a mouse pick an item up or
// put a carried shape back, and draws the items.
//
// The items live in the level in progress, wrapped, nearest to the belt's end first, so that
// a suspended game keeps them. An item at distance d with extents U (towards the start) and L
// (towards the end) covers the path from d - U to d + L.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "script/MovePath.h"
#include "script/Prop.h"
#include "script/Script.h"

class CFrame;
class CPropPluginToolTip;
class CPropTazelShape;
class CPropTazelShapeConveyor;
class CStatement;
class LargestPossibleShapeMagic;

// A conveyor power-up of one kind of the power-up style sheets. The belt spaces it by the
// extents of its picture, draws it, hands it a press and discards it; what a kind looks like
// and does when taken comes from its power-up style sheet; a kind outside the list has no
// picture, no extent and no effect.
class CPropTazelPowerUp : public CProp {
  DECLARE_CLASS_INFO(CPropTazelPowerUp, CProp)
 public:
  CPropTazelPowerUp();
  ~CPropTazelPowerUp() override;

  void Update(float seconds) override;
  void Draw() override;
  void DrawToolTip() override;
  // Transparent pixels of the picture do not count.
  bool HitTestPoint(const CIntPair& point) override;

  // Frame 0 of the kind's belt picture; null without one.
  CFrame* GetIconFrame();
  // Along the belt, from the picture's origin: towards the start and towards the end.
  virtual float GetFrontExtent();
  virtual float GetBackExtent();
  // A press on the belt took it (off the belt already): its effect, then it deletes itself.
  virtual void Select();

  int32_t m_Kind = 0;                        // index into the power-up style sheets
  float m_fScale = 1.0f;                     // a board power-up flying here holds it at 0 until it arrives
  CPropPluginToolTip* m_pToolTip = nullptr;  // owned; made on the first update

 private:
  static void RegisterProperties(ClassInfo* info);
};

// One belt item as the level in progress stores it: the shape or power-up it owns and its
// distance along the path.
class CWrappedPropOnConveyor : public CProp {
  DECLARE_CLASS_INFO(CWrappedPropOnConveyor, CProp)
 public:
  CWrappedPropOnConveyor();
  ~CWrappedPropOnConveyor() override;
  // Null for anything but a shape or a power-up.
  static CWrappedPropOnConveyor* Wrap(CProp* prop);
  CPropTazelShape* GetShape() const;
  CPropTazelPowerUp* GetPowerUp() const;
  CProp* GetProp() const;
  // Hands the prop back and deletes the wrapper.
  CProp* Release();
  void SetDistance(float distance) { m_fDistance = distance; }
  float GetDistance() const { return m_fDistance; }
  // Extents along the belt: towards its start and towards its end.
  float GetUpperExtent() const;
  float GetLowerExtent() const;

 private:
  static void RegisterProperties(ClassInfo* info);
  CObject* m_pWrapped = nullptr;
  float m_fDistance = 0.0f;
};

// What the conveyor reads of the current play mode.
struct SShapeGenerationValues {
  float m_fNormal[5] = {1.9f, 2.35f, 2.85f, 3.35f, 5.0f};       // seconds, fastest to slowest
  float m_fAccelerated[5] = {0.95f, 1.2f, 1.42f, 1.65f, 2.5f};  // seconds
  float m_fChanceToGivePlayableNotPresent = 50.0f;              // percent
  float m_fChanceToGiveRandomShape = 25.0f;                     // percent
  bool m_bRandomShapeMustBePlayable = true;
  uint32_t m_TicketsForShapeMagic = 2;
};
SShapeGenerationValues GetShapeGenerationValues();

class CPropTazelShapeConveyor : public CPropMovePath {
  DECLARE_CLASS_INFO(CPropTazelShapeConveyor, CPropMovePath)
 public:
  static constexpr float kEntryZone = 14.0f;  // pixels below the belt's top
  static constexpr float kNever = 9e9f;

  CPropTazelShapeConveyor();
  ~CPropTazelShapeConveyor() override;

  void HandleMessage(CMessage* message) override;
  void Update(float seconds) override;
  void Draw() override;
  void DrawToolTip() override;

  // Only shapes and power-ups; false for anything else (the caller keeps it).
  bool AddItem(CProp* prop);
  void GenerateNextShape();
  // A power-up of a kind drawn from the level's power-up chances; null for none.
  CPropTazelPowerUp* CreatePowerUp();
  CPropTazelPowerUp* InsertPowerUpAtFirstGap();
  bool PutBack(CPropTazelShape* shape);
  // The shape survives; false when no item holds it.
  bool RemoveShape(CPropTazelShape* shape);
  bool DestroyLastShape();
  void Reset();
  void ResetTimers();

  void SetEnabled(bool enabled) { m_bEnabled = enabled; }
  void SetPause(float seconds) { m_fPause = seconds; }
  void SetVerticalOffset(float offset) { m_fVerticalOffset = offset; }
  void SetPlatformInset(float offset) { SetVerticalOffset(offset); }
  void SetMinChainLightningPercent(uint32_t percent) { m_MinChainLightningPercent = percent; }
  bool IsEnabled() const { return m_bEnabled; }
  float GetPause() const { return m_fPause; }
  uint32_t GetMinChainLightningPercent() const { return m_MinChainLightningPercent; }
  bool IsEntryBlocked() const { return m_bEntryBlocked; }
  // A script's request for a power-up; no conveyor step consults it yet, Reset clears it.
  void RequestPowerUp() { m_bPowerUpRequested = true; }
  bool IsPowerUpRequested() const { return m_bPowerUpRequested; }

  float GetFullness();
  float GetItemFullness();
  float GetPowerUpFullness();
  float GetGenerationInterval();
  // The debug display's line: seconds since the last shape, the interval, both fullnesses.
  DString GetDebugOverlayText();
  uint32_t CountPlayableShapesInPlay();
  uint32_t CountShapesInPlay(int32_t kind);
  bool IsPointOnBeltShape(const FPoint& point);
  void GetKindsInPlay(std::vector<std::pair<int32_t, int32_t>>& out);
  void GetPlayableNotInPlay(std::vector<int32_t>& out);
  LargestPossibleShapeMagic* GetSearch();

  // Whether a point lies over the belt's own area (left of x 110, above y 535).
  static bool IsInBeltArea(const FPoint& point) { return point.x < 110.0f && point.y < 535.0f; }

  float m_fSpeed = 24.0f;             // pixels per second
  float m_fMinShapeSpacing = 4.0f;    // pixels
  float m_fMaxPutBackRadius = 64.0f;  // pixels
  int32_t m_ShapeAttachedAudio = 0;
  int32_t m_ShapeTargetedAudio = 0;
  CProp* m_pSpawnOnShapeDestruction = nullptr;
  int32_t m_ShapesDestroyedAudio = 0;
  int32_t m_NoShapesToDestroyAudio = 0;

 protected:
  virtual void PlayAudio(int32_t index);

 private:
  static void RegisterProperties(ClassInfo* info);
  void TryGenerate();
  // With the debug display on: the packed and item lengths along the path and the spawn text.
  void DrawDebugOverlay();
  void MoveItems(float seconds, bool running);
  bool TakeItem(uint32_t index, int32_t mouse);
  FPoint Origin();
  float GetSpan();

  bool m_bEnabled = true;
  float m_fPause = 0.0f;
  uint32_t m_MinChainLightningPercent = 0;
  float m_fVerticalOffset = 0.0f;
  float m_fFreeEnd = kNever;
  float m_fPackedLength = 0.0f;
  bool m_bEntryBlocked = false;
  bool m_bPowerUpRequested = false;
  LargestPossibleShapeMagic* m_pSearch = nullptr;
};

// Conveyor statements and the lightning that clears the belt.
class CPropTazelLightningDestroyer : public CProp {
  DECLARE_CLASS_INFO(CPropTazelLightningDestroyer, CProp)
 public:
  CPropTazelLightningDestroyer();
  ~CPropTazelLightningDestroyer() override;
  void Update(float seconds) override;
  void Draw() override;
  bool IsDestroying() const { return m_bDestroying; }

  int32_t m_LightningSequence = 0;
  float m_fTimeToDisplay = 0.75f;
  float m_fFramesPerSecond = 25.0f;
  float m_fTimeToFade = 0.2f;
  float m_fTimeBetweenShapeDestruction = 0.2f;

 private:
  static void RegisterProperties(ClassInfo* info);
  void AdvanceFrame(float seconds);
  float m_fDisplayTime = 0.0f;
  float m_fFramePosition = 0.0f;
  float m_fFadeTime = 0.0f;
  uint8_t m_Alpha = 255;
  bool m_bDestroying = true;
  float m_fDestructionTimer = 0.0f;
};

class CStatementDestroyAllShapesOnConveyor : public CStatement {
  DECLARE_CLASS_INFO(CStatementDestroyAllShapesOnConveyor, CStatement)
 public:
  CStatementDestroyAllShapesOnConveyor();
  ~CStatementDestroyAllShapesOnConveyor() override;
  void Execute(ScriptExecutionContext& context) override;
  CPropTazelLightningDestroyer* m_pDestroyer = nullptr;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CStatementResetConveyor : public CStatement {
  DECLARE_CLASS_INFO(CStatementResetConveyor, CStatement)
 public:
  CStatementResetConveyor() { ConstructOwnProperties(); }
  ~CStatementResetConveyor() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;
};

class CStatementSetTimeToPauseAutomaticConveyorAdding : public CStatement {
  DECLARE_CLASS_INFO(CStatementSetTimeToPauseAutomaticConveyorAdding, CStatement)
 public:
  CStatementSetTimeToPauseAutomaticConveyorAdding() { ConstructOwnProperties(); }
  ~CStatementSetTimeToPauseAutomaticConveyorAdding() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;
  float m_fTimeToPause = 0.0f;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CStatementSetMinChainLightningPercent : public CStatement {
  DECLARE_CLASS_INFO(CStatementSetMinChainLightningPercent, CStatement)
 public:
  CStatementSetMinChainLightningPercent() { ConstructOwnProperties(); }
  ~CStatementSetMinChainLightningPercent() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;
  uint32_t m_Percent = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CStatementAddShapeToConveyor : public CStatement {
  DECLARE_CLASS_INFO(CStatementAddShapeToConveyor, CStatement)
 public:
  CStatementAddShapeToConveyor();
  ~CStatementAddShapeToConveyor() override;
  void Execute(ScriptExecutionContext& context) override;
  CPropTazelShape* m_pShape = nullptr;

 private:
  static void RegisterProperties(ClassInfo* info);
};
