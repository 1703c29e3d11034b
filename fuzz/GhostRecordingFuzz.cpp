// Ghost recordings ("Resources/Recordings/*.Ghost") as the play statement takes them: the
// recording read through its list, its stream put into the recorder's playback and played
// frame by frame (blits of sequences the stream names, mice, particle spawns), jogged and
// caught up, until it ends or a frame budget runs out.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "frame/DirtyRectFrame.h"
#include "frame/Frame.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "platform/ScreenFrame.h"
#include "player/GhostRecorder.h"
#include "player/GhostRecordings.h"
#include "playfield/ParticlePlugin.h"
#include "playfield/ParticleSystem.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"

namespace {

const char kFile[] = "Resources/Recordings/Fuzz.Ghost";

// A sequence of small solid frames, built in memory.
class CSolidSequence : public CSequence {
 public:
  explicit CSolidSequence(uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
      auto frame = std::make_unique<CFrame>();
      frame->Create(6, 6, 32);
      frame->FillAll(CColor::CColorRGBA(200, 40, 0, 255));
      m_Frames.push_back(std::move(frame));
    }
  }
  // Reports the base class's info, so class checks see a plain CSequence.
  ClassInfo* GetClassInfo() const override { return CSequence::SGetClassInfo(); }
  CFrame* GetFrame(uint32_t index) override {
    // A recording can name any frame number, so one past the end gives null instead of reading
    // outside the list.
    return index < m_Frames.size() ? m_Frames[index].get() : nullptr;
  }
  CFrame* GetFrameAtTime() override { return m_Frames.empty() ? nullptr : m_Frames[0].get(); }
  uint32_t GetFrameCount() override { return static_cast<uint32_t>(m_Frames.size()); }
  std::vector<std::unique_ptr<CFrame>> m_Frames;
};

CDirtyRectFrame g_Screen;
CPlayfieldLayout* g_pLayout = nullptr;
int32_t g_Walk = 0;
int32_t g_Spark = 0;

// Runs once per process: from WriteSeeds when seeds are wanted, since Start then does not return,
// and otherwise from the initializer.
void SetUpStage() {
  g_Screen.Create(800, 600, 32);
  SetCurrentDirtyRectFrame(&g_Screen);
  GetSequenceList().AddWithObject(new CSolidSequence(1), "!None");
  // Five frames, to fit the frame % 5 that the seed recording uses.
  g_Walk = GetSequenceList().AddWithObject(new CSolidSequence(5), "Walk");
  GetParticleSystemList().AddWithObject(new CParticleSystem, DString("!None"));
  g_Spark = GetParticleSystemList().AddWithObject(new CParticleSystem, DString("Spark"));
  g_pLayout = new CPlayfieldLayout;
  auto* particles = new CPlayfieldLayer;
  particles->SetName(DString("Particles"));
  g_pLayout->AddLayer(particles);
  // Spawned particles go into the layout being served.
  GetPlayfieldStack().SetCurrentLayout(g_pLayout);
}

void WriteSeeds(const std::string& folder) {
  SetUpStage();
  CPlayerGhostRecorder& recorder = *GetPlayerGhostRecorder();
  recorder.Reset();
  recorder.StartRecording(false);
  // Twelve frames of 1/30 second make the 0.4 seconds stored as the recording time.
  for (int frame = 0; frame < 12; ++frame) {
    const float x = 100.0f + 10.0f * static_cast<float>(frame);
    // The different remainders mix the cases: flags, mouse states and spawns change at different
    // frames, so one short seed holds many combinations.
    recorder.RecordSequenceBlit(false, g_Walk, frame % 5, x, 100.0f, 0.1f * static_cast<float>(frame), 1.0f,
                                CColor::CColorRGBA(255, 255, 255, 255), frame % 3 == 0 ? 1u : 0u, 0, 0);
    recorder.RecordMouse(x, 200.0f, frame % 4 == 0, frame % 5 == 0);
    if (frame % 6 == 0) recorder.RecordParticleSpawn(false, x, 100.0f, g_Spark);
    recorder.AdvanceTime(1.0f / 30.0f);
    recorder.DrawFrame();
  }
  CMessageStream& stream = recorder.GetRecordStream();
  // Copied out before the recorder is stopped and reset, since the stream belongs to it.
  std::vector<uint8_t> bytes(stream.GetData(), stream.GetData() + stream.GetSize());
  recorder.StopRecording();
  recorder.Reset();
  CGhostRecording recording;
  recording.m_Name = "Seed";
  recording.m_fRecordingTime = 0.4f;
  recording.m_pRecording = static_cast<uint8_t*>(std::malloc(bytes.size()));
  if (!recording.m_pRecording) return;
  std::memcpy(recording.m_pRecording, bytes.data(), bytes.size());
  recording.m_RecordingLength = static_cast<uint32_t>(bytes.size());
  if (recording.SaveToFile(DString("seed.Ghost"), 0))
    fuzz::WriteSeed(folder, "recorded.txt", fuzz::ReadFile("seed.Ghost"));
}

// Feeds one recording to the shared recorder and plays it with fixed time steps, so the same input
// takes the same course each time.
void Play(CGhostRecording& recording) {
  CPlayerGhostRecorder& recorder = *GetPlayerGhostRecorder();
  CMessageStream& stream = recorder.GetPlaybackStream();
  // Tables and bytes of the recording before are dropped first, so this one is not read together
  // with leftovers.
  stream.ResetListTables();
  stream.Clear();
  stream.WriteBytes(recording.m_pRecording, recording.m_RecordingLength);
  recorder.SetOwnerName(recording.m_Name);
  recorder.StartPlayback(CColor::CColorRGBA(255, 255, 255, 255), false, false);
  // At most 240 steps of 1/30 second, 8 seconds of playback time, so a stream that never ends
  // cannot hold up the run.
  for (int frame = 0; frame < 240 && recorder.IsPlaying(); ++frame) {
    recorder.AdvanceTime(1.0f / 30.0f);
    recorder.DrawFrame();
    // The jog, the catch-up and the faster rate come at fixed frames. A recording that ends before
    // frame 20 meets none of them.
    if (frame == 20) recorder.JogByTime(0.5f);
    if (frame == 40) recorder.CatchUp();
    if (frame == 60) recorder.SetPlaybackRate(3.0f);
  }
  recorder.DrawPlaybackMouse();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Start(WriteSeeds);
  SetUpStage();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Written before the list is set up, which is what looks for recordings in that folder.
  fuzz::WriteFile(kFile, data, size);
  fuzz::Run([&] {
    GetPlayerGhostRecorder()->Reset();
    SetUpGhostRecordingList();
    CGhostRecordingList& list = GetGhostRecordingList();
    // An entry can be null and is then passed over.
    for (int32_t i = 0; i < list.GetCount(); ++i)
      if (CGhostRecording* recording = list.GetAt(i)) Play(*recording);
  });
  // Outside Run on purpose: an exit request can unwind from the middle of playback, and the
  // recorder and the list must still be emptied before the next input.
  GetPlayerGhostRecorder()->Reset();
  GetGhostRecordingList().RemoveAll();
  return 0;
}
