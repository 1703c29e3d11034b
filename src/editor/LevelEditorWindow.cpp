/*
 * Runs the in-game level editor: a window over the game in which props of the background layout
 * are selected, dragged, pasted, grouped, inserted and deleted. The open polygon or shape tool
 * sits in m_pSubWindow and gets clicks, drags and keys ahead of the editor's own handling.
 * Commands share one selection, which GetSelection binds to the present layout on each call.
 * Before a prop is deleted, the property window, the property history and both tools let go of it.
 * Closing saves and reloads the layout unless it was a live edit, and the service at the end lets
 * the game reach these functions.
 */
#include "editor/LevelEditorWindow.h"

#include <cmath>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/FileOpen.h"
#include "core/MessageBox.h"
#include "core/ObjectFileNames.h"
#include "editor/EditorToolPalette.h"
#include "editor/LevelEditorSwitches.h"
#include "editor/LevelSetEditorWindow.h"
#include "editor/PropertyWindow.h"
#include "frame/DirtyRectFrame.h"
#include "game/GameRoot.h"
#include "game/GameServices.h"
#include "game/LevelSet.h"
#include "object/ArrayProperty.h"
#include "object/ClassInfo.h"
#include "object/ClassList.h"
#include "object/DynamicProperties.h"
#include "object/ObjectClipboard.h"
#include "object/ObjectPointerProperty.h"
#include "platform/GameBase.h"
#include "platform/Keyboard.h"
#include "platform/ScreenFrame.h"
#include "platform/SystemQueries.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "port/FileSystem.h"
#include "script/PropPluginKinds.h"
#include "script/PropShape.h"
#include "script/Script.h"
#include "script/SmallProps.h"
#include "ui/Button.h"
#include "ui/DropDown.h"
#include "ui/EditorToolHooks.h"
#include "ui/Menu.h"
#include "ui/SkinTheme.h"
#include "ui/TextEdit.h"

namespace {

// Scan codes as IsKeyDown takes them. Right Control and right Alt are the left codes plus 256: 29
// + 256 = 285 and 56 + 256 = 312.
enum : uint32_t {
  kScanLeftControl = 29,
  kScanRightControl = 285,
  kScanLeftShift = 42,
  kScanRightShift = 54,
  kScanLeftAlt = 56,
  kScanRightAlt = 312,
  kScanA = 30,
  kScanS = 31,
  kScanH = 35,
};

constexpr const char* kClipboardSource = "Your Clipboard!!!!!!";

bool g_bLiveEdit = false;
// -1 stands for no layer. It is reset before each hover search and when the editor window goes.
int32_t g_HoveredLayer = -1;
// Set by the dialog's constructor and cleared by its destructor; it does not own the dialog.
CInsertPropDialog* g_pInsertDialog = nullptr;

bool KeyDown(uint32_t scan) { return GetKeyboard()->IsKeyDown(scan); }
bool ControlHeld() { return KeyDown(kScanLeftControl) || KeyDown(kScanRightControl); }
bool ShiftHeld() { return KeyDown(kScanLeftShift) || KeyDown(kScanRightShift); }
bool AltHeld() { return KeyDown(kScanLeftAlt) || KeyDown(kScanRightAlt); }

CIntPair MousePosition() {
  int32_t x = 0, y = 0;
  GetMouse()->GetPosition(&x, &y);
  return CIntPair{x, y};
}

// The casts cut the fraction towards zero, so (3.9, -3.9) becomes (3, -3).
CIntPair IntPosition(CProp* prop) {
  FPoint p{0.0f, 0.0f};
  prop->GetPosition(p);
  return CIntPair{int32_t(p.x), int32_t(p.y)};
}

CJWindow* RootWindow() {
  CGameBase* game = GetGameBase();
  return game ? game->GetRootWindow() : nullptr;
}

// Whether the object can be reached from root through the objects it points at, at any depth.
bool Reaches(CObject* root, CObject* object, std::unordered_set<CObject*>& seen);

// Follows one property. A pointer leads to one child and an array of pointers to one child per
// element; other kinds, including arrays of plain values, lead nowhere and give false.
bool ReachesThrough(void* owner, CProperty* descriptor, CObject* object, std::unordered_set<CObject*>& seen) {
  if (auto* pointer = dynamic_cast<CObjectPointerProperty*>(descriptor)) {
    CObject* child = pointer->GetPointer(owner);
    return child && Reaches(child, object, seen);
  }
  if (auto* array = dynamic_cast<ArrayProperty*>(descriptor)) {
    auto* element = dynamic_cast<CObjectPointerProperty*>(array->GetElementProperty());
    if (!element) return false;
    for (uint32_t i = 0; i < array->GetCount(owner); ++i) {
      CObject* child = element->GetPointer(array->GetElement(owner, i));
      if (child && Reaches(child, object, seen)) return true;
    }
  }
  return false;
}

// A depth-first walk. The set of seen objects ends cycles: with A pointing at B and B back at A,
// the second visit to A returns false. The comparison comes first, so an object counts as reached
// from itself.
bool Reaches(CObject* root, CObject* object, std::unordered_set<CObject*>& seen) {
  if (root == object) return true;
  if (!root || !seen.insert(root).second) return false;
  ClassInfo* info = root->GetClassInfo();
  for (uint32_t i = 0; i < info->GetPropertyCount(); ++i)
    if (CProperty* descriptor = info->GetProperty(i))
      if (ReachesThrough(root, descriptor, object, seen)) return true;
  // Properties added to this one object are not listed in its class, so they need a second pass.
  // AsObject gives the address through which the descriptor reads the stored value.
  if (CDynamicPropertyStore* store = root->GetDynamicPropertyStore()) {
    for (uint32_t i = 0; i < store->GetCount(); ++i) {
      CProperty* descriptor = store->GetPropertyAt(i);
      if (ReachesThrough(CDynamicPropertyStore::AsObject(descriptor, store->GetStorageAt(i)), descriptor,
                         object, seen))
        return true;
    }
  }
  return false;
}

// Splits at '/' only, so the caller has to normalise separators first. Spaces around a segment are
// ignored: "a/ .. /b" gives "a", ".." and "b" and returns true, while "a..b" is an ordinary name.
bool HasSeparatorParent(const std::string& path) {
  size_t start = 0;
  // Runs one step past the last character so that the final segment, which has no slash after it,
  // is tested too.
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    std::string segment = path.substr(start, i - start);
    while (!segment.empty() && segment.back() == ' ') segment.pop_back();
    while (!segment.empty() && segment.front() == ' ') segment.erase(0, 1);
    if (segment == "..") return true;
    start = i + 1;
  }
  return false;
}

