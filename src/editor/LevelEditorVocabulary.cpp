/*
 * Implements script statements and expressions that work on the running prop, the current level
 * and the game manager's editor settings. A macro writes the constructor, destructor and
 * registration of the classes without properties, so what differs between them is the Execute or
 * Evaluate body. Edits to the glyph list end in AfterGlyphListChange, which drops state tied to
 * the old order, while metashape edits start from the board's current position in the grid's list.
 * Targets are looked up anew on each run; when one is missing a statement does nothing and an
 * expression leaves its result unset.
 */
#include "editor/LevelEditorVocabulary.h"

#include <algorithm>
#include <cmath>

#include "core/MessageBox.h"
#include "core/ObjectFileNames.h"
#include "editor/LevelSetEditorWindow.h"
#include "editor/PropertyWindow.h"
#include "editor/SelectLevelSetWindow.h"
#include "game/BoardState.h"
#include "game/GlyphStyleSheet.h"
#include "game/LevelProp.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "game/MetaShape.h"
#include "game/manager/GameManager.h"
#include "object/BoolProperty.h"
#include "object/ClassInfo.h"
#include "playfield/ParticlePlugin.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "script/ExpressionValue.h"
#include "script/PropButton.h"
#include "script/PropShape.h"

namespace {

// The cast gives null both when nothing is cached under the key and when the cached prop has
// another class.
CPropTazelLevel* CachedLevelProp() {
  return dynamic_cast<CPropTazelLevel*>(GetGameManager().GetKeyProp(KEY_PROP_LEVEL));
}

// The current level, only while the level prop is cached.
CPropTazelLevelStyleSheet* LevelWithLevelProp() {
  // The level does not come from the prop. The prop's presence is only a condition for using the
  // current level.
  return GetGameManager().GetKeyProp(KEY_PROP_LEVEL) != nullptr ? GetCurrentLevelStyleSheet() : nullptr;
}

// All four channels count, so two reds that differ only in alpha, such as 255 and 254, are
// different colours.
bool SameColour(const CColor& a, const CColor& b) {
  return a.GetBlue() == b.GetBlue() && a.GetGreen() == b.GetGreen() && a.GetRed() == b.GetRed() &&
         a.GetAlpha() == b.GetAlpha();
}

// The selection and the undo history name props and a glyph by their place in the old list.
void AfterGlyphListChange() {
  GetGlyphSelection().Clear();
  // The phrases go to the glyphs by place, as the next read of the set gives them.
  if (CPropTazelLevelStyleSheet* level = GetCurrentLevelStyleSheet()) level->DistributeRevealText();
  CGameManager& manager = GetGameManager();
  manager.m_UndoGlyphIndex = 0xFFFFFFFFu;  // no glyph has this index: the next check empties it
  if (manager.GetKeyProp(KEY_PROP_LEVEL) != nullptr) manager.ResetLevelObjects();
}

// The display on the current layout nearest to the prop; the first of equals wins.
CPropTazelMetaShapeDisplay* NearestMetaShapeDisplay(CProp* prop) {
  CPlayfieldLayout* layout = GetCurrentPlayfieldLayout();
  // Null also comes back when no layer holds a display, so callers have to test the result in
  // either case.
  if (!prop || !layout) return nullptr;
  FPoint from;
  prop->GetPosition(from);
  CPropTazelMetaShapeDisplay* nearest = nullptr;
  // Has no meaning until a display is found; the test of nearest below lets the first one in at
  // whatever distance.
  float best = 0.0f;
  for (uint32_t l = 0; l < layout->GetLayerCount(); ++l) {
    CPlayfieldLayer* layer = layout->GetLayer(l);
    // A null layer makes the condition false at once, so it is passed over without being read.
    for (uint32_t p = 0; layer && p < layer->GetPropCount(); ++p) {
      auto* display = dynamic_cast<CPropTazelMetaShapeDisplay*>(layer->GetProp(p));
      if (!display) continue;
      FPoint at;
      display->GetPosition(at);
      // Straight-line distance: for a prop at (0, 0), a display at (3, 4) is 5 away and loses to
      // one at (0, 2).
      const float distance = std::hypot(at.x - from.x, at.y - from.y);
      if (!nearest || distance < best) {
        nearest = display;
        best = distance;
      }
    }
  }
  return nearest;
}

// The current metashape position when it names one of the grid's entries, else -1.
int32_t CurrentMetaShapePosition(CPropTazelLevelStyleSheet* level) {
  const int32_t position = GetLevelInProgressBoard()->GetCurrentMetaShapeIndex();
  // With three entries, positions 0 to 2 pass, while 3 and -1 both give -1. An empty list gives -1
  // for whatever the board holds.
  if (position < 0 || static_cast<uint32_t>(position) >= level->GetNumMetaShapesForGrid()) return -1;
  return position;
}

constexpr const char* kTazelEditor = "Tazel Editor";
// SetCategoryOf reads null as no category and then leaves the ClassInfo alone.
constexpr const char* kNoCategory = nullptr;

void SetCategoryOf(ClassInfo* info, const char* category) {
  if (category) info->SetCategory(category);
}

}  // namespace

