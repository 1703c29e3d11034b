/*
 * Lays out a shape as primitives taken from its style sheet, keeps them in step with its angle and
 * position, and draws it on the board, in lists and while carried. BuildPrimitives replaces the
 * cells and records the angle and position it used; Update and SetAngleAndPosition compare with
 * that record and rebuild only on a difference. Rotate merely sets a target angle, which Update
 * then turns towards. The last part lets board primitives find the shape placed over them and
 * style sheets measure their extents on a temporary shape.
 */
#include "game/Shape.h"

#include <cmath>

#include "blit/BlitType.h"
#include "core/Random.h"
#include "frame/DirtyRectFrame.h"
#include "frame/SequenceList.h"
#include "game/BoardPrimitive.h"
#include "game/BoardServices.h"
#include "game/BoardState.h"
#include "game/GridTypes.h"
#include "game/LevelProp.h"
#include "game/ShapeSearch.h"
#include "game/ShapeStyleSheet.h"
#include "game/TazelData.h"
#include "game/TazelGame.h"
#include "game/elements/MouseParty.h"
#include "game/elements/ShapeHintEye.h"
#include "game/elements/TrashCan.h"
#include "game/manager/GameManager.h"
#include "object/ArrayProperty.h"
#include "object/BoolProperty.h"
#include "object/FloatProperty.h"
#include "object/IntProperty.h"
#include "object/ObjectPointerProperty.h"
#include "object/PairProperty.h"
#include "object/ResourceReferenceProperty.h"
#include "platform/ScreenFrame.h"
#include "platform/sound/AudioObjects.h"
#include "playfield/PlayfieldLayout.h"
#include "script/PropPlugins.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
// Means not set. As the default of the last built angle and position it differs from real values,
// so a new shape with a style sheet is laid out at its first update.
constexpr float kNoAngle = -9e9f;

// Set in RegisterProperties. The primitive array is resized through it, so the class must be
// registered before a shape can be laid out.
ArrayProperty* g_pShapePrimitiveArray = nullptr;

void PlayAudio(int32_t index) {
  if (index != 0) GetAudioList().PlayAudio(index, CAudioPlayParams{});
}

// The blit type whose sequences are drawn tinted.
int32_t TintingBlitTypeId() {
  static const int32_t s_Id = GetBlitTypeList()->Find("Blend Amplify Light");
  return s_Id;
}

CColor WithAlpha(const CColor& colour, int32_t alpha) {
  // Clamped before the cast to a byte, where 300 would wrap to 44 and a slightly negative alpha
  // would turn almost opaque.
  if (alpha < 0) alpha = 0;
  if (alpha > 255) alpha = 255;
  return CColor::CColorRGBA(colour.GetRed(), colour.GetGreen(), colour.GetBlue(),
                            static_cast<uint8_t>(alpha));
}

}  // namespace

CPropTazelShape::CPropTazelShape() {
  ConstructOwnProperties();
  m_Colour = CColor::CColorRGBA(255, 255, 255, 255);
}

CPropTazelShape::~CPropTazelShape() { DestructOwnProperties(); }

void CPropTazelShape::DeletePrimitives() { g_pShapePrimitiveArray->SetCount(this, 0); }

CPropTazelShapeStyleSheet* CPropTazelShape::GetStyleSheet() {
  // The override lets MeasureExtents use a sheet directly, without knowing its index in the list.
  return m_pSheetOverride ? m_pSheetOverride : GetShapeStyleSheetList().GetAt(m_StyleSheet);
}

