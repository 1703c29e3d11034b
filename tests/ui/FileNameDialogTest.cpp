/*
 * Opens a file name dialog as a modal child of a root window and checks which input it refuses,
 * what it asks and when it saves. The fixture fills a request, Open() turns it into a dialog, and
 * the tests set its fields, then call OnSave() or send keys. Answers are read from the message box
 * in front of the root, and a counter raised by the request's callback shows whether a save went
 * through. A pressed button or key closes windows only at the next root.Update, so that call comes
 * before any check of what is still open.
 */
#include "ui/FileNameDialog.h"

#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "TestFont.h"
#include "core/Message.h"
#include "object/ClassInfo.h"
#include "object/Object.h"
#include "platform/InputMessages.h"
#include "support/TestSupport.h"
#include "ui/Button.h"
#include "ui/DropDown.h"
#include "ui/TextEdit.h"

namespace {

class CountingCallback : public CCallback {
 public:
  explicit CountingCallback(int* count) : m_pCount(count) {}
  void Invoke() override { ++*m_pCount; }

 private:
  int* m_pCount;
};

class ErrorSounds : public CMessageHandler {
 public:
  bool HandleMessage(CMessage& message) override {
    // This check has to come first, because the cast below is valid only for a play-sound message.
    // Other types are returned as not handled.
    if (message.GetType() != PlaySoundMessageType()) return false;
    if (static_cast<CPlaySoundMessage&>(message).m_SoundName == "Player Error.wav") ++count;
    return true;
  }
  int count = 0;
};

class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    CJWindow::SetDefaultFont(&font);
    root.SetRectXYWH(0, 0, 800, 600);
    root.SetActive(true);
    // This file makes the name "Old" in "Levels" a duplicate for the tests that need one.
    folder.Write("Root/Levels/Old.lvl", "x");
    request.m_Title = "New Level";
    request.m_RootFolder = "Root";
    request.m_Location = "Levels";
    request.m_Extension = ".lvl";
    request.SetCallback(new CountingCallback(&saved));
  }
  // The font is a member of the fixture, so the default font pointer must not outlive it.
  void TearDown() override { CJWindow::SetDefaultFont(nullptr); }

  // The kind of dialog depends on the request: once m_pBaseClass is set, ClassChoice casts the
  // result on to CClassFileNameDialog.
  CFileNameDialog* Open() {
    CJWindow* made = request.CreateDialog(&root);
    root.AddModalToTopLevel(made, 6);
    return static_cast<CFileNameDialog*>(made);
  }
  // The message box in front, or null.
  CJMessageBox* Box() { return dynamic_cast<CJMessageBox*>(root.GetFirstChild()); }
  // Gives the text of the first static text in the box, or an empty string without a box. Line
  // breaks become spaces, so expected texts can be written as one line wherever the wrapping
  // falls.
  std::string BoxText() {
    CJMessageBox* box = Box();
    if (!box) return "";
    for (CJWindow* w = box->GetFirstChild(); w; w = w->GetNextSibling()) {
      if (!dynamic_cast<CJStaticText*>(w)) continue;
      std::string text = w->GetTitleText();  // long texts are wrapped at 500 pixels
      for (char& c : text) c = c == '\n' ? ' ' : c;
      return text;
    }
    return "";
  }
  // Null both when no box is in front and when the box has no button of that title, so a test can
  // also check that a choice is not offered.
  CJButton* BoxButton(const char* title) {
    return Box() ? dynamic_cast<CJButton*>(Box()->FindChildByTitle(title)) : nullptr;
  }
  // Compares addresses only and never looks into the window, so it can be asked about a dialog
  // that has already been closed.
  bool IsOpen(CJWindow* window) {
    for (CJWindow* w = root.GetFirstChild(); w; w = w->GetNextSibling()) {
      if (w == window) return true;
    }
    return false;
  }

  testsupport::TempDataFolder folder;
  // Declared before root, so it is destroyed after root and the windows under it.
  CTestFont font;
  CJWindow root{nullptr};
  CFileNameRequest request;
  ErrorSounds sounds;
  int saved = 0;
};

}  // namespace

