/*
 * Drives the one program-wide ghost recorder and checks both the bytes it writes and what it draws
 * again from them. Blits, mouse states and particle spawns go into a bit-packed record stream;
 * AdvanceTime and DrawFrame add StartDraw blocks that carry the elapsed time. Replay copies those
 * bytes into the playback stream, and DrawFrame then reads them at the pace set by AdvanceTime.
 * Results show in the frames a logging sequence hands out and in the props that spawns add to a
 * layer.
 */
#include "player/GhostRecorder.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame/DirtyRectFrame.h"
#include "frame/Frame.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "game/GameRoot.h"
#include "platform/ScreenFrame.h"
#include "playfield/ParticlePlugin.h"
#include "playfield/ParticleSystem.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "script/PropServices.h"
#include "support/TestSupport.h"

namespace {

// Frames of 4 x 4 pixels; every frame the recorder draws is logged.
class CLoggedSequence : public CSequence {
 public:
  CLoggedSequence(uint32_t count, std::vector<uint32_t>* log) : m_pLog(log) {
    for (uint32_t i = 0; i < count; ++i) {
      auto frame = std::make_unique<CFrame>();
      frame->Create(4, 4, 32);
      frame->FillAll(CColor::CColorRGBA(200, 0, 0, 255));
      m_Frames.push_back(std::move(frame));
    }
  }
  ClassInfo* GetClassInfo() const override { return CSequence::SGetClassInfo(); }
  CFrame* GetFrame(uint32_t index) override {
    // Logged before the range check, so a request past the end leaves a trace too.
    if (m_pLog) m_pLog->push_back(index);
    return index < m_Frames.size() ? m_Frames[index].get() : nullptr;
  }
  CFrame* GetFrameAtTime() override { return m_Frames.empty() ? nullptr : m_Frames[0].get(); }
  uint32_t GetFrameCount() override { return static_cast<uint32_t>(m_Frames.size()); }
  std::vector<std::unique_ptr<CFrame>> m_Frames;
  std::vector<uint32_t>* m_pLog;
};

CPlayfieldLayout* g_pLayout = nullptr;
const char kEditorMarker[] = "Enable Unsupported Level Editor.txt";

// The byte string a stream should hold: bits from the lowest free bit upward, byte-level
// values on a fresh byte.
class CExpectedBytes {
 public:
  // Fills each byte from its lowest bit: m_Free is how many bits of the last byte are unused, so 8
  // - m_Free is the next bit. Type 7 in 3 bits, then 1 in 4 bits, gives 7 + 8 = 15 in one byte.
  void Bits(uint32_t value, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
      if (m_Free == 0) {
        m_Bytes.push_back(0);
        m_Free = 8;
      }
      if ((value >> i) & 1u) m_Bytes.back() |= static_cast<uint8_t>(1u << (8 - m_Free));
      --m_Free;
    }
  }
  void Byte(uint8_t value) {
    m_Bytes.push_back(value);
    m_Free = 0;
  }
  void U32(uint32_t value) {
    for (int i = 0; i < 4; ++i) Byte(static_cast<uint8_t>(value >> (8 * i)));
  }
  void Text(const char* text) {
    for (const char* c = text; *c; ++c) Byte(static_cast<uint8_t>(*c));
    Byte(0);
  }
  // A block's type: the handler table's count and the name at first use.
  void Block(uint32_t type, const char* nameAtFirstUse) {
    // A block does not share a byte with the one before, so its type is the low three bits of its
    // first byte. The count of 8 goes ahead of the first block and takes four bytes, which is why
    // other tests find the first type at offset 4.
    m_Free = 0;
    if (!m_bTypesSent) U32(8);
    m_bTypesSent = true;
    Bits(type, 3);
    if (nameAtFirstUse) Text(nameAtFirstUse);
  }
  std::vector<uint8_t> m_Bytes;

 private:
  uint32_t m_Free = 0;
  bool m_bTypesSent = false;
};

std::vector<uint8_t> BytesOf(CMessageStream& stream) {
  return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetSize());
}

class GhostFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Screen.Create(800, 600, 32);
    SetCurrentDirtyRectFrame(&m_Screen);
    // Both lists start with two items, so an item reference takes one bit and the expected bytes
    // carry a count of 2. Another item here would change them.
    GetSequenceList().AddWithObject(new CLoggedSequence(1, nullptr), "!None");
    m_Walk = GetSequenceList().AddWithObject(new CLoggedSequence(5, &m_Drawn), "Walk");
    GetParticleSystemList().AddWithObject(new CParticleSystem, DString("!None"));
    m_Spark = GetParticleSystemList().AddWithObject(new CParticleSystem, DString("Spark"));
    g_pLayout = new CPlayfieldLayout;
    m_pLayer = new CPlayfieldLayer;
    m_pLayer->SetName(DString("Particles"));
    g_pLayout->AddLayer(m_pLayer);
    GetPlayfieldStack().SetCurrentLayout(g_pLayout);
    R().Reset();
  }
  void TearDown() override {
    // The recorder outlives the test, so it is reset before the layout and the lists it worked
    // with go away.
    R().Reset();
    GetPlayfieldStack().SetCurrentLayout(nullptr);
    delete g_pLayout;
    g_pLayout = nullptr;
    GetParticleSystemList().RemoveAll();
    GetSequenceList().RemoveAll();
    SetCurrentDirtyRectFrame(nullptr);
  }
  static CPlayerGhostRecorder& R() { return *GetPlayerGhostRecorder(); }
  void Blit(float x, float y, float angle = 0.0f, float scale = 1.0f, uint32_t flags = 0, int32_t frame = 0) {
    R().RecordSequenceBlit(false, m_Walk, frame, x, y, angle, scale, ColorWhite, flags, 0, 0);
  }
  // One recorded frame: its blits, then the update's time and the draw.
  void RecordFrame(float x, float seconds = 1.0f / 60.0f, bool spawn = false) {
    Blit(x, 100.0f);
    if (spawn) R().RecordParticleSpawn(false, x, 100.0f, m_Spark);
    R().AdvanceTime(seconds);
    // DrawFrame writes the StartDraw block after this frame's blits, with the time advanced since
    // the previous one.
    R().DrawFrame();
  }
  // The record stream becomes the playback stream.
  void Replay(bool dontShowMouse = true) {
    std::vector<uint8_t> bytes = BytesOf(R().GetRecordStream());
    R().StopRecording();
    CMessageStream& playback = R().GetPlaybackStream();
    playback.Clear();
    playback.WriteBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    R().StartPlayback(ColorWhite, dontShowMouse, false);
  }
  uint32_t Spawned() const { return m_pLayer->GetPropCount(); }
  // Draws and updates a little slower than the recorded 1/60 s until playback ends; the
  // number of draws.
  uint32_t PlayToEnd(float seconds = 0.017f, uint32_t limit = 100) {
    uint32_t draws = 0;
    // The limit keeps a playback that does not end from hanging the test. The default step is
    // above the recorded 1/60 s, about 0.0167, so rounding cannot hold a frame back.
    while (R().IsPlaying() && draws < limit) {
      R().DrawFrame();
      ++draws;
      R().AdvanceTime(seconds);
    }
    return draws;
  }

  CDirtyRectFrame m_Screen;
  std::vector<uint32_t> m_Drawn;
  int32_t m_Walk = 0;
  int32_t m_Spark = 0;
  CPlayfieldLayer* m_pLayer = nullptr;
};

