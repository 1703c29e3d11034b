/*
 * Draws wrapped help text on a filled box edged with sprite pieces, and makes cached grey copies
 * of frames. DrawText gets its box from MeasureBox, which passes the font's wrapped sizes to
 * ComputeBox; both wrap at the width EffectiveWidth returns, so box and text agree. The border
 * pieces are looked up in the sequence list by index. For grey copies, GetGrayscaleFrameProperty
 * looks for an object attached to the frame and, on a miss, has CreateGrayscaleFrameProperty
 * attach one and fill it through BuildGrayscaleFrame.
 */
#include "script/HelpTextDisplay.h"

#include <algorithm>

#include "blit/BlitType.h"
#include "blit/ColorProperty.h"
#include "frame/DirtyRectFrame.h"
#include "frame/Frame.h"
#include "frame/SequenceList.h"
#include "object/ObjectPointerProperty.h"
#include "object/Property.h"
#include "object/ResourceList.h"
#include "object/ResourceReferenceProperty.h"
#include "platform/ScreenFrame.h"
#include "vector/Font.h"

namespace {

// Null both when the list gives no sequence and when the sequence has no frames, so the callers
// simply skip that piece.
CFrame* FirstFrame(int32_t sequenceIndex) {
  CSequence* sequence = GetSequenceList().GetAt(sequenceIndex);
  return sequence && sequence->GetFrameCount() > 0 ? sequence->GetFrame(0) : nullptr;
}

// Draws one side of the border. The caller passes the box length for the axis the side runs along
// and 0 for the other. With a piece 16 wide, bounds starting at 0 and a box 200 wide, extraX is
// 168, the source is 184 wide and the destination runs from x + 16 to x + 200, where the right
// corner begins.
void DrawEdgePiece(CFrameInterface* target, int32_t sequenceIndex, int32_t x, int32_t y, int32_t acrossX,
                   int32_t acrossY) {
  CFrame* piece = FirstFrame(sequenceIndex);
  if (!piece) return;
  const int32_t extraX = std::max(0, acrossX - 2 * piece->GetWidth());
  const int32_t extraY = std::max(0, acrossY - 2 * piece->GetHeight());
  CRect source;
  piece->GetBounds(source);
  // Source and destination grow together, so the blit gets equal sizes and a source that reaches
  // past the piece's own bounds.
  source.right += extraX;
  source.bottom += extraY;
  CRect destination = source;
  // A vertical side is passed acrossX 0, which keeps extraX at 0 and moves the piece down past the
  // upper corner instead of right.
  const int32_t dx = extraX ? x + piece->GetWidth() : x;
  const int32_t dy = extraX ? y : y + piece->GetHeight();
  destination.left += dx;
  destination.right += dx;
  destination.top += dy;
  destination.bottom += dy;
  target->Blit(piece, source, destination, GetBlitTypeById(3));
}

void BlitCorner(CFrameInterface* target, int32_t sequenceIndex, int32_t x, int32_t y) {
  if (CFrame* corner = FirstFrame(sequenceIndex)) target->BlitAt(corner, x, y, GetBlitTypeById(0));
}

}  // namespace

CHelpTextDisplay::CHelpTextDisplay() {
  ConstructOwnProperties();
  // Matches the default registered for "Background Color" below; change both together.
  m_BackgroundColor = CColor::CColorRGBA(255, 255, 255, 128);
}

CHelpTextDisplay::~CHelpTextDisplay() { DestructOwnProperties(); }

// -1 means no limit and passes through. Other values up to 40 become 40, so 25 gives 40 while 300
// stays 300.
int32_t CHelpTextDisplay::EffectiveWidth(int32_t maxWidth) {
  return maxWidth != -1 && maxWidth <= 40 ? 40 : maxWidth;
}

// Pads the text by 4 on each side, with topMargin added above. For x 100, y 50, topMargin 10 and
// height 30 the box runs from top 36 to bottom 84 and starts at left 96. A maxWidth of 200 puts
// right at 296, since the width counts from the padded left; with -1 and a widest line of 120 it
// is 224.
CRect CHelpTextDisplay::ComputeBox(int32_t x, int32_t y, int32_t maxWidth, int32_t topMargin,
                                   int32_t textHeight, int32_t widestLine) {
  const int32_t width = EffectiveWidth(maxWidth);
  CRect box;
  box.left = x - 4;
  box.top = y - topMargin - 4;
  box.bottom = y + textHeight + 4;
  box.right = width != -1 ? x - 4 + width : x + widestLine + 4;
  return box;
}

