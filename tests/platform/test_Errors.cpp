#include "os/Errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <thread>

#include "GermanLocale.h"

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

TEST(OsErrors, AnUnlistedErrnoKeepsItsValueAndItsText) {
  os::SetLastError(os::ERROR_SUCCESS);
  os::DWORD code = os::ErrorFromErrno(EXDEV);
  EXPECT_EQ(os::ERROR_ERRNO_BASE + EXDEV, code);
  EXPECT_EQ("Invalid cross-device link", os::SysErrorMessage(code));
}

// The texts follow a colon in a message that ends with its own full stop, and say what happened
// as the system says it: no Win32 wording, no number.
TEST(OsErrors, ACodeIsToldInTheSystemsWords) {
  os::SetLastError(os::ERROR_SUCCESS);
  struct TCase {
    os::DWORD Code;
    const char* Text;
  } const cases[] = {
      {os::ERROR_FILE_NOT_FOUND, "No such file or directory"},
      {os::ERROR_PATH_NOT_FOUND, "No such file or directory"},
      {os::ERROR_ACCESS_DENIED, "Permission denied"},
      {os::ERROR_DISK_FULL, "No space left on device"},
      {os::ERROR_FILENAME_EXCED_RANGE, "File name too long"},
      {os::ERROR_FILE_TOO_LARGE, "File too large"},
      {os::ERROR_IO_DEVICE, "Input/output error"},
      {os::ERROR_SHARING_VIOLATION, "File is locked by another program"},
      {os::ERROR_NEGATIVE_SEEK, "File position would be negative"},
      {os::ERROR_BAD_FILE_TYPE, "Not a regular file"},
      {4711, "Unknown OS error 4711"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(c.Text, os::SysErrorMessage(c.Code)) << c.Code;
  for (os::DWORD code : {0u,  1u,  2u,   3u,   4u,   5u,   6u,   8u,   19u,  21u,  29u,  30u,  32u,   33u,  50u,
                         80u, 87u, 109u, 112u, 123u, 131u, 145u, 170u, 206u, 222u, 223u, 267u, 1117u, 1921u}) {
    const std::string text = os::SysErrorMessage(code);
    EXPECT_FALSE(text.empty()) << code;
    EXPECT_NE('.', text.back()) << code << " " << text;
    EXPECT_EQ(std::string::npos, text.find("Unknown")) << code << " " << text;
    EXPECT_EQ(std::string::npos, text.find_first_of("0123456789")) << code << " " << text;
  }
}

// EISDIR and EACCES share a code, EDQUOT and ENOSPC another; the last error's own errno tells
// them apart, and a code set without one is told by the errno it stands for.
TEST(OsErrors, TheLastErrorIsToldByTheErrnoItCameFrom) {
  struct TCase {
    int Errno;
    os::DWORD Code;
    const char* Text;
    const char* WithoutErrno;
  } const cases[] = {
      {EISDIR, os::ERROR_ACCESS_DENIED, "Is a directory", "Permission denied"},
      {EPERM, os::ERROR_ACCESS_DENIED, "Operation not permitted", "Permission denied"},
      {EDQUOT, os::ERROR_DISK_FULL, "Disk quota exceeded", "No space left on device"},
      {ENOTDIR, os::ERROR_PATH_NOT_FOUND, "Not a directory", "No such file or directory"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    errno = c.Errno;
    EXPECT_EQ(c.Code, os::SetLastErrorFromErrno());
    EXPECT_EQ(c.Errno, os::GetLastErrno());
    EXPECT_EQ(c.Text, os::SysErrorMessage(c.Code));
    os::SetLastError(c.Code);
    EXPECT_EQ(0, os::GetLastErrno());
    EXPECT_EQ(c.WithoutErrno, os::SysErrorMessage(c.Code));
  }
  // Another code than the last error's is told by its own errno.
  errno = EISDIR;
  os::SetLastErrorFromErrno();
  EXPECT_EQ("No space left on device", os::SysErrorMessage(os::ERROR_DISK_FULL));
}

// Qt sets the process locale from the user's environment; the texts stay the C locale's, so that
// they read the same in every message and can be compared.
TEST(OsErrors, TheTextsAreTheCLocalesWhateverTheProcessLocale) {
  const vandrel_test::TGermanLocale german(LC_ALL);
  if (!german.Active())
    GTEST_SKIP() << "no German locale is installed";
  os::SetLastError(os::ERROR_SUCCESS);
  EXPECT_EQ("Permission denied", os::ErrnoText(EACCES));
  EXPECT_EQ("No space left on device", os::SysErrorMessage(os::ERROR_DISK_FULL));
  EXPECT_EQ("Invalid cross-device link", os::SysErrorMessage(os::ErrorFromErrno(EXDEV)));
  errno = EISDIR;
  os::SetLastErrorFromErrno();
  EXPECT_EQ("Is a directory", os::SysErrorMessage(os::ERROR_ACCESS_DENIED));
}

TEST(OsErrors, TheLastErrorBelongsToTheThread) {
  errno = ENOENT;
  EXPECT_EQ(os::ERROR_FILE_NOT_FOUND, os::SetLastErrorFromErrno());
  os::DWORD seenByOtherThread = 1;
  int errnoSeenByOtherThread = 1;
  std::thread other([&] {
    seenByOtherThread = os::GetLastError();
    errnoSeenByOtherThread = os::GetLastErrno();
    errno = ENOSPC;
    os::SetLastErrorFromErrno();
  });
  other.join();
  EXPECT_EQ(0u, seenByOtherThread);
  EXPECT_EQ(0, errnoSeenByOtherThread);
  EXPECT_EQ(os::ERROR_FILE_NOT_FOUND, os::GetLastError());
  EXPECT_EQ(ENOENT, os::GetLastErrno());
}
