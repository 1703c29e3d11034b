/*
 * Keeps the state of the level in play as arrays of owned objects and moves cells, shapes and
 * conveyor items between them. Glyph statuses, open cells, closed cells and placed shapes sit in
 * parallel arrays, so one glyph index selects the matching record in each, and SetUpGlyphs has to
 * run before cells or shapes can be added. Growing, shrinking and destroying go through
 * ArrayProperty descriptors, with small templates for appending and detaching that keep one owner
 * per object. Callers reach the board through GetLevelInProgressBoard, which returns the installed
 * board or a static fallback.
 */
#include "game/BoardState.h"

#include <algorithm>

#include "game/BoardPrimitive.h"
#include "game/BoardServices.h"
#include "game/Conveyor.h"
#include "game/GridTypes.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "game/Shape.h"
#include "game/manager/GameManager.h"
#include "object/ArrayProperty.h"
#include "object/ObjectPointerProperty.h"
#include "object/ResourceReferenceProperty.h"
#include "player/PlayerProfileSet.h"

namespace {

// clang-format off
const SStaticArrayPair kGlyphStatuses[] = {
    {0, "Undefined"}, {1, "Edit/Play"}, {2, "Transition"}, {3, "Reveal Words"},
    {4, "Start Scroll"}, {5, "ForceScroll"}, {6, "Complete"}, {0, nullptr},
};
// clang-format on

// A glyph in play lies above this line of the screen.
constexpr int32_t kInPlayLimit = 476;

// Filled in when the three list classes register their properties and null until then, so they are
// read through each class's GetArrayProperty, which asks for the class info first.
ArrayProperty* g_pOpenArray = nullptr;
ArrayProperty* g_pClosedArray = nullptr;
ArrayProperty* g_pPlacedArray = nullptr;

// Describes an array by the offsets of its count, capacity and data pointer inside the holder.
// Both counters are described as 32-bit values, so the members they point at must keep that size.
// A slot is itself the object pointer, which is why the element descriptor has offset 0.
ArrayProperty* OwnedArray(const char* name, const char* element, uint32_t countOffset,
                          uint32_t capacityOffset, uint32_t dataOffset, const char* member,
                          ClassInfo* elementClass, uint32_t visibility) {
  return new ArrayProperty(
      name, countOffset, sizeof(uint32_t), capacityOffset, sizeof(uint32_t), dataOffset, sizeof(void*),
      member, false, new CObjectPointerProperty(element, 0, sizeof(CObject*), 0, elementClass, visibility),
      visibility, nullptr);
}

// Appends an owned item to an array that the descriptor manages; false (the item deleted)
// when the storage could not grow.
template <typename T>
bool AppendOwned(ArrayProperty* property, void* holder, TOwnedArray<T>& array, T* item) {
  // The old count is both the index of the new slot and the measure of success: with 3 items,
  // SetCount asks for 4 and the item goes into slot 3. If the count is not 4 afterwards, the item
  // is deleted, so the caller must not use its pointer after a false result.
  const uint32_t count = array.m_Count;
  property->SetCount(holder, count + 1);
  if (array.m_Count != count + 1) {
    delete item;
    return false;
  }
  // Frees whatever growing the array may have put in the slot, which would otherwise be lost when
  // the pointer is overwritten; deleting null does nothing.
  delete array.m_pData[count];
  array.m_pData[count] = item;
  return true;
}

// Takes the item out without deleting it and closes the gap.
template <typename T>
T* DetachOwned(ArrayProperty* property, void* holder, TOwnedArray<T>& array, uint32_t index) {
  if (index >= array.m_Count) return nullptr;
  T* item = array.m_pData[index];
  // The slot is emptied before the removal, so the descriptor finds no object there to delete and
  // the caller is left as the only owner.
  array.m_pData[index] = nullptr;
  property->RemoveElementAt(holder, index);
  return item;
}

// Compares pointers, not contents. A null item would match an empty slot, so ClosePrimitive and
// ReopenPrimitive turn null away before searching.
template <typename T>
int32_t IndexIn(const TOwnedArray<T>& array, const T* item) {
  for (uint32_t i = 0; i < array.m_Count; ++i)
    if (array.m_pData[i] == item) return static_cast<int32_t>(i);
  return -1;
}

// The board's own arrays, managed as the stored ones are.
struct SBoardArrays {
  // The first four arrays hold one record per glyph and share its index; the worms and the
  // conveyor belong to the board as a whole.
  ArrayProperty* m_pStatus;
  ArrayProperty* m_pOpen;
  ArrayProperty* m_pClosed;
  ArrayProperty* m_pPlaced;
  ArrayProperty* m_pWorms;
  ArrayProperty* m_pConveyor;
};

// The descriptors are built on first use and never deleted. The static holds plain pointers only,
// so the fallback board's destructor can still reach them while the program exits.
const SBoardArrays& BoardArrays() {
  using B = CLevelInProgressBoard;
  static const SBoardArrays s_Arrays = {
      OwnedArray("Glyph Status/Glyph Status", "Glyph Status/Glyph Status",
                 PROPERTY_OFFSET(B, m_GlyphStatus.m_Count), PROPERTY_OFFSET(B, m_GlyphStatus.m_Capacity),
                 PROPERTY_OFFSET(B, m_GlyphStatus.m_pData), "m_pGlyphStatusArray",
                 CGlyphStatus::SGetClassInfo(), kPropertyShown),
      OwnedArray("Glyph Open/Glyph Open", "Glyph Open/Glyph Open", PROPERTY_OFFSET(B, m_GlyphOpen.m_Count),
                 PROPERTY_OFFSET(B, m_GlyphOpen.m_Capacity), PROPERTY_OFFSET(B, m_GlyphOpen.m_pData),
                 "m_pGlyphOpenArray", CGameBoardOpenPrimitives::SGetClassInfo(), kPropertyShown),
      OwnedArray("Glyph Closed/Glyph Closed", "Glyph Closed/Glyph Closed",
                 PROPERTY_OFFSET(B, m_GlyphClosed.m_Count), PROPERTY_OFFSET(B, m_GlyphClosed.m_Capacity),
                 PROPERTY_OFFSET(B, m_GlyphClosed.m_pData), "m_pGlyphClosedArray",
                 CGameBoardClosedPrimitives::SGetClassInfo(), kPropertyShown),
      OwnedArray("Placed Shape/Placed Shapes", "Placed Shape/Placed Shape",
                 PROPERTY_OFFSET(B, m_PlacedShapes.m_Count), PROPERTY_OFFSET(B, m_PlacedShapes.m_Capacity),
                 PROPERTY_OFFSET(B, m_PlacedShapes.m_pData), "m_pPlacedShapeArray",
                 CGameBoardPlacedShapes::SGetClassInfo(), kPropertyShown),
      OwnedArray("Worms/Worms", "Worms/Worm", PROPERTY_OFFSET(B, m_Worms.m_Count),
                 PROPERTY_OFFSET(B, m_Worms.m_Capacity), PROPERTY_OFFSET(B, m_Worms.m_pData), "m_pWormArray",
                 CProp::SGetClassInfo(), kPropertyShown),
      OwnedArray("Conveyor/Conveyor", "Conveyor/Item", PROPERTY_OFFSET(B, m_Conveyor.m_Count),
                 PROPERTY_OFFSET(B, m_Conveyor.m_Capacity), PROPERTY_OFFSET(B, m_Conveyor.m_pData),
                 "m_pConveyorArray", CProp::SGetClassInfo(), kPropertyShown),
  };
  return s_Arrays;
}

// The installed board, not owned here. Null makes GetLevelInProgressBoard fall back to its static
// board.
CLevelInProgressBoard* g_pBoard = nullptr;

}  // namespace

