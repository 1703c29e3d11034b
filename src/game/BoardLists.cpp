#include "game/BoardLists.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/CharRoutines.h"
#include "core/FileOpen.h"
#include "game/BoardPrimitive.h"
#include "game/GridTypes.h"
#include "game/Shape.h"
#include "game/ShapePlaySet.h"
#include "game/ShapeStyleSheet.h"

namespace {

struct SOutlinePoint {
  float m_fAngle;
  float m_fLength;
};

// A primitive kind, the place of one of its cells and the angles its lone shape turns to.
struct SPrimitiveKind {
  const char* m_pName;
  uint32_t m_Symmetry;
  std::vector<SOutlinePoint> m_Points;
  uint32_t m_Grid, m_U, m_V, m_W;
  float m_fAngleStep;
};

// The outlines tile their grids: every cell fits the places its tile builder gives, and where
// the grids' rounded spacings do not close exactly the cells keep a hair apart rather than
// overlap.
const std::vector<SPrimitiveKind>& PrimitiveKinds() {
  // clang-format off
  static const std::vector<SPrimitiveKind> s_Kinds = {
      {"Kite", 1, {{103.79f, 0.5131f}, {179.88f, 0.4133f}, {255.97f, 0.5131f}, {359.88f, 0.7393f}},
       0, 1, 1, 0, 60},
      {"Pentagon", 1,
       {{0.13f, 0.4341f}, {69.59f, 0.5862f}, {141.35f, 0.487f}, {218.92f, 0.487f}, {290.68f, 0.586f}},
       3, 1, 1, 0, 90},
      {"Rhombus", 2, {{0, 0.4961f}, {90, 0.8593f}, {180, 0.4961f}, {270, 0.8593f}}, 6, 1, 1, 0, 60},
      {"Rhombus B", 2, {{45, 1.0598f}, {135, 0.4875f}, {225, 1.0598f}, {315, 0.4875f}}, 2, 1, 1, 3, 90},
      {"Square", 4, {{0, 0.6935f}, {90, 0.6935f}, {180, 0.6935f}, {270, 0.6935f}}, 1, 1, 1, 2, 30},
      {"Square B", 4, {{45, 0.5723f}, {135, 0.5723f}, {225, 0.5723f}, {315, 0.5723f}}, 2, 1, 1, 1, 90},
      // The miniamonds' triangles lie at 0 and 180 degrees beside the squares and at 30 and 90
      // between them: turns of 60 alone would never reach the second pair.
      {"Triangle Equillateral", 3, {{0, 0.5646f}, {120, 0.5646f}, {240, 0.5646f}}, 1, 1, 1, 0, 30},
      {"Triangle Equillateral B", 3, {{0, 0.5733f}, {120, 0.5733f}, {240, 0.5733f}}, 5, 1, 1, 0, 60},
      {"Triangle Isosceles A", 1, {{0, 0.729f}, {132.03f, 0.5446f}, {227.97f, 0.5446f}}, 2, 1, 1, 0, 90},
      {"Triangle Isosceles B", 1, {{1.5f, 0.2479f}, {106.36f, 0.894f}, {253.89f, 0.8913f}}, 4, 1, 1, 4, 60},
  };
  // clang-format on
  return s_Kinds;
}

std::string ShapeNameFor(const char* primitive) { return std::string("Single ") + primitive; }

void StartList(CResourceListBase& list, const char* type, const char* folder) {
  list.SetSource(type, folder, 0);
}

template <typename T>
bool SaveAll(CResourceList<T>& list, const DString& folder, const char* subFolder) {
  bool ok = true;
  for (int32_t i = 0; i < list.GetCount(); ++i) {
    std::string path = std::string(folder.GetText()) + "/" + subFolder + "/" + list.GetItemNameText(i) + "." +
                       list.GetTypeList();
    T* item = list.GetAt(i);
    if (!item || !item->SaveToFile(DString(path.c_str()), kOpenUnchangedName | kOpenCreateFolders))
      ok = false;
  }
  return ok;
}

}  // namespace

void SetUpPrimitiveStyleSheetList() {
  StartList(GetPrimitiveStyleSheetList(), "TazelShapePrimitiveStyleSheet",
            "Resources/ShapePrimitiveStyleSheets");
}

void SetUpShapeStyleSheetList() {
  StartList(GetShapeStyleSheetList(), "TazelShapeStyleSheet", "Resources/ShapeStyleSheets");
}

void SetUpGridTypes() { GetGridType(0); }

void SetUpShapePlaySetList() {
  StartList(GetShapePlaySetList(), "TazelShapePlaySet", "Resources/ShapePlaySets");
}

