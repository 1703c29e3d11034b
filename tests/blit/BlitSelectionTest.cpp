/*
 * Checks how a blit type picks its kernel from the depth and kind of the source and destination
 * frames, how it remembers the last answer, and how alpha becomes a level and a step. It also
 * checks the registered pairs, the switch between plain and MMX kernels, and the ids in the list
 * of named types. Kernels are compared by address and not run. The CPU setting and one environment
 * variable are shared by the whole process, so the test that changes them puts them back.
 */
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "BlitTestFrame.h"
#include "blit/BlitTables.h"
#include "blit/BlitType.h"
#include "blit/LightBlitTypes.h"
#include "blit/NormalBlitType.h"
#include "blit/RunLength.h"
#include "core/CpuInfo.h"
#include "core/File.h"
#include "core/MemoryFile.h"
#include "object/NamedList.h"
#include "port/Cpu.h"

using blittest::CTestFrame;

namespace {

// Adds no kernels of its own, so a lookup can find just what the test registered.
class CPlainBlitType : public CBlitType {};

// Each kernel bumps a different element, so the three bodies differ and a linker that folds
// identical functions cannot give them one address.
int g_Calls[3];
void KernelA(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*) { ++g_Calls[0]; }
void KernelB(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*) { ++g_Calls[1]; }
void KernelC(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*) { ++g_Calls[2]; }

}  // namespace

TEST(BlitTypeSelection, ARepeatedPairSearchesOnce) {
  CPlainBlitType type;
  // The arguments are source depth, source kind, destination depth, destination kind. SelectKernel
  // likewise takes the source frame first.
  type.AddKernel(16, 0, 16, 0, KernelA);
  type.AddKernel(32, 0, 16, 0, KernelB);
  CTestFrame a(4, 4, 16), b(4, 4, 16), c(4, 4, 32);
  EXPECT_EQ(type.SelectKernel(&a, &b), KernelA);
  EXPECT_EQ(type.SelectKernel(&a, &b), KernelA);
  EXPECT_EQ(type.GetSelectionSearchCount(), 1u);
  // Only one key is remembered: alternating searches every time.
  EXPECT_EQ(type.SelectKernel(&c, &b), KernelB);
  EXPECT_EQ(type.SelectKernel(&a, &b), KernelA);
  EXPECT_EQ(type.SelectKernel(&c, &b), KernelB);
  // One search for the first pair, then one for each of the three switches between c and a.
  EXPECT_EQ(type.GetSelectionSearchCount(), 4u);
}

TEST(BlitTypeSelection, AMissingKernelIsCachedAsNone) {
  CPlainBlitType type;
  type.AddKernel(16, 0, 16, 0, KernelA);
  CTestFrame a(4, 4, 32), b(4, 4, 8);
  EXPECT_EQ(type.SelectKernel(&a, &b), nullptr);
  // A null answer counts as remembered too. Without that, an unsupported pair would search again
  // on each blit.
  EXPECT_EQ(type.SelectKernel(&a, &b), nullptr);
  EXPECT_EQ(type.GetSelectionSearchCount(), 1u);
}

TEST(BlitTypeSelection, KeyMasksIgnoreTheFrameClassBits) {
  CPlainBlitType type;
  type.AddKernel(16, 0, 16, 0, KernelA);
  type.AddKernel(16, 4, 16, 0, KernelB);
  type.AddKernel(16, 8, 16, 0, KernelC);
  CTestFrame a(4, 4, 16), b(4, 4, 16);
  // These extra bits differ between the frames and must drop out of the key, leaving the plain 16
  // to 16 entry.
  a.SetFormat(kFormat16 | 0x001 | 0x010 | 0x200 | 0x80000000u);
  b.SetFormat(kFormat16 | 0x010 | 0x400);
  EXPECT_EQ(type.SelectKernel(&a, &b), KernelA);
  EXPECT_EQ(BlitFormatKey(a.GetFormat(), b.GetFormat()), BlitFormatKey(kFormat16, kFormat16));
  // Run-length bits do stay in the key: this one selects kind 4, and the next one kind 8.
  a.SetFormat(kFormat16 | kFormatRunLengthTranslucent);
  EXPECT_EQ(type.SelectKernel(&a, &b), KernelB);
  a.SetFormat(kFormat16 | kFormatRunLengthSpare);
  EXPECT_EQ(type.SelectKernel(&a, &b), KernelC);
}

