// "Player.dat" as the game reads it at start: the set loaded from the file (a damaged one kept
// aside), every profile's records, variables and high scores asked for, a player added and
// one deleted, then saved and read back.
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "player/PlayerProfile.h"
#include "player/PlayerProfileSet.h"
#include "player/PlayerRecords.h"

namespace {

const char* kFile = CPlayerProfileSet::kFileName;

void WriteSeeds(const std::string& folder) {
  {
    CPlayerProfileSet set;
    set.LoadPlayerFile();
    set.AddPlayer(DString("Ann"));
    set.AddPlayer(DString("Bob"));
    set.SetCurrentPlayer(1);
    CPlayerProfile* bob = set.GetCurrentProfile();
    for (uint32_t level = 0; level < 4; ++level) {
      CPlayerLevelStats* stats = bob->GetLevelStats(0, static_cast<int32_t>(level));
      stats->Unlock();
      stats->m_Successes = level;
      stats->m_fBestWinTime = 12.5f + static_cast<float>(level);
    }
    bob->SetIntegerVariable("rank", 3);
    bob->SetIntegerVariable("gender", 2);
    set.AddHighScore(DString("Bob"), 4200);
    set.AddHighScore(DString("Ann"), 900);
    set.Save();
    fuzz::WriteSeed(folder, "two-players.txt", fuzz::ReadFile(kFile));
  }
  fuzz::Remove(kFile);
  {
    CPlayerProfileSet set;
    set.LoadPlayerFile();
    set.Save();
    fuzz::WriteSeed(folder, "empty.txt", fuzz::ReadFile(kFile));
  }
}

// The folder holds only what this input made: its file and a damaged copy kept aside.
void ClearFolder() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(".", error))
    std::filesystem::remove_all(entry.path(), error);
}

void Use(CPlayerProfileSet& set) {
  for (uint32_t i = 0; i < set.GetPlayerCount() && i < 8; ++i) {
    CPlayerProfile* profile = set.GetProfile(i);
    set.GetPlayerName(i);
    if (!profile) continue;
    profile->GetIntegerVariable("rank");
    profile->SetIntegerVariable("fuzz", static_cast<int32_t>(i));
    profile->CountPlayedLevels();
    for (int32_t kind = 0; kind < 4; ++kind) profile->GetLevelStatistic(kind, 0, 1);
    profile->GetLevelStats(1, 2)->GetStatistic(1);
    profile->HasSuspendedGame(false);
    profile->HasSuspendedGame(true);
    set.FindHighScoreOfLastGame(profile);
  }
  set.GetPlayerName(set.GetPlayerCount());
  set.GetBestLevelStatistic(0, 0, 0);
  set.GetPlayerIndexForBestLevelStatistic(1, 0, 1);
  set.GetPlayerIndexRankedByTotal(0, 0);
  for (uint32_t i = 0; i < set.GetHighScoreCount() && i < 8; ++i) set.GetHighScore(i);
  set.AddHighScore(DString("Fuzz"), 77);
  set.AddPlayer(DString("Fuzz"));
  set.SetCurrentPlayer(set.GetPlayerCount() - 1);
  if (set.GetPlayerCount() > 1) set.DeletePlayer(0);
  set.Save();
  set.Reload();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Start(WriteSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ClearFolder();
  fuzz::WriteFile(kFile, data, size);
  fuzz::Run([&] {
    // Destroyed before the next input, saving on the way as at exit.
    CPlayerProfileSet set;
    CPlayerProfileSet::SetInstanceForTest(&set);
    set.LoadPlayerFile();
    Use(set);
    CPlayerProfileSet::SetInstanceForTest(nullptr);
  });
  CPlayerProfileSet::SetInstanceForTest(nullptr);
  return 0;
}
