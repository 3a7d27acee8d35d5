#include "index/u_IndexedLine.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "IndexFiles.h"
#include "TempDir.h"
#include "index/u_LineStartScan.h"
#include "index/u_TextFileIndexer.h"
#include "os/Files.h"
#include "rtl/Exceptions.h"
#include "u_jxFile.h"

using vandrel_test::IndexBytes;
using vandrel_test::LineStarts;
using vandrel_test::TempDir;
using vandrel_test::WriteFile;

namespace {

// Lines of 0 to 60 bytes, every third ending in CR LF, then a last line without LF.
std::string Text(int _Lines) {
  std::string text;
  for (int i = 0; i < _Lines; ++i)
    text +=
        std::string(static_cast<size_t>(i * 29 % 61), static_cast<char>('a' + i % 26)) + (i % 3 == 0 ? "\r\n" : "\n");
  return text + "the end";
}

// The text of every line as the readers give it: up to its LF, less a CR right before it.
std::vector<std::string> TrueLines(const std::string& _Text) {
  std::vector<std::string> lines;
  for (int64_t start : LineStarts(_Text)) {
    std::string line = _Text.substr(static_cast<size_t>(start));
    const size_t lf = line.find('\n');
    line = line.substr(0, lf);
    if (lf != std::string::npos && !line.empty() && line.back() == '\r')
      line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// `_Entries` after `_Change`.
template <class TChange> std::vector<int64_t> Changed(std::vector<int64_t> _Entries, TChange _Change) {
  _Change(_Entries);
  return _Entries;
}

class IndexedLine : public testing::Test {
protected:
  // An indexer over `_Index` as the index file; the text is opened for reading beside it.
  std::unique_ptr<TTextFileIndexer> Indexer(const std::string& _Index) {
    WriteFile(FText, FContent);
    WriteFile(FText + ".LineIndex", _Index);
    auto indexer = std::make_unique<TTextFileIndexer>(FText);
    FFile.OpenReadonly();
    return indexer;
  }

  TempDir FDir;
  std::string FText = FDir.file("text.log");
  std::string FContent = Text(3000);
  TjxFile FFile{FText};
};

TEST_F(IndexedLine, EveryLineOfAGoodIndexReadsAsTheLineReaderGivesIt) {
  auto indexer = Indexer("");
  indexer->Execute();
  const std::vector<std::string> lines = TrueLines(FContent);
  ASSERT_EQ(static_cast<int32_t>(lines.size()), indexer->LineCount());
  std::string line;
  for (int32_t max : {0, 1, 30, 61, 1000}) {
    SCOPED_TRACE(max);
    for (int32_t i = 0; i < indexer->LineCount(); ++i) {
      ASSERT_EQ(TIndexedLine::Read, ReadIndexedLine(*indexer, FFile, i, max, line)) << i;
      ASSERT_EQ(lines[static_cast<size_t>(i)].substr(0, static_cast<size_t>(max)), line) << i;
    }
  }
  for (int32_t outside : {-1, indexer->LineCount()}) {
    line = "stale";
    EXPECT_EQ(TIndexedLine::NotIndexed, ReadIndexedLine(*indexer, FFile, outside, 100, line));
    EXPECT_EQ("", line);
  }
}

TEST_F(IndexedLine, AnIndexDamagedBetweenTheCheckedEntriesNeverShowsAWrongLine) {
  const std::vector<int64_t> starts = LineStarts(FContent);
  const std::vector<std::string> lines = TrueLines(FContent);
  auto damaged = [&](auto _Change) { return Changed(starts, _Change); };
  struct TCase {
    const char* Name;
    std::vector<int64_t> Entries;
  } cases[] = {
      {"two entries swapped", damaged([](auto& _Entries) { std::swap(_Entries[100], _Entries[101]); })},
      {"every second line start", damaged([](auto& _Entries) {
         std::vector<int64_t> kept;
         for (size_t i = 0; i < _Entries.size(); i += 2)
           kept.push_back(_Entries[i]);
         kept.back() = _Entries.back(); // the check at opening looks at the last entry
         _Entries = kept;
       })},
      {"an entry past the end",
       damaged([&](auto& _Entries) { _Entries[200] = static_cast<int64_t>(FContent.size()) + 50; })},
      {"a negative entry", damaged([](auto& _Entries) { _Entries[300] = -8; })},
      {"an entry inside a line", damaged([](auto& _Entries) { _Entries[400] += 1; })},
      {"an entry left out", damaged([](auto& _Entries) { _Entries.erase(_Entries.begin() + 500); })},
  };
  // Read top down, as a view paints: every line before the first mismatch is the true one.
  std::string line;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto indexer = Indexer(IndexBytes(c.Entries));
    ASSERT_EQ(static_cast<int32_t>(c.Entries.size()), indexer->LineCount()) << "caught at opening";
    int32_t i = 0;
    TIndexedLine read;
    while ((read = ReadIndexedLine(*indexer, FFile, i, 1000, line)) == TIndexedLine::Read) {
      ASSERT_EQ(lines[static_cast<size_t>(i)], line) << i;
      ++i;
    }
    EXPECT_EQ(TIndexedLine::Mismatch, read) << i;
    EXPECT_EQ("", line);
    FFile.Close();
  }
}

TEST_F(IndexedLine, AFinishedIndexNeedsALineAfterEveryLf) {
  FContent = "one\ntwo\n";
  auto indexer = Indexer(IndexBytes({0, 4}));
  std::string line;
  EXPECT_EQ(TIndexedLine::Read, ReadIndexedLine(*indexer, FFile, 1, 100, line)); // still scanning
  indexer->DiscardIndex();
  indexer->Execute();
  ASSERT_EQ(3, indexer->LineCount());
  EXPECT_EQ(TIndexedLine::Read, ReadIndexedLine(*indexer, FFile, 1, 100, line));
  EXPECT_EQ("two", line);
  EXPECT_EQ(TIndexedLine::Read, ReadIndexedLine(*indexer, FFile, 2, 100, line));
  EXPECT_EQ("", line);
}

namespace {

int64_t FailingRead(os::THandle, void*, uint64_t) {
  errno = EIO;
  return -1;
}

} // namespace

TEST_F(IndexedLine, AFailedReadRaisesWithTheFileAndTheOffset) {
  auto indexer = Indexer("");
  indexer->Execute();
  const int64_t start = indexer->LineOffset(7);
  std::string line;
  os::SetReadCall(FailingRead);
  try {
    ReadIndexedLine(*indexer, FFile, 7, 100, line);
    ADD_FAILURE() << "a failed read gave a line";
  } catch (const rtl::EOSError& e) {
    EXPECT_EQ("Cannot read \"" + FText + "\" at offset " + std::to_string(start - 1) + ": Input/output error.",
              std::string(e.what()));
  }
  os::SetReadCall(nullptr);
}

TEST_F(IndexedLine, ALineIsReadWithTheByteBeforeItAndNoMoreThanItsBound) {
  FContent = "x\n" + std::string(100000, 'y');
  auto indexer = Indexer("");
  indexer->Execute();
  std::string line;
  ASSERT_EQ(TIndexedLine::Read, ReadIndexedLine(*indexer, FFile, 1, 10, line));
  EXPECT_EQ(std::string(10, 'y'), line);
  EXPECT_EQ(1 + 1 + 10 + 2, FFile.Position()); // one read: the LF before, the bound and CR LF
}

// --- UTF-16 ---------------------------------------------------------------------------------------

// Lines after a byte order mark: CR LF, a lone CR, a character outside the BMP, and characters
// whose bytes a byte-wise look takes for LF or CR (U+010A is 0A 01 in LE, U+0A00 is 00 0A, the
// BE LF, in LE and 0A 00, the LE LF, in BE; U+0A2A U+2000 U+0A2A hold the LF of either order at
// an odd offset); empty lines, and a last line without LF.
const std::u16string Utf16Text =
    u"\uFEFFfirst\r\nlone\rCR\n\U0001F600 smile\n\u010A\u0A01\u0A0D\u0D0A\u0A00!\n\n\r\n\u0A2A\u2000\u0A2A\nlast";

std::string Utf16Bytes(const std::u16string& _Units, TCodeUnit _Unit) {
  std::string bytes;
  for (char16_t unit : _Units) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes += _Unit == TCodeUnit::Utf16BE ? high : low;
    bytes += _Unit == TCodeUnit::Utf16BE ? low : high;
  }
  return bytes;
}

// The entries of every line of `_Units`, worked out on the units: 0 and the offset after each LF.
std::vector<int64_t> Utf16Starts(const std::u16string& _Units) {
  std::vector<int64_t> starts{0};
  for (size_t i = 0; i < _Units.size(); ++i)
    if (_Units[i] == u'\n')
      starts.push_back(2 * static_cast<int64_t>(i + 1));
  return starts;
}

// The bytes of each line as the reader gives them: up to its LF unit, less a CR unit right
// before it.
std::vector<std::string> Utf16Lines(const std::u16string& _Units, TCodeUnit _Unit) {
  std::vector<std::string> lines;
  for (int64_t start : Utf16Starts(_Units)) {
    std::u16string line = _Units.substr(static_cast<size_t>(start / 2));
    const size_t lf = line.find(u'\n');
    line = line.substr(0, lf);
    if (lf != std::u16string::npos && !line.empty() && line.back() == u'\r')
      line.pop_back();
    lines.push_back(Utf16Bytes(line, _Unit));
  }
  return lines;
}

// Entry 0 and the starts the scan finds in `_Bytes`.
std::vector<int64_t> ScannedStarts(const std::string& _Bytes, TCodeUnit _Unit) {
  std::vector<int64_t> starts(_Bytes.size() + 1, 0);
  const std::atomic<bool> abort(false);
  bool aborted = false;
  starts.resize(1 + LineStartCollectorFor(_Unit)(_Bytes.data(), _Bytes.size(), 0, starts.data() + 1, abort, aborted));
  return starts;
}

TLineEntries EntriesOf(const std::vector<int64_t>& _Starts, size_t _Line) {
  return {_Starts[_Line], _Line + 1 < _Starts.size() ? _Starts[_Line + 1] : -1, true};
}

class IndexedUtf16Line : public testing::Test {
protected:
  TjxFile& Open(const std::string& _Bytes) {
    FFile.Close();
    WriteFile(FText, _Bytes);
    FFile.OpenReadonly();
    return FFile;
  }

