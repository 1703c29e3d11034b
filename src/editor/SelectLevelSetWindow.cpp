/*
 * Lists the level sets for choosing, making, deleting or downloading, checks the names and
 * addresses this involves, and opens the window from a script statement. Fill turns the global
 * level set list into rows whose values are level set indexes, and the handlers go from the
 * selected row back through that value. Creating and deleting both change the list and the file on
 * disk, then refill the rows; a set marked deleted keeps its list entry, so other indexes do not
 * move. The chosen set reaches the game through the game manager's level set index.
 */
#include "editor/SelectLevelSetWindow.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/Application.h"
#include "core/ChannelDataFile.h"
#include "core/FileOpen.h"
#include "core/FileUtils.h"
#include "core/LocalizedString.h"
#include "core/ObjectFileNames.h"
#include "core/Programs.h"
#include "core/SystemCalls.h"
#include "game/LevelSet.h"
#include "game/manager/GameManager.h"
#include "object/BoolProperty.h"
#include "platform/GameBase.h"
#include "player/LevelSetInfoCache.h"
#include "player/PlayerProfile.h"
#include "player/PlayerProfileSet.h"
#include "player/PlayerRecords.h"
#include "ui/Button.h"
#include "ui/Callback.h"
#include "ui/Header.h"
#include "ui/ListBox.h"
#include "ui/TextEdit.h"

namespace {

CLocalizedString g_Title("Select Level Set", "title of the level-set selection window");
CLocalizedString g_NameColumn("Name", "level-set selection column");
CLocalizedString g_LevelsColumn("Levels", "level-set selection column");
CLocalizedString g_CompletedColumn("Completed", "level-set selection column");
CLocalizedString g_SelectText("Select", "level-set selection button");
CLocalizedString g_NewText("New", "level-set selection button");
CLocalizedString g_DeleteText("Delete", "level-set selection button");
CLocalizedString g_DownloadText("Download", "level-set selection button");
CLocalizedString g_CancelText("Cancel", "level-set selection button");
CLocalizedString g_NewToolTip("Create your own set of levels", "tool tip of the New level set button");
CLocalizedString g_DeleteTitle("Delete Confirmation", "title of the level-set delete question");
// The marker %s[FileName] is literal text that WithFileName searches for, not a printf format, so
// the strings that use it must keep it exactly.
CLocalizedString g_DeleteQuestion(
    "Are you sure you want to permanently delete the \"%s[FileName]\" level set?  There is no way to undo "
    "this "
    "operation. All the levels in %s[FileName] will be erased.",
    "level-set delete question");
CLocalizedString g_CannotDelete("The %s[FileName] level set cannot be deleted.", "a shipped level set");
CLocalizedString g_DownloadToolTip("Visit the game's web site to download additional level sets.",
                                   "tool tip of the Download button");
CLocalizedString g_NewTitle("New Level Set", "title of the new level set dialog");
CLocalizedString g_ErrorTitle("Error", "title of an error box");
CLocalizedString g_FileExists("Can not create file.  File with same name already exists.",
                              "new level set: the name is taken");
CLocalizedString g_NoName("You must specify a file name.", "new level set: the name is empty");
CLocalizedString g_BadName(
    "A level set name can not begin with \".\" or \"-\" or contain / \\ : ; * ? \" > < | or control "
    "characters.",
    "new level set: the name is not allowed");
CLocalizedString g_SaveFailed("The level set could not be saved as",
                              "new level set: followed by the quoted file");
CLocalizedString g_OpenFailed("The web page could not be opened:", "Download: followed by the address");

// Shared by the name field's filter and by IsAcceptableLevelSetName. g_BadName spells out the same
// characters, so the two have to change together.
const char kRefused[] = "/\\:;*?\"><|";
const char kWideSample[] = "123456789012345678901234567890";
// The leading dot matters: names in the level set list that begin with '.' count as user-made, and
// OnDelete and DeleteSelected refuse the rest.
const char kUserFolder[] = "./Levels";
const char kSetExtension[] = ".VarnelOrv";

// While this is set, GetLevelSetWindowRoot returns it instead of the game's root window; null
// restores the normal lookup.
CJWindow* g_pRootForTest = nullptr;

DString WithFileName(const DString& text, const DString& fileName) {
  DString out = text;
  out.ReplaceAll("%s[FileName]", fileName);
  return out;
}

bool EndsWithNoCase(const DString& text, const char* ending) {
  const uint32_t n = text.GetLength();
  const uint32_t m = static_cast<uint32_t>(std::strlen(ending));
  return n >= m && text.Right(m).CompareNoCaseToText(ending) == 0;
}

// The array size counts the closing zero, hence the 1 taken off: the extension is 10 characters,
// so "Foo.VarnelOrv" with 13 keeps its first 3, "Foo".
DString WithoutSetExtension(const DString& path) {
  return EndsWithNoCase(path, kSetExtension)
             ? path.Left(path.GetLength() - uint32_t(sizeof kSetExtension - 1))
             : path;
}

// Won levels of the set: records with successes, looked up without making any.
uint32_t CompletedLevels(int32_t levelSetIndex, uint32_t levels) {
  CPlayerProfile* profile = GetCurrentPlayerProfile();
  if (profile == nullptr) return 0;
  uint32_t won = 0;
  for (uint32_t level = 0; level < levels; ++level) {
    CPlayerLevelStats* stats = profile->FindLevelStats(levelSetIndex, level);
    if (stats != nullptr && stats->m_Successes > 0) ++won;
  }
  return won;
}

// The value comes from a data file, so it is appended as plain text and printed through "%s";
// percent signs in it are not read as a format.
void LogRefusedSetting(const char* key, const DString& value) {
  std::string line = "ChannelData.dat: the setting \"";
  line += key;
  line += "\" is not an http or https address and was not opened: ";
  line += value.GetText();
  std::fprintf(stderr, "%s\n", line.c_str());
  OutputDebugText(line.c_str());
}

}  // namespace