void InstallBoardContent() {
  const std::vector<SPrimitiveKind>& kinds = PrimitiveKinds();
  CPrimitiveStyleSheetList& primitives = GetPrimitiveStyleSheetList();
  CShapeStyleSheetList& shapes = GetShapeStyleSheetList();
  CShapePlaySetList& playSets = GetShapePlaySetList();

  // The shape list in its sorted order: "!None", then the lone shapes.
  shapes.AddWithObject(new CPropTazelShapeStyleSheet, DString("!None"));
  std::vector<std::string> shapeNames;
  for (const SPrimitiveKind& kind : kinds) shapeNames.push_back(ShapeNameFor(kind.m_pName));
  std::sort(shapeNames.begin(), shapeNames.end(), [](const std::string& a, const std::string& b) {
    return CompareNoCaseText(a.c_str(), b.c_str()) < 0;
  });
  for (const std::string& name : shapeNames)
    shapes.AddWithObject(new CPropTazelShapeStyleSheet, DString(name.c_str()));

  for (const SPrimitiveKind& kind : kinds) {
    auto* sheet = new CPropTazelShapePrimitiveStyleSheet;
    for (const SOutlinePoint& point : kind.m_Points) sheet->AddPoint(point.m_fAngle, point.m_fLength);
    sheet->m_SymmetryOrder = kind.m_Symmetry;
    sheet->m_CorrespondingShapeStyle = shapes.Find(ShapeNameFor(kind.m_pName).c_str());
    sheet->SetName(DString(kind.m_pName));
    primitives.AddWithObject(sheet, DString(kind.m_pName));
  }

  // Each lone shape: one cell of a tiling that uses the kind, its origin on the cell.
  for (const SPrimitiveKind& kind : kinds) {
    CPropTazelShapeStyleSheet* shape = shapes.GetAt(shapes.Find(ShapeNameFor(kind.m_pName).c_str()));
    CTazelPrimitive* cell =
        CreateBoardPrimitive(kind.m_Grid, kind.m_U, kind.m_V, kind.m_W, PRIMITIVE_TRANSITION);
    if (!shape || !cell) {
      delete cell;
      continue;
    }
    const float scale = 28.0f;
    shape->m_OffsetToOrigin = {cell->GetPositionRef().x / scale, cell->GetPositionRef().y / scale};
    shape->m_SymmetryOrder = kind.m_Symmetry;
    // Success in percent of the obelisk: a placement raises the tower by a step one sees.
    shape->m_fObeliskSuccessPlacement = 6.0f;
    shape->m_fObeliskSuccessFoldOut = 2.0f;
    for (float angle = 0.0f; angle < 359.0f; angle += kind.m_fAngleStep) shape->AddMatchingAngle(angle);
    shape->AddPrimitive(cell);
  }

  playSets.AddWithObject(new CPropTazelShapePlaySet, DString("!None"));
  // One set per tiling, named after it, with the lone shapes of the kinds it uses.
  std::vector<uint32_t> grids;
  for (uint32_t grid = 0; grid < GRID_TYPE_COUNT; ++grid) grids.push_back(grid);
  std::sort(grids.begin(), grids.end(), [](uint32_t a, uint32_t b) {
    return CompareNoCaseText(GetGridTypeNames().GetItemNameText(int32_t(a)),
                             GetGridTypeNames().GetItemNameText(int32_t(b))) < 0;
  });
  for (uint32_t grid : grids) {
    auto* set = new CPropTazelShapePlaySet;
    set->m_GridForSet = static_cast<int32_t>(grid);
    auto* group = new CPropTazelShapePriorityGroup;
    for (const SPrimitiveKind& kind : kinds)
      if (kind.m_Grid == grid) group->AddShape(shapes.Find(ShapeNameFor(kind.m_pName).c_str()));
    set->AddPriorityGroup(group);
    playSets.AddWithObject(set, DString(GetGridTypeNames().GetItemNameText(static_cast<int32_t>(grid))));
  }
}

bool WriteBoardContent(const DString& folder) {
  if (GetPrimitiveStyleSheetList().GetCount() == 0) InstallBoardContent();
  bool ok = SaveAll(GetPrimitiveStyleSheetList(), folder, "Resources/ShapePrimitiveStyleSheets");
  ok = SaveAll(GetShapeStyleSheetList(), folder, "Resources/ShapeStyleSheets") && ok;
  return SaveAll(GetShapePlaySetList(), folder, "Resources/ShapePlaySets") && ok;
}
