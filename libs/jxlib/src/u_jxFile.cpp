// The error-reporting file stream, its OS error messages and the line reader.
#include "u_jxFile.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <vector>

#include "os/Errors.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "u_jxFileSystem.h"
#include "u_jxOsError.h"
#include "u_jxTranslator.h"

namespace {

constexpr char CR = 13;
constexpr char LF = 10;

os::DWORD AccessBits(TFileAccessModeSet _Access) {
  return (_Access.Contains(TFileAccessMode::Read) ? os::GENERIC_READ : 0) |
         (_Access.Contains(TFileAccessMode::Write) ? os::GENERIC_WRITE : 0);
}

os::DWORD ShareBits(TFileAccessModeSet _Share) {
  return (_Share.Contains(TFileAccessMode::Read) ? os::FILE_SHARE_READ : 0) |
         (_Share.Contains(TFileAccessMode::Write) ? os::FILE_SHARE_WRITE : 0);
}

os::DWORD DispositionValue(TCreateDisposition _Disposition) {
  return static_cast<os::DWORD>(_Disposition) + os::CREATE_NEW;
}

// The first CR or LF in [_Begin, _End), or _End.
const char* FindTerminator(const char* _Begin, const char* _End) {
  const void* lf = std::memchr(_Begin, LF, static_cast<size_t>(_End - _Begin));
  const char* limit = lf ? static_cast<const char*>(lf) : _End;
  const void* cr = std::memchr(_Begin, CR, static_cast<size_t>(limit - _Begin));
  return cr ? static_cast<const char*>(cr) : limit;
}

// Appends what still fits into a line of at most `_Keep` bytes.
void AppendBounded(std::string& _Line, const char* _Begin, const char* _End, size_t _Keep) {
  size_t room = _Keep - std::min(_Keep, _Line.size());
  _Line.append(_Begin, std::min(static_cast<size_t>(_End - _Begin), room));
}

constexpr size_t FirstBlockSize = 4096;
constexpr size_t MaxBlockSize = size_t(1) << 20;
constexpr int64_t NoReadLimit = INT64_MAX;

// Reads from the stream's position in blocks that grow for long lines, appending at most `_Keep`
// of the line's bytes to `_Line`; returns how far the next line starts from this one's start.
// At most `_ReadLimit` bytes of the line are read (one more for a CR that ends the last block):
// when they hold no terminator, the line goes on past what may be read and the result is
// `_Keep`, the start of the part not returned. Callers that limit reading keep fewer bytes than
// they read, so that reaching the limit proves the line longer than what is kept.
int64_t ScanLine(rtl::TStream& _Stream, std::string& _Line, size_t _Keep, int64_t _ReadLimit) {
  std::vector<char> block(FirstBlockSize);
  int64_t scanned = 0;
  for (;;) {
    const int64_t want = std::min<int64_t>(static_cast<int64_t>(block.size()), _ReadLimit - scanned);
    if (want <= 0)
      return static_cast<int64_t>(_Keep);
    int32_t n = std::max(_Stream.Read(block.data(), static_cast<int32_t>(want)), 0);
    if (n == 0)
      return scanned;
    const char* end = block.data() + n;
    const char* stop = FindTerminator(block.data(), end);
    AppendBounded(_Line, block.data(), stop, _Keep);
    scanned += stop - block.data();
    if (stop != end) {
      if (*stop == LF)
        return scanned + 1;
      // A CR that ends the block needs one more byte to tell CR LF from CR.
      char after = 0;
      bool hasAfter = stop + 1 < end;
      if (hasAfter)
        after = stop[1];
      else
        hasAfter = _Stream.Read(&after, 1) == 1;
      return scanned + (hasAfter && after == LF ? 2 : 1);
    }
    block.resize(std::min(block.size() * 2, MaxBlockSize));
  }
}

// Reads the line at the stream's position and leaves the position at the next line's start.
int32_t ReadLineScanned(rtl::TStream& _Stream, std::string& _Line, size_t _Keep, int64_t _ReadLimit) {
  _Line.clear();
  int64_t start = _Stream.Position();
  int64_t next = ScanLine(_Stream, _Line, _Keep, _ReadLimit);
  _Stream.SetPosition(start + next);
  return static_cast<int32_t>(_Line.size());
}

} // namespace

TjxFile::TjxFile(const std::string& _Filename) : THandleStream(os::INVALID_HANDLE_VALUE), FFilename(_Filename) {}

TjxFile::~TjxFile() { Close(); }

void TjxFile::Close() {
  if (IsOpen())
    os::CloseHandle(FHandle);
  FHandle = os::INVALID_HANDLE_VALUE;
}

bool TjxFile::TryOpen() {
  for (bool retried = false;;) {
    FHandle = os::CreateFile(FFilename, AccessBits(FAccessMode), ShareBits(FShareMode), FSecurityAttributes,
                             DispositionValue(FCreateDisposition), FFileAttributes | FFileFlags);
    if (IsOpen())
      return true;
    if (!FResetReadonly || retried)
      return false;
    TFileSystem::ChangeReadonlyFlag(FFilename, false, false);
    if (!FAccessMode.Contains(TFileAccessMode::Write))
      return false;
    retried = true;
  }
}

