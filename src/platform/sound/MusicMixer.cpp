/*
 * Runs two streams: a main one that loops the current variant and cross-fades to another, and a
 * mix-in one that plays a single song once. SwitchTo either starts a change at once or records it,
 * as queued while a cross-fade runs or as pending while a mixed-in song plays. Update must be
 * called regularly, since it services the streams, advances both fades and carries out the
 * recorded changes. Songs, volume and streams come through the host, which can be replaced. One
 * shared mixer is created on demand and deleted by the sound device's shutdown callback.
 */
#include "platform/sound/MusicMixer.h"

#include <cmath>

#include "object/EmbeddedObjectProperty.h"
#include "object/FloatProperty.h"
#include "object/IntProperty.h"
#include "object/ResourceReferenceProperty.h"
#include "platform/FileList.h"
#include "platform/sound/MusicStream.h"
#include "platform/sound/SoundDevice.h"

namespace {

class CSoundStreamAdapter : public CMixerStream {
 public:
  bool Open(const char* path, bool looping) override { return m_Stream.Open(path, 0, looping); }
  void Stop() override { m_Stream.Stop(); }
  void Service() override { m_Stream.Service(); }
  bool IsPlaying() override { return m_Stream.IsPlaying(); }
  void SetVolume(int32_t volume) override { m_Stream.SetVolume(volume); }
  int32_t GetVolume() override { return m_Stream.GetVolume(); }
  bool SetSecondReader(const char* path, float mixFactor, bool freeRunning) override {
    return m_Stream.SetSecondReader(path, mixFactor, freeRunning);
  }
  bool PromoteSecondReader() override { return m_Stream.PromoteSecondReader(); }
  void SetMixFactor(float factor) override { m_Stream.SetMixFactor(factor); }

 private:
  CSoundStream m_Stream;
};

CMusicMixerHost& DefaultHost() {
  static CMusicMixerHost s_Host;
  return s_Host;
}

CMusicMixer* g_pMixer = nullptr;
// Kept outside the mixer so that one created again after a shutdown starts in the same slot.
uint32_t g_StartSlot = CMusicMixer::SLOT_AMBIENT;

void ReleaseMixer() {
  delete g_pMixer;
  // Clearing the pointer lets the next GetMusicMixer build a new mixer instead of returning the
  // deleted one.
  g_pMixer = nullptr;
}

}  // namespace

uint32_t CMusicMixerHost::GetSongCount() { return GetMusicList().Count(); }
const char* CMusicMixerHost::GetSongPath(int32_t index) { return GetMusicList().GetPath(index); }
int32_t CMusicMixerHost::GetPlayerVolume() { return GetMusicStream()->GetVolume(); }
int32_t CMusicMixerHost::GetVolumeOffset() {
  return GetSoundDevice() ? GetSoundDevice()->GetVolumeOffset() : 0;
}
std::unique_ptr<CMixerStream> CMusicMixerHost::CreateStream() {
  return std::make_unique<CSoundStreamAdapter>();
}

void CMusicMixerData::RegisterProperties(ClassInfo* info) {
  info->AddProperty(CFloatPropertyWithUnits(
      "Num Seconds To Switch", "", PROPERTY_OFFSET(CMusicMixerData, m_fSecondsToSwitch), sizeof(float), 0,
      kPropertyShown, 5.0f, nullptr, 0.0f, 0.0f, 0.0f));
  const char* names[3] = {"Full Mix Song", "Med Mix Song", "Ambient Song"};
  for (int i = 0; i < 3; ++i) {
    // The step of 4 bytes is the size of one int32_t in m_Songs, so the order of the names must
    // match the slot numbers.
    auto* song = new CResourceReferenceProperty(names[i], PROPERTY_OFFSET(CMusicMixerData, m_Songs) + 4 * i,
                                                sizeof(int32_t), 0, &GetMusicList(), kPropertyShown, nullptr);
    if (i == 2) song->SetOldName("Ambiant Song");
    info->AddProperty(song);
  }
}

IMPLEMENT_CLASS(CMusicMixerData, 1.0f, &CMusicMixerData::RegisterProperties);

CMusicMixer::CMusicMixer() {
  ConstructOwnProperties();
  m_CurrentSlot = m_QueuedSlot = g_StartSlot;
  m_Data.m_fSecondsToSwitch = 0.0f;  // the data starts zero until a statement sets it
}

CMusicMixer::~CMusicMixer() { DestructOwnProperties(); }

void CMusicMixer::SetHost(CMusicMixerHost* host) {
  m_pHost = host;
  // The streams were made by the previous host, so they are dropped; EnsureStreams gets new ones
  // from the new host at the next use.
  m_pMain.reset();
  m_pMixin.reset();
}

CMusicMixerHost& CMusicMixer::Host() { return m_pHost ? *m_pHost : DefaultHost(); }

