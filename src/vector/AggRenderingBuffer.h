// The AGG rendering buffer of a frame: the pixel pointer with a table of row pointers through
// which the vector renderers write a frame (and read a texture).
//
// Every frame gets its buffer on first use and keeps it, as the dynamic property "Agg
// Rendering Buffer Frame Property" of CFrameInterface, so that no frame class needs a field
// for it. GetAggRenderingBuffer re-attaches the buffer only when the frame's pixels, size or
// stride changed since the last use: repeated draws cost a few comparisons, and the row table
// is reallocated only when the frame grows taller than any height seen on it before. The
// property is run-time state and never written to a file.
#pragma once

#include <cstdint>

#include <agg_basics.h>
#include <agg_rendering_buffer.h>

#include "object/Object.h"

class CFrameInterface;
class CObjectPointerProperty;

// The row table over a pixel buffer, under its own names and the names AGG's pixel formats,
// image accessors and renderers call.
class CAggRenderingBuffer {
 public:
  typedef agg::const_row_info<agg::int8u> row_data;

  CAggRenderingBuffer() = default;
  CAggRenderingBuffer(const CAggRenderingBuffer&) = delete;
  CAggRenderingBuffer& operator=(const CAggRenderingBuffer&) = delete;
  ~CAggRenderingBuffer() { delete[] m_pRows; }

  // Row 0 is at buffer, or at buffer - (height - 1) x stride for a negative stride.
  void Attach(agg::int8u* buffer, unsigned width, unsigned height, int stride);

  agg::int8u* GetBuffer() const { return m_pBuffer; }
  agg::int8u* const* GetRows() const { return m_pRows; }
  unsigned GetRowCapacity() const { return m_RowCapacity; }

  void attach(agg::int8u* buffer, unsigned width, unsigned height, int stride) {
    Attach(buffer, width, height, stride);
  }
  agg::int8u* buf() { return m_pBuffer; }
  const agg::int8u* buf() const { return m_pBuffer; }
  unsigned width() const { return m_Width; }
  unsigned height() const { return m_Height; }
  int stride() const { return m_Stride; }
  unsigned stride_abs() const { return unsigned(m_Stride < 0 ? -m_Stride : m_Stride); }
  agg::int8u* row_ptr(int, int y, unsigned) { return m_pRows[y]; }
  agg::int8u* row_ptr(int y) { return m_pRows[y]; }
  const agg::int8u* row_ptr(int y) const { return m_pRows[y]; }
  row_data row(int y) const { return row_data(0, int(m_Width) - 1, m_pRows[y]); }
  agg::int8u const* const* rows() const { return m_pRows; }

 private:
  agg::int8u* m_pBuffer = nullptr;
  agg::int8u** m_pRows = nullptr;  // from the C heap
  unsigned m_Width = 0;
  unsigned m_Height = 0;
  int m_Stride = 0;  // bytes from one row to the next
  unsigned m_RowCapacity = 0;
};

// The object that a frame's dynamic property holds; it owns the buffer record.
class CAggRenderingBufferFrameProperty : public CObject {
  DECLARE_CLASS_INFO(CAggRenderingBufferFrameProperty, CObject)

 public:
  CAggRenderingBufferFrameProperty();
  ~CAggRenderingBufferFrameProperty() override;

  CAggRenderingBuffer* GetRenderingBuffer() { return m_pRenderingBuffer; }

  // The frame's dynamic slot.
  static CObjectPointerProperty* GetFrameProperty();

 private:
  CAggRenderingBuffer* m_pRenderingBuffer;
};

// The frame's buffer object, attached to its current pixels; null for no frame and when the
// slot holds an object of another class. A frame without pixels gives an empty buffer
// (0 x 0), which AGG's clip box rejects whole.
CAggRenderingBufferFrameProperty* GetAggRenderingBuffer(CFrameInterface* frame);
