// The glyph editor in process: a level set on disk with one level of one glyph on the
// "Rhombuses" tiling, the level prop on a visible layout, the game manager in mode 3 and the
// mouse and keys handed to it as the level prop and the manager's prop hand them over.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Message.h"
#include "editor/PropertyWindow.h"
#include "frame/DirtyRectFrame.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "game/BoardTestSupport.h"
#include "game/GlyphStyleSheet.h"
#include "game/LevelProp.h"
#include "game/LevelSet.h"
#include "game/LevelSetCache.h"
#include "game/LevelSetContent.h"
#include "game/LevelStyleSheet.h"
#include "game/TestPlayerData.h"
#include "game/manager/GameManager.h"
#include "game/manager/GlyphShapeEditHost.h"
#include "platform/InputMessages.h"
#include "platform/Keyboard.h"
#include "platform/ScreenFrame.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "script/PropButton.h"
#include "script/PropFrameSequence.h"
#include "script/PropServices.h"
#include "script/PropShape.h"
#include "script/SmallProps.h"
#include "support/TestSupport.h"
#include "ui/Menu.h"
#include "ui/ScreenWindow.h"
#include "ui/TestFont.h"

namespace {

// The tiling is chosen by name in SetUp, which also asserts that the grid type is this number. If
// the order of the tilings changed, SetUp would fail before any cell is looked up.
constexpr uint32_t kRhombuses = 6;
constexpr uint32_t kEditGlyphs = 3;

// One solid frame held in memory gives the level a board picture of known size and colour with no
// image file. The drawing test counts pixels of this grey.
class CBoardSequence : public CSequence {
 public:
  CBoardSequence(int32_t width, int32_t height) {
    m_Frame.Create(width, height, 32);
    m_Frame.FillAll(CColor::CColorRGBA(20, 20, 20, 255));
  }
  // The class has no registration of its own and answers with its base class's information.
  ClassInfo* GetClassInfo() const override { return CSequence::SGetClassInfo(); }
  CFrame* GetFrame(uint32_t index) override { return index == 0 ? &m_Frame : nullptr; }
  uint32_t GetFrameCount() override { return 1; }
  CFrame m_Frame;
};

// Collects the names of requested sounds, so that a test can tell a complaint from a silent
// success. Returning true takes the message; other message types are let through with false.
class CSoundLog : public CMessageHandler {
 public:
  bool HandleMessage(CMessage& message) override {
    // The static_cast below does no check of its own, so the type has to be compared first.
    if (message.GetType() != PlaySoundMessageType()) return false;
    m_Sounds.emplace_back(static_cast<CPlaySoundMessage&>(message).m_SoundName.GetText());
    return true;
  }
  std::vector<std::string> m_Sounds;
};

// A square shape prop of the given half size about its position.
CPropShape* Square(float x, float y, float half) {
  // The corners are relative to the prop's position. A half size of 5 at (60, 40) therefore covers
  // x from 55 to 65 and y from 35 to 45.
  auto* shape = new CPropShape();
  shape->m_Shape.Clear();
  shape->m_Shape.MoveToPoint(CShapePoint{-half, -half});
  shape->m_Shape.LineToPoint(CShapePoint{half, -half});
  shape->m_Shape.LineToPoint(CShapePoint{half, half});
  shape->m_Shape.LineToPoint(CShapePoint{-half, half});
  shape->m_Shape.ClosePolygon();
  shape->m_FillColour = CColor::CColorRGBA(255, 255, 255, 255);
  shape->SetPosition(FPoint{x, y});
  // The initial position is kept in step with the live one, as the editor itself does when it
  // moves a prop.
  shape->SetInitialPosition(FPoint{x, y});
  return shape;
}

FPoint PositionOf(CProp* prop) {
  FPoint at{0.0f, 0.0f};
  prop->GetPosition(at);
  return at;
}

// Builds the chain the editor works through: the profile's level set and level index lead to the
// glyph, the visible level prop gives the board's place on the screen, and m_Board shows the
// glyph's cells. The set is a real file because ending an edit saves it, and the tests read that
// file back.
class GlyphEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    boardtest::EnsureBoardContent();
    SetLevelInProgressBoard(&m_Board);
    m_Board.SetUpGlyphs(1);
    m_Board.GetGlyphStatus(0)->m_Status = GLYPH_EDIT_PLAY;
    GetSequenceList().AddWithObject(new CBoardSequence(8, 8), DString("!None"));
    GetSequenceList().AddWithObject(new CBoardSequence(500, 400), DString("Board"));

    auto* set = new CPropTazelLevelSet();
    set->SetName(DString("Edit"));
    auto* level = new CPropTazelLevelStyleSheet();
    level->m_ShapeSetToPlay = uint32_t(GetShapePlaySetList().Find("Rhombuses"));
    level->SetRecentlyEditedGlyph(0);  // makes the glyph
    set->InsertLevel(0, level);
    m_Folder.Write("Resources/LevelSets/Edit.VarnelOrv", "");
    ASSERT_TRUE(set->SaveToFile(DString("Resources/LevelSets/Edit.VarnelOrv"), 0x20));
    // The set built here is thrown away after saving, so the editor works on the copy that is
    // loaded from the file.
    delete set;
    // As the game starts it: registered, so that saves find the set's file.
    GetLevelSetList().SetSource("VarnelOrv", "Resources/LevelSets", 0);
    GetLevelSetList().GetCount();
    m_Player.SetVariable("level index", 0);

    CGameManager& manager = GetGameManager();
    manager.SetLevelSetIndex(GetLevelSetList().Find("Edit", -1));
    ASSERT_NE(Glyph(), nullptr);
    ASSERT_EQ(manager.GetCurrentGridType(), -1) << "no level prop shown yet";

    m_pLevel = new CPropTazelLevel();
    m_pLevel->SetBoardSequence(GetSequenceList().Find("Board"));
    m_pLevel->SetInitialPositionInt(CIntPair{0, 0});
    m_pLevel->SetPosition(FPoint{0.0f, 0.0f});
    auto* layout = new CPlayfieldLayout;
    auto* layer = new CPlayfieldLayer;
    layout->AddLayer(layer);
    layer->AddProp(m_pLevel);
    GetPlayfieldStack().Push(layout);

