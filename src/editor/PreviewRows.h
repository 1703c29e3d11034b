// Preview rows the property window shows for objects that are pictures: a frame as it is,
// a sequence playing (with play, pause and step buttons, its hot spot and the per-frame
// points, which a paused click places), and a font's whole character set: a 16 x 16 grid of
// cells, each the character in the font above the same character in the page's own font.
//
// Pictures other than the font grid are shown by a CWindowedBrowsableImage: a small window
// around one browse view, the same views the asset browser's cells hold.
#pragma once

#include "editor/PropertyWindow.h"
#include "frame/Frame.h"

class CFont;
class CJButton;
class CJCheckBox;
class CJPictureWindow;
class CSequence;
class CSequencePreview;
class CVisitorBase;

class CWindowedBrowsableImage : public CJWindow {
 public:
  explicit CWindowedBrowsableImage(CJWindow* parent);
  // One item of a registered list, by name or by index, through the list's browse-view
  // factory; no view when the list, the item or the factory is missing.
  CWindowedBrowsableImage(CJWindow* parent, const char* listName, const char* itemName);
  CWindowedBrowsableImage(CJWindow* parent, const char* listName, int32_t item);
  ~CWindowedBrowsableImage() override;

  // Takes the view (deleting the previous one) and sizes the window to its extent; a view
  // without a fixed extent gets 300 x 300 with its origin in the middle.
  void SetView(CVisitorBase* view);
  CVisitorBase* GetView() const { return m_pView; }
  void SetToolTip(const DString& text, int32_t parameter);
  void SetFixedPosition(int32_t x, int32_t y);
  // Owned; deletes the one it replaces.
  void SetClickCallback(CCallback* callback);
  void SetActivateOnClick(bool on) { m_bActivateOnClick = on ? 1 : 0; }
  void SetCentring(bool horizontally, bool vertically);
  void SetBackgroundColour(const CColor& colour) { m_Colors[0] = colour; }

  // Where the view's origin is drawn, in window coordinates.
  CJPoint GetDrawPosition();
  CJPoint GetViewOrigin() const { return CJPoint{m_ViewOriginX, m_ViewOriginY}; }

  void Update(float dt) override;
  void Draw(COffsetClippedProxyFrame* target) override;
  bool OnMouseDown(int32_t button, CJPoint point) override;
  bool ShowToolTip(CJPoint point) override;

 private:
  void ShowListItem(const char* listName, const char* itemName, int32_t item);

  CVisitorBase* m_pView = nullptr;  // owned
  CRect m_ViewBounds{0, 0, 0, 0};
  int32_t m_ViewOriginX = 0;
  int32_t m_ViewOriginY = 0;
  DString m_ToolTip;
  int32_t m_ToolTipParameter = 1;
  uint8_t m_bCentreVertically = 1;
  uint8_t m_bCentreHorizontally = 1;
  int32_t m_FixedX = 0;
  int32_t m_FixedY = 0;
  uint8_t m_bFixedPosition = 0;
  uint8_t m_bActivateOnClick = 1;
  CCallback* m_pClickCallback = nullptr;  // owned
};

class CFramePreviewRow : public CCustomPropertyRow {
 public:
  explicit CFramePreviewRow(CFrame* frame) : CCustomPropertyRow(nullptr), m_pFrame(frame) {}
  void Build(CJWindow* page, CJWindow* labelAbove, CObject* object, CObject* owner) override;
  CWindowedBrowsableImage* GetImage() const { return m_pImage; }

 private:
  CFrame* m_pFrame;                             // the object shown
  CWindowedBrowsableImage* m_pImage = nullptr;  // a child of the page
};

class CSequencePreviewRow : public CCustomPropertyRow {
 public:
  explicit CSequencePreviewRow(CSequence* sequence) : CCustomPropertyRow("Image"), m_pSequence(sequence) {}
  void Build(CJWindow* page, CJWindow* labelAbove, CObject* object, CObject* owner) override;
  bool OnNotify(CJWindow* source, int32_t code) override;

  CJCheckBox* GetHotSpotBox() const { return m_pHotSpot; }
  CJCheckBox* GetCoordinatesBox() const { return m_pCoordinates; }
  CJButton* GetPlayButton() const { return m_pPlay; }
  CJButton* GetPauseButton() const { return m_pPause; }
  CJButton* GetPreviousButton() const { return m_pPrevious; }
  CJButton* GetNextButton() const { return m_pNext; }
  CWindowedBrowsableImage* GetImage() const { return m_pImage; }
  CSequencePreview* GetPreview() const { return m_pPreview; }

 private:
  void Step(bool forward);

  CSequence* m_pSequence;  // the object shown
  CJCheckBox* m_pHotSpot = nullptr;
  CJCheckBox* m_pCoordinates = nullptr;
  CJButton* m_pPlay = nullptr;
  CJButton* m_pPause = nullptr;
  CJButton* m_pPrevious = nullptr;
  CJButton* m_pNext = nullptr;
  CWindowedBrowsableImage* m_pImage = nullptr;
  CSequencePreview* m_pPreview = nullptr;  // owned by the image
};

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