  TempDir FDir;
  std::string FText = FDir.file("text.txt");
  TjxFile FFile{FText};
};

TEST_F(IndexedUtf16Line, EveryLineReadsUpToItsLfUnitInEitherByteOrder) {
  const std::vector<int64_t> starts = Utf16Starts(Utf16Text);
  for (TCodeUnit unit : {TCodeUnit::Utf16LE, TCodeUnit::Utf16BE})
    for (const std::string tail : {"", "z"}) { // an odd last byte belongs to the last line
      std::vector<std::string> lines = Utf16Lines(Utf16Text, unit);
      lines.back() += tail;
      const std::string bytes = Utf16Bytes(Utf16Text, unit) + tail;
      ASSERT_EQ(starts, ScannedStarts(bytes, unit)) << "the entries a scan writes";
      TjxFile& text = Open(bytes);
      for (int32_t max : {0, 1, 2, 3, 9, 1000}) {
        SCOPED_TRACE((unit == TCodeUnit::Utf16LE ? "LE" : "BE") + std::string(", tail ") + tail + ", max " +
                     std::to_string(max));
        std::string line = "stale";
        for (size_t i = 0; i < starts.size(); ++i) {
          ASSERT_EQ(TIndexedLine::Read, ReadLineOfEntries(text, EntriesOf(starts, i), max, line, unit)) << i;
          ASSERT_EQ(lines[i].substr(0, static_cast<size_t>(max / 2 * 2)), line) << i;
        }
      }
    }
}

TEST_F(IndexedUtf16Line, EntriesThatDoNotFitTheUnitsNeverShowAWrongLine) {
  const std::vector<int64_t> starts = Utf16Starts(Utf16Text);
  const std::string le = Utf16Bytes(Utf16Text, TCodeUnit::Utf16LE);
  const std::string be = Utf16Bytes(Utf16Text, TCodeUnit::Utf16BE);
  const size_t smile = 3; // the line that starts with the pair of surrogates
  auto damaged = [&](auto _Change) { return Changed(starts, _Change); };
  struct TCase {
    const char* Name;
    std::string Bytes;
    TCodeUnit Unit;
    std::vector<int64_t> Entries;
  } cases[] = {
      {"a byte scan's starts, LE", le, TCodeUnit::Utf16LE, LineStarts(le)},
      {"a byte scan's starts, BE", be, TCodeUnit::Utf16BE, LineStarts(be)},
      {"LE text read as BE", le, TCodeUnit::Utf16BE, starts},
      {"BE text read as LE", be, TCodeUnit::Utf16LE, starts},
      {"an odd entry", le, TCodeUnit::Utf16LE, damaged([](auto& _Entries) { _Entries[2] += 1; })},
      {"an entry inside the pair", le, TCodeUnit::Utf16LE, damaged([&](auto& _Entries) { _Entries[smile] += 2; })},
      {"an entry left out", be, TCodeUnit::Utf16BE,
       damaged([](auto& _Entries) { _Entries.erase(_Entries.begin() + 4); })},
      {"no line after the last LF", le + std::string("\n\0", 2), TCodeUnit::Utf16LE, starts},
  };
  const std::vector<std::string> leLines = Utf16Lines(Utf16Text, TCodeUnit::Utf16LE);
  const std::vector<std::string> beLines = Utf16Lines(Utf16Text, TCodeUnit::Utf16BE);
  std::string line;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TjxFile& text = Open(c.Bytes);
    const std::vector<std::string>& lines = c.Unit == TCodeUnit::Utf16LE ? leLines : beLines;
    // Read top down, as a view paints: every line before the first mismatch is the true one.
    size_t i = 0;
    TIndexedLine read;
    while (i < c.Entries.size() &&
           (read = ReadLineOfEntries(text, EntriesOf(c.Entries, i), 1000, line, c.Unit)) == TIndexedLine::Read) {
      ASSERT_LT(i, lines.size());
      ASSERT_EQ(lines[i], line) << i;
      ++i;
    }
    ASSERT_LT(i, c.Entries.size()) << "every line read";
    EXPECT_EQ(TIndexedLine::Mismatch, read) << i;
    EXPECT_EQ("", line);
  }
}