// ---- Names and addresses -----------------------------------------------------------------

bool IsAcceptableLevelSetName(const DString& name) {
  const uint32_t n = name.GetLength();
  if (n == 0) return false;
  const uint16_t first = name.GetAt(0);
  if (first == '.' || first == '-') return false;  // also "." and ".."
  for (uint32_t i = 0; i < n; ++i) {
    const uint16_t c = name.GetAt(i);
    if (c < 32 || c == 127) return false;
    if (std::strchr(kRefused, static_cast<int>(c)) != nullptr) return false;
  }
  return true;
}

// Accepts only http and https addresses, in upper or lower case, with no spaces or control
// characters. The text is later handed to the system to open, so other schemes, such as file, are
// turned away here.
bool IsAcceptableDownloadAddress(const DString& address) {
  const uint32_t n = address.GetLength();
  for (uint32_t i = 0; i < n; ++i) {
    const uint16_t c = address.GetAt(i);
    if (c <= 32 || c == 127) return false;
  }
  uint32_t start = 0;
  if (address.Left(7).CompareNoCaseToText("http://") == 0) {
    start = 7;
  } else if (address.Left(8).CompareNoCaseToText("https://") == 0) {
    start = 8;
  } else {
    return false;
  }
  // The host part runs up to the first '/', '?' or '#', or to the end of the text. With an https
  // address start is 8, and an 11-character host makes end 19.
  uint32_t end = start;
  while (end < n && address.GetAt(end) != '/' && address.GetAt(end) != '?' && address.GetAt(end) != '#')
    ++end;
  // A host of at least one character that is not only a port or user part.
  if (end == start) return false;
  const uint16_t hostFirst = address.GetAt(start);
  return hostFirst != ':' && hostFirst != '@' && hostFirst != '.';
}

