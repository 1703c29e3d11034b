// A proxy that records drawing instead of doing it, and replays the recording on its source on
// request, as often as asked. Between replays the owner may change what lies below (typically
// the clip of a clipped proxy that is the source), so one recording lands in several regions.
//
// Owner's order: ClearBatch; draw through the proxy; EndBatch; then, per region, adjust the
// source and ReplayBatch.
//
// The recording is a stream of 4-byte little-endian words, a command word and its operands per
// call, ended by a zero word. Frames, blit types and palettes are recorded as references: they
// must stay alive until the last replay. A blit keeps the alpha its blit type had when it was
// recorded; fills, lines and pixels replay opaque, whatever alpha their colour had.
//
// Recorded: Blit, FillRect, FillRectBlended (which keeps its alpha), DrawLineThin, DrawLine,
// SetPixel, RemapRect, ClearRectMapped. Everything else goes to the source at once.
#pragma once

#include <cstdint>

#include "core/File.h"
#include "frame/ProxyFrame.h"

class CMemoryFile;

class CBatchedProxyFrame : public CProxyFrame {
  DECLARE_CLASS_INFO(CBatchedProxyFrame, CProxyFrame)

 public:
  CBatchedProxyFrame();
  explicit CBatchedProxyFrame(CFrameInterface* source);
  ~CBatchedProxyFrame() override;

  // Records; always true, even when the replay will clip the blit away.
  bool Blit(CFrameInterface* source, const CRect& sourceRect, const CRect& destRect,
            CBlitType* blitType) override;
  void FillRect(const CRect& rect, const CColor& colour) override;
  void FillRectBlended(const CRect& rect, const CColor& colour) override;
  void DrawLineThin(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const CColor& colour) override;
  void DrawLine(float x1, float y1, float x2, float y2, const CColor& colour, float width) override;
  void SetPixel(int32_t x, int32_t y, const CColor& colour) override;
  void RemapRect(const CRect& rect, CPalette* remap) override;
  void ClearRectMapped(const CRect& rect) override;

  // Empties the recording; the stream's memory is kept for the next batch.
  void ClearBatch();
  void EndBatch();
  // Runs the recording from its start up to its end word (or the end of what was recorded, for a
  // batch that was never ended). Recording afterwards without ClearBatch appends behind it.
  void ReplayBatch();

  // Bytes recorded so far.
  uint32_t GetBatchSize();

 private:
  void WriteWord(uint32_t word);
  void WriteRect(const CRect& rect);
  void WritePointer(const void* pointer);

  CMemoryFile* m_pStream;  // owned through m_Commands
  CFile m_Commands;
};