// Whatever the index says, a line starts at 0 or right after an LF unit at an even offset: any
// other offset read as a line start, with nothing after it to check, is a Mismatch.
TEST_F(IndexedUtf16Line, OnlyAnOffsetRightAfterAnLfUnitReadsAsALineStart) {
  const std::vector<int64_t> starts = Utf16Starts(Utf16Text);
  for (TCodeUnit unit : {TCodeUnit::Utf16LE, TCodeUnit::Utf16BE}) {
    const std::string bytes = Utf16Bytes(Utf16Text, unit);
    TjxFile& text = Open(bytes);
    std::string line;
    for (int64_t offset = 0; offset <= static_cast<int64_t>(bytes.size()); ++offset) {
      const bool start = std::find(starts.begin(), starts.end(), offset) != starts.end();
      EXPECT_EQ(start ? TIndexedLine::Read : TIndexedLine::Mismatch,
                ReadLineOfEntries(text, {offset, -1, false}, 1000, line, unit))
          << (unit == TCodeUnit::Utf16LE ? "LE" : "BE") << " offset " << offset;
    }
  }
}

TEST_F(IndexedUtf16Line, ALineIsReadWithTheUnitBeforeItAndNoMoreThanItsBound) {
  const std::string bytes = Utf16Bytes(u"x\n" + std::u16string(50000, u'y'), TCodeUnit::Utf16LE);
  TjxFile& text = Open(bytes);
  std::string line;
  for (int32_t max : {10, 11}) {
    ASSERT_EQ(TIndexedLine::Read, ReadLineOfEntries(text, {4, -1, true}, max, line, TCodeUnit::Utf16LE));
    EXPECT_EQ(Utf16Bytes(u"yyyyy", TCodeUnit::Utf16LE), line);
    EXPECT_EQ(4 + 10 + 4, text.Position()) << "one read: the LF before, the bound and CR LF";
  }
}

