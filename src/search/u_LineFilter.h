// The filter: the lines of a file that its conditions show (any include pattern matches, no
// exclude pattern does), found in one search on a run of their own and kept in a line set,
// mapped to lines through a line index that may still be growing; extended from its last line
// when the file grows. No Qt.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "search/u_FileSearch.h"
#include "search/u_LineSet.h"
#include "search/u_SearchRun.h"

/// What a filter shows: a line shows when any include pattern matches it (every line when there
/// is none) and no exclude pattern does. The patterns are compiled for the file's encoding
/// (TEncodedRequest::Pattern); a null one, as a NeverFound request gives, matches no line (an
/// include of only such patterns shows nothing).
struct TLineConditions {
  std::vector<std::shared_ptr<const TPattern>> Includes;
  std::vector<std::shared_ptr<const TPattern>> Excludes;
};

struct TLineFilterSettings {
  TSearchSettings Search;
  /// The search pauses while this many shown lines wait for the index to reach them.
  int64_t MaxWaiting = int64_t(1) << 20;
  /// How long the search sleeps between looks at an index that has not reached its lines.
  int32_t IndexPollMs = 5;
};

/// Where a filter goes on from: the set of the run before and the line it should search again
/// (ResumeLine of that run: the file's last line then, which may have grown since).
struct TLineFilterResume {
  std::shared_ptr<TLineSet> Lines;
  int32_t FromLine = 0;
};

/// The filter's run: the search of the file with every condition at once, each chunk's lines
/// tested on a worker (the includes over the whole run of lines, then the excludes only on the
/// lines an include matched, or over the whole run where most did), the shown lines mapped to
/// their numbers and appended to the set. After the file is searched the run waits for the
/// index to reach the last shown lines, as TFindAll does (an index that stopped short ends it
/// IndexStopped). A line longer than the search's cut (TSearchSettings::CutBytes) is judged
/// piece by piece: it shows when a piece shows. Any thread may read the set and the progress
/// while the search runs.
class TLineFilter {
public:
  /// Starts the search of the whole file. The index source must stay valid until the filter is
  /// destroyed. Errors of the file's opening and reading end the run Failed.
  TLineFilter(std::string _Filename, TLineConditions _Conditions, TLineIndexSource _Index,
              const TLineFilterSettings& _Settings = {});
  /// Goes on where another run of the same conditions ended: drops the members of
  /// `_Resume.Lines` from `_Resume.FromLine` on and searches from that line's start, appending
  /// to the same set. FromLine must be within the index.
  TLineFilter(std::string _Filename, TLineConditions _Conditions, TLineIndexSource _Index, TLineFilterResume _Resume,
              const TLineFilterSettings& _Settings = {});
  /// Aborts the search and waits for its thread.
  ~TLineFilter();
  TLineFilter(const TLineFilter&) = delete;
  TLineFilter& operator=(const TLineFilter&) = delete;

  TSearchRun& Run() { return FRun; }
  const TSearchRun& Run() const { return FRun; }
  /// The lines shown so far (shared with a filter that resumes this one).
  const std::shared_ptr<TLineSet>& Lines() const { return FLines; }
  int64_t Count() const { return FLines->Count(); }
  /// Progress: the bytes searched of Size(), the bytes from the start of the chunk the search
  /// starts in to the file's end when it began (0 before).
  int64_t BytesDone() const { return FBytesDone.load(std::memory_order_relaxed); }
  int64_t Size() const { return FSize.load(std::memory_order_relaxed); }
  /// Once the run Finished: where a filter that resumes this one starts (the file's last line as
  /// it was searched).
  TLineFilterResume Resume() const { return {FLines, FResumeLine.load(std::memory_order_acquire)}; }

private:
  void Search(TSearchRun& _Run);

  const std::string FFilename;
  const TLineConditions FConditions;
  const TLineIndexSource FIndex;
  const TLineFilterSettings FSettings;
  const std::shared_ptr<TLineSet> FLines;
  const int32_t FFromLine;
  std::atomic<int64_t> FBytesDone{0};
  std::atomic<int64_t> FSize{0};
  std::atomic<int64_t> FWaiting{0};
  std::atomic<int32_t> FResumeLine{0};
  TSearchRun FRun;
};