TEST_F(Dialogs, RefusedInputAndErrorTexts) {
  CFileNameDialog* dialog = Open();
  EXPECT_STREQ(dialog->GetTitleText(), "New Level");
  EXPECT_FALSE(dialog->GetExtensionField()->IsEnabled());

  // A name made of spaces only counts as no name.
  dialog->GetNameField()->SetTitle(DString("   "));
  EXPECT_FALSE(dialog->OnSave());
  EXPECT_STREQ(Box()->GetTitleText(), "Error");
  EXPECT_EQ(BoxText(), "You must specify a file name.");
  Box()->OnKeyDown(27);  // Escape presses OK
  root.Update(0.0f);
  EXPECT_EQ(root.GetFirstChild(), dialog);

  dialog->GetNameField()->SetTitle(DString());
  dialog->GetNameField()->OnKeyDown('a');
  // The name field drops a slash and plays the error sound; the location field below accepts one,
  // since a location may have several levels.
  dialog->GetNameField()->OnKeyDown('/');
  EXPECT_STREQ(dialog->GetNameField()->GetTitleText(), "a");
  EXPECT_EQ(sounds.count, 1);
  // Puts the caret behind the six letters of "Levels", so the slash is appended.
  dialog->GetLocationField()->SetSelection(6, 6);
  dialog->GetLocationField()->OnKeyDown('/');
  EXPECT_STREQ(dialog->GetLocationField()->GetTitleText(), "Levels/");
  EXPECT_EQ(sounds.count, 1);

  dialog->GetLocationField()->SetTitle(DString("Levels"));
  // With the location and the extension this gives Levels/Old.lvl, which SetUp has written.
  dialog->GetNameField()->SetTitle(DString("Old"));
  EXPECT_FALSE(dialog->OnSave());
  EXPECT_EQ(BoxText(), "Can not create file.  File with same name already exists.");
  EXPECT_EQ(saved, 0);
}

TEST_F(Dialogs, UnreadableFileStillCountsAsExisting) {
  folder.Write("Root/Levels/Locked.lvl", "x");
  // Without permissions the file can't be opened by an ordinary user, yet stat still finds it. A
  // check for existence that tried to open the file would take the name as free.
  ASSERT_EQ(chmod(folder.File("Root/Levels/Locked.lvl").c_str(), 0), 0);
  CFileNameDialog* dialog = Open();
  dialog->GetNameField()->SetTitle(DString("Locked"));
  EXPECT_FALSE(dialog->OnSave());
  EXPECT_EQ(BoxText(), "Can not create file.  File with same name already exists.");
  struct stat info {};
  ASSERT_EQ(stat(folder.File("Root/Levels/Locked.lvl").c_str(), &info), 0);
  // The one byte written above is still there, so the refused save did not truncate the file.
  EXPECT_EQ(info.st_size, 1);
}

TEST_F(Dialogs, LocationsOutsideTheRootAreRefused) {
  // Covers a plain step up, a path that goes down one level and up two, an absolute path, and a
  // name with a control character in it.
  const char* cases[] = {"..", "../Outside", "Levels/../../Outside", "/tmp", "Lev\x01els"};
  for (const char* location : cases) {
    CFileNameDialog* dialog = Open();
    dialog->GetLocationField()->SetTitle(DString(location));
    dialog->GetNameField()->SetTitle(DString("New"));
    EXPECT_FALSE(dialog->OnSave()) << location;
    EXPECT_STREQ(Box()->GetTitleText(), "Error") << location;
    EXPECT_EQ(BoxText(), "The location must be a folder inside the data folder, without \"..\".") << location;
    // These locations are refused outright, without the offer to create a folder that a merely
    // missing one gets.
    EXPECT_EQ(BoxButton("Create Folder"), nullptr) << location;
    Box()->Close();
    dialog->Close();
  }
  // "../Outside" seen from Root would be this folder beside it.
  EXPECT_FALSE(folder.Exists("Outside"));
  EXPECT_EQ(saved, 0);
}

TEST_F(Dialogs, MissingFolderIsCreatedOnlyWhenAsked) {
  CFileNameDialog* dialog = Open();
  dialog->GetLocationField()->SetTitle(DString("Levels/Set A/Easy"));
  dialog->GetNameField()->SetTitle(DString("First"));
  EXPECT_FALSE(dialog->OnSave());
  EXPECT_EQ(BoxText(),
            "Folder does not exist.  Would you like to create a new folder named \"Levels/Set A/Easy\"");
  ASSERT_NE(BoxButton("Cancel"), nullptr);
  // Declining leaves the dialog open for another try and creates not even the first missing level.
  BoxButton("Cancel")->Press();
  root.Update(0.0f);
  EXPECT_EQ(root.GetFirstChild(), dialog);
  EXPECT_FALSE(folder.Exists("Root/Levels/Set A"));

  dialog->OnSave();
  ASSERT_NE(BoxButton("Create Folder"), nullptr);
  // One press creates both missing levels, "Set A" and "Easy", and then completes the save that
  // was held up.
  BoxButton("Create Folder")->Press();
  root.Update(0.0f);
  EXPECT_TRUE(folder.Exists("Root/Levels/Set A/Easy"));
  EXPECT_EQ(saved, 1);
  EXPECT_FALSE(IsOpen(dialog));
  // The path is location, slash, name and extension, and leaves out the root folder "Root".
  EXPECT_STREQ(request.m_RelativePath.GetText(), "Levels/Set A/Easy/First.lvl");
}

