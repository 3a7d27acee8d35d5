// Byte streams over handles and strings.
#include "rtl/Streams.h"

#include <algorithm>
#include <cstring>

#include "rtl/Exceptions.h"

namespace rtl {

int64_t TStream::Position() { return Seek(0, TSeekOrigin::soCurrent); }

void TStream::SetPosition(int64_t Value) { Seek(Value, TSeekOrigin::soBeginning); }

int64_t TStream::Size() {
  int64_t position = Seek(0, TSeekOrigin::soCurrent);
  int64_t size = Seek(0, TSeekOrigin::soEnd);
  Seek(position, TSeekOrigin::soBeginning);
  return size;
}

void TStream::ReadBuffer(void* Buffer, int32_t Count) {
  if (Count > 0 && Read(Buffer, Count) != Count)
    throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* Buffer, int32_t Count) {
  if (Count > 0 && Write(Buffer, Count) != Count)
    throw EWriteError("Stream write error");
}

int32_t THandleStream::Read(void* Buffer, int32_t Count) {
  os::DWORD done = 0;
  if (Count <= 0 || !os::ReadFile(FHandle, Buffer, static_cast<os::DWORD>(Count), &done))
    return 0;
  return static_cast<int32_t>(done);
}

int32_t THandleStream::Write(const void* Buffer, int32_t Count) {
  os::DWORD done = 0;
  if (Count <= 0 || !os::WriteFile(FHandle, Buffer, static_cast<os::DWORD>(Count), &done))
    return 0;
  return static_cast<int32_t>(done);
}

int64_t THandleStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  os::DWORD method = Origin == TSeekOrigin::soBeginning ? os::FILE_BEGIN
                     : Origin == TSeekOrigin::soCurrent ? os::FILE_CURRENT
                                                        : os::FILE_END;
  int64_t position = -1;
  if (!os::SetFilePointerEx(FHandle, Offset, &position, method))
    return -1;
  return position;
}

int32_t TStringStream::Read(void* Buffer, int32_t Count) {
  int64_t size = static_cast<int64_t>(FData.size());
  if (Count <= 0 || FPosition >= size)
    return 0;
  int32_t n = static_cast<int32_t>(std::min<int64_t>(Count, size - FPosition));
  std::memcpy(Buffer, FData.data() + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

int32_t TStringStream::Write(const void* Buffer, int32_t Count) {
  if (Count <= 0)
    return 0;
  size_t end = static_cast<size_t>(FPosition) + static_cast<size_t>(Count);
  if (end > FData.size())
    FData.resize(end);
  std::memcpy(FData.data() + FPosition, Buffer, static_cast<size_t>(Count));
  FPosition += Count;
  return Count;
}

int64_t TStringStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  int64_t base = Origin == TSeekOrigin::soBeginning ? 0
                 : Origin == TSeekOrigin::soCurrent ? FPosition
                                                    : static_cast<int64_t>(FData.size());
  if (Offset < -base)
    return -1;
  FPosition = base + Offset;
  return FPosition;
}

} // namespace rtl
