/*
 * Supplies the base behaviour that property kinds inherit and the clipboard commands that editor
 * rows share. Text is the common path: WriteTextValue goes through ValueToText, while ReadText,
 * ReadFreshValue and the editor's Paste and Clear end in ValueFromText, so a kind that supplies
 * those two conversions gets the rest. Many other operations do nothing or give a neutral answer
 * until a kind overrides them. Storage for dynamic properties is kept by the object, and the
 * descriptor serves as the key to it.
 */
#include "object/Property.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/Application.h"
#include "core/Clipboard.h"
#include "object/ClassInfo.h"
#include "object/Object.h"
#include "object/ObjectFile.h"
#include "object/PropertyWindow.h"

// Both layout pairs start out equal; SetElementLayout2 can later change the second alone. Only the
// first '/' splits, so "Audio/Volume/Max" gives category "Audio" and name "Volume/Max". A null
// name becomes an empty one.
CProperty::CProperty(const char* registeredName, const char* units, uint32_t fieldOffset,
                     uint32_t elementSize, uint32_t visibility)
    : m_FieldOffset(fieldOffset),
      m_ElementSize(elementSize),
      m_FieldOffset2(fieldOffset),
      m_ElementSize2(elementSize),
      m_Visibility(visibility),
      m_Units(units) {
  const char* name = registeredName ? registeredName : "";
  const char* slash = std::strchr(name, '/');
  if (slash) {
    m_Category = DString(std::string(name, static_cast<size_t>(slash - name)).c_str());
    m_Name = DString(slash + 1);
  } else {
    m_Name = DString(name);
  }
}

// Clone in the derived kinds relies on this copy. The members are listed by hand, so a new one
// must be added here too, or clones would get its initial value instead of the source's.
CProperty::CProperty(const CProperty& other)
    : m_Name(other.m_Name),
      m_Description(other.m_Description),
      m_Category(other.m_Category),
      m_FieldOffset(other.m_FieldOffset),
      m_ElementSize(other.m_ElementSize),
      m_bWriteText(other.m_bWriteText),
      m_bWriteBinary(other.m_bWriteBinary),
      m_bSaveWithoutReferences(other.m_bSaveWithoutReferences),
      m_bSaveWithReferences(other.m_bSaveWithReferences),
      m_FieldOffset2(other.m_FieldOffset2),
      m_ElementSize2(other.m_ElementSize2),
      m_AddWord1(other.m_AddWord1),
      m_AddWord2(other.m_AddWord2),
      m_Visibility(other.m_Visibility),
      m_OldName(other.m_OldName),
      m_Units(other.m_Units),
      m_bDynamic(other.m_bDynamic),
      m_bHiddenRow(other.m_bHiddenRow) {}

CProperty::~CProperty() = default;

void CProperty::CreateEditor(CPropertyWindow*, void*, CProperty*, const DString&) {}
void CProperty::AddEditorButtons(CPropertyWindow*, void*) {}
// A kind that does not override this reports equality whatever the two fields hold.
bool CProperty::ValuesEqual(void*, void*, CProperty*) { return true; }
void CProperty::ConstructField(void*) {}
void CProperty::DestructField(void*) {}
void CProperty::AfterRead(void*, bool) {}

void CProperty::ReadFreshValue(void* object, const DString& text, CObjectFile* file) {
  ValueFromText(object, text, file);
}

// The base ignores the line's name and position; a kind that needs either must override this.
void CProperty::ReadText(void* object, const DString&, const DString& value, CObjectFile* file, int32_t) {
  ValueFromText(object, value, file);
}

bool CProperty::ShouldWrite(void*) { return true; }
bool CProperty::IsDefault(void*) { return false; }

void CProperty::WriteName(void*, CObjectFile* file) {
  file->WriteText(m_Name);
  file->WriteTextC("=");
}

void CProperty::WriteTextValue(void* object, CObjectFile* file) {
  DString text;
  ValueToText(object, text);
  file->WriteLine(text);
}

void CProperty::WriteMessage(void*, CMessageStream*, void*) {}
void CProperty::ReadMessage(void*, CMessageStream*) {}
uint32_t CProperty::GetBitMask() { return 0; }
bool CProperty::MatchesName(const DString&) { return false; }
void CProperty::VisitReferences(void*) {}
void CProperty::AcceptVisitor(void*, CPropertyVisitor*) {}

// A zero size asks for one byte, because malloc(0) may return null and that would look like an
// exhausted heap.
void* CProperty::AllocElement() { return std::malloc(m_ElementSize ? m_ElementSize : 1); }

void CProperty::FreeElement(void* storage) { std::free(storage); }

void* CProperty::AllocArray(uint32_t count) {
  // The product is taken in 64 bits: 0x40000000 values of 8 bytes make 0x200000000, which would
  // wrap to 0 in 32 bits but here exceeds the limit and gives null.
  uint64_t bytes = static_cast<uint64_t>(count) * m_ElementSize;
  if (bytes > UINT32_MAX) return nullptr;
  return std::malloc(bytes ? static_cast<size_t>(bytes) : 1);
}

// Must match the allocation in AllocArray: a kind that overrides one overrides both, as the pair
// kinds do with new[] and delete[].
void CProperty::FreeArray(void* storage) { std::free(storage); }

