/*
 * Builds and runs the chain of processing steps applied to a frame. AddStep makes a step from its
 * kind, InsertStep links it in kind order, and ApplyChain walks the links from the head. The
 * target depth comes from the linked depth step if there is one, then from the head, then from the
 * default. While a chain runs, a shared pointer names its head, so a step in the middle can ask
 * about the whole chain.
 */
#include "frame/FrameProcessStep.h"

#include "core/SmallBlockAllocator.h"
#include "frame/BitDepth.h"
#include "frame/Frame.h"
#include "frame/FrameProcessSteps.h"
#include "frame/RunLengthEncode.h"

namespace {

// The head of the chain ApplyChain is running, so that a step can ask for the chain's target
// depth; null between runs. A step applied on its own answers from the steps after it.
const CFrameProcessStep* g_pRunningChain = nullptr;

// A new step for AddStep, or null for an unknown kind (or when the pool has no memory).
CFrameProcessStep* MakeStep(int32_t kind, int32_t chainDepth) {
  switch (kind) {
    case kFrameStepCentreHotSpot:
      return new CCentreHotSpotStep;
    case kFrameStepAlphaFloor:
      // trunc(0.019607844 * 255): alphas below 5 go.
      return new CAlphaFloorStep(uint32_t(0.019607844f * 255.0f));
    case kFrameStepBrightnessToAlpha:
      return new CBrightnessToAlphaStep;
    case kFrameStepDarkCut:
      return new CDarkCutStep(15);
    case kFrameStepCropToContent:
      return new CCropToContentStep;
    case kFrameStepRemoveBlackBlending:
      return new CRemoveBlackBlendingStep;
    case kFrameStepRunLength:
      // The mode is fixed when the step is made; a depth step added afterwards does not change it.
      return new CRunLengthEncodeStep(chainDepth == 8 ? CRunLengthEncodeStep::kModeFiveLevel
                                                      : CRunLengthEncodeStep::kModeTranslucent);
    case kFrameStepRunLengthTranslucent:
      return new CRunLengthEncodeStep(CRunLengthEncodeStep::kModeTranslucent);
    case kFrameStepPaletteFromColours:
      return new CPaletteFromColoursStep;
    case kFrameStepBitDepth:
      return new CBitDepthStep(false, int32_t(GetDefaultFrameBitDepth()));
    case kFrameStepBitDepthDithered:
      return new CBitDepthStep(true, int32_t(GetDefaultFrameBitDepth()));
    default:
      return nullptr;
  }
}

// The kind a step made for kind is stored as.
int32_t StoredKind(int32_t kind) {
  // AddStep looks for duplicates under the stored kind, so asking for 12 while 11 is present
  // fails.
  if (kind == kFrameStepBitDepthDithered) return kFrameStepBitDepth;
  if (kind == kFrameStepRunLengthTranslucent) return kFrameStepRunLength;
  return kind;
}

}  // namespace

void* CFrameProcessStep::operator new(size_t bytes) { return GetSmallBlockAllocator()->Alloc(bytes); }

// The virtual destructor makes bytes the size of the actual derived step, so the pool gets back
// the size it handed out.
void CFrameProcessStep::operator delete(void* block, size_t bytes) {
  GetSmallBlockAllocator()->Free(block, bytes);
}

CFrameProcessStep::~CFrameProcessStep() {
  // Unlinked one at a time, so a long chain never recurses deeply.
  CFrameProcessStep* step = m_pNext;
  while (step != nullptr) {
    CFrameProcessStep* next = step->m_pNext;
    // Cutting the link keeps the nested destructor from destroying the rest, which this loop still
    // has to visit.
    step->m_pNext = nullptr;
    delete step;
    step = next;
  }
}

CFrameProcessStep* CFrameProcessStep::Clone() const {
  CFrameProcessStep* step = new CFrameProcessStep(m_Kind);
  if (step != nullptr) step->m_TargetDepth = m_TargetDepth;
  return step;
}

bool CFrameProcessStep::Apply(CFrame*, const CRect&) { return true; }

bool CFrameProcessStep::AddStep(int32_t kind) {
  if (kind < kFrameStepCentreHotSpot || kind > kFrameStepBitDepthDithered) return false;
  if (HasStep(StoredKind(kind))) return false;
  CFrameProcessStep* step = MakeStep(kind, GetTargetBitDepth());
  if (step == nullptr) return false;
  // The result is ignored because a step of kind 7 may already be present.
  if (kind == kFrameStepBrightnessToAlpha && GetTargetBitDepth() != 8) AddStep(kFrameStepRemoveBlackBlending);
  if (!InsertStep(step)) {
    delete step;
    return false;
  }
  return true;
}

