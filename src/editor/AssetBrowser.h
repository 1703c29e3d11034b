// The asset browser: one resource list seen as a folder tree on the left and, on the right, a
// scrolling grid of cells, one per sub-folder and item of the chosen folder. A cell shows the
// view that the list's preview factory makes for the item (a list without one shows names),
// or "Not Loaded" until the item is loaded, one at a time in the background or all at once.
// As a picker (a selection callback and an action button) it hands the chosen item back.
//
// Auto-load due times are 32-bit millisecond ticks compared with wrap-around in mind; 0
// means none, so a due time that would be 0 becomes 1.
#pragma once

#include <cstdint>
#include <vector>

#include "blit/Clip.h"
#include "core/DString.h"
#include "object/Callback.h"
#include "object/ListItemSource.h"
#include "object/VisitorBase.h"
#include "ui/FramedWindow.h"

class CFileNameRequest;
class CObject;
class CFont;
class CFrame;
class CJButton;
class CJCheckBox;
class CJListBox;
class CJStaticText;
class CListFolderTree;
class VirtualArray;

// A text in a font: the placeholder of an item not loaded yet.
class CBrowseTextView : public CVisitorBase {
 public:
  CBrowseTextView(CResourceListBase* list, int32_t index, const DString& text, CFont* font);
  void Draw(CFrameInterface* frame, int32_t x, int32_t y) override;
  void Update(float) override {}
  void GetBounds(CRect& bounds) override;

 private:
  DString m_Text;
  CFont* m_pFont;  // not owned
};

// A frame as a stand-alone frame's item preview draws it: with its own blit type, else
// "Transparent Mask". A frame without pixels has no fixed extent. The folder cells' pictures
// and the frame preview row.
class CBrowseFrameView : public CVisitorBase {
 public:
  CBrowseFrameView(CResourceListBase* list, int32_t index, CFrame* frame);
  void Draw(CFrameInterface* frame, int32_t x, int32_t y) override;
  void Update(float) override {}
  void GetBounds(CRect& bounds) override;

 private:
  CFrame* m_pFrame;  // not owned; null draws nothing
};

// Nothing but the name: 1000 pixels wide, so that such a cell takes a row of its own.
class CBrowseNameView : public CVisitorBase {
 public:
  using CVisitorBase::CVisitorBase;
  void Draw(CFrameInterface*, int32_t, int32_t) override {}
  void Update(float) override {}
  void GetBounds(CRect& bounds) override { bounds = CRect{0, 0, 1000, 0}; }
};

// The default factory.
CVisitorBase* MakeNameOnlyView(CResourceListBase* list, int32_t index);
// The factory a list's registry entry keeps (skins: their live sample); null for a list
// without one or not registered.
ItemPreviewFactory GetBrowseViewFactory(VirtualArray* list);

// A folder tree seen with its folders only.
class CFolderOnlyTreeSource : public CListItemSource {
 public:
  explicit CFolderOnlyTreeSource(CListFolderTree* tree) : m_pTree(tree) {}
  int32_t GetRoot() override;
  int32_t GetParent(int32_t entry) override;
  void GetEntryText(DString& out, int32_t entry) override;
  void GetEntryDisplayText(DString& out, int32_t entry) override;
  void GetFullPath(DString& out, int32_t entry) override;
  int32_t GetChildCount(int32_t entry) override;
  int32_t GetChild(int32_t entry, int32_t index) override;
  VirtualArray* GetList() override;
  CListFolderTree* GetTree() const { return m_pTree; }

 private:
  CListFolderTree* m_pTree;  // not owned
};

class CSplitBar : public CJWindow {
 public:
  explicit CSplitBar(CJWindow* parent);
  void SetRange(int32_t smallest, int32_t largest);
  bool OnDrag(CJPoint point, CJPoint moveInfo, uint32_t buttonBits, int32_t& cursor) override;
  void Draw(COffsetClippedProxyFrame* target) override;
  int32_t GetSmallest() const { return m_Smallest; }
  int32_t GetLargest() const { return m_Largest; }

