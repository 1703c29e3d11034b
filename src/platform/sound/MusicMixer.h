// The music mixer: three variants of one piece (full mix, medium mix, ambient) switched with
// a cross-fade, the new variant started at the same place when it is another mix of the same
// song, and a one-off song mixed in on a second stream over the ambient track.
#pragma once

#include <cstdint>
#include <memory>

#include "object/Object.h"

class CSoundStream;

class CMusicMixerData : public CObject {
  DECLARE_CLASS_INFO(CMusicMixerData, CObject)
 public:
  CMusicMixerData() { ConstructOwnProperties(); }
  ~CMusicMixerData() override { DestructOwnProperties(); }
  float m_fSecondsToSwitch = 5.0f;
  int32_t m_Songs[3] = {0, 0, 0};  // full, medium, ambient: music-list indices

 private:
  static void RegisterProperties(ClassInfo* info);
};

// The mixer's view of a stream, so the logic can run over fakes.
class CMixerStream {
 public:
  virtual ~CMixerStream() = default;
  virtual bool Open(const char* path, bool looping) = 0;
  virtual void Stop() = 0;
  virtual void Service() = 0;
  virtual bool IsPlaying() = 0;
  virtual void SetVolume(int32_t volume) = 0;
  virtual int32_t GetVolume() = 0;
  virtual bool SetSecondReader(const char* path, float mixFactor, bool freeRunning) = 0;
  virtual bool PromoteSecondReader() = 0;
  virtual void SetMixFactor(float factor) = 0;
};

// What the mixer takes from around it: the music list, the player's volume and its streams.
class CMusicMixerHost {
 public:
  virtual ~CMusicMixerHost() = default;
  virtual uint32_t GetSongCount();
  virtual const char* GetSongPath(int32_t index);
  virtual int32_t GetPlayerVolume();
  virtual int32_t GetVolumeOffset();
  virtual std::unique_ptr<CMixerStream> CreateStream();
};

class CMusicMixer : public CObject {
  DECLARE_CLASS_INFO(CMusicMixer, CObject)
 public:
  enum : uint32_t { SLOT_FULL = 0, SLOT_MEDIUM = 1, SLOT_AMBIENT = 2, SLOT_NONE = 3 };

  CMusicMixer();
  ~CMusicMixer() override;

  // Null: the program's own music list, player and streams. Not owned.
  void SetHost(CMusicMixerHost* host);
  void SetStartSlot(uint32_t slot);
  void ClearChangedFlags();
  bool SetSlotSong(uint32_t slot, int32_t song);
  bool SwitchTo(uint32_t slot);
  void MixInSong(int32_t index);
  void RevertFromMixedInSong(float seconds);
  void Update(float seconds);

  CMusicMixerData& GetData() { return m_Data; }
  uint32_t GetCurrentSlot() const { return m_CurrentSlot; }
  uint32_t GetQueuedSlot() const { return m_QueuedSlot; }
  uint32_t GetPendingSlot() const { return m_PendingSlot; }
  float GetSecondsPassed() const { return m_fSecondsPassed; }
  float GetMixinFadeTime() const { return m_fMixinFadeTime; }
  CMixerStream* GetMainStream();
  CMixerStream* GetMixinStream();

 private:
  static void RegisterProperties(ClassInfo* info);
  CMusicMixerHost& Host();
  void EnsureStreams();

  float m_fSecondsPassed = 0.0f;
  float m_fMixinFadeTime = 0.0f;
  float m_fMixinFadePassed = 0.0f;
  CMusicMixerData m_Data;
  uint32_t m_CurrentSlot = SLOT_AMBIENT;
  uint32_t m_QueuedSlot = SLOT_AMBIENT;
  uint32_t m_PendingSlot = SLOT_NONE;
  uint8_t m_bChanged[3] = {0, 0, 0};
  int32_t m_MixedInSong = -1;
  int32_t m_LastVolumeOffset = 0;
  CMusicMixerHost* m_pHost = nullptr;
  std::unique_ptr<CMixerStream> m_pMain;
  std::unique_ptr<CMixerStream> m_pMixin;
};

CMusicMixer* GetMusicMixer();
void InitMusicMixer(uint32_t startSlot);
