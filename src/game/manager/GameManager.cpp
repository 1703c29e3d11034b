/*
 * Drives the level screen through one shared manager that plays, pauses or edits it. SetMode looks
 * the key props up again and decides whether play goes on or the level's objects start afresh;
 * weak watches empty a prop's slot when it dies. Each Update first reads the editor settings from
 * the profile, so a level set changed there is noticed before any editing is done. In the glyph
 * editor the selection, the shape edit host and an undo history of whole glyph clones work on the
 * current glyph. The placed prop at the end only forwards its calls to the manager.
 */
#include "game/manager/GameManager.h"

#include <algorithm>

#include "frame/DirtyRectFrame.h"
#include "game/BoardServices.h"
#include "game/Conveyor.h"
#include "game/GlyphStyleSheet.h"
#include "game/GridTypes.h"
#include "game/LevelProp.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "game/LevelText.h"
#include "game/MetaShape.h"
#include "game/ShapePlaySet.h"
#include "game/elements/Falcons.h"
#include "game/elements/Obelisk.h"
#include "game/elements/TazelRank.h"
#include "game/elements/Trap.h"
#include "game/elements/TrashCan.h"
#include "game/manager/GlyphShapeEditHost.h"
#include "object/ClassList.h"
#include "platform/GameBase.h"
#include "platform/InputMessages.h"
#include "platform/Keyboard.h"
#include "platform/ScreenFrame.h"
#include "player/LevelInProgress.h"
#include "player/PlayerProfileSet.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "script/PropFrameSequence.h"
#include "script/PropServices.h"
#include "script/SmallProps.h"

namespace {

CJWindow* g_pRootWindowForTest = nullptr;

// clang-format off
const char* const kKeyPropClasses[KEY_PROP_COUNT] = {
    "CPropTazelLevel",           "CPropTazelObelisk",         "CPropTazelTrap",
    "CPropTazelShapeConveyor",   "CPropTazelLevelText",       "CTazelRank",
    "CPropTazelFalconGenerator", "CPropTazelTrashCan",        "CPropTazelMetaShapeDisplay",
};
// clang-format on
const char* g_KeyPropClasses[KEY_PROP_COUNT] = {};  // a test's own names, else null

// Does no range check: kind must be below KEY_PROP_COUNT. A name set by a test wins over the
// game's own.
const char* KeyPropClass(uint32_t kind) {
  return g_KeyPropClasses[kind] ? g_KeyPropClasses[kind] : kKeyPropClasses[kind];
}

// The first prop of the class in the visible layouts, lowest layout first, then layer and
// prop order; null while the class is not registered.
CProp* FindVisiblePropOfClass(const char* className) {
  ClassInfo* info = className ? GetClassList()->Find(className) : nullptr;
  if (info == nullptr) return nullptr;
  CPlayfieldStack& stack = GetPlayfieldStack();
  // Layouts below the first visible one are not searched, so a prop on a covered screen is not
  // taken for the one in play. Subclasses match too, through IsKindOf.
  for (uint32_t l = stack.GetFirstVisibleIndex(); l < stack.GetCount(); ++l) {
    CPlayfieldLayout* layout = stack.GetLayout(l);
    if (layout == nullptr) continue;
    for (uint32_t i = 0; i < layout->GetLayerCount(); ++i) {
      CPlayfieldLayer* layer = layout->GetLayer(i);
      for (uint32_t p = 0; layer && p < layer->GetPropCount(); ++p) {
        CProp* prop = layer->GetProp(p);
        if (prop != nullptr && prop->IsKindOf(info)) return prop;
      }
    }
  }
  return nullptr;
}

}  // namespace

// The test window wins. Without it the answer is null while there is no game object, so callers
// must check.
CJWindow* GetGlyphEditorRootWindow() {
  if (g_pRootWindowForTest) return g_pRootWindowForTest;
  CGameBase* game = GetGameBase();
  return game ? game->GetRootWindow() : nullptr;
}

