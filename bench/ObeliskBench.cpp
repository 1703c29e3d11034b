// The obelisk at its maximum over a 300-cell board, 12 insets, one hovered, the board changing
// every frame, in the same run:
//   ObeliskFrame           the obelisk's own way: the hovered inset and one more refit,
//                          the pre-composed tower redrawn only where an inset changed
//   ObeliskFrameRefitAll   the plain way: every inset refit and the tower composed again
//                          each frame
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "frame/DirtyRectFrame.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "game/BoardLists.h"
#include "game/BoardPrimitive.h"
#include "game/BoardServices.h"
#include "game/GlyphStyleSheet.h"
#include "game/GridTypes.h"
#include "game/LevelProp.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "game/ShapePlaySet.h"
#include "game/ShapeStyleSheet.h"
#include "game/elements/Obelisk.h"
#include "platform/InputMessages.h"
#include "platform/ScreenFrame.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"

namespace {

constexpr uint32_t kKites = 0;
constexpr uint32_t kCells = 300;
constexpr uint32_t kInsets = 12;

class CPicture : public CSequence {
 public:
  CPicture(int32_t width, int32_t height, const CColor& colour) {
    m_Frame.Create(width, height, 32);
    m_Frame.FillAll(colour);
  }
  ClassInfo* GetClassInfo() const override { return CSequence::SGetClassInfo(); }
  CFrame* GetFrame(uint32_t index) override { return index == 0 ? &m_Frame : nullptr; }
  uint32_t GetFrameCount() override { return 1; }
  CFrame m_Frame;
};

class CManager : public CTazelGameManagerView {
 public:
  int32_t GetCurrentGridType() override { return int32_t(kKites); }
  CTazelLevelPropView* GetLevelProp() override { return m_pLevel; }
  int32_t GetMode() override { return 5; }
  CPropTazelLevel* m_pLevel = nullptr;
};

// Twelve insets of the one kite shape; the board's stamp is the frame number.
class CBenchObelisk : public CPropTazelObelisk {
 public:
  int64_t GetBoardStamp() override { return m_Stamp; }
  int32_t GetPlaySetKey() override { return 1; }
  void GetPlaySetKinds(std::vector<int32_t>& out) override { out.assign(kInsets, m_Kind); }
  int64_t m_Stamp = 0;
  int32_t m_Kind = 0;
};

struct SBoard {
  SBoard() {
    InstallBoardContent();
    GetGridType(0);
    SetGameManagerView(&m_Manager);
    CSequenceList& sequences = GetSequenceList();
    sequences.AddWithObject(new CPicture(1, 1, CColor::CColorRGBA(0, 0, 0, 0)), DString("!None"));
    sequences.AddWithObject(new CPicture(500, 477, CColor::CColorRGBA(30, 60, 90, 255)), DString("Board"));
    sequences.AddWithObject(new CPicture(60, 260, CColor::CColorRGBA(140, 130, 100, 255)), DString("Tower"));
    sequences.AddWithObject(new CPicture(24, 24, CColor::CColorRGBA(200, 80, 40, 255)), DString("Inset"));
    GetLevelSetList().SetSource(nullptr, "Resources/NoLevelSets", 0);
    GetLevelSetList().GetCount();
    auto* set = new CPropTazelLevelSet;
    m_pLevel = new CPropTazelLevelStyleSheet;
    m_pLevel->SetRecentlyEditedGlyph(0);
    set->InsertLevel(0, m_pLevel);
    GetLevelSetList().AddWithObject(set, DString("Bench"));
    CTazelGridType* grid = GetGridType(int32_t(kKites));
    CPropTazelGlyphStyleSheet* glyph = m_pLevel->GetGlyph(0);
    for (uint32_t i = 0; i < grid->GetTemplateCount() && glyph->GetNumPrimitives() < kCells; ++i) {
      CTazelPrimitive* place = grid->GetTemplateAt(i);
      if (!place || place->GetPositionRef().x > 480.0f || place->GetPositionRef().y > 460.0f) continue;
      auto* cell = new CTazelPrimitive;
      cell->SetGridPosition(kKites, place->GetGridU(), place->GetGridV(), place->GetGridW());
      cell->SetPlayableDepth(1);
      glyph->AddPrimitive(cell);
    }
    // The play set of the kites' tiling holds the kite shape.
    CShapePlaySetList& playSets = GetShapePlaySetList();
    for (int32_t i = 1; i < playSets.GetCount() && m_Kite == 0; ++i) {
      CPropTazelShapePlaySet* playSet = playSets.GetAt(i);
      if (playSet && playSet->m_GridForSet == int32_t(kKites) && playSet->GetTotalShapeCount() > 0)
        m_Kite = playSet->GetShape(0);
    }
    if (CPropTazelShapeStyleSheet* sheet = GetShapeStyleSheetList().GetAt(m_Kite))
      sheet->m_CenterSequence = sequences.Find("Inset");
    auto* layout = new CPlayfieldLayout;
    auto* layer = new CPlayfieldLayer;
    m_pProp = new CPropTazelLevel;
    m_pProp->SetName(DString("play level"));
    m_pProp->SetPlayMode(true);
    m_pProp->SetInitialPositionInt(CIntPair{0, 0});
    m_pProp->SetBoardSequence(sequences.Find("Board"));
    layer->AddProp(m_pProp);
    layout->AddLayer(layer);
    GetPlayfieldStack().Push(layout);
    m_Manager.m_pLevel = m_pProp;
    m_pProp->StartLevel();
    m_Target.Create(800, 600, 32);
    m_Target.SetBlitMode(1);
    SetCurrentDirtyRectFrame(&m_Target);
    m_pProp->LateUpdate(0.0f);
  }
  // An obelisk at its maximum with the middle inset hovered.
  CBenchObelisk* MakeObelisk(bool refitAll) {
    auto* obelisk = new CBenchObelisk;
    obelisk->m_Kind = m_Kite;
    obelisk->SetInitialPositionInt(CIntPair{700, 450});
    obelisk->m_TowerSequence = GetSequenceList().Find("Tower");
    obelisk->m_fTowerSlideRange = 240.0f;
    obelisk->m_EmbeddedShapesOffset = CFloatPair{30.0f, 250.0f};
    obelisk->SetFallPause(true);
    obelisk->SetRecomposeEveryFrame(refitAll);
    obelisk->Update(0.0f);
    CObeliskProgress& progress = obelisk->Progress();
    progress.m_fSuccessLevel = progress.m_fVisualSuccessPercent = 100.0f;
    progress.m_State = CObeliskProgress::STATE_AT_MAXIMUM;
    progress.m_RemainingMagicShapes = 10;
    obelisk->Update(0.0f);
    const FPoint tower = obelisk->GetTowerPosition();
    ObeliskInset* inset = obelisk->GetInset(kInsets / 2);
    CMouseMovedMessage move(0, CMessagePoint{0, 0}, CMessagePoint{0, 0});
    move.m_X = static_cast<int32_t>(tower.x + inset->m_fX);
    move.m_Y = static_cast<int32_t>(tower.y + inset->m_fY);
    obelisk->HandleMessage(&move);
    return obelisk;
  }
  CManager m_Manager;
  CPropTazelLevelStyleSheet* m_pLevel = nullptr;
  CPropTazelLevel* m_pProp = nullptr;
  int32_t m_Kite = 0;
  CDirtyRectFrame m_Target;
};

SBoard& Board() {
  static SBoard* s_Board = new SBoard;  // lives for the run
  return *s_Board;
}

void RunFrames(benchmark::State& state, bool refitAll) {
  SBoard& board = Board();
  CBenchObelisk* obelisk = board.MakeObelisk(refitAll);
  const uint64_t searches = obelisk->GetFitSearchCount();
  for (auto _ : state) {
    ++obelisk->m_Stamp;
    obelisk->Update(1.0f / 60.0f);
    obelisk->Draw();
    board.m_Target.ClearDirtyGrid();
  }
  state.counters["fits/frame"] = benchmark::Counter(
      static_cast<double>(obelisk->GetFitSearchCount() - searches) / static_cast<double>(state.iterations()));
  delete obelisk;
}

void BM_ObeliskFrame(benchmark::State& state) { RunFrames(state, false); }
BENCHMARK(BM_ObeliskFrame);

void BM_ObeliskFrameRefitAll(benchmark::State& state) { RunFrames(state, true); }
BENCHMARK(BM_ObeliskFrameRefitAll);

}  // namespace
