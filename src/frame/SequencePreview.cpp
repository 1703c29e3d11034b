#include "frame/SequencePreview.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "blit/BlitType.h"
#include "blit/Color.h"
#include "blit/FrameInterface.h"
#include "core/StringFormat.h"
#include "frame/Frame.h"
#include "object/ArrayProperty.h"
#include "object/IntProperty.h"
#include "object/ObjectFile.h"
#include "object/ObjectPointerProperty.h"
#include "object/ResourceList.h"

namespace {

// A point of two signed 32-bit values; text "x, y".
class CSequencePointProperty : public CProperty {
 public:
  CSequencePointProperty(const char* name, uint32_t offset)
      : CProperty(name, nullptr, offset, sizeof(CSequencePoint), kPropertyShown) {}
  CProperty* Clone() override { return new CSequencePointProperty(*this); }
  bool IsPlainValue() override { return true; }
  void CopyValue(void* destination, void* source, CProperty* sourceProperty) override {
    Field(destination) =
        *reinterpret_cast<CSequencePoint*>(static_cast<char*>(source) + sourceProperty->GetFieldOffset());
  }
  bool ValuesEqual(void* a, void* b, CProperty* propertyOfB) override {
    const CSequencePoint& other =
        *reinterpret_cast<CSequencePoint*>(static_cast<char*>(b) + propertyOfB->GetFieldOffset());
    return Field(a).x == other.x && Field(a).y == other.y;
  }
  void ResetToDefault(void* object) override { Field(object) = CSequencePoint{}; }
  bool IsDefault(void* object) override { return Field(object).x == 0 && Field(object).y == 0; }
  void ValueToText(void* object, DString& out) override {
    out.Format("%d, %d", Field(object).x, Field(object).y);
  }
  void ValueFromText(void* object, const DString& text, CObjectFile*) override {
    CSequencePoint point;
    const char* comma = std::strchr(text.GetText(), ',');
    point.x = static_cast<int32_t>(ParseIntegerText32(text.GetText()));
    point.y = comma != nullptr ? static_cast<int32_t>(ParseIntegerText32(comma + 1)) : 0;
    Field(object) = point;
  }
  void WriteBinary(void* object, CObjectFile* file) override {
    WritePropertyBytes(file, &Field(object), sizeof(CSequencePoint));
  }
  bool ReadBinary(void* object, CObjectFile* file) override {
    CSequencePoint point;
    if (!ReadPropertyBytes(file, &point, sizeof point)) return false;
    Field(object) = point;
    return true;
  }

 private:
  CSequencePoint& Field(void* object) const {
    return *reinterpret_cast<CSequencePoint*>(static_cast<char*>(object) + GetFieldOffset());
  }
};

ArrayProperty* CoordinatesArrayProperty() {
  return static_cast<ArrayProperty*>(CSequenceOfCoordinates::SGetClassInfo()->FindProperty("Coordinates"));
}

}  // namespace

CSequenceOfCoordinates::CSequenceOfCoordinates() { ConstructOwnProperties(); }

CSequenceOfCoordinates::~CSequenceOfCoordinates() { DestructOwnProperties(); }

bool CSequenceOfCoordinates::GrowTo(uint32_t count) {
  const uint32_t old = m_Count;
  if (count <= old) return true;
  CoordinatesArrayProperty()->SetCount(this, count);
  if (m_Count < count) return false;
  for (uint32_t i = old; i < m_Count; ++i) m_pCoordinates[i] = CSequencePoint{};
  return true;
}

bool CSequenceOfCoordinates::SetAt(uint32_t index, CSequencePoint point) {
  if (index >= m_Count) return false;
  m_pCoordinates[index] = point;
  return true;
}

void CSequenceOfCoordinates::RegisterProperties(ClassInfo* info) {
  info->AddProperty(new ArrayProperty(
      "Coordinates", PROPERTY_OFFSET(CSequenceOfCoordinates, m_Count), sizeof(uint32_t),
      PROPERTY_OFFSET(CSequenceOfCoordinates, m_Capacity), sizeof(uint32_t),
      PROPERTY_OFFSET(CSequenceOfCoordinates, m_pCoordinates), sizeof(CSequencePoint*), "m_Coordinates", true,
      new CSequencePointProperty("Coordinate", 0), kPropertyShown, nullptr));
}

IMPLEMENT_CLASS(CSequenceOfCoordinates, 0.0f, &CSequenceOfCoordinates::RegisterProperties);

CObjectPointerProperty* GetSequenceCoordinatesProperty() {
  static CObjectPointerProperty* s_Property =
      new CObjectPointerProperty("Sequence of Coordinates", 0, sizeof(CObject*), 0,
                                 CSequenceOfCoordinates::SGetClassInfo(), kPropertyShown);
  return s_Property;
}

namespace {

CDynamicPropertyRegistrar s_CoordinatesRegistrar(GetSequenceCoordinatesProperty(), CSequence::SGetClassInfo(),
                                                 0, nullptr);

}  // namespace

