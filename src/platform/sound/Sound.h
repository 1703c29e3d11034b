// Sounds: short samples held whole in memory, each played through a buffer of its own.
//
// A sound is made empty by the sound device and told its file name once; with a deferred
// load it keeps only the name (or, after PreloadFileData, the name of a memory copy of the
// file) and decodes on first use: every operation that needs the data calls Resolve.
// One buffer plays once at a time, so a sound keeps a chain of copies that share its
// samples. Playing with mode 1 a sound that already plays starts the first idle copy,
// making a new one when all are busy, at most once per game update and within the
// device's voice limit. A copy made from a sound that is still deferred completes on first
// use, keeping its own volume, pan, looping and exempt flag.
//
// CSound holds this logic; CSdlSound supplies the buffer, a virtual buffer of the port
// layer's audio output. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/DString.h"

namespace port {
class AudioBuffer;
}

class CSound {
 public:
  enum : uint32_t {
    SOUND_EXEMPT = 1,  // not counted against the voice limit, not touched by the temporary change
    SOUND_STEREO = 4,
    SOUND_LOOPING = 8,
    SOUND_LOADED = 0x10,
    SOUND_PAUSED = 0x20,
    SOUND_16BIT = 0x40,
  };

  static constexpr uint32_t kDefaultFrequency = 22050;

  CSound() = default;
  CSound(const CSound&) = delete;
  CSound& operator=(const CSound&) = delete;
  // Deletes the copy chain; sounds waiting to become copies of this one stop waiting.
  virtual ~CSound();

  virtual void Reset();
  // Makes this sound a copy of source; false while source is still deferred (the copy then
  // completes on first use) or when the output cannot duplicate it.
  virtual bool CopyFrom(CSound* source);
  // Mode 0 restarts the sound; mode 1 lets a playing sound go on and plays a copy. True
  // when a buffer started.
  virtual bool Play(int32_t mode);
  // Hands a mapped volume to the output.
  virtual bool ApplyVolume(int32_t mappedVolume) = 0;
  // Hz; rates outside [100, 100000] are ignored.
  virtual bool SetFrequency(uint32_t hz);
  virtual bool SetPan(int32_t pan);
  // Takes the sound off the playing list; true when it was playing.
  virtual bool Stop() = 0;
  // Frees the sample data and the copy chain; the sound can be loaded again.
  virtual bool Release();
  virtual bool IsPlaying() = 0;
  virtual bool LoadFromFile(const char* fileName, uint32_t openFlags) = 0;

  // Deferred: only the name is kept and the file is read on first use.
  bool Load(const char* fileName, bool looping, bool deferred, uint32_t openFlags);
  // Completes a deferred load or a pending copy.
  void Resolve();
  // Reads a deferred file's bytes into memory; decoding still waits for first use.
  void PreloadFileData();
  // complete: Resolve, else PreloadFileData.
  void PrepareSound(bool complete);
  // Stores the own volume and applies it as the device maps it.
  bool SetVolume(int32_t ownVolume);
  // Pausing stops the sound; resuming plays it from the start.
  void SetPaused(bool paused);
  uint32_t GetFrequency();
  uint32_t GetNativeFrequency();
  double GetDurationSeconds();
  // The first member of the chain that is free to play, growing the chain when all are
  // busy; null when this sound was already handed out in this update.
  CSound* Sound_GetAnAvailableCopy();
  // When the sound no longer plays it leaves the playing list.
  bool IsPlayingAndTidy();
  static bool StopAndDelete(CSound* sound);

  void SetLooping(bool looping) { SetFlag(SOUND_LOOPING, looping); }
  void SetExempt(bool exempt) { SetFlag(SOUND_EXEMPT, exempt); }
  void SetGroup(int32_t group) { m_Group = group; }
  int32_t GetGroup() const { return m_Group; }
  bool IsExempt() const { return (m_Flags & SOUND_EXEMPT) != 0; }
  bool IsLooping() const { return (m_Flags & SOUND_LOOPING) != 0; }
  bool IsLoaded() const { return (m_Flags & SOUND_LOADED) != 0; }
  bool IsPaused() const { return (m_Flags & SOUND_PAUSED) != 0; }
  bool IsStereo() const { return (m_Flags & SOUND_STEREO) != 0; }
  bool Is16Bit() const { return (m_Flags & SOUND_16BIT) != 0; }
  uint32_t GetFlags() const { return m_Flags; }
  int32_t GetOwnVolume() const { return m_OwnVolume; }
  int32_t GetPan() const { return m_Pan; }
  uint32_t GetDataBytes() const { return m_DataBytes; }
  const DString& GetPendingFileName() const { return m_PendingFileName; }
  CSound* GetPendingSource() const { return m_pPendingSource; }
  uint32_t GetTickStamp() const { return m_TickStamp; }
  CSound* GetNextCopy() const { return m_pNextCopy; }
  int32_t GetListIndex() const { return m_ListIndex; }
  void SetListIndex(int32_t index) { m_ListIndex = index; }
  CSound* GetNextPlaying() const { return m_pNextPlaying; }
  void SetNextPlaying(CSound* next) { m_pNextPlaying = next; }

 protected:
  friend class CSoundDevice;  // the device unlinks sounds from its playing list

  void SetFlag(uint32_t flag, bool on) { m_Flags = on ? (m_Flags | flag) : (m_Flags & ~flag); }
  void SetPendingSource(CSound* source);
  // Stops, forgets the data (and its count on the device) and deletes the copy chain.
  void DropDataAndCopies();
  // What a copy takes over from its source.
  void CopyBaseFields(const CSound& source);

  int32_t m_Group = 0;
  uint32_t m_DataBytes = 0;   // 0 for a copy
  DString m_PendingFileName;  // empty when no load is deferred; may be a memory-file name
  CSound* m_pPendingSource = nullptr;
  uint32_t m_Flags = 0;
  uint32_t m_Frequency = kDefaultFrequency;
  uint32_t m_TickStamp = 0;          // the device tick at which this sound was last handed out
  CSound* m_pNextCopy = nullptr;     // owned
  CSound* m_pNextPlaying = nullptr;  // not owned
  uint32_t m_NativeFrequency = kDefaultFrequency;
  int32_t m_Pan = 0;
  int32_t m_ListIndex = -1;
  int32_t m_OwnVolume = 0;

 private:
  std::vector<CSound*> m_Waiting;  // sounds whose pending source this is
  bool m_bResolving = false;
};

// A sound of the SDL sound device.
class CSdlSound : public CSound {
 public:
  // The most sample data one sound may hold.
  static constexpr uint32_t kMaxDataBytes = 256u << 20;

  CSdlSound();
  ~CSdlSound() override;

  void Reset() override;
  bool CopyFrom(CSound* source) override;
  bool Play(int32_t mode) override;
  bool ApplyVolume(int32_t mappedVolume) override;
  bool SetFrequency(uint32_t hz) override;
  bool SetPan(int32_t pan) override;
  bool Stop() override;
  bool Release() override;
  bool IsPlaying() override;
  bool LoadFromFile(const char* fileName, uint32_t openFlags) override;

  const port::AudioBuffer* GetBuffer() const { return m_pBuffer.get(); }

 private:
  std::unique_ptr<port::AudioBuffer> m_pBuffer;
};
