#include "vector/AggRenderingBuffer.h"

#include "blit/FrameInterface.h"

void AttachAggRenderingBuffer(CFrameInterface* frame, agg::rendering_buffer& buffer) {
  uint8_t* pixels = frame ? frame->GetPixels() : nullptr;
  if (pixels == nullptr || frame->GetWidth() <= 0 || frame->GetHeight() <= 0) {
    buffer.attach(nullptr, 0, 0, 0);
    return;
  }
  buffer.attach(pixels, unsigned(frame->GetWidth()), unsigned(frame->GetHeight()),
                frame->GetPitch() * frame->GetBytesPerPixel());
}
