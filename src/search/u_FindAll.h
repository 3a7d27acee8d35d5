// Find all: the list of every line of a file that holds a match of a pattern, filled by a search
// on a run of its own, its matches mapped to lines through a line index that may still be
// growing. No Qt.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "search/u_FileSearch.h"
#include "search/u_SearchRun.h"
#include "u_jxMutex.h"

/// How a search whose matches are mapped to lines waits for the index.
struct TMatchLinesSettings {
  /// The search pauses while this many matches wait for the index to reach their lines.
  int64_t MaxWaiting = int64_t(1) << 20;
  /// How long the search sleeps between looks at an index that has not reached its matches.
  int32_t IndexPollMs = 5;
};

/// The loop of find all and the filter, on the run's thread: takes `_Search`'s matches (one a
/// line) chunk by chunk with their lines, those the search counted (their Line set; it must
/// count them only for a file whose lines end at LF bytes) as soon as `_Index` holds the line
/// after them or is done, the others mapped through `_Index` as far as it reaches (a block of
/// it at a time), and hands the new lines, ascending and each once, to `_OnLines`,
/// which returns false to end the search there. Stores the search's progress and the matches
/// waiting for the index. After the file it waits for the index to reach the last matches;
/// raises EAbort on the run's abort and EIndexStopped for a match past an index that stopped.
void SearchMatchLines(TFileSearch& _Search, TSearchRun& _Run, const TLineIndexSource& _Index,
                      const TMatchLinesSettings& _Settings, std::atomic<int64_t>& _BytesDone,
                      std::atomic<int64_t>& _Waiting, const std::function<bool(const std::vector<int32_t>&)>& _OnLines);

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
