/*
 * Computes pixel by pixel, in plain integer arithmetic, what a blit should leave in the
 * destination, so that tests can compare real kernels with it. ModelBlit is the entry: it sends
 * the call to recolouring, wrapping, run-length or plain drawing. The drawing paths read with
 * GetRaw, apply one formula and store with SetRaw, while recolouring rewrites run bytes in place.
 * A false answer means that there is no rule for the combination, so nothing can be compared. The
 * mmx flag selects the rounding of kernels that work in groups of four. Builders for small test
 * frames complete the file.
 */
#include "ReferenceModel.h"

#include <algorithm>
#include <cstring>

#include "blit/FrameInterface.h"

namespace refmodel {

namespace {

// Rounds towards minus infinity, where C++ division rounds towards zero: -7 / 2 gives -4 here and
// -3 in the language. Blends that move a channel downwards depend on the difference. The divisor
// must not be 0.
int32_t FloorDiv(int32_t n, int32_t d) {
  int32_t q = n / d;
  if ((n % d != 0) && ((n < 0) != (d < 0))) --q;
  return q;
}

// Named only to make the rounding visible in the formulas: a negative step is shortened towards
// the destination value, not lengthened as with FloorDiv.
int32_t TruncDiv(int32_t n, int32_t d) { return n / d; }

int32_t Bytes(CFrame& f) { return FormatBytesPerPixel(f.GetFormat()); }

uint8_t* PixelAt(CFrame& f, int32_t x, int32_t y) {
  // The row table counts pixels, not bytes, so the column is added before multiplying by the pixel
  // size.
  return f.GetPixels() + (static_cast<size_t>(f.GetRowTable()[y]) + x) * Bytes(f);
}

// Channel 0 is blue, 1 green, 2 red and 3 the top byte, which matches the order that Bgr packs.
uint32_t Ch(uint32_t p, int i) { return (p >> (8 * i)) & 0xFF; }

uint32_t Bgr(uint32_t b, uint32_t g, uint32_t r) { return b | (g << 8) | (r << 16); }

// Adding half the divisor rounds v * 255 / 31 to nearest, so 1 becomes 8. The value 11 is an
// exception: nearest would be 90, but the expected result is 91.
uint32_t Expand5(uint32_t v) { return v == 11 ? 91 : static_cast<uint32_t>(FloorDiv(2 * v * 255 + 31, 62)); }
uint32_t Expand6(uint32_t v) { return static_cast<uint32_t>(FloorDiv(2 * v * 255 + 63, 126)); }
// Nearest 5-bit value: 7 gives 689 / 510 = 1, while 3 gives 441 / 510 = 0.
uint32_t Round5(uint32_t c) { return static_cast<uint32_t>(FloorDiv(2 * c * 31 + 255, 510)); }
uint32_t Round6(uint32_t c) { return static_cast<uint32_t>(FloorDiv(2 * c * 63 + 255, 510)); }

uint32_t R5(uint32_t p) { return (p >> 11) & 31; }
uint32_t G6(uint32_t p) { return (p >> 5) & 63; }
uint32_t B5(uint32_t p) { return p & 31; }

uint32_t PaletteColour(const uint8_t* palette, uint32_t i) {
  return Bgr(palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]);
}

// The 16-bit value of a game-palette entry: 0 stays the key; any other black becomes blue 8.
uint32_t GamePalette16(const BlitState& st, uint32_t i, bool to555) {
  // Without a game palette each index gives 0 as well, just like entry 0.
  if (i == 0 || st.gamePalette == nullptr) return 0;
  uint32_t c = PaletteColour(st.gamePalette, i);
  // Blue 8 is enough to survive the packing, since it rounds to 1 in 5 bits. Blue below 5 would
  // round back to the key.
  if (c == 0) c = 8;
  return to555 ? Pack555(Ch(c, 2), Ch(c, 1), Ch(c, 0)) : Pack565(Ch(c, 2), Ch(c, 1), Ch(c, 0));
}

uint32_t Sat(int32_t v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); }

uint32_t Brighten565Px(uint32_t p, uint32_t level) {
  // The level is on the 8-bit scale, so it is shifted to the width of each channel: 64 adds 8 to
  // red and blue and 16 to green. The sums stop at 31 and 63, so they cannot carry into the next
  // channel.
  const uint32_t a5 = level >> 3, a6 = level >> 2;
  return (std::min(31u, R5(p) + a5) << 11) | (std::min(63u, G6(p) + a6) << 5) | std::min(31u, B5(p) + a5);
}

uint32_t Darken565Px(uint32_t p, uint32_t level) {
  // Signed on purpose: the difference must be able to go below 0 for max to stop it there.
  const int32_t a5 = static_cast<int32_t>(level >> 3), a6 = static_cast<int32_t>(level >> 2);
  return (static_cast<uint32_t>(std::max(0, int32_t(R5(p)) - a5)) << 11) |
         (static_cast<uint32_t>(std::max(0, int32_t(G6(p)) - a6)) << 5) |
         static_cast<uint32_t>(std::max(0, int32_t(B5(p)) - a5));
}

// Green loses its lowest bit and nothing is rounded.
uint32_t To555(uint32_t p) { return (R5(p) << 10) | ((G6(p) >> 1) << 5) | B5(p); }

uint32_t Brighten555Px(uint32_t p, uint32_t level) {
  // Converts first and adds afterwards, which is not the same as converting the result of
  // Brighten565Px. At level 4 with green 1, this gives 0 + 0 = 0, while the other order gives (1 +
  // 1) >> 1 = 1.
  const uint32_t v = To555(p), a5 = level >> 3;
  return (std::min(31u, (v >> 10) + a5) << 10) | (std::min(31u, ((v >> 5) & 31) + a5) << 5) |
         std::min(31u, (v & 31) + a5);
}

uint32_t Darken555Px(uint32_t p, uint32_t level) {
  const uint32_t v = To555(p), a5 = level >> 3;
  auto sub = [&](uint32_t c) { return c > a5 ? c - a5 : 0; };
  return (sub(v >> 10) << 10) | (sub((v >> 5) & 31) << 5) | sub(v & 31);
}

uint32_t BrightenBytes(uint32_t p, uint32_t level) {
  // The sum covers three channels only, so the top byte of the result is 0 and callers add what
  // the destination needs there.
  return Bgr(std::min(255u, Ch(p, 0) + level), std::min(255u, Ch(p, 1) + level),
             std::min(255u, Ch(p, 2) + level));
}

uint32_t DarkenBytes(uint32_t p, uint32_t level) {
  // Even level 0 darkens a little, because the factor 255 is divided by 256: a channel of 255
  // becomes 254.
  const uint32_t f = 255 - level;
  return Bgr((Ch(p, 0) * f) >> 8, (Ch(p, 1) * f) >> 8, (Ch(p, 2) * f) >> 8);
}

