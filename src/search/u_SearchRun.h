// The run a search of the find bar goes on: its thread, its abort and its outcome, polled by the
// window (nothing here calls back); and the line index it maps its matches through, which may
// still be growing. What find (u_FindStep) and find all (u_FindAll) share. No Qt.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "rtl/Exceptions.h"
#include "search/u_MatchLines.h"
#include "u_jxMutex.h"

class TTextFileIndexer;

/// The line index a search maps its matches through, read on the search's thread. Stopped and
/// Done are read before LineCount, so that a count read after either is final.
struct TLineIndexSource {
  std::function<bool()> Done;
  std::function<int32_t()> LineCount;
  TLineOffsetFunction LineOffset;
  /// The index grows no more, short of the end (its scan failed or was aborted); none: it
  /// always reaches the end.
  std::function<bool()> Stopped;
  /// The starts of lines [first, first + count), all within LineCount, as that many LineOffset
  /// calls give them; none: LineOffset is called for each.
  std::function<void(int32_t _First, int32_t _Count, int64_t* _Out)> LineOffsets;
};

/// What ends a search whose matches lie past an index that stopped: they would wait forever.
class EIndexStopped : public rtl::Exception {
public:
  EIndexStopped() : rtl::Exception("The line index stopped before the match") {}
};

/// The index of `_Indexer`, whose reads take its lock and may come from any thread. The indexer
/// must outlive every search given the source.
TLineIndexSource LineIndexSourceOf(TTextFileIndexer& _Indexer);

/// The thread one search runs on, with its abort flag and its outcome.
class TSearchRun {
public:
  /// IndexStopped: a match lay past the end of an index that stopped (EIndexStopped).
  enum class TState : uint8_t { Running, Finished, Failed, Aborted, IndexStopped };
  using TBody = std::function<void(TSearchRun& _Run)>;

  /// Runs `_Body` on a new thread. A body that returns ends the run Finished (Aborted when the
  /// abort was requested by then); one that raises rtl::EAbort ends it Aborted, EIndexStopped
  /// IndexStopped, any other exception Failed with its message.
  explicit TSearchRun(TBody _Body);
  /// Requests the abort and waits for the thread.
  ~TSearchRun();
  TSearchRun(const TSearchRun&) = delete;
  TSearchRun& operator=(const TSearchRun&) = delete;

  /// Sets the abort flag and wakes a Pause; does not wait.
  void RequestAbort() noexcept VANDREL_EXCLUDES(FLock);
  const std::atomic<bool>& AbortFlag() const { return FAbort; }
  /// On the run's thread: waits `_Milliseconds` or until the abort is requested; raises
  /// rtl::EAbort then.
  void Pause(int _Milliseconds) VANDREL_EXCLUDES(FLock);
  /// Waits until the run has ended or `_Milliseconds` have passed; true when it has ended.
  bool WaitFor(int _Milliseconds) VANDREL_EXCLUDES(FLock);
  TState State() const { return FState.load(std::memory_order_acquire); }
  /// The message of the exception that failed the run; empty otherwise. Read it once State is Failed.
  std::string Error() const VANDREL_EXCLUDES(FLock);

private:
  void Run(const TBody& _Body);
  void End(TState _State, const std::string& _Error) VANDREL_EXCLUDES(FLock);

  std::atomic<bool> FAbort{false};
  std::atomic<TState> FState{TState::Running};
  mutable TjxMutex FLock;
  std::condition_variable FChanged;
  std::string FError VANDREL_GUARDED_BY(FLock);
  // Last: started when everything else is built, joined before anything else is destroyed.
  std::jthread FThread;
};
