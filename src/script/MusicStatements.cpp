/*
 * Each Execute ignores the script context and passes the statement's own fields to the music mixer
 * that GetMusicMixer returns, so the mixer holds all the lasting state. Each RegisterProperties
 * describes those fields by name, offset and size, and IMPLEMENT_CLASS ties that function to its
 * class.
 */
#include "script/MusicStatements.h"

#include "object/EmbeddedObjectProperty.h"
#include "object/FloatProperty.h"
#include "object/NamedList.h"
#include "object/ResourceReferenceProperty.h"
#include "platform/FileList.h"

namespace {
// The pair with the null name ends the list, so its 0 is not a second "Full Mix"; new tracks go in
// before it.
const SStaticArrayPair kTracks[] = {{0, "Full Mix"}, {1, "Medium Mix"}, {2, "Ambient"}, {0, nullptr}};
CStaticArrayList& TrackList() {
  // Built on the first call, so it is ready however early a registration asks for it, and it
  // outlives the property that is given its address.
  static CStaticArrayList s_List(kTracks);
  return s_List;
}
}  // namespace

void CSetMusicStatement::Execute(ScriptExecutionContext&) {
  CMusicMixer* mixer = GetMusicMixer();
  mixer->GetData().m_fSecondsToSwitch = m_Data.m_fSecondsToSwitch;
  // The song indexes follow the numbers in kTracks: 2 is ambient, 1 medium and 0 full.
  mixer->SetSlotSong(CMusicMixer::SLOT_AMBIENT, m_Data.m_Songs[2]);
  mixer->SetSlotSong(CMusicMixer::SLOT_MEDIUM, m_Data.m_Songs[1]);
  mixer->SetSlotSong(CMusicMixer::SLOT_FULL, m_Data.m_Songs[0]);
}

void CSetMusicStatement::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Music");
  info->AddProperty(new CEmbeddedObjectProperty("Mixer Data", PROPERTY_OFFSET(CSetMusicStatement, m_Data),
                                                sizeof(CMusicMixerData), 0, kPropertyShown));
}

IMPLEMENT_CLASS(CSetMusicStatement, 1.0f, &CSetMusicStatement::RegisterProperties);

void CSwitchMusicTrackStatement::Execute(ScriptExecutionContext&) {
  // No range check is made here: a track of -1 would arrive as 4294967295.
  GetMusicMixer()->SwitchTo(static_cast<uint32_t>(m_Track));
}

void CSwitchMusicTrackStatement::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Music");
  info->AddProperty(
      new CResourceReferenceProperty("Track", PROPERTY_OFFSET(CSwitchMusicTrackStatement, m_Track),
                                     sizeof(int32_t), 0, &TrackList(), kPropertyShown, nullptr));
}

IMPLEMENT_CLASS(CSwitchMusicTrackStatement, 1.0f, &CSwitchMusicTrackStatement::RegisterProperties);

void CMixInSongAndPlayAmbientTrackStatement::Execute(ScriptExecutionContext&) {
  GetMusicMixer()->MixInSong(m_SongToMixIn);
}

void CMixInSongAndPlayAmbientTrackStatement::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Music");
  // The number chosen here comes from the list of music and not from TrackList, so it names a song
  // where "Track" names a mix.
  info->AddProperty(new CResourceReferenceProperty(
      "Song To Mix In", PROPERTY_OFFSET(CMixInSongAndPlayAmbientTrackStatement, m_SongToMixIn),
      sizeof(int32_t), 0, &GetMusicList(), kPropertyShown, nullptr));
}

IMPLEMENT_CLASS(CMixInSongAndPlayAmbientTrackStatement, 1.0f,
                &CMixInSongAndPlayAmbientTrackStatement::RegisterProperties);

void CRevertFromMixedInSongStatement::Execute(ScriptExecutionContext&) {
  GetMusicMixer()->RevertFromMixedInSong(m_fFadeOutTime);
}

void CRevertFromMixedInSongStatement::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Music");
  info->AddProperty(new CFloatProperty("Fade Out Time", "",
                                       PROPERTY_OFFSET(CRevertFromMixedInSongStatement, m_fFadeOutTime),
                                       sizeof(float), 0, kPropertyShown, 0.0f, nullptr, 0.0f, 0.0f, 0.0f));
}

IMPLEMENT_CLASS(CRevertFromMixedInSongStatement, 1.0f, &CRevertFromMixedInSongStatement::RegisterProperties);
