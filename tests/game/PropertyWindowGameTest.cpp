// The property window in the running game over the real content set: opened on the items of
// every list that holds objects (the first two of each class: more of one class show the same
// rows, and opening every one made the test's time grow with the content) and on every prop of
// the main menu, it changes no file when closed unedited; one edit of each row kind is saved at close and is
// what a fresh game finds in the file.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <strings.h>

#include "GameFixture.h"
#include "core/ObjectFileNames.h"
#include "editor/ArrayEditors.h"
#include "editor/PropertyEditors.h"
#include "editor/PropertyWindow.h"
#include "editor/ResourceReferenceEditor.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "object/ClassInfo.h"
#include "object/ListRegistry.h"
#include "object/Object.h"
#include "object/ObjectTextOf.h"
#include "object/ResourceList.h"
#include "platform/MainWindow.h"
#include "playfield/PlayfieldLayer.h"
#include "port/Window.h"
#include "script/Prop.h"
#include "ui/Button.h"
#include "ui/DropDown.h"
#include "ui/TextEdit.h"

namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> ReadTree(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[fs::relative(entry.path(), root).generic_string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct SItem {
  CResourceListBase* list;
  int32_t index;
};

// Every item of every registered list whose items are stored objects.
std::vector<SItem> ObjectItems() {
  std::vector<SItem> items;
  CListRegistry& registry = GetListRegistry();
  for (int32_t l = 0; l < registry.GetCount(); ++l) {
    CResourceListBase* list = registry.GetListAt(l);
    if (!list || !list->HoldsObjects()) continue;
    bool seen = false;
    for (const SItem& item : items) seen = seen || item.list == list;
    if (seen) continue;
    for (int32_t i = 0; i < list->GetCount(); ++i) items.push_back({list, i});
  }
  return items;
}

// A path within the data folder as the engine opens it: names are matched without case.
std::string DataFile(const DString& relative, const fs::path& data) {
  if (relative.IsEmpty()) return std::string();
  std::string p = relative.GetText();
  for (char& c : p) {
    if (c == '\\') c = '/';
  }
  fs::path at = data;
  for (const auto& part : fs::path(p)) {
    fs::path next = at / part;
    if (!fs::exists(next) && fs::is_directory(at)) {
      for (const auto& entry : fs::directory_iterator(at)) {
        if (strcasecmp(entry.path().filename().c_str(), part.c_str()) == 0) next = entry.path();
      }
    }
    at = next;
  }
  return at.string();
}

// The file an object is saved into: an item's own file, or its side file.
std::string SavedFile(CObject* object, const fs::path& data) {
  DString name;
  return object && GetFileNameForObject(object, name) ? DataFile(name, data) : std::string();
}

std::string ItemName(const SItem& item) {
  const char* name = item.list->GetItemNameText(item.index);
  return std::string(item.list->GetListName().GetText()) + "/" + (name ? name : "?");
}

}  // namespace

class PropertyWindowGame : public GameFixture {
 public:
  void OpenEverythingUnedited();
  void EditEachRowKindAndRestart();
  void TypeIntoANumberFieldAndSave();

 protected:
  // A program of its own: the game starts from nothing that earlier tests of this binary left.
  void InOwnProcess(void (PropertyWindowGame::*body)()) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
          (this->*body)();
          std::fflush(nullptr);
          std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
  }
  fs::path Data() const { return fs::path(m_Folder.File("Data")); }
  // Closes the open window by its close button, as a click would.
  void CloseWindow(CGameBase* game) {
    if (CEditorPropertyWindow* w = GetCurrentPropertyWindow()) {
      ASSERT_NE(w->GetCloseButton(), nullptr);
      w->GetCloseButton()->Press();
    }
    Frames(game, 2);
    EXPECT_EQ(GetCurrentPropertyWindow(), nullptr);
  }
  // A fresh game in this process, as the fixture starts one.
  static CGameBase* StartGame() {
    SetApplicationClosing(false);
    MouseParty::Reset();
    boardtest::BoardContentInstalled() = false;
    return CreateGameApplication();
  }
  CEditorPropertyWindow* Open(CGameBase* game, CObject* object, CObject* owner) {
    CEditorPropertyWindow* w = OpenPropertyWindow(object, owner);
    Frames(game, 2);
    return w;
  }
};

