// Falcons: the lights at the perch, taking and returning a falcon, sending one (never from an
// empty stock), the flight's start, giving up and grabbing; eggs and the falcon vocabulary.
#include "game/elements/Falcons.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/FileOpen.h"
#include "core/Random.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "game/BoardTestSupport.h"
#include "game/Conveyor.h"
#include "game/ShapeStyleSheet.h"
#include "game/TestPlayerData.h"
#include "game/elements/MouseParty.h"
#include "game/manager/GameManager.h"
#include "object/ClassList.h"
#include "platform/InputMessages.h"
#include "platform/SoundTestFiles.h"
#include "platform/sound/AudioObjects.h"
#include "platform/sound/Sound.h"
#include "platform/sound/SoundDevice.h"
#include "platform/sound/SoundList.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "port/AudioOutput.h"
#include "script/GenericExpressions.h"

using namespace boardtest;

namespace {

constexpr uint32_t kRhombuses = 6;

// Answers with a frame count and has no pictures of its own. With five frames it serves as the
// perch's light sequence, where five lights make a falcon.
class CFramesSequence : public CSequence {
 public:
  explicit CFramesSequence(uint32_t frames) : m_Frames(frames) {}
  uint32_t GetFrameCount() override { return m_Frames; }
  uint32_t m_Frames;
};

// A generator at the perch (60, 400) on the playfield stack, with a perch of five lights and a
// falcon; sounds "No Falcons", "Attach", "Bounce" and "Award".
class Falcons : public BoardFixture {
 protected:
  void SetUp() override {
    BoardFixture::SetUp();
    // The level in progress becomes the board on its first use (the mouse party's carried
    // shape); that happens here, not in the middle of a test.
    MouseParty::GetShapeOnMouse(-1);
    // This must follow the first use of the mouse party above: that first use installs a board of
    // its own and would replace the fixture's board if it came later.
    SetLevelInProgressBoard(&m_Board);
    m_PreviousOutput = port::SetAudioOutput(&m_Output);
    m_PreviousDevice = GetSoundDevice();
    SetSoundDevice(&m_Device);
    SetDataFolder("Data");
    // 22050 samples at 22050 Hz make one second of sound, long enough to be still playing when a
    // test asks right after the event that started it.
    const std::string wave =
        soundtest::PcmWave(1, 16, 22050, soundtest::Samples16(std::vector<int16_t>(22050, 1000)));
    for (const char* name : {"0 none", "No Falcons", "Attach", "Bounce", "Award"})
      m_Folder.Write(std::string("Data/Sounds/") + name + ".wav", wave);
    ASSERT_TRUE(m_Device.Init());
    // The count is the four named sounds plus "0 none", so a file that failed to load stops the
    // setup here and not in a later test.
    ASSERT_EQ(GetSoundList().Scan("Sounds", "Sounds", ".wav", ".ogg"), 5);
    GetAudioList().AddAutomaticSounds();
    GetSequenceList().AddWithObject(new CSequence, DString("!None"));
    // "!None" was added first and takes the lowest index, so the lights have a different one. The
    // grab test relies on this when it uses 0 for an effect that is not set.
    m_Lights = GetSequenceList().AddWithObject(new CFramesSequence(5), DString("Lights"));

    auto* layout = new CPlayfieldLayout;
    // The generator sits on the unnamed layer. Grab effects appear on "effects" and awarded eggs
    // on "hud", so the tests can count each kind by the size of its layer.
    m_pLayer = new CPlayfieldLayer;
    m_pEffects = new CPlayfieldLayer;
    m_pEffects->SetName(DString("effects"));
    m_pHud = new CPlayfieldLayer;
    m_pHud->SetName(DString("hud"));
    layout->AddLayer(m_pLayer);
    layout->AddLayer(m_pEffects);
    layout->AddLayer(m_pHud);
    GetPlayfieldStack().Push(layout);
    // The perch, spawn and exit points are far apart, so a test can tell them from one another.
    // The spawn point lies left of x = 0 and the exit above y = 0.
    m_pGenerator = new CPropTazelFalconGenerator;
    m_pGenerator->m_PerchPosition = CFloatPair{60.0f, 400.0f};
    m_pGenerator->m_SpawnPosition = CFloatPair{-40.0f, 300.0f};
    m_pGenerator->m_ExitPosition = CFloatPair{900.0f, -200.0f};
    m_pGenerator->m_NoFalconsSound = GetAudioList().FindAudio("No Falcons.wav");
    m_pGenerator->m_AttachSound = GetAudioList().FindAudio("Attach.wav");
    // Perch and falcon are templates. The generator makes the perch in its first update and a
    // falcon for each one sent, so a template must be set up before its copy is made.
    m_pGenerator->m_pPerchTemplate = new CPropTazelFalconPerch;
    m_pGenerator->m_pPerchTemplate->m_LightSequence = m_Lights;
    m_pGenerator->m_pFalconTemplate = new CPropTazelFalcon;
    m_pLayer->AddProp(m_pGenerator);
    // The manager looks for its key props on the playfield stack, so this can come only after the
    // layout is pushed and the generator added.
    GetGameManager().FindKeyProps();
    m_Manager.Hold();  // the doubles again, with the generator the manager found
    m_Manager.PlayGrid(int32_t(kRhombuses));
    m_Board.SetUpGlyphs(1);
    m_Board.GetGlyphStatus(0)->m_Status = GLYPH_EDIT_PLAY;
    m_pGenerator->Update(0.0f);  // the perch
  }
  void TearDown() override {
    // The falcon on the mouse is shared state outside the fixture and would carry over into the
    // next test.
    MouseParty::SetFalconAttachedToMouse(false, -1);
    GetPlayfieldStack().Clear();
    // Searching again after the stack is cleared makes the manager drop the generator it had
    // found, which no longer exists.
    GetGameManager().FindKeyProps();
    GetSequenceList().RemoveAll();
    GetAudioList().RemoveAll();
    GetSoundList().RemoveAll();
    m_Device.Shutdown();
    SetDataFolder(".");
    // The previous device and output come back after the fixture's own device is shut down, in the
    // reverse order of their installation.
    SetSoundDevice(m_PreviousDevice);
    port::SetAudioOutput(m_PreviousOutput);
    BoardFixture::TearDown();
  }
  // False both for a sound that is not in the list and for one that is silent, so a misspelt name
  // looks like silence.
  bool Playing(const char* name) {
    CSound* sound = GetSoundList().GetSound(GetSoundList().FindSound(name));
    return sound != nullptr && sound->IsPlaying();
  }
  // Gives the counter itself by reference, so tests can set the stock as well as read it. It is
  // unsigned, so taking one from 0 would wrap to a huge number.
  uint32_t& Stock() { return m_Player.m_Level.m_NumFalconsGenerated; }
  // Shapes taken by falcons, from the belt and the board.
  uint32_t Hawked() {
    return m_Player.Count(&CPerShapeStats::m_HawkedFromConveyor) +
           m_Player.Count(&CPerShapeStats::m_HawkedFromBoard);
  }
  // Presses two units right of and one below the perch position (60, 400), and tells whether the
  // generator took the message.
  bool ClickPerch() {
    CMouseDownMessage down(1, CMessagePoint{62, 401}, 0);
    m_pGenerator->HandleMessage(&down);
    return down.m_Handled != 0;
  }
  // A shape of the tiles {u, w} of row 3 placed on glyph 0, one depth played off each cell.
  CPropTazelShape* Placed(const std::vector<std::pair<uint32_t, uint32_t>>& tiles) {
    auto* sheet = new CPropTazelShapeStyleSheet;
    // The fixture owns the sheets, because a shape with an override only refers to its sheet. They
    // live until after TearDown, when the playfield has been cleared.
    m_Sheets.emplace_back(sheet);
    std::vector<CTazelPrimitive*> cells;
    // Each tile adds one primitive to the sheet and one open cell to the board in the same step,
    // so entry i of the cells belongs to primitive i when the shape is built from them.
    for (auto [u, w] : tiles) {
      sheet->AddPrimitive(CreateBoardPrimitive(kRhombuses, u, 3, w, PRIMITIVE_TRANSITION));
      cells.push_back(OpenCell(0, kRhombuses, u, 3, w));
    }
    sheet->AddMatchingAngle(0.0f);
    auto* shape = new CPropTazelShape;
    shape->SetStyleSheetOverride(sheet);
    shape->SetAngleAndPosition(0.0f, FPoint{0.0f, 0.0f});
    shape->BuildPrimitives(cells.data(), static_cast<uint32_t>(cells.size()));
    shape->SetGlyphIndex(0);
    shape->SetPlacementStamp(1);
    // Placement by hand has to repeat the bookkeeping of a real move: one depth is played off each
    // cell, and a cell that reports true is closed on the board. The grab test later expects
    // exactly these cells to be open again.
    for (CTazelPrimitive* cell : cells)
      if (cell->PlayOneDepth(shape)) m_Board.ClosePrimitive(0, cell);
    m_Board.AddPlacedShape(0, shape);
    return shape;
  }