CEditorPropertyWindow* OpenGlyphEditorPropertyWindow(CObject* object) {
  // A null object is turned away here because OpenPropertyWindow is also called with null, to
  // close the window, further down.
  if (!object) return nullptr;
  return OpenPropertyWindow(object, GetCurrentLevelSet());
}

// The classes without properties; a null category leaves the class without one. Reach: what
// the class does beyond the level (object/ClassInfo.h).
#define TROVEL_EDITOR_CLASS_BODY_REACHING(Name, Category, Reach) \
  Name::Name() { ConstructOwnProperties(); }                     \
  Name::~Name() { DestructOwnProperties(); }                     \
  void Name::RegisterProperties(ClassInfo* info) {               \
    SetCategoryOf(info, Category);                               \
    info->SetOutsideReach(Reach);                                \
  }                                                              \
  IMPLEMENT_CLASS(Name, 1.0f, &Name::RegisterProperties)
// Reach 0 says that the class stays within the level. A class whose Execute opens windows or
// writes files has to use the longer macro with the matching flag.
#define TROVEL_EDITOR_CLASS_BODY(Name, Category) TROVEL_EDITOR_CLASS_BODY_REACHING(Name, Category, 0)

// Property window

TROVEL_EDITOR_CLASS_BODY_REACHING(CStatementOpenPropertyEditorWindow, kNoCategory, kReachOpensWindows);
void CStatementOpenPropertyEditorWindow::Execute(ScriptExecutionContext&) {
  OpenGlyphEditorPropertyWindow(GetCurrentLevelStyleSheet());
}

TROVEL_EDITOR_CLASS_BODY_REACHING(CStatementOpenPropertyEditorGlyph, kNoCategory, kReachOpensWindows);
void CStatementOpenPropertyEditorGlyph::Execute(ScriptExecutionContext&) {
  // The glyph is passed on untested, since OpenGlyphEditorPropertyWindow returns early for null.
  if (CPropTazelLevelStyleSheet* level = GetCurrentLevelStyleSheet())
    OpenGlyphEditorPropertyWindow(level->GetGlyph(-1));
}

TROVEL_EDITOR_CLASS_BODY(CStatementClosePropertyEditor, kNoCategory);
void CStatementClosePropertyEditor::Execute(ScriptExecutionContext&) {
  // Closing is done by asking for a window on no object, and only while a window is open.
  if (GetCurrentPropertyWindow()) OpenPropertyWindow(nullptr, nullptr);
}

// Colours, line width and particles between my prop and the editor settings

TROVEL_EDITOR_CLASS_BODY(CStatementSetEditorColorToMyColor, kTazelEditor);
void CStatementSetEditorColorToMyColor::Execute(ScriptExecutionContext& context) {
  // Only a button can set the fill colour. A polygon or shape that runs this leaves the setting as
  // it was, although the opposite statement below does colour them.
  if (auto* button = dynamic_cast<CPropButton*>(context.m_pProp))
    GetGameManager().m_FillColour = button->GetDrawColour();
}

TROVEL_EDITOR_CLASS_BODY(CStatementSetMyColorToEditorColor, kTazelEditor);
void CStatementSetMyColorToEditorColor::Execute(ScriptExecutionContext& context) {
  const CColor colour = GetGameManager().m_FillColour;
  CProp* prop = context.m_pProp;
  bool changed = false;
  // Kept apart from the chain below: a button takes the colour through its setter and leaves
  // changed false, so this function does not mark its area dirty.
  if (auto* button = dynamic_cast<CPropButton*>(prop)) button->SetDrawColour(colour);
  // The polygon test comes before the shape test, so a prop that passed both casts would get only
  // m_Color written.
  if (auto* polygon = dynamic_cast<CPropPolygonFilled*>(prop)) {
    polygon->m_Color = colour;
    changed = true;
  } else if (auto* shape = dynamic_cast<CPropShape*>(prop)) {
    shape->m_FillColour = colour;
    changed = true;
  }
  // changed is true only after a cast of prop succeeded, so prop cannot be null here.
  if (changed) prop->MarkDirtyArea();
}