uint32_t PackBgr565(uint32_t p) { return Pack565(Ch(p, 2), Ch(p, 1), Ch(p, 0)); }
uint32_t PackBgr555(uint32_t p) { return Pack555(Ch(p, 2), Ch(p, 1), Ch(p, 0)); }

// Every byte of the 32-bit pixel d + floor((s - d) * floor(a / 2) / 128), saturated.
uint32_t Over32(uint32_t d, uint32_t s, uint32_t a) {
  // Very low and very high alphas do not blend: below 4 the destination stays, and from 251 the
  // whole source pixel is copied, its top byte included. In between, 100 towards 200 at alpha 128
  // gives 100 + 100 * 64 / 128 = 150.
  if (a < 4) return d;
  if (a >= 251) return s;
  uint32_t out = 0;
  for (int i = 0; i < 4; ++i) {
    const int32_t dc = static_cast<int32_t>(Ch(d, i)), sc = static_cast<int32_t>(Ch(s, i));
    out |= Sat(dc + FloorDiv((sc - dc) * static_cast<int32_t>(a / 2), 128)) << (8 * i);
  }
  return out;
}

// Blends three channels with weight a / 256 and leaves the top byte 0. Steps down are rounded away
// from the destination: 10 towards 0 at weight 4 is floor(-40 / 256) = -1, so 9.
uint32_t FloorBlendBgr(uint32_t d, uint32_t c, uint32_t a) {
  uint32_t out = 0;
  for (int i = 0; i < 3; ++i) {
    const int32_t dc = static_cast<int32_t>(Ch(d, i)), cc = static_cast<int32_t>(Ch(c, i));
    out |= static_cast<uint32_t>(dc + FloorDiv((cc - dc) * static_cast<int32_t>(a), 256)) << (8 * i);
  }
  return out;
}

// The level path of the tinted copy types, written as the masked word arithmetic it is.
uint32_t Level32(uint32_t d, uint32_t s, uint32_t level) {
  // The weight joins the blit level and the pixel's own alpha, and it alone decides between
  // keeping d, copying s and blending.
  const uint32_t w = AlphaRow(level, s >> 24);
  if (w < 4) return d;
  if (w >= 252) return s;
  // Red and blue share one word. A difference below zero wraps as unsigned arithmetic allows, and
  // the masks at the end remove the stray bits. For blue 10 towards 0 at weight 128 this still
  // gives 5. A blended pixel ends with 0 in its top byte, unlike the two early returns.
  const uint32_t rb = ((((s & 0x00FF00FFu) - (d & 0x00FF00FFu)) * w) >> 8) + (d & 0x00FF00FFu);
  const uint32_t g = ((((s & 0x0000FF00u) - (d & 0x0000FF00u)) * w) >> 8) + (d & 0x0000FF00u);
  return (rb & 0x00FF00FFu) | (g & 0x0000FF00u);
}

uint32_t Tinted(uint32_t s, uint32_t tint) {
  // A tint of 255 is not neutral: 255 * 255 >> 8 is 254.
  return Bgr((Ch(s, 0) * Ch(tint, 0)) >> 8, (Ch(s, 1) * Ch(tint, 1)) >> 8, (Ch(s, 2) * Ch(tint, 2)) >> 8);
}

uint32_t TintedOver32(uint32_t d, uint32_t s, uint32_t tint) {
  // Two full alphas give 254, which is above 251 and takes the copying branch. That branch returns
  // a top byte of 0, while a blended pixel keeps the destination's top byte.
  const uint32_t a = ((s >> 24) * (tint >> 24)) >> 8;
  if (a < 4) return d;
  const uint32_t c = Tinted(s, tint);
  if (a > 251) return c;
  return FloorBlendBgr(d, c, a) | (d & 0xFF000000u);
}

uint32_t TintedAdd32(uint32_t d, uint32_t s, uint32_t tint) {
  const uint32_t a = ((s >> 24) * (tint >> 24)) >> 8;
  if (a < 4) return d;
  const uint32_t c = Tinted(s, tint);
  uint32_t out = d & 0xFF000000u;
  // Adds the weighted colour and stops at 255, with no copying branch for high alphas. With 200 in
  // the destination, 100 in the colour and alpha 254, the sum 200 + 99 is cut to 255.
  for (int i = 0; i < 3; ++i) out |= std::min(255u, Ch(d, i) + ((Ch(c, i) * a) >> 8)) << (8 * i);
  return out;
}

uint32_t ArgbOver24Span(uint32_t d, uint32_t s) {
  const uint32_t a = s >> 24;
  // Alphas of 253 and more copy the colour as if opaque. Only alpha 0 skips the pixel in this
  // path.
  if (a >= 253) return s & 0xFFFFFF;
  if (a == 0) return d;
  return ArgbOver24(d, s, a);
}

uint32_t ArgbOver24LevelSpan(uint32_t d, uint32_t s, uint32_t level) {
  const uint32_t a = s >> 24;
  // This limit looks at the pixel's own alpha before the level scales it, while the copying limit
  // below looks at the scaled weight. A faint pixel is therefore dropped at any level.
  if (a <= 5) return d;
  const uint32_t w = AlphaRow(level, a);
  if (w > 250) return s & 0xFFFFFF;
  return ArgbOver24(d, s, w);
}

uint32_t WrapBlend(uint32_t d, uint32_t s, uint32_t level) {
  // Adding 255 before dividing lets two full values give 255 again: (65025 + 255) / 256 = 255.
  const int32_t a = FloorDiv(static_cast<int32_t>((s >> 24) * level) + 255, 256);
  uint32_t out = 0xFF000000u;
  for (int i = 0; i < 3; ++i) {
    const int32_t dc = static_cast<int32_t>(Ch(d, i)), sc = static_cast<int32_t>(Ch(s, i));
    // The added 255 favours upward steps: 0 towards 1 at weight 1 already gives 1, while 1 towards
    // 0 at weight 255 stays at 1.
    out |= static_cast<uint32_t>(dc + TruncDiv((sc - dc) * a + 255, 256)) << (8 * i);
  }
  return out;
}

// Brightens the destination in proportion to the source, so black stays black. Destination 8 with
// source 31 gives floor(1023 / 62) = 16. Green is taken in 5 bits, so its lowest bit is 0 in the
// result even where the source is black.
uint32_t Amplify(uint32_t d, uint32_t s) {
  auto amp = [](uint32_t dc, uint32_t sc) {
    // round(d + d * s / 31) by exact rationals: floor((62 d + 2 d s + 31) / 62).
    return std::min<uint32_t>(
        31, static_cast<uint32_t>(FloorDiv(static_cast<int32_t>(62 * dc + 2 * dc * sc + 31), 62)));
  };
  const uint32_t r = amp(R5(d), R5(s));
  const uint32_t g = amp((d >> 6) & 31, (s >> 6) & 31);
  const uint32_t b = amp(B5(d), B5(s));
  return (r << 11) | (g << 6) | b;
}

