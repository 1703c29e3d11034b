// The layer between fonts and FreeType: one library handle for the process, faces opened
// through the engine's own files (so fonts may lie in folders or zip archives), and glyphs
// rendered once into small 32-bit frames that fonts keep and blit.
//
// A glyph cell is a 32-bit frame (B, G, R, A) whose colour is the font's and whose alpha is
// the glyph's anti-aliased coverage. It is max(bitmap width, advance, 1) wide and
// max(ascent + descent, bitmap rows, 1) high; the bitmap sits at its left bearing and at
// ascent - bitmap top. Its offset y is 1 - descent, so a cell drawn at (x, y) has its
// baseline at y + 1 - descent + ascent. Sizes are set at 72 dpi: one point is one pixel.
//
// The library lives while any face is open (a count of live faces decides), so it may be
// created and released several times in a run. A face that cannot be opened, or one without
// a Unicode map, is a fatal data error (title "FATAL ERROR", exit code 1); a glyph that
// cannot be rendered is only a false result.
#pragma once

#include <cstdint>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "core/DString.h"
#include "core/File.h"

class CColor;
class CFrame;
class CStringList;

class CFreeTypeFont {
 public:
  // Opens the face at pointSize points (72 dpi); ends the program when it cannot.
  CFreeTypeFont(const char* path, float pointSize);
  ~CFreeTypeFont();
  CFreeTypeFont(const CFreeTypeFont&) = delete;
  CFreeTypeFont& operator=(const CFreeTypeFont&) = delete;

  // The frame becomes the glyph cell of the code's low 16 bits. False when the glyph could not
  // be rendered; the frame is then to be discarded.
  bool RenderGlyph(CFrame& frame, uint32_t code, const CColor& colour);
  // Ascender of the sized face in whole pixels; 0 until a glyph cell was built.
  int32_t GetAscent() const { return m_Ascent; }
  float GetPointSize() const { return m_PointSize; }
  void SetCharSize(uint32_t horizontalResolution, uint32_t verticalResolution);

  // Live faces, and whether the process holds a library handle.
  static int32_t GetLiveCount();
  static bool HasLibrary();

 private:
  bool BuildGlyphCell(CFrame& frame, const CColor& colour, const FT_Bitmap& bitmap, int32_t advance,
                      int32_t left, int32_t top);
  static unsigned long ReadStream(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                                  unsigned long count);
  static void CloseStream(FT_Stream stream);

  FT_Face m_Face = nullptr;
  float m_PointSize = 0.0f;
  int32_t m_Ascent = 0;
  CFile m_File;  // FreeType reads it through m_Stream for the face's whole life
  FT_StreamRec m_Stream{};
  FT_Open_Args m_OpenArgs{};
};

// The paths of the font files ("Resources/Fonts/Title.ttf"), found by file name without case.
CStringList& GetFontFileList();
// Fills the font-file list once with every "ttf" file below "Resources/" (folders and
// archives); later calls do nothing.
void ScanFontFiles();
// "%s\n  error = 0x%04x\n" as a fatal data error titled "FATAL ERROR"; exit code 1.
[[noreturn]] void ReportFreeTypeError(const char* message, int32_t error);
