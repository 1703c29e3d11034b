// Growable array of plain values ({data, count, capacity}). When full, the capacity grows
// to the larger of count + 1 and 1.2 times the capacity; the storage is reallocated and the
// contents copied. Values are trivially copyable (numbers, ids, pointers that the array does
// not own).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

template <typename T>
class TPointerArray {
  static_assert(std::is_trivially_copyable_v<T>, "TPointerArray holds plain values only");

 public:
  TPointerArray() = default;
  TPointerArray(const TPointerArray&) = delete;
  TPointerArray& operator=(const TPointerArray&) = delete;
  ~TPointerArray() { Free(); }

  uint32_t GetCount() const { return m_Count; }
  uint32_t GetCapacity() const { return m_Capacity; }
  bool IsEmpty() const { return m_Count == 0; }
  T* GetData() { return m_Data; }
  const T* GetData() const { return m_Data; }
  T& operator[](uint32_t index) { return m_Data[index]; }
  const T& operator[](uint32_t index) const { return m_Data[index]; }
  T& GetLast() { return m_Data[m_Count - 1]; }

  // Returns false only when the storage could not grow; the array is then unchanged.
  bool Add(T value) {
    if (m_Count == m_Capacity && !Grow(m_Count + 1)) return false;
    m_Data[m_Count++] = value;
    return true;
  }

  // Index past the count appends; later entries move up one place.
  bool InsertAt(uint32_t index, T value) {
    if (index > m_Count) index = m_Count;
    if (m_Count == m_Capacity && !Grow(m_Count + 1)) return false;
    std::memmove(m_Data + index + 1, m_Data + index, (m_Count - index) * sizeof(T));
    m_Data[index] = value;
    ++m_Count;
    return true;
  }

  // Nothing when index is past the count; the gap is closed.
  void RemoveAt(uint32_t index) {
    if (index >= m_Count) return;
    std::memmove(m_Data + index, m_Data + index + 1, (m_Count - index - 1) * sizeof(T));
    --m_Count;
  }

  void RemoveLast() {
    if (m_Count) --m_Count;
  }

  // Index of the first entry equal to value, trying hint first; -1 when absent.
  int32_t Find(T value, int32_t hint = -1) const {
    if (hint >= 0 && static_cast<uint32_t>(hint) < m_Count && m_Data[hint] == value) return hint;
    for (uint32_t i = 0; i < m_Count; ++i)
      if (m_Data[i] == value) return static_cast<int32_t>(i);
    return -1;
  }

  // Removes the first entry equal to value; false when absent.
  bool Remove(T value, int32_t hint = -1) {
    int32_t index = Find(value, hint);
    if (index < 0) return false;
    RemoveAt(static_cast<uint32_t>(index));
    return true;
  }

  // Makes room for at least count values without changing the contents.
  bool Reserve(uint32_t count) { return count <= m_Capacity || Grow(count); }

  void Clear() { m_Count = 0; }

  // Frees the storage; the array is empty with capacity 0 afterwards.
  void Free() {
    std::free(m_Data);
    m_Data = nullptr;
    m_Count = 0;
    m_Capacity = 0;
  }

 private:
  bool Grow(uint32_t needed) {
    uint64_t grown = static_cast<uint64_t>(m_Capacity) * 6 / 5;
    uint64_t capacity = grown > needed ? grown : needed;
    if (capacity > UINT32_MAX / sizeof(T)) return false;
    T* data = static_cast<T*>(std::realloc(m_Data, static_cast<size_t>(capacity) * sizeof(T)));
    if (!data) return false;
    m_Data = data;
    m_Capacity = static_cast<uint32_t>(capacity);
    return true;
  }

  T* m_Data = nullptr;
  uint32_t m_Count = 0;
  uint32_t m_Capacity = 0;
};

// The array of 32-bit words.
using PointerArray = TPointerArray<uint32_t>;
