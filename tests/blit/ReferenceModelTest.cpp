// Seeded randomized comparison of every registered (blit type, source format, destination
// format) pair against the reference model, for every blit type of the blit-type list (a listed
// type the model does not know fails) and the unnamed ones the frames and the screen use, for both twins of
// every kernel, over random sizes, clip offsets, alpha levels and pixel data. Each triple folds the engine's
// results and the model's into one checksum each; a mismatch names the triple and its first failing seed.
// TROVEL_BLIT_SEED=<seed> runs that one case alone.
#include "ReferenceModel.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "blit/BlitDispatch.h"
#include "blit/BlitTables.h"
#include "blit/BlitType.h"
#include "blit/BrightnessBlitTypes.h"
#include "blit/LightBlitTypes.h"
#include "blit/NormalBlitType.h"
#include "blit/Palette.h"
#include "blit/WrapBlitType.h"
#include "core/CpuInfo.h"
#include "object/NamedList.h"

using namespace refmodel;

namespace {

// Must stay below 0x8000, because the case index shares the seed with the twin bit in
// CompareEveryPair and would otherwise run into it.
constexpr int kCasesPerTriple = 60;

// Ties an engine class to the rule of the model that describes it. make returns a new object each
// time, so alpha, palette and brightness set by the cases stay off the objects held in the
// blit-type list.
struct TypeMaker {
  const char* name;
  Kind kind;
  std::function<std::unique_ptr<CBlitType>()> make;
};

// The static vector is built once and never changed, so pointers to its elements stay valid.
// Subjects stores such pointers and compares them by address.
const std::vector<TypeMaker>& Makers() {
  static const std::vector<TypeMaker> makers = {
      {"Transparent Mask", Kind::TransparentMask,
       [] { return std::make_unique<CTransparentMaskBlitType>(); }},
      {"32To32A", Kind::Tinted32, [] { return std::make_unique<CBlitType32To32A>(); }},
      {"32To32B", Kind::TintedAdd32, [] { return std::make_unique<CBlitType32To32B>(); }},
      {"Normal", Kind::Normal, [] { return std::make_unique<CNormalBlitType>(); }},
      {"Blend Amplify Light", Kind::Amplify, [] { return std::make_unique<CAmplifyLightBlitType>(); }},
      {"Blend Black Bias", Kind::BlackBias, [] { return std::make_unique<CBlackBiasBlitType>(); }},
      {"Wrap", Kind::Wrap, [] { return std::make_unique<CWrapBlitType>(); }},
      {"Wrap Vertical", Kind::WrapVertical, [] { return std::make_unique<CWrapVerticalBlitType>(); }},
      {"Wrap Horizontal", Kind::WrapHorizontal, [] { return std::make_unique<CWrapHorizontalBlitType>(); }},
      {"Brighten", Kind::Brighten, [] { return std::make_unique<CBrightenBlitType>(); }},
      {"Darken", Kind::Darken, [] { return std::make_unique<CDarkenBlitType>(); }},
      {"Convert555", Kind::Convert555, [] { return std::make_unique<CConvert555BlitType>(); }},
      {"Brighten555", Kind::Brighten555, [] { return std::make_unique<CBrighten555BlitType>(); }},
      {"Darken555", Kind::Darken555, [] { return std::make_unique<CDarken555BlitType>(); }},
  };
  return makers;
}

// What the comparison runs over: each entry of the blit-type list under its name, with the maker
// of its class (null when the model has none), then the makers of classes the list does not hold.
struct Subject {
  std::string name;
  const TypeMaker* maker;
};

// Finds the model of each list entry by class, not by name: it makes one object per maker and
// compares the dynamic types. An entry without a match is kept with a null maker, so that
// CompareEveryPair can fail on it by name. Makers no entry matched are added at the end, which
// keeps the order, and with it the seeds, stable between runs.
std::vector<Subject> Subjects() {
  std::vector<Subject> subjects;
  std::vector<const TypeMaker*> listed;
  CNamedPointerList* list = GetBlitTypeList();
  for (int32_t i = 0; i < list->GetCount(); ++i) {
    // The cast adjusts nothing, so the list has to hold plain CBlitType pointers.
    const CBlitType* named = reinterpret_cast<const CBlitType*>(list->GetValueAt(i));
    const TypeMaker* found = nullptr;
    for (const TypeMaker& maker : Makers()) {
      const std::unique_ptr<CBlitType> made = maker.make();
      // typeid compares the exact class, so a derived type is not taken for its base and needs a
      // maker of its own.
      if (typeid(*made) == typeid(*named)) {
        found = &maker;
        break;
      }
    }
    subjects.push_back({list->GetItemNameText(i), found});
    if (found != nullptr) listed.push_back(found);
  }
  for (const TypeMaker& maker : Makers()) {
    if (std::find(listed.begin(), listed.end(), &maker) == listed.end())
      subjects.push_back({maker.name, &maker});
  }
  return subjects;
}

// Wrapping kinds may read source coordinates outside the frame. RunCase therefore gives them
// power-of-two sources, larger rectangles and no trimming to the source.
bool IsWrap(Kind kind) {
  return kind == Kind::Wrap || kind == Kind::WrapVertical || kind == Kind::WrapHorizontal;
}

// The global tables the kernels read, filled with random data for the run and emptied after.
class GlobalTables {
 public:
  // Fills the tables in a fixed order from one generator. CompareEveryPair seeds that generator
  // with a constant, apart from the case seeds, so a case run alone sees the same tables as in the
  // full run.
  explicit GlobalTables(std::mt19937& rng) {
    BuildBlitColorTables();
    m_GamePalette.SetKind(CPalette::kColors);
    Randomise(m_GamePalette, rng);
    // Entry 5, at three bytes per entry. It has to be cleared before BuildPaletteColorTables
    // derives its tables from the palette.
    m_GamePalette.GetData()[15] = m_GamePalette.GetData()[16] = m_GamePalette.GetData()[17] =
        0;  // a black entry
    BuildPaletteColorTables(m_GamePalette);
    for (CPalette* table : {&LookupTableA, &LookupTableB}) {
      table->SetKind(CPalette::kPairTable);
      Randomise(*table, rng);
    }
    ColourIndexMap565.SetKind(CPalette::kInverse565);
    Randomise(ColourIndexMap565, rng);
    GetDefaultPalette().SetKind(CPalette::kInverse555);
    Randomise(GetDefaultPalette(), rng);
  }
  // These tables are process-wide, so other tests in the same program would otherwise find random
  // data in them. Building from an empty palette replaces the tables derived from m_GamePalette,
  // which is about to go away.
  ~GlobalTables() {
    for (CPalette* table : {&LookupTableA, &LookupTableB, &ColourIndexMap565, &GetDefaultPalette()})
      table->SetKind(CPalette::kEmpty);
    CPalette empty;
    BuildPaletteColorTables(empty);
  }
  const uint8_t* GamePalette() const { return m_GamePalette.GetData(); }

