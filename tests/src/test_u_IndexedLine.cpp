#include "u_IndexedLine.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "IndexFiles.h"
#include "TempDir.h"
#include "os/Files.h"
#include "rtl/Exceptions.h"
#include "u_TextFileIndexer.h"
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

// The text of every line as the readers give it: up to the first CR or LF.
std::vector<std::string> TrueLines(const std::string& _Text) {
  std::vector<std::string> lines;
  for (int64_t start : LineStarts(_Text)) {
    std::string line = _Text.substr(static_cast<size_t>(start));
    lines.push_back(line.substr(0, line.find_first_of("\r\n")));
  }
  return lines;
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
  auto damaged = [&](auto _Change) {
    std::vector<int64_t> entries = starts;
    _Change(entries);
    return entries;
  };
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
    EXPECT_EQ("Error The device reported an input/output error (1117) reading file \"" + FText + "\" at offset " +
                  std::to_string(start - 1) + ".",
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

} // namespace
