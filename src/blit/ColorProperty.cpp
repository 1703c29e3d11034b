/*
 * Moves one colour between an object's field and text, binary data, another field or dynamic
 * storage. CopyValue and SetColor go through Store, which prefers the setter; reset, text input
 * and binary input write the field directly. Show alpha decides whether three or four channels
 * pass in text and binary, so it must be the same at reading as at writing. The default is held by
 * value and serves both ResetToDefault and GetColor on an object without storage.
 */
#include "blit/ColorProperty.h"

#include <cstdio>
#include <new>

#include "core/CharRoutines.h"
#include "object/DynamicProperties.h"
#include "object/IntProperty.h"
#include "object/Object.h"
#include "object/ObjectFile.h"

namespace {

CColor OpaqueBlack() {
  CColor colour = ColorBlack;
  colour.SetOpaqueBlack();
  colour.SetFlags(0);
  return colour;
}

CColor GamePaletteColour(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
  CColor colour = OpaqueBlack();
  colour.SetForGamePalette(red, green, blue, alpha);
  return colour;
}

}  // namespace

// The public constructor and CColorPropertyFromColor both end here. The default is copied into
// m_Default, so the caller's colour may be a temporary.
CColorProperty::CColorProperty(const char* name, uint32_t offset, uint32_t size, uint32_t visibility,
                               const CColor& defaultColour, Setter setter)
    : CProperty(name, "", offset, size, visibility), m_Default(defaultColour), m_pSetter(setter) {}

CColorProperty::CColorProperty(const char* name, uint32_t offset, uint32_t size, uint32_t,
                               uint32_t visibility, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha,
                               Setter setter)
    : CColorProperty(name, offset, size, visibility, GamePaletteColour(red, green, blue, alpha), setter) {}

CColorProperty* CColorProperty::CColorPropertyFromColor(const char* name, uint32_t offset, uint32_t size,
                                                        uint32_t, uint32_t visibility,
                                                        const CColor* defaultColour, Setter setter) {
  return new CColorProperty(name, offset, size, visibility, defaultColour ? *defaultColour : OpaqueBlack(),
                            setter);
}

void CColorProperty::Store(void* object, const CColor& colour) {
  if (m_pSetter) {
    m_pSetter(object, colour);
  } else {
    Colour(object) = colour;
  }
}

void CColorProperty::CopyValue(void* destination, void* source, CProperty* sourceProperty) {
  // Copied before Store runs, so a setter that changes the source object cannot alter the value it
  // was given.
  const CColor colour = sourceProperty->Field<CColor>(source);
  Store(destination, colour);
}

bool CColorProperty::ValuesEqual(void* a, void* b, CProperty* propertyOfB) {
  const CColor& first = Colour(a);
  const CColor& second = propertyOfB->Field<CColor>(b);
  return first.GetRed() == second.GetRed() && first.GetGreen() == second.GetGreen() &&
         first.GetBlue() == second.GetBlue();
}

// Opaque black with no flags rather than the default constructor's clock colour: the value is
// arbitrary either way (a reset or a load sets it), and the clock would be read for every
// object made.
void CColorProperty::ConstructField(void* object) { new (FieldAddress(object)) CColor(0, 0, 0, 255, 0, 0); }

void CColorProperty::DestructField(void*) {}

void CColorProperty::ResetToDefault(void* object) { Colour(object) = m_Default; }

void CColorProperty::ValueToText(void* object, DString& out) {
  const CColor& colour = Colour(object);
  if (m_bShowAlpha) {
    out.Format("%d,%d,%d,%d", colour.GetRed(), colour.GetGreen(), colour.GetBlue(), colour.GetAlpha());
  } else {
    const uint8_t* bgr = colour.Get24();
    // Get24 gives blue first, so the bytes are printed from last to first to come out as red,
    // green, blue.
    out.Format("%d,%d,%d", bgr[2], bgr[1], bgr[0]);
  }
}

void CColorProperty::ValueFromText(void* object, const DString& text, CObjectFile*) {
  // Read as sscanf reads "%d,%d,%d[,%d]": the channels the text does not give stay 0 (alpha
  // 255); each number keeps its low 8 bits.
  long channels[4] = {0, 0, 0, 255};
  const char* at = text.GetText();
  const int count = m_bShowAlpha ? 4 : 3;
  for (int i = 0; i < count; ++i) {
    // From the second number on, a comma must come first. For "10,20" the third turn meets the end
    // of the text instead, and the loop stops with 10, 20, 0 and alpha 255. A first number of 300
    // is stored as 44.
    if ((i > 0 && *at++ != ',') || !ScanDecimalInt(at, channels[i])) break;
  }
  Colour(object).Set(uint8_t(channels[0]), uint8_t(channels[1]), uint8_t(channels[2]), uint8_t(channels[3]));
}

void CColorProperty::WriteBinary(void* object, CObjectFile* file) {
  const CColor& colour = Colour(object);
  const uint8_t bytes[4] = {colour.GetBlue(), colour.GetGreen(), colour.GetRed(), colour.GetAlpha()};
  WritePropertyBytes(file, bytes, m_bShowAlpha ? 4 : 3);
}

bool CColorProperty::ReadBinary(void* object, CObjectFile* file) {
  uint8_t bytes[4] = {0, 0, 0, 255};
  // A file that ends inside the value is a failed read, not a black colour.
  if (!ReadPropertyBytes(file, bytes, m_bShowAlpha ? 4 : 3)) return false;
  // The bytes come in WriteBinary's order, blue first. Nothing is stored until the read has
  // succeeded, so a failed one leaves the field as it was.
  Colour(object).Set(bytes[2], bytes[1], bytes[0], m_bShowAlpha ? bytes[3] : 255);
  return true;
}

// Null when memory runs out, so the caller must check. The block has to go back through FreeArray,
// whose delete[] needs the same element type.
void* CColorProperty::AllocArray(uint32_t count) { return new (std::nothrow) CColor[count]; }

void CColorProperty::FreeArray(void* storage) { delete[] static_cast<CColor*>(storage); }

// The result refers to the object's storage or to m_Default, so it must not be kept beyond the
// life of either.
const CColor& CColorProperty::GetColor(CObject* object) {
  void* storage = FindDynamicField(object, this);
  return storage ? Colour(storage) : m_Default;
}

void CColorProperty::SetColor(CObject* object, const CColor& colour) {
  if (void* storage = GetOrCreateDynamicField(object, this)) Store(storage, colour);
}
