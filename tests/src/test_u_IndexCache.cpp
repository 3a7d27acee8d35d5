/*
 * Checks where the line index of a text is stored: beside the text, else in a per-user cache
 * folder, else only in memory. A fixture gives each test its own cache home and a small text, and
 * the tests drive TTextFileIndexer through its constructor, Execute and Close, then compare its
 * lines and the bytes of its index file with ones worked out from the text. Refused writes and
 * full disks are simulated by process-wide hooks for opening files and for asking disk space,
 * which must be installed before an indexer is built and taken out afterwards. Cases that give
 * files to another user need root.
 */
#include "index/u_IndexCache.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "FileSizeLimit.h"
#include "IndexFiles.h"
#include "TempDir.h"
#include "index/u_DiskRoom.h"
#include "index/u_TextFileIndexer.h"
#include "os/Files.h"
#include "rtl/Exceptions.h"

using vandrel_test::FileExists;
using vandrel_test::LineStarts;
using vandrel_test::ReadFile;
using vandrel_test::TempDir;
using vandrel_test::WriteFile;

namespace {

// Tests run as root too, whom folder modes do not stop: the folder of the texts is made
// unwritable through the open call instead, as a read-only file system or a folder of another
// user refuses it.
std::string UnwritableFolder;
// A prefix that no temporary folder has, so cache writes pass until a case puts its own home here;
// that test's loop sets it back after each case.
std::string UnwritableCache = "/nowhere";
// The errno that a refused open reports. SetUp does not set it back, so a test that changes it
// leaves its last value to the tests that follow in the same process.
int UnwritableError = EROFS;

// Stands in for the open call once given to os::SetOpenCall. Only opens that could write or create
// are refused, so an index already in the folder can still be read. The added slash keeps
// "/tmp/ab" from matching "/tmp/abc/x"; names are compared as passed, without resolving links.
int RefusingWrites(const char* _Name, int _Flags, unsigned _Mode) {
  const bool writes = (_Flags & (O_WRONLY | O_RDWR | O_CREAT)) != 0;
  const std::string name = _Name;
  if (writes && (name.starts_with(UnwritableFolder + "/") || name.starts_with(UnwritableCache + "/"))) {
    errno = UnwritableError;
    return -1;
  }
  // The mode is handed on unchanged, so the permission checks in the tests see what the caller
  // asked for.
  return open(_Name, _Flags, static_cast<mode_t>(_Mode));
}

// Uses lstat, so a link is judged itself and not its target. The mask drops the file type and
// keeps the permission, setuid, setgid and sticky bits. If lstat fails, the zeroed struct gives 0,
// which matches none of the modes expected here.
mode_t ModeOf(const std::string& _Path) {
  struct stat info {};
  lstat(_Path.c_str(), &info);
  return info.st_mode & 07777;
}

// Collects the offsets through the indexer's own interface, so the same comparison works whether
// the lines are in a file or in memory.
std::vector<int64_t> LinesOf(TTextFileIndexer& _Indexer) {
  std::vector<int64_t> lines;
  for (int32_t i = 0; i < _Indexer.LineCount(); ++i)
    lines.push_back(_Indexer.LineOffset(i));
  return lines;
}

// The text set up here has 15 bytes and the line starts 0, 4, 9 and 15; the last is the empty line
// after the final LF. The environment and the open hook belong to the whole process, so TearDown
// has to restore them.
class IndexCache : public testing::Test {
protected:
  void SetUp() override {
    // getenv may return null, from which no std::string can be built, and setenv may invalidate
    // its pointer, hence the copy. An unset variable is remembered as empty and comes back as set
    // but empty.
    FOldCacheHome = std::getenv("XDG_CACHE_HOME") ? std::getenv("XDG_CACHE_HOME") : "";
    FOldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("XDG_CACHE_HOME", FCacheHome.path().c_str(), 1);
    FText = FTexts.file("app.log");
    WriteFile(FText, "one\ntwo\r\nthree\n");
    // Only names the folder to refuse; nothing is refused until a test installs RefusingWrites.
    UnwritableFolder = FTexts.path();
  }
  void TearDown() override {
    // TearDown also runs after a failed ASSERT, so a test that ends early does not leave its hook
    // to the next one.
    os::SetOpenCall(nullptr);
    setenv("XDG_CACHE_HOME", FOldCacheHome.c_str(), 1);
    setenv("HOME", FOldHome.c_str(), 1);
  }
  // Scans the text to its end and closes the index.
  std::string IndexInUse() {
    TTextFileIndexer indexer(FText);
    indexer.Execute();
    // An EXPECT, since the ASSERT macros return without a value and cannot stand in a function
    // that returns a string.
    EXPECT_EQ(LineStarts(ReadFile(FText)), LinesOf(indexer));
    indexer.Close();
    // Asked for last, so it tells where the index ended up and not just where it was first meant
    // to go.
    return indexer.IndexFilename();
  }

