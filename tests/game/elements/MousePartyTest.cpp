/*
 * Checks the layer between the physical mice and the game: carried shapes, turning, power builds,
 * the falcon, cursor choice and the messages of several party mice. The tests set button bits,
 * wheel and position on the engine mouse, or push raw packets for party devices, then call
 * MouseParty::Update, which compares the input with what it saw last and acts on the change. Index
 * -1 means the system mouse, and 0 and up are party records. Mouse state, game mode, playfield
 * stack and sequence list are global, so the fixtures set them up and put them back in a fixed
 * order.
 */
#include "game/elements/MouseParty.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "ElementAudio.h"
#include "frame/DirtyRectFrame.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "game/BoardTestSupport.h"
#include "game/ClickArea.h"
#include "game/Conveyor.h"
#include "game/GameServices.h"
#include "game/LevelProp.h"
#include "game/TazelData.h"
#include "game/elements/MousePartySelector.h"
#include "game/elements/RawInputMice.h"
#include "game/elements/ShapeHintEye.h"
#include "game/manager/GameManager.h"
#include "platform/InputMessages.h"
#include "platform/Keyboard.h"
#include "platform/MessagePump.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "port/RawMouse.h"
#include "script/PropServices.h"
#include "ui/Cursors.h"

using namespace boardtest;

namespace {

// Goes up when a CountedShape is destroyed. It shows who owns a carried shape: taking one off
// leaves the count alone, replacing it adds one.
int g_Destroyed = 0;

class CountedShape : public CPropTazelShape {
 public:
  ~CountedShape() override { ++g_Destroyed; }
};

// Left on the engine mouse after a test, whose sequences go.
class StillCursor : public CCursorSequence {
 public:
  uint32_t GetFrameCount() const override { return 1; }
  float GetFramesPerSecond() const override { return 0.0f; }
  uint32_t GetCurrentFrame() const override { return 0; }
  bool DrawFrameAt(CFrameInterface*, uint32_t, int32_t, int32_t) override { return false; }
  bool GetFrameBounds(uint32_t, CMouseRect*) const override { return false; }
};
// In static storage because the engine mouse keeps a pointer to it after the fixture is gone.
StillCursor g_StillCursor;

// Takes the mouse messages that reach the playfield stack.
class MessageProp : public CProp {
 public:
  void HandleMessage(CMessage* message) override {
    // Stores the type with the mouse index, so a test can check both the order of messages and
    // which mouse sent them.
    m_Messages.push_back({message->GetType(), GetMessageMouseIndex(message)});
  }
  std::vector<std::pair<uint32_t, int32_t>> m_Messages;
};

// The game manager's level; counts the sounds it plays (the party plays only "Shape Rotate").
class SoundCountingLevel : public CPropTazelLevel {
 public:
  int m_Sounds = 0;

