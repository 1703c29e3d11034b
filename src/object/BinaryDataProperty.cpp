/*
 * Keeps a heap block of bytes behind a pointer field and a separate length field, and turns it
 * into escaped text lines and back. Writing passes each byte through WriteEscapedByte, and reading
 * reverses the pairs with UnescapePartner, so the two mappings must change together. DestructField
 * frees the block but leaves the length, so code that replaces or empties a block sets the length
 * itself.
 */
#include "object/BinaryDataProperty.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "object/ObjectFile.h"

namespace {

// Counts source bytes, not characters, so a line of escaped pairs can reach 162 characters plus
// indent. 200 bytes make lines of 81, 81 and 38 bytes.
constexpr uint32_t kBytesPerLine = 81;

// Index of the first character that is neither a blank nor a tab.
uint32_t SkipBlanks(const DString& line, uint32_t start = 0) {
  uint32_t length = line.GetLength();
  while (start < length && (line[start] == ' ' || line[start] == '\t')) ++start;
  return start;
}

bool IsClosingLine(const DString& line) { return line.GetAt(SkipBlanks(line)) == '}'; }

// The count at the start of the text: blanks and a sign allowed, 0 without digits.
int64_t ParseCount(const char* text) {
  // strtoll reports overflow through errno but never clears it, hence the reset. Overflow becomes
  // -1, which ValueFromText rejects with its count <= 0 test.
  errno = 0;
  long long value = std::strtoll(text, nullptr, 10);
  return errno == ERANGE ? -1 : static_cast<int64_t>(value);
}

// A partner of 0 means the byte needs no escape. Bytes 0x00 to 0x20 map to 0x26 to 0x46, clear of
// the four special partners at 0x22 to 0x25; a tab (0x09) is written as "!/".
void WriteEscapedByte(CObjectFile* file, uint8_t byte) {
  uint8_t partner = 0;
  if (byte == '!')
    partner = '"';
  else if (byte == '{')
    partner = '$';
  else if (byte == '}')
    partner = '%';
  else if (byte == 0xFF)
    partner = '#';
  else if (byte <= 0x20)
    partner = static_cast<uint8_t>(byte + 0x26);
  if (partner) {
    file->WriteByte('!');
    file->WriteByte(partner);
  } else {
    file->WriteByte(byte);
  }
}

uint8_t UnescapePartner(uint16_t c) {
  // clang-format off
  switch (c) {
    case '"': return '!';
    case '#': return 0xFF;
    case '$': return '{';
    case '%': return '}';
    default: return static_cast<uint8_t>(c - 0x26);
  }
  // clang-format on
}

}  // namespace

CBinaryDataProperty::CBinaryDataProperty(const char* name, uint32_t pointerOffset, uint32_t pointerSize,
                                         uint32_t, uint32_t lengthOffset, uint32_t, uint32_t,
                                         uint32_t visibility)
    : CProperty(name, "", pointerOffset, pointerSize, visibility), m_LengthOffset(lengthOffset) {}

void CBinaryDataProperty::CopyValue(void* destination, void* source, CProperty* descriptor) {
  // Freeing and zeroing first means that an empty source or a failed malloc leaves a null pointer
  // with length 0.
  DestructField(destination);
  const uint8_t* bytes = descriptor->Field<uint8_t*>(source);
  uint32_t length = *reinterpret_cast<uint32_t*>(static_cast<char*>(source) + m_LengthOffset);
  Length(destination) = 0;
  if (length == 0 || !bytes) return;
  uint8_t* copy = static_cast<uint8_t*>(std::malloc(length));
  if (!copy) return;
  std::memcpy(copy, bytes, length);
  Field<uint8_t*>(destination) = copy;
  Length(destination) = length;
}

// Overwrites the pointer without freeing it, so a field that already owns a block would leak it.
void CBinaryDataProperty::ConstructField(void* object) {
  Field<uint8_t*>(object) = nullptr;
  Length(object) = 0;
}

void CBinaryDataProperty::DestructField(void* object) {
  std::free(Field<uint8_t*>(object));
  // With the pointer null, a second call is harmless, since free ignores null.
  Field<uint8_t*>(object) = nullptr;
}

void CBinaryDataProperty::ResetToDefault(void* object) {
  DestructField(object);
  Length(object) = 0;
}

void CBinaryDataProperty::WriteTextValue(void* object, CObjectFile* file) {
  const uint8_t* bytes = GetData(object);
  uint32_t length = bytes ? GetLength(object) : 0;
  char countLine[48];
  std::snprintf(countLine, sizeof countLine, "%u bytes of binary in ASCII esc", length);
  file->WriteLineC(countLine);
  if (length == 0) return;
  file->WriteLineC("{");
  file->Indent();
  uint32_t onLine = 0;
  for (uint32_t i = 0; i < length; ++i) {
    // Tested before a byte is written, so a length that is a multiple of 81 adds no empty line.
    if (onLine >= kBytesPerLine) {
      file->WriteLineC("");
      onLine = 0;
    }
    WriteEscapedByte(file, bytes[i]);
    ++onLine;
  }
  file->WriteLineC("");
  file->Unindent();
  file->WriteLineC("}");
}

void CBinaryDataProperty::ValueFromText(void* object, const DString& text, CObjectFile* file) {
  DestructField(object);
  Length(object) = 0;
  int64_t count = ParseCount(text.GetText());
  if (count <= 0) return;
  // Every byte takes at least one character of the file, so a count beyond what is left of
  // it is no count of this block: the block is refused and its lines are passed over.
  int64_t left = file ? static_cast<int64_t>(file->GetSize()) - file->Tell() : 0;
  DString line;
  // Without a file, left is 0, so every positive count ends here and the code below can rely on
  // file being non-null.
  if (count > left || count > UINT32_MAX) {
    if (file && file->ReadLine(line) && line.GetAt(SkipBlanks(line)) == '{') {
      while (file->ReadLine(line) && !IsClosingLine(line)) {
      }
    }
    return;
  }
  uint32_t length = static_cast<uint32_t>(count);
  // Zeroed, so a block that ends early holds no undefined bytes.
  uint8_t* bytes = static_cast<uint8_t*>(std::calloc(length, 1));
  if (!bytes) return;
  Field<uint8_t*>(object) = bytes;
  Length(object) = length;
  file->ReadLine(line);
  uint32_t filled = 0;
  bool closedEarly = false;
  while (filled < length) {
    if (!file->ReadLine(line)) break;
    // Leading blanks can only be indentation, because blank and tab bytes are written escaped.
    uint32_t i = SkipBlanks(line);
    uint32_t lineLength = line.GetLength();
    // A '}' byte in the data is written as "!%", so a bare one at the start of a line closes the
    // block.
    if (i < lineLength && line[i] == '}') {
      closedEarly = true;
      break;
    }
    while (i < lineLength && filled < length) {
      uint16_t c = line[i++];
      if (c == '!') {
        if (i >= lineLength) break;
        bytes[filled++] = UnescapePartner(line[i++]);
      } else {
        bytes[filled++] = static_cast<uint8_t>(c);
      }
    }
  }
  // Once the block is full, its closing line is still unread; consuming it leaves the file after
  // the block.
  if (!closedEarly) file->ReadLine(line);
}
