/*
 * Derives mip levels, a largest alpha and a shadow from a frame's pixels and keeps each result in
 * a dynamic property slot of that frame. A request looks in the slot, builds the object if there
 * is none, and hands back what the slot holds. Mip and shadow objects also remember the frame they
 * were built from and are rebuilt when found on another one. Later changes to the pixels are not
 * noticed, so code that edits a frame must rebuild or remove what was derived from it.
 */
#include "frame/FrameProperties.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "blit/FrameInterface.h"
#include "blit/RunLength.h"
#include "frame/Frame.h"
#include "frame/FrameProcessStep.h"
#include "object/ObjectPointerProperty.h"
#include "object/StaticInit.h"

namespace {

bool IsPlainOfDepth(CFrameInterface* frame, int32_t bits) {
  return frame != nullptr && frame->GetBitsPerPixel() == bits &&
         (frame->GetFormat() & kFormatCompressedMask) == 0 && frame->GetPixels() != nullptr &&
         frame->GetRowTable() != nullptr && frame->GetWidth() > 0 && frame->GetHeight() > 0;
}

// Row table entries count pixels, hence the scaling to bytes. Nothing is checked here: the frame
// must have passed IsPlainOfDepth or come fresh from a successful Create.
uint8_t* RowOf(CFrameInterface* frame, int32_t y) {
  return frame->GetPixels() + size_t(frame->GetRowTable()[y]) * size_t(frame->GetBytesPerPixel());
}

CObjectPointerProperty* MakeFrameSlot(const char* name, ClassInfo* type) {
  return new CObjectPointerProperty(name, 0, sizeof(CObject*), 0, type, kPropertyHidden);
}

// Run-time caches of pixels: no file carries them.
void RegisterFrameSlot(CObjectPointerProperty* property) {
  property->SetWritesText(false);
  property->SetWritesBinary(false);
  property->SetSavedWithoutReferences(false);
  property->SetSavedWithReferences(false);
  property->RegisterAsDynamicOf(CFrameInterface::SGetClassInfo(), 0);
}

// Each GetFrameProperty makes its slot on the first call, so registration does not depend on the
// order in which static objects are initialised.
CStaticInitCall s_RegisterFrameSlots([] {
  RegisterFrameSlot(CMipMapFrameProperty::GetFrameProperty());
  RegisterFrameSlot(CMaxAlphaFrameProperty::GetFrameProperty());
  RegisterFrameSlot(CWithShadowFrameProperty::GetFrameProperty());
});

// The slot's object of class T, attached first with make() when absent or emptied.
template <class T, class Make>
T* GetOrAttach(CObjectPointerProperty* slot, CObject* frame, Make&& make) {
  // make() runs only when the slot has nothing to offer. An object of another class is left where
  // it is, and the cast turns it into null.
  if (frame == nullptr) return nullptr;
  if (!slot->IsAttachedTo(frame) || slot->GetObject(frame) == nullptr) slot->SetObject(frame, make());
  return dynamic_cast<T*>(slot->GetObject(frame));
}

// The largest alpha byte of the 4-byte values of one run plane; damaged data ends a row as the
// blitter's decoders end it.
uint32_t MaxAlphaOfRuns(const RunPlane& plane, int32_t width) {
  uint32_t best = 0;
  if (!plane.IsPresent()) return best;
  const uint8_t* end = plane.data + plane.size;
  for (int32_t row = 0; row < plane.rowCount; ++row) {
    if (plane.rows[row] >= plane.size) continue;
    const uint8_t* p = plane.data + plane.rows[row];
    int32_t x = 0;
    while (x < width && p < end) {
      const uint32_t control = *p++;
      // A set top bit skips pixels and carries no values: 0x85 moves 5 to the right.
      if (control & 0x80) {
        x += int32_t(control & 0x7F);
        continue;
      }
      const int32_t n = int32_t(control & 0x3F);
      // Bit 0x40 means one value for each pixel, otherwise a single value is repeated: 0x43 is
      // followed by 12 bytes, 0x03 by 4, and both cover 3 pixels.
      const size_t values = (control & 0x40) ? size_t(n) : 1;
      if (size_t(end - p) < values * 4) break;
      // A repeated run of length 0 draws nothing, so its value must not count, but its 4 bytes are
      // still stepped over below.
      if (n > 0)
        for (size_t i = 0; i < values; ++i) best = std::max<uint32_t>(best, p[i * 4 + 3]);
      p += values * 4;
      x += n;
    }
  }
  return best;
}

}  // namespace

