// Image files in and out of frames.
//
// A reader/writer (CFrameImageIO) stands for one image file and knows one kind of file by its
// extension. A registry of prototypes, one per extension, decides which kind handles a name:
// only the TGA reader is registered, so source images are TGA files. The loader reads the
// whole file into one shared buffer, rewrites an uncompressed source TGA in its run-length form
// (the rewrite goes through a temporary file, so a failed one keeps the old file), decodes the
// image into the frame and runs the frame's processing chain over it.
//
// Readers are handed the file's bytes together with their count and never read past them.
// The loader is not re-entrant: the shared buffer belongs to the load in progress.
#pragma once

#include <cstdint>
#include <string>

#include "core/DString.h"
#include "object/Object.h"

class CFile;
class CFrame;
class CFrameInterface;
class CFrameProcessStep;

class CFrameImageIO : public CObject {
  DECLARE_CLASS_INFO(CFrameImageIO, CObject)

 public:
  CFrameImageIO() = default;
  ~CFrameImageIO() override = default;

  virtual bool WriteFrame(CFrame* frame, const char* path, uint32_t flags) = 0;
  // True when a frame built from this kind of file is rebuilt even when its cache is newer.
  virtual bool ForceRebuild() = 0;
  // The extension handled, with its dot.
  virtual const char* GetExtension() = 0;
  // True when the file (opened with flags | kOpenRead) is stored without compression.
  virtual bool IsUncompressed(const char* path, uint32_t flags) = 0;
  // Fills the frame from the file's size bytes; non-zero on success.
  virtual int32_t ReadFrame(CFrame* frame, const uint8_t* bytes, uint32_t size, const char* path,
                            int32_t depth) = 0;
  // Bits per pixel of the image in the bytes; 0 when they are not an image of this kind.
  virtual uint32_t GetBitDepth(const uint8_t* bytes, uint32_t size) = 0;

  const DString& GetPath() const { return m_Path; }
  void SetPath(const DString& path) { m_Path = path; }

  // Reads the own file (flags | kOpenRead) into the frame and runs chain over it (the
  // default frame chain when null). True when the frame has pixels afterwards.
  bool LoadFrame(CFrame* frame, CFrameProcessStep* chain, uint32_t flags);
  bool WriteFrameToOwnPath(CFrame* frame, uint32_t flags);

 private:
  DString m_Path;
};

// The registry keeps the prototypes it is given (not owned); the TGA prototype is there from
// the first query on.
void RegisterImageIO(CFrameImageIO* prototype);
void UnregisterImageIO(CFrameImageIO* prototype);
uint32_t GetImageIOCount();
const char* GetImageIOExtension(uint32_t index);
// A new reader/writer of the first prototype whose extension matches without case; null when
// none does. The caller deletes it.
CFrameImageIO* CreateImageIOForExtension(const char* extension);
// folder + "/" + name + each registered extension (name + extension without a folder): the
// reader/writer of the first file that opens, with its path set; null when none opens. Two
// files of one name with different registered extensions are a fatal data error.
CFrameImageIO* FindImageFile(const char* folder, const char* name, uint32_t flags);
CFrameImageIO* CreateImageIOForWriting(const char* folder, const char* name, const char* extension);

// A plain copy of the whole source (drawn with "Normal" so that its top-left pixel lands at
// (0, 0)) at depth bits per pixel, with the source's palette; false when it cannot be drawn.
bool CopyFramePlain(CFrameInterface* source, int32_t depth, CFrame& copy);
// Opens path with flags | kOpenCreate | kOpenWrite and writes the bytes; true only when all of
// them reached the file.
bool WriteWholeImageFile(const char* path, uint32_t flags, const void* bytes, uint32_t size);

// JPEG, through libjpeg. Pixels are blue, green, red unless said otherwise.

// Decodes the file from its position to its end: a new malloc'd buffer of width x height x 3
// bytes, or null (width and height 0). Greyscale images give three equal bytes per pixel; only
// one- and three-component images are read.
uint8_t* DecodeJPEG(CFile& file, int32_t& width, int32_t& height);
// pixels are red, green, blue; without colour they are written as one grey component.
bool EncodeJPEG(CFile& file, const uint8_t* pixels, int32_t width, int32_t height, bool colour,
                int32_t quality);
// The frame becomes a 24-bit frame of the decoded image.
bool ReadJPEGIntoFrame(CFrame* frame, CFile& file);
bool LoadJPEGFileIntoFrame(CFrame* frame, const char* path, uint32_t flags);
// Opens path with flags | kOpenCreate | kOpenWrite only once the JPEG is complete, so a
// failure keeps the old file.
bool WriteJPEGFile(CFrameInterface* frame, const char* path, int32_t quality, uint32_t flags);
// What the last failed JPEG write said; nothing shows it to the player.
const std::string& GetJPEGWriteErrorText();
// The image converter when there is one, else (when allowFallback) libjpeg.
bool WriteFrameAsJPEG(CFrameInterface* frame, CFile& file, int32_t quality, bool allowFallback);

// The external image converter used by WriteFrameAsJPEG. It is looked for once per run in
// the game module's folder ("Utilities/ImageMagick/convert.exe", then the same without ".exe") and runs in
// that folder. SetImageConverter names another one; a null program makes the next JPEG write
// look again.
void SetImageConverter(const char* programPath, const char* workingFolder);
bool IsImageConverterAvailable();

class CJPEGFileIO : public CFrameImageIO {
 public:
  CJPEGFileIO() = default;
  ~CJPEGFileIO() override = default;

  bool WriteFrame(CFrame* frame, const char* path, uint32_t flags) override;
  bool ForceRebuild() override { return false; }
  const char* GetExtension() override { return ".JPG"; }
  bool IsUncompressed(const char*, uint32_t) override { return false; }
  int32_t ReadFrame(CFrame* frame, const uint8_t* bytes, uint32_t size, const char* path,
                    int32_t depth) override;
  uint32_t GetBitDepth(const uint8_t*, uint32_t) override { return 24; }
};