void SetGlyphEditorRootWindowForTest(CJWindow* root) { g_pRootWindowForTest = root; }

const char* GetKeyPropClassName(EGameKeyProp kind) {
  return kind < KEY_PROP_COUNT ? KeyPropClass(kind) : nullptr;
}

void SetKeyPropClassNameForTest(EGameKeyProp kind, const char* className) {
  if (kind < KEY_PROP_COUNT) g_KeyPropClasses[kind] = className;
}

// The selection

CGlyphSelection::CGlyphSelection() = default;
CGlyphSelection::~CGlyphSelection() = default;

// Only the owning pointers shift when dead entries are erased; each weak pointer object stays at
// its address, and the living props keep their selection order.
void CGlyphSelection::DropDead() {
  m_Props.erase(
      std::remove_if(m_Props.begin(), m_Props.end(), [](const auto& entry) { return !entry->Get(); }),
      m_Props.end());
}

// The host is asked for, not created, so clearing a selection before any shape editing does not
// build one.
void CGlyphSelection::Clear() {
  m_Props.clear();
  if (CShapeEditHost* host = GetGameManager().GetShapeEditHost()) host->ReleaseShape();
}

// Null is ignored, but a prop already selected is added again. Callers that toggle a selection
// have to ask Contains first, since Remove takes out one entry at a time.
void CGlyphSelection::Add(CProp* prop) {
  if (!prop) return;
  auto entry = std::make_unique<CWeakObjectPointer>();
  entry->Set(prop);
  m_Props.push_back(std::move(entry));
}

bool CGlyphSelection::Contains(CProp* prop) {
  DropDead();
  return prop &&
         std::any_of(m_Props.begin(), m_Props.end(), [prop](const auto& e) { return e->Get() == prop; });
}

void CGlyphSelection::Remove(CProp* prop) {
  auto found =
      std::find_if(m_Props.begin(), m_Props.end(), [prop](const auto& e) { return e->Get() == prop; });
  if (found != m_Props.end()) m_Props.erase(found);
}

void CGlyphSelection::SelectAll() { GetGameManager().SelectAll(); }

uint32_t CGlyphSelection::GetCount() {
  DropDead();
  return static_cast<uint32_t>(m_Props.size());
}

// Dead entries go first, so an index counts living props only. It may name a different prop after
// one has died, and an index past the end gives null.
CProp* CGlyphSelection::GetAt(uint32_t index) {
  DropDead();
  return index < m_Props.size() ? static_cast<CProp*>(m_Props[index]->Get()) : nullptr;
}

std::vector<CProp*> CGlyphSelection::GetProps() {
  DropDead();
  std::vector<CProp*> props;
  props.reserve(m_Props.size());
  for (const auto& entry : m_Props) props.push_back(static_cast<CProp*>(entry->Get()));
  return props;
}

// Empties the list directly instead of through Clear, so reordering the selection does not make
// the shape edit host let go of its shape.
void CGlyphSelection::SetProps(const std::vector<CProp*>& props) {
  m_Props.clear();
  for (CProp* prop : props) Add(prop);
}

CGlyphSelection& GetGlyphSelection() {
  static CGlyphSelection s_Selection;
  return s_Selection;
}

// The manager

void CKeyPropWatch::OnTargetDestroyed() {
  // The pointer is taken before the base handler runs, so the manager can still compare it with
  // its slot whatever that handler does to the stored target.
  CObject* gone = GetTarget();
  CWeakObjectPointer::OnTargetDestroyed();
  GetGameManager().OnKeyPropDestroyed(m_Kind, gone);
}