TEST(BlitTypeSelection, AddingAKeyTwiceReplacesItsKernel) {
  CPlainBlitType type;
  type.AddKernel(8, 0, 8, 0, KernelA);
  type.AddKernel(8, 0, 8, 0, KernelB);
  // The count shows that the entry was overwritten in place rather than hidden behind a second
  // one.
  EXPECT_EQ(type.GetKernelCache().GetCount(), 1);
  EXPECT_EQ(type.FindKernel(8, 0, 8, 0), KernelB);
  EXPECT_EQ(type.FindKernel(8, 2, 8, 0), nullptr);
}

TEST(BlitTypeSelection, KernelCacheGrowsByAFifth) {
  KernelCache cache;
  std::vector<int32_t> capacities;
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(cache.Append(KernelEntry{uint32_t(i), 0, 0, 0, KernelA}), i);
    // Records a capacity just when it changes. Growth is a fifth of the old size but at least one:
    // 9 goes to 10, then 10 to 12, 12 to 14 and 14 to 16.
    if (capacities.empty() || capacities.back() != cache.GetCapacity())
      capacities.push_back(cache.GetCapacity());
  }
  EXPECT_EQ(capacities, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 14, 16}));
  cache.Clear();
  EXPECT_EQ(cache.GetCount(), 0);
  // Clearing drops the entries but keeps the storage.
  EXPECT_EQ(cache.GetCapacity(), 16);
}

TEST(BlitTypeSelection, AlphaLevelsAndSteps) {
  BuildBlitColorTables();
  CPlainBlitType type;
  EXPECT_EQ(type.GetAlpha(), 1.0f);
  EXPECT_EQ(type.GetAlphaLevel(), 255);
  EXPECT_EQ(type.GetAlphaStep(), 0);
  struct Case {
    float alpha;
    int32_t level;
    int32_t step;
  };
  // Level is alpha * 255, with halves landing on the even neighbour: about 127.5 gives 128, 25.5
  // gives 26 and 76.5 gives 76. Values outside 0 to 1 are limited in the level, while GetAlpha
  // still returns them as set.
  const Case cases[] = {{0.5f, 128, 2},    {1.0f, 255, 0}, {0.1f, 26, 5},  {0.3f, 76, 4},
                        {0.9999f, 255, 0}, {0.0f, 0, 5},   {2.0f, 255, 0}, {-1.0f, 0, 5}};
  for (const Case& c : cases) {
    type.SetAlpha(c.alpha);
    EXPECT_EQ(type.GetAlpha(), c.alpha);
    EXPECT_EQ(type.GetAlphaLevel(), c.level) << c.alpha;
    EXPECT_EQ(type.GetAlphaStep(), c.step) << c.alpha;
  }
  CFile file;
  file.Attach(new CMemoryFile, 0);
  type.SetAlpha(0.5f);
  type.WriteAlpha(&file);
  // Just the float is stored, so the reader has to derive level and step again from it.
  EXPECT_EQ(file.GetSize(), 4u);
  // Writing leaves the position at the end; without going back, the first read would find nothing.
  file.Seek(0);
  CPlainBlitType other;
  other.ReadAlpha(&file);
  EXPECT_EQ(other.GetAlpha(), 0.5f);
  EXPECT_EQ(other.GetAlphaLevel(), 128);
  other.ReadAlpha(&file);  // nothing left to read: unchanged
  EXPECT_EQ(other.GetAlpha(), 0.5f);
}

