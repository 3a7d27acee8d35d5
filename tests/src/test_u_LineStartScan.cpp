#include "u_LineStartScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

struct TBlock {
  std::string Name;
  std::string Bytes;
};

std::string WithLfAt(size_t _Length, std::initializer_list<size_t> _At) {
  std::string bytes(_Length, 'x');
  for (size_t at : _At)
    bytes[at] = '\n';
  return bytes;
}

// Bytes of every value, LF among them as often as `_LfEvery` says.
std::string RandomBytes(std::mt19937& _Random, size_t _Length, unsigned _LfEvery) {
  std::string bytes(_Length, '\0');
  for (char& b : bytes)
    b = _Random() % _LfEvery == 0 ? '\n' : static_cast<char>(_Random());
  return bytes;
}

// Every length across one and two 64-byte steps with no LF, all LFs and LFs only at the edges;
// a single LF at each position of the lengths around 32, 64 and 128; random blocks, a few of
// them many steps long; and bytes next to LF in value, which a sloppy compare takes for one.
std::vector<TBlock> Blocks() {
  std::vector<TBlock> blocks;
  for (size_t n = 0; n <= 200; ++n) {
    const std::string length = std::to_string(n) + " bytes";
    blocks.push_back({"no LF, " + length, std::string(n, 'x')});
    blocks.push_back({"all LF, " + length, std::string(n, '\n')});
    if (n > 0)
      blocks.push_back({"LF at both edges, " + length, WithLfAt(n, {0, n - 1})});
  }
  for (size_t n : {1, 2, 31, 32, 33, 63, 64, 65, 127, 128, 129, 200})
    for (size_t at = 0; at < n; ++at)
      blocks.push_back({"LF at " + std::to_string(at) + " of " + std::to_string(n), WithLfAt(n, {at})});
  std::mt19937 random(20240611);
  for (unsigned lfEvery : {2u, 16u, 200u})
    for (int k = 0; k < 60; ++k) {
      size_t n = random() % 1100;
      blocks.push_back({"random, LF 1 in " + std::to_string(lfEvery) + ", " + std::to_string(n) + " bytes",
                        RandomBytes(random, n, lfEvery)});
    }
  blocks.push_back({"random, 64 KiB", RandomBytes(random, 65536 + 17, 40)});
  const char nearLf[] = {'\x09', '\x0B', '\x0D', '\x8A', '\x00', '\xFF', '\x0A', '\xF5', '\x1A'};
  std::string near;
  for (size_t k = 0; k < 200; ++k)
    near += nearLf[k % std::size(nearLf)];
  blocks.push_back({"bytes near LF", near});
  return blocks;
}

// The start after each LF, worked out without any collector.
std::vector<int64_t> ExpectedStarts(const std::string& _Bytes, int64_t _Base) {
  std::vector<int64_t> starts;
  for (size_t i = 0; i < _Bytes.size(); ++i)
    if (_Bytes[i] == '\n')
      starts.push_back(_Base + static_cast<int64_t>(i) + 1);
  return starts;
}

// Room a collector must leave alone beyond what it reports.
constexpr int64_t Untouched = INT64_MIN;

struct TResult {
  std::vector<int64_t> Starts;
  bool Aborted;
};

// Runs `_Collect` over a copy of `_Block` that starts `_Shift` bytes past a 64-byte boundary,
// with LFs on both sides, so that a collector reading a byte before or after the block counts
// it. The room for the starts is one per byte exactly, so that the sanitizer sees a write past
// it; the room after the last start reported must keep its filler.
TResult Collect(TCollectLineStarts _Collect, const std::string& _Block, size_t _Shift, int64_t _Base, bool _AbortSet) {
  std::vector<char> buffer(_Block.size() + 4 * 64, '\n');
  char* aligned = buffer.data() + (64 - reinterpret_cast<uintptr_t>(buffer.data()) % 64);
  char* block = aligned + 64 + _Shift;
  std::copy(_Block.begin(), _Block.end(), block);
  std::vector<int64_t> room(_Block.size(), Untouched);
  const std::atomic<bool> abort(_AbortSet);
  bool aborted = false;
  size_t found = _Collect(block, _Block.size(), _Base, room.data(), abort, aborted);
  EXPECT_LE(found, room.size());
  found = std::min(found, room.size());
  EXPECT_TRUE(std::all_of(room.begin() + static_cast<ptrdiff_t>(found), room.end(),
                          [](int64_t _Start) { return _Start == Untouched; }))
      << "room written after the " << found << " starts reported";
  room.resize(found);
  return {room, aborted};
}

