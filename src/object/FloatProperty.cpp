/*
 * Converts float and double properties to and from text and messages. In text, a value's name
 * takes precedence over its number, and limits apply only to values without a name.
 */
#include "object/FloatProperty.h"

#include <cstdio>
#include <cstdlib>

#include "core/CharRoutines.h"
#include "object/MessageStream.h"
#include "object/ObjectFile.h"

template <typename T, typename TConversion, typename TNamedList>
T TFloatProperty<T, TConversion, TNamedList>::ParseDisplayText(const char* text) const {
  return static_cast<T>(TextToDouble(text));
}

template <typename T, typename TConversion, typename TNamedList>
void TFloatProperty<T, TConversion, TNamedList>::ValueToText(void* object, DString& out) {
  const T value = this->GetValue(object);
  if (FindValueName(m_pNamedValues, value, out)) {
    return;
  }
  char buffer[64];
  // "%g" keeps six significant digits: 0.25 stays "0.25", while 1234567 becomes "1.23457e+06".
  std::snprintf(buffer, sizeof(buffer), "%g", static_cast<double>(value));
  out.SetText(buffer);
}

template <typename T, typename TConversion, typename TNamedList>
void TFloatProperty<T, TConversion, TNamedList>::ValueFromText(void* object, const DString& text,
                                                               CObjectFile*) {
  T value = ParseDisplayText(text.GetText());
  // A named value (by its number or its name) may lie outside the limits; any other number
  // is clamped, as the integer kinds do.
  if (this->m_Minimum != this->m_Maximum && !ResolveNamedValue(m_pNamedValues, text, value)) {
    value = this->Clamp(value);
  }
  this->SetValue(object, value);
}

template <typename T, typename TConversion, typename TNamedList>
void TFloatProperty<T, TConversion, TNamedList>::WriteMessage(void* object, CMessageStream* stream, void*) {
  const T value = this->GetValue(object);
  // The value goes out at its full size and is not clamped, so the reader must use the same T.
  stream->WriteBytes(&value, sizeof(T));
}

template <typename T, typename TConversion, typename TNamedList>
void TFloatProperty<T, TConversion, TNamedList>::ReadMessage(void* object, CMessageStream* stream) {
  T value;
  // A failed read leaves the field as it was. A good one is stored directly, without SetValue.
  if (stream->ReadBytes(&value, sizeof(T))) {
    this->Field(object) = value;
  }
}

// The member bodies are visible only in this source file, so another combination of template
// arguments needs its own line here.
template class TFloatProperty<float, CValueConversion, CNamedFloatList>;
template class TFloatProperty<double, CDoubleValueConversion, CNamedDoubleList>;
