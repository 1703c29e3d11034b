// Choosing and editing level sets from the menus.
#include "ContentKit.h"

namespace content {

void WriteLevelSetWindowFiles() {}

void WriteLevelSetWindowObjects() {}

}  // namespace content
