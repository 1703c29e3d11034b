/*
 * Mixes virtual sound buffers into signed 16-bit output and drives the device that asks for it. An
 * output creates buffers through its mixer, which keeps plain pointers to them while the caller
 * owns them. Each pass adds the playing buffers into a 32-bit sum, resampled and scaled by their
 * gains, then clamps the result. With SDL a device callback starts the pass; the fake output
 * starts it from Advance. Buffer state and the buffer list change under the mixer's lock. An
 * output must be opened, then given a primary, then played before anything is mixed.
 */
#include "port/AudioOutput.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include <SDL.h>

namespace port {

namespace {

constexpr int32_t kSilentVolume = -10000;

// Turns hundredths of a decibel into a linear factor: 0 gives 1.0 and -2000 gives 10^-1 = 0.1. At
// the floor the result is exactly 0, where the formula would still leave a tiny 10^-5.
float DecibelGain(int32_t hundredths) {
  if (hundredths <= kSilentVolume) return 0.0f;
  return std::pow(10.0f, static_cast<float>(hundredths) / 2000.0f);
}

// Passing this test also means BlockAlign is at least 1, which the buffer code divides by.
bool IsUsableFormat(const AudioFormat& format) {
  return format.channels >= 1 && format.channels <= 2 && (format.bits == 8 || format.bits == 16) &&
         format.rate >= 100 && format.rate <= 200000;
}

}  // namespace

// The sizes are read from the member, since the parameter has already been moved from; this relies
// on m_pSamples being declared before m_Bytes and m_Frames. A trailing partial frame is not
// counted: 10 bytes of 4-byte frames give 2 frames.
AudioBuffer::AudioBuffer(AudioMixer* mixer, const AudioFormat& format,
                         std::shared_ptr<std::vector<uint8_t>> samples)
    : m_pMixer(mixer),
      m_Format(format),
      m_pSamples(std::move(samples)),
      m_Bytes(static_cast<uint32_t>(m_pSamples->size())),
      m_Frames(m_Bytes / format.BlockAlign()),
      m_Frequency(format.rate) {}

// Taking the lock waits for a running mix to end, so the mixer cannot be left using a pointer to a
// destroyed buffer.
AudioBuffer::~AudioBuffer() {
  std::lock_guard<std::mutex> hold(MixerLock());
  if (m_pMixer == nullptr) return;
  std::vector<AudioBuffer*>& buffers = m_pMixer->m_Buffers;
  buffers.erase(std::remove(buffers.begin(), buffers.end(), this), buffers.end());
}

std::mutex& AudioBuffer::MixerLock() const {
  // A buffer whose output is gone plays nowhere; its own calls still need a lock.
  static std::mutex s_Orphans;
  return m_pMixer != nullptr ? m_pMixer->m_Lock : s_Orphans;
}

AudioMixer::~AudioMixer() {
  std::lock_guard<std::mutex> hold(m_Lock);
  for (AudioBuffer* buffer : m_Buffers) {
    // Clearing the back pointer keeps the buffer's destructor and later calls away from the
    // destroyed mixer; MixerLock then falls back to the shared orphan lock.
    buffer->m_pMixer = nullptr;
    buffer->m_bPlaying = false;
  }
}

bool AudioBuffer::Lock(uint32_t offset, uint32_t bytes, uint8_t** region1, uint32_t* length1,
                       uint8_t** region2, uint32_t* length2) {
  if (offset >= m_Bytes || bytes > m_Bytes) return false;
  uint8_t* data = m_pSamples->data();
  // With 100 bytes, offset 80 and a request for 30, the first region gets 20 bytes at 80 and the
  // second gets 10 at the start. Without a wrap the second region is null with length 0.
  uint32_t first = std::min(bytes, m_Bytes - offset);
  *region1 = data + offset;
  *length1 = first;
  *region2 = bytes > first ? data : nullptr;
  *length2 = bytes - first;
  return true;
}

// The position is left alone, so playing after Stop resumes where the buffer halted; rewinding
// takes SetCurrentPosition(0).
void AudioBuffer::Play(bool looping) {
  std::lock_guard<std::mutex> hold(MixerLock());
  m_bLooping = looping;
  m_bPlaying = true;
}

void AudioBuffer::Stop() {
  std::lock_guard<std::mutex> hold(MixerLock());
  m_bPlaying = false;
}

bool AudioBuffer::IsPlaying() const {
  std::lock_guard<std::mutex> hold(MixerLock());
  return m_bPlaying;
}

bool AudioBuffer::SetCurrentPosition(uint32_t offset) {
  if (offset >= m_Bytes) return false;
  std::lock_guard<std::mutex> hold(MixerLock());
  // The offset is rounded down to a whole frame and the fraction cleared: offset 10 with 4-byte
  // frames becomes frame 2, which reads back as byte 8.
  m_Position = static_cast<uint64_t>(offset / m_Format.BlockAlign()) << 32;
  return true;
}

void AudioBuffer::GetCurrentPosition(uint32_t* play, uint32_t* write) const {
  std::lock_guard<std::mutex> hold(MixerLock());
  uint32_t block = m_Format.BlockAlign();
  uint32_t played = static_cast<uint32_t>(m_Position >> 32) * block;
  // About 10 ms of data ahead of the play cursor is already on its way out.
  uint32_t lead = m_bPlaying ? block * std::max<uint32_t>(1, m_Format.rate / 100) : 0;
  if (play != nullptr) *play = played;
  if (write != nullptr) *write = static_cast<uint32_t>((static_cast<uint64_t>(played) + lead) % m_Bytes);
}

void AudioBuffer::SetVolume(int32_t volume) {
  std::lock_guard<std::mutex> hold(MixerLock());
  m_Volume = std::clamp(volume, kSilentVolume, 0);
  UpdateGains();
}

void AudioBuffer::SetPan(int32_t pan) {
  std::lock_guard<std::mutex> hold(MixerLock());
  m_Pan = std::clamp(pan, -10000, 10000);
  UpdateGains();
}

void AudioBuffer::SetFrequency(uint32_t hz) {
  std::lock_guard<std::mutex> hold(MixerLock());
  m_Frequency = hz == 0 ? m_Format.rate : hz;  // 0 restores the data's own rate
}

int32_t AudioBuffer::GetVolume() const {
  std::lock_guard<std::mutex> hold(MixerLock());
  return m_Volume;
}

int32_t AudioBuffer::GetPan() const {
  std::lock_guard<std::mutex> hold(MixerLock());
  return m_Pan;
}

uint32_t AudioBuffer::GetFrequency() const {
  std::lock_guard<std::mutex> hold(MixerLock());
  return m_Frequency;
}

// The caller must hold the mixer's lock. Pan only ever attenuates the opposite side: volume 0 with
// pan 2000 gives left 0.1 and right 1.0.
void AudioBuffer::UpdateGains() {
  float gain = DecibelGain(m_Volume);
  m_LeftGain = gain * (m_Pan > 0 ? DecibelGain(-m_Pan) : 1.0f);
  m_RightGain = gain * (m_Pan < 0 ? DecibelGain(m_Pan) : 1.0f);
}

// Nearest-sample resampling: the position steps by the buffer's frequency over the
// output rate in 32.32 fixed point.
void AudioBuffer::MixInto(int32_t* sum, uint32_t frames, uint16_t channels, uint32_t outputRate) {
  if (m_Frames == 0 || outputRate == 0) {
    m_bPlaying = false;
    return;
  }
  const uint8_t* data = m_pSamples->data();
  const uint32_t block = m_Format.BlockAlign();
  // A 22050 Hz buffer in a 44100 Hz mix steps by half a frame, so each source frame is used twice.
  const uint64_t step = (static_cast<uint64_t>(m_Frequency) << 32) / outputRate;
  const uint64_t end = static_cast<uint64_t>(m_Frames) << 32;
  // SetCurrentPosition can land on a trailing partial frame, one past the last whole one; wrapping
  // here keeps the first read inside the data.
  if (m_Position >= end) m_Position %= end;
  for (uint32_t i = 0; i < frames; ++i) {
    const uint8_t* frame = data + static_cast<size_t>(m_Position >> 32) * block;
    int32_t left, right;
    if (m_Format.bits == 16) {
      int16_t l, r;
      // The samples are stored as bytes, so they are copied out rather than read through an
      // int16_t pointer.
      std::memcpy(&l, frame, 2);
      r = l;
      if (m_Format.channels == 2) std::memcpy(&r, frame + 2, 2);
      left = l;
      right = r;
    } else {
      // Unsigned 8-bit samples are centred on 128 and widened to the 16-bit range: 0 becomes
      // -32768, 128 becomes 0 and 255 becomes 32512.
      left = (static_cast<int32_t>(frame[0]) - 128) * 256;
      right = m_Format.channels == 2 ? (static_cast<int32_t>(frame[1]) - 128) * 256 : left;
    }
    int32_t outLeft = static_cast<int32_t>(static_cast<float>(left) * m_LeftGain);
    int32_t outRight = static_cast<int32_t>(static_cast<float>(right) * m_RightGain);
    if (channels == 2) {
      sum[2 * i] += outLeft;
      sum[2 * i + 1] += outRight;
    } else {
      // Mono output takes the average of both sides, so a centred sound keeps its level.
      sum[i] += (outLeft + outRight) / 2;
    }
    m_Position += step;
    if (m_Position >= end) {
      // A buffer that plays once stops after its last frame, rewound.
      if (!m_bLooping) {
        m_bPlaying = false;
        m_Position = 0;
        return;
      }
      // The remainder keeps the fractional overshoot, so a loop does not drift in pitch, and it
      // also copes with a step longer than the whole buffer.
      m_Position %= end;
    }
  }
}

void AudioMixer::Mix(int16_t* out, uint32_t frames, uint16_t channels, uint32_t rate) {
  std::lock_guard<std::mutex> hold(m_Lock);
  size_t samples = static_cast<size_t>(frames) * channels;
  // The scratch sum only grows, so just the part used by this pass is cleared and read.
  if (m_Sum.size() < samples) m_Sum.resize(samples);
  std::fill(m_Sum.begin(), m_Sum.begin() + static_cast<std::ptrdiff_t>(samples), 0);
  for (AudioBuffer* buffer : m_Buffers)
    if (buffer->m_bPlaying) buffer->MixInto(m_Sum.data(), frames, channels, rate);
  // Clamping waits until every buffer is added, so loud voices of opposite sign can still cancel
  // out.
  for (size_t i = 0; i < samples; ++i) out[i] = static_cast<int16_t>(std::clamp(m_Sum[i], -32768, 32767));
  m_FramesMixed += frames;
}

uint32_t AudioMixer::VoiceCount() {
  std::lock_guard<std::mutex> hold(m_Lock);
  uint32_t count = 0;
  for (AudioBuffer* buffer : m_Buffers)
    if (buffer->m_bPlaying) ++count;
  return count;
}

std::unique_ptr<AudioBuffer> AudioMixer::CreateBuffer(const AudioFormat& format, uint32_t bytes) {
  if (!IsUsableFormat(format) || bytes < format.BlockAlign()) return nullptr;
  // Silence is the midpoint 0x80 for unsigned 8-bit data and 0 for signed 16-bit data.
  auto samples = std::make_shared<std::vector<uint8_t>>(bytes, format.bits == 8 ? 0x80 : 0);
  // Declared before the lock guard so that, if the insertion throws, the guard is released first
  // and the buffer's destructor can take the same lock.
  std::unique_ptr<AudioBuffer> buffer(new AudioBuffer(this, format, std::move(samples)));
  std::lock_guard<std::mutex> hold(m_Lock);
  m_Buffers.push_back(buffer.get());
  return buffer;
}

// The sample block is shared, so data written through one buffer is heard in the other. Position
// and play state are not copied: the duplicate starts stopped at frame 0.
std::unique_ptr<AudioBuffer> AudioMixer::DuplicateBuffer(const AudioBuffer& source) {
  std::unique_ptr<AudioBuffer> buffer(new AudioBuffer(this, source.m_Format, source.m_pSamples));
  std::lock_guard<std::mutex> hold(m_Lock);
  buffer->m_Frequency = source.m_Frequency;
  buffer->m_Volume = source.m_Volume;
  buffer->m_Pan = source.m_Pan;
  // The fields are set directly because SetVolume and its siblings would take the lock already
  // held here, and std::mutex is not recursive.
  buffer->UpdateGains();
  m_Buffers.push_back(buffer.get());
  return buffer;
}

std::unique_ptr<AudioBuffer> AudioOutput::CreateBuffer(const AudioFormat& format, uint32_t bytes) {
  if (!IsOpen()) return nullptr;
  return m_Mixer.CreateBuffer(format, bytes);
}

std::unique_ptr<AudioBuffer> AudioOutput::DuplicateBuffer(const AudioBuffer& source) {
  if (!IsOpen()) return nullptr;
  return m_Mixer.DuplicateBuffer(source);
}

namespace {

class SdlAudioOutput : public AudioOutput {
 public:
  // Closing here stops the callback before the base class destroys the mixer it uses.
  ~SdlAudioOutput() override { Close(); }

