// The application object's start-up and its per-frame services over the real content set:
// the credits cache, "BuildAllData", screen shots, typed commands and cheats, the input
// watchdog, toolkit windows over the layouts, the loading bar and the stored content.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "GameFixture.h"
#include "core/Application.h"
#include "core/Profiling.h"
#include "frame/DirtyRectFrame.h"
#include "frame/SequenceList.h"
#include "game/BoardPrimitive.h"
#include "game/GameRoot.h"
#include "game/GameServices.h"
#include "game/Shape.h"
#include "game/ShapePlaySet.h"
#include "game/ShapeStyleSheet.h"
#include "game/TazelData.h"
#include "game/elements/TazelRank.h"
#include "object/ResourceList.h"
#include "object/StartupLists.h"
#include "platform/GameBase.h"
#include "platform/ScreenFrame.h"
#include "platform/SystemQueries.h"
#include "platform/sound/AudioObjects.h"
#include "player/PlayerProfileSet.h"
#include "playfield/ParticleSystem.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/QualityLevel.h"
#include "script/Prop.h"
#include "script/PropServices.h"
#include "ui/JWindow.h"
#include "vector/Font.h"
#include "vector/FontList.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps line ends as they are stored, so sizes and texts compare byte for byte. A file
// that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A file that keeps object references names each object by its identity in the run that
// wrote it: those numbers differ from run to run, the rest of the text may not.
std::string WithoutIdentities(std::string text) {
  // A file without the reference list comes back untouched, so its hex numbers are still compared.
  if (text.find("Referenced Object List Location=") == std::string::npos) return text;
  const auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
  // Only "0x" with eight hex digits after it is masked: "0x0012F3A8" becomes "0x########", while a
  // short "0x20" at a line's end stays. The mask is as long as the digits, so positions in the
  // text hold and the search goes on past the "0x".
  for (size_t at = text.find("0x"); at != std::string::npos; at = text.find("0x", at + 2))
    if (at + 10 <= text.size() && std::all_of(text.begin() + at + 2, text.begin() + at + 10, hex))
      text.replace(at + 2, 8, "########");
  return text;
}

// Reads four bytes, lowest first, by starting at the highest: 2C 01 00 00 gives 0x12C, which is
// 300. The cast stops bytes over 0x7F from being sign-extended. There is no bounds check: the
// caller makes sure that at + 3 lies inside the string.
uint32_t Word(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

// Hands the characters straight to the key sequence watchers, past the message queue and the
// game's OnCharacterTyped.
void Type(const char* text) {
  for (const char* c = text; *c; ++c) GetKeySequenceWatchers().OnCharacter(static_cast<uint8_t>(*c));
}

// Logs the mouse messages the stack hands it.
class CMouseLogProp : public CProp {
  DECLARE_CLASS_INFO(CMouseLogProp, CProp)
 public:
  CMouseLogProp() { ConstructOwnProperties(); }
  ~CMouseLogProp() override { DestructOwnProperties(); }
  void HandleMessage(CMessage* message) override {
    if (message->GetType() == MouseDownMessageType()) m_Log.push_back("down");
    if (message->GetType() == MouseUpMessageType()) m_Log.push_back("up");
  }
  void Update(float) override {
    ++m_Updates;
    // Only marks the prop; the layer still holds it when this update ends and drops it in the next
    // one.
    if (m_bDieOnUpdate) MarkForDeletion();
  }
  void UpdateParticles(float) override { ++m_Particles; }
  std::vector<std::string> m_Log;
  int m_Updates = 0, m_Particles = 0;
  bool m_bDieOnUpdate = false;
};

IMPLEMENT_CLASS(CMouseLogProp, 1.0f, nullptr);

// The returned pointer is for looking only: the prop sits in the layer, and a test must not read
// it after the prop has been removed or the game deleted.
CMouseLogProp* PushLoggingLayout() {
  auto* layout = new CPlayfieldLayout;
  auto* layer = new CPlayfieldLayer;
  layer->SetName("Background");  // nothing below it gets the input
  auto* prop = new CMouseLogProp;
  layer->AppendProp(prop);
  layout->AddLayer(layer);
  GetPlayfieldStack().Push(layout);
  return prop;
}

// The cheats act on a player data of the test's own: one player with one locked record.
class CheatPlayers {
 public:
  CheatPlayers() {
    // The member set becomes the global instance for this object's lifetime, and the destructor
    // takes it out again so that no pointer to a dead member remains. Declare it before the game
    // and delete the game first.
    CPlayerProfileSet::SetInstanceForTest(&m_Set);
    m_Set.AddPlayer(DString("Ada"));
    // Unlocked() follows the result of FindLevelStats without a null check, so this record has to
    // exist. It starts locked, so a later "unlocked" can only come from the cheat.
    m_Set.GetCurrentProfile()->CreateLevelStats(9, 9)->Lock();
  }
  ~CheatPlayers() { CPlayerProfileSet::SetInstanceForTest(nullptr); }
  bool SavesDisabled() const { return m_Set.IsSaveDisabledDueToCheat(); }
  bool Unlocked() const { return !m_Set.GetCurrentProfile()->FindLevelStats(9, 9)->IsLocked(); }
  int32_t Rank() const { return m_Set.GetCurrentProfile()->GetIntegerVariable("rank"); }

 private:
  CPlayerProfileSet m_Set;
};

using GameStartupTest = GameFixture;

}  // namespace

