/*
 * Opens font faces over engine files and turns single characters into 32-bit cells. The
 * constructor starts the FreeType library if needed, opens the face through stream callbacks and
 * sets its size; RenderGlyph then loads an outline, checks its extent, rasterises it and passes
 * the bitmap to BuildGlyphCell. All faces share one library handle and one count, and the last
 * destructor releases the handle. Failures to open end the program, while a glyph that fails only
 * returns false.
 */
#include "vector/FreeTypeGlyphSource.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include FT_GLYPH_H

#include "blit/Color.h"
#include "blit/NormalBlitType.h"
#include "core/FatalError.h"
#include "core/FileEnumeration.h"
#include "core/FileOpen.h"
#include "core/StringList.h"
#include "frame/Frame.h"
#include "port/Exit.h"

namespace {

// The count rises only after a face has opened fully, and the handle may be released only at count
// 0, because FT_Done_FreeType also destroys any faces still open.
FT_Library g_Library = nullptr;
int32_t g_LiveFaces = 0;

// Read, and the two bits the face's open has always carried.
constexpr uint32_t kFontOpenFlags = kOpenRead | kOpenOwnHandle | kOpenArchiveFile;

// A damaged face can claim any metrics; no glyph of a usable font comes near this, nor near
// eight times its size (the smaller bound keeps a crafted face from costing seconds a glyph).
constexpr int32_t kMaxCellSide = 4096;
constexpr int32_t kEmsPerCellSide = 8;
constexpr int32_t kMinCellBound = 256;

// Eight times the larger pixel size, held between 256 and 4096: 12 pixels give 256 (not 96), 100
// give 800, and 600 give 4096 (not 4800). A face without a size gets the upper limit.
int32_t MaxCellSideOf(FT_Face face) {
  if (face == nullptr || face->size == nullptr) return kMaxCellSide;
  const int32_t em = std::max<int32_t>(face->size->metrics.x_ppem, face->size->metrics.y_ppem);
  return std::min(kMaxCellSide, std::max(kMinCellBound, em * kEmsPerCellSide));
}

void ReleaseLibraryWhenUnused() {
  if (g_LiveFaces == 0 && g_Library != nullptr) {
    FT_Done_FreeType(g_Library);
    // The null handle makes the next constructor start the library again.
    g_Library = nullptr;
  }
}

}  // namespace

void ReportFreeTypeError(const char* message, int32_t error) {
  std::string text = message;
  char code[32];
  // The longest result is 22 characters and the terminator, so 32 is enough; error 6 prints as
  // 0x0006.
  std::snprintf(code, sizeof code, "\n  error = 0x%04x\n", static_cast<unsigned>(error));
  text += code;
  ShowFatalDataError("FATAL ERROR", text.c_str());
  port::PortExitProcess(1);
}

CFreeTypeFont::CFreeTypeFont(const char* path, float pointSize) {
  if (g_Library == nullptr) {
    FT_Error error = FT_Init_FreeType(&g_Library);
    if (error != 0) {
      g_Library = nullptr;
      ReportFreeTypeError("Could not initialize FreeType library", error);
    }
  }
  bool opened = CFile_Open(m_File, path, kFontOpenFlags);
  if (opened) {
    // FreeType keeps the addresses of m_Stream and m_File while the face is open, so this object
    // must stay where it is; the deleted copy operations keep to that.
    m_Stream.size = m_File.GetSize();
    m_Stream.descriptor.pointer = &m_File;
    m_Stream.read = &CFreeTypeFont::ReadStream;
    m_Stream.close = &CFreeTypeFont::CloseStream;
    m_OpenArgs.flags = FT_OPEN_STREAM;
    m_OpenArgs.stream = &m_Stream;
    opened = FT_Open_Face(g_Library, &m_OpenArgs, 0, &m_Face) == 0;
  }
  if (!opened) {
    m_Face = nullptr;
    m_File.Close();
    // Cleaning up comes before the report, which does not return: no destructor will run for this
    // half-built object. The library stays if other faces are using it.
    ReleaseLibraryWhenUnused();
    std::string message = path;
    message += " is not a font file or could not be opened";
    ReportFreeTypeError(message.c_str(), 0);
  }
  m_PointSize = pointSize;
  // FreeType takes sizes in 64ths of a point: 12.5 points become 800.
  FT_F26Dot6 size = static_cast<FT_F26Dot6>(pointSize * 64.0f);
  FT_Set_Char_Size(m_Face, size, size, 72, 72);
  m_Ascent = 0;
  ++g_LiveFaces;
}

