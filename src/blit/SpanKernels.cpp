/*
 * Holds the functions that write one run of pixels, either from a list of values (literal) or from
 * one repeated value (fill), and the tables that pick them by run length. Each set type supplies a
 * Literal and a Fill; templates wrap them into 64 entries, with lengths 1 to 16 fixed at compile
 * time in the main table and longer runs sharing a general form. The tables are constant data and
 * exist before any code runs. The blend row, palette and lookup tables are shared state read while
 * a run is drawn, so they must be set up before a blit starts.
 */
#include "blit/SpanKernels.h"

#include <cstring>
#include <utility>

#include "blit/Blend565Groups.h"
#include "blit/BlendArithmetic.h"
#include "blit/BlitDispatch.h"
#include "blit/BlitTables.h"
#include "blit/Palette.h"
#include "blit/SpanSets.h"

namespace {

using namespace span_sets;

// Each set is a pair of run functions; the table entries are thin wrappers that fix
// the count at compile time, so 1 to 16 become straight-line code after inlining.

struct Plain8 {
  static void Literal(uint8_t* d, const uint8_t* s, const uint8_t*, int n) { std::memcpy(d, s, n); }
  static void Fill(uint8_t* d, uint32_t v, uint32_t, int n) { std::memset(d, static_cast<int>(v & 0xFF), n); }
};

// Table [i][j] at i * 256 + j; AtDest means [d][s], otherwise [s][d].
template <const uint8_t* (*Table)(), bool AtDest>
struct Lookup8 {
  // For d = 3 and s = 5 the index is 773 with AtDest and 1283 without, so one table gives two
  // different blends.
  static uint32_t Index(uint32_t d, uint32_t s) { return AtDest ? d * 256 + s : s * 256 + d; }
  static void Literal(uint8_t* d, const uint8_t* s, const uint8_t*, int n) {
    const uint8_t* t = Table();
    // Without a complete table the run is left undrawn and the destination keeps its pixels.
    if (t == nullptr) return;
    for (int i = 0; i < n; ++i) d[i] = t[Index(d[i], s[i])];
  }
  static void Fill(uint8_t* d, uint32_t v, uint32_t, int n) {
    const uint8_t* t = Table();
    if (t == nullptr) return;
    for (int i = 0; i < n; ++i) d[i] = t[Index(d[i], v & 0xFF)];
  }
};

// Scalar 5-6-5 blends; a Weight maps the alpha byte to the Blend565 weight. It is built once per
// run, so the shared alpha row is read once and not after every store.
struct WeightAlpha {
  uint32_t operator()(uint32_t a) const { return a; }
};
struct WeightLevel {
  // Opaque runs have no alpha byte of their own, so they take the row's entry for a full alpha of
  // 255.
  uint32_t level = AlphaLevelRow[255];
  uint32_t operator()(uint32_t) const { return level; }
};
struct WeightScaled {
  const uint32_t* row = AlphaLevelRow;
  // a must be 0 to 255; literals pass a byte and Fill masks its argument.
  uint32_t operator()(uint32_t a) const { return row[a]; }
};

// A scalar blend set over pixels of Unit bytes: Blend(d, s, weight) per pixel.
struct Pixel565 {
  static constexpr int Unit = 2;
  static uint32_t Load(const uint8_t* p) { return PixelLoad16(p); }
  static void Store(uint8_t* p, uint32_t v) { PixelStore16(p, v); }
  static uint32_t Blend(uint32_t d, uint32_t s, uint32_t a) { return Blend565(d, s, a); }
};
struct Pixel24 {
  static constexpr int Unit = 3;
  static uint32_t Load(const uint8_t* p) { return PixelLoad24(p); }
  static void Store(uint8_t* p, uint32_t v) { PixelStore24(p, v); }
  static uint32_t Blend(uint32_t d, uint32_t s, uint32_t a) { return Blend24(d, s, a); }
};

template <class Pixel, class Weight>
struct BlendSet {
  static void Literal(uint8_t* d, const uint8_t* s, const uint8_t* a, int n) {
    const Weight weight;
    // A null alpha stream gives 0 for each pixel. WeightLevel ignores that argument, which is why
    // the Level sets work without alpha bytes.
    for (int i = 0; i < n; ++i, d += Pixel::Unit, s += Pixel::Unit)
      Pixel::Store(d, Pixel::Blend(Pixel::Load(d), Pixel::Load(s), weight(a ? a[i] : 0)));
  }
  static void Fill(uint8_t* d, uint32_t v, uint32_t a, int n) {
    // A fill has one alpha byte, so its weight is looked up once, but each pixel is still blended
    // with its own destination.
    const uint32_t w = Weight()(a & 0xFF);
    for (int i = 0; i < n; ++i, d += Pixel::Unit) Pixel::Store(d, Pixel::Blend(Pixel::Load(d), v, w));
  }
};

struct Plain24 {
  static void Literal(uint8_t* d, const uint8_t* s, const uint8_t*, int n) { std::memcpy(d, s, 3 * n); }
  static void Fill(uint8_t* d, uint32_t v, uint32_t, int n) {
    // The three bytes of a pixel may differ, so a memset as in Plain8 would not do.
    for (int i = 0; i < n; ++i) PixelStore24(d + 3 * i, v);
  }
};

struct Palette8To565 {
  static void Literal(uint8_t* d, const uint8_t* s, const uint8_t*, int n) {
    for (int i = 0; i < n; ++i) PixelStore16(d + 2 * i, Palette565Table[s[i]]);
  }
  static void Fill(uint8_t* d, uint32_t v, uint32_t, int n) {
    // A fill needs only one palette lookup, as all its pixels share one index.
    const uint32_t p = Palette565Table[v & 0xFF];
    for (int i = 0; i < n; ++i) PixelStore16(d + 2 * i, p);
  }
};

// 5-6-5 expanded to 32 bits; WithAlpha stores the pixel's or the run's alpha byte.
template <bool WithAlpha>
struct Expand565To32Set {
  static void Literal(uint8_t* d, const uint8_t* s, const uint8_t* a, int n) {
    for (int i = 0; i < n; ++i) {
      // a is read only in the WithAlpha form, so the opaque form may be given a null pointer.
      const uint32_t alpha = WithAlpha ? a[i] : 0xFFu;
      PixelStore32(d + 4 * i, Expand565To24(PixelLoad16(s + 2 * i)) | (alpha << 24));
    }
  }
  static void Fill(uint8_t* d, uint32_t v, uint32_t a, int n) {
    const uint32_t alpha = WithAlpha ? (a & 0xFF) : 0xFFu;
    const uint32_t p = Expand565To24(v & 0xFFFF) | (alpha << 24);
    for (int i = 0; i < n; ++i) PixelStore32(d + 4 * i, p);
  }
};

// The alpha bytes of the translucent form are accepted and not used.
struct Expand565To24Set {
  static void Literal(uint8_t* d, const uint8_t* s, const uint8_t*, int n) {
    for (int i = 0; i < n; ++i) PixelStore24(d + 3 * i, Expand565To24(PixelLoad16(s + 2 * i)));
  }
  static void Fill(uint8_t* d, uint32_t v, uint32_t, int n) {
    const uint32_t p = Expand565To24(v & 0xFFFF);
    for (int i = 0; i < n; ++i) PixelStore24(d + 3 * i, p);
  }
};

// Entry 0 of the main table. A control byte can code a run of no pixels, so the entry must be
// callable.
void LiteralNone(uint8_t*, const uint8_t*, const uint8_t*, int) {}
void FillNone(uint8_t*, uint32_t, uint32_t, int) {}

// The count argument is ignored in favour of N, so a caller must index the table with the same
// count it passes. Calling entry 8 with a count of 5 would write 8 pixels.
template <class Set, int N>
void LiteralCount(uint8_t* d, const uint8_t* s, const uint8_t* a, int) {
  Set::Literal(d, s, a, N);
}

template <class Set, int N>
void FillCount(uint8_t* d, uint32_t v, uint32_t a, int) {
  Set::Fill(d, v, a, N);
}

// The test lets this form stand in any entry, including 0.
template <class Set>
void LiteralAny(uint8_t* d, const uint8_t* s, const uint8_t* a, int n) {
  if (n > 0) Set::Literal(d, s, a, n);
}

template <class Set>
void FillAny(uint8_t* d, uint32_t v, uint32_t a, int n) {
  if (n > 0) Set::Fill(d, v, a, n);
}

// The whole table is constant data, so no blit can see a row before start-up has
// completed it, whatever the order of static construction across files.
template <class Set, int... N>
constexpr SpanKernelSet MakeStaticSet(std::integer_sequence<int, N...>, uint8_t sourceUnit,
                                      uint8_t destUnit) {
  SpanKernelSet set{};
  set.literal[0] = &LiteralNone;
  set.fill[0] = &FillNone;
  ((set.literal[N + 1] = &LiteralCount<Set, N + 1>), ...);
  ((set.fill[N + 1] = &FillCount<Set, N + 1>), ...);
  // The sequence 0 to 15 has filled entries 1 to 16. Six length bits allow up to 63, so the
  // remaining 47 entries share the general form.
  for (int n = 17; n < 64; ++n) {
    set.literal[n] = &LiteralAny<Set>;
    set.fill[n] = &FillAny<Set>;
  }
  set.sourceUnit = sourceUnit;
  set.destUnit = destUnit;
  return set;
}

template <class Set>
constexpr SpanKernelSet StaticSet(uint8_t sourceUnit, uint8_t destUnit) {
  return MakeStaticSet<Set>(std::make_integer_sequence<int, 16>{}, sourceUnit, destUnit);
}

// Uses the general form at all 64 lengths, without a separate function for each short one.
template <class Set>
constexpr SpanKernelSet SingleSet(uint8_t sourceUnit, uint8_t destUnit) {
  SpanKernelSet set{};
  for (int n = 0; n < 64; ++n) {
    set.literal[n] = &LiteralAny<Set>;
    set.fill[n] = &FillAny<Set>;
  }
  set.sourceUnit = sourceUnit;
  set.destUnit = destUnit;
  return set;
}

struct SetGeneral {
  SpanLiteralFn literal;
  SpanFillFn fill;
};

template <class Set>
constexpr SetGeneral General() {
  return {&LiteralAny<Set>, &FillAny<Set>};
}

using LookupA8 = Lookup8<&LookupTableAData, true>;
using LookupB8 = Lookup8<&LookupTableBData, true>;
using LookupBSwapped8 = Lookup8<&LookupTableBData, false>;
using LookupASwapped8 = Lookup8<&LookupTableAData, false>;
using Alpha565 = BlendSet<Pixel565, WeightAlpha>;
using Level565 = BlendSet<Pixel565, WeightLevel>;
using ScaledAlpha565 = BlendSet<Pixel565, WeightScaled>;
using Alpha24 = BlendSet<Pixel24, WeightAlpha>;
using Level24 = BlendSet<Pixel24, WeightLevel>;
using ScaledAlpha24 = BlendSet<Pixel24, WeightScaled>;

// The order must match SpanKernelTable row for row, because CompleteSpanKernelTable copies from
// one to the other by index alone.
constexpr SetGeneral kGeneral[SpanSetCount] = {
    General<Plain8>(),          General<LookupA8>(),    General<LookupB8>(),    General<LookupBSwapped8>(),
    General<LookupASwapped8>(), General<Plain16>(),     General<Alpha565>(),    General<Level565>(),
    General<ScaledAlpha565>(),  General<Alpha565Mmx>(), General<Level565Mmx>(), General<ScaledAlpha565Mmx>(),
    General<Plain24>(),         General<Alpha24>(),     General<Level24>(),     General<ScaledAlpha24>(),
};

}  // namespace