// Whether destination pixel i of a row is drawn by the four-pixel rule of the kernels that
// align on the destination address: singles until a multiple of 8, then groups, then singles.
bool AlignedGroupPixel(uintptr_t rowAddress, int32_t i, int32_t width) {
  // Pixels are two bytes wide. A row address that ends 2 bytes before a multiple of 8 needs one
  // single pixel first. With width 10 that leaves two groups, pixels 1 to 8, and pixel 9 is a
  // single again.
  int32_t lead = 0;
  while (lead < width && ((rowAddress + 2 * static_cast<uintptr_t>(lead)) & 7) != 0) ++lead;
  const int32_t groups = (width - lead) / 4;
  return i >= lead && i < lead + 4 * groups;
}

// What a rule needs besides the two pixel values, because grouped kernels round differently from
// single pixels.
struct PixelContext {
  int32_t i;             // column within the row of the destination rectangle
  int32_t width;         // of the destination rectangle
  uintptr_t rowAddress;  // real destination address of pixel 0 of the row
};

// Answers false when the model has no plain rule for the pair.
bool PlainRule(Kind kind, bool mmx, const BlitState& st, int32_t sb, int32_t db, uint32_t d, uint32_t s,
               const PixelContext& px, uint32_t& out) {
  // The alpha decides this, not the level: 0.999 can give level 255 and still has to take the
  // blending path.
  const bool opaque = st.alpha == 1.0f;
  const uint32_t level = static_cast<uint32_t>(st.level);
  const uint32_t bright = static_cast<uint32_t>(st.brightness);
  // Starts from the destination, so a rule that skips a key pixel or finds no table can just
  // answer true.
  out = d;
  auto tm = [&]() -> bool {
    // The pair is written as source bits * 100 + destination bits, so 1632 means 16 onto 32.
    switch (sb * 100 + db) {
      case 808:
        if (s != 0) out = s;
        return true;
      case 816:
        if (s != 0) out = GamePalette16(st, s, false);
        return true;
      case 824:
        if (s != 0 && st.palette) out = PaletteColour(st.palette, s);
        return true;
      case 832:
        if (s != 0 && st.palette) out = PaletteColour(st.palette, s) | 0xFF000000u;
        return true;
      case 1616:
        if (s != 0) out = s;
        return true;
      case 1624:
        if (s != 0) out = Expand565(s);
        return true;
      case 1632:
        // Value 0 is no key for this pair, unlike 16 onto 16 or 24: it turns into opaque black.
        out = Expand565(s) | 0xFF000000u;
        return true;
      case 2424:
        out = s;
        return true;
      case 2432:
        out = s | 0xFF000000u;
        return true;
      case 3216:
        // The full scale of 255 is used whatever the blit's alpha, so only the pixel's alpha
        // counts.
        out = ArgbOver565(d, s, 255);
        return true;
      case 3224:
        out = opaque ? ArgbOver24Span(d, s) : ArgbOver24LevelSpan(d, s, level);
        return true;
      case 3232:
        // With a blit alpha below 1 the pixel's alpha is scaled by the level and divided by 256:
        // 255 at level 128 gives 127.
        out = Over32(d, s, opaque ? (s >> 24) : ((s >> 24) * AlphaRow(level, 255)) / 256);
        return true;
    }
    return false;
  };
  auto normal = [&]() -> bool {
    switch (sb * 100 + db) {
      case 808:
        // The table's row is the destination and its column the source, so destination 9 with
        // source 3 reads entry 2307. Without the table the pixel stays.
        if (opaque)
          out = s;
        else if (st.lookupA)
          out = st.lookupA[d * 256 + s];
        return true;
      case 816:
        out = GamePalette16(st, s, false);
        return true;
      case 824:
        if (st.palette) out = PaletteColour(st.palette, s);
        return true;
      case 832:
        if (st.palette) out = PaletteColour(st.palette, s) | 0xFF000000u;
        return true;
      case 1608:
        if (st.indexMap565) out = st.indexMap565[s];
        return true;
      case 1616:
        out = opaque ? s : Blend565(d, s, AlphaRow(level, 255));
        return true;
      case 1624:
        out = Expand565(s);
        return true;
      case 2408:
        // Five bits per channel with blue lowest. The colour 0x123456 rounds to blue 10, green 6
        // and red 2, which is index 10 + 192 + 2048 = 2250.
        if (st.indexMap555)
          out = st.indexMap555[Round5(Ch(s, 0)) + (Round5(Ch(s, 1)) << 5) + (Round5(Ch(s, 2)) << 10)];
        return true;
      case 2416:
        out = PackBgr565(s);
        return true;
      case 3216:
        // Truncates each channel, while 24 onto 16 rounds: a channel of 7 gives 0 here and 1
        // there.
        out = (Ch(s, 0) >> 3) | ((Ch(s, 1) >> 2) << 5) | ((Ch(s, 2) >> 3) << 11);
        return true;
      case 3224:
        out = opaque ? (s & 0xFFFFFF) : ArgbOver24LevelSpan(d, s, level);
        return true;
      case 3232:
        out = s;
        return true;
      // These pairs behave the same for both types, so the rule is shared and not repeated.
      case 1632:
      case 2424:
      case 2432:
        return tm();
    }
    return false;
  };
  auto light = [&](bool amplify) -> bool {
    switch (sb * 100 + db) {
      case 808:
        // Here the source picks the row, the reverse of the lookup in the normal rule.
        if (st.table) out = st.table[s * 256 + d];
        return true;
      case 1616:
        // Without the grouped kernel this pair falls back to the normal copy or blend.
        if (!mmx) return normal();
        if (opaque)
          out = s;
        else {
          const uint32_t L = AlphaRow(level, 255);
          // Groups are counted from the start of the row, whatever its address. With width 7,
          // pixels 0 to 3 use the group rounding and 4 to 6 the single one.
          out = px.i < (px.width / 4) * 4 ? Blend565Group(d, s, L) : Blend565(d, s, L);
        }
        return true;
      case 2424:
      case 3224:
        return tm();
      case 3232:
        return normal();
      case 3216:
        // Amplify has no rule for 32 onto 16, so the caller is told so.
        return amplify ? false : tm();
    }
    return false;
  };
  switch (kind) {
    case Kind::TransparentMask:
      return tm();
    case Kind::Tinted32:
    case Kind::TintedAdd32:
      if (sb != 32 || db != 32) return false;
      // Below alpha 1 both tinted types share one path, which does not use the tint at all.
      if (!opaque)
        out = Level32(d, s, level);
      else
        out = kind == Kind::Tinted32 ? TintedOver32(d, s, st.tint) : TintedAdd32(d, s, st.tint);
      return true;
    case Kind::Normal:
      return normal();
    case Kind::Amplify:
      return light(true);
    case Kind::BlackBias:
      return light(false);
    case Kind::Brighten:
      switch (sb * 100 + db) {
        case 816:
        case 2416:
          // The brightness plays no part for these two pairs.
          return normal();
        case 1616:
          out = Brighten565Px(s, bright);
          return true;
        case 1632:
          // The destination's top byte survives here, while 24 onto 32 below leaves 0 in it.
          out = Expand565(Brighten565Px(s, bright)) | (d & 0xFF000000u);
          return true;
        case 2424:
        case 3224:
          out = BrightenBytes(s, bright);
          return true;
        case 2432:
          out = BrightenBytes(s, bright);
          return true;
        case 3216:
          out = PackBgr565(BrightenBytes(s, bright));
          return true;
        case 3232:
          // The two kernel sets differ only in the top byte: full with mmx, 0 without.
          out = BrightenBytes(s, bright) | (mmx ? 0xFF000000u : 0);
          return true;
      }
      return false;
    case Kind::Darken:
      switch (sb * 100 + db) {
        case 816:
          return normal();
        case 1616:
          out = Darken565Px(s, bright);
          return true;
        case 1632:
          out = Expand565(Darken565Px(s, bright)) | (d & 0xFF000000u);
          return true;
        case 2416:
        case 3216:
          out = PackBgr565(DarkenBytes(s, bright));
          return true;
        case 2424:
        case 2432:
        case 3224:
          out = DarkenBytes(s, bright);
          return true;
        case 3232:
          // With mmx the source's top byte is scaled by 255 / 256, so 255 becomes 254. Without it
          // the byte is 0.
          out = DarkenBytes(s, bright) | (mmx ? ((s >> 24) * 255 >> 8) << 24 : 0);
          return true;
      }
      return false;
    case Kind::Convert555:
    case Kind::Brighten555:
    case Kind::Darken555:
      if (db != 16) return false;
      switch (sb) {
        case 8:
          out = GamePalette16(st, s, true);
          return true;
        case 16:
          // Grouped pixels change brightness as 5-6-5 and are converted afterwards, while singles
          // are converted first. Green can therefore differ by one between neighbours of the same
          // colour, and the real destination address decides where.
          if (kind == Kind::Convert555)
            out = To555(s);
          else if (kind == Kind::Brighten555)
            out = mmx && AlignedGroupPixel(px.rowAddress, px.i, px.width) ? To555(Brighten565Px(s, bright))
                                                                          : Brighten555Px(s, bright);
          else
            out = mmx && AlignedGroupPixel(px.rowAddress, px.i, px.width) ? To555(Darken565Px(s, bright))
                                                                          : Darken555Px(s, bright);
          return true;
        case 24:
        case 32:
          // Converting rounds a 24-bit source but truncates a 32-bit one. The brightened and
          // darkened forms round for both.
          if (kind == Kind::Convert555)
            out =
                sb == 24 ? PackBgr555(s) : (Ch(s, 0) >> 3) | ((Ch(s, 1) >> 3) << 5) | ((Ch(s, 2) >> 3) << 10);
          else
            out = PackBgr555(kind == Kind::Brighten555 ? BrightenBytes(s, bright) : DarkenBytes(s, bright));
          return true;
      }
      return false;
    default:
      return false;
  }
}

