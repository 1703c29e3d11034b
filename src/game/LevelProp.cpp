/*
 * Runs the board of a level, in play and in the editor. Starting or restoring a level sets up the
 * shared board, and Update then moves each glyph through its statuses: play, reveal transition,
 * revealed words, scroll to the next glyph, complete. The board picture is kept in a cache that
 * placements and removals draw into, and LateUpdate passes its dirty areas on to the current
 * frame. Transitions run between a copy of the board and the reveal frame, so the order of
 * redrawing, copying and starting them matters. Outside play mode, Update only serves previews and
 * markers, and mouse messages go to the game manager.
 */
#include "game/LevelProp.h"

#include <algorithm>

#include "core/Profiling.h"
#include "frame/DirtyRectFrame.h"
#include "frame/SequenceList.h"
#include "game/BoardPrimitive.h"
#include "game/BoardState.h"
#include "game/GlyphStyleSheet.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "game/LevelText.h"
#include "game/Shape.h"
#include "game/elements/PowerUps.h"
#include "game/elements/Trap.h"
#include "game/elements/WormSpawner.h"
#include "game/manager/GameManager.h"
#include "object/BoolProperty.h"
#include "object/IntProperty.h"
#include "object/ObjectPointerProperty.h"
#include "object/ResourceReferenceProperty.h"
#include "platform/InputMessages.h"
#include "platform/ScreenFrame.h"
#include "platform/sound/AudioObjects.h"
#include "playfield/ABTransition.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "script/SmallProps.h"

namespace {

// Null when no level set is current; the set is checked first, so the style sheet is not asked for
// without one.
CPropTazelLevelStyleSheet* CurrentLevel() {
  return GetCurrentLevelSet() ? GetCurrentLevelStyleSheet() : nullptr;
}

// The glyph records keep their unscrolled position, so the scroll is added here: a record at y 120
// with a scroll of -100 gives 20.
int32_t GlyphTop(CLevelInProgressBoard* board, uint32_t glyph) {
  const CGlyphStatus* status = board->GetGlyphStatus(glyph);
  return board->m_VerticalScroll + (status ? status->m_Position.y : 0);
}

enum BoardMessage {
  BOARD_MESSAGE_NONE,
  BOARD_MESSAGE_DOWN,
  BOARD_MESSAGE_UP,
  BOARD_MESSAGE_MOVED,
  BOARD_MESSAGE_DOUBLE,
  BOARD_MESSAGE_WHEEL
};

// The kind of a mouse message with its point and buttons (the wheel's steps for the wheel).
BoardMessage ClassifyBoardMessage(CMessage* message, FPoint& point, uint32_t& buttons) {
  const uint32_t type = message->GetType();
  BoardMessage kind = BOARD_MESSAGE_NONE;
  if (type == MouseDownMessageType())
    kind = BOARD_MESSAGE_DOWN;
  else if (type == MouseUpMessageType())
    kind = BOARD_MESSAGE_UP;
  else if (type == MouseMovedMessageType())
    kind = BOARD_MESSAGE_MOVED;
  else if (type == MouseDoubleClickedMessageType())
    kind = BOARD_MESSAGE_DOUBLE;
  else if (type == MouseWheelMovedMessageType())
    kind = BOARD_MESSAGE_WHEEL;
  // Must come before the cast below, which is valid for mouse messages only. The point and buttons
  // keep the caller's values in this case.
  if (kind == BOARD_MESSAGE_NONE) return kind;
  auto* mouse = static_cast<CMouseMessage*>(message);
  point = FPoint{static_cast<float>(mouse->m_X), static_cast<float>(mouse->m_Y)};
  // Wheel steps are signed but travel in the unsigned buttons value; HandleMessage casts them
  // back, so -1 survives the trip.
  buttons = kind == BOARD_MESSAGE_WHEEL
                ? static_cast<uint32_t>(static_cast<CMouseWheelMovedMessage*>(message)->m_WheelSteps)
                : mouse->m_Buttons;
  return kind;
}

}  // namespace

CPropTazelLevel::CPropTazelLevel() { ConstructOwnProperties(); }

CPropTazelLevel::~CPropTazelLevel() { DestructOwnProperties(); }

// The level owns the statement and deletes the one it replaces. Setting the same pointer again is
// harmless because of the comparison.
void CPropTazelLevel::SetWhenGlyphCompleted(CStatement* statement) {
  if (statement != m_pWhenGlyphCompleted) delete m_pWhenGlyphCompleted;
  m_pWhenGlyphCompleted = statement;
}

void CPropTazelLevel::SetWhenLevelCompleted(CStatement* statement) {
  if (statement != m_pWhenLevelCompleted) delete m_pWhenLevelCompleted;
  m_pWhenLevelCompleted = statement;
}

