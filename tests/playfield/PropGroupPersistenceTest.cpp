/*
 * Checks that the links between a prop group and its members survive being written to a text file
 * and read back, first for a single layer and then for a whole layout. Each test builds the
 * objects in an inner scope, saves them and lets them die, then loads the file and compares
 * pointers among the loaded objects. The link is held on both sides, so the tests ask the group
 * for its members and also ask for the group of a prop.
 */
#include <string>

#include <gtest/gtest.h>

#include "core/FileOpen.h"
#include "object/ObjectSaveLoad.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "script/SmallProps.h"
#include "support/TestSupport.h"

namespace {

// Sets the initial and the current position alike, so the prop starts out at its initial place.
// The caller must hand the result to a layer.
CProp* Named(const char* name, int32_t x, int32_t y) {
  auto* prop = new CProp;
  prop->SetName(name);
  prop->SetInitialPositionInt(CIntPair{x, y});
  prop->SetPositionInt(CIntPair{x, y});
  return prop;
}

}  // namespace

TEST(PropGroupFiles, MembershipSurvivesASaveAndLoadOnBothSides) {
  testsupport::TempDataFolder folder;
  const DString path(folder.File("Layer.txt").c_str());
  {
    // The scope destroys the original layer before the load, so links found later can only lead to
    // loaded objects.
    CPlayfieldLayer layer;
    layer.SetName("Front");
    CProp* a = Named("A", 10, 10);
    CProp* b = Named("B", 20, 20);
    auto* group = new CPropGroup;
    group->SetName("Both");
    layer.AppendProp(a);
    layer.AppendProp(b);
    layer.AppendProp(group);
    // This prop stays outside the group. The order of the appends fixes the indices used after the
    // load: A 0, B 1, the group 2, Alone 3.
    layer.AppendProp(Named("Alone", 30, 30));
    group->AddMember(a);
    group->AddMember(b);
    // Membership alone makes a prop report references, and the layer passes on what its props
    // report.
    EXPECT_TRUE(a->KeepsObjectReferences());
    EXPECT_TRUE(layer.KeepsObjectReferences());
    ASSERT_TRUE(layer.SaveToFile(path, kOpenUnchangedName));
  }
  const std::string text = folder.Read("Layer.txt");
  EXPECT_NE(text.find("Member Of Group=0x"), std::string::npos) << text;
  EXPECT_NE(text.find("Referenced Objects"), std::string::npos);
  CObject* loaded = LoadObjectFromFile(path, kOpenUnchangedName, false, nullptr, true);
  auto* layer = dynamic_cast<CPlayfieldLayer*>(loaded);
  ASSERT_NE(layer, nullptr);
  ASSERT_EQ(layer->GetPropCount(), 4u);
  auto* group = dynamic_cast<CPropGroup*>(layer->GetProp(2));
  ASSERT_NE(group, nullptr);
  const std::vector<CProp*> members = group->GetMembers();
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(members[0], layer->GetProp(0));
  EXPECT_EQ(members[1], layer->GetProp(1));
  EXPECT_EQ(CPropGroup::FindGroupOfProp(layer->GetProp(1)), group);
  EXPECT_EQ(CPropGroup::FindGroupOfProp(layer->GetProp(3)), nullptr);
  // Moving the group shifts its members by the same difference, here (+10, -5), so A goes from
  // (10, 10) to (20, 5).
  group->SetPosition(FPoint{410.0f, 295.0f});  // from (400, 300)
  FPoint at;
  layer->GetProp(0)->GetPosition(at);
  EXPECT_EQ(at.x, 20.0f);
  EXPECT_EQ(at.y, 5.0f);

  // A member that dies leaves the group at once; a group that dies frees its members.
  layer->RemovePropAt(0);
  // The removal moves the other props down by one: B is now at index 0, which the checks below
  // rely on.
  EXPECT_EQ(group->GetMembers().size(), 1u);
  layer->DeleteProp(group);
  EXPECT_EQ(CPropGroup::FindGroupOfProp(layer->GetProp(0)), nullptr);
  EXPECT_FALSE(layer->GetProp(0)->KeepsObjectReferences());
  delete loaded;
}

TEST(PropGroupFiles, ALayoutWithAGroupInOneLayerKeepsTheLinks) {
  testsupport::TempDataFolder folder;
  const DString path(folder.File("Layout.txt").c_str());
  {
    CPlayfieldLayout layout;
    layout.SetName("Grouped");
    auto* plain = new CPlayfieldLayer;
    plain->SetName("Back");
    plain->AppendProp(Named("Lone", 5, 5));
    layout.AddLayer(plain);
    // Asked before the second layer is added, to show that a layer without groups gives the layout
    // nothing to report.
    EXPECT_FALSE(layout.KeepsObjectReferences());
    auto* front = new CPlayfieldLayer;
    front->SetName("Front");
    CProp* a = Named("A", 10, 10);
    auto* group = new CPropGroup;
    front->AppendProp(a);
    front->AppendProp(group);
    group->AddMember(a);
    layout.AddLayer(front);
    EXPECT_TRUE(layout.KeepsObjectReferences());
    ASSERT_TRUE(layout.SaveToFile(path, kOpenUnchangedName));
  }
  const std::string text = folder.Read("Layout.txt");
  EXPECT_NE(text.find("Member Of Group=0x"), std::string::npos) << text;
  EXPECT_NE(text.find("Referenced Objects"), std::string::npos);
  CObject* loaded = LoadObjectFromFile(path, kOpenUnchangedName, false, nullptr, true);
  auto* layout = dynamic_cast<CPlayfieldLayout*>(loaded);
  ASSERT_NE(layout, nullptr);
  ASSERT_EQ(layout->GetLayerCount(), 2u);
  CPlayfieldLayer* front = layout->GetLayer(1);
  ASSERT_EQ(front->GetPropCount(), 2u);
  auto* group = dynamic_cast<CPropGroup*>(front->GetProp(1));
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->GetMembers().size(), 1u);
  EXPECT_EQ(group->GetMembers()[0], front->GetProp(0));
  // The prop in the layer without a group must not pick up a link from the other layer.
  EXPECT_EQ(CPropGroup::FindGroupOfProp(layout->GetLayer(0)->GetProp(0)), nullptr);
  delete loaded;
}