// Without a style sheet the old cells stay. When matched is given, the built cell at index i takes
// the grid position of the board cell at index i, and a null entry leaves that cell's own grid
// position.
void CPropTazelShape::BuildPrimitives(CTazelPrimitive* const* matched, uint32_t matchedCount) {
  CPropTazelShapeStyleSheet* sheet = GetStyleSheet();
  if (!sheet) return;
  DeletePrimitives();
  if (sheet->GetPrimitiveCount() == 0) return;
  FPoint position;
  GetPosition(position);
  const float scale = GetGameManager().GetBoardScale();
  const FPoint origin{sheet->m_OffsetToOrigin.x * scale, sheet->m_OffsetToOrigin.y * scale};
  for (uint32_t i = 0; i < sheet->GetPrimitiveCount(); ++i) {
    const CTazelPrimitive* source = sheet->GetPrimitive(i);
    if (!source || !IsLoadedCellValid(*source, "Shape style sheet")) continue;
    CTazelPrimitive* cell =
        CreateBoardPrimitive(source->GetGridType(), source->GetGridU(), source->GetGridV(),
                             source->GetGridW(), PRIMITIVE_TRANSITION);
    if (!cell) continue;
    cell->SetPlayableDepth(source->GetPlayableDepth());
    const FPoint q = cell->GetPositionRef();
    const float dx = q.x - origin.x;
    const float dy = q.y - origin.y;
    const float r = std::sqrt(dx * dx + dy * dy);
    // Bearings run clockwise from straight up, as y grows downwards, and the shape's angle is
    // subtracted, so a larger angle turns anticlockwise. A cell 10 above the origin has bearing 0;
    // at angle 90 it gets bearing -90 and lands 10 to the left.
    const float bearing = std::atan2(dx, -dy) - m_fAngle * kDegreesToRadians;
    cell->SetPosition(position.x + r * std::sin(bearing), position.y - r * std::cos(bearing));
    cell->SetAngle(cell->GetAngle() - m_fAngle);
    cell->RebuildOutline();
    const uint32_t count = m_Primitives.m_Count;
    g_pShapePrimitiveArray->SetCount(this, count + 1);
    // If the array could not grow, the new cell has no place and is deleted here instead of
    // leaking.
    if (m_Primitives.m_Count != count + 1) {
      delete cell;
      continue;
    }
    delete m_Primitives.m_pData[count];
    m_Primitives.m_pData[count] = cell;
  }
  if (matched) {
    m_bMatchedToBoard = 1;
    for (uint32_t i = 0; i < matchedCount && i < m_Primitives.m_Count; ++i)
      if (matched[i] && m_Primitives.m_pData[i])
        m_Primitives.m_pData[i]->SetGridPosition(matched[i]->GetGridType(), matched[i]->GetGridU(),
                                                 matched[i]->GetGridV(), matched[i]->GetGridW());
  }
  m_fLastBuiltAngle = m_fAngle;
  m_LastBuiltPosition = position;
}

void CPropTazelShape::AfterRead(CObjectSlot* replacementSlot) {
  CProp::AfterRead(replacementSlot);
  // Files keep no movement: a shape read back (a suspended game's) stands where its primitives
  // were last laid out, or its next update would lay them out again at its initial position.
  if (m_LastBuiltPosition.x != kNoAngle && !CPropPluginMovement::FindForProp(this))
    SetPosition(m_LastBuiltPosition);
}

void CPropTazelShape::Rotate(int32_t steps) {
  CPropTazelShapeStyleSheet* sheet = GetStyleSheet();
  const int32_t count = sheet ? static_cast<int32_t>(sheet->GetMatchingAngleCount()) : 0;
  if (count == 0) {
    m_fTargetAngle = 0.0f;
    return;
  }
  // Tells Update which way to turn: 1 lets the angle only fall, which is clockwise on the screen,
  // 0 lets it only rise.
  m_RotationDirection = steps > 0 ? 1 : 0;
  // The second remainder keeps the index in range for negative steps: with 4 angles, index 0 and
  // step -1 give -1, then 3.
  m_MatchingAngleIndex = ((m_MatchingAngleIndex + steps) % count + count) % count;
  // Matching angles run opposite to the shape's angle, so one of 90 becomes a target of -90.
  m_fTargetAngle = -sheet->GetMatchingAngle(static_cast<uint32_t>(m_MatchingAngleIndex));
}

void CPropTazelShape::SetAngleAndPosition(float angle, const FPoint& position) {
  m_fAngle = angle;
  // The target is set as well, or the next Update would turn the shape back towards the old one.
  m_fTargetAngle = angle;
  SetPosition(position);
  if (angle != m_fLastBuiltAngle || position.x != m_LastBuiltPosition.x ||
      position.y != m_LastBuiltPosition.y)
    BuildPrimitives();
}

