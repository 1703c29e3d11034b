/*
 * Keeps the shared list of style sheets, lets a prop refer to one by its index in that list, and
 * counts the props that hold a given index. Loading and the property's store callback both go
 * through SetStyleSheetIndex, which checks the sheet's class before it keeps the index.
 * GetStyleSheet looks the index up on each call, so the prop holds no sheet pointer.
 */
#include "script/PropStyleSheet.h"

#include "object/ResourceReferenceProperty.h"
#include "object/StringProperty.h"
#include "script/ExpressionValue.h"
#include "script/ScriptWorld.h"

// The list is a local static, built on the first call, so code that runs during static
// initialisation can take its address.
CResourceList<CPropStyleSheet>& GetPropStyleSheetList() {
  // The start-up points registered lists at their folders; the game may name another.
  static CResourceList<CPropStyleSheet> s_List("PropStyleSheet", "Resources/PropStyleSheets",
                                               "PropStyleSheet");
  return s_List;
}

void CPropStyleSheet::RegisterProperties(ClassInfo* info) {
  info->AddProperty(new CStringProperty("Name", PROPERTY_OFFSET(CPropStyleSheet, m_Name), sizeof(DString), 0,
                                        kPropertyShown, "", nullptr));
}

IMPLEMENT_ABSTRACT_CLASS(CPropStyleSheet, 0.0f, &CPropStyleSheet::RegisterProperties);

ClassInfo* CPropStyleSheeted::GetRequiredStyleSheetClass() { return CPropStyleSheet::SGetClassInfo(); }

CPropStyleSheet* CPropStyleSheeted::GetStyleSheet() {
  return GetPropStyleSheetList().GetAt(static_cast<int32_t>(m_StyleSheet));
}

// Returns the index actually stored, which can differ from the one asked for. If sheets 0 and 1
// are of another class and 2 fits, asking for 1 stores and returns 2.
uint32_t CPropStyleSheeted::SetStyleSheetIndex(uint32_t index) {
  auto& list = GetPropStyleSheetList();
  const auto count = static_cast<uint32_t>(list.GetCount());
  if (index > count) index = 0;
  ClassInfo* required = GetRequiredStyleSheetClass();
  auto fits = [&](uint32_t i) {
    CObject* sheet = list.GetObject(static_cast<int32_t>(i));
    return sheet != nullptr && sheet->IsKindOf(required);
  };
  if (!fits(index)) {
    uint32_t found = 0;
    // The search starts at 1 because 0 is already the result when nothing fits, so a stored 0 does
    // not prove that sheet 0 has the required class.
    for (uint32_t i = 1; i < count; ++i)
      if (fits(i)) {
        found = i;
        break;
      }
    index = found;
  }
  m_StyleSheet = index;
  return index;
}

void CPropStyleSheeted::AfterRead(CObjectSlot* replacementSlot) {
  CProp::AfterRead(replacementSlot);
  // The index just read may name a sheet of another class in the present list, so it is checked
  // again.
  SetStyleSheetIndex(m_StyleSheet);
}

namespace {
// Negative indices become 0 before the cast, which would otherwise turn them into huge unsigned
// values.
void StoreStyleSheet(void* object, int32_t index) {
  static_cast<CPropStyleSheeted*>(object)->SetStyleSheetIndex(static_cast<uint32_t>(index < 0 ? 0 : index));
}

struct CountUsers {
  uint32_t sheet;
  int32_t count;
};

bool CountIfUsing(CProp* prop, void* user) {
  auto* count = static_cast<CountUsers*>(user);
  if (auto* sheeted = dynamic_cast<CPropStyleSheeted*>(prop))
    if (sheeted->GetStyleSheetIndex() == count->sheet) ++count->count;
  return true;
}
}  // namespace

void CPropStyleSheeted::RegisterProperties(ClassInfo* info) {
  info->AddProperty(new CResourceReferenceProperty(
      "Style Sheet", PROPERTY_OFFSET(CPropStyleSheeted, m_StyleSheet), sizeof(uint32_t), 0,
      &GetPropStyleSheetList(), kPropertyShown, nullptr, &StoreStyleSheet));
}

IMPLEMENT_ABSTRACT_CLASS(CPropStyleSheeted, 0.0f, &CPropStyleSheeted::RegisterProperties);

// Without a script world the result is 0.
void CExpressionNumberOfPropsUsingStyleSheet::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  CountUsers count{m_StyleSheet, 0};
  if (CScriptWorld* world = GetScriptWorld()) world->VisitTopLayoutProps(&CountIfUsing, &count);
  out.SetInt(count.count);
}

void CExpressionNumberOfPropsUsingStyleSheet::RegisterProperties(ClassInfo* info) {
  info->AddProperty(new CResourceReferenceProperty(
      "Style Sheet", PROPERTY_OFFSET(CExpressionNumberOfPropsUsingStyleSheet, m_StyleSheet), sizeof(uint32_t),
      0, &GetPropStyleSheetList(), kPropertyShown, nullptr));
}

IMPLEMENT_CLASS(CExpressionNumberOfPropsUsingStyleSheet, 1.0f,
                &CExpressionNumberOfPropsUsingStyleSheet::RegisterProperties);
