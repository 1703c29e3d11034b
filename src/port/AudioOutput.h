// The sound output: what the sound device expects of the platform's sound interface. It
// has the shape of that interface: the output object itself (which may be missing when
// the machine has no sound), and a primary buffer whose format is the format of the mix
// and which plays for as long as the output is up.
//
// On SDL the primary buffer is one audio device whose callback runs the mixer on SDL's
// audio thread. The mixer adds up the virtual sound buffers that exist into the primary
// format; with none it writes silence. The mixer's state is shared with that thread and
// is only touched under the mixer's lock.
//
// A fake output stands in for tests: its play cursor moves only when the test advances
// it, which runs the same mixer into a capture, and it can be told to fail each step.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace port {

struct AudioFormat {
  uint16_t channels = 2;
  uint16_t bits = 16;     // 8 (unsigned samples) or 16 (signed samples)
  uint32_t rate = 44100;  // frames a second

  uint32_t BlockAlign() const { return static_cast<uint32_t>(bits / 8) * channels; }
  bool operator==(const AudioFormat&) const = default;
};

class AudioMixer;

// A virtual sound buffer: PCM data in its own format, played into the mix at its own
// frequency, volume and pan, once or looping. A duplicate shares the sample block of its
// source but plays on its own. Cursors are byte offsets into the block; the write cursor
// runs a short lead ahead of the play cursor, as on sound hardware.
class AudioBuffer {
 public:
  AudioBuffer(const AudioBuffer&) = delete;
  AudioBuffer& operator=(const AudioBuffer&) = delete;
  ~AudioBuffer();

  const AudioFormat& Format() const { return m_Format; }
  uint32_t Bytes() const { return m_Bytes; }
  // Up to two regions covering bytes from offset, wrapping at the end; false when offset
  // or bytes lie outside the buffer. The memory stays valid while the buffer lives; while
  // the buffer plays, write only between the write cursor and the play cursor.
  bool Lock(uint32_t offset, uint32_t bytes, uint8_t** region1, uint32_t* length1, uint8_t** region2,
            uint32_t* length2);
  void Play(bool looping);
  void Stop();
  bool IsPlaying() const;
  bool SetCurrentPosition(uint32_t offset);
  void GetCurrentPosition(uint32_t* play, uint32_t* write) const;
  void SetVolume(int32_t volume);  // hundredths of a decibel, 0 full, -10000 silent
  void SetPan(int32_t pan);        // hundredths of a decibel, negative lowers the right
  void SetFrequency(uint32_t hz);
  int32_t GetVolume() const;
  int32_t GetPan() const;
  uint32_t GetFrequency() const;

 private:
  friend class AudioMixer;
  AudioBuffer(AudioMixer* mixer, const AudioFormat& format, std::shared_ptr<std::vector<uint8_t>> samples);
  void MixInto(int32_t* sum, uint32_t frames, uint16_t channels, uint32_t outputRate);
  void UpdateGains();
  std::mutex& MixerLock() const;

  AudioMixer* m_pMixer;  // null once the mixer is gone
  AudioFormat m_Format;
  std::shared_ptr<std::vector<uint8_t>> m_pSamples;  // shared with duplicates
  uint32_t m_Bytes;
  uint32_t m_Frames;
  // Under the mixer's lock:
  bool m_bPlaying = false;
  bool m_bLooping = false;
  uint64_t m_Position = 0;  // frames in 32.32 fixed point
  int32_t m_Volume = 0;
  int32_t m_Pan = 0;
  uint32_t m_Frequency;
  float m_LeftGain = 1.0f, m_RightGain = 1.0f;
};

// Mixes the virtual buffers that exist into signed 16-bit frames of the primary format.
class AudioMixer {
 public:
  AudioMixer() = default;
  // Buffers that outlive the mixer stop and stay usable on their own.
  ~AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  // frames frames of channels interleaved samples each, at rate frames a second.
  void Mix(int16_t* out, uint32_t frames, uint16_t channels, uint32_t rate);
  uint32_t VoiceCount();
  // Frames produced since construction, on whichever thread mixed them.
  uint64_t FramesMixed() const { return m_FramesMixed.load(); }

  // A silent buffer of bytes (whole frames of the format); null for a bad format or size.
  std::unique_ptr<AudioBuffer> CreateBuffer(const AudioFormat& format, uint32_t bytes);
  // A buffer over the same samples, stopped, at the source's frequency, volume and pan.
  std::unique_ptr<AudioBuffer> DuplicateBuffer(const AudioBuffer& source);

 private:
  friend class AudioBuffer;

  std::mutex m_Lock;
  std::vector<AudioBuffer*> m_Buffers;
  std::vector<int32_t> m_Sum;
  std::atomic<uint64_t> m_FramesMixed{0};
};

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;

  // The output object: false when the machine has no sound output.
  virtual bool Open() = 0;
  virtual bool IsOpen() const = 0;
  // Releases the primary buffer, then the output object.
  virtual void Close() = 0;

  // The primary buffer, in the format last set (16-bit stereo 44100 Hz at first).
  virtual bool CreatePrimary() = 0;
  virtual bool HasPrimary() const = 0;
  virtual bool GetPrimaryFormat(AudioFormat& out) const = 0;
  // False when the output refuses the format; the old one stays.
  virtual bool SetPrimaryFormat(const AudioFormat& format) = 0;
  // Starts the primary buffer; it plays until released.
  virtual bool PlayPrimary() = 0;
  virtual bool IsPrimaryPlaying() const = 0;
  virtual void ReleasePrimary() = 0;

  // Buffers need the output object; null without it.
  std::unique_ptr<AudioBuffer> CreateBuffer(const AudioFormat& format, uint32_t bytes);
  std::unique_ptr<AudioBuffer> DuplicateBuffer(const AudioBuffer& source);

  AudioMixer& Mixer() { return m_Mixer; }

 private:
  AudioMixer m_Mixer;
};

// The output the sound device uses: the SDL one unless a test installed another.
AudioOutput* GetAudioOutput();
// Installs an output (null restores the SDL one); returns the previous.
AudioOutput* SetAudioOutput(AudioOutput* output);

class FakeAudioOutput : public AudioOutput {
 public:
  bool Open() override;
  bool IsOpen() const override { return m_Open; }
  void Close() override;
  bool CreatePrimary() override;
  bool HasPrimary() const override { return m_Primary; }
  bool GetPrimaryFormat(AudioFormat& out) const override;
  bool SetPrimaryFormat(const AudioFormat& format) override;
  bool PlayPrimary() override;
  bool IsPrimaryPlaying() const override { return m_Playing; }
  void ReleasePrimary() override;

  // Moves the play cursor by frames while the primary plays, appending the mix to the
  // capture; answers the frames played.
  uint32_t Advance(uint32_t frames);
  uint64_t PlayCursor() const { return m_PlayCursor; }  // frames played since creation
  const std::vector<int16_t>& Captured() const { return m_Captured; }

  // What the fake refuses.
  bool m_bFailOpen = false;
  uint32_t m_PrimaryFailures = 0;  // the next this many primary creations fail
  std::vector<uint32_t> m_RefusedRates;

  // What the device asked of it.
  std::vector<AudioFormat> m_FormatRequests;
  uint32_t m_OpenCalls = 0;
  uint32_t m_PrimaryCalls = 0;
  uint32_t m_CloseCalls = 0;

 private:
  bool m_Open = false;
  bool m_Primary = false;
  bool m_Playing = false;
  AudioFormat m_Format;
  uint64_t m_PlayCursor = 0;
  std::vector<int16_t> m_Captured;
};

}  // namespace port