void CMusicMixer::EnsureStreams() {
  if (!m_pMain) m_pMain = Host().CreateStream();
  if (!m_pMixin) m_pMixin = Host().CreateStream();
}

CMixerStream* CMusicMixer::GetMainStream() {
  EnsureStreams();
  return m_pMain.get();
}

CMixerStream* CMusicMixer::GetMixinStream() {
  EnsureStreams();
  return m_pMixin.get();
}

// Both slots are set together so that Update sees no queued switch. No song is started here.
void CMusicMixer::SetStartSlot(uint32_t slot) { m_CurrentSlot = m_QueuedSlot = slot; }

void CMusicMixer::ClearChangedFlags() { m_bChanged[0] = m_bChanged[1] = m_bChanged[2] = 0; }

// Records the song without playing it; SwitchTo does that. The changed flag tells SwitchTo to let
// the new song run freely instead of in step with the old one. Setting the same song again clears
// the flag and returns false.
bool CMusicMixer::SetSlotSong(uint32_t slot, int32_t song) {
  if (slot > SLOT_AMBIENT) return false;
  if (m_Data.m_Songs[slot] != song) {
    m_Data.m_Songs[slot] = song;
    m_bChanged[slot] = 1;
    return true;
  }
  m_bChanged[slot] = 0;
  return false;
}

bool CMusicMixer::SwitchTo(uint32_t slot) {
  if (Host().GetSongCount() == 0 || slot > SLOT_AMBIENT) return false;
  EnsureStreams();
  // While a mixed-in song plays, the main stream stays on the ambient variant. The wanted slot is
  // kept as pending, and Update returns to it when the song has ended.
  if (m_pMixin->IsPlaying() && slot != SLOT_AMBIENT) {
    m_PendingSlot = slot;
    slot = SLOT_AMBIENT;
  }
  // A cross-fade is still running and the second reader is in use, so the request just waits in
  // m_QueuedSlot. A later request overwrites it.
  if (m_fSecondsPassed < m_Data.m_fSecondsToSwitch) {
    m_QueuedSlot = slot;
    return true;
  }
  const int32_t song = m_Data.m_Songs[slot];
  const char* path = Host().GetSongPath(song);
  if (!path) path = "";
  m_pMain->SetVolume(Host().GetPlayerVolume());
  // With nothing playing there is nothing to fade from. The song opens directly, and the elapsed
  // time is set to the full switch time so that no fade counts as running.
  if (!m_pMain->IsPlaying()) {
    m_pMain->Open(path, true);
    m_fSecondsPassed = m_Data.m_fSecondsToSwitch;
    m_CurrentSlot = m_QueuedSlot = slot;
    return true;
  }
  // SetStartSlot takes any number, so the slot is limited before it is used as an index.
  const uint32_t current = m_CurrentSlot <= SLOT_AMBIENT ? m_CurrentSlot : SLOT_AMBIENT;
  if (song != m_Data.m_Songs[current] || m_bChanged[slot]) {
    // The cross-fade starts with the factor at 1, and the elapsed time of 0 makes Update carry it
    // on. If the second reader cannot be set, the code below changes songs with a hard cut.
    if (m_pMain->SetSecondReader(path, 1.0f, m_bChanged[slot] != 0)) {
      m_bChanged[slot] = 0;
      m_CurrentSlot = m_QueuedSlot = slot;
      m_fSecondsPassed = 0.0f;
      return true;
    }
    m_pMain->Stop();
    m_pMain->Open(path, true);
    m_CurrentSlot = m_QueuedSlot = slot;
    m_fSecondsPassed = m_Data.m_fSecondsToSwitch;
    return true;
  }
  // The wanted song is already playing, so at most the slot numbers change, and that only if a
  // queued switch was outstanding.
  if (m_QueuedSlot == m_CurrentSlot) return false;
  m_CurrentSlot = m_QueuedSlot = slot;
  return true;
}

void CMusicMixer::MixInSong(int32_t index) {
  EnsureStreams();
  if (index == m_MixedInSong && m_pMixin->IsPlaying()) return;
  // The slot to return to must be saved before SwitchTo, which may overwrite m_QueuedSlot with the
  // ambient slot.
  m_PendingSlot = m_QueuedSlot;
  SwitchTo(SLOT_AMBIENT);
  const char* path = Host().GetSongPath(index);
  // Opened without looping, so the song ends by itself, which Update takes as the signal to go
  // back.
  m_pMixin->Open(path ? path : "", false);
  m_pMixin->SetVolume(Host().GetPlayerVolume());
  m_MixedInSong = index;
  // Cancels a fade-out left from an earlier song, which would otherwise silence this one.
  m_fMixinFadeTime = 0.0f;
}

