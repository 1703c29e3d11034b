/*
 * Tests the game base and the parts it runs on: main loop, mouse, screen modes, fades, palettes,
 * frame cache switches, resource lists and sound. The fixture supplies a fake presenter, a fixed
 * list of display modes and a window before a game is constructed, since the constructor already
 * sets the screen mode and starts the lists and the sound device. A fake clock, where a test has
 * one, moves when the test advances it, so the number of updates and draws follows from the time
 * added. Much of the tested state is process-wide, so tests reset it or hand it back at their end.
 */
#include "platform/GameBase.h"

#include <chrono>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "blit/BlitTables.h"
#include "blit/Palette.h"
#include "core/CommandLine.h"
#include "core/Message.h"
#include "core/StringList.h"
#include "frame/FrameCacheSettings.h"
#include "frame/PaletteHolder.h"
#include "frame/StandAloneFrame.h"
#include "object/ClassInfo.h"
#include "object/ListRegistry.h"
#include "object/Property.h"
#include "object/ResourceList.h"
#include "platform/InputMessages.h"
#include "platform/Keyboard.h"
#include "platform/MainWindow.h"
#include "platform/ScreenFrame.h"
#include "platform/sound/AudioObjects.h"
#include "platform/sound/SoundDevice.h"
#include "platform/sound/SoundList.h"
#include "port/AudioOutput.h"
#include "port/Clock.h"
#include "port/Display.h"
#include "port/Presenter.h"
#include "port/Window.h"
#include "support/TestSupport.h"
#include "vector/Font.h"
#include "vector/FreeTypeGlyphSource.h"

namespace {

class CountingGame : public CGameBase {
 public:
  CountingGame() : CGameBase(1.0f / 60, 1.0f / 60, 1.0f / 15) {}
  void Update(float seconds) override {
    ++m_Updates;
    m_Steps += seconds;
    CGameBase::Update(seconds);
  }
  bool Draw() override {
    ++m_Draws;
    return CGameBase::Draw();
  }
  int m_Updates = 0;
  int m_Draws = 0;
  float m_Steps = 0;
};

// A game base needs a window and a screen: the dummy video driver, a fake presenter and
// one 800 x 600 display mode.
class GameBaseTest : public ::testing::Test {
 protected:
  // Presenter, modes and window have to be in place before a test builds its game. Two modes are
  // offered; with an empty Config.INI the game picks 800 x 600.
  void SetUp() override {
    m_Previous = port::SetPresenter(&m_Presenter);
    port::SetDisplayModesForTest({{800, 600, 32}, {1024, 768, 32}}, 32);
    ResetScreenModeFallbacks();
    ASSERT_NE(port::CreateMainWindow("Test", nullptr, kCreationStyle, kAppWindowExStyle), nullptr);
  }
  void TearDown() override {
    port::DestroyMainWindow();
    port::SetDisplayModesForTest({}, 0);
    port::SetPresenter(nullptr);
    port::ClearMessageQueue();
  }
  testsupport::TempDataFolder m_Folder;
  port::FakePresenter m_Presenter;
  port::Presenter* m_Previous = nullptr;
};

TEST_F(GameBaseTest, StartUpSetsTheScreenModeFromTheSettings) {
  m_Folder.Write("Config.INI", "");
  CountingGame game;
  EXPECT_EQ(GetGameBase(), &game);
  EXPECT_TRUE(GetScreenFrame()->IsFullScreen());
  EXPECT_EQ(GetScreenFrame()->GetWidth(), 800);
  EXPECT_EQ(GetScreenFrame()->GetHeight(), 600);
  EXPECT_TRUE(m_Presenter.IsOpen());
  EXPECT_TRUE(game.IsWritable());
  // Finding out that the folder is writable must leave no test file behind.
  EXPECT_FALSE(m_Folder.Exists("TestSave.dat"));
}

TEST_F(GameBaseTest, TickRunsFixedStepsOverTheRealTimeClampedAndDrawsOnce) {
  port::FakeClock clock;
  CountingGame game;
  game.SetInForeground(true);
  game.Tick();  // the first tick measures from counter 0: clamped to the maximum step
  game.m_Updates = game.m_Draws = 0;

  // 10 ms: no update, the time is kept.
  clock.AdvanceMicroseconds(10000);
  float result = game.Tick();
  EXPECT_EQ(game.m_Updates, 0);
  EXPECT_EQ(game.m_Draws, 0);
  EXPECT_NEAR(game.GetLeftover(), 0.010f, 1e-6f);
  // The result is the time left to the next update: 16.67 ms - 10 ms = 6.67 ms.
  EXPECT_NEAR(result, 1.0f / 60 - 0.010f, 1e-6f);

  // A one-second stall runs 1/15 s of updates (four of 1/60 s, floating residue aside) and one draw.
  clock.AdvanceMicroseconds(1000000);
  game.m_Steps = 0;
  game.Tick();
  // A fifth update is allowed for rounding, but the steps must still add up to 1/15 s, so it can
  // carry no more than a tiny rest.
  EXPECT_GE(game.m_Updates, 4);
  EXPECT_LE(game.m_Updates, 5);
  EXPECT_NEAR(game.m_Steps, 1.0f / 15, 1e-5f);
  EXPECT_EQ(game.m_Draws, 1);
  EXPECT_GE(m_Presenter.PresentCount(), 1);
}

// A game at rest rests: a pass in the foreground that ran its update sleeps until the next one
// is due instead of looking at the queue again at once (a bound from below only).
TEST_F(GameBaseTest, APassInTheForegroundWaitsUntilTheNextUpdateIsDue) {
  port::FakeClock clock;
  CountingGame game;
  SetMainWindowActive(true);
  SetMainWindowMinimised(false);
  RunMainLoopPass();  // the first tick measures from counter 0
  clock.AdvanceMicroseconds(16667);
  game.m_Updates = 0;
  const auto start = std::chrono::steady_clock::now();
  RunMainLoopPass();
  EXPECT_EQ(game.m_Updates, 1);
  // The rest is a real sleep, so it is timed with the real clock and not the fake one. 12 ms lies
  // below the 16.7 ms step to leave some margin.
  EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.012);
}