    // Writing the field skips the level start that SetMode makes on entering this mode. The parts
    // that the tests do need, finding the key props and making the shape host, are therefore
    // called by hand.
    manager.m_Mode = CGameManager::MODE_LEVEL_EDIT_GLYPHS;
    manager.FindKeyProps();
    manager.GetOrCreateShapeEditHost();
    manager.m_UndoCoalescingKey = 0;
    manager.m_PropLayer = 1;
    manager.m_bShowShapes = 1;
    manager.m_bShowDecals = 1;
    manager.m_bShowParticles = 1;
    manager.m_PrimitiveDepth = 1;
    // The manager outlives the test. A test that stopped at a failed ASSERT in the middle of a
    // drag would otherwise hand its drag, and its leftover fraction of a pixel, to the next one.
    manager.m_bLeftDragActive = manager.m_bRightDragActive = manager.m_bDraggingSelection = 0;
    manager.m_fMoveRemainderX = manager.m_fMoveRemainderY = 0.0f;
    ASSERT_EQ(manager.GetCurrentGridType(), int32_t(kRhombuses));
  }

  void TearDown() override {
    // Key 29 is Control and 42 is Shift. The keyboard is shared, and a test that stopped early may
    // have left one of them down.
    for (uint32_t key : {29u, 42u}) GetKeyboard()->KeyUp(key);
    // A property window may be open on a prop of this glyph, so it is closed and deleted before
    // the props are destroyed further down.
    OpenPropertyWindow(nullptr, nullptr);
    DeleteClosedPropertyWindows();
    CGameManager& manager = GetGameManager();
    manager.ClearSelection();
    m_Player.SetVariable("level index", 1);  // empties the history at the next check
    manager.CanUndo();
    m_Player.SetVariable("level index", 0);
    manager.CanUndo();
    // The clipboard holds clones through plain pointers. Clearing the vector alone would drop the
    // pointers without freeing the objects.
    for (CObject* object : manager.m_Clipboard) delete object;
    manager.m_Clipboard.clear();
    manager.m_Mode = CGameManager::MODE_IDLE;
    for (CProp*& prop : manager.m_pKeyProps) prop = nullptr;
    SetGameManagerLevelProp(nullptr);
    GetPlayfieldStack().Clear();
    CPropTazelLevelSetInfoCache::DestroyInstance();
    GetLevelSetList().SetSource(nullptr, "Resources/NoLevelSets", 0);
    GetLevelSetList().GetCount();
    GetSequenceList().RemoveAll();
    // m_Board is a member of the fixture, so the shared pointer to it must not outlive this call.
    SetLevelInProgressBoard(nullptr);
  }

  static CPropTazelGlyphStyleSheet* Glyph() { return GetGameManager().GetCurrentGlyph(); }
  // Before the level and the board that draw with it.
  boardtest::CommonTuningData m_Tuning;

  // The template cell (u, v, w) of the tiling and a point inside it.
  static CTazelPrimitive* Cell(uint32_t u, uint32_t v, uint32_t w) {
    return GetGridType(int32_t(kRhombuses))->GetTemplatePrimitive(int32_t(u), int32_t(v), w);
  }
  static FPoint Inside(CTazelPrimitive* cell) {
    // The bounds are relative to the cell's position: with bounds from 0 to 20 and a position of
    // 100, x comes out as 110. The middle of the bounds lies inside a rhombus, but it need not do
    // so for other outlines.
    const CRect& b = cell->GetOutline().GetBounds();
    const FPoint& at = cell->GetPositionRef();
    return FPoint{at.x + float(b.left + b.right) * 0.5f, at.y + float(b.top + b.bottom) * 0.5f};
  }

  // The buttons are bits, 1 for the left and 2 for the right. Points are screen coordinates, so
  // they include the level prop's position.
  static void Press(uint32_t buttons, const FPoint& point) { GetGameManager().OnMouseDown(buttons, point); }
  static void Release(uint32_t buttons, const FPoint& point) { GetGameManager().OnMouseUp(buttons, point); }
  // The release matters as much as the press, because it ends the edit and saves the set.
  static void Click(const FPoint& point) {
    Press(1, point);
    Release(1, point);
  }
  // Hands one typed character to the manager and tells whether the editor took it. Control letters
  // come as their place in the alphabet, so Ctrl+Z is 26 and Ctrl+Y is 25.
  static bool Type(uint32_t character, bool control = false, bool shift = false) {
    if (control) GetKeyboard()->KeyDown(29);
    if (shift) GetKeyboard()->KeyDown(42);
    CCharacterTypedMessage message(character);
    GetGameManager().HandleMessage(&message);
    // Both keys are let up whatever was asked for, so a test that holds Control down by itself
    // finds it released after this call.
    GetKeyboard()->KeyUp(29);
    GetKeyboard()->KeyUp(42);
    return message.m_Handled != 0;
  }
  // Reads the file and not the set in memory, so checks on the result show what a save has
  // written. A file that can't be opened gives an empty string.
  static std::string SavedSet() {
    std::ifstream in("Resources/LevelSets/Edit.VarnelOrv");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  testsupport::TempDataFolder m_Folder;
  gametest::TestPlayers m_Player;
  CLevelInProgressBoard m_Board;
  CPropTazelLevel* m_pLevel = nullptr;  // the layout owns it
  CSoundLog m_Sounds;
};

TEST_F(GlyphEditor, PaintingSixTilesThenUndoRedoAndUndoPastTheHistoryComplains) {
  CGameManager& manager = GetGameManager();
  manager.m_EditTool = 1;
  std::vector<FPoint> points;
  // The click order is also the order in which the glyph stores the cells: three with u 2 first,
  // then three with u 3.
  for (uint32_t u : {2u, 3u})
    for (uint32_t w = 0; w < 3; ++w) points.push_back(Inside(Cell(u, 2, w)));
  for (const FPoint& p : points) Click(p);
  ASSERT_EQ(Glyph()->GetNumPrimitives(), 6u);
  EXPECT_EQ(m_Board.GetNumOpenPrimitives(0), 6u);
  for (uint32_t i = 0; i < 6; ++i) {
    const CTazelPrimitive* stored = Glyph()->GetPrimitive(i);
    EXPECT_EQ(stored->GetGridType(), kRhombuses);
    EXPECT_EQ(stored->GetGridU(), i < 3 ? 2u : 3u);
    EXPECT_EQ(stored->GetGridV(), 2u);
    EXPECT_EQ(stored->GetPrimitiveType(), 0);
    // The board keeps a cell of its own for each painted one. The glyph's stays at type 0 while
    // the board's gets the type for showing it, so the two must not be taken for one object.
    EXPECT_EQ(m_Board.GetOpenPrimitive(0, i)->GetPrimitiveType(), PRIMITIVE_FORCE_SCROLL);
  }
  EXPECT_NE(SavedSet().find("CTazelPrimitive"), std::string::npos) << "each release saves the set";

  // Over a painted cell only the depth changes.
  manager.m_PrimitiveDepth = 3;
  // The first cell is already painted, so the click must change its depth and not add a seventh
  // cell. It still counts as a step for undo.
  Click(points[0]);
  EXPECT_EQ(Glyph()->GetNumPrimitives(), 6u);
  EXPECT_EQ(Glyph()->GetPrimitive(0)->GetPlayableDepth(), 3);
  EXPECT_EQ(m_Board.GetOpenPrimitive(0, 0)->GetPlayableDepth(), 3);

  EXPECT_TRUE(Type(26, true));  // Ctrl+Z: the depth back
  EXPECT_EQ(Glyph()->GetPrimitive(0)->GetPlayableDepth(), 1);
  EXPECT_TRUE(Type(26, true));
  EXPECT_EQ(Glyph()->GetNumPrimitives(), 5u);
  EXPECT_EQ(m_Board.GetNumOpenPrimitives(0), 5u) << "the board shows the glyph undo brought back";
  EXPECT_TRUE(Type(25, true));  // Ctrl+Y
  EXPECT_EQ(Glyph()->GetNumPrimitives(), 6u);
  EXPECT_TRUE(Type(26, true, true));  // Ctrl+Shift+Z redoes too
  EXPECT_EQ(Glyph()->GetPrimitive(0)->GetPlayableDepth(), 3);
  EXPECT_TRUE(m_Sounds.m_Sounds.empty());
  // The history holds seven steps, six cells and one change of depth. Seven undos reach the empty
  // glyph in silence, and the eighth has nothing to take back and sounds the error.
  for (int i = 0; i < 7; ++i) Type(26, true);
  EXPECT_EQ(Glyph()->GetNumPrimitives(), 0u);
  EXPECT_EQ(m_Board.GetNumOpenPrimitives(0), 0u);
  EXPECT_TRUE(m_Sounds.m_Sounds.empty());
  EXPECT_TRUE(Type(26, true)) << "past the history";
  EXPECT_EQ(m_Sounds.m_Sounds, std::vector<std::string>{"Player Error.wav"});
  EXPECT_FALSE(Type(26)) << "without Control the key is not the editor's";
}

