// Byte streams over handles and strings.
#include "rtl/Streams.h"

#include <algorithm>
#include <cstring>

#include "rtl/Exceptions.h"

namespace rtl {

// Moves bytes between a caller's buffer and either an OS file handle or a string in memory. The
// first methods are built on the virtual Read, Write and Seek alone, so they serve both streams. A
// short count becomes an exception in ReadBuffer and WriteBuffer only; Read, Write and Seek report
// failure through their result. The handle stream keeps no position of its own, while the string
// stream counts in FPosition.
int64_t TStream::Position() { return Seek(0, TSeekOrigin::soCurrent); }

void TStream::SetPosition(int64_t _Value) { Seek(_Value, TSeekOrigin::soBeginning); }

int64_t TStream::Size() {
  // Saved first because measuring moves the position to the end. If that seek fails, its -1 is the
  // size returned.
  int64_t position = Seek(0, TSeekOrigin::soCurrent);
  int64_t size = Seek(0, TSeekOrigin::soEnd);
  Seek(position, TSeekOrigin::soBeginning);
  return size;
}

void TStream::ReadBuffer(void* _Buffer, int32_t _Count) {
  if (_Count > 0 && Read(_Buffer, _Count) != _Count)
    throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* _Buffer, int32_t _Count) {
  if (_Count > 0 && Write(_Buffer, _Count) != _Count)
    throw EWriteError("Stream write error");
}

int32_t THandleStream::Read(void* _Buffer, int32_t _Count) {
  os::DWORD done = 0;
  if (_Count <= 0 || !os::ReadFile(FHandle, _Buffer, static_cast<os::DWORD>(_Count), &done))
    return 0;
  return static_cast<int32_t>(done);
}

int32_t THandleStream::Write(const void* _Buffer, int32_t _Count) {
  os::DWORD done = 0;
  if (_Count <= 0 || !os::WriteFile(FHandle, _Buffer, static_cast<os::DWORD>(_Count), &done))
    return 0;
  return static_cast<int32_t>(done);
}

int64_t THandleStream::Seek(int64_t _Offset, TSeekOrigin _Origin) {
  os::DWORD method = _Origin == TSeekOrigin::soBeginning ? os::FILE_BEGIN
                     : _Origin == TSeekOrigin::soCurrent ? os::FILE_CURRENT
                                                         : os::FILE_END;
  int64_t position = -1;
  if (!os::SetFilePointerEx(FHandle, _Offset, &position, method))
    return -1;
  return position;
}

int32_t TStringStream::Read(void* _Buffer, int32_t _Count) {
  int64_t size = static_cast<int64_t>(FData.size());
  if (_Count <= 0 || FPosition >= size)
    return 0;
  int32_t n = static_cast<int32_t>(std::min<int64_t>(_Count, size - FPosition));
  std::memcpy(_Buffer, FData.data() + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

int32_t TStringStream::Write(const void* _Buffer, int32_t _Count) {
  if (_Count <= 0)
    return 0;
  // Starting at 5 in a string of 3 bytes, a write of 2 gives an end of 7; the resize adds NULs,
  // and bytes 3 and 4 keep them.
  size_t end = static_cast<size_t>(FPosition) + static_cast<size_t>(_Count);
  if (end > FData.size())
    FData.resize(end);
  std::memcpy(FData.data() + FPosition, _Buffer, static_cast<size_t>(_Count));
  FPosition += _Count;
  return _Count;
}

int64_t TStringStream::Seek(int64_t _Offset, TSeekOrigin _Origin) {
  int64_t base = _Origin == TSeekOrigin::soBeginning ? 0
                 : _Origin == TSeekOrigin::soCurrent ? FPosition
                                                     : static_cast<int64_t>(FData.size());
  // Tested before FPosition is touched: with 10 bytes, -11 from the end is below -10 and fails.
  if (_Offset < -base)
    return -1;
  FPosition = base + _Offset;
  return FPosition;
}

} // namespace rtl
