// What the worms see of the game in a board test: a current level set of one level, a visible
// click-on-glyph area and the level in progress they score and count on (the board stays the
// test's own).
#pragma once

#include "game/BoardState.h"
#include "game/ClickArea.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "player/LevelInProgress.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "vector/Polygon2D.h"

namespace boardtest {

class WormWorld {
 public:
  void SetUp(CLevelInProgressBoard* board) {
    CLevelInProgress::SetInstanceForTest(&m_Level);
    SetLevelInProgressBoard(board);
    ShowLevel(true);
    auto* layout = new CPlayfieldLayout;
    auto* layer = new CPlayfieldLayer;
    m_pArea = new CPropTazelClickOnGlyphArea;
    layer->AddProp(m_pArea);
    layout->AddLayer(layer);
    GetPlayfieldStack().Push(layout);
    SetArea(-10000.0f, -10000.0f, 10000.0f, 10000.0f);
  }
  void TearDown() {
    GetPlayfieldStack().Clear();
    GetLevelSetList().RemoveAll();
    CLevelInProgress::SetInstanceForTest(nullptr);
  }
  void SetArea(float left, float top, float right, float bottom) {
    Polygon2D& outline = m_pArea->GetPolygonRef();
    outline.Clear();
    const FPoint corners[] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    outline.AppendPoints(corners, 4);
    outline.Close();
  }
  // Without a current level no worm comes.
  void ShowLevel(bool on) {
    GetLevelSetList().RemoveAll();
    if (!on) return;
    GetLevelSetList().SetSource(nullptr, "Resources/NoLevelSets", 0);
    GetLevelSetList().GetCount();
    auto* set = new CPropTazelLevelSet;
    auto* level = new CPropTazelLevelStyleSheet;
    level->SetRecentlyEditedGlyph(0);
    set->InsertLevel(0, level);
    GetLevelSetList().AddWithObject(set, DString("Worms"));
  }
  int Eaten() const { return static_cast<int>(m_Level.m_LevelStats.m_PiecesEatenByWorm); }
  int Stomped() const { return static_cast<int>(m_Level.m_LevelStats.m_WormsStomped); }

  CLevelInProgress m_Level;
  CPropTazelClickOnGlyphArea* m_pArea = nullptr;
};

}  // namespace boardtest