void CPropTazelLevel::SetAudio(int32_t shapePlaced, int32_t shapeRotate, int32_t glyphCompleted,
                               int32_t levelCompleted) {
  m_ShapePlacedAudio = shapePlaced;
  m_ShapeRotateAudio = shapeRotate;
  m_GlyphCompletedAudio = glyphCompleted;
  m_LevelCompletedAudio = levelCompleted;
}

// An index of zero or below means no sound is set.
void CPropTazelLevel::PlayAudio(int32_t index) {
  if (index > 0) GetAudioList().PlayAudio(index, CAudioPlayParams{});
}

// True while some other layout lies on top of the current one; Update then holds back scrolling
// and the level's win.
bool CPropTazelLevel::IsCoveredByScreen() {
  CPlayfieldStack& stack = GetPlayfieldStack();
  return stack.GetTopLayout() != stack.GetCurrentPlayfieldLayout();
}

void CPropTazelLevel::RunStatement(CStatement* statement) {
  if (statement) CStatement::ExecuteForProp(statement, this, 0.0f);
}

void CPropTazelLevel::PlayShapeRotateSound() { PlayAudio(m_ShapeRotateAudio); }

// Begins an attempt from nothing. The board is rebuilt before the check for a level, so without a
// level it ends up with no glyphs. The glyph scripts start last, when the cells they may work on
// exist.
void CPropTazelLevel::StartLevel() {
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  board->ClearAttemptFlags();
  board->m_VerticalScroll = 0;
  board->m_WhichMetashapeIsCurrent = 0;
  board->ClearWorms();
  board->ClearBoardPowerUps();
  BuildBoard();
  DeleteBoardCaches();
  m_BoardChangeCount = 0;
  m_bLevelComplete = false;
  CPropTazelLevelStyleSheet* level = CurrentLevel();
  if (!level) return;
  // Any other kind of spawner, or none, is passed over by the cast.
  if (auto* spawner = dynamic_cast<CWormSpawner*>(level->m_pWormSpawner)) spawner->Restart();
  for (uint32_t g = 0; g < level->GetNumGlyphs(); ++g)
    if (CPropTazelGlyphStyleSheet* glyph = level->GetGlyph(static_cast<int32_t>(g)))
      if (CScript* script = glyph->GetGlyphScript()) script->Start();
}

// Puts every glyph back into play. In play mode the glyphs are stacked one band height apart, so
// glyph 2 starts two bands below the level's initial position; in the editor the records hold (0,
// 0).
void CPropTazelLevel::BuildBoard() {
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  CPropTazelLevelStyleSheet* level = CurrentLevel();
  const uint32_t count = level ? level->GetNumGlyphs() : 0;
  board->SetUpGlyphs(count);
  const CIntPair origin = GetInitialPositionRef();
  for (uint32_t k = 0; k < count; ++k) {
    CGlyphStatus* status = board->GetGlyphStatus(k);
    if (!status) continue;
    status->m_Status = GLYPH_EDIT_PLAY;
    // Has to be set before ResetGlyphBoard, which reads this position as the origin of the cells
    // in play mode.
    status->m_Position =
        IsPlayMode() ? CIntPair{origin.x, origin.y + kBandHeight * static_cast<int32_t>(k)} : CIntPair{0, 0};
    ResetGlyphBoard(k);
  }
}

// Throws away the glyph's open cells, closed cells and placed shapes and builds new open cells
// from its style sheet. A glyph that has no sheet or no record on the board is left untouched.
void CPropTazelLevel::ResetGlyphBoard(uint32_t glyph) {
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  CPropTazelLevelStyleSheet* level = CurrentLevel();
  CPropTazelGlyphStyleSheet* sheet = level ? level->GetGlyph(static_cast<int32_t>(glyph)) : nullptr;
  if (!sheet || glyph >= board->GetNumGlyphs()) return;
  board->DeleteOpenPrimitives(glyph);
  board->DeleteClosedPrimitives(glyph);
  board->DeletePlacedShapes(glyph);
  std::vector<CTazelPrimitive*> cells;
  for (uint32_t i = 0; i < sheet->GetNumPrimitives(); ++i) cells.push_back(sheet->GetPrimitive(i));
  const CGlyphStatus* status = board->GetGlyphStatus(glyph);
  const CIntPair origin = IsPlayMode() && status ? status->m_Position : GetInitialPositionRef();
  board->BuildGlyphCells(glyph, cells.data(), static_cast<uint32_t>(cells.size()), origin,
                         IsPlayMode() ? PRIMITIVE_START_SCROLL : PRIMITIVE_FORCE_SCROLL);
}