uint32_t CPropTazelShape::PickChainLightningPrimitive() {
  m_ChainLightningIndex = GetGlobalRandom().Random(m_Primitives.m_Count);
  return m_ChainLightningIndex;
}

void CPropTazelShape::StartFlash(int32_t count, float period) {
  // Update counts the flashes down, one per period, and DrawOverlays draws them: 3 flashes of 0.5
  // seconds last about 1.5 seconds. Starting again replaces a flash in progress.
  m_FlashCount = count;
  m_fFlashPeriod = period;
  m_fFlashElapsed = 0.0f;
}

void CPropTazelShape::DiscardStatementIfNotFolded() {
  delete m_pStatementIfNotFolded;
  m_pStatementIfNotFolded = nullptr;
}

// Only the cells move; the shape's position and the last built values stay, so the next rebuild
// puts the cells back around the shape's position.
void CPropTazelShape::MovePrimitivesBy(const FPoint& offset) {
  for (uint32_t i = 0; i < m_Primitives.m_Count; ++i)
    if (CTazelPrimitive* cell = m_Primitives.m_pData[i]) {
      const FPoint& at = cell->GetPositionRef();
      cell->SetPosition(at.x + offset.x, at.y + offset.y);
    }
}

bool CPropTazelShape::HasPrimitiveAt(uint32_t u, uint32_t v, uint32_t w) const {
  for (uint32_t i = 0; i < m_Primitives.m_Count; ++i)
    if (m_Primitives.m_pData[i] && m_Primitives.m_pData[i]->IsAt(u, v, w)) return true;
  return false;
}

CTazelPrimitive* CPropTazelShape::GetBoardPrimitive(uint32_t index) const {
  if (m_Primitives.m_Count == 0) return nullptr;
  const CTazelPrimitive* own = m_Primitives.m_pData[index < m_Primitives.m_Count ? index : 0];
  if (!own) return nullptr;
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  // Looked up by grid position in the shape's glyph, among the closed primitives first and then
  // the open ones, so the result is the board's cell and not the shape's own.
  CTazelPrimitive* cell =
      board->FindClosedPrimitive(m_GlyphIndex, own->GetGridU(), own->GetGridV(), own->GetGridW());
  return cell ? cell
              : board->FindOpenPrimitive(m_GlyphIndex, own->GetGridU(), own->GetGridV(), own->GetGridW());
}

float CPropTazelShape::GetUpperExtent() const {
  if (m_Primitives.m_Count == 0) return 0.0f;
  FPoint position;
  const_cast<CPropTazelShape*>(this)->GetPosition(position);
  // Starts far below zero so that a shape whose cells all lie under its position gets a negative
  // extent rather than 0. With the position at y 100, a cell at 90 reaching 15 up has its top at
  // 75 and gives 25.
  float extent = -9e9f;
  for (uint32_t i = 0; i < m_Primitives.m_Count; ++i)
    if (const CTazelPrimitive* cell = m_Primitives.m_pData[i]) {
      const float top = cell->GetPositionRef().y - cell->GetExtentAbove();
      extent = std::fmax(extent, position.y - top);
    }
  return extent;
}

float CPropTazelShape::GetLowerExtent() const {
  if (m_Primitives.m_Count == 0) return 0.0f;
  FPoint position;
  const_cast<CPropTazelShape*>(this)->GetPosition(position);
  float extent = -9e9f;
  for (uint32_t i = 0; i < m_Primitives.m_Count; ++i)
    if (const CTazelPrimitive* cell = m_Primitives.m_pData[i]) {
      const float bottom = cell->GetPositionRef().y + cell->GetExtentBelow();
      extent = std::fmax(extent, bottom - position.y);
    }
  return extent;
}

bool CPropTazelShape::HitTestPrimitives(const FPoint& point) {
  if (m_Primitives.m_Count == 0)
    return CProp::HitTestPoint(CIntPair{static_cast<int32_t>(point.x), static_cast<int32_t>(point.y)});
  for (uint32_t i = 0; i < m_Primitives.m_Count; ++i)
    if (m_Primitives.m_pData[i] && m_Primitives.m_pData[i]->ContainsPoint(point)) return true;
  return false;
}

