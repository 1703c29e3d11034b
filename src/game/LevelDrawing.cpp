/*
 * Draws the level's board, in play and in the editor, and edits the cells of the glyph being
 * edited. In play, the board background, cells and placed shapes are drawn into an off-screen
 * cache two bands high, and DrawBoard copies that cache to the target before adding overlays,
 * particles, worms and power-ups. A second frame of one band holds a glyph's revealed picture, and
 * a third holds a copy for transitions. Drawing goes to whichever frame is the current target, so
 * CTargetScope switches it and the frame offsets decide where coordinates land. Code that moves an
 * offset for one step must restore it.
 */
#include <algorithm>
#include <cstring>
#include <memory>

#include "blit/NormalBlitType.h"
#include "core/Profiling.h"
#include "frame/DirtyRectFrame.h"
#include "frame/ProxyFrame.h"
#include "frame/SequenceList.h"
#include "game/BoardPrimitive.h"
#include "game/BoardServices.h"
#include "game/BoardState.h"
#include "game/GlyphStyleSheet.h"
#include "game/LevelProp.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "game/Shape.h"
#include "game/manager/GameManager.h"
#include "platform/ScreenFrame.h"
#include "playfield/ABTransition.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "script/PropFrameSequence.h"
#include "script/SmallProps.h"

namespace {

CProfileZone g_DrawZone("TazelLevel_Draw");
CProfileZone g_TransitionZone("TazelLevelDraw_Transition");
CProfileZone g_FromCacheZone("TazelLevelDraw_FromCachedFrame");

// Two bands, so that a second board's picture can lie below the first; CopyBoardCacheToRevealFrame
// reads the lower one.
constexpr int32_t kCacheHeight = 2 * CPropTazelLevel::kBandHeight;

// Asks for the level only when a level set is loaded. Callers must handle null.
CPropTazelLevelStyleSheet* CurrentLevel() {
  return GetCurrentLevelSet() ? GetCurrentLevelStyleSheet() : nullptr;
}

// The glyph's top edge with the board's scroll included; a glyph without a status counts as lying
// at 0.
int32_t GlyphTop(CLevelInProgressBoard* board, uint32_t glyph) {
  const CGlyphStatus* status = board->GetGlyphStatus(glyph);
  return board->m_VerticalScroll + (status ? status->m_Position.y : 0);
}

bool IsPlayStatus(const CGlyphStatus* status) {
  return status && (status->m_Status == GLYPH_UNDEFINED || status->m_Status == GLYPH_EDIT_PLAY);
}

// The whole of source drawn with its origin at (x, y) of target's coordinates.
void BlitAt(CFrameInterface* target, CFrameInterface* source, int32_t x, int32_t y) {
  CABTransition::DrawWhole(target, source, x, y, GetNormalBlitType());
}

// Sets the fourth byte of each pixel to 255 and leaves the colour alone. Frames that are not 32
// bits deep are skipped, since the step of 4 bytes would not match their pixels.
void MakeOpaque(CFrameInterface* frame) {
  if (!frame || frame->GetBitsPerPixel() != 32) return;
  uint8_t* pixels = frame->GetPixels();
  if (!pixels) return;
  const int32_t pitch = frame->GetPitch();
  for (int32_t y = 0; y < frame->GetHeight(); ++y) {
    uint8_t* row = pixels + static_cast<ptrdiff_t>(y) * pitch;
    for (int32_t x = 0; x < frame->GetWidth(); ++x) row[x * 4 + 3] = 255;
  }
}

// Makes the frame the drawing target for one drawing and puts the previous target back.
class CTargetScope {
 public:
  // The frame must not be null and must outlive the scope. Blit mode and dirty flags are saved and
  // restored, but the offset is not: a caller that moves it has to put it back itself.
  CTargetScope(CDirtyRectFrame* frame, uint32_t blitMode, uint32_t dirtyFlags)
      : m_pPrevious(GetCurrentTargetIfSet()), m_pFrame(frame) {
    m_SavedMode = frame->GetBlitMode();
    m_SavedFlags = frame->GetDirtyFlags();
    frame->SetBlitMode(blitMode);
    frame->SetDirtyFlags(dirtyFlags);
    SetCurrentDirtyRectFrame(frame);
  }
  // The frame gets its settings back before the previous target returns, so scopes nested on one
  // frame unwind correctly in reverse order.
  ~CTargetScope() {
    m_pFrame->SetBlitMode(m_SavedMode);
    m_pFrame->SetDirtyFlags(m_SavedFlags);
    SetCurrentDirtyRectFrame(m_pPrevious);
  }
  CTargetScope(const CTargetScope&) = delete;
  CTargetScope& operator=(const CTargetScope&) = delete;