CGameManager::CGameManager() {
  m_FillColour = CColor::CColorRGBA(255, 255, 255, 255);
  m_OutlineColour = CColor::CColorRGBA(0, 0, 0, 160);
  // Each watch carries its slot number, because OnKeyPropDestroyed learns only the kind and the
  // pointer. The played level gets KEY_PROP_COUNT, which is no slot, to tell its death apart.
  for (uint32_t kind = 0; kind < KEY_PROP_METASHAPE_DISPLAY; ++kind) m_KeyPropWatches[kind].m_Kind = kind;
  m_PlayedLevel.m_Kind = KEY_PROP_COUNT;
}

CGameManager::~CGameManager() {
  // The watches let go first, so that no prop dying later calls back into a manager that is being
  // torn down.
  for (CKeyPropWatch& watch : m_KeyPropWatches) watch.Set(nullptr);
  m_PlayedLevel.Set(nullptr);
  for (CObject* object : m_Clipboard) delete object;
  m_Clipboard.clear();
  // At exit no window is left to close on them.
  for (CPropTazelGlyphStyleSheet* glyph : m_UndoHistory) delete glyph;
  m_UndoHistory.clear();
  delete m_pShapeEditHost;
  m_pShapeEditHost = nullptr;
}

CGameManager& GetGameManager() {
  static CGameManager s_Manager;
  return s_Manager;
}

// The slot and its watch must change together, or a dead prop would stay in the slot. Kind must be
// below KEY_PROP_METASHAPE_DISPLAY, the size of both arrays. A null prop empties the slot.
void CGameManager::SetKeyProp(EGameKeyProp kind, CProp* prop) {
  m_pKeyProps[kind] = prop;
  m_KeyPropWatches[kind].Set(prop);
  if (kind == KEY_PROP_LEVEL) SetGameManagerLevelProp(prop);
}

void CGameManager::OnKeyPropDestroyed(uint32_t kind, CObject* prop) {
  if (kind == KEY_PROP_COUNT) {
    // Only a flag is set here, as the level is in the middle of being destroyed.
    // EndPlayWhenLevelGone changes the mode later, outside the destructor.
    if (m_Mode == MODE_PLAY || m_Mode == MODE_PAUSE) m_bPlayedLevelGone = 1;
    return;
  }
  // The pointer must match, so the death of an earlier prop cannot empty a slot that already holds
  // its successor.
  if (kind >= KEY_PROP_METASHAPE_DISPLAY || m_pKeyProps[kind] != prop) return;
  m_pKeyProps[kind] = nullptr;
  if (kind == KEY_PROP_LEVEL) SetGameManagerLevelProp(nullptr);
}

void CGameManager::EndPlayWhenLevelGone() {
  if (!m_bPlayedLevelGone) return;
  m_bPlayedLevelGone = 0;
  if (m_Mode == MODE_PLAY || m_Mode == MODE_PAUSE) SetMode(MODE_IDLE);
}

// Overwrites every cached slot, with null where no visible prop of the class exists. A prop set by
// hand through SetKeyProp is therefore lost here unless the look-up finds it again.
void CGameManager::FindKeyProps() {
  for (uint32_t kind = 0; kind < KEY_PROP_METASHAPE_DISPLAY; ++kind) {
    SetKeyProp(static_cast<EGameKeyProp>(kind), FindVisiblePropOfClass(KeyPropClass(kind)));
  }
}

