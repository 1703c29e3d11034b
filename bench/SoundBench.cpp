// Decoding a 10-second 44.1 kHz stereo Ogg Vorbis file to 16-bit PCM: the engine's reader
// (opened by name through the file layer, as music is) against a bare libvorbisfile
// ov_fopen + ov_read loop over the same file. Both open, decode to the end and close.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include "platform/SoundTestFiles.h"
#include "platform/sound/SoundFileReader.h"

namespace {

// Both benchmarks take the path of one generated file from OggPath, decode it whole in each
// iteration and pass the byte count of a single pass to Finish. The folder holding the file lives
// until static destruction, so it serves every run of either benchmark.
constexpr long kRate = 44100;
constexpr long kFrames = kRate * 10;
constexpr int kChannels = 2;

struct Folder {
  ~Folder() {
    // The error code overload keeps a failed removal from throwing out of a destructor.
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  std::string path, file;
};

const std::string& OggPath() {
  static Folder folder;
  // The static initialiser runs once, on the first call, and mkdtemp writes the final name into
  // pattern itself, so the path is taken from pattern only afterwards.
  static bool made = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "trovel-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return false;
    folder.path = pattern;
    folder.file = pattern + "/Music.ogg";
    std::ofstream(folder.file, std::ios::binary) << soundtest::OggVorbis(kChannels, kRate, kFrames);
    return true;
  }();
  (void)made;
  return folder.file;
}

// bytes is for one iteration. A full pass is 441000 * 2 * 2 = 1764000 bytes, which divided by
// 176400 bytes a second gives 10 s; decoding that in 0.05 s reports 200.
void Finish(benchmark::State& state, size_t bytes) {
  state.SetBytesProcessed(int64_t(bytes) * int64_t(state.iterations()));
  // Seconds of sound decoded per second.
  state.counters["x realtime"] = benchmark::Counter(
      double(bytes) / (kRate * kChannels * 2.0) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void EngineOggReader(benchmark::State& state) {
  const std::string& path = OggPath();
  std::vector<char> buffer(65536);
  size_t bytes = 0;
  for (auto _ : state) {
    std::unique_ptr<CSoundReader> reader(OpenSoundReader(path.c_str(), kMusicReaderOpenFlags));
    // SkipWithError does not leave the loop by itself, so the return is needed.
    if (!reader) return state.SkipWithError("the reader does not open");
    bytes = 0;
    while (uint32_t n = reader->Read(buffer.data(), static_cast<uint32_t>(buffer.size()))) bytes += n;
    benchmark::DoNotOptimize(bytes);
  }
  if (bytes < size_t(kFrames) * kChannels * 2) return state.SkipWithError("short decode");
  Finish(state, bytes);
}
BENCHMARK(EngineOggReader)->Unit(benchmark::kMillisecond);

void BareOvRead(benchmark::State& state) {
  const std::string& path = OggPath();
  std::vector<char> buffer(65536);
  size_t bytes = 0;
  for (auto _ : state) {
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) return state.SkipWithError("ov_fopen failed");
    bytes = 0;
    int section = 0;
    long n;
    // The arguments ask for little-endian, 2-byte, signed samples. ov_read returns 0 at the end
    // and a negative number on an error, and both stop the loop, which is why n is signed.
    while ((n = ov_read(&file, buffer.data(), static_cast<int>(buffer.size()), 0, 2, 1, &section)) > 0)
      bytes += static_cast<size_t>(n);
    ov_clear(&file);
    benchmark::DoNotOptimize(bytes);
  }
  Finish(state, bytes);
}
BENCHMARK(BareOvRead)->Unit(benchmark::kMillisecond);

}  // namespace
