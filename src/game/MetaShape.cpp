/*
 * Defines figures made of several shapes and the display that shows one and notices when placed
 * shapes form it. An element gives a shape type, an angle and an offset from the figure's origin.
 * The display takes its figure from its own property or from the level, builds shapes for it when
 * drawn, and on Update searches the board for a placement that fits every element. FindCompletion
 * stores the glyph, origin and angle it found; the flashing and the spawned object read them, so
 * they must run after it succeeds. The completed flag then stops the search until Reset or a
 * different level figure clears it.
 */
#include "game/MetaShape.h"

#include <cmath>

#include "core/Application.h"
#include "game/BoardState.h"
#include "game/GameServices.h"
#include "game/LevelProp.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "game/Shape.h"
#include "game/ShapePlaySet.h"
#include "game/ShapeSearch.h"
#include "game/ShapeStyleSheet.h"
#include "object/ArrayProperty.h"
#include "object/BoolProperty.h"
#include "object/FloatProperty.h"
#include "object/IntProperty.h"
#include "object/ObjectPointerProperty.h"
#include "object/ResourceReferenceProperty.h"
#include "object/StaticInit.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

// Set by RegisterProperties. AfterRead and AddElement resize the element list through it, so the
// class must be registered before either runs.
ArrayProperty* g_pElementArray = nullptr;

// The current level while a level prop is on screen; null when none is shown.
CPropTazelLevelStyleSheet* ShownLevel() {
  if (!FindVisibleGameProp(CPropTazelLevel::SGetClassInfo()) || !GetCurrentLevelSet()) return nullptr;
  return GetCurrentLevelStyleSheet();
}

void SinCosDegrees(float degrees, float& s, float& c) { TableSinCos(degrees * kDegreesToRadians, &s, &c); }

// Turns an offset by the angle whose sine and cosine are given. At 90 degrees (s = 1, c = 0) the
// offset (10, 0) becomes (0, -10).
FPoint TurnedOffset(const CFloatPair& offset, float s, float c) {
  return FPoint{offset.x * c + offset.y * s, offset.y * c - offset.x * s};
}

// Within a degree of the expected angle, up to the kind's symmetry.
bool AnglesMatch(float shapeAngle, float expected, uint32_t order) {
  // Tries the difference plus each multiple of the symmetry step. With order 4 the step is 90: a
  // shape at 270 against an expected 0 fails at 270 and matches at 360.
  float d = shapeAngle - expected;
  const float step = 360.0f / static_cast<float>(order);
  for (uint32_t k = 0; k < order; ++k) {
    // Folds the difference into a distance from the nearest full turn, so 359.5 counts as 0.5 and
    // passes. The inner fabs is needed because fmod keeps the sign of a negative argument.
    if (std::fabs(std::fmod(std::fabs(d) + 180.0f, 360.0f) - 180.0f) < 1.0f) return true;
    d += step;
  }
  return false;
}

// A missing style sheet counts as order 1, which leaves one angle to try and keeps 360 / order
// valid.
uint32_t SymmetryOf(int32_t sheetIndex) {
  const CPropTazelShapeStyleSheet* sheet = GetShapeStyleSheetList().GetAt(sheetIndex);
  return sheet ? sheet->GetSymmetryOrder() : 1;
}

