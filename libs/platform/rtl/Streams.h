// Byte streams: the abstract stream with 64-bit positions, the stream over an OS file handle and
// a stream over a string held in memory.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "os/Files.h"

namespace rtl {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

/// A seekable byte stream. Counts are 32-bit, positions and sizes 64-bit.
class TStream {
public:
  TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;
  virtual ~TStream() = default;

  /// Reads up to `_Count` bytes at the position and moves past them; the number read, 0 at the
  /// end of the stream, on failure and for a count of 0 or less (never negative).
  virtual int32_t Read(void* _Buffer, int32_t _Count) = 0;
  /// Writes `_Count` bytes at the position; the number written, 0 on failure (never negative).
  virtual int32_t Write(const void* _Buffer, int32_t _Count) = 0;
  /// Moves the position; returns the new one, or -1 (position unchanged) when it would be
  /// negative or the stream cannot seek. A position past the end is allowed.
  virtual int64_t Seek(int64_t _Offset, TSeekOrigin _Origin) = 0;

  /// Seek(0, soCurrent).
  int64_t Position();
  /// Seek(_Value, soBeginning).
  void SetPosition(int64_t _Value);
  /// Seeks to the end and back: the size, with the position unchanged.
  int64_t Size();

  /// Read, and raises EReadError "Stream read error" when fewer than `_Count` bytes came.
  void ReadBuffer(void* _Buffer, int32_t _Count);
  /// Write, and raises EWriteError "Stream write error" when fewer than `_Count` bytes went.
  void WriteBuffer(const void* _Buffer, int32_t _Count);
};

/// A stream over an OS file handle; it neither opens nor closes the handle. Each Read or Write
/// is one OS call; there is no buffer.
class THandleStream : public TStream {
public:
  explicit THandleStream(os::THandle _Handle) : FHandle(_Handle) {}

  os::THandle Handle() const { return FHandle; }

  int32_t Read(void* _Buffer, int32_t _Count) override;
  int32_t Write(const void* _Buffer, int32_t _Count) override;
  int64_t Seek(int64_t _Offset, TSeekOrigin _Origin) override;

protected:
  os::THandle FHandle;
};

/// A stream over bytes held in a string. Writing past the end grows it (a gap fills with NUL).
class TStringStream : public TStream {
public:
  explicit TStringStream(std::string _Data = {}) : FData(std::move(_Data)) {}

  const std::string& DataString() const { return FData; }

  int32_t Read(void* _Buffer, int32_t _Count) override;
  int32_t Write(const void* _Buffer, int32_t _Count) override;
  int64_t Seek(int64_t _Offset, TSeekOrigin _Origin) override;

private:
  std::string FData;
  int64_t FPosition = 0;
};

} // namespace rtl
