/*
 * Gives a blit-type index field its list of names, leaving the rest to the base property.
 */
#include "blit/BlitTypeReferenceProperty.h"

#include "blit/BlitType.h"
#include "object/NamedList.h"

CBlitTypeReferenceProperty::CBlitTypeReferenceProperty(const char* name, uint32_t offset,
                                                       const char* defaultName, Setter setter)
    : CResourceReferencePropertyBase(name, offset, sizeof(int32_t), offset, kPropertyShown, defaultName,
                                     setter, false) {}

CProperty* CBlitTypeReferenceProperty::Clone() { return new CBlitTypeReferenceProperty(*this); }

// The object is ignored, as all share one list; the constructor does not ask for it.
VirtualArray* CBlitTypeReferenceProperty::GetList(void*) { return GetBlitTypeList(); }
