#include "index/u_TextFileIndexer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FailingReads.h"
#include "IndexFiles.h"
#include "TempDir.h"
#include "index/u_ChunkedScan.h"
#include "index/u_IndexedLine.h"
#include "index/u_LargeTextAccess.h"
#include "os/Files.h"
#include "rtl/Exceptions.h"
#include "u_jxFile.h"

using vandrel_test::FileExists;
using vandrel_test::FileSizeOf;
using vandrel_test::IndexBytes;
using vandrel_test::Int64Bytes;
using vandrel_test::LineStarts;
using vandrel_test::ReadFile;
using vandrel_test::TempDir;
using vandrel_test::WriteFile;

namespace {

constexpr int64_t W = TLargeTextAccess::WindowBytes;

// Lines of 0 to 90 bytes, some ending in CR LF, with a last line without terminator.
std::string Lines(int _Count) {
  std::string text;
  for (int i = 0; i < _Count; ++i) {
    text += std::string(static_cast<size_t>(i * 37 % 91), static_cast<char>('a' + i % 26));
    text += i % 5 == 0 ? "\r\n" : "\n";
  }
  return text + "last line without terminator";
}

void AppendFile(const std::string& _Path, const std::string& _Bytes) {
  FILE* file = std::fopen(_Path.c_str(), "ab");
  ASSERT_TRUE(file);
  std::fwrite(_Bytes.data(), 1, _Bytes.size(), file);
  std::fclose(file);
}

class TextFileIndexer : public testing::Test {
protected:
  // Creates an indexer on the text file, scans, closes, and returns the index file's bytes.
  std::string Index() {
    TTextFileIndexer indexer(FText);
    indexer.Execute();
    EXPECT_TRUE(indexer.Done());
    indexer.Close();
    return ReadFile(FIndex);
  }
  // The bytes of the index file kept for `_Offsets`: none for the line start 0 alone, which is
  // not kept (ReadFile gives "" for a missing file).
  static std::string KeptIndexBytes(const std::vector<int64_t>& _Offsets) {
    return _Offsets.size() > 1 ? IndexBytes(_Offsets) : std::string();
  }
  // The index the plain scan builds: one byte at a time, a list append per line; as kept, none
  // for a text of one line.
  std::string ReferenceIndex() {
    std::string name = FDir.file("reference.LineIndex");
    std::remove(name.c_str());
    {
      TLargeTextAccess text(FText, TWindowPlacement::wpAfter);
      TInt64ListFile list(name);
      list.Add(0);
      for (int64_t p = 0; p < text.FileSize(); ++p)
        if (text.Chars(p) == '\n')
          list.Add(p + 1);
      if (list.Count() <= 1)
        return std::string();
      list.Close();
    }
    return ReadFile(name);
  }
  // Index() by `_Workers` reading chunks of `_ChunkBytes`: the text from `_ResumeOffset` (the
  // index's last line start) on is scanned, and read once.
  std::string ChunkIndex(int32_t _Workers, int64_t _ChunkBytes, int64_t _ResumeOffset = 0) {
    TTextFileIndexer indexer(FText);
    indexer.SetScanWorkers(_Workers);
    indexer.SetScanChunkBytes(_ChunkBytes);
    indexer.Execute();
    EXPECT_TRUE(indexer.Done());
    EXPECT_EQ(indexer.ScanEnd(), indexer.ScannedTo());
    EXPECT_EQ(FileSizeOf(FText) - _ResumeOffset, indexer.ScanBytesRead());
    indexer.Close();
    return ReadFile(FIndex);
  }
  void ExpectLines(TTextFileIndexer& _Indexer, const std::vector<int64_t>& _Offsets) {
    ASSERT_EQ(static_cast<int32_t>(_Offsets.size()), _Indexer.LineCount());
    for (size_t i = 0; i < _Offsets.size(); ++i)
      ASSERT_EQ(_Offsets[i], _Indexer.LineOffset(static_cast<int32_t>(i))) << i;
  }
  void RemoveIndex() { std::remove(FIndex.c_str()); }
  // Runs the scan with `_Read` in place of the OS read: it must fail with EIO at `_Offset`.
  void ExpectReadErrorAt(TTextFileIndexer& _Indexer, os::TReadCall _Read, int64_t _Offset) {
    os::SetReadCall(_Read);
    try {
      _Indexer.Execute();
      ADD_FAILURE() << "a failed read ended the scan as the end of the file";
    } catch (const rtl::EOSError& e) {
      EXPECT_EQ(1117u, e.ErrorCode);
      EXPECT_EQ("Cannot read \"" + FText + "\" at offset " + std::to_string(_Offset) + ": Input/output error.",
                std::string(e.what()));
    }
    os::SetReadCall(nullptr);
  }

  TempDir FDir;
  std::string FText = FDir.file("text.log");
  std::string FIndex = FText + ".LineIndex";
};

} // namespace

