// The obelisk: the level's progress tower. Placements add success, a timer each success
// refills runs down between them and drops the tower when it runs out; a tower that has
// caught up with 100 % awards magic shapes, whose pictures are carved into it as insets that
// light up while the shape still fits on the board and throw the shape onto its tightest fit
// when pressed. The progress lives in the level in progress so that a resumed level keeps it;
// the prop holds its tuning, the inset layout and the tower picture with the insets composed
// into it.
//
// Fit searches are costly: per frame only the hovered inset and one other (round robin) are
// searched again, and only when the board changed since their last search.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "blit/Clip.h"
#include "blit/Color.h"
#include "frame/Frame.h"
#include "game/BoardServices.h"
#include "game/elements/ElementProgress.h"
#include "object/PairProperty.h"
#include "script/Prop.h"
#include "script/Script.h"

class CDirtyRectFrame;
class CFrameInterface;
class CPropTazelLevel;
class CPropTazelShape;
class CPropTazelShapeStyleSheet;

struct ObeliskInset {
  ObeliskInset() = default;
  ObeliskInset(const ObeliskInset&) = delete;
  ObeliskInset& operator=(const ObeliskInset&) = delete;
  ~ObeliskInset();

  int32_t m_StyleSheet = 0;
  float m_fX = 0.0f;  // relative to the tower picture's origin
  float m_fY = 0.0f;
  float m_fExtentAbove = 0.0f;
  float m_fExtentBelow = 0.0f;
  bool m_bPositioned = false;           // its kind has a centre sequence
  CPropTazelShape* m_pShape = nullptr;  // owned; fitted and thrown
  bool m_bLit = false;
  bool m_bThrown = false;
  uint32_t m_QueuedThrows = 0;
  FPoint m_Target{0.0f, 0.0f};
  float m_fTargetAngle = 0.0f;
  float m_fFlight = 0.0f;  // 0 at the throw, 1 on arrival
  int64_t m_BoardStamp = -1;
};

class CPropTazelObelisk : public CProp {
  DECLARE_CLASS_INFO(CPropTazelObelisk, CProp)
 public:
  CPropTazelObelisk();
  ~CPropTazelObelisk() override;

  void HandleMessage(CMessage* message) override;
  void Update(float seconds) override;
  void Draw() override;
  void DrawEditorIcon() override;

  void AddSuccess(float amount);
  void AddSuccessWithBonus(float amount, uint32_t bonusShapes);
  void Reset();
  void ClearPauses() { m_bFallPause = m_bGrowPause = 0; }
  void SetFallPause(bool on) { m_bFallPause = on ? 1 : 0; }
  void SetGrowPause(bool on) { m_bGrowPause = on ? 1 : 0; }
  void SetPauses(bool on) { SetFallPause(on), SetGrowPause(on); }
  bool IsFallPaused() const { return m_bFallPause != 0; }
  bool IsGrowPaused() const { return m_bGrowPause != 0; }
  void HoldAtVisualLevel();
  FPoint GetTowerPosition();

  bool CountDownToFall(float seconds);
  void LayoutInsets();
  void UpdateInsetFit(ObeliskInset& inset);
  int32_t HitTestInset(const FPoint& point);
  void AddRemainingMagicShapes(int32_t delta);
  void UpdateThrownShapes(float seconds);
  CDirtyRectFrame* GetTowerFrame();
  bool RedrawTowerFrame();

  // Replaces "Progress Audio/Move Up Audios" (audio-list indexes).
  void SetMoveUpAudios(const std::vector<int32_t>& audios);
  // The level in progress's record, else the obelisk's own.
  CObeliskProgress& Progress();
  uint32_t GetInsetCount() const { return static_cast<uint32_t>(m_Insets.size()); }
  ObeliskInset* GetInset(uint32_t index) { return index < m_Insets.size() ? m_Insets[index].get() : nullptr; }
  int32_t GetHoveredInset() const { return m_HoveredInset; }
  bool IsSwallowingMouseUp() const { return m_bSwallowMouseUp; }
  bool FellFromMaximum() const { return m_bFellFromMaximum; }
  // Tightest-fit searches run so far.
  uint64_t GetFitSearchCount() const { return m_FitSearches; }
  // Each frame composes the tower again and searches every inset (the slow way, for comparison).
  void SetRecomposeEveryFrame(bool on) { m_bRecomposeEveryFrame = on; }

