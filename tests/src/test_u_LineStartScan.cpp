#include "index/u_LineStartScan.h"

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

// Text of UTF-16 units in either byte order, from units a byte-wise look mistakes for LF: LF and
// CR in both orders, U+010A and U+0A01 (an LF byte beside a non-zero one), U+0A0A, NUL, others.
std::string RandomUnits(std::mt19937& _Random, size_t _Units) {
  static const char* const units[] = {"\n\0", "\0\n", "\r\0", "\0\r", "\n\x01", "\x01\n", "\n\n", "\0\0", "ab"};
  std::string bytes;
  for (size_t k = 0; k < _Units; ++k) {
    const char* unit = units[_Random() % std::size(units)];
    bytes.append(unit, 2);
  }
  return bytes;
}

// UTF-16 text as blocks of every length up to 200 bytes, cut at any byte, and a long one.
std::vector<TBlock> UnitBlocks() {
  std::vector<TBlock> blocks;
  std::mt19937 random(20250101);
  for (size_t n = 0; n <= 200; ++n)
    blocks.push_back({"units, " + std::to_string(n) + " bytes", RandomUnits(random, n / 2 + 1).substr(0, n)});
  std::string allLe;
  std::string allBe;
  for (int k = 0; k < 100; ++k) {
    allLe.append("\n\0", 2);
    allBe.append("\0\n", 2);
  }
  blocks.push_back({"all LF units, LE", allLe});
  blocks.push_back({"all LF units, BE", allBe});
  blocks.push_back({"units, 64 KiB", RandomUnits(random, 32768 + 9)});
  return blocks;
}

// The start after each LF unit, worked out without any collector: after every LF byte, or
// after every LF unit at an even offset of the file.
std::vector<int64_t> ExpectedStarts(const std::string& _Bytes, int64_t _Base, TCodeUnit _Unit) {
  std::vector<int64_t> starts;
  for (size_t i = 0; i < _Bytes.size(); ++i) {
    const int64_t at = _Base + static_cast<int64_t>(i);
    if (_Unit == TCodeUnit::Byte && _Bytes[i] == '\n')
      starts.push_back(at + 1);
    const bool unitStart = at % 2 == 0 && i + 1 < _Bytes.size();
    if (_Unit == TCodeUnit::Utf16LE && unitStart && _Bytes[i] == '\n' && _Bytes[i + 1] == '\0')
      starts.push_back(at + 2);
    if (_Unit == TCodeUnit::Utf16BE && unitStart && _Bytes[i] == '\0' && _Bytes[i + 1] == '\n')
      starts.push_back(at + 2);
  }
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

// 0, one that the starts cross 2^32 from, and one far above it (odd: a UTF-16 block starting
// there starts with the second byte of a unit).
constexpr int64_t Bases[] = {0, (int64_t(1) << 32) - 100, (int64_t(1) << 62) + 3};
constexpr size_t Shifts = 32;

// One collector of one code unit.
struct TUnitCollector {
  TCodeUnit Unit;
  TLineStartCollector Collector;
};

std::string UnitName(TCodeUnit _Unit) {
  return _Unit == TCodeUnit::Byte ? "" : _Unit == TCodeUnit::Utf16LE ? "utf16le_" : "utf16be_";
}

std::vector<TUnitCollector> EveryCollector() {
  std::vector<TUnitCollector> every;
  for (TCodeUnit unit : {TCodeUnit::Byte, TCodeUnit::Utf16LE, TCodeUnit::Utf16BE})
    for (const TLineStartCollector& collector : LineStartCollectors(unit))
      every.push_back({unit, collector});
  return every;
}

class LineStartCollector : public ::testing::TestWithParam<TUnitCollector> {
protected:
  void SetUp() override {
    if (!GetParam().Collector.Supported)
      GTEST_SKIP() << "the CPU lacks " << GetParam().Collector.Name;
  }
  TCollectLineStarts Collector() const { return GetParam().Collector.Collect; }
  TCodeUnit Unit() const { return GetParam().Unit; }
  int64_t Width() const { return CodeUnitBytes(Unit()); }
  // `_Length` bytes of 'x' with an LF unit at each of `_At`.
  std::string WithLfUnitsAt(size_t _Length, std::initializer_list<size_t> _At) const {
    std::string bytes(_Length, 'x');
    const std::string lf = Unit() == TCodeUnit::Byte      ? "\n"
                           : Unit() == TCodeUnit::Utf16LE ? std::string("\n\0", 2)
                                                          : std::string("\0\n", 2);
    for (size_t at : _At)
      bytes.replace(at, lf.size(), lf);
    return bytes;
  }
};

// Failures name the collector rather than dump its bytes.
void PrintTo(const TUnitCollector& _Collector, std::ostream* _Out) {
  *_Out << UnitName(_Collector.Unit) << _Collector.Collector.Name;
}

} // namespace

