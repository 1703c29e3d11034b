/*
 * Turns a tiling number and a place (U, V, W) into a positioned, coloured cell, and keeps a board
 * of such cells, linked to their neighbours, for each tiling. Constant tables drive it, indexed by
 * tiling and then by tile W, so their orders must agree. BuildTile makes the bare cell;
 * CTazelGridType shifts its cells to the editor board's origin, while CreateBoardPrimitive leaves
 * them relative to the board. The templates are built together on the first GetGridType call and
 * dropped, along with the cached style sheet indices, by DiscardGridTypes. Cells read from level
 * data are checked against the same size table.
 */
#include "game/GridTypes.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "frame/DirtyRectFrame.h"
#include "game/BoardPrimitive.h"
#include "game/BoardServices.h"
#include "game/LevelProp.h"
#include "game/manager/GameManager.h"
#include "platform/ScreenFrame.h"
#include "playfield/PlayfieldLayout.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

// U runs below m_Columns, V below m_Rows and W below m_Tiles. The spacings separate the origins of
// adjoining cells, and m_fOddRowShift is added to X where V is odd. In "Kites", cell (2, 3) has
// its origin at X 2 * 56 + 28 = 140 and Y 3 * 48.44 = 145.32.
struct SGridInfo {
  const char* m_pName;
  uint32_t m_Columns;
  uint32_t m_Rows;
  uint32_t m_Tiles;
  float m_fColumnSpacing;
  float m_fRowSpacing;
  float m_fOddRowShift;
};

// "Polypons" shifts odd rows by half its column spacing, so that its links between rows
// are as long as those within a row.
// clang-format off
const SGridInfo kGrids[GRID_TYPE_COUNT] = {
    {"Kites",         10, 11, 6, 56.0f,  48.44f, 28.0f},
    {"Miniamonds",     8, 14, 6, 76.16f, 38.36f, 38.08f},
    {"Diponominoes",   7, 12, 7, 84.0f,  42.0f,  42.0f},
    {"Cairoes",        9, 16, 4, 63.28f, 31.64f, 31.64f},
    {"Polypons",      11, 12, 6, 48.44f, 42.0f,  24.22f},
    {"Equillaterals",  7, 21, 6, 84.0f,  24.36f, 42.0f},
    {"Rhombuses",     11, 12, 3, 48.44f, 42.0f,  24.36f},
};

// The keys repeat the indices of kGrids, so a tiling moved in one table has to move in the other.
// The pair with the null name ends the list, which is passed on without a count.
const SStaticArrayPair kGridNames[] = {
    {0, "Kites"}, {1, "Miniamonds"}, {2, "Diponominoes"}, {3, "Cairoes"},
    {4, "Polypons"}, {5, "Equillaterals"}, {6, "Rhombuses"}, {0, nullptr},
};

// The fixed tiles: style sheet, blue, angle, offset within the cell.
struct STile {
  const char* m_pStyle;
  uint8_t m_Blue;
  float m_fAngle;
  float m_fDx;
  float m_fDy;
};

const STile kMiniamonds[] = {
    {"Triangle Equillateral", 255, 180, 0, 32.48f},
    {"Triangle Equillateral", 225, 0, 0, 16.24f},
    {"Square", 195, 75, -19.32f, 5.04f},
    {"Triangle Equillateral", 165, 30, -8.12f, -14.0f},
    {"Triangle Equillateral", 135, 90, 8.12f, -14.0f},
    {"Square", 105, 15, 19.32f, 5.04f},
};
const STile kDiponominoes[] = {
    {"Triangle Isosceles A", 255, 180, 0, 32.76f},
    {"Square B", 235, 0, 0, 11.2f},
    {"Triangle Isosceles A", 215, 270, -21.56f, 11.2f},
    {"Rhombus B", 195, 0, -21.0f, -9.8f},
    {"Triangle Isosceles A", 175, 0, 0, -10.36f},
    {"Rhombus B", 155, 90, 21.0f, -9.8f},
    {"Triangle Isosceles A", 135, 90, 21.56f, 11.2f},
};
const STile kCairoes[] = {
    {"Pentagon", 255, 0, 0, -10.64f},
    {"Pentagon", 215, 270, 20.72f, 0},
    {"Pentagon", 175, 180, 0, 10.64f},
    {"Pentagon", 135, 90, -20.72f, 0},
};
const STile kPolypons[] = {
    {"Triangle Isosceles B", 255, 300, -18.2f, -10.5f},
    {"Triangle Isosceles B", 225, 120, -6.062f, -3.5f},
    {"Triangle Isosceles B", 195, 240, 6.062f, -3.5f},
    {"Triangle Isosceles B", 165, 60, 18.2f, -10.5f},
    {"Triangle Isosceles B", 135, 0, 0, 7.0f},
    {"Triangle Isosceles B", 105, 180, 0, 21.0f},
};
const STile kRhombuses[] = {
    {"Rhombus", 255, 0, 0, 14.0f},
    {"Rhombus", 215, 120, -12.04f, -7.0f},
    {"Rhombus", 175, 240, 12.04f, -7.0f},
};