// One covered stretch of a decoded row. Skips produce no Run, so a gap shows only as a jump in x.
struct Run {
  bool fill;
  int32_t x;  // source column of the run's first pixel
  int32_t n;
  std::vector<uint32_t> values;  // n values, or one for a fill
  std::vector<uint8_t> alphas;   // n bytes, or one for a fill; empty without an alpha plane
};

uint32_t ReadValue(const uint8_t* p, int32_t unit) {
  uint32_t v = 0;
  // Puts the lowest byte first, whatever the byte order of the machine.
  for (int32_t i = 0; i < unit; ++i) v |= uint32_t(p[i]) << (8 * i);
  return v;
}

std::vector<Run> DecodeRow(const uint8_t* data, const uint32_t* rows, const uint8_t* alphaData,
                           const uint32_t* alphaRows, int32_t y, int32_t width, int32_t unit) {
  std::vector<Run> runs;
  const uint8_t* p = data + rows[y];
  const uint8_t* a = alphaData ? alphaData + alphaRows[y] : nullptr;
  int32_t x = 0;
  // There is no end marker: the row ends once the counts reach the width. They must add up to it,
  // or decoding would read on into the next row's bytes.
  while (x < width) {
    const uint8_t c = *p++;
    // The top bit marks a skip with a 7-bit count. Otherwise bit 6 tells literal from fill and the
    // low 6 bits are the count: 0x82 skips 2, 0x43 is a literal of 3 and 0x05 a fill of 5.
    if (c & 0x80) {
      x += c & 0x7F;
      continue;
    }
    Run run;
    run.fill = (c & 0x40) == 0;
    run.x = x;
    run.n = c & 0x3F;
    // A fill stores a single value, and a single alpha byte if there is an alpha plane. Taking n
    // of them would put the reader out of step for the rest of the row.
    const int32_t count = run.fill ? 1 : run.n;
    for (int32_t i = 0; i < count; ++i, p += unit) run.values.push_back(ReadValue(p, unit));
    if (a)
      for (int32_t i = 0; i < count; ++i) run.alphas.push_back(*a++);
    x += run.n;
    runs.push_back(std::move(run));
  }
  return runs;
}

// Names the formula applied to the pixels of a run, so that a plane can be drawn by one loop
// whatever the blit type. The swapped lookups use the source as the row and the destination as the
// column.
enum class SpanModel {
  None,
  Plain,
  LookupA,
  LookupB,
  LookupBSwapped,
  LookupASwapped,
  Alpha565,
  Level565,
  ScaledAlpha565,
  Alpha565Mmx,
  Level565Mmx,
  ScaledAlpha565Mmx,
  Alpha24,
  Level24,
  ScaledAlpha24,
  Palette8To565,
  Opaque565To32,
  Alpha565To32,
  Expand565To24,
  Opaque24To32,
  Alpha24To32,
  LightTable,
  Amplify,
  White,
  BrightOpaque,
  BrightAlpha,
  BrightLevel,
  BrightScaled
};

