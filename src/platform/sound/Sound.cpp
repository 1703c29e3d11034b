/*
 * Takes sampled sounds from file name to playing buffer: loads or defers them, chains copies so
 * that one sound can overlap itself, and keeps the device's playing list in step. CSound decides
 * whether playback may start and does the bookkeeping; CSdlSound calls that logic first and then
 * acts on its buffer. Resolve finishes a deferred load first and a pending copy second. A pending
 * copy and its source know each other, so either may be deleted first.
 */
#include "platform/sound/Sound.h"

#include <algorithm>

#include "core/FileOpen.h"
#include "core/MemoryFile.h"
#include "core/Profiling.h"
#include "platform/sound/SoundDevice.h"
#include "platform/sound/SoundFileReader.h"
#include "port/AudioOutput.h"

namespace {

CProfileZone g_ResolveZone("LoadingSoundAndDecompressing");
CProfileZone g_PreloadZone("ReadingSoundData");
CProfileZone g_CopyZone("Sound_Copy");
CProfileZone g_PlayZone("PlaySound");
CProfileZone g_PlayCopyZone("PlaySoundCopy");
CProfileZone g_AvailableCopyZone("Sound_GetAnAvailableCopy");
CProfileZone g_LoadFromFileZone("SoundLaod");

constexpr int32_t kSilent = -10000;
constexpr int32_t kAudibleFloor = -3333;
constexpr uint32_t kLowestFrequency = 100;
constexpr uint32_t kHighestFrequency = 100000;

bool IsMemoryFileName(const DString& name) {
  uint32_t id = 0;
  return ParseMemoryFileName(name.GetText(), id);
}

}  // namespace

// Uses FindSoundDevice, which installs nothing, because a sound may be destroyed after the device
// is gone.
CSound::~CSound() {
  SetPendingSource(nullptr);
  // Cleared directly, since SetPendingSource would erase from m_Waiting while this loop walks it.
  for (CSound* waiting : m_Waiting) waiting->m_pPendingSource = nullptr;
  m_Waiting.clear();
  if (CSoundDevice* device = FindSoundDevice()) device->Sound_RemoveFromPlayingList(this);
  CSound* next = m_pNextCopy;
  m_pNextCopy = nullptr;
  StopAndDelete(next);
}

// Keeps both ends of the link equal: this sound stands in a source's m_Waiting once while
// m_pPendingSource names that source. The early return keeps a repeated call from adding a second
// entry.
void CSound::SetPendingSource(CSound* source) {
  if (m_pPendingSource == source) return;
  if (m_pPendingSource != nullptr) {
    std::vector<CSound*>& waiting = m_pPendingSource->m_Waiting;
    waiting.erase(std::remove(waiting.begin(), waiting.end(), this), waiting.end());
  }
  m_pPendingSource = source;
  if (source != nullptr) source->m_Waiting.push_back(this);
}

// Only overwrites fields: the copy chain is forgotten without being deleted, and m_pNextPlaying is
// cleared without unlinking the sound from the device's list. Load and CopyFrom therefore stop the
// sound and drop its copies first. The pending name and pending source stay.
void CSound::Reset() {
  m_Frequency = kDefaultFrequency;
  m_NativeFrequency = kDefaultFrequency;
  m_OwnVolume = 0;
  m_DataBytes = 0;
  m_Group = 0;
  m_TickStamp = 0;
  m_pNextCopy = nullptr;
  m_pNextPlaying = nullptr;
  m_Pan = 0;
  m_Flags &= ~(SOUND_LOOPING | SOUND_PAUSED | SOUND_LOADED | SOUND_EXEMPT);
}

void CSound::DropDataAndCopies() {
  Stop();
  CSoundDevice* device = FindSoundDevice();
  if (m_DataBytes != 0 && device != nullptr) device->NoteSoundUnloaded(m_DataBytes);
  m_DataBytes = 0;
  SetFlag(SOUND_LOADED, false);
  CSound* next = m_pNextCopy;
  m_pNextCopy = nullptr;
  StopAndDelete(next);
}