void CPropTazelShape::Update(float seconds) {
  CProp::Update(seconds);
  // Radians for the sine in DrawOverlays: 24 a second makes nearly 4 pulses a second.
  m_fMarkerPhase += 24.0f * seconds;
  m_fSoundDelay -= seconds;
  if (m_fSoundDelay < 0.0f) {
    PlayAudio(GetShapePowerBuildDestroyAudio());
    m_fSoundDelay = 9e9f;
  }
  if (!GetStyleSheet()) return;
  if (m_fTargetAngle != kNoAngle) {
    float diff = std::fmod(m_fTargetAngle - m_fAngle, 360.0f);
    if (diff != 0.0f) {
      // Follows the direction chosen in Rotate. With matching angles 0, 90, 180 and 270, step -1
      // from the first sets target -270; the difference of -270 becomes 90, a short anticlockwise
      // turn.
      if (m_RotationDirection == 0 && diff < 0.0f) diff += 360.0f;
      if (m_RotationDirection == 1 && diff > 0.0f) diff -= 360.0f;
      const float most = 360.0f * seconds;
      // The last stretch lands exactly on the target, so the difference becomes 0 and the
      // rebuilding stops.
      if (std::fabs(diff) <= most) {
        m_fAngle = m_fTargetAngle;
      } else {
        // Turns a fifth of the rest per update but at least 360 degrees a second. In a 0.01 second
        // update, 90 degrees left gives 18 and 10 left gives 3.6.
        m_fAngle += diff > 0.0f ? std::fmax(diff * 0.2f, most) : std::fmin(diff * 0.2f, -most);
        m_fAngle = std::fmod(m_fAngle, 360.0f);
      }
    }
  }
  FPoint position;
  GetPosition(position);
  if (m_fAngle != m_fLastBuiltAngle || position.x != m_LastBuiltPosition.x ||
      position.y != m_LastBuiltPosition.y)
    BuildPrimitives();
  if (m_ChainLightningIndex != CHAIN_LIGHTNING_NOT_FOUND) {
    const int32_t marker = GetChainLightningMarkerParticles();
    if (marker != 0) {
      StartPropParticles(this, marker);
      if (CTazelPrimitive* cell = m_Primitives.GetAt(m_ChainLightningIndex)) {
        // The shape stands at the picked cell only while its particles update. Its position must
        // be restored afterwards, or the next update would lay the shape out there.
        SetPosition(cell->GetPositionRef());
        UpdateParticles(seconds);
        SetPosition(position);
        m_LastBuiltPosition = position;
      }
    }
  }
  if (m_FlashCount > 0) {
    MarkDirtyArea();
    m_fFlashElapsed += seconds;
    if (m_fFlashElapsed >= m_fFlashPeriod) {
      --m_FlashCount;
      m_fFlashElapsed = 0.0f;
    }
  }
}

namespace {

// The game's "showcenter" switch: placed shapes show a cross at their origin.
bool ShowsDebugMarkers() { return GetTazelGame() && GetTazelGame()->ShowsCentres(); }

}  // namespace

void CPropTazelShape::DrawDebugCross() {
  if (!ShowsDebugMarkers()) return;
  CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
  if (!target) return;
  FPoint at;
  GetPosition(at);
  const CColor yellow = CColor::CColorRGBA(255, 255, 0, 255);
  target->DrawLine(at.x - 8.0f, at.y, at.x + 8.0f, at.y, yellow, 1.0f);
  target->DrawLine(at.x, at.y - 8.0f, at.x, at.y + 8.0f, yellow, 1.0f);
}

void CPropTazelShape::DrawPrimitives() {
  for (uint32_t i = 0; i < m_Primitives.m_Count; ++i)
    if (m_Primitives.m_pData[i]) m_Primitives.m_pData[i]->Draw();
  DrawDebugCross();
}

