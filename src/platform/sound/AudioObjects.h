// Audio objects: what data names instead of a sound file. Playing one decides which sound
// plays and how: one sound of the sound list, another audio object with its pitch or volume
// changed (fixed or at random), or one of a set in series, shuffled or at random.
#pragma once

#include <cstdint>

#include "core/DString.h"
#include "object/Object.h"
#include "object/ObjectTextList.h"
#include "object/ResourceList.h"

// Multiplied along a chain of audio objects; {1, 1} plays a sound as recorded.
struct CAudioPlayParams {
  float m_fFrequencyScale = 1.0f;
  float m_fVolumeScale = 1.0f;
};

// The rate and own volume a sound plays with: the volume scale clamped to [0, 1] so nothing
// plays louder than recorded, -3333 at silence.
uint32_t AudioFrequency(uint32_t nativeFrequency, const CAudioPlayParams& params);
int32_t AudioOwnVolume(const CAudioPlayParams& params);

class CAudio : public CObject {
  DECLARE_CLASS_INFO(CAudio, CObject)
 public:
  CAudio() { ConstructOwnProperties(); }
  ~CAudio() override { DestructOwnProperties(); }
  virtual void Play(const CAudioPlayParams& params) = 0;
};

class CAudioSound : public CAudio {
  DECLARE_CLASS_INFO(CAudioSound, CAudio)
 public:
  CAudioSound() { ConstructOwnProperties(); }
  ~CAudioSound() override { DestructOwnProperties(); }
  void Play(const CAudioPlayParams& params) override;
  int32_t m_Sound = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CAudioAdjustFrequency : public CAudio {
  DECLARE_CLASS_INFO(CAudioAdjustFrequency, CAudio)
 public:
  CAudioAdjustFrequency() { ConstructOwnProperties(); }
  ~CAudioAdjustFrequency() override { DestructOwnProperties(); }
  void Play(const CAudioPlayParams& params) override;
  int32_t m_Audio = 0;
  float m_fRatio = 1.0f;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CAudioRandomFrequency : public CAudio {
  DECLARE_CLASS_INFO(CAudioRandomFrequency, CAudio)
 public:
  CAudioRandomFrequency() { ConstructOwnProperties(); }
  ~CAudioRandomFrequency() override { DestructOwnProperties(); }
  void Play(const CAudioPlayParams& params) override;
  int32_t m_Audio = 0;
  float m_fLower = 1.0f;
  float m_fHigher = 1.0f;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CAudioAdjustVolume : public CAudio {
  DECLARE_CLASS_INFO(CAudioAdjustVolume, CAudio)
 public:
  CAudioAdjustVolume() { ConstructOwnProperties(); }
  ~CAudioAdjustVolume() override { DestructOwnProperties(); }
  void Play(const CAudioPlayParams& params) override;
  int32_t m_Audio = 0;
  float m_fRatio = 1.0f;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CAudioRandomVolume : public CAudio {
  DECLARE_CLASS_INFO(CAudioRandomVolume, CAudio)
 public:
  CAudioRandomVolume() { ConstructOwnProperties(); }
  ~CAudioRandomVolume() override { DestructOwnProperties(); }
  void Play(const CAudioPlayParams& params) override;
  int32_t m_Audio = 0;
  float m_fLower = 1.0f;
  float m_fHigher = 1.0f;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CAudioSet : public CAudio {
  DECLARE_CLASS_INFO(CAudioSet, CAudio)
 public:
  CAudioSet() { ConstructOwnProperties(); }
  ~CAudioSet() override { DestructOwnProperties(); }
  void AddToSet(int32_t audioIndex);
  uint32_t GetSetCount() const { return m_SetCount; }
  int32_t GetSetAt(uint32_t index) const { return index < m_SetCount ? m_pSet[index] : 0; }

 protected:
  int32_t* m_pSet = nullptr;
  uint32_t m_SetCount = 0;
  uint32_t m_SetCapacity = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CAudioSeriesFromSet : public CAudioSet {
  DECLARE_CLASS_INFO(CAudioSeriesFromSet, CAudioSet)
 public:
  CAudioSeriesFromSet() { ConstructOwnProperties(); }
  ~CAudioSeriesFromSet() override { DestructOwnProperties(); }
  void Play(const CAudioPlayParams& params) override;
  virtual void ReorderSet() {}
  uint32_t m_Next = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CAudioShuffledFromSet : public CAudioSeriesFromSet {
  DECLARE_CLASS_INFO(CAudioShuffledFromSet, CAudioSeriesFromSet)
 public:
  CAudioShuffledFromSet() { ConstructOwnProperties(); }
  ~CAudioShuffledFromSet() override { DestructOwnProperties(); }
  void ReorderSet() override;
};

class CAudioRandomFromSet : public CAudioSet {
  DECLARE_CLASS_INFO(CAudioRandomFromSet, CAudioSet)
 public:
  CAudioRandomFromSet() { ConstructOwnProperties(); }
  ~CAudioRandomFromSet() override { DestructOwnProperties(); }
  void Play(const CAudioPlayParams& params) override;
};

// The audio objects of "Audio.txt" (one file of named objects, read on first use) and one
// CAudioSound for every sound of the sound list that the file does not name.
class CAudioList : public CObjectTextList<CAudio> {
 public:
  CAudioList() = default;
  // Registers the list, names "Audio.txt" for reading on first use and adds the automatic
  // sounds; after a new scan of the sound list it is called again.
  void Setup();
  // An index at or past the count plays nothing.
  void PlayAudio(int32_t index, const CAudioPlayParams& params);
  void PlayAudioDefault(int32_t index) { PlayAudio(index, CAudioPlayParams{}); }
  // The name's extension (from the first dot of its file part) is cut off first.
  int32_t FindAudio(const char* name);
  bool PlayAudioByName(const char* name, const CAudioPlayParams& params);
  // One CAudioSound for every sound of the sound list that has no audio object of its name;
  // the list is then in name order with no name twice.
  void AddAutomaticSounds();
  bool HasItemAction() const override { return true; }
  const char* GetItemActionName() const override { return "Play"; }
  void DoItemAction(int32_t index) override { PlayAudioDefault(index); }
};

CAudioList& GetAudioList();
