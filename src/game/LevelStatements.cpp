/*
 * Carries out script statements on the current level's glyphs, on reveal texts and on spoken
 * voice-overs. The voice-over statements share one global state, in which PlayLevelVoiceOver and
 * StopLevelVoiceOver manage the sound while the statements themselves manage the play-all
 * sequence. Starting a sequence stores its set and position, and the update statement then moves
 * it on whenever the sound and the pause are over. Since stopping the sound does not touch the
 * sequence fields, a statement that wants to cancel the sequence resets the set to -1 itself.
 */
#include "game/LevelStatements.h"

#include "game/BoardServices.h"
#include "game/GlyphStyleSheet.h"
#include "game/LevelProp.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "game/manager/GameManager.h"
#include "object/BoolProperty.h"
#include "object/ObjectPointerProperty.h"
#include "platform/sound/AudioObjects.h"
#include "platform/sound/Sound.h"
#include "platform/sound/SoundList.h"
#include "player/PlayerProfileSet.h"
#include "script/ExpressionValue.h"

namespace {

constexpr float kSentencePause = 0.6f;  // seconds after a voice-over that ends a sentence

// The sound and its index are set and cleared together. The position and pause belong to the
// sequence and are only acted on while its set is not -1.
struct SVoiceOver {
  CSound* m_pSound = nullptr;  // a copy handed out by the sound list
  int32_t m_SoundIndex = -1;
  int32_t m_SequenceSet = -1;  // -1: no play-all sequence runs
  int32_t m_Position = 0;
  float m_fPause = 0.0f;
};
SVoiceOver g_VoiceOver;

// Null when the game manager has no level prop; the glyph statements then do nothing.
CPropTazelLevel* LevelProp() { return GetGameManager().GetLevelProp(); }

// False means the argument is missing, with the result left as it was, so callers can drop the
// whole statement instead of using a made-up index.
bool EvaluateIndex(CExpression* argument, ScriptExecutionContext& context, int32_t& out) {
  if (argument == nullptr) return false;
  CExpressionValue value;
  argument->Evaluate(context, value);
  out = value.GetInt();
  return true;
}

void RegisterExpression(ClassInfo* info, const char* name, uint32_t offset) {
  info->AddProperty(new CObjectPointerProperty(name, offset, sizeof(CObject*), 0,
                                               CExpression::SGetClassInfo(), kPropertyShown));
}

// A missing level silences the running voice-over, just as a level without a playable audio entry
// does, because playing stops the old sound first.
void PlayVoiceOverOf(CPropTazelLevelStyleSheet* level) {
  if (level)
    PlayLevelVoiceOver(static_cast<int32_t>(level->m_LevelVoiceOverAudio));
  else
    StopLevelVoiceOver();
}

// A level whose last glyph's words end a sentence is followed by a pause.
float PauseAfter(CPropTazelLevelStyleSheet* level) {
  const uint32_t glyphs = level ? level->GetNumGlyphs() : 0;
  if (glyphs == 0) return 0.0f;
  CPropTazelGlyphStyleSheet* last = level->GetGlyph(static_cast<int32_t>(glyphs - 1));
  if (!last) return 0.0f;
  const DString text = last->GetRevealText();
  const uint32_t length = text.GetLength();
  // Looks at the last two characters, so a closing quote may follow the full stop: in a text of 8
  // characters ending in .\" the search starts at 6 and finds the stop there. Texts of up to two
  // characters are searched whole.
  const uint32_t from = length > 2 ? length - 2 : 0;
  return text.FindChar('.', from) >= 0 ? kSentencePause : 0.0f;
}

// Asks about the level after the given one. With levels 0 to 3 open, the sequence therefore plays
// 0, 1 and 2 and ends at 3, because level 4 is still locked.
bool IsNextLevelOpen(CPlayerProfile& profile, int32_t set, int32_t level) {
  CPlayerLevelStats* stats = profile.GetLevelStats(set, level + 1);
  return stats && stats->IsNotLocked();
}

}  // namespace

void PlayLevelVoiceOver(int32_t audioIndex) {
  // Done before the index is checked, so an invalid index leaves silence and no old copy is still
  // held when a new one is stored.
  StopLevelVoiceOver();
  CAudioList& audio = GetAudioList();
  if (audioIndex < 0 || audioIndex >= audio.GetCount()) return;
  auto* entry = dynamic_cast<CAudioSound*>(audio.GetAt(audioIndex));
  if (!entry) return;
  CSound* copy = GetSoundList().GetSoundCopy(entry->m_Sound);
  if (!copy) return;
  g_VoiceOver.m_pSound = copy;
  g_VoiceOver.m_SoundIndex = entry->m_Sound;
  // The sequence waits for IsPlaying to turn false, which a looping sound would prevent.
  copy->SetLooping(false);
  copy->Play(0);
}

