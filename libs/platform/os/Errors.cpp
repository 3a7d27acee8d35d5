// OS error codes: errno mapping, the per-thread last error and the texts.
#include "os/Errors.h"

#include <cerrno>
#include <cstring>
#include <locale.h>

namespace os {
namespace {

thread_local DWORD LastError = ERROR_SUCCESS;
thread_local int LastErrno = 0;

struct TErrnoCode {
  int Errno;
  DWORD Code;
};

constexpr TErrnoCode ErrnoCodes[] = {
    {ENOENT, ERROR_FILE_NOT_FOUND},
    {ENOTDIR, ERROR_PATH_NOT_FOUND},
    {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
    {EACCES, ERROR_ACCESS_DENIED},
    {EPERM, ERROR_ACCESS_DENIED},
    {EISDIR, ERROR_ACCESS_DENIED},
    {EBADF, ERROR_INVALID_HANDLE},
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {EROFS, ERROR_WRITE_PROTECT},
    {ENOMEDIUM, ERROR_NOT_READY},
    {ENOTSUP, ERROR_NOT_SUPPORTED},
    {ENOSYS, ERROR_INVALID_FUNCTION},
    {EEXIST, ERROR_FILE_EXISTS},
    {EINVAL, ERROR_INVALID_PARAMETER},
    {EPIPE, ERROR_BROKEN_PIPE},
    {ENOSPC, ERROR_DISK_FULL},
    {EDQUOT, ERROR_DISK_FULL},
    {EILSEQ, ERROR_INVALID_NAME},
    {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},
    {EBUSY, ERROR_BUSY},
    {ETXTBSY, ERROR_BUSY},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {EFBIG, ERROR_FILE_TOO_LARGE},
    {EIO, ERROR_IO_DEVICE},
    {ENXIO, ERROR_NOT_READY},
    {ENODEV, ERROR_NOT_READY},
    {ELOOP, ERROR_PATH_NOT_FOUND},
};

// The errno whose text says what a code means when the code came from no errno of its own.
struct TCodeErrno {
  DWORD Code;
  int Errno;
};

constexpr TCodeErrno CodeErrnos[] = {
    {ERROR_INVALID_FUNCTION, ENOSYS},
    {ERROR_FILE_NOT_FOUND, ENOENT},
    {ERROR_PATH_NOT_FOUND, ENOENT},
    {ERROR_TOO_MANY_OPEN_FILES, EMFILE},
    {ERROR_ACCESS_DENIED, EACCES},
    {ERROR_INVALID_HANDLE, EBADF},
    {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
    {ERROR_WRITE_PROTECT, EROFS},
    {ERROR_NOT_READY, ENOMEDIUM},
    {ERROR_READ_FAULT, EIO},
    {ERROR_NOT_SUPPORTED, ENOTSUP},
    {ERROR_FILE_EXISTS, EEXIST},
    {ERROR_INVALID_PARAMETER, EINVAL},
    {ERROR_BROKEN_PIPE, EPIPE},
    {ERROR_DISK_FULL, ENOSPC},
    {ERROR_INVALID_NAME, EILSEQ},
    {ERROR_DIR_NOT_EMPTY, ENOTEMPTY},
    {ERROR_BUSY, EBUSY},
    {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
    {ERROR_FILE_TOO_LARGE, EFBIG},
    {ERROR_DIRECTORY, ENOTDIR},
    {ERROR_IO_DEVICE, EIO},
};

struct TCodeText {
  DWORD Code;
  const char* Text;
};

// Codes that no errno stands for, worded as the C library words its texts.
constexpr TCodeText CodeTexts[] = {
    {ERROR_SUCCESS, "Success"},
    {ERROR_WRITE_FAULT, "Device accepted no data"},
    {ERROR_SHARING_VIOLATION, "File is locked by another program"},
    {ERROR_LOCK_VIOLATION, "A region of the file is locked by another program"},
    {ERROR_NEGATIVE_SEEK, "File position would be negative"},
    {ERROR_BAD_FILE_TYPE, "Not a regular file"},
    {ERROR_CANT_RESOLVE_FILENAME, "Is a symbolic link, which is not followed here"},
};

// The C locale for the texts: Qt sets the process locale from the user's environment, and a
// message must read the same whatever it is, not half English and half the C library's German.
locale_t CLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return locale;
}

constexpr size_t MaxMessageLength = 256;

} // namespace

DWORD GetLastError() { return LastError; }

int GetLastErrno() { return LastErrno; }

void SetLastError(DWORD _Code) { SetLastError(_Code, 0); }

void SetLastError(DWORD _Code, int _Errno) {
  LastError = _Code;
  LastErrno = _Errno;
}

DWORD ErrorFromErrno(int _Errno) {
  if (_Errno == 0)
    return ERROR_SUCCESS;
  for (const TErrnoCode& entry : ErrnoCodes)
    if (entry.Errno == _Errno)
      return entry.Code;
  return ERROR_ERRNO_BASE + static_cast<DWORD>(_Errno);
}

DWORD SetLastErrorFromErrno() {
  const int error = errno;
  DWORD code = ErrorFromErrno(error);
  SetLastError(code, error);
  return code;
}

std::string ErrnoText(int _Errno) {
  const locale_t locale = CLocale();
  // Without the C locale (no memory for it) the process's texts are better than none.
  std::string text = locale != static_cast<locale_t>(0) ? strerror_l(_Errno, locale) : std::strerror(_Errno);
  if (text.size() > MaxMessageLength)
    text.resize(MaxMessageLength);
  return text;
}

std::string SysErrorMessage(DWORD _Code) {
  if (_Code == LastError && LastErrno != 0)
    return ErrnoText(LastErrno);
  for (const TCodeErrno& entry : CodeErrnos)
    if (entry.Code == _Code)
      return ErrnoText(entry.Errno);
  for (const TCodeText& entry : CodeTexts)
    if (entry.Code == _Code)
      return entry.Text;
  if (_Code > ERROR_ERRNO_BASE && _Code < ERROR_ERRNO_BASE + 0x10000)
    return ErrnoText(static_cast<int>(_Code - ERROR_ERRNO_BASE));
  return "Unknown OS error " + std::to_string(_Code);
}

} // namespace os
