/*
 * Keeps ghost recordings as resources in one list and gives scripts the statements and expressions
 * that drive the single ghost recorder. Saving copies the recorder's record stream into a new list
 * item named after the background layout, fills in the other fields and then saves the object.
 * Playing goes the other way: a play statement finds an item by index, copies its bytes into the
 * playback stream, hands over the owner name and a follow-up statement, and only then starts
 * playback. The statements that stop, jog or change the rate keep no playback state of their own,
 * so they act on whatever the shared recorder is doing at that moment.
 */
#include "player/GhostRecordings.h"

#include <cstdlib>
#include <cstring>

#include "blit/ColorProperty.h"
#include "core/FileOpen.h"
#include "core/FileUtils.h"
#include "core/ObjectFileNames.h"
#include "game/GameRoot.h"
#include "object/BinaryDataProperty.h"
#include "object/BoolProperty.h"
#include "object/ClassInfo.h"
#include "object/FloatProperty.h"
#include "object/ObjectPointerProperty.h"
#include "object/ResourceReferenceProperty.h"
#include "object/StringProperty.h"
#include "player/GhostRecorder.h"
#include "playfield/PlayfieldLayout.h"
#include "script/ExpressionValue.h"

namespace {

// "Playfield" names an item of the playfield layout list.
class CGhostLayoutReferenceProperty : public CResourceReferencePropertyBase {
 public:
  // The field is a 32-bit index into the layout list. No list is passed here, because GetList
  // supplies it when asked.
  CGhostLayoutReferenceProperty(const char* name, uint32_t offset)
      : CResourceReferencePropertyBase(name, offset, sizeof(int32_t), 0, kPropertyShown, nullptr, nullptr,
                                       false) {}
  // Copying through the derived type keeps the GetList override in the clone.
  CProperty* Clone() override { return new CGhostLayoutReferenceProperty(*this); }
  VirtualArray* GetList(void*) override { return &GetPlayfieldLayoutList(); }
};

}  // namespace

// The recording object

CGhostRecording::CGhostRecording() { ConstructOwnProperties(); }

// The bytes are released with free, so whatever fills m_pRecording must allocate with malloc, as
// SetRecordingData does.
CGhostRecording::~CGhostRecording() {
  DestructOwnProperties();
  std::free(m_pRecording);
  m_pRecording = nullptr;
}

// A recording read without a name gets a fixed one. This matters beyond the editor, because the
// play statement passes m_Name to the recorder as the ghost owner's name.
void CGhostRecording::AfterRead(CObjectSlot* replacementSlot) {
  CObject::AfterRead(replacementSlot);
  if (m_Name.IsEmpty()) m_Name = DString("Solution Pack");
}

// Replaces the bytes with a private copy and saves the whole object. The old buffer is freed
// before the copy, so the bytes passed in must not lie inside this recording's own buffer. Null or
// zero-length input leaves an empty recording, which is saved too.
void CGhostRecording::SetRecordingData(const uint8_t* bytes, uint32_t length) {
  std::free(m_pRecording);
  m_pRecording = nullptr;
  // The length is cleared first and set again only after a successful copy, so a failed allocation
  // leaves a null pointer with length 0, never a length without bytes behind it.
  m_RecordingLength = 0;
  if (bytes && length > 0) {
    m_pRecording = static_cast<uint8_t*>(std::malloc(length));
    if (m_pRecording) {
      std::memcpy(m_pRecording, bytes, length);
      m_RecordingLength = length;
    }
  }
  // This writes out every field as it stands, so callers must set the others, such as the
  // recording time, before they call this method.
  SaveObject(this);
}

