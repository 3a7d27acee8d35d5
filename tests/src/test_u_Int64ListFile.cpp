#include "index/u_Int64ListFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "FileSizeLimit.h"
#include "TempDir.h"
#include "index/u_DiskRoom.h"
#include "os/Errors.h"
#include "rtl/Exceptions.h"

using vandrel_test::FileSizeOf;
using vandrel_test::ReadFile;
using vandrel_test::TempDir;
using vandrel_test::TFileSizeLimit;
using vandrel_test::WriteFile;

namespace {

// Entry `_Index` of the lists the tests write: distinct, large and partly negative values.
int64_t ValueOf(int64_t _Index) { return (_Index << 33) ^ -(_Index * 7919); }

// The little-endian int64 at `_Offset` of `_Bytes`.
int64_t At(const std::string& _Bytes, size_t _Offset) {
  uint64_t value = 0;
  for (int b = 7; b >= 0; --b)
    value = value << 8 | static_cast<unsigned char>(_Bytes.at(_Offset + static_cast<size_t>(b)));
  return static_cast<int64_t>(value);
}

std::string Bytes(std::initializer_list<int64_t> _Values) {
  std::string bytes;
  for (int64_t v : _Values)
    for (int b = 0; b < 8; ++b)
      bytes += static_cast<char>(static_cast<uint64_t>(v) >> (8 * b));
  return bytes;
}

// `_Pages` pages holding ValueOf(i) for i < `_Filled` and zeros after, and `_Trailer` if given.
std::string IndexFile(int _Pages, int64_t _Filled, const int64_t* _Trailer) {
  std::string bytes;
  for (int64_t i = 0; i < int64_t(_Pages) * 1024; ++i)
    bytes += Bytes({i < _Filled ? ValueOf(i) : 0});
  if (_Trailer)
    bytes += Bytes({*_Trailer});
  return bytes;
}

void Fill(TInt64ListFile& _List, int64_t _From, int64_t _To) {
  for (int64_t i = _From; i < _To; ++i)
    ASSERT_EQ(i, _List.Add(ValueOf(i)));
}

// Grows the index file `_Name` into a sparse file of 2^21 pages (16 GiB) whose trailer holds
// `_Count`; returns the file's size.
int64_t MakeSparseIndex(const std::string& _Name, int64_t _Count) {
  const int64_t size = (int64_t(1) << 21) * 8192 + 8;
  EXPECT_EQ(0, truncate(_Name.c_str(), size));
  std::string trailer = Bytes({_Count});
  FILE* f = std::fopen(_Name.c_str(), "r+b");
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
  TempDir FDir;
  std::string FName = FDir.file("text.log.LineIndex");
};

} // namespace

TEST_F(Int64ListFile, TheFileIsWholePagesAndATrailer) {
  struct TCase {
    int64_t Entries;
    int64_t SizeWhileOpen, SizeAfter;
  } cases[] = {{0, 0, 8},           {1, 0, 8200},        {1024, 0, 8200},
               {1025, 8192, 16392}, {2048, 8192, 16392}, {2049, 16384, 24584}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Entries);
    std::remove(FName.c_str());
    {
      TInt64ListFile list(FName);
      EXPECT_EQ(0, list.Count());
      Fill(list, 0, c.Entries);
      EXPECT_EQ(c.Entries, list.Count());
      EXPECT_EQ(c.SizeWhileOpen, FileSizeOf(FName));
    }
    int pages = static_cast<int>((c.SizeAfter - 8) / 8192);
    EXPECT_TRUE(IndexFile(pages, c.Entries, &c.Entries) == ReadFile(FName));

    {
      TInt64ListFile reopened(FName);
      ASSERT_EQ(c.Entries, reopened.Count());
      for (int64_t i = 0; i < c.Entries; ++i)
        ASSERT_EQ(ValueOf(i), reopened.Items(i)) << i;
    }
    // Released again, the list rewrites its pages and the trailer in place.
    EXPECT_TRUE(IndexFile(pages, c.Entries, &c.Entries) == ReadFile(FName));
  }
}

TEST_F(Int64ListFile, AppendingToAReopenedListPutsThePageWhereTheTrailerWas) {
  {
    TInt64ListFile list(FName);
    Fill(list, 0, 1024);
  }
  EXPECT_EQ(8200, FileSizeOf(FName));
  {
    TInt64ListFile list(FName);
    EXPECT_EQ(1024, list.Count());
    Fill(list, 1024, 1025);
    EXPECT_EQ(8200, FileSizeOf(FName));
  }
  std::string bytes = ReadFile(FName);
  ASSERT_EQ(16392u, bytes.size());
  EXPECT_EQ(ValueOf(1024), At(bytes, 8192));
  EXPECT_EQ(0, At(bytes, 8200));
  EXPECT_EQ(1025, At(bytes, 16384));
}

