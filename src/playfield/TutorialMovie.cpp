/*
 * Shows a tutorial on a prop: a movie with text and voice-over that change from stage to stage.
 * AdvanceStage picks the stage, by the movie's current frame when there is a working player and
 * otherwise by the time spent in the stage. Stage changes go through SetStage, which marks the
 * areas to redraw, restarts the stage time and sees to the voice. The player is made when first
 * asked for and dropped when the tutorial changes. Tutorial index 0 means none, and Update and
 * Draw then leave the movie and text alone. Starting frames found in the data become stage times
 * right after reading.
 */
#include "playfield/TutorialMovie.h"

#include <algorithm>

#include "blit/NormalBlitType.h"
#include "frame/DirtyRectDrawingSwitch.h"
#include "frame/DirtyRectFrame.h"
#include "object/ArrayProperty.h"
#include "object/BoolProperty.h"
#include "object/DataBuildLog.h"
#include "object/FloatProperty.h"
#include "object/IntProperty.h"
#include "object/ObjectPointerProperty.h"
#include "object/ResourceReferenceProperty.h"
#include "platform/FileList.h"
#include "platform/FlashPlayer.h"
#include "platform/ScreenFrame.h"
#include "platform/sound/Sound.h"
#include "platform/sound/SoundList.h"
#include "playfield/PlayfieldLayout.h"
#include "script/HelpTextDisplay.h"
#include "script/PropServices.h"
#include "vector/Font.h"
#include "vector/FontList.h"

namespace {

// Set by CTutorialMovieInfo::RegisterProperties; AddStage uses it without a test, so registration
// must come first.
ArrayProperty* g_pStageArray = nullptr;

// The field at the offset holds an index into the given list, not a pointer.
CResourceReferenceProperty* Reference(const char* name, uint32_t offset, VirtualArray* list) {
  return new CResourceReferenceProperty(name, offset, sizeof(int32_t), 0, list, kPropertyShown, nullptr);
}

CBoolProperty* Flag(const char* name, uint32_t offset, bool value) {
  return new CBoolProperty(name, offset, sizeof(uint8_t), 0, kPropertyShown, value ? 1 : 0, nullptr);
}

// "In play" is the play flag, which dirty-rectangle drawing follows and which is on from the
// start, not the manager's mode: menu screens such as the tutorial's are drawn by dirty
// rectangles before any level sets the mode, and a stage's text that marks nothing is never
// redrawn.
bool InPlay() { return GetDirtyRectDrawingSwitch() != 0; }

}  // namespace

// Stages

CTutorialMovieStage::CTutorialMovieStage() {
  ConstructOwnProperties();
  // The starting values come from the defaults declared in RegisterProperties, such as a text
  // width of 450 and 5.0 seconds, so editing those also changes what a new stage holds.
  ResetAllPropertiesToDefault();
}

CTutorialMovieStage::~CTutorialMovieStage() { DestructOwnProperties(); }

void CTutorialMovieStage::RegisterProperties(ClassInfo* info) {
  using T = CTutorialMovieStage;
  info->AddProperty(CStringProperty::CLocalizedStringProperty(
      "Tutorial Text", PROPERTY_OFFSET(T, m_Text), sizeof(CStringPair), 0, kPropertyShown, "", nullptr));
  info->AddProperty(new CIntPairProperty("Tutorial Text Position", PROPERTY_OFFSET(T, m_TextPosition),
                                         sizeof(CIntPair), 0, kPropertyShown, 205, 435, nullptr));
  info->AddProperty(new CIntProperty("Tutorial Text Width", "pixels", PROPERTY_OFFSET(T, m_TextWidth),
                                     sizeof(int32_t), 0, kPropertyShown, 450, nullptr, 0, 800));
  info->AddProperty(
      Reference("Voice Over Sound Index", PROPERTY_OFFSET(T, m_VoiceOverSound), &GetSoundList()));
  info->AddProperty(CFloatPropertyWithUnits("Time In Stage", "seconds", PROPERTY_OFFSET(T, m_fTimeInStage),
                                            sizeof(float), 0, kPropertyShown, 5.0f, nullptr, 0.0f,
                                            999999.875f, 0.1f));
  // An input form of the stage time: ConvertStartingFrames turns it into Time In Stage and sets it
  // back to 0, so playback does not look at it.
  info->AddProperty(new CUIntProperty("Starting Frame", PROPERTY_OFFSET(T, m_StartingFrame), sizeof(uint32_t),
                                      0, kPropertyShown, 0, nullptr, 0, 0));
}

