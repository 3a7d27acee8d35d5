// The file services of the OS as the upper layers call them: open with access, share mode and
// create disposition, read, write, 64-bit seek, close, the read-only attribute and the error mode.
#pragma once

#include <cstdint>
#include <string>

#include "os/Errors.h"

namespace os {

/// A file handle: a POSIX descriptor.
using THandle = int;
inline constexpr THandle INVALID_HANDLE_VALUE = -1;

inline constexpr DWORD GENERIC_READ = 0x80000000;
inline constexpr DWORD GENERIC_WRITE = 0x40000000;

inline constexpr DWORD FILE_SHARE_READ = 1;
inline constexpr DWORD FILE_SHARE_WRITE = 2;

inline constexpr DWORD CREATE_NEW = 1;
inline constexpr DWORD CREATE_ALWAYS = 2;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD OPEN_ALWAYS = 4;
inline constexpr DWORD TRUNCATE_EXISTING = 5;

inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

/// CreateFile opens a symbolic link at the name's last component instead of following it, which
/// POSIX cannot do: such a name fails (ERROR_CANT_RESOLVE_FILENAME), and no link is written through.
inline constexpr DWORD FILE_FLAG_OPEN_REPARSE_POINT = 0x00200000;
/// CreateFile accepts only a regular file (after following links, unless the flag above is set);
/// anything else fails with ERROR_BAD_FILE_TYPE, without waiting for a FIFO's writer.
inline constexpr DWORD FILE_FLAG_REGULAR_ONLY = 0x00400000;
/// A file CreateFile creates is readable and writable by its owner only (mode 0600), for files
/// kept in the user's own folders that nobody else has to read.
inline constexpr DWORD FILE_FLAG_OWNER_ONLY = 0x00800000;

inline constexpr DWORD FILE_BEGIN = 0;
inline constexpr DWORD FILE_CURRENT = 1;
inline constexpr DWORD FILE_END = 2;

inline constexpr unsigned SEM_FAILCRITICALERRORS = 0x0001;

/// Security attributes are accepted for the callers' sake and not used.
struct TSecurityAttributes;

/// Opens or creates `_Name`. Share mode 0 takes an exclusive lock on the file (flock), a share
/// mode of read or write alone a shared one, and FILE_SHARE_READ | FILE_SHARE_WRITE none: such an
/// open excludes nobody and is refused by nobody's lock. A lock in the way (this process's
/// included) fails with ERROR_SHARING_VIOLATION at once. CREATE_ALWAYS and TRUNCATE_EXISTING
/// truncate only once the lock, if any, is held. FILE_ATTRIBUTE_READONLY in `_FlagsAndAttributes`
/// creates a file without write permission. A folder cannot be opened (ERROR_ACCESS_DENIED, its
/// errno EISDIR). The open never blocks: a FIFO without a writer opens (and reads as empty)
/// instead of waiting. On failure returns INVALID_HANDLE_VALUE with the reason in GetLastError and
/// its errno in GetLastErrno.
THandle CreateFile(const std::string& _Name, DWORD _DesiredAccess, DWORD _ShareMode,
                   TSecurityAttributes* _SecurityAttributes, DWORD _CreationDisposition, DWORD _FlagsAndAttributes);

/// Which file an open handle is: two handles of one file have the same device and inode.
struct TFileIdentity {
  uint64_t Device = 0;
  uint64_t Inode = 0;
  /// The number of names (hard links) the file has.
  uint64_t Links = 0;
  bool operator==(const TFileIdentity& _Other) const { return Device == _Other.Device && Inode == _Other.Inode; }
};
bool GetFileIdentity(THandle _Handle, TFileIdentity& _Identity);

/// What a name is, for messages that say why a file is refused.
enum class TFileKind { Missing, Regular, Folder, SymbolicLink, Fifo, CharacterDevice, BlockDevice, Socket, Other };
/// The kind of `_Name`, of the link itself when `_FollowLinks` is false. Missing also when the
/// name cannot be looked at.
TFileKind FileKindOf(const std::string& _Name, bool _FollowLinks);

/// Removes the name `_Name` when it is a regular file of its own; a symbolic link, a folder or
/// anything else there is left as it is (ERROR_BAD_FILE_TYPE), and no link is followed. False
/// with the reason in GetLastError (ERROR_FILE_NOT_FOUND for a missing name).
bool DeleteRegularFile(const std::string& _Name);

/// Cuts or extends the file to the handle's position.
bool SetEndOfFile(THandle _Handle);

/// Releases the handle and its lock; false (ERROR_INVALID_HANDLE) for a handle that is not open.
bool CloseHandle(THandle _Handle);

/// Reads up to `_Count` bytes; fewer only at the end of the file or when the OS fails part-way.
/// Returns false only when nothing was read because of a failure; when a failure stops a read
/// part-way, returns true with the bytes read so far and the reason in GetLastError.
bool ReadFile(THandle _Handle, void* _Buffer, DWORD _Count, DWORD* _Read);
/// The read(2) behind ReadFile: the result and errno as read(2) gives them. A failing disk cannot
/// be had on demand, so tests put a call of their own here that fails where they choose; nullptr
/// puts the system's call back. Set it while no other thread reads.
using TReadCall = int64_t (*)(THandle _Handle, void* _Buffer, uint64_t _Count);
void SetReadCall(TReadCall _Call);
/// The open(2) behind CreateFile, with its result and errno. A read-only file system or a
/// folder the user may not write cannot be had on demand (root writes everywhere), so tests put
/// a call of their own here that refuses what they choose; nullptr puts the system's call back.
/// Set it while no other thread opens files.
using TOpenCall = int (*)(const char* _Name, int _Flags, unsigned _Mode);
void SetOpenCall(TOpenCall _Call);
/// Tells the OS that the handle's file will be read from start to end, so that it reads ahead
/// further; only advice: false (the reason in GetLastError) when the OS refuses it.
bool AdviseSequential(THandle _Handle);
/// Writes `_Count` bytes; the same rules as ReadFile for failures part-way (a full disk, a size
/// limit): true with the bytes written and the reason in GetLastError.
bool WriteFile(THandle _Handle, const void* _Buffer, DWORD _Count, DWORD* _Written);

/// Moves the file position (FILE_BEGIN, FILE_CURRENT, FILE_END); positions beyond the end are
/// allowed, a negative one fails with ERROR_NEGATIVE_SEEK. `_NewPosition` may be null.
bool SetFilePointerEx(THandle _Handle, int64_t _Distance, int64_t* _NewPosition, DWORD _MoveMethod);

/// FILE_ATTRIBUTE_DIRECTORY for a folder, FILE_ATTRIBUTE_READONLY when no write permission bit is
/// set, FILE_ATTRIBUTE_NORMAL when neither; INVALID_FILE_ATTRIBUTES when the name cannot be read.
DWORD GetFileAttributes(const std::string& _Name);
/// Applies FILE_ATTRIBUTE_READONLY: set clears every write permission bit, clear gives the owner
/// write permission back (a file that has some write bit keeps its mode). Other bits are ignored.
bool SetFileAttributes(const std::string& _Name, DWORD _Attributes);

/// Stores the process's error mode and returns the previous one; Linux shows no critical-error
/// boxes, so nothing else depends on it.
unsigned SetErrorMode(unsigned _Mode);
unsigned GetErrorMode();

} // namespace os
