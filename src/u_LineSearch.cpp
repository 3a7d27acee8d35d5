// The find bar's searches on their threads: a run that keeps the outcome of its body, the line
// list of Find all filled chunk by chunk as the index allows, and the step to the next match.
#include "u_LineSearch.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "rtl/Exceptions.h"
#include "u_TextFileIndexer.h"

// Each search here is a body run by TSearchRun on its own thread, while other threads read the
// results through locks and atomics. TLineSearch queues the matches of each step, turns those the
// index already covers into line numbers and appends them to a shared list. TMatchStep looks for
// one match and then polls the index until its line is known. An abort travels as an exception:
// Pause raises it, it unwinds the body, and Run records it as the outcome.
TLineIndexSource LineIndexSourceOf(TTextFileIndexer& _Indexer) {
  return {[&_Indexer] { return _Indexer.Done(); }, [&_Indexer] { return _Indexer.LineCount(); },
          [&_Indexer](int32_t _Line) { return _Indexer.LineOffset(_Line); }};
}

// --- TSearchRun ---------------------------------------------------------------------------------

TSearchRun::TSearchRun(TBody _Body) : FThread([this, body = std::move(_Body)] { Run(body); }) {}

// Joining here keeps the lock and the condition variable alive until End has used them for the
// last time. The wait lasts until the body notices the flag.
TSearchRun::~TSearchRun() {
  RequestAbort();
  if (FThread.joinable())
    FThread.join();
}

void TSearchRun::RequestAbort() noexcept {
  {
    // The store is made under the lock so that it cannot fall between Pause's test of the flag and
    // its sleep, where the notification would be lost.
    const std::lock_guard<std::mutex> hold(FLock);
    FAbort.store(true, std::memory_order_relaxed);
  }
  FChanged.notify_all();
}

// Raising, rather than returning a result, lets the polling loops leave from any depth without
// tests of their own.
void TSearchRun::Pause(int _Milliseconds) {
  std::unique_lock<std::mutex> hold(FLock);
  FChanged.wait_for(hold, std::chrono::milliseconds(_Milliseconds),
                    [this] { return FAbort.load(std::memory_order_relaxed); });
  if (FAbort.load(std::memory_order_relaxed))
    throw rtl::EAbort();
}

// Returns at once when the run has already ended, so a wait of 0 is a plain poll.
bool TSearchRun::WaitFor(int _Milliseconds) {
  std::unique_lock<std::mutex> hold(FLock);
  return FChanged.wait_for(hold, std::chrono::milliseconds(_Milliseconds),
                           [this] { return State() != TState::Running; });
}

std::string TSearchRun::Error() const {
  const std::lock_guard<std::mutex> hold(FLock);
  return FError;
}

void TSearchRun::Run(const TBody& _Body) {
  try {
    _Body(*this);
  } catch (const rtl::EAbort&) {
    End(TState::Aborted, std::string());
    return;
  } catch (const std::exception& error) {
    End(TState::Failed, error.what());
    return;
  } catch (...) {
    // Nothing may escape the thread's function: an exception leaving it would terminate the
    // process.
    End(TState::Failed, "Unknown exception");
    return;
  }
  // A body can return normally although an abort was requested, with its work cut short, so the
  // flag decides the outcome.
  End(FAbort.load(std::memory_order_relaxed) ? TState::Aborted : TState::Finished, std::string());
}

void TSearchRun::End(TState _State, const std::string& _Error) {
  {
    const std::lock_guard<std::mutex> hold(FLock);
    FError = _Error;
    FState.store(_State, std::memory_order_release);
  }
  // Pause and WaitFor sleep on the same condition variable, hence all are woken.
  FChanged.notify_all();
}

// --- TLineSearch --------------------------------------------------------------------------------

TLineSearch::TLineSearch(std::string _Filename, std::shared_ptr<const TSearchPattern> _Pattern, TLineIndexSource _Index,
                         const TLineSearchSettings& _Settings)
    : FFilename(std::move(_Filename)), FPattern(std::move(_Pattern)), FIndex(std::move(_Index)), FSettings(_Settings),
      FRun([this](TSearchRun& _Run) { Search(_Run); }) {}

TLineSearch::~TLineSearch() = default;

// Searching and mapping alternate on this one thread, so pausing for the index also holds back
// further reading.
void TLineSearch::Search(TSearchRun& _Run) {
  TFileSearch search(FFilename, *FPattern, TMatchMode::FirstPerLine, _Run.AbortFlag(), FSettings.Search);
  FSize.store(search.Size(), std::memory_order_relaxed);
  TPendingMatchLines pending;
  std::vector<TFileMatch> matches;
  for (bool more = true; more && !Full();) {
    more = search.Next(matches);
    FBytesDone.store(search.BytesDone(), std::memory_order_relaxed);
    for (const TFileMatch& match : matches)
      pending.Add(match);
    MapIndexed(pending);
    // An index far behind the search would have the queue hold every match of the file.
    while (pending.Pending() > FSettings.MaxWaiting && !Full()) {
      _Run.Pause(FSettings.IndexPollMs);
      MapIndexed(pending);
    }
  }
  // The file is searched by now, but matches past the index's present end are still queued. A full
  // list ends the wait, as their lines would be dropped anyway.
  while (pending.Pending() > 0 && !Full()) {
    _Run.Pause(FSettings.IndexPollMs);
    MapIndexed(pending);
  }
}

