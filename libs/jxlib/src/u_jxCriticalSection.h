// The lock of the support library: the platform's critical section under the library's name,
// so that units of the library and the program depend on this unit only. It is annotated as a
// capability, and THold is the holder Clang's thread-safety analysis can follow (std::lock_guard
// of the standard library is not annotated), so fields marked VANDREL_GUARDED_BY a
// TjxCriticalSection are checked by the compiler to be used only while it is held.
#pragma once

#include "rtl/CriticalSection.h"
#include "u_jxThreadSafety.h"

class VANDREL_CAPABILITY("mutex") TjxCriticalSection : public rtl::TCriticalSection {
public:
  /// Holds the lock from its construction to its destruction.
  class VANDREL_SCOPED_CAPABILITY THold {
  public:
    explicit THold(TjxCriticalSection& _Lock) VANDREL_ACQUIRE(_Lock);
    ~THold() VANDREL_RELEASE();
    THold(const THold&) = delete;
    THold& operator=(const THold&) = delete;

  private:
    TjxCriticalSection& FLock;
  };

  TjxCriticalSection();
  ~TjxCriticalSection() override;

  // The platform's operations again, annotated. The analysis has no notion of a lock its owner
  // enters again: code it checks enters once and leaves once.
  void Enter() VANDREL_ACQUIRE();
  bool TryEnter() VANDREL_TRY_ACQUIRE(true);
  void Leave() VANDREL_RELEASE();
  void lock() VANDREL_ACQUIRE() { Enter(); }
  bool try_lock() VANDREL_TRY_ACQUIRE(true) { return TryEnter(); }
  void unlock() VANDREL_RELEASE() { Leave(); }
};