void TjxFile::Open() {
  if (TryOpen())
    return;
  os::DWORD error = os::GetLastError();
  if (error == os::ERROR_BAD_FILE_TYPE) {
    const bool follow = (FFileFlags & os::FILE_FLAG_OPEN_REPARSE_POINT) == 0;
    throw rtl::EOSError(rtl::Format(JxlibGetText("Cannot open \"%s\": it is %s, not a regular file."),
                                    {FFilename, FileKindText(os::FileKindOf(FFilename, follow))}),
                        error);
  }
  // The text cannot say which program holds the file, so the message says what to do about it.
  if (error == os::ERROR_SHARING_VIOLATION)
    RaiseOsError(error, JxlibGetText("Cannot open \"%1:s\": %0:s. Try again once that program has closed it."),
                 FFilename);
  RaiseOsError(error, JxlibGetText("Cannot open \"%1:s\": %0:s."), FFilename);
}

void TjxFile::OpenReadonly() {
  FCreateDisposition = TCreateDisposition::OpenExisting;
  FShareMode = {TFileAccessMode::Read, TFileAccessMode::Write};
  FAccessMode = {TFileAccessMode::Read};
  FFileFlags |= os::FILE_FLAG_REGULAR_ONLY;
  Open();
}

int32_t TjxFile::ReadReporting(void* _Buffer, int32_t _Count) {
  os::SetLastError(os::ERROR_SUCCESS);
  os::DWORD done = 0;
  // ReadFile leaves the last error alone on success and sets it when a read fails part-way.
  bool read = _Count > 0 && os::ReadFile(FHandle, _Buffer, static_cast<os::DWORD>(_Count), &done);
  os::DWORD error = os::GetLastError();
  // The bytes that arrived before a failure moved the position: it is where the read failed.
  if (_Count > 0 && (!read || error != os::ERROR_SUCCESS))
    RaiseOsError(error, JxlibGetText("Cannot read \"%1:s\" at offset %2:d: %0:s."), FFilename, Position());
  return static_cast<int32_t>(done);
}

void TjxFile::WriteChecked(const void* _Buffer, int32_t _Count) {
  if (_Count == 0)
    return;
  int32_t written = Write(_Buffer, _Count);
  if (written == _Count)
    return;
  os::DWORD error = os::GetLastError();
  RaiseOsError(error, JxlibGetText("Cannot write to \"%1:s\": %0:s (wrote %2:d of %3:d bytes)."), FFilename, written,
               _Count);
}

void TjxFile::Truncate() {
  const int64_t position = Position();
  if (!os::SetEndOfFile(FHandle))
    RaiseOsError(os::GetLastError(), JxlibGetText("Cannot truncate \"%1:s\" at offset %2:d: %0:s."), FFilename,
                 position);
}

os::TFileIdentity TjxFile::Identity() const {
  os::TFileIdentity identity;
  if (!os::GetFileIdentity(FHandle, identity))
    RaiseOsError(os::GetLastError(), JxlibGetText("Cannot tell which file \"%1:s\" is: %0:s."), FFilename);
  return identity;
}

std::string FileKindText(os::TFileKind _Kind) {
  switch (_Kind) {
  case os::TFileKind::Regular:
    return JxlibGetText("a regular file");
  case os::TFileKind::Folder:
    return JxlibGetText("a folder");
  case os::TFileKind::SymbolicLink:
    return JxlibGetText("a symbolic link");
  case os::TFileKind::Fifo:
    return JxlibGetText("a FIFO (named pipe)");
  case os::TFileKind::CharacterDevice:
  case os::TFileKind::BlockDevice:
    return JxlibGetText("a device");
  case os::TFileKind::Socket:
    return JxlibGetText("a socket");
  case os::TFileKind::Missing:
    return JxlibGetText("gone");
  default:
    return JxlibGetText("of an unknown kind");
  }
}

int32_t ReadLineFromStream(rtl::TStream& _Stream, std::string& _Line) {
  return ReadLineScanned(_Stream, _Line, static_cast<size_t>(INT32_MAX), NoReadLimit);
}

int32_t ReadLinePrefixFromStream(rtl::TStream& _Stream, std::string& _Line, int32_t _MaxBytes) {
  const int32_t keep = std::max(_MaxBytes, 0);
  // One byte past the kept ones tells a line that fits from one that goes on.
  return ReadLineScanned(_Stream, _Line, static_cast<size_t>(keep), int64_t(keep) + 1);
}

void InitJxFileUnit() {
  os::SetErrorMode(os::SEM_FAILCRITICALERRORS);
  // A write past the file-size limit (ulimit -f) fails with EFBIG, as a full disk fails, instead
  // of ending the program with SIGXFSZ: the index then moves elsewhere and the file stays shown.
  std::signal(SIGXFSZ, SIG_IGN);
}
