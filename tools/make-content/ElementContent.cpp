// The board's elements in play: trap, obelisk, eye and trash can.
#include "ContentKit.h"

namespace content {

void WriteElementFiles() {}

void WriteElementObjects() {}

}  // namespace content
