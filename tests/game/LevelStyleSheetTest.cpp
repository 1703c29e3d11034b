/*
 * Checks level sheets built in code or read from short texts: how a reveal text is shared out over
 * the glyphs, how the edited glyph's index is held in range, how metashape entries are filtered by
 * the grid in play, and which values a level or cell gets when its file leaves them out or gives
 * them too low. LevelWithGlyphs and LoadLevel hand their level to the test, which deletes it.
 * MetaShapeOfGrid adds to program-wide lists that are not emptied, so it looks for its earlier
 * work first.
 */
#include "game/LevelStyleSheet.h"

#include <string>

#include <gtest/gtest.h>

#include "BoardTestSupport.h"
#include "GameTestSupport.h"
#include "game/BoardPrimitive.h"
#include "game/GlyphStyleSheet.h"
#include "game/MetaShape.h"
#include "game/ShapePlaySet.h"
#include "game/ShapeStyleSheet.h"
#include "object/ObjectSaveLoad.h"
#include "support/TestSupport.h"

namespace {

// The first call makes the glyphs, since editing index count - 1 fills the level up to it. The
// second only moves the edited glyph back to 0.
CPropTazelLevelStyleSheet* LevelWithGlyphs(uint32_t count) {
  auto* level = new CPropTazelLevelStyleSheet();
  if (count > 0) level->SetRecentlyEditedGlyph(count - 1);
  level->SetRecentlyEditedGlyph(0);
  return level;
}

// The folder lasts only for this call, which is enough because the object is fully read by then.
// An object of another class is deleted and gives null, so tests check the result before using it.
CPropTazelLevelStyleSheet* LoadLevel(const std::string& text) {
  testsupport::TempDataFolder folder;
  folder.Write("Level.txt", text);
  CObject* object = LoadObjectFromFile(DString("Level.txt"), 0x20, false, nullptr, false);
  auto* level = dynamic_cast<CPropTazelLevelStyleSheet*>(object);
  if (level == nullptr) delete object;
  return level;
}

TEST(LevelStyleSheetTest, TheRevealTextGivesEachGlyphItsPhrase) {
  // clang-format off
  struct Case {
    const char* label;
    const char* text;
    uint32_t glyphs;
    // Both lists need one text for each glyph, because the loops index them by glyph.
    std::vector<std::string> before, after;
  } cases[] = {
      {"three phrases", "THE CAT | SAT\t|  DOWN \r\n", 3, {"", "", ""}, {"THE CAT", "SAT", "DOWN"}},
      {"extra pieces dropped", "A|B|C|D", 2, {"", ""}, {"A", "B"}},
      {"empty text empties glyph 0", "", 2, {"x", "y"}, {"", "y"}},
      {"later glyphs keep theirs", "ONLY", 3, {"x", "y", "z"}, {"ONLY", "y", "z"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CPropTazelLevelStyleSheet* level = LevelWithGlyphs(c.glyphs);
    for (uint32_t i = 0; i < c.glyphs; ++i)
      level->GetGlyph(static_cast<int32_t>(i))->SetRevealText(DString(c.before[i].c_str()));
    // Setting the text alone leaves the glyphs as they are; the next call cuts it at the bars,
    // trims blanks, tabs and line ends, and hands the pieces out from glyph 0. "A|B|C|D" on two
    // glyphs gives "A" and "B" and drops the rest.
    level->SetRevealText(DString(c.text));
    level->DistributeRevealText();
    for (uint32_t i = 0; i < c.glyphs; ++i)
      EXPECT_EQ(level->GetGlyph(static_cast<int32_t>(i))->GetRevealText().GetText(), c.after[i]) << i;
    delete level;
  }
}

TEST(LevelStyleSheetTest, TheEditedGlyphStaysInsideTheGlyphsAndBelowTheTextsLimit) {
  CPropTazelLevelStyleSheet* level = LoadLevel(
      "CPropTazelLevelStyleSheet\n{\n\tRecently Edited Glyph=7\n\tGlyphs=Array\n\t{\n"
      "\t\tGlyph=CPropTazelGlyphStyleSheet\n\t\t{\n\t\t\tName=One\n\t\t}\n"
      "\t\tGlyph=CPropTazelGlyphStyleSheet\n\t\t{\n\t\t\tName=Two\n\t\t}\n"
      "\t\tGlyph=CPropTazelGlyphStyleSheet\n\t\t{\n\t\t\tName=Three\n\t\t}\n\t}\n}\n");
  ASSERT_NE(level, nullptr);
  ASSERT_EQ(level->GetNumGlyphs(), 3u);
  // The 7 from the file is kept as read. Asking for glyph -1, the edited one, brings it down to 2,
  // the last of three, so this check has to come first.
  EXPECT_EQ(level->GetRecentlyEditedGlyph(), 7u);
  EXPECT_STREQ(level->GetGlyph(-1)->GetName().GetText(), "Three");
  EXPECT_EQ(level->GetRecentlyEditedGlyph(), 2u);

  // The limit itself is refused, and the level must not have grown on the way.
  EXPECT_FALSE(level->SetRecentlyEditedGlyph(CPropTazelLevelStyleSheet::kMaxGlyphs));
  EXPECT_EQ(level->GetNumGlyphs(), 3u);
  // Index 4 is past the three glyphs, so two new ones with the default name are added.
  EXPECT_TRUE(level->SetRecentlyEditedGlyph(4));
  ASSERT_EQ(level->GetNumGlyphs(), 5u);
  EXPECT_STREQ(level->GetGlyph(-1)->GetName().GetText(), "New Puzzle On Level");
  level->SwapGlyphs(0, 4);
  EXPECT_STREQ(level->GetGlyph(4)->GetName().GetText(), "One");
  delete level;

  CPropTazelLevelStyleSheet empty;
  // With no glyphs there is no last one to fall back on, so the answer is null.
  EXPECT_EQ(empty.GetGlyph(-1), nullptr);
}

// A metashape of the list whose one element is a kind of its own, dealt only by a play set of
// the grid (-1: by none); made once per process.
uint32_t MetaShapeOfGrid(int32_t grid) {
  // A metashape has no grid of its own: it follows from the play set that deals its element's
  // shape. So each figure gets a new shape, and for a grid of 0 or more a group and a play set
  // holding that shape.
  const std::string name = "Level Test Figure " + std::to_string(grid);
  CMetaShapeList& list = GetMetaShapeList();
  // Item 0 is none, as in the shipped list: an index past the end reads as it.
  if (list.GetCount() == 0) list.AddWithObject(new CTazelMetaShapeStyleSheet, DString("!None"));
  const int32_t found = list.Find(name.c_str());
  // Used again by later calls, as a second figure of the same name would only fill the lists.
  if (found >= 0) return uint32_t(found);
  const int32_t kind =
      GetShapeStyleSheetList().AddWithObject(new CPropTazelShapeStyleSheet, DString(name.c_str()));
  if (grid >= 0) {
    auto* group = new CPropTazelShapePriorityGroup;
    group->AddShape(kind);
    auto* set = new CPropTazelShapePlaySet;
    set->m_GridForSet = grid;
    set->AddPriorityGroup(group);
    GetShapePlaySetList().AddWithObject(set, DString(name.c_str()));
  }
  auto* element = new CTazelMetaShapeElement;
  element->m_ShapeType = kind;
  auto* figure = new CTazelMetaShapeStyleSheet;
  figure->AddElement(element);
  return uint32_t(list.AddWithObject(figure, DString(name.c_str())));
}

TEST(LevelStyleSheetTest, MetashapeEntriesCountForTheCurrentGridAndForAnyGrid) {
  testsupport::TempDataFolder folder;
  boardtest::EnsureBoardContent();
  boardtest::CBoardManager manager;
  // Grid 3 is in play, so of the three entries the one for grid 0 is passed over.
  manager.PlayGrid(3);
  const uint32_t onZero = MetaShapeOfGrid(0), anyGrid = MetaShapeOfGrid(-1), onThree = MetaShapeOfGrid(3);
  ASSERT_EQ(GetMetaShapeGridType(int32_t(onZero)), 0);
  ASSERT_EQ(GetMetaShapeGridType(int32_t(anyGrid)), -1);
  ASSERT_EQ(GetMetaShapeGridType(int32_t(onThree)), 3);

  CPropTazelLevelStyleSheet level;
  for (uint32_t metaShape : {onZero, anyGrid, onThree}) level.AddMetaShape(metaShape);
  EXPECT_EQ(level.GetNumMetaShapesForGrid(), 2u);
  // Positions count only the entries that fit: 0 is the level's second entry and 1 its third.
  // Position 2 is past them and gives 0, the list's "!None".
  EXPECT_EQ(level.GetMetaShapeForGrid(0), anyGrid);
  EXPECT_EQ(level.GetMetaShapeForGrid(1), onThree);
  EXPECT_EQ(level.GetMetaShapeForGrid(2), 0u);
  // Replaces the second entry, as position 0 means that one on grid 3. The next call names a
  // position past the two that fit, so it changes nothing and the total stays at 3.
  level.SetMetaShapeForGrid(0, 9999);  // no metashape there: it fits every grid
  level.SetMetaShapeForGrid(2, 30);
  EXPECT_EQ(level.GetMetaShapeForGrid(0), 9999u);
  EXPECT_EQ(level.GetNumMetaShapes(), 3u);
  manager.PlayGrid(0);
  // On grid 0 the first entry fits again, which shows that the 9999 did not overwrite it.
  EXPECT_EQ(level.GetMetaShapeForGrid(0), onZero);
}

// The rate must be normal both for a level made in code and for one read from a file that does not
// name it, while a rate given by name is kept.
TEST(LevelStyleSheetTest, ALevelWithoutAGenerateRateIsNormal) {
  CPropTazelLevelStyleSheet fresh;
  EXPECT_EQ(fresh.m_ConveyorGenerateRate, static_cast<uint32_t>(kGenerateNormal));
  CPropTazelLevelStyleSheet* plain = LoadLevel("CPropTazelLevelStyleSheet\n{\n\tName=Plain\n}\n");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->m_ConveyorGenerateRate, static_cast<uint32_t>(kGenerateNormal));
  EXPECT_FLOAT_EQ(plain->m_fConveyorBeltSpeedModifier, 100.0f);
  EXPECT_EQ(plain->m_FoldOutChance, 100u);
  delete plain;
  CPropTazelLevelStyleSheet* slow =
      LoadLevel("CPropTazelLevelStyleSheet\n{\n\tConveyor Generate Rate=Slowest\n}\n");
  ASSERT_NE(slow, nullptr);
  EXPECT_EQ(slow->m_ConveyorGenerateRate, static_cast<uint32_t>(kGenerateSlowest));
  delete slow;
}

// A depth below 1 would leave a cell that can never be played, so 0 and -4 are raised to 1 on
// reading, and 3 stays.
TEST(GlyphStyleSheetTest, ReadCellsArePlayableAtLeastOnce) {
  CPropTazelLevelStyleSheet* level = LoadLevel(
      "CPropTazelLevelStyleSheet\n{\n\tGlyphs=Array\n\t{\n\t\tGlyph=CPropTazelGlyphStyleSheet\n\t\t{\n"
      "\t\t\tPrimitives=Array\n\t\t\t{\n"
      "\t\t\t\tPrimitive=CTazelPrimitive\n\t\t\t\t{\n\t\t\t\t\tPlayable Depth=0\n\t\t\t\t}\n"
      "\t\t\t\tPrimitive=CTazelPrimitive\n\t\t\t\t{\n\t\t\t\t\tPlayable Depth=-4\n\t\t\t\t}\n"
      "\t\t\t\tPrimitive=CTazelPrimitive\n\t\t\t\t{\n\t\t\t\t\tPlayable Depth=3\n\t\t\t\t}\n"
      "\t\t\t}\n\t\t}\n\t}\n}\n");
  ASSERT_NE(level, nullptr);
  CPropTazelGlyphStyleSheet* glyph = level->GetGlyph(0);
  ASSERT_NE(glyph, nullptr);
  ASSERT_EQ(glyph->GetNumPrimitives(), 3u);
  const int32_t expected[] = {1, 1, 3};
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(glyph->GetPrimitive(i)->GetPlayableDepth(), expected[i]) << i;
  // The file gives the glyph no name, so it keeps the default one.
  EXPECT_STREQ(glyph->GetName().GetText(), "New Puzzle On Level");
  delete level;
}

}  // namespace