TEST_F(GlyphEditor, AnotherSetChosenWhileEditingShowsItsOwnCellsAndKeepsNoUndoOfTheOld) {
  CGameManager& manager = GetGameManager();
  auto* other = new CPropTazelLevelSet();
  other->SetName(DString("Other"));
  auto* level = new CPropTazelLevelStyleSheet();
  level->m_ShapeSetToPlay = uint32_t(GetShapePlaySetList().Find("Rhombuses"));
  level->SetRecentlyEditedGlyph(0);
  other->InsertLevel(0, level);
  m_Folder.Write("Resources/LevelSets/Other.VarnelOrv", "");
  ASSERT_TRUE(other->SaveToFile(DString("Resources/LevelSets/Other.VarnelOrv"), 0x20));
  delete other;
  // Setting the source again makes the list take in the file just written. That may shift the
  // indexes, so both sets are looked up by name afterwards.
  GetLevelSetList().SetSource("VarnelOrv", "Resources/LevelSets", 0);
  const int32_t otherIndex = GetLevelSetList().Find("Other", -1);
  ASSERT_GE(otherIndex, 0);
  const int32_t editIndex = GetLevelSetList().Find("Edit", -1);
  manager.SetLevelSetIndex(editIndex);

  manager.m_EditTool = 1;
  Click(Inside(Cell(2, 2, 0)));
  ASSERT_EQ(m_Board.GetNumOpenPrimitives(0), 1u);
  manager.SetLevelSetIndex(otherIndex);
  EXPECT_EQ(m_Board.GetNumOpenPrimitives(0), 0u) << "the old set's cell is still shown";
  EXPECT_EQ(Glyph()->GetNumPrimitives(), 0u);
  // The key is still taken as the editor's, but the step saved in the old set must be gone. The
  // only trace is the error sound.
  EXPECT_TRUE(Type(26, true));
  EXPECT_EQ(m_Sounds.m_Sounds, std::vector<std::string>{"Player Error.wav"}) << "undid into the other set";
  // The same cell is clicked in the other set. If the board still showed the old set's cell, the
  // click would count as painting over it and nothing would be added to this glyph.
  Click(Inside(Cell(2, 2, 0)));
  EXPECT_EQ(Glyph()->GetNumPrimitives(), 1u) << "painting over a cell only shown";
  manager.SetLevelSetIndex(editIndex);
}

TEST_F(GlyphEditor, NothingIsPaintedWithinSevenPixelsOfTheBoardEdgeAndTheEraserTakesCellsOut) {
  CGameManager& manager = GetGameManager();
  manager.m_EditTool = 1;
  // The board's left edge 3 pixels before a cell's position: that cell is refused, one whose
  // position lies 7 pixels in is taken.
  CTazelPrimitive* edge = Cell(4, 4, 0);
  const FPoint& at = edge->GetPositionRef();
  // The level is moved instead of the click. Its top is kept 50 pixels above the cell, so that
  // only the distance to the left edge decides.
  m_pLevel->SetPosition(FPoint{at.x - 3.0f, at.y - 50.0f});
  Click(Inside(edge));
  EXPECT_EQ(Glyph()->GetNumPrimitives(), 0u);
  EXPECT_EQ(m_Board.GetNumOpenPrimitives(0), 0u);
  m_pLevel->SetPosition(FPoint{at.x - 7.0f, at.y - 50.0f});
  Click(Inside(edge));
  EXPECT_EQ(Glyph()->GetNumPrimitives(), 1u);
  // With the paint tool the right button erases, so this takes out the cell painted just above.
  Press(2, Inside(edge));
  Release(2, Inside(edge));
  EXPECT_EQ(Glyph()->GetNumPrimitives(), 0u);
  m_pLevel->SetPosition(FPoint{0.0f, 0.0f});

  // Right drag with the paint tool and a left drag with the eraser remove cells.
  for (uint32_t w = 0; w < 3; ++w) Click(Inside(Cell(4, 4, w)));
  ASSERT_EQ(Glyph()->GetNumPrimitives(), 3u);
  // The press takes out the first cell and the move the second, which shows that a drag erases
  // along its way. The third cell is left for the eraser tool.
  Press(2, Inside(Cell(4, 4, 0)));
  GetGameManager().OnMouseMove(Inside(Cell(4, 4, 1)), FPoint{1.0f, 0.0f});
  Release(2, Inside(Cell(4, 4, 1)));
  EXPECT_EQ(Glyph()->GetNumPrimitives(), 1u);
  manager.m_EditTool = 2;
  Click(Inside(Cell(4, 4, 2)));
  EXPECT_EQ(Glyph()->GetNumPrimitives(), 0u);
  EXPECT_EQ(m_Board.GetNumOpenPrimitives(0), 0u);
}

