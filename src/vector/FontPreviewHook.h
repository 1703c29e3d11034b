// The font's preview row in the property window belongs to the editors, which install the
// maker here; until then a font adds no row.
#pragma once

class CFont;
class CPropertyWindow;

using FontPreviewRowMaker = void (*)(CPropertyWindow* window, CFont* font);
FontPreviewRowMaker SetFontPreviewRowMaker(FontPreviewRowMaker maker);