// The name table ends at the entry with a null name, not at a count, so a new status goes before
// that entry. Its numbers have to match the GLYPH_ values, since m_Status is registered against
// this list.
CStaticArrayList& GetGlyphStatusNames() {
  static CStaticArrayList s_List(kGlyphStatuses);
  return s_List;
}

// Records

CGlyphStatus::CGlyphStatus() { ConstructOwnProperties(); }
CGlyphStatus::~CGlyphStatus() { DestructOwnProperties(); }

void CGlyphStatus::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Tazel");
  info->AddProperty(new CResourceReferenceProperty("Status", PROPERTY_OFFSET(ThisClass, m_Status),
                                                   sizeof(int32_t), 0, &GetGlyphStatusNames(), kPropertyShown,
                                                   nullptr));
  info->AddProperty(new CIntPairProperty("Position", PROPERTY_OFFSET(ThisClass, m_Position), sizeof(CIntPair),
                                         0, kPropertyShown, 0, 0, nullptr));
}

IMPLEMENT_CLASS(CGlyphStatus, 1.0f, &CGlyphStatus::RegisterProperties);

CGameBoardOpenPrimitives::CGameBoardOpenPrimitives() { ConstructOwnProperties(); }
CGameBoardOpenPrimitives::~CGameBoardOpenPrimitives() { DestructOwnProperties(); }
// Asking for the class info first makes sure registration has filled the pointer, even when no
// list of this class has been made yet.
ArrayProperty* CGameBoardOpenPrimitives::GetArrayProperty() {
  SGetClassInfo();
  return g_pOpenArray;
}

