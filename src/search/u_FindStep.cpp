// A find step waits for the index to reach its match's line, as long as the index grows.
#include "search/u_FindStep.h"

#include <utility>

// Runs one find step on FRun, declared last so that the fields Search reads are initialised before
// it. Search finds the match, polls the index for its line, and publishes both under FResultLock
// for Result to copy.
TFindStep::TFindStep(std::string _Filename, std::shared_ptr<const TPattern> _Pattern, TLineIndexSource _Index,
                     bool _Forward, int64_t _Offset, const TSearchSettings& _Settings, int32_t _IndexPollMs)
    : FFilename(std::move(_Filename)), FPattern(std::move(_Pattern)), FIndex(std::move(_Index)), FForward(_Forward),
      FOffset(_Offset), FSettings(_Settings), FIndexPollMs(_IndexPollMs),
      FRun([this](TSearchRun& _Run) { Search(_Run); }) {}

TFindStep::~TFindStep() = default;

void TFindStep::Search(TSearchRun& _Run) {
  const TFoundMatch found = FForward
                                ? FindNextMatch(FFilename, *FPattern, FOffset, true, _Run.AbortFlag(), FSettings)
                                : FindPreviousMatch(FFilename, *FPattern, FOffset, true, _Run.AbortFlag(), FSettings);
  TFindStepResult result{found.Found, found.Wrapped, found.Match, -1};
  if (found.Found) {
    for (;;) {
      // Read before the lookup, so that a line reached just before the index stopped is still
      // found, not reported as EIndexStopped.
      const bool stopped = FIndex.Stopped && FIndex.Stopped();
      // Taken before LineCount, so that a true value never goes with an older count.
      const bool done = FIndex.Done();
      if (LineOfOffset(FIndex.LineOffset, FIndex.LineCount(), done, found.Match.Offset, result.Line) ==
          TLineLookup::Found)
        break;
      if (stopped)
        throw EIndexStopped();
      _Run.Pause(FIndexPollMs);
    }
  }
  // Skipped when the search throws: Result then still gives Found false and Line -1.
  const TjxMutex::THold hold(FResultLock);
  FResult = result;
}

TFindStepResult TFindStep::Result() const {
  const TjxMutex::THold hold(FResultLock);
  return FResult;
}
