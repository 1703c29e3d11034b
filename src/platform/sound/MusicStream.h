// Streamed music. CSoundStream plays one file from a sound reader through a ring buffer of
// 200,000 bytes that loops; the refill tops up the part already played, 40,000 bytes or more
// at a time. The music player CMusicStream is a stream that picks its tracks from the music
// list, fades between them and follows the music volume setting. There is one music player,
// made on first use; the sound device deletes it when sound output shuts down.
//
// The refill runs every 50 ms on a timer thread of the stream's own ("Use Threaded Stream",
// default 1); with the setting at 0 the main thread runs it from Service. It shares only the
// stream's state with the main thread. Its in-callback flag is taken with one test-and-set:
// the refill returns at once while the flag is held, and the main thread holds the flag
// whenever it replaces or deletes a reader or the buffer, so neither ever sees the other
// half-way. The counters both sides read are atomics. Stopping is asked of the refill (stop
// requested), which silences, stops and rewinds the buffer; the main thread then ends the
// timer and deletes the readers.
//
// The timer thread allocates nothing from the small-block pool: the refill touches only the
// state, the buffer memory (through the output's lock for cursors) and the readers.
//
// A second reader of the same PCM format can be mixed into the main one with a cross-fade
// factor t (1 keeps the main reader, 0 only the second) and later promoted to be the main
// reader.
//
// Volumes are hundredths of a decibel; -3333 and below is off. The player's effective
// volume during a fade falls linearly from its volume to volume - 3333 over the fade.
#pragma once

#include <cstdint>
#include <memory>

namespace port {
class AudioBuffer;
}

class CSoundStream {
 public:
  static constexpr uint32_t kRingBytes = 200000;
  static constexpr uint32_t kRefillBytes = 40000;  // the least the refill writes
  static constexpr uint32_t kTimerPeriodMs = 50;

  CSoundStream();
  CSoundStream(const CSoundStream&) = delete;
  CSoundStream& operator=(const CSoundStream&) = delete;
  virtual ~CSoundStream();

  // Starts fileName at startByte of its PCM data; false (with a stop requested) when the
  // file cannot be read or the buffer cannot be made.
  bool Open(const char* fileName, uint32_t startByte, bool looping);
  void Stop();
  // Stops, ends the timer and frees everything; the stream does nothing afterwards.
  void Close();
  // The per-frame call of the main thread.
  void Service();
  bool IsPlaying() const;
  // The stream's own volume; the device's volume offset is added on the way out.
  void SetVolume(int32_t volume);
  int32_t GetVolume() const;
  // False without state, when the file cannot be read or its format differs from the main
  // reader's. freeRunning: the second reader starts where it is instead of at the main
  // reader's position.
  bool SetSecondReader(const char* fileName, float mixFactor, bool freeRunning);
  // The second reader becomes the main one; false only without state.
  bool PromoteSecondReader();
  bool SetMixFactor(float factor);

  // The refill: the periodic callback of the timer, or of Service when unthreaded.
  static void TimerCallback(void* state);

  bool HasState() const { return m_pState != nullptr; }
  bool IsThreaded() const { return m_bThreaded != 0; }
  bool IsStopRequested() const;
  bool HasTimer() const;
  bool HasReader() const;
  bool HasSecondReader() const;
  float GetMixFactor() const;
  uint32_t GetTotalBytes() const;
  uint32_t GetRemaining() const;
  uint32_t GetWritePosition() const;
  int32_t GetTail() const;
  bool IsEnded() const;
  // The ring buffer; null before the first Open.
  port::AudioBuffer* GetBuffer() const;

  struct State;

 protected:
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
  // -1: the next track of the play order.
  void SetPendingTrackByIndex(int32_t index);
  // A name that is already playing keeps playing.
  bool PlayTrack(const char* name);
  bool PlayTrackByIndex(int32_t index);
  void Refresh();
  void FadeToTrack(float seconds, const char* name);
  void FadeToTrackByIndex(float seconds, int32_t index);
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

// The music player, made on first call with the music list scanned in shuffled order; its
// deletion is a shutdown callback of the device.
CMusicStream* GetMusicStream();