// Resumes from the glyph statuses already on the board instead of building it anew. The cached
// pictures and running transitions are not kept, so each status has its picture drawn or its
// transition started again.
void CPropTazelLevel::RestoreLevel() {
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  board->ClearAttemptFlags();
  DeleteBoardCaches();
  board->ClearBoardPowerUps();
  m_BoardChangeCount = 0;
  m_bLevelComplete = false;
  CPropTazelLevelStyleSheet* level = CurrentLevel();
  if (!level) return;
  // The board being resumed and the level may disagree on the number of glyphs; only those present
  // in both are restored.
  const uint32_t count = std::min(level->GetNumGlyphs(), board->GetNumGlyphs());
  for (uint32_t g = 0; g < count; ++g) {
    CGlyphStatus* status = board->GetGlyphStatus(g);
    switch (status->m_Status) {
      case GLYPH_EDIT_PLAY:
        RedrawBoardCache();
        break;
      case GLYPH_TRANSITION:
        // Set back to play so that CompleteGlyph treats this as a fresh completion: the sound, the
        // reveal and the completion statement all run again.
        status->m_Status = GLYPH_EDIT_PLAY;
        CompleteGlyph(g);
        break;
      case GLYPH_REVEAL_WORDS:
      case GLYPH_START_SCROLL:
        RedrawBoardCache();
        DrawRevealedProps(static_cast<int32_t>(g));
        CopyRevealFrameIntoBoardCache();
        break;
      case GLYPH_FORCE_SCROLL:
        // StartScrolls acts only on glyphs in the start status, so an interrupted scroll steps
        // back one status to be started from its beginning.
        status->m_Status = GLYPH_START_SCROLL;
        RedrawBoardCache();
        DrawRevealedProps(static_cast<int32_t>(g));
        CopyRevealFrameIntoBoardCache();
        StartScrolls();
        break;
      default:
        break;
    }
  }
  for (uint32_t g = 0; g < level->GetNumGlyphs(); ++g)
    if (CPropTazelGlyphStyleSheet* glyph = level->GetGlyph(static_cast<int32_t>(g)))
      if (CScript* script = glyph->GetGlyphScript()) script->Start();
}

// Turns a filled glyph into a running reveal, which Update then carries on. Without a reveal
// transition the status still changes, and Update treats the missing transition as finished.
void CPropTazelLevel::CompleteGlyph(uint32_t glyph) {
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  CGlyphStatus* status = board->GetGlyphStatus(glyph);
  CPropTazelLevelStyleSheet* level = CurrentLevel();
  CPropTazelGlyphStyleSheet* sheet = level ? level->GetGlyph(static_cast<int32_t>(glyph)) : nullptr;
  if (!status || !sheet) return;
  // Done while the closed cells still exist; they are deleted a few lines below.
  RedrawBoardCache();
  if (status->m_Status == GLYPH_EDIT_PLAY) PlayAudio(m_GlyphCompletedAudio);
  status->m_Status = GLYPH_TRANSITION;
  board->DeleteClosedPrimitives(glyph);
  ++m_BoardChangeCount;
  DrawRevealedProps(static_cast<int32_t>(glyph));
  // The copy is the picture the reveal starts from, so it has to be made before the transition
  // starts.
  MakeOpaqueBoardCopy();
  if (CABTransition* reveal = sheet->GetRevealTransition())
    reveal->Start(m_pCopyFrame.get(), GetRevealFrame());
  RunStatement(sheet->GetCompletionStatement());
}

// Starts the move to the next glyph for each glyph waiting in the start status. The status changes
// at once, so a second call does not restart a scroll that is already running.
void CPropTazelLevel::StartScrolls() {
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  CPropTazelLevelStyleSheet* level = CurrentLevel();
  if (!level) return;
  for (uint32_t g = 0; g < board->GetNumGlyphs(); ++g) {
    CGlyphStatus* status = board->GetGlyphStatus(g);
    if (!status || status->m_Status != GLYPH_START_SCROLL) continue;
    status->m_Status = GLYPH_FORCE_SCROLL;
    // The transition below runs from the copy frame to the reveal frame, so both are filled before
    // it starts.
    CopyBoardCacheToRevealFrame();
    MakeBoardCopy();
    CPropTazelGlyphStyleSheet* sheet = level->GetGlyph(static_cast<int32_t>(g));
    if (!sheet) continue;
    if (CABTransition* next = sheet->GetNextGlyphTransition())
      next->Start(m_pCopyFrame.get(), GetRevealFrame());
    RunStatement(sheet->GetTransitionStatement());
  }
}

