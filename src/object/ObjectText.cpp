/*
 * Writes an object's properties as name=value lines and reads such lines back into an object.
 * `WriteText` walks the class's descriptors, and `ShouldWritePropertyText` picks the ones that get
 * a line. `Object_ReadAsciiNoReset` runs one loop over the lines: it cuts each at its first "=",
 * finds a descriptor for the name and lets that read the value, which may take further lines from
 * the same file. Failure reasons and the count of skipped lines are kept in globals that nested
 * reads share, so a caller clears the failure before a load and asks for it afterwards.
 */
#include "object/ObjectText.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/Application.h"
#include "core/CharRoutines.h"
#include "core/FatalError.h"
#include "core/Profiling.h"
#include "object/ClassInfo.h"
#include "object/ClassList.h"
#include "object/Object.h"
#include "object/ObjectFile.h"
#include "object/Property.h"

namespace {

CProfileZone s_ReadZone("Object_ReadAsciiNoReset");
STextReadFailure g_ReadFailure;
uint32_t g_SkippedLines = 0;

// The line without its leading blanks, tabs and line ends; UTF-16 lines stay UTF-16.
DString WithoutLeadingBlanks(const DString& line) {
  uint32_t start = 0;
  for (;;) {
    uint16_t c = line.GetAt(start);
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') break;
    ++start;
  }
  return start ? line.MidFrom(start) : line;
}

// Ends the program. Whatever takes a name line must also take the block that belongs to it, so a
// "{" met where a property line is due means that a block was left unread.
[[noreturn]] void ReportUnexpectedBrace(ClassInfo* info) {
  DString message("Found unexpected '{' while parsing class \"");
  message += info->GetName();
  message += "\" in file \"";
  message += LastFileOpened;
  message +=
      "\".  ReadCustomProperties was likely overridden without calling through to the base class for "
      "unhandled properties.";
  ExitWithFatalDataError("Fatal Error", message.GetText());
}

// A function's static is built at first use, so the name does not depend on the order in which
// files' globals are set up.
const DString& ObjectIdName() {
  static const DString s_Name("Object ID");
  return s_Name;
}

std::string Quoted(const char* text) { return std::string("\"") + text + "\""; }

// The object whose text ended or broke off, named for the report.
std::string InsideObject(ClassInfo* info) { return " inside " + Quoted(info->GetName()); }

// Returns false, as `ClosedWithMore` does, so that the reader can note the reason and fail in one
// statement.
bool EndedInsideBody(CObjectFile* file, ClassInfo* info) {
  NoteTextReadFailure(file, std::string("the text ends") + InsideObject(info) + ", before its closing \"}\"");
  return false;
}

bool ClosedWithMore(CObjectFile* file, ClassInfo* info) {
  NoteTextReadFailure(file,
                      std::string("the closing \"}\"") + InsideObject(info) + " is followed by more text");
  return false;
}

}  // namespace

// Both names must end together: "Name" against the first 4 bytes of "NAME=1" folds equal four
// times and then finds the NUL at `name[4]`, while "Names" fails there.
bool NameEqualsFolded(const DString& known, const char* text, uint32_t length) {
  if (known.IsWide()) {
    DString other;
    other.SetTextMeasured(text, length);
    return known.EqualsNoCase(other);
  }
  const char* name = known.GetText();
  for (uint32_t i = 0; i < length; ++i) {
    // A NUL ends the measured text as it ends the string made of it.
    if (text[i] == 0) return name[i] == 0;
    // The test for a NUL in the known name stops the loop at its end when the text is longer, so
    // nothing past the terminator is read.
    if (name[i] != text[i] && (name[i] == 0 || FoldDown(static_cast<uint8_t>(name[i])) !=
                                                   FoldDown(static_cast<uint8_t>(text[i])))) {
      return false;
    }
  }
  return name[length] == 0;
}

void ClearTextReadFailure() { g_ReadFailure = STextReadFailure(); }
const STextReadFailure& GetTextReadFailure() { return g_ReadFailure; }

void NoteTextReadFailure(CObjectFile* file, const std::string& what) {
  // The first reason stays because the innermost read fails first; outer reads that fail in
  // consequence would otherwise replace it with a less exact one. An empty text is the mark for no
  // failure.
  if (!g_ReadFailure.m_What.empty()) return;
  g_ReadFailure.m_What = what;
  g_ReadFailure.m_Line = file ? file->GetLineCount() : 0;
}

