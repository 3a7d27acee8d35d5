/*
 * Runs the os file calls against real files and devices, and checks the results, the last error
 * and what is left on disk. Tests that need files make them in a TempDir, and those that open one
 * hold the handle in a THandleGuard, mostly filled through Open. The last error is shared state
 * that a later call may overwrite, so it is read right after the call under test. Where success is
 * expected to leave 0 there, it is cleared beforehand. Locks last as long as their handles, so the
 * scopes of the guards are part of what is tested.
 */
#include "os/Files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileSizeLimit.h"
#include "TempDir.h"

using vandrel_test::FileExists;
using vandrel_test::ReadFile;
using vandrel_test::TempDir;
using vandrel_test::TFileSizeLimit;
using vandrel_test::WriteFile;

namespace {

// Closes the handle it holds when the test leaves its scope.
class THandleGuard {
public:
  // Takes over the handle, even INVALID_HANDLE_VALUE from a failed open, so a test can build the
  // guard straight from Open and ask Valid() afterwards.
  explicit THandleGuard(os::THandle _Handle) : FHandle(_Handle) {}
  ~THandleGuard() {
    // A failed open left nothing to close, and CloseHandle on the invalid value would set the last
    // error to ERROR_INVALID_HANDLE.
    if (FHandle != os::INVALID_HANDLE_VALUE)
      os::CloseHandle(FHandle);
  }
  // A copy would close the same handle a second time.
  THandleGuard(const THandleGuard&) = delete;
  THandleGuard& operator=(const THandleGuard&) = delete;
  // Lends the handle: the guard still closes it, so the caller must not.
  os::THandle Get() const { return FHandle; }
  bool Valid() const { return FHandle != os::INVALID_HANDLE_VALUE; }

private:
  os::THandle FHandle;
};

os::THandle Open(const std::string& _Name, os::DWORD _Access, os::DWORD _Share, os::DWORD _Disposition) {
  return os::CreateFile(_Name, _Access, _Share, nullptr, _Disposition, os::FILE_ATTRIBUTE_NORMAL);
}

constexpr os::DWORD ReadWrite = os::GENERIC_READ | os::GENERIC_WRITE;
// An open with this share mode takes no lock and is not stopped by one.
constexpr os::DWORD ShareAll = os::FILE_SHARE_READ | os::FILE_SHARE_WRITE;

} // namespace

// The content afterwards tells the dispositions apart: on a file holding "old", CREATE_ALWAYS and
// TRUNCATE_EXISTING leave it empty, while OPEN_ALWAYS keeps the text. An unknown disposition such
// as 99 must be refused before the file is touched.
TEST(OsFiles, DispositionsOnExistingAndMissingFiles) {
  struct TCase {
    os::DWORD Disposition;
    bool Exists;
    os::DWORD Error;          // 0: the open succeeds
    const char* ContentAfter; // nullptr: the file does not exist afterwards
  } cases[] = {
      {os::CREATE_NEW, false, 0, ""},
      {os::CREATE_NEW, true, os::ERROR_FILE_EXISTS, "old"},
      {os::CREATE_ALWAYS, false, 0, ""},
      {os::CREATE_ALWAYS, true, 0, ""},
      {os::OPEN_EXISTING, false, os::ERROR_FILE_NOT_FOUND, nullptr},
      {os::OPEN_EXISTING, true, 0, "old"},
      {os::OPEN_ALWAYS, false, 0, ""},
      {os::OPEN_ALWAYS, true, 0, "old"},
      {os::TRUNCATE_EXISTING, false, os::ERROR_FILE_NOT_FOUND, nullptr},
      {os::TRUNCATE_EXISTING, true, 0, ""},
      {99, true, os::ERROR_INVALID_PARAMETER, "old"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "disposition " << c.Disposition << " exists " << c.Exists);
    TempDir dir;
    std::string name = dir.file("f");
    if (c.Exists)
      WriteFile(name, "old");
    os::SetLastError(0);
    {
      // The guard ends with this block, so the file is closed before its content is looked at.
      THandleGuard h(Open(name, ReadWrite, 0, c.Disposition));
      EXPECT_EQ(c.Error == 0, h.Valid());
      EXPECT_EQ(c.Error, os::GetLastError());
    }
    EXPECT_EQ(c.ContentAfter != nullptr, FileExists(name));
    if (c.ContentAfter) {
      EXPECT_EQ(c.ContentAfter, ReadFile(name));
    }
  }
}