IMPLEMENT_CLASS(CTutorialMovieStage, 1.0f, &CTutorialMovieStage::RegisterProperties);

// Tutorials

CTutorialMovieInfo::CTutorialMovieInfo() {
  ConstructOwnProperties();
  ResetAllPropertiesToDefault();
}

CTutorialMovieInfo::~CTutorialMovieInfo() { DestructOwnProperties(); }

void CTutorialMovieInfo::AfterRead(CObjectSlot* replacementSlot) {
  CObject::AfterRead(replacementSlot);
  // Has to wait until the whole tutorial is read, since it needs the movie rate and the complete
  // stage list together.
  ConvertStartingFrames();
}

void CTutorialMovieInfo::AddStage(CTutorialMovieStage* stage) {
  const uint32_t count = m_Stages.m_Count;
  // Takes ownership of the stage whether or not the list grows. Whatever the new slot already
  // holds is deleted before the stage goes in, and if the count did not rise the stage itself is
  // deleted.
  g_pStageArray->SetCount(this, count + 1);
  if (m_Stages.m_Count == count + 1) {
    delete m_Stages.m_pData[count];
    m_Stages.m_pData[count] = stage;
  } else {
    delete stage;
  }
}

void CTutorialMovieInfo::ConvertStartingFrames() {
  const uint32_t count = m_Stages.m_Count;
  bool framed = false;
  for (uint32_t i = 0; i < count; ++i) {
    const CTutorialMovieStage* stage = m_Stages.GetAt(i);
    if (stage && stage->m_StartingFrame != 0) framed = true;
  }
  // With no starting frame set, the times in the data stand. This also makes a second call
  // harmless, as the first one clears the frames.
  if (!framed) return;
  if (m_MovieRate <= 0) {
    // Frames cannot become times without a rate: the stages keep their times.
    GetDataBuildLog().Add("Tutorial with starting frames but Movie Rate 0", "starting frames ignored");
  } else {
    const auto rate = static_cast<uint32_t>(m_MovieRate);
    // A stage lasts until the next one's starting frame, so the last stage keeps its own time, as
    // does a stage whose successor has frame 0. Frames 0, 50 and 130 at 20 fps give 2.5 and 4.0
    // seconds.
    for (uint32_t i = 0; i + 1 < count; ++i) {
      CTutorialMovieStage* stage = m_Stages.GetAt(i);
      const CTutorialMovieStage* next = m_Stages.GetAt(i + 1);
      if (!stage || !next || next->m_StartingFrame == 0) continue;
      // In seconds with their fraction: a whole-second division would move every later stage.
      stage->m_fTimeInStage =
          static_cast<float>(next->m_StartingFrame - stage->m_StartingFrame) / static_cast<float>(rate);
    }
  }
  // Cleared even when the rate was 0 and nothing was converted, so the frames are not looked at
  // again.
  for (uint32_t i = 0; i < count; ++i)
    if (CTutorialMovieStage* stage = m_Stages.GetAt(i)) stage->m_StartingFrame = 0;
}

