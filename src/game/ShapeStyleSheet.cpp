/*
 * Holds the data of a shape kind and describes its fields to the property system.
 * RegisterProperties ties each property to a member by offset and keeps the two array properties
 * in file-level pointers. AddPrimitive and AddMatchingAngle grow their arrays through those
 * pointers, so registration must have run before either is called. The finished kinds sit in one
 * shared list, where shapes find them by index.
 */
#include "game/ShapeStyleSheet.h"

#include "blit/ColorProperty.h"
#include "frame/SequenceList.h"
#include "game/BoardPrimitive.h"
#include "object/ArrayProperty.h"
#include "object/FloatProperty.h"
#include "object/IntProperty.h"
#include "object/ObjectPointerProperty.h"
#include "object/PairProperty.h"
#include "object/ResourceReferenceProperty.h"

namespace {

// Set by RegisterProperties and shared by all kinds: they describe the arrays, while the elements
// live in the object passed to AppendElement.
ArrayProperty* g_pPrimitiveArray = nullptr;
ArrayProperty* g_pAngleArray = nullptr;

// The member behind the offset must be an int32_t, since it holds an index into the sequence list
// and not a pointer.
CResourceReferenceProperty* SequenceReference(const char* name, uint32_t offset) {
  return new CResourceReferenceProperty(name, offset, sizeof(int32_t), 0, &GetSequenceList(), kPropertyShown,
                                        nullptr);
}

}  // namespace

CPropTazelShapeStyleSheet::CPropTazelShapeStyleSheet() {
  ConstructOwnProperties();
  // Opaque white, the same value the Color property has as its default below.
  m_Color = CColor::CColorRGBA(255, 255, 255, 255);
}

CPropTazelShapeStyleSheet::~CPropTazelShapeStyleSheet() { DestructOwnProperties(); }

void CPropTazelShapeStyleSheet::AddPrimitive(CTazelPrimitive* primitive) {
  const int32_t index = g_pPrimitiveArray->AppendElement(this);
  // The sheet owns the primitive from the call on, so when the array cannot grow it is deleted
  // here and the caller must not use it again.
  if (index < 0) {
    delete primitive;
    return;
  }
  // The appended element may already hold an object; it is deleted before the slot is overwritten,
  // and a null slot does no harm.
  delete m_Primitives.m_pData[index];
  m_Primitives.m_pData[index] = primitive;
}

void CPropTazelShapeStyleSheet::AddMatchingAngle(float angle) {
  const int32_t index = g_pAngleArray->AppendElement(this);
  // When the append fails the angle is dropped without notice; compare GetMatchingAngleCount
  // before and after to find out.
  if (index >= 0) m_pAngles[index] = angle;
}