TEST_F(GlyphEditor, AMarkerIsPickedWithinSixteenPixelsAndAShapeUnderThePointWins) {
  CGameManager& manager = GetGameManager();
  m_pLevel->SetPosition(FPoint{100.0f, 50.0f});  // screen points are glyph points plus this
  manager.m_PropLayer = 0;
  auto* marker = new CPropPositionMarker();
  marker->SetPosition(FPoint{40.0f, 40.0f});
  Glyph()->AddParticleMarker(marker);
  // The sums read as level offset, plus marker position, plus distance. A distance of 16 pixels
  // still hits, along x or y, and 17 misses.
  EXPECT_EQ(manager.PickPropAt(100 + 40 + 16, 50 + 40), marker);
  EXPECT_EQ(manager.PickPropAt(100 + 40, 50 + 40 - 16), marker);
  EXPECT_EQ(manager.PickPropAt(100 + 40 + 17, 50 + 40), nullptr);
  manager.m_bShowParticles = 0;
  EXPECT_EQ(manager.PickPropAt(100 + 40 + 16, 50 + 40), nullptr) << "markers hidden";
  manager.m_bShowParticles = 1;
  manager.m_PropLayer = 1;
  EXPECT_EQ(manager.PickPropAt(100 + 40, 50 + 40), nullptr) << "markers belong to the revealed layer";
  manager.m_PropLayer = 0;

  CPropShape* shape = Square(60.0f, 40.0f, 5.0f);
  Glyph()->AddProp(0, shape);
  // Glyph x 56 satisfies both tests: it is exactly 16 from the marker at 40 and inside the square
  // that runs from 55 to 65. The shape has to win.
  EXPECT_EQ(manager.PickPropAt(100 + 56, 50 + 40), shape) << "a point test beats the nearer marker";
  CPropShape* top = Square(60.0f, 40.0f, 5.0f);
  Glyph()->AddProp(0, top);
  EXPECT_EQ(manager.PickPropAt(100 + 56, 50 + 40), top) << "the last drawn is on top";
}

TEST_F(GlyphEditor, TheSelectToolDragsBySubPixelsRubberBandsAndTogglesWithControl) {
  CGameManager& manager = GetGameManager();
  manager.m_EditTool = 3;
  m_pLevel->SetPosition(FPoint{100.0f, 50.0f});
  CPropShape* a = Square(50.0f, 50.0f, 5.0f);
  CPropShape* b = Square(150.0f, 50.0f, 5.0f);
  Glyph()->AddProp(1, a);
  Glyph()->AddProp(1, b);

  // Screen (150, 100) less the level's (100, 50) is glyph (50, 50), the centre of the first
  // square.
  Press(1, FPoint{150.0f, 100.0f});
  EXPECT_EQ(GetGlyphSelection().GetProps(), std::vector<CProp*>{a});
  const uint32_t undoBefore = manager.GetUndoCount();
  // The moves add up to 1.2 pixels, but props move by whole pixels. The square goes from 50 to 51
  // and the remaining 0.2 waits for the next move. All three moves share one undo step.
  for (int i = 0; i < 3; ++i) GetGameManager().OnMouseMove(FPoint{150.0f, 100.0f}, FPoint{0.4f, 0.0f});
  EXPECT_FLOAT_EQ(PositionOf(a).x, 51.0f);
  EXPECT_EQ(manager.GetUndoCount(), undoBefore + 1);
  EXPECT_EQ(a->GetInitialPositionRef().x, 51);
  Release(1, FPoint{150.0f, 100.0f});
  EXPECT_NE(SavedSet().find("CPropShape"), std::string::npos) << "a drag ends with a save";

  // A band around both, then Ctrl-clicks toggle one out and an empty spot changes nothing.
  Press(1, FPoint{110.0f, 60.0f});
  EXPECT_EQ(GetGlyphSelection().GetCount(), 0u) << "a plain click on nothing clears";
  // No move is sent in between, so the band follows from the press and release points alone. In
  // glyph coordinates it runs from (10, 10) to (190, 90) and holds both squares, at (50, 50) and
  // (150, 50).
  Release(1, FPoint{290.0f, 140.0f});
  EXPECT_EQ(GetGlyphSelection().GetProps(), (std::vector<CProp*>{a, b}));
  GetKeyboard()->KeyDown(29);
  // Glyph (150, 50) is the second square. It is already selected, so a click with Control takes it
  // out.
  Click(FPoint{250.0f, 100.0f});
  EXPECT_EQ(GetGlyphSelection().GetProps(), std::vector<CProp*>{a});
  Click(FPoint{120.0f, 200.0f});
  EXPECT_EQ(GetGlyphSelection().GetProps(), std::vector<CProp*>{a});
  GetKeyboard()->KeyUp(29);
  Click(FPoint{120.0f, 200.0f});
  EXPECT_EQ(GetGlyphSelection().GetCount(), 0u);

  // Arrow keys nudge; Shift by ten. The key is the editor's.
  manager.SelectAll();
  // Code 12 moves right by one, and code 10 with Shift moves down by ten, which takes the second
  // square from (150, 50) to (151, 60).
  EXPECT_TRUE(Type(12));
  EXPECT_TRUE(Type(10, false, true));
  EXPECT_FLOAT_EQ(PositionOf(b).x, 151.0f);
  EXPECT_FLOAT_EQ(PositionOf(b).y, 60.0f);
  // Delete deletes and lets the key go on.
  EXPECT_FALSE(Type(17));
  EXPECT_EQ(Glyph()->GetNumProps(1), 0u);
  EXPECT_EQ(SavedSet().find("CPropShape"), std::string::npos);
}

TEST_F(GlyphEditor, TheWheelTurnsAndWithControlScalesTheSelection) {
  CGameManager& manager = GetGameManager();
  manager.m_EditTool = 3;
  auto* decal = new CPropDecal();
  decal->m_fInitialScale = 0.5f;
  decal->SetPosition(FPoint{20.0f, 20.0f});
  Glyph()->AddProp(1, decal);
  manager.SelectAll();
  // Each wheel step turns by one degree against the sign of the wheel, so 2 gives -2. With Shift a
  // step is ten degrees, and -1 then adds 10 and gives 8.
  EXPECT_FALSE(GetGameManager().OnMouseWheel(2, FPoint{0.0f, 0.0f})) << "the wheel is never taken";
  EXPECT_FLOAT_EQ(decal->m_fInitialAngle, -2.0f);
  GetKeyboard()->KeyDown(42);
  GetGameManager().OnMouseWheel(-1, FPoint{0.0f, 0.0f});
  EXPECT_FLOAT_EQ(decal->m_fInitialAngle, 8.0f);
  GetKeyboard()->KeyUp(42);
  GetKeyboard()->KeyDown(29);
  // With Control, each step multiplies the scale by the 64th root of 2, so 64 steps double it.
  GetGameManager().OnMouseWheel(1, FPoint{0.0f, 0.0f});
  EXPECT_FLOAT_EQ(decal->m_fInitialScale, 0.5f * std::pow(2.0f, 1.0f / 64.0f));
  // Unlimited, 600 steps down would take about 0.505 to 0.00076, so the lower limit of 0.01 holds.
  // The 900 steps up would then give about 171 and stop at the upper limit of 1.
  GetGameManager().OnMouseWheel(-600, FPoint{0.0f, 0.0f});
  EXPECT_FLOAT_EQ(decal->m_fInitialScale, 0.01f);
  GetGameManager().OnMouseWheel(900, FPoint{0.0f, 0.0f});
  EXPECT_FLOAT_EQ(decal->m_fInitialScale, 1.0f);
  GetKeyboard()->KeyUp(29);
}

