/*
 * Turns an audio index or name into a playing sound by passing pitch and volume scales from object
 * to object. CAudioList::PlayAudio checks the index and calls the object's Play. An adjusting or
 * random-ratio object multiplies one scale in its own copy of the parameters and hands its
 * referenced index back to PlayAudio, while a set object picks one of its indices and passes the
 * parameters on unchanged. The chain ends at a CAudioSound, which converts the scales to a
 * frequency and a volume and starts a copy of the sound.
 */
#include "platform/sound/AudioObjects.h"

#include <algorithm>

#include "core/Random.h"
#include "object/ArrayProperty.h"
#include "object/FloatProperty.h"
#include "object/IntProperty.h"
#include "object/ResourceReferenceProperty.h"
#include "platform/sound/Sound.h"
#include "platform/sound/SoundList.h"

namespace {

// Created by CAudioSet::RegisterProperties. AddToSet resizes sets through it, so the class must be
// registered before the first AddToSet.
ArrayProperty* g_pSetArray = nullptr;

CRandom& ShuffleRandom() {
  // Its own generator, so shuffles do not disturb the draws of everything else.
  static CRandom s_Random;
  return s_Random;
}

CResourceReferenceProperty* AudioReference(const char* name, uint32_t offset) {
  return new CResourceReferenceProperty(name, offset, sizeof(int32_t), 0, &GetAudioList(), kPropertyShown,
                                        nullptr);
}

// The default of 1 matches the initial value of the ratio fields and leaves a chain's scale as it
// is. The lower limit is 0, so a ratio within the limits cannot make a scale negative.
CFloatProperty* Ratio(const char* name, const char* units, uint32_t offset, float maximum, float step) {
  return new CFloatProperty(name, units, offset, sizeof(float), 0, kPropertyShown, 1.0f, nullptr, 0.0f,
                            maximum, step);
}

float Between(float a, float b) { return GetGlobalRandom().RandomFloatRange(std::min(a, b), std::max(a, b)); }

}  // namespace

IMPLEMENT_ABSTRACT_CLASS(CAudio, 1.0f, nullptr);

void CAudioSound::Play(const CAudioPlayParams& params) {
  CSound* sound = GetSoundList().GetSound(m_Sound);
  // A missing sound, or a sound with no copy to give, ends the chain silently; the caller is not
  // told.
  if (!sound) return;
  CSound* copy = sound->Sound_GetAnAvailableCopy();
  if (!copy) return;
  // Both values are set before each start, so nothing left on the copy from an earlier play is
  // heard.
  copy->SetFrequency(AudioFrequency(copy->GetNativeFrequency(), params));
  copy->SetVolume(AudioOwnVolume(params));
  copy->Play(0);
}

uint32_t AudioFrequency(uint32_t nativeFrequency, const CAudioPlayParams& params) {
  const float hz = static_cast<float>(nativeFrequency) * params.m_fFrequencyScale;
  // The upper bound is the largest float below 2^32, so the cast cannot overflow. A zero,
  // negative, NaN or larger product gives 0. A native rate of 22050 with a scale of 1.5 gives
  // 33075.
  return hz > 0.0f && hz < 4294967040.0f ? static_cast<uint32_t>(hz) : 0;
}

int32_t AudioOwnVolume(const CAudioPlayParams& params) {
  const float volume = std::clamp(params.m_fVolumeScale, 0.0f, 1.0f);
  // A scale of 0.5 gives -1666.5, which the cast cuts to -1666; a scale of 3 has been clamped to 1
  // and gives 0.
  return static_cast<int32_t>(-3333.0f + 3333.0f * volume);
}

void CAudioSound::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Automatic");
  info->AddProperty(new CResourceReferenceProperty("Sound", PROPERTY_OFFSET(CAudioSound, m_Sound),
                                                   sizeof(int32_t), 0, &GetSoundList(), kPropertyShown,
                                                   nullptr));
}

IMPLEMENT_CLASS(CAudioSound, 1.0f, &CAudioSound::RegisterProperties);

void CAudioAdjustFrequency::Play(const CAudioPlayParams& params) {
  // The caller's parameters stay untouched. Ratios multiply along the chain: 0.5 here and 1.5 in
  // the next object make 0.75.
  CAudioPlayParams next = params;
  next.m_fFrequencyScale *= m_fRatio;
  GetAudioList().PlayAudio(m_Audio, next);
}

void CAudioAdjustFrequency::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Frequency");
  info->AddProperty(AudioReference("Audio", PROPERTY_OFFSET(CAudioAdjustFrequency, m_Audio)));
  info->AddProperty(Ratio("Pitch Ratio", "", PROPERTY_OFFSET(CAudioAdjustFrequency, m_fRatio), 2.0f, 0.01f));
}

IMPLEMENT_CLASS(CAudioAdjustFrequency, 1.0f, &CAudioAdjustFrequency::RegisterProperties);

