#include "index/u_ChunkedScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "TempDir.h"
#include "index/u_LineStartScan.h"

using vandrel_test::TempDir;
using vandrel_test::WriteFile;

namespace {

TEST(ChunkedScan, ShortLinesTakeFewerWorkersSinceTheAppenderIsWhatTheyWaitFor) {
  struct TCase {
    int32_t Workers;
    int64_t SampleBytes, SampleLfs;
    int32_t Expected;
  } cases[] = {
      {8, 131072, 131072 / 100, 8}, // lines of 100 bytes
      {8, 131072, 131072 / 24, 8},  // just at the limit
      {8, 131072, 131072 / 23, 4},  // just below it
      {8, 131072, 131072 / 10, 4},  // lines of 10 bytes
      {2, 131072, 131072, 2},       // never more than asked
      {8, 131072, 0, 8},            // one long line
      {8, 0, 0, 8},                 // nothing sampled
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.SampleLfs);
    EXPECT_EQ(c.Expected, TChunkedScan::WorkersFor(c.Workers, c.SampleBytes, c.SampleLfs));
  }
}

// The starts the workers find in [_From, _End) of `_File`, in the order Next gives them.
std::vector<int64_t> ChunkedStarts(const std::string& _File, int64_t _From, int64_t _End, int32_t _Workers,
                                   int64_t _ChunkBytes, TCodeUnit _Unit) {
  const std::atomic<bool> abort(false);
  std::atomic<int64_t> bytesRead(0);
  TChunkedScan scan(_File, _From, _End, _Workers, _ChunkBytes, abort, bytesRead, _Unit);
  std::vector<int64_t> starts;
  TScannedChunk chunk;
  int64_t end = -1;
  while (scan.Next(chunk)) {
    EXPECT_FALSE(chunk.Short);
    starts.insert(starts.end(), chunk.Starts.begin(), chunk.Starts.end());
    end = chunk.End;
  }
  EXPECT_EQ(_End, end);
  return starts;
}

// The starts one pass of the byte-by-byte collector finds in `_Text`, as one thread would scan it.
std::vector<int64_t> SingleStarts(const std::string& _Text, TCodeUnit _Unit) {
  const std::atomic<bool> abort(false);
  bool aborted = false;
  std::vector<int64_t> starts(_Text.size());
  starts.resize(
      LineStartCollectors(_Unit).front().Collect(_Text.data(), _Text.size(), 0, starts.data(), abort, aborted));
  return starts;
}

// UTF-16 text of either order, rich in bytes that look like LF to a byte-wise look (LF and CR
// units of both orders, U+010A, U+0A01, U+0A0A), and an odd byte at the end.
std::string MixedUnits(size_t _Units) {
  static const char* const units[] = {"\n\0", "\0\n", "\r\0", "\n\x01", "\x01\n", "\n\n", "ab", "cd"};
  std::mt19937 random(7);
  std::string text;
  for (size_t k = 0; k < _Units; ++k)
    text.append(units[random() % std::size(units)], 2);
  return text + "z";
}

// Chunks of a page over mixed units, from 0, from a chunk's edge and from odd offsets (a UTF-16
// scan from an odd one starts at the next byte); chunks of 2 MiB (read in 1 MiB pieces, searched
// in 64 KiB blocks) over nothing but LF units, where a unit lost across any edge of a read or a
// search shows, also from odd offsets, which would put those edges inside units.
TEST(ChunkedScan, TheWorkersFindTheStartsOfTheSingleThreadScanForEveryCodeUnit) {
  TempDir dir;
  const std::string mixed = MixedUnits((9 << 16) + 3);
  std::string dense;
  for (int k = 0; k < (9 << 17); ++k)
    dense.append("\n\0", 2);
  struct TCase {
    const char* Name;
    const std::string& Text;
    int64_t From;
    int64_t ChunkBytes;
  } cases[] = {
      {"mixed", mixed, 0, 4096},           {"mixed", mixed, 4095, 4096},
      {"mixed", mixed, 4096, 4096},        {"mixed", mixed, 12291, 4096},
      {"LF units", dense, 0, 2 << 20},     {"LF units", dense, 1, 2 << 20},
      {"LF units", dense, 65537, 2 << 20}, {"LF units", dense, (2 << 20) + 1, 2 << 20},
  };
  const std::string file = dir.file("text");
  for (const TCase& c : cases) {
    WriteFile(file, c.Text);
    const auto end = static_cast<int64_t>(c.Text.size());
    for (TCodeUnit unit : {TCodeUnit::Byte, TCodeUnit::Utf16LE, TCodeUnit::Utf16BE}) {
      // The starts after the LFs that begin at or after From.
      std::vector<int64_t> expected = SingleStarts(c.Text, unit);
      std::erase_if(expected, [&](int64_t _Start) { return _Start - CodeUnitBytes(unit) < c.From; });
      for (int32_t workers : {1, 3}) {
        SCOPED_TRACE(std::string(c.Name) + ", unit " + std::to_string(static_cast<int>(unit)) + ", from " +
                     std::to_string(c.From) + ", chunks of " + std::to_string(c.ChunkBytes) + ", " +
                     std::to_string(workers) + " workers");
        ASSERT_EQ(expected, ChunkedStarts(file, c.From, end, workers, c.ChunkBytes, unit));
      }
    }
  }
}

} // namespace
