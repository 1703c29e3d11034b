// The level editor's and glyph editor's screens.
#include "ContentKit.h"

namespace content {

void WriteEditorFiles() {}

void WriteEditorObjects() {}

}  // namespace content
