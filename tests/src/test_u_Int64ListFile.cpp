#include "u_Int64ListFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "FileSizeLimit.h"
#include "TempDir.h"
#include "rtl/Exceptions.h"

using vandrel_test::FileSizeOf;
using vandrel_test::ReadFile;
using vandrel_test::TempDir;
using vandrel_test::TFileSizeLimit;
using vandrel_test::WriteFile;

namespace {

// Entry i of the lists the tests write: distinct, large and partly negative values.
int64_t ValueOf(int64_t i) { return (i << 33) ^ -(i * 7919); }

// The little-endian int64 at `offset` of `bytes`.
int64_t At(const std::string& bytes, size_t offset) {
  uint64_t value = 0;
  for (int b = 7; b >= 0; --b)
    value = value << 8 | static_cast<unsigned char>(bytes.at(offset + static_cast<size_t>(b)));
  return static_cast<int64_t>(value);
}

std::string Bytes(std::initializer_list<int64_t> values) {
  std::string bytes;
  for (int64_t v : values)
    for (int b = 0; b < 8; ++b)
      bytes += static_cast<char>(static_cast<uint64_t>(v) >> (8 * b));
  return bytes;
}

// `pages` pages holding ValueOf(i) for i < `filled` and zeros after, and a trailer if given.
std::string IndexFile(int pages, int64_t filled, const int64_t* trailer) {
  std::string bytes;
  for (int64_t i = 0; i < int64_t(pages) * 1024; ++i)
    bytes += Bytes({i < filled ? ValueOf(i) : 0});
  if (trailer)
    bytes += Bytes({*trailer});
  return bytes;
}

void Fill(TInt64ListFile& list, int64_t from, int64_t to) {
  for (int64_t i = from; i < to; ++i)
    ASSERT_EQ(i, list.Add(ValueOf(i)));
}

// Grows the index file `name` into a sparse file of 2^21 pages (16 GiB) whose trailer holds
// `count`; returns the file's size.
int64_t MakeSparseIndex(const std::string& name, int64_t count) {
  const int64_t size = (int64_t(1) << 21) * 8192 + 8;
  EXPECT_EQ(0, truncate(name.c_str(), size));
  std::string trailer = Bytes({count});
  FILE* f = std::fopen(name.c_str(), "r+b");
  EXPECT_TRUE(f);
  if (f) {
    std::fseek(f, static_cast<long>(size - 8), SEEK_SET);
    std::fwrite(trailer.data(), 1, 8, f);
    std::fclose(f);
  }
  return size;
}

class Int64ListFile : public testing::Test {
protected:
  TempDir m_dir;
  std::string m_name = m_dir.file("text.log.LineIndex");
};

} // namespace

TEST_F(Int64ListFile, TheFileIsWholePagesAndATrailer) {
  struct Case {
    int64_t Entries;
    int64_t SizeWhileOpen, SizeAfter;
  } cases[] = {{0, 0, 8}, {1, 0, 8200}, {1024, 0, 8200}, {1025, 8192, 16392}, {2048, 8192, 16392},
               {2049, 16384, 24584}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Entries);
    std::remove(m_name.c_str());
    {
      TInt64ListFile list(m_name);
      EXPECT_EQ(0, list.Count());
      Fill(list, 0, c.Entries);
      EXPECT_EQ(c.Entries, list.Count());
      EXPECT_EQ(c.SizeWhileOpen, FileSizeOf(m_name));
    }
    int pages = static_cast<int>((c.SizeAfter - 8) / 8192);
    EXPECT_TRUE(IndexFile(pages, c.Entries, &c.Entries) == ReadFile(m_name));

    {
      TInt64ListFile reopened(m_name);
      ASSERT_EQ(c.Entries, reopened.Count());
      for (int64_t i = 0; i < c.Entries; ++i)
        ASSERT_EQ(ValueOf(i), reopened.Items(i)) << i;
    }
    // Released again, the list rewrites its pages and the trailer in place.
    EXPECT_TRUE(IndexFile(pages, c.Entries, &c.Entries) == ReadFile(m_name));
  }
}