TEST_F(GhostFixture, RegistryHoldsTheEightBlockTypesInNameOrder) {
  CMessageStream& stream = R().GetRecordStream();
  ASSERT_EQ(stream.GetHandlerCount(), 8u);
  const char* names[] = {"!CGhostRecorder::DrawMouseFromStream",
                         "!CGhostRecorder::DrawTongueFromStream",
                         "!CGhostRecorder::ReInitFromStream",
                         "!CGhostRecorder::SimpleBlitFromStream",
                         "!CGhostRecorder::SpawnParticlesFromStream",
                         "!CGhostRecorder::UncoloredBlitFromStream",
                         "!EndOfFrameBlockReader",
                         "!StartDrawBlockReader"};
  // The place in this name-ordered table is the type number written to the stream, so a renamed
  // handler that sorts elsewhere would renumber the block types.
  for (uint32_t i = 0; i < 8; ++i) {
    EXPECT_STREQ(stream.GetHandlerAt(i)->GetName(), names[i]);
    EXPECT_EQ(stream.GetHandlerAt(i)->GetMask(), 3u);
    EXPECT_EQ(GetGhostBlockHandler(static_cast<GhostBlockType>(i)), stream.GetHandlerAt(i));
  }
  EXPECT_EQ(GetGhostRecorder(), static_cast<CGhostRecorder*>(&R()));
}

TEST_F(GhostFixture, BlocksGiveTheExactByteString) {
  R().StartRecording(false);
  R().AdvanceTime(1.0f / 60.0f);
  ASSERT_TRUE(R().WriteStartDrawBlock());
  R().RecordSequenceBlit(true, m_Walk, 2, 0.0f, 0.0f, 0.0f, 1.0f, ColorWhite, 4, 0, 0);
  R().RecordSequenceBlit(false, m_Walk, 4, 100.0f, 50.0f, 90.0f, 2.0f, ColorWhite, 0, 0, 0);
  R().RecordMouse(200.0f, 150.0f, true, false);
  R().RecordParticleSpawn(false, 10.0f, 20.0f, m_Spark);
  R().AdvanceTime(2.0f / 60.0f);
  ASSERT_TRUE(R().WriteStartDrawBlock());

  CExpectedBytes e;
  e.Block(7, "!StartDrawBlockReader");
  // 1/60 s is stored as 1, and the 2/60 s at the end as 2.
  e.Bits(1, 4);
  e.Block(3, "!CGhostRecorder::SimpleBlitFromStream");
  e.Bits(1, 1);
  e.U32(2);  // the sequence list, named at first use
  e.Bits(1, 1);
  e.Text("Walk");
  // 2 / (5 - 1) x 255 = 127.5 is cut to 127; the fields that follow are rounded instead.
  e.Byte(127);  // frame 2 of 5
  // X covers -400 to 1200 in 12 bits: 400 / 1600 x 4095 = 1023.75, rounded to 1024. Y covers -300
  // to 900 in 11 bits: 300 / 1200 x 2047 = 511.75, rounded to 512.
  e.Bits(1024, 12);
  e.Bits(512, 11);
  e.Bits(1, 1);
  e.Block(5, "!CGhostRecorder::UncoloredBlitFromStream");
  e.Bits(0, 1);
  e.Bits(1, 1);  // known by now: no count, no name
  e.Byte(255);
  e.Bits(1280, 12);
  e.Bits(597, 11);
  e.Bits(0, 1);
  e.Bits(0, 1);
  // A full turn is 255 steps: 90 / 360 x 255 = 63.75, rounded to 64. The scale runs from 0 to 2 in
  // 4 bits, so 2 is the top value 15.
  e.Bits(64, 8);
  e.Bits(15, 4);
  e.Block(0, "!CGhostRecorder::DrawMouseFromStream");
  // Mouse positions cover just the screen: 200 / 800 x 1023 = 255.75 gives 256, and 150 / 600 x
  // 511 = 127.75 gives 128. The two bits after them are the buttons, in argument order.
  e.Bits(256, 10);
  e.Bits(128, 9);
  e.Bits(1, 1);
  e.Bits(0, 1);
  e.Block(4, "!CGhostRecorder::SpawnParticlesFromStream");
  e.Bits(0, 1);
  e.Bits(1049, 12);
  e.Bits(546, 11);
  e.U32(2);
  e.Bits(1, 1);
  e.Text("Spark");
  e.Block(7, nullptr);
  e.Bits(2, 4);
  EXPECT_EQ(BytesOf(R().GetRecordStream()), e.m_Bytes);
}

