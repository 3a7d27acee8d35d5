#include "os/Errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <thread>

TEST(OsErrors, ErrnoValuesMapToTheWin32Numbers) {
  struct TCase {
    int Errno;
    os::DWORD Code;
  } cases[] = {
      {0, 0},       {ENOENT, 2},   {ENOTDIR, 3},  {EACCES, 5},  {EPERM, 5},  {EISDIR, 5}, {EBADF, 6},  {EEXIST, 80},
      {EINVAL, 87}, {ENOSPC, 112}, {EDQUOT, 112}, {EFBIG, 223}, {EROFS, 19}, {EMFILE, 4}, {EIO, 1117},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(c.Code, os::ErrorFromErrno(c.Errno)) << "errno " << c.Errno;
}

TEST(OsErrors, AnUnlistedErrnoKeepsItsValueAndStrerrorText) {
  os::DWORD code = os::ErrorFromErrno(EXDEV);
  EXPECT_EQ(os::ERROR_ERRNO_BASE + EXDEV, code);
  EXPECT_EQ(std::string(strerror(EXDEV)) + ".", os::SysErrorMessage(code));
}

TEST(OsErrors, EveryCodeHasItsOwnText) {
  EXPECT_EQ("The file does not exist.", os::SysErrorMessage(os::ERROR_FILE_NOT_FOUND));
  EXPECT_EQ("The file is in use by another opener.", os::SysErrorMessage(os::ERROR_SHARING_VIOLATION));
  EXPECT_EQ("The disk is full.", os::SysErrorMessage(os::ERROR_DISK_FULL));
  EXPECT_EQ("Unknown OS error 4711.", os::SysErrorMessage(4711));
  for (os::DWORD code : {0u, 2u, 3u, 5u, 6u, 32u, 80u, 87u, 112u, 131u, 223u}) {
    std::string text = os::SysErrorMessage(code);
    EXPECT_NE(std::string::npos, text.find_first_not_of(' ')) << code;
    EXPECT_EQ('.', text.back()) << code;
    EXPECT_EQ(std::string::npos, text.find("Unknown")) << code;
  }
}

TEST(OsErrors, TheLastErrorBelongsToTheThread) {
  errno = ENOENT;
  EXPECT_EQ(os::ERROR_FILE_NOT_FOUND, os::SetLastErrorFromErrno());
  os::DWORD seenByOtherThread = 1;
  std::thread other([&] {
    seenByOtherThread = os::GetLastError();
    os::SetLastError(os::ERROR_DISK_FULL);
  });
  other.join();
  EXPECT_EQ(0u, seenByOtherThread);
  EXPECT_EQ(os::ERROR_FILE_NOT_FOUND, os::GetLastError());
}
