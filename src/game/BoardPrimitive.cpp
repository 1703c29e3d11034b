/*
 * Turns the polar corner points of a style sheet into pixel polygons and draws board cells with
 * them. A cell finds its sheet by list index, has the sheet fill a cached polygon at the cell's
 * angle, and uses that polygon for hit tests, fills and outlines, adding its position each time.
 * Draw chooses between these flat shapes and a sequence picture by primitive type. Update, Draw
 * and ContainsPoint fill the cache while the dirty flag is set; the other drawing calls read it as
 * it stands. Property registration also sets the pointer that AddPoint needs.
 */
#include "game/BoardPrimitive.h"

#include <cmath>

#include "blit/BlitType.h"
#include "blit/ColorProperty.h"
#include "frame/BlitX.h"
#include "frame/DirtyRectFrame.h"
#include "frame/SequenceList.h"
#include "game/BoardServices.h"
#include "game/ShapeStyleSheet.h"
#include "game/TazelData.h"
#include "game/manager/GameManager.h"
#include "object/ArrayProperty.h"
#include "object/FloatProperty.h"
#include "object/IntProperty.h"
#include "object/ObjectPointerProperty.h"
#include "object/PairProperty.h"
#include "object/ResourceReferenceProperty.h"
#include "platform/ScreenFrame.h"
#include "vector/FillRenderer.h"
#include "vector/Shape2D.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

// clang-format off
const SStaticArrayPair kPrimitiveTypes[] = {
    {0, "Undefined"},
    {1, "Edit/Play"},
    {2, "Transition"},
    {3, "Reveal Words"},
    {4, "Start Scroll"},
    {5, "ForceScroll"},
    {6, "Complete"},
    // Distinct names, so that a saved lightning-filled cell reads back as what it was.
    {7, "Complete 7"},
    {8, "Complete 8"},
    {0, nullptr},
};
// clang-format on

// Fields whose constructor value differs from the declared default: written even when they
// hold the default, so that a read gives back what was saved.
class CAlwaysWrittenUIntProperty : public CUIntProperty {
 public:
  using CUIntProperty::CUIntProperty;
  // Copies as the derived type, so that a cloned property keeps the IsDefault override below.
  CProperty* Clone() override { return new CAlwaysWrittenUIntProperty(*this); }
  bool IsDefault(void*) override { return false; }
};

class CAlwaysWrittenIntProperty : public CIntProperty {
 public:
  using CIntProperty::CIntProperty;
  CProperty* Clone() override { return new CAlwaysWrittenIntProperty(*this); }
  bool IsDefault(void*) override { return false; }
};

CResourceReferenceProperty* SequenceReference(const char* name, uint32_t offset) {
  return new CResourceReferenceProperty(name, offset, sizeof(int32_t), 0, &GetSequenceList(), kPropertyShown,
                                        nullptr);
}

// The identifier of the "Blend Amplify Light" type, looked up on the first draw.
int32_t AmplifyLightBlitTypeId() {
  // The search runs once and its result is kept, even a negative one, so the blit types must be in
  // their list before the first sequence picture is drawn.
  static const int32_t s_Id = GetBlitTypeList()->Find("Blend Amplify Light");
  return s_Id;
}

}  // namespace

// CTazelPrimitivePoint

CTazelPrimitivePoint::CTazelPrimitivePoint() { ConstructOwnProperties(); }
CTazelPrimitivePoint::~CTazelPrimitivePoint() { DestructOwnProperties(); }

void CTazelPrimitivePoint::RegisterProperties(ClassInfo* info) {
  // The defaults declared here, 0 and 1, equal the member initialisers, so these two fields can
  // use the plain property type and need no always-written one.
  info->AddProperty(CFloatPropertyWithUnits("Angle", "degrees",
                                            PROPERTY_OFFSET(CTazelPrimitivePoint, m_fAngle), sizeof(float), 0,
                                            kPropertyShown, 0.0f, nullptr, 0.0f, 0.0f, 1.0f));
  info->AddProperty(CFloatPropertyWithUnits("Length", "shape widths",
                                            PROPERTY_OFFSET(CTazelPrimitivePoint, m_fLength), sizeof(float),
                                            0, kPropertyShown, 1.0f, nullptr, 0.0f, 0.0f, 0.1f));
}

