/*
 * Draws words from a 250-word table by exclusive or and shapes them into integers, floats and
 * chances. Seed fills the table from the linear congruential generator; the ranged and chance
 * methods then take their words from NextWord, which also counts them. Save and Load go through
 * GetState and SetState and add only the conversion to bytes.
 */
#include "core/Random.h"

#include <cmath>

#include "core/File.h"
#include "port/Clock.h"

namespace {

// Bit length of every byte value.
constexpr struct BitLengths {
  uint32_t value[256];
  constexpr BitLengths() : value() {
    for (uint32_t i = 1; i < 256; ++i) {
      uint32_t bits = 0;
      for (uint32_t v = i; v != 0; v >>= 1) ++bits;
      value[i] = bits;
    }
  }
} kBitLengths;

constexpr double kTwoToMinus32 = 1.0 / 4294967296.0;
constexpr double kTwoToMinus31 = 1.0 / 2147483648.0;
constexpr double kChanceScale = 65535.0;

// trunc(scaled) as a threshold on [0, 65535]; not-a-number and negatives never pass.
uint32_t ChanceThreshold(double scaled) {
  if (!(scaled > 0.0)) return 0;
  if (scaled >= 4294967295.0) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(scaled);
}

}  // namespace

uint32_t BitMaskFor(uint32_t n) {
  // A bit length of 32 is answered here, since shifting a 32-bit 1 by 32 is undefined. Below that,
  // 300 has the second byte 1, so its length is 8 + 1 = 9 and the mask 511.
  if (n >= 0x80000000u) return 0xFFFFFFFFu;
  uint32_t bits = 0;
  if (n >> 24) {
    bits = 24 + kBitLengths.value[n >> 24];
  } else if (n >> 16) {
    bits = 16 + kBitLengths.value[n >> 16];
  } else if (n >> 8) {
    bits = 8 + kBitLengths.value[n >> 8];
  } else {
    bits = kBitLengths.value[n];
  }
  return (1u << bits) - 1;
}

CRandom::CRandom() { Seed(port::PortTickCount()); }

void CRandom::Seed(uint32_t seed) {
  m_DrawCount = 0;
  m_Seed = seed;
  m_LcgState = seed;
  m_IndexA = 0;
  m_IndexB = kTap;
  for (uint32_t i = kTableSize; i-- > 0;) {
    m_Table[i] = NextLcgWord();
  }
  // Word 7k + 3 loses the bits above bit 31 - k and gets that bit set, so the 32 words have
  // different top bits and are independent. The last index is 7 * 31 + 3 = 220, inside the table.
  for (uint32_t k = 0; k < 32; ++k) {
    uint32_t& word = m_Table[7 * k + 3];
    word = (word & (0xFFFFFFFFu >> k)) | (0x80000000u >> k);
  }
}

void CRandom::SeedFromClock() { Seed(port::PortTickCount()); }

void CRandom::CopyFrom(const CRandom& other) {
  m_Seed = other.m_Seed;
  m_LcgState = other.m_LcgState;
  m_IndexA = other.m_IndexA;
  m_IndexB = other.m_IndexB;
  for (uint32_t i = 0; i < kTableSize; ++i) m_Table[i] = other.m_Table[i];
  m_DrawCount = 0;
}

uint32_t CRandom::NextWord() {
  ++m_DrawCount;
  uint32_t a = m_IndexA;
  uint32_t b = m_IndexB;
  m_IndexA = a + 1 == kTableSize ? 0 : a + 1;
  m_IndexB = b + 1 == kTableSize ? 0 : b + 1;
  m_Table[a] ^= m_Table[b];
  return m_Table[a];
}

uint32_t CRandom::NextLcgWord() {
  uint64_t s = static_cast<uint64_t>(m_LcgState) * 1103515245u + 12345u;
  m_LcgState = static_cast<uint32_t>(s);
  // The word is bits 16 to 47 of the 64-bit sum, though only the low 32 bits carry on as state.
  return static_cast<uint32_t>(s >> 16);
}

uint32_t CRandom::Random(uint32_t n) {
  if (n == 0) return 0;
  // The high half of the product scales the word without a division: n = 6 and word 0x80000000
  // give 3.
  return static_cast<uint32_t>((static_cast<uint64_t>(n) * NextWord()) >> 32);
}