// A test that moves time itself does not pay for the rest in real time.
TEST_F(GameBaseTest, APassUnderAClockThatSkipsRealWaitsDoesNotRest) {
  port::FakeClock clock;
  clock.SetRealWaitsSkipped(true);
  CountingGame game;
  SetMainWindowActive(true);
  SetMainWindowMinimised(false);
  RunMainLoopPass();
  // Taken after the first pass, which may have asked for a rest of its own, so the difference
  // below covers just the 30 passes of the loop.
  const int before = clock.SkippedWaits();
  for (int i = 0; i < 30; ++i) {
    clock.AdvanceMicroseconds(16667);
    RunMainLoopPass();
  }
  EXPECT_GE(game.m_Updates, 30);
  // Every pass asked for its rest until the next update, and the clock skipped it.
  EXPECT_EQ(clock.SkippedWaits() - before, 30);
}

// The process-wide mouse outlives a game; the next game of the process starts without the last
// one's buttons, presses and position (a button there would show hovered or pressed).
TEST_F(GameBaseTest, AGameThatEndsLeavesTheNextAMouseAsAFreshStartHasIt) {
  {
    CountingGame game;
    GetMouse()->SetPositionFromSystem(400, 330);
    // Left and right go down, then right comes up. The mouse is thus left with a held button,
    // recorded presses of both, a position and a wheel amount for the game's end to clear.
    GetMouse()->SetButtonBits(CMouse::BUTTON_LEFT | CMouse::BUTTON_RIGHT, 0);
    GetMouse()->SetButtonBits(0, CMouse::BUTTON_RIGHT);
    GetMouse()->AddWheel(2.0f);
  }
  CMouse* mouse = GetMouse();
  EXPECT_EQ(mouse->GetPosition().x, 0);
  EXPECT_EQ(mouse->GetPosition().y, 0);
  EXPECT_EQ(mouse->GetButtons(), 0u);
  EXPECT_EQ(mouse->TakePressedButtons(), 0u);
  EXPECT_EQ(mouse->GetPressCount(0), 0u);
  EXPECT_EQ(mouse->GetPressCount(1), 0u);
  EXPECT_EQ(mouse->GetWheel(), 0.0f);
  EXPECT_EQ(mouse->GetCursorImage(), nullptr);
}

TEST_F(GameBaseTest, SetActiveChangesOnlyOnAChange) {
  CountingGame game;
  EXPECT_TRUE(game.IsActive());
  EXPECT_FALSE(game.SetActive(true));
  EXPECT_TRUE(game.SetActive(false));
  EXPECT_FALSE(game.IsActive());
  EXPECT_TRUE(game.SetActive(true));
}