TEST_F(Int64ListFile, AppendingToAReopenedListPutsThePageWhereTheTrailerWas) {
  {
    TInt64ListFile list(m_name);
    Fill(list, 0, 1024);
  }
  EXPECT_EQ(8200, FileSizeOf(m_name));
  {
    TInt64ListFile list(m_name);
    EXPECT_EQ(1024, list.Count());
    Fill(list, 1024, 1025);
    EXPECT_EQ(8200, FileSizeOf(m_name));
  }
  std::string bytes = ReadFile(m_name);
  ASSERT_EQ(16392u, bytes.size());
  EXPECT_EQ(ValueOf(1024), At(bytes, 8192));
  EXPECT_EQ(0, At(bytes, 8200));
  EXPECT_EQ(1025, At(bytes, 16384));
}

TEST_F(Int64ListFile, ReadingAcrossPagesNeverPutsTheTrailerInsideAPage) {
  {
    TInt64ListFile list(m_name);
    Fill(list, 0, 1500);
    EXPECT_EQ(ValueOf(3), list.Items(3)); // writes page 1 and brings page 0 back
    EXPECT_EQ(16384, FileSizeOf(m_name));
  }
  EXPECT_TRUE(IndexFile(2, 1500, nullptr) + Bytes({1500}) == ReadFile(m_name));
  {
    TInt64ListFile list(m_name);
    Fill(list, 1500, 3000);
    for (int64_t i : {2999, 0, 1500, 2048, 1023, 2999})
      EXPECT_EQ(ValueOf(i), list.Items(i));
  }
  int64_t count = 3000;
  EXPECT_TRUE(IndexFile(3, 3000, &count) == ReadFile(m_name));
}

TEST_F(Int64ListFile, SizesWithoutATrailerOpenEmpty) {
  struct Case {
    std::string Bytes;
    int64_t SizeAfterRelease;
  } cases[] = {
      {IndexFile(1, 700, nullptr), 8200},
      {IndexFile(2, 1500, nullptr), 16392},
      {std::string(100, 'x'), 108},
      {IndexFile(1, 1024, nullptr).substr(1), 8199},
      {IndexFile(1, 700, nullptr) + "xy", 8202},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Bytes.size());
    WriteFile(m_name, c.Bytes);
    {
      TInt64ListFile list(m_name);
      EXPECT_EQ(0, list.Count());
      EXPECT_THROW(list.Items(0), rtl::Exception);
    }
    // Nothing is flushed for an empty list; the trailer 0 goes after what was there.
    EXPECT_TRUE(c.Bytes + Bytes({0}) == ReadFile(m_name));
    EXPECT_EQ(c.SizeAfterRelease, FileSizeOf(m_name));
  }
}

TEST_F(Int64ListFile, TheTrailerMustFitTheWholePages) {
  struct Case {
    int Pages;
    int64_t Trailer;
    bool Accepted;
  } cases[] = {{0, 0, true}, {0, 1, false}, {1, 1024, true}, {1, 1025, false}, {2, 2048, true},
               {2, 2049, false}, {1, -1, false}, {1, INT64_MIN, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Trailer);
    std::string bytes = IndexFile(c.Pages, c.Pages * 1024, &c.Trailer);
    WriteFile(m_name, bytes);
    if (c.Accepted) {
      TInt64ListFile list(m_name);
      EXPECT_EQ(c.Trailer, list.Count());
      if (c.Trailer > 0) {
        EXPECT_EQ(ValueOf(c.Trailer - 1), list.Items(c.Trailer - 1));
      }
      continue;
    }
    try {
      TInt64ListFile list(m_name);
      ADD_FAILURE() << "accepted";
    } catch (const rtl::EAssertionFailed& e) {
      EXPECT_STREQ("Assertion failure (src\\u_Int64ListFile, line 61)", e.what());
    }
    EXPECT_TRUE(bytes == ReadFile(m_name)); // the failed list wrote nothing
    TjxFile probe(m_name); // and let go of the file
    probe.SetShareMode({});
    EXPECT_TRUE(probe.TryOpen());
  }
}

