// The click-on-glyph area: the polygon prop over the part of the screen where the glyphs are
// played. Its outline, moved to the prop's position, tells the searches and the worms where
// a shape may land; as a prop it takes the mouse: a click with a carried shape fits the shape
// onto the board, a click with a falcon sends it at the placed piece under the mouse, and a
// press and drag can scroll the board.
#pragma once

#include <cstdint>

#include "core/MathTables.h"
#include "script/PolygonProps.h"

class CPropTazelShape;
class Polygon2D;

// The per-mouse state the area reads and sets; the mouse party answers. Mouse -1 is the
// system mouse.
class CClickAreaMiceView {
 public:
  virtual ~CClickAreaMiceView() = default;
  virtual CPropTazelShape* GetShapeOnMouse(int32_t mouse) = 0;
  // Null takes the shape off without destroying it.
  virtual void SetShapeOnMouse(int32_t mouse, CPropTazelShape* shape) = 0;
  virtual void SetPowerBuildShape(int32_t mouse, CPropTazelShape* shape) = 0;
  virtual void EndPowerBuild(int32_t mouse) = 0;
  virtual bool IsFalconAttachedToMouse(int32_t mouse) = 0;
  virtual void SetFalconAttachedToMouse(int32_t mouse, bool attached) = 0;
  virtual void SetDragStart(int32_t mouse, const FPoint& point) = 0;
  virtual FPoint GetDragOffset(int32_t mouse, const FPoint& point) = 0;
  virtual bool IsDragging(int32_t mouse) = 0;
  virtual void SetDragging(int32_t mouse, bool dragging) = 0;
  virtual bool IsPressedInArea(int32_t mouse) = 0;
  virtual void SetPressedInArea(int32_t mouse, bool pressed) = 0;
  // The falcon generator: whether a falcon already flies at the piece; sending one at it.
  virtual bool IsPieceTargeted(CPropTazelShape* piece) = 0;
  virtual void LaunchFalconAt(CPropTazelShape* piece, uint32_t glyph) = 0;
  // The cursor after a falcon was sent: the "Menu Cursor" sequence.
  virtual void ShowMenuCursor() = 0;
  // The typed command "toggleboarddrag".
  virtual bool IsBoardDragOn() = 0;
};
void SetClickAreaMiceView(CClickAreaMiceView* mice);
CClickAreaMiceView* GetClickAreaMiceView();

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
// Lets the shape search ask the area.
void InstallClickAreaForSearch();