// The walk shared by the plain and the flashing match; flash null only tests.
bool MatchFrom(CTazelMetaShapeStyleSheet* metaShape, uint32_t firstElement, uint32_t glyph,
               const FPoint& point, float angle, const CPropTazelMetaShapeDisplay* flash) {
  if (!metaShape) return false;
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  float s = 0.0f;
  float c = 1.0f;
  // The figure's turn is the same for all elements, so one sine and cosine serve the whole walk.
  SinCosDegrees(angle, s, c);
  for (uint32_t e = firstElement; e < metaShape->GetElementCount(); ++e) {
    const CTazelMetaShapeElement* element = metaShape->GetElement(e);
    // Empty slots are passed over and do not keep the figure from being complete.
    if (!element) continue;
    const FPoint turned = TurnedOffset(element->m_ShapeOffset, s, c);
    // Offsets are used at full size here; the metashape's scale affects just the display.
    const FPoint expected{point.x + turned.x, point.y + turned.y};
    const float expectedAngle = angle + element->m_fShapeAngle;
    const uint32_t order = SymmetryOf(element->m_ShapeType);
    bool matched = false;
    for (uint32_t i = 0; i < board->GetNumPlacedShapes(glyph) && !matched; ++i) {
      CPropTazelShape* placed = board->GetPlacedShape(glyph, i);
      if (!placed || placed->GetStyleSheetIndex() != element->m_ShapeType) continue;
      FPoint at;
      placed->GetPosition(at);
      const float dx = at.x - expected.x;
      const float dy = at.y - expected.y;
      // The placed shape must lie less than 4 units from the expected point, compared as squares:
      // (3, 2) gives 13 and passes, (4, 0) gives 16 and does not.
      if (dx * dx + dy * dy >= 16.0f) continue;
      if (!AnglesMatch(placed->GetAngle(), expectedAngle, order)) continue;
      matched = true;
      // Flashing starts as each element is matched, before later ones are tested. A walk that
      // fails halfway would leave the earlier shapes flashing, so pass a display only for a
      // placement already known to fit.
      if (flash)
        placed->StartFlash(static_cast<int32_t>(flash->m_NumberOfFlashes), flash->m_fSecondsPerFlash);
    }
    if (!matched) return false;
  }
  return true;
}

}  // namespace

// Elements

CTazelMetaShapeElement::CTazelMetaShapeElement() { ConstructOwnProperties(); }
CTazelMetaShapeElement::~CTazelMetaShapeElement() { DestructOwnProperties(); }

void CTazelMetaShapeElement::RegisterProperties(ClassInfo* info) {
  info->AddProperty(new CResourceReferenceProperty("Shape Type", PROPERTY_OFFSET(ThisClass, m_ShapeType),
                                                   sizeof(int32_t), 0, &GetShapeStyleSheetList(),
                                                   kPropertyShown, nullptr));
  info->AddProperty(CFloatPropertyWithUnits("Shape Angle", "degrees",
                                            PROPERTY_OFFSET(ThisClass, m_fShapeAngle), sizeof(float), 0,
                                            kPropertyShown, 0.0f, nullptr, -360.0f, 360.0f, 1.0f));
  info->AddProperty(new CFloatPairProperty("Shape Offset", PROPERTY_OFFSET(ThisClass, m_ShapeOffset),
                                           sizeof(CFloatPair), 0, kPropertyShown, 0.0f, 0.0f, nullptr));
}

IMPLEMENT_CLASS(CTazelMetaShapeElement, 1.0f, &CTazelMetaShapeElement::RegisterProperties);

// Metashapes

CTazelMetaShapeStyleSheet::CTazelMetaShapeStyleSheet() { ConstructOwnProperties(); }
CTazelMetaShapeStyleSheet::~CTazelMetaShapeStyleSheet() { DestructOwnProperties(); }

void CTazelMetaShapeStyleSheet::AfterRead(CObjectSlot* replacementSlot) {
  // Drops empty entries from the end backwards, so a removal does not shift entries still to be
  // visited. With empties at 1 and 2 of four, 2 goes first and then 1.
  for (uint32_t i = m_Elements.m_Count; i-- > 0;)
    if (m_Elements.m_pData[i] == nullptr) g_pElementArray->RemoveElementAt(this, i);
  CObject::AfterRead(replacementSlot);
}

// A metashape stores no grid of its own. Its first element's shape type is looked up in the play
// sets, and the first set that holds it gives the grid. The result is -1 for a metashape without
// elements or a shape found in no set.
int32_t CTazelMetaShapeStyleSheet::GetGridType() const {
  if (m_Elements.m_Count == 0) return -1;
  const CTazelMetaShapeElement* first = m_Elements.m_pData[0];
  if (!first) return -1;
  CShapePlaySetList& sets = GetShapePlaySetList();
  for (int32_t i = 0; i < sets.GetCount(); ++i) {
    const CPropTazelShapePlaySet* set = sets.GetAt(i);
    if (!set) continue;
    const uint32_t total = set->GetTotalShapeCount();
    for (uint32_t j = 0; j < total; ++j)
      if (set->GetShape(j) == first->m_ShapeType) return set->m_GridForSet;
  }
  return -1;
}

