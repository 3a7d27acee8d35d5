// How much an index may take of a file system: it never fills a disk that other programs write
// their logs to. A reserve stays free on the file system of every index file.
#pragma once

#include <cstdint>

/// The bytes kept free on a file system of `_TotalBytes`: a twentieth of it, at least
/// MinReserveBytes (a small file system takes no index at all) and at most MaxReserveBytes.
int64_t ReserveBytesOf(int64_t _TotalBytes);
inline constexpr int64_t MinReserveBytes = int64_t(64) << 20;
inline constexpr int64_t MaxReserveBytes = int64_t(1) << 30;

/// What the file system of an open file can give to a user who is not root, and its size.
struct TDiskSpace {
  int64_t FreeBytes = 0;
  int64_t TotalBytes = 0;
};

/// The file system's space for the open file `_Fd`; false when the system cannot say (then the
/// caller writes and learns from the write).
using TDiskSpaceCall = bool (*)(int _Fd, TDiskSpace& _Space);
bool DiskSpaceOf(int _Fd, TDiskSpace& _Space);
/// For tests: `_Call` answers DiskSpaceOf from now on; nullptr restores the system's answer.
void SetDiskSpaceCall(TDiskSpaceCall _Call);

/// True when `_Bytes` more can go to the file system of `_Fd` with its reserve still free (also
/// when the system cannot tell, or gives no size).
bool HasRoomFor(int _Fd, int64_t _Bytes);
