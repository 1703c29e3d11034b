// The obelisk at its maximum over a 300-cell board, 12 insets, one hovered, the board changing
// every frame, in the same run:
//   ObeliskFrame           the obelisk's own way: the hovered inset and one more refit,
//                          the pre-composed tower redrawn only where an inset changed
//   ObeliskFrameRefitAll   the plain way: every inset refit and the tower composed again
//                          each frame
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchBoard.h"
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

using benchboard::kKites;
constexpr uint32_t kInsets = 12;

// Twelve insets of the one kite shape; the board's stamp is the frame number.
class CBenchObelisk : public CPropTazelObelisk {
 public:
  int64_t GetBoardStamp() override { return m_Stamp; }
  int32_t GetPlaySetKey() override { return 1; }
  void GetPlaySetKinds(std::vector<int32_t>& out) override { out.assign(kInsets, m_Kind); }
  int64_t m_Stamp = 0;
  int32_t m_Kind = 0;
};

// The kites' level with the tower and inset pictures, the kite shape shown on the insets.
struct SBoard : benchboard::SKitesLevel {
  SBoard() {
    CSequenceList& sequences = GetSequenceList();
    sequences.AddWithObject(new benchboard::CPicture(60, 260, CColor::CColorRGBA(140, 130, 100, 255)),
                            DString("Tower"));
    sequences.AddWithObject(new benchboard::CPicture(24, 24, CColor::CColorRGBA(200, 80, 40, 255)),
                            DString("Inset"));
    // The play set of the kites' tiling holds the kite shape.
    CShapePlaySetList& playSets = GetShapePlaySetList();
    for (int32_t i = 1; i < playSets.GetCount() && m_Kite == 0; ++i) {
      CPropTazelShapePlaySet* playSet = playSets.GetAt(i);
      if (playSet && playSet->m_GridForSet == int32_t(kKites) && playSet->GetTotalShapeCount() > 0)
        m_Kite = playSet->GetShape(0);
    }
    if (CPropTazelShapeStyleSheet* sheet = GetShapeStyleSheetList().GetAt(m_Kite))
      sheet->m_CenterSequence = sequences.Find("Inset");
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
  int32_t m_Kite = 0;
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