void PropertyWindowGame::OpenEverythingUnedited() {
  CGameBase* game = CreateGameApplication();
  ASSERT_NE(game, nullptr);
  Frames(game, 5);
  ASSERT_EQ(TopName(), "MenuMain");
  // Loading writes the caches of what it loads; that is not the window's doing.
  const std::vector<SItem> items = ObjectItems();
  for (const SItem& item : items) item.list->GetObjectAt(item.index);
  Frames(game, 2);
  const auto before = ReadTree(Data());

  int32_t opened = 0;
  std::map<std::pair<CResourceListBase*, ClassInfo*>, int> perClass;
  for (const SItem& item : items) {
    CObject* object = item.list->GetObjectAt(item.index);
    if (!object || ++perClass[{item.list, object->GetClassInfo()}] > 2) continue;
    const std::string path = SavedFile(object, Data());
    const std::string file = ReadFile(path);
    ASSERT_NE(Open(game, object, object), nullptr) << ItemName(item);
    CloseWindow(game);
    EXPECT_TRUE(ReadFile(path) == file) << ItemName(item) << " saved differently";
    ++opened;
  }
  EXPECT_GT(opened, 20);

  CPlayfieldLayout* menu = GetPlayfieldStack().GetTopLayout();
  ASSERT_NE(menu, nullptr);
  int32_t props = 0;
  for (uint32_t l = 0; l < menu->GetLayerCount(); ++l) {
    CPlayfieldLayer* layer = menu->GetLayer(l);
    for (uint32_t p = 0; p < layer->GetPropCount(); ++p) {
      ASSERT_NE(Open(game, layer->GetProp(p), menu), nullptr) << "prop " << p << " of layer " << l;
      CloseWindow(game);
      ++props;
    }
  }
  EXPECT_GT(props, 2);

  const auto after = ReadTree(Data());
  for (const auto& [name, bytes] : before) {
    auto found = after.find(name);
    ASSERT_NE(found, after.end()) << name << " went";
    EXPECT_TRUE(found->second == bytes) << name << " changed";
  }
  for (const auto& entry : after) EXPECT_TRUE(before.count(entry.first)) << entry.first << " appeared";
  delete game;
}

namespace {

// One edit of a row kind: whether the row is of the kind, and the edit itself.
struct SRowEdit {
  const char* kind;
  std::function<bool(CPropertyEditor*)> edit;
};

template <typename T>
T* As(CPropertyEditor* row) {
  return dynamic_cast<T*>(row);
}

bool EditNumberField(CJNumberField* field, CPropertyEditor* row, const char* text) {
  if (!field || !field->IsEnabled()) return false;
  field->SetTitle(DString(text));
  return row->OnControlEvent(field, 1);
}

template <typename TEditor>
bool EditNumber(CPropertyEditor* row) {
  auto* number = As<TEditor>(row);
  return number && number->GetNamedBoxes().empty() && EditNumberField(number->GetNumberField(), row, "7");
}

// A named value of a number row other than the one it shows.
template <typename TEditor>
bool PickNamedValue(CPropertyEditor* row) {
  auto* named = As<TEditor>(row);
  if (!named) return false;
  for (CJCheckBox* box : named->GetNamedBoxes()) {
    if (!box->IsChecked() && box->IsEnabled()) {
      box->Press();
      return true;
    }
  }
  return false;
}

}  // namespace