 protected:
  void PlayAudio(int32_t) override { ++m_Sounds; }
};

// "EditorMouseCursor": one white pixel, which the party tints.
class DotSequence : public CSequence {
 public:
  // White, so that tinting yields the party colour itself: a green of 128 comes out as about 128,
  // with no red.
  DotSequence() {
    m_Dot.Create(1, 1, 32);
    m_Dot.FillAll(CColor::CColorRGBA(255, 255, 255, 255));
  }
  CFrame* GetFrame(uint32_t index) override { return index == 0 ? &m_Dot : nullptr; }
  CFrame m_Dot;
};

class MousePartyTest : public BoardFixture {
 protected:
  // The base fixture goes first, as the board and tuning data used below come from it. The party
  // is reset before any input is set, so no shape, cursor or falcon of an earlier test is left.
  void SetUp() override {
    BoardFixture::SetUp();
    MouseParty::Reset();
    m_PreviousMode = GetGameManagerMode();
    NoteGameManagerMode(GAME_MODE_PLAY);
    m_Audio.SetUp({"build up"});
    m_pData->m_ShapePowerBuildPowerUp = CElementAudio::Audio("build up");
    // The floating scores go on the current layout's top layer.
    auto* layout = new CPlayfieldLayout;
    m_pScores = new CPlayfieldLayer;
    layout->AddLayer(m_pScores);
    m_pMessages = new MessageProp;
    m_pScores->AddProp(m_pMessages);
    m_pLevel = new SoundCountingLevel;
    m_pScores->AddProp(m_pLevel);
    // The layout has to be on the stack before FindKeyProps, which looks there for the level prop
    // that counts the sounds.
    GetPlayfieldStack().Push(layout);
    GetGameManager().FindKeyProps();
    m_InProgress.AddPlayTime(1.0f);  // a placement counts after some play
    g_Destroyed = 0;
    m_Board.SetUpGlyphs(1);
    m_Board.GetGlyphStatus(0)->m_Status = GLYPH_EDIT_PLAY;
    GetMouse()->SetPosition(100, 200);
    // The first argument gives the bits to set, the second those to clear. This call releases all
    // buttons, so the first press in a test counts as a new one.
    GetMouse()->SetButtonBits(0, 0xFFFFFFFFu);
    m_WheelStart = GetMouse()->GetWheelPosition();
  }
  // Undoes the global state in an order that leaves no pointer to something deleted: the carried
  // shape, the cursor image, then the playfield and at last the sequences.
  void TearDown() override {
    if (CPropTazelShape* carried = MouseParty::GetShapeOnMouse(-1)) {
      // Taking the shape off doesn't destroy it, so the test must delete it, and does so once the
      // party no longer refers to it.
      MouseParty::SetShapeOnMouse(nullptr, -1);
      delete carried;
    }
    MouseParty::Reset();
    // The mouse may still show a cursor made from one of the test's sequences, which are deleted
    // further down.
    GetMouse()->SetCursorImage(&g_StillCursor, false, false, false);
    GetMouse()->HideEngineCursor();
    // The wheel position adds up over time, so the difference is turned back. After two steps
    // forward this adds -2.
    GetMouse()->AddWheel(static_cast<float>(m_WheelStart - GetMouse()->GetWheelPosition()));
    GetMouse()->SetButtonBits(0, 0xFFFFFFFFu);
    GetPlayfieldStack().Clear();
    // Searching the empty stack again makes the manager let go of the level prop that was on it.
    GetGameManager().FindKeyProps();
    GetPlayfieldLayoutList().RemoveAll();
    NoteGameManagerMode(m_PreviousMode);
    GetSequenceList().DeleteAllEntries();
    m_Audio.TearDown();
    BoardFixture::TearDown();
  }
  // A loose shape of the given tiles of cell (3, 3) with six matching angles.
  CPropTazelShapeStyleSheet* Sheet(std::initializer_list<uint32_t> tiles) {
    auto* sheet = new CPropTazelShapeStyleSheet;
    // The fixture keeps the sheet, because a shape refers to it by pointer and may be destroyed
    // late, as in TearDown.
    m_Sheets.emplace_back(sheet);
    for (uint32_t w : tiles) sheet->AddPrimitive(CreateBoardPrimitive(6, 3, 3, w, PRIMITIVE_TRANSITION));
    // Index i stands for i * 60 degrees, from 0 to 300. Six steps make a full turn, so one step
    // back from index 0 is index 5.
    for (int i = 0; i < 6; ++i) sheet->AddMatchingAngle(60.0f * static_cast<float>(i));
    return sheet;
  }
  CPropTazelShape* Loose(std::initializer_list<uint32_t> tiles) {
    // A CountedShape, so the tests can see the party destroy it. Its style sheet is an override,
    // not an entry of the shape list.
    auto* shape = new CountedShape;
    shape->SetStyleSheetOverride(Sheet(tiles));
    shape->SetAngleAndPosition(0.0f, FPoint{0.0f, 0.0f});
    return shape;
  }
  // Placed on the glyph's cells there, one depth played off each.
  CPropTazelShape* Placed(std::initializer_list<uint32_t> tiles) {
    std::vector<CTazelPrimitive*> cells;
    // The shape is built on real open cells of glyph 0, so the board and the shape agree on the
    // tiles it covers.
    for (uint32_t w : tiles) cells.push_back(OpenCell(0, 6, 3, 3, w));
    auto* shape = new CPropTazelShape;
    shape->SetStyleSheetOverride(Sheet(tiles));
    shape->SetAngleAndPosition(0.0f, FPoint{0.0f, 0.0f});
    shape->BuildPrimitives(cells.data(), static_cast<uint32_t>(cells.size()));
    shape->SetGlyphIndex(0);
    shape->SetPlacementStamp(1);
    // A cell is closed when PlayOneDepth reports true; a cell with depths left stays open for
    // another shape.
    for (CTazelPrimitive* cell : cells)
      if (cell->PlayOneDepth(shape)) m_Board.ClosePrimitive(0, cell);
    m_Board.AddPlacedShape(0, shape);
    return shape;
  }
  CSequence* AddSequence(const char* name) {
    auto* sequence = new CSequence;
    GetSequenceList().AddWithObject(sequence, DString(name));
    return sequence;
  }

  std::vector<int32_t> Scores() { return FloatingScoresOn(m_pScores); }
  // The level in progress's records of the test shapes' style sheet.
  CPerShapeStats* Stats() { return m_InProgress.FindOrAddShapeStats(0); }