int32_t CRandom::RandomRange(int32_t lo, int32_t hi) {
  // Unsigned arithmetic lets the span wrap: -2 to 3 gives 6, while the full range gives 0 and
  // takes a raw word.
  uint32_t span = static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo) + 1;
  uint32_t offset = span != 0 ? Random(span) : NextWord();
  return static_cast<int32_t>(static_cast<uint32_t>(lo) + offset);
}

uint32_t CRandom::RandomMasked(uint32_t n, uint32_t mask) {
  // No word can ever be below 0.
  if (n == 0) return 0;
  for (;;) {
    // With n = 5 and mask 7, the values 5, 6 and 7 are drawn again. A mask from BitMaskFor(n)
    // accepts at least half of the masked values.
    uint32_t value = NextWord() & mask;
    if (value < n) return value;
  }
}

float CRandom::RandomFloatRange(float lo, float hi) {
  double w = NextWord();
  return static_cast<float>((static_cast<double>(hi) - lo) * w * kTwoToMinus32 + lo);
}

float CRandom::RandomCentered(float lo, float hi) {
  double u = NextWord() * kTwoToMinus31 - 1.0;
  // Squaring with the sign kept pulls u toward 0, the middle: for 0 to 10, u = 0.5 gives 0.25 * 5
  // + 5 = 6.25.
  double r = u < 0.0 ? -(u * u) : u * u;
  return static_cast<float>(r * (static_cast<double>(hi) - lo) * 0.5 + (static_cast<double>(lo) + hi) * 0.5);
}

float CRandom::RandomEdged(float lo, float hi) {
  double u = NextWord() * kTwoToMinus31 - 1.0;
  // Here a u near 0 lands near an end: for 0 to 10, u = 0.5 gives 0.75 * 5 + 5 = 8.75.
  double r = 1.0 - u * u;
  if (u < 0.0) r = -r;
  return static_cast<float>(r * (static_cast<double>(hi) - lo) * 0.5 + (static_cast<double>(lo) + hi) * 0.5);
}

bool CRandom::Chance(float p) {
  // r is at most 65534, so the threshold 65535 of p = 1 passes. A word is drawn whatever p is.
  uint32_t r = Random(65535);
  return r < ChanceThreshold(static_cast<double>(p) * kChanceScale);
}

bool CRandom::ChanceRepeated(float p, int32_t tries, int32_t) {
  // One draw stands for all tries: p = 0.5 and 2 tries give 0.75, a threshold of 49151.
  uint32_t threshold = ChanceThreshold((1.0 - std::pow(1.0 - static_cast<double>(p), tries)) * kChanceScale);
  return Random(65535) < threshold;
}

void CRandom::GetState(uint32_t words[kSavedWords]) const {
  words[0] = m_DrawCount;
  words[1] = m_Seed;
  words[2] = m_IndexA;
  words[3] = m_IndexB;
  for (uint32_t i = 0; i < kTableSize; ++i) words[4 + i] = m_Table[i];
}

bool CRandom::SetState(const uint32_t words[kSavedWords]) {
  if (words[2] >= kTableSize || words[3] >= kTableSize) return false;
  m_DrawCount = words[0];
  m_Seed = words[1];
  m_IndexA = words[2];
  m_IndexB = words[3];
  for (uint32_t i = 0; i < kTableSize; ++i) m_Table[i] = words[4 + i];
  return true;
}

bool CRandom::Save(CFile& file) const {
  uint32_t words[kSavedWords];
  GetState(words);
  uint8_t bytes[kSavedWords * 4];
  for (uint32_t i = 0; i < kSavedWords; ++i) {
    // Shifts fix the byte order whatever the host's own: 0x01020304 is written as 04 03 02 01.
    for (uint32_t b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<uint8_t>(words[i] >> (8 * b));
  }
  return file.Write(bytes, sizeof bytes) == sizeof bytes;
}

bool CRandom::Load(CFile& file) {
  uint8_t bytes[kSavedWords * 4];
  if (file.Read(bytes, sizeof bytes) != sizeof bytes) return false;
  uint32_t words[kSavedWords];
  for (uint32_t i = 0; i < kSavedWords; ++i) {
    words[i] = 0;
    for (uint32_t b = 0; b < 4; ++b) words[i] |= static_cast<uint32_t>(bytes[4 * i + b]) << (8 * b);
  }
  return SetState(words);
}

CRandom& GetGlobalRandom() {
  // Built at the first call, so the tick of that moment is the seed.
  static CRandom s_Random;
  return s_Random;
}
