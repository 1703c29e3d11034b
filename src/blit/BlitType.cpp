/*
 * Stores the kernels of a blit type and finds the one for a pair of frame formats. AddKernels
 * fills the KernelCache, choosing plain or vector kernels by processor; SelectKernel reduces both
 * formats to a key and searches the cache only when the key differs from the last one. SetAlpha
 * derives the level and step that go with the opacity, and ReadAlpha goes through it. The end of
 * the file keeps the list of named blit types, built on first use and indexed by id.
 */
#include "blit/BlitType.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "blit/BlitDispatch.h"
#include "blit/BlitTables.h"
#include "blit/FrameInterface.h"
#include "blit/LightBlitTypes.h"
#include "blit/NormalBlitType.h"
#include "blit/TransparentMaskBlitType.h"
#include "core/CpuInfo.h"
#include "core/File.h"
#include "object/NamedList.h"

KernelCache::~KernelCache() { FreeStorage(); }

int32_t KernelCache::Append(const KernelEntry& entry) {
  if (m_Count >= m_Capacity) {
    // Up to a capacity of 10 the growth is one entry at a time (9 * 1.2 is cut to 10, no more than
    // count + 1); from 10 it jumps to 12.
    int32_t grown = int32_t(float(m_Capacity) * 1.2f);
    int32_t capacity = grown > m_Count + 1 ? grown : m_Count + 1;
    auto* entries = static_cast<KernelEntry*>(std::malloc(sizeof(KernelEntry) * size_t(capacity)));
    // A failed allocation returns before anything is touched, so the old entries stay valid.
    if (entries == nullptr) return -1;
    if (m_Count > 0) std::memcpy(entries, m_Entries, sizeof(KernelEntry) * size_t(m_Count));
    // The old array goes before the new entry is stored, so the argument must not refer to an
    // entry of this cache.
    std::free(m_Entries);
    m_Entries = entries;
    m_Capacity = capacity;
  }
  m_Entries[m_Count] = entry;
  return m_Count++;
}

void KernelCache::FreeStorage() {
  // Leaves the state of a new cache, so a second call is harmless. That happens to each blit type:
  // its destructor calls this, then the cache's own destructor does.
  std::free(m_Entries);
  m_Entries = nullptr;
  m_Count = 0;
  m_Capacity = 0;
}

CBlitType::CBlitType() = default;

// Pure virtual in the class, yet it needs a body because derived destructors call it.
CBlitType::~CBlitType() {
  m_KernelCache.FreeStorage();
  m_Palette.FreeData();
}

void CBlitType::AddKernel(uint32_t sourceDepth, uint32_t sourceKind, uint32_t destDepth, uint32_t destKind,
                          BlitKernel kernel) {
  for (int32_t i = 0; i < m_KernelCache.GetCount(); ++i) {
    KernelEntry& entry = m_KernelCache.GetAt(i);
    if (entry.sourceDepth == sourceDepth && entry.sourceKind == sourceKind && entry.destDepth == destDepth &&
        entry.destKind == destKind) {
      // Replacing in place keeps each key unique, so the first match in FindKernel is the only
      // one. Register before blitting: SelectKernel goes on answering a remembered kernel until
      // another pair is asked for.
      entry.kernel = kernel;
      return;
    }
  }
  m_KernelCache.Append(KernelEntry{sourceDepth, sourceKind, destDepth, destKind, kernel});
}

void CBlitType::AddKernels(std::span<const KernelRegistration> table) {
  const bool mmx = GetCpuInfo().HasMMX();
  for (const KernelRegistration& row : table) {
    AddKernel(row.sourceDepth, row.sourceKind, row.destDepth, row.destKind,
              mmx && row.mmx != nullptr ? row.mmx : row.plain);
  }
}

BlitKernel CBlitType::FindKernel(uint32_t sourceDepth, uint32_t sourceKind, uint32_t destDepth,
                                 uint32_t destKind) const {
  for (int32_t i = 0; i < m_KernelCache.GetCount(); ++i) {
    const KernelEntry& entry = m_KernelCache.GetAt(i);
    if (entry.sourceDepth == sourceDepth && entry.sourceKind == sourceKind && entry.destDepth == destDepth &&
        entry.destKind == destKind) {
      return entry.kernel;
    }
  }
  return nullptr;
}