// Shifts everything already laid out by dy: the cached picture, the open and closed cells and the
// placed shapes. The glyph records stay as they are, because GlyphTop adds the scroll itself.
void CPropTazelLevel::ScrollBoard(int32_t dy) {
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  board->m_VerticalScroll += dy;
  m_CacheScrollOffset += dy;
  if (m_pBoardCache) {
    const CIntPair origin = GetInitialPositionRef();
    m_pBoardCache->SetOffset(origin.x, origin.y + m_CacheScrollOffset);
  }
  const FPoint step{0.0f, static_cast<float>(dy)};
  for (uint32_t g = 0; g < board->GetNumGlyphs(); ++g) {
    for (uint32_t i = 0; i < board->GetNumOpenPrimitives(g); ++i)
      if (CTazelPrimitive* cell = board->GetOpenPrimitive(g, i)) cell->GetPosition()->y += step.y;
    for (uint32_t i = 0; i < board->GetNumClosedPrimitives(g); ++i)
      if (CTazelPrimitive* cell = board->GetClosedPrimitive(g, i)) cell->GetPosition()->y += step.y;
    for (uint32_t i = 0; i < board->GetNumPlacedShapes(g); ++i) {
      CPropTazelShape* shape = board->GetPlacedShape(g, i);
      if (!shape) continue;
      FPoint position;
      shape->GetPosition(position);
      position.y += step.y;
      shape->SetPosition(position);
      // The shape's primitives are moved by the same step as its position, and the new position is
      // noted as the built one, so that all three agree.
      shape->MovePrimitivesBy(step);
      shape->NoteBuiltPosition(position);
    }
  }
}

// Restarts only the first glyph in the play status; the others keep their cells and shapes.
void CPropTazelLevel::ResetGlyph() {
  if (!IsPlayMode()) return;
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  for (uint32_t g = 0; g < board->GetNumGlyphs(); ++g) {
    if (board->GetGlyphStatus(g)->m_Status != GLYPH_EDIT_PLAY) continue;
    ResetGlyphBoard(g);
    // LateUpdate redraws the cache only when it is marked dirty, so without this the old shapes
    // would stay in the picture.
    if (m_pBoardCache) m_pBoardCache->MarkDirty(CDirtyRectFrame::DIRTY_MAIN, nullptr);
    return;
  }
}

// With all set, every glyph jumps straight to complete, with no sound, reveal or statement, and
// the next Update can then find the level complete. Otherwise only the first glyph in play is
// completed, by the usual route through CompleteGlyph.
void CPropTazelLevel::ForceGlyphComplete(bool all) {
  if (!IsPlayMode()) return;
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  for (uint32_t g = 0; g < board->GetNumGlyphs(); ++g) {
    CGlyphStatus* status = board->GetGlyphStatus(g);
    if (all) {
      status->m_Status = GLYPH_COMPLETE;
      board->DeleteClosedPrimitives(g);
    } else if (status->m_Status == GLYPH_EDIT_PLAY) {
      CompleteGlyph(g);
      return;
    }
  }
}

// Hands the shape to the board's list and adds it to the cached picture. It does not play or close
// any cell; that is up to the caller, as in PlaceFittedShape.
void CPropTazelLevel::AddPlacedShape(CPropTazelShape* shape, uint32_t glyph) {
  if (!shape) return;
  GetLevelInProgressBoard()->AddPlacedShape(glyph, shape);
  shape->SetGlyphIndex(glyph);
  DrawShapeIntoBoardCache(shape);
}

// Stamps with the current placement number but does not raise it, so a later placement may carry
// the same stamp.
void CPropTazelLevel::AddPlacedShapeStamped(CPropTazelShape* shape, uint32_t glyph) {
  if (shape) shape->SetPlacementStamp(static_cast<int32_t>(m_PlacementEventID));
  AddPlacedShape(shape, glyph);
}

// Undoes a placement: each cell gets back the depth the shape had used, and the shape leaves the
// board without being deleted, so it is still there for the caller. Nothing happens if the shape
// is not placed in the given glyph.
void CPropTazelLevel::RemovePlacedShape(uint32_t glyph, CPropTazelShape* shape) {
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  if (!shape || board->FindGlyphOfPlacedShape(shape) != static_cast<int32_t>(glyph)) return;
  for (uint32_t i = 0; i < shape->GetPrimitiveCount(); ++i) {
    const CTazelPrimitive* own = shape->GetPrimitive(i);
    if (!own) continue;
    CTazelPrimitive* cell =
        board->FindClosedPrimitive(glyph, own->GetGridU(), own->GetGridV(), own->GetGridW());
    // Remembered now because the search among the open cells reuses the pointer. A cell with depth
    // to spare was never closed, so it is found there and needs no reopening.
    const bool closed = cell != nullptr;
    if (!cell) cell = board->FindOpenPrimitive(glyph, own->GetGridU(), own->GetGridV(), own->GetGridW());
    if (!cell) continue;
    cell->RestoreOneDepth(glyph, shape);
    DrawPropIntoBoardCache(cell);
    if (closed) board->ReopenPrimitive(glyph, cell);
  }
  DrawShapeIntoBoardCache(shape);
  board->DetachPlacedShape(glyph, shape);
  shape->SetPlayedDepth(0);
}

