/*
 * Keeps the shared state of sound output: which sounds play, how loud they come out, how much
 * sample data is loaded, and when the output opens and closes. CountPlaying walks the playing list
 * for the voice limit and sheds finished sounds on the way. The scale and offset setters only
 * store their values, which count when a volume is next mapped; the temporary reduction reaches
 * playing sounds at once. One global pointer names the current device.
 */
#include "platform/sound/SoundDevice.h"

#include <algorithm>
#include <climits>

#include "core/ConfigFile.h"
#include "object/StaticInit.h"
#include "platform/sound/MusicStream.h"
#include "platform/sound/MusicVolumeSetting.h"
#include "port/AudioOutput.h"

namespace {

constexpr int32_t kSilent = -10000;
constexpr int32_t kAudibleFloor = -3333;
constexpr int32_t kTempReduction = -400;

CSoundDevice* g_pSoundDevice = nullptr;

}  // namespace

// Clears the global only if it still names this device, so FindSoundDevice answers null to sounds
// destroyed later.
CSoundDevice::~CSoundDevice() {
  if (g_pSoundDevice == this) g_pSoundDevice = nullptr;
}

// Loops by index because a callback that registers another may move the vector's storage, which
// would invalidate iterators.
void CSoundDevice::ShutdownBase() {
  // A callback may register another; it runs in this pass too.
  for (size_t i = 0; i < m_ShutdownCallbacks.size(); ++i) m_ShutdownCallbacks[i]();
  m_ShutdownCallbacks.clear();
  m_ShutdownCallbacks.shrink_to_fit();
}

void CSoundDevice::Shutdown() { ShutdownBase(); }

void CSoundDevice::AddShutdownCallback(ShutdownCallback callback) {
  size_t capacity = m_ShutdownCallbacks.capacity();
  // Grows by a fifth but by at least one slot: a capacity of 10 becomes 12, while 4 x 6 / 5 rounds
  // down to 4 and so becomes 5.
  if (m_ShutdownCallbacks.size() == capacity)
    m_ShutdownCallbacks.reserve(std::max(capacity + 1, capacity * 6 / 5));
  m_ShutdownCallbacks.push_back(callback);
}

bool CSoundDevice::SetStereo(bool stereo) {
  m_bStereo = stereo ? 1 : 0;
  return true;
}

bool CSoundDevice::InitBase() {
  m_pPlaying = nullptr;
  return true;
}

bool CSoundDevice::SetVoiceLimit(uint32_t limit) {
  m_VoiceLimit = limit;
  return true;
}

bool CSoundDevice::SetMasterVolumeScale(float scale) {
  m_MasterVolumeScale = scale;
  return true;
}

bool CSoundDevice::SetTempVolumeReduction(bool on) {
  // Stored as well as applied, so sounds that start later get the reduction through MapVolume.
  m_TempChange = on ? kTempReduction : 0;
  Sound_AdjustTempSoundVolumes(m_TempChange);
  return true;
}

void CSoundDevice::NoteSoundLoaded(uint32_t bytes) {
  ++m_LoadedSounds;
  m_LoadedBytes += bytes;
  m_PeakLoadedSounds = std::max(m_PeakLoadedSounds, m_LoadedSounds);
  m_PeakLoadedBytes = std::max(m_PeakLoadedBytes, m_LoadedBytes);
}

void CSoundDevice::NoteSoundUnloaded(uint32_t bytes) {
  // Copies hold 0 bytes and were not counted, so they must not lower the unsigned totals.
  if (bytes == 0) return;
  --m_LoadedSounds;
  m_LoadedBytes -= bytes;
}

// The sound must not be on the list already: adding the head again would link it to itself, and
// walks of the list would not end.
bool CSoundDevice::AddToPlayingList(CSound* sound) {
  sound->SetNextPlaying(m_pPlaying);
  m_pPlaying = sound;
  return true;
}