 private:
  static CDirtyRectFrame* GetCurrentTargetIfSet() { return GetInstalledDirtyRectFrame(); }
  CDirtyRectFrame* m_pPrevious;
  CDirtyRectFrame* m_pFrame;
  uint32_t m_SavedMode = 0;
  uint32_t m_SavedFlags = 0;
};

}  // namespace

// The board's picture is a sequence of frames stacked vertically, so the height is the first
// frame's height times the frame count, which relies on frames of equal height. Three frames of
// 100 make a board 300 high. Without a sequence or first frame both sizes are 0.
void CPropTazelLevel::GetBoardSize(int32_t& width, int32_t& height) {
  width = height = 0;
  if (m_BoardSequence <= 0) return;
  CSequence* sequence = GetSequenceList().GetAt(m_BoardSequence);
  CFrame* first = sequence ? sequence->GetFrame(0) : nullptr;
  if (!first) return;
  width = first->GetWidth();
  height = first->GetHeight() * static_cast<int32_t>(sequence->GetFrameCount());
}

CRect CPropTazelLevel::GetBoardRect() {
  int32_t width, height;
  GetBoardSize(width, height);
  FPoint at;
  GetPosition(at);
  const int32_t x = static_cast<int32_t>(at.x), y = static_cast<int32_t>(at.y);
  return CRect{x, y, x + width, y + height};
}

bool CPropTazelLevel::GetBoardRect(CRect& out) {
  out = GetBoardRect();
  return out.left < out.right && out.top < out.bottom;
}

// The right and bottom edges are outside, so boards placed side by side never both claim a point.
bool CPropTazelLevel::IsPointOnBoard(const FPoint& point) {
  const CRect board = GetBoardRect();
  return board.left <= point.x && point.x < board.right && board.top <= point.y && point.y < board.bottom;
}

// Judges the cell's position alone, cut to whole pixels, against a border of 7. On a board from X
// 100 to 500, positions 107 to 492 pass; 106.9 is cut to 106 and fails.
bool CPropTazelLevel::IsPrimitiveWellInsideBoard(CTazelPrimitive* cell) {
  if (!cell) return false;
  const CRect board = GetBoardRect();
  const int32_t x = static_cast<int32_t>(cell->GetPositionRef().x);
  const int32_t y = static_cast<int32_t>(cell->GetPositionRef().y);
  return board.left + 7 <= x && board.top + 7 <= y && x < board.right - 7 && y < board.bottom - 7;
}

// Creates whichever of the two frames is missing. A frame is stored only once Create has
// succeeded, so after a failure the pointer stays null and the next call tries again. For that
// reason, users of GetBoardCache and GetRevealFrame must test for null.
void CPropTazelLevel::EnsureCaches() {
  int32_t width, height;
  GetBoardSize(width, height);
  if (width <= 0) return;
  const CIntPair origin = GetInitialPositionRef();
  if (!m_pBoardCache) {
    auto cache = std::make_unique<CDirtyRectFrame>();
    if (!cache->Create(width, kCacheHeight, 32)) return;
    cache->SetBackgroundColor(250, 0, 250, 255);
    cache->MarkDirty(5, nullptr);
    // With the board's initial position as offset, things drawn at board coordinates land at the
    // cache's top left corner.
    cache->SetOffset(origin.x, origin.y);
    m_CacheScrollOffset = 0;
    m_pBoardCache = std::move(cache);
  }
  if (!m_pRevealFrame) {
    auto reveal = std::make_unique<CDirtyRectFrame>();
    if (!reveal->Create(width, kBandHeight, 32)) return;
    reveal->SetBackgroundColor(250, 0, 250, 255);
    reveal->MarkDirty(5, nullptr);
    m_pRevealFrame = std::move(reveal);
  }
}

CDirtyRectFrame* CPropTazelLevel::GetBoardCache() {
  EnsureCaches();
  return m_pBoardCache.get();
}

CDirtyRectFrame* CPropTazelLevel::GetRevealFrame() {
  EnsureCaches();
  return m_pRevealFrame.get();
}

// Pointers taken from the frames earlier are dangling after this; the cache and reveal frame are
// made anew on the next request.
void CPropTazelLevel::DeleteBoardCaches() {
  m_pBoardCache.reset();
  m_pRevealFrame.reset();
  m_pCopyFrame.reset();
  m_CacheScrollOffset = 0;
}

// Repeats the sequence from the top until a band is filled. With 3 frames of 100 and a band of
// 400, frames 0, 1, 2, 0 are drawn. The last one may reach past the band, so the target has to
// clip it.
void CPropTazelLevel::DrawBoardSequenceTiled(CFrameInterface* target) {
  CSequence* sequence = m_BoardSequence > 0 ? GetSequenceList().GetAt(m_BoardSequence) : nullptr;
  const uint32_t frames = sequence ? sequence->GetFrameCount() : 0;
  if (!target || frames == 0) return;
  int32_t y = 0;
  for (uint32_t k = 0; y < kBandHeight; ++k) {
    CFrame* frame = sequence->GetFrame(k % frames);
    // A frame without height would never advance y, and the loop would not end.
    if (!frame || frame->GetHeight() <= 0) return;
    BlitAt(target, frame, 0, y);
    y += frame->GetHeight();
  }
}