// Both paths have to be canonical. The prefix must end at a slash: with root "/data", "/data/x" is
// inside and "/database" is not. The root itself counts as inside.
bool IsInsideFolder(const std::string& path, const std::string& root) {
  // The general test would look for another slash right after the root and refuse "/x", so the
  // root folder has its own case.
  if (root == "/") return !path.empty() && path[0] == '/';
  return path == root ||
         (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}

// "/a/b" gives "/a", "/a" gives "/" and "a" gives ".". Repeated calls therefore end at "/" or ".",
// the two values at which the loop in IsLayoutFileNameSafe stops.
std::string ParentOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The owner a property window saves as it closes: a layout whose file lies outside the data
// folder is shown but never written.
CObject* SafeOwner(CPlayfieldLayout* layout) {
  DString fileName;
  // Null is returned only for a file name that is known and refused; a layout without a file name
  // is still passed on as the owner.
  if (layout && GetFileNameForObject(layout, fileName) && !IsLayoutFileNameSafe(fileName)) return nullptr;
  return layout;
}

// Objects read from the clipboard that no layer took: the pasted selection's props.
void DeletePastedSelection(CSelectedProps* pasted, CPlayfieldLayout* layout) {
  // Weak pointers are taken while the selection still exists. A prop destroyed in the meantime
  // then reads as null in the loop below instead of as a dangling pointer.
  std::vector<CWeakObjectPointer> props(pasted->GetCount());
  for (uint32_t i = 0; i < pasted->GetCount(); ++i)
    if (CSelectedProp* entry = pasted->GetEntry(i)) props[i].Set(entry->GetProp());
  delete pasted;
  for (auto& watch : props) {
    auto* prop = static_cast<CProp*>(watch.Get());
    watch.Set(nullptr);
    // A prop found in a layer belongs to that layer and is kept. Without a layout no layer can
    // hold it, so it is deleted.
    if (prop && !(layout && layout->FindLayerContainingProp(prop))) delete prop;
  }
}

}  // namespace

// ---- Tools -----------------------------------------------------------------------------

template <typename ToolBase>
CEditorToolWindow<ToolBase>::CEditorToolWindow(const char* name) : ToolBase(GetLevelEditorWindow()) {
  m_pEditor = GetLevelEditorWindow();
  ToolBase::SetTitle(DString(name));
  ToolBase::SetRectXYWH(0, 0, 9999, 9999);
}

template <typename ToolBase>
CProp* CEditorToolWindow<ToolBase>::GetEditedProp() const {
  // The TakeProp methods set m_Prop to CProp pointers only, which is what makes the static_cast
  // valid.
  return static_cast<CProp*>(m_Prop.Get());
}

// The member bodies are in this source file, so the two versions in use are instantiated here for
// code elsewhere to link against.
template class CEditorToolWindow<CPolygonEditor>;
template class CEditorToolWindow<CShape2DEditorTool>;

CEditorPolygonTool::CEditorPolygonTool() : CEditorToolWindow<CPolygonEditor>("Polygon Tool") {}

// Polygon points are relative to the prop: mouse (120, 80) with the prop at (100, 50) gives (20,
// 30). Without a prop the screen point is returned as it is.
void CEditorPolygonTool::ScreenToPolygon(FPoint& out, CJPoint mouse) {
  FPoint at{0.0f, 0.0f};
  if (CProp* prop = GetEditedProp()) prop->GetPosition(at);
  out = FPoint{float(mouse.x) - at.x, float(mouse.y) - at.y};
}

const Polygon2D& CEditorPolygonTool::GetPolygon() {
  CProp* prop = GetEditedProp();
  // m_pEdited is compared with the prop's present polygon before it is read. If the prop has been
  // given another polygon, the tool sees an empty one and the old pointer is not followed.
  return prop && m_pEdited && prop->GetPolygon() == m_pEdited ? *m_pEdited : m_Empty;
}

void CEditorPolygonTool::SetPolygon(const Polygon2D& polygon) {
  CProp* prop = GetEditedProp();
  if (prop && m_pEdited && prop->GetPolygon() == m_pEdited)
    prop->SetPolygon(const_cast<Polygon2D*>(&polygon));
}

bool CEditorPolygonTool::UpdateEnabledState() {
  // Any selected prop enables this tool; whether it has a polygon is found out in TakeProp.
  const bool enabled = m_pEditor && m_pEditor->GetSelection().GetFirstSelectedProp() != nullptr;
  SetEnabled(enabled);
  return enabled;
}

// A prop without a polygon is held all the same, but there is no target, and the next Update
// closes the tool because m_pEdited is null.
void CEditorPolygonTool::TakeProp() {
  CProp* prop = m_pEditor ? m_pEditor->GetSelection().GetFirstSelectedProp() : nullptr;
  m_Prop.Set(prop);
  m_pEdited = prop ? prop->GetPolygon() : nullptr;
  SetTarget(m_pEdited ? this : nullptr);
}

void CEditorPolygonTool::Update(float seconds) {
  CPolygonEditor::Update(seconds);
  // Only the tool that is open watches its prop, as a hidden one has nothing to close.
  if (!m_pEditor || m_pEditor->GetSubWindow() != this) return;
  CProp* prop = GetEditedProp();
  // The tool closes when its prop is gone, is no longer the first one selected, or holds another
  // polygon than the one taken. The target is dropped before the prop it is read from.
  if (!prop || m_pEditor->GetSelection().GetFirstSelectedProp() != prop || !m_pEdited ||
      prop->GetPolygon() != m_pEdited) {
    SetTarget(nullptr);
    ReleaseProp();
    m_pEdited = nullptr;
    m_pEditor->CloseSubWindow();
  }
}

CEditorShapeTool::CEditorShapeTool() : CEditorToolWindow<CShape2DEditorTool>("Shape Tool") {}

// m_Shape has this tool as its source, so the link is cut before the tool goes.
CEditorShapeTool::~CEditorShapeTool() {
  m_Shape.SetSource(nullptr);
  m_Prop.Set(nullptr);
}

// Null for a prop of another class too. GetShape then falls back to the empty shape and SetShape
// does nothing.
CPropShape* CEditorShapeTool::EditedShape() const {
  CProp* prop = GetEditedProp();
  return prop && prop->IsKindOf(CPropShape::SGetClassInfo()) ? static_cast<CPropShape*>(prop) : nullptr;
}

// The same shift by the prop's position as in ScreenToPolygon, since shape points are relative to
// the prop as well.
void CEditorShapeTool::ScreenToShape(CShapePoint& out, CJPoint position) {
  FPoint at{0.0f, 0.0f};
  if (CProp* prop = GetEditedProp()) prop->GetPosition(at);
  out = CShapePoint{float(position.x) - at.x, float(position.y) - at.y};
}

const CShape2D& CEditorShapeTool::GetShape() {
  CPropShape* shape = EditedShape();
  return shape ? shape->GetShape() : m_Empty;
}

void CEditorShapeTool::SetShape(const CShape2D& shape, int32_t) {
  if (CPropShape* prop = EditedShape()) prop->SetShape(shape);
}

bool CEditorShapeTool::UpdateEnabledState() {
  CProp* first = m_pEditor ? m_pEditor->GetSelection().GetFirstSelectedProp() : nullptr;
  const bool enabled = first && first->IsKindOf(CPropShape::SGetClassInfo());
  SetEnabled(enabled);
  return enabled;
}

