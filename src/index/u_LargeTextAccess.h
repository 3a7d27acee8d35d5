// Byte access to a text file of any size through one 128 KiB window: the scan of the line index
// reads the file window by window, and single bytes are served by position.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "u_jxFile.h"

/// Where a new window is put relative to the requested position. A value above wpAround (as
/// from a cast) acts as wpAround.
enum class TWindowPlacement : uint8_t {
  wpAfter,  ///< the window starts at the position
  wpBefore, ///< the window ends at the position (start = position - 131071)
  wpAround, ///< 65535 bytes before the position and 65536 from it on
};

/// Reads a file opened read-only (others may read and write it meanwhile) through one window of
/// WindowBytes bytes. Not safe for concurrent use.
class TLargeTextAccess {
public:
  static constexpr int32_t WindowBytes = 131072;

  /// Opens `_Filename` with OpenReadonly and takes its size once. Raises EOSError when the file
  /// cannot be opened. No byte is read yet: no position lies in the window.
  TLargeTextAccess(const std::string& _Filename, TWindowPlacement _Placement);
  ~TLargeTextAccess();
  TLargeTextAccess(const TLargeTextAccess&) = delete;
  TLargeTextAccess& operator=(const TLargeTextAccess&) = delete;

  /// The byte at `_Pos`. Raises Exception "Index <pos> out of range." for a position below 0 or
  /// at or past FileSize. A position outside the window loads a new window placed as chosen (a
  /// start below 0 becomes 0) with one read. Raises EReadError "Stream read error" when the byte
  /// did not arrive because the file has shrunk since it was opened: it is never taken from an
  /// older window. Raises EOSError naming the file and the offset when the read fails.
  char Chars(int64_t _Pos);
  /// The bytes of the window from `_Pos` on, loading the window as Chars does: at most up to the
  /// window's end and never past FileSize. Shorter than that when the file has shrunk since it
  /// was opened, and empty when the byte at `_Pos` did not arrive. Raises for a position out of
  /// range as Chars does. The view is valid until the next call that loads a window.
  std::string_view WindowAt(int64_t _Pos);

  /// The size taken when the file was opened; the file may have changed since.
  int64_t FileSize() const { return FFileSize; }
  const std::string& Filename() const { return FFilename; }
  TWindowPlacement Placement() const { return FPlacement; }

  /// File position of the window's first byte; -WindowBytes while no window was loaded.
  int64_t WindowStart() const { return FWindowStart; }
  /// The number of bytes the last window read delivered (0 while none was loaded).
  int32_t WindowCount() const { return FWindowCount; }
  /// Statistics of the reads so far: how many window reads were made and how many bytes they
  /// delivered in all.
  int64_t ReadCount() const { return FReadCount; }
  int64_t BytesRead() const { return FBytesRead; }

private:
  // A read into a buffer that starts a few bytes past a page boundary is several times slower
  // than one into a page-aligned buffer, and this buffer carries every byte of the scan.
  struct alignas(4096) TWindow {
    char Bytes[WindowBytes];
  };

  void LoadWindow(int64_t _Pos);
  int64_t WindowStartFor(int64_t _Pos) const;
  void CheckRange(int64_t _Pos) const;
  bool InWindow(int64_t _Pos) const { return FWindowStart <= _Pos && _Pos < FWindowStart + FWindowCount; }

  const TWindowPlacement FPlacement;
  const std::string FFilename;
  std::unique_ptr<TjxFile> FFile;
  int64_t FFileSize = 0;
  int64_t FWindowStart = -WindowBytes;
  int32_t FWindowCount = 0;
  std::unique_ptr<TWindow> FWindow;
  int64_t FReadCount = 0;
  int64_t FBytesRead = 0;
};