bool CFrameProcessStep::InsertStep(CFrameProcessStep* step) {
  if (step == nullptr || step == this || HasStep(step->m_Kind)) return false;
  // Stops before the first larger kind: inserting 8 into 3, 6, 11 gives 3, 6, 8, 11. The search
  // starts behind the head, so the head stays first.
  CFrameProcessStep* at = this;
  while (at->m_pNext != nullptr && at->m_pNext->m_Kind <= step->m_Kind) at = at->m_pNext;
  step->m_pNext = at->m_pNext;
  at->m_pNext = step;
  return true;
}

bool CFrameProcessStep::RemoveStep(int32_t kind) {
  for (CFrameProcessStep* at = this; at->m_pNext != nullptr; at = at->m_pNext) {
    CFrameProcessStep* step = at->m_pNext;
    if (step->m_Kind != kind) continue;
    at->m_pNext = step->m_pNext;
    // Without this the destructor would take the remaining steps along, though they are linked
    // into the chain again.
    step->m_pNext = nullptr;
    delete step;
    return true;
  }
  return false;
}

CFrameProcessStep* CFrameProcessStep::FindStep(int32_t kind) const {
  // Starts after the head, so the head's own kind is never found or removed. FindDepthStep starts
  // at the step itself instead.
  for (CFrameProcessStep* step = m_pNext; step != nullptr; step = step->m_pNext) {
    if (step->m_Kind == kind) return step;
  }
  return nullptr;
}

void CFrameProcessStep::Clear() {
  CFrameProcessStep* rest = m_pNext;
  m_pNext = nullptr;
  delete rest;
}

void CFrameProcessStep::CopyChainInto(const CFrameProcessStep* source, CFrameProcessStep* destination) {
  if (source == nullptr || destination == nullptr || source == destination) return;
  for (const CFrameProcessStep* step = source->m_pNext; step != nullptr; step = step->m_pNext) {
    // Steps already in destination stay: a clone of a kind that is present is refused by
    // InsertStep and deleted here. The head's target depth is not copied.
    CFrameProcessStep* copy = step->Clone();
    if (copy != nullptr && !destination->InsertStep(copy)) delete copy;
  }
}

const CFrameProcessStep* CFrameProcessStep::FindDepthStep() const {
  for (const CFrameProcessStep* step = this; step != nullptr; step = step->m_pNext) {
    if (step->m_Kind == kFrameStepBitDepth) return step;
  }
  return nullptr;
}

int32_t CFrameProcessStep::GetTargetBitDepth() const {
  // With no depth step the cast yields null and the head's value or the default answers.
  if (const auto* depth = dynamic_cast<const CBitDepthStep*>(FindDepthStep())) return depth->GetDepth();
  return GetBitDepth();
}

int32_t CFrameProcessStep::GetBitDepth() const {
  return m_TargetDepth > 0 ? m_TargetDepth : int32_t(GetDefaultFrameBitDepth());
}

const CFrameProcessStep* CFrameProcessStep::ChainStart() const {
  return g_pRunningChain != nullptr ? g_pRunningChain : this;
}

int32_t CFrameProcessStep::GetChainTargetDepth() const { return ChainStart()->GetTargetBitDepth(); }

bool CFrameProcessStep::DepthStepDithers() const {
  const auto* depth = dynamic_cast<const CBitDepthStep*>(FindDepthStep());
  return depth != nullptr && depth->GetDither();
}

bool CFrameProcessStep::ChainDithers() const { return ChainStart()->DepthStepDithers(); }

bool CFrameProcessStep::ApplyChain(CFrame* frame) {
  if (frame == nullptr) return false;
  const CRect rect{0, 0, frame->GetWidth(), frame->GetHeight()};
  // Kept so that a chain run from inside a step gives the outer chain its head back afterwards.
  const CFrameProcessStep* outer = g_pRunningChain;
  g_pRunningChain = this;
  bool result = true;
  for (CFrameProcessStep* step = this; step != nullptr; step = step->m_pNext) {
    // Apply stands left of the &&, so later steps still run after one has failed.
    result = step->Apply(frame, rect) && result;
  }
  g_pRunningChain = outer;
  frame->CompactStorage();
  return result;
}

CFrameProcessStep* GetDefaultFrameChain() {
  static CFrameProcessStep s_Chain;
  // Destroys the steps of the previous call, so a step pointer taken from this chain must not be
  // kept across calls.
  s_Chain.Clear();
  s_Chain.AddStep(kFrameStepAlphaFloor);
  s_Chain.AddStep(kFrameStepCropToContent);
  s_Chain.AddStep(kFrameStepRemoveBlackBlending);
  // The default depth reads 8 until the engine start-up sets it.
  s_Chain.AddStep(GetDefaultFrameBitDepth() != 8 ? kFrameStepBitDepthDithered : kFrameStepBitDepth);
  // Added last but run before the depth conversion, because InsertStep sorts by kind.
  s_Chain.AddStep(kFrameStepRunLength);
  return &s_Chain;
}