IMPLEMENT_CLASS(CTazelPrimitivePoint, 1.0f, &CTazelPrimitivePoint::RegisterProperties);

// CPropTazelShapePrimitiveStyleSheet

namespace {
// Set by the style sheet's RegisterProperties and used by AddPoint, so registration has to come
// before the first AddPoint.
ArrayProperty* g_pPointArray = nullptr;
}

CPropTazelShapePrimitiveStyleSheet::CPropTazelShapePrimitiveStyleSheet() { ConstructOwnProperties(); }
CPropTazelShapePrimitiveStyleSheet::~CPropTazelShapePrimitiveStyleSheet() { DestructOwnProperties(); }

// Each corner's own angle is added to the cell's angle and its length is multiplied by the board
// scale. At a scale of 28, a corner at 90 degrees with length 0.5 lands at about (14, 0) for angle
// 0 and at about (0, 14) for angle 90. The scale ends up in the stored points, so a polygon built
// at one scale does not follow a later change.
void CPropTazelShapePrimitiveStyleSheet::BuildOutline(Polygon2D& polygon, float angle) const {
  polygon.Clear();
  const float unit = GetGameManager().GetBoardScale();
  std::vector<FPoint> corners;
  corners.reserve(m_Points.m_Count + 1);
  for (uint32_t i = 0; i < m_Points.m_Count; ++i) {
    const CTazelPrimitivePoint* point = m_Points.m_pData[i];
    if (!point) continue;
    // Zero degrees is up and y grows downwards, hence sine for x and negative cosine for y.
    const float a = (angle + point->m_fAngle) * kDegreesToRadians;
    const float r = unit * point->m_fLength;
    corners.push_back({r * std::sin(a), -r * std::cos(a)});
  }
  // Without corners the polygon stays cleared; front() below needs at least one element.
  if (corners.empty()) return;
  // Closed by repeating the first point.
  corners.push_back(corners.front());
  FPoint* points = polygon.AllocatePoints(static_cast<uint32_t>(corners.size()));
  if (!points) return;
  for (size_t i = 0; i < corners.size(); ++i) points[i] = corners[i];
  // Bounds and edges derive from the points, so they are rebuilt after the copy. GetExtentAbove
  // and GetExtentBelow read these bounds.
  polygon.RebuildBounds();
  polygon.RebuildEdges();
}

// Appends through the array property, which knows where count, capacity and data lie in the sheet.
// A negative index means that no element was added, and the sheet keeps its points.
void CPropTazelShapePrimitiveStyleSheet::AddPoint(float angle, float length) {
  const int32_t index = g_pPointArray->AppendElement(this);
  if (index < 0) return;
  // Taken after the append, because growing the array may move its storage. It is a reference so
  // that a point created for an empty slot is stored in the array.
  CTazelPrimitivePoint*& slot = m_Points.m_pData[index];
  if (!slot) slot = new CTazelPrimitivePoint;
  slot->m_fAngle = angle;
  slot->m_fLength = length;
}