void CPropTazelShape::DrawShape(const CColor* colour, bool forceTint, bool extraOption) {
  CPropTazelShapeStyleSheet* sheet = GetStyleSheet();
  if (!sheet || sheet->m_CenterSequence == 0) {
    DrawPrimitives();
    return;
  }
  CColor chosen = colour ? *colour : MouseParty::IsEnabled() ? m_Colour : sheet->m_Color;
  chosen = WithAlpha(chosen, static_cast<int32_t>(static_cast<float>(chosen.GetAlpha()) * m_fAlpha));
  CSequence* sequence = GetSequenceList().GetAt(sheet->m_CenterSequence);
  if (sequence && sequence->GetFrameCount() > 0) {
    const int32_t frames = static_cast<int32_t>(sequence->GetFrameCount());
    // The frames divide the full turn equally, and the nearest is taken. With 8 frames, 45 degrees
    // each, angle 100 gives frame 2, and -50 gives -1, which the line below turns into 7.
    int32_t index =
        static_cast<int32_t>(std::floor(m_fAngle / (360.0f / static_cast<float>(frames)) + 0.5f)) % frames;
    if (index < 0) index += frames;
    uint32_t flags = 0;
    const int32_t tint = TintingBlitTypeId();
    if (forceTint || (tint >= 0 && sequence->GetBlitTypeIndex() == tint)) flags |= 1;
    if (extraOption) flags |= 16;
    FPoint at;
    GetPosition(at);
    BlitFrameAndRecord(sheet->m_CenterSequence, sequence->GetFrame(static_cast<uint32_t>(index)), at.x, at.y,
                       -m_fAngle, m_fScale, chosen, flags, 0, 0);
  }
  DrawDebugCross();
}

void CPropTazelShape::DrawOnBoard() {
  CPropTazelShapeStyleSheet* sheet = GetStyleSheet();
  CColor colour = CColor::CColorRGBA(255, 255, 255, 255);
  if (MouseParty::IsEnabled()) {
    colour = m_Colour;
  } else if (sheet && m_Primitives.m_Count == 1 && m_Primitives.m_pData[0] &&
             m_Primitives.m_pData[0]->GetPrimitiveType() == PRIMITIVE_COMPLETE_8) {
    colour = sheet->m_Color;
  }
  // The colour's own alpha is dropped, but DrawShape still multiplies by m_fAlpha, so the fade of
  // deep shapes shows.
  colour = WithAlpha(colour, 255);
  DrawShape(&colour, false, true);
}

void CPropTazelShape::DrawOverlays() {
  // The tinted cell stands in for the marker particles: it is drawn only when DrawPropParticles
  // returns false. Its alpha swings between 0 and 128.
  if (m_ChainLightningIndex != CHAIN_LIGHTNING_NOT_FOUND && !DrawPropParticles(this)) {
    if (CTazelPrimitive* cell = m_Primitives.GetAt(m_ChainLightningIndex))
      cell->DrawFilled(CColor::CColorRGBA(
          255, 128, 128, static_cast<uint8_t>(std::lround(std::sin(m_fMarkerPhase) * 64.0f) + 64)));
  }
  if (m_FlashCount > 0 && m_fFlashPeriod > 0.0f) {
    // Half a sine wave: alpha is 0 at the start, 235 halfway through the period and near 0 at its
    // end. The check for a positive period keeps the division defined.
    const int32_t alpha =
        static_cast<int32_t>(std::sin(MathConstants::kPi * m_fFlashElapsed / m_fFlashPeriod) * 235.0f);
    const CColor white = WithAlpha(CColor::CColorRGBA(255, 255, 255, 255), alpha);
    DrawShape(&white, true, false);
  }
}

void CPropTazelShape::DrawInList() {
  DrawShape(nullptr, false, false);
  DrawOverlays();
}

void CPropTazelShape::DrawSolid(const CColor& colour) {
  for (uint32_t i = 0; i < m_Primitives.m_Count; ++i)
    if (m_Primitives.m_pData[i]) m_Primitives.m_pData[i]->DrawFilled(colour);
}

