// Sequences: animations of frames with a frame rate, a blit type and the options their frames
// are built with.
//
// A sequence N of the list folder F has its source images (TGA files) and "Properties.txt" in
// the folder F/-N, and one cache file "Cache/F/N.Sequence": a compressed block with the text
// form of the sequence and of a frame-info list (one rectangle and offset per frame), then the
// frames side by side in one 32-bit sheet (the 32-bit pixel body of frame caches). Loading takes
// the cache while it is newer than the images and the properties (always when it lies in an
// archive), else rebuilds it from the images; the frames in memory are always the ones read
// back from the cache, converted to the target depth and run-length encoded by the chain of
// the cache read.
//
// While properties are read from a file or a cache, a process-wide loading flag keeps the
// setters of the build options from rebuilding; otherwise changing one saves "Properties.txt"
// and rebuilds at once.
#pragma once

#include <cstdint>

#include "blit/Clip.h"
#include "core/DString.h"
#include "object/Object.h"

class CPropertyWindow;
class CBlitType;
class CFile;
class CFrame;
class CFrameProcessStep;
class CObjectFile;

// Build options, the bits of a sequence's flags.
enum : uint32_t {
  kSequenceCenterHotSpot = 1,
  kSequenceBlendedWithBlack = 2,
  kSequenceCropColor0 = 4,
  kSequenceUse8BitAlpha = 8,
  kSequenceRunLengthEncode = 16,
  kSequenceDoDither = 32,
  kSequenceLossLess = 64,
};

// Set while properties are read from a file or a cache.
uint8_t& SequenceLoadingFlag();

// "Cache/<folder>/<name>.Sequence".
void GetSequenceCachePath(DString& out, const char* folder, const char* name);
// "SEQUENCE" while caches are compressed, otherwise by the default frame depth ("seq",
// "seq16", "seq24", "seq32"; "" for any other depth).
const char* GetSequenceCacheExtension();
// The default chain of sequences, refilled on every call: steps 3, 6, 7, 11 and 8.
CFrameProcessStep* GetDefaultSequenceChain();

class CFrameInfo : public CObject {
  DECLARE_CLASS_INFO(CFrameInfo, CObject)

 public:
  CFrameInfo();
  ~CFrameInfo() override;

  int32_t m_Left = 0;  // the frame's rectangle in the sheet
  int32_t m_Top = 0;
  int32_t m_Right = 0;
  int32_t m_Bottom = 0;
  int32_t m_UpperLeftXOffset = 0;  // the frame's offset
  int32_t m_UpperLeftYOffset = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CSequenceFrameInfoList : public CObject {
  DECLARE_CLASS_INFO(CSequenceFrameInfoList, CObject)

 public:
  CSequenceFrameInfoList();
  ~CSequenceFrameInfoList() override;

  uint32_t GetCount() const { return m_Count; }
  CFrameInfo* GetAt(uint32_t index) const { return index < m_Count ? m_ppFrameInfos[index] : nullptr; }
  // Takes the info (null is kept as a null entry).
  void Append(CFrameInfo* info);

  uint8_t m_bWasRLE = 0;
  uint32_t m_Flags = 0;
  uint32_t m_BlitType = 0;
  float m_FPS = 0.0f;

 private:
  static void RegisterProperties(ClassInfo* info);

  uint32_t m_Count = 0;
  CFrameInfo** m_ppFrameInfos = nullptr;  // owned, entries owned
};

class CSequence : public CObject {
  DECLARE_CLASS_INFO(CSequence, CObject)

 public:
  CSequence();
  ~CSequence() override;

  virtual bool BuildFromImages(const char* folder, const char* name, CFrameProcessStep* chain);
  // Subtracts (dx, dy) from the offset of every frame.
  virtual void OffsetFrames(int32_t dx, int32_t dy);
  // Null past the end.
  virtual CFrame* GetFrame(uint32_t index);
  // The frame that the 24-bit millisecond clock and the frame rate select; null without frames.
  virtual CFrame* GetFrameAtTime();
  // The frame at trunc(count x fraction), kept inside the sequence.
  virtual CFrame* GetFrameAtFraction(float fraction);
  virtual uint32_t GetFrameCount() { return m_FrameCount; }
  virtual float GetFramesPerSecond() { return m_FramesPerSecond; }
  // Stores the index that callers show; no other result depends on it.
  virtual void SetCurrentFrame(uint32_t index) { m_CurrentFrame = index; }
  uint32_t GetCurrentFrame() const { return m_CurrentFrame; }
  // 0 for a frame that is not in the sequence.
  virtual uint32_t IndexOfFrame(CFrame* frame);
  virtual void GetBounds(CRect& bounds) { bounds = m_Bounds; }
  // The union of the frames' bounds; (99999, 999999, -999999, -999999) without frames.
  virtual void ComputeBounds();
  // Moves the frames by the X and Y offsets and recomputes the bounds.
  virtual void ApplyOffsets();
  virtual bool LoadFromCache(const char* folder, const char* name);
  virtual bool SaveCache(const char* folder, const char* name, uint32_t jpegQuality, bool lossless,
                         bool wasRLE);
  // Writes the frames as images and turns them into a video (frame/SequenceExport.h).
  void SaveAsAVI();