// Neighbours of each tile for even rows: (dU, dV, W'); in odd rows a neighbour one row up
// or down has dU one greater.
struct SLink {
  int8_t m_dU;
  int8_t m_dV;
  int8_t m_W;
};
// Unused links are zero filled and would read as tile 0 of the same cell, so a loop has to stop at
// m_Count.
struct STileLinks {
  uint8_t m_Count;
  SLink m_Links[5];
};

const STileLinks kKiteLinks[] = {
    {4, {{0, 0, 1}, {0, 0, 5}, {0, -1, 4}, {-1, -1, 2}}},
    {4, {{0, 0, 0}, {0, 0, 2}, {1, 0, 5}, {0, -1, 3}}},
    {4, {{0, 0, 1}, {0, 0, 3}, {1, 0, 4}, {0, 1, 0}}},
    {4, {{0, 0, 2}, {0, 0, 4}, {0, 1, 5}, {-1, 1, 1}}},
    {4, {{0, 0, 3}, {0, 0, 5}, {-1, 0, 2}, {-1, 1, 0}}},
    {4, {{0, 0, 0}, {0, 0, 4}, {-1, 0, 1}, {-1, -1, 3}}},
};
const STileLinks kMiniamondLinks[] = {
    {3, {{0, 0, 1}, {0, 1, 2}, {-1, 1, 5}}},
    {3, {{0, 0, 0}, {0, 0, 2}, {0, 0, 5}}},
    {4, {{0, 0, 1}, {0, 0, 3}, {-1, -1, 0}, {-1, 1, 4}}},
    {3, {{0, 0, 2}, {0, 0, 4}, {-1, -1, 5}}},
    {3, {{0, 0, 3}, {0, 0, 5}, {0, -1, 2}}},
    {4, {{0, 0, 1}, {0, 0, 4}, {0, -1, 0}, {0, 1, 3}}},
};
const STileLinks kDiponominoLinks[] = {
    {3, {{0, 0, 1}, {0, 1, 3}, {-1, 1, 5}}},
    {4, {{0, 0, 0}, {0, 0, 2}, {0, 0, 4}, {0, 0, 6}}},
    {3, {{0, 0, 1}, {0, 0, 3}, {-1, 1, 5}}},
    {4, {{0, 0, 2}, {0, 0, 4}, {-1, -1, 0}, {-1, -1, 6}}},
    {3, {{0, 0, 1}, {0, 0, 3}, {0, 0, 5}}},
    {4, {{0, 0, 4}, {0, 0, 6}, {0, -1, 0}, {0, -1, 2}}},
    {3, {{0, 0, 1}, {0, 0, 5}, {0, 1, 3}}},
};
const STileLinks kCairoLinks[] = {
    {5, {{0, 0, 1}, {0, 0, 2}, {0, 0, 3}, {-1, -1, 1}, {0, -1, 3}}},
    {5, {{0, 0, 0}, {0, 0, 2}, {1, 0, 3}, {0, 1, 0}, {0, -1, 2}}},
    {5, {{0, 0, 0}, {0, 0, 1}, {0, 0, 3}, {-1, 1, 1}, {0, 1, 3}}},
    {5, {{0, 0, 0}, {-1, 0, 1}, {0, 0, 2}, {-1, 1, 0}, {-1, -1, 2}}},
};
const STileLinks kPolyponLinks[] = {
    {3, {{0, 0, 1}, {-1, 0, 3}, {-1, -1, 5}}},
    {3, {{0, 0, 0}, {0, 0, 2}, {0, 0, 4}}},
    {3, {{0, 0, 1}, {0, 0, 3}, {0, 0, 4}}},
    {3, {{1, 0, 0}, {0, 0, 2}, {0, -1, 5}}},
    {3, {{0, 0, 1}, {0, 0, 2}, {0, 0, 5}}},
    {3, {{0, 0, 4}, {0, 1, 0}, {-1, 1, 3}}},
};
const STileLinks kEquillateralLinks[] = {
    {3, {{0, 0, 1}, {0, 0, 5}, {0, -2, 3}}},
    {3, {{0, 0, 0}, {0, 0, 2}, {0, -1, 4}}},
    {3, {{0, 0, 1}, {0, 0, 3}, {0, 1, 5}}},
    {3, {{0, 0, 2}, {0, 0, 4}, {0, 2, 0}}},
    {3, {{0, 0, 3}, {0, 0, 5}, {-1, 1, 1}}},
    {3, {{0, 0, 0}, {0, 0, 4}, {-1, -1, 2}}},
};
const STileLinks kRhombusLinks[] = {
    {4, {{0, 0, 1}, {0, 0, 2}, {0, 1, 1}, {-1, 1, 2}}},
    {4, {{0, 0, 0}, {0, 0, 2}, {-1, 0, 2}, {-1, -1, 0}}},
    {4, {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {0, -1, 0}}},
};
// clang-format on