// Called from SetSubWindow after the tool has become the sub window, so CloseSubWindow can undo
// the opening when the first selected prop is not a shape.
void CEditorShapeTool::TakeProp() {
  CProp* first = m_pEditor ? m_pEditor->GetSelection().GetFirstSelectedProp() : nullptr;
  if (!first || !first->IsKindOf(CPropShape::SGetClassInfo())) {
    m_Shape.SetSource(nullptr);
    ReleaseProp();
    if (m_pEditor) m_pEditor->CloseSubWindow();
    return;
  }
  m_Prop.Set(first);
  m_Shape.SetSource(this);
}

void CEditorShapeTool::Update(float seconds) {
  CShape2DEditorTool::Update(seconds);
  if (!m_pEditor || m_pEditor->GetSubWindow() != this) return;
  CProp* prop = GetEditedProp();
  // The class was checked when the prop was taken, so here it is enough that the same prop is
  // alive and still first in the selection.
  if (!prop || m_pEditor->GetSelection().GetFirstSelectedProp() != prop) {
    m_Shape.SetSource(nullptr);
    ReleaseProp();
    m_pEditor->CloseSubWindow();
  }
}

// ---- The editor window -----------------------------------------------------------------

CLevelEditorWindow::CLevelEditorWindow(bool liveEdit) : CJWindow(nullptr, "Editor"), m_bLiveEdit(liveEdit) {
  // Has to come before the tools are made: their constructors read GetLevelEditorWindow() for
  // their parent and their editor pointer.
  SetLevelEditorWindow(this);
  SetTheme(GetDefaultTheme());
  SetRectXYWH(0, 0, 9999, 9999);
  m_Selection.SetLayout(GetEditedLayout());
  // The tools are not added as children. Update, Draw and the input methods pass calls to
  // whichever is open, and the destructor deletes both.
  m_pPolygonTool = new CEditorPolygonTool;
  m_pShapeTool = new CEditorShapeTool;
  m_pPolygonTool->SetVisible(false, 0);
  m_pShapeTool->SetVisible(false, 0);
  m_pPalette = new CEditorToolPalette(this);
  AddChild(m_pPalette, 0, nullptr, 0, 0, kPlaceNoGrow);
  m_pPalette->FocusMenuBar();
  BringChildToFront(m_pPalette);
}

CLevelEditorWindow::~CLevelEditorWindow() {
  // Cleared first, so that code run during the teardown finds no editor window.
  SetLevelEditorWindow(nullptr);
  g_HoveredLayer = -1;
  // Dropped without hiding the tool, since the pointer would otherwise name a tool deleted a few
  // lines below.
  m_pSubWindow = nullptr;
  m_Selection.Clear();
  delete m_pPolygonTool;
  delete m_pShapeTool;
  m_pPolygonTool = nullptr;
  m_pShapeTool = nullptr;
  // The children go before the selection; the layer rows empty it as they go.
  while (m_pFirstChild) m_pFirstChild->Destroy();
  m_pPalette = nullptr;
}

// Callers should fetch the selection through here and not use m_Selection directly, because the
// background layout may have changed since the last call.
CSelectedProps& CLevelEditorWindow::GetSelection() {
  m_Selection.SetLayout(GetEditedLayout());
  return m_Selection;
}

bool CLevelEditorWindow::HasSelection() { return GetSelection().GetFirstSelectedProp() != nullptr; }

// The corners stay in the order of the drag. Dragging up and to the left puts the larger
// coordinates first, so users of the rectangle must allow for that.
CRect CLevelEditorWindow::GetRubberBand() const {
  return CRect{m_BandStart.x, m_BandStart.y, m_BandEnd.x, m_BandEnd.y};
}

// Hides the old tool before showing the new one. Asking for the tool that is already open returns
// at once, so it does not take its prop again.
void CLevelEditorWindow::SetSubWindow(CJWindow* window) {
  if (window == m_pSubWindow) return;
  CJWindow* old = m_pSubWindow;
  // Null while the old window is hidden, so a call that comes back to this editor from there finds
  // no sub window.
  m_pSubWindow = nullptr;
  if (old) {
    old->SetActive(false);
    old->SetVisible(false, 0);
  }
  m_pSubWindow = window;
  if (window) {
    window->SetVisible(true, 0);
    window->SetActive(true);
    // Taking the prop comes last, when the tool is already registered and visible.
    if (window == m_pPolygonTool) m_pPolygonTool->TakeProp();
    if (window == m_pShapeTool) m_pShapeTool->TakeProp();
  }
}

void CLevelEditorWindow::CloseSubWindow() {
  CJWindow* old = m_pSubWindow;
  if (!old) return;
  // Cleared before the window is hidden, for the same reason as in SetSubWindow.
  m_pSubWindow = nullptr;
  old->SetActive(false);
  old->SetVisible(false, 0);
}

void CLevelEditorWindow::Update(float seconds) {
  CJWindow::Update(seconds);
  if (m_bCloseByMenu) {
    // Cleared before the attempt, so a close that fails on saving leaves the editor open and is
    // not tried again on each update.
    m_bCloseByMenu = false;
    if (CloseLevelEditor()) return;  // gone
  }
  if (m_pSubWindow) m_pSubWindow->Update(seconds);
  if (CGameRoot* root = GetGameRoot()) root->SetDebugOutline(KeyDown(kScanLeftShift));
  CKeyboard* keyboard = GetKeyboard();
  const bool down = keyboard->IsKeyDown(kScanH);
  // Called before the test and not inside it. Behind a short-circuiting || the press would stay
  // unused while the key is held and could hide the marks in a later update.
  const bool pressed = keyboard->ConsumeKeyPress(kScanH);
  if (down || pressed) return;
  // The marks are renewed on each update, so holding H hides the selection simply by leaving this
  // out.
  CSelectedProps& selection = GetSelection();
  for (uint32_t i = 0; i < selection.GetCount(); ++i)
    if (CProp* prop = selection.GetEntry(i) ? selection.GetEntry(i)->GetProp() : nullptr)
      prop->MarkSelected();
}

void CLevelEditorWindow::Draw(COffsetClippedProxyFrame* target) {
  // The tool is drawn first and so lies below the palette and other children; the rubber band
  // comes last, over both.
  if (m_pSubWindow) m_pSubWindow->Draw(target);
  CJWindow::Draw(target);
  if (!IsRubberBandActive()) return;
  if (CDirtyRectFrame* frame = GetCurrentDirtyRectFrame())
    frame->DrawRectOutlineCoords(m_BandStart.x, m_BandStart.y, m_BandEnd.x, m_BandEnd.y,
                                 CColor::CColorRGBA(255, 255, 255, 255));
}

bool CLevelEditorWindow::OnDoubleClick(int32_t button, CJPoint point, bool& alsoPress) {
  if (CJWindow::OnDoubleClick(button, point, alsoPress)) return true;
  if (m_pSubWindow && m_pSubWindow->OnDoubleClick(button, point, alsoPress)) return true;
  if (button != 0) return false;
  if (m_pSubWindow) m_pSubWindow->OnChildNotify(this, 0);
  CProp* prop = GetSelection().FindPropUnderPoint(CIntPair{point.x, point.y}, false);
  // A double click on empty ground still counts as handled.
  if (!prop) return true;
  // (-1, -1) is the mark for no rubber band. The press that led to this double click may have
  // started one.
  m_BandStart = CIntPair{-1, -1};
  SelectPropInLevelEditor(prop, kSelectReplace);
  EditSelectedPropProperties();
  return true;
}

