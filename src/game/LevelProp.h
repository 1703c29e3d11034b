// The level prop plays the current level on a layer: it drives each glyph from play through
// its reveal and the scroll to the next glyph until the level is complete, places the shapes
// that land exactly on a glyph, and draws the board from a cached picture.
//
// Glyph phases (the status of each glyph's record): 1 in play until its last open cell closes;
// 2 while the reveal transition runs; 3 until the reveal text has uncovered its words; 4 until
// no screen lies over the level; 5 while the next-glyph transition scrolls the board up one
// band of 477 pixels; 6 done. The board is busy while any glyph is in 2 to 5 and once the level
// is complete.
//
// The board cache is two bands high: the static content (background, game-board props, open
// cells and placed shapes of the glyphs in play) is drawn into it where it changes, the late
// update redraws its dirty cells and passes them on as dirty rectangles, and a steady frame
// costs one clipped blit of it plus what moves.
//
// The fit tests answer whether a shape turned to an angle at a point would lie on open cells of
// the glyphs in play (within 3 pixels, same cell style, angle equal modulo the style's
// symmetry, one playable depth for all), and how many open cells lie around such a placement.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "blit/Clip.h"
#include "core/MathTables.h"
#include "script/Prop.h"
#include "script/Script.h"

class CABTransition;
class CDirtyRectFrame;
class CFrameInterface;
class CPropTazelShape;
class CTazelPrimitive;

bool CPropTazelLevel_SimpleTestShape(CPropTazelShape* shape, const FPoint& point, float angle);
// -1 when the shape does not fit or its count exceeds the limit; 0 without a level.
int32_t CPropTazelLevel_TestForTighterFit(CPropTazelShape* shape, const FPoint& point, float angle,
                                          uint32_t limit);

class CPropTazelLevel : public CProp {
  DECLARE_CLASS_INFO(CPropTazelLevel, CProp)
 public:
  static constexpr int32_t kBandHeight = 477;

  CPropTazelLevel();
  ~CPropTazelLevel() override;

  void HandleMessage(CMessage* message) override;
  void Update(float seconds) override;
  void LateUpdate(float seconds) override;
  void Draw() override;
  void DrawToolTip() override;
  void DrawEditorIcon() override;

  void StartLevel();
  void RestoreLevel();
  void BuildBoard();
  void ResetGlyphBoard(uint32_t glyph);
  void CompleteGlyph(uint32_t glyph);
  void ResetGlyph();
  void ForceGlyphComplete(bool all);
  void StartScrolls();
  void ScrollBoard(int32_t dy);

  // A shape lying exactly on one glyph in play: its cells take one depth and it joins the
  // glyph's placed shapes (the board owns it then). False leaves the shape with the caller.
  bool PlaceFittedShape(CPropTazelShape* shape, bool magic);
  // Takes ownership. The stamped form also gives the shape the next placement stamp.
  void AddPlacedShape(CPropTazelShape* shape, uint32_t glyph);
  void AddPlacedShapeStamped(CPropTazelShape* shape, uint32_t glyph);
  // Hands the shape back to the caller: every cell it covers gets one depth back and is
  // reopened.
  void RemovePlacedShape(uint32_t glyph, CPropTazelShape* shape);
  // Draws a placed shape into the board cache again (its alpha changed, say).
  void RedrawShapeIntoBoardCache(CPropTazelShape* shape);
  // The board area in screen pixels; false without one.
  bool GetBoardRect(CRect& out);
  // Draws the shape into the cache and deletes it from the glyph's placed shapes.
  void BakeAndRemovePlacedShape(uint32_t glyph, CPropTazelShape* shape);
  void PlayShapeRotateSound();

  bool IsBoardBusy() const { return m_bBoardBusy; }
  // The editor's preview of the edited glyph's transitions: forwards plays its "Next Glyph"
  // transition from its revealed picture to the next glyph's board (nothing on the last),
  // backwards its "Reveal" transition from its board to its revealed picture. The first
  // picture goes into the board cache. Editor only; nothing while the board is busy. False
  // when nothing started.
  bool StartEditorGlyphTransition(bool forwards);
  bool IsTransitionPreviewShown() const { return m_bPreviewShown && !m_bPreviewFinished; }
  bool IsLevelComplete() const { return m_bLevelComplete; }
  uint32_t GetBoardChangeCount() const { return m_BoardChangeCount; }
  uint32_t GetPlacementEventID() const { return m_PlacementEventID; }
  bool IsPlayMode() const { return m_bIsPlayMode != 0; }
  void SetBoardSequence(int32_t index) { m_BoardSequence = index; }
  // Each takes the statement; the one held before is deleted.
  void SetWhenGlyphCompleted(CStatement* statement);
  void SetWhenLevelCompleted(CStatement* statement);
  void SetAudio(int32_t shapePlaced, int32_t shapeRotate, int32_t glyphCompleted, int32_t levelCompleted);
  void SetPlayMode(bool play) { m_bIsPlayMode = play ? 1 : 0; }