CFreeTypeFont::~CFreeTypeFont() {
  // The face goes before the library it belongs to. FT_Done_Face also closes the stream through
  // CloseStream, which needs m_File; members are destroyed only after this body, so it still
  // exists.
  FT_Done_Face(m_Face);
  --g_LiveFaces;
  ReleaseLibraryWhenUnused();
}

int32_t CFreeTypeFont::GetLiveCount() { return g_LiveFaces; }

bool CFreeTypeFont::HasLibrary() { return g_Library != nullptr; }

// The point size stays and only the scale changes: 12 points at 144 dpi come out 24 pixels high.
void CFreeTypeFont::SetCharSize(uint32_t horizontalResolution, uint32_t verticalResolution) {
  FT_F26Dot6 size = static_cast<FT_F26Dot6>(m_PointSize * 64.0f);
  FT_Set_Char_Size(m_Face, size, size, horizontalResolution, verticalResolution);
}

unsigned long CFreeTypeFont::ReadStream(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                                        unsigned long count) {
  // FreeType uses a count of 0 as a bare seek, where 0 means success. Nothing needs moving then,
  // because each real read seeks for itself. For a real read, returning 0 reports failure.
  if (count == 0) return 0;
  auto* file = static_cast<CFile*>(stream->descriptor.pointer);
  if (offset > UINT32_MAX || !file->Seek(static_cast<uint32_t>(offset))) return 0;
  return file->Read(buffer, static_cast<uint32_t>(std::min<unsigned long>(count, UINT32_MAX)));
}

void CFreeTypeFont::CloseStream(FT_Stream stream) {
  static_cast<CFile*>(stream->descriptor.pointer)->Close();
}

bool CFreeTypeFont::RenderGlyph(CFrame& frame, uint32_t code, const CColor& colour) {
  FT_Error error = FT_Select_Charmap(m_Face, FT_ENCODING_UNICODE);
  if (error != 0) ReportFreeTypeError("Invalid charmap.\n", error);
  // A code the font lacks gives index 0, the font's "missing" glyph, so it is rendered and does
  // not count as a failure.
  FT_UInt index = FT_Get_Char_Index(m_Face, code & 0xFFFF);
  if (FT_Load_Glyph(m_Face, index, FT_LOAD_NO_BITMAP) != 0) return false;
  FT_Glyph glyph = nullptr;
  // FT_Get_Glyph returns a copy that this method owns, so every path from here on must end in
  // FT_Done_Glyph.
  if (FT_Get_Glyph(m_Face->glyph, &glyph) != 0 || glyph == nullptr) return false;
  FT_BBox box;
  FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_PIXELS, &box);
  // The bitmap is allocated from this box: a damaged face must not choose its size.
  const int32_t bound = MaxCellSideOf(m_Face);
  const bool tooLarge = box.xMax - box.xMin > bound || box.yMax - box.yMin > bound;
  // The size test must stand first, so that an oversized glyph is never rasterised. On success the
  // call frees the outline and puts the bitmap glyph in its place; on failure the outline remains
  // and is released below.
  if (tooLarge || FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
    FT_Done_Glyph(glyph);
    return false;
  }
  auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
  // The advance comes from the glyph slot, in 64ths of a pixel (640 is 10 pixels); the copied
  // glyph's own advance uses 16.16 units.
  bool built =
      BuildGlyphCell(frame, colour, bitmapGlyph->bitmap, static_cast<int32_t>(m_Face->glyph->advance.x >> 6),
                     bitmapGlyph->left, bitmapGlyph->top);
  FT_Done_Glyph(glyph);
  return built;
}

