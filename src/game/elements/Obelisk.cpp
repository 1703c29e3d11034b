/*
 * Runs a tower that climbs with the player's success, gives out magic shapes once it is fully up,
 * and sinks when successes stop coming or the shapes are used up. AddSuccess and
 * AddSuccessWithBonus raise a target level in the progress kept by the level; Update moves the
 * visible level towards it and changes the state. At the maximum, UpdateInsetFit finds board
 * positions for the shapes set into the tower, HandleMessage throws them and UpdateThrownShapes
 * flies and places them. Tower and insets are composed in a frame of their own, which Draw puts on
 * the screen.
 */
#include "game/elements/Obelisk.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "blit/ColorProperty.h"
#include "core/Application.h"
#include "core/Profiling.h"
#include "frame/BlitX.h"
#include "frame/DirtyRectDrawingSwitch.h"
#include "frame/DirtyRectFrame.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "game/BoardState.h"
#include "game/LevelProp.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "game/Shape.h"
#include "game/ShapePlaySet.h"
#include "game/ShapeSearch.h"
#include "game/ShapeStyleSheet.h"
#include "game/elements/MouseParty.h"
#include "game/elements/Trap.h"
#include "game/manager/GameManager.h"
#include "object/ArrayProperty.h"
#include "object/FloatProperty.h"
#include "object/IntProperty.h"
#include "object/ObjectPointerProperty.h"
#include "object/ResourceReferenceProperty.h"
#include "platform/InputMessages.h"
#include "platform/ScreenFrame.h"
#include "platform/sound/AudioObjects.h"
#include "player/LevelInProgress.h"
#include "playfield/ParticleSystem.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "script/PropDraw.h"
#include "vector/Font.h"
#include "vector/FontList.h"

