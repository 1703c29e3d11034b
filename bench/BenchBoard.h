// What the board benchmarks share: one-colour pictures as sequences, a level of one 300-cell
// "Kites" glyph played by the prop "play level" on the playfield stack (with a click-on-glyph
// area around it), and Boost Graph's A*
// over points in the plane, the reference the path searches are measured against.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>

#include "frame/DirtyRectFrame.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "game/BoardLists.h"
#include "game/BoardPrimitive.h"
#include "game/BoardServices.h"
#include "game/ClickArea.h"
#include "game/GlyphStyleSheet.h"
#include "game/GridTypes.h"
#include "game/LevelProp.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "game/ShapePlaySet.h"
#include "game/TazelData.h"
#include "game/manager/GameManager.h"
#include "object/ResourceList.h"
#include "platform/ScreenFrame.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "vector/Polygon2D.h"

namespace benchboard {

// One frame of one colour, at every time.
class CPicture : public CSequence {
 public:
  CPicture(int32_t width, int32_t height, const CColor& colour) {
    m_Frame.Create(width, height, 32);
    m_Frame.FillAll(colour);
  }
  ClassInfo* GetClassInfo() const override { return CSequence::SGetClassInfo(); }
  CFrame* GetFrame(uint32_t index) override { return index == 0 ? &m_Frame : nullptr; }
  CFrame* GetFrameAtTime() override { return &m_Frame; }
  uint32_t GetFrameCount() override { return 1; }
  CFrame m_Frame;
};

// The board reads the game's common tuning data, which the game loads into its object list.
inline void EnsureCommonTuning() {
  CResourceList<CObject>& objects = CResourceList<CObject>::GetObjectList();
  if (objects.Find("CommonTazelData") >= 0) return;
  objects.AddWithObject(new CTazelData, DString("CommonTazelData"));
  ForgetCommonTazelDataForTest();
}

constexpr uint32_t kKites = 0;
constexpr uint32_t kKiteCells = 300;

// The level started and its board drawn once into an 800 x 600 dirty-rectangle frame, the
// current one. The sequence list holds "!None" and the 500 x 477 "Board" picture.
struct SKitesLevel {
  SKitesLevel() {
    EnsureCommonTuning();
    InstallBoardContent();
    GetGridType(0);
    GetSequenceList().AddWithObject(new CPicture(1, 1, CColor::CColorRGBA(0, 0, 0, 0)), DString("!None"));
    GetSequenceList().AddWithObject(new CPicture(500, 477, CColor::CColorRGBA(30, 60, 90, 255)),
                                    DString("Board"));
    GetLevelSetList().SetSource(nullptr, "Resources/NoLevelSets", 0);
    GetLevelSetList().GetCount();
    auto* set = new CPropTazelLevelSet;
    m_pLevel = new CPropTazelLevelStyleSheet;
    m_pLevel->SetRecentlyEditedGlyph(0);
    set->InsertLevel(0, m_pLevel);
    m_pLevel->m_ShapeSetToPlay =
        uint32_t(GetShapePlaySetList().Find(GetGridTypeNames().GetItemNameText(int32_t(kKites))));
    GetLevelSetList().AddWithObject(set, DString("Bench"));
    CTazelGridType* grid = GetGridType(int32_t(kKites));
    CPropTazelGlyphStyleSheet* glyph = m_pLevel->GetGlyph(0);
    for (uint32_t i = 0; i < grid->GetTemplateCount() && glyph->GetNumPrimitives() < kKiteCells; ++i) {
      CTazelPrimitive* place = grid->GetTemplateAt(i);
      if (!place || place->GetPositionRef().x > 480.0f || place->GetPositionRef().y > 460.0f) continue;
      auto* cell = new CTazelPrimitive;
      cell->SetGridPosition(kKites, place->GetGridU(), place->GetGridV(), place->GetGridW());
      cell->SetPlayableDepth(1);
      glyph->AddPrimitive(cell);
    }
    auto* layout = new CPlayfieldLayout;
    auto* layer = new CPlayfieldLayer;
    m_pProp = new CPropTazelLevel;
    m_pProp->SetName(DString("play level"));
    m_pProp->SetPlayMode(true);
    m_pProp->SetInitialPositionInt(CIntPair{0, 0});
    m_pProp->SetBoardSequence(GetSequenceList().Find("Board"));
    layer->AddProp(m_pProp);
    // A click-on-glyph area, as a play layout has one (the shape search looks only inside it),
    // reaching well past the board so that every placement the search weighs lies in it.
    auto* area = new CPropTazelClickOnGlyphArea;
    const FPoint corners[] = {
        {-2000.0f, -2000.0f}, {2500.0f, -2000.0f}, {2500.0f, 2500.0f}, {-2000.0f, 2500.0f}};
    Polygon2D outline;
    outline.AppendPoints(corners, 4);
    outline.Close();
    area->SetPolygon(&outline);
    layer->AddProp(area);
    layout->AddLayer(layer);
    GetPlayfieldStack().Push(layout);
    // The game manager plays it.
    GetGameManager().m_Mode = CGameManager::MODE_PLAY;
    GetGameManager().SetKeyProp(KEY_PROP_LEVEL, m_pProp);
    m_pProp->StartLevel();
    m_Target.Create(800, 600, 32);
    m_Target.SetBlitMode(1);
    SetCurrentDirtyRectFrame(&m_Target);
    m_pProp->LateUpdate(0.0f);
  }
  CPropTazelLevelStyleSheet* m_pLevel = nullptr;
  CPropTazelLevel* m_pProp = nullptr;
  CDirtyRectFrame m_Target;
};

// Boost Graph's A* between two of the points, by the straight-line distance, stopping at the
// goal as the engine's search does.
using AStarGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS, boost::no_property,
                                         boost::property<boost::edge_weight_t, float>>;

class CAStarOnPoints {
 public:
  explicit CAStarOnPoints(std::vector<FPoint> points)
      : m_Points(std::move(points)), m_Predecessors(m_Points.size()), m_Distances(m_Points.size()) {}
  static float Distance(const FPoint& a, const FPoint& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
  }
  const std::vector<FPoint>& Points() const { return m_Points; }
  // The goal's predecessor on the path found.
  size_t Search(const AStarGraph& graph, size_t start, size_t goal) {
    try {
      boost::astar_search(graph, start, Heuristic(&m_Points, goal),
                          boost::predecessor_map(&m_Predecessors[0])
                              .distance_map(&m_Distances[0])
                              .visitor(GoalVisitor(goal)));
    } catch (const FoundGoal&) {
    }
    return m_Predecessors[goal];
  }

 private:
  struct FoundGoal {};
  class GoalVisitor : public boost::default_astar_visitor {
   public:
    explicit GoalVisitor(size_t goal) : m_Goal(goal) {}
    template <class G>
    void examine_vertex(size_t vertex, const G&) {
      if (vertex == m_Goal) throw FoundGoal();
    }

   private:
    size_t m_Goal;
  };
  class Heuristic : public boost::astar_heuristic<AStarGraph, float> {
   public:
    Heuristic(const std::vector<FPoint>* points, size_t goal) : m_pPoints(points), m_Goal(goal) {}
    float operator()(size_t vertex) const { return Distance((*m_pPoints)[vertex], (*m_pPoints)[m_Goal]); }

   private:
    const std::vector<FPoint>* m_pPoints;
    size_t m_Goal;
  };

  std::vector<FPoint> m_Points;
  std::vector<size_t> m_Predecessors;
  std::vector<float> m_Distances;
};

}  // namespace benchboard
