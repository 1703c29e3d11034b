// The statements that drive the music mixer.
#pragma once

#include <cstdint>

#include "platform/sound/MusicMixer.h"
#include "script/Script.h"

// These statements carry the settings for the music mixer and do nothing until Execute is called.
// One holds a whole set of mixer data, the others a single number each, and all of them leave the
// playing state to the mixer. The defaults apply until a script sets the registered properties.
class CSetMusicStatement : public CStatement {
  DECLARE_CLASS_INFO(CSetMusicStatement, CStatement)
 public:
  CSetMusicStatement() { ConstructOwnProperties(); }
  ~CSetMusicStatement() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;
  CMusicMixerData m_Data;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CSwitchMusicTrackStatement : public CStatement {
  DECLARE_CLASS_INFO(CSwitchMusicTrackStatement, CStatement)
 public:
  CSwitchMusicTrackStatement() { ConstructOwnProperties(); }
  ~CSwitchMusicTrackStatement() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;
  // One of the numbers in the track list of the source file; the default 0 is "Full Mix".
  int32_t m_Track = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CMixInSongAndPlayAmbientTrackStatement : public CStatement {
  DECLARE_CLASS_INFO(CMixInSongAndPlayAmbientTrackStatement, CStatement)
 public:
  CMixInSongAndPlayAmbientTrackStatement() { ConstructOwnProperties(); }
  ~CMixInSongAndPlayAmbientTrackStatement() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;
  // An entry of the music list, not a track number, although both are stored as int32_t.
  int32_t m_SongToMixIn = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CRevertFromMixedInSongStatement : public CStatement {
  DECLARE_CLASS_INFO(CRevertFromMixedInSongStatement, CStatement)
 public:
  CRevertFromMixedInSongStatement() { ConstructOwnProperties(); }
  ~CRevertFromMixedInSongStatement() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;
  // Zero by default, the same default that its property is registered with.
  float m_fFadeOutTime = 0.0f;

 private:
  static void RegisterProperties(ClassInfo* info);
};