// Takes ownership of the element in both outcomes: it is stored, or deleted when the list could
// not grow.
void CTazelMetaShapeStyleSheet::AddElement(CTazelMetaShapeElement* element) {
  const uint32_t count = m_Elements.m_Count;
  g_pElementArray->SetCount(this, count + 1);
  if (m_Elements.m_Count != count + 1) {
    delete element;
    return;
  }
  // Frees whatever SetCount put into the new slot before the element replaces it; deleting null
  // does nothing.
  delete m_Elements.m_pData[count];
  m_Elements.m_pData[count] = element;
}

void CTazelMetaShapeStyleSheet::RegisterProperties(ClassInfo* info) {
  info->AddProperty(new CFloatPairProperty("Position Offset", PROPERTY_OFFSET(ThisClass, m_PositionOffset),
                                           sizeof(CFloatPair), 0, kPropertyShown, 0.0f, 0.0f, nullptr));
  info->AddProperty(new CFloatProperty("Shape Scale", PROPERTY_OFFSET(ThisClass, m_fShapeScale),
                                       sizeof(float), 0, kPropertyShown, 1.0f, nullptr, 0.0f, 1.0f, 0.01f));
  // The descriptor reaches count, capacity and data through their offsets in the object, and the
  // pointer to it is kept for AddElement and AfterRead.
  info->AddProperty(g_pElementArray = new ArrayProperty(
                        "Shapes", PROPERTY_OFFSET(ThisClass, m_Elements.m_Count), sizeof(uint32_t),
                        PROPERTY_OFFSET(ThisClass, m_Elements.m_Capacity), sizeof(uint32_t),
                        PROPERTY_OFFSET(ThisClass, m_Elements.m_pData), sizeof(CTazelMetaShapeElement**),
                        "m_pMetaShapeElements", false,
                        new CObjectPointerProperty("Shape", 0, sizeof(CObject*), 0,
                                                   CTazelMetaShapeElement::SGetClassInfo(), kPropertyShown),
                        kPropertyShown, nullptr));
}

IMPLEMENT_CLASS(CTazelMetaShapeStyleSheet, 1.0f, &CTazelMetaShapeStyleSheet::RegisterProperties);

CMetaShapeList& GetMetaShapeList() {
  // Created on the first call, so code running during static initialisation can ask for the list
  // in whatever order.
  static CMetaShapeList s_List("MetaShapeStyleSheet");
  return s_List;
}

// Starting at or past the last element leaves nothing to check and counts as complete, which
// includes a metashape with no elements. A null metashape is not complete.
bool IsMetaShapeCompletedAt(CTazelMetaShapeStyleSheet* metaShape, uint32_t firstElement, uint32_t glyph,
                            const FPoint& point, float angle) {
  if (metaShape && firstElement >= metaShape->GetElementCount()) return true;
  return MatchFrom(metaShape, firstElement, glyph, point, angle, nullptr);
}

// The display

CPropTazelMetaShapeDisplay::CPropTazelMetaShapeDisplay() { ConstructOwnProperties(); }

CPropTazelMetaShapeDisplay::~CPropTazelMetaShapeDisplay() {
  DeleteBuiltShapes();
  DestructOwnProperties();
}

// The shapes are created in BuildShapes and held by plain pointers, so this display must free them
// itself.
void CPropTazelMetaShapeDisplay::DeleteBuiltShapes() {
  for (CPropTazelShape* shape : m_BuiltShapes) delete shape;
  m_BuiltShapes.clear();
}

// Lets Update search again, and makes the next Draw rebuild the shapes, as -1 differs from the
// index of a displayed figure.
void CPropTazelMetaShapeDisplay::Reset() {
  m_bCompleted = 0;
  m_BuiltFor = -1;
}

// The display's own metashape wins over the level's. With no level on screen the last level figure
// is kept, so the picture does not change when the level goes away.
int32_t CPropTazelMetaShapeDisplay::GetDisplayedMetaShapeIndex() {
  if (m_OptionalMetaShape != 0) return m_OptionalMetaShape;
  CPropTazelLevelStyleSheet* level = ShownLevel();
  if (!level) return m_LastLevelMetaShape;
  const int32_t current = GetLevelInProgressBoard()->GetCurrentMetaShapeIndex();
  // The board's number counts the level entries that fit the current grid, not places in the
  // metashape list; a negative one is taken as the first.
  return static_cast<int32_t>(level->GetMetaShapeForGrid(static_cast<uint32_t>(current < 0 ? 0 : current)));
}