TEST_F(GameStartupTest, TheCreditsCacheIsOneCompressedBlockOfTheCreditsText) {
  fs::create_directories(m_Folder.File("Data/Cache"));
  // An old cache is in the way on purpose: the start must replace it, and these five bytes would
  // fail the size check below.
  m_Folder.Write("Data/Cache/Credits.bin", "stale");
  CGameBase* game = CreateGameApplication();
  const std::string text = ReadFile(m_Folder.File("Data/-Credits.txt"));
  const std::string cache = ReadFile(m_Folder.File("Data/Cache/Credits.bin"));
  // The layout is one byte of value 1, the packed size at 1, the text size at 5 and the zlib data
  // from 9 on. A cache of 1009 bytes must therefore give 1000 as its packed size. The check also
  // keeps both Word calls inside the string.
  ASSERT_GT(cache.size(), 9u);
  EXPECT_EQ(cache[0], 1);
  const uint32_t packed = Word(cache, 1), size = Word(cache, 5);
  EXPECT_EQ(packed, cache.size() - 9);
  ASSERT_EQ(size, text.size());
  std::string inflated(size, '\0');
  // zlib reads this as the room in the output and overwrites it with the number of bytes written.
  uLongf length = size;
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(inflated.data()), &length,
                       reinterpret_cast<const Bytef*>(cache.data() + 9), packed),
            Z_OK);
  EXPECT_EQ(inflated, text);
  delete game;
}

TEST_F(GameStartupTest, WithoutTheCreditsTextTheStartEndsWithItsReport) {
  fs::remove(m_Folder.File("Data/-Credits.txt"));
  // The start ends the whole process, so it runs in a child of the test program, where the exit
  // status and the error text can be checked.
  EXPECT_EXIT(CreateGameApplication(), ::testing::ExitedWithCode(255), "Couldn't load uncompressed file");
}

