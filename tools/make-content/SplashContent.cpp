// The start-up picture's overlays ("Splash" in the frame overlay options): the name spelled in
// letter pictures, the line under it, a gem and the edition, over the picture "Splash". The
// letters are pictures of their own, "Letters/A" to "Letters/Z" in the image list.
#include <cstdint>
#include <string>

#include "ContentKit.h"
#include "frame/StandAloneFrame.h"
#include "ui/FrameOverlays.h"
#include "ui/SkinTheme.h"

namespace content {

namespace {

// 5 x 7 capitals, a row to a string, "#" set.
const char* const kLetters[26][7] = {
    {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"},  // A
    {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."},
    {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."},
    {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."},
    {"#####", "#....", "#....", "####.", "#....", "#....", "#####"},
    {"#####", "#....", "#....", "####.", "#....", "#....", "#...."},
    {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"},
    {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"},
    {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."},
    {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."},
    {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"},
    {"#....", "#....", "#....", "#....", "#....", "#....", "#####"},
    {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"},
    {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"},
    {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."},
    {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."},
    {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"},
    {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"},
    {".####", "#....", "#....", ".###.", "....#", "....#", "####."},
    {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."},
    {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."},
    {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."},
    {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."},
    {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"},
    {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."},
    {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"},  // Z
};
constexpr int kScale = 5;

void Put(CObject* object, const char* property, const char* text) { Set(object, property, text); }

// An overlay at its defaults, as the game reads one, so that what is saved is what the game
// would save back.
template <class T>
T* Fresh() {
  T* overlay = new T;
  overlay->ResetAllPropertiesToDefault();
  return overlay;
}

}  // namespace

void WriteSplashFiles() {
  // The overlays blit without blending: the pictures carry the splash's own ground.
  const CColor gold = CColor::CColorRGBA(255, 214, 120, 255), none = CColor::CColorRGBA(32, 44, 96, 255);
  for (int letter = 0; letter < 26; ++letter) {
    const std::string path = std::string("Resources/Letters/") + char('A' + letter) + ".tga";
    WriteImage(path, 5 * kScale, 7 * kScale,
               [&](int x, int y) { return kLetters[letter][y / kScale][x / kScale] == '#' ? gold : none; });
  }
  // A blue gem, the board's rhombus in small.
  WriteImage("Resources/Splash Gem.tga", 24, 24, [](int x, int y) {
    const int d = std::abs(x - 12) + std::abs(y - 12);
    if (d > 11) return CColor::CColorRGBA(32, 44, 96, 255);
    return d > 9 ? CColor::CColorRGBA(255, 214, 120, 255) : CColor::CColorRGBA(110, 160, 255, 255);
  });
}

void WriteSplashObjects() {
  // The image list and the skins as the game sets them up, for the overlays' names. The one
  // skin is the toolkit's classic theme, which the overlays' windows wear.
  GetStandAloneFrameList().SetSource("Frames", "Resources", 0);
  CJWindowClassicTheme classic;
  Save(&classic, "Resources/Skins/Classic.JWindowSkin");
  GetSkinList().SetSource("JWindowSkin", "Resources/Skins", 0);
  CFrameOverlayOptions options;
  options.ResetAllPropertiesToDefault();
  Put(&options, "Text Font", "Small White");
  Put(&options, "Frame To Preview On", "Splash");

  auto* name = Fresh<CFrameOverlayTextMadeOfImagesOverlay>();
  Put(name, "Text String", "TROVEL");
  Put(name, "Picture Of An A", "Letters/A");
  Put(name, "Space Between Letters", "8");
  Put(name, "Text Bounds Left", "0,14");
  Put(name, "Text Bounds Width", "400");
  Put(name, "Justification", "Justify Center");
  options.AddOverlay(name);

  auto* line = Fresh<CFrameOverlayTextOverlay>();
  Put(line, "Text String", "A puzzle of shapes and glyphs");
  Put(line, "Text Bounds Left", "0,62");
  Put(line, "Text Bounds Width", "400");
  Put(line, "Justification", "Justify Center");
  options.AddOverlay(line);

  for (const char* at : {"60,96", "316,96"}) {
    auto* gem = Fresh<CFrameOverlayFrameOverlay>();
    Put(gem, "Image", "Splash Gem");
    Put(gem, "Position", at);
    options.AddOverlay(gem);
  }

  // The edition line shows while its switch is anything but "0" or empty.
  auto* edition = Fresh<CConditionalFrameOverlay>();
  Put(edition, "String To Check", "1");
  auto* linux = Fresh<CFrameOverlayTextOverlay>();
  Put(linux, "Text String", "Linux edition");
  Put(linux, "Text Font", "Small Blue");
  Put(linux, "Text Bounds Left", "0,98");
  Put(linux, "Text Bounds Width", "400");
  Put(linux, "Justification", "Justify Center");
  Put(linux, "Opacity", "0.8");
  edition->m_pWhenNotEmpty = linux;
  options.AddOverlay(edition);

  // The hint that a key skips the pictures, in the toolkit's classic look: a framed window round
  // it with a button on it, as the game's own windows look.
  auto* window = Fresh<CFrameOverlayJWindowOverlay>();
  Put(window, "Skin Theme", "Classic");
  Put(window, "Position", "40,124");
  Put(window, "Size", "320,70");
  Put(window, "Transparent Background", "1");
  Put(window, "Title", "Starting");
  options.AddOverlay(window);
  auto* skip = Fresh<CFrameOverlayJButtonOverlay>();
  Put(skip, "Skin Theme", "Classic");
  Put(skip, "Position", "132,158");
  Put(skip, "Title", "Any key skips");
  options.AddOverlay(skip);

  // For the designers: where the loading messages come over the picture, and where a skip
  // button would stand.
  auto* marker = Fresh<CFrameOverlayPositionMarker>();
  Put(marker, "ID", "Loading");
  Put(marker, "Title", "loading messages");
  Put(marker, "Position", "48,184");
  Put(marker, "Size", "304,8");
  options.AddOverlay(marker);

  auto* button = Fresh<CFrameOverlayButton>();
  Put(button, "ID", "Skip");
  Put(button, "Title", "Skip");
  Put(button, "Position", "300,158");
  Put(button, "Size", "50,22");
  Put(button, "Skin Theme", "Classic");
  Put(button, "Tool Tip", "Skip the start-up pictures");
  options.AddOverlay(button);

  Save(&options, "Resources/Splash.FOO");
}

}  // namespace content
