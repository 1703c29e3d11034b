/*
 * Keeps two function pointers through which other code adds rows to the property windows of frames
 * and sequences. Each AddEditorPanels lets its base class add panels first, then calls its maker,
 * asking for the hook by name if none is set.
 */
#include "frame/PreviewRowHooks.h"

#include "core/Hooks.h"
#include "frame/Frame.h"
#include "frame/Sequence.h"

namespace {

// Initialised as a constant, so a maker installed from another file's static constructor is not
// overwritten.
FramePreviewRowMaker g_FrameRowMaker = nullptr;
SequencePreviewRowMaker g_SequenceRowMaker = nullptr;

}  // namespace

FramePreviewRowMaker SetFramePreviewRowMaker(FramePreviewRowMaker maker) {
  FramePreviewRowMaker previous = g_FrameRowMaker;
  g_FrameRowMaker = maker;
  NoteHookInstalled("SetFramePreviewRowMaker", maker != nullptr);
  return previous;
}

SequencePreviewRowMaker SetSequencePreviewRowMaker(SequencePreviewRowMaker maker) {
  SequencePreviewRowMaker previous = g_SequenceRowMaker;
  g_SequenceRowMaker = maker;
  NoteHookInstalled("SetSequencePreviewRowMaker", maker != nullptr);
  return previous;
}

void CFrame::AddEditorPanels(CPropertyWindow* window) {
  CFrameInterface::AddEditorPanels(window);
  if (!g_FrameRowMaker) RequireHook("SetFramePreviewRowMaker");
  g_FrameRowMaker(window, this);
}

void CSequence::AddEditorPanels(CPropertyWindow* window) {
  CObject::AddEditorPanels(window);
  if (!g_SequenceRowMaker) RequireHook("SetSequencePreviewRowMaker");
  g_SequenceRowMaker(window, this);
}
