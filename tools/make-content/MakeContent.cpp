// Writes the game's content set into a data folder: objects of the game's own classes saved
// through the engine's writers, TGA images for the sequences and pictures, WAV and Ogg
// Vorbis sounds, and the credits text. Run it on the checked-in folder after changing what
// it makes:  build/bin/make-content data
//
// Adding content: each area of the game has its own file (PlayContent.cpp, ...) with two
// steps, its files (images, sounds, fonts) and its objects (style sheets, layouts, level
// sets). References into lists (fonts, sequences, layouts, audio) are written by name, so the
// lists are built from the files before any object that refers to them is made.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ContentKit.h"
#include "core/FileOpen.h"
#include "frame/Frame.h"
#include "frame/SequenceList.h"
#include "game/BoardLists.h"
#include "game/GameRoot.h"
#include "game/TazelData.h"
#include "game/elements/Worm.h"
#include "object/ClassList.h"
#include "platform/sound/AudioObjects.h"
#include "platform/sound/SoundList.h"
#include "player/GhostContent.h"
#include "playfield/ParticleSystem.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "playfield/QualityLevel.h"
#include "script/HelpTextDisplay.h"
#include "script/PropButton.h"
#include "script/PropText.h"
#include "script/SmallProps.h"
#include "script/SystemStatements.h"
#include "vector/Font.h"
#include "vector/FontList.h"
#include "vector/FreeTypeGlyphSource.h"

namespace fs = std::filesystem;

