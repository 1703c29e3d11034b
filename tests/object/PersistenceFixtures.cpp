/*
 * Tells each fixture class's ClassInfo which fields to persist. The functions hand new property
 * descriptors to AddProperty, and the IMPLEMENT_CLASS lines at the end tie every function to its
 * class. A derived class adds just its own field: CPersistDerived does not repeat Count and Size.
 */
#include "PersistenceFixtures.h"

#include "object/ObjectPointerProperty.h"

namespace persistence_test {

void CPersistBase::RegisterProperties(ClassInfo* info) {
  // The default of 3 must match the initial value of m_Count, or a new object would not count as
  // default.
  info->AddProperty(new CTestIntProperty("Count", PROPERTY_OFFSET(CPersistBase, m_Count), 3));
  info->AddProperty(new CTestIntProperty("Size", PROPERTY_OFFSET(CPersistBase, m_Size), 0));
  // Acts on the property added last, so it has to stay directly after the line that adds Size.
  info->GetLastProperty()->SetOldName("OldSize");
}

void CPersistDerived::RegisterProperties(ClassInfo* info) {
  info->AddProperty(new CTestIntProperty("Extra", PROPERTY_OFFSET(CPersistDerived, m_Extra), 0));
}

void CPersistOther::RegisterProperties(ClassInfo* info) {
  info->AddProperty(new CTestIntProperty("Value", PROPERTY_OFFSET(CPersistOther, m_Value), 0));
}

void CPersistNode::RegisterProperties(ClassInfo* info) {
  info->AddProperty(new CTestIntProperty("Value", PROPERTY_OFFSET(CPersistNode, m_Value), 0));
  info->AddProperty(new CTestReferenceProperty("Link", PROPERTY_OFFSET(CPersistNode, m_pLink)));
}

void CPersistChain::RegisterProperties(ClassInfo* info) {
  // The class named for the pointer is the chain itself, which is what lets links nest.
  info->AddProperty(new CObjectPointerProperty("Next", PROPERTY_OFFSET(CPersistChain, m_pNext),
                                               sizeof(CObject*), 0, CPersistChain::SGetClassInfo(),
                                               kPropertyShown));
}

IMPLEMENT_CLASS(CPersistBase, 0.0f, &CPersistBase::RegisterProperties);
IMPLEMENT_CLASS(CPersistDerived, 0.0f, &CPersistDerived::RegisterProperties);
IMPLEMENT_CLASS(CPersistOther, 0.0f, &CPersistOther::RegisterProperties);
IMPLEMENT_CLASS(CPersistNode, 0.0f, &CPersistNode::RegisterProperties);
IMPLEMENT_CLASS(CPersistChain, 0.0f, &CPersistChain::RegisterProperties);

}  // namespace persistence_test