// Each collector runs on the byte blocks and on UTF-16 text of either order, so a UTF-16 one
// meets LF bytes that are no LF unit and a byte one meets units.
TEST_P(LineStartCollector, FindsTheStartAfterEveryLf) {
  std::vector<TBlock> blocks = Blocks();
  for (TBlock& block : UnitBlocks())
    blocks.push_back(std::move(block));
  for (const TBlock& block : blocks)
    for (size_t shift = 0; shift < Shifts; ++shift) {
      const int64_t base = Bases[shift % std::size(Bases)];
      SCOPED_TRACE(block.Name + ", shifted by " + std::to_string(shift) + ", base " + std::to_string(base));
      TResult result = Collect(Collector(), block.Bytes, shift, base, false);
      ASSERT_EQ(ExpectedStarts(block.Bytes, base, Unit()), result.Starts);
      ASSERT_FALSE(result.Aborted);
    }
}

// A set flag is looked at after the first LF: the search ends there with that one start, in the
// 64-byte steps (an LF at the start, middle or end of a step, with more LFs after it in the
// same step) as in the bytewise tail after them.
TEST_P(LineStartCollector, AbortEndsTheSearchAfterTheFirstLf) {
  const auto width = static_cast<size_t>(Width());
  for (size_t first : {0, 1, 31, 62, 63, 64, 100, 127, 128, 191, 192, 198, 199}) {
    if (first % width != 0 || first + width > 200)
      continue;
    const size_t last = 200 - width;
    const std::string bytes = WithLfUnitsAt(200, {first, std::min(first + width, last), last});
    for (size_t shift = 0; shift < Shifts; ++shift) {
      const int64_t base = Bases[shift % 2]; // the even ones: the units stay where they are
      SCOPED_TRACE("first LF at " + std::to_string(first) + ", shifted by " + std::to_string(shift));
      TResult result = Collect(Collector(), bytes, shift, base, true);
      ASSERT_EQ(std::vector<int64_t>{base + static_cast<int64_t>(first) + Width()}, result.Starts);
      ASSERT_TRUE(result.Aborted);
    }
  }
}

TEST_P(LineStartCollector, AbortWithoutAnLfFindsNothingAndIsNotReported) {
  for (size_t n : {0, 1, 63, 64, 65, 200}) {
    SCOPED_TRACE(std::to_string(n) + " bytes");
    TResult result = Collect(Collector(), std::string(n, 'x'), 1, 0, true);
    EXPECT_TRUE(result.Starts.empty());
    EXPECT_FALSE(result.Aborted);
  }
}

INSTANTIATE_TEST_SUITE_P(EachInstructionSet, LineStartCollector, ::testing::ValuesIn(EveryCollector()),
                         [](const ::testing::TestParamInfo<TUnitCollector>& _Info) {
                           return UnitName(_Info.param.Unit) + std::string(_Info.param.Collector.Name);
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
  EXPECT_EQ(CollectLineStarts, LineStartCollectorFor(TCodeUnit::Byte));
  for (TCodeUnit unit : {TCodeUnit::Utf16LE, TCodeUnit::Utf16BE}) {
    const std::vector<TLineStartCollector>& ofUnit = LineStartCollectors(unit);
    ASSERT_EQ(collectors.size(), ofUnit.size());
    for (size_t i = 0; i < ofUnit.size(); ++i) {
      EXPECT_EQ(collectors[i].Name, ofUnit[i].Name);
      EXPECT_EQ(collectors[i].Supported, ofUnit[i].Supported);
      EXPECT_NE(collectors[i].Collect, ofUnit[i].Collect);
      if (ofUnit[i].Supported)
        widest = ofUnit[i].Collect;
    }
    EXPECT_EQ(widest, LineStartCollectorFor(unit));
  }
}
