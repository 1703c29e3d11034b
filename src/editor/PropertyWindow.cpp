/*
 * Builds and runs the editor window that shows an object's properties as labelled rows on tabbed
 * pages, one page for each category. OpenPropertyWindow finishes the current window, hides it and
 * queues it for deletion, then constructs the next, whose constructor creates the rows, sizes the
 * pages and restores the remembered tab and scroll. Edits reach the rows through OnNotify and
 * EditCommand, and Finish reports them to the object and saves the owner if its text has changed.
 * The current window, the list of closed windows and the history are shared state, so a window
 * must be finished before its successor is built. Changes to the set of rows are made by replacing
 * the whole window through Reopen.
 */
#include "editor/PropertyWindow.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>

#include "core/MessageBox.h"
#include "core/ObjectFileNames.h"
#include "editor/LevelEditorSwitches.h"
#include "editor/LevelEditorWindow.h"
#include "object/ClassInfo.h"
#include "object/ListRegistry.h"
#include "object/Object.h"
#include "object/Property.h"
#include "object/ResourceList.h"
#include "platform/Keyboard.h"
#include "ui/Button.h"
#include "ui/DropDown.h"
#include "ui/Menu.h"
#include "ui/ScreenWindow.h"
#include "ui/TabControl.h"
#include "ui/TextEdit.h"
#include "vector/Font.h"

namespace {

constexpr const char* kSettingsSection = "Property Window";
// Its width in the window's font is the widest a row label may be; CreateRowLabel breaks longer
// names into lines.
constexpr const char* kLabelWidthSample = "Max Name Length 1234567890:";
constexpr int32_t kHistorySize = 100;

// Set by the constructor and reset by Finish, so it is null once the window has finished, even if
// that window still waits to be deleted.
CEditorPropertyWindow* g_pCurrentWindow = nullptr;

// The words of text on lines no wider than width, broken at blanks; a word wider than the
// width keeps a line of its own.
std::string BreakIntoLines(CFont* font, const std::string& text, int32_t width) {
  std::string result, line;
  size_t at = 0;
  while (at < text.size()) {
    const size_t blank = text.find(' ', at);
    const std::string word = text.substr(at, blank == std::string::npos ? std::string::npos : blank - at);
    at = blank == std::string::npos ? text.size() : blank + 1;
    // Two blanks in a row give an empty word, which is dropped, so runs of blanks shrink to a
    // single one in the result.
    if (word.empty()) continue;
    const std::string longer = line.empty() ? word : line + " " + word;
    // With room for "aa bb" but not "aa bb cc", the third word moves the finished line to the
    // result and starts the next. The test for an empty line lets an overlong word stand, since no
    // break could make it fit.
    if (!line.empty() && font->GetStringWidth(DString(longer.c_str())) > width) {
      result += line + "\n";
      line = word;
    } else {
      line = longer;
    }
  }
  return result + line;
}
// Raised by Reopen while it swaps windows: Finish then leaves out OnPropertiesEdited, but still
// saves the owner and records the page.
bool g_bSuppressFinish = false;
// Windows that were replaced but may still be running one of their own methods.
// DeleteClosedPropertyWindows empties the list, and a window's destructor takes the window out of
// it.
std::vector<CEditorPropertyWindow*> g_ClosedWindows;

// One step of the way back. The holders are weak, so Get may return null for an object that has
// died since, and users of an entry must test for it.
struct CPropertyHistoryEntry {
  CWeakObjectPointer m_Object;
  CWeakObjectPointer m_Owner;
  int32_t m_PageIndex = 0;
  int32_t m_ScrollY = 0;
};

// The program's one history; its holders are cleared before the storage goes at exit.
struct CPropertyHistory {
  std::array<CPropertyHistoryEntry, kHistorySize> m_Entries;
  int32_t m_Count = 0;
  ~CPropertyHistory() { Clear(); }
  void Clear() {
    for (CPropertyHistoryEntry& e : m_Entries) {
      e.m_Object.Set(nullptr);
      e.m_Owner.Set(nullptr);
    }
    m_Count = 0;
  }
  void Push(CObject* object, CObject* owner) {
    if (m_Count == kHistorySize) {
      // A full history drops its oldest entry: entries 1 to 99 move to 0 to 98, the count falls to
      // 99, and the new entry takes slot 99.
      for (int32_t i = 1; i < kHistorySize; ++i) Assign(m_Entries[size_t(i - 1)], m_Entries[size_t(i)]);
      --m_Count;
    }
    CPropertyHistoryEntry& e = m_Entries[size_t(m_Count++)];
    e.m_Object.Set(object);
    e.m_Owner.Set(owner);
    e.m_PageIndex = 0;
    e.m_ScrollY = 0;
  }
  void Pop() {
    if (m_Count == 0) return;
    CPropertyHistoryEntry& e = m_Entries[size_t(--m_Count)];
    // The holders are emptied as well as the count lowered, so that slots beyond m_Count do not go
    // on watching objects.
    e.m_Object.Set(nullptr);
    e.m_Owner.Set(nullptr);
  }
  CPropertyHistoryEntry* Last() { return m_Count ? &m_Entries[size_t(m_Count - 1)] : nullptr; }
  // Copies through Get and Set, so that the target holder is pointed at the object in the same way
  // as in Push.
  static void Assign(CPropertyHistoryEntry& to, const CPropertyHistoryEntry& from) {
    to.m_Object.Set(from.m_Object.Get());
    to.m_Owner.Set(from.m_Owner.Get());
    to.m_PageIndex = from.m_PageIndex;
    to.m_ScrollY = from.m_ScrollY;
  }
};

CPropertyHistory& History() {
  static CPropertyHistory s_History;
  return s_History;
}

bool AnyShiftHeld() {
  CKeyboard* keyboard = GetKeyboard();
  return keyboard && (keyboard->IsKeyDown(42) || keyboard->IsKeyDown(54));
}

bool SameText(const DString& a, const DString& b) {
  return a.GetLength() == b.GetLength() && a.CompareNoCase(b) == 0;
}

// A page's children form a ring (focusing one rotates the order), so "after" wraps around.
CJWindow* RingNext(CJWindow* w) {
  return w->GetNextSibling() ? w->GetNextSibling()
         : w->GetParent()    ? w->GetParent()->GetFirstChild()
                             : nullptr;
}

// The first focusable, visible child after the label, before coming round to it again.
CJWindow* FirstFocusableAfter(CJWindow* label) {
  for (CJWindow* w = RingNext(label); w && w != label; w = RingNext(w)) {
    if (w->IsFocusable() && w->IsVisible()) return w;
  }
  return nullptr;
}

// The level editor's window if there is one, otherwise the whole screen's window. The result can
// be null, which OpenPropertyWindow tests before adding a child.
CJWindow* PropertyWindowHost() {
  if (CLevelEditorWindow* editor = GetLevelEditorWindow()) return editor;
  return GetScreenWindow();
}

// The title's second half: the owner's file name without folder and extension, or for a
// "Properties" file the folder's name without one leading "-".
DString OwnerTitleName(CObject* owner) {
  DString path;
  if (!owner || !GetFileNameForObject(owner, path)) return DString();
  std::string p = path.GetText() ? path.GetText() : "";
  for (char& c : p) {
    if (c == '\\') c = '/';
  }
  const size_t slash = p.rfind('/');
  // Traced for "Levels\-Cave\Properties.Abc": the slashes are made uniform, the name becomes
  // "Properties", and so the folder "-Cave" supplies the title "Cave". Just the last extension
  // goes, "a.b.c" giving "a.b", and a name whose sole dot comes first is kept whole.
  std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
  // Without the extension, whatever its length: the object files' extensions are their list
  // types (".VarnelOrv", ".TazelShapePrimitiveStyleSheet"), not three letters.
  if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.erase(dot);
  if (SameText(DString(name.c_str()), DString("Properties")) && slash != std::string::npos) {
    std::string folder = p.substr(0, slash);
    const size_t up = folder.rfind('/');
    if (up != std::string::npos) folder = folder.substr(up + 1);
    if (!folder.empty() && folder[0] == '-') folder.erase(0, 1);
    name = folder;
  }
  return DString(name.c_str());
}

// The owner's text form, when it has a file to be saved into.
std::optional<std::string> OwnerText(CObject* owner) {
  DString fileName;
  // No text here makes Finish treat the owner as changed, so an owner that cannot be compared is
  // saved rather than skipped.
  if (!owner || !GetFileNameForObject(owner, fileName)) return std::nullopt;
  uint32_t size = 0;
  void* text = owner->WriteTextToMemory(size);
  if (!text) return std::nullopt;
  std::string copy(static_cast<const char*>(text), size);
  // The buffer belongs to the caller and is released with free, after its bytes have been copied
  // by length.
  std::free(text);
  return copy;
}

}  // namespace

