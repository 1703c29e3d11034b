// A palette is one table of one kind: 256 colours, an index remap, a pair table or an inverse
// colour map. The kind fixes the table's size; the blitter reads only the data pointer.
#pragma once

#include <cstdint>

class CPalette {
 public:
  enum Kind : int32_t {
    kEmpty = 0,
    kColors = 1,           // 256 entries of blue, green, red
    kRemap = 2,            // byte i replaces index i
    kQuad = 3,             // 1024 bytes, only copied
    kPairTable = 4,        // byte i * 256 + j for the pair (i, j)
    kInverse555 = 5,       // index per 15-bit colour
    kLazyInverse555 = 6,   // as kInverse555, 0 = not computed yet
    kInverse565 = 7,       // index per 5-6-5 colour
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

  CPalette* GetSourcePalette() const { return m_SourcePalette; }
  void SetSourcePalette(CPalette* source) { m_SourcePalette = source; }

 private:
  uint8_t* m_Data = nullptr;
  int32_t m_Kind = kEmpty;
  CPalette* m_SourcePalette = nullptr;  // not owned
};