bool CLevelEditorWindow::OnMouseDown(int32_t button, CJPoint point) {
  if (CJWindow::OnMouseDown(button, point)) return true;
  return m_pSubWindow && m_pSubWindow->OnMouseDown(button, point);
}

bool CLevelEditorWindow::OnMouseUp(int32_t button, CJPoint point) {
  if (CJWindow::OnMouseUp(button, point)) return true;
  return m_pSubWindow && m_pSubWindow->OnMouseUp(button, point);
}

bool CLevelEditorWindow::OnMouseMove(CJPoint point, CJPoint moveInfo, int32_t& cursor) {
  CSelectedProps& selection = GetSelection();
  if (m_pPalette) {
    DString count;
    count.Format("Selected: %u", selection.GetCount());
    m_pPalette->SetSelectionText(count);
  }
  // Reset before the search, so that a mouse over empty ground does not keep the layer of the last
  // prop.
  g_HoveredLayer = -1;
  CProp* prop = selection.FindPropUnderPoint(CIntPair{point.x, point.y}, true, &g_HoveredLayer);
  if (m_pPalette) {
    if (!prop) {
      m_pPalette->SetHoverText(DString("* No Prop Under Mouse *"));
    } else if (prop->GetName().IsEmpty()) {
      m_pPalette->SetHoverText(DString("* Prop Has No Name *"));
    } else {
      const DString& name = prop->GetName();
      // A name of 20 characters is shown whole; one of 21 is cut to its first 20 and gets three
      // dots.
      DString shown = name.GetLength() > 20 ? name.Left(20) : name;
      if (name.GetLength() > 20) shown.AppendString(DString("..."));
      m_pPalette->SetHoverText(shown);
    }
  }
  // The base class and the tool both get the move. Joining the calls with || would keep it from
  // the tool whenever the base had handled it.
  const bool base = CJWindow::OnMouseMove(point, moveInfo, cursor);
  const bool sub = m_pSubWindow && m_pSubWindow->OnMouseMove(point, moveInfo, cursor);
  return base || sub;
}

// Bit 2 opens the command menu and bit 1 selects and drags. The first call for bit 1 arrives
// before the button is captured and decides what the drag is; later calls stretch the band or
// turn, scale or move the selection.
bool CLevelEditorWindow::OnDrag(CJPoint point, CJPoint moveInfo, uint32_t buttonBits, int32_t&) {
  if (m_pSubWindow) return false;  // the tool takes the mouse through its own handling
  if (buttonBits & 2) {
    OpenCommandMenu();
    return false;
  }
  if (!(buttonBits & 1)) return false;
  CSelectedProps& selection = GetSelection();
  const CIntPair at{point.x, point.y};
  if (!(m_nCapturedButtons & 1)) {
    CProp* prop = selection.FindPropUnderPoint(at, false);
    if (!prop) {
      m_BandStart = m_BandEnd = at;
      // Control keeps the present selection for the band to work with; otherwise a press on empty
      // ground empties it.
      if (!ControlHeld()) SelectPropInLevelEditor(nullptr, kSelectReplace);
      return true;
    }
    m_BandStart = m_BandEnd = CIntPair{-1, -1};
    // Control toggles the prop. Without it, a prop that is already selected leaves the selection
    // as it is, so several props can be dragged by pressing on one of them.
    if (ControlHeld()) {
      SelectPropInLevelEditor(prop, kSelectToggle);
    } else if (!selection.Contains(prop)) {
      SelectPropInLevelEditor(prop, kSelectReplace);
    }
    return true;
  }
  if (IsRubberBandActive()) {
    m_BandEnd = at;
    return true;
  }
  CProp* first = selection.GetFirstSelectedProp();
  if ((KeyDown(kScanA) || KeyDown(kScanS)) && first) {
    const CIntPair position = IntPosition(first);
    // v runs from the first selected prop to the mouse and p to where the mouse was one move
    // earlier. With the prop at (100, 100) and the mouse at (110, 100) after a move of (0, -10), v
    // is (10, 0) and p is (10, 10).
    const float vx = float(point.x) - float(position.x), vy = float(point.y) - float(position.y);
    const float px = vx - float(moveInfo.x), py = vy - float(moveInfo.y);
    if (KeyDown(kScanA)) {
      // The factor turns radians into degrees. In the example above the angles are 0 and 45
      // degrees, so the selection turns by -45.
      const float angle = (std::atan2(vy, vx) - std::atan2(py, px)) * 57.295776f;
      selection.RotateSelectionBy(angle);
      return true;
    }
    const float v = std::sqrt(vx * vx + vy * vy);
    // With the mouse exactly on the prop there is no distance to divide by, so this move is
    // skipped.
    if (v == 0.0f) return true;
    // The share by which the distance grew, times the present scale. Going from 40 to 50 away at
    // scale 2 gives 2 * (1 - 40 / 50) = 0.4; moving inwards gives a negative amount.
    float amount = first->GetScale() * (1.0f - std::sqrt(px * px + py * py) / v);
    // Small steps are raised to 0.001 with their sign kept, so 0.0004 becomes 0.001. Exactly 0
    // stays 0.
    if (amount != 0.0f && amount > -0.001f && amount < 0.001f) amount = amount > 0.0f ? 0.001f : -0.001f;
    selection.ScaleSelectionBy(amount);
    return true;
  }
  // Reached when nothing is selected: a held A or S still must not turn the drag into a move.
  if (KeyDown(kScanA) || KeyDown(kScanS)) return true;
  selection.MoveSelectionBy(moveInfo.x, moveInfo.y);
  return true;
}

void CLevelEditorWindow::OnDragEnd(CJPoint, uint32_t buttonBit) {
  if (!(buttonBit & 1)) return;
  // Dragging props has no active band and ends here, and so does a plain click on empty ground,
  // whose band has no size.
  if (!IsRubberBandActive() || (m_BandStart.x == m_BandEnd.x && m_BandStart.y == m_BandEnd.y)) {
    m_BandStart = CIntPair{-1, -1};
    return;
  }
  GetSelection().SelectInBand(m_BandStart, m_BandEnd, ControlHeld());
  m_BandStart = CIntPair{-1, -1};
}

// A lost capture drops the band without selecting what it covered.
void CLevelEditorWindow::OnCaptureLost(uint32_t) { m_BandStart = CIntPair{-1, -1}; }

bool CLevelEditorWindow::OnMouseWheel(int32_t delta, CJPoint point) {
  // For the wheel and for keys the tool comes before the window's children, the reverse of the
  // order for mouse buttons.
  if (m_pSubWindow && m_pSubWindow->OnMouseWheel(delta, point)) return true;
  return CJWindow::OnMouseWheel(delta, point);
}