TEST_F(GameBaseTest, AnInactiveWindowIsNotTicked) {
  port::FakeClock clock;
  CountingGame game;
  SetMainWindowActive(false);
  clock.AdvanceMicroseconds(100000);
  RunMainLoopPass();
  EXPECT_EQ(game.m_Updates, 0);
  SetMainWindowActive(true);
  SetMainWindowMinimised(false);
  // 100 ms is over the 1/15 s cap, so this pass runs several updates but still draws once.
  clock.AdvanceMicroseconds(100000);
  RunMainLoopPass();
  EXPECT_GT(game.m_Updates, 0);
  EXPECT_EQ(game.m_Draws, 1);
}

TEST(ScreenModes, FilterSortRemoveRepeatsAndPick) {
  std::vector<CScreenMode> driver = {{1024, 768, 32}, {800, 600, 24}, {800, 600, 32}, {640, 400, 32},
                                     {1280, 720, 32}, {320, 240, 32}, {1024, 768, 16}};
  std::vector<CScreenMode> table = BuildScreenModeTable(driver, 24);
  ASSERT_EQ(table.size(), 2u);  // 16:10, 16:9, tiny and 16-bit modes go; one 800 x 600 stays
  // The table is sorted by size, though the driver listed 1024 x 768 first. With 24 bits asked
  // for, the 24-bit 800 x 600 is kept over the 32-bit one.
  EXPECT_EQ(table[0].m_Width, 800u);
  EXPECT_EQ(table[0].m_BitsPerPixel, 24u);
  EXPECT_EQ(table[1].m_Width, 1024u);

  // The three variables carry the wish in and the choice out: a depth or size the table lacks is
  // replaced by one it has, and an empty table sets them to 0 and returns false.
  uint32_t w = 800, h = 600, d = 24;
  EXPECT_TRUE(PickScreenMode(BuildScreenModeTable({{800, 600, 32}}, 24), w, h, d));
  EXPECT_EQ(d, 32u);
  w = 800, h = 600, d = 24;
  EXPECT_TRUE(PickScreenMode(BuildScreenModeTable({{1024, 768, 32}}, 24), w, h, d));
  EXPECT_EQ(w, 1024u);
  w = 800, h = 600, d = 24;
  EXPECT_FALSE(PickScreenMode({}, w, h, d));
  EXPECT_EQ(w + h + d, 0u);
}

TEST(ScreenFade, AScreenLeftBlackFadesBackInByItself) {
  CScreenFrame screen;
  // A fade to black over half a second, then a hold of two seconds. After 0.25 s of the 0.5 s the
  // level is 0.5.
  screen.FadeOut(0.5f, 2.0f, false);
  screen.UpdateFade(0.25f);
  EXPECT_NEAR(screen.GetFadeLevel(), 0.5f, 1e-6f);
  screen.UpdateFade(0.25f);
  EXPECT_EQ(screen.GetFadeLevel(), 0.0f);
  EXPECT_FALSE(screen.IsFading());
  screen.UpdateFade(1.9f);
  EXPECT_FALSE(screen.IsFading());
  // 1.9 + 0.2 = 2.1 s is past the hold. The new fade takes the full 0.2 s step, not the 0.1 s left
  // over, so the level is 0.2.
  screen.UpdateFade(0.2f);  // past the hold time: a one-second fade in starts and runs this step too
  EXPECT_TRUE(screen.IsFading());
  EXPECT_NEAR(screen.GetFadeLevel(), 0.2f, 1e-6f);
  screen.UpdateFade(0.5f);
  EXPECT_NEAR(screen.GetFadeLevel(), 0.7f, 1e-6f);
  screen.UpdateFade(0.5f);
  EXPECT_EQ(screen.GetFadeLevel(), 1.0f);
  EXPECT_FALSE(screen.IsFading());
  screen.SetBrightness(-1.0f);
  EXPECT_EQ(screen.GetBrightness(), 0.0f);
}