// Leaves the shape only as a picture in the cache and deletes it, so the caller's pointer is dead
// afterwards. The cells it covers are not given back, unlike in RemovePlacedShape.
void CPropTazelLevel::BakeAndRemovePlacedShape(uint32_t glyph, CPropTazelShape* shape) {
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  if (!shape || !board->DetachPlacedShape(glyph, shape)) return;
  DrawShapeIntoBoardCache(shape);
  delete shape;
}

void CPropTazelLevel::UpdateWorms(float seconds) {
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  CPropTazelLevelStyleSheet* level = CurrentLevel();
  if (auto* spawner = level ? dynamic_cast<CWormSpawner*>(level->m_pWormSpawner) : nullptr)
    spawner->Update(seconds);
  for (uint32_t i = 0; i < board->GetNumWorms(); ++i)
    if (CProp* worm = board->GetWorm(i)) worm->Update(seconds);
  // Deletion waits until all worms have been updated and runs from the back, so that removing one
  // does not shift the indices still to be visited.
  for (uint32_t i = board->GetNumWorms(); i-- > 0;) {
    CProp* worm = board->GetWorm(i);
    if (worm && worm->IsMarkedForDeletion()) board->DeleteWormAt(i);
  }
}

// Power-ups that end here are only marked; RemoveDeadBoardPowerUps takes them off the board at the
// end of Update.
void CPropTazelLevel::UpdateBoardPowerUps(float seconds) {
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  UpdatePowerUpSpawner(CurrentLevel(), seconds);
  for (uint32_t i = 0; i < board->GetNumBoardPowerUps(); ++i)
    if (CProp* powerUp = board->GetBoardPowerUp(i)) {
      powerUp->Update(seconds);
      powerUp->UpdateParticles(seconds);
    }
}

// A power-up marked for deletion is destroyed, while one with only the secondary mark moves to the
// last layer of the current layout. Going backwards keeps the remaining indices valid.
void CPropTazelLevel::RemoveDeadBoardPowerUps() {
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  for (uint32_t i = board->GetNumBoardPowerUps(); i-- > 0;) {
    CProp* powerUp = board->GetBoardPowerUp(i);
    if (!powerUp) continue;
    if (powerUp->IsMarkedForDeletion()) {
      delete board->RemoveBoardPowerUpAt(i);
    } else if (powerUp->IsSecondaryMarked()) {
      CPlayfieldLayout* layout = GetCurrentPlayfieldLayout();
      CPlayfieldLayer* last =
          layout && layout->GetLayerCount() ? layout->GetLayer(layout->GetLayerCount() - 1) : nullptr;
      // Taken off the board before the layer gets it, so that the two never hold it at once.
      // Without a layer there is no one left to hold it, and it is deleted.
      board->RemoveBoardPowerUpAt(i);
      if (last)
        last->AddProp(powerUp);
      else
        delete powerUp;
    }
  }
}

// Places each marker anew from its initial position on every call, so it follows the scroll
// without drifting. In play, a base of (100, 50), a glyph top of 20 and a marker at (5, 7) give
// (105, 77).
void CPropTazelLevel::UpdateGlyphParticleMarkers(float seconds, uint32_t glyph) {
  CPropTazelLevelStyleSheet* level = CurrentLevel();
  CPropTazelGlyphStyleSheet* sheet = level ? level->GetGlyph(static_cast<int32_t>(glyph)) : nullptr;
  if (!sheet) return;
  FPoint base = GetTazelLevelPropPosition();
  if (IsPlayMode()) {
    CLevelInProgressBoard* board = GetLevelInProgressBoard();
    base.y += static_cast<float>(GlyphTop(board, glyph));
  }
  for (uint32_t i = 0; i < sheet->GetNumParticleMarkers(); ++i) {
    CPropPositionMarker* marker = sheet->GetParticleMarker(i);
    if (!marker) continue;
    const CIntPair& at = marker->GetInitialPositionRef();
    marker->SetPosition(FPoint{base.x + static_cast<float>(at.x), base.y + static_cast<float>(at.y)});
    marker->UpdateParticles(seconds);
  }
}

// Advances the transition preview of the recently edited glyph; if no preview is shown, it may run
// that glyph's particle markers instead.
void CPropTazelLevel::UpdateEditor(float seconds) {
  CPropTazelLevelStyleSheet* level = CurrentLevel();
  CPropTazelGlyphStyleSheet* sheet =
      level ? level->GetGlyph(static_cast<int32_t>(level->GetRecentlyEditedGlyph())) : nullptr;
  if (m_bPreviewShown && !m_bPreviewFinished) {
    CABTransition* transition =
        sheet ? (m_bPreviewForwards ? sheet->GetNextGlyphTransition() : sheet->GetRevealTransition())
              : nullptr;
    if (transition) transition->Update(seconds);
    // A missing transition ends the preview at once. Only the reveal direction copies its final
    // picture into the cache.
    if (!transition || transition->IsFinished()) {
      m_bPreviewFinished = true;
      if (!m_bPreviewForwards) CopyRevealFrameIntoBoardCache();
    }
  } else if (!m_bPreviewShown && level && GetGameManager().m_bShowParticles != 0 &&
             GetGameManager().m_PropLayer == 0) {
    UpdateGlyphParticleMarkers(seconds, level->GetRecentlyEditedGlyph());
  }
}

