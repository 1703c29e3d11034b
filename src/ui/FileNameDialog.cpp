/*
 * Asks for a location and a name and builds a relative path in the caller's CFileNameRequest.
 * Button notifications and Enter lead to OnSave, which copies the fields into the request, tests
 * them, and then runs the request's callback and closes, or shows a message box and stays open. If
 * only the folder is missing, the box offers to create it, and CreateFolderAndSave goes through
 * OnSave again. The class variant fills an entry list from the registered classes and also records
 * the class picked. CreateFileNameDialog chooses between the two, and the request class reaches it
 * through an installed factory.
 */
#include "ui/FileNameDialog.h"

#include "core/FileUtils.h"
#include "core/LocalizedString.h"
#include "object/ClassInfo.h"
#include "object/ClassList.h"
#include "object/StaticInit.h"
#include "port/FileSystem.h"
#include "ui/Button.h"
#include "ui/Callback.h"
#include "ui/DropDown.h"
#include "ui/TextEdit.h"

namespace {

CLocalizedString g_ErrorTitle("Error", "Title of an error box");
CLocalizedString g_NoName("You must specify a file name.", "File-name dialog: the name is empty");
CLocalizedString g_FileExists("Can not create file.  File with same name already exists.",
                              "File-name dialog: the file exists");
CLocalizedString g_NoFolder("Folder does not exist.  Would you like to create a new folder named",
                            "File-name dialog: followed by the quoted folder");
CLocalizedString g_FolderFailed("Could not create folder", "File-name dialog: the folder could not be made");
CLocalizedString g_BadLocation("The location must be a folder inside the data folder, without \"..\".",
                               "File-name dialog: the location leaves the data folder");
CLocalizedString g_BadName("The file name holds a character that is not allowed.",
                           "File-name dialog: a control character in the name");
CLocalizedString g_CancelLabel("Cancel", "Button of the file-name dialog");
CLocalizedString g_CreateFolderLabel("Create Folder", "Button of the missing-folder question");
CLocalizedString g_LocationLabel("Location:", "Field of the file-name dialog");
CLocalizedString g_NameLabel("Name:", "Field of the file-name dialog");
CLocalizedString g_ExtensionLabel("Extension:", "Field of the file-name dialog");
CLocalizedString g_SaveLabel("Save", "Button of the file-name dialog");
CLocalizedString g_ClassLabel("Class:", "Field of the file-name dialog");

const char kRefused[] = "\\:;*?\"><|";
// Also refuses '/', which a location may hold between its folders but a name may not.
const char kRefusedInName[] = "\\:;*?\"><|/";
const char kWideSample[] = "123456789012345678901234567890";

DString Trimmed(const DString& text) {
  DString out = text;
  out.TrimLeft();
  out.TrimRight();
  return out;
}

DString JoinPath(const DString& a, const DString& b) {
  // An empty part drops out instead of being joined: no location and "a.txt" give just "a.txt".
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  DString out = a;
  out.AppendPath(b);
  return out;
}

bool HasControlCharacter(const DString& text) {
  for (uint32_t i = 0, n = text.GetLength(); i < n; ++i) {
    if (text.GetAt(i) < 32 || text.GetAt(i) == 127) return true;
  }
  return false;
}

// A location stays below the root: relative, no ".." segment, no control characters.
bool IsSafeLocation(const DString& location) {
  if (HasControlCharacter(location)) return false;
  if (location.GetAt(0) == '/' || location.GetAt(0) == '\\') return false;
  uint32_t start = 0;
  const uint32_t n = location.GetLength();
  // Runs one step past the end, where a '/' is assumed, so the last segment is tested too: "a/.."
  // fails at i = 4, while "a..b" passes because only a whole segment counts.
  for (uint32_t i = 0; i <= n; ++i) {
    const uint16_t c = i < n ? location.GetAt(i) : '/';
    if (c != '/' && c != '\\') continue;
    // Trimmed first, so dots with blanks around them are refused as well.
    DString segment = Trimmed(location.Mid(start, i - start));
    if (segment == "..") return false;
    start = i + 1;
  }
  return true;
}

CJWindow* MakeDialog(CJWindow* parent, CFileNameRequest* request) {
  return CreateFileNameDialog(parent, request);
}

void InstallDialogFactory() { CFileNameRequest::SetDialogFactory(&MakeDialog); }
const CStaticInitCall s_InstallDialogFactory(&InstallDialogFactory);

}  // namespace

