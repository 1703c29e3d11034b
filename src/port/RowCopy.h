// Copying rows of pixels between two buffers that do not overlap: the blitter's copies and the
// presenter's upload of changed rectangles share it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace port {

// rows rows of bytes bytes each, the pointers stepped by their pitches. Short rows (a sprite's,
// a dirty cell's) go through wide moves of their own, the rest through the library's memcpy.
void CopyRows(uint8_t* to, size_t toPitch, const uint8_t* from, size_t fromPitch, size_t bytes, int32_t rows);

}  // namespace port
