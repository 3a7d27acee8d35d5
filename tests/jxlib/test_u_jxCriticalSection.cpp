#include "u_jxCriticalSection.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <thread>

namespace {

bool OtherThreadCanEnter(TjxCriticalSection& _Lock) {
  return std::async(std::launch::async, [&] {
           bool entered = _Lock.TryEnter();
           if (entered)
             _Lock.Leave();
           return entered;
         })
      .get();
}

} // namespace

TEST(jxCriticalSection, OwnerEntersAgainAndEveryEnterNeedsItsLeave) {
  TjxCriticalSection lock;
  lock.Enter();
  EXPECT_TRUE(lock.TryEnter()); // the owner may enter again
  lock.Enter();
  EXPECT_FALSE(OtherThreadCanEnter(lock));
  lock.Leave();
  lock.Leave();
  EXPECT_FALSE(OtherThreadCanEnter(lock));
  lock.Leave();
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
