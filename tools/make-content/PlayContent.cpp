// Playing a level: the "Demo" set, the play screen and the level-complete screen.
#include "ContentKit.h"

namespace content {

void WritePlayFiles() {}

void WritePlayObjects() {}

}  // namespace content