// A lone CR does not end a line: the index has line starts after LFs only, so the text after a
// CR would be neither in its own line nor in this one.
TEST_F(IndexedUtf16Line, ALoneCrAndTheTextAfterItArePartOfTheLineInEveryUnit) {
  struct TCase {
    const char* Name;
    std::u16string Text;
    int32_t MaxUnits;
    std::vector<std::u16string> Lines;
  } cases[] = {
      {"a lone CR in the middle",
       u"Downloading 10%\rDownloading 55%\rDownloading 100% done, checksum BAD\nnext",
       1000,
       {u"Downloading 10%\rDownloading 55%\rDownloading 100% done, checksum BAD", u"next"}},
      {"a CR at the start", u"\rafter\n\r", 1000, {u"\rafter", u"\r"}},
      {"CR CR LF keeps the first CR", u"a\r\r\nb\r\n", 1000, {u"a\r", u"b", u""}},
      {"CR-only line ends", u"one\rtwo\rthree\r", 1000, {u"one\rtwo\rthree\r"}},
      {"CR LF", u"a\r\nb", 1000, {u"a", u"b"}},
      {"a lone CR at the bound", u"abc\rdef\nabc\r\n", 4, {u"abc\r", u"abc", u""}},
      {"cut before a lone CR", u"abc\rdef\n", 3, {u"abc", u""}},
  };
  for (TCodeUnit unit : {TCodeUnit::Byte, TCodeUnit::Utf16LE, TCodeUnit::Utf16BE})
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + ", unit " + std::to_string(static_cast<int>(unit)));
      const auto bytesOf = [unit](const std::u16string& _Units) {
        return unit == TCodeUnit::Byte ? std::string(_Units.begin(), _Units.end()) : Utf16Bytes(_Units, unit);
      };
      const std::string bytes = bytesOf(c.Text);
      const std::vector<int64_t> starts = ScannedStarts(bytes, unit);
      ASSERT_EQ(c.Lines.size(), starts.size());
      TjxFile& text = Open(bytes);
      std::string line;
      for (size_t i = 0; i < starts.size(); ++i) {
        const int32_t max = c.MaxUnits * static_cast<int32_t>(CodeUnitBytes(unit));
        ASSERT_EQ(TIndexedLine::Read, ReadLineOfEntries(text, EntriesOf(starts, i), max, line, unit)) << i;
        EXPECT_EQ(bytesOf(c.Lines[i]), line) << i;
      }
    }
}

} // namespace
