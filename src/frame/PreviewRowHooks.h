// The preview rows of frames and sequences in the property window belong to the editors,
// which install the makers here; until then neither adds a row.
#pragma once

class CFrame;
class CPropertyWindow;
class CSequence;

using FramePreviewRowMaker = void (*)(CPropertyWindow* window, CFrame* frame);
using SequencePreviewRowMaker = void (*)(CPropertyWindow* window, CSequence* sequence);
FramePreviewRowMaker SetFramePreviewRowMaker(FramePreviewRowMaker maker);
SequencePreviewRowMaker SetSequencePreviewRowMaker(SequencePreviewRowMaker maker);
