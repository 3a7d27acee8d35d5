// A thread object over std::thread: derive, override Execute, create through MakeThread, which
// starts it once fully built, keeps what escapes Execute, and waits for the end on release.
#pragma once

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>

namespace rtl {

class TThread;

/// Deleter of TThreadPtr: asks the thread to terminate and waits for it to end before any part
/// of the object is destroyed, so Execute never runs on a half-destroyed object. Never throws.
struct TThreadDeleter {
  void operator()(TThread* _Thread) const noexcept;
};

/// The owner of a thread object: releasing it (reset, destruction) terminates and waits.
template <class T> using TThreadPtr = std::unique_ptr<T, TThreadDeleter>;

template <class T, class... Args> TThreadPtr<T> MakeThread(Args&&... _Args);

/// A thread that runs the virtual Execute once.
///
/// Life cycle: MakeThread<T>(args...) constructs the whole T first and only then, unless T's
/// constructor asked for a suspended thread, starts the OS thread; every field set by any
/// constructor is therefore visible to Execute and the Execute that runs is T's. A suspended
/// thread runs when Start is called. Releasing the TThreadPtr marks the thread as terminated and
/// joins it, then destroys the object. An exception that escapes Execute is caught and kept in
/// FatalException; the thread ends normally otherwise.
///
/// An object built without MakeThread never starts until Start is called; when it has started it
/// must be waited for (WaitFor) before it is destroyed, for the reason given at TThreadDeleter.
class TThread {
public:
  /// Does not start the OS thread: see MakeThread and Start.
  explicit TThread(bool _CreateSuspended);
  /// Marks the thread as terminated and joins it if it still runs; never throws. Derived parts
  /// are already gone at this point, which is why TThreadPtr waits before destruction starts.
  virtual ~TThread();

  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  /// Starts a thread that has not started yet. Raises EInvalidOperation when it has already
  /// started, EOSError when the OS cannot create the thread.
  void Start();
  /// Sets Terminated; Execute decides whether and when to look at it. Any thread may call it.
  void Terminate() noexcept;
  /// True once Terminate was called (also by the release of the TThreadPtr).
  bool Terminated() const noexcept;
  /// Blocks until Execute has returned (at once when it already has). Raises EInvalidOperation
  /// for a thread that never started (it would wait forever) or when called from the thread itself.
  void WaitFor();
  /// True once Execute has returned or raised.
  bool Finished() const noexcept;
  /// What escaped Execute, once Finished; empty while running, or when Execute returned normally.
  std::exception_ptr FatalException() const noexcept;

protected:
  /// The thread's work; runs once, on the new thread.
  virtual void Execute() = 0;

private:
  template <class T, class... Args> friend TThreadPtr<T> MakeThread(Args&&... _Args);
  friend struct TThreadDeleter;

  void AfterConstruction();
  void Run() noexcept;
  void TerminateAndJoin() noexcept;

  const bool FCreateSuspended;
  std::atomic<bool> FTerminated{false};
  std::atomic<bool> FFinished{false};
  std::exception_ptr FFatalException;       // written by the thread before FFinished is set
  std::atomic<std::thread::id> FThreadId{}; // set by the thread itself as it begins
  std::mutex FHandleLock;                   // guards FStarted and FHandle
  bool FStarted = false;
  std::thread FHandle;
};

/// Constructs a T (a TThread descendant) with the given arguments and, unless it was created
/// suspended, starts it. Raises what T's constructor raises, or EOSError when the OS cannot create
/// the thread; no thread exists then.
template <class T, class... Args> TThreadPtr<T> MakeThread(Args&&... _Args) {
  static_assert(std::is_base_of_v<TThread, T>, "MakeThread builds TThread descendants");
  TThreadPtr<T> thread(new T(std::forward<Args>(_Args)...));
  thread->AfterConstruction();
  return thread;
}

} // namespace rtl
