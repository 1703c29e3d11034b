// Small property kinds for the object-model tests: an int field that logs construction and
// destruction of its field, so that tests can check which descriptors ran and in what order.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "object/Property.h"

namespace objtest {

// Events "+name" (construct) and "-name" (destruct), in order.
std::vector<std::string>& FieldLog();

// An int property whose constructed value, reset value and default test all use m_Default, so a
// freshly constructed field counts as default.
class CLoggedIntProperty : public CProperty {
 public:
  CLoggedIntProperty(const char* name, uint32_t offset, int32_t defaultValue = 0, uint32_t visibility = 1)
      : CProperty(name, "", offset, sizeof(int32_t), visibility), m_Default(defaultValue) {}

  // The copy keeps name, offset and default value; it is a new heap object that the caller has to
  // own.
  CProperty* Clone() override { return new CLoggedIntProperty(*this); }
  bool IsPlainValue() override { return true; }
  void CopyValue(void* destination, void* source, CProperty*) override {
    Field<int32_t>(destination) = Field<int32_t>(source);
  }
  bool ValuesEqual(void* a, void* b, CProperty*) override { return Field<int32_t>(a) == Field<int32_t>(b); }
  // Logs after storing, while ResetToDefault stores the same value without a log entry. The log
  // therefore counts constructions and not resets.
  void ConstructField(void* object) override {
    Field<int32_t>(object) = m_Default;
    FieldLog().push_back("+" + std::string(GetName().GetText()));
  }
  // An int needs no cleanup, so the field keeps its value and the log entry is the sole effect.
  void DestructField(void*) override { FieldLog().push_back("-" + std::string(GetName().GetText())); }
  void ResetToDefault(void* object) override { Field<int32_t>(object) = m_Default; }
  bool IsDefault(void* object) override { return Field<int32_t>(object) == m_Default; }
  void ValueToText(void* object, DString& out) override {
    out = DString(std::to_string(Field<int32_t>(object)).c_str());
  }
  // atoi gives 0 for text that does not start with a number and stops at the first other
  // character: "12abc" becomes 12.
  void ValueFromText(void* object, const DString& text, CObjectFile*) override {
    Field<int32_t>(object) = std::atoi(text.GetText());
  }
  void WriteBinary(void*, CObjectFile*) override {}
  // Reports success without touching the field, since WriteBinary stores nothing. A binary round
  // trip therefore leaves the value that the target already had.
  bool ReadBinary(void*, CObjectFile*) override { return true; }
  // Both message methods are defined in ObjectTest.cpp, which includes the stream's header; a test
  // program using this class has to link their definitions.
  void WriteMessage(void* object, CMessageStream* stream, void*) override;
  void ReadMessage(void* object, CMessageStream* stream) override;

 private:
  int32_t m_Default;
};

// A DString field that the test class constructs itself.
class CTextFieldProperty : public CProperty {
 public:
  CTextFieldProperty(const char* name, uint32_t offset) : CProperty(name, "", offset, sizeof(DString), 1) {}
  CProperty* Clone() override { return new CTextFieldProperty(*this); }
  bool IsPlainValue() override { return true; }
  void CopyValue(void* destination, void* source, CProperty*) override {
    Field<DString>(destination) = Field<DString>(source);
  }
  // Reset works on a live DString, so the object holding it must already be constructed.
  void ResetToDefault(void* object) override { Field<DString>(object).Reset(); }
  void ValueToText(void* object, DString& out) override { out = Field<DString>(object); }
  void ValueFromText(void* object, const DString& text, CObjectFile*) override {
    Field<DString>(object) = text;
  }
  void WriteBinary(void*, CObjectFile*) override {}
  bool ReadBinary(void*, CObjectFile*) override { return true; }
};

}  // namespace objtest
