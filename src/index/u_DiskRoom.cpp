// The reserve an index leaves free on its file system, from statvfs.
#include "index/u_DiskRoom.h"

#include <algorithm>
#include <atomic>
#include <sys/statvfs.h>

namespace {

bool SystemDiskSpace(int _Fd, TDiskSpace& _Space) {
  struct statvfs info;
  if (fstatvfs(_Fd, &info) != 0)
    return false;
  const auto unit = static_cast<int64_t>(info.f_frsize ? info.f_frsize : info.f_bsize);
  _Space.FreeBytes = static_cast<int64_t>(info.f_bavail) * unit;
  _Space.TotalBytes = static_cast<int64_t>(info.f_blocks) * unit;
  return true;
}

std::atomic<TDiskSpaceCall> SpaceCall{SystemDiskSpace};

} // namespace

int64_t ReserveBytesOf(int64_t _TotalBytes) { return std::clamp(_TotalBytes / 20, MinReserveBytes, MaxReserveBytes); }

bool DiskSpaceOf(int _Fd, TDiskSpace& _Space) { return SpaceCall.load(std::memory_order_relaxed)(_Fd, _Space); }

void SetDiskSpaceCall(TDiskSpaceCall _Call) { SpaceCall.store(_Call ? _Call : SystemDiskSpace); }

bool HasRoomFor(int _Fd, int64_t _Bytes) {
  TDiskSpace space;
  if (!DiskSpaceOf(_Fd, space))
    return true;
  // Some FUSE and network mounts give no size (0 blocks): there the write tells.
  if (space.TotalBytes == 0)
    return true;
  return space.FreeBytes - _Bytes >= ReserveBytesOf(space.TotalBytes);
}