// The units are source and destination bytes per pixel. They are equal in each row here, as these
// sets keep the pixel format; the single sets below convert and so have two different units.
constinit SpanKernelSet SpanKernelTable[SpanSetCount] = {
    StaticSet<Plain8>(1, 1),          StaticSet<LookupA8>(1, 1),        StaticSet<LookupB8>(1, 1),
    StaticSet<LookupBSwapped8>(1, 1), StaticSet<LookupASwapped8>(1, 1), StaticSet<Plain16>(2, 2),
    StaticSet<Alpha565>(2, 2),        StaticSet<Level565>(2, 2),        StaticSet<ScaledAlpha565>(2, 2),
    StaticSet<Alpha565Mmx>(2, 2),     StaticSet<Level565Mmx>(2, 2),     StaticSet<ScaledAlpha565Mmx>(2, 2),
    StaticSet<Plain24>(3, 3),         StaticSet<Alpha24>(3, 3),         StaticSet<Level24>(3, 3),
    StaticSet<ScaledAlpha24>(3, 3),
};

constinit SpanKernelSet SpanPalette8To565Set = SingleSet<Palette8To565>(1, 2);
constinit SpanKernelSet SpanOpaque565To32Set = SingleSet<Expand565To32Set<false>>(2, 4);
constinit SpanKernelSet SpanAlpha565To32Set = SingleSet<Expand565To32Set<true>>(2, 4);
constinit SpanKernelSet SpanOpaque565To24Set = SingleSet<Expand565To24Set>(2, 3);
constinit SpanKernelSet SpanAlpha565To24Set = SingleSet<Expand565To24Set>(2, 3);

