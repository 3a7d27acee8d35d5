// Find: the step of F3 or Shift+F3 to the next or previous match of a pattern from an offset,
// with wrap, a search on a run of its own, and the match's line through a line index that may
// still be growing. No Qt.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "search/u_FileSearch.h"
#include "search/u_SearchRun.h"
#include "u_jxMutex.h"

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
