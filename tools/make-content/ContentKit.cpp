/*
 * Makes the game's data files: it paints images, synthesises sounds, builds props and saves
 * layouts, level sets, fonts and tuning values under "Resources", relative to the working
 * directory. Layouts and level sets gather in shared maps, so several areas can add to one object
 * before it is written and freed. The order matters: the empty layouts are saved before anything
 * asks for a layout's index, and fonts are written before the layouts are saved, because labels
 * and line spacing are then measured from the recorded point sizes. Problems are printed and
 * counted while the work goes on.
 */
#include "ContentKit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include "core/FileOpen.h"
#include "core/FileUtils.h"
#include "frame/Frame.h"
#include "frame/Sequence.h"
#include "frame/StandAloneFrame.h"
#include "frame/TgaFileIO.h"
#include "game/LevelSet.h"
#include "game/TazelData.h"
#include "object/ClassInfo.h"
#include "object/Property.h"
#include "platform/sound/OggVorbisWriter.h"
#include "platform/sound/WaveFileWriter.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "script/PropButton.h"
#include "script/PropText.h"
#include "script/SmallProps.h"
#include "vector/Font.h"
#include "vector/FontList.h"
#include "vector/FreeTypeGlyphSource.h"

namespace fs = std::filesystem;

namespace content {

void MakeParent(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  // A bare file name has an empty parent, and then there is no folder to make.
  if (!parent.empty()) fs::create_directories(parent);
}

int g_Failures = 0;

// Returns to its caller, so one run can report many problems; LayoutIndex, for one, still hands
// back its negative index afterwards.
void Fail(const std::string& what) {
  std::fprintf(stderr, "make-content: %s\n", what.c_str());
  ++g_Failures;
}

// The property is found by its text name at run time, so a misspelt name shows up only as a
// failure when the tool runs, and the object keeps its old value.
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
  // Binary mode keeps the "\r\n" that callers write; text mode on Windows would turn it into
  // "\r\r\n".
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  // A file that did not open leaves the stream failed as well, so this one test after the write
  // also catches that.
  if (!out) Fail("could not write " + path);
}

// Images

void Frames(const char* sequence, int count, int width, int height,
            const std::function<CColor(int frame, int x, int y)>& paint) {
  for (int frame = 0; frame < count; ++frame) {
    char path[128];
    // Two digits keep the names in frame order when sorted as text, up to 100 frames. The "/-" in
    // the path also tells WriteImage that this is a sequence picture.
    std::snprintf(path, sizeof path, "Resources/-%s/f%02d.tga", sequence, frame);
    WriteImage(path, width, height, [&](int x, int y) { return paint(frame, x, y); });
  }
}

void WriteImage(const std::string& path, int width, int height, const Painter& paint) {
  CFrame frame;
  // 32 bits keep the painter's alpha, which the cursor needs for the clear pixels around its
  // arrow.
  frame.Create(width, height, 32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) frame.SetPixel(x, y, paint(x, y));
  MakeParent(path);
  if (!WriteFrameAsTGA(&frame, path.c_str(), kOpenUnchangedName)) Fail("could not write " + path);
  // A picture outside a sequence folder is a stand-alone image, whose build options the game
  // writes beside it on first use when they are missing: ship them, so a start writes nothing.
  if (path.find("/-") == std::string::npos) {
    CStandAloneFrame options;
    options.ResetAllPropertiesToDefault();
    Save(&options, fs::path(path).replace_extension(".txt").string());
  }
}

void SetTopLeftHotSpot(const std::string& sequence) {
  CSequence properties;
  Set(&properties, "Center Hot Spot", "0");
  Save(&properties, "Resources/-" + sequence + "/Properties.txt");
}

// The arrow of the mouse: white with a black rim, its tip at the top left.
CColor ArrowPixel(int x, int y, const CColor& fill) {
  // y / 2 is whole-number division, which gives the slanted right edge. In row 10 the arrow covers
  // x = 0 to 8: 0, 7 and 8 are rim, 1 to 6 are fill. Row 17 is rim throughout and closes the
  // shape.
  const bool inside = x <= y && x + y / 2 < 14 && y < 18;
  const bool rim = inside && (x == 0 || x == y || x + y / 2 >= 12 || y == 17);
  if (rim) return CColor::CColorRGBA(0, 0, 0, 255);
  if (inside) return fill;
  return CColor::CColorRGBA(0, 0, 0, 0);
}

