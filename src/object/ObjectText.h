// The object text form: one registered object per file, its class named on the first line,
// its reflected properties as name=value lines inside braces, nested objects as nested
// blocks. Lines end with CR LF and are indented with one tab per depth:
//
//   CLevel                     class line and "{" at the outer depth
//   {
//   	Name=Garden              one tab per body line
//   	Stats=CLevelStats        an embedded object completes its name line with its class,
//   	{                        its braces stand at the owner's body depth,
//   		Moves=12              its own lines one tab deeper
//   	}
//   }
//
// The writer walks the class's descriptors in class order, inherited first, and leaves each
// value's text to its kind. While the application runs normally only values that differ from
// their defaults are written; while it closes (and in the data-building mode) defaults are
// written too, unless the file keeps references or defaults are to be omitted.
//
// The reader matches each line to a descriptor by name (the class's field cursor makes lines
// in class order match at the first try), then by old name, then by a kind that claims the
// name; "Base::Name" lines name a property after the "::"; unknown names go to the class's
// custom reader, which skips them with any block that follows. Blank lines and lines that
// begin with ten hyphens are ignored. A flat read (a body written without header, as a list
// element) stops, leaving the line for the caller, at a "}" or at the first descriptor that
// comes round again.
#pragma once

#include <cstdint>
#include <string>

#include "core/CharRoutines.h"
#include "core/DString.h"
#include "core/VirtualArray.h"  // LastFileOpened

class ClassInfo;
class CObject;
class CObjectFile;
class CProperty;

// Blank, tab, CR and LF: what the text reader passes over before a line's text.
inline bool IsLineBlank(char c) {
  const auto u = static_cast<uint8_t>(c);
  constexpr uint64_t kBlanks = (1ull << ' ') | (1ull << '\t') | (1ull << '\r') | (1ull << '\n');
  return u <= ' ' && ((kBlanks >> u) & 1u) != 0;
}

// NameEqualsNoCase for a name that is not its registered bytes: folded comparison.
bool NameEqualsFolded(const DString& known, const char* text, uint32_t length);

// known.EqualsNoCase (the first length bytes of text as a string): a name matched where its
// line holds it, without a copy. Names are nearly always written as they were registered.
inline bool NameEqualsNoCase(const DString& known, const char* text, uint32_t length) {
  if (known.HoldsBytes(text, length)) return true;
  // Bytes that fold alike differ in the case bit at most, so another first byte settles it.
  if (length > 0 && !known.IsWide() && ((known.GetText()[0] ^ text[0]) & ~0x20) != 0) return false;
  return NameEqualsFolded(known, text, length);
}

// ClassInfo::FindProperty's search by the properties' own names (not their old names) for the
// first length bytes of name, moving the same field cursor; null when no own name matches.
CProperty* FindPropertyByOwnName(const ClassInfo* info, const char* name, uint32_t length);

// Whether the text writer writes the descriptor's line for this object (or storage block):
// its switches for this file, a name, ShouldWrite, and a value other than the default (or the
// application closing, in a file that keeps no references and does not omit defaults).
bool ShouldWritePropertyText(CProperty* descriptor, void* object, CObjectFile* file);

// Reads the object's lines into its current values (nothing is reset first).
bool Object_ReadAsciiNoReset(CObject* object, CObjectFile* file, bool flat);

// What the reader could not take, for the reports of a damaged file. A read that fails
// records why (the first failure since the last clear, with the line it was met at); lines
// passed over (unknown names, lines without "=") are counted for the whole run, so a caller
// can tell that a load left something out.
struct STextReadFailure {
  std::string m_What;   // empty while nothing failed
  uint32_t m_Line = 0;  // the file's line count when it failed
};
void ClearTextReadFailure();
const STextReadFailure& GetTextReadFailure();
void NoteTextReadFailure(CObjectFile* file, const std::string& what);
uint32_t GetSkippedTextLineCount();
void NoteSkippedTextLine();