void CGameBoardOpenPrimitives::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Tazel");
  // The descriptor is kept as well as registered, so the board changes this list through the same
  // object that the property system uses.
  info->AddProperty(g_pOpenArray = OwnedArray(
                        "Open Primitives", "Open Primitive", PROPERTY_OFFSET(ThisClass, m_Primitives.m_Count),
                        PROPERTY_OFFSET(ThisClass, m_Primitives.m_Capacity),
                        PROPERTY_OFFSET(ThisClass, m_Primitives.m_pData), "m_pGameBoardPrimitiveOpenArray",
                        CTazelPrimitive::SGetClassInfo(), kPropertyShown));
}

IMPLEMENT_CLASS(CGameBoardOpenPrimitives, 1.0f, &CGameBoardOpenPrimitives::RegisterProperties);

CGameBoardClosedPrimitives::CGameBoardClosedPrimitives() { ConstructOwnProperties(); }
CGameBoardClosedPrimitives::~CGameBoardClosedPrimitives() { DestructOwnProperties(); }
ArrayProperty* CGameBoardClosedPrimitives::GetArrayProperty() {
  SGetClassInfo();
  return g_pClosedArray;
}

void CGameBoardClosedPrimitives::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Tazel");
  info->AddProperty(g_pClosedArray = OwnedArray("Closed Primitives", "Closed Primitive",
                                                PROPERTY_OFFSET(ThisClass, m_Primitives.m_Count),
                                                PROPERTY_OFFSET(ThisClass, m_Primitives.m_Capacity),
                                                PROPERTY_OFFSET(ThisClass, m_Primitives.m_pData),
                                                "m_pGameBoardPrimitiveClosedArray",
                                                CTazelPrimitive::SGetClassInfo(), kPropertyShown));
}

IMPLEMENT_CLASS(CGameBoardClosedPrimitives, 1.0f, &CGameBoardClosedPrimitives::RegisterProperties);

CGameBoardPlacedShapes::CGameBoardPlacedShapes() { ConstructOwnProperties(); }
CGameBoardPlacedShapes::~CGameBoardPlacedShapes() { DestructOwnProperties(); }
ArrayProperty* CGameBoardPlacedShapes::GetArrayProperty() {
  SGetClassInfo();
  return g_pPlacedArray;
}

void CGameBoardPlacedShapes::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Tazel");
  info->AddProperty(g_pPlacedArray = OwnedArray(
                        "Placed Shapes", "Placed Shape", PROPERTY_OFFSET(ThisClass, m_Shapes.m_Count),
                        PROPERTY_OFFSET(ThisClass, m_Shapes.m_Capacity),
                        PROPERTY_OFFSET(ThisClass, m_Shapes.m_pData), "m_pGameBoardShapePlacedArray",
                        CPropTazelShape::SGetClassInfo(), kPropertyShown));
}

IMPLEMENT_CLASS(CGameBoardPlacedShapes, 1.0f, &CGameBoardPlacedShapes::RegisterProperties);

// The board

CLevelInProgressBoard::CLevelInProgressBoard() = default;

// Each array is destroyed through its descriptor, the same route by which it grew. A board that is
// still installed also uninstalls itself, so later callers get the fallback and not a dangling
// pointer.
CLevelInProgressBoard::~CLevelInProgressBoard() {
  const SBoardArrays& arrays = BoardArrays();
  arrays.m_pStatus->DestructField(this);
  arrays.m_pOpen->DestructField(this);
  arrays.m_pClosed->DestructField(this);
  arrays.m_pPlaced->DestructField(this);
  arrays.m_pWorms->DestructField(this);
  arrays.m_pConveyor->DestructField(this);
  if (g_pBoard == this) g_pBoard = nullptr;
}

