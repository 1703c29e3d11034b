// Fixtures for the particle and sequence-player tests: sequences of plain frames held in
// memory, a drawing target, and the particle list's "ParticleBasicBlur" default.
#pragma once

#include <memory>
#include <vector>

#include "frame/DirtyRectFrame.h"
#include "frame/Frame.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "platform/ScreenFrame.h"

// Frames of size x size pixels, frame i filled with red 10 x (i + 1).
class CMemorySequence : public CSequence {
 public:
  CMemorySequence(uint32_t count, float fps, int32_t size = 4) : m_fFps(fps) {
    for (uint32_t i = 0; i < count; ++i) {
      auto frame = std::make_unique<CFrame>();
      frame->Create(size, size, 32);
      frame->FillAll(CColor::CColorRGBA(static_cast<uint8_t>(10 * (i + 1)), 0, 0, 255));
      m_Frames.push_back(std::move(frame));
    }
  }
  ClassInfo* GetClassInfo() const override { return CSequence::SGetClassInfo(); }
  CFrame* GetFrame(uint32_t index) override {
    return index < m_Frames.size() ? m_Frames[index].get() : nullptr;
  }
  uint32_t GetFrameCount() override { return static_cast<uint32_t>(m_Frames.size()); }
  float GetFramesPerSecond() override { return m_fFps; }
  uint32_t IndexOfFrame(CFrame* frame) override {
    for (uint32_t i = 0; i < m_Frames.size(); ++i)
      if (m_Frames[i].get() == frame) return i;
    return 0xFFFFFFFFu;
  }
  std::vector<std::unique_ptr<CFrame>> m_Frames;
  float m_fFps;
};

// An 800 x 600 drawing target and the sequences "!None" and "ParticleBasicBlur".
class CPresentationScene {
 public:
  CPresentationScene() {
    m_Target.Create(800, 600, 32);
    SetCurrentDirtyRectFrame(&m_Target);
    GetSequenceList().AddWithObject(new CMemorySequence(1, 15.0f), "!None");
    GetSequenceList().AddWithObject(new CMemorySequence(1, 15.0f), "ParticleBasicBlur");
  }
  ~CPresentationScene() {
    GetSequenceList().RemoveAll();
    SetCurrentDirtyRectFrame(nullptr);
  }
  int32_t AddSequence(const char* name, uint32_t frames, float fps) {
    return GetSequenceList().AddWithObject(new CMemorySequence(frames, fps), DString(name));
  }
  CDirtyRectFrame m_Target;
};
