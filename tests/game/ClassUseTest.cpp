// Every class of the registry is met in the shipped game: used by an object that the game
// reaches from "MenuMain" by following references as it loads them (layouts, level sets,
// sequences, sounds, style sheets, and every list item they name in turn), or by the records
// the game writes itself during a short play ("Player.dat"), or by what the running game hangs
// on the props of the screens it shows. Abstract bases are left to the registry; what no
// shipped file can hold stands in the written list below with its reason.
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LevelPlayer.h"
#include "core/VirtualArray.h"
#include "game/elements/GamePlayMode.h"
#include "game/elements/TazelRank.h"
#include "object/ClassInfo.h"
#include "object/ClassList.h"
#include "object/ObjectPointerProperty.h"
#include "object/ObjectSaveLoad.h"
#include "object/ResourceList.h"
#include "object/ResourceReferenceProperty.h"
#include "player/PlayerProfileSet.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "ui/FrameOverlays.h"

namespace {

// Classes that no shipped file holds, each with why.
const std::map<std::string, std::string> kNotInContent = {
    // Made by the engine while it draws or plays, and never written to a file.
    {"CFrame", "an image in memory; pictures ship as TGA files"},
    {"CTGAFileIO", "the reader and writer of TGA files, chosen by a picture's extension"},
    {"CPaletteHolder", "the palette of an 8-bit picture; the content's pictures are 32-bit"},
    {"CBlitXParams", "the parameters of one transformed blit, made by the code that draws"},
    {"CProxyFrame", "proxy frames stand in for a frame while drawing"},
    {"CClippedProxyFrame", "proxy frames stand in for a frame while drawing"},
    {"COffsetProxyFrame", "proxy frames stand in for a frame while drawing"},
    {"COffsetClippedProxyFrame", "proxy frames stand in for a frame while drawing"},
    {"COpacityProxyFrame", "proxy frames stand in for a frame while drawing"},
    {"CBatchedProxyFrame", "proxy frames stand in for a frame while drawing"},
    {"CGrayscaleFrameProperty", "hung on a frame when it is first drawn grey; never written"},
    {"CMaxAlphaFrameProperty", "hung on a frame when a blit asks for it; never written"},
    {"CMipMapFrameProperty", "hung on a frame when it is first drawn scaled down; never written"},
    {"CWithShadowFrameProperty", "hung on a frame when it is first drawn with a shadow; never written"},
    {"CAggRenderingBufferFrameProperty",
     "hung on a texture when a shape is first filled with it; never written"},
    {"CFrameInfo", "held only in a sequence's built cache"},
    {"CSequenceFrameInfoList", "held only in a sequence's built cache"},
    {"CParticle", "one particle of a running system's pool"},
    {"CPropTazelFloatingScore", "the score that rises from a placed shape, made during play"},
    {"CPropTazelChainLightning", "a strike between two marked shapes, made during play"},
    {"CPropAutoDeleteWhenAttachedParticleSystemComplete", "carries a particle effect that play starts"},
    {"CFlashPlayer", "the window of a movie while it plays"},
    {"CMusicMixer", "the one mixer the game's root makes at start; the music statements feed it"},
    {"CShape2DFillRenderer", "made by a shape or polygon prop each time it fills (the menu's title frame)"},
    {"CShape2DOutlineRenderer", "made by a shape prop each time it outlines (the menu's title frame)"},
    {"CShape2DTexturedShapeRenderer",
     "made by a shape prop each time it fills with a texture (the title ribbon)"},
    {"CShape2DTexturedOutlineRenderer",
     "made by a shape prop each time it outlines with a texture (the menu's border)"},
    // Records that a longer play writes: the short play here reaches none.
    {"CTazelWorm", "a live worm, kept only in a game suspended while worms crawl"},
    {"CTazelWormWaypoint", "a live worm's cell, kept only in a game suspended while worms crawl"},
    {"CLevelSetInfoCache", "the level-set summaries cache that the editor's set chooser writes"},
    {"CLevelSetInfoCacheItem", "the level-set summaries cache that the editor's set chooser writes"},
    {"CPropTazelLevelSetInfoCache", "the cache of level-set names, rebuilt from the sets"},
    {"CPropTazelLevelSetInfoCacheItem", "the cache of level-set names, rebuilt from the sets"},
    // The editor's and the clipboard's own.
    {"CSelectedProp", "the editor's selection"},
    {"CSelectedProps", "the editor's selection"},
    {"CScrapBookData", "the editor's scrap book"},
    {"CSequenceOfCoordinates", "points the editor's sequence preview hangs on a sequence"},
    {"CShape2DContainer", "a shape on its way through the clipboard"},
    {"CPolygonPoints", "points on their way through the clipboard"},
    {"CStringWrappedInAnObject", "plain text on its way through the clipboard"},
    // The chain lightning's route finding, built afresh for each strike and never written.
    {"CWayPointMap", "the graph a chain lightning strike lays over the elements it may strike"},
    {"CWayPointPath", "a chain lightning strike's route request and its result"},
    {"CPathWayPoint", "a way point of a strike's graph"},
    {"CPathLineSegment", "a connection of a strike's graph"},
    {"CPathPointListListCache", "the point lists a strike's routes borrow"},
    {"CFPointList", "one route of a strike, borrowed from the strike's point lists"},
    // What no shipped file can hold to any purpose.
    {"CPropTazelLevelSetUserMade",
     "a player's own level set, made in the level-set window and kept under \"Levels/\""},
    {"CExpressionNumberOfPropsUsingStyleSheet",
     "counts style-sheeted props, of which the game has no kind: it would answer 0 everywhere"},
    {"CExpressionGetSuspendedGameStatistic",
     "answers 0 for every statistic: the welcome-back screen reads the suspended game otherwise"},
    {"CExpressionIsSelectableObjectAbove",
     "asks for buttons above a scrolling window, and the shipped windows scroll only text"},
    {"CExpressionIsSelectableObjectBelow",
     "asks for buttons below a scrolling window, and the shipped windows scroll only text"},
    // The tests' own.
    {"CMouseLogProp", "a prop of the start-up test that logs the mouse"},
};

// Records every class met on the way through the objects, and loads each list item a
// reference names (once) to go on through it.
class ClassWalk : public CPropertyVisitor {
 public:
  void Walk(CObject* object) {
    if (object && m_Walked.insert(object).second) object->Accept(this);
  }
  void VisitObject(CObject* object) override { m_Classes.insert(object->GetClassInfo()->GetName()); }
  void VisitReference(int32_t index, CProperty* descriptor, void* owner) override {
    auto* reference = dynamic_cast<CResourceReferencePropertyBase*>(descriptor);
    VirtualArray* list = reference ? reference->GetList(owner) : nullptr;
    if (!list || index < 0 || index >= list->GetCount()) return;
    if (list->HoldsObjects()) Walk(list->GetObjectAt(index));
  }
  void Keep(CObject* object) { m_Records.emplace_back(object); }
  std::set<std::string> m_Classes;