bool CProperty::HasSlotStorage() { return false; }
void* CProperty::AllocSlots(uint32_t) { return nullptr; }
void CProperty::FreeSlots(void*) {}
void CProperty::ConstructSlot(void*) {}
void CProperty::DestroySlot(void*) {}

// A raw byte copy, fit only for values that may be duplicated that way. Its length is the second
// element size, while AllocElement uses the first, so storage from there must not be given a
// larger second size.
void CProperty::CopyElement(void* destination, const void* source) {
  if (destination && source && destination != source) std::memcpy(destination, source, m_ElementSize2);
}

void CProperty::WriteXmlElement(void*, CObjectFile*) {}

void CProperty::SetDescription(const char* description) { m_Description = DString(description); }
void CProperty::SetOldName(const char* name) { m_OldName = DString(name); }
void CProperty::SetCategory(const char* category) { m_Category = DString(category); }
void CProperty::SetUnits(const char* units) { m_Units = DString(units); }

// Only one stored value is translated, to 1 or 0 by the feature switch; the others come back
// unchanged, so 3 stays 3.
uint32_t CProperty::GetVisibility() const {
  if (m_Visibility == kPropertyQuorbinOnly) return IsFeatureEnabled("Quorbin Only Property") ? 1 : 0;
  return m_Visibility;
}

void CProperty::RegisterAsDynamicOf(ClassInfo* owner, uint32_t flag) {
  if (owner) owner->RegisterDynamicProperty(this, flag);
}

// Looks the storage up without creating it, unlike GetOrCreateStorage, so asking does not attach
// the property.
bool CProperty::IsAttachedTo(CObject* object) const {
  return object && object->GetDynamicPropertyStorage(this) != nullptr;
}

void CProperty::RemoveFromObject(CObject* object) {
  if (object) object->RemoveDynamicPropertyStorage(this);
}

void* CProperty::GetOrCreateStorage(CObject* object) {
  return object ? object->GetOrCreateDynamicPropertyStorage(this) : nullptr;
}

// A null helpText keeps the description the descriptor already has.
CDynamicPropertyRegistrar::CDynamicPropertyRegistrar(CProperty* descriptor, ClassInfo* owner, uint32_t flag,
                                                     const char* helpText) {
  if (!descriptor) return;
  descriptor->RegisterAsDynamicOf(owner, flag);
  if (helpText) descriptor->SetDescription(helpText);
}

// With no row descriptor given, the edited one also chooses the category page.
CPropertyEditor::CPropertyEditor(CProperty* descriptor, void* object, CPropertyWindow* window, uint32_t flags,
                                 CProperty* rowDescriptor)
    : m_pWindow(window),
      m_pObject(object),
      m_pDescriptor(descriptor),
      m_pRowDescriptor(rowDescriptor ? rowDescriptor : descriptor),
      m_Flags(flags) {}

CPropertyEditor::~CPropertyEditor() = default;

bool CPropertyEditor::Cut(bool queryOnly) {
  // Copy runs before Clear, since the text must reach the clipboard while the field still holds
  // it; when Copy refuses, nothing is cleared.
  if (!IsEditable() || !Copy(queryOnly)) return false;
  Clear(queryOnly);
  return true;
}

bool CPropertyEditor::Copy(bool queryOnly) {
  if (!IsEditable() || !m_pDescriptor) return false;
  DString text;
  m_pDescriptor->ValueToText(m_pObject, text);
  // An empty text counts as nothing to copy and leaves the clipboard as it was.
  if (text.IsEmpty()) return false;
  if (!queryOnly) SetClipboardText(text);
  return true;
}

bool CPropertyEditor::Paste(bool queryOnly) {
  if (!IsEditable() || !m_pDescriptor || !ClipboardHoldsText()) return false;
  if (!queryOnly) {
    // True means that text was offered, not that it was accepted: a pair given "abc" keeps its
    // value. The controls are refreshed from the field, so they show what it really holds.
    m_pDescriptor->ValueFromText(m_pObject, GetClipboardText(), nullptr);
    UpdateFromValue();
  }
  return true;
}

bool CPropertyEditor::Clear(bool queryOnly) {
  if (!IsEditable() || !m_pDescriptor) return false;
  DString text;
  m_pDescriptor->ValueToText(m_pObject, text);
  if (text.IsEmpty()) return false;
  if (!queryOnly) {
    // The kind decides what empty text means; a pair keeps its old value, and the refresh then
    // shows it again.
    m_pDescriptor->ValueFromText(m_pObject, DString(), nullptr);
    UpdateFromValue();
  }
  return true;
}

// Cut, Copy, Paste and Clear all ask this first, so they refuse until a derived row answers true.
bool CPropertyEditor::IsEditable() { return false; }

// Unlike Paste, this leaves the controls alone; a caller that needs them to show the result calls
// UpdateFromValue itself.
void CPropertyEditor::SetValueText(const DString& text) {
  if (m_pDescriptor) m_pDescriptor->ValueFromText(m_pObject, text, nullptr);
}

CJWindow* CPropertyEditor::GetCategoryPage() {
  if (!m_pWindow) return nullptr;
  return m_pWindow->GetCategoryPage(m_pRowDescriptor ? m_pRowDescriptor->GetCategory() : DString());
}

void CPropertyEditor::OpenPropertyWindowOnTargets() {
  if (m_pWindow) m_pWindow->OpenOnSameTargets();
}