uint32_t GetSkippedTextLineCount() { return g_SkippedLines; }
void NoteSkippedTextLine() { ++g_SkippedLines; }

bool ShouldWritePropertyText(CProperty* descriptor, void* object, CObjectFile* file) {
  bool keepsReferences = file->KeepsReferences();
  if (!descriptor || !descriptor->WritesText() || !descriptor->IsSavedIn(keepsReferences)) return false;
  if (descriptor->GetNameField().IsEmpty() || !descriptor->ShouldWrite(object)) return false;
  if (!descriptor->IsDefault(object)) return true;
  // Reached just for values equal to their default. The file's omit flag may have been turned on
  // by `WriteText` for a class that omits its defaults.
  return IsApplicationClosing() && !keepsReferences && !file->GetOmitDefaults();
}

void CObject::WriteText(CObjectFile* file, bool withHeader) {
  BeforeWrite();
  // The flag lives in the file, so objects written inside this one see it too. It is turned on
  // here but not off, and the saved value goes back at the end, so that the owner's remaining
  // properties follow the owner's own setting.
  bool omitDefaults = file->GetOmitDefaults();
  if (OmitsDefaultValues()) file->SetOmitDefaults(true);
  ClassInfo* info = GetClassInfo();
  if (withHeader) {
    file->WriteLineC(info->GetName());
    file->WriteLineC("{");
    file->Indent();
  }
  bool keepsReferences = file->KeepsReferences();
  if (keepsReferences) {
    CObjectReferenceTable& table = file->GetReferenceTable();
    table.WritePlaceholderText();
    table.NoteWrittenObject(this);
    // The text needs 21 bytes with its NUL: 12 for "Object ID=0x" and 8 digits.
    char line[40];
    std::snprintf(line, sizeof line, "Object ID=0x%08X", table.IdentityOf(this));
    // Must precede the properties, since the reader takes an identity just at the start of the
    // body or right after the reference list's location line.
    file->WriteLineC(line);
  }
  for (uint32_t i = 0; i < info->GetPropertyCount(); ++i) {
    CProperty* descriptor = info->GetProperty(i);
    if (!ShouldWritePropertyText(descriptor, this, file)) continue;
    descriptor->WriteName(this, file);
    descriptor->WriteTextValue(this, file);
  }
  WriteCustomProperties(file);
  if (withHeader) {
    file->Unindent();
    file->WriteLineC("}");
  }
  file->SetOmitDefaults(omitDefaults);
}

