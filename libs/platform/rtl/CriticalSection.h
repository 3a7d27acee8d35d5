// A lock the owning thread may enter again: guards data that two threads share. Usable with
// std::lock_guard and std::scoped_lock (lock/unlock) as well as through Enter and Leave.
#pragma once

#include <mutex>

namespace rtl {

class TCriticalSection {
public:
  TCriticalSection();
  virtual ~TCriticalSection();

  TCriticalSection(const TCriticalSection&) = delete;
  TCriticalSection& operator=(const TCriticalSection&) = delete;

  /// Blocks until the calling thread owns the lock; the owner may enter again (each Enter
  /// needs its own Leave).
  void Enter();
  /// Owns the lock if that is possible without blocking; true when it did.
  bool TryEnter();
  /// Gives up one Enter of the calling thread, which must own the lock.
  void Leave();

  // The standard names, so that the lock works with std::lock_guard and friends.
  void lock() { Enter(); }
  bool try_lock() { return TryEnter(); }
  void unlock() { Leave(); }

private:
  std::recursive_mutex FMutex;
};

} // namespace rtl