const STile* const kFixedTiles[GRID_TYPE_COUNT] = {nullptr,   kMiniamonds, kDiponominoes, kCairoes,
                                                   kPolypons, nullptr,     kRhombuses};
// Every tiling has a table here, unlike kFixedTiles, whose null entries for tilings 0 and 5 send
// BuildTile to its computed ring of tiles.
const STileLinks* const kLinks[GRID_TYPE_COUNT] = {kKiteLinks,   kMiniamondLinks, kDiponominoLinks,
                                                   kCairoLinks,  kPolyponLinks,   kEquillateralLinks,
                                                   kRhombusLinks};

bool g_bShowConnections = false;

// The style sheet of a name, looked up once per name for the run.
struct SCachedStyle {
  const char* m_pName;
  int32_t m_Index;
};
std::vector<SCachedStyle> s_Cache;

// Names are compared by address, not by text, which suits the string literals passed in: equal
// text at another address would merely add a second entry. Whatever FindOrReport answers is
// cached, so a name is looked up again only after DiscardGridTypes.
int32_t StyleSheetIndex(const char* name) {
  for (const SCachedStyle& entry : s_Cache)
    if (entry.m_pName == name) return entry.m_Index;
  const int32_t index = GetPrimitiveStyleSheetList().FindOrReport(name);
  s_Cache.push_back({name, index});
  return index;
}

