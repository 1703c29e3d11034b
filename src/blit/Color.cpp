/*
 * Keeps a colour's channels, 24-bit copy and 5-6-5 value in step by writing them together in
 * StoreChannels. The palette index is costlier, so GetPaletteIndex searches for it on demand and
 * caches it under a flag, which Set and SetForGamePalette clear.
 */
#include "blit/Color.h"

#include "blit/BlitTables.h"
#include "blit/Palette.h"
#include "port/Clock.h"

// Opaque, each with the mark for matching in the default palette; 5-6-5 by the packing formula,
// which agrees with the tables for 0 and 255.
const CColor ColorWhite(255, 255, 255, 255, 0xFFFF, CColor::kUseDefaultPalette);
const CColor ColorBlack(0, 0, 0, 255, 0, CColor::kUseDefaultPalette);
const CColor ColorTransparentBlack(0, 0, 0, 0, 0, CColor::kUseDefaultPalette);

CColor::CColor() : CColor(0, 0, 0, 255, 0, 0) {
  // One reading serves every byte: four in a row tell the same millisecond.
  const uint32_t ticks = port::PortTickCount();
  // The flags are 0, so this index does not count as cached and GetPaletteIndex still searches.
  m_PaletteIndex = uint8_t(ticks);
  StoreChannels(uint8_t(ticks >> 16), uint8_t(ticks >> 8), uint8_t(ticks), 255);
}

CColor CColor::CColorRGBA(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
  CColor colour(red, green, blue, alpha, uint16_t(PackColor565(red, green, blue)), kUseDefaultPalette);
  return colour;
}

// Leaves the flags and the palette index alone; the caller must deal with an index that no longer
// fits.
void CColor::StoreChannels(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
  m_Blue = blue;
  m_Green = green;
  m_Red = red;
  m_Alpha = alpha;
  m_Bgr24[0] = blue;
  m_Bgr24[1] = green;
  m_Bgr24[2] = red;
  m_Rgb565 = uint16_t(PackColor565(red, green, blue));
}

void CColor::Set(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
  StoreChannels(red, green, blue, alpha);
  m_Flags = (m_Flags | kUseDefaultPalette) & ~uint32_t(kPaletteIndexValid);
}

void CColor::SetForGamePalette(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
  StoreChannels(red, green, blue, alpha);
  m_Flags &= ~uint32_t(kUseDefaultPalette | kPaletteIndexValid);
}

void CColor::SetOpaqueBlack() {
  StoreChannels(0, 0, 0, 255);
  m_PaletteIndex = 0;
}

void CColor::SetFromPaletteIndex(uint8_t index) {
  uint8_t red, green, blue;
  // Reads the entry as it is now; later changes to the palette do not reach the stored channels.
  GetGamePalette().GetEntry(index, red, green, blue);
  StoreChannels(red, green, blue, 255);
  m_PaletteIndex = index;
  m_Flags |= kPaletteIndexValid | kUseDefaultPalette;
}

uint8_t CColor::GetPaletteIndex() {
  if (m_Flags & kPaletteIndexValid) return m_PaletteIndex;
  CPalette& game = GetGamePalette();
  // A colour meant for the game palette falls back to the default one while the game palette has
  // no data.
  if ((m_Flags & kUseDefaultPalette) == 0 && game.GetData() != nullptr) {
    m_PaletteIndex = game.FindColor(m_Red, m_Green, m_Blue, 1, 256);
  } else {
    m_PaletteIndex = GetDefaultPalette().FindColor(m_Red, m_Green, m_Blue, 0, 256);
  }
  // The fallback's result is cached too, so it stays in use after a game palette is loaded, until
  // the flag is cleared.
  m_Flags |= kPaletteIndexValid;
  return m_PaletteIndex;
}