void StopLevelVoiceOver() {
  if (!g_VoiceOver.m_pSound) return;
  // A copy that has played to its end is still held until this runs. It is released under the
  // index it was obtained with, so the index may only be cleared afterwards.
  CSound::StopAndDelete(g_VoiceOver.m_pSound);
  GetSoundList().ReleaseSoundCopy(g_VoiceOver.m_SoundIndex);
  g_VoiceOver.m_pSound = nullptr;
  g_VoiceOver.m_SoundIndex = -1;
}

int32_t GetLevelVoiceOverSoundIndex() { return g_VoiceOver.m_SoundIndex; }
bool IsLevelVoiceOverPlaying() { return g_VoiceOver.m_pSound && g_VoiceOver.m_pSound->IsPlaying(); }
int32_t GetVoiceOverSequenceLevelSet() { return g_VoiceOver.m_SequenceSet; }
int32_t GetVoiceOverSequencePosition() { return g_VoiceOver.m_Position; }
float GetVoiceOverSequencePause() { return g_VoiceOver.m_fPause; }

void CStatementResetGlyph::Execute(ScriptExecutionContext&) {
  if (CPropTazelLevel* level = LevelProp()) level->ResetGlyph();
}
void CStatementResetGlyph::RegisterProperties(ClassInfo*) {}
IMPLEMENT_CLASS(CStatementResetGlyph, 1.0f, &CStatementResetGlyph::RegisterProperties);

void CStatementCheatForceGlyphComplete::Execute(ScriptExecutionContext&) {
  if (CPropTazelLevel* level = LevelProp()) level->ForceGlyphComplete(m_bShouldCompleteAllGlyphs != 0);
}
void CStatementCheatForceGlyphComplete::RegisterProperties(ClassInfo* info) {
  info->AddProperty(
      new CBoolProperty("Should Complete All Glyphs",
                        PROPERTY_OFFSET(CStatementCheatForceGlyphComplete, m_bShouldCompleteAllGlyphs), 1, 0,
                        kPropertyShown, 0, nullptr));
}
IMPLEMENT_CLASS(CStatementCheatForceGlyphComplete, 1.0f,
                &CStatementCheatForceGlyphComplete::RegisterProperties);

void CStatementCreateLevelRevealTextFromGlyphRevealText::Execute(ScriptExecutionContext&) {
  CTazelLevelSetList& sets = GetLevelSetList();
  for (int32_t s = 0; s < sets.GetCount(); ++s) {
    CPropTazelLevelSet* set = sets.GetAt(s);
    if (!set) continue;
    for (uint32_t l = 0; l < set->GetNumLevels(); ++l) {
      CPropTazelLevelStyleSheet* level = set->GetLevel(static_cast<int32_t>(l));
      if (!level) continue;
      DString text;
      const uint32_t glyphs = level->GetNumGlyphs();
      for (uint32_t g = 0; g < glyphs; ++g) {
        if (CPropTazelGlyphStyleSheet* glyph = level->GetGlyph(static_cast<int32_t>(g)))
          text.Append(glyph->GetRevealText());
        // The separator is added even after an empty slot, so the parts keep their glyph
        // positions: "A", no glyph, "C" gives "A |  | C". DistributeRevealText splits at the bar
        // and trims the spaces.
        if (g + 1 < glyphs) text.AppendText(" | ");
      }
      level->SetRevealText(text);
    }
  }
}
void CStatementCreateLevelRevealTextFromGlyphRevealText::RegisterProperties(ClassInfo*) {}
IMPLEMENT_CLASS(CStatementCreateLevelRevealTextFromGlyphRevealText, 1.0f,
                &CStatementCreateLevelRevealTextFromGlyphRevealText::RegisterProperties);

void CStatementPlayLevelVoiceOverAudioForCurrentLevel::Execute(ScriptExecutionContext&) {
  // Comes before every check, so the sequence is cancelled even when the player has voice-overs
  // switched off.
  g_VoiceOver.m_SequenceSet = -1;
  CPlayerProfile* profile = GetCurrentPlayerProfile();
  // Switched off means nothing new starts; a voice-over that is already running is left alone.
  if (!profile || profile->GetIntegerVariable("VoiceOversOff") != 0) return;
  CPropTazelLevelSet* set = GetCurrentLevelSet();
  if (!set) return;
  PlayVoiceOverOf(set->GetLevel(set->GetCurrentLevelIndex()));
}
void CStatementPlayLevelVoiceOverAudioForCurrentLevel::RegisterProperties(ClassInfo*) {}
IMPLEMENT_CLASS(CStatementPlayLevelVoiceOverAudioForCurrentLevel, 1.0f,
                &CStatementPlayLevelVoiceOverAudioForCurrentLevel::RegisterProperties);

