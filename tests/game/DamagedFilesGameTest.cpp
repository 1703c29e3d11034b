// The game started over the content set with files a person damaged or edited by hand: a
// player's own level sets never stop a start and are never rewritten for being read, the
// content's files may carry a text editor's byte-order mark and either line end, and a
// content file that breaks off ends the run naming itself.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameFixture.h"
#include "core/ExitSavers.h"
#include "editor/SelectLevelSetWindow.h"
#include "game/LevelSet.h"
#include "game/manager/GameManager.h"
#include "player/PlayerProfileSet.h"
#include "port/Keys.h"
#include "ui/ListBox.h"

namespace {

namespace fs = std::filesystem;

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void Replace(std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

std::string WithLfLineEnds(std::string text) {
  std::string out;
  for (char c : text)
    if (c != '\r') out.push_back(c);
  return out;
}

const std::string kMark = "\xEF\xBB\xBF";

class DamagedFilesGameTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    InstallEditorHooks();
  }
  // The player's own copy of the content's "Demo" set under another name.
  std::string OwnSet(const char* name) {
    std::string text = ReadWhole(std::string(TROVEL_DATA_DIR) + "/Resources/LevelSets/Demo.VarnelOrv");
    Replace(text, "CPropTazelLevelSet\r\n", "CPropTazelLevelSetUserMade\r\n");
    Replace(text, "\tName=Demo\r\n", std::string("\tName=") + name + "\r\n");
    return text;
  }
  std::string Data(const std::string& relative) { return m_Folder.File("Data/" + relative); }
  static CSelectLevelSetWindow* FindSelection(CJWindow* root) {
    for (CJWindow* w = root ? root->GetFirstChild() : nullptr; w; w = w->GetNextSibling())
      if (auto* window = dynamic_cast<CSelectLevelSetWindow*>(w)) return window;
    return nullptr;
  }
};

