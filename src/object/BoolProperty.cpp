/*
 * Implements two on/off properties: one keeps its value in a whole byte, the other in the masked
 * bits of a 32-bit word shared with other flags. SetValue, CopyValue and text input go through the
 * optional setter when there is one, while resets and binary or message reads store directly, so a
 * setter's side effects do not happen there. Both kinds use one byte in binary files and one bit
 * in messages. The dynamic accessors run the same getters and setters on storage looked up per
 * object.
 */
#include "object/BoolProperty.h"

#include <cstdio>
#include <cstring>

#include "object/DynamicProperties.h"
#include "object/IntProperty.h"
#include "object/MessageStream.h"
#include "object/Object.h"
#include "object/ObjectFile.h"

namespace {

// memcpy avoids any alignment or aliasing demand on the field. Four bytes are read whatever size
// the property was declared with, so the offset must leave room for a full word.
uint32_t WordAt(void* object, uint32_t offset) {
  uint32_t word;
  std::memcpy(&word, static_cast<const char*>(object) + offset, sizeof(word));
  return word;
}

// Any nonzero integer counts as on, so "2" is stored as 1.
bool TextIsOn(const DString& text) { return ParseIntegerText32(text.GetText()) != 0; }

}  // namespace

CBoolProperty::CBoolProperty(const char* name, uint32_t offset, uint32_t size, uint32_t, uint32_t visibility,
                             uint8_t defaultValue, Setter setter)
    : CProperty(name, "", offset, size, visibility), m_pSetter(setter), m_Default(defaultValue) {}

uint8_t& CBoolProperty::Field(void* object) const {
  return *(static_cast<uint8_t*>(object) + GetFieldOffset());
}

uint8_t CBoolProperty::GetValue(void* object) const {
  return *(static_cast<const uint8_t*>(object) + GetFieldOffset());
}

void CBoolProperty::SetValue(void* object, uint8_t value) {
  if (m_pSetter) {
    m_pSetter(object, value);
  } else {
    Field(object) = value;
  }
}

// The source is read at the other property's offset, so the two fields may lie at different
// places, but that field must also be a single byte.
void CBoolProperty::CopyValue(void* destination, void* source, CProperty* sourceProperty) {
  SetValue(destination, *(static_cast<const uint8_t*>(source) + sourceProperty->GetFieldOffset()));
}

bool CBoolProperty::ValuesEqual(void* a, void* b, CProperty* propertyOfB) {
  return GetValue(a) == *(static_cast<const uint8_t*>(b) + propertyOfB->GetFieldOffset());
}

// Compares the exact byte, not its truth: with a default of 1, a stored 2 is not the default.
bool CBoolProperty::IsDefault(void* object) { return GetValue(object) == m_Default; }

void CBoolProperty::ResetToDefault(void* object) { Field(object) = m_Default; }

void CBoolProperty::ValueToText(void* object, DString& out) {
  // The longest text is "255" plus its terminator, so eight bytes are enough.
  char buffer[8];
  std::snprintf(buffer, sizeof(buffer), "%u", static_cast<unsigned>(GetValue(object)));
  out.SetText(buffer);
}

void CBoolProperty::ValueFromText(void* object, const DString& text, CObjectFile*) {
  SetValue(object, TextIsOn(text) ? 1 : 0);
}

void CBoolProperty::WriteBinary(void* object, CObjectFile* file) {
  const uint8_t value = GetValue(object);
  WritePropertyBytes(file, &value, 1);
}

bool CBoolProperty::ReadBinary(void* object, CObjectFile* file) {
  // Reading into a local first leaves the field untouched when the read fails. The byte is stored
  // as it came, not reduced to 0 or 1.
  uint8_t value;
  if (!ReadPropertyBytes(file, &value, 1)) {
    return false;
  }
  Field(object) = value;
  return true;
}

void CBoolProperty::WriteMessage(void* object, CMessageStream* stream, void*) {
  // Only on or off travels: a field holding 2 arrives as 1 on the other side.
  stream->WriteBit(GetValue(object) != 0);
}

void CBoolProperty::ReadMessage(void* object, CMessageStream* stream) {
  // Starts as false so that the field gets a defined value even if ReadBit does not set it.
  bool on = false;
  stream->ReadBit(on);
  Field(object) = on ? 1 : 0;
}

// An object without storage for this property reports the default, and nothing is created by
// asking. Found storage takes the place of the object, so the field offset counts from its start.
uint8_t CBoolProperty::GetDynamicValue(CObject* object) {
  void* storage = FindDynamicField(object, this);
  return storage ? GetValue(storage) : m_Default;
}