  // Call SetKind first: the loop runs over the current data size, so a palette without data stays
  // as it is and draws no numbers.
  static void Randomise(CPalette& palette, std::mt19937& rng) {
    for (uint32_t i = 0; i < palette.GetDataSize(); ++i) palette.GetData()[i] = static_cast<uint8_t>(rng());
  }

 private:
  CPalette m_GamePalette;
};

uint32_t RandomValue(std::mt19937& rng, int32_t bits) {
  // Keys, extremes and alpha thresholds come up often enough to be exercised.
  const uint32_t pick = rng() % 8;
  switch (bits) {
    case 8:
      return pick == 0 ? 0 : rng() & 0xFF;
    case 16:
      return pick == 0 ? 0 : pick == 1 ? 0xFFFF : rng() & 0xFFFF;
    case 24:
      return rng() & 0xFFFFFF;
    default: {
      static const uint32_t alphas[] = {0, 3, 4, 5, 6, 128, 250, 251, 252, 253, 255};
      const uint32_t a = pick < 4 ? alphas[rng() % 11] : rng() & 0xFF;
      return (rng() & 0xFFFFFF) | (a << 24);
    }
  }
}

std::unique_ptr<CFrame> RandomPlainFrame(std::mt19937& rng, int32_t w, int32_t h, int32_t bits) {
  auto frame = MakeFrame(w, h, bits);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) SetRaw(*frame, x, y, RandomValue(rng, bits));
  return frame;
}