uint32_t SpanPixel(SpanModel m, const BlitState& st, uint32_t d, uint32_t s, uint32_t a, bool group) {
  const uint32_t level = static_cast<uint32_t>(st.level);
  const uint32_t L = AlphaRow(level, 255);
  // A missing table leaves the destination pixel as it is.
  auto lookup = [&](const uint8_t* t, uint32_t index) { return t ? t[index] : d; };
  switch (m) {
    case SpanModel::None:
      return d;
    case SpanModel::Plain:
      return s;
    case SpanModel::LookupA:
      return lookup(st.lookupA, d * 256 + s);
    case SpanModel::LookupB:
      return lookup(st.lookupB, d * 256 + s);
    case SpanModel::LookupBSwapped:
      return lookup(st.lookupB, s * 256 + d);
    case SpanModel::LookupASwapped:
      return lookup(st.lookupA, s * 256 + d);
    case SpanModel::Alpha565:
      return Blend565(d, s, a);
    case SpanModel::Level565:
      return Blend565(d, s, L);
    case SpanModel::ScaledAlpha565:
      return Blend565(d, s, AlphaRow(level, a));
    case SpanModel::Alpha565Mmx:
      return group ? Blend565Group(d, s, a) : Blend565(d, s, a);
    case SpanModel::Level565Mmx:
      return group ? Blend565Group(d, s, L) : Blend565(d, s, L);
    case SpanModel::ScaledAlpha565Mmx:
      return Blend565(d, s, AlphaRow(level, a));  // handled by the caller
    case SpanModel::Alpha24:
      return Blend24(d, s, a);
    case SpanModel::Level24:
      return Blend24(d, s, L);
    case SpanModel::ScaledAlpha24:
      return Blend24(d, s, AlphaRow(level, a));
    case SpanModel::Palette8To565:
      return GamePalette16(st, s, false);
    case SpanModel::Opaque565To32:
      return Expand565(s) | 0xFF000000u;
    case SpanModel::Alpha565To32:
      // Stores the run's alpha in the top byte and does not blend with the destination.
      return Expand565(s) | (a << 24);
    case SpanModel::Expand565To24:
      return Expand565(s);
    case SpanModel::Opaque24To32:
      return s | 0xFF000000u;
    case SpanModel::Alpha24To32:
      return s | (a << 24);
    case SpanModel::LightTable:
      return lookup(st.table, s * 256 + d);
    case SpanModel::Amplify:
      return Amplify(d, s);
    case SpanModel::White:
      return 0xFFFF;
    case SpanModel::BrightOpaque:
      return Brighten565Px(s, static_cast<uint32_t>(st.brightness));
    case SpanModel::BrightAlpha:
      return Blend565(d, Brighten565Px(s, static_cast<uint32_t>(st.brightness)), a);
    case SpanModel::BrightLevel:
      return Blend565(d, Brighten565Px(s, static_cast<uint32_t>(st.brightness)), L);
    case SpanModel::BrightScaled:
      return Blend565(d, Brighten565Px(s, static_cast<uint32_t>(st.brightness)), AlphaRow(level, a));
  }
  return d;
}

// One plane of runs drawn into the model's destination, runs cut to the source rectangle.
void DrawPlane(CFrame& source, const uint8_t* data, const uint32_t* rows, const uint8_t* alphaData,
               const uint32_t* alphaRows, int32_t unit, const CRect& sr, CFrame& dest, const CRect& dr,
               SpanModel m, const BlitState& st) {
  // An absent plane is normal, since a frame need not fill all its planes.
  if (data == nullptr || rows == nullptr || m == SpanModel::None) return;
  const uint32_t level = static_cast<uint32_t>(st.level);
  for (int32_t y = sr.top; y < sr.bottom; ++y) {
    const int32_t dy = dr.top + (y - sr.top);
    // Rows are decoded from column 0 over the full source width, as the runs before the rectangle
    // must be read to find those inside it.
    for (const Run& run : DecodeRow(data, rows, alphaData, alphaRows, y, source.GetWidth(), unit)) {
      // Cuts the run to the rectangle. A run of 5 from column 3, with the rectangle spanning 5 to
      // 7, keeps columns 5 and 6 and has skipped 2 values.
      const int32_t first = std::max(run.x, sr.left), last = std::min(run.x + run.n, sr.right);
      const int32_t count = last - first;
      if (count <= 0) continue;
      const int32_t skipped = first - run.x;
      // Groups start at the first visible pixel of the cut run, so moving the left edge changes
      // which pixels get the group rounding.
      const int32_t groupEnd = (count / 4) * 4;
      for (int32_t k = 0; k < count; ++k) {
        const uint32_t s = run.fill ? run.values[0] : run.values[skipped + k];
        const uint32_t a = run.alphas.empty() ? 0 : (run.fill ? run.alphas[0] : run.alphas[skipped + k]);
        const int32_t dx = dr.left + (first - sr.left) + k;
        // Reads the destination anew for each pixel, so a later plane blends over what an earlier
        // one left.
        const uint32_t d = GetRaw(dest, dx, dy);
        const bool group = k < groupEnd;
        uint32_t out;
        if (m == SpanModel::ScaledAlpha565Mmx) {
          // In a group, a fill scales its alpha by dividing by 255, but a literal shifts by 8. Two
          // full values give 255 for the fill and 254 for the literal. Singles divide by 255 in
          // both cases.
          if (group)
            out = Blend565Group(d, s, run.fill ? AlphaRow(level, a) : (a * AlphaRow(level, 255)) >> 8);
          else
            out = Blend565(d, s, AlphaRow(level, a));
        } else {
          out = SpanPixel(m, st, d, s, a, group);
        }
        SetRaw(dest, dx, dy, out);
      }
    }
  }
}