TEST(BlitTypeSelection, TransparentMaskRegistersEveryPairInOrder) {
  CTransparentMaskBlitType type;
  const KernelCache& cache = type.GetKernelCache();
  ASSERT_EQ(cache.GetCount(), 18);
  // Columns are source depth, source kind, destination depth and destination kind. The row number
  // is the position in the cache, so a change in registration order fails here as well.
  const uint32_t expected[18][4] = {
      {8, 0, 8, 0},   {8, 0, 16, 0},  {8, 0, 24, 0},  {8, 0, 32, 0},  {16, 0, 16, 0}, {16, 0, 24, 0},
      {16, 0, 32, 0}, {24, 0, 24, 0}, {24, 0, 32, 0}, {32, 0, 24, 0}, {32, 0, 32, 0}, {32, 0, 16, 0},
      {8, 2, 8, 0},   {8, 2, 16, 0},  {16, 4, 16, 0}, {16, 4, 32, 0}, {24, 4, 24, 0}, {24, 4, 32, 0}};
  for (int i = 0; i < 18; ++i) {
    const KernelEntry& entry = cache.GetAt(i);
    EXPECT_EQ(entry.sourceDepth, expected[i][0]) << i;
    EXPECT_EQ(entry.sourceKind, expected[i][1]) << i;
    EXPECT_EQ(entry.destDepth, expected[i][2]) << i;
    EXPECT_EQ(entry.destKind, expected[i][3]) << i;
    // Tests for presence alone, because the actual function can depend on the CPU setting, as the
    // next test shows.
    EXPECT_NE(entry.kernel, nullptr) << i;
  }
}

TEST(BlitTypeSelection, PlainKernelsCanBeForced) {
  CCpuInfo& cpu = GetCpuInfo();
  const bool saved = cpu.ArePlainKernelsForced();
#if defined(__x86_64__)
  cpu.SetPlainKernelsForced(false);
  // Each x86-64 processor has MMX, so with forcing off the answer is fixed.
  EXPECT_TRUE(cpu.HasMMX());
  // A new object is built after each switch, so the lookup cannot return kernels registered under
  // the earlier setting.
  EXPECT_EQ(CTransparentMaskBlitType().FindKernel(16, 4, 16, 0), RunLengthBlit16To16Mmx);
#endif
  cpu.SetPlainKernelsForced(true);
  EXPECT_FALSE(cpu.HasMMX());
  const char* previous = std::getenv("TROVEL_PLAIN_KERNELS");
  // Copies the text, because the pointer from getenv may become invalid once setenv changes the
  // variable.
  const std::string savedEnv = previous ? previous : "";
  setenv("TROVEL_PLAIN_KERNELS", "1", 1);
  EXPECT_TRUE(port::PlainKernelsRequested());
  // The value matters, not mere presence: "0" counts as no request.
  setenv("TROVEL_PLAIN_KERNELS", "0", 1);
  EXPECT_FALSE(port::PlainKernelsRequested());
  unsetenv("TROVEL_PLAIN_KERNELS");
  EXPECT_FALSE(port::PlainKernelsRequested());
  // If the variable was absent at the start, it simply stays unset.
  if (previous) setenv("TROVEL_PLAIN_KERNELS", savedEnv.c_str(), 1);
  EXPECT_EQ(CTransparentMaskBlitType().FindKernel(16, 4, 16, 0), RunLengthBlit16To16);
  cpu.SetPlainKernelsForced(saved);
}

TEST(BlitTypeList, TheFiveNamedTypesTakeIdsZeroToFour) {
  CNamedPointerList* list = GetBlitTypeList();
  // Stops the test early when the list is too short for the lookups by id below.
  ASSERT_GE(list->GetCount(), 5);
  const char* names[5] = {"Transparent Mask", "Normal", "Blend Amplify Light", "Blend Black Bias",
                          "Blend Test Light"};
  CBlitType* objects[5] = {GetTransparentMaskBlitType(), GetNormalBlitType(), GetAmplifyLightBlitType(),
                           GetBlackBiasBlitType(), GetTestLightBlitType()};
  for (int32_t id = 0; id < 5; ++id) {
    EXPECT_STREQ(list->GetItemNameText(id), names[id]);
    EXPECT_EQ(GetBlitTypeById(id), objects[id]) << names[id];
    EXPECT_EQ(list->Find(names[id]), id);
  }
  EXPECT_EQ(list->Find("blend black bias"), 3);  // names compare without case
  EXPECT_NE(GetBlackBiasBlitType(), GetTestLightBlitType());
  EXPECT_EQ(GetBlitTypeById(-1), nullptr);
  // One past the last id answers null, just as a negative id does.
  EXPECT_EQ(GetBlitTypeById(list->GetCount()), nullptr);
  EXPECT_EQ(GetBlitTypeList(), list);
  // Still five after all the getters and lookups, so repeated use registers nothing twice.
  EXPECT_EQ(list->GetCount(), 5);
}