bool CSoundDevice::IsOnPlayingList(const CSound* sound) const {
  for (CSound* s = m_pPlaying; s != nullptr; s = s->GetNextPlaying())
    if (s == sound) return true;
  return false;
}

bool CSoundDevice::Sound_RemoveFromPlayingList(CSound* sound) {
  for (CSound** link = &m_pPlaying; *link != nullptr; link = &(*link)->m_pNextPlaying) {
    if (*link != sound) continue;
    *link = sound->GetNextPlaying();
    sound->SetNextPlaying(nullptr);
    // An exempt sound that leaves the list ends the temporary reduction, and the sounds still
    // playing get their volume back.
    if (sound->IsExempt()) {
      m_TempChange = 0;
      Sound_AdjustTempSoundVolumes(0);
    }
    return true;
  }
  return false;
}

uint32_t CSoundDevice::CountPlaying(int32_t group) {
  uint32_t count = 0;
  CSound* sound = m_pPlaying;
  while (sound != nullptr) {
    CSound* next = sound->GetNextPlaying();
    if (group == -1 || sound->GetGroup() == group) {
      if (sound->IsPlaying()) {
        ++count;
      } else {
        // Removal changes the links, so counting starts over from the head. With A playing, B
        // finished and C playing, A gives 1, B is removed and the count returns to 0, then the
        // second pass finds A and C and gives 2. Each restart follows a removal, so the loop ends.
        Sound_RemoveFromPlayingList(sound);
        count = 0;
        next = m_pPlaying;
      }
    }
    sound = next;
  }
  return count;
}

void CSoundDevice::Sound_AdjustTempSoundVolumes(int32_t change) {
  for (CSound* sound = m_pPlaying; sound != nullptr; sound = sound->GetNextPlaying())
    if (!sound->IsExempt()) sound->ApplyVolume(MapVolumeWithChange(sound->GetOwnVolume(), false, change));
}

bool CSoundDevice::Sound_StopAllSounds() {
  while (m_pPlaying != nullptr) {
    CSound* head = m_pPlaying;
    head->Stop();
    // A sound whose Stop left it on the list must not hold up the quit.
    if (m_pPlaying == head) Sound_RemoveFromPlayingList(head);
  }
  return true;
}

int32_t CSoundDevice::MapVolume(int32_t ownVolume, bool exempt) const {
  return MapVolumeWithChange(ownVolume, exempt, m_TempChange);
}

// Scales the distance from the floor, so -3333 maps to itself at every scale. With own volume
// -500, change -400, offset 0 and scale 0.5, v is -900 and the result is 2433 x 0.5 - 3333 =
// -2116.5, cut to -2116. The sum is 64-bit because the offset may be as low as INT32_MIN.
int32_t CSoundDevice::MapVolumeWithChange(int32_t ownVolume, bool exempt, int32_t change) const {
  int64_t v = ownVolume;
  if (!exempt) v += change;
  v += m_VolumeOffset;
  v = std::clamp<int64_t>(v, kSilent, 0);
  float out = static_cast<float>(v - kAudibleFloor) * m_MasterVolumeScale + static_cast<float>(kAudibleFloor);
  return static_cast<int32_t>(out);
}

