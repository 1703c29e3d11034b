/*
 * Checks the generator from the outside: a seeding routine written separately in the test predicts
 * the 250-word register, and the words drawn are compared with that prediction. Derived draws such
 * as bounded integers and shaped floats are predicted from a twin copied from the generator under
 * test, which works only while both consume the same number of words. The last tests carry the
 * state through a word array and through a file, then require the same words to follow.
 */
#include "core/Random.h"

#include <vector>

#include <gtest/gtest.h>

#include "core/File.h"
#include "core/MemoryFile.h"

namespace {

// The seeding generator, written out independently of the class.
std::vector<uint32_t> ExpectedTable(uint32_t seed) {
  std::vector<uint32_t> table(CRandom::kTableSize);
  uint32_t state = seed;
  // The register fills from word 249 down to word 0, so the first value generated lands last. The
  // state keeps the low 32 bits of s while the table takes bits 16 to 47; with a 32-bit product
  // the top half of each table word would be zero.
  for (int i = 249; i >= 0; --i) {
    uint64_t s = uint64_t{state} * 1103515245u + 12345u;
    state = static_cast<uint32_t>(s);
    table[i] = static_cast<uint32_t>(s >> 16);
  }
  // Words 3, 10, 17 up to 220 get a staircase of bits: word 7k+3 has its top k bits cleared and
  // bit 31-k set. For k = 1, word 10 starts with binary 01; for k = 31, word 220 is exactly 1.
  // This keeps those 32 words linearly independent under XOR.
  for (uint32_t k = 0; k < 32; ++k) {
    table[7 * k + 3] = (table[7 * k + 3] & (0xFFFFFFFFu >> k)) | (0x80000000u >> k);
  }
  return table;
}

TEST(Random, SeedingFillsTheRegisterAndTheFirstDrawCombinesWords0And103) {
  CRandom random;
  random.Seed(12345);
  EXPECT_EQ(random.GetIndexA(), 0u);
  EXPECT_EQ(random.GetIndexB(), 103u);
  EXPECT_EQ(random.GetDrawCount(), 0u);
  EXPECT_EQ(random.GetSeed(), 12345u);
  std::vector<uint32_t> table = ExpectedTable(12345);
  for (uint32_t i = 0; i < CRandom::kTableSize; ++i) ASSERT_EQ(random.GetTableWord(i), table[i]) << i;
  EXPECT_EQ(random.GetTableWord(3) >> 31, 1u);
  EXPECT_EQ(random.GetTableWord(10) >> 30, 1u);
  EXPECT_EQ(random.GetTableWord(220) & 1u, 1u);

  uint32_t first = random.NextWord();
  // A draw XORs the words at the two indexes, returns the result and stores it over the word at
  // index A.
  EXPECT_EQ(first, table[0] ^ table[103]);
  EXPECT_EQ(random.GetTableWord(0), first);
  EXPECT_EQ(random.GetDrawCount(), 1u);
  // The indexes wrap from 249 to 0.
  for (int i = 0; i < 249; ++i) random.NextWord();
  // One draw above plus 249 here make 250, a full turn of the register, so both indexes are back
  // where seeding put them.
  EXPECT_EQ(random.GetIndexA(), 0u);
  EXPECT_EQ(random.GetIndexB(), 103u);
}

TEST(Random, SameSeedSameWordsAndCopiesFollow) {
  CRandom a, b;
  a.Seed(99);
  b.Seed(99);
  // 600 draws go round the 250-word register more than twice, so replaced words are compared as
  // well as seeded ones.
  for (int i = 0; i < 600; ++i) ASSERT_EQ(a.NextWord(), b.NextWord()) << i;
  CRandom c;
  c.CopyFrom(a);
  // The copy takes the register and its position but starts its own draw count at 0, although its
  // source has already drawn 600 words.
  EXPECT_EQ(c.GetDrawCount(), 0u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(a.NextWord(), c.NextWord());
  EXPECT_EQ(a.NextLcgWord(), c.NextLcgWord());
}

TEST(Random, BoundsAndRanges) {
  CRandom random;
  random.Seed(7);
  // A bound of 0 returns 0 without using a word, while a bound of 1 uses one even though 0 is the
  // only possible result. Twins stay in step only if this difference is respected.
  EXPECT_EQ(random.Random(0), 0u);
  EXPECT_EQ(random.GetDrawCount(), 0u);
  EXPECT_EQ(random.Random(1), 0u);
  EXPECT_EQ(random.GetDrawCount(), 1u);
  // Both limits are included, so -5 to 5 gives 11 values, and v + 5 maps them to slots 0 to 10.
  bool seen[11] = {};
  for (int i = 0; i < 2000; ++i) {
    int32_t v = random.RandomRange(-5, 5);
    ASSERT_GE(v, -5);
    ASSERT_LE(v, 5);
    seen[v + 5] = true;
  }
  for (bool s : seen) EXPECT_TRUE(s);

  CRandom twin;
  twin.CopyFrom(random);
  // The limits 0 and 0xFFFFFFFF span 2^32 values, a count that wraps to 0 in 32 bits. The result
  // must then be the raw word, not the drawless 0 that Random(0) gives.
  EXPECT_EQ(static_cast<uint32_t>(random.RandomRange(0, static_cast<int32_t>(0xFFFFFFFFu))), twin.NextWord());
  uint32_t w = twin.NextWord();
  // A bound scales the word by taking the high half of a 64-bit product: w = 0x80000000 with bound
  // 1000 gives 500, and the largest w gives 999.
  EXPECT_EQ(random.Random(1000), static_cast<uint32_t>((uint64_t{1000} * w) >> 32));

  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(random.RandomFloatRange(2, 2), 2.0f);
    float f = random.RandomFloatRange(-1, 3);
    ASSERT_GE(f, -1.0f);
    ASSERT_LE(f, 3.0f);
    float centered = random.RandomCentered(10, 20);
    ASSERT_GE(centered, 10.0f);
    ASSERT_LE(centered, 20.0f);
    float edged = random.RandomEdged(10, 20);
    ASSERT_GE(edged, 10.0f);
    ASSERT_LE(edged, 20.0f);
    // The mask for 5 is 7, so masking alone could leave 5, 6 or 7; those must not come out.
    uint32_t masked = random.RandomMasked(5, BitMaskFor(5));
    ASSERT_LT(masked, 5u);
  }
  EXPECT_EQ(random.RandomMasked(0, 0), 0u);
}

TEST(Random, ShapedFloatsFromKnownWords) {
  CRandom random, twin;
  random.Seed(2024);
  twin.CopyFrom(random);
  for (int i = 0; i < 50; ++i) {
    // The word becomes u in [-1, 1), and squaring with the sign kept pulls results to the middle.
    // Word 0xC0000000 gives u = 0.5, r = 0.25 and, for 0 to 8, the value 5.
    double u = twin.NextWord() / 2147483648.0 - 1.0;
    double r = u < 0 ? -(u * u) : u * u;
    ASSERT_EQ(random.RandomCentered(0, 8), static_cast<float>(r * 8 * 0.5 + 4));
    u = twin.NextWord() / 2147483648.0 - 1.0;
    // Here the square is taken from 1, which pushes results to the ends: u = 0.5 gives r = 0.75
    // and, for -2 to 2, the value 1.5.
    r = u < 0 ? -(1 - u * u) : 1 - u * u;
    ASSERT_EQ(random.RandomEdged(-2, 2), static_cast<float>(r * 4 * 0.5 + 0));
  }
}

TEST(Random, Chances) {
  CRandom random;
  random.Seed(1);
  int hits = 0;
  for (int i = 0; i < 1000; ++i) {
    ASSERT_TRUE(random.Chance(1.0f));
    ASSERT_FALSE(random.Chance(0.0f));
    ASSERT_FALSE(random.Chance(-0.5f));
    ASSERT_FALSE(random.ChanceRepeated(0.0f, 5));
    ASSERT_TRUE(random.ChanceRepeated(1.0f, 1));
    if (random.ChanceRepeated(0.5f, 2)) ++hits;
  }
  // At least one success in two tries at 0.5 has probability 1 - 0.25 = 0.75, so about 750 hits
  // are expected out of 1000.
  EXPECT_GT(hits, 650);
  EXPECT_LT(hits, 850);
  uint32_t draws = random.GetDrawCount();
  random.Chance(0.5f);
  EXPECT_EQ(random.GetDrawCount(), draws + 1);
}

TEST(Random, BitMasks) {
  struct Case {
    uint32_t n, mask;
  } cases[] = {{0, 0},
               {1, 1},
               {5, 7},
               {255, 255},
               {256, 511},
               {0x10000, 0x1FFFF},
               {0x7FFFFFFF, 0x7FFFFFFF},
               {0x80000000u, 0xFFFFFFFFu}};
  // The mask is the smallest run of low one bits that covers n itself, which is why 255 gives 255
  // but 256 gives 511.
  for (const Case& c : cases) EXPECT_EQ(BitMaskFor(c.n), c.mask) << c.n;
}

TEST(Random, SavedStateRepeatsItsDraws) {
  CRandom random;
  random.Seed(555);
  for (int i = 0; i < 17; ++i) random.NextWord();
  uint32_t state[CRandom::kSavedWords];
  random.GetState(state);
  EXPECT_EQ(state[0], 17u);
  EXPECT_EQ(state[2], 17u);
  std::vector<uint32_t> first;
  for (int i = 0; i < 300; ++i) first.push_back(random.NextWord());

  CRandom other;
  ASSERT_TRUE(other.SetState(state));
  EXPECT_EQ(other.GetDrawCount(), 17u);
  for (int i = 0; i < 300; ++i) ASSERT_EQ(other.NextWord(), first[i]) << i;

  // Index B must lie in 0 to 249. A refused state leaves the generator as it was, with its count
  // at 17 + 300 = 317.
  state[3] = 250;
  EXPECT_FALSE(other.SetState(state));
  EXPECT_EQ(other.GetDrawCount(), 317u);
}

TEST(Random, SaveAndLoadThroughAFile) {
  CRandom random;
  random.Seed(31337);
  for (int i = 0; i < 5; ++i) random.NextWord();
  auto* stream = new CMemoryFile;
  CFile file;
  file.Attach(stream, 0);
  ASSERT_TRUE(random.Save(file));
  // 1016 bytes are 254 words: four of header (draw count, seed, index A, index B) and the 250 of
  // the register.
  EXPECT_EQ(file.GetSize(), 1016u);
  const uint8_t* bytes = stream->GetBuffer();
  EXPECT_EQ(bytes[0], 5);  // draw count, little-endian
  EXPECT_EQ(bytes[4] | bytes[5] << 8, 31337);
  EXPECT_EQ(bytes[8], 5);     // index A
  EXPECT_EQ(bytes[12], 108);  // index B
  std::vector<uint32_t> words;
  for (int i = 0; i < 20; ++i) words.push_back(random.NextWord());

  CRandom loaded;
  ASSERT_TRUE(file.Seek(0));
  ASSERT_TRUE(loaded.Load(file));
  for (int i = 0; i < 20; ++i) ASSERT_EQ(loaded.NextWord(), words[i]) << i;

  // A truncated record changes nothing.
  CRandom untouched;
  untouched.Seed(4);
  // Only 16 bytes remain from here, enough for four words but not for the register behind them.
  ASSERT_TRUE(file.Seek(1000));
  EXPECT_FALSE(untouched.Load(file));
  EXPECT_EQ(untouched.GetSeed(), 4u);
  EXPECT_EQ(untouched.GetIndexB(), 103u);
}

}  // namespace