// Has a side effect: when the level moves on to another figure, the completed flag is cleared. The
// same figure twice in a row does not clear it. A figure set by the display's own property leaves
// the flag alone too.
CTazelMetaShapeStyleSheet* CPropTazelMetaShapeDisplay::GetDisplayedMetaShape() {
  const int32_t index = GetDisplayedMetaShapeIndex();
  if (m_OptionalMetaShape == 0 && index != m_LastLevelMetaShape) {
    m_LastLevelMetaShape = index;
    m_bCompleted = 0;
  }
  return GetMetaShapeList().GetAt(index);
}

void CPropTazelMetaShapeDisplay::FlashMatchedShapes() {
  MatchFrom(GetDisplayedMetaShape(), 0, m_CompletionGlyph, m_CompletionPoint, m_fCompletionAngle, this);
}

// Uses the first element as an anchor: each placed shape of its type suggests where the whole
// figure would lie, and that guess is tested against all elements. The first fit ends the search.
bool CPropTazelMetaShapeDisplay::FindCompletion() {
  // Only a level in play completes figures.
  if (!FindPlayLevelProp()) return false;
  CTazelMetaShapeStyleSheet* metaShape = GetDisplayedMetaShape();
  if (!metaShape) return false;
  const CTazelMetaShapeElement* first = nullptr;
  // Slots may be empty, so the anchor is the first element present, and a figure without one
  // cannot be completed.
  for (uint32_t e = 0; e < metaShape->GetElementCount() && !first; ++e) first = metaShape->GetElement(e);
  if (!first) return false;
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  for (uint32_t g = 0; g < board->GetNumGlyphs(); ++g) {
    if (!board->IsGlyphInPlay(g)) continue;
    for (uint32_t i = 0; i < board->GetNumPlacedShapes(g); ++i) {
      CPropTazelShape* placed = board->GetPlacedShape(g, i);
      if (!placed || placed->GetStyleSheetIndex() != first->m_ShapeType) continue;
      FPoint at;
      placed->GetPosition(at);
      // The angle the whole figure must have for its first element to look like this placed shape.
      float a = placed->GetAngle() - first->m_fShapeAngle;
      const uint32_t order = SymmetryOf(placed->GetStyleSheetIndex());
      // A symmetric shape looks the same at several angles, yet each puts the figure's origin
      // elsewhere, so all of them are tried.
      for (uint32_t k = 0; k < order; ++k) {
        float s = 0.0f;
        float c = 1.0f;
        SinCosDegrees(a, s, c);
        const FPoint turned = TurnedOffset(first->m_ShapeOffset, s, c);
        // Steps back from the placed shape to the figure's origin. For an anchor with offset (10,
        // 0) and angle 0, placed at (110, 50) and turned 90, the offset turns to (0, -10) and the
        // origin is (110, 60). With order 2 the next try is -90, giving (110, 40).
        const FPoint origin{at.x - turned.x, at.y - turned.y};
        if (IsMetaShapeCompletedAt(metaShape, 0, g, origin, a)) {
          // Kept for FlashMatchedShapes and SpawnCompletionObject, which repeat no search.
          m_CompletionGlyph = g;
          m_CompletionPoint = origin;
          m_fCompletionAngle = a;
          return true;
        }
        a -= 360.0f / static_cast<float>(order);
      }
    }
  }
  return false;
}

void CPropTazelMetaShapeDisplay::Update(float seconds) {
  // The flag is tested first, so once a figure is completed the board is no longer searched.
  if (!m_bCompleted && FindCompletion()) {
    if (m_pCompletionStatement) CStatement::ExecuteForProp(m_pCompletionStatement, this, seconds);
    for (CPropTazelShape* shape : m_BuiltShapes)
      shape->StartFlash(static_cast<int32_t>(m_NumberOfFlashes), m_fSecondsPerFlash);
    FlashMatchedShapes();
    SpawnCompletionObject();
    // Makes the statement, the flashes and the spawned object happen once per completion instead
    // of on each update.
    m_bCompleted = 1;
  }
  // The built shapes belong to no layer here, so the display passes the time on to them; their
  // flashes depend on it.
  for (CPropTazelShape* shape : m_BuiltShapes) shape->Update(seconds);
}