TEST_F(GlyphEditor, RotatingKeepsTheCentreOfTheSelectedPositions) {
  CGameManager& manager = GetGameManager();
  CPropShape* a = Square(10.0f, 10.0f, 2.0f);
  CPropShape* b = Square(30.0f, 10.0f, 2.0f);
  Glyph()->AddProp(1, a);
  Glyph()->AddProp(1, b);
  manager.SelectAll();
  // The centre of the two positions is (20, 10). A quarter turn takes an offset (x, y) to (-y, x),
  // so (-10, 0) becomes (0, -10) and lands at (20, 0), while (10, 0) becomes (0, 10) and lands at
  // (20, 20).
  manager.RotateSelection(90.0f);
  EXPECT_NEAR(PositionOf(a).x, 20.0f, 0.01f);
  EXPECT_NEAR(PositionOf(a).y, 0.0f, 0.01f);
  EXPECT_NEAR(PositionOf(b).x, 20.0f, 0.01f);
  EXPECT_NEAR(PositionOf(b).y, 20.0f, 0.01f);
}

TEST_F(GlyphEditor, PastingOnePropLandsOnTheBoardEdgeAndSeveralKeepTheirPlaces) {
  CGameManager& manager = GetGameManager();
  m_pLevel->SetPosition(FPoint{100.0f, 50.0f});
  CPropShape* a = Square(10.0f, 10.0f, 2.0f);
  CPropShape* b = Square(30.0f, 40.0f, 2.0f);
  Glyph()->AddProp(1, a);
  Glyph()->AddProp(1, b);
  auto* marker = new CPropPositionMarker();
  Glyph()->AddParticleMarker(marker);

  GetGlyphSelection().Add(a);
  manager.CopySelection();
  // Less the level's position this is glyph (-400, 4950), far off the 500 by 400 board. A single
  // pasted prop is brought back to the nearest edge, here x 0 and y 399.
  manager.PasteAt(-300, 5000);
  ASSERT_EQ(Glyph()->GetNumProps(1), 3u);
  CProp* pasted = Glyph()->GetProp(1, 2);
  EXPECT_EQ(GetGlyphSelection().GetProps(), std::vector<CProp*>{pasted});
  EXPECT_FLOAT_EQ(PositionOf(pasted).x, 0.0f);
  EXPECT_FLOAT_EQ(PositionOf(pasted).y, 399.0f);
  EXPECT_EQ(pasted->GetInitialPositionRef().y, 399);

  manager.ClearSelection();
  GetGlyphSelection().Add(a);
  GetGlyphSelection().Add(b);
  GetGlyphSelection().Add(marker);
  manager.CopySelection();
  // With several clones the paste point is not used for their places: the copy of the second
  // square keeps y 40. The two shapes raise the count from 3 to 5.
  manager.PasteAt(300, 300);
  ASSERT_EQ(Glyph()->GetNumProps(1), 5u);
  EXPECT_FLOAT_EQ(PositionOf(Glyph()->GetProp(1, 4)).y, 40.0f);
  EXPECT_EQ(Glyph()->GetNumParticleMarkers(), 1u) << "no marker pastes on the game-board layer";
  // On the revealed layer the same clipboard also pastes its marker, and the profile's particles
  // setting is written as 1.
  manager.m_PropLayer = 0;
  manager.PasteAt(300, 300);
  EXPECT_EQ(Glyph()->GetNumParticleMarkers(), 2u);
  EXPECT_EQ(m_Player.Variable("particles"), 1);

  // Cutting takes them out, keeps the clones and saves.
  manager.m_PropLayer = 1;
  manager.ClearSelection();
  GetGlyphSelection().Add(a);
  manager.CutSelection();
  EXPECT_EQ(Glyph()->GetNumProps(1), 4u);
  EXPECT_EQ(Glyph()->GetProp(1, 0), b);
  EXPECT_EQ(manager.m_Clipboard.size(), 1u);
  EXPECT_EQ(GetGlyphSelection().GetCount(), 0u);
  // The clipboard's clone doesn't depend on the prop that was cut. Screen (110, 60) is glyph (10,
  // 10), which lies on the board, so the clone lands exactly there.
  manager.PasteAt(110, 60);
  EXPECT_FLOAT_EQ(PositionOf(GetGlyphSelection().GetAt(0)).x, 10.0f);
}

TEST_F(GlyphEditor, StackingKeysMoveTheSelectionWithinItsList) {
  CGameManager& manager = GetGameManager();
  manager.m_EditTool = 3;
  std::vector<CProp*> props;
  for (int i = 0; i < 4; ++i) {
    props.push_back(Square(10.0f * float(i), 0.0f, 1.0f));
    Glyph()->AddProp(1, props.back());
  }
  auto order = [] {
    std::vector<CProp*> out;
    for (uint32_t i = 0; i < Glyph()->GetNumProps(1); ++i) out.push_back(Glyph()->GetProp(1, i));
    return out;
  };
  // The props are selected against their order in the list, to show that the moves below keep the
  // list's order and not the order of selection.
  GetGlyphSelection().Add(props[3]);
  GetGlyphSelection().Add(props[1]);
  // The step is refused as a whole: the second prop could move up, but it stays because the last
  // one can't.
  EXPECT_TRUE(Type(7));  // Page Up: the last is at the end already, nothing moves
  EXPECT_EQ(order(), props);
  EXPECT_TRUE(Type(14));  // End: to the start, in order
  EXPECT_EQ(order(), (std::vector<CProp*>{props[1], props[3], props[0], props[2]}));
  EXPECT_TRUE(Type(5));  // Home
  EXPECT_EQ(order(), (std::vector<CProp*>{props[0], props[2], props[1], props[3]}));
  // Both selected props step one place towards the start, past props[2], which ends up behind
  // them.
  EXPECT_TRUE(Type(15));  // Page Down
  EXPECT_EQ(order(), (std::vector<CProp*>{props[0], props[1], props[3], props[2]}));
}