void CPropTazelLevel::DrawGlyphBoardBackground(uint32_t glyph) {
  CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
  if (!target) return;
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  const int32_t s = GlyphTop(board, glyph);
  const CRect rect = GetBoardRect();
  // A proxy point (x, y) is (x - ox, y - oy) on the target: the negated corner puts the
  // proxy's origin on the board's left edge at height s.
  COffsetClippedProxyFrame proxy(target);
  proxy.SetOffset(-rect.left, -s);
  // The clip is given in proxy coordinates and spans two board heights from the board's top,
  // enough for a glyph lying one board lower. For a board from 50 to 450 and s = 450 it runs from
  // -400 to 400, which is 50 to 850 on the target.
  proxy.SetClipRect(
      CRect{0, rect.top - s, rect.right - rect.left, rect.bottom + (rect.bottom - rect.top) - s});
  DrawBoardSequenceTiled(&proxy);
}

void CPropTazelLevel::DrawOpenCells(uint32_t glyph) {
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  for (uint32_t i = 0; i < board->GetNumOpenPrimitives(glyph); ++i)
    if (CTazelPrimitive* cell = board->GetOpenPrimitive(glyph, i)) cell->Draw();
}

// Rebuilds the bands of the glyphs still in play: background, game-board props, open cells, then
// placed shapes. The glyph count is the smaller of the level's and the board's, as each glyph is
// looked up in both.
void CPropTazelLevel::RedrawBoardCache() {
  CDirtyRectFrame* cache = GetBoardCache();
  CPropTazelLevelStyleSheet* level = CurrentLevel();
  if (!cache || !level) return;
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  // No clearing first: a revealed glyph's picture lives only in the cache, and the bands of
  // the glyphs in play are drawn over opaque.
  CTargetScope scope(cache, 2, 0);
  const int32_t oy = cache->GetOffsetY();
  const int32_t ox = cache->GetOffsetX();
  const uint32_t glyphs = std::min(level->GetNumGlyphs(), board->GetNumGlyphs());
  auto drawn = [&](uint32_t g) {
    // Leaves out glyphs that start at or below the cache's lower edge. For a glyph one band below
    // the offset the difference is one band, so it is still drawn; at two bands it is not.
    return IsPlayStatus(board->GetGlyphStatus(g)) && GlyphTop(board, g) - oy < kCacheHeight;
  };
  for (uint32_t g = 0; g < glyphs; ++g) {
    if (!drawn(g)) continue;
    DrawGlyphBoardBackground(g);
    CPropTazelGlyphStyleSheet* sheet = level->GetGlyph(static_cast<int32_t>(g));
    if (!sheet || sheet->GetNumProps(1) == 0) continue;
    cache->SetOffset(0, -GlyphTop(board, g));
    for (uint32_t i = 0; i < sheet->GetNumProps(1); ++i)
      if (CProp* prop = sheet->GetProp(1, i)) prop->Draw();
    // Restored inside the loop, because the next glyph's background is drawn under the cache's own
    // offset.
    cache->SetOffset(ox, oy);
  }
  // A second pass, after all backgrounds: a later glyph's background would otherwise cover cells
  // and shapes of an earlier one where the two overlap.
  for (uint32_t g = 0; g < glyphs; ++g) {
    if (!drawn(g)) continue;
    DrawOpenCells(g);
    for (uint32_t i = 0; i < board->GetNumPlacedShapes(g); ++i)
      if (CPropTazelShape* shape = board->GetPlacedShape(g, i)) shape->DrawOnBoard();
  }
}

// Counts as a change of the board, even if no cache can be made. RedrawShapeIntoBoardCache is the
// same drawing without the count.
void CPropTazelLevel::DrawShapeIntoBoardCache(CPropTazelShape* shape) {
  ++m_BoardChangeCount;
  RedrawShapeIntoBoardCache(shape);
}

void CPropTazelLevel::RedrawShapeIntoBoardCache(CPropTazelShape* shape) {
  CDirtyRectFrame* cache = GetBoardCache();
  if (!cache || !shape) return;
  // Marked where the shape's picture lies, not its cells' outlines: the late update draws
  // the picture there.
  CTargetScope scope(cache, 0, 5);
  shape->DrawOnBoard();
}

void CPropTazelLevel::DrawPropIntoBoardCache(CProp* prop) {
  CDirtyRectFrame* cache = GetBoardCache();
  if (!cache || !prop) return;
  CTargetScope scope(cache, 0, 5);
  prop->Draw();
}

