/*
 * Points the level-set list at its folder, loads its sets and reports progress, and builds or
 * writes the template set. SetUpLevelSetList has to run before the loading calls, which work on
 * whatever the list then holds.
 */
#include "game/LevelSetContent.h"

#include <string>

#include "core/FileUtils.h"
#include "game/GlyphStyleSheet.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"

void SetUpLevelSetList() { GetLevelSetList().SetSource(nullptr, "Resources/LevelSets", 0); }

void LoadAllLevelSets() {
  CTazelLevelSetList& list = GetLevelSetList();
  const int32_t count = list.GetCount();
  // The result is dropped because GetAt is called for its side effect of loading the set.
  for (int32_t i = 0; i < count; ++i) list.GetAt(i);
}

int32_t GetLevelSetLoadedItemCount() {
  const CTazelLevelSetList& list = GetLevelSetList();
  const int32_t count = list.GetCount();
  if (count <= 0) return 0;
  // With 8 sets, 3 of them loaded, this gives 12 x 3 = 36. The early return keeps the division
  // from a zero count.
  return (100 / count) * static_cast<int32_t>(list.GetLoadedCount());
}

// The caller owns the returned set, and the set owns its level once InsertLevel has taken it.
CPropTazelLevelSet* MakeTemplateLevelSet() {
  auto* set = new CPropTazelLevelSet();
  set->ResetAllPropertiesToDefault();
  set->SetName(DString("Template"));
  auto* level = new CPropTazelLevelStyleSheet();
  level->ResetAllPropertiesToDefault();
  level->m_Name = "Template Level";
  level->SetRecentlyEditedGlyph(0);
  level->SetRevealText(DString("Template"));
  level->DistributeRevealText();
  if (set->InsertLevel(0, level) < 0) {
    delete set;
    return nullptr;
  }
  return set;
}

bool WriteTemplateLevelSet(const char* dataFolder) {
  std::string folder = dataFolder != nullptr ? dataFolder : "";
  // "out" and "out/" both give "out/Resources/LevelSets"; null or empty text gives a path relative
  // to the working folder.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  folder += "Resources/LevelSets";
  if (!CreateFolderChain(folder.c_str())) return false;
  CPropTazelLevelSet* set = MakeTemplateLevelSet();
  if (set == nullptr) return false;
  const bool saved = set->SaveToFile(DString((folder + "/Template.VarnelOrv").c_str()), 0x20);
  delete set;
  return saved;
}