  bool Open() override {
    // SDL counts subsystem initialisations, so a repeated Open must not add one that the single
    // quit in Close would leave unmatched.
    if (m_bOpen) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (SDL_GetCurrentAudioDriver() == nullptr) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    m_bOpen = true;
    return true;
  }

  bool IsOpen() const override { return m_bOpen; }

  void Close() override {
    ReleasePrimary();
    if (m_bOpen) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_bOpen = false;
  }

  bool CreatePrimary() override {
    if (!m_bOpen) return false;
    if (m_Device != 0) return true;
    // SDL opens devices paused, so the callback stays idle until PlayPrimary.
    m_Device = OpenDevice(m_Format, m_pContext);
    return m_Device != 0;
  }

  bool HasPrimary() const override { return m_Device != 0; }

  bool GetPrimaryFormat(AudioFormat& out) const override {
    if (m_Device == 0) return false;
    out = m_Format;
    return true;
  }

  // An open SDL device keeps its format, so a new one replaces it. Drivers that hold one
  // device at a time get the old one closed first, and back when the new one fails.
  bool SetPrimaryFormat(const AudioFormat& format) override {
    if (m_Device == 0) return false;
    if (format.channels < 1 || format.channels > 2 || (format.bits != 8 && format.bits != 16) ||
        format.rate == 0)
      return false;
    if (format == m_Format) return true;
    // The new device gets its own context because the old device's callback keeps reading
    // m_pContext until that device is closed.
    std::unique_ptr<CallbackContext> context;
    SDL_AudioDeviceID replacement = OpenDevice(format, context);
    bool accepted = true;
    if (replacement == 0) {
      SDL_CloseAudioDevice(m_Device);
      m_Device = 0;
      replacement = OpenDevice(format, context);
      if (replacement == 0) {
        accepted = false;
        replacement = OpenDevice(m_Format, context);
      }
    } else {
      SDL_CloseAudioDevice(m_Device);
    }
    m_Device = replacement;
    m_pContext = std::move(context);
    // After a refusal m_Format still describes the reopened old device. If even that one failed to
    // open, there is no primary left and the playing flag is dropped.
    if (accepted) m_Format = format;
    if (m_Device == 0) m_bPlaying = false;
    // The replacement starts paused, so playback has to be resumed by hand.
    if (m_bPlaying) SDL_PauseAudioDevice(m_Device, 0);
    return accepted;
  }

