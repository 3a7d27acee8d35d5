// From the byte offsets of a search's matches to their line numbers, by binary search over a line
// index read through a function (TTextFileIndexer::LineOffset, or any list of line starts), while
// the index may still be growing: a match past what is indexed waits in a queue until the index
// reaches it.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "search/u_Pattern.h"

/// The start offset of 0-based line N; called only for N in [0, line count).
using TLineOffsetFunction = std::function<int64_t(int32_t _Line)>;

enum class TLineLookup : uint8_t { Found, NotYetIndexed };

/// The line that holds `_Offset` among the `_LineCount` lines indexed (line 0 starts at 0, the
/// starts ascend): the last one that starts at or before it. `_IndexDone` false: more lines may
/// come; an offset at or past the last indexed start may lie in a line not indexed yet, and gives
/// NotYetIndexed (an offset before it is Found for good). Found also for an offset past the end
/// of a complete index (the last line). `_Hint`: a line known to start at or before `_Offset`
/// (0 if none), from which the search gallops, so that ascending offsets cost O(log distance)
/// reads each; it reads O(log n) offsets at most. Raises what `_LineOffset` raises. `_LineCount`
/// 0 gives NotYetIndexed, or line 0 when the index is done.
TLineLookup LineOfOffset(const TLineOffsetFunction& _LineOffset, int32_t _LineCount, bool _IndexDone, int64_t _Offset,
                         int32_t& _Line, int32_t _Hint = 0);

/// Matches in file order waiting for their lines: a search that runs while the index grows adds
/// its matches as they come, and maps those the index covers whenever it likes.
class TPendingMatchLines {
public:
  /// Queues a match; the matches must come in ascending order of their offsets.
  void Add(const TFileMatch& _Match) { FPending.push_back(_Match); }
  /// Maps the queued matches that the index now covers, in order, handing each with its line to
  /// `_OnLine`, and drops them from the queue; the rest stay. Returns the count mapped.
  int64_t MapIndexed(const TLineOffsetFunction& _LineOffset, int32_t _LineCount, bool _IndexDone,
                     const std::function<void(const TFileMatch& _Match, int32_t _Line)>& _OnLine);
  int64_t Pending() const { return static_cast<int64_t>(FPending.size()); }

private:
  std::deque<TFileMatch> FPending;
  int32_t FLastLine = 0; // the line of the last match mapped: no later match lies before it
};
