/*
 * Follows rtl::TThread from construction through start, termination and waiting to release.
 * MakeThread builds an object and, unless it is created suspended, starts it; WaitFor blocks until
 * Execute has ended, and resetting the returned pointer also requests termination first. The
 * helper threads run a body given by the test or use state of their own that a start too early or
 * a release too soon would expose. Most results are plain variables, read only after a wait or a
 * release, because that is what orders the thread's writes before the test's reads.
 */
#include "rtl/Thread.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "rtl/Exceptions.h"

namespace {

// A thread whose work the test hands in; the body gets the thread to look at Terminated.
class TBodyThread : public rtl::TThread {
public:
  TBodyThread(bool _CreateSuspended, std::function<void(TBodyThread&)> _Body)
      : rtl::TThread(_CreateSuspended), FBody(std::move(_Body)) {}

protected:
  void Execute() override { FBody(*this); }

private:
  std::function<void(TBodyThread&)> FBody;
};

// Two levels below TThread, each with state its constructor fills in after the base is built.
class TMiddleThread : public rtl::TThread {
public:
  // FMiddleValue is 0 until this body sets it to 7, so a thread started from the base constructor
  // could log the wrong value, or not reach this class's Execute at all.
  explicit TMiddleThread(std::vector<std::string>* _Log) : rtl::TThread(false), FLog(_Log) { FMiddleValue = 7; }

protected:
  void Execute() override { FLog->push_back("middle " + std::to_string(FMiddleValue)); }
  std::vector<std::string>* FLog;
  int FMiddleValue = 0;
};

class TLeafThread : public TMiddleThread {
public:
  explicit TLeafThread(std::vector<std::string>* _Log) : TMiddleThread(_Log) {
    FLeafText = "leaf";
    FLeafValues.assign(1000, 3);
  }

protected:
  // Logs the base line first, then the sum over this level's own vector, 1000 * 3 = 3000. Both
  // lines are right only if both constructors had finished.
  void Execute() override {
    TMiddleThread::Execute();
    int sum = 0;
    for (int v : FLeafValues)
      sum += v;
    FLog->push_back(FLeafText + " " + std::to_string(sum));
  }

private:
  std::string FLeafText;
  std::vector<int> FLeafValues;
};

// Keeps using its own state after the terminate request: a release that destroyed the object
// before the thread had ended would free that state under it.
class TTailThread : public rtl::TThread {
public:
  TTailThread(std::promise<void>* _Running, int64_t* _Total)
      : rtl::TThread(false), FRunning(_Running), FTotal(_Total) {}

protected:
  void Execute() override {
    // Tells the test that Execute is running; from here on the loop ends only through the
    // terminate request.
    FRunning->set_value();
    while (!Terminated())
      std::this_thread::yield();
    for (int i = 0; i < 1000; ++i)
      FTail.push_back(i);
    for (int v : FTail)
      *FTotal += v;
  }

private:
  std::promise<void>* FRunning;
  int64_t* FTotal;
  std::vector<int> FTail;
};

// Turns a kept exception into text the table can compare: the message of an rtl exception, or "int
// 42" for a thrown 42. Other types pass through to the caller. _Error must not be null, which
// std::rethrow_exception requires.
std::string MessageOf(std::exception_ptr _Error) {
  try {
    std::rethrow_exception(_Error);
  } catch (const rtl::Exception& e) {
    return e.Message();
  } catch (int code) {
    return "int " + std::to_string(code);
  }
}

} // namespace

TEST(Thread, StartsOnceTheMostDerivedObjectIsBuilt) {
  std::vector<std::string> log; // read after WaitFor only: TSan checks the hand-over
  auto thread = rtl::MakeThread<TLeafThread>(&log);
  thread->WaitFor();
  EXPECT_TRUE(thread->Finished());
  EXPECT_EQ(nullptr, thread->FatalException());
  EXPECT_EQ((std::vector<std::string>{"middle 7", "leaf 3000"}), log);
}

