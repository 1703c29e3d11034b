/*
 * Registers three object classes and the shared list that the resource tests load from.
 * NamedItems() holds CResItem objects, CResOther has the same fields but does not fit that list,
 * and CResHolder stores indices into it. ItemText() builds the text that the loader reads, so a
 * test can put files in place before it names the folder.
 */
#include "ResourceListFixtures.h"

#include "object/IntProperty.h"
#include "object/ResourceReferenceProperty.h"

namespace reslist_test {

void CResItem::RegisterProperties(ClassInfo* info) {
  info->AddProperty(
      new CIntProperty("Value", PROPERTY_OFFSET(CResItem, m_Value), 4, 0, kPropertyShown, 0, nullptr, 0, 0));
}

// The value 99 marks an item whose loading uses the item itself.
void CResItem::AfterRead(CObjectSlot*) {
  if (m_Value == 99) NamedItems().GetAt(NamedItems().Find("Loop"));
}

void CResOther::RegisterProperties(ClassInfo* info) {
  info->AddProperty(
      new CIntProperty("Value", PROPERTY_OFFSET(CResOther, m_Value), 4, 0, kPropertyShown, 0, nullptr, 0, 0));
}

void CResHolder::RegisterProperties(ClassInfo* info) {
  auto add = [info](const char* name, uint32_t offset, const char* defaultName, bool fallBack) {
    auto* property =
        new CResourceReferenceProperty(name, offset, 4, offset, &NamedItems(), kPropertyShown, defaultName);
    info->AddProperty(property);
    // Acts on the property added last, so it has to follow AddProperty directly.
    static_cast<CResourceReferenceProperty*>(info->GetLastProperty())->SetFallBackToDefault(fallBack);
  };
  add("Sounds/Start Sound", PROPERTY_OFFSET(CResHolder, m_Start), "Beta", false);
  add("Plain", PROPERTY_OFFSET(CResHolder, m_Plain), nullptr, false);
  add("Fallback", PROPERTY_OFFSET(CResHolder, m_Fallback), "Gamma", true);
  add("Loose", PROPERTY_OFFSET(CResHolder, m_Loose), "", true);
}

IMPLEMENT_CLASS(CResItem, 0.0f, &CResItem::RegisterProperties);
IMPLEMENT_CLASS(CResOther, 0.0f, &CResOther::RegisterProperties);
IMPLEMENT_CLASS(CResHolder, 0.0f, &CResHolder::RegisterProperties);

CResourceList<CResItem>& NamedItems() {
  // Created on the first call and shared from then on, so what one test loads stays until
  // RemoveAll() or another SetSource().
  static CResourceList<CResItem> s_List("Test Items", "Resources");
  return s_List;
}

std::string ItemText(int32_t value, const char* className) {
  return std::string(className) + "\r\n{\r\n\tValue=" + std::to_string(value) + "\r\n}\r\n";
}

}  // namespace reslist_test
