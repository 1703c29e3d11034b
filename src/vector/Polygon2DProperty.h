// CPolygon2DProperty: a reflected field that holds a Polygon2D.
//
// Text form: the points in order as "x, y" pairs, every number "%g", all separated by ", "
// (an empty outline writes an empty value). The reader adds the points it reads through
// InsertPoint (so a repeated point is dropped and at most 300 are taken), after dropping the
// old ones when the descriptor has a default; it stops quietly at the first piece that is not
// two numbers. A value read as exactly one point whose text holds an 'e' anywhere is cleared.
//
// Binary form (little-endian): "POLY2D", 0, version 7, a 32-bit point count n, then n x, y
// pairs of 32-bit floats. Edges and bounds are rebuilt on reading; stored outlines may hold
// more than 300 points. A count that the remaining bytes cannot hold is refused before
// anything is allocated, and every refusal leaves the field empty.
//
// The kind has no editor row (outlines are edited with the polygon editor), no message form
// and never counts as default, so it is always written.
#pragma once

#include <cstdint>

#include "object/Property.h"

class Polygon2D;

class CPolygon2DProperty : public CProperty {
 public:
  // defaultPolygon is not owned and must live as long as the descriptor.
  CPolygon2DProperty(const char* name, uint32_t offset, uint32_t size, uint32_t visibility,
                     const Polygon2D* defaultPolygon);

  Polygon2D& Polygon(void* object) const { return Field<Polygon2D>(object); }
  const Polygon2D* GetDefaultPolygon() const { return m_pDefaultPolygon; }
  // A derived class's own default; not owned.
  void SetDefaultPolygon(const Polygon2D* polygon) { m_pDefaultPolygon = polygon; }

  CProperty* Clone() override { return new CPolygon2DProperty(*this); }
  bool IsPlainValue() override { return false; }
  void CopyValue(void* destination, void* source, CProperty* descriptor) override;
  void ResetToDefault(void* object) override;
  void ValueToText(void*, DString&) override {}
  void ValueFromText(void* object, const DString& text, CObjectFile* file) override;
  void WriteTextValue(void* object, CObjectFile* file) override;
  void WriteBinary(void* object, CObjectFile* file) override;
  bool ReadBinary(void* object, CObjectFile* file) override;
  void* AllocArray(uint32_t count) override;
  void FreeArray(void* storage) override;

 private:
  const Polygon2D* m_pDefaultPolygon;
};