void CPropTazelShapePrimitiveStyleSheet::RegisterProperties(ClassInfo* info) {
  CResourceReferenceProperty* main =
      SequenceReference("After Reveal Main Sequence", PROPERTY_OFFSET(ThisClass, m_AfterRevealMainSequence));
  main->SetOldName("Main Sequence");
  info->AddProperty(main);
  CResourceReferenceProperty* overlay = SequenceReference(
      "After Reveal Overlay Sequence", PROPERTY_OFFSET(ThisClass, m_AfterRevealOverlaySequence));
  overlay->SetOldName("Overlay Sequence");
  info->AddProperty(overlay);
  info->AddProperty(SequenceReference("Shape Sequence", PROPERTY_OFFSET(ThisClass, m_ShapeSequence)));
  info->AddProperty(
      SequenceReference("Shape Overlay Sequence", PROPERTY_OFFSET(ThisClass, m_ShapeOverlaySequence)));
  info->AddProperty(CFloatPropertyWithUnits("Start Angle", "degrees",
                                            PROPERTY_OFFSET(ThisClass, m_fStartAngle), sizeof(float), 0,
                                            kPropertyShown, 0.0f, nullptr, 0.0f, 360.0f, 15.0f));
  // Count, capacity and data must all be offsets into the same m_Points. The element property has
  // offset 0 because each element is just one object pointer.
  info->AddProperty(g_pPointArray = new ArrayProperty(
                        "Points/Points", PROPERTY_OFFSET(ThisClass, m_Points.m_Count), sizeof(uint32_t),
                        PROPERTY_OFFSET(ThisClass, m_Points.m_Capacity), sizeof(uint32_t),
                        PROPERTY_OFFSET(ThisClass, m_Points.m_pData), sizeof(CTazelPrimitivePoint**),
                        "m_pPointArray", false,
                        new CObjectPointerProperty("Points/Point", 0, sizeof(CObject*), 0,
                                                   CTazelPrimitivePoint::SGetClassInfo(), kPropertyShown),
                        kPropertyShown, nullptr));
  info->AddProperty(new CResourceReferenceProperty(
      "Corresponding Shape Style", PROPERTY_OFFSET(ThisClass, m_CorrespondingShapeStyle), sizeof(int32_t), 0,
      &GetShapeStyleSheetList(), kPropertyShown, nullptr));
  // The declared range starts at 1; a member that holds 0 all the same reads as 1 through
  // GetSymmetryOrder.
  info->AddProperty(new CUIntProperty("Rotational Symmetry Order",
                                      PROPERTY_OFFSET(ThisClass, m_SymmetryOrder), sizeof(uint32_t), 0,
                                      kPropertyShown, 1, nullptr, 1, 99));
}

IMPLEMENT_CLASS(CPropTazelShapePrimitiveStyleSheet, 1.0f,
                &CPropTazelShapePrimitiveStyleSheet::RegisterProperties);

// The list is created on the first call; SetUpPrimitiveStyleSheetList later gives it its source
// folder.
CPrimitiveStyleSheetList& GetPrimitiveStyleSheetList() {
  static CPrimitiveStyleSheetList s_List("TazelShapePrimitiveStyleSheet");
  return s_List;
}

// The numbers in kPrimitiveTypes equal the PRIMITIVE_ values that Draw switches on, so a new type
// needs an entry in both.
CStaticArrayList& GetPrimitiveTypeNames() {
  static CStaticArrayList s_List(kPrimitiveTypes);
  return s_List;
}

// CTazelPrimitive

CTazelPrimitive::CTazelPrimitive() {
  ConstructOwnProperties();
  // The same colour as the default declared for "Color" in RegisterProperties; keep the two equal.
  m_Color = CColor::CColorRGBA(0, 0, 0, 64);
}

CTazelPrimitive::~CTazelPrimitive() { DestructOwnProperties(); }

// The dirty flag is cleared even when there is no sheet, so such a cell keeps an empty outline
// until someone calls this again. Giving it a sheet later is not enough by itself.
void CTazelPrimitive::RebuildOutline() {
  if (CPropTazelShapePrimitiveStyleSheet* sheet = GetStyleSheet()) {
    sheet->BuildOutline(m_Outline, m_fAngle);
  } else {
    m_Outline.Clear();
  }
  m_bOutlineDirty = 0;
}

CPropTazelShapePrimitiveStyleSheet* CTazelPrimitive::GetStyleSheet() {
  // The result can be null, and callers here test it before use.
  return GetPrimitiveStyleSheetList().GetAt(m_StyleSheetIndex);
}

