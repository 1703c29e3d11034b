/*
 * Checks how a glyph style sheet keeps its two prop lists, kinds 0 and 1, and its separate marker
 * list: finding, reordering and removing, then what a save and load keep. The fixture fills both
 * lists with named props, so an order can be compared as one joined string. The later tests build
 * their own sheets and send them through ReadBack, which writes a file, deletes the sheet and
 * loads a new one. A prop taken out of a sheet is deleted by the test itself.
 */
#include "game/GlyphStyleSheet.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "game/BoardPrimitive.h"
#include "object/ObjectSaveLoad.h"
#include "platform/sound/AudioObjects.h"
#include "playfield/ABTransition.h"
#include "script/Prop.h"
#include "script/PropShape.h"
#include "script/SmallProps.h"
#include "support/TestSupport.h"

namespace {

class GlyphProps : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 3; ++i) m_Revealed.push_back(Add(0, new CProp(), "r" + std::to_string(i)));
    for (int i = 0; i < 3; ++i) m_Board.push_back(Add(1, new CProp(), "b" + std::to_string(i)));
  }

  // Gives back the pointer it was handed, typed as CProp, so a caller that adds a subclass has to
  // cast it down again.
  CProp* Add(uint32_t kind, CProp* prop, const std::string& name) {
    prop->SetName(DString(name.c_str()));
    m_Glyph.AddProp(kind, prop);
    return prop;
  }

  // The comma goes in front of every name but the first, so three props give "r0,r1,r2" and an
  // empty list gives an empty string.
  std::string Order(uint32_t kind) const {
    std::string text;
    for (uint32_t i = 0; i < m_Glyph.GetNumProps(kind); ++i) {
      if (!text.empty()) text += ",";
      text += m_Glyph.GetProp(kind, i)->GetName().GetText();
    }
    return text;
  }

  CPropTazelGlyphStyleSheet m_Glyph;
  std::vector<CProp*> m_Revealed;
  std::vector<CProp*> m_Board;
};

TEST_F(GlyphProps, FindAnswersTheIndexInTheFirstListThatHoldsTheProp) {
  EXPECT_EQ(m_Glyph.FindProp(m_Revealed[2]), 2);
  // The index does not say which list it came from: b1 answers 1 just as r1 would.
  EXPECT_EQ(m_Glyph.FindProp(m_Board[1]), 1);
  CProp stranger;
  EXPECT_EQ(m_Glyph.FindProp(&stranger), -1);
  EXPECT_EQ(m_Glyph.FindProp(nullptr), -1);

  // A marker among the revealed props is found there; one in the marker list is found first.
  auto* stray = static_cast<CPropPositionMarker*>(Add(0, new CPropPositionMarker(), "stray"));
  EXPECT_EQ(m_Glyph.FindProp(stray), 3);
  auto* marker = new CPropPositionMarker();
  // This one only fills slot 0, so that the answer for the next marker is 1.
  m_Glyph.AddParticleMarker(new CPropPositionMarker());
  m_Glyph.AddParticleMarker(marker);
  EXPECT_EQ(m_Glyph.FindProp(marker), 1);
  m_Glyph.RemoveParticleMarker(marker);
  EXPECT_EQ(m_Glyph.GetNumParticleMarkers(), 1u);
  EXPECT_EQ(m_Glyph.FindProp(marker), -1);
  m_Glyph.RemoveParticleMarker(marker);  // absent: nothing happens
  EXPECT_EQ(m_Glyph.GetNumParticleMarkers(), 1u);
  delete marker;
}

