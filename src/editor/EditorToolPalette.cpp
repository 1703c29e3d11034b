/*
 * Builds and runs the level editor's control palette: menus, layout list, status texts, polygon
 * switch and one row per layer. The constructor builds every control once; after that, adding,
 * removing or switching layers goes through Refresh, which throws the layer panel away and builds
 * a new one from the edited layout. Row clicks stay in the panel and write straight to the layout,
 * while the palette's own buttons and list arrive in its OnChildNotify. Destroying a panel empties
 * the editor's selection, so a rebuild also deselects. Update keeps the polygon switch in step
 * with the editor's current sub window.
 */
#include "editor/EditorToolPalette.h"

#include <algorithm>

#include "blit/NormalBlitType.h"
#include "core/MessageBox.h"
#include "editor/AssetBrowser.h"
#include "editor/AssetDependencyBrowser.h"
#include "editor/LevelEditorSwitches.h"
#include "editor/LevelEditorWindow.h"
#include "editor/ListBrowserWindow.h"
#include "editor/ScrapBookWindow.h"
#include "frame/Frame.h"
#include "frame/ProxyFrame.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "platform/Keyboard.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "script/PropShape.h"
#include "ui/DropDown.h"
#include "ui/EditorToolHooks.h"
#include "ui/Menu.h"
#include "vector/Font.h"
#include "vector/FontList.h"

namespace {

constexpr uint32_t kScanLeftControl = 29;

// Null when the font is not registered; callers then leave the control with the font it already
// has.
CFont* EditorFont() {
  CFontList& fonts = GetFontList();
  const int32_t index = fonts.Find("EditorComboBox");
  return index >= 0 ? fonts.GetAt(index) : nullptr;
}

// Null for an unknown sequence as well as for one without frames. The layer toggles accept null
// images and fall back to the ordinary check box drawing.
CFrame* FirstFrameOf(const char* sequenceName) {
  CSequenceList& sequences = GetSequenceList();
  const int32_t index = sequences.Find(sequenceName);
  CSequence* sequence = index >= 0 ? sequences.GetAt(index) : nullptr;
  return sequence && sequence->GetFrameCount() > 0 ? sequence->GetFrame(0) : nullptr;
}

// Looked up afresh on each call and possibly null, so the menu commands test it at the moment they
// run instead of keeping a pointer.
CLevelEditorWindow* Editor() { return GetLevelEditorWindow(); }

// Wraps both functions in one command object: run does the work, and enabled, when given, is the
// condition for offering it. A hotKey of 0 is the default for entries without one.
CJMenuEntry* AddEntry(CJPopupMenu* menu, const char* title, std::function<void()> run,
                      std::function<bool()> enabled = nullptr, int32_t hotKey = 0) {
  auto* entry =
      new CJMenuEntry(menu, title, new CFunctionCommand(std::move(run), std::move(enabled)), hotKey);
  menu->AddEntry(entry);
  return entry;
}

}  // namespace

// ---- Layer toggle ----------------------------------------------------------------------

CEditorLayerToggle::CEditorLayerToggle(CJWindow* parent) : CJCheckBox(parent, "", nullptr) {}

// Picks the image from three states: disabled wins over everything, then the tick, then whether
// the layer is being edited. The margin of one spacing unit matches BuildRows, which makes the
// toggle two units larger than the image.
void CEditorLayerToggle::Draw(COffsetClippedProxyFrame* target) {
  CFrame* image = nullptr;
  const bool disabled = !IsEnabledInTree();
  if (disabled) {
    image = m_pDisabled;
  } else if (IsChecked()) {
    image = m_bEditing ? m_pEditingTicked : m_pTicked;
  } else {
    image = m_bEditing ? m_pEditingUnticked : m_pUnticked;
  }
  // A missing image is not an error: the row still gets a working, plainly drawn check box.
  if (!image) return CJCheckBox::Draw(target);
  const int32_t margin = GetSpacingUnit();
  target->BlitAt(image, margin + GetScrollX(), margin + GetScrollY(), GetNormalBlitType());
}

// ---- Layer panel -----------------------------------------------------------------------