  float m_fMaxTimeBeforeFalling = 8.0f;
  float m_fTimeBeforeFallPerSuccess = 3.0f;
  float m_fFallRate = 1.0f;
  float m_fMaxVisualSuccessIncrease = 10.0f;
  int32_t m_BaseSequence = 0;
  int32_t m_TowerSequence = 0;
  float m_fTowerPeekABoo = 0.0f;
  float m_fTowerSlideRange = 100.0f;
  int32_t m_AtMaximumParticle = 0;
  float m_fEmbeddedShapeScale = 1.0f;
  CFloatPair m_EmbeddedShapesOffset{0.0f, 0.0f};
  CFloatPair m_MagicShapesCountOffset{0.0f, 0.0f};
  int32_t m_ShapeCountFont = 0;
  int32_t m_ThrowShapeAudio = 0;
  int32_t m_ThrownShapePlacedAudio = 0;
  CProp* m_pThrownShapePlacedEffect = nullptr;  // owned
  int32_t m_AllUsedUpAudio = 0;
  CColor m_EmbeddedShapeGray = CColor::CColorRGBA(255, 255, 255, 255);
  uint32_t m_NumberOfMagicShapes = 10;
  float m_fFlyIntoPlace = 1.0f;
  int32_t m_FirstFallWarningAudio = 0;
  int32_t m_SecondFallWarningAudio = 0;
  int32_t m_ProgressStoppedAudio = 0;
  int32_t m_ProgressMaxedOutAudio = 0;
  int32_t* m_MoveUpAudioArray = nullptr;
  uint32_t m_MoveUpAudioCount = 0;
  uint32_t m_MoveUpAudioCapacity = 0;
  float m_fMaxInsetShapeWidth = 60.0f;
  CStatement* m_pFullyRaised = nullptr;         // owned
  CStatement* m_pShapeButtonPressed = nullptr;  // owned

 protected:
  // What the obelisk reads of the board: the game manager's level prop and the current level's
  // play set, unless a test answers instead.
  virtual bool HasBoard();
  virtual bool IsBoardBusy();
  virtual int64_t GetBoardStamp();
  virtual bool FindTightestFit(CPropTazelShape* shape, FPoint& point, float& angle);
  // True when the board took the shape (it owns it then).
  virtual bool PlaceThrownShape(CPropTazelShape* shape);
  // 0 without a play set.
  virtual int32_t GetPlaySetKey();
  virtual void GetPlaySetKinds(std::vector<int32_t>& out);

 private:
  static void RegisterProperties(ClassInfo* info);
  void RunEvent(CStatement* statement);
  void PlayMoveUp(uint32_t index);
  void ReachMaximum();
  void MarkInsetDirty(int32_t index);
  void MarkCountDirty();
  void MarkFlyingDirty();
  void DrawInsets(CFrameInterface* target);
  void ThrowInset(ObeliskInset& inset);
  CFrame* InsetFrame(const ObeliskInset& inset);
  // The frame's grey form, made once.
  CFrame* GreyFrame(CFrame* frame);
  CRect InsetRect(const ObeliskInset& inset, const FPoint& origin);

  std::vector<std::unique_ptr<ObeliskInset>> m_Insets;
  int32_t m_LayoutKey = -1;
  float m_fStackHeight = 0.0f;
  float m_fSpacing = 8.0f;
  float m_fVerticalScale = 1.0f;
  int32_t m_HoveredInset = -1;
  float m_fGlowPhase = 0.0f;
  uint32_t m_RoundRobin = 0;
  bool m_bSwallowMouseUp = false;
  bool m_bFellFromMaximum = false;
  bool m_bFirstWarningPlayed = false;
  bool m_bSecondWarningPlayed = false;
  std::unique_ptr<CDirtyRectFrame> m_pTowerFrame;
  std::vector<CRect> m_DirtyRuns;  // reused by each redraw
  std::unordered_map<CFrame*, std::unique_ptr<CFrame>> m_GreyFrames;
  uint8_t m_bFallPause = 0;
  uint8_t m_bGrowPause = 0;
  uint64_t m_FitSearches = 0;
  bool m_bRecomposeEveryFrame = false;
};

// The game manager's obelisk; null without one.
CPropTazelObelisk* GetGameObelisk();