bool CLevelEditorWindow::OnKeyDown(int32_t key) {
  // A and S held for turning or scaling repeat as typed letters, which would run the Edit
  // menu's hot keys of the same letters (a new browser or scrap book each time) mid-drag.
  if ((m_nCapturedButtons & 1) && (key == 'a' || key == 'A' || key == 's' || key == 'S')) return true;
  if (m_pSubWindow && m_pSubWindow->OnKeyDown(key)) return true;
  if (CJWindow::OnKeyDown(key)) return true;
  // Shift makes one key press move the selection by 10 instead of 1.
  const int32_t step = ShiftHeld() ? 10 : 1;
  switch (key) {
    case 6:
      MoveSelectionBy(0, -step);
      return false;
    case 10:
      MoveSelectionBy(0, step);
      return false;
    case 11:
      MoveSelectionBy(-step, 0);
      return false;
    case 12:
      MoveSelectionBy(step, 0);
      return false;
    case 13:
      EditSelectedPropProperties();
      return true;
    case 21:
    case 27:
    case 28:
      // The window is gone once the close succeeds.
      ActivateWatchers();
      // DeactivateWatchers works on this window, so it is called only when the close failed and
      // the window still exists.
      if (!CloseLevelEditor()) DeactivateWatchers();
      return true;
    case '1':
      SpreadSelection(100.0f);
      return false;
    case '2':
      SpreadSelection(130.0f);
      return false;
    case '3':
      SpreadSelection(160.0f);
      return false;
    default:
      return false;
  }
}

bool CLevelEditorWindow::Copy() {
  if (CJWindow::Copy()) return true;
  CSelectedProps& selection = GetSelection();
  if (selection.GetCount() == 0) return false;
  // A single prop is copied as itself, so Paste puts it at the mouse in the last selected layer.
  // Several are copied as a selection, whose entries keep their layer names and lead Paste to
  // PasteSelection.
  if (selection.GetCount() == 1) {
    if (CProp* prop = selection.GetFirstSelectedProp()) GetClipboard()->CopyObject(prop);
  } else {
    GetClipboard()->CopyObject(&selection);
  }
  return true;
}

bool CLevelEditorWindow::Cut() {
  if (CJWindow::Cut()) return true;
  // When nothing is selected Copy returns false, and the cut ends before anything is deleted.
  if (!Copy()) return false;
  DeleteSelectedProps();
  return true;
}

bool CLevelEditorWindow::Delete() {
  if (CJWindow::Delete()) return true;
  if (GetSelection().GetCount() == 0) return false;
  DeleteSelectedProps();
  return true;
}

bool CLevelEditorWindow::Paste() {
  if (CJWindow::Paste()) return true;
  CPlayfieldLayout* layout = GetEditedLayout();
  if (!layout) return false;
  CClipboard* clipboard = GetClipboard();
  // The order matters twice: the first class that matches wins, and its place is the kind used
  // below, 0 for a selection, 1 for a prop, 2 for a script, 3 for a tooltip and 4 for a local
  // variable.
  ClassInfo* kinds[] = {CSelectedProps::SGetClassInfo(), CProp::SGetClassInfo(), CScript::SGetClassInfo(),
                        CPropPluginToolTip::SGetClassInfo(), CLocalVariable::SGetClassInfo()};
  int32_t kind = -1;
  for (int32_t i = 0; i < 5 && kind < 0; ++i)
    if (clipboard->HoldsObjectOfClass(kinds[i])) kind = i;
  if (kind < 0) return false;
  CObject* object = clipboard->PasteObject(false);
  if (!object) return true;  // the clipboard told why
  // The casts below rely on the kind, so the object itself is checked once more and dropped if it
  // is something else.
  if (!object->GetClassInfo()->IsDerivedFrom(kinds[kind])) {
    delete object;
    return true;
  }
  // Object text this copy of the program did not put there may come from anywhere.
  if (!clipboard->IsOwnCopy() && RemoveUntrustedScriptObjects(object, DString(kClipboardSource)) > 0) {
    // A selection has props to free one by one; the other kinds are a single object.
    if (kind == 0) {
      DeletePastedSelection(static_cast<CSelectedProps*>(object), layout);
    } else {
      delete object;
    }
    ShowMessageBox("Level Editor",
                   "The clipboard holds script objects that may reach beyond the level (ending the game, "
                   "opening windows, writing files). Nothing was pasted.");
    return true;
  }
  CSelectedProps& selection = GetSelection();
  switch (kind) {
    case 0:
      // PasteSelection adds clones, so the pasted originals are deleted afterwards whether or not
      // it could place them.
      PasteSelection(static_cast<CSelectedProps*>(object));
      DeletePastedSelection(static_cast<CSelectedProps*>(object), layout);
      return true;
    case 1: {
      CPlayfieldLayer* layer = layout->GetLayer(layout->GetLastSelectedLayer());
      // Without a layer nothing can hold the prop, so it is deleted here.
      if (!layer) {
        delete object;
        return true;
      }
      auto* prop = static_cast<CProp*>(object);
      MovePropTo(prop, MousePosition());
      layer->AddProp(prop);
      return true;
    }
    default:
      break;
  }
  // Kinds 2 to 4 are applied to the selected props. A script or tooltip is cloned for each prop,
  // while a variable is only read; the pasted object itself is deleted after the loop.
  for (uint32_t i = 0; i < selection.GetCount(); ++i) {
    CProp* prop = selection.GetEntry(i) ? selection.GetEntry(i)->GetProp() : nullptr;
    if (!prop) continue;
    if (kind == 4) {
      auto* variable = static_cast<CLocalVariable*>(object);
      CExpressionValue value;
      value.SetFromText(variable->m_Value, int32_t(variable->m_Type));
      SetPropLocalVariable(prop, variable->m_Name, value);
      continue;
    }
    CObject* copy = object->Clone();
    if (!copy) continue;
    if (kind == 2) SetPropScript(prop, static_cast<CScript*>(copy));
    if (kind == 3) SetToolTipOfProp(prop, static_cast<CPropPluginToolTip*>(copy));
  }
  delete object;
  return true;
}

