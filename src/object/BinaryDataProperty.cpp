#include "object/BinaryDataProperty.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "object/ObjectFile.h"
#include "vector/Shape2D.h"

namespace {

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
  errno = 0;
  long long value = std::strtoll(text, nullptr, 10);
  return errno == ERANGE ? -1 : static_cast<int64_t>(value);
}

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
  switch (c) {
    case '"': return '!';
    case '#': return 0xFF;
    case '$': return '{';
    case '%': return '}';
    default: return static_cast<uint8_t>(c - 0x26);
  }
}

}  // namespace

CBinaryDataProperty::CBinaryDataProperty(const char* name, uint32_t pointerOffset, uint32_t pointerSize, uint32_t,
                                         uint32_t lengthOffset, uint32_t, uint32_t, uint32_t visibility)
    : CProperty(name, "", pointerOffset, pointerSize, visibility), m_LengthOffset(lengthOffset) {}

void CBinaryDataProperty::CopyValue(void* destination, void* source, CProperty* descriptor) {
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

void CBinaryDataProperty::ConstructField(void* object) {
  Field<uint8_t*>(object) = nullptr;
  Length(object) = 0;
}

void CBinaryDataProperty::DestructField(void* object) {
  std::free(Field<uint8_t*>(object));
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
    uint32_t i = SkipBlanks(line);
    uint32_t lineLength = line.GetLength();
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
  if (!closedEarly) file->ReadLine(line);
}

CShape2DProperty::CShape2DProperty(const char* name, uint32_t offset, uint32_t size, uint32_t,
                                   uint32_t visibility, const CShape2D* defaultShape, uint32_t)
    : CProperty(name, "", offset, size, visibility), m_pDefaultShape(defaultShape) {}

void CShape2DProperty::CopyValue(void* destination, void* source, CProperty* descriptor) {
  Shape(destination).CopyFrom(descriptor->Field<CShape2D>(source));
}

void CShape2DProperty::ResetToDefault(void* object) {
  CShape2D& shape = Shape(object);
  shape.Clear();
  if (m_pDefaultShape) shape.CopyFrom(*m_pDefaultShape);
}

void CShape2DProperty::WriteTextValue(void* object, CObjectFile* file) {
  const CShape2D& shape = Shape(object);
  file->WriteTextC(shape.m_FillRule == 0 ? "[EVEN_ODD]" : "[ ]");
  uint32_t point = 0;
  for (uint32_t i = 0; i < shape.GetCommandCount(); ++i) {
    static const uint32_t kPointsOf[] = {1, 1, 3, 2};
    static const char* const kFormats[] = {" :M %g, %g", " :L %g, %g", " :Q %g, %g, %g, %g, %g, %g",
                                           " :C %g, %g, %g, %g"};
    uint32_t code = shape.GetCommand(i);
    if (code > 3) continue;
    uint32_t used = kPointsOf[code];
    if (point + used > shape.GetPointCount()) break;
    double v[6] = {};
    for (uint32_t p = 0; p < used; ++p) {
      v[2 * p] = shape.GetPoint(point + p).x;
      v[2 * p + 1] = shape.GetPoint(point + p).y;
    }
    char text[160];
    std::snprintf(text, sizeof text, kFormats[code], v[0], v[1], v[2], v[3], v[4], v[5]);
    file->WriteTextC(text);
    point += used;
  }
  file->WriteLineC("");
}

namespace {

// Scans count numbers, each after optional white space, all but the last followed directly
// by ','. False when one does not scan.
bool ScanNumbers(const char* text, float* out, int count) {
  const char* p = text;
  for (int i = 0; i < count; ++i) {
    char* end = nullptr;
    out[i] = std::strtof(p, &end);
    if (end == p) return false;
    p = end;
    if (i + 1 < count) {
      if (*p != ',') return false;
      ++p;
    }
  }
  return true;
}

}  // namespace

void CShape2DProperty::ValueFromText(void* object, const DString& value, CObjectFile*) {
  CShape2D& shape = Shape(object);
  shape.Clear();
  shape.m_FillRule = 1;
  const char* text = value.GetText();
  if (text[0] == '[') {
    const char* p = text + 1;
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
    size_t length = 0;
    while (p[length] && p[length] != ' ' && p[length] != '\t' && p[length] != '\r' && p[length] != '\n' &&
           length < 511)
      ++length;
    std::string token(p, length);
    if (token.find("EVEN_ODD") != std::string::npos) shape.m_FillRule = 0;
  }
  const char* colon = std::strchr(text, ':');
  while (colon) {
    char letter = colon[1];
    if (!letter) break;
    const char* numbers = colon + 2;
    float v[6];
    switch (letter) {
      case 'M':
        if (ScanNumbers(numbers, v, 2)) shape.MoveTo(v[0], v[1]);
        break;
      case 'L':
        if (ScanNumbers(numbers, v, 2)) shape.LineTo(v[0], v[1]);
        break;
      case 'C':
        if (ScanNumbers(numbers, v, 4)) shape.Curve3To(v[0], v[1], v[2], v[3]);
        break;
      case 'Q':
        if (ScanNumbers(numbers, v, 6)) shape.Curve4To(v[0], v[1], v[2], v[3], v[4], v[5]);
        break;
      case 'X':
        shape.ClosePolygon();
        break;
      default:
        break;
    }
    colon = std::strchr(colon + 2, ':');
  }
}

void* CShape2DProperty::AllocArray(uint32_t count) {
  // The count is kept ahead of the shapes so that FreeArray can destroy them.
  constexpr size_t kHeader = alignof(std::max_align_t);
  if (count > (UINT32_MAX - kHeader) / sizeof(CShape2D)) return nullptr;
  char* block = static_cast<char*>(std::malloc(kHeader + static_cast<size_t>(count) * sizeof(CShape2D)));
  if (!block) return nullptr;
  *reinterpret_cast<uint32_t*>(block) = count;
  CShape2D* shapes = reinterpret_cast<CShape2D*>(block + kHeader);
  for (uint32_t i = 0; i < count; ++i) new (&shapes[i]) CShape2D(1, 10);
  return shapes;
}

void CShape2DProperty::FreeArray(void* storage) {
  if (!storage) return;
  constexpr size_t kHeader = alignof(std::max_align_t);
  char* block = static_cast<char*>(storage) - kHeader;
  uint32_t count = *reinterpret_cast<uint32_t*>(block);
  CShape2D* shapes = static_cast<CShape2D*>(storage);
  for (uint32_t i = 0; i < count; ++i) shapes[i].~CShape2D();
  std::free(block);
}
