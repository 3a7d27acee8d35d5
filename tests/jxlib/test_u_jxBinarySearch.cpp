/*
 * Runs BinarySearch over inclusive index ranges, with a callback that compares the sought key with
 * the item at an index and returns a negative, zero or positive number. On success the index must
 * name a matching item, on failure the place where the key would be inserted. The tables use a
 * small sorted list; the edge cases call the search directly with ranges that no list backs.
 */
#include "u_jxBinarySearch.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A sorted array of keys searched through the callback.
struct TSortedKeys {
  std::vector<std::string> Keys;

  // The upper bound is inclusive, so an empty list searches 0..-1.
  bool Find(const std::string& _Key, int32_t& _Index, bool _FindFirst) const {
    return BinarySearch(
        0, static_cast<int32_t>(Keys.size()) - 1, _Index, _FindFirst,
        [this](const std::string& _Sought, int32_t _At) { return _Sought.compare(Keys.at(static_cast<size_t>(_At))); },
        _Key);
  }
};

TEST(BinarySearch, FindsKeysAndInsertionPoints) {
  const TSortedKeys list{{"b", "d", "d", "d", "f"}};
  struct {
    const char* Key;
    bool FindFirst;
    bool Found;
    int32_t Index; // -1: any of the equal items 1..3
  } const cases[] = {
      {"a", false, false, 0}, {"b", false, true, 0}, {"c", false, false, 1}, {"d", true, true, 1},
      {"d", false, true, -1}, {"e", true, false, 4}, {"f", true, true, 4},   {"g", false, false, 5},
  };
  for (const auto& c : cases) {
    // No case expects -99, so a search that leaves the index unset shows up.
    int32_t index = -99;
    EXPECT_EQ(c.Found, list.Find(c.Key, index, c.FindFirst)) << c.Key;
    if (c.Index >= 0) {
      EXPECT_EQ(c.Index, index) << c.Key;
    } else {
      EXPECT_GE(index, 1) << c.Key;
      EXPECT_LE(index, 3) << c.Key;
    }
  }
}

TEST(BinarySearch, AnEmptyRangeFindsNothingAtItsStart) {
  const TSortedKeys list;
  int32_t index = -99;
  EXPECT_FALSE(list.Find("x", index, false));
  EXPECT_EQ(0, index);
  int calls = 0;
  EXPECT_FALSE(BinarySearch(
      7, 6, index, true, [&](const std::string&, int32_t) { return ++calls, 0; }, "x"));
  EXPECT_EQ(7, index);
  EXPECT_EQ(0, calls);
}

TEST(BinarySearch, FindFirstWalksToTheFirstOfManyEqualItems) {
  TSortedKeys list;
  list.Keys.assign(1000, "k");
  // The "k" items now fill indexes 3 to 1002, so a search that stops at the first hit would report
  // one in the middle.
  list.Keys.insert(list.Keys.begin(), 3, "a");
  int32_t index = 0;
  EXPECT_TRUE(list.Find("k", index, true));
  EXPECT_EQ(3, index);
}

TEST(BinarySearch, IndexesNearTheTopDoNotOverflow) {
  // Items are their own index; the key is the index looked for.
  const int32_t target = INT32_MAX - 3;
  const auto compare = [](const std::string& _Key, int32_t _Index) {
    const int64_t key = std::stoll(_Key);
    return key < _Index ? -1 : key > _Index ? 1 : 0;
  };
  int32_t index = 0;
  // The two bounds add up to more than an int32_t holds, so a midpoint taken from their plain sum
  // would overflow.
  EXPECT_TRUE(BinarySearch(INT32_MAX - 100, INT32_MAX - 1, index, true, compare, std::to_string(target)));
  EXPECT_EQ(target, index);
  EXPECT_FALSE(BinarySearch(1, INT32_MAX - 1, index, false, compare, "0"));
  EXPECT_EQ(1, index);
}

} // namespace