 private:
  int32_t m_Smallest = 0;
  int32_t m_Largest = 10000;
};

struct CBrowseCell {
  CVisitorBase* m_pView = nullptr;  // owned
  uint8_t m_bPending = 0;
  uint32_t m_Width = 0;
  uint32_t m_Height = 0;
  int32_t m_ViewOffsetX = 0;
  int32_t m_ViewOffsetY = 0;
  int32_t m_X = 0;
  int32_t m_Y = 0;
  int32_t m_Right = 0;
  int32_t m_Bottom = 0;
  int32_t m_RowOffset = 0;
  int32_t m_NameLines = 0;
  int32_t m_Node = -1;  // the folder-tree entry shown
  DString m_Name;
};

class CImageBrowserWindow : public CJWindow {
 public:
  explicit CImageBrowserWindow(CJWindow* parent);
  ~CImageBrowserWindow() override;

  void Update(float seconds) override;
  void Draw(COffsetClippedProxyFrame* target) override;
  bool OnDoubleClick(int32_t button, CJPoint point, bool& alsoPress) override;
  bool OnMouseDown(int32_t button, CJPoint point) override;
  bool OnKeyDown(int32_t key) override;
  void SetRect(const CRect& rect) override;

  void SetList(VirtualArray* list, CListFolderTree* tree, ItemPreviewFactory factory);
  void Clear();
  void AddFolderCells(int32_t folder);
  void AddItemCell(int32_t node);
  void AddItemCells(int32_t folder, bool recurse);
  void LoadCell(int32_t index);
  void LoadNextPending();
  void LoadAllPending();
  bool HasPendingCells() const;
  void SetAutoLoad(bool on);
  void SelectCell(int32_t index);
  void SelectCellOfItem(int32_t item);
  void LayoutCells();
  void OpenContextMenu();
  void CreateNewAsset();
  void OpenDependencyBrowser();

  int32_t GetCellCount() const { return static_cast<int32_t>(m_Cells.size()); }
  const CBrowseCell* GetCell(int32_t i) const {
    return i >= 0 && i < GetCellCount() ? m_Cells[size_t(i)] : nullptr;
  }
  int32_t GetSelectedCell() const { return m_SelectedCell; }
  int32_t GetHoveredCell() const { return m_HoveredCell; }
  void SetHoveredCellForTest(int32_t cell) { m_HoveredCell = cell; }
  uint32_t GetAutoLoadDueTime() const { return m_AutoLoadDue; }
  bool IsAutoLoad() const { return m_bAutoLoad != 0; }
  CListFolderTree* GetTree() const { return m_pTree; }
  VirtualArray* GetList() const { return m_pList; }
  CFileNameRequest* GetNewItemRequest() const { return m_pNewItemRequest; }
  const DString& GetCurrentFolderPath() const { return m_CurrentFolderPath; }
  int32_t GetCellAtContentPoint(CJPoint point) const;
  // A new item was made through the request: the owner shows it.
  void SetCreatedCallback(void (*callback)(void* owner, int32_t item), void* owner) {
    m_pCreated = callback;
    m_pCreatedOwner = owner;
  }

 private:
  CBrowseCell* MeasureCell(CVisitorBase* view, int32_t node, bool pending);
  void ScheduleDue(uint32_t due);
  void OnRequestDone();

