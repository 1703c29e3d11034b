// Statements the level scripts use on the level itself: resetting or completing glyphs,
// building the levels' reveal texts from their glyphs, and the spoken voice-overs of levels,
// one at a time or as a sequence over a level set.
//
// One voice-over plays at a time: every play stops the running one first. The play-all
// sequence steps on from its update statement, which the script runs every frame: once the
// voice-over has ended (and a pause after a sentence), the next level follows while the level
// after it is open for the player. Any single-level play cancels the sequence; stopping the
// sound leaves it running, so its next update goes on with the next level.
#pragma once

#include <cstdint>

#include "script/Script.h"

// Stops the voice-over, then plays an audio-list entry as the new one; only a plain sound
// entry plays.
void PlayLevelVoiceOver(int32_t audioIndex);
void StopLevelVoiceOver();
// The sound-list index of the voice-over; -1 without one.
int32_t GetLevelVoiceOverSoundIndex();
bool IsLevelVoiceOverPlaying();
// The play-all sequence: its level set (-1 when none runs), position and pause in seconds.
int32_t GetVoiceOverSequenceLevelSet();
int32_t GetVoiceOverSequencePosition();
float GetVoiceOverSequencePause();

#define TAZEL_LEVEL_STATEMENT_BODY(Class)                 \
  DECLARE_CLASS_INFO(Class, CStatement)                   \
 public:                                                  \
  Class() { ConstructOwnProperties(); }                   \
  ~Class() override { DestructOwnProperties(); }          \
  void Execute(ScriptExecutionContext& context) override; \
                                                          \
 private:                                                 \
  static void RegisterProperties(ClassInfo* info);        \
                                                          \
 public:

class CStatementResetGlyph : public CStatement {
  TAZEL_LEVEL_STATEMENT_BODY(CStatementResetGlyph)
};

class CStatementCheatForceGlyphComplete : public CStatement {
  TAZEL_LEVEL_STATEMENT_BODY(CStatementCheatForceGlyphComplete)
  uint8_t m_bShouldCompleteAllGlyphs = 0;
};

class CStatementCreateLevelRevealTextFromGlyphRevealText : public CStatement {
  TAZEL_LEVEL_STATEMENT_BODY(CStatementCreateLevelRevealTextFromGlyphRevealText)
};

class CStatementPlayLevelVoiceOverAudioForCurrentLevel : public CStatement {
  TAZEL_LEVEL_STATEMENT_BODY(CStatementPlayLevelVoiceOverAudioForCurrentLevel)
};

class CStatementPlaySpecificLevelVoiceOverAudio : public CStatement {
  TAZEL_LEVEL_STATEMENT_BODY(CStatementPlaySpecificLevelVoiceOverAudio)
  CExpression* m_pLevelSetIndex = nullptr;
  CExpression* m_pLevelIndex = nullptr;
};

class CStatementPlayAllVoiceOverAudiosForLevelSet : public CStatement {
  TAZEL_LEVEL_STATEMENT_BODY(CStatementPlayAllVoiceOverAudiosForLevelSet)
  CExpression* m_pLevelSetIndex = nullptr;
};

class CStatementUpdateForPlayAllVoiceOverAudiosForLevelSet : public CStatement {
  TAZEL_LEVEL_STATEMENT_BODY(CStatementUpdateForPlayAllVoiceOverAudiosForLevelSet)
};

class CStatementStopLevelVoiceOverAudio : public CStatement {
  TAZEL_LEVEL_STATEMENT_BODY(CStatementStopLevelVoiceOverAudio)
};