CRect CHelpTextDisplay::MeasureBox(CFont* font, int32_t x, int32_t y, const DString& text, int32_t maxWidth,
                                   int32_t lineSpacing, int32_t justification, int32_t topMargin) {
  const int32_t width = EffectiveWidth(maxWidth);
  const int32_t height =
      font->GetWrappedTextHeight(&text, width, lineSpacing, justification, 4, 4, justification, 4, 4);
  // The widest line matters only when no width is given, so the second measuring pass is skipped
  // otherwise.
  const int32_t widest = width == -1 ? font->GetWrappedTextWidth(&text, width, lineSpacing, justification, 4,
                                                                 4, justification, 4, 4)
                                     : 0;
  return ComputeBox(x, y, maxWidth, topMargin, height, widest);
}

void CHelpTextDisplay::DrawText(CFont* font, int32_t x, int32_t y, const DString& text, int32_t maxWidth,
                                int32_t lineSpacing, int32_t justification, int32_t topMargin) {
  CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
  // MeasureBox uses the font without a check, so this test has to come first.
  if (!font || !target) return;
  const int32_t width = EffectiveWidth(maxWidth);
  const CRect box = MeasureBox(font, x, y, text, maxWidth, lineSpacing, justification, topMargin);
  // Painting order matters: the fill would cover the text if it came later, and the corners go
  // last so that they lie over the ends of the sides.
  target->FillRect(box, m_BackgroundColor);
  font->DrawTextInRect(target, x, y, text, width, lineSpacing, justification, 4, 4, justification, 4, 4);
  DrawEdgePiece(target, m_LeftMiddle, box.left, box.top, 0, box.bottom - box.top);
  DrawEdgePiece(target, m_MiddleUpper, box.left, box.top, box.right - box.left, 0);
  DrawEdgePiece(target, m_RightMiddle, box.right, box.top, 0, box.bottom - box.top);
  DrawEdgePiece(target, m_MiddleBottom, box.left, box.bottom, box.right - box.left, 0);
  BlitCorner(target, m_LeftUpper, box.left, box.top);
  BlitCorner(target, m_LeftBottom, box.left, box.bottom);
  BlitCorner(target, m_RightBottom, box.right, box.bottom);
  BlitCorner(target, m_RightUpper, box.right, box.top);
}

void CHelpTextDisplay::RegisterProperties(ClassInfo* info) {
  auto* background =
      new CColorProperty("Background Color", PROPERTY_OFFSET(CHelpTextDisplay, m_BackgroundColor),
                         sizeof(CColor), 0, kPropertyShown, 255, 255, 255, 128, nullptr);
  background->SetShowAlpha(true);
  info->AddProperty(background);
  struct Piece {
    const char* name;
    uint32_t offset;
  } const pieces[] = {
      {"Left Upper", PROPERTY_OFFSET(CHelpTextDisplay, m_LeftUpper)},
      {"Middle Upper", PROPERTY_OFFSET(CHelpTextDisplay, m_MiddleUpper)},
      {"Right Upper", PROPERTY_OFFSET(CHelpTextDisplay, m_RightUpper)},
      {"Left Middle", PROPERTY_OFFSET(CHelpTextDisplay, m_LeftMiddle)},
      {"Right Middle", PROPERTY_OFFSET(CHelpTextDisplay, m_RightMiddle)},
      {"Left Bottom", PROPERTY_OFFSET(CHelpTextDisplay, m_LeftBottom)},
      {"Middle Bottom", PROPERTY_OFFSET(CHelpTextDisplay, m_MiddleBottom)},
      {"Right Bottom", PROPERTY_OFFSET(CHelpTextDisplay, m_RightBottom)},
  };
  // The reference property is tied to the same sequence list that FirstFrame reads, so the stored
  // number is an index there.
  for (const Piece& piece : pieces)
    info->AddProperty(new CResourceReferenceProperty(piece.name, piece.offset, sizeof(int32_t), 0,
                                                     &GetSequenceList(), kPropertyShown, nullptr));
}

IMPLEMENT_CLASS(CHelpTextDisplay, 1.0f, &CHelpTextDisplay::RegisterProperties);

CHelpTextDisplay* GetHelpTextDisplay() {
  static bool s_bLookedUp = false;
  static CHelpTextDisplay* s_pDisplay = nullptr;
  if (!s_bLookedUp) {
    // Set before the lookup, so a failed search is remembered too and later calls return null
    // without searching again.
    s_bLookedUp = true;
    CResourceList<CObject>& list = CResourceList<CObject>::GetObjectList();
    const int32_t index = list.FindOrReport("Help Text Display");
    CObject* object = index >= 0 ? list.GetAt(index) : nullptr;
    if (object && object->IsKindOf(CHelpTextDisplay::SGetClassInfo()))
      s_pDisplay = static_cast<CHelpTextDisplay*>(object);
  }
  return s_pDisplay;
}