// Rows of random skips, literal and fill runs covering the width exactly.
void RandomRunRows(std::mt19937& rng, RunPlaneBuilder& plane, AlphaPlaneBuilder* alpha, int32_t w, int32_t h,
                   int32_t bits) {
  for (int32_t y = 0; y < h; ++y) {
    plane.BeginRow();
    if (alpha) alpha->BeginRow();
    int32_t x = 0;
    // Each run is at least one pixel and at most what is left, so x lands on w exactly and no run
    // crosses into the next row.
    while (x < w) {
      const int32_t left = w - x;
      const uint32_t kind = rng() % 3;
      if (kind == 0) {
        const int32_t n = std::min<int32_t>(left, 1 + rng() % 20);
        plane.Skip(n);
        x += n;
      } else if (kind == 1) {
        const int32_t n = std::min<int32_t>(left, 1 + rng() % 63);
        std::vector<uint32_t> values;
        // The mask cuts the value to the plane's depth. bits has to be below 32 here, since
        // shifting a 32-bit one by 32 is undefined.
        for (int32_t i = 0; i < n; ++i) values.push_back(RandomValue(rng, bits) & ((1u << bits) - 1));
        plane.Literal(values);
        // Alpha bytes follow the runs, not the pixels: a literal of 10 takes ten bytes, a fill of
        // 10 takes a single one, and a skip takes none. Adding any other number would shift the
        // alpha of all later runs in the row.
        if (alpha)
          for (int32_t i = 0; i < n; ++i) alpha->Add(static_cast<uint8_t>(rng()));
        x += n;
      } else {
        const int32_t n = std::min<int32_t>(left, 1 + rng() % 63);
        plane.Fill(n, RandomValue(rng, bits) & ((1u << bits) - 1));
        if (alpha) alpha->Add(static_cast<uint8_t>(rng()));
        x += n;
      }
    }
  }
}

// Kind 2 gives a five-level 8-bit frame, anything else a translucent one of 16 or 24 bits. The
// planes vector owns the builders and slots only points at them; a null slot means an absent
// plane. Planes are drawn independently, so their runs may cover the same pixels.
std::unique_ptr<CFrame> RandomRunFrame(std::mt19937& rng, int32_t w, int32_t h, int32_t bits, uint32_t kind) {
  const int32_t unit = bits / 8;
  std::vector<std::unique_ptr<RunPlaneBuilder>> planes;
  RunPlaneBuilder* slots[5] = {};
  AlphaPlaneBuilder alpha;
  for (int32_t i = 0; i < 5; ++i) planes.push_back(std::make_unique<RunPlaneBuilder>(unit));
  RandomRunRows(rng, *planes[0], nullptr, w, h, bits);
  slots[0] = planes[0].get();
  if (kind == 2) {
    for (int32_t i = 1; i < 5; ++i) {
      // Each of planes 1 to 4 is missing in about a quarter of the frames, so kernels also meet
      // gaps between planes.
      if (rng() % 4 == 0) continue;
      RandomRunRows(rng, *planes[i], nullptr, w, h, bits);
      slots[i] = planes[i].get();
    }
    return MakeRunFrame(w, h, kFormat8 | kFormatRunLength5Level, slots);
  }
  // One frame in five has neither plane 4 nor alpha bytes. The two go together because the alpha
  // bytes are counted along the runs of plane 4.
  const bool translucent = rng() % 5 != 0;
  if (translucent) {
    RandomRunRows(rng, *planes[4], &alpha, w, h, bits);
    slots[4] = planes[4].get();
  }
  const uint32_t depth = bits == 16 ? kFormat16 : kFormat24;
  return MakeRunFrame(w, h, depth | kFormatRunLengthTranslucent, slots, translucent ? &alpha : nullptr);
}

// Powers of two run from 1 to 32. Other sizes are 1 to 70 or 1 to 12, so that narrow frames, where
// a kernel handles only leftover pixels, turn up often.
int32_t RandomSize(std::mt19937& rng, bool powerOfTwo) {
  if (powerOfTwo) return 1 << (rng() % 6);
  return 1 + static_cast<int32_t>(rng() % (rng() % 2 == 0 ? 70 : 12));
}

// A third of the alphas are thousandths from 0 to 1. The rest come from the list, where 1.0 stands
// three times to favour the opaque path and 0.999 and 0.9999 sit just below it.
float RandomAlpha(std::mt19937& rng) {
  static const float alphas[] = {1.0f, 1.0f, 1.0f, 0.5f, 0.9999f, 0.0f, 0.1f, 0.3f, 0.999f};
  if (rng() % 3 == 0) return static_cast<float>(rng() % 1001) / 1000.0f;
  return alphas[rng() % 9];
}