// Switches the mode, refreshes the key props and restarts the level's objects where the change
// calls for it. The old mode and the flag for a lost level are read first, since both are
// overwritten before the decision is made.
void CGameManager::SetMode(int32_t mode) {
  const int32_t old = m_Mode;
  const bool playedLevelGone = m_bPlayedLevelGone != 0;
  m_Mode = mode;
  m_bPlayedLevelGone = 0;
  NoteGameManagerMode(static_cast<uint32_t>(mode));
  SetGamePlayFlag(mode == MODE_PLAY);
  FindKeyProps();
  // Must follow FindKeyProps, which has just filled the slot. With no level prop cached, the code
  // that checks the slot leaves the level alone while its props are edited.
  if (mode == MODE_LEVEL_EDIT_PROPS) SetKeyProp(KEY_PROP_LEVEL, nullptr);
  if (mode == MODE_LEVEL_EDIT_GLYPHS) {
    GetOrCreateShapeEditHost();
    // Only entering the glyph editor from another mode rebuilds the board; setting the same mode
    // again keeps what is shown.
    if (old != MODE_LEVEL_EDIT_GLYPHS && m_pKeyProps[KEY_PROP_LEVEL] != nullptr) ResetLevelObjects();
  }
  // Play goes on from a pause of the level screen still there; a level screen entered anew
  // (the one played before was left without going idle) is a new attempt.
  CProp* const level = m_pKeyProps[KEY_PROP_LEVEL];
  // Null when nothing was played or the level prop has died. The death is covered by the flag
  // saved above, and a different living level prop by the pointer comparison.
  CObject* const played = m_PlayedLevel.Get();
  const bool leftScreen = playedLevelGone || (played && level && level != played);
  // For example, 4 to 5 with the same level prop goes on and resets nothing, while 1 to 5 is a new
  // attempt. 4 to 5 after the level prop was destroyed is a new attempt as well.
  const bool goesOn = (old == MODE_PAUSE || old == MODE_PLAY) && !leftScreen;
  if (mode == MODE_PLAY && !goesOn) {
    m_fMoveRemainderX = 0.0f;
    m_fMoveRemainderY = 0.0f;
    ResetLevelObjects();
  }
  // The watch outlives a pause but not a change to idle or editing. If no level prop is visible in
  // play or pause, the former one stays watched.
  if (mode != MODE_PLAY && mode != MODE_PAUSE)
    m_PlayedLevel.Set(nullptr);
  else if (level)
    m_PlayedLevel.Set(level);
}

// Either resumes a suspended level or starts it afresh. Each prop is optional, so a screen without
// a trap or a trash can still starts.
void CGameManager::ResetLevelObjects() {
  // The key props are found by class name; a prop of another class under that name (a test's
  // stand-in) is looked up but left alone.
  CProp* const* key = m_pKeyProps;
  auto* level = dynamic_cast<CPropTazelLevel*>(key[KEY_PROP_LEVEL]);
  auto* obelisk = dynamic_cast<CPropTazelObelisk*>(key[KEY_PROP_OBELISK]);
  auto* belt = dynamic_cast<CPropTazelShapeConveyor*>(key[KEY_PROP_CONVEYOR]);
  auto* can = dynamic_cast<CPropTazelTrashCan*>(key[KEY_PROP_TRASH_CAN]);
  // The flag is used up here, so the next reset is a fresh start again. This branch returns before
  // StartLevel and the score reset, which would throw away the game being resumed.
  if (m_bResumePending) {
    m_bResumePending = 0;
    if (level) level->RestoreLevel();
    if (obelisk) obelisk->ClearPauses();
    if (belt) belt->ResetTimers();
    if (can) can->StopMalletJiggles();
    return;
  }
  // From here on it is a fresh start: the props around the board are reset before the level itself
  // starts.
  if (belt) belt->Reset();
  if (auto* trap = dynamic_cast<CPropTazelTrap*>(key[KEY_PROP_TRAP])) trap->Reset();
  if (key[KEY_PROP_RANK]) ClearRankFlash();
  if (auto* generator = dynamic_cast<CPropTazelFalconGenerator*>(key[KEY_PROP_FALCON_GENERATOR]))
    generator->ResetLight();
  if (can) can->Reset();
  if (obelisk) obelisk->Reset();
  if (level) level->StartLevel();
  // Its picture is built again for the level now shown.
  if (auto* display = dynamic_cast<CPropTazelMetaShapeDisplay*>(
          FindVisiblePropOfClass(KeyPropClass(KEY_PROP_METASHAPE_DISPLAY))))
    display->Reset();
  // The score and the level in progress are reset only with a current player.
  if (GetCurrentPlayerProfile() != nullptr) {
    CLevelInProgress::SetCurrentLevelScore(0);
    CLevelInProgress::GetInstance()->ResetForLevelStart();
  }
}

