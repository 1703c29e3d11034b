// Font files through the glyph source: the face opened from the data folder, sized, and a
// few glyphs (with and without outlines, outside the first plane) built into cells.
#include "FuzzSupport.h"
#include "blit/Color.h"
#include "frame/Frame.h"
#include "vector/FreeTypeGlyphSource.h"

namespace {

// The seeds are real font files, copied in by scripts/fuzz-seeds.
void WriteSeeds(const std::string&) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Start(WriteSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteFile("Resources/Fonts/In.ttf", data, size);
  fuzz::Run([&] {
    CFreeTypeFont font("Resources/Fonts/In.ttf", size % 2 == 0 ? 12.0f : 31.0f);
    font.SetCharSize(96, 72);
    for (uint32_t code : {uint32_t('A'), uint32_t('j'), uint32_t(' '), uint32_t(0x263A), uint32_t(0x10041)}) {
      CFrame frame;
      font.RenderGlyph(frame, code, CColor::CColorRGBA(200, 100, 50, 255));
    }
  });
  return 0;
}