// Among the modes that lock, only FILE_SHARE_READ with FILE_SHARE_READ can coexist. Both handles
// are opened by one thread, so an open that waited for the lock would hang the test instead of
// failing.
TEST(OsFiles, ShareModesThatExcludeSomeoneAreLocksTakenWithoutWaiting) {
  struct TCase {
    os::DWORD FirstShare, SecondShare;
    bool SecondOpens;
  } cases[] = {
      {0, 0, false},
      {0, os::FILE_SHARE_READ, false},
      {os::FILE_SHARE_READ, 0, false},
      {os::FILE_SHARE_READ, os::FILE_SHARE_READ, true},
      // Sharing both excludes nobody: no lock is taken, and none is in the way.
      {0, ShareAll, true},
      {ShareAll, 0, true},
      {ShareAll, ShareAll, true},
  };
  TempDir dir;
  std::string name = dir.file("locked");
  WriteFile(name, "content");
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "shares " << c.FirstShare << " then " << c.SecondShare);
    // Both guards end with the pass, so no lock of one case reaches the next.
    THandleGuard first(Open(name, ReadWrite, c.FirstShare, os::OPEN_EXISTING));
    ASSERT_TRUE(first.Valid());
    THandleGuard second(Open(name, os::GENERIC_READ, c.SecondShare, os::OPEN_EXISTING));
    EXPECT_EQ(c.SecondOpens, second.Valid());
    if (!c.SecondOpens) {
      EXPECT_EQ(os::ERROR_SHARING_VIOLATION, os::GetLastError());
    }
  }
  // The lock ends with the handle.
  THandleGuard again(Open(name, ReadWrite, 0, os::OPEN_EXISTING));
  EXPECT_TRUE(again.Valid());
}