// 0, one that the starts cross 2^32 from, and one far above it.
constexpr int64_t Bases[] = {0, (int64_t(1) << 32) - 100, (int64_t(1) << 62) + 3};
constexpr size_t Shifts = 32;

class LineStartCollector : public ::testing::TestWithParam<TLineStartCollector> {
protected:
  void SetUp() override {
    if (!GetParam().Supported)
      GTEST_SKIP() << "the CPU lacks " << GetParam().Name;
  }
};

} // namespace

// Failures name the collector rather than dump its bytes.
static void PrintTo(const TLineStartCollector& _Collector, std::ostream* _Out) { *_Out << _Collector.Name; }

TEST_P(LineStartCollector, FindsTheStartAfterEveryLf) {
  for (const TBlock& block : Blocks())
    for (size_t shift = 0; shift < Shifts; ++shift) {
      const int64_t base = Bases[shift % std::size(Bases)];
      SCOPED_TRACE(block.Name + ", shifted by " + std::to_string(shift) + ", base " + std::to_string(base));
      TResult result = Collect(GetParam().Collect, block.Bytes, shift, base, false);
      ASSERT_EQ(ExpectedStarts(block.Bytes, base), result.Starts);
      ASSERT_FALSE(result.Aborted);
    }
}

// A set flag is looked at after the first LF: the search ends there with that one start, in the
// 64-byte steps (an LF at the start, middle or end of a step, with more LFs after it in the
// same step) as in the bytewise tail after them.
TEST_P(LineStartCollector, AbortEndsTheSearchAfterTheFirstLf) {
  for (size_t first : {0, 1, 31, 62, 63, 64, 100, 127, 128, 191, 192, 198, 199}) {
    const std::string bytes = WithLfAt(200, {first, std::min<size_t>(first + 1, 199), 199});
    for (size_t shift = 0; shift < Shifts; ++shift) {
      const int64_t base = Bases[shift % std::size(Bases)];
      SCOPED_TRACE("first LF at " + std::to_string(first) + ", shifted by " + std::to_string(shift));
      TResult result = Collect(GetParam().Collect, bytes, shift, base, true);
      ASSERT_EQ(std::vector<int64_t>{base + static_cast<int64_t>(first) + 1}, result.Starts);
      ASSERT_TRUE(result.Aborted);
    }
  }
}

TEST_P(LineStartCollector, AbortWithoutAnLfFindsNothingAndIsNotReported) {
  for (size_t n : {0, 1, 63, 64, 65, 200}) {
    SCOPED_TRACE(std::to_string(n) + " bytes");
    TResult result = Collect(GetParam().Collect, std::string(n, 'x'), 1, 0, true);
    EXPECT_TRUE(result.Starts.empty());
    EXPECT_FALSE(result.Aborted);
  }
}

INSTANTIATE_TEST_SUITE_P(EachInstructionSet, LineStartCollector, ::testing::ValuesIn(LineStartCollectors()),
                         [](const ::testing::TestParamInfo<TLineStartCollector>& _Info) {
                           return std::string(_Info.param.Name);
                         });

TEST(LineStartScan, TheScanUsesTheWidestCollectorTheCpuSupports) {
  const std::vector<TLineStartCollector>& collectors = LineStartCollectors();
  ASSERT_FALSE(collectors.empty());
  EXPECT_EQ("plain", collectors.front().Name);
  EXPECT_TRUE(collectors.front().Supported);
  EXPECT_EQ(&CollectLineStartsPlain, collectors.front().Collect);
  TCollectLineStarts widest = nullptr;
  for (const TLineStartCollector& collector : collectors)
    if (collector.Supported)
      widest = collector.Collect;
  EXPECT_EQ(widest, CollectLineStarts);
#if defined(__x86_64__)
  ASSERT_EQ(3u, collectors.size());
  EXPECT_EQ("sse2", collectors[1].Name);
  EXPECT_EQ("avx2", collectors[2].Name);
#endif
}