TEST(TimingStat, ThirtySamplesGiveTheFirstRateAndLongIntervalsCountAsOneSecond) {
  port::FakeClock clock;
  CTimingStat stat;
  // The first call marks the start and measures no interval. Thirty intervals thus need 31 calls,
  // and the 29 in the loop still answer 0.
  stat.Sample();
  for (int i = 0; i < 29; ++i) {
    clock.Advance(port::kPerformanceFrequency / 50);
    EXPECT_EQ(stat.Sample(), 0.0f) << i;
  }
  clock.Advance(port::kPerformanceFrequency / 50);
  EXPECT_NEAR(stat.Sample(), 50.0f, 0.01f);
  // Three seconds would give a rate of 0.33; cut to one second, the interval gives 1.
  clock.Advance(port::kPerformanceFrequency * 3);
  stat.Sample();
  EXPECT_NEAR(stat.GetLastRate(), 1.0f, 1e-6f);
}

int g_Fired = 0;
void Fire() { ++g_Fired; }

TEST(KeyWatchers, TheWordFiresWithoutCaseAndADoubledLetterResets) {
  CKeySequenceWatchers watchers;
  watchers.AddKeySequence("oejmMBK", Fire);
  watchers.Activate();
  g_Fired = 0;
  // The second o does not fit the expected e. It puts the match back to the start without counting
  // as a first letter itself, so the e after it finds nothing to continue.
  for (char c : std::string("ooejmmbk")) watchers.OnCharacter(static_cast<uint32_t>(c));
  EXPECT_EQ(g_Fired, 0);
  for (char c : std::string("oejmmbk")) watchers.OnCharacter(static_cast<uint32_t>(c));
  EXPECT_EQ(g_Fired, 1);
  watchers.Deactivate();
  for (char c : std::string("oejmmbk")) watchers.OnCharacter(static_cast<uint32_t>(c));
  EXPECT_EQ(g_Fired, 1);
  EXPECT_EQ(ProcessorClassOf(6, 7), 5);
  EXPECT_EQ(ProcessorClassOf(15, 3), 7);
  EXPECT_EQ(ProcessorClassOf(4, 0), 1);
}

}  // namespace

namespace {

TEST(ScreenPalette, EntriesAreForcedAtTheEndsAndLiftedByBrightness) {
  CScreenFrame screen;
  CPalette palette;
  palette.SetKind(CPalette::kColors);
  palette.SetEntry(1, 10, 20, 30);
  palette.SetEntry(0, 9, 9, 9);
  palette.SetEntry(255, 1, 2, 3);
  screen.SetBrightness(1.5f);
  screen.SetScreenPalette(palette);
  uint8_t r, g, b;
  screen.GetScreenPalette().GetEntry(1, r, g, b);
  // Brightness 1.5 adds 64 to each channel: 10, 20 and 30 become 74, 84 and 94.
  EXPECT_EQ(r, 74);
  EXPECT_EQ(g, 84);
  EXPECT_EQ(b, 94);
  screen.GetScreenPalette().GetEntry(0, r, g, b);
  // Entry 0 is forced to black before the lift, which gives 64, where the 9 it was given would
  // make 73. Entry 255 is forced to white and stays at 255 instead of 3 + 64 = 67.
  EXPECT_EQ(r, 64);
  screen.GetScreenPalette().GetEntry(255, r, g, b);
  EXPECT_EQ(b, 255);

  screen.SetBrightness(1.005f);  // at or below 1.01 the colours stay
  screen.SetScreenPalette(palette);
  screen.GetScreenPalette().GetEntry(1, r, g, b);
  EXPECT_EQ(r, 10);
  // A fade ends on its target.
  screen.FadePaletteToBlack(nullptr, nullptr, nullptr, nullptr, 30);
  screen.GetScreenPalette().GetEntry(1, r, g, b);
  EXPECT_EQ(r + g + b, 0);
  screen.GetScreenPalette().GetEntry(255, r, g, b);
  EXPECT_EQ(r, 255);
}

}  // namespace