bool CGameManager::LoadSettings() {
  CPlayerProfile* profile = GetCurrentPlayerProfile();
  if (profile == nullptr) return false;
  m_PropLayer = profile->GetIntegerVariable("prop layer");
  // Values outside the range are replaced and also written back, so the profile and the editor
  // agree. A stored 7 becomes 1 in both.
  if (m_PropLayer < 0 || m_PropLayer > 1) {
    m_PropLayer = 1;
    profile->SetIntegerVariable("prop layer", 1);
  }
  m_PrimitiveDepth = profile->GetIntegerVariable("primitive depth");
  if (m_PrimitiveDepth < 1) {
    m_PrimitiveDepth = 1;
    profile->SetIntegerVariable("primitive depth", 1);
  }
  m_EditTool = profile->GetIntegerVariable("edit tool");
  m_DecalIndex = profile->GetIntegerVariable("decal");
  m_bShowDecals = profile->GetIntegerVariable("show decals") != 0 ? 1 : 0;
  m_bShowShapes = profile->GetIntegerVariable("show shapes") != 0 ? 1 : 0;
  m_bShowParticles = profile->GetIntegerVariable("show particles") != 0 ? 1 : 0;
  m_bShowGrid = profile->GetIntegerVariable("show grid") != 0 ? 1 : 0;
  // Keeps the index of the load before, so Update can see a change. With 2 in memory and 5 in the
  // profile, this load gives 2 and 5 and the level restarts; the next gives 5 and 5, so it
  // restarts once.
  m_PreviousLevelSetIndex = m_LevelSetIndex;
  m_LevelSetIndex = profile->GetIntegerVariable("level set");
  return true;
}

// Saving has to come before the index changes, as it writes the current set. After a change the
// undo glyph index is set to a value that will not match, so the next CheckUndoHistory empties the
// history.
void CGameManager::SetLevelSetIndex(int32_t index) {
  const bool changed = index != m_LevelSetIndex;
  // The old set's edits go with it, not into the next set's file.
  if (changed && m_bUnsavedGlyphEdits) SaveCurrentLevelSet();
  m_bUnsavedGlyphEdits = 0;
  m_LevelSetIndex = index;
  if (CPlayerProfile* profile = GetCurrentPlayerProfile()) profile->SetIntegerVariable("level set", index);
  if (!changed) return;
  // The undo states and the selection belong to the old set's glyph.
  m_UndoGlyphIndex = 0xFFFFFFFFu;
  if (m_Mode != MODE_LEVEL_EDIT_GLYPHS) return;
  ClearSelection();
  // The update sees no change once the profile holds the new index: the board is rebuilt here,
  // or it keeps the old set's cells.
  FindKeyProps();
  if (m_pKeyProps[KEY_PROP_LEVEL] != nullptr) ResetLevelObjects();
}

// Looks the key props up once more if no level prop is cached, so it can be asked before a mode
// was set. A play set number of 0 counts as none.
int32_t CGameManager::GetCurrentGridType() {
  if (m_pKeyProps[KEY_PROP_LEVEL] == nullptr) FindKeyProps();
  if (m_pKeyProps[KEY_PROP_LEVEL] == nullptr) return -1;
  CPropTazelLevelStyleSheet* level = GetCurrentLevelStyleSheet();
  if (level == nullptr || level->m_ShapeSetToPlay == 0) return -1;
  CPropTazelShapePlaySet* set = GetShapePlaySetList().GetAt(static_cast<int32_t>(level->m_ShapeSetToPlay));
  return set ? set->m_GridForSet : -1;
}