bool CLevelEditorWindow::PasteSelection(CSelectedProps* pasted) {
  CPlayfieldLayout* layout = GetEditedLayout();
  if (!layout) return false;
  // Missing layers first: making one rebuilds the layer rows, which empties the selection.
  for (uint32_t i = 0; i < pasted->GetCount(); ++i) {
    CSelectedProp* entry = pasted->GetEntry(i);
    if (entry && entry->GetProp() && !layout->FindLayer(entry->m_LayerName) && m_pPalette)
      m_pPalette->AddLayer(&entry->m_LayerName, 0x7FFFFFFF);
  }
  CSelectedProps& selection = GetSelection();
  // An empty paste leaves the present selection alone.
  if (pasted->GetCount() > 0) selection.Clear();
  const CIntPair mouse = MousePosition();
  bool first = true;
  CIntPair offset{0, 0};
  // Clones of grouped props wait here until a group's clone comes up, which takes all that are
  // waiting. The pasted list therefore has to name members before their group.
  std::vector<CProp*> members;
  for (uint32_t i = 0; i < pasted->GetCount(); ++i) {
    CSelectedProp* entry = pasted->GetEntry(i);
    CProp* prop = entry ? entry->GetProp() : nullptr;
    CPlayfieldLayer* layer = prop ? layout->FindLayer(entry->m_LayerName) : nullptr;
    // An entry without a prop, or whose layer still could not be made, is left out while the
    // others go on.
    if (!layer) continue;
    auto* clone = static_cast<CProp*>(prop->Clone());
    if (!clone) continue;
    const CIntPair at = IntPosition(prop);
    // The first prop placed sets the shift for all, which keeps their spacing. If it was at (40,
    // 30) and the mouse is at (100, 90), the shift is (60, 60), and a second prop from (50, 30)
    // lands at (110, 90).
    if (first) {
      offset = CIntPair{mouse.x - at.x, mouse.y - at.y};
      first = false;
    }
    layer->AddProp(clone);
    if (clone->IsKindOf(CPropGroup::SGetClassInfo())) {
      auto* group = static_cast<CPropGroup*>(clone);
      for (CProp* member : group->GetMembers()) group->RemoveMember(member);
      // The marker alone: its members are placed on their own.
      MovePropTo(group, CIntPair{at.x + offset.x, at.y + offset.y});
      for (CProp* member : members) group->AddMember(member);
      members.clear();
    } else {
      MovePropTo(clone, CIntPair{at.x + offset.x, at.y + offset.y});
      if (CPropGroup::FindGroupOfProp(prop)) members.push_back(clone);
    }
    selection.Select(clone, kSelectAddAlone);
  }
  return true;
}

// Looks for a selected group first, then for the group that a selected prop belongs to, and makes
// a new one only when both fail. Grouping props together with an existing group thus extends that
// group.
void CLevelEditorWindow::GroupSelectedProps() {
  CPlayfieldLayout* layout = GetEditedLayout();
  if (!layout) return;
  CSelectedProps& selection = GetSelection();
  CPropGroup* group = nullptr;
  for (uint32_t i = 0; i < selection.GetCount() && !group; ++i) {
    CProp* prop = selection.GetEntry(i) ? selection.GetEntry(i)->GetProp() : nullptr;
    if (prop && prop->IsKindOf(CPropGroup::SGetClassInfo())) {
      group = static_cast<CPropGroup*>(prop);
      // Taken out so that the group is not gathered below as a member of itself.
      selection.Deselect(group);
    }
  }
  for (uint32_t i = 0; i < selection.GetCount() && !group; ++i) {
    CProp* prop = selection.GetEntry(i) ? selection.GetEntry(i)->GetProp() : nullptr;
    if (prop) group = CPropGroup::FindGroupOfProp(prop);
  }
  // Making the layer rebuilds the layer rows, which empties the selection.
  std::vector<CWeakObjectPointer> members(selection.GetCount());
  for (uint32_t i = 0; i < selection.GetCount(); ++i)
    members[i].Set(selection.GetEntry(i) ? selection.GetEntry(i)->GetProp() : nullptr);
  CWeakObjectPointer kept;
  kept.Set(group);
  if (!group) {
    // New group markers go to a layer found by this text, and one is made when there is none. If
    // that is impossible, nothing is grouped.
    CPlayfieldLayer* layer = layout->FindLayerContainingText(DString("prop groups"));
    if (!layer && m_pPalette) {
      const DString name("prop groups");
      layer = m_pPalette->AddLayer(&name, 0x7FFFFFFF);
    }
    if (layer) {
      group = new CPropGroup;
      layer->AddProp(group);
      kept.Set(group);
    }
  }
  group = static_cast<CPropGroup*>(kept.Get());
  kept.Set(nullptr);
  if (group) {
    // The marker goes to the mouse alone: moving a group moves its members.
    const CIntPair mouse = MousePosition();
    MovePropTo(group, mouse);
    for (auto& member : members) {
      auto* prop = static_cast<CProp*>(member.Get());
      // A member destroyed in the meantime reads as null and is passed over. The group itself can
      // turn up when it was selected more than once or joined late, and must not join itself.
      if (prop && prop != group) group->AddMember(prop);
    }
    GetSelection().Select(group, kSelectReplace, AltHeld());
  }
  for (auto& member : members) member.Set(nullptr);
}

void CLevelEditorWindow::EditSelectedPropProperties() {
  m_BandStart = CIntPair{-1, -1};
  CProp* prop = GetSelection().GetFirstSelectedProp();
  if (!prop) return;
  // Cuts a larger selection down to this prop, so the marked prop is the one the window shows.
  SelectPropInLevelEditor(prop, kSelectReplace);
  OpenPropertyWindow(prop, SafeOwner(GetEditedLayout()));
}

void CLevelEditorWindow::EditLevelProperties() {
  if (CPlayfieldLayout* layout = GetEditedLayout()) OpenPropertyWindow(layout, SafeOwner(layout));
}

void CLevelEditorWindow::OpenCommandMenu() {
  // The commands below capture this window's address, so they must not run after the editor is
  // gone.
  auto* menu = new CJPopupMenu(this);
  menu->AddEntry(
      new CJMenuEntry(menu, "Insert New Prop", new CFunctionCommand([this] { OpenInsertPropWindow(); }), 0));
  menu->AddEntry(new CJMenuEntry(menu, "Group Selected Props",
                                 new CFunctionCommand([this] { GroupSelectedProps(); }), 0));
  menu->AddEntry(new CJMenuEntry(menu, "Ungroup Selected Props",
                                 new CFunctionCommand([this] { UngroupSelectedProps(); }), 0));
  menu->AddEntry(new CJMenuEntry(menu, "Move Selected Props To Current Layer",
                                 new CFunctionCommand([this] { MoveSelectedPropsToCurrentLayer(); }), 0));
  AddToTopLevel(menu, 22);
}

void CLevelEditorWindow::OpenInsertPropWindow() {
  // The mouse position is taken now and kept as the place for the new prop, since the mouse will
  // move to the dialog before OK is pressed.
  auto* dialog = new CInsertPropDialog(this, MousePosition());
  AddChildInFront(dialog, 22, nullptr, 0, 0, kPlaceNoGrow);
}

// Has to run while the prop still exists. It does nothing to the prop itself, only to what may be
// pointing at it.
void CLevelEditorWindow::ForgetPropBeforeDelete(CProp* prop) {
  if (!prop) return;
  if (CEditorPropertyWindow* window = GetCurrentPropertyWindow()) {
    std::unordered_set<CObject*> seen;
    CObject* shown = window->GetEditedObject();
    // The window also closes when it shows something the prop leads to at any depth, not just the
    // prop itself.
    if (shown && Reaches(prop, shown, seen)) window->Close();
  }
  ForgetObjectInPropertyHistory(prop);
  // A hidden tool may still hold the prop, so both are checked whether open or not; CloseSubWindow
  // runs only for the one that is open.
  if (m_pPolygonTool && m_pPolygonTool->GetEditedProp() == prop) {
    m_pPolygonTool->SetTarget(nullptr);
    m_pPolygonTool->ReleaseProp();
    if (m_pSubWindow == m_pPolygonTool) CloseSubWindow();
  }
  if (m_pShapeTool && m_pShapeTool->GetEditedProp() == prop) {
    m_pShapeTool->GetEditableShape().SetSource(nullptr);
    m_pShapeTool->ReleaseProp();
    if (m_pSubWindow == m_pShapeTool) CloseSubWindow();
  }
}