TEST_F(GlyphEditor, ThreeClicksAndPointZeroCloseAShapeAndAPointDrags) {
  CGameManager& manager = GetGameManager();
  manager.m_EditTool = 4;
  m_pLevel->SetPosition(FPoint{100.0f, 50.0f});
  // These are screen points; the level's position makes them glyph (100, 50), (160, 50) and (130,
  // 110).
  const FPoint corners[3] = {{200.0f, 100.0f}, {260.0f, 100.0f}, {230.0f, 160.0f}};
  for (const FPoint& p : corners) Click(p);
  ASSERT_EQ(Glyph()->GetNumProps(1), 1u);
  auto* shape = dynamic_cast<CPropShape*>(Glyph()->GetProp(1, 0));
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(manager.GetShapeEditHost()->GetProp(), shape);
  EXPECT_FALSE(shape->GetShape().IsClosed());
  // A click on the first point of the open outline closes it and adds no fourth point.
  Click(corners[0]);
  ASSERT_TRUE(shape->GetShape().IsClosed());
  EXPECT_EQ(PositionOf(shape).x, 100.0f) << "made at the first click, in glyph coordinates";
  // Shape points are relative to the prop, which sits at the first click. The second corner is 60
  // pixels to the right of it, so it is stored as (60, 0).
  const CShapePoint second = shape->GetShape().GetPoint(1);
  EXPECT_FLOAT_EQ(second.x, 60.0f);
  EXPECT_FLOAT_EQ(second.y, 0.0f);

  const uint32_t undoBefore = manager.GetUndoCount();
  Press(1, corners[1]);
  // The two moves of (5, 3) add up to (10, 6), which takes the corner from (60, 0) to (70, 6).
  GetGameManager().OnMouseMove(FPoint{265.0f, 103.0f}, FPoint{5.0f, 3.0f});
  GetGameManager().OnMouseMove(FPoint{270.0f, 106.0f}, FPoint{5.0f, 3.0f});
  Release(1, FPoint{270.0f, 106.0f});
  EXPECT_FLOAT_EQ(shape->GetShape().GetPoint(1).x, 70.0f);
  EXPECT_FLOAT_EQ(shape->GetShape().GetPoint(1).y, 6.0f);
  EXPECT_EQ(manager.GetUndoCount(), undoBefore + 1) << "one drag, one step";
  EXPECT_TRUE(Type(26, true));
  // The shape is fetched from the glyph again because the undo replaced the glyph's props. The
  // pointer from before the undo must not be used any more.
  EXPECT_FLOAT_EQ(dynamic_cast<CPropShape*>(Glyph()->GetProp(1, 0))->GetShape().GetPoint(1).x, 60.0f);
  EXPECT_FALSE(manager.GetShapeEditHost()->HasShape()) << "the undo took its prop away";

  // With the tool on, the first selected shape is bound by the next update.
  manager.EditUpdate(0.0f);
  EXPECT_FALSE(manager.GetShapeEditHost()->HasShape());
  GetGlyphSelection().Add(Glyph()->GetProp(1, 0));
  manager.EditUpdate(0.0f);
  EXPECT_EQ(manager.GetShapeEditHost()->GetProp(), Glyph()->GetProp(1, 0));
}

// Property windows go on a screen window of the test's, with the test font.
class GlyphEditorWindows : public GlyphEditor {
 protected:
  void SetUp() override {
    GlyphEditor::SetUp();
    CJWindow::SetDefaultFont(&m_Font);
    m_Root.SetRectXYWH(0, 0, 800, 600);
    SetGlyphEditorRootWindowForTest(&m_Root);
  }
  void TearDown() override {
    // The base tear-down goes first because it closes the property windows, which sit on m_Root
    // and draw with m_Font. The root pointer and the default font can be taken away only after
    // that.
    GlyphEditor::TearDown();
    SetGlyphEditorRootWindowForTest(nullptr);
    while (m_Root.GetFirstChild()) m_Root.GetFirstChild()->Destroy();
    CJWindow::SetDefaultFont(nullptr);
  }
  CTestFont m_Font;
  // Declared after the font, so it is destroyed before it.
  CScreenWindow m_Root{nullptr, nullptr};
};

TEST_F(GlyphEditorWindows, ADoubleClickEditsThePropWithTheSetAsOwnerAndDeletingClosesTheWindow) {
  CGameManager& manager = GetGameManager();
  manager.m_EditTool = 3;
  CPropShape* shape = Square(40.0f, 40.0f, 5.0f);
  Glyph()->AddProp(1, shape);
  GetGameManager().OnMouseDoubleClick(1, FPoint{40.0f, 40.0f});
  CEditorPropertyWindow* window = GetCurrentPropertyWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetEditedObject(), shape);
  EXPECT_EQ(window->GetOwner(), GetCurrentLevelSet()) << "the level is in no list: the set is saved";
  // The window is still open on this shape. Deleting the prop has to close the window as well, or
  // it would go on showing an object that no longer exists.
  manager.DeleteProp(shape);
  EXPECT_EQ(GetCurrentPropertyWindow(), nullptr);
  EXPECT_EQ(Glyph()->GetNumProps(1), 0u);
}

TEST_F(GlyphEditorWindows, AWindowOnADroppedUndoStateClosesFirst) {
  CGameManager& manager = GetGameManager();
  Glyph()->AddProp(1, Square(40.0f, 40.0f, 5.0f));
  manager.SaveUndoPoint(0);
  ASSERT_TRUE(manager.Undo());  // the state left is now in the history
  // After the undo, slot 0 holds the glyph that still has the square, which is the state a redo
  // would bring back.
  CPropTazelGlyphStyleSheet* redoState = manager.m_UndoHistory[0];
  ASSERT_EQ(redoState->GetNumProps(1), 1u);
  OpenPropertyWindow(redoState->GetProp(1, 0), GetCurrentLevelSet());
  ASSERT_NE(GetCurrentPropertyWindow(), nullptr);
  // The save deletes the redo state, and the window shows a prop inside that state. The window
  // therefore has to be closed before the state goes.
  manager.SaveUndoPoint(0);  // drops the redo state
  EXPECT_EQ(GetCurrentPropertyWindow(), nullptr);
}

TEST_F(GlyphEditorWindows, TheContextMenuEnablesWhatWouldDoSomething) {
  CGameManager& manager = GetGameManager();
  Glyph()->AddProp(1, Square(40.0f, 40.0f, 5.0f));
  CJPopupMenu* menu = manager.OpenContextMenu(CIntPair{40, 40});
  ASSERT_NE(menu, nullptr);
  std::vector<std::string> enabled;
  for (CJWindow* child = menu->GetFirstChild(); child; child = child->GetNextSibling()) {
    auto* entry = dynamic_cast<CJMenuEntry*>(child);
    // The enabled state is worked out by this refresh, so it has to run before IsEnabled is read.
    // Children that are not menu entries come out of the cast as null and are skipped.
    if (entry) entry->RefreshCommandState();
    if (entry && entry->IsEnabled()) enabled.emplace_back(entry->GetTitle().GetText());
  }
  // Nothing is selected, copied or saved for undo, so the other commands would have no effect. The
  // glyph has a prop to select, and the menu was opened over that prop, which leaves these two.
  EXPECT_EQ(enabled, (std::vector<std::string>{"Select All (Ctrl-A)", "Edit Properties"}));
}

}  // namespace

namespace {

TEST_F(GlyphEditor, TheLevelPropHandsOverPressesMovesWithTheirDeltaAndReleases) {
  CGameManager& manager = GetGameManager();
  manager.m_EditTool = 3;
  CPropShape* shape = Square(40.0f, 40.0f, 5.0f);
  Glyph()->AddProp(1, shape);
  CMouseDownMessage down(1, CMessagePoint{40, 40});
  m_pLevel->HandleMessage(&down);
  EXPECT_EQ(down.m_Handled, 1);
  // The message carries the new point and the one before it. Their difference is (3, -2), which
  // takes the shape from (40, 40) to (43, 38).
  CMouseMovedMessage moved(1, CMessagePoint{43, 38}, CMessagePoint{40, 40});
  m_pLevel->HandleMessage(&moved);
  EXPECT_EQ(moved.m_Handled, 1);
  EXPECT_FLOAT_EQ(PositionOf(shape).x, 43.0f);
  EXPECT_FLOAT_EQ(PositionOf(shape).y, 38.0f);
  CMouseUpMessage up(1, CMessagePoint{43, 38});
  m_pLevel->HandleMessage(&up);
  EXPECT_EQ(up.m_Handled, 1);
  EXPECT_EQ(manager.m_bDraggingSelection, 0);
  CMouseWheelMovedMessage wheel(0, CMessagePoint{43, 38}, 1);
  m_pLevel->HandleMessage(&wheel);
  // The wheel message is left unhandled so that it can go on to others, in keeping with
  // OnMouseWheel returning false.
  EXPECT_EQ(wheel.m_Handled, 0);
}

}  // namespace