// With `flat` false, reads an optional class line, "{", the body and "}". With `flat` true, starts
// inside a body and, on success, leaves the file at the start of the line that ended the read. A
// false result leaves the object with the values read so far.
bool Object_ReadAsciiNoReset(CObject* object, CObjectFile* file, bool flat) {
  CProfileZoneScope zone(s_ReadZone);
  if (HasObjectReadHook()) CallObjectReadHook();
  CNestedReadScope nesting;
  if (nesting.IsTooDeep()) return false;
  CReadingObjectScope reading(file->GetReferenceTable(), object);
  ClassInfo* info = object->GetClassInfo();
  DString line;
  if (!flat) {
    // The usual "{" is checked where an 8-bit file holds it; anything else takes the long way.
    bool opened = false;
    if (!file->IsUnicode()) {
      const char* text = nullptr;
      const char* end = nullptr;
      do {
        uint32_t length = 0;
        if (!file->ReadLineInPlace(text, length)) {
          NoteTextReadFailure(file, "the text ends before the \"{\" of " + Quoted(info->GetName()));
          return false;
        }
        end = text + length;
        while (text < end && IsLineBlank(*text)) ++text;
      } while (text == end);
      opened = end - text == 1 && *text == '{';
      if (!opened) line.SetTextMeasured(text, static_cast<uint32_t>(end - text));
    } else if (!file->ReadNonBlankLine(line)) {
      NoteTextReadFailure(file, "the text ends before the \"{\" of " + Quoted(info->GetName()));
      return false;
    }
    DString text = opened ? DString() : WithoutLeadingBlanks(line);
    if (!opened && text.CompareToText("{") != 0) {
      ClassInfo* named = GetClassList()->Find(text);
      if (!named) {
        NoteTextReadFailure(file, "the line " + Quoted(text.GetText()) + " stands where the \"{\" of " +
                                      Quoted(info->GetName()) + " should");
        return false;
      }
      // The class line may name the object's own class or a base, so a block written for a base
      // reads into a derived object; a line that names a derived class is refused for a base
      // object.
      if (!info->IsDerivedFrom(named)) {
        NoteTextReadFailure(file, "the class line " + Quoted(text.GetText()) + " does not name " +
                                      Quoted(info->GetName()) + " or one of its bases");
        return false;
      }
      if (!file->ReadNonBlankLine(line) || WithoutLeadingBlanks(line).CompareToText("{") != 0) {
        NoteTextReadFailure(file, std::string("\"{\" is missing after the class line") + InsideObject(info));
        return false;
      }
    }
  }

  CObjectReferenceTable& table = file->GetReferenceTable();
  bool identityMayFollow = true;
  CProperty* firstFound = nullptr;
  // Kept across lines and reads: an 8-bit line is cut into them in place, without a block per
  // line or per object.
  CReadScratch scratch;
  DString& name = scratch.First();
  DString& value = scratch.Second();
  for (;;) {
    // `ReadText` hands no result back to this loop, so the nesting limit is asked again before
    // each line and not just on entry.
    if (nesting.IsTooDeep()) return false;
    // Taken and cleared on each round, so the permission lasts for one line that is not blank. An
    // "Object ID" line further down is looked up as an ordinary property name.
    bool identityAllowed = identityMayFollow;
    identityMayFollow = false;
    // Where the line (with any blank lines before it) starts; the line reader tells it.
    int32_t lineStart = -1;
    CProperty* descriptor = nullptr;
    const DString* lineName = &name;
    // 8-bit lines are cut up where the file holds them.
    const char* text = nullptr;
    uint32_t length = 0;
    if (!file->IsUnicode()) {
      // Blank lines are passed over here, in the one scan that finds where the text starts.
      const char* end;
      bool first = true;
      do {
        int32_t start;
        if (!file->ReadLineInPlace(text, length, start)) return EndedInsideBody(file, info);
        // Later blank lines do not move the start, so seeking back to it returns the blank lines
        // as well.
        if (first) lineStart = start;
        first = false;
        end = text + length;
        while (text < end && IsLineBlank(*text)) ++text;
      } while (text == end);
      length = static_cast<uint32_t>(end - text);
    } else {
      lineStart = file->Tell();
      if (!file->ReadNonBlankLine(line)) return EndedInsideBody(file, info);
      // A UTF-16 file can still yield an 8-bit line; it then joins the 8-bit path, with `text`
      // pointing into `line`.
      if (!line.IsWide()) {
        text = line.GetText();
        length = line.GetLength();
        const char* end = text + length;
        while (text < end && IsLineBlank(*text)) ++text;
        length = static_cast<uint32_t>(end - text);
      }
    }
    // Unchanged after the kind's read: the file only moved forward, past the line.
    const uint32_t seeks = file->GetSeekCount();
    // From here on a null `text` marks a wide line. The bytes may lie in the file's own buffer, so
    // the value is copied out before anything else reads from the file.
    if (text) {
      const char* end = text + length;
      const uint32_t rest = length;
      if (rest >= 10 && std::memcmp(text, "----------", 10) == 0) continue;
      if (text[0] == '}') {
        if (!flat) return rest == 1 || ClosedWithMore(file, info);
        // The "}" closes the caller's block, not this element, so it is handed back to be read
        // again.
        file->Seek(static_cast<uint32_t>(lineStart));
        return true;
      }
      if (text[0] == '{') ReportUnexpectedBrace(info);
      // The first "=" splits the line, so a value may hold more of them. For "Moves=12" `rest` is
      // 8, the name takes 5 bytes and the value 8 - 5 - 1 = 2.
      const char* equals = static_cast<const char*>(std::memchr(text, '=', rest));
      if (!equals) {
        NoteSkippedTextLine();
        continue;
      }
      const uint32_t nameLength = static_cast<uint32_t>(equals - text);
      value.SetTextMeasured(equals + 1, static_cast<uint32_t>(end - equals - 1));
      if (identityAllowed && NameEqualsNoCase(ObjectIdName(), text, nameLength)) {
        // Base 0 lets `strtoul` follow the prefix: the written form "0x0000001F" gives 31, and
        // plain decimal digits work too.
        table.RegisterLoadedObject(static_cast<uint32_t>(std::strtoul(value.GetText(), nullptr, 0)), object);
        continue;
      }
      // Matched where the line holds it; the name is copied only for the other ways a line
      // is read. A property found by its own name gets that name, equal to the line's.
      descriptor = FindPropertyByOwnName(info, text, nameLength);
      if (descriptor) {
        // `name` is not set on this path and may hold an earlier line's text. The code below that
        // uses it runs just when no descriptor was found here.
        lineName = &descriptor->GetName();
      } else {
        name.SetTextMeasured(text, nameLength);
      }
    } else {
      // The same tests as for 8-bit lines, in the same order, made on a wide copy; the two
      // branches have to change together.
      DString wide = WithoutLeadingBlanks(line);
      if (wide.CompareNToText("----------", 10) == 0) continue;
      if (wide.GetAt(0) == '}') {
        if (!flat) return wide.CompareToText("}") == 0 || ClosedWithMore(file, info);
        file->Seek(static_cast<uint32_t>(lineStart));
        return true;
      }
      if (wide.GetAt(0) == '{') ReportUnexpectedBrace(info);
      int32_t equals = wide.FindChar('=');
      if (equals < 0) {
        NoteSkippedTextLine();
        continue;
      }
      name = wide.Left(static_cast<uint32_t>(equals));
      value = wide.MidFrom(static_cast<uint32_t>(equals) + 1);
    }

    if (!descriptor) {
      // An 8-bit line had its identity test above, before the property search, so just wide lines
      // need it here.
      if (!text && identityAllowed && name.CompareNoCaseToText("Object ID") == 0) {
        table.RegisterLoadedObject(static_cast<uint32_t>(std::strtoul(value.GetText(), nullptr, 0)), object);
        continue;
      }
      // For an 8-bit line the own names have already failed, so this search can still find an old
      // name; a wide line gets its first search here.
      descriptor = info->FindProperty(name);
      if (!descriptor) descriptor = info->FindPropertyByMatch(name);
    }
    if (descriptor) {
      if (flat) {
        // Finds the end of a list element that has no braces. With the lines A=1, B=2, A=3 the
        // second A ends the read, and the file goes back so that the caller starts the next
        // element at A=3. Just the first descriptor found is compared, so a repeated B does not
        // end it.
        if (!firstFound) {
          firstFound = descriptor;
        } else if (descriptor == firstFound) {
          file->Seek(static_cast<uint32_t>(lineStart));
          return true;
        }
      }
      descriptor->ReadText(object, *lineName, value, file, lineStart);
      // A kind that handed the line back unread would be given it again for ever.
      if (file->GetSeekCount() != seeks && file->Tell() <= lineStart) return false;
      continue;
    }
    DString remaining = name;
    int32_t separator = name.FindText("::");
    // For "CBase::Moves" the separator is at 5, so the name from 7 on, "Moves", is looked up. A
    // hit gets its value from this line alone, through `ValueFromText`.
    if (separator >= 0) {
      remaining = name.MidFrom(static_cast<uint32_t>(separator) + 2);
      if (CProperty* based = info->FindProperty(remaining)) {
        based->ValueFromText(object, value, file);
        // The same guard as after `ReadText`: with the line starting at 200, a seek that leaves
        // the file at 200 would bring this line round again without end, so the read fails.
        if (file->GetSeekCount() != seeks && file->Tell() <= lineStart) return false;
        continue;
      }
    }
    if (remaining.CompareNoCaseToText("Referenced Object List Location") == 0) {
      table.ReadListText(value.GetText());
      // The identity line may come after this one, so the permission is renewed for the next line.
      identityMayFollow = true;
      continue;
    }
    // An unknown name ends a flat read with success and goes back to the caller; the custom reader
    // is not asked.
    if (flat) {
      file->Seek(static_cast<uint32_t>(lineStart));
      return true;
    }
    // Gets the full name, with any "Base::" prefix, and must take any block that follows the line.
    object->ReadCustomProperties(name, value, file);
    if (file->GetSeekCount() != seeks && file->Tell() <= lineStart) return false;
  }
}