void CLevelEditorWindow::DeleteSelectedProps() {
  // The callback lets the editor forget each prop, so deletion should go through here and not
  // straight to the selection.
  GetSelection().DeleteSelectedProps([this](CProp* prop) { ForgetPropBeforeDelete(prop); });
}

// Selects the props of all layers and then takes the usual delete path, so they too are forgotten
// before they go. Without a layout only the selection is emptied.
void CLevelEditorWindow::DeleteAll() {
  CPlayfieldLayout* layout = GetEditedLayout();
  CSelectedProps& selection = GetSelection();
  selection.Clear();
  if (!layout) return;
  for (uint32_t l = 0; l < layout->GetLayerCount(); ++l)
    if (CPlayfieldLayer* layer = layout->GetLayer(l))
      for (uint32_t i = 0; i < layer->GetPropCount(); ++i)
        selection.Select(layer->GetProp(i), kSelectAddAlone);
  DeleteSelectedProps();
}

// ---- Insert-prop dialog ----------------------------------------------------------------

CInsertPropDialog::CInsertPropDialog(CJWindow* parent, const CIntPair& point)
    : CJFramedWindow(parent, DString("Insert Prop")), m_Point(point) {
  g_pInsertDialog = this;
  SetWidth(140);
  // Spacing follows the font: a line height of 20 gives 4 on both axes.
  const int32_t unit = JWindowLineHeight(GetFont()) / 5;
  m_nSpacingX = m_nSpacingY = int8_t(unit);
  m_ClassNames.RemoveAll();
  m_Names.RemoveAll();
  // Value 0 is kept for no class, so classes are stored as their index plus one: the class at
  // index 0 has value 1. Ok takes the one off again.
  m_ClassNames.AddNamedValue("(none)", 0);
  if (CClassList* classes = ::GetClassList()) {
    for (int32_t i = 0; i < classes->GetCount(); ++i) {
      ClassInfo* info = classes->GetClassAt(i);
      if (!info || info->IsAbstract() || !info->IsDerivedFrom(CProp::SGetClassInfo())) continue;
      DString shown;
      info->GetDisplayName(shown);
      DString path = info->GetCategory();
      // The slash is added only between two non-empty parts. A class with neither a category nor a
      // display name is listed under its class name.
      if (!path.IsEmpty() && !shown.IsEmpty()) path.AppendString(DString("/"));
      path.AppendString(shown);
      m_ClassNames.AddNamedItem(path.IsEmpty() ? DString(info->GetName()) : path, uintptr_t(i) + 1);
    }
  }
  m_Tree.SetList(&m_ClassNames);
  AddChild(new CJStaticText(this, "Prop Type To Insert:"), 1, nullptr, kDefaultGap, kDefaultGap, 0);
  m_pClassList = new CJListBoxFrame(this, &m_Tree, 200);
  m_pClassList->SelectItemById(0, true);
  AddChild(m_pClassList, 8, nullptr, kDefaultGap, kDefaultGap, 0);
  auto* label = new CJStaticText(this, "Name:");
  AddChild(label, 8, nullptr, kDefaultGap, kDefaultGap, 0);
  m_pNameField = new CJTextEdit(this, DString("please give me a name"));
  m_pNameField->SetWidth(200);
  AddChild(m_pNameField, 14, nullptr, kDefaultGap, kDefaultGap, 0);
  // The buttons have no command of their own; their clicks arrive in OnChildNotify.
  m_pCancel = new CJButton(this, "Cancel", nullptr);
  m_pCancel->SizeToTitle();
  AddChild(m_pCancel, 9, m_pNameField, 0, kDefaultGap, 0);
  m_pOk = new CJButton(this, "OK", nullptr);
  m_pOk->SizeToTitle();
  AddChild(m_pOk, 21, nullptr, kDefaultGap, kDefaultGap, 0);
  BringChildToFront(m_pNameField);
}

CInsertPropDialog::~CInsertPropDialog() {
  // A later dialog may have taken the slot, so only the dialog it names clears it.
  if (g_pInsertDialog == this) g_pInsertDialog = nullptr;
}

CInsertPropDialog* CInsertPropDialog::GetOpen() { return g_pInsertDialog; }

// m_Chosen is a position in the list, not a class value. A text that is not found leaves the
// earlier choice in place.
bool CInsertPropDialog::ChooseClass(const char* text) {
  const int32_t index = m_ClassNames.Find(text);
  if (index < 0) return false;
  m_Chosen = index;
  return m_pClassList->SelectItemById(index, true);
}

bool CInsertPropDialog::OnKeyDown(int32_t key) {
  // Handled before the base class sees the key, so it confirms the dialog from the name field as
  // well.
  if (key == 13) {
    Ok();
    return true;
  }
  return CJFramedWindow::OnKeyDown(key);
}

void CInsertPropDialog::OnChildNotify(CJWindow* child, int32_t code) {
  if (child == m_pOk && code == 0) return Ok();
  if (child == m_pCancel && code == 0) return Cancel();
  if (child == m_pClassList && (code == 0 || code == 1)) {
    const int32_t id = m_pClassList->GetSelectedId();
    // An id outside the list leaves the last good choice standing.
    if (id >= 0 && id < m_ClassNames.GetCount()) m_Chosen = id;
    return;
  }
  CJFramedWindow::OnChildNotify(child, code);
}

void CInsertPropDialog::Cancel() { CloseLater(); }

void CInsertPropDialog::Ok() {
  // The list is asked again, so a row picked without a notification still counts.
  const int32_t id = m_pClassList ? m_pClassList->GetSelectedId() : -1;
  if (id >= 0 && id < m_ClassNames.GetCount()) m_Chosen = id;
  const uintptr_t value =
      m_Chosen >= 0 && m_Chosen < m_ClassNames.GetCount() ? m_ClassNames.GetValueAt(m_Chosen) : 0;
  // Only asks for the close: the point and the name field are still read below.
  CloseLater();
  if (value == 0) return;  // "(none)"
  // A value of 3 stands for the class at index 2.
  ClassInfo* info = ::GetClassList()->GetClassAt(int32_t(value - 1));
  CObject* object = info ? ::GetClassList()->CreateObjectByName(info->GetName(), 0, -1, false) : nullptr;
  if (!object) return;
  if (!object->IsKindOf(CProp::SGetClassInfo())) {
    delete object;
    return;
  }
  auto* prop = static_cast<CProp*>(object);
  // Defaults come first, because they would otherwise overwrite the position and name set next.
  prop->ResetAllPropertiesToDefault();
  MovePropTo(prop, m_Point);
  prop->SetName(m_pNameField ? m_pNameField->GetDisplayText() : DString());
  CPlayfieldLayout* layout = GetEditedLayout();
  CPlayfieldLayer* layer = layout ? layout->GetLayer(layout->GetLastSelectedLayer()) : nullptr;
  // The prop has no owner until AddProp, so without a layer it is deleted here.
  if (!layer) {
    delete prop;
    return;
  }
  layer->AddProp(prop);
}

