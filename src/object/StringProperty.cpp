/*
 * Moves text between a DString field and whatever reads or writes it: other objects, text and
 * binary files, message streams and dynamic storage. Each path finds the string through the field
 * offset, and a completed change ends in LocalizeField, so the translation of a localised pair
 * does not lag behind its text. Only Store runs the setter hook; loading, messages and resets
 * write the field directly. The localised flag decides the field's real type, so construction,
 * release and array handling must agree on it.
 */
#include "object/StringProperty.h"

#include <new>

#include "core/LocalizedString.h"
#include "object/DynamicProperties.h"
#include "object/IntProperty.h"
#include "object/MessageStream.h"
#include "object/Object.h"
#include "object/ObjectFile.h"

namespace {

// Trims a copy, so an indented brace still closes the block while the caller's line keeps its
// blanks for appending.
bool IsClosingBraceLine(const DString& line) {
  DString trimmed = line;
  trimmed.TrimLeft();
  trimmed.TrimRight();
  return trimmed.CompareToText("}") == 0;
}

}  // namespace

void CStringPair::Localize() {
  // The localisation table translates in place; until it is loaded the text stands as it is.
  m_Localized = m_Text;
  LocalizationTable.Lookup(m_Localized, nullptr, 0);
}

CStringProperty::CStringProperty(const char* name, uint32_t offset, uint32_t size, uint32_t,
                                 uint32_t visibility, const char* defaultText, Setter setter)
    : CProperty(name, "", offset, size, visibility), m_Default(defaultText), m_pSetter(setter) {}

CStringProperty* CStringProperty::CLocalizedStringProperty(const char* name, uint32_t offset, uint32_t size,
                                                           uint32_t again, uint32_t visibility,
                                                           const char* defaultText, Setter setter) {
  CStringProperty* property = new CStringProperty(name, offset, size, again, visibility, defaultText, setter);
  property->m_bLocalized = 1;
  return property;
}

// Serves localised fields too: m_Text is the first member of CStringPair, so the same offset
// reaches the untranslated string in both layouts.
DString& CStringProperty::Text(void* object) const {
  return *reinterpret_cast<DString*>(static_cast<char*>(object) + GetFieldOffset());
}

const DString& CStringProperty::GetText(void* object) const {
  return *reinterpret_cast<const DString*>(static_cast<const char*>(object) + GetFieldOffset());
}

void CStringProperty::LocalizeField(void* object) const {
  if (m_bLocalized) {
    reinterpret_cast<CStringPair*>(static_cast<char*>(object) + GetFieldOffset())->Localize();
  }
}

void CStringProperty::Store(void* object, const DString& text) {
  if (m_pSetter) {
    m_pSetter(object, text);
  } else {
    Text(object) = text;
  }
  // Translates what the field holds now, so a hook that altered or refused the text still leaves a
  // matching pair.
  LocalizeField(object);
}

void CStringProperty::CopyValue(void* destination, void* source, CProperty* sourceProperty) {
  // Copied first: the hook may change the source.
  const DString text =
      *reinterpret_cast<const DString*>(static_cast<const char*>(source) + sourceProperty->GetFieldOffset());
  Store(destination, text);
}

// The offset in b comes from its own property, as the two layouts may differ. Translations are not
// compared.
bool CStringProperty::ValuesEqual(void* a, void* b, CProperty* propertyOfB) {
  const DString& textB =
      *reinterpret_cast<const DString*>(static_cast<const char*>(b) + propertyOfB->GetFieldOffset());
  return GetText(a).Compare(textB) == 0;
}

// The field's memory counts as raw here, hence placement new: assigning to a string that was never
// constructed would work on garbage.
void CStringProperty::ConstructField(void* object) {
  char* field = static_cast<char*>(object) + GetFieldOffset();
  if (m_bLocalized) {
    new (field) CStringPair();
  } else {
    new (field) DString();
  }
}