namespace {

TEST_F(GlyphEditor, TheDecalToolCarriesTheButtonsPictureTurnsAndScalesItAndPlacesIt) {
  CGameManager& manager = GetGameManager();
  m_pLevel->SetPosition(FPoint{100.0f, 50.0f});
  auto* button = new CPropButton();
  // The tool finds its picture through a button on the visible layout whose name ends in the decal
  // index, here 2.
  button->SetName(DString("decal button 2"));
  button->m_NormalSequence = GetSequenceList().Find("Board");
  GetPlayfieldStack().GetLayout(0)->GetLayer(0)->AddProp(button);
  manager.m_EditTool = 6;
  manager.m_DecalIndex = 2;
  manager.m_fDecalAngle = 0.0f;
  manager.m_fDecalScale = 1.0f;
  GetMouse()->SetPosition(120, 80);
  manager.EditUpdate(0.0f);
  ASSERT_NE(manager.m_pAttachedDecal, nullptr);
  EXPECT_EQ(int32_t(manager.m_pAttachedDecal->m_FrameSequence), GetSequenceList().Find("Board"));
  EXPECT_FALSE(GetGameManager().OnMouseWheel(1, FPoint{120.0f, 80.0f}));
  GetKeyboard()->KeyDown(29);
  GetGameManager().OnMouseWheel(-30, FPoint{120.0f, 80.0f});
  GetKeyboard()->KeyUp(29);
  // The wheel changes the angle and scale for the tool, and this update brings them to the
  // attached decal. One step turns it by -5 degrees, and the thirty steps down stop at the lower
  // limit of 0.1.
  manager.EditUpdate(0.0f);
  EXPECT_FLOAT_EQ(manager.m_pAttachedDecal->m_fInitialAngle, -5.0f);
  EXPECT_FLOAT_EQ(manager.m_pAttachedDecal->m_fInitialScale, 0.1f);

  // Placing moves the decal into the glyph at (20, 30), which is the screen point less the level's
  // position. The manager lets go of it, and the next update attaches a new one.
  Click(FPoint{120.0f, 80.0f});
  ASSERT_EQ(Glyph()->GetNumProps(1), 1u);
  auto* placed = dynamic_cast<CPropDecal*>(Glyph()->GetProp(1, 0));
  ASSERT_NE(placed, nullptr);
  EXPECT_FLOAT_EQ(PositionOf(placed).x, 20.0f);
  EXPECT_FLOAT_EQ(PositionOf(placed).y, 30.0f);
  EXPECT_EQ(manager.m_pAttachedDecal, nullptr);
  EXPECT_NE(SavedSet().find("CPropDecal"), std::string::npos);
  manager.EditUpdate(0.0f);
  EXPECT_NE(manager.m_pAttachedDecal, nullptr) << "a new one follows the mouse";
  manager.m_EditTool = 3;
  manager.EditUpdate(0.0f);
  EXPECT_EQ(manager.m_pAttachedDecal, nullptr) << "another tool drops it unplaced";
  // The mouse is shared by the program, so its position is put back for later tests.
  GetMouse()->SetPosition(0, 0);
}

}  // namespace

