#include "blit/BlitTables.h"

#include <algorithm>

#include "blit/Palette.h"

uint32_t Blue5Table[256];
uint32_t Green555Table[256];
uint32_t Red555Table[256];
uint32_t Red565Table[256];
uint32_t Green565Table[256];
uint32_t AlphaMultiplyTable[256][256];
uint32_t AlphaStepTable[256];
uint32_t Palette565Table[256];
uint32_t Palette555Table[256];

CPalette LookupTableA;
CPalette LookupTableB;
CPalette ColourIndexMap565;

namespace {

CPalette s_GamePalette;
CPalette s_DefaultPalette;

bool ChannelTablesBuilt() { return Blue5Table[128] != 0; }

// Nearest step of a channel of 31 or 63 steps: the single-precision factor times i, plus one
// half, truncated. No i in 0..255 falls on a half.
uint32_t RoundChannel(float factor, uint32_t i) { return uint32_t(factor * float(i) + 0.5f); }

// The packing before the tables exist: each channel rounded by adding half a step and shifting,
// capped at its largest value; green keeps greenBits bits.
uint32_t PackByShifts(uint32_t red, uint32_t green, uint32_t blue, uint32_t greenBits) {
  const uint32_t greenDrop = 8 - greenBits;
  uint32_t r = std::min((red + 4) >> 3, 31u);
  uint32_t g = std::min((green + (1u << (greenDrop - 1))) >> greenDrop, (1u << greenBits) - 1);
  uint32_t b = std::min((blue + 4) >> 3, 31u);
  return (r << (5 + greenBits)) | (g << 5) | b;
}

}  // namespace

CPalette& GetGamePalette() { return s_GamePalette; }
CPalette& GetDefaultPalette() { return s_DefaultPalette; }

uint32_t PackColor565(uint32_t red, uint32_t green, uint32_t blue) {
  red &= 255;
  green &= 255;
  blue &= 255;
  if (ChannelTablesBuilt()) return Red565Table[red] + Green565Table[green] + Blue5Table[blue];
  return PackByShifts(red, green, blue, 6);
}

uint32_t PackColor555(uint32_t red, uint32_t green, uint32_t blue) {
  red &= 255;
  green &= 255;
  blue &= 255;
  if (ChannelTablesBuilt()) return Red555Table[red] + Green555Table[green] + Blue5Table[blue];
  return PackByShifts(red, green, blue, 5);
}

namespace {

void FillAlphaTables() {
  for (uint32_t a = 0; a < 256; ++a) {
    for (uint32_t c = 0; c < 256; ++c) AlphaMultiplyTable[a][c] = a * c / 255;
  }
  if (AlphaStepTable[128] == 0) {
    for (uint32_t i = 0; i < 256; ++i) AlphaStepTable[i] = 5 - 6 * i / 256;
  }
}

// The alpha tables do not change how colours pack, so they are ready before start-up: a blit type
// whose alpha is set early, or a blit before the colour tables exist, already finds its row.
struct AlphaTablesAtLoad {
  AlphaTablesAtLoad() { FillAlphaTables(); }
} s_AlphaTablesAtLoad;

}  // namespace

void BuildBlitColorTables() {
  const float factor5 = 31.0f / 255.0f;
  const float factor6 = 63.0f / 255.0f;
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t five = RoundChannel(factor5, i);
    Blue5Table[i] = five;
    Green555Table[i] = five << 5;
    Red555Table[i] = five << 10;
    Red565Table[i] = five << 11;
    Green565Table[i] = RoundChannel(factor6, i) << 5;
  }
  FillAlphaTables();
}

void BuildPaletteColorTables(const CPalette& palette) {
  const uint8_t* data = palette.GetData();
  bool usable = data != nullptr && palette.GetDataSize() >= 768;
  Palette565Table[0] = 0;
  Palette555Table[0] = 0;
  for (uint32_t i = 1; i < 256; ++i) {
    if (!usable) {
      Palette565Table[i] = 0;
      Palette555Table[i] = 0;
      continue;
    }
    uint32_t blue = data[3 * i];
    uint32_t green = data[3 * i + 1];
    uint32_t red = data[3 * i + 2];
    // A black other than entry 0 must never pack to 0, the colour key of 16-bit frames.
    if (blue == 0 && green == 0 && red == 0) blue = 8;
    Palette555Table[i] = PackColor555(red, green, blue);
    Palette565Table[i] = PackColor565(red, green, blue);
  }
}