  testsupport::TempDataFolder m_Folder;
  port::FakeAudioOutput m_Output;
  CSdlSoundDevice m_Device;
  port::AudioOutput* m_PreviousOutput = nullptr;
  CSoundDevice* m_PreviousDevice = nullptr;
  gametest::TestPlayerData m_Player;
  int32_t m_Lights = 0;
  CPlayfieldLayer* m_pLayer = nullptr;
  CPlayfieldLayer* m_pEffects = nullptr;
  CPlayfieldLayer* m_pHud = nullptr;
  CPropTazelFalconGenerator* m_pGenerator = nullptr;
  std::vector<std::unique_ptr<CPropTazelShapeStyleSheet>> m_Sheets;
};

TEST_F(Falcons, TheFirstLightComesASecondAfterTheScriptStartsThenEveryTwentySeconds) {
  m_pGenerator->StartScript();
  float t = 0.0f;
  // The limit of 30 seconds ends the loop if no light ever comes; the check on t then fails
  // instead of the test hanging.
  while (m_Player.m_Level.m_NumFalconLights == 0 && t < 30.0f) {
    m_pGenerator->Update(0.05f);
    t += 0.05f;
  }
  // The tolerance is a little more than one step of 0.05, since the light can only be noticed at
  // the end of a step.
  EXPECT_NEAR(t, 1.0f, 0.06f);
  // 410 steps are 20.5 seconds, just past one interval of twenty, so exactly one more light is
  // due.
  for (int i = 0; i < 410; ++i) m_pGenerator->Update(0.05f);
  EXPECT_EQ(m_Player.m_Level.m_NumFalconLights, 2u);
  // Paused, nothing comes; falcons already flying would go on.
  m_pGenerator->SetPaused(true);
  // 40 seconds would bring two more lights if the pause did not hold the clock.
  for (int i = 0; i < 800; ++i) m_pGenerator->Update(0.05f);
  EXPECT_EQ(m_Player.m_Level.m_NumFalconLights, 2u);
  m_pGenerator->SetPaused(false);
  // Five lights make a falcon; at "Max Falcons" no light comes.
  m_Player.m_Level.m_NumFalconLights = 4;
  // With four lights set, the 20 seconds here bring the fifth. It is turned into a falcon, so the
  // stock goes up by one and the lights start again from 0.
  for (int i = 0; i < 400; ++i) m_pGenerator->Update(0.05f);
  EXPECT_EQ(Stock(), 1u);
  EXPECT_EQ(m_Player.m_Level.m_NumFalconLights, 0u);
  Stock() = 15;
  // The stock is at its limit now. Twice the interval passes and neither a light nor a falcon may
  // be added.
  for (int i = 0; i < 800; ++i) m_pGenerator->Update(0.05f);
  EXPECT_EQ(m_Player.m_Level.m_NumFalconLights, 0u);
  EXPECT_EQ(Stock(), 15u);
}

TEST_F(Falcons, ThePerchGivesAFalconFromTheStockAndTakesItBack) {
  // The press must come back unhandled when there is nothing to take, and the player hears the "No
  // Falcons" sound instead.
  EXPECT_FALSE(ClickPerch());
  EXPECT_TRUE(Playing("No Falcons.wav")) << "an empty stock";
  EXPECT_FALSE(MouseParty::IsFalconAttachedToMouse(-1));
  Stock() = 1;
  EXPECT_TRUE(ClickPerch());
  EXPECT_TRUE(Playing("Attach.wav"));
  EXPECT_TRUE(MouseParty::IsFalconAttachedToMouse(-1));
  ClickPerch();
  EXPECT_FALSE(MouseParty::IsFalconAttachedToMouse(-1)) << "a second click returns it";
  // Taking a falcon and returning it leaves the stock as it was; sending one is what costs a
  // falcon.
  EXPECT_EQ(Stock(), 1u);
}

TEST_F(Falcons, AnEmptyStockSendsNothingAndTheStartMovesWithTheTarget) {
  Stock() = 1;
  // The test owns this shape and it is placed on neither a belt nor the board, so the falcon is
  // the only other object that refers to it.
  std::unique_ptr<CPropTazelShape> far(
      CPropTazelShape::CreateFromPrimitive(OpenCell(0, kRhombuses, 3, 3, 0)));
  far->SetPosition(FPoint{500.0f, 100.0f});
  // Stock and statistics change at the moment of sending, not when the falcon reaches its target,
  // as the checks below show before any update has run.
  ASSERT_TRUE(m_pGenerator->SendFalconToBoardShape(0, far.get()));
  EXPECT_EQ(Stock(), 0u);
  EXPECT_EQ(m_Player.Count(&CPerShapeStats::m_HawkedFromBoard), 1u);
  CPropTazelFalcon* falcon = m_pGenerator->FindFalconTargeting(far.get());
  ASSERT_NE(falcon, nullptr);
  // The second argument leaves one falcon out of the search. The only falcon aimed at the shape is
  // left out here, so nothing is found.
  EXPECT_EQ(m_pGenerator->FindFalconTargeting(far.get(), falcon), nullptr);
  // A second mouse that still holds a falcon of the stock of one sends nothing.
  EXPECT_FALSE(m_pGenerator->SendFalconToBoardShape(0, far.get()));
  EXPECT_EQ(Stock(), 0u) << "no wrap to 4294967295";
  EXPECT_EQ(m_pGenerator->GetNumFlyingFalcons(), 1u);
  EXPECT_EQ(Hawked(), 1u);

  // An update of zero seconds starts the flight without moving the falcon along it, so the start
  // point can be checked exactly.
  m_pGenerator->Update(0.0f);
  // The start is the spawn point moved by 100 on each axis. The target at (500, 100) lies to the
  // right of and above the spawn point (-40, 300), and the flight starts from (60, 200).
  EXPECT_FLOAT_EQ(falcon->GetStartPoint().x, -40.0f + 100.0f);
  EXPECT_FLOAT_EQ(falcon->GetStartPoint().y, 300.0f - 100.0f);
  EXPECT_EQ(falcon->GetState(), CPropTazelFalcon::STATE_FLYING);
  // The shape is destroyed at the end of this test, before TearDown clears the falcon, so the
  // falcon must give up its pointer first.
  falcon->ReleaseTarget();
}

TEST_F(Falcons, APickedUpTargetMakesTheFalconLeaveWithoutARefund) {
  Stock() = 1;
  auto* shape = CPropTazelShape::CreateFromPrimitive(OpenCell(0, kRhombuses, 3, 3, 0));
  shape->SetPosition(FPoint{300.0f, 350.0f});
  ASSERT_TRUE(m_pGenerator->SendFalconToConveyorShape(nullptr, shape));
  EXPECT_EQ(m_Player.Count(&CPerShapeStats::m_HawkedFromConveyor), 1u);
  // One step with the target still free puts the falcon in flight, so the next step shows a change
  // of mind in mid-air.
  m_pGenerator->Update(0.05f);
  MouseParty::SetShapeOnMouse(shape, -1);
  // The falcon learns of the pick-up by looking at its target during an update, not by being told,
  // so one more step is needed before its state changes.
  m_pGenerator->Update(0.05f);
  CPropTazelFalcon* falcon = m_pGenerator->GetFlyingFalcon(0);
  ASSERT_NE(falcon, nullptr);
  EXPECT_EQ(falcon->GetState(), CPropTazelFalcon::STATE_LEAVING);
  EXPECT_EQ(falcon->GetTarget(), nullptr);
  EXPECT_EQ(Stock(), 0u);
  MouseParty::SetShapeOnMouse(nullptr, -1);
  // Deleting is possible now because neither the falcon nor the mouse refers to the shape any
  // more; the falcon's target was checked to be null above.
  delete shape;
  // It flies on past the exit and is gone; no falcon is in flight then.
  for (int i = 0; i < 400 && m_pGenerator->GetNumFlyingFalcons() > 0; ++i) m_pGenerator->Update(0.05f);
  EXPECT_EQ(m_pGenerator->GetNumFlyingFalcons(), 0u);
  CExpressionIsFalconInFlight inFlight;
  ScriptExecutionContext context;
  CExpressionValue value;
  inFlight.Evaluate(context, value);
  EXPECT_EQ(value.GetInt(), 0);
}

TEST_F(Falcons, AGrabbedPlacedShapeLeavesTheBoardWithTheEffectOfItsSizeAndGoesWithTheFalcon) {
  // One row of the table: the tiles of the shape, the one effect property that is set, and whether
  // grabbing the shape must show it. The pointer to member lets the same loop set any of the three
  // properties.
  struct Case {
    std::vector<std::pair<uint32_t, uint32_t>> tiles;
    int32_t CPropTazelFalcon::*effect;
    bool shown;
  };
  const std::vector<std::pair<uint32_t, uint32_t>> one{{3, 0}}, three{{3, 0}, {3, 1}, {3, 2}},
      six{{3, 0}, {3, 1}, {3, 2}, {4, 0}, {4, 1}, {4, 2}};
  // One tile counts as small, three as medium and six as large. The rows with false set an effect
  // for another size, which shows that the falcon does not fall back on it.
  const Case cases[] = {{one, &CPropTazelFalcon::m_SmallEffect, true},
                        {one, &CPropTazelFalcon::m_MediumEffect, false},
                        {three, &CPropTazelFalcon::m_MediumEffect, true},
                        {six, &CPropTazelFalcon::m_LargeEffect, true},
                        {six, &CPropTazelFalcon::m_MediumEffect, false}};
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(run++);
    // The cases share one fixture, so the board is set up afresh for each to drop the cells and
    // shapes of the case before.
    m_Board.SetUpGlyphs(1);
    m_Board.GetGlyphStatus(0)->m_Status = GLYPH_EDIT_PLAY;
    CPropTazelFalcon& falcon = *m_pGenerator->m_pFalconTemplate;
    // Setting the effects on the template reaches the falcon that is sent afterwards. All three
    // are cleared first so that no effect from the previous case remains.
    falcon.m_SmallEffect = falcon.m_MediumEffect = falcon.m_LargeEffect = 0;
    falcon.*c.effect = m_Lights;
    // Effects of earlier cases may still be on the layer and the change count keeps growing, so
    // both are compared with their values from before this case.
    const uint32_t effects = m_pEffects->GetPropCount();
    const uint32_t changes = m_Manager.m_LevelProp.GetBoardChangeCount();
    Stock() = 1;
    CPropTazelShape* shape = Placed(c.tiles);
    ASSERT_TRUE(m_pGenerator->SendFalconToBoardShape(0, shape));
    CPropTazelFalcon* flying = m_pGenerator->GetFlyingFalcon(0);
    // At most 1200 steps of 1/60 second, or 20 seconds of flight. The loop stops at the grab, so
    // the checks below see the board at that moment and before the falcon has left.
    for (int i = 0; i < 1200 && !flying->IsCarrying(); ++i) m_pGenerator->Update(1.0f / 60.0f);
    ASSERT_TRUE(flying->IsCarrying());
    EXPECT_EQ(flying->GetState(), CPropTazelFalcon::STATE_LEAVING);
    EXPECT_EQ(m_Manager.m_LevelProp.GetBoardChangeCount(), changes + 1) << "the level took it off its board";
    EXPECT_EQ(m_Board.GetNumPlacedShapes(0), 0u);
    EXPECT_EQ(m_Board.GetNumOpenPrimitives(0), c.tiles.size()) << "its cells are open again";
    EXPECT_EQ(m_pEffects->GetPropCount(), effects + (c.shown ? 1u : 0u));
    // The falcon must be gone before the next case begins, because that case takes flying falcon 0
    // to be its own.
    for (int i = 0; i < 1200 && m_pGenerator->GetNumFlyingFalcons() > 0; ++i)
      m_pGenerator->Update(1.0f / 60.0f);
    EXPECT_EQ(m_pGenerator->GetNumFlyingFalcons(), 0u) << "the shape went with it";
  }
}

