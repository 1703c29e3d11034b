// Every registered statement, run once in the running game with its expressions filled in:
// each one that saves or deletes a file (player data among them), ends the game, opens a
// window or the desktop's browser must have declared that reach where its class is
// registered, since that declaration is all that keeps it out of a set from outside.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "GameFixture.h"
#include "game/LevelSet.h"
#include "game/manager/GameManager.h"
#include "object/ClassList.h"
#include "object/ObjectPointerProperty.h"
#include "port/Process.h"
#include "script/GenericExpressions.h"
#include "script/Prop.h"
#include "script/Script.h"
#include "ui/JWindow.h"

namespace {

namespace fs = std::filesystem;

// Every file of the program folder with its bytes, the logs and the shipped data left out.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = fs::relative(entry.path(), folder).string();
    // The shipped data is the build's own: its lists may save what they load back there.
    if (name == "Data Build Log.txt" || name == "Error.txt" || name.rfind("Data/", 0) == 0) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    files[name] = bytes.str();
  }
  return files;
}

std::string Changes(const std::map<std::string, std::string>& before,
                    const std::map<std::string, std::string>& after) {
  std::string changed;
  for (const auto& [name, bytes] : before) {
    auto it = after.find(name);
    if (it == after.end())
      changed += " deleted " + name;
    else if (it->second != bytes)
      changed += " wrote " + name;
  }
  for (const auto& [name, bytes] : after)
    if (!before.count(name)) changed += " made " + name;
  return changed;
}

// Puts the folder back as the snapshot had it: the children share it.
void Restore(const std::string& folder, const std::map<std::string, std::string>& files) {
  for (const auto& [name, bytes] : Snapshot(folder))
    if (!files.count(name)) fs::remove(fs::path(folder) / name);
  for (const auto& [name, bytes] : files) {
    std::ofstream out(fs::path(folder) / name, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
}

int g_DesktopOpens = 0;
bool CountDesktopOpen(const char*) {
  ++g_DesktopOpens;
  return true;
}

std::vector<CJWindow*> TopLevelWindows(CGameBase* game) {
  std::vector<CJWindow*> windows;
  CJWindow* root = game->GetRootWindow();
  for (CJWindow* w = root ? root->GetFirstChild() : nullptr; w; w = w->GetNextSibling()) windows.push_back(w);
  return windows;
}

// Each expression slot gets the text "0": a name for the statements that want one, the first
// player or level for those that want a number.
void FillExpressionSlots(CObject* statement) {
  ClassInfo* info = statement->GetClassInfo();
  for (uint32_t i = 0; i < info->GetPropertyCount(); ++i) {
    auto* slot = dynamic_cast<CObjectPointerProperty*>(info->GetProperty(i));
    if (slot == nullptr || slot->GetPointer(statement) != nullptr) continue;
    if (!CExpressionText::SGetClassInfo()->IsDerivedFrom(slot->GetRequiredClass())) continue;
    auto* text = new CExpressionText;
    text->m_Constant = "0";
    slot->SetPointer(statement, text);
  }
}

using OutsideReachGameTest = GameFixture;

TEST_F(OutsideReachGameTest, EveryStatementThatReachesBeyondItsLevelDeclaresItAndIsRefusedFromOutside) {
  CGameBase* game = CreateGameApplication();
  ASSERT_NE(game, nullptr);
  Frames(game, 10);
  CreatePlayer(game, "Ada");  // player data to save, delete or send
  Click(game, 400, 330);      // "Play": a level in play for the statements about it
  Frames(game, 30);
  ASSERT_EQ(TopName(), "PlayGame");
  CProp* prop = GetPlayfieldStack().FindVisiblePropByName(DString("play level"));
  ASSERT_NE(prop, nullptr);
  const auto before = Snapshot(m_Folder.Path());
  const std::vector<CJWindow*> windowsBefore = TopLevelWindows(game);
  const port::DesktopOpener opener = port::SetDesktopOpener(&CountDesktopOpen);

  // Each statement runs in a program of its own, forked from the game as it stands here, so
  // that none meets what another left; the child says what the statement reached beyond it.
  std::set<std::string> reaching;
  std::vector<std::string> unfinished;
  int run = 0;
  CClassList* classes = GetClassList();
  for (int32_t c = 0; c < classes->GetCount(); ++c) {
    ClassInfo* info = classes->GetClassAt(c);
    if (info == nullptr || info->IsAbstract() || !info->IsDerivedFrom(CStatement::SGetClassInfo())) continue;
    ++run;
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeEnds[0]);
      alarm(30);
      std::string reached;
      auto* statement = dynamic_cast<CStatement*>(info->CreateObject());
      if (statement != nullptr) {
        statement->ResetAllPropertiesToDefault();
        FillExpressionSlots(statement);
        testsupport::FatalCapture capture;
        testsupport::CaptureExit([&] { CStatement::ExecuteForProp(statement, prop, 1.0f / 60.0f); });
        if (IsApplicationClosing()) reached += " ends the game";
        port::MSG message;
        while (port::PeekWindowMessage(&message))
          if (message.message == port::WM_CLOSE) reached += " ends the game";
        if (g_DesktopOpens > 0) reached += " opens the desktop's browser";
        for (CJWindow* window : TopLevelWindows(game))
          if (std::find(windowsBefore.begin(), windowsBefore.end(), window) == windowsBefore.end())
            reached += " opens a window";
        reached += Changes(before, Snapshot(m_Folder.Path()));
      }
      reached = "done" + reached;
      (void)!write(pipeEnds[1], reached.data(), reached.size());
      std::_Exit(0);
    }
    close(pipeEnds[1]);
    std::string said;
    char buffer[512];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, size_t(n));
    close(pipeEnds[0]);
    waitpid(child, nullptr, 0);
    Restore(m_Folder.Path(), before);
    // A child that ended before saying anything tells nothing of the statement's reach.
    if (said.rfind("done", 0) != 0) {
      unfinished.push_back(info->GetName());
      continue;
    }
    const std::string reached = said.substr(4);
    if (!reached.empty()) {
      reaching.insert(info->GetName());
      EXPECT_NE(info->GetOutsideReach(), 0u) << info->GetName() << ":" << reached;
      EXPECT_TRUE(IsClassRefusedInUntrustedData(info)) << info->GetName();
    }
  }
  EXPECT_TRUE(unfinished.empty()) << "ran out of their flow, these never finished: " << [&] {
    std::string names;
    for (const std::string& name : unfinished) names += " " + name;
    return names;
  }();
  port::SetDesktopOpener(opener);
  EXPECT_GT(run, 100) << "the registry's statements";
  // The two that save "Player.dat" and once slipped through, found by what they do.
  EXPECT_EQ(reaching.count("CStatementAddPlayer"), 1u);
  EXPECT_EQ(reaching.count("CStatementUnlockLevel"), 1u);
  delete game;
}

}  // namespace
