// The frame processing chain: the steps a frame passes through as soon as it is loaded
// (centring, alpha clean-up, cropping, undoing black pre-blending, a palette, run-length
// encoding, depth conversion).
//
// A chain is a head step (kind 0, which does nothing) followed by at most one step of each
// kind, linked through their next pointers in ascending kind order; that order is the order
// they run in, so run-length encoding (8) always precedes depth conversion (11), which then
// converts the runs' values. The head owns the steps behind it: destroying a step destroys the
// rest of the chain after it, and RemoveStep unlinks a step before destroying it alone.
//
// Heads are members of their owners or locals. Steps come from the small-block pool. Main
// thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "blit/Clip.h"

class CFrame;

// Step kinds; 12 asks AddStep for a dithering depth conversion, which is stored as kind 11.
enum : int32_t {
  kFrameStepHead = 0,
  kFrameStepCentreHotSpot = 2,
  kFrameStepAlphaFloor = 3,
  kFrameStepBrightnessToAlpha = 4,
  kFrameStepDarkCut = 5,
  kFrameStepCropToContent = 6,
  kFrameStepRemoveBlackBlending = 7,
  kFrameStepRunLength = 8,
  kFrameStepRunLengthTranslucent = 9,  // made as kind 8 in mode 1
  kFrameStepPaletteFromColours = 10,
  kFrameStepBitDepth = 11,
  kFrameStepBitDepthDithered = 12,  // made as kind 11 with dithering
};

class CFrameProcessStep {
 public:
  // A chain head.
  CFrameProcessStep() = default;
  // Destroys every step after this one too.
  virtual ~CFrameProcessStep();
  CFrameProcessStep(const CFrameProcessStep&) = delete;
  CFrameProcessStep& operator=(const CFrameProcessStep&) = delete;

  static void* operator new(size_t bytes);
  static void operator delete(void* block, size_t bytes);

  // A new unlinked step of the same kind and parameters.
  virtual CFrameProcessStep* Clone() const;
  // What the step does to the frame; rect is the frame's size before the chain ran. The base
  // does nothing and answers true.
  virtual bool Apply(CFrame* frame, const CRect& rect);

  // Chain operations, called on the head.
  // Makes and inserts a step of that kind (2 to 12); false when one is present or the kind is
  // unknown. Kind 4 also adds kind 7 unless the target depth is 8.
  bool AddStep(int32_t kind);
  // Links step in kind order. False when a step of its kind is present: the step then stays
  // the caller's to delete.
  bool InsertStep(CFrameProcessStep* step);
  // Unlinks and destroys the step of that kind; false when there is none.
  bool RemoveStep(int32_t kind);
  bool HasStep(int32_t kind) const { return FindStep(kind) != nullptr; }
  CFrameProcessStep* FindStep(int32_t kind) const;
  // Destroys every step after the head.
  void Clear();
  // Inserts a clone of every step of source into destination, in order.
  static void CopyChainInto(const CFrameProcessStep* source, CFrameProcessStep* destination);
  // The depth of the chain's depth-conversion step; else the head's target depth when positive;
  // else the default frame depth.
  int32_t GetTargetBitDepth() const;
  // The head's target depth when positive, else the default frame depth.
  int32_t GetBitDepth() const;
  // The dither flag of the chain's depth-conversion step; false without one.
  bool DepthStepDithers() const;
  // Runs the head and every step in order over the frame, then compacts its storage. True when
  // every step answered true.
  bool ApplyChain(CFrame* frame);

  int32_t GetKind() const { return m_Kind; }
  CFrameProcessStep* GetNext() const { return m_pNext; }
  // Positive in a head: the depth its chain converts to when it holds no depth step.
  int32_t GetTargetDepth() const { return m_TargetDepth; }
  void SetTargetDepth(int32_t depth) { m_TargetDepth = depth; }

 protected:
  explicit CFrameProcessStep(int32_t kind) : m_Kind(kind) {}
  // The target depth of the chain that is running this step (GetTargetBitDepth of its head); a
  // step applied on its own answers for the steps from itself on.
  int32_t GetChainTargetDepth() const;
  // The dither flag of the depth step of the running chain (or of the steps from here on).
  bool ChainDithers() const;

 private:
  // The depth step from this step on, or null.
  const CFrameProcessStep* FindDepthStep() const;
  // The head of the chain that ApplyChain is running, else this step.
  const CFrameProcessStep* ChainStart() const;

  CFrameProcessStep* m_pNext = nullptr;  // owned
  int32_t m_Kind = kFrameStepHead;
  int32_t m_TargetDepth = -1;
};

// The default chain of frames (steps 3, 6 and 7, then a dithering depth conversion and
// run-length encoding once the default frame depth is set and is not 8, else a plain depth
// conversion and run-length encoding). One process-wide head, cleared and refilled on every call.
CFrameProcessStep* GetDefaultFrameChain();