// The player's own files, damaged, in one start: level sets, and "Player.dat" with one byte
// changed inside the chosen set's record, which the start reads around and keeps aside with a
// word to the person before the first save writes over it.
TEST_F(DamagedFilesGameTest, APlayersDamagedFilesNeverStopAStartAndNoSetIsWrittenForBeingRead) {
  struct Case {
    const char* file;
    std::string bytes;
    const char* name;  // the set's name as listed; null: damaged, listed nowhere
  };
  std::mt19937 random(39);
  std::string junk;
  for (int i = 0; i < 2000; ++i) junk.push_back(static_cast<char>(random()));
  std::string missing = OwnSet("Missing");
  Replace(missing, "Shape Set To Play=Demo Rhombuses", "Shape Set To Play=No Such Shapes");
  std::string future = OwnSet("Future");
  Replace(future, "CPropTazelLevelSetUserMade\r\n", "CPropTazelLevelSetFromTheFuture\r\n");
  const std::string cut = OwnSet("Cut");
  const std::vector<Case> cases = {
      {"My Own Set.VarnelOrv", junk, nullptr},
      {"Cut.VarnelOrv", cut.substr(0, cut.size() / 2), nullptr},
      {"Missing.VarnelOrv", missing, nullptr},
      {"Future.VarnelOrv", future, nullptr},
      {"Unix.VarnelOrv", WithLfLineEnds(OwnSet("Unix")) + "Unknown Line Of A Later Version=1\n", "Unix"},
      {"Marked.VarnelOrv", kMark + OwnSet("Marked"), "Marked"},
  };
  for (const Case& c : cases) m_Folder.Write(std::string("Levels/") + c.file, c.bytes);
  CPlayerProfileSet* players = CPlayerProfileSet::GetInstance();
  players->LoadPlayerFile();
  players->AddPlayer(DString("Ada"));
  players->GetCurrentProfile()->SetIntegerVariable("level set", 4);
  ASSERT_TRUE(players->Save());
  std::string damagedPlayers = m_Folder.Read("Player.dat");
  Replace(damagedPlayers, "Name=level set", "Nbme=level set");
  m_Folder.Write("Player.dat", damagedPlayers);

  testsupport::FatalCapture capture;
  players->LoadPlayerFile();  // as the run's first use of its players
  CGameBase* game = nullptr;
  ASSERT_EQ(testsupport::CaptureExit([&] { game = CreateGameApplication(); }), INT32_MIN)
      << "the start ended";
  ASSERT_NE(game, nullptr);
  Frames(game, 10);
  EXPECT_EQ(TopName(), "MenuMain");
  int toldOfPlayers = 0;
  for (const testsupport::CapturedBox& box : capture.Boxes())
    if (box.Title == "Player Data") {
      ++toldOfPlayers;
      EXPECT_NE(box.Text.find("kept as \"Player.dat.bad\""), std::string::npos) << box.Text;
    }
  EXPECT_EQ(toldOfPlayers, 1);
  EXPECT_EQ(m_Folder.Read("Player.dat.bad"), damagedPlayers);
  ASSERT_EQ(players->GetPlayerCount(), 1u) << "the rest of the file is read";
  CreatePlayer(game, "Ada");  // "Play" asks for a player first

  // The selection window sums up every set, which reads each one.
  Click(game, 400, 490);
  CSelectLevelSetWindow* window = FindSelection(game->GetRootWindow());
  ASSERT_NE(window, nullptr);
  std::map<std::string, int32_t> rows;
  for (int32_t r = 0; r < window->GetListBox()->GetRowCount(); ++r) {
    DString text;
    window->GetListBox()->GetRowText(text, r);
    const std::string row = text.GetText();
    rows[row.substr(0, row.find('\t'))] = r;
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    int said = 0;
    for (const testsupport::CapturedBox& box : capture.Boxes())
      if (box.Text.find(std::string("./Levels/") + c.file) != std::string::npos) {
        EXPECT_EQ(box.Title, "Level Sets");
        ++said;
      }
    if (c.name == nullptr) {
      EXPECT_EQ(said, 1) << "told once which file it is";
      EXPECT_EQ(rows.count(""), 0u) << "no nameless row";
      for (const char* own : {"Missing", "Future", "Cut"}) EXPECT_EQ(rows.count(own), 0u) << own;
    } else {
      EXPECT_EQ(said, 0);
      EXPECT_EQ(rows.count(c.name), 1u) << "a good set is listed";
    }
  }
  EXPECT_EQ(rows.count("Demo"), 1u);

  // The set with LF line ends, and a line this version does not know, plays.
  ASSERT_EQ(rows.count("Unix"), 1u);
  window->GetListBox()->SelectRow(rows["Unix"], true);
  const auto enter = static_cast<port::LPARAM>(1u | (0x1Cu << 16));
  port::PostWindowMessage(port::GetMainWindow(), port::WM_KEYDOWN, port::VK_RETURN, enter);
  port::PostWindowMessage(port::GetMainWindow(), port::WM_KEYUP, port::VK_RETURN, enter | (3 << 30));
  Frames(game, 3);
  ASSERT_STREQ(GetLevelSetList().GetAt(GetGameManager().GetLevelSetIndex())->GetName().GetText(), "Unix");
  Click(game, 400, 330);
  EXPECT_EQ(TopName(), "PlayGame");
  Frames(game, 30);

  delete game;
  RunExitSavers();
  for (const Case& c : cases)
    EXPECT_EQ(m_Folder.Read(std::string("Levels/") + c.file), c.bytes) << c.file << " changed";
  EXPECT_NE(m_Folder.Read("Player.dat"), damagedPlayers) << "saved at exit";
  EXPECT_NE(m_Folder.Read("Player.dat").find("Name=Ada"), std::string::npos);
  EXPECT_EQ(m_Folder.Read("Player.dat.bad"), damagedPlayers) << "the copy stays as it was";
  GetGameManager().m_LevelSetIndex = 0;
}

