// An object's stored text form, as the tests compare it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "object/Object.h"

namespace objecttest {

inline std::string TextOf(CObject* object) {
  uint32_t size = 0;
  void* data = object->WriteTextToMemory(size);
  std::string text(static_cast<const char*>(data), size);
  std::free(data);
  return text;
}

// The text form without its "Object ID=" lines: ids are handed out per run.
inline std::string TextWithoutIds(CObject* object) {
  const std::string text = TextOf(object);
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size() - 1;
    const std::string line = text.substr(start, end - start + 1);
    if (line.find("Object ID=") == std::string::npos) out += line;
    start = end + 1;
  }
  return out;
}

}  // namespace objecttest