void CGhostRecording::RegisterProperties(ClassInfo* info) {
  using G = CGhostRecording;
  info->AddProperty(new CStringProperty("Name", PROPERTY_OFFSET(G, m_Name), sizeof(DString), 0,
                                        kPropertyShown, "", nullptr));
  // The property is given two offsets, the pointer's and the length's, since the byte count lives
  // in a separate field. The two fields have to change together.
  info->AddProperty(new CBinaryDataProperty("Recording", PROPERTY_OFFSET(G, m_pRecording), sizeof(uint8_t*),
                                            0, PROPERTY_OFFSET(G, m_RecordingLength), sizeof(uint32_t), 0,
                                            kPropertyShown));
  // Holds the index that CreateNewRecording takes from the playfield stack, shown as an item of
  // the layout list.
  info->AddProperty(new CGhostLayoutReferenceProperty("Playfield", PROPERTY_OFFSET(G, m_Playfield)));
  info->AddProperty(new CFloatProperty("Recording Time", "", PROPERTY_OFFSET(G, m_fRecordingTime),
                                       sizeof(float), 0, kPropertyShown, 0.0f, nullptr, 0.0f, 0.0f, 0.0f));
  info->AddProperty(new CBoolProperty("Is a Solution", PROPERTY_OFFSET(G, m_bIsASolution), 1, 0,
                                      kPropertyShown, 0, nullptr));
}

IMPLEMENT_CLASS(CGhostRecording, 0.0f, &CGhostRecording::RegisterProperties);

// The list

CGhostRecordingList& GetGhostRecordingList() {
  // Built on the first call, so the list can be used without regard to the order in which static
  // objects are constructed.
  static CGhostRecordingList s_List;
  return s_List;
}

// The accessor does not set the source itself, so this has to run before recordings are looked up
// or created.
void SetUpGhostRecordingList() { GetGhostRecordingList().SetSource("Ghost", "Resources/Recordings", 0); }

// Adds an item with an unused name made from the background layout's name and a number. Returns
// null if the list refuses the item. The new recording has its playfield set but no bytes yet, and
// nothing here saves it; SetRecordingData does that later.
CGhostRecording* CGhostRecordingList::CreateNewRecording() {
  int32_t layout = GetPlayfieldStack().GetBackgroundLayoutIndex();
  CPlayfieldLayoutList& layouts = GetPlayfieldLayoutList();
  DString base;
  // The index is checked because it is used to look up a name. Out of range, the lookup is skipped
  // and base stays as constructed.
  if (layout >= 0 && layout < layouts.GetCount()) {
    DString folder;
    // Only the last part of the layout's name is kept, so a layout in a subfolder does not put
    // that folder into the recording's name.
    layouts.GetItemName(layout).SplitPath(&folder, &base);
  }
  DString name;
  // Takes the lowest free number, not one past the highest. With Pond-1 and Pond-3 in the list, n
  // = 1 is found, n = 2 is not, and the new item becomes Pond-2. A deleted recording's number is
  // therefore used again.
  for (int32_t n = 1;; ++n) {
    name.Format("%s-%d", base.GetText(), n);
    if (Find(name, -1) < 0) break;
  }
  // The folder is not part of the shipped data: the first recording makes it.
  const char* folder = GetFolderName();
  if (folder && *folder) CreateFolderChain(GetDataPath(folder).GetText());
  int32_t index = AddItem(name);
  CGhostRecording* recording = index < 0 ? nullptr : GetAt(index);
  if (recording) recording->m_Playfield = layout;
  return recording;
}

// Returns null when there is nothing to save or no item could be made. The empty check comes
// before CreateNewRecording so that an empty stream does not leave an empty item in the list.
CGhostRecording* SaveGhostRecordingAsNew() {
  CMessageStream& stream = GetPlayerGhostRecorder()->GetRecordStream();
  if (stream.GetSize() == 0) return nullptr;
  CGhostRecording* recording = GetGhostRecordingList().CreateNewRecording();
  if (!recording) return nullptr;
  // Has to come before SetRecordingData, which saves the object; a time set afterwards would be
  // missing from the saved copy.
  recording->m_fRecordingTime = GetPlayerGhostRecorder()->GetRecordingTime();
  recording->SetRecordingData(stream.GetData(), stream.GetSize());
  return recording;
}