void CPropTazelShape::DrawPreview(const CColor& colour, const FPoint& position, float angle) {
  FPoint at;
  GetPosition(at);
  // The primitives lie at the shape's angle; a larger shape angle turns anticlockwise.
  for (uint32_t i = 0; i < m_Primitives.m_Count; ++i)
    if (m_Primitives.m_pData[i])
      m_Primitives.m_pData[i]->DrawFilledTransformed(colour, at, position, m_fAngle - angle);
}

void CPropTazelShape::DrawCarried() {
  if (!GetPlayfieldStack().GetCurrentPlayfieldLayout()) return;
  CPropTazelShapeHintEye* eye = FindVisibleShapeHintEye();
  const float most = eye ? eye->GetMaxDistance() : 0.0f;
  const float perAngle = eye ? eye->GetDistancePerAngle() : 0.0f;
  const float trashMost = eye ? eye->GetMaxTrashDistance() : 0.0f;
  const float strength = GetLevelInProgressBoard()->m_fShapeHintPulseRatio;
  bool drawn = false;
  FPoint landing;
  float angle = 0.0f;
  float cost = 0.0f;
  if (GetLargestPossibleShapeMagic().FindClosest(this, landing, perAngle, angle, 99999.0f, cost)) {
    if (most > 0.0f && cost <= most) {
      // Fades with the cost: at strength 1, cost 0 gives alpha 128, half the maximum gives 64 and
      // the maximum gives 0.
      const auto alpha = static_cast<int32_t>(std::lround((most - cost) / most * strength * 128.0f));
      DrawPreview(WithAlpha(CColor::CColorRGBA(255, 255, 0, 255), alpha), landing, angle);
      drawn = true;
    }
  } else {
    const FPoint drop = GetTrashCanPosition();
    FPoint at;
    GetPosition(at);
    if (FindVisibleTrashCan() && trashMost > 0.0f) {
      const float d = std::sqrt((drop.x - at.x) * (drop.x - at.x) + (drop.y - at.y) * (drop.y - at.y));
      if (d <= trashMost) {
        const auto alpha = static_cast<int32_t>(std::lround((trashMost - d) / trashMost * strength * 128.0f));
        DrawPreview(WithAlpha(CColor::CColorRGBA(255, 0, 0, 255), alpha), drop, m_fAngle);
        drawn = true;
      }
    }
  }
  if (eye) eye->SetPulsing(drawn);
  DrawShape(nullptr, false, false);
  DrawOverlays();
}

void CPropTazelShape::UpdateDeepFade(float seconds) {
  // Shapes that used up their cell's last depth stay as they are; only those with depth left fade.
  if (m_PlayedDepth <= 0) return;
  if (m_fFadeTimer < GetDeepShapeDelayBeforeFadeOut()) {
    m_fFadeTimer += seconds;
    return;
  }
  const bool remove = GetRemoveDeepShapes();
  const float target = remove ? 0.0f : GetDeepShapeDesiredAlpha();
  const float limit = GetDeepShapeAlphaFade() * seconds;
  float change = target - m_fAlpha;
  // Limits the step in both directions: a fade of 0.5 a second changes alpha by at most 0.05 in
  // 0.1 seconds. The last step takes just the rest, so change reaches 0 and ends the fade or marks
  // the shape for deletion.
  if (change > limit) change = limit;
  if (change < -limit) change = -limit;
  if (change == 0.0f) {
    if (remove) MarkForDeletion();
    return;
  }
  if (CPropTazelLevel* level = GetGameManager().GetLevelProp()) level->RedrawShapeIntoBoardCache(this);
  m_fAlpha += change;
}

