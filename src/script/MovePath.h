// A move path: an invisible open polyline prop that props walk along by distance.
#pragma once

#include "script/PolygonProps.h"

class CPropMovePath : public CPropPolygon {
  DECLARE_CLASS_INFO(CPropMovePath, CPropPolygon)
 public:
  CPropMovePath();
  ~CPropMovePath() override;

  void Draw() override {}
  void DrawEditorIcon() override;
  bool HitTestPoint(const CIntPair& point) override;

  // The sum of the polyline's segments, in the path's own coordinates.
  float GetPathLength();
  // Past the end: the last point; a negative distance extrapolates back from the first.
  void GetPositionAtDistance(float distance, FPoint& out);

 private:
  static void RegisterProperties(ClassInfo* info);
};
