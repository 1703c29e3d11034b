/*
 * Turns a sequence into numbered bitmap images and has an external converter make a video of them.
 * The export measures the union of the frame bounds, derives its folder from the sequence's own
 * file name, draws each frame on a canvas of that size and writes it, then starts the converter in
 * the image folder and waits for it. The images are deleted only after the converter reports
 * success. A report shared by the whole process is reset at the start and filled in step by step,
 * so after an early return it shows how far the export came.
 */
#include "frame/SequenceExport.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "blit/Color.h"
#include "blit/NormalBlitType.h"
#include "core/DString.h"
#include "core/FileOpen.h"
#include "core/FileUtils.h"
#include "core/ObjectFileNames.h"
#include "core/ProgramPaths.h"
#include "core/Programs.h"
#include "frame/Frame.h"
#include "frame/Sequence.h"
#include "port/Process.h"

namespace {

std::string g_ProgramFolder;  // empty: the module's folder
VideoExportReport g_LastReport;

// Low byte first, as the BMP format wants: 24 becomes the bytes 24, 0.
void PutLe16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void PutLe32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

std::string WithForwardSlashes(std::string text) {
  for (char& c : text)
    if (c == '\\') c = '/';
  return text;
}

// a + "/" + b, with one '/' between them.
std::string JoinPath(const std::string& a, const std::string& b) {
  // No slash is put before b here, since that would turn a relative path into an absolute one.
  if (a.empty()) return b;
  if (a.back() == '/' || (!b.empty() && b.front() == '/')) return a + b;
  return a + "/" + b;
}

// A folder set by SetVideoExportProgramFolder wins over the module's folder; the result is empty
// when the module's folder cannot be found.
std::string ProgramFolder() {
  if (!g_ProgramFolder.empty()) return g_ProgramFolder;
  char buffer[4096];
  if (!GetModuleFolder(buffer, sizeof buffer)) return std::string();
  return WithForwardSlashes(buffer);
}

// A sequence folder of data never climbs out of the export folder.
bool IsSafeRelativeFolder(const std::string& folder) {
  // Checks the path one component at a time, so "F/../N" is refused at its second part while a
  // name that merely contains dots, such as "a..b", passes. An empty or absolute path is refused
  // at once.
  if (folder.empty() || folder.front() == '/') return false;
  size_t start = 0;
  while (start <= folder.size()) {
    size_t end = folder.find('/', start);
    if (end == std::string::npos) end = folder.size();
    const std::string part = folder.substr(start, end - start);
    if (part == ".." || part == ".") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

bool WriteFrameAsBMP(CFrameInterface* frame, const char* path, uint32_t flags) {
  if (frame == nullptr || path == nullptr) return false;
  CFrame copy;
  if (!CopyFramePlain(frame, 24, copy)) return false;
  const uint32_t width = uint32_t(copy.GetWidth()), height = uint32_t(copy.GetHeight());
  // BMP rows are padded to a multiple of 4 bytes: a width of 5 gives 15 bytes of pixels and a row
  // of 16.
  const uint32_t rowBytes = (width * 3 + 3) & ~3u;
  const uint32_t imageBytes = rowBytes * height;
  std::vector<uint8_t> bytes;
  bytes.reserve(54 + imageBytes);
  bytes.push_back('B');
  bytes.push_back('M');
  // The file size: 14 bytes of file header, 40 of info header, then the pixels. The same 54 is
  // written below as the offset of the pixels.
  PutLe32(bytes, 54 + imageBytes);
  PutLe32(bytes, 0);
  PutLe32(bytes, 54);
  PutLe32(bytes, 40);
  PutLe32(bytes, width);
  PutLe32(bytes, height);  // positive: bottom row first
  PutLe16(bytes, 1);
  PutLe16(bytes, 24);
  PutLe32(bytes, 0);  // no compression
  PutLe32(bytes, imageBytes);
  PutLe32(bytes, 2835);  // 72 dots per inch
  PutLe32(bytes, 2835);
  PutLe32(bytes, 0);
  PutLe32(bytes, 0);
  const uint8_t* pixels = copy.GetPixels();
  const uint32_t* rows = copy.GetRowTable();
  // Counts y from height - 1 down to 0, the bottom-up order that the positive height announces.
  // The row table holds pixel positions, hence the factor of 3 for bytes.
  for (uint32_t y = height; y-- > 0;) {
    const uint8_t* row = pixels + size_t(rows[y]) * 3;
    bytes.insert(bytes.end(), row, row + width * 3);
    bytes.insert(bytes.end(), rowBytes - width * 3, 0);
  }
  return WriteWholeImageFile(path, flags, bytes.data(), uint32_t(bytes.size()));
}

bool CBMPFileIO::WriteFrame(CFrame* frame, const char* path, uint32_t flags) {
  return WriteFrameAsBMP(frame, path, flags);
}

int32_t GetVideoExportFrameRate(float framesPerSecond) {
  // Written as a negation so that NaN also ends up at 1. The upper limit keeps the conversion to
  // an integer in range; 29.97 becomes 29.
  if (!(framesPerSecond >= 1.0f)) return 1;
  if (framesPerSecond > 1000.0f) return 1000;
  return int32_t(framesPerSecond);
}

void SetVideoExportProgramFolder(const char* folder) {
  g_ProgramFolder = folder != nullptr ? WithForwardSlashes(folder) : std::string();
}

// The reference is to the one shared report, so the next export changes what it shows.
const VideoExportReport& GetLastVideoExportReport() { return g_LastReport; }

void CSequenceSaveAsAVIAction::Invoke() {
  if (m_pSequence != nullptr) m_pSequence->SaveAsAVI();
}

void CSequence::SaveAsAVI() {
  g_LastReport = VideoExportReport();
  const uint32_t count = GetFrameCount();
  if (count == 0) return;
  // The bounds must be computed before they are read, and only with frames present, because an
  // empty sequence has inverted bounds.
  ComputeBounds();
  CRect bounds;
  GetBounds(bounds);
  const int32_t width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
  if (width <= 0 || height <= 0) return;

  DString fileName;
  if (!GetFileNameForObject(this, fileName)) return;
  const std::string file = WithForwardSlashes(fileName.GetText());
  const size_t slash = file.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return;
  // For "F/-N/Properties.txt" this is "F/-N", and lastPart becomes "-N", the name of the video.
  const std::string sequenceFolder = file.substr(0, slash);  // F/-N
  const size_t last = sequenceFolder.find_last_of('/');
  const std::string lastPart = last == std::string::npos ? sequenceFolder : sequenceFolder.substr(last + 1);
  if (!IsSafeRelativeFolder(sequenceFolder)) return;
  const std::string exportFolder = "AVIs/" + sequenceFolder;

  // The images go where the converter runs: below the program folder, not the current one.
  const std::string program = ProgramFolder();
  const std::string workingFolder = JoinPath(program, exportFolder);
  // Holds the paths the writers report, so the cleanup at the end touches no other file in the
  // folder.
  std::vector<std::string> written;
  for (uint32_t i = 0; i < count; ++i) {
    CFrame canvas;
    if (!canvas.Create(width, height, 24)) return;
    canvas.FillAll(ColorBlack);
    // The canvas takes the corner of the bounds as its offset, so frames blitted at 0, 0 are
    // placed by their own offsets: a frame at -20 in bounds starting at -32 lies 12 columns in. A
    // null frame leaves its canvas black but still gets an image, which keeps the numbering and
    // the timing.
    canvas.SetOffset(bounds.left, bounds.top);
    if (CFrame* frame = GetFrame(i)) canvas.BlitAt(frame, 0, 0, GetNormalBlitType());
    char number[16];
    std::snprintf(number, sizeof number, "%04u", i);
    const std::string name = JoinPath(workingFolder, number);
    CFrameImageIO* writer = CreateImageIOForWriting(nullptr, name.c_str(), ".BMP");
    if (writer == nullptr) {
      writer = new CBMPFileIO;
      writer->SetPath(DString((name + ".BMP").c_str()));
    }
    // A frame that cannot be written is skipped; the others still go out.
    if (writer->WriteFrameToOwnPath(&canvas,
                                    kOpenUnchangedName | kOpenCreateFolders | kOpenWrite | kOpenCreate))
      written.push_back(writer->GetPath().GetText());
    delete writer;
  }
  g_LastReport.framesWritten = uint32_t(written.size());
  if (written.empty()) return;

  const std::string rate = std::to_string(GetVideoExportFrameRate(GetFramesPerSecond()));
  std::string converter;
  for (const char* candidate : {"Ravelo", "Ravelo.exe"}) {
    const std::string path = JoinPath(program, candidate);
    if (CanOpenFile(path.c_str(), kOpenUnchangedName)) {
      converter = path;
      break;
    }
  }
  std::vector<DString> arguments;
  if (!converter.empty()) {
    // The leading "../" puts the video beside the image folder and also keeps a name such as "-N"
    // from being read as an option.
    for (const std::string& a : {std::string("-f"), rate, std::string("-o"), "../" + lastPart})
      arguments.emplace_back(a.c_str());
  } else {
    converter = "ffmpeg";
    // Even sizes for the encoder's chroma planes; the pad adds a black edge when needed.
    const char* fixed[] = {"-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-framerate"};
    // These keep the converter from waiting on the console: it reads no input and overwrites an
    // existing video without asking. The frame rate has to come before "-i" because it applies to
    // the image input.
    for (const char* a : fixed) arguments.emplace_back(a);
    arguments.emplace_back(rate.c_str());
    // The input pattern must match the "%04u" names and the extension written above. The pad
    // rounds each side up to an even number, so 101 becomes 102.
    for (const char* a : {"-start_number", "0", "-f", "image2", "-i", "%04d.BMP", "-vf",
                          "pad=ceil(iw/2)*2:ceil(ih/2)*2", "-c:v", "mpeg4", "-q:v", "3", "-f", "avi"})
      arguments.emplace_back(a);
    arguments.emplace_back(("../" + lastPart + ".avi").c_str());
  }
  ProcessHandle process = 0;
  if (!RunProgram(converter.c_str(), arguments, true, &process, workingFolder.c_str()) || process == 0)
    return;
  g_LastReport.converterStarted = true;
  // Blocks until the converter ends; the images must stay in place until then.
  g_LastReport.converterStatus = port::WaitForProcess(process);
  if (g_LastReport.converterStatus != 0) return;
  bool all = true;
  // RemoveFile stands before "&& all" so that one failed deletion does not stop the remaining ones
  // from being tried.
  for (const std::string& path : written) all = RemoveFile(path.c_str(), kOpenUnchangedName) && all;
  g_LastReport.framesDeleted = all;
}