void CPropTazelShapeStyleSheet::RegisterProperties(ClassInfo* info) {
  info->AddProperty(SequenceReference("Center Sequence", PROPERTY_OFFSET(ThisClass, m_CenterSequence)));
  info->AddProperty(SequenceReference("Border Sequence", PROPERTY_OFFSET(ThisClass, m_BorderSequence)));
  auto* colour = new CColorProperty("Color", PROPERTY_OFFSET(ThisClass, m_Color), sizeof(CColor), 0,
                                    kPropertyShown, 255, 255, 255, 255, nullptr);
  colour->SetShowAlpha(true);
  info->AddProperty(colour);
  info->AddProperty(new CFloatPairProperty("Offset To Origin", PROPERTY_OFFSET(ThisClass, m_OffsetToOrigin),
                                           sizeof(CFloatPair), 0, kPropertyShown, 0.0f, 0.0f, nullptr));
  auto* placement =
      new CFloatProperty("Obelisk Success Placement", PROPERTY_OFFSET(ThisClass, m_fObeliskSuccessPlacement),
                         sizeof(float), 0, kPropertyShown, 0.0f, nullptr, 0.0f, 0.0f, 1.0f);
  placement->SetOldName("Obelisk Success Points");
  info->AddProperty(placement);
  info->AddProperty(CFloatPropertyWithUnits("Obelisk Success Fold Out", "per newly created primitive",
                                            PROPERTY_OFFSET(ThisClass, m_fObeliskSuccessFoldOut),
                                            sizeof(float), 0, kPropertyShown, 0.0f, nullptr, 0.0f, 0.0f,
                                            1.0f));
  info->AddProperty(new CUIntProperty("How Many On Obelisk", PROPERTY_OFFSET(ThisClass, m_HowManyOnObelisk),
                                      sizeof(uint32_t), 0, kPropertyShown, 10, nullptr, 0, 0));
  // Count, capacity and data must be offsets into the same m_Primitives, or the array would grow
  // with the wrong bookkeeping. The element property has offset 0 because it is applied to each
  // element, not to the sheet.
  info->AddProperty(g_pPrimitiveArray = new ArrayProperty(
                        "Primitives/Primitives", PROPERTY_OFFSET(ThisClass, m_Primitives.m_Count),
                        sizeof(uint32_t), PROPERTY_OFFSET(ThisClass, m_Primitives.m_Capacity),
                        sizeof(uint32_t), PROPERTY_OFFSET(ThisClass, m_Primitives.m_pData),
                        sizeof(CTazelPrimitive**), "m_pPrimitiveArray", false,
                        new CObjectPointerProperty("Primitives/Primitive", 0, sizeof(CObject*), 0,
                                                   CTazelPrimitive::SGetClassInfo(), kPropertyShown),
                        kPropertyShown, nullptr));
  // Angles are plain floats in degrees, from 0 to 360 in steps of 15, and the element offset is
  // again 0.
  auto* angles =
      new ArrayProperty("Angles/Matching Angles", PROPERTY_OFFSET(ThisClass, m_AngleCount), sizeof(uint32_t),
                        PROPERTY_OFFSET(ThisClass, m_AngleCapacity), sizeof(uint32_t),
                        PROPERTY_OFFSET(ThisClass, m_pAngles), sizeof(float*), "m_AllowedAngles", true,
                        CFloatPropertyWithUnits("Matching Angle", "degrees", 0, sizeof(float), 0,
                                                kPropertyShown, 0.0f, nullptr, 0.0f, 360.0f, 15.0f),
                        kPropertyShown, nullptr);
  angles->SetDescription(
      "This holds the list of angles that you can rotate the shape such that it matches something\n"
      "You should still input these for angles where the shape matches itself (to give user feedback)\n"
      "the angle 0 is NOT implied, you must put it in!");
  info->AddProperty(g_pAngleArray = angles);
  // Counts the turns within a full circle that look alike: order 4 means every 90 degrees. The
  // lower bound is 1, and GetSymmetryOrder also turns a stored 0 into 1, so dividing by it is
  // possible.
  info->AddProperty(new CUIntProperty("Rotational Symmetry Order",
                                      PROPERTY_OFFSET(ThisClass, m_SymmetryOrder), sizeof(uint32_t), 0,
                                      kPropertyShown, 1, nullptr, 1, 99));
  // Signed, unlike the counts above, so it can take points away as well as add them.
  info->AddProperty(new CIntProperty("Obelisk Placement Point Modifier",
                                     PROPERTY_OFFSET(ThisClass, m_ObeliskPlacementPointModifier),
                                     sizeof(int32_t), 0, kPropertyShown, 0, nullptr, 0, 0));
}

IMPLEMENT_CLASS(CPropTazelShapeStyleSheet, 1.0f, &CPropTazelShapeStyleSheet::RegisterProperties);

CShapeStyleSheetList& GetShapeStyleSheetList() {
  // Built at the first call, so other files can use the list during start-up whatever order their
  // statics are made in.
  static CShapeStyleSheetList s_List("TazelShapeStyleSheet");
  return s_List;
}