TEST_F(Int64ListFile, ReadingAcrossPagesNeverPutsTheTrailerInsideAPage) {
  {
    TInt64ListFile list(FName);
    Fill(list, 0, 1500);
    EXPECT_EQ(ValueOf(3), list.Items(3)); // writes page 1 and brings page 0 back
    EXPECT_EQ(16384, FileSizeOf(FName));
  }
  EXPECT_TRUE(IndexFile(2, 1500, nullptr) + Bytes({1500}) == ReadFile(FName));
  {
    TInt64ListFile list(FName);
    Fill(list, 1500, 3000);
    for (int64_t i : {2999, 0, 1500, 2048, 1023, 2999})
      EXPECT_EQ(ValueOf(i), list.Items(i));
  }
  int64_t count = 3000;
  EXPECT_TRUE(IndexFile(3, 3000, &count) == ReadFile(FName));
}

TEST_F(Int64ListFile, SizesWithoutATrailerOpenEmpty) {
  struct TCase {
    std::string Bytes;
    int64_t SizeAfterRelease;
  } cases[] = {
      {IndexFile(1, 700, nullptr), 8200},
      {IndexFile(2, 1500, nullptr), 16392},
      {std::string(100, 'x'), 108},
      {IndexFile(1, 1024, nullptr).substr(1), 8199},
      {IndexFile(1, 700, nullptr) + "xy", 8202},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Bytes.size());
    WriteFile(FName, c.Bytes);
    {
      TInt64ListFile list(FName);
      EXPECT_EQ(0, list.Count());
      EXPECT_THROW(list.Items(0), rtl::Exception);
    }
    // Nothing is flushed for an empty list; the trailer 0 goes after what was there.
    EXPECT_TRUE(c.Bytes + Bytes({0}) == ReadFile(FName));
    EXPECT_EQ(c.SizeAfterRelease, FileSizeOf(FName));
  }
}

TEST_F(Int64ListFile, TheTrailerMustFitTheWholePages) {
  struct TCase {
    int Pages;
    int64_t Trailer;
    bool Accepted;
  } cases[] = {{0, 0, true},    {0, 1, false},    {1, 1024, true}, {1, 1025, false},
               {2, 2048, true}, {2, 2049, false}, {1, -1, false},  {1, INT64_MIN, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Trailer);
    std::string bytes = IndexFile(c.Pages, c.Pages * 1024, &c.Trailer);
    WriteFile(FName, bytes);
    if (c.Accepted) {
      TInt64ListFile list(FName);
      EXPECT_EQ(c.Trailer, list.Count());
      if (c.Trailer > 0) {
        EXPECT_EQ(ValueOf(c.Trailer - 1), list.Items(c.Trailer - 1));
      }
      continue;
    }
    try {
      TInt64ListFile list(FName);
      ADD_FAILURE() << "accepted";
    } catch (const rtl::EAssertionFailed& e) {
      EXPECT_STREQ("Assertion failure (src\\u_Int64ListFile, line 61)", e.what());
    }
    EXPECT_TRUE(bytes == ReadFile(FName)); // the failed list wrote nothing
    TjxFile probe(FName);                  // and let go of the file
    probe.SetShareMode({});
    EXPECT_TRUE(probe.TryOpen());
  }
}

