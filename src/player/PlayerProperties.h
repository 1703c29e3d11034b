// Registration helpers shared by the player data's classes.
#pragma once

#include <cstdint>

#include "object/ArrayProperty.h"
#include "object/FloatProperty.h"
#include "object/IntProperty.h"
#include "object/ObjectPointerProperty.h"

// Builds the property objects with which the player data classes describe their members, so that a
// registration needs little more than a name and an offset. The helpers allocate with new and hand
// the object to the caller, which passes it to AddProperty.
class ClassInfo;

namespace playerdata {

inline CProperty* UInt(const char* name, uint32_t offset, uint32_t defaultValue = 0) {
  return new CUIntProperty(name, offset, sizeof(uint32_t), 0, kPropertyShown, defaultValue, nullptr, 0, 0);
}

inline CProperty* Int(const char* name, uint32_t offset) {
  return new CIntProperty(name, offset, sizeof(int32_t), 0, kPropertyShown, 0, nullptr, 0, 0);
}

inline CProperty* Float(const char* name, uint32_t offset, const char* units = "") {
  return new CFloatProperty(name, units, offset, sizeof(float), 0, kPropertyShown, 0.0f, nullptr, 0.0f, 0.0f,
                            0.0f);
}

// An array of owned objects over a TOwnedArray member at offset.
inline ArrayProperty* OwnedArray(const char* name, uint32_t offset, const char* element,
                                 ClassInfo* elementClass, const char* memberName) {
  // Relies on the layout of TOwnedArray: the element pointer at its start and two 32-bit fields at
  // bytes 8 and 12.
  return new ArrayProperty(
      name, offset + 8, sizeof(uint32_t), offset + 12, sizeof(uint32_t), offset, sizeof(void*), memberName,
      false, new CObjectPointerProperty(element, 0, sizeof(CObject*), 0, elementClass, kPropertyShown),
      kPropertyShown, nullptr);
}

}  // namespace playerdata
