/*
 * Plays sound files through a ring buffer and runs a music player with fades and track changes on
 * top. Open fills the ring once and starts it; from then on TimerCallback copies reader data into
 * the part already played, on the timer thread or from Service. Both sides meet in State, whose
 * in-callback flag guards the readers and the buffer. A stop is only requested, then carried out
 * in TimerCallback and cleaned up in Service, so Service has to be called regularly. In the
 * player, Update advances the fade and Refresh turns volume, activity and pending track into play
 * or stop calls.
 */
#include "platform/sound/MusicStream.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "core/ConfigFile.h"
#include "core/FileOpen.h"
#include "platform/FileList.h"
#include "platform/sound/SoundDevice.h"
#include "platform/sound/SoundFileReader.h"
#include "port/AudioOutput.h"
#include "port/Exit.h"

namespace {

constexpr int32_t kMusicOff = -3333;
constexpr int32_t kSilent = -10000;

using Reader = CSoundReader;

port::AudioFormat BufferFormatOf(const Reader& reader) {
  const SWaveFormat* format = reader.GetFormat();
  port::AudioFormat out;
  out.channels = format->m_Channels;
  out.bits = format->m_BitsPerSample;
  out.rate = format->m_SamplesPerSec;
  return out;
}

// Mixing works directly on the main reader's output bytes, so a second reader is accepted only
// when all four fields agree.
bool SameFormat(const Reader& a, const Reader& b) {
  const SWaveFormat* x = a.GetFormat();
  const SWaveFormat* y = b.GetFormat();
  return x->m_AvgBytesPerSec == y->m_AvgBytesPerSec && x->m_Channels == y->m_Channels &&
         x->m_BitsPerSample == y->m_BitsPerSample && x->m_SamplesPerSec == y->m_SamplesPerSec;
}

// The periodic timer: a thread that calls the refill every period until it is killed.
// Killing it waits for a refill that runs.
class StreamTimer {
 public:
  StreamTimer(uint32_t periodMs, void (*callback)(void*), void* user)
      : m_Thread([this, periodMs, callback, user] { Run(periodMs, callback, user); }) {}
  ~StreamTimer() {
    {
      // The flag is set under the lock so the thread cannot miss it between testing the predicate
      // and going to sleep.
      std::lock_guard<std::mutex> hold(m_Lock);
      m_bKilled = true;
    }
    m_Wake.notify_all();
    m_Thread.join();
  }

 private:
  void Run(uint32_t periodMs, void (*callback)(void*), void* user) {
    const auto period = std::chrono::milliseconds(periodMs);
    auto next = std::chrono::steady_clock::now() + period;
    std::unique_lock<std::mutex> hold(m_Lock);
    // The wait returns true only once killed, and that ends the loop; a plain timeout returns
    // false and runs one refill.
    while (!m_Wake.wait_until(hold, next, [this] { return m_bKilled; })) {
      // The lock is dropped during the callback so the destructor can set the flag at once; its
      // join then waits for the callback to end.
      hold.unlock();
      callback(user);
      hold.lock();
      next += period;
      auto now = std::chrono::steady_clock::now();
      // With a 50 ms period, a tick due at 100 that finishes at 180 would be due again at 150; it
      // is moved to 230 instead of firing in a burst.
      if (next < now) next = now + period;  // ticks missed while the machine was busy are dropped
    }
  }

  std::mutex m_Lock;
  std::condition_variable m_Wake;
  bool m_bKilled = false;  // under m_Lock
  std::thread m_Thread;    // last: it starts once the rest is built
};

CMusicStream* g_pMusicStream = nullptr;

// Clearing the pointer lets a later GetMusicStream build a new player instead of returning the
// deleted one.
void ReleaseMusicStream() {
  delete g_pMusicStream;
  g_pMusicStream = nullptr;
}

// Keeps at most 254 characters and always ends the text with a zero; null gives an empty name. The
// source must not overlap the target, since memcpy does the copy.
void CopyTrackName(char* target, const char* name) {
  if (name == nullptr) name = "";
  size_t length = std::min(std::strlen(name), static_cast<size_t>(CMusicStream::kTrackNameSize - 1));
  std::memcpy(target, name, length);
  target[length] = 0;
}

// Off maps straight to -10000, whatever the device offset is. Otherwise the offset is added and
// the sum held within -10000 to 0: volume -1000 with offset -600 gives -1600.
int32_t OutputVolume(int32_t volume) {
  if (volume <= kMusicOff) return kSilent;
  return std::clamp(GetSoundDevice()->GetVolumeOffset() + volume, kSilent, 0);
}

}  // namespace

