// The checked read of one indexed line: one read from the byte before the line's start, and
// the line's entries held against the bytes it brought.
#include "u_IndexedLine.h"

#include <algorithm>
#include <cstring>

#include "u_TextFileIndexer.h"
#include "u_jxFile.h"

namespace {

constexpr char LF = '\n';

// The entries of one line as the check needs them; Next is -1 for the last line indexed.
struct TLineEntries {
  int64_t Start = 0;
  int64_t Next = -1;
  bool Complete = false;
};

// A read as large as the line's text plus its LF, capped at what a caller keeping `_MaxBytes`
// needs to tell whether the line goes on (CR LF after the kept bytes).
int64_t LineBytesToRead(TjxFile& _Text, const TLineEntries& _Entries, int32_t _MaxBytes) {
  // The byte before the line comes with it, and a read is at most 2^31 - 1 bytes.
  int64_t wanted = std::min(int64_t(std::max(_MaxBytes, 0)) + 2, int64_t(INT32_MAX) - 1);
  if (_Entries.Next >= 0)
    return std::min(wanted, _Entries.Next - _Entries.Start);
  return std::clamp<int64_t>(_Text.Size() - _Entries.Start, 0, wanted);
}

// `_Line` holds the bytes read from the line's start on; `_Wanted` were asked for.
bool LineFitsNextEntry(std::string_view _Line, int64_t _Wanted, const TLineEntries& _Entries) {
  size_t lf = _Line.find(LF);
  if (lf != std::string_view::npos) {
    if (_Entries.Next >= 0)
      return _Entries.Start + static_cast<int64_t>(lf) + 1 == _Entries.Next;
    return !_Entries.Complete; // a complete index has a line after every LF
  }
  if (_Entries.Next < 0)
    return true;
  // No LF before the next entry, or the file ended before the bytes asked for: no line can
  // start at Next.
  return static_cast<int64_t>(_Line.size()) == _Wanted && _Entries.Start + _Wanted < _Entries.Next;
}

} // namespace

TIndexedLine ReadIndexedLine(TTextFileIndexer& _Indexer, TjxFile& _Text, int32_t _Line, int32_t _MaxBytes,
                             std::string& _Out) {
  _Out.clear();
  TLineEntries entries;
  // Done before the count: a count read after the scan was seen finished is final.
  entries.Complete = _Indexer.Done();
  const int32_t count = _Indexer.LineCount();
  if (_Line < 0 || _Line >= count)
    return TIndexedLine::NotIndexed;
  entries.Start = _Indexer.LineOffset(_Line);
  if (_Line + 1 < count)
    entries.Next = _Indexer.LineOffset(_Line + 1);
  if (_Line == 0 ? entries.Start != 0 : entries.Start <= 0)
    return TIndexedLine::Mismatch;
  if (entries.Next >= 0 && entries.Next <= entries.Start)
    return TIndexedLine::Mismatch;

  const int64_t lead = entries.Start > 0 ? 1 : 0;
  const int64_t wanted = LineBytesToRead(_Text, entries, _MaxBytes);
  _Out.resize(static_cast<size_t>(lead + wanted));
  _Text.SetPosition(entries.Start - lead);
  const int64_t got = _Text.ReadReporting(_Out.data(), static_cast<int32_t>(_Out.size()));
  _Out.resize(static_cast<size_t>(got));
  const bool fits = got >= lead && (lead == 0 || _Out[0] == LF) &&
                    LineFitsNextEntry(std::string_view(_Out).substr(static_cast<size_t>(lead)), wanted, entries);
  if (!fits) {
    _Out.clear();
    return TIndexedLine::Mismatch;
  }
  _Out.erase(0, static_cast<size_t>(lead));
  size_t end = std::min(_Out.find_first_of("\r\n"), static_cast<size_t>(std::max(_MaxBytes, 0)));
  if (end < _Out.size())
    _Out.resize(end);
  return TIndexedLine::Read;
}