  // Board geometry: frame 0's width by the sum of the frame heights of "Board Sequence".
  void GetBoardSize(int32_t& width, int32_t& height);
  CRect GetBoardRect();
  bool IsPointOnBoard(const FPoint& point);
  bool IsPrimitiveWellInsideBoard(CTazelPrimitive* cell);

  // Editor cell operations on the recently edited glyph.
  void AddPrimitiveToEditedGlyph(CTazelPrimitive* cell);
  bool FindEditedGlyphPrimitiveAt(const FPoint& point, int32_t& glyph, int32_t& index);
  void RemoveBoardPrimitive(const FPoint& point);
  // True when a cell was found and its depth changed.
  bool SetPrimitiveDepthAt(int32_t depth, const FPoint& point);

  // The board caches.
  void RedrawBoardCache();
  void DrawBoard();
  void DrawBoardSequenceTiled(CFrameInterface* target);
  // The board background alone, from the frame's top left: what the glow transition glows
  // against.
  void DrawBoardBackground(CFrameInterface* frame) { DrawBoardSequenceTiled(frame); }
  // Questions about the current level's board: 0 (or null) without a level or out of range.
  uint32_t GetNumGlyphsOfCurrentLevel();
  uint32_t GetTotalOpenPrimitives();
  uint32_t GetNumPlacedShapes(uint32_t glyph);
  CPropTazelShape* GetPlacedShape(uint32_t glyph, uint32_t index);
  // The board rectangle of the first level prop on the visible layouts; the last one found
  // while there is none.
  static CRect GetFirstBoardRect();
  void DrawGlyphBoardBackground(uint32_t glyph);
  void DrawRevealedProps(int32_t glyph);
  void CopyRevealFrameIntoBoardCache();
  void CopyBoardCacheToRevealFrame();
  void MakeBoardCopy();
  void MakeOpaqueBoardCopy();
  void ResetBoardCacheOffset();
  void DrawShapeIntoBoardCache(CPropTazelShape* shape);
  void DrawPropIntoBoardCache(CProp* prop);
  void CopyFrameIntoBoardCache(CFrameInterface* frame);
  void DeleteBoardCaches();
  CDirtyRectFrame* GetBoardCache();
  CDirtyRectFrame* GetRevealFrame();
  CFrameInterface* GetCopyFrame() const { return m_pCopyFrame.get(); }
  int32_t GetCacheScrollOffset() const { return m_CacheScrollOffset; }

 protected:
  // Plays an audio-list entry; 0 plays nothing.
  virtual void PlayAudio(int32_t index);
  // Whether a screen lies over the layout that holds the level.
  virtual bool IsCoveredByScreen();
  void RunStatement(CStatement* statement);

 private:
  static void RegisterProperties(ClassInfo* info);
  void UpdateWorms(float seconds);
  void UpdateBoardPowerUps(float seconds);
  void RemoveDeadBoardPowerUps();
  void UpdateGlyphParticleMarkers(float seconds, uint32_t glyph);
  void UpdateEditor(float seconds);
  void EnsureCaches();
  void DrawOpenCells(uint32_t glyph);

  int32_t m_BoardSequence = 0;
  CStatement* m_pWhenGlyphCompleted = nullptr;
  CStatement* m_pWhenLevelCompleted = nullptr;
  uint8_t m_bIsPlayMode = 0;
  int32_t m_ShapePlacedAudio = 0;
  int32_t m_ShapeRotateAudio = 0;
  int32_t m_GlyphCompletedAudio = 0;
  int32_t m_LevelCompletedAudio = 0;
  uint32_t m_PlacementEventID = 1;

  uint32_t m_HeldButtons = 0;
  bool m_bPreviewShown = false;
  bool m_bPreviewForwards = false;
  bool m_bPreviewFinished = false;
  bool m_bBoardBusy = false;
  bool m_bLevelComplete = false;
  uint32_t m_BoardChangeCount = 0;

  std::unique_ptr<CDirtyRectFrame> m_pBoardCache;
  std::unique_ptr<CDirtyRectFrame> m_pRevealFrame;
  std::unique_ptr<CFrameInterface> m_pCopyFrame;
  int32_t m_CacheScrollOffset = 0;
  bool m_bTransitionDrawn = false;
  std::vector<CRect> m_DirtyRects;  // reused by the late update
};

// The first prop of the class on the visible layouts of the playfield stack; null when none.
CProp* FindVisibleGameProp(const ClassInfo* info);

// The position of the first level prop on the visible layouts; (0, 0) without one.
FPoint GetTazelLevelPropPosition();

// The board background of the game manager's level prop, alone (the editor's layout).
class CPropTazelLevelBackgroundProxy : public CProp {
  DECLARE_CLASS_INFO(CPropTazelLevelBackgroundProxy, CProp)
 public:
  CPropTazelLevelBackgroundProxy();
  ~CPropTazelLevelBackgroundProxy() override;
  void Draw() override;
};
