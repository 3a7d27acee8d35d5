// File services over POSIX descriptors, with flock standing in for the share modes that exclude
// someone.
#include "os/Files.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {
namespace {

std::atomic<unsigned> ErrorMode{0};

int64_t SystemRead(THandle _Handle, void* _Buffer, uint64_t _Count) { return read(_Handle, _Buffer, _Count); }

std::atomic<TReadCall> ReadCall{SystemRead};

int SystemOpen(const char* _Name, int _Flags, unsigned _Mode) {
  return open(_Name, _Flags, static_cast<mode_t>(_Mode));
}

std::atomic<TOpenCall> OpenCall{SystemOpen};

constexpr mode_t WriteBits = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE;

int AccessFlags(DWORD _DesiredAccess) {
  bool read = (_DesiredAccess & GENERIC_READ) != 0;
  bool write = (_DesiredAccess & GENERIC_WRITE) != 0;
  if (read && write)
    return O_RDWR;
  return write ? O_WRONLY : O_RDONLY;
}

// The open flags of a disposition; truncation is left to TruncateAfterLock. -1 when unknown.
int DispositionFlags(DWORD _CreationDisposition) {
  switch (_CreationDisposition) {
  case CREATE_NEW:
    return O_CREAT | O_EXCL;
  case CREATE_ALWAYS:
  case OPEN_ALWAYS:
    return O_CREAT;
  case OPEN_EXISTING:
  case TRUNCATE_EXISTING:
    return 0;
  default:
    return -1;
  }
}

bool TruncateAfterLock(DWORD _CreationDisposition) {
  return _CreationDisposition == CREATE_ALWAYS || _CreationDisposition == TRUNCATE_EXISTING;
}

// Closes `_Fd` keeping the last error that made the open fail, and the errno it came from (0
// for none).
THandle FailOpen(int _Fd, DWORD _Code, int _Errno) {
  if (_Fd >= 0)
    close(_Fd);
  SetLastError(_Code, _Errno);
  return INVALID_HANDLE_VALUE;
}

// FailOpen for errno as it is now.
THandle FailOpenErrno(int _Fd) {
  const int error = errno;
  return FailOpen(_Fd, ErrorFromErrno(error), error);
}

// The code for errno after a call on `_Name` failed: a missing name whose folder is missing as
// well is a missing path, as the callers know it.
DWORD ErrorForName(const std::string& _Name) {
  int error = errno;
  if (error != ENOENT)
    return ErrorFromErrno(error);
  size_t slash = _Name.find_last_of('/');
  if (slash == std::string::npos)
    return ERROR_FILE_NOT_FOUND;
  struct stat info;
  std::string folder = slash == 0 ? "/" : _Name.substr(0, slash);
  bool folderExists = stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  return folderExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

// Sets the last error from errno after a call on `_Name` failed, as ErrorForName names it.
void SetLastErrorForName(const std::string& _Name) {
  const int error = errno;
  SetLastError(ErrorForName(_Name), error);
}

int OpenRetrying(const char* _Name, int _Flags, mode_t _Mode) {
  int fd;
  do
    fd = OpenCall.load(std::memory_order_relaxed)(_Name, _Flags, _Mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

} // namespace

THandle CreateFile(const std::string& _Name, DWORD _DesiredAccess, DWORD _ShareMode,
                   TSecurityAttributes* /*_SecurityAttributes*/, DWORD _CreationDisposition,
                   DWORD _FlagsAndAttributes) {
  int disposition = DispositionFlags(_CreationDisposition);
  if (disposition < 0 || _Name.empty())
    return FailOpen(-1, disposition < 0 ? ERROR_INVALID_PARAMETER : ERROR_PATH_NOT_FOUND, 0);
  mode_t mode = (_FlagsAndAttributes & FILE_FLAG_OWNER_ONLY) ? 0600 : 0666;
  if (_FlagsAndAttributes & FILE_ATTRIBUTE_READONLY)
    mode &= 0444;
  const bool noFollow = (_FlagsAndAttributes & FILE_FLAG_OPEN_REPARSE_POINT) != 0;
  // Not blocking: opening a FIFO would otherwise wait for a writer, with no way to cancel.
  int flags =
      AccessFlags(_DesiredAccess) | disposition | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (noFollow ? O_NOFOLLOW : 0);
  int fd = OpenRetrying(_Name.c_str(), flags, mode);
  if (fd < 0) {
    // ELOOP's own text would speak of too many links where one is refused.
    if (noFollow && errno == ELOOP)
      return FailOpen(-1, ERROR_CANT_RESOLVE_FILENAME, 0);
    const int error = errno;
    return FailOpen(-1, ErrorForName(_Name), error);
  }
  struct stat info;
  if (fstat(fd, &info) != 0)
    return FailOpenErrno(fd);
  if ((_FlagsAndAttributes & FILE_FLAG_REGULAR_ONLY) && !S_ISREG(info.st_mode))
    return FailOpen(fd, ERROR_BAD_FILE_TYPE, 0);
  if (S_ISDIR(info.st_mode))
    return FailOpen(fd, ERROR_ACCESS_DENIED, EISDIR);
  if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
    return FailOpenErrno(fd);
  // A lock is advisory and binds only those who ask for one: an opener that lets others read and
  // write excludes nobody, so it takes none, and never keeps a writer that locks (flock -x) from
  // its file nor is kept from one a writer holds. EWOULDBLOCK's own text ("Resource temporarily
  // unavailable") would not say who holds the file.
  const DWORD shared = _ShareMode & ShareAll;
  if (shared != ShareAll && flock(fd, (shared == 0 ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0)
    return errno == EWOULDBLOCK ? FailOpen(fd, ERROR_SHARING_VIOLATION, 0) : FailOpenErrno(fd);
  if (TruncateAfterLock(_CreationDisposition) && S_ISREG(info.st_mode) && ftruncate(fd, 0) != 0)
    return FailOpenErrno(fd);
  return fd;
}

bool GetFileIdentity(THandle _Handle, TFileIdentity& _Identity) {
  struct stat info;
  if (fstat(_Handle, &info) != 0) {
    SetLastErrorFromErrno();
    return false;
  }
  _Identity = {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
               static_cast<uint64_t>(info.st_nlink)};
  return true;
}

TFileKind FileKindOf(const std::string& _Name, bool _FollowLinks) {
  struct stat info;
  if ((_FollowLinks ? stat(_Name.c_str(), &info) : lstat(_Name.c_str(), &info)) != 0)
    return TFileKind::Missing;
  switch (info.st_mode & S_IFMT) {
  case S_IFREG:
    return TFileKind::Regular;
  case S_IFDIR:
    return TFileKind::Folder;
  case S_IFLNK:
    return TFileKind::SymbolicLink;
  case S_IFIFO:
    return TFileKind::Fifo;
  case S_IFCHR:
    return TFileKind::CharacterDevice;
  case S_IFBLK:
    return TFileKind::BlockDevice;
  case S_IFSOCK:
    return TFileKind::Socket;
  default:
    return TFileKind::Other;
  }
}

bool DeleteRegularFile(const std::string& _Name) {
  struct stat info;
  if (lstat(_Name.c_str(), &info) != 0) {
    SetLastError(ErrorForName(_Name));
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    SetLastError(ERROR_BAD_FILE_TYPE);
    return false;
  }
  // Should a link take the name in between, unlink removes the link, never what it points to.
  if (unlink(_Name.c_str()) != 0) {
    SetLastError(ErrorForName(_Name));
    return false;
  }
  return true;
}

bool SetEndOfFile(THandle _Handle) {
  off_t position = lseek(_Handle, 0, SEEK_CUR);
  if (position < 0 || ftruncate(_Handle, position) != 0) {
    SetLastErrorFromErrno();
    return false;
  }
  return true;
}

bool CloseHandle(THandle _Handle) {
  if (_Handle < 0) {
    SetLastError(ERROR_INVALID_HANDLE, EBADF);
    return false;
  }
  if (close(_Handle) != 0) {
    SetLastErrorFromErrno();
    return false;
  }
  return true;
}

bool ReadFile(THandle _Handle, void* _Buffer, DWORD _Count, DWORD* _Read) {
  auto* bytes = static_cast<char*>(_Buffer);
  DWORD done = 0;
  while (done < _Count) {
    int64_t n = ReadCall.load(std::memory_order_relaxed)(_Handle, bytes + done, _Count - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      SetLastErrorFromErrno();
      if (done == 0) {
        *_Read = 0;
        return false;
      }
      break;
    }
    if (n == 0)
      break;
    done += static_cast<DWORD>(n);
  }
  *_Read = done;
  return true;
}

void SetReadCall(TReadCall _Call) { ReadCall.store(_Call ? _Call : SystemRead); }

void SetOpenCall(TOpenCall _Call) { OpenCall.store(_Call ? _Call : SystemOpen); }

bool AdviseSequential(THandle _Handle) {
  // posix_fadvise returns the error instead of setting errno.
  const int error = posix_fadvise(_Handle, 0, 0, POSIX_FADV_SEQUENTIAL);
  if (error != 0)
    SetLastError(ErrorFromErrno(error), error);
  return error == 0;
}

bool WriteFile(THandle _Handle, const void* _Buffer, DWORD _Count, DWORD* _Written) {
  const auto* bytes = static_cast<const char*>(_Buffer);
  DWORD done = 0;
  while (done < _Count) {
    ssize_t n = write(_Handle, bytes + done, _Count - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      if (n < 0)
        SetLastErrorFromErrno();
      else
        SetLastError(ERROR_WRITE_FAULT);
      if (done == 0) {
        *_Written = 0;
        return false;
      }
      break;
    }
    done += static_cast<DWORD>(n);
  }
  *_Written = done;
  return true;
}

bool SetFilePointerEx(THandle _Handle, int64_t _Distance, int64_t* _NewPosition, DWORD _MoveMethod) {
  if (_MoveMethod > FILE_END) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  int whence = _MoveMethod == FILE_BEGIN ? SEEK_SET : _MoveMethod == FILE_CURRENT ? SEEK_CUR : SEEK_END;
  // With a valid descriptor and origin, EINVAL means the position would be negative.
  off_t position = lseek(_Handle, _Distance, whence);
  if (position < 0) {
    if (errno == EINVAL && _Handle >= 0)
      SetLastError(ERROR_NEGATIVE_SEEK);
    else
      SetLastErrorFromErrno();
    return false;
  }
  if (_NewPosition)
    *_NewPosition = position;
  return true;
}

DWORD GetFileAttributes(const std::string& _Name) {
  struct stat info;
  if (stat(_Name.c_str(), &info) != 0) {
    SetLastErrorForName(_Name);
    return INVALID_FILE_ATTRIBUTES;
  }
  DWORD attributes = 0;
  if (S_ISDIR(info.st_mode))
    attributes |= FILE_ATTRIBUTE_DIRECTORY;
  if ((info.st_mode & WriteBits) == 0)
    attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

bool SetFileAttributes(const std::string& _Name, DWORD _Attributes) {
  struct stat info;
  if (stat(_Name.c_str(), &info) != 0) {
    SetLastErrorForName(_Name);
    return false;
  }
  mode_t mode = info.st_mode & 07777;
  if (_Attributes & FILE_ATTRIBUTE_READONLY)
    mode &= ~WriteBits;
  else if ((mode & WriteBits) == 0)
    mode |= S_IWUSR;
  if (mode != (info.st_mode & 07777) && chmod(_Name.c_str(), mode) != 0) {
    SetLastErrorForName(_Name);
    return false;
  }
  return true;
}

unsigned SetErrorMode(unsigned _Mode) { return ErrorMode.exchange(_Mode); }

unsigned GetErrorMode() { return ErrorMode.load(); }

} // namespace os