// The old records go first, and then one record per glyph is added to each of the four arrays in
// step, so index g means the same glyph in all of them. With count 3 the valid indexes are 0 to 2.
// The worms, the conveyor and the power-ups are left alone.
void CLevelInProgressBoard::SetUpGlyphs(uint32_t count) {
  ClearOpenLists();
  ClearClosedLists();
  ClearPlacedLists();
  ClearGlyphStatuses();
  const SBoardArrays& arrays = BoardArrays();
  for (uint32_t g = 0; g < count; ++g) {
    AppendOwned(arrays.m_pStatus, this, m_GlyphStatus, new CGlyphStatus);
    AppendOwned(arrays.m_pOpen, this, m_GlyphOpen, new CGameBoardOpenPrimitives);
    AppendOwned(arrays.m_pClosed, this, m_GlyphClosed, new CGameBoardClosedPrimitives);
    AppendOwned(arrays.m_pPlaced, this, m_PlacedShapes, new CGameBoardPlacedShapes);
  }
}

bool CLevelInProgressBoard::IsGlyphInPlay(uint32_t glyph) const {
  const CGlyphStatus* status = m_GlyphStatus.GetAt(glyph);
  if (!status) return false;
  // The scroll is added to the glyph's top edge to get its place on the screen. A glyph at y 900
  // is out of play at scroll 0, as 900 is not below 476, and comes into play at scroll -477, where
  // its top is at 423. There is no upper bound, so a glyph scrolled off the top is ruled out only
  // by its status.
  return status->m_Status == GLYPH_EDIT_PLAY && m_VerticalScroll + status->m_Position.y < kInPlayLimit;
}

// A glyph without a record counts as empty, here and in the getters like it, so loops over its
// cells simply do not run.
uint32_t CLevelInProgressBoard::GetNumOpenPrimitives(uint32_t glyph) const {
  const CGameBoardOpenPrimitives* open = m_GlyphOpen.GetAt(glyph);
  return open ? open->m_Primitives.m_Count : 0;
}

CTazelPrimitive* CLevelInProgressBoard::GetOpenPrimitive(uint32_t glyph, uint32_t index) const {
  const CGameBoardOpenPrimitives* open = m_GlyphOpen.GetAt(glyph);
  return open ? open->m_Primitives.GetAt(index) : nullptr;
}

uint32_t CLevelInProgressBoard::GetNumClosedPrimitives(uint32_t glyph) const {
  const CGameBoardClosedPrimitives* closed = m_GlyphClosed.GetAt(glyph);
  return closed ? closed->m_Primitives.m_Count : 0;
}

CTazelPrimitive* CLevelInProgressBoard::GetClosedPrimitive(uint32_t glyph, uint32_t index) const {
  const CGameBoardClosedPrimitives* closed = m_GlyphClosed.GetAt(glyph);
  return closed ? closed->m_Primitives.GetAt(index) : nullptr;
}

namespace {
// A linear search that skips empty slots. The coordinates are the key, so if two cells shared a
// place the earlier one would be returned.
CTazelPrimitive* FindIn(const TOwnedArray<CTazelPrimitive>& cells, uint32_t u, uint32_t v, uint32_t w) {
  for (uint32_t i = 0; i < cells.m_Count; ++i)
    if (cells.m_pData[i] && cells.m_pData[i]->IsAt(u, v, w)) return cells.m_pData[i];
  return nullptr;
}
}  // namespace

CTazelPrimitive* CLevelInProgressBoard::FindOpenPrimitive(uint32_t glyph, uint32_t u, uint32_t v,
                                                          uint32_t w) const {
  const CGameBoardOpenPrimitives* open = m_GlyphOpen.GetAt(glyph);
  return open ? FindIn(open->m_Primitives, u, v, w) : nullptr;
}

CTazelPrimitive* CLevelInProgressBoard::FindClosedPrimitive(uint32_t glyph, uint32_t u, uint32_t v,
                                                            uint32_t w) const {
  const CGameBoardClosedPrimitives* closed = m_GlyphClosed.GetAt(glyph);
  return closed ? FindIn(closed->m_Primitives, u, v, w) : nullptr;
}

