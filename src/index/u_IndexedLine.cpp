// The checked read of one indexed line: one read from the code unit before the line's start, and
// the line's entries held against the bytes it brought.
#include "index/u_IndexedLine.h"

#include <algorithm>
#include <string_view>

#include "index/u_TextFileIndexer.h"
#include "text/u_LineEnds.h"
#include "u_jxFile.h"

namespace {

// The bytes a caller keeping `_MaxBytes` keeps: whole code units only.
int64_t KeptBytes(int32_t _MaxBytes, int64_t _Width) { return int64_t(std::max(_MaxBytes, 0)) / _Width * _Width; }

// A read as large as the line's text plus its LF, capped at what a caller keeping `_MaxBytes`
// needs to tell whether the line goes on (CR LF after the kept bytes).
int64_t LineBytesToRead(TjxFile& _Text, const TLineEntries& _Entries, int32_t _MaxBytes, int64_t _Width) {
  // The unit before the line comes with it, and a read is at most 2^31 - 1 bytes.
  const int64_t wanted = std::min(KeptBytes(_MaxBytes, _Width) + 2 * _Width, (INT32_MAX - _Width) / _Width * _Width);
  if (_Entries.Next >= 0)
    return std::min(wanted, _Entries.Next - _Entries.Start);
  return std::clamp<int64_t>(_Text.Size() - _Entries.Start, 0, wanted);
}

// `_Line` holds the bytes read from the line's start on; `_Wanted` were asked for.
bool LineFitsNextEntry(std::string_view _Line, int64_t _Wanted, const TLineEntries& _Entries, TCodeUnit _Unit) {
  const size_t lf = FindLineEnd(_Line, _Unit);
  if (lf != std::string_view::npos) {
    if (_Entries.Next >= 0)
      return _Entries.Start + static_cast<int64_t>(lf) + CodeUnitBytes(_Unit) == _Entries.Next;
    // A complete index has a line after every LF it was scanned over.
    return !_Entries.Complete || _Entries.Start + static_cast<int64_t>(lf) >= _Entries.ScannedSize;
  }
  if (_Entries.Next < 0)
    return true;
  // No LF before the next entry, or the file ended before the bytes asked for: no line can
  // start at Next.
  return static_cast<int64_t>(_Line.size()) == _Wanted && _Entries.Start + _Wanted < _Entries.Next;
}

} // namespace

TIndexedLine ReadIndexedLine(TTextFileIndexer& _Indexer, TjxFile& _Text, int32_t _Line, int32_t _MaxBytes,
                             std::string& _Out, TCodeUnit _Unit) {
  _Out.clear();
  TLineEntries entries;
  // Done before the count: a count read after the scan was seen finished is final.
  // The size before Done: a scan that extends the index clears Done before it takes a new size.
  entries.ScannedSize = _Indexer.ScanEnd();
  entries.Complete = _Indexer.Done();
  const int32_t count = _Indexer.LineCount();
  if (_Line < 0 || _Line >= count)
    return TIndexedLine::NotIndexed;
  entries.Start = _Indexer.LineOffset(_Line);
  if (_Line + 1 < count)
    entries.Next = _Indexer.LineOffset(_Line + 1);
  if (_Line == 0 ? entries.Start != 0 : entries.Start <= 0)
    return TIndexedLine::Mismatch;
  return ReadLineOfEntries(_Text, entries, _MaxBytes, _Out, _Unit);
}

TIndexedLine ReadLineOfEntries(TjxFile& _Text, const TLineEntries& _Entries, int32_t _MaxBytes, std::string& _Out,
                               TCodeUnit _Unit) {
  _Out.clear();
  const int64_t width = CodeUnitBytes(_Unit);
  if (_Entries.Start < 0 || _Entries.Start % width != 0)
    return TIndexedLine::Mismatch;
  if (_Entries.Next >= 0 && _Entries.Next <= _Entries.Start)
    return TIndexedLine::Mismatch;

  const int64_t lead = _Entries.Start > 0 ? width : 0;
  const int64_t wanted = LineBytesToRead(_Text, _Entries, _MaxBytes, width);
  _Out.resize(static_cast<size_t>(lead + wanted));
  _Text.SetPosition(_Entries.Start - lead);
  const int64_t got = _Text.ReadReporting(_Out.data(), static_cast<int32_t>(_Out.size()));
  _Out.resize(static_cast<size_t>(got));
  const bool fits =
      got >= lead && (lead == 0 || IsLineEnd(_Out.data(), _Unit)) &&
      LineFitsNextEntry(std::string_view(_Out).substr(static_cast<size_t>(lead)), wanted, _Entries, _Unit);
  if (!fits) {
    _Out.clear();
    return TIndexedLine::Mismatch;
  }
  _Out.erase(0, static_cast<size_t>(lead));
  // Only an LF ends a line in the index: a lone CR is text (a progress line redrawn over
  // itself), and hiding what follows it would hide a match or a part of a copy.
  const size_t end = std::min(LineTextBytes(_Out, _Unit), static_cast<size_t>(KeptBytes(_MaxBytes, width)));
  if (end < _Out.size())
    _Out.resize(end);
  return TIndexedLine::Read;
}
