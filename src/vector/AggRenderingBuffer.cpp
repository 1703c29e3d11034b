#include "vector/AggRenderingBuffer.h"

#include <cstddef>
#include <new>

#include "blit/FrameInterface.h"
#include "object/ObjectPointerProperty.h"
#include "object/StaticInit.h"

void CAggRenderingBuffer::Attach(agg::int8u* buffer, unsigned width, unsigned height, int stride) {
  if (height > m_RowCapacity) {
    delete[] m_pRows;
    m_pRows = new (std::nothrow) agg::int8u*[height];
    m_RowCapacity = m_pRows ? height : 0;
    if (m_pRows == nullptr) {
      buffer = nullptr;
      width = height = 0;
      stride = 0;
    }
  }
  m_pBuffer = buffer;
  m_Width = width;
  m_Height = height;
  m_Stride = stride;
  if (height == 0) return;
  agg::int8u* row = stride < 0 ? buffer - ptrdiff_t(height - 1) * stride : buffer;
  for (unsigned y = 0; y < height; ++y, row += stride) m_pRows[y] = row;
}

CAggRenderingBufferFrameProperty::CAggRenderingBufferFrameProperty()
    : m_pRenderingBuffer(new CAggRenderingBuffer) {
  ConstructOwnProperties();
}

CAggRenderingBufferFrameProperty::~CAggRenderingBufferFrameProperty() {
  DestructOwnProperties();
  delete m_pRenderingBuffer;
}

IMPLEMENT_CLASS(CAggRenderingBufferFrameProperty, 1.0f, nullptr);

CObjectPointerProperty* CAggRenderingBufferFrameProperty::GetFrameProperty() {
  static CObjectPointerProperty* s_Property =
      new CObjectPointerProperty("Agg Rendering Buffer Frame Property", 0, sizeof(CObject*), 0,
                                 CAggRenderingBufferFrameProperty::SGetClassInfo(), kPropertyHidden);
  return s_Property;
}

namespace {

// The buffer belongs to the frame's pixels in memory, which no file can carry.
CStaticInitCall s_RegisterFrameProperty([] {
  CObjectPointerProperty* property = CAggRenderingBufferFrameProperty::GetFrameProperty();
  property->SetWritesText(false);
  property->SetWritesBinary(false);
  property->SetSavedWithoutReferences(false);
  property->SetSavedWithReferences(false);
  property->RegisterAsDynamicOf(CFrameInterface::SGetClassInfo(), 0);
});

}  // namespace

CAggRenderingBufferFrameProperty* GetAggRenderingBuffer(CFrameInterface* frame) {
  if (frame == nullptr) return nullptr;
  CObjectPointerProperty* slot = CAggRenderingBufferFrameProperty::GetFrameProperty();
  // A slot emptied by a reset of the frame's properties is filled again like a new one.
  if (!slot->IsAttachedTo(frame) || slot->GetObject(frame) == nullptr)
    slot->SetObject(frame, new CAggRenderingBufferFrameProperty);
  auto* property = dynamic_cast<CAggRenderingBufferFrameProperty*>(slot->GetObject(frame));
  if (property == nullptr) return nullptr;

  uint8_t* pixels = frame->GetPixels();
  const int32_t width = frame->GetWidth(), height = frame->GetHeight();
  if (pixels == nullptr || width <= 0 || height <= 0) pixels = nullptr;
  const unsigned w = pixels ? unsigned(width) : 0, h = pixels ? unsigned(height) : 0;
  const int stride = pixels ? frame->GetPitch() * frame->GetBytesPerPixel() : 0;
  // Freed and reallocated pixels may come back at the same address with another size or
  // depth, so the pointer alone does not show that the buffer still fits.
  CAggRenderingBuffer& buffer = *property->GetRenderingBuffer();
  if (buffer.GetBuffer() != pixels || buffer.width() != w || buffer.height() != h ||
      buffer.stride() != stride)
    buffer.Attach(pixels, w, h, stride);
  return property;
}