TEST_F(GhostFixture, QuantisedFields) {
  CMessageStream s;
  // Halves go to the even step.
  for (auto [value, stored] :
       std::vector<std::pair<float, uint32_t>>{{2.5f, 2}, {3.5f, 4}, {-1, 0}, {20, 15}}) {
    s.Clear();
    // Over 0 to 15 a step is 1, so the stored value can be read directly; -1 and 20 are held at
    // the ends.
    GhostWriteQuantized(s, value, 4, 0.0f, 15.0f);
    EXPECT_EQ(s.GetData()[0], stored) << value;
  }

  // The recorded area is -400 to 1200 by -300 to 900 with its edges included; half a pixel beyond,
  // the blit is dropped. A scale other than 1 or flag 8 picks the larger block, while flag 4 does
  // not. Rows that are not recorded leave type unused.
  struct Case {
    float x, y, angle, scale;
    uint32_t flags;
    bool recorded;
    uint32_t type;
  };
  // clang-format off
  const Case cases[] = {
      {-400.0f, 0, 0, 1, 0, true, GHOST_BLOCK_SIMPLE_BLIT},
      {1200.0f, 0, 0, 1, 4, true, GHOST_BLOCK_SIMPLE_BLIT},
      {0, -300.0f, 0, 1, 0, true, GHOST_BLOCK_SIMPLE_BLIT},
      {0, 900.0f, 0, 1, 0, true, GHOST_BLOCK_SIMPLE_BLIT},
      {-400.5f, 0, 0, 1, 0, false, 0},
      {1200.5f, 0, 0, 1, 0, false, 0},
      {0, 900.5f, 0, 1, 0, false, 0},
      {0, 0, 0, 1.0001f, 0, true, GHOST_BLOCK_UNCOLORED_BLIT},
      {0, 0, 0, 1, 8, true, GHOST_BLOCK_UNCOLORED_BLIT},
  };
  // clang-format on
  for (const Case& c : cases) {
    R().Reset();
    R().StartRecording(false);
    Blit(c.x, c.y, c.angle, c.scale, c.flags);
    CMessageStream& stream = R().GetRecordStream();
    if (!c.recorded) {
      EXPECT_EQ(stream.GetSize(), 0u) << c.x << "," << c.y;
      continue;
    }
    ASSERT_GT(stream.GetSize(), 4u);
    EXPECT_EQ(stream.GetData()[4] & 7u, c.type) << c.x << "," << c.y;
  }

  // Read back through playback's readers: positions, angle, scale, frame position and mouse.
  R().Reset();
  R().StartRecording(false);
  // Out-of-range values on purpose: the angle wraps from -90 to 270, and 270 / 360 x 255 = 191.25
  // is stored as 191, while the scale of 3 is held at 2. The mouse below is held to the screen, at
  // 0 and 600.
  R().RecordSequenceBlit(false, m_Walk, 3, 100.0f, 100.0f, -90.0f, 3.0f, ColorWhite, 0, 0, 0);
  R().RecordMouse(-5.0f, 650.0f, false, true);
  CMessageStream& stream = R().GetRecordStream();
  stream.RewindRead();
  CMessageStream& in = stream;
  // The same stream object wrote these bytes, so its tables already know the names. They are
  // forgotten here, because the counts and names stand in the bytes and have to be read as such.
  in.ResetListTables();
  // Blocks begin on a fresh byte, so the leftover bits of the previous one are skipped before the
  // type is read.
  auto nextBlock = [&in] {
    in.SetReadPosition(in.GetReadPosition(), 0);
    return in.ReadListItemReference(in.GetHandlerList());
  };
  ASSERT_EQ(nextBlock(), GHOST_BLOCK_UNCOLORED_BLIT);
  in.ReadBit();
  EXPECT_EQ(in.ReadListItemReference(GetSequenceList()), m_Walk);
  EXPECT_NEAR(GhostReadUnitByte(in, 0, 1), 191.0f / 255.0f, 1e-6);  // 3 / 4, truncated
  EXPECT_NEAR(GhostReadQuantized(in, 12, -400, 1200), 100.0f, 0.2f);
  EXPECT_NEAR(GhostReadQuantized(in, 11, -300, 900), 100.0f, 0.3f);
  in.ReadBit();
  in.ReadBit();
  uint32_t angle = in.ReadBits(8);
  EXPECT_EQ(angle, 191u);
  EXPECT_NEAR(static_cast<float>(angle) * 0.02463994f * 57.295776f, 269.6f, 0.05f);
  EXPECT_NEAR(GhostReadQuantized(in, 4, 0, 2), 2.0f, 1e-6);
  ASSERT_EQ(nextBlock(), GHOST_BLOCK_DRAW_MOUSE);
  EXPECT_NEAR(GhostReadQuantized(in, 10, 0, 800), 0.0f, 1e-6);
  EXPECT_NEAR(GhostReadQuantized(in, 9, 0, 600), 600.0f, 1e-3);

  // A one-frame sequence records position 0 whatever the frame index.
  int32_t single = GetSequenceList().Find("!None");
  R().Reset();
  R().StartRecording(false);
  // The usual index over count less one would divide by zero here.
  R().RecordSequenceBlit(false, single, 7, 0, 0, 0, 1, ColorWhite, 0, 0, 0);
  stream.RewindRead();
  stream.ResetListTables();
  stream.ReadListItemReference(stream.GetHandlerList());
  stream.ReadBit();
  EXPECT_EQ(stream.ReadListItemReference(GetSequenceList()), single);
  EXPECT_EQ(GhostReadUnitByte(stream, 0, 1), 0.0f);
}