// ---- Mip levels ----

namespace {
int32_t g_LiveMipMaps = 0;
}

CMipMapFrameProperty::CMipMapFrameProperty() {
  ConstructOwnProperties();
  ++g_LiveMipMaps;
}

CMipMapFrameProperty::~CMipMapFrameProperty() {
  --g_LiveMipMaps;
  FreeLevels();
  DestructOwnProperties();
}

int32_t CMipMapFrameProperty::GetLiveCount() { return g_LiveMipMaps; }

IMPLEMENT_CLASS(CMipMapFrameProperty, 1.0f, nullptr);

CObjectPointerProperty* CMipMapFrameProperty::GetFrameProperty() {
  static CObjectPointerProperty* s_Property =
      MakeFrameSlot("Mip Map Frame Texture", CMipMapFrameProperty::SGetClassInfo());
  return s_Property;
}

void CMipMapFrameProperty::FreeLevels() {
  // A level is owned unless it is the base or repeats the level before it.
  for (int32_t k = kLevelCount - 1; k >= 0; --k) {
    // Going from the last level down leaves the level before in place for the comparison. Going
    // up, it would already be null and a repeated frame would be deleted once for each slot. An 8
    // x 8 base fills slots 0 to 2 with 4 x 4, 2 x 2 and 1 x 1, and slots 3 to 11 repeat the last;
    // only slot 2 deletes it. The base is compared by address and not read.
    CFrame* level = m_pLevels[k];
    const CFrame* before = k == 0 ? m_pBase : m_pLevels[k - 1];
    if (level != nullptr && level != m_pBase && level != before) delete level;
    m_pLevels[k] = nullptr;
  }
}

void CMipMapFrameProperty::BuildMipLevels(CFrame* base) {
  // Must come before m_pBase changes, because ownership of the old levels is decided by comparing
  // them with the old base.
  FreeLevels();
  m_pBase = base;
  if (base == nullptr) return;
  CFrame* before = base;
  for (int32_t k = 0; k < kLevelCount; ++k) {
    CFrame* level = before;
    // A refused halving makes this slot and all later ones repeat the frame before. A 12 x 4 base
    // gives 6 x 2 and 3 x 1, then 3 x 1 up to the end because 3 is odd.
    if (before->GetWidth() > 1 || before->GetHeight() > 1) {
      CFrame* halved = new CFrame;
      if (HalveFrame(halved, before)) {
        level = halved;
      } else {
        delete halved;
      }
    }
    m_pLevels[k] = level;
    before = level;
  }
  // Cropping waits until all levels exist: it changes sizes, and a side made odd would stop the
  // halving. The caller's own base frame is cropped as well.
  CFrameProcessStep chain;
  chain.AddStep(kFrameStepCropToContent);
  chain.ApplyChain(base);
  const CFrame* processed = base;
  for (CFrame* level : m_pLevels) {
    // Repeated levels lie next to each other, so comparing with the last processed frame is enough
    // to crop each one once.
    if (level == processed) continue;
    chain.ApplyChain(level);
    processed = level;
  }
}

CFrame* CMipMapFrameProperty::SelectMipLevel(float& scaleX, float& scaleY) {
  // One axis above half size is enough to keep the base, with the scales unchanged. The base is
  // also the answer when it could not be halved.
  if (std::fabs(scaleX) > 0.5f || std::fabs(scaleY) > 0.5f || m_pLevels[0] == m_pBase ||
      m_pLevels[0] == nullptr)
    return m_pBase;
  for (int32_t k = 0; k < kLevelCount; ++k) {
    // Each level has half the size of the one before, so doubling the scales keeps the drawn size.
    // A scale of 0.2 becomes 0.4 at level 0 and 0.8 at level 1, which is returned.
    scaleX *= 2.0f;
    scaleY *= 2.0f;
    if (std::fabs(scaleX) > 0.5f || std::fabs(scaleY) > 0.5f) return m_pLevels[k];
    // The next slot repeats this frame, so doubling again would draw it too large.
    if (k < kLevelCount - 1 && m_pLevels[k + 1] == m_pLevels[k]) return m_pLevels[k];
  }
  return m_pLevels[kLevelCount - 1];
}