namespace {

// Floats of this size lie 1024 apart, so taking a frame's time off leaves the value unchanged and
// the timer stands still until a real time is set.
constexpr float kTimerOff = 9e9f;
constexpr float kWarningZone = 1.8f;           // seconds left on the fall timer
constexpr float kSlotsPerSecond = 13.888889f;  // 25 slots of 0.072 s
// Factors of the fall rate, indexed by the time left, so they are run through from slot 24 down to
// 0: the tower slips a little in slots 24 and 23, then harder in 11, 10 and 8.
constexpr float kWobble[25] = {0, 0, 0, 0, 0, 0, 0, 0, 0.6f, 0, 0.5f, 0.2f, 0,
                               0, 0, 0, 0, 0, 0, 0, 0, 0,    0, 0.3f, 0.1f};
constexpr float kInsetHalfWidth = 32.0f;

CProfileZone g_ObeliskDrawZone("Obelisk_Draw");
ArrayProperty* g_pMoveUpArray = nullptr;

void PlayAudioItem(int32_t index) {
  // Index 0 means that no sound was chosen.
  if (index != 0) GetAudioList().PlayAudio(index, CAudioPlayParams{1.0f, 1.0f});
}

CPropTazelLevel* LevelProp() { return GetGameManager().GetLevelProp(); }

CFrame* FirstFrame(int32_t sequenceIndex) {
  CSequence* sequence = sequenceIndex != 0 ? GetSequenceList().GetAt(sequenceIndex) : nullptr;
  return sequence && sequence->GetFrameCount() > 0 ? sequence->GetFrame(0) : nullptr;
}

// Runs draw with the current drawing target in its mark-only mode.
template <typename Draw>
void MarkOnly(Draw draw) {
  if (!GetDirtyRectDrawingSwitch()) return;
  CDirtyRectFrame* frame = GetCurrentDirtyRectFrame();
  if (!frame) return;
  // All drawing shares this target, so its mode and flags are saved here and put back below. The
  // drawing calls work out the touched area themselves, which spares the callers any rectangle
  // arithmetic.
  const uint32_t mode = frame->GetBlitMode();
  const uint32_t flags = frame->GetDirtyFlags();
  frame->SetBlitMode(0);
  frame->SetDirtyFlags(5);
  draw(frame);
  frame->SetBlitMode(mode);
  frame->SetDirtyFlags(flags);
}

// A NaN would pass through std::clamp unchanged and then spoil every later sum it enters.
float Finite(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

}  // namespace

CPropTazelObelisk* GetGameObelisk() { return GetGameManager().GetObelisk(); }

// Covers a shape still in the tower or in flight. Once a shape is placed, UpdateThrownShapes sets
// the pointer to null, so the one on the board is not deleted here.
ObeliskInset::~ObeliskInset() { delete m_pShape; }

CPropTazelObelisk::CPropTazelObelisk() {
  ConstructOwnProperties();
  // Constructing the colour field leaves it black.
  m_EmbeddedShapeGray = CColor::CColorRGBA(255, 255, 255, 255);
}

CPropTazelObelisk::~CPropTazelObelisk() {
  m_Insets.clear();
  DestructOwnProperties();
}

// Levels, timer, state and shape counts belong to the level in progress; this prop itself keeps
// the insets, the hover and the pictures.
CObeliskProgress& CPropTazelObelisk::Progress() { return CLevelInProgress::GetObeliskProgress(); }

void CPropTazelObelisk::RunEvent(CStatement* statement) {
  if (!statement) return;
  ScriptExecutionContext context;
  context.m_pProp = this;
  statement->Begin();
  statement->Execute(context);
}

void CPropTazelObelisk::PlayMoveUp(uint32_t index) {
  // AddSuccessWithBonus passes count - 1 untested, which wraps to a huge index for an empty array;
  // the first condition turns that away.
  if (m_MoveUpAudioCount < 2 || index >= m_MoveUpAudioCount) return;
  PlayAudioItem(m_MoveUpAudioArray[index]);
}

FPoint CPropTazelObelisk::GetTowerPosition() {
  FPoint at;
  GetPosition(at);
  const float v = std::clamp(Finite(Progress().m_fVisualSuccessPercent, 0.0f), 0.0f, 100.0f);
  // Screen y grows downwards, so success lowers y. With a peek-a-boo of 20, a slide range of 100
  // and a visible level of 50, the tower stands at y + 20 - 50, that is 30 pixels above the prop's
  // own position.
  return {at.x, at.y + m_fTowerPeekABoo - v * m_fTowerSlideRange / 100.0f};
}

void CPropTazelObelisk::SetMoveUpAudios(const std::vector<int32_t>& audios) {
  // The array property does the resizing and is null until RegisterProperties has run. The loop
  // tests both counts, so it stays inside the array even if the resize gave fewer entries.
  if (!g_pMoveUpArray) return;
  g_pMoveUpArray->SetCount(this, static_cast<uint32_t>(audios.size()));
  for (uint32_t i = 0; i < m_MoveUpAudioCount && i < audios.size(); ++i) m_MoveUpAudioArray[i] = audios[i];
}

// The board

bool CPropTazelObelisk::HasBoard() { return LevelProp() != nullptr; }

bool CPropTazelObelisk::IsBoardBusy() {
  CPropTazelLevel* level = LevelProp();
  return level && level->IsBoardBusy();
}

int64_t CPropTazelObelisk::GetBoardStamp() {
  CPropTazelLevel* level = LevelProp();
  // UpdateInsetFit compares this count with the one of its last search and searches again only
  // after a change. Without a level it is -1, which on an inset means that a search is due.
  return level ? static_cast<int64_t>(level->GetBoardChangeCount()) : -1;
}

bool CPropTazelObelisk::FindTightestFit(CPropTazelShape* shape, FPoint& point, float& angle) {
  return GetLargestPossibleShapeMagic().FindTightest(shape, point, angle);
}

bool CPropTazelObelisk::PlaceThrownShape(CPropTazelShape* shape) {
  CPropTazelLevel* level = LevelProp();
  return level && level->PlaceFittedShape(shape, true);
}

int32_t CPropTazelObelisk::GetPlaySetKey() {
  CPropTazelLevelStyleSheet* level = GetCurrentLevelStyleSheet();
  return level ? static_cast<int32_t>(level->m_ShapeSetToPlay) : 0;
}

void CPropTazelObelisk::GetPlaySetKinds(std::vector<int32_t>& out) {
  out.clear();
  const int32_t key = GetPlaySetKey();
  CPropTazelShapePlaySet* set = key != 0 ? GetShapePlaySetList().GetAt(key) : nullptr;
  // Keeps the order of the priority groups and does not remove repeats; a kind listed twice would
  // get two insets.
  for (uint32_t g = 0; set && g < set->GetPriorityGroupCount(); ++g)
    for (uint32_t j = 0; j < set->GetPriorityGroupSize(g); ++j)
      out.push_back(set->GetPriorityGroupShape(g, j));
}

// Success

void CPropTazelObelisk::AddSuccess(float amount) {
  CObeliskProgress& p = Progress();
  // Written as a negated comparison so that NaN is refused along with zero and negative amounts. A
  // falling tower gains nothing here, while AddSuccessWithBonus turns it back to rising.
  if (m_bGrowPause || p.m_State == CObeliskProgress::STATE_FALLING || !(amount > 0.0f)) return;
  // Set, not added to, so quick successes do not pile up time. It comes before the test for a full
  // level, so a success at 100 still puts off the fall.
  p.m_fSecondsUntilAutoDecrease = m_fTimeBeforeFallPerSuccess;
  if (p.m_fSuccessLevel == 100.0f) {
    PlayAudioItem(m_ProgressMaxedOutAudio);
    return;
  }
  p.m_fSuccessLevel = std::min(p.m_fSuccessLevel + amount, 100.0f);
  // Picks the sound by height: with 5 sounds, a level of 50 gives floor(4 * 50 / 100) = 2, and
  // only a level of 100 reaches the last one, 4.
  if (p.m_State != CObeliskProgress::STATE_AT_MAXIMUM && m_MoveUpAudioCount >= 2)
    PlayMoveUp(static_cast<uint32_t>(std::floor((m_MoveUpAudioCount - 1) * p.m_fSuccessLevel / 100.0f)));
}

void CPropTazelObelisk::AddSuccessWithBonus(float amount, uint32_t bonusShapes) {
  CObeliskProgress& p = Progress();
  if (p.m_State == CObeliskProgress::STATE_AT_MAXIMUM) {
    // At the top there is no level left to gain, so the success pays in shapes at once, 4 of them
    // when the bonus is 0. The cap keeps the number within the signed parameter.
    AddRemainingMagicShapes(
        static_cast<int32_t>(std::min<uint32_t>(bonusShapes ? bonusShapes : 4, INT32_MAX)));
    PlayMoveUp(m_MoveUpAudioCount - 1);
    return;
  }
  p.m_State = CObeliskProgress::STATE_RISING;
  // Saved up while the tower climbs; ReachMaximum adds them to the stock and clears the sum.
  p.m_AccumulatedMagicShapes += bonusShapes;
  p.m_fSecondsUntilAutoDecrease = m_fTimeBeforeFallPerSuccess;
  // A negative amount would lower the level, which is why the sound index below is clamped at 0
  // before it becomes unsigned.
  if (std::isfinite(amount)) p.m_fSuccessLevel = std::min(p.m_fSuccessLevel + amount, 100.0f);
  if (m_MoveUpAudioCount >= 2)
    PlayMoveUp(static_cast<uint32_t>(
        std::floor((m_MoveUpAudioCount - 1) * std::clamp(p.m_fSuccessLevel, 0.0f, 100.0f) / 100.0f)));
}

void CPropTazelObelisk::HoldAtVisualLevel() {
  // Holding makes the visible level the new target and restarts the timer. A fall started by the
  // timer can be caught this way, but not one that began when the last magic shape was placed.
  if (m_bFellFromMaximum) return;
  CObeliskProgress& p = Progress();
  p.m_fSuccessLevel = p.m_fVisualSuccessPercent;
  p.m_fSecondsUntilAutoDecrease = m_fTimeBeforeFallPerSuccess;
  if (p.m_State != CObeliskProgress::STATE_AT_MAXIMUM) p.m_State = CObeliskProgress::STATE_RISING;
}

void CPropTazelObelisk::Reset() {
  CObeliskProgress& p = Progress();
  p.m_fSuccessLevel = p.m_fVisualSuccessPercent = 0.0f;
  p.m_fSecondsUntilAutoDecrease = kTimerOff;
  p.m_State = CObeliskProgress::STATE_RISING;
  p.m_RemainingMagicShapes = p.m_AccumulatedMagicShapes = 0;
  CLevelInProgress::GetInstance()->m_LevelStats.m_ObelisksRaised = 0;
  ClearPauses();
  // A reset tower has not fallen from anything; left set, no pulley could hold it again.
  m_bFellFromMaximum = false;
  if (m_pTowerFrame) m_pTowerFrame->MarkDirty(CDirtyRectFrame::DIRTY_MAIN, nullptr);
}

void CPropTazelObelisk::AddRemainingMagicShapes(int32_t delta) {
  CObeliskProgress& p = Progress();
  // Summed in 64 bits so that nothing wraps: taking 1 from an empty stock gives 0 and not
  // 4294967295.
  const int64_t wanted = static_cast<int64_t>(p.m_RemainingMagicShapes) + delta;
  const uint32_t value = wanted < 0 ? 0u : static_cast<uint32_t>(std::min<int64_t>(wanted, UINT32_MAX));
  if (value == p.m_RemainingMagicShapes) return;
  // Marked before and after the change, because the two texts can differ in width: going from 10
  // to 9, the old digits must be wiped as well.
  MarkCountDirty();
  p.m_RemainingMagicShapes = value;
  MarkCountDirty();
}

bool CPropTazelObelisk::CountDownToFall(float seconds) {
  CObeliskProgress& p = Progress();
  p.m_fSecondsUntilAutoDecrease -= seconds;
  // Returns true only on the tick that starts the fall. The target drops to 0 at once, while the
  // visible level sinks from where it is in the falling branch of Update.
  if (!(p.m_fSecondsUntilAutoDecrease <= 0.0f)) return false;
  p.m_fSecondsUntilAutoDecrease = 0.0f;
  p.m_fSuccessLevel = 0.0f;
  p.m_State = CObeliskProgress::STATE_FALLING;
  PlayAudioItem(m_ProgressStoppedAudio);
  return true;
}

void CPropTazelObelisk::ReachMaximum() {
  CObeliskProgress& p = Progress();
  MarkCountDirty();
  // Three bonus shapes saved on the way up and a configured number of 10 give a stock of 13. The
  // 64-bit sum is capped, so it cannot wrap.
  const uint64_t total = static_cast<uint64_t>(p.m_AccumulatedMagicShapes) + m_NumberOfMagicShapes;
  p.m_RemainingMagicShapes = static_cast<uint32_t>(std::min<uint64_t>(total, UINT32_MAX));
  MarkCountDirty();
  p.m_AccumulatedMagicShapes = 0;
  p.m_State = CObeliskProgress::STATE_AT_MAXIMUM;
  // Runs after the state and the stock are set, so a script that looks at the obelisk finds it at
  // its maximum.
  RunEvent(m_pFullyRaised);
  ++CLevelInProgress::GetInstance()->m_LevelStats.m_ObelisksRaised;
  if (m_pTowerFrame) m_pTowerFrame->MarkDirty(CDirtyRectFrame::DIRTY_MAIN, nullptr);
  // Presses on the insets are ignored until HandleMessage sees the next mouse button go up.
  m_bSwallowMouseUp = true;
  // Clicks queued during an earlier stay at the maximum must not set off throws in this one.
  for (auto& inset : m_Insets) inset->m_QueuedThrows = 0;
}

void CPropTazelObelisk::Update(float seconds) {
  // A bad frame time would get into the timer, the levels, the flights and the glow, so it counts
  // as no time at all.
  if (!std::isfinite(seconds)) seconds = 0.0f;
  CObeliskProgress& p = Progress();
  // Comes before LayoutInsets because the glowing shape may get a new position there, and the area
  // it leaves has to be redrawn too.
  if (p.m_State == CObeliskProgress::STATE_AT_MAXIMUM && m_HoveredInset >= 0) MarkInsetDirty(m_HoveredInset);
  LayoutInsets();
  UpdateThrownShapes(seconds);
  // The phase is in radians for the cosine in Draw; 15 a second makes one pulse last about 0.42
  // seconds.
  m_fGlowPhase += 15.0f * seconds;
  // Sets the full time again on each tick of a pause or a busy board, so the countdown starts from
  // the top once the board has settled.
  if (m_bFallPause || IsBoardBusy()) p.m_fSecondsUntilAutoDecrease = m_fTimeBeforeFallPerSuccess;
  if (p.m_State == CObeliskProgress::STATE_RISING) {
    // When this starts the fall, the level is left alone for this tick; the sinking begins with
    // the next Update.
    if (!CountDownToFall(seconds)) {
      const float before = p.m_fVisualSuccessPercent;
      const float timer = p.m_fSecondsUntilAutoDecrease;
      if (p.m_fVisualSuccessPercent > 10.0f && timer < kWarningZone) {
        // With 0.8 seconds left, 0.8 * 13.888889 is 11.1, so slot 11 and a slip of 0.2 times the
        // fall rate. The clamp catches a time just under 1.8 that rounds up to 25.
        const int32_t slot = std::clamp(static_cast<int32_t>(std::floor(timer * kSlotsPerSecond)), 0, 24);
        // The first sound comes below about 1.73 seconds and the second below about 0.79. The
        // flags keep each to one playing per warning; they are cleared once the tower climbs
        // again.
        if (slot <= 23 && !m_bFirstWarningPlayed) {
          m_bFirstWarningPlayed = true;
          PlayAudioItem(m_FirstFallWarningAudio);
        }
        if (slot <= 10 && !m_bSecondWarningPlayed) {
          m_bSecondWarningPlayed = true;
          PlayAudioItem(m_SecondFallWarningAudio);
        }
        p.m_fVisualSuccessPercent -= kWobble[slot] * m_fFallRate * seconds;
      } else {
        m_bFirstWarningPlayed = m_bSecondWarningPlayed = false;
        p.m_fVisualSuccessPercent += m_fMaxVisualSuccessIncrease * seconds;
      }
      // The climb stops at the target. The maximum is reached when the visible level gets to 100,
      // not when the success was scored, so the event fires as the tower arrives at the top.
      if (p.m_fVisualSuccessPercent >= p.m_fSuccessLevel) {
        p.m_fVisualSuccessPercent = p.m_fSuccessLevel;
        if (p.m_fSuccessLevel >= 100.0f) ReachMaximum();
      }
      p.m_fVisualSuccessPercent = Finite(p.m_fVisualSuccessPercent, 0.0f);
      if (p.m_fVisualSuccessPercent != before) MarkDirtyArea();
    }
  } else if (p.m_State == CObeliskProgress::STATE_FALLING) {
    p.m_fSecondsUntilAutoDecrease = kTimerOff;
    p.m_fSuccessLevel = 0.0f;
    MarkDirtyArea();
    p.m_fVisualSuccessPercent = Finite(p.m_fVisualSuccessPercent - m_fFallRate * seconds, 0.0f);
    if (p.m_fVisualSuccessPercent <= 0.0f) {
      // At the bottom the tower can be held again, and with the state back at rising AddSuccess
      // works again too.
      m_bFellFromMaximum = false;
      p.m_fVisualSuccessPercent = 0.0f;
      p.m_State = CObeliskProgress::STATE_RISING;
    }
    MarkDirtyArea();
  }
  if (m_bRecomposeEveryFrame && m_pTowerFrame) m_pTowerFrame->MarkDirty(CDirtyRectFrame::DIRTY_MAIN, nullptr);
  // Last, so that one redraw takes in what the layout, the fits and the state changes of this tick
  // have marked.
  RedrawTowerFrame();
}

// Insets

CFrame* CPropTazelObelisk::InsetFrame(const ObeliskInset& inset) {
  CPropTazelShapeStyleSheet* sheet = GetShapeStyleSheetList().GetAt(inset.m_StyleSheet);
  CSequence* sequence =
      sheet && sheet->m_CenterSequence != 0 ? GetSequenceList().GetAt(sheet->m_CenterSequence) : nullptr;
  if (!sequence || sequence->GetFrameCount() == 0) return nullptr;
  // The middle frame stands for the whole sequence: number 4 of 9 frames, or number 0 when there
  // is just one.
  return sequence->GetFrame(sequence->GetFrameCount() / 2);
}

void CPropTazelObelisk::LayoutInsets() {
  if (!HasBoard()) return;
  const int32_t playSetIndex = GetPlaySetKey();
  // The insets are rebuilt only when the play set changes. That deletes their shapes, those in
  // flight included, and drops hover, queues and grey pictures.
  if (playSetIndex != m_LayoutKey) {
    m_Insets.clear();
    m_GreyFrames.clear();
    m_HoveredInset = -1;
    m_RoundRobin = 0;
    m_fSpacing = 8.0f;
    m_fStackHeight = 0.0f;
    float widest = 0.0f;
    std::vector<int32_t> kinds;
    GetPlaySetKinds(kinds);
    for (const int32_t kind : kinds) {
      CPropTazelShapeStyleSheet* sheet = GetShapeStyleSheetList().GetAt(kind);
      // The number on the sheet serves only as a switch here: 0 leaves the kind out, and a higher
      // one still gives a single inset.
      if (!sheet || sheet->m_HowManyOnObelisk == 0) continue;
      auto inset = std::make_unique<ObeliskInset>();
      inset->m_StyleSheet = kind;
      inset->m_fExtentAbove = Finite(sheet->GetUpperExtent(), 0.0f);
      inset->m_fExtentBelow = Finite(sheet->GetLowerExtent(), 0.0f);
      m_fStackHeight += inset->m_fExtentAbove + inset->m_fExtentBelow + m_fSpacing;
      if (CFrame* frame = InsetFrame(*inset))
        widest = std::max(widest, static_cast<float>(frame->GetWidth()));
      m_Insets.push_back(std::move(inset));
    }
    m_LayoutKey = playSetIndex;
    // Without insets (or without width) nothing is there to scale by.
    if (m_fStackHeight > 0.0f) {
      // Three insets with extents of 30 above and below and a spacing of 8 stack up to 204; a
      // slide range of 100 gives a vertical scale of 0.49. If the widest picture has 150 pixels
      // and 60 are allowed, shapes are drawn at 0.4, while their places keep using 0.49.
      m_fVerticalScale = m_fTowerSlideRange / m_fStackHeight;
      float scale = m_fVerticalScale;
      if (widest > 0.0f) scale = std::min(m_fMaxInsetShapeWidth / widest, scale);
      if (std::isfinite(scale)) m_fEmbeddedShapeScale = scale;
    }
    if (m_pTowerFrame) m_pTowerFrame->MarkDirty(CDirtyRectFrame::DIRTY_MAIN, nullptr);
  }
  if (m_Insets.empty()) return;
  // Height climbed so far from the embedded shapes offset. With extents of 30, a spacing of 8 and
  // a vertical scale of 0.5, the first centre lies 15 up and the second at 15 + 19 + 15 = 49.
  float h = 0.0f;
  for (uint32_t i = 0; i < m_Insets.size(); ++i) {
    ObeliskInset& inset = *m_Insets[i];
    if (!InsetFrame(inset)) continue;
    inset.m_bPositioned = true;
    h += inset.m_fExtentBelow * m_fVerticalScale;
    inset.m_fX = m_EmbeddedShapesOffset.x;
    inset.m_fY = m_EmbeddedShapesOffset.y - h;
    if (m_bRecomposeEveryFrame) {
      // Forces a new search for every inset on every tick in this mode, even on an unchanged
      // board.
      inset.m_BoardStamp = -1;
      UpdateInsetFit(inset);
    } else if (static_cast<int32_t>(i) == m_HoveredInset && !inset.m_bThrown) {
      UpdateInsetFit(inset);
    }
    h += (inset.m_fExtentAbove + m_fSpacing) * m_fVerticalScale;
  }
  // One inset a tick has its fit checked in turn, which spreads the searches: with 6 insets, each
  // comes up every sixth tick. The hovered one is also checked on every tick, above. Thrown ones
  // are left out, since a new fit would move the shape and its target in mid-flight.
  if (m_RoundRobin >= m_Insets.size()) m_RoundRobin = 0;
  ObeliskInset& next = *m_Insets[m_RoundRobin];
  if (!next.m_bThrown && next.m_bPositioned && !m_bRecomposeEveryFrame) UpdateInsetFit(next);
  ++m_RoundRobin;
}

void CPropTazelObelisk::UpdateInsetFit(ObeliskInset& inset) {
  const FPoint tower = GetTowerPosition();
  // Made on first need, and again after a thrown shape was placed or refused, as both leave the
  // pointer null.
  if (!inset.m_pShape) {
    inset.m_pShape = new CPropTazelShape;
    inset.m_pShape->SetStyleSheetIndex(inset.m_StyleSheet);
    inset.m_pShape->SetAngleAndPosition(0.0f, FPoint{tower.x + inset.m_fX, tower.y + inset.m_fY});
  }
  const bool wasLit = inset.m_bLit;
  if (Progress().m_State == CObeliskProgress::STATE_AT_MAXIMUM) {
    const int64_t stamp = GetBoardStamp();
    if (inset.m_BoardStamp == -1 || inset.m_BoardStamp != stamp) {
      const CFloatPair& last = GetLevelInProgressBoard()->m_LastShapeAddedPosition;
      // The search gets the shape standing where the last shape was added to the board, not at its
      // inset or an earlier fit.
      inset.m_pShape->SetAngleAndPosition(inset.m_pShape->GetAngle(), FPoint{last.x, last.y});
      FPoint point = inset.m_Target;
      float angle = inset.m_fTargetAngle;
      ++m_FitSearches;
      const bool found = FindTightestFit(inset.m_pShape, point, angle);
      inset.m_Target = point;
      inset.m_fTargetAngle = angle;
      inset.m_bLit = found;
      // Stored after a failed search too, so a shape that fits nowhere is not tried again until
      // the board changes.
      inset.m_BoardStamp = stamp;
      if (found) inset.m_pShape->SetAngleAndPosition(angle, point);
    }
  } else {
    inset.m_bLit = false;
  }
  if (inset.m_bLit != wasLit && m_pTowerFrame) {
    if (CFrame* frame = InsetFrame(inset)) {
      // Draws in mark-only mode into the tower's own frame: this dirties just the inset's area
      // there, and RedrawTowerFrame then composes it lit or grey.
      m_pTowerFrame->SetBlitMode(0);
      m_pTowerFrame->SetDirtyFlags(CDirtyRectFrame::DIRTY_MAIN);
      DrawPropFrame(m_pTowerFrame.get(), frame, inset.m_fX, inset.m_fY, 0.0f, m_fEmbeddedShapeScale,
                    ColorWhite, 0, 0, 0);
      m_pTowerFrame->SetBlitMode(1);
    }
  }
}

int32_t CPropTazelObelisk::HitTestInset(const FPoint& point) {
  const FPoint tower = GetTowerPosition();
  const float s = m_fEmbeddedShapeScale;
  // The width is a fixed 32 pixels to each side, but the height follows the drawn size: an extent
  // of 30 at a scale of 0.4 reaches 12 pixels. Where two insets overlap, the lower index wins.
  for (uint32_t i = 0; i < m_Insets.size(); ++i) {
    const ObeliskInset& inset = *m_Insets[i];
    const float cx = tower.x + inset.m_fX;
    const float cy = tower.y + inset.m_fY;
    if (point.x >= cx - kInsetHalfWidth && point.x <= cx + kInsetHalfWidth &&
        point.y >= cy - inset.m_fExtentAbove * s && point.y <= cy + inset.m_fExtentBelow * s)
      return static_cast<int32_t>(i);
  }
  return -1;
}

void CPropTazelObelisk::MarkInsetDirty(int32_t index) {
  ObeliskInset* inset = GetInset(static_cast<uint32_t>(index));
  // HandleMessage passes -1 when no inset is under the mouse; cast to unsigned that is 4294967295,
  // hence the separate test of the sign.
  if (!inset || index < 0) return;
  const FPoint tower = GetTowerPosition();
  if (CFrame* frame = InsetFrame(*inset)) {
    MarkOnly([&](CDirtyRectFrame* target) {
      DrawPropFrame(target, frame, tower.x + inset->m_fX, tower.y + inset->m_fY, 0.0f, m_fEmbeddedShapeScale,
                    ColorWhite, 0, 0, 0);
    });
  }
  // The hovered shape also glows at its place on the board, so that area needs redrawing along
  // with the inset.
  if (inset->m_bLit && !inset->m_bThrown && inset->m_pShape) inset->m_pShape->MarkDirtyArea();
}

void CPropTazelObelisk::MarkCountDirty() {
  // Font, text and position must stay the same as in Draw, or the marked area would miss the
  // digits.
  MarkOnly([&](CDirtyRectFrame* target) {
    CFont* font = m_ShapeCountFont != 0 ? GetFontList().GetAt(m_ShapeCountFont) : nullptr;
    if (!font) return;
    FPoint at;
    GetPosition(at);
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int32_t>(Progress().m_RemainingMagicShapes));
    const DString string(text);
    const int32_t x = static_cast<int32_t>(std::lround(at.x + m_MagicShapesCountOffset.x)) -
                      font->GetStringWidth(string) / 2;
    font->DrawText(target, x, static_cast<int32_t>(std::lround(at.y + m_MagicShapesCountOffset.y)), string, 0,
                   0);
  });
}

