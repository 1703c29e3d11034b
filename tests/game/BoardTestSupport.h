// What the board tests share: the board content in the lists (once per process, before the
// grid templates are built), the game manager with real key props, the tuning data and a small
// target.
#pragma once

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BoardContentState.h"
#include "GameManagerState.h"
#include "frame/DirtyRectFrame.h"
#include "frame/Frame.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "game/BoardLists.h"
#include "game/BoardPrimitive.h"
#include "game/BoardServices.h"
#include "game/BoardState.h"
#include "game/ClickArea.h"
#include "game/GridTypes.h"
#include "game/LevelProp.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "game/Shape.h"
#include "game/ShapePlaySet.h"
#include "game/ShapeStyleSheet.h"
#include "game/TazelData.h"
#include "game/elements/FloatingScore.h"
#include "game/elements/Obelisk.h"
#include "object/ArrayProperty.h"
#include "object/ResourceList.h"
#include "platform/ScreenFrame.h"
#include "player/LevelInProgress.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "support/TestSupport.h"

namespace boardtest {

// The floating scores a layer shows (the current layout's top layer takes them), as numbers,
// oldest first.
inline std::vector<int32_t> FloatingScoresOn(CPlayfieldLayer* layer) {
  std::vector<int32_t> scores;
  for (uint32_t i = 0; layer && i < layer->GetPropCount(); ++i)
    if (auto* score = dynamic_cast<CPropTazelFloatingScore*>(layer->GetProp(i))) {
      std::string digits;
      for (const char* c = score->m_Text.m_Localized.GetText(); c && *c; ++c)
        if (*c >= '0' && *c <= '9') digits += *c;
      scores.push_back(digits.empty() ? -1 : std::stoi(digits));
    }
  return scores;
}

// The click-on-glyph area's outline as the rectangle: the searches and the worms take shapes
// only inside the visible area.
inline void SetClickAreaRect(CPropTazelClickOnGlyphArea* area, float left, float top, float right,
                             float bottom) {
  const FPoint corners[] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
  area->GetPolygonRef().Clear();  // a new polygon prop has an outline of its own
  area->GetPolygonRef().AppendPoints(corners, 4);
  area->GetPolygonRef().Close();
}

// An area over every point a test uses, on the layer (which owns it).
inline CPropTazelClickOnGlyphArea* AddClickAreaEverywhere(CPlayfieldLayer* layer) {
  auto* area = new CPropTazelClickOnGlyphArea;
  SetClickAreaRect(area, -100000.0f, -100000.0f, 100000.0f, 100000.0f);
  layer->AddProp(area);
  return area;
}

// The common tuning data at its defaults among the general objects, as the game's data holds
// it, for a test that draws or plays the board outside BoardFixture; the general objects go
// with it.
class CommonTuningData {
 public:
  CommonTuningData() {
    CResourceList<CObject>::GetObjectList().AddWithObject(new CTazelData, DString("CommonTazelData"));
    ForgetCommonTazelDataForTest();
  }
  ~CommonTuningData() {
    CResourceList<CObject>::GetObjectList().DeleteAllEntries();
    ForgetCommonTazelDataForTest();
  }
  CommonTuningData(const CommonTuningData&) = delete;
  CommonTuningData& operator=(const CommonTuningData&) = delete;
};

// The board content in memory, the templates built over it.
inline void EnsureBoardContent() {
  if (BoardContentInstalled()) return;
  // Whatever a game application left in the lists goes first, and the grids built over it.
  DiscardGridTypes();
  for (CResourceListBase* list : std::initializer_list<CResourceListBase*>{
           &GetPrimitiveStyleSheetList(), &GetShapeStyleSheetList(), &GetShapePlaySetList()}) {
    list->DeleteAllEntries();
    list->SetSource(nullptr, "Resources/NoBoardContent", 0);
    list->GetCount();
  }
  InstallBoardContent();
  GetGridType(0);
  BoardContentInstalled() = true;
}

inline int32_t PrimitiveStyle(const char* name) { return GetPrimitiveStyleSheetList().Find(name); }
inline int32_t ShapeStyle(const char* name) { return GetShapeStyleSheetList().Find(name); }

// Frames of a given size, frame i filled with red 10 x (i + 1).
class CBandSequence : public CSequence {
 public:
  CBandSequence(uint32_t count, int32_t width, int32_t height) {
    for (uint32_t i = 0; i < count; ++i) {
      auto frame = std::make_unique<CFrame>();
      frame->Create(width, height, 32);
      frame->FillAll(CColor::CColorRGBA(static_cast<uint8_t>(10 * (i + 1)), 0, 0, 255));
      m_Frames.push_back(std::move(frame));
    }
  }
  ClassInfo* GetClassInfo() const override { return CSequence::SGetClassInfo(); }
  CFrame* GetFrame(uint32_t index) override {
    return index < m_Frames.size() ? m_Frames[index].get() : nullptr;
  }
  uint32_t GetFrameCount() override { return static_cast<uint32_t>(m_Frames.size()); }
  std::vector<std::unique_ptr<CFrame>> m_Frames;
};

// The board content's play set of the tiling, named after it; else one made once per process.
inline int32_t GridPlaySet(int32_t grid) {
  const int32_t named = GetShapePlaySetList().Find(GetGridTypeNames().GetItemNameText(grid));
  if (named > 0 && GetShapePlaySetList().GetAt(named)->m_GridForSet == grid) return named;
  const std::string name = "Tiling " + std::to_string(grid);
  const int32_t found = GetShapePlaySetList().Find(name.c_str());
  if (found > 0) return found;
  auto* set = new CPropTazelShapePlaySet;
  set->m_GridForSet = grid;
  return GetShapePlaySetList().AddWithObject(set, DString(name.c_str()));
}

// The real game manager for one board test: a real obelisk and a real level prop (with no board
// until the test gives it one) as its key props, and
// the current level playing the tiling PlayGrid names (a level set of one level is made when
// no set is current).
class CBoardManager {
 public:
  CBoardManager() { Hold(); }
  ~CBoardManager() {
    if (m_bMadeSet) GetLevelSetList().DeleteAllEntries();
    if (m_bMadeBoard) GetSequenceList().RemoveAll();
  }
  CBoardManager(const CBoardManager&) = delete;
  CBoardManager& operator=(const CBoardManager&) = delete;
  void PlayGrid(int32_t grid) {
    CPropTazelLevelStyleSheet* level = GetCurrentLevelStyleSheet();
    if (!level) {
      if (!GetLevelSetList().IsEnumerated()) {
        GetLevelSetList().SetSource(nullptr, "Resources/NoLevelSets", 0);
        GetLevelSetList().GetCount();
      }
      auto* set = new CPropTazelLevelSet;
      set->InsertLevel(0, level = new CPropTazelLevelStyleSheet);
      GetGameManager().m_LevelSetIndex = GetLevelSetList().AddWithObject(set, DString("Board Level"));
      m_bMadeSet = true;
    }
    level->m_ShapeSetToPlay = grid < 0 ? 0u : static_cast<uint32_t>(GridPlaySet(grid));
  }
  void SetObelisk(bool on) {
    m_bObelisk = on;
    Hold();
  }
  // The level prop's board: one picture of the size as its "Board Sequence", the level at the
  // point (the board's top left).
  void GiveBoard(int32_t width, int32_t height, CIntPair at = CIntPair{0, 0}) {
    const std::string name = "Board " + std::to_string(width) + "x" + std::to_string(height);
    // Item 0 of a list is none.
    if (GetSequenceList().GetCount() == 0)
      GetSequenceList().AddWithObject(new CBandSequence(1, 8, 8), DString("!None"));
    int32_t index = GetSequenceList().Find(name.c_str());
    if (index <= 0)
      index = GetSequenceList().AddWithObject(new CBandSequence(1, width, height), DString(name.c_str()));
    m_LevelProp.DeleteBoardCaches();
    m_LevelProp.SetBoardSequence(index);
    m_LevelProp.SetInitialPositionInt(at);
    m_bMadeBoard = true;
  }
  void SetLevelProp(bool on) {
    m_bLevelProp = on;
    Hold();
  }
  // Another key prop in place of the manager's own (null: none of that kind).
  void Hold(EGameKeyProp kind, CProp* prop) {
    m_Held[kind] = prop;
    Hold();
  }
  // The key props again, after something made the manager look them up.
  void Hold() {
    GetGameManager().SetKeyProp(KEY_PROP_OBELISK, m_bObelisk ? &m_Obelisk : nullptr);
    GetGameManager().SetKeyProp(KEY_PROP_LEVEL, m_bLevelProp ? &m_LevelProp : nullptr);
    for (const auto& [kind, prop] : m_Held) GetGameManager().SetKeyProp(kind, prop);
  }

