// The engine's pseudo-random generator: R250, a 250-word shift register in which each new
// word is the exclusive or of two words 103 places apart. Seeding fills the register from
// a linear congruential generator and then forces 32 words into a linearly independent
// set. A generator's position (draw count, seed, both indexes and the register) can be
// saved and loaded; the seeding generator's own state is not part of it.
#pragma once

#include <cstdint>

class CFile;

// 2^b - 1 where b is the bit length of n: 7 for 5, 511 for 256, 0 for 0.
uint32_t BitMaskFor(uint32_t n);

class CRandom {
 public:
  static constexpr uint32_t kTableSize = 250;
  static constexpr uint32_t kTap = 103;
  static constexpr uint32_t kSavedWords = 4 + kTableSize;  // 1016 bytes

  // Seeded from the millisecond tick.
  CRandom();

  void Seed(uint32_t seed);
  void SeedFromClock();
  // Takes the other's position; the draw count starts again at 0.
  void CopyFrom(const CRandom& other);

  uint32_t NextWord();
  // One step of the seeding generator; the register is not touched.
  uint32_t NextLcgWord();

  // [0, n); 0 for n = 0 without drawing.
  uint32_t Random(uint32_t n);
  // [lo, hi]; the full 32-bit span gives lo plus a raw word.
  int32_t RandomRange(int32_t lo, int32_t hi);
  // Draws until (word AND mask) < n; 0 for n = 0 without drawing.
  uint32_t RandomMasked(uint32_t n, uint32_t mask);
  // [lo, hi)
  float RandomFloatRange(float lo, float hi);
  // Values gather around the middle of [lo, hi).
  float RandomCentered(float lo, float hi);
  // Values gather near lo and hi.
  float RandomEdged(float lo, float hi);
  // True with probability p, on a scale of 65535: p = 1 always, p <= 0 never.
  bool Chance(float p);
  // The chance that at least one of tries independent chances of p succeeds.
  bool ChanceRepeated(float p, int32_t tries, int32_t unused = 0);

  // 1016 bytes of little-endian words. A short or invalid record leaves the generator as
  // it was and answers false.
  bool Save(CFile& file) const;
  bool Load(CFile& file);
  // The saved record as words: draw count, seed, index A, index B, the register.
  void GetState(uint32_t words[kSavedWords]) const;
  // Refuses indexes outside the register, leaving the generator unchanged.
  bool SetState(const uint32_t words[kSavedWords]);

  uint32_t GetDrawCount() const { return m_DrawCount; }
  uint32_t GetSeed() const { return m_Seed; }
  uint32_t GetIndexA() const { return m_IndexA; }
  uint32_t GetIndexB() const { return m_IndexB; }
  uint32_t GetTableWord(uint32_t index) const { return m_Table[index % kTableSize]; }

 private:
  uint32_t m_Unused = 1;
  uint32_t m_DrawCount = 0;
  uint32_t m_Seed = 0;
  uint32_t m_LcgState = 0;
  uint32_t m_IndexA = 0;
  uint32_t m_IndexB = kTap;
  uint32_t m_Table[kTableSize] = {};
};

CRandom& GetGlobalRandom();