void CBoolProperty::SetDynamicValue(CObject* object, uint8_t value) {
  // Unlike the getter, this may create the storage; if none can be had, the value is dropped
  // silently.
  if (void* storage = GetOrCreateDynamicField(object, this)) {
    SetValue(storage, value);
  }
}

CBitFlagProperty::CBitFlagProperty(const char* name, uint32_t offset, uint32_t size, uint32_t, uint32_t mask,
                                   uint32_t visibility, uint8_t defaultValue, Setter setter)
    : CProperty(name, "", offset, size, visibility),
      m_Default(defaultValue),
      m_Mask(mask),
      m_pSetter(setter) {}

uint32_t CBitFlagProperty::Word(void* object) const { return WordAt(object, GetFieldOffset()); }

// Rewrites the whole word but changes only the masked bits, so neighbouring flags survive: with
// word 0x05 and mask 0x04, off gives 0x01, and with mask 0x02, on gives 0x07. This is a separate
// read and write, so concurrent changes to flags in the same word can be lost.
void CBitFlagProperty::StoreBits(void* object, bool on) const {
  uint32_t word = Word(object);
  word = on ? (word | m_Mask) : (word & ~m_Mask);
  std::memcpy(static_cast<char*>(object) + GetFieldOffset(), &word, sizeof(word));
}

// With a mask of several bits, any one of them set reads as on, while StoreBits sets or clears
// them all.
bool CBitFlagProperty::GetValue(void* object) const { return (Word(object) & m_Mask) != 0; }

void CBitFlagProperty::SetValue(void* object, bool on) {
  if (m_pSetter) {
    m_pSetter(object, on ? 1 : 0);
  } else {
    StoreBits(object, on);
  }
}

void CBitFlagProperty::CopyValue(void* destination, void* source, CProperty* sourceProperty) {
  const uint32_t masked = WordAt(source, sourceProperty->GetFieldOffset()) & sourceProperty->GetBitMask();
  if (m_pSetter) {
    m_pSetter(destination, masked);
  } else {
    StoreBits(destination, masked != 0);
  }
}

bool CBitFlagProperty::ValuesEqual(void* a, void* b, CProperty* propertyOfB) {
  return (Word(a) & m_Mask) == (WordAt(b, propertyOfB->GetFieldOffset()) & propertyOfB->GetBitMask());
}

// The default is reduced to on or off before comparing, so any nonzero default means on.
bool CBitFlagProperty::IsDefault(void* object) { return GetValue(object) == (m_Default != 0); }

void CBitFlagProperty::ResetToDefault(void* object) { StoreBits(object, m_Default != 0); }

void CBitFlagProperty::ValueToText(void* object, DString& out) { out.SetText(GetValue(object) ? "1" : "0"); }

void CBitFlagProperty::ValueFromText(void* object, const DString& text, CObjectFile*) {
  SetValue(object, TextIsOn(text));
}

void CBitFlagProperty::WriteBinary(void* object, CObjectFile* file) {
  // Written as 0 or 1, so the file does not depend on where the bit sits in the word.
  const uint8_t value = GetValue(object) ? 1 : 0;
  WritePropertyBytes(file, &value, 1);
}

bool CBitFlagProperty::ReadBinary(void* object, CObjectFile* file) {
  uint8_t value;
  if (!ReadPropertyBytes(file, &value, 1)) {
    return false;
  }
  // Any nonzero byte turns the flag on; a failed read has already returned with the word
  // unchanged.
  StoreBits(object, value != 0);
  return true;
}

void CBitFlagProperty::WriteMessage(void* object, CMessageStream* stream, void*) {
  stream->WriteBit(GetValue(object));
}

void CBitFlagProperty::ReadMessage(void* object, CMessageStream* stream) {
  bool on = false;
  stream->ReadBit(on);
  StoreBits(object, on);
}

bool CBitFlagProperty::GetDynamicValue(CObject* object) {
  void* storage = FindDynamicField(object, this);
  // The conditional binds last: the flag's value if storage exists, otherwise whether the default
  // is nonzero.
  return storage ? GetValue(storage) : m_Default != 0;
}

void CBitFlagProperty::SetDynamicValue(CObject* object, bool on) {
  if (void* storage = GetOrCreateDynamicField(object, this)) {
    SetValue(storage, on);
  }
}
