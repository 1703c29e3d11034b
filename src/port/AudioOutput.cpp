#include "port/AudioOutput.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace port {

void AudioMixer::Mix(int16_t* out, uint32_t frames, uint16_t channels) {
  std::lock_guard<std::mutex> hold(m_Lock);
  std::memset(out, 0, static_cast<size_t>(frames) * channels * sizeof(int16_t));
  m_FramesMixed += frames;
}

uint32_t AudioMixer::VoiceCount() {
  std::lock_guard<std::mutex> hold(m_Lock);
  return 0;
}

namespace {

class SdlAudioOutput : public AudioOutput {
 public:
  ~SdlAudioOutput() override { Close(); }

  bool Open() override {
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
    if (format.channels < 1 || format.channels > 2 || (format.bits != 8 && format.bits != 16) || format.rate == 0)
      return false;
    if (format == m_Format) return true;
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
    if (accepted) m_Format = format;
    if (m_Device == 0) m_bPlaying = false;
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
  };

  // The mix is always made in signed 16-bit samples; SDL converts to what the hardware takes.
  SDL_AudioDeviceID OpenDevice(const AudioFormat& format, std::unique_ptr<CallbackContext>& context) {
    context = std::make_unique<CallbackContext>(CallbackContext{&Mixer(), format.channels});
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = static_cast<int>(format.rate);
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(format.channels);
    want.samples = 1024;
    want.callback = &SdlAudioOutput::Callback;
    want.userdata = context.get();
    SDL_AudioSpec have;
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) context.reset();
    return device;
  }

  static void SDLCALL Callback(void* user, Uint8* stream, int length) {
    const CallbackContext* context = static_cast<const CallbackContext*>(user);
    uint32_t frames = static_cast<uint32_t>(length) / (sizeof(int16_t) * context->m_Channels);
    context->m_pMixer->Mix(reinterpret_cast<int16_t*>(stream), frames, context->m_Channels);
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
  m_FormatRequests.push_back(format);
  if (std::find(m_RefusedRates.begin(), m_RefusedRates.end(), format.rate) != m_RefusedRates.end()) return false;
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

uint32_t FakeAudioOutput::Advance(uint32_t frames) {
  if (!m_Playing) return 0;
  size_t start = m_Captured.size();
  m_Captured.resize(start + static_cast<size_t>(frames) * m_Format.channels);
  Mixer().Mix(m_Captured.data() + start, frames, m_Format.channels);
  m_PlayCursor += frames;
  return frames;
}

}  // namespace port