// One command both starts and stops, and it works only while the level editor is enabled. It does
// not ask how a running recording was started, so an automatic one is stopped and saved in the
// same way.
void ToggleManualGhostRecording() {
  if (!IsLevelEditorEnabled()) return;
  CPlayerGhostRecorder* recorder = GetPlayerGhostRecorder();
  if (!recorder->IsRecording()) {
    recorder->StartRecording(false);
    return;
  }
  // The stream is read after recording has stopped, so nothing more is added while its bytes are
  // copied.
  recorder->StopRecording();
  SaveGhostRecordingAsNew();
}

// Play statements

CStatementPlayGhostBaseClass::CStatementPlayGhostBaseClass() { ConstructOwnProperties(); }
CStatementPlayGhostBaseClass::~CStatementPlayGhostBaseClass() { DestructOwnProperties(); }

// Loads the chosen recording into the recorder and starts it. The script does not wait for the
// ghost to end; work that must follow it belongs in When Done.
void CStatementPlayGhostBaseClass::Execute(ScriptExecutionContext& context) {
  // Called before the early returns, so the statement is finished even when there is no recording
  // to play.
  Finish(context);
  CGhostRecordingList& list = GetGhostRecordingList();
  uint32_t index = GetRecordingIndex();
  // The comparison is unsigned, so an index of -1 stored in the field becomes 4294967295 and fails
  // the same test as one past the end.
  if (index >= static_cast<uint32_t>(list.GetCount())) return;
  CGhostRecording* recording = list.GetAt(static_cast<int32_t>(index));
  if (!recording) return;
  CPlayerGhostRecorder* recorder = GetPlayerGhostRecorder();
  CMessageStream& stream = recorder->GetPlaybackStream();
  // The playback stream is reused from one ghost to the next, so its list tables and old bytes
  // must go before the new bytes are written; otherwise the new recording would be appended to the
  // last one.
  stream.ResetListTables();
  stream.Clear();
  stream.WriteBytes(recording->m_pRecording, recording->m_RecordingLength);
  recorder->SetOwnerName(recording->m_Name);
  CStatement* whenDone = nullptr;
  // The recorder takes ownership of what it is given, while this statement keeps its own and may
  // run again, so it hands over a clone.
  if (m_pWhenDone) whenDone = dynamic_cast<CStatement*>(m_pWhenDone->Clone(0, -1));
  // Also called with null, so that a statement still pending from an earlier ghost is not left to
  // run after this one.
  recorder->SetWhenDone(whenDone);
  // Comes last because playback relies on the stream being filled already.
  recorder->StartPlayback(m_PlaybackColor, m_bDontShowMouse != 0, m_bStopAction != 0);
}

// Builds the class's display name, a space and the recording's name, for example "Play Ghost
// Pond-1". The index gets the same unsigned test as in Execute, so an unset or stale one reads
// {None} instead of reaching into the list.
void CStatementPlayGhostBaseClass::GetDescription(DString& out, const char* prefixToRemove) {
  GetClassInfo()->GetDisplayName(out, prefixToRemove);
  CGhostRecordingList& list = GetGhostRecordingList();
  uint32_t index = GetRecordingIndex();
  out.AppendText(" ");
  if (index < static_cast<uint32_t>(list.GetCount())) {
    out.AppendString(list.GetItemName(static_cast<int32_t>(index)));
  } else {
    out.AppendText("{None}");
  }
}

void CStatementPlayGhostBaseClass::RegisterProperties(ClassInfo* info) {
  using S = CStatementPlayGhostBaseClass;
  // Held in a variable because the alpha setting has to be made on the colour property itself.
  auto* colour = new CColorProperty("Playback Color", PROPERTY_OFFSET(S, m_PlaybackColor), sizeof(CColor), 0,
                                    kPropertyShown, 220, 230, 255, 192, nullptr);
  colour->SetShowAlpha(true);
  info->AddProperty(colour);
  info->AddProperty(new CBoolProperty("Dont Show Mouse", PROPERTY_OFFSET(S, m_bDontShowMouse), 1, 0,
                                      kPropertyShown, 0, nullptr));
  info->AddProperty(
      new CBoolProperty("Stop Action", PROPERTY_OFFSET(S, m_bStopAction), 1, 0, kPropertyShown, 0, nullptr));
  info->AddProperty(new CObjectPointerProperty("When Done", PROPERTY_OFFSET(S, m_pWhenDone),
                                               sizeof(CStatement*), 0, CStatement::SGetClassInfo(),
                                               kPropertyShown));
}

