// The sound device: the one object through which every sound reaches the speakers.
//
// CSoundDevice holds everything that does not depend on the output: the list of sounds
// that play (newest first, chained through each sound's own link and not owned), the
// voice limit per group, the tick counter that lets a sound be handed out once per game
// update, the mapping of the volume settings onto each sound, load statistics, and the
// functions to run when sound output shuts down. CSdlSoundDevice is its one
// implementation: it opens the port layer's audio output and its primary buffer.
//
// Volumes are hundredths of a decibel: 0 is full, -10000 silence, and -3333 and below
// count as silent. A sound's output volume is (v + 3333) x master scale - 3333, where v
// is its own volume plus the temporary change (unless exempt) plus the volume offset,
// clamped to [-10000, 0].
//
// When the output cannot open, Init answers false and the program runs without sound:
// every operation that needs the output does nothing and answers false. Everything runs
// on the main thread; the device takes no locks.
#pragma once

#include <cstdint>
#include <vector>

#include "core/DString.h"
#include "platform/sound/Sound.h"

class CSoundDevice;
class CMusicStream;

class CSoundDevice {
 public:
  using ShutdownCallback = void (*)();

  CSoundDevice() = default;
  CSoundDevice(const CSoundDevice&) = delete;
  CSoundDevice& operator=(const CSoundDevice&) = delete;
  virtual ~CSoundDevice();

  // Opens the output; false leaves the program without sound.
  virtual bool Init() = 0;
  // Runs the shutdown callbacks; the implementation then releases the output.
  virtual void Shutdown();
  virtual void AddShutdownCallback(ShutdownCallback callback);
  // A new, empty sound of the implementation's kind, already reset; the caller owns it.
  virtual CSound* CreateSound() = 0;
  virtual bool SetStereo(bool stereo);
  // Whether the output object and its primary buffer exist.
  virtual bool HasOutput() const = 0;
  virtual bool HasPrimaryBuffer() const = 0;

  // Each callback once, in the order of registration; then none is left.
  void ShutdownBase();
  // Once at the start of every game update.
  void Tick() { ++m_TickCounter; }
  bool InitBase();

  bool SetVoiceLimit(uint32_t limit);
  bool SetMasterVolumeScale(float scale);
  void SetVolumeOffset(int32_t offset) { m_VolumeOffset = offset; }
  bool SetTempVolumeReduction(bool on);

  void NoteSoundLoaded(uint32_t bytes);
  void NoteSoundUnloaded(uint32_t bytes);

  bool AddToPlayingList(CSound* sound);
  bool IsOnPlayingList(const CSound* sound) const;
  bool Sound_RemoveFromPlayingList(CSound* sound);
  // Sounds of the group (-1: all) that play; sounds that stopped by themselves leave the list.
  uint32_t CountPlaying(int32_t group);
  // Re-applies the volume of every playing sound that is not exempt with that change.
  void Sound_AdjustTempSoundVolumes(int32_t change);
  bool Sound_StopAllSounds();
  int32_t MapVolume(int32_t ownVolume, bool exempt) const;

  // Reads the sound settings once at start-up, correcting and writing back values out of
  // range; answers the music player, whose volume it sets.
  CMusicStream* ApplySoundSettings();

  uint32_t GetVoiceLimit() const { return m_VoiceLimit; }
  uint32_t GetTickCounter() const { return m_TickCounter; }
  uint32_t GetPeakLoadedSounds() const { return m_PeakLoadedSounds; }
  uint32_t GetPeakLoadedBytes() const { return m_PeakLoadedBytes; }
  uint32_t GetLoadedSounds() const { return m_LoadedSounds; }
  uint32_t GetLoadedBytes() const { return m_LoadedBytes; }
  float GetMasterVolumeScale() const { return m_MasterVolumeScale; }
  int32_t GetVolumeOffset() const { return m_VolumeOffset; }
  bool IsStereo() const { return m_bStereo != 0; }
  int32_t GetTempChange() const { return m_TempChange; }
  CSound* GetPlayingList() const { return m_pPlaying; }
  uint32_t GetShutdownCallbackCount() const { return static_cast<uint32_t>(m_ShutdownCallbacks.size()); }

 protected:
  int32_t MapVolumeWithChange(int32_t ownVolume, bool exempt, int32_t change) const;

  uint32_t m_VoiceLimit = 16;
  uint32_t m_TickCounter = 1;
  uint32_t m_PeakLoadedSounds = 0;
  uint32_t m_PeakLoadedBytes = 0;
  CSound* m_pPlaying = nullptr;  // the newest; not owned
  uint32_t m_LoadedSounds = 0;
  float m_MasterVolumeScale = 0.0f;  // 0 until the settings are applied
  int32_t m_VolumeOffset = 0;
  uint32_t m_LoadedBytes = 0;
  uint8_t m_bStereo = 0;
  int32_t m_TempChange = 0;  // -400 while the temporary reduction is on
  std::vector<ShutdownCallback> m_ShutdownCallbacks;
};

// The device on the port layer's audio output (SDL, or a fake a test installed).
class CSdlSoundDevice : public CSoundDevice {
 public:
  bool Init() override;
  void Shutdown() override;
  CSound* CreateSound() override;
  bool SetStereo(bool stereo) override;
  bool HasOutput() const override;
  bool HasPrimaryBuffer() const override;

  // Does nothing without a primary buffer; a refused rate falls back to 22100 Hz once.
  void SetPrimaryFormat(bool stereo, uint16_t bits, uint32_t rate);
};

void SetSoundDevice(CSoundDevice* device);
// The process's device; the SDL device unless another was set.
CSoundDevice* GetSoundDevice();
// The device set now, or null; never installs one (sounds that die at exit use it).
CSoundDevice* FindSoundDevice();
// Makes the static CSdlSoundDevice the device; runs at program load.
void InstallSdlSoundDevice();