std::string WithSpacesForTabs(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c == '\t')
      out += "    ";
    else
      out.push_back(c);
  return out;
}

// Content files as a text editor may save them: with UTF-8's mark, with LF line ends, with
// the tabs of the indent made spaces, or all of these; the others stay as shipped, CR LF.
TEST_F(DamagedFilesGameTest, ContentFilesWithAByteOrderMarkEitherLineEndOrSpacesStartAndPlay) {
  struct Edit {
    const char* file;
    std::string (*edit)(const std::string&);
  };
  const Edit edits[] = {
      {"Resources/Levels/MenuMain.PlayfieldLayout", [](const std::string& t) { return kMark + t; }},
      {"Resources/CommonTazelData.Object", [](const std::string& t) { return kMark + t; }},
      {"Resources/Levels/PlayGame.PlayfieldLayout", [](const std::string& t) { return WithLfLineEnds(t); }},
      {"Resources/LevelSets/Demo.VarnelOrv", [](const std::string& t) { return WithLfLineEnds(t); }},
      {"Resources/Levels/LevelSelect.PlayfieldLayout", &WithSpacesForTabs},
      {"Resources/LevelSets/Isis.VarnelOrv",
       [](const std::string& t) { return kMark + WithSpacesForTabs(WithLfLineEnds(t)); }},
  };
  const std::string shipped = ReadWhole(Data("Resources/Levels/Options.PlayfieldLayout"));
  ASSERT_NE(shipped.find("\r\n\t"), std::string::npos) << "shipped as CR LF with tabs";
  const std::string isisText = ReadWhole(Data("Resources/LevelSets/Isis.VarnelOrv"));
  uint32_t isisLevels = 0;
  for (size_t at = 0; (at = isisText.find("\r\n\t\tLevel=", at)) != std::string::npos; ++at) ++isisLevels;
  ASSERT_GT(isisLevels, 0u);
  for (const Edit& e : edits) {
    const std::string text = ReadWhole(Data(e.file));
    ASSERT_FALSE(text.empty()) << e.file;
    m_Folder.Write(std::string("Data/") + e.file, e.edit(text));
  }
  testsupport::FatalCapture capture;
  CGameBase* game = nullptr;
  ASSERT_EQ(testsupport::CaptureExit([&] { game = CreateGameApplication(); }), INT32_MIN);
  ASSERT_NE(game, nullptr);
  EXPECT_TRUE(capture.Boxes().empty()) << capture.Boxes()[0].Title << ": " << capture.Boxes()[0].Text;
  Frames(game, 10);
  EXPECT_EQ(TopName(), "MenuMain");
  const int32_t isis = GetLevelSetList().Find("Isis");
  ASSERT_GE(isis, 0);
  EXPECT_EQ(GetLevelSetList().GetAt(isis)->GetNumLevels(), isisLevels) << "every level of the set";
  CreatePlayer(game, "Ada");
  Click(game, 400, 330);
  EXPECT_EQ(TopName(), "PlayGame");
  Frames(game, 30);
  delete game;
}

TEST_F(DamagedFilesGameTest, AContentLayoutWithoutItsLastBraceEndsTheStartNamingTheFileAndTheLine) {
  const std::string file = "Resources/Levels/MenuMain.PlayfieldLayout";
  std::string text = ReadWhole(Data(file));
  // The layout's own closing brace: before the list of referenced objects, when the file keeps
  // one, which goes with it.
  text.erase(text.rfind('}', text.find("Referenced Objects")));
  m_Folder.Write("Data/" + file, text);
  const auto lines = std::count(text.begin(), text.end(), '\n');
  EXPECT_EXIT(CreateGameApplication(), ::testing::ExitedWithCode(255),
              "MenuMain\\.PlayfieldLayout\" is damaged: at line " + std::to_string(lines) +
                  " the text ends inside \"CPlayfieldLayout\", before its closing");
}

}  // namespace
