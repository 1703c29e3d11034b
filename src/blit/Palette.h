// A palette is one table of one kind: 256 colours, an index remap, a pair table or an inverse
// colour map. The kind fixes the table's size; the blitter reads only the data pointer.
#pragma once

#include <cstdint>

class CColorHistogram;

class CPalette {
 public:
  enum Kind : int32_t {
    kEmpty = 0,
    kColors = 1,          // 256 entries of blue, green, red
    kRemap = 2,           // byte i replaces index i
    kQuad = 3,            // 1024 bytes, only copied
    kPairTable = 4,       // byte i * 256 + j for the pair (i, j)
    kInverse555 = 5,      // index per 15-bit colour
    kLazyInverse555 = 6,  // as kInverse555, 0 = not computed yet
    kInverse565 = 7,      // index per 5-6-5 colour
  };

  // Constant-initialised, so global palettes are usable before any static constructor runs.
  constexpr CPalette() = default;
  ~CPalette();
  CPalette(const CPalette&) = delete;
  CPalette& operator=(const CPalette&) = delete;

  uint8_t* GetData() const { return m_Data; }
  int32_t GetKind() const { return m_Kind; }
  uint32_t GetDataSize() const { return GetKindSize(m_Kind); }
  static uint32_t GetKindSize(int32_t kind);

  // A different kind (or 0) drops the table; a kind without a table gets a fresh one whose
  // byte n is n modulo 256 (the identity remap for kRemap).
  void SetKind(int32_t kind);
  void FreeData();
  void CopyFrom(const CPalette& other);
  bool Differs(const CPalette& other) const;

  // kColors access; indices outside 0..255 or a palette of another kind do nothing.
  void SetEntry(int32_t index, uint8_t red, uint8_t green, uint8_t blue);
  void GetEntry(int32_t index, uint8_t& red, uint8_t& green, uint8_t& blue) const;

  // The index for a colour, by kind: kColors searches entries first .. last - 1 for the nearest
  // colour (squared differences weighted 30 red, 59 green, 11 blue; ties to the lowest index; an
  // empty range answers first); the inverse kinds look the colour's key up (kLazyInverse555
  // searching its source palette's entries 1 .. 254 for a key not yet computed); other kinds 0.
  uint8_t FindColor(uint8_t red, uint8_t green, uint8_t blue, int32_t first = 0, int32_t last = 256);
  // An inverse table of kind kInverse555, kLazyInverse555 or kInverse565 over colours' entries
  // first .. last - 1 (a lazy table always searches entries 1 .. 254); colours becomes the source.
  void BuildInverseTable(CPalette* colours, int32_t kind, int32_t first, int32_t last);
  // A kColors palette, black but for white at entry 255, with up to count colours of the
  // histogram's variance quantisation written from entry first on (kept within the table).
  void BuildFromHistogram(const CColorHistogram& histogram, int32_t first, int32_t count);
  // A remap of indices remapFirst .. remapEnd - 1 to the colour of each entry with its HSL
  // lightness scaled by lightness / 128, searched in searchPalette (colours when null) over
  // searchFirst .. searchEnd - 1. factorB and factorC are accepted and have no effect.
  void BuildLightnessRemap(const CPalette& colours, int32_t lightness, int32_t factorB, int32_t factorC,
                           int32_t remapFirst, int32_t remapEnd, int32_t searchFirst, int32_t searchEnd,
                           CPalette* searchPalette);
  // Pair tables: byte i * 256 + j is the entry of colours (searched over 1 .. 254) nearest to
  // colour i laid over colour j by opacity (0: by colour i's own brightness), lit, or tinted.
  void BuildBlendTable(CPalette& colours, float opacity);
  void BuildLightTable(CPalette& colours);
  void BuildTintTable(CPalette& colours);

  // The table's bytes as a file of its own; the reader states the kind. False when the file
  // cannot be opened; a short read leaves the rest of the table as it was.
  bool SaveToFile(const char* path, uint32_t flags);
  bool LoadFromFile(const char* path, int32_t kind);
  static bool SaveArrayToFile(CPalette* palettes, int32_t count, const char* path);
  static bool LoadArrayFromFile(CPalette* palettes, int32_t count, const char* path, int32_t kind);
  // Tables one after another at cursor, which advances past them; the caller vouches for the bytes.
  static void ReadArrayFromMemory(CPalette* palettes, int32_t count, const uint8_t*& cursor, int32_t kind);

  CPalette* GetSourcePalette() const { return m_SourcePalette; }
  void SetSourcePalette(CPalette* source) { m_SourcePalette = source; }

 private:
  uint8_t* m_Data = nullptr;
  int32_t m_Kind = kEmpty;
  CPalette* m_SourcePalette = nullptr;  // not owned
};

// Colour spaces on floats: channels, saturation, lightness and value 0..1, hue in degrees 0..360.
void RgbToHsl(float red, float green, float blue, float& hue, float& saturation, float& lightness);
void HslToRgb(float hue, float saturation, float lightness, float& red, float& green, float& blue);
float HueToRgb(float m1, float m2, float hue);
void RgbToHsv(float red, float green, float blue, float& hue, float& saturation, float& value);
void HsvToRgb(float hue, float saturation, float value, float& red, float& green, float& blue);
void ClampUnit3(float& a, float& b, float& c);
// Weighted mean of two hues the short way round the circle.
float BlendHue(float hueA, float weightA, float hueB, float weightB);
// When the colour's hue lies within hueRange of hueCentre: the index in colours (all 256
// entries) of the colour with newHue and the same saturation and lightness, and true.
bool ReplaceHueInRange(uint8_t red, uint8_t green, uint8_t blue, float hueCentre, float newHue,
                       float hueRange, CPalette& colours, uint8_t& index);