 private:
  std::vector<std::unique_ptr<CObject>> m_Records;
  std::set<CObject*> m_Walked;
};

// What the running game hangs on the props of the screens it shows (sequence players, chosen
// targets and the other plug-ins), met as those screens play.
void WalkLive(ClassWalk& walk) {
  CPlayfieldStack& stack = GetPlayfieldStack();
  for (uint32_t e = 0; e < stack.GetCount(); ++e) {
    CPlayfieldLayout* layout = stack.GetLayout(e);
    for (uint32_t l = 0; layout && l < layout->GetLayerCount(); ++l) {
      CPlayfieldLayer* layer = layout->GetLayer(l);
      for (uint32_t i = 0; layer && i < layer->GetPropCount(); ++i) {
        CProp* prop = layer->GetProp(i);
        CDynamicPropertyStore* store = prop ? prop->GetDynamicPropertyStore() : nullptr;
        for (uint32_t d = 0; store && d < store->GetCount(); ++d)
          if (auto* slot = dynamic_cast<CObjectPointerProperty*>(store->GetPropertyAt(d)))
            walk.Walk(slot->GetObject(prop));
      }
    }
  }
}

class ClassUseTest : public LevelPlayer {};

TEST_F(ClassUseTest, EveryRegisteredClassIsMetInTheShippedGameOrListed) {
  ClassWalk walk, live;
  {
    CGameBase* game = StartWithNewPlayer();
    ASSERT_NE(game, nullptr);
    // The map, where the guide walks to its chosen dot and the dots play their pictures.
    ClickAt(130, 490);
    Step(60);
    ASSERT_EQ(TopName(), "LevelSelect");
    WalkLive(live);
    ClickAt(400, 550);
    Step(10);
    ASSERT_EQ(TopName(), "MenuMain");
    ChooseLevelSet("Anubis");
    PressPlay();
    ASSERT_EQ(TopName(), "PlayGame");
    EXPECT_TRUE(PlayToWin());
    // The win's screen has its generators at work: rings ripple out beside the caption.
    Step(40);
    EXPECT_NE(GetPlayfieldStack().FindVisiblePropByName(DString("Ring")), nullptr);
    bool ring = false;
    for (int y = 150; y < 210 && !ring; ++y)
      for (int x = 200; x < 264 && !ring; ++x) ring = At(x, y).GetBlue() > 140;  // the band is 91
    EXPECT_TRUE(ring) << "a ring on the screen";
    WalkLive(live);
    CPlayfieldLayoutList& layouts = GetPlayfieldLayoutList();
    const int32_t menu = layouts.Find("MenuMain");
    ASSERT_GT(menu, 0);
    walk.Walk(layouts.GetObjectAt(menu));
    // The objects the game's code asks for by name ("CommonTazelData" and the other general
    // objects) are reached as it reaches them, from its start.
    CResourceList<CObject>& objects = CResourceList<CObject>::GetObjectList();
    for (int32_t i = 0; i < objects.GetCount(); ++i) walk.Walk(objects.GetObjectAt(i));
    for (int32_t i = 0; i < GetRankStyleSheetList().GetCount(); ++i)
      walk.Walk(GetRankStyleSheetList().GetObjectAt(i));
    for (int32_t i = 0; i < GetPlayModeList().GetCount(); ++i) walk.Walk(GetPlayModeList().GetObjectAt(i));
    // The start-up picture's overlays, which the game's start asks for by name.
    CFrameOverlayOptionsList& overlays = GetFrameOverlayOptionsList();
    for (int32_t i = 0; i < overlays.GetCount(); ++i) walk.Walk(overlays.GetObjectAt(i));
    // Left in the middle of the next level: the game keeps it for the player at exit.
    ClickAt(400, 330);  // "Next"
    Step(10);
    MoveTo(795, 595);  // off the buttons: the next game of this program starts with no hover
    EXPECT_EQ(TopName(), "PlayGame");
    Pass(120);
    delete game;
  }
  // What the short play wrote itself (the player's records and the caches), read back as the
  // next start reads it.
  const auto started = std::filesystem::last_write_time(m_Folder.File("Trovel.CFG"));
  for (const auto& entry : std::filesystem::recursive_directory_iterator(m_Folder.File(""))) {
    if (!entry.is_regular_file() || entry.last_write_time() < started) continue;
    const std::string path = entry.path().string();
    // The sequences' built pictures and the pictures' caches are images, not object files.
    if (path.find("/Data/Resources/") != std::string::npos ||
        path.find("/Data/Cache/") != std::string::npos || entry.path().extension() == ".CFG" ||
        entry.path().extension() == ".Sequence")
      continue;
    CObject* record = LoadObjectFromFile(DString(path.c_str()), 0, false, nullptr, false);
    EXPECT_NE(record, nullptr) << path;
    walk.Walk(record);
    walk.Keep(record);
  }
  std::string unmet, stale;
  CClassList* registry = GetClassList();
  for (int32_t i = 0; i < registry->GetCount(); ++i) {
    ClassInfo* info = registry->GetClassAt(i);
    if (info->IsAbstract()) continue;
    const std::string name = info->GetName();
    const bool inFiles = walk.m_Classes.count(name) != 0;
    const bool met = inFiles || live.m_Classes.count(name) != 0;
    const bool listed = kNotInContent.count(name) != 0;
    if (!met && !listed) unmet += " " + name;
    // What the game makes as it runs may also be met on the live props; only a file that
    // holds a listed class proves the list wrong.
    if (inFiles && listed) stale += " " + name;
  }
  EXPECT_EQ(unmet, "") << "registered classes that the shipped game never uses";
  EXPECT_EQ(stale, "") << "listed as absent from the content, yet used by it";
}

}  // namespace