// ---- Program-wide ------------------------------------------------------------------------

CEditorPropertyWindow* GetCurrentPropertyWindow() { return g_pCurrentWindow; }

void DeleteClosedPropertyWindows() {
  std::vector<CEditorPropertyWindow*> closed;
  // The destructor of a window edits g_ClosedWindows, so the loop runs over a list of its own and
  // the shared one is already empty.
  closed.swap(g_ClosedWindows);
  for (CEditorPropertyWindow* w : closed) w->Destroy();
}

// Replaces the current window, or with a null object just closes it and returns null.
CEditorPropertyWindow* OpenPropertyWindow(CObject* object, CObject* owner) {
  if (CEditorPropertyWindow* old = g_pCurrentWindow) {
    // Finish has to run before the new window is constructed: it writes the tab and scroll into
    // the history entry that the constructor reads. Deletion is put off because this call can come
    // from inside the old window's own Update or OnNotify, which must still be able to return.
    old->Finish();
    old->SetVisible(false, 0);
    old->CloseLater();
    g_ClosedWindows.push_back(old);
  }
  if (!object) return nullptr;
  CJWindow* host = PropertyWindowHost();
  auto* window = new CEditorPropertyWindow(host, object, owner, true);
  if (host) {
    host->AddChildInFront(window, 0, nullptr, 0, 0, 0);
    host->BringChildToFront(window);
  }
  return window;
}

CEditorPropertyWindow* ReopenPropertyWindow(CObject* object, CObject* owner) {
  return OpenPropertyWindow(object, owner);
}

// Finds the row number n, counted from 0, among those for this object and property. The count
// drops only on a full match, so n = 1 skips the first match and returns the second.
CPropertyEditor* FindPropertyRow(void* object, CProperty* property, int32_t n) {
  if (!g_pCurrentWindow) return nullptr;
  for (CPropertyEditor* row : g_pCurrentWindow->GetRows()) {
    if (row->GetObject() == object && row->GetDescriptor() == property && n-- == 0) return row;
  }
  return nullptr;
}

void ForgetObjectInPropertyHistory(CObject* object) {
  if (!object) return;
  CPropertyHistory& h = History();
  for (int32_t i = 0; i < h.m_Count; ++i) {
    const CPropertyHistoryEntry& e = h.m_Entries[size_t(i)];
    if (e.m_Object.Get() == object || e.m_Owner.Get() == object) {
      // One match empties the whole history, not just its entry, so no step back can lead to the
      // object. The loop must end here, as the entries it walks are gone.
      h.Clear();
      return;
    }
  }
}

int32_t GetPropertyHistoryCount() { return History().m_Count; }

void ClearPropertyHistory() { History().Clear(); }

SPropertyHistoryView GetPropertyHistoryEntry(int32_t index) {
  CPropertyHistory& h = History();
  // An index out of range gives nulls and zeros. Null pointers can also come from a valid entry
  // whose objects have died.
  if (index < 0 || index >= h.m_Count) return {nullptr, nullptr, 0, 0};
  const CPropertyHistoryEntry& e = h.m_Entries[size_t(index)];
  return {e.m_Object.Get(), e.m_Owner.Get(), e.m_PageIndex, e.m_ScrollY};
}

// ---- Page --------------------------------------------------------------------------------

CPropertyPage::CPropertyPage(CJWindow* parent, const DString& name, CEditorPropertyWindow* window)
    : CJPanelWindow(parent, name), m_pWindow(window) {}

