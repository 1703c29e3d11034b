// Writes the game's content set into a data folder: objects of the game's own classes saved
// through the engine's writers, TGA images for the sequences and pictures, WAV and Ogg
// Vorbis sounds, and the credits text. Run it on the checked-in folder after changing what
// it makes:  build/bin/make-content data
//
// Adding content: a new screen is one more layout in WriteLayouts, a new animation one more
// entry of kCursors or a MakeSequence call, a new object one more Save call. References
// into lists (fonts, sequences, layouts, audio) are written by name, so the items they name
// are made first and their list is pointed at the folder before the referring object.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <vorbis/vorbisenc.h>

#include "blit/Color.h"
#include "core/FileOpen.h"
#include "frame/Frame.h"
#include "frame/SequenceList.h"
#include "game/elements/Worm.h"
#include "player/GhostContent.h"
#include "frame/TgaFileIO.h"
#include "game/BoardLists.h"
#include "game/GameRoot.h"
#include "game/TazelData.h"
#include "object/ClassList.h"
#include "object/Property.h"
#include "platform/sound/AudioObjects.h"
#include "platform/sound/SoundList.h"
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

namespace {

void MakeParent(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  if (!parent.empty()) fs::create_directories(parent);
}

const char kFontSource[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char kFontFile[] = "Resources/Fonts/DejaVuSans.ttf";
const char kDefaultFontFile[] = "Resources/Fonts/!default.ttf";

int g_Failures = 0;

void Fail(const std::string& what) {
  std::fprintf(stderr, "make-content: %s\n", what.c_str());
  ++g_Failures;
}

void Set(CObject* object, const char* property, const char* text) {
  CProperty* descriptor = object->GetClassInfo()->FindProperty(property);
  if (!descriptor) {
    Fail(std::string("no property \"") + property + "\" in " + object->GetClassInfo()->GetName());
    return;
  }
  descriptor->ValueFromText(object, DString(text), nullptr);
}

void Save(CObject* object, const std::string& path) {
  MakeParent(path);
  // Rewritten every time, so the folder holds exactly what this program makes.
  if (!object->SaveToFile(DString(path.c_str()), 0)) Fail("could not write " + path);
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  MakeParent(path);
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out) Fail("could not write " + path);
}

// Images

using Painter = std::function<CColor(int x, int y)>;

void WriteImage(const std::string& path, int width, int height, const Painter& paint) {
  CFrame frame;
  frame.Create(width, height, 32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) frame.SetPixel(x, y, paint(x, y));
  MakeParent(path);
  if (!WriteFrameAsTGA(&frame, path.c_str(), kOpenUnchangedName)) Fail("could not write " + path);
}

// The arrow of the mouse: white with a black rim, its tip at the top left.
CColor ArrowPixel(int x, int y, const CColor& fill) {
  const bool inside = x <= y && x + y / 2 < 14 && y < 18;
  const bool rim = inside && (x == 0 || x == y || x + y / 2 >= 12 || y == 17);
  if (rim) return CColor::CColorRGBA(0, 0, 0, 255);
  if (inside) return fill;
  return CColor::CColorRGBA(0, 0, 0, 0);
}

void MakeCursor(const std::string& name, const CColor& fill) {
  WriteImage("Resources/-" + name + "/a.tga", 20, 20, [&](int x, int y) { return ArrowPixel(x, y, fill); });
}

// Sounds

void PutWord(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}
void PutHalf(std::string& out, uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

std::vector<float> Tone(double seconds, long rate, const std::vector<double>& notes, double volume) {
  std::vector<float> samples(static_cast<size_t>(seconds * rate));
  const size_t per = notes.empty() ? samples.size() : samples.size() / notes.size() + 1;
  for (size_t i = 0; i < samples.size(); ++i) {
    if (notes.empty()) break;
    const double hz = notes[i / per];
    const double t = static_cast<double>(i % per) / rate;
    const double envelope = std::exp(-3.0 * t) * std::min(1.0, t * 200.0);
    samples[i] = static_cast<float>(volume * envelope * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate));
  }
  return samples;
}

std::string PcmWave(const std::vector<float>& samples, uint32_t rate) {
  std::string data;
  for (float s : samples) PutHalf(data, static_cast<uint16_t>(static_cast<int16_t>(s * 32000.0f)));
  std::string format;
  PutHalf(format, 1);
  PutHalf(format, 1);
  PutWord(format, rate);
  PutWord(format, rate * 2);
  PutHalf(format, 2);
  PutHalf(format, 16);
  std::string body = "WAVE";
  body += "fmt ";
  PutWord(body, static_cast<uint32_t>(format.size()));
  body += format;
  body += "data";
  PutWord(body, static_cast<uint32_t>(data.size()));
  body += data;
  std::string out = "RIFF";
  PutWord(out, static_cast<uint32_t>(body.size()));
  return out + body;
}

std::string OggVorbis(const std::vector<float>& samples, long rate) {
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, 1, rate, 0.3f) != 0) {
    vorbis_info_clear(&info);
    Fail("the Vorbis encoder refused its settings");
    return {};
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 4711);  // fixed: the same input gives the same file
  std::string out;
  auto put = [&](const ogg_page& page) {
    out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
  };
  ogg_page page;
  ogg_packet header, commentPacket, codePacket;
  vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codePacket);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &commentPacket);
  ogg_stream_packetin(&stream, &codePacket);
  while (ogg_stream_flush(&stream, &page) != 0) put(page);
  size_t done = 0;
  bool ended = false;
  while (!ended) {
    const size_t count = std::min<size_t>(1024, samples.size() - done);
    if (count > 0) {
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
      for (size_t i = 0; i < count; ++i) buffer[0][i] = samples[done + i];
      vorbis_analysis_wrote(&dsp, static_cast<int>(count));
      done += count;
    } else {
      vorbis_analysis_wrote(&dsp, 0);
    }
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) {
          put(page);
          if (ogg_page_eos(&page)) ended = true;
        }
      }
    }
    if (count == 0 && !ended) {
      while (ogg_stream_flush(&stream, &page) != 0) put(page);
      ended = true;
    }
  }
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

