/*
 * Turns mouse input into game actions, either for the one system mouse or, with the party on, for
 * one record per raw input device. Update samples positions, buttons and wheel, advances a running
 * power build, and moves and turns the carried shape; DrawCursors then shows the result. The
 * outside world reads and changes this state through the MouseParty functions, which pick a mouse
 * by index, -1 being the system mouse. The system record, the party records and the current cursor
 * are globals of this code, while the system mouse's carried shape is kept by the level in
 * progress.
 */
#include "game/elements/MouseParty.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "core/Application.h"
#include "frame/BlitX.h"
#include "frame/DirtyRectFrame.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "frame/StandAloneFrame.h"
#include "game/BoardServices.h"
#include "game/BoardState.h"
#include "game/ClickArea.h"
#include "game/Conveyor.h"
#include "game/LevelProp.h"
#include "game/Shape.h"
#include "game/TazelData.h"
#include "game/elements/Falcons.h"
#include "game/elements/FloatingScore.h"
#include "game/elements/RawInputMice.h"
#include "game/elements/ShapeHintEye.h"
#include "game/manager/GameManager.h"
#include "platform/InputMessages.h"
#include "platform/Keyboard.h"
#include "platform/ScreenFrame.h"
#include "platform/sound/AudioObjects.h"
#include "player/LevelInProgress.h"
#include "playfield/PlayfieldLayout.h"
#include "script/PropServices.h"
#include "ui/Cursors.h"
#include "vector/Font.h"
#include "vector/FontList.h"

namespace {

// State of one raw input device. Current and previous values are kept side by side, so movement,
// wheel steps and button presses come out as differences between two updates. The carried shape
// dies with the record.
class CPartyMouse {
 public:
  CPartyMouse(int32_t index, const CIntPair& at)
      : m_DeviceIndex(index), m_Position(at), m_PreviousPosition(at), m_DragStart(at) {}
  virtual ~CPartyMouse() { delete m_pCarriedShape; }
  void Update(float seconds);

