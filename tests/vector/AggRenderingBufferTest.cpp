// The rendering buffer that a frame keeps for the vector renderers: one per frame, attached
// only when its pixels change, its row table grown only for taller frames, never saved.
#include "vector/AggRenderingBuffer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "frame/Frame.h"
#include "frame/PaletteHolder.h"
#include "object/ClassList.h"
#include "object/ObjectPointerProperty.h"

namespace {

// The rows of buffer as they lie in the frame's pixels.
void ExpectRowsFollowFrame(CAggRenderingBufferFrameProperty* property, CFrame& frame) {
  ASSERT_NE(property, nullptr);
  CAggRenderingBuffer& buffer = *property->GetRenderingBuffer();
  ASSERT_EQ(buffer.width(), unsigned(frame.GetWidth()));
  ASSERT_EQ(buffer.height(), unsigned(frame.GetHeight()));
  EXPECT_EQ(buffer.stride(), frame.GetWidth() * frame.GetBytesPerPixel());
  for (int32_t y = 0; y < frame.GetHeight(); ++y)
    EXPECT_EQ(buffer.row_ptr(y), frame.GetPixels() + size_t(y) * size_t(buffer.stride())) << y;
}

}  // namespace

TEST(AggRenderingBuffer, OneBufferPerFrameAttachedOnce) {
  CFrame frame;
  ASSERT_TRUE(frame.Create(8, 6, 32));
  CAggRenderingBufferFrameProperty* first = GetAggRenderingBuffer(&frame);
  ExpectRowsFollowFrame(first, frame);
  agg::int8u* const* rows = first->GetRenderingBuffer()->GetRows();
  EXPECT_EQ(GetAggRenderingBuffer(&frame), first);
  EXPECT_EQ(first->GetRenderingBuffer()->GetRows(), rows);
  EXPECT_EQ(first->GetRenderingBuffer()->GetRowCapacity(), 6u);

  CFrame other;
  ASSERT_TRUE(other.Create(8, 6, 32));
  EXPECT_NE(GetAggRenderingBuffer(&other), first);
  EXPECT_EQ(GetAggRenderingBuffer(nullptr), nullptr);
}

TEST(AggRenderingBuffer, RecreatedFramesReattachAndGrowTheTableOnlyWhenTaller) {
  CFrame frame;
  ASSERT_TRUE(frame.Create(8, 6, 32));
  CAggRenderingBufferFrameProperty* property = GetAggRenderingBuffer(&frame);
  ASSERT_NE(property, nullptr);

  ASSERT_TRUE(frame.Create(5, 20, 32));
  EXPECT_EQ(GetAggRenderingBuffer(&frame), property);
  ExpectRowsFollowFrame(property, frame);
  EXPECT_EQ(property->GetRenderingBuffer()->GetRowCapacity(), 20u);
  agg::int8u* const* rows = property->GetRenderingBuffer()->GetRows();

  ASSERT_TRUE(frame.Create(30, 4, 24));
  ExpectRowsFollowFrame(GetAggRenderingBuffer(&frame), frame);
  EXPECT_EQ(property->GetRenderingBuffer()->GetRows(), rows);
  EXPECT_EQ(property->GetRenderingBuffer()->GetRowCapacity(), 20u);

  // Whatever address the new pixels get, the size decides as well: after every one of these
  // the buffer describes the frame as it is now.
  for (int32_t height : {4, 3, 7, 7, 2}) {
    frame.Free();
    ASSERT_TRUE(frame.Create(7, height, 32));
    ExpectRowsFollowFrame(GetAggRenderingBuffer(&frame), frame);
  }

  frame.Free();
  CAggRenderingBuffer& empty = *GetAggRenderingBuffer(&frame)->GetRenderingBuffer();
  EXPECT_EQ(empty.width(), 0u);
  EXPECT_EQ(empty.height(), 0u);
  EXPECT_EQ(empty.buf(), nullptr);
}

TEST(AggRenderingBuffer, NegativeStrideStartsAtTheLastRowInMemory) {
  uint8_t pixels[3 * 16] = {};
  CAggRenderingBuffer buffer;
  buffer.Attach(pixels, 4, 3, -16);
  EXPECT_EQ(buffer.row_ptr(0), pixels + 2 * 16);
  EXPECT_EQ(buffer.row_ptr(1), pixels + 16);
  EXPECT_EQ(buffer.row_ptr(2), pixels);
  EXPECT_EQ(buffer.stride_abs(), 16u);
  buffer.Attach(pixels, 4, 3, 16);
  EXPECT_EQ(buffer.row_ptr(2), pixels + 32);
  EXPECT_EQ(buffer.row(1).ptr, pixels + 16);
  EXPECT_EQ(buffer.row(1).x2, 3);
}

TEST(AggRenderingBuffer, SlotIsRunTimeStateOfEveryFrame) {
  CObjectPointerProperty* slot = CAggRenderingBufferFrameProperty::GetFrameProperty();
  EXPECT_EQ(slot->GetName(), "Agg Rendering Buffer Frame Property");
  EXPECT_TRUE(slot->IsDynamic());

  CFrame frame;
  ASSERT_TRUE(frame.Create(4, 4, 32));
  EXPECT_FALSE(slot->IsAttachedTo(&frame));
  ASSERT_NE(GetAggRenderingBuffer(&frame), nullptr);
  EXPECT_TRUE(slot->IsAttachedTo(&frame));

  // Never in the frame's text form.
  uint32_t size = 0;
  void* text = frame.WriteTextToMemory(size);
  ASSERT_NE(text, nullptr);
  const std::string written(static_cast<const char*>(text), size);
  std::free(text);
  EXPECT_EQ(written.find("Agg Rendering"), std::string::npos) << written;

  // A copy of the frame never shares the buffer over the original's pixels.
  std::unique_ptr<CObject> copy(frame.Clone());
  auto* copied = dynamic_cast<CFrame*>(copy.get());
  ASSERT_NE(copied, nullptr);
  CAggRenderingBufferFrameProperty* own = GetAggRenderingBuffer(copied);
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, GetAggRenderingBuffer(&frame));
  EXPECT_EQ(own->GetRenderingBuffer()->buf(), copied->GetPixels());
  EXPECT_NE(own->GetRenderingBuffer()->buf(), frame.GetPixels());

  // A slot that holds another kind of object gives no buffer; an emptied slot is refilled.
  slot->SetObject(&frame, new CPaletteHolder);
  EXPECT_EQ(GetAggRenderingBuffer(&frame), nullptr);
  slot->SetObject(&frame, nullptr);
  EXPECT_NE(GetAggRenderingBuffer(&frame), nullptr);

  std::unique_ptr<CObject> made(
      GetClassList()->CreateObjectByName("CAggRenderingBufferFrameProperty", 0, -1, false));
  auto* property = dynamic_cast<CAggRenderingBufferFrameProperty*>(made.get());
  ASSERT_NE(property, nullptr);
  EXPECT_EQ(property->GetRenderingBuffer()->buf(), nullptr);
  EXPECT_EQ(property->GetRenderingBuffer()->GetRowCapacity(), 0u);
}
