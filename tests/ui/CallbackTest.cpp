/*
 * Checks callbacks bound to member functions and the small helper windows built around them: one
 * that runs a callback on closing, fades that change their parent's opacity, and a separator.
 * Fades advance only through Update on the root, so the tests pass time in explicit steps.
 */
#include "ui/Callback.h"

#include <gtest/gtest.h>

namespace {

struct Owner {
  void Run() { ++runs; }
  bool Enabled() { return enabled; }
  int runs = 0;
  // False, so that a queried answer differs from the true that a callback without a query reports.
  bool enabled = false;
};

}  // namespace

TEST(Callback, MemberCallbackCallsAndAsks) {
  Owner owner;
  CCallback* plain = MakeCallback(&owner, &Owner::Run);
  CCallback* queried = MakeCallback(&owner, &Owner::Run, &Owner::Enabled);
  plain->Invoke();
  queried->Invoke();
  EXPECT_EQ(owner.runs, 2);
  EXPECT_FALSE(plain->HasEnabledQuery());
  EXPECT_TRUE(plain->IsCommandEnabled());
  EXPECT_TRUE(queried->HasEnabledQuery());
  EXPECT_FALSE(queried->IsCommandEnabled());
  EXPECT_EQ(queried->GetCallbackValue(), 0);
  delete plain;
  delete queried;
}

TEST(Callback, CloseCallbackRunsOnceWithItsWindow) {
  Owner owner;
  auto* watched = new CJWindow(nullptr);
  // The helper hangs in the watched window as a child. Destroying that window takes the helper
  // along, and this runs the callback.
  watched->AddChild(new CJCloseCallbackWindow(MakeCallback(&owner, &Owner::Run)), 0, nullptr, -1000, -1000,
                    0);
  watched->Destroy();
  EXPECT_EQ(owner.runs, 1);
}

TEST(Callback, FadesEndAtTheirLimits) {
  CJWindow root(nullptr);
  auto* window = new CJWindow(&root);
  root.AddChild(window, 0, nullptr, 0, 0, 0);
  window->AddChild(new CJFadeOutAndCloseWindow(0.5f), 0, nullptr, -1000, -1000, 0);
  root.Update(0.25f);
  // Half of the 0.5 seconds has passed, so half of the opacity is left.
  EXPECT_FLOAT_EQ(window->GetOpacity(), 0.5f);
  ASSERT_EQ(root.GetFirstChild(), window);
  root.Update(0.25f);  // the window closes in this update
  EXPECT_EQ(root.GetFirstChild(), nullptr);

  auto* shown = new CJWindow(&root);
  root.AddChild(shown, 0, nullptr, 0, 0, 0);
  shown->AddChild(new CJFadeOutWindow(0.1f), 0, nullptr, -1000, -1000, 0);
  root.Update(1.0f);  // a long step still stops at 0
  EXPECT_FLOAT_EQ(shown->GetOpacity(), 0.0f);
  // A fade that has reached its limit removes itself from the window it was fading.
  EXPECT_FALSE(shown->HasChildren());
  shown->AddChild(new CJFadeInWindow(0.2f), 0, nullptr, -1000, -1000, 0);
  shown->SetOpacity(1.0f);
  // 0.3 seconds overshoot the fade's 0.2; the opacity must stop at 1.
  root.Update(0.3f);
  EXPECT_FLOAT_EQ(shown->GetOpacity(), 1.0f);
  EXPECT_FALSE(shown->HasChildren());
}

TEST(Callback, SeparatorStretchesAndUnionRect) {
  CJWindow parent(nullptr);
  parent.SetRectXYWH(0, 0, 100, 40);
  auto* groove = new CJSeparator(&parent, 0, 2);
  parent.AddChild(groove, 0, nullptr, 0, 0, 1);
  // The separator spans its parent less 1 pixel on either side: 1 to 99 of 100. Later calls keep
  // only the y and height they ask for.
  EXPECT_EQ(groove->GetRect(), (CRect{1, 0, 99, 2}));
  groove->SetRectXYWH(30, 5, 10, 2);
  EXPECT_EQ(groove->GetRect(), (CRect{1, 5, 99, 7}));

  CRect none{0, 0, 0, 0};
  UnionRect(none, CRect{5, 5, 10, 10});
  EXPECT_EQ(none, (CRect{5, 5, 10, 10}));
  CRect some{5, 5, 10, 10};
  // The two arguments are not treated alike: an empty first rectangle is replaced, but an empty
  // second one still stretches the result to (0, 0).
  UnionRect(some, CRect{0, 0, 0, 0});
  EXPECT_EQ(some, (CRect{0, 0, 10, 10}));

  CJWindow scrolled(nullptr);
  scrolled.SetRectXYWH(20, 10, 50, 50);
  scrolled.SetScrollPosition(0, 30);
  // Subtracts the window's origin and adds the scroll position: (20 - 20, 10 - 10 + 30).
  const CJPoint p = scrolled.ToContentPoint(CJPoint{20, 10});
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 30);
}