void CPropertyPage::Draw(COffsetClippedProxyFrame* target) {
  if (m_bActive && m_pWindow) {
    CPropertyEditor* row = m_pWindow->GetActiveRow();
    if (row && row->GetLabelWindow() && row->GetLabelWindow()->GetParent() == this) {
      // The highlight is filled before the base class draws, so that what the base paints lies on
      // top of it. The band is inset by 2 on both sides.
      const CRect band = m_pWindow->GetRowBand(row);
      const CRect fill{2, band.top, GetWidth() - 2, band.bottom};
      if (fill.right > fill.left) target->FillRect(fill, GetSharedHighlightColour());
    }
  }
  CJPanelWindow::Draw(target);
}

bool CPropertyPage::OnMouseDown(int32_t button, CJPoint point) {
  // The base class gets the click first; what it leaves unhandled counts as a click on the row's
  // empty space and focuses a control of that row.
  if (CJPanelWindow::OnMouseDown(button, point)) return true;
  if (button != 0 || !m_pWindow) return false;
  // Row bands are in page coordinates, so the page's screen position is taken off and the scroll
  // added: a click at y 150 on a page whose top is 100, scrolled by 30, lands at 80.
  const CJPoint p{point.x - m_ScreenRect.left + GetScrollX(), point.y - m_ScreenRect.top + GetScrollY()};
  for (CPropertyEditor* row : m_pWindow->GetRows()) {
    CJWindow* label = row->GetLabelWindow();
    if (!label || label->GetParent() != this) continue;
    const CRect band = m_pWindow->GetRowBand(row);
    // The top edge belongs to the band and the bottom edge does not, so a click on the border
    // between two touching bands hits a single row.
    if (p.y < band.top || p.y >= band.bottom) continue;
    if (CJWindow* control = FirstFocusableAfter(label)) BringChildToFront(control);
    return true;
  }
  return false;
}

// ---- Window ------------------------------------------------------------------------------

