/*
 * Rebuilds a single command line from the NUL-separated arguments that Linux lists in
 * /proc/self/cmdline.
 */
#include "port/CommandLine.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace port {

std::string GetProcessCommandLine() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string line;
  std::string argument;
  auto flush = [&]() {
    if (!line.empty()) line.push_back(' ');
    // An empty argument is quoted too, or it would vanish between the blanks.
    bool quote = argument.empty() || argument.find_first_of(" \t") != std::string::npos;
    if (quote) line.push_back('"');
    line += argument;
    if (quote) line.push_back('"');
    argument.clear();
  };
  for (char c : bytes) {
    if (c == 0) {
      flush();
    } else {
      argument.push_back(c);
    }
  }
  // Catches a last argument that no NUL byte ended.
  if (!argument.empty()) flush();
  return line;
}

}  // namespace port
