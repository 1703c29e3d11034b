// The AGG rendering buffer over a frame's pixels, through which the vector renderers write.
//
// A row accessor (pixel pointer, size, stride) costs no allocation, so it is attached afresh
// on every draw and always follows the frame's current pixels; frames keep nothing for it.
#pragma once

#include <agg_rendering_buffer.h>

class CFrameInterface;

// Attaches buffer to the frame's pixels: stride = pitch x bytes per pixel. A frame without
// pixels gives an empty buffer (0 x 0), which AGG's clip box rejects whole.
void AttachAggRenderingBuffer(CFrameInterface* frame, agg::rendering_buffer& buffer);
