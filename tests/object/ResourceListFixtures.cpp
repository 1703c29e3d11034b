#include "ResourceListFixtures.h"

#include "object/IntProperty.h"

namespace reslist_test {

void CResItem::RegisterProperties(ClassInfo* info) {
  info->AddProperty(new CIntProperty("Value", PROPERTY_OFFSET(CResItem, m_Value), 4, 0, kPropertyShown, 0,
                                     nullptr, 0, 0));
}

// The value 99 marks an item whose loading uses the item itself.
void CResItem::AfterRead(CObjectSlot*) {
  if (m_Value == 99) NamedItems().GetAt(NamedItems().Find("Loop"));
}

void CResOther::RegisterProperties(ClassInfo* info) {
  info->AddProperty(new CIntProperty("Value", PROPERTY_OFFSET(CResOther, m_Value), 4, 0, kPropertyShown, 0,
                                     nullptr, 0, 0));
}

IMPLEMENT_CLASS(CResItem, 0.0f, &CResItem::RegisterProperties);
IMPLEMENT_CLASS(CResOther, 0.0f, &CResOther::RegisterProperties);

CResourceList<CResItem>& NamedItems() {
  static CResourceList<CResItem> s_List("Test Items", "Resources");
  return s_List;
}

std::string ItemText(int32_t value, const char* className) {
  return std::string(className) + "\r\n{\r\n\tValue=" + std::to_string(value) + "\r\n}\r\n";
}

}  // namespace reslist_test