void CPropTazelObelisk::MarkFlyingDirty() {
  for (auto& inset : m_Insets)
    if (inset->m_bThrown && inset->m_pShape) inset->m_pShape->MarkDirtyArea();
}

void CPropTazelObelisk::ThrowInset(ObeliskInset& inset) {
  PlayAudioItem(m_ThrowShapeAudio);
  inset.m_bThrown = true;
  inset.m_fFlight = 0.0f;
  // The stock is charged on the throw, not on the landing, so quick clicks on several insets
  // cannot spend the same shape twice. Callers must have made sure that a shape is there and the
  // stock is not 0.
  AddRemainingMagicShapes(-1);
}

void CPropTazelObelisk::UpdateThrownShapes(float seconds) {
  // Marks the old places; the same call at the end marks the new ones.
  MarkFlyingDirty();
  CObeliskProgress& p = Progress();
  const FPoint tower = GetTowerPosition();
  for (auto& owned : m_Insets) {
    ObeliskInset& inset = *owned;
    if (!inset.m_bThrown || !inset.m_pShape) continue;
    // A flight time of 0 lands at once.
    inset.m_fFlight = m_fFlyIntoPlace > 0.0f ? inset.m_fFlight + seconds / m_fFlyIntoPlace : 2.0f;
    if (!std::isfinite(inset.m_fFlight)) inset.m_fFlight = 2.0f;
    CPropTazelShapeStyleSheet* sheet = GetShapeStyleSheetList().GetAt(inset.m_StyleSheet);
    const float firstAngle = sheet ? sheet->GetMatchingAngle(0) : 0.0f;
    // The flight runs from 0 to 1 whatever its length: with a time of 1 second, 0.25 seconds bring
    // the shape a quarter of the way along a straight line. The angle starts 350 beyond the
    // sheet's first matching angle and blends into the target's.
    if (inset.m_fFlight <= 1.0f) {
      const float t = inset.m_fFlight;
      const FPoint start{tower.x + inset.m_fX, tower.y + inset.m_fY};
      inset.m_pShape->SetAngleAndPosition(
          (firstAngle + 350.0f) * (1.0f - t) + inset.m_fTargetAngle * t,
          FPoint{start.x * (1.0f - t) + inset.m_Target.x * t, start.y * (1.0f - t) + inset.m_Target.y * t});
      continue;
    }
    // Past 1 the blend is skipped and the exact target set, so the placing does not depend on how
    // far the last tick overshot.
    inset.m_pShape->SetAngleAndPosition(inset.m_fTargetAngle, inset.m_Target);
    if (PlaceThrownShape(inset.m_pShape)) {
      PlayAudioItem(m_ThrownShapePlacedAudio);
      if (m_pThrownShapePlacedEffect) {
        if (CPlayfieldLayout* layout = GetCurrentPlayfieldLayout()) {
          for (uint32_t l = 0; l < layout->GetLayerCount(); ++l) {
            CPlayfieldLayer* layer = layout->GetLayer(l);
            if (!(layer->GetName() == "hud")) continue;
            // Each landing gets a copy of its own, so the configured prop stays as the pattern for
            // the next one.
            if (auto* effect = dynamic_cast<CProp*>(m_pThrownShapePlacedEffect->Clone())) {
              effect->SetPosition(inset.m_Target);
              layer->AddProp(effect);
            }
          }
        }
      }
      inset.m_pShape->MarkDirtyArea();
      inset.m_pShape = nullptr;
      inset.m_bThrown = false;
      // Other shapes may still be in the air at this point. They land as well, because Update
      // moves the flights in whatever state the tower is.
      if (p.m_RemainingMagicShapes == 0) {
        p.m_State = CObeliskProgress::STATE_FALLING;
        m_bFellFromMaximum = true;
        PlayAudioItem(m_AllUsedUpAudio);
      } else if (inset.m_QueuedThrows > 0) {
        // The shape just placed has changed the board, so the old target cannot be used again.
        // This forces a search, which also creates the next shape; if none fits, the queued throws
        // stay waiting.
        inset.m_BoardStamp = -1;
        UpdateInsetFit(inset);
        if (inset.m_bLit && inset.m_pShape) {
          --inset.m_QueuedThrows;
          // The fit has left the shape at its target, so it is taken back to the inset, where its
          // flight begins.
          inset.m_pShape->SetAngleAndPosition(firstAngle, FPoint{tower.x + inset.m_fX, tower.y + inset.m_fY});
          ThrowInset(inset);
        }
      }
    } else {
      // The board did not take the shape, so it still belongs to the inset and is deleted here.
      // The queued throws go with it, and the stock gets nothing back.
      delete inset.m_pShape;
      inset.m_pShape = nullptr;
      inset.m_QueuedThrows = 0;
      inset.m_bThrown = false;
      if (p.m_RemainingMagicShapes == 0) {
        p.m_State = CObeliskProgress::STATE_FALLING;
        PlayAudioItem(m_AllUsedUpAudio);
      }
    }
  }
  MarkFlyingDirty();
}

