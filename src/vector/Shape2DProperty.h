// A field that is a CShape2D, written as one line: "[EVEN_ODD]" or "[ ]", then " :M x, y",
// " :L x, y", " :C cx, cy, x, y" and " :Q c1x, c1y, c2x, c2y, x, y" per command. The reader
// also takes " :X", a line back to the first point. It has no editor row, no binary form and
// no message form.
#pragma once

#include <cstdint>

#include "object/Property.h"

class CShape2D;

class CShape2DProperty : public CProperty {
 public:
  // defaultShape is not owned and must live as long as the descriptor.
  CShape2DProperty(const char* name, uint32_t offset, uint32_t size, uint32_t offsetAgain,
                   uint32_t visibility, const CShape2D* defaultShape, uint32_t);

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