TEST_F(GhostFixture, ShortFrameDropsTheNextFramesBlitsAndAddsItsTime) {
  R().StartRecording(false);
  RecordFrame(0.0f, 0.02f);
  uint32_t afterFirst = R().GetRecordStream().GetSize();
  // 0.02 s was enough for a StartDraw, 0.01 s is not. The time is kept: 0.01 + 0.3 makes the 0.31
  // s checked below.
  R().AdvanceTime(0.01f);
  R().DrawFrame();  // too soon: no StartDraw
  EXPECT_EQ(R().GetRecordStream().GetSize(), afterFirst);
  Blit(10.0f, 10.0f);  // the following frame's blit is dropped
  EXPECT_EQ(R().GetRecordStream().GetSize(), afterFirst);
  R().AdvanceTime(0.3f);
  R().DrawFrame();
  // The StartDraw carries 0.31 s, stored as the top of its range.
  const uint8_t* data = R().GetRecordStream().GetData();
  uint32_t size = R().GetRecordStream().GetSize();
  // The one new byte is the StartDraw: 3 bits of type and 4 of time, without the name, which was
  // sent before. 0.31 s is 18.6 steps of 1/60 s, held at 15.
  ASSERT_EQ(size, afterFirst + 1);
  EXPECT_EQ(data[size - 1], 7u | (15u << 3));
}