// The dispatch's clipping to the destination, then the kernels' trimming to the source.
bool ClipCase(CRect& src, CRect& dst, int32_t srcW, int32_t srcH, int32_t dstW, int32_t dstH, bool toSource) {
  // Cuts one rectangle to the bounds and moves the same edges of the other by the same amount, so
  // pixels stay paired. With a destination of columns -3 to 5 in a frame 4 wide and a source of 0
  // to 8, the destination becomes 0 to 4 and the source 3 to 7. Returns false when nothing is
  // left.
  auto clip = [](CRect& moved, CRect& follow, const CRect& bounds) {
    if (moved.left < bounds.left) follow.left += bounds.left - moved.left, moved.left = bounds.left;
    if (moved.top < bounds.top) follow.top += bounds.top - moved.top, moved.top = bounds.top;
    if (moved.right > bounds.right) follow.right += bounds.right - moved.right, moved.right = bounds.right;
    if (moved.bottom > bounds.bottom)
      follow.bottom += bounds.bottom - moved.bottom, moved.bottom = bounds.bottom;
    return moved.left < moved.right && moved.top < moved.bottom;
  };
  if (!clip(dst, src, CRect{0, 0, dstW, dstH})) return false;
  // The second cut can only shrink the destination further, so it stays inside its frame. Wrapping
  // kinds skip it and keep source coordinates outside the frame.
  return !toSource || clip(src, dst, CRect{0, 0, srcW, srcH});
}

// Mixes every byte by xor and multiply, so the result depends on order as well as on content.
// Plain frames are read as one block of width times height pixels, without padding between rows;
// run-length frames are read by the stored size of their planes.
uint64_t Fold(uint64_t sum, CFrame& frame) {
  auto fold = [&sum](const uint8_t* p, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) sum = (sum ^ p[i]) * 0x100000001B3ull;
  };
  if ((frame.GetFormat() & kFormatKindMask) == 0) {
    fold(frame.GetPixels(),
         static_cast<size_t>(frame.GetWidth()) * frame.GetHeight() * frame.GetBytesPerPixel());
    return sum;
  }
  fold(frame.GetPixels(), frame.GetPlaneDataSize(0));
  if (frame.GetPlane4() != nullptr) fold(frame.GetPlane4(), frame.GetPlaneDataSize(4));
  if (frame.GetPlane3() != nullptr) fold(frame.GetPlane3(), frame.GetPlaneDataSize(3));
  return sum;
}

// Depth and format kind are joined by a slash, for example "Wrap" 16/0 -> 16/0 (plain twin).
std::string PairName(const std::string& typeName, const KernelEntry& e, bool mmx) {
  std::ostringstream out;
  out << '"' << typeName << "\" " << e.sourceDepth << "/" << e.sourceKind << " -> " << e.destDepth << "/"
      << e.destKind << (mmx ? " (MMX twin)" : " (plain twin)");
  return out.str();
}

struct CaseResult {
  uint64_t engine;
  uint64_t model;
  // False only when ModelBlit has no rule for the pair. A case clipped away entirely keeps true,
  // as the model is not asked.
  bool modelled;
};