TEST_F(Int64ListFile, ItemsOutsideTheListRaise) {
  TInt64ListFile list(m_name);
  Fill(list, 0, 3);
  struct Case {
    int64_t Index;
    const char* Message;
  } cases[] = {{-1, "List index out of bounds (-1) (Count=3)"},
               {3, "List index out of bounds (3) (Count=3)"},
               {int64_t(1) << 40, "List index out of bounds (1099511627776) (Count=3)"}};
  for (const Case& c : cases) {
    try {
      list.Items(c.Index);
      ADD_FAILURE() << c.Index;
    } catch (const rtl::EOSError&) {
      ADD_FAILURE() << "not a general Exception";
    } catch (const rtl::Exception& e) {
      EXPECT_STREQ(c.Message, e.what());
    }
  }
  EXPECT_EQ(ValueOf(2), list.Items(2));
}

TEST_F(Int64ListFile, TheFileIsExclusiveWhileTheListExists) {
  auto first = std::make_unique<TInt64ListFile>(m_name);
  Fill(*first, 0, 5);
  try {
    TInt64ListFile second(m_name);
    ADD_FAILURE() << "opened twice";
  } catch (const rtl::EOSError& e) {
    EXPECT_EQ(32u, e.ErrorCode);
    EXPECT_EQ("The file is in use by another opener (32) trying to open \"" + m_name + "\"", e.what());
  }
  first.reset();
  TInt64ListFile second(m_name);
  EXPECT_EQ(5, second.Count());
  EXPECT_EQ(ValueOf(4), second.Items(4));
}

TEST_F(Int64ListFile, AFileThatCannotBeOpenedRaisesWithItsName) {
  std::string name = m_dir.file("no folder/50%d.LineIndex");
  try {
    TInt64ListFile list(name);
    FAIL() << "opened";
  } catch (const rtl::EOSError& e) {
    EXPECT_EQ(3u, e.ErrorCode);
    EXPECT_EQ("A folder in the path does not exist (3) trying to open \"" + name + "\"", e.what());
  }
}

TEST_F(Int64ListFile, AFailedPageWriteLeavesTheCountAndCloseClosesAnyway) {
  TInt64ListFile list(m_name);
  Fill(list, 0, 1024);
  {
    TFileSizeLimit limit(100);
    try {
      list.Add(1);
      ADD_FAILURE() << "page written";
    } catch (const rtl::EOSError& e) {
      EXPECT_EQ(223u, e.ErrorCode);
      EXPECT_EQ("Error The file would grow beyond the size allowed (223) writing to file " + m_name +
                    ". Wrote only 100 of 8192 bytes.",
                e.what());
    }
    EXPECT_EQ(1024, list.Count());
    EXPECT_THROW(list.Close(), rtl::EOSError);
  }
  TInt64ListFile reopened(m_name); // the failed Close let go of the file
  EXPECT_EQ(0, reopened.Count());
}

TEST_F(Int64ListFile, APageThatFailedToLoadIsNeitherServedNorWrittenBack) {
  {
    TInt64ListFile list(m_name);
    Fill(list, 0, 3000);
  }
  const std::string whole = ReadFile(m_name);
  // Cut short behind the list's back (the lock is advisory): page 1 no longer reads in full.
  auto cutShort = [&] { ASSERT_EQ(0, truncate(m_name.c_str(), 8192 + 100)); };
  {
    TInt64ListFile list(m_name);
    cutShort();
    EXPECT_THROW(list.Items(1500), rtl::EReadError);
    EXPECT_THROW(list.Items(1500), rtl::EReadError) << "a half-read page was kept";
    WriteFile(m_name, whole);
  }
  EXPECT_TRUE(whole == ReadFile(m_name)) << "a half-read page was written back";
  {
    TInt64ListFile list(m_name);
    cutShort();
    EXPECT_THROW(list.Items(1500), rtl::EReadError);
    WriteFile(m_name, whole);
    EXPECT_EQ(ValueOf(1500), list.Items(1500));
    EXPECT_EQ(ValueOf(0), list.Items(0));
  }
  EXPECT_TRUE(whole == ReadFile(m_name));
}