  // Equals the record's slot in g_Mice, because Update creates the records in device order; it
  // also goes out with the mouse messages.
  int32_t m_DeviceIndex;
  CIntPair m_Position, m_PreviousPosition, m_DragStart;
  // Bit masks with one bit per button: 1 is the left, 2 the right.
  uint32_t m_Buttons = 0, m_PreviousButtons = 0;
  // Running totals, not steps: the movement of a frame is the total minus the previous total.
  int32_t m_Wheel = 0, m_PreviousWheel = 0;
  CColor m_PartyColour = CColor::CColorRGBA(255, 255, 255, 255);
  bool m_bJoined = false;
  CPropTazelShape* m_pCarriedShape = nullptr;  // owned
  // Not owned: it is dropped by setting it to null, without a delete.
  CPropTazelShape* m_pPowerBuildShape = nullptr;
  bool m_bFalconAttached = false;
  // Seconds since the power build began; it also runs with no build, which does no harm as
  // SetPowerBuildShape sets it back to zero.
  float m_fPowerBuildTimer = 0.0f;
  bool m_bPressedInArea = false, m_bDragging = false, m_bPowerUpSoundPlayed = false;
};

// The same kind of state for the system mouse, plus the build score and the press counts. Its
// carried shape is not here, so resetting this record does not release a shape.
struct SSystemMouse {
  CIntPair m_Position{0, 0}, m_PreviousPosition{0, 0}, m_DragStart{0, 0};
  int32_t m_Wheel = 0, m_PreviousWheel = 0;
  uint32_t m_Buttons = 0, m_PreviousButtons = 0;
  bool m_bPressedInArea = false, m_bDragging = false, m_bFalconAttached = false;
  CPropTazelShape* m_pPowerBuildShape = nullptr;
  float m_fPowerBuildTimer = 0.0f;
  // Starts at the shape's score factor times 100, grows when the shape folds out, and is paid by
  // EndPowerBuild.
  int32_t m_PowerBuildScore = 0;
  bool m_bPowerUpSoundPlayed = false;
  // The mouse's press counts of the left and right buttons at the last look.
  uint32_t m_SeenPresses[2] = {0, 0};
  // False until the first look, so presses counted before then are not taken for a new click.
  bool m_bPressesSeen = false;
};

// Results of the lookups by name, kept so that the lists are not searched each frame. Reset
// empties them, which makes the next use search again.
struct SNames {
  bool m_bLooked = false;
  CSequence* m_pMenuCursor = nullptr;
  CSequence* m_pNone = nullptr;
  CSequence* m_pExplodingCountdown = nullptr;
  CSequence* m_pFalconCursor = nullptr;
  CSequence* m_pEditorCursor = nullptr;
  CFont* m_pSmallWhite = nullptr;
  int32_t m_PlayGame = -1;  // in the layout list
};

bool g_bPartyOn = false;
std::vector<std::unique_ptr<CPartyMouse>> g_Mice;  // a failed record is an empty slot
SSystemMouse g_System;
// The sequence the system mouse shows. Null asks PickSystemCursor to fall back to the menu cursor.
CSequence* g_pCurrentCursor = nullptr;
SNames g_Names;

// A missing name gives either null or the list's first sequence, as the caller chooses. An empty
// list gives null in both cases, so callers still have to check.
CSequence* SequenceByName(const char* name, bool itemZeroWhenMissing) {
  CSequenceList& list = GetSequenceList();
  int32_t index = list.Find(name);
  if (index < 0) {
    if (!itemZeroWhenMissing) return nullptr;
    index = 0;
  }
  return list.GetCount() > 0 ? list.GetAt(index) : nullptr;
}

const SNames& Names() {
  if (!g_Names.m_bLooked) {
    // Set before the lookups, so a name that is not found stays null and is not searched for again
    // until Reset.
    g_Names.m_bLooked = true;
    g_Names.m_pMenuCursor = SequenceByName("Menu Cursor", true);
    g_Names.m_pNone = SequenceByName("!None", true);
    g_Names.m_pExplodingCountdown = SequenceByName("Exploding countdown", true);
    g_Names.m_pFalconCursor = SequenceByName("falcon cursor", false);
    g_Names.m_pEditorCursor = SequenceByName("EditorMouseCursor", true);
    const int32_t font = GetFontList().Find("small white");
    g_Names.m_pSmallWhite = font >= 0 ? GetFontList().GetAt(font) : nullptr;
  }
  return g_Names;
}

bool InPlay() { return GetGameManagerMode() == GAME_MODE_PLAY; }
bool InPause() { return GetGameManagerMode() == GAME_MODE_PAUSE; }

// The system mouse's carried shape is the level in progress's "Shape On System Mouse", which
// it owns; the party deletes a shape it lets go of itself, so handing one over never deletes
// the one before.
CPropTazelShape* ShapeOnSystemMouse() {
  CProp* shape = CLevelInProgress::GetInstance()->m_pShapeOnSystemMouse;
  return shape && shape->IsKindOf(CPropTazelShape::SGetClassInfo()) ? static_cast<CPropTazelShape*>(shape)
                                                                    : nullptr;
}

void SetShapeOnSystemMouse(CPropTazelShape* shape) {
  CLevelInProgress::GetInstance()->m_pShapeOnSystemMouse = shape;
}

// Passes -1 as the style sheet index when there is no shape.
void RecordShapeAction(CPropTazelShape* shape, int32_t action) {
  CLevelInProgress::GetInstance()->RecordShapeAction(action, shape ? shape->GetStyleSheetIndex() : -1);
}

bool CanAttachFalcon() {
  return FindVisibleFalconGenerator() != nullptr &&
         CLevelInProgress::GetInstance()->m_NumFalconsGenerated > 0;
}

void PlayAttachFalconSound() {
  if (CPropTazelFalconGenerator* generator = FindVisibleFalconGenerator()) generator->PlayAttachSound();
}

void PlayNoFalconsSound() {
  if (CPropTazelFalconGenerator* generator = GetGameFalconGenerator()) generator->PlayNoFalconsSound();
}

float GetBuildUpDelay() { return GetShapePlaceToBuildUpDelay(); }

float GetFoldOutDelay() { return GetBuildUpToFoldOutDelay(); }

void PlayBuildUpSound() {
  // A sound index of zero plays nothing.
  if (const int32_t sound = GetShapePowerBuildPowerUpAudio())
    GetAudioList().PlayAudio(sound, CAudioPlayParams{1.0f, 1.0f});
}

void PlayShapeRotateSound() {
  if (CPropTazelLevel* level = GetGameManager().GetLevel()) level->PlayShapeRotateSound();
}

void SwitchOffShapeHintEye() {
  if (CPropTazelShapeHintEye* eye = FindVisibleShapeHintEye()) eye->SetPulsing(false);
}

bool IsOnPlayScreen() {
  // Looked up until found: the lists are loaded for the rest of the run.
  if (g_Names.m_PlayGame < 0) g_Names.m_PlayGame = GetPlayfieldLayoutList().Find("PlayGame");
  return g_Names.m_PlayGame >= 0 && GetPlayfieldStack().GetBackgroundLayoutIndex() == g_Names.m_PlayGame;
}

// The cursors the game shows as its own are drawn as masks, whatever their files say.
void MaskCursor(CSequence* cursor) {
  // Looked up at the first call and kept for the run; with a negative result the cursors keep the
  // blit type they have.
  static const int32_t s_Mask = FindBlitTypeIndex("Transparent Mask");
  if (cursor != nullptr && s_Mask >= 0) cursor->SetDrawingBlitTypeIndex(s_Mask);
}

// Null hides the engine cursor, which DrawCursors uses when the party draws its own cursors.
void ShowEngineCursor(CSequence* cursor) {
  CMouse* mouse = GetMouse();
  if (cursor == nullptr) {
    mouse->HideEngineCursor();
    return;
  }
  mouse->SetCursorImage(CursorForSequence(cursor), false, false, false);
  mouse->ShowEngineCursor();
}

// Draws frame 0 of the editor cursor in the player's colour. Until the mouse has joined, a label
// stands 8 to the right of its position; without the font just the label is left out.
void DrawPartyCursor(const CIntPair& position, const CColor& colour, bool joined) {
  CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
  const SNames& names = Names();
  CFrame* frame = names.m_pEditorCursor ? names.m_pEditorCursor->GetFrame(0) : nullptr;
  if (target == nullptr || frame == nullptr) return;
  CBlitXParams params(frame, static_cast<float>(position.x), static_cast<float>(position.y), 0.0f, 1.0f, 1.0f,
                      colour, 0, 0.0f, 0.0f, 1);
  target->DrawRenderable(&params);
  if (!joined && names.m_pSmallWhite != nullptr) {
    static const DString s_Unassigned("unassigned");
    names.m_pSmallWhite->DrawTextAligned(target, position.x + 8, position.y, s_Unassigned);
  }
}

void SendMouseMessage(CMessage* message) { GetPlayfieldStack().HandleMessage(message); }

// The party mouse an index names, or null (absent).
CPartyMouse* Record(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= g_Mice.size()) return nullptr;
  return g_Mice[static_cast<size_t>(index)].get();
}