bool CSound::Release() {
  DropDataAndCopies();
  if (IsMemoryFileName(m_PendingFileName)) RemoveMemoryFileByName(m_PendingFileName.GetText());
  m_PendingFileName.Reset();
  SetPendingSource(nullptr);
  return true;
}

bool CSound::Load(const char* fileName, bool looping, bool deferred, uint32_t openFlags) {
  DString name(fileName);  // the name may be this sound's own pending name
  // What the sound held before is accounted for and its copies go; a pending memory file
  // stays, as it may be the file to load.
  DropDataAndCopies();
  if (IsMemoryFileName(m_PendingFileName) && m_PendingFileName.CompareNoCase(name) != 0)
    RemoveMemoryFileByName(m_PendingFileName.GetText());
  Reset();
  if (deferred) {
    m_PendingFileName = name;
    SetLooping(looping);
    return true;
  }
  // On failure the pending name is left alone, so a sound that Resolve was loading stays deferred
  // and its next use tries again.
  if (!LoadFromFile(name.GetText(), openFlags)) return false;
  SetFlag(SOUND_LOADED, true);
  SetLooping(looping);
  GetSoundDevice()->NoteSoundLoaded(m_DataBytes);
  // Both pending links go before the setters below, which call Resolve and could otherwise start
  // another load or copy.
  m_PendingFileName.Reset();
  SetPendingSource(nullptr);
  SetVolume(0);
  SetPan(0);
  Resolve();
  SetFrequency(m_NativeFrequency);
  return true;
}

void CSound::Resolve() {
  // A chain of pending copies that leads back here must not recurse without end.
  if (m_bResolving) return;
  m_bResolving = true;
  if (m_PendingFileName.IsNotEmpty()) {
    CProfileZoneScope zone(g_ResolveZone);
    DString name = m_PendingFileName;
    // Looping is passed along because Load clears the flag in Reset.
    Load(name.GetText(), IsLooping(), false, 0);
  }
  if (m_pPendingSource != nullptr) {
    CSound* source = m_pPendingSource;
    // CopyFrom refuses a source that is still deferred, so the source is completed first. If that
    // fails, CopyFrom registers this sound as waiting again and a later use retries.
    source->Resolve();
    // CopyFrom overwrites these fields, so settings made while waiting are saved here and put back
    // afterwards.
    uint32_t flags = m_Flags;
    int32_t ownVolume = m_OwnVolume;
    int32_t pan = m_Pan;
    SetPendingSource(nullptr);
    CopyFrom(source);
    SetFlag(SOUND_LOOPING, (flags & SOUND_LOOPING) != 0);
    SetVolume(ownVolume);
    SetFlag(SOUND_PAUSED, (flags & SOUND_PAUSED) != 0);
    SetFlag(SOUND_EXEMPT, (flags & SOUND_EXEMPT) != 0);
    SetPan(pan);
  }
  m_bResolving = false;
}

// Swaps the pending disk name for the memory copy's name, which makes a second call return at
// once. If reading fails the disk name stays, and Resolve later loads from it.
void CSound::PreloadFileData() {
  if (m_PendingFileName.IsEmpty() || IsMemoryFileName(m_PendingFileName)) return;
  CProfileZoneScope zone(g_PreloadZone);
  CMemoryFile* memory = LoadWholeFile(m_PendingFileName.GetText(), kOpenRead);
  if (memory == nullptr) return;
  m_PendingFileName = MakeMemoryFileName(memory, m_PendingFileName.GetText());
}

void CSound::PrepareSound(bool complete) {
  if (complete) {
    Resolve();
  } else {
    PreloadFileData();
  }
}

bool CSound::SetVolume(int32_t ownVolume) {
  // Stored before Resolve, which saves and restores m_OwnVolume while completing a pending copy,
  // so the new value survives.
  m_OwnVolume = ownVolume;
  Resolve();
  return ApplyVolume(GetSoundDevice()->MapVolume(m_OwnVolume, IsExempt()));
}

