/*
 * Draws, measures and hit-tests a vector shape through one routine, RenderParts, which sets up a
 * fill and an outline renderer and hands them to Run. Drawing, the drawn bounds and the point test
 * differ only in the arguments they pass to it. The bounds in turn decide whether the shape counts
 * as off the screen, and then the base class's icon and hit tests stand in for the shape. The
 * editing operations change the points, which are relative to the prop's position.
 */
#include "script/PropShape.h"

#include <algorithm>

#include "blit/ColorProperty.h"
#include "core/MathTables.h"
#include "frame/DirtyRectFrame.h"
#include "frame/Frame.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "object/BoolProperty.h"
#include "object/FloatProperty.h"
#include "object/ResourceReferenceProperty.h"
#include "platform/ScreenFrame.h"
#include "script/PropServices.h"
#include "vector/FillRenderer.h"
#include "vector/OutlineRenderer.h"
#include "vector/Shape2DProperty.h"
#include "vector/TexturedRenderer.h"

namespace {

// An index of 0 or less means no texture. Null also comes back when the list has no such sequence
// or the sequence has no frame, and RenderParts then falls back to the plain colour renderer.
CFrame* TextureFrame(int32_t sequenceIndex) {
  CSequence* sequence = sequenceIndex > 0 ? GetSequenceList().GetAt(sequenceIndex) : nullptr;
  return sequence ? sequence->GetFrameAtTime() : nullptr;
}

// The first rectangle replaces what is in into; merging it instead would stretch the result to the
// caller's starting value of (-1, -1, 0, 0).
void Unite(CRect& into, const CRect& rect, bool& any) {
  if (!any) {
    into = rect;
    any = true;
    return;
  }
  into.left = std::min(into.left, rect.left);
  into.top = std::min(into.top, rect.top);
  into.right = std::max(into.right, rect.right);
  into.bottom = std::max(into.bottom, rect.bottom);
}

// Renders, measures or probes one renderer.
bool Run(CRenderableObject& renderer, CRect& drawn, CFrameInterface* frame, bool draw, const CIntPair* probe,
         CRect* bounds, bool& any) {
  // A probe leaves before the frame is touched, which is why HitTestPoint may pass a null frame.
  if (probe) return renderer.HitTest(probe->x, probe->y, nullptr);
  // Measuring takes the same road as drawing with the renderer made invisible. The order matters:
  // drawn refers to the renderer's own bounds, which are read only after DrawRenderable has run.
  renderer.m_Visible = draw ? 1 : 0;
  if (frame) frame->DrawRenderable(&renderer);
  if (bounds) Unite(*bounds, drawn, any);
  return false;
}

}  // namespace

// Built once and kept for the life of the program, so the property registered below can hold its
// address. The corners lie at 50 either side of the position, and the left and right sides bow
// inwards to about 25 at half height.
const CShape2D& CPropShape::GetDefaultShape() {
  static const CShape2D s_Shape = [] {
    CShape2D shape(1, 10);
    shape.MoveTo(50.0f, -50.0f);
    shape.Curve3To(0.0f, 0.0f, 50.0f, 50.0f);
    shape.LineTo(-50.0f, 50.0f);
    shape.Curve4To(-16.66f, 16.66f, -16.66f, -16.66f, -50.0f, -50.0f);
    shape.ClosePolygon();
    return shape;
  }();
  return s_Shape;
}

CPropShape::CPropShape() {
  ConstructOwnProperties();
  m_Shape.CopyFrom(GetDefaultShape());
  m_FillColour = CColor::CColorRGBA(255, 255, 255, 255);
  m_OutlineColour = CColor::CColorRGBA(255, 255, 255, 255);
}

CPropShape::~CPropShape() { DestructOwnProperties(); }

// The angle is negated for the table and the signs below undo it, so a positive angle turns x
// towards y: after a quarter turn (10, 0) becomes (0, 10), which is clockwise on a screen whose y
// grows downwards. The prop's position is the pivot and stays put.
void CPropShape::Rotate(float radians) {
  float s = 0.0f, c = 1.0f;
  TableSinCos(-radians, &s, &c);
  for (uint32_t i = 0; i < m_Shape.GetPointCount(); ++i) {
    const CShapePoint p = m_Shape.GetPoint(i);
    m_Shape.SetPoint(i, CShapePoint{p.x * c + p.y * s, p.y * c - p.x * s});
  }
}