TEST_F(Falcons, TwoBeltClicksOnOneShapeSendOneFalconAndAHeldFalconOfAnEmptyStockNone) {
  auto* belt = new CPropTazelShapeConveyor;
  const FPoint path[] = {{0.0f, 0.0f}, {0.0f, 500.0f}};
  belt->GetPolygonRef().AppendPoints(path, 2);
  m_pLayer->AddProp(belt);
  // The position is set after the belt has taken the shape, so it is the one that counts for the
  // click at (50, y). The primitives are built last, once the shape has its place.
  auto onBelt = [&](float y) {
    CPropTazelShape* shape = CPropTazelShape::CreateFromPrimitive(OpenCell(0, kRhombuses, 3, 3, 0));
    EXPECT_TRUE(belt->AddItem(shape));
    shape->SetAngleAndPosition(0.0f, FPoint{50.0f, y});
    shape->BuildPrimitives();
    return shape;
  };
  CPropTazelShape* first = onBelt(200.0f);
  CPropTazelShape* second = onBelt(400.0f);
  auto click = [&](float y) {
    CMouseDownMessage down(1, CMessagePoint{50, int32_t(y)}, 0);
    belt->HandleMessage(&down);
    return down.m_Handled != 0;
  };
  Stock() = 1;
  // The falcon is put on the mouse directly, without a click on the perch.
  MouseParty::SetFalconAttachedToMouse(true, -1);
  EXPECT_TRUE(click(200.0f));
  EXPECT_FALSE(MouseParty::IsFalconAttachedToMouse(-1));
  EXPECT_EQ(m_pGenerator->GetNumFlyingFalcons(), 1u);
  EXPECT_NE(m_pGenerator->FindFalconTargeting(first), nullptr);
  EXPECT_EQ(m_Player.Count(&CPerShapeStats::m_HawkedFromConveyor), 1u);
  // The first send has used up the stock, yet the mouse is given a falcon again by hand. This is
  // the state that two mice sharing a stock of one can reach.
  MouseParty::SetFalconAttachedToMouse(true, -1);
  EXPECT_FALSE(click(200.0f)) << "a falcon already flies at it";
  EXPECT_EQ(m_pGenerator->GetNumFlyingFalcons(), 1u);
  // A falcon still on a mouse when the stock is empty goes back and sends nothing.
  EXPECT_TRUE(click(400.0f));
  EXPECT_EQ(Stock(), 0u);
  EXPECT_EQ(m_pGenerator->GetNumFlyingFalcons(), 1u);
  EXPECT_EQ(m_pGenerator->FindFalconTargeting(second), nullptr);
  EXPECT_FALSE(MouseParty::IsFalconAttachedToMouse(-1));
  EXPECT_EQ(Hawked(), 1u);
  // The falcon still aims at the first shape, so it lets go before the belt's shapes are cleared
  // away.
  m_pGenerator->GetFlyingFalcon(0)->ReleaseTarget();
  m_Board.ClearConveyor();
}