// Builds one case from the seed, draws it with the engine into dest and with the model into
// expected, and returns both checksums. All choices come from one generator, so adding, removing
// or moving a draw changes what every known seed means. mmx does not switch kernels: blitType
// already has its own, and the flag only tells the model which arithmetic to follow.
CaseResult RunCase(const TypeMaker& maker, CBlitType& blitType, const KernelEntry& e, bool mmx, uint32_t seed,
                   const GlobalTables& tables) {
  std::mt19937 rng(seed);
  const bool wrap = IsWrap(maker.kind);
  const int32_t sw = RandomSize(rng, wrap), sh = RandomSize(rng, wrap);
  const int32_t dw = RandomSize(rng, false), dh = RandomSize(rng, false);
  const int32_t sb = static_cast<int32_t>(e.sourceDepth), db = static_cast<int32_t>(e.destDepth);
  std::unique_ptr<CFrame> source =
      e.sourceKind == 0 ? RandomPlainFrame(rng, sw, sh, sb) : RandomRunFrame(rng, sw, sh, sb, e.sourceKind);
  std::unique_ptr<CFrame> dest, expected;
  if (e.destKind == 0) {
    dest = RandomPlainFrame(rng, dw, dh, db);
    expected = MakeFrame(dw, dh, db);
    std::memcpy(expected->GetPixels(), dest->GetPixels(), static_cast<size_t>(dw) * dh * (db / 8));
  } else {
    // A run-length destination (the recolouring wrap): the same random planes twice.
    std::mt19937 twin = rng;
    dest = RandomRunFrame(rng, dw, dh, db, e.destKind);
    expected = RandomRunFrame(twin, dw, dh, db, e.destKind);
  }

  blitType.SetAlpha(RandomAlpha(rng));
  CPalette* palette = blitType.GetPalette();
  const uint32_t paletteChoice = rng() % 4;
  if (paletteChoice == 0) {
    // A quarter of the cases run without a palette, to compare what kernels and model do when
    // their table is missing.
    palette->SetKind(CPalette::kEmpty);
  } else {
    palette->SetKind(maker.kind == Kind::Amplify || maker.kind == Kind::BlackBias ? CPalette::kPairTable
                                                                                  : CPalette::kColors);
    GlobalTables::Randomise(*palette, rng);
  }

  // Source and destination rectangles in buffer coordinates, partly outside either frame at times;
  // the blit itself gets them in frame coordinates of frames with random offsets.
  const int32_t w = 1 + static_cast<int32_t>(rng() % (wrap ? 2 * dw : sw + 2));
  const int32_t h = 1 + static_cast<int32_t>(rng() % (wrap ? 2 * dh : sh + 2));
  // Ordinary sources start between -1 and sw + 1, wrapping ones between -sw and 2. With sw = 4
  // that is -1 to 5 and -4 to 2. The sizes above may also reach beyond the source, so either edge
  // can need trimming.
  const int32_t sx = static_cast<int32_t>(rng() % (sw + 3)) - (wrap ? 0 : 1) - (wrap ? sw : 0);
  const int32_t sy = static_cast<int32_t>(rng() % (sh + 3)) - (wrap ? 0 : 1) - (wrap ? sh : 0);
  const int32_t dx = static_cast<int32_t>(rng() % (dw + 6)) - 3;
  const int32_t dy = static_cast<int32_t>(rng() % (dh + 6)) - 3;
  const CRect sourceRect{sx, sy, sx + w, sy + h};
  const CRect destRect{dx, dy, dx + w, dy + h};

  BlitState st;
  // Alpha, level and step are read back from the blit type, so the model works with the values the
  // engine derived from the random alpha.
  st.alpha = blitType.GetAlpha();
  st.level = blitType.GetAlphaLevel();
  st.step = blitType.GetAlphaStep();
  // Both tests go by size: 768 is 256 entries of three bytes, 65536 is 256 times 256. A pair table
  // passes both and sets palette as well as table.
  const bool colours = palette->GetData() != nullptr && palette->GetDataSize() >= 768;
  st.palette = colours ? palette->GetData() : nullptr;
  st.table = palette->GetData() != nullptr && palette->GetDataSize() >= 65536 ? palette->GetData() : nullptr;
  st.gamePalette = tables.GamePalette();
  st.lookupA = LookupTableA.GetData();
  st.lookupB = LookupTableB.GetData();
  st.indexMap565 = ColourIndexMap565.GetData();
  st.indexMap555 = GetDefaultPalette().GetData();
  // The address the engine writes to, not that of expected, which lies elsewhere in memory.
  st.destBase = reinterpret_cast<uintptr_t>(dest->GetPixels());
  if (maker.kind == Kind::Tinted32 || maker.kind == Kind::TintedAdd32) {
    st.tint = rng();
    if (rng() % 3 == 0) st.tint |= 0xFF000000u;
    // The tint reaches the kernels through this global and not through the blit type, so it has to
    // be set before Blit. CompareEveryPair puts the old value back after its loops.
    BlitTint = st.tint;
  }
  if (auto* levelled = dynamic_cast<CBrightnessBlitType*>(&blitType)) {
    st.brightness = static_cast<int32_t>(rng() % 256);
    levelled->SetBrightnessLevel(st.brightness);
  }

  const int32_t sox = static_cast<int32_t>(rng() % 9) - 4, soy = static_cast<int32_t>(rng() % 9) - 4;
  const int32_t dox = static_cast<int32_t>(rng() % 9) - 4, doy = static_cast<int32_t>(rng() % 9) - 4;
  source->SetOffset(sox, soy);
  dest->SetOffset(dox, doy);
  // The offsets of the frames and of the rectangles cancel out, so the engine should touch the
  // same pixels as the model, which works in buffer coordinates. expected therefore gets no
  // offset.
  CRect frameSource = sourceRect, frameDest = destRect;
  frameSource.Offset(sox, soy);
  frameDest.Offset(dox, doy);
  dest->Blit(source.get(), frameSource, frameDest, &blitType);

  CRect ms = sourceRect, md = destRect;
  CaseResult result{0, 0, true};
  // When clipping leaves nothing, expected keeps its starting pixels, and the engine passes only
  // if it left dest alone too.
  if (ClipCase(ms, md, sw, sh, dw, dh, !wrap))
    result.modelled = ModelBlit(maker.kind, mmx, st, *source, ms, *expected, md);
  // Both folds must start from the same value, or equal frames would give different sums.
  result.engine = Fold(0xCBF29CE484222325ull, *dest);
  result.model = Fold(0xCBF29CE484222325ull, *expected);
  // The blit type is shared by all cases of its kernels, so the random palette and alpha are taken
  // off again.
  palette->SetKind(CPalette::kEmpty);
  blitType.SetAlpha(1.0f);
  return result;
}

