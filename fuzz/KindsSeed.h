// A CKindsAll with every field away from its default, for the object harnesses' seeds.
#pragma once

#include "PropertyKindsFixture.h"

namespace fuzz {

// Gives a CKindsAll values in its scalars, texts, nested part, arrays and owned pointer, so that a
// seed written from it carries them. The arrays grow through the ArrayProperty looked up by name,
// and each returned index is then used to fill the new element.
inline void FillKinds(kindstest::CKindsAll& object) {
  using namespace kindstest;
  object.m_Limited = 42;
  object.m_Width = 320;
  object.m_Angle = 1.5f;
  object.m_Ratio = 0.25f;
  object.m_Enabled = 0;
  object.m_Options = 0x20;
  object.m_Text = "  first\n\nthird";
  object.m_Part.m_Score = 7;
  object.m_Part.m_Label = "part";
  ArrayProperty* values = Property<ArrayProperty>("Values");
  ArrayProperty* names = Property<ArrayProperty>("Names");
  ArrayProperty* items = Property<ArrayProperty>("Items");
  ArrayProperty* slots = Property<ArrayProperty>("Slots");
  for (int32_t i = 0; i < 3; ++i) {
    // The arrays grow on append: index after the call.
    const int32_t value = values->AppendElement(&object);
    // Stores -4, 7 and 18, so one value is negative.
    object.m_pValues[value] = i * 11 - 4;
    const int32_t name = names->AppendElement(&object);
    object.m_pNames[name] = i == 1 ? "two\nlines" : "name";
    // Only the middle element has the derived class, so the array mixes two types behind one
    // pointer type.
    CKindsPart* part = i == 1 ? new CKindsSpecialPart : new CKindsPart;
    part->m_Score = i;
    const int32_t item = items->AppendElement(&object);
    object.m_ppItems[item] = part;
    const int32_t slot = slots->AppendElement(&object);
    object.m_pSlots[slot].m_Score = 100 + i;
    object.m_pSlots[slot].m_Label = "slot";
  }
  auto* owned = new CKindsSpecialPart;
  owned->m_Extra = 2.5f;
  object.m_pOwned = owned;
  object.m_Big = -1234567890123LL;
  object.m_Precise = 3.141592653589793;
}

}  // namespace fuzz