// What the refill and the main thread share. The readers and the buffer change only while
// the main thread holds the in-callback flag; the rest are atomics, since the main thread
// reads them (and writes stop requested and the mix factor) while the refill runs.
struct CSoundStream::State {
  int32_t m_Volume = 0;  // main thread only
  int32_t m_Pan = 0;
  uint32_t m_Frequency = 0;
  std::atomic<bool> m_bPlaying{false};
  std::atomic_flag m_InCallback;
  std::unique_ptr<StreamTimer> m_pTimer;  // main thread only
  std::unique_ptr<Reader> m_pReader;
  std::unique_ptr<Reader> m_pSecondReader;
  std::atomic<bool> m_bFreeRunningSecond{false};
  // Cleared for each new second reader and set by the first refill that mixes it, so the alignment
  // seek happens once.
  std::atomic<bool> m_bSecondPositioned{false};
  std::atomic<float> m_MixFactor{1.0f};
  std::atomic<uint32_t> m_TotalBytes{0};
  // Bytes of the current pass not yet read from the main reader; reaching 0 ends the pass.
  std::atomic<uint32_t> m_Remaining{0};
  port::AudioFormat m_Format;
  std::unique_ptr<port::AudioBuffer> m_pBuffer;
  // Ring offset where the next refill starts writing.
  std::atomic<uint32_t> m_WritePosition{0};
  std::atomic<uint32_t> m_LastPlayCursor{0};
  // Bytes of real sound still to be played once the reader has run out; the refill counts them
  // down and stops a stream that does not loop at 0 or less.
  std::atomic<int32_t> m_Tail{0};
  std::atomic<bool> m_bStopRequested{false};
  std::atomic<bool> m_bEnded{false};
  std::atomic<bool> m_bLooping{false};
};