CEditorPropertyWindow::CEditorPropertyWindow(CJWindow* parent, CObject* object, CObject* owner,
                                             bool keepHistory)
    : CJFramedWindow(parent, DString(object ? object->GetClassInfo()->GetName() : "")) {
  m_Object.Set(object);
  m_Owner.Set(owner);
  // Remembered so that ObjectsAlive can tell a window opened without an owner from one whose owner
  // has died.
  m_bHadOwner = owner != nullptr;
  // History: a window on the object that the last entry names takes its page and scroll.
  CPropertyHistory& history = History();
  int32_t restorePage = 0, restoreScroll = 0;
  // Without keepHistory the trail starts afresh with this object as its sole entry, which also
  // means no Back button.
  if (!keepHistory) {
    history.Clear();
    history.Push(object, owner);
  } else if (CPropertyHistoryEntry* last = history.Last(); last && last->m_Object.Get() == object) {
    restorePage = last->m_PageIndex;
    restoreScroll = last->m_ScrollY;
  } else {
    history.Push(object, owner);
  }

  SetTransparent(false);
  // The saved place only: the size is what this object's rows need.
  LoadSettings(kSettingsSection, false);
  AddCloseButton();
  AddTransparencyButton();
  AddResizeControl();
  // Set before the rows are made, so that FindPropertyRow already searches this window while it is
  // being built.
  g_pCurrentWindow = this;
  // A held shift key makes the rows editable even if the owner cannot be saved. The rows read this
  // flag when they are created, so it must be settled first.
  m_bEditable = AnyShiftHeld() || CanSaveObject(owner);
  // The division rounds down before doubling, so a line height of 17 gives 2 * 3 = 6. The cap at
  // 127 keeps the value within int8_t.
  const int32_t spacing = 2 * (JWindowLineHeight(m_pFont) / 5);
  m_nSpacingX = m_nSpacingY = int8_t(std::min(spacing, 127));

  BuildMenu();
  // Must exist before the first row is added, since FindOrCreateGroup makes the pages its
  // children.
  m_pTabControl = new CJTabControl(this);

  ClassInfo* info = object ? object->GetClassInfo() : nullptr;
  const uint32_t count = info ? info->GetPropertyCount() : 0;
  for (uint32_t i = 0; i < count; ++i) {
    CProperty* property = info->GetProperty(i);
    // Hidden rows are skipped here, but the later loop for buttons tests the visibility alone, so
    // such a property can still add a button.
    if (!property || property->GetVisibility() == kPropertyHidden || property->IsHiddenRow()) continue;
    property->CreateEditor(this, object, property, property->GetName());
  }

  // One name column per page.
  for (CPropertyGroup* group : m_Groups) {
    if (!group->m_pFirstLabel) continue;
    // The controls are not built yet, so the labels can be walked from first to last through the
    // page's children. Widths of 60, 90 and 75 all become 90, which lines up the right-aligned
    // names.
    int32_t widest = 0;
    for (CJWindow* w = group->m_pFirstLabel; w; w = w->GetNextSibling()) {
      widest = std::max(widest, w->GetWidth());
      if (w == group->m_pLastLabel) break;
    }
    for (CJWindow* w = group->m_pFirstLabel; w; w = w->GetNextSibling()) {
      w->SetWidth(widest);
      if (w == group->m_pLastLabel) break;
    }
  }
  AssignRowHotKeys();

  // Controls follow their label in the page's child order, so each row builds right after
  // its label has moved to the end.
  for (CPropertyEditor* row : std::vector<CPropertyEditor*>(m_Rows)) {
    // The loop walks a copy of m_Rows, so a row that registers further rows while building cannot
    // invalidate it; rows added that way are not built by this loop.
    CProperty* d = row->GetDescriptor();
    // Run-time state is shown but stays disabled, even when the window as a whole is editable.
    const bool enabled = m_bEditable && !(d && d->GetVisibility() == kPropertyRunTimeState);
    if (CJWindow* label = row->GetLabelWindow()) {
      if (CJWindow* page = label->GetParent()) page->SendChildToBack(label);
      label->SetEnabled(enabled);
    }
    row->BuildControls(enabled);
  }

  // Runs a second time now that BuildControls has made the controls, which the first pass could
  // not take into account.
  AssignRowHotKeys();
  // Called before the pages are measured, so that what the object adds counts towards their size.
  if (object) object->AddEditorPanels(this);

  // Pages are as large as their rows, beside a scroll bar when they are taller than the
  // screen allows; the window fits the screen, and a page still wider than that scrolls across.
  const int32_t maxHeight = (GetScreenWindow() ? GetScreenWindow()->GetHeight() : 600) - 40;
  const int32_t maxPageWidth = (GetScreenWindow() ? GetScreenWindow()->GetWidth() : 800) - 2 * m_nSpacingX;
  // Rows are narrowed before the measuring below, so that the page widths already reflect it.
  FitRowsWithin(maxPageWidth - m_nSpacingX, maxHeight);
  // Both lists run parallel to m_Groups and keep the uncapped sizes, which later become the scroll
  // ranges.
  std::vector<int32_t> fullWidths, fullHeights;
  int32_t pageW = 0, pageH = 0;
  for (CPropertyGroup* group : m_Groups) {
    int32_t right = 0, bottom = 0;
    for (CJWindow* w = group->m_pPage->GetFirstChild(); w; w = w->GetNextSibling()) {
      right = std::max(right, w->GetRect().right);
      bottom = std::max(bottom, w->GetRect().bottom);
    }
    // On a screen 1080 high maxHeight is 1040. Rows ending at 1200 with a spacing of 6 need 1206,
    // so the page is tall: its height is capped at 1040 and its width grows by the scroll bar.
    const bool tall = bottom + m_nSpacingY > maxHeight;
    fullWidths.push_back(right + m_nSpacingX);
    fullHeights.push_back(bottom + m_nSpacingY);
    pageW = std::max(pageW, right + m_nSpacingX + (tall ? kScrollBarSize : 0));
    pageH = std::max(pageH, std::min(bottom + m_nSpacingY, maxHeight));
  }
  pageW = std::min(pageW, maxPageWidth);
  m_pTabControl->SetShowTabs(true);
  m_pTabControl->SetSize(std::max(pageW, 150), pageH + m_pTabControl->GetStripHeight());
  for (size_t i = 0; i < m_Groups.size(); ++i) {
    CPropertyPage* page = m_Groups[i]->m_pPage;
    m_pTabControl->AddTab(page);
    const bool tall = fullHeights[i] > maxHeight;
    // The vertical bar takes room from the page, so a tall page can need sideways scrolling
    // although its rows alone would fit.
    const bool wide = fullWidths[i] + (tall ? kScrollBarSize : 0) > pageW;
    if (tall) page->SetHeight(maxHeight);
    if (tall || wide) {
      // An axis on which the page fits is given the range 0.
      page->SetScrollRange(wide ? fullWidths[i] : 0, tall ? fullHeights[i] : 0);
      page->SetScrollBarsEnabled(true);
    }
  }
  if (const uint32_t tabs = m_pTabControl->GetTabCount(); tabs > 0 && m_pTabControl->GetOverlapStep() > 0) {
    // Rows narrower than the strip of tabs: as wide as the tabs, so that none hides another.
    const int32_t height = m_pTabControl->GetHeight();
    // The strip first gets the full room so that the tabs can spread out; the right edge of the
    // last one then tells the width they need. If it ends at 340 and the pages need 200, the
    // control becomes 340 wide.
    m_pTabControl->SetSize(maxPageWidth, height);
    // Squeezed even then, the last tab ends at the screen's room.
    m_pTabControl->SetSize(std::max(m_pTabControl->GetTabRect(tabs - 1).right, pageW), height);
  }
  if (m_pTabControl->GetTabCount() > 0) {
    // The object may have fewer pages now than when the place was stored, so an index past the end
    // falls back to the first tab.
    const uint32_t index = uint32_t(std::max(restorePage, 0));
    m_pTabControl->SelectTab(index < m_pTabControl->GetTabCount() ? index : 0, true);
    // Comes after the scroll ranges have been set, so the remembered offset is applied to a page
    // that already has its full extent.
    if (CJWindow* page = m_pTabControl->GetTabWindow(m_pTabControl->GetCurrentTab()))
      page->SetScrollY(restoreScroll);
  }
  AddChild(m_pTabControl, m_pMenuBar ? 8 : 1, nullptr, kDefaultGap, kDefaultGap, 0);

  // The last entry is this window's own, so there is somewhere to go back to only from two entries
  // on.
  if (history.m_Count > 1) {
    m_pBackButton = new CJButton(this, DString(u"&\u25C4 Back"), nullptr);
    m_pBackButton->SizeToTitle();
    AddChild(m_pBackButton, 5, nullptr, 0, 0, kPlaceNoGrow | kPlacePixelGaps);
    m_pBackButton->SetHotKey(11);
    m_pBackButton->MoveTo(2, 2);
  }

  SetVisible(true, 0);
  BringChildToFront(m_pTabControl);
  if (object) object->AddEditorButtons(this);
  for (uint32_t i = 0; i < count; ++i) {
    CProperty* property = info->GetProperty(i);
    if (property && property->GetVisibility() != kPropertyHidden) property->AddEditorButtons(this, object);
  }

  const DString name = OwnerTitleName(owner);
  std::string title = info ? info->GetName() : "";
  title += " : ";
  title += name.GetText() ? name.GetText() : "";
  SetTitle(DString(title.c_str()));
  // Needs the final title and the Back button, as both take part in the smallest width.
  FitToContents(maxHeight);
  // A window that a saved position would leave partly off the screen moves back onto it.
  if (CScreenWindow* screen = GetScreenWindow()) {
    const CRect at = GetRect();
    // A window 400 wide with its left edge at 1700 on a screen of 1920 moves to 1520. The outer
    // max wins for a window larger than the screen, which then starts at 0.
    const int32_t x = std::max(0, std::min(at.left, screen->GetWidth() - GetWidth()));
    const int32_t y = std::max(0, std::min(at.top, screen->GetHeight() - GetHeight()));
    if (x != at.left || y != at.top) MoveTo(x, y);
  }
  // After the rows: what building them attached (a preview's empty point list) is not an edit.
  m_OwnerTextAtOpen = OwnerText(owner);
}

CEditorPropertyWindow::~CEditorPropertyWindow() {
  // Does nothing if the window was already finished. Otherwise it must come first, while the rows
  // and the object holders it relies on are still in place.
  Finish();
  for (CPropertyEditor* row : m_Rows) delete row;
  m_Rows.clear();
  for (CPropertyGroup* group : m_Groups) delete group;
  m_Groups.clear();
  for (CCustomPropertyRow* row : m_CustomRows) delete row;
  m_CustomRows.clear();
  m_ShownObjects.clear();
  m_pActiveRow = nullptr;
  auto it = std::find(g_ClosedWindows.begin(), g_ClosedWindows.end(), this);
  if (it != g_ClosedWindows.end()) g_ClosedWindows.erase(it);
  m_Object.Set(nullptr);
  m_Owner.Set(nullptr);
}