void CStatementPlaySpecificLevelVoiceOverAudio::Execute(ScriptExecutionContext& context) {
  g_VoiceOver.m_SequenceSet = -1;
  int32_t setIndex = 0, levelIndex = 0;
  if (!EvaluateIndex(m_pLevelSetIndex, context, setIndex) ||
      !EvaluateIndex(m_pLevelIndex, context, levelIndex))
    return;
  // A negative set index falls back to set 0, whereas the play-all statement treats it as no set.
  CPropTazelLevelSet* set = GetLevelSetList().GetAt(setIndex < 0 ? 0 : setIndex);
  if (!set) return;
  PlayVoiceOverOf(set->GetLevel(levelIndex));
}
void CStatementPlaySpecificLevelVoiceOverAudio::RegisterProperties(ClassInfo* info) {
  using T = CStatementPlaySpecificLevelVoiceOverAudio;
  RegisterExpression(info, "Level Set Index", PROPERTY_OFFSET(T, m_pLevelSetIndex));
  RegisterExpression(info, "Level Index", PROPERTY_OFFSET(T, m_pLevelIndex));
}
IMPLEMENT_CLASS(CStatementPlaySpecificLevelVoiceOverAudio, 1.0f,
                &CStatementPlaySpecificLevelVoiceOverAudio::RegisterProperties);

void CStatementPlayAllVoiceOverAudiosForLevelSet::Execute(ScriptExecutionContext& context) {
  int32_t setIndex = 0;
  if (!EvaluateIndex(m_pLevelSetIndex, context, setIndex)) return;
  // Stored before the checks below, so even when level 0 does not play, the update statement takes
  // over from position 0.
  g_VoiceOver.m_SequenceSet = setIndex;
  g_VoiceOver.m_Position = 0;
  CPropTazelLevelSet* set = setIndex >= 0 ? GetLevelSetList().GetAt(setIndex) : nullptr;
  CPlayerProfile* profile = GetCurrentPlayerProfile();
  if (!set || !profile || !IsNextLevelOpen(*profile, setIndex, 0)) return;
  CPropTazelLevelStyleSheet* level = set->GetLevel(0);
  PlayVoiceOverOf(level);
  // Worked out now but counted down only once the voice-over has ended.
  g_VoiceOver.m_fPause = PauseAfter(level);
}
void CStatementPlayAllVoiceOverAudiosForLevelSet::RegisterProperties(ClassInfo* info) {
  RegisterExpression(info, "Level Set Index Expression",
                     PROPERTY_OFFSET(CStatementPlayAllVoiceOverAudiosForLevelSet, m_pLevelSetIndex));
}
IMPLEMENT_CLASS(CStatementPlayAllVoiceOverAudiosForLevelSet, 1.0f,
                &CStatementPlayAllVoiceOverAudiosForLevelSet::RegisterProperties);

void CStatementUpdateForPlayAllVoiceOverAudiosForLevelSet::Execute(ScriptExecutionContext& context) {
  SVoiceOver& state = g_VoiceOver;
  if (state.m_SequenceSet == -1 || IsLevelVoiceOverPlaying()) return;
  if (state.m_fPause > 0.0f) {
    // A pause of 0.6 with frames of 0.25 seconds goes to 0.35, 0.10 and -0.15; the update after
    // that moves on.
    state.m_fPause -= context.m_fSecondsThisFrame;
    return;
  }
  ++state.m_Position;
  CPropTazelLevelSet* set = state.m_SequenceSet >= 0 ? GetLevelSetList().GetAt(state.m_SequenceSet) : nullptr;
  CPlayerProfile* profile = GetCurrentPlayerProfile();
  if (!set || !profile) return;
  if (!IsNextLevelOpen(*profile, state.m_SequenceSet, state.m_Position) ||
      static_cast<uint32_t>(state.m_Position) >= set->GetNumLevels()) {
    // Also releases the finished copy of the last level, which is still held at this point.
    StopLevelVoiceOver();
    state.m_SequenceSet = -1;
    return;
  }
  CPropTazelLevelStyleSheet* level = set->GetLevel(state.m_Position);
  PlayVoiceOverOf(level);
  state.m_fPause = PauseAfter(level);
}
void CStatementUpdateForPlayAllVoiceOverAudiosForLevelSet::RegisterProperties(ClassInfo*) {}
IMPLEMENT_CLASS(CStatementUpdateForPlayAllVoiceOverAudiosForLevelSet, 1.0f,
                &CStatementUpdateForPlayAllVoiceOverAudiosForLevelSet::RegisterProperties);

void CStatementStopLevelVoiceOverAudio::Execute(ScriptExecutionContext&) { StopLevelVoiceOver(); }
void CStatementStopLevelVoiceOverAudio::RegisterProperties(ClassInfo*) {}
IMPLEMENT_CLASS(CStatementStopLevelVoiceOverAudio, 1.0f,
                &CStatementStopLevelVoiceOverAudio::RegisterProperties);