namespace {

// The file and the command line are set up before the game starts; the two flags are what its
// constructor must make of them.
struct CacheSwitchCase {
  bool artistFile;
  const char* commandLine;
  bool noJpeg;
  bool compressed;
};

void PrintTo(const CacheSwitchCase& c, std::ostream* out) {
  *out << (c.artistFile ? "Artist.txt, " : "") << '"' << c.commandLine << '"';
}

class GameBaseSwitchTest : public GameBaseTest, public ::testing::WithParamInterface<CacheSwitchCase> {};

TEST_P(GameBaseSwitchTest, FrameCacheSwitchesComeFromArtistTxtAndTheCommandLine) {
  const CacheSwitchCase& c = GetParam();
  // The switches are process-wide, so each case starts from, and returns to, JPEG allowed and
  // compression on.
  SetFrameCacheNoJPEG(false);
  SetFrameCacheCompression(true);
  if (c.artistFile) m_Folder.Write("Artist.txt", "");
  SetCommandLineText(c.commandLine);
  {
    CountingGame game;
    EXPECT_EQ(IsFrameCacheNoJPEG(), c.noJpeg);
    EXPECT_EQ(IsFrameCacheCompressed(), c.compressed);
    EXPECT_EQ(GetDefaultFrameBitDepth(), 24u);
    EXPECT_STREQ(GetFrameCacheExtension(), c.compressed ? "FRAME" : "frm24");
  }
  SetCommandLineText("");
  SetFrameCacheNoJPEG(false);
  SetFrameCacheCompression(true);
}

// The case of /nojpeg does not matter, but /NoJPEGS is a different word. For Artist.txt it is
// enough to be there: the file is empty.
INSTANTIATE_TEST_SUITE_P(Cases, GameBaseSwitchTest,
                         ::testing::Values(CacheSwitchCase{false, "", false, true},
                                           CacheSwitchCase{true, "", true, true},
                                           CacheSwitchCase{false, "Trovel /nojpeg", true, true},
                                           CacheSwitchCase{false, "Trovel /NoJPEGS", false, true},
                                           CacheSwitchCase{false, "Trovel /NoCompression", false, false}));

TEST_F(GameBaseTest, TheStandAloneFrameListIsHandedOverAtProgramLoadAndStarted) {
  // Checked before a game exists: the list is already in its slot when the program has loaded. The
  // game then gives it its name and folder.
  ASSERT_EQ(GetStartupList(kStartupListFrames), &GetStandAloneFrameList());
  CountingGame game;
  EXPECT_STREQ(GetStandAloneFrameList().GetListName().GetText(), "Frames");
  EXPECT_STREQ(GetStandAloneFrameList().GetFolderName(), "Resources");
  EXPECT_GE(GetListRegistry().Find("Frames"), 0);
  EXPECT_GE(GetListRegistry().Find("Fonts"), 0);
}

TEST_F(GameBaseTest, StartUpStartsHandedOverListsAndLoadsTheGamePalette) {
  CResourceListBase* handedOver = GetStartupList(kStartupListFrames);
  CResourceList<CObject> frames;
  // Puts a local list in the slot, so the old pointer must be back there before frames goes out of
  // scope.
  SetStartupList(kStartupListFrames, &frames);
  CResourceList<CPaletteHolder> palettes("Palettes", "");
  auto* holder = new CPaletteHolder;
  holder->GetPalette().SetKind(1);
  holder->GetPalette().SetEntry(7, 10, 20, 30);
  // The game finds the palette by the list name Palettes and the object name GamePalette, so it
  // has to be in the list before the game is constructed.
  palettes.AddWithObject(holder, DString("GamePalette"));
  {
    CountingGame game;
    EXPECT_STREQ(frames.GetListName().GetText(), "Frames");
    EXPECT_STREQ(frames.GetFolderName(), "Resources");
    uint8_t red = 0, green = 0, blue = 0;
    GetGamePalette().GetEntry(7, red, green, blue);
    EXPECT_EQ(red, 10);
    EXPECT_EQ(green, 20);
    EXPECT_EQ(blue, 30);
  }
  SetStartupList(kStartupListFrames, handedOver);
}

}  // namespace