// With the party off, whatever index is given means the system mouse, so callers can pass a device
// index without asking which mode is on.
bool IsSystem(int32_t index) { return index == -1 || !g_bPartyOn; }

CIntPair Minus(const CIntPair& a, const CIntPair& b) { return CIntPair{a.x - b.x, a.y - b.y}; }
bool Same(const CIntPair& a, const CIntPair& b) { return a.x == b.x && a.y == b.y; }

CIntPair EngineMousePosition() {
  const CMousePoint at = GetMouse()->GetPosition();
  return CIntPair{at.x, at.y};
}

void MoveShapeTo(CPropTazelShape* shape, const CIntPair& at, float seconds) {
  shape->SetPositionInt(at);
  shape->Update(seconds);
}

// One glyph in transition, revealing words or being scrolled is enough to make the board busy;
// without a board it is not. ChooseCursorAfterUpdate hides the cursor on the play screen
// meanwhile.
bool IsBoardBusy() {
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  if (board == nullptr) return false;
  for (uint32_t glyph = 0; glyph < board->GetNumGlyphs(); ++glyph) {
    const CGlyphStatus* status = board->GetGlyphStatus(glyph);
    if (status == nullptr) continue;
    if (status->m_Status == GLYPH_TRANSITION || status->m_Status == GLYPH_REVEAL_WORDS ||
        status->m_Status == GLYPH_FORCE_SCROLL) {
      return true;
    }
  }
  return false;
}

// Samples the device first, then sends the messages, then handles the build and the carried shape.
// In that order a shape that a message handler puts on this mouse is moved and coloured in the
// same update.
void CPartyMouse::Update(float seconds) {
  CMouseDevice* device = GetRawInputMouseManager()->GetDevice(static_cast<uint32_t>(m_DeviceIndex));
  // The old values must be saved before the new ones are read, or every difference below would be
  // zero.
  m_PreviousPosition = m_Position;
  m_Position = CIntPair{device->GetX(), device->GetY()};
  m_PreviousButtons = m_Buttons;
  m_Buttons = device->GetButtons();
  // A click quicker than a frame has left only its latch: it still goes down now, up next.
  for (uint32_t button = 0; button < 5; ++button) {
    if (device->TakeButtonPressed(button)) m_Buttons |= 1u << button;
  }
  m_PreviousWheel = m_Wheel;
  m_Wheel += device->TakeWheelSteps();

  const CMessagePoint at{m_Position.x, m_Position.y};
  const uint32_t index = static_cast<uint32_t>(m_DeviceIndex);
  if (!Same(m_Position, m_PreviousPosition)) {
    CMouseMovedMessage moved(m_Buttons, at, CMessagePoint{m_PreviousPosition.x, m_PreviousPosition.y});
    // Carries the device index, so that a receiver can tell which player's mouse moved.
    moved.m_Extra = index;
    SendMouseMessage(&moved);
  }
  if (m_Buttons != m_PreviousButtons) {
    // Bits that are set now and were not before. With buttons going from 1 to 2, down is 2 and up
    // is 1, so both messages go out in one update, the press first.
    const uint32_t down = m_Buttons & ~m_PreviousButtons;
    const uint32_t up = m_PreviousButtons & ~m_Buttons;
    if (down != 0) {
      CMouseDownMessage message(down, at, index);
      SendMouseMessage(&message);
    }
    if (up != 0) {
      CMouseUpMessage message(up, at, index);
      SendMouseMessage(&message);
    }
  }

  const bool play = InPlay();
  if (play) {
    m_fPowerBuildTimer += seconds;
    if (m_pPowerBuildShape != nullptr) {
      // The build has two stages, both measured from its start: with delays of 0.5 and 1.0
      // seconds, the sound plays once the timer passes 0.5 and the shape folds out once it passes
      // 1.5.
      const float d1 = GetBuildUpDelay();
      if (!m_bPowerUpSoundPlayed && d1 < m_fPowerBuildTimer) {
        PlayBuildUpSound();
        m_bPowerUpSoundPlayed = true;
      }
      if (d1 + GetFoldOutDelay() < m_fPowerBuildTimer) {
        m_pPowerBuildShape->FoldOut();
        m_fPowerBuildTimer = 0.0f;
        m_pPowerBuildShape = nullptr;
      }
    } else {
      // Armed again while there is no build, so that the next one plays its sound once.
      m_bPowerUpSoundPlayed = false;
    }
  } else if (!InPause()) {
    // As for the system mouse: the board of the build was left.
    m_pPowerBuildShape = nullptr;
    m_fPowerBuildTimer = 0.0f;
  }

  if (m_pCarriedShape != nullptr) {
    m_pCarriedShape->GetColor() = m_PartyColour;
    MoveShapeTo(m_pCarriedShape, m_Position, 0.0f);
    if (play) {
      // Wheel and rotation run in opposite senses: a total going from 5 to 7 gives -2 steps. A
      // right press in the same update adds 1, leaving -1; when the sum is 0 there is neither a
      // turn nor a sound.
      int32_t steps = -(m_Wheel - m_PreviousWheel);
      if ((m_Buttons & ~m_PreviousButtons & 2u) != 0) steps += 1;
      if (steps != 0) {
        m_pCarriedShape->Rotate(steps);
        PlayShapeRotateSound();
      }
    } else if (!InPause()) {
      // Leaving play destroys the carried shape, which this record owns. A pause keeps it, so it
      // is still on the mouse when play goes on.
      delete m_pCarriedShape;
      m_pCarriedShape = nullptr;
      m_bFalconAttached = false;
    }
  }
}

