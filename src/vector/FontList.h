// The font list: every font of the game is a named object in this one resource list, found
// in "Resources/Fonts" as object text files whose names end in "FONT.TXT" ("Editor.FONT.TXT"
// is the item "Editor"). Fonts load when first fetched and stay loaded for the run. Objects
// name fonts through resource references into the list; engine code looks them up by name.
//
// Choosers show each item through a preview that draws the font's "A". An item 0 whose name
// contains "none" (any case) stands for no font: its preview is empty.
#pragma once

#include <cstdint>

#include "object/ResourceList.h"
#include "object/VisitorBase.h"
#include "vector/Font.h"

class CFrameInterface;
struct CRect;

class CFontItemPreview : public CVisitorBase {
 public:
  CFontItemPreview(CResourceListBase* list, int32_t index);

  // The "A" at the position with the font's blit type; nothing without a font.
  void Draw(CFrameInterface* frame, int32_t x, int32_t y) override;
  void Update(float) override {}
  // The bounds of the "A"; all 0 without a font.
  void GetBounds(CRect& bounds) override;

  CFont* GetFont() const { return m_pFont; }

 private:
  CFont* m_pFont;  // not owned; null for the "none" entry
};

class CFontList : public CResourceList<CFont> {
 public:
  CFontList() : CResourceList<CFont>("FONT.TXT") {}

  // Leaves the folder's enumeration pending and registers the list, with its preview
  // factory, under the name.
  void Init(const char* listName, const char* folder, uint32_t flags);
  static ItemPreviewFactory GetPreviewFactory();
  uintptr_t GetRegistryTag() override { return reinterpret_cast<uintptr_t>(GetPreviewFactory()); }
};

// The one font list of the program.
CFontList& GetFontList();