// Input

void CPropTazelObelisk::HandleMessage(CMessage* message) {
  if (!message || Progress().m_State != CObeliskProgress::STATE_AT_MAXIMUM) return;
  const uint32_t type = message->GetType();
  if (type != MouseDownMessageType() && type != MouseUpMessageType() && type != MouseMovedMessageType())
    return;
  auto* mouse = static_cast<CMouseMessage*>(message);
  // A mouse that has not joined the party is treated as the system mouse.
  const int32_t index =
      MouseParty::HasJoined(GetMessageMouseIndex(message)) ? GetMessageMouseIndex(message) : -1;
  const FPoint point{static_cast<float>(mouse->m_X), static_cast<float>(mouse->m_Y)};
  const bool carrying = MouseParty::GetShapeOnMouse(index) != nullptr;
  if (type == MouseDownMessageType()) {
    // Only the lowest button bit throws, and a mouse that already carries a shape cannot.
    if (!(mouse->m_Buttons & 1) || m_bSwallowMouseUp || carrying) return;
    CPropTazelTrap* trap = GetGameManager().GetTrap();
    if (trap && trap->HasFireBegun()) return;
    m_HoveredInset = HitTestInset(point);
    ObeliskInset* inset = GetInset(static_cast<uint32_t>(m_HoveredInset));
    if (m_HoveredInset < 0 || !inset) return;
    RunEvent(m_pShapeButtonPressed);
    // Clicks on an inset whose shape is still flying are saved up: three quick clicks throw one
    // shape and queue two, and each successful landing can send the next.
    if (inset->m_bThrown) {
      ++inset->m_QueuedThrows;
    } else if (Progress().m_RemainingMagicShapes > 0 && inset->m_bLit && inset->m_pShape) {
      ThrowInset(*inset);
    }
    // Counts each press that hits an inset, even when no shape leaves the tower.
    CLevelInProgress::GetInstance()->RecordShapeAction(CLevelInProgress::ACTION_OBELISKED,
                                                       inset->m_StyleSheet);
  } else if (type == MouseUpMessageType()) {
    m_bSwallowMouseUp = false;
  } else {
    // A mouse carrying a shape hovers over nothing, so no inset glows under it.
    const int32_t hit = carrying ? -1 : HitTestInset(point);
    if (hit != m_HoveredInset) {
      MarkInsetDirty(m_HoveredInset);
      MarkInsetDirty(hit);
      m_HoveredInset = hit;
      // The cosine of 0 is 1, so a newly hovered inset starts at its brightest.
      m_fGlowPhase = 0.0f;
    }
  }
}