bool ModelRunLength(Kind kind, bool mmx, const BlitState& st, CFrame& source, const CRect& sr, CFrame& dest,
                    const CRect& dr) {
  const int32_t sb = FormatBitsPerPixel(source.GetFormat());
  const int32_t db = FormatBitsPerPixel(dest.GetFormat());
  const uint32_t sourceKind = source.GetFormat() & kFormatKindMask;
  const bool opaque = st.alpha == 1.0f;
  // The light types draw five-level frames through one table and handle white or amplified layers
  // on their own, so they are told apart early.
  const bool lightType = kind == Kind::Amplify || kind == Kind::BlackBias;
  const bool sharedType = kind == Kind::TransparentMask || kind == Kind::Normal || kind == Kind::BlackBias;

  if (sourceKind == kFormatRunLength5Level) {
    if (sb != 8) return false;
    SpanModel slotSpans[5];
    if (db == 8 && lightType) {
      // Without a table nothing is drawn, which is still a known result and so answers true.
      if (st.table == nullptr) return true;
      slotSpans[0] = SpanModel::LightTable;
      // Only slot 0 has a formula, so any step above 0 leaves the destination unchanged for these
      // types.
      for (int k = 1; k < 5; ++k) slotSpans[k] = SpanModel::None;
    } else if (db == 8 && (kind == Kind::TransparentMask || kind == Kind::Normal)) {
      const SpanModel sets[5] = {SpanModel::Plain, SpanModel::LookupA, SpanModel::LookupB,
                                 SpanModel::LookupBSwapped, SpanModel::LookupASwapped};
      std::copy(sets, sets + 5, slotSpans);
    } else if (db == 16 && (kind == Kind::TransparentMask || kind == Kind::Normal)) {
      std::fill(slotSpans, slotSpans + 5, SpanModel::Palette8To565);
    } else {
      return false;
    }
    // Past step 4 no plane lands in a slot, so the frame has faded out entirely.
    if (st.step > 4) return true;
    const uint8_t* planeData[5] = {source.GetPixels(), source.GetPlane1(), source.GetPlane2(),
                                   source.GetPlane3(), source.GetPlane4()};
    const uint32_t* planeRows[5] = {source.GetRowTable(), source.GetPlane1RowTable(),
                                    source.GetPlane2RowTable(), source.GetPlane3RowTable(),
                                    source.GetPlane4RowTable()};
    // Plane 0 comes first and the others follow from 4 down to 1.
    const int32_t order[5] = {0, 4, 3, 2, 1};
    for (int32_t slot = 0; slot < 5; ++slot) {
      // The step moves the planes to later slots. At step 2, slot 2 draws plane 0, slot 3 plane 4
      // and slot 4 plane 3, while planes 2 and 1 fall off the end.
      const int32_t k = slot - st.step;
      if (k < 0) continue;
      const int32_t plane = order[k];
      DrawPlane(source, planeData[plane], planeRows[plane], nullptr, nullptr, 1, sr, dest, dr,
                slotSpans[slot], st);
    }
    return true;
  }

  if (sourceKind != kFormatRunLengthTranslucent) return false;
  SpanModel opaqueSpan, translucentSpan;
  const int32_t pair = sb * 100 + db;
  if (pair == 1616 && (sharedType)) {
    if (opaque) {
      opaqueSpan = SpanModel::Plain;
      translucentSpan = mmx ? SpanModel::Alpha565Mmx : SpanModel::Alpha565;
    } else {
      opaqueSpan = mmx ? SpanModel::Level565Mmx : SpanModel::Level565;
      // Below alpha 1 the run's own alpha is scaled by the level, while opaque runs use the level
      // alone.
      translucentSpan = mmx ? SpanModel::ScaledAlpha565Mmx : SpanModel::ScaledAlpha565;
    }
  } else if (pair == 1616 && kind == Kind::Amplify) {
    opaqueSpan = opaque ? SpanModel::Amplify : (mmx ? SpanModel::Level565Mmx : SpanModel::Level565);
    // Covered translucent pixels turn white, whatever their value, alpha or the blit's alpha.
    translucentSpan = SpanModel::White;
  } else if (pair == 1616 && kind == Kind::Brighten) {
    opaqueSpan = opaque ? SpanModel::BrightOpaque : SpanModel::BrightLevel;
    translucentSpan = opaque ? SpanModel::BrightAlpha : SpanModel::BrightScaled;
  } else if (pair == 1632 && (kind == Kind::TransparentMask || kind == Kind::Normal)) {
    // For 32-bit destinations the blit's alpha has no effect: both layers overwrite, and the
    // translucent one records its alpha.
    opaqueSpan = SpanModel::Opaque565To32;
    translucentSpan = SpanModel::Alpha565To32;
  } else if (pair == 1624 && kind == Kind::Normal) {
    // Translucent runs are drawn at full strength here, so their alpha bytes do not count.
    opaqueSpan = translucentSpan = SpanModel::Expand565To24;
  } else if (pair == 2424 && (kind == Kind::TransparentMask || lightType)) {
    opaqueSpan = opaque ? SpanModel::Plain : SpanModel::Level24;
    translucentSpan = opaque ? SpanModel::Alpha24 : SpanModel::ScaledAlpha24;
  } else if (pair == 2432 && kind == Kind::TransparentMask) {
    opaqueSpan = SpanModel::Opaque24To32;
    translucentSpan = SpanModel::Alpha24To32;
  } else {
    return false;
  }
  const int32_t unit = sb / 8;
  // The opaque plane goes first. The translucent runs in plane 4 follow, with their alpha bytes
  // taken from plane 3.
  DrawPlane(source, source.GetPixels(), source.GetRowTable(), nullptr, nullptr, unit, sr, dest, dr,
            opaqueSpan, st);
  if (source.GetPlane4() != nullptr)
    DrawPlane(source, source.GetPlane4(), source.GetPlane4RowTable(), source.GetPlane3(),
              source.GetPlane3RowTable(), unit, sr, dest, dr, translucentSpan, st);
  return true;
}

bool ModelWrap(Kind kind, const BlitState& st, CFrame& source, const CRect& sr, CFrame& dest,
               const CRect& dr) {
  const int32_t sb = FormatBitsPerPixel(source.GetFormat());
  const int32_t db = FormatBitsPerPixel(dest.GetFormat());
  const int32_t pair = sb * 100 + db;
  const bool known = pair == 808 || pair == 1616 || pair == 2424 || pair == 2432 ||
                     (pair == 3232 && kind != Kind::WrapHorizontal);
  if (!known || (dest.GetFormat() & kFormatKindMask) != 0) return false;
  // The masks depend on power-of-two sizes: a width shift of 3 gives 7, and column -1 & 7 becomes
  // 7, so negative positions wrap too.
  const int32_t wm = (1 << source.GetWidthShift()) - 1, hm = (1 << source.GetHeightShift()) - 1;
  for (int32_t y = 0; y < dr.GetHeight(); ++y) {
    int32_t sy = sr.top + y;
    if (kind == Kind::WrapHorizontal) {
      // The horizontal form wraps columns only, so rows outside the source leave the destination
      // as it was.
      if (sy < 0 || sy >= source.GetHeight()) continue;
    } else {
      sy &= hm;
    }
    for (int32_t x = 0; x < dr.GetWidth(); ++x) {
      // The vertical form counts columns from 0 of the source and repeats by its actual width,
      // which need not be a power of two.
      const int32_t sx = kind == Kind::WrapVertical ? x % source.GetWidth() : ((sr.left + x) & wm);
      const uint32_t s = GetRaw(source, sx, sy);
      const uint32_t d = GetRaw(dest, dr.left + x, dr.top + y);
      uint32_t out = s;
      if (pair == 2432) out = s | 0xFF000000u;
      // Only the two-way wrap blends, and only for 32 onto 32. The other forms copy at any alpha.
      if (pair == 3232 && kind == Kind::Wrap && st.alpha != 1.0f)
        out = WrapBlend(d, s, static_cast<uint32_t>(st.level));
      SetRaw(dest, dr.left + x, dr.top + y, out);
    }
  }
  return true;
}