TEST_F(GhostFixture, ModeTable) {
  // from[m] is the mode that follows when the operation runs in mode m. As enter sets them up, 0
  // is recording, 1 playing back, 2 neither, 3 recording a playback that replaces the game, and 4
  // recording beside an ordinary playback. Recording started during playback gives 4, or 3 when
  // the playback was started with its last argument true.
  struct Case {
    const char* operation;
    uint32_t from[5];
  };
  // clang-format off
  const Case cases[] = {
      {"start", {0, 4, 0, 3, 4}},
      {"start instead", {0, 3, 0, 3, 4}},
      {"stop", {2, 1, 2, 1, 1}},
      {"play", {4, 1, 1, 1, 4}},
      {"stop playback", {0, 2, 2, 2, 0}},
  };
  // clang-format on
  auto enter = [](uint32_t mode, bool instead) {
    R().Reset();
    if (mode == 0 || mode == 4) R().StartRecording(false);
    // Order matters: mode 3 starts the playback first, with its last argument true, while mode 4
    // starts recording first. Reset alone leaves mode 2.
    if (mode == 1 || mode == 3 || mode == 4) R().StartPlayback(ColorWhite, true, instead || mode == 3);
    if (mode == 3) R().StartRecording(false);
  };
  for (const Case& c : cases) {
    for (uint32_t mode = 0; mode < 5; ++mode) {
      bool instead = std::strcmp(c.operation, "start instead") == 0;
      enter(mode, instead);
      ASSERT_EQ(R().GetMode(), mode);
      std::string op = c.operation;
      if (op.rfind("start", 0) == 0) R().StartRecording(false);
      if (op == "stop") R().StopRecording();
      if (op == "play") R().StartPlayback(ColorWhite, true, false);
      if (op == "stop playback") R().StopPlayback();
      EXPECT_EQ(R().GetMode(), c.from[mode]) << op << " from " << mode;
    }
  }
}

TEST_F(GhostFixture, StartRecordingWhileRecordingKeepsTheStream) {
  R().StartRecording(false);
  RecordFrame(0.0f);
  std::vector<uint8_t> before = BytesOf(R().GetRecordStream());
  R().StartRecording(true);
  EXPECT_EQ(BytesOf(R().GetRecordStream()), before);
  // The automatic-recording statement drops the manual one and starts afresh.
  R().StartAutomaticRecording();
  EXPECT_EQ(R().GetMode(), 0u);
  EXPECT_EQ(R().GetRecordStream().GetSize(), 0u);
}

TEST_F(GhostFixture, ModeThreeAddsNoLiveBlocks) {
  R().StartPlayback(ColorWhite, true, true);
  R().StartRecording(false);
  ASSERT_EQ(R().GetMode(), 3u);
  EXPECT_TRUE(R().IsPlayingInsteadOfGameplay());
  // In mode 3 the record stream takes what the ghost plays back, so these live calls are ignored
  // and not even the handler count is written.
  Blit(0, 0);
  R().RecordMouse(1, 1, false, false);
  R().RecordParticleSpawn(false, 0, 0, m_Spark);
  EXPECT_EQ(R().GetRecordStream().GetSize(), 0u);
}

// Whether the screen's "Rec" area was drawn or marked, for a fresh 800 x 600 frame.
class IndicatorFixture : public GhostFixture {
 protected:
  bool IndicatorPainted() {
    CColor colour;
    m_Screen.GetPixel(741, 581, colour);
    return colour.GetRed() == 200;
  }
};

TEST_F(IndicatorFixture, RecShownOnlyForManualRecordingOrWithTheEditor) {
  // The level editor is enabled by the marker file in the current folder, read once.
  testsupport::TempDataFolder folder;
  GetSequenceList().AddWithObject(new CLoggedSequence(1, nullptr), "Rec");
  struct Case {
    bool automatic, editor, shown;
  };
  for (Case c : {Case{false, false, true}, Case{true, false, false}, Case{true, true, true}}) {
    R().Reset();
    m_Screen.FillAll(CColor::CColorRGBA(0, 0, 0, 255));
    if (c.editor) {
      folder.Write(kEditorMarker, "");
    } else {
      std::remove(folder.File(kEditorMarker).c_str());
    }
    // The answer is cached, so it is dropped once the marker file has been written or removed. The
    // call after the loop keeps the last answer from reaching later tests.
    ResetLevelEditorEnabledForTest();
    R().StartRecording(c.automatic);
    R().DrawFrame();
    EXPECT_EQ(IndicatorPainted(), c.shown) << c.automatic << c.editor;
  }
  ResetLevelEditorEnabledForTest();
}

