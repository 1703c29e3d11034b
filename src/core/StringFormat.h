// The runtime library's formatter with no length limit: the text goes into a stack buffer,
// or the heap when it is longer, and is always complete.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <memory>

class FormattedText {
 public:
  FormattedText(const char* format, va_list args);
  FormattedText(const FormattedText&) = delete;
  FormattedText& operator=(const FormattedText&) = delete;

  const char* Text() const { return m_Heap ? m_Heap.get() : m_Stack; }
  uint32_t Length() const { return m_Length; }

 private:
  char m_Stack[512];
  std::unique_ptr<char[]> m_Heap;
  uint32_t m_Length;
};