void CSound::SetPaused(bool paused) {
  if (paused == IsPaused()) return;
  if (paused) {
    Stop();
    SetFlag(SOUND_PAUSED, true);
  } else {
    SetFlag(SOUND_PAUSED, false);
    Play(0);
  }
}

bool CSound::SetFrequency(uint32_t hz) {
  Resolve();
  if (hz == m_Frequency) return false;
  if (hz >= kLowestFrequency && hz <= kHighestFrequency) m_Frequency = hz;
  return true;
}

bool CSound::SetPan(int32_t pan) {
  Resolve();
  if (pan == m_Pan) return false;
  m_Pan = pan;
  return true;
}

uint32_t CSound::GetFrequency() {
  Resolve();
  return m_Frequency;
}

uint32_t CSound::GetNativeFrequency() {
  Resolve();
  return m_NativeFrequency;
}

// Uses the native rate, so SetFrequency does not change the answer. For example, 176400 bytes of
// 16-bit stereo at 22050 Hz give 176400 / (22050 x 2 x 2) = 2 seconds. A copy has m_DataBytes 0
// and gives 0.
double CSound::GetDurationSeconds() {
  Resolve();
  double bytesPerSecond = static_cast<double>(m_NativeFrequency) * (IsStereo() ? 2 : 1) * (Is16Bit() ? 2 : 1);
  if (bytesPerSecond <= 0.0) return 0.0;
  return static_cast<double>(m_DataBytes) / bytesPerSecond;
}

void CSound::CopyBaseFields(const CSound& source) {
  m_Group = source.m_Group;
  m_Flags = source.m_Flags & ~SOUND_PAUSED;
  m_Frequency = source.m_Frequency;
  m_NativeFrequency = source.m_NativeFrequency;
  m_Pan = source.m_Pan;
  m_ListIndex = source.m_ListIndex;
  m_OwnVolume = source.m_OwnVolume;
  // The device counted the bytes for the original alone; 0 keeps a deleted copy from being
  // subtracted as well.
  m_DataBytes = 0;
  m_pNextCopy = nullptr;
  m_pNextPlaying = nullptr;
  // The device's counter starts at 1, so a stamp of 0 lets a new copy be handed out in the update
  // that made it.
  m_TickStamp = 0;
}

bool CSound::CopyFrom(CSound* source) {
  CProfileZoneScope zone(g_CopyZone);
  if (source == nullptr || source == this) return false;
  if (source->m_PendingFileName.IsNotEmpty() || source->m_pPendingSource != nullptr) {
    SetPendingSource(source);
    return false;
  }
  Release();
  Reset();
  CopyBaseFields(*source);
  SetVolume(m_OwnVolume);
  SetPan(0);
  SetFlag(SOUND_LOOPING, false);
  Resolve();
  SetFrequency(m_NativeFrequency);
  return true;
}

bool CSound::Play(int32_t mode) {
  CProfileZoneScope zone(g_PlayZone);
  CSoundDevice* device = GetSoundDevice();
  // Unlinked first, so the sound does not count against its own limit and is not linked twice by
  // the calls below.
  device->Sound_RemoveFromPlayingList(this);
  if (IsPaused()) return false;
  if (!IsExempt() && device->CountPlaying(m_Group) >= device->GetVoiceLimit()) {
    // A sound that goes on playing stays counted.
    if (IsPlaying()) device->AddToPlayingList(this);
    return false;
  }
  // Comes after the limit check, so a refused sound is not decoded.
  Resolve();
  if ((mode & 1) != 0) {
    if (IsPlaying()) {
      // This sound goes on playing and stays counted; a copy plays as well.
      device->AddToPlayingList(this);
      CProfileZoneScope copyZone(g_PlayCopyZone);
      CSound* copy = Sound_GetAnAvailableCopy();
      // Sound_GetAnAvailableCopy may answer this sound itself, at the voice limit or when copying
      // failed. Calling Play on it again would recurse, so that counts as not started.
      return copy != nullptr && copy != this && copy->Play(mode);
    }
    device->Sound_RemoveFromPlayingList(this);
  }
  if (IsLooping() && IsPlaying()) {
    device->AddToPlayingList(this);
    return false;
  }
  device->Sound_RemoveFromPlayingList(this);
  // Mapped anew at each start, because the device's volume settings may have changed since the
  // last one.
  SetVolume(m_OwnVolume);
  device->AddToPlayingList(this);
  return true;
}