// ---- Class entries -----------------------------------------------------------------------

CClassEntryList::~CClassEntryList() = default;

int32_t CClassEntryList::Add(const char* name, ClassInfo* info) {
  Entry entry;
  entry.m_Name = name ? DString(name) : DString();
  entry.m_pClass = info;
  m_Entries.push_back(entry);
  return GetCount() - 1;
}

const char* CClassEntryList::GetName(int32_t i) const {
  return Valid(i) ? m_Entries[size_t(i)].m_Name.GetText() : nullptr;
}
ClassInfo* CClassEntryList::GetClass(int32_t i) const {
  return Valid(i) ? m_Entries[size_t(i)].m_pClass : nullptr;
}
const DString& CClassEntryList::GetEntryClassName(int32_t i) const {
  // Kept static because the function returns a reference, which must outlast the call for a bad
  // index too.
  static const DString s_Empty;
  return Valid(i) ? m_Entries[size_t(i)].m_ClassName : s_Empty;
}
void CClassEntryList::SetEntryClassName(int32_t i, const char* text) {
  if (Valid(i)) m_Entries[size_t(i)].m_ClassName = text ? DString(text) : DString();
}
uint8_t CClassEntryList::GetFlag(int32_t i) const { return Valid(i) ? m_Entries[size_t(i)].m_Flag : 0; }
void CClassEntryList::SetFlag(int32_t i, uint8_t flag) {
  if (Valid(i)) m_Entries[size_t(i)].m_Flag = flag;
}
// Later entries move down by one, so indices held outside, such as a list's ids, may no longer
// match.
void CClassEntryList::RemoveAt(int32_t i) {
  if (Valid(i)) m_Entries.erase(m_Entries.begin() + i);
}
void CClassEntryList::Swap(int32_t a, int32_t b) {
  if (Valid(a) && Valid(b)) std::swap(m_Entries[size_t(a)], m_Entries[size_t(b)]);
}
void CClassEntryList::Clear() { m_Entries.clear(); }

int32_t CClassEntryList::FindByName(const DString& name, int32_t hint) const {
  // The hint is tried first, so it decides between duplicates: with A, B, a and hint 2, "A" gives
  // 2, without a valid hint 0. A hint out of range is ignored.
  if (Valid(hint) && m_Entries[size_t(hint)].m_Name.CompareNoCase(name) == 0) return hint;
  for (int32_t i = 0; i < GetCount(); ++i) {
    if (m_Entries[size_t(i)].m_Name.CompareNoCase(name) == 0) return i;
  }
  return -1;
}

int32_t CClassEntryList::FindByText(const char* text, int32_t hint) const {
  return FindByName(DString(text ? text : ""), hint);
}

int32_t CClassEntryList::FindByClass(const ClassInfo* info) const {
  for (int32_t i = 0; i < GetCount(); ++i) {
    if (m_Entries[size_t(i)].m_pClass == info) return i;
  }
  return -1;
}

// ---- Dialog ------------------------------------------------------------------------------