  bool PlayPrimary() override {
    if (m_Device == 0) return false;
    SDL_PauseAudioDevice(m_Device, 0);
    m_bPlaying = true;
    return true;
  }

  bool IsPrimaryPlaying() const override { return m_bPlaying; }

  void ReleasePrimary() override {
    // The device is closed before its context is freed, as the callback may use the context until
    // the close returns. The format is kept for the next CreatePrimary.
    if (m_Device != 0) SDL_CloseAudioDevice(m_Device);
    m_Device = 0;
    m_pContext.reset();
    m_bPlaying = false;
  }

 private:
  // What one device's callback reads; it lives until that device is closed.
  struct CallbackContext {
    AudioMixer* m_pMixer;
    uint16_t m_Channels;
    uint32_t m_Rate;
  };

  // The mix is always made in signed 16-bit samples; SDL converts to what the hardware takes.
  SDL_AudioDeviceID OpenDevice(const AudioFormat& format, std::unique_ptr<CallbackContext>& context) {
    // Assigning destroys whatever context the caller passed in, so it must not belong to an open
    // device. The heap allocation keeps the address given to SDL valid when the pointer is later
    // moved.
    context = std::make_unique<CallbackContext>(CallbackContext{&Mixer(), format.channels, format.rate});
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = static_cast<int>(format.rate);
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(format.channels);
    want.samples = 1024;
    want.callback = &SdlAudioOutput::Callback;
    want.userdata = context.get();
    SDL_AudioSpec have;
    // Allowing no changes makes SDL convert whenever the hardware differs, so the callback can
    // rely on the requested channels and rate.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) context.reset();
    return device;
  }

