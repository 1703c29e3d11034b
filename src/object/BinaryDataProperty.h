// A field that is not a single value, with a text form of its own.
//
// CBinaryDataProperty: a block of raw bytes held as a pointer field and a 32-bit length
// field (a recorded play, for example). Its text form is a count line ("%d bytes of binary
// in ASCII esc") and, for a non-empty block, a braced block of lines of escaped characters
// that survives any byte value and the text reader's handling of blanks and braces: '!'
// starts a pair ("!\"" is '!', "!$" '{', "!%" '}', "!#" 0xFF, '!' + (b + 0x26) a byte b of
// 0x00 to 0x20); every other byte stands for itself; a line holds at most 81 bytes.
//
// It has no editor row, no binary form and no message form.
#pragma once

#include <cstdint>

#include "object/Property.h"

class CBinaryDataProperty : public CProperty {
 public:
  // The repeated offsets and the length field's size are accepted and ignored.
  CBinaryDataProperty(const char* name, uint32_t pointerOffset, uint32_t pointerSize,
                      uint32_t pointerOffsetAgain, uint32_t lengthOffset, uint32_t lengthSize,
                      uint32_t lengthOffsetAgain, uint32_t visibility);

  uint8_t* GetData(void* object) const { return Field<uint8_t*>(object); }
  uint32_t GetLength(void* object) const {
    return *reinterpret_cast<uint32_t*>(static_cast<char*>(object) + m_LengthOffset);
  }

  CProperty* Clone() override { return new CBinaryDataProperty(*this); }
  bool IsPlainValue() override { return false; }
  void CopyValue(void* destination, void* source, CProperty* descriptor) override;
  void ConstructField(void* object) override;
  // Frees the block; the length is left as it was.
  void DestructField(void* object) override;
  void ResetToDefault(void* object) override;
  bool IsDefault(void*) override { return false; }
  void ValueToText(void*, DString&) override {}
  void WriteTextValue(void* object, CObjectFile* file) override;
  void ValueFromText(void* object, const DString& text, CObjectFile* file) override;
  void WriteBinary(void*, CObjectFile*) override {}
  // No binary form: an object with such a property cannot be read from a binary file.
  bool ReadBinary(void*, CObjectFile*) override { return false; }

 private:
  uint32_t& Length(void* object) const {
    return *reinterpret_cast<uint32_t*>(static_cast<char*>(object) + m_LengthOffset);
  }

  uint32_t m_LengthOffset;
};