// The recolouring wrap: every run of planes 0 and 4 of the whole destination takes the colours
// of the wrapped source row; control bytes and alpha bytes stay.
bool ModelRecolour(CFrame& source, const CRect& sr, CFrame& dest) {
  if (FormatBitsPerPixel(source.GetFormat()) != 16 || (source.GetFormat() & kFormatKindMask) != 0)
    return false;
  const int32_t wm = (1 << source.GetWidthShift()) - 1, hm = (1 << source.GetHeightShift()) - 1;
  // Plane 3 holds the alpha bytes and is left out, so coverage and opacity stay as they were.
  uint8_t* planes[2] = {dest.GetPixels(), dest.GetPlane4()};
  const uint32_t* rows[2] = {dest.GetRowTable(), dest.GetPlane4RowTable()};
  for (int p = 0; p < 2; ++p) {
    if (planes[p] == nullptr) continue;
    for (int32_t r = 0; r < dest.GetHeight(); ++r) {
      const int32_t sy = (sr.top + r) & hm;
      uint8_t* at = planes[p] + rows[p][r];
      // One counter follows the source column, from the rectangle's left edge, and the other tells
      // when the row is done.
      int32_t x = sr.left, covered = 0;
      while (covered < dest.GetWidth()) {
        const uint8_t c = *at++;
        const int32_t n = c & 0x80 ? c & 0x7F : c & 0x3F;
        // A literal run takes a colour for each pixel, while a fill has room for one value and
        // takes that of its first column. The run lengths cannot change, as the bytes are
        // rewritten in place.
        if ((c & 0xC0) == 0x40) {
          for (int32_t i = 0; i < n; ++i, at += 2) {
            const uint32_t v = GetRaw(source, (x + i) & wm, sy);
            at[0] = static_cast<uint8_t>(v);
            at[1] = static_cast<uint8_t>(v >> 8);
          }
        } else if ((c & 0x80) == 0) {
          const uint32_t v = GetRaw(source, x & wm, sy);
          at[0] = static_cast<uint8_t>(v);
          at[1] = static_cast<uint8_t>(v >> 8);
          at += 2;
        }
        // Skips advance the source column as well, so colours stay tied to their position and do
        // not slide into the gaps.
        x += n;
        covered += n;
      }
    }
  }
  return true;
}

}  // namespace

// Answers null if the frame cannot be created, so callers with an unusual depth must check before
// use.
std::unique_ptr<CFrame> MakeFrame(int32_t width, int32_t height, int32_t bitsPerPixel) {
  auto frame = std::make_unique<CFrame>();
  if (!frame->Create(width, height, bitsPerPixel)) return nullptr;
  return frame;
}

uint32_t GetRaw(CFrame& frame, int32_t x, int32_t y) {
  const uint8_t* p = PixelAt(frame, x, y);
  return ReadValue(p, Bytes(frame));
}