TROVEL_EDITOR_CLASS_BODY(CExpressionIsMyColorTheEditorColor, kTazelEditor);
void CExpressionIsMyColorTheEditorColor::Evaluate(ScriptExecutionContext& context, CExpressionValue& out) {
  if (auto* button = dynamic_cast<CPropButton*>(context.m_pProp))
    out.SetBool(SameColour(button->GetDrawColour(), GetGameManager().m_FillColour));
}

TROVEL_EDITOR_CLASS_BODY(CStatementSetMyLineWidthToEditorLineWidth, kTazelEditor);
void CStatementSetMyLineWidthToEditorLineWidth::Execute(ScriptExecutionContext& context) {
  if (auto* shape = dynamic_cast<CPropShape*>(context.m_pProp)) {
    shape->m_fOutlineWidth = GetGameManager().m_fLineWidth;
    shape->MarkDirtyArea();  // a wider outline covers more than the old drawn area
  }
}

TROVEL_EDITOR_CLASS_BODY(CStatementSetMyOutlineColorToEditorOutlineColor, kTazelEditor);
void CStatementSetMyOutlineColorToEditorOutlineColor::Execute(ScriptExecutionContext& context) {
  if (auto* shape = dynamic_cast<CPropShape*>(context.m_pProp)) {
    shape->m_OutlineColour = GetGameManager().m_OutlineColour;
    // The outline covers the same area as before but has to be drawn again in the new colour.
    shape->MarkDirtyArea();
  }
}

TROVEL_EDITOR_CLASS_BODY(CStatementSetMyParticleIndexToEditorParticleIndex, kTazelEditor);
void CStatementSetMyParticleIndexToEditorParticleIndex::Execute(ScriptExecutionContext& context) {
  const int32_t index = GetGameManager().m_ParticleIndex;
  CProp* prop = context.m_pProp;
  // An index of 0 or less starts nothing, so the prop keeps the particles it has.
  if (index <= 0 || !prop) return;
  CPropPluginParticleSystem* plugin = CPropPluginParticleSystem::FindForProp(prop, false);
  // Leaves a running system alone, so that a script run repeatedly does not start it over. With
  // editor index 5, a prop whose plugin runs system 5 returns here, while a plugin that holds 5
  // but has no running system is activated again.
  if (plugin && plugin->GetRunningSystem() && plugin->m_ParticleSystem == static_cast<uint32_t>(index))
    return;
  ActivateParticleSystemOnProp(prop, static_cast<uint32_t>(index));
}

TROVEL_EDITOR_CLASS_BODY(CStatementSetEditorParticleIndexToMyParticleIndex, kTazelEditor);
void CStatementSetEditorParticleIndexToMyParticleIndex::Execute(ScriptExecutionContext& context) {
  if (!context.m_pProp) return;
  // Takes the number whether or not the system is running. A prop without a particle plugin leaves
  // the editor setting unchanged.
  if (CPropPluginParticleSystem* plugin = CPropPluginParticleSystem::FindForProp(context.m_pProp, false))
    GetGameManager().m_ParticleIndex = static_cast<int32_t>(plugin->m_ParticleSystem);
}

// Metashapes

TROVEL_EDITOR_CLASS_BODY(CStatementAddMetaShapeToLevel, kTazelEditor);
void CStatementAddMetaShapeToLevel::Execute(ScriptExecutionContext&) {
  CPropTazelLevelStyleSheet* level = LevelWithLevelProp();
  if (!level) return;
  // One place after the current position. A position of -1 gives 0, the front of the list, and so
  // does anything lower.
  const int32_t after = std::max(GetLevelInProgressBoard()->GetCurrentMetaShapeIndex() + 1, 0);
  // The place is cut to the list's length: with four entries, current position 2 inserts at 3,
  // while position 9 gives 10, which becomes 4 and appends.
  level->InsertMetaShapeForGrid(std::min(static_cast<uint32_t>(after), level->GetNumMetaShapesForGrid()), 0);
}