// Squared distances are compared, which gives the same order as true distances without a square
// root: from (10, 10) a cell at (13, 14) scores 9 + 16 = 25. The point is measured against the
// cells' stored positions with no scroll added, so it must be in the same coordinates. When no
// cell qualifies the result is null and outGlyph receives -1.
CTazelPrimitive* CLevelInProgressBoard::FindClosestOpenPrimitive(const CIntPair& point,
                                                                 int32_t* outGlyph) const {
  // The largest finite float, so the first cell at any ordinary distance replaces it.
  float best = 3.4028235e38f;
  CTazelPrimitive* result = nullptr;
  int32_t found = -1;
  const float px = static_cast<float>(point.x);
  const float py = static_cast<float>(point.y);
  for (uint32_t g = 0; g < GetNumGlyphs(); ++g) {
    if (!IsGlyphInPlay(g)) continue;
    for (uint32_t i = 0; i < GetNumOpenPrimitives(g); ++i) {
      CTazelPrimitive* cell = GetOpenPrimitive(g, i);
      if (!cell) continue;
      const float dx = cell->GetPositionRef().x - px;
      const float dy = cell->GetPositionRef().y - py;
      const float d = dx * dx + dy * dy;
      if (d < best) {
        best = d;
        result = cell;
        found = static_cast<int32_t>(g);
      }
    }
  }
  if (outGlyph) *outGlyph = found;
  return result;
}

void CLevelInProgressBoard::AddOpenPrimitive(uint32_t glyph, CTazelPrimitive* cell) {
  CGameBoardOpenPrimitives* open = m_GlyphOpen.GetAt(glyph);
  // Ownership has already passed to the board, so a cell for an unknown glyph is deleted here; the
  // caller must not touch it afterwards.
  if (!open) {
    delete cell;
    return;
  }
  AppendOwned(CGameBoardOpenPrimitives::GetArrayProperty(), open, open->m_Primitives, cell);
}

void CLevelInProgressBoard::ClosePrimitive(uint32_t glyph, CTazelPrimitive* cell) {
  CGameBoardOpenPrimitives* open = m_GlyphOpen.GetAt(glyph);
  CGameBoardClosedPrimitives* closed = m_GlyphClosed.GetAt(glyph);
  // Both lists are checked before anything moves, so a cell is never taken out of one without
  // another to receive it.
  if (!open || !closed || !cell) return;
  const int32_t index = IndexIn(open->m_Primitives, cell);
  if (index < 0) return;
  // Detaching comes before appending, so the two lists never own the cell at the same time. The
  // object itself is kept, and pointers to it stay good unless the closed list cannot grow, in
  // which case AppendOwned deletes it. The cell goes to the end of the closed list and the open
  // cells after it move down one index.
  DetachOwned(CGameBoardOpenPrimitives::GetArrayProperty(), open, open->m_Primitives, uint32_t(index));
  AppendOwned(CGameBoardClosedPrimitives::GetArrayProperty(), closed, closed->m_Primitives, cell);
}

// The mirror of ClosePrimitive. The cell returns to the end of the open list, not to its former
// index, so closing and reopening changes the order of the open cells.
void CLevelInProgressBoard::ReopenPrimitive(uint32_t glyph, CTazelPrimitive* cell) {
  CGameBoardOpenPrimitives* open = m_GlyphOpen.GetAt(glyph);
  CGameBoardClosedPrimitives* closed = m_GlyphClosed.GetAt(glyph);
  if (!open || !closed || !cell) return;
  const int32_t index = IndexIn(closed->m_Primitives, cell);
  if (index < 0) return;
  DetachOwned(CGameBoardClosedPrimitives::GetArrayProperty(), closed, closed->m_Primitives, uint32_t(index));
  AppendOwned(CGameBoardOpenPrimitives::GetArrayProperty(), open, open->m_Primitives, cell);
}

// Makes new cells and leaves the definition untouched. Skipped entries leave no gap, so an index
// in the open list need not match one in the definition. Cells are added to those already there;
// call DeleteOpenPrimitives first to replace them.
void CLevelInProgressBoard::BuildGlyphCells(uint32_t glyph, CTazelPrimitive* const* definition,
                                            uint32_t count, const CIntPair& origin, int32_t primitiveType) {
  for (uint32_t i = 0; i < count; ++i) {
    const CTazelPrimitive* source = definition[i];
    if (!source || !IsLoadedCellValid(*source, "Glyph")) continue;
    CTazelPrimitive* cell = CreateBoardPrimitive(source->GetGridType(), source->GetGridU(),
                                                 source->GetGridV(), source->GetGridW(), primitiveType);
    if (!cell) continue;
    // CreateBoardPrimitive is given only the grid type, the place and the primitive type, so the
    // depth has to be copied separately.
    cell->SetPlayableDepth(source->GetPlayableDepth());
    const FPoint& at = cell->GetPositionRef();
    // The new cell starts at its own position in the grid, and the glyph's origin is added to it:
    // (12, 8) with origin (100, 50) becomes (112, 58). The outline is rebuilt after this, once
    // depth and position are final.
    cell->SetPosition(at.x + static_cast<float>(origin.x), at.y + static_cast<float>(origin.y));
    cell->RebuildOutline();
    AddOpenPrimitive(glyph, cell);
  }
}