// Builds the full revealed picture of a glyph in the reveal frame; a negative number stands for
// the glyph edited last. If that glyph does not exist, the frame still gets the plain background.
void CPropTazelLevel::DrawRevealedProps(int32_t glyph) {
  CDirtyRectFrame* reveal = GetRevealFrame();
  CPropTazelLevelStyleSheet* level = CurrentLevel();
  if (!reveal || !level) return;
  const uint32_t g = glyph < 0 ? level->GetRecentlyEditedGlyph() : static_cast<uint32_t>(glyph);
  CPropTazelGlyphStyleSheet* sheet = level->GetGlyph(static_cast<int32_t>(g));
  const CIntPair origin = GetInitialPositionRef();
  {
    CTargetScope scope(reveal, 1, 0);
    // The background is placed in board coordinates, so the frame takes the board's position plus
    // the cache scroll. The props that follow are placed relative to the glyph and need an offset
    // of 0.
    reveal->SetOffset(origin.x, origin.y + m_CacheScrollOffset);
    DrawGlyphBoardBackground(g);
    reveal->SetOffset(0, 0);
    for (uint32_t i = 0; sheet && i < sheet->GetNumProps(0); ++i)
      if (CProp* prop = sheet->GetProp(0, i)) prop->Draw();
  }
  MakeOpaque(reveal);
}

void CPropTazelLevel::CopyRevealFrameIntoBoardCache() {
  CDirtyRectFrame* cache = GetBoardCache();
  CDirtyRectFrame* reveal = GetRevealFrame();
  if (!cache || !reveal) return;
  CTargetScope scope(cache, 1, 1);
  reveal->SetOffset(0, 0);
  const CIntPair origin = GetInitialPositionRef();
  // The cache keeps its own offset here, so the picture is aimed at the board's position instead
  // of (0, 0). Under the offset set by EnsureCaches that is the cache's top left pixel.
  BlitAt(cache, reveal, origin.x, origin.y);
}

void CPropTazelLevel::CopyBoardCacheToRevealFrame() {
  CDirtyRectFrame* cache = GetBoardCache();
  CDirtyRectFrame* reveal = GetRevealFrame();
  if (!cache || !reveal) return;
  const int32_t ox = cache->GetOffsetX(), oy = cache->GetOffsetY();
  cache->SetOffset(0, 0);
  {
    CTargetScope scope(reveal, 1, 1);
    reveal->SetOffset(0, 0);
    // Moving the source up by one band puts the cache's lower band at the top of the reveal frame;
    // the upper band falls outside. This works in raw cache pixels, hence the zero offset above.
    BlitAt(reveal, cache, 0, -kBandHeight);
  }
  cache->SetOffset(ox, oy);
  MakeOpaque(reveal);
}

// Keeps the cache's upper band, as the copy is only one band high. The previous copy is deleted
// even when a new one cannot be made, so m_pCopyFrame may be null afterwards.
void CPropTazelLevel::MakeBoardCopy() {
  CDirtyRectFrame* cache = GetBoardCache();
  int32_t width, height;
  GetBoardSize(width, height);
  auto copy = std::make_unique<CFrame>();
  if (width <= 0 || !copy->Create(width, kBandHeight, 32)) {
    m_pCopyFrame.reset();
    return;
  }
  if (cache) {
    const int32_t ox = cache->GetOffsetX(), oy = cache->GetOffsetY();
    cache->SetOffset(0, 0);
    BlitAt(copy.get(), cache, 0, 0);
    cache->SetOffset(ox, oy);
  }
  m_pCopyFrame = std::move(copy);
}

void CPropTazelLevel::MakeOpaqueBoardCopy() {
  MakeBoardCopy();
  MakeOpaque(m_pCopyFrame.get());
}

void CPropTazelLevel::ResetBoardCacheOffset() {
  m_CacheScrollOffset = 0;
  CDirtyRectFrame* cache = GetBoardCache();
  if (!cache) return;
  cache->MarkDirty(1, nullptr);
  const CIntPair origin = GetInitialPositionRef();
  cache->SetOffset(origin.x, origin.y);
}

// Puts the frame at the cache's top left pixel whatever the current scroll, then restores the
// offset.
void CPropTazelLevel::CopyFrameIntoBoardCache(CFrameInterface* frame) {
  CDirtyRectFrame* cache = GetBoardCache();
  if (!cache || !frame) return;
  const int32_t ox = cache->GetOffsetX(), oy = cache->GetOffsetY();
  cache->SetOffset(0, 0);
  {
    CTargetScope scope(cache, 1, 1);
    BlitAt(cache, frame, 0, 0);
  }
  cache->SetOffset(ox, oy);
}