CSound* CSound::Sound_GetAnAvailableCopy() {
  CProfileZoneScope zone(g_AvailableCopyZone);
  CSoundDevice* device = GetSoundDevice();
  CSound* sound = this;
  // Walks the chain; each member is handed out at most once per update.
  for (;;) {
    // With the counter at 7, the first call stamps this sound 7, and a second call in the same
    // update answers null here.
    if (sound->m_TickStamp >= device->GetTickCounter()) return nullptr;
    sound->m_TickStamp = device->GetTickCounter();
    // At the limit the current member is returned even if it is playing, which ends the walk
    // without growing the chain.
    if (device->CountPlaying(sound->m_Group) >= device->GetVoiceLimit()) return sound;
    if (!sound->IsPaused() && !sound->IsPlaying()) {
      device->Sound_RemoveFromPlayingList(sound);
      return sound;
    }
    if (sound->m_pNextCopy == nullptr) {
      CSound* copy = device->CreateSound();
      if (!copy->CopyFrom(sound)) {
        StopAndDelete(copy);
        return sound;
      }
      sound->m_pNextCopy = copy;
    }
    sound = sound->m_pNextCopy;
  }
}

bool CSound::IsPlayingAndTidy() {
  if (IsPlaying()) return true;
  GetSoundDevice()->Sound_RemoveFromPlayingList(this);
  return false;
}

// Release runs while the object is still whole, so its virtual calls reach the derived class and
// its buffer.
bool CSound::StopAndDelete(CSound* sound) {
  if (sound == nullptr) return false;
  bool released = sound->Release();
  delete sound;
  return released;
}

CSdlSound::CSdlSound() = default;

// Stop has to run here, while the buffer exists; the base destructor can no longer reach this
// class's version.
CSdlSound::~CSdlSound() {
  Stop();
  m_pBuffer.reset();
}

void CSdlSound::Reset() { CSound::Reset(); }

bool CSdlSound::CopyFrom(CSound* source) {
  port::AudioOutput* output = port::GetAudioOutput();
  if (!output->HasPrimary()) {
    // Tried again on first use, as a sound that could not load is.
    if (source != nullptr && source != this) SetPendingSource(source);
    return false;
  }
  if (!CSound::CopyFrom(source)) return false;
  CSdlSound* sdlSource = dynamic_cast<CSdlSound*>(source);
  if (sdlSource == nullptr || sdlSource->m_pBuffer == nullptr) return false;
  m_pBuffer = output->DuplicateBuffer(*sdlSource->m_pBuffer);
  if (m_pBuffer == nullptr) return false;
  // The duplicate starts with the source's settings; this sound's own apply from here on.
  m_pBuffer->SetPan(m_Pan);
  m_pBuffer->SetFrequency(m_Frequency);
  ApplyVolume(GetSoundDevice()->MapVolume(m_OwnVolume, IsExempt()));
  return true;
}

bool CSdlSound::Play(int32_t mode) {
  if (!port::GetAudioOutput()->HasPrimary()) return false;
  // In this case CSound::Play starts the copy's own buffer, so this sound's buffer must be neither
  // rewound nor restarted below.
  bool copyMode = (mode & 1) != 0 && IsPlaying();
  bool started = CSound::Play(mode);
  if (copyMode || !started) return started;
  // CSound::Play has already put the sound on the playing list; without a buffer it has to come
  // off again.
  if (m_pBuffer == nullptr) {
    GetSoundDevice()->Sound_RemoveFromPlayingList(this);
    return false;
  }
  m_pBuffer->SetCurrentPosition(0);
  m_pBuffer->Play(IsLooping());
  return true;
}