// The one seed to run, from TROVEL_BLIT_SEED, or -1 for all.
int64_t OnlySeed() {
  const char* text = std::getenv("TROVEL_BLIT_SEED");
  // Base 0 accepts decimal, as the failure message prints it, and hexadecimal with 0x.
  return text == nullptr ? -1 : std::strtoll(text, nullptr, 0);
}

// Runs all kernels of all subjects for one twin. Each kernel gets its cases, and the checksums of
// engine and model are chained and compared once at the end, so a broken kernel gives one message
// instead of sixty.
void CompareEveryPair(bool mmx) {
  const std::vector<Subject> subjects = Subjects();
  for (const Subject& subject : subjects)
    ASSERT_NE(subject.maker, nullptr) << "the blit type \"" << subject.name << "\" of the list has no model";
  const int64_t onlySeed = OnlySeed();
  std::mt19937 tableRng(0x5EED);
  GlobalTables tables(tableRng);
  const uint32_t savedTint = BlitTint;
  CCpuInfo& cpu = GetCpuInfo();
  const bool savedForced = cpu.ArePlainKernelsForced();
  cpu.SetPlainKernelsForced(!mmx);
  // Asked after the flag is set. If the processor does not report the requested twin, the model is
  // given what it does report, so both sides still use the same arithmetic.
  const bool twinAvailable = cpu.HasMMX() == mmx;
  uint32_t typeIndex = 0;
  for (const Subject& subject : subjects) {
    ++typeIndex;
    const TypeMaker& maker = *subject.maker;
    std::unique_ptr<CBlitType> blitType = maker.make();
    // The flag is needed only while make builds the type. It is put back for the cases and set
    // again at the end of the loop for the next type.
    cpu.SetPlainKernelsForced(savedForced);
    const KernelCache& cache = blitType->GetKernelCache();
    for (int32_t k = 0; k < cache.GetCount(); ++k) {
      const KernelEntry entry = cache.GetAt(k);
      const std::string name = PairName(subject.name, entry, mmx);
      uint64_t engineSum = 0, modelSum = 0;
      uint32_t firstFailing = 0;
      bool failed = false;
      for (int32_t i = 0; i < kCasesPerTriple; ++i) {
        // Packs the case into one number: type from bit 24, kernel from bit 16, twin at bit 15,
        // case below. Type 3, kernel 2, MMX, case 5 gives 0x03028005. typeIndex counts positions
        // in Subjects, so a new entry in the blit-type list renumbers the seeds of the types after
        // it.
        const uint32_t seed = (typeIndex << 24) ^ (uint32_t(k) << 16) ^ (mmx ? 0x8000u : 0) ^ uint32_t(i);
        if (onlySeed >= 0 && seed != onlySeed) continue;
        const CaseResult r =
            RunCase(maker, *blitType, entry, twinAvailable ? mmx : cpu.HasMMX(), seed, tables);
        ASSERT_TRUE(r.modelled) << name << ": the model has no rule for this pair";
        // Multiplying before adding makes the sum depend on the order of the cases, so two swapped
        // results do not cancel out.
        engineSum = engineSum * 31 + r.engine;
        modelSum = modelSum * 31 + r.model;
        if (!failed && r.engine != r.model) {
          failed = true;
          firstFailing = seed;
        }
      }
      EXPECT_EQ(engineSum, modelSum) << name << ", first failing seed " << firstFailing;
    }
    cpu.SetPlainKernelsForced(!mmx);
  }
  cpu.SetPlainKernelsForced(savedForced);
  BlitTint = savedTint;
}

}  // namespace

// The twin bit in the seed gives the two tests different random cases.
TEST(ReferenceModel, EveryPairMatchesTheModelWithMmxTwins) { CompareEveryPair(true); }

TEST(ReferenceModel, EveryPairMatchesTheModelWithPlainTwins) { CompareEveryPair(false); }