TEST_F(Int64ListFile, ItemsOutsideTheListRaise) {
  TInt64ListFile list(FName);
  Fill(list, 0, 3);
  struct TCase {
    int64_t Index;
    const char* Message;
  } cases[] = {{-1, "List index out of bounds (-1) (Count=3)"},
               {3, "List index out of bounds (3) (Count=3)"},
               {int64_t(1) << 40, "List index out of bounds (1099511627776) (Count=3)"}};
  for (const TCase& c : cases) {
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
  auto first = std::make_unique<TInt64ListFile>(FName);
  Fill(*first, 0, 5);
  try {
    TInt64ListFile second(FName);
    ADD_FAILURE() << "opened twice";
  } catch (const rtl::EOSError& e) {
    EXPECT_EQ(32u, e.ErrorCode);
    EXPECT_EQ("Cannot open \"" + FName +
                  "\": File is locked by another program. Try again once that program has closed it.",
              e.what());
  }
  first.reset();
  TInt64ListFile second(FName);
  EXPECT_EQ(5, second.Count());
  EXPECT_EQ(ValueOf(4), second.Items(4));
}

TEST_F(Int64ListFile, AFileThatCannotBeOpenedRaisesWithItsName) {
  std::string name = FDir.file("no folder/50%d.LineIndex");
  try {
    TInt64ListFile list(name);
    FAIL() << "opened";
  } catch (const rtl::EOSError& e) {
    EXPECT_EQ(3u, e.ErrorCode);
    EXPECT_EQ("Cannot open \"" + name + "\": No such file or directory.", e.what());
  }
}

TEST_F(Int64ListFile, AFailedPageWriteLeavesTheCountAndCloseClosesAnyway) {
  TInt64ListFile list(FName);
  Fill(list, 0, 1024);
  {
    TFileSizeLimit limit(100);
    try {
      list.Add(1);
      ADD_FAILURE() << "page written";
    } catch (const rtl::EOSError& e) {
      EXPECT_EQ(223u, e.ErrorCode);
      EXPECT_EQ("Cannot write to \"" + FName + "\": File too large (wrote 100 of 8192 bytes).", e.what());
    }
    EXPECT_EQ(1024, list.Count());
    EXPECT_THROW(list.Close(), rtl::EOSError);
  }
  TInt64ListFile reopened(FName); // the failed Close let go of the file
  EXPECT_EQ(0, reopened.Count());
}

TEST_F(Int64ListFile, APageThatFailedToLoadIsNeitherServedNorWrittenBack) {
  {
    TInt64ListFile list(FName);
    Fill(list, 0, 3000);
  }
  const std::string whole = ReadFile(FName);
  // Cut short behind the list's back (the lock is advisory): page 1 no longer reads in full.
  auto cutShort = [&] { ASSERT_EQ(0, truncate(FName.c_str(), 8192 + 100)); };
  {
    TInt64ListFile list(FName);
    cutShort();
    EXPECT_THROW(list.Items(1500), rtl::EReadError);
    EXPECT_THROW(list.Items(1500), rtl::EReadError) << "a half-read page was kept";
    WriteFile(FName, whole);
  }
  EXPECT_TRUE(whole == ReadFile(FName)) << "a half-read page was written back";
  {
    TInt64ListFile list(FName);
    cutShort();
    EXPECT_THROW(list.Items(1500), rtl::EReadError);
    WriteFile(FName, whole);
    EXPECT_EQ(ValueOf(1500), list.Items(1500));
    EXPECT_EQ(ValueOf(0), list.Items(0));
  }
  EXPECT_TRUE(whole == ReadFile(FName));
}

TEST_F(Int64ListFile, AddStopsAtTheLargestCountWithoutDamage) {
  // A sparse index whose trailer counts 2^31 - 2 entries, one short of the limit.
  WriteFile(FName, Bytes({0, 42}));
  const int64_t size = MakeSparseIndex(FName, TInt64ListFile::MaxCount - 1);
  {
    TInt64ListFile list(FName);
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
  EXPECT_EQ(size, FileSizeOf(FName));
  TInt64ListFile reopened(FName);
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
  WriteFile(FName, IndexFile(2, 1500, nullptr));
  {
    TRecoveringList list(FName);
    EXPECT_EQ(0, list.Count());
    list.CountEverySlot();
    ASSERT_EQ(2048, list.Count());
    EXPECT_EQ(ValueOf(1499), list.Items(1499));
    EXPECT_EQ(0, list.Items(1500));
    EXPECT_EQ(ValueOf(7), list.Items(7));
  }
  int64_t count = 2048;
  EXPECT_TRUE(IndexFile(2, 1500, &count) == ReadFile(FName));
}

TEST_F(Int64ListFile, AddRangeWritesTheSameFileAsAddOneByOne) {
  // Runs that start and end inside pages, on page edges, span several pages and bring whole
  // pages from a page start (written without the page buffer), first on a new list and then on
  // a reopened one (whose resident page is reloaded from the file).
  const int64_t runs[] = {1, 1022, 1, 3073, 1, 3000, 2048, 5};
  std::string byAdd = FDir.file("add.LineIndex");
  std::vector<int64_t> values;
  for (int64_t i = 0; i < 10000; ++i)
    values.push_back(ValueOf(i));
  int64_t done = 0;
  for (int half = 0; half < 2; ++half) {
    TInt64ListFile ranged(FName);
    TInt64ListFile single(byAdd);
    for (size_t r = half * 5; r < (half == 0 ? 5u : std::size(runs)); ++r) {
      ranged.AddRange(values.data() + done, runs[r]);
      Fill(single, done, done + runs[r]);
      done += runs[r];
      ASSERT_EQ(done, ranged.Count());
    }
    EXPECT_EQ(ValueOf(done - 1), ranged.Items(done - 1));
    EXPECT_EQ(ValueOf(1023), ranged.Items(1023));
  }
  EXPECT_EQ(ReadFile(byAdd), ReadFile(FName));
}

TEST_F(Int64ListFile, AddRangeKeepsTheValuesBeforeTheLimit) {
  WriteFile(FName, "");
  MakeSparseIndex(FName, TInt64ListFile::MaxCount - 2);
  TInt64ListFile list(FName);
  const int64_t values[] = {5, 6, 7};
  EXPECT_THROW(list.AddRange(values, 3), rtl::Exception);
  EXPECT_EQ(TInt64ListFile::MaxCount, list.Count());
  EXPECT_EQ(5, list.Items(TInt64ListFile::MaxCount - 2));
  EXPECT_EQ(6, list.Items(TInt64ListFile::MaxCount - 1));
}

namespace {

// The disk has `FreeBytes` of 100 GiB (a reserve of 1 GiB) free; every growth is counted.
int64_t FreeBytes = 0;
int SpaceAsked = 0;

bool SpaceOfTest(int, TDiskSpace& _Space) {
  ++SpaceAsked;
  _Space.TotalBytes = int64_t(100) << 30;
  _Space.FreeBytes = FreeBytes;
  return true;
}

} // namespace

// A list never takes its disk's reserve: a growth into it is refused as a full disk refuses it,
// before anything of it is written, and the room is asked for in steps, not for every page.
TEST_F(Int64ListFile, AGrowthIntoTheDisksReserveIsRefusedBeforeAnythingIsWritten) {
  SetDiskSpaceCall(SpaceOfTest);
  FreeBytes = (int64_t(1) << 30) + (int64_t(4) << 20); // room for one step
  SpaceAsked = 0;
  {
    TInt64ListFile list(FName);
    Fill(list, 0, 512 * 1024); // 4 MiB of pages, in one step
    EXPECT_EQ(1, SpaceAsked);
    FreeBytes = int64_t(1) << 30; // the step went to the pages: only the reserve is left
    const std::vector<int64_t> page(1024, 7);
    try {
      list.AddRange(page.data(), 1024);
      ADD_FAILURE() << "the reserve was taken";
    } catch (const rtl::EOSError& e) {
      EXPECT_EQ(os::ERROR_DISK_FULL, e.ErrorCode);
      EXPECT_NE(std::string::npos, std::string(e.what()).find(FName)) << e.what();
    }
    EXPECT_EQ(512 * 1024, list.Count());
    EXPECT_EQ(int64_t(512) * 8192, FileSizeOf(FName)) << "the page refused was not written";
    list.Close(); // the trailer is no growth the reserve stops
  }
  SetDiskSpaceCall(nullptr);
  EXPECT_EQ(int64_t(512) * 8192 + 8, FileSizeOf(FName));
}

// A trailer the disk has no room for is left out: whole pages, whose count the next opening
// recovers, rather than an error at close or a cut trailer.
TEST_F(Int64ListFile, ATrailerTheDiskRefusesIsLeftOutAndTheListStaysWhole) {
  TInt64ListFile list(FName);
  Fill(list, 0, 1024);
  list.Add(1);
  {
    TFileSizeLimit limit(2 * 8192 + 4);
    list.Close();
  }
  EXPECT_EQ(2 * 8192, FileSizeOf(FName));
}

// The room granted for a growth is allocated at once, past the end; a closed list keeps only the
// blocks of its size, whether it was written by pages or by ranges, and the bytes are the same.
TEST_F(Int64ListFile, AClosedListKeepsNoBlocksPastItsEnd) {
  const std::vector<int64_t> values = [] {
    std::vector<int64_t> v(5000);
    for (size_t i = 0; i < v.size(); ++i)
      v[i] = ValueOf(static_cast<int64_t>(i));
    return v;
  }();
  std::string written;
  for (bool byRange : {false, true}) {
    SCOPED_TRACE(byRange ? "ranges" : "one at a time");
    std::remove(FName.c_str());
    {
      TInt64ListFile list(FName);
      if (byRange)
        list.AddRange(values.data(), static_cast<int64_t>(values.size()));
      else
        for (int64_t value : values)
          list.Add(value);
      list.Close();
    }
    struct stat info;
    ASSERT_EQ(0, stat(FName.c_str(), &info));
    EXPECT_EQ(5 * 8192 + 8, info.st_size);
    // A block of the file system at most past the size (blocks are counted in 512 bytes).
    EXPECT_LE(info.st_blocks * 512, info.st_size + info.st_blksize);
    if (written.empty())
      written = ReadFile(FName);
    EXPECT_TRUE(written == ReadFile(FName));
  }
}
