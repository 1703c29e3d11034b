// CProp: the base of everything placed on a playfield layer. A plain prop with plug-ins is
// already a working object: it moves with a movement plug-in, animates with a sequence
// player, shows a tool tip and runs a script when it carries them.
#pragma once

#include <cstdint>

#include "core/DString.h"
#include "core/MathTables.h"
#include "object/Object.h"
#include "object/PairProperty.h"

class CColor;
class CFrame;
class CMessage;
class Polygon2D;
struct CRect;

class CProp : public CObject {
  DECLARE_CLASS_INFO(CProp, CObject)
 public:
  enum : uint32_t { FLAG_MARKED_FOR_DELETION = 1, FLAG_SECONDARY_MARK = 2 };

  CProp();
  ~CProp() override;

  bool KeepsObjectReferences() override;

  virtual void MarkDirtyArea();
  // When the prop has moved since its area was last marked (by its velocity, its script, a
  // statement or another prop): marks where it was, to be drawn over, and where it is now.
  // Dirty-rectangle drawing redraws only what is marked, so a move left unmarked leaves the
  // old picture standing and the new place unseen. Nothing without a movement plug-in.
  void MarkMovedArea();
  virtual void StartScript();
  virtual void HandleMessage(CMessage* message);
  virtual void GetPosition(FPoint& out);
  virtual void SetPosition(const FPoint& point);
  virtual void SetPositionInt(const CIntPair& point);
  virtual void GetInitialPositionFloat(FPoint& out);
  virtual CIntPair& GetInitialPositionRef();
  virtual void SetInitialPosition(const FPoint& point);
  virtual void SetInitialPositionInt(const CIntPair& point);
  virtual void SyncCachedPosition();
  virtual void GetCachedPosition(FPoint& out);
  virtual void ExecuteScript(float seconds);
  virtual void Update(float seconds);
  virtual void LateUpdate(float seconds);
  virtual void UpdateParticles(float seconds);
  virtual void OnLayoutUncovered();
  virtual void OnLayoutCovered();
  virtual void Draw();
  virtual void DrawToolTip();
  virtual void DrawEditorIcon();
  virtual void MarkForDeletion();
  virtual bool IsMarkedForDeletion();
  virtual bool AreParticleSystemsComplete();
  virtual bool IsSecondaryMarked();
  virtual void SetSecondaryMark();
  virtual void OnReserved();
  virtual bool IsSelected();
  virtual void MarkSelected();
  virtual void TickSelection();
  virtual bool HitTestRect(const CRect& rect);
  virtual bool HitTestPoint(const CIntPair& point);
  virtual void RotateBy(float degrees);
  virtual float GetScale();
  virtual void ScaleBy(float delta);
  virtual void SetVelocity(const FPoint& velocity);
  virtual void GetVelocity(FPoint& out);
  virtual void StopMoving();
  virtual void OnReservedArg(int32_t argument);
  virtual Polygon2D* GetPolygon();
  virtual void SetPolygon(Polygon2D* polygon);
  virtual CIntPair GetEmitterPosition();
  virtual bool GetGhostBlitFlag();
  virtual bool IsRecordedForGhost();
  virtual void FlagBlit();
  virtual int32_t QueryReserved(int32_t argument);

  const DString& GetName() const { return m_Name; }
  void SetName(const DString& name) { m_Name = name; }
  uint32_t GetFlags() const { return m_Flags; }
  uint32_t GetSelectionCounter() const { return m_SelectionCounter; }

  // One frame into the current dirty-rectangle frame, recorded while the ghost recorder
  // records. The frame belongs to the sequence of that index in the global sequence list.
  void BlitFrameAndRecord(int32_t sequenceIndex, CFrame* frame, float x, float y, float angle, float scale,
                          const CColor& colour, uint32_t flags, uint32_t word1, uint32_t word2);
  // Nothing when the sequence has no such frame.
  void BlitSequenceFrameAndRecord(int32_t sequenceIndex, int32_t frameIndex, float x, float y, float angle,
                                  float scale, const CColor& colour, uint32_t flags, uint32_t word1,
                                  uint32_t word2);
  void BlitSequenceAtFraction(int32_t sequenceIndex, float fraction, float x, float y, float angle,
                              float scale, const CColor& colour, uint32_t flags, uint32_t word1,
                              uint32_t word2);

 private:
  static void RegisterProperties(ClassInfo* info);

  DString m_Name;
  CIntPair m_InitialPosition{400, 300};
  FPoint m_CachedPosition{400.0f, 300.0f};
  uint32_t m_Flags = 0;
  uint32_t m_SelectionCounter = 0;
};

// The editor's selection pulse: max(0, (2 cos(t x 0.004) - 1) x 255), t the tick count in ms.
int32_t GetSelectionPulseAlpha();
int32_t SelectionPulseAlphaAt(uint32_t ticks);
// The point clamped into the current dirty-rectangle frame inset by 24 pixels.
CIntPair ClampToScreen(const CIntPair& point);