  // The credit the obelisk took for placements and fold-outs (the level in progress keeps it).
  static float ObeliskSuccess() { return CLevelInProgress::GetObeliskProgress().m_fSuccessLevel; }

  gametest::GameManagerState m_State;
  bool m_bObelisk = true;
  bool m_bLevelProp = true;
  bool m_bMadeSet = false;
  bool m_bMadeBoard = false;
  CPropTazelObelisk m_Obelisk;
  CPropTazelLevel m_LevelProp;
  std::map<EGameKeyProp, CProp*> m_Held;
};

// Installs the doubles, the common tuning data at its defaults, a fresh board and a level in
// progress for one test, in a folder of its own.
class BoardFixture : public ::testing::Test {
 protected:
  // Before the members of a derived fixture, which may hold a level in progress of their own.
  BoardFixture() { CLevelInProgress::SetInstanceForTest(&m_InProgress); }
  void SetUp() override {
    EnsureBoardContent();
    SetLevelInProgressBoard(&m_Board);
    m_pData = new CTazelData;
    CResourceList<CObject>::GetObjectList().AddWithObject(m_pData, DString("CommonTazelData"));
    ForgetCommonTazelDataForTest();
  }
  void TearDown() override {
    CResourceList<CObject>::GetObjectList().DeleteAllEntries();
    ForgetCommonTazelDataForTest();
    SetLevelInProgressBoard(nullptr);
    SetCurrentDirtyRectFrame(nullptr);
  }
  // The tuning data's fill of open cells by depth, from depth 1.
  void SetOpenFilledColours(std::initializer_list<CColor> colours) {
    auto* array = static_cast<ArrayProperty*>(
        CTazelData::SGetClassInfo()->FindProperty("Primitive Open Filled by Depth"));
    ASSERT_NE(array, nullptr);
    array->SetCount(m_pData, uint32_t(colours.size()), -1, true);
    uint32_t i = 0;
    for (const CColor& colour : colours) m_pData->m_pOpenFilledByDepth[i++] = colour;
  }
  // A board cell of a tiling at its builder's place, open in a glyph.
  CTazelPrimitive* OpenCell(uint32_t glyph, uint32_t grid, uint32_t u, uint32_t v, uint32_t w,
                            int32_t depth = 1) {
    CTazelPrimitive* cell = CreateBoardPrimitive(grid, u, v, w, PRIMITIVE_START_SCROLL);
    cell->SetPlayableDepth(depth);
    cell->RebuildOutline();
    m_Board.AddOpenPrimitive(glyph, cell);
    return cell;
  }

  testsupport::TempDataFolder m_Folder;
  CBoardManager m_Manager;
  CLevelInProgressBoard m_Board;
  // The attempt's records and the system mouse's carried shape (the board is m_Board); it
  // stops being the instance when it goes.
  CLevelInProgress m_InProgress;
  CTazelData* m_pData = nullptr;  // owned by the object list
};

}  // namespace boardtest
