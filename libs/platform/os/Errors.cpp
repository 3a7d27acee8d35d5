// OS error codes: errno mapping, the per-thread last error and the texts.
#include "os/Errors.h"

#include <cerrno>
#include <cstring>

namespace os {
namespace {

thread_local DWORD LastError = ERROR_SUCCESS;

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

struct TCodeText {
  DWORD Code;
  const char* Text;
};

constexpr TCodeText CodeTexts[] = {
    {ERROR_SUCCESS, "The operation succeeded."},
    {ERROR_INVALID_FUNCTION, "The operation is not supported by the system."},
    {ERROR_FILE_NOT_FOUND, "The file does not exist."},
    {ERROR_PATH_NOT_FOUND, "A folder in the path does not exist."},
    {ERROR_TOO_MANY_OPEN_FILES, "Too many files are open."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_INVALID_HANDLE, "The file handle is not valid."},
    {ERROR_NOT_ENOUGH_MEMORY, "There is not enough memory."},
    {ERROR_WRITE_PROTECT, "The medium is read-only."},
    {ERROR_NOT_READY, "The device is not ready."},
    {ERROR_WRITE_FAULT, "The device could not be written to."},
    {ERROR_READ_FAULT, "The device could not be read from."},
    {ERROR_SHARING_VIOLATION, "The file is in use by another opener."},
    {ERROR_LOCK_VIOLATION, "A part of the file is locked."},
    {ERROR_NOT_SUPPORTED, "The request is not supported."},
    {ERROR_FILE_EXISTS, "The file exists already."},
    {ERROR_INVALID_PARAMETER, "A parameter is not valid."},
    {ERROR_BROKEN_PIPE, "The pipe was closed."},
    {ERROR_DISK_FULL, "The disk is full."},
    {ERROR_INVALID_NAME, "The name is not valid."},
    {ERROR_NEGATIVE_SEEK, "The file position would be negative."},
    {ERROR_DIR_NOT_EMPTY, "The folder is not empty."},
    {ERROR_BUSY, "The resource is busy."},
    {ERROR_FILENAME_EXCED_RANGE, "The name is too long."},
    {ERROR_BAD_FILE_TYPE, "The name is not a regular file."},
    {ERROR_FILE_TOO_LARGE, "The file would grow beyond the size allowed."},
    {ERROR_DIRECTORY, "The name is not a folder."},
    {ERROR_IO_DEVICE, "The device reported an input/output error."},
    {ERROR_CANT_RESOLVE_FILENAME, "The name is a symbolic link, which is not followed here."},
};

constexpr size_t MaxMessageLength = 256;

} // namespace

DWORD GetLastError() { return LastError; }

void SetLastError(DWORD _Code) { LastError = _Code; }

DWORD ErrorFromErrno(int _Errno) {
  if (_Errno == 0)
    return ERROR_SUCCESS;
  for (const TErrnoCode& entry : ErrnoCodes)
    if (entry.Errno == _Errno)
      return entry.Code;
  return ERROR_ERRNO_BASE + static_cast<DWORD>(_Errno);
}

DWORD SetLastErrorFromErrno() {
  DWORD code = ErrorFromErrno(errno);
  SetLastError(code);
  return code;
}

std::string SysErrorMessage(DWORD _Code) {
  std::string text;
  for (const TCodeText& entry : CodeTexts)
    if (entry.Code == _Code)
      text = entry.Text;
  if (text.empty() && _Code > ERROR_ERRNO_BASE && _Code < ERROR_ERRNO_BASE + 0x10000) {
    char buffer[MaxMessageLength];
    // The GNU strerror_r returns the text, which need not be in the buffer.
    text = strerror_r(static_cast<int>(_Code - ERROR_ERRNO_BASE), buffer, sizeof buffer);
    text += '.';
  }
  if (text.empty())
    text = "Unknown OS error " + std::to_string(_Code) + ".";
  if (text.size() > MaxMessageLength)
    text.resize(MaxMessageLength);
  return text;
}

} // namespace os