  CFileNameRequest* m_pNewItemRequest = nullptr;  // owned
  CFileNameRequest* m_pRetiredRequest = nullptr;  // owned; kept while its dialog may call back
  std::vector<CBrowseCell*> m_Cells;              // owned
  uint8_t m_bLayoutDirty = 0;
  uint8_t m_bInsideScrollUpdate = 0;
  int32_t m_SelectedCell = -1;
  VirtualArray* m_pList = nullptr;
  CListFolderTree* m_pTree = nullptr;
  uint32_t m_AutoLoadDue = 0;  // tick; 0 for none
  ItemPreviewFactory m_Factory = nullptr;
  int32_t m_HoveredCell = -1;
  uint8_t m_bAutoLoad = 1;
  CFont* m_pNameFont = nullptr;
  DString m_CurrentFolderPath;
  CColor m_SelectionColour;
  void (*m_pCreated)(void* owner, int32_t item) = nullptr;
  void* m_pCreatedOwner = nullptr;
};

class CAssetBrowserWindow : public CJFramedWindow {
 public:
  enum : int32_t { kModePicker = 0, kModeListChooser = 1 };
  // list: null takes the registry's first list. actionLabel and onChosen make a picker; the
  // callback (owned) is called with the window still open and the chosen item selected.
  CAssetBrowserWindow(CJWindow* parent, const DString& title, int32_t mode, const char* actionLabel,
                      CCallback* onChosen, VirtualArray* list);
  ~CAssetBrowserWindow() override;

  void Update(float seconds) override;
  bool OnKeyDown(int32_t key) override;
  void OnChildNotify(CJWindow* child, int32_t code) override;
  void SetRect(const CRect& rect) override;

  // The list's folder tree (null: the list has none) with its factory.
  void ShowTree(VirtualArray* list, CListFolderTree* tree, ItemPreviewFactory factory);
  void SelectItem(int32_t item);
  void SelectFolder(int32_t folder);
  void FillForFolder();
  void Layout();

  CImageBrowserWindow* GetImageBrowser() const { return m_pImageBrowser; }
  CJListBox* GetFolderTreeBox() const { return m_pFolderTreeBox; }
  CJListBox* GetListChooser() const { return m_pListChooser; }
  CSplitBar* GetSplitBar() const { return m_pSplitBar; }
  CJButton* GetPopupToggle() const { return m_pPopupToggle; }
  CJCheckBox* GetAutoLoadBox() const { return m_pAutoLoad; }
  CJButton* GetLoadNowButton() const { return m_pLoadNow; }
  CJButton* GetActionButton() const { return m_pActionButton; }
  CJStaticText* GetNameText() const { return m_pNameText; }
  bool IsPopupTree() const { return m_bPopupTree != 0; }
  // The selected cell's item index, -1 for none or a folder.
  int32_t GetChosenItem() const;

 private:
  static void OnItemCreated(void* owner, int32_t item);
  void Activate();
  void WriteSetting(const char* key, int32_t value);

  CJListBox* m_pListChooser = nullptr;
  CJListBox* m_pFolderTreeBox = nullptr;
  CSplitBar* m_pSplitBar = nullptr;
  CImageBrowserWindow* m_pImageBrowser = nullptr;
  CJStaticText* m_pNameText = nullptr;
  CJButton* m_pActionButton = nullptr;
  CCallback* m_pOnChosen = nullptr;  // owned
  CJButton* m_pPopupToggle = nullptr;
  CJCheckBox* m_pAutoLoad = nullptr;
  CJButton* m_pLoadNow = nullptr;
  VirtualArray* m_pCurrentList = nullptr;
  CListFolderTree* m_pCurrentTree = nullptr;
  ItemPreviewFactory m_CurrentFactory = nullptr;
  CFolderOnlyTreeSource* m_pTreeSource = nullptr;     // owned
  CFolderOnlyTreeSource* m_pRetiredSource = nullptr;  // owned; the box may still read it
  uint8_t m_bLayoutReady = 0;
  int32_t m_Top = 0;
  int32_t m_Left = 0;
  int32_t m_Mode = 0;
  uint8_t m_bPopupTree = 0;
  DString m_Section;
};

// Opens an item of a list in the property window as its own owner, so the window saves it into
// its file when it closes; nothing for null.
void OpenItemInPropertyWindow(CObject* object);
