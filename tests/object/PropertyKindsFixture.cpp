/*
 * Registers the fixture classes for the property-kind tests and supplies helpers that write or
 * read one property at a time. The registration functions describe every field by its offset and
 * default, with arrays taking a further property for their elements. MemoryObjectFile puts an
 * object file over a memory stream; WriteProperty returns the bytes written to one, and
 * ReadProperty feeds a line of text through another.
 */
#include "PropertyKindsFixture.h"

#include <type_traits>

#include "core/MemoryFile.h"
#include "core/ValueConversion.h"

namespace kindstest {
namespace {

void RegisterPart(ClassInfo* info) {
  info->AddProperty(new CIntProperty("Score", PROPERTY_OFFSET(CKindsPart, m_Score), 4, 0, kPropertyShown, 0,
                                     nullptr, 0, 0));
  info->AddProperty(new CStringProperty("Label", PROPERTY_OFFSET(CKindsPart, m_Label), sizeof(DString), 0,
                                        kPropertyShown, "", nullptr));
}

void RegisterSpecialPart(ClassInfo* info) {
  info->AddProperty(new CFloatProperty("Extra", PROPERTY_OFFSET(CKindsSpecialPart, m_Extra), 4, 0,
                                       kPropertyShown, 0.5f, nullptr, 0, 0, 0));
}

void RegisterAll(ClassInfo* info) {
  info->AddProperty(new CIntProperty("Limited", PROPERTY_OFFSET(CKindsAll, m_Limited), 4, 0, kPropertyShown,
                                     5, nullptr, 1, 100));
  CUIntProperty* width = new CUIntProperty("Width", "Pixels", PROPERTY_OFFSET(CKindsAll, m_Width), 4, 0,
                                           kPropertyShown, 10, nullptr, 0, 600);
  // This value lies outside the range of 0 to 600, so it tests a named value apart from the
  // ordinary widths.
  width->AddNamedValue(0xFFFFFFFFu, "No Limit");
  info->AddProperty(width);
  CFloatProperty* angle = new CFloatProperty("Angle", "radians", PROPERTY_OFFSET(CKindsAll, m_Angle), 4, 0,
                                             kPropertyShown, 0, nullptr, 0, 0, 0);
  // The field and its default stay in radians; the conversion concerns the form in which the angle
  // is shown.
  angle->SetConversion(&DegreesConversion, "degrees");
  info->AddProperty(angle);
  info->AddProperty(new CFloatProperty("Ambient Light", "ratio", PROPERTY_OFFSET(CKindsAll, m_Ratio), 4, 0,
                                       kPropertyShown, 0.2f, nullptr, 0, 1, 0.05f));
  info->AddProperty(
      new CBoolProperty("Enabled", PROPERTY_OFFSET(CKindsAll, m_Enabled), 1, 0, kPropertyShown, 1, nullptr));
  // Three flags share m_Options, with the masks 2, 32 and 8. Starting from 0, a reset turns on 2
  // and 8 and leaves 32 off, which gives 10. A new flag needs a mask that does not overlap these.
  info->AddProperty(new CBitFlagProperty("Run Length Encode", PROPERTY_OFFSET(CKindsAll, m_Options), 4, 0, 2,
                                         kPropertyShown, 1, nullptr));
  info->AddProperty(new CBitFlagProperty("RLE All Copy", PROPERTY_OFFSET(CKindsAll, m_Options), 4, 0, 32,
                                         kPropertyShown, 0, nullptr));
  info->AddProperty(new CBitFlagProperty("Crop Color 0", PROPERTY_OFFSET(CKindsAll, m_Options), 4, 0, 8,
                                         kPropertyShown, 1, nullptr));
  info->AddProperty(new CStringProperty("Text", PROPERTY_OFFSET(CKindsAll, m_Text), sizeof(DString), 0,
                                        kPropertyShown, "", nullptr));
  info->AddProperty(new CEmbeddedObjectProperty("Part", PROPERTY_OFFSET(CKindsAll, m_Part),
                                                sizeof(CKindsPart), 0, kPropertyShown));
  // An array is described by its count, capacity and pointer fields, followed by a property for
  // one element. That inner property has offset 0 because it is applied to the element itself and
  // not to the owning object.
  info->AddProperty(new ArrayProperty(
      "Values", PROPERTY_OFFSET(CKindsAll, m_ValueCount), 4, PROPERTY_OFFSET(CKindsAll, m_ValueCapacity), 4,
      PROPERTY_OFFSET(CKindsAll, m_pValues), sizeof(int32_t*), "m_pValues", true,
      new CIntProperty("Value", 0, 4, 0, kPropertyShown, 0, nullptr, 0, 0), kPropertyShown, nullptr));
  // The two zeros take the place of the capacity offset and size, since m_pNames has no capacity
  // field.
  info->AddProperty(
      new ArrayProperty("Names", PROPERTY_OFFSET(CKindsAll, m_NameCount), 4, 0, 0,
                        PROPERTY_OFFSET(CKindsAll, m_pNames), sizeof(DString*), "m_pNames", false,
                        new CStringProperty("Name", 0, sizeof(DString), 0, kPropertyShown, "", nullptr),
                        kPropertyShown, nullptr));
  info->AddProperty(new CObjectPointerProperty("Owned", PROPERTY_OFFSET(CKindsAll, m_pOwned),
                                               sizeof(CObject*), 0, CKindsPart::SGetClassInfo(),
                                               kPropertyShown));
  // Elements are pointers to separate objects, in contrast to Slots below, where whole CKindsPart
  // objects lie side by side in the storage.
  info->AddProperty(new ArrayProperty(
      "Items", PROPERTY_OFFSET(CKindsAll, m_ItemCount), 4, 0, 0, PROPERTY_OFFSET(CKindsAll, m_ppItems),
      sizeof(CObject**), "m_ppItems", false,
      new CObjectPointerProperty("Item", 0, sizeof(CObject*), 0, CKindsPart::SGetClassInfo(), kPropertyShown),
      kPropertyShown, nullptr));
  info->AddProperty(new ArrayProperty(
      "Slots", PROPERTY_OFFSET(CKindsAll, m_SlotCount), 4, PROPERTY_OFFSET(CKindsAll, m_SlotCapacity), 4,
      PROPERTY_OFFSET(CKindsAll, m_pSlots), sizeof(CKindsPart*), "m_pSlots", false,
      new CEmbeddedObjectProperty("Slot", 0, sizeof(CKindsPart), 0, CKindsPart::SGetClassInfo(),
                                  kPropertyShown),
      kPropertyShown, nullptr));
  info->AddProperty(new CInt64Property("Big", "", PROPERTY_OFFSET(CKindsAll, m_Big), 8, 0, kPropertyShown, 0,
                                       nullptr, 0, 0, 1));
  info->AddProperty(new CDoubleProperty("Precise", PROPERTY_OFFSET(CKindsAll, m_Precise), 8, 0,
                                        kPropertyShown, 0, nullptr, 0, 0, 0));
}

}  // namespace

IMPLEMENT_CLASS(CKindsPart, 0, &RegisterPart);
IMPLEMENT_CLASS(CKindsSpecialPart, 0, &RegisterSpecialPart);
IMPLEMENT_ABSTRACT_CLASS(CKindsAbstractPart, 0, nullptr);
IMPLEMENT_CLASS(CKindsAll, 0, &RegisterAll);

// The local static is built on the first call, so the registrar below can use it during static
// initialisation, and later callers get the same descriptor.
CIntProperty* GetRunTimeProperty() {
  static CIntProperty* s_pProperty = [] {
    auto* property = new CIntProperty("Run Time", 0, 4, 0, kPropertyHidden, 0, nullptr, 0, 0);
    // Text and binary output have separate switches; both must be off to keep the value out of
    // either form.
    property->SetWritesText(false);
    property->SetWritesBinary(false);
    return property;
  }();
  return s_pProperty;
}

// Being a namespace-scope object, the registrar attaches the property to CKindsAll as part of
// static initialisation, without a call from a test.
static CDynamicPropertyRegistrar s_RunTimeRegistrar(GetRunTimeProperty(), CKindsAll::SGetClassInfo(), 0,
                                                    nullptr);

MemoryObjectFile::MemoryObjectFile(bool keepReferences) {
  // The last argument has the opposite sense to keepReferences, hence the negation. The stream is
  // handed to the object file and is not deleted here.
  m_File.OpenOnStream(new CMemoryFile, kOpenCreate | kOpenWrite, !keepReferences);
}

std::string MemoryObjectFile::Contents() {
  const uint32_t size = m_File.GetSize();
  std::string bytes(size, '\0');
  // Writing leaves the position behind the last byte, so it must go back to 0 before reading. The
  // second seek is needed because the read moves it to the end again.
  m_File.Seek(0);
  m_File.Read(bytes.data(), size);
  m_File.Seek(0);
  return bytes;
}

void MemoryObjectFile::SetContents(const std::string& bytes) {
  m_File.Seek(0);
  // Without this, shorter contents would leave the tail of the old ones: "xy" written over
  // "abcdef" would read "xycdef".
  m_File.SetSize(0);
  m_File.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  m_File.Seek(0);
}

std::string WriteProperty(CProperty* property, void* object) {
  // A new file for each call, so the result holds this property's output and nothing from earlier
  // calls.
  MemoryObjectFile file;
  property->WriteName(object, &file.File());
  property->WriteTextValue(object, &file.File());
  return file.Contents();
}

void ReadProperty(CProperty* property, void* object, const std::string& text) {
  MemoryObjectFile file;
  file.SetContents(text);
  // Must be taken before ReadLine moves the position, because ReadText is given the place where
  // the line began.
  const int32_t start = file->Tell();
  DString line;
  file->ReadLine(line);
  // Removes the indentation, which would otherwise become part of the name.
  line.TrimLeft();
  // For "Score=7" the sign is at index 5: the first 5 characters give the name "Score" and the
  // text from index 6 gives "7". The line must contain an equals sign.
  const int32_t equals = line.FindChar('=');
  property->ReadText(object, line.Left(static_cast<uint32_t>(equals)),
                     line.MidFrom(static_cast<uint32_t>(equals) + 1), &file.File(), start);
}

}  // namespace kindstest