// One step of the level. The glyph loop changes statuses and gathers two results: busy, which
// switches the trap off, and allDone, which leads to the win. In the editor only the preview, the
// markers and the removal of power-ups run.
void CPropTazelLevel::Update(float seconds) {
  CPropTazelLevelStyleSheet* level = CurrentLevel();
  if (!level) return;
  if (!IsPlayMode()) {
    UpdateEditor(seconds);
    RemoveDeadBoardPowerUps();
    return;
  }
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  UpdateWorms(seconds);
  UpdateBoardPowerUps(seconds);

  bool busy = false;
  // A board not built for this level (fewer glyph records than glyphs) is not a won level,
  // nor is a level without a single cell (the stand-in level of an empty set).
  bool anyCell = false;
  for (uint32_t g = 0; g < level->GetNumGlyphs() && !anyCell; ++g)
    if (CPropTazelGlyphStyleSheet* sheet = level->GetGlyph(static_cast<int32_t>(g)))
      anyCell = sheet->GetNumPrimitives() > 0;
  // Starts out true and is cleared only by a glyph in play with open cells. The level therefore
  // already counts as complete while its last glyph is being revealed, and the level text decides
  // below when the win takes effect.
  bool allDone = anyCell && board->GetNumGlyphs() >= level->GetNumGlyphs();
  const uint32_t glyphs = std::min(level->GetNumGlyphs(), board->GetNumGlyphs());
  for (uint32_t g = 0; g < glyphs; ++g) {
    CGlyphStatus* status = board->GetGlyphStatus(g);
    CPropTazelGlyphStyleSheet* sheet = level->GetGlyph(static_cast<int32_t>(g));
    if (!status || !sheet) continue;
    switch (status->m_Status) {
      case GLYPH_UNDEFINED:
      case GLYPH_EDIT_PLAY: {
        if (board->GetNumOpenPrimitives(g) > 0) allDone = false;
        for (uint32_t i = 0; i < board->GetNumPlacedShapes(g); ++i)
          if (CPropTazelShape* shape = board->GetPlacedShape(g, i)) shape->Update(seconds);
        // Shapes of a glyph not yet in play are updated, but its script, fading and play time
        // stand still.
        if (!board->IsGlyphInPlay(g)) break;
        if (CScript* script = sheet->GetGlyphScript()) script->Execute(this, seconds);
        for (uint32_t i = 0; i < board->GetNumPlacedShapes(g); ++i)
          if (CPropTazelShape* shape = board->GetPlacedShape(g, i)) shape->UpdateDeepFade(seconds);
        // Backwards, because detaching a shape shortens the list being walked.
        for (uint32_t i = board->GetNumPlacedShapes(g); i-- > 0;) {
          CPropTazelShape* shape = board->GetPlacedShape(g, i);
          if (!shape || !shape->IsMarkedForDeletion()) continue;
          // The deep shape stays as part of the board picture.
          if (board->DetachPlacedShape(g, shape)) {
            RedrawShapeIntoBoardCache(shape);
            delete shape;
          }
        }
        // Checked after the script and the shape removal, so cells filled or reopened by them in
        // this step are counted.
        if (board->GetNumOpenPrimitives(g) == 0) CompleteGlyph(g);
        board->AddPlayTime(seconds);
        break;
      }
      case GLYPH_TRANSITION: {
        busy = true;
        CABTransition* reveal = sheet->GetRevealTransition();
        if (reveal) reveal->Update(seconds);
        if (!reveal || reveal->IsFinished()) {
          // The shapes stay alive until the reveal has ended; from then on the board shows the
          // reveal frame's picture, copied into the cache below.
          board->DeletePlacedShapes(g);
          status->m_Status = GLYPH_REVEAL_WORDS;
          CopyRevealFrameIntoBoardCache();
        }
        break;
      }
      case GLYPH_REVEAL_WORDS: {
        UpdateGlyphParticleMarkers(seconds, g);
        busy = true;
        CPropTazelLevelText* text = GetGameManager().GetLevelText();
        // Waits for the text to finish this glyph; without a level text there is nothing to wait
        // for.
        if (text && !text->IsGlyphRevealDone(g)) break;
        CPropTazelGlyphStyleSheet* next =
            g + 1 < glyphs ? level->GetGlyph(static_cast<int32_t>(g + 1)) : nullptr;
        // Scrolls on only to a glyph that has cells. With three glyphs, glyph 2 has no next one
        // and goes straight to complete, and the statement for a completed glyph does not run for
        // it.
        if (next && next->GetNumPrimitives() > 0) {
          RunStatement(m_pWhenGlyphCompleted);
          status->m_Status = GLYPH_START_SCROLL;
        } else {
          status->m_Status = GLYPH_COMPLETE;
        }
        break;
      }
      case GLYPH_START_SCROLL:
        busy = true;
        UpdateGlyphParticleMarkers(seconds, g);
        // The scroll is held back while another screen covers the board, so it does not begin
        // unseen.
        if (!IsCoveredByScreen()) StartScrolls();
        break;
      case GLYPH_FORCE_SCROLL: {
        busy = true;
        if (g + 1 >= glyphs) break;
        CABTransition* next = sheet->GetNextGlyphTransition();
        if (next) next->Update(seconds);
        if (!next || next->IsFinished()) {
          status->m_Status = GLYPH_COMPLETE;
          ++m_BoardChangeCount;
          // Moves the next glyph into the place of this one: a band that lay one height lower ends
          // up at the level's initial position. The transition has already shown the move, so the
          // real positions jump in one step.
          ScrollBoard(-kBandHeight);
          ResetBoardCacheOffset();
          m_bTransitionDrawn = true;
        }
        break;
      }
      default:
        break;
    }
  }
  m_bLevelComplete = allDone;
  // A finished level also counts as busy, which keeps the trap disabled after the last glyph.
  if (allDone) busy = true;
  m_bBoardBusy = busy;
  if (CPropTazelTrap* trap = GetGameManager().GetTrap()) trap->SetEnabled(!busy);

  if (m_bLevelComplete && !IsCoveredByScreen()) {
    CPropTazelLevelText* text = GetGameManager().GetLevelText();
    if (!text || text->IsLevelRevealDone()) {
      board->RecordLevelWon();
      if (m_pWhenLevelCompleted) {
        // The flag is kept on the board, so the sound plays once even if this point is reached
        // again in later updates. A level without a completion statement gets neither the sound
        // nor the change of mode.
        if (!board->m_bLevelCompletedSound) {
          PlayAudio(m_LevelCompletedAudio);
          board->m_bLevelCompletedSound = true;
        }
        RunStatement(m_pWhenLevelCompleted);
        GetGameManager().SetMode(1);
      }
    }
  }
  // Last, so that power-ups marked during this step are removed in the same step.
  RemoveDeadBoardPowerUps();
}