CEditorLayerPanel::CEditorLayerPanel(CJWindow* parent) : CJWindow(parent) {
  // Spacing follows the font: a line height of 20 gives a unit of 4. The toggles' margins and
  // sizes are derived from spacing units as well.
  const int32_t unit = JWindowLineHeight(GetFont()) / 5;
  m_nSpacingX = m_nSpacingY = int8_t(unit);
  SetWidth(140);
}

CEditorLayerPanel::~CEditorLayerPanel() {
  if (CLevelEditorWindow* editor = Editor()) editor->GetSelection().Clear();
  // The vectors hold plain pointers, so clearing them drops the references and deletes no window.
  m_Buttons.clear();
  m_Toggles.clear();
}

// The index counts from 0 and the title from 1, so the unnamed layer at index 0 reads "Layer 1". A
// null layer still gets a title, because each index must keep its row.
DString CEditorLayerPanel::RowTitle(CPlayfieldLayer* layer, uint32_t index) {
  if (!layer) return DString("undefined layer");
  if (!layer->GetName().IsEmpty()) return layer->GetName();
  DString title;
  title.Format("Layer %u", index + 1);
  return title;
}

// Rebuilds all rows. Position i in m_Buttons, position i in m_Toggles and layer i of the layout
// belong together; OnChildNotify and the palette's HoverMarkPoint depend on that, so no layer may
// be skipped, not even a null one. An empty or absent layout leaves no rows.
void CEditorLayerPanel::BuildRows() {
  for (CJButton* button : m_Buttons) button->Destroy();
  for (CEditorLayerToggle* toggle : m_Toggles) toggle->Destroy();
  m_Buttons.clear();
  m_Toggles.clear();
  CPlayfieldLayout* layout = GetEditedLayout();
  if (!layout || layout->GetLayerCount() == 0) return;
  CFont* font = EditorFont();
  CFrame* invisible = FirstFrameOf("LayerInvisible");
  CFrame* visible = FirstFrameOf("LayerVisible");
  CFrame* visibleEditing = FirstFrameOf("LayerVisibleEditing");
  CFrame* invisibleEditing = FirstFrameOf("LayerInvisibleEditing");
  CJButton* leader = nullptr;
  for (uint32_t i = 0; i < layout->GetLayerCount(); ++i) {
    CPlayfieldLayer* layer = layout->GetLayer(i);
    // The first button is created with a null leader and then becomes the leader handed to all
    // later ones, which ties the rows into one switch group.
    auto* button = new CJSwitchButton(this, "", leader);
    if (!leader) leader = button;
    if (font) button->SetFont(font);
    button->SetTitle(RowTitle(layer, i));
    button->SetTitleAlignment(0);
    button->SizeToTitle();
    button->SetWidth(120);
    AddChild(button, i == 0 ? 1 : 8, nullptr, kDefaultGap, kDefaultGap, 0);
    // Moved only after AddChild, which does its own placing. The 20 pixels on the left are the
    // column for the toggle.
    button->MoveToX(20);
    auto* toggle = new CEditorLayerToggle(this);
    toggle->m_pUnticked = invisible;
    toggle->m_pTicked = visible;
    toggle->m_pDisabled = visibleEditing;
    toggle->m_pEditingUnticked = invisibleEditing;
    toggle->m_pEditingTicked = visibleEditing;
    // Left of the button, which starts at x = 20.
    if (visible) {
      // The width is capped at the 20 pixel column so a toggle cannot reach under its button: an
      // image 12 wide with a unit of 2 gives 16, while one 18 wide would give 22 and is cut to 20.
      toggle->SetSize(std::min(20, visible->GetWidth() + 2 * GetSpacingUnit()),
                      visible->GetHeight() + 2 * GetSpacingUnit());
    } else {
      toggle->SetSize(std::min(20, toggle->GetWidth()), std::max(toggle->GetHeight(), button->GetHeight()));
    }
    toggle->SetChecked(layer && layer->IsVisible());
    AddChild(toggle, 8, nullptr, kDefaultGap, kDefaultGap, 0);
    // AddChild placed the toggle by its own rule, so it is put back to the left edge, level with
    // the top of its button.
    toggle->MoveTo(0, button->GetRect().top);
    m_Buttons.push_back(button);
    m_Toggles.push_back(toggle);
  }
  // The remembered index can lie past the end: with two rows and a remembered index of 2, row 0 is
  // marked. There is at least one row here, since an empty layout returned earlier.
  uint32_t current = layout->GetLastSelectedLayer();
  if (current >= m_Buttons.size()) current = 0;
  m_Buttons[current]->SetChecked(true);
  m_Toggles[current]->m_bEditing = true;
}

