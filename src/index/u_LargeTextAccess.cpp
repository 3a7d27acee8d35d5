// Byte access to a text file of any size through one 128 KiB window: window placement, the
// window reads and their count check.
#include "index/u_LargeTextAccess.h"

#include <algorithm>

#include "rtl/Exceptions.h"
#include "rtl/Format.h"

TLargeTextAccess::TLargeTextAccess(const std::string& _Filename, TWindowPlacement _Placement)
    : FPlacement(_Placement), FFilename(_Filename), FFile(std::make_unique<TjxFile>(_Filename)) {
  FFile->OpenReadonly();
  FFileSize = FFile->Size();
  FWindow = std::make_unique<TWindow>();
}

TLargeTextAccess::~TLargeTextAccess() = default;

char TLargeTextAccess::Chars(int64_t _Pos) {
  CheckRange(_Pos);
  if (!InWindow(_Pos)) {
    LoadWindow(_Pos);
    if (!InWindow(_Pos))
      throw rtl::EReadError("Stream read error");
  }
  return FWindow->Bytes[_Pos - FWindowStart];
}

std::string_view TLargeTextAccess::WindowAt(int64_t _Pos) {
  CheckRange(_Pos);
  if (!InWindow(_Pos))
    LoadWindow(_Pos);
  if (!InWindow(_Pos))
    return {};
  int64_t end = std::min(FWindowStart + FWindowCount, FFileSize);
  return {FWindow->Bytes + (_Pos - FWindowStart), static_cast<size_t>(end - _Pos)};
}

void TLargeTextAccess::CheckRange(int64_t _Pos) const {
  if (_Pos < 0 || _Pos >= FFileSize)
    throw rtl::Exception(rtl::Format("Index %d out of range.", {_Pos}));
}

int64_t TLargeTextAccess::WindowStartFor(int64_t _Pos) const {
  switch (FPlacement) {
  case TWindowPlacement::wpAfter:
    return _Pos;
  case TWindowPlacement::wpBefore:
    return std::max<int64_t>(_Pos - (WindowBytes - 1), 0);
  default:
    return std::max<int64_t>(_Pos - (WindowBytes / 2 - 1), 0);
  }
}

void TLargeTextAccess::LoadWindow(int64_t _Pos) {
  // Bytes of an older window must not survive a short read, so the window is empty until the
  // read has told how many arrived.
  FWindowCount = 0;
  FWindowStart = WindowStartFor(_Pos);
  FFile->SetPosition(FWindowStart);
  // A failing disk is not the end of the file: ReadReporting raises it with the file and offset.
  FWindowCount = FFile->ReadReporting(FWindow->Bytes, WindowBytes);
  ++FReadCount;
  FBytesRead += FWindowCount;
}
