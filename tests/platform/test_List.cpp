/*
 * Puts rtl::TList through appending, inserting, replacing, deleting and clearing, then through
 * indexes it has to refuse. The items are addresses of local ints, so the checks compare which
 * pointer sits at a position, not the number behind it. The refusal test keeps its calls in a
 * table and compares the exact message, which names the bad index.
 */
#include "rtl/List.h"

#include <gtest/gtest.h>

#include "rtl/Exceptions.h"

namespace {

TEST(List, KeepsItemsInOrder) {
  int a = 1, b = 2, c = 3;
  rtl::TList list;
  EXPECT_EQ(0, list.Count());
  EXPECT_EQ(0, list.Add(&a));
  EXPECT_EQ(1, list.Add(&c));
  list.Insert(1, &b);
  // An index equal to Count is valid for Insert and appends: with three items, position 3 is the
  // new end. It also stores &a a second time, so duplicates are kept.
  list.Insert(3, &a);
  ASSERT_EQ(4, list.Count());
  EXPECT_EQ(&a, list.Get(0));
  EXPECT_EQ(&b, list.Get(1));
  EXPECT_EQ(&c, list.Get(2));
  EXPECT_EQ(&a, list.Get(3));
  list.Delete(0);
  EXPECT_EQ(&b, list.Get(0));
  list.Put(0, &c);
  EXPECT_EQ(&c, list.Get(0));
  list.Clear();
  EXPECT_EQ(0, list.Count());
}

TEST(List, AnIndexOutsideTheListRaisesTheIndexError) {
  int a = 1;
  rtl::TList list;
  list.Add(&a);
  struct {
    const char* what;
    void (*call)(rtl::TList&);
    const char* message;
  } const cases[] = {
      {"Get(1)", [](rtl::TList& _List) { _List.Get(1); }, "List index out of bounds (1)"},
      {"Get(-1)", [](rtl::TList& _List) { _List.Get(-1); }, "List index out of bounds (-1)"},
      {"Put(1)", [](rtl::TList& _List) { _List.Put(1, nullptr); }, "List index out of bounds (1)"},
      {"Delete(1)", [](rtl::TList& _List) { _List.Delete(1); }, "List index out of bounds (1)"},
      {"Insert(2)", [](rtl::TList& _List) { _List.Insert(2, nullptr); }, "List index out of bounds (2)"},
      {"Insert(-1)", [](rtl::TList& _List) { _List.Insert(-1, nullptr); }, "List index out of bounds (-1)"},
  };
  for (const auto& c : cases) {
    try {
      c.call(list);
      ADD_FAILURE() << c.what << " did not raise";
    } catch (const rtl::EListError& e) {
      EXPECT_STREQ(c.message, e.what()) << c.what;
    }
    // A refused call must leave the one item in place; the next case runs on the same list.
    EXPECT_EQ(1, list.Count()) << c.what;
  }
}

} // namespace