// ---- Program-wide ----------------------------------------------------------------------

CPlayfieldLayout* GetEditedLayout() { return GetPlayfieldStack().GetBackgroundLayout(); }

int32_t GetHoveredLayerIndex() { return GetLevelEditorWindow() ? g_HoveredLayer : -1; }

// Does nothing while no editor is open, so callers need not test for one. Alt held at the time of
// the call is passed on to the selection.
void SelectPropInLevelEditor(CProp* prop, int32_t mode) {
  if (CLevelEditorWindow* editor = GetLevelEditorWindow())
    editor->GetSelection().Select(prop, mode, AltHeld());
}

void OpenLevelEditor(bool editLayout) {
  // There is one editor at a time; a second call keeps the open one and its mode.
  if (GetLevelEditorWindow()) return;
  g_bLiveEdit = !editLayout;
  if (editLayout) {
    CPlayfieldStack& stack = GetPlayfieldStack();
    const int32_t index = stack.GetBackgroundLayoutIndex();
    // Done before the window is made, as its constructor binds the selection to the background
    // layout. Without a current layout the first one is used.
    stack.GotoLayoutInPlace(index < 0 ? 0 : index);
  }
  auto* window = new CLevelEditorWindow(!editLayout);
  if (CJWindow* root = RootWindow()) root->AddChildInFront(window, 0, nullptr, 0, 0, CJWindow::kPlaceNoGrow);
}

bool IsLayoutFileNameSafe(const DString& fileName) {
  const char* text = fileName.GetText();
  if (!text || !*text) return false;
  for (const char* c = text; *c; ++c)
    if (uint8_t(*c) < 32 || uint8_t(*c) == 127) return false;
  if (IsAbsoluteFileName(text) || text[0] == '/' || text[0] == '\\') return false;
  const std::string name = port::NormalizeSeparators(text);
  // Refuses a parent step anywhere in the name, even one like "a/../b" that would end up inside
  // the folder.
  if (HasSeparatorParent(name)) return false;
  const char* folder = GetDataFolder();
  // A missing or empty data folder means the current directory.
  const std::string root = port::CanonicalPath(folder && *folder ? folder : ".");
  if (root.empty()) return false;
  const DString hostName = GetDataPath(text);
  std::string probe = port::ResolvePath(port::NormalizeSeparators(hostName.GetText()).c_str());
  // The deepest part that exists says where the write really lands, links followed.
  while (!probe.empty() && probe != "." && probe != "/" && !port::PathExists(probe.c_str()))
    probe = ParentOf(probe);
  // Say the root is "/g/data" and the file is new in "/g/data/levels". The loop stops at that
  // folder, which lies inside, and the name passes. If the folder is a link to "/tmp", the
  // canonical path is "/tmp" and the name is refused.
  const std::string real = port::CanonicalPath(probe.empty() ? "." : probe.c_str());
  return !real.empty() && IsInsideFolder(real, root);
}

bool SaveEditedLayout(CPlayfieldLayout* layout) {
  DString fileName;
  // Without a layout or a file name this fails silently; a refused name is told to the user.
  if (!layout || !GetFileNameForObject(layout, fileName)) return false;
  if (!IsLayoutFileNameSafe(fileName)) {
    std::string text = "The layout file \"";
    text += fileName.GetText() ? fileName.GetText() : "";
    text += "\" lies outside the data folder; it is not written.";
    ShowMessageBox("Level Editor", text.c_str());
    return false;
  }
  return SaveObject(layout);
}

// Returns true when no editor is left open, also when there was none. On false the layout could
// not be saved and the editor stays open with its edits.
bool CloseLevelEditor() {
  CLevelEditorWindow* editor = GetLevelEditorWindow();
  if (!editor) return true;
  // Goes first, because closing it saves its owner and it may show an object of the layout that is
  // unloaded below.
  if (CEditorPropertyWindow* window = GetCurrentPropertyWindow()) window->Close();
  editor->GetSelection().Clear();
  if (!editor->IsLiveEdit()) {
    CPlayfieldLayout* layout = GetEditedLayout();
    CPlayfieldLayoutList& list = GetPlayfieldLayoutList();
    // A layout that is not in the list has no item to reload, so it is neither saved nor replaced.
    const int32_t index = layout ? list.IndexOfObject(layout) : -1;
    if (index >= 0) {
      if (!SaveEditedLayout(layout)) {
        // Reloading now would throw every edit away.
        DString text;
        text.Format("The layout \"%s\" could not be saved.", layout->GetName().GetText());
        ShowMessageBox("Level Editor", text.GetText());
        return false;
      }
      CPlayfieldStack& stack = GetPlayfieldStack();
      // The stack lets go of its layouts before the list unloads this one. GetAt then brings the
      // item back, and a copy of it is pushed so the game goes on with the saved state.
      stack.PopAll();
      list.UnloadItem(index);
      list.GetAt(index);
      stack.PushLayoutCopy(index);
    }
  }
  editor->Close();
  return true;
}

void SaveOpenEditsAtExit() {
  // Its owner may be gone by the time the window tree is torn down.
  if (CEditorPropertyWindow* window = GetCurrentPropertyWindow()) window->Finish();
  CLevelEditorWindow* editor = GetLevelEditorWindow();
  // A live edit is not written, just as in CloseLevelEditor. Nothing is reloaded here, since the
  // program is ending.
  if (editor && !editor->IsLiveEdit()) {
    CPlayfieldLayout* layout = GetEditedLayout();
    if (layout && GetPlayfieldLayoutList().IndexOfObject(layout) >= 0) SaveEditedLayout(layout);
  }
  // The level set is saved only while its editable window is open; otherwise it is left as it is
  // on disk.
  if (CLevelSetEditorWindow::IsEditableWindowOpen()) {
    if (CPropTazelLevelSet* set = GetCurrentLevelSet()) SaveObject(set);
  }
}

namespace {

class CLevelEditorService : public CEditorService {
 public:
  // The leading :: picks the free function; without it the method would call itself without end.
  void OpenLevelEditor(bool inPlace) override { ::OpenLevelEditor(inPlace); }
  void CloseLevelEditor() override { ::CloseLevelEditor(); }
  void OpenPropertyWindow(CObject* object, CObject* owner) override { ::OpenPropertyWindow(object, owner); }
  CObject* GetPropertyWindowObject() override {
    CEditorPropertyWindow* window = GetCurrentPropertyWindow();
    return window ? window->GetEditedObject() : nullptr;
  }
  void SaveOpenEditsAtExit() override { ::SaveOpenEditsAtExit(); }
};

CJWindow* EditorWindowForTools() { return GetLevelEditorWindow(); }

void ReturnMouseToEditor() {
  CLevelEditorWindow* editor = GetLevelEditorWindow();
  // With no button captured there is nothing to give back.
  if (editor && editor->GetCapturedButtons()) editor->CancelCapture();
}

}  // namespace

void InstallLevelEditorHooks() {
  // Handed over by address, so it has to be static to outlive this call.
  static CLevelEditorService s_Service;
  SetEditorService(&s_Service);
  SetEditorToolHooks(&EditorWindowForTools, &ReturnMouseToEditor);
}
