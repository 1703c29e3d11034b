// The click-on-glyph area: the polygon prop over the part of the screen where the glyphs are
// played. Its outline, moved to the prop's position, tells the searches and the worms where
// a shape may land; as a prop it takes the mouse: a click with a carried shape fits the shape
// onto the board, a click with a falcon sends it at the placed piece under the mouse, and a
// press and drag can scroll the board.
#pragma once

#include <cstdint>

#include "core/MathTables.h"
#include "script/PolygonProps.h"

class Polygon2D;

class CPropTazelClickOnGlyphArea : public CPropPolygon {
  DECLARE_CLASS_INFO(CPropTazelClickOnGlyphArea, CPropPolygon)
 public:
  CPropTazelClickOnGlyphArea();
  ~CPropTazelClickOnGlyphArea() override;
  void HandleMessage(CMessage* message) override;
  // Null for an object of another class.
  static CPropTazelClickOnGlyphArea* Cast(CObject* object);
};

// The outline of the first visible area moved to its position; the last one built (empty
// before the first) when no area is visible.
Polygon2D& GetClickOnGlyphAreaPolygon();
// Whether the point lies inside that outline: the searches take only landings inside it.
bool IsPointInClickArea(const FPoint& point);