// Releasing leaves a valid empty string behind: a class's own DString member is destroyed
// once more by the C++ destructor, and array storage is destroyed as a whole when freed.
void CStringProperty::DestructField(void* object) {
  char* field = static_cast<char*>(object) + GetFieldOffset();
  if (m_bLocalized) {
    reinterpret_cast<CStringPair*>(field)->m_Text.Reset();
    reinterpret_cast<CStringPair*>(field)->m_Localized.Reset();
  } else {
    reinterpret_cast<DString*>(field)->Reset();
  }
}

void CStringProperty::ResetToDefault(void* object) {
  Text(object) = m_Default;
  LocalizeField(object);
}

bool CStringProperty::IsDefault(void* object) { return GetText(object).Compare(m_Default) == 0; }

void CStringProperty::ValueToText(void* object, DString& out) { out = GetText(object); }

void CStringProperty::WriteTextValue(void* object, CObjectFile* file) {
  const DString& text = GetText(object);
  if (text.FindChar('\n', 0, 1) == -1) {
    file->WriteLineStorable(text);
    return;
  }
  file->WriteLineC("multi-line");
  // Indentation goes off after the keyword line, so that no blanks are put before the text's own
  // lines and become part of it on reading. The caller's setting is put back last.
  const bool indentation = file->GetIndentation();
  file->SetIndentation(false);
  file->WriteLineC("{");
  file->WriteLineStorable(text);
  file->WriteLineC("}");
  file->SetIndentation(indentation);
}

void CStringProperty::ValueFromText(void* object, const DString& text, CObjectFile* file) {
  DString& field = Text(object);
  // The first letter turns nearly every value away before the folded comparison.
  const uint16_t first = text.GetAt(0);
  if (file && (first == 'm' || first == 'M') && text.CompareNoCaseToText("multi-line") == 0) {
    // The first ReadLine swallows the opening brace. From the lines "{", "a", "b", "}" the field
    // becomes a, line feed, b; the closing brace or the end of the file stops the loop.
    field.Reset();
    DString line;
    file->ReadLine(line);
    while (file->ReadLine(line)) {
      if (IsClosingBraceLine(line)) {
        break;
      }
      if (field.IsNotEmpty()) {
        field.AppendChar('\n');
      }
      field.AppendString(line);
    }
  } else if (!text.IsWide()) {
    // Copied into the field's own block: the reader's scratch string keeps its block for the
    // lines that follow instead of handing it over and making a new one.
    field.SetTextMeasured(text.GetText(), text.GetLength());
  } else {
    field = text;
  }
  // Decoding comes before localising, so that the lookup gets the final characters and not their
  // hex spelling.
  field.DecodeUnicodeHex();
  LocalizeField(object);
}

void CStringProperty::WriteBinary(void* object, CObjectFile* file) {
  file->WriteCString(GetText(object).GetText());
}

bool CStringProperty::ReadBinary(void* object, CObjectFile* file) {
  if (!ReadPropertyText(file, Text(object))) {
    return false;
  }
  LocalizeField(object);
  return true;
}

// The baseline is ignored: the full untranslated text goes out, and ReadMessage makes the
// translation on its own side.
void CStringProperty::WriteMessage(void* object, CMessageStream* stream, void*) {
  stream->WriteString(GetText(object));
}

void CStringProperty::ReadMessage(void* object, CMessageStream* stream) {
  stream->ReadString(Text(object));
  LocalizeField(object);
}

// Null when memory runs out. FreeArray must see the same flag, because delete[] needs the element
// type the block was made with.
void* CStringProperty::AllocArray(uint32_t count) {
  if (m_bLocalized) {
    return new (std::nothrow) CStringPair[count];
  }
  return new (std::nothrow) DString[count];
}

void CStringProperty::FreeArray(void* storage) {
  if (m_bLocalized) {
    delete[] static_cast<CStringPair*>(storage);
  } else {
    delete[] static_cast<DString*>(storage);
  }
}

// Reading creates no storage. Without any, the result points at this property's own default, so it
// must not outlive the property.
const DString* CStringProperty::GetStringPointer(CObject* object) {
  void* storage = FindDynamicField(object, this);
  return storage ? &GetText(storage) : &m_Default;
}

void CStringProperty::SetText(CObject* object, const DString& text) {
  if (void* storage = GetOrCreateDynamicField(object, this)) {
    Store(storage, text);
  }
}