// Handles code 0 from the rows and leaves other codes to the base class. A layer button chooses
// the layer to edit, a toggle only shows or hides its layer.
void CEditorLayerPanel::OnChildNotify(CJWindow* child, int32_t code) {
  if (code != 0) return CJWindow::OnChildNotify(child, code);
  CPlayfieldLayout* layout = GetEditedLayout();
  if (!layout) return;
  for (uint32_t i = 0; i < m_Buttons.size(); ++i) {
    CPlayfieldLayer* layer = layout->GetLayer(i);
    if (child == m_Buttons[i]) {
      // Only the left Control key adds a layer; the right one does not count here.
      const bool add = GetKeyboard()->IsKeyDown(kScanLeftControl);
      // Without the key the choice replaces the old one, so the editing marks of all rows go
      // first; with it they stay and this row joins them.
      if (!add)
        for (CEditorLayerToggle* toggle : m_Toggles) toggle->m_bEditing = false;
      // Choosing a layer for editing also shows it, so tick and layer visibility are set together.
      m_Toggles[i]->SetChecked(true);
      m_Toggles[i]->m_bEditing = true;
      if (layer) layer->SetVisible(true);
      layout->SetSelectedLayer(i, add ? 1 : 0);
      return;
    }
    if (child == m_Toggles[i]) {
      if (layer) {
        layer->SetVisible(m_Toggles[i]->IsChecked());
      } else {
        // There is no layer to show, so the tick the click has just set is taken back.
        m_Toggles[i]->SetChecked(false);
      }
      return;
    }
  }
}

// ---- Palette ---------------------------------------------------------------------------

CEditorToolPalette::CEditorToolPalette(CLevelEditorWindow* editor)
    : CJGripWindow(editor, 1), m_pEditor(editor) {
  // The layer panel must exist before the stored settings are applied, because GrowToFit below
  // measures it against the restored size.
  BuildContents();
  LoadSettings("CEditorToolPalette", true);
  // A size remembered for fewer layers must not cut rows off.
  if (m_pLayerPanel) GrowToFit(m_pLayerPanel, kDefaultGap);
}

CEditorToolPalette::~CEditorToolPalette() = default;

