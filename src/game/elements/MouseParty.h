// The game's mouse layer: the one system mouse, and while the party is on one mouse per raw
// input device, each with its position, button and wheel history, the shape it carries, its
// falcon and its power build. Mice are named by index: 0, 1, 2 ... are party mice, -1 is the
// system mouse. Under the system rule the system mouse is meant when the index is -1 or the
// party is off.
#pragma once

#include <cstdint>

#include "blit/Color.h"
#include "core/MathTables.h"
#include "object/PairProperty.h"
#include "script/Script.h"

class CFrameInterface;
class CMessage;
class CPropTazelShape;
class CSequence;

namespace MouseParty {

void Enable();
void Disable();
bool IsEnabled();
void Update(float seconds);
// Chooses the cursor and draws every mouse's.
void DrawCursors();
// Chooses the system mouse's cursor and hands it to the engine mouse, which the game draws
// itself while no party mouse is drawn; a shape carried in play becomes that cursor.
void ChooseSystemCursor();

uint32_t GetNumMice();
CIntPair GetMousePosition(int32_t index);
CIntPair GetMouseDelta(int32_t index);
int32_t GetWheelDelta(int32_t index);
uint32_t GetButtons(int32_t index);
uint32_t GetPreviousButtons(int32_t index);
void SetDragStart(const CIntPair& point, int32_t index);
CIntPair GetDragOffset(int32_t index);
void SetPressedInArea(bool flag, int32_t index);
bool IsPressedInArea(int32_t index);
void SetDragging(bool flag, int32_t index);
bool IsDragging(int32_t index);
CPropTazelShape* GetShapeOnMouse(int32_t index);
// The old shape is destroyed only when a new one replaces it; null takes the shape off
// without destroying it (the caller has taken it).
void SetShapeOnMouse(CPropTazelShape* shape, int32_t index);
bool IsFalconAttachedToMouse(int32_t index);
void SetFalconAttachedToMouse(bool flag, int32_t index);
void SetPowerBuildShape(CPropTazelShape* shape, int32_t index);
CPropTazelShape* GetPowerBuildShape(int32_t index);
int32_t GetPowerBuildScore();
void EndPowerBuild(int32_t index);
bool SetJoined(int32_t index, const CColor& colour);
void ClearJoined(int32_t index);
bool HasJoined(int32_t index);
bool IsMouseActive(int32_t index);
CColor GetPartyColour(int32_t index);
// The shapes carried by the system mouse and the party's active mice, in that order.
uint32_t GetNumCarriedShapes();
CPropTazelShape* GetCarriedShape(uint32_t index);
// With a falcon attached: a click area and a conveyor are visible, the point is outside the
// area and on no belt shape (such a left click lets the falcon go).
bool IsOffGlyphAreaAndConveyor(const CIntPair& point);

// The cursor the system mouse shows.
CSequence* GetCurrentCursor();
void SetCurrentCursor(CSequence* cursor);
// After a falcon was sent: the "Menu Cursor" sequence, when the list has it.
void ShowMenuCursor();
// The game root's poller runs unless the party is on and has mice; its messages carry this
// index, so that the system rule always reaches the system mouse.
bool ShouldPollSystemMouse();
int32_t GetSystemMessageIndex();

// Back to the start of the run: party off, no records, names looked up again.
void Reset();

}  // namespace MouseParty

class CStatementMousePartyEnable : public CStatement {
  DECLARE_CLASS_INFO(CStatementMousePartyEnable, CStatement)
 public:
  CStatementMousePartyEnable();
  ~CStatementMousePartyEnable() override;
  void Execute(ScriptExecutionContext& context) override;
};

class CStatementMousePartyDisable : public CStatement {
  DECLARE_CLASS_INFO(CStatementMousePartyDisable, CStatement)
 public:
  CStatementMousePartyDisable();
  ~CStatementMousePartyDisable() override;
  void Execute(ScriptExecutionContext& context) override;
};
