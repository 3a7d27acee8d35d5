// How large a copy of lines would be: CR LF for every line, and the span of the line offsets for
// the lines indexed.
#include "document/u_CopyTextSize.h"

#include <algorithm>

#include "index/u_TextFileIndexer.h"

namespace {

// What a copy puts after every line's text: CR LF.
constexpr int64_t LineEndBytes = 2;

} // namespace

int64_t CopyTextSize(int64_t _FirstLine, int64_t _LastLine) { return LineEndBytes * (_LastLine - _FirstLine + 1); }

int64_t CopyTextSize(TTextFileIndexer& _Indexer, int64_t _FileSize, int64_t _FirstLine, int64_t _LastLine) {
  const int64_t size = CopyTextSize(_FirstLine, _LastLine);
  // The index counts lines from 0.
  const int64_t count = _Indexer.LineCount();
  const int64_t first = _FirstLine - 1;
  const int64_t last = std::min(_LastLine - 1, count - 1);
  if (first < 0 || first > last)
    return size;
  // The bytes from the first line's start to the next line's start hold the lines' texts and
  // one LF each, which the copy leaves out; the file's last line has no LF after it.
  const bool lastIsFinal = last + 1 >= count;
  const int64_t end = lastIsFinal ? _FileSize : _Indexer.LineOffset(static_cast<int32_t>(last + 1));
  const int64_t span = std::max<int64_t>(0, end - _Indexer.LineOffset(static_cast<int32_t>(first)));
  const int64_t linefeeds = last - first + (lastIsFinal ? 0 : 1);
  return size + std::max<int64_t>(0, span - linefeeds);
}