CMipMapFrameProperty* GetMipMapProperty(CFrame* frame) {
  // Tells an object just built for this frame from one found in the slot, whose base may be
  // another frame.
  bool built = false;
  CMipMapFrameProperty* property =
      GetOrAttach<CMipMapFrameProperty>(CMipMapFrameProperty::GetFrameProperty(), frame, [&] {
        built = true;
        auto* made = new CMipMapFrameProperty;
        made->BuildMipLevels(frame);
        return made;
      });
  // A copied frame carries a copy that knows no base: it is built for its new frame.
  if (property != nullptr && !built && property->GetBaseFrame() != frame) property->BuildMipLevels(frame);
  return property;
}

bool HalveFrame(CFrame* destination, CFrame* source) {
  if (destination == nullptr || source == nullptr || destination == source) return false;
  const int32_t width = source->GetWidth(), height = source->GetHeight();
  if (width <= 0 || height <= 0 || (width & 1) || (height & 1)) return false;
  const int32_t bits = source->GetBitsPerPixel();
  if ((bits != 24 && bits != 32) || !IsPlainOfDepth(source, bits)) return false;
  const int32_t channels = bits / 8;
  if (!destination->Create(width / 2, height / 2, bits)) return false;
  for (int32_t y = 0; y < height / 2; ++y) {
    const uint8_t* top = RowOf(source, 2 * y);
    const uint8_t* bottom = RowOf(source, 2 * y + 1);
    uint8_t* out = RowOf(destination, y);
    for (int32_t x = 0; x < width / 2; ++x) {
      for (int32_t c = 0; c < channels; ++c) {
        const int32_t a = top[2 * x * channels + c], b = top[(2 * x + 1) * channels + c];
        const int32_t d = bottom[2 * x * channels + c], e = bottom[(2 * x + 1) * channels + c];
        // Adding 2 before the shift rounds to nearest: 10, 11, 11, 11 add up to 43 and give 11,
        // not 10. Alpha is averaged like the colours and does not weight them.
        out[x * channels + c] = uint8_t((a + b + d + e + 2) >> 2);
      }
    }
  }
  destination->SetOffset(source->GetOffsetX() / 2, source->GetOffsetY() / 2);
  return true;
}

// ---- Max alpha ----

CMaxAlphaFrameProperty::CMaxAlphaFrameProperty() { ConstructOwnProperties(); }
CMaxAlphaFrameProperty::~CMaxAlphaFrameProperty() { DestructOwnProperties(); }

IMPLEMENT_CLASS(CMaxAlphaFrameProperty, 1.0f, nullptr);

CObjectPointerProperty* CMaxAlphaFrameProperty::GetFrameProperty() {
  static CObjectPointerProperty* s_Property =
      MakeFrameSlot("Max Alpha Frame Property", CMaxAlphaFrameProperty::SGetClassInfo());
  return s_Property;
}

void CMaxAlphaFrameProperty::ComputeMaxAlpha(CFrameInterface* frame) {
  // Other depths leave the value alone, which in a new object is 255.
  if (frame == nullptr || frame->GetBitsPerPixel() != 32) return;
  const uint32_t format = frame->GetFormat();
  const int32_t width = frame->GetWidth(), height = frame->GetHeight();
  if (format & kFormatCompressedMask) {
    // Run-length storage holds runs, not width x height pixels: read the values of the runs.
    uint32_t best = 0;
    for (int32_t plane = 0; plane <= 4; ++plane)
      if (IsRunPlane(format, plane)) best = std::max(best, MaxAlphaOfRuns(GetRunPlane(frame, plane), width));
    m_MaxAlpha = best;
    return;
  }
  uint32_t best = 0;
  if (IsPlainOfDepth(frame, 32)) {
    // No alpha exceeds 255, so the remaining rows can be skipped once it is found.
    for (int32_t y = 0; y < height && best < 255; ++y) {
      const uint8_t* row = RowOf(frame, y);
      for (int32_t x = 0; x < width; ++x) best = std::max<uint32_t>(best, row[4 * x + 3]);
    }
  }
  m_MaxAlpha = best;
}