namespace {

TEST_F(GameBaseTest, TheFrameRateLineIsDrawnOnceTheActualRateHasItsSamples) {
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  ASSERT_GT(bytes.str().size(), 100000u) << "package fonts-dejavu-core";
  m_Folder.Write("Data/Resources/Fonts/DejaVuSans.ttf", bytes.str());
  port::FakeClock clock;
  CountingGame game;
  // The font files are scanned once a run; an earlier game base may have done it.
  if (GetFontFileList().Find("Resources/Fonts/DejaVuSans.ttf") < 0) {
    GetFontFileList().Add("Resources/Fonts/DejaVuSans.ttf", CFileInformation{});
  }
  CFont font;
  ClassInfo* info = CFont::SGetClassInfo();
  info->FindProperty("Font Family")->ValueFromText(&font, DString("Resources/Fonts/DejaVuSans.ttf"), nullptr);
  info->FindProperty("Point Size")->ValueFromText(&font, DString("16"), nullptr);
  // A font without glyphs would draw nothing, and the zero checks below would then pass for the
  // wrong reason.
  ASSERT_GT(font.GetCharWidth('X'), 0u);
  game.SetupWindows(nullptr, 0, 0, &font, nullptr);
  EXPECT_EQ(game.GetDebugFont(), &font) << "without its own debug font the default font serves";
  game.SetInForeground(true);
  game.SetDisplayFPS(true);

  CScreenFrame* screen = GetScreenFrame();
  // Pixels of the first screen row: any coloured one, and pure red ones (the box).
  auto firstRow = [&](int& coloured, int& red) {
    coloured = red = 0;
    for (int x = 0; x < screen->GetWidth(); ++x) {
      CColor colour;
      screen->GetPixel(x, 0, colour);
      if (colour.GetRed() != 0 || colour.GetGreen() != 0 || colour.GetBlue() != 0) ++coloured;
      if (colour.GetRed() == 255 && colour.GetGreen() == 0 && colour.GetBlue() == 0) ++red;
    }
  };
  int coloured = 0, red = 0;
  // Slow draws give a red box; nothing before the actual rate has 30 samples.
  for (int i = 0; i < 29; ++i) {
    screen->ClearAll();
    clock.Advance(port::kPerformanceFrequency / 10);
    game.Tick();
    firstRow(coloured, red);
    EXPECT_EQ(coloured, 0) << "draw " << i;
  }
  for (int i = 0; i < 3; ++i) {
    screen->ClearAll();
    clock.Advance(port::kPerformanceFrequency / 10);
    game.Tick();
  }
  firstRow(coloured, red);
  EXPECT_GT(red, 100);
  // Declared after the game, the font is destroyed before it, so the game must let go of its
  // pointer here.
  game.SetupWindows(nullptr, 0, 0, nullptr, nullptr);
}

}  // namespace

namespace {

TEST_F(GameBaseTest, StartUpOpensTheSoundDeviceAndTheGamePlaysSoundsByName) {
  port::FakeAudioOutput output;
  // Installed before the game, whose constructor opens it. The earlier output is put back at the
  // end because this one is local.
  port::AudioOutput* previous = port::SetAudioOutput(&output);
  m_Folder.Write("Data/Sounds/Click.wav", "RIFF");
  m_Folder.Write("Data/Sounds/UI/Button.ogg", "OggS");
  {
    CountingGame game;
    EXPECT_TRUE(GetSoundDevice()->HasOutput());
    EXPECT_TRUE(output.IsOpen());
    game.Init(0);
    EXPECT_EQ(GetSoundList().GetCount(), 2);
    EXPECT_TRUE(GetSoundList().Contains("UI/Button.ogg"));
    CPlaySoundMessage play("Click");
    EXPECT_TRUE(SendMessageToHandlers(play)) << "the game base reports the message handled";
    // A sound that is not found is reported as handled too.
    CPlaySoundMessage missing("No Such Sound");
    EXPECT_TRUE(SendMessageToHandlers(missing));
    uint32_t tick = GetSoundDevice()->GetTickCounter();
    game.SetInForeground(true);
    game.Update(1.0f / 60);
    EXPECT_EQ(GetSoundDevice()->GetTickCounter(), tick + 1);
  }
  EXPECT_FALSE(output.IsOpen()) << "the game base's end shuts the device down";
  GetAudioList().RemoveAll();
  GetSoundList().RemoveAll();
  port::SetAudioOutput(previous);
}

}  // namespace

TEST(CommandLineWord, AWholeArgumentCountsWithoutCaseUnlessCaseIsAskedFor) {
  // The quoted path holds the word as well, but whole arguments are compared. In the second
  // command line the path alone holds it, and there is no match.
  SetCommandLineText("Trovel buildalldata \"/a/BuildAllData/b\" REMOVE");
  EXPECT_TRUE(HasCommandLineWord("BuildAllData"));
  EXPECT_TRUE(HasCommandLineWord("REMOVE", true));
  EXPECT_FALSE(HasCommandLineWord("remove", true));
  SetCommandLineText("Trovel \"/a/BuildAllData/b\"");
  EXPECT_FALSE(HasCommandLineWord("BuildAllData"));
  SetCommandLineText("");
}