  TempDir FCacheHome;
  TempDir FTexts;
  std::string FText;
  std::string FOldCacheHome;
  std::string FOldHome;
};

TEST_F(IndexCache, TheFolderComesFromXdgCacheHomeOrHome) {
  struct TCase {
    const char* CacheHome;
    const char* Home;
    std::string Expected;
  } cases[] = {
      {"/var/cache/me", "/home/me", "/var/cache/me/vandrel"},
      {"", "/home/me", "/home/me/.cache/vandrel"},
      {"relative/cache", "/home/me", "/home/me/.cache/vandrel"}, // only an absolute path counts
      {"", "", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.CacheHome);
    setenv("XDG_CACHE_HOME", c.CacheHome, 1);
    setenv("HOME", c.Home, 1);
    EXPECT_EQ(c.Expected, CacheFolder());
  }
  // Relies on the last case of the loop, which left both variables empty: with no cache folder the
  // index name is empty and making the folder throws.
  EXPECT_EQ("", CacheIndexFilenameOf(FText));
  EXPECT_THROW(MakeCacheFolder(), rtl::EOSError);
}

TEST_F(IndexCache, TextsOfOneNameInTwoFoldersGetTwoIndexesAndALinkSharesItsTextsIndex) {
  // This folder serves twice: it holds a second app.log, and it must exist for the path through
  // "sub/.." below to lead back to the first one.
  const std::string other = FTexts.file("sub");
  mkdir(other.c_str(), 0755);
  WriteFile(other + "/app.log", "x");
  const std::string link = FTexts.file("link.log");
  symlink(FText.c_str(), link.c_str());

  const std::string name = CacheIndexFilenameOf(FText);
  EXPECT_TRUE(name.starts_with(FCacheHome.path() + "/vandrel/app.log-")) << name;
  EXPECT_TRUE(name.ends_with(".LineIndex")) << name;
  // 10 is the length of ".LineIndex", which leaves exactly 16 characters between the dash and the
  // suffix.
  EXPECT_EQ(FCacheHome.path().size() + std::string("/vandrel/app.log-").size() + 16 + 10, name.size()) << name;
  EXPECT_NE(name, CacheIndexFilenameOf(other + "/app.log"));
  EXPECT_EQ(name, CacheIndexFilenameOf(link));
  EXPECT_EQ(name, CacheIndexFilenameOf(FTexts.path() + "/./sub/../app.log"));
  // "/vandrel/" takes 9 characters, so the file name itself may have 255 at most, the usual limit
  // for one name. A text name of 255 therefore has to be shortened to make room for the suffix.
  EXPECT_LE(CacheIndexFilenameOf(FTexts.file(std::string(255, 'n'))).size() - FCacheHome.path().size(), 255u + 9);
}

// The system reads a name to its first NUL: so does the index's name, which must hold none.
TEST_F(IndexCache, ANameWithANulIsTheNameBeforeIt) {
  // The NUL is built as a string of length 1, because a literal starting with "\0" would append
  // nothing.
  const std::string name = CacheIndexFilenameOf(FText + std::string(1, '\0') + "rest");
  EXPECT_EQ(CacheIndexFilenameOf(FText), name);
  EXPECT_EQ(std::string::npos, name.find('\0'));
  // No such file exists, so the rule is also checked for a name that cannot be resolved. The "/x"
  // after the NUL would change the last part of the path if it counted.
  const std::string missing = FTexts.file("gone");
  EXPECT_EQ(CacheIndexFilenameOf(missing), CacheIndexFilenameOf(missing + std::string(1, '\0') + "/x"));
}

TEST_F(IndexCache, TheFolderIsMadeOwnerOnlyAndALinkFileOrOtherUsersFolderInItsPlaceIsRefusedUntouched) {
  // Neither "a" nor "a/b" exists yet, so the whole chain has to be made, and the parent is checked
  // for owner-only access as well.
  setenv("XDG_CACHE_HOME", FCacheHome.file("a/b").c_str(), 1);
  MakeCacheFolder();
  EXPECT_EQ(0700u, ModeOf(FCacheHome.file("a/b/vandrel")));
  EXPECT_EQ(0700u, ModeOf(FCacheHome.file("a/b")));
  MakeCacheFolder(); // there already

  struct TCase {
    const char* Name;
    void (*Plant)(const std::string& _Folder, const std::string& _Elsewhere);
    mode_t Mode; // of the thing planted, which stays as it was; 0: not looked at
  } cases[] = {
      {"a symbolic link",
       [](const std::string& _Folder, const std::string& _Elsewhere) { symlink(_Elsewhere.c_str(), _Folder.c_str()); },
       0},
      {"a regular file", [](const std::string& _Folder, const std::string&) { WriteFile(_Folder, "x"); }, 0},
      // Open to all: it is refused for its owner, not narrowed first (root could).
      {"another user",
       [](const std::string& _Folder, const std::string&) {
         mkdir(_Folder.c_str(), 0700);
         // A separate chmod, because the umask can take bits away from the mode given to mkdir.
         chmod(_Folder.c_str(), 0755);
         // A failed ASSERT leaves only this lambda, not the test, and it compiles here because the
         // lambda returns void.
         ASSERT_EQ(0, chown(_Folder.c_str(), 4321, 4321)) << "tests run as root";
       },
       0755},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir home;
    setenv("XDG_CACHE_HOME", home.path().c_str(), 1);
    c.Plant(home.file("vandrel"), FTexts.path());
    try {
      MakeCacheFolder();
      ADD_FAILURE() << "used " << c.Name << " as the cache folder";
    } catch (const rtl::EOSError& e) {
      EXPECT_NE(std::string::npos, e.Message().find(home.file("vandrel"))) << e.Message();
      // The case's name is also the wording expected in the error message, so renaming a case
      // changes what is checked.
      EXPECT_NE(std::string::npos, e.Message().find(c.Name)) << e.Message();
    }
    if (c.Mode != 0) {
      EXPECT_EQ(c.Mode, ModeOf(home.file("vandrel")));
    }
  }
}

TEST_F(IndexCache, ATextInAnUnwritableFolderIsIndexedInTheCacheOnceAndOwnerOnly) {
  // The three errors are the ways a system refuses a write, and each must lead to the cache in the
  // same way.
  for (int error : {EROFS, EACCES, EPERM}) {
    SCOPED_TRACE(error);
    UnwritableError = error;
    os::SetOpenCall(RefusingWrites);
    const std::string cached = CacheIndexFilenameOf(FText);
    EXPECT_EQ(cached, IndexInUse());
    EXPECT_FALSE(FileExists(TTextFileIndexer::IndexFilenameOf(FText)));
    EXPECT_EQ(0700u, ModeOf(FCacheHome.file("vandrel")));
    EXPECT_EQ(0600u, ModeOf(cached));
    // Compared inside EXPECT_TRUE so that a failure does not print the binary bytes.
    EXPECT_TRUE(vandrel_test::IndexBytes(LineStarts(ReadFile(FText))) == ReadFile(cached));

    TTextFileIndexer reopened(FText);
    // Checked before Execute, so the four entries can only come from the stored index.
    EXPECT_EQ(4, reopened.LineCount()) << "the cache's index is used again";
    reopened.Execute();
    // A rescan would read all 15 bytes; at most one shows that the scan went on from the stored
    // end.
    EXPECT_LE(reopened.ScanBytesRead(), 1);
    reopened.Close();
    // Without this the next error would find a finished index and never have to create one.
    std::remove(cached.c_str());
  }
}

TEST_F(IndexCache, AnIndexBesideTheTextWinsOverTheCachesAndIsReadOnlyWhenItFits) {
  // Both indexes are made in turn, the cache's while writes are refused and then the one beside
  // the text, so that the two compete.
  os::SetOpenCall(RefusingWrites);
  const std::string cached = IndexInUse();
  os::SetOpenCall(nullptr);
  const std::string beside = TTextFileIndexer::IndexFilenameOf(FText);
  EXPECT_EQ(beside, IndexInUse()) << "a writable folder keeps the index beside the text";

  const std::string besideBytes = ReadFile(beside);
  // With the cache's copy gone, its absence at the end proves that reading the index beside the
  // text made no new one.
  std::remove(cached.c_str());
  os::SetOpenCall(RefusingWrites);
  EXPECT_EQ(beside, IndexInUse()) << "a fitting index in an unwritable folder is read";
  EXPECT_TRUE(besideBytes == ReadFile(beside));
  EXPECT_FALSE(FileExists(cached));
}

TEST_F(IndexCache, AReadOnlyIndexMovesToTheCacheWhenTheTextGrowsOrItDoesNotFit) {
  IndexInUse();
  const std::string beside = TTextFileIndexer::IndexFilenameOf(FText);
  const std::string besideBytes = ReadFile(beside);
  os::SetOpenCall(RefusingWrites);

  // The old starts 0, 4, 9 and 15 all stay true, but the new line at 20 needs an entry that cannot
  // be added to the read-only index.
  WriteFile(FText, "one\ntwo\r\nthree\nfour\nfive");
  EXPECT_EQ(CacheIndexFilenameOf(FText), IndexInUse()) << "the grown text's lines went to the cache";
  EXPECT_TRUE(besideBytes == ReadFile(beside));
  EXPECT_TRUE(vandrel_test::IndexBytes(LineStarts(ReadFile(FText))) == ReadFile(CacheIndexFilenameOf(FText)));

  // Removed so that the second half again starts with only the index beside the text. The
  // rewritten text has the starts 0 and 10, so the old entry 15 falls inside its second line.
  std::remove(CacheIndexFilenameOf(FText).c_str());
  WriteFile(FText, "rewritten\nshorter"); // the index beside no longer fits
  EXPECT_EQ(CacheIndexFilenameOf(FText), IndexInUse());
  EXPECT_TRUE(besideBytes == ReadFile(beside));
}

TEST_F(IndexCache, ADiscardedReadOnlyIndexIsRebuiltInTheCache) {
  IndexInUse();
  const std::string beside = TTextFileIndexer::IndexFilenameOf(FText);
  const std::string besideBytes = ReadFile(beside);
  os::SetOpenCall(RefusingWrites);
  TTextFileIndexer indexer(FText);
  // If the index beside the text were not the one in use, discarding it would prove nothing.
  ASSERT_EQ(beside, indexer.IndexFilename());
  indexer.DiscardIndex();
  // The move happens at the discard itself, before any scan, and the line count falls to 0 with
  // it.
  EXPECT_EQ(CacheIndexFilenameOf(FText), indexer.IndexFilename());
  EXPECT_EQ(0, indexer.LineCount());
  indexer.Execute();
  EXPECT_EQ(LineStarts(ReadFile(FText)), LinesOf(indexer));
  indexer.Close();
  EXPECT_TRUE(besideBytes == ReadFile(beside));
}

// Where neither the text's folder nor the cache can hold an index, the lines are held in memory,
// nothing is written anywhere, and the note says why in both places.
TEST_F(IndexCache, AnUnusableCacheKeepsTheIndexInMemoryAndWritesNothing) {
  // The links planted below lead here. Its file "target" is the bait: had an index been written
  // through a link, "keep" would be gone.
  const std::string elsewhere = FCacheHome.file("elsewhere");
  mkdir(elsewhere.c_str(), 0700);
  struct TCase {
    const char* Name;
    void (*Plant)(const std::string& _Home, const std::string& _Elsewhere, const std::string& _Text);
    const char* Why; // in the note
  } cases[] = {
      {"a link in place of the index",
       [](const std::string&, const std::string& _Elsewhere, const std::string& _Text) {
         // The folder must exist before a link can be put in it, and both calls use the
         // XDG_CACHE_HOME that the loop has set to this case's home.
         MakeCacheFolder();
         symlink((_Elsewhere + "/target").c_str(), CacheIndexFilenameOf(_Text).c_str());
       },
       "a symbolic link"},
      {"a link in place of the folder",
       [](const std::string& _Home, const std::string& _Elsewhere, const std::string&) {
         symlink(_Elsewhere.c_str(), (_Home + "/vandrel").c_str());
       },
       "a symbolic link"},
      {"a file in place of the folder",
       [](const std::string& _Home, const std::string&, const std::string&) { WriteFile(_Home + "/vandrel", "x"); },
       "a regular file"},
      {"a folder of another user",
       [](const std::string& _Home, const std::string&, const std::string&) {
         mkdir((_Home + "/vandrel").c_str(), 0700);
         ASSERT_EQ(0, chown((_Home + "/vandrel").c_str(), 4321, 4321));
       },
       "another user"},
      {"an unwritable folder",
       [](const std::string& _Home, const std::string&, const std::string&) { UnwritableCache = _Home; }, "vandrel"},
      {"no HOME and no XDG_CACHE_HOME",
       [](const std::string&, const std::string&, const std::string&) {
         setenv("XDG_CACHE_HOME", "", 1);
         setenv("HOME", "", 1);
       },
       "HOME"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir home;
    setenv("XDG_CACHE_HOME", home.path().c_str(), 1);
    UnwritableFolder = FTexts.path();
    os::SetOpenCall(RefusingWrites);
    WriteFile(elsewhere + "/target", "keep");
    c.Plant(home.path(), elsewhere, FText);
    {
      TTextFileIndexer indexer(FText);
      // The constructor alone has already settled on memory; an empty name is the sign of it.
      EXPECT_EQ("", indexer.IndexFilename());
      const std::string note = indexer.MemoryNote();
      EXPECT_NE(std::string::npos, note.find(TTextFileIndexer::IndexFilenameOf(FText))) << note;
      EXPECT_NE(std::string::npos, note.find(c.Why)) << note;
      indexer.Execute();
      EXPECT_EQ(LineStarts(ReadFile(FText)), LinesOf(indexer));
      indexer.Close();
    }
    EXPECT_EQ("keep", ReadFile(elsewhere + "/target"));
    EXPECT_FALSE(FileExists(TTextFileIndexer::IndexFilenameOf(FText)));
    os::SetOpenCall(nullptr);
    // These globals outlive the case: a home left here, or the HOME emptied by the last case,
    // would carry over into what runs next.
    UnwritableCache = "/nowhere";
    setenv("HOME", FOldHome.c_str(), 1);
  }
}

TEST_F(IndexCache, ASecondOpenerOfACachedIndexKeepsItsLinesInMemory) {
  os::SetOpenCall(RefusingWrites);
  TTextFileIndexer first(FText);
  // Must be built while the first is still open, since that is what keeps the cached index taken.
  // The first never scans, so the lines checked below come from the second one's own scan.
  TTextFileIndexer second(FText);
  EXPECT_EQ(CacheIndexFilenameOf(FText), first.IndexFilename());
  EXPECT_EQ("", second.IndexFilename());
  EXPECT_EQ("another window writes the index file \"" + CacheIndexFilenameOf(FText) + "\"", second.MemoryNote());
  second.Execute();
  EXPECT_EQ(LineStarts(ReadFile(FText)), LinesOf(second));
}

TEST_F(IndexCache, ANameTooLongForTheTextsFolderIsIndexedInTheCache) {
  // 254 + 10 is 264, above the usual limit of 255 for a name. No hook is installed, so the length
  // alone sends the index to the cache.
  const std::string text = FTexts.file(std::string(254, 'n')); // a legal name; with ".LineIndex" it is not
  WriteFile(text, "a\nb\n");
  TTextFileIndexer indexer(text);
  EXPECT_EQ(CacheIndexFilenameOf(text), indexer.IndexFilename());
  indexer.Execute();
  EXPECT_EQ(LineStarts(ReadFile(text)), LinesOf(indexer));
  indexer.Close();
}

// The cache is the user's alone: a folder of his open to others is narrowed, and an index there
// that another user owns or may read is removed and made anew, never written or read back.
TEST_F(IndexCache, TheCacheIsNarrowedToItsOwnerAndAnIndexOthersCanTouchIsReplaced) {
  MakeCacheFolder();
  chmod(FCacheHome.file("vandrel").c_str(), 0777);
  MakeCacheFolder();
  EXPECT_EQ(0700u, ModeOf(FCacheHome.file("vandrel")));

  struct TCase {
    uid_t Owner;
    mode_t Mode;
  } cases[] = {{4321, 0666}, {4321, 0600}, {geteuid(), 0644}, {geteuid(), 0660}};
  os::SetOpenCall(RefusingWrites);
  const std::string cached = CacheIndexFilenameOf(FText);
  const std::string lines = vandrel_test::IndexBytes(LineStarts(ReadFile(FText)));
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Owner << " " << std::oct << c.Mode);
    // A planted index that fits the text, which would be trusted if it were read.
    WriteFile(cached, lines);
    ASSERT_EQ(0, chown(cached.c_str(), c.Owner, c.Owner));
    ASSERT_EQ(0, chmod(cached.c_str(), c.Mode));
    // Keeps the planted file reachable after its name is removed, so it can still be looked at
    // once a new file has taken the name.
    const int planted = open(cached.c_str(), O_RDONLY);
    EXPECT_EQ(cached, IndexInUse());
    struct stat info {};
    ASSERT_EQ(0, lstat(cached.c_str(), &info));
    EXPECT_EQ(geteuid(), info.st_uid);
    EXPECT_EQ(0600u, info.st_mode & 07777);
    // The planted file kept what it had: nothing was written into it.
    std::string kept(lines.size() + 1, '\0');
    // The buffer is one byte longer than the planted content, so a file that had grown would
    // return a larger count.
    EXPECT_EQ(static_cast<ssize_t>(lines.size()), pread(planted, kept.data(), kept.size(), 0));
    close(planted);
    std::remove(cached.c_str());
  }
}