void MakeCursor(const std::string& name, const CColor& fill) {
  WriteImage("Resources/-" + name + "/a.tga", 20, 20, [&](int x, int y) { return ArrowPixel(x, y, fill); });
  // The arrow points with its top left pixel: that is where a click lands.
  SetTopLeftHotSpot(name);
}

// Sounds

std::vector<float> Tone(double seconds, long rate, const std::vector<double>& notes, double volume) {
  std::vector<float> samples(static_cast<size_t>(seconds * rate));
  // The + 1 keeps i / per inside the list: 10 samples and 3 notes give per = 4, and the last
  // sample picks 9 / 4 = 2. With per = 3 it would pick note 3, past the end.
  const size_t per = notes.empty() ? samples.size() : samples.size() / notes.size() + 1;
  for (size_t i = 0; i < samples.size(); ++i) {
    // Without notes the samples stay zero, which makes a silence of the given length.
    if (notes.empty()) break;
    const double hz = notes[i / per];
    const double t = static_cast<double>(i % per) / rate;
    // t restarts with each note, so each fades in from nothing over 1 / 200 s (5 ms), which avoids
    // a click at its start, and then decays to about 5 % after a second.
    const double envelope = std::exp(-3.0 * t) * std::min(1.0, t * 200.0);
    samples[i] =
        static_cast<float>(volume * envelope * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate));
  }
  return samples;
}

std::string PcmWave(const std::vector<float>& samples, uint32_t rate) {
  std::string data;
  // Samples must stay within about -1 to 1, since 32000 leaves little room below the 16-bit limit
  // of 32767. 0.5 becomes 16000; -0.5 becomes -16000, stored as 49536.
  for (float s : samples) soundfile::PutHalf(data, static_cast<uint16_t>(static_cast<int16_t>(s * 32000.0f)));
  return soundfile::PcmWave(1, 16, rate, data);
}

std::string OggVorbis(const std::vector<float>& samples, long rate) {
  // The encoder fetches each sample through the callback, which ignores the channel because the
  // sound is mono. An empty result means failure and is still returned.
  std::string out =
      soundfile::OggVorbis(1, rate, static_cast<long>(samples.size()), 0.3f, 4711,
                           [&](int, long frame) { return samples[static_cast<size_t>(frame)]; });
  if (out.empty()) Fail("the Vorbis encoder refused its settings");
  return out;
}

// Props

