// Blit types and kernel selection. A blit type is a drawing mode: it holds one kernel per pair
// of (source, destination) pixel formats, a palette for 8-bit sources and a global opacity. The
// frame's blit asks it for the kernel of a pair and calls it (BlitDispatch.h).
//
// Selection is cached: the blit type remembers the last format key and the kernel found for it
// (a missing kernel is remembered too), so blitting the same pair again costs one comparison.
#pragma once

#include <cstdint>
#include <span>

#include "blit/Clip.h"
#include "blit/Palette.h"

class CBlitType;
class CFile;
class CFrameInterface;
class CNamedPointerList;

// The contract of a kernel: both rectangles are in buffer coordinates, of equal size, the
// destination one inside the destination and not empty (BlitDispatch.h).
using BlitKernel = void (*)(CFrameInterface* source, const CRect& sourceRect, CFrameInterface* dest,
                            const CRect& destRect, CBlitType* blitType);

struct KernelEntry {
  uint32_t sourceDepth;  // bits per pixel
  uint32_t sourceKind;   // format AND 0x0E
  uint32_t destDepth;
  uint32_t destKind;
  BlitKernel kernel;
};

// One row of a blit type's kernel table: the pair, the plain kernel, and its vector twin (MMX in
// the original, SSE2 here), taken when the processor offers it and plain kernels are not forced.
// A null twin means the plain kernel serves both.
struct KernelRegistration {
  uint32_t sourceDepth;
  uint32_t sourceKind;
  uint32_t destDepth;
  uint32_t destKind;
  BlitKernel plain;
  BlitKernel mmx;
};

class KernelCache {
 public:
  KernelCache() = default;
  virtual ~KernelCache();
  KernelCache(const KernelCache&) = delete;
  KernelCache& operator=(const KernelCache&) = delete;

  virtual void Clear() { m_Count = 0; }
  // Grows to the larger of count + 1 and capacity * 1.2; answers the new entry's index.
  virtual int32_t Append(const KernelEntry& entry);

  int32_t GetCount() const { return m_Count; }
  int32_t GetCapacity() const { return m_Capacity; }
  KernelEntry& GetAt(int32_t index) { return m_Entries[index]; }
  const KernelEntry& GetAt(int32_t index) const { return m_Entries[index]; }
  void FreeStorage();

 private:
  KernelEntry* m_Entries = nullptr;
  int32_t m_Count = 0;
  int32_t m_Capacity = 0;
};

class CBlitType {
 public:
  CBlitType();
  virtual ~CBlitType() = 0;
  CBlitType(const CBlitType&) = delete;
  CBlitType& operator=(const CBlitType&) = delete;

  virtual BlitKernel SelectKernel(CFrameInterface* source, CFrameInterface* dest);
  virtual CPalette* GetPalette() { return &m_Palette; }

  // Replaces the kernel of an existing key, else appends; the cached selection is left alone.
  void AddKernel(uint32_t sourceDepth, uint32_t sourceKind, uint32_t destDepth, uint32_t destKind,
                 BlitKernel kernel);
  // Registers every row of a table, in its order, each with the twin the processor allows.
  void AddKernels(std::span<const KernelRegistration> table);
  BlitKernel FindKernel(uint32_t sourceDepth, uint32_t sourceKind, uint32_t destDepth,
                        uint32_t destKind) const;

  // Kernels compare the alpha with exactly 1.0: anything else takes the translucent path.
  float GetAlpha() const { return m_Alpha; }
  void SetAlpha(float alpha);
  int32_t GetAlphaLevel() const { return m_AlphaLevel; }  // alpha * 255 rounded, 0..255
  int32_t GetAlphaStep() const { return m_AlphaStep; }    // 0 (opaque) .. 5 (nothing drawn)

  // The alpha float as four bytes of a stream; a read that finds fewer bytes changes nothing.
  void WriteAlpha(CFile* stream) const;
  void ReadAlpha(CFile* stream);

  const KernelCache& GetKernelCache() const { return m_KernelCache; }
  // How often SelectKernel searched the cache; the cache's effect is visible through it.
  uint32_t GetSelectionSearchCount() const { return m_SearchCount; }

 protected:
  CPalette m_Palette;
  KernelCache m_KernelCache;
  float m_Alpha = 1.0f;
  int32_t m_AlphaStep = 0;
  int32_t m_AlphaLevel = 255;
  uint32_t m_LastKey = 0;
  BlitKernel m_LastKernel = nullptr;
  uint32_t m_SearchCount = 0;
};

// The format key of a (source, destination) pair: ((source AND 0x1EE) << 16) + (dest AND 0x1EE).
uint32_t BlitFormatKey(uint32_t sourceFormat, uint32_t destFormat);

// The named list of blit types ("Transparent Mask", "Normal", "Blend Amplify Light",
// "Blend Black Bias", "Blend Test Light" at ids 0 to 4, others after them). Built, with those
// five registered in that order, on its first call.
CNamedPointerList* GetBlitTypeList();
// The blit type of an id of the list; null for an id outside it.
CBlitType* GetBlitTypeById(int32_t id);