uint32_t CLevelInProgressBoard::GetNumPlacedShapes(uint32_t glyph) const {
  const CGameBoardPlacedShapes* placed = m_PlacedShapes.GetAt(glyph);
  return placed ? placed->m_Shapes.m_Count : 0;
}

CPropTazelShape* CLevelInProgressBoard::GetPlacedShape(uint32_t glyph, uint32_t index) const {
  const CGameBoardPlacedShapes* placed = m_PlacedShapes.GetAt(glyph);
  return placed ? placed->m_Shapes.GetAt(index) : nullptr;
}

void CLevelInProgressBoard::AddPlacedShape(uint32_t glyph, CPropTazelShape* shape) {
  CGameBoardPlacedShapes* placed = m_PlacedShapes.GetAt(glyph);
  if (!placed) {
    delete shape;
    return;
  }
  AppendOwned(CGameBoardPlacedShapes::GetArrayProperty(), placed, placed->m_Shapes, shape);
}

// Later shapes move down one index and keep their order, so the list stays oldest first.
bool CLevelInProgressBoard::DetachPlacedShape(uint32_t glyph, CPropTazelShape* shape) {
  CGameBoardPlacedShapes* placed = m_PlacedShapes.GetAt(glyph);
  if (!placed) return false;
  const int32_t index = IndexIn(placed->m_Shapes, shape);
  if (index < 0) return false;
  DetachOwned(CGameBoardPlacedShapes::GetArrayProperty(), placed, placed->m_Shapes, uint32_t(index));
  return true;
}

// Searches glyph by glyph for the pointer itself; -1 means that no glyph holds the shape.
int32_t CLevelInProgressBoard::FindGlyphOfPlacedShape(CPropTazelShape* shape) const {
  for (uint32_t g = 0; g < m_PlacedShapes.m_Count; ++g) {
    const CGameBoardPlacedShapes* placed = m_PlacedShapes.m_pData[g];
    if (placed && IndexIn(placed->m_Shapes, shape) >= 0) return static_cast<int32_t>(g);
  }
  return -1;
}

void CLevelInProgressBoard::MovePlacedShapes(const CIntPair& offset) {
  const FPoint delta{static_cast<float>(offset.x), static_cast<float>(offset.y)};
  for (uint32_t g = 0; g < GetNumGlyphs(); ++g)
    for (uint32_t i = 0; i < GetNumPlacedShapes(g); ++i) {
      CPropTazelShape* shape = GetPlacedShape(g, i);
      if (!shape) continue;
      FPoint at;
      shape->GetPosition(at);
      at.x += delta.x;
      at.y += delta.y;
      shape->SetPosition(at);
      // The initial position is set to the new place, not shifted by the offset, so any earlier
      // difference between it and the current position is dropped.
      shape->SetInitialPosition(at);
      // The shape's primitives are moved by the same offset as the shape, which keeps them in line
      // with it without a new layout.
      shape->MovePrimitivesBy(delta);
      // The last layout follows, so moving alone lays nothing out again.
      shape->NoteBuiltPosition(at);
      shape->MarkDirtyArea();
    }
}

void CLevelInProgressBoard::AddWorm(CProp* worm) { AppendOwned(BoardArrays().m_pWorms, this, m_Worms, worm); }

void CLevelInProgressBoard::AddBoardPowerUp(CProp* prop) { m_PowerUps.push_back(prop); }

CProp* CLevelInProgressBoard::GetBoardPowerUp(uint32_t index) const {
  return index < m_PowerUps.size() ? m_PowerUps[index] : nullptr;
}

uint32_t CLevelInProgressBoard::GetNumMetaShapesForCurrentGrid() {
  CPropTazelLevelStyleSheet* level = GetCurrentLevelStyleSheet();
  return level ? level->GetNumMetaShapesForGrid() : 0;
}