// In play, the cache is redrawn only when something marked it dirty, and just the changed
// rectangles are passed to the current frame.
void CPropTazelLevel::LateUpdate(float) {
  static CProfileZone s_Zone("TazelLevel_UpdateCachedFrame");
  CProfileZoneScope scope(s_Zone);
  CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
  if (!IsPlayMode()) {
    // The glyph editor's board (grid, cells, shapes and their handles) changes under the mouse
    // with nothing else marking it, so it is drawn again every frame, as in play.
    const int32_t mode = GetGameManager().GetMode();
    if ((mode == 3 || mode == 5) && target) {
      const CRect board = GetBoardRect();
      target->MarkDirty(5, &board);
    }
    return;
  }
  if (!CurrentLevel()) return;
  CDirtyRectFrame* cache = GetBoardCache();
  if (!cache || !cache->IsDirty(CDirtyRectFrame::DIRTY_MAIN)) return;
  RedrawBoardCache();
  m_DirtyRects.clear();
  // The rectangles must be collected before the grid is cleared at the end, or the frame would
  // never learn what changed.
  cache->VisitDirtyCells(m_DirtyRects, CDirtyRectFrame::DIRTY_MAIN);
  if (target)
    for (const CRect& rect : m_DirtyRects) target->MarkDirty(5, &rect);
  cache->ClearDirtyGrid();
}

