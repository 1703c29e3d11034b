// The worms: one kind with the defaults the kinds start from, and its pictures.
#include <cmath>

#include "ContentKit.h"
#include "game/elements/Worm.h"

namespace content {

// A 16-pixel body texture, a head and a tail.
void WriteWormFiles() {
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

void WriteWormObjects() {
  CTazelWormStyleSheet worm;
  Set(&worm, "Move Rate", "1.5");
  Set(&worm, "Body Texture", "Default Snake Body");
  Set(&worm, "Head Sequence Index", "Default Snake Head");
  Set(&worm, "Eating Sequence Index", "Default Snake Head");
  Set(&worm, "Tail Sequence Index", "Default Snake Tail");
  Set(&worm, "Color", "255,255,255,255");
  Save(&worm, "Resources/Worms/Garden Worm.WormStyleSheet");
}

}  // namespace content