  static void SDLCALL Callback(void* user, Uint8* stream, int length) {
    const CallbackContext* context = static_cast<const CallbackContext*>(user);
    // SDL passes a length in bytes: 4096 bytes of stereo are 1024 frames.
    uint32_t frames = static_cast<uint32_t>(length) / (sizeof(int16_t) * context->m_Channels);
    context->m_pMixer->Mix(reinterpret_cast<int16_t*>(stream), frames, context->m_Channels, context->m_Rate);
  }

  bool m_bOpen = false;
  bool m_bPlaying = false;
  SDL_AudioDeviceID m_Device = 0;
  AudioFormat m_Format;
  std::unique_ptr<CallbackContext> m_pContext;
};

SdlAudioOutput* SdlInstance() {
  static SdlAudioOutput s_Output;
  return &s_Output;
}

AudioOutput* g_Installed = nullptr;

}  // namespace

AudioOutput* GetAudioOutput() { return g_Installed != nullptr ? g_Installed : SdlInstance(); }

// The output is not owned, so the caller must keep it alive while installed. The returned pointer
// is never null and can be passed back to restore the earlier output.
AudioOutput* SetAudioOutput(AudioOutput* output) {
  AudioOutput* previous = GetAudioOutput();
  g_Installed = output;
  return previous;
}

bool FakeAudioOutput::Open() {
  ++m_OpenCalls;
  if (m_bFailOpen) return false;
  m_Open = true;
  return true;
}

void FakeAudioOutput::Close() {
  ++m_CloseCalls;
  ReleasePrimary();
  m_Open = false;
}

bool FakeAudioOutput::CreatePrimary() {
  ++m_PrimaryCalls;
  if (!m_Open) return false;
  // Planned failures are used up only while the output is open; with 2 set, the third attempt
  // succeeds.
  if (m_PrimaryFailures > 0) {
    --m_PrimaryFailures;
    return false;
  }
  m_Primary = true;
  return true;
}

bool FakeAudioOutput::GetPrimaryFormat(AudioFormat& out) const {
  if (!m_Primary) return false;
  out = m_Format;
  return true;
}

bool FakeAudioOutput::SetPrimaryFormat(const AudioFormat& format) {
  if (!m_Primary) return false;
  // Recorded before the refusal check, so refused formats appear in the list too.
  m_FormatRequests.push_back(format);
  if (std::find(m_RefusedRates.begin(), m_RefusedRates.end(), format.rate) != m_RefusedRates.end())
    return false;
  m_Format = format;
  return true;
}

bool FakeAudioOutput::PlayPrimary() {
  if (!m_Primary) return false;
  m_Playing = true;
  return true;
}

void FakeAudioOutput::ReleasePrimary() {
  m_Primary = false;
  m_Playing = false;
}

// Runs the mix on the calling thread, in the current primary format. Without a playing primary it
// returns 0 and leaves the capture and cursor unchanged.
uint32_t FakeAudioOutput::Advance(uint32_t frames) {
  if (!m_Playing) return 0;
  size_t start = m_Captured.size();
  m_Captured.resize(start + static_cast<size_t>(frames) * m_Format.channels);
  Mixer().Mix(m_Captured.data() + start, frames, m_Format.channels, m_Format.rate);
  m_PlayCursor += frames;
  return frames;
}

}  // namespace port