void CEditorPropertyWindow::AssignRowHotKeys() {
  // The rows live on the pages: each page's labels and controls share its letters.
  AssignHotKeys();
  for (CPropertyGroup* group : m_Groups) {
    if (group->m_pPage) group->m_pPage->AssignHotKeys();
  }
}

void CEditorPropertyWindow::Finish() {
  if (m_bFinished) return;
  // Set before any outside code is called, so that a call back into Finish from OnPropertiesEdited
  // or the saving returns at once.
  m_bFinished = true;
  CObject* object = m_Object.Get();
  CObject* owner = m_Owner.Get();
  if (!g_bSuppressFinish && object) object->OnPropertiesEdited();
  // An owner left as it was is not written again: its file may be in a form the writer would
  // change (an image), and a read-only file needs no report when nothing is to be saved.
  DString fileName;
  const bool changed = !m_OwnerTextAtOpen.has_value() || OwnerText(owner) != m_OwnerTextAtOpen;
  // The order of the tests matters: saving is tried last, and only for a living owner that has
  // changed and has a file.
  if (owner && changed && GetFileNameForObject(owner, fileName) && !SaveObject(owner)) {
    m_bSaveFailed = true;
    std::string text = "Could not save \"";
    text += fileName.GetText() ? fileName.GetText() : "";
    text += "\".";
    ShowMessageBox("Property Window", text.c_str());
  }
  CPropertyHistoryEntry* last = History().Last();
  // After GoBack the last entry already names the previous object, so the window being left does
  // not overwrite the place that the next one is about to restore.
  if (last && object && last->m_Object.Get() == object && m_pTabControl && m_pTabControl->GetTabCount() > 0) {
    last->m_PageIndex = int32_t(m_pTabControl->GetCurrentTab());
    CJWindow* page = m_pTabControl->GetTabWindow(m_pTabControl->GetCurrentTab());
    last->m_ScrollY = page ? page->GetScrollY() : 0;
  }
  // A different window that is current by now is left registered.
  if (g_pCurrentWindow == this) g_pCurrentWindow = nullptr;
}

void CEditorPropertyWindow::WatchShownObject(CObject* object) {
  // The main object is left out because its death has another outcome: ObjectsAlive closes the
  // window, whereas a dead shown object makes Update rebuild it.
  if (!object || object == m_Object.Get()) return;
  // Held by pointer, so that the weak holder keeps its address when the vector grows.
  auto watch = std::make_unique<CWeakObjectPointer>();
  watch->Set(object);
  m_ShownObjects.push_back(std::move(watch));
}

bool CEditorPropertyWindow::ShownObjectsAlive() {
  for (const auto& watch : m_ShownObjects) {
    if (!watch->Get()) return false;
  }
  return true;
}

bool CEditorPropertyWindow::ObjectsAlive() {
  return m_Object.Get() != nullptr && (!m_bHadOwner || m_Owner.Get() != nullptr);
}

void CEditorPropertyWindow::BuildMenu() {
  m_pMenuBar = new CJMenuBar(this);
  auto* edit = new CJMenuEntry(m_pMenuBar, "Edit", new CNoCommand, 0);
  m_pMenuBar->AddEntry(edit);
  auto* popup = new CJPopupMenu(this);
  popup->AddEntry(new CJMenuEntry(
      popup, "Brows Asset Dependencies",
      new CMemberCommand<CEditorPropertyWindow>(this, &CEditorPropertyWindow::BrowseAssetDependencies,
                                                &CEditorPropertyWindow::IsRegisteredItem),
      0));
  auto* insert = new CJMenuEntry(popup, "Insert Property   ", new CNoCommand, 0);
  popup->AddEntry(insert);
  auto* properties = new CJPopupMenu(this);
  CObject* object = m_Object.Get();
  int32_t entries = 0;
  // Goes from the object's class up through its parents, so inherited classes' properties are
  // offered too.
  for (ClassInfo* info = object ? object->GetClassInfo() : nullptr; info; info = info->GetParent()) {
    CDynamicPropertyContainer* offered = info->GetDynamicPropertyContainer();
    for (int32_t i = 0; i < offered->GetCount(); ++i) {
      CProperty* property = offered->GetProperty(i);
      const uint32_t state = offered->GetFlag(i);
      // State 0 gives an enabled entry, state 1 a greyed one, and higher values none. Properties
      // the object already has are left out, as are those another class in the chain has already
      // offered.
      if (!property || state > 1 || property->IsAttachedTo(object)) continue;
      if (std::find(m_InsertableProperties.begin(), m_InsertableProperties.end(), property) !=
          m_InsertableProperties.end())
        continue;
      // The command carries this position and InsertProperty looks it up, so
      // m_InsertableProperties must not be reordered or shortened while the menu exists.
      const int32_t index = int32_t(m_InsertableProperties.size());
      m_InsertableProperties.push_back(property);
      auto* entry = new CJMenuEntry(
          properties, property->GetName().GetText(),
          new CMemberIndexCommand<CEditorPropertyWindow>(this, index, &CEditorPropertyWindow::InsertProperty),
          0);
      entry->SetEnabled(state == 0);
      properties->AddEntry(entry);
      ++entries;
    }
  }
  insert->SetSubMenu(properties, true);
  (void)entries;
  edit->SetSubMenu(popup, true);
  AddChild(m_pMenuBar, 1, nullptr, kDefaultGap, kDefaultGap, 0);
}

bool CEditorPropertyWindow::IsRegisteredItem() {
  int32_t list = -1, item = -1;
  return m_Object.Get() && GetListRegistry().FindObject(m_Object.Get(), list, item);
}

void CEditorPropertyWindow::BrowseAssetDependencies() {
  int32_t list = -1, item = -1;
  if (!m_Object.Get() || !GetListRegistry().FindObject(m_Object.Get(), list, item)) return;
  // The browser is an optional hook; while it is not set, the command does nothing.
  if (OpenAssetDependencyBrowser)
    OpenAssetDependencyBrowser(GetListRegistry().GetListAt(list), item, m_pParent);
}

