/*
 * Feeds pipes to input spools and checks the files they fill: that the bytes arrive whole, what is
 * left after the end of the input, a stop or a full disk, and how a text is kept or a left file
 * removed. A test writes through TPipe while the spool reads on its own thread, so it waits with
 * WaitForBytes or WaitSettled before it looks at the file. Larger texts come from a separate
 * writer thread. The fixture points XDG_CACHE_HOME at a temporary folder, so CacheFiles lists just
 * what the test left there.
 */
#include "document/u_InputSpool.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FileSizeLimit.h"
#include "TempDir.h"
#include "index/u_IndexCache.h"
#include "rtl/Exceptions.h"

using namespace std::string_literals;
using vandrel_test::FileExists;
using vandrel_test::ReadFile;
using vandrel_test::TempDir;
using vandrel_test::WriteFile;

namespace {

// Both ends of a pipe, closed when it goes unless given away.
class TPipe {
public:
  TPipe() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
      throw std::runtime_error("cannot make a pipe");
    FRead = ends[0];
    FWrite = ends[1];
  }
  // Tests declare the pipe before the spool, so it is destroyed after it: a spool still reading at
  // the end of a test must let go of a pipe whose write end is open.
  ~TPipe() {
    CloseWrite();
    if (FRead >= 0)
      close(FRead);
  }
  TPipe(const TPipe&) = delete;
  TPipe& operator=(const TPipe&) = delete;

  /// The read end, the spool's from now on.
  int GiveRead() { return std::exchange(FRead, -1); }
  int WriteEnd() const { return FWrite; }
  /// Writes every piece, one write each (a piece the pipe cannot hold waits for the reader);
  /// false once a write fails (the reader has gone).
  bool Write(const std::vector<std::string>& _Pieces) const {
    for (const std::string& piece : _Pieces)
      for (size_t done = 0; done < piece.size();) {
        // A write may take part of the piece, so it goes on from done. An empty piece makes no
        // call at all and counts as written, even after CloseWrite.
        const ssize_t wrote = write(FWrite, piece.data() + done, piece.size() - done);
        if (wrote <= 0)
          return false;
        done += static_cast<size_t>(wrote);
      }
    return true;
  }
  // Gives the reader its end of input once the pipe is drained. FWrite becomes -1, so the
  // destructor may call this again without closing a number that has since been reused.
  void CloseWrite() {
    if (FWrite >= 0)
      close(std::exchange(FWrite, -1));
  }

private:
  int FRead = -1;
  int FWrite = -1;
};

// `_Bytes` bytes of numbered lines, so that a piece lost or repeated shows.
std::string Lines(size_t _Bytes) {
  std::string text;
  for (int i = 0; text.size() < _Bytes; ++i)
    text += "line " + std::to_string(i) + " of the piped log\n";
  // Cuts the last line where needed, so that sizes can be set to the byte around SpoolPieceBytes.
  text.resize(_Bytes);
  return text;
}

std::string Joined(const std::vector<std::string>& _Pieces) {
  std::string text;
  for (const std::string& piece : _Pieces)
    text += piece;
  return text;
}

// Has no deadline: the bytes must already be written or on their way from another thread. An error
// of the spool ends the wait too, so the checks after it can fail instead of hanging.
void WaitForBytes(const TInputSpool& _Spool, int64_t _Bytes) {
  while (_Spool.Bytes() < _Bytes && !_Spool.Error())
    std::this_thread::yield();
}

// Rethrows the error to reach its text, since an exception_ptr cannot be looked into directly. No
// error gives an empty text.
std::string MessageOf(const std::exception_ptr& _Error) {
  try {
    if (_Error)
      std::rethrow_exception(_Error);
  } catch (const std::exception& error) {
    return error.what();
  }
  return "";
}

// Uses lstat, so a symbolic link shows as itself and not as its target. If the call fails, the
// fields stay zero and no expected mode matches.
struct stat StatOf(const std::string& _Path) {
  struct stat info {};
  lstat(_Path.c_str(), &info);
  return info;
}