// Drawing

void CPropTazelObelisk::DrawInsets(CFrameInterface* target) {
  for (auto& owned : m_Insets) {
    const ObeliskInset& inset = *owned;
    if (!inset.m_bPositioned) continue;
    CFrame* frame = InsetFrame(inset);
    if (!frame) continue;
    if (inset.m_bLit) {
      // Positions here are relative to the tower's frame; Draw adds the tower position when it
      // puts the whole frame on the screen.
      DrawPropFrame(target, frame, inset.m_fX, inset.m_fY, 0.0f, m_fEmbeddedShapeScale, ColorWhite, 0, 0, 0);
    } else {
      CFrame* greyFrame = GreyFrame(frame);
      DrawPropFrame(target, greyFrame, inset.m_fX, inset.m_fY, 0.0f, m_fEmbeddedShapeScale,
                    m_EmbeddedShapeGray, 0, 0, 0);
    }
  }
}

CFrame* CPropTazelObelisk::GreyFrame(CFrame* frame) {
  std::unique_ptr<CFrame>& grey = m_GreyFrames[frame];
  // Made once for each source picture and kept until the play set changes. A failed creation is
  // kept as well and not tried again.
  if (!grey) {
    grey = std::make_unique<CFrame>();
    const int32_t width = frame->GetWidth(), height = frame->GetHeight();
    if (width > 0 && height > 0 && grey->Create(width, height, 32)) {
      grey->SetOffset(frame->GetOffsetX(), frame->GetOffsetY());
      for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
          CColor c;
          if (!frame->GetPixel(x, y, c)) c = CColor::CColorRGBA(0, 0, 0, 0);
          // The lightness: halfway between the strongest and the weakest channel.
          const int32_t high = std::max({c.GetRed(), c.GetGreen(), c.GetBlue()});
          const int32_t low = std::min({c.GetRed(), c.GetGreen(), c.GetBlue()});
          // A pixel of 200, 100, 50 becomes (200 + 50) / 2 = 125 in all three channels; its alpha
          // is kept.
          const auto value = static_cast<uint8_t>((high + low) / 2);
          grey->SetPixel(x, y, CColor::CColorRGBA(value, value, value, c.GetAlpha()));
        }
      }
    }
  }
  // An empty grey picture means that it could not be created, and the coloured one then takes its
  // place.
  return grey->GetWidth() > 0 ? grey.get() : frame;
}