CMaxAlphaFrameProperty* GetMaxAlphaProperty(CFrameInterface* frame) {
  return GetOrAttach<CMaxAlphaFrameProperty>(CMaxAlphaFrameProperty::GetFrameProperty(), frame, [&] {
    auto* made = new CMaxAlphaFrameProperty;
    made->ComputeMaxAlpha(frame);
    return made;
  });
}

// ---- Shadows ----

CWithShadowFrameProperty::CWithShadowFrameProperty() { ConstructOwnProperties(); }

CWithShadowFrameProperty::~CWithShadowFrameProperty() {
  delete m_pShadow;
  DestructOwnProperties();
}

IMPLEMENT_CLASS(CWithShadowFrameProperty, 1.0f, nullptr);

CObjectPointerProperty* CWithShadowFrameProperty::GetFrameProperty() {
  static CObjectPointerProperty* s_Property =
      MakeFrameSlot("WithShadow Frame Texture", CWithShadowFrameProperty::SGetClassInfo());
  return s_Property;
}

void CWithShadowFrameProperty::RebuildShadow(CFrame* source) {
  CFrame* shadow = new CFrame;
  if (!BuildShadowFrame(shadow, source)) {
    delete shadow;
    shadow = nullptr;
  }
  delete m_pShadow;
  m_pShadow = shadow;
  // Recorded even when no shadow could be made: GetFrameToDraw then falls back to the source, and
  // GetShadowProperty does not try again for the same frame.
  m_pSource = source;
}

void CWithShadowFrameProperty::RemoveFrom(CFrameInterface* frame) {
  CObjectPointerProperty* slot = GetFrameProperty();
  if (frame != nullptr && slot->IsAttachedTo(frame)) slot->RemoveFromObject(frame);
}

CWithShadowFrameProperty* GetShadowProperty(CFrame* frame) {
  bool built = false;
  CWithShadowFrameProperty* property =
      GetOrAttach<CWithShadowFrameProperty>(CWithShadowFrameProperty::GetFrameProperty(), frame, [&] {
        built = true;
        auto* made = new CWithShadowFrameProperty;
        made->RebuildShadow(frame);
        return made;
      });
  // Without this, a shadow object whose recorded source is another frame would be handed out for
  // this one.
  if (property != nullptr && !built && property->GetSourceFrame() != frame) property->RebuildShadow(frame);
  return property;
}

bool BuildShadowFrame(CFrame* destination, CFrame* source) {
  if (destination == nullptr || source == nullptr || destination == source) return false;
  const int32_t width = source->GetWidth(), height = source->GetHeight();
  if (IsPlainOfDepth(source, 24)) {
    // What a shadow of an image without alpha should be is open; it stays a copy of its pixels.
    if (!destination->Create(width, height, 24)) return false;
    for (int32_t y = 0; y < height; ++y)
      std::memcpy(RowOf(destination, y), RowOf(source, y), size_t(width) * 3);
    destination->SetOffset(source->GetOffsetX(), source->GetOffsetY());
    return true;
  }
  if (!IsPlainOfDepth(source, 32)) return false;
  if (!destination->Create(width, height, 32)) return false;
  constexpr float kByteToUnit = 0.003921569f;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* from = RowOf(source, y);
    uint8_t* to = RowOf(destination, y);
    for (int32_t x = 0; x < width; ++x, from += 4, to += 4) {
      // The more opaque the pixel, the darker its shadow: at alpha 255 the colours become 0, while
      // at alpha 55 a channel of 100 becomes 200 * 100 / 255, rounded to 78.
      const int32_t a = from[3];
      for (int32_t c = 0; c < 3; ++c)
        to[c] = uint8_t(std::nearbyint(float(255 - a) * float(from[c]) * kByteToUnit));
      // Scales alpha to a range of 0 to 128: 255 becomes 128 and 100 becomes 50.
      to[3] = uint8_t(std::nearbyint(float(a) * 128.0f * kByteToUnit));
    }
  }
  destination->SetOffset(source->GetOffsetX(), source->GetOffsetY());
  return true;
}
