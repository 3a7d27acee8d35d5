// Match offsets to lines: a gallop from the hint to bracket the offset, then a binary search
// between.
#include "search/u_MatchLines.h"

#include <algorithm>

TLineLookup LineOfOffset(const TLineOffsetFunction& _LineOffset, int32_t _LineCount, bool _IndexDone, int64_t _Offset,
                         int32_t& _Line, int32_t _Hint) {
  if (_LineCount <= 0) {
    _Line = 0;
    return _IndexDone ? TLineLookup::Found : TLineLookup::NotYetIndexed;
  }
  const int32_t last = _LineCount - 1;
  if (_Offset >= _LineOffset(last)) {
    _Line = last;
    return _IndexDone ? TLineLookup::Found : TLineLookup::NotYetIndexed;
  }
  // Lines [low, high): low starts at or before the offset, high after it.
  int32_t low = std::clamp(_Hint, 0, last);
  if (_LineOffset(low) > _Offset)
    low = 0;
  int32_t high = last;
  for (int64_t step = 1; low + step < high; step *= 2) {
    const auto probe = static_cast<int32_t>(low + step);
    if (_LineOffset(probe) > _Offset) {
      high = probe;
      break;
    }
    low = probe;
  }
  while (high - low > 1) {
    const int32_t middle = low + (high - low) / 2;
    if (_LineOffset(middle) <= _Offset)
      low = middle;
    else
      high = middle;
  }
  _Line = low;
  return TLineLookup::Found;
}

int64_t TPendingMatchLines::MapIndexed(const TLineOffsetFunction& _LineOffset, int32_t _LineCount, bool _IndexDone,
                                       const std::function<void(const TFileMatch& _Match, int32_t _Line)>& _OnLine) {
  int64_t mapped = 0;
  while (!FPending.empty()) {
    int32_t line = 0;
    const int64_t offset = FPending.front().Offset;
    // Most matches of a dense search lie in the last match's line or the next: two reads, where
    // the gallop from the hint takes five.
    if (FLastLine + 2 < _LineCount && offset < _LineOffset(FLastLine + 1))
      line = FLastLine;
    else if (FLastLine + 2 < _LineCount && offset < _LineOffset(FLastLine + 2))
      line = FLastLine + 1;
    else if (LineOfOffset(_LineOffset, _LineCount, _IndexDone, offset, line, FLastLine) != TLineLookup::Found)
      break;
    FLastLine = line;
    const TFileMatch match = FPending.front();
    FPending.pop_front();
    _OnLine(match, line);
    ++mapped;
  }
  return mapped;
}