// Prepares a preview in the editor: forwards runs from the edited glyph's revealed picture to the
// next glyph's board, otherwise from the glyph's own board to its revealed picture. Both pictures
// are complete before the transition starts, and DrawBoard then plays it. Refused in play mode,
// while the board is busy, or forwards from the last glyph.
bool CPropTazelLevel::StartEditorGlyphTransition(bool forwards) {
  CPropTazelLevelStyleSheet* level = CurrentLevel();
  if (IsPlayMode() || IsBoardBusy() || !level) return false;
  const uint32_t g = level->GetRecentlyEditedGlyph();
  CPropTazelGlyphStyleSheet* sheet = level->GetGlyph(static_cast<int32_t>(g));
  if (!sheet || (forwards && g + 1 >= level->GetNumGlyphs())) return false;
  CABTransition* transition = forwards ? sheet->GetNextGlyphTransition() : sheet->GetRevealTransition();
  CDirtyRectFrame* reveal = GetRevealFrame();
  int32_t width, height;
  GetBoardSize(width, height);
  if (!transition || !reveal || width <= 0) return false;
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  const CIntPair origin = GetInitialPositionRef();
  // The pictures are drawn as the editor shows a glyph: props at their board positions, the
  // open cells where the editor puts them on the screen.
  auto drawProps = [&](CPropTazelGlyphStyleSheet* glyph, uint32_t kind) {
    for (uint32_t i = 0; glyph && i < glyph->GetNumProps(kind); ++i)
      if (CProp* prop = glyph->GetProp(kind, i)) prop->Draw();
  };
  auto picture = [&](uint32_t glyph, bool revealedAbove) -> std::unique_ptr<CDirtyRectFrame> {
    auto frame = std::make_unique<CDirtyRectFrame>();
    if (!frame->Create(width, kBandHeight, 32)) return nullptr;
    {
      CTargetScope scope(frame.get(), 1, 0);
      frame->SetOffset(0, 0);
      DrawBoardSequenceTiled(frame.get());
      if (revealedAbove) {
        // The edited glyph lies one band above the next, so its revealed props are shifted up by a
        // band. One placed 20 below the band's end appears at Y 20, and those wholly within the
        // band stay out of view.
        frame->SetOffset(0, kBandHeight);
        drawProps(sheet, 0);
        frame->SetOffset(0, 0);
      }
      CPropTazelGlyphStyleSheet* shown = level->GetGlyph(static_cast<int32_t>(glyph));
      if (shown && glyph < level->GetNumGlyphs()) {
        drawProps(shown, 1);
        if (glyph < board->GetNumGlyphs()) {
          // Open cells hold screen positions, unlike the props, so the board's position has to be
          // taken off.
          frame->SetOffset(origin.x, origin.y);
          DrawOpenCells(glyph);
        }
      }
      frame->SetOffset(0, 0);
    }
    MakeOpaque(frame.get());
    return frame;
  };
  CFrameInterface* first = nullptr;
  CFrameInterface* second = nullptr;
  // Cleared before DrawRevealedProps, which adds this scroll to the height of its background.
  m_CacheScrollOffset = 0;
  if (forwards) {
    DrawRevealedProps(static_cast<int32_t>(g));
    m_pCopyFrame = picture(g + 1, true);
    first = reveal;
    second = m_pCopyFrame.get();
  } else {
    m_pCopyFrame = picture(g, false);
    DrawRevealedProps(static_cast<int32_t>(g));
    first = m_pCopyFrame.get();
    second = reveal;
  }
  // The copy is null when its frame could not be created; nothing has been started by then.
  if (!first || !second) return false;
  reveal->SetOffset(0, 0);
  transition->Start(first, second);
  // Until the transition draws for the first time, the cache shows the starting picture instead of
  // old contents.
  CopyFrameIntoBoardCache(first);
  m_bPreviewShown = true;
  m_bPreviewForwards = forwards;
  m_bPreviewFinished = false;
  return true;
}