namespace content {

namespace {

const char kFontSource[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char kFontFile[] = "Resources/Fonts/DejaVuSans.ttf";
const char kDefaultFontFile[] = "Resources/Fonts/!default.ttf";

const LayoutNames kBaseLayouts{"!None", "EditorGlyphs", "MenuMain", "PlayGame"};

void WriteBaseLayouts() {
  {
    CPlayfieldLayout* layout = ContentLayout("MenuMain");
    CPlayfieldLayer* background = ContentLayer(layout, "Background");
    background->AppendProp(Panel("Backdrop", 0, 0, 800, 600, "16,20,48,255"));
    background->AppendProp(Panel("Title Band", 0, 110, 800, 230, "32,44,96,255"));
    CPlayfieldLayer* front = ContentLayer(layout, "Front");
    front->AppendProp(Text("Title", "Trovel", 400, 130, "Title"));
    front->AppendProp(Button("Play", "Play", 400, 330, PlayChoice()));
    front->AppendProp(Button("Quit", "Quit", 400, 410, new CStatementExitGame));
  }
  {
    CPlayfieldLayout* layout = ContentLayout("!None");
    (void)layout;
  }
}

void WriteFontFiles() {
  std::ifstream in(kFontSource, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (bytes.str().size() < 100000) {
    Fail(std::string("no font at ") + kFontSource + " (package fonts-dejavu-core)");
    return;
  }
  // The build copies the font beside the objects, as itself and as the font class's default
  // family; here both are only needed to be named.
  WriteBytes(kFontFile, bytes.str());
  WriteBytes(kDefaultFontFile, bytes.str());
  ScanFontFiles();
  WriteFont("!None", "12", "255,255,255,255");
  WriteFont("Small White", "18", "255,255,255,255");
  WriteFont("Small Blue", "18", "110,160,255,255");
  WriteFont("Title", "64", "255,214,120,255");
}

void WriteBaseImages() {
  WriteImage("Resources/-!None/a.tga", 1, 1, [](int, int) { return CColor::CColorRGBA(0, 0, 0, 0); });
  const CColor white = CColor::CColorRGBA(255, 255, 255, 255);
  // The 19 cursors of the window toolkit, the editor's and the menus' own.
  for (const char* name : {"MouseCursor",           "Text Cursor",
                           "Set X Cursor",          "Set Y Cursor",
                           "Set XY Cursor",         "Can Move Cursor",
                           "Moving Cursor",         "Can Move X Cursor",
                           "Moving X Cursor",       "Can Move Y Cursor",
                           "Moving Y Cursor",       "Can Resize Cursor",
                           "Resizing Cursor",       "Can Resize Other Cursor",
                           "Resizing Other Cursor", "Page Up Cursor",
                           "Page Down Cursor",      "Page Left Cursor",
                           "Page Right Cursor",     "EditorMouseCursor"}) {
    MakeCursor(name, white);
  }
  MakeCursor("Menu Cursor", CColor::CColorRGBA(255, 214, 120, 255));
  // The particles' default: a soft white dot.
  WriteImage("Resources/-ParticleBasicBlur/a.tga", 16, 16, [](int x, int y) {
    const float dx = x - 7.5f, dy = y - 7.5f;
    const float d = std::sqrt(dx * dx + dy * dy) / 8.0f;
    const float a = d >= 1.0f ? 0.0f : (1.0f - d) * (1.0f - d);
    return CColor::CColorRGBA(255, 255, 255, static_cast<uint8_t>(a * 255.0f));
  });
  // The loading animation: a dot going round.
  for (int frame = 0; frame < 8; ++frame) {
    char path[64];
    std::snprintf(path, sizeof path, "Resources/-Loading Spinner/f%02d.tga", frame);
    const float angle = static_cast<float>(frame) * 0.785398f;
    WriteImage(path, 24, 24, [&](int x, int y) {
      const float cx = 11.5f + 8.0f * std::cos(angle), cy = 11.5f + 8.0f * std::sin(angle);
      const float d = std::hypot(x - cx, y - cy);
      return d < 3.5f ? CColor::CColorRGBA(246, 173, 90, 255) : CColor::CColorRGBA(0, 0, 0, 0);
    });
  }
  // The ghost's recording indicator and its mouse with the clicks.
  if (!WriteGhostContentImages("Resources")) Fail("could not write the ghost's pictures");
  // The start-up picture: the title band of the menu on its dark ground.
  WriteImage("Resources/Splash.tga", 400, 200, [](int x, int y) {
    const bool rim = x < 3 || y < 3 || x >= 397 || y >= 197;
    return rim ? CColor::CColorRGBA(255, 214, 120, 255) : CColor::CColorRGBA(32, 44, 96, 255);
  });
}

void WriteBaseSounds() {
  const long rate = 22050;
  WriteBytes("Sounds/!None.wav", PcmWave(std::vector<float>(220, 0.0f), rate));
  WriteBytes("Sounds/UI/Button Switch.wav", PcmWave(Tone(0.08, rate, {880.0}, 0.4), rate));
  WriteBytes("Sounds/ScreenShot.ogg", OggVorbis(Tone(0.25, rate, {1320.0, 990.0}, 0.4), rate));
  WriteBytes("Music/!None.ogg", OggVorbis(std::vector<float>(rate / 2, 0.0f), rate));
  // A slow arpeggio, quiet: the menus' music.
  WriteBytes(
      "Music/Theme.ogg",
      OggVorbis(Tone(8.0, rate, {220.0, 277.2, 329.6, 440.0, 329.6, 277.2, 246.9, 293.7}, 0.15), rate));
}

void BuildListsFromFiles() {
  GetFontList().Init("Fonts", "Resources|Fonts", 0);
  // Each sequence built once through the list, which writes its properties beside its images.
  CSequenceList& sequences = GetSequenceList();
  sequences.Init("Sequences", "Resources", 0);
  for (int32_t i = 0; i < sequences.GetCount(); ++i)
    if (!sequences.GetAt(i)) Fail(std::string("sequence ") + sequences.GetItemNameText(i) + " did not build");
  GetSoundList().Scan("Sounds", "Sounds", ".wav", ".ogg");
  // Every sound is its own audio object ("!None" first by name), and "Audio.txt" adds the rest.
  GetAudioList().Setup();
}

// "!None" first among the particle systems (the prop with no particles), and the two quality
// levels: "Default" filters nothing away, "Reduced" leaves out the particles.
void WriteParticlesAndQuality() {
  CParticleSystem none;
  Save(&none, "Resources/ParticleSystems/!None.ParticleSystem");
  CQualityLevel standard;
  Set(&standard, "Name", "Default");
  Save(&standard, "Resources/Default.QualityLevel");
  CQualityLevel reduced;
  Set(&reduced, "Name", "Reduced");
  reduced.m_bParticlesFiltered = 1;
  Save(&reduced, "Resources/Reduced.QualityLevel");
}

void WriteGeneralObjects() {
  CLoadingFeedbackDisplayOptions loading;
  Set(&loading, "Sequence To Use", "Loading Spinner");
  Save(&loading, "Resources/Loading Feedback Display Options.Object");
  CHelpTextDisplay help;
  Save(&help, "Resources/Help Text Display.Object");
  // The tuning values at their defaults, with the fills of open cells one, two and three deep.
  CTazelData& common = ContentTazelData();
  Set(&common, "Primitive Open Filled by Depth", "3");
  if (common.m_OpenFilledCount == 3) {
    common.m_pOpenFilledByDepth[1].Set(170, 200, 255, 160);
    common.m_pOpenFilledByDepth[2].Set(110, 150, 255, 180);
  }
}

}  // namespace

}  // namespace content

int main(int argc, char** argv) {
  using namespace content;
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-content <data folder>\n");
    return 2;
  }
  std::error_code error;
  fs::create_directories(argv[1], error);
  fs::current_path(argv[1], error);
  if (error) {
    std::fprintf(stderr, "make-content: cannot enter %s\n", argv[1]);
    return 1;
  }
  GetClassList()->Sort();
  SetDataFolder(".");