// Whatever leaves Execute is kept in FatalException and the thread still finishes; WaitFor itself
// does not rethrow it. Abort is kept like the others, and a thrown int shows that the exception
// need not be of an rtl class.
TEST(Thread, KeepsWhatEscapesExecuteAndEnds) {
  struct TCase {
    const char* Name;
    std::function<void()> Body;
    std::string Kept; // empty: nothing kept
  } cases[] = {
      {"returns", [] {}, ""},
      {"rtl exception", [] { throw rtl::EReadError("short read"); }, "short read"},
      {"abort", [] { rtl::Abort(); }, "Operation aborted"},
      {"not an exception class", [] { throw 42; }, "int 42"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto thread = rtl::MakeThread<TBodyThread>(false, [&](TBodyThread&) { c.Body(); });
    thread->WaitFor();
    EXPECT_TRUE(thread->Finished());
    if (c.Kept.empty()) {
      EXPECT_EQ(nullptr, thread->FatalException());
    } else {
      EXPECT_EQ(c.Kept, MessageOf(thread->FatalException()));
    }
  }
}

TEST(Thread, ReleaseTerminatesAndWaitsForTheEndBeforeDestroying) {
  std::promise<void> running;
  std::future<void> isRunning = running.get_future();
  int64_t total = 0; // plain: only the join orders the write before the read
  auto thread = rtl::MakeThread<TTailThread>(&running, &total);
  // Makes sure Execute has begun, so the release below meets a running thread and not one that has
  // yet to start.
  isRunning.wait();
  EXPECT_FALSE(thread->Finished());
  // Has to set the flag, or the thread would spin forever, and then wait while it fills and sums
  // FTail. The total 0 + 1 + ... + 999 = 499500 is complete only if the object outlived that work.
  thread.reset();
  EXPECT_EQ(1000 * 999 / 2, total);
}

TEST(Thread, ReleaseOfAFinishedThreadReturns) {
  int runs = 0;
  auto thread = rtl::MakeThread<TBodyThread>(false, [&](TBodyThread&) { ++runs; });
  thread->WaitFor();
  thread->WaitFor(); // a second wait returns at once
  // Ending by itself does not set the flag; only a request to terminate does.
  EXPECT_FALSE(thread->Terminated());
  thread.reset();
  EXPECT_EQ(1, runs);
}

TEST(Thread, SuspendedThreadRunsOnlyWhenStarted) {
  int runs = 0;
  auto thread = rtl::MakeThread<TBodyThread>(true, [&](TBodyThread&) { ++runs; });
  EXPECT_FALSE(thread->Finished());
  EXPECT_THROW(thread->WaitFor(), rtl::EInvalidOperation); // would never return
  thread->Start();
  thread->WaitFor();
  EXPECT_EQ(1, runs);
  // A thread object runs once: a second Start is refused even after the first run has ended, and
  // the body is not called again.
  EXPECT_THROW(thread->Start(), rtl::EInvalidOperation);
  EXPECT_EQ(1, runs);
}

TEST(Thread, SuspendedThreadReleasedUnstartedNeverRuns) {
  int runs = 0;
  auto thread = rtl::MakeThread<TBodyThread>(true, [&](TBodyThread&) { ++runs; });
  // Must not wait for a run that never began, or the release would hang.
  thread.reset();
  EXPECT_EQ(0, runs);
}

TEST(Thread, ObjectBuiltWithoutMakeThreadWaitsForStart) {
  int runs = 0;
  // The false asks for an immediate start, but the constructor alone does not start the thread;
  // that is left to MakeThread, which acts once the whole object is built. Until Start is called,
  // WaitFor is refused as it is for a suspended thread.
  TBodyThread thread(false, [&](TBodyThread&) { ++runs; });
  EXPECT_THROW(thread.WaitFor(), rtl::EInvalidOperation);
  thread.Start();
  thread.WaitFor();
  EXPECT_EQ(1, runs);
}

// The inner WaitFor raises inside Execute, so its exception ends up in FatalException, while the
// outer WaitFor returns normally.
TEST(Thread, WaitingForItselfFailsInsteadOfHanging) {
  auto thread = rtl::MakeThread<TBodyThread>(false, [](TBodyThread& _Self) { _Self.WaitFor(); });
  thread->WaitFor();
  ASSERT_NE(nullptr, thread->FatalException());
  EXPECT_THROW(std::rethrow_exception(thread->FatalException()), rtl::EInvalidOperation);
}

// The body blocks until release is set, after the three waiters have been launched. A waiter that
// gets to WaitFor only after the end must return as well, so the result does not depend on timing.
TEST(Thread, SeveralWaitersAllReturnAtTheEnd) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  auto thread = rtl::MakeThread<TBodyThread>(false, [&](TBodyThread&) { released.wait(); });
  std::vector<std::future<bool>> waiters;
  for (int i = 0; i < 3; ++i)
    waiters.push_back(std::async(std::launch::async, [&] {
      thread->WaitFor();
      return thread->Finished();
    }));
  release.set_value();
  for (auto& waiter : waiters)
    EXPECT_TRUE(waiter.get());
}

TEST(Thread, TerminateOnlySetsTheFlag) {
  std::promise<void> release;
  std::future<void> released = release.get_future();
  auto thread = rtl::MakeThread<TBodyThread>(false, [&](TBodyThread&) { released.wait(); });
  // The body ignores the flag and waits on the promise, so Finished stays false for certain until
  // set_value below.
  thread->Terminate();
  EXPECT_TRUE(thread->Terminated());
  EXPECT_FALSE(thread->Finished()); // Execute decides when to end
  release.set_value();
  thread->WaitFor();
  EXPECT_TRUE(thread->Finished());
}