// Example: ascent 12, descent 3, advance 8 and a bitmap 6 wide and 9 high with left 1 and top 9
// give a cell of 8 by 15, the bitmap at (1, 3) and an offset y of -2. A space has no bitmap and
// becomes an empty cell as wide as its advance.
bool CFreeTypeFont::BuildGlyphCell(CFrame& frame, const CColor& colour, const FT_Bitmap& bitmap,
                                   int32_t advance, int32_t left, int32_t top) {
  const int32_t ascent = static_cast<int32_t>(m_Face->size->metrics.ascender >> 6);
  // FreeType gives the descender as a negative number below the baseline, hence the sign change:
  // -192 becomes 3.
  const int32_t descent = -static_cast<int32_t>(m_Face->size->metrics.descender >> 6);
  if (m_Ascent == 0) m_Ascent = ascent;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return false;

  const int32_t width = static_cast<int32_t>(bitmap.width);
  const int32_t rows = static_cast<int32_t>(bitmap.rows);
  const int32_t cellWidth = std::max(width, std::max(advance, 1));
  const int32_t cellHeight = std::max(ascent + descent, std::max(rows, 1));
  // RenderGlyph checked only the outline's box; the advance and the face's line metrics also
  // decide the cell's size, so the limit is applied again before anything is allocated.
  const int32_t bound = MaxCellSideOf(m_Face);
  if (width > bound || rows > bound || cellWidth > bound || cellHeight > bound) return false;

  CFrame coverage;
  const bool hasBitmap = width > 0 && rows > 0 && bitmap.buffer != nullptr;
  if (hasBitmap) {
    if (!coverage.Create(width, rows, 32)) return false;
    uint8_t* pixels = coverage.GetPixels();
    const uint32_t* rowTable = coverage.GetRowTable();
    const int32_t pitch = bitmap.pitch;
    for (int32_t y = 0; y < rows; ++y) {
      // A negative pitch stores the rows bottom-up.
      const uint8_t* source = pitch >= 0 ? bitmap.buffer + static_cast<ptrdiff_t>(y) * pitch
                                         : bitmap.buffer + static_cast<ptrdiff_t>(rows - 1 - y) * -pitch;
      // The row table counts in pixels, so its entries are multiplied by 4 to get bytes.
      uint8_t* target = pixels + static_cast<size_t>(rowTable[y]) * 4;
      for (int32_t x = 0; x < width; ++x) {
        target[x * 4 + 0] = colour.GetBlue();
        target[x * 4 + 1] = colour.GetGreen();
        target[x * 4 + 2] = colour.GetRed();
        target[x * 4 + 3] = source[x];
      }
    }
  }
  if (!frame.Create(cellWidth, cellHeight, 32)) return false;
  // The bitmap may cover only part of the cell, so the whole cell is cleared before the blit.
  frame.ClearAll();
  if (hasBitmap) frame.BlitAt(&coverage, left, ascent - top, GetNormalBlitType());
  frame.SetOffset(0, 1 - descent);
  return true;
}

CStringList& GetFontFileList() {
  static CStringList s_List;
  return s_List;
}

void ScanFontFiles() {
  static bool s_Scanned = false;
  if (s_Scanned) return;
  // Set before the scan and whatever it finds, so an empty result is not retried and files added
  // later in the run are not picked up.
  s_Scanned = true;
  CFileTypeFilter filter;
  filter.InitForExtension("Resources/", "ttf");
  GetFontFileList().FillWithFiles(filter, 0);
}
