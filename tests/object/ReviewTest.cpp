#include <gtest/gtest.h>

#include <memory>

#include "object/NamedList.h"

namespace {

class CEmptyList : public SortableVirtualArray {
 public:
  const char* GetItemNameText(int32_t) const override { return ""; }
  DString GetItemName(int32_t) const override { return DString(); }
  int32_t GetCount() const override { return 0; }
};

// Ids given back out of order come back last returned first, and the counter only moves back
// over the newest id.
TEST(ReviewNamedList, ReturnedListIdsComeBackLastReturnedFirst) {
  auto a = std::make_unique<CEmptyList>();
  auto b = std::make_unique<CEmptyList>();
  auto c = std::make_unique<CEmptyList>();
  auto d = std::make_unique<CEmptyList>();
  const int32_t first = a->GetId();
  ASSERT_EQ(b->GetId(), first + 1);
  ASSERT_EQ(c->GetId(), first + 2);
  ASSERT_EQ(d->GetId(), first + 3);
  a.reset();
  b.reset();
  CEmptyList e, f, g;
  EXPECT_EQ(e.GetId(), first + 1);
  EXPECT_EQ(f.GetId(), first);
  EXPECT_EQ(g.GetId(), first + 4);
  EXPECT_EQ(d->GetId(), first + 3);
  d.reset();
  c.reset();
  EXPECT_EQ(CEmptyList().GetId(), first + 2);
}

}  // namespace
