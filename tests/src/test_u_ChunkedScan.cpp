#include "u_ChunkedScan.h"

#include <gtest/gtest.h>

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

} // namespace