// In play mode the cache is the base and moving things are drawn over it. In the editor a running
// preview also comes from the cache, but otherwise the edited glyph's props and cells are drawn
// straight to the target.
void CPropTazelLevel::DrawBoard() {
  CPropTazelLevelStyleSheet* level = CurrentLevel();
  if (!level) return;
  CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  const bool playing = GetGameManager().GetMode() == 5;
  const CRect rect = GetBoardRect();
  auto drawTransition = [&](CABTransition* transition) {
    CDirtyRectFrame* cache = GetBoardCache();
    if (!cache || !transition) return;
    CProfileZoneScope zone(g_TransitionZone);
    const int32_t ox = cache->GetOffsetX(), oy = cache->GetOffsetY();
    // The transition draws in raw cache pixels, so the offset is zeroed for it and restored
    // afterwards.
    cache->SetOffset(0, 0);
    {
      CTargetScope scope(cache, 1, 0);
      transition->Draw(cache);
    }
    cache->SetOffset(ox, oy);
    m_bTransitionDrawn = true;
  };
  auto blitCache = [&]() {
    CDirtyRectFrame* cache = GetBoardCache();
    if (!cache || !target) return;
    CProfileZoneScope zone(g_FromCacheZone);
    CRect source;
    cache->GetBounds(source);
    // Source and destination start out equal, and ClipBlitRects cuts both to the board, keeping
    // the rest of the taller cache off the screen.
    CRect dest = source;
    if (ClipBlitRects(rect, source, dest)) target->Blit(cache, source, dest, GetNormalBlitType());
  };

  if (IsPlayMode()) {
    const uint32_t glyphs = std::min(level->GetNumGlyphs(), board->GetNumGlyphs());
    // With a target in blit mode 0 this step is passed over and the cache is copied as it stands.
    if (target && target->GetBlitMode() != 0) {
      for (uint32_t g = 0; g < glyphs; ++g) {
        const CGlyphStatus* status = board->GetGlyphStatus(g);
        CPropTazelGlyphStyleSheet* sheet = level->GetGlyph(static_cast<int32_t>(g));
        if (!status || !sheet) continue;
        if (status->m_Status == GLYPH_TRANSITION) drawTransition(sheet->GetRevealTransition());
        if (status->m_Status == GLYPH_FORCE_SCROLL) drawTransition(sheet->GetNextGlyphTransition());
      }
    }
    // The flag waits until a pass has a target and the game is in mode 5; then the whole board is
    // marked once, before the cache is copied.
    if (m_bTransitionDrawn && playing && target) {
      target->MarkDirty(5, &rect);
      m_bTransitionDrawn = false;
    }
    blitCache();
    for (uint32_t g = 0; g < glyphs; ++g) {
      const CGlyphStatus* status = board->GetGlyphStatus(g);
      if (IsPlayStatus(status)) {
        // The shapes themselves are already in the cache, so just their overlays are added here.
        for (uint32_t i = 0; i < board->GetNumPlacedShapes(g); ++i)
          if (CPropTazelShape* shape = board->GetPlacedShape(g, i)) shape->DrawOverlays();
      } else if (status && status->m_Status >= GLYPH_REVEAL_WORDS && status->m_Status <= GLYPH_FORCE_SCROLL) {
        // The range test above depends on the order of the status values; a status inserted
        // between those two would also show its particles.
        CPropTazelGlyphStyleSheet* sheet = level->GetGlyph(static_cast<int32_t>(g));
        for (uint32_t i = 0; sheet && i < sheet->GetNumParticleMarkers(); ++i)
          DrawPropParticles(sheet->GetParticleMarker(i));
      }
    }
    for (uint32_t i = 0; i < board->GetNumWorms(); ++i)
      if (CProp* worm = board->GetWorm(i))
        if (!worm->IsMarkedForDeletion()) worm->Draw();
    for (uint32_t i = 0; i < board->GetNumBoardPowerUps(); ++i)
      if (CProp* powerUp = board->GetBoardPowerUp(i))
        if (!powerUp->IsMarkedForDeletion()) powerUp->Draw();
    return;
  }

  CPropTazelGlyphStyleSheet* sheet = level->GetGlyph(static_cast<int32_t>(level->GetRecentlyEditedGlyph()));
  if (m_bPreviewShown) {
    // A finished preview skips this step but still shows the last picture left in the cache.
    if (!m_bPreviewFinished && sheet) {
      drawTransition(m_bPreviewForwards ? sheet->GetNextGlyphTransition() : sheet->GetRevealTransition());
      if (playing && target) target->MarkDirty(5, &rect);
    }
    blitCache();
    return;
  }
  m_CacheScrollOffset = 0;
  if (!sheet) return;
  CGameManager* manager = &GetGameManager();
  const int32_t layer = manager->m_PropLayer;
  if (layer == 0 || layer == 1) {
    const uint32_t kind = layer == 0 ? 0 : 1;
    for (uint32_t i = 0; i < sheet->GetNumProps(kind); ++i) {
      CProp* prop = sheet->GetProp(kind, i);
      if (!prop || (manager->m_bShowDecals == 0 && prop->IsKindOf(CPropDecal::SGetClassInfo()))) continue;
      // Props store positions relative to the glyph, so each is moved to the board for one drawing
      // and put back. With the board at (100, 50), a prop at (10, 20) is drawn at (110, 70).
      // Leaving out the restore would shift it further with every frame.
      const CIntPair moved = GetInitialPositionRef();
      FPoint at;
      prop->GetPosition(at);
      prop->SetPosition(FPoint{at.x + static_cast<float>(moved.x), at.y + static_cast<float>(moved.y)});
      prop->Draw();
      prop->SetPosition(at);
    }
  }
  if (layer == 0) {
    if (manager->m_bShowParticles != 0)
      for (uint32_t i = 0; i < sheet->GetNumParticleMarkers(); ++i)
        DrawPropParticles(sheet->GetParticleMarker(i));
  } else if (manager->m_bShowShapes != 0 && level->GetRecentlyEditedGlyph() < board->GetNumGlyphs()) {
    DrawOpenCells(level->GetRecentlyEditedGlyph());
  }
}