TEST_F(Dialogs, FolderThatCannotBeMadeIsReported) {
  // A plain file stands where the first folder of the location would have to be, so creating
  // "Blocker/Inner" must fail.
  folder.Write("Root/Blocker", "file, not a folder");
  CFileNameDialog* dialog = Open();
  dialog->GetLocationField()->SetTitle(DString("Blocker/Inner"));
  dialog->GetNameField()->SetTitle(DString("x"));
  dialog->OnSave();
  BoxButton("Create Folder")->Press();
  root.Update(0.0f);
  EXPECT_EQ(BoxText(), "Could not create folder");
  EXPECT_TRUE(IsOpen(dialog));
  EXPECT_EQ(saved, 0);
}

TEST_F(Dialogs, EnterSavesEscapeCloses) {
  CFileNameDialog* dialog = Open();
  dialog->GetNameField()->SetTitle(DString("Fresh"));
  // The key goes to the root, which passes it on to the modal dialog in front.
  EXPECT_TRUE(root.OnKeyDown(13));
  root.Update(0.0f);
  EXPECT_EQ(saved, 1);
  EXPECT_FALSE(IsOpen(dialog));

  dialog = Open();
  EXPECT_TRUE(root.OnKeyDown(27));
  root.Update(0.0f);
  EXPECT_FALSE(IsOpen(dialog));
  // Still the one save from the first half: Escape closes without calling the callback.
  EXPECT_EQ(saved, 1);
}

namespace {

// Two small class trees for ClassChoice: an abstract base with a single concrete class below it,
// and a concrete base with two classes below it.
class CDialogTestBase : public CObject {
  DECLARE_CLASS_INFO(CDialogTestBase, CObject)
};
class CDialogTestOnly : public CDialogTestBase {
  DECLARE_CLASS_INFO(CDialogTestOnly, CDialogTestBase)
};
class CDialogTestPair : public CObject {
  DECLARE_CLASS_INFO(CDialogTestPair, CObject)
};
class CDialogTestPairA : public CDialogTestPair {
  DECLARE_CLASS_INFO(CDialogTestPairA, CDialogTestPair)
};
class CDialogTestPairB : public CDialogTestPair {
  DECLARE_CLASS_INFO(CDialogTestPairB, CDialogTestPair)
};
IMPLEMENT_ABSTRACT_CLASS(CDialogTestBase, 0.0f, nullptr);
IMPLEMENT_CLASS(CDialogTestOnly, 0.0f, nullptr);
IMPLEMENT_CLASS(CDialogTestPair, 0.0f, nullptr);
IMPLEMENT_CLASS(CDialogTestPairA, 0.0f, nullptr);
IMPLEMENT_CLASS(CDialogTestPairB, 0.0f, nullptr);

}  // namespace

TEST_F(Dialogs, ClassChoice) {
  request.m_pBaseClass = CDialogTestBase::SGetClassInfo();
  auto* single = dynamic_cast<CClassFileNameDialog*>(Open());
  ASSERT_NE(single, nullptr);
  // The abstract base can't be chosen, which leaves one candidate. It is put in the request at
  // once, and neither list nor label is made.
  EXPECT_EQ(single->GetClassList(), nullptr);
  EXPECT_EQ(single->FindChildByTitle("Class:"), nullptr);
  EXPECT_EQ(request.m_pChosenClass, CDialogTestOnly::SGetClassInfo());
  single->Close();

  request.m_pBaseClass = CDialogTestPair::SGetClassInfo();
  auto* pair = dynamic_cast<CClassFileNameDialog*>(Open());
  ASSERT_NE(pair->GetClassList(), nullptr);
  // The base is concrete here and counts as a choice itself, beside its two derived classes.
  EXPECT_EQ(pair->GetEntries().GetCount(), 3);
  // The text lookup works in lower case and without the leading C of the class name; it must lead
  // to the same entry as the lookup by class.
  EXPECT_EQ(pair->GetEntries().FindByText("dialogtestpairb", -1),
            pair->GetEntries().FindByClass(CDialogTestPairB::SGetClassInfo()));
  // Selecting an item writes the class to the request right away, before any save. The item's id
  // is also its index among the entries.
  pair->GetClassList()->SelectItemById(2, false);
  EXPECT_EQ(request.m_pChosenClass, pair->GetEntries().GetClass(2));
}