void CEditorToolPalette::BuildMenus() {
  m_pMenuBar = new CJMenuBar(this);
  // Makes one top-level title with an empty popup and returns the popup to be filled. The title's
  // own command has no function; its use is to carry the submenu.
  auto title = [this](const char* text) {
    auto* entry = new CJMenuEntry(m_pMenuBar, text, new CFunctionCommand(nullptr), 0);
    m_pMenuBar->AddEntry(entry);
    auto* popup = new CJPopupMenu(this);
    entry->SetSubMenu(popup, false);
    return popup;
  };
  // Condition for the entries that act on selected props; it is false when there is no editor
  // window.
  auto selected = [] { return Editor() && Editor()->HasSelection(); };
  // The clipboard entries and Delete go to the root window instead of to the editor directly. The
  // commands copy this lambda, so it stays usable after BuildMenus returns.
  auto root = [] { return GetLevelEditorWindow() ? GetLevelEditorWindow()->GetRoot() : nullptr; };

  CJPopupMenu* file = title("File");
  // Closing runs at the editor's next update, outside the menu's own handling.
  AddEntry(file, "Test Play Level (&F6&)", [] {
    if (Editor()) Editor()->RequestClose();
  });
  file->AddSeparator();
  AddEntry(file, "Exit (&ESC&)", [] {
    if (Editor()) Editor()->RequestClose();
  });

  CJPopupMenu* edit = title("Edit");
  AddEntry(
      edit, "Edit Prop Properties (&Enter&)",
      [] {
        if (Editor()) Editor()->EditSelectedPropProperties();
      },
      selected);
  edit->AddSeparator();
  AddEntry(edit, "Cut &Ctrl+X&", [root] {
    if (CJWindow* r = root()) r->Cut();
  });
  AddEntry(edit, "Copy &Ctrl+C&", [root] {
    if (CJWindow* r = root()) r->Copy();
  });
  AddEntry(edit, "Paste &Ctrl+V&", [root] {
    if (CJWindow* r = root()) r->Paste();
  });
  AddEntry(edit, "Delete &Del&", [root] {
    if (CJWindow* r = root()) r->Delete();
  });
  edit->AddSeparator();
  AddEntry(
      edit, "Edit Level Properties",
      [] {
        if (Editor()) Editor()->EditLevelProperties();
      },
      nullptr, 'M');
  edit->AddSeparator();
  AddEntry(
      edit, "Asset Dependency Browser",
      [] {
        if (Editor()) OpenAssetDependencyBrowser(Editor(), -1, -1);
      },
      nullptr, 'A');
  AddEntry(
      edit, "List Browser",
      [] {
        if (!Editor()) return;
        auto* browser = new CListBrowserWindow(Editor());
        Editor()->AddChildInFront(browser, 0, nullptr, 0, 0, CJWindow::kPlaceNoGrow);
      },
      nullptr, 'L');
  AddEntry(
      edit, "Image Browser",
      [] {
        if (!Editor()) return;
        auto* browser =
            new CAssetBrowserWindow(Editor(), DString("Image Browser"), CAssetBrowserWindow::kModeListChooser,
                                    nullptr, nullptr, &GetSequenceList());
        Editor()->AddChildInFront(browser, 0, nullptr, 0, 0, CJWindow::kPlaceNoGrow);
      },
      nullptr, 'B');
  AddEntry(
      edit, "Scrapbook",
      [] {
        if (Editor()) OpenScrapBookWindow(Editor());
      },
      nullptr, 'S');

  CJPopupMenu* select = title("Select");
  AddEntry(
      select, "Select All",
      [] {
        if (Editor()) Editor()->SelectAll();
      },
      selected, 1);

  CJPopupMenu* align = title("Align");
  AddEntry(
      align, "Bring Forward",
      [] {
        if (Editor()) Editor()->BringSelectedPropsForward();
      },
      selected, 7);
  AddEntry(
      align, "Bring To Front",
      [] {
        if (Editor()) Editor()->BringSelectedPropsToFront();
      },
      selected, 5);
  AddEntry(
      align, "Send To Back",
      [] {
        if (Editor()) Editor()->SendSelectedPropsToBack();
      },
      selected, 14);
  AddEntry(
      align, "Send Backward",
      [] {
        if (Editor()) Editor()->SendSelectedPropsBackward();
      },
      selected, 15);
  AddChild(m_pMenuBar, 1, nullptr, kDefaultGap, kDefaultGap, 0);
}

