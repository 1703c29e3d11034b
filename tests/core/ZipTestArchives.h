// Stored-entry zip archives built byte by byte for the tests, and a plain reader of their
// central directory that does not share code with the engine's.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ziptest {

struct Entry {
  Entry(std::string name, std::string data) : Name(std::move(name)), Data(std::move(data)) {}

  std::string Name;
  std::string Data;
  uint16_t Method = 0;
  std::string LocalExtra;  // zip tools write a longer extra field here than below
  std::string CentralExtra;
};

struct Options {
  uint32_t EndSignature = 0x06054B50;
  std::string Comment;             // an archive comment moves the end record away from the end
  bool NoDirectoryOffset = false;  // 0xFFFFFFFF in the end record
  // Streamed entries: the local header carries no sizes (0, or 0xFFFFFFFF as zip64 writers
  // put there) and a data descriptor follows the data.
  bool Streamed = false;
  uint32_t StreamedLocalSize = 0;
};

inline void Put16(std::string& out, uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

inline void Put32(std::string& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

inline uint32_t Get16(const std::string& in, size_t at) {
  return static_cast<uint8_t>(in[at]) | (static_cast<uint8_t>(in[at + 1]) << 8);
}

inline uint32_t Get32(const std::string& in, size_t at) { return Get16(in, at) | (Get16(in, at + 2) << 16); }

inline uint32_t Crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : bytes) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) {
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
  }
  return ~crc;
}

inline std::string Build(const std::vector<Entry>& entries, const Options& options = Options()) {
  std::string out;
  std::string directory;
  for (const Entry& entry : entries) {
    uint32_t offset = static_cast<uint32_t>(out.size());
    uint32_t crc = Crc32(entry.Data);
    const uint32_t size = static_cast<uint32_t>(entry.Data.size());
    auto common = [&](std::string& to, const std::string& extra, bool local) {
      bool unknown = local && options.Streamed;
      Put16(to, options.Streamed ? 8 : 0);   // flags: bit 3, a data descriptor follows
      Put16(to, entry.Method);               // method
      Put16(to, 0x6000);                     // 12:00:00
      Put16(to, (45 << 9) | (3 << 5) | 14);  // 2025-03-14
      Put32(to, unknown ? 0 : crc);
      Put32(to, unknown ? options.StreamedLocalSize : size);
      Put32(to, unknown ? options.StreamedLocalSize : size);
      Put16(to, static_cast<uint32_t>(entry.Name.size()));
      Put16(to, static_cast<uint32_t>(extra.size()));
    };
    Put32(out, 0x04034B50);
    Put16(out, 10);
    common(out, entry.LocalExtra, true);
    out += entry.Name + entry.LocalExtra + entry.Data;
    if (options.Streamed) {
      Put32(out, 0x08074B50);
      Put32(out, crc);
      Put32(out, size);
      Put32(out, size);
    }
    Put32(directory, 0x02014B50);
    Put16(directory, 20);
    Put16(directory, 10);
    common(directory, entry.CentralExtra, false);
    Put16(directory, 0);  // comment length
    Put16(directory, 0);  // disk
    Put16(directory, 0);  // internal attributes
    Put32(directory, 0);  // external attributes
    Put32(directory, offset);
    directory += entry.Name + entry.CentralExtra;
  }
  uint32_t directoryOffset = static_cast<uint32_t>(out.size());
  out += directory;
  Put32(out, options.EndSignature);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<uint32_t>(entries.size()));
  Put16(out, static_cast<uint32_t>(entries.size()));
  Put32(out, static_cast<uint32_t>(directory.size()));
  Put32(out, options.NoDirectoryOffset ? 0xFFFFFFFFu : directoryOffset);
  Put16(out, static_cast<uint32_t>(options.Comment.size()));
  out += options.Comment;
  return out;
}

struct Listed {
  std::string Name;
  uint32_t Size;
  uint32_t Crc;
  uint32_t Offset;
};

// The central directory named by the end record in the last 22 bytes (either signature).
inline std::vector<Listed> ReadDirectory(const std::string& archive) {
  std::vector<Listed> result;
  if (archive.size() < 22) {
    return result;
  }
  size_t end = archive.size() - 22;
  uint32_t count = Get16(archive, end + 10);
  size_t at = Get32(archive, end + 16);
  for (uint32_t i = 0; i < count && at + 46 <= archive.size(); ++i) {
    uint32_t nameLength = Get16(archive, at + 28);
    uint32_t skip = Get16(archive, at + 30) + Get16(archive, at + 32);
    result.push_back(Listed{archive.substr(at + 46, nameLength), Get32(archive, at + 24),
                            Get32(archive, at + 16), Get32(archive, at + 42)});
    at += 46 + nameLength + skip;
  }
  return result;
}

}  // namespace ziptest
