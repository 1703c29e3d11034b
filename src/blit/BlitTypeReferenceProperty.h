// `CBlitTypeReferenceProperty` reflects a blit-type index field, written by the blit type's
// name. The blit-type list is reached at first use: registering a class at program load must
// not build it before the blitter's tables exist.
#pragma once

#include <cstdint>

#include "object/ResourceReferenceProperty.h"

class CBlitTypeReferenceProperty : public CResourceReferencePropertyBase {
 public:
  CBlitTypeReferenceProperty(const char* name, uint32_t offset, const char* defaultName, Setter setter);

  CProperty* Clone() override;
  VirtualArray* GetList(void* object) override;
};
