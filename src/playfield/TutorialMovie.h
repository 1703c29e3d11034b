// Tutorials: a Flash movie in a rectangle of the screen with a row of text stages beside it,
// each stage with its help text and its voice-over. With a movie the stages follow the movie's
// frame counter and start again when the movie loops; without one (no "Flash Movie", or a
// movie backend that plays none) they cycle by their times.
//
// Designers may time the stages by movie frames ("Starting Frame"); after a tutorial is read
// those become times, and only times are used at run time. Index 0 of the tutorial list and of
// the movie list is none.
#pragma once

#include <cstdint>
#include <memory>

#include "core/DString.h"
#include "object/PairProperty.h"
#include "object/ResourceList.h"
#include "object/StringProperty.h"
#include "script/Prop.h"
#include "script/Script.h"

class CFlashPlayer;
class CSound;

class CTutorialMovieStage : public CObject {
  DECLARE_CLASS_INFO(CTutorialMovieStage, CObject)
 public:
  CTutorialMovieStage();
  ~CTutorialMovieStage() override;

  int32_t m_VoiceOverSound = 0;  // item of the sound list; 0 is none
  CStringPair m_Text;            // the second string is shown
  CIntPair m_TextPosition{205, 435};
  int32_t m_TextWidth = 450;  // pixels
  float m_fTimeInStage = 5.0f;
  uint32_t m_StartingFrame = 0;  // only until the tutorial is read

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CTutorialMovieInfo : public CObject {
  DECLARE_CLASS_INFO(CTutorialMovieInfo, CObject)
 public:
  CTutorialMovieInfo();
  ~CTutorialMovieInfo() override;

  void AfterRead(CObjectSlot* replacementSlot) override;
  // Stage times from the stages' starting frames, when any has one; the frames are cleared.
  void ConvertStartingFrames();
  // The frame at which stage k starts, from the times of the stages before it.
  uint32_t GetStageStartFrame(uint32_t stage) const;
  uint32_t GetNumStages() const { return m_Stages.m_Count; }
  CTutorialMovieStage* GetStage(uint32_t index) const { return m_Stages.GetAt(index); }
  // Takes the stage.
  void AddStage(CTutorialMovieStage* stage);

  CIntPair m_MoviePosition{245, 10};
  int32_t m_FlashMovie = 0;  // item of the movie list; 0 is none
  uint32_t m_MovieWidth = 240;
  uint32_t m_MovieHeight = 180;
  uint8_t m_bEnableMovieAudio = 1;
  uint8_t m_bVoiceOverRepeats = 0;
  uint8_t m_bMovieHasTransparency = 0;
  int32_t m_Font = 0;              // item of the font list
  int32_t m_ExtraLineSpacing = 7;  // pixels
  int32_t m_MovieRate = 20;        // frames per second

 private:
  static void RegisterProperties(ClassInfo* info);

  TOwnedArray<CTutorialMovieStage> m_Stages;
};

class CTutorialList : public CResourceList<CTutorialMovieInfo> {
 public:
  CTutorialList() : CResourceList<CTutorialMovieInfo>("Tutorial") {}
  // The movie list the tutorials refer to is scanned before the list registers.
  void SetSource(const char* listName, const char* folder, uint32_t flags) override;
};

// "Tutorial" files; the game opens the folder "Movies".
CTutorialList& GetTutorialList();

class CPropTutorialMovie : public CProp {
  DECLARE_CLASS_INFO(CPropTutorialMovie, CProp)
 public:
  CPropTutorialMovie();
  ~CPropTutorialMovie() override;

  void MarkDirtyArea() override;
  void StartScript() override;
  void Update(float seconds) override;
  void Draw() override;
  bool IsRecordedForGhost() override { return false; }

  CTutorialMovieInfo* GetMovieInfo();
  CTutorialMovieStage* GetCurrentStage();
  // An index past the list is none.
  void SetTutorial(int32_t index);
  void SetStage(uint32_t index);
  void PlayVoiceOver(int32_t sound);
  void StopVoiceOver();
  // Made on first need; none without a movie or where the backend plays none.
  CFlashPlayer* GetMoviePlayer();
  void DrawStageText();

  uint32_t GetCurrentStageIndex() const { return m_CurrentStage; }
  float GetStageTime() const { return m_fStageTime; }
  bool IsFinished() const { return m_bFinished; }
  int32_t GetVoiceOverIndex() const { return m_VoiceOverIndex; }
  bool IsVoiceOverPlaying() const { return m_pVoiceOver != nullptr; }

  int32_t m_Tutorial = 0;  // item of the tutorial list; 0 is none

 private:
  static void RegisterProperties(ClassInfo* info);
  void AdvanceStage();
  void DestroyMoviePlayer();

  std::unique_ptr<CFlashPlayer> m_pPlayer;
  bool m_bNoMovie = false;  // the player was tried and plays nothing: not tried again
  CSound* m_pVoiceOver = nullptr;
  int32_t m_VoiceOverIndex = 0;
  uint32_t m_CurrentStage = 0xFFFFFFFFu;
  float m_fStageTime = 0.0f;
  bool m_bFinished = false;
};

// Switches the current layout's first tutorial-movie prop to the tutorial; without one,
// nothing.
class CStatementSetCurrentTutorial : public CStatement {
  DECLARE_CLASS_INFO(CStatementSetCurrentTutorial, CStatement)
 public:
  CStatementSetCurrentTutorial() { ConstructOwnProperties(); }
  ~CStatementSetCurrentTutorial() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;
  int32_t m_Tutorial = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
};
