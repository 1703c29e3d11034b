// A washes away like water running down a wall. A becomes a layer of water, opaque where it
// differs from B; sheets of falling drops (one per column and sheet) run down the screen, mix
// with the water they pass and drain it, so B shows through more with every sheet; the last
// sheet leaves pure B. Drops fall towards one of two terminal velocities, the slower where the
// water they are in is opaque.
#pragma once

#include <cstdint>
#include <vector>

#include "frame/Frame.h"
#include "playfield/ABTransition.h"

// The colour exchange between a falling drop and the water it passes.
class CWaterfallFunc : public CObject {
  DECLARE_CLASS_INFO(CWaterfallFunc, CObject)
 public:
  CWaterfallFunc() { ConstructOwnProperties(); }
  ~CWaterfallFunc() override { DestructOwnProperties(); }

  // Pixels as blue, green, red, alpha bytes; weight is the drop's load, share the sheet's
  // drain in 256ths.
  void Exchange(uint8_t* water, uint8_t* carried, uint32_t& weight, int32_t share) const;

  int32_t m_TakeAlpha = 128;
  int32_t m_DecayAlpha = 32;
  int32_t m_LeaveAlpha = 255;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CABWaterfallTransition : public CABTransition {
  DECLARE_CLASS_INFO(CABWaterfallTransition, CABTransition)
 public:
  struct Cell {
    float y;             // pixels
    float velocity;      // pixels per second
    uint8_t carried[4];  // blue, green, red, alpha
    uint32_t weight;
  };

  CABWaterfallTransition();
  ~CABWaterfallTransition() override;
  void Update(float seconds) override;
  bool IsFinished() override;
  void Draw(CFrameInterface* target) override;
  void Begin() override;

  CFrame& GetWaterFrame() { return m_Water; }
  Cell* GetCell(int32_t sheet, int32_t column);

  float m_fGravity = 250.0f;
  float m_fInitialSheetSpacing = 26.0f;
  int32_t m_NumSheets = 20;
  uint32_t m_SourceDifferenceForMaxWaterBlend = 0;
  uint32_t m_MinWaterBlendLevel = 5;
  float m_fTerminalVelocityNoObstacle = 700.0f;
  float m_fTerminalVelocityBlocked = 250.0f;
  CWaterfallFunc m_ExchangeFunc;

 private:
  static void RegisterProperties(ClassInfo* info);

  float m_fSinceLastDraw = 0.0f;
  std::vector<Cell> m_Cells;
  int32_t m_Columns = 0;
  int32_t m_Rows = 0;
  bool m_bHasGrid = false;
  CFrame m_Water;
  float m_fFreeRate = 0.0f;
  float m_fBlockedRate = 0.0f;
};