// The sum of the earlier stages' times, turned into frames and cut to a whole number. After stages
// of 2.5 and 4.0 seconds at 20 fps, stage 2 starts at frame 130. An index past the end gives the
// frame where the last stage ends.
uint32_t CTutorialMovieInfo::GetStageStartFrame(uint32_t stage) const {
  float seconds = 0.0f;
  const uint32_t before = std::min(stage, m_Stages.m_Count);
  for (uint32_t i = 0; i < before; ++i)
    if (const CTutorialMovieStage* s = m_Stages.GetAt(i)) seconds += s->m_fTimeInStage;
  return static_cast<uint32_t>(seconds * static_cast<float>(m_MovieRate));
}

void CTutorialMovieInfo::RegisterProperties(ClassInfo* info) {
  using T = CTutorialMovieInfo;
  info->AddProperty(Reference("Flash Movie", PROPERTY_OFFSET(T, m_FlashMovie), &GetMovieList()));
  info->AddProperty(Flag("Enable Movie Audio", PROPERTY_OFFSET(T, m_bEnableMovieAudio), true));
  info->AddProperty(new CUIntProperty("Movie Width", "pixels", PROPERTY_OFFSET(T, m_MovieWidth),
                                      sizeof(uint32_t), 0, kPropertyShown, 240, nullptr, 0, 0));
  info->AddProperty(new CUIntProperty("Movie Height", "pixels", PROPERTY_OFFSET(T, m_MovieHeight),
                                      sizeof(uint32_t), 0, kPropertyShown, 180, nullptr, 0, 0));
  // The range allows 0, which ConvertStartingFrames must handle before it divides by the rate.
  info->AddProperty(new CIntProperty("Movie Rate", "fps", PROPERTY_OFFSET(T, m_MovieRate), sizeof(int32_t), 0,
                                     kPropertyShown, 20, nullptr, 0, 120));
  info->AddProperty(Flag("Movie Has Transparency", PROPERTY_OFFSET(T, m_bMovieHasTransparency), false));
  info->AddProperty(Flag("Voice Over Repeats", PROPERTY_OFFSET(T, m_bVoiceOverRepeats), false));
  info->AddProperty(Reference("Tutorial Font", PROPERTY_OFFSET(T, m_Font), &GetFontList()));
  info->AddProperty(new CIntProperty("Extra Line Spacing", "pixels", PROPERTY_OFFSET(T, m_ExtraLineSpacing),
                                     sizeof(int32_t), 0, kPropertyShown, 7, nullptr, 0, 100));
  info->AddProperty(g_pStageArray = new ArrayProperty(
                        "Tutorial Stage List", PROPERTY_OFFSET(T, m_Stages.m_Count), sizeof(uint32_t),
                        PROPERTY_OFFSET(T, m_Stages.m_Capacity), sizeof(uint32_t),
                        PROPERTY_OFFSET(T, m_Stages.m_pData), sizeof(CTutorialMovieStage**),
                        "m_pTutorialStageList", true,
                        new CObjectPointerProperty("Tutorial Stage", 0, sizeof(CObject*), 0,
                                                   CTutorialMovieStage::SGetClassInfo(), kPropertyShown),
                        kPropertyShown, nullptr));
  info->AddProperty(new CIntPairProperty("Tutorial Movie Position", PROPERTY_OFFSET(T, m_MoviePosition),
                                         sizeof(CIntPair), 0, kPropertyShown, 245, 10, nullptr));
}

IMPLEMENT_CLASS(CTutorialMovieInfo, 1.0f, &CTutorialMovieInfo::RegisterProperties);

void CTutorialList::SetSource(const char* listName, const char* folder, uint32_t flags) {
  // The tutorials refer to movies by list index, so the player manager is asked for before they
  // are loaded; the returned value is not used.
  GetFlashPlayerManager();
  CResourceList<CTutorialMovieInfo>::SetSource(listName, folder, flags);
}

CTutorialList& GetTutorialList() {
  static CTutorialList s_List;
  return s_List;
}

// The prop

CPropTutorialMovie::CPropTutorialMovie() { ConstructOwnProperties(); }