void CEditorPropertyWindow::InsertProperty(int32_t index) {
  CObject* object = m_Object.Get();
  if (!object || index < 0 || size_t(index) >= m_InsertableProperties.size()) return;
  // Creating the storage attaches the property to the object, and Reopen then builds a new window
  // from the object. This window is finished after that call and should not be used further.
  m_InsertableProperties[size_t(index)]->GetOrCreateStorage(object);
  Reopen();
}

CPropertyGroup* CEditorPropertyWindow::FindOrCreateGroup(const DString& category) {
  // Rows without a category share the "General" page. Names match regardless of case, and the
  // first spelling met becomes the tab's name.
  const DString name = category.IsEmpty() ? DString("General") : category;
  for (CPropertyGroup* group : m_Groups) {
    if (SameText(group->m_Category, name)) return group;
  }
  auto* group = new CPropertyGroup;
  group->m_Category = name;
  group->m_pPage =
      new CPropertyPage(m_pTabControl ? static_cast<CJWindow*>(m_pTabControl) : this, name, this);
  group->m_pPage->SetLineSpacing(2);
  m_Groups.push_back(group);
  return group;
}

CPropertyGroup* CEditorPropertyWindow::GroupOf(CPropertyEditor* editor) {
  // The category comes from the row descriptor, while the label's help text in AddPropertyRow
  // comes from GetDescriptor.
  CProperty* d = editor ? editor->GetRowDescriptor() : nullptr;
  return FindOrCreateGroup(d ? d->GetCategory() : DString());
}

CPropertyGroup* CEditorPropertyWindow::FindGroupOfPage(const CJWindow* page) {
  for (CPropertyGroup* group : m_Groups) {
    if (group->m_pPage == page) return group;
  }
  return nullptr;
}

// Narrows rows that reach past the given right edge by shrinking one control in each, the widest
// list box or text field, and pulling the controls after it to the left. Rows without such a
// control keep their width.
void CEditorPropertyWindow::FitRowsWithin(int32_t right, int32_t maxHeight) {
  for (CPropertyGroup* group : m_Groups) {
    CJWindow* page = group->m_pPage;
    int32_t bottom = 0;
    for (CJWindow* w = page->GetFirstChild(); w; w = w->GetNextSibling())
      bottom = std::max(bottom, w->GetRect().bottom);
    // A page that will scroll gives its scroll bar's width.
    const int32_t limit = right - (bottom + m_nSpacingY > maxHeight ? kScrollBarSize : 0);
    std::vector<CJWindow*> labels;
    for (CPropertyEditor* row : m_Rows)
      if (CJWindow* label = row->GetLabelWindow(); label && label->GetParent() == page)
        labels.push_back(label);
    for (CJWindow* label : labels) {
      const CRect band = label->GetRect();
      std::vector<CJWindow*> controls;
      int32_t rowRight = 0;
      CJWindow* widest = nullptr;
      for (CJWindow* w = page->GetFirstChild(); w; w = w->GetNextSibling()) {
        const CRect& r = w->GetRect();
        if (std::find(labels.begin(), labels.end(), w) != labels.end() || !w->IsVisible()) continue;
        // Rows are not linked to their controls here, so membership goes by position: the top edge
        // lies within the label's height and the left edge is not before the label's right.
        if (r.top < band.top || r.top >= band.bottom || r.left < band.right) continue;
        controls.push_back(w);
        rowRight = std::max(rowRight, r.right);
        if ((dynamic_cast<CJListBoxFrame*>(w) || dynamic_cast<CJTextEdit*>(w)) &&
            (!widest || w->GetWidth() > widest->GetWidth()))
          widest = w;
      }
      if (rowRight <= limit || !widest) continue;
      const int32_t least = 6 * JWindowLineHeight(m_pFont);
      // With a limit of 500, a row ending at 560, a field 200 wide and a line height of 16, the
      // field may shrink by 200 - 96 = 104, so the cut is the needed 60 and it becomes 140 wide. A
      // field already at the minimum gives no cut.
      const int32_t cut = std::min(rowRight - limit, widest->GetWidth() - least);
      if (cut <= 0) continue;
      // Read before the width changes, since it decides which controls stood to the right and have
      // to move.
      const int32_t after = widest->GetRect().right;
      widest->SetWidth(widest->GetWidth() - cut);
      for (CJWindow* w : controls)
        if (w != widest && w->GetRect().left >= after) w->MoveTo(w->GetRect().left - cut, w->GetRect().top);
    }
  }
}

void CEditorPropertyWindow::FitToContents(int32_t maxHeight) {
  int32_t right = 0, bottom = 0;
  for (CJWindow* w = GetFirstChild(); w; w = w->GetNextSibling()) {
    // The menu bar and the title buttons follow the window's width; they do not set it.
    if (w == m_pMenuBar || w == GetCloseButton() || w == GetTransparencyButton() || w == GetResizeControl() ||
        w == m_pBackButton || !w->IsVisible())
      continue;
    right = std::max(right, w->GetRect().right);
    bottom = std::max(bottom, w->GetRect().bottom);
  }
  int32_t width = right + m_nSpacingX;
  // The title is centred: it needs the buttons' room on both sides.
  if (CFont* font = GetTitleFont()) {
    int32_t sides = m_pBackButton ? m_pBackButton->GetRect().right : 0;
    for (CJWindow* button :
         {static_cast<CJWindow*>(GetCloseButton()), static_cast<CJWindow*>(GetTransparencyButton())})
      if (button) sides = std::max(sides, GetWidth() - button->GetRect().left);
    // A title 200 wide with 40 taken by the wider side and a spacing of 6 needs 200 + 2 * 46 =
    // 292. Doubling the larger side keeps a centred title clear of the buttons at either end.
    width = std::max(width, font->GetStringWidth(GetTitle()) + 2 * (sides + m_nSpacingX));
  }
  const CScreenWindow* screen = GetScreenWindow();
  width = std::min(width, screen ? screen->GetWidth() : 800);
  const int32_t height = std::min(bottom + m_nSpacingY, maxHeight);
  if (width != GetWidth() || height != GetHeight()) SetSize(width, height);
}