// Repairs the stored index as it reads it, because the number of metashapes can change with the
// level and grid. A negative or too large index becomes the last one: with 5 metashapes, both -1
// and 7 give 4. Without any metashapes it returns 0 and leaves the stored value alone.
int32_t CLevelInProgressBoard::GetCurrentMetaShapeIndex() {
  const uint32_t count = GetNumMetaShapesForCurrentGrid();
  if (count == 0) return 0;
  if (m_WhichMetashapeIsCurrent < 0 || uint32_t(m_WhichMetashapeIsCurrent) >= count)
    m_WhichMetashapeIsCurrent = static_cast<int32_t>(count) - 1;
  return m_WhichMetashapeIsCurrent;
}

void CLevelInProgressBoard::SetCurrentMetaShapeIndex(int32_t index) {
  const uint32_t count = GetNumMetaShapesForCurrentGrid();
  // Only the upper end is limited here: with 5 metashapes, 7 is stored as 4. A negative index is
  // stored as it is and turned into the last one by GetCurrentMetaShapeIndex.
  m_WhichMetashapeIsCurrent = count == 0 ? 0 : std::min(index, static_cast<int32_t>(count) - 1);
}

// Removes the per-glyph records themselves, not just their cells. GetNumGlyphs counts this array,
// so the board has no glyphs until SetUpGlyphs runs again; DeleteOpenPrimitives empties one glyph
// and keeps its record.
void CLevelInProgressBoard::ClearOpenLists() { BoardArrays().m_pOpen->SetCount(this, 0); }
void CLevelInProgressBoard::ClearClosedLists() { BoardArrays().m_pClosed->SetCount(this, 0); }
void CLevelInProgressBoard::ClearPlacedLists() { BoardArrays().m_pPlaced->SetCount(this, 0); }
void CLevelInProgressBoard::ClearGlyphStatuses() { BoardArrays().m_pStatus->SetCount(this, 0); }
void CLevelInProgressBoard::ClearWorms() { BoardArrays().m_pWorms->SetCount(this, 0); }
void CLevelInProgressBoard::ClearBoardPowerUps() {
  // The list owns them: nothing else deletes a board power-up that the clean-up has not met.
  std::vector<CProp*> powerUps;
  // The member is emptied before the first delete, so code that runs during a deletion and looks
  // at the board finds an empty list and no pointers to deleted props.
  powerUps.swap(m_PowerUps);
  for (CProp* prop : powerUps) delete prop;
}

void CLevelInProgressBoard::DeleteOpenPrimitives(uint32_t glyph) {
  if (CGameBoardOpenPrimitives* list = m_GlyphOpen.GetAt(glyph)) list->GetArrayProperty()->SetCount(list, 0);
}

void CLevelInProgressBoard::DeleteClosedPrimitives(uint32_t glyph) {
  if (CGameBoardClosedPrimitives* list = m_GlyphClosed.GetAt(glyph))
    list->GetArrayProperty()->SetCount(list, 0);
}

void CLevelInProgressBoard::DeletePlacedShapes(uint32_t glyph) {
  if (CGameBoardPlacedShapes* list = m_PlacedShapes.GetAt(glyph)) list->GetArrayProperty()->SetCount(list, 0);
}

// An index past the end detaches null, and deleting that does nothing. The following cells move
// down one index, so a loop that removes several should run from the end or stay on the same index
// after a removal.
void CLevelInProgressBoard::RemoveOpenPrimitiveAt(uint32_t glyph, uint32_t index) {
  if (CGameBoardOpenPrimitives* list = m_GlyphOpen.GetAt(glyph))
    delete DetachOwned(list->GetArrayProperty(), list, list->m_Primitives, index);
}

bool CLevelInProgressBoard::InsertConveyorItem(uint32_t index, CWrappedPropOnConveyor* item) {
  const uint32_t count = m_Conveyor.m_Count;
  // An index past the end means append: 9 in a list of 3 becomes 3.
  if (index > count) index = count;
  // The third argument asks for the new slot at index, not at the end. With 3 items and index 1,
  // the old items 1 and 2 have to end up at 2 and 3. The code below relies on this, since it
  // deletes what it finds at index before storing the new item.
  BoardArrays().m_pConveyor->SetCount(this, count + 1, static_cast<int32_t>(index));
  if (m_Conveyor.m_Count != count + 1) {
    delete item;
    return false;
  }
  delete m_Conveyor.m_pData[index];
  m_Conveyor.m_pData[index] = item;
  return true;
}

