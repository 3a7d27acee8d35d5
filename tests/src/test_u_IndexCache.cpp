#include "u_IndexCache.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "IndexFiles.h"
#include "TempDir.h"
#include "os/Files.h"
#include "rtl/Exceptions.h"
#include "u_TextFileIndexer.h"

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
int UnwritableError = EROFS;

int RefusingWrites(const char* _Name, int _Flags, unsigned _Mode) {
  const bool writes = (_Flags & (O_WRONLY | O_RDWR | O_CREAT)) != 0;
  if (writes && std::string(_Name).starts_with(UnwritableFolder + "/")) {
    errno = UnwritableError;
    return -1;
  }
  return open(_Name, _Flags, static_cast<mode_t>(_Mode));
}

mode_t ModeOf(const std::string& _Path) {
  struct stat info {};
  lstat(_Path.c_str(), &info);
  return info.st_mode & 07777;
}

std::vector<int64_t> LinesOf(TTextFileIndexer& _Indexer) {
  std::vector<int64_t> lines;
  for (int32_t i = 0; i < _Indexer.LineCount(); ++i)
    lines.push_back(_Indexer.LineOffset(i));
  return lines;
}

class IndexCache : public testing::Test {
protected:
  void SetUp() override {
    FOldCacheHome = std::getenv("XDG_CACHE_HOME") ? std::getenv("XDG_CACHE_HOME") : "";
    FOldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("XDG_CACHE_HOME", FCacheHome.path().c_str(), 1);
    FText = FTexts.file("app.log");
    WriteFile(FText, "one\ntwo\r\nthree\n");
    UnwritableFolder = FTexts.path();
  }
  void TearDown() override {
    os::SetOpenCall(nullptr);
    setenv("XDG_CACHE_HOME", FOldCacheHome.c_str(), 1);
    setenv("HOME", FOldHome.c_str(), 1);
  }
  // Scans the text to its end and closes the index.
  std::string IndexInUse() {
    TTextFileIndexer indexer(FText);
    indexer.Execute();
    EXPECT_EQ(LineStarts(ReadFile(FText)), LinesOf(indexer));
    indexer.Close();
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
  EXPECT_EQ("", CacheIndexFilenameOf(FText));
  EXPECT_THROW(MakeCacheFolder(), rtl::EOSError);
}

TEST_F(IndexCache, TextsOfOneNameInTwoFoldersGetTwoIndexesAndALinkSharesItsTextsIndex) {
  const std::string other = FTexts.file("sub");
  mkdir(other.c_str(), 0755);
  WriteFile(other + "/app.log", "x");
  const std::string link = FTexts.file("link.log");
  symlink(FText.c_str(), link.c_str());

  const std::string name = CacheIndexFilenameOf(FText);
  EXPECT_TRUE(name.starts_with(FCacheHome.path() + "/vandrel/app.log-")) << name;
  EXPECT_TRUE(name.ends_with(".LineIndex")) << name;
  EXPECT_EQ(FCacheHome.path().size() + std::string("/vandrel/app.log-").size() + 16 + 10, name.size()) << name;
  EXPECT_NE(name, CacheIndexFilenameOf(other + "/app.log"));
  EXPECT_EQ(name, CacheIndexFilenameOf(link));
  EXPECT_EQ(name, CacheIndexFilenameOf(FTexts.path() + "/./sub/../app.log"));
  EXPECT_LE(CacheIndexFilenameOf(FTexts.file(std::string(255, 'n'))).size() - FCacheHome.path().size(), 255u + 9);
}

TEST_F(IndexCache, TheFolderIsMadeOwnerOnlyAndALinkOrFileInItsPlaceIsRefused) {
  setenv("XDG_CACHE_HOME", FCacheHome.file("a/b").c_str(), 1);
  MakeCacheFolder();
  EXPECT_EQ(0700u, ModeOf(FCacheHome.file("a/b/vandrel")));
  EXPECT_EQ(0700u, ModeOf(FCacheHome.file("a/b")));
  MakeCacheFolder(); // there already

  struct TCase {
    const char* Name;
    void (*Plant)(const std::string& _Folder, const std::string& _Elsewhere);
  } cases[] = {
      {"a symbolic link",
       [](const std::string& _Folder, const std::string& _Elsewhere) { symlink(_Elsewhere.c_str(), _Folder.c_str()); }},
      {"a regular file", [](const std::string& _Folder, const std::string&) { WriteFile(_Folder, "x"); }},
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
      EXPECT_NE(std::string::npos, e.Message().find(c.Name)) << e.Message();
    }
  }
}

