// Colour packing and the blit tables: 8-bit channels packed into 5-6-5 and 5-5-5, alpha weights
// looked up instead of multiplied, and the 16-bit values of the 256 palette colours.
//
// The tables are filled once at start-up (BuildBlitColorTables) and read-only afterwards, except
// the palette tables, which change whenever the screen applies a palette. Until the channel
// tables exist the packers use a shift formula that rounds a few inputs differently.
#pragma once

#include <cstdint>

class CPalette;

extern uint32_t Blue5Table[256];               // round(i * 31 / 255)
extern uint32_t Green555Table[256];            // << 5
extern uint32_t Red555Table[256];              // << 10
extern uint32_t Red565Table[256];              // << 11
extern uint32_t Green565Table[256];            // round(i * 63 / 255) << 5
extern uint32_t AlphaMultiplyTable[256][256];  // [a][c] = a * c / 255, rounded down
extern uint32_t AlphaStepTable[256];           // 5 - 6 * i / 256, rounded down
extern uint32_t Palette565Table[256];          // entry 0 is 0; no other entry is 0
extern uint32_t Palette555Table[256];

uint32_t PackColor565(uint32_t red, uint32_t green, uint32_t blue);
uint32_t PackColor555(uint32_t red, uint32_t green, uint32_t blue);

void BuildBlitColorTables();
// From a palette's 768 bytes (blue, green, red); a palette without data gives 0 everywhere.
void BuildPaletteColorTables(const CPalette& palette);

// The global palettes of the blitter, empty until their owners fill them.
CPalette& GetGamePalette();
// The fixed palette a colour falls back to; "Normal" reads its data as the 15-bit index map.
CPalette& GetDefaultPalette();
extern CPalette LookupTableA;  // 8-bit blend table, 65,536 bytes when filled
extern CPalette LookupTableB;
extern CPalette ColourIndexMap565;  // index per 5-6-5 colour, 65,536 bytes when filled