bool CTazelPrimitive::ContainsPoint(const FPoint& point) {
  if (m_bOutlineDirty) RebuildOutline();
  // The outline is relative to the cell, so the position is taken off first: for a cell at (100,
  // 50), the point (110, 45) is tested as (10, -5).
  return m_Outline.ContainsPoint(point.x - m_Position.x, point.y - m_Position.y);
}

void CTazelPrimitive::Update(float seconds) {
  if (m_bOutlineDirty) RebuildOutline();
  CProp::Update(seconds);
}

namespace {

// Expects a closed outline. A square arrives as 5 points: the path moves to point 0, draws lines
// to points 1 to 3, and ClosePolygon supplies the last side instead of the repeated point. An
// empty outline stops at the count test, before points is read.
void FillPoints(const FPoint* points, uint32_t count, const CColor& colour) {
  CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
  // The last point repeats the first.
  if (!target || count < 3) return;
  CShape2D shape(1, count + 2);
  shape.MoveTo(points[0].x, points[0].y);
  for (uint32_t i = 1; i + 1 < count; ++i) shape.LineTo(points[i].x, points[i].y);
  shape.ClosePolygon();
  CShape2DFillRenderer renderer;
  // The renderer only points to the shape, so the shape has to live until DrawRenderable returns.
  renderer.m_pShape = &shape;
  renderer.m_Colour = colour;
  target->GetBounds(renderer.m_ClipRect);
  renderer.m_Clipped = 1;
  target->DrawRenderable(&renderer);
}

// The outline in screen places, kept between draws (everything draws on the main thread).
std::vector<FPoint>& ScratchPoints(uint32_t count) {
  // One buffer serves both fill methods, and each call overwrites it, so a caller must finish with
  // the points before asking again.
  static std::vector<FPoint> s_Points;
  s_Points.resize(count);
  return s_Points;
}

}  // namespace

// Does not look at the dirty flag: Draw rebuilds the outline beforehand, and a direct caller must
// see to that itself.
void CTazelPrimitive::DrawFilled(const CColor& colour) {
  const uint32_t count = m_Outline.GetCount();
  std::vector<FPoint>& points = ScratchPoints(count);
  for (uint32_t i = 0; i < count; ++i)
    points[i] = {m_Outline.GetPoint(i).x + m_Position.x, m_Outline.GetPoint(i).y + m_Position.y};
  FillPoints(points.data(), count, colour);
}

void CTazelPrimitive::DrawFilledTransformed(const CColor& colour, const FPoint& pivot, const FPoint& target,
                                            float angle) {
  float s = 0.0f;
  float c = 1.0f;
  // With angle 90, s is about -1 and c about 0, so an offset of (10, 0) from the pivot becomes (0,
  // 10) from the target: a point on the right moves below, clockwise on screen.
  TableSinCos(-angle * kDegreesToRadians, &s, &c);
  const uint32_t count = m_Outline.GetCount();
  std::vector<FPoint>& points = ScratchPoints(count);
  for (uint32_t i = 0; i < count; ++i) {
    const float dx = m_Outline.GetPoint(i).x + m_Position.x - pivot.x;
    const float dy = m_Outline.GetPoint(i).y + m_Position.y - pivot.y;
    points[i] = {dx * c + dy * s + target.x, dy * c - dx * s + target.y};
  }
  FillPoints(points.data(), count, colour);
}

void CTazelPrimitive::DrawOutline(const CColor& colour) {
  CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
  if (target) m_Outline.DrawForEditor(target, m_Position.x, m_Position.y, colour, nullptr, 0);
}

uint32_t CTazelPrimitive::SequenceFrameForAngle(float angle, uint32_t frameCount) {
  // Also keeps the unsigned frameCount - 1 below from wrapping round.
  if (frameCount == 0) return 0;
  // Brought into 0 to 360 by the loops. With 61 frames, angle 0 gives -90, then 270, then frame
  // 45; angle 90 gives 180 and frame 30.
  float a = -angle - 90.0f;
  while (a > 360.0f) a -= 360.0f;
  while (a < 0.0f) a += 360.0f;
  // Exactly 360 is left alone by the loops and gives frameCount - 1, which is still a valid frame.
  return static_cast<uint32_t>(std::floor(static_cast<float>(frameCount - 1) * a / 360.0f));
}

