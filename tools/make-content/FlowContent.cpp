// The game's flow: ranks, the story and bonus sets, level select, options and tutorials.
#include "ContentKit.h"

namespace content {

void WriteFlowFiles() {}

void WriteFlowObjects() {}

}  // namespace content