// Props

void Rectangle(CPropPolygon* prop, float left, float top, float right, float bottom) {
  const FPoint corners[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
  Polygon2D& polygon = prop->GetPolygonRef();
  polygon.Clear();
  polygon.AppendPoints(corners, 4);
  polygon.Close();
}

CPropPolygonFilled* Panel(const char* name, float left, float top, float right, float bottom, const char* colour) {
  auto* panel = new CPropPolygonFilled;
  panel->SetName(name);
  // The outline is relative to the prop's position, which is the screen's top left here.
  panel->SetInitialPositionInt({0, 0});
  Rectangle(panel, left, top, right, bottom);
  Set(panel, "Color", colour);
  return panel;
}

CPropText* Text(const char* name, const char* text, int x, int y, const char* font) {
  auto* prop = new CPropText;
  prop->SetName(name);
  prop->SetInitialPositionInt({x, y});
  Set(prop, "Display Text", text);
  Set(prop, "Font", font);
  Set(prop, "Text Justification", "Justify Center");
  return prop;
}

// A 200 x 50 button centred on (x, y) whose release runs the statement.
CPropButton* Button(const char* name, const char* label, int x, int y, CStatement* onRelease) {
  auto* button = new CPropButton;
  button->SetName(name);
  button->SetInitialPositionInt({x, y});
  Rectangle(button, -100.0f, -25.0f, 100.0f, 25.0f);
  Set(button, "Button Text", label);
  for (const char* font : {"Normal Text Font", "Mouse Over Text Font", "Mouse Pressed Text Font"})
    Set(button, font, "Small White");
  Set(button, "Color", "40,70,140,255");
  Set(button, "Over Polygon Color", "70,110,200,255");
  Set(button, "Press Polygon Color", "20,40,90,255");
  for (const char* fill : {"Normal Fill Polygon", "Over Fill Polygon", "Press Fill Polygon"})
    Set(button, fill, "1");
  Set(button, "Horizontal Justification", "Justify Center");
  Set(button, "Release Sound", "UI/Button Switch");
  button->m_pLeftReleased = onRelease;
  return button;
}

CPlayfieldLayer* Layer(const char* name) {
  auto* layer = new CPlayfieldLayer;
  layer->SetName(name);
  return layer;
}

CPlayfieldLayout* NewLayout(const char* name) {
  auto* layout = new CPlayfieldLayout;
  layout->SetName(name);
  return layout;
}

int32_t LayoutIndex(const char* name) {
  const int32_t index = GetPlayfieldLayoutList().Find(name);
  if (index < 0) Fail(std::string("no layout ") + name);
  return index;
}

void WriteLayouts() {
  const char* folder = "Resources/Levels/";
  // Every layout exists before any refers to another.
  for (const char* name : {"!None", "EditorGlyphs", "MenuMain", "PlayGame"}) {
    CPlayfieldLayout* layout = NewLayout(name);
    Save(layout, std::string(folder) + name + ".PlayfieldLayout");
    delete layout;
  }
  GetPlayfieldLayoutList().SetSource("PlayfieldLayout", "Resources/Levels", 0);

  // The marker of where the level's board sits; the level editor places it.
  {
    CPlayfieldLayout* layout = NewLayout("EditorGlyphs");
    CPlayfieldLayer* glyphs = Layer("Glyphs");
    auto* marker = new CPropPositionMarker;
    marker->SetName("edit level");
    marker->SetInitialPositionInt({0, 0});
    glyphs->AppendProp(marker);
    layout->AddLayer(glyphs);
    Save(layout, std::string(folder) + "EditorGlyphs.PlayfieldLayout");
    delete layout;
  }

  {
    CPlayfieldLayout* layout = NewLayout("MenuMain");
    CPlayfieldLayer* background = Layer("Background");
    background->AppendProp(Panel("Backdrop", 0, 0, 800, 600, "16,20,48,255"));
    background->AppendProp(Panel("Title Band", 0, 110, 800, 230, "32,44,96,255"));
    layout->AddLayer(background);
    CPlayfieldLayer* front = Layer("Front");
    front->AppendProp(Text("Title", "Trovel", 400, 130, "Title"));
    auto* play = new CStatementGotoPlayfieldLayout;
    play->m_Playfield = LayoutIndex("PlayGame");
    front->AppendProp(Button("Play", "Play", 400, 330, play));
    front->AppendProp(Button("Quit", "Quit", 400, 410, new CStatementExitGame));
    layout->AddLayer(front);
    Save(layout, std::string(folder) + "MenuMain.PlayfieldLayout");
    delete layout;
  }

  {
    CPlayfieldLayout* layout = NewLayout("PlayGame");
    CPlayfieldLayer* background = Layer("Background");
    background->AppendProp(Panel("Backdrop", 0, 0, 800, 600, "24,40,24,255"));
    layout->AddLayer(background);
    CPlayfieldLayer* front = Layer("Front");
    front->AppendProp(Text("Caption", "The board comes here", 400, 60, "Small White"));
    auto* back = new CStatementGotoPlayfieldLayout;
    back->m_Playfield = LayoutIndex("MenuMain");
    front->AppendProp(Button("Back", "Back", 400, 540, back));
    layout->AddLayer(front);
    Save(layout, std::string(folder) + "PlayGame.PlayfieldLayout");
    delete layout;
  }
}

void WriteFonts() {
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
  struct Font {
    const char* m_Name;
    const char* m_Size;
    const char* m_Colour;
  };
  // clang-format off
  const Font fonts[] = {
      {"!None",       "12", "255,255,255,255"},
      {"Small White", "18", "255,255,255,255"},
      {"Small Blue",  "18", "110,160,255,255"},
      {"Title",       "64", "255,214,120,255"},
  };
  // clang-format on
  for (const Font& f : fonts) {
    CFont font;
    Set(&font, "Font Family", kFontFile);
    Set(&font, "Point Size", f.m_Size);
    Set(&font, "Generated Color", f.m_Colour);
    Save(&font, std::string("Resources/Fonts/") + f.m_Name + ".FONT.TXT");
  }
  GetFontList().Init("Fonts", "Resources|Fonts", 0);
}

// The worm kinds' default pictures: a 16-pixel body texture, a head and a tail.
void WriteSnakeImages() {
  WriteImage("Resources/-Default Snake Body/a.tga", 16, 16, [](int x, int y) {
    const float across = std::fabs(y - 7.5f) / 8.0f;
    const uint8_t shade = static_cast<uint8_t>(120 + 100 * (1.0f - across) + ((x / 4) % 2) * 20);
    return CColor::CColorRGBA(static_cast<uint8_t>(shade / 3), shade, static_cast<uint8_t>(shade / 4), 255);
  });
  WriteImage("Resources/-Default Snake Head/a.tga", 16, 16, [](int x, int y) {
    const float d = std::hypot(x - 7.5f, y - 7.5f);
    if (d >= 7.5f) return CColor::CColorRGBA(0, 0, 0, 0);
    if ((x == 10 || x == 11) && (y == 5 || y == 10)) return CColor::CColorRGBA(0, 0, 0, 255);
    return CColor::CColorRGBA(70, 200, 60, 255);
  });
  WriteImage("Resources/-Default Snake Tail/a.tga", 16, 16, [](int x, int y) {
    const float half = 7.5f * (1.0f - x / 16.0f);
    return std::fabs(y - 7.5f) <= half ? CColor::CColorRGBA(60, 170, 50, 255) : CColor::CColorRGBA(0, 0, 0, 0);
  });
}

// One kind of worm, with the defaults the kinds start from.
void WriteWorms() {
  CTazelWormStyleSheet worm;
  Set(&worm, "Move Rate", "1.5");
  Set(&worm, "Body Texture", "Default Snake Body");
  Set(&worm, "Head Sequence Index", "Default Snake Head");
  Set(&worm, "Eating Sequence Index", "Default Snake Head");
  Set(&worm, "Tail Sequence Index", "Default Snake Tail");
  Set(&worm, "Color", "255,255,255,255");
  Save(&worm, "Resources/Worms/Garden Worm.WormStyleSheet");
}

void WriteSequences() {
  WriteImage("Resources/-!None/a.tga", 1, 1, [](int, int) { return CColor::CColorRGBA(0, 0, 0, 0); });
  const CColor white = CColor::CColorRGBA(255, 255, 255, 255);
  // The 19 cursors of the window toolkit, the editor's and the menus' own.
  for (const char* name :
       {"MouseCursor", "Text Cursor", "Set X Cursor", "Set Y Cursor", "Set XY Cursor", "Can Move Cursor",
        "Moving Cursor", "Can Move X Cursor", "Moving X Cursor", "Can Move Y Cursor", "Moving Y Cursor",
        "Can Resize Cursor", "Resizing Cursor", "Can Resize Other Cursor", "Resizing Other Cursor",
        "Page Up Cursor", "Page Down Cursor", "Page Left Cursor", "Page Right Cursor", "EditorMouseCursor"}) {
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
  WriteSnakeImages();
  // The ghost's recording indicator and its mouse with the clicks.
  if (!WriteGhostContentImages("Resources")) Fail("could not write the ghost's pictures");
  // Each built once through the list, which writes its properties beside its images.
  CSequenceList& sequences = GetSequenceList();
  sequences.Init("Sequences", "Resources", 0);
  for (int32_t i = 0; i < sequences.GetCount(); ++i)
    if (!sequences.GetAt(i)) Fail(std::string("sequence ") + sequences.GetItemNameText(i) + " did not build");
}

void WriteSplash() {
  // The start-up picture: the title band of the menu on its dark ground.
  WriteImage("Resources/Splash.tga", 400, 150, [](int x, int y) {
    const bool rim = x < 3 || y < 3 || x >= 397 || y >= 147;
    return rim ? CColor::CColorRGBA(255, 214, 120, 255) : CColor::CColorRGBA(32, 44, 96, 255);
  });
}

void WriteSounds() {
  const long rate = 22050;
  WriteBytes("Sounds/!None.wav", PcmWave(std::vector<float>(220, 0.0f), rate));
  WriteBytes("Sounds/UI/Button Switch.wav", PcmWave(Tone(0.08, rate, {880.0}, 0.4), rate));
  WriteBytes("Sounds/ScreenShot.ogg", OggVorbis(Tone(0.25, rate, {1320.0, 990.0}, 0.4), rate));
  WriteBytes("Music/!None.ogg", OggVorbis(std::vector<float>(rate / 2, 0.0f), rate));
  // A slow arpeggio, quiet: the menus' music.
  WriteBytes("Music/Theme.ogg",
             OggVorbis(Tone(8.0, rate, {220.0, 277.2, 329.6, 440.0, 329.6, 277.2, 246.9, 293.7}, 0.15), rate));

  GetSoundList().Scan("Sounds", "Sounds", ".wav", ".ogg");
  // Every sound is its own audio object ("!None" first by name); "Audio.txt" adds none yet.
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
  CTazelData common;
  Set(&common, "Primitive Open Filled by Depth", "3");
  if (common.m_OpenFilledCount == 3) {
    common.m_pOpenFilledByDepth[1].Set(170, 200, 255, 160);
    common.m_pOpenFilledByDepth[2].Set(110, 150, 255, 180);
  }
  Save(&common, "Resources/CommonTazelData.Object");
}

}  // namespace

int main(int argc, char** argv) {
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

  WriteBytes("-Credits.txt",
             "Trovel\r\n\r\nA puzzle of shapes and glyphs.\r\n\r\nFont: DejaVu Sans (Bitstream Vera license)\r\n");
  WriteFonts();
  WriteSequences();
  WriteSplash();
  WriteSounds();
  WriteGeneralObjects();
  WriteParticlesAndQuality();
  if (!WriteBoardContent(DString("."))) Fail("could not write the board content");
  WriteLayouts();
  WriteWorms();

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
      if (!source.m_pList->GetObject(i)) Fail(std::string("could not load ") + source.m_pList->GetItemNameText(i));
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
