/*
 * Keeps one heap text per field and carries it between objects, text, binary files and messages.
 * Copying, resetting, text input and message input go through SetText, so an installed setter sees
 * them, while ReadBinary and TakeDynamicValue work on the pointer itself. A stored block must come
 * from the malloc family, because std::free releases it.
 */
#include "object/CharStringProperty.h"

#include <cstdlib>
#include <cstring>

#include "object/MessageStream.h"
#include "object/Object.h"
#include "object/ObjectFile.h"

namespace {

char* CopyText(const char* text) {
  size_t length = std::strlen(text);
  char* copy = static_cast<char*>(std::malloc(length + 1));
  // The extra byte carries the terminator. If the allocation fails the field becomes null, which
  // reads as the empty text.
  if (copy) std::memcpy(copy, text, length + 1);
  return copy;
}

}  // namespace

CCharStringProperty::CCharStringProperty(const char* name, uint32_t offset, uint32_t size, uint32_t,
                                         uint32_t visibility, const char* defaultText, Setter setter)
    : CProperty(name, "", offset, size, visibility), m_pDefaultText(defaultText), m_pSetter(setter) {}

void CCharStringProperty::SetText(void* object, const char* text) {
  if (m_pSetter) {
    m_pSetter(object, text);
    return;
  }
  char*& field = Field<char*>(object);
  std::free(field);
  field = text ? CopyText(text) : nullptr;
}

const char* CCharStringProperty::GetText(void* object) const {
  const char* text = Field<char*>(object);
  return text ? text : "";
}

const char* CCharStringProperty::GetDynamicValue(CObject* object) {
  void* storage = object ? object->GetDynamicPropertyStorage(this) : nullptr;
  // Without storage the default is returned as it stands, so the result can be null, which GetText
  // never gives.
  return storage ? GetText(storage) : m_pDefaultText;
}

char* CCharStringProperty::TakeDynamicValue(CObject* object) {
  void* storage = object ? object->GetDynamicPropertyStorage(this) : nullptr;
  if (!storage) return nullptr;
  char* text = Field<char*>(storage);
  // Clearing the field hands the text over; otherwise DestructField would free it a second time.
  Field<char*>(storage) = nullptr;
  return text;
}

void CCharStringProperty::CopyValue(void* destination, void* source, CProperty* descriptor) {
  // The source is read through its own descriptor, whose offset may differ from this one's.
  const char* text = descriptor->Field<char*>(source);
  SetText(destination, text ? text : "");
}

bool CCharStringProperty::ValuesEqual(void* a, void* b, CProperty* descriptor) {
  const char* textB = descriptor->Field<char*>(b);
  return std::strcmp(GetText(a), textB ? textB : "") == 0;
}

// Needed before the first SetText, which frees whatever the field points to.
void CCharStringProperty::ConstructField(void* object) { Field<char*>(object) = nullptr; }

void CCharStringProperty::DestructField(void* object) {
  char*& field = Field<char*>(object);
  std::free(field);
  field = nullptr;
}

void CCharStringProperty::ResetToDefault(void* object) { SetText(object, m_pDefaultText); }

bool CCharStringProperty::IsDefault(void* object) {
  // A null default counts as empty, and the test also keeps null away from strcmp.
  if (!m_pDefaultText || !*m_pDefaultText) return *GetText(object) == '\0';
  return std::strcmp(GetText(object), m_pDefaultText) == 0;
}

void CCharStringProperty::ValueToText(void* object, DString& out) { out = GetText(object); }

void CCharStringProperty::ValueFromText(void* object, const DString& text, CObjectFile*) {
  SetText(object, text.GetText());
}

void CCharStringProperty::WriteBinary(void* object, CObjectFile* file) {
  file->WriteCString(GetText(object));
}

// A stored length beyond the rest of the file fails the read and leaves the field.
bool CCharStringProperty::ReadBinary(void* object, CObjectFile* file) {
  char* text = nullptr;
  if (!file->ReadCStringAlloc(&text)) return false;
  char*& field = Field<char*>(object);
  // The old text is freed only once the new one has been read.
  std::free(field);
  field = text;
  return true;
}

void CCharStringProperty::WriteMessage(void* object, CMessageStream* stream, void*) {
  stream->WriteText(GetText(object));
}

void CCharStringProperty::ReadMessage(void* object, CMessageStream* stream) {
  SetText(object, stream->ReadText());
}

void* CCharStringProperty::AllocArray(uint32_t count) {
  // A count of zero still asks for one element, so null means only a failed allocation.
  return std::calloc(count ? count : 1, sizeof(char*));
}