void SetRaw(CFrame& frame, int32_t x, int32_t y, uint32_t value) {
  uint8_t* p = PixelAt(frame, x, y);
  // Writes only as many bytes as the format has, so 0x1234 put into an 8-bit frame stores 0x34.
  for (int32_t i = 0; i < Bytes(frame); ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Runs one pixel through a real blit on two 1 by 1 frames. The blit's own answer is ignored: if
// nothing is drawn, the destination value comes back. Both depths must be ones that MakeFrame can
// create.
uint32_t BlitOne(int32_t sourceBits, uint32_t source, int32_t destBits, uint32_t dest, CBlitType* type) {
  auto s = MakeFrame(1, 1, sourceBits);
  auto d = MakeFrame(1, 1, destBits);
  SetRaw(*s, 0, 0, source);
  SetRaw(*d, 0, 0, dest);
  d->Blit(s.get(), CRect{0, 0, 1, 1}, CRect{0, 0, 1, 1}, type);
  return GetRaw(*d, 0, 0);
}

// The count shares a byte with the skip flag, so n may be at most 127.
void RunPlaneBuilder::Skip(int32_t n) { m_Bytes.push_back(static_cast<uint8_t>(0x80 | n)); }

void RunPlaneBuilder::Literal(const std::vector<uint32_t>& values) {
  // At most 63 values fit, since a larger count would run into the flag bits.
  m_Bytes.push_back(static_cast<uint8_t>(0x40 | values.size()));
  for (uint32_t v : values)
    for (int32_t i = 0; i < m_Unit; ++i) m_Bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void RunPlaneBuilder::Fill(int32_t n, uint32_t value) {
  // No flag bit is set, which marks a fill. A count of 64 would read as an empty literal, so 63 is
  // the limit.
  m_Bytes.push_back(static_cast<uint8_t>(n));
  for (int32_t i = 0; i < m_Unit; ++i) m_Bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

std::unique_ptr<CFrame> MakeRunFrame(int32_t width, int32_t height, uint32_t format,
                                     RunPlaneBuilder* planes[5], AlphaPlaneBuilder* alpha) {
  std::vector<uint8_t> data[5];
  std::vector<uint32_t> rows[5];
  for (int32_t i = 0; i < 5; ++i) {
    // A null or empty builder leaves its slot empty, which the drawing code takes as an absent
    // plane.
    if (planes[i] == nullptr || planes[i]->Empty()) continue;
    data[i] = planes[i]->Bytes();
    rows[i] = planes[i]->Rows();
  }
  // Runs after the loop, so an alpha plane replaces whatever was given for slot 3.
  if (alpha != nullptr && !alpha->rows.empty()) {
    // A frame without translucent pixels has alpha rows but no bytes. One dummy byte keeps the
    // plane from being empty.
    data[3] = alpha->bytes.empty() ? std::vector<uint8_t>(1, 0) : alpha->bytes;
    rows[3] = alpha->rows;
  }
  auto frame = std::make_unique<CFrame>();
  if (!frame->CreateRunLength(width, height, format, data, rows)) return nullptr;
  return frame;
}

uint32_t Blend565(uint32_t d, uint32_t s, uint32_t a) {
  // The weights are 31/32 and 63/64 at most, so level 255 does not reach the source going up: 0
  // towards 31 stops at 30. Going down, the floor helps, and 31 towards 0 arrives at 0.
  const int32_t a5 = static_cast<int32_t>(a >> 3), a6 = static_cast<int32_t>(a >> 2);
  auto step = [](uint32_t dc, uint32_t sc, int32_t w, int32_t den) {
    return static_cast<uint32_t>(static_cast<int32_t>(dc) +
                                 FloorDiv((static_cast<int32_t>(sc) - static_cast<int32_t>(dc)) * w, den));
  };
  return (step(R5(d), R5(s), a5, 32) << 11) | (step(G6(d), G6(s), a6, 64) << 5) | step(B5(d), B5(s), a5, 32);
}

uint32_t Blend565Group(uint32_t d, uint32_t s, uint32_t a) {
  // Here the weights are out of 31 and 63, so 255 gives exactly the source and 0 exactly the
  // destination. This is what sets grouped pixels apart from the singles of Blend565.
  const int32_t a6 = static_cast<int32_t>((a & 0xFF) >> 2), a5 = a6 >> 1;
  auto near5 = [&](uint32_t dc, uint32_t sc) {
    const int32_t y = static_cast<int32_t>(sc) * a5 + static_cast<int32_t>(dc) * (31 - a5);
    return static_cast<uint32_t>(FloorDiv(2 * y + 31, 62));
  };
  const int32_t x = static_cast<int32_t>(G6(s)) * a6 + static_cast<int32_t>(G6(d)) * (63 - a6);
  const uint32_t g = static_cast<uint32_t>(FloorDiv(2 * x + 63, 126));
  return (near5(R5(d), R5(s)) << 11) | (g << 5) | near5(B5(d), B5(s));
}

uint32_t Blend24(uint32_t d, uint32_t s, uint32_t a) {
  uint32_t out = 0;
  for (int i = 0; i < 3; ++i) {
    const int32_t dc = static_cast<int32_t>(Ch(d, i)), sc = static_cast<int32_t>(Ch(s, i));
    // Rounds towards the destination in both directions, so full alpha falls short by one: 0
    // towards 255 gives 65025 / 256 = 254.
    out |= static_cast<uint32_t>(dc + TruncDiv((sc - dc) * static_cast<int32_t>(a), 256)) << (8 * i);
  }
  return out;
}

uint32_t ArgbOver24(uint32_t d, uint32_t s, uint32_t a) {
  uint32_t out = 0;
  for (int i = 0; i < 3; ++i) {
    const int32_t dc = static_cast<int32_t>(Ch(d, i)), sc = static_cast<int32_t>(Ch(s, i));
    // The added 255 lets an upward step finish, 0 towards 255 at weight 255 giving 255. A downward
    // step falls short instead: 255 towards 0 ends at 2.
    out |= static_cast<uint32_t>(dc + TruncDiv((sc - dc) * static_cast<int32_t>(a) + 255, 256)) << (8 * i);
  }
  return out;
}

uint32_t ArgbOver565(uint32_t d, uint32_t s, uint32_t scale) {
  const int32_t a = FloorDiv(static_cast<int32_t>((s >> 24) * scale) + 255, 256);
  // The destination is widened to 8 bits, blended there and packed again. Packing undoes the
  // widening, even for 11, which goes to 91 and back to 11, so alpha 0 leaves the pixel unchanged.
  const uint32_t e[3] = {Expand5(B5(d)), Expand6(G6(d)), Expand5(R5(d))};
  uint32_t c[3];
  for (int i = 0; i < 3; ++i) {
    const int32_t ec = static_cast<int32_t>(e[i]), sc = static_cast<int32_t>(Ch(s, i));
    c[i] = static_cast<uint32_t>(ec + TruncDiv((sc - ec) * a + 255, 256));
  }
  return Pack565(c[2], c[1], c[0]);
}

uint32_t Expand565(uint32_t p) { return Bgr(Expand5(B5(p)), Expand6(G6(p)), Expand5(R5(p))); }

// Scales an alpha by a level, rounding down: 100 at level 128 gives 50. At level 255 the alpha
// comes back unchanged, and with alpha 255 the result is the level itself.
uint32_t AlphaRow(uint32_t level, uint32_t a) { return (a * level) / 255; }

uint32_t Pack565(uint32_t r, uint32_t g, uint32_t b) {
  // Rounds to nearest, so the channels 7, 3 and 7 become 1, 1 and 1, which packs to 0x0821.
  return (Round5(r) << 11) | (Round6(g) << 5) | Round5(b);
}

uint32_t Pack555(uint32_t r, uint32_t g, uint32_t b) {
  return (Round5(r) << 10) | (Round5(g) << 5) | Round5(b);
}

bool ModelBlit(Kind kind, bool mmx, const BlitState& st, CFrame& source, const CRect& sourceRect,
               CFrame& expected, const CRect& destRect) {
  // Must come before the general wrapping test, because ModelWrap refuses any run-length
  // destination.
  if (kind == Kind::Wrap && (expected.GetFormat() & kFormatKindMask) == kFormatRunLengthTranslucent)
    return ModelRecolour(source, sourceRect, expected);
  if (kind == Kind::Wrap || kind == Kind::WrapVertical || kind == Kind::WrapHorizontal)
    return ModelWrap(kind, st, source, sourceRect, expected, destRect);
  // Apart from recolouring, only plain destinations can be drawn into.
  if ((expected.GetFormat() & kFormatKindMask) != 0) return false;
  if ((source.GetFormat() & kFormatKindMask) != 0)
    return ModelRunLength(kind, mmx, st, source, sourceRect, expected, destRect);
  const int32_t sb = FormatBitsPerPixel(source.GetFormat());
  const int32_t db = FormatBitsPerPixel(expected.GetFormat());
  const int32_t width = destRect.GetWidth();
  for (int32_t y = 0; y < destRect.GetHeight(); ++y) {
    const int32_t dy = destRect.top + y;
    // The expected frame is a separate buffer with its own alignment, so the address is worked out
    // from the base of the real destination. The grouping of the 5-5-5 kernels depends on it.
    const uintptr_t rowAddress =
        st.destBase + (static_cast<uintptr_t>(expected.GetRowTable()[dy]) + destRect.left) * (db / 8);
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t s = GetRaw(source, sourceRect.left + x, sourceRect.top + y);
      const uint32_t d = GetRaw(expected, destRect.left + x, dy);
      uint32_t out;
      // Whether a rule exists depends on the kind and the depths, not on the pixel, so a refusal
      // comes at the first pixel, before anything is written.
      if (!PlainRule(kind, mmx, st, sb, db, d, s, PixelContext{x, width, rowAddress}, out)) return false;
      SetRaw(expected, destRect.left + x, dy, out);
    }
  }
  return true;
}

}  // namespace refmodel
