/*
 * Converts a path field to and from one line of text and supplies arrays of such paths. Writing
 * walks the commands with a running point index; reading clears the path, then rebuilds it by
 * jumping from colon to colon. AllocArray and FreeArray share a header ahead of the elements that
 * holds their count, so storage from the first must go back through the second.
 */
#include "vector/Shape2DProperty.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "object/ObjectFile.h"
#include "vector/Shape2D.h"

CShape2DProperty::CShape2DProperty(const char* name, uint32_t offset, uint32_t size, uint32_t,
                                   uint32_t visibility, const CShape2D* defaultShape, uint32_t)
    : CProperty(name, "", offset, size, visibility), m_pDefaultShape(defaultShape) {}

// The destination is located through this descriptor and the source through the one passed in. The
// destination keeps its fill rule.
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
    // An unknown command consumes no points, so skipping it leaves the point index right for the
    // next one.
    if (code > 3) continue;
    uint32_t used = kPointsOf[code];
    if (point + used > shape.GetPointCount()) break;
    double v[6] = {};
    for (uint32_t p = 0; p < used; ++p) {
      v[2 * p] = shape.GetPoint(point + p).x;
      v[2 * p + 1] = shape.GetPoint(point + p).y;
    }
    char text[160];
    // All six values are passed whatever the format, since printf ignores surplus arguments. %g
    // keeps six significant digits: 1234567 is written as 1.23457e+06.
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
      // The comma must touch the number before it: "1, 2" scans because strtof skips the space, "1
      // ,2" fails.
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
    // "[EVEN_ODD]" yields the token "EVEN_ODD]", hence the substring search; "[ ]" yields "]" and
    // the rule stays 1.
    if (token.find("EVEN_ODD") != std::string::npos) shape.m_FillRule = 0;
  }
  const char* colon = std::strchr(text, ':');
  while (colon) {
    char letter = colon[1];
    // After a colon that ends the text, the search from colon + 2 would start beyond the
    // terminator.
    if (!letter) break;
    const char* numbers = colon + 2;
    float v[6];
    switch (letter) {
      case 'M':
        // A command whose numbers do not scan is dropped, and reading goes on at the next colon.
        if (ScanNumbers(numbers, v, 2)) shape.MoveTo(v[0], v[1]);
        break;
      case 'L':
        if (ScanNumbers(numbers, v, 2)) shape.LineTo(v[0], v[1]);
        break;
      // C is the quadratic with four numbers and Q the cubic with six, as WriteTextValue emits
      // them.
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
  // The header is as long as the strictest alignment, so the shapes behind it stay aligned;
  // placement new is needed because malloc returns raw memory.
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
  // The shapes were built by placement new, so free alone would not run their destructors.
  for (uint32_t i = 0; i < count; ++i) shapes[i].~CShape2D();
  std::free(block);
}