TEST_F(GlyphProps, MovesReorderOnlyTheListThatHoldsTheProp) {
  struct Case {
    const char* name;
    bool (CPropTazelGlyphStyleSheet::*move)(CProp*);
    int index;
    const char* expected;
  };
  // clang-format off
  const Case cases[] = {
      {"end of the first",    &CPropTazelGlyphStyleSheet::MovePropToEnd,   0, "r1,r2,r0"},
      {"end of the last",     &CPropTazelGlyphStyleSheet::MovePropToEnd,   2, "r0,r1,r2"},
      {"start of the last",   &CPropTazelGlyphStyleSheet::MovePropToStart, 2, "r2,r0,r1"},
      {"start of the first",  &CPropTazelGlyphStyleSheet::MovePropToStart, 0, "r0,r1,r2"},
      {"later of the middle", &CPropTazelGlyphStyleSheet::MovePropLater,   1, "r0,r2,r1"},
      {"later of the last",   &CPropTazelGlyphStyleSheet::MovePropLater,   2, "r0,r1,r2"},
      {"earlier of the last", &CPropTazelGlyphStyleSheet::MovePropEarlier, 2, "r0,r2,r1"},
      {"earlier of entry 0",  &CPropTazelGlyphStyleSheet::MovePropEarlier, 0, "r0,r1,r2"},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Each row needs a fresh sheet, since a move would change the order the next row starts from.
    CPropTazelGlyphStyleSheet glyph;
    std::vector<CProp*> props;
    for (int i = 0; i < 3; ++i) {
      props.push_back(new CProp());
      props.back()->SetName(DString(("r" + std::to_string(i)).c_str()));
      glyph.AddProp(0, props.back());
    }
    glyph.AddProp(1, new CProp());
    // True means the prop was found, not that it moved: MovePropLater on r2 leaves r0,r1,r2 and
    // still answers true.
    EXPECT_TRUE((glyph.*c.move)(props[c.index])) << c.name;
    std::string order;
    for (uint32_t i = 0; i < glyph.GetNumProps(0); ++i)
      order += std::string(i ? "," : "") + glyph.GetProp(0, i)->GetName().GetText();
    EXPECT_EQ(order, c.expected) << c.name;
    EXPECT_EQ(glyph.GetNumProps(1), 1u) << c.name;
  }

  EXPECT_TRUE(m_Glyph.MovePropToStart(m_Board[2]));
  EXPECT_EQ(Order(1), "b2,b0,b1");
  EXPECT_EQ(Order(0), "r0,r1,r2");
  CProp stranger;
  for (auto move : {&CPropTazelGlyphStyleSheet::MovePropToEnd, &CPropTazelGlyphStyleSheet::MovePropToStart,
                    &CPropTazelGlyphStyleSheet::MovePropLater, &CPropTazelGlyphStyleSheet::MovePropEarlier}) {
    EXPECT_FALSE((m_Glyph.*move)(&stranger));
  }
}

TEST_F(GlyphProps, MarkersMoveInTheMarkerList) {
  auto* first = new CPropPositionMarker();
  auto* second = new CPropPositionMarker();
  m_Glyph.AddParticleMarker(first);
  m_Glyph.AddParticleMarker(second);
  EXPECT_TRUE(m_Glyph.MovePropToEnd(first));
  EXPECT_EQ(m_Glyph.GetParticleMarker(0), second);
  EXPECT_EQ(m_Glyph.GetParticleMarker(1), first);
}

TEST_F(GlyphProps, RemoveTakesThePropOutOfBothListsAndLeavesItAlive) {
  CProp* shared = Add(1, new CProp(), "shared");
  m_Glyph.AddProp(0, shared);
  // The same prop is now entry 3 of both lists, so this one call has to clear two entries.
  m_Glyph.RemoveProp(shared);
  EXPECT_EQ(Order(0), "r0,r1,r2");
  EXPECT_EQ(Order(1), "b0,b1,b2");
  EXPECT_EQ(m_Glyph.FindProp(shared), -1);
  EXPECT_EQ(shared->GetName(), DString("shared"));  // still alive: the glyph did not delete it
  delete shared;

  m_Glyph.RemoveProp(m_Revealed[0]);
  EXPECT_EQ(Order(0), "r1,r2");
  delete m_Revealed[0];
  EXPECT_EQ(m_Glyph.GetPropList(0)->m_Count, 2u);
  EXPECT_EQ(m_Glyph.GetPropList(1)->m_Count, 3u);
  EXPECT_EQ(m_Glyph.GetPropList(2), nullptr);
}

// A shape prop of that many points, outline width and outline alpha.
CPropShape* Shape(uint32_t points, float width, uint8_t alpha, const char* name) {
  auto* shape = new CPropShape();
  shape->SetName(DString(name));
  shape->m_Shape.Clear();
  for (uint32_t i = 0; i < points; ++i) {
    if (i == 0)
      shape->m_Shape.MoveTo(0.0f, 0.0f);
    else
      shape->m_Shape.LineTo(10.0f * i, 5.0f);
  }
  shape->m_fOutlineWidth = width;
  shape->m_OutlineColour = CColor::CColorRGBA(0, 0, 0, alpha);
  return shape;
}

// Takes over the sheet and deletes it after saving, so the argument must come from new or Clone;
// the caller owns the result. The file text has to be read before the return, because the folder
// object lives only in this call. Null comes back when loading yields nothing or another type.
CPropTazelGlyphStyleSheet* ReadBack(CPropTazelGlyphStyleSheet* glyph, std::string* text = nullptr) {
  testsupport::TempDataFolder folder;
  EXPECT_TRUE(glyph->SaveToFile(DString("Glyph.txt"), 0x20));
  delete glyph;
  if (text != nullptr) *text = folder.Read("Glyph.txt");
  CObject* object = LoadObjectFromFile(DString("Glyph.txt"), 0x20, false, nullptr, false);
  auto* read = dynamic_cast<CPropTazelGlyphStyleSheet*>(object);
  if (read == nullptr) delete object;
  return read;
}