// Builds one shape per element present, in element order; IsUpToDate walks both lists in step and
// relies on that order.
void CPropTazelMetaShapeDisplay::BuildShapes() {
  FPoint position;
  GetPosition(position);
  DeleteBuiltShapes();
  CTazelMetaShapeStyleSheet* metaShape = GetDisplayedMetaShape();
  if (metaShape) {
    const float scale = metaShape->m_fShapeScale;
    for (uint32_t e = 0; e < metaShape->GetElementCount(); ++e) {
      const CTazelMetaShapeElement* element = metaShape->GetElement(e);
      if (!element) continue;
      auto* shape = new CPropTazelShape;
      shape->SetStyleSheetIndex(element->m_ShapeType);
      shape->SetShapeScale(scale);
      // The scale shrinks the distances between shapes but not the metashape's position offset.
      // With the display at x 100, scale 0.5, element offset 20 and position offset 4, the shape
      // goes to 100 + 10 + 4 = 114.
      shape->SetAngleAndPosition(
          element->m_fShapeAngle,
          FPoint{position.x + scale * element->m_ShapeOffset.x + metaShape->m_PositionOffset.x,
                 position.y + scale * element->m_ShapeOffset.y + metaShape->m_PositionOffset.y});
      shape->BuildPrimitives();
      m_BuiltShapes.push_back(shape);
    }
  }
  // Recorded even when there is no such metashape, so an empty display counts as up to date and is
  // not rebuilt on each draw.
  m_BuiltFor = GetDisplayedMetaShapeIndex();
}

// Compares the index, the shape types and the angles, but not offsets or scale. While the level
// editor window is open the shapes are rebuilt on each draw, so edits to those show as well.
bool CPropTazelMetaShapeDisplay::IsUpToDate() {
  if (IsLevelEditorWindowOpen()) return false;
  if (GetDisplayedMetaShapeIndex() != m_BuiltFor) return false;
  CTazelMetaShapeStyleSheet* metaShape = GetMetaShapeList().GetAt(m_BuiltFor);
  uint32_t built = 0;
  if (metaShape) {
    for (uint32_t e = 0; e < metaShape->GetElementCount(); ++e) {
      const CTazelMetaShapeElement* element = metaShape->GetElement(e);
      if (!element) continue;
      if (built >= m_BuiltShapes.size()) return false;
      // Advances for elements present only, as BuildShapes made no shape for an empty slot.
      const CPropTazelShape* shape = m_BuiltShapes[built++];
      if (shape->GetStyleSheetIndex() != element->m_ShapeType || shape->GetAngle() != element->m_fShapeAngle)
        return false;
    }
  }
  // Shapes left over mean that elements have been removed since the build.
  return built == m_BuiltShapes.size();
}

void CPropTazelMetaShapeDisplay::SpawnCompletionObject() {
  if (!m_pObjectToSpawn) return;
  CPlayfieldLayout* top = GetPlayfieldStack().GetTopLayout();
  // Picks the last layer of the top layout; the count is tested first because an empty layout has
  // no last index.
  CPlayfieldLayer* layer = top && top->GetLayerCount() ? top->GetLayer(top->GetLayerCount() - 1) : nullptr;
  if (!layer) return;
  CObject* copy = m_pObjectToSpawn->Clone();
  if (!copy) return;
  // The copy is checked before the cast, and one that is not a prop is deleted here since no layer
  // would take it.
  if (!copy->IsKindOf(CProp::SGetClassInfo())) {
    delete copy;
    return;
  }
  auto* prop = static_cast<CProp*>(copy);
  CFloatPair offset{0.0f, 0.0f};
  if (CTazelMetaShapeStyleSheet* metaShape = GetMetaShapeList().GetAt(GetDisplayedMetaShapeIndex()))
    offset = metaShape->m_PositionOffset;
  float s = 0.0f;
  float c = 1.0f;
  // The negated angle together with the swapped signs below gives the same turn as TurnedOffset
  // with the plain angle.
  TableSinCos(-m_fCompletionAngle * kDegreesToRadians, &s, &c);
  const FPoint turned{offset.x * c - offset.y * s, offset.x * s + offset.y * c};
  // BuildShapes adds the position offset to get from the display to the figure, so subtracting it,
  // turned with the figure, gives the matching point on the board. For an origin of (110, 60), an
  // angle of 90 and an offset of (10, 0), the object goes to (110, 70).
  const FPoint at{m_CompletionPoint.x - turned.x, m_CompletionPoint.y - turned.y};
  prop->SetInitialPosition(at);
  prop->SetPosition(at);
  layer->AddProp(prop);
}