CFileNameDialog::CFileNameDialog(CJWindow* parent, CFileNameRequest* request)
    : CJFramedWindow(parent, request->m_Title), m_pRequest(request) {
  AddCloseButton();
  m_pLocationLabel = AddLabel(g_LocationLabel.GetText());
  AddChild(m_pLocationLabel, 1, nullptr, kDefaultGap, kDefaultGap, 0);
  m_pLocationField = new CJTextEdit(this, DString(kWideSample));
  m_pLocationField->SetTitle(request->m_Location);
  m_pLocationField->SetRefusedCharacters(kRefused);
  AddChild(m_pLocationField, 14, nullptr, kDefaultGap, kDefaultGap, 0);

  m_pNameLabel = AddLabel(g_NameLabel.GetText());
  AddChild(m_pNameLabel, 9, m_pLocationLabel, kDefaultGap, kDefaultGap, 0);
  m_pNameField = new CJTextEdit(this, DString(kWideSample));
  m_pNameField->SetTitle(request->m_Name);
  m_pNameField->SetRefusedCharacters(kRefusedInName);
  AddChild(m_pNameField, 14, nullptr, kDefaultGap, kDefaultGap, 0);

  m_pExtensionLabel = AddLabel(g_ExtensionLabel.GetText());
  AddChild(m_pExtensionLabel, 9, m_pNameLabel, kDefaultGap, kDefaultGap, 0);
  m_pExtensionField = new CJTextEdit(this, DString("1234567890"));
  m_pExtensionField->SetTitle(request->m_Extension);
  // Shown for information only; ReadFields still copies it back, untrimmed unlike the other two
  // fields.
  m_pExtensionField->SetEnabled(false);
  AddChild(m_pExtensionField, 14, nullptr, kDefaultGap, kDefaultGap, 0);

  m_pSaveButton = new CJButton(this, g_SaveLabel.GetText(), nullptr);
  m_pSaveButton->SizeToTitle();
  AddChild(m_pSaveButton, 13, m_pNameField, kDefaultGap, kDefaultGap, 0);
  m_pCancelButton = new CJButton(this, g_CancelLabel.GetText(), nullptr);
  m_pCancelButton->SizeToTitle();
  AddChild(m_pCancelButton, 8, nullptr, kDefaultGap, kDefaultGap, 0);
  MakeSameWidth(m_pSaveButton, m_pCancelButton, 0);

  // Stretches the field to the right margin once the children have set the dialog's width: 400
  // wide with spacing 5 and a left edge of 80 gives 315.
  m_pLocationField->SetWidth(GetWidth() - m_nSpacingX - m_pLocationField->GetRect().left);
  BringChildToFront(m_pNameField);
}

CJStaticText* CFileNameDialog::AddLabel(const char* text) {
  // Remembered so that the class dialog can anchor its own row to the last label made here.
  m_pLastLabel = new CJStaticText(this, text);
  return m_pLastLabel;
}

void CFileNameDialog::ShowError(const DString& text) {
  auto* box =
      new CJMessageBox(m_pParent ? m_pParent : this, g_ErrorTitle, text, nullptr, nullptr, nullptr, false);
  AddModalToTopLevel(box, 6);
}

void CFileNameDialog::ReadFields() {
  // Written before the checks, so the request holds the entered values even when OnSave then
  // refuses them.
  m_pRequest->m_Location = Trimmed(m_pLocationField->GetTitle());
  m_pRequest->m_Name = Trimmed(m_pNameField->GetTitle());
  m_pRequest->m_Extension = m_pExtensionField->GetTitle();
}

// Returns true only when the callback stage was reached and the dialog is closing; each refusal
// returns false and leaves it open for another try. The name and location are checked first, so
// the disk is asked only once they pass.
bool CFileNameDialog::OnSave() {
  ReadFields();
  CFileNameRequest& r = *m_pRequest;
  DString fileName = r.m_Name;
  // The extension is added as it stands and must bring its own dot: "one" and ".txt" give
  // "one.txt".
  fileName += r.m_Extension;
  r.m_RelativePath = JoinPath(r.m_Location, fileName);
  if (r.m_Name.IsEmpty()) {
    ShowError(g_NoName);
    return false;
  }
  if (!IsSafeLocation(r.m_Location)) {
    ShowError(g_BadLocation);
    return false;
  }
  if (HasControlCharacter(r.m_Name)) {
    ShowError(g_BadName);
    return false;
  }
  // Whatever exists there, readable or not, is never overwritten.
  if (port::PathExists(JoinPath(r.m_RootFolder, r.m_RelativePath).GetText())) {
    ShowError(g_FileExists);
    return false;
  }
  const DString folder = JoinPath(r.m_RootFolder, r.m_Location);
  // Both root and location empty leave no folder to test, so the save goes ahead.
  if (folder.IsEmpty() || port::IsFolder(folder.GetText())) {
    // The request is complete by now, so the callback can read the path; closing is only asked for
    // afterwards.
    if (CCallback* callback = r.GetCallback()) callback->Invoke();
    CloseLater();
    return true;
  }
  DString question = g_NoFolder;
  question += " \"";
  question += r.m_Location;
  question += "\"";
  auto* box = new CJMessageBox(m_pParent ? m_pParent : this, g_ErrorTitle, question, nullptr,
                               g_CancelLabel.GetText(), nullptr, false);
  // The callback holds a plain pointer to this dialog, which stays open behind the question since
  // false is returned.
  box->AddButton(g_CreateFolderLabel.GetText(), MakeCallback(this, &CFileNameDialog::CreateFolderAndSave));
  AddModalToTopLevel(box, 6);
  return false;
}