TEST_F(GameStartupTest, BuildAllDataLoadsEveryListAndEndsWithZeroBeforeTheFirstScreen) {
  // CreateGameApplication must not return here: it ends the child with 0 itself. Status 3 would
  // mean that it came back.
  EXPECT_EXIT(
      {
        SetCommandLineText("Trovel BuildAllData");
        CreateGameApplication();
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(0), "");
  // Inside a path the desktop passes it is no switch: the game starts as always.
  SetCommandLineText("Trovel \"/home/someone/BuildAllData/Mine.VarnelOrv\"");
  CGameBase* game = CreateGameApplication();
  EXPECT_EQ(TopName(), "MenuMain");
  // An ordinary start leaves this object unloaded until someone asks for it, which shows that the
  // full build did not run.
  EXPECT_FALSE(CResourceList<CObject>::GetObjectList().IsItemLoaded(
      CResourceList<CObject>::GetObjectList().Find("Help Text Display")));
  delete game;
  // The command line belongs to the whole process, so it is cleared for the tests that follow.
  SetCommandLineText("");
}

// The close is queued before there is a game to close. The start must still finish on the main
// menu with the close held back, and the first pass of the main loop then ends the program with 0.
// Status 4 means the start did not end in that state, 3 that the pass returned without closing.
TEST_F(GameStartupTest, ACloseDuringTheStartUpIsActedOnAfterIt) {
  EXPECT_EXIT(
      {
        port::PostWindowMessage(MainWindowHandle(), port::WM_CLOSE, 0, 0);
        CGameBase* game = CreateGameApplication();
        if (GetGameBase() != game || !IsCloseDeferred() || TopName() != "MenuMain") std::_Exit(4);
        RunMainLoopPass();
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(GameStartupTest, ScreenShotsTakeTheFirstFreeNumber) {
  CGameBase* game = CreateGameApplication();
  Frames(game, 3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(game->OnCharacterTyped(25));
  for (const char* name : {"Screen Shot 00.TGA", "Screen Shot 01.TGA", "Screen Shot 02.TGA"})
    EXPECT_TRUE(m_Folder.Exists(name)) << name;
  // With 00 gone and 01 and 02 present, the next shot must fill the gap and not go on to 03.
  fs::remove(m_Folder.File("Screen Shot 00.TGA"));
  game->OnCharacterTyped(25);
  EXPECT_TRUE(m_Folder.Exists("Screen Shot 00.TGA"));
  EXPECT_FALSE(m_Folder.Exists("Screen Shot 03.TGA"));
  // A 32-bit TGA of the whole target.
  const std::string tga = ReadFile(m_Folder.File("Screen Shot 01.TGA"));
  // A TGA header is 18 bytes long. Bytes 12 and 13 hold the width, low byte first: 0x20 and 0x03
  // make 32 + 768 = 800. Byte 16 holds the bits per pixel.
  ASSERT_GT(tga.size(), 18u);
  EXPECT_EQ(static_cast<uint8_t>(tga[12]) | static_cast<uint8_t>(tga[13]) << 8, 800);
  EXPECT_EQ(static_cast<uint8_t>(tga[16]), 32);

  // The JPEG shots count on their own: 00 is free for them although a TGA with that number exists.
  EXPECT_TRUE(game->OnCharacterTyped(26));
  const std::string jpeg = ReadFile(m_Folder.File("Screen Shot 00.jpg"));
  ASSERT_GT(jpeg.size(), 2u);
  // FF D8 are the two bytes that open a JPEG file.
  EXPECT_EQ(static_cast<uint8_t>(jpeg[0]), 0xFF);
  EXPECT_EQ(static_cast<uint8_t>(jpeg[1]), 0xD8);

  // Editing glyphs with Control held they are Ctrl+Z and Ctrl+Y, the glyph editor's.
  const uint32_t mode = GetGameManagerMode();
  // The mode is global, so the old one is kept above and put back after the last shot of this
  // part.
  NoteGameManagerMode(3);
  GetKeyboard()->KeyDown(29);
  game->OnCharacterTyped(26);
  game->OnCharacterTyped(25);
  GetKeyboard()->KeyUp(29);
  EXPECT_FALSE(m_Folder.Exists("Screen Shot 01.jpg"));
  EXPECT_FALSE(m_Folder.Exists("Screen Shot 03.TGA"));
  game->OnCharacterTyped(26);
  EXPECT_TRUE(m_Folder.Exists("Screen Shot 01.jpg")) << "without Control it is still F11";
  NoteGameManagerMode(mode);

  // Ctrl+B: at the next draw.
  game->OnCharacterTyped(2);
  // The key only raises a request. The frame below takes the shot and clears the request, and with
  // 00 to 02 in use it becomes 03.
  EXPECT_TRUE(IsScreenShotRequested());
  Frames(game, 1);
  EXPECT_FALSE(IsScreenShotRequested());
  EXPECT_TRUE(m_Folder.Exists("Screen Shot 03.TGA"));
  delete game;
}

TEST_F(GameStartupTest, ShowFpsIsStoredAndEveryStartShowsTheRateOff) {
  m_Folder.Write("Trovel.CFG", "[Options]\r\nFull Screen=0\r\nDisplay FPS=1\r\n");
  CGameBase* game = CreateGameApplication();
  // The file asks for the rate, but the start turns it off and writes the 0 back. Typing the word
  // later stores the 1 at once, while the game is still running.
  EXPECT_FALSE(game->GetDisplayFPS());
  EXPECT_NE(m_Folder.Read("Trovel.CFG").find("Display FPS=0"), std::string::npos);
  Type("showfps");  // case does not matter
  EXPECT_TRUE(game->GetDisplayFPS());
  EXPECT_NE(m_Folder.Read("Trovel.CFG").find("Display FPS=1"), std::string::npos);
  delete game;
}

TEST_F(GameStartupTest, CheatsNeedTheMarkerFileAndStopSaves) {
  CheatPlayers players;
  // Whether the marker file exists is looked up once and remembered for the process, so an answer
  // left by an earlier game has to be forgotten before this one starts.
  ResetLevelEditorEnabledForTest();
  {
    CGameBase* game = CreateGameApplication();
    // The same words unlock the record in the next test, where the marker file is present.
    Type("cheatUnlockAll");
    EXPECT_FALSE(players.Unlocked());
    EXPECT_FALSE(players.SavesDisabled());
    delete game;
  }
}

TEST_F(GameStartupTest, WithTheMarkerFileCheatsRunAndSavesStop) {
  m_Folder.Write("Enable Unsupported Level Editor.txt", "");
  CheatPlayers players;
  ResetLevelEditorEnabledForTest();
  CGameBase* game = CreateGameApplication();
  Type("cheatUnlockAll");
  EXPECT_TRUE(players.Unlocked());
  EXPECT_TRUE(players.SavesDisabled());
  // Rank 1 needs a second rank to step up to from 0.
  ASSERT_GE(GetRankStyleSheetList().GetCount(), 2);  // the shipped ranks
  Type("cheatRankUp");
  EXPECT_EQ(players.Rank(), 1);
  Type("cheatRankDown");
  EXPECT_EQ(players.Rank(), 0);
  // A shape shows its origin while the switch is on: a yellow cross over its position.
  auto crossShown = [] {
    // The shape is drawn into a small frame of its own. The former target is put back before that
    // frame goes out of scope, or drawing would go on into a dead object.
    CDirtyRectFrame* before = GetCurrentDirtyRectFrame();
    CDirtyRectFrame frame;
    frame.Create(64, 64, 32);
    SetCurrentDirtyRectFrame(&frame);
    CPropTazelShapeStyleSheet sheet;
    CPropTazelShape shape;
    shape.SetStyleSheetOverride(&sheet);
    shape.SetAngleAndPosition(0.0f, FPoint{32.0f, 32.0f});
    shape.DrawInList();
    SetCurrentDirtyRectFrame(before);
    bool yellow = false;
    for (int32_t y = 31; y <= 33; ++y) {
      CColor pixel;
      // Column 38 is six pixels right of the shape's position, so it meets the horizontal arm of
      // the cross. Three rows are tried because the arm may fall a pixel above or below 32.
      frame.GetPixel(38, y, pixel);
      yellow = yellow || (pixel.GetRed() > 100 && pixel.GetRed() == pixel.GetGreen() && pixel.GetBlue() == 0);
    }
    return yellow;
  };
  // Checked with the switch off first, so that the yellow found later can only come from the
  // switch.
  EXPECT_FALSE(crossShown());
  Type("showcenter");
  EXPECT_TRUE(GetTazelGame()->ShowsCentres());
  EXPECT_TRUE(crossShown());
  // Compared with the state found here, not with a fixed one: the first "dfont" must flip it and
  // the second bring it back.
  const bool boxes = AreGlyphBoxesShown();
  Type("dfont");  // the font system's glyph boxes
  EXPECT_NE(AreGlyphBoxesShown(), boxes);
  Type("dfont");
  EXPECT_EQ(AreGlyphBoxesShown(), boxes);
  delete game;
  // Forgets the remembered marker, or later tests in this process would run with cheats allowed.
  ResetLevelEditorEnabledForTest();
}

TEST_F(GameStartupTest, InputComesBackJustOverThreeSecondsAfterAScriptLocksIt) {
  CGameBase* game = CreateGameApplication();
  SetAllInputEnabled(false);
  // At sixty frames a second 175 frames are about 2.92 seconds and the ten more below make 3.08,
  // so the two checks stand on either side of the three-second limit.
  Frames(game, 175);
  EXPECT_FALSE(IsAllInputEnabled());
  Frames(game, 10);
  EXPECT_TRUE(IsAllInputEnabled());
  delete game;
}

TEST_F(GameStartupTest, APressOverAToolkitWindowMissesTheLayoutsItsReleaseReachesThem) {
  CGameBase* game = CreateGameApplication();
  CMouseLogProp* prop = PushLoggingLayout();
  CJWindow* root = game->GetRootWindow();
  ASSERT_NE(root, nullptr);
  auto* window = new CJWindow(nullptr);
  // The window covers 100 to 300 both ways: the click at 150, 150 falls on it, the one at 500, 500
  // misses it.
  window->SetRectXYWH(100, 100, 200, 200);
  root->AddToTopLevel(window, 0);
  Click(game, 150, 150);
  EXPECT_EQ(prop->m_Log, (std::vector<std::string>{"up"}));
  prop->m_Log.clear();
  Click(game, 500, 500);
  EXPECT_EQ(prop->m_Log, (std::vector<std::string>{"down", "up"}));
  delete game;
}

TEST_F(GameStartupTest, WithTheEditorOpenLayoutsStandParticlesRunAndTheScreenIsNotFaded) {
  CGameBase* game = CreateGameApplication();
  CMouseLogProp* prop = PushLoggingLayout();
  SetLevelEditorWindowOpen(true);
  // A fade is asked for, yet after five frames the level must still read 1.0, the value of an
  // unfaded screen.
  GetScreenFrame()->FadeOut(1.0f, 0.0f, false);
  Frames(game, 5);
  EXPECT_EQ(prop->m_Updates, 0);
  EXPECT_EQ(prop->m_Particles, 5);
  EXPECT_EQ(GetScreenFrame()->GetFadeLevel(), 1.0f);
  SetLevelEditorWindowOpen(false);
  Frames(game, 1);
  // One frame after closing gives one update: the five frames that were held back are not made up
  // for.
  EXPECT_EQ(prop->m_Updates, 1);
  delete game;
}

TEST_F(GameStartupTest, TheLoadingBarFillsTwoPixelsAPercentInsideItsOutline) {
  CGameBase* game = CreateGameApplication();
  CScreenFrame* screen = GetScreenFrame();
  // Black ground, so that the unfilled part of the bar reads as red 0 below.
  screen->FillAll(CColor::CColorRGBA(0, 0, 0, 255));
  // The loaded sequences and images, and the game's own share (the level sets).
  const int32_t total = CGameRoot::GetLoadingTotal();
  int32_t loaded = 0;
  for (CResourceListBase* list :
       {static_cast<CResourceListBase*>(&GetSequenceList()), GetStartupList(kStartupListFrames)})
    for (int32_t i = 0; i < list->GetCount(); ++i) loaded += list->IsItemLoaded(i) ? 1 : 0;
  // The content's level sets, each a whole share of a hundred.
  loaded += static_cast<CGameRoot*>(game)->GetLoadedItemCount();
  EXPECT_EQ(total, 120 + GetSequenceList().GetCount() + GetStartupList(kStartupListFrames)->GetCount());
  // Rounded down, as the bar does it: 300 of 420 is 71.4, so 71 percent and a fill 142 pixels
  // wide, from x 300 to 441.
  const int32_t percent = static_cast<int32_t>(static_cast<float>(loaded) / total * 100.0f);
  // At 0 percent the last filled pixel worked out below would be 299, which is the outline.
  ASSERT_GT(percent, 0);
  bool drawn = false;
  // A call need not draw at once, so it is repeated every 60 milliseconds, for 2.4 seconds at
  // most, until the outline's corner shows up just left of the fill.
  for (int i = 0; i < 40 && !drawn; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    CGameRoot::RunLoadingDisplay();
    CColor corner;
    screen->GetPixel(299, 564, corner);
    drawn = corner.GetRed() == 246;
  }
  ASSERT_TRUE(drawn);
  CColor colour;
  // The full bar is 200 pixels wide from x 300, so this point lies on the outline's right side.
  screen->GetPixel(501, 576, colour);
  EXPECT_EQ(colour.GetGreen(), 173);
  screen->GetPixel(300, 570, colour);
  EXPECT_EQ(colour.GetRed(), 140);
  // For 71 percent this is x 441, the last filled pixel, and the unfilled check below looks at
  // 443.
  screen->GetPixel(300 + 2 * percent - 1, 574, colour);
  EXPECT_EQ(colour.GetRed(), 140);
  screen->GetPixel(300 + 2 * percent + 1, 570, colour);
  EXPECT_EQ(colour.GetRed(), 0);
  delete game;
}

TEST(LoadedItemCount, CountsEachLoadedLevelSetAsAWholeShareOfAHundred) {
  struct Case {
    // Each set is worth 100 / count in whole numbers, times the sets loaded: six sets are worth 16
    // each, so two give 32 and all six 96, not 100. No sets at all must give 0 and not divide by
    // zero.
    int32_t count, loaded, expected;
  } cases[] = {{0, 0, 0}, {3, 3, 99}, {6, 6, 96}, {6, 2, 32}, {1, 1, 100}};
  for (const Case& c : cases)
    EXPECT_EQ(LoadedItemCountForLevelSets(c.count, c.loaded), c.expected) << c.count << " " << c.loaded;
}

TEST_F(GameStartupTest, EveryStoredObjectLoadsThroughItsListAndWritesBackTheSameText) {
  CGameBase* game = CreateGameApplication();
  CResourceListBase* lists[] = {&GetPlayfieldLayoutList(),
                                &GetFontList(),
                                &CResourceList<CObject>::GetObjectList(),
                                &GetAudioList(),
                                &GetParticleSystemList(),
                                &GetQualityLevelList(),
                                &GetPrimitiveStyleSheetList(),
                                &GetShapeStyleSheetList(),
                                &GetShapePlaySetList()};
  int checked = 0;
  for (CResourceListBase* list : lists) {
    for (int32_t i = 0; i < list->GetCount(); ++i) {
      // Asking for the object is what loads it, so the file is compared only after any writing
      // back has happened.
      CObject* object = list->GetObject(i);
      ASSERT_NE(object, nullptr) << list->GetItemNameText(i);
      // Loading writes the object back when its text differs: the file stays as it came.
      DString path;
      list->GetItemFilePath(path, i);
      const std::string relative = std::string("/") + path.GetText();
      // The test folder's copy is held against the shipped file. Both sides are masked, since
      // either may carry the identities of the run that wrote it.
      EXPECT_EQ(WithoutIdentities(ReadFile(m_Folder.File("Data" + relative))),
                WithoutIdentities(ReadFile(TROVEL_DATA_DIR + relative)))
          << relative;
      ++checked;
    }
  }
  // Guards against empty lists, with which the loops above would pass without comparing anything.
  EXPECT_GE(checked, 20);
  // The tuning data is there, with its fills by depth.
  EXPECT_EQ(GetPrimitiveOpenFilledColor(1).GetAlpha(), 140);
  EXPECT_EQ(GetPrimitiveOpenFilledColor(0).GetGreen(), 0);
  EXPECT_EQ(GetPrimitiveOpenFilledColor(4).GetRed(), 255);
  EXPECT_EQ(GetWormKilledPoints(), 500u);
  delete game;
}

TEST_F(GameStartupTest, TheProfilerKeysMoveOnlyOverZonesWithTime) {
  CGameBase* game = CreateGameApplication();
  // The request takes effect at a frame's begin and end, so an empty frame follows it. The times
  // are then reset so that this frame leaves none behind.
  RequestProfiling(true);
  BeginProfileFrame();
  EndProfileFrame();
  ASSERT_TRUE(CProfileZone::IsProfilingOn());
  ResetProfileZones();
  // No zone has any time yet: nothing to select, in either direction.
  EXPECT_TRUE(game->OnCharacterTyped(15));
  EXPECT_TRUE(game->OnCharacterTyped(7));
  EXPECT_EQ(GetSelectedProfileZone(), nullptr);
  // Real frames run inside the profile frames to give some zones time, which is what makes them
  // selectable.
  for (int i = 0; i < 3; ++i) {
    BeginProfileFrame();
    Frames(game, 1);
    EndProfileFrame();
  }
  game->OnCharacterTyped(15);
  CProfileZone* first = GetSelectedProfileZone();
  ASSERT_NE(first, nullptr);
  EXPECT_GT(first->GetInclusiveTimeSum(), 0);
  // 7 and 15 move the selection in opposite directions, so the pair must end on the zone it began
  // with. Below, 14 opens the selected zone and 5 closes it.
  game->OnCharacterTyped(7);
  game->OnCharacterTyped(15);
  EXPECT_EQ(GetSelectedProfileZone(), first);
  game->OnCharacterTyped(14);
  EXPECT_TRUE(IsProfileZoneExpanded(first));
  game->OnCharacterTyped(5);
  EXPECT_FALSE(IsProfileZoneExpanded(first));
  // Profiling is global: it is switched off again, with an empty frame to carry the request out,
  // so that later tests run without it.
  RequestProfiling(false);
  BeginProfileFrame();
  EndProfileFrame();
  delete game;
}

TEST_F(GameStartupTest, DeadPropsGoAtTheStartOfTheNextUpdateBeforeTheLayoutsUpdate) {
  CGameBase* game = CreateGameApplication();
  CMouseLogProp* prop = PushLoggingLayout();
  CPlayfieldLayer* layer = GetPlayfieldStack().GetTopLayout()->GetLayer(0);
  prop->m_bDieOnUpdate = true;
  // Update is called directly to have exactly one step between the checks: the first marks the
  // prop, the second takes it out. After that the prop pointer is not read again.
  game->Update(1.0f / 60.0f);
  ASSERT_EQ(layer->GetPropCount(), 1u);  // marked during the update, still there after it
  EXPECT_EQ(prop->m_Updates, 1);
  game->Update(1.0f / 60.0f);
  EXPECT_EQ(layer->GetPropCount(), 0u);
  delete game;
}

TEST_F(GameStartupTest, TheDrawingTargetsAreTheRootsWhileItLives) {
  // A root left over from another test would make the target noted on the next line the wrong one
  // to compare with at the end.
  ASSERT_EQ(GetGameRoot(), nullptr);
  CDirtyRectFrame* engineOwn = GetCurrentDirtyRectFrame();
  CGameBase* game = CreateGameApplication();
  CGameRoot* root = GetGameRoot();
  ASSERT_NE(root, nullptr);
  CDirtyRectFrame* fallback = GetCurrentDirtyRectFrame();
  EXPECT_EQ(fallback, root->GetDrawingTargets()->m_pFallback);
  EXPECT_NE(fallback, engineOwn);
  CDirtyRectFrame cache;
  cache.Create(16, 16, 32);
  SetCurrentDirtyRectFrame(&cache);
  EXPECT_EQ(root->GetDrawingTargets()->m_pCurrent, &cache);
  EXPECT_EQ(GetCurrentDirtyRectFrame(), &cache);
  // Null does not mean no target: it takes the current one away, and the root's fallback serves
  // again.
  SetCurrentDirtyRectFrame(nullptr);
  EXPECT_EQ(GetCurrentDirtyRectFrame(), fallback);
  // Set once more just before the root goes, so that a target which outlived the root would show
  // up in the last check.
  SetCurrentDirtyRectFrame(&cache);
  delete game;
  // The target set on the root went with it.
  EXPECT_EQ(GetCurrentDirtyRectFrame(), engineOwn);
}