// Abstract, since it has only the options common to all ghost playing. The concrete statements add
// what selects the recording.
IMPLEMENT_ABSTRACT_CLASS(CStatementPlayGhostBaseClass, 1.0f,
                         &CStatementPlayGhostBaseClass::RegisterProperties);

CStatementPlayGhost::CStatementPlayGhost() { ConstructOwnProperties(); }
CStatementPlayGhost::~CStatementPlayGhost() { DestructOwnProperties(); }

void CStatementPlayGhost::RegisterProperties(ClassInfo* info) {
  // Unlike the Playfield property above, this one is bound to its list at registration. The list
  // is a single static object, so its address stays valid.
  info->AddProperty(new CResourceReferenceProperty("Ghost", PROPERTY_OFFSET(CStatementPlayGhost, m_Ghost),
                                                   sizeof(uint32_t), 0, &GetGhostRecordingList(),
                                                   kPropertyShown, nullptr));
}

IMPLEMENT_CLASS(CStatementPlayGhost, 1.0f, &CStatementPlayGhost::RegisterProperties);

CStatementPlayLevelSolution::CStatementPlayLevelSolution() { ConstructOwnProperties(); }
CStatementPlayLevelSolution::~CStatementPlayLevelSolution() { DestructOwnProperties(); }

// The base class does the whole start; this adds only the speed.
void CStatementPlayLevelSolution::Execute(ScriptExecutionContext& context) {
  CStatementPlayGhostBaseClass::Execute(context);
  CPlayerGhostRecorder* recorder = GetPlayerGhostRecorder();
  // Set after the start, so this multiplier is the one that stands whatever rate the recorder had
  // before. The base returns nothing, so the recorder is asked whether a ghost is playing.
  if (recorder->IsPlaying()) recorder->SetPlaybackRate(m_fPlaybackMultiplier);
}

void CStatementPlayLevelSolution::RegisterProperties(ClassInfo* info) {
  using S = CStatementPlayLevelSolution;
  info->AddProperty(new CObjectPointerProperty("Level Index", PROPERTY_OFFSET(S, m_pLevelIndex),
                                               sizeof(CExpression*), 0, CExpression::SGetClassInfo(),
                                               kPropertyShown));
  info->AddProperty(new CFloatProperty("Playback Multiplier", "", PROPERTY_OFFSET(S, m_fPlaybackMultiplier),
                                       sizeof(float), 0, kPropertyShown, 1.0f, nullptr, 0.0f, 10.0f, 0.01f));
}

IMPLEMENT_CLASS(CStatementPlayLevelSolution, 1.0f, &CStatementPlayLevelSolution::RegisterProperties);

// Other statements

#define GHOST_STRUCTORS(Name)                \
  Name::Name() { ConstructOwnProperties(); } \
  Name::~Name() { DestructOwnProperties(); }

// Each class gets its own constructor and destructor pair, so that property set-up and tear-down
// stay matched. A class added to this group needs a line here as well.
GHOST_STRUCTORS(CStatementStopGhost)
GHOST_STRUCTORS(CStatementSetGhostPlaybackRate)
GHOST_STRUCTORS(CStatementJogGhostPlaybackByTime)
GHOST_STRUCTORS(CStatementStartAutomaticGhostRecording)
GHOST_STRUCTORS(CExpressionIsGhostPlaying)
GHOST_STRUCTORS(CExpressionIsGhostPlayingInsteadOfGameplay)
GHOST_STRUCTORS(CExpressionGhostOwnersName)
GHOST_STRUCTORS(CExpressionGetGhostPlaybackRate)
GHOST_STRUCTORS(CExpressionLevelHasSolution)
GHOST_STRUCTORS(CExpressionGetOwnerOfBestLevelSolution)
GHOST_STRUCTORS(CExpressionGetTimeOfBestSolution)
GHOST_STRUCTORS(CExpressionGetCountOfLevelSolutions)
#undef GHOST_STRUCTORS