TEST_F(IndicatorFixture, MarkingDirtyOnlyMarksAndOnlyWithThePlayFlag) {
  const bool wasPlaying = IsGamePlayFlagSet();
  SetGamePlayFlag(false);
  GetSequenceList().AddWithObject(new CLoggedSequence(1, nullptr), "Rec");
  m_Screen.FillAll(CColor::CColorRGBA(0, 0, 0, 255));
  m_Screen.SetBlitMode(1);
  m_Screen.SetDirtyFlags(3);
  R().MarkRecordingIndicatorDirty();
  EXPECT_FALSE(IndicatorPainted());
  SetGamePlayFlag(true);
  R().MarkRecordingIndicatorDirty();
  EXPECT_FALSE(IndicatorPainted());  // marked, not drawn
  EXPECT_EQ(m_Screen.GetBlitMode(), 1u);
  EXPECT_EQ(m_Screen.GetDirtyFlags(), 3u);
  SetGamePlayFlag(wasPlaying);
}

TEST_F(GhostFixture, PlaybackReplaysFramesAtTheirPace) {
  R().StartRecording(false);
  for (int i = 0; i < 4; ++i) RecordFrame(10.0f * i, 1.0f / 60.0f, true);
  Replay();
  for (int i = 0; i < 4; ++i) {
    m_Drawn.clear();
    R().DrawFrame();
    EXPECT_EQ(m_Drawn.size(), 1u) << i;
    R().AdvanceTime(0.017f);
  }
  EXPECT_EQ(Spawned(), 4u);
  EXPECT_EQ(R().GetMode(), 2u);  // the last draw read to the end

  // Two draws without an update show the frame again and start no particle again.
  R().StartRecording(false);
  RecordFrame(0.0f, 1.0f / 60.0f, true);
  RecordFrame(50.0f, 1.0f / 60.0f, true);
  Replay();
  uint32_t before = Spawned();
  R().DrawFrame();
  R().DrawFrame();
  EXPECT_EQ(Spawned(), before + 1);
  EXPECT_EQ(R().GetMode(), 1u);
}

TEST_F(GhostFixture, PlaybackRates) {
  R().StartRecording(false);
  for (int i = 0; i < 6; ++i) RecordFrame(10.0f * i, 1.0f / 60.0f, true);
  Replay();
  R().SetPlaybackRate(2.0f);
  m_Drawn.clear();
  // The first frame, then every second one.
  EXPECT_EQ(PlayToEnd(), 4u);
  // Six frames take four draws with one blit each, so two frames pass unseen, yet their particles
  // still start.
  EXPECT_EQ(m_Drawn.size(), 4u);
  EXPECT_EQ(Spawned(), 6u);  // every frame's particles started

  Replay();
  R().SetPlaybackRate(0.0f);
  for (int i = 0; i < 20; ++i) {
    R().DrawFrame();
    R().AdvanceTime(1.0f / 60.0f);
  }
  EXPECT_TRUE(R().IsPlaying());
}

TEST_F(GhostFixture, NoStartDrawPlaysAllInTheFirstDraw) {
  R().StartRecording(false);
  Blit(0, 0);
  Blit(10, 0);
  Blit(20, 0);
  Replay();
  R().DrawFrame();
  EXPECT_EQ(m_Drawn.size(), 3u);
  EXPECT_EQ(R().GetMode(), 2u);
}

TEST_F(GhostFixture, JogByTime) {
  R().StartRecording(false);
  // Ten frames of 0.1 s make about one second, so the jogs of 60 s below go well past either end.
  for (int i = 0; i < 10; ++i) RecordFrame(10.0f * i, 0.1f, true);
  Replay();
  for (int i = 0; i < 3; ++i) {
    R().DrawFrame();
    R().AdvanceTime(0.1f);
  }
  uint32_t spawned = Spawned();
  // Rereads silently up to the frame in which the current time falls.
  R().JogByTime(0.0f);
  // The jog rereads frames already played; starting their particles again would double them.
  EXPECT_EQ(Spawned(), spawned);
  m_Drawn.clear();
  R().DrawFrame();
  EXPECT_EQ(m_Drawn.size(), 1u);
  EXPECT_TRUE(R().IsPlaying());
  // Back past the start lands on the first frame.
  R().JogByTime(-60.0f);
  R().DrawFrame();
  EXPECT_TRUE(R().IsPlaying());
  // Forward past the end stops reading there; the next draw ends playback.
  R().JogByTime(60.0f);
  EXPECT_TRUE(R().IsPlaying());
  R().DrawFrame();
  EXPECT_FALSE(R().IsPlaying());
}

