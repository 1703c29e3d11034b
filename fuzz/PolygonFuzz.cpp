// The polygon property's two forms: a first byte "B" gives the binary form, any other the
// text form; the rest is the value. The outline read is then measured and written back.
#include <cmath>
#include <cstddef>

#include "FuzzSupport.h"
#include "core/DString.h"
#include "core/MemoryFile.h"
#include "object/ObjectFile.h"
#include "vector/Polygon2D.h"
#include "vector/Polygon2DProperty.h"

namespace {

// Reads a polygon property from either of its forms into a Holder, then runs geometry queries on
// the result and writes it in both forms. The one shared property object works on any Holder,
// because it finds the polygon by its offset. The seeds put the form byte in front of values
// written by the same property, so they follow the path the harness reads.
struct Holder {
  int32_t m_Before = 0;
  Polygon2D m_Polygon;
};

CPolygon2DProperty& Property() {
  static CPolygon2DProperty s_Property("Polygon", offsetof(Holder, m_Polygon), sizeof(Polygon2D),
                                       kPropertyShown, nullptr);
  return s_Property;
}

std::string Contents(CObjectFile& file) {
  std::string bytes(file.GetSize(), '\0');
  // Writing left the position at the end of the file, so reading has to start over from 0.
  file.Seek(0);
  file.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return bytes;
}

void WriteSeeds(const std::string& folder) {
  Holder holder;
  const FPoint corners[] = {{-50, -50}, {50, -50}, {50.5f, 50}, {-50, 50}};
  holder.m_Polygon.AppendPoints(corners, 4);
  holder.m_Polygon.Close();
  CObjectFile text;
  text.OpenOnStream(new CMemoryFile, kOpenCreate | kOpenWrite, true);
  Property().WriteTextValue(&holder, &text);
  // The line ending is stripped next, so the seed holds just the value after its form byte.
  std::string line = Contents(text);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  fuzz::WriteSeed(folder, "square.txt", "T" + line);
  CObjectFile binary;
  binary.OpenOnStream(new CMemoryFile, kOpenCreate | kOpenWrite, true);
  Property().WriteBinary(&holder, &binary);
  fuzz::WriteSeed(folder, "square.bin", "B" + Contents(binary));
  // Four points: the first is repeated, and 3e1 gives the third an x of 30.
  fuzz::WriteSeed(folder, "open.txt", "T1, 2, 1, 2, 3e1, 4, -7.5, 0.25");
}

void Use(Holder& holder) {
  Polygon2D& polygon = holder.m_Polygon;
  polygon.GetBounds();
  polygon.ContainsPoint(0, 0);
  polygon.ContainsPoint(10.5f, -3);
  polygon.GetBoundsAt(FPoint{100, -100});
  for (uint32_t i = 0; i < polygon.GetCount(); ++i) polygon.GetPoint(i);
  CObjectFile out;
  out.OpenOnStream(new CMemoryFile, kOpenCreate | kOpenWrite, true);
  Property().WriteTextValue(&holder, &out);
  Property().WriteBinary(&holder, &out);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Start(WriteSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An empty input has no form byte to test, and size - 1 below would wrap.
  if (size == 0) return 0;
  fuzz::Run([&] {
    Holder holder;
    if (data[0] != 'B') {
      std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
      // The text ends at its first zero byte. The result is not tested, so Use gets whatever
      // outline was left, while a failed binary read stops early.
      Property().ValueFromText(&holder, DString(text.c_str()), nullptr);
    } else {
      CObjectFile file;
      file.OpenOnStream(new CMemoryFile, kOpenCreate | kOpenWrite, true);
      file.Write(data + 1, static_cast<uint32_t>(size - 1));
      file.Seek(0);
      if (!Property().ReadBinary(&holder, &file)) return;
    }
    Use(holder);
  });
  return 0;
}