void CEditorToolPalette::BuildContents() {
  // Set before anything is created, so that a Refresh arriving during the build cannot start a
  // second one.
  m_bBuilt = true;
  BuildMenus();
  const bool live = m_pEditor && m_pEditor->IsLiveEdit();
  m_pTitle = new CJStaticText(this, live ? "DOING LIVE EDIT:" : "Editing Playfield:");
  AddChild(m_pTitle, 8, nullptr, kDefaultGap, kDefaultGap, 0);

  m_LayoutNames.RemoveAll();
  CPlayfieldLayoutList& layouts = GetPlayfieldLayoutList();
  for (int32_t i = 0; i < layouts.GetCount(); ++i) {
    DString name;
    GetLayoutDisplayName(name, i);
    // The item's id is the layout's index in the global list. SelectItemById below and
    // SwitchToLayout both rely on this.
    m_LayoutNames.AddNamedItem(name, uintptr_t(i));
  }
  m_pLayoutList = new CJListBoxFrame(this, &m_LayoutNames, 150);
  if (CFont* font = EditorFont()) m_pLayoutList->SetFont(font);
  m_pLayoutList->SetWidth(150);
  const int32_t background = GetPlayfieldStack().GetBackgroundLayoutIndex();
  if (background >= 0) m_pLayoutList->SelectItemById(background, true);
  AddChild(m_pLayoutList, 8, nullptr, kDefaultGap, kDefaultGap, 0);
  m_pLayoutList->MoveToX(m_pLayoutList->GetRect().left + 4);
  // A live edit stays with the layout it was started on, so the list is shown but cannot be used.
  m_pLayoutList->SetEnabled(!live);
  BringChildToFront(m_pMenuBar);

  // Places a control under the previous one and then shifts it. The shift has to follow AddChild,
  // since it starts from the top that AddChild worked out.
  auto below = [this](CJWindow* window, int32_t x, int32_t extra) {
    AddChild(window, 8, nullptr, kDefaultGap, kDefaultGap, 0);
    window->MoveTo(x, window->GetRect().top + extra);
  };
  m_pHover = new CJStaticText(this, "No Prop Under Mouse");
  below(m_pHover, 4, 4);
  m_pSelection = new CJStaticText(this, "Selected: 0");
  below(m_pSelection, 4, 4);
  m_pEditPolygon = new CJCheckBox(this, "Edit Polygon", nullptr);
  below(m_pEditPolygon, 4, 4);
  m_pLayersLabel = new CJStaticText(this, "Layers:");
  below(m_pLayersLabel, 4, 4);
  m_pAdd = new CJButton(this, "Add", nullptr);
  m_pAdd->SizeToTitle();
  m_pAdd->SetToolTipText("Create a new layer", 1);
  AddChild(m_pAdd, 8, nullptr, kDefaultGap, kDefaultGap, 0);
  m_pRemove = new CJButton(this, "Remove", nullptr);
  m_pRemove->SizeToTitle();
  m_pRemove->SetToolTipText("Delete the selected layer", 1);
  AddChild(m_pRemove, 14, nullptr, kDefaultGap, kDefaultGap, 0);
  // Comes last because the panel is placed relative to m_pAdd.
  BuildLayerPanel();
}

void CEditorToolPalette::BuildLayerPanel() {
  if (m_pLayerPanel) {
    CEditorLayerPanel* old = m_pLayerPanel;
    // Cleared before Destroy, so nothing that runs during the teardown can reach the dying panel
    // through this member.
    m_pLayerPanel = nullptr;
    old->Destroy();
  }
  m_pLayerPanel = new CEditorLayerPanel(this);
  // Rows are made before the panel is added and before GrowToFit, so the palette grows for the
  // real number of layers.
  m_pLayerPanel->BuildRows();
  AddChild(m_pLayerPanel, 7, m_pAdd, kDefaultGap, kDefaultGap, 0);
  m_pLayerPanel->MoveTo(4, m_pLayerPanel->GetRect().top - 2);
  GrowToFit(m_pLayerPanel, kDefaultGap);
  // The keys belong to the menu bar, not to the layout list (which takes letters and arrows).
  FocusMenuBar();
}

void CEditorToolPalette::FocusMenuBar() {
  if (m_pMenuBar) BringChildToFront(m_pMenuBar);
}

// Rebuilds only the layer rows once the contents exist. The layout names are gathered in
// BuildContents and are not read again here.
void CEditorToolPalette::Refresh() {
  if (!m_bBuilt) return BuildContents();
  BuildLayerPanel();
}

CPlayfieldLayer* CEditorToolPalette::AddLayer(const DString* name, int32_t index) {
  CPlayfieldLayout* layout = GetEditedLayout();
  if (!layout) return nullptr;
  auto* layer = new CPlayfieldLayer;
  if (name) layer->SetName(*name);
  const int32_t count = int32_t(layout->GetLayerCount());
  // With three layers and layer 1 current, -1 inserts after 1, while 9 is cut to 2 and appends. In
  // an empty layout the cut gives -1.
  int32_t after = index < 0 ? int32_t(layout->GetLastSelectedLayer()) : index;
  if (after >= count) after = count - 1;
  layout->AddLayer(layer, after);
  Refresh();
  return layer;
}