  CElementAudio m_Audio;
  CPlayfieldLayer* m_pScores = nullptr;
  MessageProp* m_pMessages = nullptr;
  SoundCountingLevel* m_pLevel = nullptr;
  uint32_t m_PreviousMode = 0;
  int32_t m_WheelStart = 0;
  std::vector<std::unique_ptr<CPropTazelShapeStyleSheet>> m_Sheets;
};

TEST_F(MousePartyTest, APowerBuildReleasedBeforeItsFoldOutFloatsItsPlacementScore) {
  // The test keeps ownership: ending a power build lets go of the shape without deleting it, or
  // the unique_ptr would delete it a second time.
  std::unique_ptr<CPropTazelShape> shape(Loose({0, 1, 2}));
  MouseParty::SetPowerBuildShape(shape.get(), -1);
  EXPECT_EQ(MouseParty::GetPowerBuildScore(), 500);
  // Without a fold-out the time passed changes nothing, so it takes the explicit EndPowerBuild to
  // float the 500 points and record the placement.
  MouseParty::Update(0.05f);  // no fold-out kind: nothing counts down
  MouseParty::EndPowerBuild(-1);
  EXPECT_EQ(Scores(), std::vector<int32_t>{500});
  EXPECT_EQ(Stats()->m_Placed, 1u);
  EXPECT_EQ(Stats()->m_FoldOuts, 0u);
  EXPECT_EQ(MouseParty::GetPowerBuildShape(-1), nullptr);
  EXPECT_EQ(MouseParty::GetPowerBuildScore(), 0);
  // A second end must neither float another score nor count another placement.
  MouseParty::EndPowerBuild(-1);  // nothing left to end
  EXPECT_EQ(Scores().size(), 1u);
}

TEST_F(MousePartyTest, AFoldOutRaisesTheScoreAndRecordsBothActions) {
  // Two open cells beside the shape's own, for the fold-out to fill. They account for the two
  // shapes added to the one already placed, giving 3.
  OpenCell(0, 6, 4, 4, 1);
  OpenCell(0, 6, 3, 4, 2);
  CPropTazelShape* shape = Placed({0, 1, 2});
  shape->SetHasFoldOut();
  MouseParty::SetPowerBuildShape(shape, -1);
  MouseParty::Update(0.1f);  // the build-up waits past its delay, never at it
  EXPECT_FALSE(CElementAudio::Playing("build up"));
  // The time adds up over updates. At 0.1 s the sound is still silent, at 0.15 s it plays, and by
  // 0.35 s the fold-out has happened as well.
  MouseParty::Update(0.05f);
  EXPECT_TRUE(CElementAudio::Playing("build up"));
  EXPECT_TRUE(Scores().empty());
  MouseParty::Update(0.2f);
  EXPECT_EQ(m_Board.GetNumPlacedShapes(0), 3u);
  EXPECT_EQ(Scores(), std::vector<int32_t>{1350}) << "1358, shown rounded";
  EXPECT_EQ(Stats()->m_FoldOuts, 1u);
  EXPECT_EQ(Stats()->m_Placed, 0u) << "the placement that ends the fold-out is the same move";
  EXPECT_EQ(MouseParty::GetPowerBuildShape(-1), nullptr);
}

TEST_F(MousePartyTest, ARightClickQuickerThanAFrameStillTurnsTheCarriedShape) {
  MouseParty::SetShapeOnMouse(Loose({0}), -1);
  // Lets the party see the released buttons and the current press count first, so that what
  // follows is a change against a known state.
  MouseParty::Update(0.0f);
  // Pressed and let go between two frames: the state reads as before, the press count does not.
  GetMouse()->SetButtonBits(2, 0);
  GetMouse()->SetButtonBits(0, 2);
  MouseParty::Update(0.0f);
  CPropTazelShape* carried = MouseParty::GetShapeOnMouse(-1);
  ASSERT_NE(carried, nullptr);
  EXPECT_EQ(carried->GetMatchingAngleIndex(), 1);
  // The turn is also recorded for the shape's style, as a click and not as a wheel turn.
  EXPECT_EQ(Stats()->m_ClickRotated, 1u);
  MouseParty::Update(0.0f);
  EXPECT_EQ(carried->GetMatchingAngleIndex(), 1) << "one click, one step";
  // Held across frames: one step, when it goes down.
  GetMouse()->SetButtonBits(2, 0);
  // The second update with the button still down must not turn the shape again, and neither must
  // letting go. Together with the quick click this makes index 2 and two sounds.
  MouseParty::Update(0.0f);
  MouseParty::Update(0.0f);
  GetMouse()->SetButtonBits(0, 2);
  MouseParty::Update(0.0f);
  EXPECT_EQ(carried->GetMatchingAngleIndex(), 2);
  EXPECT_EQ(m_pLevel->m_Sounds, 2);
}

TEST_F(MousePartyTest, TwoWheelStepsWithTheRightButtonTurnOneStepBack) {
  MouseParty::SetShapeOnMouse(Loose({0}), -1);
  // The two wheel steps turn the shape back by 2 and the click turns it on by 1. From index 0 that
  // is -1, which wraps round to 5 among six angles.
  GetMouse()->AddWheel(2.0f);
  GetMouse()->SetButtonBits(2, 0);
  MouseParty::Update(0.0f);
  CPropTazelShape* carried = MouseParty::GetShapeOnMouse(-1);
  ASSERT_NE(carried, nullptr);
  EXPECT_EQ(carried->GetMatchingAngleIndex(), 5);
  // Both inputs arrive in one update and make one turn, so there is one sound. The records still
  // count each kind of input, and two wheel steps in one update count as one wheel turn.
  EXPECT_EQ(m_pLevel->m_Sounds, 1);
  EXPECT_EQ(Stats()->m_WheelRotated, 1u);
  EXPECT_EQ(Stats()->m_ClickRotated, 1u);
  FPoint at;
  // The carried shape also follows the mouse, which SetUp left at (100, 200).
  carried->GetPosition(at);
  EXPECT_FLOAT_EQ(at.x, 100.0f);
  EXPECT_FLOAT_EQ(at.y, 200.0f);
}

TEST_F(MousePartyTest, PauseKeepsTheCarriedShapeUnturnedAndIdleDestroysIt) {
  MouseParty::SetShapeOnMouse(Loose({0}), -1);
  NoteGameManagerMode(GAME_MODE_PAUSE);
  // While paused the wheel step must not turn the shape, though the move to (150, 250) still
  // carries it along.
  GetMouse()->AddWheel(1.0f);
  GetMouse()->SetPosition(150, 250);
  MouseParty::Update(0.0f);
  CPropTazelShape* carried = MouseParty::GetShapeOnMouse(-1);
  ASSERT_NE(carried, nullptr);
  EXPECT_EQ(carried->GetMatchingAngleIndex(), 0);
  FPoint at;
  carried->GetPosition(at);
  EXPECT_FLOAT_EQ(at.x, 150.0f);
  EXPECT_EQ(g_Destroyed, 0);
  // Leaving for idle ends the carrying, and here the party destroys the shape itself, so TearDown
  // finds none to delete.
  NoteGameManagerMode(GAME_MODE_IDLE);
  MouseParty::Update(0.0f);
  EXPECT_EQ(MouseParty::GetShapeOnMouse(-1), nullptr);
  EXPECT_EQ(g_Destroyed, 1);
}

TEST_F(MousePartyTest, NoCursorWhileAGlyphChangesOnThePlayScreen) {
  CSequence* menu = AddSequence("Menu Cursor");
  CSequence* none = AddSequence("!None");
  CSequence* other = AddSequence("Other");
  GetPlayfieldLayoutList().AddWithObject(new CPlayfieldLayout, DString("PlayGame"));
  GetPlayfieldStack().Clear();
  // Pushed by name as the first layout, since the party has to recognise the play screen. The
  // unnamed layout of SetUp would not do.
  GetPlayfieldStack().PushLayoutCopyByName("PlayGame");  // the background: the play screen
  m_Board.GetGlyphStatus(0)->m_Status = GLYPH_TRANSITION;
  MouseParty::Update(0.0f);
  EXPECT_EQ(MouseParty::GetCurrentCursor(), none);
  m_Board.GetGlyphStatus(0)->m_Status = GLYPH_EDIT_PLAY;
  MouseParty::Update(0.0f);
  EXPECT_EQ(MouseParty::GetCurrentCursor(), menu);
  // A scripted cursor replaces the menu cursor and survives the update, as long as no glyph is
  // changing on the play screen.
  MouseParty::SetCurrentCursor(other);
  MouseParty::Update(0.0f);
  EXPECT_EQ(MouseParty::GetCurrentCursor(), other);
  // Off the play screen a change shows the cursor.
  GetPlayfieldStack().Clear();
  // This layout has no name, so although glyph 0 is scrolling the chosen cursor is kept instead of
  // "!None".
  GetPlayfieldStack().Push(new CPlayfieldLayout);
  m_Board.GetGlyphStatus(0)->m_Status = GLYPH_FORCE_SCROLL;
  MouseParty::Update(0.0f);
  EXPECT_EQ(MouseParty::GetCurrentCursor(), other);
}

TEST_F(MousePartyTest, TheEngineCursorShowsTheChoiceOrTheCarriedShape) {
  CSequence* menu = AddSequence("Menu Cursor");
  // With no scripted cursor set, the choice falls back to the sequence named "Menu Cursor".
  MouseParty::ChooseSystemCursor();
  EXPECT_EQ(MouseParty::GetCurrentCursor(), menu);
  EXPECT_EQ(GetMouse()->GetCursorImage(), CursorForSequence(menu));
  EXPECT_TRUE(GetMouse()->IsEngineCursorVisible());
  MouseParty::SetShapeOnMouse(Loose({0}), -1);
  MouseParty::ChooseSystemCursor();
  // In play the carried shape supplies the image, so it can't be the menu cursor's. The engine
  // cursor stays visible, as it is what draws the shape.
  EXPECT_NE(GetMouse()->GetCursorImage(), CursorForSequence(menu));
  EXPECT_TRUE(GetMouse()->IsEngineCursorVisible());
  // Out of play the shape is no cursor.
  NoteGameManagerMode(GAME_MODE_PAUSE);
  MouseParty::ChooseSystemCursor();
  EXPECT_EQ(GetMouse()->GetCursorImage(), CursorForSequence(menu));
  // The game polls and draws the system mouse until party mice exist.
  EXPECT_TRUE(MouseParty::ShouldPollSystemMouse());
  EXPECT_EQ(MouseParty::GetSystemMessageIndex(), 0);
  MouseParty::Enable();
  // Enabling without a device keeps the system mouse polled. Its messages then carry -1 instead of
  // 0, because 0 now stands for the first party record.
  EXPECT_TRUE(MouseParty::ShouldPollSystemMouse());
  EXPECT_EQ(MouseParty::GetSystemMessageIndex(), -1);
}

TEST_F(MousePartyTest, TakingAShapeOffNeverDestroysItReplacingItDoes) {
  CPropTazelShape* first = Loose({0});
  MouseParty::SetShapeOnMouse(first, -1);
  MouseParty::SetShapeOnMouse(nullptr, -1);
  EXPECT_EQ(g_Destroyed, 0);
  EXPECT_EQ(MouseParty::GetShapeOnMouse(-1), nullptr);
  // The same pointer can go back on because taking it off left the shape alive. Setting it twice
  // must not count as a replacement, which would destroy the shape being carried.
  MouseParty::SetShapeOnMouse(first, -1);
  MouseParty::SetShapeOnMouse(first, -1);  // the same shape again stays
  EXPECT_EQ(g_Destroyed, 0);
  // Replacing destroys the first shape. The new one is still on the mouse at the end and is
  // deleted in TearDown.
  MouseParty::SetShapeOnMouse(Loose({1}), -1);
  EXPECT_EQ(g_Destroyed, 1);
}

// A left click off the glyph area and off the belt's shapes lets the system mouse's falcon go;
// the question needs both an area and a belt on the screen.
TEST_F(MousePartyTest, AFalconGoesOnALeftClickOffTheGlyphAreaAndTheBeltsShapes) {
  auto* area = new CPropTazelClickOnGlyphArea;
  const FPoint outline[] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  area->GetPolygonRef().Clear();
  area->GetPolygonRef().AppendPoints(outline, 4);
  area->GetPolygonRef().Close();
  // The outline is relative to the prop, so the area covers 300 to 400 both ways: (350, 350) is
  // inside and (600, 500) outside.
  area->SetPosition(FPoint{300.0f, 300.0f});
  m_pScores->AddProp(area);
  const CIntPair inArea{350, 350}, off{600, 500};
  // The point is off the area, yet the answer is false while no belt is on the screen.
  EXPECT_FALSE(MouseParty::IsOffGlyphAreaAndConveyor(off)) << "no belt";
  auto* belt = new CPropTazelShapeConveyor;
  m_pScores->AddProp(belt);
  // The cell serves as the pattern for the belt's shape and gives a point that is on it.
  CTazelPrimitive* cell = OpenCell(0, 6, 3, 3, 0);
  ASSERT_TRUE(m_Board.InsertConveyorItem(
      0, CWrappedPropOnConveyor::Wrap(CPropTazelShape::CreateFromPrimitive(cell))));
  const FPoint& onShape = cell->GetPositionRef();
  // Were the belt shape inside the area, the second case would pass because of the area and say
  // nothing about the belt.
  ASSERT_FALSE(GetClickOnGlyphAreaPolygon().ContainsPoint(onShape.x, onShape.y))
      << "the belt shape is outside the area";
  // clang-format off
  const struct { CIntPair at; bool off; const char* what; } cases[] = {
      {inArea, false, "inside the area"},
      {{static_cast<int32_t>(onShape.x), static_cast<int32_t>(onShape.y)}, false, "on a belt shape"},
      {off, true, "off both"},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(MouseParty::IsOffGlyphAreaAndConveyor(c.at), c.off) << c.what;

  // In the update: the left button going down there drops the falcon, in any mode.
  NoteGameManagerMode(GAME_MODE_IDLE);
  for (const auto& c : cases) {
    MouseParty::SetFalconAttachedToMouse(true, -1);
    GetMouse()->SetPosition(c.at.x, c.at.y);
    // The move gets an update of its own with the buttons up, so the next one sees a fresh press
    // at the new place.
    MouseParty::Update(0.0f);
    GetMouse()->SetButtonBits(1, 0);
    MouseParty::Update(0.0f);
    EXPECT_EQ(MouseParty::IsFalconAttachedToMouse(-1), !c.off) << c.what;
    // Without the release and its update, the next case would see a button held down and no new
    // press.
    GetMouse()->SetButtonBits(0, 0xFFFFFFFFu);
    MouseParty::Update(0.0f);
  }
  m_Board.ClearConveyor();
}

// Adds a fake source of raw mouse packets to the fixture, so tests can play several devices. A
// device becomes a party record at the first update after its first packet.
class PartyMice : public MousePartyTest {
 protected:
  void SetUp() override {
    MousePartyTest::SetUp();
    // Queued messages and known devices are shared by the whole process, so both are emptied; a
    // device left over would appear as an extra party mouse.
    port::ClearMessageQueue();
    port::SetRawMouseSource(&m_Source);
    GetRawInputMouseManager()->ClearDevices();
  }
  void TearDown() override {
    GetRawInputMouseManager()->ClearDevices();
    // The source is a member of the fixture, so the port layer must let go of it before it is
    // destroyed.
    port::SetRawMouseSource(nullptr);
    port::ClearMessageQueue();
    MousePartyTest::TearDown();
  }
  // Pushes one packet and runs the window messages it causes until none is left. The party takes
  // the input in at the next MouseParty::Update, so several sends before one update count
  // together. A packet with no movement or buttons just makes the device known.
  void Send(uint32_t device, int32_t dx, uint32_t pressed = 0, uint32_t released = 0) {
    port::RawMousePacket packet;
    packet.device = device;
    packet.name = device == 1 ? "one" : "two";
    packet.x = dx;
    packet.pressed = pressed;
    packet.released = released;
    m_Source.Push(packet);
    port::MSG message;
    while (port::PeekWindowMessage(&message)) {
      MainWindowProcedure(message.hwnd, message.message, message.wParam, message.lParam);
    }
  }
  port::FakeRawMouseSource m_Source;
};

TEST_F(PartyMice, WithoutDevicesTheSystemMouseServes) {
  MouseParty::Enable();
  MouseParty::Update(0.0f);
  // No records while enabled without devices, but one when disabled: the system mouse then counts
  // as mouse 0 and is active without joining.
  EXPECT_EQ(MouseParty::GetNumMice(), 0u);
  EXPECT_TRUE(MouseParty::ShouldPollSystemMouse());
  EXPECT_EQ(MouseParty::GetSystemMessageIndex(), -1);
  EXPECT_EQ(MouseParty::GetMousePosition(-1).x, 100);
  MouseParty::Disable();
  EXPECT_EQ(MouseParty::GetNumMice(), 1u);
  EXPECT_EQ(MouseParty::GetSystemMessageIndex(), 0);
  EXPECT_TRUE(MouseParty::IsMouseActive(0));
  EXPECT_FALSE(MouseParty::IsMouseActive(1));
}

TEST_F(PartyMice, EachDeviceGetsARecordAtTheSystemCursorAndJoinsOnce) {
  MouseParty::Enable();
  Send(1, 0);
  Send(2, 0);
  MouseParty::Update(0.0f);
  // Device 1 becomes record 0 and device 2 record 1, in the order of their first packets. Now that
  // records exist the system mouse is no longer polled.
  ASSERT_EQ(MouseParty::GetNumMice(), 2u);
  EXPECT_FALSE(MouseParty::ShouldPollSystemMouse());
  EXPECT_EQ(MouseParty::GetMousePosition(1).x, 100);
  EXPECT_EQ(MouseParty::GetMousePosition(1).y, 200);
  EXPECT_FALSE(MouseParty::IsMouseActive(0));
  const CColor red = CColor::CColorRGBA(255, 0, 0, 255);
  EXPECT_TRUE(MouseParty::SetJoined(0, red));
  // A second join is refused and the first colour stays, so red remains 255 and blue 0. It takes
  // ClearJoined to free the mouse for another colour.
  EXPECT_FALSE(MouseParty::SetJoined(0, CColor::CColorRGBA(0, 0, 255, 255)));
  EXPECT_EQ(MouseParty::GetPartyColour(0).GetBlue(), 0);
  EXPECT_EQ(MouseParty::GetPartyColour(0).GetRed(), 255);
  EXPECT_TRUE(MouseParty::IsMouseActive(0));
  // There are records 0 and 1, so index 2 can't join.
  EXPECT_FALSE(MouseParty::SetJoined(2, red));
  EXPECT_TRUE(MouseParty::HasJoined(0));
  MouseParty::ClearJoined(0);
  EXPECT_FALSE(MouseParty::HasJoined(0));
  // Only the system mouse takes a falcon.
  MouseParty::SetFalconAttachedToMouse(true, 2);
  EXPECT_FALSE(MouseParty::IsFalconAttachedToMouse(-1));
}

TEST_F(PartyMice, APartyMouseSendsItsOwnMessagesWithItsIndex) {
  MouseParty::Enable();
  Send(1, 0);
  Send(2, 0);
  MouseParty::Update(0.0f);
  // Drops whatever the joining of the devices sent, so the lists compared below hold the messages
  // of one update each.
  m_pMessages->m_Messages.clear();
  // Both buttons go down and the right one is released within one packet. The update reports a
  // move and a single down message for the two buttons, since messages are sent per update.
  Send(2, 7, port::RAW_MOUSE_LEFT | port::RAW_MOUSE_RIGHT, port::RAW_MOUSE_RIGHT);
  MouseParty::Update(0.0f);
  EXPECT_EQ(MouseParty::GetMousePosition(1).x, 107);
  EXPECT_EQ(MouseParty::GetMouseDelta(1).x, 7);
  EXPECT_EQ(MouseParty::GetMousePosition(0).x, 100);
  EXPECT_EQ(m_pMessages->m_Messages, (std::vector<std::pair<uint32_t, int32_t>>{
                                         {MouseMovedMessageType(), 1}, {MouseDownMessageType(), 1}}));
  // The right click came and went between two updates: it is down for one update, then up.
  EXPECT_EQ(MouseParty::GetButtons(1), 3u);
  m_pMessages->m_Messages.clear();
  MouseParty::Update(0.0f);
  EXPECT_EQ(MouseParty::GetButtons(1), 1u);
  EXPECT_EQ(m_pMessages->m_Messages, (std::vector<std::pair<uint32_t, int32_t>>{{MouseUpMessageType(), 1}}));
  Send(2, 0, 0, port::RAW_MOUSE_LEFT);
  m_pMessages->m_Messages.clear();
  MouseParty::Update(0.0f);
  EXPECT_EQ(m_pMessages->m_Messages, (std::vector<std::pair<uint32_t, int32_t>>{{MouseUpMessageType(), 1}}));
  EXPECT_EQ(MouseParty::GetButtons(1), 0u);
}

TEST_F(PartyMice, EveryPartyMouseDrawsItsCursorInItsColour) {
  MouseParty::Enable();
  Send(1, 0);
  Send(2, 0);
  MouseParty::Update(0.0f);  // each record starts at the system cursor
  // Moves the second mouse to x = 105, so the two one-pixel cursors don't cover each other and can
  // be read apart.
  Send(2, 5);
  MouseParty::Update(0.0f);
  MouseParty::SetJoined(1, CColor::CColorRGBA(0, 128, 0, 255));
  // Added under the name the party looks up for its cursors, so its single white pixel is what
  // gets tinted.
  GetSequenceList().AddWithObject(new DotSequence, DString("EditorMouseCursor"));
  CDirtyRectFrame target;
  target.Create(800, 600, 32);
  SetCurrentDirtyRectFrame(&target);
  MouseParty::DrawCursors();
  CColor first, second;
  ASSERT_TRUE(target.GetPixel(100, 200, first));
  ASSERT_TRUE(target.GetPixel(105, 200, second));
  EXPECT_EQ(first.GetGreen(), 255) << "white until joined";
  EXPECT_EQ(second.GetRed(), 0);
  // One step of tolerance leaves room for rounding when the colour is multiplied into the pixel.
  EXPECT_NEAR(second.GetGreen(), 128, 1);
  EXPECT_FALSE(GetMouse()->IsEngineCursorVisible());
}

TEST_F(PartyMice, AbsentRecordsAnswerNothing) {
  MouseParty::Enable();
  // Index 0 is absent as well, because no device has sent a packet yet. Reads must give zero, null
  // or false.
  for (int32_t index : {0, 3, 100}) {
    EXPECT_EQ(MouseParty::GetMousePosition(index).x, 0);
    EXPECT_EQ(MouseParty::GetButtons(index), 0u);
    EXPECT_EQ(MouseParty::GetShapeOnMouse(index), nullptr);
    EXPECT_FALSE(MouseParty::IsDragging(index));
    MouseParty::SetDragging(true, index);
    MouseParty::SetShapeOnMouse(nullptr, index);
  }
  // The SetDragging calls on absent records must not fall through to the system mouse either.
  EXPECT_FALSE(MouseParty::IsDragging(-1));
}

}  // namespace

TEST_F(PartyMice, ASelectorLocksTheClickingMouseColourUntilItLeaves) {
  MouseParty::Enable();
  Send(1, 0);
  Send(2, 0);
  MouseParty::Update(0.0f);
  ASSERT_EQ(MouseParty::GetNumMice(), 2u);
  auto* layout = new CPlayfieldLayout;
  auto* layer = new CPlayfieldLayer;
  layout->AddLayer(layer);
  GetPlayfieldStack().Push(layout);
  auto* selector = new CPropButtonMousePartySelector;
  selector->SetPosition(FPoint{100.0f, 200.0f});
  selector->SyncCachedPosition();
  // In this mode a press gives the clicking mouse the selector's colour and then hides and
  // disables the selector, so no other mouse can take it.
  selector->m_PressAction = CPropButtonMousePartySelector::kAssignAndLock;
  selector->m_MouseColour = CColor::CColorRGBA(255, 0, 0, 255);
  layer->AddProp(selector);
  selector->StartScript();
  selector->Update(0.1f);
  selector->Update(0.1f);
  // Sent at the selector's own position and carrying party index 1. It goes straight to the
  // selector, so neither the playfield stack nor the raw input decides who gets it.
  CMouseDownMessage down(1, CMessagePoint{100, 200}, 1);
  selector->HandleMessage(&down);
  // The result is checked after an update, which lets the selector finish the press.
  selector->Update(0.1f);
  EXPECT_TRUE(MouseParty::HasJoined(1));
  EXPECT_EQ(MouseParty::GetPartyColour(1).GetRed(), 255);
  EXPECT_EQ(MouseParty::GetPartyColour(1).GetGreen(), 0);
  EXPECT_EQ(selector->GetLockedMouse(), 1);
  EXPECT_FALSE(selector->IsVisible());
  EXPECT_TRUE(selector->IsDisabled());
  // The mouse leaves the party: the selector comes back.
  MouseParty::ClearJoined(1);
  // The selector notices in its own update that the locked mouse has left. It then gives up the
  // lock, -1, and shows itself again.
  selector->Update(0.1f);
  EXPECT_EQ(selector->GetLockedMouse(), -1);
  EXPECT_TRUE(selector->IsVisible());
  GetPlayfieldStack().Clear();
}

// The power build's delays come from the tuning data and a power build switches off the
// visible hint eye.
TEST_F(MousePartyTest, APowerBuildTakesTheTuningDelaysAndSwitchesOffTheEye) {
  // The two delays follow each other: the sound comes after 0.35 s and the fold-out after 0.35 +
  // 0.6 = 0.95 s.
  m_pData->m_fShapePlaceToBuildUpDelay = 0.35f;
  m_pData->m_fBuildUpToFoldOutDelay = 0.6f;
  auto* eye = new CPropTazelShapeHintEye;
  m_pScores->AddProp(eye);
  // Set pulsing first, so the check after SetPowerBuildShape shows that starting the build stopped
  // it, before any update.
  eye->SetPulsing(true);
  // Open cells for the fold-out, without which there would be none to time.
  OpenCell(0, 6, 4, 4, 1);
  OpenCell(0, 6, 3, 4, 2);
  CPropTazelShape* shape = Placed({0, 1, 2});
  shape->SetHasFoldOut();
  MouseParty::SetPowerBuildShape(shape, -1);
  EXPECT_FALSE(eye->IsPulsing());
  // The steps bring the total to 0.3, 0.4, 0.9 and 1.0 s, one on each side of both limits and none
  // exactly on them.
  MouseParty::Update(0.3f);
  EXPECT_FALSE(CElementAudio::Playing("build up"));
  MouseParty::Update(0.1f);
  EXPECT_TRUE(CElementAudio::Playing("build up")) << "past 0.35 s";
  MouseParty::Update(0.5f);
  EXPECT_EQ(MouseParty::GetPowerBuildShape(-1), shape) << "0.9 s is short of 0.95";
  MouseParty::Update(0.1f);
  EXPECT_EQ(MouseParty::GetPowerBuildShape(-1), nullptr);
  EXPECT_EQ(Stats()->m_FoldOuts, 1u);
}