namespace {

// The main thread's hold on the in-callback flag; the refill returns at once meanwhile.
class CallbackHold {
 public:
  // The flag is not recursive: calling Stop, or anything else that needs the refill to run, while
  // holding it would wait forever. Acquire here and release in the destructor make changes to
  // readers and buffer visible to the other thread.
  explicit CallbackHold(CSoundStream::State& state) : m_State(state) {
    while (m_State.m_InCallback.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
  }
  ~CallbackHold() { m_State.m_InCallback.clear(std::memory_order_release); }
  CallbackHold(const CallbackHold&) = delete;
  CallbackHold& operator=(const CallbackHold&) = delete;

 private:
  CSoundStream::State& m_State;
};

// 8-bit PCM is unsigned with its middle at 0x80, while wider samples are signed and rest at 0.
void FillSilence(uint8_t* bytes, uint32_t length, uint16_t bits) {
  if (bytes != nullptr && length != 0) std::memset(bytes, bits == 8 ? 0x80 : 0, length);
}

// Stops at 0 instead of wrapping. The load and the store are separate steps, so the caller must
// hold the in-callback flag to be the only writer.
uint32_t Decrease(std::atomic<uint32_t>& value, uint32_t by) {
  uint32_t now = value.load();
  uint32_t left = now > by ? now - by : 0;
  value.store(left);
  return left;
}

}  // namespace

CSoundStream::CSoundStream() {
  m_bThreaded = GetSettingsFile().ReadInt("Use Threaded Stream", 1) != 0 ? 1 : 0;
  // Without sound output there is no state, and the other methods test for that and do nothing or
  // return false or zero.
  if (GetSoundDevice()->HasOutput()) m_pState = std::make_unique<State>();
}

CSoundStream::~CSoundStream() { Close(); }

bool CSoundStream::Open(const char* fileName, uint32_t startByte, bool looping) {
  if (m_pState == nullptr) return false;
  if (fileName == nullptr || fileName[0] == 0) return false;
  State& state = *m_pState;
  // Has to come before the hold below, because stopping needs a refill that can take the flag.
  Stop();
  state.m_bStopRequested = false;
  port::AudioOutput* output = port::GetAudioOutput();
  if (!GetSoundDevice()->HasOutput()) {
    state.m_bStopRequested = true;
    return false;
  }

  CallbackHold hold(state);
  state.m_pReader.reset();
  state.m_pSecondReader.reset();
  SuspendFileOpenNotification();
  state.m_pReader.reset(OpenSoundReader(fileName, kMusicReaderOpenFlags));
  ResumeFileOpenNotification();
  if (state.m_pReader == nullptr) {
    state.m_bStopRequested = true;
    return false;
  }
  Reader& reader = *state.m_pReader;

  const uint32_t total = reader.GetTotalBytes();
  // Clamping keeps the subtraction for the remaining bytes from wrapping when the start lies past
  // the end.
  startByte = std::min(startByte, total);
  state.m_TotalBytes = total;
  state.m_Tail = 0;
  state.m_LastPlayCursor = 0;
  state.m_bEnded = false;
  state.m_Remaining = total - startByte;
  state.m_bLooping = looping;

  state.m_Format = BufferFormatOf(reader);
  // The old buffer is freed first, so the two never exist side by side.
  state.m_pBuffer.reset();
  state.m_pBuffer = output->CreateBuffer(state.m_Format, kRingBytes);
  if (state.m_pBuffer == nullptr) {
    state.m_bStopRequested = true;
    return false;
  }

  uint8_t *region1 = nullptr, *region2 = nullptr;
  uint32_t length1 = 0, length2 = 0;
  if (!state.m_pBuffer->Lock(0, kRingBytes, &region1, &length1, &region2, &length2)) {
    state.m_pReader.reset();
    state.m_bStopRequested = true;
    return false;
  }
  uint32_t written = 0;
  if (region1 != nullptr) {
    uint32_t wanted = std::min(length1, state.m_Remaining.load());
    if (startByte != 0) reader.Seek(startByte);
    uint32_t read = reader.Read(region1, wanted);
    uint32_t remaining = Decrease(state.m_Remaining, read);
    // An immediate end of data or a failed read also counts as the end, so the stream runs out
    // instead of waiting for bytes that do not come.
    written = read;
    // A track shorter than the ring plays silence up to the ring's end, looping or not.
    if (remaining == 0 || read == 0) {
      state.m_bEnded = true;
      state.m_Tail = static_cast<int32_t>(read);
      FillSilence(region1 + read, length1 - read, state.m_Format.bits);
      written = length1;
    }
  }
  // A full ring wraps the position to 0, where the play cursor also starts; the refill reads equal
  // positions as no free space.
  state.m_WritePosition = written >= kRingBytes ? 0 : written;

  // A timer can still be here when the last track ended by itself and no Service has followed; it
  // is then kept. Its ticks return at once until the hold is released.
  if (m_bThreaded != 0 && state.m_pTimer == nullptr) {
    try {
      state.m_pTimer = std::make_unique<StreamTimer>(kTimerPeriodMs, &CSoundStream::TimerCallback, &state);
    } catch (const std::system_error&) {
      port::PortExitProcess(-1);
    }
  }

  state.m_pBuffer->SetVolume(OutputVolume(state.m_Volume));
  state.m_pBuffer->Play(true);
  state.m_bPlaying = true;
  return true;
}

void CSoundStream::TimerCallback(void* user) {
  State* state = static_cast<State*>(user);
  // A tick that finds the flag taken is skipped, not queued. Every later way out has to clear the
  // flag, or the main thread would spin in CallbackHold.
  if (state == nullptr || state->m_InCallback.test_and_set(std::memory_order_acquire)) return;
  port::AudioBuffer* buffer = state->m_pBuffer.get();
  if (!state->m_bPlaying || buffer == nullptr) {
    state->m_InCallback.clear(std::memory_order_release);
    return;
  }

  uint32_t play = 0, write = 0;
  buffer->GetCurrentPosition(&play, &write);
  if (state->m_Tail > 0) {
    int32_t played = static_cast<int32_t>(play) - static_cast<int32_t>(state->m_LastPlayCursor.load());
    // The play cursor wraps: from 190000 to 10000 the difference is -180000, and adding 200000
    // gives the 20000 bytes played. This holds while less than a whole ring passes between ticks.
    if (played < 0) played += static_cast<int32_t>(kRingBytes);
    state->m_Tail -= played;
  }
  state->m_LastPlayCursor = play;

  bool stop = false;
  if (state->m_bEnded) {
    // A requested stop wins over looping, so a looping stream can be ended at the turn of a pass.
    if (state->m_bStopRequested) {
      stop = true;
    } else if (state->m_bLooping) {
      // The next pass starts from byte 0 with a full count. The second reader is rewound too, to
      // stay in step, unless it runs freely.
      state->m_bEnded = false;
      state->m_LastPlayCursor = 0;
      state->m_Remaining = state->m_TotalBytes.load();
      state->m_pReader->Seek(0);
      if (state->m_pSecondReader != nullptr && !state->m_bFreeRunningSecond) state->m_pSecondReader->Seek(0);
    } else if (state->m_Tail <= 0) {
      // The last real byte has been played; the test below picks the request up in this same tick.
      state->m_bStopRequested = true;
    }
  }
  if (state->m_bStopRequested) stop = true;

  // Clearing the playing flag is what ends the waiting loops in Stop and Service. The stop request
  // stays set so that Service then deletes the readers and the timer, which this thread could not
  // do, as it cannot join itself.
  if (stop) {
    buffer->Stop();
    buffer->SetCurrentPosition(0);
    state->m_bPlaying = false;
    state->m_WritePosition = 0;
    state->m_bEnded = false;
  } else if (play < write) {
    // With the hardware write cursor wrapped past the ring's end, the next tick refills.
    uint32_t writePosition = state->m_WritePosition;
    // Free space runs from the write position forward to the play cursor. Writing at 150000 with
    // play at 30000 leaves 80000 across the ring's end; writing at 20000 with play at 90000 leaves
    // 70000.
    uint32_t free = writePosition > play ? play + kRingBytes - writePosition : play - writePosition;
    uint8_t *region1 = nullptr, *region2 = nullptr;
    uint32_t length1 = 0, length2 = 0;
    if (free >= kRefillBytes && buffer->Lock(writePosition, free, &region1, &length1, &region2, &length2)) {
      uint32_t written1 = 0, written2 = 0;
      const uint16_t bits = state->m_Format.bits;
      // The main thread can set the request after the test above, so it is looked at again before
      // any data is read.
      if (state->m_bStopRequested) {
        FillSilence(region1, length1, bits);
        FillSilence(region2, length2, bits);
        written1 = length1;
        written2 = length2;
      } else {
        Reader& reader = *state->m_pReader;
        // Taken before the main read moves on, so that the second reader's first mix covers the
        // same stretch of sound. Afterwards both advance by their own reads.
        uint32_t position = reader.Tell();
        uint32_t read = reader.ReadTwoRegions(region1, length1, region2, length2);
        if (Reader* second = state->m_pSecondReader.get()) {
          if (!state->m_bFreeRunningSecond && !state->m_bSecondPositioned) {
            state->m_bSecondPositioned = true;
            second->Seek(position);
          }
          second->ReadAndMix(region1, length1, region2, length2, state->m_MixFactor);
        }
        uint32_t remaining = Decrease(state->m_Remaining, read);
        // Splits the bytes read over the two regions: 25000 read with a first region of 20000
        // gives 20000 and 5000.
        written1 = std::min(read, length1);
        written2 = read > length1 ? read - length1 : 0;
        if (remaining == 0 || read == 0) {
          if (!state->m_bEnded) {
            // The bytes queued before this write, ring minus free, plus those just read. With
            // 50000 free and 10000 read, 160000 bytes are still to be heard. Set only on the first
            // tick past the end, since later ones write nothing but silence.
            state->m_Tail =
                static_cast<int32_t>(read) - static_cast<int32_t>(free) + static_cast<int32_t>(kRingBytes);
            state->m_bEnded = true;
          }
          // A looping stream writes its next pass straight after this one.
          if (!state->m_bLooping) {
            FillSilence(region1 + written1, length1 - written1, bits);
            if (region2 != nullptr) FillSilence(region2 + written2, length2 - written2, bits);
            written1 = length1;
            written2 = length2;
          }
        }
      }
      // Taking the output's lock again hands the written data to the mixer, as an unlock would.
      buffer->GetCurrentPosition(nullptr, nullptr);
      // Writing 60000 bytes from 180000 gives 240000, which wraps to 40000.
      uint32_t next = writePosition + written1 + written2;
      state->m_WritePosition = next >= kRingBytes ? next - kRingBytes : next;
    }
  }
  state->m_InCallback.clear(std::memory_order_release);
}

void CSoundStream::Service() {
  if (m_pState == nullptr) return;
  State& state = *m_pState;
  if (m_bThreaded == 0) TimerCallback(&state);
  // A null reader means the cleanup is already done or nothing was opened.
  if (!state.m_bStopRequested || state.m_pReader == nullptr) return;
  // The refill performs the stop; when the timer's refill holds the flag, it does.
  while (state.m_bPlaying) {
    // Usually one call is enough; it repeats when the timer thread has the flag and this call
    // returned without doing anything.
    TimerCallback(&state);
    if (state.m_bPlaying) std::this_thread::yield();
  }
  // Joins the thread, so no tick is left running when the readers go. The buffer stays until the
  // next Open or Close.
  state.m_pTimer.reset();
  CallbackHold hold(state);
  state.m_pReader.reset();
  state.m_pSecondReader.reset();
}

// Returns only once the refill has stopped the buffer, so it must not be called with the
// in-callback flag held. A stream that already ended by itself is left for Service to clean up.
void CSoundStream::Stop() {
  if (!IsPlaying()) return;
  m_pState->m_bStopRequested = true;
  while (IsPlaying()) Service();
}

void CSoundStream::Close() {
  if (m_pState == nullptr) return;
  Stop();
  // Stop does nothing for a stream that ended by itself, so its timer can still be alive here and
  // must end before the state it points to is deleted.
  m_pState->m_pTimer.reset();
  {
    CallbackHold hold(*m_pState);
    m_pState->m_pBuffer.reset();
    m_pState->m_pReader.reset();
    m_pState->m_pSecondReader.reset();
  }
  m_pState.reset();
}

bool CSoundStream::IsPlaying() const { return m_pState != nullptr && m_pState->m_bPlaying; }

void CSoundStream::SetVolume(int32_t volume) {
  if (m_pState == nullptr) return;
  // Kept even without a buffer, because Open applies the stored volume to the buffer it makes.
  m_pState->m_Volume = volume;
  if (m_pState->m_pBuffer != nullptr) m_pState->m_pBuffer->SetVolume(OutputVolume(volume));
}

int32_t CSoundStream::GetVolume() const { return m_pState != nullptr ? m_pState->m_Volume : 0; }

bool CSoundStream::SetSecondReader(const char* fileName, float mixFactor, bool freeRunning) {
  // A second reader already in place becomes the main one first, and stays so even if the new file
  // is then refused.
  PromoteSecondReader();
  if (m_pState == nullptr || fileName == nullptr || fileName[0] == 0) return false;
  State& state = *m_pState;
  state.m_MixFactor = mixFactor;
  // The file is opened before the flag is taken, so refills go on during the disk access.
  std::unique_ptr<Reader> second(OpenSoundReader(fileName, kMusicReaderOpenFlags));
  if (second == nullptr) return false;
  CallbackHold hold(state);
  if (state.m_pReader == nullptr || !SameFormat(*second, *state.m_pReader)) return false;
  state.m_pSecondReader = std::move(second);
  state.m_bFreeRunningSecond = freeRunning;
  state.m_bSecondPositioned = false;
  return true;
}

// The new main reader's own length decides where the stream ends from now on.
bool CSoundStream::PromoteSecondReader() {
  if (m_pState == nullptr) return false;
  State& state = *m_pState;
  CallbackHold hold(state);
  if (state.m_pSecondReader != nullptr) {
    // The move deletes the old main reader and leaves the second one null, so mixing ends with the
    // next refill.
    state.m_pReader = std::move(state.m_pSecondReader);
    const uint32_t total = state.m_pReader->GetTotalBytes();
    state.m_TotalBytes = total;
    // Counted from where the promoted reader stands: at byte 300000 of 1000000, 700000 remain. A
    // position past the end counts as 0 left.
    state.m_Remaining = total - std::min(state.m_pReader->Tell(), total);
  }
  return true;
}

bool CSoundStream::SetMixFactor(float factor) {
  if (m_pState == nullptr) return false;
  // Used from the next refill on; sound already in the ring plays out with the old factor.
  m_pState->m_MixFactor = factor;
  return true;
}

bool CSoundStream::IsStopRequested() const { return m_pState != nullptr && m_pState->m_bStopRequested; }
bool CSoundStream::HasTimer() const { return m_pState != nullptr && m_pState->m_pTimer != nullptr; }
bool CSoundStream::HasReader() const { return m_pState != nullptr && m_pState->m_pReader != nullptr; }
bool CSoundStream::HasSecondReader() const {
  return m_pState != nullptr && m_pState->m_pSecondReader != nullptr;
}
float CSoundStream::GetMixFactor() const { return m_pState != nullptr ? m_pState->m_MixFactor.load() : 0.0f; }
uint32_t CSoundStream::GetTotalBytes() const {
  return m_pState != nullptr ? m_pState->m_TotalBytes.load() : 0;
}
uint32_t CSoundStream::GetRemaining() const { return m_pState != nullptr ? m_pState->m_Remaining.load() : 0; }
uint32_t CSoundStream::GetWritePosition() const {
  return m_pState != nullptr ? m_pState->m_WritePosition.load() : 0;
}
int32_t CSoundStream::GetTail() const { return m_pState != nullptr ? m_pState->m_Tail.load() : 0; }
bool CSoundStream::IsEnded() const { return m_pState != nullptr && m_pState->m_bEnded; }
port::AudioBuffer* CSoundStream::GetBuffer() const {
  return m_pState != nullptr ? m_pState->m_pBuffer.get() : nullptr;
}

CMusicStream::CMusicStream() = default;

// Only notes the track and cancels a running fade; the next Refresh starts it.
void CMusicStream::SetPendingTrack(const char* name) {
  CopyTrackName(m_PendingTrack, name);
  m_FadeDuration = 0.0f;
  m_FadeElapsed = 0.0f;
  m_bFading = 0;
  m_bSwitchAfterFade = 0;
  m_bActive = 1;
}

void CMusicStream::SetPendingTrackByIndex(int32_t index) {
  SetPendingTrack(index >= 0 ? GetMusicList().GetName(index) : nullptr);
}

bool CMusicStream::PlayTrack(const char* name) {
  CMusicList& list = GetMusicList();
  if (name != nullptr && IsPlaying()) {
    // The list's own spelling of the name is compared with the last track, ignoring case. A name
    // the list does not give back never counts as already playing.
    const char* found = list.GetName(list.Find(name));
    const char* last = list.GetLastName();
    if (found != nullptr && last != nullptr && DString(found).CompareNoCaseToText(last) == 0) return true;
    Stop();
  } else if (name == nullptr && IsPlaying()) {
    Stop();
  }
  if (!IsPlaying()) {
    if (list.Count() == 0) return false;
    const char* path = list.GetNextPath(name);
    // Opened without looping, so the stream stops at the track's end and Refresh moves on to the
    // next one.
    return path != nullptr && Open(path, 0, false);
  }
  return true;
}

bool CMusicStream::PlayTrackByIndex(int32_t index) {
  return PlayTrack(index >= 0 ? GetMusicList().GetName(index) : nullptr);
}

int32_t CMusicStream::GetEffectiveVolume() const {
  int32_t effective = m_Volume;
  // A zero duration means no fade and would divide by zero. With volume -600 and 1 of 4 seconds
  // passed, -833 is added, giving -1433.
  if (m_FadeDuration != 0.0f)
    effective +=
        static_cast<int32_t>(std::lround(m_FadeElapsed / m_FadeDuration * static_cast<float>(kMusicOff)));
  return effective;
}

void CMusicStream::Refresh() {
  // Comes first so that a track that has just ended is cleaned up and IsPlaying is current for the
  // choices below.
  Service();
  int32_t effective = GetEffectiveVolume();
  // A quieter player crosses the off mark before its fade ends: from -600 it takes 2733 of the
  // 3333 steps, so the track stops after about 82 percent of the time.
  if (m_bActive != 0 && effective > kMusicOff) {
    if (!IsPlaying()) {
      // Set on the base class before playing, so that Open gives the new buffer the right volume
      // from its first byte.
      CSoundStream::SetVolume(effective);
      PlayTrack(m_PendingTrack[0] != 0 ? m_PendingTrack : nullptr);
      m_PendingTrack[0] = 0;
      // When no track can be started the player turns itself off, which keeps it from trying again
      // on each update until a volume is set.
      if (!IsPlaying()) m_Volume = kMusicOff;
    } else if (m_PendingTrack[0] != 0) {
      PlayTrack(m_PendingTrack);
      m_PendingTrack[0] = 0;
    }
    if (CSoundStream::GetVolume() != effective) CSoundStream::SetVolume(effective);
  } else if (IsPlaying()) {
    Stop();
  }
}

// The current track goes on fading while the new name waits in m_NextTrack for Update to hand it
// over. With zero seconds the switch comes at the next Update.
void CMusicStream::FadeToTrack(float seconds, const char* name) {
  CopyTrackName(m_NextTrack, name);
  m_FadeDuration = seconds;
  m_FadeElapsed = 0.0f;
  m_bFading = 1;
  m_bActive = 1;
  m_bSwitchAfterFade = 1;
  Refresh();
}

void CMusicStream::FadeToTrackByIndex(float seconds, int32_t index) {
  FadeToTrack(seconds, index >= 0 ? GetMusicList().GetName(index) : nullptr);
}

void CMusicStream::FadeOut(float seconds) {
  m_FadeDuration = seconds;
  m_FadeElapsed = 0.0f;
  // Zero or less stops the music at once, as the inactive player is stopped by Refresh. Update
  // ends a timed fade-out through this same path.
  if (seconds <= 0.0f) {
    m_bFading = 0;
    m_bActive = 0;
    m_bSwitchAfterFade = 0;
  } else {
    m_bFading = 1;
    m_bSwitchAfterFade = 0;
  }
  Refresh();
}

void CMusicStream::Update(float seconds) {
  if (m_bFading != 0) {
    m_FadeElapsed += seconds;
    if (m_FadeElapsed >= m_FadeDuration) {
      m_FadeElapsed = 0.0f;
      if (m_bSwitchAfterFade != 0) {
        // The faded stream volume is put back to the player's own before the next track comes in.
        CSoundStream::SetVolume(m_Volume);
        // No name means no particular track: nothing is left pending, and Refresh asks the play
        // order when nothing is playing.
        if (m_NextTrack[0] == 0) {
          m_PendingTrack[0] = 0;
          m_FadeDuration = 0.0f;
          m_FadeElapsed = 0.0f;
          m_bFading = 0;
          m_bSwitchAfterFade = 0;
          m_bActive = 1;
        } else {
          SetPendingTrack(m_NextTrack);
        }
        Refresh();
        // Leaving here keeps the FadeOut below from turning the player off again.
        return;
      }
      FadeOut(0.0f);
    }
  }
  Refresh();
}

// Takes no lock, so first use belongs on one thread. The list is scanned before the player exists,
// and the shutdown callback is registered once for each player made.
CMusicStream* GetMusicStream() {
  if (g_pMusicStream == nullptr) {
    CFileTypeFilter filter;
    filter.InitForExtension("Music/", "wav");
    filter.AddExtension("ogg");
    GetMusicList().Scan(filter, CFileList::ORDER_SHUFFLED);
    g_pMusicStream = new CMusicStream;
    GetSoundDevice()->AddShutdownCallback(ReleaseMusicStream);
  }
  return g_pMusicStream;
}