// --- Full disks ----------------------------------------------------------------------------------

// The file systems of the files whose names start with one of these have 64 MiB free of 100 GiB,
// less than their reserve; the others have plenty.
std::vector<std::string> FullFolders;

// The hook is given only a descriptor, so the name is found through Linux's /proc/self/fd.
// readlink adds no terminating NUL, hence the length n. If it fails, the name stays empty, matches
// no folder and counts as having room.
bool PretendedSpace(int _Fd, TDiskSpace& _Space) {
  char path[4096];
  const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(_Fd)).c_str(), path, sizeof path - 1);
  const std::string name = n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
  bool full = false;
  for (const std::string& folder : FullFolders)
    full = full || name.starts_with(folder + "/");
  _Space.TotalBytes = int64_t(100) << 30;
  _Space.FreeBytes = full ? int64_t(64) << 20 : int64_t(50) << 30;
  return true;
}

// 20,000 lines: an index of 20 pages, written a page at a time by the window scan.
std::string ManyLines() {
  // 20,000 LFs give 20,001 starts; at 8 bytes each that is 160,008 bytes, which reach into the
  // 20th page of 8192.
  std::string text;
  for (int i = 0; i < 20000; ++i)
    text += "line " + std::to_string(i) + "\n";
  return text;
}

TEST(DiskRoom, TheReserveIsATwentiethOfTheDiskWithinBounds) {
  // A twentieth of 12 MiB is about 0.6 MiB and is raised to the minimum; 2000 MiB gives exactly
  // 100 MiB; 252 GiB would give 12.6 GiB and is cut to the maximum.
  EXPECT_EQ(MinReserveBytes, ReserveBytesOf(12 << 20));
  EXPECT_EQ(int64_t(100) << 20, ReserveBytesOf(int64_t(2000) << 20));
  EXPECT_EQ(MaxReserveBytes, ReserveBytesOf(int64_t(252) << 30));
}