// The floor itself is silent: -3332 passes unchanged, while -3333 and -5000 both become -10000.
bool CSdlSound::ApplyVolume(int32_t mappedVolume) {
  if (m_pBuffer == nullptr) return false;
  m_pBuffer->SetVolume(mappedVolume > kAudibleFloor ? mappedVolume : kSilent);
  return true;
}

bool CSdlSound::SetFrequency(uint32_t hz) {
  Resolve();
  if (hz == m_Frequency || m_pBuffer == nullptr) return false;
  if (hz < kLowestFrequency || hz > kHighestFrequency) return true;
  m_pBuffer->SetFrequency(hz);
  m_Frequency = hz;
  return true;
}

bool CSdlSound::SetPan(int32_t pan) {
  Resolve();
  if (pan == m_Pan) return false;
  m_Pan = pan;
  if (m_pBuffer != nullptr) m_pBuffer->SetPan(pan);
  return true;
}

bool CSdlSound::Stop() {
  if (CSoundDevice* device = FindSoundDevice()) device->Sound_RemoveFromPlayingList(this);
  bool playing = IsPlaying();
  if (playing) m_pBuffer->Stop();
  return playing;
}

bool CSdlSound::Release() {
  // The base Release calls Stop, which needs the buffer, so the buffer is freed last.
  bool released = CSound::Release();
  m_pBuffer.reset();
  return released;
}

bool CSdlSound::IsPlaying() { return m_pBuffer != nullptr && m_pBuffer->IsPlaying(); }

bool CSdlSound::LoadFromFile(const char* fileName, uint32_t openFlags) {
  CProfileZoneScope zone(g_LoadFromFileZone);
  m_pBuffer.reset();
  port::AudioOutput* output = port::GetAudioOutput();
  // Without the output nothing is opened, so a file read ahead into memory stays there.
  if (!output->IsOpen()) return false;
  std::unique_ptr<CSoundReader> reader(OpenSoundReader(fileName, openFlags));
  if (reader == nullptr) return false;
  const SWaveFormat format = *reader->GetFormat();
  uint32_t bytes = reader->GetTotalBytes();
  // Accepts mono or stereo at 8 or 16 bits, up to 256 << 20 = 268435456 bytes. Checked before a
  // buffer is requested, so a refused file allocates none.
  if (bytes > kMaxDataBytes || format.m_Channels < 1 || format.m_Channels > 2 ||
      (format.m_BitsPerSample != 8 && format.m_BitsPerSample != 16))
    return false;
  SetFlag(SOUND_STEREO, format.m_Channels > 1);
  SetFlag(SOUND_16BIT, format.m_BitsPerSample == 16);
  port::AudioFormat bufferFormat;
  bufferFormat.channels = format.m_Channels;
  bufferFormat.bits = format.m_BitsPerSample;
  bufferFormat.rate = format.m_SamplesPerSec;
  std::unique_ptr<port::AudioBuffer> buffer = output->CreateBuffer(bufferFormat, bytes);
  if (buffer == nullptr) buffer = output->CreateBuffer(bufferFormat, bytes);
  if (buffer == nullptr) return false;
  uint8_t* region1 = nullptr;
  uint8_t* region2 = nullptr;
  uint32_t length1 = 0, length2 = 0;
  if (!buffer->Lock(0, bytes, &region1, &length1, &region2, &length2)) return false;
  // A file that ends early leaves the rest of the buffer silent.
  if (reader->Read(region1, length1) == 0) return false;
  reader.reset();
  // Stored only once the data is in, so the failing returns above leave the sound without a buffer
  // and the local pointers free what was made.
  m_pBuffer = std::move(buffer);
  m_DataBytes = bytes;
  m_pBuffer->SetFrequency(format.m_SamplesPerSec);
  m_pBuffer->SetVolume(0);
  m_pBuffer->SetPan(0);
  m_Frequency = m_NativeFrequency = format.m_SamplesPerSec;
  return true;
}