void CStatementStopGhost::Execute(ScriptExecutionContext& context) {
  Finish(context);
  CPlayerGhostRecorder* recorder = GetPlayerGhostRecorder();
  // The recorder is left alone when no ghost is playing, so a script may run this at any time.
  if (recorder->IsPlaying()) recorder->StopPlayback();
}

void CStatementSetGhostPlaybackRate::Execute(ScriptExecutionContext& context) {
  Finish(context);
  // Stored without checking that a ghost is playing or that the value is in range. The rate
  // belongs to the recorder, not to one ghost.
  GetPlayerGhostRecorder()->SetPlaybackRate(m_fValue);
}

void CStatementJogGhostPlaybackByTime::Execute(ScriptExecutionContext& context) {
  Finish(context);
  GetPlayerGhostRecorder()->JogByTime(m_fValue);
}

void CStatementStartAutomaticGhostRecording::Execute(ScriptExecutionContext& context) {
  Finish(context);
  // A recording already running is dropped unsaved, so a script that wants to keep it must save it
  // first.
  GetPlayerGhostRecorder()->StartAutomaticRecording();
}

namespace {

void Tutorial(ClassInfo* info) { info->SetCategory("Tutorial"); }

// Sets the category as well, so callers need not call Tutorial. The offset comes from the caller
// because each class has its own m_pLevelIndex, and the field there must be a CExpression pointer.
void LevelIndex(ClassInfo* info, uint32_t offset) {
  Tutorial(info);
  info->AddProperty(new CObjectPointerProperty("Level Index", offset, sizeof(CExpression*), 0,
                                               CExpression::SGetClassInfo(), kPropertyShown));
}

}  // namespace

void CStatementStopGhost::RegisterProperties(ClassInfo* info) { Tutorial(info); }

void CStatementSetGhostPlaybackRate::RegisterProperties(ClassInfo* info) {
  Tutorial(info);
  info->AddProperty(new CFloatProperty("Playback Multiplier", "",
                                       PROPERTY_OFFSET(CStatementSetGhostPlaybackRate, m_fValue),
                                       sizeof(float), 0, kPropertyShown, 1.0f, nullptr, 0.0f, 10.0f, 0.01f));
}

// The limits reach below zero, so JogByTime can be handed a negative number of seconds.
void CStatementJogGhostPlaybackByTime::RegisterProperties(ClassInfo* info) {
  Tutorial(info);
  info->AddProperty(new CFloatProperty("Time to Jog by", "seconds",
                                       PROPERTY_OFFSET(CStatementJogGhostPlaybackByTime, m_fValue),
                                       sizeof(float), 0, kPropertyShown, 1.0f, nullptr, -60.0f, 60.0f, 1.0f));
}

void CStatementStartAutomaticGhostRecording::RegisterProperties(ClassInfo* info) {
  Tutorial(info);
  info->SetOutsideReach(kReachWritesFiles);  // the recording is saved as a resource
}

// A class in this group is complete only with its structors line, its RegisterProperties and an
// entry here that ties the two to the class system.
IMPLEMENT_CLASS(CStatementStopGhost, 1.0f, &CStatementStopGhost::RegisterProperties);
IMPLEMENT_CLASS(CStatementSetGhostPlaybackRate, 1.0f, &CStatementSetGhostPlaybackRate::RegisterProperties);
IMPLEMENT_CLASS(CStatementJogGhostPlaybackByTime, 1.0f,
                &CStatementJogGhostPlaybackByTime::RegisterProperties);
IMPLEMENT_CLASS(CStatementStartAutomaticGhostRecording, 1.0f,
                &CStatementStartAutomaticGhostRecording::RegisterProperties);

// Expressions

void CExpressionIsGhostPlaying::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  out.SetInt(GetPlayerGhostRecorder()->IsPlaying() ? 1 : 0);
}

void CExpressionIsGhostPlayingInsteadOfGameplay::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  out.SetInt(GetPlayerGhostRecorder()->IsPlayingInsteadOfGameplay() ? 1 : 0);
}

