// A sequence turned into a video file: every frame becomes a 24-bit BMP image on one canvas
// (the sequence's bounds, each frame placed by its offset, black where a frame is missing),
// numbered 0000.BMP up in frame order, in the export folder "AVIs/" + the sequence's folder
// below the program folder. A converter then runs in that folder: "Ravelo" (or "Ravelo.exe")
// when one is installed beside the program, else ffmpeg. It is started with an argument
// vector, never through a shell, and writes the video named after the sequence folder next
// to the export folder. When it ends with status 0 exactly the images the export wrote are
// deleted; otherwise they stay. Nothing is reported either way.
#pragma once

#include <cstdint>

#include "frame/ImageIO.h"

class CSequence;

// The whole frame as a 24-bit bottom-up BMP file; true when every byte reached the file.
bool WriteFrameAsBMP(CFrameInterface* frame, const char* path, uint32_t flags);

// The BMP writer of the export (it reads nothing).
class CBMPFileIO : public CFrameImageIO {
 public:
  CBMPFileIO() = default;
  ~CBMPFileIO() override = default;

  bool WriteFrame(CFrame* frame, const char* path, uint32_t flags) override;
  bool ForceRebuild() override { return false; }
  const char* GetExtension() override { return ".BMP"; }
  bool IsUncompressed(const char*, uint32_t) override { return true; }
  int32_t ReadFrame(CFrame*, const uint8_t*, uint32_t, const char*, int32_t) override { return 0; }
  uint32_t GetBitDepth(const uint8_t*, uint32_t) override { return 0; }
};

// The frames per second truncated, at least 1.
int32_t GetVideoExportFrameRate(float framesPerSecond);

// The folder the export writes under and looks for "Ravelo" in; null goes back to the
// program's own folder.
void SetVideoExportProgramFolder(const char* folder);

// What the last export did, for the editor's log and for tests.
struct VideoExportReport {
  uint32_t framesWritten = 0;
  bool converterStarted = false;
  int32_t converterStatus = -1;  // the exit status; -1 when it did not run or was killed
  bool framesDeleted = false;
};
const VideoExportReport& GetLastVideoExportReport();

// The menu action of "Save As AVI": it keeps the sequence and calls its export.
class CSequenceSaveAsAVIAction {
 public:
  explicit CSequenceSaveAsAVIAction(CSequence* sequence) : m_pSequence(sequence) {}
  virtual ~CSequenceSaveAsAVIAction() = default;

  virtual void Invoke();
  virtual bool IsEnabled() { return true; }
  virtual bool HasTest() { return false; }
  virtual int32_t GetState() { return 0; }

  CSequence* GetSequence() const { return m_pSequence; }

 private:
  CSequence* m_pSequence;  // not owned
};
