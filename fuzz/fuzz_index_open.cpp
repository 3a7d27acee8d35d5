// Fuzzes opening a line index found beside its text: whatever the index file holds, the indexer
// opens it without error, a scan completes it, and every line then read through it is the text's
// own line; where a line read finds the index stale, DiscardIndex and one more scan must give
// the right index. The index written on close serves the same lines to the next indexer.
//
// Input: byte 0 chooses the text (bits 0-3, TextFor), the order the lines are read in (bits 4-6,
// LineOrder: the window may show any part of the file first) and how the rest becomes the index
// file (bit 7): clear, the rest is the file as it is; set, the rest edits the index a scan of the
// text writes (IndexEdits), so that a nearly right index, which only the reading can tell from
// the right one, is a few bytes away.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "TempDir.h"
#include "index/u_IndexedLine.h"
#include "index/u_Int64ListFile.h"
#include "index/u_TextFileIndexer.h"
#include "u_jxFile.h"

using vandrel_fuzz::Check;
using vandrel_fuzz::TFuzzInput;

namespace {

// Far beyond every line of the texts: lines come back whole.
constexpr int32_t LineBound = 1 << 20;
// More lines than two pages of entries hold, so that the index has a third, partial page.
constexpr int LongTextLines = 2600;

std::string LongText() {
  std::string text;
  for (int k = 0; k < LongTextLines; ++k) {
    if (k % 13 == 0) {
      text += '\n';
      continue;
    }
    text += std::to_string(k);
    if (k % 11 == 0)
      text += "\rhidden";
    text += k % 7 == 0 ? "\r\n" : "\n";
  }
  return text + "last line without LF";
}

// Empty; one line without LF; lines with LF; CR LF lines; a text ending with LF that has a lone
// CR, LF CR and CR at a line's start; more than two pages of lines.
const std::string& TextFor(uint8_t _Choice) {
  static const std::vector<std::string> texts = {
      "",
      "one line without LF",
      "first\nsecond\n\nfourth",
      "a\r\nbb\r\n\r\nccc\r\n",
      "ends with LF\nx\rlone CR\n\r\rcr first\n\n",
      LongText(),
  };
  return texts[_Choice % texts.size()];
}

// The lines the index must give: the text split after every LF, less a CR right before the LF.
std::vector<std::string> LinesOf(const std::string& _Text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t lf = _Text.find('\n', start);
    const std::string whole = _Text.substr(start, lf == std::string::npos ? std::string::npos : lf - start);
    const bool crLf = lf != std::string::npos && !whole.empty() && whole.back() == '\r';
    lines.push_back(crLf ? whole.substr(0, whole.size() - 1) : whole);
    if (lf == std::string::npos)
      return lines;
    start = lf + 1;
  }
}

std::vector<int64_t> LineStartsOf(const std::string& _Text) {
  std::vector<int64_t> starts = {0};
  for (size_t k = 0; k < _Text.size(); ++k)
    if (_Text[k] == '\n')
      starts.push_back(static_cast<int64_t>(k) + 1);
  return starts;
}

void AppendEntry(std::string& _File, int64_t _Value) {
  char bytes[8];
  std::memcpy(bytes, &_Value, sizeof bytes); // the list's format is little-endian, as this host
  _File.append(bytes, sizeof bytes);
}

// The edits: a flags byte (bit 0: zeros up to whole pages; bit 1: a count trailer, by default
// the number of entries), then operations on the entries until the input ends: cut the list,
// move an entry by a small step, set one to any value, duplicate or drop one, set the trailer's
// count. Flags 3 and no operation give the index a scan writes.
std::string IndexEdits(TFuzzInput& _In, const std::string& _Text) {
  std::vector<int64_t> entries = LineStartsOf(_Text);
  const uint8_t flags = _In.Byte();
  std::optional<int64_t> trailer;
  while (!_In.AtEnd()) {
    const uint8_t op = _In.Byte() % 6;
    if (op == 5) {
      trailer = _In.Value<int64_t>();
      continue;
    }
    const size_t at = _In.Value<uint16_t>() % (entries.size() + 1);
    if (op == 0)
      entries.resize(at);
    if (at == entries.size())
      continue;
    if (op == 1)
      entries[at] += _In.Value<int8_t>();
    else if (op == 2)
      entries[at] = _In.Value<int64_t>();
    else if (op == 3)
      entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(at), entries[at]);
    else if (op == 4)
      entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(at));
  }
  std::string file;
  for (int64_t entry : entries)
    AppendEntry(file, entry);
  if (flags & 1)
    file.resize((file.size() + TInt64ListFile::PageBytes - 1) / TInt64ListFile::PageBytes * TInt64ListFile::PageBytes);
  if (trailer || (flags & 2))
    AppendEntry(file, trailer.value_or(static_cast<int64_t>(entries.size())));
  return file;
}