// Makes the shape that covers a single board cell. It is first laid out at angle 0 on the cell,
// then turned and shifted by the error of its first cell. The caller owns the result; a null cell
// gives null.
CPropTazelShape* CPropTazelShape::CreateFromPrimitive(CTazelPrimitive* cell) {
  if (!cell) return nullptr;
  auto* shape = new CPropTazelShape;
  shape->ResetAllPropertiesToDefault();
  CPropTazelShapePrimitiveStyleSheet* primitiveSheet = cell->GetStyleSheet();
  shape->m_StyleSheet = primitiveSheet ? primitiveSheet->m_CorrespondingShapeStyle : 0;
  const FPoint at = cell->GetPositionRef();
  shape->SetPosition(at);
  shape->m_fAngle = shape->m_fTargetAngle = 0.0f;
  shape->m_PlayedDepth = cell->GetPlayableDepth();
  shape->BuildPrimitives();
  if (CTazelPrimitive* first = shape->m_Primitives.GetAt(0)) {
    // A built cell's angle is its sheet angle minus the shape's, so the difference is the shape
    // angle wanted: built at 90 and needed at 45 gives 45, and the rebuild yields 90 - 45.
    const float delta = first->GetAngle() - cell->GetAngle();
    const float vx = first->GetPositionRef().x - at.x;
    const float vy = first->GetPositionRef().y - at.y;
    const float r = std::sqrt(vx * vx + vy * vy);
    const float bearing = std::atan2(vx, -vy) - delta * kDegreesToRadians;
    // Turning carries the first cell around the position, so the shape is put back by the turned
    // offset. If the cell came out 10 above at delta 0, the shape moves 10 down and the cell lands
    // on the given one.
    shape->SetPosition(FPoint{at.x - r * std::sin(bearing), at.y + r * std::cos(bearing)});
    shape->m_fAngle = shape->m_fTargetAngle = delta;
    shape->BuildPrimitives();
    // Fetched again because the rebuild replaced the cells and first no longer points to one.
    if (CTazelPrimitive* placed = shape->m_Primitives.GetAt(0))
      placed->SetGridPosition(cell->GetGridType(), cell->GetGridU(), cell->GetGridV(), cell->GetGridW());
  }
  shape->m_bMatchedToBoard = 1;
  return shape;
}

void CPropTazelShape::RegisterProperties(ClassInfo* info) {
  info->AddProperty(new CResourceReferenceProperty("Style Sheet", PROPERTY_OFFSET(ThisClass, m_StyleSheet),
                                                   sizeof(int32_t), 0, &GetShapeStyleSheetList(),
                                                   kPropertyShown, nullptr));
  info->AddProperty(CFloatPropertyWithUnits("Angle", "degrees", PROPERTY_OFFSET(ThisClass, m_fAngle),
                                            sizeof(float), 0, kPropertyShown, 0.0f, nullptr, 0.0f, 0.0f,
                                            1.0f));
  auto* chain =
      new CUIntProperty("Chain Lightning Index", PROPERTY_OFFSET(ThisClass, m_ChainLightningIndex),
                        sizeof(uint32_t), 0, kPropertyShown, CHAIN_LIGHTNING_NOT_FOUND, nullptr, 0, 99);
  chain->AddNamedValue(CHAIN_LIGHTNING_NOT_FOUND, "Not Found");
  info->AddProperty(chain);
  info->AddProperty(new CObjectPointerProperty(
      "Statement To Execute If Not Folded", PROPERTY_OFFSET(ThisClass, m_pStatementIfNotFolded),
      sizeof(CObject*), 0, CStatement::SGetClassInfo(), kPropertyQuorbinOnly));
  info->AddProperty(new CUIntProperty("Debug/Glyph Index", PROPERTY_OFFSET(ThisClass, m_GlyphIndex),
                                      sizeof(uint32_t), 0, kPropertyRunTimeState, 0, nullptr, 0, 0));
  info->AddProperty(new CBoolProperty("Debug/Matched to Board", PROPERTY_OFFSET(ThisClass, m_bMatchedToBoard),
                                      1, 0, kPropertyRunTimeState, 0, nullptr));
  info->AddProperty(new CIntProperty("Debug/Played Depth", PROPERTY_OFFSET(ThisClass, m_PlayedDepth),
                                     sizeof(int32_t), 0, kPropertyRunTimeState, 0, nullptr, 0, 0));
  info->AddProperty(new CBoolProperty("Debug/Has Fold Out", PROPERTY_OFFSET(ThisClass, m_bHasFoldOut), 1, 0,
                                      kPropertyRunTimeState, 0, nullptr));
  info->AddProperty(CFloatPropertyWithUnits("Debug/Last Built Angle", "degrees",
                                            PROPERTY_OFFSET(ThisClass, m_fLastBuiltAngle), sizeof(float), 0,
                                            kPropertyRunTimeState, kNoAngle, nullptr, 0.0f, 0.0f, 1.0f));
  info->AddProperty(
      new CFloatPairProperty("Debug/Last Built Position", PROPERTY_OFFSET(ThisClass, m_LastBuiltPosition),
                             sizeof(CFloatPair), 0, kPropertyRunTimeState, kNoAngle, kNoAngle, nullptr));
  info->AddProperty(g_pShapePrimitiveArray = new ArrayProperty(
                        "Debug/Primitives", PROPERTY_OFFSET(ThisClass, m_Primitives.m_Count),
                        sizeof(uint32_t), PROPERTY_OFFSET(ThisClass, m_Primitives.m_Capacity),
                        sizeof(uint32_t), PROPERTY_OFFSET(ThisClass, m_Primitives.m_pData),
                        sizeof(CTazelPrimitive**), "m_pShapePrimitiveArray", false,
                        new CObjectPointerProperty("Primitive", 0, sizeof(CObject*), 0,
                                                   CTazelPrimitive::SGetClassInfo(), kPropertyRunTimeState),
                        kPropertyRunTimeState, nullptr));
}