std::string Names(CPropTazelGlyphStyleSheet* glyph, uint32_t kind) {
  std::string text;
  for (uint32_t i = 0; i < glyph->GetNumProps(kind); ++i) {
    text += std::string(i ? "," : "") + glyph->GetProp(kind, i)->GetName().GetText();
  }
  return text;
}

// The cases sit close to the limits for one-point shapes: width 0.25 with alpha 5 stays, while
// width 0.2 or alpha 4 is enough to be dropped. No points means dropped even with a wide, opaque
// outline, and two points stay even with width 0 and alpha 0.
TEST(GlyphStyleSheetRead, ShapePropsThatDrawNothingAreGoneAfterReading) {
  auto* glyph = new CPropTazelGlyphStyleSheet();
  glyph->AddProp(0, Shape(0, 2.0f, 255, "empty"));
  glyph->AddProp(0, Shape(1, 0.2f, 255, "thin dot"));
  glyph->AddProp(0, Shape(1, 0.25f, 5, "dot"));
  glyph->AddProp(0, Shape(1, 1.0f, 4, "faint dot"));
  glyph->AddProp(0, Shape(2, 0.0f, 0, "line"));
  auto* plain = new CProp();
  plain->SetName(DString("plain"));
  glyph->AddProp(0, plain);
  glyph->AddProp(1, Shape(3, 1.0f, 255, "kept"));
  // Two dropped shapes in a row at the end: a pass that skips the entry after a removal would
  // leave "tail 2" behind.
  glyph->AddProp(1, Shape(0, 1.0f, 255, "tail 1"));
  glyph->AddProp(1, Shape(1, 0.1f, 255, "tail 2"));
  glyph->AddParticleMarker(new CPropPositionMarker());

  CPropTazelGlyphStyleSheet* read = ReadBack(glyph);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(Names(read, 0), "dot,line,plain");
  EXPECT_EQ(Names(read, 1), "kept");
  EXPECT_EQ(read->GetNumParticleMarkers(), 1u);
  delete read;
}

TEST(GlyphStyleSheetRead, MissingTransitionsAreMadeOnceWithTheirDefaultsAndStored) {
  // What the two transitions name by default.
  GetSequenceList().AddWithObject(new CSequence(), "!None");
  GetSequenceList().AddWithObject(new CSequence(), "boardedge");
  for (const char* sound : {"!None", "AB Flip Start", "AB Flip Stop", "AB Burn Start", "AB Burn New"}) {
    GetAudioList().AddWithObject(new CAudioRandomFromSet(), sound);
  }
  CPropTazelGlyphStyleSheet glyph;
  // The first call makes the transition and the second returns the same object, so the names it
  // uses are registered before this line.
  CABTransition* reveal = glyph.GetRevealTransition();
  ASSERT_NE(reveal, nullptr);
  EXPECT_STREQ(reveal->GetClassInfo()->GetName(), "CABBurnTransition");
  EXPECT_EQ(glyph.GetRevealTransition(), reveal);
  CABTransition* next = glyph.GetNextGlyphTransition();
  ASSERT_NE(next, nullptr);
  EXPECT_STREQ(next->GetClassInfo()->GetName(), "CABFlipTransition");
  EXPECT_EQ(glyph.GetNextGlyphTransition(), next);

  // ReadBack deletes its argument and glyph lives on the stack, so a heap clone goes in its place.
  auto* copy = static_cast<CPropTazelGlyphStyleSheet*>(glyph.Clone());
  std::string text;
  CPropTazelGlyphStyleSheet* read = ReadBack(copy, &text);
  ASSERT_NE(read, nullptr);
  // The class names in the file are the proof of storing: a sheet read without a transition would
  // make a default burn one on request, and the check on stored would pass as well.
  EXPECT_NE(text.find("CABBurnTransition"), std::string::npos) << text;
  EXPECT_NE(text.find("CABFlipTransition"), std::string::npos) << text;
  CABTransition* stored = read->GetRevealTransition();
  ASSERT_NE(stored, nullptr);
  EXPECT_STREQ(stored->GetClassInfo()->GetName(), "CABBurnTransition");
  delete read;
  // Both lists are global, so they are emptied here to keep these entries from later tests.
  GetSequenceList().RemoveAll();
  GetAudioList().RemoveAll();
}

}  // namespace