TEST_F(Falcons, AnEggAtTheLeftWallBouncesBackAndTheFloorBouncesOnce) {
  CPropTazelFalconEgg egg;
  egg.m_BounceSound = GetAudioList().FindAudio("Bounce.wav");
  egg.SetPosition(FPoint{12.0f, 100.0f});
  // The first value is the fall speed and the second the horizontal speed. From x = 12, a step of
  // 0.05 seconds at -80 would reach 12 - 4 = 8, past the wall, so the egg is held at 10.
  egg.SetFlight(0.0f, -80.0f, 0.0f);
  egg.Update(0.05f);
  FPoint at;
  egg.GetPosition(at);
  EXPECT_FLOAT_EQ(at.x, 10.0f);
  EXPECT_EQ(egg.GetState(), CPropTazelFalconEgg::STATE_WALL_BOUNCE);
  // The bounce takes a second update: the first one only enters the state, and this one plays the
  // sound and gives a new speed to the right. That speed is checked as a range from 50 to 100, not
  // as a fixed number.
  egg.Update(0.05f);
  EXPECT_TRUE(Playing("Bounce.wav"));
  EXPECT_GE(egg.GetHorizontalSpeed(), 50.0f);
  EXPECT_LE(egg.GetHorizontalSpeed(), 100.0f);

  CPropTazelFalconEgg floor;
  floor.SetPosition(FPoint{50.0f, 490.0f});
  // Falling at 400 for 0.05 seconds adds 20, so the egg would go from 490 to 510 and meets the
  // floor in one step.
  floor.SetFlight(400.0f, 0.0f, 0.0f);
  floor.Update(0.05f);
  EXPECT_EQ(floor.GetState(), CPropTazelFalconEgg::STATE_FLOOR_BOUNCE);
  floor.Update(0.05f);
  EXPECT_TRUE(floor.HasFloorBounced());
  EXPECT_FLOAT_EQ(floor.GetFallSpeed(), 0.0f) << "towards the perch";
  // The same place and speed as before. Only the remembered bounce differs, and it makes the egg
  // keep flying instead of entering the bounce state again.
  floor.SetPosition(FPoint{50.0f, 490.0f});
  floor.SetFlight(400.0f, 0.0f, 0.0f);
  floor.Update(0.05f);
  EXPECT_EQ(floor.GetState(), CPropTazelFalconEgg::STATE_FLYING) << "no second bounce";
}

