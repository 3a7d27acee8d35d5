#include "work/u_OrderedWork.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>

#include "rtl/Exceptions.h"

namespace {

// Jobs that take random times still come out in number order, each in its own slot.
TEST(OrderedWork, ResultsComeOutInJobOrderWhateverTheJobsTake) {
  for (int32_t workers : {1, 2, 5}) {
    std::vector<int64_t> results(static_cast<size_t>(workers) + 1, -1);
    std::atomic<bool> abort{false};
    TOrderedWork work(
        50, workers,
        [&](const TOrderedWork&, int32_t, int64_t _Job, int32_t _Slot) {
          std::this_thread::sleep_for(std::chrono::microseconds((_Job * 7919) % 500));
          results[static_cast<size_t>(_Slot)] = _Job;
        },
        abort);
    EXPECT_EQ(workers + 1, work.Slots());
    for (int64_t expected = 0; expected < 50; ++expected) {
      const int32_t slot = work.Next();
      ASSERT_GE(slot, 0);
      EXPECT_EQ(expected, results[static_cast<size_t>(slot)]);
    }
    EXPECT_EQ(-1, work.Next());
  }
}

TEST(OrderedWork, AJobsErrorAndAnAbortAreRaisedByNext) {
  std::atomic<bool> abort{false};
  TOrderedWork failing(
      10, 3,
      [](const TOrderedWork&, int32_t, int64_t _Job, int32_t) {
        if (_Job == 4)
          throw rtl::EOSError("read failed", 5);
      },
      abort);
  for (int i = 0; i < 4; ++i)
    EXPECT_GE(failing.Next(), 0);
  EXPECT_THROW(failing.Next(), rtl::EOSError);

  // A job that runs until it is told to stop.
  TOrderedWork endless(
      3, 2,
      [](const TOrderedWork& _Work, int32_t, int64_t, int32_t) {
        while (!_Work.ShouldStop())
          std::this_thread::yield();
        rtl::Abort();
      },
      abort);
  abort = true;
  EXPECT_THROW(endless.Next(), rtl::EAbort);
  // No jobs: nothing to wait for.
  EXPECT_EQ(-1, TOrderedWork(
                    0, 4, [](const TOrderedWork&, int32_t, int64_t, int32_t) {}, abort)
                    .Next());
}

TEST(OrderedWork, AChunkSizeIsAPositiveMultipleOfAPage) {
  struct TCase {
    int64_t Bytes;
    bool Expected;
  } cases[] = {
      {0, false},
      {-ChunkPageBytes, false},
      {1, false},
      {ChunkPageBytes - 1, false},
      {ChunkPageBytes, true},
      {ChunkPageBytes + 1, false},
      {2 * ChunkPageBytes, true},
      {int64_t(1) << 40, true},
      {DefaultChunkBytes, true},
      {ChunkPieceBytes, true},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(c.Expected, IsChunkSize(c.Bytes)) << c.Bytes;
}

// A plain allocation is aligned for any object, far less than a page: a page start must be asked
// for, for small buffers and large ones alike.
TEST(OrderedWork, AChunkBufferStartsOnAPageWhateverItsSize) {
  for (int64_t bytes : {int64_t(1), int64_t(100), ChunkPageBytes, ChunkPageBytes + 1, ChunkPieceBytes + 7}) {
    std::vector<TChunkBuffer> buffers;
    for (int i = 0; i < 4; ++i) {
      buffers.push_back(NewChunkBuffer(bytes));
      EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(buffers.back().get()) % ChunkPageBytes) << bytes;
      std::memset(buffers.back().get(), i, static_cast<size_t>(bytes)); // all of it is writable
    }
  }
}

TEST(OrderedWork, TheDefaultWorkersAreAtLeastOneAndAtMostTheMost) {
  EXPECT_GE(DefaultWorkers(), 1);
  EXPECT_LE(DefaultWorkers(), MaxDefaultWorkers);
}

} // namespace