void CPropTazelMetaShapeDisplay::Draw() {
  // Must come before the completed test. After a completion Update no longer asks for the figure,
  // so it is the rebuild, through GetDisplayedMetaShape, that notices a new level figure and
  // clears the flag.
  if (!IsUpToDate()) BuildShapes();
  if (!m_bDrawWhenCompleted && m_bCompleted) return;
  for (CPropTazelShape* shape : m_BuiltShapes) shape->DrawInList();
}

void CPropTazelMetaShapeDisplay::RegisterProperties(ClassInfo* info) {
  info->AddProperty(new CBoolProperty("Draw When Completed", PROPERTY_OFFSET(ThisClass, m_bDrawWhenCompleted),
                                      1, 0, kPropertyShown, 1, nullptr));
  info->AddProperty(new CUIntProperty("Number Of Flashes When Completed",
                                      PROPERTY_OFFSET(ThisClass, m_NumberOfFlashes), sizeof(uint32_t), 0,
                                      kPropertyShown, 3, nullptr, 0, 0));
  info->AddProperty(CFloatPropertyWithUnits("Seconds Per Flash When Completed", "seconds",
                                            PROPERTY_OFFSET(ThisClass, m_fSecondsPerFlash), sizeof(float), 0,
                                            kPropertyShown, 1.0f, nullptr, 0.0f, 60.0f, 0.1f));
  info->AddProperty(new CObjectPointerProperty("Object To Spawn When Completed",
                                               PROPERTY_OFFSET(ThisClass, m_pObjectToSpawn), sizeof(CObject*),
                                               0, CProp::SGetClassInfo(), kPropertyShown));
  info->AddProperty(
      new CObjectPointerProperty("Completion Statement", PROPERTY_OFFSET(ThisClass, m_pCompletionStatement),
                                 sizeof(CObject*), 0, CStatement::SGetClassInfo(), kPropertyShown));
  // Index 0 stands for no choice: the display then follows the level.
  info->AddProperty(new CResourceReferenceProperty(
      "Optional MetaShape To Display", PROPERTY_OFFSET(ThisClass, m_OptionalMetaShape), sizeof(int32_t), 0,
      &GetMetaShapeList(), kPropertyShown, nullptr));
}

IMPLEMENT_CLASS(CPropTazelMetaShapeDisplay, 1.0f, &CPropTazelMetaShapeDisplay::RegisterProperties);

// The statement

void CStatementSetDoDrawWhenCompleted::Execute(ScriptExecutionContext& context) {
  // Changes the one display the search returns. With none visible nothing is set, but the
  // statement still finishes.
  CProp* found = GetPlayfieldStack().FindVisiblePropOfClass(CPropTazelMetaShapeDisplay::SGetClassInfo());
  if (found) static_cast<CPropTazelMetaShapeDisplay*>(found)->m_bDrawWhenCompleted = m_bDrawWhenCompleted;
  Finish(context);
}

void CStatementSetDoDrawWhenCompleted::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Tazel");
  info->AddProperty(new CBoolProperty("Draw when completed", PROPERTY_OFFSET(ThisClass, m_bDrawWhenCompleted),
                                      1, 0, kPropertyShown, 1, nullptr));
}

IMPLEMENT_CLASS(CStatementSetDoDrawWhenCompleted, 1.0f,
                &CStatementSetDoDrawWhenCompleted::RegisterProperties);

// A missing metashape gives -1, the same answer as one whose shape is in no play set.
int32_t GetMetaShapeGridType(int32_t index) {
  const CTazelMetaShapeStyleSheet* metaShape = GetMetaShapeList().GetAt(index);
  return metaShape ? metaShape->GetGridType() : -1;
}

// The list is handed to the start-up.
namespace {

void InstallMetaShapeList() { SetGameList("MetaShapeStyleSheet", &GetMetaShapeList()); }

// Nothing refers to this object by name; it is there to pass the installer on, which has no other
// caller here.
const CStaticInitCall s_InstallMetaShapeList(&InstallMetaShapeList);

}  // namespace