TEST_F(TextFileIndexer, LinesStartAtZeroAndAfterEveryLf) {
  struct TCase {
    const char* Name;
    std::string Text;
    std::vector<int64_t> Offsets;
  } cases[] = {
      {"empty", "", {0}},
      {"a LF b", "a\nb", {0, 2}},
      {"a LF", "a\n", {0, 2}},
      {"a CR LF b", "a\r\nb", {0, 3}},
      {"CR only", "a\rb\rc\r", {0}},
      {"LF LF", "\n\n", {0, 1, 2}},
      {"LF CR", "\n\r", {0, 1}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFile(FText, c.Text);
    RemoveIndex();
    {
      TTextFileIndexer indexer(FText);
      EXPECT_EQ(0, indexer.LineCount());
      EXPECT_FALSE(indexer.Done());
      indexer.Execute();
      EXPECT_TRUE(indexer.Done());
      ExpectLines(indexer, c.Offsets);
    }
    EXPECT_TRUE(KeptIndexBytes(c.Offsets) == ReadFile(FIndex));
  }
}

TEST_F(TextFileIndexer, TheWindowScanWritesTheSameIndexAsThePlainScan) {
  struct TCase {
    const char* Name;
    int64_t Size;
    std::vector<int64_t> Lfs;
  } cases[] = {
      {"LFs on the first window's edges", 2 * W + 7, {W - 2, W - 1, W, W + 1}},
      {"LFs on the second window's edges", 3 * W, {2 * W - 1, 2 * W, 2 * W + 1, 3 * W - 1}},
      {"a window's last byte only", W, {W - 1}},
      {"one byte past a window", W + 1, {W}},
      {"first and last byte", 2 * W + 1, {0, 2 * W}},
      {"no LF in two windows", 2 * W - 1, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string text(static_cast<size_t>(c.Size), 'x');
    for (int64_t lf : c.Lfs)
      text[static_cast<size_t>(lf)] = '\n';
    WriteFile(FText, text);
    RemoveIndex();
    std::string index = Index();
    EXPECT_TRUE(KeptIndexBytes(LineStarts(text)) == index);
    EXPECT_TRUE(ReferenceIndex() == index);
  }
  // Every byte an LF: more lines in a window than pages hold, and than one window's appends.
  WriteFile(FText, std::string(static_cast<size_t>(W + 3000), '\n'));
  RemoveIndex();
  std::string index = Index();
  EXPECT_EQ(static_cast<int64_t>(IndexBytes(std::vector<int64_t>(W + 3001)).size()), FileSizeOf(FIndex));
  EXPECT_TRUE(ReferenceIndex() == index);
  // Ordinary lines over several windows and pages.
  WriteFile(FText, Lines(12000));
  RemoveIndex();
  EXPECT_TRUE(ReferenceIndex() == Index());
}

TEST_F(TextFileIndexer, AReopenedCompleteIndexReadsOnlyItsLastLine) {
  std::string text = Lines(3000);
  WriteFile(FText, text);
  std::string index = Index();
  std::vector<int64_t> offsets = LineStarts(text);
  {
    TTextFileIndexer indexer(FText);
    EXPECT_EQ(3001, indexer.LineCount());
    EXPECT_FALSE(indexer.Done());
    indexer.Execute();
    EXPECT_TRUE(indexer.Done());
    EXPECT_EQ(static_cast<int64_t>(text.size()) - offsets.back(), indexer.ScanBytesRead());
    EXPECT_EQ(28, indexer.ScanBytesRead());
    ExpectLines(indexer, offsets);
  }
  EXPECT_TRUE(index == ReadFile(FIndex));

  // Ending with LF, the last line is empty and nothing is read.
  WriteFile(FText, text + "\n");
  RemoveIndex();
  index = Index();
  TTextFileIndexer indexer(FText);
  indexer.Execute();
  EXPECT_EQ(0, indexer.ScanBytesRead());
  EXPECT_EQ(3002, indexer.LineCount());
}

TEST_F(TextFileIndexer, AnAbortedScanKeepsItsLinesAndIsCompletedAtTheNextOpening) {
  std::string text = Lines(5000);
  WriteFile(FText, text);
  {
    TTextFileIndexer indexer(FText);
    indexer.RequestAbort();
    EXPECT_THROW(indexer.Execute(), rtl::EAbort);
    EXPECT_FALSE(indexer.Done());
    EXPECT_EQ(1, indexer.LineCount()); // asked before the first window: nothing was read
    EXPECT_EQ(0, indexer.ScanBytesRead());
  }
  EXPECT_FALSE(FileExists(FIndex)) << "the line start 0 alone is not kept";
  TTextFileIndexer indexer(FText);
  EXPECT_EQ(0, indexer.LineCount());
  indexer.Execute();
  EXPECT_TRUE(indexer.Done());
  ExpectLines(indexer, LineStarts(text));
  indexer.Close();
  EXPECT_TRUE(ReferenceIndex() == ReadFile(FIndex));
}

TEST_F(TextFileIndexer, AGrownFileIsExtendedFromItsLastLineStart) {
  struct TCase {
    const char* Name;
    std::string Before, After;
  } cases[] = {
      {"lines appended", "a\nb\n", "a\nb\nc\nd"},
      {"last line grown", "a\nbb", "a\nbbbb\ncc"},
      {"from empty", "", "x\ny\n"},
      {"over pages and windows", Lines(1500), Lines(1500) + "\n" + Lines(9000)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFile(FText, c.Before);
    RemoveIndex();
    Index();
    WriteFile(FText, c.After);
    std::vector<int64_t> before = LineStarts(c.Before);
    {
      TTextFileIndexer indexer(FText);
      // The line start 0 alone was not kept: the scan from 0 finds it again.
      EXPECT_EQ(before.size() > 1 ? static_cast<int32_t>(before.size()) : 0, indexer.LineCount());
      indexer.Execute();
      EXPECT_EQ(static_cast<int64_t>(c.After.size()) - before.back(), indexer.ScanBytesRead());
      ExpectLines(indexer, LineStarts(c.After));
    }
    EXPECT_TRUE(ReferenceIndex() == ReadFile(FIndex));
  }
}

TEST_F(TextFileIndexer, AnIndexThatDoesNotFitItsTextIsEmptiedAndRebuilt) {
  struct TCase {
    const char* Name;
    std::string Before, After;
  } cases[] = {
      {"shrunk", "a\nb\nc\nd\n", "a\nb"},
      {"shrunk to nothing", "a\nb\n", ""},
      {"LFs moved, same size", "aaaa\nbbbb\n", "aa\nbbbbbb\n"},
      {"lines shifted by two bytes", Lines(4000), ("yy" + Lines(4000)).substr(0, Lines(4000).size())},
      {"last line start moved", "aaaa\nbb", "aaa\nbbb"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFile(FText, c.Before);
    RemoveIndex();
    Index();
    WriteFile(FText, c.After);
    {
      TTextFileIndexer indexer(FText);
      EXPECT_EQ(0, indexer.LineCount());
      EXPECT_EQ(0, FileSizeOf(FIndex)); // emptied on disk, not only in memory
      indexer.Execute();
      EXPECT_EQ(static_cast<int64_t>(c.After.size()), indexer.ScanBytesRead());
      ExpectLines(indexer, LineStarts(c.After));
    }
    EXPECT_TRUE(KeptIndexBytes(LineStarts(c.After)) == ReadFile(FIndex));
  }
}

TEST_F(TextFileIndexer, IndexesThatBreakTheLineStartRulesAreDiscarded) {
  WriteFile(FText, "a\nb\nc\n");
  struct TCase {
    const char* Name;
    std::vector<int64_t> Offsets;
  } cases[] = {
      {"first entry not 0", {1, 2, 4}},
      {"not ascending", {0, 4, 2}},
      {"no LF before an entry", {0, 2, 3}},
      {"past the end", {0, 2, 4, 6, 8}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFile(FIndex, IndexBytes(c.Offsets));
    TTextFileIndexer indexer(FText);
    EXPECT_EQ(0, indexer.LineCount());
    indexer.Execute();
    ExpectLines(indexer, {0, 2, 4, 6});
  }
}

TEST_F(TextFileIndexer, ATextThatCannotBeOpenedIsRefusedWithItsOwnErrorAndTheIndexStaysAsItIs) {
  WriteFile(FText, "a\nb\nc");
  std::string index = Index();
  std::remove(FText.c_str());
  try {
    TTextFileIndexer indexer(FText);
    ADD_FAILURE() << "opened an index for a missing text";
  } catch (const rtl::EOSError& e) {
    EXPECT_EQ(2u, e.ErrorCode);
    EXPECT_NE(std::string::npos, e.Message().find("\"" + FText + "\"")) << e.Message();
    EXPECT_EQ(std::string::npos, e.Message().find(".LineIndex")) << e.Message();
  }
  EXPECT_TRUE(index == ReadFile(FIndex));
  std::remove(FIndex.c_str());
  EXPECT_THROW(TTextFileIndexer{FText}, rtl::EOSError);
  EXPECT_FALSE(FileExists(FIndex)) << "no empty index is left for a text that cannot be opened";
}

TEST_F(TextFileIndexer, ATextRemovedBeforeTheScanFailsTheScanAndKeepsTheIndex) {
  WriteFile(FText, "a\nb\nc");
  std::string index = Index();
  {
    TTextFileIndexer indexer(FText);
    std::remove(FText.c_str());
    EXPECT_EQ(3, indexer.LineCount());
    try {
      indexer.Execute();
      ADD_FAILURE() << "scanned a missing file";
    } catch (const rtl::EOSError& e) {
      EXPECT_EQ(2u, e.ErrorCode);
    }
    EXPECT_FALSE(indexer.Done());
    EXPECT_EQ(3, indexer.LineCount());
  }
  EXPECT_TRUE(index == ReadFile(FIndex));
}

TEST_F(TextFileIndexer, ACountLostWithTheTrailerIsRecoveredFromTheEntries) {
  std::string text = Lines(1500);
  std::vector<int64_t> offsets = LineStarts(text);
  WriteFile(FText, text);
  struct TCase {
    const char* Name;
    std::string Index;
    int32_t Recovered;
  } cases[] = {
      // As a killed process leaves it: the pages written so far, no trailer.
      {"both pages written", IndexBytes(offsets, false), 1501},
      {"only the first page written", IndexBytes({offsets.begin(), offsets.begin() + 1024}, false), 1024},
      // More pages than the count needs: no scan writes that, so it is stale.
      {"every entry 0", std::string(3 * 8192, '\0'), 0},
      {"pages after the last one in use", IndexBytes(offsets, false) + std::string(8192, '\0'), 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFile(FIndex, c.Index);
    {
      TTextFileIndexer indexer(FText);
      EXPECT_EQ(c.Recovered, indexer.LineCount());
      indexer.Execute();
      ExpectLines(indexer, offsets);
    }
    EXPECT_TRUE(IndexBytes(offsets, false) + Int64Bytes(1501) == ReadFile(FIndex));
  }
}

// One writer of an index at a time: a second opener keeps its own lines in memory, so both read
// every line, and the file is the first one's alone.
TEST_F(TextFileIndexer, ASecondIndexerOnTheSameFileKeepsItsOwnLinesInMemory) {
  const std::string text = Lines(3000);
  WriteFile(FText, text);
  TTextFileIndexer first(FText);
  TTextFileIndexer second(FText);
  EXPECT_EQ(FIndex, first.IndexFilename());
  EXPECT_EQ("", second.IndexFilename());
  EXPECT_NE(std::string::npos, second.MemoryNote().find("\"" + FIndex + "\"")) << second.MemoryNote();
  EXPECT_EQ("", first.MemoryNote());
  second.Execute();
  first.Execute();
  ExpectLines(first, LineStarts(text));
  ExpectLines(second, LineStarts(text));
  second.Close();
  first.Close();
  EXPECT_TRUE(ReferenceIndex() == ReadFile(FIndex));
}

// Processes that open a new text at the same moment: one of them writes the index, the others
// keep theirs in memory; every one reads every line, and the index left is a whole, true one.
TEST_F(TextFileIndexer, ProcessesOpeningANewTextTogetherNeverSpoilItsIndex) {
  const std::string text = Lines(20000);
  WriteFile(FText, text);
  const std::vector<int64_t> starts = LineStarts(text);
  constexpr int Rounds = 30;
  constexpr int Processes = 4;
  for (int round = 0; round < Rounds; ++round) {
    RemoveIndex();
    std::vector<pid_t> children;
    for (int p = 0; p < Processes; ++p) {
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        // No test framework here: the exit code says whether this process read every line.
        int code = 0;
        try {
          TTextFileIndexer indexer(FText);
          indexer.SetScanWorkers(1);
          indexer.Execute();
          code = indexer.LineCount() == static_cast<int32_t>(starts.size()) ? 0 : 1;
          for (size_t i = 0; code == 0 && i < starts.size(); i += 97)
            code = indexer.LineOffset(static_cast<int32_t>(i)) == starts[i] ? 0 : 2;
          indexer.Close();
        } catch (...) {
          code = 3;
        }
        _exit(code);
      }
      children.push_back(child);
    }
    for (pid_t child : children) {
      int status = 0;
      ASSERT_EQ(child, waitpid(child, &status, 0));
      ASSERT_TRUE(WIFEXITED(status)) << "round " << round;
      ASSERT_EQ(0, WEXITSTATUS(status)) << "round " << round;
    }
    ASSERT_TRUE(vandrel_test::IndexBytes(starts) == ReadFile(FIndex)) << "round " << round;
  }
}

TEST_F(TextFileIndexer, LineOffsetRaisesOutsideTheLines) {
  WriteFile(FText, "a\nb");
  TTextFileIndexer indexer(FText);
  EXPECT_THROW(indexer.LineOffset(0), rtl::Exception);
  indexer.Execute();
  EXPECT_EQ(0, indexer.LineOffset(0));
  EXPECT_EQ(2, indexer.LineOffset(1));
  struct TCase {
    int32_t Line;
    const char* Message;
  } cases[] = {{-1, "List index out of bounds (-1) (Count=2)"}, {2, "List index out of bounds (2) (Count=2)"}};
  for (const TCase& c : cases) {
    try {
      indexer.LineOffset(c.Line);
      ADD_FAILURE() << c.Line;
    } catch (const rtl::Exception& e) {
      EXPECT_STREQ(c.Message, e.what());
    }
  }
}

TEST_F(TextFileIndexer, TheCheckLooksAtTheFirstTheLastAndSpreadEntries) {
  EXPECT_EQ(std::vector<int64_t>{}, TTextFileIndexer::CheckedEntries(0));
  EXPECT_EQ(std::vector<int64_t>{0}, TTextFileIndexer::CheckedEntries(1));
  EXPECT_EQ((std::vector<int64_t>{0, 1, 2}), TTextFileIndexer::CheckedEntries(3));
  EXPECT_EQ((std::vector<int64_t>{0, 100, 200, 300, 400, 500, 600, 700, 800}), TTextFileIndexer::CheckedEntries(801));
}

// Sparse files stand in for an index of 2^31 - 1 lines and its 2 GiB text: only the entries the
// check reads and the bytes around them are written.
TEST_F(TextFileIndexer, AScanPastTheLineLimitStopsWithTheListErrorKeepingTheLines) {
  const int64_t count = TInt64ListFile::MaxCount;
  const int64_t lastStart = count; // entry i > 0 is i + 1, after an LF at i
  const std::string tail = "x\ny\n";
  int text = open(FText.c_str(), O_CREAT | O_WRONLY, 0600);
  int index = open(FIndex.c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_TRUE(text >= 0 && index >= 0);
  const int64_t pages = (count + 1023) / 1024;
  bool written = ftruncate(index, pages * 8192) == 0 && ftruncate(text, lastStart) == 0;
  for (int64_t entry : TTextFileIndexer::CheckedEntries(count)) {
    if (entry == 0)
      continue;
    std::string value = Int64Bytes(entry + 1);
    written = written && pwrite(index, value.data(), 8, entry * 8) == 8 && pwrite(text, "\n", 1, entry) == 1;
  }
  std::string trailer = Int64Bytes(count);
  written = written && pwrite(index, trailer.data(), 8, pages * 8192) == 8;
  written = written && pwrite(text, tail.data(), tail.size(), lastStart) == static_cast<ssize_t>(tail.size());
  close(text);
  close(index);
  if (!written)
    GTEST_SKIP() << "this file system cannot hold the sparse files";

  {
    TTextFileIndexer indexer(FText);
    ASSERT_EQ(count, indexer.LineCount());
    try {
      indexer.Execute();
      ADD_FAILURE() << "passed the limit";
    } catch (const rtl::EAbort&) {
      ADD_FAILURE() << "aborted";
    } catch (const rtl::Exception& e) {
      EXPECT_STREQ("The list cannot hold more than 2147483647 entries", e.what());
    }
    EXPECT_FALSE(indexer.Done());
    EXPECT_EQ(count, indexer.LineCount());
    EXPECT_EQ(lastStart, indexer.LineOffset(static_cast<int32_t>(count - 1)));
    indexer.Close();
  }
  EXPECT_EQ(pages * 8192 + 8, FileSizeOf(FIndex));
  TInt64ListFile reopened(FIndex);
  EXPECT_EQ(count, reopened.Count());
}

// --- Hostile and failing files -------------------------------------------------------------------

namespace {

struct stat StatOf(const std::string& _Path) {
  struct stat info {};
  EXPECT_EQ(0, lstat(_Path.c_str(), &info)) << _Path;
  return info;
}

// Runs the indexer's construction over `_Text` and returns its error text; empty when it was accepted.
std::string OpenError(const std::string& _Text) {
  try {
    TTextFileIndexer indexer(_Text);
    return "";
  } catch (const rtl::EOSError& e) {
    EXPECT_EQ(222u, e.ErrorCode);
    return e.what();
  }
}

} // namespace

TEST_F(TextFileIndexer, NothingButARegularIndexFileOfItsOwnIsWritten) {
  const std::string text = "one\ntwo\n";
  const std::string target11890 = FDir.file("other-11890"), target16384 = FDir.file("other-16384");
  WriteFile(target11890, std::string(11890, 'x'));
  WriteFile(target16384, std::string(16384, '\0'));
  struct TCase {
    const char* Name;
    std::function<void()> Plant;
    const char* Why;
  } cases[] = {
      {"link to a file of 11,890 bytes", [&] { symlink(target11890.c_str(), FIndex.c_str()); }, "a symbolic link"},
      {"link to a file of 16,384 bytes", [&] { symlink(target16384.c_str(), FIndex.c_str()); }, "a symbolic link"},
      {"link to the text file", [&] { symlink(FText.c_str(), FIndex.c_str()); }, "a symbolic link"},
      {"link to a missing file", [&] { symlink(FDir.file("missing").c_str(), FIndex.c_str()); }, "a symbolic link"},
      {"hard link to the text file", [&] { link(FText.c_str(), FIndex.c_str()); },
       "the text file itself under a second name"},
      {"hard link to another file", [&] { link(target11890.c_str(), FIndex.c_str()); },
       "a file with other names (hard links)"},
      {"FIFO", [&] { mkfifo(FIndex.c_str(), 0600); }, "a FIFO (named pipe)"},
      {"folder", [&] { mkdir(FIndex.c_str(), 0700); }, "a folder"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFile(FText, text);
    c.Plant();
    const struct stat planted = StatOf(FIndex);
    EXPECT_EQ("Cannot use the index file \"" + FIndex + "\": it is " + c.Why +
                  ". It was left as it is; remove it, and the index will be rebuilt.",
              OpenError(FText));
    EXPECT_TRUE(text == ReadFile(FText));
    EXPECT_TRUE(std::string(11890, 'x') == ReadFile(target11890));
    EXPECT_TRUE(std::string(16384, '\0') == ReadFile(target16384));
    EXPECT_FALSE(FileExists(FDir.file("missing")));
    const struct stat after = StatOf(FIndex);
    EXPECT_EQ(planted.st_mode, after.st_mode);
    EXPECT_EQ(planted.st_size, after.st_size);
    std::filesystem::remove(FIndex);
  }
}

namespace {

// The open call that puts a link to a victim in place of `Swapped` the first time that name is
// opened, after every check of the name and before the open itself: as another user racing the
// opener would.
std::string Swapped, Victim;
bool SwappedOnce = false;

int SwappingOpen(const char* _Name, int _Flags, unsigned _Mode) {
  if (!SwappedOnce && Swapped == _Name) {
    SwappedOnce = true;
    std::filesystem::remove(Swapped);
    symlink(Victim.c_str(), Swapped.c_str());
  }
  return open(_Name, _Flags, static_cast<mode_t>(_Mode));
}

} // namespace

TEST_F(TextFileIndexer, ALinkSwappedInForTheIndexAfterItsCheckIsNotFollowed) {
  const std::string text = "one\ntwo\n";
  const struct {
    const char* Name;
    std::function<void()> Before; // the index file as it is before the opener looks
  } cases[] = {
      {"no index yet", [] {}},
      {"an index of the text",
       [&] {
         WriteFile(FIndex, IndexBytes({0, 4, 8}));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFile(FText, text);
    c.Before();
    Victim = FDir.file("victim");
    WriteFile(Victim, std::string(8200, 'v'));
    Swapped = FIndex;
    SwappedOnce = false;
    os::SetOpenCall(SwappingOpen);
    try {
      TTextFileIndexer indexer(FText);
      indexer.Execute();
      EXPECT_EQ(3, indexer.LineCount());
      indexer.Close();
    } catch (const rtl::EOSError&) {
      // Refused: as good, so long as nothing went through the link.
    }
    os::SetOpenCall(nullptr);
    EXPECT_TRUE(SwappedOnce) << "the index was never opened";
    EXPECT_TRUE(std::string(8200, 'v') == ReadFile(Victim)) << "written through the link";
    std::filesystem::remove(FIndex);
  }
}

TEST_F(TextFileIndexer, ATextThatIsNoRegularFileIsRefusedAtOnceAndALinkToOneIsFollowed) {
  const std::string fifo = FDir.file("pipe"), folder = FDir.file("folder");
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
  struct TCase {
    std::string Name;
    const char* Why;
  } cases[] = {{fifo, "a FIFO (named pipe)"}, {folder, "a folder"}, {"/dev/null", "a device"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ("Cannot open \"" + c.Name + "\": it is " + c.Why + ", not a regular file.", OpenError(c.Name));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1)); // not a hang
    EXPECT_FALSE(FileExists(c.Name + ".LineIndex"));
  }
  // A FIFO put in the text's place after the indexer was made fails the scan, not a wait.
  WriteFile(FText, "a\nb");
  TTextFileIndexer indexer(FText);
  std::filesystem::remove(FText);
  ASSERT_EQ(0, mkfifo(FText.c_str(), 0600));
  try {
    indexer.Execute();
    ADD_FAILURE() << "scanned a FIFO";
  } catch (const rtl::EOSError& e) {
    EXPECT_EQ(222u, e.ErrorCode);
  }
  EXPECT_FALSE(indexer.Done());

  const std::string linked = FDir.file("linked.log");
  std::filesystem::remove(FText);
  WriteFile(FText, "a\nb");
  ASSERT_EQ(0, symlink(FText.c_str(), linked.c_str()));
  TTextFileIndexer throughLink(linked);
  throughLink.Execute();
  EXPECT_EQ(2, throughLink.LineCount());
}

TEST_F(TextFileIndexer, AHugeSparseIndexOfZerosIsRebuiltAtOnceWithoutUsingDisk) {
  WriteFile(FText, "a\nb\n");
  const int fd = open(FIndex.c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  const bool sparse = ftruncate(fd, int64_t(16) << 30) == 0;
  close(fd);
  if (!sparse)
    GTEST_SKIP() << "this file system cannot hold a 16 GiB sparse file";
  const int64_t blocksBefore = StatOf(FIndex).st_blocks;
  const auto started = std::chrono::steady_clock::now();
  {
    TTextFileIndexer indexer(FText);
    EXPECT_EQ(0, indexer.LineCount());
    indexer.Execute();
    ExpectLines(indexer, {0, 2, 4});
  }
  // Minutes before, when the count was walked back an entry at a time and every page rewritten.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  EXPECT_TRUE(IndexBytes({0, 2, 4}) == ReadFile(FIndex));
  const std::string fresh = FDir.file("fresh.LineIndex");
  WriteFile(fresh, IndexBytes({0, 2, 4}));
  EXPECT_LE(StatOf(FIndex).st_blocks, std::max<int64_t>(blocksBefore, StatOf(fresh).st_blocks));
}

TEST_F(TextFileIndexer, ReadingATrustedIndexWritesNothing) {
  std::string text = Lines(3000);
  WriteFile(FText, text);
  const std::string index = Index();
  const struct stat before = StatOf(FIndex);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  {
    TTextFileIndexer indexer(FText);
    indexer.Execute(); // complete already: reads the last line only
    for (int32_t line = 0; line < indexer.LineCount(); line += 700)
      indexer.LineOffset(line); // pages switch back and forth
    indexer.LineOffset(0);
    indexer.Close();
  }
  const struct stat after = StatOf(FIndex);
  EXPECT_TRUE(index == ReadFile(FIndex));
  EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);
  EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
}

TEST_F(TextFileIndexer, AnIndexOfAShapeNoListWritesIsEmptiedAndRebuiltOnce) {
  std::string text = Lines(1500);
  WriteFile(FText, text);
  const std::string good = IndexBytes(LineStarts(text));
  const std::string pages = good.substr(0, good.size() - 8);
  struct TCase {
    const char* Name;
    std::string Index;
  } cases[] = {
      {"cut inside the trailer", good.substr(0, good.size() - 3)},
      {"cut inside a page", good.substr(0, 8191)},
      {"a few stray bytes", "xyz"},
      {"trailer counting more than the pages", pages + Int64Bytes(2049)},
      {"negative trailer", pages + Int64Bytes(-1)},
      {"trailer and a stray byte", good + "x"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFile(FIndex, c.Index);
    {
      TTextFileIndexer indexer(FText); // no assertion: a file read from disk is input
      EXPECT_EQ(0, indexer.LineCount());
      indexer.Execute();
      ExpectLines(indexer, LineStarts(text));
    }
    EXPECT_TRUE(good == ReadFile(FIndex));
    TTextFileIndexer reopened(FText);
    reopened.Execute();
    EXPECT_LT(reopened.ScanBytesRead(), 200); // healed: the last line only
  }
}

namespace {

// Reads of the text fail with EIO from FailFrom on; other files read as usual.
std::atomic<int64_t> FailFrom{INT64_MAX};

int64_t FailingRead(os::THandle _Handle, void* _Buffer, uint64_t _Count) {
  if (lseek(_Handle, 0, SEEK_CUR) >= FailFrom.load()) {
    errno = EIO;
    return -1;
  }
  return read(_Handle, _Buffer, _Count);
}

} // namespace

TEST_F(TextFileIndexer, AFailedReadStopsTheScanWithAnErrorAndTheNextOpeningResumes) {
  std::string text;
  while (text.size() < size_t(3 * W))
    text += Lines(2000) + "\n";
  WriteFile(FText, text);
  const std::vector<int64_t> starts = LineStarts(text);
  {
    TTextFileIndexer indexer(FText);
    FailFrom = 2 * W;
    ExpectReadErrorAt(indexer, FailingRead, 2 * W);
    EXPECT_FALSE(indexer.Done());
    // Every line of the windows read before the failure, and none after.
    const auto kept = std::lower_bound(starts.begin(), starts.end(), 2 * W + 1) - starts.begin();
    EXPECT_EQ(kept, indexer.LineCount());
  }
  TTextFileIndexer resumed(FText);
  resumed.Execute();
  EXPECT_TRUE(resumed.Done());
  ExpectLines(resumed, starts);
}

TEST_F(TextFileIndexer, ProgressRunsFromTheResumeOffsetToTheTextsSize) {
  std::string text = Lines(5000);
  WriteFile(FText, text);
  {
    TTextFileIndexer indexer(FText);
    EXPECT_EQ(0, indexer.ScanEnd()); // not opened by a scan yet
    indexer.Execute();
    EXPECT_EQ(static_cast<int64_t>(text.size()), indexer.ScanEnd());
    EXPECT_EQ(indexer.ScanEnd(), indexer.ScannedTo());
  }
  WriteFile(FText, text + "\nmore");
  TTextFileIndexer resumed(FText);
  resumed.RequestAbort(); // stops before the first window: the progress stays at the resume point
  EXPECT_THROW(resumed.Execute(), rtl::EAbort);
  EXPECT_EQ(LineStarts(text).back(), resumed.ScannedTo());
  EXPECT_EQ(static_cast<int64_t>(text.size()) + 5, resumed.ScanEnd());
}

// --- The scan in chunks ------------------------------------------------------------------------

namespace {

constexpr int64_t C = 4096; // the smallest chunk
constexpr int32_t WorkerCounts[] = {1, 2, 3, 8};

// Text of ordinary lines of at least `_Bytes` bytes, ending with LF.
std::string LinesOf(int64_t _Bytes) {
  std::string text;
  while (static_cast<int64_t>(text.size()) < _Bytes)
    text += Lines(500) + "\n";
  return text;
}

std::vector<int64_t> StartsUpTo(const std::vector<int64_t>& _Starts, int64_t _Offset) {
  return {_Starts.begin(), std::upper_bound(_Starts.begin(), _Starts.end(), _Offset)};
}

} // namespace

TEST_F(TextFileIndexer, TheChunkScanWritesTheSameIndexAsThePlainScan) {
  struct TCase {
    const char* Name;
    int64_t ChunkBytes;
    int64_t Size;
    std::vector<int64_t> Lfs;
  } cases[] = {
      {"LFs on the chunks' edges", C, 4 * C + 5, {C - 1, C, 2 * C - 1, 2 * C, 3 * C - 1, 3 * C, 4 * C}},
      {"LFs on larger chunks' edges", 2 * C, 10 * C, {2 * C - 1, 2 * C, 6 * C - 1, 6 * C, 10 * C - 1}},
      {"chunks without LF", C, 6 * C, {5, 5 * C + 1}},
      {"a last chunk of one byte", C, 3 * C + 1, {100, 2 * C + 7, 3 * C}},
      {"no LF at all", C, 3 * C + 17, {}},
      {"every byte an LF", C, 3 * C + 2, {}},
      {"smaller than a chunk", 2 * C, C + 5, {0, C}},
      {"empty", C, 0, {}},
  };
  for (const TCase& c : cases) {
    std::string text(static_cast<size_t>(c.Size), std::string_view(c.Name) == "every byte an LF" ? '\n' : 'x');
    for (int64_t lf : c.Lfs)
      text[static_cast<size_t>(lf)] = '\n';
    WriteFile(FText, text);
    const std::string reference = ReferenceIndex();
    for (int32_t workers : WorkerCounts) {
      SCOPED_TRACE(std::string(c.Name) + ", workers " + std::to_string(workers));
      RemoveIndex();
      EXPECT_TRUE(reference == ChunkIndex(workers, c.ChunkBytes));
    }
  }
  // Ordinary lines over many chunks and several index pages; index pages that fill up at the
  // chunks' edges (a first line of 8 bytes, then lines of 4: each chunk ends at a multiple of
  // 1024 starts); a CR LF cut by a chunk's edge; each but the first with a last line without LF.
  std::string pages = "abcdefg\n";
  while (pages.size() < size_t(4 * C))
    pages += "abc\n";
  const std::string texts[] = {
      LinesOf(40 * C),
      pages + "last",
      std::string(C - 1, 'x') + "\r\n" + std::string(C - 2, 'y') + "\r\n\r\n" + Lines(300),
  };
  for (const std::string& text : texts) {
    WriteFile(FText, text);
    const std::string reference = ReferenceIndex();
    for (int32_t workers : WorkerCounts) {
      SCOPED_TRACE(std::to_string(text.size()) + " bytes, workers " + std::to_string(workers));
      RemoveIndex();
      EXPECT_TRUE(reference == ChunkIndex(workers, C));
    }
  }
}

TEST_F(TextFileIndexer, AChunkScanCompletesAGrownFileFromItsLastLineStart) {
  const std::string before = LinesOf(5 * C) + "a line the file grows", after = before + " on\n" + LinesOf(9 * C);
  for (int32_t workers : WorkerCounts) {
    SCOPED_TRACE(workers);
    WriteFile(FText, before);
    RemoveIndex();
    ChunkIndex(workers, C);
    WriteFile(FText, after);
    // The resume offset lies inside a chunk, which the first chunk starts from.
    const int64_t resumeOffset = LineStarts(before).back();
    ASSERT_NE(0, resumeOffset % C);
    const std::string index = ChunkIndex(workers, C, resumeOffset);
    EXPECT_TRUE(ReferenceIndex() == index);
  }
}

// A window killed while its scan writes the index, at a moment that moves on each round from
// before the first page to after the last: the next opening takes the lines written for true
// ones, completes them to the index a whole scan writes, and keeps no block past its end.
TEST_F(TextFileIndexer, AScanKilledAtAnyMomentLeavesAnIndexTheNextOpeningHeals) {
  std::string text;
  while (text.size() < size_t(3) << 20)
    text += "ab\n"; // a million lines: 8 MiB of index, grown in steps of 4 MiB
  text += "last";
  WriteFile(FText, text);
  const std::vector<int64_t> starts = LineStarts(text);
  // Under a sanitizer each round's scans take seconds: fewer rounds there, over the same moments.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
  constexpr int Rounds = 4;
#else
  constexpr int Rounds = 16;
#endif
  int healed = 0;
  for (int round = 0; round < Rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    RemoveIndex();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      TTextFileIndexer indexer(FText);
      indexer.SetScanWorkers(round % 3 == 0 ? 1 : 4);
      indexer.SetScanChunkBytes(64 * C);
      indexer.Execute();
      indexer.Close();
      _exit(0);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(round * (16 / Rounds) * 1000));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    {
      TTextFileIndexer indexer(FText);
      const int32_t kept = indexer.LineCount();
      ASSERT_LE(kept, static_cast<int32_t>(starts.size()));
      if (kept > 1)
        ++healed;
      for (int32_t i = 0; i < kept; ++i)
        ASSERT_EQ(starts[static_cast<size_t>(i)], indexer.LineOffset(i)) << i;
      indexer.Execute();
      ExpectLines(indexer, starts);
      indexer.Close();
    }
    ASSERT_TRUE(IndexBytes(starts) == ReadFile(FIndex));
    const struct stat info = StatOf(FIndex);
    EXPECT_LE(info.st_blocks * 512, info.st_size + info.st_blksize) << "blocks past the end";
  }
  // Not every round can be asked to find lines kept: a slow machine may be killed before any.
  RecordProperty("RoundsWithLinesKept", healed);
}

TEST_F(TextFileIndexer, TheChunkSizeIsAPositiveMultipleOfAPage) {
  WriteFile(FText, "a\n");
  TTextFileIndexer indexer(FText);
  for (int64_t bytes : {int64_t(0), int64_t(-4096), int64_t(4095), int64_t(4097), int64_t(6144)})
    EXPECT_THROW(indexer.SetScanChunkBytes(bytes), rtl::Exception) << bytes;
  indexer.SetScanChunkBytes(8192);
}

namespace {

// The read from HoldAt waits until ReleaseHeld is set, 20 s at most: a scan that waits for it
// fails the test instead of hanging it.
std::atomic<int64_t> HoldAt{INT64_MAX};
std::atomic<bool> Holding{false};
std::atomic<bool> ReleaseHeld{false};

int64_t HoldingRead(os::THandle _Handle, void* _Buffer, uint64_t _Count) {
  if (lseek(_Handle, 0, SEEK_CUR) == HoldAt.load()) {
    Holding = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!ReleaseHeld && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return read(_Handle, _Buffer, _Count);
}

bool Soon(const std::function<bool()>& _Condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!_Condition() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return _Condition();
}

} // namespace

TEST_F(TextFileIndexer, AnAbortInAChunkKeepsTheLinesOfTheChunksBeforeIt) {
  // Chunks of two reads; the second read of chunk 5 waits, its first one has found lines. One
  // worker's reads are made ahead by a reader of its own, which the wait holds.
  constexpr int64_t Chunk = int64_t(2) << 20;
  const std::string text = LinesOf(7 * Chunk);
  const std::vector<int64_t> starts = LineStarts(text);
  WriteFile(FText, text);
  for (int32_t workers : {1, 3}) {
    SCOPED_TRACE(workers);
    RemoveIndex();
    HoldAt = 5 * Chunk + Chunk / 2;
    Holding = false;
    ReleaseHeld = false;
    os::SetReadCall(HoldingRead);
    {
      TTextFileIndexer indexer(FText);
      indexer.SetScanWorkers(workers);
      indexer.SetScanChunkBytes(Chunk);
      std::exception_ptr error;
      std::thread scan([&] {
        try {
          indexer.Execute();
        } catch (...) {
          error = std::current_exception();
        }
      });
      // The chunks before the held one are appended while it waits.
      const bool held = Soon([&] { return Holding && indexer.ScannedTo() == 5 * Chunk; });
      indexer.RequestAbort();
      const auto asked = std::chrono::steady_clock::now();
      ReleaseHeld = true;
      scan.join();
      EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(10)); // not a hang
      os::SetReadCall(nullptr);
      ASSERT_TRUE(held);
      EXPECT_THROW(std::rethrow_exception(error), rtl::EAbort);
      EXPECT_FALSE(indexer.Done());
      EXPECT_EQ(5 * Chunk, indexer.ScannedTo());
      ExpectLines(indexer, StartsUpTo(starts, 5 * Chunk));
    }
    TTextFileIndexer resumed(FText);
    resumed.SetScanWorkers(workers);
    resumed.SetScanChunkBytes(Chunk);
    resumed.Execute();
    ExpectLines(resumed, starts);
    resumed.Close();
    EXPECT_TRUE(IndexBytes(starts) == ReadFile(FIndex));
  }
}

namespace {

// Reads of the text that start in [FailChunkFrom, FailChunkTo) fail with EIO.
std::atomic<int64_t> FailChunkFrom{INT64_MAX};
std::atomic<int64_t> FailChunkTo{INT64_MAX};

int64_t ChunkFailingRead(os::THandle _Handle, void* _Buffer, uint64_t _Count) {
  const int64_t position = lseek(_Handle, 0, SEEK_CUR);
  if (position >= FailChunkFrom.load() && position < FailChunkTo.load()) {
    errno = EIO;
    return -1;
  }
  return read(_Handle, _Buffer, _Count);
}

} // namespace

TEST_F(TextFileIndexer, AFailedReadInAChunkKeepsExactlyTheLinesBeforeTheChunk) {
  const std::string text = LinesOf(8 * C);
  const std::vector<int64_t> starts = LineStarts(text);
  WriteFile(FText, text);
  // Only chunk 3 fails: the chunks after it are read and must not be kept.
  FailChunkFrom = 3 * C;
  FailChunkTo = 4 * C;
  for (int32_t workers : {1, 2, 3, 8}) {
    SCOPED_TRACE(workers);
    RemoveIndex();
    {
      TTextFileIndexer indexer(FText);
      indexer.SetScanWorkers(workers);
      indexer.SetScanChunkBytes(C);
      ExpectReadErrorAt(indexer, ChunkFailingRead, 3 * C);
      EXPECT_FALSE(indexer.Done());
      EXPECT_EQ(3 * C, indexer.ScannedTo());
      ExpectLines(indexer, StartsUpTo(starts, 3 * C));
    }
    EXPECT_TRUE(ChunkIndex(workers, C, StartsUpTo(starts, 3 * C).back()) == IndexBytes(starts));
  }
}

namespace {

// The first read of the text from ShrinkFrom on cuts it to ShrinkTo bytes; reads wait for the cut.
std::string ShrinkName;
std::atomic<int64_t> ShrinkFrom{INT64_MAX};
int64_t ShrinkTo = 0;
std::mutex ShrinkLock;
bool Shrunk = false;

int64_t ShrinkingRead(os::THandle _Handle, void* _Buffer, uint64_t _Count) {
  if (lseek(_Handle, 0, SEEK_CUR) >= ShrinkFrom.load()) {
    std::lock_guard<std::mutex> hold(ShrinkLock);
    if (!Shrunk && truncate(ShrinkName.c_str(), ShrinkTo) == 0)
      Shrunk = true;
  }
  return read(_Handle, _Buffer, _Count);
}

} // namespace

TEST_F(TextFileIndexer, AFileThatShrinksWhileItsChunksAreReadKeepsTheLinesThatArrived) {
  const std::string text = LinesOf(8 * C);
  ShrinkName = FText;
  ShrinkFrom = 2 * C;
  ShrinkTo = 4 * C + 100; // inside chunk 4
  const std::vector<int64_t> arrived = LineStarts(text.substr(0, static_cast<size_t>(ShrinkTo)));
  for (int32_t workers : {1, 2, 3, 8}) {
    SCOPED_TRACE(workers);
    WriteFile(FText, text);
    RemoveIndex();
    Shrunk = false;
    os::SetReadCall(ShrinkingRead);
    {
      TTextFileIndexer indexer(FText);
      indexer.SetScanWorkers(workers);
      indexer.SetScanChunkBytes(C);
      indexer.Execute();
      os::SetReadCall(nullptr);
      EXPECT_TRUE(Shrunk);
      EXPECT_TRUE(indexer.Done());
      EXPECT_EQ(static_cast<int64_t>(text.size()), indexer.ScanEnd());
      EXPECT_EQ(ShrinkTo, indexer.ScannedTo());
      ExpectLines(indexer, arrived);
    }
    EXPECT_TRUE(IndexBytes(arrived) == ReadFile(FIndex));
  }
}

namespace {

// `_Text` in UTF-16 of byte order `_BigEndian`, with its byte order mark: ASCII and the unit
// U+010A, which holds a 0A byte that is no LF.
std::string Utf16(const std::u16string& _Text, bool _BigEndian) {
  std::string bytes = _BigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t unit : _Text) {
    char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    bytes += _BigEndian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

// The line starts of UTF-16 `_Bytes`: after each LF unit at an even offset.
std::vector<int64_t> Utf16LineStarts(const std::string& _Bytes, bool _BigEndian) {
  std::vector<int64_t> starts{0};
  for (size_t i = 0; i + 1 < _Bytes.size(); i += 2)
    if (_Bytes[i + (_BigEndian ? 1 : 0)] == '\n' && _Bytes[i + (_BigEndian ? 0 : 1)] == 0)
      starts.push_back(static_cast<int64_t>(i) + 2);
  return starts;
}

} // namespace

TEST_F(TextFileIndexer, AUtf16TextIsIndexedAtItsLfUnitsOnlyByTheWindowAndTheChunkedScan) {
  std::u16string text;
  for (int i = 0; i < 3000; ++i)
    text += i % 7 == 0 ? u"\u010A\u0A0A line\r\n" : (i % 11 == 0 ? u"cr\ronly\n" : u"\U0001F600 a longer line\n");
  text += u"last, without LF";
  for (bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "BE" : "LE");
    const std::string bytes = Utf16(text, bigEndian) + "\x01"; // an odd trailing byte
    WriteFile(FText, bytes);
    const TCodeUnit unit = bigEndian ? TCodeUnit::Utf16BE : TCodeUnit::Utf16LE;
    const std::vector<int64_t> expected = Utf16LineStarts(bytes, bigEndian);
    ASSERT_EQ(3001u, expected.size());
    for (int32_t workers : {1, 3}) {
      SCOPED_TRACE(workers);
      RemoveIndex();
      TTextFileIndexer indexer(FText, unit);
      indexer.SetScanWorkers(workers);
      indexer.SetScanChunkBytes(4096);
      indexer.Execute();
      ExpectLines(indexer, expected);
      indexer.Close();
      TTextFileIndexer reopened(FText, unit);
      EXPECT_EQ(3001, reopened.LineCount()) << "the index fits its UTF-16 text";
    }
    // In LE no LF byte ends before a line start (00 does); a BE index passes the spread check,
    // and the first line it gets wrong, when painted, fails the line's own check.
    if (!bigEndian) {
      TTextFileIndexer asBytes(FText);
      EXPECT_EQ(0, asBytes.LineCount()) << "an index of UTF-16 lines is no index of LF bytes";
    }
  }
}

// A look while the next scan runs (a read that did not fit the index asks for one) compares the
// text with the scan that ended, not with the end the running one took.
TEST_F(TextFileIndexer, ATextThatGrewIsGrownWhileTheScanOfItsNewLinesRuns) {
  const std::string first = std::string(2 * W, 'a') + "\nsecond\n";
  WriteFile(FText, first);
  TTextFileIndexer indexer(FText);
  indexer.Execute();
  WriteFile(FText, first + std::string(3 * W, 'b') + "\nthird\n");
  std::mutex gate;
  std::unique_lock held(gate);
  std::atomic<bool> reached{false};
  const auto oldEnd = static_cast<int64_t>(first.size());
  vandrel_test::TFailingReads hold([&](const std::string&, int64_t _Position, bool _TestThread) {
    if (!_TestThread && _Position >= oldEnd) {
      reached = true;
      const std::lock_guard wait(gate);
    }
    return false;
  });
  std::thread scan([&] { indexer.Execute(); });
  while (!reached)
    std::this_thread::yield();
  EXPECT_EQ(TTextFileIndexer::TTextChange::Grown, indexer.TextChange());
  held.unlock();
  scan.join();
  EXPECT_EQ(TTextFileIndexer::TTextChange::Unchanged, indexer.TextChange());
  indexer.Close();
}

TEST_F(TextFileIndexer, ATextThatGrowsIsExtendedByAnotherScanAsAFreshScanWouldIndexIt) {
  WriteFile(FText, "one\ntwo\r\nthe last line grows");
  TTextFileIndexer indexer(FText);
  indexer.Execute();
  ASSERT_TRUE(indexer.Done());
  EXPECT_EQ(TTextFileIndexer::TTextChange::Unchanged, indexer.TextChange());
  const std::string appends[] = {" and ends\n", "", "four\nfive", "\n", std::string(3 * W, 'x') + "\nsix\n"};
  for (const std::string& more : appends) {
    SCOPED_TRACE(more.substr(0, 20));
    WriteFile(FText, ReadFile(FText) + more);
    EXPECT_EQ(!more.empty() ? TTextFileIndexer::TTextChange::Grown : TTextFileIndexer::TTextChange::Unchanged,
              indexer.TextChange());
    // Before the index is extended, the last line's new LF is no sign of a stale index.
    std::string line;
    TjxFile text(FText);
    text.OpenReadonly();
    EXPECT_EQ(TIndexedLine::Read, ReadIndexedLine(indexer, text, indexer.LineCount() - 1, 100, line));
    indexer.Execute();
    EXPECT_TRUE(indexer.Done());
    EXPECT_EQ(TTextFileIndexer::TTextChange::Unchanged, indexer.TextChange());
    ExpectLines(indexer, LineStarts(ReadFile(FText)));
  }
  indexer.Close();
  EXPECT_TRUE(ReferenceIndex() == ReadFile(FIndex));
}

TEST_F(TextFileIndexer, ATextCutOrReplacedUnderItsNameIsToldApart) {
  struct TCase {
    const char* Name;
    std::function<void(const std::string& _Text)> Change;
    TTextFileIndexer::TTextChange Expected;
  } cases[] = {
      {"cut to nothing", [](const std::string& _Text) { truncate(_Text.c_str(), 0); },
       TTextFileIndexer::TTextChange::Shrunk},
      {"rotated: moved away, made anew",
       [](const std::string& _Text) {
         std::rename(_Text.c_str(), (_Text + ".1").c_str());
         WriteFile(_Text, "a new file\n");
       },
       TTextFileIndexer::TTextChange::Replaced},
      {"removed", [](const std::string& _Text) { std::remove(_Text.c_str()); }, TTextFileIndexer::TTextChange::Missing},
      {"cut and written longer in place",
       [](const std::string& _Text) {
         const int fd = open(_Text.c_str(), O_WRONLY | O_TRUNC);
         const std::string longer = Lines(300) + "\nnew";
         EXPECT_EQ(static_cast<ssize_t>(longer.size()), write(fd, longer.data(), longer.size()));
         close(fd);
       },
       TTextFileIndexer::TTextChange::Shrunk},
      {"one byte changed before the end, then grown",
       [](const std::string& _Text) {
         const int fd = open(_Text.c_str(), O_WRONLY);
         EXPECT_EQ(1, pwrite(fd, "X", 1, FileSizeOf(_Text) - TTextFileIndexer::TailBytes));
         close(fd);
         AppendFile(_Text, "more\n");
       },
       TTextFileIndexer::TTextChange::Shrunk},
      {"appended", [](const std::string& _Text) { AppendFile(_Text, "four\nfive"); },
       TTextFileIndexer::TTextChange::Grown},
      {"written on", [](const std::string& _Text) { AppendFile(_Text, "x"); }, TTextFileIndexer::TTextChange::Grown},
      {"as it was", [](const std::string&) {}, TTextFileIndexer::TTextChange::Unchanged},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    RemoveIndex();
    WriteFile(FText, Lines(200));
    TTextFileIndexer indexer(FText);
    indexer.Execute();
    c.Change(FText);
    EXPECT_EQ(c.Expected, indexer.TextChange());
  }
}

// An index found on disk whose every sampled entry is a true line start can still have lost or
// gained an entry between them; the check after the scan reads the text again and finds it.
TEST_F(TextFileIndexer, AReusedIndexIsCheckedLineByLineAndALostOrAddedEntryIsFound) {
  const std::string text = Lines(5000);
  WriteFile(FText, text);
  const std::vector<int64_t> starts = LineStarts(text);
  std::vector<int64_t> lost = starts;
  lost.erase(lost.begin() + 3000);
  std::vector<int64_t> added = starts;
  added.insert(added.begin() + 2001, starts[2000] + 1); // inside line 2001, which is not empty
  std::vector<int64_t> moved = starts;
  moved[4000] = starts[3999] + (starts[4000] - starts[3999]) / 2;
  struct TCase {
    const char* Name;
    std::vector<int64_t> Index; // empty: none on disk
    TTextFileIndexer::TIndexCheck Expected;
  } cases[] = {
      {"no index: built by the scan", {}, TTextFileIndexer::TIndexCheck::None},
      {"the true index", starts, TTextFileIndexer::TIndexCheck::Passed},
      {"entry 3000 lost", lost, TTextFileIndexer::TIndexCheck::Failed},
      {"an entry added", added, TTextFileIndexer::TIndexCheck::Failed},
      {"an entry moved", moved, TTextFileIndexer::TIndexCheck::Failed},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    RemoveIndex();
    if (!c.Index.empty())
      WriteFile(FIndex, IndexBytes(c.Index));
    for (int32_t workers : {1, 4}) {
      SCOPED_TRACE(workers);
      TTextFileIndexer indexer(FText);
      indexer.SetScanWorkers(workers);
      indexer.SetScanChunkBytes(4096);
      EXPECT_EQ(static_cast<int32_t>(c.Index.size()), indexer.LineCount()) << "the index was taken at the opening";
      EXPECT_EQ(TTextFileIndexer::TIndexCheck::None, indexer.IndexCheck());
      indexer.Execute();
      EXPECT_TRUE(indexer.Done());
      EXPECT_EQ(c.Expected, indexer.IndexCheck());
      if (c.Expected == TTextFileIndexer::TIndexCheck::Failed) {
        indexer.DiscardIndex();
        EXPECT_EQ(TTextFileIndexer::TIndexCheck::None, indexer.IndexCheck());
        indexer.Execute();
        ExpectLines(indexer, starts);
        EXPECT_EQ(TTextFileIndexer::TIndexCheck::None, indexer.IndexCheck()) << "a rebuilt index needs no check";
      }
      indexer.Close();
      if (c.Index.empty())
        RemoveIndex();
      else
        WriteFile(FIndex, IndexBytes(c.Index));
    }
  }
}

TEST_F(TextFileIndexer, AnIndexHoldingNoMoreThanTheLineStartZeroIsNotKept) {
  const struct {
    const char* Name;
    std::string Text;
    bool Kept;
  } texts[] = {
      {"an empty text", "", false}, {"one line without LF", "one line, no end", false}, {"one LF", "\n", true},
      {"two lines", "a\nb", true},  {"a page of lines", std::string(1024, '\n'), true},
  };
  // What a version that kept every index left behind, and what a killed window leaves.
  const struct {
    const char* Name;
    std::string Bytes;
    bool Present;
  } stale[] = {
      {"none", "", false},
      {"an empty file", "", true},
      {"a trailer of 0", Int64Bytes(0), true},
      {"the start 0 without trailer", IndexBytes({0}, false), true},
      {"the start 0 and its trailer", IndexBytes({0}), true},
  };
  for (const auto& text : texts) {
    for (const auto& old : stale) {
      for (bool close : {true, false}) {
        SCOPED_TRACE(std::string(text.Name) + ", stale index: " + old.Name + (close ? ", closed" : ", destroyed"));
        WriteFile(FText, text.Text);
        RemoveIndex();
        if (old.Present)
          WriteFile(FIndex, old.Bytes);
        {
          TTextFileIndexer indexer(FText);
          indexer.Execute();
          ExpectLines(indexer, LineStarts(text.Text));
          if (close)
            indexer.Close();
        }
        EXPECT_EQ(text.Kept, FileExists(FIndex));
        if (text.Kept) {
          EXPECT_EQ(IndexBytes(LineStarts(text.Text)), ReadFile(FIndex));
        }
      }
    }
  }
}

TEST_F(TextFileIndexer, AnEmptyIndexGivenBackRemovesNoFileThatTookItsName) {
  WriteFile(FText, "");
  RemoveIndex();
  const std::string other = FDir.file("someone else's");
  {
    TTextFileIndexer indexer(FText);
    indexer.Execute();
    ASSERT_TRUE(FileExists(FIndex)) << "the open index is the window's hold on it";
    WriteFile(other, "not an index");
    ASSERT_EQ(0, std::rename(other.c_str(), FIndex.c_str()));
    indexer.Close();
  }
  EXPECT_EQ("not an index", ReadFile(FIndex));
}
