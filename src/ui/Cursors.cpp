#include "ui/Cursors.h"

#include <map>
#include <memory>

#include "blit/TransparentMaskBlitType.h"
#include "frame/Frame.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "object/PointerToBeNulled.h"
#include "platform/Keyboard.h"

namespace {

// clang-format off
const char* const kNames[kJWindowCursorCount] = {
    "MouseCursor", "Text Cursor", "Set X Cursor", "Set Y Cursor", "Set XY Cursor",
    "Can Move Cursor", "Moving Cursor", "Can Move X Cursor", "Moving X Cursor",
    "Can Move Y Cursor", "Moving Y Cursor", "Can Resize Cursor", "Resizing Cursor",
    "Can Resize Other Cursor", "Resizing Other Cursor", nullptr, "Page Up Cursor", nullptr,
    "Page Down Cursor", nullptr, "Page Left Cursor", nullptr, "Page Right Cursor",
    "Add Point", "New Polygon", "Delete"};
// clang-format on

// Reads nothing once its sequence has died (a game's lists go before the engine mouse that
// may still show one of its cursors).
class CSequenceCursor : public CCursorSequence {
 public:
  explicit CSequenceCursor(CSequence* sequence) { m_Sequence.Set(sequence); }
  CSequence* GetSequence() const { return static_cast<CSequence*>(m_Sequence.Get()); }
  void SetSequence(CSequence* sequence) { m_Sequence.Set(sequence); }
  uint32_t GetFrameCount() const override { return GetSequence() ? GetSequence()->GetFrameCount() : 0; }
  float GetFramesPerSecond() const override {
    return GetSequence() ? GetSequence()->GetFramesPerSecond() : 0.0f;
  }
  uint32_t GetCurrentFrame() const override { return GetSequence() ? GetSequence()->GetCurrentFrame() : 0; }
  bool DrawFrameAt(CFrameInterface* target, uint32_t index, int32_t x, int32_t y) override {
    CFrame* frame = GetSequence() ? GetSequence()->GetFrame(index) : nullptr;
    if (!target || !frame) return false;
    CRect bounds;
    frame->GetBounds(bounds);
    // The sequence's own blit type keeps the picture's transparent pixels out of the screen; a
    // sequence that names none draws as a mask too, never as an opaque copy.
    CBlitType* type = GetSequence()->GetBlitType();
    if (type == nullptr) type = GetTransparentMaskBlitType();
    return target->Blit(frame, bounds,
                        CRect{x + bounds.left, y + bounds.top, x + bounds.right, y + bounds.bottom}, type);
  }
  bool GetFrameBounds(uint32_t index, CMouseRect* rect) const override {
    CFrame* frame = GetSequence() ? GetSequence()->GetFrame(index) : nullptr;
    if (!frame || !rect) return false;
    CRect bounds;
    frame->GetBounds(bounds);
    *rect = CMouseRect{bounds.left, bounds.top, bounds.right, bounds.bottom};
    return true;
  }

 private:
  CWeakObjectPointer m_Sequence;
};

struct Table {
  CCursorSequence* m_Slots[kJWindowCursorCount] = {};
  std::map<CSequence*, std::unique_ptr<CSequenceCursor>> m_Adapters;
};

Table& Cursors() {
  static Table* s_Table = new Table;  // cursors are asked for until the very end
  return *s_Table;
}

}  // namespace

CCursorSequence* CursorForSequence(CSequence* sequence) {
  if (!sequence) return nullptr;
  auto& adapter = Cursors().m_Adapters[sequence];
  if (!adapter) adapter = std::make_unique<CSequenceCursor>(sequence);
  // A new sequence where a dead one was takes over its cursor.
  if (adapter->GetSequence() != sequence) adapter->SetSequence(sequence);
  return adapter.get();
}

CCursorSequence* GetJWindowCursor(int32_t index) {
  Table& table = Cursors();
  if (index > 0 && index < kJWindowCursorCount && table.m_Slots[index]) return table.m_Slots[index];
  return table.m_Slots[0];
}

void SetJWindowCursorByName(int32_t index, const char* name, VirtualArray* list) {
  if (index < 0 || index >= kJWindowCursorCount) return;
  if (!list) list = &GetSequenceList();
  CSequence* sequence = nullptr;
  const int32_t found = name ? list->Find(name) : -1;
  if (found >= 0) {
    list->LoadItemAndReferences(found);
    CObject* object = list->GetItemObject(found);
    if (object && object->IsKindOf(CSequence::SGetClassInfo())) sequence = static_cast<CSequence*>(object);
  }
  Cursors().m_Slots[index] = CursorForSequence(sequence);
}

const char* GetJWindowCursorName(int32_t index) {
  return index >= 0 && index < kJWindowCursorCount ? kNames[index] : nullptr;
}

void SetJWindowCursorsFromSequenceList() {
  for (int32_t i = 0; i < kJWindowCursorCount; ++i) {
    if (kNames[i]) SetJWindowCursorByName(i, kNames[i], nullptr);
  }
}