void PropertyWindowGame::EditEachRowKindAndRestart() {
  const std::vector<SRowEdit> edits = {
      {"number",
       [](CPropertyEditor* row) {
         return EditNumber<CIntPropertyEditor>(row) || EditNumber<CFloatPropertyEditor>(row);
       }},
      {"box",
       [](CPropertyEditor* row) {
         auto* box = As<CBoolPropertyEditor>(row);
         if (!box || !box->GetCheckBox() || !box->GetCheckBox()->IsEnabled()) return false;
         box->GetCheckBox()->Press();
         return true;
       }},
      {"colour",
       [](CPropertyEditor* row) {
         auto* colour = As<CColorPropertyEditor>(row);
         return colour && EditNumberField(colour->GetField(1), row, "77");
       }},
      {"list entry",
       [](CPropertyEditor* row) {
         auto* reference = As<CResourceReferenceEditor>(row);
         if (!reference || !reference->GetListControl() || !reference->GetListControl()->IsEnabled())
           return false;
         VirtualArray* list = reference->GetList();
         if (!list || list->GetCount() < 2) return false;
         const int32_t other = reference->GetStoredIndex() == 1 ? 0 : 1;
         reference->GetListControl()->SelectItemById(other, true);
         return row->OnControlEvent(reference->GetListControl(), 1) && reference->GetStoredIndex() == other;
       }},
      {"named value",
       [](CPropertyEditor* row) {
         return PickNamedValue<CUIntPropertyEditor>(row) || PickNamedValue<CFloatPropertyEditor>(row);
       }},
      {"pair",
       [](CPropertyEditor* row) {
         if (auto* pair = As<CFloatPairPropertyEditor>(row))
           return EditNumberField(pair->GetYField(), row, "3");
         if (auto* pair = As<CIntPairPropertyEditor>(row))
           return EditNumberField(pair->GetYField(), row, "3");
         return false;
       }},
      {"string",
       [](CPropertyEditor* row) {
         auto* text = As<CStringPropertyEditor>(row);
         if (!text || !text->GetTextField() || !text->GetTextField()->IsEnabled()) return false;
         text->GetTextField()->SetTitle(DString("Edited in the window"));
         return row->OnControlEvent(text->GetTextField(), 1);
       }},
      {"slot",
       [](CPropertyEditor* row) {
         auto* slot = As<CArrayNewSlotEditor>(row);
         if (!slot || !slot->GetButton() || !slot->GetButton()->IsEnabled()) return false;
         slot->GetButton()->Press();
         return true;
       }},
  };

  struct SDone {
    const char* kind;
    SItem item;
    std::string path;
    std::string text;
    std::string original;
  };
  std::vector<SDone> done;
  const auto original = ReadTree(Data());
  {
    CGameBase* game = StartGame();
    ASSERT_NE(game, nullptr);
    Frames(game, 5);
    const std::vector<SItem> items = ObjectItems();
    for (const SRowEdit& edit : edits) {
      bool made = false;
      // A class whose first two items lacked the row will not have it in its others.
      std::map<ClassInfo*, int> tried;
      for (const SItem& item : items) {
        bool used = false;
        for (const SDone& d : done) used = used || (d.item.list == item.list && d.item.index == item.index);
        CObject* object = item.list->GetObjectAt(item.index);
        const std::string path = SavedFile(object, Data());
        if (used || !object || path.empty() || ++tried[object->GetClassInfo()] > 2) continue;
        CEditorPropertyWindow* w = Open(game, object, object);
        for (CPropertyEditor* row : std::vector<CPropertyEditor*>(w->GetRows())) {
          if (edit.edit(row)) {
            made = true;
            break;
          }
        }
        if (!made) {
          CloseWindow(game);
          continue;
        }
        Frames(game, 2);
        CloseWindow(game);
        const std::string relative = fs::relative(fs::path(path), Data()).generic_string();
        done.push_back({edit.kind, item, path, objecttest::TextWithoutIds(item.list->GetObjectAt(item.index)),
                        original.count(relative) ? original.at(relative) : std::string()});
        break;
      }
      EXPECT_TRUE(made) << "no " << edit.kind << " row in the content";
    }
    delete game;
  }

  // A fresh game on the same folder reads each edited item from its file again.
  CGameBase* game = StartGame();
  ASSERT_NE(game, nullptr);
  Frames(game, 3);
  for (const SDone& d : done) {
    EXPECT_TRUE(ReadFile(d.path) != d.original) << d.kind << ": " << ItemName(d.item) << " was not saved";
    d.item.list->UnloadItem(d.item.index);
    CObject* reread = d.item.list->GetObjectAt(d.item.index);
    if (!reread) {
      ADD_FAILURE() << d.kind << ": " << ItemName(d.item) << " could not be read again";
      continue;
    }
    EXPECT_EQ(objecttest::TextWithoutIds(reread), d.text) << d.kind << ": " << ItemName(d.item);
  }
  delete game;
}

