/*
 * Reads, writes, copies and resets a polygon field inside an object, reaching it each time through
 * a property descriptor. Text and binary each have a writer and a reader that share one layout, so
 * a change on one side needs the same change on the other. The binary reader fills the polygon's
 * own point storage directly, checks it, and only then builds bounds and edges. Arrays come from
 * AllocArray with a hidden count in front, which FreeArray relies on.
 */
#include "vector/Polygon2DProperty.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "object/ObjectFile.h"
#include "vector/Polygon2D.h"

namespace {

// The closing zero counts as part of the tag, so the tag fills bytes 0 to 6, the version byte 7
// and the count bytes 8 to 11.
constexpr char kTag[7] = {'P', 'O', 'L', 'Y', '2', 'D', 0};
constexpr uint8_t kVersion = 7;
constexpr uint32_t kHeaderSize = 12;
static_assert(sizeof(FPoint) == 8, "points are stored as two 32-bit floats");

}  // namespace

CPolygon2DProperty::CPolygon2DProperty(const char* name, uint32_t offset, uint32_t size, uint32_t visibility,
                                       const Polygon2D* defaultPolygon)
    : CProperty(name, "", offset, size, visibility), m_pDefaultPolygon(defaultPolygon) {}

void CPolygon2DProperty::CopyValue(void* destination, void* source, CProperty* descriptor) {
  // The source goes through the descriptor passed in and the destination through this one, so the
  // two fields need not share an offset.
  Polygon(destination).CopyFrom(descriptor->Field<Polygon2D>(source));
}

void CPolygon2DProperty::ResetToDefault(void* object) {
  Polygon2D& polygon = Polygon(object);
  polygon.Clear();
  if (m_pDefaultPolygon) polygon.CopyFrom(*m_pDefaultPolygon);
}

void CPolygon2DProperty::WriteTextValue(void* object, CObjectFile* file) {
  const Polygon2D& polygon = Polygon(object);
  uint32_t count = polygon.GetCount();
  for (uint32_t i = 0; i < count; ++i) {
    char piece[96];
    // The separator is left off after the last pair, since i + 1 equals count there.
    std::snprintf(piece, sizeof piece, "%g, %g%s", static_cast<double>(polygon.GetPoint(i).x),
                  static_cast<double>(polygon.GetPoint(i).y), i + 1 < count ? ", " : "");
    file->WriteTextC(piece);
  }
  file->WriteLineC("");
}

void CPolygon2DProperty::ValueFromText(void* object, const DString& value, CObjectFile*) {
  Polygon2D& polygon = Polygon(object);
  if (m_pDefaultPolygon) polygon.Clear();
  const char* text = value.GetText();
  const char* p = text;
  while (*p) {
    float x = 0.0f, y = 0.0f;
    if (std::sscanf(p, "%f, %f", &x, &y) != 2) break;
    polygon.InsertPoint(x, y, -1);
    // The first comma lies inside the pair and the second ends it. For "1, 2, 3, 4" p moves on to
    // " 3, 4", whose leading blank %f skips.
    const char* comma = std::strchr(p, ',');
    if (!comma) break;
    comma = std::strchr(comma + 1, ',');
    if (!comma) break;
    p = comma + 1;
  }
  if (polygon.GetCount() == 1 && std::strchr(text, 'e')) polygon.Clear();
}

void CPolygon2DProperty::WriteBinary(void* object, CObjectFile* file) {
  const Polygon2D& polygon = Polygon(object);
  uint8_t header[kHeaderSize];
  std::memcpy(header, kTag, sizeof kTag);
  header[7] = kVersion;
  uint32_t count = polygon.GetCount();
  // Lowest byte first whatever the host's order: a count of 300 is stored as 44, 1, 0, 0.
  for (int i = 0; i < 4; ++i) header[8 + i] = static_cast<uint8_t>(count >> (8 * i));
  file->Write(header, kHeaderSize);
  if (count) file->Write(polygon.GetPoints(), count * static_cast<uint32_t>(sizeof(FPoint)));
}

bool CPolygon2DProperty::ReadBinary(void* object, CObjectFile* file) {
  Polygon2D& polygon = Polygon(object);
  uint8_t header[kHeaderSize];
  uint32_t got = file->Read(header, kHeaderSize);
  // Cleared before the header is judged, so a refusal below cannot leave the old outline behind.
  polygon.Clear();
  if (got != kHeaderSize || std::memcmp(header, kTag, sizeof kTag) != 0 || header[7] != kVersion)
    return false;
  uint32_t count = 0;
  for (int i = 0; i < 4; ++i) count |= static_cast<uint32_t>(header[8 + i]) << (8 * i);
  if (count == 0) return true;
  // Multiplied in 64 bits because 536870912 points of 8 bytes would wrap to 0 in 32 bits and pass
  // the size check.
  uint64_t bytes = static_cast<uint64_t>(count) * sizeof(FPoint);
  int64_t left = static_cast<int64_t>(file->GetSize()) - file->Tell();
  if (left < 0 || bytes > static_cast<uint64_t>(left)) return false;
  FPoint* points = polygon.AllocatePoints(count);
  if (!points) return false;
  if (file->Read(points, static_cast<uint32_t>(bytes)) != bytes) {
    polygon.Clear();
    return false;
  }
  // A point that is not a finite number is damage, not an outline.
  for (uint32_t i = 0; i < count; ++i) {
    if (!Polygon2D::IsFinitePoint(points[i].x, points[i].y)) {
      polygon.Clear();
      return false;
    }
  }
  // The points did not pass through InsertPoint, so the data derived from them is built here, once
  // all are known to be finite.
  polygon.RebuildBounds();
  polygon.RebuildEdges();
  return true;
}

void* CPolygon2DProperty::AllocArray(uint32_t count) {
  // The count is kept ahead of the records so that FreeArray can destroy them.
  constexpr size_t kHeader = alignof(std::max_align_t);
  // A header as wide as the strictest alignment keeps the records aligned as malloc's own block
  // is. The limit keeps header plus records within 32 bits.
  if (count > (UINT32_MAX - kHeader) / sizeof(Polygon2D)) return nullptr;
  char* block = static_cast<char*>(std::malloc(kHeader + static_cast<size_t>(count) * sizeof(Polygon2D)));
  if (!block) return nullptr;
  *reinterpret_cast<uint32_t*>(block) = count;
  Polygon2D* polygons = reinterpret_cast<Polygon2D*>(block + kHeader);
  for (uint32_t i = 0; i < count; ++i) new (&polygons[i]) Polygon2D();
  return polygons;
}

void CPolygon2DProperty::FreeArray(void* storage) {
  if (!storage) return;
  constexpr size_t kHeader = alignof(std::max_align_t);
  // Steps back by the same header size AllocArray used, so storage must be a pointer that
  // AllocArray returned.
  char* block = static_cast<char*>(storage) - kHeader;
  uint32_t count = *reinterpret_cast<uint32_t*>(block);
  Polygon2D* polygons = static_cast<Polygon2D*>(storage);
  for (uint32_t i = 0; i < count; ++i) polygons[i].~Polygon2D();
  std::free(block);
}
