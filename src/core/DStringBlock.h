// The string block behind DString, shared by the files that implement the class.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/DString.h"

namespace dstring_block {

constexpr uint32_t kNarrowTextOffset = 9;
constexpr uint32_t kWideTextOffset = 10;

DStringBlock* EmptyRef();                         // counts one more reference on the shared empty block
DStringBlock* New(uint32_t capacity, bool wide);  // reference count 1, terminator at capacity
void Release(DStringBlock* block);

inline void AddRef(DStringBlock* block) { ++block->refCount; }

inline uint8_t* NarrowText(DStringBlock* block) {
  return reinterpret_cast<uint8_t*>(block) + kNarrowTextOffset;
}
inline char16_t* WideText(DStringBlock* block) {
  return reinterpret_cast<char16_t*>(reinterpret_cast<uint8_t*>(block) + kWideTextOffset);
}
inline void* Text(DStringBlock* block) {
  return block->wide ? static_cast<void*>(WideText(block)) : static_cast<void*>(NarrowText(block));
}
inline uint32_t Capacity(const DStringBlock* block) {
  return block->wide ? block->sizeField / 2 : block->sizeField;
}
inline size_t Bytes(const DStringBlock* block) {
  return block->wide ? size_t(block->sizeField) + 11 : size_t(block->sizeField) + 10;
}
inline uint32_t Length(DStringBlock* block) {
  if (!block->wide)
    return static_cast<uint32_t>(std::strlen(reinterpret_cast<const char*>(NarrowText(block))));
  const char16_t* text = WideText(block);
  uint32_t n = 0;
  while (text[n]) ++n;
  return n;
}
inline uint16_t UnitAt(DStringBlock* block, uint32_t index) {
  return block->wide ? WideText(block)[index] : NarrowText(block)[index];
}
inline void SetUnit(DStringBlock* block, uint32_t index, uint16_t unit) {
  if (block->wide) {
    WideText(block)[index] = unit;
  } else {
    NarrowText(block)[index] = static_cast<uint8_t>(unit);
  }
}
// True when p points into the block, so that the block must outlive a copy from p.
inline bool Holds(const DStringBlock* block, const void* p) {
  const auto start = reinterpret_cast<uintptr_t>(block);
  const auto at = reinterpret_cast<uintptr_t>(p);
  return at >= start && at < start + Bytes(block);
}

}  // namespace dstring_block

// A text of either width to compare or search with: a DString or a raw 8-bit text.
struct DStringView {
  const uint8_t* narrow;
  const char16_t* wide;
  uint32_t length;

  uint16_t operator[](uint32_t index) const { return wide ? wide[index] : narrow[index]; }
  bool IsWide() const { return wide != nullptr; }
};

DStringView ViewOf(const DString& s);
DStringView ViewOf(const char* text);  // null reads as empty

// The character argument of the public operations: a char counts as its unsigned byte.
inline uint16_t CharUnit(int character) {
  return character < 0 && character >= -128 ? static_cast<uint16_t>(static_cast<uint8_t>(character))
                                            : static_cast<uint16_t>(character);
}