// Places a tile relative to the board's corner: the cell origin from the spacings, plus the tile's
// offset from its table or, for tilings 0 and 5, from a computed ring. The caller must pass a
// valid gridType and W, owns the result, and still has to set the primitive type and grid
// position.
CTazelPrimitive* BuildTile(uint32_t gridType, uint32_t u, uint32_t v, uint32_t w) {
  // Worked in double precision: cells at the board's edge lie exactly on its bounds.
  const SGridInfo& grid = kGrids[gridType];
  const double shift = (v & 1) ? double(grid.m_fOddRowShift) : 0.0;
  const double baseX = double(u) * double(grid.m_fColumnSpacing) + shift;
  const double baseY = double(v) * double(grid.m_fRowSpacing);
  const char* style = nullptr;
  uint8_t blue = 255;
  float angle = 0.0f;
  double dx = 0.0;
  double dy = 0.0;
  if (const STile* tiles = kFixedTiles[gridType]) {
    style = tiles[w].m_pStyle;
    blue = tiles[w].m_Blue;
    angle = tiles[w].m_fAngle;
    dx = tiles[w].m_fDx;
    dy = tiles[w].m_fDy;
  } else {
    // Tile W stands W * 60 degrees clockwise from straight above the cell origin. For "Kites",
    // tile 1 is offset by 20.72 * sin 60 = 17.94 in X and -20.72 * cos 60 = -10.36 in Y, and is
    // turned to 240 degrees.
    const double radius = gridType == 0 ? 20.72 : 16.24;
    const double turn = 60.0 * double(w) * 3.14159265358979323846 / 180.0;
    style = gridType == 0 ? "Kite" : "Triangle Equillateral B";
    angle = 180.0f + 60.0f * static_cast<float>(w);
    dx = radius * std::sin(turn);
    dy = -radius * std::cos(turn);
  }
  const double x = baseX + dx;
  const double y = baseY + dy;
  // Kites reaching past the origins of the outermost columns and rows are refused. Tile 0 of row 0
  // would lie at Y -20.72, so there is none. The upper Y bound widens 48.44f just as baseY does,
  // so both sides carry the same rounding.
  if (gridType == 0 && !(x >= 0.0 && x <= 9.0 * 56.0 && y >= 0.0 && y <= 10.0 * double(48.44f)))
    return nullptr;
  auto* cell = new CTazelPrimitive;
  cell->ResetAllPropertiesToDefault();
  cell->SetStyleSheetIndex(StyleSheetIndex(style));
  cell->SetColor(CColor::CColorRGBA(0, 0, blue, 255));
  cell->SetAngle(angle);
  cell->SetPosition(static_cast<float>(x), static_cast<float>(y));
  return cell;
}

}  // namespace

CStaticArrayList& GetGridTypeNames() {
  static CStaticArrayList s_List(kGridNames);
  return s_List;
}

bool IsShowConnectionsOn() { return g_bShowConnections; }
void SetShowConnectionsOn(bool on) { g_bShowConnections = on; }

// The grid templates lie where the glyph editor's board is, whichever layout is showing.
bool GetEditorLevelOrigin(FPoint& out) {
  CPlayfieldLayout* layout = GetLayoutByName(DString("EditorGlyphs"));
  CProp* level = layout ? layout->FindPropByName(DString("edit level")) : nullptr;
  if (!level) return false;
  // The initial position is read, not the current one, so moving the prop later does not affect
  // the answer. Without the prop, out keeps its old value.
  const CIntPair& at = level->GetInitialPositionRef();
  out = FPoint{static_cast<float>(at.x), static_cast<float>(at.y)};
  return true;
}

CTazelGridType::CTazelGridType(uint32_t index)
    : m_Columns(kGrids[index].m_Columns),
      m_Rows(kGrids[index].m_Rows),
      m_Tiles(kGrids[index].m_Tiles),
      m_Index(index) {
  if (!GetEditorLevelOrigin(m_Origin)) {
    m_Origin = {0.0f, 0.0f};
    ReportBoardDataFault(
        "Grid templates: no \"edit level\" prop on the \"EditorGlyphs\" layout, the templates lie at (0, 0)");
  }
  // Cells first, links second: neighbours may lie in later columns or rows, so all cells must
  // exist before any is linked.
  BuildTemplate();
  LinkNeighbours();
}

CTazelGridType::~CTazelGridType() {
  for (CTazelPrimitive* cell : m_Template) delete cell;
}

void CTazelGridType::BuildTemplate() {
  for (CTazelPrimitive* cell : m_Template) delete cell;
  m_Template.clear();
  m_Template.reserve(static_cast<size_t>(m_Columns) * m_Rows * m_Tiles);
  for (uint32_t u = 0; u < m_Columns; ++u)
    for (uint32_t v = 0; v < m_Rows; ++v)
      for (uint32_t w = 0; w < m_Tiles; ++w) {
        CTazelPrimitive* cell = BuildTile(m_Index, u, v, w);
        if (cell) {
          cell->SetPrimitiveType(PRIMITIVE_EDIT_PLAY);
          cell->SetGridPosition(m_Index, u, v, w);
          const FPoint& at = cell->GetPositionRef();
          cell->SetPosition(at.x + m_Origin.x, at.y + m_Origin.y);
          // Rebuilt after the shift to the origin, so that hit tests with ContainsPoint use the
          // final position.
          cell->RebuildOutline();
        }
        // A refused cell is stored as null rather than left out, because GetTemplatePrimitive
        // computes the index from U, V and W and a gap would shift every later cell.
        m_Template.push_back(cell);
      }
}

