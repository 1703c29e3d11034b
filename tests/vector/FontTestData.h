// The font tests' data folder: "Data" in the test's temporary folder, no archives, with the
// system's DejaVu Sans copied in where a test wants it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/FileEnumeration.h"
#include "core/FileOpen.h"
#include "core/StringList.h"
#include "core/ZipFileSystem.h"
#include "frame/Frame.h"
#include "support/TestSupport.h"
#include "vector/FreeTypeGlyphSource.h"

namespace fonttest {

inline const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// An object file of one font with the given property lines.
inline std::string FontText(const char* lines) { return std::string("CFont\r\n{\r\n") + lines + "}\r\n"; }

// Frames of the same size drawn alike.
inline bool SamePixels(CFrame& a, CFrame& b) {
  for (int32_t y = 0; y < a.GetHeight(); ++y)
    for (int32_t x = 0; x < a.GetWidth(); ++x)
      if (a.GetPixelValue(x, y) != b.GetPixelValue(x, y)) return false;
  return true;
}

inline std::string ReadHostFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline uint32_t BigEndian32(const std::string& bytes, size_t at) {
  return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
         uint32_t(uint8_t(bytes[at + 2])) << 8 | uint8_t(bytes[at + 3]);
}

// The font with its glyph table overwritten: the face still opens, no outline loads.
inline std::string WithoutOutlines(std::string font) {
  uint32_t tables = uint32_t(uint8_t(font[4])) << 8 | uint8_t(font[5]);
  for (uint32_t i = 0; i < tables; ++i) {
    size_t record = 12 + i * 16;
    if (font.compare(record, 4, "glyf") != 0) continue;
    uint32_t offset = BigEndian32(font, record + 8), length = BigEndian32(font, record + 12);
    if (size_t(offset) + length <= font.size())
      std::fill(font.begin() + offset, font.begin() + offset + length, '\xFF');
  }
  return font;
}

class FontDataFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    m_FontBytes = ReadHostFile(kDejaVuSans);
    ASSERT_GT(m_FontBytes.size(), 100000u) << kDejaVuSans << " (package fonts-dejavu-core)";
    // The list is the process's: a game started later in this binary scans it only once.
    m_PreviousFontFiles.clear();
    for (int32_t i = 0; i < GetFontFileList().GetCount(); ++i)
      m_PreviousFontFiles.push_back(GetFontFileList().GetText(i));
    CloseArchives();
    SetDataFolder("Data");
    // Glyphs are converted to the default depth: the game's is 24.
    m_PreviousDepth = GetDefaultFrameBitDepth();
    SetDefaultFrameBitDepth(24);
  }
  void TearDown() override {
    GetFontFileList().DeleteAll();
    for (const std::string& name : m_PreviousFontFiles)
      GetFontFileList().Add(name.c_str(), CFileInformation{});
    SetDataFolder(".");
    SetDefaultFrameBitDepth(m_PreviousDepth);
  }
  uint32_t m_PreviousDepth = 0;
  std::vector<std::string> m_PreviousFontFiles;

  void WriteData(const std::string& name, const std::string& bytes) { m_Folder.Write("Data/" + name, bytes); }
  void WriteFont(const std::string& name) { WriteData("Resources/Fonts/" + name, m_FontBytes); }
  // DejaVu Sans as the default family "!default.ttf" and as itself, both in the font-file list.
  void WriteDefaultFonts() {
    WriteFont("!default.ttf");
    WriteFont("DejaVuSans.ttf");
    RefillFontFileList();
  }
  // What the start-up scan finds, however often a test asks.
  void RefillFontFileList() {
    CFileTypeFilter filter;
    filter.InitForExtension("Resources/", "ttf");
    GetFontFileList().FillWithFiles(filter, 0);
  }

  testsupport::TempDataFolder m_Folder;
  std::string m_FontBytes;
};

}  // namespace fonttest