TEST_F(PropertyWindowGame, OpeningAndClosingUneditedChangesNoFile) {
  InOwnProcess(&PropertyWindowGame::OpenEverythingUnedited);
}

TEST_F(PropertyWindowGame, AnEditOfEachRowKindIsSavedAtCloseAndReadAfterARestart) {
  InOwnProcess(&PropertyWindowGame::EditEachRowKindAndRestart);
}

// A level's number field as a person uses it: clicked, digits typed one by one (each on its
// way into the field's range of 70 to 400), the up arrow clicked; the window closed and the
// level read again from its file.
void PropertyWindowGame::TypeIntoANumberFieldAndSave() {
  CGameBase* game = StartGame();
  ASSERT_NE(game, nullptr);
  Frames(game, 5);
  CPropTazelLevelSet* set = GetLevelSetList().GetAt(1);
  ASSERT_NE(set, nullptr);
  ASSERT_NE(set->GetLevel(0), nullptr);
  CEditorPropertyWindow* w = Open(game, set->GetLevel(0), set);
  ASSERT_NE(w, nullptr);
  CJNumberField* field = nullptr;
  for (CPropertyEditor* row : w->GetRows()) {
    auto* number = As<CFloatPropertyEditor>(row);
    if (number && number->GetDescriptor()->GetName() == "Conveyor Belt Speed Modifier")
      field = number->GetNumberField();
  }
  ASSERT_NE(field, nullptr);
  ASSERT_TRUE(field->IsEnabled());
  const auto Post = [&](uint32_t message, uintptr_t wParam, const CRect& on) {
    const int32_t x = (on.left + on.right) / 2, y = (on.top + on.bottom) / 2;
    if (message != port::WM_CHAR)
      port::PostWindowMessage(MainWindowHandle(), port::WM_MOUSEMOVE, 0, port::MakeLParam(x, y));
    port::PostWindowMessage(MainWindowHandle(), message, wParam,
                            message == port::WM_CHAR ? 1 : port::MakeLParam(x, y));
    Frames(game, 2);
  };
  const auto Click = [&](CJWindow* on) {
    Post(port::WM_LBUTTONDOWN, port::MK_LBUTTON, on->GetScreenRect());
    Post(port::WM_LBUTTONUP, 0, on->GetScreenRect());
  };
  Click(field->GetTextEdit());
  ASSERT_TRUE(field->GetTextEdit()->IsActive());
  Post(port::WM_CHAR, 1, CRect{});  // Ctrl+A
  for (char c : std::string("150")) {
    Post(port::WM_CHAR, uintptr_t(c), CRect{});
    EXPECT_NE(field->GetTitle().FindChar(c), -1) << "the typed " << c << " does not show";
  }
  EXPECT_STREQ(field->GetTitleText(), "150");
  EXPECT_FLOAT_EQ(set->GetLevel(0)->m_fConveyorBeltSpeedModifier, 150.0f);
  Click(field->GetUpButton());
  EXPECT_STREQ(field->GetTitleText(), "151") << "no padded zeros after the arrow";
  CloseWindow(game);
  GetLevelSetList().UnloadItem(1);
  CPropTazelLevelSet* reread = GetLevelSetList().GetAt(1);
  ASSERT_NE(reread, nullptr);
  ASSERT_NE(reread->GetLevel(0), nullptr);
  EXPECT_FLOAT_EQ(reread->GetLevel(0)->m_fConveyorBeltSpeedModifier, 151.0f);
  delete game;
}

TEST_F(PropertyWindowGame, ANumberTypedIntoAFieldIsWhatIsSaved) {
  InOwnProcess(&PropertyWindowGame::TypeIntoANumberFieldAndSave);
}
