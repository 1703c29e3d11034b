// Ghost recording streams: writing blit blocks (with the bits each costs) and re-reading a
// 300-blit frame from its mark on every draw, beside msgpack-c packing and unpacking the same
// fields.
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>
#include <msgpack.h>

#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "platform/ScreenFrame.h"
#include "player/GhostRecorder.h"

namespace {

// Frames that are never drawn: the benchmark measures the stream alone.
class CEmptySequence : public CSequence {
 public:
  // Reuses the base class's record, so these objects identify themselves as plain CSequence.
  ClassInfo* GetClassInfo() const override { return CSequence::SGetClassInfo(); }
  CFrame* GetFrame(uint32_t) override { return nullptr; }
  CFrame* GetFrameAtTime() override { return nullptr; }
  uint32_t GetFrameCount() override { return 8; }
};

// The static's initialiser runs once, so every benchmark can call this without adding the names
// twice. It adds 42 entries: "!None", S0 to S39 and "Walk". In a list that starts empty they take
// indices 0 to 41, and BlitAt uses 1 to 41.
int32_t Lists() {
  static int32_t s_Index = [] {
    GetSequenceList().AddWithObject(new CEmptySequence, "!None");
    for (int i = 0; i < 40; ++i) {
      DString name;
      name.Format("S%d", i);
      GetSequenceList().AddWithObject(new CEmptySequence, name);
    }
    return GetSequenceList().AddWithObject(new CEmptySequence, "Walk");
  }();
  return s_Index;
}

struct SBlit {
  int32_t sequence;
  float position, x, y;
  bool flag, flipX;
};

// Depends on i alone, so the recorder and msgpack get the same values. For i = 101: sequence 20,
// position 5/7, x 101, y 107, flipX true.
SBlit BlitAt(int i) {
  return SBlit{1 + i % 41,
               static_cast<float>(i % 8) / 7.0f,
               static_cast<float>(i % 800),
               static_cast<float>((i * 7) % 600),
               false,
               (i & 1) != 0};
}

void BM_GhostWriteBlits(benchmark::State& state) {
  Lists();
  CPlayerGhostRecorder& recorder = *GetPlayerGhostRecorder();
  const int kBlits = 1'000'000;
  uint64_t bytes = 0;
  for (auto _ : state) {
    // Starting over in every iteration keeps the stream to one pass of a million blits, so its
    // size can be divided by kBlits afterwards.
    recorder.Reset();
    recorder.StartRecording(false);
    for (int i = 0; i < kBlits; ++i) {
      SBlit b = BlitAt(i);
      recorder.WriteBlitBlock(b.flag, b.sequence, b.position, b.x, b.y, 0.0f, 1.0f, b.flipX ? 4u : 0u, 0, 0);
    }
    bytes = recorder.GetRecordStream().GetSize();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * kBlits);
  state.counters["bits_per_blit"] = static_cast<double>(bytes) * 8.0 / kBlits;
  // The recorder is shared by the whole process, so it is reset before the next benchmark uses it.
  recorder.Reset();
}

void BM_MsgpackPackBlits(benchmark::State& state) {
  const int kBlits = 1'000'000;
  msgpack_sbuffer buffer;
  msgpack_sbuffer_init(&buffer);
  msgpack_packer packer;
  msgpack_packer_init(&packer, &buffer, msgpack_sbuffer_write);
  size_t bytes = 0;
  for (auto _ : state) {
    // Clearing drops the contents but keeps the allocation, so later iterations do not pay for
    // growth.
    msgpack_sbuffer_clear(&buffer);
    for (int i = 0; i < kBlits; ++i) {
      SBlit b = BlitAt(i);
      // The count must match the six values packed below. They take 15 bytes, or 16 once the
      // position byte passes 127; half the positions do, which averages 124 bits per blit.
      msgpack_pack_array(&packer, 6);
      msgpack_pack_int(&packer, 3);
      b.flag ? msgpack_pack_true(&packer) : msgpack_pack_false(&packer);
      msgpack_pack_int32(&packer, b.sequence);
      msgpack_pack_uint8(&packer, static_cast<uint8_t>(b.position * 255.0f));
      msgpack_pack_float(&packer, b.x);
      msgpack_pack_float(&packer, b.y);
    }
    bytes = buffer.size;
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * kBlits);
  state.counters["bits_per_blit"] = static_cast<double>(bytes) * 8.0 / kBlits;
  msgpack_sbuffer_destroy(&buffer);
}

// One recorded frame of 300 blits played at rate 0: every draw re-reads it from its mark.
void BM_GhostReplayFrame(benchmark::State& state) {
  Lists();
  CPlayerGhostRecorder& recorder = *GetPlayerGhostRecorder();
  recorder.Reset();
  recorder.StartRecording(false);
  for (int i = 0; i < 300; ++i) {
    SBlit b = BlitAt(i);
    recorder.WriteBlitBlock(b.flag, b.sequence, b.position, b.x, b.y, 0.0f, 1.0f, 0, 0, 0);
  }
  // Time moves on and a new draw block opens only after the 300 blits, so these make up the first
  // frame by themselves.
  recorder.AdvanceTime(1.0f / 60.0f);
  recorder.WriteStartDrawBlock();
  recorder.WriteBlitBlock(false, 1, 0, 0, 0, 0, 1, 0, 0, 0);  // a second frame keeps playback going
  // Copies the bytes out while the recording is still open, so the playback stream can be filled
  // whatever StopRecording does to the record stream.
  std::vector<uint8_t> bytes(recorder.GetRecordStream().GetData(),
                             recorder.GetRecordStream().GetData() + recorder.GetRecordStream().GetSize());
  recorder.StopRecording();
  recorder.GetPlaybackStream().Clear();
  recorder.GetPlaybackStream().WriteBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
  recorder.StartPlayback(ColorWhite, true, false);
  // With the rate at 0 playback stays on the first frame, which is why each draw counts as 300
  // items.
  recorder.SetPlaybackRate(0.0f);
  for (auto _ : state) recorder.DrawFrame();
  state.SetItemsProcessed(state.iterations() * 300);
  recorder.Reset();
}

void BM_MsgpackUnpackFrame(benchmark::State& state) {
  msgpack_sbuffer buffer;
  msgpack_sbuffer_init(&buffer);
  msgpack_packer packer;
  msgpack_packer_init(&packer, &buffer, msgpack_sbuffer_write);
  for (int i = 0; i < 300; ++i) {
    SBlit b = BlitAt(i);
    msgpack_pack_array(&packer, 6);
    msgpack_pack_int(&packer, 3);
    msgpack_pack_false(&packer);
    msgpack_pack_int32(&packer, b.sequence);
    msgpack_pack_uint8(&packer, static_cast<uint8_t>(b.position * 255.0f));
    msgpack_pack_float(&packer, b.x);
    msgpack_pack_float(&packer, b.y);
  }
  msgpack_unpacked result;
  msgpack_unpacked_init(&result);
  for (auto _ : state) {
    size_t offset = 0;
    double sum = 0;
    // offset moves past one message per call, and the loop ends when no complete message remains.
    // Each call releases the previous result, so fields is valid only within its own pass.
    while (msgpack_unpack_next(&result, buffer.data, buffer.size, &offset) == MSGPACK_UNPACK_SUCCESS) {
      const msgpack_object_array& fields = result.data.via.array;
      // Slots 4, 5 and 2 are x, y and the sequence. Packed floats are read back as doubles, and
      // summing them keeps the decoded values in use.
      sum += fields.ptr[4].via.f64 + fields.ptr[5].via.f64 + static_cast<double>(fields.ptr[2].via.i64);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 300);
  msgpack_unpacked_destroy(&result);
  msgpack_sbuffer_destroy(&buffer);
}

}  // namespace

// The two writing cases handle a million blits per iteration, so they report in milliseconds; the
// 300-blit cases keep the default unit.
BENCHMARK(BM_GhostWriteBlits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MsgpackPackBlits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GhostReplayFrame);
BENCHMARK(BM_MsgpackUnpackFrame);