// The recorder can still hold the last ghost's name after playback, so the name is given only
// while one is playing; otherwise the result is an empty string.
void CExpressionGhostOwnersName::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  CPlayerGhostRecorder* recorder = GetPlayerGhostRecorder();
  out.SetString(recorder->IsPlaying() ? recorder->GetOwnerName() : DString());
}

// Answers even when nothing is playing, with the rate last set on the recorder.
void CExpressionGetGhostPlaybackRate::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  out.SetFloat(GetPlayerGhostRecorder()->GetPlaybackRate());
}

// The solution lookups have no behaviour of their own: the value stays as it was.
void CExpressionLevelHasSolution::Evaluate(ScriptExecutionContext&, CExpressionValue&) {}
void CExpressionGetOwnerOfBestLevelSolution::Evaluate(ScriptExecutionContext&, CExpressionValue&) {}
void CExpressionGetTimeOfBestSolution::Evaluate(ScriptExecutionContext&, CExpressionValue&) {}
void CExpressionGetCountOfLevelSolutions::Evaluate(ScriptExecutionContext&, CExpressionValue&) {}

void CExpressionIsGhostPlaying::RegisterProperties(ClassInfo* info) { Tutorial(info); }
void CExpressionIsGhostPlayingInsteadOfGameplay::RegisterProperties(ClassInfo* info) { Tutorial(info); }
void CExpressionGhostOwnersName::RegisterProperties(ClassInfo* info) { Tutorial(info); }
void CExpressionGetGhostPlaybackRate::RegisterProperties(ClassInfo* info) { Tutorial(info); }
void CExpressionLevelHasSolution::RegisterProperties(ClassInfo* info) {
  LevelIndex(info, PROPERTY_OFFSET(CExpressionLevelHasSolution, m_pLevelIndex));
}
void CExpressionGetOwnerOfBestLevelSolution::RegisterProperties(ClassInfo* info) {
  LevelIndex(info, PROPERTY_OFFSET(CExpressionGetOwnerOfBestLevelSolution, m_pLevelIndex));
}
void CExpressionGetTimeOfBestSolution::RegisterProperties(ClassInfo* info) {
  LevelIndex(info, PROPERTY_OFFSET(CExpressionGetTimeOfBestSolution, m_pLevelIndex));
  info->AddProperty(new CBoolProperty("Return Raw Data",
                                      PROPERTY_OFFSET(CExpressionGetTimeOfBestSolution, m_bReturnRawData), 1,
                                      0, kPropertyShown, 0, nullptr));
}
void CExpressionGetCountOfLevelSolutions::RegisterProperties(ClassInfo* info) {
  LevelIndex(info, PROPERTY_OFFSET(CExpressionGetCountOfLevelSolutions, m_pLevelIndex));
}

IMPLEMENT_CLASS(CExpressionIsGhostPlaying, 1.0f, &CExpressionIsGhostPlaying::RegisterProperties);
IMPLEMENT_CLASS(CExpressionIsGhostPlayingInsteadOfGameplay, 1.0f,
                &CExpressionIsGhostPlayingInsteadOfGameplay::RegisterProperties);
IMPLEMENT_CLASS(CExpressionGhostOwnersName, 1.0f, &CExpressionGhostOwnersName::RegisterProperties);
IMPLEMENT_CLASS(CExpressionGetGhostPlaybackRate, 1.0f, &CExpressionGetGhostPlaybackRate::RegisterProperties);
IMPLEMENT_CLASS(CExpressionLevelHasSolution, 1.0f, &CExpressionLevelHasSolution::RegisterProperties);
IMPLEMENT_CLASS(CExpressionGetOwnerOfBestLevelSolution, 1.0f,
                &CExpressionGetOwnerOfBestLevelSolution::RegisterProperties);
IMPLEMENT_CLASS(CExpressionGetTimeOfBestSolution, 1.0f,
                &CExpressionGetTimeOfBestSolution::RegisterProperties);
IMPLEMENT_CLASS(CExpressionGetCountOfLevelSolutions, 1.0f,
                &CExpressionGetCountOfLevelSolutions::RegisterProperties);