CTazelGridType* CGameManager::GetCurrentGridTypeObject() {
  const int32_t grid = GetCurrentGridType();
  return GetGridType(grid >= 0 ? grid : 0);
}

CPropTazelObelisk* CGameManager::GetObelisk() {
  return dynamic_cast<CPropTazelObelisk*>(m_pKeyProps[KEY_PROP_OBELISK]);
}

CPropTazelLevel* CGameManager::GetLevelProp() {
  return dynamic_cast<CPropTazelLevel*>(m_pKeyProps[KEY_PROP_LEVEL]);
}

CPropTazelShapeConveyor* CGameManager::GetConveyor() {
  return dynamic_cast<CPropTazelShapeConveyor*>(m_pKeyProps[KEY_PROP_CONVEYOR]);
}

CPropTazelTrap* CGameManager::GetTrap() { return dynamic_cast<CPropTazelTrap*>(m_pKeyProps[KEY_PROP_TRAP]); }

// False without a trap, so a level that has none never blocks the belt.
bool CGameManager::IsTrapActive() {
  CPropTazelTrap* trap = GetTrap();
  return trap != nullptr && trap->HasFireBegun();
}

CPropTazelLevelText* CGameManager::GetLevelText() {
  return dynamic_cast<CPropTazelLevelText*>(m_pKeyProps[KEY_PROP_LEVEL_TEXT]);
}

void CGameManager::Update(float seconds) {
  const bool loaded = LoadSettings();
  // Runs in every mode, even when no profile was loaded. It starts at a huge value, so the first
  // press is not taken for the second of a pair.
  m_fPressTimer += seconds;
  if (m_Mode == MODE_LEVEL_EDIT_GLYPHS) {
    // A level set chosen by the editor's screen restarts the level shown.
    if (loaded && m_LevelSetIndex != m_PreviousLevelSetIndex && m_PreviousLevelSetIndex != -1) {
      FindKeyProps();
      if (m_pKeyProps[KEY_PROP_LEVEL] != nullptr) ResetLevelObjects();
    }
    EditUpdate(seconds);
  }
  if (m_Mode == MODE_LEVEL_EDIT_GLYPHS || m_Mode == MODE_PLAY) {
    CGhostRecorder* recorder = GetGhostRecorder();
    if (recorder->IsRecording()) {
      CMouse* mouse = GetMouse();
      int32_t x = 0;
      int32_t y = 0;
      mouse->GetPosition(&x, &y);
      // Bit 1 is the left button and bit 2 the right, so a value of 3 records both as held.
      const uint32_t buttons = mouse->GetButtons();
      recorder->RecordMouse(x, y, (buttons & 1) != 0, (buttons & 2) != 0);
    }
  }
}

// Draws the editor's own layer and nothing in the other modes. The order is the stacking: the grid
// lies lowest, then what hangs on the cursor, then selection marks or shape handles.
void CGameManager::Draw() {
  if (m_Mode != MODE_LEVEL_EDIT_GLYPHS) return;
  if (m_bShowGrid) {
    if (CTazelGridType* grid = GetCurrentGridTypeObject()) grid->DrawTemplate();
  }
  if (m_pAttachedDecal) m_pAttachedDecal->Draw();
  if (m_pAttachedMarker) DrawPropParticles(m_pAttachedMarker);
  if (m_EditTool == 3) DrawSelection();
  if (m_EditTool == 4 && m_pShapeEditHost && m_pShapeEditHost->HasShape()) m_pShapeEditHost->DrawHandles();
}

CShapeEditHost* CGameManager::GetOrCreateShapeEditHost() {
  if (m_pShapeEditHost == nullptr) m_pShapeEditHost = new CShapeEditHost();
  return m_pShapeEditHost;
}

