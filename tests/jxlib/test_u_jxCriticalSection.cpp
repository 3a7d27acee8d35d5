#include "u_jxCriticalSection.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <thread>

namespace {

bool OtherThreadCanEnter(TjxCriticalSection& _Lock) {
  return std::async(std::launch::async,
                    [&] {
                      bool entered = _Lock.TryEnter();
                      if (entered)
                        _Lock.Leave();
                      return entered;
                    })
      .get();
}

// Clang's analysis has no notion of a lock its owner enters again, so it is kept out of the
// one place that does exactly that.
void EnterThriceThenLeaveEach(TjxCriticalSection& _Lock) VANDREL_NO_THREAD_SAFETY_ANALYSIS {
  _Lock.Enter();
  EXPECT_TRUE(_Lock.TryEnter()); // the owner may enter again
  _Lock.Enter();
  EXPECT_FALSE(OtherThreadCanEnter(_Lock));
  _Lock.Leave();
  _Lock.Leave();
  EXPECT_FALSE(OtherThreadCanEnter(_Lock));
  _Lock.Leave();
  EXPECT_TRUE(OtherThreadCanEnter(_Lock));
}

} // namespace

TEST(jxCriticalSection, OwnerEntersAgainAndEveryEnterNeedsItsLeave) {
  TjxCriticalSection lock;
  EnterThriceThenLeaveEach(lock);
}

TEST(jxCriticalSection, AHoldKeepsOtherThreadsOutUntilItEnds) {
  TjxCriticalSection lock;
  {
    TjxCriticalSection::THold hold(lock);
    EXPECT_FALSE(OtherThreadCanEnter(lock));
  }
  EXPECT_TRUE(OtherThreadCanEnter(lock));
}

TEST(jxCriticalSection, KeepsTwoThreadsOutOfEachOther) {
  TjxCriticalSection lock;
  int64_t counter = 0; // plain on purpose: only the lock keeps the increments apart
  constexpr int PerThread = 100000;
  auto work = [&] {
    for (int i = 0; i < PerThread; ++i) {
      std::lock_guard<TjxCriticalSection> hold(lock);
      int64_t seen = counter;
      counter = seen + 1;
    }
  };
  std::thread other(work);
  work();
  other.join();
  EXPECT_EQ(2 * PerThread, counter);
}
