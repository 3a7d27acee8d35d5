// Searches of a file on threads of their own, for the find bar: every line with a match (Find all),
// and the next or previous match from an offset (F3, Shift+F3), each mapped to its line through
// a line index that may still be growing. The window polls them; nothing here calls back. No Qt.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "rtl/Exceptions.h"
#include "u_FileSearch.h"
#include "u_MatchLines.h"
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

struct TFindAllSettings {
  TSearchSettings Search;
  /// The list stops growing at this many lines; the search then ends (Full).
  int64_t MaxLines = 100'000'000;
  /// The search pauses while this many matches wait for the index to reach their lines.
  int64_t MaxWaiting = int64_t(1) << 20;
  /// How long the search sleeps between looks at an index that has not reached its matches.
  int32_t IndexPollMs = 5;
};

/// Find all: the 0-based numbers of the lines of a file that hold a match of a pattern,
/// ascending, each once, found by TFileSearch (first match of each line) on a thread of its own
/// and mapped to lines through the index as far as it reaches. After the file is searched the
/// run waits for the index to reach the last matches (as long as it takes; an abort ends the
/// wait); a match past an index that stopped ends the run IndexStopped, the lines before it
/// listed. Any thread may read the list, the count and the progress while the search runs; the
/// list is kept in blocks, so that it never moves as it grows (4 bytes a line).
class TFindAll {
public:
  /// Starts the search. The pattern is shared; the index source must stay valid until the
  /// search is destroyed. Errors of the file's opening and reading end the run Failed.
  TFindAll(std::string _Filename, std::shared_ptr<const TPattern> _Pattern, TLineIndexSource _Index,
           const TFindAllSettings& _Settings = {});
  /// Aborts the search and waits for its thread (within one read of at most 1 MiB per worker).
  ~TFindAll();
  TFindAll(const TFindAll&) = delete;
  TFindAll& operator=(const TFindAll&) = delete;

  TSearchRun& Run() { return FRun; }
  const TSearchRun& Run() const { return FRun; }
  /// The number of lines found so far.
  int64_t Count() const VANDREL_EXCLUDES(FLinesLock);
  /// Entry `_Index` (0 .. Count() - 1) of the list; -1 outside it.
  int32_t Line(int64_t _Index) const VANDREL_EXCLUDES(FLinesLock);
  /// Entries [_From, _From + _Count) of the list, fewer where it ends.
  std::vector<int32_t> Lines(int64_t _From, int64_t _Count) const VANDREL_EXCLUDES(FLinesLock);
  /// The list reached MaxLines and the search ended there.
  bool Full() const { return FFull.load(std::memory_order_acquire); }
  /// Progress: the bytes searched of Size(), the file's size when the search began (0 before).
  int64_t BytesDone() const { return FBytesDone.load(std::memory_order_relaxed); }
  int64_t Size() const { return FSize.load(std::memory_order_relaxed); }
  /// Matches found whose lines the index does not reach yet.
  int64_t Waiting() const { return FWaiting.load(std::memory_order_relaxed); }

private:
  static constexpr int64_t BlockLines = int64_t(1) << 16;

  void Search(TSearchRun& _Run) VANDREL_EXCLUDES(FLinesLock);
  void Append(const std::vector<int32_t>& _Lines) VANDREL_EXCLUDES(FLinesLock);

  const std::string FFilename;
  const std::shared_ptr<const TPattern> FPattern;
  const TLineIndexSource FIndex;
  const TFindAllSettings FSettings;
  std::atomic<bool> FFull{false};
  std::atomic<int64_t> FBytesDone{0};
  std::atomic<int64_t> FSize{0};
  std::atomic<int64_t> FWaiting{0};
  mutable TjxMutex FLinesLock;
  std::vector<std::unique_ptr<int32_t[]>> FBlocks VANDREL_GUARDED_BY(FLinesLock);
  int64_t FCount VANDREL_GUARDED_BY(FLinesLock) = 0;
  TSearchRun FRun;
};

/// What a step found: the match, whether the search went around the file's end (or start) for
/// it, and its 0-based line.
struct TFindStepResult {
  bool Found = false;
  bool Wrapped = false;
  TFileMatch Match;
  int32_t Line = -1;
};

/// F3 and Shift+F3: FindNextMatch (forward) or FindPreviousMatch from an offset, with wrap, on a
/// thread of its own, then the line of the match through the index, waiting for the index to
/// reach it when it does not yet; the run ends IndexStopped when the index stopped short of it.
class TFindStep {
public:
  /// Forward: the first match at or after `_Offset`; backward: the last one before it.
  TFindStep(std::string _Filename, std::shared_ptr<const TPattern> _Pattern, TLineIndexSource _Index, bool _Forward,
            int64_t _Offset, const TSearchSettings& _Settings = {}, int32_t _IndexPollMs = 5);
  ~TFindStep();
  TFindStep(const TFindStep&) = delete;
  TFindStep& operator=(const TFindStep&) = delete;

  TSearchRun& Run() { return FRun; }
  const TSearchRun& Run() const { return FRun; }
  /// The outcome, once the run is Finished.
  TFindStepResult Result() const VANDREL_EXCLUDES(FResultLock);

private:
  void Search(TSearchRun& _Run) VANDREL_EXCLUDES(FResultLock);

  const std::string FFilename;
  const std::shared_ptr<const TPattern> FPattern;
  const TLineIndexSource FIndex;
  const bool FForward;
  const int64_t FOffset;
  const TSearchSettings FSettings;
  const int32_t FIndexPollMs;
  mutable TjxMutex FResultLock;
  TFindStepResult FResult VANDREL_GUARDED_BY(FResultLock);
  TSearchRun FRun;
};