class InputSpool : public testing::Test {
protected:
  void SetUp() override {
    // Copied into a string, because setenv may invalidate what getenv returned.
    FOldCacheHome = std::getenv("XDG_CACHE_HOME") ? std::getenv("XDG_CACHE_HOME") : "";
    setenv("XDG_CACHE_HOME", FCacheHome.path().c_str(), 1);
    // A writer whose reader has gone is told by EPIPE, as the tests look for.
    FOldPipeHandler = std::signal(SIGPIPE, SIG_IGN);
  }
  void TearDown() override {
    std::signal(SIGPIPE, FOldPipeHandler);
    setenv("XDG_CACHE_HOME", FOldCacheHome.c_str(), 1);
  }
  // The folder may not exist yet, which counts as empty. The names come in no fixed order, so a
  // test expecting several sorts them.
  std::vector<std::string> CacheFiles() const {
    std::vector<std::string> names;
    if (std::filesystem::exists(CacheFolder()))
      for (const auto& entry : std::filesystem::directory_iterator(CacheFolder()))
        names.push_back(entry.path().filename().string());
    return names;
  }

  TempDir FCacheHome;
  TempDir FDir;
  std::string FOldCacheHome;
  void (*FOldPipeHandler)(int) = nullptr;
};

} // namespace