void CPropTazelLevel::Draw() {
  CProfileZoneScope zone(g_DrawZone);
  DrawBoard();
}

void CPropTazelLevel::DrawEditorIcon() {
  DrawBoard();
  CProp::DrawEditorIcon();
}

// Takes ownership of the cell and deletes it if there is no level or the board has no such glyph.
// The level data and the running board each need their own object, so the glyph's definition gets
// a copy.
void CPropTazelLevel::AddPrimitiveToEditedGlyph(CTazelPrimitive* cell) {
  CPropTazelLevelStyleSheet* level = CurrentLevel();
  if (!cell || !level) {
    delete cell;
    return;
  }
  const uint32_t g = level->GetRecentlyEditedGlyph();
  CPropTazelGlyphStyleSheet* sheet = level->GetGlyph(static_cast<int32_t>(g));
  if (sheet) {
    // The copy carries the grid place and depth but no position, so the definition is matched by
    // (U, V, W) later on.
    auto* copy = new CTazelPrimitive();
    copy->SetGridPosition(cell->GetGridType(), cell->GetGridU(), cell->GetGridV(), cell->GetGridW());
    copy->SetPlayableDepth(cell->GetPlayableDepth());
    copy->SetPrimitiveType(0);
    sheet->AddPrimitive(copy);
  }
  if (g < GetLevelInProgressBoard()->GetNumGlyphs())
    GetLevelInProgressBoard()->AddOpenPrimitive(g, cell);
  else
    delete cell;
}

// Searches the open cells of the glyph edited last and stops at the first hit. On false both
// indices are -1; on true the level is known to exist, which the callers rely on.
bool CPropTazelLevel::FindEditedGlyphPrimitiveAt(const FPoint& point, int32_t& glyph, int32_t& index) {
  glyph = index = -1;
  CPropTazelLevelStyleSheet* level = CurrentLevel();
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  if (!level || level->GetRecentlyEditedGlyph() >= board->GetNumGlyphs()) return false;
  const uint32_t g = level->GetRecentlyEditedGlyph();
  for (uint32_t i = 0; i < board->GetNumOpenPrimitives(g); ++i) {
    CTazelPrimitive* cell = board->GetOpenPrimitive(g, i);
    if (cell && cell->ContainsPoint(point)) {
      glyph = static_cast<int32_t>(g);
      index = static_cast<int32_t>(i);
      return true;
    }
  }
  return false;
}

namespace {

// The glyph definition's primitive at the board cell's place; -1 when none.
int32_t FindDefinitionPrimitive(CPropTazelGlyphStyleSheet* sheet, const CTazelPrimitive* cell) {
  // Board cells and definition cells are separate objects, so they are matched by tiling and place
  // instead of by pointer.
  for (uint32_t i = 0; sheet && i < sheet->GetNumPrimitives(); ++i) {
    const CTazelPrimitive* p = sheet->GetPrimitive(i);
    if (p && p->GetGridType() == cell->GetGridType() &&
        p->IsAt(cell->GetGridU(), cell->GetGridV(), cell->GetGridW()))
      return static_cast<int32_t>(i);
  }
  return -1;
}

}  // namespace

void CPropTazelLevel::RemoveBoardPrimitive(const FPoint& point) {
  if (IsPlayMode()) return;
  int32_t g, index;
  if (!FindEditedGlyphPrimitiveAt(point, g, index)) return;
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  CTazelPrimitive* cell = board->GetOpenPrimitive(static_cast<uint32_t>(g), static_cast<uint32_t>(index));
  CPropTazelGlyphStyleSheet* sheet = CurrentLevel()->GetGlyph(g);
  // Looked up before the board's cell is removed, because the search reads the cell's place.
  const int32_t definition = FindDefinitionPrimitive(sheet, cell);
  if (definition >= 0) sheet->RemovePrimitive(static_cast<uint32_t>(definition));
  board->RemoveOpenPrimitiveAt(static_cast<uint32_t>(g), static_cast<uint32_t>(index));
}

