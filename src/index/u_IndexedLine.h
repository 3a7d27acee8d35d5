// Reading one indexed line with a bound, checked against its index entries as it is read, so a
// damaged or foreign index never puts a wrong line on screen.
#pragma once

#include <climits>
#include <cstdint>
#include <string>

#include "text/u_TextEncoding.h"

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

/// The index entries of one line, as the checked read holds them against the line's bytes.
struct TLineEntries {
  int64_t Start = 0;
  /// The start of the next line; -1 for the last line indexed.
  int64_t Next = -1;
  /// The index is complete: the scan reached the end of the text.
  bool Complete = false;
  /// The text's size as the complete index's scan took it: an LF from there on was written
  /// after the scan (the file grew), and no line after it is indexed yet.
  int64_t ScannedSize = INT64_MAX;
};

/// Reads 0-based line `_Line` of `_Text` from the line's index entry (at most `_MaxBytes` bytes;
/// the line ends at its LF, less a CR right before it, or at the end of the file: a lone CR and
/// what follows it are part of the line, and so is a CR that ends the file) and checks the entries
/// on the bytes it reads, in one read from the byte before the line's start: line 0 starts at 0,
/// every other line right after an LF, and where the line's LF lies within the bytes read, the next
/// entry starts right after it (a complete index has a line after every LF); where it does not, the
/// next entry lies past the bytes read. No more than `_MaxBytes` + 3 bytes are read, fewer when the
/// next entry comes sooner. `_Out` is empty unless Read. Raises EOSError when the read fails
/// (naming the file and the offset) and the indexer's errors. With UTF-16 code units `_Unit`, CR
/// and LF are code units at even offsets, the read starts at the unit before the line, `_MaxBytes`
/// is taken down to whole units and up to `_MaxBytes` + 6 bytes are read. `_Out` holds the line's
/// bytes undecoded: line 0 begins with the file's byte order mark, if it has one.
TIndexedLine ReadIndexedLine(TTextFileIndexer& _Indexer, TjxFile& _Text, int32_t _Line, int32_t _MaxBytes,
                             std::string& _Out, TCodeUnit _Unit = TCodeUnit::Byte);

/// The read and check of ReadIndexedLine for a line whose entries are `_Entries` (taken from an
/// index, or anywhere): a line that starts at 0 is line 0, any other one must start after an LF
/// of `_Unit`. A negative start, and a next entry not after the start, are a Mismatch.
TIndexedLine ReadLineOfEntries(TjxFile& _Text, const TLineEntries& _Entries, int32_t _MaxBytes, std::string& _Out,
                               TCodeUnit _Unit = TCodeUnit::Byte);
