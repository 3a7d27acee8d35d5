// A plain (not re-entrant) lock that condition variables wait on, annotated for Clang's
// thread-safety analysis: std::mutex and its holders are not, so fields guarded by one would go
// unchecked. THold is the holder the analysis follows, and it waits on a condition variable
// without giving up what the analysis knows: it holds the lock again when the wait returns.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

#include "u_jxThreadSafety.h"

class VANDREL_CAPABILITY("mutex") TjxMutex {
public:
  /// Holds the lock from its construction to its destruction, or to Release.
  class VANDREL_SCOPED_CAPABILITY THold {
  public:
    explicit THold(TjxMutex& _Mutex) VANDREL_ACQUIRE(_Mutex);
    ~THold() VANDREL_RELEASE();
    THold(const THold&) = delete;
    THold& operator=(const THold&) = delete;

    /// Gives the lock up before the holder ends (to wake a waiter without holding it); the
    /// destructor then leaves it alone.
    void Release() VANDREL_RELEASE();
    /// Lets the lock go until `_Changed` is notified (or wakes spuriously) and takes it again.
    void Wait(std::condition_variable& _Changed) { _Changed.wait(FLock); }
    /// As Wait, for at most `_Time`.
    void WaitFor(std::condition_variable& _Changed, std::chrono::milliseconds _Time) {
      _Changed.wait_for(FLock, _Time);
    }
    /// Waits as condition_variable::wait_for does until `_Done` (called with the lock held) is
    /// true or `_Time` has passed; returns `_Done`'s last answer. `_Done` must read no guarded
    /// data: the analysis cannot tell that it runs under the lock.
    template <typename TPredicate>
    bool WaitFor(std::condition_variable& _Changed, std::chrono::milliseconds _Time, TPredicate _Done) {
      return _Changed.wait_for(FLock, _Time, std::move(_Done));
    }

  private:
    std::unique_lock<std::mutex> FLock;
  };

  TjxMutex() = default;
  TjxMutex(const TjxMutex&) = delete;
  TjxMutex& operator=(const TjxMutex&) = delete;

private:
  std::mutex FMutex;
};