// Sets the depth in both the board's cell and its definition, which would otherwise disagree after
// the next load. The result is true if either differed before. The depth is stored unchecked;
// loading accepts 0 to 10.
bool CPropTazelLevel::SetPrimitiveDepthAt(int32_t depth, const FPoint& point) {
  int32_t g, index;
  if (!FindEditedGlyphPrimitiveAt(point, g, index)) return false;
  CTazelPrimitive* cell =
      GetLevelInProgressBoard()->GetOpenPrimitive(static_cast<uint32_t>(g), static_cast<uint32_t>(index));
  bool changed = cell->GetPlayableDepth() != depth;
  cell->SetPlayableDepth(depth);
  CPropTazelGlyphStyleSheet* sheet = CurrentLevel()->GetGlyph(g);
  const int32_t definition = FindDefinitionPrimitive(sheet, cell);
  if (definition >= 0) {
    CTazelPrimitive* p = sheet->GetPrimitive(static_cast<uint32_t>(definition));
    changed = changed || p->GetPlayableDepth() != depth;
    p->SetPlayableDepth(depth);
  }
  return changed;
}

// Searches from the first visible layout upwards, then by layer and prop order, and answers the
// first prop of the class or of one derived from it.
CProp* FindVisibleGameProp(const ClassInfo* info) {
  CPlayfieldStack& stack = GetPlayfieldStack();
  for (uint32_t i = stack.GetFirstVisibleIndex(); i < stack.GetCount(); ++i) {
    CPlayfieldLayout* layout = stack.GetLayout(i);
    for (uint32_t l = 0; layout && l < layout->GetLayerCount(); ++l) {
      CPlayfieldLayer* layer = layout->GetLayer(l);
      for (uint32_t p = 0; layer && p < layer->GetPropCount(); ++p) {
        CProp* prop = layer->GetProp(p);
        if (prop && prop->IsKindOf(info)) return prop;
      }
    }
  }
  return nullptr;
}

uint32_t CPropTazelLevel::GetNumGlyphsOfCurrentLevel() {
  CPropTazelLevelStyleSheet* level = CurrentLevel();
  return level ? level->GetNumGlyphs() : 0;
}

uint32_t CPropTazelLevel::GetTotalOpenPrimitives() {
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  // The level and the running board may differ in glyph count, so glyphs missing from either are
  // left out.
  const uint32_t glyphs = std::min(GetNumGlyphsOfCurrentLevel(), board->GetNumGlyphs());
  uint32_t total = 0;
  for (uint32_t g = 0; g < glyphs; ++g) total += board->GetNumOpenPrimitives(g);
  return total;
}

uint32_t CPropTazelLevel::GetNumPlacedShapes(uint32_t glyph) {
  if (glyph >= GetNumGlyphsOfCurrentLevel()) return 0;
  return GetLevelInProgressBoard()->GetNumPlacedShapes(glyph);
}

CPropTazelShape* CPropTazelLevel::GetPlacedShape(uint32_t glyph, uint32_t index) {
  // This check also covers a bad glyph number or a missing level, since the count is then 0 and no
  // index is below it.
  if (index >= GetNumPlacedShapes(glyph)) return nullptr;
  return GetLevelInProgressBoard()->GetPlacedShape(glyph, index);
}

// Remembers the last rectangle found, so callers still get the board's former place while no level
// prop is visible. Before the first find it is empty.
CRect CPropTazelLevel::GetFirstBoardRect() {
  static CRect s_Last{0, 0, 0, 0};
  if (auto* level = static_cast<CPropTazelLevel*>(FindVisibleGameProp(CPropTazelLevel::SGetClassInfo())))
    s_Last = level->GetBoardRect();
  return s_Last;
}

// Unlike GetFirstBoardRect, this keeps no memory: with no visible level prop it answers (0, 0).
FPoint GetTazelLevelPropPosition() {
  FPoint at{0.0f, 0.0f};
  if (CProp* prop = FindVisibleGameProp(CPropTazelLevel::SGetClassInfo())) prop->GetPosition(at);
  return at;
}

CPropTazelLevelBackgroundProxy::CPropTazelLevelBackgroundProxy() { ConstructOwnProperties(); }
CPropTazelLevelBackgroundProxy::~CPropTazelLevelBackgroundProxy() { DestructOwnProperties(); }

void CPropTazelLevelBackgroundProxy::Draw() {
  auto* level = GetGameManager().GetLevelProp();
  CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
  if (!level || !target) return;
  const CRect rect = level->GetBoardRect();
  COffsetClippedProxyFrame proxy(target);
  // The negated corner puts the proxy's origin on the board's top left, and the clip below cuts
  // tiles that run past the board's height.
  proxy.SetOffset(-rect.left, -rect.top);
  proxy.SetClipRect(CRect{0, 0, rect.right - rect.left, rect.bottom - rect.top});
  level->DrawBoardSequenceTiled(&proxy);
}

IMPLEMENT_CLASS(CPropTazelLevelBackgroundProxy, 1.0f, nullptr);
