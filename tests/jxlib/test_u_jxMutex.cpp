/*
 * Exercises TjxMutex and its THold across threads: exclusion, waiting on a condition variable,
 * early release and timed waits. TCounter keeps a value and a ready flag under one lock; Publish
 * sets both and notifies, and AwaitPublished sleeps until the flag is set.
 */
#include "u_jxMutex.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <future>
#include <thread>

namespace {

// Guarded data as the units keep it, so that the lock-annotation build checks these tests too.
class TCounter {
public:
  void Add() {
    const TjxMutex::THold hold(FLock);
    FValue = FValue + 1;
  }
  int64_t Value() {
    const TjxMutex::THold hold(FLock);
    return FValue;
  }
  void Publish(int64_t _Value) {
    {
      // Both fields change under one hold, so a waiter that sees FReady also sees the new value.
      const TjxMutex::THold hold(FLock);
      FValue = _Value;
      FReady = true;
    }
    // Notifying after the hold has ended spares the woken thread a second wait for the lock.
    FChanged.notify_all();
  }
  int64_t AwaitPublished() {
    TjxMutex::THold hold(FLock);
    // The loop covers spurious wakeups, and skips the wait if Publish ran first.
    while (!FReady)
      hold.Wait(FChanged);
    return FValue;
  }
  TjxMutex& Lock() { return FLock; }
  std::condition_variable& Changed() { return FChanged; }

private:
  TjxMutex FLock;
  std::condition_variable FChanged;
  int64_t FValue VANDREL_GUARDED_BY(FLock) = 0;
  bool FReady VANDREL_GUARDED_BY(FLock) = false;
};

} // namespace

TEST(jxMutex, KeepsTwoThreadsOutOfEachOther) {
  TCounter counter;
  constexpr int PerThread = 100000;
  auto work = [&] {
    for (int i = 0; i < PerThread; ++i)
      counter.Add();
  };
  std::thread other(work);
  work();
  other.join();
  // A lost update would leave the total below 200000.
  EXPECT_EQ(2 * PerThread, counter.Value());
}

TEST(jxMutex, AWaitReturnsHoldingTheLockOnceTheOtherThreadPublished) {
  TCounter counter;
  std::future<int64_t> seen = std::async(std::launch::async, [&] { return counter.AwaitPublished(); });
  counter.Publish(42);
  EXPECT_EQ(42, seen.get());
}

TEST(jxMutex, ReleaseLetsAnotherThreadInBeforeTheHoldEnds) {
  TCounter counter;
  TjxMutex::THold hold(counter.Lock());
  hold.Release();
  // Held still, the lock would keep the other thread's Add waiting for ever.
  std::async(std::launch::async, [&] { counter.Add(); }).get();
  EXPECT_EQ(1, counter.Value());
}

TEST(jxMutex, AWaitForGivesThePredicatesLastAnswer) {
  TCounter counter;
  TjxMutex::THold hold(counter.Lock());
  EXPECT_TRUE(hold.WaitFor(counter.Changed(), std::chrono::milliseconds(1), [] { return true; }));
  // Nobody notifies here, so the false predicate lasts until the timeout.
  EXPECT_FALSE(hold.WaitFor(counter.Changed(), std::chrono::milliseconds(1), [] { return false; }));
}
