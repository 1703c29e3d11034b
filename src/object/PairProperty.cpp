/*
 * Gives the two pair kinds their text form and the shared template its byte input and output.
 * Parsed text goes through Store, so a setter given to the descriptor receives the new pair in
 * place of the plain write.
 */
#include "object/PairProperty.h"

#include <cstdio>

#include "object/IntProperty.h"
#include "object/PropertyWindow.h"

void AddPairPropertyRow(int32_t kind, CProperty* descriptor, CPropertyWindow* window, void* object,
                        CProperty* rowDescriptor, const DString& rowLabel) {
  AddPropertyEditorRow(kind, descriptor, window, object, rowDescriptor, rowLabel);
}

void WritePairBytes(CObjectFile* file, const void* x, const void* y) {
  WritePropertyBytes(file, x, 4);
  WritePropertyBytes(file, y, 4);
}

bool ReadPairBytes(CObjectFile* file, void* x, void* y) {
  // A failed read of x skips y.
  return ReadPropertyBytes(file, x, 4) && ReadPropertyBytes(file, y, 4);
}

void CIntPairProperty::ValueToText(void* object, DString& out) {
  out.Format("%d,%d", Pair(object).x, Pair(object).y);
}

void CIntPairProperty::ValueFromText(void* object, const DString& text, CObjectFile*) {
  // Text without two numbers (the empty text of a cleared row among it) keeps the value.
  CIntPair pair{0, 0};
  // A space in the format matches any run of white space or none, so "3,4" and "3 , 4" both give
  // (3, 4), while "3" converts one number and stores nothing.
  if (std::sscanf(text.GetText(), "%d , %d", &pair.x, &pair.y) == 2) Store(object, pair);
}

void CFloatPairProperty::ValueToText(void* object, DString& out) {
  // Six decimals are written, so 0.0000001 becomes 0.000000 and reads back as zero.
  out.Format("%f,%f", double(Pair(object).x), double(Pair(object).y));
}

void CFloatPairProperty::ValueFromText(void* object, const DString& text, CObjectFile*) {
  CFloatPair pair{0.0f, 0.0f};
  if (std::sscanf(text.GetText(), "%f , %f", &pair.x, &pair.y) == 2) Store(object, pair);
}