uint32_t BlitFormatKey(uint32_t sourceFormat, uint32_t destFormat) {
  // The masked destination fits in the low 16 bits, so the sum cannot carry into the source half.
  // Formats that differ only in bits outside the mask share a key.
  return ((sourceFormat & kFormatKeyMask) << 16) + (destFormat & kFormatKeyMask);
}

BlitKernel CBlitType::SelectKernel(CFrameInterface* source, CFrameInterface* dest) {
  uint32_t sourceFormat = source->GetFormat();
  uint32_t destFormat = dest->GetFormat();
  uint32_t key = BlitFormatKey(sourceFormat, destFormat);
  // A new blit type starts with key 0 and a null kernel, so a pair whose key is 0 gets null
  // without a search.
  if (key == m_LastKey) return m_LastKernel;
  ++m_SearchCount;
  m_LastKernel = FindKernel(uint32_t(FormatBitsPerPixel(sourceFormat)), sourceFormat & kFormatKindMask,
                            uint32_t(FormatBitsPerPixel(destFormat)), destFormat & kFormatKindMask);
  m_LastKey = key;
  return m_LastKernel;
}

void CBlitType::SetAlpha(float alpha) {
  // Stored unclamped: SetAlpha(2.0) gives level 255, but kernels see a value other than 1.0 and
  // take the translucent path.
  m_Alpha = alpha;
  // Rounded to nearest, ties to even (0.5 gives 128). Values outside 0..1 are kept to the table's
  // range so that the level always names a row of the multiplication table.
  float scaled = std::nearbyint(alpha * 255.0f);
  // Negative values and NaN fail both tests and stay at 0. The conversion to int runs only between
  // the limits, where it is well defined.
  int32_t level = 0;
  if (scaled >= 255.0f) {
    level = 255;
  } else if (scaled > 0.0f) {
    level = int32_t(scaled);
  }
  m_AlphaLevel = level;
  // Level 255 gives step 0, level 128 gives 5 - 3 = 2 and level 0 gives 5.
  m_AlphaStep = int32_t(AlphaStepTable[level]);
}

void CBlitType::WriteAlpha(CFile* stream) const {
  uint8_t bytes[4];
  // The float's bytes are written in the machine's own order, as ReadAlpha expects them.
  std::memcpy(bytes, &m_Alpha, 4);
  stream->Write(bytes, 4);
}

void CBlitType::ReadAlpha(CFile* stream) {
  uint8_t bytes[4];
  if (stream->Read(bytes, 4) != 4) return;
  float alpha;
  std::memcpy(&alpha, bytes, 4);
  // Setting the member directly would leave the level and step of the old alpha behind.
  SetAlpha(alpha);
}

namespace {

// The named blit types, in the order that fixes their ids: objects keep a blit type by id, so
// the order is written out here rather than left to static initialisation across files.
void RegisterNamedBlitTypes(CNamedPointerList& list) {
  // The cast to CBlitType* must precede the integer cast, because GetBlitTypeById turns the stored
  // number straight back into a CBlitType*.
  list.AddNamedValue("Transparent Mask",
                     reinterpret_cast<uintptr_t>(static_cast<CBlitType*>(GetTransparentMaskBlitType())));
  list.AddNamedValue("Normal", reinterpret_cast<uintptr_t>(static_cast<CBlitType*>(GetNormalBlitType())));
  list.AddNamedValue("Blend Amplify Light",
                     reinterpret_cast<uintptr_t>(static_cast<CBlitType*>(GetAmplifyLightBlitType())));
  list.AddNamedValue("Blend Black Bias",
                     reinterpret_cast<uintptr_t>(static_cast<CBlitType*>(GetBlackBiasBlitType())));
  list.AddNamedValue("Blend Test Light",
                     reinterpret_cast<uintptr_t>(static_cast<CBlitType*>(GetTestLightBlitType())));
}

}  // namespace

CNamedPointerList* GetBlitTypeList() {
  static CNamedPointerList s_List;
  static bool s_Registered = false;
  if (!s_Registered) {
    // Set before registering, so a call arriving during registration gets the list as it stands
    // and does not register twice.
    s_Registered = true;
    RegisterNamedBlitTypes(s_List);
  }
  return &s_List;
}

CBlitType* GetBlitTypeById(int32_t id) {
  CNamedPointerList* list = GetBlitTypeList();
  if (id < 0 || id >= list->GetCount()) return nullptr;
  return reinterpret_cast<CBlitType*>(list->GetValueAt(id));
}