TEST_F(Falcons, AwardsPayIntoTheStockOrAsEggsThatEachBecomeAFalcon) {
  // With neither a number nor an egg set, the statement adds one falcon straight to the stock.
  CStatementAwardFalcons plain;
  CStatement::ExecuteForProp(&plain, nullptr, 0.0f);
  EXPECT_EQ(Stock(), 1u) << "one without a number";

  // A fixed seed makes the random part of the eggs' flight the same in every run.
  GetGlobalRandom().Seed(5);
  CStatementAwardFalcons eggs;
  auto* three = new CExpressionNumber;
  three->m_fValue = 3.0f;
  eggs.m_pNumberOfFalcons = three;
  eggs.m_pEgg = new CPropTazelFalconEgg;
  eggs.m_pEgg->m_AwardSound = GetAudioList().FindAudio("Award.wav");
  CProp source;
  source.SetPosition(FPoint{50.0f, 200.0f});
  CStatement::ExecuteForProp(&eggs, &source, 0.0f);
  ASSERT_EQ(m_pHud->GetPropCount(), 3u);
  // Ten seconds of frames, with the eggs updated directly and not through their layer. Finished
  // eggs therefore stay in the layer, where they can still be counted, and are skipped so that
  // none is updated after it has paid.
  for (int frame = 0; frame < 600; ++frame)
    for (uint32_t i = 0; i < m_pHud->GetPropCount(); ++i)
      if (!m_pHud->GetProp(i)->IsMarkedForDeletion()) m_pHud->GetProp(i)->Update(1.0f / 60.0f);
  // One falcon from the plain award and one for each of the three eggs.
  EXPECT_EQ(Stock(), 4u);
  EXPECT_TRUE(Playing("Award.wav"));
  for (uint32_t i = 0; i < 3; ++i) EXPECT_TRUE(m_pHud->GetProp(i)->IsMarkedForDeletion());

  three->m_fValue = 0.0f;
  CStatement::ExecuteForProp(&eggs, &source, 0.0f);
  EXPECT_EQ(m_pHud->GetPropCount(), 3u) << "no egg for 0";
  // Without an egg the statement pays directly into the stock. The number is still 0, so this
  // checks that the direct way also takes 0 as none and not as the default of one.
  delete eggs.m_pEgg;
  eggs.m_pEgg = nullptr;
  CStatement::ExecuteForProp(&eggs, &source, 0.0f);
  EXPECT_EQ(Stock(), 4u) << "none for 0";
}