// The carried shape as the engine mouse draws it: the shape is already where the mouse is.
class CCarriedShapeCursor : public CCursorSequence {
 public:
  uint32_t GetFrameCount() const override { return 1; }
  float GetFramesPerSecond() const override { return 0.0f; }
  uint32_t GetCurrentFrame() const override { return 0; }
  bool DrawFrameAt(CFrameInterface*, uint32_t, int32_t, int32_t) override {
    CPropTazelShape* shape = ShapeOnSystemMouse();
    if (shape == nullptr || GetLevelInProgressBoard() == nullptr) return false;
    shape->DrawCarried();
    return true;
  }
  // Reports a fixed square reaching 160 to each side of the mouse, 320 across, without asking the
  // shape for its size.
  bool GetFrameBounds(uint32_t, CMouseRect* rect) const override {
    if (rect == nullptr) return false;
    *rect = CMouseRect{-kReach, -kReach, kReach, kReach};
    return true;
  }

 private:
  static constexpr int32_t kReach = 160;
};

CCarriedShapeCursor g_CarriedShapeCursor;

// Hides the cursor while the play screen's board is busy. Afterwards the menu cursor comes back
// only if the hidden one is still current, so a cursor set by other code is left alone.
void ChooseCursorAfterUpdate() {
  const SNames& names = Names();
  if (IsOnPlayScreen() && IsBoardBusy()) {
    g_pCurrentCursor = names.m_pNone;
  } else if (g_pCurrentCursor == names.m_pNone) {
    g_pCurrentCursor = names.m_pMenuCursor;
  }
}