  void ReadCustomProperties(const DString& name, const DString& value, CObjectFile* file) override;
  void WriteCustomPropBin(CObjectFile* file) override;
  bool ReadCustomPropBin(CObjectFile* file) override;
  void ResetAllPropertiesToDefault() override;
  uint32_t GetMemoryUsage() override;
  // Adds the preview row the editors make.
  void AddEditorPanels(CPropertyWindow* window) override;

  // The cache when it is up to date (or in an archive), else a rebuild from the images, else
  // whatever cache there is.
  bool LoadOrBuild(const char* folder, const char* name, CFrameProcessStep* chain);
  // Reads "folder/-name/Properties.txt", or writes one with the defaults when there is none.
  void ReadProperties(const char* folder, const char* name);
  bool IsCacheOutOfDate(const char* folder, const char* name);
  // Changes chain (the default sequence chain when null) to the sequence's options.
  CFrameProcessStep* BuildProcessingChain(CFrameProcessStep* chain);
  bool WriteCache(CFile& file, uint32_t jpegQuality, bool lossless, bool wasRLE);
  bool ReadCache(CFile& file);
  void FreeFrames();
  // The blit type of the blit-type index; null for none.
  CBlitType* GetBlitType();

  uint32_t GetFlags() const { return m_Flags; }
  int32_t GetBlitTypeIndex() const { return m_BlitType; }
  // How the sequence draws from now on, kept in memory only: nothing is saved or rebuilt.
  void SetDrawingBlitTypeIndex(int32_t index) { m_BlitType = index; }
  int32_t GetXOffset() const { return m_XOffset; }
  int32_t GetYOffset() const { return m_YOffset; }
  uint32_t GetJPEGQuality() const { return m_JPEGQuality; }

  // Saves the sequence to its "Properties.txt" and rebuilds it from its folder, unless it is
  // being loaded or rebuilt already.
  static void OnPropertyChanged(CSequence* sequence);
  using PropertyChangedHandler = void (*)(CSequence* sequence);
  virtual PropertyChangedHandler GetPropertyChangedHandler() { return &CSequence::OnPropertyChanged; }

 private:
  static void RegisterProperties(ClassInfo* info);
  template <uint32_t Mask>
  static void SetFlag(void* object, uint32_t value);
  static void SetBlitTypeIndex(void* object, int32_t index);
  static void SetJPEGQuality(void* object, uint32_t quality);
  static void SetXOffset(void* object, int32_t value);
  static void SetYOffset(void* object, int32_t value);
  static void SetFrameCount(void* object, uint32_t count);
  void AppendFrame(CFrame* frame);
  // Frees the frames and makes count null entries (the frame count stays 0).
  bool AllocateFrames(uint32_t count);
  // The frame count is a property that copies and reads can change; only this many exist.
  uint32_t HeldFrames() const { return m_FrameCount < m_FrameSlots ? m_FrameCount : m_FrameSlots; }

  CFrame** m_ppFrames = nullptr;  // owned; m_FrameCount entries, null for an image that failed
  CRect m_Bounds{99999, 999999, -999999, -999999};
  uint32_t m_Flags = kSequenceCenterHotSpot;
  int32_t m_BlitType = -1;  // index into the blit-type list; -1 none
  float m_FramesPerSecond = 15.0f;
  uint32_t m_FrameCount = 0;
  int32_t m_XOffset = 0;
  int32_t m_YOffset = 0;
  uint32_t m_JPEGQuality = 80;  // 0 to 100
  uint32_t m_CurrentFrame = 0;
  uint32_t m_FrameSlots = 0;  // entries of m_ppFrames
};