void CFileNameDialog::CreateFolderAndSave() {
  const DString folder = JoinPath(m_pRequest->m_RootFolder, m_pRequest->m_Location);
  // Tested again, since the request may have changed while the question was open.
  if (IsSafeLocation(m_pRequest->m_Location) && CreateFolderChain(folder.GetText())) {
    // Starts over from the fields: with the folder now there the save can complete, and a name
    // edited meanwhile is checked afresh.
    OnSave();
  } else {
    ShowError(g_FolderFailed);
  }
}

bool CFileNameDialog::OnKeyDown(int32_t key) {
  // The base goes first, so a key it has handled neither saves nor closes.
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

void CFileNameDialog::OnChildNotify(CJWindow* child, int32_t code) {
  if (code == 0 && child && child == m_pCancelButton) {
    CloseLater();
    return;
  }
  if (code == 0 && child && child == m_pSaveButton) {
    OnSave();
    return;
  }
  CJFramedWindow::OnChildNotify(child, code);
}

CClassFileNameDialog::CClassFileNameDialog(CJWindow* parent, CFileNameRequest* request)
    : CFileNameDialog(parent, request), m_Source(&m_Entries) {
  CClassList* classes = ::GetClassList();
  for (int32_t i = 0; classes && i < classes->GetCount(); ++i) {
    ClassInfo* info = classes->GetClassAt(i);
    // Keeps just the concrete classes that fit the request's base class.
    if (!info || info->IsAbstract() || !info->IsDerivedFrom(request->m_pBaseClass)) continue;
    m_Entries.Add(info->GetNameWithoutPrefix(), info);
  }
  // A default is set even if no list is shown, so a single candidate needs no question.
  if (m_Entries.GetCount() >= 1) request->m_pChosenClass = m_Entries.GetClass(0);
  if (m_Entries.GetCount() >= 2 && !request->GetObject()) {
    // Saved first, because AddLabel overwrites m_pLastLabel with the new label.
    CJStaticText* anchor = m_pLastLabel;
    m_pClassLabel = AddLabel(g_ClassLabel.GetText());
    AddChild(m_pClassLabel, 9, anchor, kDefaultGap, kDefaultGap, 0);
    m_pClassList = new CJListBoxFrame(this, &m_Source, 999999);
    AddChild(m_pClassList, 14, nullptr, kDefaultGap, kDefaultGap, 0);
    m_pClassList->SelectItemById(0, true);
    BringChildToFront(m_pNameField);
  }
}

void CClassFileNameDialog::OnChildNotify(CJWindow* child, int32_t code) {
  if (child && child == m_pClassList && code == 1) {
    const int32_t id = m_pClassList->GetSelectedId();
    // An id of -1 means no selection and leaves the earlier class in place.
    if (id != -1) m_pRequest->m_pChosenClass = m_Entries.GetClass(id);
    return;
  }
  CFileNameDialog::OnChildNotify(child, code);
}

CJWindow* CreateFileNameDialog(CJWindow* parent, CFileNameRequest* request) {
  if (!request) return nullptr;
  if (request->m_pBaseClass) return new CClassFileNameDialog(parent, request);
  return new CFileNameDialog(parent, request);
}