// One frame of the system mouse: sample, build timer, falcon, then the carried shape. Pausing
// stops the build timer, while leaving play drops the build and the carried shape.
void UpdateSystemMouse(float seconds) {
  CMouse* mouse = GetMouse();
  mouse->AdvanceCursorAnimation(seconds);
  SSystemMouse& s = g_System;
  s.m_PreviousPosition = s.m_Position;
  s.m_Position = EngineMousePosition();
  s.m_PreviousWheel = s.m_Wheel;
  // The result is added to the running total, so it counts as movement since the last call,
  // whatever the method's name suggests.
  s.m_Wheel += mouse->GetWheelPosition();
  s.m_PreviousButtons = s.m_Buttons;
  s.m_Buttons = mouse->GetButtons();
  // A click quicker than a frame (a slow frame, a light touch) leaves the state as it was but
  // counts a press: it still turns the shape.
  bool pressedBetween[2] = {false, false};
  for (uint32_t b = 0; b < 2; ++b) {
    const uint32_t presses = mouse->GetPressCount(b);
    // Compares for a change and not for a number: a count going from 4 to 6 within one frame is
    // one press here, and turns a shape by one step.
    pressedBetween[b] = s.m_bPressesSeen && presses != s.m_SeenPresses[b];
    s.m_SeenPresses[b] = presses;
  }
  s.m_bPressesSeen = true;
  const bool rightWentDown = (s.m_Buttons & ~s.m_PreviousButtons & 2u) != 0 || pressedBetween[1];
  const bool leftWentDown = (s.m_Buttons & ~s.m_PreviousButtons & 1u) != 0 || pressedBetween[0];
  const bool play = InPlay();

  if (play) {
    s.m_fPowerBuildTimer += seconds;
    CPropTazelShape* building = s.m_pPowerBuildShape;
    // A shape without a fold-out has no time limit here; its build lasts until EndPowerBuild is
    // called, another shape is set or play ends.
    if (building != nullptr && building->HasFoldOut()) {
      const float d1 = GetBuildUpDelay();
      if (!s.m_bPowerUpSoundPlayed && d1 < s.m_fPowerBuildTimer) {
        PlayBuildUpSound();
        s.m_bPowerUpSoundPlayed = true;
      }
      if (d1 + GetFoldOutDelay() < s.m_fPowerBuildTimer) {
        const int32_t r = building->FoldOut();
        // The division takes the whole hundreds of the score, which at the start are the shape's
        // score factor. With factor 2 the score is 200, and a result of 3 gives (2 + 3) * 3 * 97 =
        // 1455. A result of zero or less leaves the score as it was.
        if (r > 0) s.m_PowerBuildScore = (s.m_PowerBuildScore / 100 + r) * r * 97;
        // Has to come before EndPowerBuild, which runs a statement the shape still holds and puts
        // the shape back on the mouse instead of paying the score.
        building->DiscardStatementIfNotFolded();
        RecordShapeAction(building, CLevelInProgress::ACTION_FOLD_OUT);
        MouseParty::EndPowerBuild(-1);
      }
    } else {
      s.m_bPowerUpSoundPlayed = false;
    }
    // A right press lets go of an attached falcon, or else attaches one if the mouse carries no
    // shape and a falcon is to be had. With a shape and no falcon, the press just turns the shape
    // further down.
    if (rightWentDown) {
      if (s.m_bFalconAttached) {
        g_pCurrentCursor = Names().m_pMenuCursor;
        s.m_bFalconAttached = false;
        PlayNoFalconsSound();
      } else if (ShapeOnSystemMouse() == nullptr && CanAttachFalcon()) {
        s.m_bFalconAttached = true;
        PlayAttachFalconSound();
      }
    }
  } else if (!InPause() && s.m_pPowerBuildShape != nullptr) {
    // Play is over: the shape lies on a board that was left, and goes at the next start.
    s.m_pPowerBuildShape = nullptr;
    s.m_fPowerBuildTimer = 0.0f;
    s.m_PowerBuildScore = 0;
    s.m_bPowerUpSoundPlayed = false;
    g_pCurrentCursor = nullptr;
  }
  // A left press away from both the glyph area and the belt drops the falcon. If one of the two is
  // not visible, the test is false and the falcon stays.
  if (s.m_bFalconAttached && leftWentDown && MouseParty::IsOffGlyphAreaAndConveyor(s.m_Position)) {
    MouseParty::SetFalconAttachedToMouse(false, -1);
  }

  if (CPropTazelShape* carried = ShapeOnSystemMouse()) {
    MoveShapeTo(carried, s.m_Position, seconds);
    if (!play) {
      // In a pause the shape has already followed the mouse, but it is not turned, and the current
      // cursor stays as it is.
      if (InPause()) return;
      // The level's pointer is cleared first, so it does not point at a deleted shape.
      SetShapeOnSystemMouse(nullptr);
      delete carried;
      s.m_bFalconAttached = false;
      return;
    }
    int32_t steps = s.m_PreviousWheel - s.m_Wheel;
    // Each kind of input is recorded before the steps are added up. A wheel step of -1 and a right
    // press of +1 are therefore both recorded, although their sum is 0 and the shape does not
    // turn.
    if (steps != 0) RecordShapeAction(carried, CLevelInProgress::ACTION_WHEEL_ROTATED);
    if (rightWentDown) {
      RecordShapeAction(carried, CLevelInProgress::ACTION_CLICK_ROTATED);
      steps += 1;
    }
    if (steps != 0) {
      carried->Rotate(steps);
      PlayShapeRotateSound();
    }
  }
  ChooseCursorAfterUpdate();
}

// The system mouse's cursor; true when the engine cursor is to be drawn.
bool PickSystemCursor() {
  const SNames& names = Names();
  if (g_pCurrentCursor == nullptr) g_pCurrentCursor = names.m_pMenuCursor;
  CPropTazelShape* carried = ShapeOnSystemMouse();
  if (carried != nullptr && InPlay()) {
    CMouse* mouse = GetMouse();
    // The engine mouse gets the shape as its image, and the false result tells DrawCursors to draw
    // the shape itself. The current cursor is not changed, so it is still there once the shape is
    // gone.
    mouse->SetCursorImage(&g_CarriedShapeCursor, false, false, false);
    mouse->ShowEngineCursor();
    return false;
  }
  CSequence* special = nullptr;
  // A running build takes precedence over an attached falcon.
  if (g_System.m_pPowerBuildShape != nullptr) {
    special = names.m_pExplodingCountdown;
  } else if (g_System.m_bFalconAttached && InPlay()) {
    special = names.m_pFalconCursor;
  }
  if (special != nullptr) {
    // The special cursor replaces the current one and stays after its cause has ended. That is why
    // the code that ends a build or detaches a falcon also sets the current cursor to null or to
    // the menu cursor.
    g_pCurrentCursor = special;
  } else {
    MaskCursor(g_pCurrentCursor);
  }
  ShowEngineCursor(g_pCurrentCursor);
  return true;
}

}  // namespace

