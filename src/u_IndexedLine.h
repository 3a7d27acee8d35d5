// Reading one indexed line with a bound, checked against its index entries as it is read, so a
// damaged or foreign index never puts a wrong line on screen.
#pragma once

#include <cstdint>
#include <string>

class TTextFileIndexer;
class TjxFile;

/// What ReadIndexedLine found.
enum class TIndexedLine {
  /// The line was read and fits its index entries.
  Read,
  /// The line is not in the index (yet): below 0 or at or above LineCount.
  NotIndexed,
  /// The entries of the line do not fit the text: the index is stale and must be rebuilt.
  Mismatch,
};

/// Reads 0-based line `_Line` of `_Text` as ReadLinePrefixFromStream would from the line's index
/// entry (at most `_MaxBytes` bytes; the line ends at CR, LF, CR LF or the end of the file) and
/// checks the entries on the bytes it reads, in one read from the byte before the line's start:
/// line 0 starts at 0, every other line right after an LF, and where the line's LF lies within
/// the bytes read, the next entry starts right after it (a complete index has a line after every
/// LF); where it does not, the next entry lies past the bytes read. No more than `_MaxBytes` + 3
/// bytes are read, fewer when the next entry comes sooner. `_Out` is empty unless Read. Raises
/// EOSError when the read fails (naming the file and the offset) and the indexer's errors.
TIndexedLine ReadIndexedLine(TTextFileIndexer& _Indexer, TjxFile& _Text, int32_t _Line, int32_t _MaxBytes,
                             std::string& _Out);