CDirtyRectFrame* CPropTazelObelisk::GetTowerFrame() {
  if (m_pTowerFrame) return m_pTowerFrame.get();
  CFrame* tower = FirstFrame(m_TowerSequence);
  if (!tower || tower->GetWidth() <= 0 || tower->GetHeight() <= 0) return nullptr;
  auto frame = std::make_unique<CDirtyRectFrame>();
  if (!frame->Create(tower->GetWidth(), tower->GetHeight(), 32)) return nullptr;
  // The tower's own origin: the picture fills the frame, and the frame drawn at the tower
  // position lies where the picture itself would.
  frame->SetOffset(tower->GetOffsetX(), tower->GetOffsetY());
  frame->SetBlitMode(1);
  // Stored before LayoutInsets runs, because the layout and the fits mark their changes in
  // m_pTowerFrame. Returning earlier leaves it null, so the next call tries again.
  m_pTowerFrame = std::move(frame);
  m_pTowerFrame->FillAll(CColor::CColorRGBA(0, 0, 0, 0));
  DrawPropFrame(m_pTowerFrame.get(), tower, 0.0f, 0.0f, 0.0f, 1.0f, ColorWhite, 0, 0, 0);
  LayoutInsets();
  DrawInsets(m_pTowerFrame.get());
  m_pTowerFrame->ClearDirtyGrid();
  return m_pTowerFrame.get();
}