void CGameManager::DrawSelection() {
  // The rubber band shows only while a left drag is selecting; a drag that moves the selected
  // props has none.
  if (m_bLeftDragActive && !m_bDraggingSelection) {
    if (CDirtyRectFrame* frame = GetCurrentDirtyRectFrame()) {
      int32_t x = 0;
      int32_t y = 0;
      GetMouse()->GetPosition(&x, &y);
      frame->DrawRectOutlineCoords(m_RubberBandStartX, m_RubberBandStartY, x, y,
                                   CColor::CColorRGBA(0, 128, 0, 255));
    }
  }
  // Props store positions relative to the level prop, but their icons are drawn in screen
  // coordinates. With the level at (100, 50), a prop at (20, 30) is moved to (120, 80) for drawing
  // and then put back, so the glyph's data is unchanged.
  FPoint origin{0.0f, 0.0f};
  if (CProp* level = m_pKeyProps[KEY_PROP_LEVEL]) level->GetPosition(origin);
  CGlyphSelection& selection = GetGlyphSelection();
  for (uint32_t i = 0; i < selection.GetCount(); ++i) {
    CProp* prop = selection.GetAt(i);
    FPoint position{0.0f, 0.0f};
    prop->GetPosition(position);
    prop->SetPosition(FPoint{position.x + origin.x, position.y + origin.y});
    prop->MarkSelected();
    prop->DrawEditorIcon();
    prop->TickSelection();
    prop->TickSelection();
    prop->SetPosition(position);
  }
}

void CGameManager::HandleMessage(CMessage* message) {
  // The type check is what makes the static cast below valid; other messages are dropped.
  if (message != nullptr && message->GetType() == CharacterTypedMessageType()) {
    OnCharacterTyped(static_cast<CCharacterTypedMessage*>(message));
  }
}

// Undo history

void CGameManager::DeleteUndoEntry(CPropTazelGlyphStyleSheet* glyph) {
  // Must come before the delete, so that property windows and the shape host drop the glyph while
  // it still exists.
  ReleaseEditedObject(glyph);
  delete glyph;
}

void CGameManager::ClearUndoHistory() {
  for (CPropTazelGlyphStyleSheet* glyph : m_UndoHistory) DeleteUndoEntry(glyph);
  m_UndoHistory.clear();
  m_UndoPosition = 0;
}

// Has to run before the history is read or changed. If the level or the recently edited glyph is
// no longer the one the states came from, they are deleted, since swapping one in would overwrite
// another glyph.
bool CGameManager::CheckUndoHistory() {
  CPropTazelLevelSet* set = GetCurrentLevelSet();
  CPropTazelLevelStyleSheet* level = GetCurrentLevelStyleSheet();
  if (set == nullptr || level == nullptr || level->GetGlyph(-1) == nullptr) return false;
  const uint32_t levelIndex = static_cast<uint32_t>(set->GetCurrentLevelIndex());
  const uint32_t glyphIndex = level->GetRecentlyEditedGlyph();
  if (levelIndex != m_UndoLevelIndex || glyphIndex != m_UndoGlyphIndex) {
    ClearUndoHistory();
    m_UndoLevelIndex = levelIndex;
    m_UndoGlyphIndex = glyphIndex;
  }
  return true;
}

// Stores a clone of the glyph as it is before the change, so it must be called before editing. Two
// calls in a row with UNDO_MOVE store one state, so a long drag is undone in one step; UNDO_NONE
// stores one each time.
void CGameManager::SaveUndoPoint(int32_t key) {
  // Every change of the glyph comes through here first.
  m_bUnsavedGlyphEdits = 1;
  if (key != UNDO_NONE && key == m_UndoCoalescingKey) return;
  m_UndoCoalescingKey = key;
  if (!CheckUndoHistory()) return;
  // A new change ends the chance to redo. With five entries and position 2, entries 0 and 1 are
  // deleted, the other three stay, and the new clone goes in front of them.
  for (uint32_t i = 0; i < m_UndoPosition; ++i) DeleteUndoEntry(m_UndoHistory[i]);
  m_UndoHistory.erase(m_UndoHistory.begin(), m_UndoHistory.begin() + m_UndoPosition);
  m_UndoPosition = 0;
  CObject* clone = GetCurrentLevelStyleSheet()->GetGlyph(-1)->Clone();
  auto* glyph = dynamic_cast<CPropTazelGlyphStyleSheet*>(clone);
  if (glyph == nullptr) {
    delete clone;
    return;
  }
  m_UndoHistory.insert(m_UndoHistory.begin(), glyph);
  // The oldest state is at the back, so the 41st clone pushes out the first.
  while (m_UndoHistory.size() > kMaxUndoPoints) {
    DeleteUndoEntry(m_UndoHistory.back());
    m_UndoHistory.pop_back();
  }
}

