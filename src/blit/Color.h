// A colour carried in every form the frames draw with, so a fill or pixel write on any depth
// reads its form without converting.
#pragma once

#include <cstdint>

class CColor {
 public:
  enum : uint32_t {
    kPaletteIndexValid = 1,
    kUseDefaultPalette = 2,  // the colour was set directly: match it in the fixed default palette
  };

  // An arbitrary opaque colour from the millisecond clock; flags 0.
  CColor();
  static CColor CColorRGBA(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);

  // Both setters drop a cached palette index: it belonged to the old channels.
  void Set(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
  void SetForGamePalette(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
  void SetOpaqueBlack();
  // Entry index of the game palette, opaque, with the index cached.
  void SetFromPaletteIndex(uint8_t index);
  // The nearest entry of the game palette (entries 1 .. 255) for colours meant for it, else of
  // the fixed default palette; a cached index answers without a search.
  uint8_t GetPaletteIndex();

  // 0xAARRGGBB: the 32-bit pixel layout read as one little-endian word.
  uint32_t GetARGB() const {
    return uint32_t(m_Blue) | uint32_t(m_Green) << 8 | uint32_t(m_Red) << 16 | uint32_t(m_Alpha) << 24;
  }
  uint8_t GetRed() const { return m_Red; }
  uint8_t GetGreen() const { return m_Green; }
  uint8_t GetBlue() const { return m_Blue; }
  uint8_t GetAlpha() const { return m_Alpha; }
  uint16_t Get565() const { return m_Rgb565; }
  // The 24-bit copy, blue first.
  const uint8_t* Get24() const { return m_Bgr24; }
  uint8_t GetCachedPaletteIndex() const { return m_PaletteIndex; }
  uint32_t GetFlags() const { return m_Flags; }
  void SetFlags(uint32_t flags) { m_Flags = flags; }
  void SetCachedPaletteIndex(uint8_t index) {
    m_PaletteIndex = index;
    m_Flags |= kPaletteIndexValid;
  }

  bool SameChannels(const CColor& other) const { return GetARGB() == other.GetARGB(); }

  constexpr CColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha, uint16_t rgb565, uint32_t flags)
      : m_Blue(blue),
        m_Green(green),
        m_Red(red),
        m_Alpha(alpha),
        m_Bgr24{blue, green, red},
        m_Rgb565(rgb565),
        m_PaletteIndex(0),
        m_Flags(flags) {}

 private:
  void StoreChannels(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);

  uint8_t m_Blue;
  uint8_t m_Green;
  uint8_t m_Red;
  uint8_t m_Alpha;
  uint8_t m_Bgr24[3];
  uint16_t m_Rgb565;
  uint8_t m_PaletteIndex;
  uint32_t m_Flags;
};

extern const CColor ColorWhite;
extern const CColor ColorBlack;
extern const CColor ColorTransparentBlack;