namespace MouseParty {

// Counts by asking for one index after another until null comes back, so GetCarriedShape must
// number the shapes without gaps.
uint32_t GetNumCarriedShapes() {
  uint32_t count = 0;
  while (GetCarriedShape(count) != nullptr) ++count;
  return count;
}

// Numbers the system mouse's shape first, then those of joined party mice in slot order. With a
// shape on the system mouse and on joined mice 0 and 2, index 0 is the system's, 1 is mouse 0's, 2
// is mouse 2's and 3 gives null. Empty slots, mice that have not joined and empty-handed mice use
// up no number.
CPropTazelShape* GetCarriedShape(uint32_t index) {
  if (CPropTazelShape* shape = ShapeOnSystemMouse()) {
    if (index == 0) return shape;
    --index;
  }
  if (!g_bPartyOn) return nullptr;
  for (uint32_t i = 0; i < g_Mice.size(); ++i) {
    if (!IsMouseActive(static_cast<int32_t>(i))) continue;
    CPartyMouse* mouse = Record(static_cast<int32_t>(i));
    if (mouse == nullptr || mouse->m_pCarriedShape == nullptr) continue;
    if (index == 0) return mouse->m_pCarriedShape;
    --index;
  }
  return nullptr;
}

// True only while both the belt and the click area are visible and the point lies on neither.
// Without one of them the answer is false, not true.
bool IsOffGlyphAreaAndConveyor(const CIntPair& point) {
  CPlayfieldStack& stack = GetPlayfieldStack();
  auto* belt = static_cast<CPropTazelShapeConveyor*>(
      stack.FindVisiblePropOfClass(CPropTazelShapeConveyor::SGetClassInfo()));
  if (belt == nullptr || stack.FindVisiblePropOfClass(CPropTazelClickOnGlyphArea::SGetClassInfo()) == nullptr)
    return false;
  const FPoint at{static_cast<float>(point.x), static_cast<float>(point.y)};
  return !GetClickOnGlyphAreaPolygon().ContainsPoint(at.x, at.y) && !belt->IsPointOnBeltShape(at);
}

// Leaves the current cursor alone if the sequence is missing, where Names() would take the list's
// first sequence.
void ShowMenuCursor() {
  if (CSequence* menu = SequenceByName("Menu Cursor", false)) SetCurrentCursor(menu);
}

void Enable() { g_bPartyOn = true; }
// Clears just the flag: the records with their colours and carried shapes remain and are in use
// again after Enable. Reset is what removes them.
void Disable() { g_bPartyOn = false; }
bool IsEnabled() { return g_bPartyOn; }

void Update(float seconds) {
  if (!g_bPartyOn) {
    UpdateSystemMouse(seconds);
    return;
  }
  CRawInputMouseManager* manager = GetRawInputMouseManager();
  const uint32_t devices = manager->GetDeviceCount();
  // Adds a record for each device beyond those already known. Records are not removed when the
  // device count falls, so the indices given out stay valid.
  while (g_Mice.size() < devices) {
    const int32_t index = static_cast<int32_t>(g_Mice.size());
    // A new player's cursor starts where the system cursor is.
    g_System.m_Position = EngineMousePosition();
    CMouseDevice* device = manager->GetDevice(static_cast<uint32_t>(index));
    device->SetX(g_System.m_Position.x);
    device->SetY(g_System.m_Position.y);
    // Read back from the device, so the record starts at the position the device really holds and
    // the first update sees no false movement.
    const CIntPair at{device->GetX(), device->GetY()};
    // A failed allocation still takes a slot, which keeps slot numbers equal to device numbers and
    // ends the loop.
    g_Mice.emplace_back(new (std::nothrow) CPartyMouse(index, at));
  }
  // With the party on but no device found, the system mouse goes on working.
  if (g_Mice.empty()) {
    UpdateSystemMouse(seconds);
    return;
  }
  for (auto& mouse : g_Mice) {
    if (mouse) mouse->Update(seconds);
  }
}

void DrawCursors() {
  CFrameInterface* target = GetCurrentDirtyRectFrame();
  // While the level editor window is open, the current cursor is drawn as it is, whatever the
  // party, a build or a carried shape would call for.
  if (IsLevelEditorWindowOpen()) {
    MaskCursor(g_pCurrentCursor);
    ShowEngineCursor(g_pCurrentCursor);
    GetMouse()->DrawCursor(target);
    return;
  }
  if (g_bPartyOn && !g_Mice.empty()) {
    ShowEngineCursor(nullptr);
    const bool play = InPlay();
    for (auto& mouse : g_Mice) {
      if (!mouse) continue;
      // In play a carried shape takes the place of its mouse's cursor; outside play the cursor is
      // drawn.
      if (mouse->m_pCarriedShape != nullptr && play) {
        mouse->m_pCarriedShape->DrawCarried();
      } else {
        DrawPartyCursor(mouse->m_Position, mouse->m_PartyColour, mouse->m_bJoined);
      }
    }
    return;
  }
  if (PickSystemCursor()) {
    GetMouse()->DrawCursor(target);
  } else if (CPropTazelShape* carried = ShapeOnSystemMouse()) {
    carried->DrawCarried();
  }
}

// Sets the engine mouse's image without drawing it. While party mice exist it does nothing, since
// DrawCursors keeps the engine cursor hidden then.
void ChooseSystemCursor() {
  if (IsLevelEditorWindowOpen()) {
    ShowEngineCursor(g_pCurrentCursor);
    return;
  }
  if (g_bPartyOn && !g_Mice.empty()) return;
  PickSystemCursor();
}

// The system mouse counts as one while the party is off; with the party on and no devices the
// result is 0.
uint32_t GetNumMice() { return g_bPartyOn ? static_cast<uint32_t>(g_Mice.size()) : 1u; }

CIntPair GetMousePosition(int32_t index) {
  // In the position, wheel and button readers only -1 means the system mouse; another index names
  // a party record even with the party off, and an absent record gives zeros. The drag, shape and
  // build functions below decide through IsSystem instead.
  if (index == -1) return g_System.m_Position;
  const CPartyMouse* mouse = Record(index);
  return mouse ? mouse->m_Position : CIntPair{0, 0};
}

CIntPair GetMouseDelta(int32_t index) {
  if (index == -1) return Minus(g_System.m_Position, g_System.m_PreviousPosition);
  const CPartyMouse* mouse = Record(index);
  return mouse ? Minus(mouse->m_Position, mouse->m_PreviousPosition) : CIntPair{0, 0};
}

int32_t GetWheelDelta(int32_t index) {
  if (index == -1) return g_System.m_Wheel - g_System.m_PreviousWheel;
  const CPartyMouse* mouse = Record(index);
  return mouse ? mouse->m_Wheel - mouse->m_PreviousWheel : 0;
}

uint32_t GetButtons(int32_t index) {
  if (index == -1) return g_System.m_Buttons;
  const CPartyMouse* mouse = Record(index);
  return mouse ? mouse->m_Buttons : 0;
}

uint32_t GetPreviousButtons(int32_t index) {
  if (index == -1) return g_System.m_PreviousButtons;
  const CPartyMouse* mouse = Record(index);
  return mouse ? mouse->m_PreviousButtons : 0;
}

void SetDragStart(const CIntPair& point, int32_t index) {
  if (IsSystem(index)) {
    g_System.m_DragStart = point;
  } else if (CPartyMouse* mouse = Record(index)) {
    mouse->m_DragStart = point;
  }
}

// Distance from the point given to SetDragStart: a start at (100, 80) and a mouse at (130, 70)
// give (30, -10).
CIntPair GetDragOffset(int32_t index) {
  if (IsSystem(index)) return Minus(g_System.m_Position, g_System.m_DragStart);
  const CPartyMouse* mouse = Record(index);
  return mouse ? Minus(mouse->m_Position, mouse->m_DragStart) : CIntPair{0, 0};
}

void SetPressedInArea(bool flag, int32_t index) {
  if (IsSystem(index)) {
    g_System.m_bPressedInArea = flag;
  } else if (CPartyMouse* mouse = Record(index)) {
    mouse->m_bPressedInArea = flag;
  }
}

bool IsPressedInArea(int32_t index) {
  if (IsSystem(index)) return g_System.m_bPressedInArea;
  const CPartyMouse* mouse = Record(index);
  return mouse && mouse->m_bPressedInArea;
}

void SetDragging(bool flag, int32_t index) {
  if (IsSystem(index)) {
    g_System.m_bDragging = flag;
  } else if (CPartyMouse* mouse = Record(index)) {
    mouse->m_bDragging = flag;
  }
}

bool IsDragging(int32_t index) {
  if (IsSystem(index)) return g_System.m_bDragging;
  const CPartyMouse* mouse = Record(index);
  return mouse && mouse->m_bDragging;
}

CPropTazelShape* GetShapeOnMouse(int32_t index) {
  if (IsSystem(index)) return ShapeOnSystemMouse();
  const CPartyMouse* mouse = Record(index);
  return mouse ? mouse->m_pCarriedShape : nullptr;
}

// The mouse takes ownership of the shape. A different shape already there is deleted when a new
// one replaces it, but null merely detaches it, so a caller passing null must already have given
// the old shape another owner. Setting the same shape again changes nothing.
void SetShapeOnMouse(CPropTazelShape* shape, int32_t index) {
  // A new carried shape has shown no hint yet.
  if (shape != GetShapeOnMouse(index))
    if (CPropTazelShapeHintEye* eye = FindVisibleShapeHintEye()) eye->SetPulsing(false);
  if (IsSystem(index)) {
    CPropTazelShape* old = ShapeOnSystemMouse();
    if (old != nullptr && shape != nullptr && old != shape) delete old;
    SetShapeOnSystemMouse(shape);
  } else if (CPartyMouse* mouse = Record(index)) {
    if (mouse->m_pCarriedShape != nullptr && shape != nullptr && mouse->m_pCarriedShape != shape) {
      delete mouse->m_pCarriedShape;
    }
    mouse->m_pCarriedShape = shape;
  }
}

bool IsFalconAttachedToMouse(int32_t index) {
  if (IsSystem(index)) return g_System.m_bFalconAttached;
  const CPartyMouse* mouse = Record(index);
  return mouse && mouse->m_bFalconAttached;
}

void SetFalconAttachedToMouse(bool flag, int32_t index) {
  // With the party on, only index -1 reaches the falcon state, which is held for the system mouse.
  if (index != -1 && g_bPartyOn) return;
  // Restores the menu cursor only if a falcon was attached, so a needless detach does not replace
  // some other cursor.
  if (!flag && g_System.m_bFalconAttached) g_pCurrentCursor = Names().m_pMenuCursor;
  g_System.m_bFalconAttached = flag;
}

void SetPowerBuildShape(CPropTazelShape* shape, int32_t index) {
  if (IsSystem(index)) {
    g_System.m_pPowerBuildShape = shape;
    g_System.m_fPowerBuildTimer = 0.0f;
    // The factor is stored in hundreds: factor 3 gives 300, which is also what gets paid if the
    // build ends without folding out.
    g_System.m_PowerBuildScore = shape ? shape->GetScoreFactor() * 100 : 0;
    SwitchOffShapeHintEye();
  } else if (CPartyMouse* mouse = Record(index)) {
    mouse->m_pPowerBuildShape = shape;
    mouse->m_fPowerBuildTimer = 0.0f;
  }
}

CPropTazelShape* GetPowerBuildShape(int32_t index) {
  if (IsSystem(index)) return g_System.m_pPowerBuildShape;
  const CPartyMouse* mouse = Record(index);
  return mouse ? mouse->m_pPowerBuildShape : nullptr;
}

int32_t GetPowerBuildScore() { return g_System.m_PowerBuildScore; }

// Ends a build in one of two ways. If the shape still holds a statement, the statement runs and
// the shape goes from the board back to the mouse; otherwise the shape counts as placed and its
// score is shown. For a party mouse just the build state is cleared.
void EndPowerBuild(int32_t index) {
  if (!IsSystem(index)) {
    if (CPartyMouse* mouse = Record(index)) {
      mouse->m_pPowerBuildShape = nullptr;
      mouse->m_fPowerBuildTimer = 0.0f;
    }
    return;
  }
  SSystemMouse& s = g_System;
  CPropTazelShape* shape = s.m_pPowerBuildShape;
  // With no build running nothing happens, so a second call cannot pay the score twice.
  if (shape == nullptr) return;
  // Cleared before the statement runs, so code reached from it finds no build in progress.
  s.m_pPowerBuildShape = nullptr;
  s.m_fPowerBuildTimer = 0.0f;
  g_pCurrentCursor = nullptr;
  if (CStatement* statement = shape->GetStatementIfNotFolded()) {
    CStatement::ExecuteForProp(statement, nullptr, 0.0f);
    CLevelInProgressBoard* board = GetLevelInProgressBoard();
    const int32_t glyph = board ? board->FindGlyphOfPlacedShape(shape) : -1;
    if (glyph >= 0) {
      if (CPropTazelLevel* level = GetGameManager().GetLevelProp()) {
        // Taken off the board before SetShapeOnMouse, because the mouse becomes the owner and the
        // shape must not belong to both.
        level->RemovePlacedShape(static_cast<uint32_t>(glyph), shape);
      }
    }
    SetShapeOnMouse(shape, -1);
    return;
  }
  RecordShapeAction(shape, CLevelInProgress::ACTION_PLACED);
  FPoint at{0.0f, 0.0f};
  shape->GetPosition(at);
  SpawnFloatingScore(s.m_PowerBuildScore, &at);
  s.m_PowerBuildScore = 0;
}

// Fails for an absent mouse and for one that has already joined, so a player's colour is not
// overwritten by a second join.
bool SetJoined(int32_t index, const CColor& colour) {
  CPartyMouse* mouse = Record(index);
  if (mouse == nullptr || mouse->m_bJoined) return false;
  mouse->m_PartyColour = colour;
  mouse->m_bJoined = true;
  return true;
}

void ClearJoined(int32_t index) {
  if (CPartyMouse* mouse = Record(index)) {
    mouse->m_PartyColour = CColor::CColorRGBA(255, 255, 255, 255);
    mouse->m_bJoined = false;
  }
}

bool HasJoined(int32_t index) {
  const CPartyMouse* mouse = Record(index);
  return mouse && mouse->m_bJoined;
}

// With the party off, index 0 stands for the system mouse, matching GetSystemMessageIndex;
// otherwise a mouse has to have joined.
bool IsMouseActive(int32_t index) { return (index == 0 && !g_bPartyOn) || HasJoined(index); }

CColor GetPartyColour(int32_t index) {
  const CPartyMouse* mouse = Record(index);
  return mouse ? mouse->m_PartyColour : CColor::CColorRGBA(255, 255, 255, 255);
}

CSequence* GetCurrentCursor() { return g_pCurrentCursor; }
void SetCurrentCursor(CSequence* cursor) { g_pCurrentCursor = cursor; }

// The same condition by which Update falls back to the system mouse; the two have to change
// together.
bool ShouldPollSystemMouse() { return !(g_bPartyOn && !g_Mice.empty()); }
// With the party on, -1 keeps messages of the system mouse apart from those of device 0.
int32_t GetSystemMessageIndex() { return g_bPartyOn ? -1 : 0; }

void Reset() {
  g_bPartyOn = false;
  // Destroys the records together with the shapes they carry. The system mouse's shape is not
  // touched, as the level in progress owns it.
  g_Mice.clear();
  g_System = SSystemMouse{};
  g_pCurrentCursor = nullptr;
  g_Names = SNames{};
}

}  // namespace MouseParty

CStatementMousePartyEnable::CStatementMousePartyEnable() = default;
CStatementMousePartyEnable::~CStatementMousePartyEnable() = default;
// Only flips the flag and finishes at once; the party records are created by the next
// MouseParty::Update.
void CStatementMousePartyEnable::Execute(ScriptExecutionContext& context) {
  MouseParty::Enable();
  Finish(context);
}

CStatementMousePartyDisable::CStatementMousePartyDisable() = default;
CStatementMousePartyDisable::~CStatementMousePartyDisable() = default;
void CStatementMousePartyDisable::Execute(ScriptExecutionContext& context) {
  MouseParty::Disable();
  Finish(context);
}

static void RegisterMousePartyStatement(ClassInfo* info) { info->SetCategory("Tazel"); }
IMPLEMENT_CLASS(CStatementMousePartyEnable, 1.0f, &RegisterMousePartyStatement);
IMPLEMENT_CLASS(CStatementMousePartyDisable, 1.0f, &RegisterMousePartyStatement);