void CEditorToolPalette::RemoveCurrentLayer() {
  CPlayfieldLayout* layout = GetEditedLayout();
  if (!layout) return;
  const uint32_t current = layout->GetLastSelectedLayer();
  if (current >= layout->GetLayerCount()) return;
  // The selection may name props of that layer: it goes first.
  if (m_pEditor) {
    CPlayfieldLayer* layer = layout->GetLayer(current);
    // Walks the props by index while the layer still exists, so it needs ForgetPropBeforeDelete to
    // leave the layer's prop list unchanged. A null layer has no props to forget but is still
    // removed below.
    for (uint32_t i = 0; layer && i < layer->GetPropCount(); ++i)
      m_pEditor->ForgetPropBeforeDelete(layer->GetProp(i));
    m_pEditor->GetSelection().Clear();
  }
  layout->RemoveLayerAt(current);
  Refresh();
}

void CEditorToolPalette::SetHoverText(const DString& text) {
  // Unchanged text is not set again, so callers may pass the current text as often as they like.
  if (m_pHover && !(m_pHover->GetTitle() == text)) m_pHover->SetTitle(text);
}

void CEditorToolPalette::SetSelectionText(const DString& text) {
  if (m_pSelection && !(m_pSelection->GetTitle() == text)) m_pSelection->SetTitle(text);
}

bool CEditorToolPalette::SwitchToLayout(int32_t index) {
  if (index < 0 || index >= GetPlayfieldLayoutList().GetCount()) return false;
  // In a live edit nothing is saved here. Otherwise the save comes before any change, so a failure
  // can return with the old layout, its tools and its rows untouched.
  if (m_pEditor && !m_pEditor->IsLiveEdit()) {
    CPlayfieldLayout* layout = GetEditedLayout();
    if (layout && !SaveEditedLayout(layout)) {
      DString text;
      text.Format("The layout \"%s\" could not be saved.", layout->GetName().GetText());
      ShowMessageBox("Level Editor", text.GetText());
      const int32_t background = GetPlayfieldStack().GetBackgroundLayoutIndex();
      // The list already shows the new choice, so it is set back to the layout that is still being
      // edited.
      if (m_pLayoutList && background >= 0) m_pLayoutList->SelectItemById(background, true);
      return false;
    }
  }
  // An open shape or polygon tool works on a prop of the layout being left, so it closes before
  // the switch. Refresh then clears the selection by destroying the old layer panel.
  if (m_pEditor) m_pEditor->CloseSubWindow();
  GetPlayfieldStack().GotoLayoutInPlace(index);
  Refresh();
  return true;
}

// The first selected prop alone decides which tool opens. Shapes are tested first, so a shape prop
// gets the shape tool even if it also has a polygon. Unticking closes the sub window in both
// cases.
void CEditorToolPalette::OnEditPolygonChanged() {
  if (!m_pEditor) return;
  CProp* first = m_pEditor->GetSelection().GetFirstSelectedProp();
  const bool ticked = m_pEditPolygon->IsChecked();
  if (first && first->IsKindOf(CPropShape::SGetClassInfo())) {
    if (ticked) {
      m_pEditor->SetSubWindow(m_pEditor->GetShapeTool());
    } else {
      m_pEditor->CloseSubWindow();
    }
    return;
  }
  if (first && first->GetPolygon()) {
    if (ticked) {
      m_pEditor->SetSubWindow(m_pEditor->GetPolygonTool());
    } else {
      m_pEditor->CloseSubWindow();
    }
    return;
  }
  // Nothing selected, or a prop with neither shape nor polygon: the box must not stay ticked
  // without a tool.
  m_pEditPolygon->SetChecked(false);
}

