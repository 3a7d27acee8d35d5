#include "index/u_PackedInt64List.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "rtl/Exceptions.h"

namespace {

// Ascending values whose steps come from `_Step`: from 0 on, the list and a vector filled alike.
template <typename TStep> std::vector<int64_t> Ascending(int64_t _Count, TStep _Step) {
  std::vector<int64_t> values;
  int64_t value = 0;
  for (int64_t i = 0; i < _Count; ++i) {
    values.push_back(value);
    value += _Step(i);
  }
  return values;
}

TEST(PackedInt64List, ReadsBackWhatWasAddedInAnyOrder) {
  struct TCase {
    const char* Name;
    std::vector<int64_t> Values;
  } cases[] = {
      {"one", {0}},
      {"equal values", {5, 5, 5, 5}},
      {"a block and one", Ascending(TPackedInt64List::BlockEntries + 1, [](int64_t i) { return i % 3 * 100; })},
      // Steps of one to seven bytes, and of none.
      {"wide steps",
       Ascending(3000, [](int64_t i) { return i % 7 == 0 ? 0 : int64_t(1) << (i % 8 == 1 ? 45 : i % 20); })},
      // Seven bytes a step for a while: more than a segment, and a block's bytes in one of them.
      {"many segments", Ascending(250000, [](int64_t i) { return i < 200000 ? int64_t(1) << 42 : 1; })},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TPackedInt64List list;
    const size_t half = c.Values.size() / 2;
    list.AddRange(c.Values.data(), static_cast<int64_t>(half));
    for (size_t i = half; i < c.Values.size(); ++i)
      ASSERT_EQ(static_cast<int64_t>(i), list.Add(c.Values[i]));
    ASSERT_EQ(static_cast<int64_t>(c.Values.size()), list.Count());
    for (size_t i = 0; i < c.Values.size(); ++i)
      ASSERT_EQ(c.Values[i], list.Items(static_cast<int64_t>(i))) << i;
    std::mt19937 random(7);
    for (int k = 0; k < 2000; ++k) {
      const size_t i = random() % c.Values.size();
      ASSERT_EQ(c.Values[i], list.Items(static_cast<int64_t>(i))) << i;
    }
    for (size_t i = c.Values.size(); i-- > 0;)
      ASSERT_EQ(c.Values[i], list.Items(static_cast<int64_t>(i))) << i;
  }
}

TEST(PackedInt64List, RefusesWhatItCannotHoldAndStaysAsItWas) {
  TPackedInt64List list;
  EXPECT_THROW(list.Items(0), rtl::Exception);
  list.Add(10);
  list.Add(20);
  EXPECT_THROW(list.Add(19), rtl::Exception);
  EXPECT_THROW(list.Items(2), rtl::Exception);
  EXPECT_THROW(list.Items(-1), rtl::Exception);
  EXPECT_EQ(2, list.Count());
  EXPECT_EQ(20, list.Items(1));
  list.Clear();
  EXPECT_EQ(0, list.Count());
  EXPECT_EQ(0, list.MemoryBytes());
  list.Add(3); // a cleared list starts anew, below what it held
  EXPECT_EQ(3, list.Items(0));
  // A range keeps what came before a value out of order, as Add one by one would.
  const int64_t values[] = {4, 6, 9, 8, 12};
  EXPECT_THROW(list.AddRange(values, 5), rtl::Exception);
  ASSERT_EQ(4, list.Count());
  EXPECT_EQ(9, list.Items(3));
  list.Add(9);
  EXPECT_EQ(9, list.Items(4));
}

TEST(PackedInt64List, TheLinesOfALogTakeAboutTwoBytesEach) {
  // Lines of 40 to 160 bytes: every step but the first of a block takes one or two bytes.
  std::mt19937 random(1);
  const std::vector<int64_t> starts = Ascending(2000000, [&](int64_t) { return 40 + random() % 121; });
  TPackedInt64List list;
  list.AddRange(starts.data(), static_cast<int64_t>(starts.size()));
  const double perLine = static_cast<double>(list.MemoryBytes()) / static_cast<double>(starts.size());
  EXPECT_LT(perLine, 2.2);
  EXPECT_GT(perLine, 1.0); // the figure counts what the list holds
  EXPECT_EQ(starts.back(), list.Items(list.Count() - 1));
}

} // namespace