TEST(OsFiles, AnOpenSharingReadAndWriteNeitherWaitsForNorHoldsOffAnotherOpenersLock) {
  TempDir dir;
  const std::string name = dir.file("log");
  WriteFile(name, "written under a lock\n");
  for (const int held : {LOCK_EX, LOCK_SH}) {
    SCOPED_TRACE(held == LOCK_EX ? "held exclusively" : "held shared");
    // Another open file description, as another program's flock(1) has.
    const int writer = open(name.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(0, flock(writer, held | LOCK_NB));
    {
      THandleGuard reader(Open(name, os::GENERIC_READ, ShareAll, os::OPEN_EXISTING));
      EXPECT_TRUE(reader.Valid()) << os::GetLastError();
      // Without this unlock, the exclusive pass would only ask again for a lock the writer already
      // has, which proves nothing about the reader.
      ASSERT_EQ(0, flock(writer, LOCK_UN));
      // While the reader has it open, a writer still gets its exclusive lock at once.
      EXPECT_EQ(0, flock(writer, LOCK_EX | LOCK_NB)) << std::strerror(errno);
      char buffer[7] = {};
      os::DWORD done = 0;
      // The writer holds the exclusive lock at this point and the read still succeeds, because
      // flock locks are advisory. "written" fills the 7 bytes exactly, so the string is built from
      // the count and needs no terminator.
      EXPECT_TRUE(os::ReadFile(reader.Get(), buffer, 7, &done));
      EXPECT_EQ("written", std::string(buffer, done));
    }
    close(writer);
  }
}

// Truncation has to wait until the lock is won. An open that truncated first would empty the file
// and then report a sharing violation.
TEST(OsFiles, ALockedFileIsNotTruncatedByAFailedOpen) {
  TempDir dir;
  std::string name = dir.file("held");
  WriteFile(name, "keep me");
  // Share mode 0 excludes the others even though this handle only reads.
  THandleGuard holder(Open(name, os::GENERIC_READ, 0, os::OPEN_EXISTING));
  ASSERT_TRUE(holder.Valid());
  for (os::DWORD disposition : {os::CREATE_ALWAYS, os::TRUNCATE_EXISTING}) {
    THandleGuard h(Open(name, ReadWrite, 0, disposition));
    EXPECT_FALSE(h.Valid());
    EXPECT_EQ(os::ERROR_SHARING_VIOLATION, os::GetLastError());
  }
  EXPECT_EQ("keep me", ReadFile(name));
}

// A missing name in an existing folder is ERROR_FILE_NOT_FOUND. A missing folder, a plain file
// used as a folder and the empty name are ERROR_PATH_NOT_FOUND, and a folder itself is
// ERROR_ACCESS_DENIED.
TEST(OsFiles, NamesThatCannotBeOpened) {
  TempDir dir;
  WriteFile(dir.file("plain"), "x");
  struct TCase {
    std::string Name;
    os::DWORD Disposition;
    os::DWORD Error;
  } cases[] = {
      {dir.file("missing"), os::OPEN_EXISTING, os::ERROR_FILE_NOT_FOUND},
      {dir.file("no-folder/missing"), os::OPEN_EXISTING, os::ERROR_PATH_NOT_FOUND},
      {dir.file("no-folder/missing"), os::OPEN_ALWAYS, os::ERROR_PATH_NOT_FOUND},
      {dir.file("plain/below"), os::OPEN_ALWAYS, os::ERROR_PATH_NOT_FOUND},
      {dir.path(), os::OPEN_EXISTING, os::ERROR_ACCESS_DENIED},
      {dir.path(), os::OPEN_ALWAYS, os::ERROR_ACCESS_DENIED},
      {"", os::OPEN_EXISTING, os::ERROR_PATH_NOT_FOUND},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Both accesses matter for the folder: open(2) refuses a directory for writing but gives a
    // descriptor for reading alone, so the read-only case needs a check of its own to end in the
    // same error.
    for (os::DWORD access : {os::GENERIC_READ, ReadWrite}) {
      THandleGuard h(Open(c.Name, access, ShareAll, c.Disposition));
      EXPECT_FALSE(h.Valid());
      EXPECT_EQ(c.Error, os::GetLastError());
    }
  }
}

TEST(OsFiles, ReadWriteAndSeekPastFourGiB) {
  TempDir dir;
  THandleGuard h(Open(dir.file("big"), ReadWrite, 0, os::CREATE_NEW));
  ASSERT_TRUE(h.Valid());
  // Cut to 32 bits this offset would be 17, so an offset narrowed on the way shows in the
  // positions below.
  const int64_t far = (int64_t(1) << 32) + 17;
  int64_t position = 0;
  ASSERT_TRUE(os::SetFilePointerEx(h.Get(), far, &position, os::FILE_BEGIN));
  EXPECT_EQ(far, position);
  os::DWORD done = 0;
  ASSERT_TRUE(os::WriteFile(h.Get(), "abcdef", 6, &done));
  EXPECT_EQ(6u, done);
  ASSERT_TRUE(os::SetFilePointerEx(h.Get(), 0, &position, os::FILE_END));
  EXPECT_EQ(far + 6, position);
  // Four back from the end at far + 6 is far + 2, where the "c" of "abcdef" stands. The 8-byte
  // read therefore gets only 4 bytes.
  ASSERT_TRUE(os::SetFilePointerEx(h.Get(), -4, &position, os::FILE_CURRENT));
  char buffer[8] = {};
  ASSERT_TRUE(os::ReadFile(h.Get(), buffer, sizeof buffer, &done));
  EXPECT_EQ(4u, done);
  EXPECT_EQ("cdef", std::string(buffer, done));
  // Reading at the end of the file is a success with 0 bytes, not an error.
  ASSERT_TRUE(os::ReadFile(h.Get(), buffer, sizeof buffer, &done));
  EXPECT_EQ(0u, done);

  EXPECT_FALSE(os::SetFilePointerEx(h.Get(), -1, &position, os::FILE_BEGIN));
  EXPECT_EQ(os::ERROR_NEGATIVE_SEEK, os::GetLastError());
  // The file is far + 6 long, so this aims at position -1. The new position may be nullptr when
  // the caller does not want it.
  EXPECT_FALSE(os::SetFilePointerEx(h.Get(), -(far + 7), nullptr, os::FILE_END));
  EXPECT_EQ(os::ERROR_NEGATIVE_SEEK, os::GetLastError());
  // A move by 0 from the current place just reports it: the refused seeks have not moved the file
  // position.
  ASSERT_TRUE(os::SetFilePointerEx(h.Get(), 0, &position, os::FILE_CURRENT));
  EXPECT_EQ(far + 6, position);
}

TEST(OsFiles, FailedCallsOnAHandle) {
  TempDir dir;
  WriteFile(dir.file("ro"), "data");
  THandleGuard reader(Open(dir.file("ro"), os::GENERIC_READ, ShareAll, os::OPEN_EXISTING));
  ASSERT_TRUE(reader.Valid());
  // The odd start value shows that a failing call sets the count to 0 itself.
  os::DWORD done = 99;
  EXPECT_FALSE(os::WriteFile(reader.Get(), "x", 1, &done));
  EXPECT_EQ(0u, done);
  EXPECT_EQ(os::ERROR_INVALID_HANDLE, os::GetLastError());

  char c;
  done = 99;
  EXPECT_FALSE(os::ReadFile(os::INVALID_HANDLE_VALUE, &c, 1, &done));
  EXPECT_EQ(0u, done);
  EXPECT_EQ(os::ERROR_INVALID_HANDLE, os::GetLastError());
  EXPECT_FALSE(os::CloseHandle(os::INVALID_HANDLE_VALUE));
  EXPECT_EQ(os::ERROR_INVALID_HANDLE, os::GetLastError());
}

// A write that gets some bytes out returns true with a short count and leaves the reason in the
// last error, so callers must compare the count with what they asked for. Here 100 of 8192 bytes
// fit. The next call starts at the limit, writes nothing and returns false.
TEST(OsFiles, AWriteThatStopsPartWayReportsTheBytesAndTheReason) {
  TempDir dir;
  THandleGuard h(Open(dir.file("limited"), ReadWrite, 0, os::CREATE_NEW));
  ASSERT_TRUE(h.Valid());
  std::string page(8192, 'p');
  os::DWORD done = 0;
  {
    TFileSizeLimit limit(100);
    os::SetLastError(0);
    EXPECT_TRUE(os::WriteFile(h.Get(), page.data(), 8192, &done));
    EXPECT_EQ(100u, done);
    EXPECT_EQ(os::ERROR_FILE_TOO_LARGE, os::GetLastError());
    EXPECT_FALSE(os::WriteFile(h.Get(), page.data(), 8192, &done));
    EXPECT_EQ(0u, done);
    EXPECT_EQ(os::ERROR_FILE_TOO_LARGE, os::GetLastError());
  }
  EXPECT_EQ(100, vandrel_test::FileSizeOf(dir.file("limited")));
}

TEST(OsFiles, AFullDeviceIsADiskFullError) {
  // On Linux, writes to this device fail with ENOSPC, which gives a full disk without filling one.
  THandleGuard full(Open("/dev/full", os::GENERIC_WRITE, ShareAll, os::OPEN_EXISTING));
  ASSERT_TRUE(full.Valid());
  os::DWORD done = 99;
  EXPECT_FALSE(os::WriteFile(full.Get(), "abc", 3, &done));
  EXPECT_EQ(0u, done);
  EXPECT_EQ(os::ERROR_DISK_FULL, os::GetLastError());
}

TEST(OsFiles, TheReadonlyAttributeIsTheWritePermission) {
  TempDir dir;
  std::string name = dir.file("f");
  WriteFile(name, "x");
  chmod(name.c_str(), 0640);
  EXPECT_EQ(os::FILE_ATTRIBUTE_NORMAL, os::GetFileAttributes(name));
  EXPECT_EQ(os::FILE_ATTRIBUTE_DIRECTORY, os::GetFileAttributes(dir.path()));

  struct stat info;
  // Read-only clears the write bits and keeps the others: 0640 becomes 0440.
  ASSERT_TRUE(os::SetFileAttributes(name, os::FILE_ATTRIBUTE_READONLY));
  stat(name.c_str(), &info);
  EXPECT_EQ(0440u, info.st_mode & 07777);
  EXPECT_EQ(os::FILE_ATTRIBUTE_READONLY, os::GetFileAttributes(name));

  // Normal gives the write bit back to the owner alone, so 0440 becomes 0640 and not 0660.
  ASSERT_TRUE(os::SetFileAttributes(name, os::FILE_ATTRIBUTE_NORMAL));
  stat(name.c_str(), &info);
  EXPECT_EQ(0640u, info.st_mode & 07777);
  chmod(name.c_str(), 0666);
  // A file that is writable already keeps its mode, here 0666 with the write bits of group and
  // others.
  ASSERT_TRUE(os::SetFileAttributes(name, os::FILE_ATTRIBUTE_NORMAL));
  stat(name.c_str(), &info);
  EXPECT_EQ(0666u, info.st_mode & 07777);

  EXPECT_EQ(os::INVALID_FILE_ATTRIBUTES, os::GetFileAttributes(dir.file("missing")));
  EXPECT_EQ(os::ERROR_FILE_NOT_FOUND, os::GetLastError());
  EXPECT_FALSE(os::SetFileAttributes(dir.file("none/missing"), os::INVALID_FILE_ATTRIBUTES));
  EXPECT_EQ(os::ERROR_PATH_NOT_FOUND, os::GetLastError());
}

TEST(OsFiles, AReadonlyAttributeAtCreationGivesAFileWithoutWritePermission) {
  TempDir dir;
  std::string name = dir.file("created");
  // The handle may still write: the mode given at creation binds later opens, not the one that
  // creates the file.
  THandleGuard h(os::CreateFile(name, ReadWrite, 0, nullptr, os::CREATE_NEW, os::FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(h.Valid());
  EXPECT_EQ(os::FILE_ATTRIBUTE_READONLY, os::GetFileAttributes(name));
}

TEST(OsFiles, OnlyARegularFileIsDeletedAndNoLinkIsFollowed) {
  TempDir dir;
  WriteFile(dir.file("target"), "kept");
  struct TCase {
    const char* Name;
    std::function<void(const std::string&)> Make;
    os::DWORD Error; // 0: deleted
  } cases[] = {
      {"plain", [](const std::string& _Name) { WriteFile(_Name, "x"); }, 0},
      {"empty", [](const std::string& _Name) { WriteFile(_Name, ""); }, 0},
      {"link", [&](const std::string& _Name) { ASSERT_EQ(0, symlink(dir.file("target").c_str(), _Name.c_str())); },
       os::ERROR_BAD_FILE_TYPE},
      {"dangling", [&](const std::string& _Name) { ASSERT_EQ(0, symlink(dir.file("none").c_str(), _Name.c_str())); },
       os::ERROR_BAD_FILE_TYPE},
      {"folder", [](const std::string& _Name) { ASSERT_EQ(0, mkdir(_Name.c_str(), 0700)); }, os::ERROR_BAD_FILE_TYPE},
      {"fifo", [](const std::string& _Name) { ASSERT_EQ(0, mkfifo(_Name.c_str(), 0600)); }, os::ERROR_BAD_FILE_TYPE},
      {"missing", [](const std::string&) {}, os::ERROR_FILE_NOT_FOUND},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string name = dir.file(c.Name);
    // An ASSERT inside Make returns from the lambda only, so a failed setup is reported but the
    // checks below still run.
    c.Make(name);
    const os::TFileKind before = os::FileKindOf(name, false);
    os::SetLastError(0);
    EXPECT_EQ(c.Error == 0, os::DeleteRegularFile(name));
    EXPECT_EQ(c.Error, os::GetLastError());
    // A refused entry must still be there as the same kind, while a deleted one must be gone.
    EXPECT_EQ(c.Error == 0 ? os::TFileKind::Missing : before, os::FileKindOf(name, false));
  }
  EXPECT_EQ("kept", ReadFile(dir.file("target"))) << "what the link points to stays";
  EXPECT_FALSE(os::DeleteRegularFile(dir.file("none/missing")));
  EXPECT_EQ(os::ERROR_PATH_NOT_FOUND, os::GetLastError());
}

TEST(OsFiles, TheErrorModeIsKept) {
  unsigned before = os::SetErrorMode(os::SEM_FAILCRITICALERRORS);
  EXPECT_EQ(os::SEM_FAILCRITICALERRORS, os::GetErrorMode());
  // Setting the mode returns the one before it. This call also puts back the mode found at the
  // start, so that later tests are not affected.
  EXPECT_EQ(os::SEM_FAILCRITICALERRORS, os::SetErrorMode(before));
  EXPECT_EQ(before, os::GetErrorMode());
}