TROVEL_EDITOR_CLASS_BODY(CStatementDeleteMetaShapeFromLevel, kTazelEditor);
void CStatementDeleteMetaShapeFromLevel::Execute(ScriptExecutionContext&) {
  // Unlike adding, removal does not ask for a cached level prop.
  CPropTazelLevelStyleSheet* level = GetCurrentLevelStyleSheet();
  if (!level) return;
  const int32_t position = CurrentMetaShapePosition(level);
  // A position outside the list came back as -1, so nothing is removed then.
  if (position >= 0) level->RemoveMetaShapeForGrid(static_cast<uint32_t>(position));
}

TROVEL_EDITOR_CLASS_BODY(
    CStatementSetMetaShapeIndexOfCurrentMetaShapeToMetaShapeIndexOfMetaShapeDisplayClosestToThisProp,
    kTazelEditor);
void CStatementSetMetaShapeIndexOfCurrentMetaShapeToMetaShapeIndexOfMetaShapeDisplayClosestToThisProp::
    Execute(ScriptExecutionContext& context) {
  CPropTazelMetaShapeDisplay* display = NearestMetaShapeDisplay(context.m_pProp);
  CPropTazelLevelStyleSheet* level = LevelWithLevelProp();
  if (!display || !level) return;
  // The running prop only decides which display is the source. The entry that changes is the one
  // at the board's current position.
  const int32_t position = CurrentMetaShapePosition(level);
  if (position < 0) return;
  const int32_t number = display->GetDisplayedMetaShapeIndex();
  // The list stores unsigned numbers, so a negative number on the display is written as 0.
  level->SetMetaShapeForGrid(static_cast<uint32_t>(position), static_cast<uint32_t>(std::max(number, 0)));
}

TROVEL_EDITOR_CLASS_BODY(CExpressionIsNearestMetaShapeDiplayMetaShapeIndexTheCurrentMetaShapeIndex,
                         kTazelEditor);
void CExpressionIsNearestMetaShapeDiplayMetaShapeIndexTheCurrentMetaShapeIndex::Evaluate(
    ScriptExecutionContext& context, CExpressionValue& out) {
  CPropTazelMetaShapeDisplay* display = NearestMetaShapeDisplay(context.m_pProp);
  CPropTazelLevelStyleSheet* level = LevelWithLevelProp();
  if (!display || !level) return;
  // A negative board position is read as entry 0 here, whereas the statement above gives up on it.
  const int32_t position = std::max(GetLevelInProgressBoard()->GetCurrentMetaShapeIndex(), 0);
  const uint32_t current = level->GetMetaShapeForGrid(static_cast<uint32_t>(position));
  // Compared as signed numbers, so a display showing -1 does not match an entry of 0.
  out.SetBool(display->GetDisplayedMetaShapeIndex() == static_cast<int32_t>(current));
}

TROVEL_EDITOR_CLASS_BODY(CStatementClearMetaShapeDisplayCompleted, kTazelEditor);
void CStatementClearMetaShapeDisplayCompleted::Execute(ScriptExecutionContext&) {
  // The display is found by class among the visible props, so it does not matter which prop runs
  // the script.
  if (auto* display = dynamic_cast<CPropTazelMetaShapeDisplay*>(
          FindVisibleGameProp(CPropTazelMetaShapeDisplay::SGetClassInfo())))
    display->ClearCompleted();
}

// The level set and its glyphs

TROVEL_EDITOR_CLASS_BODY_REACHING(CStatementSaveCurrentLevelSet, kTazelEditor, kReachWritesFiles);
void CStatementSaveCurrentLevelSet::Execute(ScriptExecutionContext&) {
  CPropTazelLevelSet* set = GetCurrentLevelSet();
  if (!set) return;
  DString text;
  // A set deleted in this run is not written back, whatever still names it.
  if (set->IsDeleted()) {
    text.Format("The level set \"%s\" was deleted and is not saved.", set->GetName().GetText());
  } else {
    // Success ends without a message. The two failures each format their own text and share the
    // message box below.
    if (GetGameManager().SaveCurrentLevelSet()) return;
    text.Format("The level set \"%s\" could not be saved.", set->GetName().GetText());
  }
  ShowMessageBox("Save Level Set", text.GetText());
}