// Entry 0 gets the same functions, so both must accept a count of 0.
void FillSpanKernelSet(SpanKernelSet& set, SpanLiteralFn literal, SpanFillFn fill, uint8_t sourceUnit,
                       uint8_t destUnit) {
  for (int n = 0; n < 64; ++n) {
    set.literal[n] = literal;
    set.fill[n] = fill;
  }
  set.sourceUnit = sourceUnit;
  set.destUnit = destUnit;
}

// Stores the same pointers that the constant tables start with, so calling it again changes
// nothing.
void CompleteSpanKernelTable() {
  for (int k = 0; k < SpanSetCount; ++k) {
    for (int n = 17; n < 64; ++n) {
      SpanKernelTable[k].literal[n] = kGeneral[k].literal;
      SpanKernelTable[k].fill[n] = kGeneral[k].fill;
    }
  }
  SpanPalette8To565Set = SingleSet<Palette8To565>(1, 2);
  SpanOpaque565To32Set = SingleSet<Expand565To32Set<false>>(2, 4);
  SpanAlpha565To32Set = SingleSet<Expand565To32Set<true>>(2, 4);
  SpanOpaque565To24Set = SingleSet<Expand565To24Set>(2, 3);
  SpanAlpha565To24Set = SingleSet<Expand565To24Set>(2, 3);
}

namespace {

// A blend table is used only when it holds all 65,536 entries.
const uint8_t* FullBlendTable(const CPalette& table) {
  // Two byte indices reach at most 255 * 256 + 255 = 65535, so this size covers every lookup and
  // Lookup8 needs no range test per pixel.
  return table.GetData() != nullptr && table.GetDataSize() >= 65536 ? table.GetData() : nullptr;
}

}  // namespace

// Lookup8 asks at the start of each run, so the size test always applies to the table as it is
// then.
const uint8_t* LookupTableAData() { return FullBlendTable(LookupTableA); }
const uint8_t* LookupTableBData() { return FullBlendTable(LookupTableB); }
