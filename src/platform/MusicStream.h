// Streamed music. CSoundStream is a stream that plays one file from a reader; the music
// player CMusicStream is a stream that picks tracks, fades between them and follows the
// music volume setting. There is one music player, made on first use; the sound device
// deletes it when sound output shuts down.
//
// A stream has state only while the sound output exists; without it every operation does
// nothing and answers false. No sound file reader exists yet, so a stream cannot open a
// file: Open answers false with a stop requested, which the player takes as a track that
// cannot play and turns its music off (volume -3333) until a volume is set again.
//
// Volumes are hundredths of a decibel; -3333 and below is off. The player's effective
// volume during a fade falls linearly from its volume to volume - 3333 over the fade.
#pragma once

#include <cstdint>
#include <memory>

class CSoundStream {
 public:
  CSoundStream();
  CSoundStream(const CSoundStream&) = delete;
  CSoundStream& operator=(const CSoundStream&) = delete;
  virtual ~CSoundStream();

  bool Open(const char* fileName, uint32_t startByte, bool looping);
  void Stop();
  void Close();
  // The per-frame call of the main thread.
  void Service();
  bool IsPlaying() const;
  // The stream's own volume; the device's volume offset is added on the way out.
  void SetVolume(int32_t volume);
  int32_t GetVolume() const;
  bool HasState() const { return m_pState != nullptr; }
  bool IsThreaded() const { return m_bThreaded != 0; }
  bool IsStopRequested() const;

 protected:
  struct State {
    int32_t m_Volume = 0;
    int32_t m_Pan = 0;
    uint32_t m_Frequency = 0;
    uint8_t m_bPlaying = 0;
    uint8_t m_bStopRequested = 0;
  };

  std::unique_ptr<State> m_pState;
  uint8_t m_bThreaded = 1;
};

class CMusicStream : public CSoundStream {
 public:
  static constexpr uint32_t kTrackNameSize = 255;

  CMusicStream();

  // The player's volume (the music volume setting); -3333 means off.
  void SetVolume(int32_t volume) { m_Volume = volume; }
  int32_t GetVolume() const { return m_Volume; }

  // Null or empty: the next track of the play order.
  void SetPendingTrack(const char* name);
  bool PlayTrack(const char* name);
  void Refresh();
  void FadeToTrack(float seconds, const char* name);
  void FadeOut(float seconds);
  // Once per game update.
  void Update(float seconds);

  // The volume heard now: the volume lowered by the part of the fade that has passed.
  int32_t GetEffectiveVolume() const;
  const char* GetPendingTrack() const { return m_PendingTrack; }
  const char* GetNextTrack() const { return m_NextTrack; }
  bool IsFading() const { return m_bFading != 0; }
  bool IsActive() const { return m_bActive != 0; }
  bool SwitchesAfterFade() const { return m_bSwitchAfterFade != 0; }
  float GetFadeDuration() const { return m_FadeDuration; }
  float GetFadeElapsed() const { return m_FadeElapsed; }

 private:
  int32_t m_Volume = 0;
  char m_PendingTrack[kTrackNameSize] = {};
  char m_NextTrack[kTrackNameSize] = {};
  uint8_t m_bFading = 0;
  uint8_t m_bActive = 0;
  uint8_t m_bSwitchAfterFade = 0;
  float m_FadeDuration = 0.0f;
  float m_FadeElapsed = 0.0f;
};

// The music player, made on first call; its deletion is a shutdown callback of the device.
CMusicStream* GetMusicStream();