// Passes mouse input to the game manager, in the editor only. A message that is left early keeps
// whatever handled value it had.
void CPropTazelLevel::HandleMessage(CMessage* message) {
  if (IsPlayMode() || !message) return;
  CGameManager* manager = &GetGameManager();
  FPoint point{0.0f, 0.0f};
  uint32_t buttons = 0;
  const BoardMessage kind = ClassifyBoardMessage(message, point, buttons);
  if (kind == BOARD_MESSAGE_NONE) return;
  const bool onBoard = IsPointOnBoard(point);
  // A press on the board is swallowed while a preview is shown, and the release that follows
  // closes the preview. Other messages except moves close it too and then go on to the switch
  // below.
  if (m_bPreviewShown) {
    if (kind == BOARD_MESSAGE_DOWN && onBoard) {
      message->m_Handled = 1;
      return;
    }
    if (kind != BOARD_MESSAGE_MOVED) {
      m_bPreviewShown = false;
      m_bPreviewFinished = true;
      message->m_Handled = 1;
      if (kind == BOARD_MESSAGE_UP && onBoard) return;
    }
  }
  bool handled = false;
  switch (kind) {
    case BOARD_MESSAGE_DOWN:
      if (!onBoard) return;
      // Buttons pressed on the board are remembered, so that a drag keeps receiving its moves and
      // its release after the pointer has left the board.
      m_HeldButtons |= buttons;
      handled = manager->OnMouseDown(buttons, point);
      break;
    case BOARD_MESSAGE_UP:
      if (m_HeldButtons == 0 && !onBoard) return;
      // Clears just the released buttons: with 1 and 2 held the value is 3, and releasing 1 leaves
      // 2, so the drag goes on.
      m_HeldButtons &= ~buttons;
      handled = manager->OnMouseUp(buttons, point);
      break;
    case BOARD_MESSAGE_MOVED:
      if (m_HeldButtons == 0 && !onBoard) return;
      if (auto* moved = static_cast<CMouseMovedMessage*>(message)) {
        const FPoint delta{static_cast<float>(moved->m_X - moved->m_PreviousX),
                           static_cast<float>(moved->m_Y - moved->m_PreviousY)};
        handled = manager->OnMouseMove(point, delta);
      }
      break;
    case BOARD_MESSAGE_DOUBLE:
      if (!onBoard) return;
      handled = manager->OnMouseDoubleClick(buttons, point);
      break;
    case BOARD_MESSAGE_WHEEL:
      // The wheel is passed on even when the pointer is off the board, and the cast restores the
      // sign of the steps.
      handled = manager->OnMouseWheel(static_cast<int32_t>(buttons), point);
      break;
    default:
      return;
  }
  message->m_Handled = handled ? 1 : 0;
}

void CPropTazelLevel::DrawToolTip() {
  if (!IsPlayMode()) return;
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  for (uint32_t i = 0; i < board->GetNumBoardPowerUps(); ++i) {
    CProp* powerUp = board->GetBoardPowerUp(i);
    // A power-up marked for deletion may still be in the list at this time, so it is left out
    // here.
    if (powerUp && !powerUp->IsMarkedForDeletion()) powerUp->DrawToolTip();
  }
}

void CPropTazelLevel::RegisterProperties(ClassInfo* info) {
  info->AddProperty(
      new CResourceReferenceProperty("Board Sequence", PROPERTY_OFFSET(ThisClass, m_BoardSequence),
                                     sizeof(int32_t), 0, &GetSequenceList(), kPropertyShown, nullptr));
  info->AddProperty(
      new CObjectPointerProperty("When Glyph Completed", PROPERTY_OFFSET(ThisClass, m_pWhenGlyphCompleted),
                                 sizeof(CObject*), 0, CStatement::SGetClassInfo(), kPropertyShown));
  info->AddProperty(
      new CObjectPointerProperty("When Level Completed", PROPERTY_OFFSET(ThisClass, m_pWhenLevelCompleted),
                                 sizeof(CObject*), 0, CStatement::SGetClassInfo(), kPropertyShown));
  info->AddProperty(new CBoolProperty("Is Play Mode", PROPERTY_OFFSET(ThisClass, m_bIsPlayMode), 1, 0,
                                      kPropertyShown, 0, nullptr));
  // The four sounds differ only in name and offset, so they share one registration loop over this
  // table.
  const struct {
    const char* name;
    uint32_t offset;
  } audio[] = {{"Shape Placed", PROPERTY_OFFSET(ThisClass, m_ShapePlacedAudio)},
               {"Shape Rotate", PROPERTY_OFFSET(ThisClass, m_ShapeRotateAudio)},
               {"Glyph Completed", PROPERTY_OFFSET(ThisClass, m_GlyphCompletedAudio)},
               {"Level Completed", PROPERTY_OFFSET(ThisClass, m_LevelCompletedAudio)}};
  for (const auto& entry : audio)
    info->AddProperty(new CResourceReferenceProperty(entry.name, entry.offset, sizeof(int32_t), 0,
                                                     &GetAudioList(), kPropertyShown, nullptr));
  // Registered as hidden, unlike the other properties here: the number is a running counter and
  // not a setting.
  info->AddProperty(new CUIntProperty("Placement Event ID", PROPERTY_OFFSET(ThisClass, m_PlacementEventID),
                                      sizeof(uint32_t), 0, kPropertyHidden, 1, nullptr, 0, 0));
}

IMPLEMENT_CLASS(CPropTazelLevel, 1.0f, &CPropTazelLevel::RegisterProperties);
