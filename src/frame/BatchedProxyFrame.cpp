/*
 * Turns drawing calls into records in a memory stream and later decodes them into calls on the
 * source frame. Each record is a command word followed by its operands, and nothing stores a
 * record's length, so the writer and the matching case in the replay must agree on order and width
 * of every operand. Writing and reading share one file object and its position: recording leaves
 * it at the end, and a replay rewinds it first. Change a recording method and its replay case
 * together.
 */
#include "frame/BatchedProxyFrame.h"

#include <bit>
#include <cstring>

#include "blit/BlitType.h"
#include "core/FileOpen.h"
#include "core/MemoryFile.h"

IMPLEMENT_CLASS(CBatchedProxyFrame, 0.0f, nullptr);

namespace {

// These numbers tie the recording methods to the switch in ReplayBatch. Zero is taken by the end
// mark, so no drawing command may use it.
enum : uint32_t {
  kEndOfBatch = 0,
  kRecordBlit = 1,
  kRecordClearRect = 2,
  kRecordFillRect = 3,
  kRecordThinLine = 4,
  kRecordLine = 5,
  kRecordSetPixel = 6,
  kRecordRemapRect = 7,
  kRecordBlendedFill = 8,
};

// Reads the operands of one command; a recording cut short reads as zeros and stops the replay.
class CRecordReader {
 public:
  explicit CRecordReader(CFile& file) : m_File(file) {}

  bool Ok() const { return m_Ok; }
  uint32_t Word() {
    // The bytes start at zero so that a short read yields defined values. m_Ok is not set back to
    // true once cleared, so a caller can read a whole record and test it once at the end.
    uint8_t bytes[4] = {0, 0, 0, 0};
    if (m_File.Read(bytes, 4) != 4) m_Ok = false;
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
  }
  int32_t Int() { return int32_t(Word()); }
  CRect Rect() {
    CRect rect;
    rect.left = Int();
    rect.top = Int();
    rect.right = Int();
    rect.bottom = Int();
    return rect;
  }
  template <typename T>
  T* Pointer() {
    // Reads the raw bytes of a pointer, as WritePointer stored them: 4 or 8 bytes depending on the
    // build. A partial read answers null rather than a half-filled address.
    T* pointer = nullptr;
    if (m_File.Read(&pointer, sizeof(pointer)) != sizeof(pointer)) {
      m_Ok = false;
      return nullptr;
    }
    return pointer;
  }
  // The colour word's red, green and blue, opaque.
  CColor OpaqueColour() {
    const uint32_t word = Word();
    return CColor::CColorRGBA(uint8_t(word >> 16), uint8_t(word >> 8), uint8_t(word), 255);
  }
  // Keeps the top byte as alpha: 0x80FF0000 comes back as red 255 with alpha 128.
  CColor Colour() {
    const uint32_t word = Word();
    return CColor::CColorRGBA(uint8_t(word >> 16), uint8_t(word >> 8), uint8_t(word), uint8_t(word >> 24));
  }

 private:
  CFile& m_File;
  bool m_Ok = true;
};

}  // namespace

// The stream is opened for both directions because the replay reads through the same file object
// that the recording wrote through.
CBatchedProxyFrame::CBatchedProxyFrame() : m_pStream(new CMemoryFile) {
  m_Commands.Attach(m_pStream, kOpenRead | kOpenWrite);
}

// Delegating sets up the stream before the source is stored.
CBatchedProxyFrame::CBatchedProxyFrame(CFrameInterface* source) : CBatchedProxyFrame() { m_pSource = source; }

CBatchedProxyFrame::~CBatchedProxyFrame() = default;