// With byAngle the cell's angle selects the frame, otherwise frame 0 is used. In both cases the
// picture is also rotated by the cell's angle plus turn, so a cell at 60 with a turn of 120 is
// drawn at 180. A missing sequence, frame or target draws nothing.
void CTazelPrimitive::DrawSequenceFrame(int32_t sequenceIndex, bool byAngle, float turn,
                                        const CColor& colour) {
  CSequence* sequence = GetSequenceList().GetAt(sequenceIndex);
  CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
  if (!sequence || !target || sequence->GetFrameCount() == 0) return;
  uint32_t frame = 0;
  if (byAngle) {
    // The same mapping as in SequenceFrameForAngle; change both together, or that function no
    // longer reports the frame drawn here.
    float a = -m_fAngle - 90.0f;
    while (a > 360.0f) a -= 360.0f;
    while (a < 0.0f) a += 360.0f;
    frame = static_cast<uint32_t>(std::floor(static_cast<float>(sequence->GetFrameCount() - 1) * a / 360.0f));
  }
  CFrame* picture = sequence->GetFrame(frame);
  if (!picture) return;
  const int32_t amplify = AmplifyLightBlitTypeId();
  // The sign test keeps a type that was not found from matching a sequence whose own index is
  // negative.
  const uint32_t flags = (amplify >= 0 && sequence->GetBlitTypeIndex() == amplify) ? 1u : 0u;
  CBlitXParams params(picture, m_Position.x, m_Position.y, m_fAngle + turn, 1.0f, 1.0f, colour, flags, 0.0f,
                      0.0f, 1);
  target->DrawRenderable(&params);
}

void CTazelPrimitive::Draw() {
  // Must come first, since DrawFilled and DrawOutline use the cached outline unchecked.
  if (m_bOutlineDirty) RebuildOutline();
  CPropTazelShapePrimitiveStyleSheet* sheet = GetStyleSheet();
  const CColor fallbackOutline = CColor::CColorRGBA(64, 64, 64, 255);
  switch (m_PrimitiveType) {
    case PRIMITIVE_UNDEFINED:
      return;
    case PRIMITIVE_EDIT_PLAY:
      DrawOutline(CColor::CColorRGBA(0, 0, 0, 128));
      return;
    case PRIMITIVE_TRANSITION:
      DrawFilled(CColor::CColorRGBA(180, 0, 255, 160));
      DrawOutline(CColor::CColorRGBA(255, 255, 255, 200));
      return;
    case PRIMITIVE_REVEAL_WORDS:
    case PRIMITIVE_COMPLETE_8:
      // Index 0 counts as no sequence and selects the flat fill. A nonzero index whose sequence
      // cannot be fetched draws nothing, as the choice is made before the lookup.
      if (sheet && sheet->m_ShapeSequence != 0) {
        DrawSequenceFrame(sheet->m_ShapeSequence, true, 120.0f, m_Color);
      } else {
        DrawFilled(m_Color);
        DrawOutline(fallbackOutline);
      }
      return;
    case PRIMITIVE_START_SCROLL:
    case PRIMITIVE_FORCE_SCROLL: {
      // Depth 0 is still drawn; only negative depths hide the cell. The depth also selects the
      // fill colour.
      if (m_PlayableDepth < 0) return;
      DrawFilled(GetPrimitiveOpenFilledColor(m_PlayableDepth));
      DrawOutline(GetPrimitiveOpenOutlineColor());
      return;
    }
    case PRIMITIVE_COMPLETE:
      if (sheet && sheet->m_AfterRevealMainSequence != 0) {
        // Only alpha is scaled: 64 at a scale of 0.5 becomes 32. The product has to stay within 0
        // to 255 to fit the byte. The flat fallback uses m_Color unscaled.
        const CColor colour = CColor::CColorRGBA(
            m_Color.GetRed(), m_Color.GetGreen(), m_Color.GetBlue(),
            static_cast<uint8_t>(std::floor(static_cast<float>(m_Color.GetAlpha()) * m_fAlphaScale)));
        DrawSequenceFrame(sheet->m_AfterRevealMainSequence, false, 180.0f, colour);
      } else {
        DrawFilled(m_Color);
        DrawOutline(fallbackOutline);
      }
      return;
    // Takes PRIMITIVE_COMPLETE_7 and any value outside the enum: a fill with no outline.
    default:
      DrawFilled(m_Color);
      return;
  }
}

