/*
 * Manages the one malloc'd table behind a palette. SetKind decides its size and allocates it,
 * CopyFrom goes through SetKind, and the entry accessors work on colour tables only. A palette can
 * have a kind but no table, after FreeData or a failed allocation, so the pointer is checked
 * before the table is used.
 */
#include "frame/Palette.h"

#include <cstdlib>
#include <cstring>

CPalette::~CPalette() { FreeData(); }

uint32_t CPalette::GetKindSize(int32_t kind) {
  switch (kind) {
    case kColors:
      return 768;
    case kRemap:
      return 256;
    case kQuad:
      return 1024;
    case kPairTable:
    case kInverse565:
      return 65536;
    case kInverse555:
    case kLazyInverse555:
      return 32768;
    default:
      return 0;
  }
}

void CPalette::SetKind(int32_t kind) {
  if (kind != m_Kind || kind == kEmpty) FreeData();
  m_Kind = kind;
  uint32_t size = GetKindSize(kind);
  if (m_Data == nullptr && size != 0) {
    m_Data = static_cast<uint8_t*>(std::malloc(size));
    if (m_Data == nullptr) return;
    for (uint32_t n = 0; n < size; ++n) m_Data[n] = uint8_t(n);
  }
}

void CPalette::FreeData() {
  std::free(m_Data);
  m_Data = nullptr;
}

void CPalette::CopyFrom(const CPalette& other) {
  // A source without a table leaves this palette as it was, instead of emptying it.
  if (other.m_Data == nullptr || &other == this) return;
  SetKind(other.m_Kind);
  if (m_Data != nullptr) std::memcpy(m_Data, other.m_Data, GetDataSize());
}

bool CPalette::Differs(const CPalette& other) const {
  if (m_Kind != other.m_Kind) return true;
  uint32_t size = GetDataSize();
  if (size == 0) return false;
  // With a table missing on either side, the palettes are equal only if both are missing.
  if (m_Data == nullptr || other.m_Data == nullptr) return m_Data != other.m_Data;
  return std::memcmp(m_Data, other.m_Data, size) != 0;
}

void CPalette::SetEntry(int32_t index, uint8_t red, uint8_t green, uint8_t blue) {
  if (m_Kind != kColors || m_Data == nullptr || index < 0 || index > 255) return;
  // Entry 2, for example, fills bytes 6, 7 and 8.
  m_Data[3 * index] = blue;
  m_Data[3 * index + 1] = green;
  m_Data[3 * index + 2] = red;
}

void CPalette::GetEntry(int32_t index, uint8_t& red, uint8_t& green, uint8_t& blue) const {
  if (m_Kind != kColors || m_Data == nullptr || index < 0 || index > 255) {
    red = green = blue = 0;
    return;
  }
  blue = m_Data[3 * index];
  green = m_Data[3 * index + 1];
  red = m_Data[3 * index + 2];
}