CPropTutorialMovie::~CPropTutorialMovie() {
  // The voice is a copy taken from the sound list and has to be given back while the prop still
  // knows its index.
  StopVoiceOver();
  DestroyMoviePlayer();
  DestructOwnProperties();
}

// Index 0 is looked up like the others, so callers that must treat it as no tutorial test
// m_Tutorial themselves.
CTutorialMovieInfo* CPropTutorialMovie::GetMovieInfo() { return GetTutorialList().GetAt(m_Tutorial); }

CTutorialMovieStage* CPropTutorialMovie::GetCurrentStage() {
  CTutorialMovieInfo* info = GetMovieInfo();
  return info ? info->GetStage(m_CurrentStage) : nullptr;
}

void CPropTutorialMovie::DestroyMoviePlayer() {
  m_pPlayer.reset();
  // Lets the next GetMoviePlayer try again after a movie that could not be played.
  m_bNoMovie = false;
}

void CPropTutorialMovie::SetTutorial(int32_t index) {
  // Marked while m_Tutorial still names the old tutorial; after the change its text area could no
  // longer be found. An index outside the list becomes 0.
  MarkDirtyArea();
  m_Tutorial = index >= 0 && index < GetTutorialList().GetCount() ? index : 0;
  // Clearing the tutorial silences it, whatever the empty tutorial's stages are.
  if (m_Tutorial == 0) StopVoiceOver();
  DestroyMoviePlayer();
  m_bFinished = false;
  // Matches no stage, so the SetStage(0) below is not dismissed as a change to the same stage.
  // Otherwise a switch made during stage 0 would keep the old stage time and start no voice.
  m_CurrentStage = 0xFFFFFFFFu;
  SetStage(0);
}

void CPropTutorialMovie::SetStage(uint32_t index) {
  CTutorialMovieInfo* info = GetMovieInfo();
  if (!info || index >= info->GetNumStages() || index == m_CurrentStage) return;
  // Marked once before and once after the index changes: the old text has to be erased and the new
  // one drawn, and the two can cover different areas.
  MarkDirtyArea();
  m_CurrentStage = index;
  MarkDirtyArea();
  m_fStageTime = 0.0f;
  if (m_Tutorial == 0) {
    StopVoiceOver();
    return;
  }
  // From the second pass of the movie on, the voices stay silent unless they repeat. A voice still
  // sounding is not cut off here, since PlayVoiceOver, which would stop it, is not reached.
  if (m_bFinished && !info->m_bVoiceOverRepeats) return;
  if (CTutorialMovieStage* stage = info->GetStage(index)) PlayVoiceOver(stage->m_VoiceOverSound);
}

void CPropTutorialMovie::StopVoiceOver() {
  if (!m_pVoiceOver) return;
  CSound::StopAndDelete(m_pVoiceOver);
  // The list takes the copy back by the index it came from, which is why PlayVoiceOver keeps that
  // index. With no voice held the method returns early, so extra calls do no harm.
  GetSoundList().ReleaseSoundCopy(m_VoiceOverIndex);
  m_pVoiceOver = nullptr;
  m_VoiceOverIndex = 0;
}

void CPropTutorialMovie::PlayVoiceOver(int32_t sound) {
  // The old voice ends before the new index is checked, so index 0 or one outside the list means
  // silence. The index is stored before the copy is fetched, ready for StopVoiceOver.
  StopVoiceOver();
  if (sound < 0 || sound >= GetSoundList().GetCount()) return;
  m_VoiceOverIndex = sound;
  if (sound == 0) return;
  m_pVoiceOver = GetSoundList().GetSoundCopy(sound);
  if (m_pVoiceOver) m_pVoiceOver->Play(0);
}