CJWindow* CEditorPropertyWindow::CreateRowLabel(const DString& text, CPropertyGroup* group,
                                                const DString& help) {
  std::string t = text.GetText() ? text.GetText() : "";
  // A blank label (rows that only carry a button) gets no colon.
  if (t.find_first_not_of(' ') != std::string::npos) {
    t += ":";
  } else {
    t = " ";
  }
  auto* label = new CJStaticText(group->m_pPage, DString(t.c_str()));
  label->SetEnabled(m_bEditable);
  label->SetAlignment(CFont::kAlignRight);
  if (!help.IsEmpty()) label->SetToolTip(help.GetText(), 1, false);
  if (m_pFont) {
    const int32_t limit = m_pFont->GetStringWidth(DString(kLabelWidthSample));
    if (label->GetWidth() > limit) {
      // A name longer than the column goes on as many lines as it needs: cut, its right-aligned
      // end would be all that shows.
      const int32_t padding = label->GetWidth() - m_pFont->GetStringWidth(DString(t.c_str()));
      // The padding is what the label adds around its text, so the lines must fit the remainder: a
      // limit of 180 with a padding of 4 leaves 176.
      const std::string lines = BreakIntoLines(m_pFont, t, limit - padding);
      if (lines != t) label->SetTitle(DString(lines.c_str()));
      label->SetWidth(limit);
    }
  }
  group->m_pPage->AddChild(label, group->m_pLastLabel ? 8 : 1, nullptr, kDefaultGap, kDefaultGap, 0);
  // A one-time shift for the next label, reset here so that it is not applied again.
  if (m_PendingLabelOffset) {
    label->MoveToY(label->GetRect().top + m_PendingLabelOffset);
    m_PendingLabelOffset = 0;
  }
  // Marks where the next row goes, and with m_pFirstLabel bounds the run of labels whose widths
  // the constructor evens out.
  group->m_pLastLabel = label;
  if (!group->m_pFirstLabel) group->m_pFirstLabel = label;
  return label;
}

void CEditorPropertyWindow::AddPropertyRow(CPropertyEditor* editor, const DString& rowLabel) {
  if (!editor) return;
  // The window owns the row from here on and deletes it in its destructor.
  m_Rows.push_back(editor);
  CPropertyGroup* group = GroupOf(editor);
  // A row without a label still gets events, but it has no highlight band and cannot become the
  // active row, as both are found through the label.
  if (!rowLabel.IsEmpty()) {
    CProperty* d = editor->GetDescriptor();
    editor->SetLabelWindow(CreateRowLabel(rowLabel, group, d ? d->GetDescription() : DString()));
  }
}

CJWindow* CEditorPropertyWindow::GetCategoryPage(const DString& category) {
  return FindOrCreateGroup(category)->m_pPage;
}

void CEditorPropertyWindow::AddCustomRow(CCustomPropertyRow* row) {
  if (!row) return;
  // Set before Build, so that the row can reach its window while it builds. The window owns the
  // row, and the last label tells it where the page's rows end so far.
  row->SetPropertyWindow(this);
  m_CustomRows.push_back(row);
  CPropertyGroup* group = FindOrCreateGroup(row->GetCategory());
  row->Build(group->m_pPage, group->m_pLastLabel, m_Object.Get(), m_Owner.Get());
}

// Extends the label by half the line spacing up and down, so neighbouring bands meet: a label from
// 40 to 56 with a spacing of 6 gives 37 to 59. The right edge is merely a large number; the
// callers here use top and bottom.
CRect CEditorPropertyWindow::GetRowBand(CPropertyEditor* editor) {
  CJWindow* label = editor ? editor->GetLabelWindow() : nullptr;
  if (!label) return CRect{0, 0, 0, 0};
  const int32_t s = (label->GetParent() ? label->GetParent()->GetSpacingY() : m_nSpacingY) / 2;
  return CRect{0, label->GetRect().top - s, 99999, label->GetRect().bottom + s};
}

CPropertyEditor* CEditorPropertyWindow::GetActiveRow() {
  if (!m_pTabControl || m_pTabControl->GetTabCount() == 0 || m_Rows.empty()) return nullptr;
  CJWindow* page = m_pTabControl->GetTabWindow(m_pTabControl->GetCurrentTab());
  if (!page || !page->GetFirstChild()) return nullptr;
  // The active child is the first; the order is kept around, so the last child is the one
  // just before it.
  for (CJWindow* w = page->GetLastChild(); w; w = w->GetPrevSibling()) {
    for (CPropertyEditor* row : m_Rows) {
      if (row->GetLabelWindow() == w) return row;
    }
  }
  return nullptr;
}

void CEditorPropertyWindow::FocusRow(CPropertyEditor* editor) {
  if (!editor || !m_pTabControl) return;
  CJWindow* label = editor->GetLabelWindow();
  CJWindow* page = label ? label->GetParent() : nullptr;
  if (!page) return;
  // The page is brought up first, so that the control is focused on a visible tab.
  m_pTabControl->SelectTabWindow(page);
  if (CJWindow* control = FirstFocusableAfter(label)) page->BringChildToFront(control);
}

void CEditorPropertyWindow::Reopen() {
  CObject* object = m_Object.Get();
  CObject* owner = m_Owner.Get();
  if (!object) return;
  // The former value is put back rather than false, so that a Reopen within another one does not
  // end the outer suppression early.
  const bool previous = g_bSuppressFinish;
  g_bSuppressFinish = true;
  ReopenPropertyWindow(object, owner);
  g_bSuppressFinish = previous;
}

void CEditorPropertyWindow::RebuildAndSelect(void* target, CProperty* descriptor, int32_t) {
  CProperty* own = nullptr;
  // Taken before Reopen, because the active row belongs to the window about to be replaced. The
  // descriptor serves to find the same property again if the requested row does not exist in the
  // new window.
  if (CPropertyEditor* active = GetActiveRow()) own = active->GetRowDescriptor();
  Reopen();
  CEditorPropertyWindow* now = g_pCurrentWindow;
  // Without a living object Reopen changes nothing, so there is no new window in which to select a
  // row.
  if (!now || now == this) return;
  CPropertyEditor* row = FindPropertyRow(target, descriptor, 0);
  if (!row && own) {
    for (CPropertyEditor* r : now->GetRows()) {
      if (r->GetDescriptor() == own) {
        row = r;
        break;
      }
    }
  }
  if (row) now->FocusRow(row);
}