IMPLEMENT_CLASS(CPropTazelShape, 1.0f, &CPropTazelShape::RegisterProperties);

// The primitives' share of placed shapes.

bool CTazelPrimitive::PlayOneDepth(CPropTazelShape* shape) {
  // A cell of depth 2 gives false with 1 left and true with 0, when its depth is used up. The
  // shape keeps the depth left after it, which FindTopPlacedShape uses to order shapes.
  --m_PlayableDepth;
  if (shape) shape->SetPlayedDepth(m_PlayableDepth);
  return m_PlayableDepth < 1;
}

CPropTazelShape* CTazelPrimitive::FindTopPlacedShape(uint32_t glyph) {
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  CPropTazelShape* deepest = nullptr;
  int32_t smallest = 999999;
  for (uint32_t i = 0; i < board->GetNumPlacedShapes(glyph); ++i) {
    CPropTazelShape* shape = board->GetPlacedShape(glyph, i);
    if (!shape || shape->IsMarkedForDeletion() || !shape->HasPrimitiveAt(m_GridU, m_GridV, m_GridW)) continue;
    // Each later play leaves a smaller depth, so the smallest is on top, and one below 1 is the
    // last play, which ends the search early. Of depths 2 and 1 the second wins.
    if (shape->GetPlayedDepth() < 1) return shape;
    if (shape->GetPlayedDepth() < smallest) {
      smallest = shape->GetPlayedDepth();
      deepest = shape;
    }
  }
  return deepest;
}

CPropTazelShape* CTazelPrimitive::RemoveTopPlacedShape(uint32_t glyph) {
  CPropTazelShape* top = FindTopPlacedShape(glyph);
  if (top)
    if (CPropTazelLevel* level = GetGameManager().GetLevelProp()) level->RemovePlacedShape(glyph, top);
  return top;
}

// The kinds' extents, measured on a shape of the kind.

void CPropTazelShapeStyleSheet::MeasureExtents() {
  CPropTazelShape shape;
  shape.SetStyleSheetOverride(this);
  shape.SetAngleAndPosition(GetMatchingAngle(0), FPoint{0.0f, 0.0f});
  shape.BuildPrimitives();
  m_fUpperExtent = shape.GetUpperExtent();
  m_fLowerExtent = shape.GetLowerExtent();
  ++m_ExtentMeasures;
}

float CPropTazelShapeStyleSheet::GetUpperExtent() {
  // Below -1000 means not measured yet. MeasureExtents fills both extents, so whichever is asked
  // for first pays for the other; a sheet without cells measures 0 and counts as measured.
  if (m_fUpperExtent < -1000.0f) MeasureExtents();
  return m_fUpperExtent;
}

float CPropTazelShapeStyleSheet::GetLowerExtent() {
  if (m_fLowerExtent < -1000.0f) MeasureExtents();
  return m_fLowerExtent;
}