CFlashPlayer* CPropTutorialMovie::GetMoviePlayer() {
  if (m_pPlayer) return m_pPlayer.get();
  if (m_bNoMovie) return nullptr;
  CTutorialMovieInfo* info = GetMovieInfo();
  // A tutorial without a movie does not set m_bNoMovie, as this test costs little to repeat; the
  // flag is for movies that were tried and failed.
  if (!info || info->m_FlashMovie == 0) return nullptr;
  const char* path = GetFlashPlayerManager()->GetMovieList().GetPath(info->m_FlashMovie);
  auto player =
      path ? std::make_unique<CFlashPlayer>(DString(path).GetText(), static_cast<int32_t>(info->m_MovieWidth),
                                            static_cast<int32_t>(info->m_MovieHeight))
           : nullptr;
  // A movie the backend cannot play is not asked for again until the tutorial changes; its
  // stages run by their times.
  if (!player || !player->HasMovie()) {
    m_bNoMovie = true;
    return nullptr;
  }
  m_pPlayer = std::move(player);
  // Movie and stages begin together. If the stages have already moved on by time, SetStage brings
  // them back to the first one.
  m_pPlayer->PlayFromFrame(0);
  SetStage(0);
  return m_pPlayer.get();
}

void CPropTutorialMovie::StartScript() {
  CProp::StartScript();
  // Cleared before SetStage, which reads it to decide whether the stage's voice plays.
  m_bFinished = false;
  SetStage(0);
}

void CPropTutorialMovie::Update(float seconds) {
  CProp::Update(seconds);
  if (m_Tutorial == 0) return;
  // Marked on every update with a tutorial set, not just on a stage change, so the text and a
  // transparent movie are redrawn as time goes on.
  MarkDirtyArea();
  m_fStageTime += seconds;
  AdvanceStage();
}

void CPropTutorialMovie::AdvanceStage() {
  CTutorialMovieInfo* info = GetMovieInfo();
  const uint32_t count = info ? info->GetNumStages() : 0;
  // One stage has nowhere to go, and leaving here also keeps a count of 0 away from the
  // subtraction and the modulo below.
  if (count <= 1) return;
  if (CFlashPlayer* player = GetMoviePlayer()) {
    // -1 (the player cannot tell) compares as a very large frame.
    const auto frame = static_cast<uint32_t>(player->GetCurrentFrame());
    // Goes forward one stage per call, so after a jump in the movie the stages catch up over
    // several calls. On the last stage, a frame before its start means the movie has looped: with
    // starts at 0, 50 and 130, frame 3 during stage 2 leads back to stage 0 and marks the first
    // pass as finished.
    if (m_CurrentStage < count - 1) {
      if (frame >= info->GetStageStartFrame(m_CurrentStage + 1)) SetStage(m_CurrentStage + 1);
    } else if (frame < info->GetStageStartFrame(m_CurrentStage)) {
      m_bFinished = true;
      SetStage(0);
    }
    return;
  }
  const CTutorialMovieStage* stage = GetCurrentStage();
  // The modulo leads from the last stage back to the first: with 3 stages, (2 + 1) % 3 is 0. The
  // time must exceed the stage's length, and SetStage then restarts it from 0.
  if (stage && m_fStageTime > stage->m_fTimeInStage) SetStage((m_CurrentStage + 1) % count);
}

void CPropTutorialMovie::Draw() {
  if (m_Tutorial == 0) return;
  CTutorialMovieInfo* info = GetMovieInfo();
  if (!info) return;
  if (CFlashPlayer* player = GetMoviePlayer()) {
    player->UpdateFrame();
    if (CDirtyRectFrame* target = GetCurrentDirtyRectFrame()) {
      CRect bounds;
      player->GetBounds(bounds);
      const CIntPair& at = info->m_MoviePosition;
      // The player's bounds are moved by the tutorial's position to get the place on the screen.
      const CRect to{at.x + bounds.left, at.y + bounds.top, at.x + bounds.right, at.y + bounds.bottom};
      if (InPlay() && !info->m_bMovieHasTransparency) {
        // The target is shared with other drawing, so its mode and flags are saved and put back. A
        // transparent movie is drawn under the settings already in force, its area having been
        // marked by MarkDirtyArea.
        const uint32_t mode = target->GetBlitMode();
        const uint32_t flags = target->GetDirtyFlags();
        target->SetBlitMode(1);
        target->SetDirtyFlags(3);
        target->Blit(player, bounds, to, GetNormalBlitType());
        target->SetBlitMode(mode);
        target->SetDirtyFlags(flags);
      } else {
        target->Blit(player, bounds, to, GetNormalBlitType());
      }
    }
    // Called after the frame update so that the text drawn next belongs to the movie frame just
    // shown. Without a player the stages run by time, which Update alone adds.
    AdvanceStage();
  }
  DrawStageText();
}