// Sets no upper limit. A scroll cell at depth -1, which Draw skips, returns to 0 and shows again.
void CTazelPrimitive::RestoreOneDepth(uint32_t, CPropTazelShape*) { ++m_PlayableDepth; }

void CTazelPrimitive::RegisterProperties(ClassInfo* info) {
  info->AddProperty(new CAlwaysWrittenUIntProperty("Grid Type", PROPERTY_OFFSET(ThisClass, m_GridType),
                                                   sizeof(uint32_t), 0, kPropertyShown, 0, nullptr, 0, 0));
  info->AddProperty(new CAlwaysWrittenUIntProperty("Grid Position U", PROPERTY_OFFSET(ThisClass, m_GridU),
                                                   sizeof(uint32_t), 0, kPropertyShown, 0, nullptr, 0, 0));
  info->AddProperty(new CAlwaysWrittenUIntProperty("Grid Position V", PROPERTY_OFFSET(ThisClass, m_GridV),
                                                   sizeof(uint32_t), 0, kPropertyShown, 0, nullptr, 0, 0));
  info->AddProperty(new CAlwaysWrittenUIntProperty("Grid Position W", PROPERTY_OFFSET(ThisClass, m_GridW),
                                                   sizeof(uint32_t), 0, kPropertyShown, 0, nullptr, 0, 0));
  auto* colour = new CColorProperty("Color", PROPERTY_OFFSET(ThisClass, m_Color), sizeof(CColor), 0,
                                    kPropertyShown, 0, 0, 0, 64, nullptr);
  colour->SetShowAlpha(true);
  info->AddProperty(colour);
  info->AddProperty(new CResourceReferenceProperty(
      "Debug/Style Sheet Index", PROPERTY_OFFSET(ThisClass, m_StyleSheetIndex), sizeof(int32_t), 0,
      &GetPrimitiveStyleSheetList(), kPropertyRunTimeState, nullptr));
  info->AddProperty(new CFloatPairProperty("Debug/Position", PROPERTY_OFFSET(ThisClass, m_Position),
                                           sizeof(CFloatPair), 0, kPropertyRunTimeState, 0.0f, 0.0f,
                                           nullptr));
  info->AddProperty(CFloatPropertyWithUnits("Debug/Angle", "degrees", PROPERTY_OFFSET(ThisClass, m_fAngle),
                                            sizeof(float), 0, kPropertyRunTimeState, 0.0f, nullptr, 0.0f,
                                            0.0f, 1.0f));
  info->AddProperty(new CResourceReferenceProperty(
      "Debug/Primitive Type", PROPERTY_OFFSET(ThisClass, m_PrimitiveType), sizeof(int32_t), 0,
      &GetPrimitiveTypeNames(), kPropertyRunTimeState, nullptr));
  // The declared default is 1 but a new cell starts at 0. If a depth of 1 were left out of a file
  // as the default, the cell would read back with 0.
  info->AddProperty(new CAlwaysWrittenIntProperty("Playable Depth",
                                                  PROPERTY_OFFSET(ThisClass, m_PlayableDepth),
                                                  sizeof(int32_t), 0, kPropertyShown, 1, nullptr, 0, 10));
}

IMPLEMENT_CLASS(CTazelPrimitive, 1.0f, &CTazelPrimitive::RegisterProperties);