CMusicStream* CSoundDevice::ApplySoundSettings() {
  CConfigFile& settings = GetSettingsFile();

  if (settings.ReadInt("Master Mute", 0) != 0) {
    SetVolumeOffset(kSilent);
  } else {
    // A stored 3333 gives offset 0 and 2333 gives -1000. The subtraction is 64-bit because a
    // setting near INT32_MIN would overflow in 32 bits.
    int64_t offset = static_cast<int64_t>(settings.ReadInt("Master Volume", 3333)) - 3333;
    SetVolumeOffset(static_cast<int32_t>(std::max<int64_t>(offset, INT32_MIN)));
  }

  float effects = settings.ReadFloat("SFx Voume", 1.0f);
  // Written so that a value that is not a number becomes 0.5 as well.
  float clamped = effects >= 0.5f ? std::min(effects, 1.0f) : 0.5f;
  // The negated comparison also holds for a value that is not a number, so that is replaced in the
  // settings too, as 0.2 is by 0.5.
  if (!(clamped == effects)) settings.WriteFloat("SFx Voume", clamped);
  SetMasterVolumeScale(clamped);
  // Overrides the scale just set and leaves the stored volume alone. A scale of 0 maps every sound
  // to -3333, which ApplyVolume turns into silence.
  if (settings.ReadInt("SFx Mute", 0) != 0) SetMasterVolumeScale(0.0f);

  int32_t channels = settings.ReadInt("Sounds Mixing Channels", 32);
  if (channels != 32 && channels != 5) {
    channels = 32;
    settings.WriteInt("Sounds Mixing Channels", 32);
  }
  SetVoiceLimit(static_cast<uint32_t>(channels));

  SetStereo(settings.ReadInt("Stereo Sounds", 1) != 0);

  CMusicStream* music = GetMusicStream();
  if (settings.ReadInt("Music Mute", 0) != 0) {
    music->SetVolume(kAudibleFloor);
  } else {
    music->SetVolume(MusicVolumeToHundredths(ReadMusicVolumeSetting(MusicVolumeFromHundredths(-1112))));
  }
  return music;
}

bool CSdlSoundDevice::Init() {
  InitBase();
  port::AudioOutput* output = port::GetAudioOutput();
  if (output->IsOpen()) return true;
  if (!output->Open()) return false;
  if (!output->CreatePrimary() && !output->CreatePrimary()) return false;
  SetPrimaryFormat(IsStereo(), 16, 44100);
  output->PlayPrimary();
  return true;
}

void CSdlSoundDevice::Shutdown() {
  // The callbacks run first, before the output they may still use is released.
  CSoundDevice::Shutdown();
  port::AudioOutput* output = port::GetAudioOutput();
  output->ReleasePrimary();
  if (output->IsOpen()) output->Close();
}

void CSdlSoundDevice::SetPrimaryFormat(bool stereo, uint16_t bits, uint32_t rate) {
  port::AudioOutput* output = port::GetAudioOutput();
  if (!output->HasPrimary()) return;
  port::AudioFormat current;
  output->GetPrimaryFormat(current);
  port::AudioFormat format;
  format.channels = stereo ? 2 : 1;
  format.bits = bits;
  format.rate = rate;
  if (!output->SetPrimaryFormat(format)) {
    format.rate = 22100;
    output->SetPrimaryFormat(format);
  }
}

bool CSdlSoundDevice::SetStereo(bool stereo) {
  // The base stores the choice even without a primary buffer; Init reads it through IsStereo once
  // it has created one.
  CSoundDevice::SetStereo(stereo);
  if (!port::GetAudioOutput()->HasPrimary()) return false;
  SetPrimaryFormat(stereo, 16, 44100);
  return true;
}

bool CSdlSoundDevice::HasOutput() const { return port::GetAudioOutput()->IsOpen(); }
bool CSdlSoundDevice::HasPrimaryBuffer() const { return port::GetAudioOutput()->HasPrimary(); }

CSound* CSdlSoundDevice::CreateSound() {
  CSound* sound = new CSdlSound;
  sound->Reset();
  return sound;
}

void SetSoundDevice(CSoundDevice* device) { g_pSoundDevice = device; }

CSoundDevice* FindSoundDevice() { return g_pSoundDevice; }

CSoundDevice* GetSoundDevice() {
  if (g_pSoundDevice == nullptr) InstallSdlSoundDevice();
  return g_pSoundDevice;
}

void InstallSdlSoundDevice() {
  // Constructed on the first call, so the device exists whichever file's static objects ask for it
  // first.
  static CSdlSoundDevice s_Device;
  SetSoundDevice(&s_Device);
}

namespace {
CStaticInitCall g_InstallSoundDevice(InstallSdlSoundDevice);
}