CJWindow* GetLevelSetWindowRoot() {
  if (g_pRootForTest) return g_pRootForTest;
  CGameBase* game = GetGameBase();
  return game ? game->GetRootWindow() : nullptr;
}

void SetLevelSetWindowRootForTest(CJWindow* root) { g_pRootForTest = root; }

// ---- Selection window --------------------------------------------------------------------

CSelectLevelSetWindow::CSelectLevelSetWindow(CJWindow* parent, bool editorMode)
    : CJContentHostWindow(parent, g_Title), m_Rows(this), m_bEditorMode(editorMode) {
  // The localized texts go in first as defaults, and the same variables are then passed to the
  // channel file's reads. m_DownloadUrl gets no default here.
  m_DownloadButtonName = g_DownloadText;
  m_DownloadToolTip = g_DownloadToolTip;
  CConfigFile& channel = GetChannelDataFile();
  channel.ReadString("Additional Levels Button Name", m_DownloadButtonName);
  channel.ReadString("Additional Levels Button Tool Tip", m_DownloadToolTip);
  channel.ReadString("Additional Levels URL", m_DownloadUrl);

  m_pHeader = new CJHeader(this);
  m_pHeader->SetWidth(500);
  m_pHeader->AddColumn(g_NameColumn.GetText(), 260, nullptr, 0, true, 0);
  m_pHeader->AddColumn(g_LevelsColumn.GetText(), 90, nullptr, 2, false, 1);
  m_pHeader->AddColumn(g_CompletedColumn.GetText(), 120, nullptr, 2, false, 1);
  AddChild(m_pHeader, 1, nullptr, kDefaultGap, kDefaultGap, 0);

  m_pListBox = new CJListBox(this, static_cast<VirtualArray*>(nullptr), nullptr, 0, 1);
  m_pListBox->SetHeader(m_pHeader);
  m_pListBox->SetCompareFunction(&CSelectLevelSetWindow::CompareRows);
  m_pListBox->SetSize(500, 200);
  AddChild(m_pListBox, 8, nullptr, kDefaultGap, 0, 0);
  Fill();
  SelectCurrent();

  auto button = [&](const DString& text, int32_t place) {
    auto* b = new CJButton(this, text, nullptr);
    b->SizeToTitle();
    AddChild(b, place, nullptr, kDefaultGap, kDefaultGap, 0);
    return b;
  };
  m_pSelect = button(g_SelectText, 8);
  if (m_bEditorMode) {
    m_pNew = button(g_NewText, 14);
    m_pNew->SetToolTipText(g_NewToolTip.GetText(), 1);
  }
  m_pDelete = button(g_DeleteText, 14);
  m_pDownload = button(m_DownloadButtonName, 14);
  if (!m_DownloadToolTip.IsEmpty()) m_pDownload->SetToolTipText(m_DownloadToolTip.GetText(), 1);
  m_pCancel = button(g_CancelText, 14);
  SetDefaultButton(m_pSelect);
  SetCancelButton(m_pCancel);
  BringChildToFront(m_pListBox);
}

CSelectLevelSetWindow::~CSelectLevelSetWindow() { delete m_pCloseCallback; }

// Set 0 is left out: with a count of 4, indexes 1 to 3 are looked at. Editor mode also skips sets
// found in the archives, and both modes skip loaded sets marked deleted. Because of the skips a
// row's id is not its set's index: if set 2 is skipped, row 0 stands for set 1 and row 1 for set
// 3.
void CSelectLevelSetWindow::Fill() {
  m_Rows.RemoveAll();
  CTazelLevelSetList& list = GetLevelSetList();
  CLevelSetInfoCache* cache = CLevelSetInfoCache::GetInstance();
  const int32_t count = list.GetCount();
  for (int32_t i = 1; i < count; ++i) {
    CLevelSetInfoCacheItem* item = cache->Refresh(i);
    if (item == nullptr) continue;
    if (m_bEditorMode) {
      DString file;
      list.GetItemFilePath(file, i);
      if (FileExistsInArchives(file.GetText(), 0)) continue;
    }
    // IsItemLoaded is asked first, so that filling the rows does not call GetAt for sets that are
    // not loaded.
    if (list.IsItemLoaded(i)) {
      CPropTazelLevelSet* set = list.GetAt(i);
      if (set != nullptr && set->IsDeleted()) continue;
    }
    DString row;
    row.Format("%s\t%u\t%u", item->m_DisplayName.GetText(), item->m_TotalLevelsInSet,
               CompletedLevels(i, item->m_TotalLevelsInSet));
    m_Rows.AddNamedItem(row, static_cast<uintptr_t>(i));
  }
  m_pListBox->SetList(&m_Rows, nullptr);
}