CWrappedPropOnConveyor* CLevelInProgressBoard::DetachConveyorItem(uint32_t index) {
  return DetachOwned(BoardArrays().m_pConveyor, this, m_Conveyor, index);
}

void CLevelInProgressBoard::ClearConveyor() { BoardArrays().m_pConveyor->SetCount(this, 0); }

void CLevelInProgressBoard::DeleteWormAt(uint32_t index) {
  delete DetachOwned(BoardArrays().m_pWorms, this, m_Worms, index);
}

// The vector holds plain pointers, so erasing one does not delete the prop. Later power-ups move
// down one index.
CProp* CLevelInProgressBoard::RemoveBoardPowerUpAt(uint32_t index) {
  if (index >= m_PowerUps.size()) return nullptr;
  CProp* prop = m_PowerUps[index];
  m_PowerUps.erase(m_PowerUps.begin() + index);
  return prop;
}

// Never returns null. The two boards are separate objects and nothing is copied between them, so a
// pointer kept from before a SetLevelInProgressBoard call may refer to the board no longer in use.
CLevelInProgressBoard* GetLevelInProgressBoard() {
  static CLevelInProgressBoard s_Own;
  return g_pBoard ? g_pBoard : &s_Own;
}

// Installs without taking ownership or deleting the previous board; null goes back to the
// fallback.
void SetLevelInProgressBoard(CLevelInProgressBoard* board) { g_pBoard = board; }

// The grid's template supplies the neighbours and the glyph's open list decides which of them
// count. If the template cell has 3 neighbours and 2 of their places are open in the glyph, the
// result is 2. The cell asked about need not be open itself. An unknown grid or a place outside
// the template gives 0.
uint32_t CLevelInProgressBoard::CountOpenNeighbours(uint32_t glyph, uint32_t u, uint32_t v,
                                                    uint32_t w) const {
  const CTazelGridType* grid = GetGridType(GetGameManager().GetCurrentGridType());
  // The tile index is checked before the template is asked for a cell, so a w outside the grid's
  // cell never reaches the lookup.
  if (!grid || w >= grid->GetTilesPerCell()) return 0;
  const CTazelPrimitive* cell =
      grid->GetTemplatePrimitive(static_cast<int32_t>(u), static_cast<int32_t>(v), w);
  if (!cell) return 0;
  uint32_t count = 0;
  for (uint32_t i = 0; i < cell->GetNeighbourCount(); ++i) {
    const CTazelPrimitive* next = cell->GetNeighbour(i);
    if (next && FindOpenPrimitive(glyph, next->GetGridU(), next->GetGridV(), next->GetGridW())) ++count;
  }
  return count;
}

void CLevelInProgressBoard::RecordLevelWon() {
  CPlayerProfile* profile = GetCurrentPlayerProfile();
  // Without a profile the flag stays unset, so a later call can still record the win once a player
  // is current.
  if (!profile || m_bLevelWonRecorded) return;
  profile->RecordLevelResult(LEVEL_RESULT_WON);
  CPlayerLevelStats* stats = profile->GetLevelStats(profile->GetIntegerVariable("level set"),
                                                    profile->GetIntegerVariable("level index"));
  m_bLevelWonRecorded = true;
  const int32_t score = GetAttemptScore();
  // A win that scored nothing (the designers' complete-at-once command) still counts and opens
  // the way on, but sets no record: its few seconds would stand as a best time no play beats.
  if (score > 0) {
    if (static_cast<uint32_t>(score) > stats->m_BestWinScore)
      stats->m_BestWinScore = static_cast<uint32_t>(score);
    const float time = GetPlayTime();
    // A stored time of 0 means that no win has been timed yet. A first win in 95 seconds is
    // therefore stored, one in 80 replaces it and one in 120 does not. Score and time are compared
    // separately, so the two records may come from different wins.
    if (time < stats->m_fBestWinTime || stats->m_fBestWinTime == 0.0f) stats->m_fBestWinTime = time;
  }
  stats->m_Successes += 1;
  // Written at once: nothing later is sure to save, so a quit would lose the win.
  CPlayerProfileSet::GetInstance()->Save();
}