void CTazelGridType::LinkNeighbours() {
  for (uint32_t u = 0; u < m_Columns; ++u)
    for (uint32_t v = 0; v < m_Rows; ++v)
      for (uint32_t w = 0; w < m_Tiles; ++w) {
        CTazelPrimitive* cell = GetTemplatePrimitive(int32_t(u), int32_t(v), w);
        if (!cell) continue;
        cell->ClearNeighbours();
        const STileLinks& links = kLinks[m_Index][w];
        for (uint32_t i = 0; i < links.m_Count; ++i) {
          const SLink& link = links.m_Links[i];
          // Rows of the other parity are shifted sideways, hence the correction for dV of 1 or -1;
          // a dV of 2 stays in the same parity and needs none. Kites (3, 4, 0) reaches (3, 3, 4)
          // through {0, -1, 4}. Back from odd row 3, {-1, 1, 0} has its dU raised to 0 and gives
          // (3, 4, 0).
          const int32_t du = link.m_dU + ((v & 1) && (link.m_dV == 1 || link.m_dV == -1) ? 1 : 0);
          cell->AddNeighbour(
              GetTemplatePrimitive(int32_t(u) + du, int32_t(v) + link.m_dV, uint32_t(link.m_W)));
        }
      }
}

CTazelPrimitive* CTazelGridType::GetTemplatePrimitive(int32_t u, int32_t v, uint32_t w) const {
  if (u < 0 || v < 0 || u >= int32_t(m_Columns) || v >= int32_t(m_Rows) || w >= m_Tiles) return nullptr;
  // W varies fastest, then V, then U, matching the loops of BuildTemplate. In "Kites", with 11
  // rows and 6 tiles, cell (2, 3, 1) is at (2 * 11 + 3) * 6 + 1 = 151.
  return m_Template[(static_cast<size_t>(u) * m_Rows + static_cast<size_t>(v)) * m_Tiles + w];
}

CTazelPrimitive* CTazelGridType::FindTemplatePrimitiveAt(const CIntPair& point) const {
  const FPoint at{static_cast<float>(point.x), static_cast<float>(point.y)};
  for (CTazelPrimitive* cell : m_Template)
    if (cell && cell->ContainsPoint(at)) return cell;
  return nullptr;
}

void CTazelGridType::DrawTemplate() const {
  CPropTazelLevel* level = GetGameManager().GetLevelProp();
  CRect board{};
  if (!level || !level->GetBoardRect(board)) return;
  // Cells are chosen by their rounded position, not their outline; the margin of 7 drops those
  // whose position is close to the board's edge.
  board.left += 7;
  board.top += 7;
  board.right -= 7;
  board.bottom -= 7;
  for (CTazelPrimitive* cell : m_Template) {
    if (!cell) continue;
    const FPoint& at = cell->GetPositionRef();
    const int32_t x = static_cast<int32_t>(std::lround(at.x));
    const int32_t y = static_cast<int32_t>(std::lround(at.y));
    if (x >= board.left && x < board.right && y >= board.top && y < board.bottom) cell->Draw();
  }
}

