// Preview rows the property window shows for objects that are pictures. The font's row is
// its whole character set: a 16 x 16 grid of cells, each the character in the font above the
// same character in the page's own font.
#pragma once

#include "editor/PropertyWindow.h"
#include "frame/Frame.h"

class CFont;
class CJPictureWindow;

class CFontPreviewRow : public CCustomPropertyRow {
 public:
  explicit CFontPreviewRow(CFont* font) : CCustomPropertyRow("Load"), m_pFont(font) {}
  void Build(CJWindow* page, CJWindow* labelAbove, CObject* object, CObject* owner) override;

  CJPictureWindow* GetPicture() const { return m_pPicture; }
  const CFrame& GetGrid() const { return m_Grid; }
  int32_t GetCellWidth() const { return m_CellWidth; }
  int32_t GetCellHeight() const { return m_CellHeight; }

 private:
  CFont* m_pFont;  // the object shown
  CFont* m_pReferenceFont = nullptr;
  CJPictureWindow* m_pPicture = nullptr;  // a child of the page
  CFrame m_Grid;
  int32_t m_CellWidth = 0;
  int32_t m_CellHeight = 0;
};

void InstallPreviewRows();