TEST_F(GhostFixture, PlaybackWhileRecordingAndStopInModeThree) {
  R().StartRecording(false);
  R().StartPlayback(ColorWhite, true, false);
  EXPECT_EQ(R().GetMode(), 4u);
  R().StopPlayback();
  EXPECT_EQ(R().GetMode(), 0u);

  R().Reset();
  R().StartPlayback(ColorWhite, true, true);
  R().StartRecording(false);
  ASSERT_EQ(R().GetMode(), 3u);
  R().StopPlayback();
  // Stopping playback ends the recording too, as mode 3 records nothing but the playback. In mode
  // 4, above, the live recording goes on.
  EXPECT_EQ(R().GetMode(), 2u);
}

TEST_F(GhostFixture, ReRecordingInModeThreeRepeatsTheGhost) {
  R().StartRecording(false);
  R().RecordMouse(100, 100, true, false);
  RecordFrame(0.0f, 1.0f / 60.0f, true);
  RecordFrame(30.0f, 1.0f / 60.0f, true);
  std::vector<uint8_t> original = BytesOf(R().GetRecordStream());
  Replay();
  // Replay fills the playback stream but starts an ordinary playback, from which recording would
  // lead to mode 4. It is stopped and started again with the last argument true to reach mode 3.
  R().StopPlayback();
  R().StartPlayback(ColorWhite, true, true);
  R().StartRecording(false);
  while (R().IsPlaying()) {
    R().DrawFrame();
    R().DrawFrame();  // repeats write nothing
    R().AdvanceTime(1.0f / 60.0f);
  }
  EXPECT_EQ(BytesOf(R().GetRecordStream()), original);
}

TEST_F(GhostFixture, ListGainingAnItemDoesNotDisturbTheStream) {
  R().StartRecording(false);
  // This frame is written while the sequence list has 2 items and one bit holds an index. With 3
  // items the current count would ask for two bits, so writer and reader must agree on the width
  // across the change.
  RecordFrame(0.0f);
  // A list gains an item mid-recording: the reader must still find "Walk".
  GetSequenceList().NotifyItemAdded(
      GetSequenceList().AddWithObject(new CLoggedSequence(2, nullptr), "Another"));
  R().RecordParticleSpawn(false, 0, 0, m_Spark);
  RecordFrame(20.0f);
  RecordFrame(40.0f);
  std::vector<uint8_t> bytes = BytesOf(R().GetRecordStream());
  Replay();
  GetSequenceList().NotifyItemAdded(
      GetSequenceList().AddWithObject(new CLoggedSequence(2, nullptr), "During Playback"));
  m_Drawn.clear();
  uint32_t spawned = Spawned();
  EXPECT_EQ(PlayToEnd(), 3u);
  // The added sequences have a null log, so three entries mean that the three blits still resolved
  // to Walk.
  EXPECT_EQ(m_Drawn.size(), 3u);
  EXPECT_EQ(Spawned(), spawned + 1);
}

}  // namespace

namespace {

TEST_F(GhostFixture, TheGameManagersMouseReachesTheRecorderThroughTheProps) {
  R().StartRecording(false);
  // Goes through the general recorder pointer, which is the same object as R(). A mouse outside
  // the screen is recorded at its edge, where a blit outside the recorded area would be dropped.
  GetGhostRecorder()->RecordMouse(-5, 650, true, false);
  CMessageStream& stream = R().GetRecordStream();
  ASSERT_GT(stream.GetSize(), 4u);
  EXPECT_EQ(stream.GetData()[4] & 7u, GHOST_BLOCK_DRAW_MOUSE);
}

}  // namespace