// When the current set has no row, such as set 0 or one skipped by Fill, the selection is left
// alone.
void CSelectLevelSetWindow::SelectCurrent() {
  const int32_t row = m_Rows.IndexOfValue(static_cast<uintptr_t>(GetGameManager().GetLevelSetIndex()));
  if (row >= 0) m_pListBox->SelectItemById(row, true);
}

void CSelectLevelSetWindow::RefillAndSelectCurrent() {
  Fill();
  SelectCurrent();
}

// Returns -1 for no selection or a row id past the end, which callers must test before using the
// result as an index.
int32_t CSelectLevelSetWindow::GetSelectedLevelSetIndex() const {
  const int32_t id = m_pListBox->GetSelectedId();
  if (id < 0 || id >= m_Rows.GetCount()) return -1;
  return static_cast<int32_t>(m_Rows.GetValueAt(id));
}

// Rows whose sets differ in m_SortRank are ordered by rank in either sort direction, whatever the
// column. Only equal ranks, or rows that cannot be traced back to their sets, fall through to
// comparing the column texts.
int32_t CSelectLevelSetWindow::CompareRows(int32_t column, const DString& a, const DString& b,
                                           CListItemSource* source, int32_t idA, int32_t idB) {
  auto* rows = source ? dynamic_cast<CLevelSetRowList*>(source->GetList()) : nullptr;
  CLevelSetInfoCache* cache = CLevelSetInfoCache::GetInstance();
  if (rows != nullptr && idA >= 0 && idB >= 0 && idA < rows->GetCount() && idB < rows->GetCount()) {
    CLevelSetInfoCacheItem* itemA = cache->Refresh(static_cast<int32_t>(rows->GetValueAt(idA)));
    CLevelSetInfoCacheItem* itemB = cache->Refresh(static_cast<int32_t>(rows->GetValueAt(idB)));
    if (itemA && itemB && itemA->m_SortRank != itemB->m_SortRank) {
      // The list box turns the result round when it sorts downwards; the ranks stay upwards.
      CJHeader* header = rows->GetWindow()->GetHeader();
      const bool downwards = header && header->GetColumnDirection(column) == 1;
      const bool less = itemA->m_SortRank < itemB->m_SortRank;
      // With ranks 1 and 2, an upward sort returns -1. A downward sort returns 1, which the list
      // box reverses, so rank 1 still comes first.
      return (less != downwards) ? -1 : 1;
    }
  }
  CJHeader* header = rows ? rows->GetWindow()->GetHeader() : nullptr;
  if (header && header->IsColumnNumeric(column)) {
    // Numbers are compared as values, since as text "10" would come before "9".
    const long long x = std::atoll(a.GetText()), y = std::atoll(b.GetText());
    return x < y ? -1 : x > y ? 1 : 0;
  }
  const int c = a.CompareNoCase(b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

void CSelectLevelSetWindow::ShowBox(const DString& title, const DString& text) {
  CJWindow* root = GetRoot();
  auto* box = new CJMessageBox(root, title, text, nullptr, nullptr, nullptr, false);
  root->AddModalToTopLevel(box, 6);
}

void CSelectLevelSetWindow::OnSelect() {
  const int32_t index = GetSelectedLevelSetIndex();
  if (index < 0 || index >= GetLevelSetList().GetCount()) return;
  GetGameManager().SetLevelSetIndex(index);
  CloseLater();
}

// The dialog gets a callback that refills this window's rows once a set was made and then
// highlights the game's current set.
void CSelectLevelSetWindow::OnNew() {
  if (!m_bEditorMode) return;
  CJWindow* parent = m_pParent ? m_pParent : GetRoot();
  auto* dialog =
      new CNewLevelSetDialog(parent, MakeCallback(this, &CSelectLevelSetWindow::RefillAndSelectCurrent));
  parent->AddModalToTopLevel(dialog, 6);
}

// Only asks: the deleting is done by DeleteSelected, when the Delete button in the box is pressed.
// A name that does not start with '.' gets a refusal instead of the question.
void CSelectLevelSetWindow::OnDelete() {
  const int32_t index = GetSelectedLevelSetIndex();
  if (index < 0) return;
  const DString entry = GetLevelSetList().GetItemName(index);
  const DString fileName(GetFileNamePart(entry.GetText()));
  CJWindow* root = GetRoot();
  if (entry.GetAt(0) == '.') {
    auto* box = new CJMessageBox(root, g_DeleteTitle, WithFileName(g_DeleteQuestion, fileName), nullptr,
                                 g_CancelText.GetText(), nullptr, false);
    box->AddButton(g_DeleteText.GetText(), MakeCallback(this, &CSelectLevelSetWindow::DeleteSelected));
    root->AddModalToTopLevel(box, 6);
  } else {
    ShowBox(g_DeleteText, WithFileName(g_CannotDelete, fileName));
  }
}

// Reads the selection again rather than receiving the index from OnDelete, so it makes its own
// range and name tests. The set is marked deleted before its file is removed, and the mark is what
// lets Fill drop the row, since the list entry remains.
void CSelectLevelSetWindow::DeleteSelected() {
  const int32_t index = GetSelectedLevelSetIndex();
  CTazelLevelSetList& list = GetLevelSetList();
  if (index < 0 || index >= list.GetCount()) return;
  // Shipped sets are never deleted, whatever asks.
  if (list.GetItemName(index).GetAt(0) != '.') return;
  if (CPropTazelLevelSet* set = list.GetAt(index)) set->SetDeleted(true);
  DString file;
  list.GetItemFilePath(file, index);
  RemoveFile(file.GetText(), kOpenUnchangedName);
  // Its records would otherwise be read as those of a set made later under the same name; a
  // file that is still there brings the set back at the next start, with them.
  if (!PathExists(file.GetText(), kOpenUnchangedName))
    CPlayerProfileSet::GetInstance()->ForgetLevelSet(index);
  // Neither play nor the editor stays on a set that is gone: they go where a new player starts,
  // as the next start would take them. Its unsaved edits go with it (a deleted set is not saved).
  if (GetGameManager().GetLevelSetIndex() == index) GetGameManager().SetLevelSetIndex(0);
  RefillAndSelectCurrent();
}

// Without an acceptable address the tool tip is shown as a message, and an address that was set
// but refused is also logged. The main window is closed only after the page was opened; when
// opening fails, it stays and a box shows the address.
void CSelectLevelSetWindow::OnDownload() {
  if (m_DownloadUrl.IsEmpty() || !IsAcceptableDownloadAddress(m_DownloadUrl)) {
    if (!m_DownloadUrl.IsEmpty()) LogRefusedSetting("Additional Levels URL", m_DownloadUrl);
    ShowBox(m_DownloadButtonName, m_DownloadToolTip);
    return;
  }
  if (!OpenDocument(m_DownloadUrl.GetText())) {
    DString text = g_OpenFailed;
    text += " ";
    text += m_DownloadUrl;
    ShowBox(m_DownloadButtonName, text);
    return;
  }
  CloseMainWindow();
}

void CSelectLevelSetWindow::OnCancel() { CloseLater(); }

// Code 0 from the list box acts like the Select button. The null test guards the comparisons
// below: no New button is created outside editor mode, so a null child must not be matched against
// m_pNew.
void CSelectLevelSetWindow::OnChildNotify(CJWindow* child, int32_t code) {
  if (child == m_pListBox && code == 0) {
    OnSelect();
    return;
  }
  if (code == 0 && child != nullptr) {
    if (child == m_pSelect) return OnSelect();
    if (child == m_pNew) return OnNew();
    if (child == m_pDelete) return OnDelete();
    if (child == m_pDownload) return OnDownload();
    if (child == m_pCancel) return OnCancel();
  }
  CJContentHostWindow::OnChildNotify(child, code);
}

// ---- New level set -----------------------------------------------------------------------

CNewLevelSetDialog::CNewLevelSetDialog(CJWindow* parent, CCallback* onCreated)
    : CJFramedWindow(parent, g_NewTitle), m_pOnCreated(onCreated) {
  m_pLabel = new CJStaticText(this, "Name:");
  AddChild(m_pLabel, 1, nullptr, kDefaultGap, kDefaultGap, 0);
  m_pNameField = new CJTextEdit(this, DString(kWideSample));
  m_pNameField->SetTitle(DString());
  m_pNameField->SetRefusedCharacters(kRefused);
  AddChild(m_pNameField, 14, nullptr, kDefaultGap, kDefaultGap, 0);
  m_pSave = new CJButton(this, "Save", nullptr);
  m_pSave->SizeToTitle();
  AddChild(m_pSave, 8, nullptr, kDefaultGap, kDefaultGap, 0);
  m_pCancel = new CJButton(this, "Cancel", nullptr);
  m_pCancel->SizeToTitle();
  AddChild(m_pCancel, 14, nullptr, kDefaultGap, kDefaultGap, 0);
  BringChildToFront(m_pNameField);
}

// The dialog owns the callback it was given, so the caller must not delete it.
CNewLevelSetDialog::~CNewLevelSetDialog() { delete m_pOnCreated; }

void CNewLevelSetDialog::ShowError(const DString& text) {
  CJWindow* root = GetRoot();
  auto* box = new CJMessageBox(root, g_ErrorTitle, text, nullptr, nullptr, nullptr, false);
  root->AddModalToTopLevel(box, 6);
}

// The base class gets the key first, so Enter (13) and Escape (27) save and close only when it has
// not used them.
bool CNewLevelSetDialog::OnKeyDown(int32_t key) {
  if (CJFramedWindow::OnKeyDown(key)) return true;
  if (key == 13) {
    OnSave();
    return true;
  }
  if (key == 27) {
    CloseLater();
    return true;
  }
  return false;
}

void CNewLevelSetDialog::OnChildNotify(CJWindow* child, int32_t code) {
  if (code == 0 && child != nullptr && child == m_pSave) {
    OnSave();
    return;
  }
  if (code == 0 && child != nullptr && child == m_pCancel) {
    CloseLater();
    return;
  }
  CJFramedWindow::OnChildNotify(child, code);
}

// Each failed check shows a box and returns with the dialog still open, so another name can be
// tried. Only a set that was created and saved reaches the callback, which runs before the dialog
// that owns it is told to close.
void CNewLevelSetDialog::OnSave() {
  DString name = m_pNameField->GetTitle();
  name.TrimLeft();
  name.TrimRight();
  if (name.IsEmpty()) {
    ShowError(g_NoName);
    return;
  }
  // Pasted text skips the field's filter, so the whole name is checked here.
  if (!IsAcceptableLevelSetName(name)) {
    ShowError(g_BadName);
    return;
  }
  DString path = kUserFolder;
  path += "/";
  path += name;
  CreateFolder(kUserFolder, kOpenUnchangedName);
  // The set's own file, and every set of the list (shipped ones too) by its file name.
  const DString itemPath = WithoutSetExtension(path);
  // A typed extension is not doubled: both "Foo" and "Foo.VarnelOrv" give the item path
  // "./Levels/Foo" and the file "./Levels/Foo.VarnelOrv".
  DString file = itemPath;
  file += kSetExtension;
  bool taken =
      PathExists(file.GetText(), kOpenUnchangedName) || PathExists(path.GetText(), kOpenUnchangedName);
  CTazelLevelSetList& list = GetLevelSetList();
  const DString wanted(GetFileNamePart(itemPath.GetText()));
  // Starts at 0, unlike Fill, so set 0 also blocks its name. File names are compared without their
  // folder and without regard to case.
  for (int32_t i = 0; i < list.GetCount() && !taken; ++i) {
    if (DString(GetFileNamePart(list.GetItemNameText(i))).CompareNoCase(wanted) != 0) continue;
    CPropTazelLevelSet* set = list.IsItemLoaded(i) ? list.GetAt(i) : nullptr;
    // An entry that is not loaded, or is loaded and not deleted, holds its name. A deleted one
    // whose file is gone frees it, and the search goes on in case another entry matches.
    taken = set == nullptr || !set->IsDeleted() || PathExists(file.GetText(), kOpenUnchangedName);
  }
  if (taken) {
    ShowError(g_FileExists);
    return;
  }
  if (!CreateLevelSet(path, name)) return;
  if (m_pOnCreated) m_pOnCreated->Invoke();
  CloseLater();
}

// Adds the set to the list before saving it, so a failed save leaves an entry behind. The set is
// not destroyed then, because the list was given it; the failure is shown here, and false keeps
// the dialog open.
bool CNewLevelSetDialog::CreateLevelSet(const DString& path, const DString& name) {
  auto* set = new CPropTazelLevelSetUserMade();
  set->ResetAllPropertiesToDefault();
  set->SetName(name);
  const DString itemPath = WithoutSetExtension(path);
  CTazelLevelSetList& list = GetLevelSetList();
  const int32_t index = list.AddWithObject(set, itemPath);
  if (SaveObject(set)) return true;
  // The entry stays for the run, marked deleted so that no row shows it and its name is free.
  set->SetDeleted(true);
  DString file;
  if (index >= 0) list.GetItemFilePath(file, index);
  DString text = g_SaveFailed;
  text += " \"";
  text += file;
  text += "\".";
  ShowError(text);
  return false;
}

// ---- Statement ---------------------------------------------------------------------------

void CStatementOpenSelectLevelSetWindow::Execute(ScriptExecutionContext& context) {
  (void)context;
  CJWindow* root = GetLevelSetWindowRoot();
  if (root == nullptr) return;
  auto* window = new CSelectLevelSetWindow(nullptr, m_bEditorMode != 0);
  // Opened for play, the screen behind it must wait: a click there would leave for another
  // screen with the window still over it.
  if (m_bEditorMode != 0) {
    root->AddToTopLevel(window, 6);
  } else {
    root->AddModalToTopLevel(window, 6);
  }
}

void CStatementOpenSelectLevelSetWindow::RegisterProperties(ClassInfo* info) {
  // Its window deletes sets and leaves for the download page.
  info->SetOutsideReach(kReachOpensWindows | kReachWritesFiles);
  // Bound to m_bEditorMode, which Execute reads to choose between the editor's non-modal window
  // and the modal one for play.
  info->AddProperty(new CBoolProperty("Editor Mode",
                                      PROPERTY_OFFSET(CStatementOpenSelectLevelSetWindow, m_bEditorMode), 1,
                                      0, kPropertyShown, 1, nullptr));
}

IMPLEMENT_CLASS(CStatementOpenSelectLevelSetWindow, 1.0f,
                &CStatementOpenSelectLevelSetWindow::RegisterProperties);
