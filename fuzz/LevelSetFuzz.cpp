// A user-made level set file ("Levels/*.VarnelOrv", the kind players pass around) as the game
// reads it: the set list and its summaries over the folder, the set loaded with the scripts
// that reach beyond the level removed, every level's glyphs, primitives and props asked for,
// levels swapped, inserted and deleted, and the set written back and read again.
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "game/BoardLists.h"
#include "game/BoardPrimitive.h"
#include "game/GlyphStyleSheet.h"
#include "game/LevelSet.h"
#include "game/LevelSetCache.h"
#include "game/LevelSetContent.h"
#include "game/LevelStyleSheet.h"

namespace {

const char kFile[] = "Levels/Fuzz.VarnelOrv";

void WriteSeeds(const std::string& folder) {
  {
    CPropTazelLevelSet* set = MakeTemplateLevelSet();
    if (set && set->SaveToFile(DString("template.txt"), 0x20))
      fuzz::WriteSeed(folder, "template.txt", fuzz::ReadFile("template.txt"));
    delete set;
  }
  {
    CPropTazelLevelSetUserMade set;
    set.SetName(DString("Mine"));
    for (int i = 0; i < 3; ++i) {
      auto* level = new CPropTazelLevelStyleSheet();
      level->m_Name.Format("Mine %d", i);
      level->SetRevealText(DString("ONE | TWO"));
      level->DistributeRevealText();
      set.InsertLevel(static_cast<uint32_t>(i), level);
    }
    if (set.SaveToFile(DString("mine.txt"), 0x20))
      fuzz::WriteSeed(folder, "user-made.txt", fuzz::ReadFile("mine.txt"));
  }
}

void Use(CPropTazelLevelSet& set) {
  set.GetName();
  set.GetSortRank();
  set.GetCurrentLevelIndex();
  const uint32_t levels = set.GetNumLevels();
  for (uint32_t i = 0; i < levels && i < 16; ++i) {
    CPropTazelLevelStyleSheet* level = set.GetLevel(static_cast<int32_t>(i));
    if (!level) continue;
    level->GetRevealText();
    level->GetNumMetaShapesForGrid();
    for (uint32_t g = 0; g < level->GetNumGlyphs() && g < 8; ++g) {
      CPropTazelGlyphStyleSheet* glyph = level->GetGlyph(static_cast<int32_t>(g));
      if (!glyph) continue;
      glyph->GetRevealText();
      glyph->GetRevealTransition();
      glyph->GetNextGlyphTransition();
      for (uint32_t p = 0; p < glyph->GetNumPrimitives() && p < 64; ++p) glyph->GetPrimitive(p);
      glyph->FindPrimitiveAt({100.0f, 100.0f});
      for (uint32_t kind = 0; kind < 4; ++kind) glyph->GetNumProps(kind);
    }
    level->SetRecentlyEditedGlyph(0);
  }
  set.GetLevel(-1);
  set.GetLevel(static_cast<int32_t>(levels) + 3);
  if (levels >= 2) set.SwapLevels(0, levels - 1);
  set.InsertLevel(0, nullptr);
  set.DeleteLevel(0);
  if (set.SaveToFile(DString("Levels/Written.VarnelOrv"), 0x20)) {
    CObject* slot = nullptr;
    delete GetLevelSetList().CreateObjectFromFile("Levels", "Written", &slot);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Start(WriteSeeds);
  // The shipped folder's template, and the board's lists the levels name.
  InstallBoardContent();
  SetUpGridTypes();
  WriteTemplateLevelSet(".");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Remove("Levels");
  fuzz::WriteFile(kFile, data, size);
  fuzz::Run([&] {
    CPropTazelLevelSetInfoCache::DestroyInstance();
    SetUpLevelSetList();
    CTazelLevelSetList& list = GetLevelSetList();
    list.GetCount();
    for (uint32_t i = 0; i < list.GetNumUserLevelSets(); ++i) {
      list.GetUserLevelSetFriendlyName(i);
      list.GetNumLevelsInUserLevelSet(i);
      const int32_t index = list.GetLevelSetIndexOfUserLevelSet(i);
      list.IsLooseLevelSetFile(index);
      if (CPropTazelLevelSet* set = list.GetAt(index)) Use(*set);
    }
  });
  CPropTazelLevelSetInfoCache::DestroyInstance();
  GetLevelSetList().SetSource(nullptr, "Resources/NoLevelSets", 0);
  GetLevelSetList().GetCount();
  return 0;
}