// Ends the mixed-in song by a fade or at once. The return to the pending slot is left to Update,
// which waits until the stream has stopped.
void CMusicMixer::RevertFromMixedInSong(float seconds) {
  EnsureStreams();
  if (seconds > 0.0f) {
    // The fade-out always takes one second, whatever the statement asks.
    m_fMixinFadeTime = 1.0f;
    m_fMixinFadePassed = 0.0f;
  } else {
    m_pMixin->Stop();
  }
}

void CMusicMixer::Update(float seconds) {
  EnsureStreams();
  m_pMain->Service();
  m_pMixin->Service();
  if (m_PendingSlot != SLOT_NONE) {
    if (!m_pMixin->IsPlaying()) {
      // Clearing the pending slot first loses nothing: if a cross-fade is running, SwitchTo puts
      // the slot in the queue.
      const uint32_t pending = m_PendingSlot;
      m_PendingSlot = SLOT_NONE;
      SwitchTo(pending);
    } else if (m_fMixinFadeTime > 0.0f) {
      m_fMixinFadePassed += seconds;
      if (m_fMixinFadePassed > m_fMixinFadeTime) {
        m_pMixin->Stop();
      } else {
        const float volume = static_cast<float>(Host().GetPlayerVolume());
        // Goes in a straight line from the player's volume down to -3333. With a volume of -333,
        // half a second into the one-second fade gives -333 - 3000 * 0.5 = -1833.
        m_pMixin->SetVolume(static_cast<int32_t>(
            std::lround(volume - (volume + 3333.0f) * m_fMixinFadePassed / m_fMixinFadeTime)));
      }
    }
  }
  if (Host().GetSongCount() == 0) return;
  // The time before this step decides the branch, so the second reader is promoted just once, in
  // the update that crosses the limit. With a switch time of 5, a step from 4.9 to 5.1 sets the
  // factor to 0.02 and then promotes.
  const float before = m_fSecondsPassed;
  m_fSecondsPassed += seconds;
  if (before < m_Data.m_fSecondsToSwitch) {
    m_pMain->SetMixFactor(1.0f - before / m_Data.m_fSecondsToSwitch);
    if (m_fSecondsPassed >= m_Data.m_fSecondsToSwitch) m_pMain->PromoteSecondReader();
  } else if (m_QueuedSlot != m_CurrentSlot) {
    SwitchTo(m_QueuedSlot);
  }
  if (!m_pMain->IsPlaying()) {
    // Marks the cross-fade as finished; otherwise SwitchTo would merely queue the slot and the
    // stopped stream would stay silent.
    m_fSecondsPassed = m_Data.m_fSecondsToSwitch;
    SwitchTo(m_CurrentSlot);
  }
  const int32_t volume = Host().GetPlayerVolume();
  const int32_t offset = Host().GetVolumeOffset();
  // The offset is not passed to the streams, but a change in it makes the same volume be set
  // again.
  if (volume != m_pMain->GetVolume() || offset != m_LastVolumeOffset) {
    m_pMain->SetVolume(volume);
    m_pMixin->SetVolume(volume);
    m_LastVolumeOffset = offset;
  }
}

void CMusicMixer::RegisterProperties(ClassInfo* info) {
  info->AddProperty(new CEmbeddedObjectProperty("Mixer Data", PROPERTY_OFFSET(CMusicMixer, m_Data),
                                                sizeof(CMusicMixerData), 0, kPropertyShown));
  info->AddProperty(new CUIntProperty("Debug/Cur Song Index", PROPERTY_OFFSET(CMusicMixer, m_CurrentSlot),
                                      sizeof(uint32_t), 0, kPropertyRunTimeState, 0, nullptr, 0, 0));
  info->AddProperty(new CUIntProperty("Debug/Qued Song Index", PROPERTY_OFFSET(CMusicMixer, m_QueuedSlot),
                                      sizeof(uint32_t), 0, kPropertyRunTimeState, 0, nullptr, 0, 0));
}

IMPLEMENT_CLASS(CMusicMixer, 2.0f, &CMusicMixer::RegisterProperties);

CMusicMixer* GetMusicMixer() {
  if (!g_pMixer) {
    g_pMixer = new CMusicMixer;
    // Added once for each mixer created. If there is no sound device at that moment, no callback
    // is set and the mixer stays.
    if (CSoundDevice* device = GetSoundDevice()) device->AddShutdownCallback(&ReleaseMixer);
  }
  return g_pMixer;
}

void InitMusicMixer(uint32_t startSlot) {
  // Set before GetMusicMixer so a new mixer starts with it; SetStartSlot then covers a mixer that
  // already existed.
  g_StartSlot = startSlot;
  CMusicMixer* mixer = GetMusicMixer();
  mixer->SetStartSlot(startSlot);
  mixer->ClearChangedFlags();
}