void CAudioRandomFrequency::Play(const CAudioPlayParams& params) {
  CAudioPlayParams next = params;
  // The ratio is drawn anew at each play and is not stored, so the limits stay as the data set
  // them.
  next.m_fFrequencyScale *= Between(m_fLower, m_fHigher);
  GetAudioList().PlayAudio(m_Audio, next);
}

void CAudioRandomFrequency::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Frequency");
  info->AddProperty(AudioReference("Audio", PROPERTY_OFFSET(CAudioRandomFrequency, m_Audio)));
  info->AddProperty(
      Ratio("Lower Pitch Ratio Limit", "", PROPERTY_OFFSET(CAudioRandomFrequency, m_fLower), 2.0f, 0.01f));
  info->AddProperty(
      Ratio("Higher Pitch Ratio Limit", "", PROPERTY_OFFSET(CAudioRandomFrequency, m_fHigher), 2.0f, 0.01f));
}

IMPLEMENT_CLASS(CAudioRandomFrequency, 1.0f, &CAudioRandomFrequency::RegisterProperties);

void CAudioAdjustVolume::Play(const CAudioPlayParams& params) {
  CAudioPlayParams next = params;
  // The product is not clamped here but at the end of the chain, in AudioOwnVolume. A ratio above
  // 1 can therefore make up for a lower one: 0.25 from an earlier object times 4 gives full
  // volume.
  next.m_fVolumeScale *= m_fRatio;
  GetAudioList().PlayAudio(m_Audio, next);
}

void CAudioAdjustVolume::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Volume");
  info->AddProperty(AudioReference("Audio", PROPERTY_OFFSET(CAudioAdjustVolume, m_Audio)));
  auto* volume = Ratio("Volume", "Percent", PROPERTY_OFFSET(CAudioAdjustVolume, m_fRatio), 5.0f, 1.0f);
  volume->SetDescription(
      "Change the volume of the Audio to be played.\nNOTE: No sound will actually play louder than its "
      "recorded "
      "volume.");
  info->AddProperty(volume);
}

IMPLEMENT_CLASS(CAudioAdjustVolume, 1.0f, &CAudioAdjustVolume::RegisterProperties);

void CAudioRandomVolume::Play(const CAudioPlayParams& params) {
  CAudioPlayParams next = params;
  // With an incoming scale of 1, a draw above 1 ends at full volume unless a later object lowers
  // it.
  next.m_fVolumeScale *= Between(m_fLower, m_fHigher);
  GetAudioList().PlayAudio(m_Audio, next);
}

void CAudioRandomVolume::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Frequency");
  info->AddProperty(AudioReference("Audio", PROPERTY_OFFSET(CAudioRandomVolume, m_Audio)));
  info->AddProperty(
      Ratio("Lower Volume Ratio Limit", "", PROPERTY_OFFSET(CAudioRandomVolume, m_fLower), 2.0f, 0.01f));
  info->AddProperty(
      Ratio("Higher Volume Ratio Limit", "", PROPERTY_OFFSET(CAudioRandomVolume, m_fHigher), 2.0f, 0.01f));
}

IMPLEMENT_CLASS(CAudioRandomVolume, 1.0f, &CAudioRandomVolume::RegisterProperties);

void CAudioSet::AddToSet(int32_t audioIndex) {
  const uint32_t count = m_SetCount;
  g_pSetArray->SetCount(this, count + 1);
  // The new slot is written only if the count really grew; otherwise the index is dropped and
  // m_pSet is not written past its end.
  if (m_SetCount == count + 1) m_pSet[count] = audioIndex;
}

void CAudioSet::RegisterProperties(ClassInfo* info) {
  // The property is given the places of the count, the capacity and the pointer, so it can manage
  // all three together. Each element is a bare audio index, hence the offset 0 of the inner
  // reference.
  auto* set = new ArrayProperty("Audio Set", PROPERTY_OFFSET(CAudioSet, m_SetCount), sizeof(uint32_t),
                                PROPERTY_OFFSET(CAudioSet, m_SetCapacity), sizeof(uint32_t),
                                PROPERTY_OFFSET(CAudioSet, m_pSet), sizeof(int32_t*), "m_AudioIndexSet", true,
                                AudioReference("Audio", 0), kPropertyShown, nullptr);
  set->SetOldName("Random List");
  info->AddProperty(g_pSetArray = set);
}

IMPLEMENT_ABSTRACT_CLASS(CAudioSet, 1.0f, &CAudioSet::RegisterProperties);

void CAudioSeriesFromSet::Play(const CAudioPlayParams& params) {
  // m_Next can be past the end after the last entry was played, or because the set has become
  // smaller. With three entries the plays run 0, 1, 2, 0.
  if (m_Next >= m_SetCount) m_Next = 0;
  // Each pass over the set begins here, which is the point where CAudioShuffledFromSet puts in a
  // new order. The base version keeps the order of the data.
  if (m_Next == 0) ReorderSet();
  // An entry of 0 counts as empty: it plays nothing but still uses up its turn. The index is
  // tested again because the set may have no entries.
  if (m_Next < m_SetCount && m_pSet[m_Next] != 0) GetAudioList().PlayAudio(m_pSet[m_Next], params);
  ++m_Next;
}