  WriteCreditsFiles();
  WriteSplashFiles();
  WriteDecorFiles();
  WriteMenuShapeFiles();
  WriteFontFiles();
  WriteBaseImages();
  WriteBaseSounds();
  WritePlayFiles();
  WriteWormFiles();
  WriteFlowFiles();
  WriteElementFiles();
  WritePowerUpFiles();
  WriteLevelSetWindowFiles();
  WriteEditorFiles();
  WritePlayerFiles();
  WriteParticleFiles();
  WriteLevelFiles();
  WriteTutorialFiles();
  WriteAudioFiles();
  WriteShowFiles();
  BuildListsFromFiles();
  CheckAudioObjects();

  WriteGeneralObjects();
  WriteParticlesAndQuality();
  if (!WriteBoardContent(DString("."))) Fail("could not write the board content");
  SaveEmptyLayouts();
  WriteParticleObjects();
  WriteBaseLayouts();
  WritePlayObjects();
  WriteWormObjects();
  WriteFlowObjects();
  WriteElementObjects();
  WriteLevelPowerUpKinds();
  WritePowerUpObjects();
  WriteLevelObjects();
  WriteTutorialObjects();
  WriteLevelSetWindowObjects();
  WriteEditorObjects();
  WriteEditorPalettes();
  WritePlayerObjects();
  WriteCreditsObjects();
  WriteSplashObjects();
  WriteDecorObjects();
  WriteMenuShapeObjects();
  WriteShowObjects();
  WriteTutorialPlayScreen();
  SaveContentLayouts();
  SaveContentLevelSets();
  SaveContentTazelData();

  // Each object is loaded once through its list as the game loads it, which writes it back
  // in the list's own full form: the game then finds every file as it would write it.
  struct ListSource {
    CResourceListBase* m_pList;
    const char* m_Name;
    const char* m_Folder;
  };
  const ListSource lists[] = {{&GetPlayfieldLayoutList(), "PlayfieldLayout", "Resources/Levels"},
                              {&GetFontList(), nullptr, "Resources|Fonts"},
                              {&CResourceList<CObject>::GetObjectList(), "General Objects", "Resources"},
                              {&GetParticleSystemList(), "ParticleSystem", "Resources/ParticleSystems"},
                              {&GetQualityLevelList(), "QualityLevel", "Resources"},
                              {&GetWormStyleSheetList(), "WormStyleSheet", "Resources/Worms"}};
  for (const ListSource& source : lists) {
    source.m_pList->SetSource(source.m_Name, source.m_Folder, 0);
    for (int32_t i = 0; i < source.m_pList->GetCount(); ++i)
      if (!source.m_pList->GetObject(i))
        Fail(std::string("could not load ") + source.m_pList->GetItemNameText(i));
  }

  // Built copies and the font are the build's, not the checked-in folder's.
  fs::remove_all("Cache", error);
  fs::remove(kFontFile, error);
  fs::remove(kDefaultFontFile, error);
  if (g_Failures != 0) {
    std::fprintf(stderr, "make-content: %d failures\n", g_Failures);
    return 1;
  }
  return 0;
}