enum class TReadAll { Read, Mismatch };

// The line read `_Step`th of `_Count` in order `_Order`: 0 from the first, 1 from the last
// backwards, otherwise from an eighth of the way in steps of 1 around the end.
int32_t LineOrder(int32_t _Step, int32_t _Count, int _Order) {
  if (_Order == 0)
    return _Step;
  if (_Order == 1)
    return _Count - 1 - _Step;
  return static_cast<int32_t>((int64_t(_Count) * _Order / 8 + _Step) % _Count);
}

// Reads every indexed line into `_Lines`, stopping at the first that finds the index stale.
TReadAll ReadAllLines(TTextFileIndexer& _Indexer, TjxFile& _Text, int _Order, std::vector<std::string>& _Lines) {
  const int32_t count = _Indexer.LineCount();
  _Lines.assign(static_cast<size_t>(count), std::string());
  std::string line = "stale";
  for (int32_t step = 0; step < count; ++step) {
    const int32_t k = LineOrder(step, count, _Order);
    const TIndexedLine found = ReadIndexedLine(_Indexer, _Text, k, LineBound, line);
    if (found == TIndexedLine::Mismatch) {
      Check(line.empty());
      return TReadAll::Mismatch;
    }
    Check(found == TIndexedLine::Read);
    _Lines[static_cast<size_t>(k)] = line;
  }
  for (int32_t outside : {-1, count}) {
    line = "stale";
    Check(ReadIndexedLine(_Indexer, _Text, outside, LineBound, line) == TIndexedLine::NotIndexed && line.empty());
  }
  return TReadAll::Read;
}

// Scans and reads; a stale index may be found once, and after DiscardIndex and a scan from the
// start every line must fit. Closing must write the index without error.
void CheckScannedLines(const std::string& _Filename, int _Order, const std::vector<std::string>& _Expected) {
  TTextFileIndexer indexer(_Filename);
  TjxFile text(_Filename);
  text.OpenReadonly();
  std::vector<std::string> lines;
  indexer.Execute();
  Check(indexer.Done());
  if (ReadAllLines(indexer, text, _Order, lines) == TReadAll::Mismatch) {
    indexer.DiscardIndex();
    Check(!indexer.Done() && indexer.LineCount() == 0);
    indexer.Execute();
    Check(indexer.Done());
    Check(ReadAllLines(indexer, text, _Order, lines) == TReadAll::Read);
  }
  Check(lines == _Expected);
  Check(indexer.LineCount() == static_cast<int32_t>(_Expected.size()));
  indexer.Close();
}

// The index closed by the first indexer is whole: the next one reads every line without a scan.
// The index of a text of one line holds nothing and was not kept: the next one has no line yet.
void CheckReopenedLines(const std::string& _Filename, int _Order, const std::vector<std::string>& _Expected) {
  TTextFileIndexer indexer(_Filename);
  TjxFile text(_Filename);
  text.OpenReadonly();
  std::vector<std::string> lines;
  if (_Expected.size() <= 1) {
    Check(indexer.LineCount() == 0);
    return;
  }
  Check(indexer.LineCount() == static_cast<int32_t>(_Expected.size()));
  Check(ReadAllLines(indexer, text, _Order, lines) == TReadAll::Read && lines == _Expected);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _Data, size_t _Size) {
  static const vandrel_test::TempDir dir;
  if (_Size == 0)
    return 0;
  TFuzzInput in(_Data + 1, _Size - 1);
  const std::string& text = TextFor(_Data[0] & 0x0F);
  const int order = (_Data[0] >> 4) & 0x07;
  const std::string filename = dir.file("text.txt");
  vandrel_test::WriteFile(filename, text);
  vandrel_test::WriteFile(TTextFileIndexer::IndexFilenameOf(filename),
                          _Data[0] & 0x80 ? IndexEdits(in, text)
                                          : std::string(reinterpret_cast<const char*>(_Data) + 1, _Size - 1));
  const std::vector<std::string> expected = LinesOf(text);
  try {
    CheckScannedLines(filename, order, expected);
    CheckReopenedLines(filename, order, expected);
  } catch (const std::exception& e) {
    // No error is documented for an index file that opens: whatever it holds, it is emptied or
    // completed.
    std::fprintf(stderr, "index_open: %s\n", e.what());
    std::abort();
  }
  return 0;
}
