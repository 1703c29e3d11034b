// Laser worms eat A away: each worm looks for the nearest pixel of the target that does not yet
// show B, races to it at scan speed and burns a round-headed stroke up to it at burn speed,
// painting B as it goes; a glowing trail fades behind it. The target keeps its content between
// draws and is compared with B to tell what is left, so it must have B's size.
#pragma once

#include <cstdint>
#include <vector>

#include "blit/Color.h"
#include "core/MathTables.h"
#include "playfield/ABBurnTransition.h"
#include "playfield/ABTransition.h"

class CShape2D;

struct CLaserWormTrailPoint {
  float x, y;
  float age;  // seconds
};

struct CLaserWorm {
  FPoint m_Position{0.0f, 0.0f};  // the end of what is burnt so far
  FPoint m_Target{0.0f, 0.0f};
  FPoint m_Start{0.0f, 0.0f};
  FPoint m_LastDirection{0.0f, 0.0f};
  float m_fTimeBudget = 0.0f;
  float m_fTrailAged = 0.0f;  // of the budget, what has already aged the trail while waiting
  uint8_t m_bStopped = 0;
  uint8_t m_bNeedsTarget = 1;
  std::vector<CLaserWormTrailPoint> m_Trail;  // oldest first
};

class CABLaserWormTransition : public CABTransition {
  DECLARE_CLASS_INFO(CABLaserWormTransition, CABTransition)
 public:
  enum { kFromCenter = 0, kFromEdges = 1, kFromTop = 2, kFromBottom = 3, kRandom = 4 };
  enum {
    kNormal = 0,
    kStraightLine = 1,
    kTurning = 2,
    kScatter = 3,
    kInitialPosition = 4,
    kStayApart = 5,
    kStayTogether = 6
  };

  CABLaserWormTransition() {
    ConstructOwnProperties();
    m_LaserColour = CColor::CColorRGBA(255, 240, 96, 255);
  }
  ~CABLaserWormTransition() override { DestructOwnProperties(); }
  void Update(float seconds) override { m_fElapsed += seconds; }
  bool IsFinished() override;
  void Draw(CFrameInterface* target) override;
  void Begin() override;

  void UpdateWorm(CLaserWorm& worm, float seconds, CFrameInterface* target);
  bool FindNearestUnrevealed(const FPoint& preferred, FPoint& out, CFrameInterface* target,
                             CFrameInterface* frameB, float minimumDistance);
  bool IsRevealedAt(const FPoint& point, CFrameInterface* target, CFrameInterface* frameB);
  FPoint GetSeparation(const CLaserWorm& worm) const;
  void BurnSegment(CLaserWorm& worm, CFrameInterface* target);
  void AgeTrail(CLaserWorm& worm, float seconds) const;
  void DrawTrail(CLaserWorm& worm, CFrameInterface* target);
  void RepaintTrail(CLaserWorm& worm, CFrameInterface* target);
  static void BuildTrailPiece(CShape2D& shape, bool noNext, bool noPrevious, const FPoint& previous,
                              const FPoint& point, const FPoint& next, float radius, float extraLength);
  void GetTrailColor(float t, CColor& out) const;

  std::vector<CLaserWorm>& GetWorms() { return m_Worms; }
  float GetTrailLifetime() const { return m_fTrailLifetime; }

  float m_fBurnRadius = 8.0f;       // pixels
  float m_fBurnMoveRate = 700.0f;   // pixels per second
  float m_fScanMoveRate = 1800.0f;  // pixels per second
  uint32_t m_DesiredTrailLength = 400;
  CColor m_LaserColour = CColor::CColorRGBA(255, 240, 96, 255);
  CColorArray m_TrailColors;
  uint32_t m_LaserCount = 4;
  uint32_t m_SpawnType = kRandom;
  uint32_t m_MoveType = kNormal;
  float m_fMoveTypeStrength = 1.0f;

 private:
  static void RegisterProperties(ClassInfo* info);
  FPoint PreferredPoint(const CLaserWorm& worm) const;
  // Each run of points closer than 4 radii, each point's piece filled by paint.
  template <typename Paint>
  void VisitTrailPieces(CLaserWorm& worm, float radius, float extra, Paint paint);

  float m_fElapsed = 0.0f;
  std::vector<CLaserWorm> m_Worms;
  uint8_t m_bTrailDrawn = 0;
  float m_fTrailLifetime = 0.0f;  // seconds
};
