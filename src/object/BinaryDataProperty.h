// Fields that are not single values, with text forms of their own.
//
// CBinaryDataProperty: a block of raw bytes held as a pointer field and a 32-bit length
// field (a recorded play, for example). Its text form is a count line ("%d bytes of binary
// in ASCII esc") and, for a non-empty block, a braced block of lines of escaped characters
// that survives any byte value and the text reader's handling of blanks and braces: '!'
// starts a pair ("!\"" is '!', "!$" '{', "!%" '}', "!#" 0xFF, '!' + (b + 0x26) a byte b of
// 0x00 to 0x20); every other byte stands for itself; a line holds at most 81 bytes.
//
// CShape2DProperty: a field that is a CShape2D, written as one line: "[EVEN_ODD]" or "[ ]",
// then " :M x, y", " :L x, y", " :C cx, cy, x, y" and " :Q c1x, c1y, c2x, c2y, x, y" per
// command. The reader also takes " :X", a line back to the first point.
//
// Neither kind has an editor row, a binary form or a message form.
#pragma once

#include <cstdint>

#include "object/Property.h"

class CShape2D;

class CBinaryDataProperty : public CProperty {
 public:
  // The repeated offsets and the length field's size are accepted and ignored.
  CBinaryDataProperty(const char* name, uint32_t pointerOffset, uint32_t pointerSize, uint32_t pointerOffsetAgain,
                      uint32_t lengthOffset, uint32_t lengthSize, uint32_t lengthOffsetAgain, uint32_t visibility);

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

class CShape2DProperty : public CProperty {
 public:
  // defaultShape is not owned and must live as long as the descriptor.
  CShape2DProperty(const char* name, uint32_t offset, uint32_t size, uint32_t offsetAgain, uint32_t visibility,
                   const CShape2D* defaultShape, uint32_t);

  CShape2D& Shape(void* object) const { return Field<CShape2D>(object); }

  CProperty* Clone() override { return new CShape2DProperty(*this); }
  bool IsPlainValue() override { return false; }
  void CopyValue(void* destination, void* source, CProperty* descriptor) override;
  void ResetToDefault(void* object) override;
  bool IsDefault(void*) override { return false; }
  void ValueToText(void*, DString&) override {}
  void WriteTextValue(void* object, CObjectFile* file) override;
  void ValueFromText(void* object, const DString& text, CObjectFile* file) override;
  void WriteBinary(void*, CObjectFile*) override {}
  bool ReadBinary(void*, CObjectFile*) override { return true; }
  // Count empty non-zero shapes with room for 10 entries each.
  void* AllocArray(uint32_t count) override;
  void FreeArray(void* storage) override;

 private:
  const CShape2D* m_pDefaultShape;
};