// Grey copies

CGrayscaleFrameProperty::CGrayscaleFrameProperty() { ConstructOwnProperties(); }

// The grey frame belongs to this object; m_pSource is only borrowed and is left alone.
CGrayscaleFrameProperty::~CGrayscaleFrameProperty() {
  delete m_pGreyFrame;
  DestructOwnProperties();
}

IMPLEMENT_CLASS(CGrayscaleFrameProperty, 1.0f, nullptr);

// The function-local static builds the property on first use, so s_GreyRegistrar can ask for it
// during static initialisation.
CObjectPointerProperty* GetGrayscaleFrameTextureProperty() {
  static CObjectPointerProperty* s_Property = [] {
    auto* property = new CObjectPointerProperty("Grayscale Frame Texture", 0, sizeof(CObject*), 0,
                                                CGrayscaleFrameProperty::SGetClassInfo(), kPropertyHidden);
    // A cache of the frame's pixels, never stored.
    property->SetSavedWithReferences(false);
    property->SetSavedWithoutReferences(false);
    return property;
  }();
  return s_Property;
}

namespace {
CDynamicPropertyRegistrar s_GreyRegistrar(GetGrayscaleFrameTextureProperty(),
                                          CFrameInterface::SGetClassInfo(), 0, nullptr);
}

// Returns true even for a depth it does not convert, so the result does not tell whether pixels
// were written.
bool BuildGrayscaleFrame(CFrame* target, CFrameInterface* source) {
  const int32_t width = source->GetWidth(), height = source->GetHeight();
  const int32_t depth = source->GetBitsPerPixel();
  if ((depth == 24 || depth == 32) && width > 0 && height > 0) {
    target->Create(width, height, depth);
    const int32_t bytes = depth / 8;
    const uint8_t* from = source->GetPixels();
    uint8_t* to = target->GetPixels();
    const int32_t fromPitch = source->GetPitch(), toPitch = target->GetPitch();
    if (from && to) {
      for (int32_t y = 0; y < height; ++y) {
        // Rows are found through each frame's own pitch, because the two may pad their rows
        // differently.
        const uint8_t* s = from + static_cast<size_t>(y) * fromPitch;
        uint8_t* d = to + static_cast<size_t>(y) * toPitch;
        for (int32_t x = 0; x < width; ++x, s += bytes, d += bytes) {
          const float high = std::max({s[0], s[1], s[2]}) / 255.0f;
          const float low = std::min({s[0], s[1], s[2]}) / 255.0f;
          // Halfway between the largest and smallest channel, with the fraction cut off: 201, 120
          // and 50 give 125. The order of the colour channels makes no difference.
          const uint8_t grey = static_cast<uint8_t>((high + low) / 2.0f * 255.0f);
          d[0] = d[1] = d[2] = grey;
          if (bytes == 4) d[3] = s[3];
        }
      }
    }
  }
  // Keeps the grey copy aligned with the source when drawn at the same position.
  target->SetOffset(source->GetOffsetX(), source->GetOffsetY());
  return true;
}

// Makes a new object on each call; GetGrayscaleFrameProperty calls it only when nothing is
// attached yet. The copy is a snapshot, so later changes to the source pixels do not reach it.
bool CreateGrayscaleFrameProperty(CFrameInterface* frame) {
  if (!frame) return false;
  auto* property = new CGrayscaleFrameProperty;
  GetGrayscaleFrameTextureProperty()->SetObject(frame, property);
  property->m_pGreyFrame = new CFrame;
  property->m_pSource = frame;
  return BuildGrayscaleFrame(property->m_pGreyFrame, frame);
}

CGrayscaleFrameProperty* GetGrayscaleFrameProperty(CFrameInterface* frame) {
  if (!frame) return nullptr;
  if (!GetGrayscaleFrameTextureProperty()->IsAttachedTo(frame)) CreateGrayscaleFrameProperty(frame);
  CObject* object = GetGrayscaleFrameTextureProperty()->GetObject(frame);
  return object && object->IsKindOf(CGrayscaleFrameProperty::SGetClassInfo())
             ? static_cast<CGrayscaleFrameProperty*>(object)
             : nullptr;
}