TROVEL_EDITOR_CLASS_BODY(CStatementDeleteGlyphFromLevel, kTazelEditor);
void CStatementDeleteGlyphFromLevel::Execute(ScriptExecutionContext&) {
  CPropTazelLevelStyleSheet* level = GetCurrentLevelStyleSheet();
  if (!level) return;
  const uint32_t index = level->GetRecentlyEditedGlyph();
  // The lookup also checks the index: in a list without that glyph it gives null, and nothing has
  // been cleared or forgotten yet.
  CPropTazelGlyphStyleSheet* glyph = level->GetGlyph(static_cast<int32_t>(index));
  if (!glyph) return;
  // Its props go with it: nothing may keep pointing at them.
  GetGlyphSelection().Clear();
  // This and the clearing above have to come before DeleteGlyph, while the glyph and its props
  // still exist.
  ForgetObjectInPropertyHistory(glyph);
  level->DeleteGlyph(index);
  AfterGlyphListChange();
}

TROVEL_EDITOR_CLASS_BODY(CStatementAddGlyphToLevel, kTazelEditor);
void CStatementAddGlyphToLevel::Execute(ScriptExecutionContext&) {
  CPropTazelLevelStyleSheet* level = LevelWithLevelProp();
  if (!level) return;
  auto* glyph = new CPropTazelGlyphStyleSheet();
  glyph->ResetAllPropertiesToDefault();
  // Directly after the edited glyph but not past the end: with five glyphs and index 4 edited the
  // place is 5, an append. In an empty list with index 0 it is min(0, 1) = 0.
  const uint32_t at = std::min(level->GetNumGlyphs(), level->GetRecentlyEditedGlyph() + 1);
  if (level->InsertGlyph(at, glyph)) AfterGlyphListChange();
}

namespace {

void MoveEditedGlyph(int32_t step) {
  CPropTazelLevelStyleSheet* level = LevelWithLevelProp();
  if (!level) return;
  const uint32_t index = level->GetRecentlyEditedGlyph();
  // Signed and 64 bits wide, so index 0 with step -1 gives -1 and is refused instead of wrapping
  // to a huge number. With three glyphs, index 2 with step 1 gives 3 and is refused as well.
  const int64_t other = static_cast<int64_t>(index) + step;
  if (index >= level->GetNumGlyphs() || other < 0 || other >= level->GetNumGlyphs()) return;
  level->SwapGlyphs(index, static_cast<uint32_t>(other));
  AfterGlyphListChange();
}

}  // namespace

TROVEL_EDITOR_CLASS_BODY(CStatementMoveGlyphUp, kTazelEditor);
void CStatementMoveGlyphUp::Execute(ScriptExecutionContext&) { MoveEditedGlyph(-1); }

TROVEL_EDITOR_CLASS_BODY(CStatementMoveGlyphDown, kTazelEditor);
void CStatementMoveGlyphDown::Execute(ScriptExecutionContext&) { MoveEditedGlyph(1); }

// Written out by hand, since the macro's RegisterProperties has no place for this class's
// property.
CStatementTestTransition::CStatementTestTransition() { ConstructOwnProperties(); }
CStatementTestTransition::~CStatementTestTransition() { DestructOwnProperties(); }

void CStatementTestTransition::Execute(ScriptExecutionContext&) {
  // Any nonzero byte counts as set. Without a cached level prop there is nothing to preview on.
  if (CPropTazelLevel* levelProp = CachedLevelProp())
    levelProp->StartEditorGlyphTransition(m_bTestNextGlyphTransition != 0);
}

void CStatementTestTransition::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Tazel Editor");
  // The property reaches the byte through its offset in the object, so the member and this line
  // have to change together.
  info->AddProperty(new CBoolProperty("Test Next Glyph Transition",
                                      PROPERTY_OFFSET(CStatementTestTransition, m_bTestNextGlyphTransition),
                                      1, 0, kPropertyShown, 0, nullptr));
}

IMPLEMENT_CLASS(CStatementTestTransition, 1.0f, &CStatementTestTransition::RegisterProperties);

TROVEL_EDITOR_CLASS_BODY_REACHING(CStatementOpenLevelSetEditorWindow, kNoCategory, kReachOpensWindows);
void CStatementOpenLevelSetEditorWindow::Execute(ScriptExecutionContext&) {
  OpenLevelSetEditorWindow(GetLevelSetWindowRoot());
}
