// Power-ups, falcons and eggs.
#include "ContentKit.h"

namespace content {

void WritePowerUpFiles() {}

void WritePowerUpObjects() {}

}  // namespace content