void Rectangle(CPropPolygon* prop, float left, float top, float right, float bottom) {
  const FPoint corners[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
  Polygon2D& polygon = prop->GetPolygonRef();
  // Without this a second call would add four more corners to the old outline.
  polygon.Clear();
  polygon.AppendPoints(corners, 4);
  polygon.Close();
}

CPropPolygonFilled* Panel(const char* name, float left, float top, float right, float bottom,
                          const char* colour) {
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

CPropButton* Button(const char* name, const char* label, int x, int y, CStatement* onRelease) {
  auto* button = new CPropButton;
  button->SetName(name);
  button->SetInitialPositionInt({x, y});
  Rectangle(button, -100.0f, -25.0f, 100.0f, 25.0f);
  Set(button, "Button Text", label);
  // Each state has a font of its own, and CentreButtonLabels later works out a text offset for
  // each of the three.
  for (const char* font : {"Normal Text Font", "Mouse Over Text Font", "Mouse Pressed Text Font"})
    Set(button, font, "Small White");
  Set(button, "Color", "40,70,140,255");
  Set(button, "Over Polygon Color", "70,110,200,255");
  Set(button, "Press Polygon Color", "20,40,90,255");
  for (const char* fill : {"Normal Fill Polygon", "Over Fill Polygon", "Press Fill Polygon"})
    Set(button, fill, "1");
  Set(button, "Horizontal Justification", "Justify Center");
  Set(button, "Release Sound", "UI/Button Click");
  button->m_pLeftReleased = onRelease;
  return button;
}

CPlayfieldLayer* Layer(const char* name) {
  auto* layer = new CPlayfieldLayer;
  layer->SetName(name);
  return layer;
}

// Layouts

namespace {

const char kLayoutFolder[] = "Resources/Levels/";

// A static inside a function is made on first use. The areas' LayoutNames objects are built before
// main, in no fixed order between files, so a plain global list might not exist yet when they add
// to it.
std::vector<std::string>& DeclaredLayouts() {
  static std::vector<std::string> names;
  return names;
}

// Owns the layouts until SaveContentLayouts; pointers from ContentLayout must not be used after
// that.
std::map<std::string, std::unique_ptr<CPlayfieldLayout>>& FilledLayouts() {
  static std::map<std::string, std::unique_ptr<CPlayfieldLayout>> layouts;
  return layouts;
}

std::map<std::string, std::unique_ptr<CPropTazelLevelSet>>& LevelSets() {
  static std::map<std::string, std::unique_ptr<CPropTazelLevelSet>> sets;
  return sets;
}

bool IsDeclared(const std::string& name) {
  for (const std::string& declared : DeclaredLayouts())
    if (declared == name) return true;
  return false;
}

}  // namespace

LayoutNames::LayoutNames(std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (!IsDeclared(name)) DeclaredLayouts().push_back(name);
}

void SaveEmptyLayouts() {
  for (const std::string& name : DeclaredLayouts()) {
    CPlayfieldLayout layout;
    layout.SetName(name.c_str());
    Save(&layout, kLayoutFolder + name + ".PlayfieldLayout");
  }
  // The list gets its source only after the files are in the folder; from here on LayoutIndex can
  // find them.
  GetPlayfieldLayoutList().SetSource("PlayfieldLayout", "Resources/Levels", 0);
}

int32_t LayoutIndex(const char* name) {
  const int32_t index = GetPlayfieldLayoutList().Find(name);
  if (index < 0) Fail(std::string("no layout ") + name);
  return index;
}

CPlayfieldLayout* ContentLayout(const char* name) {
  // An undeclared layout has no empty file from SaveEmptyLayouts, so others may not find its
  // index. It is reported but still made, so the caller can go on.
  if (!IsDeclared(name)) Fail(std::string("layout ") + name + " is filled but was never named");
  // The map adds a null entry for a new name, and the reference lets the new layout be stored
  // straight into it.
  std::unique_ptr<CPlayfieldLayout>& layout = FilledLayouts()[name];
  if (!layout) {
    layout = std::make_unique<CPlayfieldLayout>();
    layout->SetName(name);
  }
  return layout.get();
}

CPlayfieldLayer* ContentLayer(CPlayfieldLayout* layout, const char* name) {
  for (uint32_t i = 0; i < layout->GetLayerCount(); ++i) {
    CPlayfieldLayer* layer = layout->GetLayer(i);
    if (layer != nullptr && layer->GetName().CompareToText(name) == 0) return layer;
  }
  // New layers go to the end, so the order in which areas first ask for layers is their order in
  // the layout.
  CPlayfieldLayer* layer = Layer(name);
  layout->AddLayer(layer);
  return layer;
}

void ReplaceContentLayout(const char* name, CPlayfieldLayout* layout) {
  if (!IsDeclared(name)) Fail(std::string("layout ") + name + " is filled but was never named");
  // Takes ownership and deletes the layout held before, so older pointers to it die here. The new
  // one must come from new and must not be the one already held.
  FilledLayouts()[name].reset(layout);
}

CPlayfieldLayout* Overlay(const char* name, const char* caption) {
  CPlayfieldLayout* layout = ContentLayout(name);
  Set(ContentLayer(layout, "Background"), "Flatten If Named Background", "0");
  CPlayfieldLayer* front = ContentLayer(layout, "Front");
  // The band runs from 190 to 610, so its middle, 400, is the caption's x.
  front->AppendProp(Panel("Band", 190, 150, 610, 450, "32,44,96,230"));
  front->AppendProp(Text("Caption", caption, 400, 170, "Small White"));
  return layout;
}

namespace {

// Filled by WriteFont under the bare font name and read by MeasureFont; a font not written in this
// run cannot be measured.
std::map<std::string, float>& FontPointSizes() {
  static std::map<std::string, float> sizes;
  return sizes;
}

struct SFontMeasure {
  float m_CapitalMiddle;  // below the y the font draws at
  int32_t m_Descent;
};

// A capital "H" measured on the glyph cell the game will draw: its top row sits at the cell's
// offset y (1 - descent) below the y the text is drawn at.
bool MeasureFont(int32_t fontIndex, SFontMeasure& out) {
  // Only successes are remembered, so a font that could not be measured is tried again at the next
  // call.
  static std::map<int32_t, SFontMeasure> measured;
  if (auto found = measured.find(fontIndex); found != measured.end()) {
    out = found->second;
    return true;
  }
  // Items are named with their folder ("Fonts/Small White").
  const std::string item = GetFontList().GetItemNameText(fontIndex) ? GetFontList().GetItemNameText(fontIndex) : "";
  // "Fonts/Small White" is looked up as "Small White". Without a slash, rfind gives npos, and npos
  // + 1 wraps to 0, which keeps the whole name.
  auto size = FontPointSizes().find(item.substr(item.rfind('/') + 1));
  if (size == FontPointSizes().end()) return false;
  // This must be the font file that WriteFont names, or the measures would not fit the text drawn.
  CFreeTypeFont face("Resources/Fonts/DejaVuSans.ttf", size->second);
  CFrame cell;
  CRect ink{};
  if (!face.RenderGlyph(cell, 'H', CColor::CColorRGBA(255, 255, 255, 255)) || !cell.GetContentBounds(ink)) return false;
  // With a cell offset of -4 and ink from 6 to 16 the middle is -4 + 11 = 7, and the descent is 1
  // + 4 = 5.
  out.m_CapitalMiddle = float(cell.GetOffsetY()) + float(ink.top + ink.bottom) / 2.0f;
  out.m_Descent = 1 - cell.GetOffsetY();
  measured[fontIndex] = out;
  return true;
}

bool CapitalMiddle(int32_t fontIndex, float& middle) {
  SFontMeasure measure{};
  if (!MeasureFont(fontIndex, measure)) return false;
  middle = measure.m_CapitalMiddle;
  return true;
}

// Finds the buttons and texts of a layout, however deep they sit in other objects.
class ButtonFinder : public CPropertyVisitor {
 public:
  void VisitObject(CObject* object) override {
    if (auto* button = dynamic_cast<CPropButton*>(object)) m_Buttons.push_back(button);
    if (auto* text = dynamic_cast<CPropText*>(object)) m_Texts.push_back(text);
  }
  void VisitReference(int32_t, CProperty*, void*) override {}
  // Borrowed pointers: the visited layout keeps the objects and must outlive their use.
  std::vector<CPropButton*> m_Buttons;
  std::vector<CPropText*> m_Texts;
};

// A font steps from one line to the next by less than its cell (by the descent, twice, less
// one), so the lines of a text left at the class's 2 pixels between them would touch: texts
// get the room their font's descent needs.
void SpaceTextLines(CPlayfieldLayout* layout) {
  ButtonFinder finder;
  layout->Accept(&finder);
  for (CPropText* text : finder.m_Texts) {
    SFontMeasure measure{};
    // A line gap other than the default 2 was chosen by an area and stays. Texts without a
    // measurable font are passed over without a failure.
    if (text->m_ExtraLineHeight != 2 || text->m_Font <= 0 || !MeasureFont(text->m_Font, measure)) continue;
    // A descent of 5 gives 2 * 5 - 1 = 9 pixels.
    text->m_ExtraLineHeight = 2 * measure.m_Descent - 1;
  }
}

// A label's capitals midway between the top and the bottom of its button, in every state's
// font: the fonts draw from the top of a cell that starts above the text, so no one offset
// suits every font and every button height.
void CentreButtonLabels(CPlayfieldLayout* layout) {
  ButtonFinder finder;
  layout->Accept(&finder);
  for (CPropButton* button : finder.m_Buttons) {
    // A button with neither fixed nor scripted text has no label to place.
    if (button->m_ButtonText.m_Text.IsEmpty() && button->m_pScriptedText == nullptr) continue;
    const Polygon2D& outline = button->GetPolygonRef();
    if (outline.GetCount() == 0) continue;
    // The extent comes from all the points, since an outline need not be a rectangle or lie evenly
    // about the button's position.
    float top = outline.GetPoint(0).y, bottom = top;
    for (uint32_t i = 1; i < outline.GetCount(); ++i) {
      top = std::min(top, outline.GetPoint(i).y);
      bottom = std::max(bottom, outline.GetPoint(i).y);
    }
    const std::pair<int32_t, CIntPair*> states[] = {{button->m_NormalFont, &button->m_NormalTextOffset},
                                                   {button->m_OverFont, &button->m_OverTextOffset},
                                                   {button->m_PressedFont, &button->m_PressedTextOffset}};
    for (const auto& [font, offset] : states) {
      float middle = 0.0f;
      // A state with no font set keeps its offset.
      if (font <= 0) continue;
      if (!CapitalMiddle(font, middle)) {
        Fail(std::string("no measure of the label font of ") + button->GetName().GetText());
        continue;
      }
      // Replaces any y offset set earlier and leaves x alone. An outline from -25 to 25 has its
      // middle at 0, so capitals centred 7 below the text's y need an offset of -7.
      offset->y = int32_t(std::lround((top + bottom) / 2.0f - middle));
    }
  }
}

}  // namespace

void SaveContentLayouts() {
  for (auto& [name, layout] : FilledLayouts()) {
    // Done at saving, when the areas have added their props; the font list must already know the
    // fonts, as they are looked up by index.
    CentreButtonLabels(layout.get());
    SpaceTextLines(layout.get());
  }
  for (auto& [name, layout] : FilledLayouts()) Save(layout.get(), kLayoutFolder + name + ".PlayfieldLayout");
  // Frees the layouts; a later ContentLayout would start again from an empty one.
  FilledLayouts().clear();
}

CPropTazelLevelSet* ContentLevelSet(const char* name) {
  std::unique_ptr<CPropTazelLevelSet>& set = LevelSets()[name];
  // References to a set are written by its name, which the list must know before the set is
  // saved. "!None" comes first, as in the game's list.
  for (const char* entry : {"!None", name})
    if (GetLevelSetList().Find(entry) < 0) GetLevelSetList().AddEntry(DString(entry));
  if (!set) {
    set = std::make_unique<CPropTazelLevelSet>();
    set->ResetAllPropertiesToDefault();
    set->SetName(DString(name));
  }
  return set.get();
}

void SaveContentLevelSets() {
  const std::string folder = "Resources/LevelSets";
  // The files below are saved with the argument 0x20, where Save passes 0, so the folder is made
  // here instead of by MakeParent.
  if (!LevelSets().empty() && !CreateFolderChain(folder.c_str())) Fail("could not make " + folder);
  for (auto& [name, set] : LevelSets()) {
    const std::string path = folder + "/" + name + ".VarnelOrv";
    if (!set->SaveToFile(DString(path.c_str()), 0x20)) Fail("could not write " + path);
  }
  LevelSets().clear();
}

void WriteFont(const char* name, const char* pointSize, const char* colour) {
  CFont font;
  Set(&font, "Font Family", "Resources/Fonts/DejaVuSans.ttf");
  Set(&font, "Point Size", pointSize);
  Set(&font, "Generated Color", colour);
  Save(&font, std::string("Resources/Fonts/") + name + ".FONT.TXT");
  // Kept as a number so that MeasureFont can open the face at the size the font file asks for.
  FontPointSizes()[name] = std::strtof(pointSize, nullptr);
}

CTazelData& ContentTazelData() {
  // Never destroyed: it outlives the lists its properties name.
  static CTazelData* common = new CTazelData;
  return *common;
}

void SaveContentTazelData() { Save(&ContentTazelData(), "Resources/CommonTazelData.Object"); }

// Uses count because [] would add a null entry, which SaveContentLevelSets would then try to save.
bool HasContentLevelSet(const char* name) { return LevelSets().count(name) != 0; }

}  // namespace content