void CTazelGridType::DrawNeighbourLinks() const {
  CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
  if (!g_bShowConnections || !target) return;
  const CColor link = CColor::CColorRGBA(255, 0, 0, 255);
  const CColor barb = CColor::CColorRGBA(255, 200, 0, 255);
  float s160 = 0.0f, c160 = 1.0f, s40 = 0.0f, c40 = 1.0f;
  TableSinCos(160.0f * kDegreesToRadians, &s160, &c160);
  TableSinCos(40.0f * kDegreesToRadians, &s40, &c40);
  for (CTazelPrimitive* cell : m_Template) {
    if (!cell) continue;
    cell->Draw();
    const FPoint& from = cell->GetPositionRef();
    for (uint32_t i = 0; i < cell->GetNeighbourCount(); ++i) {
      CTazelPrimitive* neighbour = cell->GetNeighbour(i);
      if (!neighbour) continue;
      const FPoint& to = neighbour->GetPositionRef();
      target->DrawLine(from.x, from.y, to.x, to.y, link, 1.0f);
      float dx = to.x - from.x;
      float dy = to.y - from.y;
      const float length = std::sqrt(dx * dx + dy * dy);
      // Two cells at the same position would divide by zero; their barbs then shrink to a point.
      if (length != 0.0f) {
        dx = dx / length * 8.0f;
        dy = dy / length * 8.0f;
      }
      // The link direction, 8 long, is turned by 160 degrees for one barb and by 40 more for the
      // other, so both point back from the neighbour. A link to the right, (8, 0), gives about
      // (-7.5, 2.7) and (-7.5, -2.7).
      const FPoint first{dx * c160 - dy * s160, dx * s160 + dy * c160};
      const FPoint second{first.x * c40 - first.y * s40, first.x * s40 + first.y * c40};
      target->DrawLine(to.x, to.y, to.x + first.x, to.y + first.y, barb, 1.0f);
      target->DrawLine(to.x, to.y, to.x + second.x, to.y + second.y, barb, 1.0f);
    }
  }
}

namespace {
std::unique_ptr<CTazelGridType> s_Grids[GRID_TYPE_COUNT];
}  // namespace

// Deletes the template cells too, so pointers from GetGridType or to its cells must not be kept
// across this call. The cache has to go with them, or rebuilt cells would take indices from the
// old style sheet list.
void DiscardGridTypes() {
  for (std::unique_ptr<CTazelGridType>& grid : s_Grids) grid.reset();
  s_Cache.clear();
}

CTazelGridType* GetGridType(int32_t index) {
  if (index < 0 || index >= int32_t(GRID_TYPE_COUNT)) return nullptr;
  // Testing the first slot is enough, since all seven are filled and emptied together.
  if (!s_Grids[0])
    for (uint32_t i = 0; i < GRID_TYPE_COUNT; ++i) s_Grids[i] = std::make_unique<CTazelGridType>(i);
  return s_Grids[index].get();
}

CTazelPrimitive* CreateBoardPrimitive(uint32_t gridType, uint32_t u, uint32_t v, uint32_t w,
                                      int32_t primitiveType) {
  // Both are checked before BuildTile, which indexes its tables with them.
  if (gridType >= GRID_TYPE_COUNT || w >= kGrids[gridType].m_Tiles) return nullptr;
  CTazelPrimitive* cell = BuildTile(gridType, u, v, w);
  if (!cell) return nullptr;
  cell->SetPrimitiveType(primitiveType);
  cell->SetGridPosition(gridType, u, v, w);
  return cell;
}

// Reports the first fault found. The grid type must be tested first, because the size checks index
// kGrids with it. A depth of 0 passes here and is raised to 1 by the glyph's AfterRead.
bool IsLoadedCellValid(const CTazelPrimitive& cell, const char* source) {
  const uint32_t type = cell.GetGridType();
  const char* fault = nullptr;
  if (type >= GRID_TYPE_COUNT) {
    fault = "grid type past 6";
  } else if (cell.GetGridW() >= kGrids[type].m_Tiles) {
    fault = "tile past the cell";
  } else if (cell.GetGridU() >= kGrids[type].m_Columns || cell.GetGridV() >= kGrids[type].m_Rows) {
    fault = "position outside the grid";
  } else if (cell.GetPlayableDepth() < 0 || cell.GetPlayableDepth() > 10) {
    fault = "playable depth outside 0 to 10";
  }
  if (!fault) return true;
  char line[512];
  // A long source name is cut to fit the buffer, and the line still ends properly.
  std::snprintf(line, sizeof line, "%s: cell (%u, %u, %u, %u) skipped, %s", source ? source : "Board", type,
                cell.GetGridU(), cell.GetGridV(), cell.GetGridW(), fault);
  ReportBoardDataFault(line);
  return false;
}