TEST_F(InputSpool, SpoolsTheBytesOfThePipeInOrderAndWholeUntilItsEnd) {
  std::vector<std::string> smallWrites;
  for (int i = 0; i < 2000; ++i)
    smallWrites.push_back("entry " + std::to_string(i) + (i % 3 ? "\n" : "\r\n"));
  // The sizes are set against SpoolPieceBytes. In the case across a piece's end, the first text
  // stops 3 bytes short of it, so the boundary falls after "abc" of "abcdef\n". The s suffix keeps
  // the NULs that a plain literal would end at.
  const struct TCase {
    const char* Name;
    std::vector<std::string> Pieces;
  } cases[] = {
      {"empty input", {}},
      {"one line without a line feed", {"a single line"}},
      {"many small writes", smallWrites},
      {"more than one piece in one write", {Lines(2 * SpoolPieceBytes + 4321)}},
      {"writes across a piece's end", {Lines(SpoolPieceBytes - 3), "abcdef\n", Lines(70000)}},
      {"binary bytes and NULs", {"\0\0\n"s, "\xff\xfe\x00\x80\r\n"s, std::string(100000, '\0'), "end"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TPipe input;
    TInputSpool spool(input.GiveRead());
    // The write end is still open here, so even the case without input cannot have ended yet.
    EXPECT_FALSE(spool.Ended());
    std::jthread writer([&] {
      input.Write(c.Pieces);
      // Without this the spool would go on waiting for more and WaitSettled would not return.
      input.CloseWrite();
    });
    spool.WaitSettled();
    writer.join();
    const std::string expected = Joined(c.Pieces);
    EXPECT_TRUE(spool.Ended());
    EXPECT_EQ(nullptr, spool.Error());
    EXPECT_EQ(static_cast<int64_t>(expected.size()), spool.Bytes());
    // Compared inside EXPECT_TRUE so that a failure prints a size and not the whole text.
    EXPECT_TRUE(ReadFile(spool.Filename()) == expected) << ReadFile(spool.Filename()).size() << " bytes";
  }
}

TEST_F(InputSpool, EachPieceIsInTheFileBeforeTheNextIsWritten) {
  TPipe input;
  TInputSpool spool(input.GiveRead());
  std::string expected;
  for (int i = 0; i < 50; ++i) {
    const std::string line = "slow line " + std::to_string(i) + "\n";
    ASSERT_TRUE(input.Write({line}));
    expected += line;
    // Bytes may grow only after the bytes are in the file. If it were raised earlier, the read on
    // the next line could find the file short.
    WaitForBytes(spool, static_cast<int64_t>(expected.size()));
    ASSERT_EQ(expected, ReadFile(spool.Filename()));
  }
  EXPECT_FALSE(spool.Ended());
}

TEST_F(InputSpool, ReadsOnAThreadOfItsOwnNamedAfterIt) {
  // Counts the threads instead of looking for one, so that a second reader would show too. The
  // kernel ends comm with a line feed, hence the "\n" added to the name.
  const auto threadsNamed = [](const std::string& _Name) {
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
      count += ReadFile((task.path() / "comm").string()) == _Name + "\n";
    return count;
  };
  TPipe input;
  TInputSpool spool(input.GiveRead());
  ASSERT_TRUE(input.Write({"x"}));
  // Named before it reads anything.
  WaitForBytes(spool, 1);
  EXPECT_EQ(1, threadsNamed("TInputSpool"));
  spool.Stop();
  // Expects the thread to be gone when Stop returns, not merely asked to end.
  EXPECT_EQ(0, threadsNamed("TInputSpool"));
}

TEST_F(InputSpool, StopEndsTheReadingOfAPipeThatStaysOpenAndSilent) {
  for (const bool byDestructor : {false, true}) {
    SCOPED_TRACE(byDestructor ? "the spool destroyed" : "Stop");
    TPipe input;
    auto spool = std::make_unique<TInputSpool>(input.GiveRead());
    ASSERT_TRUE(input.Write({"first\n"}));
    WaitForBytes(*spool, 6);
    const std::string filename = spool->Filename();
    if (byDestructor) {
      // Destroying the spool ends the reading as Stop does, but takes the file along, while after
      // Stop the file and its text remain.
      spool.reset();
      EXPECT_FALSE(FileExists(filename));
    } else {
      spool->Stop();
      EXPECT_TRUE(spool->Settled());
      EXPECT_FALSE(spool->Ended());
      EXPECT_EQ(nullptr, spool->Error());
      EXPECT_EQ("first\n", ReadFile(filename));
      // A second Stop must be harmless, and the destructor still follows it.
      spool->Stop();
    }
    // Nobody reads the pipe any more: its writer is told so instead of waiting for room.
    EXPECT_FALSE(input.Write({"second\n"}));
    // EPIPE shows that the spool closed the read end it was given, as the pipe has no other
    // reader.
    EXPECT_EQ(EPIPE, errno);
  }
}

TEST_F(InputSpool, TheSpoolFileIsTheUsersAloneAndGoesWithTheSpool) {
  std::string filename;
  {
    TPipe input, other;
    TInputSpool spool(input.GiveRead());
    TInputSpool otherSpool(other.GiveRead());
    filename = spool.Filename();
    // The name carries the process id, and what follows it must tell apart two spools of the same
    // process.
    EXPECT_EQ(CacheFolder(), std::filesystem::path(filename).parent_path().string());
    EXPECT_TRUE(
        std::filesystem::path(filename).filename().string().starts_with("stdin-" + std::to_string(getpid()) + "-"));
    EXPECT_NE(filename, otherSpool.Filename());
    // st_mode holds the file type beside the permissions, so one comparison checks both.
    EXPECT_EQ(S_IFREG | 0600u, StatOf(filename).st_mode);
    EXPECT_EQ(S_IFDIR | 0700u, StatOf(CacheFolder()).st_mode);
    // The document's index beside it, which nobody could use again.
    WriteFile(filename + ".LineIndex", "index");
  }
  EXPECT_FALSE(FileExists(filename));
  EXPECT_FALSE(FileExists(filename + ".LineIndex"));
  EXPECT_EQ(std::vector<std::string>(), CacheFiles());
}

TEST_F(InputSpool, AStandardDescriptorIsLeftOnDevNullOnceTheInputIsRead) {
  TPipe input;
  // Keeps the test program's own standard input, which dup2 replaces below and the end of the test
  // puts back.
  const int savedInput = dup(STDIN_FILENO);
  ASSERT_LE(0, savedInput);
  ASSERT_EQ(STDIN_FILENO, dup2(input.GiveRead(), STDIN_FILENO));
  {
    TInputSpool spool(STDIN_FILENO);
    ASSERT_TRUE(input.Write({"from the standard input\n"}));
    input.CloseWrite();
    spool.WaitSettled();
    EXPECT_EQ("from the standard input\n", ReadFile(spool.Filename()));
  }
  struct stat seen {
  }, null{};
  // Descriptor 0 must still be open: the next file opened takes the lowest free number and would
  // otherwise become the standard input.
  EXPECT_EQ(0, fstat(STDIN_FILENO, &seen));
  EXPECT_EQ(0, stat("/dev/null", &null));
  // st_rdev is the number of the device itself, so equal values mean the same device whatever path
  // opened it.
  EXPECT_EQ(null.st_rdev, seen.st_rdev);
  EXPECT_TRUE(S_ISCHR(seen.st_mode));
  dup2(savedInput, STDIN_FILENO);
  close(savedInput);
}

TEST_F(InputSpool, RaisesWhenItCannotReadTheInputOrMakeItsFile) {
  TPipe input;
  // Duplicating and closing at once gives a descriptor number that is certainly not open.
  const int closed = dup(input.WriteEnd());
  close(closed);
  EXPECT_THROW(TInputSpool spool(closed), rtl::EOSError);
  EXPECT_EQ(std::vector<std::string>(), CacheFiles());

  // A plain file stands where the cache's parent folder should be, so the spool's folder cannot be
  // made.
  WriteFile(FDir.file("a file"), "");
  setenv("XDG_CACHE_HOME", FDir.file("a file").c_str(), 1);
  // Held in a variable because the pipe forgets it here, and a constructor that throws must not
  // have closed it.
  const int readEnd = input.GiveRead();
  try {
    TInputSpool spool(readEnd);
    ADD_FAILURE() << "no folder, yet a spool";
  } catch (const rtl::EOSError& error) {
    EXPECT_NE(std::string::npos, std::string(error.what()).find(FDir.file("a file"))) << error.what();
  }
  // Still the caller's.
  EXPECT_EQ(0, close(readEnd));
}

TEST_F(InputSpool, KeptTextStaysAtItsNameAndGoesOnGrowingThereUntilTheInputEnds) {
  using TWay = TInputSpool::TKeepWay;
  // What stands at the kept name before Keep: nothing, a file, or a symbolic link to aside.log.
  enum class TTarget { Absent, File, Link };
  const struct TCase {
    const char* Name;
    TWay Way;
    TTarget Target;
    std::string Before; // read before Keep
    bool KeepAfterEnd;
  } cases[] = {
      {"a link at a new name", TWay::LinkOrCopy, TTarget::Absent, "before\n", false},
      {"a link over a file", TWay::LinkOrCopy, TTarget::File, "before\n", false},
      {"a link over a symbolic link", TWay::LinkOrCopy, TTarget::Link, "before\n", false},
      {"a link once the input ended", TWay::LinkOrCopy, TTarget::Absent, "before\n", true},
      {"a copy at a new name", TWay::Copy, TTarget::Absent, "before\n", false},
      {"a copy over a file", TWay::Copy, TTarget::File, "before\n", false},
      {"a copy over a symbolic link", TWay::Copy, TTarget::Link, "before\n", false},
      {"a copy of nothing yet", TWay::Copy, TTarget::Absent, "", false},
      {"a copy of several pieces", TWay::Copy, TTarget::Absent, Lines(5 * SpoolPieceBytes + 99), false},
      {"a copy once the input ended", TWay::Copy, TTarget::File, Lines(3 * SpoolPieceBytes + 7), true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string kept = FDir.file("kept.log"), aside = FDir.file("aside.log");
    // The cases share their names, so the result of the last one is cleared. For a symbolic link
    // this removes the link and not its target.
    std::filesystem::remove(kept);
    WriteFile(aside, "someone else's\n");
    if (c.Target == TTarget::File)
      WriteFile(kept, "an older file, longer than what replaces it\n");
    if (c.Target == TTarget::Link)
      std::filesystem::create_symlink(aside, kept);
    const std::string after = c.KeepAfterEnd ? "" : "after\n";
    {
      TPipe input;
      TInputSpool spool(input.GiveRead());
      std::jthread writer([&] { input.Write({c.Before}); });
      // Fixes how much Keep finds already spooled. For an empty Before it returns at once.
      WaitForBytes(spool, static_cast<int64_t>(c.Before.size()));
      writer.join();
      if (c.KeepAfterEnd) {
        input.CloseWrite();
        spool.WaitSettled();
      }
      spool.Keep(kept, c.Way);
      // Text written after Keep must reach the kept name as well. With the input already ended
      // this piece is empty, and Write makes no call on the closed descriptor.
      ASSERT_TRUE(input.Write({after}) || c.KeepAfterEnd);
      input.CloseWrite();
      spool.WaitSettled();
      EXPECT_EQ(nullptr, spool.KeepError()) << MessageOf(spool.KeepError());
      // A hard link shares the inode of the spool file and a copy has its own. This has to be
      // checked while the spool lives, because its file goes with it. It also needs both temporary
      // folders on one file system, as a hard link cannot cross to another.
      EXPECT_EQ(c.Way == TWay::LinkOrCopy, StatOf(kept).st_ino == StatOf(spool.Filename()).st_ino);
    }
    // Read after the spool has removed its own name, which must not take the kept text with it.
    EXPECT_TRUE(ReadFile(kept) == c.Before + after) << ReadFile(kept).size() << " bytes";
    // A regular file here shows that a symbolic link at the name was replaced and not written
    // through. The unchanged aside.log below confirms it.
    EXPECT_EQ(S_IFREG | 0600u, StatOf(kept).st_mode);
    EXPECT_EQ("someone else's\n", ReadFile(aside));
    EXPECT_EQ((std::vector<std::string>{"aside.log", "kept.log"}), [&] {
      std::vector<std::string> names;
      for (const auto& entry : std::filesystem::directory_iterator(FDir.path()))
        names.push_back(entry.path().filename().string());
      std::sort(names.begin(), names.end());
      return names;
    }()) << "no temporary name stays";
    EXPECT_EQ(std::vector<std::string>(), CacheFiles());
  }
}

TEST_F(InputSpool, KeepRaisesForANameItCannotMake) {
  TPipe input;
  TInputSpool spool(input.GiveRead());
  ASSERT_TRUE(input.Write({"text\n"}));
  WaitForBytes(spool, 5);
  const std::string nowhere = FDir.file("no folder/kept.log");
  // Both ways are tried on the same spool, so a Keep that failed must leave it able to take
  // another.
  for (const auto way : {TInputSpool::TKeepWay::LinkOrCopy, TInputSpool::TKeepWay::Copy}) {
    try {
      spool.Keep(nowhere, way);
      ADD_FAILURE() << "kept in a folder that is not there";
    } catch (const rtl::EOSError& error) {
      EXPECT_NE(std::string::npos, std::string(error.what()).find(nowhere)) << error.what();
    }
  }
  spool.Stop();
  // Nothing would fill a copy now; a link needs nobody.
  EXPECT_THROW(spool.Keep(FDir.file("late copy.log"), TInputSpool::TKeepWay::Copy), rtl::EInvalidOperation);
  EXPECT_FALSE(FileExists(FDir.file("late copy.log")));
  // Called without a way, Keep must not choose the copy, which has just been refused for this
  // stopped spool.
  spool.Keep(FDir.file("late link.log"));
  EXPECT_EQ("text\n", ReadFile(FDir.file("late link.log")));
}

TEST_F(InputSpool, AFullDiskStopsTheSpoolWithWhatItWrote) {
  constexpr int64_t Limit = 300000;
  // Must be longer than the limit and what the pipe can hold together. Otherwise the writer could
  // finish before the spool stops, and its Write would succeed.
  const std::string text = Lines(3 * SpoolPieceBytes);
  TPipe input;
  TInputSpool spool(input.GiveRead());
  {
    // Declared before the writer, so the writer is joined before the limit is lifted.
    const vandrel_test::TFileSizeLimit limit(Limit);
    std::jthread writer([&] { EXPECT_FALSE(input.Write({text})) << "the spool went on reading"; });
    spool.WaitSettled();
  }
  EXPECT_FALSE(spool.Ended());
  // The write that meets the limit is counted for the part that fitted, so Bytes agrees with the
  // file to the byte.
  EXPECT_EQ(Limit, spool.Bytes());
  EXPECT_EQ(text.substr(0, Limit), ReadFile(spool.Filename()));
  const std::string message = MessageOf(spool.Error());
  EXPECT_NE(std::string::npos, message.find(spool.Filename())) << message;
  EXPECT_NE(std::string::npos, message.find(std::to_string(Limit))) << message;
}

TEST_F(InputSpool, AFullDiskStopsACopyButNotTheSpool) {
  constexpr int64_t Limit = 200000;
  const std::string text = Lines(2 * Limit);
  TPipe input;
  TInputSpool spool(input.GiveRead());
  std::jthread writer([&] { input.Write({text}); });
  // The 400000 bytes must be in the spool file before the limit of 200000 is set, so that just the
  // copy runs into it.
  WaitForBytes(spool, static_cast<int64_t>(text.size()));
  writer.join();
  const std::string kept = FDir.file("kept.log");
  {
    const vandrel_test::TFileSizeLimit limit(Limit);
    // Does not raise for the full disk: the failure is found in KeepError afterwards, apart from
    // the spool's own Error, which stays null.
    spool.Keep(kept, TInputSpool::TKeepWay::Copy);
    input.CloseWrite();
    spool.WaitSettled();
  }
  EXPECT_TRUE(spool.Ended());
  EXPECT_EQ(nullptr, spool.Error());
  EXPECT_TRUE(ReadFile(spool.Filename()) == text);
  // The copy is not removed when it fails: its first 200000 bytes stay at the kept name.
  EXPECT_TRUE(ReadFile(kept) == text.substr(0, Limit));
  const std::string message = MessageOf(spool.KeepError());
  EXPECT_NE(std::string::npos, message.find(kept)) << message;
  EXPECT_NE(std::string::npos, message.find(std::to_string(Limit))) << message;
}

TEST_F(InputSpool, RemoveLeftSpoolsRemovesOnlyTheSpoolFilesNoSpoolHolds) {
  TPipe input;
  TInputSpool live(input.GiveRead());
  MakeCacheFolder();
  const std::string folder = CacheFolder();
  // Sets the time of change an hour back and leaves the time of access. A symbolic link is dated
  // itself, not its target.
  const auto makeOld = [](const std::string& _Path) {
    const timespec times[2] = {{0, UTIME_OMIT}, {time(nullptr) - 3600, 0}};
    utimensat(AT_FDCWD, _Path.c_str(), times, AT_SYMLINK_NOFOLLOW);
  };
  const std::string left = folder + "/stdin-1-0123456789ab.txt";
  WriteFile(left, "a crashed session's input\n");
  WriteFile(left + ".LineIndex", "index");
  WriteFile(folder + "/stdin-2-fresh.txt", "its spool may not hold it yet\n");
  // As old as the left file, but their names do not fit a spool's: "stdin-.txt" has nothing
  // between the prefix and the extension.
  for (const char* name : {"/stdin-.txt", "/notes.txt", "/app.log-0123456789abcdef.LineIndex"})
    WriteFile(folder + name, "not a spool file\n");
  WriteFile(FDir.file("elsewhere.txt"), "someone else's\n");
  makeOld(FDir.file("elsewhere.txt"));
  // Its name and age fit and its target is old too, so being a symbolic link is what must spare
  // it.
  std::filesystem::create_symlink(FDir.file("elsewhere.txt"), folder + "/stdin-3-link.txt");
  // The live spool's file is made old as well, so it can be spared only because its spool holds it
  // and not for its age.
  for (const std::string& name : CacheFiles())
    if (name != "stdin-2-fresh.txt")
      makeOld(folder + "/" + name);

  // The index beside the left file goes too but is not counted, so the result is 1 although two
  // files are gone.
  EXPECT_EQ(1, TInputSpool::RemoveLeftSpools());
  std::vector<std::string> names = CacheFiles();
  std::sort(names.begin(), names.end());
  std::vector<std::string> expected = {"app.log-0123456789abcdef.LineIndex",
                                       "notes.txt",
                                       "stdin-.txt",
                                       "stdin-2-fresh.txt",
                                       "stdin-3-link.txt",
                                       std::filesystem::path(live.Filename()).filename().string()};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, names);
  EXPECT_EQ("someone else's\n", ReadFile(FDir.file("elsewhere.txt")));
}