void CBatchedProxyFrame::WriteWord(uint32_t word) {
  const uint8_t bytes[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
  m_Commands.Write(bytes, 4);
}

void CBatchedProxyFrame::WriteRect(const CRect& rect) {
  WriteWord(uint32_t(rect.left));
  WriteWord(uint32_t(rect.top));
  WriteWord(uint32_t(rect.right));
  WriteWord(uint32_t(rect.bottom));
}

// In memory only, never stored: a reference keeps its full width.
void CBatchedProxyFrame::WritePointer(const void* pointer) { m_Commands.Write(&pointer, sizeof(pointer)); }

bool CBatchedProxyFrame::Blit(CFrameInterface* source, const CRect& sourceRect, const CRect& destRect,
                              CBlitType* blitType) {
  WriteWord(kRecordBlit);
  WritePointer(source);
  WriteRect(sourceRect);
  WriteRect(destRect);
  WritePointer(blitType);
  // The alpha is captured now, since the caller may change the blit type before the replay.
  // Without a blit type a zero word takes its place, and the replay has to read that word to reach
  // the next command.
  if (blitType) {
    blitType->WriteAlpha(&m_Commands);
  } else {
    WriteWord(0);
  }
  return true;
}

void CBatchedProxyFrame::FillRect(const CRect& rect, const CColor& colour) {
  WriteWord(kRecordFillRect);
  WriteRect(rect);
  WriteWord(colour.GetARGB());
}

void CBatchedProxyFrame::FillRectBlended(const CRect& rect, const CColor& colour) {
  WriteWord(kRecordBlendedFill);
  WriteRect(rect);
  WriteWord(colour.GetARGB());
}

void CBatchedProxyFrame::DrawLineThin(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const CColor& colour) {
  WriteWord(kRecordThinLine);
  // The rectangle only carries four numbers here. It must not be normalised, or a line running
  // left or up would lose its direction.
  WriteRect(CRect{x1, y1, x2, y2});
  WriteWord(colour.GetARGB());
}

void CBatchedProxyFrame::DrawLine(float x1, float y1, float x2, float y2, const CColor& colour, float width) {
  WriteWord(kRecordLine);
  // The bit patterns are stored, so coordinates survive unrounded. The width comes fifth, where
  // the replay expects values[4].
  for (float value : {x1, y1, x2, y2, width}) WriteWord(std::bit_cast<uint32_t>(value));
  WriteWord(colour.GetARGB());
}

void CBatchedProxyFrame::SetPixel(int32_t x, int32_t y, const CColor& colour) {
  WriteWord(kRecordSetPixel);
  WriteWord(uint32_t(x));
  WriteWord(uint32_t(y));
  WriteWord(colour.GetARGB());
}

void CBatchedProxyFrame::RemapRect(const CRect& rect, CPalette* remap) {
  WriteWord(kRecordRemapRect);
  WriteRect(rect);
  WritePointer(remap);
}

void CBatchedProxyFrame::ClearRectMapped(const CRect& rect) {
  WriteWord(kRecordClearRect);
  WriteRect(rect);
}

void CBatchedProxyFrame::ClearBatch() { m_pStream->Truncate(); }

void CBatchedProxyFrame::EndBatch() { WriteWord(kEndOfBatch); }

uint32_t CBatchedProxyFrame::GetBatchSize() { return m_Commands.GetSize(); }

void CBatchedProxyFrame::ReplayBatch() {
  // Rewinding is what lets one recording be replayed several times.
  m_Commands.Seek(0);
  CRecordReader in(m_Commands);
  // Ok is tested after each command word is read, so a batch without an end mark stops where its
  // data runs out.
  for (uint32_t command = in.Word(); in.Ok() && command != kEndOfBatch; command = in.Word()) {
    switch (command) {
      case kRecordBlit: {
        CFrameInterface* source = in.Pointer<CFrameInterface>();
        const CRect sourceRect = in.Rect();
        const CRect destRect = in.Rect();
        CBlitType* blitType = in.Pointer<CBlitType>();
        // A cut record must not reach the code below, which would use the blit type and read
        // further.
        if (!in.Ok()) return;
        if (!blitType) {
          // Skips the zero word that stands in for the alpha.
          in.Word();
          if (m_pSource) m_pSource->Blit(source, sourceRect, destRect, nullptr);
          break;
        }
        // The blit type is shared with its owner, so the recorded alpha is put in for this one
        // blit and the present one restored afterwards. ReadAlpha continues at the reader's
        // position because both use m_Commands, and it runs even without a source to keep the
        // stream aligned.
        const float saved = blitType->GetAlpha();
        blitType->ReadAlpha(&m_Commands);
        if (m_pSource) m_pSource->Blit(source, sourceRect, destRect, blitType);
        blitType->SetAlpha(saved);
        break;
      }
      case kRecordClearRect: {
        const CRect rect = in.Rect();
        // A recorded ClearRectMapped comes back as ClearRect on the source.
        if (in.Ok() && m_pSource) m_pSource->ClearRect(rect);
        break;
      }
      case kRecordFillRect:
      case kRecordBlendedFill: {
        const CRect rect = in.Rect();
        // The two fills share a record layout and differ in alpha: the plain fill drops the
        // recorded byte, the blended one needs it.
        const CColor colour = command == kRecordFillRect ? in.OpaqueColour() : in.Colour();
        // The operands are already consumed, so without a source the loop simply moves on to the
        // next record. After a failed read the loop condition ends the replay.
        if (!in.Ok() || !m_pSource) break;
        if (command == kRecordFillRect) {
          m_pSource->FillRect(rect, colour);
        } else {
          m_pSource->FillRectBlended(rect, colour);
        }
        break;
      }
      case kRecordThinLine: {
        const CRect ends = in.Rect();
        const CColor colour = in.OpaqueColour();
        if (in.Ok() && m_pSource)
          m_pSource->DrawLineThin(ends.left, ends.top, ends.right, ends.bottom, colour);
        break;
      }
      case kRecordLine: {
        float values[5];
        for (float& value : values) value = std::bit_cast<float>(in.Word());
        const CColor colour = in.OpaqueColour();
        if (in.Ok() && m_pSource)
          m_pSource->DrawLine(values[0], values[1], values[2], values[3], colour, values[4]);
        break;
      }
      case kRecordSetPixel: {
        const int32_t x = in.Int();
        const int32_t y = in.Int();
        const CColor colour = in.OpaqueColour();
        if (in.Ok() && m_pSource) m_pSource->SetPixel(x, y, colour);
        break;
      }
      case kRecordRemapRect: {
        const CRect rect = in.Rect();
        CPalette* remap = in.Pointer<CPalette>();
        if (in.Ok()) RemapFrameRect(m_pSource, rect, remap);
        break;
      }
      default:
        // The operand length of an unknown command cannot be told, so the next record cannot be
        // found and the replay ends.
        return;
    }
  }
}
