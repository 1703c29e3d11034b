// The image class: a pixel buffer of 8, 16, 24 or 32 bits per pixel with a row table, a signed
// offset and, for run-length frames, up to four further planes.
#pragma once

#include <cstdint>
#include <vector>

#include "blit/FrameInterface.h"

class CPropertyWindow;
class CBlitXParams;
class CPaletteHolder;
class CObjectPointerProperty;
class CFrameProcessStep;

// The depth frames are built at; 8 until set (the engine start-up sets 24).
uint32_t GetDefaultFrameBitDepth();
void SetDefaultFrameBitDepth(uint32_t bits);

enum : uint32_t {
  kFormatBorrowed = 0x4000,  // the buffers belong to the file the frame was read from
};

class CFrame : public CFrameInterface {
  DECLARE_CLASS_INFO(CFrame, CFrameInterface)

 public:
  CFrame();
  // Drops the attached palette, then the storage.
  ~CFrame() override;
  CFrame(const CFrame&) = delete;
  CFrame& operator=(const CFrame&) = delete;

  // New zero-filled pixels of that size and depth (8, 16, 24 or 32) at offset (0, 0). A plain
  // frame of the same size and depth keeps its buffer and contents. False when the frame is left
  // without pixels: another depth (no depth bit either), a zero size, or a size above 32767.
  bool Create(int32_t width, int32_t height, int32_t bitsPerPixel);
  // Releases every buffer and row table; the size becomes 0 and the depth and run-length bits go.
  void Free();
  void SetOffset(int32_t x, int32_t y);
  void MoveOffset(int32_t dx, int32_t dy);
  // This frame becomes a plain copy of the part of source inside rect (source's coordinates),
  // with its side plane and attached palette; CreateLike copies the whole source at its offset.
  void CreateFromRect(CFrameInterface* source, const CRect& rect);
  void CreateLike(CFrameInterface* source);
  // Shrinks every buffer to the bytes it uses.
  void CompactStorage();

  // The palette in the "Palette" property, when that holds a CPaletteHolder.
  CPalette* GetAttachedPalette() override;
  CPaletteHolder* GetOrCreatePaletteHolder();
  // Copies palette into the frame's own holder (one holder, however often it is set).
  void SetPalette(const CPalette& palette);
  // True when a palette was attached.
  bool DetachPalette();
  static CObjectPointerProperty* GetPaletteProperty();
  // Format bits that belong to the frame classes (outside the depth bits) can be added here.
  void SetFormatFlags(uint32_t flags);

  // A run-length frame over planes built elsewhere (plane 0 is the pixel buffer). Each plane is
  // its bytes and one row-table entry per row; an empty plane is absent.
  bool CreateRunLength(int32_t width, int32_t height, uint32_t format, const std::vector<uint8_t> planes[5],
                       const std::vector<uint32_t> rowTables[5]);

  // Takes planes as a frame record stores them: a plain frame (its rows inside plane 0, every
  // row whole) or a run-length one. False, leaving the frame as it was, for sizes or rows
  // that do not fit their planes.
  bool AdoptStoredPlanes(int32_t width, int32_t height, uint32_t format, std::vector<uint8_t> planes[5],
                         std::vector<uint32_t> rowTables[5]);

  uint32_t GetMemoryUsage() override;
  // Adds the preview row the editors make.
  void AddEditorPanels(CPropertyWindow* window) override;
  bool Blit(CFrameInterface* source, const CRect& sourceRect, const CRect& destRect,
            CBlitType* blitType) override;
  // The same with both rectangles clipped in place: the source rectangle ends in the source's
  // pixel coordinates and the destination in this frame's, as the drawing used them.
  bool Blit(CFrameInterface* source, CRect& sourceRect, CRect& destRect, CBlitType* blitType);
  // Selects and runs the kernel; without one reports what needs reporting (see the .cpp).
  virtual void BlitCore(CFrameInterface* source, const CRect& sourceRect, const CRect& destRect,
                        CBlitType* blitType);
  // Loads the frame from its cache, or rebuilds the cache from the source image when that (or
  // the side file folder/name.txt) is newer, and runs the chain (the default one when null).
  virtual bool BuildFromSource(const char* folder, const char* name, CFrameProcessStep* chain, int32_t unused,
                               uint32_t fileSystemFlags);
  // The object kept in folder/name.txt (else a new frame of frameClass, CFrame when null), built
  // from source; null when the build fails. A derived class's new object is saved to the side
  // file so its options appear there.
  static CFrame* LoadOrBuildFromFile(const char* folder, const char* name, CFrameProcessStep* chain,
                                     int32_t unused, uint32_t fileSystemFlags, ClassInfo* frameClass);
  bool DrawRenderable(CRenderableObject* renderable) override;
  // One transformed draw of params' source into destination (frame/BlitX.h).
  static bool BlitX(CFrameInterface* destination, CBlitXParams* params);

  void ClearRect(const CRect& rect) override;
  void ClearAll() override;
  void FillAll(const CColor& colour) override;
  void FillBytes(uint8_t value) override;
  void FillRect(const CRect& rect, const CColor& colour) override;

