// How large a copy of lines would be, told from the line index alone: Copy refuses a selection
// too large for the clipboard before it reads a single line.
#pragma once

#include <cstdint>

class TTextFileIndexer;

/// The bytes a copy of lines `_FirstLine` to `_LastLine` (1-based, as the row heads show them)
/// puts on the clipboard at most: each line's text, then CR LF. The texts come from the line
/// offsets of `_Indexer`, no line is read: the bytes from a line's start to the next one's, less
/// the LF; a CR before the LF is counted, though no copy keeps it. The last line indexed reaches
/// to `_FileSize`, also while the scan has not come to the end. A line that is not indexed (past
/// LineCount) adds CR LF only; so does every line of a range that starts before line 1. No lines
/// (`_LastLine` = `_FirstLine` - 1) give 0. Raises the indexer's errors.
int64_t CopyTextSize(TTextFileIndexer& _Indexer, int64_t _FileSize, int64_t _FirstLine, int64_t _LastLine);
/// The same for lines none of which is indexed (no file is shown): CR LF each.
int64_t CopyTextSize(int64_t _FirstLine, int64_t _LastLine);