// An index that finds no room on its disk, by its reserve or by the disk itself, goes to the
// cache where that has room, else to memory, with every line; what it took is given back.
TEST_F(IndexCache, AnIndexWithoutRoomOnItsDiskMovesToTheCacheOrToMemoryAndLeavesNoFile) {
  WriteFile(FText, ManyLines());
  const std::vector<int64_t> starts = LineStarts(ReadFile(FText));
  const std::string beside = TTextFileIndexer::IndexFilenameOf(FText);
  const std::string cached = CacheIndexFilenameOf(FText);
  struct TCase {
    const char* Name;
    std::vector<std::string> Full;
    // The limit holds for files in any folder, so the cache fails as well. The extra 100 bytes put
    // it inside the sixth page and not at a page boundary.
    rlim_t SizeLimit; // 0: none; else writes past it fail as on a full disk
    bool InCache;
    const char* Why;
  } cases[] = {
      {"the text's disk under its reserve", {FTexts.path()}, 0, true, ""},
      {"both disks under their reserve", {FTexts.path(), FCacheHome.path()}, 0, false, "nearly full"},
      {"writes refused after 5 pages", {}, 5 * 8192 + 100, false, "nor in the cache"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FullFolders = c.Full;
    SetDiskSpaceCall(PretendedSpace);
    {
      // Declared before the indexer, so it is destroyed after it: the limit still holds while the
      // indexer closes and is lifted before the files are checked.
      std::optional<vandrel_test::TFileSizeLimit> limit;
      if (c.SizeLimit > 0)
        limit.emplace(c.SizeLimit);
      TTextFileIndexer indexer(FText);
      indexer.SetScanWorkers(1);
      indexer.Execute();
      EXPECT_TRUE(indexer.Done());
      EXPECT_EQ(starts, LinesOf(indexer));
      EXPECT_EQ(c.InCache ? cached : "", indexer.IndexFilename());
      // For the case with an empty Why this is true of any note, since an empty string is found at
      // position 0.
      EXPECT_NE(std::string::npos, indexer.MemoryNote().find(c.Why)) << indexer.MemoryNote();
      if (!c.InCache) {
        EXPECT_NE(std::string::npos, indexer.MemoryNote().find(beside)) << indexer.MemoryNote();
      }
      indexer.Close();
    }
    SetDiskSpaceCall(nullptr);
    // Holds in all three cases: a partly written index must not stay beside the text, even when
    // the scan finished elsewhere.
    EXPECT_FALSE(FileExists(beside));
    EXPECT_EQ(c.InCache, FileExists(cached));
    if (c.InCache) {
      EXPECT_TRUE(vandrel_test::IndexBytes(starts) == ReadFile(cached));
    }
    // The cases after the first expect no cached index, so the one it made must go.
    std::remove(cached.c_str());
  }
}

} // namespace
