/*
 * Paints small 32-bit images pixel by pixel from formulas and saves each as "a.tga" in a folder of
 * its own. WriteGhostContentImages hands Write a size and a painter, and Write calls the painter
 * once per pixel; the four mouse images differ only in the button flags.
 */
#include "player/GhostContent.h"

#include <filesystem>

#include "core/FileOpen.h"
#include "frame/Frame.h"
#include "frame/TgaFileIO.h"

namespace {

// An arrow with its tip at the top left; the clicked buttons' halves of a small mouse body
// beside it are lit.
CColor MousePixel(int x, int y, bool left, bool right) {
  // In row 10 the arrow covers x 0 to 8, of which 0, 7 and 8 are rim. The rim lies inside the
  // arrow, so it is tested first.
  const bool arrow = x <= y && x + y / 2 < 14 && y < 18;
  const bool rim = arrow && (x == 0 || x == y || x + y / 2 >= 12 || y == 17);
  if (rim) return CColor::CColorRGBA(0, 0, 0, 255);
  if (arrow) return CColor::CColorRGBA(255, 255, 255, 255);
  const bool body = x >= 14 && x < 24 && y >= 14 && y < 28;
  if (!body) return CColor::CColorRGBA(0, 0, 0, 0);
  const bool top = y < 20;
  if (top && x < 19 && left) return CColor::CColorRGBA(255, 60, 60, 255);
  if (top && x >= 19 && right) return CColor::CColorRGBA(255, 60, 60, 255);
  return CColor::CColorRGBA(200, 200, 200, 255);
}

// A red dot and the letters' place: the recording indicator.
CColor RecPixel(int x, int y) {
  // The centre of 16 pixels is 7.5 and the radius 6: (2, 7) gives 30.5 and is red, (1, 7) gives
  // 42.5 and is transparent.
  const float dx = static_cast<float>(x) - 7.5f;
  const float dy = static_cast<float>(y) - 7.5f;
  if (dx * dx + dy * dy < 36.0f) return CColor::CColorRGBA(230, 20, 20, 255);
  return CColor::CColorRGBA(0, 0, 0, 0);
}

template <typename Painter>
bool Write(const std::string& folder, const std::string& name, int width, int height, Painter paint) {
  std::string path = folder + "/-" + name + "/a.tga";
  std::error_code error;
  std::filesystem::create_directories(folder + "/-" + name, error);
  CFrame frame;
  frame.Create(width, height, 32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) frame.SetPixel(x, y, paint(x, y));
  return WriteFrameAsTGA(&frame, path.c_str(), kOpenUnchangedName);
}

}  // namespace

bool WriteGhostContentImages(const std::string& resourcesFolder) {
  bool ok = Write(resourcesFolder, "Rec", 16, 16, RecPixel);
  struct Mouse {
    const char* name;
    bool left, right;
  };
  for (Mouse m : {Mouse{"ShowMouse", false, false}, Mouse{"ShowClickLeft", true, false},
                  Mouse{"ShowClickRight", false, true}, Mouse{"ShowClickBoth", true, true}}) {
    // Write stands before "&& ok", so the remaining images are still written after one fails.
    ok = Write(resourcesFolder, m.name, 24, 28,
               [&](int x, int y) { return MousePixel(x, y, m.left, m.right); }) &&
         ok;
  }
  return ok;
}