void TLineSearch::MapIndexed(TPendingMatchLines& _Pending) {
  // Done is read before the count. The other way round, the index could grow from 10 to 12 lines
  // and finish in between, and 10 would pass for the final count.
  const bool done = FIndex.Done();
  const int32_t count = FIndex.LineCount();
  std::vector<int32_t> lines;
  _Pending.MapIndexed(FIndex.LineOffset, count, done, [&](const TFileMatch&, int32_t _Line) {
    // A line cut into pieces at chunk edges has one first match all the same; this is a guard.
    if (_Line != FLastLine)
      lines.push_back(_Line);
    // Kept in a member, so a repeat is also caught when its two matches are mapped by different
    // calls. Only neighbours are compared: 7, 7, 9 gives 7, 9.
    FLastLine = _Line;
  });
  // Stored before the append, so a reader may briefly see matches that are neither waiting nor
  // counted.
  FWaiting.store(_Pending.Pending(), std::memory_order_relaxed);
  Append(lines);
}

void TLineSearch::Append(const std::vector<int32_t>& _Lines) {
  const std::lock_guard<std::mutex> hold(FLinesLock);
  for (const int32_t line : _Lines) {
    // Lines beyond the limit are dropped, and Full makes the loops in Search end.
    if (FCount >= FSettings.MaxLines) {
      FFull.store(true, std::memory_order_release);
      return;
    }
    // A count at a multiple of BlockLines means the last block is full, or none exists yet. Blocks
    // already filled are never reallocated.
    if (FCount % BlockLines == 0)
      FBlocks.push_back(std::make_unique<int32_t[]>(static_cast<size_t>(BlockLines)));
    FBlocks.back()[static_cast<size_t>(FCount % BlockLines)] = line;
    ++FCount;
  }
  // Reaching the limit exactly counts as full too, without waiting for one more line to prove it.
  if (FCount >= FSettings.MaxLines)
    FFull.store(true, std::memory_order_release);
}

int64_t TLineSearch::Count() const {
  const std::lock_guard<std::mutex> hold(FLinesLock);
  return FCount;
}

int32_t TLineSearch::Line(int64_t _Index) const {
  const std::lock_guard<std::mutex> hold(FLinesLock);
  if (_Index < 0 || _Index >= FCount)
    return -1;
  return FBlocks[static_cast<size_t>(_Index / BlockLines)][static_cast<size_t>(_Index % BlockLines)];
}

// The range is clipped to the list: _From -2 with _Count 5 yields entries 0 to 2. One lock spans
// the whole copy, so appends wait for it.
std::vector<int32_t> TLineSearch::Lines(int64_t _From, int64_t _Count) const {
  const std::lock_guard<std::mutex> hold(FLinesLock);
  std::vector<int32_t> lines;
  for (int64_t i = std::max<int64_t>(_From, 0); i < std::min(FCount, _From + _Count); ++i)
    lines.push_back(FBlocks[static_cast<size_t>(i / BlockLines)][static_cast<size_t>(i % BlockLines)]);
  return lines;
}

// --- TMatchStep ---------------------------------------------------------------------------------

TMatchStep::TMatchStep(std::string _Filename, std::shared_ptr<const TSearchPattern> _Pattern, TLineIndexSource _Index,
                       bool _Forward, int64_t _Offset, const TSearchSettings& _Settings, int32_t _IndexPollMs)
    : FFilename(std::move(_Filename)), FPattern(std::move(_Pattern)), FIndex(std::move(_Index)), FForward(_Forward),
      FOffset(_Offset), FSettings(_Settings), FIndexPollMs(_IndexPollMs),
      FRun([this](TSearchRun& _Run) { Search(_Run); }) {}

TMatchStep::~TMatchStep() = default;

void TMatchStep::Search(TSearchRun& _Run) {
  const TFoundMatch found = FForward
                                ? FindNextMatch(FFilename, *FPattern, FOffset, true, _Run.AbortFlag(), FSettings)
                                : FindPreviousMatch(FFilename, *FPattern, FOffset, true, _Run.AbortFlag(), FSettings);
  // The line stays -1 when nothing is found, and the run still ends Finished.
  TMatchStepResult result{found.Found, found.Wrapped, found.Match, -1};
  if (found.Found) {
    for (;;) {
      const bool done = FIndex.Done();
      if (LineOfOffset(FIndex.LineOffset, FIndex.LineCount(), done, found.Match.Offset, result.Line) ==
          TLineLookup::Found)
        break;
      // An abort raised here skips the store below, leaving FResult as it was.
      _Run.Pause(FIndexPollMs);
    }
  }
  // Stored before the body returns, so whoever sees the run Finished reads the complete result.
  const std::lock_guard<std::mutex> hold(FResultLock);
  FResult = result;
}

TMatchStepResult TMatchStep::Result() const {
  const std::lock_guard<std::mutex> hold(FResultLock);
  return FResult;
}
