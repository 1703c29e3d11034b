/*
 * Drives the music player: which track is wanted, how a fade lowers the volume and what happens
 * when it ends. The player's methods record names, times and flags, and Refresh turns them into
 * calls on the underlying stream. Update moves the fade forward and, at its end, either makes the
 * next track pending or switches the music off. Two volumes are kept apart: the player's own is
 * the setting, and the stream's is the one last applied.
 */
#include "platform/MusicStream.h"

#include "core/ConfigFile.h"
#include "platform/SoundDevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int32_t kMusicOff = -3333;

CMusicStream* g_pMusicStream = nullptr;

void ReleaseMusicStream() {
  delete g_pMusicStream;
  // Cleared so that a later GetMusicStream makes a new player and registers its deletion again.
  g_pMusicStream = nullptr;
}

// The target must have room for kTrackNameSize bytes. Null is copied as an empty name and a longer
// name is cut to 254 characters. The name must not overlap the target, because memcpy does not
// allow it.
void CopyTrackName(char* target, const char* name) {
  if (name == nullptr) name = "";
  size_t length = std::min(std::strlen(name), static_cast<size_t>(CMusicStream::kTrackNameSize - 1));
  std::memcpy(target, name, length);
  target[length] = 0;
}

// The tracks of the music folder in their play order; the folder is not listed yet, so a
// player has no track to start.
uint32_t MusicTrackCount() { return 0; }

}  // namespace

CSoundStream::CSoundStream() {
  m_bThreaded = GetSettingsFile().ReadInt("Use Threaded Stream", 1) != 0 ? 1 : 0;
  // Decided once: a stream built while there is no output stays without state.
  if (GetSoundDevice()->HasOutput()) m_pState = std::make_unique<State>();
}

CSoundStream::~CSoundStream() { Close(); }

bool CSoundStream::Open(const char* fileName, uint32_t, bool) {
  if (m_pState == nullptr) return false;
  if (fileName == nullptr || fileName[0] == 0) return false;
  Stop();
  // No reader can decode the file, so the stream cannot start; without the output it
  // could not either.
  m_pState->m_bStopRequested = 1;
  return false;
}

void CSoundStream::Stop() {
  // Also covers a missing state, so m_pState can be used below.
  if (!IsPlaying()) return;
  m_pState->m_bStopRequested = 1;
  Service();
}

void CSoundStream::Close() {
  Stop();
  m_pState.reset();
}

void CSoundStream::Service() {
  if (m_pState == nullptr) return;
  // Without a refill routine the stop it would perform is done here.
  if (m_pState->m_bStopRequested != 0) m_pState->m_bPlaying = 0;
}

bool CSoundStream::IsPlaying() const { return m_pState != nullptr && m_pState->m_bPlaying != 0; }

void CSoundStream::SetVolume(int32_t volume) {
  if (m_pState != nullptr) m_pState->m_Volume = volume;
}

int32_t CSoundStream::GetVolume() const { return m_pState != nullptr ? m_pState->m_Volume : 0; }

bool CSoundStream::IsStopRequested() const { return m_pState != nullptr && m_pState->m_bStopRequested != 0; }

CMusicStream::CMusicStream() = default;

void CMusicStream::SetPendingTrack(const char* name) {
  CopyTrackName(m_PendingTrack, name);
  m_FadeDuration = 0.0f;
  m_FadeElapsed = 0.0f;
  m_bFading = 0;
  m_bSwitchAfterFade = 0;
  m_bActive = 1;
}

bool CMusicStream::PlayTrack(const char* name) {
  // A name that is not in the play order never matches the track that plays.
  if (IsPlaying()) Stop();
  if (!IsPlaying()) {
    if (MusicTrackCount() == 0) return false;
    return Open(name, 0, false);
  }
  return true;
}

// A volume of -600, one second into a four-second fade, gives -600 - 833 = -1433. A duration of
// zero means no fade and skips the division.
int32_t CMusicStream::GetEffectiveVolume() const {
  int32_t effective = m_Volume;
  if (m_FadeDuration != 0.0f)
    effective +=
        static_cast<int32_t>(std::lround(m_FadeElapsed / m_FadeDuration * static_cast<float>(kMusicOff)));
  return effective;
}

void CMusicStream::Refresh() {
  Service();
  int32_t effective = GetEffectiveVolume();
  if (m_bActive != 0 && effective > kMusicOff) {
    if (!IsPlaying()) {
      // The class name is needed: the player's own SetVolume hides this one and would change the
      // setting instead.
      CSoundStream::SetVolume(effective);
      PlayTrack(m_PendingTrack[0] != 0 ? m_PendingTrack : nullptr);
      // Used up even when the start failed, so the same name is not tried again at the next
      // refresh.
      m_PendingTrack[0] = 0;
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

// The present track plays on while it fades. With zero seconds the switch comes at the next
// Update, since an elapsed time of 0 already reaches the duration.
void CMusicStream::FadeToTrack(float seconds, const char* name) {
  CopyTrackName(m_NextTrack, name);
  m_FadeDuration = seconds;
  m_FadeElapsed = 0.0f;
  m_bFading = 1;
  m_bActive = 1;
  m_bSwitchAfterFade = 1;
  Refresh();
}

void CMusicStream::FadeOut(float seconds) {
  m_FadeDuration = seconds;
  m_FadeElapsed = 0.0f;
  if (seconds <= 0.0f) {
    m_bFading = 0;
    m_bActive = 0;
    m_bSwitchAfterFade = 0;
  } else {
    m_bFading = 1;
    // Cancels the track switch that an earlier FadeToTrack may have planned.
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
        CSoundStream::SetVolume(m_Volume);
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
        return;
      }
      // Clears the duration, so the effective volume returns to the setting, and clears the active
      // flag, so the refresh stops the stream.
      FadeOut(0.0f);
    }
  }
  Refresh();
}

CMusicStream* GetMusicStream() {
  if (g_pMusicStream == nullptr) {
    g_pMusicStream = new CMusicStream;
    GetSoundDevice()->AddShutdownCallback(ReleaseMusicStream);
  }
  return g_pMusicStream;
}
