// OS error codes numbered as the Win32 codes the upper layers name, the thread's last error (with
// the errno it came from), the mapping from errno and the system's text for each code.
#pragma once

#include <cstdint>
#include <string>

namespace os {

using DWORD = uint32_t;

inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD ERROR_INVALID_FUNCTION = 1;
inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
inline constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
inline constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr DWORD ERROR_WRITE_PROTECT = 19;
inline constexpr DWORD ERROR_NOT_READY = 21;
inline constexpr DWORD ERROR_WRITE_FAULT = 29;
inline constexpr DWORD ERROR_READ_FAULT = 30;
inline constexpr DWORD ERROR_SHARING_VIOLATION = 32;
inline constexpr DWORD ERROR_LOCK_VIOLATION = 33;
inline constexpr DWORD ERROR_NOT_SUPPORTED = 50;
inline constexpr DWORD ERROR_FILE_EXISTS = 80;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_BROKEN_PIPE = 109;
inline constexpr DWORD ERROR_DISK_FULL = 112;
inline constexpr DWORD ERROR_INVALID_NAME = 123;
inline constexpr DWORD ERROR_NEGATIVE_SEEK = 131;
inline constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
inline constexpr DWORD ERROR_BUSY = 170;
inline constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
inline constexpr DWORD ERROR_BAD_FILE_TYPE = 222;
inline constexpr DWORD ERROR_FILE_TOO_LARGE = 223;
inline constexpr DWORD ERROR_DIRECTORY = 267;
inline constexpr DWORD ERROR_IO_DEVICE = 1117;
inline constexpr DWORD ERROR_CANT_RESOLVE_FILENAME = 1921;

/// An errno value without a Win32 counterpart is reported as ERROR_ERRNO_BASE + errno (bit 29 is
/// the Win32 bit for codes that are not the system's own); its text is the errno's.
inline constexpr DWORD ERROR_ERRNO_BASE = 0x20000000;

/// The code of the last failed OS call on the calling thread (0 when none failed yet).
DWORD GetLastError();
/// The errno the last error came from; 0 when it was set without one.
int GetLastErrno();
/// Sets the last error to a code that came from no errno (its text is then its own, or that of
/// the errno it stands for).
void SetLastError(DWORD _Code);
/// Sets the last error to `_Code`, which `_Errno` made: the text of the code names the errno
/// (EISDIR and EACCES are both ERROR_ACCESS_DENIED, but "Is a directory" tells more).
void SetLastError(DWORD _Code, int _Errno);

/// The code for an errno value; 0 gives ERROR_SUCCESS, an unlisted value ERROR_ERRNO_BASE + value.
DWORD ErrorFromErrno(int _Errno);
/// Sets the last error from errno as it is now, errno kept alongside, and returns the code.
DWORD SetLastErrorFromErrno();

/// The C library's text for `_Errno` in the C locale, whatever locale the process runs in:
/// "Permission denied", "No space left on device"; "Unknown error <n>" for a value it lacks.
std::string ErrnoText(int _Errno);

/// The system's words for a code, to follow a colon in a message: no full stop at the end, no
/// number. The code of the thread's last error gives the text of the errno it came from; any
/// other code with an errno counterpart that errno's text (ERROR_ACCESS_DENIED "Permission
/// denied"); a code no errno gives has a text of its own ("File is locked by another program");
/// an unknown code gives "Unknown OS error <code>". At most 256 characters.
std::string SysErrorMessage(DWORD _Code);

} // namespace os