void CEditorToolPalette::OnChildNotify(CJWindow* child, int32_t code) {
  if (child == m_pAdd && code == 0) {
    if (GetEditedLayout()) AddLayer(nullptr, -1);
    return;
  }
  if (child == m_pRemove && code == 0) return RemoveCurrentLayer();
  if (child == m_pEditPolygon && code == 0) return OnEditPolygonChanged();
  if (child == m_pLayoutList && code == 1) {
    // The selected id is a layout index; SwitchToLayout itself refuses one that is out of range.
    SwitchToLayout(m_pLayoutList->GetSelectedId());
    return;
  }
  CJGripWindow::OnChildNotify(child, code);
}

// Returning false leaves a key to the editor, true uses it up, and the base class passes the rest
// on to the palette's controls.
bool CEditorToolPalette::OnKeyDown(int32_t key) {
  switch (key) {
    case 6:
    case 10:
    case 11:
    case 12:
      // While props are selected these keys are meant for them, so neither the menu bar nor the
      // list may take them.
      if (m_pEditor && m_pEditor->HasSelection()) return false;
      return CJGripWindow::OnKeyDown(key);
    case 13:
      // The editor's Enter edits the selected prop; the menu bar would open "File" instead.
      if (m_pFirstChild == m_pMenuBar) return false;
      return CJGripWindow::OnKeyDown(key);
    case 16:
      if (m_pEditor) m_pEditor->OpenInsertPropWindow();
      return true;
    case 17:
      if (m_pEditor) m_pEditor->DeleteSelectedProps();
      return true;
    case 32:
      // The key is used up even when the box is disabled, so it never reaches another control.
      if (m_pEditPolygon && m_pEditPolygon->IsEnabledInTree()) m_pEditPolygon->Press();
      return true;
    default:
      return CJGripWindow::OnKeyDown(key);
  }
}

void CEditorToolPalette::Update(float seconds) {
  CJGripWindow::Update(seconds);
  if (!m_pEditor) return;
  // Both tools are asked in separate statements on purpose: joined in one "or" expression, a true
  // polygon result would skip the shape tool's UpdateEnabledState.
  const bool polygon = m_pEditor->GetPolygonTool() && m_pEditor->GetPolygonTool()->UpdateEnabledState();
  const bool shape = m_pEditor->GetShapeTool() && m_pEditor->GetShapeTool()->UpdateEnabledState();
  if (m_pEditPolygon) {
    m_pEditPolygon->SetEnabled(polygon || shape);
    CJWindow* sub = m_pEditor->GetSubWindow();
    // The test for a null sub window comes first, otherwise a missing tool would compare equal to
    // it and count as open.
    const bool tool = sub && (sub == m_pEditor->GetPolygonTool() || sub == m_pEditor->GetShapeTool());
    // Unticks the box when its tool was closed or replaced from elsewhere. A box just ticked
    // survives, because OnEditPolygonChanged has already set the sub window.
    if (!tool && m_pEditPolygon->IsChecked()) m_pEditPolygon->SetChecked(false);
  }
}

CJPoint CEditorToolPalette::HoverMarkPoint(int32_t layerIndex) const {
  CJButton* row = m_pLayerPanel && layerIndex >= 0 ? m_pLayerPanel->GetButton(uint32_t(layerIndex)) : nullptr;
  // Fixed estimate for a layer without a row: index 2 gives x 150 and y 214 + 40 = 254.
  if (!row) return CJPoint{150, 214 + 20 * layerIndex};
  const CRect& button = row->GetScreenRect();
  const CRect& palette = GetScreenRect();
  // Screen positions become palette positions by subtraction: a button whose right edge is at 240
  // in a palette starting at 100 puts the mark at x = 144.
  return CJPoint{button.right - palette.left + 4, button.top - palette.top + 2};
}

void CEditorToolPalette::Draw(COffsetClippedProxyFrame* target) {
  CJGripWindow::Draw(target);
  const int32_t hovered = GetHoveredLayerIndex();
  // A negative index means no layer is hovered; the mark also needs a font.
  if (hovered < 0 || !m_pFont) return;
  const CJPoint at = HoverMarkPoint(hovered);
  m_pFont->DrawTextAligned(target, at.x + GetScrollX(), at.y + GetScrollY(), DString("*"));
}