TEST_F(Falcons, OldNamesLoadAndTheFreshStartClearsThePendingLight) {
  // Data saved under these names must still load, so the class list has to create an object for
  // each of them.
  for (const char* name : {"CPropTazelBeetleGenerator", "CPropTazelBeetleHouse", "CPropTazelBeetle",
                           "CStatementResetBeetleGenerator"}) {
    std::unique_ptr<CObject> made(GetClassList()->CreateObjectByName(name, 0, -1, false));
    EXPECT_NE(made, nullptr) << name;
  }
  m_pGenerator->GetPerch()->SetPendingLight(true);
  GetGameManager().ResetLevelObjects();
  EXPECT_FALSE(m_pGenerator->GetPerch()->HasPendingLight());
  // The light is set pending again because the reset above has cleared it; otherwise the statement
  // would seem to work without doing anything.
  m_pGenerator->GetPerch()->SetPendingLight(true);
  CStatementResetFalconGenerator reset;
  CStatement::ExecuteForProp(&reset, nullptr, 0.0f);
  EXPECT_FALSE(m_pGenerator->GetPerch()->HasPendingLight());
  // A pause statement with its properties untouched means pausing, not resuming.
  CStatementSetFalconGeneratorPause pause;
  CStatement::ExecuteForProp(&pause, nullptr, 0.0f);
  EXPECT_TRUE(m_pGenerator->IsPaused());
}

}  // namespace