CSequenceOfCoordinates* GetSequenceCoordinates(CObject* object) {
  if (object == nullptr || !object->IsKindOf(CSequence::SGetClassInfo())) return nullptr;
  CObjectPointerProperty* property = GetSequenceCoordinatesProperty();
  CObject* held = property->GetObject(object);
  if (held != nullptr && held->IsKindOf(CSequenceOfCoordinates::SGetClassInfo())) {
    return static_cast<CSequenceOfCoordinates*>(held);
  }
  auto* coordinates = new CSequenceOfCoordinates;
  coordinates->ResetAllPropertiesToDefault();
  property->SetObject(object, coordinates);
  return static_cast<CSequenceOfCoordinates*>(property->GetObject(object));
}

void DrawSequenceMarker(CFrameInterface* frame, int32_t x, int32_t y) {
  CColor white;
  white.Set(255, 255, 255, 255);
  CColor black;
  black.Set(0, 0, 0, 255);
  frame->SetPixel(x, y, white);
  for (int32_t dy = -1; dy <= 1; ++dy) {
    for (int32_t dx = -1; dx <= 1; ++dx) {
      if (dx != 0 || dy != 0) frame->SetPixel(x + dx, y + dy, black);
    }
  }
}

CSequencePreview::CSequencePreview(CResourceListBase* list, int32_t index)
    : CVisitorBase(list, index), m_pSequence(nullptr) {
  CObject* item = list != nullptr ? list->GetObject(index) : nullptr;
  if (item != nullptr && item->IsKindOf(CSequence::SGetClassInfo()))
    m_pSequence = static_cast<CSequence*>(item);
}

CSequencePreview::CSequencePreview(CSequence* sequence) : CVisitorBase(nullptr, -1), m_pSequence(sequence) {}

void CSequencePreview::Draw(CFrameInterface* frame, int32_t x, int32_t y) {
  if (m_pSequence == nullptr || frame == nullptr) return;
  const uint32_t shown = static_cast<uint32_t>(m_CurrentFrame);
  if (CFrame* current = m_pSequence->GetFrame(shown)) {
    CBlitType* blitType = m_pSequence->GetBlitType();
    if (blitType == nullptr) blitType = GetBlitTypeById(0);
    frame->BlitAt(current, x, y, blitType);
  }
  if (m_bShowHotSpot) DrawSequenceMarker(frame, x, y);
  if (m_bShowCoordinates) {
    CSequenceOfCoordinates* coordinates = GetSequenceCoordinates(m_pSequence);
    if (coordinates != nullptr && shown < coordinates->GetCount()) {
      const CSequencePoint point = coordinates->GetAt(shown);
      DrawSequenceMarker(frame, x + point.x, y + point.y);
    }
  }
}

void CSequencePreview::GetBounds(CRect& bounds) {
  if (m_pSequence == nullptr) {
    bounds = CRect{0, 0, 0, 0};
    return;
  }
  m_pSequence->GetBounds(bounds);
}

void CSequencePreview::Advance(float seconds) {
  if (!m_bPlaying || m_pSequence == nullptr) return;
  const float count = static_cast<float>(m_pSequence->GetFrameCount());
  if (count <= 0.0f) return;
  m_CurrentFrame += m_pSequence->GetFramesPerSecond() * seconds;
  if (!std::isfinite(m_CurrentFrame)) {
    m_CurrentFrame = 0.0f;
    return;
  }
  // fmod keeps a long pause from looping once per lap; a backwards step wraps to the end.
  if (m_CurrentFrame >= count) m_CurrentFrame = std::fmod(m_CurrentFrame, count);
  if (m_CurrentFrame < 0.0f) m_CurrentFrame += count * std::ceil(-m_CurrentFrame / count);
  if (m_CurrentFrame >= count) m_CurrentFrame = 0.0f;
}

void CSequencePreview::PreviousFrame() {
  if (m_pSequence == nullptr) return;
  const int64_t count = m_pSequence->GetFrameCount();
  int64_t frame = static_cast<int64_t>(m_CurrentFrame) - 1;
  if (frame < 0) frame = count - 1;
  m_CurrentFrame = static_cast<float>(frame < 0 ? 0 : frame);
}

void CSequencePreview::NextFrame() {
  if (m_pSequence == nullptr) return;
  const int64_t count = m_pSequence->GetFrameCount();
  int64_t frame = static_cast<int64_t>(m_CurrentFrame) + 1;
  if (frame >= count) frame = 0;
  m_CurrentFrame = static_cast<float>(frame);
}

bool CSequencePreview::EditCoordinate(int32_t event, int32_t x, int32_t y) {
  if (!m_bShowCoordinates || m_bPlaying || event != 0) return false;
  CSequenceOfCoordinates* coordinates = GetSequenceCoordinates(m_pSequence);
  if (coordinates == nullptr) return false;
  const uint32_t shown = static_cast<uint32_t>(m_CurrentFrame);
  if (!coordinates->GrowTo(m_pSequence->GetFrameCount()) || !coordinates->GrowTo(shown + 1)) return false;
  return coordinates->SetAt(shown, CSequencePoint{x, y});
}
