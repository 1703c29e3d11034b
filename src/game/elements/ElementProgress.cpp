/*
 * Registers the fields of the two progress records under names, each with its byte offset in the
 * object, and attaches that registration to the class through IMPLEMENT_CLASS. The state fields
 * are registered against lists that pair each number with a name. The obelisk's properties are all
 * marked kPropertyShown and the trash can's all kPropertyRunTimeState. SetShapeTarget stands apart
 * from this: it replaces the shape that the trash can's record owns.
 */
#include "game/elements/ElementProgress.h"

#include "game/Shape.h"
#include "object/FloatProperty.h"
#include "object/IntProperty.h"
#include "object/NamedList.h"
#include "object/ObjectPointerProperty.h"
#include "object/ResourceReferenceProperty.h"

namespace {

// The numbers must match the enum in the class: 2 is STATE_AT_MAXIMUM here and there. The last
// entry repeats 0, so it is the null name that marks the end.
const SStaticArrayPair kObeliskStates[] = {{0, "Rising"}, {1, "Falling"}, {2, "At Maximum"}, {0, nullptr}};
const SStaticArrayPair kTrashCanStates[] = {{0, "Idle"},       {1, "Ready"},      {2, "Charging"},
                                            {3, "Compacting"}, {4, "Rebounding"}, {5, "Disabled"},
                                            {0, nullptr}};

// Made on the first call, so the list is ready whenever registration asks for it, whatever the
// order of static initialisation, and it stays in place for the property that is given its
// address.
CStaticArrayList& ObeliskStates() {
  static CStaticArrayList s_List(kObeliskStates);
  return s_List;
}

CStaticArrayList& TrashCanStates() {
  static CStaticArrayList s_List(kTrashCanStates);
  return s_List;
}

CProperty* Float(const char* name, uint32_t offset, uint32_t visibility) {
  return new CFloatProperty(name, "", offset, sizeof(float), 0, visibility, 0.0f, nullptr, 0.0f, 0.0f, 0.0f);
}

}  // namespace

CObeliskProgress::CObeliskProgress() { ConstructOwnProperties(); }
CObeliskProgress::~CObeliskProgress() { DestructOwnProperties(); }

void CObeliskProgress::RegisterProperties(ClassInfo* info) {
  using O = CObeliskProgress;
  info->AddProperty(Float("Success Level", PROPERTY_OFFSET(O, m_fSuccessLevel), kPropertyShown));
  info->AddProperty(
      Float("Visual Success Percent", PROPERTY_OFFSET(O, m_fVisualSuccessPercent), kPropertyShown));
  info->AddProperty(Float("Number Of Seconds Until Auto Decrease",
                          PROPERTY_OFFSET(O, m_fSecondsUntilAutoDecrease), kPropertyShown));
  info->AddProperty(new CUIntProperty("Remaining Magic Shapes", PROPERTY_OFFSET(O, m_RemainingMagicShapes),
                                      sizeof(uint32_t), 0, kPropertyShown, 0, nullptr, 0, 0));
  info->AddProperty(new CUIntProperty("Accumulated Magic Shapes",
                                      PROPERTY_OFFSET(O, m_AccumulatedMagicShapes), sizeof(uint32_t), 0,
                                      kPropertyShown, 0, nullptr, 0, 0));
  info->AddProperty(new CResourceReferenceProperty("Obelisk State", PROPERTY_OFFSET(O, m_State),
                                                   sizeof(int32_t), 0, &ObeliskStates(), kPropertyShown,
                                                   nullptr));
}

IMPLEMENT_CLASS(CObeliskProgress, 1.0f, &CObeliskProgress::RegisterProperties);

CTrashCanProgress::CTrashCanProgress() { ConstructOwnProperties(); }
CTrashCanProgress::~CTrashCanProgress() { DestructOwnProperties(); }

void CTrashCanProgress::SetShapeTarget(CProp* shape) {
  // Without this test, setting the shape already held would delete it and leave the pointer
  // dangling.
  if (shape == m_pShapeTarget) return;
  CProp* old = m_pShapeTarget;
  // The new pointer goes in before the delete, so code run by the old shape's destructor can't
  // find the dying shape here. Passing null empties the can and deletes what it held.
  m_pShapeTarget = shape;
  delete old;
}

void CTrashCanProgress::RegisterProperties(ClassInfo* info) {
  using O = CTrashCanProgress;
  info->AddProperty(new CObjectPointerProperty("Shape Target", PROPERTY_OFFSET(O, m_pShapeTarget),
                                               sizeof(CObject*), 0, CPropTazelShape::SGetClassInfo(),
                                               kPropertyRunTimeState));
  info->AddProperty(new CResourceReferenceProperty("Trash Can State", PROPERTY_OFFSET(O, m_State),
                                                   sizeof(int32_t), 0, &TrashCanStates(),
                                                   kPropertyRunTimeState, nullptr));
  info->AddProperty(Float("Time Pausing", PROPERTY_OFFSET(O, m_fTimePausing), kPropertyRunTimeState));
  info->AddProperty(
      Float("Retraction Distance", PROPERTY_OFFSET(O, m_fRetractionDistance), kPropertyRunTimeState));
  info->AddProperty(
      Float("Retraction Target", PROPERTY_OFFSET(O, m_fRetractionTarget), kPropertyRunTimeState));
  info->AddProperty(Float("Retraction Speed", PROPERTY_OFFSET(O, m_fRetractionSpeed), kPropertyRunTimeState));
}

IMPLEMENT_CLASS(CTrashCanProgress, 1.0f, &CTrashCanProgress::RegisterProperties);