TEST_F(Int64ListFile, AddStopsAtTheLargestCountWithoutDamage) {
  // A sparse index whose trailer counts 2^31 - 2 entries, one short of the limit.
  WriteFile(m_name, Bytes({0, 42}));
  const int64_t size = MakeSparseIndex(m_name, TInt64ListFile::MaxCount - 1);
  {
    TInt64ListFile list(m_name);
    ASSERT_EQ(TInt64ListFile::MaxCount - 1, list.Count());
    EXPECT_EQ(TInt64ListFile::MaxCount - 1, list.Add(-7));
    EXPECT_EQ(TInt64ListFile::MaxCount, list.Count());
    try {
      list.Add(99);
      ADD_FAILURE() << "added past the limit";
    } catch (const rtl::EOSError&) {
      ADD_FAILURE() << "not a general Exception";
    } catch (const rtl::Exception& e) {
      EXPECT_STREQ("The list cannot hold more than 2147483647 entries", e.what());
    }
    EXPECT_EQ(TInt64ListFile::MaxCount, list.Count());
    EXPECT_EQ(42, list.Items(1));
    EXPECT_EQ(-7, list.Items(TInt64ListFile::MaxCount - 1));
  }
  EXPECT_EQ(size, FileSizeOf(m_name));
  TInt64ListFile reopened(m_name);
  EXPECT_EQ(TInt64ListFile::MaxCount, reopened.Count());
  EXPECT_EQ(42, reopened.Items(1));
  EXPECT_EQ(-7, reopened.Items(TInt64ListFile::MaxCount - 1));
  EXPECT_EQ(0, reopened.Items(TInt64ListFile::MaxCount - 2));
}

namespace {

// What a derived list needs to recover a count the file lost: the file size and the entries.
class TRecoveringList : public TInt64ListFile {
public:
  using TInt64ListFile::TInt64ListFile;
  void CountEverySlot() { SetCount(FileSize() / 8); }
};

} // namespace

TEST_F(Int64ListFile, ADerivedListCanSetTheCountFromTheFileSize) {
  WriteFile(m_name, IndexFile(2, 1500, nullptr));
  {
    TRecoveringList list(m_name);
    EXPECT_EQ(0, list.Count());
    list.CountEverySlot();
    ASSERT_EQ(2048, list.Count());
    EXPECT_EQ(ValueOf(1499), list.Items(1499));
    EXPECT_EQ(0, list.Items(1500));
    EXPECT_EQ(ValueOf(7), list.Items(7));
  }
  int64_t count = 2048;
  EXPECT_TRUE(IndexFile(2, 1500, &count) == ReadFile(m_name));
}

TEST_F(Int64ListFile, AddRangeWritesTheSameFileAsAddOneByOne) {
  // Runs that start and end inside pages, on page edges, and span several pages, first on a new
  // list and then on a reopened one (whose resident page is reloaded from the file).
  const int64_t runs[] = {1, 1022, 1, 1, 3000, 2048, 5};
  std::string byAdd = m_dir.file("add.LineIndex");
  std::vector<int64_t> values;
  for (int64_t i = 0; i < 7000; ++i)
    values.push_back(ValueOf(i));
  int64_t done = 0;
  for (int half = 0; half < 2; ++half) {
    TInt64ListFile ranged(m_name);
    TInt64ListFile single(byAdd);
    for (size_t r = half * 4; r < (half == 0 ? 4u : std::size(runs)); ++r) {
      ranged.AddRange(values.data() + done, runs[r]);
      Fill(single, done, done + runs[r]);
      done += runs[r];
      ASSERT_EQ(done, ranged.Count());
    }
    EXPECT_EQ(ValueOf(done - 1), ranged.Items(done - 1));
    EXPECT_EQ(ValueOf(1023), ranged.Items(1023));
  }
  EXPECT_EQ(ReadFile(byAdd), ReadFile(m_name));
}

TEST_F(Int64ListFile, AddRangeKeepsTheValuesBeforeTheLimit) {
  WriteFile(m_name, "");
  MakeSparseIndex(m_name, TInt64ListFile::MaxCount - 2);
  TInt64ListFile list(m_name);
  const int64_t values[] = {5, 6, 7};
  EXPECT_THROW(list.AddRange(values, 3), rtl::Exception);
  EXPECT_EQ(TInt64ListFile::MaxCount, list.Count());
  EXPECT_EQ(5, list.Items(TInt64ListFile::MaxCount - 2));
  EXPECT_EQ(6, list.Items(TInt64ListFile::MaxCount - 1));
}