// Exchanges the current glyph with a stored one, so no state is copied and ownership simply
// changes sides. Callers must have passed CheckUndoHistory, and entry must lie inside the history.
// If the exchange returns null, the entry and the position stay as they were.
bool CGameManager::SwapWithUndoEntry(uint32_t entry) {
  CPropTazelLevelStyleSheet* level = GetCurrentLevelStyleSheet();
  // What is left goes into the history: nothing may go on editing it there.
  if (CPropTazelGlyphStyleSheet* current = level->GetGlyph(static_cast<int32_t>(m_UndoGlyphIndex)))
    ReleaseEditedObject(current);
  CPropTazelGlyphStyleSheet* left = level->ExchangeGlyph(m_UndoGlyphIndex, m_UndoHistory[entry]);
  if (left == nullptr) return false;
  m_UndoHistory[entry] = left;
  GetGlyphSelection().Clear();
  // The board still shows the cells of the glyph that went into the history.
  if (CPropTazelLevel* prop = GetLevel()) prop->ResetGlyphBoard(m_UndoGlyphIndex);
  return true;
}

// CheckUndoHistory comes first because it may empty the history and set the position to 0. At
// position 3 of three entries nothing older is left.
bool CGameManager::CanUndo() { return CheckUndoHistory() && m_UndoPosition < m_UndoHistory.size(); }

bool CGameManager::CanRedo() { return CheckUndoHistory() && m_UndoPosition > 0; }

// Say the history is S1, S0 and the glyph is S2. Undo shows S1 and leaves S2, S0 at position 1; a
// second shows S0 and leaves S2, S1 at position 2. The entries in front of the position are thus
// the redo states.
bool CGameManager::Undo() {
  if (!CanUndo() || !SwapWithUndoEntry(m_UndoPosition)) return false;
  ++m_UndoPosition;
  m_bUnsavedGlyphEdits = 1;
  return true;
}

// Takes the entry just in front of the position. From S2, S1 at position 2 with S0 shown, it
// brings back S1, leaving S2, S0 at position 1.
bool CGameManager::Redo() {
  if (!CanRedo()) return false;
  if (!SwapWithUndoEntry(m_UndoPosition - 1)) return false;
  --m_UndoPosition;
  m_bUnsavedGlyphEdits = 1;
  return true;
}

// The prop

CPropTazelGameManager::CPropTazelGameManager() { ConstructOwnProperties(); }
CPropTazelGameManager::~CPropTazelGameManager() { DestructOwnProperties(); }
// The prop holds no state of its own. Every such prop advances the same manager, so a second one
// being updated would run its timers twice.
void CPropTazelGameManager::Update(float seconds) { GetGameManager().Update(seconds); }
void CPropTazelGameManager::Draw() { GetGameManager().Draw(); }
void CPropTazelGameManager::HandleMessage(CMessage* message) { GetGameManager().HandleMessage(message); }

namespace {

void RegisterGameManagerProp(ClassInfo* info) { info->SetCategory("Tazel"); }

}  // namespace

IMPLEMENT_CLASS(CPropTazelGameManager, 1.0f, &RegisterGameManagerProp);
