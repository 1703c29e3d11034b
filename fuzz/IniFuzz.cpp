// INI files: every section and key the input names read back, listed, and rewritten.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "port/ProfileFile.h"

namespace {

// Lets each input choose which sections and keys are asked for. The input becomes the INI file on
// disk, and Names scans the same bytes separately for section and key names, so the lookups use
// names the text really contains. The reads come first, then the writes and deletions, which
// change the file that the last lookup sees. All reads share one buffer, and no result is compared
// with an expected one.
const char* kFile = "Config.INI";

void WriteSeeds(const std::string& folder) {
  port::WritePrivateProfileString("Screen", "Width", "1024", kFile);
  port::WritePrivateProfileString("Screen", "Use Legacy Color Mode", "\"0\"", kFile);
  port::WritePrivateProfileString("Sound", "Volume", "-12", kFile);
  port::WritePrivateProfileString("Paths", "Data", "Data\\Levels", kFile);
  fuzz::WriteSeed(folder, "written.ini", fuzz::ReadFile(kFile));
  fuzz::WriteSeed(
      folder, "by-hand.ini",
      "; comment\n[ Screen ]\nwidth = 800 \nHeight=\"600\"\n\n[empty]\n[Sound]\r\nVolume=+5x\r\n");
}

// Section names as the input spells them, and the keys of the lines below each.
std::vector<std::pair<std::string, std::vector<std::string>>> Names(const uint8_t* data, size_t size) {
  std::vector<std::pair<std::string, std::vector<std::string>>> sections;
  size_t at = 0;
  while (at < size && sections.size() < 16) {
    size_t end = at;
    while (end < size && data[end] != '\n') ++end;
    std::string line(reinterpret_cast<const char*>(data + at), end - at);
    if (!line.empty() && line[0] == '[') {
      size_t close = line.find(']');
      // Blanks inside the brackets stay: "[ Screen ]" closes at index 9, so 8 characters from
      // index 1 give " Screen ". Without a closing bracket the rest of the line is the name.
      sections.push_back({line.substr(1, close == std::string::npos ? std::string::npos : close - 1), {}});
    } else if (!sections.empty() && line.find('=') != std::string::npos &&
               sections.back().second.size() < 16) {
      sections.back().second.push_back(line.substr(0, line.find('=')));
    }
    at = end + 1;
  }
  return sections;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Start(WriteSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteFile(kFile, data, size);
  fuzz::Run([&] {
    char buffer[256];
    auto sections = Names(data, size);
    for (const auto& [section, keys] : sections) {
      port::GetPrivateProfileString(section.c_str(), nullptr, "", buffer, sizeof buffer, kFile);
      for (const std::string& key : keys) {
        port::GetPrivateProfileString(section.c_str(), key.c_str(), "default ", buffer, sizeof buffer, kFile);
        // A size of 3 leaves room for two characters and the terminator, so a longer value has to
        // be cut.
        port::GetPrivateProfileString(section.c_str(), key.c_str(), "", buffer, 3, kFile);
        port::GetPrivateProfileInt(section.c_str(), key.c_str(), 7, kFile);
        bool found = false;
        port::ReadProfileValue(section.c_str(), key.c_str(), kFile, &found);
      }
    }
    port::WritePrivateProfileString("Screen", "Width", "640", kFile);
    if (!sections.empty()) {
      const auto& [section, keys] = sections.front();
      // The key goes before its section, because a null key removes the whole section and would
      // leave nothing for the null value to delete.
      if (!keys.empty())
        port::WritePrivateProfileString(section.c_str(), keys.front().c_str(), nullptr, kFile);
      port::WritePrivateProfileString(section.c_str(), nullptr, nullptr, kFile);
    }
    port::GetPrivateProfileString("screen", "WIDTH", "", buffer, sizeof buffer, kFile);
  });
  return 0;
}