  // The side plane: one byte per pixel beside a plain 16-bit frame, indexed like the pixels.
  uint8_t* GetSidePlane() { return PlaneData(4); }
  void SetSidePlane(const std::vector<uint8_t>& bytes) { m_Planes[4] = bytes; }

  uint8_t* GetPixels() override { return PixelData(); }
  uint8_t* GetPlane1() override { return PlaneData(1); }
  uint8_t* GetPlane2() override { return PlaneData(2); }
  uint8_t* GetPlane3() override { return PlaneData(3); }
  uint8_t* GetPlane4() override { return PlaneData(4); }
  uint32_t GetFormat() override { return m_Format; }
  int32_t GetHeight() override { return m_Height; }
  int32_t GetWidth() override { return m_Width; }
  int32_t GetWidthShift() override { return m_WidthShift; }
  int32_t GetHeightShift() override { return m_HeightShift; }
  int32_t GetOffsetX() override { return m_OffsetX; }
  int32_t GetOffsetY() override { return m_OffsetY; }
  const uint32_t* GetRowTable() override { return RowTable(0); }
  const uint32_t* GetPlane1RowTable() override { return RowTable(1); }
  const uint32_t* GetPlane2RowTable() override { return RowTable(2); }
  const uint32_t* GetPlane3RowTable() override { return RowTable(3); }
  const uint32_t* GetPlane4RowTable() override { return RowTable(4); }
  uint32_t GetPlaneDataSize(int32_t plane) override;

  void DrawLineThin(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const CColor& colour) override;
  void DrawLine(float x1, float y1, float x2, float y2, const CColor& colour, float width) override;
  bool GetPixel(int32_t x, int32_t y, CColor& colour) override;
  uint32_t GetPixelValue(int32_t x, int32_t y) override;
  void SetPixel(int32_t x, int32_t y, const CColor& colour) override;
  bool IsPixelSet(int32_t x, int32_t y) override;
  void FillRectBlended(const CRect& rect, const CColor& colour) override;

  // remap is a kRemap palette: byte i replaces index i. 16-bit frames take its lightness change
  // at the game palette's middle grey as a black or white wash; 32-bit frames are left alone.
  virtual void RemapRect(const CRect& rect, CPalette* remap);
  // The smallest rectangle (pixel coordinates) holding every pixel with content: alpha 4 or more
  // on 32 bits, a non-zero value otherwise. False, and {0, 0, 0, 0}, for a frame without content.
  bool GetContentBounds(CRect& bounds);
  // Whether any pixel shows: a non-zero index, a non-zero 24-bit value, a non-zero alpha; 16-bit
  // frames answer false.
  bool HasVisiblePixels();

 protected:
  // Plane 0 becomes memory owned elsewhere (a window's surface) of pitchPixels a row, bytes long,
  // until the next Create, Free or StopBorrowing; the frame keeps its size and depth and frees
  // its own pixels meanwhile. False, changing nothing, when the rows would not fit.
  bool BorrowPixels(uint8_t* pixels, int32_t pitchPixels, size_t bytes);
  // Back to own pixels, zero-filled, of the frame's size and depth.
  void StopBorrowing();
  bool IsBorrowingPixels() const { return m_pBorrowedPixels != nullptr; }

 private:
  uint8_t* PixelData() { return m_pBorrowedPixels != nullptr ? m_pBorrowedPixels : PlaneData(0); }
  size_t PixelBytes() const { return m_pBorrowedPixels != nullptr ? m_BorrowedBytes : m_Planes[0].size(); }
  uint8_t* PlaneData(int32_t plane) { return m_Planes[plane].empty() ? nullptr : m_Planes[plane].data(); }
  const uint32_t* RowTable(int32_t plane) const {
    return m_RowTables[plane].empty() ? nullptr : m_RowTables[plane].data();
  }
  bool IsCompressed() const { return (m_Format & kFormatCompressedMask) != 0; }
  // Buffer address of a frame position inside a plain frame, or null.
  uint8_t* PixelAddress(int32_t x, int32_t y);
  void StoreColour(uint8_t* pixel, const CColor& colour);
  // Pixel coordinates of a run-length frame.
  bool GetCompressedPixel(int32_t x, int32_t y, CColor& colour);
  bool IsCoveredByRuns(int32_t x, int32_t y);
  // The colour's stored value in this frame's depth (its palette index on 8 bits).
  uint32_t ColourValue(const CColor& colour);
  void StoreValue(uint8_t* pixel, uint32_t value);
  void Reset();
  // Empty planes of the new size and format.
  void Start(int32_t width, int32_t height, uint32_t format);

  int32_t m_Width = 0;
  int32_t m_Height = 0;
  int32_t m_WidthShift = 0;
  int32_t m_HeightShift = 0;
  int16_t m_OffsetX = 0;
  int16_t m_OffsetY = 0;
  uint32_t m_Format = 0;
  std::vector<uint8_t> m_Planes[5];
  std::vector<uint32_t> m_RowTables[5];
  uint8_t* m_pBorrowedPixels = nullptr;
  size_t m_BorrowedBytes = 0;
};
