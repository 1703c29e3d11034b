// Files the sequence tests make for themselves: TGA frames of one colour and text files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "blit/Color.h"
#include "frame/Frame.h"
#include "frame/TgaFileIO.h"

namespace sequencetest {

// A 24-bit frame of red, 40, 60; folders are made on the way.
inline void WriteImage(const std::string& path, uint8_t red, int32_t width = 4, int32_t height = 3) {
  CFrame frame;
  ASSERT_TRUE(frame.Create(width, height, 24));
  frame.FillAll(CColor::CColorRGBA(red, 40, 60, 255));
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  ASSERT_TRUE(WriteFrameAsTGA(&frame, path.c_str(), 0));
}

inline void WriteText(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace sequencetest