namespace {

TEST_F(GlyphEditor, TheParticleToolPlacesItsMarkerAndAnotherIndexStartsOver) {
  CGameManager& manager = GetGameManager();
  m_pLevel->SetPosition(FPoint{100.0f, 50.0f});
  manager.m_EditTool = 5;
  manager.m_ParticleIndex = 0;
  manager.EditUpdate(0.0f);
  EXPECT_EQ(manager.m_pAttachedMarker, nullptr) << "index 0 attaches nothing";
  manager.m_ParticleIndex = 2;
  GetMouse()->SetPosition(130, 70);
  manager.EditUpdate(0.1f);
  CPropPositionMarker* first = manager.m_pAttachedMarker;
  ASSERT_NE(first, nullptr);
  manager.m_ParticleIndex = 3;
  // A marker for another index is attached in place of the first. From here on only the manager's
  // pointer is used, since the one taken above belongs to the old index.
  manager.EditUpdate(0.1f);
  ASSERT_NE(manager.m_pAttachedMarker, nullptr);
  EXPECT_EQ(manager.m_AttachedMarkerSystem, 3);
  // Markers are hidden before the click, so the check afterwards shows that placing one turns them
  // on again, in the manager and in the profile.
  manager.m_bShowParticles = 0;
  Click(FPoint{130.0f, 70.0f});
  ASSERT_EQ(Glyph()->GetNumParticleMarkers(), 1u);
  EXPECT_FLOAT_EQ(PositionOf(Glyph()->GetParticleMarker(0)).x, 30.0f);
  EXPECT_FLOAT_EQ(PositionOf(Glyph()->GetParticleMarker(0)).y, 20.0f);
  EXPECT_EQ(manager.m_bShowParticles, 1);
  EXPECT_EQ(m_Player.Variable("particles"), 1);
  GetMouse()->SetPosition(0, 0);
}

TEST_F(GlyphEditor, ThePaintToolRecoloursPropsAndItsRightButtonPicksTheirColours) {
  CGameManager& manager = GetGameManager();
  manager.m_EditTool = 1;
  manager.m_PropLayer = 0;  // props, not cells
  CPropShape* shape = Square(40.0f, 40.0f, 5.0f);
  Glyph()->AddProp(0, shape);
  const CColor red = CColor::CColorRGBA(255, 0, 0, 255);
  manager.m_FillColour = red;
  manager.m_OutlineColour = CColor::CColorRGBA(0, 0, 255, 255);
  manager.m_fLineWidth = 4.0f;
  // The click both fills the shape and gives it the tool's line width. No cell may be painted
  // under it, because the layer now holds props.
  Click(FPoint{40.0f, 40.0f});
  EXPECT_EQ(shape->m_FillColour.GetARGB(), red.GetARGB());
  EXPECT_FLOAT_EQ(shape->m_fOutlineWidth, 4.0f);
  EXPECT_EQ(Glyph()->GetNumPrimitives(), 0u);
  // The tool's colour and width are changed first, so that finding red and 4 again proves they
  // were picked from the shape.
  manager.m_FillColour = CColor::CColorRGBA(9, 9, 9, 9);
  manager.m_fLineWidth = 1.0f;
  Press(2, FPoint{40.0f, 40.0f});
  Release(2, FPoint{40.0f, 40.0f});
  EXPECT_EQ(manager.m_FillColour.GetARGB(), red.GetARGB());
  EXPECT_FLOAT_EQ(manager.m_fLineWidth, 4.0f);
}

// What the glyph editor's screen draws, in its layers' order: the board's picture, the level's
// painted cells over it, then the manager's grid over both.
TEST_F(GlyphEditor, TheBoardPictureShowsUnderThePaintedCellsAndTheGridOnlyWithShowGrid) {
  CGameManager& manager = GetGameManager();
  manager.m_EditTool = 1;
  const FPoint painted = Inside(Cell(2, 2, 0));
  Click(painted);
  ASSERT_EQ(m_Board.GetNumOpenPrimitives(0), 1u);
  const CRect cell = m_Board.GetOpenPrimitive(0, 0)->GetOutline().GetBounds();
  const FPoint& cellAt = m_Board.GetOpenPrimitive(0, 0)->GetPositionRef();

  CDirtyRectFrame screen;
  screen.Create(800, 600, 32);
  SetCurrentDirtyRectFrame(&screen);
  CPropTazelLevelBackgroundProxy background;
  // The mask drops the alpha byte, so that pixels are compared by colour alone, whatever alpha the
  // drawing leaves in the frame.
  const uint32_t boardGrey = CColor::CColorRGBA(20, 20, 20, 255).GetARGB() & 0xFFFFFFu;
  struct Counts {
    int grey = 0, other = 0, otherOutsideCell = 0;
  };
  // Draws one frame from black with the grid on or off and counts the pixels of the 500 by 400
  // board. Pixels that are not the board's grey count as "other", and those beyond the painted
  // cell are counted separately.
  auto draw = [&](uint8_t showGrid) {
    screen.FillAll(CColor::CColorRGBA(0, 0, 0, 255));
    manager.m_bShowGrid = showGrid;
    background.Draw();
    m_pLevel->Draw();
    manager.Draw();
    Counts counts;
    for (int32_t y = 0; y < 400; ++y)
      for (int32_t x = 0; x < 500; ++x) {
        CColor colour;
        screen.GetPixel(x, y, colour);
        if ((colour.GetARGB() & 0xFFFFFFu) == boardGrey) {
          ++counts.grey;
          continue;
        }
        ++counts.other;
        // The cell's bounds are widened by one pixel on each side, because the position is cut to
        // whole pixels and an edge may be drawn just outside them.
        const bool inCell = x >= int32_t(cellAt.x) + cell.left - 1 &&
                            x <= int32_t(cellAt.x) + cell.right + 1 &&
                            y >= int32_t(cellAt.y) + cell.top - 1 && y <= int32_t(cellAt.y) + cell.bottom + 1;
        if (!inCell) ++counts.otherOutsideCell;
      }
    return counts;
  };
  const Counts bare = draw(0);
  // The threshold is 180000 of 200000 pixels, which leaves room for the painted cell but not for a
  // board that was not drawn.
  EXPECT_GT(bare.grey, 500 * 400 * 9 / 10) << "the board's picture is under the glyph";
  EXPECT_GT(bare.other, 0) << "the painted cell shows over the picture";
  EXPECT_EQ(bare.otherOutsideCell, 0) << "nothing else is drawn without the grid";
  const Counts grid = draw(1);
  EXPECT_GT(grid.otherOutsideCell, 1000) << "the grid's outlines show on the board";
  EXPECT_GT(grid.grey, 0);
  // The frame is a local of this test, so the shared pointer to it is taken away before it goes.
  SetCurrentDirtyRectFrame(nullptr);
  manager.m_bShowGrid = 1;
}

// Nothing else marks the glyph editor's board on the screen, so its level marks it every frame;
// outside the editors' drawing modes it marks nothing.
TEST_F(GlyphEditor, TheEditorsBoardIsMarkedForDrawingEveryFrameOnlyInTheGlyphEditor) {
  CGameManager& manager = GetGameManager();
  CDirtyRectFrame screen;
  screen.Create(800, 600, 32);
  SetCurrentDirtyRectFrame(&screen);
  for (const auto& [mode, marked] : {std::pair{3, true}, {2, false}, {0, false}}) {
    manager.m_Mode = mode;
    // Marks from the pass before are cleared, so that each mode is judged by its own update alone.
    screen.ClearDirtyGrid();
    m_pLevel->LateUpdate(0.0f);
    std::vector<CRect> rects;
    screen.VisitDirtyCells(rects, CDirtyRectFrame::DIRTY_MAIN);
    // The marks come back as several rectangles. Their furthest right and bottom edges show how
    // far they reach together, and with the level at (0, 0) the whole board ends at 500 and 400.
    int32_t right = 0, bottom = 0;
    for (const CRect& rect : rects) {
      right = std::max(right, rect.right);
      bottom = std::max(bottom, rect.bottom);
    }
    EXPECT_EQ(!rects.empty(), marked) << mode;
    if (marked) EXPECT_GE(right, 500) << "the whole board";
    if (marked) EXPECT_GE(bottom, 400);
  }
  manager.m_Mode = CGameManager::MODE_LEVEL_EDIT_GLYPHS;
  SetCurrentDirtyRectFrame(nullptr);
}

// The tilings' templates lie at the glyph editor's board, found on its own layout.
TEST_F(GlyphEditor, TheEditorLevelOriginIsTheEditLevelOfTheGlyphEditorLayout) {
  FPoint origin{-1.0f, -1.0f};
  EXPECT_FALSE(GetEditorLevelOrigin(origin)) << "no such layout";
  auto* layout = new CPlayfieldLayout;
  auto* layer = new CPlayfieldLayer;
  layout->AddLayer(layer);
  // A level with another name goes on the layout first, so the search can't succeed by taking the
  // first level it meets. Its (5, 5) would also show up as a wrong origin.
  auto* other = new CPropTazelLevel();
  other->SetName(DString("play level"));
  other->SetInitialPositionInt(CIntPair{5, 5});
  layer->AddProp(other);
  GetPlayfieldLayoutList().AddWithObject(layout, DString("EditorGlyphs"));
  EXPECT_FALSE(GetEditorLevelOrigin(origin)) << "no \"edit level\" on it";
  auto* level = new CPropTazelLevel();
  level->SetName(DString("edit level"));
  level->SetInitialPositionInt(CIntPair{30, 40});
  layer->AddProp(level);
  ASSERT_TRUE(GetEditorLevelOrigin(origin));
  EXPECT_FLOAT_EQ(origin.x, 30.0f);
  EXPECT_FLOAT_EQ(origin.y, 40.0f);
  // The layout list is shared by the program. Pointing it at a folder without layouts takes the
  // entry made here out again.
  GetPlayfieldLayoutList().SetSource(nullptr, "Resources/NoLevels", 0);
  GetPlayfieldLayoutList().GetCount();
}

}  // namespace