// Scales about the prop's position and leaves the outline width alone. A factor of 0 collapses the
// points onto the position for good, and a negative one also turns the shape by half a circle.
void CPropShape::Scale(float factor) {
  for (uint32_t i = 0; i < m_Shape.GetPointCount(); ++i) {
    const CShapePoint p = m_Shape.GetPoint(i);
    m_Shape.SetPoint(i, CShapePoint{p.x * factor, p.y * factor});
  }
}

// Moves the middle of the points' box onto the prop's position and moves the prop by the same
// amount, so the shape stays where it is on the screen. With x from 0 to 100 and the prop at 200,
// the points become -50 to 50 and the prop goes to 250.
void CPropShape::Recentre() {
  const uint32_t count = m_Shape.GetPointCount();
  if (count == 0) return;
  float minX = m_Shape.GetPoint(0).x, maxX = minX, minY = m_Shape.GetPoint(0).y, maxY = minY;
  for (uint32_t i = 1; i < count; ++i) {
    const CShapePoint& p = m_Shape.GetPoint(i);
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  const float mx = (minX + maxX) / 2.0f, my = (minY + maxY) / 2.0f;
  for (uint32_t i = 0; i < count; ++i) {
    const CShapePoint p = m_Shape.GetPoint(i);
    m_Shape.SetPoint(i, CShapePoint{p.x - mx, p.y - my});
  }
  // RenderParts takes the position off a relative texture offset, so the offset must grow with the
  // position to hold the texture still: 0 - 200 before and 50 - 250 after are both -200.
  if (m_bTextureRelativeToProp) {
    m_TextureOffset.x += static_cast<int32_t>(mx);
    m_TextureOffset.y += static_cast<int32_t>(my);
  }
  FPoint at;
  GetPosition(at);
  SetPosition(FPoint{at.x + mx, at.y + my});
  // The initial position shifts too, so that a prop put back there still shows the shape in its
  // old place.
  FPoint initial;
  GetInitialPositionFloat(initial);
  SetInitialPosition(FPoint{initial.x + mx, initial.y + my});
}

// A single point can show only through its outline, so it counts as degenerate when that is
// thinner than 0.25 or nearly transparent. Two or more points never do, even if they coincide.
bool CPropShape::IsDegenerate() const {
  const uint32_t count = m_Shape.GetPointCount();
  return count == 0 || (count == 1 && (m_fOutlineWidth < 0.25f || m_OutlineColour.GetAlpha() < 5));
}

bool CPropShape::RenderParts(CFrameInterface* frame, bool draw, bool forHitTest, CRect* bounds,
                             const CIntPair* probe) {
  // The outline is handled after the fill and so lies on top of it. A part with alpha 0 is left
  // out altogether: it is not drawn, adds nothing to the bounds and cannot be hit.
  FPoint at;
  GetPosition(at);
  bool any = false;
  if (m_FillColour.GetAlpha() != 0) {
    const uint32_t additive = !forHitTest && m_bAdditiveFill ? 1u : 0u;
    if (CFrame* texture = TextureFrame(m_FillTexture)) {
      CShape2DTexturedShapeRenderer fill;
      fill.m_pTexture = texture;
      fill.m_pShape = &m_Shape;
      fill.m_Colour = m_FillColour;
      fill.m_X = at.x;
      fill.m_Y = at.y;
      // Taking off the position ties the texture to the prop: at x 200 an offset of 10 reaches the
      // renderer as -190. Without the flag the offset is passed as it stands.
      fill.m_TextureOffsetX = m_TextureOffset.x - (m_bTextureRelativeToProp ? static_cast<int32_t>(at.x) : 0);
      fill.m_TextureOffsetY = m_TextureOffset.y - (m_bTextureRelativeToProp ? static_cast<int32_t>(at.y) : 0);
      fill.m_Flags = additive | (m_bReflectInsteadOfWrap ? CShape2DTexturedShapeRenderer::kFlagReflect : 0u);
      if (Run(fill, fill.m_DrawnBounds, frame, draw, probe, bounds, any)) return true;
    } else {
      CShape2DFillRenderer fill;
      fill.m_pShape = &m_Shape;
      fill.m_Colour = m_FillColour;
      fill.m_X = at.x;
      fill.m_Y = at.y;
      fill.m_Flags = additive;
      if (Run(fill, fill.m_DrawnBounds, frame, draw, probe, bounds, any)) return true;
    }
  }
  if (m_OutlineColour.GetAlpha() != 0) {
    const uint32_t additive = !forHitTest && m_bAdditiveOutline ? 1u : 0u;
    if (CFrame* texture = TextureFrame(m_OutlineTexture)) {
      CShape2DTexturedOutlineRenderer outline;
      outline.m_pTexture = texture;
      outline.m_pShape = &m_Shape;
      outline.m_Colour = m_OutlineColour;
      outline.m_X = at.x;
      outline.m_Y = at.y;
      // Thickness and pattern length take the same factor, so the pattern keeps its proportions
      // when the width changes.
      outline.m_ThicknessScale = m_fOutlineWidth;
      outline.m_PatternLengthScale = m_fOutlineWidth;
      outline.m_Flags = additive;
      if (Run(outline, outline.m_DrawnBounds, frame, draw, probe, bounds, any)) return true;
    } else {
      CShape2DOutlineRenderer outline;
      outline.m_pShape = &m_Shape;
      outline.m_Colour = m_OutlineColour;
      outline.m_X = at.x;
      outline.m_Y = at.y;
      outline.m_Width = m_fOutlineWidth;
      outline.m_Flags = additive;
      if (Run(outline, outline.m_DrawnBounds, frame, draw, probe, bounds, any)) return true;
    }
  }
  // The answer depends on the mode: a probe has returned true at its first hit, measuring tells
  // whether some part was visible, and plain drawing gives false.
  return bounds ? any : false;
}

void CPropShape::DrawShape(CFrameInterface* frame) {
  if (frame) RenderParts(frame, true, false, nullptr, nullptr);
}

// Nothing is cached: each call makes a one-pixel scratch frame and runs the renderers invisibly
// against it. Keep the result when it is needed more than once, as HitTestRect does.
CRect CPropShape::GetDrawnBounds() {
  CFrame scratch;
  scratch.Create(1, 1, 32);
  CRect bounds{-1, -1, 0, 0};
  if (!RenderParts(&scratch, false, false, &bounds, nullptr)) return CRect{-1, -1, 0, 0};
  return bounds;
}

// A shape with neither part visible has the bounds (-1, -1, 0, 0), whose right edge is below 2, so
// it counts as off the screen and can still be found by the base class's icon.
bool CPropShape::IsOffScreen() {
  const CRect bounds = GetDrawnBounds();
  return bounds.left >= 799 || bounds.right < 2 || bounds.top >= 600 || bounds.bottom < 2;
}

void CPropShape::Draw() { DrawShape(GetCurrentDirtyRectFrame()); }

bool CPropShape::HitTestPoint(const CIntPair& point) {
  if (RenderParts(nullptr, false, true, nullptr, &point)) return true;
  // The base test joins in under the same condition that makes DrawEditorIcon draw the base icon;
  // keep the two alike.
  return IsOffScreen() && CProp::HitTestPoint(point);
}

// Tests the bounding box, not the curve, and edges that merely touch do not count. When the box is
// missed, the base class is asked only if the box is not on the screen.
bool CPropShape::HitTestRect(const CRect& rect) {
  const CRect bounds = GetDrawnBounds();
  if (bounds.left < rect.right && bounds.right > rect.left && bounds.top < rect.bottom &&
      bounds.bottom > rect.top)
    return true;
  if (bounds.left < 799 && bounds.right > 1 && bounds.top < 599 && bounds.bottom > 1) return false;
  return CProp::HitTestRect(rect);
}

void CPropShape::DrawEditorIcon() {
  CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
  if (target) {
    const int32_t pulse = GetSelectionPulseAlpha();
    if (IsSelected() && pulse > 0) {
      FPoint at;
      GetPosition(at);
      CShape2DFillRenderer glow;
      glow.m_pShape = &m_Shape;
      // Clamping before the narrowing cast keeps a large pulse from wrapping: 100 gives alpha 50,
      // and 300 gives 127. The glow is a plain additive fill whatever the shape's own colours are,
      // so even a transparent shape shows its selection.
      glow.m_Colour = CColor::CColorRGBA(120, 120, 50, static_cast<uint8_t>(std::min(pulse, 255) / 2));
      glow.m_X = at.x;
      glow.m_Y = at.y;
      glow.m_Flags = 1;
      target->DrawRenderable(&glow);
    }
    if (GetGameRootState().m_bEditorReveal) target->DrawRectOutline(GetDrawnBounds(), ColorWhite);
  }
  if (IsOffScreen()) CProp::DrawEditorIcon();
}

// The defaults here repeat the member initialisers and the constructor, such as the outline width
// of 1.0 and the white colours; change them together.
void CPropShape::RegisterProperties(ClassInfo* info) {
  using S = CPropShape;
  info->AddProperty(new CShape2DProperty("Shape", PROPERTY_OFFSET(S, m_Shape), sizeof(CShape2D), 0,
                                         kPropertyShown, &GetDefaultShape(), 0));
  info->AddProperty(new CResourceReferenceProperty("Fill/Fill Texture", PROPERTY_OFFSET(S, m_FillTexture),
                                                   sizeof(int32_t), 0, &GetSequenceList(), kPropertyShown,
                                                   nullptr));
  {
    auto* shown0 = new CColorProperty("Fill/Fill Color", PROPERTY_OFFSET(S, m_FillColour), sizeof(CColor), 0,
                                      kPropertyShown, 255, 255, 255, 255, nullptr);
    shown0->SetShowAlpha(true);
    info->AddProperty(shown0);
  }
  info->AddProperty(new CBoolProperty("Fill/Additive Blend Fill", PROPERTY_OFFSET(S, m_bAdditiveFill), 1, 0,
                                      kPropertyShown, 0, nullptr));
  info->AddProperty(new CIntPairProperty("Fill/Texture Offset", PROPERTY_OFFSET(S, m_TextureOffset),
                                         sizeof(CIntPair), 0, kPropertyShown, 0, 0, nullptr));
  info->AddProperty(new CBoolProperty("Fill/Texture Relative to Prop",
                                      PROPERTY_OFFSET(S, m_bTextureRelativeToProp), 1, 0, kPropertyShown, 1,
                                      nullptr));
  info->AddProperty(new CBoolProperty("Fill/Reflect instead of Wrap",
                                      PROPERTY_OFFSET(S, m_bReflectInsteadOfWrap), 1, 0, kPropertyShown, 0,
                                      nullptr));
  info->AddProperty(new CResourceReferenceProperty("Outline/Outline Texture",
                                                   PROPERTY_OFFSET(S, m_OutlineTexture), sizeof(int32_t), 0,
                                                   &GetSequenceList(), kPropertyShown, nullptr));
  {
    auto* shown1 = new CColorProperty("Outline/Outline Color", PROPERTY_OFFSET(S, m_OutlineColour),
                                      sizeof(CColor), 0, kPropertyShown, 255, 255, 255, 255, nullptr);
    shown1->SetShowAlpha(true);
    info->AddProperty(shown1);
  }
  info->AddProperty(new CBoolProperty("Outline/Additive Blend Outline",
                                      PROPERTY_OFFSET(S, m_bAdditiveOutline), 1, 0, kPropertyShown, 0,
                                      nullptr));
  info->AddProperty(new CFloatProperty("Outline/Outline Width", "", PROPERTY_OFFSET(S, m_fOutlineWidth),
                                       sizeof(float), 0, kPropertyShown, 1.0f, nullptr, 0.0f, 0.0f, 0.0f));
}

IMPLEMENT_CLASS(CPropShape, 1.0f, &CPropShape::RegisterProperties);
