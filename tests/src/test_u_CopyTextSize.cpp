#include "document/u_CopyTextSize.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "IndexFiles.h"
#include "TempDir.h"
#include "index/u_TextFileIndexer.h"

using vandrel_test::IndexBytes;
using vandrel_test::LineStarts;
using vandrel_test::TempDir;
using vandrel_test::WriteFile;

namespace {

// Scan the whole text; any other count: the index holds that many of its first line starts.
constexpr int32_t Scanned = -1;

// An indexer over `_Text` in `_Dir` whose index holds `_Indexed` lines.
std::unique_ptr<TTextFileIndexer> IndexerOf(const TempDir& _Dir, const std::string& _Text, int32_t _Indexed) {
  static int files = 0;
  const std::string name = _Dir.file("text" + std::to_string(++files) + ".log");
  WriteFile(name, _Text);
  if (_Indexed != Scanned) {
    std::vector<int64_t> starts = LineStarts(_Text);
    starts.resize(static_cast<size_t>(_Indexed));
    WriteFile(TTextFileIndexer::IndexFilenameOf(name), IndexBytes(starts));
  }
  auto indexer = std::make_unique<TTextFileIndexer>(name);
  if (_Indexed == Scanned)
    indexer->Execute();
  EXPECT_EQ(_Indexed == Scanned ? static_cast<int32_t>(LineStarts(_Text).size()) : _Indexed, indexer->LineCount());
  return indexer;
}

// The bytes a copy of lines `_First` to `_Last` takes: each line up to its first CR or LF, then
// CR LF; a line past the first `_Indexed` is empty.
int64_t CopiedBytes(const std::string& _Text, int32_t _Indexed, int64_t _First, int64_t _Last) {
  const std::vector<int64_t> starts = LineStarts(_Text);
  int64_t bytes = 0;
  for (int64_t line = _First; line <= _Last; ++line) {
    if (line >= 1 && line <= _Indexed) {
      const size_t start = static_cast<size_t>(starts[static_cast<size_t>(line - 1)]);
      bytes += static_cast<int64_t>(std::min(_Text.find_first_of("\r\n", start), _Text.size()) - start);
    }
    bytes += 2;
  }
  return bytes;
}

struct TCopySizeCase {
  const char* Name;
  std::string Text;
  int32_t Indexed;
  int64_t First;
  int64_t Last;
  int64_t Expected;
};

TEST(CopyTextSize, IsTheLinesTextsAndCrLfEachTakenFromTheOffsets) {
  const TCopySizeCase cases[] = {
      {"no lines indexed", "a\nbb\n", 0, 1, 3, 6},
      {"one row", "a\nbb\nccc", Scanned, 2, 2, 4},
      {"every line, the last without LF", "a\nbb\nccc", Scanned, 1, 3, 12},
      {"the last line without LF", "a\nbb\nccc", Scanned, 3, 3, 5},
      {"the last line with LF", "a\nbb\nccc\n", Scanned, 3, 3, 5},
      {"the empty line after the last LF", "a\nbb\nccc\n", Scanned, 4, 4, 2},
      {"every line, the last after an LF", "a\nbb\nccc\n", Scanned, 1, 4, 14},
      {"an empty file", "", Scanned, 1, 1, 2},
      {"a selection past the indexed lines", "a\nbb\nccc", Scanned, 2, 6, 15},
      {"a selection wholly past the indexed lines", "a\nbb\nccc", Scanned, 5, 6, 4},
      // While the scan runs, the last line indexed may hold every byte up to the end.
      {"an index still growing", "a\nbb\nccc\ndddd", 2, 1, 4, 20},
      {"CR LF lines, each CR counted", "one\r\ntwo\r\nthree", Scanned, 1, 3, 19},
      {"one CR LF line", "one\r\ntwo\r\nthree", Scanned, 2, 2, 6},
  };
  TempDir dir;
  for (const TCopySizeCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::unique_ptr<TTextFileIndexer> indexer = IndexerOf(dir, c.Text, c.Indexed);
    const int64_t size = CopyTextSize(*indexer, static_cast<int64_t>(c.Text.size()), c.First, c.Last);
    EXPECT_EQ(c.Expected, size);
    EXPECT_GE(size, CopiedBytes(c.Text, indexer->LineCount(), c.First, c.Last)) << "not a bound of the copy";
  }
}

TEST(CopyTextSize, LinesWithoutAnIndexAreCrLfEach) {
  TempDir dir;
  const std::unique_ptr<TTextFileIndexer> empty = IndexerOf(dir, "a\nbb\n", 0);
  const struct {
    int64_t First;
    int64_t Last;
    int64_t Expected;
  } cases[] = {{1, 1, 2}, {1, 3, 6}, {4, 4, 2}, {1, 0, 0}, {int64_t(1) << 31, int64_t(1) << 31, 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.Expected, CopyTextSize(c.First, c.Last)) << c.First << ".." << c.Last;
    EXPECT_EQ(c.Expected, CopyTextSize(*empty, 5, c.First, c.Last)) << c.First << ".." << c.Last;
  }
}

} // namespace