bool CPropTazelObelisk::RedrawTowerFrame() {
  CDirtyRectFrame* frame = GetTowerFrame();
  CFrame* tower = FirstFrame(m_TowerSequence);
  if (!frame || !tower || !frame->IsDirty(CDirtyRectFrame::DIRTY_MAIN)) return false;
  // The changed parts, before composing again marks the whole frame.
  m_DirtyRuns.clear();
  frame->GetMainGrid().ForEachRun([&](const CRect& run) { m_DirtyRuns.push_back(run); });
  frame->SetBlitMode(1);
  frame->SetDirtyFlags(0);
  // Cleared to transparent first, or the old picture would show wherever the new one does not
  // cover it.
  frame->FillAll(CColor::CColorRGBA(0, 0, 0, 0));
  DrawPropFrame(frame, tower, 0.0f, 0.0f, 0.0f, 1.0f, ColorWhite, 0, 0, 0);
  DrawInsets(frame);
  const FPoint at = GetTowerPosition();
  // Turns places in the frame into places on the screen: with the tower at x = 300 and a frame
  // offset of -40, a run starting at x = 10 is marked at 270.
  const int32_t dx = static_cast<int32_t>(std::lround(at.x)) + frame->GetOffsetX();
  const int32_t dy = static_cast<int32_t>(std::lround(at.y)) + frame->GetOffsetY();
  if (CDirtyRectFrame* target = GetDirtyRectDrawingSwitch() ? GetCurrentDirtyRectFrame() : nullptr) {
    for (CRect run : m_DirtyRuns) {
      run.Offset(dx, dy);
      target->MarkDirty(5, &run);
    }
  }
  frame->ClearDirtyGrid();
  return frame->IsDirty(CDirtyRectFrame::DIRTY_MAIN);
}

void CPropTazelObelisk::Draw() {
  if (IsLevelEditorWindowOpen()) return;
  CProfileZoneScope scope(g_ObeliskDrawZone);
  CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
  const FPoint tower = GetTowerPosition();
  if (CDirtyRectFrame* frame = GetTowerFrame())
    DrawPropFrame(target, frame, tower.x, tower.y, 0.0f, 1.0f, ColorWhite, 0, 0, 0);
  CObeliskProgress& p = Progress();
  const bool atMaximum = p.m_State == CObeliskProgress::STATE_AT_MAXIMUM;
  if (ObeliskInset* inset = atMaximum ? GetInset(static_cast<uint32_t>(m_HoveredInset)) : nullptr) {
    if (m_HoveredInset >= 0 && inset->m_bLit && !inset->m_bThrown) {
      // Swings between -65 and 65, so 190 + g stays within 125 and 255 and fits a byte. Below 0
      // the inset is darkened with black, above 0 it is lightened with added white.
      const int32_t g = static_cast<int32_t>(std::lround(std::cos(m_fGlowPhase) * 65.0f));
      if (inset->m_pShape)
        inset->m_pShape->DrawSolid(CColor::CColorRGBA(
            static_cast<uint8_t>(190 + g), static_cast<uint8_t>(190 + g), 0, static_cast<uint8_t>(190 + g)));
      if (CFrame* frame = InsetFrame(*inset)) {
        const bool dark = g < 0;
        const CColor colour = dark ? CColor::CColorRGBA(0, 0, 0, static_cast<uint8_t>(-g))
                                   : CColor::CColorRGBA(255, 255, 255, static_cast<uint8_t>(g));
        DrawPropFrame(target, frame, tower.x + inset->m_fX, tower.y + inset->m_fY, 0.0f,
                      m_fEmbeddedShapeScale, colour,
                      dark ? 0u : static_cast<uint32_t>(CBlitXParams::kFlagAdditive), 0, 0);
      }
    }
  }
  FPoint at;
  GetPosition(at);
  // Drawn after the tower, so the base covers the part of it that is still sunk.
  BlitSequenceFrameAndRecord(m_BaseSequence, 0, at.x, at.y, 0.0f, 1.0f, ColorWhite, 0, 0, 0);
  if (atMaximum && target) {
    if (CFont* font = m_ShapeCountFont != 0 ? GetFontList().GetAt(m_ShapeCountFont) : nullptr) {
      char text[16];
      std::snprintf(text, sizeof text, "%d", static_cast<int32_t>(p.m_RemainingMagicShapes));
      const DString string(text);
      const int32_t x = static_cast<int32_t>(std::lround(at.x + m_MagicShapesCountOffset.x)) -
                        font->GetStringWidth(string) / 2;
      font->DrawText(target, x, static_cast<int32_t>(std::lround(at.y + m_MagicShapesCountOffset.y)), string,
                     0, 0);
    }
  }
  // Tested in every state, since shapes can still be flying when the tower has begun to fall.
  for (auto& inset : m_Insets)
    if (inset->m_bThrown && inset->m_pShape) inset->m_pShape->DrawOnBoard();
}

void CPropTazelObelisk::DrawEditorIcon() {
  FPoint at;
  GetPosition(at);
  // The tower is drawn twice, fully raised and fully lowered, so the editor shows the whole slide
  // range.
  BlitSequenceFrameAndRecord(m_TowerSequence, 0, at.x, at.y + m_fTowerPeekABoo - m_fTowerSlideRange, 0.0f,
                             1.0f, ColorWhite, 0, 0, 0);
  BlitSequenceFrameAndRecord(m_TowerSequence, 0, at.x, at.y + m_fTowerPeekABoo, 0.0f, 1.0f, ColorWhite, 0, 0,
                             0);
  BlitSequenceFrameAndRecord(m_BaseSequence, 0, at.x, at.y, 0.0f, 1.0f, ColorWhite, 0, 0, 0);
  CProp::DrawEditorIcon();
}