void CEditorPropertyWindow::GoBack() {
  CPropertyHistory& h = History();
  if (h.m_Count <= 1 || !IsVisible() || m_bFinished) return;
  // Dropping this window's entry leaves the previous object last; the constructor finds it there
  // and restores its page and scroll instead of adding a new entry.
  h.Pop();
  CPropertyHistoryEntry* last = h.Last();
  CObject* object = last->m_Object.Get();
  if (!object) {
    // The previous object has died, so the trail is given up and this window stays open.
    h.Clear();
    return;
  }
  OpenPropertyWindow(object, last->m_Owner.Get());
}

void CEditorPropertyWindow::Update(float dt) {
  if (m_bFinished || m_bCloseRequested || !ObjectsAlive()) {
    // Replaced, asked to close, or its object or owner died: it goes now, before it draws.
    Close();
    return;
  }
  // Rows may still refer to the dead object, so the window is rebuilt before any of them is
  // updated.
  if (!ShownObjectsAlive()) {
    Reopen();
    return;
  }
  for (CCustomPropertyRow* row : std::vector<CCustomPropertyRow*>(m_CustomRows)) {
    row->Update(dt);
    // A row's update can replace this window; the remaining rows are then skipped and the check
    // further down closes it.
    if (m_bFinished) break;
  }
  // The children's updates as the window base runs them; the close request is handled here,
  // after which nothing of this window is touched.
  for (CJWindow* child = m_pFirstChild; child;) {
    // Read in advance, because the child's update may move or remove it from the list.
    CJWindow* next = child->GetNextSibling();
    child->Update(dt);
    child = next;
  }
  if (m_pScrollState && m_pScrollState->m_bScrollBarsEnabled) UpdateScrollBars();
  // Tested again, since the updates just run may have finished the window, asked it to close or
  // destroyed its objects.
  if (m_bFinished || m_bCloseRequested || !ObjectsAlive()) {
    Close();
    return;
  }
  if (!ShownObjectsAlive()) {
    Reopen();
    return;
  }
  CPropertyEditor* active = GetActiveRow();
  // m_pActiveRow holds the row of the last frame, so rows hear code 1, with the window itself as
  // source, just when the active row changes.
  if (active != m_pActiveRow) {
    m_pActiveRow = active;
    for (CPropertyEditor* row : m_Rows) row->OnControlEvent(this, 1);
    for (CCustomPropertyRow* row : m_CustomRows) row->OnNotify(this, 1);
  }
}

void CEditorPropertyWindow::Draw(COffsetClippedProxyFrame* target) {
  if (m_bFinished || !ObjectsAlive()) {
    // Drawing merely asks for the close; Update carries it out.
    CloseLater();
    return;
  }
  if (!ShownObjectsAlive()) return;
  CJFramedWindow::Draw(target);
}

bool CEditorPropertyWindow::OnMouseDown(int32_t button, CJPoint point) {
  // Mouse button 3 works like the Back button, and is passed on to the base class when there is
  // none.
  if (button == 3 && m_pBackButton) {
    GoBack();
    return true;
  }
  return CJFramedWindow::OnMouseDown(button, point);
}

bool CEditorPropertyWindow::OnKeyDown(int32_t key) {
  // The base class comes first, so key 27 closes the window only if nothing there has used it.
  if (CJFramedWindow::OnKeyDown(key)) return true;
  if (key == 27) {
    CloseLater();
    return true;
  }
  return false;
}

void CEditorPropertyWindow::OnChildNotify(CJWindow* child, int32_t code) { OnNotify(child, code); }

void CEditorPropertyWindow::OnNotify(CJWindow* source, int32_t code) {
  if (m_bFinished || !ShownObjectsAlive()) return;
  if (code == 0 && source && source == m_pBackButton) {
    GoBack();
    return;
  }
  // Custom rows are asked before property rows, and the first to return true ends the search. Both
  // loops walk copies, because a handler may change the lists.
  for (CCustomPropertyRow* row : std::vector<CCustomPropertyRow*>(m_CustomRows)) {
    if (row->OnNotify(source, code)) return;
  }
  for (CPropertyEditor* row : std::vector<CPropertyEditor*>(m_Rows)) {
    if (row->OnControlEvent(source, code)) return;
  }
  // The qualified call is needed: this class's own OnChildNotify leads back here and would recurse
  // without end.
  CJFramedWindow::OnChildNotify(source, code);
}

bool CEditorPropertyWindow::EditCommand(int32_t which, bool perform) {
  bool handled = false;
  switch (which) {
    case 0:
      handled = CJFramedWindow::Cut();
      break;
    case 1:
      handled = CJFramedWindow::Copy();
      break;
    case 2:
      handled = CJFramedWindow::Paste();
      break;
    default:
      handled = CJFramedWindow::Delete();
      break;
  }
  // The base class has priority; the active row gets the command only when that leaves it
  // unhandled.
  if (handled) return true;
  CPropertyEditor* row = GetActiveRow();
  if (!row || !ObjectsAlive() || !ShownObjectsAlive()) return false;
  switch (which) {
    case 0:
      // The rows take the opposite flag, so perform = true arrives as false.
      return row->Cut(!perform);
    case 1:
      return row->Copy(!perform);
    case 2:
      return row->Paste(!perform);
    default:
      return row->Clear(!perform);
  }
}

bool CEditorPropertyWindow::Cut() { return EditCommand(0, true); }
bool CEditorPropertyWindow::Copy() { return EditCommand(1, true); }
bool CEditorPropertyWindow::Paste() { return EditCommand(2, true); }
bool CEditorPropertyWindow::Delete() { return EditCommand(3, true); }

void CEditorPropertyWindow::SetRect(const CRect& rect) {
  CJFramedWindow::SetRect(rect);
  const int32_t w = GetWidth() - 2 * m_nSpacingX;
  // Both pointers are tested because the window can be placed before the constructor has made
  // these parts. With a width of 412 and a spacing of 6 the bar and the tabs become 400 wide.
  if (m_pMenuBar) m_pMenuBar->SetWidth(w);
  // The tabs reach from their own top to one spacing above the window's bottom: a height of 300
  // with the top at 50 leaves 244.
  if (m_pTabControl) m_pTabControl->SetSize(w, GetHeight() - m_pTabControl->GetRect().top - m_nSpacingX);
}