// Serves both Draw and MarkDirtyArea, so the area marked and the text drawn come from the same
// position, width and spacing. Without a stage, font or help display nothing is drawn.
void CPropTutorialMovie::DrawStageText() {
  CTutorialMovieStage* stage = GetCurrentStage();
  CTutorialMovieInfo* info = GetMovieInfo();
  if (!stage || !info) return;
  CFont* font = GetFontList().GetAt(info->m_Font);
  if (!font) return;
  if (CHelpTextDisplay* help = GetHelpTextDisplay())
    help->DrawText(font, stage->m_TextPosition.x, stage->m_TextPosition.y, stage->m_Text.m_Localized,
                   stage->m_TextWidth, info->m_ExtraLineSpacing, 1, 4);
}

void CPropTutorialMovie::MarkDirtyArea() {
  if (!InPlay()) return;
  CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
  CTutorialMovieInfo* info = m_Tutorial != 0 ? GetMovieInfo() : nullptr;
  if (!target || !info) return;
  if (info->m_bMovieHasTransparency) {
    // Taken from the tutorial's declared size and not from the player's bounds, so the area can be
    // marked before a player exists.
    const CIntPair& at = info->m_MoviePosition;
    const CRect movie{at.x, at.y, at.x + static_cast<int32_t>(info->m_MovieWidth),
                      at.y + static_cast<int32_t>(info->m_MovieHeight)};
    target->MarkDirty(1, &movie);
  }
  // The text's area is marked by running the normal text drawing under a different mode and flags.
  // Both are put back afterwards, or the drawing that follows would run with them.
  const uint32_t mode = target->GetBlitMode();
  const uint32_t flags = target->GetDirtyFlags();
  target->SetBlitMode(0);
  target->SetDirtyFlags(5);
  DrawStageText();
  target->SetBlitMode(mode);
  target->SetDirtyFlags(flags);
}

void CPropTutorialMovie::RegisterProperties(ClassInfo* info) {
  info->AddProperty(Reference("Flash Movie Play Info", PROPERTY_OFFSET(CPropTutorialMovie, m_Tutorial),
                              &GetTutorialList()));
}

IMPLEMENT_CLASS(CPropTutorialMovie, 1.0f, &CPropTutorialMovie::RegisterProperties);

// The statement

void CStatementSetCurrentTutorial::Execute(ScriptExecutionContext&) {
  CPlayfieldLayout* layout = GetCurrentPlayfieldLayout();
  CProp* prop = layout ? layout->FindPropOfClass(CPropTutorialMovie::SGetClassInfo()) : nullptr;
  // The cast relies on the search having been made for this very class. The index needs no check
  // here, because SetTutorial turns one outside the list into 0, which clears the tutorial and
  // stops its voice. Without a layout or such a prop nothing happens.
  if (prop) static_cast<CPropTutorialMovie*>(prop)->SetTutorial(m_Tutorial);
}

void CStatementSetCurrentTutorial::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Tazel");
  info->AddProperty(Reference("Flash Movie Play Info",
                              PROPERTY_OFFSET(CStatementSetCurrentTutorial, m_Tutorial), &GetTutorialList()));
}

IMPLEMENT_CLASS(CStatementSetCurrentTutorial, 1.0f, &CStatementSetCurrentTutorial::RegisterProperties);