// Properties

void CPropTazelObelisk::RegisterProperties(ClassInfo* info) {
  using T = CPropTazelObelisk;
  info->SetCategory("Tazel");
  auto number = [info](const char* name, const char* units, uint32_t offset, float value) {
    auto* property = new CFloatProperty(name, units, offset, sizeof(float), 0, kPropertyShown, value, nullptr,
                                        0.0f, 0.0f, 0.0f);
    info->AddProperty(property);
    // Returned so that a caller can go on setting up the property.
    return property;
  };
  auto reference = [info](const char* name, uint32_t offset, VirtualArray* list) {
    info->AddProperty(
        new CResourceReferenceProperty(name, offset, sizeof(int32_t), 0, list, kPropertyShown, nullptr));
  };
  auto pair = [info](const char* name, uint32_t offset) {
    info->AddProperty(
        new CFloatPairProperty(name, offset, sizeof(CFloatPair), 0, kPropertyShown, 0.0f, 0.0f, nullptr));
  };
  auto object = [info](const char* name, uint32_t offset, ClassInfo* required) {
    info->AddProperty(
        new CObjectPointerProperty(name, offset, sizeof(CObject*), 0, required, kPropertyShown));
  };
  VirtualArray* audio = &GetAudioList();
  number("Max Time Before Falling", "seconds", PROPERTY_OFFSET(T, m_fMaxTimeBeforeFalling), 8.0f);
  number("Time Before Fall Per Success", "seconds per success",
         PROPERTY_OFFSET(T, m_fTimeBeforeFallPerSuccess), 3.0f);
  number("Fall Rate", "success per second", PROPERTY_OFFSET(T, m_fFallRate), 1.0f);
  number("Max Visual Success Increase", "percent per second", PROPERTY_OFFSET(T, m_fMaxVisualSuccessIncrease),
         10.0f)
      ->SetOldName("Max Success Change Rate");
  reference("Base Sequence", PROPERTY_OFFSET(T, m_BaseSequence), &GetSequenceList());
  reference("Tower Sequence", PROPERTY_OFFSET(T, m_TowerSequence), &GetSequenceList());
  number("Tower Peek-A-Boo", "pixels", PROPERTY_OFFSET(T, m_fTowerPeekABoo), 0.0f);
  number("Tower Slide Range", "pixels", PROPERTY_OFFSET(T, m_fTowerSlideRange), 100.0f);
  reference("At Maximum Particle", PROPERTY_OFFSET(T, m_AtMaximumParticle), &GetParticleSystemList());
  // Just a starting value: LayoutInsets replaces it once there are insets to fit into the slide
  // range.
  number("Embedded Shape Scale", "", PROPERTY_OFFSET(T, m_fEmbeddedShapeScale), 1.0f);
  pair("Embedded Shapes Offset", PROPERTY_OFFSET(T, m_EmbeddedShapesOffset));
  pair("Magic Shapes Count Offset", PROPERTY_OFFSET(T, m_MagicShapesCountOffset));
  reference("Shape Count Font", PROPERTY_OFFSET(T, m_ShapeCountFont), &GetFontList());
  reference("Throw Shape Audio", PROPERTY_OFFSET(T, m_ThrowShapeAudio), audio);
  reference("Thrown Shape Placed Audio", PROPERTY_OFFSET(T, m_ThrownShapePlacedAudio), audio);
  object("Thrown Shape Placed Effect", PROPERTY_OFFSET(T, m_pThrownShapePlacedEffect),
         CProp::SGetClassInfo());
  reference("All Used Up Audio", PROPERTY_OFFSET(T, m_AllUsedUpAudio), audio);
  const CColor white = CColor::CColorRGBA(255, 255, 255, 255);
  auto* grey = CColorProperty::CColorPropertyFromColor(
      "Embedded Shape Gray", PROPERTY_OFFSET(T, m_EmbeddedShapeGray), sizeof(CColor),
      PROPERTY_OFFSET(T, m_EmbeddedShapeGray), kPropertyShown, &white, nullptr);
  grey->SetShowAlpha(true);
  info->AddProperty(grey);
  info->AddProperty(new CUIntProperty("Number Of Magic Shapes", PROPERTY_OFFSET(T, m_NumberOfMagicShapes),
                                      sizeof(uint32_t), 0, kPropertyShown, 10, nullptr, 0, 0));
  number("Fly Into Place", "seconds", PROPERTY_OFFSET(T, m_fFlyIntoPlace), 1.0f);
  reference("Progress Audio/First Fall Warning Audio", PROPERTY_OFFSET(T, m_FirstFallWarningAudio), audio);
  reference("Progress Audio/Second Fall Warning Audio", PROPERTY_OFFSET(T, m_SecondFallWarningAudio), audio);
  reference("Progress Audio/Progress Stopped Audio", PROPERTY_OFFSET(T, m_ProgressStoppedAudio), audio);
  reference("Progress Audio/Progress Maxed Out", PROPERTY_OFFSET(T, m_ProgressMaxedOutAudio), audio);
  // The pointer is kept because SetMoveUpAudios resizes the array through this property.
  info->AddProperty(g_pMoveUpArray = new ArrayProperty(
                        "Progress Audio/Move Up Audios", PROPERTY_OFFSET(T, m_MoveUpAudioCount),
                        sizeof(uint32_t), PROPERTY_OFFSET(T, m_MoveUpAudioCapacity), sizeof(uint32_t),
                        PROPERTY_OFFSET(T, m_MoveUpAudioArray), sizeof(int32_t*), "m_MoveUpAudioArray", true,
                        new CResourceReferenceProperty("Progress Audio/Move Up Audio", 0, sizeof(int32_t), 0,
                                                       audio, kPropertyShown, nullptr),
                        kPropertyShown, nullptr));
  // Written out because its last three arguments differ from the zeros that the number helper
  // passes.
  info->AddProperty(new CFloatProperty("Max Inset Shape Width", "pixels",
                                       PROPERTY_OFFSET(T, m_fMaxInsetShapeWidth), sizeof(float), 0,
                                       kPropertyShown, 60.0f, nullptr, 0.0f, 200.0f, 1.0f));
  object("Events/Fully Raised", PROPERTY_OFFSET(T, m_pFullyRaised), CStatement::SGetClassInfo());
  object("Events/Shape Button Pressed", PROPERTY_OFFSET(T, m_pShapeButtonPressed),
         CStatement::SGetClassInfo());
}

IMPLEMENT_CLASS(CPropTazelObelisk, 1.0f, &CPropTazelObelisk::RegisterProperties);