void CAudioSeriesFromSet::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Set");
  info->SetDescription(
      "Play a different audio each time this audio is executed.  The audio are played in sequential order.");
  info->AddProperty(new CUIntProperty("Debug/Next Set Index", "0 Based",
                                      PROPERTY_OFFSET(CAudioSeriesFromSet, m_Next), sizeof(uint32_t), 0,
                                      kPropertyRunTimeState, 0, nullptr, 0, 0));
}

IMPLEMENT_CLASS(CAudioSeriesFromSet, 1.0f, &CAudioSeriesFromSet::RegisterProperties);

void CAudioShuffledFromSet::ReorderSet() {
  // Swaps entries within m_pSet, so the stored order itself changes while each entry is kept
  // exactly as often as before. An empty set draws no number.
  for (uint32_t i = 0; i < m_SetCount; ++i) {
    const uint32_t j = ShuffleRandom().Random(m_SetCount);
    std::swap(m_pSet[i], m_pSet[j]);
  }
}

// A free function is enough here, as the class adds no fields of its own; m_Next and the set are
// registered by its base classes.
static void RegisterShuffled(ClassInfo* info) {
  info->SetCategory("Set");
  info->SetDescription(
      "Play a different audio each time this audio is played.  The audio are done in RANDOM order.  An audio "
      "is "
      "never played twice in a row and no audio is played a second time until all the audio have been played "
      "at "
      "least once.  This does not pick any audio at random.  Instead it does each audio in a random order.");
}

IMPLEMENT_CLASS(CAudioShuffledFromSet, 1.0f, &RegisterShuffled);

void CAudioRandomFromSet::Play(const CAudioPlayParams& params) {
  // Without this return an empty set would ask for a range from 0 to -1 and then read m_pSet.
  if (m_SetCount == 0) return;
  const int32_t i = GetGlobalRandom().RandomRange(0, static_cast<int32_t>(m_SetCount) - 1);
  GetAudioList().PlayAudio(m_pSet[i], params);
}

static void RegisterRandomSet(ClassInfo* info) {
  info->SetCategory("Set");
  info->SetDescription(
      "Pick which audio to play at random.  Each time this audio is played it randomly decides with audio to "
      "play "
      "next.  It is posable for onc audio to be play twice in a row or more and another audio to never "
      "play.");
}

IMPLEMENT_CLASS(CAudioRandomFromSet, 1.0f, &RegisterRandomSet);

// The list

void CAudioList::PlayAudio(int32_t index, const CAudioPlayParams& params) {
  // The audio objects come back through here for the index they refer to, so a bad reference
  // anywhere in a chain ends it quietly.
  if (index < 0 || index >= GetCount()) return;
  if (CAudio* audio = GetAt(index)) audio->Play(params);
}

int32_t CAudioList::FindAudio(const char* name) {
  DString text(name ? name : "");
  const uint32_t last = text.GetLength() ? text.GetLength() - 1 : 0;
  // Takes the later of the two kinds of slash, so a dot in a folder name is not taken for an
  // extension. For "sounds/door.open.wav" the slash is at 6, the first dot after it at 11, and
  // "sounds/door" is looked up with its folder. Without a slash the search starts at 0.
  const int32_t slash = std::max(text.FindChar('/', last, -1), text.FindChar('\\', last, -1));
  const int32_t dot = text.FindChar('.', static_cast<uint32_t>(slash + 1));
  if (dot >= 0) text = text.Left(static_cast<uint32_t>(dot));
  return FindIncludingAliases(text.GetText(), -1);
}

// The result says whether the name was found, not whether a sound started: a known audio object
// may still play nothing.
bool CAudioList::PlayAudioByName(const char* name, const CAudioPlayParams& params) {
  const int32_t index = FindAudio(name);
  if (index < 0) return false;
  PlayAudio(index, params);
  return true;
}

void CAudioList::Setup() {
  static bool s_Registered = false;
  // The list's own name is passed on the first call alone; later calls pass null and just name the
  // source again. This has to come before AddAutomaticSounds, which looks up names in the list to
  // see which are missing.
  SetSource(s_Registered ? nullptr : "Audio", "Audio.txt", 0);
  s_Registered = true;
  AddAutomaticSounds();
}

void CAudioList::AddAutomaticSounds() {
  CSoundList& sounds = GetSoundList();
  for (int32_t i = 0; i < sounds.GetCount(); ++i) {
    DString name = sounds.GetItemName(i);
    // One suffix at most is removed, ".ogg" being tried first, so the name matches what FindAudio
    // looks up for a plain file name.
    if (!name.StripSuffixText(".ogg")) name.StripSuffixText(".wav");
    // An object that already has this name wins, so data can replace the plain sound by, say, a
    // random set of the same name.
    if (Find(name) >= 0) continue;
    auto* sound = new CAudioSound;
    sound->m_Sound = i;
    AddWithObject(sound, name);
  }
  SortAndDropDuplicates();
}

CAudioList& GetAudioList() {
  static CAudioList s_List;
  return s_List;
}
