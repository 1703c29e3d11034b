// Way-point maps in their stored binary form: the map read is then searched (nearest way
// points, rectangles, routes between points the input picks), edited (a way point added and
// one removed) and written back.
#include <cmath>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "core/MemoryFile.h"
#include "object/ObjectBinary.h"
#include "object/ObjectFile.h"
#include "playfield/WayPointMap.h"

namespace {

std::string WriteRecord(CObject& object) {
  CObjectFile file;
  // The stream is reached again through the file, and its bytes are copied into the returned
  // string while the file is still open.
  file.OpenOnStream(new CMemoryFile, kOpenWrite, true);
  object.WriteBinary(&file);
  auto* memory = static_cast<CMemoryFile*>(file.GetStream());
  return std::string(reinterpret_cast<const char*>(memory->GetBuffer()), memory->GetSize());
}

void WriteSeeds(const std::string& folder) {
  CWayPointMap line;
  for (int i = 0; i < 4; ++i) line.AddWayPoint({float(i * 50), 0}, true);
  fuzz::WriteSeed(folder, "line.bin", WriteRecord(line));

  CWayPointMap grid;
  // Points stand 50 apart, so 75 takes in the straight neighbours and the diagonal ones (about
  // 70.7) but not those two steps away (100).
  grid.m_MaxDistToConnect = 75;
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) grid.AddWayPoint({float(x * 50 + 10), float(y * 50 + 20)}, true);
  fuzz::WriteSeed(folder, "grid.bin", WriteRecord(grid));

  CWayPointMap empty;
  fuzz::WriteSeed(folder, "empty.bin", WriteRecord(empty));
}

// Points for the searches, from the input's first bytes (fixed ones when it is short).
FPoint PointAt(const uint8_t* data, size_t size, size_t index) {
  // Defaults that differ by index: point 0 falls back to (-20, -20) and point 1 to (26.25, 93.75).
  uint8_t bytes[2] = {static_cast<uint8_t>(index * 37), static_cast<uint8_t>(index * 91)};
  // Each byte is tested by itself, so a 3-byte input gives point 1 its x from the data and its y
  // from the default.
  for (size_t k = 0; k < 2; ++k)
    if (2 * index + k < size) bytes[k] = data[2 * index + k];
  // Maps 0 to 255 onto -20 to 298.75, which covers the seed grid and a margin outside it.
  return {float(bytes[0]) * 1.25f - 20.0f, float(bytes[1]) * 1.25f - 20.0f};
}

// The searches come first, on the map as it was read; the edits then change it, and the last write
// stores the changed map.
void Use(CWayPointMap& map, const uint8_t* data, size_t size) {
  const FPoint a = PointAt(data, size, 0);
  const FPoint b = PointAt(data, size, 1);
  CPathCostFunction cost;
  uint32_t index = 0;
  map.FindNearestWayPoint(a, 60.0f, &cost, index, false);
  map.FindNearestWayPoint(b, 60.0f, &cost, index, true);
  map.FindWayPointAt(a);
  std::vector<uint32_t> found;
  map.QueryRect(-50, -50, 400, 400, found);
  {
    // The cache is declared before the request and so outlives it; the points are released while
    // both still exist.
    CPathPointListListCache cache;
    CWayPointPath request;
    request.SetEndpoints({a.x, a.y}, {b.x, b.y});
    if (map.FindPath(&request, &cache, &cost)) {
      CFloatPair next{0, 0};
      // The bound of 1000 steps ends the walk even if the route never reports its last point.
      for (int step = 0; step < 1000 && request.GetNextPointSmoothed(next, &cost, 0); ++step) {
        if (!request.AdvanceToNextPoint()) break;
      }
    }
    request.ReleasePointList();
  }
  // Mixes b's x with a's y, so the new point generally lies away from both searched ones.
  map.AddWayPoint({b.x, a.y}, true);
  // Removal goes by position, taken from way point 0, so the map must hold at least one point.
  if (map.GetWayPointCount() > 0) map.RemoveWayPoint(map.GetWayPoint(0)->GetPosition(), false, &cost);
  WriteRecord(map);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Start(WriteSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Run([&] {
    CObjectFile file;
    auto* memory = new CMemoryFile;
    memory->Write(data, static_cast<uint32_t>(size));
    // Back to the start, so that reading begins at the first input byte and not after the last one
    // written.
    memory->Seek(0);
    file.OpenOnStream(memory, kOpenRead, true);
    CWayPointMap map;
    // A rejected record ends here. An accepted one is searched at points taken from its own
    // leading bytes.
    if (CObject_ReadBin(&map, &file)) Use(map, data, size);
  });
  return 0;
}