TEST_F(IndexCache, ATextInAnUnwritableFolderIsIndexedInTheCacheOnceAndOwnerOnly) {
  for (int error : {EROFS, EACCES, EPERM}) {
    SCOPED_TRACE(error);
    UnwritableError = error;
    os::SetOpenCall(RefusingWrites);
    const std::string cached = CacheIndexFilenameOf(FText);
    EXPECT_EQ(cached, IndexInUse());
    EXPECT_FALSE(FileExists(TTextFileIndexer::IndexFilenameOf(FText)));
    EXPECT_EQ(0700u, ModeOf(FCacheHome.file("vandrel")));
    EXPECT_EQ(0600u, ModeOf(cached));
    EXPECT_TRUE(vandrel_test::IndexBytes(LineStarts(ReadFile(FText))) == ReadFile(cached));

    TTextFileIndexer reopened(FText);
    EXPECT_EQ(4, reopened.LineCount()) << "the cache's index is used again";
    reopened.Execute();
    EXPECT_LE(reopened.ScanBytesRead(), 1);
    reopened.Close();
    std::remove(cached.c_str());
  }
}

TEST_F(IndexCache, AnIndexBesideTheTextWinsOverTheCachesAndIsReadOnlyWhenItFits) {
  os::SetOpenCall(RefusingWrites);
  const std::string cached = IndexInUse();
  os::SetOpenCall(nullptr);
  const std::string beside = TTextFileIndexer::IndexFilenameOf(FText);
  EXPECT_EQ(beside, IndexInUse()) << "a writable folder keeps the index beside the text";

  const std::string besideBytes = ReadFile(beside);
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

  WriteFile(FText, "one\ntwo\r\nthree\nfour\nfive");
  EXPECT_EQ(CacheIndexFilenameOf(FText), IndexInUse()) << "the grown text's lines went to the cache";
  EXPECT_TRUE(besideBytes == ReadFile(beside));
  EXPECT_TRUE(vandrel_test::IndexBytes(LineStarts(ReadFile(FText))) == ReadFile(CacheIndexFilenameOf(FText)));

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
  ASSERT_EQ(beside, indexer.IndexFilename());
  indexer.DiscardIndex();
  EXPECT_EQ(CacheIndexFilenameOf(FText), indexer.IndexFilename());
  EXPECT_EQ(0, indexer.LineCount());
  indexer.Execute();
  EXPECT_EQ(LineStarts(ReadFile(FText)), LinesOf(indexer));
  indexer.Close();
  EXPECT_TRUE(besideBytes == ReadFile(beside));
}

TEST_F(IndexCache, ALinkInTheCacheIsRefusedAndAnUnusableCacheNamesBothPlaces) {
  os::SetOpenCall(RefusingWrites);
  MakeCacheFolder();
  const std::string target = FCacheHome.file("target");
  WriteFile(target, "keep");
  symlink(target.c_str(), CacheIndexFilenameOf(FText).c_str());
  try {
    TTextFileIndexer indexer(FText);
    ADD_FAILURE() << "wrote an index through a link";
  } catch (const rtl::EOSError& e) {
    EXPECT_EQ(222u, e.ErrorCode);
    EXPECT_NE(std::string::npos, e.Message().find(TTextFileIndexer::IndexFilenameOf(FText))) << e.Message();
    EXPECT_NE(std::string::npos, e.Message().find("a symbolic link")) << e.Message();
  }
  EXPECT_EQ("keep", ReadFile(target));
}

} // namespace
